// Framebuffer objects of the OpenGL ES device: one per distinct attachment
// setup, status reports, the fall-back to the back buffer when an active
// render surface is destroyed, targets bound only when used, and the load
// and store actions carried out when they are bound and left.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

#include "Runtime/Testing/LogCapture.h"

using namespace glestest;

TEST_F(GLESDeviceTest, OneFramebufferServesEachDistinctSetup)
{
    CreateDevice();
    GfxRenderSurface* color = device->CreateRenderColorSurface(CreateNewTextureID(), 8, 8, 1, 1, kTexDim2D, 0, 0);
    GfxRenderSurface* depth = device->CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, 2, 0);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    const size_t before = device->FramebufferCount();
    LogCapture log;
    device->SetRenderTargets(setup);
    device->SetRenderTargets(RenderTargetSetup());
    device->SetRenderTargets(setup);
    // The middle call went to the back buffer and the third asked for the first setup again, which
    // finds its framebuffer instead of making another. The count has already risen here, before
    // Clear uses the targets.
    EXPECT_EQ(device->FramebufferCount(), before + 1);
    EXPECT_TRUE(log.ExpectNothing()) << "the framebuffer is complete";
    device->Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(Pixel(0, 0)[0], 255) << "the render surface, read back";
    setup.depth = nullptr;
    // The same colour without the depth surface is a different setup, so it gets a second
    // framebuffer.
    device->SetRenderTargets(setup);
    EXPECT_EQ(device->FramebufferCount(), before + 2);

    // Destroying what is bound falls back to the back buffer with the warning; its framebuffers go.
    device->DestroyRenderSurface(color);
    EXPECT_TRUE(log.ExpectMessages({"RenderTexture warning: Destroying active render texture. Switching to main context."}));
    log.Clear();
    EXPECT_EQ(device->GetActiveRenderColorSurface(0), device->GetBackBufferColorSurface());
    // Targets are bound when they are used, so this clear has to come before GL is asked what is
    // bound.
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    // Both framebuffers had the colour surface attached, so both go with it and the count drops by
    // two to where it started.
    EXPECT_EQ(device->FramebufferCount(), before);
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), g_Back.framebuffer);
    device->DestroyRenderSurface(depth);

    // A surface asked for mips renders into any level; cube faces get framebuffers of their own.
    GfxRenderSurface* mipped = device->CreateRenderColorSurface(CreateNewTextureID(), 16, 16, 1, 1, kTexDim2D, 0, 2);
    GfxRenderSurface* cube = device->CreateRenderColorSurface(CreateNewTextureID(), 16, 16, 1, 1, kTexDimCUBE, 0, 0);
    RenderTargetSetup level;
    level.color[0] = mipped;
    level.colorCount = 1;
    level.mipLevel = device->GetContextLevel() == 1 ? 0 : 3;   // ES 2 renders into level 0 only
    device->SetRenderTargets(level);
    RenderTargetSetup face;
    face.color[0] = cube;
    face.colorCount = 1;
    // Two faces and the mip level above make the three framebuffers counted below. Face 0 is
    // cleared to black and face 4, the last one set and so the one read back, to green.
    for (int f : {0, 4})
    {
        face.cubemapFace = f;
        device->SetRenderTargets(face);
        device->Clear(kGfxClearColor, ColorRGBAf(0, f == 4 ? 1.0f : 0.0f, 0, 1), 1.0f, 0);
    }
    EXPECT_EQ(Pixel(0, 0)[1], 255);
    EXPECT_EQ(device->FramebufferCount(), before + 3);
    EXPECT_TRUE(log.ExpectNothing()) << "every level and face is complete";
    device->SetRenderTargets(RenderTargetSetup());
    device->DestroyRenderSurface(mipped);
    device->DestroyRenderSurface(cube);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, FramebufferStatusIsReportedOnlyWhenAsked)
{
    CreateDevice();
    GLuint empty = 0;
    glGenFramebuffers(1, &empty);
    LogCapture log;
    // A framebuffer with nothing attached is incomplete on both calls. The last argument decides
    // whether the failure is logged, not what is returned.
    EXPECT_FALSE(CheckFramebufferStatusGLES(device->GL(), device->State(), empty, false));
    EXPECT_TRUE(log.ExpectNothing());
    EXPECT_FALSE(CheckFramebufferStatusGLES(device->GL(), device->State(), empty, true));
    EXPECT_TRUE(log.ExpectMessages({"Framebuffer fail: INCOMPLETE_MISSING_ATTACHMENT\\nDetailed description:\\n"}));
    EXPECT_TRUE(CheckFramebufferStatusGLES(device->GL(), device->State(), g_Back.framebuffer, true));
    glDeleteFramebuffers(1, &empty);
}

// No device or GL is needed here: the key is made from fields of the surfaces and the setup alone.
TEST(FramebufferKeyGLES, PlaceholdersFacesAndLevelsShapeTheKey)
{
    GfxRenderSurfaceGLES placeholder, real;
    placeholder.flags = kSurfaceNoPlatformObject;
    real.textureID = 12;
    RenderTargetSetup a;
    a.color[0] = &placeholder;
    a.colorCount = 1;
    // A surface flagged as having no platform object adds nothing to the key, so one colour in the
    // setup becomes none in the key.
    EXPECT_EQ(MakeFramebufferKey(a).colorCount, 0u);
    a.color[0] = &real;
    RenderTargetSetup b = a;
    b.cubemapFace = 3;
    const FramebufferKeyGLES ka = MakeFramebufferKey(a), kb = MakeFramebufferKey(b);
    // The keys are ordered by <, so two of them differ when either is less than the other. Which
    // face comes first does not matter.
    EXPECT_TRUE(ka < kb || kb < ka) << "two faces, two framebuffers";
    EXPECT_TRUE(ka.Mentions(12, 0));
    EXPECT_FALSE(ka.Mentions(13, 0));
}

namespace
{
    // Makes a setup of one colour surface. Load action 0 keeps what the surface held; the tests
    // pass 2 when the contents are not needed.
    RenderTargetSetup Targets(GfxRenderSurface* color, uint8_t loadAction = 0)
    {
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.colorLoadAction[0] = loadAction;
        return setup;
    }
    const ColorRGBAf kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1);
    const std::array<int, 4> kRedPixel = {255, 0, 0, 255}, kGreenPixel = {0, 255, 0, 255}, kBluePixel = {0, 0, 255, 255}, kBlack = {0, 0, 0, 255};
}

TEST_F(GLESDeviceTest, TargetsBindWhenUsedAndTheLastAskedForAreDrawnInto)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    GfxRenderSurface* a = d.CreateRenderColorSurface(CreateNewTextureID(), 8, 8, 1, 1, kTexDim2D, 0, 0);
    GfxRenderSurface* b = d.CreateRenderColorSurface(CreateNewTextureID(), 8, 8, 1, 1, kTexDim2D, 0, 0);
    d.BeginFrame();
    d.SetRenderTargets(Targets(b));
    // The two surfaces get different colours, and a is left bound in GL. A clear that lands in the
    // wrong one shows in the reads below.
    d.Clear(kGfxClearColor, kBlue, 1.0f, 0);
    d.SetRenderTargets(Targets(a));
    d.Clear(kGfxClearColor, kRed, 1.0f, 0);

    // b is asked for, then a again (what GL still has bound): a is what the clear reaches.
    WrapStateEntries(d.GL());
    ResetCounts();
    d.SetRenderTargets(Targets(b));
    d.SetRenderTargets(Targets(a));
    EXPECT_EQ(g_Calls[kGL_glBindFramebuffer] + g_Calls[kGL_glViewport] + g_Calls[kGL_glScissor], 0) << "nothing binds before it is used";
    EXPECT_EQ(d.GetActiveRenderColorSurface(0), a);
    d.Clear(kGfxClearColor, kGreen, 1.0f, 0);
    EXPECT_EQ(Pixel(0, 0), kGreenPixel);
    d.SetRenderTargets(Targets(b));
    EXPECT_EQ(Pixel(0, 0), kBluePixel) << "b was not cleared";

    // Viewports reach GL once the targets are bound, and only when they change.
    RectInt corner;
    corner.width = corner.height = 4;
    ResetCounts();
    // The read of b above has bound it, so the first call reaches GL at once and the second, with
    // the same rectangle, does not.
    d.SetViewport(corner);
    d.SetViewport(corner);
    EXPECT_EQ(g_Calls[kGL_glViewport], 1);
    d.SetRenderTargets(Targets(a));
    // The surface a is asked for but not yet bound, so the rectangle is only kept. When the clear
    // binds a, GL already has this 4 by 4 viewport and needs no call.
    d.SetViewport(corner);
    EXPECT_EQ(g_Calls[kGL_glViewport], 1) << "a's viewport waits for a";
    d.Clear(kGfxClearColor, kGreen, 1.0f, 0);
    EXPECT_EQ(g_Calls[kGL_glViewport], 1) << "the same rectangle as GL has";
    EXPECT_EQ(d.GetViewport(), corner);
    d.SetRenderTargets(RenderTargetSetup());
    d.DestroyRenderSurface(a);
    d.DestroyRenderSurface(b);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, LoadActionsClearWhenBoundAndDiscardsDropContentsWhenLeft)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    ASSERT_TRUE(GetGfxDeviceCaps().clearOnBind) << "load actions are clears on every device";
    GfxRenderSurface* a = d.CreateRenderColorSurface(CreateNewTextureID(), 8, 8, 1, 1, kTexDim2D, 0, 0);
    GfxRenderSurface* b = d.CreateRenderColorSurface(CreateNewTextureID(), 8, 8, 1, 1, kTexDim2D, 0, 0);
    d.BeginFrame();
    // The back buffer is made red for the last part of the test. The surfaces a and b become red
    // too, so black read from them later can only come from a clear on load.
    d.Clear(kGfxClearAll, kRed, 1.0f, 0);
    d.SetRenderTargets(Targets(a));
    d.Clear(kGfxClearColor, kRed, 1.0f, 0);
    d.SetRenderTargets(Targets(b));
    d.Clear(kGfxClearColor, kRed, 1.0f, 0);

    // A surface whose contents are not needed is cleared to opaque black when next bound.
    d.SetRenderTargets(Targets(a, 2));
    // Reading binds the targets, and binding carries out the load action, so the red in a is gone
    // without a Clear from the test.
    EXPECT_EQ(Pixel(0, 0), kBlack);
    EXPECT_EQ(a->loadAction, 0) << "carried out once";
    // A whole-target clear right after the switch is the only clear.
    d.SetRenderTargets(Targets(b, 2));
    WrapStateEntries(d.GL());
    ResetCounts();
    // The load action of b is still waiting when this clear comes. As the clear covers the whole
    // target, it replaces the waiting one instead of following it, hence one glClear.
    d.Clear(kGfxClearColor, kGreen, 1.0f, 0);
    EXPECT_EQ(g_Calls[kGL_glClear], 1);
    EXPECT_EQ(Pixel(0, 0), kGreenPixel);

    // Contents discarded while bound are invalidated when the targets are left and cleared when bound again.
    d.DiscardContents(b);
    // Where the entry point is missing, the else branch still leaves b, so the black read further
    // down is checked there as well.
    if (GetGfxDeviceCaps().hasInvalidateFramebuffer && d.GL().Entry(kGL_glInvalidateFramebuffer))
    {
        Wrap<kGL_glInvalidateFramebuffer, PFNGLINVALIDATEFRAMEBUFFERPROC>(d.GL());
        ResetCounts();
        d.SetRenderTargets(Targets(a));
        EXPECT_EQ(g_Calls[kGL_glInvalidateFramebuffer], 1);
        // Here b is asked for and left again without being used, so it is not bound and there is
        // nothing new to invalidate.
        d.SetRenderTargets(Targets(b));
        d.SetRenderTargets(Targets(a));
        EXPECT_EQ(g_Calls[kGL_glInvalidateFramebuffer], 1) << "only once";
    }
    else
        d.SetRenderTargets(Targets(a));
    d.SetRenderTargets(Targets(b));
    EXPECT_EQ(Pixel(0, 0), kBlack);

    // A new frame does not need the back buffer's old contents either.
    d.SetRenderTargets(RenderTargetSetup());
    // Leaving the back buffer in the middle of a frame keeps its contents; the frame change below
    // is what drops them.
    EXPECT_EQ(Pixel(0, 0), kRedPixel);
    d.EndFrame();
    d.BeginFrame();
    EXPECT_EQ(Pixel(0, 0), kBlack);
    d.DestroyRenderSurface(a);
    d.DestroyRenderSurface(b);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, AliasesShareTheirSurfacesGLObjectsUntilTheLastHolderGoes)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    // A renderbuffer surface: destroying its alias leaves the renderbuffer to the original.
    GfxRenderSurface* color = d.CreateRenderColorSurface(0, 8, 8, 1, 1, kTexDim2D, 0, 0);
    const GLuint renderbuffer = static_cast<GfxRenderSurfaceGLES*>(color)->renderbuffer;
    ASSERT_NE(renderbuffer, 0u);
    d.SetRenderTargets(Targets(color));
    d.Clear(kGfxClearColor, kBlue, 1.0f, 0);
    GfxRenderSurface* alias = d.AliasRenderSurface(0, color);
    EXPECT_EQ(d.GetRenderSurfaceHolderCount(color), 2u);
    // The original is bound at this point. Destroying the alias lowers the holder count from 2 to
    // 1 and must not run the fall-back to the back buffer that destroying an active surface
    // brings.
    d.DestroyRenderSurface(alias);
    EXPECT_EQ(d.GetRenderSurfaceHolderCount(color), 1u);
    EXPECT_TRUE(glIsRenderbuffer(renderbuffer)) << "the original still holds it";
    EXPECT_EQ(d.GetActiveRenderColorSurface(0), color) << "the original's targets stay bound";
    d.Clear(kGfxClearColor, kRed, 1.0f, 0);
    EXPECT_EQ(Pixel(0, 0), kRedPixel);
    d.SetRenderTargets(RenderTargetSetup());
    d.DestroyRenderSurface(color);
    EXPECT_FALSE(glIsRenderbuffer(renderbuffer)) << "the last holder deletes it";

    // A texture surface whose original goes first: the alias keeps the texture under its own id.
    const TextureID id = CreateNewTextureID(), aliasId = CreateNewTextureID();
    GfxRenderSurface* texture = d.CreateRenderColorSurface(id, 8, 8, 1, 1, kTexDim2D, 0, 0);
    const GLuint name = static_cast<GLuint>(d.GetNativeTexturePointer(id));
    ASSERT_NE(name, 0u);
    GfxRenderSurface* textureAlias = d.AliasRenderSurface(aliasId, texture);
    EXPECT_EQ(static_cast<GLuint>(d.GetNativeTexturePointer(aliasId)), name);
    // Two ids name one GL texture here. Destroying the original removes the record under its id,
    // while the texture stays because the alias still holds it, so glIsTexture is true until the
    // alias goes too.
    d.DestroyRenderSurface(texture);
    EXPECT_EQ(d.GetNativeTexturePointer(id), 0) << "the original's own record went";
    EXPECT_TRUE(glIsTexture(name));
    d.SetRenderTargets(Targets(textureAlias));
    d.Clear(kGfxClearColor, kGreen, 1.0f, 0);
    EXPECT_EQ(Pixel(0, 0), kGreenPixel) << "the alias renders into the shared texture";
    d.SetRenderTargets(RenderTargetSetup());
    d.DestroyRenderSurface(textureAlias);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
