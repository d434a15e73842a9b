#pragma once
// Small vector helpers of the level-of-detail tools: text forms, exact and
// approximate comparisons, barycentric coordinates. Pure functions.
#include <cstdint>
#include <string>

#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
class Vector2Util
{
public:
    static std::string ToString(OrvanEngine::Vector2 v);
    static std::string ToString(OrvanEngine::Vector2 v, int32_t decimals);
    static OrvanEngine::Vector2 Scale(OrvanEngine::Vector2 a, OrvanEngine::Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static float Dot(OrvanEngine::Vector2 a, OrvanEngine::Vector2 b) { return a.x * b.x + a.y * b.y; }
    static OrvanEngine::Vector2 Abs(OrvanEngine::Vector2 v);
    static bool ExactlyEqual(OrvanEngine::Vector2 a, OrvanEngine::Vector2 b) { return a.x == b.x && a.y == b.y; }
    // low < a - b < high on both axes (strict).
    static bool DifferenceWithin(OrvanEngine::Vector2 a, OrvanEngine::Vector2 b, float low, float high);
    static bool Approximately(OrvanEngine::Vector2 a, OrvanEngine::Vector2 b, float tolerance);
    static bool Less(OrvanEngine::Vector2 a, OrvanEngine::Vector2 b) { return a.x < b.x && a.y < b.y; }
    // Barycentric weights (of C and of B) inside the triangle, with a little slack on the far edge.
    static bool IsInsideTriangle(float u, float v) { return u >= 0.0f && v >= 0.0f && u + v <= 1.01f; }
};

class Vector3Util
{
public:
    static std::string ToString(OrvanEngine::Vector3 v);
    static std::string ToString(OrvanEngine::Vector3 v, int32_t decimals);
    static OrvanEngine::Vector3 Scale(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Sum(OrvanEngine::Vector3 v) { return (v.x + v.y) + v.z; }
    static float Dot(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
    static OrvanEngine::Vector3 Abs(OrvanEngine::Vector3 v);
    static OrvanEngine::Vector3 Max(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b);
    static bool ExactlyEqual(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    static bool DifferenceWithin(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b, float low, float high);
    static bool Approximately(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b, float tolerance);
    static bool Less(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b) { return a.x < b.x && a.y < b.y && a.z < b.z; }
    static OrvanEngine::Vector3 WrapAngles180(OrvanEngine::Vector3 angles); // each in (-180, 180]
    static OrvanEngine::Vector3 WrapAngles360(OrvanEngine::Vector3 angles); // each in [0, 360)
    // (weight of C, weight of B) of p in the triangle A, B, C; not finite for a degenerate triangle.
    static OrvanEngine::Vector2 Barycentric(OrvanEngine::Vector3 p, OrvanEngine::Vector3 a, OrvanEngine::Vector3 b, OrvanEngine::Vector3 c);
};
} // namespace Game
