#pragma once
// The floor in play and the mode run: changing the floor's phase, leaving a
// floor, ending the floor streak, ending or starting a mode run and starting
// the floor advance.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Text.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/CoroutineService.h"

namespace Game
{
class Character;
class FloorState;
class ModeRunRecord;
class Player;
struct ContentInfo;

// Changes the current floor's phase: event 7 (old, new, duration), the wait,
// the phase stored with the previous one, every battlefield character's
// current action stopped, event 8 (previous, new).
class KindValueArgs final : public IGameOperation
{
public:
    KindValueArgs(FloorPhase phase, float duration) : m_Phase(phase), m_Duration(duration) {}
    // Console: the phase by its member name (exact); no duration.
    explicit KindValueArgs(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;
    FloorPhase get_Phase() const { return m_Phase; }

private:
    FloorPhase m_Phase;
    float m_Duration;
};

// Leaves a floor: event 3, the leaving phase, then (unless the characters are
// kept) the party reset and moved to the origin, an exhausted streak ended, the
// battlefield cleared, the floor state dropped and unused assets unloaded, and
// event 4 last.
class ObjectKindArgs final : public IGameOperation
{
public:
    ObjectKindArgs(std::shared_ptr<FloorState> floor, int32_t keep) : m_Floor(std::move(floor)), m_Keep(keep) {}
    // Console: the current floor, characters not kept.
    explicit ObjectKindArgs(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    std::shared_ptr<FloorState> m_Floor;
    int32_t m_Keep;
};

// Finishes the floor's fight with an outcome (0 and 2 are wins, 1 the hero's
// death): the battlefield marked finished with it, the finishing phase (not for
// 2), everyone stopped and what flies or burns on the floor despawned, a marked
// floor's win recorded for its enemy, the player's floor progress (and the run's
// floor counter) moved on for a win, and event 6 last. Outcome 3 ends the floor's
// mode run: the run is finished before event 6.
class FinishFloorOp final : public IGameOperation
{
public:
    static constexpr int32_t kRunEndedOutcome = 3;
    explicit FinishFloorOp(int32_t outcome) : m_Outcome(outcome) {}
    explicit FinishFloorOp(const std::vector<std::string>&) : m_Outcome(0) {}
    OrvanEngine::Enumerator Run() override;

private:
    int32_t m_Outcome;
};

// Ends a named floor's fight against its boss with an outcome: the fight weighed
// and stored on the battlefield with the outcome, the floor advance stepped, and
// then either the lost floor reported to the placement service (outcome 2) or
// the advance phase started; event 125 last. A boss key no prototype has is
// logged and changes nothing.
class FinishFloorOperation final : public IGameOperation
{
public:
    explicit FinishFloorOperation(int32_t outcome) : m_Outcome(outcome) {}
    // Console: the outcome from word 1.
    explicit FinishFloorOperation(const std::vector<std::string>& words);
    OrvanEngine::Enumerator Run() override;

private:
    int32_t m_Outcome;
};

// The floor's result as the watch routine asks for it: the floor finished with
// the code as its outcome, then the player saved so that the progress and what
// the fight paid survive the run.
class FloorResultOp final : public IGameOperation
{
public:
    explicit FloorResultOp(int32_t code) : m_Code(code) {}
    OrvanEngine::Enumerator Run() override;

private:
    int32_t m_Code;
};

// Skips the floor in play from the hub (a mode run's floor goes on through the
// floor flow instead): the skip phase, then the player is paid for each floor
// from the current one on, an allowance of kills each, until a floor with
// entries, which is finished (a win outside a named floor, starting a
// one-floor streak) and the player saved.
class SkipFloorOp final : public IGameOperation
{
public:
    SkipFloorOp() = default;
    explicit SkipFloorOp(const std::vector<std::string>&) {}
    OrvanEngine::Enumerator Run() override;
    // How a mode run's floor goes on when skipped (the floor flow's handler); unset:
    // the null-reference error.
    static std::function<void()>& ContinueRun();
};

// Console form of FloorOps::JumpTo: word 1 is the target floor number.
class JumpToFloorOp final : public ImmediateOperation<&FloorOps::JumpTo, int32_t>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit JumpToFloorOp(const std::vector<std::string>& words) : ImmediateOperation(ConsoleWords::Int(words, 0)) {}
};

// Goes back to a floor from the one in play: the returning phase, the
// returning delay, the streak ended, the floor left and the target entered.
class ReturnToFloorOp final : public IGameOperation
{
public:
    ReturnToFloorOp(std::string levelKey, int32_t floorNumber) : m_LevelKey(std::move(levelKey)), m_FloorNumber(floorNumber) {}
    // Console form: no target (the entry then has no level to load).
    explicit ReturnToFloorOp(const std::vector<std::string>&) : m_FloorNumber(0) {}
    OrvanEngine::Enumerator Run() override;
    // Seconds between the returning phase and the leave.
    static float& ReturnDelay();

private:
    std::string m_LevelKey;
    int32_t m_FloorNumber;
};

struct LevelAccessOps
{
    // Buys access to a dungeon level for the character's owner: the level key's
    // setting on, the level's price paid in coins, event 48 (character, key).
    static void Unlock(Character* character, const std::string& levelKey);
    // The price of a level: its table's second value.
    static int32_t GetPrice(const std::string& levelKey);
};

void UnlockLevelNow(Character* character, std::string levelKey);
using UnlockLevelOp = ImmediateOperation<&UnlockLevelNow, Character*, std::string>;

struct FloorCharacterOps
{
    // Ends what the character is doing: its running action, its target and its movement.
    static void StopCurrentAction(Character& character);
};

struct StreakOps
{
    // An active streak ends with event 109 (player, floors granted, floor counter).
    static void End(Player* player);
};

struct ModeOps
{
    // Makes the run stored under the key the active one, or without a key ends
    // the active run; event 126 (player, new run, previous run). A key the mode
    // state does not hold is logged and changes nothing.
    static void SetActiveRun(Player* player, const NullableText& key);
    // Switches the mode controller (which must exist); the player is not read.
    static void SetModeActive(Player* player, bool active);
    // The mode state's points and tier, and while a run is active the run's points
    // and the best run's; event 131. Sums saturate at the int range.
    static void AddScore(Player* player, int32_t amount);
    // The active run's progress counter, else the active character's first progress counter.
    static void AddRunProgress(int32_t amount);
    // A new run from a catalog definition (ModeRunOps.cpp): stored under its
    // payload with its starting items, the tier at its start and a fresh ranking
    // place; the player's mode change stamped and the finished challenges drawn
    // again. None when the mode state holds that run already (an error logged).
    static std::shared_ptr<ModeRunRecord> AddRun(Player* player, const ContentInfo& definition);
    // Units of the mode state's entry bought for gems (ModePurchase.cpp): each a
    // pending reward of type 27 holding the catalogue's modifier choice. An entry
    // the mode state or the catalogue lacks is logged and takes nothing; a price
    // above the player's gems is logged and buys nothing. Event 127 otherwise.
    static void Purchase(Player* player, const std::string& key, int32_t count, double price);
};

void SetModeActiveNow(std::shared_ptr<Player> player, bool active);
using SetModeActiveOperation = ImmediateOperation<&SetModeActiveNow, std::shared_ptr<Player>, bool>;
void SetActiveRunNow(std::shared_ptr<Player> player, NullableText key);
using SetActiveRunOperation = ImmediateOperation<&SetActiveRunNow, std::shared_ptr<Player>, NullableText>;
void BeginAdvanceNow(std::shared_ptr<FloorState> floor, std::shared_ptr<Player> player, int32_t count);
using BeginAdvanceOperation = ImmediateOperation<&BeginAdvanceNow, std::shared_ptr<FloorState>, std::shared_ptr<Player>, int32_t>;

// The model's active mode run, when there is one, is marked ended; no event.
class EndRunOp final : public IGameOperation
{
public:
    static constexpr int32_t kEndedState = 5;
    EndRunOp() = default;
    explicit EndRunOp(const std::vector<std::string>&) {}
    OrvanEngine::Enumerator Run() override;
};

void EndStreakNow(std::shared_ptr<Player> player);
class EndStreakOp final : public ImmediateOperation<&EndStreakNow, std::shared_ptr<Player>>
{
public:
    using ImmediateOperation::ImmediateOperation;
};

void AddModeScoreNow(std::shared_ptr<Player> player, int32_t amount);
// Console form: the model's player, the amount from word 1.
class AddModeScoreOp final : public ImmediateOperation<&AddModeScoreNow, std::shared_ptr<Player>, int32_t>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit AddModeScoreOp(const std::vector<std::string>& words);
};
// Console form: the amount from word 1.
class AddRunProgressOp final : public ImmediateOperation<&ModeOps::AddRunProgress, int32_t>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit AddRunProgressOp(const std::vector<std::string>& words) : ImmediateOperation(ConsoleWords::Int(words, 0)) {}
};
} // namespace Game
