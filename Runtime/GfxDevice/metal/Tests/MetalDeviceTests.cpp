// The Metal device over the stand-in: creation, the frame, passes and targets,
// states and draws, constants and buffers on a GPU that runs frames late,
// programs, textures, samplers and readback.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <set>

#include "Platform/Foundation/Device.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/PixelConversion.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Testing/LogCapture.h"

using metaltest::MetalDevice;
using metaltest::TheShell;

namespace
{
const float kRed[4] = {1, 0, 0, 1};

const mtl::RenderPassDescriptor& PassOf(const mtl::Command* c) { return static_cast<const mtl::RenderPassDescriptor&>(*c->object); }

RenderSurfaceMetal* MakeColorTarget(GfxDevice& d, int w, int h, int samples = 1, TextureDimension dim = kTexDim2D, int depth = 1, uint32_t flags = 0)
{
    return static_cast<RenderSurfaceMetal*>(d.CreateRenderColorSurface(0, w, h, samples, depth, dim, 0, flags));
}
}

TEST_F(MetalDevice, ABundleLackingADescriptorClassFailsCreation)
{
    MakeDevice(0, nullptr, {"MTLSamplerDescriptor"});
    EXPECT_EQ(device, nullptr);
}

TEST_F(MetalDevice, CreationFillsTheCapabilitiesAndRegistersThePluginTable)
{
    MakeDevice();
    ASSERT_NE(device, nullptr);
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    EXPECT_EQ(caps.rendererString, "Orvan Metal stand-in");
    EXPECT_EQ(caps.maxAnisoLevel, 16);
    EXPECT_EQ(caps.maxRenderTextureSize, 4096);
    EXPECT_TRUE(caps.supportsTextureFormat[kTexFormatASTC_RGBA_4x4]);
    EXPECT_FALSE(caps.supportsTextureFormat[kTexFormatDXT5]);
    // The stand-in answers 1, 2 and 4 samples.
    EXPECT_EQ(caps.sampleCountMaskA[0], (1u << 1) | (1u << 2) | (1u << 4));
    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
    // The shell's first surfaces made frame 1.
    EXPECT_EQ(device->FrameCounter(), 1u);
    auto* table = static_cast<MetalPluginInterface*>(GetPluginInterface(kMetalPluginInterfaceGUID));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->MetalDevice(), TheShell().device.Get());
    EXPECT_EQ(table->CurrentCommandBuffer(), device->CurrentCommandBuffer());
}

// All nine entries of the plugin table: the table is there before any Metal device is.
TEST_F(MetalDevice, ThePluginTableIsThereAtStartUpAndEachOfItsNineEntriesAnswers)
{
    auto* table = static_cast<MetalPluginInterface*>(GetPluginInterface(kMetalPluginInterfaceGUID));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->MetalDevice(), nullptr);
    EXPECT_EQ(table->CurrentCommandBuffer(), nullptr);
    MakeDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(table->MetalBundle(), TheShell().bundle.Get());
    EXPECT_EQ(table->MetalDevice(), TheShell().device.Get());
    device->BeginFrame();
    Program p = MakeProgram();
    UseProgram(p, kRed);
    DrawTriangles(p);
    EXPECT_EQ(table->CurrentCommandBuffer(), device->CurrentCommandBuffer());
    ASSERT_NE(table->CurrentCommandEncoder(), nullptr);
    EXPECT_EQ(table->CurrentCommandEncoder(), device->CurrentRenderEncoder());
    table->EndCurrentCommandEncoder();
    EXPECT_EQ(table->CurrentCommandEncoder(), nullptr);

    // A plain colour target gives its texture and no multisample or stencil texture; a multisampled
    // one its resolve texture; a depth surface with stencil its stencil texture.
    RenderSurfaceMetal* plain = MakeColorTarget(*device, 16, 16);
    RenderSurfaceMetal* msaa = MakeColorTarget(*device, 16, 16, 4);
    RenderSurfaceMetal* fromHandle = table->RenderSurfaceFromHandle(plain);
    ASSERT_EQ(fromHandle, plain);
    EXPECT_EQ(table->TextureFromRenderSurface(fromHandle), plain->texture);
    EXPECT_NE(plain->texture, nullptr);
    EXPECT_EQ(table->AATextureFromRenderSurface(fromHandle), nullptr);
    EXPECT_EQ(table->StencilTextureFromRenderSurface(fromHandle), nullptr);
    ASSERT_NE(msaa->second, nullptr);
    EXPECT_EQ(table->AATextureFromRenderSurface(table->RenderSurfaceFromHandle(msaa)), msaa->second);
    auto* depth = table->RenderSurfaceFromHandle(TheShell().depth);
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(depth->second, nullptr);
    EXPECT_EQ(table->StencilTextureFromRenderSurface(depth), depth->second);
    EXPECT_EQ(table->AATextureFromRenderSurface(depth), nullptr);
    EXPECT_EQ(table->TextureFromRenderSurface(nullptr), nullptr);
    for (RenderSurfaceMetal* r : {plain, msaa})
    {
        GfxRenderSurface* s = r;
        device->DestroyRenderSurface(s);
    }
    DestroyProgram(p);
}

TEST_F(MetalDevice, BeginFrameTwiceRebindsTheBackBufferOnce)
{
    MakeDevice();
    device->BeginFrame();
    device->BeginFrame();
    EXPECT_EQ(TheShell().starts, 1);
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(device->GetBackBufferColorSurface())->texture, TheShell().drawable->Texture());
}

TEST_F(MetalDevice, AFrameWithoutDrawsStillCommitsAndPresents)
{
    MakeDevice();
    device->BeginFrame();
    mtl::Ref<mtl::CommandBuffer> frame = mtl::Ref<mtl::CommandBuffer>::Retained(device->CurrentCommandBuffer());
    device->EndFrame();
    Present();
    EXPECT_EQ(frame->GetStatus() >= mtl::CommandBuffer::kCommitted, true);
    EXPECT_EQ(TheShell().presents, 1);
    EXPECT_EQ(TheShell().ends, 1);
    frame->WaitUntilCompleted();
    EXPECT_EQ(device->LastCompletedFrame(), 1u);
    // The next frame's buffer exists before its BeginFrame.
    EXPECT_NE(device->CurrentCommandBuffer(), nullptr);
    EXPECT_NE(device->CurrentCommandBuffer(), frame.Get());
    EXPECT_EQ(device->FrameCounter(), 2u);
}

TEST_F(MetalDevice, AClearRightAfterTargetsOpensThePassWithClearsAndASecondDrawsTheQuad)
{
    MakeDevice();
    device->BeginFrame();
    RenderSurfaceMetal* rt = MakeColorTarget(*device, 16, 16);
    RenderTargetSetup setup;
    setup.color[0] = rt, setup.colorCount = 1;
    device->SetRenderTargets(setup);
    device->Clear(kGfxClearColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1), 1, 0);
    auto passes = Commands(mtl::Command::kBeginRenderPass);
    ASSERT_EQ(passes.size(), 1u);
    const mtl::RenderPassColorAttachmentDescriptor& a = *PassOf(passes[0]).colorAttachments[0];
    EXPECT_EQ(a.loadAction, mtl::LoadAction::Clear);
    EXPECT_DOUBLE_EQ(a.clearColor.green, 0.5);
    EXPECT_TRUE(Commands(mtl::Command::kDraw).empty() && Commands(mtl::Command::kDrawIndexed).empty());

    device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1, 0);
    EXPECT_EQ(Commands(mtl::Command::kBeginRenderPass).size(), 1u);
    EXPECT_EQ(Commands(mtl::Command::kDraw).size() + Commands(mtl::Command::kDrawIndexed).size(), 1u);
    device->SetRenderTargets(RenderTargetSetup());
    GfxRenderSurface* s = rt;
    device->DestroyRenderSurface(s);
}

TEST_F(MetalDevice, PassAttachmentsFollowSamplesSlicesAndStoreRules)
{
    MakeDevice();
    device->BeginFrame();
    struct Case
    {
        TextureDimension dim;
        int face, slice;
        uint32_t expected;
    } cases[] = {{kTexDimCUBE, 7, 0, 5}, {kTexDimCUBE, -1, 0, 0}, {kTexDim2DArray, -1, -3, 0}, {kTexDim2DArray, -1, 2, 2}};
    for (const Case& c : cases)
    {
        RenderSurfaceMetal* rt = MakeColorTarget(*device, 8, 8, 1, c.dim, 4);
        RenderTargetSetup setup;
        setup.color[0] = rt, setup.colorCount = 1, setup.cubemapFace = c.face, setup.depthSlice = c.slice;
        device->SetRenderTargets(setup);
        device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1, 0);
        auto passes = Commands(mtl::Command::kBeginRenderPass);
        EXPECT_EQ(PassOf(passes.back()).colorAttachments[0]->slice, c.expected) << "face " << c.face << " slice " << c.slice;
        device->SetRenderTargets(RenderTargetSetup());
        GfxRenderSurface* s = rt;
        device->DestroyRenderSurface(s);
    }

    // Multisampled: resolves even when asked not to store; into-resolved draws the single-sample texture.
    RenderSurfaceMetal* msaa = MakeColorTarget(*device, 8, 8, 4);
    GfxRenderSurface* depth = device->CreateRenderDepthSurface(0, 8, 8, 4, kTexDim2D, 2, 0);
    RenderTargetSetup setup;
    setup.color[0] = msaa, setup.depth = depth, setup.colorCount = 1, setup.colorStoreAction[0] = 1;
    device->SetRenderTargets(setup);
    device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1, 0);
    const mtl::RenderPassDescriptor& pass = PassOf(Commands(mtl::Command::kBeginRenderPass).back());
    EXPECT_EQ(pass.colorAttachments[0]->storeAction, mtl::StoreAction::MultisampleResolve);
    EXPECT_EQ(pass.colorAttachments[0]->resolveTexture.Get(), msaa->second);
    EXPECT_EQ(pass.depthAttachment->storeAction, mtl::StoreAction::DontCare);
    EXPECT_EQ(pass.stencilAttachment->storeAction, mtl::StoreAction::DontCare);

    device->SetRenderTargets(RenderTargetSetup());
    device->SetRenderSurfaceStoreAction(msaa, kMetalRenderIntoResolved, 0);
    device->SetRenderTargets(setup);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1, 0);
    const mtl::RenderPassDescriptor& into = PassOf(Commands(mtl::Command::kBeginRenderPass).back());
    EXPECT_EQ(into.colorAttachments[0]->texture.Get(), msaa->second);
    EXPECT_FALSE(into.colorAttachments[0]->resolveTexture);
    device->SetRenderTargets(RenderTargetSetup());
    GfxRenderSurface* s = msaa;
    device->DestroyRenderSurface(s);
    device->DestroyRenderSurface(depth);
}

// Depth textures follow the surface's dimension and mipmaps, as colour textures do; the
// separate stencil texture has the depth texture's shape.
TEST_F(MetalDevice, DepthSurfacesTakeTheirDimensionAndMipmapsAndStencilMatchesThem)
{
    MakeDevice();
    struct Case
    {
        TextureDimension dim;
        uint32_t flags;
        mtl::TextureType type;
        uint32_t levels;
    } cases[] = {{kTexDim2D, 0, mtl::TextureType::Type2D, 1},
                 {kTexDimCUBE, 0, mtl::TextureType::TypeCube, 1},
                 {kTexDim2DArray, 0, mtl::TextureType::Type2DArray, 1},
                 {kTexDim3D, 0, mtl::TextureType::Type3D, 1},
                 {kTexDim2D, kSurfaceCreateMipmap, mtl::TextureType::Type2D, 5}};
    for (const Case& c : cases)
    {
        GfxRenderSurface* depth = device->CreateRenderDepthSurface(0, 16, 8, 1, c.dim, 2, c.flags);
        const RenderSurfaceMetal* m = static_cast<RenderSurfaceMetal*>(depth);
        ASSERT_TRUE(m->texture && m->second) << int(c.dim);
        EXPECT_EQ(m->texture->GetTextureType(), c.type) << int(c.dim);
        EXPECT_EQ(m->texture->MipmapLevelCount(), c.levels) << int(c.dim);
        EXPECT_EQ(m->texture->GetPixelFormat(), mtl::PixelFormat::Depth32Float);
        EXPECT_EQ(m->second->GetTextureType(), c.type) << int(c.dim);
        EXPECT_EQ(m->second->MipmapLevelCount(), c.levels) << int(c.dim);
        EXPECT_EQ(m->second->GetPixelFormat(), mtl::PixelFormat::Stencil8);
        device->DestroyRenderSurface(depth);
    }
}

TEST_F(MetalDevice, ViewportsOnTheBackBufferAreFlippedToTheTopLeftOrigin)
{
    TheShell().height = 200;
    TheShell().width = 200;
    MakeDevice();
    device->BeginFrame();
    struct Case
    {
        RectInt given, applied;
    } cases[] = {{{0, 0, 100, 50}, {0, 150, 100, 50}}, {{10, 150, 20, 50}, {10, 0, 20, 50}}, {{0, 190, 10, 30}, {0, 0, 10, 10}}};
    for (const Case& c : cases)
    {
        device->SetViewport(c.given);
        EXPECT_EQ(device->GetViewport(), c.given);
        EXPECT_EQ(device->GetAppliedViewport(), c.applied) << c.given.y;
    }
    // Render textures keep the rectangle as given.
    RenderSurfaceMetal* rt = MakeColorTarget(*device, 200, 200);
    RenderTargetSetup setup;
    setup.color[0] = rt, setup.colorCount = 1;
    device->SetRenderTargets(setup);
    device->SetViewport({0, 0, 100, 50});
    EXPECT_EQ(device->GetAppliedViewport(), (RectInt{0, 0, 100, 50}));
    device->SetRenderTargets(RenderTargetSetup());
    GfxRenderSurface* s = rt;
    device->DestroyRenderSurface(s);
    TheShell().width = 64, TheShell().height = 32;
}

TEST_F(MetalDevice, StateObjectsAndPipelineStatesAreMadeOncePerKey)
{
    MakeDevice();
    GfxBlendState b;
    b.srcBlend = 5, b.dstBlend = 10;
    EXPECT_EQ(device->CreateBlendState(b), device->CreateBlendState(b));
    device->BeginFrame();
    Program p = MakeProgram();
    UseProgram(p, kRed);
    DrawTriangles(p);
    UseProgram(p, kRed);
    DrawTriangles(p);
    EXPECT_EQ(device->PipelineStateCount(), 1u);
    EXPECT_EQ(Commands(mtl::Command::kSetPipeline).size(), 1u);
    // Depth-stencil states are labelled by how many were cached before them.
    ASSERT_FALSE(Commands(mtl::Command::kSetDepthStencil).empty());
    EXPECT_EQ(static_cast<const mtl::DepthStencilState*>(Commands(mtl::Command::kSetDepthStencil).back()->object.Get())->label, "DepthState_#0");
    GfxDepthState writes;
    writes.depthWrite = false;
    device->SetDepthState(device->CreateDepthState(writes));
    UseProgram(p, kRed);
    DrawTriangles(p);
    EXPECT_EQ(static_cast<const mtl::DepthStencilState*>(Commands(mtl::Command::kSetDepthStencil).back()->object.Get())->label, "DepthState_#1");
    device->SetBlendState(device->CreateBlendState(b));
    UseProgram(p, kRed);
    DrawTriangles(p);
    EXPECT_EQ(device->PipelineStateCount(), 2u);
    auto* pipeline = static_cast<const mtl::RenderPipelineState*>(Commands(mtl::Command::kSetPipeline).back()->object.Get());
    EXPECT_TRUE(pipeline->blend[0].enabled);
    EXPECT_EQ(pipeline->blend[0].sourceRGB, mtl::BlendFactor::SourceAlpha);
    EXPECT_EQ(pipeline->blend[0].destinationRGB, mtl::BlendFactor::OneMinusSourceAlpha);
    DestroyProgram(p);
}

// Descriptions are built on the stack with whatever padding bytes were there; equal fields
// must intern to one state object whatever those bytes hold.
TEST_F(MetalDevice, EqualDescriptionsInternToOneStateWhateverTheirPaddingHolds)
{
    MakeDevice();
    auto build = [](unsigned char* storage, unsigned char fill, auto make) {
        std::memset(storage, fill, 64);
        return make(storage);
    };
    alignas(16) unsigned char a[64], b[64];
    const GfxDepthState* da = build(a, 0x00, [](unsigned char* m) { auto* s = new (m) GfxDepthState; s->depthFunc = 2; return s; });
    const GfxDepthState* db = build(b, 0xA5, [](unsigned char* m) { auto* s = new (m) GfxDepthState; s->depthFunc = 2; return s; });
    ASSERT_NE(std::memcmp(da, db, sizeof(GfxDepthState)), 0) << "the padding differs, as it does on the stack";
    EXPECT_EQ(device->CreateDepthState(*da), device->CreateDepthState(*db));
    const GfxRasterState* ra = build(a, 0x00, [](unsigned char* m) { auto* s = new (m) GfxRasterState; s->depthBias = 0.0f; return s; });
    const GfxRasterState* rb = build(b, 0xA5, [](unsigned char* m) { auto* s = new (m) GfxRasterState; s->depthBias = -0.0f; return s; });
    EXPECT_EQ(device->CreateRasterState(*ra), device->CreateRasterState(*rb)) << "a bias of -0 is a bias of 0";
    const GfxStencilState* sa = build(a, 0x00, [](unsigned char* m) { auto* s = new (m) GfxStencilState; s->stencilEnable = true; return s; });
    const GfxStencilState* sb = build(b, 0xA5, [](unsigned char* m) { auto* s = new (m) GfxStencilState; s->stencilEnable = true; return s; });
    EXPECT_EQ(device->CreateStencilState(*sa), device->CreateStencilState(*sb));
    // Different fields still make different states.
    GfxDepthState other;
    other.depthWrite = false;
    EXPECT_NE(device->CreateDepthState(other), device->CreateDepthState(*da));
}

// Alpha to coverage comes from the blend state only where there are samples to cover.
TEST_F(MetalDevice, AlphaToCoverageIsOnlyForMultisampledTargets)
{
    MakeDevice();
    device->BeginFrame();
    Program p = MakeProgram();
    GfxBlendState b;
    b.alphaToMask = true;
    device->SetBlendState(device->CreateBlendState(b));
    auto lastPipeline = [&] { return static_cast<const mtl::RenderPipelineState*>(Commands(mtl::Command::kSetPipeline).back()->object.Get()); };
    for (int samples : {1, 4})
    {
        RenderSurfaceMetal* rt = MakeColorTarget(*device, 8, 8, samples);
        RenderTargetSetup setup;
        setup.color[0] = rt, setup.colorCount = 1;
        device->SetRenderTargets(setup);
        UseProgram(p, kRed);
        DrawTriangles(p);
        EXPECT_EQ(lastPipeline()->sampleCount, uint32_t(samples));
        EXPECT_EQ(lastPipeline()->alphaToCoverageEnabled, samples > 1) << samples << " samples";
        device->SetRenderTargets(RenderTargetSetup());
        GfxRenderSurface* s = rt;
        device->DestroyRenderSurface(s);
    }
    DestroyProgram(p);
}

TEST_F(MetalDevice, ARefusedPipelineStateIsLoggedOnceAndCachedAsNone)
{
    MakeDevice();
    device->BeginFrame();
    Program p = MakeProgram();
    // A fragment function in the vertex slot: Metal refuses the pipeline.
    std::swap(p.vertex, p.fragment);
    LogCapture log;
    for (int i = 0; i < 2; ++i)
    {
        UseProgram(p, kRed);
        DrawTriangles(p);
    }
    const auto messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Metal: Error creating pipeline state: Render pipeline state creation failed\\n", 0), 0u) << messages[0];
    EXPECT_EQ(device->PipelineStateCount(), 1u);
    EXPECT_TRUE(Commands(mtl::Command::kDraw).empty());
    std::swap(p.vertex, p.fragment);
    DestroyProgram(p);
}

TEST_F(MetalDevice, AnInputWithoutAMeshChannelReadsOnesFromBufferFive)
{
    MakeDevice();
    device->BeginFrame();
    Program p = MakeProgram();
    AssignChannel(p.channels, kShaderChannelColor, 13);   // the mesh has no colours
    UseProgram(p, kRed);
    DrawTriangles(p);
    auto* pipeline = static_cast<const mtl::RenderPipelineState*>(Commands(mtl::Command::kSetPipeline).back()->object.Get());
    EXPECT_EQ(pipeline->vertexDescriptor->attributes[1]->bufferIndex, 5u);
    EXPECT_EQ(pipeline->vertexDescriptor->attributes[1]->format, mtl::VertexFormat::Float4);
    EXPECT_EQ(pipeline->vertexDescriptor->layouts[5]->stepFunction, mtl::VertexStepFunction::Constant);
    EXPECT_EQ(pipeline->vertexDescriptor->layouts[5]->stride, 16u);
    const mtl::Command* bound = nullptr;
    for (const mtl::Command* c : Commands(mtl::Command::kSetVertexBuffer))
        if (c->index == 5)
            bound = c;
    ASSERT_NE(bound, nullptr);
    const float* ones = static_cast<const float*>(static_cast<mtl::Buffer*>(bound->object.Get())->Contents());
    EXPECT_EQ(std::vector<float>(ones, ones + 4), std::vector<float>(4, 1.0f));
    DestroyProgram(p);
}

TEST_F(MetalDevice, DrawsCountPrimitivesByTopologyAndRebindStreamsOnlyForNewBaseVertices)
{
    MakeDevice();
    device->BeginFrame();
    Program p = MakeProgram();
    struct Case
    {
        GfxPrimitiveType topology;
        uint32_t count;
        int primitives;
    } cases[] = {{kPrimitiveQuads, 6, 2}, {kPrimitiveTriangles, 6, 2}, {kPrimitiveTriangleStrip, 5, 3}, {kPrimitiveLineStrip, 4, 3}, {kPrimitivePoints, 5, 5}};
    for (const Case& c : cases)
    {
        device->ResetFrameStats();
        UseProgram(p, kRed);
        DrawTriangles(p, 1, c.topology, c.count);
        EXPECT_EQ(device->GetFrameStats().primitives, c.primitives) << c.topology;
        EXPECT_EQ(device->GetFrameStats().drawCalls, 1);
    }
    // Two ranges of one base vertex bind the stream once.
    const size_t before = Commands(mtl::Command::kSetVertexBuffer).size();
    device->InvalidateState();
    UseProgram(p, kRed);
    DrawTriangles(p, 2);
    size_t streamBindings = 0;
    auto all = Commands(mtl::Command::kSetVertexBuffer);
    for (size_t i = before; i < all.size(); ++i)
        streamBindings += all[i]->index == 1;
    EXPECT_EQ(streamBindings, 1u);
    DestroyProgram(p);
}

// A frame of known draws hands the shell exact figures: the player's record first, then the device's counters.
TEST_F(MetalDevice, ThePresentHandsTheShellTheFramesExactFigures)
{
    MakeDevice();
    GetGfxDeviceMetalShell().frameRecord = [](OrvanPlayerFrameRecord& r) {
        for (int i = 0; i < 7; ++i)
            r.values[i] = 100u + uint64_t(i);
        r.frameCount = 41;
    };
    device->ResetFrameStats();
    device->BeginFrame();
    Program p = MakeProgram();
    device->AddSetPassCall();
    device->AddSetPassCall();
    // Back buffer (pass 1): two ranges of six vertices, then three instances of one triangle.
    UseProgram(p, kRed);
    DrawTriangles(p, 2, kPrimitiveTriangles, 6);
    UseProgram(p, kRed);
    DrawTriangles(p, 1, kPrimitiveTriangles, 3, 3);
    // A render texture (pass 2), then the back buffer again (pass 3): two target changes.
    RenderSurfaceMetal* rt = MakeColorTarget(*device, 16, 16);
    RenderTargetSetup setup;
    setup.color[0] = rt, setup.colorCount = 1;
    const RenderTargetSetup back = [&] {
        RenderTargetSetup b;
        b.color[0] = device->GetBackBufferColorSurface(), b.depth = device->GetBackBufferDepthSurface(), b.colorCount = 1;
        return b;
    }();
    device->SetRenderTargets(setup);
    UseProgram(p, kRed);
    DrawTriangles(p, 1, kPrimitiveTriangleStrip, 5);
    device->SetRenderTargets(back);
    UseProgram(p, kRed);
    DrawTriangles(p, 1, kPrimitiveLines, 4);
    device->EndFrame();
    Present();

    const OrvanFrameStats& s = TheShell().lastStats;
    EXPECT_EQ(s.frameNumber, 100u);
    EXPECT_EQ(s.fixedTimeMicroseconds, 106u);
    EXPECT_EQ(s.frameCount, 41);
    EXPECT_EQ(s.drawCalls, 4);
    EXPECT_EQ(s.batches, 5);
    // 2 + 2 + 3 triangles, a strip's 3 and two lines.
    EXPECT_EQ(s.triangles, 12);
    EXPECT_EQ(s.primitives, 12);
    EXPECT_EQ(s.vertices, 6 + 6 + 9 + 5 + 4);
    EXPECT_EQ(s.setPassCalls, 2);
    EXPECT_EQ(s.renderTargetSwitches, 2);
    EXPECT_EQ(s.renderPasses, 3);
    // Four draws of one 80-byte vertex block, each in its own 256-byte block.
    EXPECT_EQ(s.constantBytes, 4u * 256u);
    // The quad buffer's first upload: six vertices of three floats.
    EXPECT_EQ(s.bufferUploads, 1);
    EXPECT_EQ(s.bufferUploadBytes, 72);
    EXPECT_EQ(s.screenBytes, 49152u);
    // A write of 16 bytes into a dynamic 4,096-byte buffer counts the whole buffer.
    device->ResetFrameStats();
    VertexBuffer* dynamic = device->CreateVertexBuffer();
    device->UpdateBuffer(dynamic, GfxBuffer::kDynamic, 0, 4096, nullptr, 0);
    device->BeginBufferWrite(dynamic, 16, 16);
    device->EndBufferWrite(dynamic, 16);
    EXPECT_EQ(device->GetFrameStats().vertexBufferUploads, 1);
    EXPECT_EQ(device->GetFrameStats().vertexBufferUploadBytes, 4096);
    device->DeleteBuffer(dynamic);
    EXPECT_EQ(s.dynamicBatches, 0);
    GfxRenderSurface* surface = rt;
    device->DestroyRenderSurface(surface);
    DestroyProgram(p);
}

// Front faces are counter-clockwise exactly when the invert-winding flag equals the user
// backface mode and that equals the projection flip; with culling off the winding is clockwise.
TEST_F(MetalDevice, WindingFollowsTheFlipFlagsOnlyWhileCulling)
{
    MakeDevice();
    device->BeginFrame();
    Program p = MakeProgram();
    const struct
    {
        int cull, force;
        bool invertWinding, userBackface, invertProjection;
        mtl::CullMode mode;
        mtl::Winding winding;
    } cases[] = {
        {2, -1, false, false, false, mtl::CullMode::Back, mtl::Winding::Clockwise},
        {2, -1, true, false, false, mtl::CullMode::Back, mtl::Winding::CounterClockwise},
        {2, -1, false, false, true, mtl::CullMode::Back, mtl::Winding::CounterClockwise},
        {1, -1, true, true, true, mtl::CullMode::Front, mtl::Winding::CounterClockwise},
        {1, -1, true, true, false, mtl::CullMode::Front, mtl::Winding::Clockwise},
        {0, -1, true, false, false, mtl::CullMode::None, mtl::Winding::Clockwise},
        {2, 0, false, false, true, mtl::CullMode::None, mtl::Winding::Clockwise},
        {0, 2, true, false, false, mtl::CullMode::Back, mtl::Winding::CounterClockwise},
    };
    for (const auto& c : cases)
    {
        GfxRasterState r;
        r.cullMode = c.cull;
        device->SetRasterState(device->CreateRasterState(r));
        device->SetForceCullMode(c.force);
        device->SetInvertWinding(c.invertWinding);
        device->SetUserBackfaceMode(c.userBackface);
        device->SetInvertProjectionMatrix(c.invertProjection);
        UseProgram(p, kRed);
        DrawTriangles(p);
        ASSERT_FALSE(Commands(mtl::Command::kSetWinding).empty());
        EXPECT_EQ(mtl::CullMode(Commands(mtl::Command::kSetCullMode).back()->values[0]), c.mode) << "cull " << c.cull << " force " << c.force;
        EXPECT_EQ(mtl::Winding(Commands(mtl::Command::kSetWinding).back()->values[0]), c.winding)
            << "cull " << c.cull << " force " << c.force << " flags " << c.invertWinding << c.userBackface << c.invertProjection;
    }
    device->SetForceCullMode(-1);
    device->SetInvertProjectionMatrix(false);
    DestroyProgram(p);
}

// A face whose function is 0 tests nothing; systems before 8.1 take the faces swapped when
// the projection is flipped.
TEST_F(MetalDevice, StencilFacesAreMadeOnlyWhereTestedAndSwappedOnOldSystemsWhenFlipped)
{
    MakeDevice();
    device->BeginFrame();
    Program p = MakeProgram();
    const struct
    {
        const char* system;
        bool invertProjection, front, back;
    } cases[] = {{"10.3", false, false, true}, {"10.3", true, false, true}, {"8.1", true, false, true},
                 {"8.0", false, false, true}, {"8.0", true, true, false}};
    const pal::DeviceProfile before = pal::CurrentDevice();
    for (const auto& c : cases)
    {
        pal::DeviceProfile profile = before;
        profile.systemVersion = c.system;
        pal::SetCurrentDevice(profile);
        // The system is fixed for a run, so states are cached without it: one state per case.
        GfxStencilState stencil;
        stencil.stencilEnable = true;
        stencil.funcFront = 0, stencil.funcBack = 3;
        stencil.readMask = uint8_t(&c - cases);
        device->SetStencilState(device->CreateStencilState(stencil), 1);
        device->SetInvertProjectionMatrix(c.invertProjection);
        device->SetDepthState(device->CreateDepthState(GfxDepthState()));
        UseProgram(p, kRed);
        DrawTriangles(p);
        ASSERT_FALSE(Commands(mtl::Command::kSetDepthStencil).empty());
        auto* state = static_cast<const mtl::DepthStencilState*>(Commands(mtl::Command::kSetDepthStencil).back()->object.Get());
        SCOPED_TRACE(std::string(c.system) + (c.invertProjection ? " flipped" : ""));
        EXPECT_EQ(state->frontStencil.enabled, c.front);
        EXPECT_EQ(state->backStencil.enabled, c.back);
        EXPECT_EQ((c.front ? state->frontStencil : state->backStencil).compare, mtl::CompareFunction::Equal);
        device->InvalidateState();
    }
    pal::SetCurrentDevice(before);
    device->SetInvertProjectionMatrix(false);
    DestroyProgram(p);
}

TEST_F(MetalDevice, AfterNewTargetsTheFirstDrawResendsEveryState)
{
    MakeDevice();
    device->BeginFrame();
    Program p = MakeProgram();
    GfxRasterState r;
    device->SetRasterState(device->CreateRasterState(r));
    device->SetDepthState(device->CreateDepthState(GfxDepthState()));
    UseProgram(p, kRed);
    DrawTriangles(p);
    UseProgram(p, kRed);
    DrawTriangles(p);
    auto count = [&] {
        return std::vector<size_t>{Commands(mtl::Command::kSetPipeline).size(), Commands(mtl::Command::kSetDepthStencil).size(),
                                   Commands(mtl::Command::kSetStencilReference).size(), Commands(mtl::Command::kSetCullMode).size()};
    };
    EXPECT_EQ(count(), (std::vector<size_t>{1, 1, 1, 1}));
    RenderSurfaceMetal* rt = MakeColorTarget(*device, 64, 32);
    RenderTargetSetup setup;
    setup.color[0] = rt, setup.depth = TheShell().depth, setup.colorCount = 1;
    device->SetRenderTargets(setup);
    UseProgram(p, kRed);
    DrawTriangles(p);
    EXPECT_EQ(count(), (std::vector<size_t>{2, 2, 2, 2}));
    device->SetRenderTargets(RenderTargetSetup());
    GfxRenderSurface* s = rt;
    device->DestroyRenderSurface(s);
    DestroyProgram(p);
}

// The GPU completes each frame three frames late and reads constants when it runs.
TEST_F(MetalDevice, EveryDrawKeepsItsOwnConstantsWhileTheGPUIsFourFramesBehind)
{
    auto validating = std::make_shared<mtl::ValidatingExecutor>();
    validating->snapshotBytes = 80;
    std::vector<float> seen;
    std::mutex seenMutex;
    validating->SetDrawObserver([&](const mtl::ValidatingExecutor::ExecutedDraw& d) {
        float v = -1;
        if (d.vertexConstants[0].size() >= 80)
            std::memcpy(&v, d.vertexConstants[0].data() + 64, 4);
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.push_back(v);
    });
    MakeDevice(4, validating);
    Program p = MakeProgram();
    std::vector<float> written;
    for (int frame = 0; frame < 6; ++frame)
    {
        // Within a frame every draw has a block of its own (a finished buffer's address may come back later).
        std::set<std::pair<const mtl::Object*, uint64_t>> blocks;
        device->BeginFrame();
        for (int draw = 0; draw < 3; ++draw)
        {
            const float value = float(frame * 10 + draw);
            const float color[4] = {value, 0, 0, 1};
            UseProgram(p, color);
            DrawTriangles(p);
            written.push_back(value);
        }
        for (const mtl::Command* c : Commands(mtl::Command::kSetVertexBuffer))
            if (c->index == 0)
            {
                EXPECT_EQ(c->offset % 256, 0u);
                EXPECT_TRUE(blocks.insert({c->object.Get(), c->offset}).second) << "a block bound twice in frame " << frame;
            }
        device->EndFrame();
        Present();
    }
    TheShell().device->WaitUntilIdle();
    std::lock_guard<std::mutex> lock(seenMutex);
    EXPECT_EQ(seen, written);
    DestroyProgram(p);
}

TEST_F(MetalDevice, AFramePastTheConstantBufferContinuesInANewOne)
{
    MakeDevice();
    Program p = MakeProgram(64 * 1024);
    device->BeginFrame();
    mtl::Buffer* first = device->CurrentConstantBuffer();
    for (int i = 0; i < 6; ++i)
    {
        UseProgram(p, kRed);
        DrawTriangles(p);
    }
    // Eight 64 KB blocks fill the 512 KB buffer; the next continues at the start of a new one.
    const mtl::Buffer* last = nullptr;
    uint64_t lastOffset = 0;
    for (int i = 0; i < 3; ++i)
    {
        UseProgram(p, kRed);
        DrawTriangles(p);
    }
    for (const mtl::Command* c : Commands(mtl::Command::kSetVertexBuffer))
        if (c->index == 0)
            last = static_cast<const mtl::Buffer*>(c->object.Get()), lastOffset = c->offset;
    EXPECT_NE(last, first);
    EXPECT_EQ(lastOffset, 0u);
    DestroyProgram(p);
}

TEST_F(MetalDevice, AConstantBlockLargerThanABufferIsRefusedWithAnError)
{
    MakeDevice();
    Program p = MakeProgram(600 * 1024);
    Program small = MakeProgram();
    device->BeginFrame();
    UseProgram(small, kRed);
    DrawTriangles(small);
    LogCapture log;
    UseProgram(p, kRed);
    DrawTriangles(p);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_NE(log.Messages()[0].find("constant block of 614400 bytes is larger than"), std::string::npos) << log.Messages()[0];
    // The encoder still has the first draw's constants bound: the refused draw is skipped, not drawn with those.
    EXPECT_EQ(Commands(mtl::Command::kDraw).size(), 1u);
    DestroyProgram(small);
    DestroyProgram(p);
}

// A boolean constant is one byte: 1 for any value but zero, negative ones too.
TEST_F(MetalDevice, BooleanConstantsStoreOneForEveryValueButZeroNegativeOnesToo)
{
    MakeDevice();
    Program p = MakeProgram();
    DestroyProgramParameters(p.vertexParams);
    p.vertexParams = CreateProgramParameters();
    const int cb = p.vertexParams->AddConstantBuffer("VGlobals", 0, 16);
    p.vertexParams->AddVectorParameter("_Color", 4, 0, 2 /* boolean */, 4, cb);
    p.vertexParams->Finish();
    device->BeginFrame();
    const float values[4] = {-1.0f, -1e-30f, -0.0f, 3.0f};
    UseProgram(p, values);
    const uint8_t* block = static_cast<const uint8_t*>(device->CurrentConstantBuffer()->Contents()) + device->ConstantBytesUsed();
    EXPECT_EQ(std::vector<uint8_t>(block + 4, block + 8), (std::vector<uint8_t>{1, 1, 0, 1}));
    DestroyProgram(p);
}

TEST_F(MetalDevice, DynamicBuffersRotateAndReplaceACopyStillInFlight)
{
    // Each frame draws from the buffer; the GPU runs four frames behind and reads the bytes when it runs.
    auto validating = std::make_shared<mtl::ValidatingExecutor>();
    validating->snapshotBytes = 16;
    std::vector<int> seen;
    std::mutex seenMutex;
    validating->SetDrawObserver([&](const mtl::ValidatingExecutor::ExecutedDraw& d) {
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.push_back(d.vertexConstants[1].empty() ? -1 : d.vertexConstants[1][0]);
    });
    MakeDevice(4, validating);
    Program program = MakeProgram();
    ChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* positions = device->GetVertexDeclaration(layout);
    VertexBuffer* b = device->CreateVertexBuffer();
    const std::vector<uint8_t> zeros(4096, 0);
    device->UpdateBuffer(b, GfxBuffer::kDynamic, 0, zeros.size(), zeros.data(), 0);
    auto& slots = static_cast<VertexBufferMetal*>(b)->slots;
    std::vector<mtl::Buffer*> firstCopies;
    for (auto& s : slots)
        firstCopies.push_back(s.buffer.Get());
    EXPECT_EQ(std::set<mtl::Buffer*>(firstCopies.begin(), firstCopies.end()).size(), 4u);

    device->ResetFrameStats();
    std::vector<mtl::Ref<mtl::Buffer>> written;
    for (int frame = 0; frame < 5; ++frame)
    {
        device->BeginFrame();
        auto* p = static_cast<uint8_t*>(device->BeginBufferWrite(b, 0, 16));
        ASSERT_NE(p, nullptr);
        // A second write in the frame gets the same copy.
        EXPECT_EQ(device->BeginBufferWrite(b, 0, 16), p);
        p[0] = uint8_t(frame + 1);
        device->EndBufferWrite(b, 16);
        written.push_back(mtl::Ref<mtl::Buffer>::Retained(static_cast<VertexBufferMetal*>(b)->CurrentBuffer()));
        UseProgram(program, kRed);
        VertexStreamSource stream;
        stream.buffer = b, stream.stride = 12;
        DrawBuffersRange range;
        range.vertexCount = 3;
        device->DrawBuffers(nullptr, &stream, 1, &range, 1, positions, program.channels);
        device->EndFrame();
        Present();
    }
    // A write counts the whole buffer.
    EXPECT_EQ(device->GetFrameStats().vertexBufferUploads, 10);
    // Frame five came back to frame one's copy while the GPU had not finished it: a fresh copy
    // holding its bytes, and the old one keeps what frame one wrote.
    EXPECT_NE(written[4], written[0]);
    EXPECT_EQ(static_cast<uint8_t*>(written[4]->Contents())[0], 5);
    TheShell().device->WaitUntilIdle();
    EXPECT_EQ(static_cast<uint8_t*>(written[0]->Contents())[0], 1);
    {
        // Every frame's draw read that frame's bytes, though it ran four frames late.
        std::lock_guard<std::mutex> lock(seenMutex);
        EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    }
    device->DeleteBuffer(b);
    DestroyProgram(program);
}

TEST_F(MetalDevice, StaticBuffersAreRemadeOnEveryUpdateAndAModeChangeRemakesAllCopies)
{
    MakeDevice();
    VertexBuffer* b = device->CreateVertexBuffer();
    const std::vector<uint8_t> bytes(64, 7);
    auto& slots = static_cast<VertexBufferMetal*>(b)->slots;
    device->UpdateBuffer(b, GfxBuffer::kStatic, 0, bytes.size(), bytes.data(), 0);
    mtl::Ref<mtl::Buffer> first = slots[0].buffer;
    device->UpdateBuffer(b, GfxBuffer::kStatic, 0, bytes.size(), bytes.data(), 0);
    EXPECT_NE(slots[0].buffer.Get(), first.Get());
    device->UpdateBuffer(b, GfxBuffer::kDynamic, 0, bytes.size(), bytes.data(), 0);
    mtl::Ref<mtl::Buffer> dynamicCopy = slots[2].buffer;
    device->UpdateBuffer(b, GfxBuffer::kStream, 0, bytes.size(), bytes.data(), 0);
    EXPECT_NE(slots[2].buffer.Get(), dynamicCopy.Get());
    dynamicCopy = slots[2].buffer;
    device->UpdateBuffer(b, GfxBuffer::kStream, 0, bytes.size(), bytes.data(), 0);
    EXPECT_EQ(slots[2].buffer.Get(), dynamicCopy.Get());
    device->DeleteBuffer(b);
}

TEST_F(MetalDevice, AProgramWithoutTheEntryPointIsUnsupportedAndLogged)
{
    MakeDevice();
    LogCapture log;
    GpuProgram* program = CreateGpuProgramMetal(kShaderGpuProgramMetalVS,
                                                "#version 300 es\n#pragma entry vertex main0\nvoid main() { gl_Position = vec4(0.0); }\n", nullptr);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_TRUE(log.ExpectMessages({"Metal: Failed to get shader entry point 'xlatMtlMain'\\n"}));
    delete program;
    // Real Metal Shading Language is not this device's dialect: the library fails with its texts.
    log.Clear();
    program = CreateGpuProgramMetal(kShaderGpuProgramMetalFS, "#include <metal_stdlib>\nfragment half4 xlatMtlMain() { return half4(1); }\n", nullptr);
    EXPECT_FALSE(program->IsSupported());
    ASSERT_GE(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].rfind("Compilation failed", 0), 0u);
    delete program;
}

TEST_F(MetalDevice, EqualSamplingSettingsShareASamplerAndAnisotropyIsClamped)
{
    MakeDevice();
    device->BeginFrame();
    const uint8_t pixels[4 * 4 * 4] = {};
    for (TextureID id : {101, 102, 103})
    {
        device->UploadTexture2D(id, kTexDim2D, pixels, sizeof(pixels), 4, 4, kTexFormatRGBA32, 1, 0, 0);
        device->SetTextureParams(id, kTexDim2D, 1, 1, 32, 0, false, id == 103 ? 1 : 0);
    }
    Program p = MakeProgram();
    UseProgram(p, kRed);
    for (TextureID id : {101, 102, 103})
    {
        GfxTextureParam t;
        t.unit = int(id - 101), t.textureID = id;
        device->SetTextures(kShaderStageFragment, 1, &t);
    }
    EXPECT_EQ(device->GetSamplerCount(), 2u);
    auto samplers = Commands(mtl::Command::kSetFragmentSampler);
    ASSERT_EQ(samplers.size(), 3u);
    EXPECT_EQ(samplers[0]->object.Get(), samplers[1]->object.Get());
    EXPECT_NE(samplers[1]->object.Get(), samplers[2]->object.Get());
    EXPECT_EQ(static_cast<const mtl::SamplerState*>(samplers[0]->object.Get())->maxAnisotropy, 16u);
    // Bilinear: filter 1; wrap 1 clamps, 0 repeats.
    EXPECT_EQ(static_cast<const mtl::SamplerState*>(samplers[0]->object.Get())->label, "Sampler_flt1_wrap1");
    EXPECT_EQ(static_cast<const mtl::SamplerState*>(samplers[2]->object.Get())->label, "Sampler_flt1_wrap1");
    // The same texture on the same unit is not bound again.
    GfxTextureParam again;
    again.unit = 0, again.textureID = 101;
    device->SetTextures(kShaderStageFragment, 1, &again);
    EXPECT_EQ(Commands(mtl::Command::kSetFragmentTexture).size(), 3u);
    DestroyProgram(p);
    for (TextureID id : {101, 102, 103})
        device->DeleteTexture(id);
}

TEST_F(MetalDevice, TextureUploadsCountLevelsByBlocksRecreateOnNewSizesAndNeverUploadUndecodedBytes)
{
    MakeDevice();
    // 64 x 64 ETC2 with 7 levels: the 2 x 2 and 1 x 1 levels are below one block.
    std::vector<uint8_t> etc(CalculateImageSize(64, 64, kTexFormatETC2_RGB) * 2, 0);
    device->UploadTexture2D(201, kTexDim2D, etc.data(), etc.size(), 64, 64, kTexFormatETC2_RGB, 7, 0, 0);
    ASSERT_NE(device->FindTexture(201), nullptr);
    EXPECT_EQ(device->FindTexture(201)->MipmapLevelCount(), 5u);
    // A sub-update takes rows of blocks: one 4 x 4 block lands as the first row's second block.
    const std::vector<uint8_t> block(8, 0x33);
    device->UploadTextureSubData2D(201, block.data(), block.size(), 0, 4, 0, 4, 4, kTexFormatETC2_RGB, 0);
    EXPECT_EQ(device->FindTexture(201)->LevelData(0, 0)[8], 0x33);
    EXPECT_EQ(device->FindTexture(201)->LevelData(0, 0)[16], 0);

    // Another size into the same identifier makes another texture.
    std::vector<uint8_t> rgba(8 * 8 * 4, 9);
    device->UploadTexture2D(202, kTexDim2D, rgba.data(), 16 * 4, 4, 4, kTexFormatRGBA32, 1, 0, 0);
    device->UploadTexture2D(202, kTexDim2D, rgba.data(), rgba.size(), 8, 8, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_EQ(device->FindTexture(202)->Width(), 8u);
    EXPECT_EQ(device->FindTexture(202)->LevelData(0, 0)[8 * 8 * 4 - 1], 9);

    // A compressed format this GPU lacks and nothing decodes: a defined colour, not scratch memory.
    std::vector<uint8_t> crunched(4096, 0x5A);
    device->UploadTexture2D(203, kTexDim2D, crunched.data(), crunched.size(), 8, 8, kTexFormatCrunched28, 1, 0, 0);
    mtl::Texture* t = device->FindTexture(203);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetPixelFormat(), mtl::PixelFormat::RGBA8Unorm);
    const uint8_t* texels = t->LevelData(0, 0);
    EXPECT_EQ(std::vector<uint8_t>(texels, texels + 8 * 8 * 4), std::vector<uint8_t>(8 * 8 * 4, 0xFF));

    // A buffer shorter than the levels it announces is not read past its end.
    device->UploadTexture2D(204, kTexDim2D, rgba.data(), 8 * 8 * 4, 8, 8, kTexFormatRGBA32, 4, 0, 0);
    EXPECT_EQ(device->FindTexture(204)->MipmapLevelCount(), 4u);
    for (TextureID id : {201, 202, 203, 204})
        device->DeleteTexture(id);
}

// Levels below one block are not uploaded; a PVRTC 4 bpp cube map counts its blocks as 16 pixels wide.
TEST_F(MetalDevice, APVRTCCubeMapCountsItsLevelsBySixteenPixelBlocks)
{
    MakeDevice();
    struct Case
    {
        bool cube;
        int format;
        uint32_t levels;   // of 7 given, at 64 x 64
    };
    const Case cases[] = {
        {false, kTexFormatPVRTC_RGBA4, 4},   // 8-pixel blocks: 64 down to 8
        {true, kTexFormatPVRTC_RGBA4, 3},    // 16-pixel blocks: 64 down to 16
        {true, kTexFormatETC2_RGB, 5},       // other block formats keep 4 in a cube map
    };
    TextureID id = 251;
    for (const Case& c : cases)
    {
        if (c.cube)
            device->UploadTextureCube(id, nullptr, 0, 0, 64, c.format, 7, 0, 0);
        else
            device->UploadTexture2D(id, kTexDim2D, nullptr, 0, 64, 64, c.format, 7, 0, 0);
        mtl::Texture* t = device->FindTexture(id);
        ASSERT_NE(t, nullptr) << c.format;
        EXPECT_EQ(t->MipmapLevelCount(), c.levels) << "format " << c.format << (c.cube ? " cube" : " 2D");
        device->DeleteTexture(id++);
    }
}

TEST_F(MetalDevice, TextureRecordsArePagedByIdentifierKeepTheirPlaceAndLetGoOfTheirTextures)
{
    MakeDevice();
    const uint8_t pixels[2 * 2 * 4] = {1, 2, 3, 4};
    const size_t before = device->GetTextureRecordCount();
    const size_t pagesBefore = device->GetTextureRecordPageCount();
    // Identifiers in one page of 256, one in the next page, and one past the paged range.
    const TextureID ids[] = {300, 301, 511, 512, (1 << 22) + 5};
    for (TextureID id : ids)
        device->UploadTexture2D(id, kTexDim2D, pixels, sizeof(pixels), 2, 2, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_EQ(device->GetTextureRecordCount(), before + 5);
    EXPECT_LE(device->GetTextureRecordPageCount(), pagesBefore + 2);
    for (TextureID id : ids)
    {
        ASSERT_NE(device->FindTexture(id), nullptr) << id;
        EXPECT_EQ(device->FindTexture(id)->LevelData(0, 0)[2], 3);
    }
    mtl::Ref<mtl::Texture> held = mtl::Ref<mtl::Texture>::Retained(device->FindTexture(301));
    const int heldCount = held->RetainCount();
    mtl::Texture* kept = device->FindTexture(300);
    // Deleting one record leaves its neighbours alone and lets go of its texture; the identifier is free again.
    device->DeleteTexture(301);
    EXPECT_EQ(held->RetainCount(), heldCount - 1);
    EXPECT_EQ(device->FindTexture(301), nullptr);
    EXPECT_EQ(device->GetNativeTexturePointer(301), 0);
    device->SetTextureParams(301, kTexDim2D, 1, 1, 0, 0, false, 0);
    EXPECT_EQ(device->FindTexture(301), nullptr);
    EXPECT_EQ(device->FindTexture(300), kept);
    EXPECT_EQ(device->GetTextureRecordCount(), before + 4);
    device->DeleteTexture((1 << 22) + 5);
    EXPECT_EQ(device->FindTexture((1 << 22) + 5), nullptr);
    // A deleted identifier uploaded again gets a fresh record with default sampling.
    device->UploadTexture2D(301, kTexDim2D, pixels, sizeof(pixels), 2, 2, kTexFormatRGBA32, 1, 0, 0);
    ASSERT_NE(device->FindTexture(301), nullptr);
    EXPECT_NE(device->FindTexture(301), held.Get());
    // Deleting an identifier never seen changes nothing.
    device->DeleteTexture(77777);
    EXPECT_EQ(device->GetTextureRecordCount(), before + 4);
    for (TextureID id : {300, 301, 511, 512})
        device->DeleteTexture(id);
    EXPECT_EQ(device->GetTextureRecordCount(), before);
}

TEST_F(MetalDevice, ReadbackAtTheBottomReadsTheLastRowsOfTheTarget)
{
    MakeDevice();
    device->BeginFrame();
    RenderSurfaceMetal* rt = MakeColorTarget(*device, 4, 4);
    // Metal's rows run top-down: row 3 is the bottom one.
    std::vector<uint8_t> rows(4 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            uint8_t* p = &rows[size_t(y * 4 + x) * 4];
            p[0] = uint8_t(y * 10), p[1] = uint8_t(x), p[2] = 0, p[3] = 255;   // BGRA
        }
    rt->texture->ReplaceRegion({{0, 0, 0}, {4, 4, 1}}, 0, rows.data(), 16);
    RenderTargetSetup setup;
    setup.color[0] = rt, setup.colorCount = 1;
    device->SetRenderTargets(setup);
    ImageBuffer image(4, 1, kTexFormatRGBA32);
    ASSERT_TRUE(device->ReadbackImage(&image, 0, 0, 4, 1, 0, 0));
    // BGRA blue byte 30 (row 3) comes out as the RGBA blue channel.
    for (int x = 0; x < 4; ++x)
    {
        EXPECT_EQ(image.GetPixels()[x * 4 + 1], x);
        EXPECT_EQ(image.GetPixels()[x * 4 + 2], 30);
    }
    ImageBuffer wide(2, 2, kTexFormatRGBA32);
    EXPECT_FALSE(device->ReadbackImage(&wide, 0, 0, 4, 1, 0, 0));
    device->SetRenderTargets(RenderTargetSetup());
    GfxRenderSurface* s = rt;
    device->DestroyRenderSurface(s);
}

// The copies move the target's pixels: a grab between equal formats is a GPU blit (no wait),
// between other formats a read that waits and writes half floats; both take the same rows,
// counted from the bottom. A multisampled target is read from its resolve texture, and the
// depth copy moves every depth value.
TEST_F(MetalDevice, GrabsReadbacksAndTheDepthCopyMoveTheTargetsPixels)
{
    MakeDevice();
    device->BeginFrame();
    RenderSurfaceMetal* rt = MakeColorTarget(*device, 4, 4, 4);
    ASSERT_TRUE(rt->second);
    // The resolve texture holds the picture (BGRA, Metal rows from the top): blue = 10 * row + column.
    std::vector<uint8_t> rows(4 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            uint8_t* p = &rows[size_t(y * 4 + x) * 4];
            p[0] = uint8_t(y * 10 + x), p[1] = 0, p[2] = 0, p[3] = 255;
        }
    rt->second->ReplaceRegion({{0, 0, 0}, {4, 4, 1}}, 0, rows.data(), 16);
    GfxRenderSurface* depth = device->CreateRenderDepthSurface(0, 4, 4, 1, kTexDim2D, 1, 0);
    const float depths[16] = {0.f, .1f, .2f, .3f, .4f, .5f, .6f, .7f, .8f, .9f, 1.f, .25f, .35f, .45f, .55f, .65f};
    static_cast<RenderSurfaceMetal*>(depth)->texture->ReplaceRegion({{0, 0, 0}, {4, 4, 1}}, 0, depths, 16);
    RenderTargetSetup setup;
    setup.color[0] = rt, setup.depth = depth, setup.colorCount = 1;
    device->SetRenderTargets(setup);

    // The bottom two rows (Metal rows 2 and 3) into a target of the same format: a blit in this frame's buffer.
    RenderSurfaceMetal* same = MakeColorTarget(*device, 4, 2);
    mtl::Ref<mtl::CommandBuffer> before = mtl::Ref<mtl::CommandBuffer>::Retained(device->CurrentCommandBuffer());
    device->GrabIntoRenderTexture(same, nullptr, 0, 0, 4, 2);
    EXPECT_EQ(device->CurrentCommandBuffer(), before.Get());
    EXPECT_EQ(Commands(mtl::Command::kCopyTexture).size(), 1u);
    // Into half floats: read at once, so this frame's buffer was committed and waited for.
    auto* half = static_cast<RenderSurfaceMetal*>(device->CreateRenderColorSurface(0, 4, 2, 1, 1, kTexDim2D, 2, 0));
    ASSERT_EQ(half->texture->GetPixelFormat(), mtl::PixelFormat::RGBA16Float);
    device->GrabIntoRenderTexture(half, nullptr, 0, 0, 4, 2);
    EXPECT_NE(device->CurrentCommandBuffer(), before.Get());
    ASSERT_EQ(before->GetStatus(), mtl::CommandBuffer::kCompleted);
    uint8_t grabbed[4 * 2 * 4];
    same->texture->GetBytes(grabbed, 16, {{0, 0, 0}, {4, 2, 1}}, 0);
    uint16_t halves[4 * 2 * 4];
    half->texture->GetBytes(halves, 32, {{0, 0, 0}, {4, 2, 1}}, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int blue = (y + 2) * 10 + x;
            EXPECT_EQ(grabbed[(y * 4 + x) * 4], blue) << x << ", " << y;
            EXPECT_NEAR(halfconv::HalfToFloat(halves[(y * 4 + x) * 4 + 2]), blue / 255.f, 1e-3f) << x << ", " << y;
            EXPECT_EQ(halfconv::HalfToFloat(halves[(y * 4 + x) * 4 + 3]), 1.f);
        }

    // The depth copy, then a readback that waits for it: the engine's row 0 is the bottom one.
    auto* copy = static_cast<RenderSurfaceMetal*>(device->CreateRenderDepthSurface(0, 4, 4, 1, kTexDim2D, 1, 0));
    device->SetRenderTargets(setup);
    device->ResolveDepthIntoTexture(nullptr, copy);
    ImageBuffer bottom(4, 1, kTexFormatRGBA32);
    ASSERT_TRUE(device->ReadbackImage(&bottom, 0, 0, 4, 1, 0, 0));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(bottom.GetPixels()[x * 4 + 2], 30 + x);
    float copied[16];
    copy->texture->GetBytes(copied, 16, {{0, 0, 0}, {4, 4, 1}}, 0);
    EXPECT_EQ(std::vector<float>(copied, copied + 16), std::vector<float>(depths, depths + 16));

    device->SetRenderTargets(RenderTargetSetup());
    for (GfxRenderSurface* s : {static_cast<GfxRenderSurface*>(rt), depth, static_cast<GfxRenderSurface*>(same), static_cast<GfxRenderSurface*>(half),
                                static_cast<GfxRenderSurface*>(copy)})
        device->DestroyRenderSurface(s);
}

// Every path that ends the encoder outside EndRenderPass leaves the next pass a fresh encoder:
// its first draw sends the pipeline, the depth-stencil state, the stencil reference and the streams.
TEST_F(MetalDevice, APassReopenedAfterAnyEncoderEndResendsEveryStateAtItsFirstDraw)
{
    MakeDevice();
    GfxRenderSurface* depthCopy = nullptr;
    const struct
    {
        const char* name;
        std::function<void(GfxDeviceMetal&)> end;
    } enders[] = {
        {"depth resolve", [&](GfxDeviceMetal& d) { d.ResolveDepthIntoTexture(nullptr, depthCopy); }},
        {"screenshot", [](GfxDeviceMetal& d) { std::vector<uint8_t> rgba(4 * 4 * 4); EXPECT_TRUE(d.CaptureScreenshot(0, 0, 4, 4, rgba.data())); }},
        {"plugin", [](GfxDeviceMetal&) {
             static_cast<MetalPluginInterface*>(GetPluginInterface(kMetalPluginInterfaceGUID))->EndCurrentCommandEncoder();
         }},
    };
    depthCopy = device->CreateRenderDepthSurface(0, TheShell().width, TheShell().height, 1, kTexDim2D, 2, 0);
    device->BeginFrame();
    Program p = MakeProgram();
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    stencil.funcFront = stencil.funcBack = 3;
    device->SetStencilState(device->CreateStencilState(stencil), 5);
    device->SetRasterState(device->CreateRasterState(GfxRasterState()));
    for (const auto& e : enders)
    {
        SCOPED_TRACE(e.name);
        UseProgram(p, kRed);
        DrawTriangles(p);
        e.end(*device);
        UseProgram(p, kRed);
        DrawTriangles(p);
        // What the last pass's encoder was sent before its draw.
        const auto& commands = device->CurrentCommandBuffer()->Commands();
        std::set<uint32_t> kinds;
        uint64_t reference = 0;
        for (const mtl::Command& c : commands)
            if (c.kind == mtl::Command::kBeginRenderPass)
                kinds.clear();
            else if (c.kind != mtl::Command::kDraw)
            {
                kinds.insert(c.kind);
                if (c.kind == mtl::Command::kSetStencilReference)
                    reference = c.values[0];
            }
        for (mtl::Command::Kind k : {mtl::Command::kSetPipeline, mtl::Command::kSetDepthStencil, mtl::Command::kSetStencilReference,
                                     mtl::Command::kSetCullMode, mtl::Command::kSetVertexBuffer})
            EXPECT_TRUE(kinds.count(k)) << "command kind " << k << " not sent";
        EXPECT_EQ(reference, 5u);
        // The reopened pass keeps what the earlier one drew: it loads, never clears again.
        const mtl::RenderPassDescriptor& reopened = PassOf(Commands(mtl::Command::kBeginRenderPass).back());
        EXPECT_EQ(reopened.colorAttachments[0]->loadAction, mtl::LoadAction::Load);
        if (reopened.depthAttachment)
        {
            EXPECT_EQ(reopened.depthAttachment->loadAction, mtl::LoadAction::Load);
        }
        EXPECT_TRUE(Broken().empty());
    }
    device->DestroyRenderSurface(depthCopy);
    DestroyProgram(p);
}

// A clear inside an open pass draws with its own program; a draw after it with the shaders
// left unchanged still reads the constants they were given before the clear.
TEST_F(MetalDevice, AClearInsideAPassKeepsTheConstantsOfTheShadersItInterrupts)
{
    auto validating = std::make_shared<mtl::ValidatingExecutor>();
    validating->snapshotBytes = 80;
    std::vector<float> seen;
    std::mutex seenMutex;
    validating->SetDrawObserver([&](const mtl::ValidatingExecutor::ExecutedDraw& d) {
        float v = -1;
        if (d.vertexConstants[0].size() >= 80)
            std::memcpy(&v, d.vertexConstants[0].data() + 64, 4);
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.push_back(v);
    });
    MakeDevice(0, validating);
    Program p = MakeProgram();
    device->BeginFrame();
    const float seven[4] = {7, 0, 0, 1};
    UseProgram(p, seven);
    DrawTriangles(p);
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1, 0);
    DrawTriangles(p);
    device->EndFrame();
    Present();
    TheShell().device->WaitUntilIdle();
    std::lock_guard<std::mutex> lock(seenMutex);
    ASSERT_EQ(seen.size(), 3u);   // the draw, the clear's quad, the draw
    EXPECT_EQ(seen.front(), 7.0f);
    EXPECT_EQ(seen.back(), 7.0f);
    DestroyProgram(p);
}

// Of equal size a depth record keeps its own depth format and single-sample textures; of
// another size it takes the source's. A colour record never takes depth fields.
TEST_F(MetalDevice, CopyingASurfaceRecordKeepsTheDestinationsDepthFieldsOnlyAtEqualSize)
{
    MakeDevice();
    auto* source = static_cast<RenderSurfaceMetal*>(device->CreateRenderDepthSurface(0, 16, 16, 1, kTexDim2D, 2, 0));
    ASSERT_NE(source, nullptr);
    mtl::TextureDescriptor t;
    t.pixelFormat = mtl::PixelFormat::Depth32Float, t.width = t.height = 16;
    mtl::Ref<mtl::Texture> single = TheShell().device->NewTexture(t);
    metalinternal::SetTexture(source->singleDepth, single.Get());
    const struct
    {
        int width;
        bool color;
        int depthFormat;
        bool single;
    } cases[] = {{16, false, 1, false}, {8, false, 2, true}, {16, true, 0, false}, {8, true, 0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "width " << c.width << (c.color ? " colour" : " depth"));
        auto* destination = c.color ? static_cast<RenderSurfaceMetal*>(device->CreateRenderColorSurface(0, c.width, 16, 1, 1, kTexDim2D, 0, 0))
                                    : static_cast<RenderSurfaceMetal*>(device->CreateRenderDepthSurface(0, c.width, 16, 1, kTexDim2D, 1, 0));
        ASSERT_NE(destination, nullptr);
        destination->depthFormat = c.color ? 0 : 1;
        device->CopyRenderSurfaceRecord(destination, source);
        EXPECT_EQ(destination->texture, source->texture);
        EXPECT_EQ(destination->depthFormat, c.depthFormat);
        EXPECT_EQ(destination->singleDepth != nullptr, c.single);
        GfxRenderSurface* d = destination;
        device->DestroyRenderSurface(d);
    }
    GfxRenderSurface* s = source;
    device->DestroyRenderSurface(s);
}

// The final blit keeps its pipeline from present to present while its targets keep their
// pixel format; a target of another format gets a pipeline of its own.
TEST_F(MetalDevice, PresentsOntoDrawablesOfOneFormatReuseTheFinalBlitPipeline)
{
    MakeDevice();
    const uint8_t pixels[4 * 4 * 4] = {};
    device->UploadTexture2D(261, kTexDim2D, pixels, sizeof(pixels), 4, 4, kTexFormatRGBA32, 1, 0, 0);
    auto target = [](mtl::PixelFormat format) {
        mtl::TextureDescriptor d;
        d.pixelFormat = format;
        d.width = 8, d.height = 8;
        return TheShell().device->NewTexture(d);
    };
    // Two drawables of one format, one a frame.
    const mtl::Ref<mtl::Texture> drawables[2] = {target(mtl::PixelFormat::BGRA8Unorm), target(mtl::PixelFormat::BGRA8Unorm)};
    FinalBlitShaders blit;
    std::vector<const mtl::Object*> drawn;
    for (const mtl::Ref<mtl::Texture>& drawable : drawables)
    {
        device->BeginFrame();
        ASSERT_TRUE(device->PrepareFinalBlit(blit, drawable.Get()));
        device->DrawFinalBlit(blit, 261);
        for (const mtl::Command* c : Commands(mtl::Command::kSetPipeline))
            drawn.push_back(c->object.Get());
        for (const mtl::Command* c : Commands(mtl::Command::kBeginRenderPass))
            EXPECT_EQ(PassOf(c).colorAttachments[0]->texture.Get(), drawable.Get());
        device->EndFrame();
        Present();
    }
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_EQ(blit.pipelinesMade, 1);

    const mtl::Ref<mtl::Texture> other = target(mtl::PixelFormat::RGBA16Float);
    ASSERT_TRUE(device->PrepareFinalBlit(blit, other.Get()));
    EXPECT_EQ(blit.pipelinesMade, 2);
    EXPECT_NE(static_cast<const mtl::Object*>(blit.pipeline.Get()), drawn[0]);
    device->DeleteTexture(261);
}

namespace
{
    // Where the device called the shell, marked ": none" where it had no command buffer then.
    std::vector<std::string> s_Calls;
    GfxDeviceMetalShell s_Inner;
    void NoteCall(const char* where) { s_Calls.push_back(std::string(where) + (CurrentCommandBufferMetal() ? "" : ": none")); }
}

// The device has a command buffer at every step of a frame, before and after a readback too,
// except inside the present: after the frame's buffer is committed, until the next one is made.
TEST_F(MetalDevice, TheCurrentCommandBufferIsNoneOnlyInsideThePresentAfterItsCommit)
{
    MakeDevice();
    GfxDeviceMetalShell& h = GetGfxDeviceMetalShell();
    s_Inner = h;
    s_Calls.clear();
    h.startFrameRendering = [] { NoteCall("start"), s_Inner.startFrameRendering(); };
    h.mainColorSurface = [] { return NoteCall("color"), s_Inner.mainColorSurface(); };
    h.callbackPresent = [](const OrvanFrameStats& stats) { NoteCall("present"), s_Inner.callbackPresent(stats); };
    h.endFrameRendering = [] { NoteCall("end"), s_Inner.endFrameRendering(); };
    Program p = MakeProgram();
    for (int frame = 0; frame < 2; ++frame)
    {
        device->BeginFrame();
        NoteCall("frame");
        UseProgram(p, kRed);
        DrawTriangles(p);
        std::vector<uint8_t> rgba(size_t(TheShell().width) * size_t(TheShell().height) * 4);
        EXPECT_TRUE(device->CaptureScreenshot(0, 0, TheShell().width, TheShell().height, rgba.data()));
        NoteCall("read");
        device->EndFrame();
        Present();
        NoteCall("after");
    }
    const std::vector<std::string> frame = {"start", "color", "frame", "read", "present", "end", "color: none", "after"};
    std::vector<std::string> expected = frame;
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(s_Calls, expected);
    EXPECT_EQ(TheShell().presents, 2);
    GetGfxDeviceMetalShell() = s_Inner;
    DestroyProgram(p);
}
