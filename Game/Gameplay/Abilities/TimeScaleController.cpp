/*
 * Setters record requests as flags and values, and a coroutine that OnEnable starts and OnDisable
 * stops turns them into the engine's time scale. Each pass of that routine tests pause, halt, slow
 * motion and the custom scale in this order, stays in a branch while its request holds, and ends
 * on the base scale. m_Dirty links the two sides: a setter raises it, and the slow motion and
 * custom holds end on it. Apart from that, Awake, Update and the GameReady handler compare clock
 * readings in m_LastClock to notice a device clock that was set back.
 */
#include "Game/Gameplay/Abilities/TimeScaleController.h"

#include <algorithm>
#include <cstdint>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "ScriptApi/NativeClock.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
TimeScaleController*& CurrentTimeScaleController()
{
    static TimeScaleController* current = nullptr;
    return current;
}

// Gives null both without a model and without a player, which Update takes as a reason to skip its
// clock check.
Player* TimeScalePlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}
} // namespace

std::function<int64_t()>& TimeScaleController::Clock()
{
    // Allocated once and never freed, so the function can still be called while other statics are
    // being destroyed. Callers get a reference and can assign another clock, which is why a
    // reading is written Clock()(): the first call fetches the function, the second runs it.
    static auto* clock = new std::function<int64_t()>([] { return OrvanEngine::NativeClock::Shared().Now(); });
    return *clock;
}

TimeScaleController* TimeScaleController::Current() { return CurrentTimeScaleController(); }

// The flag and m_Dirty are set before the event goes out, so a listener that reads the controller
// sees the new state. Setting the value it already has raises nothing.
void TimeScaleController::set_Paused(bool value)
{
    if (value == m_Paused)
        return;
    m_Paused = value;
    m_Dirty = true;
    Deref(ServiceRegistry::get_Events()).RaiseToggleBChanged(value);
}

void TimeScaleController::set_SlowMotion(bool value)
{
    if (value == m_SlowMotion)
        return;
    m_SlowMotion = value;
    m_Dirty = true;
    Deref(ServiceRegistry::get_Events()).RaiseToggleCChanged(value);
}

void TimeScaleController::set_Halted(bool value)
{
    if (value == m_Halted)
        return;
    m_Halted = value;
    m_Dirty = true;
}

// Switching the flag on here brings back whatever m_CustomScale last held, which is 1 until
// SetCustomScale has accepted a value.
void TimeScaleController::set_CustomScaleActive(bool value)
{
    if (value == m_CustomScaleActive)
        return;
    m_CustomScaleActive = value;
    m_Dirty = true;
}

// The range test is written as a negated "inside", so NaN, which fails both comparisons, is
// refused too. Zero is accepted here, unlike in set_BaseScale.
void TimeScaleController::SetCustomScale(float scale)
{
    // The engine holds scales from 0 to 100 only: anything else is refused here.
    if (!(scale >= 0.0f && scale <= kMaxScale))
    {
        LogWarning("Time scale: " + ToText(scale) + " is refused, a scale from 0 to 100 is expected");
        return;
    }
    m_CustomScale = scale;
    // A new value for a scale that is already active does not raise m_Dirty. The flag would end
    // the routine's hold and let the base scale through for a frame; the routine compares the
    // value itself instead.
    if (!m_CustomScaleActive)
    {
        m_CustomScaleActive = true;
        m_Dirty = true;
    }
}

void TimeScaleController::ClearCustomScale()
{
    if (!m_CustomScaleActive)
        return;
    m_CustomScaleActive = false;
    m_Dirty = true;
}

void TimeScaleController::set_BaseScale(float scale)
{
    if (!(scale > 0.0f && scale <= kMaxScale))
    {
        LogWarning("Time scale: base " + ToText(scale) + " is refused, a scale above 0 and up to 100 is expected");
        return;
    }
    m_BaseScale = scale;
    m_Dirty = true;
}

// Static and shared by each branch of the routine. An equal scale returns early, so holding or
// repeating a value costs no events.
void TimeScaleController::SetTimeScale(float scale)
{
    if (OrvanEngine::Time::get_timeScale() == scale)
        return;
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    const float before = OrvanEngine::Time::get_timeScale();
    events.RaiseTimeScaleChanging(scale);
    OrvanEngine::Time::set_timeScale(scale);
    // Listeners hear the scale the engine holds, and nothing when it kept the old one.
    const float held = OrvanEngine::Time::get_timeScale();
    if (held != before)
        events.RaiseTimeScaleChanged(held);
}

OrvanEngine::Enumerator TimeScaleController::ScaleRoutine(OrvanEngine::Ref<TimeScaleController> owner)
{
    const float haltStep = 1.0f / static_cast<float>(kHaltFrames);
    const float slowStep = 1.0f / static_cast<float>(kSlowMotionFrames);
    for (;;)
    {
        if (owner->m_Paused)
        {
            // Pause has no ramp and its hold ignores m_Dirty. When it is released, the same pass
            // goes straight on to the halt check without yielding.
            SetTimeScale(kNearStop);
            while (owner->m_Paused)
                co_yield nullptr;
        }
        if (owner->m_Halted)
        {
            // The ramp always runs its frames, whatever the flags do meanwhile.
            for (int32_t i = 1; i <= kHaltFrames; ++i)
            {
                // With 12 frames the step is 1/12: frame 1 gives about 0.917, frame 6 gives 0.5,
                // and frame 12 would reach 0, which the clamp lifts to 0.001.
                SetTimeScale(std::clamp(1.0f - static_cast<float>(i) * haltStep, kNearStop, 1.0f));
                co_yield nullptr;
            }
            SetTimeScale(kNearStop);
            while (owner->m_Halted)
                co_yield nullptr;
        }
        if (owner->m_SlowMotion)
        {
            for (int32_t j = 1; j <= kSlowMotionFrames; ++j)
            {
                // The step is 0.125, so the frames give 0.875 and 0.75, then 0.625 is clamped to
                // 0.7. From the third frame on the target is already reached and the remaining
                // frames change nothing.
                SetTimeScale(std::clamp(1.0f - static_cast<float>(j) * slowStep, kSlowMotion, 1.0f));
                co_yield nullptr;
            }
            SetTimeScale(kSlowMotion);
            // The hold ends on a change made while it holds, not on the request that started it.
            owner->m_Dirty = false;
            while (owner->m_SlowMotion && !owner->m_Dirty)
                co_yield nullptr;
        }
        if (owner->m_CustomScaleActive)
        {
            SetTimeScale(owner->m_CustomScale);
            owner->m_Dirty = false;
            // A new value of the held request is taken at once: a console line or a button that
            // announced it would otherwise leave the old scale on.
            for (float held = owner->m_CustomScale; owner->m_CustomScaleActive && !owner->m_Dirty;)
            {
                if (owner->m_CustomScale != held)
                {
                    held = owner->m_CustomScale;
                    SetTimeScale(held);
                }
                co_yield nullptr;
            }
        }
        // The base scale holds steadily (the game's speed); flipping back to 1 every other pass would stutter.
        SetTimeScale(owner->m_BaseScale);
        // By now the pass has read each request, so the changes count as taken. The yield that
        // follows is needed even when nothing is requested, or the loop would spin without giving
        // the frame back.
        owner->m_Dirty = false;
        co_yield nullptr;
    }
}

void TimeScaleController::Awake()
{
    // The reading must exist before CheckSavedClock runs: from a starting value of 0, any
    // savedTime of 121 or more would look like a clock set back.
    m_LastClock = Clock()();
    CurrentTimeScaleController() = this;
}

void TimeScaleController::OnDestroy()
{
    // Clears the pointer only if it is still this one, so a controller that woke later stays
    // current when an older one is destroyed.
    if (CurrentTimeScaleController() == this)
        CurrentTimeScaleController() = nullptr;
}

void TimeScaleController::OnEnable()
{
    const OrvanEngine::Ref<TimeScaleController> self(this);
    Deref(ServiceRegistry::get_Events()).add_GameReady(GameEvent000Handler::Bind<&TimeScaleController::CheckSavedClock>(self));
    m_Routine = CoroutineHelper::Start(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), ScaleRoutine(self));
}

void TimeScaleController::OnDisable()
{
    const OrvanEngine::Ref<TimeScaleController> self(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_GameReady(GameEvent000Handler::Bind<&TimeScaleController::CheckSavedClock>(self));
    CoroutineHelper::Stop(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(this), m_Routine);
}

void TimeScaleController::Update()
{
    if (!TimeScalePlayer())
        return;
    const int64_t now = Clock()();
    const int64_t difference = now - m_LastClock;
    // With a last reading of 1000, a clock of 879 gives -121 and is reported, while 880 gives -120
    // and is not. Storing the new reading afterwards keeps one setback from being reported on each
    // following frame.
    if (difference <= -kClockTolerance)
        Deref(ServiceRegistry::get_Events()).RaiseClockRewound(difference);
    m_LastClock = now;
}

void TimeScaleController::CheckSavedClock()
{
    // Saturated: a save's time may be anything a file holds.
    int64_t difference = 0;
    // A subtraction overflows only when the signs differ, so the sign of m_LastClock tells the
    // direction. For example, 0 minus INT64_MIN becomes INT64_MAX, a step forwards that is not
    // reported.
    if (__builtin_sub_overflow(m_LastClock, Deref(TimeScalePlayer()).savedTime, &difference))
        difference = m_LastClock < 0 ? INT64_MIN : INT64_MAX;
    if (difference <= -kClockTolerance)
        Deref(ServiceRegistry::get_Events()).RaiseClockRewound(difference);
}

void RegisterTimeScaleControllerClass(OrvanEngine::ScriptImageBuilder& img)
{
    // CheckSavedClock is not in this list because OnEnable binds it directly to the GameReady
    // event.
    img.Class<TimeScaleController>("Game", "TimeScaleController")
        .Base<OrvanEngine::MonoBehaviour>()
        .Method("Awake", &TimeScaleController::Awake)
        .Method("OnEnable", &TimeScaleController::OnEnable)
        .Method("OnDisable", &TimeScaleController::OnDisable)
        .Method("OnDestroy", &TimeScaleController::OnDestroy)
        .Method("Update", &TimeScaleController::Update);
}
} // namespace Game
