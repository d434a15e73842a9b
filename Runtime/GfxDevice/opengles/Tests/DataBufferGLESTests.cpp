// The OpenGL ES buffer pool and constant buffers on the headless driver:
// reuse within 50 % waste, buffers the GPU may still read wait on the pending
// list until their frame is done, and constant-buffer values mark a record
// dirty only when they change.
#include "Runtime/GfxDevice/opengles/Tests/GLESDeviceFixture.h"

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

using namespace glestest;

TEST_F(GLESDeviceTest, PooledBuffersAreReusedWithinHalfAgainTheirSize)
{
    CreateDevice();
    BufferManagerGLES& pool = BufferManagerGLES::Get();
    DataBufferGLES* a = pool.AcquireBuffer(1400, kBufferUsageCompute, false);
    DataBufferGLES* b = pool.AcquireBuffer(2000, kBufferUsageCompute, false);
    pool.ReleaseBuffer(a);
    pool.ReleaseBuffer(b);
    EXPECT_EQ(pool.PooledCount(kBufferUsageCompute), 2u);
    EXPECT_EQ(pool.AcquireBuffer(1000, kBufferUsageCompute, false), a);
    DataBufferGLES* fresh = pool.AcquireBuffer(1000, kBufferUsageCompute, false);
    EXPECT_NE(fresh, b) << "2000 bytes is more than half again 1000";
    EXPECT_EQ(fresh->GetSize(), 1000u);

    // One used this frame waits until a later frame's fence (or four frames) have passed.
    a->Upload(0, a->GetSize(), std::vector<uint8_t>(a->GetSize(), 1).data());
    a->MarkUsed();
    pool.ReleaseBuffer(a);
    EXPECT_EQ(pool.PendingCount(), 1u);
    for (int frame = 0; frame < 8 && pool.PendingCount() != 0; ++frame)
    {
        glFinish();
        pool.AdvanceFrame();
    }
    EXPECT_EQ(pool.PendingCount(), 0u);
    pool.ReleaseBuffer(fresh);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLESDeviceTest, ConstantBufferValuesMarkTheirRecordOnlyWhenTheyChange)
{
    CreateDevice();
    if (device->GetContextLevel() == 1)
        GTEST_SKIP() << "uniform buffers need OpenGL ES 3";
    ConstantBuffersGLES& cbs = device->ConstantBuffers();
    const float init[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    device->UpdateConstantBuffer(42, sizeof(init), init);
    const int index = cbs.FindAndBind(42, 1, sizeof(init));
    ASSERT_GE(index, 0);
    EXPECT_EQ(cbs.FindAndBind(42, -1, 16), -1) << "the size is part of the key";
    cbs.UploadDirty();
    EXPECT_FALSE(cbs.IsDirty(index));
    const float same = 3;
    cbs.SetValue(index, 8, &same, 4);
    EXPECT_FALSE(cbs.IsDirty(index));
    const float other = 30;
    cbs.SetValue(index, 8, &other, 4);
    EXPECT_TRUE(cbs.IsDirty(index));
    cbs.SetValue(index, 30, &other, 4);   // past the end: ignored
    cbs.UploadDirty();
    GLint bound = 0;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 1, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), cbs.Buffer(index)->GetBuffer());
    float back[8] = {};
    glBindBuffer(GL_COPY_READ_BUFFER, cbs.Buffer(index)->GetBuffer());
    const void* p = glMapBufferRange(GL_COPY_READ_BUFFER, 0, sizeof(back), GL_MAP_READ_BIT);
    ASSERT_NE(p, nullptr);
    std::memcpy(back, p, sizeof(back));
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    EXPECT_EQ(back[2], 30.0f);
    EXPECT_EQ(back[7], 8.0f);

    // Updated every frame while the GPU may still read it, the record moves to another buffer.
    DataBufferGLES* first = cbs.Buffer(index);
    first->MarkUsed();
    cbs.SetValue(index, 0, &other, 4);
    cbs.UploadDirty();
    EXPECT_NE(cbs.Buffer(index), first);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
