#pragma once
// Float, angle and rounding helpers of the level-of-detail tools. Pure functions.
#include <cstdint>
#include <string>

namespace Game
{
class FloatUtil
{
public:
    static std::string ToText(float value);
    // decimals <= 0: the nearest integer (halves to even); else exactly that many digits.
    static std::string ToFixedText(float value, int32_t decimals);
    static float WrapAngle180(float angle); // (-180, 180]
    static float WrapAngle360(float angle); // [0, 360)
    // Mathematical angle (counter-clockwise from x) to the clockwise angle from y, in [0, 360).
    static float RadiansToBearing(float radians);
    static float DegreesToBearing(float degrees);
    static float AbsDifference(float a, float b) { return a > b ? a - b : b - a; }
    // Where the angle lies on the shorter arc between the two, from its lower end: [0, 1), or -1 outside.
    static float ArcFraction(float angle, float from, float to);
    static float RoundToDecimals(float value, int32_t decimals); // halves to even
};
} // namespace Game
