#include "Game/Gameplay/Audio/FightSounds.h"

#include <cmath>
#include <string>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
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
    events->remove_DamageDealt(GameEvent016Handler::Bind<&FightSounds::OnHit>(self));
    events->remove_CharacterDied(GameEvent013Handler::Bind<&FightSounds::OnDied>(self));
}

void FightSounds::OnHit(Character*, Character*, OrvanEngine::Vector3, double, bool, bool, bool, HitKind, SkillKind, HitSource)
{
    PlayLogged(m_Hit, "hit");
}

void FightSounds::OnDied(Character*, Character*, bool, SkillKind)
{
    PlayLogged(m_Death, "death");
}

void FightSounds::PlayLogged(const OrvanEngine::Ref<OrvanEngine::AudioClip>& clip, const char* what)
{
    if (clip.IsNullReference())
        return;
    OrvanEngine::Ref<OrvanEngine::AudioSource> source = GetComponent<OrvanEngine::AudioSource>();
    if (source.IsNullReference())
        return;
    source->PlayOneShot(clip, 1.0f);
    // The one-shot starts with the next block the output mixes.
    const double sample = std::floor(OrvanEngine::AudioSettings::get_dspTime() * OrvanEngine::AudioSettings::get_outputSampleRate() + 0.5);
    Log(std::string("Fight sounds: ") + what + " sound at sample " + std::to_string(static_cast<long long>(sample)));
}
} // namespace Game
