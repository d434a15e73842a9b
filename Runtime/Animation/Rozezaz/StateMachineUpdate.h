#pragma once
// The evaluation of a controller's state machines: blend trees into weighted
// leaves, transition tests, and the per-frame update that advances the current
// and destination states and the transition between them. Pure computation on
// the controller constant and the per-binding records made once when an animator
// binds its controller; nothing here allocates after that.
#include <cstdint>
#include <vector>

#include "Runtime/Animation/Rozezaz/ControllerConstant.h"

namespace rozezaz
{
namespace animation
{
// The first value whose id matches, or -1 (also for no constant).
int32_t FindValueIndexByID(const ValueArrayConstant* constant, uint32_t id);
// A float parameter's value; false when it is missing.
bool ReadFloatParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, float& out);
// A bool parameter's value (not a trigger); false when it is missing.
bool ReadBoolParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, bool& out);

void ComputeWeights1D(const Blend1dDataConstant& data, float* weights, float x);
void ComputeWeightsSimpleDirectional2D(const Blend2dDataConstant& data, float* weights, float x, float y);
void ComputeWeightsFreeformPolar2D(const Blend2dDataConstant& data, float* weights, math::float2* scratch, float x, float y);
void ComputeWeightsFreeformCartesian2D(const Blend2dDataConstant& data, float* weights, math::float2* scratch, float x, float y);

struct BlendTreeLeaf
{
    float weight = 0;
    uint32_t clipID = 0xFFFFFFFFu;
    float timeScale = 1;
    bool mirror = false;
    float cycleOffset = 0;
    uint32_t ordinal = 0;
};

// Sized once for the largest tree of a state machine.
struct BlendTreeOutput
{
    std::vector<BlendTreeLeaf> leaves;
    uint32_t count = 0;
    float duration = 0;
};
struct BlendTreeWorkspace
{
    std::vector<float> nodeWeights;
    std::vector<float> childWeights;
    std::vector<math::float2> scratch;
};

uint32_t BlendTreeNodeCount(const BlendTreeConstant* tree);
// Clip lengths in seconds by clip id (ids past the count have length 0).
void EvaluateBlendTree(const BlendTreeConstant& tree, const ValueArrayConstant* constant, const ValueArray* values, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const float* clipLengths, uint32_t clipCount);
} // namespace animation

namespace statemachine
{
bool EvaluateCondition(const ConditionConstant& condition, const animation::ValueArrayConstant* constant, const animation::ValueArray& values);

struct TransitionResult
{
    bool passed = false;
    float remainder = 0;
};
// p and t: the previous and current normalised time of the transition's source.
void EvaluateTransition(const TransitionConstant& transition, const animation::ValueArrayConstant* constant, const animation::ValueArray& values, float p, float t,
                        TransitionResult& result);

// A cross-fade or play request of one layer; state id 0 is none.
struct LayerGotoRequest
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionTime = 0;
    float m_TimeRemainder = 0;
    bool m_FixedDuration = false;
};

// Behaviour message bits.
enum StateMessage : uint32_t
{
    kStateEnter = 1,
    kStateExit = 2,
    kStateUpdate = 4,
    kStateMove = 8,
    kStateIK = 16,
    kStateMachineEnter = 32,
    kStateMachineExit = 64,
    kStateMessageUnset = 128,
};

struct StateMachineInput
{
    float deltaTime = 0;
    float speed = 1;
    const animation::ValueArrayConstant* valueConstant = nullptr;
    animation::ValueArray* values = nullptr;
    LayerGotoRequest* request = nullptr;
    const float* clipLengths = nullptr;
    uint32_t clipCount = 0;
    // One flag per bool parameter, shared by the controller's machines.
    uint8_t* consumedTriggers = nullptr;
    int32_t firstEval = 0;
    // Per motion set, how much it times the states: 1 for the owning layer's set 0, a
    // synchronised layer's weight when it affects timing, else 0. None: set 0 alone.
    const float* timingWeights = nullptr;
    uint32_t timingWeightCount = 0;
};

// The leaf of a state's graph: one clip played at its state's times. The state machine makes
// one a weighted blend tree leaf whenever it sets the state's times; the pose, root motion and
// event passes read the clip, its port weight and its times from here alone.
struct ClipPlayable
{
    uint32_t clipID = 0xFFFFFFFFu;
    // The port weight in its state's mixer.
    float weight = 0;
    // The state's normalised times before and after this update's advance.
    float previousTime = 0;
    float time = 0;
    float cycleOffset = 0;
    bool mirror = false;
    bool loop = false;
};

// One state being played in one motion set: its leaves and clip playables there.
struct StateSlot
{
    animation::BlendTreeOutput leaves;
    // One a weighted leaf, in the leaves' order; `clipCount` of them in use.
    std::vector<ClipPlayable> clips;
    uint32_t clipCount = 0;
    uint32_t messageMask = kStateMessageUnset;
    uint32_t stateIndex = 0;
    // Normalised times before and after the last advance.
    float previousTime = 0;
    float time = 0;
    // Seconds at the effective speed (+infinity at speed 0) and the speed parameter's value.
    float duration = 0;
    float speedModifier = 1;
    bool loop = false;
    bool ikOnFeet = false;
    // Advanced by this update; a source an interrupted transition froze stands (its clips' last
    // range is not played again: no events, no motion).
    bool played = false;
    bool HasWeight() const;
    // No motion: no leaves and no clip playables.
    void Clear();
};

struct StateMachineWorkspace
{
    // 0 the destination state, 1 the current state, in motion set 0 (the owning layer's).
    StateSlot slots[2];
    animation::BlendTreeWorkspace blend;
    // Weight of the destination state in motion set 0 (0 outside a transition).
    float destinationWeight = 0;
    // Motion sets 1.. (the layers synchronised to this machine): the same two states played
    // with that set's own motions, and the destination's weight there.
    struct MotionSet
    {
        StateSlot slots[2];
        float destinationWeight = 0;
    };
    std::vector<MotionSet> syncedSets;
    uint32_t MotionSetCount() const { return 1 + static_cast<uint32_t>(syncedSets.size()); }
    StateSlot& SlotOf(uint32_t set, int slot) { return set == 0 ? slots[slot] : syncedSets[set - 1].slots[slot]; }
    const StateSlot& SlotOf(uint32_t set, int slot) const { return set == 0 ? slots[slot] : syncedSets[set - 1].slots[slot]; }
    float& DestinationWeightOf(uint32_t set) { return set == 0 ? destinationWeight : syncedSets[set - 1].destinationWeight; }
    float DestinationWeightOf(uint32_t set) const { return set == 0 ? destinationWeight : syncedSets[set - 1].destinationWeight; }
    bool interrupted = false;
    // The pose of the interrupted blend stands in for the source: set when it is to be captured.
    bool captureInterruption = false;
    // State indices that were left and entered in the last update (for messages), -1 none.
    int32_t exitedState = -1;
    int32_t enteredState = -1;
    // The leaves each slot holds: the node count of the machine's largest blend tree.
    uint32_t leafCapacity = 0;
    // State machine enter and exit messages the selectors passed in the last update, in order
    // (the behaviours get them on the main thread; more than the capacity are dropped).
    static constexpr uint32_t kMachineMessageCapacity = 8;
    struct MachineMessage
    {
        uint32_t fullPathID;
        uint32_t message;
    };
    MachineMessage machineMessages[kMachineMessageCapacity] = {};
    uint32_t machineMessageCount = 0;
};

// What one state machine's update leaves for the controller playable and the
// behaviour messages.
struct StateMachineOutput
{
    uint8_t m_IKOnFeet = 0;
    uint32_t m_CurrentStateMessageMask = kStateMessageUnset;
    uint32_t m_NextStateMessageMask = kStateMessageUnset;
    void** m_MotionSetPlayables = nullptr;
    bool m_Interrupted = false;
};

void CreateStateMachineWorkspace(const StateMachineConstant& constant, StateMachineWorkspace& workspace);
// The largest node count of the state machine's blend trees over all motion sets; 0 for none.
uint32_t StateMachineLeafCapacity(const StateMachineConstant& constant);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity, memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
int32_t FindStateIndex(const StateMachineConstant& constant, uint32_t id);
const TransitionConstant* GetCurrentTransition(const StateMachineConstant& constant, const StateMachineMemory& memory);
int32_t InterruptionPassOfSource(int32_t source, int32_t sourceKind);
void UpdateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineMemory& memory,
                        StateMachineWorkspace& workspace);

// Each motion set past a machine's first belongs to a layer synchronised to it: no machine has
// more sets than the controller has layers. Checked before anything is sized by the counts.
bool MotionSetCountsFit(const animation::ControllerConstant& constant);
// Every index a controller's evaluation follows, checked once: destinations, blend
// children, clip ids, blend tree indices, motion sets, the default state. False
// names the first bad one in `why`.
bool ValidateControllerConstant(const animation::ControllerConstant& constant, const animation::ValueArray* values, uint32_t clipCount,
                                const char*& why);
} // namespace statemachine
} // namespace rozezaz
