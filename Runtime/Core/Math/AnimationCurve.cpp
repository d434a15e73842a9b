/*
 * Samples, edits, crops and merges keyframe curves of floats, vectors and quaternions. Evaluate
 * and EvaluateClamp find the segment around a time, store its cubic in a cache held by the curve
 * and answer later samples in the same interval from it; EvaluateWithoutCache works from Hermite
 * weights and stores nothing. The searches need m_Curve sorted by time. Code that changes keys or
 * wrap modes must also call InvalidateCache, or the next sample may come from the old cubic.
 * Sampling writes the caches even though it is const, so calls on one curve share state.
 */
#include "Runtime/Core/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// Per-type component access and the step rule: float and vector curves step per component,
// quaternion curves step all four components together.
template <class T>
struct CurveTraits;

// Make builds a value from its components one by one, so that a value evaluated a component at a
// time stays in registers (written through an index it goes round the stack).
template <>
struct CurveTraits<float>
{
    static constexpr int kCount = 1;
    static constexpr bool kStepTogether = false;
    static float& C(float& v, int) { return v; }
    static float C(const float& v, int) { return v; }
    template <class F>
    static float Make(F f) { return f(0); }
};

template <>
struct CurveTraits<Vector3f>
{
    static constexpr int kCount = 3;
    static constexpr bool kStepTogether = false;
    static float& C(Vector3f& v, int i) { return v[i]; }
    static float C(const Vector3f& v, int i) { return v[i]; }
    template <class F>
    static Vector3f Make(F f) { return Vector3f(f(0), f(1), f(2)); }
};

template <>
struct CurveTraits<Quaternionf>
{
    static constexpr int kCount = 4;
    static constexpr bool kStepTogether = true;
    static float& C(Quaternionf& v, int i) { return v[i]; }
    static float C(const Quaternionf& v, int i) { return v[i]; }
    template <class F>
    static Quaternionf Make(F f) { return Quaternionf(f(0), f(1), f(2), f(3)); }
};

template <class T>
T Zero()
{
    return curve_detail::ZeroValue(static_cast<const T*>(nullptr));
}

// Which components of the segment lhs → rhs are steps.
template <class T>
void StepMask(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, bool step[4])
{
    typedef CurveTraits<T> Tr;
    bool any = false;
    for (int i = 0; i < Tr::kCount; ++i)
    {
        // Either side can mark the step, and only +infinity counts. If just the y slope of a
        // quaternion key is infinite, the second loop spreads the mark to all four components.
        step[i] = Tr::C(lhs.outSlope, i) == kInfinity || Tr::C(rhs.inSlope, i) == kInfinity;
        any = any || step[i];
    }
    if (Tr::kStepTogether)
    {
        for (int i = 0; i < Tr::kCount; ++i)
            step[i] = any;
    }
}

template <class T>
bool IsFiniteValue(const T& v)
{
    for (int i = 0; i < CurveTraits<T>::kCount; ++i)
    {
        if (!std::isfinite(CurveTraits<T>::C(v, i)))
            return false;
    }
    return true;
}

// Horner form of the cubic, with x measured from cache.time, so coeff[3] is the value at the start
// of the interval.
template <class T>
T EvaluateCache(const CurveCacheTpl<T>& cache, float t)
{
    const float x = t - cache.time;
    return cache.coeff[3] + x * (cache.coeff[2] + x * (cache.coeff[1] + x * cache.coeff[0]));
}

// Stores a cubic whose only non-zero term is the constant, so that later samples between start and
// end take the same cached path as an ordinary segment.
template <class T>
void SetConstantCache(CurveCacheTpl<T>& cache, int index, float start, float end, const T& value)
{
    cache.index = index;
    cache.time = start;
    cache.timeEnd = end;
    cache.coeff[0] = Zero<T>();
    cache.coeff[1] = Zero<T>();
    cache.coeff[2] = Zero<T>();
    cache.coeff[3] = value;
}

// Start of the constant cache before the first key: 1000 before t, kept finite so that an
// evaluation at −infinity never takes the cached path.
float PreClampStart(float t)
{
    const float start = t - 1000.0f;
    return start < -std::numeric_limits<float>::max() ? -std::numeric_limits<float>::max() : start;
}

// Maps a time outside the key range back into it. The caller must have checked that t is outside,
// since clamp returns end for whatever is not before begin. Modes other than clamp and ping-pong
// repeat.
template <class T>
float Wrap(float t, float begin, float end, int32_t mode)
{
    const float length = end - begin;
    if (mode == kWrapClamp)
        return t < begin ? begin : end;
    if (mode == kWrapPingPong)
    {
        // The pattern has a period of two lengths. With begin 0 and length 2, t = 2.5 gives 2 -
        // |2.5 - 0 - 2| = 1.5, on the way back.
        const float d = t - begin;
        return begin + (length - std::fabs(d - 2.0f * length * std::floor(d / (2.0f * length)) - length));
    }
    // floor rounds downwards, so times before begin wrap correctly too: with begin 0 and length 2,
    // t = -0.5 gives -0.5 + 2 = 1.5.
    return begin + ((t - begin) - length * std::floor((t - begin) / length));
}

// First key strictly later than t, or end() if there is none; a key exactly at t is therefore
// passed over.
template <class T>
const KeyframeTpl<T>* UpperBoundByTime(const dynamic_array<KeyframeTpl<T>>& keys, float t)
{
    return std::upper_bound(keys.begin(), keys.end(), t, [](float time, const KeyframeTpl<T>& k) { return time < k.time; });
}

// Index of the last key with time ≤ t, at least 0.
template <class T>
int SegmentIndex(const dynamic_array<KeyframeTpl<T>>& keys, float t)
{
    // For key times 0, 1, 2, t = 1 counts two keys and gives index 1, while t = -5 counts none and
    // gives 0. An empty container also gives 0, so callers check for keys before indexing.
    const int count = static_cast<int>(UpperBoundByTime(keys, t) - keys.begin());
    return count > 0 ? count - 1 : 0;
}

// Compares the two keys on either side of t; on a tie the earlier one wins, so keys at 0 and 2
// give index 0 for t = 1. Without keys the result is -1.
template <class T>
int NearestKey(const dynamic_array<KeyframeTpl<T>>& keys, float t)
{
    const auto it = std::lower_bound(keys.begin(), keys.end(), t, [](const KeyframeTpl<T>& k, float time) { return k.time < time; });
    const int i = static_cast<int>(it - keys.begin());
    const int size = static_cast<int>(keys.size());
    if (i >= size)
        return size - 1;
    if (i == 0)
        return 0;
    return std::fabs(t - keys[i - 1].time) <= std::fabs(keys[i].time - t) ? i - 1 : i;
}
}

// Unknown values become clamp. That includes the 8 which WrapModeToScript returns for clamp, so a
// mode read from a curve can be set again unchanged.
int32_t WrapModeFromScript(int scriptWrapMode)
{
    switch (scriptWrapMode)
    {
        case 0: return kWrapDefault;
        case 1: return kWrapClamp;
        case 2: return kWrapRepeat;
        case 3: return kWrapClamp;
        case 4: return kWrapPingPong;
        default: return kWrapClamp;
    }
}

// Not an exact inverse of WrapModeFromScript: 1 and 3 are both stored as clamp and read back as 8.
int WrapModeToScript(int32_t stored)
{
    switch (stored)
    {
        case kWrapPingPong: return 4;
        case kWrapRepeat: return 2;
        case kWrapClamp: return 8;
        case kWrapDefault: return 0;
        default: return 8;
    }
}

// Leaves an interval that starts at +infinity and ends at −infinity, so no time can fall in it.
// Index 0 remains as a search hint, which FindIndexForSampling checks against the key count.
template <class T>
void CurveCacheTpl<T>::Invalidate()
{
    index = 0;
    time = kInfinity;
    timeEnd = -kInfinity;
    for (T& c : coeff)
        c = Zero<T>();
}

template <class T>
bool CurveCacheTpl<T>::IsValid() const
{
    return time != kInfinity;
}

template <class T>
AnimationCurveTpl<T>::AnimationCurveTpl() : m_PreInfinity(kWrapClamp), m_PostInfinity(kWrapClamp), m_RotationOrder(kOrderDefault)
{
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

// An empty curve gives begin greater than end, so the caller can recognise it.
template <class T>
void AnimationCurveTpl<T>::GetRange(float& begin, float& end) const
{
    if (m_Curve.empty())
    {
        begin = kInfinity;
        end = -kInfinity;
        return;
    }
    begin = m_Curve.front().time;
    end = m_Curve.back().time;
}

// Only the end keys are tested, because in a sorted curve the other times lie between them. Values
// and slopes are not looked at.
template <class T>
bool AnimationCurveTpl<T>::IsValid() const
{
    return !m_Curve.empty() && std::isfinite(m_Curve.front().time) && std::isfinite(m_Curve.back().time);
}

// Finds the left key of the segment holding t, starting from the cached index because successive
// samples tend to be close together. Up to three segments each way are tried before the binary
// search.
template <class T>
int AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t) const
{
    const int size = static_cast<int>(m_Curve.size());
    const int hint = cache.index;
    if (hint >= 0 && hint < size)
    {
        if (t > m_Curve[hint].time)
        {
            for (int i = 0; i < 3; ++i)
            {
                // With hint 4 and t between keys 5 and 6, the first pass fails and the second
                // finds key 6 later than t, giving 5.
                const int next = hint + i + 1;
                if (next < size && t < m_Curve[next].time)
                    return hint + i;
            }
        }
        else if (t <= m_Curve[hint].time)
        {
            // Starts at the hint itself, which covers t exactly on that key.
            for (int i = 0; i < 3; ++i)
            {
                const int k = hint - i;
                if (k >= 0 && t >= m_Curve[k].time)
                    return k;
            }
        }
    }
    // Jumps beyond the tried segments, a stale hint, the last key approached from before it and a
    // NaN time end up here.
    return SegmentIndex(m_Curve, t);
}

// Turns the segment between two keys into cubic coefficients. timeOffset moves the cached
// interval, not the shape, so that a repeated cycle can be sampled with unwrapped times.
template <class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhsIndex, int rhsIndex, float timeOffset) const
{
    typedef CurveTraits<T> Tr;
    const Keyframe& lhs = m_Curve[lhsIndex];
    const Keyframe& rhs = m_Curve[rhsIndex];
    cache.index = lhsIndex;
    cache.time = lhs.time + timeOffset;
    cache.timeEnd = rhs.time + timeOffset;

    float dx = rhs.time - lhs.time;
    // At the last key both indices are equal and dx is 0; the lower limit keeps the divisions
    // finite. x is then 0 as well, so the result is the key's value.
    if (dx < 1e-4f)
        dx = 1e-4f;
    const float invDx2 = 1.0f / (dx * dx);
    bool step[4];
    StepMask(lhs, rhs, step);
    for (int i = 0; i < Tr::kCount; ++i)
    {
        const float v0 = Tr::C(lhs.value, i);
        const float dy = Tr::C(rhs.value, i) - v0;
        const float m1 = Tr::C(lhs.outSlope, i);
        const float m2 = Tr::C(rhs.inSlope, i);
        // An infinite slope would turn the cubic into infinities or NaN, so a step keeps only the
        // left value.
        if (step[i])
        {
            Tr::C(cache.coeff[0], i) = 0.0f;
            Tr::C(cache.coeff[1], i) = 0.0f;
            Tr::C(cache.coeff[2], i) = 0.0f;
        }
        else
        {
            // Going from 0 to 4 over dx = 2 with zero slopes gives coefficients -1, 3, 0, 0; at x
            // = 1 that is 2, and at x = 2 it is 4.
            Tr::C(cache.coeff[0], i) = (invDx2 * ((m1 + m2) * dx - 2.0f * dy)) / dx;
            Tr::C(cache.coeff[1], i) = invDx2 * (3.0f * dy - (2.0f * m1 + m2) * dx);
            Tr::C(cache.coeff[2], i) = m1;
        }
        Tr::C(cache.coeff[3], i) = v0;
    }
}

// Needs at least one key. Times exactly on the first or last key are returned unchanged.
template <class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const float begin = m_Curve.front().time;
    const float end = m_Curve.back().time;
    if (t < begin)
        return Wrap<T>(t, begin, end, m_PreInfinity);
    if (t > end)
        return Wrap<T>(t, begin, end, m_PostInfinity);
    return t;
}

template <class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    typedef CurveTraits<T> Tr;
    const int size = static_cast<int>(m_Curve.size());
    if (size == 0)
        return Zero<T>();
    if (size == 1)
        return m_Curve[0].value;

    t = WrapTime(t);
    const int lhsIndex = SegmentIndex(m_Curve, t);
    const int rhsIndex = std::min(lhsIndex + 1, size - 1);
    const Keyframe& lhs = m_Curve[lhsIndex];
    const Keyframe& rhs = m_Curve[rhsIndex];

    const float dx = rhs.time - lhs.time;
    float u = 0.0f, scale = 0.0f;
    // On the last key lhs and rhs are the same; u and scale then stay 0 and the weights reduce to
    // the left value.
    if (dx != 0.0f)
    {
        u = (t - lhs.time) / dx;
        scale = dx;
    }
    // Here h01 weighs the incoming slope and h11 the right value. At u = 0.5 the weights h00, h10,
    // h01, h11 are 0.5, 0.125, -0.125 and 0.5.
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h10 = u3 - 2.0f * u2 + u;
    const float h01 = u3 - u2;
    const float h11 = 3.0f * u2 - 2.0f * u3;
    bool step[4];
    StepMask(lhs, rhs, step);
    return Tr::Make([&](int i) {
        if (step[i])
            return Tr::C(lhs.value, i);
        // Slopes are per unit of time while u runs from 0 to 1, so they are multiplied by the
        // segment length.
        const float s1 = Tr::C(lhs.outSlope, i) * scale;
        const float s2 = Tr::C(rhs.inSlope, i) * scale;
        return Tr::C(lhs.value, i) * h00 + s1 * h10 + s2 * h01 + Tr::C(rhs.value, i) * h11;
    });
}

template <class T>
T AnimationCurveTpl<T>::Evaluate(float t) const
{
    const int size = static_cast<int>(m_Curve.size());
    // A single key applies at every time. Returning here also keeps its zero-length range out of
    // the wrapping divisions below.
    if (size == 1)
        return m_Curve[0].value;
    // The interval is half open: timeEnd already belongs to the next segment. A hit skips the
    // validity check, which was made when the cache was filled.
    if (m_Cache.IsValid() && t >= m_Cache.time && t < m_Cache.timeEnd)
        return EvaluateCache(m_Cache, t);
    if (!IsValid())
        return Zero<T>();

    const float begin = m_Curve.front().time;
    const float end = m_Curve.back().time;
    // The end itself counts as past the range. With keys from 0 to 2, t = 2 gives the last value
    // under clamp, but wraps to 0 under repeat.
    const bool post = t >= end;
    if (post || t < begin)
    {
        const int32_t mode = post ? m_PostInfinity : m_PreInfinity;
        if (mode == kWrapRepeat)
        {
            const float length = end - begin;
            float wrapped = begin + ((t - begin) - length * std::floor((t - begin) / length));
            // Rounding in the line above can land slightly outside the range, so the result is
            // limited to it before the search.
            if (post)
                wrapped = std::min(std::max(wrapped, begin), end);
            const int lhs = FindIndexForSampling(m_Cache, wrapped);
            const int rhs = std::min(lhs + 1, size - 1);
            // The offset is the time skipped by wrapping. With keys at 0 and 2, t = 5 wraps to 1
            // and the offset is 4, so the cache covers 4 to 6 and t = 5.5 hits it directly.
            CalculateCacheData(m_Cache, lhs, rhs, t - wrapped);
            return EvaluateCache(m_Cache, t);
        }
        if (mode == kWrapClamp)
        {
            // The value is returned as is: the constant polynomial at an infinite time is NaN.
            if (post)
                SetConstantCache(m_Cache, size - 1, end, kInfinity, m_Curve.back().value);
            else
                SetConstantCache(m_Cache, 0, PreClampStart(t), begin, m_Curve.front().value);
            return m_Cache.coeff[3];
        }
        // The remaining modes are wrapped by EvaluateWithoutCache itself and leave m_Cache as it
        // was.
        return EvaluateWithoutCache(t);
    }

    const int lhs = FindIndexForSampling(m_Cache, t);
    const int rhs = std::min(lhs + 1, size - 1);
    CalculateCacheData(m_Cache, lhs, rhs, 0.0f);
    return EvaluateCache(m_Cache, t);
}

// Holds the end values outside the key range whatever the wrap modes say. It has its own cache,
// because the same time outside the range can give a different result in Evaluate.
template <class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t) const
{
    const int size = static_cast<int>(m_Curve.size());
    if (size == 0)
        return Zero<T>();
    if (size == 1)
        return m_Curve[0].value;
    if (m_ClampCache.IsValid() && t >= m_ClampCache.time && t < m_ClampCache.timeEnd)
        return EvaluateCache(m_ClampCache, t);

    const float begin = m_Curve.front().time;
    const float end = m_Curve.back().time;
    // Unlike in Evaluate, t equal to end is not treated as past it; it reaches the last branch,
    // where both indices are the last key.
    if (t > end)
    {
        SetConstantCache(m_ClampCache, size - 1, end, kInfinity, m_Curve.back().value);
        return m_ClampCache.coeff[3];
    }
    if (t < begin)
    {
        SetConstantCache(m_ClampCache, 0, PreClampStart(t), begin, m_Curve.front().value);
        return m_ClampCache.coeff[3];
    }
    else
    {
        const int lhs = FindIndexForSampling(m_ClampCache, t);
        CalculateCacheData(m_ClampCache, lhs, std::min(lhs + 1, size - 1), 0.0f);
    }
    return EvaluateCache(m_ClampCache, t);
}

// Inserts in time order and returns the new index, or -1 without changing the keys if one has
// exactly this time. Indices from the insertion point on move up by one.
template <class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    const auto it = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                     [](const Keyframe& k, float time) { return k.time < time; });
    if (it != m_Curve.end() && it->time == key.time)
        return -1;
    const int index = static_cast<int>(it - m_Curve.begin());
    m_Curve.insert(it, key);
    return index;
}

// Removes the half-open range from first to last after limiting it to the curve: -3 and 2 remove
// keys 0 and 1. An empty or reversed range removes nothing.
template <class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    const int size = static_cast<int>(m_Curve.size());
    first = std::max(first, 0);
    last = std::min(last, size);
    if (first < last)
        m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::RemoveInvalidKeys()
{
    m_Curve.erase(std::remove_if(m_Curve.begin(), m_Curve.end(),
                                 // Slopes are not looked at: +infinity marks a step.
                                 [](const Keyframe& k) { return !std::isfinite(k.time) || !IsFiniteValue(k.value); }),
                  m_Curve.end());
    InvalidateCache();
}

// Slopes are value per time, so they are divided as times are multiplied: factor 2 turns slope 3
// into 1.5. A positive finite factor keeps both the key order and the infinities that mark steps.
template <class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    for (Keyframe& k : m_Curve)
    {
        k.time *= factor;
        k.inSlope = k.inSlope / factor;
        k.outSlope = k.outSlope / factor;
    }
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SmoothTangents(int index, float bias)
{
    typedef CurveTraits<T> Tr;
    const int size = static_cast<int>(m_Curve.size());
    if (size < 2 || index < 0 || index >= size)
        return;
    // The curve is treated as closed.
    const Keyframe& prev = m_Curve[index == 0 ? size - 2 : index - 1];
    const Keyframe& next = m_Curve[index == size - 1 ? 1 : index + 1];
    Keyframe& key = m_Curve[index];
    const float dtIn = key.time - prev.time;
    const float dtOut = next.time - key.time;
    T slope = key.value;
    for (int i = 0; i < Tr::kCount; ++i)
    {
        // Neighbours at nearly the same time count as slope 0 instead of being divided by. In a
        // two-key curve an end key is its own neighbour on one side and takes this path.
        const float incoming = std::fabs(dtIn) > 1e-5f ? (Tr::C(key.value, i) - Tr::C(prev.value, i)) / dtIn : 0.0f;
        const float outgoing = std::fabs(dtOut) > 1e-5f ? (Tr::C(next.value, i) - Tr::C(key.value, i)) / dtOut : 0.0f;
        // Bias 1 uses only the incoming slope, -1 only the outgoing one and 0 their average, so 2
        // and 4 give 3.
        Tr::C(slope, i) = (1.0f + bias) / 2.0f * incoming + (1.0f - bias) / 2.0f * outgoing;
    }
    // Both slopes are overwritten, so a step marked on this key is lost.
    key.inSlope = slope;
    key.outSlope = slope;
    InvalidateCache();
}

// The cache may hold a piece outside the range built under the old mode, such as a clamp interval
// reaching +infinity, and has to go with it.
template <class T>
void AnimationCurveTpl<T>::SetPreInfinity(int scriptWrapMode)
{
    m_PreInfinity = WrapModeFromScript(scriptWrapMode);
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetPostInfinity(int scriptWrapMode)
{
    m_PostInfinity = WrapModeFromScript(scriptWrapMode);
    InvalidateCache();
}

template <class T>
int AnimationCurveTpl<T>::GetPreInfinity() const
{
    return WrapModeToScript(m_PreInfinity);
}

template <class T>
int AnimationCurveTpl<T>::GetPostInfinity() const
{
    return WrapModeToScript(m_PostInfinity);
}

// Builds a key that lies on the curve between k0 and k1 with the slope the curve has there. Times
// outside the segment, beyond a small tolerance in u, take the value of the nearer end.
template <class T>
KeyframeTpl<T> KeyAtTimeInSegment(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float t)
{
    typedef CurveTraits<T> Tr;
    const float length = k1.time - k0.time;
    const float u = length != 0.0f ? (t - k0.time) / length : 0.0f;
    if (u < -1e-5f)
        return KeyframeTpl<T>(t, k0.value);
    if (u > 1.00001f)
        return KeyframeTpl<T>(t, k1.value);

    KeyframeTpl<T> key(t, k0.value);
    bool step[4];
    StepMask(k0, k1, step);
    const float u2 = u * u, u3 = u2 * u;
    for (int i = 0; i < Tr::kCount; ++i)
    {
        if (step[i])
        {
            // Infinity on both sides keeps both halves of the split segment stepping, with k0's
            // value held up to k1.
            Tr::C(key.value, i) = Tr::C(k0.value, i);
            Tr::C(key.inSlope, i) = kInfinity;
            Tr::C(key.outSlope, i) = kInfinity;
            continue;
        }
        const float p0 = Tr::C(k0.value, i), p1 = Tr::C(k1.value, i);
        const float s1 = Tr::C(k0.outSlope, i) * length, s2 = Tr::C(k1.inSlope, i) * length;
        Tr::C(key.value, i) = p0 * (2.0f * u3 - 3.0f * u2 + 1.0f) + s1 * (u3 - 2.0f * u2 + u) + s2 * (u3 - u2) + p1 * (3.0f * u2 - 2.0f * u3);
        float slope;
        if (length <= 1.7453293e-7f)
            slope = 5729578.0f;
        else
        {
            const float derivative = p0 * (6.0f * u2 - 6.0f * u) + s1 * (3.0f * u2 - 4.0f * u + 1.0f) + s2 * (3.0f * u2 - 2.0f * u) +
                                     p1 * (6.0f * u - 6.0f * u2);
            // The derivative is taken by u and is turned back into a slope per unit of time. Going
            // from 0 to 4 over length 2 with flat ends, u = 0.5 gives 6 / 2 = 3.
            slope = derivative / length;
        }
        Tr::C(key.inSlope, i) = slope;
        Tr::C(key.outSlope, i) = slope;
    }
    return key;
}

template <class T>
void CloseLoop(AnimationCurveTpl<T>& curve, float loopEnd)
{
    if (!curve.IsValid())
        return;
    // Copied by value, because AddKey may move the key storage.
    const KeyframeTpl<T> first = curve.m_Curve.front();
    curve.AddKey(KeyframeTpl<T>(loopEnd, first.value, first.outSlope, first.outSlope));
    // Smoothing comes after the insertion because the neighbours wrap round the ends. The last
    // index is the added key only if loopEnd lies after all other keys.
    curve.SmoothTangents(0, 0.0f);
    curve.SmoothTangents(curve.GetKeyCount() - 1, 0.0f);
}

void AlignLastKeyQuaternion(AnimationCurveQuat& curve)
{
    const int size = curve.GetKeyCount();
    if (size < 2)
        return;
    Quaternionf& last = curve.m_Curve[size - 1].value;
    // q and -q are the same rotation, but blending components between opposite signs takes the
    // long way round. The flip precedes the smoothing, which derives the slopes from the values.
    if (Dot(last, curve.m_Curve[size - 2].value) < 0.0f)
        last = -last;
    curve.SmoothTangents(size - 1, 0.0f);
}

// Copies the part between start and end into destination, with a key at or near each cut. It
// returns false and leaves destination alone if the source is invalid or the limited window is too
// short; destination keeps its own wrap modes.
template <class T>
bool CropCurve(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float start, float end)
{
    if (!source.IsValid())
        return false;
    // Kept from before the limiting so that a lead-in survives: with keys from 1 to 3 and a crop
    // from 0 to 2, the first key stays at 1.
    const float requestedStart = start;
    float begin, last;
    source.GetRange(begin, last);
    start = std::min(std::max(start, begin), last);
    end = std::min(std::max(end, begin), last);
    // The negated comparison also rejects a NaN start or end.
    if (!(end - start >= 0.001f))
        return false;

    const auto& keys = source.m_Curve;
    const int size = static_cast<int>(keys.size());
    typename AnimationCurveTpl<T>::KeyframeContainer out;

    auto segmentKey = [&](float t) {
        const int lhs = std::min(SegmentIndex(keys, t), size - 1);
        const int rhs = std::min(lhs + 1, size - 1);
        return KeyAtTimeInSegment(keys[lhs], keys[rhs], t);
    };

    int firstInterior, lastInterior;
    const int startKey = NearestKey(keys, start);
    // A key this close to the cut is taken over with its own slopes; a computed key beside it
    // would leave a tiny segment.
    if (std::fabs(keys[startKey].time - start) <= 0.001f)
    {
        out.push_back(keys[startKey]);
        firstInterior = startKey + 1;
    }
    else
    {
        out.push_back(segmentKey(start));
        firstInterior = static_cast<int>(UpperBoundByTime(keys, start) - keys.begin());
    }
    const int endKey = NearestKey(keys, end);
    const bool endIsKey = std::fabs(keys[endKey].time - end) <= 0.001f;
    if (endIsKey)
        lastInterior = endKey - 1;
    else
        lastInterior = static_cast<int>(std::lower_bound(keys.begin(), keys.end(), end,
                                                         [](const KeyframeTpl<T>& k, float time) { return k.time < time; }) -
                                        keys.begin()) - 1;
    for (int i = firstInterior; i <= lastInterior; ++i)
        out.push_back(keys[i]);
    if (!endIsKey)
        out.push_back(segmentKey(end));
    else if (endKey >= firstInterior)
        out.push_back(keys[endKey]);

    for (KeyframeTpl<T>& k : out)
        k.time -= requestedStart;
    destination.m_Curve = out;
    destination.RemoveInvalidKeys();
    destination.InvalidateCache();
    return destination.IsValid();
}

// Writes a scalar curve into one component of a vector or quaternion curve, so a full curve takes
// one call per component. Keys at 0 and 1 for x, then 0 and 0.5 for y, end as keys at 0, 0.5 and
// 1. The wrap modes come from component 0 alone.
template <class T>
void CombineCurve(const AnimationCurve& source, int component, const T& defaultValue, AnimationCurveTpl<T>& destination)
{
    typedef CurveTraits<T> Tr;
    typedef KeyframeTpl<T> Key;
    if (component < 0 || component >= Tr::kCount)
        return;
    if (component == 0)
    {
        destination.m_PreInfinity = source.m_PreInfinity;
        destination.m_PostInfinity = source.m_PostInfinity;
    }

    auto& dst = destination.m_Curve;
    const auto& src = source.m_Curve;
    const float kNear = 2e-6f;

    if (dst.empty())
    {
        for (const Keyframe& s : src)
        {
            Key k(s.time, defaultValue);
            Tr::C(k.value, component) = s.value;
            Tr::C(k.inSlope, component) = s.inSlope;
            Tr::C(k.outSlope, component) = s.outSlope;
            dst.push_back(k);
        }
        destination.m_RotationOrder = source.m_RotationOrder;
        destination.InvalidateCache();
        return;
    }

    // Keys at the source times the destination does not have yet.
    for (const Keyframe& s : src)
    {
        const float t = s.time;
        const int count = static_cast<int>(UpperBoundByTime(dst, t) - dst.begin());
        const int lhs = count - 1;
        const int size = static_cast<int>(dst.size());
        // Both neighbours are checked with a tolerance because AddKey refuses only exactly equal
        // times.
        if ((lhs >= 0 && std::fabs(dst[lhs].time - t) <= kNear) || (lhs + 1 < size && std::fabs(dst[lhs + 1].time - t) <= kNear))
            continue;
        Key k;
        if (size < 2)
        {
            k = dst[0];
            k.time = t;
        }
        else
        {
            // Limited so that seg + 1 exists; a time outside the keys then takes an end value from
            // KeyAtTimeInSegment.
            const int seg = std::min(std::max(lhs, 0), size - 2);
            k = KeyAtTimeInSegment(dst[seg], dst[seg + 1], t);
        }
        destination.AddKey(k);
    }

    // Component values and slopes from the source at every destination key.
    const bool sourceValid = source.IsValid();
    const int sourceSize = static_cast<int>(src.size());
    for (Key& k : dst)
    {
        // An invalid source writes these zeros at every key, not the component of defaultValue.
        float value = 0.0f, inSlope = 0.0f, outSlope = 0.0f;
        if (sourceValid && sourceSize == 1)
        {
            // A lone source key is a constant, so its own slopes are dropped.
            value = src[0].value;
        }
        else if (sourceValid)
        {
            const int lhs = SegmentIndex(src, k.time);
            const int next = std::min(lhs + 1, sourceSize - 1);
            const Keyframe* exact = nullptr;
            if (std::fabs(src[lhs].time - k.time) <= kNear)
                exact = &src[lhs];
            else if (std::fabs(src[next].time - k.time) <= kNear)
                exact = &src[next];
            // A real source key is preferred because its two slopes may differ, whereas a computed
            // one has the same slope on both sides.
            const Keyframe s = exact ? *exact : KeyAtTimeInSegment(src[lhs], src[next], k.time);
            value = s.value;
            inSlope = s.inSlope;
            outSlope = s.outSlope;
        }
        Tr::C(k.value, component) = value;
        Tr::C(k.inSlope, component) = inSlope;
        Tr::C(k.outSlope, component) = outSlope;
    }
    destination.InvalidateCache();
}

// The template bodies are in this source file, so each value type must be instantiated here; a
// further type also needs its own CurveTraits.
#define ORVAN_INSTANTIATE_CURVE(T)                                                                                    \
    template struct CurveCacheTpl<T>;                                                                                 \
    template class AnimationCurveTpl<T>;                                                                              \
    template KeyframeTpl<T> KeyAtTimeInSegment<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);                 \
    template void CloseLoop<T>(AnimationCurveTpl<T>&, float);                                                         \
    template bool CropCurve<T>(const AnimationCurveTpl<T>&, AnimationCurveTpl<T>&, float, float);

ORVAN_INSTANTIATE_CURVE(float)
ORVAN_INSTANTIATE_CURVE(Vector3f)
ORVAN_INSTANTIATE_CURVE(Quaternionf)

template void CombineCurve<Vector3f>(const AnimationCurve&, int, const Vector3f&, AnimationCurveVec3&);
template void CombineCurve<Quaternionf>(const AnimationCurve&, int, const Quaternionf&, AnimationCurveQuat&);
