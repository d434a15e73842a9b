/*
 * Runs three engine behaviours around the active hero: a timed boost that attaches buffs, a
 * restorer that turns the player's stored timers into buffs, and a periodic heal. They subscribe
 * to game events in OnEnable and unsubscribe in OnDisable; the events change their state, while
 * the boost and the heal also advance through Update, which passes the engine's time to a Step
 * method. The boost and the restorer act on characters through BuffService, the heal through
 * CharacterOps. Stored timers are read through a replaceable facts object, so the restorer does
 * not touch the player's timer storage itself.
 */
#include "Game/Gameplay/Combat/BoostControllers.h"

#include <algorithm>
#include <map>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Config/PresentationTables.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// False also when there is no model or no current floor, so callers need no null checks of their
// own.
bool InPlay()
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    return floor && floor->phase == static_cast<int32_t>(FloorPhase::Fight);
}

// For paths that need a running game: both the model and the player go through Deref. Code that
// may run without a game uses ActiveHero, which returns null instead.
Player& PlayerInGame() { return Deref(Deref(ServiceRegistry::get_Game()).get_Player()); }

// The player's active hero, or none (no model, player or characters).
Character* ActiveHero()
{
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    return player && !player->characters.empty() ? player->get_ActiveCharacter() : nullptr;
}

// Null when no owner facts are installed, which callers treat as having no selection.
Character* SelectionCharacter(Player& player)
{
    const std::shared_ptr<IOwnerFacts>& owners = CharacterSeams::Owners();
    return owners ? owners->GetSelectionCharacter(player) : nullptr;
}
} // namespace

// One shared instance, made on first use and never deleted, so a returned reference stays valid
// and a change to a value is seen by later readers.
BoostBalance& BoostBalance::Current()
{
    static auto* balance = new BoostBalance();
    return *balance;
}

// ---- The timed boost ------------------------------------------------------------------

float BoostController::GetDuration(Character& character)
{
    // DurationA applies from the first completion on, DurationB while CompletedCount is still 0;
    // the character's modifier then scales whichever was picked.
    const BoostBalance& balance = BoostBalance::Current();
    const float base = PlayerInGame().levelRecord.CompletedCount > 0 ? balance.DurationA : balance.DurationB;
    return CharacterStatFormula::ScaleByModifier127(character, base);
}

void BoostController::StartBoost()
{
    // A second start during a running boost changes nothing: it neither restarts the countdown nor
    // attaches a second set of buffs.
    if (m_Active)
        return;
    m_Active = true;
    Player& player = PlayerInGame();
    Character* hero = player.get_ActiveCharacter();
    m_Countdown.Restart(GetDuration(Deref(hero)));
    const BoostBalance& balance = BoostBalance::Current();
    BuffService& buffs = BuffService::Current();
    // Keeps a shared reference to each buff in m_Applied, so that Step can refresh it and Stop can
    // take off exactly the buffs this boost added. The duration of 1 is only a short lease; the
    // length of the boost is in m_Countdown.
    auto attach = [&](Character* target, int32_t stat, float value) {
        auto b = std::make_shared<Buff>();
        b->Stat = stat;
        b->Value = value;
        b->Duration = 1.0f;
        m_Applied.push_back(b);
        buffs.AddBuff(target, b);
    };
    attach(hero, 2, balance.V1);
    attach(hero, 4, balance.V2);
    attach(hero, 1, balance.V3);
    attach(hero, 12, balance.V4);
    // The selection character gets the stat 2 buff alone, with the same value as the hero's. With
    // one present m_Applied holds five buffs, otherwise four.
    if (Character* selected = SelectionCharacter(player))
        attach(selected, 2, balance.V1);
    hero->Stats.OtherRewardCount += 1;
    // Raised last, so listeners find the buffs attached and the countdown running.
    Deref(ServiceRegistry::get_Events()).RaiseBoostStarted();
}

// Does nothing when no boost runs, so the expiry, death and reset paths may each call it without
// raising the end event twice.
void BoostController::Stop()
{
    if (!m_Active)
        return;
    // Cleared before the buffs go, so a nested call to Stop during their removal returns at once.
    m_Active = false;
    m_Countdown = CountdownTimer();
    BuffService& buffs = BuffService::Current();
    // Loops over a copy, because m_Applied can be changed by this class's own handlers and an
    // erase would invalidate the loop's iterators.
    for (const BuffRef& b : std::vector<BuffRef>(m_Applied))
        buffs.RemoveBuff(b);
    m_Applied.clear();
    // By now the boost is inactive and its list empty, so a listener may start a new one.
    Deref(ServiceRegistry::get_Events()).RaiseBoostEnded();
}

void BoostController::Update() { Step(OrvanEngine::Time::get_deltaTime(), OrvanEngine::Time::get_timeScale()); }

void BoostController::Step(float deltaTime, float timeScale)
{
    // Outside the fight phase the countdown does not advance, so the boost keeps its remaining
    // time until the fight resumes.
    if (!InPlay() || !m_Active)
        return;
    BuffService& buffs = BuffService::Current();
    // Puts each buff back to 1 second on every step, so the buffs last as long as the countdown
    // rather than their own duration. Without this they would run out long before a longer boost
    // does.
    for (const BuffRef& b : std::vector<BuffRef>(m_Applied))
        buffs.SetRemaining(b, 1.0f);
    Character* hero = ActiveHero();
    // While boosted, a hero that is idle and far from its target is sent toward the target's
    // position.
    if (hero && hero->Target)
    {
        const OrvanEngine::Vector3 p = hero->Target->GetPosition();
        if (hero->IsIdleAndFarFrom(p.x, p.y, p.z))
            if (OrvanEngine::Ref<MoveService> move = ServiceRegistry::GetComponentAs<MoveService>(GameService::MoveService))
                move->ActToward(*hero, p);
    }
    // Comes last, since Stop empties m_Applied and ends the boost.
    if (m_Countdown.Tick(deltaTime * timeScale))
        Stop();
}

void BoostController::OnKill(Character*, Character* second, OrvanEngine::Vector3, int32_t)
{
    // Extends the boost only when the second character is dead and is flagged neither hero nor
    // enemy. The kill adds to the running countdown and does not restart it.
    if (second && !second->IsHero && !second->IsEnemy && second->IsDead && m_Active)
        m_Countdown.AddTime(BoostBalance::Current().KillExtension);
}

void BoostController::OnCharacterRemoved(Character* victim, Character*, bool, SkillKind)
{
    // Drops the victim's buffs from the list without calling RemoveBuff on them. Walking from the
    // back means an erase shifts only entries already checked.
    for (size_t i = m_Applied.size(); i-- > 0;)
        if (m_Applied[i]->Target == victim)
            m_Applied.erase(m_Applied.begin() + static_cast<std::ptrdiff_t>(i));
    // The hero's death ends the boost. If the list held four buffs on the hero and one on the
    // selection character, the loop above leaves one, and Stop removes that one.
    if (victim && victim == ActiveHero())
        Stop();
}

void BoostController::OnMultiHit(Player*, int32_t)
{
    if (m_Active)
        m_Countdown.AddTime(BoostBalance::Current().EventExtension);
}

void BoostController::OnProgressReset(Player*, int32_t, int32_t) { Stop(); }

void BoostController::OnEnable()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const OrvanEngine::Ref<BoostController> self(this);
    events.add_AttackFinished(GameEvent021Handler::Bind<&BoostController::OnKill>(self));
    events.add_CharacterDied(GameEvent013Handler::Bind<&BoostController::OnCharacterRemoved>(self));
    events.add_MultiHitScored(GameEvent057Handler::Bind<&BoostController::OnMultiHit>(self));
    events.add_ProgressReborn(GameEvent060Handler::Bind<&BoostController::OnProgressReset>(self));
}

// Each removal binds the same method to the same object as in OnEnable; a handler added there
// needs its matching line here, or it stays subscribed. A missing event source is accepted here,
// while OnEnable requires one.
void BoostController::OnDisable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    const OrvanEngine::Ref<BoostController> self(this);
    events->remove_AttackFinished(GameEvent021Handler::Bind<&BoostController::OnKill>(self));
    events->remove_CharacterDied(GameEvent013Handler::Bind<&BoostController::OnCharacterRemoved>(self));
    events->remove_MultiHitScored(GameEvent057Handler::Bind<&BoostController::OnMultiHit>(self));
    events->remove_ProgressReborn(GameEvent060Handler::Bind<&BoostController::OnProgressReset>(self));
}

// ---- Stored timed boosts ------------------------------------------------------------------

namespace
{
// The player's timers by kind name and the fixed timed-effect table.
class PlayerTimedBoosts final : public ITimedBoostFacts
{
public:
    // Copies the table once. The map is not changed afterwards, so the pointers Find hands out
    // stay valid for the life of this object.
    PlayerTimedBoosts()
    {
        for (const auto& [kind, effect] : TimedEffectTable::Effects())
            m_Definitions.emplace(static_cast<int32_t>(kind),
                                  Definition{.Duration = effect.DurationSeconds, .Stat = effect.ValueA, .SecondStat = effect.ValueB, .Value = effect.Factor});
    }
    std::vector<int32_t> Kinds() override
    {
        std::vector<int32_t> kinds;
        for (TimedEffectKind kind : TimedEffectTable::EffectKinds())
            kinds.push_back(static_cast<int32_t>(kind));
        return kinds;
    }
    const Definition* Find(int32_t kind) override
    {
        auto found = m_Definitions.find(kind);
        return found == m_Definitions.end() ? nullptr : &found->second;
    }
    // Timers are keyed by the kind's text, not its number, so the lookup has to convert in the
    // same way as the code that stores them.
    bool HasTimedBoost(Player& player, int32_t kind) override { return player.timers.ContainsKey(EnumText(static_cast<TimedEffectKind>(kind))); }
    // The effect's duration less the server-clock seconds since its timer started.
    float GetRemaining(Player& player, int32_t kind) override
    {
        const int64_t* startedAt = player.timers.TryGet(EnumText(static_cast<TimedEffectKind>(kind)));
        const auto effect = TimedEffectTable::Effects().find(static_cast<TimedEffectKind>(kind));
        // No timer or no table entry reads as 0 left, which the restorer handles as run out.
        if (!startedAt || effect == TimedEffectTable::Effects().end())
            return 0.0f;
        return effect->second.RemainingSeconds(*startedAt, App::ServiceRegistry::Clock().GetUnixTime());
    }
    void Clear(Player& player, int32_t kind) override { TimerOps::Clear(&player, static_cast<TimedEffectKind>(kind)); }

private:
    std::map<int32_t, Definition> m_Definitions;
};
} // namespace

// Returns the holder by reference, so a caller can install other facts. Setting it to null brings
// the player's timers back on the next call.
std::shared_ptr<ITimedBoostFacts>& ITimedBoostFacts::Current()
{
    static auto* facts = new std::shared_ptr<ITimedBoostFacts>();
    if (!*facts)
        *facts = std::make_shared<PlayerTimedBoosts>();
    return *facts;
}

void TimedBoostRestorer::OnEnable()
{
    Deref(ServiceRegistry::get_Events())
        .add_TimedEffectStarted(GameEvent062Handler::Bind<&TimedBoostRestorer::ApplyStoredBoosts>(OrvanEngine::Ref<TimedBoostRestorer>(this)));
}

void TimedBoostRestorer::OnDisable()
{
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_TimedEffectStarted(GameEvent062Handler::Bind<&TimedBoostRestorer::ApplyStoredBoosts>(OrvanEngine::Ref<TimedBoostRestorer>(this)));
}

// Ignores which effect started and goes through all kinds, so one event also restores boosts
// stored earlier. Kinds already on the hero are skipped, which makes repeated calls harmless.
void TimedBoostRestorer::ApplyStoredBoosts(Player*, TimedEffectKind, AnyObject)
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || !floor->battlefield || floor->phase != static_cast<int32_t>(FloorPhase::Fight))
        return;
    Player& player = PlayerInGame();
    Character* hero = player.get_ActiveCharacter();
    ITimedBoostFacts& facts = Deref(ITimedBoostFacts::Current().get());
    BuffService& buffs = BuffService::Current();
    for (int32_t kind : facts.Kinds())
    {
        if (!facts.HasTimedBoost(player, kind))
            continue;
        const float remaining = facts.GetRemaining(player, kind);
        if (remaining > 0)
        {
            // Skipping here keeps the stored timer, so a later event can still apply the boost
            // while time is left.
            if (Deref(hero).IsDead || buffs.HasBuffInGroup(hero, kind))
                continue;
            const ITimedBoostFacts::Definition& d = Deref(facts.Find(kind));
            auto b = std::make_shared<Buff>();
            b->Group = kind;
            // Duration keeps the full length and Remaining the part left: a 60 second effect
            // started 45 seconds ago gets 60 and 15.
            b->Duration = d.Duration;
            b->Remaining = remaining;
            b->Icon = d.Icon;
            b->Stat = d.Stat;
            b->SecondStat = d.SecondStat;
            b->Value = d.Value;
            buffs.AddBuff(hero, b);
            Log("Timed boost: kind " + std::to_string(kind) + " on " + hero->Name + " with " + std::to_string(static_cast<int32_t>(remaining)) + " s left");
        }
        else
        {
            facts.Clear(player, kind);
            Log("Timed boost: kind " + std::to_string(kind) + " ran out");
        }
    }
}

// Takes off only the buff. The stored timer stays, so while it has time left ApplyStoredBoosts can
// put the boost back.
void TimedBoostRestorer::RemoveBoostBuff(Player& player, int32_t kind)
{
    Character* hero = player.get_ActiveCharacter();
    if (!hero || hero->IsDead)
        return;
    BuffService& buffs = BuffService::Current();
    if (BuffRef b = buffs.FindBuffInGroup(hero, kind))
        buffs.RemoveBuff(b);
}

// ---- Health regeneration --------------------------------------------------------------------

float HealthRegenerationController::GetNextHealTime(Character* c) const
{
    // 0 stands for no heal scheduled, the same value Step skips and OnHit writes.
    auto it = m_NextHeal.find(c);
    return it == m_NextHeal.end() ? 0.0f : it->second;
}

void HealthRegenerationController::Update() { Step(OrvanEngine::Time::get_fixedTime()); }

// Heals each tracked character whose due time has come. With a due time of 20, a step at 19.9 does
// nothing; one at 20 heals kShare of maximum health and sets the next heal to 20 + kInterval. A
// late step heals once and does not make up for missed intervals.
void HealthRegenerationController::Step(float now)
{
    IGameModel* model = ServiceRegistry::get_Game();
    FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    auto* game = dynamic_cast<GameModel*>(model);
    if (!floor || !game || game->characters.empty() || !m_Enabled)
        return;
    for (size_t i = m_Tracked.size(); i-- > 0;)
    {
        Character* c = m_Tracked[i];
        // Indexing creates a 0 entry for a tracked character that has none, and the next check
        // passes over it.
        float& next = m_NextHeal[c];
        if (!(next > 0) || now < next)
            continue;
        const double max = c->GetMaxHealth(true);
        // At full health the due time is left as it is, so a later loss of health can be healed on
        // the next step unless a hit resets the time.
        if (c->Health < max)
        {
            CharacterOps::Heal(c, 0, max * kShare);
            // Writes through the map again instead of through next, which would dangle if the heal
            // led to the entry being erased.
            m_NextHeal[c] = now + kInterval;
        }
    }
}

// Counts a full interval from now and replaces a time already pending. At full health it changes
// nothing. The time takes effect only for characters in m_Tracked.
void HealthRegenerationController::Schedule(Character& c)
{
    if (c.Health < c.GetMaxHealth(true))
        m_NextHeal[&c] = OrvanEngine::Time::get_fixedTime() + kInterval;
}

void HealthRegenerationController::OnFloorEntered(FloorState* floor)
{
    Character* hero = ActiveHero();
    if (!floor || !hero)
        return;
    // Entering again without having left keeps a single entry for the hero.
    if (std::find(m_Tracked.begin(), m_Tracked.end(), hero) == m_Tracked.end())
        m_Tracked.push_back(hero);
    m_NextHeal[hero] = kInterval;
}

void HealthRegenerationController::OnFloorLeft(FloorState* floor)
{
    Character* hero = ActiveHero();
    if (!floor || !hero)
        return;
    m_NextHeal.erase(hero);
    std::erase(m_Tracked, hero);
}

// Reacts only to the active hero taking a target farther off than kFarDistance; a nearer target,
// or losing the target, leaves the schedule alone.
void HealthRegenerationController::OnTargetChanged(Character* character, Character*)
{
    Character* hero = ActiveHero();
    if (!character || character != hero || !hero->Target)
        return;
    if (CharacterDistance(*hero, *hero->Target) > kFarDistance)
        Schedule(*hero);
}

void HealthRegenerationController::OnHit(Character*, Character* target, OrvanEngine::Vector3, double, bool, bool, bool, HitKind, SkillKind, HitSource kind)
{
    // A hit from source 171 schedules healing for its target instead of cancelling it.
    if (static_cast<int32_t>(kind) == 171)
    {
        Schedule(Deref(target));
        m_Forced = true;
    }
    else if (target && target == ActiveHero())
    {
        // Any other hit on the hero cancels the pending heal. Step then skips the hero until
        // Schedule or a floor entry sets a new time.
        m_NextHeal[target] = 0;
        m_Forced = false;
    }
}

void HealthRegenerationController::OnSpawnListCompleted(AnyObject, bool value)
{
    if (value)
        m_Forced = false;
}

void HealthRegenerationController::OnEnable()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const OrvanEngine::Ref<HealthRegenerationController> self(this);
    events.add_DamageDealt(GameEvent016Handler::Bind<&HealthRegenerationController::OnHit>(self));
    events.add_SpawnListCompleted(GameEvent011Handler::Bind<&HealthRegenerationController::OnSpawnListCompleted>(self));
    events.add_CharacterTargetChanged(GameEvent024Handler::Bind<&HealthRegenerationController::OnTargetChanged>(self));
    events.add_FloorEntered(GameEvent001Handler::Bind<&HealthRegenerationController::OnFloorEntered>(self));
    events.add_FloorExited(GameEvent004Handler::Bind<&HealthRegenerationController::OnFloorLeft>(self));
}

void HealthRegenerationController::OnDisable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    const OrvanEngine::Ref<HealthRegenerationController> self(this);
    events->remove_DamageDealt(GameEvent016Handler::Bind<&HealthRegenerationController::OnHit>(self));
    events->remove_SpawnListCompleted(GameEvent011Handler::Bind<&HealthRegenerationController::OnSpawnListCompleted>(self));
    events->remove_CharacterTargetChanged(GameEvent024Handler::Bind<&HealthRegenerationController::OnTargetChanged>(self));
    events->remove_FloorEntered(GameEvent001Handler::Bind<&HealthRegenerationController::OnFloorEntered>(self));
    events->remove_FloorExited(GameEvent004Handler::Bind<&HealthRegenerationController::OnFloorLeft>(self));
}

// Lists just the methods the engine calls by name. The event handlers are absent because OnEnable
// binds them directly.
void RegisterBoostControllerClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using OrvanEngine::MonoBehaviour;
    img.Class<BoostController>("Game", "BoostController")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &BoostController::OnEnable)
        .Method("OnDisable", &BoostController::OnDisable)
        .Method("Update", &BoostController::Update);
    img.Class<TimedBoostRestorer>("Game", "TimedBoostRestorer")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &TimedBoostRestorer::OnEnable)
        .Method("OnDisable", &TimedBoostRestorer::OnDisable);
    img.Class<HealthRegenerationController>("Game", "HealthRegenerationController")
        .Base<MonoBehaviour>()
        .Method("OnEnable", &HealthRegenerationController::OnEnable)
        .Method("OnDisable", &HealthRegenerationController::OnDisable)
        .Method("Update", &HealthRegenerationController::Update);
}
} // namespace Game
