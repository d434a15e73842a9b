// Texture copies reach glCopyImageSubData only on a driver that offers image
// copies (OpenGL ES 3.2, or an ES 3.0/3.1 extension); the entry point alone
// resolves on every ES 3 driver. Runs again on exact ES 3.0 and 2.0 drivers.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

#include <vector>

using namespace glestest;

namespace
{
    // The texels of level 0 of a 2D texture, read through a framebuffer of the test's own.
    std::vector<uint8_t> ReadTexture(GLuint texture, int width, int height)
    {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint fb = 0;
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &fb);
        return texels;
    }
}

TEST_F(GLESDeviceTest, CopyTextureReachesGLOnlyWhereTheDriverCanCopyImages)
{
    struct Case
    {
        const char* option;   // null: the driver as it is
        bool clamped;
    };
    for (const Case& c : {Case{nullptr, false}, Case{"-force-clamped", true}, Case{"-no-extensions", true}})
    {
        device.reset();
        GetGfxDeviceCaps() = GfxDeviceCaps();
        const char* argv[] = {"player", c.option};
        ParseBootOptions(c.option ? 2 : 1, argv);
        CreateDevice();
        GfxDeviceGLES& d = *device;
        const GfxDeviceCaps& caps = GetGfxDeviceCaps();
        const char* what = c.option ? c.option : "plain";
        const bool extension = d.GL().HasExtension("GL_OES_copy_image") || d.GL().HasExtension("GL_EXT_copy_image");
        // Level 2 is ES 3.0 whatever the driver's version: without the extension there is no image copy.
        EXPECT_EQ(caps.hasCopyImage, d.GetContextLevel() >= 2 && extension && !c.clamped) << what;
        EXPECT_EQ(caps.copyTextureSupport, caps.hasCopyImage ? 31u : 0u) << what;

        const uint8_t red[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        const uint8_t blue[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
        const TextureID src = CreateNewTextureID(), dst = CreateNewTextureID();
        d.UploadTexture2D(src, kTexDim2D, red, sizeof(red), 2, 2, 4, 1, 0, 0);
        d.UploadTexture2D(dst, kTexDim2D, blue, sizeof(blue), 2, 2, 4, 1, 0, 0);
        Wrap<kGL_glCopyImageSubData, PFNGLCOPYIMAGESUBDATAPROC>(d.GL());
        ResetCounts();
        d.CopyTexture(src, dst);
        d.CopyTextureElement(src, 0, 0, dst, 0, 0);
        d.CopyTextureRegion(src, 0, 0, 0, 0, 1, 1, dst, 0, 0, 1, 1);
        EXPECT_EQ(g_Calls[kGL_glCopyImageSubData], caps.hasCopyImage ? 3 : 0) << what;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << what;
        const std::vector<uint8_t> texels = ReadTexture(static_cast<GLuint>(d.GetNativeTexturePointer(dst)), 2, 2);
        EXPECT_EQ(texels[0], caps.hasCopyImage ? 255 : 0) << what << ": red copied over blue, or blue left alone";
        EXPECT_EQ(texels[2], caps.hasCopyImage ? 0 : 255) << what;
        d.DeleteTexture(src);
        d.DeleteTexture(dst);
    }
}
