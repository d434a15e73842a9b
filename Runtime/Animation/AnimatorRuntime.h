#pragma once
// The animator evaluation the player installs: each controller playable gets its
// controller memory and state machine workspaces, each animator its bindings
// (the transforms its clips' curves name, below its game object) and pose
// buffers. The state pass updates the state machines on job workers; the pose
// pass samples the weighted clips there too; the writes to the transforms and
// the clip events run on the main thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimatorEvaluation.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class Animator;
class AnimatorControllerPlayable;
class MonoBehaviour;
namespace OrvanEngine
{
struct ScriptClass;
struct AnimatorStateInfo;
} // namespace OrvanEngine
namespace rozezaz { namespace animation { struct ControllerMemory; } }

const AnimatorEvaluation& GetAnimatorRuntimeEvaluation();

// The current state of one layer, for scripts and logs.
struct AnimatorStateQuery
{
    uint32_t fullPathHash = 0;
    uint32_t nameHash = 0;
    uint32_t tagHash = 0;
    float normalizedTime = 0;
    float length = 0;
    bool loop = false;
    bool inTransition = false;
    uint32_t nextFullPathHash = 0;
};
bool GetAnimatorStateQuery(Animator& animator, int32_t layer, AnimatorStateQuery& out);
// A layer's weight (the first layer blends at 1 whatever it holds); a weight is kept within 0..1.
float GetAnimatorLayerWeight(Animator& animator, int32_t layer);
void SetAnimatorLayerWeight(Animator& animator, int32_t layer, float weight);
// IK goals (0 left foot, 1 right foot, 2 left hand, 3 right hand) and the look-at for the IK step
// after the "OnAnimatorIK" being run, in world space; a null argument leaves that part. Weights are
// kept within 0..1, values that are not finite are not taken; a pass's IK step spends the weights.
void SetAnimatorIKGoal(Animator& animator, int32_t goal, const Vector3f* position, const Quaternionf* rotation, const float* positionWeight,
                       const float* rotationWeight);
bool GetAnimatorIKGoal(Animator& animator, int32_t goal, Vector3f& position, Quaternionf& rotation);
// Weights: the look-at's clamp, body, head and eyes.
void SetAnimatorLookAt(Animator& animator, const Vector3f* position, const float* weights);
// Whether an animator without its transform hierarchy poses its avatar's skeleton: a generic
// avatar whose skeleton can be walked parents first, with a reference pose of its size.
bool AnimatorCanPoseSkeleton(const Animator& animator);
// An animator without its transform hierarchy: its avatar skeleton's global pose after its last
// pose write, one matrix a node in the space of the animator's transform, and the global rotation
// of one node. Null before the first write, for a node outside the skeleton, or with transforms.
const Matrix4x4f* GetAnimatorSkeletonPose(Animator& animator, uint32_t node, uint32_t& count, Quaternionf& nodeRotation);
// Skinning matrices from that pose, one a bone (its skeleton index; 0xFFFF or past the skeleton:
// identity): in world space the pose's matrices, otherwise in the root node's space (its scale
// left out) times each bone's bind pose. False, writing nothing, without a pose.
bool ComputeSkinMatricesFromSkeleton(Animator& animator, const uint16_t* skeletonIndices, uint16_t rootIndex, int32_t boneCount,
                                     const Matrix4x4f* bindposes, size_t bindposeCount, bool worldSpace, Matrix4x4f* out);
// Drops the animator's bindings to its hierarchy: they are made again at the next pass.
void RebindAnimator(Animator& animator);

// A layer's current (0), next (1, only in a transition) or last left (2) state, as
// scripts read it. False for none; a layer outside the controller's is warned
// ("Invalid Layer Index '5'").
bool GetAnimatorStateInfo(Animator& animator, int32_t layer, int32_t which, OrvanEngine::AnimatorStateInfo& out);

// The first controller playable's layers (0 without one) and whether a layer has a
// state of this full path, path or name id.
int32_t GetAnimatorLayerCount(Animator& animator);
bool AnimatorHasState(Animator& animator, int32_t layer, int32_t stateID);

// One parameter of the first controller playable, with its default.
struct AnimatorParameterRecord
{
    std::string name;
    int32_t type = 1;
    float defaultFloat = 0;
    int32_t defaultInt = 0;
    bool defaultBool = false;
};
void GetAnimatorParameters(Animator& animator, std::vector<AnimatorParameterRecord>& out);

// The behaviours of the controller playables below the evaluated playable whose
// script class is the class or derives from it, in order (the first alone when
// asked). Their instances are made when they are not yet.
void GetAnimatorBehaviours(Animator& animator, const OrvanEngine::ScriptClass* klass, bool firstOnly, std::vector<MonoBehaviour*>& out);

// A cross-fade (duration 0: a play) to the state with this id on the layer (-1: the first
// layer that has it). Normalised time minus infinity leaves a state already playing alone.
// An unknown layer, a synchronised one or a state found in no layer is warned.
bool AnimatorCrossFade(Animator& animator, int32_t stateID, int32_t layer, float normalizedTime, float duration, bool fixedDuration);

// A bound controller playable keeps its controller memory as one block holding
// the memory's relocatable image; null and 0 before it can play.
const rozezaz::animation::ControllerMemory* GetControllerMemory(AnimatorControllerPlayable& playable);
size_t GetControllerMemoryImageSize(AnimatorControllerPlayable& playable);
// Replaces the memory by a copy of a recorded memory of the same controller and
// plays it back: the state machines stay as recorded. False, changing nothing,
// for a memory shaped for another controller.
bool LoadControllerMemory(AnimatorControllerPlayable& playable, const rozezaz::animation::ControllerMemory& recorded);
