#pragma once
// On the animator sample's rig: logs its arm's pose and state at frames 20 and 40,
// and raises the "Raise" trigger at frame 30, which sends the controller from
// its looping swing into the lift.
#include <memory>
#include <string>

#include "Game/Presentation/Animation/StateTimeTriggerBehaviour.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/StateMachineBehaviour.h"

namespace Game
{
class AnimatorSample : public OrvanEngine::MonoBehaviour
{
public:
    void Update();
    // The animator's root-motion step asks its game object first: counted.
    void OnAnimatorMove() { ++m_Moves; }

    // "AnimatorSample: frame <f> time <t> state <name> t <normalised> arm z <deg> y <y>", three decimals.
    static std::string PoseText(int32_t frame, float time, const char* state, float normalizedTime, float angle, float y);

private:
    int32_t m_Updates = 0;
    int32_t m_Moves = 0;
};

// On the states of the arm sample's controller and its nested machine: logs each entry and exit with the
// game time ("AnimatorSample: enter Swing layer 0 time 0.020"), and on exit how many
// updates the state had and whether the controller playable came along.
class ArmStateLog : public OrvanEngine::StateMachineBehaviour
{
public:
    void OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    void OnStateUpdate(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    void OnStateExit(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer,
                     OrvanEngine::Experimental::Director::AnimatorControllerPlayable controller);
    // The nested machine the lift lives in: "AnimatorSample: machine enter Base.Raised time 0.953".
    void OnStateMachineEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, int32_t stateMachinePathHash);
    int32_t Entries() const { return m_Entries; }

private:
    int32_t m_Entries = 0;
    int32_t m_Updates = 0;
};
// On the fader's upper "Lift": at its 10th, 20th and 30th update walks the controller playable it
// is handed down to the layer's root and logs "LayerGraph: time <t> inputs <n> layers <n>
// weights <w0> <w1> root <ports> current <w> next <w> held <w>" (the layer mixer's port weights,
// then the root's three: the current state, the next one, an interruption's pose), then for each
// layer "LayerClips: time <t> layer <l> current <ports>: <duration> <time> <weight>... held <w>
// next <ports>: ... held <w>" (each state mixer's clip playables, then its held pose).
class LayerGraphLog : public OrvanEngine::StateMachineBehaviour
{
public:
    void OnStateUpdate(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer,
                       OrvanEngine::Experimental::Director::AnimatorControllerPlayable controller);

private:
    int32_t m_Updates = 0;
};
// On the hopper's states and its nested machine "Hop", which it leaves through the machine's
// exit: "HopSample: enter Up time 0.487", "HopSample: machine exit Base.Hop time 0.987".
class HopStateLog : public OrvanEngine::StateMachineBehaviour
{
public:
    void OnStateEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, OrvanEngine::AnimatorStateInfo state, int32_t layer);
    void OnStateMachineEnter(OrvanEngine::Ref<OrvanEngine::Animator> animator, int32_t stateMachinePathHash);
    void OnStateMachineExit(OrvanEngine::Ref<OrvanEngine::Animator> animator, int32_t stateMachinePathHash);
};
// On the hopper's nested machine "Hop": its trigger, made when the machine is first entered and
// fed by Up's updates (the machine hears its states), logs its trigger time, Up's normalized time
// and the game time when it fires: "HopSample: trigger Base.Hop at 0.250 state t 0.273 time 0.753".
class HopTimeLog : public StateTimeTriggerBehaviour
{
public:
    void OnTriggered(float time) override;
};
// On the animator sample's walkers, whose animators play a clip with root motion: logs
// "RootMotion: <name> frame <f> x <x> y <y>" (three decimals) at frames 20 and 40.
class RootMotionLog : public OrvanEngine::MonoBehaviour
{
public:
    void Update();

private:
    int32_t m_Updates = 0;
};

// On the animator sample's "Syncer", whose controller lays a synchronised layer ("Echo", layer 1)
// over its base: at update `lift` sets that layer's weight to 1; at updates 20 and 40 logs
// "AnimatorSync: frame <f> layer 0 t <t> length <s> layer 1 t <t> length <s> weight <w> arm z <deg> y <y>"
// (the two layers' state times and lengths, the synced layer's weight, its child Arm's pose).
class AnimatorSampleSync : public OrvanEngine::MonoBehaviour
{
public:
    void Update();
    int32_t lift = 30;

private:
    int32_t m_Updates = 0;
};

// Takes its animator's root motion: moves its transform by half of it, so the builtin move
// does not happen.
class HalfStride : public OrvanEngine::MonoBehaviour
{
public:
    void OnAnimatorMove();
};

// On the avatar sample's humanoid runner: logs at frames 20 and 40 where its root motion has
// taken it and its left upper arm's local rotation, which the retargeted pose gives.
class HumanoidSampleLog : public OrvanEngine::MonoBehaviour
{
public:
    void Update();

private:
    int32_t m_Updates = 0;
};

// On the humanoid sample's walkers: logs at frames 20 and 40 the world positions of both foot
// bones, "HumanoidWalk: <name> frame <n> left <x y z> right <x y z>". With `feetCorrection` 1 it
// turns on its animator's feet correction at start. With `moveAt` n it disables its animator at
// pass n, moves its object `move` along x and enables the animator again at the next pass.
class HumanoidWalkLog : public OrvanEngine::MonoBehaviour
{
public:
    void Start();
    void Update();
    int32_t feetCorrection = 0;
    int32_t moveAt = 0;
    float move = 0;

private:
    int32_t m_Updates = 0;
};

// Cross-fades a root-motion walk into a faster one at pass 15 and logs, every pass, where
// the body is and the two states' normalized times.
class HumanoidStrideLog : public OrvanEngine::MonoBehaviour
{
public:
    void Update();

private:
    int32_t m_Updates = 0;
};

// On the avatar sample's reacher (a humanoid whose controller's layer has its IK pass): in
// "OnAnimatorIK" it asks for the left hand 0.05 right and 0.05 up of where the retargeted pose put
// it the first time, and logs at frames 20 and 40 "ReachSample: frame <n> hand <x y z> rest <x y z>".
class ReachSample : public OrvanEngine::MonoBehaviour
{
public:
    void OnAnimatorIK(int32_t layer);
    void LateUpdate();

private:
    int32_t m_Updates = 0;
    bool m_HasRest = false;
    OrvanEngine::Vector3 m_Rest{0, 0, 0};
};

// On the animator sample's flasher: logs each material its renderer is drawn with, once it changes.
class AnimatorSampleFlash : public OrvanEngine::MonoBehaviour
{
public:
    void LateUpdate();

private:
    std::string m_Last;
};
// On the animator sample's glower, whose clip drives its two fields, its lamp's colour, its
// spark's active flag and the controller's "Glow": logs at every update what they read,
// "AnimatorGlow: frame <f> level <l> pulse <p> glow <g> spark <0|1> applied <n>" (n: how often the
// fields' change was announced). At frame 10 it tries to set "Glow", which the curve drives.
// With `replay` R above 0 (the replayer) it records its animator from the first update and plays
// the recording back from update R + 1, logging "AnimatorReplay: ..." instead, with no write.
class AnimatorSampleGlow : public OrvanEngine::MonoBehaviour
{
public:
    float level = 0;
    float pulse = 0;
    int32_t replay = 0;

    void Update();
    void OnDidApplyAnimationProperties() { ++m_Applied; }

private:
    int32_t m_Updates = 0;
    int32_t m_Applied = 0;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Spark;
};
// On the animation sample's stage: makes a knight from its prefab (its look's driver begun as
// "Sample knight" and its fight watched, so the attack's blow logs "Fight: strike Sample knight"), raises its Attack
// at frame 60 and logs, after each frame's animation from frame 50 on, the state, its time and
// the right arm's pose and forearm tip:
// "AnimationSample: frame <f> state <name> t <normalised> moving <0|1> spine <q> upper <q> lower <q> tip <x> <y> <z>",
// quaternions as x y z w, four decimals.
class AnimationSample : public OrvanEngine::MonoBehaviour
{
public:
    void Update();
    void LateUpdate();
    // Not 0: the knight whose animator poses its avatar's skeleton, without bone transforms.
    int32_t optimized = 0;

private:
    int32_t m_Frames = 0;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_Knight;
    // The stage watches its knight's fight, so its blow is told.
    std::shared_ptr<const bool> m_Watch;
};
} // namespace Game
