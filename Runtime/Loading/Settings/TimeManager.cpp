/*
 * Advances a scaled frame clock from real time and lets a fixed-step clock catch up with it.
 * Update moves the frame clock once; StepFixed then moves the other by one step a call until it
 * would pass the frame clock. The script-facing getters read m_ActiveTime, a copy of whichever
 * clock is running, so the loop must go on until StepFixed answers false, which puts the frame
 * clock back. Stored settings are clamped before either clock uses them.
 */
#include "Runtime/Loading/Settings/TimeManager.h"

#include <cmath>

#include "Platform/Helpers/PlatformHelpers.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/DelayedCall/DelayedCalls.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
TimeManager::RealTimeFunction s_RealTime = nullptr;
constexpr float kMinimumFixedDelta = 0.0001f;
constexpr float kMaximumFixedDelta = 10.0f;

// The lower limit keeps the reciprocal in RecomputeFixedRate finite. Not-a-number needs its own
// test because it fails both range comparisons and would pass through unchanged.
float ClampFixedDelta(float value)
{
    if (value != value)   // not a number (stored data): the default step
        return 0.02f;
    return value < kMinimumFixedDelta ? kMinimumFixedDelta : (value > kMaximumFixedDelta ? kMaximumFixedDelta : value);
}
} // namespace

TimeManager& GetTimeManager()
{
    return *static_cast<TimeManager*>(GetManager(kTimeManager));
}

TimeManager* GetTimeManagerIfExists()
{
    return static_cast<TimeManager*>(GetManagerIfExists(kTimeManager));
}

DelayedCallClock TimeManager::DelayedCallClockNow()
{
    DelayedCallClock clock;
    if (const TimeManager* time = GetTimeManagerIfExists())
    {
        clock.fixedTime = time->GetFixedTime();
        clock.frameTime = time->GetDynamicTime().currentTime;
        clock.currentTime = time->GetCurTime();
        clock.frameCount = time->GetFrameCount();
    }
    return clock;
}

void TimeManager::InitializeClass()
{
    SetDelayedCallClockSource(&TimeManager::DelayedCallClockNow);
}

void TimeManager::SetRealTimeFunction(RealTimeFunction function)
{
    // The zero times already taken came from the previous source, so a running clock needs
    // ResetTime after a switch.
    s_RealTime = function;
}

double TimeManager::RealTime() const
{
    return s_RealTime ? s_RealTime() : GetTimeSinceStartup();
}

TimeManager::TimeManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_FixedTime.deltaTime = 0.02f;
    ResetTime(IsPlayMode());
}

void TimeManager::Reset()
{
    Super::Reset();
    m_FixedTime.deltaTime = 0.02f;
    m_MaximumTimestep = 1.0f / 3.0f;
    m_TimeScale = 1.0f;
    RecomputeFixedRate();
}

void TimeManager::RecomputeFixedRate()
{
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    m_FixedTime.deltaTime = ClampFixedDelta(m_FixedTime.deltaTime);
    // Written as a negated comparison so that a stored not-a-number is replaced too.
    if (!(m_MaximumTimestep >= m_FixedTime.deltaTime))
        m_MaximumTimestep = m_FixedTime.deltaTime;
    // A stored scale out of range would never pass SetTimeScale; a huge one would run
    // unbounded fixed steps a frame.
    if (m_TimeScale != m_TimeScale)
        m_TimeScale = 1.0f;
    else if (m_TimeScale < 0.0f)
        m_TimeScale = 0.0f;
    else if (m_TimeScale > 100.0f)
        m_TimeScale = 100.0f;
}

void TimeManager::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // The clamp has to come first: a stored step of 0 would otherwise be divided by.
    CheckConsistency();
    RecomputeFixedRate();
}

void TimeManager::ResetTime(bool playing)
{
    m_DynamicTime = TimeHolder();
    m_DynamicTime.deltaTime = playing ? 0.02f : 0.0f;
    m_DynamicTime.invDeltaTime = playing ? 50.0f : 0.0f;
    m_DynamicTime.smoothDeltaTime = m_DynamicTime.deltaTime;
    m_FixedTime.currentTime = 0.0;
    m_FixedTime.lastTime = 0.0;
    m_FixedTime.smoothingWeight = 0.0f;
    m_FirstFrame = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_InFixedStep = false;
    m_FrameCount = 0;
    m_SecondFrameCount = 0;
    // The real time at which the frame clock reads zero. Update moves it every time the frame
    // clock advances, while m_StartupRealTime stays put for the unscaled time.
    m_ZeroTime = RealTime();
    m_StartupRealTime = m_ZeroTime;
    m_UnscaledTime = 0.0;
    m_UnscaledDeltaTime = 0.0;
    m_LevelLoadOffset = 0.0;
    RecomputeFixedRate();
    m_ActiveTime = m_DynamicTime;
}

void TimeManager::SetFixedDeltaTime(float value)
{
    m_FixedTime.deltaTime = ClampFixedDelta(value);
    RecomputeFixedRate();
    if (m_MaximumTimestep < m_FixedTime.deltaTime)
        m_MaximumTimestep = m_FixedTime.deltaTime;
}

void TimeManager::SetMaximumDeltaTime(float value)
{
    // The cap never falls below one fixed step; not-a-number fails the comparison and gives the
    // fixed step as well.
    m_MaximumTimestep = value > m_FixedTime.deltaTime ? value : m_FixedTime.deltaTime;
}

void TimeManager::SetTimeScale(float value)
{
    if (value >= 0.0f && value <= 100.0f)
        m_TimeScale = value;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

void TimeManager::DidFinishLoadingLevel()
{
    // With the frame clock at 12.5 the offset is -12.5, so the time since the load starts at 0.
    // The two flags keep the duration of the load out of the frame clock: the next Update leaves
    // it still and the one after takes a nominal 0.02 step.
    m_LevelLoadOffset = -m_DynamicTime.currentTime;
    m_FirstFrame = true;
    m_FirstFrameAfterPause = true;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return RealTime() - m_StartupRealTime;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_SecondFrameCount;
    const double now = RealTime();
    const double unscaled = now - m_StartupRealTime;
    // Measured before the early return below, so unscaled time also counts the frames that the
    // frame clock sits out.
    m_UnscaledDeltaTime = unscaled - m_UnscaledTime;
    m_UnscaledTime = unscaled;
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }
    const double t = m_DynamicTime.currentTime;
    double next;
    if (m_FirstFrameAfterPause)
        next = t + m_TimeScale * 0.02f;
    else
    {
        // Real time since the last advance, because m_ZeroTime was set so that the difference
        // equalled t then. The cap applies before the scale: with a cap of 1/3 and a scale of 2, a
        // stall of 0.5 moves the clock by 2/3. At scale 1 the clock is taken straight from real
        // time, which avoids adding up rounded float steps.
        const double elapsed = (now - m_ZeroTime) - t;
        if (elapsed > m_MaximumTimestep)
            next = t + m_MaximumTimestep * m_TimeScale;
        else if (elapsed < 0.00001)
            next = t + m_TimeScale * 0.00001f;
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
            next = now - m_ZeroTime;
        else
            next = t + m_TimeScale * static_cast<float>(elapsed);
    }
    m_DynamicTime.lastTime = t;
    m_DynamicTime.currentTime = next;
    m_DynamicTime.deltaTime = static_cast<float>(next - t);
    m_DynamicTime.invDeltaTime = m_DynamicTime.deltaTime > 0.00001f ? 1.0f / m_DynamicTime.deltaTime : 1.0f;
    m_DynamicTime.smoothingWeight = m_DynamicTime.smoothingWeight * 0.8f + 0.2f;
    // From a weight of 0 the first frame gives 0.2 and k = 1, so the average starts at that
    // frame's delta. The next gives 0.36 and k = 0.56, and k settles towards 0.2.
    const float k = 0.2f / m_DynamicTime.smoothingWeight;
    m_DynamicTime.smoothDeltaTime = (1.0f - k) * m_DynamicTime.smoothDeltaTime + k * m_DynamicTime.deltaTime;
    m_ActiveTime = m_DynamicTime;
    // Rebases the zero point so that time lost to the cap or changed by the scale is not made up
    // next frame.
    m_ZeroTime = now - next;
    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        // Drops the nominal 0.02 step from the average: the next frame starts it afresh with k =
        // 1.
        m_DynamicTime.smoothingWeight = 0.0f;
    }
}

bool TimeManager::StepFixed()
{
    // After a reset, with a step of 0.02 and the frame clock at 0.05, successive calls run steps
    // at 0, 0.02 and 0.04, and the fourth answers false. The first step does not advance the
    // clock, and it runs even when the frame clock has not yet covered a whole step.
    if (m_FixedTime.currentTime + m_FixedTime.deltaTime <= m_DynamicTime.currentTime)
    {
        m_FixedTime.lastTime = m_FixedTime.currentTime;
        if (!m_FirstFixedFrameAfterReset)
            m_FixedTime.currentTime += m_FixedTime.deltaTime;
    }
    else if (m_FirstFixedFrameAfterReset)
        m_FixedTime.lastTime = m_FixedTime.currentTime;
    else
    {
        m_ActiveTime = m_DynamicTime;
        m_InFixedStep = false;
        return false;
    }
    m_ActiveTime = m_FixedTime;
    m_InFixedStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Of this class's own fields only these three settings are stored; the clocks and counters
    // start from ResetTime.
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
}

ORVAN_IMPLEMENT_SERIALIZE(TimeManager)
