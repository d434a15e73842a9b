#pragma once
// The competitions of the second mode of play as the game server announces
// them: a definition with its reward tiers, the other players taking part, an
// activity feed, and the server's record of each (the unit of the exchange and
// of the local cache). Everything read from the server is bounded and checked
// here, where it enters.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"

namespace Game
{
class Player;
class ModeRunRecord;

struct CompetitionReward
{
    int32_t Currency = 0;
    int32_t Gems = 0;
    std::string ItemKey;
    int32_t ItemCount = 0;
    int32_t Extra = 0;
    static void Describe(JsonFields<CompetitionReward>& f);
};

struct CompetitionTier
{
    int32_t Threshold = 0;
    CompetitionReward Reward;
    static void Describe(JsonFields<CompetitionTier>& f);
};

// A competition's definition as the server sends it.
struct CompetitionInfo
{
    static constexpr int32_t kDefaultRefreshMinutes = 180;
    int32_t RefreshMinutes = 0;
    std::string Id;
    int32_t ServerValue = 0;
    int32_t LeadMinutes = 0;
    int64_t StartTime = 0;
    int32_t DurationMinutes = 0;
    int32_t PlayWindowMinutes = 0;
    int32_t OffsetMinutes = 0;
    bool Featured = false;
    int32_t TierStep = 0;
    double RewardFactor = 0;
    int32_t RateA = 0;
    int32_t RateB = 0;
    int32_t ServerValue2 = 0;
    std::string NameKey;
    std::vector<CompetitionTier> Tiers;

    int32_t get_RefreshMinutes() const { return RefreshMinutes == 0 ? kDefaultRefreshMinutes : RefreshMinutes; }
    // Tiers without a threshold take (index + 1) x the step (what a definition made in code does; the reader leaves zeros).
    void FillTierSteps();
    int64_t GetEndTime() const;
    int64_t GetSecondsUntilStart(int64_t now) const;
    int64_t GetSecondsUntilEnd(int64_t now) const;
    int32_t GetHighestThreshold() const;
    bool Overlaps(const CompetitionInfo& other) const;
    // By start time, then by id (ordinal).
    int32_t CompareTo(const CompetitionInfo* other) const;
    static void Describe(JsonFields<CompetitionInfo>& f);
};

struct CompetitionParticipant
{
    std::string Name;
    std::string Label;
    int32_t Score = 0;
    int32_t ValueB = 0;
    int32_t Position = 0;
    int64_t LastUpdate = 0;
    int64_t ValueC = 0;
    // Higher score first; equal scores by name, the ordinal order reversed.
    static bool Before(const CompetitionParticipant& a, const CompetitionParticipant& b);
    // 0 gold, 1 silver, 2 bronze, -1 none; the list sorted highest score first.
    static int32_t GetMedal(const std::vector<CompetitionParticipant>& sorted, int32_t score);
    static void Describe(JsonFields<CompetitionParticipant>& f);
};

struct ContentFeedItem
{
    std::string Author;
    std::string Id;
    int32_t Type = 0;
    std::string Parameter;
    static constexpr int32_t kPlaceholder = 0, kServerJoin = 1, kJoined = 8, kLastType = 10;
    static void Describe(JsonFields<ContentFeedItem>& f);
};

// What a competition's feed has shown and what waits to be shown.
class ContentFeed
{
public:
    static constexpr size_t kMaxLatest = 10;
    std::vector<ContentFeedItem> Items;
    std::deque<ContentFeedItem> OthersPending;
    std::deque<ContentFeedItem> OwnPending;
    bool Merged = false;

    // A placeholder in front while fewer than ten show and the first is none.
    void AddPlaceholder();
    // New ids only; once synchronised, the first merge shows them and later ones queue them (server joins dropped).
    void Merge(const std::vector<ContentFeedItem>& list, bool synchronised);
    // The player's own item: nothing when shown already, else queued, replacing the server's copy.
    void Add(const ContentFeedItem& item);
    // The first waiting item, now shown; none when none waits.
    std::optional<ContentFeedItem> TakeOtherPending();
    std::optional<ContentFeedItem> TakeOwnPending();
    std::vector<ContentFeedItem> GetLatest() const;
};

// The server's record of one competition.
struct CompetitionRecord
{
    CompetitionInfo Definition;
    std::vector<CompetitionParticipant> Participants;
    std::vector<ContentFeedItem> Feed;
    int64_t JoinTime = -1;
    std::string ServerNote;
    int32_t Status = 0;
    static void Describe(JsonFields<CompetitionRecord>& f);
};

// Bounds of what one answer may hold: more is cut, with a warning.
struct CompetitionLimits
{
    static constexpr size_t kRecords = 200;
    static constexpr size_t kParticipants = 100;
    static constexpr size_t kFeedItems = 50;
    static constexpr size_t kTiers = 20;
    static constexpr size_t kText = 256;
    static constexpr double kMaxRewardFactor = 100.0;
    // A tier's coins, gems or item count.
    static constexpr int32_t kTierReward = 1000000;
};

// Which item keys a tier may pay: the companions' cards the item grant adds points to. Another key would
// become a card of nothing, so it is refused where a record enters and again at the claim.
struct CompetitionItems
{
    // The game's companions (none without a prototype registry); tests put their own in.
    static std::function<bool(const std::string&)>& Known();
    static bool IsKnown(const std::string& key);
};

// The records of an exchange answer or of the cache text: each checked, one bad
// record dropped with a warning naming it; a later duplicate id replaces an
// earlier one. A tier's item that is no known item is dropped from the tier (one warning a record). Raises (JsonError) when the text is no JSON or no list/map.
OrderedDict<std::string, CompetitionRecord> ReadCompetitionAnswer(const JsonValue& answer);
OrderedDict<std::string, CompetitionRecord> ReadCompetitionCache(const std::string& text);
std::string WriteCompetitionCache(const OrderedDict<std::string, CompetitionRecord>& records);

// A catalog entry: a definition joined with the player's run, the others and the feed.
class ModeContentEntry
{
public:
    // Statuses from the server, and the catalog's own mark of a vanished entry.
    static constexpr int32_t kRunning = 0, kUpcoming = 1, kEnded = 2, kFinished = 3, kWithdrawn = 4;
    // Run states.
    static constexpr int32_t kRunNew = 0, kRunWaiting = 1, kRunMissed = 2, kRunWithdrawn = 3, kRunRunning = 4, kRunFinished = 5,
                             kRunAcknowledged = 6;

    CompetitionInfo Definition;
    std::vector<CompetitionParticipant> Participants;
    ContentFeed Feed;
    int64_t JoinTime = -1;
    std::string ServerNote;
    int32_t Status = 0;
    // The player's own standing; none until a run is attached.
    std::optional<CompetitionParticipant> PlayerParticipant;
    // The player's feed items the server has not confirmed.
    std::vector<ContentFeedItem> Outbox;
    // The highest tier threshold already claimed.
    int32_t ClaimedScore = 0;

    ModeContentEntry() = default;
    ModeContentEntry(const CompetitionRecord& record, Player* player, bool synchronised);
    const std::string& get_Id() const { return Definition.Id; }
    // The player's run of this competition in the mode state; none when not joined.
    ModeRunRecord* GetRun() const;
    bool HasRun() const { return GetRun() != nullptr; }
    bool IsActive() const { return HasRun() && !Participants.empty(); }
    void SetParticipants(const std::vector<CompetitionParticipant>& list);
    // The player's participant from the run; the list sorted, the player's place stored.
    void UpdatePlayerParticipant();
    int32_t GetScore();
    // The sum of the listed scores as they stand, clamped to int: the score a tier is reached by.
    int32_t SumScores() const;
    int32_t GetMedal(int32_t score);
    int64_t GetSecondsLeft(int64_t now) const;
    int32_t CountClaimableTiers();
    int32_t CountClaimedTiers();
    // The player's participant brought up to date first.
    std::vector<CompetitionTier> GetClaimableTiers();
    // The tiers a claim at this score pays: reached and not claimed before (none while the entry is not active).
    std::vector<CompetitionTier> ClaimableTiersAt(int32_t score) const;
    // Drops the delivered ones (by id) from the outbox.
    void RemoveDelivered(const std::vector<ContentFeedItem>& delivered);

    Player* Owner = nullptr;
};
} // namespace Game
