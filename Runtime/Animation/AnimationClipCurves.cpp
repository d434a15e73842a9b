// Run-time curve editing of legacy clips: a float curve per property, and the
// x, y, z (and w) of transform properties merged into the clip's vector and
// quaternion curves one component at a time.
#include <algorithm>
#include <cmath>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Core/Log/Log.h"

namespace
{
namespace clipcurveedit
{
// The last branch takes every index not named before it, so i must stay within 0 to 2 here and 0
// to 3 for a quaternion.
float& Component(Vector3f& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
float& Component(Quaternionf& q, int i) { return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w; }

// Two microseconds: keys at 0.5 and 0.500001 count as one, keys at 0.5 and 0.50001 stay apart.
constexpr float kSameTime = 0.000002f;

bool StartsWith(const core::string& s, const char* prefix)
{
    const size_t n = std::char_traits<char>::length(prefix);
    return s.size() >= n && std::equal(prefix, prefix + n, s.begin());
}

// The value and slope of F at t: its key's when one lies within kSameTime.
void SampleFloatForMerge(const AnimationCurve& f, float t, float& value, float& in, float& out)
{
    // A key's slopes are taken as stored. Its in and out slopes may differ, which a difference
    // taken across the key would blur into one number. The first key within the tolerance wins.
    for (int k = 0; k < f.GetKeyCount(); ++k)
        if (std::fabs(f.GetKey(k).time - t) <= kSameTime)
        {
            value = f.GetKey(k).value;
            in = f.GetKey(k).inSlope;
            out = f.GetKey(k).outSlope;
            return;
        }
    value = f.EvaluateWithoutCache(t);
    const float h = 1e-4f;
    // Between keys the slope is a central difference over 0.0002 seconds: a line rising 2 per
    // second changes by 0.0004 across it, which gives 2. One slope serves both sides, and a
    // difference that is not finite becomes flat.
    const float d = (f.EvaluateWithoutCache(t + h) - f.EvaluateWithoutCache(t - h)) / (2 * h);
    in = out = std::isfinite(d) ? d : 0.0f;
}

// Replaces one component of V by F. An empty V takes F's keys; otherwise V gets the union of both
// key times. With V at 0 and 1 and F at 0 and 0.5, V ends with keys at 0, 0.5 and 1, and F is
// sampled at 1. No key of V is removed.
template <class T>
void MergeComponent(AnimationCurveTpl<T>& v, const AnimationCurve& f, int component, const T& defaults)
{
    if (v.GetKeyCount() == 0)
    {
        for (int k = 0; k < f.GetKeyCount(); ++k)
        {
            const Keyframe& fk = f.GetKey(k);
            KeyframeTpl<T> key(fk.time, defaults);
            Component(key.value, component) = fk.value;
            Component(key.inSlope, component) = fk.inSlope;
            Component(key.outSlope, component) = fk.outSlope;
            v.m_Curve.push_back(key);
        }
        v.m_RotationOrder = f.m_RotationOrder;
    }
    else
    {
        // Keys where F has them and V lacks them, V's own value there.
        for (int k = 0; k < f.GetKeyCount(); ++k)
        {
            const float t = f.GetKey(k).time;
            // Needs V sorted by time. The search starts kSameTime early so that a key just before
            // t is found too: for t = 1.000001 a search from t itself would pass the key at 1 and
            // insert a second one.
            const auto at = std::lower_bound(v.m_Curve.begin(), v.m_Curve.end(), t - kSameTime,
                                             [](const KeyframeTpl<T>& key, float time) { return key.time < time; });
            if (at != v.m_Curve.end() && std::fabs(at->time - t) <= kSameTime)
                continue;
            // Outside V's range there is no segment to split, so the end key's value is held.
            // Inserting at `at` keeps the order but invalidates iterators, so the position is
            // searched again for the next key of F.
            KeyframeTpl<T> key;
            if (at == v.m_Curve.begin())
                key = KeyframeTpl<T>(t, v.m_Curve.front().value);
            else if (at == v.m_Curve.end())
                key = KeyframeTpl<T>(t, v.m_Curve.back().value);
            else
                key = KeyAtTimeInSegment(*(at - 1), *at, t);
            v.m_Curve.insert(at, key);
        }
        // Old keys are sampled as well as inserted ones: F replaces this component throughout,
        // slopes included.
        for (int k = 0; k < v.GetKeyCount(); ++k)
        {
            KeyframeTpl<T>& key = v.GetKey(k);
            SampleFloatForMerge(f, key.time, Component(key.value, component), Component(key.inSlope, component), Component(key.outSlope, component));
        }
    }
    // One pair of wrap modes serves the whole vector, and the x curve decides it; merging y, z or
    // w leaves it alone.
    if (component == 0)
    {
        v.m_PreInfinity = f.m_PreInfinity;
        v.m_PostInfinity = f.m_PostInfinity;
    }
    v.InvalidateCache();
}

template <class Curve>
Curve* FindByPath(std::vector<Curve>& curves, const core::string& path)
{
    for (Curve& c : curves)
        if (c.path == path)
            return &c;
    return nullptr;
}
} // namespace clipcurveedit
} // namespace

// Sets, replaces or, with a null curve, removes one curve. Refused requests and removals that find
// nothing return early, so ClipWasModified is not called for them.
void AnimationClip::SetCurve(const core::string& path, int32_t classID, int32_t script, const core::string& property, const AnimationCurve* curve,
                             bool notify)
{
    using namespace clipcurveedit;
    if (!IsLegacy())
    {
        ErrorString("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips");
        return;
    }
    if (classID == -1)
    {
        ErrorString("Can't assign curve because the type does not inherit from Component.");
        return;
    }
    // The first four values index the rows of kFullNames and kRemoveTexts, so their order must
    // match; kFloat has no row and is handled before those tables are used.
    enum Target
    {
        kRotation,
        kEuler,
        kPosition,
        kScale,
        kFloat
    };
    const bool transform = classID == 4 || classID == 224;
    // What matches no prefix stays a plain float curve. Position merges for classID 4 alone: the
    // same property on 224 is kept as a float curve.
    Target target = kFloat;
    if (transform && (StartsWith(property, "m_LocalRotation") || StartsWith(property, "localRotation")))
        target = kRotation;
    else if (transform && (StartsWith(property, "m_LocalEuler") || StartsWith(property, "localEuler")))
        target = kEuler;
    else if (classID == 4 && (StartsWith(property, "m_LocalPosition") || StartsWith(property, "localPosition")))
        target = kPosition;
    else if (transform && (StartsWith(property, "m_LocalScale") || StartsWith(property, "localScale")))
        target = kScale;

    if (target == kFloat)
    {
        auto found = std::find_if(m_FloatCurves.begin(), m_FloatCurves.end(), [&](const FloatCurve& c) {
            return c.classID == classID && c.path == path && c.attribute == property && c.script == script;
        });
        if (!curve)
        {
            if (found == m_FloatCurves.end())
                return;
            m_FloatCurves.erase(found);
        }
        else if (found != m_FloatCurves.end())
        {
            found->curve = *curve;
            found->curve.InvalidateCache();
        }
        else
        {
            FloatCurve c;
            c.path = path;
            c.attribute = property;
            c.classID = classID;
            c.script = script;
            c.curve = *curve;
            c.curve.InvalidateCache();
            m_FloatCurves.push_back(c);
        }
    }
    else
    {
        static const char* const kFullNames[4][2] = {
            {"m_LocalRotation", "localRotation"}, {"m_LocalEuler", "localEuler"}, {"m_LocalPosition", "localPosition"}, {"m_LocalScale", "localScale"}};
        static const char* const kRemoveTexts[4][2] = {
            {"Can't remove individual animation rotation curve ", " you must remove the entire animation curve with m_LocalRotation."},
            {"Can't remove individual rotation animation curve ", " you must remove the entire animation curve with m_LocalEuler."},
            {"Can't remove individual position animation curve ", " you must remove the entire animation curve with m_LocalPosition."},
            {"Can't remove individual scale animation curve ", " you must remove the entire animation curve with m_LocalScale."}};
        if (!curve)
        {
            // The components share their keys, so one cannot be taken out: "m_LocalPosition"
            // removes the curve, "m_LocalPosition.x" is refused with an error.
            if (property != kFullNames[target][0] && property != kFullNames[target][1])
            {
                ErrorString((core::string(kRemoveTexts[target][0]) + property + kRemoveTexts[target][1]).c_str());
                return;
            }
            bool removed = false;
            const auto erase = [&](auto& curves) {
                auto it = std::find_if(curves.begin(), curves.end(), [&](const auto& c) { return c.path == path; });
                if (it != curves.end())
                    curves.erase(it), removed = true;
            };
            if (target == kRotation)
                erase(m_RotationCurves);
            else
                erase(target == kEuler ? m_EulerCurves : target == kPosition ? m_PositionCurves : m_ScaleCurves);
            if (!removed)
                return;
        }
        else
        {
            const char last = property.empty() ? '\0' : property[property.size() - 1];
            // "localScale.y" gives 1. A w counts for rotations only, and a bare "localScale" ends
            // in e and gives -1.
            const int component = last == 'x' ? 0 : last == 'y' ? 1 : last == 'z' ? 2 : (last == 'w' && target == kRotation) ? 3 : -1;
            const auto newCurve = [&](auto& c) {
                c.path = path;
                c.curve.m_PreInfinity = kWrapClamp;
                c.curve.m_PostInfinity = kWrapClamp;
                c.curve.m_RotationOrder = 4;
            };
            if (target == kRotation)
            {
                QuaternionCurve* q = FindByPath(m_RotationCurves, path);
                if (!q)
                {
                    m_RotationCurves.emplace_back();
                    newCurve(m_RotationCurves.back());
                    q = &m_RotationCurves.back();
                }
                // The default is all zeros, not the identity, so with x alone set the keys are not
                // unit rotations until the other components follow.
                if (component >= 0)
                    MergeComponent(q->curve, *curve, component, Quaternionf(0, 0, 0, 0));
            }
            else
            {
                std::vector<Vector3Curve>& curves = target == kEuler ? m_EulerCurves : target == kPosition ? m_PositionCurves : m_ScaleCurves;
                Vector3Curve* v = FindByPath(curves, path);
                if (!v)
                {
                    curves.emplace_back();
                    newCurve(curves.back());
                    v = &curves.back();
                }
                // A scale axis without a curve of its own stays at 1, so the object is not
                // flattened along it.
                if (component >= 0)
                    MergeComponent(v->curve, *curve, component, target == kScale ? Vector3f(1, 1, 1) : Vector3f(0, 0, 0));
            }
            if (component < 0)
                ErrorString((core::string("Can't assign curve because ") + property + " is not a valid Transform property.").c_str());
        }
    }
    if (notify)
        ClipWasModified();
}
