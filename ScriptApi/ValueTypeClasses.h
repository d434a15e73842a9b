#pragma once
// The value types, script-owned handles and RectTransform of "OrvanEngine.dll" in the class
// table, so arrays, fields, boxes and wrappers of them have their script classes.
namespace OrvanEngine
{
class ScriptImageBuilder;
void RegisterValueTypeScriptClasses(ScriptImageBuilder& img);
}
