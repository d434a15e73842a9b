/*
 * Keeps one cooldown timer for each ability kind in use and starts ability uses as coroutines.
 * Start builds the timers from the skill table, so the table and settings have to be loaded before
 * it; Update then advances them while a floor is fought. UseAbility does not touch the timers: the
 * cooldown begins when the started event reaches OnAbilityStarted, which counts uses against the
 * ability's level. The timers belong to the service, not to a character, and follow the active
 * character alone. Further handlers, subscribed in OnEnable, make all kinds ready again or call
 * the companions' help.
 */
#include "Game/Gameplay/Abilities/AbilityService.h"

#include <algorithm>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Gameplay/Abilities/AbilityHits.h"
#include "Game/Gameplay/Abilities/UseAbilityOp.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// The hero at or below this share of its health, while the enemies keep at
// least the second share of theirs, calls its allies' help.
constexpr float kAllyHelpHeroHealth = 0.3f;
constexpr float kAllyHelpEnemyHealth = 0.5f;

// Null without a game model as well as without a floor, so callers need a single check.
FloorState* AbilityFloor()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_CurrentFloor() : nullptr;
}

Character* AbilityActiveCharacter()
{
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    return player ? player->get_ActiveCharacter() : nullptr;
}

// The order is that of the settings' skillOrder. The list is empty while the settings are not
// loaded, and Start then makes no timers.
std::vector<int32_t> AbilityKindsInUse()
{
    std::vector<int32_t> kinds;
    if (const OrvanEngine::Ref<ConfigSkillsData>& settings = TuningConfig::Settings(); settings && settings->skillOrder)
        for (int32_t i = 0; i < settings->skillOrder->Count(); ++i)
            kinds.push_back((*settings->skillOrder)[i]);
    return kinds;
}

// The enemies' current health over their full health, limited to 0..1 (1 without enemies).
float AbilityEnemiesHealthShare(const Battlefield& field)
{
    // Sums over living enemies, not an average of shares: 30 of 100 and 90 of 100 give 120 / 200 =
    // 0.6. A dead enemy leaves both sums, so a kill can raise the share.
    double current = 0, full = 0;
    for (const CharacterRef& c : field.characters)
        if (c && c->IsEnemy && !c->IsDead)
        {
            current += c->Health;
            full += c->GetMaxHealth(true);
        }
    if (!(full > 0))
        return 1.0f;
    return static_cast<float>(std::clamp(current / full, 0.0, 1.0));
}
} // namespace

// ---- Definitions ------------------------------------------------------------------------------

const SkillDefinition* AbilityDefinitions::Find(int32_t kind)
{
    // The result points into the table's own entry, so it must not be kept beyond the table's
    // life. A kind without a row gives null here, while Get turns the same case into an error.
    const std::shared_ptr<SkillTable>& table = TuningConfig::Definitions();
    if (!table || !table->ContainsKey(static_cast<SkillKind>(kind)))
        return nullptr;
    return &table->Get(static_cast<SkillKind>(kind));
}
const SkillDefinition& AbilityDefinitions::Get(int32_t kind) { return Deref(Find(kind)); }
float AbilityDefinitions::Cooldown(const SkillDefinition& d) { return d.Countdown; }
// Enemies and all other characters have separate use durations in the same row.
float AbilityDefinitions::UseDuration(const SkillDefinition& d, bool enemy) { return enemy ? d.Value4 : d.Value3; }
int32_t AbilityDefinitions::DisplayOrder(const SkillDefinition& d) { return d.SortKey; }
// Each kind is a group of its own, so RestartGroup reaches at most one timer, and CompareKindOrder
// puts the smaller of two different kind numbers first: 2 comes before 9.
int32_t AbilityDefinitions::Group(int32_t kind) { return kind; }
bool AbilityDefinitions::IsExclusive(const SkillDefinition& d) { return d.Flag1; }
bool AbilityDefinitions::IsExclusiveKind(int32_t kind)
{
    const SkillDefinition* d = Find(kind);
    return d && IsExclusive(*d);
}

// The critical flag reaches the hit once the fight's hit takes one.
void AbilityHit(Character* attacker, Character* target, bool, int32_t type, int32_t sourceKind, double amount)
{
    CombatOps::Hit(attacker, target, type, sourceKind, amount);
}

// ---- The service ------------------------------------------------------------------------------

AbilityService* AbilityService::Current() { return dynamic_cast<AbilityService*>(ServiceRegistry::get_CombatService().Get()); }

void AbilityService::LoadTuning()
{
    // The two halves are checked separately, so a repeated call loads only what is still absent.
    if (!TuningConfig::Definitions())
        TuningConfig::Initialize();
    if (!TuningConfig::Settings())
        TuningConfig::LoadSettings();
}

void AbilityService::Start()
{
    // The start-up has read the skill table and settings; without them no kind is in use.
    m_Timers = OrderedDict<int32_t, CountdownTimer>();
    // Cleared together with the timers, so that a new Start does not carry over uses counted
    // before it.
    m_UseCounts.clear();
    for (int32_t kind : AbilityKindsInUse())
    {
        const SkillDefinition* d = AbilityDefinitions::Find(kind);
        if (!d)
        {
            // A kind skipped here gets no timer: HasCooldown is false for it, and GetProgress,
            // GetRemaining and IsReady must not be called on it.
            LogError("The ability kind " + std::to_string(kind) + " is in use but has no row in the skill table.");
            continue;
        }
        CountdownTimer timer(AbilityDefinitions::Cooldown(*d));
        // Finished before it is stored, so the kind can be used from the beginning instead of
        // after one full cooldown. No cleared event is raised for this.
        timer.Finish();
        m_Timers.Set(kind, timer);
        m_UseCounts[kind] = 0;
        // The characters' cooldown and movement rules read the same rows.
        if (!CharacterSeams::FindAbility(kind))
            CharacterSeams::Abilities().push_back(AbilityDefinition{.Kind = kind,
                                                                    .StandardCooldown = AbilityDefinitions::Cooldown(*d),
                                                                    .EnemyCooldown = AbilityDefinitions::Cooldown(*d),
                                                                    .LocksMovement = false,
                                                                    .Blocks = AbilityDefinitions::IsExclusive(*d)});
    }
}

void AbilityService::Update() { Step(OrvanEngine::Time::get_deltaTime(), OrvanEngine::Time::get_timeScale()); }

void AbilityService::Step(float deltaTime, float timeScale)
{
    // Outside the fight phase the timers stand still and keep their remaining time.
    FloorState* floor = AbilityFloor();
    if (!floor || floor->phase != static_cast<int32_t>(FloorPhase::Fight))
        return;
    float elapsed = deltaTime * timeScale;
    // Living followers with a total bonus 114 of at least 1 speed up all cooldowns. Their
    // modifiers are added together before they are applied: with a sum of 0.5, an elapsed 0.02 s
    // counts as 0.02 + 0.02 x 0.5 = 0.03 s.
    float bonus = 0;
    if (floor->battlefield)
        for (const CharacterRef& c : floor->battlefield->characters)
            if (c && !c->IsDead && c->Prototype && c->get_Kind() == CharacterKind::Follower && c->GetTotalBonus(114) >= 1)
                bonus += c->GetModifier(114);
    elapsed += elapsed * bonus;
    // Indices: MarkReady raises event 59, whose handlers may ask for the timers.
    for (int32_t i = 0; i < m_Timers.Count(); ++i)
    {
        const int32_t kind = m_Timers.EntryAt(i).first;
        if (m_Timers.EntryAt(i).second.Tick(elapsed))
            MarkReady(kind);
    }
}

CountdownTimer* AbilityService::Timer(int32_t kind) { return m_Timers.TryGet(kind); }
const CountdownTimer* AbilityService::Timer(int32_t kind) const { return m_Timers.TryGet(kind); }

// The timer is finished before the event goes out, so a handler that asks about this kind already
// finds it ready. The kind must have a timer, and the event carries whatever active character
// there is, even none.
void AbilityService::MarkReady(int32_t kind)
{
    Deref(Timer(kind)).Finish();
    Deref(ServiceRegistry::get_Events()).RaiseEffectCooldownCleared(AbilityActiveCharacter(), static_cast<SkillKind>(kind));
}

void AbilityService::ResetAll()
{
    // The kinds are collected first because MarkReady runs event handlers, which must not meet a
    // loop over m_Timers still in progress. The event is raised for kinds that were ready already,
    // too.
    std::vector<int32_t> kinds;
    for (const auto& [kind, timer] : m_Timers)
        kinds.push_back(kind);
    for (int32_t kind : kinds)
        MarkReady(kind);
    for (int32_t kind : AbilityKindsInUse())
        m_UseCounts[kind] = 0;
}

void AbilityService::RestartCooldown(int32_t kind)
{
    // With cooldowns switched off the timer is left as it is, so a ready kind stays ready after
    // its use.
    if (!m_CooldownsEnabled || !AbilityFloor())
        return;
    CountdownTimer& timer = Deref(Timer(kind));
    // The length comes from the active character, not from the table row used in Start, so the
    // character's own cooldown rules count. An active character is therefore required here.
    timer.Restart(Deref(AbilityActiveCharacter()).GetAbilityCooldown(kind));
}

void AbilityService::RestartGroup(int32_t group)
{
    // Only kinds with a timer are gathered, so a group without one is passed over, where a direct
    // RestartCooldown would fail.
    std::vector<int32_t> kinds;
    for (const auto& [kind, timer] : m_Timers)
        if (AbilityDefinitions::Group(kind) == group)
            kinds.push_back(kind);
    for (int32_t kind : kinds)
        RestartCooldown(kind);
}

float AbilityService::GetProgress(int32_t kind) const { return Deref(Timer(kind)).get_Progress(); }
float AbilityService::GetRemaining(int32_t kind) const { return Deref(Timer(kind)).get_Remaining(); }
int32_t AbilityService::GetUseCount(int32_t kind) const
{
    // Looks the kind up without adding an entry; a kind never used counts as 0.
    auto it = m_UseCounts.find(kind);
    return it == m_UseCounts.end() ? 0 : it->second;
}

int32_t AbilityService::CompareKindOrder(int32_t a, int32_t b)
{
    const int32_t ga = AbilityDefinitions::Group(a), gb = AbilityDefinitions::Group(b);
    if (ga != gb)
        return ga < gb ? -1 : 1;
    const std::vector<int32_t> kinds = AbilityKindsInUse();
    const auto pa = std::find(kinds.begin(), kinds.end(), a) - kinds.begin();
    const auto pb = std::find(kinds.begin(), kinds.end(), b) - kinds.begin();
    return pa < pb ? -1 : 1;
}

int32_t AbilityService::CompareDisplayOrder(int32_t a, int32_t b)
{
    // Both kinds need a row in the skill table. Sort keys 3 and 7 give -1, equal keys give 0.
    const int32_t da = AbilityDefinitions::DisplayOrder(AbilityDefinitions::Get(a));
    const int32_t db = AbilityDefinitions::DisplayOrder(AbilityDefinitions::Get(b));
    return da < db ? -1 : (da > db ? 1 : 0);
}

void AbilityService::UseAbility(Character& character, int32_t kind, Character* target, float duration)
{
    const SkillDefinition& d = AbilityDefinitions::Get(kind);
    const float base = AbilityDefinitions::UseDuration(d, character.IsEnemy);
    OrvanEngine::Ref<AbilityUseContext> context = OrvanEngine::New<AbilityUseContext>();
    context->Target = target ? target : &character;
    // The record names the same subject as the context, after the default to the user has been
    // applied.
    context->Record->Subject = context->Target;
    // A duration of 0 is a real value and replaces the table's; -1, as the allies' help passes it,
    // keeps the table's.
    auto op = std::make_shared<UseAbilityOp>(&character, kind, context, duration > -1.0f ? duration : base);
    // The operation can take its first step inside this call, so cancellation and an early end can
    // be tested only afterwards. The context is shared with the operation, which is how a
    // cancellation becomes visible here.
    OrvanEngine::Ref<OrvanEngine::Coroutine> handle = Deref(ServiceRegistry::get_Coroutines()).RunDelayedOn(character, op, 0.0f);
    if (context->Cancelled)
        return;
    // A use that has already ended inside its first step left nothing to keep.
    if (op->HasEnded())
        return;
    // Storing an ended use would leave a stale entry, and OnCharacterHurt would take a companion
    // with such an entry for busy.
    character.SkillEffects.Set(kind, handle);
}

// ---- Handlers ---------------------------------------------------------------------------------

void AbilityService::OnAbilityStarted(Character* character, SkillKind kind, float, AnyObject)
{
    // Uses by enemies, companions or inactive heroes neither count nor start a cooldown.
    if (!character || character != AbilityActiveCharacter())
        return;
    const int32_t k = static_cast<int32_t>(kind);
    int32_t& count = m_UseCounts[k];
    ++count;
    AbilityEntryRef entry = character->GetAbilityBySlot(k);
    // The level is the number of uses allowed before the cooldown starts. At level 2 the first two
    // uses only count, and the third (3 > 2) restarts the timer and sets the count to 0. At level
    // 0, or without an entry, the first use does so.
    const int32_t level = entry ? entry->Level : 0;
    if (count > level)
    {
        RestartGroup(AbilityDefinitions::Group(k));
        m_UseCounts[k] = 0;
    }
}

void AbilityService::OnPlayerEvent(Player* player)
{
    // Without a player or an active character nothing is reset.
    Character* active = player ? player->get_ActiveCharacter() : nullptr;
    if (active && active->GetTotalBonus(121) > 0)
        ResetAll();
}

void AbilityService::OnFloorEntered(FloorState*)
{
    IGameModel* model = ServiceRegistry::get_Game();
    OnPlayerEvent(model ? model->get_Player() : nullptr);
}
void AbilityService::OnProgressReborn(Player*, int32_t, int32_t) { ResetAll(); }
void AbilityService::OnMultiKill(Player*, int32_t) { ResetAll(); }

void AbilityService::OnCharacterHurt(Character*, Character* character, OrvanEngine::Vector3, double, bool, bool, bool, HitKind, SkillKind, HitSource)
{
    // Only damage to the player's active hero goes on; hits on enemies and companions end here.
    if (!character || !character->IsHero || !character->Owner || !character->get_IsActiveHero())
        return;
    FloorState& floor = Deref(AbilityFloor());
    if (!floor.allyHelp || floor.allyHelpUsed)
        return;
    Battlefield& field = Deref(floor.battlefield.get());
    // Both conditions must hold: a hero at 0.25 with enemies at 0.6 gets help, but with enemies at
    // 0.4 does not. A field without living enemies counts as 1 and passes.
    if (character->get_HealthFraction() > kAllyHelpHeroHealth || AbilityEnemiesHealthShare(field) < kAllyHelpEnemyHealth)
        return;
    // A copy: the uses may change the list.
    const std::vector<CharacterRef> characters = field.characters;
    // Every idle living companion joins in, since the flag is not tested again inside the loop.
    for (const CharacterRef& c : characters)
        if (c && c->IsCompanion && !c->IsDead && c->SkillEffects.Count() == 0)
        {
            UseAbility(*c, kAllyHelpKind, nullptr, -1.0f);
            // Set only once a companion has acted. If all of them are busy, the floor's single
            // help stays available for a later hit.
            floor.allyHelpUsed = true;
        }
}

// Each subscription here needs its counterpart in OnDisable, bound to the same method; one added
// only here would go on calling a disabled service.
void AbilityService::OnEnable()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const OrvanEngine::Ref<AbilityService> self(this);
    events.add_FloorEntered(GameEvent001Handler::Bind<&AbilityService::OnFloorEntered>(self));
    events.add_DamageDealt(GameEvent016Handler::Bind<&AbilityService::OnCharacterHurt>(self));
    events.add_StatusEffectStarted(GameEvent027Handler::Bind<&AbilityService::OnAbilityStarted>(self));
    events.add_MultiHitScored(GameEvent057Handler::Bind<&AbilityService::OnMultiKill>(self));
    events.add_ProgressReborn(GameEvent060Handler::Bind<&AbilityService::OnProgressReborn>(self));
}

void AbilityService::OnDisable()
{
    // The event source may be gone by now, and then there is nothing to unsubscribe from.
    // OnEnable, in contrast, requires it.
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    const OrvanEngine::Ref<AbilityService> self(this);
    events->remove_FloorEntered(GameEvent001Handler::Bind<&AbilityService::OnFloorEntered>(self));
    events->remove_DamageDealt(GameEvent016Handler::Bind<&AbilityService::OnCharacterHurt>(self));
    events->remove_StatusEffectStarted(GameEvent027Handler::Bind<&AbilityService::OnAbilityStarted>(self));
    events->remove_MultiHitScored(GameEvent057Handler::Bind<&AbilityService::OnMultiKill>(self));
    events->remove_ProgressReborn(GameEvent060Handler::Bind<&AbilityService::OnProgressReborn>(self));
}

void RegisterAbilityServiceClass(OrvanEngine::ScriptImageBuilder& img)
{
    // The engine finds these methods by the given names, so a renamed method must keep its string.
    // CombatService is declared as the base because the service is held in the registry under that
    // type.
    img.Class<AbilityService>("Game", "AbilityService")
        .Base<CombatService>()
        .Method("Start", &AbilityService::Start)
        .Method("OnEnable", &AbilityService::OnEnable)
        .Method("OnDisable", &AbilityService::OnDisable)
        .Method("Update", &AbilityService::Update);
}
} // namespace Game
