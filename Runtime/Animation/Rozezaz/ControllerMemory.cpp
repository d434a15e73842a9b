/*
 * Builds and tears down the run-time memory of a controller and its state machines, and frees the
 * record of a controller constant. Creation reads the constant for array sizes and starting
 * values; each count is stored together with its array, so later loops over the memory's own
 * counts never index an array that could not be allocated. Teardown goes the other way, from
 * children to owner.
 */
#include "Runtime/Animation/Rozezaz/ControllerMemory.h"

#include <cstring>

#include "Runtime/Serialize/BlobWriteTransfer.h"
#include "Runtime/Serialize/TransferRegistries.h"

namespace rozezaz
{
namespace statemachine
{
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator)
{
    StateMachineMemory* m = allocator.Construct<StateMachineMemory>(8);
    if (!m)
        return nullptr;
    // Evaluation starts in the constant's default state with no transition: both indices become -1
    // because their field default, 0, is a valid array index.
    m->m_CurrentStateIndex = constant.m_DefaultState;
    m->m_TransitionIndex = -1;
    m->m_TransitionSourceStateIndex = -1;
    m->m_TransitionType = 1;
    if (constant.m_MotionSetCount)
        if (float* weights = allocator.ConstructArray<float>(constant.m_MotionSetCount, 4))
        {
            // Pointer and count are set together. If the allocation fails, the machine is still
            // returned, with a count of 0 and no weights.
            m->m_MotionSetAutoWeightArray = weights;
            m->m_MotionSetCount = constant.m_MotionSetCount;
        }
    return m;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    allocator.Destroy(memory->m_MotionSetAutoWeightArray.Get());
    allocator.Destroy(memory);
}
} // namespace statemachine

namespace animation
{
// Returns null only when the record itself can't be allocated. A failed inner allocation gives a
// memory with an empty array, a null entry or null values, so callers must test these.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerMemory* m = allocator.Construct<ControllerMemory>(8);
    if (!m)
        return nullptr;
    if (constant.m_StateMachineCount)
        if (auto* items = allocator.ConstructArray<OffsetPtr<statemachine::StateMachineMemory>>(constant.m_StateMachineCount, 8))
        {
            m->m_StateMachineMemory = items;
            m->m_StateMachineCount = constant.m_StateMachineCount;
        }
    if (constant.m_LayerCount)
        if (float* weights = allocator.ConstructArray<float>(constant.m_LayerCount, 4))
        {
            m->m_LayerWeights = weights;
            m->m_LayerCount = constant.m_LayerCount;
        }
    if (constant.m_Values)
    {
        // The value array is shaped by the parameter constant first, and the defaults are then
        // copied into it. Without defaults it keeps what CreateValueArray put there.
        m->m_Values = CreateValueArray(*constant.m_Values, allocator);
        if (m->m_Values && constant.m_DefaultValues)
            CopyValueArray(*constant.m_DefaultValues, *m->m_Values);
    }
    // Bounded by the memory's count, not the constant's: with 3 layers but no weight array the
    // count is 0 and nothing is written.
    for (uint32_t i = 0; i < m->m_LayerCount; ++i)
        if (const LayerConstant* layer = constant.m_LayerArray[i].Get())
            m->m_LayerWeights[i] = layer->m_DefaultWeight;
    for (uint32_t i = 0; i < m->m_StateMachineCount; ++i)
        if (const statemachine::StateMachineConstant* sm = constant.m_StateMachineArray[i].Get())
            m->m_StateMachineMemory[i] = statemachine::CreateStateMachineMemory(*sm, allocator);
    m->m_FirstEval = 0;
    m->m_InPlayback = false;
    return m;
}

void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    // Entries may be null, for a null constant or a failed allocation, and the callee skips those.
    // The pointer array must outlive this loop, and the record goes last because it holds all the
    // pointers.
    for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
        statemachine::DestroyStateMachineMemory(memory->m_StateMachineMemory[i].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.Destroy(memory->m_LayerWeights.Get());
    allocator.Destroy(memory->m_StateMachineMemory.Get());
    allocator.Destroy(memory);
}

// Frees the two pointer arrays and the record only. The layers, state machines and values they
// point to are not released here.
void DestroyControllerConstantRecord(ControllerConstant* constant, memory::Allocator& allocator)
{
    if (!constant)
        return;
    DeallocateIfSet(constant->m_LayerArray.Get(), allocator);
    DeallocateIfSet(constant->m_StateMachineArray.Get(), allocator);
    allocator.Destroy(constant);
}

void DeallocateIfSet(void* pointer, memory::Allocator& allocator)
{
    if (pointer)
        allocator.Deallocate(pointer);
}

void RegisterControllerConstantRenames()
{
    RegisterAllowedFieldRename("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterAllowedFieldRename("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
}

size_t ControllerMemory::BlobSize(uint32_t options) const
{
    return BlobImageSize(*this, options);
}
} // namespace animation
} // namespace rozezaz
