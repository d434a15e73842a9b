#pragma once
// The game's layer numbers, looked up by name once at start, and the layer masks
// made of them. Before the look-up every number is 0 and every mask all layers.
#include <array>
#include <cstdint>
#include <string_view>

namespace Game::Core
{
struct Layers
{
    static constexpr int32_t kCount = 17;
    static constexpr int32_t kMaskCount = 9;
    // The names, first to last (the first and last are looked up on their own).
    static const std::array<std::string_view, kCount>& Names();

    static inline int32_t Layer00 = 0, Layer01 = 0, Layer02 = 0, Layer03 = 0, Layer04 = 0, Layer05 = 0, Layer06 = 0, Layer07 = 0,
                          Layer08 = 0, Layer09 = 0, Layer10 = 0, Layer11 = 0, Layer12 = 0, Layer13 = 0, Layer14 = 0, Layer15 = 0,
                          Layer16 = 0;
    static inline int32_t Mask0 = -1, Mask1 = -1, Mask2 = -1, Mask3 = -1, Mask4 = -1, Mask5 = -1, Mask6 = -1, Mask7 = -1, Mask8 = -1;

    // An unknown name gives -1, whose bit is the top one.
    static void Initialize();
    // 1 shifted left by the layer modulo 32.
    static constexpr int32_t Bit(int32_t layer) { return static_cast<int32_t>(1u << (static_cast<uint32_t>(layer) % 32u)); }
};
} // namespace Game::Core
