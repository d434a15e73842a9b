#pragma once
// Script components that animate interface values: AnimatedSlider eases a
// slider's normalized value towards a target on unscaled time; AnimatedCounter
// shows a number on a label and rolls it towards the sum of the amounts added.
// Both run their animation as a coroutine on themselves.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Game/Generic/SliderBase.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Graphics/Text.h"

namespace Game
{
class AnimatedSlider : public SliderBase
{
public:
    using Callback = std::function<void(const OrvanEngine::Ref<AnimatedSlider>&)>;

    int32_t easing = 0;

    // The slider on the same object, looked up again when the cache is empty or destroyed.
    OrvanEngine::Ref<OrvanEngine::UI::Slider> get_Slider();
    float get_Value();
    bool get_IsAnimating() const { return !m_Routine.IsNullReference(); }
    // Where the last animation or set value goes.
    float get_TargetValue() const { return m_Target; }
    // Stops the animation and shows the value at once.
    void SetValue(float value);
    // On an inactive object: the target at once, no callback. Durations and
    // delays that are not finite numbers count as 0.
    void AnimateTo(std::optional<int32_t> ease, Callback callback, float from, float to, float duration, float delay);
    void AnimateTo(std::optional<int32_t> ease, Callback callback, float to, float duration, float delay);
    void PlayTest() { AnimateTo(std::nullopt, nullptr, 0.0f, 1.0f, 2.0f, 0.0f); }

private:
    OrvanEngine::Enumerator Run(int32_t ease, Callback callback, float from, float to, float duration, float delay);

    OrvanEngine::Ref<OrvanEngine::UI::Slider> m_Slider;
    CountdownTimer m_Timer;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Routine;
    float m_Target = 0.0f;
};

class AnimatedCounter : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kMaxTextKey = "counter.max";

    int32_t easing = 3;
    float duration = 0.13f;

    void Awake();
    void OnEnable() { Restart(); }
    void OnDisable();

    // Shows x (clamped into 0 .. the largest double) at once; clearPending
    // drops the amounts not yet rolled and restarts the routine.
    void SetValue(bool clearPending, double x);
    void Add(double amount);
    // format holds "{0}" where the number goes; empty shows the number alone.
    void SetFormat(std::string format, float rollDuration);
    void EnableMaxText(double maxLimit);
    bool get_IsAnimating() const { return !m_Pending.empty() || !m_Timer.get_IsFinished(); }
    void Restart();
    double get_Value() const { return m_Value; }
    const OrvanEngine::Ref<OrvanEngine::UI::Text>& get_Label() const { return m_Label; }

private:
    OrvanEngine::Enumerator Run();

    CountdownTimer m_Timer;
    OrvanEngine::Ref<OrvanEngine::Coroutine> m_Routine;
    std::vector<double> m_Pending;
    double m_Value = 0.0;
    std::optional<std::string> m_Format;
    OrvanEngine::Color m_NormalColor{1, 1, 1, 1};
    double m_Limit = 0.0;
    bool m_MaxTextEnabled = false;
    OrvanEngine::Ref<OrvanEngine::UI::Text> m_Label;
};
} // namespace Game
