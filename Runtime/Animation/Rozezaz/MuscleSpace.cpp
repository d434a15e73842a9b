#include "Runtime/Animation/Rozezaz/MuscleSpace.h"

#include <cmath>
#include <xmmintrin.h>

namespace rozezaz
{
namespace math
{
float nearestInt(float x)
{
    // At 2^23 a float has no fraction bits left, so adding and subtracting it rounds to an
    // integer, with ties going to even: 2.5 gives 2 and -2.7 gives -3. Taking the sign of x keeps
    // negative input in the right range. Floating-point reassociation would cancel both steps and
    // return x unchanged.
    const float c = std::copysign(8388608.0f, x);
    return (x + c) - c;
}

namespace
{
// Approximates the sine of y full turns, for y from -0.25 to 0.25 only; at 0.25 the bracket comes
// to about 4, so the result is about 1. Callers must fold their angle into that range first.
float Wave(float y)
{
    const float y2 = y * y;
    const float y4 = y2 * y2;
    return y * (6.2831855f + y2 * -41.283184f + y4 * 76.03546f);
}
} // namespace

float sinPoly(float h)
{
    // Radians become turns, and the distance to the nearest whole turn folds them into Wave's
    // range. For h of half pi, u is 0.25 and v is 0, so Wave gets 0.25 and returns about 1; for h
    // of 0, v is -0.25 and Wave gets 0.
    const float u = h * 0.15915494f;
    const float v = u - 0.25f;
    return Wave(0.25f - std::fabs(v - nearestInt(v)));
}

float cosPoly(float h)
{
    const float u = h * 0.15915494f;
    return Wave(0.25f - std::fabs(u - nearestInt(u)));
}

float atan2Poly(float y, float x)
{
    const float ay = std::fabs(y), ax = std::fabs(x);
    float big = ay > ax ? ay : ax;
    // The floor is the smallest normal float, so two zero arguments give 0 / big, thus 0, and not
    // NaN.
    if (big < 1.1754944e-38f)
        big = 1.1754944e-38f;
    // The smaller magnitude over the larger keeps a within 0 to 1, where the polynomial fits; the
    // steps below restore the octant, the half plane and the sign. For y = 1 and x = -1, a is 1, p
    // about 0.781, then pi minus p gives about 2.361.
    const float a = (ay < ax ? ay : ax) / big;
    float p = a * (a * a * -0.18951416f + 0.97056276f);
    if (ay > ax)
        p = 1.5707964f - p;
    if (x < 0)
        p = 3.1415927f - p;
    return std::copysign(p, y);
}

float rsqrtRefined(float x)
{
    const __m128 v = _mm_set_ss(x);
    const __m128 e = _mm_rsqrt_ss(v);
    // The estimate for zero is infinite, and a Newton step would turn it into NaN through zero
    // times infinity, so it is returned as it is.
    if (x == 0.0f)
        return _mm_cvtss_f32(e);
    const float r0 = _mm_cvtss_f32(e);
    const float r1 = 0.5f * r0 * (3.0f - x * r0 * r0);
    return 0.5f * r1 * (3.0f - x * r1 * r1);
}

float asinPoly(float d)
{
    const float t = std::fabs(d);
    const float one = 1.0f - t;
    // Rounding can push the input slightly past 1; the factor is then 0 and the result stays at
    // 1.57046 with the input's sign. That end value is a little below half pi. An input of 0.5
    // gives about 0.5233.
    const float s = one > 0.0f ? one * rsqrtRefined(one) : 0.0f;
    return std::copysign(1.0f, d) * (s * (t * t * -0.0472596f + t * 0.202755f - 1.57046f) + 1.57046f);
}

float4 normalizeRefined(const float4& q)
{
    const float d = quatDot(q, q);
    // Written as a negated comparison so that NaN also ends up at identity, along with zero and
    // overflowed lengths.
    if (!(d > 0.0f) || !std::isfinite(d))
        return quatIdentity();
    const float r = rsqrtRefined(d);
    return float4(q.x * r, q.y * r, q.z * r, q.w * r);
}
} // namespace math

namespace skeleton
{
using math::float3;
using math::float4;

// Negative muscles scale by the lower limit and the others by the upper: -0.5 with limits -60 and
// 40 gives -30, and 0.5 gives 20. A limit of zero locks that side at 0, and one with the opposite
// sign lets the value through unscaled.
float MuscleToAngle(float m, float lo, float hi)
{
    if (m < 0.0f)
        return lo < 0.0f ? -(lo * m) : lo > 0.0f ? m : 0.0f;
    return hi > 0.0f ? m * hi : hi < 0.0f ? m : 0.0f;
}

float AngleToMuscle(float a, float lo, float hi)
{
    if (a < 0.0f)
        return lo < 0.0f ? (-a) / lo : lo > 0.0f ? a : 0.0f;
    return hi > 0.0f ? a / hi : hi < 0.0f ? a : 0.0f;
}

namespace
{
const Axes* AxesOf(const Skeleton& s, int32_t node)
{
    const int32_t id = s.m_Node[node].m_AxesId;
    return id >= 0 && static_cast<uint32_t>(id) < s.m_AxesCount ? &s.m_AxesArray[id] : nullptr;
}

float Comp(const float3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float Comp(const float4& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

float Wrap(float a)
{
    const float pi = 3.1415927f, twoPi = 6.2831855f;
    // Shifting by pi before removing whole turns brings the angle to within pi of zero: 3.5
    // becomes about -2.783.
    const float m = std::fabs(a) + pi;
    return (a < 0.0f ? -1.0f : 1.0f) * (m - std::trunc(m / twoPi) * twoPi - pi);
}

// A zero denominator keeps its tiny positive stand-in whatever the sign.
float Denominator(float w) { return std::fabs(w) < 0.000001f ? 0.000001f : w; }
} // namespace

void SkeletonSetDoF(const Skeleton& skeleton, SkeletonPose& localPose, const float4& m, int32_t node)
{
    const Axes* axes = AxesOf(skeleton, node);
    if (!axes)
    {
        // The values act as half-angle tangents, so with w at 1 normalising gives the rotation;
        // SkeletonGetDoF divides by w to get them back.
        localPose.m_X[node].q = math::normalizeRefined(float4(m.x, m.y, m.z, 1.0f));
        return;
    }
    float4 r;
    if (axes->m_Type == 3)
    {
        // Type 3 takes the three values as angles in radians and combines their half-angle sines
        // and cosines directly into a quaternion.
        const float3 h(m.x * 0.5f, m.y * 0.5f, m.z * 0.5f);
        const float3 s(math::sinPoly(h.x), math::sinPoly(h.y), math::sinPoly(h.z));
        const float3 c(math::cosPoly(h.x), math::cosPoly(h.y), math::cosPoly(h.z));
        r = float4(c.y * c.z * s.x - s.y * c.x * s.z, c.y * s.x * s.z + s.y * c.x * c.z, c.y * c.x * s.z - s.y * c.z * s.x,
                   c.y * c.x * c.z + s.y * s.x * s.z);
    }
    else
    {
        float t[3];
        for (int i = 0; i < 3; ++i)
        {
            const float a = Wrap(MuscleToAngle(Comp(m, i), Comp(axes->m_Limit.m_Min, i), Comp(axes->m_Limit.m_Max, i)));
            float h = a * 0.5f;
            // Stops just short of half pi, where the cosine would reach zero and the tangent would
            // blow up.
            h = h < -1.5707954f ? -1.5707954f : h > 1.5707954f ? 1.5707954f : h;
            t[i] = math::sinPoly(h) / math::cosPoly(h);
            // Tests the sign bit and not "less than zero", so a stored -0.0 flips the axis too;
            // SkeletonGetDoF uses the same test.
            if (std::signbit(Comp(axes->m_Sgn, i)))
                t[i] = -t[i];
        }
        // Types 1 and 2 are the two orders of multiplying (t0, 0, 0, 1) with (0, t1, t2, 1), the x
        // turn and the turn about the other axes. Any other type takes the tangents as they are.
        if (axes->m_Type == 1)
            r = float4(t[0], t[1] + t[0] * t[2], t[2] - t[0] * t[1], 1.0f);
        else if (axes->m_Type == 2)
            r = float4(t[0], t[1] - t[0] * t[2], t[2] + t[0] * t[1], 1.0f);
        else
            r = float4(t[0], t[1], t[2], 1.0f);
        r = math::normalizeRefined(r);
    }
    localPose.m_X[node].q = math::normalizeRefined(math::quatMul(math::quatMul(axes->m_PreQ, r), math::quatConj(axes->m_PostQ)));
}

float4 SkeletonGetDoF(const Skeleton& skeleton, const SkeletonPose& localPose, int32_t node)
{
    const float4 q = localPose.m_X[node].q;
    const Axes* axes = AxesOf(skeleton, node);
    if (!axes)
    {
        const float d = Denominator(q.w);
        return float4(q.x / d, q.y / d, q.z / d, 0.0f);
    }
    const float4 r = math::normalizeRefined(math::quatMul(math::quatMul(math::quatConj(axes->m_PreQ), q), axes->m_PostQ));
    float angle[3];
    if (axes->m_Type == 3)
    {
        const float x = r.x, y = r.y, z = r.z, w = r.w;
        float d = 2 * z * x - 2 * y * w;
        // Close to a quarter turn on the middle axis the outer two turn about the same line and
        // cannot be told apart. The other branch then puts the whole turn in the first angle and
        // sets the third to 0.
        if (d * d < 0.99999595f)
        {
            angle[0] = math::atan2Poly(2 * y * z + 2 * x * w, z * z + w * w - y * y - x * x);
            angle[1] = -math::asinPoly(d);
            angle[2] = math::atan2Poly(2 * x * y + 2 * z * w, x * x + w * w - y * y - z * z);
        }
        else
        {
            d = d < -1.0f ? -1.0f : d > 1.0f ? 1.0f : d;
            const float zx = 2 * z * x, yw = 2 * y * w, xy = 2 * x * y, zw = 2 * z * w;
            angle[0] = math::atan2Poly(2 * (zx * zw + yw * xy), -zx * zx + yw * yw - xy * xy + zw * zw);
            angle[1] = -math::asinPoly(d);
            angle[2] = 0.0f;
        }
    }
    else
    {
        const float d = Denominator(r.w);
        float t[3] = {r.x / d, r.y / d, r.z / d};
        // Solves the pair of equations that SkeletonSetDoF composed. For type 1 with t = (1, 0.5,
        // 0.25), composing gives y = 0.75 and z = -0.25; here k is 2 and (0.75 + 0.25) / 2 returns
        // 0.5. Both results are computed before either is stored, since each needs the old pair.
        const float k = 1.0f + t[0] * t[0];
        if (axes->m_Type == 1)
        {
            const float y = (t[1] - t[0] * t[2]) / k, z = (t[2] + t[0] * t[1]) / k;
            t[1] = y;
            t[2] = z;
        }
        else if (axes->m_Type == 2)
        {
            const float y = (t[1] + t[0] * t[2]) / k, z = (t[2] - t[0] * t[1]) / k;
            t[1] = y;
            t[2] = z;
        }
        for (int i = 0; i < 3; ++i)
        {
            if (std::signbit(Comp(axes->m_Sgn, i)))
                t[i] = -t[i];
            angle[i] = 2.0f * std::atan(t[i]);
        }
    }
    return float4(AngleToMuscle(angle[0], axes->m_Limit.m_Min.x, axes->m_Limit.m_Max.x),
                  AngleToMuscle(angle[1], axes->m_Limit.m_Min.y, axes->m_Limit.m_Max.y),
                  AngleToMuscle(angle[2], axes->m_Limit.m_Min.z, axes->m_Limit.m_Max.z), 0.0f);
}

void SkeletonAlignBoneAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node)
{
    const Axes* axes = AxesOf(skeleton, node);
    if (!axes)
        return;
    const float4 a4 = math::normalizeRefined(math::quatMul(reference, axes->m_PostQ));
    const float4 b4 = math::normalizeRefined(math::quatMul(rotation, axes->m_PostQ));
    auto xAxis = [](const float4& q) {
        return float3(2 * (q.x * q.x + q.w * q.w) - 1, 2 * (q.x * q.y + q.z * q.w), 2 * (q.x * q.z - q.y * q.w));
    };
    const float3 a = xAxis(a4), b = xAxis(b4);
    const float3 c = math::cross(b, a);
    const float l = math::dot(a, a) * math::dot(b, b);
    const float root = l > 0.0f ? l * math::rsqrtRefined(l) : 0.0f;
    // The cross product with the dot product plus the root of the squared lengths is the
    // unnormalised shortest turn from b to a, so no angle has to be computed.
    const float4 f(c.x, c.y, c.z, math::dot(a, b) + root);
    rotation = math::normalizeRefined(math::quatMul(f, rotation));
}
} // namespace skeleton
} // namespace rozezaz
