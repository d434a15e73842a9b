/*
 * Supplies the inline vector, quaternion and transform arithmetic used by poses and motion
 * records. Functions take values and return new ones without shared state. Transforms apply scale
 * first, then rotation, then translation, and the inverse functions undo these in reverse order.
 * Inverses use the conjugate, which is correct only for unit quaternions, so a rotation that was
 * summed or interpolated has to be normalised before it goes into a transform operation.
 */
#pragma once
// Four-lane float values of the runtime: float4 (and quaternions, x y z w),
// float3 (the fourth lane unused and never stored) and xform {t, q, s}.
#include <cmath>
#include <cstdint>

namespace rozezaz
{
namespace math
{
// The default is all zeros, which as a quaternion is not a rotation. Use quatIdentity where no
// rotation is meant.
struct alignas(16) float4
{
    float x = 0, y = 0, z = 0, w = 0;

    constexpr float4() = default;
    constexpr float4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    static const char* GetTypeString() { return "float4"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// The operators build their results with the three-argument constructor, so w returns to 0 after
// any arithmetic.
struct alignas(16) float3
{
    float x = 0, y = 0, z = 0, w = 0;

    constexpr float3() = default;
    constexpr float3(float ax, float ay, float az) : x(ax), y(ay), z(az), w(0) {}

    static const char* GetTypeString() { return "float3"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

inline float3 operator+(const float3& a, const float3& b) { return float3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline float3 operator-(const float3& a, const float3& b) { return float3(a.x - b.x, a.y - b.y, a.z - b.z); }
// Multiplies lane by lane, which is how scales are applied; it is neither dot nor cross.
inline float3 operator*(const float3& a, const float3& b) { return float3(a.x * b.x, a.y * b.y, a.z * b.z); }
inline float3 operator*(const float3& a, float s) { return float3(a.x * s, a.y * s, a.z * s); }
inline float3 operator*(float s, const float3& a) { return a * s; }
inline float3 operator-(const float3& a) { return float3(-a.x, -a.y, -a.z); }
inline float dot(const float3& a, const float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float3 cross(const float3& a, const float3& b)
{
    return float3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float length(const float3& a) { return std::sqrt(dot(a, a)); }
inline float3 normalizeSafe(const float3& a, const float3& fallback = float3(0, 0, 0))
{
    const float l = length(a);
    // A NaN length fails the comparison, and a squared length that overflows gives infinity, so
    // both return the fallback, as a near-zero vector does.
    return l > 1e-30f && std::isfinite(l) ? a * (1.0f / l) : fallback;
}

inline float4 quatIdentity() { return float4(0, 0, 0, 1); }
inline float4 quatConj(const float4& q) { return float4(-q.x, -q.y, -q.z, q.w); }
// Hamilton product a·b (b applied first).
inline float4 quatMul(const float4& a, const float4& b)
{
    return float4(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                  a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                  a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                  a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
// A negative result means the two lie in opposite hemispheres. Since q and -q are the same
// rotation, callers may negate one before summing.
inline float quatDot(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// A zero or non-finite quaternion has no direction: it becomes the identity.
inline float4 quatNormalize(const float4& q)
{
    const float d = quatDot(q, q);
    // The negated comparison also catches NaN. The limit applies to the squared length, so it
    // corresponds to a length of 1e-15.
    if (!(d > 1e-30f) || !std::isfinite(d))
        return quatIdentity();
    const float r = 1.0f / std::sqrt(d);
    return float4(q.x * r, q.y * r, q.z * r, q.w * r);
}
inline float3 quatMulVec(const float4& q, const float3& v)
{
    const float3 u(q.x, q.y, q.z);
    // Rotates without two full quaternion products, for unit q only. A quarter turn about z, q =
    // (0, 0, 0.707, 0.707), on v = (1, 0, 0) gives t = (0, 1.414, 0); then q.w * t adds (0, 1, 0),
    // cross(u, t) adds (-1, 0, 0), and the result is (0, 1, 0).
    const float3 t = 2.0f * cross(u, v);
    return v + q.w * t + cross(u, t);
}
inline float4 quatAxisAngle(const float3& axis, float angle)
{
    // The axis may have any usable length because it is normalised here; the angle is in radians.
    const float3 n = normalizeSafe(axis);
    const float s = std::sin(angle * 0.5f);
    return float4(n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f));
}

struct alignas(16) xform
{
    float3 t = float3(0, 0, 0);
    float4 q = float4(0, 0, 0, 1);
    float3 s = float3(1, 1, 1);

    xform() = default;
    xform(const float3& at, const float4& aq, const float3& as) : t(at), q(aq), s(as) {}

    static const char* GetTypeString() { return "xform"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};

// a·b: b expressed in a's space.
inline xform mul(const xform& a, const xform& b)
{
    // An xform cannot hold the shear that uneven scale and rotation can produce, so scales simply
    // multiply lane by lane. With a.t.x = 1, a.s.x = 2, no rotation and b.t.x = 3, the result is 1
    // + 2 * 3 = 7.
    return xform(a.t + quatMulVec(a.q, a.s * b.t), quatMul(a.q, b.q), a.s * b.s);
}

inline float3 scaleReciprocal(const float3& s)
{
    // Treating a near-zero lane as 1 avoids a division by zero: (2, 0, 4) gives (0.5, 1, 0.25).
    // Only the test uses the absolute value, so a negative scale keeps its sign.
    const float x = std::fabs(s.x) < 1e-9f ? 1.0f : s.x;
    const float y = std::fabs(s.y) < 1e-9f ? 1.0f : s.y;
    const float z = std::fabs(s.z) < 1e-9f ? 1.0f : s.z;
    return float3(1.0f / x, 1.0f / y, 1.0f / z);
}

// a⁻¹·b: b expressed in a's space; a scale lane below 1e-9 counts as 1.
inline xform invMul(const xform& a, const xform& b)
{
    const float3 r = scaleReciprocal(a.s);
    const float4 c = quatConj(a.q);
    return xform(quatMulVec(c, b.t - a.t) * r, quatMul(c, b.q), b.s * r);
}

inline float3 xformMulVec(const xform& x, const float3& p) { return x.t + quatMulVec(x.q, x.s * p); }
// Undoes xformMulVec step by step: with t.x = 1, s.x = 2 and no rotation, 3 maps to 7 and 7 back
// to 3.
inline float3 xformInvMulVec(const xform& x, const float3& p) { return quatMulVec(quatConj(x.q), p - x.t) * scaleReciprocal(x.s); }
} // namespace math
} // namespace rozezaz
