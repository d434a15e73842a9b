// The main screen's reward chain: first the coins the offline progress kept (with
// the goals not seen yet as its notice),
// then the rewards of the player's queue that no badge claims (the listed chest
// types, gifts among them, are the badge board's), each granted before or by
// the ceremony that shows it: the follow-ups, a reward of no type (outside a mode run), a gem delivery; then a
// level reached for the first time that opens an unlockable; then a mode tier
// reached since the last one announced.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/AppServices/Content/Competitions.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/DebugHelpers.h"
#include "Game/Config/UiStyle.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Gameplay/Player/RewardQueue.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/BossHuntTables.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Hud/MainScreen/BossHuntMenu.h"
#include "Game/Hud/MainScreen/HeaderMenu.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "Game/Hud/MainScreen/ModeTierPanel.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/PendingRewardPresenter.h"
#include "Game/Rewards/PlayerInfoMenu.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Rewards/ShieldMenu.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
void RewardChainLog(const std::string& text) { Log(std::string(MainScreenController::kLogPrefix) + text); }

OrvanEngine::Ref<CeremonyInput> CeremonyBox(const CeremonyPreset& preset)
{
    OrvanEngine::Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
    box->value.CeremonyEntry = &preset;
    box->value.Title = TextUtils::ToUpper(LocalizedText::Get(preset.TitleKey));
    box->value.Subtitle = LocalizedText::Get(preset.TextKey);
    box->value.HintText = LocalizedText::Get(CeremonyMenu::kHintKey);
    return box;
}

bool OpenCeremony(const OrvanEngine::Ref<CeremonyInput>& box, const std::string& what)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    const bool opened = manager && manager->OpenMenu(CeremonyMenu::kMenuId, 0, box, false, true);
    RewardChainLog(what + (opened ? " in window 26" : "; window 26 did not open"));
    return opened;
}
} // namespace

bool MainScreenController::CanShowRewards() const
{
    if (m_FlowRunning || m_Entering)
        return false;
    const Core::IAppBootstrap* app = Core::ServiceRegistry::get_AppBootstrap();
    if (!app || app->IsStartingUp())
        return false;
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model && model->get_Player() ? model->get_CurrentFloor() : nullptr;
    if (!floor || !floor->definition || FloorState::IsStandardFloor(*floor))
        return false;
    if (floor->phase != static_cast<int32_t>(FloorPhase::Fight) && floor->phase != static_cast<int32_t>(FloorPhase::Intro))
        return false;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy() || !AllowsBanner(manager->GetTopMenuId()))
        return false;
    const Ui::InputController* input = Ui::ServiceRegistry::get_Input();
    return !input || input->get_InputEnabled();
}

bool MainScreenController::ShowRewardCeremony(Player& player, const std::shared_ptr<Reward>& reward, const CeremonyPreset& preset, bool skipChest)
{
    // Granted and saved first: whatever becomes of the window, the reward is the player's.
    RewardOps::Grant(&player, reward.get(), true, kRewardSource, nullptr);
    SaveOps::Save(&player);
    OrvanEngine::Ref<CeremonyInput> box = CeremonyBox(preset);
    box->value.SingleReward = reward;
    box->value.SkipChest = skipChest;
    return OpenCeremony(box, "a reward of type " + std::to_string(reward->type) + " is granted and shown");
}

const CeremonyPreset& MainScreenController::OfflinePreset(int32_t variant)
{
    static const std::vector<CeremonyPreset> s_Presets = [] {
        std::vector<CeremonyPreset> presets(4);
        for (int32_t n = 1; n <= 4; ++n)
        {
            CeremonyPreset& preset = presets[static_cast<size_t>(n - 1)];
            preset.TitleKey = "mainscreen.offline." + std::to_string(n) + ".title";
            preset.TextKey = kOfflineSubtitleKey;
            preset.ExtraKey = "mainscreen.offline." + std::to_string(n) + ".description";
            // Coins need no chest to open.
            preset.Flag = true;
            preset.ButtonKey = std::string(CeremonyPresets::kButtonA);
        }
        return presets;
    }();
    return s_Presets[static_cast<size_t>(std::clamp(variant, 1, 4) - 1)];
}

int32_t MainScreenController::OfflineVariant(const OfflineGain& gain)
{
    if (gain.bonusFloors > 0)
        return 1;
    if (gain.floorsPassed > 0)
        return 2;
    return gain.floorsAdvanced > 0 ? 3 : 4;
}

int32_t MainScreenController::MarkNewGoalsSeen(Player& player)
{
    if (!Core::ServiceRegistry::get_Balance().NewGoalsNotice || !player.goalFlag)
        return 0;
    // A copy: the event's listeners may change the list.
    const std::vector<std::shared_ptr<Goal>> goals = player.goals.Goals;
    int32_t marked = 0;
    for (const std::shared_ptr<Goal>& goal : goals)
        if (goal && !goal->Flagged)
        {
            PlayerOps::MarkListEntrySeen(&player, goal.get());
            ++marked;
        }
    return marked;
}

OrvanEngine::Ref<CeremonyInput> MainScreenController::BuildOfflineCeremony(const OfflineGain& gain, double coins, int32_t newGoals)
{
    const CeremonyPreset& preset = OfflinePreset(OfflineVariant(gain));
    OrvanEngine::Ref<CeremonyInput> box = CeremonyBox(preset);
    std::string text = LocalizedText::Get(preset.ExtraKey ? *preset.ExtraKey : std::string());
    // A positive counter stands out; none is left as its placeholder.
    const auto fill = [&text](const char* placeholder, int64_t value) {
        text = value > 0 ? MenuHelper::ReplaceColoredInt(text, placeholder, value) : MenuHelper::ReplaceInt(text, placeholder, value);
    };
    fill(kBonusPlaceholder, gain.bonusFloors);
    fill(kPassedPlaceholder, gain.floorsPassed);
    fill(kExtraPlaceholder, static_cast<int64_t>(std::floor(std::clamp(gain.extra, 0.0, PlayerSaveSettings::kLargestOfflineCoins))));
    fill(kAdvancedPlaceholder, gain.floorsAdvanced);
    fill(kUsesPlaceholder, gain.uses);
    box->value.Description = text;
    // The window only shows the coins: they are paid before it opens.
    auto reward = std::make_shared<Reward>();
    reward->AddAmount(CurrencyKind::Coins, coins);
    box->value.SingleReward = reward;
    box->value.SkipChest = preset.Flag;
    box->value.NoticeCount = std::max(newGoals, 0);
    return box;
}

bool MainScreenController::PayOfflineGainIfDue(Player& player)
{
    const OfflineGain gain = player.offlineGain;
    if (!gain.IsDue())
        return false;
    const double coins = std::isfinite(gain.coins) && gain.coins > 0 ? std::floor(std::min(gain.coins, PlayerSaveSettings::kLargestOfflineCoins)) : 0.0;
    // Paid and cleared in one write: a second check, or a start after it, finds nothing to pay.
    player.offlineGain = OfflineGain{};
    CurrencyOps::Add(&player, CurrencyKind::Coins, 0, kOfflineSource, CurrencyContext{}, coins);
    // Marked before the save: a refused open does not show them as new again.
    const int32_t newGoals = MarkNewGoalsSeen(player);
    SaveOps::Save(&player);
    if (newGoals > 0)
        RewardChainLog(std::to_string(newGoals) + " new goals are marked seen for the ceremony's notice");
    const int32_t variant = OfflineVariant(gain);
    OrvanEngine::Ref<CeremonyInput> box = BuildOfflineCeremony(gain, coins, newGoals);
    OpenCeremony(box, "the offline progress pays " + std::to_string(static_cast<int64_t>(coins)) + " coins (variant " + std::to_string(variant) + ": " + std::to_string(gain.bonusFloors) +
                          " bonus floors, " + std::to_string(gain.floorsPassed) + " passed, " + std::to_string(gain.floorsAdvanced) + " advanced, " +
                          std::to_string(gain.uses) + " uses)");
    return true;
}

bool MainScreenController::TryShowPendingRewards(Player& player)
{
    if (PayOfflineGainIfDue(player))
        return true;
    const auto newestOfType = [&](int32_t type) -> std::shared_ptr<Reward> {
        for (auto it = player.rewards.rbegin(); it != player.rewards.rend(); ++it)
            if (*it && (*it)->type == type)
                return *it;
        return nullptr;
    };
    // Every follow-up reward at once, newest first. The window grants each as it moves
    // past it (and what is left when it closes); until then they stay queued, so a
    // refused open shows them at a later check and none is shown twice.
    auto followUps = std::make_shared<CeremonyRewardQueue>();
    for (auto it = player.rewards.rbegin(); it != player.rewards.rend(); ++it)
        if (*it && (*it)->type == kFollowUpType)
            followUps->emplace_back(*it, false);
    if (!followUps->empty())
    {
        OrvanEngine::Ref<CeremonyInput> box = CeremonyBox(CeremonyPresets::Get(kFollowUpPreset));
        box->value.RewardQueue = followUps;
        box->value.GrantRewards = true;
        OpenCeremony(box, std::to_string(followUps->size()) + " follow-up rewards are shown, each granted as it is passed");
        return true;
    }
    // A reward of no type is the player's as soon as it is shown; a mode run shows its own.
    const std::shared_ptr<ModeController>& mode = Mode::ServiceRegistry::get_Controller();
    if (!(mode && mode->get_IsActive()))
        if (const std::shared_ptr<Reward> untyped = newestOfType(0))
        {
            RewardOps::Grant(&player, untyped.get(), true, std::string(), nullptr);
            SaveOps::Save(&player);
            const CeremonyPreset& frame = UiStyle::GetRewardFrame(*untyped);
            OrvanEngine::Ref<CeremonyInput> box = CeremonyBox(frame);
            box->value.SingleReward = untyped;
            box->value.SkipChest = frame.Flag;
            OpenCeremony(box, "a reward of no type is granted and shown");
            return true;
        }
    if (const std::shared_ptr<Reward> delivery = newestOfType(kGemDeliveryType))
    {
        const bool skipChest = !(delivery->displayText && *delivery->displayText == kChestDeliveryName);
        ShowRewardCeremony(player, delivery, UiStyle::GetRewardFrame(*delivery), skipChest);
        return true;
    }
    if (ShowLevelUpIfDue())
        return true;
    // A run's end and a tier reached in the same check are both asked for, the end first (the
    // manager, busy with the first, refuses the second, which is then not asked again).
    const bool ended = ShowModeEntryIfDue(player) || ShowFinishedRunIfDue(player);
    return ShowTierIfChanged(player) || ended;
}

namespace
{
// The first finished run whose competition the catalogue holds; the others wait for it.
std::pair<std::string, ModeContentEntry*> FirstFinishedRun(Player& player, const std::function<ModeContentEntry*(const std::string&)>& find)
{
    if (find)
        for (const auto& [id, run] : player.modeState.runs)
            if (run && run->state == ModeContentEntry::kRunFinished)
                if (ModeContentEntry* entry = find(id))
                    return {id, entry};
    return {std::string(), nullptr};
}

OrvanEngine::Ref<OrvanEngine::Sprite> ClaimIcon(Ui::ISpriteCache* cache, const RewardSpriteRef& sprite)
{
    if (!cache || sprite.IsEmpty())
        return nullptr;
    if (!cache->IsSheetLoaded(sprite.sheet))
        cache->LoadSheet(sprite.sheet);
    return cache->GetLoadedSprite(sprite.sheet, sprite.sprite);
}
} // namespace

MainScreenController::FinishedRunClaim MainScreenController::PayFinishedRun(Player& player, const std::string& key, ModeContentEntry& entry, bool onePerPart)
{
    FinishedRunClaim claim;
    // The entry's player may be one a restart replaced.
    entry.Owner = &player;
    entry.ClaimedScore = std::max(entry.ClaimedScore, 0);
    claim.score = entry.GetScore();
    const std::vector<CompetitionTier> tiers = entry.GetClaimableTiers();
    claim.tiers = tiers.size();
    int32_t mark = entry.ClaimedScore;
    bool clamped = false;
    std::string unknown;
    const auto take = [&clamped](int32_t value) {
        const int32_t kept = std::clamp(value, 0, CompetitionLimits::kTierReward);
        clamped = clamped || kept != value;
        return static_cast<int64_t>(kept);
    };
    for (const CompetitionTier& tier : tiers)
    {
        claim.coins += take(tier.Reward.Currency);
        claim.gems += take(tier.Reward.Gems);
        mark = std::max(mark, tier.Threshold);
        const int64_t count = take(tier.Reward.ItemCount);
        if (tier.Reward.ItemKey.empty() || count == 0)
            continue;
        // Checked where the record entered; checked again, as the tables may have changed since the cache was written.
        if (!CompetitionItems::IsKnown(tier.Reward.ItemKey))
        {
            unknown += (unknown.empty() ? "'" : ", '") + tier.Reward.ItemKey + "'";
            continue;
        }
        const auto same = std::find_if(claim.items.begin(), claim.items.end(), [&](const auto& item) { return item.first == tier.Reward.ItemKey; });
        if (same == claim.items.end())
            claim.items.emplace_back(tier.Reward.ItemKey, count);
        else
            same->second += count;
    }
    if (clamped)
        LogWarning(std::string(kLogPrefix) + "the tiers of " + key + " hold rewards outside 0.." + std::to_string(CompetitionLimits::kTierReward) + "; they are clamped");
    if (!unknown.empty())
        LogWarning(std::string(kLogPrefix) + "the tiers of " + key + " name no known item (" + unknown + "); nothing is granted for them");
    // Raised before anything is paid, so a second look at the entry finds nothing to claim.
    entry.ClaimedScore = mark;
    const auto queue = [&](const std::function<void(Reward&)>& fill) {
        if (onePerPart || claim.rewards.empty())
        {
            auto reward = std::make_shared<Reward>();
            reward->type = kGemDeliveryType;
            reward->displayText = std::string(ModeTierRow::kTierRewardDisplayKey);
            claim.rewards.push_back(reward);
            player.rewards.push_back(reward);
        }
        fill(*claim.rewards.back());
    };
    if (claim.coins > 0)
        queue([&](Reward& r) { r.AddAmount(CurrencyKind::Coins, static_cast<double>(claim.coins)); });
    if (claim.gems > 0)
        queue([&](Reward& r) { r.AddAmount(CurrencyKind::Gems, static_cast<double>(claim.gems)); });
    // Through the item grant: each key's count as card points.
    for (const auto& [item, count] : claim.items)
        queue([&, item = item, count = count](Reward& r) { r.itemLines.push_back(std::make_shared<ItemAmount>(item, static_cast<int32_t>(count))); });
    claim.wasActive = player.modeState.activeRunId && *player.modeState.activeRunId == key;
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->RaiseModeSelected(&player, key);
    CompleteModeEntry(player, key);
    // The rewards queued and the run gone in one save: no start after it finds the run to claim again.
    player.modeState.runs.Remove(key);
    SaveOps::Save(&player);
    return claim;
}

std::string MainScreenController::FinishedRunClaim::Paid() const
{
    std::string paid;
    const auto add = [&paid](int64_t amount, const std::string& name) {
        if (amount > 0)
            paid += (paid.empty() ? "" : ", ") + std::to_string(amount) + " " + name;
    };
    add(coins, "coins");
    add(gems, "gems");
    for (const auto& [item, count] : items)
        add(count, item);
    return paid.empty() ? std::string("nothing to pay") : paid + " queued";
}

bool MainScreenController::ShowFinishedRunIfDue(Player& player)
{
    const std::shared_ptr<App::CompetitionCatalog>& catalog = App::CompetitionCatalog::Current();
    if (!catalog || !catalog->Initialised)
        return false;
    if (!ShowFinishedRun(player, [&catalog](const std::string& id) { return catalog->Find(id); }))
        return false;
    // Looked up again: the popup's opening runs its own code.
    if (const std::shared_ptr<App::CompetitionCatalog>& now = App::CompetitionCatalog::Current())
        now->SaveRuns();
    return true;
}

bool MainScreenController::ShowFinishedRun(Player& player, const std::function<ModeContentEntry*(const std::string&)>& find)
{
    const auto [key, entry] = FirstFinishedRun(player, find);
    if (!entry)
        return false;
    // Its standings were shown and closed without the claim: it is claimed now, so a run is never left unpaid.
    if (m_FeaturedShown && *m_FeaturedShown == key)
        return ClaimFinishedRun(player, find);
    m_FeaturedShown = key;
    entry->Owner = &player;
    const std::string id = key;
    // Read before the popup opens: nothing of the catalogue is held across its opening.
    const int32_t score = entry->SumScores();
    const OrvanEngine::Ref<HeaderMenu::InputParameters> parameters = HeaderMenu::BuildFeatured(player, *entry, [id] {
        // Found again at the tap: nothing of the opening is kept across the popup's own code.
        if (MainScreenController* screen = Current())
            screen->ClaimFeatured(id);
    });
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    const bool opened = manager && manager->OpenMenu(HeaderMenu::kWindowId, HeaderMenu::kMenuId, parameters, false, true);
    RewardChainLog("the finished run of " + id + " shows its standings at " + std::to_string(score) + " points" +
                   (opened ? "; window " + std::to_string(HeaderMenu::kWindowId) + " opens" : "; window " + std::to_string(HeaderMenu::kWindowId) + " did not open"));
    return true;
}

bool MainScreenController::ClaimFeatured(const std::string& key)
{
    const std::shared_ptr<App::CompetitionCatalog>& catalog = App::CompetitionCatalog::Current();
    auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    const std::shared_ptr<Player> player = model ? model->player : nullptr;
    if (!player)
    {
        m_FeaturedShown.reset();
        return false;
    }
    const bool claimed =
        ClaimFeatured(player, key, [&catalog](const std::string& id) { return catalog && catalog->Initialised ? catalog->Find(id) : nullptr; });
    if (claimed)
        if (const std::shared_ptr<App::CompetitionCatalog>& now = App::CompetitionCatalog::Current())
            now->SaveRuns();
    return claimed;
}

bool MainScreenController::ClaimFeatured(const std::shared_ptr<Player>& player, const std::string& key,
                                         const std::function<ModeContentEntry*(const std::string&)>& find)
{
    m_FeaturedShown.reset();
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    const ModeRunRecord* run = player->modeState.TryGetEntry(key);
    ModeContentEntry* entry = run && run->state == ModeContentEntry::kRunFinished && find ? find(key) : nullptr;
    if (!entry)
    {
        // A second tap, or a run another path completed: nothing is paid again. Only the standings themselves
        // close: a tap that arrives as the rewards view replaces them must not close that view.
        RewardChainLog("the run of " + key + " has nothing left to claim");
        const OrvanEngine::Ref<CanvasMenuBase> top = manager ? manager->GetTopMenu() : nullptr;
        if (top && !manager->get_IsBusy() && manager->GetTopMenuId() == HeaderMenu::kWindowId && top->ShownContentId() == HeaderMenu::kMenuId)
            manager->CloseMenu(true);
        return false;
    }
    const FinishedRunClaim claim = PayFinishedRun(*player, key, *entry, true);
    if (PendingRewardPresenter* board = PendingRewardPresenter::Current())
        board->RefreshModeRunRewardBadge();
    const bool opened = ShowItemChoice(player, claim.rewards);
    RewardChainLog("the finished run of " + key + " is claimed from its standings at " + std::to_string(claim.score) + " points: " +
                   std::to_string(claim.tiers) + " tiers, " + claim.Paid() + (claim.wasActive ? ", completed and ended" : ", completed") +
                   (claim.rewards.empty() ? "; the standings close"
                                          : (opened ? "; window " + std::to_string(PlayerInfoMenu::kWindow) + " shows them with content " +
                                                          std::to_string(PlayerInfoMenu::kMenuId)
                                                    : "; window " + std::to_string(PlayerInfoMenu::kWindow) + " did not open")));
    // Without rewards there is nothing to show in its place.
    if (claim.rewards.empty() && manager)
        manager->CloseMenu(true);
    return true;
}

bool MainScreenController::ShowItemChoice(const std::shared_ptr<Player>& player, const std::vector<std::shared_ptr<Reward>>& rewards)
{
    if (rewards.empty())
        return false;
    // The rewards are queued and saved already; the view grants each off the queue as it hands them over, and a
    // refused open leaves them for the chain's next check.
    OrvanEngine::Ref<PlayerInfoMenu::InputParameters> box = OrvanEngine::New<PlayerInfoMenu::InputParameters>();
    box->Title = TextUtils::ToUpper(LocalizedText::Get(kClaimTitleKey));
    box->Target = player;
    box->Rewards = rewards;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return manager && manager->OpenMenu(PlayerInfoMenu::kWindow, PlayerInfoMenu::kMenuId, box, true, true);
}

bool MainScreenController::ClaimFinishedRun(Player& player, const std::function<ModeContentEntry*(const std::string&)>& find)
{
    const auto [key, entry] = FirstFinishedRun(player, find);
    if (!entry)
        return false;
    m_FeaturedShown.reset();
    const FinishedRunClaim claim = PayFinishedRun(player, key, *entry, false);
    OrvanEngine::Ref<ShieldMenu::InputParameters> box = OrvanEngine::New<ShieldMenu::InputParameters>();
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    if (cache)
        box->Shield = cache->GetLoadedSprite(ModeTierPanel::kSheet, kEntrySprite);
    box->Title = TextUtils::ToUpper(LocalizedText::Get(kClaimTitleKey));
    box->Description = MenuHelper::Replace(LocalizedText::Get(kClaimTextKey), kClaimPlaceholder, std::to_string(claim.tiers));
    box->Amount = claim.score;
    if (!claim.rewards.empty())
    {
        box->Rewards = std::make_shared<std::vector<ShieldMenu::RewardContent>>();
        const auto row = [&](const RewardSpriteRef& sprite, int64_t amount) {
            if (amount > 0)
                box->Rewards->push_back({ClaimIcon(cache, sprite), std::string(RewardIcons::kAmountPrefix) + std::to_string(amount)});
        };
        row(RewardIcons::CurrencyIcon(static_cast<int32_t>(CurrencyKind::Coins)), claim.coins);
        row(RewardIcons::CurrencyIcon(static_cast<int32_t>(CurrencyKind::Gems)), claim.gems);
        for (const auto& [item, count] : claim.items)
            row(RewardSpriteRef{RewardIcons::kSheet, RewardIcons::kItem}, count);
    }
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    const bool opened = manager && manager->OpenMenu(kLevelUpWindow, ShieldMenu::kMenuId, box, false, true);
    RewardChainLog("the finished run of " + key + " is claimed at " + std::to_string(claim.score) + " points: " + std::to_string(claim.tiers) + " tiers, " +
                   claim.Paid() + (claim.wasActive ? ", completed and ended" : ", completed") +
                   (opened ? "; window " + std::to_string(kLevelUpWindow) + " opens" : "; window " + std::to_string(kLevelUpWindow) + " did not open"));
    return true;
}

void MainScreenController::CompleteModeEntry(Player& player, const std::string& key)
{
    ModeState& mode = player.modeState;
    ModeRunRecord* run = mode.TryGetEntry(key);
    if (!run)
        return;
    run->state = ModeRunRecord::kCompletedState;
    if (!mode.IsCompleted(key))
        mode.completedIds.push_back(key);
    // The run's own chests (the types shown only in their run's context): none could be shown again once
    // the run is gone. Rewards of every context, and the main game's, stay.
    std::vector<RewardRef>& rewards = player.rewards;
    const NullableText id(key);
    for (size_t i = rewards.size(); i-- > 0;)
    {
        const RewardRef& reward = rewards[i];
        if (reward && reward->origin == Reward::kRunOrigin && RewardQueue::SameOrigin(reward->originRef, id) &&
            (RewardQueue::IsListedType(reward->type) || RewardQueue::IsIntervalType(reward->type)))
            rewards.erase(rewards.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (mode.activeRunId && *mode.activeRunId == key)
        ModeOps::SetActiveRun(&player, std::nullopt);
}

bool MainScreenController::ShowModeEntryIfDue(Player& player)
{
    // The first such run of the mode state's table; one a check.
    std::optional<std::string> key;
    int32_t state = 0;
    for (const auto& [id, run] : player.modeState.runs)
        if (run && (run->state == ModeContentEntry::kRunMissed || run->state == ModeContentEntry::kRunWithdrawn))
        {
            key = id;
            state = run->state;
            break;
        }
    if (!key)
        return false;
    const bool wasActive = player.modeState.activeRunId && *player.modeState.activeRunId == *key;
    // Completed and saved before the window opens: a refused open or a close never brings the run back.
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->RaiseModeSelected(&player, *key);
    CompleteModeEntry(player, *key);
    SaveOps::Save(&player);
    OrvanEngine::Ref<ShieldMenu::InputParameters> box = OrvanEngine::New<ShieldMenu::InputParameters>();
    if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
        box->Shield = cache->GetLoadedSprite(ModeTierPanel::kSheet, kEntrySprite);
    box->Title = TextUtils::ToUpper(LocalizedText::Get(kEntryTitleKey));
    box->Description = LocalizedText::Get(kEntryTextKey);
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    const bool opened = manager && manager->OpenMenu(kLevelUpWindow, ShieldMenu::kMenuId, box, false, true);
    RewardChainLog("the run of " + *key + " is " + (state == ModeContentEntry::kRunMissed ? "missed" : "withdrawn") +
                   (wasActive ? ", completed and ended" : ", completed") +
                   (opened ? "; window " + std::to_string(kLevelUpWindow) + " opens" : "; window " + std::to_string(kLevelUpWindow) + " did not open"));
    return true;
}

bool MainScreenController::ShowTierIfChanged(Player& player) { return ShowTierIfChanged(player, BossHuntStages::Current().tiers, ModeTierRow::Table()); }

bool MainScreenController::ShowTierIfChanged(Player& player, const std::vector<ModeTierRecord>& records, const std::vector<ModeTierRow>& rows)
{
    const ModeState& mode = player.modeState;
    const int32_t* announced = player.storedInts.TryGet(kAnnouncedTierKey);
    if (!announced || *announced == mode.tier)
    {
        if (!announced)
            player.storedInts.Set(kAnnouncedTierKey, mode.tier);
        return false;
    }
    const int32_t tier = mode.tier;
    // Announced once: a refused open is not asked for again.
    player.storedInts.Set(kAnnouncedTierKey, tier);
    const ModeTierRecord* record = tier >= 1 && static_cast<size_t>(tier) <= records.size() ? &records[static_cast<size_t>(tier - 1)] : nullptr;
    if (!record)
    {
        LogWarning(std::string(kLogPrefix) + "tier " + std::to_string(tier) + " has no tier record; it is not announced");
        return false;
    }
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->RaiseActiveCharacterSwitched(player.get_ActiveCharacter());
    OrvanEngine::Ref<ShieldMenu::InputParameters> box = OrvanEngine::New<ShieldMenu::InputParameters>();
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    if (cache)
        box->Shield = cache->GetLoadedSprite(ModeTierPanel::kSheet, record->icon);
    box->IconSize = OrvanEngine::Vector2(kTierIconSize, kTierIconSize);
    box->IconPosition = OrvanEngine::Vector2(-400.0f, -250.0f);
    box->Amount = mode.points;
    box->Title = TextUtils::ToUpper(LocalizedText::Get(ModeTierPanel::kNewTierTitleKey));
    const std::string name = LocalizedText::Get(record->name);
    box->Description = MenuHelper::Replace(LocalizedText::Get(ModeTierPanel::kNewTierTextKey), ModeTierPanel::kNewTierPlaceholder, MenuHelper::Colorize(name));
    // The tier's reward joins the player's rewards before the window opens: closing it, or a refused
    // open, keeps the reward for the chain's next check.
    std::string rewardLine = "no reward";
    for (const ModeTierRow& row : rows)
        if (row.Tier == tier)
        {
            if (std::shared_ptr<Reward> reward = row.CreateReward())
            {
                player.rewards.push_back(reward);
                box->Rewards = std::make_shared<std::vector<ShieldMenu::RewardContent>>();
                OrvanEngine::Ref<OrvanEngine::Sprite> icon;
                if (cache && row.RewardKey == ModeTierRow::kCurrencyKey)
                {
                    const RewardSpriteRef sprite = RewardIcons::CurrencyIcon(static_cast<int32_t>(CurrencyKind::Gems));
                    if (!sprite.IsEmpty() && !cache->IsSheetLoaded(sprite.sheet))
                        cache->LoadSheet(sprite.sheet);
                    icon = sprite.IsEmpty() ? nullptr : cache->GetLoadedSprite(sprite.sheet, sprite.sprite);
                }
                box->Rewards->push_back({icon, std::string(RewardIcons::kAmountPrefix) + std::to_string(row.Amount)});
                rewardLine = "its reward (" + row.RewardKey + " " + std::to_string(row.Amount) + ") queued";
            }
            break;
        }
    SaveOps::Save(&player);
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    const bool opened = manager && manager->OpenMenu(kLevelUpWindow, ShieldMenu::kMenuId, box, false, true);
    RewardChainLog("tier " + std::to_string(tier) + " \"" + name + "\" is announced at " + std::to_string(mode.points) + " points, " + rewardLine +
                   (opened ? "; window " + std::to_string(kLevelUpWindow) + " opens" : "; window " + std::to_string(kLevelUpWindow) + " did not open"));
    return true;
}

bool MainScreenController::ShowLevelUpIfDue()
{
    if (m_PendingLevel == 0)
        return false;
    const int32_t level = m_PendingLevel;
    // Announced once: a refused open is not asked for again.
    m_PendingLevel = 0;
    OrvanEngine::Ref<ShieldMenu::InputParameters> box = OrvanEngine::New<ShieldMenu::InputParameters>();
    if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache())
    {
        if (!cache->IsSheetLoaded(RewardIcons::kSheet))
            cache->LoadSheet(RewardIcons::kSheet);
        box->Shield = cache->GetLoadedSprite(RewardIcons::kSheet, RewardIcons::kLevelStep);
    }
    box->Title = TextUtils::ToUpper(LocalizedText::Get(kLevelUpTitleKey));
    box->Description = MenuHelper::Replace(LocalizedText::Get(kLevelUpTextKey), "$level$", std::to_string(level));
    box->Amount = level;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    const bool opened = manager && manager->OpenMenu(kLevelUpWindow, ShieldMenu::kMenuId, box, false, true);
    RewardChainLog("level " + std::to_string(level) + " is announced" +
                   (opened ? " in window " + std::to_string(kLevelUpWindow) : "; window " + std::to_string(kLevelUpWindow) + " did not open"));
    return true;
}
} // namespace Game
