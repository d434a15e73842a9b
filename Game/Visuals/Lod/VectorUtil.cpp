/*
 * Turns vectors into text, compares them component by component and finds where a point lies in a
 * triangle. The two- and three-component versions share the same number formatting and the same
 * scalar tests, so both follow one rule for bounds and tolerance. No state is kept between calls.
 */
#include "Game/Visuals/Lod/VectorUtil.h"

#include "Game/Visuals/Lod/FloatUtil.h"
#include <cmath>

#include "ScriptApi/Mathf.h"

namespace Game
{
namespace
{
constexpr const char* kLodVectorOpen = "(";
constexpr const char* kLodVectorSeparator = ", ";
constexpr const char* kLodVectorClose = ")";

std::string LodVectorNumber(float value, int32_t decimals)
{
    return FloatUtil::ToFixedText(value, decimals);
}
} // namespace

std::string Vector2Util::ToString(OrvanEngine::Vector2 v)
{
    return kLodVectorOpen + FloatUtil::ToText(v.x) + kLodVectorSeparator + FloatUtil::ToText(v.y) + kLodVectorClose;
}

std::string Vector2Util::ToString(OrvanEngine::Vector2 v, int32_t decimals)
{
    return kLodVectorOpen + LodVectorNumber(v.x, decimals) + kLodVectorSeparator + LodVectorNumber(v.y, decimals) + kLodVectorClose;
}

std::string Vector3Util::ToString(OrvanEngine::Vector3 v)
{
    return kLodVectorOpen + FloatUtil::ToText(v.x) + kLodVectorSeparator + FloatUtil::ToText(v.y) + kLodVectorSeparator + FloatUtil::ToText(v.z) +
           kLodVectorClose;
}

std::string Vector3Util::ToString(OrvanEngine::Vector3 v, int32_t decimals)
{
    return kLodVectorOpen + LodVectorNumber(v.x, decimals) + kLodVectorSeparator + LodVectorNumber(v.y, decimals) + kLodVectorSeparator +
           LodVectorNumber(v.z, decimals) + kLodVectorClose;
}

// Solves the two-by-two system from the dot products of the edges A to C and A to B with A to p.
// For A (0,0,0), B (1,0,0), C (0,1,0) and p (0.25,0.5,0) it returns (0.5, 0.25): half of C, a
// quarter of B, and the remaining quarter belongs to A.
OrvanEngine::Vector2 Vector3Util::Barycentric(OrvanEngine::Vector3 p, OrvanEngine::Vector3 a, OrvanEngine::Vector3 b, OrvanEngine::Vector3 c)
{
    using OrvanEngine::Vector3;
    const Vector3 e0 = c - a, e1 = b - a, e2 = p - a;
    const float d00 = Vector3::Dot(e0, e0), d01 = Vector3::Dot(e0, e1), d02 = Vector3::Dot(e0, e2);
    const float d11 = Vector3::Dot(e1, e1), d12 = Vector3::Dot(e1, e2);
    // The divisor is zero when the edges are parallel or one has no length, so a caller has to
    // expect infinities or not-a-number from such a triangle.
    const float inv = 1.0f / (d00 * d11 - d01 * d01);
    return OrvanEngine::Vector2((d11 * d02 - d01 * d12) * inv, (d00 * d12 - d01 * d02) * inv);
}

namespace
{
// Both bounds are excluded, and a not-a-number difference fails both comparisons, so it is never
// within.
bool LodWithin(float d, float low, float high) { return low < d && d < high; }
// The comparison is strict, so a tolerance of 0 rejects even equal values; 1.0 and 1.5 are close
// at 0.6 but not at 0.5.
bool LodClose(float a, float b, float tolerance) { return a - b < tolerance && b - a < tolerance; }
} // namespace

OrvanEngine::Vector2 Vector2Util::Abs(OrvanEngine::Vector2 v) { return {std::fabs(v.x), std::fabs(v.y)}; }

bool Vector2Util::DifferenceWithin(OrvanEngine::Vector2 a, OrvanEngine::Vector2 b, float low, float high)
{
    return LodWithin(a.x - b.x, low, high) && LodWithin(a.y - b.y, low, high);
}

bool Vector2Util::Approximately(OrvanEngine::Vector2 a, OrvanEngine::Vector2 b, float tolerance)
{
    return LodClose(a.x, b.x, tolerance) && LodClose(a.y, b.y, tolerance);
}

OrvanEngine::Vector3 Vector3Util::Abs(OrvanEngine::Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

OrvanEngine::Vector3 Vector3Util::Max(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b)
{
    using OrvanEngine::Mathf;
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
}

bool Vector3Util::DifferenceWithin(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b, float low, float high)
{
    return LodWithin(a.x - b.x, low, high) && LodWithin(a.y - b.y, low, high) && LodWithin(a.z - b.z, low, high);
}

bool Vector3Util::Approximately(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b, float tolerance)
{
    return LodClose(a.x, b.x, tolerance) && LodClose(a.y, b.y, tolerance) && LodClose(a.z, b.z, tolerance);
}

OrvanEngine::Vector3 Vector3Util::WrapAngles180(OrvanEngine::Vector3 angles)
{
    return {FloatUtil::WrapAngle180(angles.x), FloatUtil::WrapAngle180(angles.y), FloatUtil::WrapAngle180(angles.z)};
}

OrvanEngine::Vector3 Vector3Util::WrapAngles360(OrvanEngine::Vector3 angles)
{
    return {FloatUtil::WrapAngle360(angles.x), FloatUtil::WrapAngle360(angles.y), FloatUtil::WrapAngle360(angles.z)};
}
} // namespace Game
