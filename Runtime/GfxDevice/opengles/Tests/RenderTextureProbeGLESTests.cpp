// The render-texture formats the device reports are the ones the driver's
// extension list makes renderable: half-float colour with either colour-buffer
// extension, 32-bit float and packed float only with the float one.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

using namespace glestest;

// Takes the internal format the device's own tables give for each engine render-texture format and
// compares the reported cap with what the extension strings allow.
TEST_F(GLESDeviceTest, RenderTextureFormatProbesMatchTheExtensionList)
{
    CreateDevice();
    if (device->GetContextLevel() == 1)
        GTEST_SKIP() << "float render targets need OpenGL ES 3";
    const GLInterfaceGLES& gl = device->GL();
    const bool floats = gl.HasExtension("GL_EXT_color_buffer_float");
    // The float extension implies half-float targets here, so either string is enough.
    const bool halves = floats || gl.HasExtension("GL_EXT_color_buffer_half_float");
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    EXPECT_TRUE(caps.supportsRenderTextureFormat[0]);
    EXPECT_EQ(caps.supportsRenderTextureFormat[kRTFormatDepth], caps.hasDepthTextures);
    int checked = 0;
    for (int format = 0; format < kEngineRenderTextureFormatCount; ++format)
    {
        // A negative row means the tables have no entry for this format, so there is nothing to
        // compare.
        const int row = gl.Tables().FormatRowForRenderTexture(format, false);
        if (row < 0)
            continue;
        const uint32_t internal = gl.Tables().FormatRow(row).internalFormat;
        // Three states: -1 leaves the format unjudged, while 0 and 1 are the support the caps must
        // report.
        int expected = -1;
        switch (internal)
        {
            case GL_RGBA16F: case GL_RG16F: case GL_R16F: expected = halves; break;
            case GL_RGBA32F: case GL_RG32F: case GL_R32F: case GL_R11F_G11F_B10F: expected = floats; break;
            default: break;
        }
        if (expected < 0)
            continue;
        ++checked;
        EXPECT_EQ(caps.supportsRenderTextureFormat[format], expected == 1) << "render-texture format " << format << " internal 0x" << std::hex << internal;
    }
    // Without this floor, tables that returned no rows would let the loop pass having compared
    // nothing.
    EXPECT_GE(checked, 6) << "the half and float formats";
}
