/*
 * Holds one key's time, value and two tangents as four adjacent floats, with accessors that read
 * and write them directly and a compile-time check of the layout.
 */
#pragma once
// One key of an animation curve; the same 16 bytes as the engine's curve key.
#include <cstddef>
#include <cstdint>

namespace OrvanEngine
{
struct Keyframe
{
    float m_Time;
    float m_Value;
    float m_InTangent;
    float m_OutTangent;

    // Defaulted, so a key declared without braces has indeterminate floats, while empty braces
    // zero all four.
    Keyframe() = default;
    // Both tangents are 0, so the curve is flat at this key until they are set.
    constexpr Keyframe(float time, float value) : m_Time(time), m_Value(value), m_InTangent(0.0f), m_OutTangent(0.0f) {}
    constexpr Keyframe(float time, float value, float inTangent, float outTangent)
        : m_Time(time), m_Value(value), m_InTangent(inTangent), m_OutTangent(outTangent) {}

    constexpr float get_time() const { return m_Time; }
    constexpr void set_time(float v) { m_Time = v; }
    constexpr float get_value() const { return m_Value; }
    constexpr void set_value(float v) { m_Value = v; }
    constexpr float get_inTangent() const { return m_InTangent; }
    constexpr void set_inTangent(float v) { m_InTangent = v; }
    constexpr float get_outTangent() const { return m_OutTangent; }
    constexpr void set_outTangent(float v) { m_OutTangent = v; }
    // Kept for callers that set it; the key has no mode.
    constexpr int32_t get_keyMode() const { return 0; }
    constexpr void set_keyMode(int32_t) {}
};
// Adding or reordering a member stops the build here, before keys could be misread by the engine.
static_assert(sizeof(Keyframe) == 16 && offsetof(Keyframe, m_Time) == 0 && offsetof(Keyframe, m_Value) == 4 &&
              offsetof(Keyframe, m_InTangent) == 8 && offsetof(Keyframe, m_OutTangent) == 12);
}
