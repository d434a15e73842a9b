#pragma once
// The floor's fight sounds: the hit sound on every landed hit (event 16) and the
// death sound on every defeat (event 13), as one-shots of the floor root's audio
// source, each logged with the audio sample it starts at. A sample hook until the
// combat views map their own sounds.
#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Characters/Character.h"
#include "ScriptApi/AudioSource.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class FightSounds : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kHitClip = "Audio/Hit.sound";
    static constexpr const char* kDeathClip = "Audio/Death.sound";

    void OnEnable();
    void OnDisable();
    void OnHit(Character* attacker, Character* target, OrvanEngine::Vector3 position, double amount, bool critical, bool lastStand, bool mitigated,
               HitKind kind, SkillKind ability, HitSource source);
    void OnDied(Character* victim, Character* killer, bool flag, SkillKind ability);

private:
    void PlayLogged(const OrvanEngine::Ref<OrvanEngine::AudioClip>& clip, const char* what);
    OrvanEngine::Ref<OrvanEngine::AudioClip> m_Hit;
    OrvanEngine::Ref<OrvanEngine::AudioClip> m_Death;
};
} // namespace Game
