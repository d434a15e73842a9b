// The mesh-node batcher on the logging device: static batches merged up to
// the index limit, small meshes dynamically batched, the rest drawn alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/GfxDevice/MeshNodeBatcher.h"

namespace
{
    // Keeps the vertex and index storage that its batch data points into, along with the two
    // buffers. A mesh must therefore outlive the run that draws it, and a copy would still point
    // into the mesh it was copied from.
    struct Mesh
    {
        MeshBatchData data;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        LoggingVertexBuffer vb;
        LoggingIndexBuffer ib;

        // Positions and one UV channel (format, dimension) per vertex.
        Mesh(uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType topology = kPrimitiveTriangles, uint8_t uvFormat = kChannelFormatFloat,
             uint8_t uvDim = 2)
        {
            data.layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
            data.layout.channels[kShaderChannelTexCoord0] = {0, 12, uvFormat, uvDim};
            // Fixed at 12 bytes of position plus 8 for two float coordinates. A smaller UV format
            // leaves a gap at the end of each vertex, so the stride stays the same and only the
            // format differs.
            data.stride = 20;
            vertices.assign(static_cast<size_t>(vertexCount) * 20, 0);
            // Wraps round to stay within the vertices: 6 indices over 4 vertices are 0, 1, 2, 3,
            // 0, 1. The vertex count must not be 0 when there are indices.
            for (uint32_t i = 0; i < indexCount; ++i)
                indices.push_back(static_cast<uint16_t>(i % vertexCount));
            data.vertices = vertices.data();
            data.vertexCount = vertexCount;
            data.indices = indices.data();
            data.subMeshes.push_back({0, indexCount, topology, 0, vertexCount});
            data.vertexBuffer = &vb;
            data.indexBuffer = &ib;
        }
    };

    // The batcher draws through a plain function pointer that can't carry the fixture, so the
    // callback finds the current test's list here. SetUp must set it before anything is drawn.
    std::vector<std::string>* g_Drawn = nullptr;
    void DrawAlone(GfxDevice&, const MeshRenderNode*, uint32_t nodeIndex, const MeshBatchPass&, int subMesh)
    {
        g_Drawn->push_back("node " + std::to_string(nodeIndex) + " sub " + std::to_string(subMesh));
    }

    class MeshBatcher : public ::testing::Test
    {
    protected:
        void SetUp() override { g_Drawn = &drawn; }
        // Builds one node and one item per mesh, all sharing one static batch id. The nodes are
        // rebuilt on each call, but the drawn list and the device's counts carry over, so a test
        // that calls this repeatedly clears the list itself.
        void Run(std::vector<const Mesh*> meshes, uint32_t channelMask, uint32_t staticBatch = 0, bool dynamic = true)
        {
            nodes.clear();
            items.clear();
            for (size_t i = 0; i < meshes.size(); ++i)
            {
                MeshRenderNode n;
                n.mesh = &meshes[i]->data;
                n.staticBatchId = staticBatch;
                n.render = &DrawAlone;
                nodes.push_back(n);
                items.push_back({static_cast<uint32_t>(i), 0});
            }
            MeshBatchPass pass;
            pass.channelMask = channelMask;
            RenderMeshNodes(device, nodes.data(), items.data(), static_cast<int>(items.size()), dynamic, pass);
        }
        LoggingGfxDevice device;
        std::vector<MeshRenderNode> nodes;
        std::vector<MeshBatchItem> items;
        std::vector<std::string> drawn;
    };

    const uint32_t kPositionUV = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
}

TEST_F(MeshBatcher, StaticBatchRunsAreMergedUpToTheIndexLimit)
{
    // Two runs of 20000 indices make 40000 and fit in one draw; the third would make 60000 and
    // starts another. That gives ranges 0 and 1, then 0 again: two draw calls for three batches.
    Mesh shared(1000, 20000);
    Run({&shared, &shared, &shared}, kPositionUV, 7);
    const auto draws = device.Calls("DrawBuffers");
    ASSERT_EQ(draws.size(), 3u);   // one line per range
    // Compares 24 characters, just enough to cover the range number, which restarts at 0 with each
    // new draw.
    EXPECT_EQ(draws[0].substr(0, 24), "DrawBuffers range=0 topo");
    EXPECT_EQ(draws[1].substr(0, 24), "DrawBuffers range=1 topo");
    EXPECT_EQ(draws[2].substr(0, 24), "DrawBuffers range=0 topo");
    EXPECT_EQ(device.GetFrameStats().drawCalls, 2);
    EXPECT_EQ(device.GetFrameStats().batches, 3);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(MeshBatcher, SmallMeshesAreDynamicallyBatchedIntoOneDraw)
{
    Mesh a(4, 6), b(3, 3);
    Run({&a, &b}, kPositionUV);
    EXPECT_TRUE(drawn.empty());
    const GfxDeviceStats& s = device.GetFrameStats();
    EXPECT_EQ(s.dynamicBatches, 1);
    EXPECT_EQ(s.dynamicBatchedDrawCalls, 2);
    // 4 + 3 vertices, and (6 + 3) / 3 = 3 triangles.
    EXPECT_EQ(s.dynamicBatchedVertices, 7);
    EXPECT_EQ(s.dynamicBatchedTriangles, 3);
    // The second mesh's indices follow the first mesh's vertices.
    const auto& vbo = *device.GetLoggingDynamicVBO();
    ASSERT_EQ(vbo.indexCount, 9u);
    // The second mesh's indices 0 to 2 move up by the first mesh's 4 vertices and become 4 to 6.
    // Without that they would pick vertices of the first mesh.
    EXPECT_EQ(vbo.indices[6], 4);
    EXPECT_EQ(vbo.indices[8], 6);
}

TEST_F(MeshBatcher, MeshesOutsideTheLimitsOrWithOtherFormatsAreDrawnAlone)
{
    struct Case
    {
        const char* what;
        std::vector<const Mesh*> meshes;
        uint32_t channelMask;
        // How many nodes came back through their own draw callback. 0 means the whole run was
        // merged.
        size_t drawnAlone;
    };
    // The pair with 300 vertices merges when the pass asks for two channels, 300 x 2 = 600, and is
    // refused when it asks for four, 1200. One vertex more is refused even with two channels.
    Mesh small(4, 6), big(301, 6), three(300, 6), halfUV(4, 6, kPrimitiveTriangles, kChannelFormatFloat16, 2), lines(4, 4, kPrimitiveLineStrip);
    const uint32_t fourChannels = kPositionUV | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor);
    const Case cases[] = {
        {"301 vertices", {&big, &big}, kPositionUV, 2},
        {"300 vertices x 4 channels", {&three, &three}, fourChannels, 2},
        {"300 vertices x 2 channels", {&three, &three}, kPositionUV, 0},
        {"uv formats differ", {&small, &halfUV}, kPositionUV, 2},
        {"a run of one", {&small}, kPositionUV, 1},
        {"line strips", {&lines, &lines}, kPositionUV, 2},
    };
    for (const Case& c : cases)
    {
        drawn.clear();
        Run(c.meshes, c.channelMask);
        EXPECT_EQ(drawn.size(), c.drawnAlone) << c.what;
    }
    drawn.clear();
    // The same kind of mesh, but with the switch off each node goes to its own callback.
    Run({&small, &small}, kPositionUV, 0, false);   // dynamic batching not allowed
    EXPECT_EQ(drawn.size(), 2u);
}

TEST(MeshLayoutBatchable, FloatPositionsAndFourByteTexCoords)
{
    ChannelLayout l;
    l.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    // Two half floats are 4 bytes, which passes. The single half added next brings the total to 6,
    // which doesn't.
    l.channels[kShaderChannelTexCoord0] = {0, 12, kChannelFormatFloat16, 2};
    EXPECT_TRUE(IsMeshLayoutBatchable(l));
    l.channels[kShaderChannelTexCoord1] = {0, 16, kChannelFormatFloat16, 1};
    EXPECT_FALSE(IsMeshLayoutBatchable(l));   // 6 bytes of texture coordinates
    // Puts the second coordinate set back to an empty channel, so the byte normal is the only
    // thing left that can make the layout fail.
    l.channels[kShaderChannelTexCoord1] = ChannelLayout::Channel();
    l.channels[kShaderChannelNormal] = {0, 16, kChannelFormatByte, 4};
    EXPECT_FALSE(IsMeshLayoutBatchable(l));
}

TEST(MeshBatchVertices, SpriteVerticesAreTransformedWithColourAndRebasedIndices)
{
    const float source[2][5] = {{1, 2, 3, 0.25f, 0.5f}, {0, 0, 0, 1, 1}};
    const uint16_t indices[3] = {0, 1, 0};
    Matrix4x4f m = Matrix4x4f(Matrix4x4f::IdentityTag{});
    m.SetTranslate(Vector3f(10, 0, 0));
    // Sized for the wider of the two calls, 52 bytes per vertex; the first call fills only 48
    // bytes in total.
    uint8_t vertices[2 * 52];
    uint16_t outIndices[3];
    uint8_t* v = vertices;
    uint16_t* i = outIndices;
    // Both output pointers are moved past what was written. Each 20-byte source vertex grows to 24
    // as a 4-byte colour goes in between position and UV, so x becomes 1 + 10 = 11 and the UV
    // starts at byte 16. The base of 5 turns index 1 into 6.
    AppendBatchVertices(v, i, 0, reinterpret_cast<const uint8_t*>(source), m, 2, indices, 3, 0xFF00FF00u, 5);
    EXPECT_EQ(v - vertices, 48);
    EXPECT_EQ(i - outIndices, 3);
    float p[3], uv[2];
    uint32_t color;
    std::memcpy(p, vertices, 12);
    std::memcpy(&color, vertices + 12, 4);
    std::memcpy(uv, vertices + 16, 8);
    EXPECT_EQ(p[0], 11.0f);
    EXPECT_EQ(color, 0xFF00FF00u);
    EXPECT_EQ(uv[1], 0.5f);
    EXPECT_EQ(outIndices[1], 6);
    // Only the vertex pointer is rewound. The index pointer already stands at the end of its
    // array, which works because the next call passes an index count of 0.
    v = vertices;
    AppendBatchVertices(v, i, 0x82, reinterpret_cast<const uint8_t*>(source), m, 2, indices, 0, 0, 0);
    EXPECT_EQ(v - vertices, 104);
}
