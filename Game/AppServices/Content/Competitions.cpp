/*
 * Turns JSON from the server or the cache into bounded records, and joins a record with the
 * player's run in an entry that answers for score, medals, tiers, time and feed. Both readers pass
 * their records through ReadInto, which parses, checks and stores one at a time, so a bad one is
 * dropped alone. In an entry, the run is looked up through the owner and the participants are kept
 * sorted. GetScore and GetMedal first copy the run into the player's participant, which also
 * writes the ranking place into the owner's mode state. Tiers count only while the entry has both
 * a run and participants.
 */
#include "Game/AppServices/Content/Competitions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
namespace competition_detail
{
int64_t SaturatedAdd(int64_t a, int64_t b)
{
    // The limit is moved to the other side of the comparison, so the test itself cannot overflow:
    // with b above zero, max - b always fits.
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b)
        return std::numeric_limits<int64_t>::max();
    if (b < 0 && a < std::numeric_limits<int64_t>::min() - b)
        return std::numeric_limits<int64_t>::min();
    return a + b;
}
// At most the byte count, not splitting a UTF-8 sequence.
std::string CompetitionTextPrefix(const std::string& text, size_t bytes) { return text.substr(0, Utf8BoundedBytes(text, bytes)); }
// a - b without overflow (a clock of the device's least value included).
int64_t SaturatedSub(int64_t a, int64_t b)
{
    // The least value has no positive counterpart, so it cannot be negated for SaturatedAdd. For a
    // negative a the plain difference still fits: -1 minus the least value is exactly the
    // greatest. From a = 0 upwards it would be one or more too large.
    if (b == std::numeric_limits<int64_t>::min())
        return a >= 0 ? std::numeric_limits<int64_t>::max() : a - b;
    return SaturatedAdd(a, -b);
}
// Widened before the multiplication, since a large 32-bit minute count times 60 would overflow 32
// bits.
int64_t Minutes(int32_t minutes) { return static_cast<int64_t>(minutes) * 60; }
void Cut(std::string& text)
{
    if (text.size() > CompetitionLimits::kText)
        text = CompetitionTextPrefix(text, CompetitionLimits::kText);
}
// Keeps the first entries and tells whether some were cut, so that Check can give one warning for
// all three lists.
template <class T>
bool CutList(std::vector<T>& list, size_t limit)
{
    if (list.size() <= limit)
        return false;
    list.resize(limit);
    return true;
}
// A record as the game may use it; an error text when it cannot be used at all.
std::string Check(CompetitionRecord& r)
{
    // Faults that make the record unusable are tested first and return before anything is changed.
    // What follows repairs the record in place: lists and texts are cut, rewards clamped and
    // unknown items removed.
    CompetitionInfo& d = r.Definition;
    if (d.Id.empty())
        return "no id";
    // An overlong id is refused and not cut like the other texts, because it is the record's key:
    // two ids sharing their first 256 bytes would become one, and the later record would replace
    // the earlier.
    if (d.Id.size() > CompetitionLimits::kText)
        return "an id of " + std::to_string(d.Id.size()) + " bytes";
    if (d.DurationMinutes < 0 || d.PlayWindowMinutes < 0 || d.LeadMinutes < 0)
        return "a negative duration";
    // The isfinite test is needed beside the range: NaN compares false with both bounds and would
    // pass them.
    if (!std::isfinite(d.RewardFactor) || d.RewardFactor < 0 || d.RewardFactor > CompetitionLimits::kMaxRewardFactor)
        return "a reward factor out of range";
    // kWithdrawn lies above kFinished, so a record that carries the catalog's own mark is refused
    // here too.
    if (r.Status < ModeContentEntry::kRunning || r.Status > ModeContentEntry::kFinished)
        return "status " + std::to_string(r.Status);
    bool cut = CutList(d.Tiers, CompetitionLimits::kTiers);
    // CutList stands left of the || so that it runs even when an earlier list was already cut; the
    // other way round, short-circuiting would leave this list at full length.
    cut = CutList(r.Participants, CompetitionLimits::kParticipants) || cut;
    cut = CutList(r.Feed, CompetitionLimits::kFeedItems) || cut;
    if (cut)
        LogWarning("Competitions: " + d.Id + " holds more tiers, participants or feed items than are read");
    Cut(d.NameKey);
    Cut(r.ServerNote);
    for (CompetitionParticipant& p : r.Participants)
    {
        Cut(p.Name);
        Cut(p.Label);
    }
    for (ContentFeedItem& item : r.Feed)
    {
        Cut(item.Author);
        Cut(item.Id);
        Cut(item.Parameter);
    }
    bool clamped = false;
    for (CompetitionTier& t : d.Tiers)
    {
        Cut(t.Reward.ItemKey);
        for (int32_t* value : {&t.Reward.Currency, &t.Reward.Gems, &t.Reward.ItemCount})
        {
            // A value of -5 becomes 0 and 2000000 becomes 1000000. The record is kept either way,
            // with one warning however many values were changed.
            const int32_t kept = std::clamp(*value, 0, CompetitionLimits::kTierReward);
            clamped = clamped || kept != *value;
            *value = kept;
        }
    }
    if (clamped)
        LogWarning("Competitions: " + d.Id + " holds tier rewards outside 0.." + std::to_string(CompetitionLimits::kTierReward) + "; they are clamped");
    std::string unknown;
    for (CompetitionTier& t : d.Tiers)
        if (!t.Reward.ItemKey.empty() && !CompetitionItems::IsKnown(t.Reward.ItemKey))
        {
            // Collects the names as 'a', 'b' for a single warning. Only the item and its count are
            // taken from the tier; its threshold, currency and gems still stand.
            unknown += (unknown.empty() ? "'" : ", '") + t.Reward.ItemKey + "'";
            t.Reward.ItemKey.clear();
            t.Reward.ItemCount = 0;
        }
    if (!unknown.empty())
        LogWarning("Competitions: " + d.Id + " names no known item in its tiers (" + unknown + "); those items are not paid");
    return {};
}
bool IsCompanionCard(const std::string& key)
{
    // While there is no registry no key counts as known, so with this default check a record read
    // at that time loses its tier items.
    const CharacterPrototypeRegistry* prototypes = ServiceRegistry::get_CharacterPrototypes();
    const CharacterPrototypeRef* found = prototypes ? prototypes->Items().TryGet(key) : nullptr;
    return found && *found && (*found)->Category == CharacterCategory::Companion;
}
std::string IdOf(const JsonValue& record)
{
    // Works on the raw JSON because it is also needed when parsing into a record has failed. Every
    // level may therefore be absent or of another type, and the id is shortened to 64 bytes for
    // the log.
    if (record.IsObject())
        if (const JsonValue* d = record.AsObject().TryGet("Definition"); d && d->IsObject())
            if (const JsonValue* id = d->AsObject().TryGet("Id"); id && id->IsString())
                return CompetitionTextPrefix(id->AsString(), 64);
    return "(no id)";
}
void ReadInto(OrderedDict<std::string, CompetitionRecord>& into, const JsonValue& value)
{
    // The exception is caught per record, so one that does not parse leaves those before and after
    // it untouched.
    try
    {
        CompetitionRecord record = JsonRead<CompetitionRecord>(JsonWrite(value), false);
        if (const std::string fault = Check(record); !fault.empty())
        {
            LogWarning("Competitions: record " + IdOf(value) + " dropped: " + fault);
            return;
        }
        // A later duplicate replaces the earlier one.
        const std::string id = record.Definition.Id;
        // The key is a copy made beforehand, as a reference into the record could be emptied when
        // the record is moved into the dictionary.
        into.Set(id, std::move(record));
    }
    catch (const std::exception& e)
    {
        LogWarning("Competitions: record " + IdOf(value) + " dropped: " + e.what());
    }
}
} // namespace competition_detail

std::function<bool(const std::string&)>& CompetitionItems::Known()
{
    // Allocated once and never freed, so it stays usable while other statics are being destroyed.
    // Callers get a reference, and assigning to it replaces the check for the whole process.
    static auto* known = new std::function<bool(const std::string&)>(&competition_detail::IsCompanionCard);
    return *known;
}

bool CompetitionItems::IsKnown(const std::string& key)
{
    // Calling an empty std::function throws, so one that was cleared is tested for first and means
    // that no key is known.
    const std::function<bool(const std::string&)>& known = Known();
    return !key.empty() && known && known(key);
}

void CompetitionReward::Describe(JsonFields<CompetitionReward>& f)
{
    f("Currency", &CompetitionReward::Currency)("Gems", &CompetitionReward::Gems)("ItemKey", &CompetitionReward::ItemKey)(
        "ItemCount", &CompetitionReward::ItemCount)("Extra", &CompetitionReward::Extra);
}
void CompetitionTier::Describe(JsonFields<CompetitionTier>& f) { f("Threshold", &CompetitionTier::Threshold)("Reward", &CompetitionTier::Reward); }

void CompetitionInfo::Describe(JsonFields<CompetitionInfo>& f)
{
    f("RefreshMinutes", &CompetitionInfo::RefreshMinutes)("Id", &CompetitionInfo::Id)("ServerValue", &CompetitionInfo::ServerValue)(
        "LeadMinutes", &CompetitionInfo::LeadMinutes)("StartTime", &CompetitionInfo::StartTime)("DurationMinutes", &CompetitionInfo::DurationMinutes)(
        "PlayWindowMinutes", &CompetitionInfo::PlayWindowMinutes)("OffsetMinutes", &CompetitionInfo::OffsetMinutes)("Featured", &CompetitionInfo::Featured)(
        "TierStep", &CompetitionInfo::TierStep)("RewardFactor", &CompetitionInfo::RewardFactor)("RateA", &CompetitionInfo::RateA)(
        "RateB", &CompetitionInfo::RateB)("ServerValue2", &CompetitionInfo::ServerValue2)("NameKey", &CompetitionInfo::NameKey)(
        "Tiers", &CompetitionInfo::Tiers);
}

void CompetitionInfo::FillTierSteps()
{
    // With a step of 50, a third tier without a threshold gets 3 x 50 = 150. A tier that has its
    // own threshold keeps it but still counts in the index. The product is formed in 64 bits and
    // then clamped, so a huge step cannot wrap.
    for (size_t i = 0; i < Tiers.size(); ++i)
        if (Tiers[i].Threshold == 0)
        {
            const int64_t value = static_cast<int64_t>(i + 1) * TierStep;
            Tiers[i].Threshold = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
        }
}

int64_t CompetitionInfo::GetEndTime() const { return competition_detail::SaturatedAdd(StartTime, competition_detail::Minutes(DurationMinutes)); }
// Never negative: 0 means the start has come or passed. The saturating subtraction keeps extreme
// clock values from wrapping round to a wrong sign.
int64_t CompetitionInfo::GetSecondsUntilStart(int64_t now) const { return std::max<int64_t>(competition_detail::SaturatedSub(StartTime, now), 0); }
int64_t CompetitionInfo::GetSecondsUntilEnd(int64_t now) const { return std::max<int64_t>(competition_detail::SaturatedSub(GetEndTime(), now), 0); }

int32_t CompetitionInfo::GetHighestThreshold() const
{
    // Starting at 0 means that a definition with no tiers, or with only negative thresholds, gives
    // 0.
    int32_t highest = 0;
    for (const CompetitionTier& t : Tiers)
        highest = std::max(highest, t.Threshold);
    return highest;
}

bool CompetitionInfo::Overlaps(const CompetitionInfo& other) const
{
    // Whichever competition ends first must end after the other has started. The comparison is
    // strict, so touching spans do not overlap: for 100 to 200 and 200 to 300, the test is 200 <
    // 200, which is false.
    const int64_t end = GetEndTime();
    const int64_t otherEnd = other.GetEndTime();
    if (otherEnd < end)
        return StartTime < otherEnd;
    return other.StartTime < end;
}

int32_t CompetitionInfo::CompareTo(const CompetitionInfo* other) const
{
    // A missing definition orders before a present one.
    if (other == nullptr)
        return 1;
    if (StartTime != other->StartTime)
        return StartTime < other->StartTime ? -1 : 1;
    // compare may return any negative or positive number, so the result is brought down to -1, 0
    // or 1.
    const int c = Id.compare(other->Id);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void CompetitionParticipant::Describe(JsonFields<CompetitionParticipant>& f)
{
    f("Name", &CompetitionParticipant::Name)("Label", &CompetitionParticipant::Label)("Score", &CompetitionParticipant::Score)(
        "ValueB", &CompetitionParticipant::ValueB)("Position", &CompetitionParticipant::Position)("LastUpdate", &CompetitionParticipant::LastUpdate)(
        "ValueC", &CompetitionParticipant::ValueC);
}

bool CompetitionParticipant::Before(const CompetitionParticipant& a, const CompetitionParticipant& b)
{
    if (a.Score != b.Score)
        return a.Score > b.Score;
    // At equal scores "Zoe" comes before "Ann". Two participants with the same score and name give
    // false both ways, as the standard sorts require of their comparison.
    return b.Name.compare(a.Name) < 0;
}

int32_t CompetitionParticipant::GetMedal(const std::vector<CompetitionParticipant>& sorted, int32_t score)
{
    if (sorted.empty())
        return -1;
    // Ties use up the places after them. Scores 100, 90, 80 give gold, silver and bronze; 100,
    // 100, 80 give two golds, no silver, and bronze for 80; 100, 90, 90, 80 give one gold, two
    // silvers and no bronze. The score asked for need not belong to anyone in the list.
    const int32_t top = sorted[0].Score;
    if (score == top)
        return 0;
    const auto countOf = [&](int32_t s) { return std::count_if(sorted.begin(), sorted.end(), [s](const CompetitionParticipant& p) { return p.Score == s; }); };
    const auto firstCount = countOf(top);
    decltype(countOf(top)) secondCount = 0;
    if (firstCount == 1 && sorted.size() >= 2)
    {
        const int32_t second = sorted[1].Score;
        if (score == second)
            return 1;
        secondCount = countOf(second);
    }
    // Bronze is left only when exactly two participants stand above it: two sharing gold, where
    // secondCount stays 0, or one gold and one silver.
    if (!(firstCount == 2 || (firstCount == 1 && secondCount == 1)))
        return -1;
    const size_t third = static_cast<size_t>(firstCount + secondCount);
    // With just two participants there is no entry at index 2 to read.
    if (sorted.size() <= third)
        return -1;
    return score == sorted[third].Score ? 2 : -1;
}

void ContentFeedItem::Describe(JsonFields<ContentFeedItem>& f)
{
    f("Author", &ContentFeedItem::Author)("Id", &ContentFeedItem::Id)("Type", &ContentFeedItem::Type)("Parameter", &ContentFeedItem::Parameter);
}

void CompetitionRecord::Describe(JsonFields<CompetitionRecord>& f)
{
    // IdOf looks up "Definition" and the definition's "Id" by these names in the raw JSON, so they
    // must be changed there as well.
    f("Definition", &CompetitionRecord::Definition)("Participants", &CompetitionRecord::Participants)("Feed", &CompetitionRecord::Feed)(
        "JoinTime", &CompetitionRecord::JoinTime)("ServerNote", &CompetitionRecord::ServerNote)("Status", &CompetitionRecord::Status);
}

void ContentFeed::AddPlaceholder()
{
    if (Items.size() >= kMaxLatest)
        return;
    if (!Items.empty() && Items.front().Type == ContentFeedItem::kPlaceholder)
        return;
    // A default item already has the placeholder type, 0, and an empty id. Merge counts that id as
    // known, so while the placeholder is in Items an incoming item without an id is skipped.
    ContentFeedItem placeholder;
    Items.insert(Items.begin(), placeholder);
}

void ContentFeed::Merge(const std::vector<ContentFeedItem>& list, bool synchronised)
{
    // An empty list also leaves Merged as it was, so the first synchronised list that holds
    // something is the one shown directly.
    if (list.empty())
        return;
    std::set<std::string> known;
    for (const ContentFeedItem& i : Items)
        known.insert(i.Id);
    for (const ContentFeedItem& i : OthersPending)
        known.insert(i.Id);
    for (const ContentFeedItem& i : OwnPending)
        known.insert(i.Id);
    std::vector<ContentFeedItem> fresh;
    // insert reports whether the id was new, which filters ids known to the feed and repeats
    // within the list itself in one step; the first of the repeats stays.
    for (const ContentFeedItem& i : list)
        if (known.insert(i.Id).second)
            fresh.push_back(i);
    // Only a synchronised merge after the first one queues its items. Unsynchronised merges append
    // straight to Items and do not set Merged.
    if (synchronised && Merged)
    {
        for (ContentFeedItem& i : fresh)
            if (i.Type != ContentFeedItem::kServerJoin)
                OthersPending.push_back(std::move(i));
        return;
    }
    Items.insert(Items.end(), fresh.begin(), fresh.end());
    if (synchronised)
        Merged = true;
}

void ContentFeed::Add(const ContentFeedItem& item)
{
    if (std::any_of(Items.begin(), Items.end(), [&](const ContentFeedItem& i) { return i.Id == item.Id; }))
        return;
    // The server's copy leaves the queue, otherwise the same item would be shown twice, once from
    // each queue.
    std::erase_if(OthersPending, [&](const ContentFeedItem& i) { return i.Id == item.Id; });
    OwnPending.push_back(item);
}

namespace competition_detail
{
std::optional<ContentFeedItem> Take(std::deque<ContentFeedItem>& queue, std::vector<ContentFeedItem>& shown)
{
    if (queue.empty())
        return std::nullopt;
    ContentFeedItem item = std::move(queue.front());
    queue.pop_front();
    // Taking an item is what marks it as shown: it goes into the list while a copy goes to the
    // caller, so a taken item must not be added to Items again.
    shown.push_back(item);
    return item;
}
} // namespace competition_detail

std::optional<ContentFeedItem> ContentFeed::TakeOtherPending() { return competition_detail::Take(OthersPending, Items); }
std::optional<ContentFeedItem> ContentFeed::TakeOwnPending() { return competition_detail::Take(OwnPending, Items); }

std::vector<ContentFeedItem> ContentFeed::GetLatest() const
{
    // With 12 items the copy starts at index 2 and holds the last ten, oldest first.
    const size_t from = Items.size() > kMaxLatest ? Items.size() - kMaxLatest : 0;
    return std::vector<ContentFeedItem>(Items.begin() + static_cast<std::ptrdiff_t>(from), Items.end());
}

OrderedDict<std::string, CompetitionRecord> ReadCompetitionAnswer(const JsonValue& answer)
{
    OrderedDict<std::string, CompetitionRecord> records;
    const JsonValue* list = answer.IsObject() ? answer.AsObject().TryGet("Records") : nullptr;
    // A missing list is an error for the whole answer, unlike a bad record inside it. An empty
    // list is valid and gives no records.
    if (list == nullptr || !list->IsArray())
        ThrowFormat("Competitions: the answer holds no record list");
    const JsonValue::Array& all = list->AsArray();
    if (all.size() > CompetitionLimits::kRecords)
        LogWarning("Competitions: the answer holds " + std::to_string(all.size()) + " records; the first " + std::to_string(CompetitionLimits::kRecords) +
                   " are read");
    // The limit counts positions in the list, so dropped and duplicate records use it up as well.
    for (size_t i = 0; i < std::min(all.size(), CompetitionLimits::kRecords); ++i)
        competition_detail::ReadInto(records, all[i]);
    return records;
}

OrderedDict<std::string, CompetitionRecord> ReadCompetitionCache(const std::string& text)
{
    const JsonValue value = JsonRead<JsonValue>(text, false);
    if (!value.IsObject())
        ThrowFormat("Competitions: the cache holds no record map");
    OrderedDict<std::string, CompetitionRecord> records;
    size_t n = 0;
    // The map's own key is not used: ReadInto stores each record under the id in its definition.
    for (const auto& [id, record] : value.AsObject())
    {
        if (++n > CompetitionLimits::kRecords)
            break;
        competition_detail::ReadInto(records, record);
    }
    return records;
}

std::string WriteCompetitionCache(const OrderedDict<std::string, CompetitionRecord>& records) { return JsonWrite(records); }

ModeContentEntry::ModeContentEntry(const CompetitionRecord& record, Player* player, bool synchronised)
    : Definition(record.Definition), JoinTime(record.JoinTime), ServerNote(record.ServerNote), Status(record.Status), Owner(player)
{
    // The order matters. The placeholder goes in before the merge so that it stands in front, and
    // the participants are set before IsActive is asked, which is false without them. The owner is
    // already set by then, as finding the run needs it.
    Feed.AddPlaceholder();
    SetParticipants(record.Participants);
    if (IsActive())
        Feed.Merge(record.Feed, synchronised);
}

// Looked up by id on every call and not kept, so the entry follows a run that is added or removed
// later.
ModeRunRecord* ModeContentEntry::GetRun() const { return Owner ? Owner->modeState.TryGetEntry(Definition.Id) : nullptr; }

void ModeContentEntry::SetParticipants(const std::vector<CompetitionParticipant>& list)
{
    // An empty list keeps the earlier standings instead of clearing them, which would also make
    // the entry inactive.
    if (list.empty())
        return;
    Participants = list;
    const std::string name = Owner ? ToText(Owner->get_Name()) : std::string();
    const auto own = std::find_if(Participants.begin(), Participants.end(), [&](const CompetitionParticipant& p) { return p.Name == name; });
    // Only a joined player is expected among them.
    if (own == Participants.end())
    {
        if (HasRun())
            LogWarning("Competitions: the player takes no part in " + Definition.Id);
    }
    else
        PlayerParticipant = *own;
    // The player's participant was copied out before this point, because after sorting the
    // iterator found above would point at whoever had moved into that position.
    std::stable_sort(Participants.begin(), Participants.end(), CompetitionParticipant::Before);
    if (HasRun())
        UpdatePlayerParticipant();
}

void ModeContentEntry::UpdatePlayerParticipant()
{
    ModeRunRecord* run = GetRun();
    // Past this point Owner is not null, since GetRun finds a run only through it.
    if (run == nullptr)
        return;
    if (!PlayerParticipant)
    {
        LogWarning("Competitions: no participant of the player in " + Definition.Id + "; a new one is made");
        PlayerParticipant.emplace();
    }
    // Done before playSeconds is read below, so the copied value is taken after the update. Other
    // runs than the active one are left alone.
    if (Owner->modeState.get_ActiveRun() == run)
        Owner->modeState.UpdateRunTime();
    const std::string name = ToText(Owner->get_Name());
    CompetitionParticipant& me = *PlayerParticipant;
    // The old name is kept to find the player's row after a renaming; by the new name alone the
    // row would not match and would stay as it was. An empty old name, as in a participant just
    // made, is not matched.
    const std::string oldName = me.Name;
    me.Name = name;
    me.Score = run->points;
    me.Label = Owner->profile.displayText;
    me.Position = Owner->modeState.tier;
    me.ValueC = run->playSeconds;
    // The list's copy of the player follows.
    for (CompetitionParticipant& p : Participants)
        if (p.Name == name || (!oldName.empty() && p.Name == oldName))
            p = me;
    // Mostly in order already (the list was sorted when it came, and one score moved at most).
    if (!std::is_sorted(Participants.begin(), Participants.end(), CompetitionParticipant::Before))
        std::stable_sort(Participants.begin(), Participants.end(), CompetitionParticipant::Before);
    // The place counts from 1, so index 2 is stored as 3. A player who is not in the list is not
    // added by this method and gets 0.
    const auto at = std::find_if(Participants.begin(), Participants.end(), [&](const CompetitionParticipant& p) { return p.Name == name; });
    Owner->modeState.rankingPlace = at == Participants.end() ? 0 : static_cast<int32_t>(at - Participants.begin()) + 1;
}

int32_t ModeContentEntry::GetScore()
{
    // Refreshes the player's row first, so the total includes the run's current points. The result
    // is the sum over all participants, not the player's score alone.
    UpdatePlayerParticipant();
    return SumScores();
}

int32_t ModeContentEntry::SumScores() const
{
    // Summed in 64 bits because a few large scores would overflow 32; the clamp comes only at the
    // end, so negative scores still count in full.
    int64_t sum = 0;
    for (const CompetitionParticipant& p : Participants)
        sum += p.Score;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int32_t ModeContentEntry::GetMedal(int32_t score)
{
    // The update also restores the order that the medal rules depend on; without a run the list is
    // still sorted from SetParticipants.
    UpdatePlayerParticipant();
    return CompetitionParticipant::GetMedal(Participants, score);
}

int64_t ModeContentEntry::GetSecondsLeft(int64_t now) const
{
    // -1 tells "not joined" apart from 0, "the window is over". Joined at 1000 with a window of 10
    // minutes, the end is 1600, so at 1300 there are 300 seconds left.
    if (JoinTime == -1)
        return -1;
    return std::max<int64_t>(competition_detail::SaturatedSub(competition_detail::SaturatedAdd(JoinTime, competition_detail::Minutes(Definition.PlayWindowMinutes)), now), 0);
}

int32_t ModeContentEntry::CountClaimableTiers() { return static_cast<int32_t>(GetClaimableTiers().size()); }

int32_t ModeContentEntry::CountClaimedTiers()
{
    if (!IsActive())
        return 0;
    // One number stands for all claims: a tier counts as claimed when its threshold is at or below
    // ClaimedScore.
    return static_cast<int32_t>(std::count_if(Definition.Tiers.begin(), Definition.Tiers.end(), [this](const CompetitionTier& t) { return t.Threshold <= ClaimedScore; }));
}

std::vector<CompetitionTier> ModeContentEntry::GetClaimableTiers()
{
    if (!IsActive())
        return {};
    return ClaimableTiersAt(GetScore());
}

std::vector<CompetitionTier> ModeContentEntry::ClaimableTiersAt(int32_t score) const
{
    std::vector<CompetitionTier> tiers;
    if (!IsActive())
        return tiers;
    // With thresholds 50, 100 and 150, a claimed score of 50 and a score of 120, only the tier at
    // 100 is returned. The score is passed in and nothing is refreshed here, so a caller can work
    // with one fixed total.
    for (const CompetitionTier& t : Definition.Tiers)
        if (t.Threshold <= score && t.Threshold > ClaimedScore)
            tiers.push_back(t);
    return tiers;
}

void ModeContentEntry::RemoveDelivered(const std::vector<ContentFeedItem>& delivered)
{
    std::set<std::string> ids;
    for (const ContentFeedItem& i : delivered)
        ids.insert(i.Id);
    // Matched by id alone, so items added to the outbox since the delivery stay, and delivered ids
    // that are not in it are ignored.
    std::erase_if(Outbox, [&](const ContentFeedItem& i) { return ids.count(i.Id) > 0; });
}
} // namespace Game
