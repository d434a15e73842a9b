#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceInternal.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/PluginInterface.h"

namespace
{
    std::atomic<int32_t> s_TextureIDCounter{10};
    std::atomic<int32_t> s_ComputeBufferIDCounter{0};
}

TextureID CreateNewTextureID() { return s_TextureIDCounter.fetch_add(1) + 1; }

GfxBuffer::~GfxBuffer() { RemoveFromList(); }

void GfxBuffer::InsertInList(GfxBuffer*& head)
{
    RemoveFromList();
    next = head;
    if (head)
        head->prev = this;
    head = this;
    listHead = &head;
}

void GfxBuffer::RemoveFromList()
{
    if (!listHead)
        return;
    if (*listHead == this)
        *listHead = next;
    if (prev)
        prev->next = next;
    if (next)
        next->prev = prev;
    prev = next = nullptr;
    listHead = nullptr;
}

BuiltinShaderValues::BuiltinShaderValues()
{
    for (Vector4f& v : vectors)
        v = Vector4f(0, 0, 0, 0);
    for (Matrix4x4f& m : matrices)
        m.SetZero();
    for (int i = 0; i < 8; ++i)
        vectors[kVecLightPosition0 + i].x = 1.0f;
}

GfxDevice::GfxDevice()
    : m_WorldMatrix(Matrix4x4f::IdentityTag()), m_ProjectionMatrix(Matrix4x4f::IdentityTag()), m_WorldViewMatrix(Matrix4x4f::IdentityTag())
{
    m_FrameStats.ResetFrame();
    m_SavedStats.ResetFrame();
    for (const BuiltinMatrixBinding*& b : m_StageMatrixBindings)
        b = m_DefaultMatrixBindings;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    m_Immediate = new ImmediateModeState(caps.immediateUsesDynamicVBO, caps.immediateUsesGenericAttributes);
    m_GeometryJobs = new GeometryJobTable;
    m_DynamicBatch = new DynamicBatchState;
}

GfxDevice::~GfxDevice()
{
    WaitOnAllGeometryJobs();
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
    // Buffers still linked are the back end's; unlink them so none points here.
    for (GfxBuffer*& head : m_BufferLists)
        while (head)
            head->RemoveFromList();
    delete m_GeometryJobs;
    delete m_DynamicBatch;
    delete m_Immediate;
}

void GfxDevice::InvalidateState()
{
    m_UserBackfaceMode = false;
    m_ForceCullMode = -1;
    if (m_Immediate)
        m_Immediate->ResetAttributes();
}

void GfxDevice::SetActiveTier(int tier) { GetGfxDeviceCaps().activeTier = tier; }

// ---------------------------------------------------------------- matrices

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    SetWorldMatrix(matrix);
    SetInvertWinding(((transformType >> 2) & 1) != 0);
}

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    m_MatrixDirty |= kWorldDirty;
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_MatrixDirty |= kWorldDirty | kViewDirty;
    m_BuiltinValues.matrices[kMatView] = matrix;
    matrix.InvertAffine(m_BuiltinValues.matrices[kMatInvView]);
    m_WorldMatrix.SetIdentity();
    UpdateViewProjectionMatrix();
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    Matrix4x4f& device = m_BuiltinValues.matrices[kMatProjection];
    device = matrix;
    m_ProjectionMatrix = matrix;
    GfxDevice* real = GetUncheckedRealGfxDevice();
    (real ? real : this)->CalculateDeviceProjectionMatrix(device, GetGfxDeviceCaps().usesMinusOneToOneClipDepth, m_InvertProjection);
    m_MatrixDirty |= kProjectionDirty;
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    Matrix4x4f vp = m_BuiltinValues.matrices[kMatProjection];
    vp.MultiplyAssign(m_BuiltinValues.matrices[kMatView]);
    m_BuiltinValues.matrices[kMatViewProj] = vp;
}

const Matrix4x4f& GfxDevice::GetWorldViewMatrix()
{
    if (m_MatrixDirty & (kWorldDirty | kViewDirty))
    {
        m_WorldViewMatrix = m_BuiltinValues.matrices[kMatView];
        m_WorldViewMatrix.MultiplyAssign(m_WorldMatrix);
        m_MatrixDirty &= ~(kWorldDirty | kViewDirty);
    }
    return m_WorldViewMatrix;
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesMinusOneToOneDepth, bool invertY) const
{
    if (usesMinusOneToOneDepth)
        return;
    if (invertY)
        for (int i : {1, 5, 9, 13})
            m[i] = -m[i];
    for (int c = 0; c < 4; ++c)
        m[c * 4 + 2] = 0.5f * m[c * 4 + 2] + 0.5f * m[c * 4 + 3];
}

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjection)
        return;
    m_InvertProjection = enable;
    m_BuiltinValues.vectors[kVecProjectionParams].x = enable ? -1.0f : 1.0f;
    Matrix4x4f& p = m_BuiltinValues.matrices[kMatProjection];
    p[5] = -p[5];
    p[13] = -p[13];
    UpdateViewProjectionMatrix();
}

// ---------------------------------------------------------------- streamed uploads

void GfxDevice::AsyncResourceUpload(int timeSliceMS, int bufferSizeMB)
{
    if (GetGfxDeviceHooks().asyncUploadTimeSlice)
        GetGfxDeviceHooks().asyncUploadTimeSlice(timeSliceMS, bufferSizeMB);
}

void GfxDevice::SyncAsyncResourceUpload(TextureID, const AsyncUploadHandle& handle, int bufferSizeMB)
{
    if (GetGfxDeviceHooks().asyncUploadSync)
        GetGfxDeviceHooks().asyncUploadSync(handle, bufferSizeMB);
}

// ---------------------------------------------------------------- programs and shared objects

GpuProgram* GfxDevice::CreateGpuProgram(int programType, const char* source, void* output) { return CreateGpuProgramForType(programType, source, output); }

void GfxDevice::DestroyGpuProgram(GpuProgram* program) { delete program; }

void GfxDevice::ReleaseThreadSharedObject(ThreadSharedObject* object)
{
    if (object)
        object->Release();
}

void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const*, GpuProgramParameters* const*, const ShaderPropertySheet*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

// ---------------------------------------------------------------- render surfaces

GfxRenderSurface* GfxDevice::AllocRenderSurface(bool colorSurface)
{
    const size_t size = std::max(GetRenderSurfaceRecordSize(colorSurface), sizeof(GfxRenderSurface));
    void* memory = ORVAN_MALLOC(kMemGfxDevice, size);
    std::memset(memory, 0, size);
    GfxRenderSurface* s = new (memory) GfxRenderSurface;
    s->samples = 1;
    s->colorSurface = colorSurface;
    return s;
}

void GfxDevice::DeallocRenderSurface(GfxRenderSurface* surface) { FreeMemory(surface, kMemGfxDevice); }

void GfxDevice::CopyRenderSurfaceRecord(GfxRenderSurface* destination, const GfxRenderSurface* source)
{
    std::memcpy(static_cast<void*>(destination), source, std::max(GetRenderSurfaceRecordSize(source->colorSurface), sizeof(GfxRenderSurface)));
}

GfxRenderSurface* GfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dim,
                                                       int colorFormat, uint32_t createFlags)
{
    GfxRenderSurface* s = AllocRenderSurface(true);
    s->textureID = texture;
    s->width = width;
    s->height = height;
    s->samples = samples;
    s->depth = depth;
    s->dim = dim;
    s->flags = static_cast<int32_t>(createFlags);
    s->backBuffer = false;
    if (!CreateColorRenderSurfacePlatform(s, colorFormat))
        s->flags |= kSurfaceNoPlatformObject;
    return s;
}

GfxRenderSurface* GfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, TextureDimension dim, int depthFormat,
                                                       uint32_t createFlags)
{
    GfxRenderSurface* s = AllocRenderSurface(false);
    s->textureID = texture;
    s->width = width;
    s->height = height;
    s->samples = samples;
    s->depth = 1;
    s->dim = dim;
    s->flags = static_cast<int32_t>(createFlags);
    s->backBuffer = false;
    if (!CreateDepthRenderSurfacePlatform(s, depthFormat))
        s->flags |= kSurfaceNoPlatformObject;
    return s;
}

void GfxDevice::DestroyRenderSurface(GfxRenderSurface*& surface)
{
    if (!surface || surface->backBuffer)
        return;
    if (GfxDevice* main = GetUncheckedGfxDevice())
        main->CompletePendingFences();
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

int GfxDevice::GetCurrentTargetWidth() const
{
    const GfxRenderSurface* s = GetActiveRenderColorSurface(0);
    return s ? s->width : 0;
}

int GfxDevice::GetCurrentTargetHeight() const
{
    const GfxRenderSurface* s = GetActiveRenderColorSurface(0);
    return s ? s->height : 0;
}

void GfxDevice::SetBackBufferColorDepthSurface(GfxRenderSurface* color, GfxRenderSurface* depth)
{
    if (color && m_BackBufferColor)
    {
        CopyRenderSurfaceRecord(m_BackBufferColor, color);
        m_BackBufferColor->backBuffer = true;
    }
    if (depth && m_BackBufferDepth)
    {
        CopyRenderSurfaceRecord(m_BackBufferDepth, depth);
        m_BackBufferDepth->backBuffer = true;
    }
}

bool GfxDevice::IsRenderTextureSizeSupported(int width, int height) const
{
    const int max = GetGfxDeviceCaps().maxRenderTextureSize;
    return width <= max && height <= max;
}

GfxRenderSurface* GfxDevice::AliasRenderSurface(TextureID texture, GfxRenderSurface* surface)
{
    GfxRenderSurface* copy = AllocRenderSurface(surface->colorSurface);
    CopyRenderSurfaceRecord(copy, surface);
    const TextureID previous = copy->textureID;
    copy->textureID = texture;
    OnRenderSurfaceAliased(copy, previous);
    return copy;
}

// ---------------------------------------------------------------- textures

TextureID GfxDevice::CreateTextureID() { return CreateNewTextureID(); }

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension)
{
    if (TextureIdMap* map = GetTextureIdMap())
        map->Set(texture, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    if (TextureIdMap* map = GetTextureIdMap())
        map->Erase(texture);
}

int GfxDevice::CreateComputeBufferID() { return s_ComputeBufferIDCounter.fetch_add(1) + 1; }

// ---------------------------------------------------------------- frame state

void GfxDevice::ResetDynamicVBO(uint16_t frame) { GetDynamicVBO().NewFrame(frame); }

void GfxDevice::SaveStats()
{
    GfxDeviceStats::CopyFrameFigures(m_SavedStats, m_FrameStats);
    GfxDeviceStats::CopyMemoryFigures(m_SavedStats, m_FrameStats);
}

void GfxDevice::RestoreStats()
{
    GfxDeviceStats::CopyFrameFigures(m_FrameStats, m_SavedStats);
    GfxDeviceStats::CopyMemoryFigures(m_FrameStats, m_SavedStats);
}

void GfxDevice::SendPluginRenderEvent(int eventID) { RunPluginRenderEvents(eventID); }

void GfxDevice::InvokePluginRenderCallback(void (*callback)(int), int eventID)
{
    BeginPluginRendering();
    if (callback)
        callback(eventID);
    EndPluginRendering();
}

void GfxDevice::CopyStateFromClient(const GfxDevice& client)
{
    m_WorldMatrix = client.m_WorldMatrix;
    m_ProjectionMatrix = client.m_ProjectionMatrix;
    m_WorldViewMatrix = client.m_WorldViewMatrix;
    m_MatrixDirty = client.m_MatrixDirty;
    m_BuiltinValues = client.m_BuiltinValues;
    m_InsideFrame = client.m_InsideFrame;
    m_ActiveCubeFace = client.m_ActiveCubeFace;
    m_ActiveDepthSlice = client.m_ActiveDepthSlice;
    m_StereoEyeIndex = client.m_StereoEyeIndex;
    m_StereoMode = client.m_StereoMode;
    m_InvertProjection = client.m_InvertProjection;
    m_UserBackfaceMode = client.m_UserBackfaceMode;
    m_ForceCullMode = client.m_ForceCullMode;
    m_GlobalDepthBias = client.m_GlobalDepthBias;
    m_GlobalSlopeDepthBias = client.m_GlobalSlopeDepthBias;
}

void GfxDevice::ExecuteAsync(int count, void (*function)(GfxAsyncArgument*, void*), GfxAsyncArgument** arguments, void* userData,
                             const JobFence* fence)
{
    if (fence && !fence->IsNull())
        WaitForFence(*fence);
    for (int i = 0; i < count; ++i)
    {
        GfxAsyncArgument* argument = arguments[i];
        if (!argument)
            continue;
        argument->device = this;
        function(argument, userData);
        if (argument->release)
            argument->release(argument);
        else
            delete argument;
    }
}

// ---------------------------------------------------------------- base services

DynamicVBO& GfxDevice::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO = CreateDynamicVBO();
    return *m_DynamicVBO;
}

void GfxDevice::ReleaseDynamicVBO()
{
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
}

void GfxDevice::RegisterBuffer(GfxBuffer* buffer) { buffer->InsertInList(m_BufferLists[buffer->target == GfxBuffer::kIndex ? 1 : 0]); }

void GfxDevice::UnregisterBuffer(GfxBuffer* buffer)
{
    if (buffer)
        buffer->RemoveFromList();
}

void GfxDevice::ReleaseSharedResources()
{
    if (m_Immediate)
    {
        if (m_Immediate->vertexBuffer)
            DeleteBuffer(m_Immediate->vertexBuffer);
        if (m_Immediate->quadIndexBuffer)
            DeleteBuffer(m_Immediate->quadIndexBuffer);
        delete m_Immediate;
        m_Immediate = nullptr;
    }
    for (VertexBuffer*& b : m_DefaultVertexBuffers)
    {
        if (b)
            DeleteBuffer(b);
        b = nullptr;
    }
}

VertexBuffer* GfxDevice::GetDefaultVertexBuffer(int kind, int vertexCount)
{
    if (kind < 0 || kind > 1)
        return nullptr;
    VertexBuffer*& buffer = m_DefaultVertexBuffers[kind];
    if (!buffer)
        buffer = CreateVertexBuffer();
    if (!buffer)
        return nullptr;
    uint32_t n = vertexCount < 2 ? 1u : static_cast<uint32_t>(vertexCount);
    if (buffer->size < 8ull * n)
    {
        uint32_t p = 1;
        while (p < n)
            p <<= 1;
        n = p;
        static const uint8_t kElements[2][8] = {{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}};
        std::vector<uint8_t> data(8ull * n);
        for (uint32_t i = 0; i < n; ++i)
            std::memcpy(&data[8ull * i], kElements[kind], 8);
        UpdateBuffer(buffer, GfxBuffer::kStatic, 1, data.size(), data.data(), 0);
    }
    return buffer;
}

void GfxDevice::SetStereoEyeIndex(int eye)
{
    m_StereoEyeIndex = eye;
    m_BuiltinValues.vectors[kVecStereoEyeIndex].x = eye != 0 ? 1.0f : 0.0f;
}

void GfxDevice::ReloadResources(uint32_t flags)
{
    const GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    if ((flags & 4) && hooks.reloadAllTextures)
        hooks.reloadAllTextures();
    if (flags & 2)
        ErrorString("Cannot reload shaders on this platform");
    if (flags & 1)
    {
        // No render texture may stay active while their device objects go.
        if (hooks.setBackBufferActive)
            hooks.setBackBufferActive();
        if (hooks.releaseAllRenderTextures)
            hooks.releaseAllRenderTextures();
    }
}

RectInt GfxDevice::FlipRectY(const RectInt& rect, int targetHeight)
{
    RectInt r = rect;
    const int bottom = targetHeight - rect.y - rect.height;
    r.y = std::max(bottom, 0);
    r.height = std::max(std::max(bottom, targetHeight - rect.y) - r.y, 0);
    return r;
}
