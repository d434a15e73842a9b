#pragma once
// The value types and script-owned handles of "OrvanEngine.dll" in the class table, so arrays,
// fields and boxes of them have their script classes.
namespace OrvanEngine
{
class ScriptImageBuilder;
void RegisterValueTypeScriptClasses(ScriptImageBuilder& img);
}
