#pragma once
// Everything the game keeps about the person playing: the owned characters and
// the active one, currencies, level and floor, flags and unlocked ids, queued
// rewards, purchases, runestones, the lifetime statistics, the second mode's
// state, and the counters, times and option objects menus and operations use.
// One record lives in the game model; it is saved whole as JSON and restored by
// PlayerSaveLoader, then repaired and wired by InitializeAfterLoad before use.
//
// Fields without a role of their own in the game core keep a neutral name; they
// are stored so that nothing a save holds is lost.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/CoreServices/StartupSeams.h"
#include "Game/Events/Goals.h"
#include "Game/Events/Missions.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Player/DealList.h"
#include "Game/Gameplay/Player/GameplayRecords.h"
#include "Game/Gameplay/Player/GoalProgress.h"
#include "Game/Gameplay/Player/ChallengeBoard.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/OfferEvents.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Utilities/RandomHash.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Gameplay/Player/Runestones.h"
#include "Game/Gameplay/Player/TimedRecords.h"
#include "Game/Gameplay/Player/UpgradeCards.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Statistics/LevelRecord.h"

namespace Game
{
class PlayerBadges;
class Player;
class FloorState;

// Where the stat queries find the player's bonus totals: the purchases outside a
// mode run, the run's own totals inside one.
class PlayerOwnerLink
{
public:
    explicit PlayerOwnerLink(Player* player) : m_Player(player) {}
    virtual ~PlayerOwnerLink() = default;
    virtual ModifierSource& GetModifierSource();
    Player* get_Player() const { return m_Player; }

private:
    Player* m_Player;
};



// The floor streak: active flag, start floor number, floors left and granted,
// target level and a floor counter.
struct StreakRecord
{
    bool active = false;
    int32_t startFloorNumber = 0;
    int32_t floorsLeft = 0;
    int32_t floorsGranted = 0;
    int32_t targetLevel = 0;
    int32_t floorCounter = 0;
    static void Describe(JsonFields<StreakRecord>& f);
};

// What the offline collection gained and the main screen has not paid yet: the coins, the
// walk's counters its ceremony names, and the extra amount the pending chest took (shown, not paid).
struct OfflineGain
{
    double coins = 0;
    int32_t bonusFloors = 0;
    int32_t floorsPassed = 0;
    int32_t floorsAdvanced = 0;
    int32_t uses = 0;
    double extra = 0;
    // Shown (and cleared) when floors were passed or uses made, whatever it pays: a gain kept unshown
    // would lend its counters to a later walk's ceremony.
    bool IsDue() const { return floorsPassed > 0 || uses > 0; }
    static void Describe(JsonFields<OfflineGain>& f);
};

// A floor number the floor operations set and read.
struct FloorMark
{
    int32_t floorNumber = 0;
    static void Describe(JsonFields<FloorMark>& f) { f("floorNumber", &FloorMark::floorNumber); }
};

// The record side of the run option, with a long and a reference beside it.
struct RunOptions
{
    uint8_t option = 0;
    int64_t value = 0;
    NullableText reference;
    static void Describe(JsonFields<RunOptions>& f) { f("option", &RunOptions::option)("value", &RunOptions::value)("reference", &RunOptions::reference); }
};

// Counters of gained items by type and further counters, read and reset by the online operations.
struct ActivityStats
{
    OrderedDict<std::string, int32_t> gainedByType;
    OrderedDict<std::string, int32_t> counters;
    static void Describe(JsonFields<ActivityStats>& f) { f("gainedByType", &ActivityStats::gainedByType)("counters", &ActivityStats::counters); }
};

struct PlayerProfile
{
    // The player's shown name (a localised default when empty).
    std::string displayText;
    int32_t renameCount = 0;
    bool customName = false;
    bool differsFromDefault = false;
    // The times the rankings were opened (older saves: 0).
    int32_t rankingViews = 0;
    static void Describe(JsonFields<PlayerProfile>& f)
    {
        f("displayText", &PlayerProfile::displayText)("renameCount", &PlayerProfile::renameCount)("customName", &PlayerProfile::customName)(
            "differsFromDefault", &PlayerProfile::differsFromDefault)("rankingViews", &PlayerProfile::rankingViews);
    }
};

// Two text-keyed tables of ints, wired to the record after loading.
struct KeyedCounts
{
    OrderedDict<std::string, int32_t> first;
    OrderedDict<std::string, int32_t> second;
    Player* owner = nullptr;
    static void Describe(JsonFields<KeyedCounts>& f) { f("first", &KeyedCounts::first)("second", &KeyedCounts::second); }
};

// A list of texts and a count that starts at 1, wired to the record after loading.
struct ListAndCount
{
    std::vector<std::string> items;
    int32_t count = 1;
    Player* owner = nullptr;
    static void Describe(JsonFields<ListAndCount>& f) { f("items", &ListAndCount::items)("count", &ListAndCount::count); }
};

// How often the player followed a server message's tracked link, by tracking id
// (older saves: none). The save's reader keeps only well-formed entries.
struct LinkCounts
{
    OrderedDict<std::string, int32_t> Counts;
};

// The player's collection: catalogue indices seen and owned.
struct CollectionState
{
    std::vector<int32_t> seen;
    std::vector<int32_t> unlocked;
    static void Describe(JsonFields<CollectionState>& f) { f("seen", &CollectionState::seen)("unlocked", &CollectionState::unlocked); }
};

// An entry the player can unlock, in one of the entry groups; marked once unlocked.
// The settings the game server sends with a log-in: the level of the log lines
// it wants uploaded (-1: none) and the name of the backend environment.
struct PlayerServerSettings
{
    int32_t logLevel = -1;
    std::string environment;
    static void Describe(JsonFields<PlayerServerSettings>& f)
    {
        f("logLevel", &PlayerServerSettings::logLevel)("environment", &PlayerServerSettings::environment);
    }
};

// The device's registration for push messages, as last reported to the game
// server. The token addresses this device: it stays in the encrypted save.
struct PushRegistration
{
    std::string token;
    std::string languageCode;
    int32_t value = 0;
    bool registered = false;
    static void Describe(JsonFields<PushRegistration>& f)
    {
        f("token", &PushRegistration::token)("languageCode", &PushRegistration::languageCode)("value", &PushRegistration::value)(
            "registered", &PushRegistration::registered);
    }
};

struct UnlockEntry
{
    std::string key;
    int32_t group = 0;
    bool marked = false;
    static void Describe(JsonFields<UnlockEntry>& f) { f("key", &UnlockEntry::key)("group", &UnlockEntry::group)("marked", &UnlockEntry::marked); }
};
using UnlockEntryRef = std::shared_ptr<UnlockEntry>;

// A threshold the player passed: its key, whether recording it again warns, and its value.
struct PassedEntry
{
    std::string key;
    bool flag = false;
    int32_t value = 0;
    static void Describe(JsonFields<PassedEntry>& f) { f("key", &PassedEntry::key)("flag", &PassedEntry::flag)("value", &PassedEntry::value); }
};

// The record's goal state as the goal keeper asks for it.
class PlayerGoalState final : public IPlayerGoals
{
public:
    GoalList& GetGoals(Player& player) override;
    bool HasGoalFlag(const Player& player) override;
    void SetGoalFlag(Player& player) override;
    bool NeedsGoalReassignment(const Player&) override { return false; }
    // The active character's first progress counter above 1.
    bool IsPastStart(const Player& player) override;
    // The goal lists of the player's missions, in the order they were started.
    std::vector<GoalList*> GetPromotionGoalLists(Player& player) override;
    // Published for the goal keeper unless another state is.
    static void Publish();
};

class Player final : public Core::IStartupPlayer
{
public:
    static constexpr int32_t kCurrentVersion = 9;
    static constexpr double kLargestAmount = 1.7976931348623157e308;

    int32_t version = 0;
    int32_t extraInt1 = 0;
    int64_t extraValue2 = 0;
    int64_t extraValue3 = INT64_MIN;
    int64_t extraValue4 = 0;
    std::string storedLanguage;   // the language name the player's settings hold (empty: the device decides)
    OrderedDict<std::string, int32_t> storedInts;
    OrderedDict<std::string, int64_t> regenerationTimes;
    OrderedDict<std::string, bool> settings;
    std::vector<std::string> extraTexts9;
    std::vector<std::string> seenKeys;
    int64_t extraValue11 = 0;
    int32_t extraInt12 = -1;
    std::string chosenIdentifier;   // the server entry picked at start-up
    int64_t awayMarkA = 0;
    int64_t awayMarkB = 0;
    std::shared_ptr<PlayerBadges> badges;
    StreakRecord streak;
    bool extraFlag18 = false;
    bool levelGateOpen = false;
    std::shared_ptr<FloorMark> floorMark;
    bool flagOverride = false;
    std::shared_ptr<PlayerOwnerLink> ownerLink;
    // The record's deterministic hash: the game's seeded 32-bit xxHash, made with seed 1,
    // whose seed then follows the stored seed.
    XxHash32 hasher{1};
    bool initialized = false;
    std::vector<int32_t> kindQueue;
    int32_t level = 1;
    std::vector<CharacterRef> characters;
    OrderedDict<std::string, double> currencies;
    int32_t activeCharacterIndex = 0;
    int32_t floorIndex = -1;
    // The loading window's next tip; clamped into the tip list where it is used.
    int32_t nextTipIndex = 0;
    // The mode's introduction has been shown once; it is not shown again.
    bool modeIntroSeen = false;
    // Floors unlocked that the floor map has not shown yet (their keys); the map drops each it shows.
    std::vector<std::string> pendingReveals;
    int64_t savedTime = 0;
    int64_t progressBudget = 0;
    int64_t lastCollectTime = 0;
    bool runFlag = false;
    int32_t runUseCount = 0;
    std::vector<int32_t> unlockIds;
    std::vector<std::string> flags;
    double dailyTotal = 0;
    int64_t dailyResetTime = 0;
    LevelRecord levelRecord;
    OrderedDict<std::string, int64_t> timers;
    int32_t pendingLevelGrants = 0;
    std::vector<int32_t> pendingUnlockIds;
    std::vector<std::string> extraTexts44;
    std::vector<int32_t> recentKinds;
    KeyedCounts keyedCounts;
    std::vector<std::string> extraTexts47;
    std::string lastKindName;
    // The text content 34 shows; nothing else reads it.
    std::string displayedText;
    // The value of every passed entry by key, and the entries in the order they were recorded.
    OrderedDict<std::string, int32_t> entryTable;
    std::vector<PassedEntry> entryList;
    int64_t extraValue51 = 0;
    int64_t extraValue52 = 0;
    RunOptions runOptions;
    PlayerDeals deals;
    std::vector<std::string> claimedKeys;
    bool extraFlag56 = false;
    bool extraFlag57 = false;
    std::vector<RewardRef> rewards;
    RunestoneCollection runestones;
    PlayerPurchases purchases;
    int64_t cooldownStart = 0;
    // Unix seconds: the start of the player's progress (the start-up refresh sets
    // it once) and the last change of mode run.
    int64_t progressStartTime = 0;
    int64_t modeChangeTime = 0;
    int64_t extraValue64 = 0;
    ActivityStats activityStats;
    // The settings screen's music and sound switches.
    bool MusicEnabled = true;
    bool SoundEnabled = true;
    // The settings screen's switch of the HUD's statistics panel (off in a new record).
    bool ShowHudPanel = false;
    // The game's own rating question: the last answer other than "later" (1 never, 2 rate; 0 none),
    // the earliest time it may ask again (Unix seconds), the "later" answers and the app version
    // they belong to (a newer version starts them again).
    int32_t ratingAnswer = 0;
    int64_t ratingNextTime = 0;
    int32_t ratingLaterCount = 0;
    NullableText ratingAppVersion;
    // The achievements' claims by achievement key (older saves: none claimed).
    OrderedDict<std::string, int32_t> achievementClaims;
    LinkCounts linkCounts;
    // The level milestone: 0 open, 1 ready, 2 claimed.
    int32_t levelMilestonePhase = 0;
    // Set by the player's first floor entry (older saves: not yet).
    bool startFlag = false;
    // The HUD's floor option, outside a mode run (a run keeps its own; older saves: off).
    bool floorToggle = false;
    bool get_StartFlag() const { return startFlag; }
    // The Unix time a tutorial step stamped on the record (0: none; older saves: none).
    int64_t stampTime = 0;
    // Kept by the offline collection until the main screen pays it (older saves: nothing kept).
    OfflineGain offlineGain;
    int32_t extraInt68 = 0;
    bool promptFlag1 = false;
    bool modeRequirementFlag = false;
    bool promptFlag3 = false;
    bool promptFlag4 = false;
    std::vector<std::string> pendingKeys;
    std::vector<RewardRef> floorRewards;
    int32_t extraInt75 = 0;
    int32_t randomSeed = 0;
    ChallengeBoard challengeBoard;
    // The stored text of each local notification pending at the last save, by its key.
    OrderedDict<std::string, std::string> notificationTexts;
    SelectionList upgradeCards;
    ListAndCount listAndCount;
    bool extraFlag80 = false;
    bool extraFlag81 = false;
    int32_t amountSteps = 0;
    OrderedDict<std::string, int32_t> counters;
    TimedRecordCollection timedRecords;
    int32_t extraInt85 = 0;
    int32_t offerCount = 0;
    int32_t extraInt87 = 0;
    int32_t extraInt88 = 1;
    PlayerSlots slots;
    bool extraFlag90 = false;
    NullableText accountId;
    NullableText accountToken;
    NullableText accountExtra;
    PlayerRecordBlock recordBlock;
    PlayerProfile profile;
    JsonValue extraObject96;
    CollectionState collectionState;
    ModeState modeState;
    std::vector<std::string> extraTexts99;
    bool socialRewardGranted = false;
    bool builderFlag = false;
    std::shared_ptr<std::vector<int32_t>> snapshotUnlockIds;
    std::shared_ptr<std::vector<AbilityEntryRef>> snapshotAbilities;
    std::shared_ptr<std::vector<int32_t>> snapshotAbilityIds;
    std::shared_ptr<RunestoneCollection> snapshotRunestones;
    int32_t bestSurvivalResult = 0;
    int32_t extraInt107 = 0;
    NullableText name;
    GoalProgress goalProgress;
    // The player's own goals and whether they are offered yet.
    GoalList goals{1};
    bool goalFlag = false;
    // Rewarded advertisements watched since the day that starts at adDayStart (Unix seconds).
    int64_t adDayStart = 0;
    int32_t adViewsKind1 = 0;
    int32_t adViewsKind2 = 0;
    // Bonus popups completed for a reward holding coins, outside a mode run (earned or not).
    int32_t bonusPopups = 0;
    // Characters the player's heroes defeated outside a mode run (a run counts its own).
    int32_t killCount = 0;
    // The last ascension: the floor it started again from, the floor number it
    // had reached, whether a floor was asked for, and the two introductions it
    // shows again.
    int32_t ascensionStartFloor = 0;
    int32_t ascensionFloorReached = 0;
    bool targetedAscension = false;
    bool ascensionIntroA = false, ascensionIntroB = false;
    // The entries the player can unlock, by key, in the order they were added.
    OrderedDict<std::string, UnlockEntryRef> unlockEntries;
    // The missions started, by key.
    MissionTable missions;
    // The game server's side: its settings, the data of its last answer, and
    // whether the record was ever uploaded.
    PlayerServerSettings serverSettings;
    std::string serverData;
    bool uploadMarker = false;
    PushRegistration pushRegistration;
    // The state word of every server promotion seen, by its id; kept after the
    // server stops sending the promotion.
    OrderedDict<std::string, int64_t> promotionStates;
    // The tutorial routines played to their end, and the ids the tutorial reported once.
    std::vector<std::string> completedRoutines;
    std::vector<std::string> reportedIds;
    // The friends' ranking rows the player passed, by id, at the level each had then: one of
    // them ahead again later climbed (older saves read none).
    OrderedDict<std::string, int32_t> knownFriendLevels;
    static constexpr int32_t kMaxKnownFriends = 200;
    // The offers: completed purchases by offer key (they raise the key's slot
    // limit), free offers claimed, and the offers screen's visits.
    OrderedDict<std::string, int32_t> offerPurchaseCounts;
    int32_t freeOfferClaims = 0;
    ShopVisitRecord shopVisits;
    // The offers' contents list was looked at (older saves: not yet).
    bool offersNoticeSeen = false;
    // The timed bundle-offer events the player takes part in, by offer id (older saves: none).
    OrderedDict<std::string, OfferEventState> offerEvents;

    Player();
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The record the start-up plays with: the saves, else the template (PlayerSaveLoader::Load).
    static std::shared_ptr<Player> LoadOrCreate();

    // ---- Characters ---------------------------------------------------------
    // The range error for an index outside the list.
    Character* get_ActiveCharacter() const;
    bool IsActiveCharacterOwner() const;
    int32_t IndexOfCharacter(std::string_view key) const;
    bool HasCharacter(std::string_view key) const { return IndexOfCharacter(key) >= 0; }

    // ---- Currencies ---------------------------------------------------------
    OrderedDict<std::string, double>& GetCurrencyTable(bool mainTable);
    // The missing-key error for a kind without an entry.
    double GetCurrency(CurrencyKind kind);
    // Clamped to the largest finite amount (a NaN stays NaN).
    void SetCurrency(CurrencyKind kind, double amount);

    // ---- Record and run values (main: always the record's own) ---------------
    int32_t GetFloorIndex(bool main) const;
    void SetFloorIndex(int32_t index, bool main);
    int32_t GetFloorNumber(bool main) const { return GetFloorIndex(main) + 1; }
    bool HasReachedFloorIndex(int32_t index) const { return GetFloorIndex(false) >= index; }
    int32_t GetUseCount(bool main) const;
    void SetUseCount(int32_t value, bool main);
    bool GetRunFlag(bool main) const;
    void SetRunFlag(bool value, bool main);
    uint8_t GetRunOption() const;
    void SetRunOption(uint8_t value);
    int32_t GetOfferCount(bool main) const;
    void SetOfferCount(int32_t value, bool main);
    int32_t GetAmountSteps(bool main) const;
    void SetAmountSteps(int32_t value, bool main);
    int32_t GetKillCount(bool main) const;
    void SetKillCount(int32_t value, bool main);
    // The kills a floor of the kind asks before its named character comes (the kind's allowance
    // with the active hero's bonus), and those still to make on the current floor; 0 without a hero.
    int32_t GetRequiredKills(int32_t floorKind, bool fixedAllowance, bool runFlag);
    int32_t GetRemainingKills(int32_t floorKind, bool fixedAllowance, bool runFlag);
    // The floor has a named character and it may come: no kills remain or the floor switch is on.
    bool IsBossReady(const FloorState& floor);
    // The floor option the HUD's progress panel shows and sets: the run's own while a mode run is
    // active, else the record's. It is offered on every numbered floor (not on floor 0, no floor).
    bool GetFloorToggle() const;
    void SetFloorToggle(bool value);
    static bool IsFloorToggleAvailable(int32_t floorNumber) { return floorNumber >= 1; }
    int32_t GetRunKind() const { return modeState.get_IsRunActive() ? 2 : 0; }
    NullableText GetRunId() const;

    // ---- Flags, settings, keys and ids --------------------------------------
    // The debug switch that makes every flag query true.
    static bool& UnlockEverything();
    bool HasFlag(std::string_view key) const;
    bool HasAllFlags(const std::vector<std::string>& keys) const;
    bool GetSetting(const std::string& key) const;
    bool HasSeenKey(std::string_view key) const;
    // In the completed list, or every routine while the second debug switch is on.
    bool HasCompletedRoutine(std::string_view name) const;
    bool HasClaimedKey(std::string_view key) const;
    bool HasUnlockId(int32_t id) const;
    int32_t GetStoredInt(const std::string& key) const;

    // ---- Name and seed ------------------------------------------------------
    const NullableText& get_Name() const { return name; }
    void set_Name(NullableText text) { name = std::move(text); }
    void ResetRandomSeed();
    void SetRandomSeed(int32_t seed);

    // ---- Loadout snapshot ---------------------------------------------------
    void SnapshotLoadout();
    void RestoreLoadout();
    template <class T>
    static void CopyInto(const std::shared_ptr<std::vector<T>>& source, std::vector<T>& target)
    {
        if (!source)
            return;
        target.assign(source->begin(), source->end());
    }

    // ---- Loading ------------------------------------------------------------
    // Repairs and wires a loaded record before gameplay uses it.
    void InitializeAfterLoad();
    // Amounts to finite and not negative, the level to 1 .. the cap and the floor
    // indices to their bounds; each repair is logged.
    void RepairValues();
    void CreateOwnerLink();
    // Grants at once every queued reward whose modifier choice has been made.
    void GrantAutoRewards();
    // The reward operation's grant (player, reward): the operations set it.
    static std::function<void(Player&, Reward&)>& RewardGrant();
    // The localisation key of the name a profile without one gets.
    static constexpr const char* kDefaultNameKey = "Player.DefaultName";
    static constexpr const char* kUnknownPrototypeWarning = "A character of the save names a prototype that no longer exists: ";

    // ---- The start-up's view -------------------------------------------------
    void ApplyPendingState() override {}
    NullableText GetStoredLanguage() const override;
    NullableText GetChosenIdentifier() const override { return chosenIdentifier; }
    void SetChosenIdentifier(const std::string& identifier) override { chosenIdentifier = identifier; }

};
using PlayerRef = std::shared_ptr<Player>;
} // namespace Game
