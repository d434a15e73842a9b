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
    static bool ExactlyEqual(OrvanEngine::Vector2 a, OrvanEngine::Vector2 b) { return a.x == b.x && a.y == b.y; }
    // Barycentric weights (of C and of B) inside the triangle, with a little slack on the far edge.
    static bool IsInsideTriangle(float u, float v) { return u >= 0.0f && v >= 0.0f && u + v <= 1.01f; }
};

class Vector3Util
{
public:
    static std::string ToString(OrvanEngine::Vector3 v);
    static std::string ToString(OrvanEngine::Vector3 v, int32_t decimals);
    static bool ExactlyEqual(OrvanEngine::Vector3 a, OrvanEngine::Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    // (weight of C, weight of B) of p in the triangle A, B, C; not finite for a degenerate triangle.
    static OrvanEngine::Vector2 Barycentric(OrvanEngine::Vector3 p, OrvanEngine::Vector3 a, OrvanEngine::Vector3 b, OrvanEngine::Vector3 c);
};
} // namespace Game
