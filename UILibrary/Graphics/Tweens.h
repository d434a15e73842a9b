/*
 * Describes a change from a start to a target value and plays it over time. A tween struct holds
 * the values and the event to raise; TweenRunner copies it into a coroutine that calls TweenValue
 * once per step. Init must come before StartTween, and starting a tween ends the one before it.
 */
#pragma once
// Colour and number tweens and the runner that plays one at a time as a
// coroutine on a host component (graphics cross-fade with it, the dropdown fades).
#include <functional>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/MonoBehaviour.h"

namespace OrvanEngine::UI
{
class ColorTweenCallback final : public ScriptEvent<Color>
{
};
class FloatTweenCallback final : public ScriptEvent<float>
{
};

// A plain value: copies have their own colours and duration but share the event in m_Target, so a
// listener added through one copy after the event exists is heard by all of them.
struct ColorTween
{
    enum class ColorTweenMode : int32_t
    {
        All = 0,
        RGB = 1,
        Alpha = 2,
    };

    Ref<ColorTweenCallback> m_Target;
    Color m_StartColor{0, 0, 0, 0};
    Color m_TargetColor{0, 0, 0, 0};
    ColorTweenMode m_TweenMode = ColorTweenMode::All;
    float m_Duration = 0.0f;
    bool m_IgnoreTimeScale = false;

    Color get_startColor() const { return m_StartColor; }
    void set_startColor(Color c) { m_StartColor = c; }
    Color get_targetColor() const { return m_TargetColor; }
    void set_targetColor(Color c) { m_TargetColor = c; }
    ColorTweenMode get_tweenMode() const { return m_TweenMode; }
    void set_tweenMode(ColorTweenMode m) { m_TweenMode = m; }
    float get_duration() const { return m_Duration; }
    void set_duration(float d) { m_Duration = d; }
    bool get_ignoreTimeScale() const { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool v) { m_IgnoreTimeScale = v; }

    void TweenValue(float floatPercentage) const;
    void AddOnChangedCallback(const ScriptAction<Color>& callback);
    bool GetIgnoreTimescale() const { return m_IgnoreTimeScale; }
    float GetDuration() const { return m_Duration; }
    // False until the first callback is added; a tween without listeners is not played.
    bool ValidTarget() const { return !m_Target.IsNullReference(); }
};

// The counterpart of ColorTween for a single number. TweenRunner relies on the members both share:
// TweenValue, GetIgnoreTimescale, GetDuration and ValidTarget.
struct FloatTween
{
    Ref<FloatTweenCallback> m_Target;
    float m_StartValue = 0.0f;
    float m_TargetValue = 0.0f;
    float m_Duration = 0.0f;
    bool m_IgnoreTimeScale = false;

    float get_startValue() const { return m_StartValue; }
    void set_startValue(float v) { m_StartValue = v; }
    float get_targetValue() const { return m_TargetValue; }
    void set_targetValue(float v) { m_TargetValue = v; }
    float get_duration() const { return m_Duration; }
    void set_duration(float d) { m_Duration = d; }
    bool get_ignoreTimeScale() const { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool v) { m_IgnoreTimeScale = v; }

    void TweenValue(float floatPercentage) const;
    void AddOnChangedCallback(const ScriptAction<float>& callback);
    bool GetIgnoreTimescale() const { return m_IgnoreTimeScale; }
    float GetDuration() const { return m_Duration; }
    bool ValidTarget() const { return !m_Target.IsNullReference(); }
};

// A tween's step this frame: the unscaled or the scaled delta time; and the warning of a runner
// started before Init. Out of line, so that the time manager's and the logger's headers stay out
// of every graphic's includes.
float TweenFrameStep(bool ignoreTimeScale);
void WarnTweenRunnerWithoutHost();

template <class T>
class TweenRunner
{
public:
    // The host is held weakly: a graphic is the host of its own runner.
    void Init(const Ref<MonoBehaviour>& coroutineContainer) { m_CoroutineContainer = coroutineContainer; }

    void StartTween(const T& info)
    {
        const Ref<MonoBehaviour> host = m_CoroutineContainer.Lock();
        if (!host)
        {
            WarnTweenRunnerWithoutHost();
            return;
        }
        // Comes before the check for an inactive host, so an older tween cannot go on and
        // overwrite the end value applied there.
        StopTween();
        // An inactive object cannot run coroutines, so the listeners get the end value at once.
        if (!host->get_gameObject()->get_activeInHierarchy())
        {
            info.TweenValue(1.0f);
            return;
        }
        // Kept so that StopTween can name this coroutine to the host.
        m_Tween = RunTween(info);
        host->StartCoroutine(m_Tween);
    }

    void StopTween()
    {
        if (m_Tween.IsNullReference())
            return;
        // If the host is gone there is nothing to stop, and only the reference is dropped.
        if (const Ref<MonoBehaviour> host = m_CoroutineContainer.Lock())
            host->StopCoroutine(Ref<ScriptObject>(m_Tween.Get()));
        m_Tween = nullptr;
    }

    // The tween is taken by value because the coroutine outlives the StartTween call; a reference
    // could dangle after the first yield.
    static Enumerator RunTween(T tweenInfo)
    {
        if (!tweenInfo.ValidTarget())
            co_return;
        float elapsedTime = 0.0f;
        // A duration of zero or less skips the loop, so the division below never meets a zero and
        // the tween goes straight to its end value.
        while (elapsedTime < tweenInfo.GetDuration())
        {
            // Time is added before the value is applied, so the start value itself is not sent
            // unless the step is zero. A duration of 0.5 with steps of 0.125 sends 0.25, 0.5, 0.75
            // and 1.
            elapsedTime += TweenFrameStep(tweenInfo.GetIgnoreTimescale());
            const float percentage = Mathf::Clamp01(elapsedTime / tweenInfo.GetDuration());
            tweenInfo.TweenValue(percentage);
            co_yield nullptr;
        }
        // Runs one resume after the last step, so a tween with a positive duration sends its end
        // value twice.
        tweenInfo.TweenValue(1.0f);
    }

private:
    WeakRef<MonoBehaviour> m_CoroutineContainer;
    Enumerator m_Tween;
};
} // namespace OrvanEngine::UI
