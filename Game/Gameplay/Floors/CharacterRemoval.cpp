/*
 * Turns fight events into deaths, and deaths into delayed departures. Handlers bound in OnEnable,
 * and the companion check in Update, funnel into OnCharacterDied, which runs CharacterOps::Kill
 * and then queues the victim in m_Pending with a delay. Update counts the delays down and hands
 * expired entries to FloorOps::RemoveCharacter. The queue doubles as the guard against killing a
 * victim twice, so a despawn, a revival or a floor change has to clear the entries concerned.
 */
#include "Game/Gameplay/Floors/CharacterRemoval.h"
#include "Game/Gameplay/Operations/FloorOps.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Combat/AbilityRoutines.h"
#include "Game/Gameplay/Floors/FloorFight.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
GameModel* RemovalModel() { return dynamic_cast<GameModel*>(ServiceRegistry::get_Game()); }
FloorState* RemovalFloor()
{
    GameModel* model = RemovalModel();
    return model ? model->get_CurrentFloor() : nullptr;
}
// The field's characters as they are now: a kill may change the list.
std::vector<CharacterRef> FieldCharacters()
{
    FloorState& floor = Deref(RemovalFloor());
    return Deref(floor.battlefield.get()).characters;
}
// Seconds of the frame as the game's time scale counts them.
float ScaledFrame() { return OrvanEngine::Time::get_deltaTime() * OrvanEngine::Time::get_timeScale(); }
} // namespace

std::function<void(OrvanEngine::Vector3, float, Character*)>& CharacterRemoval::Blast()
{
    // Allocated once and never destroyed, so the hook stays usable while other statics are torn
    // down at exit.
    static auto* blast = new std::function<void(OrvanEngine::Vector3, float, Character*)>();
    return *blast;
}

void CharacterRemoval::OnEnable()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const OrvanEngine::Ref<CharacterRemoval> self(this);
    // Each subscription here needs its twin in OnDisable with the same event and method.
    events.add_FloorPhaseChanged(GameEvent008Handler::Bind<&CharacterRemoval::OnPhaseChanged>(self));
    events.add_DamageDealt(GameEvent016Handler::Bind<&CharacterRemoval::OnHit>(self));
    events.add_StatusEffectEnded(GameEvent030Handler::Bind<&CharacterRemoval::OnAbilityEnded>(self));
    events.add_FloorEntered(GameEvent001Handler::Bind<&CharacterRemoval::OnFloorEntered>(self));
    events.add_FloorExited(GameEvent004Handler::Bind<&CharacterRemoval::OnFloorExited>(self));
    events.add_CharacterDespawning(GameEvent012Handler::Bind<&CharacterRemoval::OnCharacterDespawning>(self));
    // Revival shares the despawn handler because both need the same thing: the entry dropped.
    // Otherwise the old delay would run out and take the revived character off the floor.
    events.add_CharacterRevived(GameEvent014Handler::Bind<&CharacterRemoval::OnCharacterDespawning>(self));
}

void CharacterRemoval::OnDisable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    // Without an event hub there is nothing left to unsubscribe from, so disabling ends quietly
    // here, while OnEnable requires the hub.
    if (!events)
        return;
    const OrvanEngine::Ref<CharacterRemoval> self(this);
    events->remove_FloorPhaseChanged(GameEvent008Handler::Bind<&CharacterRemoval::OnPhaseChanged>(self));
    events->remove_DamageDealt(GameEvent016Handler::Bind<&CharacterRemoval::OnHit>(self));
    events->remove_StatusEffectEnded(GameEvent030Handler::Bind<&CharacterRemoval::OnAbilityEnded>(self));
    events->remove_FloorEntered(GameEvent001Handler::Bind<&CharacterRemoval::OnFloorEntered>(self));
    events->remove_FloorExited(GameEvent004Handler::Bind<&CharacterRemoval::OnFloorExited>(self));
    events->remove_CharacterDespawning(GameEvent012Handler::Bind<&CharacterRemoval::OnCharacterDespawning>(self));
    events->remove_CharacterRevived(GameEvent014Handler::Bind<&CharacterRemoval::OnCharacterDespawning>(self));
}

void CharacterRemoval::OnCharacterDespawning(Character* character)
{
    std::erase_if(m_Pending, [character](const auto& e) { return e.first.get() == character; });
}

bool CharacterRemoval::IsPending(const Character* character) const
{
    return std::any_of(m_Pending.begin(), m_Pending.end(), [character](const auto& e) { return e.first.get() == character; });
}

std::optional<float> CharacterRemoval::DelayOf(const Character* character) const
{
    for (const auto& [c, delay] : m_Pending)
        if (c.get() == character)
            return delay;
    // An empty result differs from 0: an entry with delay 0 is still pending until the next
    // countdown in Update.
    return std::nullopt;
}

void CharacterRemoval::KillAll(const std::function<bool(const Character&)>& filter, bool immediate)
{
    // Walks a copy from back to front, since a kill may change the field's own list. An empty
    // filter selects everyone, and null entries are skipped. Victims already pending are not
    // killed again, but immediate still cuts their wait to 0.
    const std::vector<CharacterRef> list = FieldCharacters();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it && (!filter || filter(**it)))
            OnCharacterDied(it->get(), nullptr, false, immediate, 0);
}

void CharacterRemoval::KillAllButFixed(bool includeCompanions, bool immediate)
{
    // The active hero is the field's fixed character: the sweeps that end a fight or a stage
    // leave it standing (a later stage or floor plays on with it; its fall would take the floor).
    const Character* hero = FloorFight::ActiveHero();
    // Characters with a nonzero RoleByte0 are spared along with the hero; companions fall only
    // when includeCompanions is set.
    KillAll([includeCompanions, hero](const Character& c) { return !c.RoleByte0 && &c != hero && (!c.IsCompanion || includeCompanions); }, immediate);
}

// Central path of every death. The order is: pending check, kill, the hero's fall spreading to the
// others, queueing, then the possible blast. Without a current floor it stops after the kill.
void CharacterRemoval::OnCharacterDied(Character* victim, Character* killer, bool flag, bool immediate, int32_t valueC)
{
    Character& v = Deref(victim);
    for (auto& [c, delay] : m_Pending)
        if (c.get() == victim)
        {
            // A repeated death changes nothing except that an immediate one zeroes the wait, so
            // the character leaves at the next countdown.
            if (immediate)
                delay = 0.0f;
            return;
        }
    // The victim joins m_Pending further down, so IsPending still answers false for it while Kill
    // runs.
    CharacterOps::Kill(victim, killer, flag, valueC);
    FloorState* floor = RemovalFloor();
    if (!floor)
        return;
    // The hero's fall takes everyone else along through nested calls, each with its own random
    // delay. Those calls finish before the hero is queued, so the others stand ahead of it in
    // m_Pending. An immediate hero death does not spread.
    if (victim == FloorFight::ActiveHero() && !immediate)
    {
        // Everyone else on the field, once each (the party and the battlefield).
        std::vector<CharacterRef> others = Deref(RemovalModel()).characters;
        if (floor->battlefield)
            for (const CharacterRef& c : floor->battlefield->characters)
                if (std::find(others.begin(), others.end(), c) == others.end())
                    others.push_back(c);
        for (const CharacterRef& c : others)
            if (c && c.get() != victim)
                OnCharacterDied(c.get(), nullptr, false, false, 0);
    }
    // A victim with a nonzero RoleByte0 is killed but not queued, so the countdown never removes
    // it. The blast check below still applies to it.
    if (!v.RoleByte0)
    {
        // The victim is held by its list entry; find the owning reference.
        CharacterRef held;
        if (floor->battlefield)
            for (const CharacterRef& c : floor->battlefield->characters)
                if (c.get() == victim)
                    held = c;
        // The model's list is the fallback for a victim that is not on the battlefield. If neither
        // list holds it, no entry is made.
        if (!held)
            for (const CharacterRef& c : Deref(RemovalModel()).characters)
                if (c.get() == victim)
                    held = c;
        float delay = 0.0f;
        if (!immediate)
        {
            // The sum is 0.5 + 5.0 plus a draw below 1, so roughly 5.5 to 6.5. Update multiplies
            // its frame time by the time scale, and scaling the delay cancels that factor: a draw
            // of 0.5 gives 6.0, stored as 12.0 at scale 2 and reduced by twice deltaTime per
            // frame. Scales below 1 do not shorten the delay.
            delay = kBaseDelayA + kBaseDelayB + GameRandom::Range(0.0f, 0.99999994f);
            if (OrvanEngine::Time::get_timeScale() > 1.0f)
                delay *= OrvanEngine::Time::get_timeScale();
        }
        if (held)
        {
            m_Pending.emplace_back(held, delay);
            if (delay > 0.0f)
                Log("Character removal: " + v.Name + " fell at " + ToText(OrvanEngine::Time::get_time()) + " s, leaves in " + ToText(delay) + " s");
        }
    }
    if (v.IsHero || !FloorState::HasModifier(*floor, kExplodingCorpses))
        return;
    // A draw above 0.4 ends here, so about 40 percent of eligible deaths explode: 0.25 does, 0.7
    // does not.
    if (GameRandom::Range(0.0f, 0.99999994f) > kExplodeChance)
        return;
    // An installed hook replaces the default blast entirely; both get the victim's position, the
    // same amount and no caster.
    if (Blast())
        Blast()(v.FurtherVector, kBlastAmount, nullptr);
    else
    {
        Log("Character removal: " + v.Name + " goes off at " + ToText(v.FurtherVector.x) + ", " + ToText(v.FurtherVector.y) + ", " +
            ToText(v.FurtherVector.z));
        BlastAbility::BlastAt(v.FurtherVector, kBlastAmount, nullptr, nullptr);
    }
}

void CharacterRemoval::Update()
{
    FloorState* floor = RemovalFloor();
    if (!floor || !floor->battlefield)
        return;
    const float frame = ScaledFrame();
    if (floor->phase == 4)
        for (const CharacterRef& c : floor->battlefield->characters)
            if (c)
                c->AttackCooldown = std::clamp(c->AttackCooldown - frame, 0.0f, std::numeric_limits<float>::max());
    if (Character* hero = FloorFight::ActiveHero())
    {
        // Read once before the loop, so all companions in this pass are judged by the same hero
        // state.
        const bool heroDead = hero->IsDead;
        for (const CharacterRef& c : FieldCharacters())
        {
            if (!c || !c->IsCompanion)
                continue;
            // An ExpiryTime of 0 or less means the companion does not expire. The condition stays
            // true on later frames, and the pending check in OnCharacterDied absorbs those
            // repeats.
            if (heroDead || (c->ExpiryTime > 0.0f && OrvanEngine::Time::get_fixedTime() > c->ExpiryTime))
                OnCharacterDied(c.get(), c.get(), false, false, 0);
        }
    }
    // Runs backwards so that erasing entry i leaves the lower indices in place.
    for (size_t i = m_Pending.size(); i-- > 0;)
    {
        // Removing one character can drop further entries through OnCharacterDespawning. With
        // three entries, if the removal at index 2 also clears the other two, index 1 is past the
        // end and must be skipped.
        if (i >= m_Pending.size())
            continue;
        m_Pending[i].second -= frame;
        if (m_Pending[i].second <= 0.0f)
        {
            // Take the reference and erase the entry before the removal call: the name and pointer
            // are needed afterwards, and m_Pending may change during that call.
            CharacterRef leaving = m_Pending[i].first;
            m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(i));
            Log("Character removal: " + leaving->Name + " leaves the floor at " + ToText(OrvanEngine::Time::get_time()) + " s");
            FloorOps::RemoveCharacter(leaving.get());
        }
    }
}

void CharacterRemoval::OnPhaseChanged(FloorPhase, FloorPhase phase)
{
    if (phase == FloorPhase::Outro)
        KillAllButFixed(true, false);
    else if (phase == FloorPhase::Advance)
    {
        const Character* hero = FloorFight::ActiveHero();
        KillAllButFixed(false, false);
        // A fresh snapshot, since the sweep above may have changed the field. This pass tests
        // neither IsCompanion nor RoleByte0, so it also reaches followers the sweep spared.
        const std::vector<CharacterRef> list = FieldCharacters();
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (*it && it->get() != hero && (*it)->Prototype && (*it)->get_Kind() == CharacterKind::Follower)
                OnCharacterDied(it->get(), nullptr, false, false, 0);
    }
}

void CharacterRemoval::OnHit(Character* attacker, Character* target, OrvanEngine::Vector3, double, bool first, bool, bool, HitKind, SkillKind, HitSource source)
{
    // Further hits on a victim that is already pending end in OnCharacterDied's early return, so
    // the first lethal hit decides the killer and source.
    if (Deref(target).Health <= 0.0)
        OnCharacterDied(target, attacker, first, false, static_cast<int32_t>(source));
}

void CharacterRemoval::OnAbilityEnded(Character* character, SkillKind ability, AnyObject)
{
    // The character is dereferenced only when the ability matches; it is then recorded as its own
    // killer.
    if (static_cast<int32_t>(ability) == kSelfDestructAbility && !Deref(character).IsHero)
        OnCharacterDied(character, character, false, false, 0);
}

void RegisterCharacterRemovalClasses(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<CharacterRemoval>("Game", "CharacterRemoval")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("OnEnable", &CharacterRemoval::OnEnable)
        .Method("OnDisable", &CharacterRemoval::OnDisable)
        .Method("Update", &CharacterRemoval::Update);
}
} // namespace Game
