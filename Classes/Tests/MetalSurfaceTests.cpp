// The Metal surfaces of a display over the stand-in: which textures each rendering
// set-up makes, where the engine's colour record points each frame, the blit onto the
// drawable, frames without a drawable; the API selection that finds the stand-in; the
// video texture cache over Metal.
#include <gtest/gtest.h>

#include "Classes/Orvan/CVTextureCache.h"
#include "Classes/Orvan/MetalHelper.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Tests/ShellFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Testing/LogCapture.h"

using namespace shelltest;

namespace
{
// Holds one Metal device, the engine device built over it and one display surface. Rule violations
// reported while a test runs are collected and turned into failures at its end.
class MetalSurfaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed first, so violations during the creation of the device are caught too. The
        // list is cleared because it is static and outlives a single test.
        mtl::SetRuleHandler(&Keep);
        s_Broken.clear();
        device = mtl::Make<mtl::Device>(mtl::Device::Options());
        bundle = mtl::Bundle::Load();
        GfxDeviceMetalShell& h = GetGfxDeviceMetalShell();
        // Starts from an empty hook table, so no hook set by another test stays in place.
        h = GfxDeviceMetalShell();
        h.bundle = [] { return s_Bundle; };
        h.device = [] { return s_Device; };
        // The hooks above read these statics when called, so they must be filled before
        // CreateGfxDeviceMetal runs.
        s_Bundle = bundle.Get(), s_Device = device.Get();
        metal = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        ASSERT_NE(metal, nullptr);
    }
    // The surface goes before the engine device, while the device behind its records still exists.
    // Tests that delete either one themselves set the pointer to null. The violation handler stays
    // until both are gone, so mistakes made during destruction count as well.
    void TearDown() override
    {
        if (surface)
            DeleteDisplaySurfaceMTL(surface);
        delete metal;
        GetGfxDeviceMetalShell() = GfxDeviceMetalShell();
        mtl::SetRuleHandler(nullptr);
        for (const auto& v : s_Broken)
            ADD_FAILURE() << v;
    }
    // Makes a square surface of the given sizes and runs the creation steps in order: the system
    // surface, the render targets, depth and stencil, and last the engine's records, which point
    // at the textures made before them. The fixture owns the result and deletes it in TearDown.
    OrvanDisplaySurfaceMTL* Make(uint32_t system, uint32_t target, int samples, bool srgb = false)
    {
        surface = NewDisplaySurfaceMTL();
        surface->device = device;
        surface->systemW = surface->systemH = system;
        surface->targetW = surface->targetH = target;
        surface->msaaSamples = samples;
        surface->srgb = srgb;
        CreateSystemRenderingSurfaceMTL(surface);
        CreateRenderingSurfaceMTL(surface);
        CreateSharedDepthbufferMTL(surface);
        CreateEngineRenderBuffersMTL(surface);
        return surface;
    }
    // The cast holds only while the Metal device itself makes the records; behind the recording
    // device the tests use RealSurfaceRecord instead.
    RenderSurfaceMetal* Color() const { return static_cast<RenderSurfaceMetal*>(surface->engineColor); }
    // A static function, since the handler is set as a plain function address; that is why the
    // list it fills is static as well.
    static void Keep(const mtl::RuleViolation& v) { s_Broken.push_back(v.rule + ": " + v.detail); }

    static inline std::vector<std::string> s_Broken;
    // Plain pointers for the hooks, without ownership; the Ref members below keep the objects
    // alive.
    static inline mtl::Bundle* s_Bundle = nullptr;
    static inline mtl::Device* s_Device = nullptr;
    mtl::Ref<mtl::Device> device;
    mtl::Ref<mtl::Bundle> bundle;
    GfxDeviceMetal* metal = nullptr;
    OrvanDisplaySurfaceMTL* surface = nullptr;
};
}

TEST_F(MetalSurfaces, AtSystemSizeWithoutMultisamplingTheRenderBufferFollowsEachDrawable)
{
    // Equal sizes and no samples: the engine can draw straight into the drawable, so no offscreen
    // texture is made.
    Make(32, 32, 0);
    EXPECT_FALSE(surface->targetColorRT);
    EXPECT_FALSE(surface->targetAAColorRT);
    std::vector<mtl::Texture*> seen;
    std::vector<mtl::Ref<mtl::Drawable>> presented;   // held as a presenting buffer would
    for (int frame = 0; frame < 2; ++frame)
    {
        ASSERT_TRUE(StartFrameRenderingMTL(surface));
        // Keeping a reference stops this drawable from being handed out again, so the second frame
        // has to bring another texture. The comparison of seen[0] with seen[1] relies on that.
        presented.push_back(surface->drawable);
        EXPECT_EQ(Color()->texture, surface->drawable->Texture());
        // The second texture is where a multisampled one resolves to; without multisampling there
        // is none.
        EXPECT_EQ(Color()->second, nullptr);
        seen.push_back(Color()->texture);
        PreparePresentMTL(surface);
        EndFrameRenderingMTL(surface);
    }
    // The record must be pointed at the new drawable on each frame. If it kept the first texture,
    // the second frame would be drawn into one already handed to the screen.
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(surface->blitsDrawn, 0);
}

TEST_F(MetalSurfaces, FourSamplesAtSystemSizeResolveIntoTheDrawable)
{
    Make(32, 32, 4);
    ASSERT_TRUE(surface->targetAAColorRT);
    // At system size the drawable itself receives the resolve, so no intermediate target is
    // needed.
    EXPECT_FALSE(surface->targetColorRT);
    EXPECT_EQ(surface->targetAAColorRT->SampleCount(), 4u);
    // Attachments of one render pass must have the same sample count, so depth is made with 4
    // samples too.
    EXPECT_EQ(surface->depthRB->SampleCount(), 4u);
    ASSERT_TRUE(StartFrameRenderingMTL(surface));
    EXPECT_EQ(Color()->texture, surface->targetAAColorRT.Get());
    EXPECT_EQ(Color()->second, surface->drawable->Texture());
    EndFrameRenderingMTL(surface);
}

TEST_F(MetalSurfaces, ALowerResolutionWithTwoSamplesResolvesThenBlitsOntoTheDrawable)
{
    // A target of 32 on a system size of 64 with two samples needs both textures: one to draw into
    // and one to resolve into before the blit.
    Make(64, 32, 2);
    ASSERT_TRUE(surface->targetAAColorRT && surface->targetColorRT);
    EXPECT_EQ(surface->targetColorRT->label, "targetColorRT");
    EXPECT_EQ(surface->targetAAColorRT->label, "targetAAColorRT");
    for (int frame = 0; frame < 2; ++frame)
    {
        ASSERT_TRUE(StartFrameRenderingMTL(surface));
        // Offscreen: the engine's colour stays on the targets, the drawable only gets the blit.
        EXPECT_EQ(Color()->texture, surface->targetAAColorRT.Get());
        EXPECT_EQ(Color()->second, surface->targetColorRT.Get());
        mtl::Texture* drawable = surface->drawable->Texture();
        PreparePresentMTL(surface);
        // The counter runs on over the surface's life, so the first frame gives 1 and the second
        // 2.
        EXPECT_EQ(surface->blitsDrawn, frame + 1);
        const mtl::RenderPassDescriptor* pass = nullptr;
        // Walks the whole command list and keeps the last render pass begun, which is the blit
        // added by PreparePresentMTL.
        for (const mtl::Command& c : metal->CurrentCommandBuffer()->Commands())
            if (c.kind == mtl::Command::kBeginRenderPass)
                pass = static_cast<const mtl::RenderPassDescriptor*>(c.object.Get());
        ASSERT_NE(pass, nullptr);
        // The blit is what writes to the drawable, while the engine's record still points at the
        // offscreen textures.
        EXPECT_EQ(pass->colorAttachments[0]->texture.Get(), drawable);
        EndFrameRenderingMTL(surface);
    }
    // Drawables of one pixel format keep the blit's pipeline.
    EXPECT_EQ(surface->blit.pipelinesMade, 1);
}

TEST_F(MetalSurfaces, SRGBGivesFormat81Throughout)
{
    Make(64, 32, 2, true);
    // The raw number stored in the surface and the layer's format must agree, and both targets
    // must follow, so that the resolve and the blit work between matching formats.
    EXPECT_EQ(surface->colorFormat, 81u);
    EXPECT_EQ(surface->layer->GetPixelFormat(), mtl::PixelFormat::BGRA8Unorm_sRGB);
    EXPECT_EQ(surface->targetColorRT->GetPixelFormat(), mtl::PixelFormat::BGRA8Unorm_sRGB);
    EXPECT_EQ(surface->targetAAColorRT->GetPixelFormat(), mtl::PixelFormat::BGRA8Unorm_sRGB);
    // The depth and stencil formats do not depend on the sRGB setting.
    EXPECT_EQ(uint32_t(surface->depthRB->GetPixelFormat()), 252u);
    EXPECT_EQ(uint32_t(surface->stencilRB->GetPixelFormat()), 253u);
}

TEST_F(MetalSurfaces, AFrameWithoutADrawablePresentsNothingAndKeepsTheBuffers)
{
    Make(32, 32, 0);
    ASSERT_TRUE(StartFrameRenderingMTL(surface));
    // Remembered to show that the failed frame below leaves the engine's record alone.
    mtl::Texture* last = Color()->texture;
    EndFrameRenderingMTL(surface);
    surface->layer = nullptr;   // as while the application is being suspended
    EXPECT_FALSE(StartFrameRenderingMTL(surface));
    // The record keeps the last texture, so engine code that still looks at it finds a description
    // and not a null.
    EXPECT_EQ(Color()->texture, last);
    // Both calls have to cope with a missing drawable, since the callers may go through the whole
    // frame regardless.
    PreparePresentMTL(surface);
    PresentMTL(surface);
    EXPECT_EQ(surface->drawable, nullptr);
    // There may be no command buffer at all after a frame without a drawable. If there is one, it
    // must not contain a present.
    if (const mtl::CommandBuffer* b = metal->CurrentCommandBuffer())
    {
        for (const mtl::Command& c : b->Commands())
            EXPECT_NE(c.kind, mtl::Command::kPresent);
    }
    EndFrameRenderingMTL(surface);
}

// Behind the recording device with its worker the shell's records are the recording device's
// own; the Metal records behind them carry the textures and the same description, and the
// device's frame begin and screenshot use the Metal records, never the recording device's.
TEST_F(MetalSurfaces, BehindTheRecordingDeviceTheShellKeepsItsRecordsOverTheMetalRecords)
{
    // The recording device takes over the Metal device, so from here on the Metal device must not
    // be deleted on its own.
    auto* client = static_cast<GfxDeviceClient*>(CreateRecordingGfxDeviceOver(metal, true));
    // Made current before Make, so the surface's records come from the recording device and not
    // from the Metal one.
    SetGfxDevice(client);
    static OrvanDisplaySurfaceMTL* s_Shown = nullptr;
    static int s_TargetsSet;
    // The count is static for the sake of the hooks and has to start at 0 in a repeated run.
    s_TargetsSet = 0;
    GfxDeviceMetalShell& h = GetGfxDeviceMetalShell();
    h.mainColorSurface = [] { return s_Shown->engineColor; };
    h.mainDepthSurface = [] { return s_Shown->engineDepth; };
    h.setMainDisplayRenderTarget = [] { ++s_TargetsSet, SetMainDisplayRenderTargetMTL(s_Shown); };
    // The hooks above read s_Shown through the pointer, so nothing may call them before this
    // assignment.
    s_Shown = Make(32, 32, 4);

    for (GfxRenderSurface* record : {surface->engineColor, surface->engineDepth, surface->engineSystemColor})
    {
        const RenderSurfaceMetal* real = GfxDeviceMetal::RealSurfaceRecord(record);
        ASSERT_NE(real, nullptr);
        // Two separate objects: the handle the shell holds and the Metal record behind it. Size,
        // samples and flags must agree between them, as each side reads its own copy.
        EXPECT_NE(static_cast<const GfxRenderSurface*>(real), record);
        EXPECT_EQ(real->width, record->width);
        EXPECT_EQ(real->samples, record->samples);
        EXPECT_EQ(real->flags, record->flags);
        EXPECT_TRUE(real->backBuffer && record->backBuffer);
    }
    const RenderSurfaceMetal* color = GfxDeviceMetal::RealSurfaceRecord(surface->engineColor);
    // Looked up again outside the loop, because the checks after the frame begins compare against
    // this same Metal record.
    EXPECT_EQ(color->texture, surface->targetAAColorRT.Get());
    EXPECT_EQ(surface->engineColor->width, 32);
    EXPECT_EQ(surface->engineColor->samples, 4);
    EXPECT_EQ(GfxDeviceMetal::RealSurfaceRecord(surface->engineDepth)->second, surface->stencilRB.Get());
    // The system record is a placeholder until a drawable arrives.
    EXPECT_TRUE(surface->engineSystemColor->flags & kSurfaceNoPlatformObject);

    // The test calls the Metal device directly from its own thread while a worker exists, so it
    // takes ownership first and gives it back after the frame.
    client->AcquireThreadOwnership();
    ASSERT_TRUE(StartFrameRenderingMTL(surface));
    metal->BeginFrame();
    const RenderSurfaceMetal* back = static_cast<RenderSurfaceMetal*>(metal->GetBackBufferColorSurface());
    EXPECT_EQ(back->texture, surface->targetAAColorRT.Get());
    // With 4 samples the frame is drawn into the multisampled texture and resolved into this
    // frame's drawable.
    EXPECT_EQ(back->second, surface->drawable->Texture());
    // Four bytes for each pixel: 32 * 32 * 4 = 4096.
    std::vector<uint8_t> rgba(32 * 32 * 4);
    EXPECT_TRUE(metal->CaptureScreenshot(0, 0, 32, 32, rgba.data()));
    // BeginFrame and the screenshot together set the display's target once. The active surface is
    // then the Metal record, not the handle of the recording device.
    EXPECT_EQ(s_TargetsSet, 1);
    EXPECT_EQ(metal->GetActiveRenderColorSurface(0), static_cast<const GfxRenderSurface*>(color));
    EndFrameRenderingMTL(surface);
    client->ReleaseThreadOwnership();

    // The surface goes while the device that made its records still exists. The pointer is set to
    // null so TearDown does not delete it again.
    DeleteDisplaySurfaceMTL(surface);
    surface = nullptr;
    // The current device is cleared before it is deleted, so no dangling pointer stays behind.
    SetGfxDevice(nullptr);
    delete client;   // and the Metal device with it
    metal = nullptr;
}

TEST_F(ShellTest, ApiSelectionFindsTheMetalStandInOnlyWhenEnabled)
{
    // The same list serves both halves of the test: it selects Metal while the system device is
    // enabled and OpenGL ES 3 once it is disabled.
    const int list[] = {16, 11};
    mtl::EnableSystemDevice(true);
    SetBuildGraphicsAPIs(list, 2);
    app->SelectRenderingAPI();
    EXPECT_EQ(OrvanSelectedRenderingAPI(), apiMetal);
    EXPECT_NE(GetMetalDevice(), nullptr);
    EXPECT_NE(GetMetalBundle(), nullptr);
    EXPECT_EQ(GetSelectedGLESContext(), nullptr);

    // The video texture cache makes BGRA textures of the Metal device from decoded frames.
    void* cache = CreateCVTextureCache();
    ASSERT_NE(cache, nullptr);
    pal::VideoFrame frame;
    frame.width = 2, frame.height = 1;
    // Two pixels of four bytes, so 8 bytes are compared with the texture's contents below.
    frame.bgra = {10, 20, 30, 255, 40, 50, 60, 255};
    void* texture = CreateTextureFromCVTextureCache(cache, frame, 2, 1);
    ASSERT_NE(texture, nullptr);
    auto* t = static_cast<mtl::Texture*>(GetMetalTextureFromCVTextureCache(texture));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetPixelFormat(), mtl::PixelFormat::BGRA8Unorm);
    EXPECT_EQ(std::vector<uint8_t>(t->LevelData(0, 0), t->LevelData(0, 0) + 8), frame.bgra);
    // Over Metal the texture's number is simply the address of the Metal texture.
    EXPECT_EQ(GetTextureFromCVTextureCache(texture), reinterpret_cast<intptr_t>(t));
    // Captures just the failing call: asking for 4 x 4 from a 2 x 1 frame must return null and log
    // the error line.
    testing::internal::CaptureStdout();
    EXPECT_EQ(CreateTextureFromCVTextureCache(cache, frame, 4, 4), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6660\n");
    // The texture is released before the cache it came from.
    ReleaseCVTextureCacheTexture(texture);
    ReleaseCVTextureCache(cache);

    // The selection is kept once made, so it is reset before choosing again without the device.
    ResetRenderingAPISelection();
    mtl::EnableSystemDevice(false);
    app->SelectRenderingAPI();
    EXPECT_EQ(OrvanSelectedRenderingAPI(), apiOpenGLES3);
    EXPECT_EQ(GetMetalDevice(), nullptr);
}

TEST_F(ShellTest, WithTheVideoTextureCacheTheTargetIsACacheTextureOverAPixelBufferAndGoesWithTheSurface)
{
    const int list[] = {16, 11};
    mtl::EnableSystemDevice(true);
    SetBuildGraphicsAPIs(list, 2);
    app->SelectRenderingAPI();
    ASSERT_EQ(OrvanSelectedRenderingAPI(), apiMetal);

    OrvanDisplaySurfaceMTL* s = NewDisplaySurfaceMTL();
    // GetMetalDevice gives a plain pointer, so Retained adds a reference for the surface to hold
    // and later drop.
    s->device = mtl::Ref<mtl::Device>::Retained(static_cast<mtl::Device*>(GetMetalDevice()));
    s->systemW = s->systemH = 32;
    // Width and height differ, so a swap would show up in the buffer checks. Both are below 32, so
    // an offscreen target is needed.
    s->targetW = 24, s->targetH = 16;
    s->useCVTextureCache = 1;
    CreateSystemRenderingSurfaceMTL(s);
    CreateRenderingSurfaceMTL(s);
    ASSERT_NE(s->cvTextureCache, nullptr);
    ASSERT_NE(s->cvTextureCacheTexture, nullptr);
    ASSERT_NE(s->cvPixelBuffer, nullptr);
    // The target is the cache texture's own Metal texture, over a BGRA pixel buffer of the target's size.
    EXPECT_EQ(s->targetColorRT.Get(), GetMetalTextureFromCVTextureCache(s->cvTextureCacheTexture));
    EXPECT_EQ(s->targetColorRT->label, "targetColorRT");
    EXPECT_EQ(s->targetColorRT->GetPixelFormat(), mtl::PixelFormat::BGRA8Unorm);
    const auto* buffer = static_cast<const OrvanPixelBuffer*>(s->cvPixelBuffer);
    EXPECT_EQ(buffer->pixelFormatType, OrvanPixelBuffer::kFormatBGRA);
    // The buffer is made for the API in use and is not marked for OpenGL ES.
    EXPECT_TRUE(buffer->metalCompatible);
    EXPECT_FALSE(buffer->openGLESCompatible);
    EXPECT_EQ(buffer->width, 24);
    EXPECT_EQ(buffer->height, 16);
    // 24 * 16 * 4 = 1536 bytes, so the rows follow one another without padding.
    EXPECT_EQ(buffer->bgra.size(), size_t(24 * 16 * 4));

    // Remaking and destroying the target let the cache's texture go: only this test still holds it.
    mtl::Ref<mtl::Texture> first = s->targetColorRT;
    CreateRenderingSurfaceMTL(s);
    EXPECT_NE(s->targetColorRT.Get(), first.Get());
    // A count of 1 means the surface, the cache and the cache's texture have all dropped the old
    // target; a leaked reference would leave it higher.
    EXPECT_EQ(first->RetainCount(), 1);
    mtl::Ref<mtl::Texture> second = s->targetColorRT;
    DestroyRenderingSurfaceMTL(s);
    // All three handles are cleared, so a later creation does not mistake freed objects for live
    // ones.
    EXPECT_EQ(s->cvTextureCache, nullptr);
    EXPECT_EQ(s->cvTextureCacheTexture, nullptr);
    EXPECT_EQ(s->cvPixelBuffer, nullptr);
    EXPECT_EQ(second->RetainCount(), 1);

    // Without the cache the target is a plain texture and no cache is made.
    s->useCVTextureCache = 0;
    CreateRenderingSurfaceMTL(s);
    ASSERT_TRUE(s->targetColorRT);
    EXPECT_EQ(s->cvTextureCache, nullptr);
    EXPECT_EQ(s->targetColorRT->label, "targetColorRT");
    DeleteDisplaySurfaceMTL(s);
    // The test's own references go before the selection is reset and the device disabled.
    first = second = nullptr;

    ResetRenderingAPISelection();
    mtl::EnableSystemDevice(false);
}

// The render delegate hears of every resolved frame, on screen or blitted from an offscreen target.
TEST_F(ShellTest, PreparingAMetalPresentTellsTheRenderDelegateTheFrameIsResolved)
{
    // Counts the calls, so a frame reported twice fails as clearly as one not reported.
    struct Counting : RenderPluginDelegate
    {
        void OnFrameResolved() override { ++resolved; }
        int resolved = 0;
    };
    auto delegate = std::make_shared<Counting>();
    app->SetRenderDelegate(delegate);
    // The surface is 32 wide, so a target of 32 is the on-screen case and 16 the offscreen one.
    for (const uint32_t target : {32u, 16u})
    {
        OrvanDisplaySurfaceMTL* s = NewDisplaySurfaceMTL();
        s->systemW = s->systemH = 32;
        s->targetW = s->targetH = target;
        // The surface has no layer or drawable here, yet the delegate must still hear of the
        // frame.
        PreparePresentMTL(s);
        DeleteDisplaySurfaceMTL(s);
    }
    // One call for each of the two surfaces.
    EXPECT_EQ(delegate->resolved, 2);
    // Removes the delegate, so the app stops reporting to it after the test.
    app->SetRenderDelegate(nullptr);
}

// A resolution asked of a Metal display is carried out at its present, after the drawable is
// scheduled; the view's layer stays, and the engine's records keep their handles.
TEST_F(ShellTest, AMetalDisplaysRequestedResolutionIsCarriedOutAtItsPresent)
{
    const int list[] = {16, 11};
    mtl::EnableSystemDevice(true);
    SetBuildGraphicsAPIs(list, 2);
    app->BuildUI();
    ASSERT_EQ(OrvanSelectedRenderingAPI(), apiMetal);
    GfxDeviceMetalShell& h = GetGfxDeviceMetalShell();
    // The engine's Metal device finds its bundle and device through these hooks, so they are set
    // before it is created.
    h = GfxDeviceMetalShell();
    h.bundle = [] { return static_cast<mtl::Bundle*>(GetMetalBundle()); };
    h.device = [] { return static_cast<mtl::Device*>(GetMetalDevice()); };
    auto* metal = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
    ASSERT_NE(metal, nullptr);
    DisplayConnection* c = app->MainDisplay();
    // Makes the surface again now that the engine device exists. The two -1 values ask for the
    // system size, so no separate colour target is expected below.
    c->RecreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
    auto* s = static_cast<OrvanDisplaySurfaceMTL*>(c->Surface());
    ASSERT_TRUE(s && s->layer);
    // The system size, the layer and the colour record are noted now, to be compared after the
    // change of resolution.
    const uint32_t systemW = s->systemW, systemH = s->systemH;
    mtl::Layer* layer = s->layer.Get();
    GfxRenderSurface* color = s->engineColor;
    EXPECT_FALSE(s->targetColorRT);

    c->RequestRenderingResolution(pal::Size{double(systemW / 2), double(systemH / 2)});
    ASSERT_TRUE(StartFrameRenderingMTL(s));
    // Starting a frame must not carry out the request: this frame already has its drawable, so the
    // change waits for the present.
    EXPECT_TRUE(c->NeedRecreateSurface());
    c->Present();
    EXPECT_FALSE(c->NeedRecreateSurface());
    EXPECT_EQ(s->targetW, systemW / 2);
    ASSERT_TRUE(s->targetColorRT);
    EXPECT_EQ(s->targetColorRT->Width(), systemW / 2);
    // The handle stays the same while its width and texture change, so pointers the engine has
    // kept remain valid.
    EXPECT_EQ(s->engineColor, color);
    EXPECT_EQ(s->engineColor->width, int(systemW / 2));
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(s->engineColor)->texture, s->targetColorRT.Get());
    // A new target does not need a new layer, and the view keeps showing the one it has.
    EXPECT_EQ(s->layer.Get(), layer);
    EXPECT_EQ(c->RequestedRenderingSize().width, double(systemW / 2));
    EndFrameRenderingMTL(s);

    // The engine's records go before the device that made them, then the hooks and the API
    // selection are put back for the tests that follow.
    DestroyEngineRenderBuffersMTL(s);
    delete metal;
    h = GfxDeviceMetalShell();
    ResetRenderingAPISelection();
    mtl::EnableSystemDevice(false);
}

// The player setting that turns depth and stencil off is OpenGL ES's only: a Metal display
// still makes both textures and gives them to the engine's depth record.
TEST_F(ShellTest, AMetalDisplayStillMakesDepthAndStencilWhenThePlayerDisablesThem)
{
    const int list[] = {16, 11};
    mtl::EnableSystemDevice(true);
    SetBuildGraphicsAPIs(list, 2);
    app->BuildUI();
    ASSERT_EQ(OrvanSelectedRenderingAPI(), apiMetal);
    GfxDeviceMetalShell& h = GetGfxDeviceMetalShell();
    h = GfxDeviceMetalShell();
    h.bundle = [] { return static_cast<mtl::Bundle*>(GetMetalBundle()); };
    h.device = [] { return static_cast<mtl::Device*>(GetMetalDevice()); };
    auto* metal = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
    ASSERT_NE(metal, nullptr);
    DisplayConnection* c = app->MainDisplay();
    // Differs from the parameters of the test before in the fifth value alone, which sets
    // disableDepthAndStencil.
    c->RecreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 1, 0});
    auto* s = static_cast<OrvanDisplaySurfaceMTL*>(c->Surface());
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->disableDepthAndStencil);
    // The flag is stored on the surface, yet the Metal code makes both textures all the same.
    ASSERT_TRUE(s->depthRB && s->stencilRB);
    EXPECT_EQ(s->depthRB->GetPixelFormat(), mtl::PixelFormat::Depth32Float);
    EXPECT_EQ(s->stencilRB->GetPixelFormat(), mtl::PixelFormat::Stencil8);
    // Depth follows the target's size, because it is attached next to the colour texture in the
    // same pass.
    EXPECT_EQ(s->depthRB->Width(), s->targetW);
    const RenderSurfaceMetal* depth = GfxDeviceMetal::RealSurfaceRecord(s->engineDepth);
    ASSERT_NE(depth, nullptr);
    // The flag marks a placeholder record, so it must be clear here: the record has real textures
    // behind it.
    EXPECT_FALSE(depth->flags & kSurfaceNoPlatformObject);
    EXPECT_EQ(depth->texture, s->depthRB.Get());
    // Depth and stencil are two textures in Metal, and one record carries both, with stencil in
    // the second place.
    EXPECT_EQ(depth->second, s->stencilRB.Get());

    // Clean-up in the same order as above: records, device, hooks, selection.
    DestroyEngineRenderBuffersMTL(s);
    delete metal;
    h = GfxDeviceMetalShell();
    ResetRenderingAPISelection();
    mtl::EnableSystemDevice(false);
}
