#include "Game/Gameplay/Abilities/PerkTriggerService.h"

#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Gameplay/Abilities/AbilityHits.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorFight.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
constexpr int32_t kPerkChainLimit = 4;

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
    Battlefield* field = BattlefieldQueries::Current();
    if (!field)
        return {};
    const OrvanEngine::Vector3 p = hero.GetPosition();
    return BattlefieldQueries::FindHostileRefsInRange(*field, hero, p.x, p.z, radius);
}
// The active hero test without the null-reference error of an ownerless hero-side character:
// these handlers run inside every hit, and an error there would end the hit's raise.
bool PerkIsActiveHero(const Character* c) { return c && c->IsHero && c->Owner && c->get_IsActiveHero(); }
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
    static auto* settings = new PerkTriggerSettings();
    return *settings;
}

PerkTriggerService::PerkTriggerService()
    : m_Triggers{{0, {73, 72, 71}}, {2, {74}}, {1, {76}}, {14, {77}}, {11, {78}}, {10, {79}}, {13, {80}}}
{
}

double PerkTriggerService::ShareOf(double factor, double damage)
{
    const double share = std::nearbyint(factor * damage);
    if (!(share > 0))
        return 0.0;
    return std::min(share, std::numeric_limits<double>::max());
}

void PerkTriggerService::ApplyHeroBuffs(Character& hero, int32_t id)
{
    std::vector<ModifierRecord> records;
    hero.CollectModifiers(id, records);
    if (records.empty())
        return;
    const ModifierDefinition* definition = ModifierDefinitions::Find(id);
    const float duration = definition ? definition->Duration : 0.0f;
    BuffService& buffs = BuffService::Current();
    for (const ModifierRecord& r : records)
        buffs.ApplyOrRefreshEffect(&hero, id, BuffSource::Of(r), &hero, duration, r.Entry.value);
}

void PerkTriggerService::ApplyTriggered(Character* character, SkillKind kind, float, AnyObject)
{
    if (!PerkIsActiveHero(character))
        return;
    for (int32_t id : m_Triggers.at(0))
        ApplyHeroBuffs(*character, id);
    const int32_t k = static_cast<int32_t>(kind);
    if (k != 0)
        if (auto it = m_Triggers.find(k); it != m_Triggers.end())
            for (int32_t id : it->second)
                ApplyHeroBuffs(*character, id);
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

void PerkTriggerService::OnAbilityStep(Character*, SkillKind, AnyObject) {}

void PerkTriggerService::CounterHit(Character& hero, Character& attacker, float factor, int32_t type, double damage)
{
    if (!(factor > 0))
        return;
    const double counter = ShareOf(factor, damage);
    if (counter > 0)
        AbilityHit(&hero, &attacker, false, type, 0, counter);
}

void PerkTriggerService::OnHit(Character* attacker, Character* target, OrvanEngine::Vector3, double damage, bool, bool, bool, HitKind type, SkillKind, HitSource)
{
    if (!target || m_Depth >= kPerkChainLimit)
        return;
    ++m_Depth;
    struct DepthGuard
    {
        int32_t& d;
        ~DepthGuard() { --d; }
    } guard{m_Depth};
    const int32_t t = static_cast<int32_t>(type);
    // The counter-hits below may defeat and remove the attacker: hold its handle.
    const CharacterRef attackerRef = CombatOps::FindRef(attacker);
    if (PerkIsActiveHero(target))
    {
        Character& hero = *target;
        for (int32_t id : {100, 105, 99})
            ApplyHeroBuffs(hero, id);
        if (attacker && t == 2)
            CounterHit(hero, *attacker, hero.GetModifier(81), 2, damage);
        if (attacker)
            CounterHit(hero, *attacker, hero.GetModifier(167), t, damage);
        if (const float m = hero.GetModifier(68); m > 0)
            if (const double amount = ShareOf(m, damage); amount > 0)
                for (const CharacterRef& opponent : PerkOpponentsAround(hero, PerkTriggerSettings::Current().PulseRadius))
                    if (!opponent->IsDead)
                        AbilityHit(&hero, opponent.get(), false, t, 0, amount);
        if (!attacker)
            return;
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
    if (attacker && attacker->IsHero && ((t == 3 && PerkFloorHas(22)) || (t == 1 && PerkFloorHas(23))))
        if (const double amount = ShareOf(0.33, damage); amount > 0)
            AbilityHit(target, attacker, false, t, 0, amount);
}

void PerkTriggerService::OnCharacterDefeated(Character*, Character* killer, bool, SkillKind)
{
    if (!PerkIsActiveHero(killer))
        return;
    for (int32_t id : {104, 62, 64, 63})
        ApplyHeroBuffs(*killer, id);
}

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
        const void* key = r.Key ? r.Key : r.Source;
        float& timer = m_PulseTimers[key];
        timer -= step;
        if (timer > 0)
            continue;
        for (const CharacterRef& opponent : PerkOpponentsAround(*hero, settings.PulseRadius))
            if (!opponent->IsDead)
                AbilityHit(hero, opponent.get(), false, 3, 0, opponent->Health * hero->GetModifier(70));
        timer = settings.PulseInterval;
    }
}

void PerkTriggerService::OnEnable()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const OrvanEngine::Ref<PerkTriggerService> self(this);
    events.add_StatusEffectStarted(GameEvent027Handler::Bind<&PerkTriggerService::ApplyTriggered>(self));
    events.add_EffectTriggered(GameEvent029Handler::Bind<&PerkTriggerService::OnAbilityStep>(self));
    events.add_DamageDealt(GameEvent016Handler::Bind<&PerkTriggerService::OnHit>(self));
    events.add_CharacterDied(GameEvent013Handler::Bind<&PerkTriggerService::OnCharacterDefeated>(self));
    events.add_CharacterRevived(GameEvent014Handler::Bind<&PerkTriggerService::OnHeroEvent>(self));
}

void PerkTriggerService::OnDisable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    const OrvanEngine::Ref<PerkTriggerService> self(this);
    events->remove_StatusEffectStarted(GameEvent027Handler::Bind<&PerkTriggerService::ApplyTriggered>(self));
    events->remove_EffectTriggered(GameEvent029Handler::Bind<&PerkTriggerService::OnAbilityStep>(self));
    events->remove_DamageDealt(GameEvent016Handler::Bind<&PerkTriggerService::OnHit>(self));
    events->remove_CharacterDied(GameEvent013Handler::Bind<&PerkTriggerService::OnCharacterDefeated>(self));
    events->remove_CharacterRevived(GameEvent014Handler::Bind<&PerkTriggerService::OnHeroEvent>(self));
}

void RegisterPerkTriggerServiceClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<PerkTriggerService>("Game", "PerkTriggerService")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("OnEnable", &PerkTriggerService::OnEnable)
        .Method("OnDisable", &PerkTriggerService::OnDisable)
        .Method("Update", &PerkTriggerService::Update);
}
} // namespace Game
