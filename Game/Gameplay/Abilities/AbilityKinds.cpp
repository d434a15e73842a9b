/*
 * Runs abilities as step-by-step coroutines and fills the table that maps a kind number to its
 * factory. For the charge and the chain strike, Aim first writes direction and speed into the use
 * context, and the routine from Create then reads them; kills and target counts go back through
 * the same context. The numbers come from one shared, mutable tuning object, while area markers,
 * volley launches and follow-up damage pass through replaceable functions. A dash switches the
 * user's layer, so its routine has to run to its end for the layer to be applied again.
 */
#include "Game/Gameplay/Abilities/AbilityKinds.h"
#include "Game/Gameplay/Operations/FloorOps.h"

#include "Game/Gameplay/Abilities/AbilityHits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Combat/AbilityRoutines.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Combat/Projectile.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Utilities/CountdownTimer.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"

namespace Game
{
using OrvanEngine::Vector3;

// Builds the tuning on first use and hands out a mutable reference. The object is not deleted, so
// it stays usable while other statics are torn down. Routines keep references into it across
// steps: a changed value is seen at the next read, but values copied at the start, such as the
// charge's hit radius, stay as they were.
AbilityKindTuning& AbilityKindTuning::Current()
{
    static auto* tuning = new AbilityKindTuning();
    return *tuning;
}

namespace AbilityKinds
{
namespace
{
// A volley shot from the gameplay projectile pool: it flies at the drawn speed
// for 5 s and passes through what it hits.
void LaunchFromPool(Game::Character& user, const VolleyShot& shot)
{
    Game::ProjectileSettings settings;
    settings.kind = 4;
    settings.speed = shot.value;
    settings.damage = shot.damage;
    settings.lifetime = 5.0f;
    settings.hitType = 1;
    settings.destroyOnHit = false;
    settings.detail = 12;
    settings.extraA = shot.projectileKind;
    settings.extraB = shot.payloadValue;
    Game::Projectile::Take()->Launch(&user, settings, shot.origin, shot.direction);
}

// Each function starts with a default, so the routines can call it without any set-up.
struct KindSeamSet
{
    // The default does nothing. Damage does not depend on it, because the routines hit their
    // targets separately.
    std::function<void(Game::Character&, int32_t, Vector3, float)> areaStrike = [](Game::Character&, int32_t, Vector3, float) {};
    std::function<void(Game::Character&, const VolleyShot&)> launch = [](Game::Character& user, const VolleyShot& shot) { LaunchFromPool(user, shot); };
    // FollowUp is looked up at the moment of the call, not when the set is built, so a function
    // installed there later is the one that runs.
    std::function<void(Game::Character&, double)> extraDamage = [](Game::Character& user, double amount) { AbilitySeams::FollowUp()(user, amount, 0.0f); };
};
KindSeamSet& KindSeams()
{
    static auto* s = new KindSeamSet();
    return *s;
}

const AbilityKindTuning& KindTuning() { return AbilityKindTuning::Current(); }
Battlefield& KindField() { return Deref(BattlefieldQueries::Current()); }

// The battlefield's own handles, so a routine may keep them across steps.
std::vector<CharacterRef> KindOpponents(Game::Character& user, Vector3 centre, float radius)
{
    return BattlefieldQueries::FindHostileRefsInRange(KindField(), user, centre.x, centre.z, radius);
}

// The living non-allies within the radius of the point, nearest first (equal distances keep the list's order).
std::vector<Game::Character*> KindOpponentsByDistance(Game::Character& user, Vector3 centre, float radius)
{
    // These are plain pointers, unlike the handles of KindOpponents. A routine that keeps the list
    // over a yield has to turn them into handles first, as the jumping chain strike does.
    std::vector<Game::Character*> list = BattlefieldQueries::FindHostilesInRange(KindField(), user, centre.x, centre.z, radius);
    std::stable_sort(list.begin(), list.end(),
                     [centre](Game::Character* a, Game::Character* b) { return FlatDistance(centre, a->GetPosition()) < FlatDistance(centre, b->GetPosition()); });
    return list;
}

// Picks the living non-ally with the most current health on the whole battlefield. The strict
// comparison keeps the first of two equals: with health 80, 120, 120 the second entry wins.
// Distance plays no part, so KindAimAt still has to check the range. Null when nobody qualifies.
Game::Character* KindStrongestOpponent(Game::Character& user)
{
    Game::Character* best = nullptr;
    for (const CharacterRef& c : KindField().characters)
        if (c && c.get() != &user && !c->IsDead && !user.IsAllyOf(*c) && (!best || c->Health > best->Health))
            best = c.get();
    return best;
}

void KindMarker(Game::Character& user, int32_t kind, Vector3 point, float radius) { KindSeams().areaStrike(user, kind, point, radius); }
void KindPush(Game::Character& target, Vector3 force) { AbilitySeams::Push()(target, force); }
// A hit of hit type 3 from an ability; true when it killed the target.
bool KindHit(Game::Character& user, Game::Character& target, int32_t kind, double amount, bool critical = false)
{
    // IsDead is read after the hit, so pass in living targets: one that was dead before would also
    // count as a kill.
    AbilityHit(&user, &target, critical, 3, kind, amount);
    return target.IsDead;
}
void KindPlace(Game::Character& c, Vector3 velocity, Vector3 facing) { CharacterOps::SetPlacement(&c, velocity.x, velocity.y, velocity.z, facing.x, facing.y, facing.z); }
void KindStop(Game::Character& c) { KindPlace(c, Vector3(0, 0, 0), c.Orientation); }
// Prefers the transform's forward, which needs a Mover and a transform; without either, the stored
// orientation is normalised instead.
Vector3 KindForward(const Game::Character& c)
{
    if (c.Mover)
        if (OrvanEngine::Ref<OrvanEngine::Transform> t = c.get_Transform())
            return t->get_forward();
    return c.Orientation.get_normalized();
}
void KindSetLayer(Game::Character& c, int32_t layer)
{
    if (c.Mover)
        Deref(c.get_Transform()).get_gameObject()->set_layer(layer);
}
// The floor of 1 keeps ability damage above zero for a user without equipment: a stat of 0 and a
// factor of 2.5 give 2.5.
double KindPower(Game::Character& c) { return std::max(c.GetEquipmentStatTotal(true), 1.0); }
bool KindHasBonus(Game::Character& c, int32_t id) { return c.GetTotalBonus(id) > 0; }
Vector3 KindTurn(Vector3 v, float degrees) { return OrvanEngine::Quaternion::AngleAxis(degrees, Vector3(0, 1, 0)) * v; }
void KindDecelerate(Vector3& v, float drag, float step)
{
    const float speed = v.get_magnitude();
    v = v.get_normalized() * std::clamp(speed - speed * drag * step, 0.0f, std::numeric_limits<float>::max());
}
// Yielded by the dashes and the volley so that they advance with the physics steps, matching their
// use of fixedDeltaTime. The spin yields null instead and counts deltaTime.
OrvanEngine::Ref<OrvanEngine::ScriptObject> KindFixedStep() { return OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>(); }
Game::Character& KindOwnersHero(Game::Character& c) { return Deref(Deref(c.Owner).get_ActiveCharacter()); }
IGameEvents& KindEvents() { return Deref(ServiceRegistry::get_Events()); }
void KindRaise29(Game::Character& user, int32_t kind, AbilityUseContext& context) { KindEvents().RaiseEffectTriggered(&user, static_cast<SkillKind>(kind), &context); }
Vector3 KindFreePoint(Vector3 point, Vector3 preferred) { return BattlefieldQueries::FindFreePosition(KindField(), point, preferred, 1.0f, 1.0f, 6.0f); }

// Applies a buff to the character through the registry's buff service.
void KindApplyBuff(Game::Character& target, const BuffRef& buff) { BuffService::Current().AddBuff(&target, buff); }
// Adds to the time that is left rather than restarting it: 3 s left plus 10 s gives 13 s.
void KindExtend(const BuffRef& buff, float seconds) { BuffService::Current().SetRemaining(buff, buff->GetRemaining() + seconds); }

// The dash both charge forms start with: the dash layer, the aim's velocity.
Vector3 KindStartDash(Game::Character& user, AbilityUseContext& context)
{
    // The layer stays changed until the routine calls ApplyLayer after its loop. Aim must already
    // have set direction and speed, as a speed of 5 or less would end the dash loop before its
    // first step.
    KindSetLayer(user, KindTuning().DashLayer);
    return context.AimDirection * context.Speed;
}

// Aims at the target if it is within range, otherwise straight ahead; a null target takes the
// second way too. The speed is set in both cases.
void KindAimAt(Game::Character& user, AbilityUseContext& context, Game::Character* target, float range, float speed)
{
    if (target && CharacterDistance(user, *target) <= range)
        context.AimDirection = Flatten(target->GetPosition() - user.GetPosition()).get_normalized();
    else
        context.AimDirection = KindForward(user);
    context.Speed = speed;
}

// Wraps work that needs no waiting as a routine without a yield. f is taken by value so that it
// lives in the coroutine frame; a reference could dangle once the caller's temporary closure is
// gone.
template <class F>
OrvanEngine::Enumerator KindOnce(F f)
{
    f();
    co_return;
}
} // namespace

// Assigning to the returned reference replaces the function for later calls, until Reset. Calling
// an empty std::function would throw std::bad_function_call.
std::function<void(Game::Character&, int32_t, Vector3, float)>& Seams::AreaStrike() { return KindSeams().areaStrike; }
std::function<void(Game::Character&, const VolleyShot&)>& Seams::Launch() { return KindSeams().launch; }
std::function<void(Game::Character&, double)>& Seams::ExtraDamage() { return KindSeams().extraDamage; }
// A newly built set replaces the old one whole, so the replacements are dropped together and the
// defaults return.
void Seams::Reset() { KindSeams() = KindSeamSet(); }

// ---- Kind 1: charge ---------------------------------------------------------------------------

void ChargeAbility::Aim(Game::Character& user, AbilityUseContext& context)
{
    const AbilityKindTuning::Character& t = KindTuning().CharacterSection;
    // The charge goes for the nearest opponent, the dashing chain strike for the one with the most
    // health.
    KindAimAt(user, context, BattlefieldQueries::FindNearestOpponent(KindField(), user), t.AimRange, t.DashSpeed);
}

// Dashes along the aimed direction, pushes opponents on contact and ends in an area strike once
// the speed has run down. The user pointer is not owned, so the character has to outlive the
// routine.
OrvanEngine::Enumerator ChargeAbility::Create(Game::Character& user, int32_t, AbilityUseContext& context)
{
    // The lambda captures nothing and gets its data as parameters, because parameters are copied
    // into the coroutine frame while captures would go with the lambda at the end of this
    // statement. The context travels as a Ref, so the routine holds its own handle to it.
    return [](Game::Character* u, OrvanEngine::Ref<AbilityUseContext> ctx) -> OrvanEngine::Enumerator {
        Game::Character& user = *u;
        AbilityUseContext& context = *ctx;
        const AbilityKindTuning& tuning = KindTuning();
        const AbilityKindTuning::Character& t = tuning.CharacterSection;
        const float radius = t.HitRadius;
        std::unordered_set<Game::Character*> hit;
        const Vector3 direction = context.AimDirection;
        // Bonus 110 leaves a follower at the starting point, tied to the entry in slot 1 and
        // limited by the charge's own SummonLimit, so it has to come before the dash.
        if (KindHasBonus(user, 110))
            SummonAbility::Summon(user, user.GetAbilityBySlot(1), t.SummonLimit, user.GetPosition());
        const bool criticalExtra = KindHasBonus(user, 107);
        Vector3 velocity = KindStartDash(user, context);
        const float step = OrvanEngine::Time::get_fixedDeltaTime();
        bool struck = false;
        // The speed limit is 5, since 5 squared is 25. The loop also ends right after the strike,
        // through struck.
        while (velocity.get_sqrMagnitude() > 25.0f && !struck)
        {
            const float squaredAtStart = velocity.get_sqrMagnitude();
            KindPlace(user, velocity, velocity.get_normalized());
            // A nonzero Acceleration takes the place of the drag; the two are not combined.
            if (context.Acceleration != 0)
                velocity = Vector3::ClampMagnitude(velocity, std::clamp(velocity.get_magnitude() + context.Acceleration * step, 0.0f,
                                                                       std::numeric_limits<float>::max()));
            else
                KindDecelerate(velocity, t.Drag, step);
            // insert reports whether the target is new, so an opponent inside the radius for ten
            // steps is pushed on the first one only. The push follows the aimed direction and
            // grows with the speed left after this step's slowdown.
            for (const CharacterRef& target : KindOpponents(user, user.GetPosition(), radius))
                if (hit.insert(target.get()).second)
                    KindPush(*target, direction.get_normalized() * t.PushFactor * velocity.get_magnitude());
            // Uses the speed the step began with. A start at 6 gives 36 and flies on to the next
            // fixed step; a start at 5.2 gives 27.04 and falls through to the strike.
            if (squaredAtStart >= 30.0f)
            {
                co_yield KindFixedStep();
                continue;
            }
            // The end strike.
            const float strikeRadius = radius * t.StrikeFactor;
            KindMarker(user, 1, user.GetPosition(), strikeRadius);
            double damage = KindPower(user) * (user.IsHero ? tuning.HeroSection.ChargeDamageFactor : t.DamageFactor);
            // An owned companion strikes with the stat of its owner's active hero instead of its
            // own power, and the factors above do not apply.
            if (user.IsCompanion && user.Owner)
                damage = KindOwnersHero(user).ComputeStat(true);
            // Collected once before the first push, so neither the pushes nor the deaths below
            // change who is struck or the count reported afterwards.
            const std::vector<CharacterRef> targets = KindOpponents(user, user.GetPosition(), strikeRadius);
            for (const CharacterRef& target : targets)
            {
                KindPush(*target, FlatDirection(user.GetPosition(), target->GetPosition()) * (KindHasBonus(user, 116) ? t.StrongPushFactor : t.EndPushFactor));
                const bool killed = KindHit(user, *target, 1, damage);
                // Runs once per target struck: with bonus 107 and three targets there are three
                // follow-up calls.
                if (criticalExtra)
                    KindSeams().extraDamage(user, damage * tuning.FollowUpFactor107);
                if (killed)
                    ++context.KillCount;
            }
            context.TargetCount = static_cast<int32_t>(targets.size());
            // Raised once after the last hit, when KillCount and TargetCount are final for this
            // strike.
            KindRaise29(user, 1, context);
            struck = true;
        }
        // Without this the user would stay on the dash layer. The yield after it lets one more
        // fixed step pass before the routine ends.
        user.ApplyLayer();
        co_yield KindFixedStep();
    }(&user, OrvanEngine::Ref<AbilityUseContext>(&context));
}

// ---- Kind 9: shockwave ------------------------------------------------------------------------

OrvanEngine::Enumerator ShockwaveAbility::Create(Game::Character& user, int32_t, AbilityUseContext& context)
{
    return [](Game::Character* u, OrvanEngine::Ref<AbilityUseContext> ctx) -> OrvanEngine::Enumerator {
        Game::Character& user = *u;
        const AbilityKindTuning::Shockwave& t = KindTuning().ShockwaveSection;
        // Read without the floor of KindPower, so an equipment stat of 0 gives a damage of 0 here.
        const double damage = user.GetEquipmentStatTotal(true) * t.DamageFactor;
        for (const CharacterRef& target : KindOpponents(user, user.GetPosition(), t.Radius))
        {
            KindPush(*target, FlatDirection(user.GetPosition(), target->GetPosition()) * t.Force);
            if (KindHit(user, *target, 9, damage))
                ++ctx->KillCount;
        }
        // The inner wait has to be stepped by hand: what it yields is passed on to whoever drives
        // this routine. The same pattern serves the other pauses.
        OrvanEngine::Enumerator wait = WaitRoutine::Create(t.Recovery);
        while (wait->MoveNext())
            co_yield wait->get_Current();
    }(&user, OrvanEngine::Ref<AbilityUseContext>(&context));
}

// ---- Kind 10: chain strike --------------------------------------------------------------------

std::vector<Game::Character*> ChainStrikeAbility::FindTargets(Game::Character& user, Battlefield&)
{
    const AbilityKindTuning::Chain& t = KindTuning().ChainSection;
    return KindOpponentsByDistance(user, user.GetPosition(), KindHasBonus(user, 111) ? t.LargerRadius : t.Radius);
}

void ChainStrikeAbility::Aim(Game::Character& user, AbilityUseContext& context)
{
    // Prototype 9 uses the jumping form, which needs no direction or speed, just somebody to jump
    // to; with nobody in reach the use is cancelled. Create tests the same number, and the two
    // tests have to agree, or a dash would start without an aim.
    if (user.Prototype && user.get_PrototypeNumber() == 9)
    {
        context.TargetCount = static_cast<int32_t>(FindTargets(user, KindField()).size());
        if (context.TargetCount == 0)
            context.Cancelled = true;
        return;
    }
    const AbilityKindTuning::Chain& t = KindTuning().ChainSection;
    KindAimAt(user, context, KindStrongestOpponent(user), t.AimRange, t.Speed);
}

// Works out the damage of the whole strike; the routines divide it by strikeCount and raise the
// share to at least 1. extraCount is 0 here, so a non-companion gets power times ValueA: power 200
// and a ValueA of 3 give 600, or 120 a hit over 5 strikes. A companion takes the stat of its
// owner's hero and so needs an owner.
ChainStrikeAbility::Damage ChainStrikeAbility::ComputeDamage(Game::Character& user)
{
    const AbilityKindTuning::Chain& t = KindTuning().ChainSection;
    Damage d;
    d.base = t.ValueA;
    d.factor = t.ValueB;
    d.extraCount = 0;
    d.strikeCount = t.StrikeCount + d.extraCount;
    if (!user.IsCompanion)
    {
        d.total = KindPower(user) * (d.base + d.factor * d.extraCount);
        d.amount = d.total;
        d.bonus = d.amount - d.total;
    }
    else
    {
        d.total = KindOwnersHero(user).ComputeStat(true);
        d.amount = d.total;
        d.bonus = 0;
    }
    return d;
}

// Puts the attacker's on-hit modifiers on the target, one effect per record: 119 is scaled by the
// equipment stat, 89 carries its plain value. Both forms call it just before their first hit on a
// target and not again for that target.
void ChainStrikeAbility::ApplyOnHitEffects(Game::Character& attacker, Game::Character& target)
{
    BuffService& buffs = BuffService::Current();
    std::vector<ModifierRecord> effects;
    attacker.CollectModifiers(119, effects);
    for (const ModifierRecord& e : effects)
        buffs.ApplyEffect(&target, 119, BuffSource::Of(e), &attacker, 0.0f, e.Entry.value * attacker.GetEquipmentStatTotal(true));
    // Empties the shared list so that no 119 record can be applied again as an 89 effect.
    effects.clear();
    attacker.CollectModifiers(89, effects);
    for (const ModifierRecord& e : effects)
        buffs.ApplyEffect(&target, 89, BuffSource::Of(e), &attacker, 0.0f, e.Entry.value);
}

// Chooses between two forms: prototype 9 jumps from target to target at intervals, while other
// users dash in a line and hit what they pass. Both share ComputeDamage, the on-hit effects and
// the kind number 10.
OrvanEngine::Enumerator ChainStrikeAbility::Create(Game::Character& user, int32_t, AbilityUseContext& context)
{
    if (user.Prototype && user.get_PrototypeNumber() == 9)
        return [](Game::Character* u, OrvanEngine::Ref<AbilityUseContext> ctx) -> OrvanEngine::Enumerator {
            Game::Character& user = *u;
            AbilityUseContext& context = *ctx;
            const AbilityKindTuning& tuning = KindTuning();
            const AbilityKindTuning::Chain& t = tuning.ChainSection;
            {
                // The targets are gathered after this pause, so the list and TargetCount may
                // differ from what Aim counted.
                OrvanEngine::Enumerator wait = WaitRoutine::Create(0.01f);
                while (wait->MoveNext())
                    co_yield wait->get_Current();
            }
            const Damage d = ComputeDamage(user);
            const bool effect119 = KindHasBonus(user, 119);
            const bool bonus111 = KindHasBonus(user, 111);
            const double perHit = std::max(d.amount / d.strikeCount, 1.0);
            std::vector<CharacterRef> targets;
            // The list is kept over many yields, so the pointers are exchanged for handles; a
            // character for which no handle is found is left out.
            for (Game::Character* c : FindTargets(user, KindField()))
                if (CharacterRef r = CombatOps::FindRef(c))
                    targets.push_back(r);
            // With effect 119 the strikes land on the nearest target alone. Once it is dead, the
            // remaining jumps pass by without a wait.
            const CharacterRef fixed = effect119 && !targets.empty() ? targets.front() : nullptr;
            context.TargetCount = static_cast<int32_t>(targets.size());
            std::unordered_map<Game::Character*, int32_t> hitCounts;
            // Under bonus 111 the number of jumps follows the targets, but perHit is still divided
            // by strikeCount: 600 over 5 strikes is 120, and 8 targets mean 8 jumps worth 120 each
            // before the factors below.
            const int32_t jumps = bonus111 ? static_cast<int32_t>(targets.size()) : d.strikeCount;
            int32_t cursor = 0;
            for (int32_t jump = 0; jump < jumps; ++jump)
            {
                CharacterRef target;
                if (fixed)
                    target = fixed;
                else if (!targets.empty())
                {
                    // The cursor moves on before it is used, so targets A, B, C are visited as B,
                    // C, A, B while they live. Wrapping by the current size keeps the index valid
                    // after deaths have shortened the list.
                    cursor = (cursor + 1) % static_cast<int32_t>(targets.size());
                    target = targets[static_cast<size_t>(cursor)];
                }
                CharacterOps::SetTarget(&user, target.get(), Vector3(0, 0, 0));
                if (!target)
                    co_return;
                // The target may have died during a wait. The jump is then used up without an
                // event or a pause.
                if (target->IsDead)
                    continue;
                // x drawn before z whatever order the compiler gives a call's arguments.
                const float offsetX = OrvanEngine::Random::Range(-1.0f, 1.0f);
                Vector3 offset(offsetX, 0, OrvanEngine::Random::Range(-1.0f, 1.0f));
                // Starts from a random direction at the user's attack range from the target. The
                // free position found for it can lie elsewhere, so the facing below is worked out
                // from landing.
                const Vector3 landing = KindFreePoint(Flatten(target->GetPosition()) + offset.get_normalized() * user.GetAttackRange(true),
                                                      user.GetPosition() - target->GetPosition());
                if (user.Mover)
                    Deref(user.get_Transform()).set_position(landing);
                KindPlace(user, Vector3(0, 0, 0), Flatten(target->GetPosition() - landing).get_normalized());
                // A new target starts with a count of 0, and a power of 0 gives 1, so the first
                // hit has full strength. With perHit 120 and a RepeatFactor of 0.5, three hits on
                // one target are worth 120, 60 and 30.
                int32_t& earlier = hitCounts[target.get()];
                double amount = perHit * std::pow(static_cast<double>(t.RepeatFactor), earlier);
                if (earlier == 0)
                    ApplyOnHitEffects(user, *target);
                if (user.IsHero)
                    amount *= tuning.HeroSection.ChainFactor;
                KindMarker(user, 10, user.GetPosition(), t.StrikeRadius);
                const bool killed = KindHit(user, *target, 10, amount);
                ++earlier;
                if (effect119)
                    KindSeams().extraDamage(user, amount * tuning.FollowUpFactor119);
                // Cleared on each jump so that the event below reports this jump alone, while
                // KillCount keeps adding up.
                context.Killed = false;
                if (killed)
                {
                    ++context.KillCount;
                    context.LastKillPosition = target->GetPosition();
                    context.Killed = true;
                    const auto at = std::find(targets.begin(), targets.end(), target);
                    const int32_t removed = static_cast<int32_t>(at - targets.begin());
                    // With A, B, C and the cursor at 1 on B, erasing B leaves A, C and the cursor
                    // goes back to 0, so the next step forward reaches C. Without the correction C
                    // would be passed over for A.
                    targets.erase(at);
                    // The next jump still takes the entry after the one that fell.
                    if (removed <= cursor)
                        --cursor;
                    CharacterOps::SetTarget(&user, nullptr, Vector3(0, 0, 0));
                }
                KindRaise29(user, 10, context);
                OrvanEngine::Enumerator wait = WaitRoutine::Create(t.JumpInterval);
                while (wait->MoveNext())
                    co_yield wait->get_Current();
            }
        }(&user, OrvanEngine::Ref<AbilityUseContext>(&context));

    // The dashing form makes one pass along the aimed line and hits a target at most once, however
    // many steps it stays in reach.
    return [](Game::Character* u, OrvanEngine::Ref<AbilityUseContext> ctx) -> OrvanEngine::Enumerator {
        Game::Character& user = *u;
        AbilityUseContext& context = *ctx;
        const AbilityKindTuning& tuning = KindTuning();
        const AbilityKindTuning::Chain& t = tuning.ChainSection;
        std::unordered_set<Game::Character*> hit;
        Vector3 velocity = KindStartDash(user, context);
        const Damage d = ComputeDamage(user);
        const bool critOn = KindHasBonus(user, 111);
        const float critChance = user.GetModifier(111);
        const double perHit = std::max(d.amount / d.strikeCount, 1.0) * (user.IsHero ? tuning.HeroSection.ChainFactor : t.Factor);
        const float step = OrvanEngine::Time::get_fixedDeltaTime();
        while (velocity.get_sqrMagnitude() > 25.0f)
        {
            KindPlace(user, velocity, velocity.get_normalized());
            KindDecelerate(velocity, t.Drag, step);
            KindMarker(user, 10, user.GetPosition(), t.StrikeRadius);
            const std::vector<CharacterRef> targets = KindOpponents(user, user.GetPosition(), t.StrikeRadius);
            context.TargetCount = static_cast<int32_t>(targets.size());
            for (const CharacterRef& target : targets)
            {
                if (!hit.insert(target.get()).second)
                    continue;
                // The random number is drawn only when bonus 111 is held, as && stops early. A
                // chance of 0.3 turns a draw of 0.25 into a critical hit.
                const bool critical = critOn && critChance >= OrvanEngine::Random::get_value();
                const double amount = critical ? perHit * user.GetCritMultiplier(true) : perHit;
                context.Critical = critical;
                ApplyOnHitEffects(user, *target);
                // A survivor is pushed along the dash in proportion to the speed left; a killed
                // target is not pushed.
                if (KindHit(user, *target, 10, amount, critical))
                    ++context.KillCount;
                else
                    KindPush(*target, velocity.get_normalized() * t.PushFactor * velocity.get_magnitude());
                // Raised per target and not per step, so Critical in the context describes the
                // target just hit.
                KindRaise29(user, 10, context);
            }
            co_yield KindFixedStep();
        }
        // The loop has no other way out than its speed test, so the dash layer is given up here
        // once the user is slow enough.
        user.ApplyLayer();
    }(&user, OrvanEngine::Ref<AbilityUseContext>(&context));
}

// ---- Kind 2: spin -----------------------------------------------------------------------------

namespace
{
// The user's spin perk marks each opponent it reaches: a holding buff of its
// own stat from the user, for the perk definition's duration.
constexpr int32_t kSpinMarkEffect = 93;
// Builds a new buff on each call, with the user as caster and in both parts of the source. If no
// definition is found for the effect, the duration is 0.
void MarkSpinTarget(Character& user, Character& target)
{
    auto mark = std::make_shared<Buff>();
    mark->Stat = kSpinMarkEffect;
    mark->Source = BuffSource{&user, &user};
    mark->Caster = &user;
    const ModifierDefinition* definition = ModifierDefinitions::Find(kSpinMarkEffect);
    mark->Duration = definition ? definition->Duration : 0.0f;
    mark->Value = 1;
    mark->Holds = true;
    BuffService::Current().AddBuff(&target, mark);
}
} // namespace

// Spins for a set time split into hitCount windows and strikes an opponent in reach once per
// window. With 1.5 s and 3 hits a window lasts 0.5 s, and a damage of 300 is dealt as 100 a hit.
// Strikes come before the timers advance, so the first ones land in the first frame.
OrvanEngine::Enumerator SpinAbility::Create(Game::Character& user, int32_t, AbilityUseContext& context)
{
    return [](Game::Character* u, OrvanEngine::Ref<AbilityUseContext> ctx) -> OrvanEngine::Enumerator {
        Game::Character& user = *u;
        AbilityUseContext& context = *ctx;
        const AbilityKindTuning& tuning = KindTuning();
        const AbilityKindTuning::Spin& t = tuning.SpinSection;
        const bool bonus106 = KindHasBonus(user, 106), bonus108 = KindHasBonus(user, 108);
        float duration = bonus108 ? t.LongDuration : t.Duration;
        float radius = t.Radius;
        int32_t hitCount = t.HitCount;
        // Bonus 106 raises duration and hit count to their minimums and leaves larger values
        // alone. A held 106 buff is lengthened by that minimum duration plus BuffExtension.
        if (bonus106)
        {
            duration = std::max(duration, t.ExtendedMinimumDuration);
            hitCount = std::max(hitCount, t.ExtendedMinimumHitCount);
            if (BuffRef held = BuffService::Current().FindEffect(&user, 106))
                KindExtend(held, t.BuffExtension + t.ExtendedMinimumDuration);
        }
        double damage = KindPower(user) * (user.IsEnemy ? tuning.HeroSection.SpinDamageFactor : t.OtherDamageFactor);
        // An owned companion uses the hero's stat as its damage and reaches a quarter less far: a
        // radius of 4 becomes 3.
        if (user.IsCompanion && user.Owner)
        {
            damage = KindOwnersHero(user).ComputeStat(true);
            radius *= 0.75f;
        }
        const float knockback = bonus108 ? t.KnockbackForce : 0.0f;
        // Has to come before the two divisions by hitCount below, which a tuned count of 0 would
        // break.
        hitCount = std::max(hitCount, 1);
        const double perHit = damage / hitCount;
        const float totalAngle = static_cast<float>(hitCount) * 360.0f;
        std::unordered_set<Game::Character*> hit;
        CountdownTimer durationTimer(duration), tickTimer(duration / static_cast<float>(hitCount));
        const Vector3 startForward = KindForward(user);
        int32_t ticks = 0;
        while (true)
        {
            // Tested before the strikes, so no hit is dealt once the time is up. Knockback is
            // above 0 only with bonus 108, so the user turns to a new target only with that bonus
            // and the field's flag.
            if (durationTimer.get_IsFinished())
            {
                Battlefield& field = KindField();
                if (knockback > 0 && field.autoFaceAfterSpin)
                    CharacterOps::SetTarget(&user, field.FindNearestFlaggedEnemy(user, false), Vector3(0, 0, 0));
                break;
            }
            KindMarker(user, 2, user.GetPosition(), radius);
            for (const CharacterRef& target : KindOpponents(user, user.GetPosition(), radius))
            {
                if (hit.count(target.get()))
                    continue;
                std::vector<ModifierRecord> effects;
                user.CollectModifiers(kSpinMarkEffect, effects);
                if (!effects.empty())
                    MarkSpinTarget(user, *target);
                effects.clear();
                user.CollectModifiers(94, effects);
                bool critical = false;
                if (!effects.empty())
                {
                    if (effects.size() > 1)
                        LogWarning("The spin reads the first of several critical-chance effects.");
                    // Drawn per target, so one window can mix critical and plain hits. A value of
                    // 0.25 makes about a quarter of them critical.
                    critical = OrvanEngine::Random::Range(0.0f, 1.0f) <= effects.front().Entry.value;
                }
                const double amount = critical ? perHit * user.GetCritMultiplier(true) : perHit;
                const bool killed = KindHit(user, *target, 2, amount, critical);
                hit.insert(target.get());
                if (killed)
                    ++context.KillCount;
                else if (knockback > 0)
                    KindPush(*target, FlatDirection(user.GetPosition(), target->GetPosition()) * knockback);
            }
            if (t.Visual)
            {
                // The angle comes from the overall progress, not from adding up frames, so
                // rounding errors do not build up. Three hits mean 1080 degrees over the whole
                // spin.
                const float angle = Easing::Evaluate(0, durationTimer.get_Progress()) * totalAngle;
                const Vector3 facing = KindTurn(startForward, angle);
                KindPlace(user, user.Position, facing);
            }
            const float frame = OrvanEngine::Time::get_deltaTime();
            durationTimer.Tick(frame);
            tickTimer.Tick(frame);
            // The limit on ticks stops further events after the last window, whatever rounding
            // does to the timers. Clearing the set opens the next window, in which the same
            // opponents can be struck again.
            if (tickTimer.get_IsFinished() && ticks < hitCount)
            {
                ++ticks;
                tickTimer.Restart();
                hit.clear();
                KindRaise29(user, 2, context);
            }
            co_yield nullptr;
        }
    }(&user, OrvanEngine::Ref<AbilityUseContext>(&context));
}

// ---- Kind 12: spin volley ---------------------------------------------------------------------

std::vector<Vector3> SpinVolleyAbility::FanDirections(Vector3 start, int32_t count, float arc)
{
    std::vector<Vector3> out;
    // Catches zero and negative counts before the division below.
    if (count <= 0)
        return out;
    // The first direction lies half the arc to one side and the rest follow at equal steps: an arc
    // of 90 with 3 shots gives turns of 45, 15 and -15 degrees.
    const float spacing = arc / static_cast<float>(count);
    for (int32_t i = 0; i < count; ++i)
        out.push_back(KindTurn(start, arc * 0.5f - spacing * static_cast<float>(i)));
    return out;
}

// Turns the user while firing one fan of shots, then stops and waits. The angle is scaled for a
// full turn over the whole duration, but the loop leaves at three quarters of it.
OrvanEngine::Enumerator SpinVolleyAbility::Create(Game::Character& user)
{
    return [](Game::Character* u) -> OrvanEngine::Enumerator {
        Game::Character& user = *u;
        const AbilityKindTuning::Volley& t = KindTuning().VolleySection;
        KindStop(user);
        CountdownTimer timer(t.Duration);
        const Vector3 start = KindForward(user);
        int32_t fired = 0;
        constexpr float kThreshold = 0.75f;
        while (!timer.get_IsFinished())
        {
            const float angle = Easing::Evaluate(5, timer.get_Progress()) * 360.0f;
            KindPlace(user, user.Position, KindTurn(start, -angle));
            timer.Tick(OrvanEngine::Time::get_fixedDeltaTime());
            // The first step with an angle above 0 releases the whole fan; later steps find fired
            // raised and only turn the user.
            if (fired == 0 && angle > 0)
                for (Vector3 direction : FanDirections(start, t.Count, t.Arc))
                {
                    // The shot starts one unit out from the user at a fixed height. AimOffset is
                    // added to the direction afterwards, so it tilts the flight and not the
                    // starting point.
                    Vector3 origin = user.GetPosition() + direction;
                    origin.y = 1.5f;
                    direction.y += t.AimOffset;
                    const double damage = KindPower(user) * t.DamageFactor;
                    VolleyShot shot{origin, direction, damage, OrvanEngine::Random::Range(t.RangeMin, t.RangeMax), t.ProjectileKind, t.PayloadValue};
                    KindSeams().launch(user, shot);
                    ++fired;
                }
            if (timer.get_Progress() >= kThreshold)
                break;
            co_yield KindFixedStep();
        }
        KindStop(user);
        OrvanEngine::Enumerator wait = WaitRoutine::Create(t.AfterPause);
        while (wait->MoveNext())
            co_yield wait->get_Current();
    }(&user);
}

// ---- Kind 14: summon --------------------------------------------------------------------------

void SummonAbility::Summon(Game::Character& owner, const AbilityEntryRef& entry, int32_t limit, Vector3 position)
{
    Battlefield& field = KindField();
    const float now = OrvanEngine::Time::get_time();
    int32_t count = 0;
    Game::Character* oldest = nullptr;
    float oldestLife = 0;
    // Counts the living followers that came from the same entry and remembers the one with the
    // least time left. A null entry matches nothing, so then nothing is counted or removed.
    for (const CharacterRef& c : field.characters)
    {
        if (!c || c->IsDead || !c->Prototype || c->get_Kind() != CharacterKind::Follower || !entry || c->ExtraReference != entry)
            continue;
        ++count;
        const float life = c->ExpiryTime - now;
        // Lives of 8, 3 and 5 s select the 3. A follower with no time left is kept as the choice
        // just until one with a positive life turns up.
        if (!oldest || (life > 0 && (oldestLife <= 0 || life < oldestLife)))
        {
            oldest = c.get();
            oldestLife = life;
        }
    }
    // Makes room for the new follower by removing at most one per call. It waits until the loop is
    // done, so the character list is not changed while it is being walked.
    if (count >= limit && oldest)
        FloorOps::RemoveCharacter(oldest);
    const AbilityKindTuning::Summon& t = KindTuning().SummonSection;
    SpawningData data;
    data.Prototype = Deref(ServiceRegistry::get_CharacterPrototypes()).Get(t.Prototype);
    data.Level = t.SpawnParameter;
    data.PositionX = position.x;
    data.PositionY = position.y;
    data.PositionZ = position.z;
    data.Extra = 1;
    // Reads the prototype stored above, so that assignment has to come first. The result also sets
    // how long the buffs below last.
    data.Lifetime = owner.ScaleByModifier54(*data.Prototype);
    data.ExtraReference = entry;
    CharacterRef minion = AbilitySeams::Spawn()(data);
    // A failed spawn ends here, before a buff could refer to a missing minion; a follower removed
    // above is not brought back.
    if (!minion)
        return;
    // The minion gets the summoner's own Owner, not the summoner itself.
    minion->Owner = owner.Owner;
    minion->IsSummoned = true;
    // The link is put on the summoner and refers to the minion. Its duration equals the minion's
    // lifetime, so both are set to run out together.
    auto link = std::make_shared<Buff>();
    link->Tag = KindTuning().SummonLinkTag;
    link->Target = minion.get();
    link->Duration = data.Lifetime;
    KindApplyBuff(owner, link);
    // A maximum health of 1000 and a modifier of 0.02 give 20 a second. The amount is fixed at the
    // summon and does not follow later changes of health.
    if (owner.GetTotalBonus(117) >= 1)
    {
        auto share = std::make_shared<Buff>();
        share->EffectId = 117;
        share->Target = minion.get();
        share->DamagePerSecond = owner.GetMaxHealth(true) * owner.GetModifier(117);
        share->Duration = data.Lifetime;
        KindApplyBuff(owner, share);
    }
}

OrvanEngine::Enumerator SummonAbility::Create(Game::Character& user, int32_t)
{
    return [](Game::Character* u) -> OrvanEngine::Enumerator {
        Game::Character& user = *u;
        const AbilityKindTuning::Summon& t = KindTuning().SummonSection;
        KindPlace(user, Vector3(0, 0, 0), user.Orientation);
        for (int32_t i = 0; i < t.Count; ++i)
        {
            const Vector3 p = Flatten(user.GetPosition());
            Vector3 point;
            // A target in range puts the point 1.25 beyond it as seen from the user: with the user
            // at x 0 and the target at x 4, the point is x 5.25.
            if (user.Target && CharacterDistance(user, *user.Target) <= t.Range)
            {
                const Vector3 target = Flatten(user.Target->GetPosition());
                point = target + (target - p).get_normalized() * 1.25f;
            }
            else
            {
                // Without a usable target the point lies ahead, shifted by up to 1.5 along x and z
                // so that several followers are spread out.
                point = p + KindForward(user) * t.DashDistance;
                point.x += OrvanEngine::Random::Range(-1.5f, 1.5f);
                point.z += OrvanEngine::Random::Range(-1.5f, 1.5f);
            }
            point = KindFreePoint(point, user.GetPosition() - point);
            AbilityEntryRef entry = user.GetAbilityBySlot(14);
            // The limit is one above the entry's level: level 2 allows 3 living followers, and a
            // fourth summon removes one first.
            Summon(user, entry, (entry ? entry->Level : 0) + 1, point);
            // With several followers this pause also comes after the last one, ahead of the final
            // wait.
            if (t.Count > 1 && t.Interval > 0)
            {
                OrvanEngine::Enumerator wait = WaitRoutine::Create(t.Interval);
                while (wait->MoveNext())
                    co_yield wait->get_Current();
            }
        }
        OrvanEngine::Enumerator wait = WaitRoutine::Create(t.FinalWait);
        while (wait->MoveNext())
            co_yield wait->get_Current();
    }(&user);
}

// ---- Kinds 16, 29, 30, 31, 32, 33: buffs, the shared routine and the blast ------------------------

OrvanEngine::Enumerator SelfBuffAbility::Create(Game::Character& user, int32_t)
{
    // Adds a new buff on each use without looking for a held one, unlike the stat buff and the
    // tagged buff.
    return KindOnce([u = &user] {
        const AbilityKindTuning::Buff& t = KindTuning().SelfBuffSection;
        auto b = std::make_shared<Buff>();
        b->Stat = 11;
        b->Value = t.Value;
        b->Duration = t.Duration;
        KindApplyBuff(*u, b);
    });
}

OrvanEngine::Enumerator TwinBuffAbility::Create(Game::Character& user, int32_t)
{
    // Two separate buffs with the same duration; the first fills Stat, the second SecondStat, each
    // with its own value.
    return KindOnce([u = &user] {
        const AbilityKindTuning::Buff& t = KindTuning().TwinBuffSection;
        auto first = std::make_shared<Buff>();
        first->Stat = 2;
        first->Value = t.Value;
        first->Duration = t.Duration;
        KindApplyBuff(*u, first);
        auto second = std::make_shared<Buff>();
        second->SecondStat = 4;
        second->Value = t.SecondValue;
        second->Duration = t.Duration;
        KindApplyBuff(*u, second);
    });
}

OrvanEngine::Enumerator StatBuffAbility::Create(Game::Character& user, int32_t)
{
    return KindOnce([u = &user] {
        const AbilityKindTuning::Buff& t = KindTuning().StatBuffSection;
        // A held buff is lengthened and the early return keeps a second one from being added
        // beside it.
        if (BuffRef held = BuffService::Current().FindEffect(u, kStat))
        {
            KindExtend(held, t.Duration);
            return;
        }
        auto b = std::make_shared<Buff>();
        b->EffectId = kStat;
        b->Target = u;
        b->Duration = t.Duration;
        KindApplyBuff(*u, b);
    });
}

// The Game:: in front of BlastAbility matters: without it the name would mean the class of this
// namespace, which is kind 33.
OrvanEngine::Enumerator SharedRoutineAbility::Create(Game::Character& user, int32_t level, AbilityUseContext& context)
{
    // The shared routine of the older kinds: the blast with its default amount.
    return Game::BlastAbility::Run(&user, level, context.Record);
}

OrvanEngine::Enumerator TaggedBuffAbility::Create(Game::Character& user, int32_t)
{
    return KindOnce([u = &user] {
        const AbilityKindTuning& tuning = KindTuning();
        // Follows the rule of the stat buff but searches by tag, so the tag set below has to be
        // the same one, or each use would add another buff.
        if (BuffRef held = BuffService::Current().FindByTag(u, tuning.TaggedBuffId))
        {
            KindExtend(held, tuning.TaggedBuffSection.Duration);
            return;
        }
        auto b = std::make_shared<Buff>();
        b->Tag = tuning.TaggedBuffId;
        b->Caster = u;
        b->Duration = tuning.TaggedBuffSection.Duration;
        b->Stat = 32;
        b->Value = tuning.TaggedBuffSection.Value;
        KindApplyBuff(*u, b);
    });
}

OrvanEngine::Enumerator BlastAbility::Create(Game::Character& user, int32_t)
{
    return KindOnce([u = &user] {
        const AbilityKindTuning::Blast& t = KindTuning().BlastSection;
        // The area lies behind the active character, while damage and the choice of opponents go
        // by the user, who may be somebody else. With that character at z 10 facing +z and a
        // BackDistance of 2, the centre is at z 8.
        Game::Character& hero = Deref(FloorState::GetActiveCharacter());
        const Vector3 at = hero.GetPosition() - hero.Orientation * t.BackDistance;
        const double damage = u->ComputeStat(true) * t.DamageFactor;
        // No effect prefab in the data: the blast strikes where its area would stand.
        for (const CharacterRef& target : KindOpponents(*u, at, t.AreaA))
            KindHit(*u, *target, 33, damage);
        KindMarker(*u, 33, at, t.AreaA);
    });
}

// Entries already stored under these numbers are overwritten and others stay. A number here has to
// match the kind its routine passes to its hits and events. The lambdas fit factories with fewer
// parameters to the common signature.
void AddTo(std::map<int32_t, Factory>& t)
{
    t[1] = &ChargeAbility::Create;
    t[2] = &SpinAbility::Create;
    t[9] = &ShockwaveAbility::Create;
    t[10] = &ChainStrikeAbility::Create;
    t[12] = [](Game::Character& u, int32_t, AbilityUseContext&) { return SpinVolleyAbility::Create(u); };
    t[14] = [](Game::Character& u, int32_t level, AbilityUseContext&) { return SummonAbility::Create(u, level); };
    t[16] = [](Game::Character& u, int32_t level, AbilityUseContext&) { return SelfBuffAbility::Create(u, level); };
    t[29] = [](Game::Character& u, int32_t level, AbilityUseContext&) { return TwinBuffAbility::Create(u, level); };
    t[30] = [](Game::Character& u, int32_t level, AbilityUseContext&) { return StatBuffAbility::Create(u, level); };
    t[31] = &SharedRoutineAbility::Create;
    t[32] = [](Game::Character& u, int32_t level, AbilityUseContext&) { return TaggedBuffAbility::Create(u, level); };
    t[33] = [](Game::Character& u, int32_t level, AbilityUseContext&) { return BlastAbility::Create(u, level); };
}
} // namespace AbilityKinds
} // namespace Game
