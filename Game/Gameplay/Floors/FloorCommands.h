#pragma once
// The debug console's floor words: "enter N" enters floor N (its level key from
// the dungeon levels' order), logging the floor events and the loading progress
// as it goes; "enter again" enters the floor in play again on its loaded scene and
// battlefield (the party placed anew, the phase kept); "phase NAME" changes the
// floor's phase; "bossend N" ends the floor's fight against its boss with outcome
// N, logging the phase change, event 125 and the weighed fight; "finish N" ends
// the floor in play with outcome N (0 to 3) as its watch does, the player saved;
// "save" saves the player.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Gameplay/Services/CoroutineService.h"

namespace Game
{
class EnterFloorCommand final : public IGameOperation
{
public:
    static constexpr const char* kLogPrefix = "Floor entry: ";

    static constexpr const char* kAgainWord = "again";
    // The dungeon's special floor, the survival mode's: entered as floor 1.
    static constexpr const char* kSpecialWord = "special";

    // Word 1: the floor number, "again" for the floor in play (refused without one)
    // or "special" (none in the dungeon: the null-reference error).
    explicit EnterFloorCommand(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    int32_t m_FloorNumber = 0;
    bool m_Reuse = false;
    std::string m_LevelKey;
};

class FinishFloorCommand final : public IGameOperation
{
public:
    static constexpr const char* kLogPrefix = "Floor boss: ";
    // Word 1: the outcome.
    explicit FinishFloorCommand(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    int32_t m_Outcome = 0;
};

class FloorResultCommand final : public IGameOperation
{
public:
    static constexpr int32_t kHighestOutcome = 3;
    // Word 1: the outcome; anything outside 0 to 3 is the argument error.
    explicit FloorResultCommand(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    int32_t m_Outcome = 0;
};

class SaveCommand final : public IGameOperation
{
public:
    explicit SaveCommand(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;
};

class FloorState;

struct FloorCommands
{
    static void RegisterAll();
    // The floor in play with its battlefield, for a console word that acts on it; with none
    // the word is refused ("no floor is in play") before anything of it runs.
    static FloorState& InPlay();
    // Floor entries started by the console and not yet ended: the console's "later" counts
    // its frames only while there are none, since an entry takes as many frames as loading
    // its scene does.
    static int32_t EntriesUnderWay();
};
} // namespace Game
