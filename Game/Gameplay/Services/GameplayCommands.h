#pragma once
// The debug console's commands over the gameplay operations: each command
// reads its words by position (ConsoleWords) when it is built and runs its
// operation when it is stepped. The operations live with their subsystems and
// are reached through one slot each in ConsoleOperations; a slot nobody filled
// is the null-reference error of the run (logged, the console stays usable).
//
//   boost <amount>            mode score           quality <tier>        quality tier
//   language <language>       display language     sendfbgift            test pending reward
//   next                      skip the floor       damage <amount>       a hit on the active hero
//   afk <minutes>             simulated absence    ascend <amount>       run progress
//   floor <index>             jump to a floor      item <id>             an item for the active hero
//   pause                     toggle input         completemission ...   finish a timed entry
//   aug <key>                 a run modifier       tug <list|index> [i]  refresh a daily goal
//   petinspect                refresh the board    petup <name>          grant an unlockable
//   rankup <name>             rank up a roster entry                     rename <name>  rename the player
//   startmission <index>      start a timed entry
//   temp2                     leave the floor (the floors' own operation)
// The operations' own classes take chest, boss, box, endmission, androidbox,
// consumebundleoffer and endbundleoffer (ModelOperations).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "ScriptApi/Application.h"

namespace Game
{
class Player;
class Character;
class ItemStack;

#define GAME_QUALITY_TIER(X) X(None, 0) X(Low, 1) X(Medium, 2) X(High, 3)
GAME_ENUM(QualityTier, "Game.QualityTier", false, GAME_QUALITY_TIER)

// A timed entry the console names: among the player's timed entries, or among
// the unlock entries of group 0 or 1 (then completed).
struct TimedEntryChoice
{
    int32_t Group = -1;   // -1: the timed entries
    int32_t Index = 0;
    bool Complete = false;
};

// A daily goal the console names: in a goal list of the player, or (-1) among its daily goals.
struct DailyGoalChoice
{
    int32_t List = -1;
    int32_t Index = 0;
};

// One slot per operation the commands run (the operations publish theirs as the
// gameplay set-up starts).
struct ConsoleOperations
{
    std::function<void(Player*, int32_t amount)> AddModeScore;
    std::function<void(QualityTier)> SetQualityTier;
    std::function<void(OrvanEngine::SystemLanguage)> SetLanguage;
    std::function<void()> AddTestPendingReward;
    std::function<void()> SkipFloor;
    std::function<void(Character* attacker, Character* target, double amount)> ApplyHit;
    std::function<void(int32_t minutes)> SimulateAbsence;
    std::function<void(int32_t amount)> AddRunProgress;
    std::function<void(int32_t floorIndex)> JumpToFloor;
    std::function<void(Character*, std::shared_ptr<ItemStack>)> AddItem;
    std::function<void()> ToggleInput;
    std::function<void(Player*, const TimedEntryChoice&)> FinishTimedEntry;
    std::function<void(Player*, int32_t index)> StartTimedEntry;
    std::function<void(Player*, const std::string& key, int32_t table, int32_t level)> GrantRunModifier;
    std::function<void(Player*, const DailyGoalChoice&)> RefreshDailyGoal;
    std::function<void(Player*, bool finishedOnly)> RefreshChallengeBoard;
    std::function<void(Player*, const std::string& name, int32_t count)> GrantUnlockable;
    std::function<void(Player*, const std::string& name, int32_t reason)> RankUp;
    std::function<void(Player*, const std::string& name)> RenamePlayer;

    // The slots in force; the built-in ones are filled (the language, the name).
    static ConsoleOperations& Get();
    static void Reset();
};

// The fixed words of the selectors.
struct ConsoleSelectorWords
{
    static constexpr const char* kUnlockGroup0 = "unlocks";
    static constexpr const char* kUnlockGroup1 = "features";
    static constexpr const char* kGoalList0 = "first";
    static constexpr const char* kGoalList1 = "second";
};

struct GameplayCommands
{
    // The keywords below, each one only when no other command has it yet; once a process.
    static void RegisterAll();
    // The keywords and class names, in the order they are registered.
    static const std::vector<std::pair<const char*, const char*>>& Keywords();
};

// A command that ran its operation with what its words gave; the fields are
// read by the slot at the first step.
class GameplayCommand : public IGameOperation
{
public:
    OrvanEngine::Enumerator Run() override;

protected:
    // The work of the first step.
    virtual void Execute() = 0;
};

// Each command: the constructor from the words, then its fields.
#define GAME_COMMAND_BEGIN(T)                                                                                          \
    class T final : public GameplayCommand                                                                             \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit T(const std::vector<std::string>& words);                                                             \
                                                                                                                       \
    protected:                                                                                                         \
        void Execute() override;                                                                                       \
                                                                                                                       \
    public:
#define GAME_COMMAND_END };

GAME_COMMAND_BEGIN(AddModeScoreCommand) std::shared_ptr<Player> Target; int32_t Amount = 0; GAME_COMMAND_END
GAME_COMMAND_BEGIN(SetQualityTierCommand) QualityTier Tier = QualityTier::None; GAME_COMMAND_END
GAME_COMMAND_BEGIN(SetLanguageCommand) OrvanEngine::SystemLanguage Language = OrvanEngine::SystemLanguage::Unknown; GAME_COMMAND_END
GAME_COMMAND_BEGIN(TestPendingRewardCommand) GAME_COMMAND_END
GAME_COMMAND_BEGIN(SkipFloorCommand) GAME_COMMAND_END
GAME_COMMAND_BEGIN(ApplyHitCommand) std::shared_ptr<Character> Attacker; Character* Target = nullptr; double Amount = 0; GAME_COMMAND_END
GAME_COMMAND_BEGIN(SimulateAbsenceCommand) int32_t Minutes = 0; GAME_COMMAND_END
GAME_COMMAND_BEGIN(AddRunProgressCommand) int32_t Amount = 0; GAME_COMMAND_END
GAME_COMMAND_BEGIN(JumpToFloorCommand) int32_t FloorIndex = 0; GAME_COMMAND_END
GAME_COMMAND_BEGIN(AddItemCommand) std::shared_ptr<Player> Owner; Character* Target = nullptr; std::shared_ptr<ItemStack> Stack; GAME_COMMAND_END
GAME_COMMAND_BEGIN(ToggleInputCommand) GAME_COMMAND_END
GAME_COMMAND_BEGIN(FinishTimedEntryCommand) std::shared_ptr<Player> Target; TimedEntryChoice Choice; GAME_COMMAND_END
GAME_COMMAND_BEGIN(GrantRunModifierCommand) std::shared_ptr<Player> Target; std::string Key; int32_t Table = 0; int32_t Level = 1; GAME_COMMAND_END
GAME_COMMAND_BEGIN(RefreshDailyGoalCommand) std::shared_ptr<Player> Target; DailyGoalChoice Choice; GAME_COMMAND_END
GAME_COMMAND_BEGIN(RefreshChallengeBoardCommand) std::shared_ptr<Player> Target; bool FinishedOnly = false; GAME_COMMAND_END
GAME_COMMAND_BEGIN(GrantUnlockableCommand) std::shared_ptr<Player> Target; std::string Name; int32_t Count = 1; GAME_COMMAND_END
GAME_COMMAND_BEGIN(RankUpCommand) std::shared_ptr<Player> Target; std::string Name; int32_t Reason = 1; GAME_COMMAND_END
GAME_COMMAND_BEGIN(RenamePlayerCommand) std::shared_ptr<Player> Target; std::string Name; GAME_COMMAND_END
GAME_COMMAND_BEGIN(StartTimedEntryCommand) std::shared_ptr<Player> Target; int32_t Index = 0; GAME_COMMAND_END
#undef GAME_COMMAND_BEGIN
#undef GAME_COMMAND_END

// Names of the system languages (member names, the console's words).
const char* SystemLanguageName(OrvanEngine::SystemLanguage language);
std::optional<OrvanEngine::SystemLanguage> ParseSystemLanguage(std::string_view name);
} // namespace Game
