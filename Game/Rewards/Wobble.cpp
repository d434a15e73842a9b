/*
 * Adds sine offsets to a base pose recorded earlier, so each frame is worked out from the same
 * starting values and the offsets don't pile up. CaptureBase records that pose, Awake also draws
 * the two phases, and Update feeds the clock to ApplyAt, which writes only the parts the settings
 * turn on. Capture again after moving the object, or the next sway pulls it back to the old place.
 */
#include "Game/Rewards/Wobble.h"

#include <cmath>
#include <random>

#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// The random phases come from a stream of the sways' own: the engine's random
// state belongs to the fight's rolls, which a reward shown must leave as they were.
float DrawPhase()
{
    static std::mt19937 stream{30u};
    // The shift leaves 24 random bits, which a float holds exactly, so the result runs from 0 up
    // to just below pi: a shifted value of 8388608 gives half of pi.
    return static_cast<float>(stream() >> 8) * (Wobble::kPi / 16777216.0f);
}
} // namespace

void Wobble::SetActive(bool active)
{
    m_Active = active;
    if (!active && m_Transform)
    {
        m_Transform->set_localPosition(m_BasePosition);
        m_Transform->set_localScale(m_BaseScale);
    }
}

void Wobble::CaptureBase()
{
    if (!m_Transform)
        m_Transform = get_transform();
    m_BasePosition = m_Transform->get_localPosition();
    m_BaseScale = m_Transform->get_localScale();
    m_BaseRotation = m_Transform->get_localRotation();
}

void Wobble::Awake()
{
    m_Transform = get_transform();
    CaptureBase();
    m_RandomPhaseX = DrawPhase();
    m_RandomPhaseY = DrawPhase();
}

void Wobble::Update() { ApplyAt(OrvanEngine::Time::get_unscaledTime()); }

void Wobble::ApplyAt(float t)
{
    if (!m_Active || !m_Transform)
        return;
    const WobbleSettings& s = m_Settings;
    if (s.WobblePosition)
        m_Transform->set_localPosition(OrvanEngine::Vector3(m_BasePosition.x + std::sin(t * s.SpeedX + m_RandomPhaseX + s.PhaseX) * s.AmplitudeX,
                                                            m_BasePosition.y + std::sin(t * s.SpeedY + m_RandomPhaseY + s.PhaseY) * s.AmplitudeY,
                                                            m_BasePosition.z));
    // Scale shares its speeds, phases and amplitudes with the position but leaves out the random
    // phases.
    if (s.WobbleScale)
        m_Transform->set_localScale(OrvanEngine::Vector3(m_BaseScale.x + std::sin(t * s.SpeedX + s.PhaseX) * s.AmplitudeX,
                                                         m_BaseScale.y + std::sin(t * s.SpeedY + s.PhaseY) * s.AmplitudeY, m_BaseScale.z));
    if (s.WobbleRotation)
    {
        const OrvanEngine::Vector3 euler = m_BaseRotation.get_eulerAngles();
        m_Transform->set_localRotation(OrvanEngine::Quaternion::Euler(euler.x, euler.y, euler.z + std::sin(t * s.SpeedX + s.PhaseX) * s.AmplitudeX));
    }
}
} // namespace Game
