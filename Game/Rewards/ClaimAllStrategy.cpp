/*
 * Grants every pending reward that the filter accepts, saves the player, and opens one ceremony
 * for the lot. Claim drives the steps: the granted rewards come back as a queue, and that queue
 * becomes the window's parameters. Subclasses change only the filter. A shared flag, raised before
 * the window is requested and lowered when it closes, turns away a second claim on the same
 * strategy meanwhile.
 */
#include "Game/Rewards/ClaimAllStrategy.h"

#include "Game/Rewards/CardOffers.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Rewards/RewardLineList.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
bool ClaimAllStrategy::CanClaim(Player&, const Reward&) const { return true; }

bool ClaimAllChests::CanClaim(Player&, const Reward& reward) const { return reward.get_HasType(); }

CeremonyRewardQueue ClaimAllStrategy::GrantClaimable(Player& player) const
{
    CeremonyRewardQueue granted;
    // Backwards: a granted reward leaves the list, the earlier indices stay.
    for (size_t i = player.rewards.size(); i-- > 0;)
    {
        // If a grant takes out more than one entry, the index can lie past the end: with the list
        // down to 3, indices 4 and 3 are passed over.
        if (i >= player.rewards.size())
            continue;
        // A shared copy, because the grant takes the reward off the list while the queue still
        // needs it.
        const std::shared_ptr<Reward> reward = player.rewards[i];
        // A card offer is granted with the cards the player picks, in its own ceremony.
        if (!reward || reward->type == CardOffer::kRewardType || !CanClaim(player, *reward))
            continue;
        RewardOps::Grant(&player, reward.get(), true, kGrantSource, player.get_ActiveCharacter());
        granted.emplace_back(reward, false);
    }
    return granted;
}

std::shared_ptr<CeremonyInputParameters> ClaimAllStrategy::ParametersFor(const CeremonyRewardQueue& granted)
{
    // Claim returns before this case, which is why it can dereference the result without a test.
    if (granted.empty())
        return nullptr;
    auto p = std::make_shared<CeremonyInputParameters>();
    p->Title = TextUtils::ToUpper(LocalizedText::Get(kTitleKey));
    // One reward travels as the single reward, several as the queue; the two are not set together.
    if (granted.size() == 1)
    {
        p->SingleReward = granted.front().first;
        const int32_t type = p->SingleReward->get_DisplayType();
        const RewardDisplayTypes::Entry* entry = RewardDisplayTypes::Find(type);
        if (!entry)
            LogWarning(kUnknownTypeWarning + std::to_string(type) + "; named by the default name");
        const std::string name = LocalizedText::Get(entry ? entry->nameKey : RewardDisplayTypes::kDefaultNameKey);
        p->Subtitle = MenuHelper::ReplaceColored(LocalizedText::Get(kSingleTextKey), kKindToken, name);
        return p;
    }
    p->Subtitle = LocalizedText::Get(kTextKey);
    p->RewardQueue = std::make_shared<CeremonyRewardQueue>(granted);
    return p;
}

ClaimAllStrategy& PendingRewardClaims::All()
{
    // Built on first use and never destroyed, so the reference stays valid through shutdown.
    static auto* all = new ClaimAllStrategy();
    return *all;
}

ClaimAllChests& PendingRewardClaims::Chests()
{
    static auto* chests = new ClaimAllChests();
    return *chests;
}

bool ClaimAllStrategy::get_IsRunning() const
{
    if (!*m_Running)
        return false;
    // Held weakly, so a claim does not keep old menus alive. After a restart the lock fails or
    // yields another manager than the registry's, and the raised flag no longer counts.
    const OrvanEngine::Ref<MenuManager> opened = m_RunningIn.Lock();
    return opened && opened == Ui::ServiceRegistry::get_MenuManager();
}

bool ClaimAllStrategy::Claim(Player& player, bool whileBusy)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (get_IsRunning() || (!whileBusy && manager && manager->get_IsBusy()))
        return false;
    const CeremonyRewardQueue granted = GrantClaimable(player);
    if (granted.empty())
    {
        LogWarning(kNothingWarning);
        return false;
    }
    // Saved before the window opens, so a game closed during the ceremony keeps what was granted.
    SaveOps::Save(&player);
    Log("Claims: " + std::to_string(granted.size()) + " pending rewards granted, " + std::to_string(player.rewards.size()) + " left");
    // Without menus nothing can be shown, but the rewards are granted and saved, so the claim
    // counts as done.
    if (!manager)
        return true;
    OrvanEngine::Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
    box->value = *ParametersFor(granted);
    *m_Running = true;
    m_RunningIn = OrvanEngine::WeakRef<MenuManager>(manager);
    // Captures the shared flag rather than the strategy, so the handler does not depend on the
    // strategy's lifetime.
    box->value.OnClosed = [running = m_Running] { *running = false; };
    manager->OpenMenuWhenFree(CeremonyMenu::kMenuId, 0, box);
    return true;
}
} // namespace Game
