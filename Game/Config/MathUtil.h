/*
 * Declares the value ranges that configuration data stores as JSON and a stateless set of static
 * helpers for numbers, vectors, rotations and matrices. One-line helpers are defined here and the
 * longer ones in the source file. Many vector helpers come in pairs: the by-value form copies its
 * argument, runs the InPlace form on the copy and returns it, so a change to the InPlace form
 * reaches both.
 */
#pragma once
// The game's small numeric helpers beside the engine's Mathf and vectors, and
// two serialisable value ranges with a random draw. Every random number comes
// from the game's random source.
#include <cstdint>
#include <functional>
#include <vector>

#include "Game/Base/Json.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace Game
{
// A pair of bounds that is neither sorted nor checked, neither when built nor when read; callers
// supply Min <= Max.
struct FloatRange
{
    float Min = 0.0f;
    float Max = 0.0f;
    FloatRange() = default;
    FloatRange(float min, float max) : Min(min), Max(max) {}
    // Uniform in [Min, Max].
    float GetRandom() const;
    // The strings are the field names in the JSON, so renaming one stops existing data from
    // filling that member.
    static void Describe(JsonFields<FloatRange>& f) { f("min", &FloatRange::Min)("max", &FloatRange::Max); }
};

// Inclusive at both ends.
struct IntRange
{
    // The default range is 0 to 0, which is not empty: it contains 0 and its draw gives 0.
    int32_t Min = 0;
    int32_t Max = 0;
    IntRange() = default;
    IntRange(int32_t min, int32_t max) : Min(min), Max(max) {}
    // With Min above Max no value passes.
    bool Contains(int32_t value) const { return Min <= value && value <= Max; }
    // Both ends can be drawn.
    int32_t GetRandom() const;
    // Compares both bounds exactly, so two ranges are equal only with the same ends.
    bool operator==(const IntRange&) const = default;
    static void Describe(JsonFields<IntRange>& f) { f("min", &IntRange::Min)("max", &IntRange::Max); }
};

// The core services' numeric helpers (Game::MathUtil is the collections' own).
namespace Core
{
// Holds static functions only, so no instance is needed.
struct MathUtil
{
    // The lower bound is tested first, so with min above max a value below min yields min. A NaN
    // fails both comparisons and comes back unchanged.
    static double Clamp(double value, double min, double max) { return value < min ? min : value > max ? max : value; }
    // Clamps in double and narrows afterwards, so a huge input is already 1 before it becomes a
    // float.
    static float Clamp01(double value) { return value < 0 ? 0.0f : value > 1 ? 1.0f : static_cast<float>(value); }
    // When either side is NaN the comparison is false and a is returned, so the order of the
    // arguments matters then.
    static double Max(double a, double b) { return a < b ? b : a; }
    // The 64-bit form lets a caller clamp a sum or product before narrowing it to 32 bits.
    static int64_t ClampInt(int64_t value, int64_t min, int64_t max) { return value < min ? min : value > max ? max : value; }
    static int32_t ClampInt32(int32_t value, int32_t min, int32_t max) { return value < min ? min : value > max ? max : value; }

    // The parameter is the caller's copy, so the caller's own vector does not change; each
    // component is clamped separately, which can turn the direction.
    static OrvanEngine::Vector3 ClampVector(OrvanEngine::Vector3 v, float min, float max) { return ClampVectorInPlace(v, min, max); }
    static OrvanEngine::Vector3& ClampVectorInPlace(OrvanEngine::Vector3& v, float min, float max);
    static OrvanEngine::Vector3 ClampVector01(OrvanEngine::Vector3 v) { return ClampVectorInPlace(v, 0.0f, 1.0f); }
    // Clamps the length rather than the components, so the direction is kept.
    static OrvanEngine::Vector3 ClampMagnitude(OrvanEngine::Vector3 v, float min, float max) { return ClampMagnitudeInPlace(v, min, max); }
    static OrvanEngine::Vector3& ClampMagnitudeInPlace(OrvanEngine::Vector3& v, float min, float max);
    static OrvanEngine::Vector2 ClampVector2(OrvanEngine::Vector2 v, float min, float max) { return ClampVector2InPlace(v, min, max); }
    static OrvanEngine::Vector2& ClampVector2InPlace(OrvanEngine::Vector2& v, float min, float max);
    static OrvanEngine::Vector2 ClampVector2_01(OrvanEngine::Vector2 v) { return ClampVector2InPlace(v, 0.0f, 1.0f); }
    static OrvanEngine::Vector2 ClampMagnitude2(OrvanEngine::Vector2 v, float min, float max) { return ClampMagnitude2InPlace(v, min, max); }
    static OrvanEngine::Vector2& ClampMagnitude2InPlace(OrvanEngine::Vector2& v, float min, float max);
    static OrvanEngine::Vector2 Scale2(const OrvanEngine::Vector2& a, const OrvanEngine::Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // Takes its factors as separate numbers, while Scale2 multiplies two vectors and returns a new
    // one.
    static OrvanEngine::Vector2& Scale2InPlace(OrvanEngine::Vector2& v, float x, float y);
    static OrvanEngine::Vector3 Scale(const OrvanEngine::Vector3& a, const OrvanEngine::Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static OrvanEngine::Vector3& ScaleInPlace(OrvanEngine::Vector3& v, float x, float y, float z);
    // The Euler angles go to Quaternion::Euler and the result is a new point; neither argument
    // changes.
    static OrvanEngine::Vector3 RotateAroundPivot(const OrvanEngine::Vector3& point, const OrvanEngine::Vector3& pivot, const OrvanEngine::Vector3& euler);

    // Halves go to the even neighbour; every other fraction rounds half away from zero.
    static float RoundToDigits(int32_t digits, float value);
    // Counts digits from the first non-zero figure, whereas RoundToDigits counts from the decimal
    // point.
    static double RoundToSignificant(int32_t digits, double value);
    // Pushes a value out of the open interval between low and high; values at or beyond either
    // bound pass through.
    static float SnapOutOfRange(float value, float low, float high);
    // Into [min, max] keeping both ends; max < min: the argument error.
    static int32_t Wrap(int32_t value, int32_t min, int32_t max);
    // Unlike Wrap, value counts steps from min, and max + 1 steps are not the same as max: the
    // cycle is max - min + 1 long.
    static int32_t WrapCount(int32_t min, int32_t max, int32_t value);
    // For a positive divisor the result lies in [0, divisor); a zero divisor returns the value
    // itself.
    static int32_t PositiveModulo(int32_t value, int32_t divisor);
    // Replaces the list's contents with count whole shares, the last one the largest when there is
    // a rest.
    static void SplitEvenly(std::vector<double>& shares, int32_t count, double total);
    static void SplitEvenlyInt(std::vector<int32_t>& shares, int32_t count, int32_t total);

    // Gives -1 or 1, never 0.
    static float RandomSign();
    static float RandomNormal(float mean, float deviation);
    // The index drawn by weight; a non-empty list with a positive total.
    static int32_t PickWeighted(const std::vector<int32_t>& weights);

    // Zero stays zero in this function and in PreviousPowerOfTwo, and an exact power returns
    // itself in both.
    static uint32_t NextPowerOfTwo(uint32_t n);
    static uint32_t PreviousPowerOfTwo(uint32_t n);
    static uint64_t Binomial(uint64_t n, uint64_t k);
    // Changes q in place, and leaves it alone when its squared length is already within 0.0001 of
    // 1.
    static OrvanEngine::Quaternion& NormalizeQuaternion(OrvanEngine::Quaternion& q);
    static bool SolveQuadratic(float a, float b, float c, float& x1, float& x2);
    // The direction need not have length 1; x1 and x2 are then measured in multiples of it. They
    // are written only on true.
    static bool IntersectRayCircle(const OrvanEngine::Vector2& origin, const OrvanEngine::Vector2& direction, const OrvanEngine::Vector2& centre, float radius,
                                   float& x1, float& x2);
    static OrvanEngine::Matrix4x4 MatrixFromMap4(const std::function<OrvanEngine::Vector4(const OrvanEngine::Vector4&)>& map);
    // Calls the map three times, once per axis, and builds a 4x4 matrix without translation.
    static OrvanEngine::Matrix4x4 MatrixFromMap3(const std::function<OrvanEngine::Vector3(const OrvanEngine::Vector3&)>& map);
};
} // namespace Core
} // namespace Game
