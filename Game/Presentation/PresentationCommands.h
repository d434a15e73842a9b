#pragma once
// The console's presentation words, each run on objects of its own:
// "presentation title" (the sample title, upper-cased for the text language),
// "presentation tween" (a panel moved and scaled by a sequencer on unscaled
// time), "presentation slider" (an animated slider with a delay and a
// callback) and "presentation counter" (two amounts rolled in one go).
namespace Game
{
struct PresentationCommands
{
    static constexpr const char* kWord = "presentation";
    static constexpr const char* kTitleKey = "presentation.title";
    static void RegisterAll();
};
} // namespace Game
