#pragma once
// The script classes of "OrvanEngine.dll": registered once, at runtime start,
// before any game image (whose classes derive from them).
namespace OrvanEngine
{
void RegisterOrvanEngineScriptClasses();
}
