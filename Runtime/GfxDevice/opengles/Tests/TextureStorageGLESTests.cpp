// Texture storage on the OpenGL ES device: chains of compressed formats stop
// where their blocks do, immutable storage keeps the level count asked for and
// is defined once, and regions upload in the format the texture was stored in.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/CopyProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TextureStorageGLES.h"
#include "Runtime/Graphics/TextureFormat.h"

using namespace glestest;

TEST_F(GLESDeviceTest, StorageChainsStopWhereTheFormatsBlocksDo)
{
    CreateDevice();
    GLInterfaceGLES& gl = device->GL();
    const int etc = gl.Tables().FormatRowForTexture(kTexFormatETC2_RGB, false);
    ASSERT_TRUE(gl.Tables().FormatRow(etc).flags & kFormatMipsStopAt4);
    struct Case
    {
        int row;
        TextureDimension dim;
        int requested, allocated;
    };
    const Case cases[] = {
        {etc, kTexDim2D, 9, 7},   // smallest level 4 x 4
        {40, kTexDim2D, 9, 5},    // PVRTC 2 bits: 16 x 16
        {42, kTexDim2D, 9, 6},    // PVRTC 4 bits: 8 x 8 in 2D ...
        {42, kTexDimCUBE, 9, 5},  // ... 16 x 16 otherwise
        {3, kTexDim2D, 9, 9},     // RGBA 8-bit: the whole chain
        {40, kTexDim2D, 4, 1},    // shorter than what is dropped
        {etc, kTexDim2D, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AllocatedMipCount(gl, c.row, c.dim, c.requested), c.allocated) << "row " << c.row << ", " << c.requested << " levels";

    if (device->GetContextLevel() < 2 || !GetGfxDeviceCaps().supportsTextureFormat[kTexFormatETC2_RGB])
        GTEST_SKIP() << "immutable ETC storage needs OpenGL ES 3";
    GLStateCacheGLES& state = device->State();
    GLuint other = 0, texture = 0;
    glGenTextures(1, &other);
    glGenTextures(1, &texture);
    state.BindTextureToUnit(0, other, kTexDim2D);
    Wrap<kGL_glTexStorage2D, PFNGLTEXSTORAGE2DPROC>(gl);
    ResetCounts();
    EXPECT_EQ(AllocateTextureStorage(gl, state, texture, kTexDim2D, etc, 9, 256, 256, 1), 7);
    EXPECT_EQ(g_Calls[kGL_glTexStorage2D], 1);
    EXPECT_EQ(state.BoundTexture(0), other) << "the unit keeps its texture";
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other);

    glBindTexture(GL_TEXTURE_2D, texture);
    GLint levels = 0, maxLevel = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_LEVELS, &levels);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(levels, 9) << "with a maximum level GL gets the count asked for";
    EXPECT_EQ(maxLevel, 6);
    glBindTexture(GL_TEXTURE_2D, other);
    // Storage that is immutable already is not defined again.
    EXPECT_EQ(AllocateTextureStorage(gl, state, texture, kTexDim2D, etc, 9, 256, 256, 1), 7);
    EXPECT_EQ(g_Calls[kGL_glTexStorage2D], 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    state.DeleteTexture(other);
    state.DeleteTexture(texture);
}

namespace
{
    // One 4 x 4 ETC2 RGB block of a single colour: individual mode, 4-bit channels, every texel +2.
    void SolidBlock(uint8_t r, uint8_t g, uint8_t b, uint8_t* block)
    {
        const uint8_t v[8] = {uint8_t(r * 0x11), uint8_t(g * 0x11), uint8_t(b * 0x11), 0, 0, 0, 0, 0};
        std::memcpy(block, v, 8);
    }
    ::testing::AssertionResult Near(const std::array<int, 4>& got, const std::array<int, 4>& expected)
    {
        for (int i = 0; i < 4; ++i)
            if (std::abs(got[i] - expected[i]) > 3)
                return ::testing::AssertionFailure() << got[0] << "," << got[1] << "," << got[2] << "," << got[3];
        return ::testing::AssertionSuccess();
    }
}

// Run again on exact ES 3.0 and 2.0 drivers: ETC2 is decoded on the CPU at ES 2.
TEST_F(GLESDeviceTest, RegionsUploadInTheFormatTheTextureWasStoredIn)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    CopyProgramGLES* copy = d.GetCopyProgram();
    ASSERT_NE(copy, nullptr);
    GfxRenderSurface* target = d.CreateRenderColorSurface(CreateNewTextureID(), 8, 8, 1, 1, kTexDim2D, 0, 0);
    RenderTargetSetup setup;
    setup.color[0] = target;
    setup.colorCount = 1;
    d.SetRenderTargets(setup);
    auto show = [&](TextureID texture, int x, int y) {
        d.BindActiveFramebuffer();
        copy->DrawWhole(d, texture);
        return Pixel(x, y);
    };
    const std::array<int, 4> red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};

    // ARGB bytes are stored as RGBA: the whole image and a region of it alike.
    const uint8_t argb[16] = {255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0};
    const uint8_t argbGreen[4] = {255, 0, 255, 0};
    const TextureID converted = CreateNewTextureID();
    d.UploadTexture2D(converted, kTexDim2D, argb, sizeof(argb), 2, 2, kTexFormatARGB32, 1, 0, 0);
    d.SetTextureParams(converted, kTexDim2D, 0, 1, 0, 0.0f, false, 0);   // point sampling
    EXPECT_EQ(show(converted, 1, 1), red);
    d.UploadTextureSubData2D(converted, argbGreen, sizeof(argbGreen), 0, 1, 1, 1, 1, kTexFormatARGB32, 0);
    EXPECT_EQ(show(converted, 6, 6), green);
    EXPECT_EQ(show(converted, 1, 1), red);

    // A compressed region goes up compressed, or decoded like the texture it lands in.
    std::vector<uint8_t> blocks(32);
    for (int b = 0; b < 4; ++b)
        SolidBlock(15, 0, 0, blocks.data() + b * 8);
    uint8_t blueBlock[8];
    SolidBlock(0, 0, 15, blueBlock);
    const TextureID etc = CreateNewTextureID();
    d.UploadTexture2D(etc, kTexDim2D, blocks.data(), blocks.size(), 8, 8, kTexFormatETC2_RGB, 1, 0, 0);
    d.SetTextureParams(etc, kTexDim2D, 0, 1, 0, 0.0f, false, 0);
    d.UploadTextureSubData2D(etc, blueBlock, sizeof(blueBlock), 0, 4, 4, 4, 4, kTexFormatETC2_RGB, 0);
    EXPECT_TRUE(Near(show(etc, 6, 6), blue));
    EXPECT_TRUE(Near(show(etc, 1, 1), red));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    d.SetRenderTargets(RenderTargetSetup());
    d.DestroyRenderSurface(target);
    d.DeleteTexture(converted);
    d.DeleteTexture(etc);
}
