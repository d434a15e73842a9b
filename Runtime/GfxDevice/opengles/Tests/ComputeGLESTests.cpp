// Compute on the OpenGL ES device: a kernel writes a known pattern into a
// compute buffer, uniforms are checked against their size, barriers are
// issued once before the first dispatch that reads a write, and random-write
// slots refuse out-of-range indices. Needs an ES 3.1 context (level 3).
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

#include <vector>

#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"
#include "Runtime/Testing/LogCapture.h"

using namespace glestest;

namespace
{
    // Tests that dispatch a kernel first call CreateComputeDevice and skip when it returns false.
    // Program then turns kernel text into a program, Uniform finds a parameter by name, WriteInto
    // binds buffers on the device, and results are read back and compared on the CPU. Bindings are
    // set on the device and not on the program, so WriteInto has to run before the dispatch that
    // uses them. The later tests exercise neighbouring parts of the device without a dispatch:
    // random-write slots, buffer ids, indirect draws and sampler objects. Where GL calls are
    // counted, Wrap comes after the setup and ResetCounts marks the starting point.
    const char* const kPatternKernel =
        "#version 310 es\n"
        "layout(local_size_x = 16) in;\n"
        "layout(std430, binding = 0) buffer Out { uint values[]; };\n"
        "uniform uint scale;\n"
        "uniform vec3 unused3;\n"
        "void main() { uint i = gl_GlobalInvocationID.x; values[i] = i * scale + 7u + uint(unused3.x); }\n";

    // Reads binding 0 and 1, adds them into binding 2.
    const char* const kSumKernel =
        "#version 310 es\n"
        "layout(local_size_x = 16) in;\n"
        "layout(std430, binding = 0) readonly buffer A { uint a[]; };\n"
        "layout(std430, binding = 1) readonly buffer B { uint b[]; };\n"
        "layout(std430, binding = 2) buffer C { uint c[]; };\n"
        "void main() { uint i = gl_GlobalInvocationID.x; c[i] = a[i] + b[i]; }\n";

    class GLESComputeTest : public GLESDeviceTest
    {
    protected:
        // The hook is set before CreateDevice so the choice is in place when the device is made. A
        // false result means either another renderer or a device whose caps report no compute, and
        // callers skip on it.
        bool CreateComputeDevice()
        {
            if (renderer != kGfxRendererOpenGLES3x)
                return false;
            // The shell's API 4 asks for ES 3.1.
            GetGfxDeviceHooks().selectedRenderingAPI = [] { return 4; };
            CreateDevice();
            return device && GetGfxDeviceCaps().hasCompute;
        }
        // The length is passed without the terminating zero. The result is null when the device
        // has no compute, which WithoutComputeNothingIsCreated checks.
        void* Program(const char* text) { return device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(text), std::strlen(text)); }
        // The returned pointer goes into k.uniforms, so it holds only while k lives and its list
        // is unchanged. An unknown name gives null.
        const ComputeKernelParam* Uniform(const ComputeKernelResources& k, const char* name)
        {
            for (const ComputeKernelParam& p : k.uniforms)
                if (p.name == name)
                    return &p;
            return nullptr;
        }
        // Each pair is a shader binding followed by a buffer id. One call binds either writes or
        // reads, chosen by the flag, so a kernel that does both needs two calls. The program
        // argument has no effect on the bindings.
        void WriteInto(void* program, std::initializer_list<std::pair<int, int>> bindings, bool written)
        {
            std::vector<ComputeResourceBindings::RandomWrite> writes;
            std::vector<ComputeResourceBindings::Buffer> reads;
            for (auto [binding, id] : bindings)
            {
                // The two record types order their fields differently: the binding comes first for
                // a random write, the buffer id first for a read.
                if (written)
                    writes.push_back({static_cast<uint32_t>(binding), 0, id, -1});
                else
                    reads.push_back({id, binding, -1});
            }
            // This struct only points into the two local vectors, so they must stay alive until
            // UpdateComputeResources returns. The list that was not filled goes in with a count of
            // 0.
            ComputeResourceBindings r;
            r.randomWrites = writes.data();
            r.randomWriteCount = static_cast<int>(writes.size());
            r.buffers = reads.data();
            r.bufferCount = static_cast<int>(reads.size());
            device->UpdateComputeResources(r);
            (void)program;
        }
    };
}

TEST_F(GLESComputeTest, AKernelWritesAKnownPatternIntoAComputeBuffer)
{
    if (!CreateComputeDevice())
        GTEST_SKIP() << "no OpenGL ES 3.1 driver";
    EXPECT_EQ(device->GetContextLevel(), 3);
    void* program = Program(kPatternKernel);
    ASSERT_NE(program, nullptr);
    ComputeKernelResources kernel;
    device->ResolveComputeProgramResources(program, kernel, false);
    // Taken from local_size_x = 16 in the kernel text.
    EXPECT_EQ(kernel.threadGroupSize[0], 16);
    ASSERT_EQ(kernel.buffers.size(), 1u);
    EXPECT_EQ(kernel.buffers[0].name, "Out");
    const ComputeKernelParam* scale = Uniform(kernel, "scale");
    // The kernel adds unused3.x to its result, which keeps the uniform active in the linked
    // program; a uniform with no effect could be dropped and would not be found here.
    const ComputeKernelParam* unused3 = Uniform(kernel, "unused3");
    ASSERT_NE(scale, nullptr);
    ASSERT_NE(unused3, nullptr);
    // 2 is the base type reported for a uint uniform.
    EXPECT_EQ(scale->baseType, 2);
    EXPECT_EQ(unused3->columns, 3);

    const int id = device->CreateComputeBufferID();
    device->CreateComputeBuffer(id, 64, 4, 0);
    const uint32_t three = 3;
    device->SetComputeUniform(program, *scale, 4, &three);
    LogCapture log;
    // Three floats given as four: the excess is cut with a warning; as two: refused.
    const float wide[4] = {0, 0, 0, 99}, narrow[2] = {50, 50};
    // The cut value sets all three components to 0, so the pattern stays i * 3 + 7. Had the
    // refused call after it been applied, x would be 50 and each element 50 too large.
    device->SetComputeUniform(program, *unused3, 16, wide);
    device->SetComputeUniform(program, *unused3, 8, narrow);
    EXPECT_TRUE(log.ExpectMessages(
        {"ComputeShader: Trying to set uniform with 4 elements whereas only 3 were expected. The excess data is being discarded.",
         "ComputeShader: Trying to set uniform with 2 elements whereas 3 were expected. Could not set uniform."}));
    WriteInto(program, {{0, id}}, true);
    // Four groups of 16 invocations give 64, one for each element of the buffer. Element 5 becomes
    // 5 * 3 + 7 = 22.
    device->DispatchComputeProgram(program, 4, 1, 1);
    // The filler is far above the largest pattern value, 63 * 3 + 7 = 196, so an element the
    // readback left alone would fail the comparison.
    std::vector<uint32_t> values(64, 0xDEAD);
    device->GetComputeBufferData(id, values.data(), values.size() * 4);
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(values[i], i * 3 + 7) << i;

    // Data set from the CPU reads back as given.
    std::vector<uint32_t> given(64);
    for (uint32_t i = 0; i < 64; ++i)
        given[i] = 1000 + i;
    device->SetComputeBufferData(id, given.data(), given.size() * 4);
    device->GetComputeBufferData(id, values.data(), values.size() * 4);
    EXPECT_EQ(values, given);
    device->DestroyComputeBuffer(id);
    // The call also clears the caller's pointer, as the next check shows.
    device->DestroyComputeProgram(program);
    EXPECT_EQ(program, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESComputeTest, ABarrierIsIssuedOnceBeforeTheFirstDispatchThatReadsTheWrites)
{
    if (!CreateComputeDevice())
        GTEST_SKIP() << "no OpenGL ES 3.1 driver";
    void* fill = Program(kPatternKernel);
    void* sum = Program(kSumKernel);
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(sum, nullptr);
    ComputeKernelResources kernel;
    // Only the fill kernel is resolved, because the sum kernel has no uniforms to set.
    device->ResolveComputeProgramResources(fill, kernel, false);
    const int a = device->CreateComputeBufferID(), b = device->CreateComputeBufferID(), c = device->CreateComputeBufferID();
    for (int id : {a, b, c})
        device->CreateComputeBuffer(id, 16, 4, 0);
    const uint32_t one = 1, two = 2;
    // Counting starts once programs and buffers exist, so barriers from the setup cannot enter the
    // totals.
    Wrap<kGL_glMemoryBarrier, PFNGLMEMORYBARRIERPROC>(device->GL());
    ResetCounts();
    device->SetComputeUniform(fill, *Uniform(kernel, "scale"), 4, &one);
    WriteInto(fill, {{0, a}}, true);
    device->DispatchComputeProgram(fill, 1, 1, 1);
    device->SetComputeUniform(fill, *Uniform(kernel, "scale"), 4, &two);
    WriteInto(fill, {{0, b}}, true);
    device->DispatchComputeProgram(fill, 1, 1, 1);
    EXPECT_EQ(g_Calls[kGL_glMemoryBarrier], 0) << "the second dispatch reads nothing the first wrote";
    // Reads and writes are bound by separate calls. The second passes no read buffers, yet the sum
    // still needs a and b, so the test relies on the first call's bindings staying in place.
    WriteInto(sum, {{0, a}, {1, b}}, false);
    WriteInto(sum, {{2, c}}, true);
    device->DispatchComputeProgram(sum, 1, 1, 1);
    // One barrier covers the writes to both a and b. The count is checked before the readback, so
    // nothing the readback does can change it.
    EXPECT_EQ(g_Calls[kGL_glMemoryBarrier], 1);
    EXPECT_EQ(device->Barriers().LastIssuedBits() & GL_SHADER_STORAGE_BARRIER_BIT, static_cast<GLbitfield>(GL_SHADER_STORAGE_BARRIER_BIT));
    std::vector<uint32_t> values(16);
    device->GetComputeBufferData(c, values.data(), values.size() * 4);
    // Element 5 is 12 from a plus 17 from b, which makes 29.
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(values[i], (i * 1 + 7) + (i * 2 + 7)) << i;
    device->DestroyComputeProgram(fill);
    device->DestroyComputeProgram(sum);
}

TEST_F(GLESComputeTest, RandomWriteSlotsRefuseIndicesOutsideTheEight)
{
    CreateDevice();
    LogCapture log;
    // Valid slots are 0 to 7, so 8 and -1 are the nearest indices outside on either side.
    device->SetRandomWriteTargetTexture(8, 5);
    device->SetRandomWriteTargetBuffer(-1, 5);
    EXPECT_TRUE(log.ExpectMessages({"Random write target index out of bounds", "Random write target index out of bounds"}));
    EXPECT_FALSE(device->HasRandomWriteTargets());
    // The test creates no buffer with id 5; naming a nonzero id in a valid slot is enough for the
    // slot to count as set.
    device->SetRandomWriteTargetBuffer(3, 5);
    EXPECT_TRUE(device->HasRandomWriteTargets());
    device->ClearRandomWriteTargets();
    EXPECT_FALSE(device->HasRandomWriteTargets());
}

TEST_F(GLESComputeTest, WithoutComputeNothingIsCreated)
{
    if (renderer != kGfxRendererOpenGLES3x)
        GTEST_SKIP();
    CreateDevice();   // level 2: ES 3.0
    ASSERT_FALSE(GetGfxDeviceCaps().hasCompute);
    EXPECT_EQ(Program(kPatternKernel), nullptr);
    const uint32_t sizes[2] = {16, 32};
    // Starting from -1 shows that the call itself writes 0 into each id when it creates nothing.
    int ids[2] = {-1, -1};
    device->CreateComputeConstantBuffers(2, sizes, ids);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 0);
}

TEST_F(GLESComputeTest, IndirectDrawsTakeTheirArgumentsFromAComputeBuffer)
{
    if (!CreateComputeDevice())
        GTEST_SKIP() << "no OpenGL ES 3.1 driver";
    ASSERT_TRUE(GetGfxDeviceCaps().hasDrawIndirect);
    // One screen-covering triangle from the vertex index alone.
    // Clockwise, the engine's front faces.
    GLuint program = LinkProgram("#version 300 es\n"
                                       "void main() { vec2 p = vec2(gl_VertexID == 2 ? 3.0 : -1.0, gl_VertexID == 1 ? 3.0 : -1.0);"
                                       " gl_Position = vec4(p, 0.0, 1.0); }\n",
                                       "#version 300 es\nprecision mediump float;\nout vec4 color;\nvoid main() { color = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    ASSERT_NE(program, 0u);
    GfxDeviceGLES& d = *device;
    const int args = d.CreateComputeBufferID();
    // Eight elements of 4 bytes make 32 bytes, room for two argument sets of 16 bytes each.
    d.CreateComputeBuffer(args, 8, 4, 0);
    // count, instances, first, reserved: the draw reads the second set, at byte 16.
    const uint32_t values[8] = {0, 0, 0, 0, 3, 1, 0, 0};
    d.SetComputeBufferData(args, values, sizeof(values));
    d.BeginFrame();
    d.Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    d.State().UseProgram(program);
    // Byte 16 is word 4, so the draw takes 3 vertices and 1 instance. The triangle covers the
    // centre pixel and turns it red.
    d.DrawProceduralIndirect(kPrimitiveTriangles, args, 16);
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), (std::array<int, 4>{255, 0, 0, 255}));
    // Back to blue, so a draw by either of the next two calls would show as red.
    d.Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    d.DrawProceduralIndirect(kPrimitiveTriangles, args, 0);   // a count of 0 draws nothing
    d.DrawProceduralIndirect(kPrimitiveTriangles, args + 100, 0);   // no such buffer
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), (std::array<int, 4>{0, 0, 255, 255}));
    // A direct draw with the same program still gives red, so the blue above came from the
    // arguments and not from broken state.
    d.DrawProcedural(kPrimitiveTriangles, 3, 1);
    EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), (std::array<int, 4>{255, 0, 0, 255}));
    d.State().UseProgram(0);
    d.State().DeleteProgram(program);
    d.DestroyComputeBuffer(args);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESComputeTest, SamplerKindsBindOneSamplerObjectEachAndDrawsBindNone)
{
    if (!CreateComputeDevice())
        GTEST_SKIP() << "no OpenGL ES 3.1 driver";
    GfxDeviceGLES& d = *device;
    uint8_t white[4] = {255, 255, 255, 255};
    const TextureID tex = CreateNewTextureID();
    d.UploadTexture2D(tex, kTexDim2D, white, 4, 1, 1, 4, 1, 0, 0);
    // GL_SAMPLER_BINDING answers for the active unit, so the unit is switched for the query and
    // unit 0 made active again afterwards.
    auto samplerOn = [](int unit) {
        GLint name = 0;
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_SAMPLER_BINDING, &name);
        glActiveTexture(GL_TEXTURE0);
        return static_cast<GLuint>(name);
    };
    Wrap<kGL_glGenSamplers, PFNGLGENSAMPLERSPROC>(d.GL());
    ResetCounts();
    ComputeResourceBindings::Texture textures[2];
    textures[0].texture = textures[1].texture = tex;
    textures[0].unit = 2;
    textures[1].unit = 3;
    textures[0].samplerKind = textures[1].samplerKind = 1;   // bilinear, clamp
    // The struct points at the textures array, so the later change of samplerKind reaches the
    // second update without refilling it.
    ComputeResourceBindings resources;
    resources.textures = textures;
    resources.textureCount = 2;
    d.UpdateComputeResources(resources);
    EXPECT_EQ(g_Calls[kGL_glGenSamplers], 1) << "one object per kind";
    const GLuint sampler = samplerOn(2);
    ASSERT_NE(sampler, 0u);
    EXPECT_EQ(samplerOn(3), sampler);
    GLint filter = 0, wrap = 0;
    glGetSamplerParameteriv(sampler, GL_TEXTURE_MIN_FILTER, &filter);
    glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(filter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    textures[1].samplerKind = 2;   // point, repeat
    d.UpdateComputeResources(resources);
    // Kind 1 on unit 2 reuses its object and only kind 2 needs a new one, so the total goes from 1
    // to 2.
    EXPECT_EQ(g_Calls[kGL_glGenSamplers], 2);
    glGetSamplerParameteriv(samplerOn(3), GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    // Textures for drawing use their own parameters: the unit loses its sampler object.
    GfxTextureParam param;
    param.unit = 2;
    param.textureID = tex;
    // Only unit 2 is named in this call, so unit 3 keeps the sampler object from the compute
    // bindings.
    d.SetTextures(kShaderStageFragment, 1, &param);
    EXPECT_EQ(samplerOn(2), 0u);
    EXPECT_NE(samplerOn(3), 0u);
    d.DeleteTexture(tex);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
