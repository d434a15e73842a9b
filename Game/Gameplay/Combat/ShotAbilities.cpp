/*
 * Makes the routines of four ability kinds: a piercing shot or an area effect in its place, a blow
 * on everyone in attack range, a strike on every opponent of the floor, and a plain wait.
 * ShotAbility and DelayRoutine pass the steps of an inner wait on to whoever steps them, while the
 * two mass attacks do their work without yielding. The character routines take a CharacterRef
 * along with the raw pointer and prefer the reference. Damage is fixed before the first hit or
 * launch, except in DefeatAll, which reads it from each target.
 */
#include "Game/Gameplay/Combat/ShotAbilities.h"

#include <algorithm>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Combat/AreaEffect.h"
#include "Game/Gameplay/Combat/AttackOps.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "ScriptApi/GameObject.h"

namespace Game
{
namespace
{
constexpr int32_t kAreaKind = 2;

// Collects the opponents into a list of the caller's own before a hit is dealt, so the hits never
// run inside the battlefield's search. A character for which FindRef has no reference is left out.
std::vector<CharacterRef> OpponentRefs(Character& user, float x, float z, float radius)
{
    std::vector<CharacterRef> refs;
    for (Character* c : Deref(BattlefieldQueries::Current()).FindOpponentsInRange(user, x, z, radius))
        if (CharacterRef r = CombatOps::FindRef(c))
            refs.push_back(std::move(r));
    return refs;
}
} // namespace

// One shared object, made on the first call and never deleted, so a change through the returned
// reference is seen by later uses.
ShotTuning& ShotTuning::Current()
{
    static auto* tuning = new ShotTuning();
    return *tuning;
}

double ShotAbility::ComputeDamage(Character& user)
{
    const ShotTuning& tuning = ShotTuning::Current();
    double base = 0;
    // A summoned user strikes with the stat of the floor's active character, not with its own.
    if (user.IsSummoned)
        base = Deref(FloorState::GetActiveCharacter()).ComputeStat(true);
    else
        base = user.GetEquipmentStatTotal(true);
    // The floor of 1 comes before the factor: with the default tuning a base of 0 gives an enemy 1
    // * 0.5 = 0.5 and others 1. The modifiers are applied to that result.
    const double damage = std::max(base, 1.0) * (user.IsEnemy ? tuning.EnemyDamageFactor : tuning.DamageFactor);
    // The user's modifiers of the shot.
    return CharacterStatFormula::ApplyModifierOnly(user, kKind, damage);
}

OrvanEngine::Enumerator ShotAbility::Create(Character& userIn, int32_t, AbilityUseContext& contextIn)
{
    // The lambda captures nothing on purpose: the closure is a temporary that ends with this
    // return, while its parameters are copied into the coroutine frame and last as long as the
    // routine.
    return [](CharacterRef held, Character* raw, OrvanEngine::Ref<AbilityUseContext> context) -> OrvanEngine::Enumerator {
        Character& user = Deref(held ? held.get() : raw);
        const ShotTuning& tuning = ShotTuning::Current();
        const double damage = ComputeDamage(user);
        const bool area = user.GetTotalBonus(92) > 0;
        // Both bonuses and the damage are read up front, so the modifier 113 added further down
        // cannot change the damage of this use.
        const bool followUp = user.GetTotalBonus(113) > 0;
        if (area)
        {
            // An area effect at the user's feet instead of a shot.
            const OrvanEngine::Vector3 at = Flatten(user.GetPosition());
            OrvanEngine::Ref<OrvanEngine::MonoBehaviour> item = Deref(ServiceRegistry::get_AreaEffectPool()).Get(kAreaKind);
            // An item of another type becomes null here and is caught by the Deref of the next
            // line.
            auto* effect = dynamic_cast<AreaEffect*>(item.Get());
            Deref(effect).get_gameObject()->SetActive(true);
            // Shared, because the effect receives these settings as its custom properties and may
            // need them after this routine has ended.
            auto settings = std::make_shared<ProjectileSettings>();
            settings->kind = 3;
            settings->radius = tuning.AreaRadius;
            settings->lifetime = tuning.AreaLifetime;
            settings->speed = 1.0f;
            settings->damage = damage * tuning.AreaDamageFactor;
            settings->destroyOnHit = false;
            settings->needsGround = false;
            settings->hitType = 3;
            settings->detail = kKind;
            settings->extraB = tuning.AreaValue;
            // With the default tuning the radius goes from 2.5 to 1.875 and the lifetime from 3 to
            // 2.25. The integer value loses its fraction in the cast, so 1 * 0.75 becomes 0.
            if (user.IsSummoned)
            {
                settings->radius *= tuning.SummonedScale;
                settings->lifetime *= tuning.SummonedScale;
                settings->extraB = static_cast<int32_t>(static_cast<float>(settings->extraB) * tuning.SummonedScale);
            }
            const ModifierDefinition* definition = ModifierDefinitions::Find(92);
            // Must follow the scaling above, since the duration is copied from the settings'
            // lifetime.
            AreaEffectProperties properties{.Duration = settings->lifetime, .Value = definition ? definition->TargetStat : 0, .CustomProperties = settings};
            effect->Activate(&user, properties, at.x, at.y, at.z);
        }
        else
        {
            // Starts 1.5 units ahead of the user whatever the length of Orientation, and at a
            // fixed height of 0.1 whatever the height of the user.
            OrvanEngine::Vector3 from = user.GetPosition() + user.Orientation.get_normalized() * 1.5f;
            from.y = 0.1f;
            ProjectileSettings settings;
            settings.kind = 3;
            settings.radius = tuning.ShotRadius;
            settings.speed = tuning.ShotSpeed;
            settings.damage = damage;
            settings.knockback = 0;
            // At the default speed of 12, ten seconds allow about 120 units of flight; needsGround
            // can end it sooner.
            settings.lifetime = 10.0f;
            settings.destroyOnHit = false;
            settings.needsGround = true;
            settings.hitType = 3;
            settings.detail = kKind;
            Projectile::Take()->Launch(&user, settings, from, user.Orientation.get_normalized());
        }
        if (followUp)
            user.GrantedModifiers.Add(113, tuning.FollowUpValue);
        // Raised once the shot or area is out but before the recovery wait, so listeners do not
        // wait for the recovery.
        Deref(ServiceRegistry::get_Events()).RaiseEffectTriggered(&user, static_cast<SkillKind>(kKind), context.Get());
        CharacterOps::SetPlacement(&user, 0, 0, 0, user.Orientation.x, user.Orientation.y, user.Orientation.z);
        OrvanEngine::Enumerator wait = WaitSeconds::Create(tuning.RecoverySeconds);
        while (wait->MoveNext())
            co_yield wait->get_Current();
    }(CombatOps::FindRef(&userIn), &userIn, OrvanEngine::Ref<AbilityUseContext>(&contextIn));
}

OrvanEngine::Enumerator AreaBlowAbility::Create(Character& userIn, int32_t, AbilityUseContext& contextIn)
{
    return [](CharacterRef held, Character* raw, OrvanEngine::Ref<AbilityUseContext> context) -> OrvanEngine::Enumerator {
        Character& user = Deref(held ? held.get() : raw);
        // Computed once for the whole blow, so every opponent takes the same base amount even if
        // the hits change the user's stats.
        const double damage = std::max(user.ComputeStat(true), 1.0);
        const OrvanEngine::Vector3 p = user.GetPosition();
        for (const CharacterRef& o : OpponentRefs(user, p.x, p.z, user.GetAttackRange(true)))
        {
            CombatOps::ApplyHit(&user, o.get(), false, 3, kKind, damage);
            // Read after the hit, so a kill counts in the context as soon as it happens.
            if (o->IsDead)
                ++context->KillCount;
        }
        // Nothing is yielded here; this statement is what makes the lambda a coroutine.
        co_return;
    }(CombatOps::FindRef(&userIn), &userIn, OrvanEngine::Ref<AbilityUseContext>(&contextIn));
}

OrvanEngine::Enumerator DefeatAll::Create(Character* attackerIn)
{
    return [](CharacterRef held, Character* raw) -> OrvanEngine::Enumerator {
        Character& attacker = Deref(held ? held.get() : raw);
        const OrvanEngine::Vector3 p = attacker.GetPosition();
        // The largest float as radius means that distance leaves nobody out. The damage follows
        // each target's current health: 50 health takes 500.
        for (const CharacterRef& t : OpponentRefs(attacker, p.x, p.z, std::numeric_limits<float>::max()))
            CombatOps::ApplyHit(&attacker, t.get(), false, 3, 34, t->Health * 10);
        co_return;
    }(CombatOps::FindRef(attackerIn), attackerIn);
}

// A write through this reference reaches only routines created afterwards, because Create hands
// the value over by copy.
float& DelayRoutine::Seconds()
{
    static float seconds = 1.0f;
    return seconds;
}

OrvanEngine::Enumerator DelayRoutine::Create()
{
    return [](float seconds) -> OrvanEngine::Enumerator {
        OrvanEngine::Enumerator wait = GameTimeWait(seconds);
        while (wait->MoveNext())
            co_yield wait->get_Current();
    }(Seconds());
}
} // namespace Game
