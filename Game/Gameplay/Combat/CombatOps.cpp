/*
 * Resolves hits between characters and supplies the random draws, rounding and battlefield queries
 * that this needs. ApplyHit is the centre: it sums an attack bonus and a resistance from character
 * and floor modifiers, derives the damage, lets avoidance or a last stand cancel it, writes the
 * target's health and then raises the damage event. The current floor is reached through the
 * service registry and may be missing, so the queries test for it. Tuning values and the random
 * source are shared by the whole process, and the chance rolls here go through
 * CombatDraws::Uniform. Two console operations apply a hit and relocate a character as coroutines.
 */
#include "Game/Gameplay/Combat/CombatOps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/PhysicsQueries.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Online/VectorExtensions.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
constexpr double kLargest = std::numeric_limits<double>::max();

double ClampDamage(double v)
{
    // NaN stays NaN here; the health step counts it as 0.
    if (std::isnan(v))
        return v;
    // An overflow to infinity becomes the largest finite double and a negative amount becomes 0.
    return std::clamp(v, 0.0, kLargest);
}

// A modifier of the floor: its tuning value when the floor has it.
bool FloorLookup(const FloorState& floor, int32_t kind, float& value)
{
    // When the floor lacks the modifier, value is left untouched. ApplyHit reuses one variable for
    // several look-ups, so it may be read only after a true result.
    const float* v = floor.modifiers.TryGet(kind);
    if (!v)
        return false;
    value = *v;
    return true;
}
// (The hit passes none for a floor without modifiers, most floors: then no look-up is made.)
inline bool FloorValue(const FloorState* floor, int32_t kind, float& value) { return floor && FloorLookup(*floor, kind, value); }
inline bool FloorHas(const FloorState* floor, int32_t kind) { return floor && FloorState::HasModifier(*floor, kind); }

// Whether exactly one character of the field is alive; the walk ends at the second.
bool OneAliveOnly(const Battlefield& field)
{
    int32_t alive = 0;
    for (const CharacterRef& c : field.characters)
        if (c && !c->IsDead && ++alive == 2)
            return false;
    // A field with nobody alive gives false as well, since the count is then 0.
    return alive == 1;
}

// The test for a positive chance comes first, so a chance of 0 or NaN uses up no draw and doesn't
// shift the sequence of a replaced random source.
bool Chance(float c) { return c > 0 && c >= CombatDraws::Uniform(); }

void PushAway(Character& from, Character& victim, float force)
{
    ICoroutineService* coroutines = ServiceRegistry::get_Coroutines();
    CharacterRef v = CombatOps::FindRef(&victim);
    if (!coroutines || !v)
        return;
    // The direction runs from the pusher to the victim and is scaled by the force: (0.6, 0, 0.8)
    // with force 5 becomes (3, 0, 4). The push goes to the coroutine service as a record holding
    // references, not raw pointers.
    const OrvanEngine::Vector3 d = FlatDirection(from.GetPosition(), victim.GetPosition()) * force;
    coroutines->RunDelayed(std::make_shared<HitRecord>(v, CombatOps::FindRef(&from), d.x, d.y, d.z), 0.0f);
}
} // namespace

CombatTuning& CombatTuning::Current()
{
    // Allocated once and not deleted, so the reference stays valid even while other statics are
    // being destroyed. Callers share the one object, and a changed value affects the hits that
    // follow.
    static auto* tuning = new CombatTuning();
    return *tuning;
}

std::function<float()>& CombatDraws::Source()
{
    // Returned by reference so that a caller can install its own source. While the function is
    // empty, Uniform falls back to the engine's random value.
    static auto* source = new std::function<float()>();
    return *source;
}

float CombatDraws::Uniform()
{
    const std::function<float()>& s = Source();
    return s ? s() : OrvanEngine::Random::get_value();
}

float CombatDraws::Range(float min, float max) { return min + (max - min) * Uniform(); }

// Picks a whole number with both ends included. For 1 to 6 the span is 6, and a draw of 0.5 gives
// floor(3) = 3, so the result is 4. An empty or reversed range returns min without using a draw.
int32_t CombatDraws::RangeInclusive(int32_t min, int32_t max)
{
    if (max <= min)
        return min;
    // Computed in 64 bits, because the span of the full int32 range doesn't fit into 32.
    const int64_t span = static_cast<int64_t>(max) - min + 1;
    // A draw of exactly 1 would land one past the end, so the pick is capped at span - 1: for 1 to
    // 6 it becomes 5 and the result is 6.
    const int64_t pick = std::min<int64_t>(span - 1, static_cast<int64_t>(std::floor(Uniform() * static_cast<double>(span))));
    return static_cast<int32_t>(min + pick);
}

int32_t CombatOps::TouchSceneObjects(Character* attacker, OrvanEngine::Vector3 position, float radius)
{
    if (!IsPlayerOwned(Deref(attacker)))
        return 0;
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || !floor->battlefield)
        return 0;
    // A copy: a receiver may change the scene.
    const std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>> objects = floor->battlefield->groupedObjects;
    int32_t touched = 0;
    for (const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>& o : objects)
    {
        if (!o)
            continue;
        if (FlatDistance(position, o->get_transform()->get_position()) > radius)
            continue;
        o->SendMessage("OnTouched", OrvanEngine::SendMessageOptions::DontRequireReceiver);
        // Counts the objects within the radius that were sent the message, whether or not one of
        // their scripts handles it.
        ++touched;
    }
    return touched;
}

bool CombatOps::IsFightActive()
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || !floor->battlefield)
        return false;
    // A fight needs at least one living follower on the field. The prototype is tested before the
    // kind is asked for.
    for (const CharacterRef& c : floor->battlefield->characters)
        if (c && !c->IsDead && c->Prototype && c->get_Kind() == CharacterKind::Follower)
            return true;
    return false;
}

void CombatOps::ApplyHitEffects(const HitRecord& hit)
{
    if (!IsFightActive())
        return;
    CharacterStatFormula::ApplyModifierEffects(Deref(hit.get_Attacker().get()), Deref(hit.get_Victim().get()), kHitEffectKind);
}

double RoundHalfEven(double v)
{
    // Adding and taking away 2^52 leaves the nearest integer under the default
    // rounding, halves to even, as nearbyint does, without a library call.
    constexpr double kUnit = 4503599627370496.0;
    if (!(std::fabs(v) < kUnit))
        return v; // whole already, infinite or NaN
    // Beyond 2^52 neighbouring doubles are 1 apart, which forces the rounding: 2.5 becomes 2 and
    // 3.5 becomes 4. Negative values are shifted the other way, to stay in the range with that
    // spacing. Copying the sign keeps -0.3 as -0 instead of +0.
    const double r = v >= 0 ? (v + kUnit) - kUnit : (v - kUnit) + kUnit;
    return std::copysign(r, v);
}

int32_t RoundHalfEvenToInt(double v)
{
    const double r = std::nearbyint(v);
    // The limits are tested before the cast, because casting a double outside the int32 range is
    // undefined. The negated comparison catches NaN together with values that are too small; 3e9
    // ends at 2147483647 through the next test.
    if (!(r >= -2147483648.0))
        return std::isnan(r) ? 0 : std::numeric_limits<int32_t>::min();
    if (r > 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

std::shared_ptr<Buff> CombatOps::CreateBuffRecord(int32_t kind, float value)
{
    // Only the stat, value and duration are filled in; the other fields, the source among them,
    // keep the defaults of a new Buff.
    auto b = std::make_shared<Buff>();
    b->Stat = kind;
    b->Value = value;
    b->Duration = CombatTuning::Current().BuffDuration;
    return b;
}


// Turns a raw pointer into the reference held by the current battlefield or, failing that, by the
// game model, so that a coroutine can hold on to the character. A character in neither list gives
// null, which callers must expect.
CharacterRef CombatOps::FindRef(const Character* character)
{
    if (!character)
        return nullptr;
    if (Battlefield* field = BattlefieldQueries::Current())
        for (const CharacterRef& c : field->characters)
            if (c.get() == character)
                return c;
    // The character list is read from the concrete GameModel, so under any other implementation of
    // the interface this second search is skipped.
    if (auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game()))
        for (const CharacterRef& c : model->characters)
            if (c.get() == character)
                return c;
    return nullptr;
}

// The attacker may be null; the parts that depend on one are then left out, and the target's own
// resistances still count. The order of the steps matters: the hit is counted before the avoidance
// rules read the count, and health is written before the event goes out.
void CombatOps::ApplyHit(Character* attacker, Character* target, bool critical, int32_t type, int32_t sourceKind, double amount)
{
    // 1.
    if (!target || target->IsDead || (attacker && attacker->IsDead))
        return;
    Character& t = *target;
    const CombatTuning& tuning = CombatTuning::Current();
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    Battlefield* field = floor ? floor->battlefield.get() : nullptr;
    // The buff service is read only where a hit asks it something: an area hit, or
    // a target whose evasion buff could matter (a registry read is most of a hit's cost).
    IBuffQueries* buffs = nullptr;
    // Most floors have no modifiers: then none of their look-ups is made.
    const FloorState* floorMods = floor && floor->modifiers.Count() != 0 ? floor : nullptr;

    // 2. A shielded target turns an area hit into two buffs.
    if (type == 3 && (buffs = ServiceRegistry::get_BuffService()) && buffs->HasEffect(t, 181))
    {
        BuffService& service = Deref(dynamic_cast<BuffService*>(buffs));
        service.AddBuff(&t, CreateBuffRecord(2, tuning.ShieldFirstValue));
        service.AddBuff(&t, CreateBuffRecord(4, tuning.ShieldSecondValue));
        // The exchange ends the hit here: it isn't added to the hit count, takes no health and
        // doesn't reach the damage event below.
        return;
    }
    // 3. The last one standing takes no hit.
    if (tuning.NoDamage || t.IsProtected || (field && OneAliveOnly(*field)))
        return;
    // 4.
    t.HitCount = t.HitCount < std::numeric_limits<int32_t>::max() ? t.HitCount + 1 : t.HitCount;

    const bool targetOwned = IsPlayerOwned(t);
    float value = 0;
    // 5. Attack bonus and resistance.
    double m = 0, r = 0;
    if (attacker)
        m = HitModifierTable::AttackBonus(*attacker, t.get_PrototypeNumber());
    // The target's modifiers are read through this one table for the whole hit. It is built before
    // a last stand can run its answer, which is why step 15 asks the target directly after one.
    const HitModifierTable tm = attacker ? HitModifierTable(t, attacker->get_PrototypeNumber()) : HitModifierTable(t);
    if (attacker)
    {
        Character& a = *attacker;
        r = tm.Defence();
        if (a.get_Kind() == CharacterKind::Follower)
            r += tm.Modifier(184);
        if (a.IsHero)
            r += tm.Modifier(32);
        if (t.IsHero)
            m += a.GetModifier(48);
    }
    // 6. By hit type.
    if (type == 2)
        r += tm.Modifier(34);
    else if (type == 3)
    {
        if (!targetOwned)
        {
            if (FloorValue(floorMods, 21, value))
                r += value;
            // Kept inside -1 and 1 so that this term alone can't bring 1 + r down to 0. A modifier
            // of -2 counts as -0.999, which leaves 0.001 when the other terms are 0.
            const double clamped = std::clamp(static_cast<double>(tm.Modifier(178)), -0.999, 0.999);
            r += clamped;
            r += tm.Modifier(182);
        }
    }
    else if (type == 1)
    {
        r += tm.Modifier(33);
        if (!targetOwned && FloorValue(floorMods, 24, value))
            r += value;
    }
    // 7.
    if (!targetOwned && attacker && FloorHas(floorMods, 16) && IsPlayerOwned(*attacker) && attacker->get_IsActiveHero() && FloorValue(floorMods, 16, value))
        r += value;
    // 8.
    if (t.IsHero)
        r += tm.Modifier(type == 3 ? 141 : 140);
    // 9.
    r += tm.Modifier(1);

    // 10. Raw damage.
    double f = ClampDamage(amount + m * amount);
    if (attacker)
    {
        Character& a = *attacker;
        if (a.IsHero && floor && tuning.PlayerDamageScale)
            f *= tuning.PlayerDamageScale(*floor);
        if (!IsPlayerOwned(a) && FloorValue(floorMods, 18, value))
            f *= value;
        // The two floor factors don't exclude each other. An enemy attacker that isn't
        // player-owned gets both, so 2 and 1.5 multiply the damage by 3.
        if (a.IsEnemy && FloorValue(floorMods, 1, value))
            f *= value;
    }
    // 11. Resistance divides: F / (1 + r) for a positive maximum.
    const double s = t.GetMaxHealth(true);
    // With amount 100, m 0.5, r 1 and a maximum of 200, f is 150 and d is 200 * 150 / 400 = 75. A
    // zero denominator gives infinity, which is cut to the largest double, or NaN when f is 0 too,
    // which step 17 turns into 0. A resistance below -1 makes the quotient negative and so clamps
    // to 0.
    double d = ClampDamage(s * ClampDamage(f / (s + r * s)));

    // 12. Avoidance.
    bool avoided = false;
    if (type == 2 || type == 1)
        avoided = Chance(std::min(tm.Modifier(type == 2 ? 30 : 29), tuning.ChanceCap));
    if (type != 3)
    {
        // The cap holds for each roll, not for their sum: types 1 and 2 have already rolled once,
        // and two chances of 0.5 together avoid 75 percent of hits.
        if (!avoided)
            avoided = Chance(std::min(tm.Modifier(137), tuning.ChanceCap));
        // The modifier is a period: 4 avoids hits 4, 8, 12 and so on. One that rounds to 0, such
        // as 0.4, switches the rule off, and the test for 0 below also prevents a division by zero
        // in the remainder.
        const int32_t every = t.IsHero && tm.Bonus(145) > 0 ? RoundHalfEvenToInt(tm.Modifier(145)) : 0;
        if (!avoided && every != 0 && t.HitCount % every == 0)
            avoided = true;
        if (!avoided && tm.Bonus(134) >= 1 && t.HitCount % 3 == 0)
            avoided = true;
    }
    // (No chance, no draw: the buff is asked about only when its modifier could make one.)
    if (!avoided && tm.Modifier(41) > 0 && (buffs || (buffs = ServiceRegistry::get_BuffService())) && buffs->HasEffect(t, 41) && Chance(tm.Modifier(41)))
        avoided = true;
    if (!avoided && critical && !targetOwned && FloorHas(floorMods, 13))
        avoided = true;

    bool lastStand = false;
    if (avoided)
        d = 0;
    else if (t.LastStandCount == 0 && attacker && attacker->IsHero && RoundHalfEven(t.Health - (std::isnan(d) ? 0.0 : d)) <= 0 && tm.Bonus(171) >= 1)
    {
        // 13. The last stand: once per target, pushes the opponents away and answers the hit.
        ++t.LastStandCount;
        lastStand = true;
        d = 0;
        if (field)
        {
            const OrvanEngine::Vector3 p = t.GetPosition();
            const float radius = tuning.LastStandRadiusA * tuning.LastStandRadiusB;
            for (Character* o : field->FindOpponentsInRange(t, p.x, p.z, radius))
                PushAway(t, *o, tuning.LastStandPush);
        }
        // The answer is a full hit with the roles swapped. It starts from the original amount, not
        // from the damage computed for this target, and it is resolved, event included, before
        // this hit's own event is raised.
        ApplyHit(&t, attacker, false, type, 0, amount);
        // The answer may have changed the field; the target is still the caller's.
    }
    // 15.
    // (The answer to a last stand ran handlers that may have changed the target's modifiers.)
    if (t.IsHero && (lastStand ? t.GetTotalBonus(142) : tm.Bonus(142)) >= 1)
        critical = false;
    // 16. One hit takes at most a share of a player character's maximum health.
    if (targetOwned && field && !field->activeMark && attacker)
        d = std::min(d, s * tuning.PerHitCapFactor);
    // 17. A NaN counts as nothing; health moves by whole points.
    if (std::isnan(d))
        d = 0;
    // The remaining health is rounded, not the damage: 10 less 2.5 is 7.5, which becomes 8, while
    // the event still reports 2.5.
    t.Health = std::max(RoundHalfEven(t.Health - d), 0.0);
    // Health is whole at this point, so below 1 means 0. On a standard floor the owned, active
    // hero is held at 1, and a hit can't finish it.
    if (floor && t.Health < 1 && t.IsHero && t.Owner && t.get_IsActiveHero() && FloorState::IsStandardFloor(*floor))
        t.Health = 1;
    // 18.
    const bool mitigated = avoided || lastStand || r > 0;
    // Raised for avoided hits too, with a damage of 0. Handlers already see the new health, and
    // they must expect a null attacker.
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->RaiseDamageDealt(attacker, target, t.GetPosition(), d, critical, lastStand, mitigated, static_cast<HitKind>(type), static_cast<SkillKind>(sourceKind),
                                 static_cast<HitSource>(lastStand ? kLastStandBonus : 0));
}

ApplyHitOp::ApplyHitOp(const std::vector<std::string>& words)
{
    Battlefield* field = BattlefieldQueries::Current();
    // The attacker is simply the first character in the field's list, and stays unset when the
    // field is missing or empty. The target is the active character.
    if (field && !field->characters.empty())
        m_Attacker = field->characters.front();
    m_Target = CombatOps::FindRef(FloorState::GetActiveCharacter());
    m_Amount = ConsoleWords::Int(words, 1);
}

OrvanEngine::Enumerator ApplyHitOp::Run()
{
    return [](CharacterRef attacker, CharacterRef target, bool critical, int32_t type, int32_t kind, double amount) -> OrvanEngine::Enumerator {
        CombatOps::ApplyHit(attacker.get(), target.get(), critical, type, kind, amount);
        co_return;
    }(m_Attacker, m_Target, m_Critical != 0, m_Type, m_SourceKind, m_Amount);
}

OrvanEngine::Enumerator RelocateCharacterOp::Run()
{
    // Relocates in a fixed order: mark the character busy, wait, choose a free point, spin, move
    // and heal, let a fixed update pass, spin again and release the mark. The held reference lives
    // in the coroutine's frame, so c stays valid across the yields.
    return [](CharacterRef held, OrvanEngine::Vector3 wanted, float delay) -> OrvanEngine::Enumerator {
        Character& c = Deref(held.get());
        c.BusyAction = CharacterOps::BusyMark();
        CharacterOps::SetPlacement(&c, 0, 0, 0, c.Orientation.x, c.Orientation.y, c.Orientation.z);
        if (delay > 0)
        {
            OrvanEngine::Enumerator wait = WaitSeconds::Create(delay);
            // The inner routine is stepped by hand and its values are passed on, so whoever runs
            // this coroutine waits for each of them in turn. The two spins below work the same
            // way.
            while (wait->MoveNext())
                co_yield wait->get_Current();
        }
        // The point is chosen after the delay, so it reflects the field as it is then and not as
        // it was when the operation began.
        const OrvanEngine::Vector3 point =
            Deref(BattlefieldQueries::Current()).FindFreePointNear(wanted, OrvanEngine::Vector3::get_zero(), 1.0f, 1.0f, 6.0f);
        Deref(ServiceRegistry::get_Events()).RaiseCharacterRelocationStarted(&c);
        {
            OrvanEngine::Enumerator fade = Deref(c.Mover).Spin(1, 4, 0.2f);
            while (fade->MoveNext())
                co_yield fade->get_Current();
        }
        Deref(Deref(c.Mover).get_Transform()).set_position(point);
        CharacterOps::Heal(&c, 1, c.GetMaxHealth(true));
        co_yield OrvanEngine::New<OrvanEngine::WaitForFixedUpdate>();
        Deref(ServiceRegistry::get_Events()).RaiseCharacterRelocated(&c);
        {
            OrvanEngine::Enumerator fade = Deref(c.Mover).Spin(1, 5, 0.2f);
            while (fade->MoveNext())
                co_yield fade->get_Current();
        }
        // Cleared only if the mark is still the one set above; another action may have replaced it
        // during one of the yields.
        if (c.BusyAction == CharacterOps::BusyMark())
            c.BusyAction = nullptr;
        CharacterOps::SetTarget(&c, nullptr, c.TargetPoint);
    }(m_Character, OrvanEngine::Vector3(m_X, m_Y, m_Z), m_Delay);
}

Battlefield* BattlefieldQueries::Current()
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    return floor ? floor->battlefield.get() : nullptr;
}

std::vector<Character*> BattlefieldQueries::FindHostilesInRange(Battlefield& field, Character& character, float x, float z, float radius)
{
    return field.FindOpponentsInRange(character, x, z, radius);
}

std::vector<CharacterRef> BattlefieldQueries::FindHostileRefsInRange(Battlefield& field, Character& character, float x, float z, float radius)
{
    const std::vector<Character*> found = field.FindOpponentsInRange(character, x, z, radius);
    std::vector<CharacterRef> refs;
    refs.reserve(found.size());
    // Both lists are in the battlefield's order: one walk pairs them.
    size_t next = 0;
    // The index moves on only at a match: with A, B, C, D on the field and B, D found, it steps at
    // B and again at D. A found list in another order would stall the walk and lose the remaining
    // entries.
    for (const CharacterRef& ref : field.characters)
        if (next < found.size() && ref.get() == found[next])
        {
            refs.push_back(ref);
            ++next;
        }
    return refs;
}

Character* BattlefieldQueries::FindNearestOpponent(Battlefield& field, Character& character) { return field.FindNearestEnemy(character, false); }

// Two circles that just touch are in reach: radii 1 and 2 reach each other at a distance of 3.
bool BattlefieldQueries::IsInReach(Character& a, Character& b) { return FlatDistance(a.GetPosition(), b.GetPosition()) <= a.get_Radius() + b.get_Radius(); }

int32_t BattlefieldQueries::CountRelated(Battlefield& field, Character& character, bool anySide)
{
    int32_t n = 0;
    for (const CharacterRef& ref : field.characters)
    {
        Character* c = ref.get();
        // Empty entries, the character itself and the dead are left out, even when both sides are
        // counted.
        if (!c || c == &character || c->IsDead)
            continue;
        if (anySide || c->IsEnemy == character.IsEnemy)
            ++n;
    }
    return n;
}

OrvanEngine::Vector3 BattlefieldQueries::FindFreePosition(Battlefield& field, OrvanEngine::Vector3 centre, OrvanEngine::Vector3 direction, float radius, float step,
                                                          float largestDistance)
{
    return field.FindFreeSpot(std::nullopt, centre, direction, radius, step, largestDistance);
}

OrvanEngine::Vector3 Flatten(OrvanEngine::Vector3 v) { return Online::VectorExtensions::Flatten(v); }
float FlatDistance(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b) { return OrvanEngine::Vector3::Distance(Flatten(a), Flatten(b)); }
// Points from a to b, so swapping the arguments reverses it; PushAway depends on this order to
// drive the victim away.
OrvanEngine::Vector3 FlatDirection(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b) { return OrvanEngine::Vector3::Normalize(Flatten(b - a)); }
float CharacterDistance(const Character& a, const Character& b) { return PhysicsQueries::DistanceBetween(&a, &b); }
} // namespace Game
