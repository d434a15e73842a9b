/*
 * Turns floats into text, wraps angles, converts them to bearings and rounds to decimals. The
 * bearing and arc functions rest on the two wrap functions, which share one loop and differ in
 * which end of the turn they include.
 */
#include "Game/Visuals/Lod/FloatUtil.h"

#include <cmath>

#include "ScriptApi/Mathf.h"
#include "ScriptApi/EngineString.h"

namespace Game
{
std::string FloatUtil::ToText(float value)
{
    return OrvanEngine::FormatFloat(value, "");
}

std::string FloatUtil::ToFixedText(float value, int32_t decimals)
{
    if (decimals <= 0)
        return std::to_string(OrvanEngine::Mathf::RoundToInt(value));
    return OrvanEngine::FormatFloat(value, "F" + std::to_string(decimals > 30 ? 30 : decimals));
}

// Wrapping adds or takes whole turns, so an angle within one turn keeps its exact value;
// a value too large for a turn to change (or not finite) is returned as it is.
static float LodWrapBy(float angle, float low, bool lowOpen)
{
    // The limit also bounds the loops below, as 10,000,000 degrees is about 27,778 turns.
    if (!std::isfinite(angle) || std::fabs(angle) > 1.0e7f)
        return angle;
    // With the low end open -180 becomes 180; with it closed 360 becomes 0. The second loop also
    // catches a tiny negative angle that the addition rounds up to exactly 360.
    if (lowOpen)
    {
        while (angle <= low)
            angle += 360.0f;
        while (angle > low + 360.0f)
            angle -= 360.0f;
    }
    else
    {
        while (angle < low)
            angle += 360.0f;
        while (angle >= low + 360.0f)
            angle -= 360.0f;
    }
    return angle;
}

float FloatUtil::WrapAngle180(float angle) { return LodWrapBy(angle, -180.0f, true); }
float FloatUtil::WrapAngle360(float angle) { return LodWrapBy(angle, 0.0f, false); }
float FloatUtil::RadiansToBearing(float radians) { return WrapAngle360(radians * -57.29578f + 90.0f); }
float FloatUtil::DegreesToBearing(float degrees) { return WrapAngle360(90.0f - degrees); }

float FloatUtil::ArcFraction(float angle, float from, float to)
{
    from = WrapAngle360(from);
    to = WrapAngle360(to);
    // One end may drop below zero so that the arc runs through 0: from 350 to 10 becomes -10 to
    // 10, and angle 5 gives 15 / 20 = 0.75. Swapped ends give the same. The second candidate
    // serves such arcs, where 355 must count as -5. Equal ends match nothing and give -1.
    const float f = from - to > 180.0f ? from - 360.0f : from;
    const float t = to - f > 180.0f ? to - 360.0f : to;
    const float candidates[2] = {WrapAngle360(angle), WrapAngle360(angle) - 360.0f};
    for (float c : candidates)
    {
        if (f < t && c >= f && c < t)
            return (c - f) / (t - f);
        if (f > t && c >= t && c < f)
            return (c - t) / (f - t);
    }
    return -1.0f;
}

float FloatUtil::RoundToDecimals(float value, int32_t decimals)
{
    const float p = std::pow(10.0f, float(decimals));
    const float x = value * p;
    double integral = 0.0;
    const double fraction = std::modf(double(x), &integral);
    // Ties are judged on the scaled value: with 0 decimals 2.5 gives 2, 3.5 gives 4 and -2.5 gives
    // -2.
    double r;
    if (x >= 0.0f)
        r = fraction == 0.5 ? (std::fmod(integral, 2.0) != 0.0 ? integral + 1.0 : integral) : std::floor(double(x) + 0.5);
    else
        r = fraction == -0.5 ? (std::fmod(integral, 2.0) != 0.0 ? integral - 1.0 : integral) : std::ceil(double(x) - 0.5);
    return float(r) / p;
}
} // namespace Game
