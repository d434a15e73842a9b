#pragma once
// The classification flags of the modifier definitions (any of 1, 2, 3, 19
// and 20), by modifier id, one bit per flag number. The modifier table's last
// column names them ("1,19"); clearing the definitions clears them.
#include <cstdint>

namespace Game
{
struct ModifierClassFlags
{
    static uint32_t Of(int32_t id);
    static bool Has(int32_t id, int32_t flag) { return flag >= 0 && flag < 32 && ((Of(id) >> flag) & 1u) != 0; }
    static void Set(int32_t id, uint32_t bits);
    static void Clear();
    // "1,19": the bits of those flags; any other flag is the format error.
    static uint32_t Parse(const char* begin, const char* end);
};
} // namespace Game
