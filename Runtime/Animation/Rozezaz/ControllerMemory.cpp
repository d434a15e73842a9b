#include "Runtime/Animation/Rozezaz/ControllerMemory.h"

#include <cstring>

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
    m->m_CurrentStateIndex = constant.m_DefaultState;
    m->m_TransitionIndex = -1;
    m->m_TransitionSourceStateIndex = -1;
    m->m_TransitionType = 1;
    if (constant.m_MotionSetCount)
        if (float* weights = allocator.ConstructArray<float>(constant.m_MotionSetCount, 4))
        {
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
        m->m_Values = CreateValueArray(*constant.m_Values, allocator);
        if (m->m_Values && constant.m_DefaultValues)
            CopyValueArray(*constant.m_DefaultValues, *m->m_Values);
    }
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
    for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
        statemachine::DestroyStateMachineMemory(memory->m_StateMachineMemory[i].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.Destroy(memory->m_LayerWeights.Get());
    allocator.Destroy(memory->m_StateMachineMemory.Get());
    allocator.Destroy(memory);
}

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

namespace
{
// Lays the image out with offsets (the buffer may move while it grows); with no
// buffer it only counts.
class Image
{
public:
    explicit Image(dynamic_array<uint8_t>* out) : m_Out(out) {}

    size_t Reserve(const void* source, size_t size, size_t alignment)
    {
        const size_t at = (m_Size + alignment - 1) / alignment * alignment;
        m_Size = at + size;
        if (m_Out)
        {
            m_Out->resize(m_Size, 0);
            if (source && size)
                std::memcpy(m_Out->data() + at, source, size);
        }
        return at;
    }
    // The offset pointer at `field` (an image position) now reaches `target`.
    void Point(size_t field, size_t target)
    {
        if (!m_Out)
            return;
        const int64_t offset = static_cast<int64_t>(target) - static_cast<int64_t>(field);
        std::memcpy(m_Out->data() + field, &offset, 8);
    }
    void Clear(size_t field)
    {
        if (m_Out)
            std::memset(m_Out->data() + field, 0, 8);
    }
    size_t Size() const { return m_Size; }

private:
    dynamic_array<uint8_t>* m_Out;
    size_t m_Size = 0;
};

template <class T>
void Array(Image& image, size_t field, const T* items, uint32_t count, size_t alignment)
{
    if (!items || count == 0)
    {
        image.Clear(field);
        return;
    }
    image.Point(field, image.Reserve(items, sizeof(T) * count, alignment));
}

void Lay(const ControllerMemory& m, Image& image)
{
    const size_t base = image.Reserve(&m, sizeof(ControllerMemory), 8);
    const size_t arrayField = base + offsetof(ControllerMemory, m_StateMachineMemory);
    if (m.m_StateMachineCount && m.m_StateMachineMemory)
    {
        const size_t array = image.Reserve(nullptr, 8 * m.m_StateMachineCount, 8);
        image.Point(arrayField, array);
        for (uint32_t i = 0; i < m.m_StateMachineCount; ++i)
        {
            const statemachine::StateMachineMemory* sm = m.m_StateMachineMemory[i].Get();
            if (!sm)
                continue;
            const size_t record = image.Reserve(sm, statemachine::kStateMachineMemoryFieldBytes, 8);
            image.Point(array + 8 * i, record);
            Array(image, record + offsetof(statemachine::StateMachineMemory, m_MotionSetAutoWeightArray), sm->m_MotionSetAutoWeightArray.Get(),
                  sm->m_MotionSetCount, 4);
        }
    }
    else
        image.Clear(arrayField);
    Array(image, base + offsetof(ControllerMemory, m_LayerWeights), m.m_LayerWeights.Get(), m.m_LayerCount, 4);
    const size_t valuesField = base + offsetof(ControllerMemory, m_Values);
    if (const ValueArray* v = m.m_Values.Get())
    {
        const size_t record = image.Reserve(v, sizeof(ValueArray), 8);
        image.Point(valuesField, record);
        Array(image, record + offsetof(ValueArray, m_BoolValues), v->m_BoolValues.Get(), v->m_BoolCount, 1);
        Array(image, record + offsetof(ValueArray, m_IntValues), v->m_IntValues.Get(), v->m_IntCount, 4);
        Array(image, record + offsetof(ValueArray, m_FloatValues), v->m_FloatValues.Get(), v->m_FloatCount, 4);
        Array(image, record + offsetof(ValueArray, m_PositionValues), v->m_PositionValues.Get(), v->m_PositionCount, 16);
        Array(image, record + offsetof(ValueArray, m_QuaternionValues), v->m_QuaternionValues.Get(), v->m_QuaternionCount, 16);
        Array(image, record + offsetof(ValueArray, m_ScaleValues), v->m_ScaleValues.Get(), v->m_ScaleCount, 16);
    }
    else
        image.Clear(valuesField);
}
} // namespace

void WriteControllerMemoryImage(const ControllerMemory& memory, dynamic_array<uint8_t>& out)
{
    out.clear();
    Image image(&out);
    Lay(memory, image);
}

size_t ControllerMemoryBlobSize(const ControllerMemory& memory)
{
    Image image(nullptr);
    Lay(memory, image);
    return image.Size();
}
} // namespace animation
} // namespace rozezaz
