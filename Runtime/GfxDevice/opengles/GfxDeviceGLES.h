#pragma once
// The OpenGL ES back end of the graphics device. Runs on the thread that owns
// the context; every GL call goes through the GL interface and its state cache.
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/opengles/GLInterfaceGLES.h"
#include "Runtime/GfxDevice/opengles/GLStateCacheGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"

struct ComputeStateGLES;
class BarrierTrackerGLES;
class CopyProgramGLES;

// What the device needs of the shell's context services.
struct GfxDeviceGLESHooks
{
    bool (*makeMainContextCurrent)(int api) = nullptr;   // 2 for ES 2, 3 otherwise
    void (*releaseContext)() = nullptr;
    intptr_t (*contextHandle)() = nullptr;
    // The back buffer's framebuffer name and size (0 framebuffer: the context's default).
    bool (*backBuffer)(uint32_t* framebuffer, int* width, int* height) = nullptr;
    void (*present)() = nullptr;
    // Device events (0 initialise, 1 shut down); absent: straight to the plugins.
    void (*notifyDeviceEvent)(int renderer, int event) = nullptr;
    void (*finishCommands)() = nullptr;
    // Whether the platform context was lost and must be made again; absent: never.
    bool (*contextMustBeRecreated)() = nullptr;
};
GfxDeviceGLESHooks& GetGfxDeviceGLESHooks();

// " <OpenGL ES 3.0>" and so on; forceClamped selects the "(no extensions)" names.
const char* GetContextLevelName(int level, bool forceClamped);
int RendererFromContextLevel(int level, int previous);
// The GLES factory: renderer type to level, the shell's API, Init.
GfxDevice* CreateGfxDeviceGLES(int renderer);

struct GLTextureGLES
{
    uint32_t name = 0;
    TextureDimension dim = kTexDim2D;
    int width = 0, height = 0, depth = 1;
    int format = -1;
    int mipCount = 1;
    int formatRow = 0;   // of the translation tables, as stored on the GPU
    bool owned = true;
    uint64_t lastWritten = 0;   // barrier counter of the last shader write
    int64_t memoryBytes = 0;    // entered in the device's texture-memory counter
};

struct GfxRenderSurfaceGLES : GfxRenderSurface
{
    bool discardAtStore = false;     // its contents are dropped when the targets change
    uint32_t textureName = 0;        // a texture (render texture) ...
    uint32_t renderbuffer = 0;       // ... or a renderbuffer (no texture id)
    uint32_t framebuffer = 0;        // the back buffer's own framebuffer
    uint32_t internalFormat = 0;
    // A surface and its aliases share their GL objects: the group's holder count lives in the device.
    uint32_t shareGroup = 0;
    bool eyeSurface = false;      // handed to the headset when made, and when destroyed
    bool headsetTexture = false;  // textureName is the headset's
};

// The attachments a framebuffer object was built from: GL objects, level, slice and face.
struct FramebufferKeyGLES
{
    uint32_t colorCount = 0;   // 0 when the only colour surface is a placeholder
    uint32_t textures[8] = {};
    uint32_t renderbuffers[8] = {};
    uint8_t hasDepth = 0;
    uint32_t depthTexture = 0, depthRenderbuffer = 0, stencilRenderbuffer = 0;
    int32_t mipLevel = 0, slice = 0, face = -1;
    bool operator<(const FramebufferKeyGLES& other) const;
    bool Mentions(uint32_t texture, uint32_t renderbuffer) const;
};
FramebufferKeyGLES MakeFramebufferKey(const RenderTargetSetup& setup);
// Binds, checks and re-binds; with report, an incomplete one is logged with its attachments.
bool CheckFramebufferStatusGLES(GLInterfaceGLES& gl, GLStateCacheGLES& state, uint32_t framebuffer, bool report);

// What one platform context does not share with the others: framebuffer objects and the default vertex
// array. Textures, buffers, programs and samplers live in the shared object group.
struct GfxContextGLES
{
    uint64_t key = 0;
    // Held by the device while the context is current.
    std::map<FramebufferKeyGLES, uint32_t> framebuffers;
    uint32_t defaultVertexArray = 0;
    // Surfaces destroyed while another context was current: framebuffers here that used them go when this one is next current.
    std::vector<uint32_t> forgottenTextures, forgottenRenderbuffers;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override { ClearDeclarations(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const ChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    virtual bool Init(int level);

    GLInterfaceGLES& GL() { return m_GL; }
    GLStateCacheGLES& State() { return m_State; }

    // ---- state
    void InvalidateState() override;
    int GetContextLevel() const override { return m_GL.GetContextLevel(); }
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetInvertWinding(bool invert) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    // ---- textures and shaders
    void SetTextures(ShaderStage stage, int count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMap,
                          int colorSpace, int shadowSamplingMode = 2) override;
    void ApplyShaderProperties(const ShaderPropertySheet& sheet) override;
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* params, const uint8_t* const* paramsBuffer) override;
    bool IsShaderActive(ShaderStage stage) const override;
    void DestroyGpuProgramParameters(GpuProgramParameters* params) override;
    void DestroyGpuProgram(GpuProgram* program) override;

    // ---- buffers and drawing
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const ChannelLayout& layout) override;
    void DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration, const ChannelAssignments& channels) override;
    uint32_t GetBufferName(const GfxBuffer* buffer) const;
    // Points the attributes the assignments use at the streams; disables the rest.
    void SetVertexInput(const uint32_t* streamBuffers, const uint32_t* strides, const uint64_t* streamOffsets, int streamCount,
                        const ChannelLayout& layout, const ChannelAssignments& channels);

    // ---- render targets
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(GfxRenderSurface* source, GfxRenderSurface* destination) override;
    void ResolveDepthIntoTexture(GfxRenderSurface* color, GfxRenderSurface* depth) override;
    void DiscardContents(GfxRenderSurface*& surface) override;
    GfxRenderSurface* GetActiveRenderColorSurface(int index) const override { return index >= 0 && index < 8 ? m_Targets.color[index] : nullptr; }
    GfxRenderSurface* GetActiveRenderDepthSurface() const override { return m_Targets.depth; }
    int GetActiveRenderTargetCount() const override { return m_Targets.colorCount; }
    size_t GetRenderSurfaceRecordSize(bool) const override { return sizeof(GfxRenderSurfaceGLES); }
    GfxRenderSurface* AllocRenderSurface(bool colorSurface) override;
    void DeallocRenderSurface(GfxRenderSurface* surface) override;
    bool CreateColorRenderSurfacePlatform(GfxRenderSurface* surface, int colorFormat) override;
    bool CreateDepthRenderSurfacePlatform(GfxRenderSurface* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(GfxRenderSurface* surface) override;
    void OnRenderSurfaceAliased(GfxRenderSurface* surface, TextureID previous) override;
    void SetRenderSurfaceStoreAction(GfxRenderSurface* surface, int action, uint32_t flags) override;

    // ---- textures
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, size_t size, int width, int height, int format, int mipCount,
                         uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y, int width, int height, int format,
                                int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int cubeSize, int format, int mipCount,
                           uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth, int format, int mipCount,
                         uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t layerSize, int width, int height, int slices, int format, int mipCount,
                              uint32_t uploadFlags, int colorSpace) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, TextureID destination, int destinationElement,
                            int destinationMip) override;
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width, int height,
                           TextureID destination, int destinationElement, int destinationMip, int destinationX, int destinationY) override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    // A texture of someone else's under an ID: the device samples it and never deletes it.
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dim) override;
    void UnregisterNativeTexture(TextureID texture) override;
    // Through the state cache, so no unit keeps the name bound for GL to hand out again.
    bool DeleteNativeTexture(intptr_t nativeTexture) override;
    bool BlitToNativeFramebuffer(TextureID texture, uint32_t framebuffer, int width, int height) override;
    // The device's record of a texture id (null when it has none).
    GLTextureGLES* FindTexture(TextureID texture) const;

    // ---- contexts
    // Finds or makes the context's record and makes it current: cached state is forgotten and GL gets the defaults again,
    // and the back buffer becomes the render target.
    void RestoreContextState(uint64_t context) override;
    uint64_t CurrentContextKey() const { return m_CurrentContext ? m_CurrentContext->key : 0; }
    size_t ContextCount() const { return m_Contexts.size(); }
    // Render targets from the device's own setups: 0 the back buffer, 1 the pending targets, 2 the bound ones;
    // with clear their contents are not needed (load actions 2).
    void SetRenderTargetsPreset(int which, bool clear);
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(GfxRenderSurface* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;

    // ---- frame
    bool IsReadyToRender() const override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentBackBuffer() override;
    bool IsValidState() override { return true; }
    // Rebuilds the GL objects when the shell lost its context, then forgets every cached state.
    bool HandleInvalidState() override;
    // Desktop core contexts only; ES has no smoothed lines.
    virtual void SetLineSmoothing(bool enabled);
    void FlushCommands() override;
    void FinishCommands() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(void* image, int x, int y, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(GfxRenderSurface* color, GfxRenderSurface* depth, int x, int y, int width, int height) override;
    void BeforeDrawCall() override;
    void RecreateDeviceState() override;
    void BeginPluginRendering() override;
    void EndPluginRendering() override;
    DynamicVBO* CreateDynamicVBO() override;

    // ---- constant buffers, compute and GPU skinning
    void UpdateConstantBuffer(int id, size_t size, const void* data) override;
    ConstantBuffersGLES& ConstantBuffers() { return m_ConstantBuffers; }
    void* CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(void*& program) override;
    void ResolveComputeProgramResources(void* program, ComputeKernelResources& kernel, bool updateOnly) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, int* ids) override;
    void DestroyComputeConstantBuffers(int count, int* ids) override;
    void CreateComputeBuffer(int id, uint64_t count, uint64_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(int id) override;
    void SetComputeBufferData(int id, const void* data, size_t size) override;
    void GetComputeBufferData(int id, void* destination, size_t size) override;
    void SetComputeBufferCounterValue(int id, uint32_t value) override;
    void CopyComputeBufferCount(int source, int destination, uint32_t offset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, int buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override;
    void SetComputeUniform(void* program, const ComputeKernelParam& uniform, size_t byteSize, const void* data) override;
    void UpdateComputeConstantBuffers(int count, const int* ids, uint32_t dirtyMask, const uint8_t* data, const uint32_t* sizes,
                                      const uint32_t* offsets, const int* bindings) override;
    void UpdateComputeResources(const ComputeResourceBindings& resources) override;
    void DispatchComputeProgram(void* program, int x, int y, int z) override;
    void DispatchComputeProgramIndirect(void* program, int argumentBuffer, uint32_t offset) override;
    BarrierTrackerGLES& Barriers();
    void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(GfxPrimitiveType topology, int argumentBuffer, uint32_t offset) override;
    // Binds the sampler object of a sampler kind (0 to 3) on the unit, or none for any other kind.
    void BindSamplerKind(int unit, int kind);
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int count) override;
    void SkinOnGPU(const void* skinJob, VertexBuffer* destination, GPUSkinPoseBuffer* pose) override;
    SkinningLimitsGLES& SkinningLimits() { return m_SkinningLimits; }
    TransformFeedbackSkinningGLES& Skinning() { return *m_Skinning; }

    // The copy program of grabs (mode 1, no conversion); null when it does not build.
    CopyProgramGLES* GetCopyProgram();
    // Something bound a program behind the device's back: the next shader set re-applies.
    void ForgetCurrentProgram() { m_CurrentProgram = nullptr; }

    // The framebuffer the back buffer renders into.
    uint32_t BackBufferFramebuffer() const { return m_BackBufferFramebuffer; }
    // Binds the active targets' framebuffer (creating it for render surfaces).
    void BindActiveFramebuffer();
    // Targets were set that nothing has drawn into, cleared or read yet.
    bool TargetsPending() const { return m_TargetsDirty; }

protected:
    // Field by field: the descriptions have padding bytes nobody writes.
    struct StateKeyLess
    {
        template <class T>
        bool operator()(const T& a, const T& b) const
        {
            return a < b;
        }
    };
    void ApplyDefaultStates();
    void SyncBackBuffer();
    uint32_t FramebufferForTargets(const RenderTargetSetup& setup);
    void BindBufferForUpdate(GfxBuffer* buffer);
    uint32_t UpdateTargetFor(const GfxBuffer* buffer) const;

    GLInterfaceGLES m_GL;
    GLStateCacheGLES m_State;
    VertexDeclarationCacheGLES m_Declarations;

    std::map<GfxBlendState, std::unique_ptr<DeviceBlendState>, StateKeyLess> m_BlendStates;
    std::map<GfxDepthState, std::unique_ptr<DeviceDepthState>, StateKeyLess> m_DepthStates;
    std::map<GfxStencilState, std::unique_ptr<DeviceStencilState>, StateKeyLess> m_StencilStates;
    std::map<GfxRasterState, std::unique_ptr<DeviceRasterState>, StateKeyLess> m_RasterStates;
    const DeviceBlendState* m_CurrentBlend = nullptr;
    const DeviceDepthState* m_CurrentDepth = nullptr;
    const DeviceStencilState* m_CurrentStencil = nullptr;
    const DeviceRasterState* m_CurrentRaster = nullptr;
    const DeviceBlendState* m_DefaultBlend = nullptr;
    const DeviceDepthState* m_DefaultDepth = nullptr;
    const DeviceStencilState* m_DefaultStencil = nullptr;
    const DeviceRasterState* m_DefaultRaster = nullptr;
    int m_StencilRef = 0;

    RectInt m_Viewport, m_Scissor;
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_InvertWinding = false;

    // Render targets: what the device last asked for (pending, m_Targets) and what GL has bound
    // (current). Binding waits for the next draw, clear or readback; so do viewport and scissor.
    RenderTargetSetup m_Targets;
    RenderTargetSetup m_CurrentTargets;
    uint32_t m_PendingFramebuffer = 0;
    uint32_t m_BoundFramebuffer = 0;   // of the current targets
    bool m_PendingValid = true, m_CurrentValid = true, m_TargetsDirty = true;
    RectInt m_PendingViewport, m_PendingScissor, m_AppliedViewport, m_AppliedScissor;
    bool m_AppliedViewportKnown = false, m_AppliedScissorKnown = false;
    // Surfaces that generate their mips once rendering into them is over.
    std::vector<GfxRenderSurfaceGLES*> m_PendingMipmaps;
    RenderTargetSetup BackBufferSetup();
    // Makes the setup pending (after dropping what the current targets discard at store).
    void SetPendingTargets(const RenderTargetSetup& setup);
    // Binds the pending targets when they changed, carrying out their load actions.
    void BindPending();
    void ApplyViewport();
    void ApplyScissor();
    // GL's framebuffer binding changed behind the device: bind again before the next use.
    void ForgetBoundTargets();
    // Clears what is bound, with the write masks the clear needs.
    void ClearTargets(uint32_t flags, const ColorRGBAf& color, float depth, int stencil);
    uint32_t m_BackBufferFramebuffer = 0;
    int m_BackBufferWidth = 0, m_BackBufferHeight = 0;
    GfxRenderSurfaceGLES m_BackColor, m_BackDepth;
    // Framebuffers of render-surface combinations, keyed by their attachments (of the current context).
    std::map<FramebufferKeyGLES, uint32_t> m_Framebuffers;
    std::map<uint64_t, std::unique_ptr<GfxContextGLES>> m_Contexts;
    GfxContextGLES* m_CurrentContext = nullptr;
    GfxContextGLES* m_MasterContext = nullptr;
    // Deletes the current context's framebuffers that use one of the texture ids or renderbuffers.
    void DeleteFramebuffersUsing(const std::vector<uint32_t>& textures, const std::vector<uint32_t>& renderbuffers);
    // Invalidates attachments of the bound framebuffer (colour bits, depth and stencil).
    void DiscardAttachments(uint32_t colorMask, bool depth);
    // Deletes the framebuffers that use the surface; active targets fall back to the back buffer.
    // lastHolder false: an alias goes while its GL objects stay with the others, so only the
    // framebuffers of its own texture id go.
    void ForgetFramebuffersOf(GfxRenderSurfaceGLES* surface, bool lastHolder = true);
    // Holders of each share group that has aliases (absent: one holder).
    std::map<uint32_t, uint32_t> m_SurfaceShares;
    uint32_t m_NextShareGroup = 0;

public:
    // Holders of the surface's GL objects: the surface and its live aliases.
    uint32_t GetRenderSurfaceHolderCount(const GfxRenderSurface* surface) const;

public:
    size_t FramebufferCount() const;

protected:

    class GlslGpuProgramGLES* m_CurrentProgram = nullptr;
    const GpuProgramParameters* m_CurrentParams = nullptr;
    std::vector<uint8_t> m_SheetValues;   // reused by ApplyShaderProperties
    bool m_ProgramChanged = false;
    // The transforms the current program's object matrices were computed from.
    Matrix4x4f m_AppliedWorld, m_AppliedView, m_AppliedProjection;
    bool m_AppliedMatricesKnown = false;

    std::map<TextureID, GLTextureGLES> m_Textures;
    std::set<int> m_DecompressionWarned;   // formats whose software decoding was announced
    // Every dimension's upload: faces (cube) or slices (array) faceStride bytes apart, each with its chain.
    // The result is what reached GL, in bytes of the format uploaded.
    size_t UploadTextureLevels(TextureID texture, TextureDimension dim, const uint8_t* data, size_t size, size_t faceStride, int width, int height,
                               int depth, int format, int mipCount, int colorSpace);
    bool CheckCopy(TextureID source, TextureID destination, GLTextureGLES*& src, GLTextureGLES*& dst);

    uint32_t ResolveIntoTemporary(uint32_t framebuffer, int width, int height, uint32_t internalFormat, uint32_t& renderbuffer);
    // Deletes what ResolveIntoTemporary made (nothing when framebuffer is 0) and binds the previous framebuffers again.
    void ReleaseTemporaryResolve(uint32_t framebuffer, uint32_t renderbuffer, uint32_t previousRead, uint32_t previousDraw);
    bool SourceIsMultisampled(uint32_t framebuffer);
    void AllocateRenderbuffer(GfxRenderSurfaceGLES* surface, uint32_t internalFormat);
    std::unique_ptr<CopyProgramGLES> m_CopyProgram;
    void BindImageTexture(int unit, TextureID texture);
    void BindComputeBuffer(int id, int binding, int counter, bool markUsed, bool written);
    void ReleaseComputeResources();
    void ForgetSamplerKinds();
    void ReleaseSamplers();
    void DisableVertexInputs();
    ConstantBuffersGLES m_ConstantBuffers;
    std::unique_ptr<ComputeStateGLES> m_Compute;
    std::unique_ptr<TransformFeedbackSkinningGLES> m_Skinning;
    SkinningLimitsGLES m_SkinningLimits;
};
