/*
 * Checks that mesh buffers held in SharedMeshRenderingData go back to the device exactly once, by
 * counting the calls the logging device records.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

TEST(SharedMeshRenderingData, ReleasesGiveBuffersBackOnceAndRepeatHarmlessly)
{
    LoggingGfxDevice device;
    SharedMeshRenderingData data;
    IndexBuffer* index = data.CreateIndexBuffer(device);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(data.CreateIndexBuffer(device), index) << "an existing index buffer is kept";
    data.vertexStreams[0].buffer = device.CreateVertexBuffer();
    data.vertexStreams[0].stride = 24;
    // Only a non-null marker: the test compares this pointer and never looks through it.
    MeshVertexFormat* const someFormat = reinterpret_cast<MeshVertexFormat*>(&data);
    data.vertexFormat = someFormat;
    EXPECT_EQ(device.Calls("CreateIndexBuffer").size(), 1u);

    // Stream 2 holds nothing: nothing goes back.
    data.ReleaseVertexStream(device, 2);
    data.ReleaseVertexStream(device, 7);
    EXPECT_TRUE(device.Calls("DeleteBuffer").empty());

    data.ReleaseAll(device);
    // The two deletions are the index buffer and the vertex buffer of stream 0; the format pointer
    // is cleared without a deletion.
    EXPECT_EQ(device.Calls("DeleteBuffer").size(), 2u);
    EXPECT_EQ(data.indexBuffer, nullptr);
    EXPECT_EQ(data.vertexStreams[0].buffer, nullptr);
    EXPECT_EQ(data.vertexStreams[0].stride, 0u);
    EXPECT_EQ(data.vertexFormat, nullptr);
    // The pointers are null by now, so the count has to stay at two.
    data.ReleaseAll(device);
    EXPECT_EQ(device.Calls("DeleteBuffer").size(), 2u);
}
