#pragma once
// The evaluation an animator calls: binding its avatar and animation set, the
// state machines and root motion, the pose, retargeting with IK and the writes.
// One table, installed by the evaluation code; without one every animator
// answers "not bound" and skips both passes, silently.
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Animator;
class AnimatorControllerPlayable;
class AvatarPlayback;

enum AnimatorParameterKind : int32_t
{
    kAnimatorParameterFloat,
    kAnimatorParameterInt,
    kAnimatorParameterBool,
    kAnimatorParameterTrigger,
    kAnimatorParameterResetTrigger,
};

// Parameter statuses (bits): 1 success, 2 another type, 4 missing, 8 a controller playable that is
// not valid (no or a broken controller), 16 driven by a curve, 64 no playable.
enum AnimatorParameterStatus : uint32_t
{
    kParameterSucceeded = 1,
    kParameterTypeMismatch = 2,
    kParameterDoesNotExist = 4,
    kParameterInvalidPlayable = 8,
    kParameterIsControlledByCurve = 16,
    kParameterNoPlayable = 64,
};

struct AnimatorEvaluation
{
    // Binds what is not bound yet; true when the animator can be evaluated.
    bool (*prepare)(Animator& animator) = nullptr;
    // The job steps (one animator each; run on job workers).
    void (*evaluateStateAndMotion)(Animator& animator) = nullptr;
    void (*evaluatePose)(Animator& animator) = nullptr;
    void (*retargetIK)(Animator& animator, bool firstIKStep) = nullptr;
    void (*writePose)(Animator& animator) = nullptr;
    // Main-thread steps.
    // After every pose write of the pass: the clips' float values into their properties (may run script code).
    void (*writeFloatValues)(Animator& animator) = nullptr;
    void (*firePendingEvents)(Animator& animator) = nullptr;
    bool (*dispatchStateMachineMessages)(Animator& animator, int32_t mask) = nullptr;
    bool (*hasHumanAvatar)(const Animator& animator) = nullptr;
    // The last state pass's root motion (position change and turn, in the animator's own
    // space); false when its clips have none.
    bool (*rootMotion)(const Animator& animator, Vector3f& deltaPosition, Quaternionf& deltaRotation) = nullptr;
    // Layers of the animator's controllers whose IK pass is on, in order (bit i for layer i).
    uint32_t (*ikLayers)(const Animator& animator) = nullptr;
    // Parameters of one controller playable; the value is read for setters, written for getters.
    uint32_t (*setParameter)(AnimatorControllerPlayable& playable, AnimatorParameterKind kind, int32_t id, const void* value) = nullptr;
    uint32_t (*getParameter)(AnimatorControllerPlayable& playable, AnimatorParameterKind kind, int32_t id, void* value) = nullptr;
    // The recorder (main thread): a frame of the animator's pose and controller memory into
    // the buffer; the frame for a time back into the animator, its pose then played in place
    // of the evaluated one (returns the frame's time); the end of a playback, after which the
    // state machines run on from the memory played last.
    void (*recordFrame)(Animator& animator, AvatarPlayback& recorder, float delta) = nullptr;
    float (*seekFrame)(Animator& animator, AvatarPlayback& recorder, float time) = nullptr;
    void (*endPlayback)(Animator& animator) = nullptr;
    // The animator plays its graph again (enabled, its graph restarted or a new controller):
    // what it remembers of its last update (the feet held, the feet pivot) starts anew.
    void (*restart)(Animator& animator) = nullptr;
};

// Null uninstalls.
void SetAnimatorEvaluation(const AnimatorEvaluation* evaluation);
const AnimatorEvaluation* GetAnimatorEvaluation();

// Messages to the animator's game object ("OnAnimatorMove", "OnAnimatorIK" with the
// layer): true when a component handled it. Without a sender nothing is handled.
using AnimatorMessageSender = bool (*)(Animator& animator, const char* message, int32_t argument);
void SetAnimatorMessageSender(AnimatorMessageSender sender);
