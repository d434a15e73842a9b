#pragma once
// The player's state in the second mode of play: its runs by identifier and
// the one that is active. While a run is active the player's floor, its main
// soft currency and a few counters live in the run (the record redirects them).
// Persisted with the player record; the owner and the active-run reference are
// rebuilt after loading.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/BossHunt/BossHuntRules.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Gameplay/Statistics/LevelRecord.h"

namespace Game
{
class Player;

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
    // Bonus popups completed for a reward holding coins in this run.
    int32_t bonusPopups = 0;
    // The run's own count of characters its heroes defeated.
    int32_t killCount = 0;
    // Units of the run's event bought in the shop (the event catalogue's cap bounds them).
    int32_t purchasedUnits = 0;
    // Card bonuses offered in this run, and the server-clock second of the last one (0: none yet).
    int32_t bonusOffers = 0;
    int64_t lastBonusTime = 0;
    // -1 until the shop's event page first shows the run (older saves read -1).
    int32_t eventTabShown = -1;
    // The shop's exchange claims this run made (older saves read 0).
    int32_t exchangeClaims = 0;
    // The HUD's floor option within this run (older saves: off).
    bool floorToggle = false;
    // The run's own bonus totals, in place of the player's purchases: the
    // totals of its augments; rebuilt, not stored.
    std::shared_ptr<BonusAggregate> bonuses = std::make_shared<BonusAggregate>();
    // The run's own slot table (its owner is the player, set where it is used).
    PlayerSlots slots;
    // The boss hunt's points of this run, and its play time in server-clock seconds.
    int32_t points = 0;
    int64_t resumeTime = 0;
    int64_t playSeconds = 0;
    LevelRecord record;
    // The modifiers granted in this run and shared with it; the two own tables
    // are stored as "firstModifiers" and "secondModifiers".
    RunAugmentSet augments;
    RunLoot loot;
    // The run's own equipment slots, one of each kind once initialised; the run's
    // starting items go into them.
    std::vector<std::shared_ptr<EquipmentSlot>> equipment;

    static constexpr int32_t kCompletedState = 6;

    ModeRunRecord() { augments.Totals = bonuses; }
    // Another bonus may be offered in the run: the switch on, fewer offered than the cap and,
    // once one was, more than the cooldown since it. A last time before 0 or after now (a
    // tampered save or a clock set back) is not trusted and counts as none.
    bool CanOfferBonus(bool enabled, int32_t cap, int64_t cooldownSeconds, int64_t now) const;
    // Counts the offer and stamps its time.
    void NoteBonusOffered(int64_t now);
    Player* get_Owner() const { return m_Owner; }
    // The owner set on the run and its augments, whose own tables are rebuilt.
    void Initialize(Player* owner);

    static void Describe(JsonFields<ModeRunRecord>& f);

private:
    Player* m_Owner = nullptr;
};
using ModeRunRecordRef = std::shared_ptr<ModeRunRecord>;

// A boss hunt catalog entry as the hunt's statistics read it.
struct ModeCatalogEntry
{
    std::vector<ParticipantLine> Items;
    int32_t TotalValue = 0;
};

// The boss hunt's statistics of its completed runs.
class ModeStatistics
{
public:
    OrderedDict<int32_t, int32_t> finishesByPlace;
    LevelRecord mergedRecord;
    int32_t valueTotal = 0;
    int32_t completedRuns = 0;
    int32_t firstKindAugmentTotal = 0;
    int32_t secondKindAugmentTotal = 0;
    int32_t bestRunPoints = 0;

    // The boss hunt catalog's entry of a run id; none while no catalog is known.
    static std::function<std::shared_ptr<ModeCatalogEntry>(const std::string& runId)>& FindEntry();

    int32_t GetPlaceCount(int32_t place) const;
    // Merges the run's record and counts its place, augments and value; a run
    // without a catalog entry is logged and records nothing.
    void RecordCompletion(const ModeRunRecord& run);

    static void Describe(JsonFields<ModeStatistics>& f);
};

class ModeState
{
public:
    std::vector<std::string> statisticTexts;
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
    // The event page's level header leaves the points out while set; older saves read it clear.
    bool pointsHidden = false;
    int32_t tierAtRunStart = 1;
    std::vector<ParticipantLine> finalStandings;
    ModeStatistics statistics;
    int64_t runIdleSeconds = 0;
    int64_t lastIdleCollection = 0;
    // Unix seconds of the player's first start with this state (the start-up refresh sets it once).
    int64_t firstStartTime = 0;

    static void Describe(JsonFields<ModeState>& f);
    // The text keys of the nine statistic texts, in their order.
    static const std::vector<std::string>& StatisticLabels();
    static constexpr size_t kStatisticCount = 9;

    ModeState();
    Player* get_Owner() const { return m_Owner; }
    void set_Owner(Player* owner) { m_Owner = owner; }
    // After a load, the owner set: the active run found again (its time resumes
    // now), every run initialised, completed runs removed.
    void Restore();
    bool get_IsRunActive() const { return static_cast<bool>(m_ActiveRun); }
    ModeRunRecord* get_ActiveRun() const { return m_ActiveRun.get(); }
    ModeRunRecord* TryGetEntry(const std::string& runId) const;
    bool HasEntry(const std::string& runId) const { return TryGetEntry(runId) != nullptr; }
    bool IsCompleted(const std::string& runId) const;
    bool IsSeen(const std::string& runId) const;
    void MarkSeen(const std::string& runId);
    // Offered once the owner completed more than two levels.
    bool get_IsAvailable() const;
    // The fill of the tier bar, 0 to 1.
    float get_TierProgress() const { return GetTierProgress(points); }
    void AddRunIdleTime(int64_t seconds);
    // The active run's play time brought up to now.
    void UpdateRunTime();
    const std::vector<std::string>& GetStatisticTexts();
    // Makes the run of the identifier the active one (none: no run is active).
    void SetActiveRun(const NullableText& id);
    // Adds to the active run's budget while a run is active.
    void AddRunBudget(int64_t seconds);

private:
    Player* m_Owner = nullptr;
    ModeRunRecordRef m_ActiveRun;
};
} // namespace Game
