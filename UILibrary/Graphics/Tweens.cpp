/*
 * Works out a tween's value for a given fraction of its time and sends it to the listeners. The
 * event is created by the first added callback; until then a tween has no valid target and
 * TweenValue does nothing.
 */
#include "UILibrary/Graphics/Tweens.h"

#include "ScriptApi/Debug.h"
#include "ScriptApi/Time.h"

namespace OrvanEngine::UI
{
float TweenFrameStep(bool ignoreTimeScale) { return ignoreTimeScale ? Time::get_unscaledDeltaTime() : Time::get_deltaTime(); }

void WarnTweenRunnerWithoutHost() { Debug::LogWarning("Coroutine container not configured... did you forget to call Init?"); }

void ColorTween::TweenValue(float floatPercentage) const
{
    if (!ValidTarget())
        return;
    // All channels are blended, then those outside the mode return to the start colour. In Alpha
    // mode, (1, 0, 0, 1) towards (0, 0, 1, 0) at 0.5 sends (1, 0, 0, 0.5).
    Color c = Color::Lerp(m_StartColor, m_TargetColor, floatPercentage);
    if (m_TweenMode == ColorTweenMode::Alpha)
    {
        c.r = m_StartColor.r;
        c.g = m_StartColor.g;
        c.b = m_StartColor.b;
    }
    else if (m_TweenMode == ColorTweenMode::RGB)
        c.a = m_StartColor.a;
    m_Target->Invoke(c);
}

void ColorTween::AddOnChangedCallback(const ScriptAction<Color>& callback)
{
    if (m_Target.IsNullReference())
        m_Target = New<ColorTweenCallback>();
    m_Target->AddListener(callback);
}

void FloatTween::TweenValue(float floatPercentage) const
{
    if (!ValidTarget())
        return;
    m_Target->Invoke(Mathf::Lerp(m_StartValue, m_TargetValue, floatPercentage));
}

void FloatTween::AddOnChangedCallback(const ScriptAction<float>& callback)
{
    if (m_Target.IsNullReference())
        m_Target = New<FloatTweenCallback>();
    m_Target->AddListener(callback);
}
} // namespace OrvanEngine::UI
