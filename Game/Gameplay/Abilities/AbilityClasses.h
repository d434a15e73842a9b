#pragma once
// The script classes of the abilities and the time scale (the game's registration).
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
void RegisterAbilityClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
