// The Metal device: creation and capabilities, the frame model, render passes
// and targets, state objects and pipeline states, constants and draws.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalInternal.h"
#include "Platform/Foundation/Device.h"

using metalinternal::Fmt;
using metalinternal::SetTexture;

namespace
{
    GfxDeviceMetalShell s_Shell;

    // The cast is unchecked and holds only for records that really are RenderSurfaceMetal. Records
    // handed over by the shell go through RealSurfaceRecord first.
    RenderSurfaceMetal* AsMetal(GfxRenderSurface* s) { return static_cast<RenderSurfaceMetal*>(s); }
    // Null and placeholder surfaces both give false, and the flag is tested before the Metal part
    // of the record is read. Passes and pipeline keys use this test alike, so a colour slot
    // without a texture is left out of both.
    bool HasTexture(const GfxRenderSurface* s)
    {
        return s && !(s->flags & kSurfaceNoPlatformObject) && static_cast<const RenderSurfaceMetal*>(s)->texture;
    }

    // Rounds up to a multiple of 256: 0 stays 0, 256 stays 256 and 300 becomes 512.
    uint32_t RoundUp256(uint32_t v) { return (v + 255u) & ~255u; }

    // Engine enumerations to Metal's.
    mtl::BlendFactor BlendFactorFor(int v)
    {
        // The engine's value is the index, and a value out of range gives Zero. The test for
        // opaque blending in GetPipelineState rests on the first two entries, 0 for Zero and 1 for
        // One, so reordering the table would break it.
        static const mtl::BlendFactor t[] = {mtl::BlendFactor::Zero,
                                             mtl::BlendFactor::One,
                                             mtl::BlendFactor::DestinationColor,
                                             mtl::BlendFactor::SourceColor,
                                             mtl::BlendFactor::OneMinusDestinationColor,
                                             mtl::BlendFactor::SourceAlpha,
                                             mtl::BlendFactor::OneMinusSourceColor,
                                             mtl::BlendFactor::DestinationAlpha,
                                             mtl::BlendFactor::OneMinusDestinationAlpha,
                                             mtl::BlendFactor::SourceAlphaSaturated,
                                             mtl::BlendFactor::OneMinusSourceAlpha};
        return v >= 0 && v < 11 ? t[v] : mtl::BlendFactor::Zero;
    }
    mtl::BlendOperation BlendOperationFor(int v)
    {
        static const mtl::BlendOperation t[] = {mtl::BlendOperation::Add, mtl::BlendOperation::Subtract, mtl::BlendOperation::ReverseSubtract,
                                                mtl::BlendOperation::Min, mtl::BlendOperation::Max};
        return v >= 0 && v < 5 ? t[v] : mtl::BlendOperation::Add;
    }
    mtl::CompareFunction CompareFor(int v)
    {
        // Values 0 and 8 both give Always, as does a value out of range. GetDepthStencilState
        // looks at a stencil function of 0 before it gets here and leaves that face without a
        // descriptor.
        static const mtl::CompareFunction t[] = {mtl::CompareFunction::Always,  mtl::CompareFunction::Never,   mtl::CompareFunction::Less,
                                                 mtl::CompareFunction::Equal,   mtl::CompareFunction::LessEqual, mtl::CompareFunction::Greater,
                                                 mtl::CompareFunction::NotEqual, mtl::CompareFunction::GreaterEqual, mtl::CompareFunction::Always};
        return v >= 0 && v < 9 ? t[v] : mtl::CompareFunction::Always;
    }
    mtl::StencilOperation StencilOperationFor(int v)
    {
        static const mtl::StencilOperation t[] = {mtl::StencilOperation::Keep,           mtl::StencilOperation::Zero,
                                                  mtl::StencilOperation::Replace,        mtl::StencilOperation::IncrementClamp,
                                                  mtl::StencilOperation::DecrementClamp, mtl::StencilOperation::Invert,
                                                  mtl::StencilOperation::IncrementWrap,  mtl::StencilOperation::DecrementWrap};
        return v >= 0 && v < 8 ? t[v] : mtl::StencilOperation::Keep;
    }
    // Values other than 1 and 2 cull nothing. ApplyRasterState treats -1 as "no forced mode"
    // before it calls this.
    mtl::CullMode CullFor(int v) { return v == 1 ? mtl::CullMode::Front : v == 2 ? mtl::CullMode::Back : mtl::CullMode::None; }
    mtl::PrimitiveType PrimitiveFor(int topology)
    {
        switch (topology)
        {
            case kPrimitiveTriangleStrip: return mtl::PrimitiveType::TriangleStrip;
            case kPrimitiveLines: return mtl::PrimitiveType::Line;
            case kPrimitiveLineStrip: return mtl::PrimitiveType::LineStrip;
            case kPrimitivePoints: return mtl::PrimitiveType::Point;
            default: return mtl::PrimitiveType::Triangle;
        }
    }
    // Counts up from the first format of a run, so it relies on Metal numbering the sizes
    // consecutively: three floats are Float + 2, three half floats Half2 + 1. Colours come out as
    // four normalised bytes whatever the dimension. A combination outside the ranges, such as a
    // single half float, gives Invalid.
    mtl::VertexFormat VertexFormatFor(int format, int dimension)
    {
        switch (format)
        {
            case kChannelFormatFloat:
                if (dimension >= 1 && dimension <= 4)
                    return mtl::VertexFormat(uint32_t(mtl::VertexFormat::Float) + uint32_t(dimension - 1));
                break;
            case kChannelFormatFloat16:
                if (dimension >= 2 && dimension <= 4)
                    return mtl::VertexFormat(uint32_t(mtl::VertexFormat::Half2) + uint32_t(dimension - 2));
                break;
            case kChannelFormatColor: return mtl::VertexFormat::UChar4Normalized;
            case kChannelFormatByte:
                if (dimension >= 2 && dimension <= 4)
                    return mtl::VertexFormat(uint32_t(dimension - 1));   // UChar2 .. UChar4
                break;
        }
        return mtl::VertexFormat::Invalid;
    }

    // Gives 1 for values up to 1 and stops doubling at 2^30, so the shift cannot overflow an int.
    int NextPowerOfTwo(int v)
    {
        int p = 1;
        while (p < v && p < (1 << 30))
            p <<= 1;
        return p;
    }

    void FillMetalCaps(mtl::Device& device, int physicalMemoryMB)
    {
        // Fills the global capabilities in place before the device object exists. The device reads
        // them back later: SwitchRenderTargets, for one, acts on clearResolvedOnTargetSwitch.
        GfxDeviceCaps& caps = GetGfxDeviceCaps();
        PrintConsole("Initializing Metal device caps: %s\n", device.Name().c_str());
        caps.rendererString = device.Name();
        caps.vendorString = "Apple";
        caps.driverVersionString = "Metal";
        caps.versionString = caps.driverVersionString;
        caps.apiVersionString = caps.driverVersionString;
        caps.vendorID = caps.deviceID = 0;
        caps.shaderLevel = 30;
        caps.activeTier = 1;
        caps.defaultChannelMask = 134;
        caps.maxAnisoLevel = 16;
        caps.maxTexUnits = caps.maxTexUnitsB = caps.maxTexUnitsC = 16;
        caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = 4096;
        caps.maxTextureArraySlices = 2048;
        caps.maxMRTs = 4;
        caps.npotSupport = caps.npotRenderSupport = 2;
        // A quarter of the physical memory, rounded up to a power of two first: 3000 MB becomes
        // 4096 and gives 1024. An unknown size, passed as 0, leaves the earlier value.
        caps.videoMemoryMB = physicalMemoryMB > 0 ? static_cast<float>(NextPowerOfTwo(physicalMemoryMB) / 4) : caps.videoMemoryMB;
        caps.hasAnisoFilter = caps.hasMipLevelBias = caps.hasMipMaxLevel = caps.hasMSAARenderTargets = true;
        caps.clearResolvedOnTargetSwitch = caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = caps.hasBlendMinMax = true;
        caps.flagAfterTimerQuery = caps.has3DTextures = caps.has2DArrayTextures = caps.canToggleSRGBWrite = true;
        caps.hasDepthCubeTextures = caps.hasDepthTextures = caps.hasDepthStencilTextures = true;
        caps.flagsAfterDepthStencil[0] = caps.flagsAfterDepthStencil[1] = true;
        caps.hasHalfVertexAttributes = caps.immediateUsesDynamicVBO = caps.immediateUsesGenericAttributes = true;
        caps.hasTimerQuery = caps.flagAfterInstancing = caps.flagsAfterInstancing[0] = caps.flagsAfterInstancing[1] = false;
        caps.desktopLevelFlag = caps.hasTransformFeedback = caps.isGLES2 = false;
        caps.usesMinusOneToOneClipDepth = false;
        caps.isES = true;
        caps.isNotES = false;
        // Formats 48 to 59 follow the device's answer for feature set 1; the lists after them do
        // not depend on the device.
        const bool astc = device.SupportsFeatureSet(1);
        for (int f = 48; f <= 59; ++f)
            caps.supportsTextureFormat[f] = astc;
        for (int f : {14, 15, 16, 17, 18, 19, 20, 30, 31, 32, 33, 41, 42, 43, 44, 45, 46, 47})
            caps.supportsTextureFormat[f] = true;
        for (int f : {9, 10, 11, 12})
            caps.supportsTextureFormat[f] = false;
        for (int f : {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22})
            caps.supportsRenderTextureFormat[f] = true;
        // Bit n stands for n samples. With 1, 2, 4 and 8 supported the mask is 2 + 4 + 16 + 256 =
        // 278. A device that cannot be asked about sample counts is taken to support them all.
        uint32_t mask = 1u << 1;
        for (uint32_t n : {2u, 4u, 8u})
            if (!device.RespondsToSupportsTextureSampleCount() || device.SupportsTextureSampleCount(n))
                mask |= 1u << n;
        for (int f = 0; f < kRenderTextureFormatCount; ++f)
            caps.sampleCountMaskA[f] = caps.sampleCountMaskB[f] = mask;
        for (uint32_t& m : caps.sampleCountMaskC)
            m = mask;
    }

    // Set by the constructor and cleared by the destructor of the same device. It lets
    // GetRealGfxDeviceMetal find the device when the engine's own pointer is null or names another
    // renderer.
    GfxDeviceMetal* s_RealMetal = nullptr;
}

GfxDeviceMetalShell& GetGfxDeviceMetalShell() { return s_Shell; }

const char* const GfxDeviceMetal::kDescriptorClassNames[kDescriptorClassCount] = {
    "MTLDepthStencilDescriptor",          "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",        "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",            "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor", "MTLSamplerDescriptor",
    "MTLVertexDescriptor",                "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",    "MTLTextureDescriptor",
    "MTLCompileOptions"};

// Looks up the descriptor classes before touching rendering, so a framework that lacks one makes
// creation fail with nothing started. The vector keeps the order of kDescriptorClassNames, and the
// device creates its descriptors through it by index. Each shell callback may be unset; without a
// bundle or a device the result is null. The capabilities are filled before the constructor runs.
GfxDevice* CreateGfxDeviceMetal()
{
    mtl::Bundle* bundle = s_Shell.bundle ? s_Shell.bundle() : nullptr;
    std::vector<const mtl::DescriptorClass*> classes;
    for (const char* name : GfxDeviceMetal::kDescriptorClassNames)
    {
        const mtl::DescriptorClass* c = bundle ? bundle->ClassNamed(name) : nullptr;
        if (!c)
        {
            ErrorString((std::string("Metal: the framework has no class ") + name).c_str());
            return nullptr;
        }
        classes.push_back(c);
    }
    if (s_Shell.initRendering)
        s_Shell.initRendering();
    int width = 0, height = 0;
    if (s_Shell.screenSize)
        s_Shell.screenSize(&width, &height);
    PrintConsole("Init: screen size %ux%u\n", static_cast<unsigned>(width), static_cast<unsigned>(height));
    mtl::Device* device = s_Shell.device ? s_Shell.device() : nullptr;
    if (!device)
        return nullptr;
    RegisterMetalPluginInterface();
    FillMetalCaps(*device, s_Shell.physicalMemoryMB ? s_Shell.physicalMemoryMB() : 0);
    return new GfxDeviceMetal(*device, std::move(classes));
}

GfxDeviceMetal* GetRealGfxDeviceMetal()
{
    GfxDevice* real = GetUncheckedRealGfxDevice();
    return real && real->GetRenderer() == kGfxRendererMetal ? dynamic_cast<GfxDeviceMetal*>(real) : s_RealMetal;
}

// Hands out a reference of its own, so the command buffer stays valid for the caller after
// CommitFrame drops the device's reference. Null when there is no Metal device.
mtl::Ref<mtl::CommandBuffer> CurrentCommandBufferMetal()
{
    GfxDeviceMetal* d = GetRealGfxDeviceMetal();
    return d ? mtl::Ref<mtl::CommandBuffer>::Retained(d->CurrentCommandBuffer()) : nullptr;
}

GfxDeviceMetal::GfxDeviceMetal(mtl::Device& device, std::vector<const mtl::DescriptorClass*> classes)
    : m_MetalDevice(mtl::Ref<mtl::Device>::Retained(&device)), m_Classes(std::move(classes))
{
    s_RealMetal = this;
    // The device owns these two records for its whole life. The shell's back buffer is copied into
    // them frame by frame, so code that holds the pointers sees the current textures.
    m_OwnColor = AsMetal(AllocRenderSurface(true));
    m_OwnDepth = AsMetal(AllocRenderSurface(false));
    for (RenderSurfaceMetal* s : {m_OwnColor, m_OwnDepth})
    {
        s->samples = 1;
        s->dim = kTexDim2D;
        s->backBuffer = true;
    }
    m_OwnColor->colorSurface = true;
    m_OwnDepth->colorSurface = false;
    m_BackBufferColor = m_OwnColor;
    m_BackBufferDepth = m_OwnDepth;
    // Maps the first constant buffer, so that the ring has memory before the first program is set.
    AdvanceConstantRing();
    InvalidateState();
    ResetFrameStats();
    m_Renderer = kGfxRendererMetal;
    m_IsThreadable = true;
    m_GlobalDepthBias = m_GlobalSlopeDepthBias = 0;
    m_StateValue7 = -1;
    m_DefaultDepthFormat = 2;
    // Vertex attributes without data in the mesh read these four ones. DrawBuffers binds the
    // buffer at index 5, past the four vertex streams.
    const float ones[4] = {1, 1, 1, 1};
    m_DefaultAttributes = NewMetalBuffer(ones, sizeof(ones));
    // Comes last, when the device's own surfaces, ring and default buffer exist.
    NotifyPluginsGraphicsDeviceEvent(m_MetalDevice.Get(), kGfxRendererMetal, kGfxDeviceEventInitialize);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    NotifyPluginsGraphicsDeviceEvent(nullptr, kGfxRendererMetal, kGfxDeviceEventShutdown);
    // Metal does not allow a command buffer to be committed while an encoder on it is open, so the
    // pass ends first.
    EndRenderPass();
    // Work still queued finishes before the buffers it reads go.
    if (m_Commands.commandBuffer)
    {
        m_Commands.commandBuffer->Commit();
        m_Commands.commandBuffer = nullptr;
    }
    m_MetalDevice->WaitUntilIdle();
    DestroyClearShaders();
    ReleaseDynamicVBO();
    ReleaseSharedResources();
    // The cache's own destructor destroys no declarations, so they are released here while the
    // device still exists.
    m_Declarations.ClearDeclarations();
    for (auto& slot : m_Ring.slots)
        slot = nullptr;
    m_Samplers.clear();
    m_Textures.Clear();
    // The textures are released one by one before the record goes. SetTexture with null drops the
    // record's reference to each.
    for (RenderSurfaceMetal* s : {m_OwnColor, m_OwnDepth})
    {
        SetTexture(s->texture, nullptr);
        SetTexture(s->second, nullptr);
        SetTexture(s->singleDepth, nullptr);
        SetTexture(s->singleStencil, nullptr);
        DeallocRenderSurface(s);
    }
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    if (s_RealMetal == this)
        s_RealMetal = nullptr;
}

// ---------------------------------------------------------------- frame

void GfxDeviceMetal::InvalidateState()
{
    // Makes the next draw send its state again. Texture bindings are sent afresh from
    // m_BoundTextures, and the offset of -1 together with the null stream makes the comparison in
    // DrawBuffers fail for a real buffer at offset 0. The constant-buffer bindings are reset
    // separately, in BeginRenderPass.
    m_RasterDirty = m_DepthStencilDirty = true;
    m_TexturesDirty = true;
    for (int i = 0; i < 4; ++i)
        m_BoundStream[i] = nullptr, m_BoundOffset[i] = -1;
    m_LastPipeline = nullptr;
    // The stencil reference is what the next draw sends, not a cache: it stays.
}

void GfxDeviceMetal::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjection)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    // The flip enters the winding chosen in ApplyRasterState and the key of the depth-stencil
    // state, so both have to be sent again along with the projection.
    m_MatrixDirty |= kProjectionDirty;
    m_RasterDirty = m_DepthStencilDirty = true;
}

// Does nothing while a command buffer is open, so code that needs one can call it freely. If the
// shell has no queue, one is made for this command buffer.
void GfxDeviceMetal::AcquireCommandBuffer()
{
    if (m_Commands.commandBuffer)
        return;
    mtl::CommandQueue* queue = s_Shell.commandQueue ? s_Shell.commandQueue() : nullptr;
    mtl::Ref<mtl::CommandQueue> own;
    if (!queue)
    {
        own = m_MetalDevice->NewCommandQueue();
        queue = own.Get();
    }
    m_Commands.commandBuffer = queue->CommandBuffer();
    // Enqueuing at once fixes the buffer's place in the queue: buffers run in the order they were
    // enqueued, not in the order they are committed.
    m_Commands.commandBuffer->Enqueue();
}

void GfxDeviceMetal::BeginFrame()
{
    // Refreshes the back buffer once per frame number; a second BeginFrame in the same frame skips
    // the shell calls. The counter moves on in StartFrameCommands.
    if (int64_t(m_FrameCounter.load()) != m_BackBufferFrame)
    {
        if (s_Shell.startFrameRendering)
            s_Shell.startFrameRendering();
        // The shell's records are this device's own, also behind the recording device.
        if (GfxRenderSurface* c = RealSurfaceRecord(s_Shell.mainColorSurface ? s_Shell.mainColorSurface() : nullptr))
            CopyRenderSurfaceRecord(m_OwnColor, c);
        if (GfxRenderSurface* d = RealSurfaceRecord(s_Shell.mainDepthSurface ? s_Shell.mainDepthSurface() : nullptr))
            CopyRenderSurfaceRecord(m_OwnDepth, d);
        // Set after the copies, which overwrite the shared part of both records with the shell's
        // values. FlipForTarget depends on this mark.
        m_OwnColor->backBuffer = m_OwnDepth->backBuffer = true;
        m_BackBufferFrame = m_FrameCounter.load();
    }
    m_InsideFrame = true;
    AcquireCommandBuffer();
}

void GfxDeviceMetal::EndFrame() { m_InsideFrame = false; }

// The order matters. The pass must end before others encode on the command buffer, and the shell's
// end-of-frame call still comes before the commit, so what it adds to this command buffer belongs
// to the finished frame. The cached state is dropped after the present callback because the
// callback may have encoded with the device. The shell's surfaces are asked for again only after
// the commit.
void GfxDeviceMetal::PresentBackBuffer()
{
    EndRenderPass();
    const OrvanFrameStats stats = FrameStatsRecord();
    if (s_Shell.callbackPresent)
        s_Shell.callbackPresent(stats);
    InvalidateState();
    if (s_Shell.endFrameRendering)
        s_Shell.endFrameRendering();
    CommitFrame();
    StartFrameCommands(s_Shell.mainColorSurface ? s_Shell.mainColorSurface() : nullptr, s_Shell.mainDepthSurface ? s_Shell.mainDepthSurface() : nullptr);
}

// Joins the player's timing values with the device's counters. Without a frameRecord callback the
// timing values stay 0.
OrvanFrameStats GfxDeviceMetal::FrameStatsRecord() const
{
    OrvanFrameStats r = {};
    OrvanPlayerFrameRecord player = {};
    if (s_Shell.frameRecord)
        s_Shell.frameRecord(player);
    r.frameNumber = player.values[0], r.realtimeMicroseconds = player.values[1], r.timeMicroseconds = player.values[2];
    r.deltaMicroseconds = player.values[3], r.unscaledDeltaMicroseconds = player.values[4], r.smoothDeltaMicroseconds = player.values[5];
    r.fixedTimeMicroseconds = player.values[6];
    r.frameCount = player.frameCount;
    const GfxDeviceStats& s = m_FrameStats;
    r.dynamicBatchTicks = s.dynamicBatchTicks;
    r.screenBytes = uint64_t(std::max(s.screenBytes, 0));
    r.drawCalls = s.drawCalls;
    // Seconds become whole microseconds, so 0.25 gives 250000. A negative time counts as 0, since
    // the field is unsigned.
    r.frameTimeMicroseconds = uint64_t(std::max(0.0, double(s.frameTime) * 1e6));
    r.batches = s.batches, r.triangles = s.triangles, r.vertices = s.vertices;
    r.constantBytes = uint64_t(s.framePairs[kMetalStatConstantBytes]);
    r.setPassCalls = s.setPassCalls;
    r.dynamicBatches = s.dynamicBatches, r.dynamicBatchedDrawCalls = s.dynamicBatchedDrawCalls;
    r.renderTargetSwitches = s.renderTargetSwitches;
    r.renderPasses = int32_t(s.framePairs[kMetalStatRenderPasses]);
    r.bufferUploads = s.vertexBufferUploads + s.indexBufferUploads;
    r.bufferUploadBytes = s.vertexBufferUploadBytes + s.indexBufferUploadBytes;
    r.primitives = s.primitives;
    return r;
}

void GfxDeviceMetal::CommitFrame()
{
    if (!m_Commands.commandBuffer)
        return;
    // The handler carries the frame number and a shared pointer rather than the device, so it can
    // still run after the device is gone. It stores this frame's number once the GPU is done with
    // it, which is why the number is read before StartFrameCommands raises the counter.
    const uint32_t frame = m_FrameCounter.load();
    std::shared_ptr<std::atomic<uint32_t>> completed = m_CompletedFrame;
    m_Commands.commandBuffer->AddCompletedHandler([completed, frame](mtl::CommandBuffer&) { completed->store(frame); });
    m_Commands.commandBuffer->Commit();
    m_Commands.commandBuffer = nullptr;
}

void GfxDeviceMetal::StartFrameCommands(GfxRenderSurface* color, GfxRenderSurface* depth)
{
    // The counter goes up first, so that the constant buffer mapped at the end is stamped with the
    // new frame and BeginFrame sees that the back buffer needs a refresh.
    m_FrameCounter.fetch_add(1, std::memory_order_seq_cst);
    AcquireCommandBuffer();
    // The shell's records are the main-thread device's: this device uses the records behind them.
    SetBackBufferColorDepthSurface(RealSurfaceRecord(color), RealSurfaceRecord(depth));
    // A load action of 1 means clear, so the first pass of a frame clears the back buffer. The
    // values are copied into the setup and then put back to 0 on the records, so a later setup
    // built from them loads and stores.
    m_OwnColor->loadAction = m_OwnDepth->loadAction = 1;
    RenderTargetSetup setup;
    setup.color[0] = m_OwnColor;
    setup.depth = m_OwnDepth;
    setup.colorCount = 1;
    setup.colorLoadAction[0] = m_OwnColor->loadAction;
    setup.colorStoreAction[0] = m_OwnColor->storeAction;
    setup.depthLoadAction = m_OwnDepth->loadAction;
    setup.depthStoreAction = m_OwnDepth->storeAction;
    m_OwnColor->loadAction = m_OwnDepth->loadAction = 0;
    m_OwnColor->storeAction = m_OwnDepth->storeAction = 0;
    InvalidateState();
    // SetRenderTargets would return early here if the back buffer were already the current target,
    // and the new load actions would be lost. Going direct also keeps this switch out of the
    // statistics.
    SwitchRenderTargets(setup);
    AdvanceConstantRing();
}

// ---------------------------------------------------------------- render targets

size_t GfxDeviceMetal::GetRenderSurfaceRecordSize(bool) const { return sizeof(RenderSurfaceMetal); }

// Compares the surfaces, mip level, face and slice but not the load and store actions, so a setup
// that differs in those alone changes nothing and the open pass goes on. Colour slots past
// colorCount are compared as well, so callers should leave them null.
void GfxDeviceMetal::SetRenderTargets(const RenderTargetSetup& setup)
{
    const RenderTargetSetup& a = m_Targets;
    bool same = a.depth == setup.depth && a.colorCount == setup.colorCount && a.mipLevel == setup.mipLevel && a.cubemapFace == setup.cubemapFace &&
                a.depthSlice == setup.depthSlice;
    for (int i = 0; same && i < 8; ++i)
        same = a.color[i] == setup.color[i];
    if (same)
        return;
    ++m_FrameStats.renderTargetSwitches;
    InvalidateState();
    SwitchRenderTargets(setup);
}

// Skips the comparison and the switch counter, so it ends an open pass even when the targets stay
// the same.
void GfxDeviceMetal::SetRenderTargetsDirect(const RenderTargetSetup& setup) { SwitchRenderTargets(setup); }

void GfxDeviceMetal::SwitchRenderTargets(const RenderTargetSetup& setup)
{
    // Multisampled targets that are being left lose the mark that sends rendering straight into
    // their single-sample texture. This must come before EndRenderPass, which replaces the first
    // colour target and the depth target in m_Targets and would hide the ones being left.
    if (GetGfxDeviceCaps().clearResolvedOnTargetSwitch)
    {
        for (int i = 0; i < m_Targets.colorCount && i < 8; ++i)
            if (m_Targets.color[i] && m_Targets.color[i]->samples > 1 && m_Targets.color[i] != setup.color[i])
                AsMetal(m_Targets.color[i])->backEndFlags &= ~kMetalRenderIntoResolved;
        if (m_Targets.depth && m_Targets.depth->samples > 1 && m_Targets.depth != setup.depth)
            AsMetal(m_Targets.depth)->backEndFlags &= ~kMetalRenderIntoResolved;
    }
    EndRenderPass();
    m_Targets = setup;
    m_PassOpen = false;
    const GfxRenderSurface* c = m_Targets.color[0];
    // The size of the chosen mip level, at least 1: a width of 1024 at level 3 gives 128, and a
    // width of 5 gives 1 rather than 0. Without a first colour target the rectangle is empty until
    // the caller sets one.
    const int w = c ? std::max(c->width >> m_Targets.mipLevel, 1) : 0, h = c ? std::max(c->height >> m_Targets.mipLevel, 1) : 0;
    m_Viewport = m_Scissor = m_AppliedViewport = m_AppliedScissor = RectInt{0, 0, w, h};
}

// Opens the pass on first use, with no clear flags. The target's load actions still apply, so an
// action of 1 clears to the zero colour, depth 1 and stencil 0 given here.
void GfxDeviceMetal::EnsureRenderPass()
{
    if (!m_PassOpen)
        BeginRenderPass(0, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
}

// Turns m_Targets into a Metal pass descriptor and opens its encoder. Clear flags win over a
// target's load action; otherwise 0 loads, 1 clears and 2 leaves the old contents undefined. No
// other encoder may be open on the command buffer, so callers check m_PassOpen first.
void GfxDeviceMetal::BeginRenderPass(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    ++m_FrameStats.framePairs[kMetalStatRenderPasses];
    AcquireCommandBuffer();
    GfxRenderSurface* first = m_Targets.color[0];
    uint32_t slice = 0;
    if (first && (first->dim == kTexDim3D || first->dim == kTexDim2DArray))
        slice = uint32_t(std::max(m_Targets.depthSlice, 0));
    else
        slice = uint32_t(std::clamp(m_Targets.cubemapFace, 0, 5));
    mtl::Ref<mtl::RenderPassDescriptor> pass = NewDescriptor<mtl::RenderPassDescriptor>(kRenderPassDescriptor);
    for (int i = 0; i < m_Targets.colorCount && i < 8; ++i)
    {
        if (!HasTexture(m_Targets.color[i]))
            continue;
        RenderSurfaceMetal* s = AsMetal(m_Targets.color[i]);
        mtl::Ref<mtl::RenderPassColorAttachmentDescriptor> a =
            NewDescriptor<mtl::RenderPassColorAttachmentDescriptor>(kRenderPassColorAttachmentDescriptor);
        a->texture = mtl::Ref<mtl::Texture>::Retained(s->texture);
        bool resolve = false;
        // A multisampled colour surface holds its single-sample texture in second. Normally the
        // pass draws into the multisampled texture and resolves into second when it ends; with
        // kMetalRenderIntoResolved set it draws into second directly and there is nothing to
        // resolve.
        if (s->samples >= 2 && s->second)
        {
            if (s->backEndFlags & kMetalRenderIntoResolved)
                a->texture = mtl::Ref<mtl::Texture>::Retained(s->second);
            else
            {
                a->resolveTexture = mtl::Ref<mtl::Texture>::Retained(s->second);
                a->resolveLevel = uint32_t(m_Targets.mipLevel);
                a->resolveSlice = slice;
                resolve = true;
            }
        }
        a->slice = slice;
        a->level = uint32_t(m_Targets.mipLevel);
        a->clearColor = {color.r, color.g, color.b, color.a};
        const int load = m_Targets.colorLoadAction[i];
        a->loadAction = (clearFlags & kGfxClearColor) || load == 1 ? mtl::LoadAction::Clear : load == 2 ? mtl::LoadAction::DontCare : mtl::LoadAction::Load;
        // Resolving takes the place of the store action, so the multisampled contents are not kept
        // past the pass. Otherwise 1 discards and other values store.
        a->storeAction = resolve ? mtl::StoreAction::MultisampleResolve : m_Targets.colorStoreAction[i] == 1 ? mtl::StoreAction::DontCare : mtl::StoreAction::Store;
        pass->colorAttachments[i] = a;
    }
    // For a depth surface, texture is the depth texture and second the stencil texture, unlike a
    // colour surface, where second is the resolved image.
    RenderSurfaceMetal* d = m_Targets.depth && !(m_Targets.depth->flags & kSurfaceNoPlatformObject) ? AsMetal(m_Targets.depth) : nullptr;
    const bool intoResolved = d && (d->backEndFlags & kMetalRenderIntoResolved);
    if (d && d->samples >= 2)
    {
        // The single-sample textures are made on first need. They have to match the colour
        // attachments, which have one sample each when drawing goes into the resolved texture.
        if (intoResolved && !d->singleDepth)
            CreateSingleSampleDepth(*d);
        // A multisample depth buffer is never stored.
        m_Targets.depthStoreAction = 1;
    }
    const int depthLoad = m_Targets.depthLoadAction;
    const mtl::StoreAction depthStore = m_Targets.depthStoreAction == 1 ? mtl::StoreAction::DontCare : mtl::StoreAction::Store;
    if (d && d->texture)
    {
        mtl::Ref<mtl::RenderPassDepthAttachmentDescriptor> a =
            NewDescriptor<mtl::RenderPassDepthAttachmentDescriptor>(kRenderPassDepthAttachmentDescriptor);
        a->texture = mtl::Ref<mtl::Texture>::Retained(intoResolved && d->singleDepth ? d->singleDepth : d->texture);
        a->slice = slice;
        a->clearDepth = depth;
        a->loadAction =
            (clearFlags & kGfxClearDepth) || depthLoad == 1 ? mtl::LoadAction::Clear : depthLoad == 2 ? mtl::LoadAction::DontCare : mtl::LoadAction::Load;
        a->storeAction = depthStore;
        pass->depthAttachment = a;
    }
    if (d && d->second)
    {
        mtl::Ref<mtl::RenderPassStencilAttachmentDescriptor> a =
            NewDescriptor<mtl::RenderPassStencilAttachmentDescriptor>(kRenderPassStencilAttachmentDescriptor);
        a->texture = mtl::Ref<mtl::Texture>::Retained(intoResolved && d->singleStencil ? d->singleStencil : d->second);
        a->slice = slice;
        a->clearStencil = uint32_t(stencil);
        // The stencil follows the depth load action but is cleared by its own flag, so a
        // depth-only clear with a load action of 0 keeps the stencil values.
        a->loadAction = (clearFlags & kGfxClearStencil) || depthLoad == 1 ? mtl::LoadAction::Clear
                        : depthLoad == 2                                  ? mtl::LoadAction::DontCare
                                                                          : mtl::LoadAction::Load;
        a->storeAction = depthStore;
        pass->stencilAttachment = a;
    }
    m_Commands.passDescriptor = pass;
    m_Commands.renderEncoder = m_Commands.commandBuffer->RenderCommandEncoder(*pass);
    // Binding by offset alone needs a buffer that is already bound, and the new encoder has none.
    // Clearing these makes BindStageArea bind the ring's buffer in full.
    m_BoundConstants[0] = m_BoundConstants[1] = nullptr;
    // A new encoder holds no state, whichever path ended the last one.
    InvalidateState();
    m_PassOpen = true;
    // A later pass on these targets keeps what this one drew.
    for (int i = 0; i < 8; ++i)
        m_Targets.colorLoadAction[i] = 0;
    m_Targets.depthLoadAction = 0;
    // The encoder starts with Metal's defaults, so rectangles set before the pass opened are sent
    // now.
    ApplyViewportAndScissor();
}

void GfxDeviceMetal::ApplyViewportAndScissor()
{
    // Before a pass opens the rectangles just stay in the members, and BeginRenderPass calls this
    // again.
    if (!m_PassOpen || !m_Commands.renderEncoder)
        return;
    const RectInt& v = m_AppliedViewport;
    m_Commands.renderEncoder->SetViewport({double(v.x), double(v.y), double(v.width), double(v.height), 0.0, 1.0});
    const RectInt& s = m_AppliedScissor;
    // Metal's scissor values are unsigned, so negative ones become 0 instead of wrapping to huge
    // numbers.
    m_Commands.renderEncoder->SetScissorRect({uint32_t(std::max(s.x, 0)), uint32_t(std::max(s.y, 0)), uint32_t(std::max(s.width, 0)), uint32_t(std::max(s.height, 0))});
}

void GfxDeviceMetal::EndRenderPass()
{
    if (!m_PassOpen)
        return;
    if (m_Commands.renderEncoder)
        m_Commands.renderEncoder->EndEncoding();
    m_Commands.renderEncoder = nullptr;
    m_Commands.passDescriptor = nullptr;
    GfxRenderSurface* first = m_Targets.color[0];
    // Fills the mip chain of the first colour target when it asks for that. A command buffer takes
    // one encoder at a time, so the blit comes after the render encoder has ended.
    if (HasTexture(first) && (first->flags & kSurfaceCreateMipmap) && (first->flags & kSurfaceCreateAutoGenMips) && m_Commands.commandBuffer)
    {
        mtl::Ref<mtl::BlitCommandEncoder> blit = m_Commands.commandBuffer->BlitCommandEncoder();
        blit->GenerateMipmapsForTexture(AsMetal(first)->texture);
        blit->EndEncoding();
    }
    // The first colour target and the depth target fall back to the back buffer, so a draw without
    // a new target setup goes there. SetRenderTargets compares against these values, so setting
    // the old off-screen target again counts as a change.
    m_Targets.color[0] = m_OwnColor;
    m_Targets.depth = m_OwnDepth;
    m_Targets.mipLevel = 0;
    m_Viewport = m_Scissor = m_AppliedViewport = m_AppliedScissor = RectInt{0, 0, m_OwnColor->width, m_OwnColor->height};
    m_PassOpen = false;
}

// The engine counts y from the bottom and Metal from the top, so rectangles on the back buffer are
// mirrored; other targets take them unchanged. At a height of 600, y = 100 with height 200 covers
// 300 to 500 from the top and gives y = 300. A part above the top edge is cut: y = 500 with height
// 200 gives y = 0 and height 100. A negative height is turned round.
RectInt GfxDeviceMetal::FlipForTarget(const RectInt& r) const
{
    const GfxRenderSurface* c = m_Targets.color[0];
    if (!c || !c->backBuffer)
        return r;
    const int h = c->height;
    const int d = h - r.y, b = d - r.height;
    RectInt out = r;
    out.y = std::max(std::min(b, d), 0);
    out.height = std::max(std::max(b, d) - out.y, 0);
    return out;
}

void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    // Keeps the rectangle as given as well as the mirrored one that goes to the encoder. With no
    // pass open, the mirrored one is sent when the next pass begins.
    m_Viewport = rect;
    m_AppliedViewport = FlipForTarget(rect);
    if (m_PassOpen && m_Commands.renderEncoder)
    {
        const RectInt& v = m_AppliedViewport;
        m_Commands.renderEncoder->SetViewport({double(v.x), double(v.y), double(v.width), double(v.height), 0.0, 1.0});
    }
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    m_AppliedScissor = FlipForTarget(rect);
    ApplyViewportAndScissor();
}

void GfxDeviceMetal::DisableScissor()
{
    // Opens the scissor to the whole first colour target, since Metal has no switch to turn the
    // test off. m_Scissor keeps the last rectangle that was set.
    const GfxRenderSurface* c = m_Targets.color[0];
    m_AppliedScissor = RectInt{0, 0, c ? c->width : 0, c ? c->height : 0};
    ApplyViewportAndScissor();
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    // With no pass open the clear becomes the load action of the pass it opens, which covers the
    // whole attachment and costs no draw. Inside a pass the load actions are already spent, so the
    // clear has to be drawn.
    if (!m_PassOpen)
        BeginRenderPass(clearFlags, color, depth, stencil);
    else
        ClearWithShader(clearFlags, color);
}

void GfxDeviceMetal::DiscardContents(GfxRenderSurface*& surface)
{
    // Marks the record only; 2 is the load action that BeginRenderPass turns into DontCare once a
    // target setup carries it.
    if (surface)
        surface->loadAction = 2;
}

void GfxDeviceMetal::SetRenderSurfaceStoreAction(GfxRenderSurface* surface, int setBits, uint32_t keepMask)
{
    // Bits outside keepMask are dropped first, then setBits are added: flags 5 with bit 0 masked
    // out and 2 set give (5 & ~1) | 2 = 6.
    if (surface)
        AsMetal(surface)->backEndFlags = (AsMetal(surface)->backEndFlags & keepMask) | uint32_t(setBits);
}

void GfxDeviceMetal::ResolveColorSurface(GfxRenderSurface* source, GfxRenderSurface* destination)
{
    if (!source || !destination)
        return;
    RenderSurfaceMetal* s = AsMetal(source);
    RenderSurfaceMetal* d = AsMetal(destination);
    // No pixels are copied here. The source's pass has already resolved into second when it ended,
    // and the destination now shares that texture. Its texture ID has to be pointed at it too, or
    // materials would go on sampling the old one.
    SetTexture(d->texture, s->second);
    if (d->textureID && d->texture)
        SetNativeTexture(d->textureID, d->texture);
}

namespace
{
    // The number of mip levels down to a size of 1: a largest side of 1024 is halved ten times and
    // gives 11.
    uint32_t FullChain(uint32_t w, uint32_t h, uint32_t d)
    {
        uint32_t n = 1, m = std::max({w, h, d});
        while (m > 1)
            m >>= 1, ++n;
        return n;
    }
}

// Describes the texture for either kind of surface, and callers then adjust the same descriptor
// for a second texture. A surface marked as rendering into its resolved texture counts as
// single-sampled. Sizes are raised to at least 1 and samples capped at 4, so 8 become 4. Depth
// counts towards the mip chain for 3D textures but not for arrays, whose layers keep their number
// at each level.
mtl::Ref<mtl::TextureDescriptor> GfxDeviceMetal::SurfaceDescriptor(const RenderSurfaceMetal& s, mtl::PixelFormat format)
{
    mtl::Ref<mtl::TextureDescriptor> t = NewDescriptor<mtl::TextureDescriptor>(kTextureDescriptor);
    const uint32_t effective = (s.backEndFlags & kMetalRenderIntoResolved) ? 1u : uint32_t(std::max(s.samples, 1));
    t->arrayLength = 1, t->depth = 1;
    switch (s.dim)
    {
        case kTexDim3D: t->textureType = mtl::TextureType::Type3D, t->depth = uint32_t(std::max(s.depth, 1)); break;
        case kTexDimCUBE: t->textureType = mtl::TextureType::TypeCube; break;
        case kTexDim2DArray: t->textureType = mtl::TextureType::Type2DArray, t->arrayLength = uint32_t(std::max(s.depth, 1)); break;
        default: t->textureType = effective >= 2 ? mtl::TextureType::Type2DMultisample : mtl::TextureType::Type2D; break;
    }
    t->width = uint32_t(std::max(s.width, 1)), t->height = uint32_t(std::max(s.height, 1));
    t->pixelFormat = format;
    t->mipmapLevelCount = (s.flags & kSurfaceCreateMipmap) ? FullChain(t->width, t->height, s.dim == kTexDim3D ? t->depth : 1) : 1;
    t->sampleCount = std::min(effective, 4u);
    return t;
}

void GfxDeviceMetal::CreateColorTextures(RenderSurfaceMetal& s, mtl::PixelFormat format)
{
    if (s.flags & kSurfaceNoPlatformObject)
        return;
    mtl::Ref<mtl::TextureDescriptor> t = SurfaceDescriptor(s, format);
    // A texture already in the record, for example one supplied from outside, is kept. The
    // single-sample texture is rebuilt on each call.
    if (!s.texture)
    {
        mtl::Ref<mtl::Texture> made = m_MetalDevice->NewTexture(*t);
        SetTexture(s.texture, made.Get());
        if (s.textureID && s.texture)
            SetNativeTexture(s.textureID, s.texture);
    }
    SetTexture(s.second, nullptr);
    if (s.samples > 1)
    {
        // Reuses the descriptor for the resolve target, so size, format and mip count match the
        // multisampled texture.
        t->sampleCount = 1;
        t->textureType = mtl::TextureType::Type2D;
        mtl::Ref<mtl::Texture> resolve = m_MetalDevice->NewTexture(*t);
        SetTexture(s.second, resolve.Get());
    }
}

bool GfxDeviceMetal::CreateColorRenderSurfacePlatform(GfxRenderSurface* surface, int colorFormat)
{
    if (!surface)
        return true;
    CreateColorTextures(*AsMetal(surface), GetMetalRenderTargetFormat(colorFormat, (surface->flags & kSurfaceCreateSRGB) != 0));
    return true;
}

bool GfxDeviceMetal::CreateDepthRenderSurfacePlatform(GfxRenderSurface* surface, int depthFormat)
{
    // A null surface counts as success, as does a placeholder, which gets no textures.
    if (!surface)
        return true;
    RenderSurfaceMetal& s = *AsMetal(surface);
    s.depthFormat = depthFormat;
    if (s.flags & kSurfaceNoPlatformObject)
        return true;
    // Depth follows the surface's dimension, slices and mipmaps as colour does.
    mtl::Ref<mtl::TextureDescriptor> t =
        SurfaceDescriptor(s, depthFormat != 0 ? mtl::PixelFormat::Depth32Float : mtl::PixelFormat::Invalid);
    if (!s.texture && depthFormat != 0)
    {
        mtl::Ref<mtl::Texture> made = m_MetalDevice->NewTexture(*t);
        SetTexture(s.texture, made.Get());
        if (s.textureID && s.texture)
            SetNativeTexture(s.textureID, s.texture);
    }
    SetTexture(s.second, nullptr);
    SetTexture(s.singleDepth, nullptr);
    SetTexture(s.singleStencil, nullptr);
    // Depth format 2 carries a stencil buffer, kept as a separate Stencil8 texture in second. Both
    // come from the same descriptor, so size and sample count agree, as attachments of one pass
    // must.
    if (depthFormat == 2)
    {
        t->pixelFormat = mtl::PixelFormat::Stencil8;
        mtl::Ref<mtl::Texture> stencil = m_MetalDevice->NewTexture(*t);
        SetTexture(s.second, stencil.Get());
    }
    if (s.backEndFlags & kMetalRenderIntoResolved)
        CreateSingleSampleDepth(s);
    return true;
}

// Makes the depth and stencil textures used when drawing goes into the resolved colour texture. A
// surface without a depth format of its own takes m_DefaultDepthFormat, which the constructor sets
// to 2, so it gets a stencil texture as well. Labels are copied from the multisampled textures
// where those exist.
void GfxDeviceMetal::CreateSingleSampleDepth(RenderSurfaceMetal& s)
{
    const int format = s.depthFormat ? s.depthFormat : m_DefaultDepthFormat;
    mtl::Ref<mtl::TextureDescriptor> t = NewDescriptor<mtl::TextureDescriptor>(kTextureDescriptor);
    t->width = uint32_t(std::max(s.width, 1)), t->height = uint32_t(std::max(s.height, 1));
    t->pixelFormat = mtl::PixelFormat::Depth32Float;
    mtl::Ref<mtl::Texture> depth = m_MetalDevice->NewTexture(*t);
    if (s.texture)
        depth->label = s.texture->label;
    SetTexture(s.singleDepth, depth.Get());
    if (format == 2)
    {
        t->pixelFormat = mtl::PixelFormat::Stencil8;
        mtl::Ref<mtl::Texture> stencil = m_MetalDevice->NewTexture(*t);
        if (s.second)
            stencil->label = s.second->label;
        SetTexture(s.singleStencil, stencil.Get());
    }
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(GfxRenderSurface* surface)
{
    if (!surface)
        return;
    RenderSurfaceMetal& s = *AsMetal(surface);
    // The texture ID goes first, while the record still holds the texture it names.
    if (s.textureID)
        DeleteTexture(s.textureID);
    SetTexture(s.texture, nullptr);
    SetTexture(s.second, nullptr);
    SetTexture(s.singleDepth, nullptr);
    SetTexture(s.singleStencil, nullptr);
}

// Makes the destination show the source's textures while staying the same record, so pointers to
// it remain valid. The texture fields are set through SetTexture, which keeps the reference counts
// right; a plain copy of the whole Metal record would not. With equal size the destination's
// back-end flags survive, which preserves its choice of resolved rendering from frame to frame.
void GfxDeviceMetal::CopyRenderSurfaceRecord(GfxRenderSurface* destination, const GfxRenderSurface* source)
{
    if (!destination || !source || destination == source)
        return;
    RenderSurfaceMetal& d = *AsMetal(destination);
    const RenderSurfaceMetal& s = *static_cast<const RenderSurfaceMetal*>(source);
    const bool sameSize = d.width == s.width && d.height == s.height && d.depth == s.depth;
    const uint32_t ownFlags = d.backEndFlags;
    // The destination's kind, read before the shared part is overwritten by the source's.
    const bool depthDestination = !d.colorSurface;
    // Copies just the part shared by all devices, because both sides are taken as
    // GfxRenderSurface.
    static_cast<GfxRenderSurface&>(d) = static_cast<const GfxRenderSurface&>(s);
    SetTexture(d.texture, s.texture);
    SetTexture(d.second, s.second);
    d.backEndFlags = sameSize ? ownFlags : s.backEndFlags;
    // Of equal size a depth destination keeps its own format and single-sample textures.
    if (depthDestination && !sameSize)
    {
        d.depthFormat = s.depthFormat;
        SetTexture(d.singleDepth, s.singleDepth);
        SetTexture(d.singleStencil, s.singleStencil);
    }
}

TextureID GfxDeviceMetal::EnsureTextureIdForNativeTexture(TextureID texture, mtl::Texture* native)
{
    // An ID is made only when there is a texture to name, so 0 with no texture stays 0. An
    // existing ID is passed on even with a null texture.
    if (!texture && native)
        texture = CreateTextureID();
    if (texture)
        SetNativeTexture(texture, native);
    return texture;
}

RenderSurfaceMetal* GfxDeviceMetal::RealSurfaceRecord(GfxRenderSurface* surface)
{
    // Goes through the engine's main-thread device, which may be a recording device whose surfaces
    // stand in front of the real ones. With no such device yet, the record is taken as this
    // device's own.
    GfxDevice* main = GetUncheckedGfxDevice();
    return static_cast<RenderSurfaceMetal*>(main && surface ? main->GetNativeRenderSurfacePointer(surface) : surface);
}

namespace
{
    // During start-up the engine may not have a main-thread device yet; the real device then
    // allocates the record itself.
    GfxDevice& MainThreadDevice(GfxDeviceMetal& real)
    {
        GfxDevice* main = GetUncheckedGfxDevice();
        return main ? *main : real;
    }

    GfxRenderSurface* AllocShellSurface(GfxDeviceMetal& real, bool color)
    {
        GfxDevice& main = MainThreadDevice(real);
        GfxRenderSurface* s = main.AllocRenderSurface(color);
        // Behind the recording device the worker makes the real record: wait for it.
        main.AcquireThreadOwnership();
        main.ReleaseThreadOwnership();
        return s;
    }

    // Writes the main-thread record only when it changes: per-frame refreshes from the
    // device's thread then leave the engine's copy alone.
    template <class F>
    void DescribeBoth(GfxRenderSurface* main, RenderSurfaceMetal* real, F&& describe)
    {
        // The callback runs on the real record and on a copy of the main one, so it must do
        // nothing but set fields. When both pointers are the same record it runs once.
        if (real && real != main)
            describe(*static_cast<GfxRenderSurface*>(real));
        GfxRenderSurface copy = *main;
        describe(copy);
        if (std::memcmp(static_cast<const void*>(&copy), static_cast<const void*>(main), sizeof(copy)) != 0)
            *main = copy;
    }
}

GfxRenderSurface* GfxDeviceMetal::CreatePlaceholderSurface(bool color, const MetalSurfaceDescription& desc)
{
    GfxRenderSurface* s = AllocShellSurface(*this, color);
    DescribeBoth(s, RealSurfaceRecord(s), [&](GfxRenderSurface& r) {
        r.textureID = 0;
        r.width = desc.width, r.height = desc.height;
        r.samples = 1;
        // Added to the flags that the allocation set rather than replacing them. With this bit
        // HasTexture is false, so passes skip the surface and it serves for its size alone.
        r.flags |= kSurfaceNoPlatformObject;
        r.dim = kTexDim2D;
        r.colorSurface = color;
        r.backBuffer = desc.backBuffer;
    });
    return s;
}

// Wraps a texture made elsewhere in an engine surface, reusing the given record or allocating one.
// With kSurfaceNoPlatformObject in the flags the result is a placeholder without a texture ID. The
// Metal textures themselves are not set here; only the shared description is.
GfxRenderSurface* GfxDeviceMetal::CreateSurfaceForNativeTexture(GfxRenderSurface* surface, bool color, TextureDimension dim, TextureID texture,
                                                                uint32_t flags, const MetalSurfaceDescription& desc)
{
    if (flags & kSurfaceNoPlatformObject)
    {
        if (!surface)
            return CreatePlaceholderSurface(color, desc);
        DescribeBoth(surface, RealSurfaceRecord(surface), [&](GfxRenderSurface& r) {
            r.textureID = 0;
            r.width = desc.width, r.height = desc.height, r.depth = 1;
            r.samples = 1;
            r.flags = int32_t(flags);
            r.dim = kTexDim2D;
            r.colorSurface = color;
            r.backBuffer = desc.backBuffer;
        });
        return surface;
    }
    if (!surface)
        surface = AllocShellSurface(*this, color);
    DescribeBoth(surface, RealSurfaceRecord(surface), [&](GfxRenderSurface& r) {
        r.textureID = texture;
        r.flags = int32_t(flags);
        r.dim = dim;
        r.width = desc.width, r.height = desc.height, r.depth = desc.depth;
        // An unset count of 0 becomes 1 and 8 becomes 4, the same limit that SurfaceDescriptor
        // applies.
        r.samples = desc.samples <= 0 ? 1 : std::min(desc.samples, 4);
        r.colorSurface = color;
        r.backBuffer = desc.backBuffer;
    });
    return surface;
}

// ---------------------------------------------------------------- state objects

// Descriptions order by their fields: padding bytes never count, and a depth bias of -0 is one of 0.
#define ORVAN_FIELDWISE_LESS(Type)                                                        \
    bool GfxDeviceMetal::Type##Less::operator()(const Gfx##Type##State& a, const Gfx##Type##State& b) const \
    {                                                                                     \
        return a < b;                                                                     \
    }
// The comparators of the four state maps. Intern finds equal descriptions through them, and from
// then on a state is identified by its object's address.
ORVAN_FIELDWISE_LESS(Blend)
ORVAN_FIELDWISE_LESS(Depth)
ORVAN_FIELDWISE_LESS(Stencil)
ORVAN_FIELDWISE_LESS(Raster)
#undef ORVAN_FIELDWISE_LESS

namespace
{
    template <class Map, class Key>
    auto* Intern(Map& map, const Key& key)
    {
        // Equal descriptions give the same object, so the setters below can compare pointers and
        // the pipeline key can hold the blend state's address. The map owns the object through a
        // unique_ptr, which keeps its address fixed while the map grows.
        auto it = map.find(key);
        if (it == map.end())
        {
            auto object = std::make_unique<typename Map::mapped_type::element_type>();
            object->source = key;
            it = map.emplace(key, std::move(object)).first;
        }
        return it->second.get();
    }
}

DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& state) { return Intern(m_BlendStates, state); }
DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthState& state) { return Intern(m_DepthStates, state); }
DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& state) { return Intern(m_StencilStates, state); }
DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& state) { return Intern(m_RasterStates, state); }

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    if (state != m_Raster)
        m_Raster = state, m_RasterDirty = true;
}
void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state != m_Depth)
        m_Depth = state, m_DepthStencilDirty = true;
}
void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // DrawBuffers sends the reference value under the same dirty flag as the state object, so a
    // change of the reference alone has to set it too.
    if (state != m_Stencil || stencilRef != m_StencilRef)
        m_Stencil = state, m_StencilRef = stencilRef, m_DepthStencilDirty = true;
}
void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
    if (enable != m_UserBackfaceMode)
        m_UserBackfaceMode = enable, m_RasterDirty = true;
}
void GfxDeviceMetal::SetForceCullMode(int mode)
{
    if (mode != m_ForceCullMode)
        m_ForceCullMode = mode, m_RasterDirty = true;
}
void GfxDeviceMetal::SetWireframe(bool wire)
{
    if (wire != m_Wireframe)
        m_Wireframe = wire, m_RasterDirty = true;
}
void GfxDeviceMetal::SetInvertWinding(bool invert)
{
    if (invert != m_InvertWinding)
        m_InvertWinding = invert, m_RasterDirty = true;
}
void GfxDeviceMetal::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias, m_GlobalSlopeDepthBias = slopeBias;
    // Set without a comparison, so each call makes the next draw send the raster state again.
    m_RasterDirty = true;
}

// Compared as raw bytes, so whoever fills one must zero the whole struct first, padding included.
// A new field that influences the pipeline belongs in here; otherwise draws that differ in it
// would share one pipeline.
struct GfxDeviceMetal::PipelineStateKey
{
    const GpuProgram* vertex;
    const GpuProgram* fragment;
    const VertexDeclaration* declaration;
    const DeviceBlendState* blend;
    ChannelAssignments channels;
    uint8_t strides[4];
    uint64_t colorFormats[8];
    uint64_t depthFormat, stencilFormat;
    uint32_t sampleCount;
    uint8_t depthWrite, stencilPresent, needsDefaultAttribute;
};

// Finds or builds the pipeline for a key. A failed build is stored as null, so the error is logged
// once and later draws with that key get null without another attempt; DrawBuffers then skips
// them. The number of colour attachments comes from m_Targets, so the key must describe the
// current targets.
mtl::RenderPipelineState* GfxDeviceMetal::GetPipelineState(const PipelineStateKey& key)
{
    const std::string bytes(reinterpret_cast<const char*>(&key), sizeof(key));
    auto found = m_Pipelines.find(bytes);
    if (found != m_Pipelines.end())
        return found->second.Get();
    mtl::Ref<mtl::RenderPipelineDescriptor> d = NewDescriptor<mtl::RenderPipelineDescriptor>(kRenderPipelineDescriptor);
    d->depthAttachmentPixelFormat = mtl::PixelFormat(key.depthFormat);
    d->stencilAttachmentPixelFormat = mtl::PixelFormat(key.stencilFormat);
    d->sampleCount = key.sampleCount;
    const GfxBlendState* blend = key.blend ? &key.blend->source : nullptr;
    // Alpha to coverage needs samples to cover.
    d->alphaToCoverageEnabled = key.sampleCount > 1 && blend && blend->alphaToMask;
    for (int i = 0; i < m_Targets.colorCount && i < 8; ++i)
    {
        mtl::Ref<mtl::RenderPipelineColorAttachmentDescriptor> a =
            NewDescriptor<mtl::RenderPipelineColorAttachmentDescriptor>(kRenderPipelineColorAttachmentDescriptor);
        a->pixelFormat = mtl::PixelFormat(key.colorFormats[i]);
        if (blend && key.colorFormats[i] != 0)
        {
            // One, Zero, Add and a full write mask of 15 simply replace the target, so blending
            // stays off. A partial write mask takes the other branch, because that is where the
            // mask is passed on.
            const bool opaque = blend->srcBlend == 1 && blend->dstBlend == 0 && blend->srcBlendAlpha == 1 && blend->dstBlendAlpha == 0 &&
                                blend->blendOp == 0 && blend->blendOpAlpha == 0 && blend->renderTargetWriteMask == 15;
            a->blendingEnabled = !opaque;
            if (!opaque)
            {
                a->rgbBlendOperation = BlendOperationFor(blend->blendOp);
                a->alphaBlendOperation = BlendOperationFor(blend->blendOpAlpha);
                a->sourceRGBBlendFactor = BlendFactorFor(blend->srcBlend);
                a->sourceAlphaBlendFactor = BlendFactorFor(blend->srcBlendAlpha);
                a->destinationRGBBlendFactor = BlendFactorFor(blend->dstBlend);
                a->destinationAlphaBlendFactor = BlendFactorFor(blend->dstBlendAlpha);
                a->writeMask = blend->renderTargetWriteMask;
            }
        }
        d->colorAttachments[i] = a;
    }
    const GpuProgramMetal* vp = dynamic_cast<const GpuProgramMetal*>(key.vertex);
    const GpuProgramMetal* fp = dynamic_cast<const GpuProgramMetal*>(key.fragment);
    d->vertexFunction = vp ? mtl::Ref<mtl::Function>::Retained(vp->Function()) : nullptr;
    d->fragmentFunction = fp ? mtl::Ref<mtl::Function>::Retained(fp->Function()) : nullptr;
    // The label is read when the pipeline is built, so a name given to the program later does not
    // reach a cached pipeline.
    if (fp && !fp->label.empty())
        d->label = fp->label;
    // Vertex layout: attribute i reads input slot 12 + i.
    const ChannelLayout* layout = key.declaration ? &static_cast<const VertexDeclarationMetal*>(key.declaration)->layout : nullptr;
    // Stream 4, offset 0, four floats: the source for an attribute whose channel is missing.
    // Stream 4 becomes buffer index 5, where DrawBuffers binds the four ones.
    const ChannelLayout::Channel kDefault = {4, 0, kChannelFormatFloat, 4};
    d->vertexDescriptor = NewDescriptor<mtl::VertexDescriptor>(kVertexDescriptor);
    bool streamUsed[5] = {};
    for (int i = 0; i < 16; ++i)
    {
        if (!(key.channels.inputMask & (1u << (12 + i))))
            continue;
        const int channel = key.channels.channelForInput[12 + i];
        ChannelLayout::Channel c = channel >= 0 && channel < kShaderChannelCount && layout ? layout->channels[channel] : kDefault;
        if (c.dimension == 0)
            c = kDefault;
        mtl::Ref<mtl::VertexAttributeDescriptor> a = NewDescriptor<mtl::VertexAttributeDescriptor>(kVertexAttributeDescriptor);
        a->format = VertexFormatFor(c.format, c.dimension);
        a->offset = c.offset;
        // Index 0 holds the constants, so stream 0 is bound at index 1. BindStageArea and
        // DrawBuffers rely on the same numbering.
        a->bufferIndex = uint32_t(c.stream) + 1;
        d->vertexDescriptor->attributes[i] = a;
        streamUsed[std::min<int>(c.stream, 4)] = true;
    }
    for (int k = 0; k < 4; ++k)
        if (streamUsed[k] && key.strides[k])
        {
            mtl::Ref<mtl::VertexBufferLayoutDescriptor> l = NewDescriptor<mtl::VertexBufferLayoutDescriptor>(kVertexBufferLayoutDescriptor);
            l->stride = key.strides[k];
            l->stepFunction = mtl::VertexStepFunction::PerVertex;
            l->stepRate = 1;
            d->vertexDescriptor->layouts[k + 1] = l;
        }
    if (streamUsed[4])
    {
        mtl::Ref<mtl::VertexBufferLayoutDescriptor> l = NewDescriptor<mtl::VertexBufferLayoutDescriptor>(kVertexBufferLayoutDescriptor);
        // The constant step with rate 0 makes Metal read the same 16 bytes for each vertex, so one
        // set of four floats is enough.
        l->stride = 16;
        l->stepFunction = mtl::VertexStepFunction::Constant;
        l->stepRate = 0;
        d->vertexDescriptor->layouts[5] = l;
    }
    mtl::Ref<mtl::Error> error;
    mtl::Ref<mtl::RenderPipelineState> state = m_MetalDevice->NewRenderPipelineState(*d, &error);
    if (error)
        ErrorString(Fmt("Metal: Error creating pipeline state: %s\n%s\n", error->LocalizedDescription().c_str(), error->LocalizedFailureReason().c_str()).c_str());
    // Stored even when the state is null, which is what keeps a failing key from being compiled
    // and logged on each draw.
    m_Pipelines[bytes] = state;
    return state.Get();
}

// Keyed by bytes like the pipelines, so the key must be zeroed before it is filled. The states are
// interned, which lets their addresses stand for their contents.
mtl::DepthStencilState* GfxDeviceMetal::GetDepthStencilState(const DepthStencilKey& key)
{
    const std::string bytes(reinterpret_cast<const char*>(&key), sizeof(key));
    auto found = m_DepthStencilStates.find(bytes);
    if (found != m_DepthStencilStates.end())
        return found->second.Get();
    // A face left null has no stencil test in Metal. That holds when stencil is disabled, when no
    // stencil texture is attached, and for a face whose function is 0.
    mtl::Ref<mtl::StencilDescriptor> front, back;
    if (key.stencil && key.stencilPresent && key.stencil->source.stencilEnable)
    {
        const GfxStencilState& s = key.stencil->source;
        auto face = [&](int func, int pass, int fail, int zfail) {
            mtl::Ref<mtl::StencilDescriptor> f = NewDescriptor<mtl::StencilDescriptor>(kStencilDescriptor);
            f->stencilCompareFunction = CompareFor(func);
            f->stencilFailureOperation = StencilOperationFor(fail);
            f->depthFailureOperation = StencilOperationFor(zfail);
            f->depthStencilPassOperation = StencilOperationFor(pass);
            f->readMask = s.readMask;
            f->writeMask = s.writeMask;
            return f;
        };
        if (s.funcFront != 0)
            front = face(s.funcFront, s.passFront, s.failFront, s.zFailFront);
        if (s.funcBack != 0)
            back = face(s.funcBack, s.passBack, s.failBack, s.zFailBack);
        // Systems before 8.1 take the faces as seen after the projection flip.
        if (key.invertProjection && !pal::SystemVersionAtLeast(8, 1))
            std::swap(front, back);
    }
    mtl::Ref<mtl::DepthStencilDescriptor> d = NewDescriptor<mtl::DepthStencilDescriptor>(kDepthStencilDescriptor);
    d->depthCompareFunction = key.depth ? CompareFor(key.depth->source.depthFunc) : mtl::CompareFunction::Always;
    // Writing is enabled only with a depth buffer attached, whatever the engine's state asks for.
    d->depthWriteEnabled = key.depth && key.depth->source.depthWrite && key.depthPresent;
    d->frontFaceStencil = front;
    d->backFaceStencil = back;
    char label[32];
    std::snprintf(label, sizeof(label), "DepthState_#%i", int(m_DepthStencilStates.size()));
    d->label = label;
    mtl::Ref<mtl::DepthStencilState> state = m_MetalDevice->NewDepthStencilState(*d);
    m_DepthStencilStates[bytes] = state;
    return state.Get();
}

// Needs an open encoder and a raster state; DrawBuffers checks both before calling.
void GfxDeviceMetal::ApplyRasterState()
{
    m_RasterDirty = false;
    const GfxRasterState& r = m_Raster->source;
    const int cull = m_ForceCullMode != -1 ? m_ForceCullMode : r.cullMode;
    const mtl::CullMode mode = CullFor(cull);
    m_Commands.renderEncoder->SetCullMode(mode);
    mtl::Winding winding = mtl::Winding::Clockwise;
    // The front face turns round with each of the three flips, so two of them cancel. With none
    // set the test is (false == false) == false, which fails, and the winding stays clockwise. An
    // inverted projection alone gives true == true and so counter-clockwise, as does either of the
    // other two alone.
    if (mode != mtl::CullMode::None && ((m_InvertWinding == m_UserBackfaceMode) == m_InvertProjection))
        winding = mtl::Winding::CounterClockwise;
    m_Commands.renderEncoder->SetFrontFacingWinding(winding);
    m_Commands.renderEncoder->SetDepthBias(r.depthBias + m_GlobalDepthBias, r.slopeScaledDepthBias + m_GlobalSlopeDepthBias, 0.0f);
    m_Commands.renderEncoder->SetTriangleFillMode(m_Wireframe ? mtl::TriangleFillMode::Lines : mtl::TriangleFillMode::Fill);
}

// ---------------------------------------------------------------- constants and programs

void GfxDeviceMetal::AdvanceConstantRing()
{
    // Steps through four buffers, one slot a frame, so a slot has three frames to finish before
    // its turn comes again. A block waiting to be carried forward is dropped, so constants do not
    // pass from one frame to the next.
    m_Ring.slot = (m_Ring.slot + 1) % 4;
    m_Ring.pendingFrom = nullptr, m_Ring.pendingKeep = nullptr;
    MapCurrentSlot();
    m_Ring.blockSize = 0;
    std::fill(std::begin(m_Ring.stageOffset), std::end(m_Ring.stageOffset), 0u);
}

void GfxDeviceMetal::MapCurrentSlot()
{
    const uint32_t frame = m_FrameCounter.load();
    const int s = m_Ring.slot;
    const uint32_t completed = m_LastCompletedFrame.load();
    // The slot's buffer is reused when its frame has completed: stamped 3 with 5 completed, it is
    // free. Stamped 7 with 5 completed, it is replaced. The test against the current frame covers
    // a buffer that fills up in the middle of a frame, since its earlier blocks belong to draws
    // not yet run.
    if (!m_Ring.slots[s] || m_Ring.slotFrame[s] > completed || m_Ring.slotFrame[s] == frame)
    {
        // The GPU may still read the old buffer: it waits among the spares until its frame
        // completed, and a spare already free, or a new buffer, takes its place.
        constexpr size_t kMaxSpares = 16;
        if (m_Ring.slots[s] && m_Ring.spare.size() < kMaxSpares)
            m_Ring.spare.emplace_back(std::move(m_Ring.slots[s]), m_Ring.slotFrame[s]);
        m_Ring.slots[s] = nullptr;
        for (size_t i = 0; i < m_Ring.spare.size(); ++i)
            if (m_Ring.spare[i].second <= completed && m_Ring.spare[i].second != frame)
            {
                m_Ring.slots[s] = std::move(m_Ring.spare[i].first);
                m_Ring.spare.erase(m_Ring.spare.begin() + std::ptrdiff_t(i));
                break;
            }
        if (!m_Ring.slots[s])
        {
            m_Ring.slots[s] = m_MetalDevice->NewBuffer(ConstantBufferRing::kSize, mtl::kResourceStorageModeShared);
            ++m_Ring.creations;
        }
        m_Ring.slots[s]->label = "ConstBuffer_" + std::to_string(frame);
    }
    // The stamp and the mapped address are renewed even when the buffer is kept, and writing
    // starts again at its beginning.
    m_Ring.slotFrame[s] = frame;
    m_Ring.mapped = static_cast<uint8_t*>(m_Ring.slots[s]->Contents());
    m_Ring.used = 0;
}

// A block carried forward after a draw but not copied yet gives its place to a new block that
// comes with values of its own; without values the carried block stays as it was drawn and the
// new one starts past it (the caller sends the values).
void GfxDeviceMetal::BeginConstantBlock(bool withValues)
{
    // After a draw, used already points past the drawn block, so dropping the pending copy leaves
    // the new block there. In the other case the current block keeps its place, and used moves on
    // by its size. The new block's size is still unknown: ReserveStageArea adds it up and
    // FinishConstantBlock checks that it fits.
    if (m_Ring.pendingFrom && withValues)
        m_Ring.pendingFrom = nullptr, m_Ring.pendingKeep = nullptr;
    else
    {
        MaterializeForwardCopy();
        m_Ring.used += uint32_t(m_Ring.blockSize);
    }
    m_Ring.blockSize = 0;
    std::fill(std::begin(m_Ring.stageOffset), std::end(m_Ring.stageOffset), 0u);
    m_Ring.refused = false;
}

// Areas start at multiples of 256. A stage of 100 bytes and then one of 300 get offsets 0 and 256,
// and the block ends at 768. The size is summed in 64 bits, so an oversized block is still seen as
// such in FinishConstantBlock; the offset is capped to fit its 32 bits.
void GfxDeviceMetal::ReserveStageArea(int stage, uint64_t size)
{
    m_Ring.stageOffset[stage] = uint32_t(std::min<uint64_t>(m_Ring.blockSize, ConstantBufferRing::kSize));
    m_Ring.blockSize = (m_Ring.blockSize + size + 255u) & ~uint64_t(255u);
}

void GfxDeviceMetal::FinishConstantBlock()
{
    if (m_Ring.blockSize > ConstantBufferRing::kSize)
    {
        // One block must fit one buffer: a larger one would write past its end.
        ErrorString(Fmt("Metal: a constant block of %llu bytes is larger than the %u-byte constant buffer; the draw gets no constants",
                           static_cast<unsigned long long>(m_Ring.blockSize), ConstantBufferRing::kSize).c_str());
        // The flag stays until the next BeginConstantBlock. Until then values are read past
        // without being stored and DrawBuffers drops its draws.
        m_Ring.refused = true;
        m_Ring.blockSize = 0;
        std::fill(std::begin(m_Ring.stageOffset), std::end(m_Ring.stageOffset), 0u);
    }
    m_Ring.blockSize = RoundUp256(uint32_t(m_Ring.blockSize));
    m_FrameStats.framePairs[kMetalStatConstantBytes] += m_Ring.blockSize;
    // A block must lie in one buffer, because both stages are bound to the same ring buffer.
    // Moving to a new one here is possible because nothing has been written to the block yet.
    if (m_Ring.used + m_Ring.blockSize > ConstantBufferRing::kSize)
        MapCurrentSlot();
}

void GfxDeviceMetal::BindStageArea(int stage, mtl::RenderCommandEncoder& encoder)
{
    // The ring's buffer stays bound while it lasts: only the offset moves.
    const size_t offset = size_t(m_Ring.used) + m_Ring.stageOffset[stage];
    mtl::Buffer* ring = m_Ring.slots[m_Ring.slot].Get();
    const int slot = stage == kShaderStageVertex ? 0 : 1;
    if (m_BoundConstants[slot] == ring)
        slot == 0 ? encoder.SetVertexBufferOffset(offset, 0) : encoder.SetFragmentBufferOffset(offset, 0);
    else
        slot == 0 ? encoder.SetVertexBuffer(ring, offset, 0) : encoder.SetFragmentBuffer(ring, offset, 0);
    m_BoundConstants[slot] = ring;
}

// Lays out the constant areas of both stages as one block and then fills them. The values must
// wait until FinishConstantBlock has returned, since that call may switch to another buffer and
// move the address they go to. Only the first constant buffer of a program gets an area.
void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* params, const uint8_t* const* paramsBuffer)
{
    EnsureRenderPass();
    BeginConstantBlock(paramsBuffer != nullptr);
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        m_Programs[stage] = programs ? programs[stage] : nullptr;
        m_Params[stage] = params ? params[stage] : nullptr;
        if (m_Programs[stage] && m_Params[stage] && !m_Params[stage]->constantBuffers.empty())
            ReserveStageArea(stage, m_Params[stage]->constantBuffers[0].size);
    }
    FinishConstantBlock();
    if (!paramsBuffer)
        return;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        if (m_Programs[stage] && m_Params[stage] && paramsBuffer[stage])
            WriteParameterValues(stage, *m_Params[stage], paramsBuffer[stage]);
}

namespace
{
    // Half floats by truncation of the mantissa.
    uint16_t ToHalf(float f)
    {
        uint32_t x;
        std::memcpy(&x, &f, 4);
        const uint32_t sign = (x >> 16) & 0x8000u;
        // Moves the exponent from a bias of 127 to one of 15: 1.0 has 127 and gets 15, which
        // yields 0x3C00. From 2^16 on it reaches 31 and the result is infinity; NaN keeps a
        // mantissa bit so that it stays NaN.
        const int32_t exponent = int32_t((x >> 23) & 0xFF) - 127 + 15;
        const uint32_t mantissa = x & 0x7FFFFFu;
        if (((x >> 23) & 0xFF) == 0xFF)
            return uint16_t(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
        if (exponent >= 31)
            return uint16_t(sign | 0x7C00u);
        if (exponent <= 0)
        {
            if (exponent < -10)
                return uint16_t(sign);
            // Too small for a normal half float: the implied leading one is made explicit and
            // shifted into the mantissa. For 2^-24 the exponent is -9, the shift 23, and the
            // result 1, the smallest value above zero.
            const uint32_t m = mantissa | 0x800000u;
            return uint16_t(sign | (m >> uint32_t(14 - exponent)));
        }
        return uint16_t(sign | uint32_t(exponent) << 10 | (mantissa >> 13));
    }

    // One value of a parameter, converted to its stored type.
    size_t StoreValue(uint8_t* at, int dataType, float v)
    {
        // Returns the bytes written, so the caller can step through packed values; the sizes must
        // agree with TypeSize. Integers drop the fraction, so 2.7 is stored as 2. memcpy is used
        // because a target such as one after a single-byte value need not be aligned.
        switch (dataType)
        {
            case 1: { const int32_t i = int32_t(v); std::memcpy(at, &i, 4); return 4; }
            case 2: *at = v != 0.0f ? 1 : 0; return 1;
            case 3: { const uint16_t h = ToHalf(v); std::memcpy(at, &h, 2); return 2; }
            case 4: { const int16_t i = int16_t(v); std::memcpy(at, &i, 2); return 2; }
            default: std::memcpy(at, &v, 4); return 4;
        }
    }

    size_t TypeSize(int dataType) { return dataType == 2 ? 1 : dataType == 3 || dataType == 4 ? 2 : 4; }
}

// Reads a stream of three parts: the loose values, the first constant buffer's values, and the
// texture bindings. An entry starts with a word that has the index in its low half and the element
// count in its high half, and an index of 0xFFFF ends the run. Header 0x00020003 means two
// elements at index 3. The buffer must come from the same parameter description, since the sizes
// are not in the stream.
void GfxDeviceMetal::WriteParameterValues(int stage, const GpuProgramParameters& params, const uint8_t* buffer)
{
    static const uint32_t kElementWords[3] = {1, 4, 16};
    const uint8_t* p = buffer;
    // The loose run: a Metal program keeps every value in its constant buffer.
    for (;;)
    {
        uint32_t header;
        std::memcpy(&header, p, 4);
        p += 4;
        if ((header & 0xFFFF) == 0xFFFF)
            break;
        const uint32_t index = header & 0xFFFF;
        // The index alone tells the kind: scalars come first, then vectors, then matrices. With
        // counts of 2 and 3, indices 0 and 1 take one word per element, 2 to 4 take four, and from
        // 5 on sixteen.
        const int group = int(index) < params.groupCounts[0] ? 0 : int(index) < params.groupCounts[0] + params.groupCounts[1] ? 1 : 2;
        p += size_t(header >> 16) * kElementWords[group] * 4;
    }
    if (!params.constantBuffers.empty())
    {
        const ConstantBufferParameters& cb = params.constantBuffers[0];
        // For a refused block the base is null, but the run is still read to its end, because the
        // texture bindings follow it.
        uint8_t* base = m_Ring.refused ? nullptr : m_Ring.mapped + m_Ring.used + m_Ring.stageOffset[stage];
        const uint32_t area = cb.size;
        for (;;)
        {
            uint32_t header;
            std::memcpy(&header, p, 4);
            p += 4;
            if ((header & 0xFFFF) == 0xFFFF)
                break;
            const uint32_t index = header & 0xFFFF;
            const int count = int(header >> 16);
            const int group = int(index) < cb.groupCounts[0] ? 0 : int(index) < cb.groupCounts[0] + cb.groupCounts[1] ? 1 : 2;
            const float* values = reinterpret_cast<const float*>(p);
            // Steps past the values before an entry can be skipped, so the next header is read
            // from the right place.
            p += size_t(count) * kElementWords[group] * 4;
            if (!base || index >= cb.params.size())
                continue;
            // A parameter's index is its byte offset within the stage's area. A negative offset
            // marks one without a place there.
            const ValueParameter& v = cb.params[index];
            const size_t typeSize = TypeSize(v.dataType);
            // Values of one element: 16 for a matrix, then by component count.
            const int perElement = group == 2 ? 16 : v.columnCount <= 1 ? 1 : v.columnCount == 2 ? 2 : 4;
            const int elements = group == 2 || v.columnCount != 2 ? count : 1;
            const size_t bytes = size_t(elements) * size_t(perElement) * typeSize;
            if (v.index < 0 || size_t(v.index) + bytes > area)
                continue;   // a layout that does not fit its own buffer writes nothing
            uint8_t* at = base + v.index;
            if (typeSize == 4 && v.dataType != 1)
            {
                // Floats: the values as they are, element after element.
                if (perElement == int(kElementWords[group]))
                    std::memcpy(at, values, bytes);
                else
                    for (int e = 0; e < elements; ++e)
                        std::memcpy(at + size_t(e) * size_t(perElement) * 4, values + e * int(kElementWords[group]), size_t(perElement) * 4);
                continue;
            }
            for (int e = 0; e < elements; ++e)
                for (int c = 0; c < perElement; ++c)
                    at += StoreValue(at, v.dataType, values[e * int(kElementWords[group]) + c]);
        }
    }
    // The read pointer now stands at the texture part, which is handled even when the constants
    // were refused.
    ApplyTextureBindings(p, *this, ShaderStage(stage));
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
    // A stage that used the program loses its parameters too, so BeforeDrawCall skips that stage
    // until new programs are set.
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        if (m_Programs[stage] == program)
            m_Programs[stage] = nullptr, m_Params[stage] = nullptr;
}

void GfxDeviceMetal::DestroyGpuProgramParameters(GpuProgramParameters* params) { DestroyProgramParameters(params); }

// Completes the constant block for one draw: brings a carried block into place, writes the object
// matrices into it, binds it and then marks it as drawn. Writing has to come after the copy, which
// would otherwise overwrite the new matrices with those of the previous draw.
void GfxDeviceMetal::BeforeDrawCall()
{
    const Matrix4x4f& worldView = GetWorldViewMatrix();
    EnsureRenderPass();
    MaterializeForwardCopy();
    if (!m_Ring.refused)
    {
        Matrix4x4f m[kBuiltinObjectMatrixCount];
        bool made = false;
        for (int stage = 0; stage < kShaderStageCount; ++stage)
        {
            if (!m_Programs[stage] || !m_Params[stage])
                continue;
            const GpuProgramParameters& p = *m_Params[stage];
            SetStageMatrixBindings(stage, p.builtinMatrices);
            const uint32_t area = p.constantBuffers.empty() ? 0 : p.constantBuffers[0].size;
            uint8_t* base = m_Ring.mapped + m_Ring.used + m_Ring.stageOffset[stage];
            for (int i = 0; i < kBuiltinObjectMatrixCount; ++i)
            {
                const BuiltinMatrixBinding& b = p.builtinMatrices[i];
                // A matrix the program does not use has a negative offset. One that would reach
                // past the stage's area is skipped; the 64 is the size of a 4 × 4 float matrix.
                if (b.index < 0 || uint32_t(b.index) + 64 > area)
                    continue;
                // The matrices, with their two inversions, are worked out at most once per draw,
                // when the first stage needs one, and shared by both stages.
                if (!made)
                {
                    m[kObjMatrixMV] = worldView;
                    m[kObjMatrixMVP] = m_BuiltinValues.matrices[kMatProjection] * worldView;
                    m[kObjMatrixObjectToWorld] = m_WorldMatrix;
                    m_WorldMatrix.InvertAffine(m[kObjMatrixWorldToObject]);
                    m[kObjMatrixTransposeMV] = worldView;
                    m[kObjMatrixTransposeMV].Transpose();
                    Matrix4x4f inverse;
                    worldView.InvertAffine(inverse);
                    m[kObjMatrixInvTransposeMV] = inverse.Transpose();
                    made = true;
                }
                std::memcpy(base + b.index, m[i].GetPtr(), 64);
            }
            if (m_Commands.renderEncoder && !p.constantBuffers.empty())
                BindStageArea(stage, *m_Commands.renderEncoder);
        }
    }
    // Comes after the binding, since it moves the write position past this block.
    CopyBlockForward();
}

void GfxDeviceMetal::CopyBlockForward()
{
    if (m_Ring.blockSize == 0)
        return;
    // The drawn block stays where it was bound; the next one starts past it. Its copy is
    // made when the block is next read or written (MaterializeForwardCopy), not when a new
    // block replaces it.
    m_Ring.pendingKeep = m_Ring.slots[m_Ring.slot];
    m_Ring.pendingFrom = m_Ring.mapped + m_Ring.used;
    // The address of the drawn block must be saved before this point, because MapCurrentSlot may
    // change both the mapped buffer and the write position. The reference in pendingKeep holds the
    // old buffer alive until the copy is made.
    m_Ring.used += uint32_t(m_Ring.blockSize);
    if (m_Ring.used + m_Ring.blockSize > ConstantBufferRing::kSize)
        MapCurrentSlot();
}

void GfxDeviceMetal::MaterializeForwardCopy()
{
    if (!m_Ring.pendingFrom)
        return;
    // The place was checked when the block was carried forward, so the copy fits. Draws that
    // change just their object matrices thus start from the values of the draw before, without the
    // caller sending them again.
    std::memcpy(m_Ring.mapped + m_Ring.used, m_Ring.pendingFrom, m_Ring.blockSize);
    m_Ring.pendingFrom = nullptr;
    m_Ring.pendingKeep = nullptr;
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // A program of another type is left alone, and a null name clears the label.
    if (GpuProgramMetal* p = dynamic_cast<GpuProgramMetal*>(program))
        p->label = name ? name : "";
}

// ---------------------------------------------------------------- draws

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO() { return new GenericDynamicVBO(*this, 2, 0x400000, 0x10000); }

// Builds the pipeline key from the current targets and state, prepares the constants, sends
// whatever changed and issues one Metal draw per range. The pass is opened by BeforeDrawCall, so a
// new encoder has already reset the dirty flags when they are tested. Nothing is drawn without a
// declaration, and streams past the fourth are ignored.
void GfxDeviceMetal::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                                 int rangeCount, VertexDeclaration* declaration, const ChannelAssignments& channels)
{
    if (!declaration)
        return;
    streamCount = std::clamp(streamCount, 0, 4);
    const GfxRenderSurface* depthSurface = m_Targets.depth;
    const RenderSurfaceMetal* ds = depthSurface && !(depthSurface->flags & kSurfaceNoPlatformObject) ? AsMetal(const_cast<GfxRenderSurface*>(depthSurface)) : nullptr;
    // Chooses the depth and stencil textures by the same rule as BeginRenderPass. The formats in
    // the pipeline have to match the attachments of the pass, so the two must change together.
    const bool depthIntoResolved = ds && (ds->backEndFlags & kMetalRenderIntoResolved);
    const mtl::Texture* depthTexture = ds ? (depthIntoResolved && ds->singleDepth ? ds->singleDepth : ds->texture) : nullptr;
    const mtl::Texture* stencilTexture = ds ? (depthIntoResolved && ds->singleStencil ? ds->singleStencil : ds->second) : nullptr;
    const bool depthPresent = depthTexture && depthTexture->GetPixelFormat() != mtl::PixelFormat::Invalid;
    const bool stencilPresent = stencilTexture && stencilTexture->GetPixelFormat() != mtl::PixelFormat::Invalid;

    PipelineStateKey key;
    // The key is compared byte by byte, so padding and unused strides and formats must be zero;
    // otherwise equal draws would build separate pipelines.
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.vertex = m_Programs[kShaderStageVertex];
    key.fragment = m_Programs[kShaderStageFragment];
    key.declaration = declaration;
    key.blend = m_Blend;
    std::memcpy(static_cast<void*>(&key.channels), &channels, sizeof(channels));
    for (int k = 0; k < streamCount; ++k)
        key.strides[k] = uint8_t(streams[k].stride);
    for (int i = 0; i < m_Targets.colorCount && i < 8; ++i)
        if (HasTexture(m_Targets.color[i]))
        {
            const RenderSurfaceMetal* s = AsMetal(m_Targets.color[i]);
            const mtl::Texture* t = s->samples >= 2 && s->second && (s->backEndFlags & kMetalRenderIntoResolved) ? s->second : s->texture;
            key.colorFormats[i] = uint64_t(t->GetPixelFormat());
        }
    key.depthFormat = depthPresent ? uint64_t(depthTexture->GetPixelFormat()) : 0;
    key.stencilFormat = stencilPresent ? uint64_t(stencilTexture->GetPixelFormat()) : 0;
    const GfxRenderSurface* first = m_Targets.color[0];
    key.sampleCount = !first ? 1u : (AsMetal(const_cast<GfxRenderSurface*>(first))->backEndFlags & kMetalRenderIntoResolved) ? 1u : uint32_t(std::max(first->samples, 1));
    key.depthWrite = depthPresent && m_Depth && m_Depth->source.depthWrite;
    key.stencilPresent = stencilPresent;
    const ChannelLayout& layout = static_cast<const VertexDeclarationMetal*>(declaration)->layout;
    for (int i = 0; i < 16; ++i)
        if (channels.inputMask & (1u << (12 + i)))
        {
            const int c = channels.channelForInput[12 + i];
            if (c < 0 || c >= kShaderChannelCount || layout.channels[c].dimension == 0)
                key.needsDefaultAttribute = 1;
        }

    mtl::RenderPipelineState* pipeline = GetPipelineState(key);
    BeforeDrawCall();
    if (!m_Commands.renderEncoder)
        return;
    if (m_Ring.refused)
        return;   // its constants were refused (and logged): the encoder still holds another draw's
    if (!pipeline)
        return;   // refused once and logged; drawing without it would break the pass
    if (pipeline != m_LastPipeline)
    {
        m_Commands.renderEncoder->SetRenderPipelineState(pipeline);
        m_LastPipeline = pipeline;
    }
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        if (depthPresent)
        {
            // Zeroed for the same reason as the pipeline key. Without a depth texture no state
            // object is set, but the stencil reference is still sent.
            DepthStencilKey dsKey;
            std::memset(&dsKey, 0, sizeof(dsKey));
            dsKey.depth = m_Depth, dsKey.stencil = m_Stencil, dsKey.invertProjection = m_InvertProjection;
            dsKey.depthPresent = depthPresent, dsKey.stencilPresent = stencilPresent;
            m_Commands.renderEncoder->SetDepthStencilState(GetDepthStencilState(dsKey));
        }
        m_Commands.renderEncoder->SetStencilReferenceValue(uint32_t(m_StencilRef));
    }
    if (m_RasterDirty && m_Raster)
        ApplyRasterState();
    if (m_TexturesDirty)
    {
        // Goes through the bindings remembered for each stage, since a new encoder holds none.
        // Entries of 0 and -1 are passed over.
        for (int stage = 0; stage < kShaderStageCount; ++stage)
            for (int unit = 0; unit < 32; ++unit)
                if (m_BoundTextures[stage][unit] != 0 && m_BoundTextures[stage][unit] != -1)
                    BindTextureMetal(stage, unit, unit, m_BoundTextures[stage][unit]);
        m_TexturesDirty = false;
    }
    mtl::Buffer* indices = CurrentMetalBuffer(indexBuffer);
    for (int r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        // The base vertex is applied by moving the stream offsets: stride 32 and base 100 start
        // the stream at byte 3200. The streams are therefore looked at again when the base changes
        // from one range to the next, and SetVertexBuffer is called just for those whose buffer or
        // offset differs from what is bound.
        if ((r == 0 || range.baseVertex != ranges[r - 1].baseVertex) && streamCount > 0)
            for (int k = 0; k < streamCount; ++k)
            {
                mtl::Buffer* b = CurrentMetalBuffer(streams[k].buffer);
                const int64_t offset = int64_t(streams[k].stride) * range.baseVertex;
                if (b != m_BoundStream[k] || offset != m_BoundOffset[k])
                {
                    m_Commands.renderEncoder->SetVertexBuffer(b, size_t(offset), k + 1);
                    m_BoundStream[k] = b, m_BoundOffset[k] = offset;
                }
            }
        // Index 5 is where the pipeline's layout for the default attribute reads; the streams take
        // 1 to 4.
        if (key.needsDefaultAttribute)
            m_Commands.renderEncoder->SetVertexBuffer(m_DefaultAttributes.Get(), 0, 5);
        const mtl::PrimitiveType type = PrimitiveFor(range.topology);
        // A count of 0 stands for an ordinary draw and becomes 1.
        const uint32_t instances = std::max(range.instanceCount, 1u);
        uint32_t count;
        // With an index buffer the count is in indices, read as 16-bit values from a byte offset;
        // without one it is in vertices. The primitive count below is taken from whichever
        // applies.
        if (indices)
        {
            count = range.indexCount;
            m_Commands.renderEncoder->DrawIndexedPrimitives(type, count, mtl::IndexType::UInt16, indices, range.firstIndexByte, instances);
        }
        else
        {
            count = range.vertexCount;
            m_Commands.renderEncoder->DrawPrimitives(type, range.firstVertex, count, instances);
        }
        m_FrameStats.AddDrawRange(r == 0, GetPrimitiveCount(int(count), range.topology), int(range.vertexCount), int(instances));
    }
}
