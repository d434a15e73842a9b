#pragma once
// The game's native calls into the script runtime: the collector's free-space
// divisor goes to the phone code's entry point (a counting runtime frees at once,
// so the runtime only keeps it); the value is kept here too for the game to read.
#include <cstdint>
#include <optional>

#include "ScriptApi/GameNativeCalls.h"

namespace Game::Core
{
struct NativeRuntime
{
    static constexpr int32_t kDefaultDivisor = 3;
    static constexpr const char* kSetDivisorCall = "Game.NativeRuntime::NativeSetGcFreeSpaceDivisor";
    static void SetGcFreeSpaceDivisor(int32_t divisor)
    {
        if (auto* native = OrvanEngine::FindGameNativeCall<void(int32_t)>(kSetDivisorCall))
            native(divisor);
        Divisor() = divisor;
    }
    // What the bundle says of a live build: 1 live, 0 testing, kNamesNone when it
    // names nothing, kNoPhoneCode when the build binds no phone code (tests keep
    // the built-in setting then).
    static constexpr const char* kLiveStateCall = "Game.NativeRuntime::NativeBundleLiveState";
    static constexpr int32_t kNamesNone = -1;
    static constexpr int32_t kNoPhoneCode = -2;
    static int32_t BundleLiveState()
    {
        auto* native = OrvanEngine::FindGameNativeCall<int32_t()>(kLiveStateCall);
        if (!native)
            return kNoPhoneCode;
        const int32_t state = native();
        return state == 0 || state == 1 ? state : kNamesNone;
    }
    static int32_t& Divisor()
    {
        static int32_t divisor = kDefaultDivisor;
        return divisor;
    }
};
} // namespace Game::Core
