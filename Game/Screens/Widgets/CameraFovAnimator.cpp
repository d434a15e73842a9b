#include "Game/Screens/Widgets/CameraFovAnimator.h"

#include "Game/Base/Errors.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/Time.h"

namespace Game
{
void CameraFovAnimator::Awake()
{
    m_Camera = GetComponent<OrvanEngine::Camera>();
    if (!m_Camera)
        ThrowNullReference("CameraFovAnimator: no camera on its object");
    m_DefaultFov = m_Camera->get_fieldOfView();
}

void CameraFovAnimator::Stop()
{
    ++m_Generation;
    if (m_Animation)
        StopCoroutine(m_Animation);
    m_Animation = nullptr;
}

OrvanEngine::Ref<OrvanEngine::Coroutine> CameraFovAnimator::AnimateTo(float target, float duration, float delay)
{
    Stop();
    m_Animation = StartCoroutine(Animation(target, duration, delay));
    return m_Animation;
}

void CameraFovAnimator::SetFov(float degrees)
{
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
    const float start = camera.get_fieldOfView();
    if (duration > 0.0f)
    {
        m_Timer.Restart(duration);
        while (!m_Timer.get_IsFinished())
        {
            camera.set_fieldOfView(start + Easing::Evaluate(1, m_Timer.get_Progress()) * (target - start));
            m_Timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
            co_yield nullptr;
        }
    }
    camera.set_fieldOfView(target);
    if (generation == m_Generation)
        m_Animation = nullptr;
}
} // namespace Game
