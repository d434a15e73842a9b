#pragma once
// The social, ranking and name screens' script classes and console word.
namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
void RegisterSocialScriptClasses(OrvanEngine::ScriptImageBuilder& img);

struct SocialCommands
{
    static constexpr const char* kWord = "social";
    // "social rankings [T]" (window 9 on the rankings, tab T), "social changed T"
    // (the ranking of tab T changed), "social login fails|works" (the stand-in's next log-in).
    static void RegisterAll();
};
} // namespace Game
