/*
 * Counts time down and lets a coroutine wait for the end. The owner's calls and the wait work on
 * the same remaining time and flag, so a timer ticked by both loses time to both. The wait reaches
 * the timer through a shared cell, which the destructor sets to null.
 */
#include "Game/Utilities/CountdownTimer.h"

#include "Game/Base/Errors.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"

namespace Game
{
bool CountdownTimer::Tick(float elapsed)
{
    if (m_Finished)
        return false;
    m_Remaining -= elapsed;
    // A NaN remainder never compares: such a timer does not finish by ticking.
    if (m_Remaining <= 0.0f)
    {
        m_Remaining = 0.0f;
        m_Finished = true;
        return true;
    }
    return false;
}

void CountdownTimer::AddTime(float seconds)
{
    m_Remaining = OrvanEngine::Mathf::Clamp(m_Remaining + seconds, 0.0f, m_Duration);
    if (m_Remaining > 0.0f)
        m_Finished = false;
}

float CountdownTimer::get_Progress() const
{
    // Kept apart because the division below needs a duration above 0; with 4 of 10 seconds left it
    // gives 0.6.
    if (m_Duration <= 0.0f)
        return 1.0f;
    return OrvanEngine::Mathf::Clamp01((m_Duration - m_Remaining) / m_Duration);
}

CountdownTimer::~CountdownTimer()
{
    if (m_Self)
        *m_Self = nullptr;
}

OrvanEngine::Ref<OrvanEngine::ScriptObject> CountdownTimer::WaitUntilFinished()
{
    if (!m_Self)
        m_Self = std::make_shared<CountdownTimer*>(this);
    return OrvanEngine::Ref<OrvanEngine::ScriptObject>(OrvanEngine::New<CountdownWait>(m_Self).Get());
}

bool CountdownWait::MoveNext()
{
    if (m_State != 0 && m_State != 1)
        return false;
    // Set first, so an error from Deref or the end of the run leaves the enumerator finished; only
    // a step that goes on sets 1.
    m_State = -1;
    CountdownTimer& timer = Deref(*m_Timer);
    if (timer.get_IsFinished())
        return false;
    if (timer.Tick(OrvanEngine::Time::get_unscaledDeltaTime()))
        return false;
    m_State = 1;
    return true;
}

void CountdownWait::Reset() { ThrowNotSupported(); }
} // namespace Game
