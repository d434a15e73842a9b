// The per-binding records of a controller besides its memory: the animator's
// requests (speed, per-layer play requests) and the update's scratch.
#include <algorithm>
#include <new>

#include "Runtime/Animation/Rozezaz/ControllerMemory.h"
#include "Runtime/Animation/Rozezaz/StateMachineUpdate.h"

namespace rozezaz
{
namespace statemachine
{
// Returns the largest node count of any single blend tree in the machine, not a sum: trees of 3, 7
// and 5 nodes give 7. A machine without states or trees gives 0.
uint32_t StateMachineLeafCapacity(const StateMachineConstant& constant)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < constant.m_StateConstantCount; ++s)
        if (const StateConstant* state = constant.m_StateConstantArray[s].Get())
            for (uint32_t b = 0; b < state->m_BlendTreeCount; ++b)
                largest = std::max(largest, animation::BlendTreeNodeCount(state->m_BlendTreeConstantArray[b].Get()));
    return largest;
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity, memory::Allocator& allocator)
{
    StateMachineWorkspace* w = allocator.Construct<StateMachineWorkspace>(8);
    if (!w)
        return nullptr;
    // This overload fills the new record from the constant; the capacity is stored afterwards, so
    // the caller's value is the one that stands.
    CreateStateMachineWorkspace(constant, *w);
    w->leafCapacity = leafCapacity;
    return w;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    // The destructor is run by hand because Deallocate takes only the raw block; it has to come
    // first, while the object still exists.
    workspace->~StateMachineWorkspace();
    allocator.Deallocate(workspace);
}

StateMachineOutput* CreateStateMachineOutput(memory::Allocator& allocator) { return allocator.Construct<StateMachineOutput>(8); }

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator) { allocator.Destroy(output); }
} // namespace statemachine

namespace animation
{
// The request array has one element per layer. It stays null when there are no layers or when its
// allocation fails, and the bindings are returned even so.
ControllerBindings* CreateControllerBindings(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerBindings* b = allocator.Construct<ControllerBindings>(8);
    if (b && constant.m_LayerCount)
        b->m_LayerGotoRequests = allocator.ConstructArray<statemachine::LayerGotoRequest>(constant.m_LayerCount, 4);
    return b;
}

void DestroyControllerBindings(ControllerBindings* bindings, memory::Allocator& allocator)
{
    if (!bindings)
        return;
    allocator.Destroy(bindings->m_LayerGotoRequests);
    allocator.Destroy(bindings);
}

// Gives the length of m_ConsumedTriggers. Parameters of type float, bool, trigger, trigger give 3;
// a controller without a value constant gives 0.
uint32_t ConsumedTriggerCount(const ControllerConstant& constant)
{
    const ValueArrayConstant* values = constant.m_Values.Get();
    uint32_t n = 0;
    for (uint32_t i = 0; values && i < values->m_Count; ++i)
        if (values->m_ValueArray[i].m_Type == kBoolType || values->m_ValueArray[i].m_Type == kTriggerType)
            ++n;
    return n;
}

// Null is returned when the record or either per-machine pointer array can't be allocated. Later
// failures leave a null pointer inside a workspace that is still returned.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerWorkspace* w = allocator.Construct<ControllerWorkspace>(8);
    if (!w)
        return nullptr;
    const uint32_t count = constant.m_StateMachineCount;
    if (count)
    {
        w->m_StateMachineWorkspace = allocator.ConstructArray<statemachine::StateMachineWorkspace*>(count, 8);
        w->m_StateMachineOutput = allocator.ConstructArray<statemachine::StateMachineOutput*>(count, 8);
        if (!w->m_StateMachineWorkspace || !w->m_StateMachineOutput)
        {
            // m_StateMachineCount is still 0 here, so the destroy loop is skipped and doesn't
            // index the array that is missing.
            DestroyControllerWorkspace(w, allocator);
            return nullptr;
        }
    }
    // Set only once both pointer arrays exist, because DestroyControllerWorkspace uses this count
    // to index the two of them.
    w->m_StateMachineCount = count;
    // One timing buffer serves the whole controller, so it takes the maximum over the machines:
    // motion-set counts of 2, 5 and 3 allocate 5 floats.
    uint32_t motionSets = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (const statemachine::StateMachineConstant* sm = constant.m_StateMachineArray[i].Get())
            motionSets = std::max(motionSets, sm->m_MotionSetCount);
    if (motionSets)
        w->m_TimingWeights = allocator.ConstructArray<float>(motionSets, 4);
    // Output and workspace share the machine's index in the constant. A null constant is skipped
    // without closing the gap, so index i means the same machine in all the arrays.
    for (uint32_t i = 0; i < count; ++i)
        if (const statemachine::StateMachineConstant* sm = constant.m_StateMachineArray[i].Get())
        {
            w->m_StateMachineOutput[i] = statemachine::CreateStateMachineOutput(allocator);
            w->m_StateMachineWorkspace[i] = statemachine::CreateStateMachineWorkspace(*sm, statemachine::StateMachineLeafCapacity(*sm), allocator);
        }
    // With no bool or trigger parameters the pointer stays null rather than pointing to an empty
    // array.
    if (const uint32_t triggers = ConsumedTriggerCount(constant))
        w->m_ConsumedTriggers = allocator.ConstructArray<uint8_t>(triggers, 1);
    return w;
}

// Accepts null, and also the half-built workspace that CreateControllerWorkspace gives up on. The
// per-machine objects go before the pointer arrays through which they are reached, and the record
// goes last.
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        statemachine::DestroyStateMachineOutput(workspace->m_StateMachineOutput[i], allocator);
        statemachine::DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[i], allocator);
    }
    allocator.Destroy(workspace->m_TimingWeights);
    allocator.Destroy(workspace->m_ConsumedTriggers);
    allocator.Destroy(workspace->m_StateMachineOutput);
    allocator.Destroy(workspace->m_StateMachineWorkspace);
    allocator.Destroy(workspace);
}
} // namespace animation
} // namespace rozezaz
