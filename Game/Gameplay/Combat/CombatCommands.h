#pragma once
// Debug console words of the buffs: "buff SECONDS" (above 0) puts a timed buff on the
// active hero once one stands on a floor and logs its life (its end, and how
// much was left whenever the floor's phase changed); "later FRAMES LINE..."
// runs a console line that many frames later; "when TEXT... then LINE..." runs it
// once a line holding TEXT is logged.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Gameplay/Services/CoroutineService.h"

namespace Game
{
class TimedBuffCommand final : public IGameOperation
{
public:
    static constexpr const char* kLogPrefix = "Buff: ";
    // Frames it waits for a hero on a floor before it gives up.
    static constexpr int32_t kWaitFrames = 600;

    explicit TimedBuffCommand(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    float m_Seconds;
    // "buff SECONDS [ICON [stacks|percent]]": the HUD shows a buff with an icon; a stacking one counts its stacks.
    std::string m_Icon;
    bool m_Stacks = false, m_Percent = false;
};

class LaterCommand final : public IGameOperation
{
public:
    explicit LaterCommand(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    int32_t m_Frames;
    std::string m_Line;
};

// Waits for what a run is after (a download's arrival) instead of a guessed number of
// frames: LINE runs on the frame after the first line holding TEXT is logged. Only lines
// logged after the word ran count, and not the console's own echo of a typed line
// ("Console: ..."), which holds the TEXT of every such word.
class WhenLoggedCommand final : public IGameOperation
{
public:
    static constexpr const char* kThen = "then";
    explicit WhenLoggedCommand(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    std::string m_Text;
    std::string m_Line;
};

struct CombatCommands
{
    static void RegisterAll();
};
} // namespace Game
