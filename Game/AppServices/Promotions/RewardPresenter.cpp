/*
 * Gives rewards to the player by their number: a single one is granted at once and may open a
 * window, while two or more only join the pending ones. In both cases the save comes before the
 * announcement, so handlers meet rewards that are already the player's. Granting, saving and the
 * counter refresh go through functions held in statics, and assigning to the returned reference
 * replaces them for all later calls.
 */
#include "Game/AppServices/Promotions/RewardPresenter.h"

#include "Game/AppServices/AccountLogin.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game::App
{
// Starts out empty, unlike the other two functions, so it must be tested before it is called.
std::function<void()>& RewardPresenter::RefreshCounters()
{
    static std::function<void()> refresh;
    return refresh;
}

std::function<void(Player&, Reward&)>& RewardPresenter::Granter()
{
    static std::function<void(Player&, Reward&)> grant = [](Player& player, Reward& reward) { RewardOps::Grant(&player, &reward, true, std::string(), nullptr); };
    return grant;
}

std::function<void(Player&)>& RewardPresenter::Saver()
{
    static std::function<void(Player&)> save = [](Player& player) { SaveOps::Save(&player); };
    return save;
}

void RewardPresenter::AnnounceHandedOver(const std::vector<std::shared_ptr<Reward>>& rewards)
{
    IUiEvents* events = Ui::ServiceRegistry::get_Events();
    if (!events)
        return;
    // Held here: a handler may drop the caller's copies.
    const std::vector<std::shared_ptr<Reward>> held = rewards;
    for (const std::shared_ptr<Reward>& reward : held)
        if (reward)
            events->RaiseRewardHandedOver(kRewardKind, reward.get());
}

void RewardPresenter::ShowRewards(const std::vector<std::shared_ptr<Reward>>& rewards, bool showWindow)
{
    const std::shared_ptr<Player> player = CurrentGamePlayer();
    if (!player)
    {
        LogWarning("Rewards: no player to give " + std::to_string(rewards.size()) + " rewards to");
        return;
    }
    ShowRewardsFor(*player, rewards, showWindow);
}

void RewardPresenter::ShowRewardsFor(Player& player, const std::vector<std::shared_ptr<Reward>>& rewards, bool showWindow)
{
    if (rewards.empty())
        return;
    // The size includes null entries: one reward and one null take this path, and the reward is
    // queued rather than granted.
    if (rewards.size() >= 2)
    {
        for (const std::shared_ptr<Reward>& reward : rewards)
            if (reward)
                player.rewards.push_back(reward);
        // Queued rewards from outside the play would be lost with the next crash unless saved now.
        Saver()(player);
        Log("Rewards: " + std::to_string(rewards.size()) + " queued");
        AnnounceHandedOver(rewards);
        return;
    }
    const std::shared_ptr<Reward>& reward = rewards.front();
    if (!reward)
        return;
    // A second owner keeps the reward alive if the grant, the save or a handler empties the
    // caller's list, which the reference above points into.
    const std::shared_ptr<Reward> held = reward;
    Granter()(player, *held);
    Saver()(player);
    AnnounceHandedOver({held});
    // A reward with extra ones is already granted, saved and announced here; only the window and
    // the counter refresh are left out.
    if (held->extraRewards > 0)
        return;
    if (showWindow)
    {
        const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
        if (menus == nullptr)
            return;
        OrvanEngine::Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
        box->value.Title = TextUtils::ToUpper(LocalizedText::Get(kTitleKey));
        box->value.Description = LocalizedText::Get(kDescriptionKey);
        box->value.SingleReward = held;
        box->value.SkipChest = true;
        menus->OpenMenu(CeremonyMenu::kMenuId, 0, box, true, true);
        return;
    }
    if (RefreshCounters())
        RefreshCounters()();
    else
        Log("Rewards: the HUD's counters are refreshed");
}
} // namespace Game::App
