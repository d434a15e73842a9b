// The recording device in front of the real OpenGL ES device, its worker
// thread taking the GL context over: a frame drawn through it is the same,
// pixel for pixel, as the frame drawn on the device directly.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

using namespace glestest;

namespace
{
    // Both stages in one source; the VERTEX and FRAGMENT macros select one when it is compiled.
    // The result is texture times tint, so a white tint leaves the texel's colour unchanged.
    const char kShader[] = R"(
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
varying vec2 uv;
void main() { gl_FragColor = texture2D(_MainTex, uv) * _Tint; }
#endif
)";

    // Answers whatever name it is asked for with the same tint and the same texture, which is
    // enough for a shader with one of each.
    struct Sheet : ShaderPropertyLookup
    {
        float tint[4] = {1, 1, 1, 1};
        TextureID texture = 0;
        Value FindValue(int, int32_t) const override
        {
            Value v;
            // Points into this object, so the sheet must outlive the use of the returned value.
            v.data = tint;
            v.count = 1;
            v.source = kPropertyFromSheet;
            return v;
        }
        Texture FindTexture(int32_t, int) const override
        {
            Texture t;
            t.textureID = texture;
            t.source = kPropertyFromSheet;
            return t;
        }
        Value FindBuffer(int32_t) const override { return Value(); }
    };

    // The context hooks are lambdas without captures, so they reach the context through this
    // variable. It must be set before a device that calls the hooks is made.
    pal::GLContext* s_Context = nullptr;

    class RecordingDeviceOnGLES : public GLESDeviceTest
    {
    };

    // A 1x1 texture on a quad over the middle of a cleared frame; the whole frame read back.
    std::vector<uint8_t> DrawFrame(GfxDevice& d, int width, int height)
    {
        GpuProgramParameters params;
        ChannelAssignments channels;
        // Creating the program fills channels and params through these pointers. Both are used
        // below, so the creation has to be complete when the call returns, on the threaded device
        // too.
        GpuProgramCreationOutput output{&channels, &params, "threaded"};
        GpuProgram* program = d.CreateGpuProgram(kShaderGpuProgramGLES, kShader, &output);
        EXPECT_NE(program, nullptr);
        if (!program)
            return {};
        Sheet sheet;
        sheet.texture = 900;
        const uint8_t texel[4] = {255, 128, 0, 255};
        d.UploadTexture2D(sheet.texture, kTexDim2D, texel, sizeof(texel), 1, 1, 4, 1, 0, 0);
        d.SetTextureParams(sheet.texture, kTexDim2D, 0, 1, 1, 0.0f, false, 0);
        // Five floats per vertex, 20 bytes: the position at offset 0 and the texture coordinate at
        // 12, as the layout below says. With identity matrices the quad covers -0.5 to 0.5, the
        // middle half of the frame in both directions.
        const float vertices[] = {-0.5f, -0.5f, 0, 0, 0, 0.5f, -0.5f, 0, 1, 0, 0.5f, 0.5f, 0, 1, 1, -0.5f, 0.5f, 0, 0, 1};
        // Both triangles wind clockwise on screen and share the diagonal from vertex 0 to vertex
        // 2.
        const uint16_t indices[] = {0, 2, 1, 0, 3, 2};
        VertexBuffer* vb = d.CreateVertexBuffer();
        IndexBuffer* ib = d.CreateIndexBuffer();
        d.UpdateBuffer(vb, GfxBuffer::kStatic, 0, sizeof(vertices), vertices, 0);
        d.UpdateBuffer(ib, GfxBuffer::kStatic, 0, sizeof(indices), indices, 0);
        ChannelLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelTexCoord0] = {0, 12, kChannelFormatFloat, 2};
        VertexStreamSource stream{vb, 20};
        DrawBuffersRange range;
        range.indexCount = 6;
        range.vertexCount = 4;
        std::vector<uint8_t> values;
        // Packs the sheet's values in the layout that the created program put into params, so it
        // can only come after the creation.
        params.PrepareValues(sheet, values);
        GpuProgram* programs[kShaderStageCount] = {program};
        const GpuProgramParameters* paramSets[kShaderStageCount] = {&params};
        const uint8_t* blocks[kShaderStageCount] = {values.data()};

        d.SetViewMatrix(Matrix4x4f::identity);
        d.SetProjectionMatrix(Matrix4x4f::identity);
        d.SetWorldMatrix(Matrix4x4f::identity);
        d.BeginFrame();
        d.Clear(kGfxClearAll, ColorRGBAf(0.2f, 0.4f, 0.6f, 1), 1.0f, 0);
        // The call belongs to the threadable interface. Both devices must implement it, as a
        // failed cast to a reference throws.
        dynamic_cast<GfxThreadableDevice&>(d).SetShadersThreadable(programs, paramSets, blocks);
        d.DrawBuffers(ib, &stream, 1, &range, 1, d.GetVertexDeclaration(layout), channels);
        // Four bytes per pixel; the cast makes the product a size_t before it can overflow an int.
        std::vector<uint8_t> frame(size_t(width) * height * 4);
        // Read before the frame is presented, because the back buffer need not keep its contents
        // afterwards. The recording device has to wait for its worker here, since frame must be
        // filled on return.
        EXPECT_TRUE(d.CaptureScreenshot(0, 0, width, height, frame.data()));
        d.EndFrame();
        d.PresentFrame();
        d.DeleteBuffer(vb);
        d.DeleteBuffer(ib);
        d.DeleteTexture(sheet.texture);
        d.DestroyGpuProgram(program);
        return frame;
    }
}

TEST_F(RecordingDeviceOnGLES, AFrameThroughTheThreadedRecordingDeviceEqualsTheDirectFrame)
{
    CreateDevice();
    SetGfxDevice(device.get());   // programs are made for the renderer of the process's device
    const std::vector<uint8_t> direct = DrawFrame(*device, kWidth, kHeight);
    SetGfxDevice(nullptr);
    // The direct device has to be gone before the threaded one takes over the same context.
    device.reset();
    ASSERT_FALSE(direct.empty());
    // Worked out by hand: the clear colour at a corner, the texel itself in the middle.
    const auto at = [&](const std::vector<uint8_t>& f, int x, int y) {
        // Rows are kWidth pixels of four bytes with no padding, so pixel (1, 1) starts at byte
        // (kWidth + 1) * 4.
        const uint8_t* p = &f[(size_t(y) * kWidth + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(direct, kWidth / 2, kHeight / 2), (std::array<int, 4>{255, 128, 0, 255}));
    // Pixel (1, 1) lies outside the quad. The clear colour 0.2, 0.4, 0.6 times 255 is 51, 102,
    // 153, with one step allowed for rounding.
    const std::array<int, 4> clear = at(direct, 1, 1);
    EXPECT_NEAR(clear[0], 51, 1);
    EXPECT_NEAR(clear[1], 102, 1);
    EXPECT_NEAR(clear[2], 153, 1);

    // The worker takes the context on its thread; the creating thread gives it up.
    s_Context = context.get();
    GfxDeviceGLESHooks& gles = GetGfxDeviceGLESHooks();
    // A context is current on one thread at a time, so the thread that gives the device up must
    // release it before the other can make it current.
    gles.makeMainContextCurrent = [](int) { return pal::GLContext::SetCurrent(s_Context); };
    gles.releaseContext = [] { pal::GLContext::SetCurrent(nullptr); };
    GfxDeviceHooks& hooks = GetGfxDeviceHooks();
    // A copy, while hooks is a reference to the process's own set: the factory changed below is
    // put back from it after the client is gone.
    const GfxDeviceHooks saved = hooks;
    hooks.createGLESDevice = [](int renderer) { return CreateGfxDeviceGLES(renderer); };
    InstallRecordingGfxDevice();
    ::testing::internal::CaptureStdout();
    GfxDevice* client = CreateClientGfxDevice(renderer, kGfxCreateThreaded);
    // The captured output is shown only if no device was made.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(client, nullptr) << printed;
    EXPECT_TRUE(static_cast<GfxDeviceClient*>(client)->GetWorker().IsThreaded());
    const std::vector<uint8_t> threaded = DrawFrame(*client, kWidth, kHeight);
    delete client;   // the worker gives the context back to this thread for the device's end
    hooks = saved;
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    // The worker had the context until the client was deleted; this thread needs it current again
    // for what the fixture still does with it.
    pal::GLContext::SetCurrent(context.get());
    ASSERT_EQ(threaded.size(), direct.size());
    // Compared as a bool, so a difference prints this message and not the contents of the two
    // frames.
    EXPECT_TRUE(threaded == direct) << "the threaded frame differs from the direct one";
}
