// A program with a uniform block draws with the values the material system
// gives: the block is registered when the program is made, members are written
// into its CPU copy, and the copy is uploaded only when a value changed.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/ProgramQuadFixture.h"

#include <map>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

using namespace glestest;

namespace
{
    // The shader's colour is _Color times _Gain, so a pixel read back shows whether both block
    // members arrived. Values take one path throughout: they are set by name, PrepareValues packs
    // them into a byte buffer, SetProgram hands that buffer over with the program, and Draw uses
    // it. The test runs this path three times, with first values, the same values and a changed
    // gain, and counts buffer uploads in the last two.
    const char kBlockShader[] = R"(#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
layout(std140) uniform Props { vec4 _Color; float _Gain; };
out vec4 color;
void main() { color = _Color * _Gain; }
#endif
)";
}

TEST_F(GLESDeviceTest, UniformBlocksDrawWithTheirValuesAndUploadOnlyChanges)
{
    CreateDevice();
    if (device->GetContextLevel() == 1)
        GTEST_SKIP() << "uniform blocks need OpenGL ES 3";
    GfxDeviceGLES& d = *device;
    GpuProgramParameters params;
    ChannelAssignments channels;
    GpuProgramCreationOutput output{&channels, &params, "block"};
    GlslGpuProgramGLES program(d.State(), kBlockShader, &output, &d.ConstantBuffers());
    ASSERT_TRUE(program.IsSupported());
    ASSERT_EQ(params.constantBuffers.size(), 1u);
    EXPECT_STREQ(ShaderPropertyName::ToName(params.constantBuffers[0].nameID), "Props");
    EXPECT_EQ(d.ConstantBuffers().Count(), 1u) << "registered when the program was made";

    ProgramQuad quad(d, false);
    PropertyValues values;
    values.values[ShaderPropertyName::FromName("_Color")] = {0.5f, 0.25f, 1.0f, 1.0f};
    values.values[ShaderPropertyName::FromName("_Gain")] = {1, 0, 0, 0};
    std::vector<uint8_t> buffer;
    params.PrepareValues(values, buffer);
    d.BeginFrame();
    d.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    quad.SetProgram(program, params, buffer);
    quad.Draw(channels);
    std::array<int, 4> p = Pixel(32, 24);
    // 0.5 * 255 is 127.5 and 0.25 * 255 is 63.75; the tolerance of 1 allows for the driver's
    // rounding.
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_NEAR(p[1], 64, 1);
    EXPECT_EQ(p[2], 255);

    // Wrapped only after the first draw, whose upload is expected and must not count. Both entry
    // points are watched because an upload may use either.
    Wrap<kGL_glBufferSubData, PFNGLBUFFERSUBDATAPROC>(d.GL());
    Wrap<kGL_glBufferData, PFNGLBUFFERDATAPROC>(d.GL());
    ResetCounts();
    quad.SetProgram(program, params, buffer);
    quad.Draw(channels);
    EXPECT_EQ(g_Calls[kGL_glBufferSubData] + g_Calls[kGL_glBufferData], 0) << "unchanged values upload nothing";

    values.values[ShaderPropertyName::FromName("_Gain")] = {0.5f, 0, 0, 0};
    // Emptied so the second preparation does not start behind the old bytes.
    buffer.clear();
    params.PrepareValues(values, buffer);
    quad.SetProgram(program, params, buffer);
    quad.Draw(channels);
    EXPECT_EQ(g_Calls[kGL_glBufferSubData] + g_Calls[kGL_glBufferData], 1);
    p = Pixel(32, 24);
    // With the gain halved, red is 0.5 * 0.5 * 255 = 63.75 and blue 127.5.
    EXPECT_NEAR(p[0], 64, 1);
    EXPECT_NEAR(p[2], 128, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
