// Uploads of every texture dimension on the OpenGL ES device, formats that
// read through a channel swizzle, and the shadow sampling mode of depth
// textures. Run again on exact ES 3.0 and 2.0 drivers: immutable storage,
// arrays and volumes come with ES 3; ES 2 defines each level by its upload.
#include "Runtime/GfxDevice/opengles/Tests/GLESTextureFixture.h"

#include <vector>

#include "Runtime/GfxDevice/opengles/CopyProgramGLES.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/TextureFormat.h"

using namespace glestest;

namespace
{
    // RGBA bytes of one image of a texture: a cube face (faceTarget) or a layer (faceTarget 0).
    std::vector<uint8_t> ReadImage(GLuint name, GLenum faceTarget, int mip, int layer, int w, int h)
    {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint fb = 0;
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        if (faceTarget)
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, faceTarget, name, mip);
        else
            glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, name, mip, layer);
        std::vector<uint8_t> texels(static_cast<size_t>(w) * h * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glDeleteFramebuffers(1, &fb);
        return texels;
    }

    // Images of side `size` and its chain, one after the other; image i is filled with the value 10 * i + 1.
    std::vector<uint8_t> Chains(int images, int size, int mips, size_t* stride)
    {
        size_t chain = 0;
        for (int m = 0; m < mips; ++m)
            chain += static_cast<size_t>(std::max(size >> m, 1)) * std::max(size >> m, 1) * 4;
        *stride = chain;
        std::vector<uint8_t> data;
        for (int i = 0; i < images; ++i)
            for (int m = 0; m < mips; ++m)
                data.insert(data.end(), static_cast<size_t>(std::max(size >> m, 1)) * std::max(size >> m, 1) * 4, static_cast<uint8_t>(10 * i + m + 1));
        return data;
    }

    // A parameter of the texture; the binding the device's cache knows of is put back.
    GLint TexParameter(GLenum target, GLuint name, GLenum pname)
    {
        const GLenum binding = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_BINDING_CUBE_MAP
                               : target == GL_TEXTURE_3D     ? GL_TEXTURE_BINDING_3D
                               : target == GL_TEXTURE_2D_ARRAY ? GL_TEXTURE_BINDING_2D_ARRAY
                                                               : GL_TEXTURE_BINDING_2D;
        GLint previous = 0, value = -1;
        glGetIntegerv(binding, &previous);
        glBindTexture(target, name);
        glGetTexParameteriv(target, pname, &value);
        glBindTexture(target, static_cast<GLuint>(previous));
        return value;
    }

    class GLESDeviceTextureObjects : public GLESTextureObjectTest
    {
    };
}

TEST_F(GLESDeviceTest, CubeMapsArraysAndVolumesUploadEveryFaceSliceAndLevel)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    const bool es3 = d.GetContextLevel() >= 2;
    Wrap<kGL_glTexImage2D, PFNGLTEXIMAGE2DPROC>(d.GL());
    Wrap<kGL_glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC>(d.GL());
    Wrap<kGL_glTexStorage2D, PFNGLTEXSTORAGE2DPROC>(d.GL());
    Wrap<kGL_glTexStorage3D, PFNGLTEXSTORAGE3DPROC>(d.GL());

    // A cube of 4 x 4 with two levels: six faces times two levels reach GL, into storage defined once where it is immutable.
    size_t faceSize = 0;
    const std::vector<uint8_t> faces = Chains(6, 4, 2, &faceSize);
    const TextureID cube = CreateNewTextureID();
    ResetCounts();
    d.UploadTextureCube(cube, faces.data(), faces.size(), faceSize, 4, kTexFormatRGBA32, 2, 0, 0);
    const GLTextureGLES* t = d.FindTexture(cube);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->dim, kTexDimCUBE);
    EXPECT_EQ(t->depth, 6);
    EXPECT_EQ(t->mipCount, 2);
    if (es3)
    {
        EXPECT_EQ(g_Calls[kGL_glTexStorage2D], 1);
        EXPECT_EQ(g_Calls[kGL_glTexSubImage2D], 12);
        EXPECT_EQ(g_Calls[kGL_glTexImage2D], 0);
        EXPECT_EQ(TexParameter(GL_TEXTURE_CUBE_MAP, t->name, GL_TEXTURE_IMMUTABLE_FORMAT), 1);
    }
    else
        EXPECT_EQ(g_Calls[kGL_glTexImage2D], 12);
    for (int face = 0; face < 6; ++face)
        for (int mip = 0; mip < (es3 ? 2 : 1); ++mip)
        {
            const int s = 4 >> mip;
            EXPECT_EQ(ReadImage(t->name, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, mip, 0, s, s), std::vector<uint8_t>(s * s * 4, 10 * face + mip + 1))
                << "face " << face << ", level " << mip;
        }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The same shape again keeps the GL texture; another size makes a new one that holds the new data.
    const GLuint first = t->name;
    d.UploadTextureCube(cube, faces.data(), faces.size(), faceSize, 4, kTexFormatRGBA32, 2, 0, 0);
    EXPECT_EQ(d.FindTexture(cube)->name, first);
    size_t smallFace = 0;
    const std::vector<uint8_t> small = Chains(6, 2, 1, &smallFace);
    d.UploadTextureCube(cube, small.data(), small.size(), smallFace, 2, kTexFormatRGBA32, 1, 0, 0);
    t = d.FindTexture(cube);
    EXPECT_EQ(t->width, 2);
    EXPECT_TRUE(glIsTexture(t->name));
    EXPECT_EQ(ReadImage(t->name, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, 0, 2, 2), std::vector<uint8_t>(16, 51));
    // Data for five faces only is not read past: the cube gets its storage and no face reads beyond the data.
    d.UploadTextureCube(cube, faces.data(), faceSize * 5, faceSize, 4, kTexFormatRGBA32, 2, 0, 0);
    EXPECT_EQ(d.FindTexture(cube)->mipCount, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A 2D texture that changes its size keeps a live GL texture with the new pixels.
    const TextureID flat = CreateNewTextureID();
    const std::vector<uint8_t> twoByTwo(16, 7), fourByFour(64, 9);
    d.UploadTexture2D(flat, kTexDim2D, twoByTwo.data(), twoByTwo.size(), 2, 2, kTexFormatRGBA32, 1, 0, 0);
    d.UploadTexture2D(flat, kTexDim2D, fourByFour.data(), fourByFour.size(), 4, 4, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_TRUE(glIsTexture(d.FindTexture(flat)->name));
    EXPECT_EQ(ReadTextureLevel(d.FindTexture(flat)->name, 0, 4, 4), fourByFour);
    d.DeleteTexture(cube);
    d.DeleteTexture(flat);
    if (!es3)
        GTEST_SKIP() << "texture arrays and volumes need OpenGL ES 3: only the 2D and cube uploads above ran";

    // Arrays: slice after slice, each with its chain, into storage for all of them.
    size_t layerSize = 0;
    const std::vector<uint8_t> layers = Chains(3, 4, 2, &layerSize);
    const TextureID array = CreateNewTextureID();
    ResetCounts();
    d.UploadTexture2DArray(array, layers.data(), layerSize, 4, 4, 3, kTexFormatRGBA32, 2, 0, 0);
    t = d.FindTexture(array);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->dim, kTexDim2DArray);
    EXPECT_EQ(t->depth, 3);
    EXPECT_EQ(g_Calls[kGL_glTexStorage3D], 1);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D_ARRAY, t->name, GL_TEXTURE_IMMUTABLE_FORMAT), 1);
    for (int slice = 0; slice < 3; ++slice)
        for (int mip = 0; mip < 2; ++mip)
        {
            const int s = 4 >> mip;
            EXPECT_EQ(ReadImage(t->name, 0, mip, slice, s, s), std::vector<uint8_t>(s * s * 4, 10 * slice + mip + 1)) << "slice " << slice << ", level " << mip;
        }

    // Volumes: each level holds all its layers; level 1 of 4 x 4 x 2 is 2 x 2 x 1.
    std::vector<uint8_t> volume(4 * 4 * 2 * 4 + 2 * 2 * 4);
    for (size_t i = 0; i < volume.size(); ++i)
        volume[i] = i < 64 ? 1 : i < 128 ? 2 : 3;
    const TextureID volumeID = CreateNewTextureID();
    d.UploadTexture3D(volumeID, volume.data(), volume.size(), 4, 4, 2, kTexFormatRGBA32, 2, 0);
    t = d.FindTexture(volumeID);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mipCount, 2);
    EXPECT_EQ(TexParameter(GL_TEXTURE_3D, t->name, GL_TEXTURE_IMMUTABLE_FORMAT), 1);
    EXPECT_EQ(ReadImage(t->name, 0, 0, 0, 4, 4), std::vector<uint8_t>(64, 1));
    EXPECT_EQ(ReadImage(t->name, 0, 0, 1, 4, 4), std::vector<uint8_t>(64, 2));
    EXPECT_EQ(ReadImage(t->name, 0, 1, 0, 2, 2), std::vector<uint8_t>(16, 3));
    // Converted formats go up converted in every dimension: ARGB volume bytes arrive as RGBA.
    const uint8_t argb[8] = {40, 10, 20, 30, 40, 10, 20, 30};
    d.UploadTexture3D(volumeID, argb, sizeof(argb), 1, 1, 2, kTexFormatARGB32, 1, 0);
    EXPECT_EQ(ReadImage(d.FindTexture(volumeID)->name, 0, 0, 1, 1, 1), (std::vector<uint8_t>{10, 20, 30, 40}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    d.DeleteTexture(array);
    d.DeleteTexture(volumeID);
}

TEST_F(GLESDeviceTest, AlphaAndBGRATexturesSampleTheirOwnChannels)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    CopyProgramGLES* copy = d.GetCopyProgram();
    ASSERT_NE(copy, nullptr);
    GfxRenderSurface* target = d.CreateRenderColorSurface(CreateNewTextureID(), 4, 4, 1, 1, kTexDim2D, 0, 0);
    RenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    d.SetRenderTargets(setup);
    struct Case
    {
        int format;
        std::vector<uint8_t> texel;
        std::array<int, 4> sampled;
    };
    const Case cases[] = {
        {kTexFormatAlpha8, {200}, {0, 0, 0, 200}},
        {kTexFormatBGRA32, {30, 20, 10, 40}, {10, 20, 30, 40}},
        {kTexFormatRGBA32, {10, 20, 30, 40}, {10, 20, 30, 40}},   // after a swizzled format, on the same texture
    };
    const TextureID texture = CreateNewTextureID();
    for (const Case& c : cases)
    {
        d.UploadTexture2D(texture, kTexDim2D, c.texel.data(), c.texel.size(), 1, 1, c.format, 1, 0, 0);
        d.SetTextureParams(texture, kTexDim2D, 0, 1, 0, 0.0f, false, 0);
        d.BindActiveFramebuffer();
        copy->DrawWhole(d, texture);
        EXPECT_EQ(Pixel(1, 1), c.sampled) << "format " << c.format;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    d.SetRenderTargets(RenderTargetSetup());
    d.DestroyRenderSurface(target);
    d.DeleteTexture(texture);
}

TEST_F(GLESDeviceTest, ShadowMapDepthTexturesCompareUntilTheirModeSaysOtherwise)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    if (!caps.hasDepthTextures || !caps.hasShadowSamplers)
        GTEST_SKIP() << "no depth textures with comparison";
    const TextureID id = CreateNewTextureID();
    GfxRenderSurface* depth = d.CreateRenderDepthSurface(id, 8, 8, 1, kTexDim2D, 2, kSurfaceShadowMap);
    const GLTextureGLES* t = d.FindTexture(id);
    ASSERT_NE(t, nullptr) << "a depth surface with a texture id gets a depth texture";
    const GLuint name = t->name;
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_COMPARE_MODE), GL_COMPARE_REF_TO_TEXTURE);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_COMPARE_FUNC), GL_LEQUAL);
    // It is rendered into as the depth of a framebuffer that is complete.
    GfxRenderSurface* color = d.CreateRenderColorSurface(CreateNewTextureID(), 8, 8, 1, 1, kTexDim2D, 0, 0);
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    d.SetRenderTargets(setup);
    d.Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 0), 0.5f, 0);
    d.BindActiveFramebuffer();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    d.SetRenderTargets(RenderTargetSetup());

    struct Step
    {
        int mode;
        GLint compare;
    };
    const Step steps[] = {{1, GL_NONE}, {2, GL_NONE}, {0, GL_COMPARE_REF_TO_TEXTURE}, {2, GL_COMPARE_REF_TO_TEXTURE}};
    for (const Step& s : steps)
    {
        d.SetTextureParams(id, kTexDim2D, 0, 1, 0, 0.0f, false, 0, s.mode);
        EXPECT_EQ(TexParameter(GL_TEXTURE_2D, name, GL_TEXTURE_COMPARE_MODE), s.compare) << "mode " << s.mode;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    d.DestroyRenderSurface(color);
    d.DestroyRenderSurface(depth);
    EXPECT_EQ(d.FindTexture(id), nullptr);
    EXPECT_FALSE(glIsTexture(name));
}

// Through the render texture: a shadow map compares depths, and its sampling mode reaches the device.
TEST_F(GLESDeviceTextureObjects, AShadowMapRenderTextureSetsItsSamplingModeOnTheDevice)
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    if (!caps.hasDepthTextures || !caps.hasShadowSamplers)
        GTEST_SKIP() << "no depth textures with comparison";
    RenderTexture* shadow = Make<RenderTexture>();
    shadow->SetWidth(16);
    shadow->SetHeight(16);
    shadow->SetColorFormat(kRTFormatShadowMap);
    shadow->SetDepthFormat(1);
    ASSERT_TRUE(shadow->Create());
    const GLTextureGLES* t = device->FindTexture(shadow->GetTextureID());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, t->name, GL_TEXTURE_COMPARE_MODE), GL_COMPARE_REF_TO_TEXTURE);
    shadow->SetShadowSamplingMode(1);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, t->name, GL_TEXTURE_COMPARE_MODE), GL_NONE);
    shadow->SetShadowSamplingMode(0);
    EXPECT_EQ(TexParameter(GL_TEXTURE_2D, t->name, GL_TEXTURE_COMPARE_MODE), GL_COMPARE_REF_TO_TEXTURE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
