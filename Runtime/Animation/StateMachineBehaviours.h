#pragma once
// Messages to the script behaviours on a controller's states and state machines:
// a state's behaviours get "OnStateEnter", "OnStateExit", "OnStateUpdate",
// "OnStateMove" and "OnStateIK", a state machine's "OnStateMachineEnter" and
// "OnStateMachineExit". A message finds its behaviours through the controller's
// sorted ranges keyed by {full path id, layer}; the call itself goes through the
// invoker the scripting side installs.
#include <cstdint>
#include <vector>

#include "Runtime/Objects/BaseObject.h"

class Animator;
class AnimatorControllerPlayable;
class MonoBehaviour;
struct StateMachineBehaviourVectorDescription;
namespace OrvanEngine
{
struct AnimatorStateInfo;
}

struct BehaviourRange
{
    uint32_t first = 0;
    uint32_t count = 0;
};
// Lower bound over ranges ordered by full path id (unsigned), then layer (signed);
// an empty range when no range has the key.
BehaviourRange FindBehaviourRange(const StateMachineBehaviourVectorDescription& description, uint32_t fullPathID, int32_t layer);

// The script method of a message bit ("OnStateEnter" for 1 ... "OnStateMachineExit" for 64); null for any other value.
const char* StateMachineMessageMethod(uint32_t message);

// What a controller playable answers for its behaviours. Script code runs between
// the questions: an implementation finds its records again every time.
class IStateMachineBehaviourSender
{
public:
    // False once a script destroyed the animator, its controller or the playable's records.
    virtual bool IsValid() const = 0;
    virtual bool HasBehaviourInstances() const = 0;
    virtual const std::vector<InstanceID>& GetBehaviourInstances() const = 0;
    virtual const StateMachineBehaviourVectorDescription& GetBehaviourDescription() const = 0;
    // The animator and playable as they are now (only asked while valid).
    virtual Animator* GetAnimator() const = 0;
    virtual AnimatorControllerPlayable* GetPlayable() const = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

// One call of one behaviour's method.
struct StateMachineBehaviourCall
{
    Animator* animator = nullptr;
    AnimatorControllerPlayable* playable = nullptr;
    MonoBehaviour* behaviour = nullptr;
    const char* method = nullptr;
    uint32_t message = 0;
    bool stateMessage = true;
    // State messages: the state and its layer; state machine messages: the machine's full path id.
    const OrvanEngine::AnimatorStateInfo* state = nullptr;
    int32_t layer = 0;
    int32_t stateMachinePathHash = 0;
};
enum BehaviourInvokeResult : int
{
    kBehaviourHasNoMethod,
    kBehaviourInvoked,
    kBehaviourThrew,
};
// Finds the method on the behaviour's script class and calls it (with the playable
// as a last argument when the method declares one more parameter). Null uninstalls:
// then no behaviour is called.
using StateMachineBehaviourInvoker = BehaviourInvokeResult (*)(const StateMachineBehaviourCall& call);
void SetStateMachineBehaviourInvoker(StateMachineBehaviourInvoker invoker);

// Calls the message on every enabled behaviour of the key's range, in order, until
// the sender is no longer valid. True when at least one call ended without an exception.
bool DispatchBehaviourMessage(const IStateMachineBehaviourSender& sender, uint32_t fullPathID, int32_t layer, uint32_t message, bool stateMessage,
                              const OrvanEngine::AnimatorStateInfo* state, int32_t stateMachinePathHash);
