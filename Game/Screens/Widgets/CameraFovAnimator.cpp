/*
 * A zoom runs as a coroutine that waits, reads the current field of view and eases from there to
 * the target. AnimateTo and SetFov both call Stop first, so a new request replaces the one in
 * progress. The delay and the zoom share m_Timer, which is why two runs must not overlap.
 * m_Animation marks a run in progress, and m_Generation tells a run whether it is still the
 * latest.
 */
#include "Game/Screens/Widgets/CameraFovAnimator.h"

#include <cstdio>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace
{
std::string Digits(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", static_cast<double>(value));
    return text;
}
} // namespace

void CameraFovAnimator::Awake()
{
    m_Camera = GetComponent<OrvanEngine::Camera>();
    if (!m_Camera)
        ThrowNullReference("CameraFovAnimator: no camera on its object");
    // Captured before this component changes the zoom; AnimateTo and SetFov leave it as it is.
    m_DefaultFov = m_Camera->get_fieldOfView();
}

void CameraFovAnimator::Stop()
{
    // Raised even when nothing runs, so any earlier run no longer matches the current generation.
    ++m_Generation;
    if (m_Animation)
        StopCoroutine(m_Animation);
    m_Animation = nullptr;
}

OrvanEngine::Ref<OrvanEngine::Coroutine> CameraFovAnimator::AnimateTo(float target, float duration, float delay)
{
    Stop();
    Log(std::string(kLogPrefix) + "frame " + std::to_string(OrvanEngine::Time::get_frameCount()) + " asked for " + Digits(target) + " over " + Digits(duration) +
        " s after " + Digits(delay) + " s");
    m_Animation = StartCoroutine(Animation(target, duration, delay));
    return m_Animation;
}

void CameraFovAnimator::SetFov(float degrees)
{
    // A zoom still running would overwrite the new value on its next frame.
    Stop();
    Deref(m_Camera).set_fieldOfView(degrees);
}

OrvanEngine::Enumerator CameraFovAnimator::Animation(float target, float duration, float delay)
{
    const int32_t generation = m_Generation;
    if (delay > 0.0f)
    {
        m_Timer.Restart(delay);
        while (!m_Timer.get_IsFinished())
        {
            m_Timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
            co_yield nullptr;
        }
    }
    for (int i = 0; i < 3; ++i)
        co_yield nullptr;
    OrvanEngine::Camera& camera = Deref(m_Camera);
    // Read only after the wait, so a change made to the camera meanwhile becomes the starting
    // point instead of causing a jump.
    const float start = camera.get_fieldOfView();
    Log(std::string(kLogPrefix) + "frame " + std::to_string(OrvanEngine::Time::get_frameCount()) + " from " + Digits(start) + " to " + Digits(target) + " over " +
        Digits(duration) + " s");
    // With a duration of 0 or less the camera goes straight to the target, though still after the
    // delay and the three frames.
    if (duration > 0.0f)
    {
        m_Timer.Restart(duration);
        while (!m_Timer.get_IsFinished())
        {
            // From 60 to 40, an eased value of 0.5 gives 60 + 0.5 * (-20) = 50.
            camera.set_fieldOfView(start + Easing::Evaluate(1, m_Timer.get_Progress()) * (target - start));
            // Where the camera stands too: a drawn size answers to the zoom only while it stays put.
            const OrvanEngine::Vector3 at = camera.get_transform()->get_position();
            Log(std::string(kLogPrefix) + "frame " + std::to_string(OrvanEngine::Time::get_frameCount()) + " at " + Digits(OrvanEngine::Time::get_unscaledTime()) +
                " s field of view " + Digits(camera.get_fieldOfView()) + ", camera at (" + Digits(at.x) + ", " + Digits(at.y) + ", " + Digits(at.z) + ")");
            m_Timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
            co_yield nullptr;
        }
    }
    // The loop writes before it ticks, so it ends without applying the finished progress; this
    // line lands exactly on the target.
    camera.set_fieldOfView(target);
    Log(std::string(kLogPrefix) + "frame " + std::to_string(OrvanEngine::Time::get_frameCount()) + " field of view " + Digits(target) + ", the end");
    // A replaced run that still got here must not clear the handle of its successor: a run begun
    // at generation 3 leaves it alone once the count is 4.
    if (generation == m_Generation)
        m_Animation = nullptr;
}
} // namespace Game
