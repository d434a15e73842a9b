#pragma once
// The main screen's script classes, registered into the game's image.
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
void RegisterMainScreenClasses(OrvanEngine::ScriptImageBuilder& img);
// The side menu's edge strip fills the left slide panel's entry of the set-up's factory table.
void InstallMainScreenFactories();
} // namespace Game
