/*
 * Turns hub events into one follow-up each. MultiKillRelay's three handlers reduce their event to
 * a kill count and meet in RaiseReached; CompanionRefreshTrigger's three meet in the floor
 * service's OnCompanionChanged. Both relays subscribe in the constructor with handlers bound to
 * the bare this pointer, so Dispose has to run before the object goes away.
 */
#include "Game/Gameplay/Combat/GameplayRelays.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Combat/Projectile.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Rewards/Reward.h"

namespace Game
{
MultiKillRelay::MultiKillRelay(IGameEvents* events, IGameModel* model) : m_Events(events), m_Model(model)
{
    IGameEvents& hub = Deref(events);
    hub.add_AttackFinished(GameEvent021Handler::BindRaw<&MultiKillRelay::OnAttackFinished>(this));
    hub.add_StatusEffectEnded(GameEvent030Handler::BindRaw<&MultiKillRelay::OnAbilityEnded>(this));
    hub.add_ProjectileRemoved(GameEvent056Handler::BindRaw<&MultiKillRelay::OnProjectileRemoved>(this));
    // Set once all three handlers are in; Dispose relies on it to unsubscribe only once.
    m_Subscribed = true;
}


void MultiKillRelay::Dispose()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    m_Events->remove_AttackFinished(GameEvent021Handler::BindRaw<&MultiKillRelay::OnAttackFinished>(this));
    m_Events->remove_StatusEffectEnded(GameEvent030Handler::BindRaw<&MultiKillRelay::OnAbilityEnded>(this));
    m_Events->remove_ProjectileRemoved(GameEvent056Handler::BindRaw<&MultiKillRelay::OnProjectileRemoved>(this));
}

void MultiKillRelay::OnAttackFinished(Character* attacker, Character*, OrvanEngine::Vector3, int32_t kills)
{
    // At the default threshold 3 kills pass and 2 do not.
    if (Deref(attacker).IsHero && kills >= Threshold)
        RaiseReached(kills);
}

void MultiKillRelay::OnAbilityEnded(Character* user, SkillKind, AnyObject context)
{
    Character& u = Deref(user);
    // A context that keeps no tally is ignored, but the user is required either way.
    const auto* tally = dynamic_cast<const IKillTally*>(context);
    if (!tally)
        return;
    const int32_t kills = tally->get_KillCount();
    // Stricter than the attack's test: the user must also have an owner and be the active hero, so
    // abilities of others on the hero's side raise nothing.
    if (u.IsHero && u.Owner && u.get_IsActiveHero() && kills >= Threshold)
        RaiseReached(kills);
}

void MultiKillRelay::OnProjectileRemoved(Projectile* projectile)
{
    Projectile& p = Deref(projectile);
    Character* shooter = p.get_Shooter();
    // Shooter and kills are still readable because Projectile::Despawn raises this event before it
    // resets them. Only settings of kind 3 count.
    if (shooter && shooter->IsHero && p.get_Settings().kind == 3 && p.get_Kills() >= Threshold)
        RaiseReached(p.get_Kills());
}

void MultiKillRelay::RaiseReached(int32_t kills)
{
    IGameModel& model = Deref(m_Model);
    // Checked after the threshold, so a current floor is required only when there is something to
    // report.
    if (FloorState::IsStandardFloor(Deref(model.get_CurrentFloor())))
        return;
    m_Events->RaiseMultiHitScored(model.get_Player(), kills);
}

// The service is kept as a weak reference, so this relay does not prolong its life; each handler
// locks it for the one call.
CompanionRefreshTrigger::CompanionRefreshTrigger(IGameEvents* events, OrvanEngine::Ref<FloorService> service) : m_Events(events), m_Service(service)
{
    IGameEvents& hub = Deref(events);
    hub.add_CompanionSelected(GameEvent105Handler::BindRaw<&CompanionRefreshTrigger::OnCompanionSelected>(this));
    hub.add_CharacterRevived(GameEvent014Handler::BindRaw<&CompanionRefreshTrigger::OnCharacterRevived>(this));
    hub.add_RewardGranted(GameEvent047Handler::BindRaw<&CompanionRefreshTrigger::OnRewardGranted>(this));
    m_Subscribed = true;
}


void CompanionRefreshTrigger::Dispose()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    m_Events->remove_CompanionSelected(GameEvent105Handler::BindRaw<&CompanionRefreshTrigger::OnCompanionSelected>(this));
    m_Events->remove_CharacterRevived(GameEvent014Handler::BindRaw<&CompanionRefreshTrigger::OnCharacterRevived>(this));
    m_Events->remove_RewardGranted(GameEvent047Handler::BindRaw<&CompanionRefreshTrigger::OnRewardGranted>(this));
}

void CompanionRefreshTrigger::OnCompanionSelected(Player* player, UpgradeCard*) { Deref(m_Service.Lock()).OnCompanionChanged(player); }

void CompanionRefreshTrigger::OnCharacterRevived(Character* character)
{
    Character& c = Deref(character);
    // The owner is tested first because it is the player handed on.
    if (c.IsHero && c.Owner && c.get_IsActiveHero())
        Deref(m_Service.Lock()).OnCompanionChanged(c.Owner);
}

void CompanionRefreshTrigger::OnRewardGranted(Player* player, Reward* reward)
{
    const Reward& r = Deref(reward);
    // A reward without a source id is skipped before it is compared.
    if (!r.sourceId || *r.sourceId != CompanionSourceId)
        return;
    IGameModel& model = Deref(ServiceRegistry::get_Game());
    // The floor is looked up only for companion rewards, so any other reward may be granted
    // without one.
    const int32_t state = Deref(model.get_CurrentFloor()).phase;
    if (state == 8 || state == 10 || state == 11)
        return;
    Deref(m_Service.Lock()).OnCompanionChanged(player);
}
} // namespace Game
