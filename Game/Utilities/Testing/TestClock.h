#pragma once
// Where the test framework reads game time, the frame number, the platform, the
// editor flag and the build kind: the engine's, unless a test of the framework puts its own in place.
#include <cstdint>
#include <optional>

#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Time.h"

namespace Game
{
struct TestClock
{
    static inline float (*time)() = &OrvanEngine::Time::get_time;
    static inline int32_t (*frameCount)() = &OrvanEngine::Time::get_frameCount;
    static inline bool (*isEditor)() = &OrvanEngine::Application::get_isEditor;
    static inline OrvanEngine::RuntimePlatform (*platform)() = &OrvanEngine::Application::get_platform;
    static inline std::optional<bool> debugBuildForTesting;
    static bool IsDebugBuild() { return debugBuildForTesting ? *debugBuildForTesting : OrvanEngine::Debug::get_isDebugBuild(); }
};
} // namespace Game
