#pragma once
// The script classes of the floor in play: the phase controller, the spawner,
// the removal of the dead and the kill rewards' host.
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
void RegisterFloorPlayClasses(OrvanEngine::ScriptImageBuilder& image);
}
