#pragma once
// The floor's fight sounds: the hit sound on every landed hit (event 16) and the
// death sound on every defeat (event 13), each a one-shot of a pooled 3D source
// (Prefabs/FightSoundSource) moved to the target, logged with the audio sample it
// starts at. A sample hook until the combat views map their own sounds.
#include "Game/Events/GameEventList.h"
#include "Game/Gameplay/Characters/Character.h"
#include "ScriptApi/AudioSource.h"
#include "ScriptApi/MonoBehaviour.h"

#include <vector>

namespace Game
{
class FightSounds : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kHitClip = "Audio/Hit.sound";
    static constexpr const char* kDeathClip = "Audio/Death.sound";
    static constexpr const char* kSourcePrefab = "Prefabs/FightSoundSource";
    static constexpr int kPoolSize = 8;

    void OnEnable();
    void OnDisable();
    void OnHit(Character* attacker, Character* target, OrvanEngine::Vector3 position, double amount, bool critical, bool lastStand, bool mitigated,
               HitKind kind, SkillKind ability, HitSource source);
    void OnDied(Character* victim, Character* killer, bool flag, SkillKind ability);

private:
    void PlayLogged(const OrvanEngine::Ref<OrvanEngine::AudioClip>& clip, const char* what, const OrvanEngine::Vector3& at);
    // The next source of the pool, round the ring; null without the prefab.
    OrvanEngine::Ref<OrvanEngine::AudioSource> NextSource();
    void FillPool();
    std::vector<OrvanEngine::Ref<OrvanEngine::AudioSource>> m_Pool;
    size_t m_Next = 0;
    OrvanEngine::Ref<OrvanEngine::AudioClip> m_Hit;
    OrvanEngine::Ref<OrvanEngine::AudioClip> m_Death;
};
} // namespace Game
