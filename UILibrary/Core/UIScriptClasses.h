#pragma once
// The UI library's script image, "OrvanEngine.UI.dll": every component class the
// engine makes by name or adds to an object. Registered after the script API's image
// and before the game's, whose classes derive from these.
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace OrvanEngine::UI
{
void RegisterUIScriptClasses();
// The parts, in this order (a class after those it derives from).
void RegisterEventSystemScriptClasses(ScriptImageBuilder& img);
void RegisterControlScriptClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine::UI
