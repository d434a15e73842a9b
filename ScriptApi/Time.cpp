/*
 * Forwards every read and write of game time to an engine function, keeping no time value on this
 * side. Two macros stamp out the method bodies, one shape for getters and one for setters, and
 * each body owns its own call object.
 */
#include "ScriptApi/Time.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
// The method name is pasted into the engine signature, so get_time asks for
// "OrvanEngine.Time::get_time()". The static call object is built on the first call and reused by
// later ones.
#define ORVAN_TIME_GETTER(type, name)                                                       \
    type Time::name()                                                                       \
    {                                                                                       \
        static InternalCall<type()> ic{"OrvanEngine.Time::" #name "()"};                    \
        return ic();                                                                        \
    }
// Setters take a float, matching System.Single in the signature. The value is passed on unchanged.
#define ORVAN_TIME_SETTER(name)                                                             \
    void Time::name(float value)                                                            \
    {                                                                                       \
        static InternalCall<void(float)> ic{"OrvanEngine.Time::" #name "(System.Single)"};  \
        ic(value);                                                                          \
    }

// Getters without a matching setter line are read-only.
ORVAN_TIME_GETTER(float, get_time)
ORVAN_TIME_GETTER(float, get_timeSinceLevelLoad)
ORVAN_TIME_GETTER(float, get_deltaTime)
ORVAN_TIME_GETTER(float, get_fixedTime)
ORVAN_TIME_GETTER(float, get_unscaledTime)
ORVAN_TIME_GETTER(float, get_unscaledDeltaTime)
ORVAN_TIME_GETTER(float, get_fixedDeltaTime)
ORVAN_TIME_SETTER(set_fixedDeltaTime)
ORVAN_TIME_GETTER(float, get_maximumDeltaTime)
ORVAN_TIME_SETTER(set_maximumDeltaTime)
ORVAN_TIME_GETTER(float, get_smoothDeltaTime)
ORVAN_TIME_GETTER(float, get_timeScale)
ORVAN_TIME_SETTER(set_timeScale)
ORVAN_TIME_GETTER(int32_t, get_frameCount)
ORVAN_TIME_GETTER(float, get_realtimeSinceStartup)

#undef ORVAN_TIME_GETTER
#undef ORVAN_TIME_SETTER
} // namespace OrvanEngine
