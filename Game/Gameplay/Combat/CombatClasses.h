#pragma once
// The script classes of the combat behaviours (the game's registration).
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
void RegisterCombatClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
