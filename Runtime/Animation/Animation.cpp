/*
 * Plays legacy animation clips on a game object. A component builds one state per legacy clip on
 * first use and joins a frame or a fixed-step list; UpdateLegacyAnimations walks a list, and each
 * component steps its states, starts queued ones and samples. Sampling rebinds and sorts if dirty
 * flags ask for it, then writes blended values through numbered curve slots shared by the bound
 * targets and the states' curve arrays. Since event handlers can change states or components in
 * mid-step, snapshots, a depth counter and delayed deletion keep the pointers in use valid.
 */
#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
namespace legacyanim
{
// Components in the order they joined; one list a loop hook.
std::vector<Animation*> s_FrameList;
std::vector<Animation*> s_FixedList;
// While this is null, FireAnimationEvent drops its events.
AnimationEventSender s_EventSender = nullptr;
// Counts components leaving a manager list: an update's snapshot trusts its pointers until it moves.
uint64_t s_ManagerRemovals = 0;
// Set only while a handler runs; FireAnimationEvent saves and restores it so that nested events
// unwind in order.
AnimationState* s_FiringState = nullptr;

std::vector<Animation*>& ListFor(bool fixedStep) { return fixedStep ? s_FixedList : s_FrameList; }

// Falls back to 0 without a time manager, so states can be built before one exists.
double CurrentTime()
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time ? time->GetCurTime() : 0.0;
}

// Weights at or below this count as zero: such a state is neither blended nor a reason to sample,
// and a weight total this small is not divided by.
constexpr float kMinWeight = 1e-4f;
// IsPlaying(name) appends this to recognize a queued clone, so cloning and lookup must use the
// same text.
constexpr const char* kQueuedCloneSuffix = " - Queued Clone";

// One curve's identity in the component's set: its hash, class, path and attribute.
struct CurveKey
{
    int32_t hash;
    int32_t classID;
    // A view into the clip's own string: a key is good only while the clip's curve lists stay
    // unchanged, so keys live no longer than one RebindCurves call.
    std::string_view path;
    std::string_view attribute;
    // A script component's curve: the script asset's instance ID, else 0.
    int32_t script = 0;
    bool operator==(const CurveKey& o) const
    {
        return hash == o.hash && classID == o.classID && path == o.path && attribute == o.attribute && script == o.script;
    }
};
struct CurveKeyHash
{
    // Path, attribute and script are not mixed in here; colliding keys are told apart by
    // operator==. The cast to unsigned keeps a negative hash from sign-extending. Hash 2 with
    // class 4 gives 2 * 31 + 4 = 66.
    size_t operator()(const CurveKey& k) const { return static_cast<size_t>(static_cast<uint32_t>(k.hash)) * 31u + static_cast<size_t>(k.classID); }
};
using CurveIDSet = std::unordered_map<CurveKey, uint32_t, CurveKeyHash>;

// Calls f(key, group, index, valid) for every curve of a clip, in group order.
template <class F>
void ForEachClipCurve(AnimationClip& clip, F&& f)
{
    const auto view = [](const core::string& s) { return std::string_view(s.c_str(), s.size()); };
    // A curve needs at least one key and a finite range. RebindCurves still gives an invalid curve
    // a slot, but no state gets a reference to it, so it is not sampled.
    const auto valid = [](const auto& curve) {
        float a = 0, b = 0;
        curve.GetRange(a, b);
        return curve.GetKeyCount() > 0 && std::isfinite(a) && std::isfinite(b);
    };
    // The index counts within one group and restarts for the next; together with the group number
    // it forms the LegacyCurveRef by which the samplers find the curve again.
    uint32_t i = 0;
    for (const QuaternionCurve& c : clip.GetRotationCurves())
        f(CurveKey{ComputeLegacyCurveHash(view(c.path), "m_LocalRotation"), 4, view(c.path), "m_LocalRotation"}, uint8_t(1), i++, valid(c.curve));
    // Position g in these arrays becomes group 2 + g, so both must keep the order Euler, position,
    // scale that GroupDrives and SampleVector expect.
    const char* const names[3] = {"m_LocalEuler", "m_LocalPosition", "m_LocalScale"};
    std::vector<Vector3Curve>* groups[3] = {&clip.GetEulerCurves(), &clip.GetPositionCurves(), &clip.GetScaleCurves()};
    for (int g = 0; g < 3; ++g)
    {
        i = 0;
        for (const Vector3Curve& c : *groups[g])
            f(CurveKey{ComputeLegacyCurveHash(view(c.path), names[g]), 4, view(c.path), names[g]}, uint8_t(2 + g), i++, valid(c.curve));
    }
    i = 0;
    for (const FloatCurve& c : clip.GetFloatCurves())
        f(CurveKey{ComputeLegacyCurveHash(view(c.path), view(c.attribute)), c.classID, view(c.path), view(c.attribute), c.script}, uint8_t(5), i++,
          valid(c.curve));
}

// The bind type a curve group can drive.
bool GroupDrives(uint8_t group, int32_t bindType)
{
    // Prevents sampling a curve as the wrong type: a group 3 curve on a slot bound as a rotation
    // is refused, and the state then holds no curve there. Float curves fit any bind type from
    // kLegacyActive upward.
    switch (group)
    {
    case 1: return bindType == kLegacyRotation;
    case 2: return bindType == kLegacyEuler;
    case 3: return bindType == kLegacyPosition;
    case 4: return bindType == kLegacyScale;
    case 5: return bindType >= kLegacyActive;
    default: return false;
    }
}

// The const_cast is there because the clip's curve getters are called on a non-const clip; the
// curves are only read. Any group but 2 or 3 is read as a scale curve, and an index past the end
// gives zero.
Vector3f SampleVector(const AnimationClip& clip, const LegacyCurveRef& ref, float time)
{
    AnimationClip& c = const_cast<AnimationClip&>(clip);
    const std::vector<Vector3Curve>& curves = ref.group == 2 ? c.GetEulerCurves() : ref.group == 3 ? c.GetPositionCurves() : c.GetScaleCurves();
    return ref.index < curves.size() ? curves[ref.index].curve.Evaluate(time) : Vector3f(0, 0, 0);
}

Quaternionf EulerDegreesToRotation(const Vector3f& degrees)
{
    // The factor is pi / 180, so 90 degrees becomes about 1.5708 radians before the conversion.
    return EulerToQuaternion(degrees * 0.017453292f, static_cast<RotationOrder>(4));
}

// The rotation of a rotation or Euler curve at a time.
Quaternionf SampleRotation(const AnimationClip& clip, const LegacyCurveRef& ref, float time)
{
    AnimationClip& c = const_cast<AnimationClip&>(clip);
    if (ref.group == 1)
        return ref.index < c.GetRotationCurves().size() ? c.GetRotationCurves()[ref.index].curve.Evaluate(time) : Quaternionf(0, 0, 0, 1);
    return EulerDegreesToRotation(SampleVector(clip, ref, time));
}

float SampleFloat(const AnimationClip& clip, const LegacyCurveRef& ref, float time)
{
    const std::vector<FloatCurve>& curves = const_cast<AnimationClip&>(clip).GetFloatCurves();
    return ref.index < curves.size() ? curves[ref.index].curve.Evaluate(time) : 0.0f;
}

// The value of a curve's first key.
Vector3f FirstVector(const AnimationClip& clip, const LegacyCurveRef& ref)
{
    AnimationClip& c = const_cast<AnimationClip&>(clip);
    const std::vector<Vector3Curve>& curves = ref.group == 2 ? c.GetEulerCurves() : ref.group == 3 ? c.GetPositionCurves() : c.GetScaleCurves();
    return ref.index < curves.size() && curves[ref.index].curve.GetKeyCount() > 0 ? curves[ref.index].curve.GetKey(0).value : Vector3f(0, 0, 0);
}
// The reference from which BlendAdditive measures a rotation. A rotation curve that is missing or
// has no keys gives identity.
Quaternionf FirstRotation(const AnimationClip& clip, const LegacyCurveRef& ref)
{
    AnimationClip& c = const_cast<AnimationClip&>(clip);
    if (ref.group == 1)
        return ref.index < c.GetRotationCurves().size() && c.GetRotationCurves()[ref.index].curve.GetKeyCount() > 0
                   ? c.GetRotationCurves()[ref.index].curve.GetKey(0).value
                   : Quaternionf(0, 0, 0, 1);
    return EulerDegreesToRotation(FirstVector(clip, ref));
}

Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    // (0, 0, 0, 2) has length 2 and becomes (0, 0, 0, 1). A near-zero sum has no direction to
    // keep, and a NaN or infinite length would spread into the transform, so both become identity.
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return l < 1e-5f || !std::isfinite(l) ? Quaternionf(0, 0, 0, 1) : Quaternionf(q.x / l, q.y / l, q.z / l, q.w / l);
}

// Whether a state takes part in weighted blending.
bool Blends(const AnimationState& s) { return s.GetClip() && s.IsEnabled() && s.GetWeight() > kMinWeight && s.GetBlendMode() == 0; }

// A name ordering: the greater byte first, with an equal prefix the longer name first.
bool NameBefore(const core::string& a, const core::string& b)
{
    // Compares the shared length first, then the sizes: "Walk" sorts before "Run" because W is the
    // greater byte, and "Run2" before "Run". Equal names give false, as std::sort requires of its
    // comparison.
    const size_t n = std::min(a.size(), b.size());
    const int c = std::memcmp(a.c_str(), b.c_str(), n);
    if (c != 0)
        return c > 0;
    return a.size() > b.size();
}

// Writes one blended value of a bound curve from (state, weight) pairs.
struct Contribution
{
    const AnimationState* state;
    const LegacyCurveRef* ref;
    float weight;
};

// Expects weights that already add up to about 1. Vectors and scalars are summed as they come;
// only the rotation result is normalized.
void WriteBlended(const LegacyBoundCurve& bound, const Contribution* parts, int count)
{
    switch (bound.bindType)
    {
    case kLegacyPosition:
    case kLegacyScale:
    {
        if (count == 1 && parts[0].weight == 1.0f)
        {
            // One state at full weight (the common case): its value as it is.
            const Vector3f v = SampleVector(*parts[0].state->GetClip(), *parts[0].ref, parts[0].state->GetWrappedTime());
            Transform* t = static_cast<Transform*>(bound.target);
            bound.bindType == kLegacyPosition ? t->SetLocalPosition(v) : t->SetLocalScale(v);
            break;
        }
        Vector3f v(0, 0, 0);
        for (int i = 0; i < count; ++i)
            v = v + SampleVector(*parts[i].state->GetClip(), *parts[i].ref, parts[i].state->GetWrappedTime()) * parts[i].weight;
        Transform* t = static_cast<Transform*>(bound.target);
        if (bound.bindType == kLegacyPosition)
            t->SetLocalPosition(v);
        else
            t->SetLocalScale(v);
        break;
    }
    case kLegacyRotation:
    case kLegacyEuler:
    {
        // Starts at zero, not identity, so that the first rotation alone sets the direction of the
        // sum.
        Quaternionf acc(0, 0, 0, 0);
        for (int i = 0; i < count; ++i)
        {
            const Quaternionf q = SampleRotation(*parts[i].state->GetClip(), *parts[i].ref, parts[i].state->GetWrappedTime());
            // q and -q are the same rotation. With weights 0.5 and 0.5 the sum after q is 0.5q;
            // its dot product with -q is negative, so that weight flips and the sum becomes q.
            // Without the flip the two would cancel and the result would fall to identity.
            const float w = Dot(acc, q) < 0 ? -parts[i].weight : parts[i].weight;
            acc = Quaternionf(acc.x + w * q.x, acc.y + w * q.y, acc.z + w * q.z, acc.w + w * q.w);
        }
        static_cast<Transform*>(bound.target)->SetLocalRotation(NormalizedOrIdentity(acc));
        break;
    }
    default:
        if (bound.bindType >= kLegacyActive)
        {
            // Scalar slots get the plain weighted sum: values 2 and 6 at weights 0.25 and 0.75
            // give 0.5 + 4.5 = 5.
            float v = 0;
            for (int i = 0; i < count; ++i)
                v += SampleFloat(*parts[i].state->GetClip(), *parts[i].ref, parts[i].state->GetWrappedTime()) * parts[i].weight;
            SetLegacyBoundCurveValue(bound, v);
        }
        break;
    }
}
} // namespace legacyanim
} // namespace


void SetAnimationEventSender(AnimationEventSender sender) { legacyanim::s_EventSender = sender; }
AnimationState* GetFiringAnimationState() { return legacyanim::s_FiringState; }
AnimationEventSender GetAnimationEventSender() { return legacyanim::s_EventSender; }

// Goes layer by layer and gives each layer the share that the layers before it left over. States
// of one layer must be adjacent, with higher layers first, which is the order SortStates makes; a
// layer split in two would be counted as two layers.
void ComputeLegacyBlendWeights(const AnimationState* const* states, const bool* contributes, int count, float* weights)
{
    float remaining = 1.0f;
    for (int first = 0; first < count;)
    {
        int end = first;
        float sum = 0;
        while (end < count && states[end]->GetLayer() == states[first]->GetLayer())
        {
            if (contributes[end])
                sum += states[end]->GetWeight();
            ++end;
        }
        // Dividing by at least 1 keeps a weak layer weak and shares out a crowded one. Layer 1 at
        // weight 0.25 takes 0.25 and leaves 0.75 to a full-weight layer 0; two states at weight 1
        // in one layer take half each.
        for (int i = first; i < end; ++i)
            weights[i] = contributes[i] ? states[i]->GetWeight() * remaining / std::max(sum, 1.0f) : 0.0f;
        remaining = remaining * (1.0f - sum);
        // A layer summing to more than 1 makes this negative (1 - 2 = -1), and a NaN fails the
        // test too; in both cases nothing is left for the layers below.
        if (!(remaining > 0))
            remaining = 0;
        first = end;
    }
    float total = 0;
    for (int i = 0; i < count; ++i)
        total += weights[i];
    // Brings the total to 1: a lone state at weight 0.5 is scaled by 2 and drives the curve in
    // full. With no contributor the scale is 0 and so are the weights.
    const float scale = total > legacyanim::kMinWeight ? 1.0f / total : 0.0f;
    for (int i = 0; i < count; ++i)
        weights[i] *= scale;
}

Animation::Animation(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Animation::~Animation() { CleanupBeforeDestroy(); }

// Leaves the manager list and takes back its callbacks before freeing anything, because both hold
// a raw pointer to this component. The destructor calls this too; on a second run the component's
// own containers are already empty.
void Animation::CleanupBeforeDestroy()
{
    RemoveFromManager();
    UnregisterRenderers();
    UnwatchTargets();
    m_Queue.clear();
    for (AnimationState* s : m_States)
        delete s;
    m_States.clear();
    for (AnimationState* s : m_Removed)
        delete s;
    m_Removed.clear();
    m_ActiveStateCount = 0;
    m_BoundCurves.clear();
    Super::CleanupBeforeDestroy();
}

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Animation, "m_Animation", kDebugOnlyFieldFlag);
    transfer.Transfer(m_Animations, "m_Animations", kDebugOnlyFieldFlag);
    // A remapping pass handles only the clip references above; the plain values are left out of
    // it.
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_WrapMode, "m_WrapMode");
        transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kDebugOnlyFieldFlag);
        transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
        transfer.Align();
        if constexpr (TransferFunction::kIsReadingByTypeTree)
            if (transfer.StoredVersionIs(2))
            {
                // Version 2 kept culling as a flag (a stored culling type still wins).
                bool onlyIfVisible = false;
                transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
                m_CullingType = onlyIfVisible ? kCullingByRendererVisibility : kCullingNone;
            }
        transfer.Transfer(m_CullingType, "m_CullingType");
        if constexpr (TransferFunction::kIsReading)
            if (m_CullingType == 2 || m_CullingType == 3)
                m_CullingType = kCullingByRendererVisibility;
    }
}

ORVAN_IMPLEMENT_SERIALIZE(Animation)

void Animation::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_CullingType == 2 || m_CullingType == 3)
        m_CullingType = kCullingByRendererVisibility;
    // Any other number falls back to no culling, so later code has just two values to tell apart.
    // This has to follow the fold of 2 and 3, or those would end as no culling as well.
    if (m_CullingType != kCullingNone && m_CullingType != kCullingByRendererVisibility)
        m_CullingType = kCullingNone;
    // The default clip is one of the clips.
    if (!m_Animation.IsNull() && std::find(m_Animations.begin(), m_Animations.end(), m_Animation) == m_Animations.end())
        m_Animations.push_back(m_Animation);
}

void Animation::AwakeAfterLoad(int awakeMode)
{
    // Repairs the loaded fields first, since the culling and the default clip used below rely on
    // them.
    CheckConsistency();
    Super::AwakeAfterLoad(awakeMode);
    UnregisterRenderers();
    // Without states there is nothing to cull yet; BuildAnimationStates registers the renderers
    // when it creates them.
    if (m_CullingType == kCullingByRendererVisibility && !m_States.empty())
        RegisterRenderers();
    GameObject* go = GetGameObjectPtr();
    // Needs one of these three mode bits, so an awake pass with none of them does not restart the
    // default clip.
    if ((awakeMode & (0x1 | 0x4 | 0x8)) && m_PlayAutomatically && go && go->IsActiveInHierarchy())
        PlayDefaultAnimation(kPlayReplaceAll);
}

void Animation::SetAnimatePhysics(bool physics)
{
    m_AnimatePhysics = physics;
    // AddToManager leaves the list recorded in m_ManagerList before it reads the new flag, so the
    // component moves from one list to the other. One that is in neither list stays out.
    if (m_ManagerList >= 0)
        AddToManager();
}

void Animation::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    // Overwrites the mode of each existing state, even where the clip brought its own at build
    // time.
    for (AnimationState* s : m_States)
        s->SetWrapMode(mode);
}

void Animation::SetCullingType(int32_t type)
{
    m_CullingType = type == kCullingByRendererVisibility ? type : kCullingNone;
    // Registering refreshes m_Visible, which AddToManager reads, hence the order: watch the
    // renderers first, then join a list.
    UnregisterRenderers();
    if (m_CullingType == kCullingByRendererVisibility && !m_States.empty())
        RegisterRenderers();
    AddToManager();
}

// ---------------------------------------------------------------- manager

void Animation::AddToManager()
{
    // Leaving first lets this be called at any time to re-evaluate the conditions: it avoids a
    // second entry and moves the component to the end of its list. A component that is disabled,
    // inactive, culled or without states ends up in no list.
    RemoveFromManager();
    GameObject* go = GetGameObjectPtr();
    if (!GetEnabled() || !go || !go->IsActiveInHierarchy() || m_States.empty())
        return;
    if (!(m_Visible || m_CullingType == kCullingNone))
        return;
    // Remembers the list actually joined, because m_AnimatePhysics may have changed by the time
    // RemoveFromManager needs it.
    m_ManagerList = m_AnimatePhysics ? 1 : 0;
    legacyanim::ListFor(m_AnimatePhysics).push_back(this);
}

void Animation::RemoveFromManager()
{
    if (m_ManagerList < 0)
        return;
    std::vector<Animation*>& list = legacyanim::ListFor(m_ManagerList == 1);
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_ManagerList = -1;
    // This also counts a leave that AddToManager follows with a rejoin. A running
    // UpdateLegacyAnimations then merely switches to lookups by ID.
    ++legacyanim::s_ManagerRemovals;
}

void Animation::Deactivate(int deactivateOperation)
{
    StopAll();
    // Takes the callbacks off the targets and, if anything was bound, asks for a rebind, so
    // targets are looked up afresh on the next sample after reactivation.
    FreeBoundCurves();
    Super::Deactivate(deactivateOperation);
}

void UpdateLegacyAnimations(bool fixedStep, double time)
{
    // The ids of the list as it was: a component that leaves during another's update is not updated.
    std::vector<Animation*>& list = legacyanim::ListFor(fixedStep);
    // The outermost call keeps its scratch between frames.
    struct Entry
    {
        Animation* component;
        InstanceID id;
    };
    static std::vector<Entry> s_Scratch;
    static int s_Depth = 0;
    // A handler may start an update inside an update. The nested call needs its own vector, as
    // clearing the scratch would break the loop the outer call is still in.
    std::vector<Entry> nested;
    std::vector<Entry>& entries = s_Depth == 0 ? s_Scratch : nested;
    entries.clear();
    for (Animation* a : list)
        entries.push_back(Entry{a, a->GetInstanceID()});
    ++s_Depth;
    const uint64_t removals = legacyanim::s_ManagerRemovals;
    for (const Entry& e : entries)
    {
        // While no component left a list the pointers are good; after a removal each is looked up.
        Animation* a = e.component;
        // One removal is enough to distrust all copied pointers: if A's handler destroys B, B is
        // asked for by ID instead of through a pointer that may dangle.
        if (legacyanim::s_ManagerRemovals != removals)
            a = dynamic_cast<Animation*>(FindObjectByInstanceID(e.id));
        // Membership is tested again, because a component that still exists may have left or
        // changed lists since the snapshot.
        if (a && a->IsInManagerList(fixedStep))
            a->UpdateAnimation(time);
    }
    --s_Depth;
}

size_t GetLegacyAnimationCount() { return legacyanim::s_FrameList.size() + legacyanim::s_FixedList.size(); }

// ---------------------------------------------------------------- states and clips

AnimationClip* Animation::CheckClipIsLegacy(AnimationClip* clip)
{
    // A null clip is turned away silently; only a clip that exists but is not legacy earns a
    // warning.
    if (!clip)
        return nullptr;
    if (clip->IsLegacy())
        return clip;
    WarningStringObject(FormatString("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.", clip->GetName(), GetName()).c_str(),
                        clip->GetInstanceID());
    return nullptr;
}

void Animation::BuildAnimationStates()
{
    // Once states exist this returns at once, and AddClip and RemoveClip keep them in step with
    // the clip list. If no clip qualifies, the list stays empty and the next call tries again.
    if (!m_States.empty() || m_Animations.empty())
        return;
    const double now = legacyanim::CurrentTime();
    for (const PPtr<AnimationClip>& ref : m_Animations)
    {
        AnimationClip* clip = CheckClipIsLegacy(ref);
        if (!clip)
            continue;
        AnimationState* s = new AnimationState();
        // The clip's own wrap mode wins unless it is 0: clip 0 with component 2 gives 2, clip 1
        // with component 2 gives 1.
        s->Init(core::string(clip->GetName()), clip, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode, now);
        m_States.push_back(s);
    }
    // Must come before AddToManager, which decides by m_Visible whether a culled component may
    // join.
    if (m_CullingType == kCullingByRendererVisibility)
        RegisterRenderers();
    m_DirtyFlags |= AnimationState::kRebind;
    AddToManager();
}

AnimationState* Animation::GetState(const core::string& name)
{
    // Building here lets callers ask by name before anything has played. If names repeat, the
    // first in the current order is returned.
    BuildAnimationStates();
    for (AnimationState* s : m_States)
        if (s->GetName() == name)
            return s;
    return nullptr;
}

AnimationState* Animation::GetStateAtIndex(int index)
{
    BuildAnimationStates();
    // The index follows the current order of m_States, which SortStates, AddClip and removals
    // change, so it should not be kept as a lasting handle.
    return index >= 0 && static_cast<size_t>(index) < m_States.size() ? m_States[static_cast<size_t>(index)] : nullptr;
}

int Animation::GetStateCount()
{
    BuildAnimationStates();
    return static_cast<int>(m_States.size());
}

AnimationState* Animation::FindStateByClip(const AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* s : m_States)
        if (s->GetClip() == clip)
            return s;
    return nullptr;
}

// Compares addresses without reading the state; null and states of another component both give
// false.
bool Animation::HasState(const AnimationState* state) const { return std::find(m_States.begin(), m_States.end(), state) != m_States.end(); }

int Animation::GetClipCount() const { return static_cast<int>(m_Animations.size()); }

namespace
{
// One curve's keys within [start, end], moved to begin at 0, held at both ends; with the loop
// frame a copy of the first key one frame after the end. False when too little is left.
template <class T>
bool CutCurve(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& out, float start, float end, bool loopFrame, float rate)
{
    if (!CropCurve(source, out, start, end))
        return false;
    out.SetPreInfinity(1);
    out.SetPostInfinity(1);
    if (loopFrame)
    {
        KeyframeTpl<T> first = out.m_Curve.front();
        // The cropped curve starts at 0, so the extra key sits one frame past its end: seconds 1
        // to 2 at rate 10 put it at 1.0 + 0.1 = 1.1. It repeats the first value, so the last frame
        // leads back into the first.
        first.time = (end - start) + 1.0f / rate;
        if constexpr (std::is_same_v<T, Quaternionf>)
            if (Dot(first.value, out.m_Curve.back().value) < 0.0f)
            {
                // Negating the value and both slopes describes the same rotation but on the last
                // key's side, so interpolation between the two takes the short way round.
                first.value = -first.value;
                first.inSlope = -first.inSlope;
                first.outSlope = -first.outSlope;
            }
        out.m_Curve.push_back(first);
    }
    // The extra key was pushed straight into the key list, so whatever the curve cached from that
    // list must be dropped.
    out.InvalidateCache();
    return true;
}

template <class Curve>
void CutCurves(const std::vector<Curve>& source, std::vector<Curve>& out, float start, float end, bool loopFrame, float rate)
{
    for (const Curve& c : source)
    {
        // Copies the path and other identity, then swaps in an empty curve to cut into. A curve
        // with too little left in the range is dropped.
        Curve cut = c;
        cut.curve = decltype(c.curve)();
        if (CutCurve(c.curve, cut.curve, start, end, loopFrame, rate))
            out.push_back(std::move(cut));
    }
}
} // namespace

// Uses the source clip itself when name, range and loop setting ask for no change. Otherwise it
// works on a copy, so the source and other components that use it stay as they are.
void Animation::AddClip(AnimationClip* source, const core::string& name, int32_t firstFrame, int32_t lastFrame, bool addLoopFrame)
{
    AnimationClip* clip = CheckClipIsLegacy(source);
    if (!clip)
        return;
    const bool ranged = firstFrame != kAddClipWholeFirst || lastFrame != kAddClipWholeLast;
    if (ranged || addLoopFrame || name != clip->GetName())
    {
        AnimationClip* copy = CreateObjectFromCode<AnimationClip>();
        CopySerialized(*clip, *copy);
        copy->SetName(name.c_str());
        if (ranged || addLoopFrame)
        {
            // Frames count at the source's rate; the ends may come in either order.
            const float rate = clip->GetSampleRate();
            // Doubles hold any 32-bit frame number exactly. Frames 30 and 15 at rate 30 give start
            // 0.5 and end 1.0.
            const double a = firstFrame, b = lastFrame;
            const float start = static_cast<float>(std::min(a, b) / rate), end = static_cast<float>(std::max(a, b) / rate);
            // The serialized copy brought the full curves along; they have to go first, because
            // CutCurves appends.
            copy->ClearCurves();
            CutCurves(clip->GetRotationCurves(), copy->GetRotationCurves(), start, end, addLoopFrame, rate);
            CutCurves(clip->GetEulerCurves(), copy->GetEulerCurves(), start, end, addLoopFrame, rate);
            CutCurves(clip->GetPositionCurves(), copy->GetPositionCurves(), start, end, addLoopFrame, rate);
            CutCurves(clip->GetScaleCurves(), copy->GetScaleCurves(), start, end, addLoopFrame, rate);
            CutCurves(clip->GetFloatCurves(), copy->GetFloatCurves(), start, end, addLoopFrame, rate);
        }
        copy->ClipWasModified();
        clip = copy;
    }
    bool replaced = false;
    // A clip of the same name is replaced in place, so the list keeps its order and gains no
    // second entry under that name.
    for (PPtr<AnimationClip>& ref : m_Animations)
    {
        AnimationClip* c = ref;
        if (c && name == c->GetName())
        {
            ref = clip;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(clip);
    // Without states there is nothing to patch: the next BuildAnimationStates reads the updated
    // clip list.
    if (m_States.empty())
        return;
    m_DirtyFlags |= AnimationState::kRebind;
    for (AnimationState* s : m_States)
        if (s->GetName() == name)
        {
            // This erases from m_States and so invalidates the loop's iterator; the loop must end
            // here.
            DestroyState(s);
            break;
        }
    // The new state starts from Init; time, weight and layer of the one it replaces are not
    // carried over.
    AnimationState* s = new AnimationState();
    s->Init(name, clip, clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode, legacyanim::CurrentTime());
    m_States.push_back(s);
}

void Animation::RemoveClip(AnimationClip* clip)
{
    bool removed = false;
    // Runs backward so that erasing leaves the indices still to visit unchanged, and takes out
    // every matching entry. A null clip matches references whose ID is 0.
    for (size_t i = m_Animations.size(); i-- > 0;)
        if (m_Animations[i].GetInstanceID() == (clip ? clip->GetInstanceID() : 0))
        {
            m_Animations.erase(m_Animations.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    if (!removed)
        return;
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetClip() == clip)
            DestroyState(m_States[i]);
    m_DirtyFlags |= AnimationState::kRebind;
}

// Leaves m_States and the queue at once; freed now, or when the running update ends
// (a handler may remove the state whose step is calling it).
void Animation::DestroyState(AnimationState* state)
{
    auto it = std::find(m_States.begin(), m_States.end(), state);
    if (it == m_States.end())
        return;
    m_States.erase(it);
    // The queue holds raw state pointers, so an entry for this state must go with it.
    RemoveFromQueue(state);
    // m_ActiveStates may still point at the state; a count of 0 makes BuildActiveStates fill the
    // list again before it is used.
    m_ActiveStateCount = 0;
    m_DirtyFlags |= AnimationState::kResort;
    if (m_UpdateDepth > 0)
    {
        state->Stop();
        m_Removed.push_back(state);
    }
    else
        delete state;
}

void Animation::ReapStates()
{
    // Runs when the outermost update ends, from which point no snapshot of this component refers
    // to these states.
    for (AnimationState* s : m_Removed)
        delete s;
    m_Removed.clear();
}

void Animation::RemoveFromQueue(const AnimationState* state)
{
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(), [state](const QueuedAnimation& q) { return q.state == state; }), m_Queue.end());
}

// ---------------------------------------------------------------- playback

void Animation::ReportNotFound(const core::string& name)
{
    ErrorStringObject(FormatString("The animation state %s could not be played because it couldn't be found!\nPlease attach an animation clip with the name "
                                   "'%s' or call this function only for existing animations.",
                                   name.c_str(), name.c_str())
                          .c_str(),
                      GetInstanceID());
}

void Animation::ReportNotAttached(const AnimationState* state)
{
    ErrorStringObject(FormatString("The animation state %s could not be played because it is not attached to the animation component!\nYou have to provide an "
                                   "animation state that is attached to the same animation component.",
                                   state ? state->GetName().c_str() : "")
                          .c_str(),
                      GetInstanceID());
}

bool Animation::Play(const core::string& name, int32_t mode)
{
    // kPlayQueued is not passed on as the mode: the clone is queued with kPlayReplaceLayer, so it
    // waits only for its own layer.
    if (mode == kPlayQueued)
        QueueByName(name, false, kPlayReplaceLayer, 0);
    else
        PlayByName(name, mode, 0);
    return true;
}

void Animation::PlayByName(const core::string& name, int32_t mode, float fadeLength)
{
    if (AnimationState* s = GetState(name))
        PlayState(s, mode, true, fadeLength);
    else
        ReportNotFound(name);
}

AnimationState* Animation::QueueByName(const core::string& name, bool playNow, int32_t mode, float fadeLength)
{
    if (AnimationState* s = GetState(name))
        return QueueState(s, playNow, mode, fadeLength);
    ReportNotFound(name);
    return nullptr;
}

bool Animation::PlayDefaultAnimation(int32_t mode)
{
    AnimationClip* clip = m_Animation;
    if (!clip)
        return false;
    // A default clip that is not marked legacy has no state, so this can fail even though the clip
    // is in the list.
    AnimationState* s = FindStateByClip(clip);
    if (!s)
    {
        ORVAN_LOG_MODE("Default clip could not be found in attached animations list.", kLogModeLog, GetInstanceID());
        return false;
    }
    if (mode == kPlayQueued)
        QueueState(s, false, kPlayReplaceLayer, 0);
    else
        PlayState(s, mode, true, 0);
    return true;
}

// Raises the target and lowers the rest in one pass. Without kPlayReplaceAll only states of the
// target's layer are touched, and other layers play on.
void Animation::PlayState(AnimationState* target, int32_t mode, bool processQueue, float f)
{
    // A fade that is not a number plays at once.
    if (!std::isfinite(f))
        f = std::isnan(f) ? 0.0f : f;
    bool found = false;
    const bool all = (mode & kPlayReplaceAll) != 0;
    for (AnimationState* q : m_States)
    {
        if (!all && target && q->GetLayer() != target->GetLayer())
            continue;
        if (q == target)
        {
            found = true;
            q->SetEnabled(true);
            // A fade of 0.001 seconds or less is a cut: the target gets weight 1 at once and the
            // others stop at weight 0. With 0.3 the target and the others fade over the same 0.3
            // seconds.
            if (f > 0.001f)
                q->FadeTo(false, 1, f);
            else
                q->SetWeightImmediate(false, 1);
            q->SetFadeOutLength(f);
        }
        else if (f > 0.001f)
            q->FadeTo(true, 0, f);
        else
        {
            q->Stop();
            q->SetWeight(0);
        }
    }
    // A direct play cancels what was waiting in the affected layers. ProcessQueue passes false, or
    // starting one queued entry would throw away those behind it.
    if (processQueue && target)
    {
        for (size_t i = 0; i < m_Queue.size();)
        {
            if (all || m_Queue[i].state->GetLayer() == target->GetLayer())
            {
                AnimationState* clone = m_Queue[i].state;
                m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
                clone->Stop();
                // The clone is only marked here; an UpdateAnimation pass finds kDestroyNextUpdate
                // and calls DestroyState.
                clone->AddFlags(AnimationState::kDestroyWhenStopped | AnimationState::kDestroyNextUpdate);
            }
            else
                ++i;
        }
    }
    if (!found)
        ReportNotAttached(target);
}

AnimationState* Animation::MakeQueuedClone(AnimationState* state)
{
    BuildAnimationStates();
    if (!HasState(state))
        return nullptr;
    // A state of its own gives the clone a separate time and weight, so a clip can be queued
    // behind a running play of itself.
    AnimationState* clone = new AnimationState();
    clone->Init(state->GetName() + legacyanim::kQueuedCloneSuffix, state->GetClip(), state->GetWrapMode(), legacyanim::CurrentTime());
    clone->SetLayer(state->GetLayer());
    clone->ShareCurvesOf(*state);
    // The clone shares the original's curve references, so the slots stay as they are. Clearing
    // its flags keeps it from causing a rebind; only the sort order needs renewing.
    clone->SetDirtyFlags(0);
    m_States.push_back(clone);
    m_DirtyFlags |= AnimationState::kResort;
    return clone;
}

AnimationState* Animation::QueueState(AnimationState* state, bool playNow, int32_t mode, float f)
{
    AnimationState* clone = MakeQueuedClone(state);
    if (!clone)
    {
        ReportNotAttached(state);
        return nullptr;
    }
    clone->AddFlags(AnimationState::kDestroyWhenStopped);
    if (!std::isfinite(f))
        f = 0;
    // The clone is already in m_States either way, so the caller can adjust the returned state
    // while it waits.
    if (playNow)
        PlayState(clone, mode, true, f);
    else
        m_Queue.push_back(QueuedAnimation{mode, f, clone});
    return clone;
}

void Animation::Blend(const core::string& name, float targetWeight, float fadeLength)
{
    if (AnimationState* s = GetState(name))
        BlendState(s, targetWeight, fadeLength);
    else
        ReportNotFound(name);
}

void Animation::BlendState(AnimationState* state, float targetWeight, float fadeLength)
{
    if (!HasState(state))
    {
        ReportNotAttached(state);
        return;
    }
    // A weight or fade that is not a finite number would poison the blend.
    if (!std::isfinite(targetWeight) || !std::isfinite(fadeLength))
        return;
    // Other states and the queue are left alone, unlike in PlayState; how the weights share out is
    // decided when sampling.
    state->SetEnabled(true);
    state->FadeTo(false, targetWeight, fadeLength);
    state->SetFadeOutLength(fadeLength);
}

void Animation::Rewind(const core::string& name)
{
    // With no states there is no time to reset, and returning here avoids building them through
    // GetState.
    if (m_States.empty())
        return;
    if (AnimationState* s = GetState(name))
        s->SetTime(0);
}

void Animation::RewindAll()
{
    for (AnimationState* s : m_States)
        s->SetTime(0);
}

void Animation::Stop(const core::string& name)
{
    if (AnimationState* s = GetState(name))
        s->Stop();
}

void Animation::StopAll()
{
    for (AnimationState* s : m_States)
        s->Stop();
    m_Queue.clear();
}

bool Animation::IsPlaying()
{
    for (const AnimationState* s : m_States)
        if (s->IsEnabled())
            return true;
    return false;
}

bool Animation::IsPlaying(const core::string& name)
{
    // A queued clone of Walk is named "Walk - Queued Clone" and counts as Walk once it is enabled.
    for (const AnimationState* s : m_States)
        if (s->IsEnabled() && (s->GetName() == name || s->GetName() == name + legacyanim::kQueuedCloneSuffix))
            return true;
    return false;
}

void Animation::Sample()
{
    // Applies the current times and weights without advancing them. Dirty flags are collected from
    // every state, also from those that do not play.
    bool needed = false;
    for (AnimationState* s : m_States)
    {
        m_DirtyFlags |= s->TakeDirtyFlags();
        needed = needed || (s->GetClip() && s->IsEnabled() && s->GetWeight() > legacyanim::kMinWeight);
    }
    if (needed)
        SampleStates();
}

bool Animation::ProcessQueue()
{
    // -1 marks a time not computed yet; a computed one starts at 0 and can only grow. Keeping both
    // saves a pass over the states for further entries of the same layer.
    float all = -1, same = -1;
    int32_t cachedLayer = -1;
    bool started = false;
    const auto compute = [&](int32_t layer) {
        all = 0, same = 0;
        for (const AnimationState* s : m_States)
        {
            if (!s->IsEnabled())
                continue;
            // Time left until the state ends: a clip ending at 2.0 and standing at 1.8 leaves 0.2.
            // For wrap modes other than 0 and 1 it is infinite, so an entry behind such a state
            // waits until that state is disabled.
            const float r = s->GetWrapMode() == 0 || s->GetWrapMode() == 1 ? s->GetClipStop() - static_cast<float>(s->GetTime()) : INFINITY;
            all = std::max(all, r);
            if (s->GetLayer() == layer)
                same = std::max(same, r);
        }
        cachedLayer = layer;
    };
    for (size_t i = 0; i < m_Queue.size();)
    {
        // A copy, because the entry is erased from the queue before its values are used.
        const QueuedAnimation q = m_Queue[i];
        const int32_t layer = q.state->GetLayer();
        float bound;
        if (q.mode == kPlayReplaceAll)
        {
            if (all < 0)
                compute(layer);
            bound = all;
        }
        else
        {
            if (layer != cachedLayer || same < 0)
                compute(layer);
            bound = same;
        }
        // Starts as soon as the fade covers the time left: with 0.2 left a fade of 0.3 starts and
        // a fade of 0.1 waits. With no enabled state the bound is 0, so even a fade of 0 starts at
        // once.
        if (q.fadeLength >= bound)
        {
            m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(i));
            PlayState(q.state, q.mode, false, q.fadeLength);
            started = true;
            // Starting a state enables it and may stop others, so both times have to be measured
            // again for the next entry.
            all = same = -1;
        }
        else
            ++i;
    }
    return started;
}

void Animation::UpdateAnimation(double time)
{
    if (!std::isfinite(time))
        return;
    const InstanceID self = GetInstanceID();
    const bool outermost = m_UpdateDepth == 0;
    // Above 0, DestroyState parks states in m_Removed instead of deleting them, so the snapshot
    // below keeps pointing at allocated objects.
    ++m_UpdateDepth;
    std::vector<AnimationState*> nestedStates, nestedStopped;
    // A handler can call back into this update; the nested pass uses local vectors, since the
    // outer one is still iterating the members.
    std::vector<AnimationState*>& states = outermost ? m_StepStates : nestedStates;
    std::vector<AnimationState*>& stopped = outermost ? m_StepStopped : nestedStopped;
    stopped.clear();
    bool sample = false;
    // A snapshot: handlers may add or remove states; removed ones stay allocated until the end.
    states.assign(m_States.begin(), m_States.end());
    for (AnimationState* s : states)
    {
        // The handler of an earlier state may have removed this one; it is still allocated but
        // must not step any more.
        if (std::find(m_Removed.begin(), m_Removed.end(), s) != m_Removed.end())
            continue;
        if (s->IsEnabled())
        {
            const AnimationState::StepResult r = s->UpdateAnimation(time, *this);
            if (r == AnimationState::kStepOwnerGone)
                return;   // this component is gone: touch nothing
            // A state that is about to be destroyed gets no final frame.
            if (r == AnimationState::kStepStopped && !(s->GetFlags() & AnimationState::kDestroyNextUpdate))
                stopped.push_back(s);
        }
        if (s->GetClip() && s->IsEnabled() && s->GetWeight() > legacyanim::kMinWeight)
            sample = true;
        // Taken after the step, so that changes made by the step and its handlers count for this
        // frame's sample.
        m_DirtyFlags |= s->TakeDirtyFlags();
        if (s->GetFlags() & AnimationState::kDestroyNextUpdate)
        {
            stopped.erase(std::remove(stopped.begin(), stopped.end(), s), stopped.end());
            DestroyState(s);
        }
    }
    // Runs after the steps, so the time left is measured at the new time and a queued state can
    // take over in the same frame.
    if (ProcessQueue())
        sample = true;
    // States stopped in this step show their last frame once more (unless removed meanwhile).
    stopped.erase(std::remove_if(stopped.begin(), stopped.end(), [this](AnimationState* s) { return !HasState(s); }), stopped.end());
    // Pairs with EndFinalFrame below, so that the SampleStates call in between still includes the
    // stopped states.
    for (AnimationState* s : stopped)
        s->BeginFinalFrame();
    if (!stopped.empty())
        sample = true;
    if (sample)
        SampleStates();
    for (AnimationState* s : stopped)
        s->EndFinalFrame();
    (void)self;
    // Only the outermost pass frees the removed states, because a nested one still has the outer
    // snapshot above it.
    if (--m_UpdateDepth == 0)
        ReapStates();
}

void Animation::FireAnimationEvent(const AnimationEvent& event, AnimationState* sender)
{
    GameObject* go = GetGameObjectPtr();
    AnimationEventSender send = legacyanim::s_EventSender;
    if (!go || !go->IsActiveInHierarchy() || !send)
        return;
    // Handlers may not destroy objects at once (a Destroy later is fine); nothing of this is read after.
    const int guard = IsImmediateDestructionDisabled();
    // Saved rather than simply cleared afterwards: when a handler causes another event, the outer
    // handler gets its own state back. The destruction guard is restored in the same way.
    AnimationState* const previous = legacyanim::s_FiringState;
    legacyanim::s_FiringState = sender;
    SetImmediateDestructionDisabled(1);
    send(*go, event);
    SetImmediateDestructionDisabled(guard);
    legacyanim::s_FiringState = previous;
}

// ---------------------------------------------------------------- binding and blending

void Animation::FreeBoundCurves()
{
    UnwatchTargets();
    if (!m_BoundCurves.empty() || !m_ObjectCurves.empty())
    {
        m_BoundCurves.clear();
        m_ObjectCurves.clear();
        m_DirtyFlags |= AnimationState::kRebind;
    }
    // The masks belonged to the bindings just dropped, so the active list has to be rebuilt along
    // with them.
    m_ActiveStateCount = 0;
}

void Animation::CheckBoundTargets()
{
    // TargetEvent only blanks records and raises this flag; the lookup of new targets waits for
    // the next sample rather than running inside a destruction.
    if (!m_TargetDied)
        return;
    m_TargetDied = false;
    FreeBoundCurves();
    m_DirtyFlags |= AnimationState::kRebind;
}

void Animation::WatchTargets()
{
    UnwatchTargets();
    // One transform can hold position, rotation and scale slots. It is listed once, so it gets a
    // single callback and a single removal.
    for (const LegacyBoundCurve& b : m_BoundCurves)
        if (b.target && std::find(m_WatchedTargets.begin(), m_WatchedTargets.end(), b.target) == m_WatchedTargets.end())
            m_WatchedTargets.push_back(b.target);
    for (const ObjectCurve& c : m_ObjectCurves)
        if (c.bound.target && std::find(m_WatchedTargets.begin(), m_WatchedTargets.end(), c.bound.target) == m_WatchedTargets.end())
            m_WatchedTargets.push_back(c.bound.target);
    for (Object* t : m_WatchedTargets)
        t->AddObjectEventCallback(&Animation::TargetEvent, this);
}

void Animation::UnwatchTargets()
{
    // Has to happen before this component dies, because the targets hold its raw pointer as user
    // data.
    for (Object* t : m_WatchedTargets)
        t->RemoveObjectEventCallback(&Animation::TargetEvent, this);
    m_WatchedTargets.clear();
}

void Animation::TargetEvent(void* userData, void* sender, int eventKind)
{
    if (eventKind != kObjectEventWillDestroy)
        return;
    Animation& self = *static_cast<Animation*>(userData);
    // The dying object must leave the list, or UnwatchTargets would later call into it. The order
    // of the list carries no meaning, so the last entry fills the gap.
    auto it = std::find(self.m_WatchedTargets.begin(), self.m_WatchedTargets.end(), static_cast<Object*>(sender));
    if (it != self.m_WatchedTargets.end())
    {
        *it = self.m_WatchedTargets.back();
        self.m_WatchedTargets.pop_back();
    }
    // Its records are not written again: the next sample binds anew.
    for (LegacyBoundCurve& b : self.m_BoundCurves)
        if (b.target == sender)
            b = LegacyBoundCurve();
    for (ObjectCurve& c : self.m_ObjectCurves)
        if (c.bound.target == sender)
            c.bound = LegacyBoundCurve();
    self.m_TargetDied = true;
}

void Animation::RebindCurves()
{
    // Gives each distinct curve of all clips one slot number, used for m_BoundCurves and for every
    // state's curve array alike. Two clips that move the position of the same path share a slot
    // and can blend; a scale curve on that path gets another slot.
    legacyanim::CurveIDSet ids;
    ids.reserve(64);
    GameObject* go = GetGameObjectPtr();
    Transform* root = go ? go->GetTransform() : nullptr;
    std::vector<legacyanim::CurveKey> keys;
    // Without a transform no keys are collected, and the states end up with empty arrays.
    if (root)
        for (AnimationState* s : m_States)
            if (AnimationClip* clip = s->GetClip())
                legacyanim::ForEachClipCurve(*clip, [&](const legacyanim::CurveKey& key, uint8_t, uint32_t, bool) {
                    // emplace refuses a key it already has, so a repeated curve keeps the slot of
                    // its first appearance.
                    if (ids.emplace(key, static_cast<uint32_t>(keys.size())).second)
                        keys.push_back(key);
                });
    m_BoundCurves.assign(keys.size(), LegacyBoundCurve());
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const legacyanim::CurveKey& k = keys[i];
        // An empty path means the component's own transform. A path that is not found leaves its
        // slot unbound instead of removing it, which would shift the numbers after it.
        Transform* t = k.path.empty() ? root : root->Find(core::string(k.path.data(), k.path.size()).c_str());
        if (!t || !t->GetGameObjectPtr())
            continue;
        // The class decides the binder: 1, 4 and 21 are resolved on the game object, the others
        // through the generic binding, which also takes the script's ID.
        if (k.classID == 1 || k.classID == 4 || k.classID == 21)
            BindLegacyCurve(k.classID, *t->GetGameObjectPtr(), k.attribute, m_BoundCurves[i]);
        else
            BindGenericLegacyCurve(*t, k.path, k.classID, k.script, k.attribute, m_BoundCurves[i]);
    }
    for (AnimationState* s : m_States)
    {
        // Every state, clones included, gets an array of its own here; group 0 in it means no
        // curve in that slot.
        s->FreeCurveArray();
        s->AllocateCurveArray(keys.size());
        AnimationClip* clip = s->GetClip();
        if (!clip)
            continue;
        LegacyCurveArray& curves = *s->GetOwnCurves();
        legacyanim::ForEachClipCurve(*clip, [&](const legacyanim::CurveKey& key, uint8_t group, uint32_t index, bool valid) {
            if (!valid)
                return;
            auto it = ids.find(key);
            if (it != ids.end() && legacyanim::GroupDrives(group, m_BoundCurves[it->second].bindType))
                curves[it->second] = LegacyCurveRef{group, index};
        });
    }
    // Object-reference curves: one record per unique curve, bound through a module's handler or a
    // script component's reference field.
    m_ObjectCurves.clear();
    if (root)
        for (AnimationState* s : m_States)
            if (AnimationClip* clip = s->GetClip())
                for (const PPtrCurve& c : clip->GetPPtrCurves())
                {
                    const InstanceID script = c.script.GetInstanceID();
                    const auto same = [&](const ObjectCurve& o) {
                        return o.classID == c.classID && o.script == script && o.path == c.path && o.attribute == c.attribute;
                    };
                    // The first curve with a given class, script, path and attribute makes the
                    // record. Later ones share it, and WriteObjectCurves finds it by the same four
                    // fields.
                    if (c.curve.empty() || std::any_of(m_ObjectCurves.begin(), m_ObjectCurves.end(), same))
                        continue;
                    ObjectCurve o;
                    o.path = c.path;
                    o.attribute = c.attribute;
                    o.classID = c.classID;
                    o.script = script;
                    Transform* t = c.path.empty() ? root : root->Find(c.path.c_str());
                    if (t && t->GetGameObjectPtr())
                    {
                        GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
                        GenericBinding binding;
                        cache.CreateGenericBinding(std::string_view(c.path.c_str(), c.path.size()), c.classID, script,
                                                   std::string_view(c.attribute.c_str(), c.attribute.size()), true, binding);
                        GenericBoundCurve bound;
                        // Only a successful bind with a target object sets kLegacyGeneric; a
                        // record without it stays in the list but is skipped when writing.
                        if (cache.BindObjectReferenceCurve(binding, *t, bound) != -1 && bound.targetObject)
                        {
                            o.bound.bindType = kLegacyGeneric;
                            o.bound.generic = bound;
                            o.bound.target = bound.targetObject;
                            o.bound.targetInstanceID = bound.targetObject->GetInstanceID();
                        }
                    }
                    m_ObjectCurves.push_back(std::move(o));
                }
    // Comes after both lists are filled, since it gathers its targets from them.
    WatchTargets();
    m_TargetDied = false;
    // The new slots have no masks yet; a count of 0 makes BuildActiveStates compute them.
    m_ActiveStateCount = 0;
    m_DirtyFlags &= ~AnimationState::kRebind;
}

void Animation::SortStates()
{
    std::sort(m_States.begin(), m_States.end(), [](const AnimationState* a, const AnimationState* b) {
        // Higher layers first is the order that ComputeLegacyBlendWeights and the tie rule of
        // WriteObjectCurves build on. Names make the order repeatable within a layer; states equal
        // in both, such as two clones of one state, may end either way round.
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() > b->GetLayer();
        return legacyanim::NameBefore(a->GetName(), b->GetName());
    });
}

bool Animation::BuildActiveStates()
{
    int n = 0;
    bool changed = false;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        AnimationState* s = m_States[i];
        if (!legacyanim::Blends(*s))
            continue;
        // Each active state owns one bit of a 32-bit mask, so kMaxActiveStates must not exceed 32.
        // On false the caller turns to BlendAllStates.
        if (n == static_cast<int>(kMaxActiveStates))
            return false;   // more than the masks can hold
        if (m_ActiveStates[n] != s)
            changed = true;
        m_ActiveStates[n++] = s;
    }
    if (!changed && n == m_ActiveStateCount)
        return true;
    m_ActiveStateCount = n;
    for (size_t k = 0; k < m_BoundCurves.size(); ++k)
    {
        uint32_t mask = 0;
        for (int a = 0; a < n; ++a)
        {
            const LegacyCurveArray* curves = m_ActiveStates[a]->GetCurves();
            // Active states 0 and 2 with a curve in this slot give binary 101, that is 5.
            if (curves && k < curves->size() && (*curves)[k].group != 0)
                mask |= 1u << a;
        }
        m_BoundCurves[k].activeStateMask = mask;
    }
    return true;
}

void Animation::BlendActiveStates()
{
    if (m_ActiveStateCount == 1)
    {
        // One weighted state (the common case): it drives each of its curves in full.
        const AnimationState* s = m_ActiveStates[0];
        const LegacyCurveArray* curves = s->GetCurves();
        AnimationClip* clip = s->GetClip();
        if (!curves || !clip)
            return;
        // The state's weight is not read: normalizing would turn any single weight into 1, so a
        // state at 0.3 writes its full value here too.
        const float time = s->GetWrappedTime();
        const std::vector<Vector3Curve>& positions = clip->GetPositionCurves();
        const std::vector<Vector3Curve>& scales = clip->GetScaleCurves();
        const size_t n = std::min(m_BoundCurves.size(), curves->size());
        for (size_t k = 0; k < n; ++k)
        {
            const LegacyBoundCurve& b = m_BoundCurves[k];
            const LegacyCurveRef& ref = (*curves)[k];
            if (ref.group == 0 || b.bindType == kLegacyUnbound)
                continue;
            // Position and scale are evaluated directly; other types and indices past the end go
            // to WriteBlended, whose samplers supply the fallback values.
            if (b.bindType == kLegacyPosition && ref.group == 3 && ref.index < positions.size())
                static_cast<Transform*>(b.target)->SetLocalPosition(positions[ref.index].curve.Evaluate(time));
            else if (b.bindType == kLegacyScale && ref.group == 4 && ref.index < scales.size())
                static_cast<Transform*>(b.target)->SetLocalScale(scales[ref.index].curve.Evaluate(time));
            else
            {
                const legacyanim::Contribution part{s, &ref, 1.0f};
                legacyanim::WriteBlended(b, &part, 1);
            }
        }
        return;
    }
    float weights[kMaxActiveStates];
    bool contributes[kMaxActiveStates];
    legacyanim::Contribution parts[kMaxActiveStates];
    uint32_t previous = 0;
    bool first = true;
    for (size_t k = 0; k < m_BoundCurves.size(); ++k)
    {
        const LegacyBoundCurve& b = m_BoundCurves[k];
        const uint32_t mask = b.activeStateMask;
        // The weights depend on the slot only through which states hold it, so slots in a row with
        // the same mask reuse them.
        if (first || mask != previous)
        {
            for (int a = 0; a < m_ActiveStateCount; ++a)
                contributes[a] = (mask >> a) & 1u;
            ComputeLegacyBlendWeights(m_ActiveStates, contributes, m_ActiveStateCount, weights);
            previous = mask;
            first = false;
        }
        if (mask == 0 || b.bindType == kLegacyUnbound)
            continue;
        int count = 0;
        // parts is packed while weights keeps one entry per active state, hence the two indices.
        for (int a = 0; a < m_ActiveStateCount; ++a)
            if ((mask >> a) & 1u)
                parts[count++] = legacyanim::Contribution{m_ActiveStates[a], &(*m_ActiveStates[a]->GetCurves())[k], weights[a]};
        legacyanim::WriteBlended(b, parts, count);
    }
}

void Animation::BlendAllStates()
{
    // The route without masks, for more blending states than they can hold. It tests every state
    // for every bound slot and computes the weights each time.
    const int n = static_cast<int>(m_States.size());
    std::vector<float> weights(static_cast<size_t>(n));
    // A plain array, because ComputeLegacyBlendWeights takes a const bool* and std::vector<bool>
    // cannot supply one.
    std::unique_ptr<bool[]> contributes(new bool[static_cast<size_t>(n)]);
    std::vector<legacyanim::Contribution> parts;
    parts.reserve(static_cast<size_t>(n));
    for (size_t k = 0; k < m_BoundCurves.size(); ++k)
    {
        const LegacyBoundCurve& b = m_BoundCurves[k];
        if (b.bindType == kLegacyUnbound)
            continue;
        for (int i = 0; i < n; ++i)
        {
            const AnimationState& s = *m_States[static_cast<size_t>(i)];
            const LegacyCurveArray* curves = s.GetCurves();
            contributes[static_cast<size_t>(i)] = legacyanim::Blends(s) && curves && k < curves->size() && (*curves)[k].group != 0;
        }
        ComputeLegacyBlendWeights(m_States.data(), contributes.get(), n, weights.data());
        parts.clear();
        for (int i = 0; i < n; ++i)
            if (contributes[static_cast<size_t>(i)] && weights[static_cast<size_t>(i)] > legacyanim::kMinWeight)
                parts.push_back(legacyanim::Contribution{m_States[static_cast<size_t>(i)], &(*m_States[static_cast<size_t>(i)]->GetCurves())[k], weights[static_cast<size_t>(i)]});
        if (!parts.empty())
            legacyanim::WriteBlended(b, parts.data(), static_cast<int>(parts.size()));
    }
}

void Animation::BlendAdditive()
{
    // Adds to the values already in the transform, so it must run after the weighted pass. Each
    // additive state contributes its change since its first key, scaled by its own clamped weight;
    // these weights are not shared out between states.
    std::vector<const AnimationState*> additive;
    for (const AnimationState* s : m_States)
        if (s->GetBlendMode() == 1 && s->GetClip() && s->IsEnabled() && s->GetWeight() > legacyanim::kMinWeight)
            additive.push_back(s);
    if (additive.empty() || m_BoundCurves.empty())
        return;
    for (size_t k = 0; k < m_BoundCurves.size(); ++k)
    {
        const LegacyBoundCurve& b = m_BoundCurves[k];
        // Only transform slots take part. The test relies on the enum keeping the transform types
        // together from kLegacyPosition to kLegacyEuler.
        if (b.bindType < kLegacyPosition || b.bindType > kLegacyEuler)
            continue;
        Transform* t = static_cast<Transform*>(b.target);
        bool any = false;
        if (b.bindType == kLegacyPosition || b.bindType == kLegacyScale)
        {
            Vector3f p = b.bindType == kLegacyPosition ? t->GetLocalPosition() : t->GetLocalScale();
            for (const AnimationState* s : additive)
            {
                const LegacyCurveArray* curves = s->GetCurves();
                if (!curves || k >= curves->size() || (*curves)[k].group == 0)
                    continue;
                const LegacyCurveRef& ref = (*curves)[k];
                const float w = std::clamp(s->GetWeight(), 0.0f, 1.0f);
                // A first key of 1, a current value of 3 and weight 0.5 add (3 - 1) * 0.5 = 1.
                p = p + (legacyanim::SampleVector(*s->GetClip(), ref, s->GetWrappedTime()) - legacyanim::FirstVector(*s->GetClip(), ref)) * w;
                any = true;
            }
            if (any)
                b.bindType == kLegacyPosition ? t->SetLocalPosition(p) : t->SetLocalScale(p);
        }
        else
        {
            Quaternionf c = t->GetLocalRotation();
            for (const AnimationState* s : additive)
            {
                const LegacyCurveArray* curves = s->GetCurves();
                if (!curves || k >= curves->size() || (*curves)[k].group == 0)
                    continue;
                const LegacyCurveRef& ref = (*curves)[k];
                const Quaternionf sampled = legacyanim::SampleRotation(*s->GetClip(), ref, s->GetWrappedTime());
                const Quaternionf r = legacyanim::FirstRotation(*s->GetClip(), ref);
                // r * d gives the sampled rotation back, which is why the offset is later
                // multiplied onto c from the right.
                Quaternionf d = Inverse(r) * sampled;
                // -d is the same rotation; with w not negative it lies nearer to identity, so a
                // partial weight turns the short way.
                if (d.w < 0)
                    d = Quaternionf(-d.x, -d.y, -d.z, -d.w);
                const float w = std::clamp(s->GetWeight(), 0.0f, 1.0f);
                // Interpolates from identity: weight 0 gives identity and weight 1 gives d. A half
                // turn (0, 0, 1, 0) at weight 0.5 gives (0, 0, 0.5, 0.5), normalized about (0, 0,
                // 0.707, 0.707), a quarter turn.
                const Quaternionf e = legacyanim::NormalizedOrIdentity(Quaternionf(w * d.x, w * d.y, w * d.z, w * (d.w - 1) + 1));
                c = c * e;
                any = true;
            }
            if (any)
                t->SetLocalRotation(legacyanim::NormalizedOrIdentity(c));
        }
    }
}

void Animation::SampleStates()
{
    // The order matters: a dead target requests a rebind, the rebind sets up the slots, and the
    // sort fixes the state order that the object curves and the layer weights need.
    CheckBoundTargets();
    if (m_DirtyFlags & AnimationState::kRebind)
        RebindCurves();
    if (m_DirtyFlags & AnimationState::kResort)
    {
        SortStates();
        m_DirtyFlags &= ~AnimationState::kResort;
        // m_ActiveStates still has the old order, and the mask bits are positions in it.
        m_ActiveStateCount = 0;
    }
    WriteObjectCurves();
    if (m_BoundCurves.empty())
        return;
    // False means too many states for the masks. A count of 0 means no state blends by weight, and
    // only additive ones may still write.
    if (!BuildActiveStates())
        BlendAllStates();
    else if (m_ActiveStateCount > 0)
        BlendActiveStates();
    BlendAdditive();
}

void Animation::WriteObjectCurves()
{
    if (m_ObjectCurves.empty())
        return;
    // Per curve, the state of most weight holding it (on a tie the one sorted first: the higher layer).
    struct Choice
    {
        const PPtrCurve* curve = nullptr;
        float weight = 0;
        float time = 0;
    };
    // References cannot be mixed like numbers, so one state wins each curve outright: at weights
    // 0.6 and 0.4 the first supplies its object and the second nothing.
    std::vector<Choice> chosen(m_ObjectCurves.size());
    for (const AnimationState* s : m_States)
    {
        if (!legacyanim::Blends(*s))
            continue;
        for (const PPtrCurve& c : s->GetClip()->GetPPtrCurves())
        {
            if (c.curve.empty())
                continue;
            const InstanceID script = c.script.GetInstanceID();
            for (size_t k = 0; k < m_ObjectCurves.size(); ++k)
            {
                const ObjectCurve& o = m_ObjectCurves[k];
                if (o.classID != c.classID || o.script != script || o.path != c.path || o.attribute != c.attribute)
                    continue;
                if (!chosen[k].curve || s->GetWeight() > chosen[k].weight)
                    chosen[k] = Choice{&c, s->GetWeight(), s->GetWrappedTime()};
                // RebindCurves keeps the records unique, so no other one can match this curve.
                break;
            }
        }
    }
    for (size_t k = 0; k < m_ObjectCurves.size(); ++k)
    {
        const LegacyBoundCurve& b = m_ObjectCurves[k].bound;
        if (!chosen[k].curve || b.bindType != kLegacyGeneric)
            continue;
        SetBoundCurveObjectValue(b.generic, SampleObjectCurve(*chosen[k].curve, chosen[k].time));
    }
}

// ---------------------------------------------------------------- culling

void Animation::UnregisterRenderers()
{
    for (Object* r : m_WatchedRenderers)
        r->RemoveObjectEventCallback(&Animation::RendererEvent, this);
    m_WatchedRenderers.clear();
}

void Animation::RegisterRenderers()
{
    // Dropping the old callbacks first keeps a repeated call from registering twice.
    UnregisterRenderers();
    const LegacyRendererAccess* access = GetLegacyRendererAccess();
    GameObject* go = GetGameObjectPtr();
    // Without a renderer lookup or a transform, m_Visible keeps its former value.
    if (!access || !access->findRenderer || !go || !go->GetTransform())
        return;
    // Depth first, children in order; an explicit stack, never recursion.
    std::vector<Transform*> stack{go->GetTransform()};
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        if (GameObject* g = t->GetGameObjectPtr())
            if (Object* r = access->findRenderer(*g))
            {
                m_WatchedRenderers.push_back(r);
                r->AddObjectEventCallback(&Animation::RendererEvent, this);
            }
        // Pushed last to first, because the stack hands back the latest entry: children 0, 1 and 2
        // are then visited in that order.
        for (int i = static_cast<int>(t->GetChildCount()); i-- > 0;)
            stack.push_back(t->GetChild(i));
    }
    bool visible = false;
    for (Object* r : m_WatchedRenderers)
        visible = visible || (access->isVisible && access->isVisible(*r));
    // Taken from the renderers' present state instead of waiting for an event. With no renderers
    // it is false, so a component culled by visibility joins no list.
    m_Visible = visible;
}

void Animation::RendererEvent(void* userData, void* sender, int eventKind)
{
    Animation& self = *static_cast<Animation*>(userData);
    Object* renderer = static_cast<Object*>(sender);
    const LegacyRendererAccess* access = GetLegacyRendererAccess();
    switch (eventKind)
    {
    // One visible renderer is enough, whereas a renderer turning invisible requires asking all the
    // watched ones.
    case kObjectEventBecameVisible: self.SetVisible(true); break;
    case kObjectEventBecameInvisible:
    {
        bool visible = false;
        for (Object* r : self.m_WatchedRenderers)
            visible = visible || (access && access->isVisible && access->isVisible(*r));
        self.SetVisible(visible);
        break;
    }
    case kObjectEventWillDestroy:
    {
        // The dying renderer must leave the list, or UnregisterRenderers would later call into it.
        auto it = std::find(self.m_WatchedRenderers.begin(), self.m_WatchedRenderers.end(), renderer);
        if (it != self.m_WatchedRenderers.end())
        {
            *it = self.m_WatchedRenderers.back();
            self.m_WatchedRenderers.pop_back();
        }
        break;
    }
    default: break;
    }
}

void Animation::SetVisible(bool visible)
{
    m_Visible = visible;
    // A component that has just come back into a list is updated at once, so it does not show the
    // pose from before it was culled. The update comes last because its handlers may end this
    // component.
    const bool was = m_ManagerList >= 0;
    AddToManager();
    if (!was && m_ManagerList >= 0)
        UpdateAnimation(legacyanim::CurrentTime());
}
