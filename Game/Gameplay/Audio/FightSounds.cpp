/*
 * Turns hit and defeat events into one-shots placed in the world. OnEnable loads the clips, fills
 * a ring of source objects parented to this one and then subscribes to the event hub; OnDisable
 * unsubscribes but keeps clips and pool for the next time. Both handlers end in PlayLogged, which
 * takes the next source of the ring. Without a clip or a source the sound is skipped, with no log
 * line.
 */
#include "Game/Gameplay/Audio/FightSounds.h"

#include <cmath>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Generic/ResourceUtil.h"
#include "ScriptApi/AudioSettings.h"
#include "ScriptApi/Resources.h"

namespace Game
{
void FightSounds::OnEnable()
{
    if (m_Hit.IsNullReference())
        m_Hit = OrvanEngine::Resources::Load<OrvanEngine::AudioClip>(kHitClip);
    if (m_Death.IsNullReference())
        m_Death = OrvanEngine::Resources::Load<OrvanEngine::AudioClip>(kDeathClip);
    // Made before the fight: nothing loads while it runs.
    FillPool();
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    const OrvanEngine::Ref<FightSounds> self(this);
    events->add_DamageDealt(GameEvent016Handler::Bind<&FightSounds::OnHit>(self));
    events->add_CharacterDied(GameEvent013Handler::Bind<&FightSounds::OnDied>(self));
}

void FightSounds::OnDisable()
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    const OrvanEngine::Ref<FightSounds> self(this);
    // Names the same methods and object as OnEnable did, so that these handlers match the ones
    // added there.
    events->remove_DamageDealt(GameEvent016Handler::Bind<&FightSounds::OnHit>(self));
    events->remove_CharacterDied(GameEvent013Handler::Bind<&FightSounds::OnDied>(self));
}

void FightSounds::OnHit(Character*, Character* target, OrvanEngine::Vector3 position, double, bool, bool, bool, HitKind, SkillKind, HitSource)
{
    // The target's own position is preferred; the event's position serves when there is no target.
    PlayLogged(m_Hit, "hit", target ? target->GetPosition() : position);
}

void FightSounds::OnDied(Character* victim, Character*, bool, SkillKind)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> own = get_transform();
    // Falls back from the victim's position to this object's, and then to a default vector.
    PlayLogged(m_Death, "death", victim ? victim->GetPosition() : (own ? own->get_position() : OrvanEngine::Vector3()));
}

void FightSounds::FillPool()
{
    if (m_Pool.empty())
    {
        for (int i = 0; i < kPoolSize; ++i)
        {
            const OrvanEngine::Ref<OrvanEngine::GameObject> go = CastTo<OrvanEngine::GameObject>(ResourceUtil::LoadInstance(kSourcePrefab), "GameObject");
            // A failed load ends the filling, since the same prefab would be asked for again. If
            // the pool stays empty, the next OnEnable tries anew.
            if (!go)
                break;
            go->set_name("FightSound");
            go->get_transform()->SetParent(get_transform(), false);
            if (OrvanEngine::Ref<OrvanEngine::AudioSource> source = go->GetComponent<OrvanEngine::AudioSource>())
                m_Pool.push_back(source);
        }
    }
}

OrvanEngine::Ref<OrvanEngine::AudioSource> FightSounds::NextSource()
{
    // A source the floor destroyed leaves the ring.
    for (size_t tries = 0; tries < m_Pool.size(); ++tries)
    {
        // Wrapped before use because the increment below can leave m_Next at the size: after entry
        // 7 of 8 it is 8 and returns to 0. Each entry is tried once at most, so a ring of
        // destroyed sources ends in null, and an empty pool never reaches this division.
        m_Next %= m_Pool.size();
        OrvanEngine::Ref<OrvanEngine::AudioSource> source = m_Pool[m_Next++];
        if (source)
            return source;
    }
    return OrvanEngine::Ref<OrvanEngine::AudioSource>();
}

void FightSounds::PlayLogged(const OrvanEngine::Ref<OrvanEngine::AudioClip>& clip, const char* what, const OrvanEngine::Vector3& at)
{
    // Tested before a source is taken, so a missing clip does not move the ring on.
    if (clip.IsNullReference())
        return;
    OrvanEngine::Ref<OrvanEngine::AudioSource> source = NextSource();
    if (source.IsNullReference())
        return;
    // With eight sources in the ring, the ninth sound moves the first source again.
    source->get_transform()->set_position(at);
    source->PlayOneShot(clip, 1.0f);
    // The one-shot starts with the next block the output mixes.
    const double sample = std::floor(OrvanEngine::AudioSettings::get_dspTime() * OrvanEngine::AudioSettings::get_outputSampleRate() + 0.5);
    Log(std::string("Fight sounds: ") + what + " sound at sample " + std::to_string(static_cast<long long>(sample)));
}
} // namespace Game
