// The engine side of script compute buffers: the script object's first field
// holds the native buffer, which owns one buffer of the graphics device.
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ComputeBuffer.h"
#include "Runtime/Scripting/Bindings/ComputeBufferBindings.h"
#include "ScriptApi/ComputeBuffer.h"

namespace
{
::ComputeBuffer* NativeComputeBuffer(OrvanEngine::ComputeBuffer* self) { return self ? static_cast<::ComputeBuffer*>(self->m_Ptr) : nullptr; }

void ComputeBuffer_InitBuffer(OrvanEngine::ComputeBuffer* self, int32_t count, int32_t stride, int32_t type)
{
    if (!self)
        OrvanEngine::RaiseNullException("GetRef");
    // Without a graphics device there is nothing to hold the data: the buffer stays empty.
    if (self->m_Ptr || !IsGfxDevice())
        return;
    self->m_Ptr = ORVAN_NEW(::ComputeBuffer, kMemGfxDevice)(static_cast<uint64_t>(static_cast<uint32_t>(count)),
                                                             static_cast<uint64_t>(static_cast<uint32_t>(stride)), static_cast<uint32_t>(type));
}

void ComputeBuffer_DestroyBuffer(OrvanEngine::ComputeBuffer* self)
{
    ::ComputeBuffer* buffer = NativeComputeBuffer(self);
    if (!buffer)
        return;
    buffer->Release();
    ORVAN_DELETE(buffer, kMemGfxDevice);
    self->m_Ptr = nullptr;
}

void ComputeBuffer_InternalSetData(OrvanEngine::ComputeBuffer* self, OrvanEngine::ArrayBase* data, int32_t elementSize)
{
    ::ComputeBuffer* buffer = NativeComputeBuffer(self);
    // A buffer made without a graphics device holds nothing, so its data goes nowhere.
    if (!buffer && self && !IsGfxDevice())
        return;
    if (!buffer)
        OrvanEngine::RaiseNullException("GetRef");
    if (!data || elementSize <= 0 || data->Length() <= 0)
        return;
    // The upload's size comes from the element size given: one larger than the array's
    // elements would read past the array.
    if (static_cast<size_t>(elementSize) != data->ElementSize() || data->HasReferenceElements())
        OrvanEngine::RaiseArgumentException("The array's elements are %zu bytes, not the %d given.", data->ElementSize(), elementSize);
    // The native buffer takes whole strides, at most count of them.
    buffer->SetData(data->Data(), static_cast<size_t>(elementSize) * static_cast<size_t>(data->Length()));
}

void ComputeBuffer_CopyCount(OrvanEngine::ComputeBuffer* source, OrvanEngine::ComputeBuffer* destination, int32_t destinationOffset)
{
    ::ComputeBuffer::CopyCount(NativeComputeBuffer(source), NativeComputeBuffer(destination), static_cast<uint32_t>(destinationOffset));
}
// A missing or released buffer raises before anything is bound.
void Graphics_SetRandomWriteTargetBuffer(int32_t index, OrvanEngine::ComputeBuffer* target, bool preserveCounterValue)
{
    ::ComputeBuffer* buffer = NativeComputeBuffer(target);
    if (!buffer)
        OrvanEngine::RaiseNullException("GetRef");
    if (!buffer->IsLive() || !IsGfxDevice())
        return;
    // Only append and counter buffers have a counter to reset.
    if (!preserveCounterValue)
        buffer->SetCounterValue(0);
    GetGfxDevice().SetRandomWriteTargetBuffer(index, buffer->GetDeviceID());
}

void Graphics_ClearRandomWriteTargets()
{
    if (IsGfxDevice())
        GetGfxDevice().ClearRandomWriteTargets();
}
} // namespace

void RegisterComputeBufferBindings()
{
    OrvanEngine::RegisterInternalCall("OrvanEngine.ComputeBuffer::InitBuffer", &ComputeBuffer_InitBuffer);
    OrvanEngine::RegisterInternalCall("OrvanEngine.ComputeBuffer::DestroyBuffer", &ComputeBuffer_DestroyBuffer);
    OrvanEngine::RegisterInternalCall("OrvanEngine.ComputeBuffer::InternalSetData", &ComputeBuffer_InternalSetData);
    OrvanEngine::RegisterInternalCall("OrvanEngine.ComputeBuffer::CopyCount", &ComputeBuffer_CopyCount);
    OrvanEngine::RegisterInternalCall("OrvanEngine.Graphics::Internal_SetRandomWriteTargetBuffer", &Graphics_SetRandomWriteTargetBuffer);
    OrvanEngine::RegisterInternalCall("OrvanEngine.Graphics::ClearRandomWriteTargets", &Graphics_ClearRandomWriteTargets);
}
