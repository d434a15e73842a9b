// Script command buffers record straight into the engine's buffer; a camera or a
// light holds its buffers in its event lists, one reference each.
#include "Runtime/Camera/CommandBufferBindings.h"

#include <algorithm>
#include <vector>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/CommandBuffer.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "ScriptApi/CommandBuffer.h"
#include "ScriptApi/Matrix4x4.h"

namespace
{
namespace oe = OrvanEngine;
namespace oer = OrvanEngine::Rendering;
using OrvanEngine::Array;
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;

// The engine's buffer, or nothing to record into once script code released it.
RenderingCommandBuffer* BufferOf(const oer::CommandBuffer* self)
{
    // m_Ptr is the native pointer kept as an integer, and zero turns into null here. The recording
    // calls below test this result and do nothing without a buffer, so script code gets no
    // exception from them.
    return self ? reinterpret_cast<RenderingCommandBuffer*>(self->m_Ptr) : nullptr;
}

InstanceID InstanceOf(const ScriptObject* wrapper)
{
    // The buffer is handed instance IDs instead of pointers; 0 stands for a missing wrapper or one
    // without a native object.
    const ::Object* native = binding::NativeOrNull(wrapper);
    return native ? native->GetInstanceID() : 0;
}

TargetRef TargetOf(const oer::RenderTargetIdentifier* id)
{
    // The identifier is read without a null test, so callers must pass a real one, even for a
    // depth target.
    return TargetRef{id->m_InstanceID, static_cast<int32_t>(id->m_Type), id->m_NameID};
}

Matrix4x4f MatrixOf(const oe::Matrix4x4* m)
{
    // Copied by linear index, which relies on both matrix types numbering their 16 elements in the
    // same order. The pointer must not be null.
    Matrix4x4f native;
    for (int i = 0; i < 16; ++i)
        native[i] = m->get_Item(i);
    return native;
}

void CommandBuffer_InitBuffer(oer::CommandBuffer* self)
{
    // The wrapper holds this buffer until ReleaseBuffer gives it up. An earlier pointer would be
    // overwritten without a Release, so this belongs on a wrapper that has no buffer yet.
    self->m_Ptr = reinterpret_cast<intptr_t>(ORVAN_NEW(RenderingCommandBuffer, kMemRenderer)());
}

void CommandBuffer_ReleaseBuffer(oer::CommandBuffer* self)
{
    if (RenderingCommandBuffer* b = BufferOf(self))
    {
        // The pointer is zeroed first, so a second call finds no buffer and does nothing. Only the
        // wrapper's reference goes: event lists hold their own, and a buffer still attached to a
        // camera or light stays alive.
        self->m_Ptr = 0;
        b->Release();
    }
}

Ref<oe::String> CommandBuffer_get_name(const oer::CommandBuffer* self)
{
    const RenderingCommandBuffer* b = BufferOf(self);
    // A released buffer reports an empty name instead of raising an exception.
    return oe::String::New(b ? b->GetName() : std::string());
}

void CommandBuffer_set_name(oer::CommandBuffer* self, const oe::String* name)
{
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->SetName(binding::UTF8(name));
}

int32_t CommandBuffer_get_sizeInBytes(const oer::CommandBuffer* self)
{
    const RenderingCommandBuffer* b = BufferOf(self);
    // The stream size is narrowed to the 32-bit integer that the script property returns; a
    // released buffer counts as 0 bytes.
    return b ? static_cast<int32_t>(b->GetStreamSize()) : 0;
}

void CommandBuffer_Clear(oer::CommandBuffer* self)
{
    // The wrapper keeps the same native object, so event lists that hold it need no update.
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->Clear();
}

void CommandBuffer_DrawRenderer(oer::CommandBuffer* self, const ScriptObject* renderer, const ScriptObject* material, int32_t subMesh, int32_t pass)
{
    // A null renderer or material is still recorded, as ID 0; subMesh and pass are handed on
    // without a range check here.
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->DrawRenderer(InstanceOf(renderer), InstanceOf(material), subMesh, pass);
}

void CommandBuffer_DrawMesh(oer::CommandBuffer* self, const ScriptObject* mesh, const oe::Matrix4x4* matrix, const ScriptObject* material, int32_t subMesh,
                            int32_t pass)
{
    // The native call takes the matrix first, unlike the script call. The matrix is read only when
    // there is a buffer, and must then not be null.
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->DrawMesh(MatrixOf(matrix), InstanceOf(mesh), InstanceOf(material), subMesh, pass);
}

void CommandBuffer_DrawProcedural(oer::CommandBuffer* self, const oe::Matrix4x4* matrix, const ScriptObject* material, int32_t pass, int32_t topology,
                                  int32_t vertexCount, int32_t instanceCount)
{
    // Topology and both counts go through as plain integers; this layer neither converts nor
    // checks them.
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->DrawProcedural(MatrixOf(matrix), InstanceOf(material), pass, topology, vertexCount, instanceCount);
}

void CommandBuffer_SetRenderTargets(oer::CommandBuffer* self, const Array<oer::RenderTargetIdentifier>* colors, const oer::RenderTargetIdentifier* depth,
                                    int32_t mip, int32_t face, int32_t slice)
{
    // A null colour array drops the whole call, depth target included. An empty array does not: it
    // records a count of 0 together with the depth target.
    RenderingCommandBuffer* b = BufferOf(self);
    if (!b || !colors)
        return;
    TargetRef targets[8];
    // Capped at the size of the local array, so with ten colours the first eight are used and the
    // other two are ignored.
    const int count = std::min(8, static_cast<int>(colors->Length()));
    for (int i = 0; i < count; ++i)
        targets[i] = TargetOf(&(*colors)[i]);
    b->SetRenderTargets(count, targets, TargetOf(depth), mip, face, slice);
}

void CommandBuffer_SetRenderTarget(oer::CommandBuffer* self, const oer::RenderTargetIdentifier* target, int32_t mip, int32_t face, int32_t slice)
{
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->SetRenderTarget(TargetOf(target), mip, face, slice);
}

void CommandBuffer_Blit(oer::CommandBuffer* self, const oer::RenderTargetIdentifier* source, const oer::RenderTargetIdentifier* destination,
                        const ScriptObject* material, int32_t pass)
{
    // A blit without a material is passed on with material ID 0.
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->Blit(TargetOf(source), TargetOf(destination), InstanceOf(material), pass);
}

void CommandBuffer_ClearRenderTarget(oer::CommandBuffer* self, bool clearDepth, bool clearColor, const oe::Color* color, float depth)
{
    // The two flags are merged into one mask; with both false the command is still recorded, with
    // mask 0. The colour is read even when clearColor is false, so it must never be null.
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->ClearRenderTarget((clearColor ? uint32_t(kGfxClearColor) : 0u) | (clearDepth ? uint32_t(kGfxClearDepth) : 0u), ColorRGBAf(color->r, color->g, color->b, color->a),
                             depth, 0);
}

void CommandBuffer_GetTemporaryRT(oer::CommandBuffer* self, int32_t name, int32_t width, int32_t height, int32_t depthBits, int32_t filter, int32_t format,
                                  int32_t readWrite, int32_t antiAliasing)
{
    // Format and filter change places between the script signature and the native call. All of
    // these are integers, so the compiler would not notice if they were swapped. The depth is
    // converted from a bit count to a depth format on the way.
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->GetTemporaryTarget(name, width, height, DepthBufferFormatFromBits(depthBits), format, filter, readWrite, antiAliasing);
}

void CommandBuffer_ReleaseTemporaryRT(oer::CommandBuffer* self, int32_t name)
{
    // The target is identified by the same integer name that was given to GetTemporaryRT.
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->ReleaseTemporaryTarget(name);
}

void CommandBuffer_SetGlobalFloat(oer::CommandBuffer* self, int32_t name, float value)
{
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->SetGlobalFloat(name, value);
}

void CommandBuffer_SetGlobalVector(oer::CommandBuffer* self, int32_t name, const oe::Vector4* value)
{
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->SetGlobalVector(name, Vector4f(value->x, value->y, value->z, value->w));
}

void CommandBuffer_SetGlobalMatrix(oer::CommandBuffer* self, int32_t name, const oe::Matrix4x4* value)
{
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->SetGlobalMatrix(name, MatrixOf(value));
}

void CommandBuffer_SetGlobalTexture(oer::CommandBuffer* self, int32_t name, const oer::RenderTargetIdentifier* texture)
{
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->SetGlobalTexture(name, TargetOf(texture));
}

void CommandBuffer_SetGlobalFloatArray(oer::CommandBuffer* self, int32_t name, const Array<float>* values)
{
    RenderingCommandBuffer* b = BufferOf(self);
    // Floats need no conversion, so the call gets a pointer straight into the script array. A null
    // or empty array is ignored, which means that passing one does not clear values set earlier.
    if (b && values && values->Length() > 0)
        b->SetGlobalFloatArray(name, values->begin(), values->Length());
}

void CommandBuffer_SetGlobalVectorArray(oer::CommandBuffer* self, int32_t name, const Array<oe::Vector4>* values)
{
    RenderingCommandBuffer* b = BufferOf(self);
    if (!b || !values || values->Length() == 0)
        return;
    // The script and native vectors are different types, so the elements are converted one by one
    // into a temporary. It dies on return, so the pointer passed below is good only during that
    // call.
    std::vector<Vector4f> native;
    native.reserve(static_cast<size_t>(values->Length()));
    for (const oe::Vector4& v : *values)
        native.emplace_back(v.x, v.y, v.z, v.w);
    b->SetGlobalVectorArray(name, native.data(), static_cast<int>(native.size()));
}

void CommandBuffer_SetGlobalMatrixArray(oer::CommandBuffer* self, int32_t name, const Array<oe::Matrix4x4>* values)
{
    RenderingCommandBuffer* b = BufferOf(self);
    if (!b || !values || values->Length() == 0)
        return;
    // The same scheme as for vectors, with MatrixOf converting each element; the reserve keeps the
    // list from being reallocated while it grows.
    std::vector<Matrix4x4f> native;
    native.reserve(static_cast<size_t>(values->Length()));
    for (const oe::Matrix4x4& m : *values)
        native.push_back(MatrixOf(&m));
    b->SetGlobalMatrixArray(name, native.data(), static_cast<int>(native.size()));
}

void CommandBuffer_SetShadowSamplingMode(oer::CommandBuffer* self, const oer::RenderTargetIdentifier* shadowMap, int32_t mode)
{
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->SetShadowSamplingMode(TargetOf(shadowMap), mode);
}

void CommandBuffer_IssuePluginEvent(oer::CommandBuffer* self, intptr_t callback, int32_t eventID)
{
    // The callback arrives as an integer that holds a function address. It is passed on with the
    // event ID and not called or tested for null here.
    if (RenderingCommandBuffer* b = BufferOf(self))
        b->IssuePluginEvent(reinterpret_cast<RenderingCommandBuffer::PluginEventFunc>(callback), eventID);
}

// ---- the event lists of cameras and lights

RenderingCommandBuffer& BufferToAdd(const oer::CommandBuffer* buffer)
{
    // Adding is stricter than recording: a null wrapper and a released buffer both raise the
    // exception. The dereference below depends on the raise not returning.
    RenderingCommandBuffer* b = BufferOf(buffer);
    if (!b)
        oe::RaiseArgumentNullException("buffer");
    return *b;
}

void CheckEvent(int32_t event, int32_t count, const char* kind)
{
    // Valid events run from 0 to count - 1: with a count of 4, event 3 passes while 4 and -1
    // raise. Callers index the lists right afterwards, so the raise must leave the function.
    if (event < 0 || event >= count)
        oe::RaiseArgumentException("%d is not a %s event.", event, kind);
}

void AddToEvent(CommandBufferEventLists& lists, int32_t event, const oer::CommandBuffer* buffer, const char* kind)
{
    // The event is checked before the buffer, so when both are bad the event is the one reported.
    // The count can come from the lists because they exist here, unlike in the removal functions.
    CheckEvent(event, lists.GetEventCount(), kind);
    lists.Add(event, &BufferToAdd(buffer));
}

void RemoveFromEvent(CommandBufferEventLists* lists, int32_t event, const oer::CommandBuffer* buffer, int32_t count, const char* kind)
{
    // The count is a parameter because lists may be null; a bad event therefore raises even for an
    // owner that has no lists. A null or released buffer raises nothing and removes nothing.
    CheckEvent(event, count, kind);
    // The wrapper's own reference keeps b alive while the lists drop theirs. A buffer added three
    // times takes three successful removals, and the fourth Remove returns false and ends the
    // loop.
    RenderingCommandBuffer* b = BufferOf(buffer);
    // Every time it was added there.
    while (lists && b && lists->Remove(event, b))
    {
    }
}

void RemoveEvent(CommandBufferEventLists* lists, int32_t event, int32_t count, const char* kind)
{
    CheckEvent(event, count, kind);
    if (!lists)
        return;
    // A copy: each removal changes the list.
    const std::vector<RenderingCommandBuffer*> buffers = lists->Get(event);
    // A buffer added twice is also in the copy twice, so there is one Remove for each entry.
    for (RenderingCommandBuffer* b : buffers)
        lists->Remove(event, b);
}

int32_t CountBuffers(const CommandBufferEventLists* lists)
{
    // Counts entries, not distinct buffers: one buffer attached to two events adds 2. Null lists
    // fail the loop condition at once and give 0.
    int32_t n = 0;
    for (int e = 0; lists && e < lists->GetEventCount(); ++e)
        n += static_cast<int32_t>(lists->Get(e).size());
    return n;
}

void Camera_AddCommandBuffer(const ScriptObject* self, int32_t event, const oer::CommandBuffer* buffer)
{
    // Lists are found through the camera's instance ID. Adding uses the Get function, which
    // returns a reference; removing and counting use Find, whose result may be null.
    AddToEvent(GetCameraCommandBuffers(binding::NativeOf<::Camera>(self).GetInstanceID()), event, buffer, "camera");
}

void Camera_RemoveCommandBuffer(const ScriptObject* self, int32_t event, const oer::CommandBuffer* buffer)
{
    RemoveFromEvent(FindCameraCommandBuffers(binding::NativeOf<::Camera>(self).GetInstanceID()), event, buffer, kCameraEventCount, "camera");
}

void Camera_RemoveCommandBuffers(const ScriptObject* self, int32_t event)
{
    RemoveEvent(FindCameraCommandBuffers(binding::NativeOf<::Camera>(self).GetInstanceID()), event, kCameraEventCount, "camera");
}

void Camera_RemoveAllCommandBuffers(const ScriptObject* self)
{
    // Works on the lists as a whole, so there is no event number to check; a camera without lists
    // is left alone.
    if (CommandBufferEventLists* lists = FindCameraCommandBuffers(binding::NativeOf<::Camera>(self).GetInstanceID()))
        lists->Release();
}

int32_t Camera_get_commandBufferCount(const ScriptObject* self)
{
    return CountBuffers(FindCameraCommandBuffers(binding::NativeOf<::Camera>(self).GetInstanceID()));
}

void Light_AddCommandBuffer(const ScriptObject* self, int32_t event, const oer::CommandBuffer* buffer)
{
    // Lights share the helpers with cameras but have their own lists and their own event count, so
    // an event number is checked against the kind of its owner.
    AddToEvent(GetLightCommandBuffers(binding::NativeOf<::Light>(self).GetInstanceID()), event, buffer, "light");
}

void Light_RemoveCommandBuffer(const ScriptObject* self, int32_t event, const oer::CommandBuffer* buffer)
{
    RemoveFromEvent(FindLightCommandBuffers(binding::NativeOf<::Light>(self).GetInstanceID()), event, buffer, kLightEventCount, "light");
}

void Light_RemoveCommandBuffers(const ScriptObject* self, int32_t event)
{
    RemoveEvent(FindLightCommandBuffers(binding::NativeOf<::Light>(self).GetInstanceID()), event, kLightEventCount, "light");
}

void Light_RemoveAllCommandBuffers(const ScriptObject* self)
{
    if (CommandBufferEventLists* lists = FindLightCommandBuffers(binding::NativeOf<::Light>(self).GetInstanceID()))
        lists->Release();
}

int32_t Light_get_commandBufferCount(const ScriptObject* self)
{
    return CountBuffers(FindLightCommandBuffers(binding::NativeOf<::Light>(self).GetInstanceID()));
}
} // namespace

void RegisterCommandBufferBindings()
{
    using oe::RegisterInternalCall;
// The name is joined to the prefix as adjacent string literals, so it must be a literal itself.
// The strings are the keys that script calls are bound by and often differ from the C++ names, so
// renaming a function here must not change them.
#define COMMAND_BUFFER_BINDING(name, fn) RegisterInternalCall("OrvanEngine.Rendering.CommandBuffer::" name, &fn)
    COMMAND_BUFFER_BINDING("InitBuffer", CommandBuffer_InitBuffer);
    COMMAND_BUFFER_BINDING("ReleaseBuffer", CommandBuffer_ReleaseBuffer);
    COMMAND_BUFFER_BINDING("get_name", CommandBuffer_get_name);
    COMMAND_BUFFER_BINDING("set_name", CommandBuffer_set_name);
    COMMAND_BUFFER_BINDING("get_sizeInBytes", CommandBuffer_get_sizeInBytes);
    COMMAND_BUFFER_BINDING("Clear", CommandBuffer_Clear);
    COMMAND_BUFFER_BINDING("Internal_DrawRenderer", CommandBuffer_DrawRenderer);
    COMMAND_BUFFER_BINDING("INTERNAL_CALL_Internal_DrawMesh", CommandBuffer_DrawMesh);
    COMMAND_BUFFER_BINDING("INTERNAL_CALL_Internal_DrawProcedural", CommandBuffer_DrawProcedural);
    // One target and several targets are separate script entries, each with its own native
    // function and parameter list.
    COMMAND_BUFFER_BINDING("SetRenderTarget_Single", CommandBuffer_SetRenderTarget);
    COMMAND_BUFFER_BINDING("SetRenderTarget_Multiple", CommandBuffer_SetRenderTargets);
    COMMAND_BUFFER_BINDING("Blit_Identifier", CommandBuffer_Blit);
    COMMAND_BUFFER_BINDING("INTERNAL_CALL_ClearRenderTarget", CommandBuffer_ClearRenderTarget);
    COMMAND_BUFFER_BINDING("GetTemporaryRT", CommandBuffer_GetTemporaryRT);
    COMMAND_BUFFER_BINDING("ReleaseTemporaryRT", CommandBuffer_ReleaseTemporaryRT);
    COMMAND_BUFFER_BINDING("SetGlobalFloat", CommandBuffer_SetGlobalFloat);
    COMMAND_BUFFER_BINDING("INTERNAL_CALL_SetGlobalVector", CommandBuffer_SetGlobalVector);
    COMMAND_BUFFER_BINDING("INTERNAL_CALL_SetGlobalMatrix", CommandBuffer_SetGlobalMatrix);
    COMMAND_BUFFER_BINDING("SetGlobalTexture_Impl", CommandBuffer_SetGlobalTexture);
    COMMAND_BUFFER_BINDING("SetGlobalFloatArray", CommandBuffer_SetGlobalFloatArray);
    COMMAND_BUFFER_BINDING("SetGlobalVectorArray", CommandBuffer_SetGlobalVectorArray);
    COMMAND_BUFFER_BINDING("SetGlobalMatrixArray", CommandBuffer_SetGlobalMatrixArray);
    COMMAND_BUFFER_BINDING("SetShadowSamplingMode_Impl", CommandBuffer_SetShadowSamplingMode);
    COMMAND_BUFFER_BINDING("IssuePluginEvent_Internal", CommandBuffer_IssuePluginEvent);
#undef COMMAND_BUFFER_BINDING
    // Camera and Light are other script classes, so their names are written out in full without
    // the macro's prefix.
    RegisterInternalCall("OrvanEngine.Camera::AddCommandBuffer", &Camera_AddCommandBuffer);
    RegisterInternalCall("OrvanEngine.Camera::RemoveCommandBuffer", &Camera_RemoveCommandBuffer);
    RegisterInternalCall("OrvanEngine.Camera::RemoveCommandBuffers", &Camera_RemoveCommandBuffers);
    RegisterInternalCall("OrvanEngine.Camera::RemoveAllCommandBuffers", &Camera_RemoveAllCommandBuffers);
    RegisterInternalCall("OrvanEngine.Camera::get_commandBufferCount", &Camera_get_commandBufferCount);
    RegisterInternalCall("OrvanEngine.Light::AddCommandBuffer", &Light_AddCommandBuffer);
    RegisterInternalCall("OrvanEngine.Light::RemoveCommandBuffer", &Light_RemoveCommandBuffer);
    RegisterInternalCall("OrvanEngine.Light::RemoveCommandBuffers", &Light_RemoveCommandBuffers);
    RegisterInternalCall("OrvanEngine.Light::RemoveAllCommandBuffers", &Light_RemoveAllCommandBuffers);
    RegisterInternalCall("OrvanEngine.Light::get_commandBufferCount", &Light_get_commandBufferCount);
}
