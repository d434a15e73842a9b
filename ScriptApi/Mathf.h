/*
 * Static scalar helpers on float and int32_t that keep no state of their own. Larger operations
 * are built from smaller ones: interpolation limits its parameter through Clamp01, angle functions
 * reduce differences through Repeat, and MoveTowardsAngle combines DeltaAngle with MoveTowards.
 * SmoothDamp needs memory between steps, which the caller supplies by passing the same velocity
 * variable each time.
 */
#pragma once
// Single-precision maths of the script API. Trigonometry, powers, logarithms and rounding go
// through double precision and round once to float; everything else is plain float arithmetic
// evaluated in the order written.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "ScriptApi/ValueSupport.h"

namespace OrvanEngine
{
class Mathf
{
public:
    // Smallest normal float: the processor flushes denormals to zero.
    static constexpr float Epsilon = std::bit_cast<float>(0x00800000u);
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float Deg2Rad = std::bit_cast<float>(0x3C8EFA35u);  // 0.017453292
    static constexpr float Rad2Deg = std::bit_cast<float>(0x42652EE1u);  // 57.29578

    static float Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
    static float Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
    static float Tan(float f) { return static_cast<float>(std::tan(static_cast<double>(f))); }
    static float Asin(float f) { return static_cast<float>(std::asin(static_cast<double>(f))); }
    static float Acos(float f) { return static_cast<float>(std::acos(static_cast<double>(f))); }
    static float Atan(float f) { return static_cast<float>(std::atan(static_cast<double>(f))); }
    static float Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
    static float Pow(float f, float p) { return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p))); }
    static float Log(float f) { return static_cast<float>(std::log(static_cast<double>(f))); }
    static float Log(float f, float p)
    {
        // Change of base: Log(8, 2) is 3. The zero test turns a negative zero into plain 0: log(1)
        // / log(0.5) is -0.0, which compares equal to 0.0.
        const double q = std::log(static_cast<double>(f)) / std::log(static_cast<double>(p));
        return q == 0.0 ? 0.0f : static_cast<float>(q);
    }
    static float Sqrt(float f) { return std::sqrt(f); }

    static float Abs(float f) { return std::fabs(f); }
    // Negates in unsigned arithmetic because negating the smallest int32_t as signed would
    // overflow; that one value comes back unchanged, still negative.
    static int32_t AbsInt(int32_t i) { return i < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(i)) : i; }
    // Comparisons with NaN are false, so b is returned whenever either argument is NaN: Min(NaN,
    // 1) is 1, Min(1, NaN) is NaN. Max does the same.
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
    static constexpr int32_t MaxInt(int32_t a, int32_t b) { return a > b ? a : b; }
    static int32_t MaxIntArray(std::span<const int32_t> values)
    {
        // An empty span gives 0, which a caller cannot tell from a real maximum of 0.
        if (values.empty())
            return 0;
        int32_t m = values[0];
        for (int32_t v : values)
            if (v > m)
                m = v;
        return m;
    }

    static float Ceil(float f) { return std::ceil(f); }
    static float Floor(float f) { return std::floor(f); }
    static float Round(float f) { return static_cast<float>(RoundHalfEven(f)); }
    // The three ToInt forms go through SaturateToInt32 because a bare cast of a float outside the
    // int32_t range is undefined.
    static int32_t CeilToInt(float f) { return value_detail::SaturateToInt32(std::ceil(f)); }
    static int32_t FloorToInt(float f) { return value_detail::SaturateToInt32(std::floor(f)); }
    static int32_t RoundToInt(float f) { return value_detail::SaturateToInt32(RoundHalfEven(f)); }
    // Zero counts as positive, so the result is never 0.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    // The lower bound is tested first and the order of the bounds is not checked. A NaN value
    // fails both tests and passes through.
    static constexpr float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
    static constexpr int32_t ClampInt(int32_t value, int32_t min, int32_t max) { return value < min ? min : (value > max ? max : value); }
    static constexpr float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float InverseLerp(float a, float b, float value)
    {
        // Equal ends would divide by zero. A reversed range works: InverseLerp(10, 0, 2) is -8 /
        // -10, or 0.8.
        if (a == b)
            return 0.0f;
        return Clamp01((value - a) / (b - a));
    }
    // Floor, not truncation, brings negative t into range: Repeat(-30, 360) is -30 + 360 = 330.
    // The length must not be 0, or the result is NaN.
    static float Repeat(float t, float length) { return t - Floor(t / length) * length; }
    static float DeltaAngle(float current, float target)
    {
        // Shortest signed turn: from 350 to 10 the difference -340 repeats to 20; from 10 to 350
        // it is 340, folded to -20. A half turn stays +180.
        float d = Repeat(target - current, 360.0f);
        if (d > 180.0f)
            d -= 360.0f;
        return d;
    }
    static float LerpAngle(float a, float b, float t)
    {
        float d = Repeat(b - a, 360.0f);
        if (d > 180.0f)
            d -= 360.0f;
        // The sum is not wrapped back to one turn: LerpAngle(350, 10, 0.5) is 360.
        return a + d * Clamp01(t);
    }
    static float MoveTowards(float current, float target, float maxDelta)
    {
        // Returning the target itself when it is in reach prevents overshoot. A negative maxDelta
        // moves away: MoveTowards(0, 10, -3) is -3.
        if (Abs(target - current) <= maxDelta)
            return target;
        return current + Sign(target - current) * maxDelta;
    }
    static float MoveTowardsAngle(float current, float target, float maxDelta)
    {
        const float d = DeltaAngle(current, target);
        if (-maxDelta < d && d < maxDelta)
            return target;
        // current + d is the target's equivalent nearest to current, so MoveTowardsAngle(350, 10,
        // 5) heads for 370 and returns 355.
        return MoveTowards(current, current + d, maxDelta);
    }
    static float SmoothStep(float from, float to, float t)
    {
        t = Clamp01(t);
        // This is 3t² - 2t³, which gives 0.15625 at t = 0.25. Keep the grouping, since regrouping
        // float products can change the last bits.
        const float s = t * (t * 3.0f) + t * (t * (t * -2.0f));
        return to * s + from * (1.0f - s);
    }
    static bool Approximately(float a, float b)
    {
        const float A = Abs(a), B = Abs(b);
        // The tolerance is a millionth of the larger magnitude, with a small fixed floor. Without
        // the floor two zeros would fail the strict comparison.
        return Abs(b - a) < Max(1e-6f * (A > B ? A : B), Epsilon * 8.0f);
    }

    // The critically damped spring step; velocity is read and written back.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed, float deltaTime);
    // maxSpeed +infinity, deltaTime the frame's delta time.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime);

    // Engine-side conversions and noise.
    static float GammaToLinearSpace(float value);
    static float LinearToGammaSpace(float value);
    static float PerlinNoise(float x, float y);

private:
    // Halves go to the even neighbour; worked on the float's exact value in double.
    static double RoundHalfEven(float f)
    {
        const double v = f;
        const double whole = std::trunc(v);
        const double fraction = v - whole;
        // 2.5 has the even whole part 2 and stays there; 3.5 has 3 and moves to 4; -1.5 has -1 and
        // moves to -2.
        if (fraction == 0.5 || fraction == -0.5)
        {
            if (std::fmod(whole, 2.0) != 0.0)
                return whole + (v > 0.0 ? 1.0 : -1.0);
            return whole;
        }
        // Adding 0.5 in float would carry 0.49999997 up to 1; in double the sum stays below 1 and
        // floors to 0.
        return v >= 0.0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    }
};

inline float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
{
    // The floor keeps the division for omega finite when smoothTime is zero or negative.
    smoothTime = Max(1e-4f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: at x = 1 it is 1 / 2.715, about 0.3683, against
    // 0.3679.
    const float k = 1.0f / (x + 1.0f + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Upper bound first; the lower bound wins when the two cross.
    change = change > maxChange ? maxChange : change;
    change = change < -maxChange ? -maxChange : change;
    // Moves the working target to match the limited change; originalTarget keeps the real one for
    // the overshoot test.
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * k;
    float output = target + (change + temp) * k;
    // The two comparisons agree when the output has gone past the target from below, or has
    // reached or passed it from above. It is then pinned to the target and the velocity becomes 0.
    if ((originalTarget - current > 0.0f) == (output > originalTarget))
    {
        output = originalTarget;
        // A zero step would give 0/0 and poison every later call.
        currentVelocity = deltaTime != 0.0f ? (output - originalTarget) / deltaTime : 0.0f;
    }
    return output;
}
}
