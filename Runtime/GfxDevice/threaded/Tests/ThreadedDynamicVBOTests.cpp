// The recording device's dynamic vertex buffer: chunks staged on the calling
// thread, sent whole through the stream, filled into a real chunk of exactly
// the used size by the worker and drawn by a second command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/threaded/Tests/ThreadedTestDevices.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Testing/LogCapture.h"

using namespace threadedtest;

// The request is for 100 vertices but the release names 3, so the logged chunk size shows which of
// the two counts reached the real device.
TEST_F(RecordingDeviceTest, AChunkIsStagedSentWholeAndDrawn)
{
    Make(true);
    // Clearing the log only after a sync keeps lines from device creation out of the final
    // comparison, and the worker is not writing to the log while it is cleared.
    Synced();
    real->ClearLog();
    DynamicVBO& vbo = client->GetDynamicVBO();
    ASSERT_NE(dynamic_cast<ThreadedDynamicVBO*>(&vbo), nullptr);
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(12, 100, 0, kPrimitiveTriangles, chunk));
    EXPECT_EQ(chunk.indexData, nullptr) << "no indices asked for, no index pointer";
    float* v = static_cast<float*>(chunk.vertexData);
    for (int i = 0; i < 9; ++i)
        v[i] = float(i);
    vbo.ReleaseChunk(chunk, 3, 0);
    ChannelAssignments channels;
    vbo.DrawChunk(chunk, channels, 1, nullptr);
    // A chunk with no vertices: nothing sent, nothing drawn, the staging gone all the same.
    ASSERT_TRUE(vbo.GetChunk(12, 10, 6, kPrimitiveTriangles, chunk));
    vbo.ReleaseChunk(chunk, 0, 0);
    EXPECT_EQ(static_cast<ThreadedDynamicVBO&>(vbo).GetStagingCapacity(), 0u);
    vbo.DrawChunk(chunk, channels, 1, nullptr);
    // The second chunk must add no line, so the one get, release and draw of the first chunk are
    // the whole list. The sync also makes it fine to read the real buffer's bytes below from this
    // thread.
    EXPECT_EQ(Synced(), (std::vector<std::string>{"DynamicVBO.GetChunk stride=12 vertices=3 indices=0 topology=0", "DynamicVBO.ReleaseChunk vertices=3 indices=0",
                                                   "DynamicVBO.DrawChunk vertices=3 indices=0 topology=0 channels=0x1 inputs=0x0"}));
    const LoggingDynamicVBO* logged = real->GetLoggingDynamicVBO();
    std::vector<float> arrived(9);
    // 3 vertices of 12 bytes are 36 bytes, which is nine floats.
    std::memcpy(arrived.data(), logged->vertices.data(), 36);
    EXPECT_EQ(arrived, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// 10000 vertices of 48 bytes are 480000 bytes. 117 full pieces of 4096 bytes cover 479232, and the
// 118th carries the remaining 768.
TEST(ThreadedDynamicVBO, TenThousandVerticesOfStride48CrossIn118PiecesTheLast768Bytes)
{
    PumpedClient p;
    DynamicVBO& vbo = p.client->GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(48, 10000, 0, kPrimitiveTriangles, chunk));
    std::vector<uint8_t> bytes(480000);
    // The pattern repeats every 251 bytes, which does not divide 4096, so neighbouring pieces
    // start differently: piece 0 with 0, piece 1 with 80. A piece repeated or swapped with its
    // neighbour would fail the comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i % 251);
    std::memcpy(chunk.vertexData, bytes.data(), bytes.size());
    vbo.ReleaseChunk(chunk, 10000, 0);   // the staging is gone after this
    // Code, then the 40-byte record at 8 (its chunk handle is 8-aligned), the size, then the pieces.
    EXPECT_EQ(p.Word(0), uint32_t(kGfxCmd_DynamicVBOReleaseChunk));
    EXPECT_EQ(p.Word(4), 48u);
    EXPECT_EQ(p.Word(8), 10000u);
    size_t at = 48;
    EXPECT_EQ(p.Word(at), 480000u);
    at += 4;
    int pieces = 0;
    uint32_t last = 0;
    // The ring is read straight ahead from its start, which works because nothing has been pumped
    // and the stream is fresh. Each piece, the short last one included, is followed by a 4-byte
    // marker.
    for (uint32_t left = 480000; left > 0; ++pieces)
    {
        last = std::min<uint32_t>(left, 4096);
        ASSERT_EQ(std::memcmp(p.Ring() + at, bytes.data() + (480000 - left), last), 0) << "piece " << pieces;
        at += last;
        ASSERT_EQ(p.Word(at), 1234u) << "marker after piece " << pieces;
        at += 4;
        left -= last;
    }
    EXPECT_EQ(pieces, 118);
    EXPECT_EQ(last, 768u);
    // The record, the size and all 118 pieces belong to a single command, so one pump must consume
    // them all.
    p.Pump(1);
    const LoggingDynamicVBO* logged = p.real->GetLoggingDynamicVBO();
    ASSERT_EQ(logged->vertexCount, 10000u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), logged->vertices.begin()));
}

TEST(ThreadedDynamicVBO, OnAnInvalidDeviceTheChunkIsConsumedAndNotDrawn)
{
    PumpedClient p;
    p.real->valid = false;
    DynamicVBO& vbo = p.client->GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(16, 300, 6, kPrimitiveTriangles, chunk));
    std::memset(chunk.vertexData, 1, 16 * 300);
    vbo.ReleaseChunk(chunk, 300, 6);
    vbo.DrawChunk(chunk, ChannelAssignments(), 1, nullptr);
    p.client->SetStateValue(8);
    p.client->Submit();
    // The three commands are the release, the draw and the state change. The state change can only
    // arrive as 8 if the release has read its vertex and index data off the stream first; leftover
    // bytes would be taken for the next command.
    p.Pump(3);
    EXPECT_EQ(p.real->log, (std::vector<std::string>{"SetStateValue 8"}));
}

TEST_F(RecordingDeviceTest, WithoutAThreadTheChunksGoToTheRealBufferAtOnce)
{
    Make(false);
    DynamicVBO& vbo = client->GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 6, kPrimitiveTriangles, chunk));
    // The pointer handed out is the real buffer's own memory, so there is no staging copy and the
    // log can be checked without a sync.
    EXPECT_EQ(chunk.vertexData, real->GetLoggingDynamicVBO()->vertices.data());
    vbo.ReleaseChunk(chunk, 4, 6);
    EXPECT_EQ(real->Calls("DynamicVBO.ReleaseChunk"), (std::vector<std::string>{"DynamicVBO.ReleaseChunk vertices=4 indices=6"}));
}

TEST_F(RecordingDeviceTest, AChunkReleasedWithMoreThanItHoldsIsRefusedAndNotDrawn)
{
    Make(true);
    Synced();
    real->ClearLog();
    DynamicVBO& vbo = client->GetDynamicVBO();
    ChannelAssignments channels;
    // Eleven vertices of a ten-vertex chunk; seven indices of six.
    const uint32_t cases[][2] = {{11, 6}, {3, 7}};
    for (const auto& c : cases)
    {
        // A fresh capture for each case means that each refused release has to produce its own
        // message.
        LogCapture log;
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(12, 10, 6, kPrimitiveTriangles, chunk));
        vbo.ReleaseChunk(chunk, c[0], c[1]);
        vbo.DrawChunk(chunk, channels, 1, nullptr);
        EXPECT_TRUE(log.ExpectMessages({"DynamicVBO: a chunk was released with more vertices or indices than it holds; it is not drawn"}));
    }
    EXPECT_EQ(Synced(), std::vector<std::string>{});
}
