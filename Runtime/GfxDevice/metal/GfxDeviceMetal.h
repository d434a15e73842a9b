#pragma once
// The Metal back end of the graphics device. Every frame's work goes into one
// command buffer; render passes open lazily on the first draw or clear after the
// targets change; pipeline and depth-stencil states are made once per key;
// constants come from a ring of shared buffers, a fresh 256-aligned block per
// draw; dynamic buffers rotate through four copies. Nothing waits for the GPU
// except the readbacks: memory the GPU may still read is replaced, not reused.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Metal/AutoreleasePool.h"
#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class GfxDeviceMetal;

// The frame figures handed to the shell's present (it does not read them). The widths and
// their order are the shell's; which figure goes where is this back end's choice:
// the player's frame record first, then the device's frame statistics.
struct OrvanFrameStats
{
    // From the player's frame record (the shell's `frameRecord`; zero without one).
    uint64_t frameNumber;            // player loop passes run
    uint64_t realtimeMicroseconds;   // since start-up
    uint64_t timeMicroseconds;       // game time
    uint64_t deltaMicroseconds;
    uint64_t unscaledDeltaMicroseconds;
    uint64_t smoothDeltaMicroseconds;
    uint64_t fixedTimeMicroseconds;
    // From the device's statistics.
    uint64_t dynamicBatchTicks;
    uint64_t screenBytes;            // the screen-memory estimate
    int32_t frameCount;              // the player's frame count
    int32_t drawCalls;
    uint64_t frameTimeMicroseconds;  // the statistics' frame timer
    int32_t batches, triangles, vertices;
    uint64_t constantBytes;          // constant blocks taken this frame
    int32_t setPassCalls;
    int32_t dynamicBatches;
    int32_t dynamicBatchedDrawCalls;
    int32_t renderTargetSwitches;
    int32_t renderPasses;            // render passes opened this frame
    int32_t bufferUploads;           // vertex and index
    int32_t bufferUploadBytes;
    int32_t primitives;
};
static_assert(sizeof(OrvanFrameStats) == 9 * 8 + 2 * 4 + 8 + 3 * 4 + 4 + 8 + 8 * 4, "nine, two, one, three, one, eight");

// The player's frame record as the shell publishes it for the present.
struct OrvanPlayerFrameRecord
{
    uint64_t values[7];   // as the first seven figures of OrvanFrameStats
    int32_t frameCount;
};

// The device's own counters in its statistics (group 5, reset each frame and copied
// across threads with the other counters).
enum { kMetalStatRenderPasses = 0, kMetalStatConstantBytes = 1 };

// What the device asks of the shell; an empty entry is skipped.
struct GfxDeviceMetalShell
{
    mtl::Bundle* (*bundle)() = nullptr;
    mtl::Device* (*device)() = nullptr;
    mtl::CommandQueue* (*commandQueue)() = nullptr;   // of the main display's surface
    GfxRenderSurface* (*mainColorSurface)() = nullptr;
    GfxRenderSurface* (*mainDepthSurface)() = nullptr;
    void (*initRendering)() = nullptr;
    void (*screenSize)(int* width, int* height) = nullptr;
    void (*startFrameRendering)() = nullptr;
    void (*setMainDisplayRenderTarget)() = nullptr;   // before a screenshot is read
    void (*endFrameRendering)() = nullptr;
    void (*callbackPresent)(const OrvanFrameStats& stats) = nullptr;
    void (*frameRecord)(OrvanPlayerFrameRecord& record) = nullptr;
    int (*physicalMemoryMB)() = nullptr;
};
GfxDeviceMetalShell& GetGfxDeviceMetalShell();

// The render surface record: the shared part, then the Metal textures (strong references).
struct RenderSurfaceMetal : GfxRenderSurface
{
    mtl::Texture* texture;         // drawn into (multisample texture when multisampled)
    uint32_t backEndFlags;         // bit 2: draw into the resolved texture, resolve nothing
    mtl::Texture* second;          // colour: the resolve texture; depth: the stencil texture
    // Depth surfaces only.
    int32_t depthFormat;           // 0 none, 2 depth with stencil, other: depth alone
    mtl::Texture* singleDepth;     // single-sample textures used while bit 2 is set
    mtl::Texture* singleStencil;
};
enum : uint32_t { kMetalRenderIntoResolved = 4 };

// How the shell describes a surface it makes over its own textures.
struct MetalSurfaceDescription
{
    int width = 0, height = 0, depth = 1, samples = 1;
    bool backBuffer = true;
};

class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const ChannelLayout& l) : layout(l) {}
    ChannelLayout layout;
};

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override { ClearDeclarations(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const ChannelLayout& layout) override { return new VertexDeclarationMetal(layout); }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }
};

class GpuProgramMetal : public GpuProgram
{
public:
    GpuProgramMetal() { implementationKind = 2; }
    mtl::Function* Function() const { return m_Function.Get(); }
    int Stage() const { return m_Stage; }
    std::string label;

private:
    friend GpuProgram* CreateGpuProgramMetal(int type, const char* source, void* output);
    friend GpuProgramMetal* CreateGpuProgramMetalEntry(int stage, const std::string& source, const char* entry);
    mtl::Ref<mtl::Function> m_Function;
    int m_Stage = kShaderStageVertex;
};
// The program factory's Metal half (program types 23 vertex, 24 fragment); the entry is "xlatMtlMain".
GpuProgram* CreateGpuProgramMetal(int type, const char* source, void* output);
GpuProgramMetal* CreateGpuProgramMetalEntry(int stage, const std::string& source, const char* entry);
// Compiles with the current device's library compiler; errors are logged with the source.
mtl::Ref<mtl::Library> CompileMetalLibrary(const std::string& source);

// A buffer with up to four Metal copies: static buffers use one and remake it on
// update; dynamic buffers write a different copy each frame.
template <class Base>
class BufferMetalImpl : public Base
{
public:
    explicit BufferMetalImpl(GfxDeviceMetal& device) : m_Device(device) {}
    ~BufferMetalImpl() override;
    void RecreateBuffer() override;

    struct Slot
    {
        mtl::Ref<mtl::Buffer> buffer;
        int64_t writeOffset = -1, writeSize = -1;
        uint32_t frame = 0;
    };
    Slot slots[4];
    bool multiCopy = false;
    int current = 0;
    uint32_t lastWriteFrame = 0;
    mtl::Buffer* CurrentBuffer() const { return slots[current].buffer.Get(); }
    // Makes the slot's Metal buffer anew when it has none, its length differs or `recreate` is set;
    // otherwise copies the data into it.
    void FillSlot(int slot, bool recreate, const void* data, size_t size);

private:
    GfxDeviceMetal& m_Device;
};
typedef BufferMetalImpl<IndexBuffer> IndexBufferMetal;
typedef BufferMetalImpl<VertexBuffer> VertexBufferMetal;
// The Metal buffer of an index or vertex buffer's current slot, or none.
mtl::Buffer* CurrentMetalBuffer(GfxBuffer* buffer);

// The final blit the shell uses to copy a surface of its own onto the drawable.
struct FinalBlitShaders
{
    mtl::Ref<mtl::Function> vertexFunction, fragmentFunction;
    mtl::Ref<mtl::Buffer> vertices, indices;
    mtl::Ref<mtl::RenderPipelineState> pipeline;
    mtl::Ref<mtl::VertexDescriptor> vertexDescriptor;
    mtl::Ref<mtl::Texture> target;
    mtl::PixelFormat targetFormat = mtl::PixelFormat::Invalid;
    int pipelinesMade = 0;
};

class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    GfxDeviceMetal(mtl::Device& device, std::vector<const mtl::DescriptorClass*> classes);
    ~GfxDeviceMetal() override;

    // ---- device state (15.161)
    void InvalidateState() override;
    void SetInvertProjectionMatrix(bool enable) override;
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    bool IsReadyToRender() const override { return true; }
    bool IsValidState() override { return true; }
    // Every committed buffer has run, its completion handlers too (a frame read back at its present).
    void FinishCommands() override { m_MetalDevice->WaitUntilIdle(); }
    void RecreateDeviceState() override {}
    void* GetNativeGfxDevice() override { return m_MetalDevice.Get(); }
    int QueryIntState() override { return 0; }
    int SetActiveDisplay(int) override { return 0; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentBackBuffer() override;
    // The figures the present hands the shell.
    OrvanFrameStats FrameStatsRecord() const;
    void StartFrameCommands(GfxRenderSurface* color, GfxRenderSurface* depth);

    // ---- passes and targets (15.162)
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void SetRenderTargetsDirect(const RenderTargetSetup& setup);
    void DiscardContents(GfxRenderSurface*& surface) override;
    void ResolveColorSurface(GfxRenderSurface* source, GfxRenderSurface* destination) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return false; }
    RectInt GetScissorRect() const override { return m_Scissor; }
    GfxRenderSurface* GetActiveRenderColorSurface(int index) const override { return index >= 0 && index < 8 ? m_Targets.color[index] : nullptr; }
    GfxRenderSurface* GetActiveRenderDepthSurface() const override { return m_Targets.depth; }
    int GetActiveRenderTargetCount() const override { return m_Targets.colorCount; }
    size_t GetRenderSurfaceRecordSize(bool colorSurface) const override;
    bool CreateColorRenderSurfacePlatform(GfxRenderSurface* surface, int colorFormat) override;
    bool CreateDepthRenderSurfacePlatform(GfxRenderSurface* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(GfxRenderSurface* surface) override;
    void CopyRenderSurfaceRecord(GfxRenderSurface* destination, const GfxRenderSurface* source) override;
    void SetRenderSurfaceStoreAction(GfxRenderSurface* surface, int setBits, uint32_t keepMask) override;
    void EnsureRenderPass();
    void EndRenderPass();
    bool IsPassOpen() const { return m_PassOpen; }
    RectInt GetAppliedViewport() const { return m_AppliedViewport; }
    RectInt GetAppliedScissor() const { return m_AppliedScissor; }
    TextureID EnsureTextureIdForNativeTexture(TextureID texture, mtl::Texture* native);
    // The shell's surfaces. Records come from the main-thread device, which behind the
    // recording device is a record of its own over one of this device's; both are described
    // alike, and the textures go on this device's record (RealSurfaceRecord).
    GfxRenderSurface* CreateSurfaceForNativeTexture(GfxRenderSurface* surface, bool color, TextureDimension dim, TextureID texture, uint32_t flags,
                                                    const MetalSurfaceDescription& desc);
    GfxRenderSurface* CreatePlaceholderSurface(bool color, const MetalSurfaceDescription& desc);
    // This device's record behind a main-thread record.
    static RenderSurfaceMetal* RealSurfaceRecord(GfxRenderSurface* mainThreadRecord);

    // ---- states (15.163)
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override { m_Blend = state; }
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetInvertWinding(bool invert) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    VertexDeclaration* GetVertexDeclaration(const ChannelLayout& layout) override { return m_Declarations.GetVertexDeclaration(layout); }

    // ---- constants and programs (15.164, 15.167)
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* params, const uint8_t* const* paramsBuffer) override;
    void ApplyShaderProperties(const ShaderPropertySheet& sheet) override;
    bool IsShaderActive(ShaderStage stage) const override { return stage >= 0 && stage < kShaderStageCount && m_Programs[stage] != nullptr; }
    void DestroyGpuProgram(GpuProgram* program) override;
    void DestroyGpuProgramParameters(GpuProgramParameters* params) override;
    void BeforeDrawCall() override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;

    // ---- draws and buffers (15.165, 15.166)
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration, const ChannelAssignments& channels) override;
    DynamicVBO* CreateDynamicVBO() override;
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    mtl::Ref<mtl::Buffer> NewMetalBuffer(const void* data, size_t length);

    // ---- textures (15.168)
    void SetTextures(ShaderStage stage, int count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMap, int colorSpace,
                          int shadowSamplingMode = 2) override;
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, size_t size, int width, int height, int format, int mipCount,
                         uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y, int width, int height, int format,
                                int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int cubeSize, int format, int mipCount,
                           uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth, int format, int mipCount,
                         uint32_t uploadFlags) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t size, int width, int height, int slices, int format, int mipCount,
                              uint32_t uploadFlags, int colorSpace) override;
    void DeleteTexture(TextureID texture) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dim) override;
    void UnregisterNativeTexture(TextureID texture) override { DeleteTexture(texture); }
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(GfxRenderSurface* surface, const char* name) override;
    void SetNativeTexture(TextureID texture, mtl::Texture* native);
    mtl::Texture* FindTexture(TextureID texture) const;
    bool BindTextureMetal(int stage, int unit, int samplerUnit, TextureID texture);
    mtl::SamplerState* GetSamplerState(uint64_t key);
    size_t GetSamplerCount() const { return m_Samplers.size(); }
    size_t GetTextureRecordCount() const { return m_Textures.Count(); }
    size_t GetTextureRecordPageCount() const { return m_Textures.PageCount(); }

    // ---- readback and copies (15.169)
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(void* image, int x, int y, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(GfxRenderSurface* color, GfxRenderSurface* depth, int x, int y, int width, int height) override;
    void ResolveDepthIntoTexture(GfxRenderSurface* color, GfxRenderSurface* depth) override;

    // ---- the final blit (the shell draws its own surface onto the drawable with it)
    bool PrepareFinalBlit(FinalBlitShaders& set, mtl::Texture* target);
    void DrawFinalBlit(FinalBlitShaders& set, TextureID source);

    // ---- what the frame model and the buffers share
    mtl::CommandBuffer* CurrentCommandBuffer() const { return m_Commands.commandBuffer.Get(); }
    mtl::RenderCommandEncoder* CurrentRenderEncoder() const { return m_Commands.renderEncoder.Get(); }
    uint32_t FrameCounter() const { return m_FrameCounter.load(); }
    uint32_t LastCompletedFrame() const { return m_LastCompletedFrame.load(); }
    mtl::Device& MetalDevice() const { return *m_MetalDevice; }
    // Constant ring figures for tests and the benchmark.
    uint32_t ConstantBufferCreations() const { return m_Ring.creations; }
    mtl::Buffer* CurrentConstantBuffer() const { return m_Ring.slots[m_Ring.slot].Get(); }
    uint32_t ConstantBytesUsed() const { return m_Ring.used; }
    size_t PipelineStateCount() const { return m_Pipelines.size(); }

    template <class T>
    mtl::Ref<T> NewDescriptor(int classIndex) const;
    enum DescriptorClassIndex
    {
        kDepthStencilDescriptor,
        kStencilDescriptor,
        kRenderPipelineDescriptor,
        kRenderPipelineColorAttachmentDescriptor,
        kRenderPassDescriptor,
        kRenderPassAttachmentDescriptor,
        kRenderPassColorAttachmentDescriptor,
        kRenderPassDepthAttachmentDescriptor,
        kRenderPassStencilAttachmentDescriptor,
        kSamplerDescriptor,
        kVertexDescriptor,
        kVertexAttributeDescriptor,
        kVertexBufferLayoutDescriptor,
        kTextureDescriptor,
        kCompileOptions,
        kDescriptorClassCount
    };
    static const char* const kDescriptorClassNames[kDescriptorClassCount];

private:
    // frame
    void AcquireCommandBuffer();
    void CommitFrame();
    // passes
    void SwitchRenderTargets(const RenderTargetSetup& setup);
    void BeginRenderPass(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil);
    void ClearWithShader(uint32_t clearFlags, const ColorRGBAf& color);
    RectInt FlipForTarget(const RectInt& rect) const;
    void ApplyViewportAndScissor();
    // The texture descriptor of a surface: type by dimension and samples, slices, mipmaps.
    mtl::Ref<mtl::TextureDescriptor> SurfaceDescriptor(const RenderSurfaceMetal& s, mtl::PixelFormat format);
    void CreateColorTextures(RenderSurfaceMetal& s, mtl::PixelFormat format);
    void CreateSingleSampleDepth(RenderSurfaceMetal& s);
    // states
    struct PipelineStateKey;
    mtl::RenderPipelineState* GetPipelineState(const PipelineStateKey& key);
    // Compared as raw bytes: zero-filled before its fields are set.
    struct DepthStencilKey
    {
        const DeviceDepthState* depth;
        const DeviceStencilState* stencil;
        uint8_t invertProjection, depthPresent, stencilPresent;
    };
    mtl::DepthStencilState* GetDepthStencilState(const DepthStencilKey& key);
    void ApplyRasterState();
    // constants
    void AdvanceConstantRing();
    void MapCurrentSlot();
    // A block per draw: begun, an area reserved per stage, finished, each area bound, then
    // carried forward so the next draw starts from the same values.
    void BeginConstantBlock(bool withValues);
    void ReserveStageArea(int stage, uint64_t size);
    void FinishConstantBlock();
    void BindStageArea(int stage, mtl::RenderCommandEncoder& encoder);
    void WriteParameterValues(int stage, const GpuProgramParameters& params, const uint8_t* buffer);
    void CopyBlockForward();
    void MaterializeForwardCopy();
    // textures
    void UploadTextureMetal(TextureID texture, TextureDimension dim, int format, const uint8_t* data, size_t dataSize, size_t bytesPerFace, int width,
                            int height, int depth, int mipCount, int colorSpace);
    uint8_t* ReadPixels(RenderSurfaceMetal* surface, int x, int y, int width, int height, int& format);
    void ResetLoadActionsForReadback();
    void StartNewCommandBuffer();
    bool EnsureClearShaders();
    void DestroyClearShaders();

    mtl::Ref<mtl::Device> m_MetalDevice;
    std::vector<const mtl::DescriptorClass*> m_Classes;

    // The frame's command buffer and the open pass: its encoder (only plain render encoders
    // are opened) and its descriptor, held while the pass is open.
    struct MetalCommandState
    {
        mtl::Ref<mtl::CommandBuffer> commandBuffer;
        mtl::Ref<mtl::RenderCommandEncoder> renderEncoder;
        mtl::Ref<mtl::RenderPassDescriptor> passDescriptor;
    } m_Commands;
    std::atomic<uint32_t> m_FrameCounter{0};
    std::shared_ptr<std::atomic<uint32_t>> m_CompletedFrame = std::make_shared<std::atomic<uint32_t>>(0);
    std::atomic<uint32_t>& m_LastCompletedFrame = *m_CompletedFrame;
    int64_t m_BackBufferFrame = -1;

    // render targets
    RenderTargetSetup m_Targets;
    bool m_PassOpen = false;
    RectInt m_Viewport, m_Scissor;                 // as the caller gave them
    RectInt m_AppliedViewport, m_AppliedScissor;   // as sent to the pass
    RenderSurfaceMetal* m_OwnColor = nullptr;
    RenderSurfaceMetal* m_OwnDepth = nullptr;
    int m_DefaultDepthFormat = 2;

    // constants
    struct ConstantBufferRing
    {
        static constexpr uint32_t kSize = 0x80000;
        uint32_t used = 0;
        uint32_t stageOffset[kShaderStageCount] = {};
        uint64_t blockSize = 0;   // 64 bits while areas are reserved: an oversized block is refused, never wrapped
        bool refused = false;
        mtl::Ref<mtl::Buffer> slots[4];
        uint32_t slotFrame[4] = {};
        // Buffers let go of, with the last frame that used them: taken again once it completed.
        std::vector<std::pair<mtl::Ref<mtl::Buffer>, uint32_t>> spare;
        uint8_t* mapped = nullptr;
        int slot = 0;
        uint32_t creations = 0;
        // The block carried forward after a draw is copied only when something reads or
        // writes it; a new block from SetShadersThreadable takes its place instead.
        const uint8_t* pendingFrom = nullptr;
        mtl::Ref<mtl::Buffer> pendingKeep;   // the buffer pendingFrom points into
    } m_Ring;
    mtl::Buffer* m_BoundConstants[2] = {};   // the ring buffer bound at argument 0 of the vertex and fragment stage in this pass
    GpuProgram* m_Programs[kShaderStageCount] = {};
    const GpuProgramParameters* m_Params[kShaderStageCount] = {};

    // states
    struct BlendLess { bool operator()(const GfxBlendState& a, const GfxBlendState& b) const; };
    struct DepthLess { bool operator()(const GfxDepthState& a, const GfxDepthState& b) const; };
    struct StencilLess { bool operator()(const GfxStencilState& a, const GfxStencilState& b) const; };
    struct RasterLess { bool operator()(const GfxRasterState& a, const GfxRasterState& b) const; };
    std::map<GfxBlendState, std::unique_ptr<DeviceBlendState>, BlendLess> m_BlendStates;
    std::map<GfxDepthState, std::unique_ptr<DeviceDepthState>, DepthLess> m_DepthStates;
    std::map<GfxStencilState, std::unique_ptr<DeviceStencilState>, StencilLess> m_StencilStates;
    std::map<GfxRasterState, std::unique_ptr<DeviceRasterState>, RasterLess> m_RasterStates;
    const DeviceBlendState* m_Blend = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceStencilState* m_Stencil = nullptr;
    int m_StencilRef = 0;
    bool m_RasterDirty = true, m_DepthStencilDirty = true;
    std::map<std::string, mtl::Ref<mtl::RenderPipelineState>> m_Pipelines;   // keyed by the key's bytes
    std::map<std::string, mtl::Ref<mtl::DepthStencilState>> m_DepthStencilStates;
    mtl::RenderPipelineState* m_LastPipeline = nullptr;
    VertexDeclarationCacheMetal m_Declarations;

    // vertex input
    mtl::Buffer* m_BoundStream[4] = {};
    int64_t m_BoundOffset[4] = {-1, -1, -1, -1};
    mtl::Ref<mtl::Buffer> m_DefaultAttributes;

    // textures
    struct MetalTextureRecord
    {
        mtl::Ref<mtl::Texture> texture;
        uint8_t settings[8] = {};   // four zero bytes, filter, wrap, anisotropy, flags: the sampler key
        bool undecodedLogged = false;
        bool used = false;
    };
    // Texture records by ID. The engine gives out IDs counting up from one, so records live in pages of 256 indexed
    // by the ID: a lookup is two loads, a new record allocates only when its page is new, and a record keeps its
    // address while others come and go. An ID outside the paged range (a plugin's own, say) falls back to a map.
    class TextureRecordPool
    {
    public:
        static constexpr int kPageShift = 8;
        static constexpr int kPageSize = 1 << kPageShift;
        static constexpr int64_t kPagedLimit = int64_t(1) << 22;

        MetalTextureRecord* Find(TextureID id)
        {
            if (id > 0 && id < kPagedLimit)
            {
                const size_t page = size_t(id) >> kPageShift;
                if (page >= m_Pages.size() || !m_Pages[page])
                    return nullptr;
                MetalTextureRecord& r = m_Pages[page][size_t(id) & (kPageSize - 1)];
                return r.used ? &r : nullptr;
            }
            auto it = m_Others.find(id);
            return it == m_Others.end() ? nullptr : &it->second;
        }
        const MetalTextureRecord* Find(TextureID id) const { return const_cast<TextureRecordPool*>(this)->Find(id); }
        MetalTextureRecord& Get(TextureID id)
        {
            if (id > 0 && id < kPagedLimit)
            {
                const size_t page = size_t(id) >> kPageShift;
                if (page >= m_Pages.size())
                    m_Pages.resize(page + 1);
                if (!m_Pages[page])
                    m_Pages[page].reset(new MetalTextureRecord[kPageSize]);
                MetalTextureRecord& r = m_Pages[page][size_t(id) & (kPageSize - 1)];
                if (!r.used)
                    r.used = true, ++m_Count;
                return r;
            }
            MetalTextureRecord& r = m_Others[id];
            if (!r.used)
                r.used = true, ++m_Count;
            return r;
        }
        void Erase(TextureID id)
        {
            if (MetalTextureRecord* r = Find(id))
            {
                if (id > 0 && id < kPagedLimit)
                    *r = MetalTextureRecord();
                else
                    m_Others.erase(id);
                --m_Count;
            }
        }
        void Clear()
        {
            m_Pages.clear();
            m_Others.clear();
            m_Count = 0;
        }
        size_t Count() const { return m_Count; }
        size_t PageCount() const
        {
            size_t n = 0;
            for (const auto& p : m_Pages)
                n += p ? 1 : 0;
            return n;
        }

    private:
        std::vector<std::unique_ptr<MetalTextureRecord[]>> m_Pages;
        std::unordered_map<TextureID, MetalTextureRecord> m_Others;
        size_t m_Count = 0;
    };
    TextureRecordPool m_Textures;
    // Sampler states by sampler key, kept until the device goes.
    typedef std::map<uint64_t, mtl::Ref<mtl::SamplerState>> MetalSamplerCache;
    MetalSamplerCache m_Samplers;
    TextureID m_BoundTextures[kShaderStageCount][32] = {};
    bool m_TexturesDirty = true;

    // clear shaders
    struct MetalInternalShaders
    {
        GpuProgramMetal* vertex = nullptr;
        GpuProgramMetal* fragment = nullptr;
        GpuProgramParameters* vertexParams = nullptr;
        GpuProgramParameters* fragmentParams = nullptr;
        ChannelAssignments channels;
    } m_Clear;

    bool m_InvertWinding = false, m_Wireframe = false, m_SRGBWrite = false;
};

template <class T>
mtl::Ref<T> GfxDeviceMetal::NewDescriptor(int classIndex) const
{
    mtl::Ref<mtl::Object> object = m_Classes[classIndex]->New();
    return mtl::Ref<T>::Retained(static_cast<T*>(object.Get()));
}

// None when the shell has no Metal device or its bundle lacks a descriptor class.
GfxDevice* CreateGfxDeviceMetal();
// The real device's current command buffer, or none (between a commit and the next buffer).
mtl::Ref<mtl::CommandBuffer> CurrentCommandBufferMetal();
GfxDeviceMetal* GetRealGfxDeviceMetal();

// The nine-function interface native plugins find under its identifier.
struct MetalPluginInterface
{
    mtl::Bundle* (*MetalBundle)();
    mtl::Device* (*MetalDevice)();
    mtl::CommandBuffer* (*CurrentCommandBuffer)();
    mtl::RenderCommandEncoder* (*CurrentCommandEncoder)();
    void (*EndCurrentCommandEncoder)();
    RenderSurfaceMetal* (*RenderSurfaceFromHandle)(GfxRenderSurface* surface);
    mtl::Texture* (*TextureFromRenderSurface)(RenderSurfaceMetal* surface);
    mtl::Texture* (*AATextureFromRenderSurface)(RenderSurfaceMetal* surface);
    mtl::Texture* (*StencilTextureFromRenderSurface)(RenderSurfaceMetal* surface);
};
constexpr InterfaceGUID kMetalPluginInterfaceGUID = {0x992C8EAEA95811E5ull, 0x9A62C4B5B9876117ull};
// Registers it (the back end's start-up does; idempotent).
void RegisterMetalPluginInterface();

// Pixel formats of the translation tables.
mtl::PixelFormat GetMetalRenderTargetFormat(int renderTextureFormat, bool srgb);
mtl::PixelFormat GetMetalPixelFormat(int textureFormat, bool srgb, int* uploadFormat);
