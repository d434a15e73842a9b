#pragma once
// The one-time reward for connecting a social-network account: on the first
// successful login a kind-2 amount of the balance goes to the player through
// the scene's receiver, the record is marked and saved.
#include <memory>

#include "Game/Gameplay/Rewards/Reward.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class FloorState;

// What takes a reward for the player (a presenter of the scene).
class IRewardReceiver
{
public:
    virtual ~IRewardReceiver() = default;
    virtual void Receive(Player& player, const RewardRef& reward) = 0;
};

// The receiver the component was given, as the grant hands rewards to it.
class RewardReceiverWrapper
{
public:
    explicit RewardReceiverWrapper(std::shared_ptr<IRewardReceiver> target) : m_Target(std::move(target)) {}
    bool HasTarget() const { return m_Target != nullptr; }
    void Hand(Player& player, const RewardRef& reward) { m_Target->Receive(player, reward); }

private:
    std::shared_ptr<IRewardReceiver> m_Target;
};

class ConnectRewardGrant
{
public:
    ConnectRewardGrant(std::shared_ptr<RewardReceiverWrapper> receiver, Player* player, RewardRef reward)
        : m_Receiver(std::move(receiver)), m_Player(player), m_Reward(std::move(reward))
    {
    }
    // The argument-null error naming a missing receiver or player.
    void Validate() const;
    bool CanGrant() const;
    void Execute();

private:
    std::shared_ptr<RewardReceiverWrapper> m_Receiver;
    Player* m_Player;
    RewardRef m_Reward;
};

class SocialConnectReward : public OrvanEngine::MonoBehaviour
{
public:
    struct SettingsData
    {
        std::shared_ptr<IRewardReceiver> facebookConnectReward;
    };
    SettingsData Settings;

    void Awake();
    void OnEnable();
    void OnDisable();
    // On a floor the component listens for logins; off it, it does not.
    void OnFloorEntered(FloorState* floor);
    void OnFloorExited(FloorState* floor);
    void OnLoginResult(bool success);
    // The program's component: a child of `parent` whose receiver grants the reward to the player.
    static OrvanEngine::Ref<SocialConnectReward> CreateUnder(const OrvanEngine::Ref<OrvanEngine::Transform>& parent);

private:
    void ListenForLogins();
    void StopListening();
    std::shared_ptr<RewardReceiverWrapper> m_Receiver;
};
} // namespace Game
