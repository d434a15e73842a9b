#pragma once
// A countdown its owner advances with whatever elapsed time it chooses. It
// reports the moment it runs out exactly once, never holds more time than its
// duration after AddTime, and gives the elapsed fraction for easing curves.
#include <memory>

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
    // A copy is a timer of its own: waits stay with the timer they were made on.
    CountdownTimer(const CountdownTimer& other) : m_Duration(other.m_Duration), m_Remaining(other.m_Remaining), m_Finished(other.m_Finished) {}
    CountdownTimer& operator=(const CountdownTimer& other)
    {
        m_Duration = other.m_Duration;
        m_Remaining = other.m_Remaining;
        m_Finished = other.m_Finished;
        return *this;
    }
    ~CountdownTimer();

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
    // step a frame, until it runs out. It refers to the timer without owning
    // it: a step after the timer is gone is the null-reference error.
    OrvanEngine::Ref<OrvanEngine::ScriptObject> WaitUntilFinished();

private:
    float m_Duration = 0.0f;
    float m_Remaining = 0.0f;
    bool m_Finished = true;
    // What the waits see of this timer; cleared when it goes away.
    std::shared_ptr<CountdownTimer*> m_Self;
};

// The enumerator WaitUntilFinished hands out.
class CountdownWait final : public OrvanEngine::ScriptObject, public OrvanEngine::IEnumerator, public OrvanEngine::IDisposable
{
public:
    explicit CountdownWait(std::shared_ptr<CountdownTimer*> timer) : m_Timer(std::move(timer)) {}
    bool MoveNext() override;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> get_Current() override { return nullptr; }
    void Reset() override; // the not-supported error
    void Dispose() override { m_State = -1; }

private:
    std::shared_ptr<CountdownTimer*> m_Timer;
    int32_t m_State = 0;
};
} // namespace Game
