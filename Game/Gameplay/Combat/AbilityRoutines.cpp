/*
 * Runs character abilities as coroutines that move the caster, hit or push targets, add buffs and
 * spawn helpers over several frames. Each Run hands its arguments to a coroutine, which reads its
 * numbers from the shared AbilityTuning and finds targets through the current Battlefield. Pushes,
 * follow-ups, spawns, summon picks and action starts go through one shared set of replaceable
 * functions, so their behaviour can be swapped without touching the routines. Moving abilities set
 * a velocity, yield until the next physics step and bring the caster to a stop before they go on
 * to their closing steps.
 */
#include "Game/Gameplay/Combat/AbilityRoutines.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Combat/StatusWatcher.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"

namespace Game
{
using OrvanEngine::Vector3;

AbilityTuning& AbilityTuning::Current()
{
    // Created on first use and not deleted, so references held by suspended routines stay valid
    // until the process ends. Routines keep such references across yields, so a tuning change can
    // reach one that is already running.
    static auto* tuning = new AbilityTuning();
    return *tuning;
}

namespace
{
// The battlefield's own handle of a character (routines keep it across their steps).
CharacterRef RefOf(Character* c)
{
    // Searches the battlefield first, then the game model, so a character that is listed only in
    // the model still gets a handle. A character in neither list gives null, which callers must
    // check for or pass on.
    if (Battlefield* field = BattlefieldQueries::Current())
        for (const CharacterRef& r : field->characters)
            if (r.get() == c)
                return r;
    if (auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game()))
        for (const CharacterRef& r : model->characters)
            if (r.get() == c)
                return r;
    return nullptr;
}

// The default behaviour of each replaceable step. The initialisers double as the reset state,
// since AbilitySeams::Reset assigns a freshly built set.
struct RoutineSeamSet
{
    std::function<void(Character&, Vector3)> push = [](Character& target, Vector3 v) {
        // A push is handed to the coroutine service as a HitRecord with no delay, instead of
        // moving the target here. A target without a handle is not pushed.
        CharacterRef ref = RefOf(&target);
        if (!ref)
            return;
        Deref(ServiceRegistry::get_Coroutines()).RunDelayedOn(target, std::make_shared<HitRecord>(ref, nullptr, v.x, v.y, v.z), 0.0f);
    };
    // The fight's follow-up operation takes this over; until then a follow-up does nothing.
    std::function<void(Character&, double, float)> followUp = [](Character&, double, float) {};
    std::function<CharacterRef(const SpawningData&)> spawn = [](const SpawningData& data) { return CharacterSpawner::Spawn(data); };
    std::function<std::shared_ptr<CharacterPrototype>(int32_t, int32_t)> pickSummon = [](int32_t side, int32_t category) -> std::shared_ptr<CharacterPrototype> {
        CharacterPrototypeRegistry& registry = Deref(ServiceRegistry::get_CharacterPrototypes());
        const FloorState* floor = Deref(BattlefieldQueries::Current()).floorState;
        // Block set 0 stands in when there is no floor or the floor has no definition. The
        // battlefield itself must exist, and a pick that yields no id returns null instead of a
        // prototype.
        const int32_t blockSet = floor && floor->definition ? floor->definition->get_EnvironmentKind() : 0;
        NullableText id = registry.PickRandomIdForBlockSet(side, static_cast<CharacterCategory>(category), blockSet);
        return id ? registry.Get(*id) : nullptr;
    };
    std::function<void(Character&, int32_t)> startAction = [](Character& c, int32_t action) {
        if (OrvanEngine::Ref<CombatService> combat = ServiceRegistry::get_CombatService())
            combat->StartAction(c, action, nullptr, 0.0f);
    };
};
RoutineSeamSet& AllSeams()
{
    static auto* s = new RoutineSeamSet();
    return *s;
}

const AbilityTuning& RoutineTuning() { return AbilityTuning::Current(); }
Battlefield& Field() { return Deref(BattlefieldQueries::Current()); }

std::vector<CharacterRef> Hostiles(Character& caster, Vector3 centre, float radius)
{
    // The result is a separate list of handles, so callers can hit, kill or push targets, and even
    // yield, while the battlefield's own lists change. Characters without a handle are left out.
    std::vector<CharacterRef> refs;
    for (Character* c : BattlefieldQueries::FindHostilesInRange(Field(), caster, centre.x, centre.z, radius))
        if (CharacterRef r = RefOf(c))
            refs.push_back(r);
    return refs;
}

void Raise29(Character& caster, int32_t kind) { Deref(ServiceRegistry::get_Events()).RaiseEffectTriggered(&caster, static_cast<SkillKind>(kind), nullptr); }
void Move(Character& c, Vector3 v, Vector3 facing) { CharacterOps::SetPlacement(&c, v.x, v.y, v.z, facing.x, facing.y, facing.z); }
void Stop(Character& c) { Move(c, Vector3(0, 0, 0), c.Orientation); }
Vector3 Forward(const Character& c)
{
    // The body's transform is preferred; without a mover or transform the stored Orientation is
    // normalised instead, since callers multiply the result by speeds and distances.
    if (c.Mover)
        if (OrvanEngine::Ref<OrvanEngine::Transform> t = c.get_Transform())
            return t->get_forward();
    return c.Orientation.get_normalized();
}
// What a spawned helper or copy faces: the caster's body's rotation, or its facing without a body.
void FaceAsCaster(SpawningData& data, const Character& c)
{
    // Identity remains when there is neither a body nor a facing, because a zero vector gives
    // LookRotation no direction to look in.
    OrvanEngine::Quaternion q = OrvanEngine::Quaternion::get_identity();
    OrvanEngine::Ref<OrvanEngine::Transform> t = c.Mover ? c.get_Transform() : nullptr;
    if (t)
        q = t->get_rotation();
    else if (c.Orientation != Vector3(0, 0, 0))
        q = OrvanEngine::Quaternion::LookRotation(c.Orientation, Vector3(0, 1, 0));
    data.RotationX = q.x;
    data.RotationY = q.y;
    data.RotationZ = q.z;
    data.RotationW = q.w;
}
Vector3 Right(const Character& c)
{
    if (c.Mover)
        if (OrvanEngine::Ref<OrvanEngine::Transform> t = c.get_Transform())
            return t->get_right();
    // A quarter turn on the ground plane: forward (0, 0, 1) gives right (1, 0, 0).
    const Vector3 f = Forward(c);
    return Vector3(f.z, 0, -f.x);
}
void SetLayer(Character& c, int32_t layer)
{
    if (c.Mover)
        Deref(c.Mover->get_gameObject()).set_layer(layer);
}
float FixedStep() { return OrvanEngine::Time::get_fixedDeltaTime(); }
double SkillPower(Character& c) { return c.GetEquipmentStatTotal(true); }
void Damp(Vector3& v, float damping, float step)
{
    // Removes the share damping x step of the speed and keeps the direction. Speed 20, damping 5
    // and step 0.02 leave 18; the clamp keeps a large step from reversing the motion.
    const float speed = v.get_magnitude();
    v = v.get_normalized() * std::clamp(speed - speed * damping * step, 0.0f, std::numeric_limits<float>::max());
}
void HitAndCount(Character& caster, Character& target, int32_t source, int32_t kind, double amount, AbilityUseRecord* record)
{
    // The hit must come first, because the kill is read from the target's state afterwards. The
    // record may be null, in which case nothing is counted.
    CombatOps::ApplyHit(&caster, &target, false, source, kind, amount);
    if (target.IsDead && record)
        ++record->KillCount;
}
} // namespace

std::function<void(Character&, Vector3)>& AbilitySeams::Push() { return AllSeams().push; }
std::function<void(Character&, double, float)>& AbilitySeams::FollowUp() { return AllSeams().followUp; }
std::function<CharacterRef(const SpawningData&)>& AbilitySeams::Spawn() { return AllSeams().spawn; }
std::function<std::shared_ptr<CharacterPrototype>(int32_t, int32_t)>& AbilitySeams::PickSummon() { return AllSeams().pickSummon; }
std::function<void(Character&, int32_t)>& AbilitySeams::StartAction() { return AllSeams().startAction; }
// Drops every replacement at once, including an installed follow-up operation, which goes back to
// doing nothing.
void AbilitySeams::Reset() { AllSeams() = RoutineSeamSet(); }

// ---- Area and support abilities ---------------------------------------------------------------

OrvanEngine::Enumerator SelfBuffAbility::Run(Character* caster)
{
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine's frame, while captures would live in the temporary lambda object, which is
    // gone by the time a suspended routine resumes. The other routines here follow the same
    // pattern, and new ones need it too.
    return [](Character* caster) -> OrvanEngine::Enumerator {
        const AbilityTuning::Area& t = RoutineTuning().SelfBuff;
        auto b = std::make_shared<Buff>();
        b->Stat = 2;
        b->Value = t.BuffValue;
        b->Duration = t.BuffDuration;
        BuffService::Current().AddBuff(caster, b);
        co_return;
    }(caster);
}

OrvanEngine::Enumerator HealAbility::Run(Character* caster, int32_t, std::shared_ptr<AbilityUseRecord> record)
{
    return [](Character*, std::shared_ptr<AbilityUseRecord> record) -> OrvanEngine::Enumerator {
        // The one healed is the record's Subject, not the caster, so a record with a subject is
        // required. DamageFactor serves as a share of maximum health: 0.25 of 200 heals 50. The
        // dead are skipped.
        Character& subject = Deref(Deref(record.get()).Subject);
        if (!subject.IsDead)
            CharacterOps::Heal(&subject, 0, subject.GetMaxHealth(true) * RoutineTuning().Heal.DamageFactor);
        co_return;
    }(caster, std::move(record));
}

OrvanEngine::Enumerator ImpactAbility::Run(Character* caster)
{
    return [](Character* caster) -> OrvanEngine::Enumerator {
        Character& c = Deref(caster);
        const AbilityTuning::Area& t = RoutineTuning().Impact;
        const double damage = SkillPower(c) * t.DamageFactor;
        // The area is centred on the caster's target point, but the push direction runs from the
        // caster's own position, so targets fly away from the caster and not from the point of
        // impact.
        for (const CharacterRef& target : Hostiles(c, c.TargetPoint, t.Radius))
        {
            AbilitySeams::Push()(*target, FlatDirection(c.GetPosition(), target->GetPosition()) * t.PushSpeed);
            CombatOps::ApplyHit(&c, target.get(), false, 3, 5, damage);
        }
        co_return;
    }(caster);
}

OrvanEngine::Enumerator ShockwaveAbility::Run(Character* caster, int32_t, std::shared_ptr<AbilityUseRecord> record)
{
    return [](Character* caster, std::shared_ptr<AbilityUseRecord> record) -> OrvanEngine::Enumerator {
        Character& c = Deref(caster);
        if (c.IsDead)
            co_return;
        const AbilityTuning::Area& t = RoutineTuning().Shockwave;
        // Power is raised to at least 1, so a caster with no skill power still deals the damage
        // factor itself.
        const double damage = std::max(SkillPower(c), 1.0) * t.DamageFactor;
        for (const CharacterRef& target : Hostiles(c, c.GetPosition(), t.Radius))
        {
            AbilitySeams::Push()(*target, FlatDirection(c.GetPosition(), target->GetPosition()) * t.PushSpeed);
            HitAndCount(c, *target, 3, 6, damage, record.get());
        }
    }(caster, std::move(record));
}

void BlastAbility::Blast(Character& c, double amount, AbilityUseRecord* record) { BlastAt(c.GetPosition(), amount, &c, record); }

// With a caster the blast reaches that character's hostiles; without one it reaches everybody in
// range, whichever side they are on. A dead caster cancels the blast.
void BlastAbility::BlastAt(Vector3 centre, double amount, Character* caster, AbilityUseRecord* record)
{
    if (caster && caster->IsDead)
        return;
    const AbilityTuning::Area& t = RoutineTuning().Blast;
    // kDefaultAmount is a marker compared for exact equality, not an amount to deal; it selects
    // the tuned default.
    const double a = amount == kDefaultAmount ? static_cast<double>(t.DefaultAmount) : amount;
    std::vector<CharacterRef> targets;
    if (caster)
        targets = Hostiles(*caster, centre, t.Radius);
    else
        for (Character* c : Field().GetCharactersInRange(centre.x, centre.z, t.Radius))
            if (CharacterRef r = RefOf(c))
                targets.push_back(r);
    for (const CharacterRef& target : targets)
    {
        AbilitySeams::Push()(*target, FlatDirection(centre, target->GetPosition()) * t.PushSpeed);
        // The test stands after the push, so companions are thrown back but take no damage.
        if (target->IsCompanion)
            continue;
        // The amount is a share of each target's own maximum health: 0.1 costs a target with 300
        // health 30. A target that is the caster itself is hit without an attacker.
        CombatOps::ApplyHit(target.get() == caster ? nullptr : caster, target.get(), false, 0, 27, a * target->GetMaxHealth(true));
        if (target->IsDead && record)
            ++record->KillCount;
    }
}

OrvanEngine::Enumerator BlastAbility::Run(Character* caster, int32_t, std::shared_ptr<AbilityUseRecord> record)
{
    return [](Character* caster, std::shared_ptr<AbilityUseRecord> record) -> OrvanEngine::Enumerator {
        Blast(Deref(caster), kDefaultAmount, record.get());
        co_return;
    }(caster, std::move(record));
}

OrvanEngine::Enumerator PullAbility::Run(Character* caster, int32_t, std::shared_ptr<AbilityUseRecord> record)
{
    // The self parameter is not used for any work; it keeps a handle to the caster in the
    // coroutine's frame while the routine is suspended.
    return [](CharacterRef self, Character* caster, std::shared_ptr<AbilityUseRecord> record) -> OrvanEngine::Enumerator {
        Character& c = Deref(caster);
        const AbilityTuning& tuning = RoutineTuning();
        const AbilityTuning::Area& t = tuning.Pull;
        Stop(c);
        if (c.GetTotalBonus(118) >= 1)
            EffectOps::ApplyOrExtend(c, 118, tuning.PerkDuration118);
        // Targets are chosen once, before the wait. Those who leave the radius in the meantime are
        // still hit at the end, and those who enter it are not.
        const std::vector<CharacterRef> targets = Hostiles(c, c.GetPosition(), t.Radius);
        for (const CharacterRef& target : targets)
        {
            // The gap is measured between the bodies' edges, and the push weakens as it closes. At
            // a centre distance of 6 with radii of 0.5 the gap is 5; with an area radius of 10
            // that gives half the push speed. Touching bodies get none.
            const float gap = CharacterDistance(c, *target) - c.get_Radius() - target->get_Radius();
            const float reach = std::clamp(gap / t.Radius, 0.0f, 1.0f);
            AbilitySeams::Push()(*target, FlatDirection(target->GetPosition(), c.GetPosition()) * (t.PushSpeed * reach));
        }
        float elapsed = 0;
        bool raised = false;
        // The wait is stepped by hand so that the event can be raised halfway through it.
        OrvanEngine::Enumerator wait = WaitRoutine::Create(t.Duration);
        bool first = true;
        while (true)
        {
            // No frame has passed on the first turn, so its delta is not counted. On later turns
            // time is added before MoveNext, so the frame that ends the wait is counted as well.
            if (!first)
            {
                elapsed += OrvanEngine::Time::get_unscaledDeltaTime();
                if (!raised && elapsed >= t.Duration * 0.5f)
                {
                    raised = true;
                    Raise29(c, 13);
                }
            }
            first = false;
            if (!wait->MoveNext())
                break;
            co_yield wait->get_Current();
        }
        // A wait shorter than one frame still announces the half time.
        if (!raised)
            Raise29(c, 13);
        const bool holds = c.GetTotalBonus(86) >= 1;
        // Power and bonuses are read after the wait, so changes made during the pull affect the
        // damage.
        const double damage = CharacterStatFormula::ApplyModifierOnly(c, 13, std::max(SkillPower(c), 1.0) * t.DamageFactor);
        for (const CharacterRef& target : targets)
        {
            // The holding buff is added before the hit, and each target gets its own Buff object.
            if (holds)
            {
                auto b = std::make_shared<Buff>();
                b->EffectId = 86;
                b->Caster = &c;
                b->Holds = true;
                b->Duration = tuning.PerkDuration86;
                b->ShowStacks = true;
                BuffService::Current().AddBuff(target.get(), b);
            }
            HitAndCount(c, *target, 3, 13, damage, record.get());
        }
        // One follow-up is requested per target, each 0.1 later than the one before: three targets
        // give delays of 0, 0.1 and 0.2.
        if (c.GetTotalBonus(115) >= 1)
            for (size_t i = 0; i < targets.size(); ++i)
                AbilitySeams::FollowUp()(c, damage * tuning.PerkFactor115, static_cast<float>(i) * 0.1f);
        (void)self;
    }(RefOf(caster), caster, std::move(record));
}

// ---- Dash, leap and charge ------------------------------------------------------------------

OrvanEngine::Enumerator DashAbility::Run(Character* caster, int32_t, std::shared_ptr<AbilityUseRecord> record)
{
    return [](Character* caster, std::shared_ptr<AbilityUseRecord> record) -> OrvanEngine::Enumerator {
        Character& c = Deref(caster);
        const AbilityTuning& tuning = RoutineTuning();
        const AbilityTuning::Dash& d = tuning.DashSection;
        Battlefield& field = Field();
        const float range = d.Range;
        // The dash passes over opponents it cannot see.
        Character* nearest = field.FindNearestEnemy(c, true);
        // Targets slightly beyond the dash are accepted: a range of 8 allows a distance of up to
        // 10. Without one the dash goes straight ahead for its full range.
        CharacterRef target = nearest && CharacterDistance(c, *nearest) <= range * 1.25f ? RefOf(nearest) : nullptr;
        CharacterOps::SetTarget(&c, target.get(), Vector3(0, 0, 0));
        float distance = range;
        Vector3 direction = Forward(c);
        if (target)
        {
            direction = FlatDirection(c.GetPosition(), target->GetPosition());
            distance = CharacterDistance(c, *target);
            Deref(record.get()).TargetFlag = 1;
        }
        SetLayer(c, tuning.DashLayer);
        // Velocity is fixed here, so the dash does not follow a target that moves aside.
        const Vector3 velocity = direction * d.Speed;
        float travelled = 0;
        bool struck = false;
        // Yielding before the first move lines the loop up with the physics steps.
        co_yield OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>();
        while (travelled < range && !(target && BattlefieldQueries::IsInReach(c, *target)))
        {
            Move(c, velocity, velocity.get_normalized());
            // Distance is summed from the intended speed and not from the caster's real position,
            // so a dash held up by an obstacle still ends.
            travelled += velocity.get_magnitude() * FixedStep();
            // The event is raised once, when the covered share of the distance reaches
            // StrikePoint. With a distance of 8 and a strike point of 0.5 that is after 4 units.
            if (!struck && std::clamp(travelled / distance, 0.0f, 1.0f) >= d.StrikePoint)
            {
                Raise29(c, 7);
                struck = true;
            }
            co_yield OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>();
        }
        Stop(c);
        // Reach is tested again because the loop can also end by using up the range; then no hit
        // is dealt. The attack cooldown starts in either case.
        if (target && BattlefieldQueries::IsInReach(c, *target))
        {
            HitAndCount(c, *target, 3, 7, SkillPower(c) * d.DamageFactor, record.get());
            if (d.KnockbackForce > 0 && !target->IsDead)
                AbilitySeams::Push()(*target, FlatDirection(c.GetPosition(), target->GetPosition()) * d.KnockbackForce);
        }
        c.StartAttackCooldown();
    }(caster, std::move(record));
}

OrvanEngine::Enumerator LeapAbility::Run(Character* caster, int32_t, std::shared_ptr<AbilityUseRecord> record)
{
    return [](Character* caster, std::shared_ptr<AbilityUseRecord>) -> OrvanEngine::Enumerator {
        Character& c = Deref(caster);
        const AbilityTuning& tuning = RoutineTuning();
        // The helper is spawned near the caster's starting place before the caster is thrown
        // backwards, so the position has to be read before the movement begins.
        const Vector3 free = BattlefieldQueries::FindFreePosition(Field(), c.GetPosition(), Vector3(0, 0, 0), 1, 1, 6.0f);
        SpawningData data;
        data.Prototype = Deref(ServiceRegistry::get_CharacterPrototypes()).Get(tuning.LeapPrototype);
        data.PositionX = free.x;
        data.PositionY = free.y;
        data.PositionZ = free.z;
        FaceAsCaster(data, c);
        data.Enemy = c.IsEnemy ? 1 : 0;
        data.Extra = 1;
        AbilitySeams::Spawn()(data);
        Raise29(c, 8);
        SetLayer(c, tuning.DashLayer);
        Vector3 velocity = -Forward(c) * tuning.LeapSection.Speed;
        float squared = velocity.get_sqrMagnitude();
        while (squared > 25.0f)
        {
            // The square is taken before damping, so the loop test sees the speed just used and
            // one step at or below 5 is still made. Speed 6 damped to 4.9 moves at 6, then at 4.9,
            // then stops. The loop relies on damping to end, and a starting speed of 5 or less
            // skips it.
            squared = velocity.get_sqrMagnitude();
            Move(c, velocity, c.Orientation);
            Damp(velocity, tuning.LeapSection.Damping, FixedStep());
            co_yield OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>();
        }
        Stop(c);
        OrvanEngine::Enumerator wait = WaitRoutine::Create(tuning.LeapSection.Wait);
        while (wait->MoveNext())
            co_yield wait->get_Current();
    }(caster, std::move(record));
}

OrvanEngine::Enumerator ChargeAbility::Run(Character* caster, int32_t, std::shared_ptr<AbilityUseRecord> record)
{
    return [](Character* caster, std::shared_ptr<AbilityUseRecord> record) -> OrvanEngine::Enumerator {
        Character& c = Deref(caster);
        if (!c.Target)
            co_return;
        const AbilityTuning& tuning = RoutineTuning();
        const AbilityTuning::Charge& s = tuning.ChargeSection;
        CharacterRef target = RefOf(c.Target);
        SetLayer(c, tuning.DashLayer);
        const Vector3 direction = FlatDirection(c.GetPosition(), target->GetPosition());
        Deref(record.get()).TargetFlag = 1;
        const Vector3 velocity = direction * s.Speed;
        float elapsed = 0;
        // The run ends at three times the caster's radius from the target, or after the time limit
        // in the loop below.
        const float reach = c.get_Radius() * 3;
        while (elapsed < 2.0f && target && !target->IsDead && CharacterDistance(c, *target) > reach)
        {
            Move(c, velocity, velocity.get_normalized());
            elapsed += FixedStep() * OrvanEngine::Time::get_timeScale();
            co_yield OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>();
        }
        Stop(c);
        c.ApplyLayer();
        // The target may have died during the run; the charge then ends without event, damage or
        // slide.
        if (!target || target->IsDead)
            co_return;
        Raise29(c, 26);
        double damage = SkillPower(c) * s.DamageFactor;
        // A summoned caster deals its owner's active character's stat instead; the charge's damage
        // factor is not applied to it.
        if (c.IsSummoned)
            damage = Deref(Deref(c.Owner).get_ActiveCharacter()).ComputeStat(false);
        HitAndCount(c, *target, 3, 26, damage, record.get());
        if (s.KnockbackForce > 0 && !target->IsDead)
            AbilitySeams::Push()(*target, FlatDirection(c.GetPosition(), target->GetPosition()) * s.KnockbackForce);
        // After the hit the caster slides on, losing speed by a fixed amount per step. From 40,
        // with a step of 0.02 and time scale 1, it moves at 40 and 30; at 20 the square is 400,
        // under the limit, and it stops.
        Vector3 slide = velocity;
        while (slide.get_sqrMagnitude() > 500.0f)
        {
            Move(c, slide, slide.get_normalized());
            const float speed = slide.get_magnitude() - 500.0f * FixedStep() * OrvanEngine::Time::get_timeScale();
            slide = slide.get_normalized() * std::clamp(speed, 0.0f, std::numeric_limits<float>::max());
            co_yield OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>();
        }
        Stop(c);
    }(caster, std::move(record));
}

// ---- Summon, guard, split, retreat, idle ----------------------------------------------------------

OrvanEngine::Enumerator IdleAbility::Run(Character*, int32_t, std::shared_ptr<AbilityUseRecord>)
{
    // The coroutine finishes at once, so callers get a valid enumerator with nothing to wait for.
    return []() -> OrvanEngine::Enumerator { co_return; }();
}

OrvanEngine::Enumerator GuardAbility::Run(Character* caster)
{
    return [](Character* caster) -> OrvanEngine::Enumerator {
        Character& c = Deref(caster);
        const AbilityTuning::Guard& g = RoutineTuning().GuardSection;
        Stop(c);
        auto b = std::make_shared<Buff>();
        b->Stat = 11;
        b->Value = static_cast<float>(g.BuffValue);
        b->Duration = g.Duration;
        BuffService::Current().AddBuff(&c, b);
        // The wait uses the buff's own duration, so the caster's routine stays busy for as long as
        // the guard is meant to last.
        OrvanEngine::Enumerator wait = WaitRoutine::Create(g.Duration);
        while (wait->MoveNext())
            co_yield wait->get_Current();
    }(caster);
}

OrvanEngine::Enumerator SplitAbility::Run(Character* caster)
{
    return [](Character* caster) -> OrvanEngine::Enumerator {
        Character& c = Deref(caster);
        Stop(c);
        // Health is cut before the copy is described, because the copy's health share is computed
        // from the reduced value. With a factor of 0.5, a caster at 100 of 100 keeps 50 and the
        // copy starts with a share of 0.5.
        c.Health *= RoutineTuning().SplitHealthFactor;
        const Vector3 p = c.GetPosition();
        const Vector3 right = Right(c);
        // The copy aims for 2 units to the right, and the caster is later set 2 units to the left,
        // so they stand 4 apart when the aimed spot is free.
        const Vector3 aim = p + right * 2.0f;
        const Vector3 at = BattlefieldQueries::FindFreePosition(Field(), aim, p - aim, 1, 1, 6.0f);
        SpawningData data;
        data.Prototype = Deref(ServiceRegistry::get_CharacterPrototypes()).Get(c.PrototypeName);
        data.Level = c.Rank;
        data.PositionX = at.x;
        data.PositionY = at.y;
        data.PositionZ = at.z;
        FaceAsCaster(data, c);
        data.Enemy = 1;
        data.EnemyVariant2 = c.EnemyVariant2 ? 1 : 0;
        data.EnemyVariant3 = 1;
        // This is a fraction of maximum health, not an amount, and is kept within 0 to 1.
        data.HealthFactor = static_cast<float>(std::clamp(c.Health / c.GetMaxHealth(true), 0.0, 1.0));
        AbilitySeams::Spawn()(data);
        if (c.Mover)
            Deref(c.get_Transform()).set_position(p - right * 2.0f);
        co_return;
    }(caster);
}

OrvanEngine::Enumerator RetreatAbility::Run(Character* caster)
{
    return [](Character* caster) -> OrvanEngine::Enumerator {
        Character& c = Deref(caster);
        const AbilityTuning& tuning = RoutineTuning();
        const AbilityTuning::Leap& r = tuning.RetreatSection;
        SetLayer(c, tuning.DashLayer);
        // The caster moves against its forward direction but keeps its Orientation, so it backs
        // away while still facing the same way. The loop has the same one-step lag as in
        // LeapAbility.
        Vector3 velocity = -Forward(c) * r.Speed;
        float squared = velocity.get_sqrMagnitude();
        while (squared > 25.0f)
        {
            squared = velocity.get_sqrMagnitude();
            Move(c, velocity, c.Orientation);
            Damp(velocity, r.Damping, FixedStep());
            co_yield OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>();
        }
        Move(c, Vector3(0, 0, 0), c.Orientation);
        if (r.Wait > 0)
        {
            // Health is noted once, as the wait begins. Falling below that value cuts the wait
            // short; healing does not, and damage that leaves health at or above it goes
            // unnoticed. The closing action starts either way.
            const double health = c.Health;
            OrvanEngine::Enumerator wait = WaitRoutine::Create(r.Wait);
            while (wait->MoveNext() && !(c.Health < health))
                co_yield wait->get_Current();
        }
        AbilitySeams::StartAction()(c, 11);
    }(caster);
}

// Swaps a category for a random one from its mapped list; a number that is not mapped, or has an
// empty list, is returned unchanged. Listing a category twice doubles its weight in the draw.
int32_t SummonAbility::GetSummonCategory(int32_t categoryNumber)
{
    for (const auto& [number, list] : RoutineTuning().SummonSection.CategoryMap)
        if (number == categoryNumber)
        {
            if (list.empty())
                return categoryNumber;
            return list[static_cast<size_t>(OrvanEngine::Random::RangeInt(0, static_cast<int32_t>(list.size())))];
        }
    return categoryNumber;
}

OrvanEngine::Enumerator SummonAbility::CreateRoutine(int32_t kind, Character* caster, std::shared_ptr<AbilityUseRecord> record)
{
    return [](int32_t kind, Character* caster, std::shared_ptr<AbilityUseRecord>) -> OrvanEngine::Enumerator {
        Character& c = Deref(caster);
        Battlefield& field = Field();
        const AbilityTuning::Summon& s = RoutineTuning().SummonSection;
        // If several entries share the kind, the last one wins; if none does, the entry's default
        // values apply.
        AbilityTuning::SummonEntry entry;
        for (const AbilityTuning::SummonEntry& e : s.Entries)
            if (e.Kind == kind)
                entry = e;
        // Related characters already on the field use up the limit: with a limit of 6, 4 present
        // and an entry count of 3, only 2 are summoned. At 0 the routine ends without raising its
        // event.
        const int32_t room = s.Limit - BattlefieldQueries::CountRelated(field, c, false);
        const int32_t count = std::min(room, entry.Count);
        if (count == 0)
            co_return;
        const int32_t defaultSide = c.get_PrototypeOption() ? 2 : 1;
        const Vector3 p = c.GetPosition();
        const Vector3 centre = p - Forward(c) * s.Scatter;
        const Vector3 direction = Flatten(centre - p);
        const CharacterPrototypeRegistry* registry = ServiceRegistry::get_CharacterPrototypes();
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t side = 0;
            switch (entry.SideMode)
            {
            case 0: side = defaultSide; break;
            case 1: side = 1; break;
            case 2: side = 2; break;
            case 3: side = OrvanEngine::Random::get_value() > 0.5f ? 1 : 2; break;
            default: break;
            }
            // When the registry has nothing of the caster's category on the chosen side, the side
            // falls back to the caster's default. This has to precede the pick and the placement,
            // since both depend on the side.
            if (registry && !registry->HasCategory(static_cast<CharacterCategory>(c.get_PrototypeNumber()), side))
                side = defaultSide;
            const int32_t category = GetSummonCategory(c.get_PrototypeNumber());
            std::shared_ptr<CharacterPrototype> prototype = AbilitySeams::PickSummon()(side, category);
            Vector3 point;
            if (side == 2)
            {
                // Summons of side 2 fan out behind the caster on alternating sides: indices 0 to 3
                // give 0, -17, 34 and -51 degrees.
                const float angle = (i % 2 == 0 ? 17.0f : -17.0f) * static_cast<float>(i);
                point = p + OrvanEngine::Quaternion::AngleAxis(angle, Vector3(0, 1, 0)) * direction;
            }
            else
            {
                // The others land at random within Scatter of the caster, with the height set to 0
                // before a free position is sought.
                const OrvanEngine::Vector2 offset = OrvanEngine::Random::get_insideUnitCircle() * s.Scatter;
                point = Vector3(p.x + offset.x, 0, p.z + offset.y);
            }
            const Vector3 at = BattlefieldQueries::FindFreePosition(field, point, p - point, 1, 1, 6.0f);
            SpawningData data;
            data.Prototype = prototype;
            // Summons are two levels below the caster's rank but at least 1: rank 10 gives 8, rank
            // 2 gives 1.
            data.Level = std::clamp(c.Rank - 2, 1, std::numeric_limits<int32_t>::max());
            data.PositionX = at.x;
            data.PositionY = at.y;
            data.PositionZ = at.z;
            FaceAsCaster(data, c);
            data.Extra = 1;
            data.HealthFactor = entry.HealthScale;
            AbilitySeams::Spawn()(data);
        }
        Raise29(c, kind);
        if (entry.Wait)
        {
            OrvanEngine::Enumerator wait = WaitRoutine::Create(0.1f);
            while (wait->MoveNext())
                co_yield wait->get_Current();
        }
    }(kind, caster, std::move(record));
}

OrvanEngine::Enumerator SummonAbility::Run(int32_t kind, Character* caster, int32_t, std::shared_ptr<AbilityUseRecord> record)
{
    // The inner routine is moved into this coroutine's frame, which keeps it alive between steps;
    // its yielded values are passed on unchanged.
    return [](OrvanEngine::Enumerator inner) -> OrvanEngine::Enumerator {
        while (inner->MoveNext())
            co_yield inner->get_Current();
    }(CreateRoutine(kind, caster, std::move(record)));
}
} // namespace Game
