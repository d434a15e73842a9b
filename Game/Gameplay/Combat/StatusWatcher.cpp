/*
 * Rolls for effect 173, and reacts when the buff service's events report it added or removed.
 * TryApply only asks the service for the buff; the halt and the interruption event follow from
 * OnBuffAdded, so they also happen when the effect comes from elsewhere. The handlers work only
 * between Start and Dispose, while the static checks need no watcher.
 */
#include "Game/Gameplay/Combat/StatusWatcher.h"


#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "ScriptApi/Transform.h"

namespace Game
{
void CharacterHalter::Halt(Character& character)
{
    CharacterOps::StopMovement(&character);
    // The direction is the transform's current forward, so halting does not turn the character.
    const OrvanEngine::Vector3 forward = Deref(character.get_Transform()).get_forward();
    CharacterOps::SetPlacement(&character, 0, 0, 0, forward.x, forward.y, forward.z);
}

bool StatusWatcher::IsAffectedNow(const Character& character)
{
    return Deref(ServiceRegistry::get_BuffService()).HasEffect(const_cast<Character&>(character), kStatusId);
}

bool StatusWatcher::TryApply(Character& attacker, Character& target)
{
    const std::vector<ModifierRecord> entries = CharacterEffects::Collect(attacker, kStatusId);
    // Both early returns come before the first draw, so an affected target or an attacker without
    // entries uses up no random numbers.
    if (IsAffectedNow(target))
        return false;
    if (entries.empty())
        return false;
    // The game's own draws in [0, 1): a seeded run replays the same effects.
    for (const ModifierRecord& e : entries)
        if (GameRandom::Range(0.0f, 0.99999994f) < e.Entry.value)
        {
            BuffService::Current().ApplyOrRefreshEffect(&target, kStatusId, BuffSource::Of(e), nullptr, ModifierDefinitions::Require(kStatusId).Duration, 1.0);
            return true;
        }
    return false;
}

void StatusWatcher::Start()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    // The handlers hold a bare pointer to this watcher, so Dispose has to run before the watcher
    // is destroyed.
    events.add_BuffAdded(GameEvent076Handler::BindRaw<&StatusWatcher::OnBuffAdded>(this));
    events.add_BuffRemoved(GameEvent078Handler::BindRaw<&StatusWatcher::OnBuffRemoved>(this));
    m_Started = true;
}

void StatusWatcher::Dispose()
{
    // Makes a repeated Dispose, or one without Start, do nothing.
    if (!m_Started)
        return;
    m_Started = false;
    if (IGameEvents* events = ServiceRegistry::get_Events())
    {
        events->remove_BuffAdded(GameEvent076Handler::BindRaw<&StatusWatcher::OnBuffAdded>(this));
        events->remove_BuffRemoved(GameEvent078Handler::BindRaw<&StatusWatcher::OnBuffRemoved>(this));
    }
}

void StatusWatcher::OnBuffAdded(Character* character, Buff* buff)
{
    if (Deref(buff).EffectId != kStatusId)
        return;
    // Halted before the event is raised, so listeners find the character already stopped.
    Deref(m_Halter.get()).Halt(Deref(character));
    Deref(ServiceRegistry::get_Events()).RaiseCharacterInterrupted(character);
}

void StatusWatcher::OnBuffRemoved(Character* character, Buff* buff)
{
    if (Deref(buff).EffectId != kStatusId)
        return;
    Deref(ServiceRegistry::get_Events()).RaiseCharacterInterrupted(character);
}

void EffectOps::ApplyOrExtend(Character& character, int32_t effectId, float seconds)
{
    BuffService& buffs = BuffService::Current();
    if (BuffRef found = buffs.FindEffect(&character, effectId))
        return buffs.SetRemaining(found, seconds);
    auto buff = std::make_shared<Buff>();
    // A new effect names the character itself as its caster.
    buff->Caster = &character;
    buff->EffectId = effectId;
    buff->Duration = seconds;
    buffs.AddBuff(&character, buff);
}
} // namespace Game
