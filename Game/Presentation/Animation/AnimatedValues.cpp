/*
 * Runs two interface animations as coroutines that advance a countdown timer by unscaled frame
 * time. The slider has one animation at a time: a new one stops the last, waits out its delay,
 * eases from start to target and then calls back. The counter keeps one endless routine while its
 * object is active; Add only queues amounts, and the routine takes the queue, rolls the shown
 * value by the sum and looks again on the next frame. Both finish by setting the exact target, so
 * easing and rounding leave no remainder.
 */
#include "Game/Presentation/Animation/AnimatedValues.h"

#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Utilities/CoroutineHelper.h"
#include "Game/Utilities/Easing.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
// NaN, infinity, zero and negative values all become 0, which the callers treat as no wait or no
// animation.
float AnimatedSecondsOrZero(float seconds) { return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f; }
} // namespace

OrvanEngine::Ref<OrvanEngine::UI::Slider> AnimatedSlider::get_Slider()
{
    if (m_Slider == nullptr)
        m_Slider = GetComponent<OrvanEngine::UI::Slider>();
    return m_Slider;
}

float AnimatedSlider::get_Value() { return Deref(get_Slider()).get_normalizedValue(); }

void AnimatedSlider::SetValue(float value)
{
    // The routine is stopped first; left running, it would write its own value over this one on
    // its next step.
    CoroutineHelper::Stop(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), m_Routine);
    m_Target = value;
    Deref(get_Slider()).set_normalizedValue(value);
}

void AnimatedSlider::AnimateTo(std::optional<int32_t> ease, Callback callback, float to, float duration, float delay)
{
    // The start is the value shown at the time of the call, read before any delay: from 0.25 to 1
    // the range is 0.75.
    AnimateTo(ease, std::move(callback), get_Value(), to, duration, delay);
}

void AnimatedSlider::AnimateTo(std::optional<int32_t> ease, Callback callback, float from, float to, float duration, float delay)
{
    const int32_t kind = ease.value_or(easing);
    if (!get_gameObject()->get_activeInHierarchy())
    {
        SetValue(to);
        return;
    }
    const OrvanEngine::Ref<OrvanEngine::MonoBehaviour> host(this);
    CoroutineHelper::Stop(host, m_Routine);
    m_Target = to;
    const float seconds = AnimatedSecondsOrZero(duration);
    const float wait = AnimatedSecondsOrZero(delay);
    OrvanEngine::Ref<OrvanEngine::Coroutine> routine = CoroutineHelper::Start(host, Run(kind, std::move(callback), from, to, seconds, wait));
    // Without delay and duration the run ended at its target inside its start (and its callback may have started
    // the next one): only a run still going is kept as the animation.
    if (seconds > 0.0f || wait > 0.0f)
        m_Routine = routine;
}

OrvanEngine::Enumerator AnimatedSlider::Run(int32_t ease, Callback callback, float from, float to, float duration, float delay)
{
    // Until the delay is over the slider keeps what it showed before; `from` appears only
    // afterwards.
    if (delay > 0.0f)
    {
        OrvanEngine::Enumerator wait = WaitSeconds::Create(delay);
        while (wait->MoveNext())
            co_yield nullptr;
    }
    Deref(get_Slider()).set_normalizedValue(from);
    const float range = to - from;
    m_Timer.Restart(duration);
    for (;;)
    {
        if (m_Timer.get_IsFinished() || m_Timer.get_Remaining() <= 0.0f)
        {
            Deref(get_Slider()).set_normalizedValue(to);
            // Cleared before the callback, because the callback may start the next animation:
            // AnimateTo would otherwise stop the very routine that is calling it, and clearing
            // afterwards would lose the new handle.
            m_Routine = nullptr;
            if (callback)
                callback(OrvanEngine::Ref<AnimatedSlider>(this));
            co_return;
        }
        // From 0.2 to 0.8, an eased value of 0.5 shows 0.5. Drawing before the tick makes the
        // first frame show the start.
        Deref(get_Slider()).set_normalizedValue(from + Easing::Evaluate(ease, m_Timer.get_Progress()) * range);
        m_Timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime());
        co_yield nullptr;
    }
}

// ---- AnimatedCounter

void AnimatedCounter::Awake()
{
    m_Label = GameObjectUtil::GetOrAddComponent<OrvanEngine::UI::Text>(get_gameObject());
    // Kept so that SetValue can return from the red of the maximum text to the label's own colour.
    m_NormalColor = m_Label->get_color();
}

// Amounts still queued stay in m_Pending, and the routine started by OnEnable rolls them.
void AnimatedCounter::OnDisable() { CoroutineHelper::Stop(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), m_Routine); }

void AnimatedCounter::Restart()
{
    const OrvanEngine::Ref<OrvanEngine::MonoBehaviour> host(this);
    CoroutineHelper::Stop(host, m_Routine);
    if (get_gameObject()->get_activeInHierarchy())
        m_Routine = CoroutineHelper::Start(host, Run());
}

void AnimatedCounter::SetValue(bool clearPending, double x)
{
    if (clearPending)
    {
        // Queue and routine are renewed before x is shown, so a roll under way cannot write over
        // it.
        m_Pending.clear();
        Restart();
    }
    // -5 becomes 0 and infinity becomes kLargest, the value the maximum text is compared with
    // exactly.
    constexpr double kLargest = std::numeric_limits<double>::max();
    // A NaN shows 0 rather than reaching the rounding below.
    m_Value = x > 0.0 ? (x < kLargest ? x : kLargest) : 0.0;
    OrvanEngine::UI::Text& label = Deref(m_Label);
    if (m_MaxTextEnabled && m_Value == kLargest)
    {
        label.set_text(OrvanEngine::String::New(LocalizedText::Get(kMaxTextKey)));
        label.set_color(OrvanEngine::Color::get_red());
        return;
    }
    label.set_color(m_NormalColor);
    // Only the text is rounded; m_Value keeps its fraction. In the default rounding mode halves go
    // to the even number, so 2.5 shows 2.
    const std::string number = MenuHelper::FormatNumber(std::nearbyint(m_Value));
    label.set_text(OrvanEngine::String::New(m_Format ? ReplaceAll(*m_Format, "{0}", number) : number));
}

void AnimatedCounter::Add(double amount) { m_Pending.push_back(amount); }

void AnimatedCounter::SetFormat(std::string format, float rollDuration)
{
    m_Format = format.empty() ? std::nullopt : std::optional<std::string>(std::move(format));
    duration = rollDuration;
}

void AnimatedCounter::EnableMaxText(double maxLimit)
{
    m_MaxTextEnabled = true;
    m_Limit = maxLimit;
}

OrvanEngine::Enumerator AnimatedCounter::Run()
{
    for (;;)
    {
        double sum = 0.0;
        // Everything queued since the last pass becomes one roll: 5 and 3 roll by 8, while 5 and
        // -5 cancel out and roll nothing. Amounts added during a roll wait for the next pass.
        for (double amount : m_Pending)
            sum += amount;
        m_Pending.clear();
        if (sum != 0.0)
        {
            m_Timer.Restart(AnimatedSecondsOrZero(duration));
            const double from = m_Value, to = from + sum, range = to - from;
            bool ended = false;
            while (!m_Timer.get_IsFinished() && m_Timer.get_Remaining() > 0.0f)
            {
                const double v = from + Easing::Evaluate(easing, m_Timer.get_Progress()) * range;
                // A sum beyond the range of a double makes the steps infinite or NaN, so the
                // target is shown at once, clamped by SetValue.
                if (!std::isfinite(v))
                {
                    SetValue(false, to);
                    ended = true;
                    break;
                }
                // clearPending must be false here: true would drop waiting amounts and restart the
                // routine from within itself.
                SetValue(false, v);
                // The frame that runs the timer out shows the target.
                if (m_Timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime()))
                    break;
                co_yield nullptr;
            }
            // Marks the timer as run out on each way out of the loop, since get_IsAnimating reads
            // it. With duration 0 the loop is skipped and the line below shows the target.
            m_Timer.Finish();
            if (!ended)
                SetValue(false, to);
        }
        co_yield nullptr;
    }
}
} // namespace Game
