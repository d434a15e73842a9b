#pragma once
// The game's script image, "Assembly-Game.dll": every class the engine finds by
// name (script components, data assets), registered once at runtime start after
// the script API's image.
namespace Game
{
void RegisterGameScriptClasses();
}
