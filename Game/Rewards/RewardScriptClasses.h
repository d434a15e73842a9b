#pragma once
// The script classes of the reward screens: the ceremony window, its presenter
// and the reward cell, named by the prefabs.
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
void RegisterRewardScriptClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
