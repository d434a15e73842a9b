/*
 * Captures frames from an offscreen framebuffer and checks the PNG files that come out. A test
 * requests a capture, runs the capture step that the player loop would run, waits for the save
 * thread and then decodes the file. The scene callback counts its renders and colours each one
 * differently, so a pixel tells which render it came from. Other tests cover the failure messages
 * and the jitter and interleave arithmetic, the latter without any GL context.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLES.h"
#include "Platform/Tests/TempFolder.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImageFileIO.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Screenshot.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Testing/LogCapture.h"

namespace gl = pal::gles;

namespace
{
    // Renders since SetUp. It shows whether a capture drew the scene again and gives each render
    // its colour.
    int s_Renders = 0;
    // Each render of the scene clears to its own red value: 10, 20, 30, ...
    void RenderScene(int)
    {
        ++s_Renders;
        // Dividing by 255 makes the stored byte exact in an 8-bit channel: the third render reads
        // back as 30. This holds up to 25 renders, where red reaches 250.
        gl::ClearColor(float(s_Renders * 10) / 255.0f, 0.5f, 0.25f, 1.0f);
        gl::Clear(gl::COLOR_BUFFER_BIT);
    }

    // A 100 x 50 screen rendered into a framebuffer of its own, bound for drawing and reading.
    class ScreenshotTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            context = pal::GLContext::Create(3);
            if (!context)
                GTEST_SKIP() << "no OpenGL ES driver";
            pal::GLContext::SetCurrent(context.get());
            gl::GenRenderbuffers(1, &rb);
            gl::BindRenderbuffer(gl::RENDERBUFFER, rb);
            // The storage has the same 100x50 as the viewport and the rendering size set below;
            // the expected image sizes are multiples of it.
            gl::RenderbufferStorage(gl::RENDERBUFFER, gl::RGBA8_OES, 100, 50);
            gl::GenFramebuffers(1, &fb);
            gl::BindFramebuffer(gl::FRAMEBUFFER, fb);
            gl::FramebufferRenderbuffer(gl::FRAMEBUFFER, gl::COLOR_ATTACHMENT0, gl::RENDERBUFFER, rb);
            gl::Viewport(0, 0, 100, 50);
            GetIPhoneScreenState() = IPhoneScreenState();
            InitScreenManager();
            GetScreenManager().SetRenderingSize(100, 50);
            // The services are a global table, so a copy is kept for TearDown to put back.
            saved = GetPlayerLoopServices();
            GetPlayerLoopServices().renderDisplayCameras = &RenderScene;
            s_Renders = 0;
        }
        void TearDown() override
        {
            // TearDown also runs after a skipped SetUp, when there is no context and nothing else
            // was created.
            if (!context)
                return;
            // Saving runs on its own thread and must end before the fixture's members, the folder
            // among them, are destroyed.
            Screenshot::WaitForSaveToFinish();
            GetPlayerLoopServices() = saved;
            ReleaseScreenManager();
            gl::DeleteFramebuffers(1, &fb);
            gl::DeleteRenderbuffers(1, &rb);
            pal::GLContext::SetCurrent(nullptr);
        }
        // Decodes to four bytes per pixel even though the file holds three channels, so callers
        // step by 4.
        void ReadPNG(const std::string& path, ImageBuffer& image)
        {
            std::ifstream in(path, std::ios::binary);
            // The extra parentheses keep this from being parsed as a function declaration.
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(DecodeImageBytes(bytes.data(), bytes.size(), kTexFormatRGBA32, false, image)) << path;
        }
        std::shared_ptr<pal::GLContext> context;
        gl::Uint rb = 0, fb = 0;
        PlayerLoopServices saved;
        TempFolder folder;
    };

    // The PNG's colour type byte (after the signature, the IHDR length, tag, width, height and depth).
    int PNGColorType(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // 8 signature bytes + 4 length + 4 tag + 4 width + 4 height + 1 depth = offset 25. A
        // missing or short file gives -1, which is no PNG colour type.
        return b.size() > 25 ? b[25] : -1;
    }
}

TEST_F(ScreenshotTest, PlainCaptureSavesTheFrameAsThreeChannels)
{
    // Factors of 1 and below all mean a plain capture, which reads back the frame already drawn;
    // hence no renders are counted.
    for (int n : {0, 1, -3})
    {
        gl::ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        gl::Clear(gl::COLOR_BUFFER_BIT);
        const std::string path = (folder / ("plain" + std::to_string(n) + ".png"));
        Screenshot::RequestCapture(path.c_str(), n);
        EXPECT_TRUE(Screenshot::IsCapturePending());
        Screenshot::CaptureIfRequested();
        // The request is cleared as soon as the capture step returns, while the file may still be
        // in the making. Only the wait makes it ready to read.
        EXPECT_FALSE(Screenshot::IsCapturePending());
        Screenshot::WaitForSaveToFinish();
        EXPECT_EQ(s_Renders, 0);
        EXPECT_EQ(PNGColorType(path), 2);   // RGB, no alpha
        ImageBuffer image;
        ReadPNG(path, image);
        ASSERT_EQ(image.GetWidth(), 100);
        ASSERT_EQ(image.GetHeight(), 50);
        const uint8_t* p = image.GetRow(20) + 30 * 4;
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], 0);
    }
    // Nothing pending: no read-back, nothing written.
    Screenshot::CaptureIfRequested();
    EXPECT_FALSE(Screenshot::IsCapturePending());
}

TEST_F(ScreenshotTest, SuperSizedCaptureInterleavesTheShiftedRenders)
{
    const std::string path = folder / "super.png";
    Screenshot::RequestCapture(path.c_str(), 2);
    Screenshot::CaptureIfRequested();
    Screenshot::WaitForSaveToFinish();
    // A factor of 2 renders the scene 2 x 2 times, each shifted by a part of a pixel.
    EXPECT_EQ(s_Renders, 4);
    ImageBuffer image;
    ReadPNG(path, image);
    ASSERT_EQ(image.GetWidth(), 200);
    ASSERT_EQ(image.GetHeight(), 100);
    // Renders in row-major order of (r, c): the render for (c, r) is number r·2 + c + 1.
    // Rows come back top first, so buffer row y is image row 99 - y.
    for (int y : {0, 1, 10, 11})
        for (int x : {0, 1, 50, 51})
        {
            // For x = 51, y = 10: c = 1 and r = 89 % 2 = 1, so the pixel comes from render 4 and
            // its red is 40.
            const int c = x % 2, r = (99 - y) % 2;
            EXPECT_EQ(image.GetRow(y)[x * 4], (r * 2 + c + 1) * 10) << x << "," << y;
        }
}

TEST(ScreenshotMath, JitterAndInterleave)
{
    Matrix4x4f p;
    p.SetIdentity();
    Screenshot::JitterProjection(p, false, 1, 0, 2, 100.0f, 50.0f);
    EXPECT_FLOAT_EQ(p.GetPtr()[8], 0.0f);                 // c/n - 0.5 = 0
    // The row offset is 0/2 - 0.5 = -0.5 pixels, divided by half the height to reach clip space:
    // -0.02.
    EXPECT_FLOAT_EQ(p.GetPtr()[9], -0.5f / 25.0f);
    Matrix4x4f o;
    o.SetIdentity();
    Screenshot::JitterProjection(o, true, 0, 1, 2, 100.0f, 50.0f);
    // Orthographic shifts go into the translation column with the opposite sign, here -(0/2 - 0.5)
    // / 50 = 0.01. In the perspective case the term is multiplied by z and divided by -z, which
    // flips it, so both move the picture the same way.
    EXPECT_FLOAT_EQ(o.GetPtr()[12], 0.5f / 50.0f);
    EXPECT_FLOAT_EQ(o.GetPtr()[13], 0.0f);

    const uint32_t tile[2 * 2] = {1, 2, 3, 4};
    uint32_t result[4 * 4] = {};
    // Tile pixel (x, y) lands at (x·2 + 1, y·2 + 0) in a result four wide, so the 3 at (0, 1) goes
    // to index 2·4 + 1 = 9. Slots of the other renders stay untouched.
    Screenshot::InterleaveTile(tile, 2, 2, 1, 0, 2, result);
    EXPECT_EQ(result[1], 1u);
    EXPECT_EQ(result[3], 2u);
    EXPECT_EQ(result[2 * 4 + 1], 3u);
    EXPECT_EQ(result[0], 0u);
}

TEST(ScreenshotFailures, NoScreenOrNoReadBackIsReported)
{
    LogCapture log;
    Screenshot::RequestCapture("/nonexistent/x.png", 1);
    Screenshot::CaptureIfRequested();   // no screen manager, no context
    EXPECT_TRUE(log.ExpectMessages({"Failed to capture screen shot"}));
    // A failed capture also drops its request, so it is not tried again on the next frame.
    EXPECT_FALSE(Screenshot::IsCapturePending());
}

TEST_F(ScreenshotTest, AFileThatCannotBeWrittenIsReportedFromTheSaveThread)
{
    LogCapture log;
    Screenshot::RequestCapture((folder / "missing/x.png").c_str(), 1);
    Screenshot::CaptureIfRequested();
    // The read-back succeeds here and only the write fails, so the message may not be in the log
    // until the thread is done.
    Screenshot::WaitForSaveToFinish();
    const std::vector<std::string> m = log.Messages();
    // Stops the test before back() is called on an empty vector, which would be undefined.
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), "Failed to store screen shot");
}

TEST_F(ScreenshotTest, AFactorTooLargeFailsWithoutRendering)
{
    // Past 16 the renders and memory grow beyond a frame; 100·n may not even fit 32 bits.
    for (int n : {17, 30000000, 2147483647})
    {
        LogCapture log;
        const std::string path = folder / ("huge" + std::to_string(n) + ".png");
        // 17 is the first factor over the limit. 30000000 makes the width 3,000,000,000, beyond a
        // signed 32-bit integer's 2,147,483,647.
        Screenshot::RequestCapture(path.c_str(), n);
        Screenshot::CaptureIfRequested();
        Screenshot::WaitForSaveToFinish();
        EXPECT_TRUE(log.ExpectMessages({"Failed to capture screen shot"})) << n;
        EXPECT_FALSE(Screenshot::IsCapturePending());
        EXPECT_EQ(s_Renders, 0);
        // The file must not even have been created, so the refusal comes before the save starts.
        EXPECT_FALSE(std::ifstream(path).good());
    }
}
