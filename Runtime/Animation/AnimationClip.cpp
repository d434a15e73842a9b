#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Animation/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/GameObject/ObjectReferenceTransfer.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
namespace clipfields
{
template <class TransferFunction>
void TransferValue(TransferFunction& transfer, float& v, const char* name)
{
    transfer.Transfer(v, name);
}
template <class TransferFunction>
void TransferValue(TransferFunction& transfer, Vector3f& v, const char* name)
{
    Vector3fField field{v};
    transfer.Transfer(field, name);
}
template <class TransferFunction>
void TransferValue(TransferFunction& transfer, Quaternionf& v, const char* name)
{
    QuaternionfField field{v};
    transfer.Transfer(field, name);
}

// One stored key: time, then value, in- and out-slope of the curve's type.
template <class T>
struct KeyField
{
    KeyframeTpl<T> key;
    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(key.time, "time");
        TransferValue(transfer, key.value, "value");
        TransferValue(transfer, key.inSlope, "inSlope");
        TransferValue(transfer, key.outSlope, "outSlope");
    }
};

// The stored form of a curve; the evaluation caches are never stored and reset after a read.
template <class T>
struct CurveField
{
    AnimationCurveTpl<T>& curve;
    static const char* GetTypeString() { return "AnimationCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        std::vector<KeyField<T>> keys;
        if constexpr (TransferFunction::kIsWriting)
            for (int i = 0; i < curve.GetKeyCount(); ++i)
                keys.push_back(KeyField<T>{curve.GetKey(i)});
        transfer.Transfer(keys, "m_Curve", kHiddenFieldFlag);
        transfer.Transfer(curve.m_PreInfinity, "m_PreInfinity", kHiddenFieldFlag);
        transfer.Transfer(curve.m_PostInfinity, "m_PostInfinity", kHiddenFieldFlag);
        transfer.Transfer(curve.m_RotationOrder, "m_RotationOrder", kHiddenFieldFlag);
        if constexpr (TransferFunction::kIsReading)
        {
            curve.m_Curve.clear();
            for (const KeyField<T>& k : keys)
                curve.m_Curve.push_back(k.key);
            curve.InvalidateCache();
        }
    }
};

template <class T>
bool Finite(const T& v);
template <>
bool Finite(const float& v)
{
    return std::isfinite(v);
}
template <>
bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
template <>
bool Finite(const Quaternionf& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Slopes may be infinite (a step); times and values may not.
template <class T>
const char* CheckKeys(const AnimationCurveTpl<T>& curve)
{
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        const KeyframeTpl<T>& k = curve.GetKey(i);
        if (!std::isfinite(k.time) || !Finite(k.value))
            return "a key time or value is not a finite number";
        if (i > 0 && !(k.time > curve.GetKey(i - 1).time))
            return "key times are not increasing";
    }
    return nullptr;
}

template <class T>
float LastKeyTime(const AnimationCurveTpl<T>& curve)
{
    return curve.GetKeyCount() > 0 ? curve.GetKey(curve.GetKeyCount() - 1).time : 0.0f;
}

template <class Curves>
void DropBadCurves(AnimationClip& clip, Curves& curves)
{
    for (size_t i = 0; i < curves.size();)
        if (const char* problem = CheckKeys(curves[i].curve))
        {
            ErrorStringObject(FormatString("Animation clip '%s': the curve on '%s' is not used: %s.", clip.GetName(), curves[i].path.c_str(), problem)
                                  .c_str(),
                              clip.GetInstanceID());
            curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
}

// A zero quaternion from damaged keys becomes the identity, never NaN.
Quaternionf NormalizedRotation(const Quaternionf& q)
{
    const float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return m > 1e-6f ? Quaternionf(q.x / m, q.y / m, q.z / m, q.w / m) : Quaternionf(0, 0, 0, 1);
}

Transform* FindBelow(Transform& root, const core::string& path) { return path.empty() ? &root : root.Find(path.c_str()); }
} // namespace clipfields
} // namespace

const char* CheckCurveKeys(const AnimationCurve& curve) { return clipfields::CheckKeys(curve); }
const char* CheckCurveKeys(const AnimationCurveVec3& curve) { return clipfields::CheckKeys(curve); }
const char* CheckCurveKeys(const AnimationCurveQuat& curve) { return clipfields::CheckKeys(curve); }

template <class TransferFunction>
void QuaternionCurve::Transfer(TransferFunction& transfer)
{
    clipfields::CurveField<Quaternionf> field{curve};
    transfer.Transfer(field, "curve");
    transfer.Transfer(path, "path");
}

template <class TransferFunction>
void Vector3Curve::Transfer(TransferFunction& transfer)
{
    clipfields::CurveField<Vector3f> field{curve};
    transfer.Transfer(field, "curve");
    transfer.Transfer(path, "path");
}

template <class TransferFunction>
void FloatCurve::Transfer(TransferFunction& transfer)
{
    clipfields::CurveField<float> field{curve};
    transfer.Transfer(field, "curve");
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.Transfer(classID, "classID");
}

template <class TransferFunction>
void AnimationEvent::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(functionName, "functionName");
    transfer.Transfer(data, "data");
    transfer.Transfer(floatParameter, "floatParameter");
    transfer.Transfer(intParameter, "intParameter");
    transfer.Transfer(messageOptions, "messageOptions");
}

AnimationClip::AnimationClip(MemoryLabel label, ObjectCreationMode mode) : Motion(label, mode) {}

AnimationClip::~AnimationClip() { CleanupBeforeDestroy(); }

void AnimationClip::CleanupBeforeDestroy()
{
    // The states forget the clip before it goes: none keeps a pointer to it.
    std::vector<AnimationState*> states;
    states.swap(m_States);
    for (AnimationState* state : states)
        state->OnClipChanged(nullptr);
    Super::CleanupBeforeDestroy();
}

void AnimationClip::AddState(AnimationState* state)
{
    if (std::find(m_States.begin(), m_States.end(), state) == m_States.end())
        m_States.push_back(state);
}

void AnimationClip::RemoveState(AnimationState* state) { m_States.erase(std::remove(m_States.begin(), m_States.end(), state), m_States.end()); }

void AnimationClip::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    ClipWasModified();
}

void AnimationClip::ClipWasModified()
{
    m_RangeFirst = INFINITY;
    m_RangeLast = -INFINITY;
    // A copy: a state told may leave the list.
    const std::vector<AnimationState*> states = m_States;
    for (AnimationState* state : states)
        state->OnClipChanged(this);
}

void AnimationClip::GetRange(float& first, float& last) const
{
    if (!(m_RangeFirst == INFINITY && m_RangeLast == -INFINITY))
    {
        first = m_RangeFirst;
        last = m_RangeLast;
        return;
    }
    float f = INFINITY, l = -INFINITY;
    const auto take = [&](float a, float b) {
        f = std::min(f, a);
        l = std::max(l, b);
    };
    float a = 0, b = 0;
    for (const QuaternionCurve& c : m_RotationCurves)
        c.curve.GetRange(a, b), take(a, b);
    for (const std::vector<Vector3Curve>* curves : {&m_EulerCurves, &m_PositionCurves, &m_ScaleCurves})
        for (const Vector3Curve& c : *curves)
            c.curve.GetRange(a, b), take(a, b);
    for (const FloatCurve& c : m_FloatCurves)
        c.curve.GetRange(a, b), take(a, b);
    if (!m_Events.empty())
    {
        if (std::isfinite(m_Events.front().time))
            f = std::min(f, m_Events.front().time);
        if (std::isfinite(m_Events.back().time))
            l = std::max(l, m_Events.back().time);
    }
    if (f == INFINITY && l == -INFINITY)
        f = 0, l = 1;
    m_RangeFirst = f;
    m_RangeLast = l;
    first = f;
    last = l;
}

void AnimationClip::ClearCurves()
{
    m_RotationCurves.clear();
    m_EulerCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    ClipWasModified();
}

template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    if constexpr (TransferFunction::kIsRemapping)
        return;
    else
    {
        transfer.Transfer(m_Legacy, "m_Legacy");
        transfer.Transfer(m_Compressed, "m_Compressed", kNotEditableFlag);
        transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kNotEditableFlag);
        transfer.Align();
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHiddenFieldFlag);
        transfer.Transfer(m_EulerCurves, "m_EulerCurves", kHiddenFieldFlag);
        transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHiddenFieldFlag);
        transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHiddenFieldFlag);
        transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHiddenFieldFlag);
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
        transfer.Transfer(m_Events, "m_Events", kHiddenFieldFlag);
        if constexpr (TransferFunction::kIsReading)
        {
            CheckConsistency();
            m_RangeFirst = INFINITY;
            m_RangeLast = -INFINITY;
        }
    }
}

ORVAN_IMPLEMENT_SERIALIZE(AnimationClip)

void AnimationClip::CheckConsistency()
{
    Super::CheckConsistency();
    clipfields::DropBadCurves(*this, m_RotationCurves);
    clipfields::DropBadCurves(*this, m_EulerCurves);
    clipfields::DropBadCurves(*this, m_PositionCurves);
    clipfields::DropBadCurves(*this, m_ScaleCurves);
    clipfields::DropBadCurves(*this, m_FloatCurves);
    if (!std::isfinite(m_SampleRate) || !(m_SampleRate > 0))
        m_SampleRate = 60.0f;
    // Events out of order or at no time would fire wrongly or never.
    for (size_t i = 0; i < m_Events.size();)
        if (!std::isfinite(m_Events[i].time) || m_Events[i].functionName.empty())
            m_Events.erase(m_Events.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    std::stable_sort(m_Events.begin(), m_Events.end(), [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

float AnimationClip::GetLength() const
{
    float length = 0;
    for (const QuaternionCurve& c : m_RotationCurves)
        length = std::max(length, clipfields::LastKeyTime(c.curve));
    for (const std::vector<Vector3Curve>* curves : {&m_EulerCurves, &m_PositionCurves, &m_ScaleCurves})
        for (const Vector3Curve& c : *curves)
            length = std::max(length, clipfields::LastKeyTime(c.curve));
    for (const FloatCurve& c : m_FloatCurves)
        length = std::max(length, clipfields::LastKeyTime(c.curve));
    return length;
}

void AnimationClip::SampleTransforms(Transform& root, float time) const
{
    std::vector<InstanceID> bound;
    BindTransforms(root, bound);
    SampleTransforms(bound, time);
}

void AnimationClip::BindTransforms(Transform& root, std::vector<InstanceID>& bound) const
{
    bound.clear();
    bound.reserve(GetTransformCurveCount());
    const auto bind = [&](const core::string& path) {
        Transform* t = clipfields::FindBelow(root, path);
        bound.push_back(t ? t->GetInstanceID() : 0);
    };
    for (const QuaternionCurve& c : m_RotationCurves)
        bind(c.path);
    for (const std::vector<Vector3Curve>* curves : {&m_EulerCurves, &m_PositionCurves, &m_ScaleCurves})
        for (const Vector3Curve& c : *curves)
            bind(c.path);
}

void AnimationClip::SampleTransforms(const std::vector<InstanceID>& bound, float time) const
{
    if (bound.size() != GetTransformCurveCount())
        return;
    size_t next = 0;
    const auto target = [&]() -> Transform* {
        const InstanceID id = bound[next++];
        return id ? dynamic_cast<Transform*>(FindObjectByInstanceID(id)) : nullptr;
    };
    for (const QuaternionCurve& c : m_RotationCurves)
        if (Transform* t = target(); t && c.curve.GetKeyCount() > 0)
            t->SetLocalRotation(clipfields::NormalizedRotation(c.curve.EvaluateClamp(time)));
    for (const Vector3Curve& c : m_EulerCurves)
        if (Transform* t = target(); t && c.curve.GetKeyCount() > 0)
            t->SetLocalEulerAngles(c.curve.EvaluateClamp(time), c.curve.m_RotationOrder);
    for (const Vector3Curve& c : m_PositionCurves)
        if (Transform* t = target(); t && c.curve.GetKeyCount() > 0)
            t->SetLocalPosition(c.curve.EvaluateClamp(time));
    for (const Vector3Curve& c : m_ScaleCurves)
        if (Transform* t = target(); t && c.curve.GetKeyCount() > 0)
            t->SetLocalScale(c.curve.EvaluateClamp(time));
}
