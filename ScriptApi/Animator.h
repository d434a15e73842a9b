#pragma once
// OrvanEngine.Animator: the state-machine animation component as scripts see it,
// and the records it hands out. Parameters and states are named by 32-bit hashes
// (StringToHash); the engine does every piece of work.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/ObjectArray.h"
#include "ScriptApi/TypeOf.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine::Experimental::Director
{
struct Playable;
}

namespace OrvanEngine
{
class StateMachineBehaviour;

enum class AnimatorUpdateMode : int32_t
{
    Normal = 0,
    AnimatePhysics = 1,
    UnscaledTime = 2,
};
// The hands and feet a humanoid's IK can be given goals for.
enum class AvatarIKGoal : int32_t
{
    LeftFoot = 0,
    RightFoot = 1,
    LeftHand = 2,
    RightHand = 3,
};
enum class AnimatorCullingMode : int32_t
{
    AlwaysAnimate = 0,
    CullUpdateTransforms = 1,
    CullCompletely = 2,
};

// The controller asset an animator runs.
class RuntimeAnimatorController : public Object
{
};

// The state a layer is in (the engine fills it; layout fixed).
struct AnimatorStateInfo
{
    int32_t m_Name = 0;     // short name hash
    int32_t m_Path = 0;     // name hash (the former full-path field)
    int32_t m_FullPath = 0;
    float m_NormalizedTime = 0.0f;
    float m_Length = 0.0f;
    float m_Speed = 0.0f;
    float m_SpeedMultiplier = 0.0f;
    int32_t m_Tag = 0;
    int32_t m_Loop = 0;

    bool IsName(const Ref<String>& name) const;
    bool IsTag(const Ref<String>& tag) const;
    int32_t get_shortNameHash() const { return m_Name; }
    [[deprecated("Use AnimatorStateInfo.fullPathHash instead.")]] int32_t get_nameHash() const { return m_Path; }
    int32_t get_fullPathHash() const { return m_FullPath; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    float get_length() const { return m_Length; }
    float get_speed() const { return m_Speed; }
    float get_speedMultiplier() const { return m_SpeedMultiplier; }
    int32_t get_tagHash() const { return m_Tag; }
    bool get_loop() const { return m_Loop != 0; }
};
static_assert(sizeof(AnimatorStateInfo) == 36 && offsetof(AnimatorStateInfo, m_FullPath) == 8 &&
              offsetof(AnimatorStateInfo, m_Tag) == 28 && offsetof(AnimatorStateInfo, m_Loop) == 32);

struct AnimatorTransitionInfo
{
    int32_t m_FullPath = 0;
    int32_t m_UserName = 0;
    int32_t m_Name = 0;
    float m_NormalizedTime = 0.0f;
    int32_t m_AnyState = 0;  // 0 or 1, as the engine exchanges it
    int32_t m_TransitionType = 0;

    bool IsName(const Ref<String>& name) const;
    bool IsUserName(const Ref<String>& name) const;
    int32_t get_fullPathHash() const { return m_FullPath; }
    int32_t get_nameHash() const { return m_Name; }
    int32_t get_userNameHash() const { return m_UserName; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    bool get_anyState() const { return m_AnyState != 0; }
    bool get_typeFlag1() const { return (m_TransitionType & 2) != 0; }
    bool get_typeFlag2() const { return (m_TransitionType & 4) != 0; }
};
static_assert(sizeof(AnimatorTransitionInfo) == 24 && offsetof(AnimatorTransitionInfo, m_AnyState) == 16);

// A clip playing in a state and its weight; the instance ID is 0 once the clip is gone.
struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0.0f;

    float get_weight() const { return m_Weight; }
};
static_assert(sizeof(AnimatorClipInfo) == 8);

// One parameter of a controller, as the engine lists them.
class AnimatorControllerParameter : public ScriptObject
{
public:
    Ref<String> m_Name;
    int32_t m_Type = 0;
    float m_DefaultFloat = 0.0f;
    int32_t m_DefaultInt = 0;
    bool m_DefaultBool = false;

    const Ref<String>& get_name() const { return m_Name; }
    int32_t get_type() const { return m_Type; }
    int32_t get_nameHash() const;
    bool Equals(const Ref<ScriptObject>& other) const;
    int32_t GetHashCode() const;
};

class Animator : public Behaviour
{
public:
    float GetFloat(int32_t id) const;
    void SetFloat(int32_t id, float value);
    bool GetBool(int32_t id) const;
    void SetBool(int32_t id, bool value);
    int32_t GetInteger(int32_t id) const;
    void SetInteger(int32_t id, int32_t value);
    // By name the engine hashes the name itself.
    void SetTrigger(const Ref<String>& name);
    void SetTrigger(int32_t id);
    void ResetTrigger(const Ref<String>& name);
    void ResetTrigger(int32_t id);

    void Play(int32_t stateNameHash, int32_t layer, float normalizedTime);
    // Plays a graph of playables in place of the controller (the animator keeps it: its root can
    // no longer be destroyed by script code); a default or stale handle raises, the null one is refused.
    void Play(Experimental::Director::Playable graph);
    void CrossFade(int32_t stateNameHash, float transitionDuration, int32_t layer, float normalizedTime);
    // Any layer that has the state; a state already playing is not restarted.
    void CrossFade(int32_t stateNameHash, float transitionDuration);

    float get_speed() const;
    void set_speed(float value);
    // The recorder: 2 keeps a frame of the pose and the controller's state each pose pass (a
    // ring of frameCount frames, 0 without bound; a new recording), 1 plays the recording back
    // from its first frame (the playback time moving with the frames), 0 turns it off (the
    // state machines run on from the frame played last). False for another mode.
    bool SetRecorderMode(int32_t mode, int32_t frameCount = 0);
    int32_t get_recorderMode() const;
    float get_playbackTime() const;
    // Only while playing back; a time that is not finite is not taken.
    void set_playbackTime(float value);
    void set_applyRootMotion(bool value);
    // A humanoid's foot goals held to the body's and the clip's foot speeds (off by default).
    bool get_feetCorrection() const;
    void set_feetCorrection(bool value);
    // The last evaluation's root motion in world space (what the builtin move would add).
    Vector3 get_deltaPosition() const;
    AnimatorUpdateMode get_updateMode() const;
    // Another mode restarts the animator's graph in that mode's stages.
    void set_updateMode(AnimatorUpdateMode value);
    void set_cullingMode(AnimatorCullingMode value);
    int32_t get_layerCount() const;
    // A layer's weight (the first layer always blends fully); kept within 0..1.
    float GetLayerWeight(int32_t layerIndex) const;
    void SetLayerWeight(int32_t layerIndex, float weight);
    // Binds the animator to its hierarchy again (after script code changed it).
    void Rebind();
    // A humanoid's IK goals and look-at in world space, for the IK step after the "OnAnimatorIK"
    // being run; weights within 0..1 (spent by that step); values that are not finite are not taken.
    void SetIKPosition(AvatarIKGoal goal, const Vector3& goalPosition);
    void SetIKRotation(AvatarIKGoal goal, const Quaternion& goalRotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float value);
    void SetIKRotationWeight(AvatarIKGoal goal, float value);
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    void SetLookAtPosition(const Vector3& lookAtPosition);
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f, float clampWeight = 0.5f);
    // By name: the engine hashes it as StringToHash does.
    void Play(const Ref<String>& stateName, int32_t layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity());
    void CrossFade(const Ref<String>& stateName, float transitionDuration, int32_t layer = -1,
                   float normalizedTime = -std::numeric_limits<float>::infinity());
    Ref<Array<Ref<AnimatorControllerParameter>>> get_parameters() const;
    Ref<RuntimeAnimatorController> get_runtimeAnimatorController() const;
    void set_runtimeAnimatorController(const Ref<RuntimeAnimatorController>& value);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex) const;
    // The state a running transition goes to; zeroed outside a transition.
    AnimatorStateInfo GetNextAnimatorStateInfo(int32_t layerIndex) const;
    bool IsInTransition(int32_t layerIndex) const;
    bool HasState(int32_t layerIndex, int32_t stateID) const;

    // The first of this animator's state machine behaviours of the type (or derived), or null;
    // every one of them, in the controller's order.
    Ref<StateMachineBehaviour> GetBehaviour(const Ref<Type>& type) const;
    ObjectArray<StateMachineBehaviour> GetBehaviours(const Ref<Type>& type) const;
    template <class T>
    Ref<T> GetBehaviour() const
    {
        return Ref<T>(static_cast<T*>(GetBehaviour(TypeOf<T>()).Get()));
    }
    template <class T>
    ObjectArray<T> GetBehaviours() const
    {
        return ObjectArray<T>(GetBehaviours(TypeOf<T>()).GetArray());
    }

    static int32_t StringToHash(const Ref<String>& name);
};

void RegisterAnimatorClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
