/*
 * Drives one canvas group's alpha from a coroutine: an optional delay first, then a straight-line
 * change to the target. FadeTo and SetHidden both begin with Stop, so an earlier fade does not go
 * on writing over the new one, and the delay and the fade can share a single timer. The blocker
 * image is switched on once the delay is over, and off again when a fade lands on 0.
 */
#include "Game/Screens/Widgets/CanvasFader.h"

#include "Game/Base/Errors.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game
{
float ScreenFrameTime()
{
    // The scaled time over the scale is this, and has no meaning at scale 0.
    return OrvanEngine::Time::get_unscaledDeltaTime();
}

void CanvasFader::Awake()
{
    if (!Group)
        Group = GetComponent<OrvanEngine::CanvasGroup>();
    m_Blocker = GetComponent<OrvanEngine::UI::Image>();
}

OrvanEngine::CanvasGroup& CanvasFader::RequireGroup() const
{
    if (!Group)
        ThrowNullReference("CanvasFader: " + OrvanEngine::ToUTF8(get_gameObject()->get_name()) + " has no canvas group");
    return *Group;
}

void CanvasFader::Stop()
{
    ++m_Generation;
    if (m_FadeRoutine)
        StopCoroutine(m_FadeRoutine);
    m_FadeRoutine = nullptr;
}

OrvanEngine::Ref<OrvanEngine::Coroutine> CanvasFader::FadeTo(float target, float duration, float delay)
{
    // Comes first, so the old fade ends even when the group is missing and the next line throws.
    Stop();
    RequireGroup();
    if (!get_gameObject()->get_activeInHierarchy())
        return nullptr;
    // A fade that ends in its first step gives no handle.
    m_FadeRoutine = StartCoroutine(FadeRoutine(delay, duration, target));
    return m_FadeRoutine;
}

OrvanEngine::Enumerator CanvasFader::FadeRoutine(float delay, float duration, float target)
{
    const int32_t generation = m_Generation;
    if (delay > 0.0f)
    {
        m_Timer.Restart(delay);
        while (!m_Timer.get_IsFinished())
        {
            m_Timer.Tick(ScreenFrameTime());
            co_yield nullptr;
        }
    }
    if (m_Blocker)
        m_Blocker->set_enabled(true);
    OrvanEngine::CanvasGroup& group = RequireGroup();
    // Read after the delay, so the fade starts from whatever alpha the group has by then: from 0.4
    // towards 1, a progress of 0.5 gives 0.7.
    const float start = group.get_alpha();
    if (duration > 0.0f)
    {
        m_Timer.Restart(duration);
        while (!m_Timer.get_IsFinished())
        {
            m_AppliedProgress = m_Timer.get_Progress();
            group.set_alpha(start + (target - start) * m_AppliedProgress);
            m_Timer.Tick(ScreenFrameTime());
            co_yield nullptr;
        }
    }
    m_AppliedProgress = 1.0f;
    // The last tick ends the loop before its progress is applied, so the exact target is written
    // here; with a duration of 0 this is the only write.
    group.set_alpha(target);
    if (m_Blocker && target == 0.0f)
        m_Blocker->set_enabled(false);
    if (generation == m_Generation)
        m_FadeRoutine = nullptr;
}

void CanvasFader::SetHidden(bool hidden)
{
    Stop();
    RequireGroup().set_alpha(hidden ? 0.0f : 1.0f);
    if (m_Blocker)
        m_Blocker->set_enabled(!hidden);
}

bool CanvasFader::get_IsHidden() const { return RequireGroup().get_alpha() == 0.0f; }
} // namespace Game
