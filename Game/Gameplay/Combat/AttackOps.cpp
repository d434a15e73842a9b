/*
 * Carries out attacks as routines spread over frames: the melee one winds up, hits and recovers,
 * the ranged one waits out its shot delay and launches a projectile. Both count the attack first,
 * and that count decides the effects that come every n-th attack. Because frames pass in between,
 * the attacker's life is checked again after the wait, and the melee routine also rechecks target,
 * reach and floor. A melee hit then runs in a fixed order: critical decision, on-hit effects,
 * damage, push, healing, drops, splash.
 */
#include "Game/Gameplay/Combat/AttackOps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Combat/StatusWatcher.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/PickupOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
constexpr const char* kRemovedAttacker = "An attack's attacker was removed while it wound up: ";
constexpr const char* kRemovedShooter = "A shot's shooter was removed before the shot left: ";
constexpr const char* kDropKey = "melee";

// The drop bonus for the target's kind plus the general one: the experience
// bonuses of the attacker (its category damage bonus for the target's kind and
// its damage bonus).
double DropBonusOf(Character& a, Character& t)
{
    // Either half is 0 when its data is missing: a target without a prototype has no kind to look
    // up, and an attacker whose prototype lacks the stat is not asked for it. Halves of 0.2 and
    // 0.1 give 0.3, which DropForHero adds as a share of the amount.
    const double kind = t.Prototype ? a.GetCategoryDamageBonus(t.get_PrototypeNumber()) : 0.0;
    const CharacterPrototype* p = a.Prototype.get();
    const double own = p && p->FloatStats.ContainsKey(StatKind::DamageBonus) ? a.GetDamageBonus() : 0.0;
    return kind + own;
}

// Being a hero is not enough: it needs an owner and must be the active one, or the active hero's
// effects below do not apply.
bool IsActiveHeroOf(const Character& c) { return c.IsHero && c.Owner && c.get_IsActiveHero(); }

void CountAttack(Character& c)
{
    c.StartAttackCooldown();
    // The count stops at the largest value instead of overflowing.
    if (c.AttackCount < std::numeric_limits<int32_t>::max())
        ++c.AttackCount;
}

// The character's entries of the modifier, each applied to the target as that effect.
void ApplyEntriesOf(Character& attacker, Character& target, int32_t kind)
{
    // Require is reached only when there are entries, so a modifier the attacker lacks needs no
    // definition. The duration comes from the definition, the strength from each entry.
    const std::vector<ModifierRecord> entries = CharacterEffects::Collect(attacker, kind);
    if (entries.empty())
        return;
    const float duration = ModifierDefinitions::Require(kind).Duration;
    for (const ModifierRecord& r : entries)
        Character::Buffs().ApplyEffect(target, kind, r.Entry.id, attacker, duration, r.Entry.value);
}

void PushTarget(Character& attacker, const CharacterRef& target, float force)
{
    // The push is handed to the coroutine service with no delay instead of moving the target here,
    // so it does not depend on the attack routine still running.
    const OrvanEngine::Vector3 d = FlatDirection(attacker.GetPosition(), target->GetPosition()) * force;
    Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<HitRecord>(target, CombatOps::FindRef(&attacker), d.x, d.y, d.z), 0.0f);
}

// The active hero's coin drop every fourth attack (bonus 44) and experience
// drop every third (bonus 130), where the target stands or fell.
void DropForHero(Character& a, Character& t, int32_t level)
{
    const CombatTuning& tuning = CombatTuning::Current();
    const OrvanEngine::Vector3 at = t.IsDead ? t.DefeatPosition : t.GetPosition();
    if (a.AttackCount % 4 == 0 && a.GetTotalBonus(44) > 0)
    {
        double amount = Core::ServiceRegistry::get_Balance().GetLinearAmount(level, true) * a.GetModifier(44);
        // The owner's active character's gain on it, rounded down.
        if (a.Owner)
            amount = PlayerRules::GetAdjustedCharacterValue(*a.Owner, 0, 1, amount).value;
        // Rounding comes after the gain: 10.8 raised by half is 16.2 and gives 16, where rounding
        // first would give 15.
        amount = std::floor(amount);
        PickupOps::Drop(static_cast<int32_t>(CurrencyKind::Coins), CombatDraws::RangeInclusive(tuning.FirstDropMin, tuning.FirstDropMax), kDropKey, at, amount);
    }
    if (a.AttackCount % 3 == 0 && a.GetTotalBonus(130) > 0)
    {
        const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
        bool capped = false;
        double base = 0;
        if (t.IsEnemy)
        {
            // Only an attacker with an owner can be at the capped level; without one the uncapped
            // experience is used.
            capped = a.Owner && level == PlayerRules::GetCappedLevel(*a.Owner);
            base = balance.GetClearExperience(level, capped);
        }
        else
            base = balance.GetExponentialValue(level);
        double v = a.GetModifier(130) * base;
        v += v * DropBonusOf(a, t);
        const int32_t count = CombatDraws::RangeInclusive(tuning.SecondDropMin, tuning.SecondDropMax);
        // The total is split among the drops, so their number does not change it: 130 in 4 drops
        // is 32.5 each. A draw of 0 drops nothing and keeps the division from running.
        if (count > 0)
            PickupOps::Drop(static_cast<int32_t>(CurrencyOps::kExperience), count, kDropKey, at, v / count);
    }
}

void StopAttackersAction(Character& c)
{
    if (!c.RoutineHandle)
        return;
    Deref(ServiceRegistry::get_Coroutines()).StopAndClear(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(c.Mover.Get()), c.RoutineHandle);
}
} // namespace

AttackTuning& AttackTuning::Current()
{
    static auto* tuning = new AttackTuning();
    return *tuning;
}

// Yields first and then takes off that frame's time, so 0 or negative seconds end without a yield.
// The wait runs to the first frame at or past its time: 0.1 seconds at 0.04 a frame takes three
// frames. Callers advance it by hand and pass its yields on.
OrvanEngine::Enumerator GameTimeWait(float seconds)
{
    float remaining = seconds;
    while (remaining > 0)
    {
        co_yield nullptr;
        remaining -= OrvanEngine::Time::get_deltaTime();
    }
}

// Spreads the character's stat by the variance, then applies a critical hit: a base of 50 with a
// variance of 0.1 gives 45 to 55, and a multiplier of 2 doubles that. forceCrit makes the hit
// critical even without allowRoll; with both false it is never critical.
double MeleeAttackOp::ComputeDamage(Character& character, bool allowRoll, bool forceCrit, bool& isCrit)
{
    const double base = character.ComputeStat(true);
    const float v = CombatTuning::Current().DamageVariance;
    const double r = CombatDraws::Range(-v, v);
    double damage = base + base * r;
    // Never below 1, whatever the variance.
    damage = std::isnan(damage) ? 1.0 : std::clamp(damage, 1.0, std::numeric_limits<double>::max());
    isCrit = false;
    if (allowRoll || forceCrit)
    {
        // Drawn even when the critical hit is forced, so forced and rolled hits use the same
        // number of random draws.
        const float roll = CombatDraws::Uniform();
        isCrit = forceCrit || roll <= character.GetCritChance(true);
        if (isCrit)
            damage *= character.GetCritMultiplier(true);
    }
    return damage;
}

void MeleeAttackOp::HealAttacker(Character& attacker, double total, double share)
{
    // Halves round to the even number: a quarter of 10 is 2.5 and heals 2, a quarter of 14 is 3.5
    // and heals 4. Whatever rounds to 0 makes no heal call.
    const double amount = std::max(0.0, RoundHalfEven(share * total));
    if (amount > 0)
        CharacterOps::Heal(&attacker, 0, amount);
}

OrvanEngine::Enumerator MeleeAttackOp::Run()
{
    // The routine holds its own references to both characters, so a and t stay valid across the
    // yields even if one of them dies.
    return [](CharacterRef attacker, CharacterRef target) -> OrvanEngine::Enumerator {
        Character& a = Deref(attacker.get());
        Character& t = Deref(target.get());
        IGameModel& model = Deref(ServiceRegistry::get_Game());
        const CombatTuning& tuning = CombatTuning::Current();
        int32_t kills = 0;
        // Counted before the checks: an attack on a dead or unreachable target ends at once
        // without an event, but still starts the cooldown and raises the count.
        CountAttack(a);
        if (t.IsDead)
            co_return;
        // The swing outlives frames, and the floor it began on may be left meanwhile: the floor is read afresh each time.
        auto field = [&model] {
            FloorState* floor = model.get_CurrentFloor();
            return floor ? floor->battlefield.get() : nullptr;
        };
        if (field() && !Battlefield::IsInReach(&a, &t))
            co_return;
        Deref(ServiceRegistry::get_Events()).RaiseAttackStarted(&a, &t);
        // Taken before the wind-up and kept: the later events and the splash use this spot even if
        // the target has moved since.
        const OrvanEngine::Vector3 at = t.GetPosition();
        const float rate = a.GetAttackRate(true);
        // The interval is split into wind-up and recovery: at 2 attacks a second and a share of
        // 0.4, 0.5 seconds become 0.2 and 0.3. A rate of 0 gives no waits instead of a division by
        // zero.
        const float interval = rate > 0 ? 1.0f / rate : 0.0f;
        const float windup = interval * AttackTuning::Current().WindupShare;
        const float recovery = interval - windup;
        {
            OrvanEngine::Enumerator wait = GameTimeWait(windup);
            while (wait->MoveNext())
                co_yield wait->get_Current();
        }
        CombatOps::TouchSceneObjects(&a, a.GetPosition(), tuning.SwingRadius);
        co_yield nullptr;

        // The hit.
        if (a.IsDead)
        {
            LogError(std::string(kRemovedAttacker) + a.Name);
            co_return;
        }
        // The hit lands only if the attacker still has the same living target, within reach where
        // there is a battlefield. Otherwise the swing misses, but it still recovers and raises the
        // finished event with 0 kills.
        if (a.Target == &t && !t.IsDead && !(field() && !Battlefield::IsInReach(&a, &t)))
        {
            double total = 0;
            // Gathers the reasons for a certain critical hit; the tests below can set the flag but
            // never clear it. An enemy whose modifier 144 is 3 gets it on attacks 3, 6 and 9.
            bool crit = a.ForcedCrit;
            const bool activeHero = IsActiveHeroOf(a);
            if (activeHero && a.GetTotalBonus(45) > 0 && a.AttackCount % 5 == 0)
                crit = true;
            else if (!crit && a.IsEnemy && a.GetTotalBonus(144) > 0 && IsMultipleOf(a.AttackCount, RoundHalfEvenToInt(a.GetModifier(144))))
                crit = true;
            FloorState* floor = model.get_CurrentFloor();
            if (!IsPlayerOwned(a) && floor && FloorState::HasModifier(*floor, 14))
            {
                // An extra chance for attackers the player does not own. A failed roll still
                // leaves the usual critical chance in ComputeDamage.
                const float chance = a.IsEnemy ? tuning.EnemyCritChanceFlagged : tuning.EnemyCritChanceOther;
                if (CombatDraws::Uniform() <= chance)
                    crit = true;
            }
            bool isCrit = false;
            const double damage = ComputeDamage(a, true, crit, isCrit);
            // Raised before the damage is applied, so listeners see the target as it was before
            // the hit.
            Deref(ServiceRegistry::get_Events()).RaiseAttackResolved(&a, at, isCrit);
            // On-hit effects of the active hero.
            if (activeHero)
            {
                // A critical hit with entries of 47 applies those and skips the roll for 36. Every
                // other hit of the active hero, critical or not, gets that roll.
                if (isCrit && !CharacterEffects::Collect(a, 47).empty())
                    ApplyEntriesOf(a, t, 47);
                else
                {
                    const float chance = a.GetModifier(36);
                    if (chance > 0 && CombatDraws::Uniform() <= chance)
                        ApplyEntriesOf(a, t, 36);
                }
            }
            if (a.IsEnemy && a.GetTotalBonus(146) > 0 && IsMultipleOf(a.AttackCount, RoundHalfEvenToInt(a.GetModifier(146))))
                if (const ModifierDefinition* d = ModifierDefinitions::Find(146))
                    Character::Buffs().ApplyEffect(t, 146, 146, a, d->Duration, 1.0);
            const bool follower = a.get_Kind() == CharacterKind::Follower;
            CombatOps::ApplyHit(&a, &t, isCrit, follower ? 3 : 1, follower ? 14 : 0, damage);
            total += damage;
            if (t.IsDead)
                ++kills;
            // The attacker's halt chances (its equipment's or its own) roll on the one it leaves standing.
            else if (!a.IsDead && !CharacterEffects::Collect(a, StatusWatcher::kStatusId).empty())
                StatusWatcher::TryApply(a, t);
            // Push.
            bool push = false, pushEffects = false;
            float force = 0;
            if (activeHero)
            {
                // With bonus 46 a critical hit pushes for certain and the push carries the entries
                // of 46. Otherwise modifier 35 is the chance of a plain push.
                if (isCrit && a.GetTotalBonus(46) > 0)
                {
                    force = CombatDraws::Range(tuning.StrongPushMin, tuning.StrongPushMax);
                    push = pushEffects = true;
                }
                else
                {
                    const float chance = a.GetModifier(35);
                    if (chance > 0 && CombatDraws::Uniform() <= chance)
                    {
                        force = CombatDraws::Range(tuning.PushMin, tuning.PushMax);
                        push = true;
                    }
                }
            }
            // A target felled by the hit is not pushed, but the flag stays set, so splash targets
            // left standing are still pushed.
            if (!t.IsDead && push)
            {
                PushTarget(a, target, force);
                if (pushEffects)
                    ApplyEntriesOf(a, t, 46);
            }
            // Healing from the damage dealt.
            double leech = 0;
            bool noLeech = false;
            if (activeHero)
            {
                leech = a.GetModifier(65);
                noLeech = t.IsEnemy && t.GetTotalBonus(143) > 0;
            }
            else if (a.IsEnemy)
                leech = a.GetModifier(156);
            const double share = t.IsEnemy ? a.GetModifier(174) : 0.0;
            // Splash damage is not in the total yet, so only the main hit heals. The two shares
            // heal separately, each rounded on its own, and bonus 143 on an enemy target blocks
            // only the active hero's leech.
            if (share >= 0)
                HealAttacker(a, total, share);
            if (leech > 0 && !noLeech)
                HealAttacker(a, total, leech);
            if (activeHero)
            {
                // The hit's events may have moved the run on: the floor is read again.
                const FloorState* present = model.get_CurrentFloor();
                DropForHero(a, t, present ? present->floorNumber : 0);
            }
            // Splash around where the target stood; never critical itself, but it takes the multiplier.
            const float factor = a.GetSplashFraction(true);
            if (factor > 0 && field())
            {
                // Collected as references before the first splash hit, so a character felled by an
                // earlier one still exists when its turn comes. The main target is left out, since
                // it has taken its hit.
                std::vector<CharacterRef> splash;
                for (Character* c : field()->FindOpponentsInRange(a, at.x, at.z, a.GetSplashRadius(true)))
                    if (c != &t)
                        if (CharacterRef ref = CombatOps::FindRef(c))
                            splash.push_back(std::move(ref));
                for (const CharacterRef& c : splash)
                {
                    bool unused = false;
                    // Each splash target gets its own variance draw. A draw of 40 with a critical
                    // multiplier of 2 and a fraction of 0.25 deals 20, and the floor of 1 is
                    // applied again after the fraction.
                    double d = ComputeDamage(a, false, false, unused);
                    if (isCrit)
                        d *= a.GetCritMultiplier(true);
                    d = std::clamp(d * factor, 1.0, std::numeric_limits<double>::max());
                    CombatOps::ApplyHit(&a, c.get(), false, 1, 0, d);
                    total += d;
                    if (c->IsDead)
                        ++kills;
                    else if (push)
                    {
                        // The force is drawn anew from the plain range for each target, even when
                        // the main push was a strong one.
                        PushTarget(a, c, CombatDraws::Range(tuning.PushMin, tuning.PushMax));
                        if (pushEffects)
                            ApplyEntriesOf(a, *c, 46);
                    }
                }
            }
        }
        // Recovery.
        a.ForcedCrit = false;
        {
            // A swing that missed recovers too, and has used up the forced critical hit all the
            // same.
            OrvanEngine::Enumerator wait = GameTimeWait(recovery);
            while (wait->MoveNext())
                co_yield wait->get_Current();
        }
        // Stopped before the event, so an action that a listener starts in response is not the one
        // stopped here.
        StopAttackersAction(a);
        Deref(ServiceRegistry::get_Events()).RaiseAttackFinished(&a, &t, at, kills);
    }(m_Attacker, m_Target);
}

// A ShotDelay component on the shooter's body sets the delay for that character; without a mover,
// a body or the component, the tuning's default holds.
float RangedAttackOp::GetShotDelay(Character& shooter)
{
    if (shooter.Mover)
        if (OrvanEngine::Ref<OrvanEngine::GameObject> body = shooter.Mover->get_gameObject())
            if (OrvanEngine::Ref<ShotDelay> delay = body->GetComponent<ShotDelay>())
                return delay->seconds;
    return AttackTuning::Current().DefaultShotDelay;
}

OrvanEngine::Enumerator RangedAttackOp::Run()
{
    // The aim is a point fixed when the operation was made, so it does not follow a character that
    // moves during the delay.
    return [](CharacterRef shooter, OrvanEngine::Vector3 aim) -> OrvanEngine::Enumerator {
        Character& s = Deref(shooter.get());
        CountAttack(s);
        Deref(ServiceRegistry::get_Events()).RaisePointActionStarted(&s, aim);
        {
            OrvanEngine::Enumerator wait = GameTimeWait(GetShotDelay(s));
            while (wait->MoveNext())
                co_yield wait->get_Current();
        }
        if (s.IsDead)
        {
            LogError(std::string(kRemovedShooter) + s.Name);
            co_return;
        }
        const AttackTuning& tuning = AttackTuning::Current();
        // Worked out after the delay, from where the shooter stands and faces now. At (2, 0, 3)
        // facing (0, 0, 1), a height of 1 and a forward offset of 0.5 give (2, 1, 3.5).
        const OrvanEngine::Vector3 origin = s.GetPosition() + OrvanEngine::Vector3(0, tuning.LaunchHeight, 0) + Flatten(s.Orientation) * tuning.LaunchForward;
        OrvanEngine::Ref<Projectile> projectile = Projectile::Take();
        // A copy, so the changes below stay with this shot and do not reach the shared tuning.
        ProjectileSettings payload = tuning.Shot;
        double damage = s.ComputeStat(true);
        if (IBuffQueries* buffs = ServiceRegistry::get_BuffService())
        {
            // The attack rate bonus also speeds up the projectile: a bonus of 0.5 turns a speed of
            // 20 into 30.
            const float boost = buffs->GetStatBonus(s, StatKind::AttackRate);
            if (boost > 0)
                payload.speed *= boost + 1.0f;
        }
        // Every n-th shot of an enemy is critical; no chance roll here.
        bool critical = false;
        int32_t effect = 0;
        if (s.IsEnemy && s.GetTotalBonus(144) > 0 && IsMultipleOf(s.AttackCount, RoundHalfEvenToInt(s.GetModifier(144))))
        {
            damage *= s.GetCritMultiplier(true);
            critical = true;
        }
        // Tested apart from the critical hit: with 3 for modifier 144 and 2 for 146, attack 6 gets
        // both. The melee attack applies the effect itself; here it travels in the payload.
        if (s.IsEnemy && s.GetTotalBonus(146) > 0 && IsMultipleOf(s.AttackCount, RoundHalfEvenToInt(s.GetModifier(146))))
            effect = 146;
        payload.damage = damage;
        payload.critical = critical;
        payload.extraA = effect;
        Deref(projectile).LaunchTo(&s, payload, origin, aim, 0.0f);
        Deref(ServiceRegistry::get_Events()).RaisePointActionReleased(&s, aim, projectile.Get());
        StopAttackersAction(s);
    }(m_Shooter, OrvanEngine::Vector3(m_X, m_Y, m_Z));
}

void RegisterAttackClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<ShotDelay>("Game", "ShotDelay").Base<OrvanEngine::MonoBehaviour>();
}
} // namespace Game
