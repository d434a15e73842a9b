/*
 * Turns a state machine message into calls on script behaviours. A key of path id and layer is
 * binary searched in the controller's ranges, the range selects a run of the index list, and those
 * indices pick instance IDs that are resolved to objects just before the call. The invoker is one
 * static pointer shared by the senders; without it a message ends with no call. Script code can
 * change the sender during a dispatch, so the range is kept across calls but the lists are fetched
 * again.
 */
#include "Runtime/Animation/StateMachineBehaviours.h"

#include <algorithm>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"

namespace
{
StateMachineBehaviourInvoker s_BehaviourInvoker = nullptr;

// Must order keys exactly as the stored ranges are sorted, or the binary search misses entries:
// {5, 2} comes before {5, 3}, and both come before {6, 0}.
bool BehaviourKeyBelow(const std::pair<StateKey, StateRange>& entry, uint32_t fullPathID, int32_t layer)
{
    if (entry.first.m_StateID != fullPathID)
        return entry.first.m_StateID < fullPathID;
    return entry.first.m_LayerIndex < layer;
}
} // namespace

BehaviourRange FindBehaviourRange(const StateMachineBehaviourVectorDescription& description, uint32_t fullPathID, int32_t layer)
{
    const auto& ranges = description.m_StateMachineBehaviourRanges.pairs;
    // The 0 is a dummy search value; the real key reaches the comparison through the lambda's
    // captures.
    auto it = std::lower_bound(ranges.begin(), ranges.end(), 0, [&](const std::pair<StateKey, StateRange>& entry, int) {
        return BehaviourKeyBelow(entry, fullPathID, layer);
    });
    // lower_bound stops at the first entry not below the key, which may be the end or an entry
    // with another key.
    if (it == ranges.end() || it->first.m_StateID != fullPathID || it->first.m_LayerIndex != layer)
        return {};
    return BehaviourRange{it->second.m_StartIndex, it->second.m_Count};
}

const char* StateMachineMessageMethod(uint32_t message)
{
    switch (message)
    {
    case 1: return "OnStateEnter";
    case 2: return "OnStateExit";
    case 4: return "OnStateUpdate";
    case 8: return "OnStateMove";
    case 16: return "OnStateIK";
    case 32: return "OnStateMachineEnter";
    case 64: return "OnStateMachineExit";
    default: return nullptr;
    }
}

void SetStateMachineBehaviourInvoker(StateMachineBehaviourInvoker invoker) { s_BehaviourInvoker = invoker; }

bool DispatchBehaviourMessage(const IStateMachineBehaviourSender& sender, uint32_t fullPathID, int32_t layer, uint32_t message, bool stateMessage,
                              const OrvanEngine::AnimatorStateInfo* state, int32_t stateMachinePathHash)
{
    if (!sender.IsValid())
        return false;
    const BehaviourRange range = FindBehaviourRange(sender.GetBehaviourDescription(), fullPathID, layer);
    bool any = false;
    for (uint32_t i = 0; i < range.count; ++i)
    {
        // A call may have destroyed the animator or swapped its controller: everything is found again.
        if (!sender.IsValid())
            break;
        const std::vector<uint32_t>& indices = sender.GetBehaviourDescription().m_StateMachineBehaviourIndices;
        // The range was read before the first call, so its positions are checked against the list
        // as it is now.
        if (range.first + i >= indices.size())
            break;
        const uint32_t b = indices[range.first + i];
        const std::vector<InstanceID>& instances = sender.GetBehaviourInstances();
        if (b >= instances.size())
            continue;
        Object* object = FindObjectByInstanceID(instances[b]);
        auto* behaviour = object && object->IsDerivedFrom(ClassID(MonoBehaviour)) ? static_cast<MonoBehaviour*>(object) : nullptr;
        // One behaviour that is gone, disabled or without a scripting object is passed over, and
        // the later ones in the range still get the message.
        if (!behaviour || !behaviour->GetCachedScriptingObject() || !behaviour->GetEnabled())
            continue;
        Animator* animator = sender.GetAnimator();
        const char* method = StateMachineMessageMethod(message);
        if (!method)
        {
            WarningStringObject(FormatString("Unknow Message ID: %x", static_cast<unsigned>(message)).c_str(), animator ? animator->GetInstanceID() : 0);
            continue;
        }
        if (!s_BehaviourInvoker)
            continue;
        StateMachineBehaviourCall call;
        call.animator = animator;
        call.playable = sender.GetPlayable();
        call.behaviour = behaviour;
        call.method = method;
        call.message = message;
        call.stateMessage = stateMessage;
        call.state = state;
        call.layer = layer;
        call.stateMachinePathHash = stateMachinePathHash;
        if (s_BehaviourInvoker(call) == kBehaviourInvoked)
            any = true;
    }
    return any;
}
