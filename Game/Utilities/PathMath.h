#pragma once
// Points on Bezier curves of degree 2, 3 and 5, cubic Hermite segments and
// Catmull-Rom segments, over 2- and 3-component vectors alike. t is not clamped.
// The sums run in the order written: paths compare positions between frames.
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
struct PathMath
{
    template <class V>
    static V Quadratic(float t, V p0, V p1, V p2)
    {
        const float s = 1.0f - t;
        const V q0 = s * p0 + t * p1;
        const V q1 = s * p1 + t * p2;
        return s * q0 + t * q1;
    }
    template <class V>
    static V Cubic(float t, V p0, V p1, V p2, V p3)
    {
        const float s = 1.0f - t;
        return (s * (s * s)) * p0 + (((s * s) * 3.0f) * t) * p1 + ((t * t) * (s * 3.0f)) * p2 + ((t * t) * t) * p3;
    }
    template <class V>
    static V Quintic(float t, V p0, V p1, V p2, V p3, V p4, V p5)
    {
        const float s = 1.0f - t;
        const float s2 = s * s, s3 = s2 * s, s4 = s3 * s, s5 = s4 * s;
        const float t2 = t * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t;
        return s5 * p0 + 5.0f * t * s4 * p1 + 10.0f * t2 * s3 * p2 + 10.0f * t3 * s2 * p3 + 5.0f * t4 * s * p4 + t5 * p5;
    }
    template <class V>
    static V Hermite(float t, V a, V tangentA, V b, V tangentB)
    {
        const float t2 = t * t, t3 = t2 * t;
        const float h = 2.0f * t3 - 3.0f * t2;
        return (h + 1.0f) * a + (-h) * b + (t3 - 2.0f * t2 + t) * tangentA + (t3 - t2) * tangentB;
    }
    template <class V>
    static V CatmullRom(float t, V p0, V p1, V p2, V p3)
    {
        return Hermite(t, p1, Tangent(p0, p2), p2, Tangent(p1, p3));
    }
    template <class V>
    static V Tangent(V a, V b) { return (b - a) * 0.5f; }
};
} // namespace Game
