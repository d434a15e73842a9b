#pragma once
// The settings screens' classes in the game's script image.
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
void RegisterSettingsScriptClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
