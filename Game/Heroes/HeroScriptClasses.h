#pragma once
// The hero, skill and item screens' script classes and console words.
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
void RegisterHeroScriptClasses(OrvanEngine::ScriptImageBuilder& img);

struct HeroCommands
{
    static constexpr const char* kWord = "heroes";
    // "heroes open": window 9 on the hero screen, the side menu's route.
    static void RegisterAll();
};
} // namespace Game
