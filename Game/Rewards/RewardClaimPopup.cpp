/*
 * Offers one reward with a bonus inside a host window and carries the claim through to the payout.
 * OnOpened reads the offer, fills the host's content and hooks its action button; OnClosed unhooks
 * it. A claim closes every menu and opens the bonus popup, whose answer arrives at the static
 * OnBonusFinished, and only that path grants anything here. A decline runs the caller's handler
 * instead.
 */
#include "Game/Rewards/RewardClaimPopup.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/DebugHelpers.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Rewards/RewardPopup.h"
#include "Game/Screens/Windows/ContentPopupMenu.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "UILibrary/Controls/Button.h"

namespace Game
{
namespace reward_claim_detail
{
// Used for log lines only. The text comes from the one line BuildData chooses, so a reward with
// several parts logs just that part, and one that matches no rule logs an empty amount.
std::string AmountOf(const Reward& reward) { return RewardCell::BuildData(reward, true, nullptr).AmountText; }
} // namespace reward_claim_detail

ContentPopupMenu* RewardClaimPopup::Host() const { return dynamic_cast<ContentPopupMenu*>(Opener.Get()); }

void RewardClaimPopup::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Cleared first, so that opening without parameters cannot show or pay out the offer of an
    // earlier opening.
    m_Reward = nullptr;
    m_OnDeclined = nullptr;
    // Opened bare (the menu check does): the offer shows with nothing at stake, and its button does nothing.
    if (parameters)
    {
        // Missing parameters are allowed, but parameters of another type are a caller's error and
        // throw.
        auto* given = dynamic_cast<InputParams*>(parameters.Get());
        if (!given)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Reward = given->OfferedReward;
        m_OnDeclined = given->OnDeclined;
    }
    ContentPopupMenu* host = Host();
    if (!host)
        ThrowInvalidCast("Specified cast is not valid.");
    // Without a reward the box keeps its default record, so the host still receives a cell to
    // show.
    OrvanEngine::Ref<ItemCellDataBox> cell = OrvanEngine::New<ItemCellDataBox>();
    if (m_Reward)
        cell->value = RewardCell::BuildData(*m_Reward, true, nullptr);
    host->SetContent(PopupContents::At(kPopupPreset), true, cell, std::string(), nullptr, std::string());
    Bind(true);
    Refresh();
    // Opened with nothing offered, there is no claim to announce.
    IUiEvents* events = Ui::ServiceRegistry::get_Events();
    if (events && m_Reward)
        events->RaiseRewardClaimShown(m_Reward.get());
    Log(std::string(kLogPrefix) + "offered a reward of type " + std::to_string(m_Reward ? m_Reward->type : -1) + " (" +
        (m_Reward ? reward_claim_detail::AmountOf(*m_Reward) : std::string()) + ")");
}

void RewardClaimPopup::OnClosed() { Bind(false); }

// Adds or removes the claim listener at most once per change of state. The bound mark makes a
// second Bind(true) do nothing, so one tap cannot run the claim twice.
void RewardClaimPopup::Bind(bool on)
{
    ContentPopupMenu* host = Host();
    if (!host || !host->ActionButton || on == m_Bound)
        return;
    // Built anew on each call, so the removal counts on an action with the same object and method
    // matching the one added earlier.
    const OrvanEngine::ScriptAction<> action(OrvanEngine::RefTo(this), &RewardClaimPopup::OnClaimClicked);
    if (on)
        host->ActionButton->get_onClick()->AddListener(action);
    else
        host->ActionButton->get_onClick()->RemoveListener(action);
    m_Bound = on;
}

void RewardClaimPopup::OnClaimClicked()
{
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    // A tap while the menus are busy is dropped, not queued; the player has to tap again.
    if (!menus || menus->get_IsBusy() || !m_Reward)
        return;
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->RaiseRewardClaimRedirected(m_Reward.get());
    OrvanEngine::Ref<RewardPopup::Input> box = OrvanEngine::New<RewardPopup::Input>();
    RewardPopup::InputParameters& p = box->value;
    p.ContextId = kClaimContext;
    // Kind 3 is asked for only when a current floor exists and has its modeRun set; with no game
    // or no floor it is 2.
    const auto* game = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    p.Kind = game && game->currentFloor && game->currentFloor->modeRun ? 3 : 2;
    p.OfferedReward = m_Reward;
    // A static handler, because the call below closes this popup: the answer must not depend on
    // its members. The reward travels in the box as a shared pointer.
    p.OnFinished = &RewardClaimPopup::OnBonusFinished;
    Log(std::string(kLogPrefix) + "the bonus is asked for (kind " + std::to_string(p.Kind) + ")");
    menus->CloseAllAndOpenMenu(RewardPopup::kMenuId, 0, box);
}

bool RewardClaimPopup::OnDeclineClicked()
{
    if (!m_OnDeclined)
        return true;
    IUiEvents* events = Ui::ServiceRegistry::get_Events();
    if (events && m_Reward)
        events->RaiseRewardClaimConfirmed(m_Reward.get());
    Log(std::string(kLogPrefix) + "declined");
    // Run from a copy: if the handler opens this popup again, OnOpened replaces m_OnDeclined,
    // which would destroy the function while it is still running.
    const std::function<void()> declined = m_OnDeclined;
    declined();
    return true;
}

void RewardClaimPopup::OnBonusFinished(const std::vector<std::shared_ptr<Reward>>& rewards, bool success, bool)
{
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    // An empty list, a null first entry or a failed bonus all end the same way: the top menu is
    // closed and the player's holdings stay untouched.
    if (rewards.empty() || !rewards.front() || !success)
    {
        Log(std::string(kLogPrefix) + "no bonus; nothing is granted");
        if (menus)
            menus->CloseMenu(true);
        return;
    }
    const std::shared_ptr<Reward> reward = rewards.front();
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events())
        events->RaiseRewardClaimGranted(nullptr);
    const std::shared_ptr<Player> player = OperationModelPlayer();
    if (!player)
    {
        LogError(std::string(kLogPrefix) + "no player to grant the bonus to");
        return;
    }
    // Paid and saved first: the ceremony only shows what the player holds.
    RewardOps::Grant(player.get(), reward.get(), true, kGrantSource, player->get_ActiveCharacter());
    SaveOps::Save(player.get());
    Log(std::string(kLogPrefix) + "the bonus is granted (" + reward_claim_detail::AmountOf(*reward) + ")");
    const CeremonyPreset& preset = CeremonyPresets::Get(kCeremonyPreset);
    OrvanEngine::Ref<CeremonyInput> box = OrvanEngine::New<CeremonyInput>();
    CeremonyInputParameters& c = box->value;
    c.Title = TextUtils::ToUpper(LocalizedText::Get(preset.TitleKey));
    c.Subtitle = LocalizedText::Get(preset.TextKey);
    c.SingleReward = reward;
    c.SkipChest = preset.Flag;
    // Without menus only the ceremony is skipped; the grant and the save above already stand.
    if (menus)
    {
        menus->CloseAllMenusAtOnce();
        menus->OpenMenu(CeremonyMenu::kMenuId, 0, box, false, true, 0.0f);
    }
}
} // namespace Game
