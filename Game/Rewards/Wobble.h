#pragma once
// Sways a waiting object gently: its local position follows two sine waves, and
// optionally its scale and its rotation about the depth axis. Callers place the
// object, capture its base pose and switch the sway on; switching it off puts
// position and scale back (a swayed rotation stays as the last frame left it).
#include <cstdint>

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
struct WobbleSettings
{
    float SpeedX = 1.0f;
    float PhaseX = 1.0f;
    float AmplitudeX = 4.0f;
    float SpeedY = 1.5f;
    float PhaseY = 2.0f;
    float AmplitudeY = 8.0f;
    bool WobbleScale = false;
    bool WobblePosition = true;
    bool WobbleRotation = false;
};

class Wobble : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr float kPi = 3.14159265358979323846f;

    void Apply(const WobbleSettings& settings) { m_Settings = settings; }
    WobbleSettings GetSettings() const { return m_Settings; }
    void SetActive(bool active);
    bool get_Active() const { return m_Active; }
    void CaptureBase();
    void Awake();
    void Update();
    // The pose for unscaled time t (what Update sets); nothing while switched off.
    void ApplyAt(float t);
    float get_RandomPhaseX() const { return m_RandomPhaseX; }
    float get_RandomPhaseY() const { return m_RandomPhaseY; }
    const OrvanEngine::Vector3& get_BasePosition() const { return m_BasePosition; }

private:
    WobbleSettings m_Settings;
    bool m_Active = false;
    OrvanEngine::Vector3 m_BasePosition{};
    OrvanEngine::Vector3 m_BaseScale{1, 1, 1};
    OrvanEngine::Quaternion m_BaseRotation = OrvanEngine::Quaternion::get_identity();
    float m_RandomPhaseX = 0;
    float m_RandomPhaseY = 0;
    OrvanEngine::Ref<OrvanEngine::Transform> m_Transform;
};
} // namespace Game
