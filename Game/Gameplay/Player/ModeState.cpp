/*
 * Keeps the player's boss hunt runs, the choice of the active one, and the statistics gathered
 * from completed runs. ModeState owns the runs by id, and activeRunId and m_ActiveRun name the
 * same run in two forms, which SetActiveRun keeps in step. After loading, Restore rebuilds what is
 * not saved: the active run reference, the owners and the augment totals.
 * ModeStatistics::RecordCompletion merges a finished run into the totals, which GetStatisticTexts
 * then turns into display texts. Time is counted in seconds, from the moment a run was last
 * resumed.
 */
#include "Game/Gameplay/Player/ModeState.h"

#include <algorithm>

#include "Game/Base/GameLog.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Utilities/Localization/LocalizedTextDefaults.h"

namespace Game
{
namespace
{
// Server-clock seconds; 0 without app services.
int64_t HuntClockNow()
{
    IAppServices* app = GameplaySeams::AppServices().get();
    return app ? app->GetUnixTime() : 0;
}

bool ListHolds(const std::vector<std::string>& list, const std::string& id) { return std::find(list.begin(), list.end(), id) != list.end(); }

int32_t CountOfEntries(const AugmentTable& table)
{
    int32_t n = 0;
    // A null entry counts as 0.
    for (const auto& [key, entry] : table)
        n += entry ? entry->Count : 0;
    return n;
}
} // namespace

void ModeRunRecord::Describe(JsonFields<ModeRunRecord>& f)
{
    // The two modifier tables sit inside augments, and a member pointer cannot name a member of a
    // member, so they go through accessor functions. The owner and the bonuses are not listed;
    // Initialize puts them to use again after loading.
    f("id", &ModeRunRecord::id)("floorIndex", &ModeRunRecord::floorIndex)("currencies", &ModeRunRecord::currencies)(
        "useCount", &ModeRunRecord::useCount)("runFlag", &ModeRunRecord::runFlag)("option", &ModeRunRecord::option)(
        "offerCount", &ModeRunRecord::offerCount)("amountSteps", &ModeRunRecord::amountSteps)("budget", &ModeRunRecord::budget)(
        "state", &ModeRunRecord::state)("progressCounter", &ModeRunRecord::progressCounter)("total", &ModeRunRecord::total)("slots", &ModeRunRecord::slots)(
        "adViewsKind3", &ModeRunRecord::adViewsKind3)("adViewsKind4", &ModeRunRecord::adViewsKind4)("bonusPopups", &ModeRunRecord::bonusPopups)("points", &ModeRunRecord::points)(
        "resumeTime", &ModeRunRecord::resumeTime)("playSeconds", &ModeRunRecord::playSeconds)("record", &ModeRunRecord::record)("equipment", &ModeRunRecord::equipment)(
        "loot", &ModeRunRecord::loot)("killCount", &ModeRunRecord::killCount)("purchasedUnits", &ModeRunRecord::purchasedUnits)("bonusOffers", &ModeRunRecord::bonusOffers)(
        "lastBonusTime", &ModeRunRecord::lastBonusTime)("eventTabShown", &ModeRunRecord::eventTabShown)("exchangeClaims", &ModeRunRecord::exchangeClaims)(
        "floorToggle", &ModeRunRecord::floorToggle)
        .Via("firstModifiers", +[](ModeRunRecord& r) -> AugmentTable& { return r.augments.OwnFirstKind; })
        .Via("secondModifiers", +[](ModeRunRecord& r) -> AugmentTable& { return r.augments.OwnSecondKind; });
}

bool ModeRunRecord::CanOfferBonus(bool enabled, int32_t cap, int64_t cooldownSeconds, int64_t now) const
{
    if (!enabled || bonusOffers >= cap)
        return false;
    const int64_t last = lastBonusTime;
    // No earlier offer, or one dated after now because the clock moved back, does not block a new
    // one. Past this check now is at least last and last is positive, so the subtraction below
    // cannot overflow.
    if (last <= 0 || last > now)
        return true;
    // The wait must be exceeded, not just reached: with a cooldown of 60 and an offer at 1000,
    // 1060 is refused and 1061 accepted. A negative cooldown counts as 0.
    return now - last > std::max<int64_t>(cooldownSeconds, 0);
}

void ModeRunRecord::NoteBonusOffered(int64_t now)
{
    // Stops at INT32_MAX, since wrapping to a negative count would slip under the cap in
    // CanOfferBonus.
    bonusOffers = bonusOffers < INT32_MAX ? bonusOffers + 1 : bonusOffers;
    lastBonusTime = now;
}

void ModeRunRecord::Initialize(Player* owner)
{
    m_Owner = owner;
    // Creates one slot per kind for a new run; slots that were loaded are kept.
    if (equipment.empty())
        for (EquipmentSlotKind kind : EnumValues<EquipmentSlotKind>())
            equipment.push_back(std::make_shared<EquipmentSlot>(kind));
    augments.set_Owner(owner);
    augments.Totals = bonuses;
    // Comes last, once the owner and the totals are in place.
    augments.Rebuild();
}

// ---- Statistics ------------------------------------------------------------------------

std::function<std::shared_ptr<ModeCatalogEntry>(const std::string&)>& ModeStatistics::FindEntry()
{
    // Allocated once and not destroyed, so it stays usable while other statics are torn down at
    // exit. Until a real lookup is assigned, the default finds nothing and RecordCompletion
    // records nothing.
    static auto* find = new std::function<std::shared_ptr<ModeCatalogEntry>(const std::string&)>(
        [](const std::string&) { return std::shared_ptr<ModeCatalogEntry>(); });
    return *find;
}

void ModeStatistics::Describe(JsonFields<ModeStatistics>& f)
{
    f("finishesByPlace", &ModeStatistics::finishesByPlace)("mergedRecord", &ModeStatistics::mergedRecord)(
        "valueTotal", &ModeStatistics::valueTotal)("completedRuns", &ModeStatistics::completedRuns)(
        "firstKindAugmentTotal", &ModeStatistics::firstKindAugmentTotal)("secondKindAugmentTotal", &ModeStatistics::secondKindAugmentTotal)(
        "bestRunPoints", &ModeStatistics::bestRunPoints);
}

int32_t ModeStatistics::GetPlaceCount(int32_t place) const
{
    const int32_t* count = finishesByPlace.TryGet(place);
    return count ? *count : 0;
}

void ModeStatistics::RecordCompletion(const ModeRunRecord& run)
{
    const std::function<std::shared_ptr<ModeCatalogEntry>(const std::string&)>& find = FindEntry();
    std::shared_ptr<ModeCatalogEntry> entry = find ? find(run.id) : nullptr;
    // Looked up before anything is changed, so a run without an entry leaves the statistics
    // exactly as they were.
    if (!entry)
    {
        LogError("A completed boss hunt run has no catalog entry: " + run.id);
        return;
    }
    mergedRecord.Merge(run.record);
    completedRuns += 1;
    // The place is the position of the owner's name among the entry's items, counted from 1: a
    // match at index 2 is place 3. It stays 0 when the owner is missing, unnamed or not listed,
    // and such finishes are counted under key 0, apart from the real places.
    int32_t place = 0;
    if (const Player* owner = run.get_Owner(); owner && owner->get_Name())
        for (size_t i = 0; i < entry->Items.size(); ++i)
            if (entry->Items[i].Name == *owner->get_Name())
            {
                place = static_cast<int32_t>(i) + 1;
                break;
            }
    if (int32_t* count = finishesByPlace.TryGet(place))
        *count += 1;
    else
        finishesByPlace.Set(place, 1);
    firstKindAugmentTotal += CountOfEntries(run.augments.OwnFirstKind);
    secondKindAugmentTotal += CountOfEntries(run.augments.OwnSecondKind);
    // Adds the value of the whole catalog entry, whatever the place.
    valueTotal += entry->TotalValue;
}

// ---- State -----------------------------------------------------------------------------

void ModeState::Describe(JsonFields<ModeState>& f)
{
    f("statisticTexts", &ModeState::statisticTexts)("runs", &ModeState::runs)("activeRunId", &ModeState::activeRunId)(
        "completedIds", &ModeState::completedIds)("lastCompletedSequence", &ModeState::lastCompletedSequence)(
        "rankingPlace", &ModeState::rankingPlace)("previousRankingPlace", &ModeState::previousRankingPlace)("lastRunId", &ModeState::lastRunId)(
        "seenIds", &ModeState::seenIds)("points", &ModeState::points)("tier", &ModeState::tier)("displayValue", &ModeState::displayValue)(
        "pointsHidden", &ModeState::pointsHidden)(
        "finalStandings", &ModeState::finalStandings)("statistics", &ModeState::statistics)("tierAtRunStart", &ModeState::tierAtRunStart)(
        "runIdleSeconds", &ModeState::runIdleSeconds)("lastIdleCollection", &ModeState::lastIdleCollection)(
        "firstStartTime", &ModeState::firstStartTime);
}

const std::vector<std::string>& ModeState::StatisticLabels()
{
    using D = LocalizedTextDefaults;
    // The order has to match the order in which GetStatisticTexts pushes its values, because the
    // two lists are paired by position alone.
    static const std::vector<std::string> labels{D::HuntBossesDefeated(), D::HuntRunsCompleted(), D::HuntHighestFloor(),
                                                 D::HuntValueTotal(),     D::HuntFirstPlaces(),   D::HuntSecondPlaces(),
                                                 D::HuntThirdPlaces(),    D::HuntPlayTime(),      D::HuntAugments()};
    return labels;
}

ModeState::ModeState() { statisticTexts.reserve(kStatisticCount); }

ModeRunRecord* ModeState::TryGetEntry(const std::string& runId) const
{
    const ModeRunRecordRef* run = runs.TryGet(runId);
    // Null both for an unknown id and for a stored run that is itself null.
    return run ? run->get() : nullptr;
}

bool ModeState::IsCompleted(const std::string& runId) const { return ListHolds(completedIds, runId); }
bool ModeState::IsSeen(const std::string& runId) const { return ListHolds(seenIds, runId); }

void ModeState::MarkSeen(const std::string& runId)
{
    // The check keeps each id in the list once, however often it is marked.
    if (!IsSeen(runId))
        seenIds.push_back(runId);
}

// Opens with the third completed run in the player's lifetime record, and stays closed without an
// owner.
bool ModeState::get_IsAvailable() const { return m_Owner && m_Owner->levelRecord.CompletedCount > 2; }

void ModeState::AddRunIdleTime(int64_t seconds)
{
    if (m_ActiveRun)
        runIdleSeconds += seconds;
}

void ModeState::UpdateRunTime()
{
    if (!m_ActiveRun)
        return;
    const int64_t now = HuntClockNow();
    // Adds the time since the last update and then moves the start to now, so no second is counted
    // twice. Resumed at 100, a call at 160 adds 60 and another at 170 adds 10.
    m_ActiveRun->playSeconds += now - m_ActiveRun->resumeTime;
    m_ActiveRun->resumeTime = now;
}

const std::vector<std::string>& ModeState::GetStatisticTexts()
{
    const LevelRecord& merged = statistics.mergedRecord;
    // Refills the member list and returns a reference to it, so the next call overwrites what an
    // earlier caller still holds.
    statisticTexts.clear();
    statisticTexts.push_back(ToText(merged.LastEnemyDefeats));
    // Counts the completed ids kept by the state, not the completedRuns counter of the statistics.
    statisticTexts.push_back(ToText(static_cast<int32_t>(completedIds.size())));
    statisticTexts.push_back(ToText(merged.HighestFloor));
    statisticTexts.push_back(ToText(statistics.valueTotal));
    for (int32_t place : {1, 2, 3})
        statisticTexts.push_back(ToText(statistics.GetPlaceCount(place)));
    statisticTexts.push_back(merged.GetPlayTimeText());
    statisticTexts.push_back(ToText(statistics.firstKindAugmentTotal + statistics.secondKindAugmentTotal));
    return statisticTexts;
}

void ModeState::Restore()
{
    // 1.
    SetActiveRun(activeRunId);
    // Restarts the clock of the run, so the time the game was closed is not added to its play time
    // by the next UpdateRunTime.
    if (m_ActiveRun)
        m_ActiveRun->resumeTime = HuntClockNow();
    // 2.
    for (auto& [id, run] : runs)
        if (run)
            run->Initialize(m_Owner);
    // 3. A completed run leaves; when it was the active one no run stays active.
    std::vector<std::string> completed;
    // Ids are gathered first because removing from the dictionary while looping over it would
    // disturb the loop. Null runs are cleared out together with completed ones.
    for (const auto& [id, run] : runs)
        if (!run || run->state == ModeRunRecord::kCompletedState)
            completed.push_back(id);
    for (const std::string& id : completed)
    {
        runs.Remove(id);
        // Clears the id and the reference together; otherwise m_ActiveRun would go on holding a
        // run that is no longer in the dictionary.
        if (activeRunId && *activeRunId == id)
            SetActiveRun(std::nullopt);
    }
    // 4.
    if (lastRunId && !lastRunId->empty() && !HasEntry(*lastRunId))
        lastRunId = std::nullopt;
}

void ModeState::SetActiveRun(const NullableText& id)
{
    activeRunId = id;
    // Cleared first, so an empty or unknown id leaves no active run. An unknown id is still kept
    // in activeRunId.
    m_ActiveRun = nullptr;
    if (id && !id->empty())
        if (const ModeRunRecordRef* run = runs.TryGet(*id))
            m_ActiveRun = *run;
}

void ModeState::AddRunBudget(int64_t seconds)
{
    // Without an active run the seconds are dropped, not saved up for the next one.
    if (m_ActiveRun)
        m_ActiveRun->budget += seconds;
}
} // namespace Game
