#pragma once
// The abstract graphics device: every renderer, texture, mesh, shader and the
// canvas reach the graphics API only through these operations. The base
// holds the state that is the same for every back end (matrices, built-in
// shader values, overrides, statistics, immediate mode, geometry jobs and
// dynamic batches) and gives a default body to most operations.
#include <algorithm>
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class DynamicVBO;
class GpuProgram;
class GpuProgramParameters;
class ShaderPropertySheet;
class ThreadSharedObject;
struct GeometryJobTable;
struct DynamicBatchState;
struct ImmediateModeState;
struct JobFence;
struct GfxDeviceCaps;
struct ComputeKernelParam;
struct ComputeKernelResources;
struct ComputeResourceBindings;
struct AsyncUploadHandle;

// A texture entry of the built-in values: id (0 none), dimension, a third
// value the back ends give meaning to, and the built-in texture to fall back to.
struct BuiltinTextureEntry
{
    TextureID textureID = 0;
    int32_t dimension = 0;
    int32_t value = kTexDimAny;
    int32_t builtinFallback = -1;
};

struct BuiltinShaderValues
{
    Vector4f vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    BuiltinTextureEntry textures[kBuiltinTextureCount];

    BuiltinShaderValues();
    Vector4f& GetVector(int i) { return vectors[i]; }
    Matrix4x4f& GetMatrix(int i) { return matrices[i]; }
};

// Where the program bound for a stage wants each of the six object matrices.
struct BuiltinMatrixBinding
{
    int32_t index = -1;
    int16_t rowCount = 0;
    int16_t columnCount = 0;
    uint32_t constantBuffer = 0;
    bool columnArray = false;
};

// Job work for geometry jobs: writes into the output the device mapped for it.
struct GeometryJobOutput
{
    void* vertexPointer = nullptr;
    void* indexPointer = nullptr;
    uint32_t vertexSize = 0;   // bytes (direct jobs) or vertices (dynamic-VBO jobs)
    uint32_t indexSize = 0;
};
typedef void (*GeometryJobFunc)(void* jobData, GeometryJobOutput* output);

struct GeometryJobDescription
{
    uint32_t fenceId = 0;
    GeometryJobOutput* output = nullptr;
    void* jobData = nullptr;
    // Direct jobs.
    VertexBuffer* vertexBuffer = nullptr;
    uint32_t vertexOffset = 0, vertexSize = 0;
    IndexBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0, indexSize = 0;
    // Dynamic-VBO jobs.
    uint32_t vertexStride = 0, vertexCount = 0, indexCount = 0;
};

class GfxDevice;

// The device's stereo mode: one eye a pass, or both eyes in one.
enum GfxStereoMode
{
    kStereoModeOff = 0,
    kStereoModeSinglePass = 1,
};

// The argument record of ExecuteAsync: shared with the thread that queued it,
// told the device that runs it, released once run.
struct GfxAsyncArgument
{
    virtual ~GfxAsyncArgument() = default;
    GfxDevice* device = nullptr;
    void (*release)(GfxAsyncArgument* argument) = nullptr;   // none: deleted
};

class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // ---- lifetime and hooks
    virtual void InvalidateState();
    virtual void BeginPluginRendering() { InvalidateState(); }
    virtual void EndPluginRendering() { InvalidateState(); }
    virtual int GetContextLevel() const { return 0; }
    virtual void SetActiveTier(int tier);
    virtual void SetStateValue(int value) { m_StateValue7 = value; }
    virtual void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool enable);
    virtual void BlendBarrier() {}

    // ---- render-state objects
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetStateFlag(int value) { m_StateValue19 = value; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetForceCullMode(int cullMode) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;

    // ---- transforms
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);
    virtual void SetViewMatrix(const Matrix4x4f& matrix);
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);
    virtual void UpdateViewProjectionMatrix();
    virtual const Matrix4x4f& GetWorldViewMatrix();
    virtual const Matrix4x4f& GetWorldMatrix() const { return m_WorldMatrix; }
    virtual const Matrix4x4f& GetViewMatrix() const { return m_BuiltinValues.matrices[kMatView]; }
    virtual const Matrix4x4f& GetProjectionMatrix() const { return m_ProjectionMatrix; }
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const { return m_BuiltinValues.matrices[kMatProjection]; }
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool usesMinusOneToOneDepth, bool invertY) const;
    virtual void SetInvertWinding(bool invert) = 0;
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() const = 0;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual RectInt GetScissorRect() const = 0;

    // ---- textures and shaders
    virtual void SetTextures(ShaderStage stage, int count, const GfxTextureParam* textures) = 0;
    // shadowSamplingMode: 0 compare depths, 1 raw depth, 2 leave the device's setting alone.
    virtual void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMap,
                                  int colorSpace, int shadowSamplingMode = 2) = 0;
    virtual void ApplyShaderProperties(const ShaderPropertySheet& sheet) = 0;
    virtual void ApplyShaderPropertiesShared(const ShaderPropertySheet& sheet) { ApplyShaderProperties(sheet); }
    virtual GpuProgram* CreateGpuProgram(int programType, const char* source, void* output);
    virtual void SetShadersMainThread(GpuProgram* const* programs, GpuProgramParameters* const* params, const ShaderPropertySheet* sheet) = 0;
    virtual bool IsShaderActive(ShaderStage stage) const = 0;
    virtual void DestroyGpuProgramParameters(GpuProgramParameters* params) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program);
    virtual void UpdateConstantBuffer(int id, size_t size, const void* data) { (void)id, (void)size, (void)data; }

    // ---- buffers and drawing
    virtual IndexBuffer* CreateIndexBuffer() { return nullptr; }
    virtual VertexBuffer* CreateVertexBuffer() { return nullptr; }
    virtual void UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags)
    {
        (void)buffer, (void)usage, (void)mode, (void)size, (void)data, (void)flags;
    }
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
    {
        (void)buffer, (void)offset, (void)size;
        return nullptr;
    }
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) { (void)buffer, (void)bytesWritten; }
    virtual void DeleteBuffer(GfxBuffer* buffer) { (void)buffer; }
    virtual VertexDeclaration* GetVertexDeclaration(const ChannelLayout& layout)
    {
        (void)layout;
        return nullptr;
    }
    virtual void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                             int rangeCount, VertexDeclaration* declaration, const ChannelAssignments& channels)
    {
        (void)indexBuffer, (void)streams, (void)streamCount, (void)ranges, (void)rangeCount, (void)declaration, (void)channels;
    }
    virtual void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobDescription* jobs, int count);
    virtual void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobDescription* jobs, int count, GfxPrimitiveType topology,
                                                struct DynamicVBOChunkHandle* chunkOut);
    virtual void SyncGeometryJobFence(uint32_t fenceId);
    virtual void WaitOnAllGeometryJobs();
    virtual void CompletePendingFences();
    virtual void BeginDynamicBatch(const ChannelAssignments& assignments, uint32_t channelMask, size_t stride, VertexDeclaration* declaration,
                                   size_t vertexBudget, size_t indexBudget, GfxPrimitiveType topology);
    // Positions (and normals, tangents when the flags say so) of vertexCount vertices
    // from firstVertex are transformed into the batch; indices are rebased.
    virtual void AddToDynamicBatch(const Matrix4x4f& matrix, const void* vertices, size_t stride, uint32_t firstVertex, uint32_t vertexCount,
                                   const uint16_t* indices, uint32_t indexCount, uint32_t transformFlags);
    virtual void EndDynamicBatch(int transformType);
    virtual void AddSetPassCall() { ++m_FrameStats.setPassCalls; }
    virtual void ReleaseSharedMeshData(ThreadSharedObject* object) { ReleaseThreadSharedObject(object); }
    virtual void ReleaseSharedTextureData(ThreadSharedObject* object) { ReleaseThreadSharedObject(object); }
    virtual void ReleaseThreadSharedObject(ThreadSharedObject* object);
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() { return nullptr; }
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) { (void)buffer; }
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int count) { (void)buffer, (void)bones, (void)count; }
    virtual void SkinOnGPU(const void* skinJob, VertexBuffer* destination, GPUSkinPoseBuffer* pose) { (void)skinJob, (void)destination, (void)pose; }

    // ---- render targets and surfaces
    virtual void SetRenderTargets(const RenderTargetSetup& setup) = 0;
    virtual GfxRenderSurface* CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, TextureDimension dim,
                                                        int colorFormat, uint32_t createFlags);
    virtual GfxRenderSurface* CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, TextureDimension dim, int depthFormat,
                                                        uint32_t createFlags);
    virtual void DestroyRenderSurface(GfxRenderSurface*& surface);
    virtual void ResolveColorSurface(GfxRenderSurface* source, GfxRenderSurface* destination) = 0;
    virtual void ResolveDepthIntoTexture(GfxRenderSurface* color, GfxRenderSurface* depth) { (void)color, (void)depth; }
    virtual void DiscardContents(GfxRenderSurface*& surface) = 0;
    virtual void IgnoreNextUnresolveOnActiveTargets() {}
    virtual void IgnoreNextUnresolveOnSurface(GfxRenderSurface* surface) { (void)surface; }
    virtual GfxRenderSurface* GetActiveRenderColorSurface(int index) const = 0;
    virtual GfxRenderSurface* GetActiveRenderDepthSurface() const = 0;
    virtual int GetActiveRenderTargetCount() const = 0;
    virtual int GetCurrentTargetWidth() const;
    virtual int GetCurrentTargetHeight() const;
    virtual GfxRenderSurface* GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual GfxRenderSurface* GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    virtual void SetBackBufferColorDepthSurface(GfxRenderSurface* color, GfxRenderSurface* depth);
    virtual size_t GetRenderSurfaceRecordSize(bool colorSurface) const = 0;
    virtual GfxRenderSurface* AllocRenderSurface(bool colorSurface);
    virtual void DeallocRenderSurface(GfxRenderSurface* surface);
    virtual bool CreateColorRenderSurfacePlatform(GfxRenderSurface* surface, int colorFormat) = 0;
    virtual bool CreateDepthRenderSurfacePlatform(GfxRenderSurface* surface, int depthFormat) = 0;
    virtual void DestroyRenderSurfacePlatform(GfxRenderSurface* surface) = 0;
    virtual void CopyRenderSurfaceRecord(GfxRenderSurface* destination, const GfxRenderSurface* source);
    virtual void OnRenderSurfaceAliased(GfxRenderSurface* surface, TextureID previous) { (void)surface, (void)previous; }
    virtual bool IsRenderTextureSizeSupported(int width, int height) const;
    virtual void SetRenderSurfaceStoreAction(GfxRenderSurface* surface, int action, uint32_t flags) = 0;

    // ---- texture ids and textures
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture) { (void)texture; }
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dim);
    virtual void UnregisterNativeTexture(TextureID texture);
    // Deletes a native texture someone else made, which the device may hold bound; false when the
    // device leaves that to the caller.
    virtual bool DeleteNativeTexture(intptr_t nativeTexture)
    {
        (void)nativeTexture;
        return false;
    }
    virtual void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, size_t size, int width, int height, int format,
                                 int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y, int width, int height,
                                        int format, int colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int cubeSize, int format, int mipCount,
                                   uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth, int format, int mipCount,
                                 uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    virtual void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t size, int width, int height, int slices, int format,
                                      int mipCount, uint32_t uploadFlags, int colorSpace)
    {
        (void)texture, (void)data, (void)size, (void)width, (void)height, (void)slices, (void)format, (void)mipCount, (void)uploadFlags,
            (void)colorSpace;
    }
    virtual void CopyTexture(TextureID source, TextureID destination) { (void)source, (void)destination; }
    virtual void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, TextureID destination, int destinationElement,
                                    int destinationMip)
    {
        (void)source, (void)sourceElement, (void)sourceMip, (void)destination, (void)destinationElement, (void)destinationMip;
    }
    virtual void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height,
                                   TextureID destination, int destinationElement, int destinationMip, int destinationX, int destinationY)
    {
        (void)source, (void)sourceElement, (void)sourceMip, (void)sourceX, (void)sourceY, (void)width, (void)height, (void)destination,
            (void)destinationElement, (void)destinationMip, (void)destinationX, (void)destinationY;
    }
    virtual void CreateTextureStorage(TextureID texture, TextureDimension dim, int width, int height, int format, uint32_t flags, int32_t out[2])
    {
        (void)texture, (void)dim, (void)width, (void)height, (void)format, (void)flags;
        out[0] = out[1] = 1;
    }
    virtual void UploadTextureStorage(TextureID texture, const RectInt& region, const void* data) { (void)texture, (void)region, (void)data; }

    // ---- frame and device state
    virtual bool IsReadyToRender() const = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentBackBuffer() = 0;
    virtual void PresentFrame() { PresentBackBuffer(); }
    virtual void ResetDynamicVBO(uint16_t frame);
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState() { return true; }
    virtual void ResetInvalidState() {}
    virtual void FlushCommands() {}
    virtual void FinishCommands() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t fence) { (void)fence; }
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}
    virtual void ImmediateShape(int shape, float x, float y, float z, float size);
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);
    virtual void ImmediateBegin(GfxPrimitiveType type, const ChannelAssignments* assignments);
    virtual void ImmediateEnd();
    virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(void* image, int x, int y, int width, int height, int destX, int destY) = 0;
    virtual void GrabIntoRenderTexture(GfxRenderSurface* color, GfxRenderSurface* depth, int x, int y, int width, int height) = 0;
    virtual void BeforeDrawCall() = 0;
    virtual void AfterDrawCall() {}
    // Makes the platform context (1: the device's first, master context) the one the device renders with.
    virtual void RestoreContextState(uint64_t context) { (void)context; }
    virtual void ResetFrameStats() { m_FrameStats.ResetFrame(); }
    virtual void BeginFrameStats() { m_FrameStats.BeginTiming(); }
    virtual void EndFrameStats() { m_FrameStats.EndTiming(); }
    virtual void SaveStats();
    virtual void RestoreStats();
    virtual void SynchronizeStats() {}
    virtual void SetGlobalDepthBias(float bias, float slopeBias)
    {
        m_GlobalDepthBias = bias;
        m_GlobalSlopeDepthBias = slopeBias;
    }
    virtual void SetTextureName(TextureID texture, const char* name) { (void)texture, (void)name; }
    virtual void SetRenderSurfaceName(GfxRenderSurface* surface, const char* name) { (void)surface, (void)name; }
    virtual void SetBufferName(GfxBuffer* buffer, const char* name) { (void)buffer, (void)name; }
    virtual void SetGpuProgramName(GpuProgram* program, const char* name) { (void)program, (void)name; }
    virtual void RecreateDeviceState() = 0;
    virtual void KickCommandQueue() {}
    virtual int GetDefaultRenderTextureFormat() const { return 0; }
    virtual int GetDefaultHDRRenderTextureFormat() const { return 2; }
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual intptr_t GetNativeTexturePointer(TextureID texture)
    {
        (void)texture;
        return 0;
    }
    virtual void* GetNativeRenderSurfacePointer(GfxRenderSurface* surface) { return surface; }
    // Draws the texture over the whole of a platform framebuffer of that size (the screen blit of a
    // lower-resolution rendering target); false when this device has no such blit.
    virtual bool BlitToNativeFramebuffer(TextureID texture, uint32_t framebuffer, int width, int height)
    {
        (void)texture, (void)framebuffer, (void)width, (void)height;
        return false;
    }
    virtual void SendPluginRenderEvent(int eventID);
    virtual void InvokePluginRenderCallback(void (*callback)(int), int eventID);

    // ---- compute and random-write targets
    virtual int CreateComputeBufferID();
    virtual void FreeComputeBufferID(int id) { (void)id; }
    virtual void SetComputeBufferData(int id, const void* data, size_t size) { (void)id, (void)data, (void)size; }
    virtual void GetComputeBufferData(int id, void* destination, size_t size) { (void)id, (void)destination, (void)size; }
    virtual void SetComputeBufferCounterValue(int id, uint32_t value) { (void)id, (void)value; }
    virtual void CopyComputeBufferCount(int source, int destination, uint32_t offset) { (void)source, (void)destination, (void)offset; }
    virtual void SetRandomWriteTargetTexture(int index, TextureID texture) { (void)index, (void)texture; }
    virtual void SetRandomWriteTargetBuffer(int index, int buffer) { (void)index, (void)buffer; }
    virtual void ClearRandomWriteTargets() {}
    virtual bool HasRandomWriteTargets() const { return false; }
    virtual void* CreateComputeProgram(const uint8_t* code, size_t size)
    {
        (void)code, (void)size;
        return nullptr;
    }
    virtual void DestroyComputeProgram(void*& program) { (void)program; }
    // Reads the kernel's thread-group size, uniforms, blocks, images, samplers and storage buffers;
    // updateOnly keeps the entries and refreshes their bindings.
    virtual void ResolveComputeProgramResources(void* program, ComputeKernelResources& kernel, bool updateOnly) { (void)program, (void)kernel, (void)updateOnly; }
    virtual void CreateComputeConstantBuffers(int count, const uint32_t* sizes, int* ids)
    {
        for (int i = 0; i < count; ++i)
            ids[i] = 0;
        (void)sizes;
    }
    virtual void DestroyComputeConstantBuffers(int count, int* ids) { (void)count, (void)ids; }
    virtual void CreateComputeBuffer(int id, uint64_t count, uint64_t stride, uint32_t flags) { (void)id, (void)count, (void)stride, (void)flags; }
    virtual void DestroyComputeBuffer(int id) { (void)id; }
    // The uniform is one of the kernel's (ResolveComputeProgramResources).
    virtual void SetComputeUniform(void* program, const ComputeKernelParam& uniform, size_t byteSize, const void* data)
    {
        (void)program, (void)uniform, (void)byteSize, (void)data;
    }
    // ids[i] names a constant buffer; bit i of dirtyMask asks for its sizes[i] bytes at data + offsets[i]; bindings < 0 skip it.
    virtual void UpdateComputeConstantBuffers(int count, const int* ids, uint32_t dirtyMask, const uint8_t* data, const uint32_t* sizes,
                                              const uint32_t* offsets, const int* bindings)
    {
        (void)count, (void)ids, (void)dirtyMask, (void)data, (void)sizes, (void)offsets, (void)bindings;
    }
    virtual void UpdateComputeResources(const ComputeResourceBindings& resources) { (void)resources; }
    virtual void DispatchComputeProgram(void* program, int x, int y, int z) { (void)program, (void)x, (void)y, (void)z; }
    virtual void DispatchComputeProgramIndirect(void* program, int argumentBuffer, uint32_t offset) { (void)program, (void)argumentBuffer, (void)offset; }
    virtual void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) { (void)topology, (void)vertexCount, (void)instanceCount; }
    virtual void DrawProceduralIndirect(GfxPrimitiveType topology, int argumentBuffer, uint32_t offset)
    {
        (void)topology, (void)argumentBuffer, (void)offset;
    }

    // ---- stereo, displays and asynchronous work
    virtual void SetStereoTarget(int eye) { (void)eye; }
    // kStereoModeSinglePass while a stereo camera draws both eyes in one pass; what the
    // occlusion mask and the command buffers' temporaries read.
    virtual void SetStereoMode(int mode) { m_StereoMode = mode; }
    virtual bool QueryBoolState() { return true; }
    virtual uint32_t GetRenderTargetKeyValue(const void* descriptor)
    {
        (void)descriptor;
        return 0;
    }
    virtual int QueryIntState() { return 0; }
    virtual int SetActiveDisplay(int index)
    {
        (void)index;
        return 0;
    }
    virtual bool DefersFenceCompletion() const { return false; }
    // Streamed texture uploads: a time slice of the upload queue (the player loop and the loader
    // call it), and a wait that pumps the queue until the handle's upload has finished.
    virtual void AsyncResourceUpload(int timeSliceMS, int bufferSizeMB);
    virtual void SyncAsyncResourceUpload(TextureID texture, const AsyncUploadHandle& handle, int bufferSizeMB);
    virtual void CopyStateFromClient(const GfxDevice& client);
    // Waits for the fence, then runs function(argument, userData) for each argument in order.
    virtual void ExecuteAsync(int count, void (*function)(GfxAsyncArgument* argument, void* userData), GfxAsyncArgument** arguments, void* userData,
                              const JobFence* fence);
    virtual DynamicVBO* CreateDynamicVBO() = 0;

    // ---- non-virtual services of the base
    // A fence id for a geometry job (live until synchronised).
    uint32_t AllocateGeometryJobFence();
    // For a device that stands in front of this one: its own fence pool hands out the
    // ids, this device completes the job slot an id names.
    bool ReleaseGeometryJobFence(uint32_t fenceId);
    void ReleaseAllGeometryJobFences();
    void CompleteGeometryJobSlot(uint32_t fenceId);
    DynamicVBO& GetDynamicVBO();
    DynamicVBO* GetDynamicVBOIfExists() const { return m_DynamicVBO; }
    void ReleaseDynamicVBO();
    void RegisterBuffer(GfxBuffer* buffer);
    void UnregisterBuffer(GfxBuffer* buffer);
    void ReleaseSharedResources();
    VertexBuffer* GetDefaultVertexBuffer(int kind, int vertexCount);
    GfxRenderSurface* AliasRenderSurface(TextureID texture, GfxRenderSurface* surface);
    void SetStereoEyeIndex(int eye);
    // 4: reload textures, 2: (not on this platform), 1: release render textures; in that order.
    void ReloadResources(uint32_t flags);
    static RectInt FlipRectY(const RectInt& rect, int targetHeight);

    int GetRenderer() const { return m_Renderer; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsThreadable() const { return m_IsThreadable; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjection; }
    bool GetUserBackfaceMode() const { return m_UserBackfaceMode; }
    int GetForceCullMode() const { return m_ForceCullMode; }
    float GetGlobalDepthBias() const { return m_GlobalDepthBias; }
    float GetGlobalSlopeDepthBias() const { return m_GlobalSlopeDepthBias; }
    uint32_t GetMatrixDirtyFlags() const { return m_MatrixDirty; }
    GfxDeviceStats& GetFrameStats() { return m_FrameStats; }
    // Bytes held by textures the device uploaded and by render textures made on it; a device
    // that hands its work to another reports that one's textures.
    virtual int64_t GetTextureMemoryBytes() const { return m_TextureMemoryBytes.load(std::memory_order_relaxed); }
    int64_t GetRenderTextureMemoryBytes() const { return m_RenderTextureMemoryBytes.load(std::memory_order_relaxed); }
    int64_t GetTextureMemoryInUse() const { return GetTextureMemoryBytes() + GetRenderTextureMemoryBytes(); }
    // Neither counter goes below 0: a texture made on an earlier device may be released on this one.
    void AddTextureMemory(int64_t bytes) { AddMemoryCounter(m_TextureMemoryBytes, bytes); }
    void AddRenderTextureMemory(int64_t bytes) { AddMemoryCounter(m_RenderTextureMemoryBytes, bytes); }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }
    BuiltinShaderValues& GetBuiltinValues() { return m_BuiltinValues; }
    const BuiltinShaderValues& GetBuiltinValues() const { return m_BuiltinValues; }
    const BuiltinMatrixBinding* GetStageMatrixBindings(int stage) const { return m_StageMatrixBindings[stage]; }
    void SetStageMatrixBindings(int stage, const BuiltinMatrixBinding* bindings)
    {
        m_StageMatrixBindings[stage] = bindings ? bindings : m_DefaultMatrixBindings;
    }
    GfxBuffer* GetBufferListHead(int kind) const { return m_BufferLists[kind]; }
    int GetStereoEyeIndex() const { return m_StereoEyeIndex; }
    int GetStereoMode() const { return m_StereoMode; }
    bool IsSinglePassStereo() const { return m_StereoMode == kStereoModeSinglePass; }
    int GetActiveCubeFace() const { return m_ActiveCubeFace; }
    int GetActiveDepthSlice() const { return m_ActiveDepthSlice; }
    void SetActiveCubeFaceAndSlice(int face, int slice)
    {
        m_ActiveCubeFace = face;
        m_ActiveDepthSlice = slice;
    }

    enum MatrixDirtyBits : uint32_t
    {
        kWorldDirty = 1,
        kViewDirty = 2,
        kProjectionDirty = 4,
    };

protected:
    // Set by back ends: the renderer code, the threadable flag, the frame flag.
    int m_Renderer = kGfxRendererNull;
    bool m_InsideFrame = false;
    bool m_SecondFrameFlag = false;
    bool m_IsThreadable = false;
    bool m_InvertProjection = false;
    bool m_UserBackfaceMode = false;
    int m_ForceCullMode = -1;
    int m_StateValue7 = 0;
    int m_StateValue19 = 0;
    int m_MetalValue = 0;
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;

    BuiltinShaderValues m_BuiltinValues;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldViewMatrix;
    uint32_t m_MatrixDirty = 0;
    GfxDeviceStats m_FrameStats;
    GfxDeviceStats m_SavedStats;
    std::atomic<int64_t> m_TextureMemoryBytes{0};
    std::atomic<int64_t> m_RenderTextureMemoryBytes{0};
    static void AddMemoryCounter(std::atomic<int64_t>& counter, int64_t bytes)
    {
        int64_t old = counter.load(std::memory_order_relaxed);
        while (!counter.compare_exchange_weak(old, std::max<int64_t>(0, old + bytes), std::memory_order_relaxed))
        {
        }
    }

    int m_ActiveCubeFace = -1;
    int m_ActiveDepthSlice = 0;
    int m_StereoEyeIndex = 0;
    int m_StereoMode = 0;

    VertexBuffer* m_DefaultVertexBuffers[2] = {nullptr, nullptr};
    const BuiltinMatrixBinding* m_StageMatrixBindings[kShaderStageCount];
    BuiltinMatrixBinding m_DefaultMatrixBindings[kBuiltinObjectMatrixCount];

    GfxRenderSurface* m_BackBufferColor = nullptr;
    GfxRenderSurface* m_BackBufferDepth = nullptr;

    ImmediateModeState* m_Immediate = nullptr;
    GeometryJobTable* m_GeometryJobs = nullptr;
    DynamicVBO* m_DynamicVBO = nullptr;
    GfxBuffer* m_BufferLists[2] = {nullptr, nullptr};
    DynamicBatchState* m_DynamicBatch = nullptr;

private:
    void FlushImmediate();
    bool StartImmediateWrite();
};

// The base of the two API devices.
class GfxThreadableDevice : public GfxDevice
{
public:
    GfxThreadableDevice() { m_IsThreadable = true; }
    void SetShadersMainThread(GpuProgram* const* programs, GpuProgramParameters* const* params, const ShaderPropertySheet* sheet) override;
    virtual void OnAttachedToClient() {}
    virtual void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* params, const uint8_t* const* paramsBuffer) = 0;
};

// Texture ids are handed out from 11 and never reused; any thread may ask.
TextureID CreateNewTextureID();
