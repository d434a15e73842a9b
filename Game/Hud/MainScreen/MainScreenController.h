#pragma once
// The main screen: what the player is shown when no floor is in play. Once the
// launch is complete and nothing else is on screen it opens the entry of the
// player's next floor (content 12 in window 28); its play routine opens the
// loading window and enters the floor through EnterFloorOperation, the window's
// bar following the load. A run started with debug-console lines is driven by
// them: the entry is not offered on its own there. While a floor's fight or
// intro runs with nothing but a base screen on top, it presents the rewards the
// badge board does not claim: the follow-up rewards (type 16, all together) and
// then a gem delivery (type 28), one window a check. A delivery is granted before
// its window opens, the follow-ups by the window as it moves past each and as it
// closes, so a close or a refused open never loses one. After them, a level the
// player reaches for the first time that opens an unlockable is announced in
// window 27 (content 69), once. Before all rewards, the coins of the offline progress
// the start-up kept are paid and shown in window 26. A notice the game's
// server asked for comes before all of these: window 28 with content 59, its
// title, text and button from the notice's keys, once the window is free to
// open; a run driven by console lines is not interrupted by it either.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Hud/MainScreen/LevelUnlockList.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class Battlefield;
class FloorState;
class IEndOfFloorFlow;
class BannerOverlay;
class Player;
class Reward;
struct CeremonyPreset;
struct OfflineGain;
class CeremonyInput;
struct ModeTierRecord;
class ModeContentEntry;
struct ModeTierRow;

class MainScreenController : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr int32_t kEntryWindow = 28;
    static constexpr int32_t kEntryContent = 12;
    static constexpr int32_t kLoadingWindow = 31;
    static constexpr const char* kLogPrefix = "Main screen: ";

    // The controller under the menu side's root, offering the entry unless the run has console lines.
    static OrvanEngine::Ref<OrvanEngine::MonoBehaviour> Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);
    // The registry's controller; none before the menu side's set-up made it.
    static MainScreenController* Current();

    static constexpr const char* kFloorTitleKey = "level.entry.floor";
    // The banner's chime (sound 10) starts this long after the banner is asked for.
    static constexpr float kBannerChimeDelay = 0.2f;
    static constexpr const char* kFlowMessageKey = "loading.next";
    // The top menus under which the banner may show: none and the base screens.
    static bool AllowsBanner(int32_t topMenu) { return topMenu == 0 || topMenu == 23 || topMenu == 33 || topMenu == 34; }

    // The reward chain's ceremonies (window 26) and their presets.
    static constexpr int32_t kFollowUpType = 16;
    static constexpr int32_t kGemDeliveryType = 28;
    static constexpr int32_t kFollowUpPreset = 4;
    static constexpr const char* kRewardSource = "MainScreen";
    // A gem delivery named this way opens behind its chest; any other skips it.
    static constexpr const char* kChestDeliveryName = "chest";
    // A level reached for the first time that opens an unlockable is announced in
    // window 27 (content 69) once the fight runs, after the rewards.
    static constexpr int32_t kLevelUpWindow = 27;
    static constexpr const char* kLevelUpTitleKey = "mainscreen.levelup.title";
    static constexpr const char* kLevelUpTextKey = "mainscreen.levelup.text";

    // The offline gain the start-up's collection kept (Player::offlineGain), paid before every other
    // reward: the coins added, the gain cleared and the record saved in one step, then window 26 shows
    // it with the preset of the walk's first positive counter (bonus floors, floors passed, floors
    // advanced, uses) and a description naming the counters. True when it paid.
    static constexpr const char* kOfflineSource = "Offline";
    static constexpr const char* kOfflineSubtitleKey = "mainscreen.offline.text";
    static constexpr const char* kBonusPlaceholder = "$bonus$";
    static constexpr const char* kPassedPlaceholder = "$passed$";
    static constexpr const char* kExtraPlaceholder = "$extra$";
    static constexpr const char* kAdvancedPlaceholder = "$advanced$";
    static constexpr const char* kUsesPlaceholder = "$uses$";
    // Variant 1 to 4; its title key is "mainscreen.offline.N.title", its description "mainscreen.offline.N.description".
    static const CeremonyPreset& OfflinePreset(int32_t variant);
    static int32_t OfflineVariant(const OfflineGain& gain);
    // The window's parameters for the gain: the variant's texts, the counters in the description, the coins shown,
    // and the goals just marked seen (a count above 0 shows the window's notice).
    static OrvanEngine::Ref<CeremonyInput> BuildOfflineCeremony(const OfflineGain& gain, double coins, int32_t newGoals = 0);
    // With the balance's NewGoalsNotice on and the player's goals offered (goalFlag): each goal not yet seen is
    // marked seen (event 111 once for each) and their number returned; else 0 and nothing changes.
    static int32_t MarkNewGoalsSeen(Player& player);
    bool PayOfflineGainIfDue(Player& player);

    bool OffersEntry = true;

    static constexpr int32_t kNoticeWindow = 28;
    static constexpr int32_t kNoticeContent = 59;

    void OnEnable();
    void OnDisable();
    // A prepared floor (event 2) asks for its banner unless it is a standard or a special floor.
    // For a player with the special feature, a floor beyond the highest one reached whose
    // level opens an unlockable is kept as the level to announce.
    void OnFloorPrepared(FloorState* floor);
    int32_t get_PendingLevel() const { return m_PendingLevel; }
    // Another configuration was made current (app event 9): what a level opens is asked anew.
    void OnConfigReplaced() { m_Unlocks.Invalidate(); }
    const LevelUnlockList& get_Unlocks() const { return m_Unlocks; }
    // The level popup: true when a level was pending (cleared whether or not its window opened).
    bool ShowLevelUpIfDue();
    // A mode tier other than the one last announced is announced in window 27 (content 69): the tier's
    // icon and name, the mode's points and the tier's reward, which joins the player's rewards before the
    // window opens (the chain shows and grants it as a delivery once the window is gone). A player's first
    // check only notes the tier, so a save from before announcements shows none for the tier it holds.
    // The last announced tier is kept with the player; true when a tier was announced.
    static constexpr const char* kAnnouncedTierKey = "mode.tier.announced";
    static constexpr float kTierIconSize = 350.0f;
    bool ShowTierIfChanged(Player& player);
    // The same over given tier records (by tier, from 1) and the balance's tier rows.
    bool ShowTierIfChanged(Player& player, const std::vector<ModeTierRecord>& records, const std::vector<ModeTierRow>& rows);
    // A competition run the player joined (one of the mode state's runs), left without a result by its
    // competition (missed: it ended before the run began; withdrawn: the server dropped it), is announced in
    // window 27 (content 69) and completed first: state 6, its key among the completed ones, its own chests
    // dropped (shown only in the run's context, which is gone) and, when it is the active run, the run ended.
    // One a check; a run that waits for its competition to begin, runs or finished is not touched. True when
    // a run was completed.
    static constexpr const char* kEntryTitleKey = "mainscreen.entry.title";
    static constexpr const char* kEntryTextKey = "mainscreen.entry.text";
    static constexpr const char* kEntrySprite = "medal";
    bool ShowModeEntryIfDue(Player& player);
    // Marks the run done and ends it (the steps above); a key the mode state does not hold changes nothing.
    static void CompleteModeEntry(Player& player, const std::string& key);
    // A competition run whose competition finished (state 5) is acknowledged: first its standings (window 27,
    // content 76: the table, the player's tier and progress, the rewards, a claim button); the button claims it
    // (ClaimFeatured). Standings closed without the claim: the next check claims it all the same (ClaimFinishedRun).
    // A run whose competition the catalogue does not hold (not read yet) waits. One a check; true when it acted.
    bool ShowFinishedRunIfDue(Player& player);
    bool ShowFinishedRun(Player& player, const std::function<ModeContentEntry*(const std::string&)>& find);
    // The run whose standings are open and not yet claimed; none when none.
    const std::optional<std::string>& get_FeaturedShown() const { return m_FeaturedShown; }
    // The claim of a finished run: the tiers its standing reached and not yet claimed are queued in the player's
    // rewards (coins, gems and each known item as card points), the claim mark raised, the run completed and removed
    // from the mode state, all in one save. onePerPart: a delivery for each of coins, gems and each item (the
    // reward view shows one a cell), else all in one. Values out of 0..CompetitionLimits::kTierReward are clamped,
    // an item that is no known item is not paid (one warning each a claim).
    struct FinishedRunClaim
    {
        int32_t score = 0;
        size_t tiers = 0;
        int64_t coins = 0, gems = 0;
        std::vector<std::pair<std::string, int64_t>> items;
        std::vector<std::shared_ptr<Reward>> rewards;
        bool wasActive = false;
        // "50 coins, 5 gems, 3 wolf queued", or "nothing to pay".
        std::string Paid() const;
    };
    static FinishedRunClaim PayFinishedRun(Player& player, const std::string& key, ModeContentEntry& entry, bool onePerPart);
    // The standings' claim button: the run paid as above (once: a second tap finds nothing and closes), then the
    // rewards shown in window 27 with content 77 in the standings' place, which grants them as it hands them over;
    // without rewards the standings close. True when it claimed.
    bool ClaimFeatured(const std::string& key);
    bool ClaimFeatured(const std::shared_ptr<Player>& player, const std::string& key, const std::function<ModeContentEntry*(const std::string&)>& find);
    // Window 27 with content 77 over the given queued rewards (close-current); false without rewards or when refused.
    static bool ShowItemChoice(const std::shared_ptr<Player>& player, const std::vector<std::shared_ptr<Reward>>& rewards);
    // The claim at once, shown in window 27 (content 69): what is left when the standings were closed unclaimed.
    static constexpr const char* kClaimTitleKey = "mainscreen.claim.title";
    static constexpr const char* kClaimTextKey = "mainscreen.claim.text";
    static constexpr const char* kClaimPlaceholder = "$tiers$";
    bool ClaimFinishedRun(Player& player, const std::function<ModeContentEntry*(const std::string&)>& find);
    void Update();
    // The service-notice step: a pending server notice, cleared as its window is
    // asked for (kept while the manager is busy or another notice is up); true when asked.
    bool ShowServiceNoticeIfDue();
    // The banner step: shown once nothing else is on screen; true when it showed.
    bool ShowBannerIfDue();
    // Runs a flow on this behaviour; false while another runs.
    bool StartFloorEndFlow(std::shared_ptr<IEndOfFloorFlow> flow);
    bool get_BannerPending() const { return m_BannerPending; }
    bool get_IsFlowRunning() const { return m_FlowRunning; }
    // Whether the entry would be opened now: launch complete, no floor in play or
    // being entered, the manager idle with nothing open, menu input on.
    bool CanOfferEntry() const;
    // The floor after the player's last one, within the floor table (1 without a player).
    static int32_t NextFloorNumber();
    // Starts the entry of a floor on this behaviour; false while one is under way.
    bool PlayFloor(int32_t floorNumber);
    bool get_IsEntering() const { return m_Entering; }
    // Whether the reward chain may present now: a floor (not a standard one) in its
    // fight or intro, the manager idle under none or a base screen, menu input on.
    bool CanShowRewards() const;
    // The reward chain: true when it presented (or tried to present) something.
    bool TryShowPendingRewards(Player& player);
    // Grants the reward (removed from the list) and opens the ceremony over it.
    static bool ShowRewardCeremony(Player& player, const std::shared_ptr<Reward>& reward, const CeremonyPreset& preset, bool skipChest);

private:
    OrvanEngine::Enumerator PlayRoutine(int32_t floorNumber, std::string levelKey);
    OrvanEngine::Enumerator FlowRoutine(std::shared_ptr<IEndOfFloorFlow> flow);
    bool m_Entering = false;
    bool m_BannerPending = false;
    bool m_TickerMade = false;
    bool m_FlowRunning = false;
    int32_t m_BannerFloor = 0;
    int32_t m_PendingLevel = 0;
    std::optional<std::string> m_FeaturedShown;
    LevelUnlockList m_Unlocks;
    std::string m_BannerName;
    // Made on the first banner.
    OrvanEngine::Ref<BannerOverlay> m_Banner;
};
} // namespace Game
