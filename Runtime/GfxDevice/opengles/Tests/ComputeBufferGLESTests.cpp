// Compute buffer objects over the OpenGL ES device: whole elements are
// uploaded, counter copies need an append or counter buffer, and a released
// buffer ignores every later call.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

#include <vector>

#include "Runtime/Graphics/ComputeBuffer.h"

using namespace glestest;

namespace
{
    // The device the engine-side objects reach through GetGfxDevice, for one test.
    struct AsMainDevice
    {
        explicit AsMainDevice(GfxDevice* device) { SetGfxDevice(device); }
        ~AsMainDevice() { SetGfxDevice(nullptr); }
    };
}

TEST_F(GLESDeviceTest, ComputeBuffersUploadWholeElementsAndIgnoreCallsOnceReleased)
{
    if (renderer != kGfxRendererOpenGLES3x)
        GTEST_SKIP() << "compute needs OpenGL ES 3.1";
    GetGfxDeviceHooks().selectedRenderingAPI = [] { return 4; };
    CreateDevice();
    if (!GetGfxDeviceCaps().hasCompute)
        GTEST_SKIP() << "compute needs OpenGL ES 3.1";
    AsMainDevice main(device.get());
    const size_t listed = ComputeBuffer::LiveCount();
    ComputeBuffer plain(10, 16, 0);
    ComputeBuffer counter(4, 4, 2);
    EXPECT_EQ(ComputeBuffer::LiveCount(), listed + 2);
    EXPECT_EQ(ComputeBuffer::First(), &counter) << "newest first";

    std::vector<uint8_t> bytes(500), back(160);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    struct Case
    {
        size_t given, uploaded;
    };
    for (const Case c : {Case{170, 160}, Case{500, 160}, Case{100, 96}})
    {
        SCOPED_TRACE(c.given);
        std::vector<uint8_t> zero(160, 0);
        device->SetComputeBufferData(plain.GetDeviceID(), zero.data(), zero.size());
        plain.SetData(bytes.data(), c.given);
        device->GetComputeBufferData(plain.GetDeviceID(), back.data(), back.size());
        for (size_t i = 0; i < back.size(); ++i)
            ASSERT_EQ(back[i], i < c.uploaded ? bytes[i] : 0) << i;
    }

    // A plain buffer has no counter to copy: the destination keeps its contents.
    ComputeBuffer::CopyCount(&plain, &counter, 0);
    uint32_t words[4] = {9, 9, 9, 9};
    device->SetComputeBufferData(counter.GetDeviceID(), words, sizeof(words));
    ComputeBuffer::CopyCount(&plain, &counter, 0);
    device->GetComputeBufferData(counter.GetDeviceID(), words, sizeof(words));
    EXPECT_EQ(words[0], 9u);

    plain.Release();
    EXPECT_FALSE(plain.IsLive());
    EXPECT_EQ(ComputeBuffer::LiveCount(), listed + 1);
    plain.SetData(bytes.data(), 160);   // ignored
    plain.Release();                    // twice is harmless
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
