#pragma once
// The timing kinds an animator state's speed fitter knows, for the game and the data builder.
#include <cstdint>

namespace Game
{
constexpr bool IsFitterTimingKind(int32_t kind)
{
    return kind == 1 || kind == 2 || kind == 5 || kind == 7 || kind == 17 || kind == 18 || kind == 19 || kind == 20;
}
} // namespace Game
