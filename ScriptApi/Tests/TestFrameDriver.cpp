/*
 * Steps a test through frames without a player loop. Delayed calls read either the frame clock
 * kept here or the time manager's, whichever was installed last, and RunTestFrame moves the clocks
 * before it runs the passes. The clocks and the running flag are shared by the whole process.
 */
#include "ScriptApi/Tests/TestFrameDriver.h"

#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/Behaviour/BehaviourManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Scripting/Bindings/AppStateBindings.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/DelayedCall/DelayedCalls.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"

namespace OrvanEngine::scripttest
{
namespace
{
DelayedCallClock g_TestFrameClock;
DelayedCallClock TestFrameClock() { return g_TestFrameClock; }
bool g_RunningClock = false;
double g_RealTime = 0.0;
double TestRealTime() { return g_RealTime; }
} // namespace

void EnsureGameFacingBindings()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterTransformBindings();
    RegisterRandomBindings();
    RegisterDebugBindings();
    RegisterApplicationLogBindings();
    RegisterCurveBindings();
    RegisterQuaternionBindings();
    RegisterRectBindings();
}

ScopedTestTimeManager::ScopedTestTimeManager(bool runningClock)
{
    InitializeLoadingModuleClasses();
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        RegisterTimeBindings();
    }
    m_Previous = GetManagerIfExists(kTimeManager);
    if (runningClock)
    {
        // The clock is zeroed and installed before the manager is made, so its first update
        // already reads test time.
        g_RealTime = 0.0;
        TimeManager::SetRealTimeFunction(&TestRealTime);
    }
    auto* time = CreateObjectFromCode<TimeManager>();
    SetManager(kTimeManager, time);
    m_Manager = time;
    if (runningClock)
    {
        time->ResetTime(true);
        // The first update only takes its bearings.
        time->Update();
        g_RunningClock = true;
    }
}

// The running flag is shared, so only one running-clock instance should be alive at a time.
ScopedTestTimeManager::~ScopedTestTimeManager()
{
    if (g_RunningClock)
    {
        g_RunningClock = false;
        TimeManager::SetRealTimeFunction(nullptr);
    }
    // The earlier manager goes back into the slot before this one is destroyed, so the slot does
    // not point at a dead object.
    SetManager(kTimeManager, static_cast<::Object*>(m_Previous));
    ::DestroyObject(static_cast<TimeManager*>(m_Manager));
}

void InstallTestFrameClock()
{
    // Starts afresh, so time from an earlier test does not carry over.
    g_TestFrameClock = DelayedCallClock();
    SetDelayedCallClockSource(&TestFrameClock);
}

void RemoveTestFrameClock() { SetDelayedCallClockSource(nullptr); }

void UseTimeManagerClockForDelayedCalls() { SetDelayedCallClockSource(&TimeManager::DelayedCallClockNow); }

void RunTestFrame()
{
    if (g_RunningClock)
    {
        g_RealTime += 0.02;
        GetTimeManager().Update();
    }
    // Moved before the passes: the first frame already runs at 0.02 and the third at 0.06. The
    // fixed time follows only after the first delayed-call pass, which therefore still sees the
    // previous fixed time.
    ++g_TestFrameClock.frameCount;
    g_TestFrameClock.frameTime += 0.02;
    g_TestFrameClock.currentTime = g_TestFrameClock.frameTime;
    GetDelayedCallManager().Update(4);
    g_TestFrameClock.fixedTime += 0.02;
    GetFixedBehaviourManager().Update();
    GetDelayedCallManager().Update(1);
    GetBehaviourManager().Update();
    GetDelayedCallManager().Update(2);
    GetLateBehaviourManager().Update();
    GetDelayedCallManager().Update(2);
    GetDelayedCallManager().Update(32);
}
} // namespace OrvanEngine::scripttest
