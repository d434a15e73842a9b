#pragma once
// The recording graphics device. It stands in front of a real device and
// forwards every operation either as a command appended to a stream, which the
// worker replays on its own thread, or as a direct call on the real device.
// Questions about state it answers itself from copies it keeps; objects the
// worker makes later are handed out at once as proxies; where a result or a
// rendezvous is needed it waits for the worker.
#include <cstdint>
#include <thread>

#include "Runtime/Core/Threads/StreamRingBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandCodes.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"

class ThreadedDisplayList;
class ThreadedVertexDeclarationCache;

struct RecordingContext
{
    RecordingContext();
    ~RecordingContext();
    void Reset();
    void ClearFlags();

    StreamRingBuffer* stream;
    DisplayListPatchSet patches;
    bool rejected = false;
    bool hasShaderState = false;
    bool stageFlags[kShaderStageCount] = {};
    int32_t stateWord = 0;
};

class GfxDeviceClient : public GfxThreadableDevice
{
public:
    static constexpr uint32_t kRingSize = 8388608;
    static constexpr uint32_t kStreamChunk = 4096;
    static constexpr int kMaxDisplayListDepth = 4;

    GfxDeviceClient(bool threaded, uint32_t flags);
    ~GfxDeviceClient() override;

    void SetRealGfxDevice(GfxDevice* device);
    GfxDevice* GetRealDevice() const { return m_Real; }
    uint32_t GetCreationFlags() const { return m_Flags; }
    GfxDeviceWorker& GetWorker() { return *m_Worker; }
    bool IsThreaded() const { return m_Threaded; }
    bool IsRecording() const { return m_Recording; }
    int GetRecordingDepth() const { return m_RecordingDepth; }
    bool IsRecordingDisplayList() const { return m_SecondFrameFlag; }
    StreamRingBuffer* GetCurrentStream() const { return m_Stream; }
    RecordingContext& GetCurrentContext() { return *m_Context; }
    uint32_t GetLastCPUFence() const { return m_LastFence; }
    void SetLastCPUFence(uint32_t fence) { m_LastFence = fence; }
    uint32_t GetPresentCount() const { return m_PresentCount; }
    bool IsPresentPending() const { return m_PresentPending; }
    int GetOwnershipDepth() const { return m_OwnershipDepth; }
    // Seconds this thread spent blocked on a full ring since the frame's statistics began.
    double GetWriteWaitSeconds() const { return m_WriteWaitSeconds; }
    size_t GetStateRecordCount() const { return m_BlendStates.Size() + m_DepthStates.Size() + m_StencilStates.Size() + m_RasterStates.Size(); }
    // The back-buffer records this device gave out.
    ClientRenderSurface* GetClientBackBufferColor() const { return static_cast<ClientRenderSurface*>(m_BackBufferColor); }
    ClientRenderSurface* GetClientBackBufferDepth() const { return static_cast<ClientRenderSurface*>(m_BackBufferDepth); }
    // Whether commands go to a stream now (threaded with the worker owning the device, or a display list).
    bool WritesCommands() const { return m_Recording; }

    virtual bool BeginRecording();
    virtual bool EndRecording(ThreadedDisplayList** list, const ShaderPropertySheet* patchSource);
    void SetActiveShaderStages(const bool stages[kShaderStageCount]);

    // Writing commands; used by the display lists and the dynamic buffer too.
    void WriteCommand(GfxCommandCode code);
    template <class T>
    void Put(const T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
            m_Stream->WriteValue<uint32_t>(value ? 1u : 0u);
        else
            m_Stream->WriteValue<T>(value);
    }
    void PutBytes(const void* data, size_t size, uint32_t alignment = 4);
    // The busiest commands write their payload as one unit (one placing instead of one
    // per field); a payload of varying size is preceded by its length. Reader and
    // writer must take the same units, or a wrap at the ring's end would part them.
    uint8_t* WritePacked(GfxCommandCode code, size_t payloadBytes);
    uint8_t* WritePackedSized(GfxCommandCode code, size_t payloadBytes);
    void PutName(const char* name);
    void Submit() { m_Stream->CommitWrite(); }
    void WriteBufferData(const void* data, size_t size, bool pointerForm);
    void WriteStreamed(const void* data, size_t size);
    void Reject() { m_Context->rejected = true; }
    // Whether a block of this size can be placed whole in the current stream; when not,
    // the operation is reported and the caller writes nothing of its command.
    // The limits are multiples of 4, so a size within one is within it rounded up.
    bool FitsOneBlock(size_t bytes, const char* operation) const { return bytes <= BlockLimit() || RefuseBlock(bytes, operation); }
    // The ring holds no block larger than itself; a list's growable stream has 32-bit positions.
    size_t BlockLimit() const { return m_Stream->GetMode() == StreamRingBuffer::kModeThreaded ? m_Stream->GetBufferSize() : size_t(0x7FFFFFF0); }
    bool RefuseBlock(size_t bytes, const char* operation) const;
    // Data a display list holds in place must fit one block of its stream; live data past
    // half the ring is streamed instead, and the pointer form carries no bytes.
    bool DataFits(size_t bytes, bool pointerForm, const char* operation) const
    {
        return pointerForm || !IsRecordingDisplayList() || FitsOneBlock(bytes, operation);
    }

    // ---- operations
    void InvalidateState() override;
    void BeginPluginRendering() override {}
    void EndPluginRendering() override {}
    int GetContextLevel() const override;
    // Textures are uploaded by the worker's device.
    int64_t GetTextureMemoryBytes() const override { return m_Real ? m_Real->GetTextureMemoryBytes() : GfxDevice::GetTextureMemoryBytes(); }
    void SetStateValue(int value) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void BlendBarrier() override;

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetStateFlag(int value) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void SetInvertWinding(bool invert) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorState == 1; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    void SetTextures(ShaderStage stage, int count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMap, int colorSpace,
                          int shadowSamplingMode = 2) override;
    void ApplyShaderProperties(const ShaderPropertySheet& sheet) override;
    void ApplyShaderPropertiesShared(const ShaderPropertySheet& sheet) override;
    GpuProgram* CreateGpuProgram(int programType, const char* source, void* output) override;
    void SetShadersMainThread(GpuProgram* const* programs, GpuProgramParameters* const* params, const ShaderPropertySheet* sheet) override;
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* params, const uint8_t* const* paramsBuffer) override;
    bool IsShaderActive(ShaderStage stage) const override;
    void DestroyGpuProgramParameters(GpuProgramParameters* params) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void UpdateConstantBuffer(int id, size_t size, const void* data) override;

    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const ChannelLayout& layout) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration, const ChannelAssignments& channels) override;
    void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobDescription* jobs, int count) override;
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const GeometryJobDescription* jobs, int count, GfxPrimitiveType topology,
                                        DynamicVBOChunkHandle* chunkOut) override;
    void SyncGeometryJobFence(uint32_t fenceId) override;
    void WaitOnAllGeometryJobs() override;
    void BeginDynamicBatch(const ChannelAssignments& assignments, uint32_t channelMask, size_t stride, VertexDeclaration* declaration, size_t vertexBudget,
                           size_t indexBudget, GfxPrimitiveType topology) override;
    void AddToDynamicBatch(const Matrix4x4f& matrix, const void* vertices, size_t stride, uint32_t firstVertex, uint32_t vertexCount,
                           const uint16_t* indices, uint32_t indexCount, uint32_t transformFlags) override;
    void EndDynamicBatch(int transformType) override;
    void AddSetPassCall() override;
    void ReleaseSharedMeshData(ThreadSharedObject* object) override;
    void ReleaseSharedTextureData(ThreadSharedObject* object) override;
    void ReleaseThreadSharedObject(ThreadSharedObject* object) override;
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int count) override;
    void SkinOnGPU(const void* skinJob, VertexBuffer* destination, GPUSkinPoseBuffer* pose) override;

    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(GfxRenderSurface* source, GfxRenderSurface* destination) override;
    void ResolveDepthIntoTexture(GfxRenderSurface* color, GfxRenderSurface* depth) override;
    void DiscardContents(GfxRenderSurface*& surface) override;
    void IgnoreNextUnresolveOnActiveTargets() override {}
    void IgnoreNextUnresolveOnSurface(GfxRenderSurface*) override {}
    GfxRenderSurface* GetActiveRenderColorSurface(int index) const override;
    GfxRenderSurface* GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    int GetCurrentTargetWidth() const override;
    int GetCurrentTargetHeight() const override;
    void SetBackBufferColorDepthSurface(GfxRenderSurface* color, GfxRenderSurface* depth) override;
    size_t GetRenderSurfaceRecordSize(bool) const override { return sizeof(ClientRenderSurface); }
    GfxRenderSurface* AllocRenderSurface(bool colorSurface) override;
    void DeallocRenderSurface(GfxRenderSurface* surface) override;
    bool CreateColorRenderSurfacePlatform(GfxRenderSurface* surface, int colorFormat) override;
    bool CreateDepthRenderSurfacePlatform(GfxRenderSurface* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(GfxRenderSurface* surface) override;
    void CopyRenderSurfaceRecord(GfxRenderSurface* destination, const GfxRenderSurface* source) override;
    void OnRenderSurfaceAliased(GfxRenderSurface* surface, TextureID previous) override;
    bool IsRenderTextureSizeSupported(int width, int height) const override;
    void SetRenderSurfaceStoreAction(GfxRenderSurface* surface, int action, uint32_t flags) override;

    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dim) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, size_t size, int width, int height, int format, int mipCount,
                         uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y, int width, int height, int format,
                                int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int cubeSize, int format, int mipCount,
                           uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth, int format, int mipCount,
                         uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t size, int width, int height, int slices, int format, int mipCount,
                              uint32_t uploadFlags, int colorSpace) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, TextureID destination, int destinationElement, int destinationMip) override;
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height, TextureID destination,
                           int destinationElement, int destinationMip, int destinationX, int destinationY) override;
    void CreateTextureStorage(TextureID texture, TextureDimension dim, int width, int height, int format, uint32_t flags, int32_t out[2]) override;
    void UploadTextureStorage(TextureID texture, const RectInt& region, const void* data) override;

    bool IsReadyToRender() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentBackBuffer() override { PresentFrame(); }
    void PresentFrame() override;
    void ResetDynamicVBO(uint16_t frame) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ResetInvalidState() override;
    void FlushCommands() override;
    void FinishCommands() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssignments* assignments) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(void* image, int x, int y, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(GfxRenderSurface* color, GfxRenderSurface* depth, int x, int y, int width, int height) override;
    void BeforeDrawCall() override {}
    void RestoreContextState(uint64_t context) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(GfxRenderSurface* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void RecreateDeviceState() override {}
    void KickCommandQueue() override;
    int GetDefaultRenderTextureFormat() const override;
    int GetDefaultHDRRenderTextureFormat() const override;
    void* GetNativeGfxDevice() override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    void* GetNativeRenderSurfacePointer(GfxRenderSurface* surface) override { return RealSurface(surface); }
    bool BlitToNativeFramebuffer(TextureID texture, uint32_t framebuffer, int width, int height) override;
    bool DeleteNativeTexture(intptr_t nativeTexture) override;
    void SendPluginRenderEvent(int eventID) override;
    void InvokePluginRenderCallback(void (*callback)(int), int eventID) override;

    void SetComputeBufferData(int id, const void* data, size_t size) override;
    void GetComputeBufferData(int id, void* destination, size_t size) override;
    void SetComputeBufferCounterValue(int id, uint32_t value) override;
    void CopyComputeBufferCount(int source, int destination, uint32_t offset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, int buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override;
    void* CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(void*& program) override;
    void ResolveComputeProgramResources(void* program, ComputeKernelResources& kernel, bool updateOnly) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, int* ids) override;
    void DestroyComputeConstantBuffers(int count, int* ids) override;
    void CreateComputeBuffer(int id, uint64_t count, uint64_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(int id) override;
    void UpdateComputeConstantBuffers(int count, const int* ids, uint32_t dirtyMask, const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindings) override;
    void UpdateComputeResources(const ComputeResourceBindings& resources) override;
    void DispatchComputeProgram(void* program, int x, int y, int z) override;
    void DispatchComputeProgramIndirect(void* program, int argumentBuffer, uint32_t offset) override;
    void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(GfxPrimitiveType topology, int argumentBuffer, uint32_t offset) override;

    void SetStereoTarget(int eye) override;
    void SetStereoMode(int mode) override;
    bool QueryBoolState() override;
    uint32_t GetRenderTargetKeyValue(const void*) override { return m_RenderTargetKey; }
    int SetActiveDisplay(int index) override;
    void AsyncResourceUpload(int timeSliceMS, int bufferSizeMB) override;
    void SyncAsyncResourceUpload(TextureID texture, const AsyncUploadHandle& handle, int bufferSizeMB) override;
    void CopyStateFromClient(const GfxDevice& client) override;
    DynamicVBO* CreateDynamicVBO() override;

private:
    void ResetMatrices();
    void CheckTargetSizes();
    // Worker-run operations called while the main thread owns the real device are a
    // caller error: reported to the misuse handler, then run directly.
    void CheckNotOwnedByMainThread(const char* operation) const;
    bool Threaded() const { return m_Threaded; }
    bool RecordsThreadedOrRecording() const { return m_Threaded || m_Recording; }
    template <class Record, class Cache, class Desc, class Create>
    Record* InternState(Cache& cache, const Desc& description, GfxCommandCode code, Create create);
    void WaitForWorker();
    // The live ring's writer hook: publishes before blocking and times the wait.
    static void WriterWaits(bool blocking, void* self);
    // An operation that waits for the worker never goes into a display list: nobody reads
    // the list while the caller waits, and each play of it would signal a wait nobody made.
    // While a list is recorded the scope puts the live target back (the live stream, or the
    // real device when no worker holds it) and returns to the list afterwards.
    class LiveScope
    {
    public:
        explicit LiveScope(GfxDeviceClient& client);
        ~LiveScope();
        LiveScope(const LiveScope&) = delete;
        LiveScope& operator=(const LiveScope&) = delete;

    private:
        GfxDeviceClient& m_Client;
        int m_Depth;
        bool m_Recording;
        bool m_ListFlag;
        RecordingContext* m_Context;
        StreamRingBuffer* m_Stream;
    };
    // The shell's present runs on the worker and reaches this device from there.
    bool CalledOnWorker() const;
    // Runs a call of the real device on the thread that holds it.
    template <class Call>
    bool OnRealDeviceThread(Call call);
    // Hands a queued program request to the worker and waits until it is served.
    void WaitForProgramRequest(GpuProgramRequest* request);

    uint32_t m_Flags;
    GfxDeviceWorker* m_Worker = nullptr;
    GfxDevice* m_Real = nullptr;
    bool m_Threaded;
    bool m_Recording;
    // The one thread that writes the live stream.
    std::thread::id m_RecordingThread;
    int m_RecordingDepth = 0;
    StreamRingBuffer* m_Stream = nullptr;
    RecordingContext m_Contexts[2];
    RecordingContext* m_Context = nullptr;
    BlendStateCache m_BlendStates;
    DepthStateCache m_DepthStates;
    StencilStateCache m_StencilStates;
    RasterStateCache m_RasterStates;
    RectInt m_Viewport;
    RectInt m_Scissor;
    int m_ScissorState = -1;
    ClientRenderSurface* m_ActiveColor[8] = {};
    ClientRenderSurface* m_ActiveDepth = nullptr;
    int m_ActiveColorCount = 1;
    bool m_RandomWriteTargets = false;
    int m_OwnershipDepth = 0;
    uint32_t m_LastFence = 0;
    uint32_t m_RenderTargetKey = 0;
    uint32_t m_PresentCount = 0;
    bool m_PresentPending = false;
    double m_WriteWaitSeconds = 0;
    double m_WriteWaitStart = 0;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_InMatrixSetter = false;
    ThreadedVertexDeclarationCache* m_Declarations = nullptr;
};

// The operations the worker runs on a threaded device (drawing, batches, geometry jobs,
// skinning, shared-data releases, texture uploads and copies) must not be called while
// the main thread owns the real device. Such a call is reported to the handler, then
// runs directly on the owning thread. The default handler logs it and, in checking
// builds (debug and sanitized, where the tests run), ends the program.
typedef void (*GfxClientMisuseHandler)(const char* message);
// Null puts the default back; returns the handler that was installed.
GfxClientMisuseHandler SetGfxClientMisuseHandler(GfxClientMisuseHandler handler);
bool IsGfxClientMisuseFatal();

// The recording device's creation: direct (flag 4) gives the real device alone.
GfxDevice* CreateClientGfxDeviceWithWorker(int renderer, uint32_t flags);
// The recording device in front of a real device made already (its worker takes it over).
GfxDevice* CreateRecordingGfxDeviceOver(GfxDevice* real, bool threaded);
// Installs the recording device as the device creation's client maker (tests
// and back ends that run behind it).
void InstallRecordingGfxDevice();
