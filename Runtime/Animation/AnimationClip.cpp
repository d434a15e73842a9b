/*
 * Stores an animation clip's curves, events and muscle clip, and samples its transform curves onto
 * a hierarchy. A read fills the fields and drops bad data in CheckConsistency; AwakeAfterLoad then
 * calls ClipWasModified, which tells the clip's users and states to bind again. GetRange and
 * GetLength cache their results until the curves change. BindTransforms and SampleTransforms walk
 * the curves in the same order, and the event walk relies on events sorted by time.
 */
#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Animation/AnimationClipCompression.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Rozezaz/ClipSampling.h"
#include "Runtime/Animation/Rozezaz/MuscleClip.h"
#include "Runtime/Animation/Rozezaz/ValueNames.h"
#include "Runtime/Objects/MessageHandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/GameObject/ObjectReferenceTransfer.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
namespace clipfields
{
// These overloads give KeyField one body for all three value types: floats go to the transfer
// directly, vectors and quaternions through their field wrappers.
template <class TransferFunction>
void TransferValue(TransferFunction& transfer, float& v, const char* name)
{
    transfer.Transfer(v, name);
}
template <class TransferFunction>
void TransferValue(TransferFunction& transfer, Vector3f& v, const char* name)
{
    // Nothing is copied back after the transfer, so a read relies on the wrapper writing through
    // to v.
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
        // Keys pass through a temporary list: a write fills it from the curve, a read leaves it
        // empty for the transfer to fill.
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
            // The old keys are replaced, not added to, so reading into a clip that already has
            // curves does not mix the two.
            curve.m_Curve.clear();
            for (const KeyField<T>& k : keys)
                curve.m_Curve.push_back(k.key);
            // Cached evaluation data was worked out from the former keys and would give wrong
            // values for the new ones.
            curve.InvalidateCache();
        }
    }
};

// Declared without a general body: only the three specializations below exist, so a curve of
// another value type does not link.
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
        // Equal times fail as well: keys at 0, 0.5 and 0.5 are refused at the third. The earlier
        // time has already been found finite, so the comparison is meaningful.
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
    // The index moves on only when a curve is kept; after an erase the next curve has slid into
    // place i and would otherwise be skipped.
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
    // (0, 0, 0, 2) has length 2 and becomes (0, 0, 0, 1). A length that is not a number fails the
    // comparison too and gives the identity.
    const float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return m > 1e-6f ? Quaternionf(q.x / m, q.y / m, q.z / m, q.w / m) : Quaternionf(0, 0, 0, 1);
}

// An empty path means the root itself, which a search among its children would not find. The
// result can be null.
Transform* FindBelow(Transform& root, const core::string& path) { return path.empty() ? &root : root.Find(path.c_str()); }

// Refers to the clip's own lists, so both branches of AnimationClip::Transfer can pass them under
// the same stored names without copying.
struct ClipBindingConstantField
{
    std::vector<GenericBinding>& bindings;
    std::vector<PPtr<Object>>& mapping;
    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bindings, "genericBindings");
        transfer.Transfer(mapping, "pptrCurveMapping");
    }
};

struct BoundsField
{
    AABB& bounds;
    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Vector3fField center{bounds.m_Center};
        Vector3fField extent{bounds.m_Extent};
        transfer.Transfer(center, "m_Center");
        transfer.Transfer(extent, "m_Extent");
    }
};
// A generic clip's root curves were once named after the motion.
void RenameMotionCurvesToRoot(std::vector<FloatCurve>& curves)
{
    static const char* const kRenames[][2] = {{"MotionT.x", "RootT.x"}, {"MotionT.y", "RootT.y"}, {"MotionT.z", "RootT.z"}, {"MotionQ.x", "RootQ.x"},
                                              {"MotionQ.y", "RootQ.y"}, {"MotionQ.z", "RootQ.z"}, {"MotionQ.w", "RootQ.w"}};
    constexpr int32_t kAnimatorClassID = 95;
    for (FloatCurve& c : curves)
        if (c.classID == kAnimatorClassID)
            for (const auto& rename : kRenames)
                if (c.attribute == rename[0])
                {
                    c.attribute = rename[1];
                    break;
                }
}

// One binding a transform channel (position, rotation, scale: several values each) or a float.
void AppendBindingsOfValueList(const rozezaz::animation::ClipMuscleConstant* muscle, std::vector<GenericBinding>& bindings)
{
    // Each link on the way to the list can be null, and a clip without one simply adds no
    // bindings.
    if (!muscle || muscle->m_Clip.IsNull() || muscle->m_Clip->m_Binding.IsNull())
        return;
    const rozezaz::animation::ValueArrayConstant& values = *muscle->m_Clip->m_Binding;
    if (values.m_Count == 0 || values.m_ValueArray.IsNull())
        return;
    const uint32_t position = rozezaz::ValueNameID(rozezaz::kPositionXName);
    const uint32_t rotation = rozezaz::ValueNameID(rozezaz::kQuaternionXName);
    const uint32_t scale = rozezaz::ValueNameID(rozezaz::kScaleXName);
    constexpr uint16_t kTransformClassID = 4, kAnimatorClassID = 95;
    for (uint32_t i = 0; i < values.m_Count;)
    {
        const rozezaz::animation::ValueConstant& v = values.m_ValueArray[i];
        GenericBinding b;
        uint32_t skip = 1;
        if (v.m_TypeID == position || v.m_TypeID == rotation || v.m_TypeID == scale)
        {
            b.path = v.m_ID;
            b.attribute = v.m_TypeID == position ? 1u : v.m_TypeID == rotation ? 2u : 3u;
            b.classID = kTransformClassID;
            // Steps over the channel's remaining components, which must follow its x entry
            // directly. A wrong step would turn y or z into a float binding.
            skip = v.m_TypeID == rotation ? 4 : 3;
        }
        else
        {
            // A plain float is known by its ID alone, which goes into the attribute; the path
            // keeps its default.
            b.attribute = v.m_ID;
            b.classID = kAnimatorClassID;
        }
        bindings.push_back(b);
        i += skip;
    }
}
} // namespace clipfields
} // namespace

// These overloads offer the check used on loading to other code: null means the keys are good,
// otherwise the text says why not.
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
    // The script is held as an instance ID but stored as an object reference. Taking the ID back
    // after the transfer lets a read or a remap change it; on a write it comes back the same.
    PPtr<Object> reference = PPtr<Object>::FromInstanceID(script);
    transfer.Transfer(reference, "script");
    script = reference.GetInstanceID();
}

template <class TransferFunction>
void PPtrKeyframe::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(value, "value");
}

InstanceID SampleObjectCurve(const PPtrCurve& curve, float time)
{
    if (curve.curve.empty())
        return 0;
    // Finds the first key later than time and steps back one, so a key holds until the next. With
    // keys at 0, 1 and 2, time 1.5 gives the key at 1; a time before 0 gives the first key. The
    // keys must be in rising order.
    const auto after = std::upper_bound(curve.curve.begin(), curve.curve.end(), time, [](float t, const PPtrKeyframe& k) { return t < k.time; });
    return (after == curve.curve.begin() ? after : after - 1)->value.GetInstanceID();
}

template <class TransferFunction>
void PPtrCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(curve, "curve", kHiddenFieldFlag);
    transfer.Transfer(attribute, "attribute");
    transfer.Transfer(path, "path");
    transfer.Transfer(classID, "classID");
    transfer.Transfer(script, "script");
}

template <class TransferFunction>
void AnimationEvent::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(functionName, "functionName");
    transfer.Transfer(data, "data");
    transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
    transfer.Transfer(floatParameter, "floatParameter");
    transfer.Transfer(intParameter, "intParameter");
    transfer.Transfer(messageOptions, "messageOptions");
}

AnimationClip::AnimationClip(MemoryLabel label, ObjectCreationMode mode) : Motion(label, mode) {}

AnimationClip::~AnimationClip()
{
    // The lists are emptied by this call, so if it has already run, no state or user from then is
    // told a second time.
    CleanupBeforeDestroy();
    CleanupRozezazData();
}

void AnimationClip::CleanupBeforeDestroy()
{
    // The states forget the clip before it goes: none keeps a pointer to it.
    std::vector<AnimationState*> states;
    // The list is emptied before any state is told, so a state that calls RemoveState in answer
    // cannot disturb the loop.
    states.swap(m_States);
    for (AnimationState* state : states)
        state->OnClipChanged(nullptr);
    MessageData data;
    // Users must hear of the deletion before the list is cleared, or the message would reach
    // nobody.
    m_UserList.SendMessage(kMessageOnDidDeleteMotion, data);
    m_UserList.Clear();
    Super::CleanupBeforeDestroy();
}

void AnimationClip::SetName(const char* name)
{
    // A copy is needed, because the base call may change the text that GetName points to. Without
    // it, the comparison below could not see the change.
    const core::string before = GetName();
    Super::SetName(name);
    // Setting the same name again sends no message, which spares the users from binding again for
    // nothing.
    if (std::strcmp(before.c_str(), GetName()) != 0)
    {
        MessageData data;
        m_UserList.SendMessage(kMessageOnDidModifyMotion, data);
    }
}

void AnimationClip::AddState(AnimationState* state)
{
    // Each state is listed once, so it gets one call for each change. The list does not own the
    // states, and they must be removed before they go.
    if (std::find(m_States.begin(), m_States.end(), state) == m_States.end())
        m_States.push_back(state);
}

void AnimationClip::RemoveState(AnimationState* state) { m_States.erase(std::remove(m_States.begin(), m_States.end(), state), m_States.end()); }

void AnimationClip::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // A load can replace all the curves, so whatever was bound to the earlier ones has to be told.
    ClipWasModified();
}

void AnimationClip::ClipWasModified()
{
    // Bindings made over the old curves (an animator's, through its controller) are made again.
    MessageData data;
    m_UserList.SendMessage(kMessageOnDidModifyMotion, data);
    // An inverted infinite range and a length of -1 mark the caches as empty. GetRange and
    // GetLength test for exactly these values, so the three places must agree.
    m_RangeFirst = INFINITY;
    m_RangeLast = -INFINITY;
    m_CurvesLength = -1.0f;
    // A copy: a state told may leave the list.
    const std::vector<AnimationState*> states = m_States;
    for (AnimationState* state : states)
        state->OnClipChanged(this);
}

// Gives the earliest and latest time over all curves and events. The first call after a change
// scans them; later calls return the stored pair.
void AnimationClip::GetRange(float& first, float& last) const
{
    if (!(m_RangeFirst == INFINITY && m_RangeLast == -INFINITY))
    {
        first = m_RangeFirst;
        last = m_RangeLast;
        return;
    }
    float f = INFINITY, l = -INFINITY;
    // Widens the range so far: from 0 to 1, taking -0.5 to 0.8 gives -0.5 to 1.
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
    // An object curve holds its last key for one frame.
    for (const PPtrCurve& c : m_PPtrCurves)
        if (!c.curve.empty())
            take(c.curve.front().time, c.curve.back().time + 1.0f / m_SampleRate);
    // Events are sorted by time, so the first and last are enough.
    if (!m_Events.empty())
    {
        if (std::isfinite(m_Events.front().time))
            f = std::min(f, m_Events.front().time);
        if (std::isfinite(m_Events.back().time))
            l = std::max(l, m_Events.back().time);
    }
    // A clip with no curves or events gets the range 0 to 1. It is cached like any other and not
    // looked for again.
    if (f == INFINITY && l == -INFINITY)
        f = 0, l = 1;
    m_RangeFirst = f;
    m_RangeLast = l;
    first = f;
    last = l;
}

void AnimationClip::ClearCurves()
{
    m_PPtrCurves.clear();
    // Also drops the generic bindings and the object mapping. The events, sample rate and wrap
    // mode stay.
    CleanupRozezazData();
    m_RotationCurves.clear();
    m_EulerCurves.clear();
    m_PositionCurves.clear();
    m_ScaleCurves.clear();
    m_FloatCurves.clear();
    // Comes last, so the users and states that bind again see the emptied clip.
    ClipWasModified();
}

// The order and names of these calls are the stored format, so reading, writing and type tree
// building must pass through matching fields. A change here needs a new version and a path for
// older data.
template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    // A remap only rewrites object references, so it visits just the fields that can hold them:
    // curve scripts, object keys, the object mapping and event parameters.
    if constexpr (TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHiddenFieldFlag);
        transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kHiddenFieldFlag);
        clipfields::ClipBindingConstantField bindings{m_GenericBindings, m_PPtrCurveMapping};
        transfer.Transfer(bindings, "m_ClipBindingConstant");
        transfer.Transfer(m_Events, "m_Events", kHiddenFieldFlag);
    }
    else
    {
        const bool packedLeftOut = (transfer.GetFlags() & kDontTransferCompressedRotations) != 0;
        if constexpr (TransferFunction::kIsReading)
            CleanupRozezazData();
        transfer.Transfer(m_Legacy, "m_Legacy");
        bool olderThanLegacyFlag = false, olderThanRootNames = false;
        if constexpr (TransferFunction::kIsReadingByTypeTree)
        {
            // Only a read by type tree can meet older data, so the version tests live in this
            // branch and both flags stay false elsewhere.
            olderThanLegacyFlag = transfer.StoredVersionAtMost(5);
            olderThanRootNames = transfer.StoredVersionAtMost(4);
            if (olderThanLegacyFlag)
            {
                // Older data kept a kind of clip instead of the flag: 1 was legacy.
                int32_t animationType = 1;
                transfer.Transfer(animationType, "m_AnimationType");
                m_Legacy = animationType == 1;
            }
        }
        transfer.Transfer(m_Compressed, "m_Compressed", kNotEditableFlag);
        transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kNotEditableFlag);
        transfer.Align();
        // Stays empty: a compressed clip still has the plain rotation field, with no curves in it,
        // and keeps its rotations in the packed field.
        std::vector<QuaternionCurve> noRotations;
        std::vector<CompressedAnimationCurve> packed;
        if constexpr (TransferFunction::kIsTypeTreeBuilding)
        {
            transfer.Transfer(noRotations, "m_RotationCurves", kHiddenFieldFlag);
            // Matches the write below: the packed field is absent only when the clip is compressed
            // and the flags leave it out. A type tree that differed would describe other data than
            // is written.
            if (!(m_Compressed && packedLeftOut))
                transfer.Transfer(packed, "m_CompressedRotationCurves", kHiddenFieldFlag);
        }
        else if constexpr (TransferFunction::kIsReading)
        {
            if (m_Compressed)
            {
                transfer.Transfer(noRotations, "m_RotationCurves", kHiddenFieldFlag);
                if (!packedLeftOut)
                {
                    transfer.Transfer(packed, "m_CompressedRotationCurves", kHiddenFieldFlag);
                    // Data read by type tree may lack the packed field. Unpacking the empty list
                    // would then wipe the rotation curves, so they are left as they are.
                    bool present = true;
                    if constexpr (TransferFunction::kIsReadingByTypeTree)
                        present = transfer.DidReadLastField();
                    if (present)
                        DecompressRotationCurves(packed);
                }
            }
            else
            {
                transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHiddenFieldFlag);
                // The packed list is not used for an uncompressed clip, but it must still be read
                // so that the next field starts in the right place.
                transfer.Transfer(packed, "m_CompressedRotationCurves", kHiddenFieldFlag);
            }
        }
        else
        {
            if (m_Compressed)
            {
                transfer.Transfer(noRotations, "m_RotationCurves", kHiddenFieldFlag);
                if (!packedLeftOut)
                {
                    // Packing is done for each write into a temporary list; the clip's own
                    // rotation curves stay as they are.
                    CompressRotationCurves(packed);
                    transfer.Transfer(packed, "m_CompressedRotationCurves", kHiddenFieldFlag);
                }
            }
            else
            {
                transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHiddenFieldFlag);
                transfer.Transfer(packed, "m_CompressedRotationCurves", kHiddenFieldFlag);
            }
        }
        transfer.Transfer(m_EulerCurves, "m_EulerCurves", kHiddenFieldFlag);
        transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHiddenFieldFlag);
        transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHiddenFieldFlag);
        transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHiddenFieldFlag);
        transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kHiddenFieldFlag);
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
        clipfields::BoundsField bounds{m_Bounds};
        transfer.Transfer(bounds, "m_Bounds");
        rozezaz::animation::TransferMuscleClip(transfer, m_MuscleClipSize, m_MuscleClip, m_Allocator);
        clipfields::ClipBindingConstantField bindings{m_GenericBindings, m_PPtrCurveMapping};
        transfer.Transfer(bindings, "m_ClipBindingConstant");
        if constexpr (TransferFunction::kIsReadingByTypeTree)
        {
            // Data from before the binding constant: its bindings come from the muscle clip's value list.
            if (!transfer.DidReadLastField())
                clipfields::AppendBindingsOfValueList(m_MuscleClip, m_GenericBindings);
            // IsHumanMotion looks at the float curves and the bindings, so both must be in place
            // before it is asked. Humanoid clips keep their motion names.
            if (olderThanRootNames && !IsHumanMotion())
                clipfields::RenameMotionCurvesToRoot(m_FloatCurves);
        }
        transfer.Transfer(m_Events, "m_Events", kHiddenFieldFlag);
        if constexpr (TransferFunction::kIsReading)
        {
            // Runs before the caches are reset, so the next range or length is worked out from the
            // curves that survive the checks.
            CheckConsistency();
            m_RangeFirst = INFINITY;
            m_RangeLast = -INFINITY;
            m_CurvesLength = -1.0f;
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
    // GetRange divides by the sample rate, so zero, negative and non-finite values are replaced by
    // 60.
    if (!std::isfinite(m_SampleRate) || !(m_SampleRate > 0))
        m_SampleRate = 60.0f;
    // Events out of order or at no time would fire wrongly or never.
    for (size_t i = 0; i < m_Events.size();)
        if (!std::isfinite(m_Events[i].time) || m_Events[i].functionName.empty())
            m_Events.erase(m_Events.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    // A stable sort keeps events with the same time in their stored order. GetRange takes the ends
    // of this list and VisitEventsInRange stops early, so both need it sorted.
    std::stable_sort(m_Events.begin(), m_Events.end(), [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // The muscle clip's offsets and counts drive every later read of it.
    if (m_MuscleClip && m_MuscleClipSize != 0)
        if (const char* problem = rozezaz::animation::ValidateMuscleClip(*m_MuscleClip))
        {
            ErrorStringObject(FormatString("Animation clip '%s': the muscle clip is not used: %s.", GetName(), problem).c_str(), GetInstanceID());
            // The bindings and object mapping go along with the bad muscle clip, as they describe
            // its values.
            CleanupRozezazData();
        }
    for (size_t i = 0; i < m_PPtrCurves.size();)
    {
        const std::vector<PPtrKeyframe>& keys = m_PPtrCurves[i].curve;
        // One flag covers finite and strictly rising times: 0, 1, 1 fails at the third key.
        // SampleObjectCurve's binary search depends on this order.
        bool sorted = true;
        for (size_t k = 0; k < keys.size(); ++k)
            sorted = sorted && std::isfinite(keys[k].time) && (k == 0 || keys[k].time > keys[k - 1].time);
        if (!sorted)
        {
            ErrorStringObject(FormatString("Animation clip '%s': the curve on '%s' is not used: key times are not increasing.", GetName(),
                                           m_PPtrCurves[i].path.c_str())
                                  .c_str(),
                              GetInstanceID());
            m_PPtrCurves.erase(m_PPtrCurves.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
}

void AnimationClip::CleanupRozezazData()
{
    // The pointer is cleared before the allocator releases its memory, so it does not point to
    // freed data.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_Allocator.Release();
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<GenericBinding>().swap(m_GenericBindings);
    std::vector<PPtr<Object>>().swap(m_PPtrCurveMapping);
}

// Stores the pointer without copying, so the data must stay alive while the clip uses it. A null
// constant forces the size to 0.
void AnimationClip::SetMuscleClip(rozezaz::animation::ClipMuscleConstant* constant, uint32_t size)
{
    m_MuscleClip = constant;
    m_MuscleClipSize = constant ? size : 0;
}

// The one test for usable muscle data: both a pointer and a size are needed. The getters below go
// through it and fall back to 0 or false.
const rozezaz::animation::ClipMuscleConstant* AnimationClip::GetRuntimeMuscleClip() const
{
    return m_MuscleClip && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

// Measured from start to stop, so 0.5 to 2.0 gives 1.5. A clip with only curves gives 0 here;
// GetLength covers that case.
float AnimationClip::GetDuration() const
{
    const rozezaz::animation::ClipMuscleConstant* c = GetRuntimeMuscleClip();
    return c ? c->m_StopTime - c->m_StartTime : 0.0f;
}

bool AnimationClip::IsLooping() const
{
    const rozezaz::animation::ClipMuscleConstant* c = GetRuntimeMuscleClip();
    return c && c->m_LoopTime;
}

void AnimationClip::FireAnimationEvents(float from, float to, bool reverse, EventVisitor visit, void* context) const
{
    // Length and looping come from the muscle clip. Without one, the events are walked once as a
    // clip that does not loop.
    VisitEventsInRange(from, to, reverse, GetDuration(), IsLooping(), visit, context);
}

// Going forward, an event counts when it lies after from and at or before to; going backward, when
// it lies before from and at or after to. The starting point is thus left out. The visitor gets
// the event's index and ends the whole walk by returning false.
void AnimationClip::VisitEventsInRange(float from, float to, bool reverse, float duration, bool looping, EventVisitor visit, void* context) const
{
    // A hostile or runaway step visits a bounded number of cycles.
    constexpr double kMaxCycles = 64;
    const double f = from, t = to, d = duration;
    // An empty step, a non-finite end and a forward step marked as reverse visit nothing.
    if (f == t || !std::isfinite(f) || !std::isfinite(t) || m_Events.empty() || (f < t && reverse))
        return;
    const bool cycles = looping && d > 0 && std::isfinite(d);
    if (looping && !cycles)
    {
        // No length to loop over: each event once a call, in the walk's order.
        const bool forward = f < t;
        for (size_t k = 0; k < m_Events.size(); ++k)
            if (!visit(context, static_cast<uint32_t>(forward ? k : m_Events.size() - 1 - k)))
                return;
        return;
    }
    if (f < t)
    {
        // Cycle c puts the events at c x d on; cycles whose events all lie at or before `from` are skipped.
        double first = 0, last = 0;
        if (cycles)
        {
            // With length 2, events at 0.5 and 1.5 and a step from 3 to 5, first is floor(1.5 / 2)
            // = 0 and last is floor(5 / 2) = 2. The walk visits 3.5 in cycle 1 and 4.5 in cycle 2.
            first = std::max(0.0, std::floor((f - m_Events.back().time) / d));
            last = d >= t ? 0.0 : std::floor(t / d);
            last = std::min(last, first + kMaxCycles - 1);
        }
        const int32_t count = static_cast<int32_t>(last - first) + 1;
        for (int32_t i = 0; i < count; ++i)
            for (size_t k = 0; k < m_Events.size(); ++k)
            {
                const double u = (first + i) * d + m_Events[k].time;
                // Times rise within a cycle, so once one event is past the end, the rest of that
                // cycle are too.
                if (u > t)
                    break;
                if (u > f && !visit(context, static_cast<uint32_t>(k)))
                    return;
            }
        return;
    }
    // Backward: cycle c puts the events at c x d back; a looping range below 0 reaches earlier cycles.
    double first = 0, last = 0;
    // A clip that does not loop, or a step ending at 0 or above, stays in cycle 0.
    if (cycles && t < 0)
    {
        // With length 2, events at 0.5 and 1.5 and a step from 0.6 to -1, first is 0 and last is
        // floor(2.5 / 2) = 1. The walk visits 0.5, then 1.5 - 2 = -0.5.
        first = std::max(0.0, std::floor((m_Events.front().time - f) / d));
        last = std::min(std::floor((m_Events.back().time - t) / d), first + kMaxCycles - 1);
    }
    const int32_t count = static_cast<int32_t>(last - first) + 1;
    for (int32_t i = 0; i < count; ++i)
        for (size_t k = m_Events.size(); k-- > 0;)
        {
            const double u = m_Events[k].time - (first + i) * d;
            if (u < t)
                break;
            if (u < f && !visit(context, static_cast<uint32_t>(k)))
                return;
        }
}

float AnimationClip::GetAverageAngularSpeed() const
{
    const rozezaz::animation::ClipMuscleConstant* c = GetRuntimeMuscleClip();
    return c ? c->m_AverageAngularSpeed : 0.0f;
}

// One muscle channel is enough to make a clip humanoid; animator curves on the motion and root
// channels alone do not. The stored bindings are looked at only when there is a muscle clip.
bool AnimationClip::IsHumanMotion() const
{
    // Channels 0-13 are the motion and root channels; the muscles come after.
    constexpr int32_t kFirstMuscleChannel = 14;
    constexpr int32_t kAnimatorClassID = 95;
    for (const FloatCurve& c : m_FloatCurves)
        if (c.classID == kAnimatorClassID &&
            rozezaz::FindMuscleClipChannel(AnimationNameHash(std::string_view(c.attribute.c_str(), c.attribute.size()))) >= kFirstMuscleChannel)
            return true;
    if (GetRuntimeMuscleClip())
        for (const GenericBinding& b : m_GenericBindings)
            if (b.classID == kAnimatorClassID && b.attribute >= static_cast<uint32_t>(kFirstMuscleChannel))
                return true;
    return false;
}

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& out) const
{
    out.clear();
    // Entry i of the result belongs to rotation curve i.
    out.resize(m_RotationCurves.size());
    for (const QuaternionCurve& c : m_RotationCurves)
        if (!c.curve.m_Curve.empty() && c.curve.m_Curve.front().time < -1e-5f)
        {
            LogMessage(FormatString("Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative time keys "
                                    "are not supported in compressed animation clips!",
                                    GetName())
                           .c_str(),
                       0, "", 0, kLogModeLog, GetInstanceID(), 0, 0);
            break;
        }
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
        CompressRotationCurve(m_RotationCurves[i].path, m_RotationCurves[i].curve, out[i]);
}

void AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& in)
{
    // Sized to the input so that curve i is unpacked from entry i. Failed curves stay in place
    // until the loop is done, which keeps the two lists in step.
    m_RotationCurves.resize(in.size());
    for (size_t i = 0; i < in.size();)
    {
        QuaternionCurve& c = m_RotationCurves[i];
        if (const char* problem = DecompressRotationCurve(in[i], c.path, c.curve))
        {
            ErrorStringObject(FormatString("Animation clip '%s': the packed curve on '%s' is not used: %s.", GetName(), in[i].m_Path.c_str(), problem).c_str(),
                              GetInstanceID());
            // A failed unpacking may leave some keys behind; with none left, the curve is removed
            // below.
            c.curve.m_Curve.clear();
            c.path = in[i].m_Path;
        }
        ++i;
    }
    // Curves that failed keep no keys; drop them so nothing binds an empty curve.
    m_RotationCurves.erase(std::remove_if(m_RotationCurves.begin(), m_RotationCurves.end(), [](const QuaternionCurve& c) { return c.curve.m_Curve.empty(); }),
                           m_RotationCurves.end());
}

// The latest key time over all curves, counted from 0: keys from 1 to 3 give 3, not 2. Unlike
// GetRange, it ignores events and adds no frame for object curves.
float AnimationClip::GetLength() const
{
    // A clip that is not legacy takes its length from the muscle clip when it has one; this is
    // read afresh and does not touch the cache.
    if (!m_Legacy)
        if (GetRuntimeMuscleClip())
            return GetDuration();
    // Every animator pass asks each of its clips: the scan runs once.
    if (m_CurvesLength >= 0.0f)
        return m_CurvesLength;
    // Starting at 0 keeps the result from being negative, even if all keys are, so a stored length
    // cannot be mistaken for the -1 that marks an empty cache.
    float length = 0;
    for (const QuaternionCurve& c : m_RotationCurves)
        length = std::max(length, clipfields::LastKeyTime(c.curve));
    for (const std::vector<Vector3Curve>* curves : {&m_EulerCurves, &m_PositionCurves, &m_ScaleCurves})
        for (const Vector3Curve& c : *curves)
            length = std::max(length, clipfields::LastKeyTime(c.curve));
    for (const FloatCurve& c : m_FloatCurves)
        length = std::max(length, clipfields::LastKeyTime(c.curve));
    for (const PPtrCurve& c : m_PPtrCurves)
        if (!c.curve.empty() && std::isfinite(c.curve.back().time))
            length = std::max(length, c.curve.back().time);
    m_CurvesLength = length;
    return length;
}

// Looks up every path on each call. To sample the same hierarchy repeatedly, call BindTransforms
// once and pass its list to the other overload.
void AnimationClip::SampleTransforms(Transform& root, float time) const
{
    std::vector<InstanceID> bound;
    BindTransforms(root, bound);
    SampleTransforms(bound, time);
}

// Makes one entry for each transform curve, in the order rotation, Euler, position, scale.
// SampleTransforms reads them in that order, so a change in one needs the same change in the
// other.
void AnimationClip::BindTransforms(Transform& root, std::vector<InstanceID>& bound) const
{
    bound.clear();
    bound.reserve(GetTransformCurveCount());
    const auto bind = [&](const core::string& path) {
        Transform* t = clipfields::FindBelow(root, path);
        // A path that is not found still takes a place, as 0; leaving it out would shift every
        // later curve onto the wrong transform.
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
    // A list of another size belongs to other curves, and nothing is written. Only the count is
    // compared, so bind again whenever the curves change.
    if (bound.size() != GetTransformCurveCount())
        return;
    size_t next = 0;
    // Takes the next entry on every call, so it must be called exactly once for each curve. An ID
    // is looked up each time, and a transform that no longer exists gives null and is skipped.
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
    // Scale comes last. Float and object curves have no entries in the list and are not sampled
    // here.
    for (const Vector3Curve& c : m_ScaleCurves)
        if (Transform* t = target(); t && c.curve.GetKeyCount() > 0)
            t->SetLocalScale(c.curve.EvaluateClamp(time));
}
