/*
 * Moves a fade along by frame time and derives the outgoing and incoming volumes from the elapsed
 * share, so that the two mirror each other.
 */
#include "Game/Hud/CharacterViews/MusicCrossFade.h"

#include <algorithm>
#include <cmath>

namespace Game::Hud
{
bool MusicCrossFade::Step(bool musicEnabled, float seconds)
{
    if (!m_Fading)
    {
        // The step that starts a fade adds no time: a 0.3 s fade still has the new track at 0
        // here, and at about 0.33 after a further 0.1 s.
        const int32_t wanted = musicEnabled ? m_Requested : 0;
        if (wanted == m_Current)
            return false;
        m_Fading = true;
        m_Target = wanted;
        m_Elapsed = 0;
        m_Duration = m_Current != 0 ? kFadeSeconds : m_FirstFade;
        return true;
    }
    if (std::isfinite(seconds) && seconds > 0)
        m_Elapsed += seconds;
    // A hair of rounding in the summed frames does not cost a frame more.
    if (m_Elapsed < m_Duration - 1e-6f)
        return false;
    m_Fading = false;
    m_Current = m_Target;
    m_Target = 0;
    return true;
}

float MusicCrossFade::VolumeOf(int32_t id) const
{
    if (id == 0)
        return 0;
    if (!m_Fading)
        return id == m_Current ? 1.0f : 0.0f;
    const float progress = m_Duration > 0 ? std::clamp(m_Elapsed / m_Duration, 0.0f, 1.0f) : 1.0f;
    if (id == m_Target)
        return progress;
    if (id == m_Current)
        return 1.0f - progress;
    return 0;
}
} // namespace Game::Hud
