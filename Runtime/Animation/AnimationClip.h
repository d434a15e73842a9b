#pragma once
// Clips: `Motion` is the base of everything an animation can play; an
// `AnimationClip` holds curves by transform path (rotation, euler, position,
// scale), float curves on named properties and events, and samples its
// transform curves onto a hierarchy (the legacy path).
#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Rozezaz/Memory.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/UserList.h"
#include "Runtime/Serialize/PPtr.h"

namespace rozezaz
{
namespace animation
{
struct ClipMuscleConstant;
}
} // namespace rozezaz
struct CompressedAnimationCurve;

class Transform;
class AnimationState;

class Motion : public NamedObject
{
    ORVAN_DECLARE_OBJECT(Motion, NamedObject)
public:
    Motion(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

protected:
    ~Motion() override = default;
};

struct QuaternionCurve
{
    static const char* GetTypeString() { return "QuaternionCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    AnimationCurveQuat curve;
    core::string path;
};
struct Vector3Curve
{
    static const char* GetTypeString() { return "Vector3Curve"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    AnimationCurveVec3 curve;
    core::string path;
};
struct FloatCurve
{
    static const char* GetTypeString() { return "FloatCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    AnimationCurve curve;
    core::string attribute;
    core::string path;
    int32_t classID = 0;
    // The script asset's instance ID of a script component's curve (set at run time only).
    int32_t script = 0;
};

// Object-reference keys: the value switches at each key's time (no interpolation).
struct PPtrKeyframe
{
    static const char* GetTypeString() { return "PPtrKeyframe"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    float time = 0;
    PPtr<Object> value;
};
struct PPtrCurve
{
    static const char* GetTypeString() { return "PPtrCurve"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    std::vector<PPtrKeyframe> curve;
    core::string attribute;
    core::string path;
    int32_t classID = 0;
    PPtr<Object> script;
};

// The object of the key at or before `time` (the first key's before it); 0 for no keys.
InstanceID SampleObjectCurve(const PPtrCurve& curve, float time);

struct AnimationEvent
{
    static const char* GetTypeString() { return "AnimationEvent"; }
    static constexpr bool kMightContainPPtr = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    float time = 0;
    core::string functionName;
    core::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
};

class AnimationClip : public Motion
{
    ORVAN_DECLARE_OBJECT(AnimationClip, Motion)
    ORVAN_DECLARE_SERIALIZE(AnimationClip)
public:
    AnimationClip(MemoryLabel label, ObjectCreationMode mode);

    bool IsLegacy() const { return m_Legacy; }
    void SetLegacy(bool legacy) { m_Legacy = legacy; }
    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    // Script numbering: 0 default, 1 once, 2 loop, 4 ping-pong, 8 clamp forever.
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }

    std::vector<QuaternionCurve>& GetRotationCurves() { return m_RotationCurves; }
    std::vector<Vector3Curve>& GetEulerCurves() { return m_EulerCurves; }
    std::vector<Vector3Curve>& GetPositionCurves() { return m_PositionCurves; }
    std::vector<Vector3Curve>& GetScaleCurves() { return m_ScaleCurves; }
    std::vector<FloatCurve>& GetFloatCurves() { return m_FloatCurves; }
    std::vector<PPtrCurve>& GetPPtrCurves() { return m_PPtrCurves; }
    // Rotation curves are stored packed (and read back quantised) when set.
    bool IsCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    std::vector<AnimationEvent>& GetEvents() { return m_Events; }

    // The muscle clip's duration for a non-legacy clip that has one, else the last key
    // time of any curve (0 without keys).
    float GetLength() const;

    // The prebuilt muscle clip, or null (none, or the stored one failed its check).
    const rozezaz::animation::ClipMuscleConstant* GetRuntimeMuscleClip() const;
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    // Takes a constant laid out in this clip's allocator (the builder's way in).
    void SetMuscleClip(rozezaz::animation::ClipMuscleConstant* constant, uint32_t size);
    rozezaz::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    std::vector<GenericBinding>& GetGenericBindings() { return m_GenericBindings; }
    std::vector<PPtr<Object>>& GetPPtrCurveMapping() { return m_PPtrCurveMapping; }
    // Drops the muscle clip and its bindings (the allocator starts over).
    void CleanupRozezazData();
    float GetDuration() const;
    bool IsLooping() const;
    float GetAverageAngularSpeed() const;
    // A curve on the animator's muscle channels, or a muscle clip binding one.
    bool IsHumanMotion() const;
    // One packed curve a rotation curve (a message once when a key is before 0).
    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& out) const;
    void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& in);
    // First and last time of the curves and events (cached); (0, 1) for an empty clip.
    void GetRange(float& first, float& last) const;
    bool HasEvents() const { return !m_Events.empty(); }
    // The events due between two clip times, in the order they are passed: forward over
    // (from, to] from the first event, cycle after cycle of a looping clip; backward over
    // [to, from) from the last, into earlier cycles when `to` is below 0. A forward range
    // with `reverse` set, or no range, visits nothing; a looping clip of no duration visits
    // each event once a call. `visit` answers false to stop. The clip's own duration and loop:
    using EventVisitor = bool (*)(void* context, uint32_t eventIndex);
    void FireAnimationEvents(float from, float to, bool reverse, EventVisitor visit, void* context) const;
    // The same over a duration and loop the caller plays the clip with.
    void VisitEventsInRange(float from, float to, bool reverse, float duration, bool looping, EventVisitor visit, void* context) const;
    // After curves or events changed: the range is computed again and playing states rebind.
    void ClipWasModified();
    // Drops every curve (events, rate and wrap mode stay).
    void ClearCurves();
    // Sets (or, with null, removes) the curve on one property; transform properties are merged
    // into the vector and quaternion curves a component at a time. Legacy clips only.
    void SetCurve(const core::string& path, int32_t classID, int32_t script, const core::string& property, const AnimationCurve* curve,
                  bool notify = true);

    // The legacy states playing this clip, told when it changes or goes.
    void AddState(AnimationState* state);
    void RemoveState(AnimationState* state);
    size_t GetStateCount() const { return m_States.size(); }
    // Writes the transform curves at `time` (clamped to the keys) onto the transforms
    // at their paths below `root`; a path that names no transform is skipped.
    void SampleTransforms(Transform& root, float time) const;
    // The same through transforms found once: one instance ID a transform curve (rotation,
    // euler, position, scale curves in order; 0 where the path names none). Sampling
    // resolves the IDs, so a transform destroyed since is skipped.
    void BindTransforms(Transform& root, std::vector<InstanceID>& bound) const;
    void SampleTransforms(const std::vector<InstanceID>& bound, float time) const;
    size_t GetTransformCurveCount() const { return m_RotationCurves.size() + m_EulerCurves.size() + m_PositionCurves.size() + m_ScaleCurves.size(); }

    void CheckConsistency() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;
    // A new name is a change its users hear of.
    void SetName(const char* name) override;
    // The controllers (and other users) told when the clip changes ("OnDidModifyMotion") or
    // goes ("OnDidDeleteMotion").
    UserList& GetUserList() { return m_UserList; }

protected:
    ~AnimationClip() override;

private:
    bool m_Legacy = false;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    std::vector<QuaternionCurve> m_RotationCurves;
    std::vector<Vector3Curve> m_EulerCurves;
    std::vector<Vector3Curve> m_PositionCurves;
    std::vector<Vector3Curve> m_ScaleCurves;
    std::vector<FloatCurve> m_FloatCurves;
    std::vector<PPtrCurve> m_PPtrCurves;
    AABB m_Bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    rozezaz::memory::ChainedAllocator m_Allocator{4096};
    rozezaz::animation::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    std::vector<GenericBinding> m_GenericBindings;
    std::vector<PPtr<Object>> m_PPtrCurveMapping;
    float m_SampleRate = 60.0f;
    int32_t m_WrapMode = 0;
    std::vector<AnimationEvent> m_Events;
    mutable float m_RangeFirst = INFINITY;
    mutable float m_RangeLast = -INFINITY;
    // The curves' length, scanned once until the clip is modified or read again (-1: not yet).
    mutable float m_CurvesLength = -1.0f;
    std::vector<AnimationState*> m_States;
    UserList m_UserList{this};
};

// Why a curve's keys cannot be played (unsorted or repeated times, a value that is not
// finite), or null. The builder refuses such a clip; a loaded one drops the curve.
const char* CheckCurveKeys(const AnimationCurve& curve);
const char* CheckCurveKeys(const AnimationCurveVec3& curve);
const char* CheckCurveKeys(const AnimationCurveQuat& curve);
