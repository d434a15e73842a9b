/*
 * Pays a reward once when a social login succeeds while the player is on a floor. The component
 * subscribes to floor events while enabled, and those switch its login handler on and off. A
 * successful login builds the reward and passes it to a ConnectRewardGrant, which checks the
 * player's flag, hands the reward to the receiver, sets the flag and saves.
 */
#include "Game/Gameplay/Rewards/SocialConnectReward.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/AppServices/Social/SocialManager.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
// Has to come before CanGrant and Execute, which use the player without a null check. A wrapper
// around no receiver counts as a missing receiver.
void ConnectRewardGrant::Validate() const
{
    if (!m_Receiver || !m_Receiver->HasTarget())
        ThrowArgumentNull("receiver");
    if (!m_Player)
        ThrowArgumentNull("player");
}

bool ConnectRewardGrant::CanGrant() const { return m_Reward && !m_Player->socialRewardGranted; }

void ConnectRewardGrant::Execute()
{
    if (!CanGrant())
        return;
    // The save comes last so that the stored record holds both the effect of the reward and the
    // flag that stops a second payment. The save hook may be unset, in which case only the record
    // in memory changes.
    m_Receiver->Hand(*m_Player, m_Reward);
    m_Player->socialRewardGranted = true;
    if (const auto& save = GameplayHostSeams::SavePlayer())
        save(*m_Player);
}

namespace
{
// Pays the connect reward into the player's record as any granted reward is paid.
class GrantingConnectReceiver final : public IRewardReceiver
{
public:
    void Receive(Player& player, const RewardRef& reward) override
    {
        Log("Social connect reward: " + ToText(reward->GetKind2Total()) + " of currency kind 2 for the connected account");
        RewardOps::Grant(&player, reward.get(), false, "social connect", nullptr);
    }
};
} // namespace

OrvanEngine::Ref<SocialConnectReward> SocialConnectReward::CreateUnder(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> object = OrvanEngine::New<OrvanEngine::GameObject>("SocialConnectReward");
    // Inactive while the receiver is set: Awake wraps the one it finds.
    object->SetActive(false);
    object->get_transform()->SetParent(parent, false);
    OrvanEngine::Ref<SocialConnectReward> component = object->AddComponent<SocialConnectReward>();
    component->Settings.facebookConnectReward = std::make_shared<GrantingConnectReceiver>();
    object->SetActive(true);
    return component;
}

// The wrapper is created even when no receiver was set. The gap then shows up at the first
// successful login, when Validate throws.
void SocialConnectReward::Awake() { m_Receiver = std::make_shared<RewardReceiverWrapper>(Settings.facebookConnectReward); }

void SocialConnectReward::OnEnable()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const OrvanEngine::Ref<SocialConnectReward> self(this);
    events.add_FloorEntered(GameEvent001Handler::Bind<&SocialConnectReward::OnFloorEntered>(self));
    events.add_FloorExited(GameEvent004Handler::Bind<&SocialConnectReward::OnFloorExited>(self));
}

// Removal binds the handlers anew, so method and object have to match those used in OnEnable.
void SocialConnectReward::OnDisable()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const OrvanEngine::Ref<SocialConnectReward> self(this);
    events.remove_FloorEntered(GameEvent001Handler::Bind<&SocialConnectReward::OnFloorEntered>(self));
    events.remove_FloorExited(GameEvent004Handler::Bind<&SocialConnectReward::OnFloorExited>(self));
    // The component may be disabled in the middle of a floor, after which no exit event would
    // reach it to drop the login handler.
    StopListening();
}

void SocialConnectReward::OnFloorEntered(FloorState*) { ListenForLogins(); }
void SocialConnectReward::OnFloorExited(FloorState*) { StopListening(); }

void SocialConnectReward::ListenForLogins()
{
    // Entering again must not add a second handler.
    StopListening();
    SocialManager::LoginResult() += Event<bool>::Handler::Bind<&SocialConnectReward::OnLoginResult>(OrvanEngine::Ref<SocialConnectReward>(this));
}

void SocialConnectReward::StopListening()
{
    SocialManager::LoginResult() -= Event<bool>::Handler::Bind<&SocialConnectReward::OnLoginResult>(OrvanEngine::Ref<SocialConnectReward>(this));
}

// Every successful login gets this far, repeated ones too; the flag checked in Execute decides
// whether anything is paid. The amount is read from the balance at this moment, not when the
// component was created.
void SocialConnectReward::OnLoginResult(bool success)
{
    if (!success)
        return;
    auto reward = std::make_shared<Reward>();
    reward->displayText = std::string();
    reward->AddAmount(static_cast<CurrencyKind>(2), Core::ServiceRegistry::get_Balance().SocialInt1);
    ConnectRewardGrant grant(m_Receiver, Deref(ServiceRegistry::get_Game()).get_Player(), reward);
    grant.Validate();
    grant.Execute();
}
} // namespace Game
