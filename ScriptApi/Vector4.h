/*
 * Holds four floats and offers indexing, arithmetic, dot product and length over all of them.
 * Smaller vectors widen into it with the missing components set to 0, and narrowing to Vector3
 * simply drops w. The tolerance test behind == sums four squared differences against the threshold
 * taken from Vector2, while Equals and the hash work on the single components.
 */
#pragma once
// Four-component float vector of the script API. It has no inequality operator, no
// normalisation and no interpolation; == is the tolerance test, Equals the exact one.
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "ScriptApi/ValueSupport.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
// A declaration is enough, since FromColor only takes a reference here and its body comes where
// Color is complete.
struct Color;

struct Vector4
{
    float x, y, z, w;

    static constexpr float kEqualityThreshold = Vector2::kEqualityThreshold;

    Vector4() = default;
    constexpr Vector4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    // w becomes 0, not 1, so a position that needs w = 1 for a matrix product must have it set by
    // the caller.
    constexpr Vector4(Vector3 v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    constexpr Vector4(Vector2 v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}
    // No division by w takes place: (2, 4, 6, 2) becomes (2, 4, 6). Reaching Vector2 from here
    // needs an explicit step, because C++ chains at most one user-defined conversion implicitly.
    constexpr operator Vector3() const { return Vector3(x, y, z); }
    static constexpr Vector4 FromVector3(Vector3 v) { return Vector4(v.x, v.y, v.z, 0.0f); }
    static constexpr Vector4 FromVector2(Vector2 v) { return Vector4(v.x, v.y, 0.0f, 0.0f); }
    static constexpr Vector3 ToVector3(Vector4 v) { return Vector3(v.x, v.y, v.z); }
    // The four channels (defined with Color).
    static constexpr Vector4 FromColor(const Color& c);

    float get_Item(int index) const
    {
        switch (index)
        {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            case 3: return w;
            default: value_detail::RaiseIndexOutOfRange("Vector4 index must be 0 to 3");
        }
    }
    void set_Item(int index, float value)
    {
        switch (index)
        {
            case 0: x = value; break;
            case 1: y = value; break;
            case 2: z = value; break;
            case 3: w = value; break;
            default: value_detail::RaiseIndexOutOfRange("Vector4 index must be 0 to 3");
        }
    }

    static constexpr Vector4 get_zero() { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
    static constexpr Vector4 get_one() { return Vector4(1.0f, 1.0f, 1.0f, 1.0f); }

    static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // w counts towards the length, so (0, 3, 0, 4) measures 5.
    float get_magnitude() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    float get_sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    static float SqrMagnitude(Vector4 a) { return a.get_sqrMagnitude(); }

    static bool IsEqual(Vector4 a, Vector4 b)
    {
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
        // The sum is a squared distance and is compared without a root. A NaN in either vector
        // makes the test false, even for a vector compared with itself.
        return dx * dx + dy * dy + dz * dz + dw * dw < kEqualityThreshold;
    }

    bool Equals(const Vector4& o) const
    {
        return value_detail::SameFloat(x, o.x) && value_detail::SameFloat(y, o.y) && value_detail::SameFloat(z, o.z) &&
               value_detail::SameFloat(w, o.w);
    }
    // y, z and w are each shifted differently, so the same values in another order usually give
    // another hash.
    int32_t GetHashCode() const
    {
        return value_detail::Bits(x) ^ (value_detail::Bits(y) << 2) ^ (value_detail::Bits(z) >> 2) ^ (value_detail::Bits(w) >> 1);
    }
    std::string ToString() const;
    std::string ToString(std::string_view format) const;
};

inline Vector4 operator+(Vector4 a, Vector4 b) { return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Vector4 operator-(Vector4 a, Vector4 b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Vector4 operator*(Vector4 a, float d) { return Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
inline Vector4 operator*(float d, Vector4 a) { return Vector4(a.x * d, a.y * d, a.z * d, a.w * d); }
inline Vector4 operator/(Vector4 a, float d) { return Vector4(a.x / d, a.y / d, a.z / d, a.w / d); }
inline bool operator==(Vector4 a, Vector4 b) { return Vector4::IsEqual(a, b); }
// No inequality operator: deleted so that a != b is not rewritten as !(a == b).
bool operator!=(Vector4 a, Vector4 b) = delete;

// Guards the packed 16-byte layout with w last.
static_assert(sizeof(Vector4) == 16 && offsetof(Vector4, w) == 12);
}
