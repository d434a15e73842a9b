#pragma once
// A countdown its owner advances with whatever elapsed time it chooses. It
// reports the moment it runs out exactly once, never holds more time than its
// duration after AddTime, and gives the elapsed fraction for easing curves.
#include "ScriptApi/System.h"

namespace Game
{
class CountdownTimer
{
public:
    // Already run out (duration 0): the usual start of a field restarted later.
    CountdownTimer() = default;
    // Not checked: 0 or less finishes on the first Tick.
    explicit CountdownTimer(float duration) : m_Duration(duration), m_Remaining(duration), m_Finished(false) {}

    void Restart(float duration)
    {
        m_Duration = duration;
        m_Remaining = duration;
        m_Finished = false;
    }
    void Restart()
    {
        m_Remaining = m_Duration;
        m_Finished = false;
    }
    void Finish()
    {
        m_Remaining = 0.0f;
        m_Finished = true;
    }
    // True on the call that ends the run; a finished timer does not move.
    bool Tick(float elapsed);
    // Clamped into 0..duration; time above 0 revives a finished timer, while
    // taking all of it away leaves the finishing to the next Tick.
    void AddTime(float seconds);

    bool get_IsFinished() const { return m_Finished; }
    float get_Remaining() const { return m_Remaining; }
    float get_Duration() const { return m_Duration; }
    float get_Elapsed() const { return m_Duration - m_Remaining; }
    float get_Progress() const;

    // A routine that counts this timer down by the unscaled frame time, one
    // step a frame, until it runs out. It refers to the timer: the timer must
    // outlive it (the owner keeps both).
    OrvanEngine::Ref<OrvanEngine::ScriptObject> WaitUntilFinished();

private:
    float m_Duration = 0.0f;
    float m_Remaining = 0.0f;
    bool m_Finished = true;
};

// The enumerator WaitUntilFinished hands out; the timer may be reset to none,
// after which a step is the null-reference error.
class CountdownWait final : public OrvanEngine::ScriptObject, public OrvanEngine::IEnumerator, public OrvanEngine::IDisposable
{
public:
    explicit CountdownWait(CountdownTimer* timer) : m_Timer(timer) {}
    bool MoveNext() override;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> get_Current() override { return nullptr; }
    void Reset() override; // the not-supported error
    void Dispose() override { m_State = -1; }
    void ForgetTimer() { m_Timer = nullptr; }

private:
    CountdownTimer* m_Timer;
    int32_t m_State = 0;
};
} // namespace Game
