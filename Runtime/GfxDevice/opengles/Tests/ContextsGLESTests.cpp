// Platform contexts of the OpenGL ES device (two headless contexts in one
// object group), preset targets, debug labels and the framebuffer query.
#include "Runtime/GfxDevice/opengles/Tests/GLESTextureFixture.h"

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/CopyProgramGLES.h"
#include "Runtime/Graphics/TextureFormat.h"

using namespace glestest;

namespace
{
    pal::GLContext* g_SecondContext = nullptr;
    BackBuffer g_SecondBack;

    // The back buffer of whichever context is current, as the shell answers.
    bool BackBufferOfCurrentContext(uint32_t* fb, int* w, int* h)
    {
        const BackBuffer& b = pal::GLContext::Current() == g_SecondContext ? g_SecondBack : g_Back;
        *fb = b.framebuffer;
        *w = b.width;
        *h = b.height;
        return true;
    }

    GLuint BoundFramebuffer()
    {
        GLint fb = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
        return static_cast<GLuint>(fb);
    }

    TextureID SolidTexture(GfxDeviceGLES& d, uint8_t r, uint8_t g, uint8_t b)
    {
        const uint8_t texels[16] = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
        const TextureID id = CreateNewTextureID();
        d.UploadTexture2D(id, kTexDim2D, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0, 0);
        d.SetTextureParams(id, kTexDim2D, 0, 1, 0, 0.0f, false, 0);
        return id;
    }
}

TEST_F(GLESDeviceTest, ASharedContextSeesTheMastersObjectsAndKeepsItsOwnFramebuffers)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    EXPECT_EQ(d.ContextCount(), 1u);
    EXPECT_EQ(d.CurrentContextKey(), 1u);
    std::shared_ptr<pal::GLContext> second = pal::GLContext::Create(context->API(), context.get());
    if (!second)
        GTEST_SKIP() << "no second context in the object group";
    g_SecondContext = second.get();
    GetGfxDeviceGLESHooks().backBuffer = &BackBufferOfCurrentContext;
    CopyProgramGLES* copy = d.GetCopyProgram();
    ASSERT_NE(copy, nullptr);
    const std::array<int, 4> green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};

    // The master context draws into a render texture: one framebuffer of its own.
    GfxRenderSurface* target = d.CreateRenderColorSurface(CreateNewTextureID(), 8, 8, 1, 1, kTexDim2D, 0, 0);
    RenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    const TextureID fromMaster = SolidTexture(d, 0, 255, 0);
    d.SetRenderTargets(setup);
    d.BindActiveFramebuffer();
    copy->DrawWhole(d, fromMaster);
    EXPECT_EQ(Pixel(2, 2), green);
    EXPECT_EQ(d.FramebufferCount(), 1u);
    d.FlushCommands();

    // A second context: a record of its own, the back buffer as target, none of the master's framebuffers.
    const BackBuffer masterBack = g_Back;
    ASSERT_TRUE(pal::GLContext::SetCurrent(second.get()));
    MakeBackBuffer(kWidth, kHeight);
    g_SecondBack = g_Back;
    g_Back = masterBack;
    const uint64_t secondKey = reinterpret_cast<uintptr_t>(second.get());
    d.RestoreContextState(secondKey);
    EXPECT_EQ(d.ContextCount(), 2u);
    EXPECT_EQ(d.CurrentContextKey(), secondKey);
    EXPECT_EQ(d.FramebufferCount(), 0u);
    EXPECT_TRUE(d.GetActiveRenderColorSurface(0)->backBuffer);
    if (d.GetContextLevel() >= 2)
    {
        GLint vertexArray = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        EXPECT_TRUE(vertexArray != 0 && glIsVertexArray(static_cast<GLuint>(vertexArray))) << "a vertex array of this context";
    }
    // The master's texture and render texture are there: drawn with the master's program into a framebuffer made here.
    d.SetRenderTargets(setup);
    d.BindActiveFramebuffer();
    EXPECT_EQ(Pixel(2, 2), green) << "the master's rendering is seen";
    copy->DrawWhole(d, fromMaster);
    EXPECT_EQ(Pixel(2, 2), green);
    EXPECT_EQ(d.FramebufferCount(), 1u);
    const TextureID fromSecond = SolidTexture(d, 0, 0, 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    d.FlushCommands();
    BackBuffer secondBack = g_SecondBack;

    // Back in the master: its framebuffer again, and the second context's texture.
    ASSERT_TRUE(pal::GLContext::SetCurrent(context.get()));
    d.RestoreContextState(1);
    d.RestoreContextState(1);
    EXPECT_EQ(d.ContextCount(), 2u);
    EXPECT_EQ(d.CurrentContextKey(), 1u);
    EXPECT_EQ(d.FramebufferCount(), 1u);
    d.SetRenderTargets(setup);
    d.BindActiveFramebuffer();
    copy->DrawWhole(d, fromSecond);
    EXPECT_EQ(Pixel(2, 2), blue);

    // The surface goes while the master is current: the second context drops its framebuffer when next current.
    d.SetRenderTargets(RenderTargetSetup());
    d.DestroyRenderSurface(target);
    EXPECT_EQ(d.FramebufferCount(), 0u);
    ASSERT_TRUE(pal::GLContext::SetCurrent(second.get()));
    d.RestoreContextState(secondKey);
    EXPECT_EQ(d.FramebufferCount(), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteFramebuffers(1, &secondBack.framebuffer);
    glDeleteRenderbuffers(1, &secondBack.color);
    glDeleteRenderbuffers(1, &secondBack.depth);

    ASSERT_TRUE(pal::GLContext::SetCurrent(context.get()));
    d.RestoreContextState(1);
    d.DeleteTexture(fromMaster);
    d.DeleteTexture(fromSecond);
    g_SecondContext = nullptr;
}

TEST_F(GLESDeviceTest, AFramebufferTakesTheLabelAllItsAttachmentsShare)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    if (!GetGfxDeviceCaps().hasDebugLabel)
        GTEST_SKIP() << "no object labels";
    GfxRenderSurface* color = d.CreateRenderColorSurface(CreateNewTextureID(), 8, 8, 1, 1, kTexDim2D, 0, 0);
    GfxRenderSurface* other = d.CreateRenderColorSurface(CreateNewTextureID(), 8, 8, 1, 1, kTexDim2D, 0, 0);
    GfxRenderSurface* depth = d.CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, 2, 0);
    d.SetRenderSurfaceName(color, "Reflection");
    d.SetRenderSurfaceName(depth, "Reflection");
    d.SetRenderSurfaceName(other, "Minimap");
    auto framebufferLabel = [&](GfxRenderSurface* c) {
        RenderTargetSetup setup;
        setup.color[0] = c;
        setup.colorCount = 1;
        setup.depth = depth;
        d.SetRenderTargets(setup);
        d.BindActiveFramebuffer();
        char text[128] = {};
        int length = 0;
        d.GL().GetObjectLabel(kGLObjectFramebuffer, BoundFramebuffer(), sizeof(text), &length, text);
        return std::string(text);
    };
    EXPECT_EQ(framebufferLabel(color), "Reflection");
    EXPECT_EQ(framebufferLabel(other), "") << "attachments with different labels leave the framebuffer unnamed";
    // Textures take their names too.
    const TextureID texture = SolidTexture(d, 1, 2, 3);
    d.SetTextureName(texture, "Font");
    char text[128] = {};
    int length = 0;
    d.GL().GetObjectLabel(kGLObjectTexture, d.FindTexture(texture)->name, sizeof(text), &length, text);
    EXPECT_STREQ(text, "Font");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Preset targets: back to the back buffer with its contents not needed, then the same again as pending.
    d.SetRenderTargetsPreset(0, true);
    EXPECT_TRUE(d.GetActiveRenderColorSurface(0)->backBuffer);
    EXPECT_EQ(d.GetActiveRenderColorSurface(0)->loadAction, 2);
    d.SetRenderTargetsPreset(1, false);
    EXPECT_TRUE(d.TargetsPending());
    d.BindActiveFramebuffer();
    EXPECT_EQ(BoundFramebuffer(), g_Back.framebuffer);
    d.DestroyRenderSurface(color);
    d.DestroyRenderSurface(other);
    d.DestroyRenderSurface(depth);
    d.DeleteTexture(texture);
}

TEST_F(GLESDeviceTest, FramebufferInfoDescribesTheBoundFramebuffer)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    d.BindActiveFramebuffer();
    int info[10];
    std::memset(info, 0x7F, sizeof(info));
    d.GL().GetFramebufferInfo(info);
    // The test's back buffer: RGBA8 with 24-bit depth and 8-bit stencil, one sample.
    const int expected[10] = {8, 8, 8, 8, 24, 8, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(info[i], expected[i]) << "entry " << i;
}
