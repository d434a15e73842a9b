#pragma once
// A set of layers as mask bits (bit n = layer n).
#include <cstdint>
#include <string_view>

namespace OrvanEngine
{
struct LayerMask
{
    int32_t m_Mask;

    LayerMask() = default;
    constexpr LayerMask(int32_t mask) : m_Mask(mask) {}
    constexpr operator int32_t() const { return m_Mask; }
    static constexpr int32_t ToInt(LayerMask mask) { return mask.m_Mask; }
    static constexpr LayerMask FromInt(int32_t i) { return LayerMask(i); }

    constexpr int32_t get_value() const { return m_Mask; }
    constexpr void set_value(int32_t v) { m_Mask = v; }

    // The layer number of the named layer, -1 when no layer has that name.
    static int32_t NameToLayer(std::string_view layerName);
};
static_assert(sizeof(LayerMask) == 4);
}
