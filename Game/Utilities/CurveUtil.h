#pragma once
// Measures and edits of the engine's keyframe curves. Keys are reached through
// copies: every edit reads the key array, changes it and stores it back. A null
// curve is the null-reference error; a key index outside the keys is the
// index error and stores nothing.
#include <cstdint>

#include "ScriptApi/AnimationCurve.h"

namespace Game
{
struct CurveUtil
{
    using Curve = OrvanEngine::Ref<OrvanEngine::AnimationCurve>;
    using Keys = OrvanEngine::Ref<OrvanEngine::Array<OrvanEngine::Keyframe>>;

    // ---- Measures. A curve without keys: start and both key-value ends
    // +infinity, end -infinity.
    static float GetStartTime(const Curve& curve);
    static float GetEndTime(const Curve& curve);
    static float GetDuration(const Curve& curve) { return GetEndTime(curve) - GetStartTime(curve); }
    static float GetMinKeyValue(const Curve& curve);
    static float GetMaxKeyValue(const Curve& curve);
    static float GetKeyValueRange(const Curve& curve) { return GetMaxKeyValue(curve) - GetMinKeyValue(curve); }
    // The curve at time 0 and at duration / samples × i for i = 1..samples:
    // the window starts at 0, not at the first key.
    static float SampleMin(const Curve& curve, int32_t samples);
    static float SampleMax(const Curve& curve, int32_t samples);
    static float SampleRange(const Curve& curve, int32_t samples) { return SampleMax(curve, samples) - SampleMin(curve, samples); }

    // ---- Evaluation and edits.
    // The curve at Lerp(start, end, t), t clamped into 0..1.
    static float EvaluateNormalized(const Curve& curve, float t);
    // Stretches times about the first key and values about the lowest one; a
    // factor of exactly 1 leaves that axis alone, and so does an axis without
    // span (one key time, or one value), which has nothing to stretch.
    static void Rescale(const Curve& curve, float timeFactor, float valueFactor);
    // Rescale to the target duration and sampled height (10 samples); an axis
    // without span is left as it is.
    static void Resize(const Curve& curve, float targetDuration, float targetHeight);
    // Mirrored in time over the same span, tangents negated and swapped.
    static void Reverse(const Curve& curve);
    // The extra keys shifted by the last key's time (written into the given
    // array) and added after the curve's keys. A curve without keys is the
    // argument-out-of-range error.
    static void Append(const Curve& curve, const Keys& extra);
    // Values clamped into minimum..maximum; with flatten, a segment whose
    // samples leave the band gets flat tangents on both its keys.
    static void ClampValues(const Curve& curve, bool flatten, float minimum, float maximum);
    // n values at from + (to - from) / n × (i + 1): the from time is left out,
    // the to time is the last.
    static OrvanEngine::Ref<OrvanEngine::Array<float>> Sample(const Curve& curve, int32_t n, float from, float to);
    static void SetKeyTangents(const Curve& curve, int32_t index, float inTangent, float outTangent);
    static void SetKeyValue(const Curve& curve, int32_t index, float value);
    static void SetKeyValueViaCopy(const Curve& curve, int32_t index, float value) { SetKeyValue(curve, index, value); }
    static void SetKeyTime(const Curve& curve, int32_t index, float time);
    static OrvanEngine::Keyframe GetFirstKey(const Curve& curve);
    static OrvanEngine::Keyframe GetLastKey(const Curve& curve);
    static int32_t GetLastKeyIndex(const Curve& curve); // -1 without keys
    static int32_t FindLastKeyIndex(const Curve& curve); // 0 without keys
    static void RemoveAllKeys(const Curve& curve);
};
} // namespace Game
