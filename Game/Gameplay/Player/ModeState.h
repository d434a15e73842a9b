#pragma once
// The player's state in the second mode of play: its runs by identifier and
// the one that is active. While a run is active the player's floor, its main
// soft currency and a few counters live in the run (the record redirects them).
// Persisted with the player record; the owner and the active-run reference are
// rebuilt after loading.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Player/ProductRegistry.h"

namespace Game
{
class Player;

// One modifier a run was granted: its key, how often, and its value.
struct RunModifierEntry
{
    std::string key;
    int32_t count = 1;
    float value = 0;
    static void Describe(JsonFields<RunModifierEntry>& f)
    {
        f("key", &RunModifierEntry::key)("count", &RunModifierEntry::count)("value", &RunModifierEntry::value);
    }
};

class ModeRunRecord
{
public:
    std::string id;
    int32_t floorIndex = -1;
    OrderedDict<std::string, double> currencies;
    int32_t useCount = 0;
    bool runFlag = false;
    uint8_t option = 0;
    int32_t offerCount = 0;
    int32_t amountSteps = 0;
    int64_t budget = 0;
    int32_t state = 0;
    int32_t progressCounter = 0;
    double total = 0;
    // Rewarded advertisements of kinds 3 and 4 watched in this run.
    int32_t adViewsKind3 = 0;
    int32_t adViewsKind4 = 0;
    // The run's own bonus totals, in place of the player's purchases; rebuilt, not stored.
    std::shared_ptr<BonusAggregate> bonuses = std::make_shared<BonusAggregate>();
    // The run's own slot table (its owner is the player, set where it is used).
    PlayerSlots slots;
    // The modifiers granted in this run, by key: the first table and the second.
    OrderedDict<std::string, RunModifierEntry> firstModifiers;
    OrderedDict<std::string, RunModifierEntry> secondModifiers;

    static void Describe(JsonFields<ModeRunRecord>& f);
};
using ModeRunRecordRef = std::shared_ptr<ModeRunRecord>;

class ModeState
{
public:
    OrderedDict<std::string, ModeRunRecordRef> runs;
    NullableText activeRunId;
    std::vector<std::string> completedIds;
    int64_t lastCompletedSequence = -1;
    int32_t rankingPlace = -1;
    int32_t previousRankingPlace = -1;
    NullableText lastRunId;
    std::vector<std::string> seenIds;
    int32_t points = 0;
    int32_t tier = 1;
    int32_t displayValue = 1;
    int32_t tierAtRunStart = 1;
    int64_t runIdleSeconds = 0;
    int64_t lastIdleCollection = 0;

    static void Describe(JsonFields<ModeState>& f);

    Player* get_Owner() const { return m_Owner; }
    void set_Owner(Player* owner) { m_Owner = owner; }
    // The active run found again by its identifier (none when no run of that id remains).
    void Initialize();
    bool get_IsRunActive() const { return static_cast<bool>(m_ActiveRun); }
    ModeRunRecord* get_ActiveRun() const { return m_ActiveRun.get(); }
    // Makes the run of the identifier the active one (none: no run is active).
    void SetActiveRun(const NullableText& id);
    // Adds to the active run's budget while a run is active.
    void AddRunBudget(int64_t seconds);

private:
    Player* m_Owner = nullptr;
    ModeRunRecordRef m_ActiveRun;
};
} // namespace Game
