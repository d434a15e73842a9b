#pragma once
// The behaviour on each pooled sound object: the audio source it plays with, the
// sound id its factory made it for, the source's own volume and pitch (what a
// play scales from and a reset returns to) and how long it may sound.
#include <cstdint>

#include "ScriptApi/AudioSource.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Transform.h"

namespace Game
{
class PooledAudioSource : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kForever = -1.0f;

    void Awake() { Bind(); }
    // Caches the transform and the audio source and takes their volume and pitch as
    // the base ones; the factory calls it again once it has set the source up.
    void Bind();

    float get_Lifetime() const { return m_Lifetime; }
    // -1: until the clip ends.
    void SetLifetime(float seconds) { m_Lifetime = seconds; }
    float get_Elapsed() const { return m_Elapsed; }
    bool IsFinished() const { return m_Lifetime != kForever && m_Lifetime <= m_Elapsed; }
    // Adds the frame's scaled time; the new elapsed time.
    float Tick(float deltaTime);
    // Base pitch and volume back on the source; elapsed 0.
    void ResetSource();

    const OrvanEngine::Ref<OrvanEngine::Transform>& get_CachedTransform() const { return m_Transform; }
    void set_CachedTransform(OrvanEngine::Ref<OrvanEngine::Transform> t) { m_Transform = std::move(t); }
    const OrvanEngine::Ref<OrvanEngine::AudioSource>& get_Source() const { return m_Source; }
    void set_Source(OrvanEngine::Ref<OrvanEngine::AudioSource> s) { m_Source = std::move(s); }
    int32_t get_SoundId() const { return m_SoundId; }
    void set_SoundId(int32_t id) { m_SoundId = id; }
    float get_BaseVolume() const { return m_BaseVolume; }
    void set_BaseVolume(float v) { m_BaseVolume = v; }
    float get_BasePitch() const { return m_BasePitch; }
    void set_BasePitch(float p) { m_BasePitch = p; }

private:
    float m_Lifetime = kForever;
    float m_Elapsed = 0.0f;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Transform;
    OrvanEngine::Ref<OrvanEngine::AudioSource> m_Source;
    int32_t m_SoundId = 0;
    float m_BaseVolume = 1.0f;
    float m_BasePitch = 1.0f;
};
} // namespace Game
