#pragma once
// Game and real time as the engine's time manager keeps them. Every read asks the
// engine; limits and clamps (time scale 0..100, fixed step 0.0001..10) are the engine's.
#include <cstdint>

namespace OrvanEngine
{
class Time
{
public:
    Time() = delete;

    static float get_time();
    static float get_timeSinceLevelLoad();
    static float get_deltaTime();
    static float get_fixedTime();
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    static float get_fixedDeltaTime();
    static void set_fixedDeltaTime(float value);
    static float get_maximumDeltaTime();
    static void set_maximumDeltaTime(float value);
    static float get_smoothDeltaTime();
    static float get_timeScale();
    static void set_timeScale(float value);
    static int32_t get_frameCount();
    static float get_realtimeSinceStartup();
};
} // namespace OrvanEngine
