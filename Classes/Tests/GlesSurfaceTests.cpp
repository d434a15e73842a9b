/*
 * Runs the OpenGL ES display surface through the shell and checks which framebuffers it makes for
 * a given resolution, sample count and depth setting. A test changes a setting, lets a frame pass
 * so that the surface is rebuilt, then inspects the surface's fields and the pixels that reached
 * the screen. At system size without multisampling the engine draws straight into the screen's
 * framebuffer; a lower resolution adds a target that is blitted, and multisampling adds a buffer
 * that is resolved. Expectations differ for an ES 2 run and for a driver without multisampling.
 */
#include "Classes/Tests/ShellFixture.h"

#include <algorithm>
#include <string>

#include <cstdio>
#include <cstdlib>

using namespace shelltest;
namespace gl = pal::gles;

namespace
{
    // Mesa reads this variable to limit the OpenGL ES version it offers, so the tests can tell
    // from it which kind of run this is.
    bool ES2Run() { const char* v = std::getenv("MESA_GLES_VERSION_OVERRIDE"); return v && std::string(v) == "2.0"; }
    // What the driver offers (1 on a rasteriser without multisampling).
    int MaxSamples()
    {
        // A failed query leaves the variable untouched, so 0 then counts as no multisampling.
        int samples = 0;
        gl::GetIntegerv(gl::MAX_SAMPLES, &samples);
        return samples;
    }

    // Builds the interface and starts the engine before each test, so a surface exists when the
    // test body begins.
    class GLESSurfaces : public ShellTest
    {
    protected:
        void SetUp() override
        {
            ShellTest::SetUp();
            // A skip inside the base SetUp returns from that function alone, so this one has to
            // return as well.
            if (IsSkipped())
                return;
            if (ES2Run())
            {
                // The list of graphics APIs is narrowed before BuildUI, so the choice is in place
                // when the display is made.
                const int es2[] = {8};
                SetBuildGraphicsAPIs(es2, 1);
            }
            app->BuildUI();
            app->StartEngine();
        }
        // Looked up afresh on each call instead of being kept by the fixture.
        OrvanDisplaySurfaceGLES* Surface() { return app->MainDisplay()->SurfaceGLES(); }
        void Frame() { pal::Application::Shared().AdvanceDisplayFrames(1); }
    };
}

TEST_F(GLESSurfaces, SystemSizeRendersStraightIntoTheScreenFramebuffer)
{
    OrvanDisplaySurfaceGLES* s = Surface();
    EXPECT_EQ(s->systemW, 1136u);
    EXPECT_EQ(s->systemH, 640u);
    EXPECT_EQ(s->targetFB, 0u);
    EXPECT_EQ(s->msaaFB, 0u);
    // With equal sizes and no multisampling the engine's colour record points at the screen's own
    // framebuffer, so no separate system or resolved record is needed.
    EXPECT_EQ(s->renderColorBuffer->framebuffer, s->systemFB);
    EXPECT_EQ(s->systemColorBuffer, nullptr);
    EXPECT_EQ(s->resolvedColorBuffer, nullptr);
    EXPECT_EQ(s->colorFormat, 0x8058u);
    EXPECT_EQ(s->depthFormat, 0x88F0u);
    EXPECT_NE(s->depthRB, 0u);
    EXPECT_EQ(s->allowScreenshot, 1);
    g_Clear[0] = 1.0f; g_Clear[1] = 0.0f; g_Clear[2] = 0.0f;
    Frame();
    EXPECT_EQ(pal::LastPresentedFrame().width, 1136);
    EXPECT_EQ(PresentedPixel(5, 5), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(GetScreenManager().GetWidth(), 1136);
}

TEST_F(GLESSurfaces, LowerResolutionRendersIntoTheTargetAndIsBlitToTheScreen)
{
    GetScreenManager().RequestResolution(568, 320, true, 60);
    g_Clear[0] = 0.0f; g_Clear[1] = 1.0f; g_Clear[2] = 0.0f;
    Frame();   // the view notices the new size at the start of the frame
    OrvanDisplaySurfaceGLES* s = Surface();
    EXPECT_EQ(s->targetW, 568u);
    EXPECT_NE(s->targetFB, 0u);
    EXPECT_EQ(s->renderColorBuffer->framebuffer, s->targetFB);
    // Now the engine draws into the target, so the screen needs a record of its own as the
    // destination of the blit.
    ASSERT_NE(s->systemColorBuffer, nullptr);
    EXPECT_EQ(s->systemColorBuffer->framebuffer, s->systemFB);
    EXPECT_EQ(GetScreenManager().GetWidth(), 568);
    // The first frame rebuilt the surface; this one is drawn and shown wholly with the new target.
    Frame();
    EXPECT_EQ(pal::LastPresentedFrame().width, 1136);
    // The point (1000, 600) lies outside 568 x 320, so it is green only if the blit stretches the
    // target over the full screen.
    EXPECT_EQ(PresentedPixel(1000, 600), (std::array<int, 4>{0, 255, 0, 255}));
}

TEST_F(GLESSurfaces, MultisamplingResolvesIntoTheScreenOrTheTarget)
{
    if (ES2Run())
    {
        // No multisample extension on this driver: a request is stored as none.
        EXPECT_EQ(gGLESMSAASupported, 0);
        GetShellEngineEntries().msaaSampleCount = 4;
        Frame();
        EXPECT_EQ(Surface()->msaaSamples, 0);
        EXPECT_EQ(Surface()->msaaFB, 0u);
        return;
    }
    GetShellEngineEntries().msaaSampleCount = 4;
    g_Clear[0] = 0.0f; g_Clear[1] = 0.0f; g_Clear[2] = 1.0f;
    Frame();
    OrvanDisplaySurfaceGLES* s = Surface();
    // The surface keeps the 4 that was asked for, while the buffer's own sample count below is
    // capped at what the driver offers.
    EXPECT_EQ(s->msaaSamples, 4);
    EXPECT_EQ(s->targetFB, 0u);
    if (MaxSamples() < 2)
    {
        // A driver without multisampling: the request is kept, the frames go straight to the screen.
        EXPECT_EQ(s->msaaFB, 0u);
        EXPECT_EQ(s->renderColorBuffer->framebuffer, s->systemFB);
        EXPECT_EQ(s->renderColorBuffer->samples, 1);
    }
    else
    {
        EXPECT_NE(s->msaaFB, 0u);
        EXPECT_EQ(s->renderColorBuffer->framebuffer, s->msaaFB);
        EXPECT_EQ(s->renderColorBuffer->samples, std::min(4, MaxSamples()));
    }
    Frame();
    EXPECT_EQ(PresentedPixel(3, 3), (std::array<int, 4>{0, 0, 255, 255}));

    // Combines both steps: a multisampled frame is first resolved into the smaller target, then
    // blitted to the screen. The pixel at x = 1100 again lies beyond the target's width of 284.
    GetScreenManager().RequestResolution(284, 160, true, 60);
    Frame();
    EXPECT_NE(s->targetFB, 0u);
    if (MaxSamples() >= 2)
    {
        ASSERT_NE(s->resolvedColorBuffer, nullptr);
    }
    Frame();
    EXPECT_EQ(PresentedPixel(1100, 10), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(GLESSurfaces, ScreenshotFrameDiscardsTheMultisampledBufferNotTheShownOne)
{
    if (ES2Run() || MaxSamples() < 2)
        GTEST_SKIP() << "multisampling needs OpenGL ES 3 and a driver that has it";
    // Static because the two hooks below are lambdas without captures; set to 0 separately so that
    // a repeated run in the same process starts afresh.
    static int s_Shots = 0;
    s_Shots = 0;
    GetShellEngineEntries().msaaSampleCount = 4;
    // Builds the multisampled buffer before the hooks are installed, so this frame takes no
    // screenshot.
    Frame();
    OrvanDisplaySurfaceGLES* s = Surface();
    ASSERT_NE(s->msaaFB, 0u);
    // True until the first capture, so exactly one shot is expected.
    GetShellEngineEntries().isScreenshotRequested = [] { return s_Shots == 0; };
    GetShellEngineEntries().captureScreenshot = [] { ++s_Shots; };
    g_Clear[0] = 1.0f; g_Clear[1] = 1.0f; g_Clear[2] = 0.0f;
    {
        // Draws and prepares by hand instead of through Frame, so the read binding can be checked
        // before the present. The query needs the surface's context current, hence its place
        // inside this scope.
        ScopedContextGLES scope(s);
        RenderCameras(0);
        PreparePresentGLES(s);
        int read = 0;
        gl::GetIntegerv(gl::READ_FRAMEBUFFER_BINDING, &read);
        // The buffer being discarded must be the multisampled one. Had the shown buffer been bound
        // instead, its picture could be lost before the present, which the yellow pixel below
        // would reveal.
        EXPECT_EQ(static_cast<uint32_t>(read), s->msaaFB);
    }
    EXPECT_EQ(s_Shots, 1);
    PresentGLES(s);
    EXPECT_EQ(PresentedPixel(7, 7), (std::array<int, 4>{255, 255, 0, 255}));
}

TEST_F(GLESSurfaces, ASurfaceGLCannotRenderIntoEndsTheProcessWithStatusOne)
{
    OrvanDisplaySurfaceGLES* s = Surface();
    ASSERT_NE(s->renderColorBuffer, nullptr);
    // The screen's framebuffer swapped for one without attachments: incomplete, without a GL error.
    // A start-up failure: status 1 and the reason, not an abort or frames that stay black.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so the swapped framebuffer does not touch this
    // process's surface and the checks after it still find a complete one. If the check let the
    // bad framebuffer through, the child would leave with status 3 and not the expected 1.
    EXPECT_EXIT(
        {
            gl::Uint empty = 0;
            {
                ScopedContextGLES scope(s);
                gl::GenFramebuffers(1, &empty);
            }
            s->systemFB = empty;
            CreateEngineRenderBuffersGLES(s);
            std::fprintf(stderr, "still running\n");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(1), "OpenGLES surface: the screen framebuffer of the rendering surface is incomplete \\(status 0x8CD7");
    // The complete surface passes the same check.
    CreateEngineRenderBuffersGLES(s);
    Frame();
    EXPECT_EQ(gl::GetError(), gl::NO_ERROR_);
}

TEST_F(GLESSurfaces, WithoutDepthAndStencilTheEngineGetsADummyDepthSurface)
{
    // Noticed at the next frame, like the sample count.
    GetShellEngineEntries().disableDepthAndStencilBuffers = true;
    Frame();
    OrvanDisplaySurfaceGLES* s = Surface();
    EXPECT_EQ(s->depthRB, 0u);
    ASSERT_NE(s->renderDepthBuffer, nullptr);
    // The engine still expects a depth record, so it gets one marked as a dummy with no
    // renderbuffer behind it. The next frame proves it can be drawn with.
    EXPECT_TRUE(s->renderDepthBuffer->isDummy);
    Frame();
    EXPECT_EQ(gl::GetError(), gl::NO_ERROR_);
}

TEST_F(GLESSurfaces, ResolutionRequestOnTheConnectionWaitsForThePresent)
{
    DisplayConnection* c = app->MainDisplay();
    // The request just marks the connection: the surface keeps its 1136 pixels until Present, so a
    // size does not change in the middle of a frame.
    c->RequestRenderingResolution(pal::Size{568, 320});
    EXPECT_TRUE(c->NeedRecreateSurface());
    EXPECT_EQ(Surface()->targetW, 1136u);
    c->Present();
    EXPECT_FALSE(c->NeedRecreateSurface());
    EXPECT_EQ(Surface()->targetW, 568u);
    EXPECT_EQ(c->RequestedRenderingSize().width, 568);
    // Back to the system size; then a request for the size it has changes nothing.
    c->RequestRenderingResolution(pal::Size{-1, -1});
    // A size of -1 x -1 stands for the system size, so the separate target goes away again.
    c->Present();
    EXPECT_EQ(Surface()->targetW, 1136u);
    EXPECT_EQ(Surface()->targetFB, 0u);
    uint32_t fb = Surface()->systemFB;
    c->RequestRenderingResolution(pal::Size{1136, 640});
    c->Present();
    // An unchanged framebuffer name, together with the cleared flag, shows that asking for the
    // present size rebuilds nothing.
    EXPECT_EQ(Surface()->systemFB, fb);
    EXPECT_FALSE(c->NeedRecreateSurface());
}
