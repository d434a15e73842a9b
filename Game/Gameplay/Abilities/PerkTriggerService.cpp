/*
 * Reacts to game events by giving the active hero buffs, counter-hits, stuns, coins and
 * companions, according to the modifiers held by the hero and by the current floor. OnEnable
 * subscribes the handlers and OnDisable takes them off again; between the two, Update drives the
 * timed pulses. Most handlers first check for the active hero and then look modifiers up by
 * numeric id, so an id the hero lacks simply has no effect. Damage shares go through ShareOf
 * before they become hits, and those hits can come back into OnHit, which limits the nesting by a
 * depth counter. Settings and classification tables are static and shared, and BuildTriggerTables
 * fills them.
 */
#include "Game/Gameplay/Abilities/PerkTriggerService.h"

#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Abilities/AbilityHits.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/MathUtil.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/CompanionService.h"
#include "Game/Gameplay/Floors/FloorFight.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ModifierClassFlags.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Operations/PickupOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// The hit that starts a chain and three levels of hits nested in it get a reaction; at depth 4
// OnHit returns at once, which ends hits that would otherwise answer each other without end.
constexpr int32_t kPerkChainLimit = 4;

// Gives null both without a game model and without a current floor, so callers need a single
// check.
FloorState* PerkFloor()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_CurrentFloor() : nullptr;
}
bool PerkFloorHas(int32_t modifier)
{
    FloorState* floor = PerkFloor();
    return floor && FloorState::HasModifier(*floor, modifier);
}
// Handles, not pointers: each hit may defeat and remove the opponents after it.
std::vector<CharacterRef> PerkOpponentsAround(Character& hero, float radius)
{
    // Without a battlefield the result is empty and callers loop over nothing. The search is
    // centred on the hero's x and z; height plays no part in what is passed.
    Battlefield* field = BattlefieldQueries::Current();
    if (!field)
        return {};
    const OrvanEngine::Vector3 p = hero.GetPosition();
    return BattlefieldQueries::FindHostileRefsInRange(*field, hero, p.x, p.z, radius);
}
// The active hero test without the null-reference error of an ownerless hero-side character:
// these handlers run inside every hit, and an error there would end the hit's raise.
bool PerkIsActiveHero(const Character* c) { return c && c->IsHero && c->Owner && c->get_IsActiveHero(); }
// Both forms hold the character for the duration. With the stun value the buff also carries stats
// 2 and 9 and the configured strength; without it the stats and the value stay 0 and only the hold
// remains.
void PerkStun(Character& hero, float duration, bool withStunValue)
{
    auto b = std::make_shared<Buff>();
    b->Stat = withStunValue ? 2 : 0;
    b->SecondStat = withStunValue ? 9 : 0;
    b->Holds = true;
    b->Value = withStunValue ? PerkTriggerSettings::Current().StunValue : 0.0f;
    b->Duration = duration;
    BuffService::Current().AddBuff(&hero, b);
}
} // namespace

PerkTriggerSettings& PerkTriggerSettings::Current()
{
    // Allocated once and not deleted, so references stay valid even while other static objects are
    // being destroyed at exit.
    static auto* settings = new PerkTriggerSettings();
    return *settings;
}

namespace
{
// The ids by classification flag: flags 1, 2 and 3 in the first table, 19 and 20 in the second.
struct PerkFlagTables
{
    std::map<int32_t, std::vector<int32_t>> low, high;
};
PerkFlagTables& PerkFlags()
{
    static auto* tables = new PerkFlagTables();
    return *tables;
}
} // namespace

// Can run repeatedly: Awake calls it first and every selected card calls it again. A rebuild
// destroys the old lists, so a reference obtained from IdsWithClassFlag must not be kept across
// it.
void PerkTriggerService::BuildTriggerTables()
{
    if (ResourceUtil::Exists(ModifierSettings::kResourcePath))
    {
        const OrvanEngine::Ref<ModifierSettings> asset = ResourceUtil::LoadCopy<ModifierSettings>(ModifierSettings::kResourcePath);
        // The asset's values are copied over one by one, so a new setting needs a field in both
        // types, a line here and an entry in the class registration.
        PerkTriggerSettings& s = PerkTriggerSettings::Current();
        const ModifierSettings& a = Deref(asset.Get());
        s.PulseRadius = a.pulseRadius;
        s.PulseInterval = a.pulseInterval;
        s.StunValue = a.stunValue;
        s.ChargeUseFactor = a.chargeUseFactor;
        s.VolleyUseFactor = a.volleyUseFactor;
        s.ShotUseFactor = a.shotUseFactor;
        s.PickupCountMin = a.pickupCountMin;
        s.PickupCountMax = a.pickupCountMax;
    }
    PerkFlagTables& tables = PerkFlags();
    tables.low.clear();
    tables.high.clear();
    // Indexing creates an empty list for each flag. The loops below walk only the keys that exist,
    // so without this step no id would be sorted in at all.
    for (int32_t flag : {1, 2, 3})
        tables.low[flag];
    for (int32_t flag : {19, 20})
        tables.high[flag];
    // An id is tested against every flag and lands in several lists when it carries several of
    // them.
    for (const auto& [id, unused] : ModifierDefinitions::All())
    {
        for (auto& [flag, ids] : tables.low)
            if (ModifierClassFlags::Has(id, flag))
                ids.push_back(id);
        for (auto& [flag, ids] : tables.high)
            if (ModifierClassFlags::Has(id, flag))
                ids.push_back(id);
    }
}

const std::vector<int32_t>& PerkTriggerService::IdsWithClassFlag(int32_t flag)
{
    static const std::vector<int32_t> none;
    const PerkFlagTables& tables = PerkFlags();
    // The split at 19 has to match the keys created in BuildTriggerTables; a flag such as 5 looks
    // in the low table, finds no key and gets the shared empty list.
    const auto& table = flag >= 19 ? tables.high : tables.low;
    auto it = table.find(flag);
    return it == table.end() ? none : it->second;
}

int32_t PerkTriggerService::UseBonusOf(int32_t kind)
{
    switch (kind)
    {
    case 1: return 88;
    case 13: return 87;
    case 11: return 91;
    default: return 0;
    }
}

// Worth of one pickup. With a floor reward of 60, a factor of 0.2 and an adjustment that changes
// nothing, the amount is 12, a fifth is 2.4, and each of the five pickups is worth 2.
double PerkTriggerService::UseDropAmount(Character& hero, int32_t kind, int32_t floorNumber)
{
    const int32_t bonus = UseBonusOf(kind);
    // Zero means no drop at all, which the caller tests. Past this point the result is at least 1,
    // even when the floor's reward is 0.
    if (bonus == 0 || hero.GetTotalBonus(bonus) <= 0)
        return 0;
    const PerkTriggerSettings& settings = PerkTriggerSettings::Current();
    // Only kinds 1, 13 and 11 have a use bonus, so the last branch can only mean kind 11. A new
    // kind in UseBonusOf would take the shot factor unless it is added here too.
    const float factor = kind == 1 ? settings.ChargeUseFactor : kind == 13 ? settings.VolleyUseFactor : settings.ShotUseFactor;
    const ProgressBalance& balance = ProgressBalance::Current();
    double amount = (balance.useReward ? balance.useReward(floorNumber) : 0.0) * factor;
    // The active character's adjustment of the amount, rounded down.
    if (hero.Owner)
        amount = PlayerRules::GetAdjustedCharacterValue(*hero.Owner, 0, 1, amount).value;
    // Rounding down comes before the split into fifths: 14.9 becomes 14, then 2.8, then 3.
    amount = std::floor(amount);
    return std::max(1.0, std::nearbyint(amount / 5.0));
}

// Key 0 holds the ids applied on every use, the other keys are ability kinds. ApplyTriggered reads
// key 0 with at(), which throws when it is absent, so that entry has to stay.
PerkTriggerService::PerkTriggerService()
    : m_Triggers{{0, {73, 72, 71}}, {2, {74}}, {1, {76}}, {14, {77}}, {11, {78}}, {10, {79}}, {13, {80}}}
{
}

// For a factor of 0.33, damage 100 gives 33, damage 2 gives 0.66 and so 1, and damage 1 gives 0,
// which callers take as no hit.
double PerkTriggerService::ShareOf(double factor, double damage)
{
    const double share = std::nearbyint(factor * damage);
    // Written as a negated comparison so that a NaN product also ends as 0. The minimum below
    // turns an infinite product into the largest finite number.
    if (!(share > 0))
        return 0.0;
    return std::min(share, std::numeric_limits<double>::max());
}

// Each entry the hero holds for the id is applied by itself, with its own source, parameter and
// value, so two entries of one id lead to two calls. The hero is both the giver and the receiver.
void PerkTriggerService::ApplyHeroBuffs(Character& hero, int32_t id)
{
    std::vector<ModifierRecord> records;
    hero.CollectModifiers(id, records);
    if (records.empty())
        return;
    BuffService& buffs = BuffService::Current();
    for (const ModifierRecord& r : records)
        buffs.ApplyOrRefreshEffect(&hero, id, BuffSource::Of(r), &hero, r.Entry.GetParameter1(id), r.Entry.value);
}

void PerkTriggerService::ApplyTriggered(Character* character, SkillKind kind, float, AnyObject)
{
    if (!PerkIsActiveHero(character))
        return;
    for (int32_t id : m_Triggers.at(0))
        ApplyHeroBuffs(*character, id);
    const int32_t k = static_cast<int32_t>(kind);
    // Kind 0 is left out because its ids were applied just above and would otherwise be applied
    // twice. A use of kind 1 applies 73, 72, 71 and then 76; a kind without a key gets only the
    // first three.
    if (k != 0)
        if (auto it = m_Triggers.find(k); it != m_Triggers.end())
            for (int32_t id : it->second)
                ApplyHeroBuffs(*character, id);
    // This boost comes from the floor, not from a perk, so the hero gets it on a use of any kind,
    // whatever modifiers the hero holds.
    if (PerkFloorHas(11))
    {
        auto b = std::make_shared<Buff>();
        b->Stat = 12;
        b->Value = 0.33f;
        b->Duration = 10.0f;
        b->Tag = "floor action boost";
        BuffService::Current().AddBuff(character, b);
    }
}

// The kind is tested before the floor is looked up, so uses that can't drop anything end early.
// Without a floor the reward is asked for floor number 0.
void PerkTriggerService::DropUseCurrency(Character* character, SkillKind kind, AnyObject)
{
    if (!PerkIsActiveHero(character) || UseBonusOf(static_cast<int32_t>(kind)) == 0)
        return;
    FloorState* floor = PerkFloor();
    const double each = UseDropAmount(*character, static_cast<int32_t>(kind), floor ? floor->floorNumber : 0);
    if (each > 0)
        PickupOps::Drop(1, 5, "Coins", character->GetPosition(), each);
}

void PerkTriggerService::OnAttackResolved(Character* attacker, OrvanEngine::Vector3, bool) { (void)PerkIsActiveHero(attacker); }

void PerkTriggerService::OnCardSelected(Player*, UpgradeCard*)
{
    BuildTriggerTables();
}

void PerkTriggerService::OnRosterLevelled(Player*, const std::string&, bool) { Update(); }

// Strikes back with a share of the damage just taken. A factor of 0 or less, or a share that
// rounds to 0, sends no hit, so no further hit event arises from it.
void PerkTriggerService::CounterHit(Character& hero, Character& attacker, float factor, int32_t type, double damage)
{
    if (!(factor > 0))
        return;
    const double counter = ShareOf(factor, damage);
    if (counter > 0)
        AbilityHit(&hero, &attacker, false, type, 0, counter);
}

// Has two separate paths. A hit on the active hero applies buffs, counter-hits, the area strike
// and floor stuns, then returns; a hit on anyone else can only be mirrored back to a hero-side
// attacker by floor modifiers 22 and 23.
void PerkTriggerService::OnHit(Character* attacker, Character* target, OrvanEngine::Vector3, double damage, bool, bool, bool, HitKind type, SkillKind, HitSource)
{
    if (!target || m_Depth >= kPerkChainLimit)
        return;
    ++m_Depth;
    // The destructor lowers the depth on every way out, including the early returns below and an
    // exception. A missed decrement would use up the limit for good and silence this handler.
    struct DepthGuard
    {
        int32_t& d;
        ~DepthGuard() { --d; }
    } guard{m_Depth};
    const int32_t t = static_cast<int32_t>(type);
    // The counter-hits below may defeat and remove the attacker: hold its handle.
    const CharacterRef attackerRef = CombatOps::FindRef(attacker);
    // The order matters: buffs are applied before the counter-hits, so whatever they change is
    // already in place when the modifiers are read.
    if (PerkIsActiveHero(target))
    {
        Character& hero = *target;
        for (int32_t id : {100, 105, 99})
            ApplyHeroBuffs(hero, id);
        // A type 2 hit can be answered twice, by modifier 81 here and by 167 below. With damage
        // 100 and factors 0.1 and 0.2 the attacker takes separate hits of 10 and 20, each rounded
        // alone.
        if (attacker && t == 2)
            CounterHit(hero, *attacker, hero.GetModifier(81), 2, damage);
        if (attacker)
            CounterHit(hero, *attacker, hero.GetModifier(167), t, damage);
        // Needs no attacker: damage without one still strikes everybody in the pulse radius. Each
        // opponent takes the full share, it is not divided among them.
        if (const float m = hero.GetModifier(68); m > 0)
            if (const double amount = ShareOf(m, damage); amount > 0)
                for (const CharacterRef& opponent : PerkOpponentsAround(hero, PerkTriggerSettings::Current().PulseRadius))
                    if (!opponent->IsDead)
                        AbilityHit(&hero, opponent.get(), false, t, 0, amount);
        if (!attacker)
            return;
        // Modifiers 26 and 25 roll separately, so one hit can bring both stuns. An attacker with
        // the enemy flag has a chance of 0.33, others 0.15, and the stun lasts longer for the
        // former.
        if (PerkFloorHas(26))
        {
            const float chance = attacker->IsEnemy ? 0.33f : 0.15f;
            if (chance >= OrvanEngine::Random::Range(0.0f, 1.0f))
                PerkStun(hero, attacker->IsEnemy ? 1.0f : 0.33f, false);
        }
        if (PerkFloorHas(25))
        {
            const float chance = attacker->IsEnemy ? 0.33f : 0.15f;
            if (chance >= OrvanEngine::Random::Range(0.0f, 1.0f))
                PerkStun(hero, attacker->IsEnemy ? 3.0f : 2.0f, true);
        }
        return;
    }
    // The attacker need not be the active hero, the hero flag is enough. The target is the one who
    // strikes, with the same hit type; if the attacker is the active hero, the nested event takes
    // the first path above.
    if (attacker && attacker->IsHero && ((t == 3 && PerkFloorHas(22)) || (t == 1 && PerkFloorHas(23))))
        if (const double amount = ShareOf(0.33, damage); amount > 0)
            AbilityHit(target, attacker, false, t, 0, amount);
}

// Unlike the use drop this amount isn't rounded, only raised to at least 1. A modifier of 0.5, a
// reward of 40 and a kill factor of 0.1 give 2 per pickup.
double PerkTriggerService::CompanionDefeatAmount(Character& hero, int32_t floorNumber)
{
    if (hero.GetTotalBonus(131) <= 0)
        return 0;
    const ProgressBalance& balance = ProgressBalance::Current();
    const double reward = balance.useReward ? balance.useReward(floorNumber) : 0.0;
    return std::max(1.0, static_cast<double>(hero.GetModifier(131)) * reward * Core::ServiceRegistry::get_Balance().KillRewardFactor);
}

// Companion coins and modifier 133 depend on the active hero of the fight, who need not be the
// killer; only the buffs at the end ask that the killer is that hero. A defeat without a killer
// does nothing.
void PerkTriggerService::OnCharacterDefeated(Character* victimIn, Character* killer, bool, SkillKind)
{
    if (!killer)
        return;
    Character& victim = Deref(victimIn);
    // Evaluated at each call: a victim already marked dead gives its stored defeat position,
    // otherwise the transform's current one is read.
    auto at = [&victim] { return victim.IsDead ? victim.DefeatPosition : Deref(victim.get_Transform()).get_position(); };
    Character* hero = FloorFight::ActiveHero();
    if (hero && victim.IsCompanion)
    {
        FloorState* floor = PerkFloor();
        if (const double each = CompanionDefeatAmount(*hero, floor ? floor->floorNumber : 0); each > 0)
        {
            const PerkTriggerSettings& settings = PerkTriggerSettings::Current();
            PickupOps::Drop(1, IntRange(settings.PickupCountMin, settings.PickupCountMax).GetRandom(), "Coins", at(), each);
        }
    }
    if (hero)
    {
        // Every entry makes its own roll, so two entries can bring two companions for one defeat.
        // A value of 0.25 succeeds about once in four.
        std::vector<ModifierRecord> records;
        hero->CollectModifiers(133, records);
        for (const ModifierRecord& r : records)
            if (r.Entry.value >= GameRandom::Range(0.0f, 1.0f))
                if (CompanionService* companions = CompanionService::Current())
                    companions->SpawnAt(*hero, at());
    }
    if (!PerkIsActiveHero(killer))
        return;
    for (int32_t id : {104, 62, 64, 63})
        ApplyHeroBuffs(*killer, id);
}

// Subscribed to the revival event; modifiers 82 and 83 are those that answer a revival.
void PerkTriggerService::OnHeroEvent(Character* character)
{
    if (!PerkIsActiveHero(character))
        return;
    ApplyHeroBuffs(*character, 82);
    ApplyHeroBuffs(*character, 83);
}

void PerkTriggerService::Update() { TickPulse(OrvanEngine::Time::get_deltaTime(), OrvanEngine::Time::get_timeScale()); }

void PerkTriggerService::TickPulse(float deltaTime, float timeScale)
{
    // Outside the fight phase, or with a dead hero or no bonus 70, the method leaves before
    // touching the timers, so the countdowns pause and later go on from where they stood.
    FloorState* floor = PerkFloor();
    if (!floor || floor->phase != static_cast<int32_t>(FloorPhase::Fight))
        return;
    Character* hero = FloorFight::ActiveHero();
    if (!hero || hero->IsDead || hero->GetTotalBonus(70) <= 0)
        return;
    const float step = deltaTime * timeScale;
    std::vector<ModifierRecord> records;
    hero->CollectModifiers(70, records);
    const PerkTriggerSettings& settings = PerkTriggerSettings::Current();
    for (const ModifierRecord& r : records)
    {
        // Each perk entry keeps its own countdown.
        float& timer = Deref(r.Holder).timer;
        timer -= step;
        // An entry strikes at most once per call. With an interval of 2 and a step of 0.05 that is
        // every 40 calls or so.
        if (timer > 0)
            continue;
        for (const CharacterRef& opponent : PerkOpponentsAround(*hero, settings.PulseRadius))
            if (!opponent->IsDead)
                AbilityHit(hero, opponent.get(), false, 3, 0, opponent->Health * hero->GetModifier(70));
        // The countdown is set, not added to, so time past zero is dropped and a long frame
        // doesn't lead to a burst of pulses.
        timer = settings.PulseInterval;
    }
}

void PerkTriggerService::Awake()
{
    BuildTriggerTables();
    size_t classified = 0;
    for (int32_t flag : {1, 2, 3, 19, 20})
        classified += IdsWithClassFlag(flag).size();
    Log("Perk triggers: pulse radius " + ToText(PerkTriggerSettings::Current().PulseRadius) + ", " + std::to_string(classified) +
        " classification entries");
}

// The number in each handler type is the event number used in the header's comments, which tells
// more than the event's name: 27, StatusEffectStarted, is where ability uses arrive.
void PerkTriggerService::OnEnable()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const OrvanEngine::Ref<PerkTriggerService> self(this);
    events.add_StatusEffectStarted(GameEvent027Handler::Bind<&PerkTriggerService::ApplyTriggered>(self));
    events.add_EffectTriggered(GameEvent029Handler::Bind<&PerkTriggerService::DropUseCurrency>(self));
    events.add_AttackResolved(GameEvent020Handler::Bind<&PerkTriggerService::OnAttackResolved>(self));
    events.add_DamageDealt(GameEvent016Handler::Bind<&PerkTriggerService::OnHit>(self));
    events.add_CharacterDied(GameEvent013Handler::Bind<&PerkTriggerService::OnCharacterDefeated>(self));
    events.add_CharacterRevived(GameEvent014Handler::Bind<&PerkTriggerService::OnHeroEvent>(self));
    events.add_CompanionLevelled(GameEvent106Handler::Bind<&PerkTriggerService::OnRosterLevelled>(self));
    events.add_CompanionSelected(GameEvent105Handler::Bind<&PerkTriggerService::OnCardSelected>(self));
}

void PerkTriggerService::OnDisable()
{
    // A missing event hub is accepted here, while OnEnable treats it as an error, so disabling can
    // still finish once the hub is gone.
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    // The handlers are bound anew, so each line has to name the same event and method as its
    // partner in OnEnable. A subscription added there needs its removal here, or it outlives the
    // disabling.
    const OrvanEngine::Ref<PerkTriggerService> self(this);
    events->remove_StatusEffectStarted(GameEvent027Handler::Bind<&PerkTriggerService::ApplyTriggered>(self));
    events->remove_EffectTriggered(GameEvent029Handler::Bind<&PerkTriggerService::DropUseCurrency>(self));
    events->remove_AttackResolved(GameEvent020Handler::Bind<&PerkTriggerService::OnAttackResolved>(self));
    events->remove_DamageDealt(GameEvent016Handler::Bind<&PerkTriggerService::OnHit>(self));
    events->remove_CharacterDied(GameEvent013Handler::Bind<&PerkTriggerService::OnCharacterDefeated>(self));
    events->remove_CharacterRevived(GameEvent014Handler::Bind<&PerkTriggerService::OnHeroEvent>(self));
    events->remove_CompanionLevelled(GameEvent106Handler::Bind<&PerkTriggerService::OnRosterLevelled>(self));
    events->remove_CompanionSelected(GameEvent105Handler::Bind<&PerkTriggerService::OnCardSelected>(self));
}

// Only the settings fields and the four lifecycle methods are registered by name; the event
// handlers are reached through the subscriptions made in OnEnable.
void RegisterPerkTriggerServiceClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<ModifierSettings>("Game", "ModifierSettings")
        .Base<OrvanEngine::ScriptableObject>()
        .Field("pulseRadius", &ModifierSettings::pulseRadius)
        .Field("pulseInterval", &ModifierSettings::pulseInterval)
        .Field("stunValue", &ModifierSettings::stunValue)
        .Field("chargeUseFactor", &ModifierSettings::chargeUseFactor)
        .Field("volleyUseFactor", &ModifierSettings::volleyUseFactor)
        .Field("shotUseFactor", &ModifierSettings::shotUseFactor)
        .Field("pickupCountMin", &ModifierSettings::pickupCountMin)
        .Field("pickupCountMax", &ModifierSettings::pickupCountMax);
    img.Class<PerkTriggerService>("Game", "PerkTriggerService")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Awake", &PerkTriggerService::Awake)
        .Method("OnEnable", &PerkTriggerService::OnEnable)
        .Method("OnDisable", &PerkTriggerService::OnDisable)
        .Method("Update", &PerkTriggerService::Update);
}
} // namespace Game
