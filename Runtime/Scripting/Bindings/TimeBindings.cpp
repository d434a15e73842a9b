// The engine side of OrvanEngine.Time: the time manager's clocks, rounded to 32 bits,
// and its setters (which clamp). Without a time manager every clock reads 0.
#include "Platform/Helpers/PlatformHelpers.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Scripting/Bindings/AppStateBindings.h"

namespace
{
// Each clock read or write looks up the time manager afresh, so no pointer to it is kept between
// calls. Reads pass a small lambda to one template, which runs it on the manager and casts the
// answer to the script-side type; with no manager the lambda is skipped and zero of that type
// comes back. The setters hand their value straight to the manager. RegisterTimeBindings ties
// these functions to their script names and has to run before script code can reach them.
template <class R, class F>
R ReadTimeManager(F read)
{
    const TimeManager* t = GetTimeManagerIfExists();
    return t ? static_cast<R>(read(*t)) : R(0);
}

// A float keeps 24 significant bits, so a growing clock loses resolution: between 131072 and
// 262144 neighbouring values lie 0.015625 apart.
float Time_Time() { return ReadTimeManager<float>([](const TimeManager& t) { return t.GetCurTime(); }); }
float Time_TimeSinceLevelLoad() { return ReadTimeManager<float>([](const TimeManager& t) { return t.GetTimeSinceLevelLoad(); }); }
float Time_DeltaTime() { return ReadTimeManager<float>([](const TimeManager& t) { return t.GetDeltaTime(); }); }
float Time_FixedTime() { return ReadTimeManager<float>([](const TimeManager& t) { return t.GetFixedTime(); }); }
float Time_UnscaledTime() { return ReadTimeManager<float>([](const TimeManager& t) { return t.GetUnscaledTime(); }); }
float Time_UnscaledDeltaTime() { return ReadTimeManager<float>([](const TimeManager& t) { return t.GetUnscaledDeltaTime(); }); }
float Time_FixedDeltaTime() { return ReadTimeManager<float>([](const TimeManager& t) { return t.GetFixedDeltaTime(); }); }
float Time_MaximumDeltaTime() { return ReadTimeManager<float>([](const TimeManager& t) { return t.GetMaximumDeltaTime(); }); }
float Time_SmoothDeltaTime() { return ReadTimeManager<float>([](const TimeManager& t) { return t.GetSmoothDeltaTime(); }); }
float Time_TimeScale() { return ReadTimeManager<float>([](const TimeManager& t) { return t.GetTimeScale(); }); }
int32_t Time_FrameCount() { return ReadTimeManager<int32_t>([](const TimeManager& t) { return t.GetFrameCount(); }); }

// Does not go through ReadTimeManager, whose fallback is fixed at zero: without a manager this
// clock still runs, on GetTimeSinceStartup.
float Time_RealtimeSinceStartup()
{
    const TimeManager* t = GetTimeManagerIfExists();
    return static_cast<float>(t ? t->GetRealtimeSinceStartup() : GetTimeSinceStartup());
}

// Without a manager the value is dropped, not kept for a manager created later; the two setters
// below do the same.
void Time_SetFixedDeltaTime(float value)
{
    if (TimeManager* t = GetTimeManagerIfExists())
        t->SetFixedDeltaTime(value);
}

void Time_SetMaximumDeltaTime(float value)
{
    if (TimeManager* t = GetTimeManagerIfExists())
        t->SetMaximumDeltaTime(value);
}

void Time_SetTimeScale(float value)
{
    if (TimeManager* t = GetTimeManagerIfExists())
        t->SetTimeScale(value);
}
} // namespace

void RegisterTimeBindings()
{
    using OrvanEngine::RegisterInternalCall;
    // A property takes one entry for its getter and another for its setter. Just fixedDeltaTime,
    // maximumDeltaTime and timeScale have a set_ entry here, so the other clocks are read-only
    // through this table.
    RegisterInternalCall("OrvanEngine.Time::get_time", &Time_Time);
    RegisterInternalCall("OrvanEngine.Time::get_timeSinceLevelLoad", &Time_TimeSinceLevelLoad);
    RegisterInternalCall("OrvanEngine.Time::get_deltaTime", &Time_DeltaTime);
    RegisterInternalCall("OrvanEngine.Time::get_fixedTime", &Time_FixedTime);
    RegisterInternalCall("OrvanEngine.Time::get_unscaledTime", &Time_UnscaledTime);
    RegisterInternalCall("OrvanEngine.Time::get_unscaledDeltaTime", &Time_UnscaledDeltaTime);
    RegisterInternalCall("OrvanEngine.Time::get_fixedDeltaTime", &Time_FixedDeltaTime);
    RegisterInternalCall("OrvanEngine.Time::set_fixedDeltaTime", &Time_SetFixedDeltaTime);
    RegisterInternalCall("OrvanEngine.Time::get_maximumDeltaTime", &Time_MaximumDeltaTime);
    RegisterInternalCall("OrvanEngine.Time::set_maximumDeltaTime", &Time_SetMaximumDeltaTime);
    RegisterInternalCall("OrvanEngine.Time::get_smoothDeltaTime", &Time_SmoothDeltaTime);
    RegisterInternalCall("OrvanEngine.Time::get_timeScale", &Time_TimeScale);
    RegisterInternalCall("OrvanEngine.Time::set_timeScale", &Time_SetTimeScale);
    RegisterInternalCall("OrvanEngine.Time::get_frameCount", &Time_FrameCount);
    RegisterInternalCall("OrvanEngine.Time::get_realtimeSinceStartup", &Time_RealtimeSinceStartup);
}
