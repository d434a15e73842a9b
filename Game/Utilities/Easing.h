#pragma once
// Progress values through the game's 21 easing curves, chosen by number. All
// arithmetic is single precision, as the animations compare frames by value.
// t is not clamped: values outside 0..1 run the same formulas.
#include <cstdint>

namespace Game
{
enum class EaseType : int32_t
{
    Linear = 0,
    SmoothStep = 1,
    QuadIn = 2,
    QuadOut = 3,
    CubicIn = 4,
    CubicOut = 5,
    QuartIn = 6,
    QuartOut = 7,
    QuintIn = 8,
    QuintOut = 9,
    SineOut = 10,
    SineOutMirrored = 11,
    LinearFromHalf = 12,
    GentleIn = 13,
    BackOut = 14,
    BounceOut = 15,
    BackIn = 16,
    BackInOut = 17,
    ElasticOut = 18,
    ExpoIn = 19,
    ExpoOut = 20,
};

struct Easing
{
    // The curves' names by number, one a line (the inspector's choices for an easing field).
    static constexpr const char* kNamesByLine =
        "Linear\nSmoothStep\nQuadIn\nQuadOut\nCubicIn\nCubicOut\nQuartIn\nQuartOut\nQuintIn\nQuintOut\nSineOut\nSineOutMirrored\n"
        "LinearFromHalf\nGentleIn\nBackOut\nBounceOut\nBackIn\nBackInOut\nElasticOut\nExpoIn\nExpoOut";
    // The curve of that number at t; a number without a curve (negative ones
    // too) gives 0, since data can carry any number.
    static float Evaluate(int32_t type, float t);
    static float Evaluate(EaseType type, float t) { return Evaluate(static_cast<int32_t>(type), t); }

    static float SmoothStep(float t, int32_t passes); // passes clamped to 1..5
    static float QuadIn(float t);
    static float QuadOut(float t);
    static float CubicIn(float t);
    static float CubicOut(float t);
    static float QuartIn(float t);
    static float QuartOut(float t);
    static float QuintIn(float t);
    static float QuintOut(float t);
    static float SineOut(float t);
    static float SineOutMirrored(float t);
    static float LinearFromFraction(float t, int32_t steps); // steps clamped to 2..5
    static float GentleIn(float t, float weight);
    // An overshoot of 1 or less takes the default (a NaN one is used as it is).
    static float BackOut(float t, float overshoot);
    static float BounceOut(float t);
    static float BackIn(float t, float overshoot);
    static float BackInOut(float t, float overshoot);
    static float ElasticOut(float t, float amplitude, float period);
    static float ExpoIn(float t);
    static float ExpoOut(float t);
};
} // namespace Game
