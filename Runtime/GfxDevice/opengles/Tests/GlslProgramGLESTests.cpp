// GLSL programs: source preparation, attribute binding, reflection, uniform
// uploads through the value cache, and a textured quad drawn through a real
// program and read back. The authored shaders also pass the reference
// compiler (glslangValidator) after preparation.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/ProgramQuadFixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"

using namespace glestest;

namespace
{
    // GLSL ES 1.00, so one text runs at every level; the fragment stage relies on the inserted precision.
    const char kQuadShader[] = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform vec4 _Tint;
uniform float _Strength;
varying vec2 uv;
void main() { gl_FragColor = texture2D(_MainTex, uv) * _Tint * _Strength; }
#endif
)";

    // GLSL ES 3.00 with an extension line and the hlslcc matrix form.
    const char kES3Shader[] = R"(#version 300 es
#extension GL_EXT_shader_texture_lod : enable
#ifdef VERTEX
in vec4 in_POSITION0;
uniform vec4 hlslcc_mtx4glstate_matrix_mvp[4];
uniform vec4 _Offsets[3];
void main() { gl_Position = hlslcc_mtx4glstate_matrix_mvp[0] * in_POSITION0.x + hlslcc_mtx4glstate_matrix_mvp[3] + _Offsets[2]; }
#endif
#ifdef FRAGMENT
out vec4 color;
void main() { color = vec4(1.0); }
#endif
)";

    GlslDeviceTraits ES(int level = 2)
    {
        GlslDeviceTraits t;
        t.contextLevel = level;
        return t;
    }
}

TEST(GlslSource, StagesAreCutAndFragmentsGetAPrecisionAfterTheirDirectives)
{
    const GlslStages s = SplitGlslStages(kES3Shader);
    EXPECT_EQ(s.vertex.rfind("#version 300 es\n#extension GL_EXT_shader_texture_lod : enable\n", 0), 0u) << s.vertex;
    EXPECT_NE(s.vertex.find("in vec4 in_POSITION0;"), std::string::npos);
    EXPECT_EQ(s.vertex.find("out vec4 color"), std::string::npos);
    EXPECT_TRUE(s.geometry.empty() && s.hull.empty() && s.domain.empty());

    struct Case
    {
        const char* text;
        int level;
        const char* expected;
    };
    const Case cases[] = {
        {"#version 300 es\n#extension GL_X : enable\nout vec4 c;", 2, "#version 300 es\n#extension GL_X : enable\nprecision highp float;\nout vec4 c;"},
        {"  \n#version 100\r\nvoid main(){}", 1, "  \n#version 100\r\nprecision highp float;\nvoid main(){}"},
        {"void main(){}", 2, "precision highp float;\nvoid main(){}"},
        {"precision mediump float;\nvoid main(){}", 2, "precision mediump float;\nvoid main(){}"},
        {"#version 150\nvoid main(){}", 6, "#version 150\nvoid main(){}"},   // core levels: none
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrepareGlslFragment(c.text, false, ES(c.level)), c.expected) << c.text;
    GlslDeviceTraits mediump = ES();
    mediump.fragmentHighp = false;
    EXPECT_EQ(PrepareGlslFragment("void main(){}", false, mediump), "precision mediump float;\nvoid main(){}");

    // Vertex textures on a device without vertex texture units: the stage is not compiled (comments count too).
    GlslDeviceTraits noVertexTextures = ES();
    noVertexTextures.vertexTextureUnits = 0;
    LogCapture log;
    EXPECT_EQ(PrepareGlslVertex("// tex2D\nvoid main(){}", noVertexTextures), "");
    EXPECT_TRUE(log.ExpectMessages({"GLES20: vprog textures are used, but not supported.\\n"}));
    // The PowerVR retry keeps the text's length and positions.
    GlslDeviceTraits retry = ES();
    retry.retryCubeLod = true;
    const std::string out = PrepareGlslFragment("precision highp float; x = textureCubeLodEXT(s, v, 0.0) + textureCubeGradEXT(s, v, a, b);", true, retry);
    EXPECT_EQ(out, "precision highp float; x = textureCubeLod   (s, v, 0.0) + textureCubeGradARB(s, v, a, b);");
}

TEST(GlslSource, TheAuthoredShadersPassTheReferenceCompilerAfterPreparation)
{
    if (std::system("glslangValidator --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "glslangValidator is not installed (Debian glslang-tools)";
    const std::string folder = ::testing::TempDir();
    int n = 0;
    for (const char* source : {kQuadShader, kES3Shader})
    {
        const GlslStages s = SplitGlslStages(source);
        for (auto [stage, text] : {std::pair{"vert", PrepareGlslVertex(s.vertex, ES())}, std::pair{"frag", PrepareGlslFragment(s.fragment, false, ES())}})
        {
            const std::string path = folder + "/orvan_glsl_" + std::to_string(n++) + "." + stage;
            std::ofstream(path) << text << "\n";
            const std::string command = "glslangValidator '" + path + "' > '" + path + ".log' 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0) << text << "\n" << std::ifstream(path + ".log").rdbuf();
        }
    }
}

TEST_F(GLESDeviceTest, AttributesBindToTheirTableLocationsAndTooManyAreRefused)
{
    CreateDevice();
    GLInterfaceGLES& gl = device->GL();
    WrapStateEntries(gl);
    const GLuint program = glCreateProgram();
    ChannelAssignments channels;
    ASSERT_TRUE(BindGlslAttributes(gl, "in vec4 in_POSITION0; in vec4 _glesVertex;", channels, program));

    // Both names of the first row go to location 0, fed by the vertex channel.
    EXPECT_EQ(channels.channelForInput[0], kShaderChannelVertex);
    EXPECT_EQ(channels.channelForInput[4], -1);

    GetGfxDeviceCaps().maxVertexAttribs = 8;
    LogCapture log;
    ChannelAssignments more;
    EXPECT_FALSE(BindGlslAttributes(gl, "attribute vec4 _glesVertex; attribute vec4 _glesMultiTexCoord5;", more, program));
    EXPECT_TRUE(log.ExpectMessages({"Shader uses too many vertex attributes for this platform"}));
    glDeleteProgram(program);
}

TEST_F(GLESDeviceTest, ReflectionNamesMatricesVectorsAndSamplersAsTheEngineDoes)
{
    CreateDevice();
    if (device->GetContextLevel() < 2)
        GTEST_SKIP() << "the hlslcc shader needs GLSL ES 3.00";
    GpuProgramParameters params;
    ChannelAssignments channels;
    GpuProgramCreationOutput output{&channels, &params, "reflection"};
    GlslGpuProgramGLES program(device->State(), kES3Shader, &output);
    ASSERT_TRUE(program.IsSupported());
    // The column-vector array is the built-in MVP matrix, uploaded as four vectors.
    const BuiltinMatrixBinding& mvp = params.builtinMatrices[kObjMatrixMVP];
    EXPECT_GE(mvp.index, 0);
    EXPECT_TRUE(mvp.columnArray);
    ASSERT_EQ(params.valueParams.size(), 1u);
    EXPECT_STREQ(ShaderPropertyName::ToName(params.valueParams[0].nameID), "_Offsets");
    EXPECT_EQ(params.valueParams[0].arraySize, 3);
    EXPECT_EQ(params.valueParams[0].columnCount, 4);
}

namespace
{
    // A driver that reports an array element on its own, as some do.
    GLint g_FakeLocation = 0;
    void FakeGetProgramiv(GLuint, GLenum pname, GLint* v) { *v = pname == GL_ACTIVE_UNIFORMS ? 2 : 0; }
    void FakeGetActiveUniform(GLuint, GLuint i, GLsizei, GLsizei* length, GLint* size, GLenum* type, GLchar* name)
    {
        const char* n = i == 0 ? "_Colors[0]" : "_Colors[1]";
        std::strcpy(name, n);
        *length = static_cast<GLsizei>(std::strlen(n));
        *size = 1;
        *type = GL_FLOAT_VEC4;
    }
    GLint FakeGetUniformLocation(GLuint, const GLchar*) { return g_FakeLocation++; }
}

TEST(GlslReflection, AnArrayElementOtherThanTheFirstIsRefused)
{
    GLInterfaceGLES gl;
    gl.SetEntry(kGL_glGetProgramiv, reinterpret_cast<void*>(&FakeGetProgramiv));
    gl.SetEntry(kGL_glGetActiveUniform, reinterpret_cast<void*>(&FakeGetActiveUniform));
    gl.SetEntry(kGL_glGetUniformLocation, reinterpret_cast<void*>(&FakeGetUniformLocation));
    GpuProgramParameters params;
    LogCapture log;
    ReflectGlslProgram(gl, 1, params);
    EXPECT_TRUE(log.ExpectMessages({"GLSL: unsupported array parameter '_Colors[1]'"}));
    ASSERT_EQ(params.valueParams.size(), 1u);
    EXPECT_STREQ(ShaderPropertyName::ToName(params.valueParams[0].nameID), "_Colors");
}

TEST_F(GLESDeviceTest, ATexturedQuadDrawsThroughARealProgramAndUnchangedUniformsAreSentOnce)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    GpuProgramParameters params;
    ChannelAssignments channels;
    GpuProgramCreationOutput output{&channels, &params, "quad"};
    GlslGpuProgramGLES program(d.State(), kQuadShader, &output);
    ASSERT_TRUE(program.IsSupported());
    EXPECT_EQ(channels.channelForInput[0], kShaderChannelVertex);
    EXPECT_EQ(channels.channelForInput[4], kShaderChannelTexCoord0);
    ASSERT_EQ(params.textureParams.size(), 1u);

    // 2x2 texture: red, green on the bottom row, blue, white on top.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const TextureID tex = CreateNewTextureID();
    d.UploadTexture2D(tex, kTexDim2D, texels, sizeof(texels), 2, 2, 4, 1, 0, 0);
    d.SetTextureParams(tex, kTexDim2D, 0, 1, 1, 0.0f, false, 0);

    ProgramQuad quad(d, true);
    PropertyValues values;
    values.values[ShaderPropertyName::FromName("_Tint")] = {1, 1, 1, 1};
    values.values[ShaderPropertyName::FromName("_Strength")] = {1, 0, 0, 0};
    values.textures[ShaderPropertyName::FromName("_MainTex")] = tex;
    std::vector<uint8_t> buffer;
    params.PrepareValues(values, buffer);

    d.BeginFrame();
    d.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    WrapStateEntries(d.GL());
    ResetCounts();
    quad.SetProgram(program, params, buffer);
    quad.SetProgram(program, params, buffer);
    EXPECT_EQ(g_Calls[kGL_glUniform1fv], 1) << "two identical sets of _Strength";
    EXPECT_EQ(g_Calls[kGL_glUniform4fv], 1) << "two identical sets of _Tint";
    quad.Draw(channels);
    EXPECT_EQ(g_Calls[kGL_glUniformMatrix4fv], 1) << "the object matrix once per program and transform";
    EXPECT_EQ(g_Calls[kGL_glDrawElements], 1);

    struct Probe
    {
        int x, y;
        std::array<int, 4> rgba;
    };
    for (const Probe& p : {Probe{16, 12, {255, 0, 0, 255}}, Probe{48, 12, {0, 255, 0, 255}}, Probe{16, 36, {0, 0, 255, 255}},
                           Probe{48, 36, {255, 255, 255, 255}}})
        EXPECT_EQ(Pixel(p.x, p.y), p.rgba) << p.x << "," << p.y;

    // A changed value is sent again; the draw shows it.
    values.values[ShaderPropertyName::FromName("_Strength")] = {0.5f, 0, 0, 0};
    buffer.clear();
    params.PrepareValues(values, buffer);
    quad.SetProgram(program, params, buffer);
    EXPECT_EQ(g_Calls[kGL_glUniform1fv], 2);
    quad.Draw(channels);
    EXPECT_NEAR(Pixel(48, 36)[0], 128, 1);

    d.DeleteTexture(tex);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A renderer's own sheet overrides what the pass set for the draws that follow, values and
// textures alike; what it does not hold keeps the material's value, and the next pass set-up
// brings the material's values back.
TEST_F(GLESDeviceTest, ARenderersOwnPropertiesOverrideThePassValuesUntilThePassIsSetAgain)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    GpuProgramParameters params;
    ChannelAssignments channels;
    GpuProgramCreationOutput output{&channels, &params, "quad"};
    GlslGpuProgramGLES program(d.State(), kQuadShader, &output);
    ASSERT_TRUE(program.IsSupported());

    // The material's texture: red, green on the bottom row, blue, white on top; the sheet's: all white.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const uint8_t whites[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const TextureID materialTexture = CreateNewTextureID(), ownTexture = CreateNewTextureID();
    d.UploadTexture2D(materialTexture, kTexDim2D, texels, sizeof(texels), 2, 2, 4, 1, 0, 0);
    d.UploadTexture2D(ownTexture, kTexDim2D, whites, sizeof(whites), 2, 2, 4, 1, 0, 0);
    for (TextureID t : {materialTexture, ownTexture})
        d.SetTextureParams(t, kTexDim2D, 0, 1, 1, 0.0f, false, 0);

    ProgramQuad quad(d, true);
    PropertyValues material;
    material.values[ShaderPropertyName::FromName("_Tint")] = {1, 1, 1, 1};
    material.values[ShaderPropertyName::FromName("_Strength")] = {1, 0, 0, 0};
    material.textures[ShaderPropertyName::FromName("_MainTex")] = materialTexture;
    std::vector<uint8_t> buffer;
    params.PrepareValues(material, buffer);

    ShaderPropertySheet own;
    own.SetVector(ShaderPropertyName::FromName("_Tint"), Vector4f(0.2f, 0.6f, 1.0f, 1.0f), 0);
    own.SetTextureID(ShaderPropertyName::FromName("_MainTex"), ownTexture, kTexDim2D);
    own.SetFloat(ShaderPropertyName::FromName("_NotInTheProgram"), 0, 0.0f);

    d.BeginFrame();
    d.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    quad.SetProgram(program, params, buffer);
    d.ApplyShaderProperties(own);
    quad.Draw(channels);
    // White texels times (0.2, 0.6, 1, 1) times the material's strength 1, on every quarter.
    for (auto [x, y] : {std::pair{16, 12}, std::pair{48, 36}})
        EXPECT_EQ(Pixel(x, y), (std::array<int, 4>{51, 153, 255, 255})) << x << "," << y;

    // Only a strength of its own: the material's tint and texture stay, the strength halves them.
    ShaderPropertySheet strength;
    strength.SetFloat(ShaderPropertyName::FromName("_Strength"), 0, 0.5f);
    quad.SetProgram(program, params, buffer);
    d.ApplyShaderProperties(strength);
    quad.Draw(channels);
    EXPECT_NEAR(Pixel(16, 12)[0], 128, 1);
    EXPECT_EQ(Pixel(16, 12)[1], 0);
    EXPECT_NEAR(Pixel(48, 36)[2], 128, 1);

    // The pass set up again without a sheet draws the material's own values.
    quad.SetProgram(program, params, buffer);
    quad.Draw(channels);
    EXPECT_EQ(Pixel(16, 12), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(48, 12), (std::array<int, 4>{0, 255, 0, 255}));

    // With no program current the sheet has nothing to reach.
    GpuProgram* none[kShaderStageCount] = {};
    d.SetShadersThreadable(none, nullptr, nullptr);
    d.ApplyShaderProperties(own);

    d.DeleteTexture(materialTexture);
    d.DeleteTexture(ownTexture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
