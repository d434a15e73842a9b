#pragma once
// The game's native calls into the script runtime. The runtime here counts
// references and frees at once, so the collector's free-space divisor is only kept.
#include <cstdint>

namespace Game::Core
{
struct NativeRuntime
{
    static constexpr int32_t kDefaultDivisor = 3;
    static void SetGcFreeSpaceDivisor(int32_t divisor) { Divisor() = divisor; }
    static int32_t& Divisor()
    {
        static int32_t divisor = kDefaultDivisor;
        return divisor;
    }
};
} // namespace Game::Core
