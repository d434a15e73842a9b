#pragma once
// Decides what the game reports of the player's play: it listens to the
// gameplay hub, keeps counters of the play and turns them into named events
// for the tracker, each with the parameters that describe the player now.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "Game/Config/ConfigEnums.h"
#include "Game/Events/GameEventList.h"
#include "Game/Online/AnalyticsEvent.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class Player;
class Battlefield;
class Character;
class ItemStack;
class Reward;
class Runestone;
class Goal;
class PlayerSlot;
class OperationResult;
class ModeRunRecord;
class ModeContentEntry;
} // namespace Game

namespace Game::Online
{
class AnalyticsTracker;

// The counters of the play; a run summary reports them and clears the cleared ones.
struct PlayStats
{
    // What each item kind (weapon, armour, charm) gained over the play: kept.
    int32_t firstKind1Count = 0, firstKind2Count = 0, firstKind3Count = 0;
    // Cleared.
    int32_t itemKind1Total = 0, itemKind2Total = 0, itemKind3Total = 0;
    double gainKind4FromSourceC = 0, gainKind2FromSourceC = 0, gainKind1FromSourceC = 0, gainFromSourceA = 0;
    uint32_t sourceCCount = 0;
    int32_t nonBossLossCount = 0, bossLossCount = 0, winCount = 0;
    uint32_t extraCount = 0;
    int32_t periodCount = 0;
    // Kept across summaries.
    bool onceFlag = false;   // a friend's climb was reported
    uint32_t lastLossLevel = 0;
    int32_t lossStreak = 0;
    int32_t lifetimeBossLossCount = 0;
    // Cleared.
    int64_t frameCount = 0;
    float playSeconds = 0;
    void ClearCounted();
};

class AnalyticsController : public OrvanEngine::MonoBehaviour
{
public:
    // Sources of currency changes the controller tells apart.
    static constexpr const char* kSourceA = "reward";
    static constexpr const char* kSourceB = "purchase";
    static constexpr const char* kSourceC = "floor clear";
    static constexpr const char* kSourceD = "spend";
    // Event names and the shared keys.
    static constexpr const char* kRunSummary = "run_summary";
    static constexpr const char* kLevelResult = "level_result";
    static constexpr const char* kLevelEnd = "level_end";
    static constexpr const char* kLossStreak = "loss_streak";
    static constexpr const char* kLossMilestone = "loss_milestone";
    static constexpr const char* kBoostReport = "boost";
    static constexpr const char* kSpend = "spend";
    static constexpr const char* kCurrencyGain = "currency_gain";
    static constexpr const char* kFloorEnd = "floor_end";
    static constexpr const char* kRevived = "hero_revived";
    static constexpr const char* kTiming = "timing";
    static constexpr const char* kFloorKey = "floor";
    static constexpr const char* kCategoryKey = "category";
    static constexpr const char* kIdKey = "id";
    static constexpr const char* kCode2Key = "code2";
    static constexpr const char* kFrameRateKey = "fps";
    static constexpr const char* kDetailKey = "detail";
    static constexpr const char* kKind4Gain = "keys_gain";
    static constexpr const char* kReward = "reward";
    static constexpr const char* kRating = "rating";
    static constexpr const char* kItemLevelBought = "item_level_bought";
    static constexpr const char* kItemCaughtUp = "item_caught_up";
    static constexpr const char* kPurchaseMade = "purchase_made";
    static constexpr const char* kRewardItem = "reward_item";
    static constexpr const char* kRewardItems = "reward_items";
    static constexpr const char* kRunestone = "runestone";
    static constexpr const char* kGoalAssigned = "goal_assigned";
    static constexpr const char* kGoalCompleted = "goal_completed";
    static constexpr const char* kOfferStarted = "offer_started";
    static constexpr const char* kOfferCounted = "offer_counted";
    static constexpr const char* kVideoReward = "video_reward";
    static constexpr const char* kContent = "content";
    static constexpr const char* kOperationStarted = "operation_started";
    static constexpr const char* kSocial = "social";
    static constexpr const char* kValueReport = "menu_value";
    // The categories of the content reports.
    static constexpr const char* kEntryBought = "entry_bought";
    static constexpr const char* kModifierAdded = "modifier_added";
    static constexpr const char* kContentUpdated = "content_updated";
    static constexpr const char* kAreaLoad = "area_load";
    static constexpr const char* kModeSelected = "mode_selected";
    static constexpr const char* kContentOffered = "content_offered";
    // The label of a reward handed over from outside the play (menu event 30).
    static constexpr const char* kHandedOverLabel = "handed_over";
    // The name of a chosen mode the catalog does not list.
    static constexpr const char* kUnlistedName = "unlisted";
    // An unlock's report, and the unlock that also counts as the marketing side's match.
    static constexpr const char* kUnlock = "unlock";
    static constexpr const char* kMatchUnlock = "tutorial.first_fight";
    // The two kinds of reward TrackReward tells apart: a granted reward and a message one.
    static constexpr const char* kGrantKind = "grant";
    static constexpr const char* kMessageKind = "message";
    // The first gain of each item kind, once over the play; the three item-count keys.
    static constexpr const char* kFirstKindNames[3] = {"first_weapon", "first_armour", "first_charm"};
    static constexpr const char* kItemCountKeys[3] = {"items_weapon", "items_armour", "items_charm"};

    void OnEnable();
    void OnDisable();
    void Update();

    void TrackSimple(Player* player, const std::string& name, const std::function<void(AnalyticsEvent&)>& action = nullptr);
    void TrackSpend(Player* player, const std::string& id, const std::string& category, CurrencyKind kind, int32_t count, int32_t extra, double amount);
    void TrackCurrencyGain(Player* player, double kind1, double kind2, double kind4);
    void TrackRunSummary(Player* player);
    void TrackFloorEnd(Player* player, int32_t floorNumber, int32_t value);
    void TrackLevelResult(Player* player, const std::string& key, bool hasContent, bool form, bool won, int32_t resultCode);
    void TrackTiming(Player* player, const std::string& label, int64_t milliseconds);
    // Currency kind 4 gained by a purchase; another kind or 0 is logged as an error and not reported.
    void TrackKind4Gain(Player* player, const std::string& text, CurrencyKind kind, double amount);
    // A reward of one of the two kinds; what it holds names its form. Another kind, or a grant holding nothing, is logged and not
    // reported (false).
    bool TrackReward(Player* player, const Reward* reward, const std::string& kind, const std::string& label);
    void TrackRating(Player* player, const std::string& choice, const std::string& detail);
    // A mode run's or a competition's report: the catalog entry's name and count of
    // players, or the empty name and -1 without an entry.
    void TrackContent(Player* player, const std::string& id, const ModeContentEntry* entry, const std::string& category, int32_t value,
                      const std::string& extra, const std::string& unlistedName = std::string());
    void TrackSocial(Player* player, const std::string& category, const std::string& what, const std::string& detail);
    // An unlock the player reached (a tutorial's report): its text and the item counts, without the common parameters.
    void TrackUnlock(Player* player, const std::string& text);
    // The user properties (the marketing trackers', the backend environment's) as one
    // event without the common parameters; nothing when none are there.
    void TrackProperties();
    static constexpr const char* kProperties = "user_properties";
    // The start-up's timing: with the common parameters once there is a player.
    void TrackStartupTiming(const std::string& label, int64_t milliseconds);

    // The gameplay hub's events it hears.
    void OnFloorResult(Battlefield* field);
    void OnCurrencyChanged(Player* player, CurrencyKind kind, double amount, bool, const std::string& source, CurrencyContext, double);
    void OnReborn(Player* player, int32_t reached, int32_t startsOn);
    void OnBoostStarted();
    void OnBoostEnded();
    void OnRevived(Character* character);
    // A friend the player passed is ahead again (event 103 with list 0): reported once over the play.
    void OnUnlocksAvailable(UnlockListKind list);
    static constexpr const char* kFriendClimbed = "friend_climbed";
    void OnFloorsAdvanced(Player* player, int32_t, int32_t second, int32_t);
    // An item stack gained levels (event 40): unless skipped, its kind's total grows.
    void OnItemUpgraded(Character* character, ItemStack* stack, int32_t amount, bool skip);
    void OnItemLevelBought(Player* player, ItemStack* stack, double price);
    void OnItemCaughtUp(ItemStack* stack, double price);
    void OnAugmentBought(Player* player, const std::string& product, CurrencyKind kind, double price);
    void OnRewardGranted(Player* player, Reward* reward);
    void OnRunestoneAcquired(Player* player, Runestone* runestone, bool skip);
    void OnGoalAssigned(Player* player, Goal* goal);
    void OnGoalCompleted(Player* player, Goal* goal, bool);
    void OnOfferStarted(PlayerSlot* slot);
    void OnOfferCounted(PlayerSlot* slot);
    // An item joined a hero's bag (event 38): counted when it came from a floor's clear.
    void OnItemAdded(Character* character, ItemStack* stack, OrvanEngine::ScriptObject* source);
    // The player's level grew (event 61): the marketing milestone with the new level; no event.
    void OnPlayerLevelledUp(Player* player, bool);
    // The mode run's reports (events 127, 128) and the catalog's (129).
    void OnModeEntryBought(Player* player, ModeRunRecord* record, int32_t count, double price);
    void OnModeModifierAdded(Player* player, const std::string& key, bool table, int32_t level);
    void OnModeContentUpdated(Player* player, ModeContentEntry* entry);
    // A mode chosen (event 130): its catalog entry's report, named "unlisted" without one.
    void OnModeSelected(Player* player, const std::string& key);
    // An area's load in the floor transition (event 124: the two areas, the step and its
    // milliseconds), reported within an active mode run.
    void OnAreaLoadReported(Player* player, OrvanEngine::ScriptObject* from, OrvanEngine::ScriptObject* to, const std::string& step, int64_t milliseconds);
    // The social network's log-in answer.
    void OnSocialLogin(bool success);
    // The menu-side hub's.
    void OnRewardClaimShown(Reward* reward);
    void OnRewardClaimConfirmed(Reward* reward);
    void OnOperationCompleted(OperationResult* result);
    // A value a menu reports (menu event 11: the settings' switches): the value under the
    // category, the text under the detail when there is one.
    void OnMenuValueReported(const std::string& value, const std::string& text);
    // A reward operation started (menu event 14): its context under the category.
    void OnOperationStarted(OrvanEngine::ScriptObject* context, OrvanEngine::ScriptObject* request);
    // A catalog entry the main screen offered (menu event 29): its content report.
    void OnContentOffered(Player* player, ModeContentEntry* entry);
    // A reward handed over from outside the play, with its kind (menu event 30).
    void OnRewardHandedOver(const std::string& kind, Reward* reward);
    void OnCurrencyPurchaseMade(Player* player, OrvanEngine::ScriptObject* offer, OrvanEngine::ScriptObject*, CurrencyKind kind, int32_t count, double amount);

    PlayStats& get_Stats() { return stats; }
    int32_t get_RememberedLevelId() const { return rememberedLevelId; }
    // Where the events go: the registry's tracker unless a test gives one.
    std::function<void(const AnalyticsEvent&)> Sink;
    // The frame time Update counts (the unscaled delta unless a test gives one).
    std::function<float()> FrameSeconds;

private:
    void AddCommonParams(Player* player, AnalyticsEvent& event);
    void AddItemCounts(AnalyticsEvent& event) const;
    void Send(const AnalyticsEvent& event);
    void TrackLevelEnd(Player* player, const std::string& reason, int32_t resultCode);
    void TrackLossMilestone(Player* player);
    static Player* ModelPlayer();
    void SubscribeMenus();
    void UnsubscribeMenus();
    void TrackKeyed(Player* player, const char* name, const std::string& id, double amount);
    // The active run's id and its catalog entry (none without one); false without an active run.
    static bool ActiveRunEntry(Player& player, std::string& id, const ModeContentEntry*& entry);

    int32_t rememberedLevelId = -1;
    // Refilled by TrackProperties.
    std::map<std::string, std::string> propertyScratch;
    PlayStats stats;
    bool m_Subscribed = false;
    bool m_MenusSubscribed = false;
    bool m_SocialSubscribed = false;
};
} // namespace Game::Online
