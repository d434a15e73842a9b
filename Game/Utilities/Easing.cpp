/*
 * Maps a progress value t to an eased one with pure functions, so there is no state and no call
 * order to keep. Evaluate picks a curve by number and supplies fixed parameters where a curve
 * takes them. The curves run from 0 at t = 0 to 1 at t = 1, except SineOutMirrored, which falls
 * from 1 to 0, and LinearFromFraction, which starts above 0. Side parameters are limited, but t is
 * not.
 */
#include "Game/Utilities/Easing.h"

#include <algorithm>
#include <limits>

#include "ScriptApi/Mathf.h"

namespace Game
{
namespace
{
constexpr float kEasePi = 3.1415927f;
constexpr float kEaseTwoPi = 6.2831855f;
constexpr float kBackDefault = 1.70158f;
// kBackDefault times 1.525, the factor BackInOut also applies to an overshoot it is given.
constexpr float kBackInOutDefault = 2.5949094f;

float Pow2(float exponent) { return OrvanEngine::Mathf::Pow(2.0f, exponent); }
} // namespace

float Easing::SmoothStep(float t, int32_t passes)
{
    passes = std::clamp(passes, 1, 5);
    // Each pass eases the previous result and steepens the middle: 0.25 becomes 0.15625, then
    // about 0.066.
    for (int32_t i = 0; i < passes; ++i)
        t = t * t * (3.0f - 2.0f * t);
    return t;
}
float Easing::QuadIn(float t) { return t * t; }
float Easing::QuadOut(float t)
{
    // The Out forms turn the In curve round as 1 - In(1 - t): 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
    const float u = 1.0f - t;
    return 1.0f - u * u;
}
float Easing::CubicIn(float t) { return t * t * t; }
float Easing::CubicOut(float t)
{
    const float u = 1.0f - t;
    return 1.0f - u * u * u;
}
float Easing::QuartIn(float t) { return t * t * t * t; }
float Easing::QuartOut(float t)
{
    const float u = 1.0f - t;
    return 1.0f - u * u * u * u;
}
float Easing::QuintIn(float t) { return t * t * t * t * t; }
float Easing::QuintOut(float t)
{
    const float u = 1.0f - t;
    return 1.0f - u * u * u * u * u;
}
float Easing::SineOut(float t) { return OrvanEngine::Mathf::Sin(t * kEasePi * 0.5f); }
float Easing::SineOutMirrored(float t) { return OrvanEngine::Mathf::Sin(t * -kEasePi * 0.5f) + 1.0f; }
float Easing::LinearFromFraction(float t, int32_t steps)
{
    const float n = static_cast<float>(std::clamp(steps, 2, 5));
    // Starts at 1/n: with two steps, 0 gives 0.5 and 0.5 gives 0.75.
    return ((n - 1.0f) * t + 1.0f) / n;
}
float Easing::GentleIn(float t, float weight)
{
    const float w = std::clamp(weight, 0.01f, std::numeric_limits<float>::max());
    const float t2 = t * t;
    return t2 * (w + 1.0f) - t2 * w * t;
}
float Easing::BackOut(float t, float overshoot)
{
    // An overshoot of 1 or less selects the default, so a weaker one cannot be asked for.
    const float s = overshoot <= 1.0f ? kBackDefault : overshoot;
    const float u = t - 1.0f;
    return u * u * ((s + 1.0f) * u + s) + 1.0f;
}
float Easing::BounceOut(float t)
{
    constexpr float k = 7.5625f;
    // The first arc reaches 1 at this limit. The later arcs dip to 0.75, 0.9375 and 0.984375 and
    // meet at 1 again.
    if (t < 0.36363637f)
        return k * t * t;
    if (t < 0.72727275f)
    {
        const float u = t - 0.54545456f;
        return k * u * u + 0.75f;
    }
    if (t < 0.90909094f)
    {
        const float u = t - 0.8181818f;
        return k * u * u + 0.9375f;
    }
    const float u = t - 0.95454544f;
    return k * u * u + 0.984375f;
}
float Easing::BackIn(float t, float overshoot)
{
    const float s = overshoot <= 1.0f ? kBackDefault : overshoot;
    // Goes below 0 before it rises: with the default, 0.5 gives about -0.088.
    return t * t * ((s + 1.0f) * t - s);
}
float Easing::BackInOut(float t, float overshoot)
{
    const float s = overshoot <= 1.0f ? kBackInOutDefault : overshoot * 1.525f;
    const float u = 2.0f * t;
    if (u < 1.0f)
        return 0.5f * (u * u * ((s + 1.0f) * u - s));
    const float v = u - 2.0f;
    return 0.5f * (v * v * ((s + 1.0f) * v + s) + 2.0f);
}
float Easing::ElasticOut(float t, float amplitude, float period)
{
    // The ends are returned exactly, as the decaying wave below is not quite spent at t = 1.
    if (t == 0.0f)
        return 0.0f;
    if (t == 1.0f)
        return 1.0f;
    const float p = period == 0.0f ? 0.3f : period;
    float a;
    float s;
    // Amplitudes under 1 are raised to 1, because Asin(1 / a) has no value for them. The shift is
    // then a quarter period, 0.075 for 0.3.
    if (amplitude == 0.0f || amplitude < 1.0f)
    {
        a = 1.0f;
        s = p * 0.25f;
    }
    else
    {
        a = amplitude;
        s = p / kEaseTwoPi * OrvanEngine::Mathf::Asin(1.0f / a);
    }
    return a * Pow2(-10.0f * t) * OrvanEngine::Mathf::Sin((t - s) * kEaseTwoPi / p) + 1.0f;
}
// The power alone would give about 0.001 at t = 0, hence the exact case; ExpoOut does the same at
// 1.
float Easing::ExpoIn(float t) { return t == 0.0f ? 0.0f : Pow2(10.0f * (t - 1.0f)); }
float Easing::ExpoOut(float t) { return t == 1.0f ? 1.0f : 1.0f - Pow2(-10.0f * t); }

float Easing::Evaluate(int32_t type, float t)
{
    switch (type)
    {
    case 0: return t;
    case 1: return t * t * (3.0f - 2.0f * t);
    case 2: return QuadIn(t);
    case 3: return QuadOut(t);
    case 4: return CubicIn(t);
    case 5: return CubicOut(t);
    case 6: return QuartIn(t);
    case 7: return QuartOut(t);
    case 8: return QuintIn(t);
    case 9: return QuintOut(t);
    case 10: return SineOut(t);
    case 11: return SineOutMirrored(t);
    case 12: return LinearFromFraction(t, 2);
    case 13: return GentleIn(t, 1.0f);
    case 14: return BackOut(t, kBackDefault);
    case 15: return BounceOut(t);
    case 16: return BackIn(t, kBackDefault);
    // The 1.0 is not used as an overshoot: BackInOut takes it as a request for its default.
    case 17: return BackInOut(t, 1.0f);
    case 18: return ElasticOut(t, 1.0f, 0.3f);
    case 19: return ExpoIn(t);
    case 20: return ExpoOut(t);
    // An unknown number gives 0 for every t, not a linear curve, so the eased value never moves.
    default: return 0.0f;
    }
}
} // namespace Game
