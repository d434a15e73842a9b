#include "Game/Presentation/Audio/PooledAudioSource.h"

#include <cmath>

#include "ScriptApi/GameObject.h"

namespace Game
{
void PooledAudioSource::Bind()
{
    m_Transform = get_transform();
    m_Source = GetComponent<OrvanEngine::AudioSource>();
    if (m_Source)
    {
        m_BaseVolume = m_Source->get_volume();
        m_BasePitch = m_Source->get_pitch();
    }
}

float PooledAudioSource::Tick(float deltaTime)
{
    // A broken frame time must not leave a timed sound sounding for ever.
    if (std::isfinite(deltaTime) && deltaTime > 0.0f)
        m_Elapsed += deltaTime;
    return m_Elapsed;
}

void PooledAudioSource::ResetSource()
{
    if (m_Source)
    {
        m_Source->set_pitch(m_BasePitch);
        m_Source->set_volume(m_BaseVolume);
    }
    m_Elapsed = 0.0f;
}
} // namespace Game
