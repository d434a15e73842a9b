// What a draw on the OpenGL ES device takes from the device's state: the object
// matrices after the world-view matrix was read, the global depth bias, the
// frame statistics, immediate mode over the device's own buffers, long uniform
// arrays, and screenshots of a multisampled target.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/ProgramQuadFixture.h"

#include <cstdlib>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

using namespace glestest;

namespace
{
    // A solid magenta, through the object matrix.
    const char kMagentaShader[] = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
)";

    // 300 vectors, more than the 1,024 words a stack buffer once held; the last one moves the vertex.
    const char kLongArrayShader[] = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform vec4 _Offsets[300];
void main() { gl_Position = _glesVertex + _Offsets[299] + _Offsets[0]; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(1.0); }
#endif
)";

    // Keeps a program together with the channel and parameter tables that creating it fills in.
    // The values are packed once, in the constructor, so a sheet changed afterwards does not reach
    // Use.
    struct DrawProgram
    {
        GpuProgramParameters params;
        ChannelAssignments channels;
        std::unique_ptr<GlslGpuProgramGLES> program;
        std::vector<uint8_t> values;

        DrawProgram(GfxDeviceGLES& d, const char* source, const ShaderPropertyLookup& sheet)
        {
            // The output carries the addresses of this object's own tables, which creating the
            // program fills. PrepareValues has to come after that, since it lays out the sheet's
            // values by those parameters.
            GpuProgramCreationOutput output{&channels, &params, "draw state"};
            program = std::make_unique<GlslGpuProgramGLES>(d.State(), source, &output);
            params.PrepareValues(sheet, values);
        }
        void Use(GfxDeviceGLES& d)
        {
            // The arrays have one slot per shader stage and only the first is named, so the rest
            // are null. One GLSL program covers the vertex and fragment stages, both compiled from
            // the same source.
            GpuProgram* programs[kShaderStageCount] = {program.get()};
            const GpuProgramParameters* paramSets[kShaderStageCount] = {&params};
            const uint8_t* buffers[kShaderStageCount] = {values.data()};
            d.SetShadersThreadable(programs, paramSets, buffers);
        }
        // Reads what GL itself holds in the linked program. GL writes as many floats as the
        // uniform has, so the size asked for must be at least that: 16 for a mat4, 4 for one vec4
        // element. A name that is not active leaves zeros and a GL error.
        std::vector<float> Uniform(const char* name, int floats) const
        {
            std::vector<float> v(static_cast<size_t>(floats));
            glGetUniformfv(program->Program(), glGetUniformLocation(program->Program(), name), v.data());
            return v;
        }
    };

    // Arrays of any length: every element of a value is its index + the base.
    struct LongArraySheet : ShaderPropertyLookup
    {
        // FindValue hands out a pointer into this vector, so it must be filled before a
        // DrawProgram is built from the sheet and must not grow while that pointer is in use.
        std::vector<float> floats;
        int32_t name = -1;
        Value FindValue(int, int32_t nameID) const override
        {
            Value v;
            if (nameID == name)
            {
                v.data = floats.data();
                // The count is in vectors of four floats, so 1,200 floats make 300 elements.
                v.count = static_cast<int>(floats.size() / 4);
                v.source = kPropertyFromSheet;
            }
            return v;
        }
        Texture FindTexture(int32_t, int) const override { return Texture(); }
        Value FindBuffer(int32_t) const override { return Value(); }
    };

    Matrix4x4f TranslationX(float x)
    {
        Matrix4x4f m = Matrix4x4f::identity;
        // Matrices are column-major, so element 12 is the top of the fourth column, the x
        // translation. Uniform returns a mat4 in the same order, so the tests can compare index 12
        // on both sides.
        m.GetPtr()[12] = x;
        return m;
    }
}

// The world matrix has two readers, the world-view getter and the program's uniform at a draw, and
// neither may use up the change for the other. The values 0, 0.5 and 0.25 differ, so a stale
// matrix shows up as the number before it.
TEST_F(GLESDeviceTest, AWorldMatrixSetAfterTheWorldViewMatrixWasReadReachesTheNextDraw)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    PropertyValues none;
    DrawProgram solid(d, kMagentaShader, none);
    ASSERT_TRUE(solid.program->IsSupported());
    ProgramQuad quad(d, false);
    d.BeginFrame();
    solid.Use(d);
    // This draw gives the program a matrix first. Without it the next draw could upload one merely
    // because it was the first, and hide a missed change.
    quad.Draw(solid.channels);
    EXPECT_FLOAT_EQ(solid.Uniform("glstate_matrix_mvp", 16)[12], 0.0f);

    // Reading the world-view matrix must not keep the new world matrix from the program.
    d.SetWorldMatrix(TranslationX(0.5f));
    EXPECT_FLOAT_EQ(d.GetWorldViewMatrix().GetPtr()[12], 0.5f);
    quad.Draw(solid.channels);
    EXPECT_FLOAT_EQ(solid.Uniform("glstate_matrix_mvp", 16)[12], 0.5f);
    // Nor may a draw keep the world-view matrix from its next reader.
    d.SetWorldMatrix(TranslationX(0.25f));
    quad.Draw(solid.channels);
    EXPECT_FLOAT_EQ(solid.Uniform("glstate_matrix_mvp", 16)[12], 0.25f);
    EXPECT_FLOAT_EQ(d.GetWorldViewMatrix().GetPtr()[12], 0.25f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, AGlobalDepthBiasReachesGLWhileTheRasterStateStaysCurrent)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    GfxRasterState biased;
    biased.depthBias = 1.0f;
    // A row gives the raster state and the global bias and slope, then what GL should hold. The
    // state's own bias adds to the global one: 1 + 2 gives 3 units, and 1 + 0 keeps the offset on
    // with 1 unit. With both at zero it is off.
    struct Case
    {
        const DeviceRasterState* state;
        float bias, slope;
        bool enabled;
        float units, factor;
    };
    const DeviceRasterState* plain = d.CreateRasterState(GfxRasterState());
    const DeviceRasterState* own = d.CreateRasterState(biased);
    for (const Case& c : {Case{plain, 2.0f, 3.0f, true, 2.0f, 3.0f}, Case{plain, 0.0f, 0.0f, false, 0.0f, 0.0f},
                          Case{own, 2.0f, 0.5f, true, 3.0f, 0.5f}, Case{own, 0.0f, 0.0f, true, 1.0f, 0.0f}})
    {
        // The first two rows set the same state, and no draw follows the bias, so
        // SetGlobalDepthBias has to update GL by itself rather than wait for a state change.
        d.SetRasterState(c.state);
        d.SetGlobalDepthBias(c.bias, c.slope);
        EXPECT_EQ(glIsEnabled(GL_POLYGON_OFFSET_FILL) == GL_TRUE, c.enabled) << c.bias << " " << c.slope;
        if (!c.enabled)
            continue;
        GLfloat units = 0, factor = 0;
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
        glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
        EXPECT_FLOAT_EQ(units, c.units) << c.bias << " " << c.slope;
        EXPECT_FLOAT_EQ(factor, c.factor) << c.bias << " " << c.slope;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, DrawsCountOneCallPerDrawBuffersAndQuadsAsTwoTrianglesEach)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    PropertyValues none;
    DrawProgram solid(d, kMagentaShader, none);
    ASSERT_TRUE(solid.program->IsSupported());
    const float vertices[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3, 0, 1, 2, 3};
    VertexBuffer* vb = d.CreateVertexBuffer();
    IndexBuffer* ib = d.CreateIndexBuffer();
    d.UpdateBuffer(vb, GfxBuffer::kStatic, 0, sizeof(vertices), vertices, 0);
    d.UpdateBuffer(ib, GfxBuffer::kStatic, 0, sizeof(indices), indices, 0);
    ChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    VertexStreamSource stream{vb, 12};
    // Six indices as triangles make 2, eight as quads 4 (not 8 / 3), five as a strip 3.
    DrawBuffersRange ranges[3];
    const GfxPrimitiveType topologies[3] = {kPrimitiveTriangles, kPrimitiveQuads, kPrimitiveTriangleStrip};
    const uint32_t counts[3] = {6, 8, 5};
    for (int i = 0; i < 3; ++i)
    {
        ranges[i].topology = topologies[i];
        ranges[i].indexCount = counts[i];
        ranges[i].vertexCount = 4;
    }
    d.BeginFrame();
    d.ResetFrameStats();
    solid.Use(d);
    d.DrawBuffers(ib, &stream, 1, ranges, 3, d.GetVertexDeclaration(layout), solid.channels);
    const GfxDeviceStats& s = d.GetFrameStats();
    EXPECT_EQ(s.drawCalls, 1);
    EXPECT_EQ(s.batches, 3);
    EXPECT_EQ(s.triangles, 2 + 4 + 3);
    EXPECT_EQ(s.primitives, 2 + 4 + 3);
    // Vertices come from each range's vertexCount, 3 times 4, not from the 19 indices.
    EXPECT_EQ(s.vertices, 12);
    d.DrawBuffers(ib, &stream, 1, ranges, 1, d.GetVertexDeclaration(layout), solid.channels);
    EXPECT_EQ(s.drawCalls, 2);
    d.DeleteBuffer(vb);
    d.DeleteBuffer(ib);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, ImmediateModeWithoutTheDynamicVertexBufferDrawsThroughTheDevicesOwnBuffer)
{
    GetGfxDeviceCaps().immediateUsesDynamicVBO = false;
    CreateDevice();
    GfxDeviceGLES& d = *device;
    PropertyValues none;
    DrawProgram solid(d, kMagentaShader, none);
    ASSERT_TRUE(solid.program->IsSupported());
    // With all three matrices at identity the corners at -1 and 1 are already clip coordinates, so
    // the quad covers the whole target.
    d.SetWorldMatrix(Matrix4x4f::identity);
    d.SetViewMatrix(Matrix4x4f::identity);
    d.SetProjectionMatrix(Matrix4x4f::identity);
    d.BeginFrame();
    d.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    d.ResetFrameStats();
    solid.Use(d);
    // Clockwise, the engine's front faces, as the quad index pattern turns them.
    d.ImmediateBegin(kPrimitiveQuads, nullptr);
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& v : corners)
        d.ImmediateVertex(v[0], v[1], 0);
    d.ImmediateEnd();
    EXPECT_EQ(d.GetFrameStats().drawCalls, 1);
    EXPECT_EQ(d.GetFrameStats().triangles, 2);
    for (auto [x, y] : {std::pair{2, 2}, std::pair{kWidth / 2, kHeight / 2}, std::pair{kWidth - 3, kHeight - 3}})
        EXPECT_EQ(Pixel(x, y), (std::array<int, 4>{255, 0, 255, 255})) << x << "," << y;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, ABufferWriteOfSizeZeroMapsFromTheOffsetToTheEnd)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    VertexBuffer* vb = d.CreateVertexBuffer();
    d.UpdateBuffer(vb, GfxBuffer::kDynamic, 1, 64, nullptr, 0);
    EXPECT_NE(d.BeginBufferWrite(vb, 16, 0), nullptr);
    d.EndBufferWrite(vb, 48);
    // 16 + 64 = 80 is past the 64 bytes. A refused write returns null, has no EndBufferWrite to
    // match it, and must leave no GL error behind.
    EXPECT_EQ(d.BeginBufferWrite(vb, 16, 64), nullptr) << "past the end";
    // With size zero the length would be 64 - 65, below zero, so the offset has to be checked on
    // its own.
    EXPECT_EQ(d.BeginBufferWrite(vb, 65, 0), nullptr) << "an offset past the end";
    d.DeleteBuffer(vb);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, UniformArraysLongerThanAThousandWordsReachGLWhole)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    LongArraySheet sheet;
    sheet.name = ShaderPropertyName::FromName("_Offsets");
    // Each float gets its own value, its position in the array, so an upload that is cut short or
    // shifted shows.
    for (int e = 0; e < 300; ++e)
        for (int c = 0; c < 4; ++c)
            sheet.floats.push_back(static_cast<float>(e * 4 + c));
    DrawProgram program(d, kLongArrayShader, sheet);
    if (!program.program->IsSupported())
        GTEST_SKIP() << "the driver has no room for 300 vertex uniform vectors";
    // The array is one parameter of 300 elements, not 300 parameters. The shader reads element
    // 299, which keeps the array at full length.
    ASSERT_EQ(program.params.valueParams.size(), 1u);
    ASSERT_EQ(program.params.valueParams[0].arraySize, 300);
    program.Use(d);
    // Element 255 ends at word 1,023 and element 256 begins at word 1,024, so these two lie on
    // either side of that boundary; 0 and 299 are the ends of the array.
    for (int e : {0, 255, 256, 299})
        EXPECT_EQ(program.Uniform(("_Offsets[" + std::to_string(e) + "]").c_str(), 4),
                  (std::vector<float>{e * 4.0f, e * 4.0f + 1, e * 4.0f + 2, e * 4.0f + 3}))
            << "element " << e;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, AScreenshotOfAMultisampledTargetReadsItsResolvedPixels)
{
    CreateDevice();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (!GetGfxDeviceCaps().hasMSAARenderTargets || maxSamples < 2)
        GTEST_SKIP() << "no multisampled render targets";
    GfxRenderSurface* msaa = device->CreateRenderColorSurface(0, 16, 8, 4, 1, kTexDim2D, 0, 0);
    ASSERT_GT(msaa->samples, 1);
    RenderTargetSetup setup;
    setup.color[0] = msaa;
    setup.colorCount = 1;
    device->SetRenderTargets(setup);
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    // Filled with 7, which is neither 0 nor 255, so bytes the capture leaves unwritten are
    // noticed.
    std::vector<uint8_t> pixels(16 * 8 * 4, 7);
    // glReadPixels fails on a multisampled framebuffer in OpenGL ES, so the capture has to resolve
    // into a single-sampled one before reading.
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 16, 8, pixels.data()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Pixel 69 is row 4, column 5, and 127 is the last one. At four bytes each they start at bytes
    // 0, 276 and 508.
    for (size_t i : {size_t(0), size_t(16 * 4 + 5), size_t(16 * 8 - 1)})
        EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + i * 4, pixels.begin() + i * 4 + 4), (std::vector<uint8_t>{0, 255, 0, 255})) << i;
    // The targets are as they were: a second read sees the same.
    std::fill(pixels.begin(), pixels.end(), 7);
    ASSERT_TRUE(device->CaptureScreenshot(4, 4, 2, 2, pixels.data()));
    EXPECT_EQ(pixels[1], 255);
    device->SetRenderTargets(RenderTargetSetup());
    device->DestroyRenderSurface(msaa);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, ANativeTextureDeletedThroughTheDeviceLeavesNoUnitBelievingItBound)
{
    CreateDevice();
    GfxDeviceGLES& d = *device;
    const uint8_t texel[4] = {1, 2, 3, 4};
    GLuint first = 0;
    glGenTextures(1, &first);
    glBindTexture(GL_TEXTURE_2D, first);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    const TextureID a = CreateNewTextureID(), b = CreateNewTextureID();
    d.RegisterNativeTexture(a, first, kTexDim2D);
    const GfxTextureParam onUnit0{0, a, -1};
    d.SetTextures(kShaderStageFragment, 1, &onUnit0);
    // Deleting a bound texture makes GL bind 0 in its place, so the device's record of unit 0 has
    // to be dropped too. If it stayed and the new texture got the same name, SetTextures would
    // take it as bound already and skip the call.
    EXPECT_TRUE(d.DeleteNativeTexture(first));
    EXPECT_EQ(glIsTexture(first), GL_FALSE);
    EXPECT_EQ(d.FindTexture(a), nullptr) << "the record that named it goes too";
    // GL may hand the name out again: binding the new texture through the device must reach GL.
    GLuint second = 0;
    glGenTextures(1, &second);
    glBindTexture(GL_TEXTURE_2D, second);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    // Unbound by hand, so the binding found at the end can only come from SetTextures.
    glBindTexture(GL_TEXTURE_2D, 0);
    d.RegisterNativeTexture(b, second, kTexDim2D);
    const GfxTextureParam secondOnUnit0{0, b, -1};
    d.SetTextures(kShaderStageFragment, 1, &secondOnUnit0);
    glActiveTexture(GL_TEXTURE0);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), second);
    d.UnregisterNativeTexture(b);
    glDeleteTextures(1, &second);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
