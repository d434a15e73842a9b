#include "Runtime/Animation/AnimatorRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/AvatarRoot.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/StateMachineBehaviours.h"
#include "Runtime/Animation/Rozezaz/ClipSampling.h"
#include "Runtime/Animation/Rozezaz/FeetPivot.h"
#include "Runtime/Animation/Rozezaz/GenericRootMotion.h"
#include "Runtime/Animation/Rozezaz/HumanClipMotion.h"
#include "Runtime/Animation/Rozezaz/HumanIK.h"
#include "Runtime/Animation/Rozezaz/Retarget.h"
#include "Runtime/Animation/Rozezaz/StateMachineUpdate.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/GameObject/CloneObject.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformTree.h"
#include "Runtime/Serialize/BlobWriteTransfer.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/StateMachineBehaviour.h"

bool AnimatorCanPoseSkeleton(const Animator& animator)
{
    if (animator.GetHasTransformHierarchy())
        return false;
    const Avatar* avatar = animator.GetAvatar();
    const rozezaz::animation::AvatarConstant* constant = avatar && !avatar->IsHuman() ? avatar->GetAvatarConstant() : nullptr;
    const rozezaz::skeleton::Skeleton* skeleton = constant ? constant->m_AvatarSkeleton.Get() : nullptr;
    const rozezaz::skeleton::SkeletonPose* reference = constant ? constant->m_AvatarSkeletonPose.Get() : nullptr;
    return skeleton && skeleton->m_Count > 0 && reference && reference->m_Count == skeleton->m_Count && rozezaz::skeleton::SkeletonIsWellOrdered(*skeleton);
}

namespace animruntime
{
namespace sm = rozezaz::statemachine;
namespace ra = rozezaz::animation;

// Behaviour copies released while behaviours are being called wait for the
// outermost dispatch to end: one of them may be the one running.
int s_DispatchDepth = 0;
std::vector<InstanceID> s_ReleasedBehaviourCopies;

void DestroyBehaviourCopies(const std::vector<InstanceID>& copies)
{
    for (InstanceID id : copies)
        if (Object* o = FindObjectByInstanceID(id))
            DestroyObjectChecked(o);
}

uint64_t s_ControllerStateSerial = 0;

struct ControllerState
{
    // Tells this record from a later one at the same address.
    uint64_t serial = ++s_ControllerStateSerial;
    InstanceID controllerID = 0;
    const ra::ControllerConstant* constant = nullptr;
    rozezaz::memory::RozezazAllocator allocator{kMemAnimation};
    ra::ControllerMemory* memory = nullptr;
    // Not 0 once the memory is one block holding its image (of this many bytes).
    size_t imageSize = 0;
    ra::ControllerBindings* bindings = nullptr;
    // What the state machines read as parameters when the controller has none (no value array).
    ra::ValueArray noParameters;
    ra::ControllerWorkspace* workspace = nullptr;
    uint32_t consumedCount = 0;
    std::vector<uint8_t> machineDone;
    // Each machine's timing weights, one a motion set, from timingStart[m] on.
    std::vector<float> timingWeights;
    std::vector<uint32_t> timingStart;
    std::vector<InstanceID> clipIDs;
    std::vector<float> clipLengths;
    // Resolved on the main thread before each pass; read by the workers.
    std::vector<const AnimationClip*> clips;
    // The object destructions counted when every clip was last found: while the count
    // stays, no clip can have gone and the pointers hold.
    uint64_t clipsFoundAt = 0;
    bool clipsFound = false;
    // The same for the controller found by its id.
    RuntimeAnimatorController* controller = nullptr;
    uint64_t controllerFoundAt = 0;
    bool valid = false;
    int32_t firstEval = 1;
    // The behaviours this playable's messages reach, in the controller's order: a copy
    // of each (for this animator alone), or the listed one for a shared class.
    std::vector<InstanceID> behaviours;
    std::vector<InstanceID> behaviourCopies;
    bool behavioursMade = false;
    // Per parameter (by its place in the constant's values): driven by a clip's curve, so that
    // setters refuse it.
    std::vector<uint8_t> curveDriven;
    // State machine updates run; the message groups already sent for one.
    uint32_t updates = 0;
    uint32_t stateMessagesSent = 0, moveMessagesSent = 0, ikMessagesSent = 0;

    ~ControllerState()
    {
        if (s_DispatchDepth > 0)
            s_ReleasedBehaviourCopies.insert(s_ReleasedBehaviourCopies.end(), behaviourCopies.begin(), behaviourCopies.end());
        else
            DestroyBehaviourCopies(behaviourCopies);
        ra::DestroyControllerWorkspace(workspace, allocator);
        ra::DestroyControllerBindings(bindings, allocator);
        ReleaseMemory();
    }
    void ReleaseMemory()
    {
        if (imageSize)
            allocator.Deallocate(memory);
        else
            ra::DestroyControllerMemory(memory, allocator);
        memory = nullptr;
        imageSize = 0;
    }
    sm::StateMachineWorkspace& Machine(uint32_t m) { return *workspace->m_StateMachineWorkspace[m]; }
};

enum : uint8_t
{
    kChannelPosition = 1,
    kChannelRotation = 2,
    kChannelScale = 4,
};
enum : uint8_t
{
    kCurveQuaternion,
    kCurveEuler,
    kCurvePosition,
    kCurveScale,
    // A key curve holding one value, taken once at binding: `curve` indexes the binding's constants.
    kCurveConstantRotation,
    kCurveConstantPosition,
    kCurveConstantScale,
};

struct BoundCurve
{
    uint8_t kind;
    uint32_t curve;
    uint32_t target;
};
using TargetPose = AnimationValue;
struct PendingEvent
{
    InstanceID clip;
    uint32_t index;
};

// A clip with a muscle clip is sampled from it: its transform channels by value index,
// and its root channels as root motion. The caches are the animator's own (one each
// for the pose and the motion, which sample at other times).
struct MuscleChannel
{
    uint8_t kind;
    uint32_t value;
    uint32_t target;
    // A rotation's turn from the clip's stop to its start, conj(stop) start, taken at binding: a
    // loop-blended clip closes on it (see CloseLoopRotation). None where the clip lacks its deltas.
    bool closes = false;
    Quaternionf loopTurn = Quaternionf(0, 0, 0, 1);
};
struct MuscleSampler
{
    const ra::Clip* clip = nullptr;
    ra::ClipSamplingCache* pose = nullptr;
    ra::ClipSamplingCache* motion = nullptr;
    ra::ClipSampleOutput* output = nullptr;
    std::vector<MuscleChannel> channels;
    bool rootMotion = false;
    // A humanoid clip on a humanoid avatar: sampled into a human pose.
    bool human = false;
};

// An animator on a humanoid avatar: each layer's humanoid clips give a human pose, laid over the
// layers below within the layer's body mask; the result is retargeted onto the avatar's human
// skeleton and each mapped node's transform takes its result.
struct HumanRig
{
    const rozezaz::human::Human* human = nullptr;
    rozezaz::skeleton::SkeletonPose* local = nullptr;
    rozezaz::skeleton::SkeletonPose* global = nullptr;
    // One per human skeleton node: the transform it moves (0: none, and always for the root).
    std::vector<InstanceID> targets;
    std::vector<TargetPose> out;
    std::vector<uint8_t> valid;
    rozezaz::skeleton::SkeletonPose* ikWork = nullptr;
    rozezaz::human::HumanPose clipPose, layer, sum, work;
    // An additive layer's clip: the reference pose its change is taken from.
    rozezaz::human::HumanPose reference;
    // The weight of the layer being evaluated; whether any layer gave a pose.
    float weight = 0;
    bool posed = false;
    // A weighted state of the first layer asks for its feet on the clip's foot goals.
    bool feetIK = false;
};

// A layer's own result of the last pose pass, before it was laid over the layers below.
struct LayerOutput
{
    std::vector<TargetPose> pose;
    std::vector<float> floats;
    rozezaz::human::HumanPose human;
    bool humanPosed = false;
};

// A layer's pose playable: the snapshot an interrupted transition plays in place of its source.
// The state pass asks for it; the next pose pass takes it from the layer's last output, so a
// pose pass with no state update between takes no second one.
struct PosePlayable
{
    LayerOutput stored;
    bool captureRequested = false;
};

// A layer's port on the layer mixer.
struct LayerInfo
{
    float weight = 0;
    bool additive = false;
    rozezaz::human::HumanPoseMask humanMask;
};

// An object-reference property the clips set: bound once for every clip curve naming it; each
// update takes the key of the heaviest weighted clip holding a curve for it.
struct ObjectTarget
{
    core::string path, attribute;
    int32_t classID = 0;
    InstanceID script = 0;
    GenericBoundCurve bound;
    InstanceID target = 0;
    // This update's choice.
    InstanceID value = 0;
    float weight = 0;
    bool chosen = false;
};
struct ObjectCurveRef
{
    uint32_t curve;
    uint32_t target;
};

// A float property the clips drive: a component's value below the root (a material value, a
// script field, a child's active flag), or by its name a parameter of the controller. Bound once
// for every clip curve naming it; each update blends the weighted clips over the value it held
// at binding, layer over layer as the transforms are.
struct FloatTarget
{
    core::string path, attribute;
    int32_t classID = 0;
    InstanceID script = 0;
    GenericBoundCurve bound;
    InstanceID target = 0;
    // A float parameter's index among the controller memory's floats, or -1.
    int32_t parameter = -1;
    float defaultValue = 0;
    // The layer being evaluated: its sum and weight, then its value; the value over the layers.
    float acc = 0, weight = 0, layerValue = 0, value = 0;
};
// A clip's curve for a float target: a key curve's index, or a muscle clip's value offset.
struct FloatCurveRef
{
    uint32_t curve;
    uint32_t target;
};

// A goal a script set for the next IK step, in world space.
struct ScriptIKGoal
{
    Vector3f position = Vector3f::zero;
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    float positionWeight = 0;
    float rotationWeight = 0;
};

void OnBoundTransformEvent(void* userData, void* sender, int eventKind);

uint64_t s_BindingSerial = 0;

struct Binding
{
    ~Binding()
    {
        for (Transform* t : targetTransforms)
            if (t)
                t->RemoveObjectEventCallback(&OnBoundTransformEvent, this);
        for (MuscleSampler& m : muscle)
        {
            ra::DestroyClipSamplingCache(m.pose, allocator);
            ra::DestroyClipSamplingCache(m.motion, allocator);
            ra::DestroyClipSampleOutput(m.output, allocator);
        }
        rozezaz::skeleton::SkeletonPoseDestroy(rig.local, allocator);
        rozezaz::skeleton::SkeletonPoseDestroy(rig.global, allocator);
        rozezaz::skeleton::SkeletonPoseDestroy(rig.ikWork, allocator);
        rozezaz::skeleton::SkeletonPoseDestroy(skeletonLocal, allocator);
        rozezaz::skeleton::SkeletonPoseDestroy(skeletonGlobal, allocator);
    }
    rozezaz::memory::RozezazAllocator allocator{kMemAnimation};
    // Tells this binding from a later one at the same address.
    uint64_t serial = ++s_BindingSerial;
    // An animator without its transform hierarchy poses its avatar's skeleton instead: its
    // targets are skeleton nodes, and each write leaves the skeleton's global pose (in the
    // space of the animator's transform) for the skinning jobs, as poses and as matrices.
    const rozezaz::skeleton::Skeleton* skeleton = nullptr;
    rozezaz::skeleton::SkeletonPose* skeletonLocal = nullptr;
    rozezaz::skeleton::SkeletonPose* skeletonGlobal = nullptr;
    std::vector<Matrix4x4f> skeletonMatrices;
    std::vector<int32_t> nodeTargets;   // per node: its target, or -1
    // The few transforms kept directly under the root: each follows the global pose of the
    // skeleton node of its name (a hand that game code reads, say).
    struct ExposedTransform
    {
        InstanceID transform;
        uint32_t node;
    };
    std::vector<ExposedTransform> exposed;
    bool skeletonReady = false;
    std::vector<MuscleSampler> muscle;
    HumanRig rig;
    // Per layer, per target: whether the layer's skeleton mask lets it move that transform.
    std::vector<std::vector<uint8_t>> layerMasks;
    // The transform the clips bind below (the avatar root): the space of the human skeleton.
    InstanceID rootID = 0;
    // Hand and foot goals and the look-at scripts set in "OnAnimatorIK", used by the IK step after it.
    ScriptIKGoal ikGoals[4];
    Vector3f lookAtPosition = Vector3f::zero;
    float lookAtWeights[4] = {0, 0, 0, 0};   // clamp, body, head, eyes
    bool lookAtSet = false;
    // This update's root motion, in the animator's own space.
    Vector3f deltaPosition = Vector3f::zero;
    Quaternionf deltaRotation = Quaternionf(0, 0, 0, 1);
    bool hasRootMotion = false;
    // The humanoid feet pivot, carried between updates.
    ra::FeetPivotMemory feetPivot;
    // This update's humanoid clip foot speeds (left move, left turn, right move, right turn),
    // the fastest of the first layer's weighted clips.
    float footMaxima[4] = {0, 0, 0, 0};
    // The foot goals after the last retarget, in world space, for the feet correction; the
    // first update after binding or a restart only places them.
    rozezaz::math::xform lastFeet[2];
    bool feetPlaced = false;
    InstanceID controllerID = 0;
    InstanceID avatarID = 0;
    // The avatar found by its id, kept while the object table's destruction count stays.
    Avatar* avatar = nullptr;
    uint64_t avatarFoundAt = 0;
    // The avatar's constant bound and its change count: a replaced or altered one (the human
    // rig points into it) binds anew, even at the old one's address.
    const ra::AvatarConstant* avatarConstant = nullptr;
    uint32_t avatarChanges = 0;
    std::vector<InstanceID> clipIDs;
    std::vector<InstanceID> targets;
    // With transforms: each target's transform, held while it lives (its destroy event clears
    // it), so the writes need no lookup.
    std::vector<Transform*> targetTransforms;
    std::vector<uint8_t> channels;
    std::vector<TargetPose> defaults;
    std::vector<TargetPose> pose;
    // A recorded pose and float values played back in place of the evaluated ones.
    std::vector<TargetPose> playbackPose;
    std::vector<float> playbackFloats;
    // A frame for the recorder: the pose, then one value a float target.
    std::vector<uint8_t> recordImage;
    bool playback = false;
    std::vector<TargetPose> layerPose;
    // Per layer.
    std::vector<LayerOutput> layerOutputs;
    std::vector<PosePlayable> interruption;
    std::vector<LayerInfo> layerMixer;
    std::vector<std::vector<BoundCurve>> clipCurves;
    // Per clip, its key curves holding one value, which binding took out of clipCurves; their values
    // (a rotation's components, or a vector's first three).
    std::vector<std::vector<BoundCurve>> clipConstantCurves;
    std::vector<Quaternionf> constants;
    // Per clip, each key curve's value at the clip's start (parallel to clipCurves; a vector's in the
    // first three) and each key float curve's (parallel to clipFloatCurves): the reference an
    // additive layer takes the clip's change from (taken at the clip's first additive use).
    std::vector<std::vector<Quaternionf>> clipStarts;
    std::vector<std::vector<float>> clipFloatStarts;
    std::vector<uint8_t> clipStartsTaken;
    std::vector<ObjectTarget> objectTargets;
    std::vector<std::vector<ObjectCurveRef>> clipObjectCurves;
    std::vector<FloatTarget> floatTargets;
    // While binding: each float target by its class, script, path and attribute.
    std::unordered_map<std::string, uint32_t> floatTargetIndex;
    std::vector<std::vector<FloatCurveRef>> clipFloatCurves;
    // Set by a pose pass that blended the float targets; their write clears it.
    bool floatsPosed = false;
    std::vector<Vector3f> accP, accS;
    std::vector<Quaternionf> accQ;
    std::vector<float> wP, wQ, wS;
    std::vector<PendingEvent> events;
    bool posed = false;
    // The pose's rotations are unit (the layer mixer normalised each): written without normalising again.
    bool poseUnit = false;
};

AnimatorControllerPlayable* ControllerPlayableOf(Animator& animator)
{
    if (!animator.GetControllerPlayables().empty())
        return animator.GetControllerPlayables()[0];
    return dynamic_cast<AnimatorControllerPlayable*>(animator.GetControllerPlayable());
}

ControllerState* StateOf(AnimatorControllerPlayable& playable) { return static_cast<ControllerState*>(playable.EvaluationData().get()); }

size_t ImageBlockSize(size_t imageSize) { return (imageSize + 15) & ~size_t(15); }

// The memory becomes one block holding its image: every part in one allocation,
// read in place as before, and released at once.
void CompactControllerMemory(ControllerState& state)
{
    if (!state.memory || state.imageSize)
        return;
    dynamic_array<uint8_t> image(kMemDynamicArray);
    image.reserve(state.memory->BlobSize());
    WriteBlobImage(*state.memory, image, 0);
    void* block = state.allocator.Allocate(ImageBlockSize(image.size()), 16);
    if (!block)
        return;   // the separate parts serve as well
    std::memcpy(block, image.data(), image.size());
    ra::DestroyControllerMemory(state.memory, state.allocator);
    state.memory = static_cast<ra::ControllerMemory*>(block);
    state.imageSize = image.size();
}

// A recorded memory fits only a controller of the same shape: every count it
// holds is one the constant's evaluation indexes by.
bool SameShape(const ra::ControllerMemory& a, const ra::ControllerMemory& b)
{
    if (a.m_StateMachineCount != b.m_StateMachineCount || a.m_LayerCount != b.m_LayerCount || a.m_Values.IsNull() != b.m_Values.IsNull() ||
        a.m_StateMachineMemory.IsNull() != b.m_StateMachineMemory.IsNull() || a.m_LayerWeights.IsNull() != b.m_LayerWeights.IsNull())
        return false;
    for (uint32_t i = 0; i < a.m_StateMachineCount; ++i)
    {
        const sm::StateMachineMemory* x = a.m_StateMachineMemory[i].Get();
        const sm::StateMachineMemory* y = b.m_StateMachineMemory[i].Get();
        if (!x || !y || x->m_MotionSetCount != y->m_MotionSetCount || x->m_MotionSetAutoWeightArray.IsNull() != y->m_MotionSetAutoWeightArray.IsNull())
            return false;
    }
    if (const ra::ValueArray* x = a.m_Values.Get())
    {
        const ra::ValueArray& y = *b.m_Values;
        if (x->m_BoolCount != y.m_BoolCount || x->m_IntCount != y.m_IntCount || x->m_FloatCount != y.m_FloatCount ||
            x->m_PositionCount != y.m_PositionCount || x->m_QuaternionCount != y.m_QuaternionCount || x->m_ScaleCount != y.m_ScaleCount)
            return false;
    }
    return true;
}

// The memory becomes a copy of a recorded one and plays back: the state machines
// are left as recorded.
bool LoadControllerMemory(ControllerState& state, const ra::ControllerMemory& recorded)
{
    if (!state.valid || !state.memory || !SameShape(*state.memory, recorded))
        return false;
    dynamic_array<uint8_t> image(kMemDynamicArray);
    WriteBlobImage(recorded, image, 0);
    if (!state.imageSize || ImageBlockSize(state.imageSize) < image.size())
    {
        state.ReleaseMemory();
        void* block = state.allocator.Allocate(ImageBlockSize(image.size()), 16);
        if (!block)
        {
            state.valid = false;
            return false;
        }
        state.memory = static_cast<ra::ControllerMemory*>(block);
    }
    std::memcpy(static_cast<void*>(state.memory), image.data(), image.size());
    state.imageSize = image.size();
    state.memory->m_InPlayback = true;
    return true;
}
Binding* BindingOf(Animator& animator) { return static_cast<Binding*>(animator.EvaluationData().get()); }

void MarkCurveDrivenParameters(ControllerState& state);

// Makes (or remakes, for another controller) the playable's records; null when it cannot play.
ControllerState* EnsureControllerState(AnimatorControllerPlayable& playable)
{
    ControllerState* state = StateOf(playable);
    // Read before the lookup, as the clips' count.
    const uint64_t destructions = GetObjectDestructionCount();
    const bool kept = state && state->controller && state->controllerID == playable.GetControllerID() && state->controllerFoundAt == destructions;
    RuntimeAnimatorController* controller = kept ? state->controller : playable.GetController();
    const InstanceID id = controller ? controller->GetInstanceID() : 0;
    const ra::ControllerConstant* constant = controller ? controller->GetControllerConstant() : nullptr;
    if (state && state->controllerID == id && state->constant == constant)
    {
        state->controller = controller;
        state->controllerFoundAt = destructions;
        return state->valid ? state : nullptr;
    }
    auto fresh = std::make_shared<ControllerState>();
    playable.EvaluationData() = fresh;
    state = fresh.get();
    state->controllerID = id;
    state->constant = constant;
    state->controller = controller;
    state->controllerFoundAt = destructions;
    playable.RebuildPlayableGraph(0);
    if (!constant)
        return nullptr;
    for (const PPtr<AnimationClip>& clip : controller->GetAnimationClips())
        state->clipIDs.push_back(clip.GetInstanceID());
    // The memory is sized by the machines' motion set counts: checked first.
    if (sm::MotionSetCountsFit(*constant))
        state->memory = ra::CreateControllerMemory(*constant, state->allocator);
    const char* why = nullptr;
    if (!state->memory ||
        !sm::ValidateControllerConstant(*constant, state->memory->m_Values.Get(), static_cast<uint32_t>(state->clipIDs.size()), why))
    {
        ErrorStringObject(FormatString("The Animator Controller (%s) you have used is not valid. Animations will not play", controller->GetName()).c_str(),
                          id);
        return nullptr;
    }
    state->bindings = ra::CreateControllerBindings(*constant, state->allocator);
    state->workspace = ra::CreateControllerWorkspace(*constant, state->allocator);
    if (!state->bindings || !state->workspace || (constant->m_LayerCount && !state->bindings->m_LayerGotoRequests))
        return nullptr;
    for (uint32_t i = 0; i < constant->m_StateMachineCount; ++i)
        if (!state->workspace->m_StateMachineWorkspace[i] || !state->workspace->m_StateMachineOutput[i])
            return nullptr;
    // Trigger flags are indexed by a parameter's place among the bools.
    state->consumedCount = ra::ConsumedTriggerCount(*constant);
    if (state->consumedCount != (state->memory->m_Values ? state->memory->m_Values->m_BoolCount : 0))
        return nullptr;
    state->machineDone.assign(constant->m_StateMachineCount, 0);
    state->timingStart.assign(constant->m_StateMachineCount, 0);
    uint32_t timingCount = 0;
    for (uint32_t m = 0; m < constant->m_StateMachineCount; ++m)
    {
        state->timingStart[m] = timingCount;
        timingCount += std::max(constant->m_StateMachineArray[m]->m_MotionSetCount, 1u);
    }
    state->timingWeights.assign(timingCount, 0.0f);
    state->clipLengths.assign(state->clipIDs.size(), 0.0f);
    state->clips.assign(state->clipIDs.size(), nullptr);
    CompactControllerMemory(*state);
    MarkCurveDrivenParameters(*state);
    state->valid = true;
    std::vector<uint32_t> clipPorts(constant->m_LayerCount);
    for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
        clipPorts[l] = state->Machine(constant->m_LayerArray[l]->m_StateMachineIndex).leafCapacity;
    playable.RebuildPlayableGraph(constant->m_LayerCount, clipPorts.data());
    return state;
}

void ResolveClips(ControllerState& state)
{
    // Read before the lookups: a destruction during them shows at the next pass.
    const uint64_t destructions = GetObjectDestructionCount();
    if (state.clipsFound && state.clipsFoundAt == destructions)
    {
        // A clip edited since has another length.
        for (size_t k = 0; k < state.clips.size(); ++k)
            state.clipLengths[k] = state.clips[k]->GetLength();
        return;
    }
    bool all = true;
    for (size_t k = 0; k < state.clipIDs.size(); ++k)
    {
        const AnimationClip* clip = dynamic_cast<const AnimationClip*>(FindObjectOrLoad(state.clipIDs[k]));
        state.clips[k] = clip;
        state.clipLengths[k] = clip ? clip->GetLength() : 0.0f;
        all = all && clip;
    }
    // A clip not found yet (not loaded, or gone) is looked for again at every pass.
    state.clipsFound = all;
    state.clipsFoundAt = destructions;
}

Vector3f ToVector(const rozezaz::math::float3& v) { return Vector3f(v.x, v.y, v.z); }
Vector3f ToVector(const rozezaz::math::float4& v) { return Vector3f(v.x, v.y, v.z); }

// Without transforms a target is a skeleton node: it starts from the avatar's reference pose.
uint32_t NodeTargetIndex(Binding& b, uint32_t node)
{
    if (b.nodeTargets[node] >= 0)
        return static_cast<uint32_t>(b.nodeTargets[node]);
    b.nodeTargets[node] = static_cast<int32_t>(b.targets.size());
    const rozezaz::math::xform& x = b.avatarConstant->m_AvatarSkeletonPose->m_X[node];
    b.targets.push_back(static_cast<InstanceID>(node));
    b.channels.push_back(0);
    b.defaults.push_back(TargetPose{ToVector(x.t), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w), ToVector(x.s)});
    return static_cast<uint32_t>(b.targets.size() - 1);
}

// Without transforms, the root's direct children whose names name skeleton nodes (by the
// avatar's name ids, first match) follow those nodes.
void BindExposedTransforms(Binding& b, Transform& root)
{
    const uint32_t* names = b.avatarConstant->m_SkeletonNameIDArray.Get();
    const uint32_t count = names ? std::min(b.avatarConstant->m_SkeletonNameIDCount, b.skeleton->m_Count) : 0;
    for (size_t i = 0; i < root.GetChildCount(); ++i)
    {
        Transform& child = *root.GetChild(static_cast<int>(i));
        const GameObject* go = child.GetGameObjectPtr();
        if (!go)
            continue;
        const char* name = go->GetName();
        const uint32_t hash = AnimationNameHash(std::string_view(name, std::strlen(name)));
        for (uint32_t node = 1; node < count; ++node)
            if (names[node] == hash)
            {
                b.exposed.push_back(Binding::ExposedTransform{child.GetInstanceID(), node});
                break;
            }
    }
}

// The target a path hash names: a transform below the root, or without transforms a skeleton node.
uint32_t TargetIndex(Binding& b, Transform* t);
bool TargetOfPath(Binding& b, uint32_t hash, Transform* found, uint32_t& target)
{
    if (b.skeleton)
    {
        const int32_t node = rozezaz::skeleton::SkeletonFindNode(*b.skeleton, hash);
        if (node < 0)
            return false;
        target = NodeTargetIndex(b, static_cast<uint32_t>(node));
        return true;
    }
    if (!found)
        return false;
    target = TargetIndex(b, found);
    return true;
}

void OnBoundTransformEvent(void* userData, void* sender, int eventKind)
{
    if (eventKind != kObjectEventWillDestroy)
        return;
    for (Transform*& t : static_cast<Binding*>(userData)->targetTransforms)
        if (t && static_cast<void*>(static_cast<Object*>(t)) == sender)
            t = nullptr;
}

uint32_t TargetIndex(Binding& b, Transform* t)
{
    const InstanceID id = t->GetInstanceID();
    for (uint32_t i = 0; i < b.targets.size(); ++i)
        if (b.targets[i] == id)
            return i;
    b.targets.push_back(id);
    b.targetTransforms.push_back(t);
    t->AddObjectEventCallback(&OnBoundTransformEvent, &b);
    b.channels.push_back(0);
    b.defaults.push_back(TargetPose{t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale()});
    return static_cast<uint32_t>(b.targets.size() - 1);
}

void BindCurves(Binding& b, Transform& root, AnimationClip& clip, std::vector<BoundCurve>& out)
{
    const auto bind = [&](const core::string& path, uint8_t kind, uint32_t curve, uint8_t channel) {
        Transform* t = b.skeleton ? nullptr : path.empty() ? &root : root.Find(path.c_str());
        uint32_t target = 0;
        if (!TargetOfPath(b, AnimationNameHash(std::string_view(path.c_str(), path.size())), t, target))
            return;
        b.channels[target] |= channel;
        out.push_back(BoundCurve{kind, curve, target});
    };
    for (uint32_t i = 0; i < clip.GetRotationCurves().size(); ++i)
        bind(clip.GetRotationCurves()[i].path, kCurveQuaternion, i, kChannelRotation);
    for (uint32_t i = 0; i < clip.GetEulerCurves().size(); ++i)
        bind(clip.GetEulerCurves()[i].path, kCurveEuler, i, kChannelRotation);
    for (uint32_t i = 0; i < clip.GetPositionCurves().size(); ++i)
        bind(clip.GetPositionCurves()[i].path, kCurvePosition, i, kChannelPosition);
    for (uint32_t i = 0; i < clip.GetScaleCurves().size(); ++i)
        bind(clip.GetScaleCurves()[i].path, kCurveScale, i, kChannelScale);
}

// The clip's object-reference curves, each bound through the one binding cache below the root.
void BindObjectCurves(Binding& b, Transform& root, AnimationClip& clip, std::vector<ObjectCurveRef>& out)
{
    const std::vector<PPtrCurve>& curves = clip.GetPPtrCurves();
    for (uint32_t i = 0; i < curves.size(); ++i)
    {
        const PPtrCurve& c = curves[i];
        if (c.curve.empty())
            continue;
        const InstanceID script = c.script.GetInstanceID();
        uint32_t k = 0;
        while (k < b.objectTargets.size() && !(b.objectTargets[k].classID == c.classID && b.objectTargets[k].script == script &&
                                               b.objectTargets[k].path == c.path && b.objectTargets[k].attribute == c.attribute))
            ++k;
        if (k == b.objectTargets.size())
        {
            ObjectTarget o;
            o.path = c.path;
            o.attribute = c.attribute;
            o.classID = c.classID;
            o.script = script;
            Transform* t = c.path.empty() ? &root : root.Find(c.path.c_str());
            if (t && t->GetGameObjectPtr())
            {
                GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
                GenericBinding binding;
                cache.CreateGenericBinding(std::string_view(c.path.c_str(), c.path.size()), c.classID, script,
                                           std::string_view(c.attribute.c_str(), c.attribute.size()), true, binding);
                if (cache.BindObjectReferenceCurve(binding, *t, o.bound) != -1 && o.bound.targetObject)
                    o.target = o.bound.targetObject->GetInstanceID();
            }
            // Unbound properties are kept so that each name is tried once a binding.
            b.objectTargets.push_back(std::move(o));
        }
        if (b.objectTargets[k].target)
            out.push_back(ObjectCurveRef{i, k});
    }
}

// An animator curve naming a muscle channel belongs to the humanoid pose, not to a float target.
bool IsMuscleChannelCurve(const FloatCurve& c, GenericBinding& binding)
{
    GetGenericAnimationBindingCache().CreateGenericBinding(std::string_view(c.path.c_str(), c.path.size()), c.classID, c.script,
                                                           std::string_view(c.attribute.c_str(), c.attribute.size()), false, binding);
    return binding.customType == kGenericBindMuscleChannel;
}

// Marks the parameters a clip's animator curve names (whatever its path): their setters refuse them.
void MarkCurveDrivenParameters(ControllerState& state)
{
    const ra::ValueArrayConstant* values = state.constant ? state.constant->m_Values.Get() : nullptr;
    state.curveDriven.assign(values ? values->m_Count : 0, 0);
    if (!values)
        return;
    for (InstanceID id : state.clipIDs)
        if (auto* clip = dynamic_cast<AnimationClip*>(FindObjectOrLoad(id)))
            for (const FloatCurve& c : clip->GetFloatCurves())
            {
                GenericBinding binding;
                if (c.classID != ClassID(Animator) || IsMuscleChannelCurve(c, binding))
                    continue;
                const int32_t k = ra::FindValueIndexByID(values, binding.attribute);
                if (k >= 0)
                    state.curveDriven[static_cast<uint32_t>(k)] = 1;
            }
}

// The float target of a clip's float curve, made the first time its property is named; -1 for
// a muscle channel. An unbound property is kept (and skipped) so that each is tried once.
int32_t FloatTargetOf(Binding& b, const ControllerState& state, Transform& root, const FloatCurve& c)
{
    std::string key = std::to_string(c.classID) + ' ' + std::to_string(c.script) + ' ';
    key.append(c.path.c_str(), c.path.size()).append(1, '\n').append(c.attribute.c_str(), c.attribute.size());
    const auto known = b.floatTargetIndex.find(key);
    if (known != b.floatTargetIndex.end())
        return static_cast<int32_t>(known->second);
    GenericBinding binding;
    if (c.classID == ClassID(Animator) && IsMuscleChannelCurve(c, binding))
        return -1;
    b.floatTargetIndex.emplace(std::move(key), static_cast<uint32_t>(b.floatTargets.size()));
    FloatTarget f;
    f.path = c.path;
    f.attribute = c.attribute;
    f.classID = c.classID;
    f.script = c.script;
    if (c.classID == ClassID(Animator) && state.constant)
    {
        // A float parameter of that name takes the curve's value; one of another type is only refused to setters.
        const ra::ValueArrayConstant* values = state.constant->m_Values.Get();
        const int32_t k = ra::FindValueIndexByID(values, binding.attribute);
        const ra::ValueArray* defaults = state.constant->m_DefaultValues.Get();
        if (k >= 0 && values->m_ValueArray[static_cast<uint32_t>(k)].m_Type == ra::kFloatType)
        {
            const uint32_t index = values->m_ValueArray[static_cast<uint32_t>(k)].m_Index;
            if (defaults && index < defaults->m_FloatCount && state.memory->m_Values && index < state.memory->m_Values->m_FloatCount)
            {
                f.parameter = static_cast<int32_t>(index);
                f.defaultValue = defaults->m_FloatValues[index];
            }
        }
    }
    else if (Transform* t = c.path.empty() ? &root : root.Find(c.path.c_str()); t && t->GetGameObjectPtr())
    {
        GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
        cache.CreateGenericBinding(std::string_view(c.path.c_str(), c.path.size()), c.classID, c.script,
                                   std::string_view(c.attribute.c_str(), c.attribute.size()), false, binding);
        if (cache.BindGenericCurve(binding, *t, f.bound) != -1 && f.bound.targetObject)
        {
            f.target = f.bound.targetObject->GetInstanceID();
            f.defaultValue = GetBoundCurveFloatValue(f.bound);
        }
    }
    f.value = f.layerValue = f.defaultValue;
    b.floatTargets.push_back(std::move(f));
    return static_cast<int32_t>(b.floatTargets.size() - 1);
}

void PushFloatCurve(Binding& b, int32_t target, uint32_t curve, std::vector<FloatCurveRef>& out)
{
    if (target < 0)
        return;
    const FloatTarget& f = b.floatTargets[static_cast<uint32_t>(target)];
    if (f.target || f.parameter >= 0)
        out.push_back(FloatCurveRef{curve, static_cast<uint32_t>(target)});
}

// A key curve clip's float curves by index.
void BindFloatCurves(Binding& b, const ControllerState& state, Transform& root, AnimationClip& clip, std::vector<FloatCurveRef>& out)
{
    const std::vector<FloatCurve>& curves = clip.GetFloatCurves();
    for (uint32_t i = 0; i < curves.size(); ++i)
        if (curves[i].curve.GetKeyCount())
            PushFloatCurve(b, FloatTargetOf(b, state, root, curves[i]), i, out);
}

// A muscle clip's float values by their offset: each generic binding that is no transform, object
// or muscle channel is the value of the clip's float curve with its path, class, script and
// attribute (hashed, or as a module's handler named it).
void BindMuscleFloatCurves(Binding& b, const ControllerState& state, Transform& root, AnimationClip& clip, const MuscleSampler& m,
                           std::vector<FloatCurveRef>& out)
{
    const std::vector<FloatCurve>& curves = clip.GetFloatCurves();
    if (curves.empty() || !m.output)
        return;
    // Each curve's binding as named now and its attribute's hash, the curves found by their path's hash.
    struct Named
    {
        GenericBinding binding;
        uint32_t attributeHash;
        bool taken;
    };
    std::vector<Named> named(curves.size());
    std::unordered_multimap<uint32_t, uint32_t> byPath;
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    for (uint32_t i = 0; i < curves.size(); ++i)
    {
        const FloatCurve& c = curves[i];
        cache.CreateGenericBinding(std::string_view(c.path.c_str(), c.path.size()), c.classID, c.script,
                                   std::string_view(c.attribute.c_str(), c.attribute.size()), false, named[i].binding);
        named[i].attributeHash = AnimationNameHash(std::string_view(c.attribute.c_str(), c.attribute.size()));
        named[i].taken = false;
        byPath.emplace(named[i].binding.path, i);
    }
    uint32_t value = 0;
    for (const GenericBinding& g : clip.GetGenericBindings())
    {
        const bool transform = g.classID == ClassID(Transform) && g.attribute >= 1 && g.attribute <= 4 && !g.isPPtrCurve;
        const uint32_t n = !transform ? 1 : g.attribute == 2 ? 4 : 3;
        const uint32_t offset = value;
        value += n;
        if (transform || g.isPPtrCurve || g.customType == kGenericBindMuscleChannel || offset >= m.output->m_Count)
            continue;
        const auto [first, last] = byPath.equal_range(g.path);
        for (auto it = first; it != last; ++it)
        {
            Named& c = named[it->second];
            const bool same = (c.binding.attribute == g.attribute && c.binding.customType == g.customType) ||
                              (g.customType == 0 && c.attributeHash == g.attribute);
            if (c.taken || curves[it->second].classID != g.classID || curves[it->second].script != g.script || !same)
                continue;
            c.taken = true;
            PushFloatCurve(b, FloatTargetOf(b, state, root, curves[it->second]), offset, out);
            break;
        }
    }
}

// A key curve that plays one value: every key's components bitwise equal, and no slope between
// them (0, or a step).
template <class Curve>
bool KeysHoldOneValue(const Curve& curve, int components)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return false;
    const auto& first = curve.GetKey(0).value;
    for (int i = 0; i < n; ++i)
    {
        const auto& key = curve.GetKey(i);
        for (int c = 0; c < components; ++c)
        {
            const float a = key.value[c], b = first[c];
            if (std::memcmp(&a, &b, sizeof(float)) != 0)
                return false;
            const float in = key.inSlope[c], out = key.outSlope[c];
            if ((i > 0 && in != 0.0f && std::isfinite(in)) || (i + 1 < n && out != 0.0f && std::isfinite(out)))
                return false;
        }
    }
    return true;
}

// Each transform channel's curves over all the clips: constant in every clip with the same values
// (3, or 4 for a rotation; Euler angles kept apart from a rotation's components), or animated.
struct MergedChannel
{
    uint8_t state = 0;   // 0 no curve, 2 constant, 3 animated
    uint8_t values = 0;  // 3 Euler degrees or a vector, 4 a rotation
    float value[4] = {0, 0, 0, 0};
    int32_t order = kOrderDefault;
    uint32_t path = 0;
};

void MergeChannel(MergedChannel& m, bool constant, uint8_t values, const float* value, int32_t order)
{
    if (!constant)
    {
        m.state = 3;
        return;
    }
    if (m.state == 0)
    {
        m.state = 2;
        m.values = values;
        m.order = order;
        std::memcpy(m.value, value, values * sizeof(float));
        return;
    }
    if (m.state == 2 && (m.values != values || m.order != order || std::memcmp(m.value, value, values * sizeof(float)) != 0))
        m.state = 3;
}

uint32_t ChannelOfKind(uint8_t kind)
{
    return kind == kCurvePosition || kind == kCurveConstantPosition ? 0u : kind == kCurveScale || kind == kCurveConstantScale ? 2u : 1u;
}

// With the animator's constant sampling on: a key curve holding one value is sampled once, here;
// and the transform channels constant in every clip, ordered after the animated ones (position,
// rotation, scale, each by path), whose values the pose already holds (within 1e-5) are dropped
// from the end of that order: neither evaluated nor written. One that differs keeps every
// channel before it. An Euler constant in another rotation order than the default is kept.
void PruneConstantCurves(Binding& b, Transform& root)
{
    const size_t targets = b.targets.size();
    std::vector<MergedChannel> merged(targets * 3);
    for (size_t k = 0; k < b.clipCurves.size(); ++k)
    {
        auto* clip = dynamic_cast<AnimationClip*>(FindObjectByInstanceID(b.clipIDs[k]));
        if (clip)
            for (BoundCurve& bc : b.clipCurves[k])
            {
                float value[4] = {0, 0, 0, 0};
                bool constant = false;
                uint8_t values = 3;
                int32_t order = kOrderDefault;
                if (bc.kind == kCurveQuaternion)
                {
                    const AnimationCurveQuat& c = clip->GetRotationCurves()[bc.curve].curve;
                    constant = KeysHoldOneValue(c, 4);
                    values = 4;
                    if (constant)
                        for (int i = 0; i < 4; ++i)
                            value[i] = c.GetKey(0).value[i];
                }
                else
                {
                    const AnimationCurveVec3& c = bc.kind == kCurveEuler      ? clip->GetEulerCurves()[bc.curve].curve
                                                  : bc.kind == kCurvePosition ? clip->GetPositionCurves()[bc.curve].curve
                                                                              : clip->GetScaleCurves()[bc.curve].curve;
                    constant = KeysHoldOneValue(c, 3);
                    order = bc.kind == kCurveEuler ? c.m_RotationOrder : kOrderDefault;
                    if (constant)
                        for (int i = 0; i < 3; ++i)
                            value[i] = c.GetKey(0).value[i];
                }
                MergeChannel(merged[bc.target * 3 + ChannelOfKind(bc.kind)], constant, values, value, order);
                if (!constant)
                    continue;
                // Taken once: the rotation an Euler curve's one value turns into, as sampling would.
                const Quaternionf q = bc.kind == kCurveEuler       ? transformmath::EulerToQuaternionPolynomial(Vector3f(value[0], value[1], value[2]), order)
                                      : bc.kind == kCurveQuaternion ? Quaternionf(value[0], value[1], value[2], value[3])
                                                                    : Quaternionf(value[0], value[1], value[2], 0.0f);
                bc.kind = bc.kind == kCurvePosition ? kCurveConstantPosition : bc.kind == kCurveScale ? kCurveConstantScale : kCurveConstantRotation;
                bc.curve = static_cast<uint32_t>(b.constants.size());
                b.constants.push_back(q);
            }
    }
    for (const MuscleSampler& m : b.muscle)
    {
        if (!m.clip)
            continue;
        const uint32_t constantFrom = m.clip->m_StreamedClip.curveCount + m.clip->m_DenseClip.m_CurveCount;
        const float* constants = m.clip->m_ConstantClip.data.Get();
        for (const MuscleChannel& c : m.channels)
        {
            const uint8_t values = c.kind == kCurveQuaternion ? 4 : 3;
            const bool constant = c.value >= constantFrom && constants && c.value - constantFrom + values <= m.clip->m_ConstantClip.m_DataCount;
            MergeChannel(merged[c.target * 3 + ChannelOfKind(c.kind)], constant, values, constant ? constants + (c.value - constantFrom) : nullptr,
                         kOrderDefault);
        }
    }
    // The constant channels in order: position, rotation, scale, each by the path's hash.
    std::vector<uint32_t> order;
    for (size_t k = 0; k < targets; ++k)
    {
        uint32_t path = 0;
        if (b.skeleton)
            path = b.skeleton->m_ID[static_cast<uint32_t>(b.targets[k])];
        else if (const Transform* t = b.targetTransforms[k])
        {
            const core::string text = t->GetPathFrom(&root);
            path = AnimationNameHash(std::string_view(text.c_str(), text.size()));
        }
        for (uint32_t c = 0; c < 3; ++c)
            if (merged[k * 3 + c].state == 2)
            {
                merged[k * 3 + c].path = path;
                order.push_back(static_cast<uint32_t>(k * 3 + c));
            }
    }
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b2) {
        return a % 3 != b2 % 3 ? a % 3 < b2 % 3 : merged[a].path != merged[b2].path ? merged[a].path < merged[b2].path : a < b2;
    });
    size_t kept = 0;
    for (size_t i = 0; i < order.size(); ++i)
    {
        const MergedChannel& m = merged[order[i]];
        const TargetPose& pose = b.defaults[order[i] / 3];
        float now[4] = {0, 0, 0, 0};
        bool differs = false;
        switch (order[i] % 3)
        {
        case 0: now[0] = pose.p.x, now[1] = pose.p.y, now[2] = pose.p.z; break;
        case 2: now[0] = pose.s.x, now[1] = pose.s.y, now[2] = pose.s.z; break;
        default:
            if (m.values == 4)
                now[0] = pose.q.x, now[1] = pose.q.y, now[2] = pose.q.z, now[3] = pose.q.w;
            else if (m.order == kOrderDefault)
            {
                const Vector3f e = QuaternionToEuler(pose.q, kOrderDefault) * 57.2957763671875f;
                now[0] = e.x, now[1] = e.y, now[2] = e.z;
            }
            else
                differs = true;
            break;
        }
        for (uint32_t c = 0; c < m.values && !differs; ++c)
            differs = !(std::fabs(m.value[c] - now[c]) <= 1e-5f);
        if (differs)
            kept = i + 1;
    }
    if (kept == order.size())
        return;
    std::vector<uint8_t> dropped(targets * 3, 0);
    for (size_t i = kept; i < order.size(); ++i)
    {
        dropped[order[i]] = 1;
        const uint8_t bit = order[i] % 3 == 0 ? kChannelPosition : order[i] % 3 == 2 ? kChannelScale : kChannelRotation;
        b.channels[order[i] / 3] &= static_cast<uint8_t>(~bit);
    }
    for (std::vector<BoundCurve>& curves : b.clipCurves)
        curves.erase(std::remove_if(curves.begin(), curves.end(),
                                    [&](const BoundCurve& bc) { return dropped[bc.target * 3 + ChannelOfKind(bc.kind)] != 0; }),
                     curves.end());
    for (MuscleSampler& m : b.muscle)
        m.channels.erase(std::remove_if(m.channels.begin(), m.channels.end(),
                                        [&](const MuscleChannel& c) { return dropped[c.target * 3 + ChannelOfKind(c.kind)] != 0; }),
                         m.channels.end());
}

// The constant key curves left go to their own list: the sampled ones keep their loop to themselves.
void SeparateConstantCurves(Binding& b)
{
    for (size_t k = 0; k < b.clipCurves.size(); ++k)
    {
        std::vector<BoundCurve>& curves = b.clipCurves[k];
        const auto constant = [](const BoundCurve& bc) { return bc.kind >= kCurveConstantRotation; };
        std::copy_if(curves.begin(), curves.end(), std::back_inserter(b.clipConstantCurves[k]), constant);
        curves.erase(std::remove_if(curves.begin(), curves.end(), constant), curves.end());
    }
}

const ra::Clip* MuscleDataOf(const AnimationClip* clip)
{
    const ra::ClipMuscleConstant* cmc = clip ? clip->GetRuntimeMuscleClip() : nullptr;
    return cmc ? cmc->m_Clip.Get() : nullptr;
}

// The first transform below the root, depth first with children in their order, whose path has
// the hash: the one a path lookup by names finds among transforms named alike.
Transform* FindByPathHash(Transform& root, uint32_t hash)
{
    std::vector<Transform*> open{&root};
    while (!open.empty())
    {
        Transform* t = open.back();
        open.pop_back();
        const core::string path = t->GetPathFrom(&root);
        if (AnimationNameHash(std::string_view(path.c_str(), path.size())) == hash)
            return t;
        for (size_t i = t->GetChildCount(); i-- > 0;)
            open.push_back(t->GetChild(static_cast<int>(i)));
    }
    return nullptr;
}

// The clip's generic bindings in order take 3 values (position, scale), 4 (rotation) or 1 each.
bool BindMuscleClip(Binding& b, Transform& root, AnimationClip& clip, MuscleSampler& m)
{
    const ra::ClipMuscleConstant* cmc = clip.GetRuntimeMuscleClip();
    const ra::Clip* data = MuscleDataOf(&clip);
    if (!data)
        return false;
    const uint32_t count = ra::ClipCurveCount(*data);
    m.clip = data;
    m.pose = ra::CreateClipSamplingCache(*data, count, b.allocator);
    m.motion = ra::CreateClipSamplingCache(*data, count, b.allocator);
    m.output = ra::CreateClipSampleOutput(*data, b.allocator);
    m.rootMotion = ra::ClipHasRootCurves(*cmc) || ra::ClipHasMotionCurves(*cmc);
    m.human = b.rig.human && clip.IsHumanMotion();
    uint32_t value = 0;
    for (const GenericBinding& g : clip.GetGenericBindings())
    {
        const bool transform = g.classID == ClassID(Transform) && g.attribute >= 1 && g.attribute <= 3 && !g.isPPtrCurve;
        const uint32_t n = !transform ? 1 : g.attribute == 2 ? 4 : 3;
        uint32_t target = 0;
        if (transform && m.output && value + n <= m.output->m_Count)
            if (TargetOfPath(b, g.path, b.skeleton ? nullptr : FindByPathHash(root, g.path), target))
            {
                const uint8_t kind = g.attribute == 1 ? kCurvePosition : g.attribute == 2 ? kCurveQuaternion : kCurveScale;
                b.channels[target] |= g.attribute == 1 ? kChannelPosition : g.attribute == 2 ? kChannelRotation : kChannelScale;
                MuscleChannel c{kind, value, target};
                if (kind == kCurveQuaternion && value + 3 < cmc->m_ValueArrayDeltaCount)
                {
                    const ra::ValueDelta* e = &cmc->m_ValueArrayDelta[value];
                    c.closes = true;
                    c.loopTurn = transformmath::Multiply(Quaternionf(-e[0].m_Stop, -e[1].m_Stop, -e[2].m_Stop, e[3].m_Stop),
                                                         Quaternionf(e[0].m_Start, e[1].m_Start, e[2].m_Start, e[3].m_Start));
                }
                m.channels.push_back(c);
            }
        value += n;
    }
    return true;
}

// A humanoid avatar with the bones retargeting needs: its human skeleton's nodes found below
// the avatar root by their path ids.
void BindHumanRig(Binding& b, const Avatar* avatar, Transform& root)
{
    const ra::AvatarConstant* constant = avatar && avatar->IsHuman() ? avatar->GetAvatarConstant() : nullptr;
    const rozezaz::human::Human* human = constant ? constant->m_Human.Get() : nullptr;
    if (!human || human->m_SkeletonPose.IsNull() || rozezaz::human::HumanMissingRequiredBone(*human) >= 0)
        return;
    const rozezaz::skeleton::Skeleton& skeleton = *human->m_Skeleton;
    HumanRig& rig = b.rig;
    rig.local = rozezaz::skeleton::SkeletonPoseCreate(skeleton, b.allocator);
    rig.global = rozezaz::skeleton::SkeletonPoseCreate(skeleton, b.allocator);
    rig.ikWork = rozezaz::skeleton::SkeletonPoseCreate(skeleton, b.allocator);
    if (!rig.local || !rig.global || !rig.ikWork)
        return;
    rig.human = human;
    rig.targets.assign(skeleton.m_Count, 0);
    rig.out.resize(skeleton.m_Count);
    rig.valid.assign(skeleton.m_Count, 0);
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
        if (Transform* t = FindByPathHash(root, skeleton.m_ID[i]))
            rig.targets[i] = t->GetInstanceID();
}

// A layer's skeleton mask, if it lists any transform, lets it move only those of weight above 0.
void BindLayerMasks(Binding& b, const ra::ControllerConstant& c, Transform& root)
{
    b.layerMasks.assign(c.m_LayerCount, {});
    std::vector<uint32_t> paths;
    for (uint32_t l = 0; l < c.m_LayerCount; ++l)
    {
        const ra::SkeletonMask* mask = c.m_LayerArray[l]->m_SkeletonMask.Get();
        if (!mask || !mask->m_Count)
            continue;
        if (paths.empty())
            for (InstanceID id : b.targets)
            {
                if (b.skeleton)
                {
                    paths.push_back(b.skeleton->m_ID[static_cast<uint32_t>(id)]);
                    continue;
                }
                auto* t = dynamic_cast<Transform*>(FindObjectByInstanceID(id));
                const core::string path = t ? t->GetPathFrom(&root) : core::string();
                paths.push_back(AnimationNameHash(std::string_view(path.c_str(), path.size())));
            }
        std::vector<uint8_t>& enabled = b.layerMasks[l];
        enabled.assign(b.targets.size(), 0);
        for (size_t k = 0; k < paths.size(); ++k)
            for (uint32_t e = 0; e < mask->m_Count; ++e)
                if (mask->m_Data[e].m_PathHash == paths[k] && mask->m_Data[e].m_Weight > 0.0f)
                    enabled[k] = 1;
    }
}

// Each bound key curve's value at the clip's start (a curve without keys is never sampled), and
// each key float curve's: taken the first time an additive layer plays the clip.
void TakeClipStarts(Binding& b, size_t k, AnimationClip& clip)
{
    std::vector<Quaternionf>& starts = b.clipStarts[k];
    starts.clear();
    for (const BoundCurve& bc : b.clipCurves[k])
    {
        Quaternionf v(0, 0, 0, 1);
        if (bc.kind == kCurveQuaternion && clip.GetRotationCurves()[bc.curve].curve.GetKeyCount())
            v = clip.GetRotationCurves()[bc.curve].curve.EvaluateWithoutCache(0.0f);
        else if (bc.kind == kCurveEuler && clip.GetEulerCurves()[bc.curve].curve.GetKeyCount())
        {
            const auto& curve = clip.GetEulerCurves()[bc.curve].curve;
            v = transformmath::EulerToQuaternionPolynomial(curve.EvaluateWithoutCache(0.0f), curve.m_RotationOrder);
        }
        else if (bc.kind == kCurvePosition || bc.kind == kCurveScale)
        {
            const auto& curve = (bc.kind == kCurvePosition ? clip.GetPositionCurves() : clip.GetScaleCurves())[bc.curve].curve;
            if (curve.GetKeyCount())
            {
                const Vector3f p = curve.EvaluateWithoutCache(0.0f);
                v = Quaternionf(p.x, p.y, p.z, 0);
            }
        }
        starts.push_back(v);
    }
    std::vector<float>& floatStarts = b.clipFloatStarts[k];
    floatStarts.clear();
    for (const FloatCurveRef& r : b.clipFloatCurves[k])
        floatStarts.push_back(clip.GetFloatCurves()[r.curve].curve.EvaluateWithoutCache(0.0f));
    b.clipStartsTaken[k] = 1;
}

Binding* EnsureBinding(Animator& animator, ControllerState& state)
{
    Binding* b = BindingOf(animator);
    const uint64_t destructions = GetObjectDestructionCount();
    const bool kept = b && b->avatar && b->avatarID == animator.GetAvatarID() && b->avatarFoundAt == destructions;
    Avatar* avatar = kept ? b->avatar : animator.GetAvatar();
    const InstanceID avatarID = avatar ? avatar->GetInstanceID() : 0;
    // A clip whose muscle clip was replaced since is bound again.
    bool sameMuscle = b && b->muscle.size() == state.clips.size();
    for (size_t k = 0; sameMuscle && k < state.clips.size(); ++k)
        sameMuscle = b->muscle[k].clip == MuscleDataOf(state.clips[k]);
    if (b && sameMuscle && b->controllerID == state.controllerID && b->clipIDs == state.clipIDs && b->avatarID == avatarID &&
        (b->skeleton == nullptr) == animator.GetHasTransformHierarchy() &&
        b->avatarConstant == (avatar ? avatar->GetAvatarConstant() : nullptr) && b->avatarChanges == (avatar ? avatar->GetConstantChanges() : 0))
    {
        b->avatar = avatar;
        b->avatarFoundAt = destructions;
        return b;
    }
    Transform* root = animator.QueryComponent<Transform>();
    if (!root)
        return nullptr;
    const ra::AvatarConstant* avatarConstant = avatar ? avatar->GetAvatarConstant() : nullptr;
    const rozezaz::skeleton::Skeleton* skeleton = nullptr;
    if (!animator.GetHasTransformHierarchy())
    {
        if (!AnimatorCanPoseSkeleton(animator))
        {
            animator.ClearEvaluationData();
            return nullptr;
        }
        skeleton = avatarConstant->m_AvatarSkeleton.Get();
    }
    // Clips bind below the transform that best matches the avatar's skeleton.
    else if (avatarConstant)
        if (const rozezaz::skeleton::Skeleton* avatarSkeleton = avatarConstant->m_AvatarSkeleton.Get())
            if (Transform* found = FindAvatarRoot(*avatarSkeleton, avatarConstant->m_SkeletonNameIDArray.Get(), avatarConstant->m_SkeletonNameIDCount, *root, true))
                root = found;
    // Renderers skinned from the old binding's skeleton pose let go of it first.
    if (b && b->skeleton)
        animator.ClearEvaluationData();
    auto fresh = std::make_shared<Binding>();
    animator.WaitForJobs();
    animator.EvaluationData() = fresh;
    b = fresh.get();
    b->rootID = root->GetInstanceID();
    b->avatarConstant = avatarConstant;
    if (skeleton)
    {
        b->skeleton = skeleton;
        b->skeletonLocal = rozezaz::skeleton::SkeletonPoseCreate(*skeleton, b->allocator);
        b->skeletonGlobal = rozezaz::skeleton::SkeletonPoseCreate(*skeleton, b->allocator);
        if (!b->skeletonLocal || !b->skeletonGlobal)
        {
            animator.ClearEvaluationData();
            return nullptr;
        }
        b->skeletonMatrices.assign(skeleton->m_Count, Matrix4x4f::identity);
        b->nodeTargets.assign(skeleton->m_Count, -1);
        BindExposedTransforms(*b, *root);
    }
    else
        BindHumanRig(*b, avatar, *root);
    b->controllerID = state.controllerID;
    b->avatarID = avatarID;
    b->avatar = avatar;
    b->avatarFoundAt = destructions;
    b->avatarChanges = avatar ? avatar->GetConstantChanges() : 0;
    b->clipIDs = state.clipIDs;
    b->clipCurves.resize(state.clipIDs.size());
    b->clipConstantCurves.resize(state.clipIDs.size());
    b->muscle.resize(state.clipIDs.size());
    b->clipObjectCurves.resize(state.clipIDs.size());
    b->clipFloatCurves.resize(state.clipIDs.size());
    for (size_t k = 0; k < state.clipIDs.size(); ++k)
        if (auto* clip = dynamic_cast<AnimationClip*>(FindObjectOrLoad(state.clipIDs[k])))
        {
            if (BindMuscleClip(*b, *root, *clip, b->muscle[k]))
                BindMuscleFloatCurves(*b, state, *root, *clip, b->muscle[k], b->clipFloatCurves[k]);
            else
            {
                BindCurves(*b, *root, *clip, b->clipCurves[k]);
                BindFloatCurves(*b, state, *root, *clip, b->clipFloatCurves[k]);
            }
            BindObjectCurves(*b, *root, *clip, b->clipObjectCurves[k]);
        }
    b->floatTargetIndex.clear();
    // A clip edited since may name other parameters.
    MarkCurveDrivenParameters(state);
    if (animator.GetAllowConstantClipSamplingOptimization())
    {
        PruneConstantCurves(*b, *root);
        SeparateConstantCurves(*b);
    }
    // The starts an additive layer subtracts are taken when one first plays the clip.
    b->clipStarts.assign(b->clipCurves.size(), {});
    b->clipFloatStarts.assign(b->clipFloatCurves.size(), {});
    b->clipStartsTaken.assign(b->clipCurves.size(), 0);
    const size_t n = b->targets.size();
    if (state.constant)
        BindLayerMasks(*b, *state.constant, *root);
    b->pose = b->defaults;
    b->layerPose = b->defaults;
    LayerOutput blank;
    blank.pose = b->defaults;
    for (const FloatTarget& f : b->floatTargets)
        blank.floats.push_back(f.defaultValue);
    rozezaz::human::HumanPoseClear(blank.human);
    const uint32_t layers = state.constant ? state.constant->m_LayerCount : 0;
    b->layerOutputs.assign(layers, blank);
    // An additive layer's output is a change: none until it is evaluated.
    LayerOutput none = blank;
    for (TargetPose& p : none.pose)
        p = TargetPose{Vector3f::zero, Quaternionf(0, 0, 0, 1), Vector3f::zero};
    std::fill(none.floats.begin(), none.floats.end(), 0.0f);
    for (uint32_t l = 1; l < layers; ++l)
        if (state.constant->m_LayerArray[l]->m_LayerBlendingMode == 1)
            b->layerOutputs[l] = none;
    b->interruption.resize(layers);
    for (uint32_t l = 0; l < layers; ++l)
        b->interruption[l] = PosePlayable{b->layerOutputs[l], false};
    b->layerMixer.assign(layers, LayerInfo{});
    b->accP.assign(n, Vector3f::zero);
    b->accS.assign(n, Vector3f::zero);
    b->accQ.assign(n, Quaternionf(0, 0, 0, 0));
    b->wP.assign(n, 0.0f);
    b->wQ.assign(n, 0.0f);
    b->wS.assign(n, 0.0f);
    b->events.reserve(16);
    return b;
}

const OrvanEngine::ScriptClass* BehaviourScriptClass(const Object* o)
{
    if (!o || !o->IsDerivedFrom(ClassID(MonoBehaviour)))
        return nullptr;
    const auto* instance = static_cast<const OrvanEngine::ScriptObject*>(o->GetCachedScriptingObject());
    return instance ? instance->GetScriptClass() : nullptr;
}

bool SharedBetweenAnimators(const OrvanEngine::ScriptClass* klass)
{
    const OrvanEngine::ScriptClass* shared = OrvanEngine::ScriptClassOf<OrvanEngine::SharedBetweenAnimatorsAttribute>();
    for (const OrvanEngine::ScriptClass* k = klass; k && shared; k = k->parent)
        for (const OrvanEngine::ScriptAttribute& a : k->attributes)
            if (a.klass && a.klass() == shared)
                return true;
    return false;
}

// Each animator gets its own copy of a behaviour, unless its class is shared between animators.
void MakeBehaviourInstances(ControllerState& state, RuntimeAnimatorController& controller)
{
    state.behavioursMade = true;
    auto* asset = dynamic_cast<AnimatorController*>(&controller);
    if (!asset)
        return;
    const InstanceID controllerID = controller.GetInstanceID();
    const std::vector<PPtr<MonoBehaviour>> listed = asset->GetStateMachineBehaviours();
    state.behaviours.reserve(listed.size());
    for (const PPtr<MonoBehaviour>& p : listed)
    {
        Object* source = FindObjectOrLoad(p.GetInstanceID());
        const OrvanEngine::ScriptClass* klass = BehaviourScriptClass(source);
        if (!klass || SharedBetweenAnimators(klass))
        {
            state.behaviours.push_back(p.GetInstanceID());
            continue;
        }
        // The copy's Awake is script code: the records are looked at again afterwards.
        Object* copy = CloneObject(*source);
        const InstanceID copyID = copy && BehaviourScriptClass(copy) ? copy->GetInstanceID() : 0;
        if (copy)
            copy->SetHideFlags(61);
        state.behaviours.push_back(copyID);
        if (copyID)
            state.behaviourCopies.push_back(copyID);
        if (!FindObjectByInstanceID(controllerID))
            return;
    }
}

// A graph a script built of clip and mixer playables, without a controller: its clips bound as
// a controller's are, and the graph evaluated through its nodes, each clip sampled by the
// binding at its own time.
struct GraphState
{
    // The graph's clips (no constant, no state machines).
    ControllerState clips;
    std::vector<InstanceID> collected;
    AnimationPlayable* root = nullptr;
    Binding* binding = nullptr;
    AnimationEvaluationConstant constant;
    std::vector<float> floatDefaults;
    AnimationNodeOutput output;
    std::vector<AnimationClipRange> ranges;
    // The animator among each clip's users: a changed clip makes it bind again.
    std::vector<const AnimationClip*> usedClips;
    std::vector<std::unique_ptr<UserListNode>> clipUses;
};
GraphState* GraphStateOf(Animator& animator) { return static_cast<GraphState*>(animator.GraphEvaluationData().get()); }

bool HoldsControllerPlayable(const Playable* node, uint32_t depth)
{
    if (!node || depth >= kAnimationGraphMaxDepth)
        return false;
    if (dynamic_cast<const AnimatorControllerPlayable*>(node))
        return true;
    for (int32_t k = 0; k < node->GetInputCount(); ++k)
        if (HoldsControllerPlayable(node->GetInput(k), depth + 1))
            return true;
    return false;
}

// The evaluated playable when it is an animation node with no controller below it.
AnimationPlayable* GraphRootOf(Animator& animator)
{
    if (!animator.GetControllerPlayables().empty())
        return nullptr;
    auto* root = dynamic_cast<AnimationPlayable*>(animator.GetControllerPlayable());
    return root && !HoldsControllerPlayable(root, 0) ? root : nullptr;
}

void SampleGraphClip(void* context, uint32_t clip, double seconds, bool additive, AnimationNodeOutput& out);

bool PrepareGraph(Animator& animator)
{
    AnimationPlayable* root = GraphRootOf(animator);
    if (!root)
    {
        // No graph of its own now: its records (and its place among the clips' users) go.
        animator.GraphEvaluationData().reset();
        return false;
    }
    if (!animator.GraphEvaluationData())
        animator.GraphEvaluationData() = std::make_shared<GraphState>();
    GraphState& g = *GraphStateOf(animator);
    g.root = root;
    g.collected.clear();
    CollectAnimationGraphClips(*root, g.collected);
    ControllerState& clips = g.clips;
    if (g.collected != clips.clipIDs)
    {
        clips.clipIDs = g.collected;
        clips.clips.assign(clips.clipIDs.size(), nullptr);
        clips.clipLengths.assign(clips.clipIDs.size(), 0.0f);
        clips.clipsFound = false;
    }
    clips.valid = true;
    ResolveClips(clips);
    if (g.usedClips != clips.clips)
    {
        g.usedClips = clips.clips;
        g.clipUses.clear();
        for (const AnimationClip* clip : clips.clips)
            if (clip)
            {
                g.clipUses.push_back(std::make_unique<UserListNode>(&animator));
                const_cast<AnimationClip*>(clip)->GetUserList().AddUser(*g.clipUses.back());
            }
    }
    Binding* b = EnsureBinding(animator, clips);
    g.binding = b;
    if (!b)
        return false;
    g.constant.serial = b->serial;
    g.constant.defaults = b->defaults.data();
    g.constant.valueCount = static_cast<uint32_t>(b->defaults.size());
    g.constant.clipIDs = b->clipIDs.data();
    g.constant.clipCount = static_cast<uint32_t>(b->clipIDs.size());
    g.floatDefaults.resize(b->floatTargets.size());
    for (size_t k = 0; k < b->floatTargets.size(); ++k)
        g.floatDefaults[k] = b->floatTargets[k].defaultValue;
    g.constant.floatDefaults = g.floatDefaults.data();
    g.constant.floatCount = static_cast<uint32_t>(g.floatDefaults.size());
    g.constant.objectCount = static_cast<uint32_t>(b->objectTargets.size());
    g.constant.sampleClip = &SampleGraphClip;
    g.constant.context = &g;
    // Bound here, so that the state pass finds each clip's place before the first pose pass.
    BindAnimationGraph(*root, g.constant);
    return true;
}

bool Prepare(Animator& animator)
{
    AnimatorControllerPlayable* playable = ControllerPlayableOf(animator);
    if (!playable)
        return PrepareGraph(animator);
    animator.GraphEvaluationData().reset();
    ControllerState* state = EnsureControllerState(*playable);
    if (!state)
        return false;
    if (!state->behavioursMade)
    {
        const uint64_t serial = state->serial;
        MakeBehaviourInstances(*state, *playable->GetController());
        // A copy's Awake may have taken the animator or its controller away.
        if (ControllerPlayableOf(animator) != playable || StateOf(*playable) != state || state->serial != serial)
            return false;
    }
    ResolveClips(*state);
    return EnsureBinding(animator, *state) != nullptr;
}

float ClipSeconds(const sm::ClipPlayable& leaf, float length)
{
    float t = leaf.time + leaf.cycleOffset;
    if (leaf.loop)
        t -= std::floor(t);
    else
        t = std::clamp(t, 0.0f, 1.0f);
    return std::isfinite(t) ? t * length : 0.0f;
}

// The clip time at which a leaf samples its muscle clip, and its place in the cycle (0 to 1).
float MuscleClipSeconds(const ra::ClipMuscleConstant& cmc, const sm::ClipPlayable& leaf, float* position = nullptr)
{
    float normalized = 0, cycles = 0;
    const float time = ra::ComputeClipTime(leaf.loop, normalized, cycles, leaf.time < 0.0f, leaf.time, cmc.m_StartTime, cmc.m_StopTime,
                                           cmc.m_CycleOffset + leaf.cycleOffset, 1.0f);
    if (position)
        *position = std::isfinite(time) && std::isfinite(normalized) ? normalized : 0.0f;
    return std::isfinite(time) ? time : cmc.m_StartTime;
}

// The seconds at which the pose pass samples a leaf's clip.
float LeafSeconds(const Binding& b, const ControllerState& state, const sm::ClipPlayable& leaf)
{
    const ra::ClipMuscleConstant* cmc = state.clips[leaf.clipID]->GetRuntimeMuscleClip();
    return b.muscle[leaf.clipID].clip && cmc ? MuscleClipSeconds(*cmc, leaf) : ClipSeconds(leaf, state.clipLengths[leaf.clipID]);
}

// A state mixer's clip playables take the state's leaves: clip, time and port weight; the
// ports past them hold no clip at weight 0.
void ShowStateClips(Playable* mixer, const Binding& b, const ControllerState& state, const sm::StateSlot& slot)
{
    if (!mixer)
        return;
    const int32_t ports = mixer->GetInputCount() - 1;
    for (int32_t k = 0; k < ports; ++k)
    {
        auto* node = static_cast<AnimationClipPlayable*>(mixer->GetInput(k));
        const sm::ClipPlayable* leaf = static_cast<uint32_t>(k) < slot.clipCount ? &slot.clips[static_cast<uint32_t>(k)] : nullptr;
        const AnimationClip* clip = leaf && leaf->clipID < state.clips.size() && leaf->clipID < b.muscle.size() ? state.clips[leaf->clipID] : nullptr;
        if (!node)
            continue;
        node->SetClip(clip);
        node->SetTime(clip ? LeafSeconds(b, state, *leaf) : 0.0);
        SetPlayableInputWeight(mixer, k, clip ? leaf->weight : 0.0f);
    }
}

struct EventCollector
{
    Binding* binding;
    InstanceID clip;
};

bool CollectEvent(void* context, uint32_t index)
{
    auto& c = *static_cast<EventCollector*>(context);
    std::vector<PendingEvent>& events = c.binding->events;
    // The pending list never grows on a worker: what does not fit waits for no one.
    if (events.size() >= events.capacity())
        return false;
    events.push_back(PendingEvent{c.clip, index});
    return true;
}

// The events each weighted clip playable of the slot passed in this update, both ways and across loops.
void CollectEvents(Binding& b, const ControllerState& state, const sm::StateSlot& slot)
{
    if (!slot.played)
        return;
    for (uint32_t i = 0; i < slot.clipCount; ++i)
    {
        const sm::ClipPlayable& leaf = slot.clips[i];
        if (leaf.weight <= 0.0f || leaf.clipID >= state.clips.size() || !state.clips[leaf.clipID])
            continue;
        const AnimationClip& clip = *state.clips[leaf.clipID];
        if (!clip.HasEvents())
            continue;
        const float length = state.clipLengths[leaf.clipID];
        const bool cycles = leaf.loop && length > 0.0f;
        float from = leaf.previousTime + leaf.cycleOffset, to = leaf.time + leaf.cycleOffset;
        if (!std::isfinite(from) || !std::isfinite(to))
            continue;
        if (cycles || !leaf.loop)
            from *= length, to *= length;
        if (!leaf.loop)
            from = std::clamp(from, -1e-6f, length), to = std::clamp(to, 0.0f, length);
        else if (cycles)
        {
            // Counted from the cycle `from` lies in: played backward, earlier cycles lie below 0.
            const float k = std::floor(from / length) * length;
            from -= k, to -= k;
        }
        EventCollector collector{&b, state.clipIDs[leaf.clipID]};
        clip.VisitEventsInRange(from, to, to < from, length, leaf.loop, &CollectEvent, &collector);
    }
}

// The humanoid clip's pose and motion between the input's two times, into the rig's clip pose.
void EvaluateHumanClipAt(HumanRig& rig, const ra::ClipMuscleConstant& cmc, MuscleSampler& m, const ra::ClipMotionInput& in, ra::MotionOutput& out,
                         ra::ClipSamplingCache& cache)
{
    float normalized = 0, cycles = 0;
    float time = ra::ComputeClipTime(cmc.m_LoopTime, normalized, cycles, in.m_NormalizedTime < 0.0f, in.m_NormalizedTime, cmc.m_StartTime, cmc.m_StopTime,
                                     cmc.m_CycleOffset + in.m_CycleOffset, in.m_Speed);
    if (!std::isfinite(time))
        time = cmc.m_StartTime;
    ra::EvaluateHumanPrevX(cmc, in, out, cache);
    ra::SampleClipCurves(*m.clip, time, cache, *m.output);
    ra::EvaluateHumanClip(cmc, in, m.output->m_Values, m.output->m_Count, out, rig.clipPose, cache);
}

// The humanoid clips' feet of one update, blended by weight, for the feet pivot.
struct HumanFeet
{
    ra::FeetPivotInput in;
    float weights = 0;
    HumanFeet() { in.prevLeft = in.prevRight = in.goalLeft = in.goalRight = rozezaz::math::float3(0, 0, 0); }
};

// A humanoid clip's motion over this update, in the avatar's human scale (a mirrored clip moves
// the other way about x); its feet join the blend at weight w and its foot speeds the update's maxima.
rozezaz::math::xform AddHumanMotion(Binding& b, const ra::MotionOutput& out, bool mirror, float weight, HumanFeet& feet)
{
    namespace rm = rozezaz::math;
    rm::xform d = ra::MotionOutputDeltaX(out);
    d.t = d.t * b.rig.human->m_Scale;
    rm::float3 feetAt[4] = {out.m_PrevLeftFootX.t, out.m_PrevRightFootX.t, b.rig.clipPose.m_GoalArray[0].m_X.t, b.rig.clipPose.m_GoalArray[1].m_X.t};
    float maxima[4] = {out.m_FootMaxima[0], out.m_FootMaxima[1], out.m_FootMaxima[2], out.m_FootMaxima[3]};
    if (mirror)
    {
        std::swap(maxima[0], maxima[2]);
        std::swap(maxima[1], maxima[3]);
        d.t.x = -d.t.x;
        d.q = rm::float4(d.q.x, -d.q.y, -d.q.z, d.q.w);
        for (rm::float3& f : feetAt)
            f.x = -f.x;
        std::swap(feetAt[0], feetAt[1]);
        std::swap(feetAt[2], feetAt[3]);
    }
    for (int32_t i = 0; i < 4; ++i)
        if (std::isfinite(maxima[i]))
            b.footMaxima[i] = std::fmax(b.footMaxima[i], maxima[i]);
    feet.in.prevLeft = feet.in.prevLeft + feetAt[0] * weight;
    feet.in.prevRight = feet.in.prevRight + feetAt[1] * weight;
    feet.in.goalLeft = feet.in.goalLeft + feetAt[2] * weight;
    feet.in.goalRight = feet.in.goalRight + feetAt[3] * weight;
    feet.in.deltaTime += out.m_DeltaTime * weight;
    feet.in.loopPositionXZWeight += out.m_LoopPositionXZWeight * weight;
    feet.weights += weight;
    return d;
}

// Humanoid clips whose feet disagree (a blend of two walks) move the body about the pivot foot,
// in the human scale like the rest of their motion: the update's blended move p and the binding's
// turn, corrected. An update without humanoid motion starts the pivot afresh.
void PivotHumanMotion(Binding& b, HumanFeet& feet, const Vector3f& p)
{
    namespace rm = rozezaz::math;
    const float scale = b.rig.human ? b.rig.human->m_Scale : 0.0f;
    if (!(feet.weights > 0.0f) || !(scale > 0.0f))
    {
        b.feetPivot.m_FirstEval = true;
        return;
    }
    ra::FeetPivotInput& in = feet.in;
    const float r = 1.0f / feet.weights;
    in.prevLeft = in.prevLeft * r;
    in.prevRight = in.prevRight * r;
    in.goalLeft = in.goalLeft * r;
    in.goalRight = in.goalRight * r;
    in.deltaTime *= r;
    in.loopPositionXZWeight *= r;
    in.delta = rm::xform(rm::float3(p.x / scale, p.y / scale, p.z / scale), rm::float4(b.deltaRotation.x, b.deltaRotation.y, b.deltaRotation.z, b.deltaRotation.w),
                         rm::float3(1, 1, 1));
    const rm::xform corrected = ra::ComputeFeetPivot(in, b.feetPivot);
    b.deltaPosition = Vector3f(corrected.t.x, corrected.t.y, corrected.t.z) * scale;
}

// The first layer's root motion over this update: each weighted muscle clip's motion
// between the slot's previous and current time, blended by weight.
void EvaluateRootMotion(Binding& b, ControllerState& state)
{
    b.deltaPosition = Vector3f::zero;
    b.deltaRotation = Quaternionf(0, 0, 0, 1);
    b.hasRootMotion = false;
    for (float& f : b.footMaxima)
        f = 0;
    const ra::ControllerConstant& c = *state.constant;
    if (c.m_LayerCount == 0)
        return;
    const uint32_t machine = c.m_LayerArray[0]->m_StateMachineIndex;
    const sm::StateMachineWorkspace& w = state.Machine(machine);
    const float destination = state.memory->m_StateMachineMemory[machine]->m_InTransition ? w.destinationWeight : 0.0f;
    Vector3f p = Vector3f::zero;
    Quaternionf q(0, 0, 0, 0);
    float weights = 0;
    HumanFeet feet;
    for (int32_t s = 1; s >= 0; --s)
    {
        const sm::StateSlot& slot = w.slots[s];
        const float slotWeight = s == 1 ? 1.0f - destination : destination;
        if (slotWeight <= 0.0f || !slot.played)
            continue;
        for (uint32_t i = 0; i < slot.clipCount; ++i)
        {
            const sm::ClipPlayable& leaf = slot.clips[i];
            const float weight = leaf.weight * slotWeight;
            if (weight <= 0.0f || leaf.clipID >= b.muscle.size() || !state.clips[leaf.clipID])
                continue;
            MuscleSampler& m = b.muscle[leaf.clipID];
            const ra::ClipMuscleConstant* cmc = state.clips[leaf.clipID]->GetRuntimeMuscleClip();
            if (!m.rootMotion || !m.motion || !cmc || !std::isfinite(leaf.time) || !std::isfinite(leaf.previousTime))
                continue;
            ra::ClipMotionInput in;
            in.m_PrevNormalizedTime = leaf.previousTime;
            in.m_NormalizedTime = leaf.time;
            in.m_CycleOffset = leaf.cycleOffset;
            in.m_Speed = leaf.time < leaf.previousTime ? -1.0f : 1.0f;
            ra::MotionOutput out;
            ra::MotionOutputReset(out);
            rozezaz::math::xform d;
            if (m.human && m.output)
            {
                // Slot times are signed already: a backward step is a decreasing time at speed 1.
                in.m_Speed = 1.0f;
                EvaluateHumanClipAt(b.rig, *cmc, m, in, out, *m.motion);
                d = AddHumanMotion(b, out, leaf.mirror, weight, feet);
            }
            else
            {
                ra::EvaluateGenericRootMotion(*cmc, in, out, *m.motion);
                d = ra::MotionOutputDeltaX(out);
            }
            p = p + Vector3f(d.t.x, d.t.y, d.t.z) * weight;
            Quaternionf r(d.q.x, d.q.y, d.q.z, d.q.w);
            if (q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w < 0.0f)
                r = Quaternionf(-r.x, -r.y, -r.z, -r.w);
            q = Quaternionf(q.x + r.x * weight, q.y + r.y * weight, q.z + r.z * weight, q.w + r.w * weight);
            weights += weight;
            b.hasRootMotion = true;
        }
    }
    if (!b.hasRootMotion)
    {
        b.feetPivot.m_FirstEval = true;
        return;
    }
    // Clips without root motion weigh in as no motion.
    if (weights < 1.0f)
        q.w += (q.w < 0.0f ? -1.0f : 1.0f) * (1.0f - weights);
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    b.deltaPosition = p;
    b.deltaRotation = n > 1e-6f && std::isfinite(n) ? Quaternionf(q.x / n, q.y / n, q.z / n, q.w / n) : Quaternionf(0, 0, 0, 1);
    PivotHumanMotion(b, feet, p);
    if (!std::isfinite(b.deltaPosition.x) || !std::isfinite(b.deltaPosition.y) || !std::isfinite(b.deltaPosition.z))
        b.deltaPosition = Vector3f::zero;
}

float LayerMixerWeight(const ControllerState& state, uint32_t l);

void EvaluateGraphStateAndMotion(GraphState& g, Binding& b);

void EvaluateStateAndMotion(Animator& animator)
{
    AnimatorControllerPlayable* playable = ControllerPlayableOf(animator);
    ControllerState* state = playable ? StateOf(*playable) : nullptr;
    Binding* b = BindingOf(animator);
    if (!playable)
    {
        GraphState* g = GraphStateOf(animator);
        if (g && b && g->root && g->binding == b)
            EvaluateGraphStateAndMotion(*g, *b);
        return;
    }
    if (!state || !state->valid || !b)
        return;
    const ra::ControllerConstant& c = *state->constant;
    ra::ControllerMemory& memory = *state->memory;
    state->bindings->m_Speed = playable->GetSpeed();
    // A memory played back from a recording keeps its states as recorded, and its behaviours
    // hear nothing of the last live update's entries and exits.
    if (memory.m_InPlayback)
    {
        for (uint32_t m = 0; m < c.m_StateMachineCount; ++m)
            for (sm::StateSlot& slot : state->Machine(m).slots)
                slot.messageMask = 0;
        return;
    }
    uint8_t* consumed = state->workspace->m_ConsumedTriggers;
    std::fill(consumed, consumed + state->consumedCount, 0);
    std::fill(state->machineDone.begin(), state->machineDone.end(), 0);
    // A machine's own layer times its states whole; a layer synchronised to it, by its weight when
    // it is to affect the timing.
    for (uint32_t l = 0; l < c.m_LayerCount; ++l)
    {
        const ra::LayerConstant& layer = *c.m_LayerArray[l];
        const uint32_t set = layer.m_StateMachineMotionSetIndex;
        const float weight = set == 0 ? 1.0f : layer.m_SyncedLayerAffectsTiming ? memory.m_LayerWeights[l] : 0.0f;
        state->timingWeights[state->timingStart[layer.m_StateMachineIndex] + set] = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
    }
    for (uint32_t l = 0; l < c.m_LayerCount; ++l)
    {
        const uint32_t m = c.m_LayerArray[l]->m_StateMachineIndex;
        if (state->machineDone[m])
            continue;
        state->machineDone[m] = 1;
        sm::StateMachineInput input;
        input.deltaTime = animator.GetPassDelta();
        input.speed = state->bindings->m_Speed;
        input.valueConstant = c.m_Values.Get();
        input.values = memory.m_Values ? memory.m_Values.Get() : &state->noParameters;
        input.request = &state->bindings->m_LayerGotoRequests[l];
        input.clipLengths = state->clipLengths.data();
        input.clipCount = static_cast<uint32_t>(state->clipLengths.size());
        input.consumedTriggers = consumed;
        input.firstEval = state->firstEval;
        input.timingWeights = state->timingWeights.data() + state->timingStart[m];
        input.timingWeightCount = std::max(c.m_StateMachineArray[m]->m_MotionSetCount, 1u);
        sm::StateMachineWorkspace& w = state->Machine(m);
        sm::UpdateStateMachine(*c.m_StateMachineArray[m], input, *memory.m_StateMachineMemory[m], w);
        sm::StateMachineOutput& out = *state->workspace->m_StateMachineOutput[m];
        out.m_CurrentStateMessageMask = w.slots[1].messageMask;
        out.m_NextStateMessageMask = w.slots[0].messageMask;
        out.m_Interrupted = w.interrupted;
    }
    // The graph's nodes take the weights the machines gave: the layer's and, at its root, the
    // current state's (or an interruption's pose) and the next one's.
    for (uint32_t l = 0; l < c.m_LayerCount; ++l)
    {
        const uint32_t m = c.m_LayerArray[l]->m_StateMachineIndex;
        const uint32_t set = c.m_LayerArray[l]->m_StateMachineMotionSetIndex;
        const sm::StateMachineMemory& machine = *memory.m_StateMachineMemory[m];
        const sm::StateMachineWorkspace& w = state->Machine(m);
        const float next = machine.m_InTransition ? w.DestinationWeightOf(set) : 0.0f;
        const bool interrupted = machine.m_InTransition && machine.m_InInterruptedTransition;
        playable->SetLayerGraphWeights(l, LayerMixerWeight(*state, l), interrupted ? 0.0f : 1.0f - next, next, interrupted ? 1.0f - next : 0.0f);
        ShowStateClips(playable->GetStateMixer(l, 0), *b, *state, w.SlotOf(set, 1));
        ShowStateClips(playable->GetStateMixer(l, 1), *b, *state, w.SlotOf(set, 0));
    }
    // An interrupted transition asks each layer of its machine for a snapshot.
    for (uint32_t l = 0; l < c.m_LayerCount && l < b->interruption.size(); ++l)
        if (state->Machine(c.m_LayerArray[l]->m_StateMachineIndex).captureInterruption)
            b->interruption[l].captureRequested = true;
    // Triggers a taken transition read are used up; the others stay set.
    if (ra::ValueArray* values = memory.m_Values.Get())
        for (uint32_t i = 0; i < state->consumedCount; ++i)
            if (consumed[i])
                values->m_BoolValues[static_cast<uint32_t>(i)] = false;
    state->firstEval = 0;
    ++state->updates;
    EvaluateRootMotion(*b, *state);
    for (uint32_t m = 0; m < c.m_StateMachineCount; ++m)
    {
        const sm::StateMachineWorkspace& w = state->Machine(m);
        CollectEvents(*b, *state, w.slots[1]);
        if (w.destinationWeight > 0.0f)
            CollectEvents(*b, *state, w.slots[0]);
    }
    // A synchronised layer's clips are its own: their events too.
    for (uint32_t l = 1; l < c.m_LayerCount; ++l)
    {
        const ra::LayerConstant& layer = *c.m_LayerArray[l];
        const uint32_t set = layer.m_StateMachineMotionSetIndex;
        if (set == 0)
            continue;
        const sm::StateMachineWorkspace& w = state->Machine(layer.m_StateMachineIndex);
        CollectEvents(*b, *state, w.SlotOf(set, 1));
        if (w.DestinationWeightOf(set) > 0.0f)
            CollectEvents(*b, *state, w.SlotOf(set, 0));
    }
}

inline Quaternionf Aligned(const Quaternionf& q, const Quaternionf& reference)
{
    return q.x * reference.x + q.y * reference.y + q.z * reference.z + q.w * reference.w < 0.0f ? Quaternionf(-q.x, -q.y, -q.z, -q.w) : q;
}

// A sampled rotation turned to the default's side, added at weight w as it came (the layer's sum
// is normalised once, at its end; a rotation of no length counts as none). The components stay in
// registers: a quaternion handed through memory stalls the loop on every bone.
inline void AddRotation(Binding& b, uint32_t k, float x, float y, float z, float s, float w)
{
    if (!(x * x + y * y + z * z + s * s > 1e-12f))
        x = 0, y = 0, z = 0, s = 1;
    const Quaternionf& d = b.defaults[k].q;
    if (x * d.x + y * d.y + z * d.z + s * d.w < 0.0f)
        x = -x, y = -y, z = -z, s = -s;
    Quaternionf& acc = b.accQ[k];
    acc = Quaternionf(acc.x + w * x, acc.y + w * y, acc.z + w * z, acc.w + w * s);
    b.wQ[k] += w;
}

// An additive layer's clip: the sampled rotation's turn from the clip's reference r, conj(r) v made
// unit, added at weight w on the side of no turn (a rotation of no length: no turn).
inline void AddTurn(Binding& b, uint32_t k, const Quaternionf& r, float x, float y, float z, float s, float w)
{
    Quaternionf d(0, 0, 0, 1);
    if (x * x + y * y + z * z + s * s > 1e-12f)
    {
        d = transformmath::Multiply(Quaternionf(-r.x, -r.y, -r.z, r.w), Quaternionf(x, y, z, s));
        const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w);
        d = n > 1e-6f && std::isfinite(n) ? Quaternionf(d.x / n, d.y / n, d.z / n, d.w / n) : Quaternionf(0, 0, 0, 1);
    }
    const float sw = d.w < 0.0f ? -w : w;
    Quaternionf& acc = b.accQ[k];
    acc = Quaternionf(acc.x + sw * d.x, acc.y + sw * d.y, acc.z + sw * d.z, acc.w + sw * d.w);
    b.wQ[k] += w;
}

inline void AddPosition(Binding& b, uint32_t k, const Vector3f& v, float w)
{
    b.accP[k] = b.accP[k] + v * w;
    b.wP[k] += w;
}

inline void AddScale(Binding& b, uint32_t k, const Vector3f& v, float w)
{
    b.accS[k] = b.accS[k] + v * w;
    b.wS[k] += w;
}

// A muscle clip's reference for value i: its stored reference pose when it has one, else its start value.
inline float MuscleReference(const ra::ClipMuscleConstant& cmc, uint32_t i)
{
    if (cmc.m_ValueArrayReferencePoseCount > 0)
        return i < cmc.m_ValueArrayReferencePoseCount ? cmc.m_ValueArrayReferencePose[i] : 0.0f;
    return i < cmc.m_ValueArrayDeltaCount ? cmc.m_ValueArrayDelta[i].m_Start : 0.0f;
}

// A looping muscle clip with loop blend closes on its start pose: value i gains k (its place in
// the cycle) times its start less its stop, so its stop comes out as its start.
inline float LoopClosing(const ra::ClipMuscleConstant& cmc, uint32_t i, float k)
{
    return i < cmc.m_ValueArrayDeltaCount ? k * (cmc.m_ValueArrayDelta[i].m_Start - cmc.m_ValueArrayDelta[i].m_Stop) : 0.0f;
}

// The same for a rotation v: turned after by the stop's turn to the start, d = conj(stop) start
// (the channel's, taken at binding), its axis part scaled by k, and made unit.
inline void CloseLoopRotation(const Quaternionf& d, float k, float* v)
{
    const Quaternionf q = transformmath::Multiply(Quaternionf(v[0], v[1], v[2], v[3]),
                                                  transformmath::NormalizeQuaternion(Quaternionf(k * d.x, k * d.y, k * d.z, d.w)));
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(n > 1e-6f) || !std::isfinite(n))
        return;
    v[0] = q.x / n, v[1] = q.y / n, v[2] = q.z / n, v[3] = q.w / n;
}

// Whether the leaf's muscle clip closes its loop on its start pose.
inline bool ClosesLoop(const ra::ClipMuscleConstant& cmc, const sm::ClipPlayable& leaf) { return cmc.m_LoopTime && cmc.m_LoopBlend && leaf.loop; }

// The muscle clip sampled at the slot's clip time; its transform channels added at weight w
// (additive: each less the clip's reference).
template <bool Additive>
void AddMuscleClip(Binding& b, const ra::ClipMuscleConstant& cmc, MuscleSampler& m, const sm::ClipPlayable& leaf, float w)
{
    float position = 0;
    ra::SampleClipCurves(*m.clip, MuscleClipSeconds(cmc, leaf, &position), *m.pose, *m.output);
    const float* v = m.output->m_Values;
    const bool closing = ClosesLoop(cmc, leaf);
    for (const MuscleChannel& c : m.channels)
    {
        const float* x = v + c.value;
        float closed[4];
        if (closing)
        {
            const uint32_t n = c.kind == kCurveQuaternion ? 4u : 3u;
            for (uint32_t i = 0; i < n; ++i)
                closed[i] = x[i];
            if (c.kind == kCurveQuaternion)
            {
                if (c.closes)
                    CloseLoopRotation(c.loopTurn, position, closed);
            }
            else
                for (uint32_t i = 0; i < n; ++i)
                    closed[i] += LoopClosing(cmc, c.value + i, position);
            x = closed;
        }
        const uint32_t k = c.target;
        if constexpr (Additive)
        {
            float r[4];
            for (uint32_t i = 0; i < (c.kind == kCurveQuaternion ? 4u : 3u); ++i)
                r[i] = MuscleReference(cmc, c.value + i);
            switch (c.kind)
            {
            case kCurveQuaternion: AddTurn(b, k, Quaternionf(r[0], r[1], r[2], r[3]), x[0], x[1], x[2], x[3], w); break;
            case kCurvePosition: AddPosition(b, k, Vector3f(x[0] - r[0], x[1] - r[1], x[2] - r[2]), w); break;
            default: AddScale(b, k, Vector3f(x[0] - r[0], x[1] - r[1], x[2] - r[2]), w); break;
            }
            continue;
        }
        switch (c.kind)
        {
        case kCurveQuaternion: AddRotation(b, k, x[0], x[1], x[2], x[3], w); break;
        case kCurvePosition: AddPosition(b, k, Vector3f(x[0], x[1], x[2]), w); break;
        default: AddScale(b, k, Vector3f(x[0], x[1], x[2]), w); break;
        }
    }
}

// Each object curve of the clip offers its key at the clip's time with the leaf's weight in
// the whole pose; the heaviest offer wins (on a tie the later layer, then the later state).
void OfferObjectCurves(Binding& b, AnimationClip& clip, const std::vector<ObjectCurveRef>& refs, float seconds, float weight)
{
    const std::vector<PPtrCurve>& curves = clip.GetPPtrCurves();
    for (const ObjectCurveRef& r : refs)
    {
        ObjectTarget& o = b.objectTargets[r.target];
        if (r.curve >= curves.size() || (o.chosen && weight < o.weight))
            continue;
        o.value = SampleObjectCurve(curves[r.curve], seconds);
        o.weight = weight;
        o.chosen = true;
    }
}

inline void AddFloatValue(Binding& b, uint32_t target, float value, float w)
{
    FloatTarget& f = b.floatTargets[target];
    f.acc += w * value;
    f.weight += w;
}

// An additive layer's humanoid clip: its pose's change from the clip's reference pose (its stored
// one, or the pose of its start values, mirrored with the clip), in the clip's space; the goals
// carry none.
void SubtractHumanReference(HumanRig& rig, const ra::ClipMuscleConstant& cmc, const ra::MotionOutput& motion)
{
    namespace rh = rozezaz::human;
    rh::HumanPose& pose = rig.clipPose;
    pose.m_RootX = rozezaz::math::mul(motion.m_MotionX, pose.m_RootX);
    if (cmc.m_ValueArrayReferencePoseCount > 0 && cmc.m_ValueArrayReferencePose)
        ra::HumanPoseFromClipValues(cmc, cmc.m_ValueArrayReferencePose.Get(), cmc.m_ValueArrayReferencePoseCount, rig.reference);
    else
        ra::HumanPoseFromClipStartValues(cmc, rig.reference);
    if (cmc.m_Mirror)
        rh::HumanPoseMirror(rig.reference);
    rh::HumanPoseSub(pose, pose, rig.reference);
    for (rh::HumanGoal& g : pose.m_GoalArray)
        g.m_X = rozezaz::math::xform();
}

// One clip playable of a state at weight w: its transforms added into the accumulators, its
// float values and object keys offered (the latter only for a layer of weight above 0); a
// humanoid clip posed into the rig when `human`. On an additive layer each value is the clip's
// change from its reference (its start values): a curve holding one value changes nothing.
template <bool Additive>
void EvaluateLeafOf(Binding& b, const ControllerState& state, const sm::ClipPlayable& leaf, float w, float layerWeight, bool human)
{
    if (w <= 0.0f || leaf.clipID >= state.clips.size() || !state.clips[leaf.clipID])
        return;
    auto& clip = const_cast<AnimationClip&>(*state.clips[leaf.clipID]);
    MuscleSampler& m = b.muscle[leaf.clipID];
    if (!b.clipObjectCurves[leaf.clipID].empty() && layerWeight > 0.0f)
    {
        OfferObjectCurves(b, clip, b.clipObjectCurves[leaf.clipID], LeafSeconds(b, state, leaf), w * layerWeight);
    }
    const std::vector<FloatCurveRef>& floats = b.clipFloatCurves[leaf.clipID];
    if (m.clip && m.pose && m.output)
    {
        const ra::ClipMuscleConstant& cmc = *clip.GetRuntimeMuscleClip();
        bool sampled = false;
        if (m.human && b.rig.human && human)
        {
            sampled = true;
            ra::ClipMotionInput in;
            in.m_PrevNormalizedTime = leaf.previousTime;
            in.m_NormalizedTime = leaf.time;
            in.m_CycleOffset = leaf.cycleOffset;
            ra::MotionOutput out;
            ra::MotionOutputReset(out);
            EvaluateHumanClipAt(b.rig, cmc, m, in, out, *m.pose);
            if constexpr (Additive)
                SubtractHumanReference(b.rig, cmc, out);
            if (leaf.mirror)
                rozezaz::human::HumanPoseMirror(b.rig.clipPose);
            rozezaz::human::HumanPoseAccumulate(b.rig.layer, b.rig.clipPose, w);
            b.rig.weight += w;
        }
        if (!m.human || !m.channels.empty())
        {
            AddMuscleClip<Additive>(b, cmc, m, leaf, w);
            sampled = true;
        }
        float position = 0;
        const bool closing = ClosesLoop(cmc, leaf);
        if (!floats.empty() && (!sampled || closing))
        {
            const float seconds = MuscleClipSeconds(cmc, leaf, &position);
            if (!sampled)
                ra::SampleClipCurves(*m.clip, seconds, *m.pose, *m.output);
        }
        for (const FloatCurveRef& r : floats)
            AddFloatValue(b, r.target,
                          m.output->m_Values[r.curve] + (closing ? LoopClosing(cmc, r.curve, position) : 0.0f) -
                              (Additive ? MuscleReference(cmc, r.curve) : 0.0f),
                          w);
        return;
    }
    // The curves holding one value, taken at binding.
    for (const BoundCurve& bc : b.clipConstantCurves[leaf.clipID])
    {
        const Quaternionf& v = Additive ? Quaternionf(0, 0, 0, 1) : b.constants[bc.curve];
        const uint32_t k = bc.target;
        if (bc.kind == kCurveConstantRotation)
        {
            if constexpr (Additive)
                AddTurn(b, k, v, v.x, v.y, v.z, v.w, w);
            else
                AddRotation(b, k, v.x, v.y, v.z, v.w, w);
        }
        else if (bc.kind == kCurveConstantPosition)
            AddPosition(b, k, Additive ? Vector3f::zero : Vector3f(v.x, v.y, v.z), w);
        else
            AddScale(b, k, Additive ? Vector3f::zero : Vector3f(v.x, v.y, v.z), w);
    }
    const std::vector<BoundCurve>& curves = b.clipCurves[leaf.clipID];
    if (Additive && !b.clipStartsTaken[leaf.clipID])
        TakeClipStarts(b, leaf.clipID, clip);
    const std::vector<Quaternionf>& starts = b.clipStarts[leaf.clipID];
    const std::vector<float>& floatStarts = b.clipFloatStarts[leaf.clipID];
    const float t = ClipSeconds(leaf, state.clipLengths[leaf.clipID]);
    for (size_t i = 0; i < floats.size(); ++i)
        AddFloatValue(b, floats[i].target, clip.GetFloatCurves()[floats[i].curve].curve.EvaluateWithoutCache(t) - (Additive ? floatStarts[i] : 0.0f), w);
    for (size_t i = 0; i < curves.size(); ++i)
    {
        const BoundCurve& bc = curves[i];
        const uint32_t k = bc.target;
        switch (bc.kind)
        {
        case kCurveQuaternion:
        case kCurveEuler: {
            Quaternionf q;
            if (bc.kind == kCurveQuaternion)
            {
                const auto& curve = clip.GetRotationCurves()[bc.curve].curve;
                if (!curve.GetKeyCount())
                    continue;
                q = curve.EvaluateWithoutCache(t);
            }
            else
            {
                const auto& curve = clip.GetEulerCurves()[bc.curve].curve;
                if (!curve.GetKeyCount())
                    continue;
                q = transformmath::EulerToQuaternionPolynomial(curve.EvaluateWithoutCache(t), curve.m_RotationOrder);
            }
            if constexpr (Additive)
                AddTurn(b, k, starts[i], q.x, q.y, q.z, q.w, w);
            else
                AddRotation(b, k, q.x, q.y, q.z, q.w, w);
            break;
        }
        case kCurvePosition: {
            const auto& curve = clip.GetPositionCurves()[bc.curve].curve;
            if (!curve.GetKeyCount())
                continue;
            Vector3f p = curve.EvaluateWithoutCache(t);
            if constexpr (Additive)
                p = p - Vector3f(starts[i].x, starts[i].y, starts[i].z);
            AddPosition(b, k, p, w);
            break;
        }
        default: {
            const auto& curve = clip.GetScaleCurves()[bc.curve].curve;
            if (!curve.GetKeyCount())
                continue;
            Vector3f s = curve.EvaluateWithoutCache(t);
            if constexpr (Additive)
                s = s - Vector3f(starts[i].x, starts[i].y, starts[i].z);
            AddScale(b, k, s, w);
            break;
        }
        }
    }
}

void EvaluateLeaf(Binding& b, const ControllerState& state, const sm::ClipPlayable& leaf, float w, float layerWeight, bool human, bool additive)
{
    if (additive)
        EvaluateLeafOf<true>(b, state, leaf, w, layerWeight, human);
    else
        EvaluateLeafOf<false>(b, state, leaf, w, layerWeight, human);
}

// A state's mixer: its clip playables, each at its port weight times the state's weight.
void EvaluateStateMixer(Binding& b, const ControllerState& state, const sm::StateSlot& slot, float weight, float layerWeight, bool additive)
{
    if (weight <= 0.0f)
        return;
    for (uint32_t i = 0; i < slot.clipCount; ++i)
        EvaluateLeaf(b, state, slot.clips[i], slot.clips[i].weight * weight, layerWeight, true, additive);
}

// The stored snapshot at weight w: every target, and the human pose when the layer had one.
void EvaluatePosePlayable(Binding& b, const PosePlayable& playable, float w)
{
    if (w <= 0.0f)
        return;
    const std::vector<TargetPose>& pose = playable.stored.pose;
    if (b.rig.human && playable.stored.humanPosed)
    {
        rozezaz::human::HumanPoseAccumulate(b.rig.layer, playable.stored.human, w);
        b.rig.weight += w;
    }
    for (size_t i = 0; i < playable.stored.floats.size(); ++i)
        AddFloatValue(b, static_cast<uint32_t>(i), playable.stored.floats[i], w);
    for (size_t k = 0; k < pose.size(); ++k)
    {
        b.accP[k] = b.accP[k] + pose[k].p * w;
        b.accS[k] = b.accS[k] + pose[k].s * w;
        const Quaternionf q = Aligned(pose[k].q, b.defaults[k].q);
        b.accQ[k] = Quaternionf(b.accQ[k].x + w * q.x, b.accQ[k].y + w * q.y, b.accQ[k].z + w * q.z, b.accQ[k].w + w * q.w);
        b.wP[k] += w, b.wQ[k] += w, b.wS[k] += w;
    }
}

// A weight sum of exactly 1 is the inputs alone; below it the defaults fill the rest. An additive
// layer's sum is a change: nothing fills it (below 1 it leans towards no change).
void FinishAdditiveLayer(Binding& b)
{
    for (size_t k = 0; k < b.targets.size(); ++k)
    {
        TargetPose& out = b.layerPose[k];
        out.p = b.accP[k];
        out.s = b.accS[k];
        const Quaternionf& q = b.accQ[k];
        const float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        out.q = m > 1e-6f && std::isfinite(m) ? Quaternionf(q.x / m, q.y / m, q.z / m, q.w / m) : Quaternionf(0, 0, 0, 1);
    }
}

void FinishLayer(Binding& b)
{
    for (size_t k = 0; k < b.targets.size(); ++k)
    {
        const TargetPose& d = b.defaults[k];
        TargetPose& out = b.layerPose[k];
        out.p = b.wP[k] < 1.0f ? b.accP[k] + d.p * (1.0f - b.wP[k]) : b.accP[k];
        out.s = b.wS[k] < 1.0f ? b.accS[k] + d.s * (1.0f - b.wS[k]) : b.accS[k];
        Quaternionf q = b.accQ[k];
        if (b.wQ[k] < 1.0f)
            q = Quaternionf(q.x + d.q.x * (1.0f - b.wQ[k]), q.y + d.q.y * (1.0f - b.wQ[k]), q.z + d.q.z * (1.0f - b.wQ[k]), q.w + d.q.w * (1.0f - b.wQ[k]));
        const float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        out.q = m > 1e-6f ? Quaternionf(q.x / m, q.y / m, q.z / m, q.w / m) : d.q;
    }
}

void TakeRigPose(HumanRig& rig);

// The blended human pose onto the human skeleton; the nodes below the root as their
// transforms' local poses (the root's own placement folded into its children).
void RetargetHumanPose(HumanRig& rig)
{
    namespace rm = rozezaz::math;
    const rozezaz::human::Human& h = *rig.human;
    rozezaz::human::HumanPoseToSkeletonPose(h, rig.sum, nullptr, rm::xform(), rig.work, *rig.local, *rig.global);
    TakeRigPose(rig);
}

// Each human skeleton node's local pose for its transform.
void TakeRigPose(HumanRig& rig)
{
    namespace rm = rozezaz::math;
    const rozezaz::skeleton::Skeleton& s = *rig.human->m_Skeleton;
    for (uint32_t i = 1; i < s.m_Count; ++i)
    {
        rm::xform x = rig.local->m_X[i];
        if (s.m_Node[i].m_ParentId == 0)
            x = rm::mul(rig.local->m_X[0], x);
        const bool finite = std::isfinite(x.t.x) && std::isfinite(x.t.y) && std::isfinite(x.t.z) && std::isfinite(x.q.x) && std::isfinite(x.q.y) &&
                            std::isfinite(x.q.z) && std::isfinite(x.q.w);
        // A degenerate pose (bones on one spot) leaves the node as it was this update.
        rig.valid[i] = finite;
        if (finite)
            rig.out[i] = TargetPose{Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w), Vector3f(x.s.x, x.s.y, x.s.z)};
    }
}

// One layer's root: the current state's mixer (or, in an interrupted transition, the layer's
// pose playable) and the destination's mixer, into the layer pose and the rig's layer pose.
void EvaluateLayerRoot(Binding& b, const ControllerState& state, uint32_t l, float layerWeight, bool additive)
{
    const ra::LayerConstant& layer = *state.constant->m_LayerArray[l];
    HumanRig& rig = b.rig;
    if (rig.human)
        rozezaz::human::HumanPoseZero(rig.layer);
    rig.weight = 0;
    const uint32_t m = layer.m_StateMachineIndex;
    const uint32_t set = layer.m_StateMachineMotionSetIndex;
    const sm::StateMachineWorkspace& w = const_cast<ControllerState&>(state).Machine(m);
    const sm::StateMachineMemory& memory = *state.memory->m_StateMachineMemory[m];
    PosePlayable& interruption = b.interruption[l];
    LayerOutput& layerOutput = b.layerOutputs[l];
    if (interruption.captureRequested)
    {
        std::copy(layerOutput.pose.begin(), layerOutput.pose.end(), interruption.stored.pose.begin());
        interruption.stored.floats = layerOutput.floats;
        interruption.stored.human = layerOutput.human;
        interruption.stored.humanPosed = layerOutput.humanPosed;
        interruption.captureRequested = false;
    }
    std::fill(b.accP.begin(), b.accP.end(), Vector3f::zero);
    std::fill(b.accS.begin(), b.accS.end(), Vector3f::zero);
    std::fill(b.accQ.begin(), b.accQ.end(), Quaternionf(0, 0, 0, 0));
    std::fill(b.wP.begin(), b.wP.end(), 0.0f);
    std::fill(b.wQ.begin(), b.wQ.end(), 0.0f);
    std::fill(b.wS.begin(), b.wS.end(), 0.0f);
    for (FloatTarget& f : b.floatTargets)
        f.acc = 0, f.weight = 0;
    // A synchronised layer plays the machine's states in its own motion set.
    const float destination = memory.m_InTransition ? w.DestinationWeightOf(set) : 0.0f;
    if (l == 0)
        rig.feetIK = (destination < 1.0f && w.slots[1].ikOnFeet) || (destination > 0.0f && w.slots[0].ikOnFeet);
    if (memory.m_InInterruptedTransition && memory.m_InTransition)
        EvaluatePosePlayable(b, interruption, 1.0f - destination);
    else
        EvaluateStateMixer(b, state, w.SlotOf(set, 1), 1.0f - destination, layerWeight, additive);
    EvaluateStateMixer(b, state, w.SlotOf(set, 0), destination, layerWeight, additive);
    if (additive)
        FinishAdditiveLayer(b);
    else
        FinishLayer(b);
    std::copy(b.layerPose.begin(), b.layerPose.end(), layerOutput.pose.begin());
    for (size_t i = 0; i < b.floatTargets.size(); ++i)
    {
        FloatTarget& f = b.floatTargets[i];
        f.layerValue = f.weight < 1.0f && !additive ? f.acc + f.defaultValue * (1.0f - f.weight) : f.acc;
        layerOutput.floats[i] = f.layerValue;
    }
    layerOutput.humanPosed = false;
    if (rig.human && rig.weight > 0.0f)
    {
        rozezaz::human::HumanPoseNormalizeRotations(rig.layer, rig.weight);
        layerOutput.human = rig.layer;
        layerOutput.humanPosed = true;
    }
}

// Layer l's weight in the layer mixer: 1 for the first layer; another's weight times its
// machine's motion weight, within 0..1.
float LayerMixerWeight(const ControllerState& state, uint32_t l)
{
    if (l == 0)
        return 1.0f;
    const ra::LayerConstant& layer = *state.constant->m_LayerArray[l];
    const sm::StateMachineMemory& memory = *state.memory->m_StateMachineMemory[layer.m_StateMachineIndex];
    const uint32_t set = layer.m_StateMachineMotionSetIndex;
    const float motion = set < memory.m_MotionSetCount ? memory.m_MotionSetAutoWeightArray[set] : 0.0f;
    const float weight = std::clamp(state.memory->m_LayerWeights[l], 0.0f, 1.0f) * motion;
    return std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

// The layer mixer's ports, weighed from the controller memory at each pose pass: the first
// layer at 1 whatever it holds; another at its weight times its machine's motion weight (0 for
// a state with no motion, fading with a transition to or from one), additive or overriding,
// within its body mask less a hand the avatar does not have.
void WeighLayerMixer(Binding& b, const ControllerState& state)
{
    const ra::ControllerConstant& c = *state.constant;
    for (uint32_t l = 0; l < c.m_LayerCount && l < b.layerMixer.size(); ++l)
    {
        const ra::LayerConstant& layer = *c.m_LayerArray[l];
        LayerInfo& info = b.layerMixer[l];
        info.additive = l > 0 && layer.m_LayerBlendingMode == 1;
        info.humanMask = layer.m_BodyMask;
        if (const rozezaz::human::Human* h = b.rig.human)
        {
            namespace rh = rozezaz::human;
            if (!h->m_HasLeftHand)
                info.humanMask.words[rh::kMaskLeftHand >> 5] &= ~(1u << (rh::kMaskLeftHand & 31));
            if (!h->m_HasRightHand)
                info.humanMask.words[rh::kMaskRightHand >> 5] &= ~(1u << (rh::kMaskRightHand & 31));
        }
        info.weight = LayerMixerWeight(state, l);
    }
}

// The layers in order, each of weight above 0 laid over the ones below within its skeleton and
// body masks; a single layer is that layer whatever its weight.
void EvaluateLayerMixer(Binding& b, const ControllerState& state)
{
    HumanRig& rig = b.rig;
    const uint32_t n = std::min<uint32_t>(state.constant->m_LayerCount, static_cast<uint32_t>(b.layerMixer.size()));
    for (uint32_t l = 0; l < n; ++l)
    {
        const LayerInfo& info = b.layerMixer[l];
        const float layerWeight = n == 1 ? 1.0f : info.weight;
        if (layerWeight <= 0.0f)
            continue;
        const bool additive = info.additive;
        EvaluateLayerRoot(b, state, l, layerWeight, additive);
        // The layer's human pose over the layers below, within its body mask.
        if (rig.human && rig.weight > 0.0f)
        {
            if (additive)
                rozezaz::human::HumanPoseAddMasked(rig.sum, rig.layer, info.humanMask, layerWeight);
            else
                rozezaz::human::HumanPoseBlendMasked(rig.sum, rig.layer, info.humanMask, layerWeight);
            rig.posed = true;
        }
        // Float values are in every layer's mask.
        for (FloatTarget& f : b.floatTargets)
        {
            if (l == 0)
                f.value = f.layerValue;
            else if (additive)
                f.value += f.layerValue * layerWeight;
            else if (f.weight > 0.0f)
                f.value = f.value * (1.0f - layerWeight) + f.layerValue * layerWeight;
        }
        const std::vector<uint8_t>& mask = b.layerMasks[l];
        for (size_t k = 0; k < b.targets.size(); ++k)
        {
            TargetPose& out = b.pose[k];
            const TargetPose& in = b.layerPose[k];
            // A transform outside the layer's skeleton mask is left to the layers below.
            const bool masked = !mask.empty() && !mask[k];
            if (l == 0)
            {
                out = masked ? b.defaults[k] : in;
                continue;
            }
            if (masked)
                continue;
            if (additive)
            {
                // The layer's clips gave their change from their own reference: moved and scaled by
                // it times the weight, and turned by its turn scaled towards none by the weight
                // after what the layers below made; the product is not normalised again.
                out.p = out.p + in.p * layerWeight;
                out.s = out.s + in.s * layerWeight;
                out.q = transformmath::Multiply(
                    out.q, transformmath::NormalizeQuaternion(Quaternionf(in.q.x * layerWeight, in.q.y * layerWeight, in.q.z * layerWeight, in.q.w)));
                continue;
            }
            if (b.wP[k] > 0.0f)
                out.p = out.p * (1.0f - layerWeight) + in.p * layerWeight;
            if (b.wS[k] > 0.0f)
                out.s = out.s * (1.0f - layerWeight) + in.s * layerWeight;
            if (b.wQ[k] > 0.0f)
            {
                const Quaternionf q = Aligned(in.q, out.q);
                Quaternionf r(out.q.x * (1 - layerWeight) + q.x * layerWeight, out.q.y * (1 - layerWeight) + q.y * layerWeight,
                              out.q.z * (1 - layerWeight) + q.z * layerWeight, out.q.w * (1 - layerWeight) + q.w * layerWeight);
                const float mag = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
                out.q = mag > 1e-6f ? Quaternionf(r.x / mag, r.y / mag, r.z / mag, r.w / mag) : out.q;
            }
        }
    }
}

// One clip of a script's graph at its time, into a node's output: what it animates at weight 1.
void SampleGraphClip(void* context, uint32_t clip, double seconds, bool additive, AnimationNodeOutput& out)
{
    GraphState& g = *static_cast<GraphState*>(context);
    Binding& b = *g.binding;
    const ControllerState& clips = g.clips;
    if (clip >= clips.clips.size() || !clips.clips[clip] || out.values.size() != b.targets.size())
        return;
    const double length = clips.clipLengths[clip];
    sm::ClipPlayable leaf;
    leaf.clipID = clip;
    leaf.weight = 1.0f;
    leaf.time = leaf.previousTime = length > 0.0 && std::isfinite(seconds) ? static_cast<float>(seconds / length) : 0.0f;
    // A legacy clip loops by its wrap mode (2: loop) rather than by its loop-time setting.
    leaf.loop = clips.clips[clip]->IsLooping() || clips.clips[clip]->GetWrapMode() == 2;
    std::fill(b.accP.begin(), b.accP.end(), Vector3f::zero);
    std::fill(b.accS.begin(), b.accS.end(), Vector3f::zero);
    std::fill(b.accQ.begin(), b.accQ.end(), Quaternionf(0, 0, 0, 0));
    std::fill(b.wP.begin(), b.wP.end(), 0.0f);
    std::fill(b.wQ.begin(), b.wQ.end(), 0.0f);
    std::fill(b.wS.begin(), b.wS.end(), 0.0f);
    for (FloatTarget& f : b.floatTargets)
        f.acc = 0, f.weight = 0;
    for (ObjectTarget& o : b.objectTargets)
        o.chosen = false;
    HumanRig& rig = b.rig;
    if (rig.human)
        rozezaz::human::HumanPoseZero(rig.layer);
    rig.weight = 0;
    // Generic curves, float values, object keys and, on a humanoid avatar, the human pose.
    EvaluateLeaf(b, clips, leaf, 1.0f, 1.0f, true, additive);
    if (rig.human && rig.weight > 0.0f)
    {
        rozezaz::human::HumanPoseNormalizeRotations(rig.layer, rig.weight);
        out.human = rig.layer;
        out.humanPosed = true;
    }
    for (size_t k = 0; k < b.floatTargets.size() && k < out.floats.size(); ++k)
        if (const FloatTarget& f = b.floatTargets[k]; f.weight > 0.0f && std::isfinite(f.acc))
            out.floats[k] = f.acc / f.weight, out.floatMask[k] = 1;
    for (size_t k = 0; k < b.objectTargets.size() && k < out.objects.size(); ++k)
        if (ObjectTarget& o = b.objectTargets[k]; o.chosen)
            out.objects[k] = o.value, out.objectWeights[k] = 1.0f, o.chosen = false;
    for (size_t k = 0; k < b.targets.size(); ++k)
    {
        AnimationValue& v = out.values[k];
        uint8_t m = 0;
        if (b.wP[k] > 0.0f)
            v.p = b.accP[k] / b.wP[k], m |= kAnimationValuePosition;
        if (b.wS[k] > 0.0f)
            v.s = b.accS[k] / b.wS[k], m |= kAnimationValueScale;
        if (b.wQ[k] > 0.0f)
        {
            const Quaternionf& q = b.accQ[k];
            const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            if (len > 1e-6f && std::isfinite(len))
                v.q = Quaternionf(q.x / len, q.y / len, q.z / len, q.w / len), m |= kAnimationValueRotation;
        }
        out.mask[k] |= m;
    }
}

// The graph's pose pass: its nodes evaluated in their order into the pose the write takes.
void EvaluateGraphPose(Animator& animator, GraphState& g, Binding& b)
{
    for (ObjectTarget& o : b.objectTargets)
        o.chosen = false;
    for (FloatTarget& f : b.floatTargets)
        f.value = f.defaultValue;
    b.rig.posed = false;
    b.rig.feetIK = false;
    AnimationEvaluationInput input;
    input.deltaTime = animator.GetPassDelta();
    AnimationEvaluationOutput output{&g.output};
    EvaluateAnimationGraph(*g.root, g.constant, input, output);
    if (g.output.values.size() == b.pose.size())
        std::copy(g.output.values.begin(), g.output.values.end(), b.pose.begin());
    b.posed = true;
    b.poseUnit = false;
    // The human pose onto the avatar's skeleton.
    if (b.rig.human && g.output.humanPosed)
    {
        b.rig.sum = g.output.human;
        b.rig.posed = true;
        RetargetHumanPose(b.rig);
    }
    // What no clip animates holds its value at binding; an object property no clip keys keeps its own.
    for (size_t k = 0; k < b.floatTargets.size() && k < g.output.floats.size(); ++k)
        b.floatTargets[k].value = g.output.floats[k];
    for (size_t k = 0; k < b.objectTargets.size() && k < g.output.objects.size(); ++k)
    {
        ObjectTarget& o = b.objectTargets[k];
        o.chosen = g.output.objectWeights[k] > 0.0f;
        o.value = g.output.objects[k];
    }
    b.floatsPosed = !b.floatTargets.empty();
}

// The graph's state pass: the ranges its clips moved over since the last one, whose events are
// due and whose root motion, weighted by each clip's weight in the graph, moves the animator.
void EvaluateGraphStateAndMotion(GraphState& g, Binding& b)
{
    CollectAnimationGraphRanges(*g.root, g.ranges);
    b.deltaPosition = Vector3f::zero;
    b.deltaRotation = Quaternionf(0, 0, 0, 1);
    b.hasRootMotion = false;
    for (float& f : b.footMaxima)
        f = 0;
    const ControllerState& clips = g.clips;
    Vector3f p = Vector3f::zero;
    Quaternionf q(0, 0, 0, 0);
    float weights = 0;
    HumanFeet feet;
    for (const AnimationClipRange& r : g.ranges)
    {
        if (r.clip >= clips.clips.size() || r.clip >= b.muscle.size() || !clips.clips[r.clip] || !(r.weight > 0.0f) || !std::isfinite(r.from) ||
            !std::isfinite(r.to))
            continue;
        const AnimationClip& clip = *clips.clips[r.clip];
        const float length = clips.clipLengths[r.clip];
        const bool loop = clip.IsLooping() || clip.GetWrapMode() == 2;
        if (clip.HasEvents())
        {
            float from = static_cast<float>(r.from), to = static_cast<float>(r.to);
            if (!loop)
                from = std::clamp(from, -1e-6f, length), to = std::clamp(to, 0.0f, length);
            else if (length > 0.0f)
            {
                const float k = std::floor(from / length) * length;
                from -= k, to -= k;
            }
            // The clip's first range: an event at its start is due too.
            if (r.entering)
                from += to < from ? 1e-6f : -1e-6f;
            EventCollector collector{&b, clips.clipIDs[r.clip]};
            clip.VisitEventsInRange(from, to, to < from, length, loop, &CollectEvent, &collector);
        }
        MuscleSampler& m = b.muscle[r.clip];
        const ra::ClipMuscleConstant* cmc = clip.GetRuntimeMuscleClip();
        if (!r.motion || !m.rootMotion || !m.motion || !cmc || !(length > 0.0f) || (m.human && (!m.output || !b.rig.human)))
            continue;
        ra::ClipMotionInput in;
        in.m_PrevNormalizedTime = static_cast<float>(r.from / length);
        in.m_NormalizedTime = static_cast<float>(r.to / length);
        in.m_Speed = r.to < r.from ? -1.0f : 1.0f;
        ra::MotionOutput out;
        ra::MotionOutputReset(out);
        rozezaz::math::xform d;
        if (m.human)
        {
            // A humanoid clip's body motion, in the avatar's human scale, about the feet pivot below.
            in.m_Speed = 1.0f;
            EvaluateHumanClipAt(b.rig, *cmc, m, in, out, *m.motion);
            d = AddHumanMotion(b, out, false, r.weight, feet);
        }
        else
        {
            ra::EvaluateGenericRootMotion(*cmc, in, out, *m.motion);
            d = ra::MotionOutputDeltaX(out);
        }
        p = p + Vector3f(d.t.x, d.t.y, d.t.z) * r.weight;
        Quaternionf turn(d.q.x, d.q.y, d.q.z, d.q.w);
        if (q.x * turn.x + q.y * turn.y + q.z * turn.z + q.w * turn.w < 0.0f)
            turn = Quaternionf(-turn.x, -turn.y, -turn.z, -turn.w);
        q = Quaternionf(q.x + turn.x * r.weight, q.y + turn.y * r.weight, q.z + turn.z * r.weight, q.w + turn.w * r.weight);
        weights += r.weight;
        b.hasRootMotion = true;
    }
    if (!b.hasRootMotion)
    {
        b.feetPivot.m_FirstEval = true;
        return;
    }
    // The weight no clip's motion fills is no motion.
    if (weights < 1.0f)
        q.w += (q.w < 0.0f ? -1.0f : 1.0f) * (1.0f - weights);
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    b.deltaRotation = n > 1e-6f && std::isfinite(n) ? Quaternionf(q.x / n, q.y / n, q.z / n, q.w / n) : Quaternionf(0, 0, 0, 1);
    b.deltaPosition = p;
    PivotHumanMotion(b, feet, p);
    if (!std::isfinite(b.deltaPosition.x) || !std::isfinite(b.deltaPosition.y) || !std::isfinite(b.deltaPosition.z))
        b.deltaPosition = Vector3f::zero;
}

void EvaluatePose(Animator& animator)
{
    AnimatorControllerPlayable* playable = ControllerPlayableOf(animator);
    if (!playable)
    {
        GraphState* g = GraphStateOf(animator);
        Binding* b = BindingOf(animator);
        if (g && b && g->root && g->binding == b)
            EvaluateGraphPose(animator, *g, *b);
        return;
    }
    ControllerState* state = playable ? StateOf(*playable) : nullptr;
    Binding* b = BindingOf(animator);
    if (!state || !state->valid || !b)
        return;
    if (b->playback)
    {
        b->pose = b->playbackPose;
        b->posed = true;
        b->poseUnit = false;
        for (size_t k = 0; k < b->floatTargets.size() && k < b->playbackFloats.size(); ++k)
            b->floatTargets[k].value = b->playbackFloats[k];
        b->floatsPosed = !b->floatTargets.empty();
        return;
    }
    for (ObjectTarget& o : b->objectTargets)
        o.chosen = false;
    HumanRig& rig = b->rig;
    if (rig.human)
        rozezaz::human::HumanPoseClear(rig.sum);
    rig.posed = false;
    rig.feetIK = false;
    for (FloatTarget& f : b->floatTargets)
        f.value = f.defaultValue;
    WeighLayerMixer(*b, *state);
    EvaluateLayerMixer(*b, *state);
    if (rig.posed)
        RetargetHumanPose(rig);
    b->posed = true;
    b->poseUnit = true;
    // A parameter driven by a curve takes its value here, for the next state pass. A controller
    // without parameters has no value array at all.
    if (ra::ValueArray* values = state->memory->m_Values.Get())
        for (const FloatTarget& f : b->floatTargets)
            if (f.parameter >= 0 && static_cast<uint32_t>(f.parameter) < values->m_FloatCount && std::isfinite(f.value))
                values->m_FloatValues[f.parameter] = f.value;
    b->floatsPosed = !b->floatTargets.empty();
}

// The skeleton's local pose is its reference pose with the animated nodes over it; the root
// node stays where the animator's transform is (root motion moves that transform).
void WriteSkeletonPose(Binding& b)
{
    namespace rm = rozezaz::math;
    const rozezaz::skeleton::SkeletonPose& reference = *b.avatarConstant->m_AvatarSkeletonPose;
    rozezaz::skeleton::SkeletonPoseCopy(reference, *b.skeletonLocal);
    for (size_t k = 0; k < b.targets.size(); ++k)
    {
        rm::xform& x = b.skeletonLocal->m_X[static_cast<uint32_t>(b.targets[k])];
        const TargetPose& pose = b.pose[k];
        if (b.channels[k] & kChannelPosition)
            x.t = rm::float3(pose.p.x, pose.p.y, pose.p.z);
        if (b.channels[k] & kChannelRotation)
            x.q = rm::float4(pose.q.x, pose.q.y, pose.q.z, pose.q.w);
        if (b.channels[k] & kChannelScale)
            x.s = rm::float3(pose.s.x, pose.s.y, pose.s.z);
    }
    b.skeletonLocal->m_X[0] = rm::xform();
    rozezaz::skeleton::SkeletonPoseLocalToGlobal(*b.skeleton, *b.skeletonLocal, *b.skeletonGlobal);
    for (uint32_t i = 0; i < b.skeleton->m_Count; ++i)
    {
        const rm::xform& g = b.skeletonGlobal->m_X[i];
        b.skeletonMatrices[i].SetTRS(ToVector(g.t), Quaternionf(g.q.x, g.q.y, g.q.z, g.q.w), ToVector(g.s));
    }
    b.skeletonReady = true;
}

void WritePose(Animator& animator)
{
    Binding* b = BindingOf(animator);
    if (!b || !b->posed)
        return;
    // The bones under the animator's transform are written without a change message each (every
    // one would walk its bone's subtree) and told once, from that transform, when all are written.
    // A bone a script moved out from under it is told at once.
    Transform* root = animator.QueryComponent<Transform>();
    bool deferred = false;
    auto write = [&](Transform& t, uint32_t channels, const Vector3f& p, const Quaternionf& q, const Vector3f& s, bool unit = false) {
        if (root && t.IsChildOfNode(root))
        {
            if (channels & kChannelPosition)
                t.SetLocalPositionDeferred(p);
            if ((channels & kChannelRotation) && unit)
                t.SetLocalRotationDeferredUnit(q);
            else if (channels & kChannelRotation)
                t.SetLocalRotationDeferred(q);
            if (channels & kChannelScale)
                t.SetLocalScaleDeferred(s);
            deferred = true;
            return;
        }
        if (channels & kChannelPosition)
            t.SetLocalPosition(p);
        if (channels & kChannelRotation)
            t.SetLocalRotation(q);
        if (channels & kChannelScale)
            t.SetLocalScale(s);
    };
    constexpr uint32_t kPlace = kChannelPosition | kChannelRotation;
    if (b->skeleton)
    {
        WriteSkeletonPose(*b);
        // Node 0 sits at the animator's transform, so a node's global pose is a local one below it.
        for (const Binding::ExposedTransform& e : b->exposed)
            if (auto* t = dynamic_cast<Transform*>(FindObjectByInstanceID(e.transform)))
            {
                const rozezaz::math::xform& x = b->skeletonGlobal->m_X[e.node];
                write(*t, kPlace, ToVector(x.t), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w), Vector3f());
            }
    }
    // While root motion moves the animator's own transform its clips write only its scale.
    const Transform* own = animator.GetApplyRootMotion() ? root : nullptr;
    for (size_t k = 0; !b->skeleton && k < b->targets.size(); ++k)
    {
        // A bound transform destroyed since the binding is skipped.
        Transform* t = b->targetTransforms[k];
        if (!t)
            continue;
        const TargetPose& pose = b->pose[k];
        const uint32_t channels = t == own ? uint32_t(b->channels[k] & kChannelScale) : uint32_t(b->channels[k]);
        write(*t, channels, pose.p, pose.q, pose.s, b->poseUnit);
    }
    // The retargeted human skeleton: each mapped node's transform takes its position and rotation.
    if (b->rig.posed)
        for (size_t i = 1; i < b->rig.targets.size(); ++i)
            if (auto* t = b->rig.targets[i] && b->rig.valid[i] ? dynamic_cast<Transform*>(FindObjectByInstanceID(b->rig.targets[i])) : nullptr)
                write(*t, kPlace, b->rig.out[i].p, b->rig.out[i].q, Vector3f());
    // A target destroyed since the binding is skipped; a property no weighted clip holds keeps its value.
    for (const ObjectTarget& o : b->objectTargets)
        if (o.chosen && o.target && FindObjectByInstanceID(o.target) == o.bound.targetObject)
            SetBoundCurveObjectValue(o.bound, o.value);
    // Last: the receivers may take this binding away.
    if (deferred)
        FlushPendingTransformChanges(*root);
}

// The blended float values into their properties. A component whose stored value changed is told
// (AwakeAfterLoad 16: a script hears "OnDidApplyAnimationProperties") once for each run of its
// properties. That, and an active flag's switch, runs script code, which may take this binding or
// any target away: the writes go from a copy, each target found again by its id.
struct PendingFloatWrite
{
    GenericBoundCurve bound;
    InstanceID target;
    float value;
};
void WriteFloatValues(Animator& animator)
{
    Binding* b = BindingOf(animator);
    if (!b || !b->floatsPosed)
        return;
    b->floatsPosed = false;
    dynamic_array<PendingFloatWrite> writes(kMemTempAlloc);
    writes.reserve(b->floatTargets.size());
    for (const FloatTarget& f : b->floatTargets)
        if (f.target && std::isfinite(f.value))
            writes.push_back(PendingFloatWrite{f.bound, f.target, f.value});
    b = nullptr;
    InstanceID collected = 0;
    constexpr int kDidApplyAnimationPropertiesAwake = 16;
    const auto awaken = [](InstanceID id) {
        if (Object* o = FindObjectByInstanceID(id))
            o->AwakeAfterLoad(kDidApplyAnimationPropertiesAwake);
    };
    for (const PendingFloatWrite& w : writes)
    {
        // A target destroyed since (or before) is skipped.
        if (FindObjectByInstanceID(w.target) != w.bound.targetObject || !SetBoundCurveFloatValue(w.bound, w.value))
            continue;
        if (collected && collected != w.target)
            awaken(collected);
        collected = w.target;
    }
    if (collected)
        awaken(collected);
}

void FirePendingEvents(Animator& animator)
{
    Binding* b = BindingOf(animator);
    if (!b || b->events.empty())
        return;
    AnimationEventSender sender = GetAnimationEventSender();
    const InstanceID self = animator.GetInstanceID();
    // Copied first: a handler may rebind or destroy the animator.
    PendingEvent pending[16];
    const size_t n = std::min<size_t>(b->events.size(), 16);
    std::copy(b->events.begin(), b->events.begin() + static_cast<std::ptrdiff_t>(n), pending);
    b->events.clear();
    for (size_t i = 0; i < n && sender; ++i)
    {
        auto* clip = dynamic_cast<AnimationClip*>(FindObjectByInstanceID(pending[i].clip));
        auto* me = dynamic_cast<Animator*>(FindObjectByInstanceID(self));
        if (!clip || !me || pending[i].index >= clip->GetEvents().size() || !me->GetGameObjectPtr())
            return;
        const AnimationEvent event = clip->GetEvents()[pending[i].index];
        sender(*me->GetGameObjectPtr(), event);
    }
}

// The sender a dispatch hands out: it keeps ids, never pointers, and finds the
// animator, its playable and the records again at every question.
class ControllerBehaviourSender final : public IStateMachineBehaviourSender
{
public:
    ControllerBehaviourSender(Animator& animator, const ControllerState& state)
        : m_AnimatorID(animator.GetInstanceID()), m_ControllerID(state.controllerID), m_Serial(state.serial)
    {
    }
    bool IsValid() const override { return Find() != nullptr; }
    bool HasBehaviourInstances() const override
    {
        const ControllerState* s = Find();
        return s && !s->behaviours.empty();
    }
    const std::vector<InstanceID>& GetBehaviourInstances() const override
    {
        static const std::vector<InstanceID> none;
        const ControllerState* s = Find();
        return s ? s->behaviours : none;
    }
    const StateMachineBehaviourVectorDescription& GetBehaviourDescription() const override
    {
        static const StateMachineBehaviourVectorDescription none;
        auto* controller = Find() ? dynamic_cast<AnimatorController*>(FindObjectByInstanceID(m_ControllerID)) : nullptr;
        return controller ? controller->GetStateMachineBehaviourVectorDescription() : none;
    }
    Animator* GetAnimator() const override { return Find() ? dynamic_cast<Animator*>(FindObjectByInstanceID(m_AnimatorID)) : nullptr; }
    AnimatorControllerPlayable* GetPlayable() const override { return Find() ? m_Playable : nullptr; }

private:
    ControllerState* Find() const
    {
        auto* animator = dynamic_cast<Animator*>(FindObjectByInstanceID(m_AnimatorID));
        if (!animator || !FindObjectByInstanceID(m_ControllerID))
            return nullptr;
        const auto matches = [&](AnimatorControllerPlayable* p) {
            ControllerState* s = p ? StateOf(*p) : nullptr;
            if (!s || s->serial != m_Serial || !s->valid)
                return static_cast<ControllerState*>(nullptr);
            m_Playable = p;
            return s;
        };
        for (AnimatorControllerPlayable* p : animator->GetControllerPlayables())
            if (ControllerState* s = matches(p))
                return s;
        return matches(dynamic_cast<AnimatorControllerPlayable*>(animator->GetControllerPlayable()));
    }

    InstanceID m_AnimatorID;
    InstanceID m_ControllerID;
    uint64_t m_Serial;
    mutable AnimatorControllerPlayable* m_Playable = nullptr;
};

struct PendingBehaviourMessage
{
    uint32_t fullPathID;
    int32_t layer;
    uint32_t message;
    bool stateMessage;
    OrvanEngine::AnimatorStateInfo info;
};

OrvanEngine::AnimatorStateInfo BehaviourStateInfo(const sm::StateConstant& s, const sm::StateSlot& slot)
{
    OrvanEngine::AnimatorStateInfo info;
    info.m_Name = static_cast<int32_t>(s.m_NameID);
    info.m_Path = static_cast<int32_t>(s.m_PathID);
    info.m_FullPath = static_cast<int32_t>(s.m_FullPathID);
    info.m_NormalizedTime = slot.time;
    info.m_Length = slot.duration;
    info.m_Speed = s.m_Speed;
    info.m_SpeedMultiplier = slot.speedModifier;
    info.m_Tag = static_cast<int32_t>(s.m_TagID);
    info.m_Loop = s.m_Loop ? 1 : 0;
    return info;
}

// What the last update leaves for the behaviours of one controller, in order: per
// layer the state machines passed, then the state that was current when the update
// began, then the one it goes to. Bits of `mask` only.
size_t GatherBehaviourMessages(const ControllerState& state, uint32_t mask, PendingBehaviourMessage* out, size_t capacity)
{
    size_t n = 0;
    const auto push = [&](const PendingBehaviourMessage& m) {
        if (n < capacity)
            out[n++] = m;
    };
    const ra::ControllerConstant& c = *state.constant;
    for (uint32_t l = 0; l < c.m_LayerCount; ++l)
    {
        const ra::LayerConstant& layer = *c.m_LayerArray[l];
        // A synchronised layer's machine is updated (and tells its behaviours) by its own layer.
        if (layer.m_StateMachineMotionSetIndex != 0)
            continue;
        const uint32_t m = layer.m_StateMachineIndex;
        const sm::StateMachineConstant& machine = *c.m_StateMachineArray[m];
        const sm::StateMachineWorkspace& w = *state.workspace->m_StateMachineWorkspace[m];
        for (uint32_t k = 0; k < w.machineMessageCount; ++k)
            if (mask & w.machineMessages[k].message)
                push({w.machineMessages[k].fullPathID, static_cast<int32_t>(l), w.machineMessages[k].message, false, {}});
        // A finished transition swapped the slots: the state left is in slot 0 then.
        const int source = w.exitedState >= 0 ? 0 : 1;
        for (int slot : {source, 1 - source})
        {
            const sm::StateSlot& s = w.slots[slot];
            if (s.messageMask & sm::kStateMessageUnset || s.stateIndex >= machine.m_StateConstantCount)
                continue;
            const sm::StateConstant& constant = *machine.m_StateConstantArray[s.stateIndex];
            for (uint32_t bit = sm::kStateEnter; bit <= sm::kStateIK; bit <<= 1)
                if (mask & s.messageMask & bit)
                    push({constant.m_FullPathID, static_cast<int32_t>(l), bit, true, BehaviourStateInfo(constant, s)});
        }
    }
    return n;
}

bool DispatchOneController(Animator& animator, ControllerState& state, uint32_t mask)
{
    // Once per update for each group: a pass that did not update the machines sends nothing.
    uint32_t& sent = mask & sm::kStateMove ? state.moveMessagesSent : mask & sm::kStateIK ? state.ikMessagesSent : state.stateMessagesSent;
    if (sent == state.updates || state.behaviours.empty())
        return false;
    sent = state.updates;
    constexpr size_t kCapacity = 48;
    PendingBehaviourMessage pending[kCapacity];
    const size_t n = GatherBehaviourMessages(state, mask, pending, kCapacity);
    const ControllerBehaviourSender sender(animator, state);
    bool any = false;
    for (size_t i = 0; i < n && sender.IsValid(); ++i)
    {
        const PendingBehaviourMessage& m = pending[i];
        if (DispatchBehaviourMessage(sender, m.fullPathID, m.layer, m.message, m.stateMessage, m.stateMessage ? &m.info : nullptr,
                                     static_cast<int32_t>(m.fullPathID)))
            any = true;
    }
    return any;
}

// Main thread, after a state pass (enter, exit, update and the state machines'
// messages), the root-motion step (move) and the IK step (IK).
bool DispatchStateMachineMessages(Animator& animator, int32_t mask)
{
    const InstanceID self = animator.GetInstanceID();
    // While no object is destroyed (the count moves when one goes) the animator is still there.
    const uint64_t destructions = GetObjectDestructionCount();
    ++s_DispatchDepth;
    bool any = false;
    for (size_t k = 0;; ++k)
    {
        auto* me = GetObjectDestructionCount() == destructions ? &animator : dynamic_cast<Animator*>(FindObjectByInstanceID(self));
        if (!me)
            break;
        AnimatorControllerPlayable* playable = nullptr;
        if (k < me->GetControllerPlayables().size())
            playable = me->GetControllerPlayables()[k];
        else if (k == 0 && me->GetControllerPlayables().empty())
            playable = ControllerPlayableOf(*me);
        if (!playable)
            break;
        ControllerState* state = StateOf(*playable);
        if (state && state->valid && DispatchOneController(*me, *state, static_cast<uint32_t>(mask)))
            any = true;
    }
    if (--s_DispatchDepth == 0 && !s_ReleasedBehaviourCopies.empty())
    {
        std::vector<InstanceID> released;
        released.swap(s_ReleasedBehaviourCopies);
        DestroyBehaviourCopies(released);
    }
    return any;
}

bool HasHumanAvatar(const Animator& animator)
{
    const Binding* b = BindingOf(const_cast<Animator&>(animator));
    return b && b->rig.human;
}

bool RootMotion(const Animator& animator, Vector3f& deltaPosition, Quaternionf& deltaRotation)
{
    const Binding* b = BindingOf(const_cast<Animator&>(animator));
    if (!b || !b->hasRootMotion)
        return false;
    deltaPosition = b->deltaPosition;
    deltaRotation = b->deltaRotation;
    return true;
}
// Humanoid animators: the layers whose IK pass is on.
uint32_t IKLayers(const Animator& animator)
{
    const Binding* b = BindingOf(const_cast<Animator&>(animator));
    AnimatorControllerPlayable* playable = ControllerPlayableOf(const_cast<Animator&>(animator));
    const ControllerState* state = playable ? StateOf(*playable) : nullptr;
    if (!b || !b->rig.human || !state || !state->valid)
        return 0;
    uint32_t layers = 0;
    for (uint32_t l = 0; l < state->constant->m_LayerCount && l < 32; ++l)
        if (state->constant->m_LayerArray[l]->m_IKPass)
            layers |= 1u << l;
    return layers;
}

bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Quaternionf UnitRotation(const Quaternionf& q)
{
    const float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return m > 1e-6f && std::isfinite(m) ? Quaternionf(q.x / m, q.y / m, q.z / m, q.w / m) : Quaternionf(0, 0, 0, 1);
}

// After the retargeting (first step: the feet on the clip's foot goals when a state asks for it)
// or after an IK layer's "OnAnimatorIK" (the goals and look-at its scripts set, from world space
// into the skeleton's): the solver moves the limbs, then the transforms take the pose. The
// goals' weights are spent by the step.
void RetargetIK(Animator& animator, bool firstIKStep)
{
    namespace rm = rozezaz::math;
    Binding* b = BindingOf(animator);
    if (!b || !b->rig.human || !b->rig.posed)
        return;
    HumanRig& rig = b->rig;
    rozezaz::human::HumanPose& work = rig.work;
    for (rozezaz::human::HumanGoal& g : work.m_GoalArray)
        g.m_WeightT = g.m_WeightR = g.m_HintWeightT = 0;
    work.m_LookAtWeight = rm::float4(0, 0, 0, 0);
    bool solve = false;
    if (firstIKStep)
    {
        // Each foot goal in world space against where that foot went last update: with the
        // feet correction on, it moves no faster than the body plus its clip's foot speed.
        auto* root = dynamic_cast<Transform*>(FindObjectByInstanceID(b->rootID));
        auto toWorld = [root](const rm::xform& x) {
            const Vector3f p = root->TransformPoint(Vector3f(x.t.x, x.t.y, x.t.z));
            const Quaternionf q = UnitRotation(root->GetRotation() * Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
            return rm::xform(rm::float3(p.x, p.y, p.z), rm::float4(q.x, q.y, q.z, q.w), rm::float3(1, 1, 1));
        };
        const bool correct = rig.feetIK && animator.GetFeetCorrection() && b->feetPlaced && root;
        ra::FootSpeedLimit limit;
        limit.deltaTime = animator.GetPassDelta();
        if (b->hasRootMotion)
        {
            const Quaternionf& r = b->deltaRotation;
            limit.rootMove = Magnitude(b->deltaPosition);
            limit.rootTurn = rm::length(ra::FootAngleVector(rm::float4(r.x, r.y, r.z, r.w)));
        }
        for (int32_t g = 0; g < 2 && root; ++g)
        {
            rm::xform& goal = work.m_GoalArray[g].m_X;
            if (correct)
            {
                // The clip's feet move in the human scale, as the goals do.
                limit.footSpeed = b->footMaxima[g * 2] * rig.human->m_Scale;
                limit.footTurnSpeed = b->footMaxima[g * 2 + 1];
                const rm::xform foot = ra::StabilizeFootGoal(b->lastFeet[g], toWorld(goal), limit);
                const Vector3f p = root->InverseTransformPoint(Vector3f(foot.t.x, foot.t.y, foot.t.z));
                const Quaternionf q = UnitRotation(Inverse(root->GetRotation()) * Quaternionf(foot.q.x, foot.q.y, foot.q.z, foot.q.w));
                goal.t = rm::float3(p.x, p.y, p.z);
                goal.q = rm::float4(q.x, q.y, q.z, q.w);
            }
            // Remembered before the feet spacing: a held foot would otherwise creep out by it
            // every update.
            b->lastFeet[g] = toWorld(goal);
        }
        b->feetPlaced = root != nullptr;
    }
    if (firstIKStep && rig.feetIK)
    {
        // Each foot goal moves out along its own z by the avatar's feet spacing (in the human
        // scale): the left back, the right forward, level.
        const float spacing = rig.human->m_Scale * rig.human->m_FeetSpacing;
        for (int32_t g = 0; g < 2; ++g)
        {
            rozezaz::human::HumanGoal& goal = work.m_GoalArray[g];
            goal.m_WeightT = goal.m_WeightR = 1.0f;
            const rm::float3 o = rm::quatMulVec(goal.m_X.q, rm::float3(0, 0, g == 0 ? -spacing : spacing));
            goal.m_X.t = goal.m_X.t + rm::float3(o.x, 0, o.z);
        }
        solve = true;
    }
    if (!firstIKStep)
    {
        auto* root = dynamic_cast<Transform*>(FindObjectByInstanceID(b->rootID));
        if (root)
        {
            const Quaternionf inverse = Inverse(root->GetRotation());
            for (int32_t g = 0; g < 4; ++g)
            {
                ScriptIKGoal& goal = b->ikGoals[g];
                rozezaz::human::HumanGoal& out = work.m_GoalArray[g];
                if (goal.positionWeight > 0.0f)
                {
                    const Vector3f p = root->InverseTransformPoint(goal.position);
                    out.m_X.t = rm::float3(p.x, p.y, p.z);
                    out.m_WeightT = goal.positionWeight;
                    solve = true;
                }
                if (goal.rotationWeight > 0.0f)
                {
                    const Quaternionf q = UnitRotation(inverse * goal.rotation);
                    out.m_X.q = rm::float4(q.x, q.y, q.z, q.w);
                    out.m_WeightR = goal.rotationWeight;
                    solve = true;
                }
            }
            if (b->lookAtSet)
            {
                const Vector3f p = root->InverseTransformPoint(b->lookAtPosition);
                work.m_LookAtPosition = rm::float3(p.x, p.y, p.z);
                work.m_LookAtWeight = rm::float4(b->lookAtWeights[0], b->lookAtWeights[1], b->lookAtWeights[2], b->lookAtWeights[3]);
                solve = true;
            }
        }
        for (ScriptIKGoal& goal : b->ikGoals)
            goal.positionWeight = goal.rotationWeight = 0;
        b->lookAtSet = false;
    }
    if (!solve)
        return;
    const rozezaz::human::Human& h = *rig.human;
    rig.local->m_X[0] = work.m_RootX;
    rozezaz::skeleton::SkeletonPoseLocalToGlobal(*h.m_Skeleton, *rig.local, *rig.global);
    rozezaz::human::HumanSolveIK(h, work, *rig.local, *rig.global, *rig.ikWork);
    TakeRigPose(rig);
}

uint32_t ParameterAccessOrFail(AnimatorControllerPlayable& playable, AnimatorParameterKind kind, int32_t id, void* value, bool write)
{
    ControllerState* state = EnsureControllerState(playable);
    if (!state)
        return kParameterInvalidPlayable;
    const ra::ValueArrayConstant* constant = state->constant->m_Values.Get();
    const int32_t k = ra::FindValueIndexByID(constant, static_cast<uint32_t>(id));
    if (k < 0)
        return kParameterDoesNotExist;
    if (write && static_cast<uint32_t>(k) < state->curveDriven.size() && state->curveDriven[static_cast<uint32_t>(k)])
        return kParameterIsControlledByCurve;
    const ra::ValueConstant& v = constant->m_ValueArray[static_cast<uint32_t>(k)];
    ra::ValueArray& values = *state->memory->m_Values;
    switch (kind)
    {
    case kAnimatorParameterFloat:
        if (v.m_Type != ra::kFloatType)
            return kParameterTypeMismatch;
        if (write)
        {
            const float f = *static_cast<const float*>(value);
            // A non-finite value would poison every blend weight and time it reaches.
            values.m_FloatValues[v.m_Index] = std::isfinite(f) ? f : 0.0f;
        }
        else
            *static_cast<float*>(value) = values.m_FloatValues[v.m_Index];
        return kParameterSucceeded;
    case kAnimatorParameterInt:
        if (v.m_Type != ra::kInt32Type)
            return kParameterTypeMismatch;
        if (write)
            values.m_IntValues[v.m_Index] = *static_cast<const int32_t*>(value);
        else
            *static_cast<int32_t*>(value) = values.m_IntValues[v.m_Index];
        return kParameterSucceeded;
    case kAnimatorParameterBool:
        if (v.m_Type != ra::kBoolType)
            return kParameterTypeMismatch;
        if (write)
            values.m_BoolValues[v.m_Index] = *static_cast<const bool*>(value);
        else
            *static_cast<bool*>(value) = values.m_BoolValues[v.m_Index];
        return kParameterSucceeded;
    case kAnimatorParameterTrigger:
    case kAnimatorParameterResetTrigger:
        if (v.m_Type != ra::kTriggerType)
            return kParameterTypeMismatch;
        if (write)
            values.m_BoolValues[v.m_Index] = kind == kAnimatorParameterTrigger;
        else
            *static_cast<bool*>(value) = values.m_BoolValues[v.m_Index];
        return kParameterSucceeded;
    }
    return kParameterDoesNotExist;
}

// A getter that does not succeed leaves 0 (false) in its value.
uint32_t ParameterAccess(AnimatorControllerPlayable& playable, AnimatorParameterKind kind, int32_t id, void* value, bool write)
{
    const uint32_t status = ParameterAccessOrFail(playable, kind, id, value, write);
    if (!write && value && status != kParameterSucceeded)
    {
        if (kind == kAnimatorParameterFloat)
            *static_cast<float*>(value) = 0.0f;
        else if (kind == kAnimatorParameterInt)
            *static_cast<int32_t*>(value) = 0;
        else
            *static_cast<bool*>(value) = false;
    }
    return status;
}

uint32_t SetParameter(AnimatorControllerPlayable& playable, AnimatorParameterKind kind, int32_t id, const void* value)
{
    return ParameterAccess(playable, kind, id, const_cast<void*>(value), true);
}
uint32_t GetParameter(AnimatorControllerPlayable& playable, AnimatorParameterKind kind, int32_t id, void* value)
{
    return ParameterAccess(playable, kind, id, value, false);
}

// The recorder's frames: the evaluated pose of the bound targets, their float values and the
// controller memory.
static_assert(std::is_trivially_copyable_v<TargetPose>);
size_t RecordImageSize(const Binding& b) { return b.pose.size() * sizeof(TargetPose) + b.floatTargets.size() * sizeof(float); }

void RecordFrame(Animator& animator, AvatarPlayback& recorder, float delta)
{
    AnimatorControllerPlayable* playable = ControllerPlayableOf(animator);
    ControllerState* state = playable ? StateOf(*playable) : nullptr;
    Binding* b = BindingOf(animator);
    const bool posed = b && b->posed && RecordImageSize(*b) > 0;
    if (posed)
    {
        b->recordImage.resize(RecordImageSize(*b));
        uint8_t* out = b->recordImage.data();
        if (!b->pose.empty())
            std::memcpy(out, b->pose.data(), b->pose.size() * sizeof(TargetPose));
        out += b->pose.size() * sizeof(TargetPose);
        for (const FloatTarget& f : b->floatTargets)
        {
            std::memcpy(out, &f.value, sizeof(float));
            out += sizeof(float);
        }
    }
    recorder.RecordFrame(posed ? b->recordImage.data() : nullptr, posed ? b->recordImage.size() : 0, state && state->valid ? state->memory : nullptr,
                         delta);
}

float SeekFrame(Animator& animator, AvatarPlayback& recorder, float time)
{
    const uint8_t* image = nullptr;
    size_t size = 0;
    ra::ControllerMemory* recorded = nullptr;
    const float found = recorder.SeekFrame(time, image, size, recorded);
    AnimatorControllerPlayable* playable = ControllerPlayableOf(animator);
    ControllerState* state = playable ? StateOf(*playable) : nullptr;
    // A memory of another shape (the controller changed since) is refused by the load.
    if (recorded && state)
        LoadControllerMemory(*state, *recorded);
    // So is a frame of other targets: the animator then evaluates its own.
    Binding* b = BindingOf(animator);
    if (b && image && size == RecordImageSize(*b) && size)
    {
        const size_t poseBytes = b->pose.size() * sizeof(TargetPose);
        b->playbackPose.resize(b->pose.size());
        if (poseBytes)
            std::memcpy(static_cast<void*>(b->playbackPose.data()), image, poseBytes);
        b->playbackFloats.resize(b->floatTargets.size());
        if (!b->playbackFloats.empty())
            std::memcpy(b->playbackFloats.data(), image + poseBytes, b->playbackFloats.size() * sizeof(float));
        b->playback = true;
    }
    else if (b)
        b->playback = false;
    return found;
}

void EndPlayback(Animator& animator)
{
    AnimatorControllerPlayable* playable = ControllerPlayableOf(animator);
    if (ControllerState* state = playable ? StateOf(*playable) : nullptr)
        if (state->memory)
            state->memory->m_InPlayback = false;
    if (Binding* b = BindingOf(animator))
        b->playback = false;
}

// The next update places the feet where their goals are and takes the feet pivot anew, as
// after a bind: a foot held from before a pause or a move would otherwise glide back.
void RestartFeetMemory(Animator& animator)
{
    if (Binding* b = BindingOf(animator))
    {
        b->feetPlaced = false;
        b->feetPivot.m_FirstEval = true;
    }
}

AnimatorEvaluation MakeTable()
{
    AnimatorEvaluation e;
    e.prepare = &Prepare;
    e.evaluateStateAndMotion = &EvaluateStateAndMotion;
    e.evaluatePose = &EvaluatePose;
    e.writePose = &WritePose;
    e.writeFloatValues = &WriteFloatValues;
    e.firePendingEvents = &FirePendingEvents;
    e.dispatchStateMachineMessages = &DispatchStateMachineMessages;
    e.hasHumanAvatar = &HasHumanAvatar;
    e.rootMotion = &RootMotion;
    e.ikLayers = &IKLayers;
    e.retargetIK = &RetargetIK;
    e.setParameter = &SetParameter;
    e.getParameter = &GetParameter;
    e.recordFrame = &RecordFrame;
    e.seekFrame = &SeekFrame;
    e.endPlayback = &EndPlayback;
    e.restart = &RestartFeetMemory;
    return e;
}
} // namespace animruntime

const AnimatorEvaluation& GetAnimatorRuntimeEvaluation()
{
    static const AnimatorEvaluation table = animruntime::MakeTable();
    return table;
}

bool GetAnimatorStateQuery(Animator& animator, int32_t layer, AnimatorStateQuery& out)
{
    AnimatorControllerPlayable* playable = animruntime::ControllerPlayableOf(animator);
    animruntime::ControllerState* state = playable ? animruntime::EnsureControllerState(*playable) : nullptr;
    if (!state || layer < 0 || static_cast<uint32_t>(layer) >= state->constant->m_LayerCount)
        return false;
    const uint32_t m = state->constant->m_LayerArray[static_cast<uint32_t>(layer)]->m_StateMachineIndex;
    const rozezaz::statemachine::StateMachineConstant& c = *state->constant->m_StateMachineArray[m];
    const rozezaz::statemachine::StateMachineMemory& memory = *state->memory->m_StateMachineMemory[m];
    if (memory.m_CurrentStateIndex >= c.m_StateConstantCount)
        return false;
    const rozezaz::statemachine::StateConstant& s = *c.m_StateConstantArray[memory.m_CurrentStateIndex];
    out.fullPathHash = s.m_FullPathID;
    out.nameHash = s.m_NameID;
    out.tagHash = s.m_TagID;
    out.normalizedTime = memory.m_CurrentStatePreviousTime;
    out.length = memory.m_CurrentStateDuration;
    out.loop = s.m_Loop;
    out.inTransition = memory.m_InTransition;
    out.nextFullPathHash = memory.m_InTransition && memory.m_NextStateIndex < c.m_StateConstantCount
                               ? c.m_StateConstantArray[memory.m_NextStateIndex]->m_FullPathID
                               : 0;
    return true;
}

const rozezaz::animation::ControllerMemory* GetControllerMemory(AnimatorControllerPlayable& playable)
{
    animruntime::ControllerState* state = animruntime::EnsureControllerState(playable);
    return state ? state->memory : nullptr;
}

size_t GetControllerMemoryImageSize(AnimatorControllerPlayable& playable)
{
    animruntime::ControllerState* state = animruntime::EnsureControllerState(playable);
    return state ? state->imageSize : 0;
}

bool LoadControllerMemory(AnimatorControllerPlayable& playable, const rozezaz::animation::ControllerMemory& recorded)
{
    animruntime::ControllerState* state = animruntime::EnsureControllerState(playable);
    return state && animruntime::LoadControllerMemory(*state, recorded);
}

bool AnimatorCrossFade(Animator& animator, int32_t stateID, int32_t layer, float normalizedTime, float duration, bool fixedDuration)
{
    AnimatorControllerPlayable* playable = animruntime::ControllerPlayableOf(animator);
    animruntime::ControllerState* state = playable ? animruntime::EnsureControllerState(*playable) : nullptr;
    if (!state)
        return false;
    const rozezaz::animation::ControllerConstant& c = *state->constant;
    namespace sm = rozezaz::statemachine;
    // Layer -1: the first layer of its own machine that has the state (layer 0 for id 0).
    if (layer == -1)
    {
        if (stateID == 0)
            layer = 0;
        for (uint32_t l = 0; l < c.m_LayerCount && layer == -1; ++l)
        {
            const rozezaz::animation::LayerConstant& lc = *c.m_LayerArray[l];
            if (lc.m_StateMachineMotionSetIndex == 0 && sm::FindStateIndex(*c.m_StateMachineArray[lc.m_StateMachineIndex], static_cast<uint32_t>(stateID)) >= 0)
                layer = static_cast<int32_t>(l);
        }
        if (layer == -1)
            WarningStringObject("Animator.GotoState: State could not be found", animator.GetInstanceID());
    }
    if (layer < 0 || static_cast<uint32_t>(layer) >= c.m_LayerCount)
    {
        WarningStringObject(FormatString("Invalid Layer Index '%d'", static_cast<int>(layer)).c_str(), state->controllerID);
        return false;
    }
    const rozezaz::animation::LayerConstant& lc = *c.m_LayerArray[static_cast<uint32_t>(layer)];
    if (lc.m_StateMachineMotionSetIndex != 0)
    {
        WarningStringObject("Calling Animator.GotoState on Synchronize layer", animator.GetInstanceID());
        return false;
    }
    const uint32_t m = lc.m_StateMachineIndex;
    const sm::StateMachineConstant& machine = *c.m_StateMachineArray[m];
    // A state the layer does not have is not asked for: the request would wait for ever.
    if (sm::FindStateIndex(machine, static_cast<uint32_t>(stateID)) < 0)
        return false;
    sm::StateMachineMemory& memory = *state->memory->m_StateMachineMemory[m];
    // Minus infinity: a state already playing goes on; another one starts at 0.
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f)
    {
        if (memory.m_CurrentStateIndex < machine.m_StateConstantCount)
        {
            const sm::StateConstant& current = *machine.m_StateConstantArray[memory.m_CurrentStateIndex];
            const uint32_t id = static_cast<uint32_t>(stateID);
            if (current.m_FullPathID == id || current.m_PathID == id || current.m_NameID == id)
                return true;
        }
        normalizedTime = 0.0f;
    }
    sm::LayerGotoRequest& r = state->bindings->m_LayerGotoRequests[static_cast<uint32_t>(layer)];
    r.m_StateID = static_cast<uint32_t>(stateID);
    r.m_NormalizedTime = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    r.m_TransitionDuration = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
    r.m_TransitionTime = 0;
    r.m_TimeRemainder = 0;
    r.m_FixedDuration = fixedDuration;
    memory.m_ActiveGotoState = true;
    return true;
}

float GetAnimatorLayerWeight(Animator& animator, int32_t layer)
{
    AnimatorControllerPlayable* playable = animruntime::ControllerPlayableOf(animator);
    animruntime::ControllerState* state = playable ? animruntime::EnsureControllerState(*playable) : nullptr;
    if (!state || layer < 0 || static_cast<uint32_t>(layer) >= state->constant->m_LayerCount)
        return 0.0f;
    return state->memory->m_LayerWeights[static_cast<uint32_t>(layer)];
}

void SetAnimatorLayerWeight(Animator& animator, int32_t layer, float weight)
{
    AnimatorControllerPlayable* playable = animruntime::ControllerPlayableOf(animator);
    animruntime::ControllerState* state = playable ? animruntime::EnsureControllerState(*playable) : nullptr;
    if (!state)
        return;
    if (layer < 0 || static_cast<uint32_t>(layer) >= state->constant->m_LayerCount)
    {
        WarningStringObject(FormatString("Invalid Layer Index '%d'", static_cast<int>(layer)).c_str(), state->controllerID);
        return;
    }
    // A weight that is not a number would poison every pose the layer blends into.
    state->memory->m_LayerWeights[static_cast<uint32_t>(layer)] = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

void SetAnimatorIKGoal(Animator& animator, int32_t goal, const Vector3f* position, const Quaternionf* rotation, const float* positionWeight,
                       const float* rotationWeight)
{
    animruntime::Binding* b = animruntime::BindingOf(animator);
    if (!b || goal < 0 || goal > 3)
        return;
    animruntime::ScriptIKGoal& g = b->ikGoals[goal];
    // Values that are not finite would poison the solved pose: they are not taken.
    if (position && animruntime::Finite(*position))
        g.position = *position;
    if (rotation && std::isfinite(rotation->x) && std::isfinite(rotation->y) && std::isfinite(rotation->z) && std::isfinite(rotation->w))
        g.rotation = animruntime::UnitRotation(*rotation);
    if (positionWeight)
        g.positionWeight = std::isfinite(*positionWeight) ? std::clamp(*positionWeight, 0.0f, 1.0f) : 0.0f;
    if (rotationWeight)
        g.rotationWeight = std::isfinite(*rotationWeight) ? std::clamp(*rotationWeight, 0.0f, 1.0f) : 0.0f;
}

bool GetAnimatorIKGoal(Animator& animator, int32_t goal, Vector3f& position, Quaternionf& rotation)
{
    animruntime::Binding* b = animruntime::BindingOf(animator);
    if (!b || goal < 0 || goal > 3)
        return false;
    position = b->ikGoals[goal].position;
    rotation = b->ikGoals[goal].rotation;
    return true;
}

void SetAnimatorLookAt(Animator& animator, const Vector3f* position, const float* weights)
{
    animruntime::Binding* b = animruntime::BindingOf(animator);
    if (!b)
        return;
    if (position && animruntime::Finite(*position))
        b->lookAtPosition = *position;
    if (weights)
        for (int i = 0; i < 4; ++i)
            b->lookAtWeights[i] = std::isfinite(weights[i]) ? std::clamp(weights[i], 0.0f, 1.0f) : 0.0f;
    b->lookAtSet = true;
}

const Matrix4x4f* GetAnimatorSkeletonPose(Animator& animator, uint32_t node, uint32_t& count, Quaternionf& nodeRotation)
{
    const animruntime::Binding* b = animruntime::BindingOf(animator);
    if (!b || !b->skeleton || !b->skeletonReady || node >= b->skeleton->m_Count)
        return nullptr;
    count = b->skeleton->m_Count;
    const rozezaz::math::float4& q = b->skeletonGlobal->m_X[node].q;
    nodeRotation = Quaternionf(q.x, q.y, q.z, q.w);
    return b->skeletonMatrices.data();
}

bool ComputeSkinMatricesFromSkeleton(Animator& animator, const uint16_t* skeletonIndices, uint16_t rootIndex, int32_t boneCount,
                                     const Matrix4x4f* bindposes, size_t bindposeCount, bool worldSpace, Matrix4x4f* out)
{
    uint32_t nodes = 0;
    Quaternionf rootRotation = Quaternionf::identity();
    const Matrix4x4f* pose = GetAnimatorSkeletonPose(animator, rootIndex, nodes, rootRotation);
    std::vector<Matrix4x4f> rest;
    if (!pose)
    {
        // Drawn before its first pose pass (made this frame): the avatar's reference pose,
        // where its bone transforms would stand, rather than a collapsed figure.
        if (!AnimatorCanPoseSkeleton(animator))
            return false;
        const rozezaz::animation::AvatarConstant& constant = *animator.GetAvatar()->GetAvatarConstant();
        const rozezaz::skeleton::Skeleton& skeleton = *constant.m_AvatarSkeleton;
        const rozezaz::math::xform* local = constant.m_AvatarSkeletonPose->m_X.Get();
        if (rootIndex >= skeleton.m_Count)
            return false;
        std::vector<rozezaz::math::xform> global(skeleton.m_Count);
        rest.resize(skeleton.m_Count);
        for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        {
            // Node 0 at the animator's transform, as a pose write leaves it.
            global[i] = i == 0 ? rozezaz::math::xform() : rozezaz::math::mul(global[static_cast<uint32_t>(skeleton.m_Node[i].m_ParentId)], local[i]);
            const rozezaz::math::xform& g = global[i];
            rest[i].SetTRS(animruntime::ToVector(g.t), Quaternionf(g.q.x, g.q.y, g.q.z, g.q.w), animruntime::ToVector(g.s));
        }
        const rozezaz::math::float4& q = global[rootIndex].q;
        rootRotation = Quaternionf(q.x, q.y, q.z, q.w);
        pose = rest.data();
        nodes = skeleton.m_Count;
    }
    // The pose is in the animator's space: into the world by its transform (its scale too, as
    // bone transforms below it would take it), or further into the root bone's space without
    // that bone's scale ([R | -R t] with R its world rotation undone), where the renderer draws.
    Matrix4x4f toWorld = Matrix4x4f::identity;
    Quaternionf worldRotation = Quaternionf::identity();
    if (const Transform* t = animator.QueryComponent<Transform>())
    {
        t->GetLocalToWorldMatrix(toWorld);
        worldRotation = t->GetRotation();
    }
    Matrix4x4f toRoot;
    toRoot.SetTR(Vector3f::zero, Conjugate(worldRotation * rootRotation));
    toRoot.SetPosition(-toRoot.MultiplyVector3(toWorld.MultiplyPoint3(pose[rootIndex].GetPosition())));
    const Matrix4x4f toSpace = worldSpace ? toWorld : toRoot * toWorld;
    for (int32_t i = 0; i < boneCount; ++i)
    {
        const uint16_t index = skeletonIndices[i];
        Matrix4x4f m = index >= nodes ? Matrix4x4f::identity : toSpace * pose[index];
        if (!worldSpace && bindposes && static_cast<size_t>(i) < bindposeCount)
            m = m * bindposes[i];
        m.SetRow(3, Vector4f(0, 0, 0, 1));
        out[i] = m;
    }
    return true;
}

void RebindAnimator(Animator& animator)
{
    // The bindings are found again at the next pass; the state machines keep their states.
    animator.ClearEvaluationData();
}

int32_t GetAnimatorLayerCount(Animator& animator)
{
    AnimatorControllerPlayable* playable = animruntime::ControllerPlayableOf(animator);
    animruntime::ControllerState* state = playable ? animruntime::EnsureControllerState(*playable) : nullptr;
    return state ? static_cast<int32_t>(state->constant->m_LayerCount) : 0;
}

bool AnimatorHasState(Animator& animator, int32_t layer, int32_t stateID)
{
    AnimatorControllerPlayable* playable = animruntime::ControllerPlayableOf(animator);
    animruntime::ControllerState* state = playable ? animruntime::EnsureControllerState(*playable) : nullptr;
    if (!state || layer < 0 || static_cast<uint32_t>(layer) >= state->constant->m_LayerCount)
        return false;
    const uint32_t m = state->constant->m_LayerArray[static_cast<uint32_t>(layer)]->m_StateMachineIndex;
    return rozezaz::statemachine::FindStateIndex(*state->constant->m_StateMachineArray[m], static_cast<uint32_t>(stateID)) >= 0;
}

void GetAnimatorParameters(Animator& animator, std::vector<AnimatorParameterRecord>& out)
{
    out.clear();
    AnimatorControllerPlayable* playable = animruntime::ControllerPlayableOf(animator);
    animruntime::ControllerState* state = playable ? animruntime::EnsureControllerState(*playable) : nullptr;
    const rozezaz::animation::ValueArrayConstant* values = state ? state->constant->m_Values.Get() : nullptr;
    const rozezaz::animation::ValueArray* defaults = state ? state->constant->m_DefaultValues.Get() : nullptr;
    if (!values || !defaults)
        return;
    RuntimeAnimatorController* controller = playable->GetController();
    for (uint32_t i = 0; i < values->m_Count; ++i)
    {
        const rozezaz::animation::ValueConstant& v = values->m_ValueArray[i];
        AnimatorParameterRecord r;
        const core::string name = controller->GetStringFromHash(v.m_ID);
        r.name.assign(name.c_str(), name.size());
        r.type = static_cast<int32_t>(v.m_Type);
        namespace ra = rozezaz::animation;
        // Indices were checked when the playable's records were made.
        if (v.m_Type == ra::kFloatType && v.m_Index < defaults->m_FloatCount)
            r.defaultFloat = defaults->m_FloatValues[v.m_Index];
        else if (v.m_Type == ra::kInt32Type && v.m_Index < defaults->m_IntCount)
            r.defaultInt = defaults->m_IntValues[v.m_Index];
        else if ((v.m_Type == ra::kBoolType || v.m_Type == ra::kTriggerType) && v.m_Index < defaults->m_BoolCount)
            r.defaultBool = defaults->m_BoolValues[v.m_Index];
        out.push_back(std::move(r));
    }
}

void GetAnimatorBehaviours(Animator& animator, const OrvanEngine::ScriptClass* klass, bool firstOnly, std::vector<MonoBehaviour*>& out)
{
    out.clear();
    if (!klass)
        return;
    // A fresh walk below the evaluated playable, not the animator's kept list.
    std::vector<AnimatorControllerPlayable*> playables;
    std::vector<Playable*> stack;
    if (animator.GetControllerPlayable())
        stack.push_back(animator.GetControllerPlayable());
    for (size_t steps = 0; !stack.empty() && steps < 4096; ++steps)
    {
        Playable* p = stack.back();
        stack.pop_back();
        if (auto* c = dynamic_cast<AnimatorControllerPlayable*>(p))
            playables.push_back(c);
        for (int32_t k = p->GetInputCount() - 1; k >= 0; --k)
            if (Playable* in = p->GetInput(k))
                stack.push_back(in);
    }
    const InstanceID self = animator.GetInstanceID();
    std::vector<InstanceID> found;
    for (AnimatorControllerPlayable* playable : playables)
    {
        animruntime::ControllerState* state = animruntime::EnsureControllerState(*playable);
        if (!state)
            continue;
        if (!state->behavioursMade)
        {
            animruntime::MakeBehaviourInstances(*state, *playable->GetController());
            // Script code ran (the copies' Awake): only what is still there is answered.
            if (!FindObjectByInstanceID(self))
                return;
        }
        for (InstanceID id : state->behaviours)
        {
            const OrvanEngine::ScriptClass* k = animruntime::BehaviourScriptClass(FindObjectByInstanceID(id));
            if (k && OrvanEngine::ScriptClassHasParent(k, klass))
            {
                found.push_back(id);
                if (firstOnly)
                    break;
            }
        }
        if (firstOnly && !found.empty())
            break;
    }
    for (InstanceID id : found)
        if (Object* o = FindObjectByInstanceID(id))
            out.push_back(static_cast<MonoBehaviour*>(o));
}

bool GetAnimatorStateInfo(Animator& animator, int32_t layer, int32_t which, OrvanEngine::AnimatorStateInfo& out)
{
    AnimatorControllerPlayable* playable = animruntime::ControllerPlayableOf(animator);
    animruntime::ControllerState* state = playable ? animruntime::EnsureControllerState(*playable) : nullptr;
    if (!state)
        return false;
    const rozezaz::animation::ControllerConstant& c = *state->constant;
    if (layer < 0 || static_cast<uint32_t>(layer) >= c.m_LayerCount)
    {
        WarningStringObject(FormatString("Invalid Layer Index '%d'", static_cast<int>(layer)).c_str(), state->controllerID);
        return false;
    }
    const uint32_t m = c.m_LayerArray[static_cast<uint32_t>(layer)]->m_StateMachineIndex;
    const rozezaz::statemachine::StateMachineConstant& machine = *c.m_StateMachineArray[m];
    const rozezaz::statemachine::StateMachineMemory& memory = *state->memory->m_StateMachineMemory[m];
    uint32_t index = 0;
    float time = 0, length = 0, multiplier = 1;
    switch (which)
    {
    case 0:
        index = memory.m_CurrentStateIndex, time = memory.m_CurrentStatePreviousTime, length = memory.m_CurrentStateDuration,
        multiplier = memory.m_CurrentStateSpeedModifier;
        break;
    case 1:
        if (!memory.m_InTransition)
            return false;
        index = memory.m_NextStateIndex, time = memory.m_NextStatePreviousTime, length = memory.m_NextStateDuration,
        multiplier = memory.m_NextStateSpeedModifier;
        break;
    case 2:
        index = memory.m_ExitStateIndex, time = 1.0f, length = memory.m_ExitStateDuration, multiplier = memory.m_ExitStateSpeedModifier;
        break;
    default:
        return false;
    }
    if (index >= machine.m_StateConstantCount)
        return false;
    const rozezaz::statemachine::StateConstant& s = *machine.m_StateConstantArray[index];
    out.m_Name = static_cast<int32_t>(s.m_NameID);
    out.m_Path = static_cast<int32_t>(s.m_PathID);
    out.m_FullPath = static_cast<int32_t>(s.m_FullPathID);
    out.m_NormalizedTime = time;
    out.m_Length = length;
    out.m_Speed = s.m_Speed;
    out.m_SpeedMultiplier = multiplier;
    out.m_Tag = static_cast<int32_t>(s.m_TagID);
    out.m_Loop = s.m_Loop ? 1 : 0;
    return true;
}
