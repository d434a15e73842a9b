/*
 * Measures keyframe curves and edits them. Apart from RemoveAllKeys, an edit takes the key array
 * from the curve, changes it or builds a new one, and stores it with set_keys; until then the
 * curve evaluates as before, which ClampValues relies on. Resize only works out two factors and
 * leaves the stretching to Rescale, while the single-key setters share one read, change and store
 * helper.
 */
#include "Game/Utilities/CurveUtil.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Game/Base/Errors.h"
#include "ScriptApi/Mathf.h"

namespace Game
{

namespace
{
constexpr float kCurveInf = std::numeric_limits<float>::infinity();

// The null check for the callers: once this has passed, they use the curve directly without
// another Deref.
CurveUtil::Keys KeysOf(const CurveUtil::Curve& curve) { return Deref(curve).get_keys(); }

CurveUtil::Keys ToArray(const std::vector<OrvanEngine::Keyframe>& keys)
{
    CurveUtil::Keys out = OrvanEngine::New<OrvanEngine::Array<OrvanEngine::Keyframe>>(static_cast<int32_t>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        (*out)[static_cast<int32_t>(i)] = keys[i];
    return out;
}

// The first key always replaces the sentinel; a later one only when strictly
// better.
template <class Better, class Field>
float ScanKeys(const CurveUtil::Curve& curve, float sentinel, Better better, Field field)
{
    CurveUtil::Keys keys = KeysOf(curve);
    float running = sentinel;
    for (int32_t i = 0; i < keys->Length(); ++i)
    {
        const float v = field((*keys)[i]);
        // The test for the first key lets GetMaxKeyValue start from +infinity as well: with values
        // 2 and 5 the first key sets 2, then 5 wins. Without it no value could beat that sentinel.
        if (i == 0 || better(v, running))
            running = v;
    }
    return running;
}

template <class Better>
float SampleScan(const CurveUtil::Curve& curve, int32_t samples, Better better)
{
    const OrvanEngine::AnimationCurve& c = Deref(curve);
    // A duration of 2 with 10 samples gives a step of 0.2. With 0 samples the loop below does not
    // run and the value at time 0 is the result.
    const float step = CurveUtil::GetDuration(curve) / static_cast<float>(samples);
    float running = c.Evaluate(0.0f);
    for (int32_t i = 1; i <= samples; ++i)
    {
        const float v = c.Evaluate(step * static_cast<float>(i));
        if (better(v, running))
            running = v;
    }
    return running;
}

template <class Edit>
void EditKey(const CurveUtil::Curve& curve, int32_t index, Edit edit)
{
    CurveUtil::Keys keys = KeysOf(curve);
    edit((*keys)[index]);
    curve->set_keys(keys);
}
} // namespace

float CurveUtil::GetStartTime(const Curve& curve)
{
    return ScanKeys(curve, kCurveInf, [](float v, float r) { return v < r; }, [](const OrvanEngine::Keyframe& k) { return k.m_Time; });
}
float CurveUtil::GetEndTime(const Curve& curve)
{
    return ScanKeys(curve, -kCurveInf, [](float v, float r) { return v > r; }, [](const OrvanEngine::Keyframe& k) { return k.m_Time; });
}
float CurveUtil::GetMinKeyValue(const Curve& curve)
{
    return ScanKeys(curve, kCurveInf, [](float v, float r) { return v < r; }, [](const OrvanEngine::Keyframe& k) { return k.m_Value; });
}
float CurveUtil::GetMaxKeyValue(const Curve& curve)
{
    return ScanKeys(curve, kCurveInf, [](float v, float r) { return v > r; }, [](const OrvanEngine::Keyframe& k) { return k.m_Value; });
}
float CurveUtil::SampleMin(const Curve& curve, int32_t samples)
{
    return SampleScan(curve, samples, [](float v, float r) { return v < r; });
}
float CurveUtil::SampleMax(const Curve& curve, int32_t samples)
{
    return SampleScan(curve, samples, [](float v, float r) { return v > r; });
}

float CurveUtil::EvaluateNormalized(const Curve& curve, float t)
{
    const float start = GetStartTime(curve);
    const float end = GetEndTime(curve);
    // Keys from time 2 to time 6 and t = 0.25 evaluate the curve at time 3.
    return curve->Evaluate(OrvanEngine::Mathf::Lerp(start, end, t));
}

void CurveUtil::Rescale(const Curve& curve, float timeFactor, float valueFactor)
{
    Keys keys = KeysOf(curve);
    // Without keys the measures below would be infinite, so the empty array goes straight back.
    if (keys->Length() == 0)
    {
        curve->set_keys(keys);
        return;
    }
    const float start = GetStartTime(curve);
    const float end = GetEndTime(curve);
    const float low = GetMinKeyValue(curve);
    const float high = GetMaxKeyValue(curve);
    // Without a span the fraction would be 0/0 and every key NaN.
    const bool scaleTime = timeFactor != 1.0f && end - start != 0.0f;
    const bool scaleValue = valueFactor != 1.0f && high - low != 0.0f;
    for (OrvanEngine::Keyframe& k : *keys)
    {
        // Keys from 1 to 5 and a factor of 2: the key at 3 has the fraction 0.5 and moves to
        // Lerp(1, 9, 0.5) = 5, while the first key stays at 1.
        if (scaleTime)
            k.m_Time = OrvanEngine::Mathf::Lerp(start, start + (end - start) * timeFactor, (k.m_Time - start) / (end - start));
        if (scaleValue)
            k.m_Value = OrvanEngine::Mathf::Lerp(low, low + (high - low) * valueFactor, (k.m_Value - low) / (high - low));
    }
    curve->set_keys(keys);
}

void CurveUtil::Resize(const Curve& curve, float targetDuration, float targetHeight)
{
    const float span = GetEndTime(curve) - GetStartTime(curve);
    // Sampled rather than read from the keys, so a curve that swings beyond its key values between
    // two keys counts with that swing where a sample meets it.
    const float height = SampleMax(curve, 10) - SampleMin(curve, 10);
    // A span of 2 and a target of 5 give the factor 2.5. A curve without keys has the span
    // -infinity, which isfinite turns away; the factor 1 then tells Rescale to leave the axis
    // alone.
    const float timeFactor = span != 0.0f && std::isfinite(span) ? targetDuration / span : 1.0f;
    const float valueFactor = height != 0.0f && std::isfinite(height) ? targetHeight / height : 1.0f;
    Rescale(curve, timeFactor, valueFactor);
}

void CurveUtil::Reverse(const Curve& curve)
{
    const float start = GetStartTime(curve);
    const float end = GetEndTime(curve);
    Keys keys = KeysOf(curve);
    std::vector<OrvanEngine::Keyframe> mirrored;
    mirrored.reserve(static_cast<size_t>(keys->Length()));
    // Walking from the last key to the first keeps the mirrored times in rising order when the old
    // ones were.
    for (int32_t i = keys->Length() - 1; i >= 0; --i)
    {
        const OrvanEngine::Keyframe& k = (*keys)[i];
        // On a span from 1 to 5 the key at 2 lands at 5 - (2 - 1) = 4. Its right side becomes its
        // left side, hence the swapped tangents, and time running backwards turns the sign of each
        // slope.
        mirrored.emplace_back(end - (k.m_Time - start), k.m_Value, -k.m_OutTangent, -k.m_InTangent);
    }
    curve->set_keys(ToArray(mirrored));
}

void CurveUtil::Append(const Curve& curve, const Keys& extra)
{
    Keys keys = KeysOf(curve);
    std::vector<OrvanEngine::Keyframe> list(keys->begin(), keys->end());
    if (list.empty())
        ThrowArgumentOutOfRange("Index was out of range. Must be non-negative and less than the size of the collection.");
    // Read before the loop, because back() changes with each push_back and the shifts would add
    // up. With the last key at 3, an extra key at 0.5 lands at 3.5.
    const float t0 = list.back().m_Time;
    for (OrvanEngine::Keyframe& k : Deref(extra))
    {
        k.m_Time += t0;
        list.push_back(k);
    }
    curve->set_keys(ToArray(list));
}

void CurveUtil::ClampValues(const Curve& curve, bool flatten, float minimum, float maximum)
{
    Keys keys = KeysOf(curve);
    std::vector<OrvanEngine::Keyframe> out;
    out.reserve(static_cast<size_t>(keys->Length()));
    // Tells the next key that the segment leading into it left the band, so that its in tangent is
    // flattened too.
    bool carry = false;
    for (int32_t i = 0; i < keys->Length(); ++i)
    {
        OrvanEngine::Keyframe k = (*keys)[i];
        if (k.m_Value > maximum)
            k.m_Value = maximum;
        else if (k.m_Value < minimum)
            k.m_Value = minimum;
        if (carry)
            k.m_InTangent = 0.0f;
        carry = false;
        // The last key begins no segment, so its out tangent is left alone.
        if (flatten && i + 1 < keys->Length())
        {
            // The curve itself is stored back only at the end: these samples
            // see it as it was.
            OrvanEngine::Ref<OrvanEngine::Array<float>> samples = Sample(curve, 3, (*keys)[i].m_Time, (*keys)[i + 1].m_Time);
            // A segment from time 0 to 3 is sampled at 1, 2 and 3. The third sample falls on the
            // next key with its value before clamping, so a next key outside the band flattens the
            // segment as well.
            for (float s : *samples)
                if (s > maximum || s < minimum)
                {
                    k.m_OutTangent = 0.0f;
                    carry = true;
                    break;
                }
        }
        out.push_back(k);
    }
    curve->set_keys(ToArray(out));
}

OrvanEngine::Ref<OrvanEngine::Array<float>> CurveUtil::Sample(const Curve& curve, int32_t n, float from, float to)
{
    const OrvanEngine::AnimationCurve& c = Deref(curve);
    if (n < 0)
        ThrowOverflow();
    OrvanEngine::Ref<OrvanEngine::Array<float>> out = OrvanEngine::New<OrvanEngine::Array<float>>(n);
    // Four samples from 0 to 2 lie at 0.5, 1, 1.5 and 2. The division happens only inside the
    // loop, so n = 0 simply gives an empty array.
    for (int32_t i = 0; i < n; ++i)
        (*out)[i] = c.Evaluate(from + (to - from) / static_cast<float>(n) * static_cast<float>(i + 1));
    return out;
}

void CurveUtil::SetKeyTangents(const Curve& curve, int32_t index, float inTangent, float outTangent)
{
    EditKey(curve, index, [&](OrvanEngine::Keyframe& k) {
        k.m_InTangent = inTangent;
        k.m_OutTangent = outTangent;
    });
}
void CurveUtil::SetKeyValue(const Curve& curve, int32_t index, float value)
{
    EditKey(curve, index, [&](OrvanEngine::Keyframe& k) { k.m_Value = value; });
}
void CurveUtil::SetKeyTime(const Curve& curve, int32_t index, float time)
{
    EditKey(curve, index, [&](OrvanEngine::Keyframe& k) { k.m_Time = time; });
}

OrvanEngine::Keyframe CurveUtil::GetFirstKey(const Curve& curve)
{
    Keys keys = KeysOf(curve);
    return (*keys)[0];
}
OrvanEngine::Keyframe CurveUtil::GetLastKey(const Curve& curve)
{
    Keys keys = KeysOf(curve);
    return (*keys)[keys->Length() - 1];
}
int32_t CurveUtil::GetLastKeyIndex(const Curve& curve) { return KeysOf(curve)->Length() - 1; }
int32_t CurveUtil::FindLastKeyIndex(const Curve& curve)
{
    Keys keys = KeysOf(curve);
    int32_t last = 0;
    for (int32_t i = 0; i < keys->Length(); ++i)
    {
        [[maybe_unused]] const float time = (*keys)[i].m_Time;
        last = i;
    }
    return last;
}
void CurveUtil::RemoveAllKeys(const Curve& curve)
{
    // Read once before the loop, since the length shrinks with each removal: testing the live
    // length with five keys would stop after three.
    const int32_t count = Deref(curve).get_length();
    for (int32_t i = 0; i < count; ++i)
        curve->RemoveKey(0);
}
} // namespace Game
