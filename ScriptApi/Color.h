/*
 * Holds a colour as floats to compute with or as bytes to store, and converts between the two and
 * to Vector4. Color takes its equality and hash from its Vector4 form, so their rules are
 * Vector4's. Color32 has no arithmetic of its own: a value converts to Color, is computed on there
 * and comes back through FromColor, which clamps and truncates. Static asserts near the end pin
 * both layouts.
 */
#pragma once
// Colours of the script API: Color, four floats nominally in 0 to 1, never clamped by
// arithmetic; Color32, four bytes, red in the lowest. Only the conversion to Color32 clamps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ScriptApi/Mathf.h"
#include "ScriptApi/ValueSupport.h"
#include "ScriptApi/Vector4.h"

namespace OrvanEngine
{
struct Color
{
    float r, g, b, a;

    // Leaves the channels unset when a Color is declared without an initialiser; empty braces zero
    // all four, alpha included.
    Color() = default;
    constexpr Color(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}
    constexpr Color(float inR, float inG, float inB) : r(inR), g(inG), b(inB), a(1.0f) {}
    // The implicit conversions with Vector4, channel for component.
    constexpr Color(Vector4 v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    constexpr operator Vector4() const { return Vector4(r, g, b, a); }
    static constexpr Color FromVector4(Vector4 v) { return Color(v.x, v.y, v.z, v.w); }
    static constexpr Vector4 ToVector4(Color c) { return Vector4(c.r, c.g, c.b, c.a); }

    static constexpr Color get_red() { return Color(1.0f, 0.0f, 0.0f, 1.0f); }
    static constexpr Color get_green() { return Color(0.0f, 1.0f, 0.0f, 1.0f); }
    static constexpr Color get_blue() { return Color(0.0f, 0.0f, 1.0f, 1.0f); }
    static constexpr Color get_white() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    static constexpr Color get_black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    static constexpr Color get_gray() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    // (1, 235/255, 4/255, 1).
    static constexpr Color get_yellow()
    {
        return Color(1.0f, std::bit_cast<float>(0x3F6BEBECu), std::bit_cast<float>(0x3C808081u), 1.0f);
    }
    static constexpr Color get_cyan() { return Color(0.0f, 1.0f, 1.0f, 1.0f); }
    static constexpr Color get_magenta() { return Color(1.0f, 0.0f, 1.0f, 1.0f); }
    static constexpr Color get_clear() { return Color(0.0f, 0.0f, 0.0f, 0.0f); }

    static Color Lerp(Color a, Color b, float t)
    {
        // Clamping t first stops the blend at its ends: t = 1.5 acts as 1, and t = 0.25 between
        // 0.2 and 0.6 gives 0.2 + 0.4 * 0.25 = 0.3. Channels above 1 pass through.
        t = Mathf::Clamp01(t);
        return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    }
    float get_grayscale() const
    {
        // A weighted sum of r, g and b with alpha left out. Weights written as bit patterns fix
        // each float exactly.
        return std::bit_cast<float>(0x3E991687u) * r + std::bit_cast<float>(0x3F1645A2u) * g + std::bit_cast<float>(0x3DE978D5u) * b;
    }
    // Channel by channel through the engine's conversions, in the order r, g, b.
    Color get_linear() const;
    Color get_gamma() const;
    float get_maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

    static bool IsEqual(Color a, Color b) { return Vector4::IsEqual(a, b); }

    bool Equals(const Color& o) const { return ToVector4(*this).Equals(ToVector4(o)); }
    int32_t GetHashCode() const { return ToVector4(*this).GetHashCode(); }
    std::string ToString() const;
    std::string ToString(std::string_view format) const;
};

// Alpha is added like the other channels, so two opaque colours sum to alpha 2.
inline Color operator+(Color a, Color b) { return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a); }
inline Color operator*(Color a, Color b) { return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }
// Scales alpha too: white times 0.5 is (0.5, 0.5, 0.5, 0.5), not an opaque grey.
inline Color operator*(Color c, float d) { return Color(c.r * d, c.g * d, c.b * d, c.a * d); }
inline Color operator*(float d, Color c) { return Color(c.r * d, c.g * d, c.b * d, c.a * d); }
inline bool operator==(Color a, Color b) { return Color::IsEqual(a, b); }
// Without this, C++20 would rewrite a != b as !(a == b). Deleted, it does not compile, and callers
// write the negation themselves.
bool operator!=(Color a, Color b) = delete;

struct Color32
{
    uint8_t r, g, b, a;

    Color32() = default;
    constexpr Color32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    constexpr Color32(Color c) : Color32(FromColor(c)) {}
    constexpr operator Color() const { return ToColor(*this); }

    // Clamp, scale by 255, truncate; a NaN channel gives 0.
    static constexpr Color32 FromColor(Color c)
    {
        // (1, 0.5, 0, 1) gives the bytes 255, 127, 0 and 255, as 127.5 is truncated, and packs to
        // 0xFF007FFF. Unsigned operands keep the shift of alpha into the top bit well defined.
        const uint32_t packed = Byte(c.r) | Byte(c.g) << 8 | Byte(c.b) << 16 | Byte(c.a) << 24;
        return Color32(static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed >> 16),
                       static_cast<uint8_t>(packed >> 24));
    }
    // A true division, so FromColor(ToColor(c)) gives c back for every byte.
    static constexpr Color ToColor(Color32 c)
    {
        return Color(static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f,
                     static_cast<float>(c.a) / 255.0f);
    }

    std::string ToString() const;
    std::string ToString(std::string_view format) const;

private:
    static constexpr uint32_t Byte(float channel)
    {
        const float v = Mathf::Clamp01(channel) * 255.0f;
        // NaN is unequal to itself, and casting it to an integer would be undefined, so it is
        // caught before the cast.
        return v == v ? static_cast<uint32_t>(v) & 0xFFu : 0u;
    }
};

// CommandBuffer::ClearRenderTarget hands the engine a pointer to a Color, so the four floats must
// stay contiguous with alpha last.
static_assert(sizeof(Color) == 16 && offsetof(Color, a) == 12);

// Defined here because the body needs the complete Color, and this header already includes
// Vector4.h.
constexpr Vector4 Vector4::FromColor(const Color& c) { return Vector4(c.r, c.g, c.b, c.a); }
static_assert(sizeof(Color32) == 4 && offsetof(Color32, a) == 3);
}
