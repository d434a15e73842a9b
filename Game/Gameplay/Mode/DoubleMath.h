#pragma once
// Double arithmetic that never overflows to infinity: a result beyond the
// largest finite double is clamped to it (with its sign); NaN passes through.
#include <cmath>
#include <limits>

namespace Game
{
struct DoubleMath
{
    // |a - b| below the smallest positive double: equality for finite values.
    static bool ApproxEqual(double a, double b) { return std::fabs(a - b) < std::numeric_limits<double>::denorm_min(); }
    static double AddSaturated(double a, double b) { return Clamp(a + b); }
    static double MultiplySaturated(double a, double b) { return Clamp(a * b); }

private:
    static double Clamp(double v)
    {
        constexpr double kMax = std::numeric_limits<double>::max();
        if (v == std::numeric_limits<double>::infinity())
            return kMax;
        if (v == -std::numeric_limits<double>::infinity())
            return -kMax;
        return v;
    }
};
} // namespace Game
