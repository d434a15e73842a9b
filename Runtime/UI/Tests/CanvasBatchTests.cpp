// Batch generation on hand-built entries: depth by overlap, merging into draw
// calls, the vertex limit of a draw call, clip rectangles, colours and the
// written geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/ThreadSharedObject.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Testing/TestJobSystem.h"
#include "Runtime/UI/CanvasBatch.h"
#include "Runtime/UI/UIClasses.h"

namespace
{
struct UIClassesEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        GetMemoryManager().ThreadInitialize(1024 * 1024);
        InitializeUIModuleClasses();
    }
};
[[maybe_unused]] ::testing::Environment* const s_UIEnvironment = ::testing::AddGlobalTestEnvironment(new UIClassesEnvironment);

bool AnyMaterial(int32_t id) { return id != 0; }

// A mesh block of quads: quad q spans (q, q) .. (q + 1, q + 1), white vertices, uv = position.
SharedMeshData* MakeQuads(int quads)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    for (int q = 0; q < quads; ++q)
    {
        for (int c = 0; c < 4; ++c)
        {
            const Vector3f p(float(q + (c == 1 || c == 2)), float(q + (c >= 2)), 0.0f);
            positions.push_back(p);
            colors.push_back(ColorRGBA32(255, 255, 255, 255));
            uvs.push_back(Vector2f(p.x, p.y));
        }
        for (int i : {0, 1, 2, 2, 3, 0})
            indices.push_back(uint16_t(q * 4 + i));
    }
    mesh->ResizeVertices(uint32_t(positions.size()), (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0));
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetColors32(colors.data(), colors.size());
    mesh->SetUVs(0, &uvs[0].x, 2, uvs.size());
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, Mesh::kSource16Bit);
    SharedMeshData* data = mesh->AcquireSharedMeshData();
    DestroyObject(mesh);
    return data;
}

struct Fixture : ::testing::Test
{
    void SetUp() override { mesh = MakeQuads(1); }
    void TearDown() override
    {
        Reset();
        mesh->Release();
    }
    // The entries let go of their mesh references before the next case.
    void Reset()
    {
        for (CanvasEntry& e : entries)
            e.SetMesh(nullptr);
        entries.clear();
        out.Clear();
    }
    // An image entry with the one-quad mesh placed at (x, y) and sized w x h.
    CanvasEntry& Add(int32_t material, int32_t texture, float x, float y, float w, float h, SharedMeshData* data = nullptr)
    {
        CanvasEntry e;
        e.SetMesh(data ? data : mesh);
        e.subMeshCount = 1;
        e.materials[0] = material;
        e.subMeshes[0] = e.mesh->m_SubMeshes[0];
        e.texture = texture;
        e.index = int32_t(entries.size());
        e.matrix = Matrix4x4f::identity;
        e.matrix.Get(0, 0) = w;
        e.matrix.Get(1, 1) = h;
        e.matrix.Get(0, 3) = x;
        e.matrix.Get(1, 3) = y;
        e.localBounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0));
        e.UpdateBounds();
        entries.push_back(e);
        return entries.back();
    }
    void Build(float alpha = 1.0f)
    {
        int v = 0, i = 0;
        for (const CanvasEntry& e : entries)
            for (int k = 0; k < e.subMeshCount; ++k)
                v += int(e.subMeshes[k].vertexCount), i += int(e.subMeshes[k].indexCount);
        CanvasBatchInfo info;
        info.minimumCellSize = 10;
        GenerateCanvasBatches(entries.data(), int(entries.size()), v, i, info, alpha, false, out, &AnyMaterial);
    }
    SharedMeshData* mesh = nullptr;
    std::vector<CanvasEntry> entries;
    CanvasBatchOutput out;
};

TEST_F(Fixture, OverlappingImagesOfOneMaterialMakeOneDrawCallAndATextBetweenThemThree)
{
    Add(1, 100, 0, 0, 50, 50);
    Add(1, 100, 25, 25, 50, 50);
    Build();
    ASSERT_EQ(out.batches.size(), 1u);
    EXPECT_EQ(out.drawCalls.size(), 1u);
    EXPECT_EQ(out.sortedDepths, (std::vector<int32_t>{0, 0}));

    // A text (another texture) over the first and under the second raises the second to depth 2.
    Reset();
    Add(1, 100, 0, 0, 50, 50);
    Add(1, 200, 10, 10, 60, 60);
    Add(1, 100, 25, 25, 50, 50);
    Build();
    EXPECT_EQ(out.drawCalls.size(), 3u);
    EXPECT_EQ(out.sortedDepths, (std::vector<int32_t>{0, 1, 2}));
    ASSERT_EQ(out.drawCalls.size(), 3u);
    EXPECT_EQ(out.drawCalls[0].properties.texture, 100);
    EXPECT_EQ(out.drawCalls[1].properties.texture, 200);
    EXPECT_EQ(out.drawCalls[2].properties.texture, 100);
}

TEST_F(Fixture, ElementsThatDoNotOverlapAreReorderedByMaterialAndTexture)
{
    Add(2, 100, 0, 0, 10, 10);
    Add(1, 300, 100, 0, 10, 10);
    Add(2, 100, 200, 0, 10, 10);
    Build();
    // Material 1 first, then both material-2 images in one draw call.
    ASSERT_EQ(out.batches.size(), 2u);
    EXPECT_EQ(out.batches[0].material, 1);
    EXPECT_EQ(out.batches[1].material, 2);
    EXPECT_EQ(out.batches[1].drawCallCount, 1);
    EXPECT_EQ(out.drawCalls[1].range.indexCount, 12u);
}

TEST_F(Fixture, SeventyThousandVerticesOfOneMaterialMakeTwoDrawCallsWhoseIndicesRestartAtTheirBaseVertex)
{
    SharedMeshData* big = MakeQuads(17500 / 2);   // 35,000 vertices each
    Add(1, 100, 0, 0, 1, 1, big);
    Add(1, 100, 0, 0, 1, 1, big);
    Build();
    big->Release();
    ASSERT_EQ(out.batches.size(), 1u);
    ASSERT_EQ(out.drawCalls.size(), 2u);
    EXPECT_EQ(out.batches[0].drawCallCount, 2);
    EXPECT_EQ(out.drawCalls[0].range.vertexCount, 35000u);
    EXPECT_EQ(out.drawCalls[1].range.baseVertex, 35000u);
    EXPECT_EQ(out.drawCalls[1].range.firstIndexByte, 2u * 52500u);
    // The second call's indices count from its base vertex again.
    EXPECT_EQ(out.indices[52500], 0u);
    EXPECT_EQ(out.indices[52500 + 2], 2u);
    EXPECT_EQ(out.vertices.size(), 70000u);
}

TEST_F(Fixture, ClipRectanglesWithinAMillionthShareADrawCallAndBeyondItDoNot)
{
    struct Case
    {
        float offset;
        size_t drawCalls;
    };
    const Case cases[] = {{1e-7f, 1}, {1e-5f, 2}};
    for (const Case& c : cases)
    {
        Reset();
        CanvasEntry& a = Add(1, 100, 0, 0, 10, 10);
        a.clipping = true;
        a.clipRect = Vector4f(0.5f, 0.5f, 100, 100);
        CanvasEntry& b = Add(1, 100, 5, 5, 10, 10);
        b.clipping = true;
        b.clipRect = Vector4f(0.5f + c.offset, 0.5f, 100, 100);
        Build();
        EXPECT_EQ(out.drawCalls.size(), c.drawCalls) << "offset " << c.offset;
        ASSERT_FALSE(out.drawCalls.empty());
        EXPECT_EQ(out.drawCalls[0].properties.useClipRect, 1.0f);
        EXPECT_EQ(out.drawCalls[0].properties.clipRect, Vector4f(0.5f, 0.5f, 100.5f, 100.5f));
    }
}

TEST_F(Fixture, APlaceholderOrARotatedElementSeparatesWhatComesBeforeAndAfterIt)
{
    Add(1, 100, 0, 0, 10, 10);
    CanvasEntry& nested = Add(0, 0, 100, 100, 10, 10);
    nested.nested = true;
    nested.subMeshCount = 0;
    Add(1, 100, 200, 200, 10, 10);
    Build();
    // Same material and texture, no overlap, but the placeholder keeps them apart.
    ASSERT_EQ(out.batches.size(), 3u);
    EXPECT_TRUE(out.batches[1].nested);
    EXPECT_EQ(out.sortedDepths, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(Fixture, ColourGroupAlphaAndCanvasAlphaMultiplyIntoTheVertices)
{
    CanvasEntry& e = Add(1, 100, 0, 0, 10, 10);
    e.color = ColorRGBAf(1.0f, 0.5f, 0.0f, 0.5f);
    e.groupAlpha = 0.5f;
    Build(0.5f);
    ASSERT_EQ(out.vertices.size(), 4u);
    // Canvas alpha 0.5 quantises to 128/255; 255 * 0.5 * 0.5 * 128/255 = 32.
    EXPECT_EQ(out.vertices[0].color.r, 255);
    EXPECT_EQ(out.vertices[0].color.g, 128);
    EXPECT_EQ(out.vertices[0].color.b, 0);
    EXPECT_EQ(out.vertices[0].color.a, 32);
    // Positions are in canvas space: the matrix scaled the unit quad to 10 x 10.
    EXPECT_EQ(out.vertices[2].position, Vector3f(10, 10, 0));
    EXPECT_EQ(out.vertices[2].uv0, Vector2f(1, 1));
    // Normals take the matrix divided by its first column's length: z was not scaled, so it shrinks.
    EXPECT_FLOAT_EQ(out.vertices[0].normal.z, -0.1f);
}

TEST_F(Fixture, EntriesThatCannotDrawBuildNothing)
{
    struct Case
    {
        const char* what;
        void (*spoil)(CanvasEntry&);
    };
    const Case cases[] = {
        {"group alpha 0", [](CanvasEntry& e) { e.groupAlpha = 0.0f; }},
        {"colour alpha 0", [](CanvasEntry& e) { e.color.a = 0.0f; }},
        {"culled", [](CanvasEntry& e) { e.culled = true; }},
        {"no material", [](CanvasEntry& e) { e.materials[0] = 0; }},
        {"no sub-mesh for the material", [](CanvasEntry& e) { e.subMeshCount = 0; }},
    };
    for (const Case& c : cases)
    {
        Reset();
        c.spoil(Add(1, 100, 0, 0, 10, 10));
        Build();
        EXPECT_TRUE(out.batches.empty()) << c.what;
    }
}

TEST_F(Fixture, AnAlphaOnlyTextureAddsWhiteToTheSampledColour)
{
    Add(1, 100, 0, 0, 10, 10).alphaOnly = true;
    Add(1, 200, 50, 0, 10, 10);
    Build();
    ASSERT_EQ(out.drawCalls.size(), 2u);
    EXPECT_EQ(out.drawCalls[0].properties.textureSampleAdd, Vector4f(1, 1, 1, 0));
    EXPECT_EQ(out.drawCalls[1].properties.textureSampleAdd, Vector4f(0, 0, 0, 0));
    EXPECT_EQ(out.drawCalls[1].properties.clipRect.x, -INFINITY);
}

// The job chain on worker threads, with more than one generation group, gives what
// the chain run in one go gives: the same batches, draw calls, depths and geometry.
TEST_F(Fixture, TheBatchJobsOnWorkersBuildWhatTheDirectChainBuilds)
{
    // 3,000 images over 3 materials (three groups of generation), every third overlapping its neighbour.
    for (int n = 0; n < 3000; ++n)
        Add(1 + n % 3, 100 + n % 2, float(n % 60) * 20.0f + (n % 3 == 0 ? 10.0f : 0.0f), float(n / 60) * 20.0f, 15, 15);
    Build(0.5f);
    const CanvasBatchOutput direct = out;
    ASSERT_GT(direct.drawCalls.size(), 3u);

    TestJobSystem system(2);
    ASSERT_GT(GetJobQueueThreadCount(), 0) << "the job system another test keeps has no workers";
    CanvasBatchJobs jobs;
    CanvasBatchOutput threaded;
    CanvasBatchInfo info;
    info.minimumCellSize = 10;
    const int v = int(entries.size()) * 4, i = int(entries.size()) * 6;
    for (int round = 0; round < 2; ++round)   // the kept job memory serves a second rebuild
    {
        ScheduleCanvasBatchJobs(jobs, entries.data(), int(entries.size()), v, i, info, 0.5f, false, threaded, &AnyMaterial);
        EXPECT_TRUE(WaitForCanvasBatchJobs(jobs));
        EXPECT_FALSE(WaitForCanvasBatchJobs(jobs)) << "nothing left to wait for";
        ASSERT_EQ(threaded.batches.size(), direct.batches.size());
        ASSERT_EQ(threaded.drawCalls.size(), direct.drawCalls.size());
        for (size_t d = 0; d < direct.drawCalls.size(); ++d)
        {
            EXPECT_EQ(threaded.drawCalls[d].range.firstIndexByte, direct.drawCalls[d].range.firstIndexByte);
            EXPECT_EQ(threaded.drawCalls[d].range.indexCount, direct.drawCalls[d].range.indexCount);
            EXPECT_EQ(threaded.drawCalls[d].properties.texture, direct.drawCalls[d].properties.texture);
        }
        EXPECT_EQ(threaded.sortedDepths, direct.sortedDepths);
        ASSERT_EQ(threaded.vertices.size(), direct.vertices.size());
        EXPECT_EQ(std::memcmp(threaded.vertices.data(), direct.vertices.data(), direct.vertices.size() * sizeof(UIVertex)), 0);
        EXPECT_EQ(threaded.indices, direct.indices);
    }
    // A material that no longer resolves is asked about on this thread, before the jobs.
    ScheduleCanvasBatchJobs(jobs, entries.data(), int(entries.size()), v, i, info, 0.5f, false, threaded, [](int32_t id) { return id != 2; });
    WaitForCanvasBatchJobs(jobs);
    for (const CanvasBatch& b : threaded.batches)
        EXPECT_NE(b.material, 2);
    DestroyCanvasBatchJobs(jobs);
}

TEST(CanvasColour, SRGBToLinearFollowsItsFourPieces)
{
    EXPECT_FLOAT_EQ(CanvasSRGBToLinear(0.04f), 0.04f / 12.92f);
    EXPECT_NEAR(CanvasSRGBToLinear(0.5f), 0.2140411f, 1e-6f);
    EXPECT_EQ(CanvasSRGBToLinear(1.0f), 1.0f);
    EXPECT_NEAR(CanvasSRGBToLinear(2.0f), 4.594794f, 1e-5f);
}
} // namespace
