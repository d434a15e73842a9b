#pragma once
// The two plain relays the gameplay set-up makes last and disposes first:
// - MultiKillRelay: an attack, an ability use or a projectile of the player's
//   side that killed at least 3 raises event 57 (player, kills), except on a
//   standard floor.
// - CompanionRefreshTrigger: asks the floor service (property 16) to rebuild the
//   player's companion when the selected card changes (105), the active hero
//   comes back (14), or a companion reward is granted (47) outside phases 8, 10, 11.
#include <cstdint>
#include <string>

#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class IGameModel;
class Player;
class Reward;
class UpgradeCard;

// What an ability use tells of the kills it made (its use context implements it).
class IKillTally
{
public:
    virtual ~IKillTally() = default;
    virtual int32_t get_KillCount() const = 0;
};

class MultiKillRelay final : public IGameplayRelay
{
public:
    static inline int32_t Threshold = 3;
    // A missing hub is the null-reference error, after both are stored.
    MultiKillRelay(IGameEvents* events, IGameModel* model);
    void Dispose() override;

private:
    void OnAttackFinished(Character* attacker, Character* target, OrvanEngine::Vector3 at, int32_t kills);
    void OnAbilityEnded(Character* user, SkillKind kind, AnyObject context);
    void OnProjectileRemoved(Projectile* projectile);
    void RaiseReached(int32_t kills);

    IGameEvents* m_Events;
    IGameModel* m_Model;
    bool m_Subscribed = false;
};

class CompanionRefreshTrigger final : public IGameplayRelay
{
public:
    // The reward source that names a companion.
    static inline std::string CompanionSourceId = "companion";
    CompanionRefreshTrigger(IGameEvents* events, OrvanEngine::Ref<FloorService> service);
    void Dispose() override;

private:
    void OnCompanionSelected(Player* player, UpgradeCard* card);
    void OnCharacterRevived(Character* character);
    void OnRewardGranted(Player* player, Reward* reward);

    IGameEvents* m_Events;
    OrvanEngine::WeakRef<FloorService> m_Service;
    bool m_Subscribed = false;
};
} // namespace Game
