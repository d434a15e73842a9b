/*
 * Flashes a graphic by raising its alpha from 0 to a peak and lowering it again. Flash replaces a
 * running flash with a new FlashRoutine, which waits out the delay, enables the graphic, runs Fade
 * once for each half, calls the callback and disables the graphic. The halves run one after the
 * other, so they can share one timer.
 */
#include "Game/Screens/Widgets/GraphicFlash.h"

#include <cmath>

#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Utilities/CoroutineHelper.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game
{
void GraphicFlash::Awake()
{
    if (!m_Graphic)
        m_Graphic = get_gameObject()->GetComponent<OrvanEngine::UI::Graphic>();
}

void GraphicFlash::ShowAlpha(float alpha)
{
    if (m_Graphic)
        m_Graphic->set_color(OrvanEngine::Color(Red, Green, Blue, alpha));
}

void GraphicFlash::Flash(int32_t fadeInEasing, int32_t fadeOutEasing, float duration, float delay)
{
    // Awake may not have run yet on an object that has been inactive so far, so the graphic is
    // looked up here.
    if (!m_Graphic)
        Awake();
    // A coroutine needs an active object, so this comes before the start below.
    get_gameObject()->SetActive(true);
    CoroutineHelper::Stop(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), m_Running);
    // A duration that is no number passes each half in a frame, as 0 does.
    const float seconds = std::isfinite(duration) ? duration : 0.0f;
    ++m_Flashes;
    m_Running = CoroutineHelper::Start(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), FlashRoutine(fadeInEasing, fadeOutEasing, seconds, delay));
}

void GraphicFlash::Stop()
{
    // A flash stopped here does not reach its completion callback.
    CoroutineHelper::Stop(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), m_Running);
    if (m_Graphic)
        m_Graphic->set_enabled(false);
}

OrvanEngine::Enumerator GraphicFlash::Fade(int32_t easing, float from, float to, float seconds)
{
    m_Timer.Restart(seconds);
    const float change = to - from;
    while (!m_Timer.get_IsFinished())
    {
        // For a fall from 0.8 to 0 the change is -0.8, so an eased share of 0.25 shows 0.6.
        ShowAlpha(from + Easing::Evaluate(easing, m_Timer.get_Progress()) * change);
        m_Timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
        co_yield nullptr;
    }
}

OrvanEngine::Enumerator GraphicFlash::FlashRoutine(int32_t fadeInEasing, int32_t fadeOutEasing, float duration, float delay)
{
    // The inner routine is stepped by hand and its yields passed on, so stopping the one outer
    // coroutine stops the wait and the fades too.
    if (delay > 0.0f)
        for (OrvanEngine::Enumerator wait = WaitSeconds::Create(delay); wait->MoveNext();)
            co_yield wait->get_Current();
    if (m_Graphic)
        m_Graphic->set_enabled(true);
    for (OrvanEngine::Enumerator step = Fade(fadeInEasing, 0.0f, PeakAlpha, duration * 0.5f); step->MoveNext();)
        co_yield step->get_Current();
    for (OrvanEngine::Enumerator step = Fade(fadeOutEasing, PeakAlpha, 0.0f, duration * 0.5f); step->MoveNext();)
        co_yield step->get_Current();
    if (m_Completed)
    {
        // A copy is called, so a callback that replaces or clears m_Completed does not destroy the
        // function while it runs.
        const Callback completed = m_Completed;
        completed(*this);
    }
    if (m_Graphic)
        m_Graphic->set_enabled(false);
    m_Running = nullptr;
}
} // namespace Game
