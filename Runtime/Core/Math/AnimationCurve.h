#pragma once
// Curves mapping time to a value through sorted keys joined by cubic Hermite segments, for
// float, Vector3f and Quaternionf values. Evaluation keeps a cache of the last segment.
#include <cstdint>
#include "Runtime/Core/Containers/DynamicArray.h"

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

namespace curve_detail
{
inline float ZeroValue(const float*) { return 0.0f; }
inline Vector3f ZeroValue(const Vector3f*) { return Vector3f(0.0f, 0.0f, 0.0f); }
inline Quaternionf ZeroValue(const Quaternionf*) { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }
}

template <class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;   // derivative arriving from the left
    T outSlope;  // derivative leaving to the right; +infinity marks a step

    KeyframeTpl() = default;
    KeyframeTpl(float inTime, const T& inValue)
        : time(inTime), value(inValue), inSlope(curve_detail::ZeroValue(static_cast<const T*>(nullptr))),
          outSlope(curve_detail::ZeroValue(static_cast<const T*>(nullptr))) {}
    KeyframeTpl(float inTime, const T& inValue, const T& in, const T& out) : time(inTime), value(inValue), inSlope(in), outSlope(out) {}
};

template <class T>
struct CurveCacheTpl
{
    int32_t index;    // left key of the cached segment
    float time;       // start, included
    float timeEnd;    // end, excluded
    T coeff[4];       // cubic, quadratic, linear, constant in (t − time)

    // Invalid while the start time is +infinity.
    void Invalidate();
    bool IsValid() const;
};

// Wrap modes as stored.
enum WrapMode : int32_t
{
    kWrapPingPong = 0,
    kWrapRepeat = 1,
    kWrapClamp = 2,
    kWrapDefault = 3,  // evaluated like repeat, without caching
};

template <class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef CurveCacheTpl<T> Cache;
    typedef dynamic_array<Keyframe> KeyframeContainer;

    AnimationCurveTpl();

    // With the wrap modes, through the main cache.
    T Evaluate(float time) const;
    // Clamped at both ends whatever the wrap modes, through the clamped cache.
    T EvaluateClamp(float time) const;
    T EvaluateWithoutCache(float time) const;

    // (+infinity, −infinity) without keys.
    void GetRange(float& begin, float& end) const;
    bool IsValid() const;

    // Index of the inserted key, or −1 when a key already has that time.
    int AddKey(const Keyframe& key);
    void RemoveKeys(int first, int last);
    void RemoveInvalidKeys();
    void ScaleTime(float factor);
    void SmoothTangents(int index, float bias);

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    // Callers that edit keys directly must invalidate the caches.
    Keyframe& GetKey(int index) { return m_Curve[index]; }

    // Script-side wrap numbering.
    void SetPreInfinity(int scriptWrapMode);
    void SetPostInfinity(int scriptWrapMode);
    int GetPreInfinity() const;
    int GetPostInfinity() const;

    void InvalidateCache();

    // Evaluation caches; Evaluate and EvaluateClamp write them.
    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;

    int FindIndexForSampling(const Cache& cache, float t) const;
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    float WrapTime(float t) const;
};

typedef KeyframeTpl<float> Keyframe;
typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

// Maps a script wrap number to the stored one and back.
int32_t WrapModeFromScript(int scriptWrapMode);
int WrapModeToScript(int32_t storedWrapMode);

// A key at time t inside the segment k0 → k1 (cropping and combining use it).
template <class T>
KeyframeTpl<T> KeyAtTimeInSegment(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float t);

// Closes the loop at time loopEnd: a copy of the first key there, both ends smoothed.
template <class T>
void CloseLoop(AnimationCurveTpl<T>& curve, float loopEnd);
// Puts the last key in the same hemisphere as the one before it, then smooths it.
void AlignLastKeyQuaternion(AnimationCurveQuat& curve);

// Copies the part [start, end] of source into destination, moved to begin at 0.
template <class T>
bool CropCurve(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float start, float end);

// Writes a float curve into component `component` of a vector or quaternion curve.
template <class T>
void CombineCurve(const AnimationCurve& source, int component, const T& defaultValue, AnimationCurveTpl<T>& destination);
