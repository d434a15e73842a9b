#pragma once
// Zooms the camera on its object to a field of view, smoothly or at once, on
// unscaled time: the game's time scale neither stretches nor stops it.
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class CameraFovAnimator : public OrvanEngine::MonoBehaviour
{
public:
    // Engine message: the camera of the object (none is the null-reference error) and its zoom.
    static constexpr const char* kLogPrefix = "Camera zoom: ";
    void Awake();
    float get_DefaultFov() const { return m_DefaultFov; }
    void set_DefaultFov(float degrees) { m_DefaultFov = degrees; }
    // After the delay and three frames, from the field of view then, smoothstep to the target.
    OrvanEngine::Ref<OrvanEngine::Coroutine> AnimateTo(float target, float duration, float delay);
    void SetFov(float degrees);
    bool get_IsAnimating() const { return bool(m_Animation); }

private:
    void Stop();
    OrvanEngine::Enumerator Animation(float target, float duration, float delay);

    OrvanEngine::Ref<OrvanEngine::Camera> m_Camera;
    CountdownTimer m_Timer;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Animation;
    int32_t m_Generation = 0;
    float m_DefaultFov = 60.0f;
};
} // namespace Game
