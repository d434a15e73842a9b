#pragma once
// A GPU buffer of fixed-size elements for compute kernels: the script object
// holds its native buffer, made by the constructor and let go by Release or,
// failing that, by the finaliser.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace OrvanEngine
{
enum class ComputeBufferType : int32_t
{
    Default = 0,
    Raw = 1,
    Append = 2,
    Counter = 4,
};

class ComputeBuffer : public ScriptObject
{
public:
    ComputeBuffer(int32_t count, int32_t stride, ComputeBufferType type = ComputeBufferType::Default);
    ~ComputeBuffer() override;

    int32_t get_count() const { return m_Count; }
    int32_t get_stride() const { return m_Stride; }
    // Frees the GPU buffer; later calls do nothing (the name Release is the reference count's here).
    void ReleaseBuffer();
    // Whole elements of the array's bytes, at most count of them.
    template <class T>
    void SetData(const Ref<Array<T>>& data)
    {
        if (data.IsNullReference())
            RaiseNullReferenceForSetData();
        InternalSetData(Ref<ArrayBase>(data.Get()), static_cast<int32_t>(sizeof(T)));
    }
    static void CopyCount(const Ref<ComputeBuffer>& source, const Ref<ComputeBuffer>& destination, int32_t destinationOffset);

    // The native buffer; null once released.
    void* m_Ptr = nullptr;

private:
    [[noreturn]] static void RaiseNullReferenceForSetData();
    void InternalSetData(const Ref<ArrayBase>& data, int32_t elementSize);
    int32_t m_Count = 0;
    int32_t m_Stride = 0;
};

class ScriptImageBuilder;
void RegisterComputeBufferClass(ScriptImageBuilder& img);
} // namespace OrvanEngine
