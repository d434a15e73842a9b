// Billboard nodes: the shares of a run's geometry jobs, the vertices and
// offset indices they write, the per-shape properties, and the single and
// batched draws (runs of one shape, empty billboards skipped).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/BillboardRendering.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"

namespace
{
// A quad outline of 4 vertices and 6 indices, with two images.
BillboardData* MakeQuadBillboard()
{
    // The caller receives the one reference that creation leaves, so each test ends with Release
    // on its data. The values are plain numbers that reappear in the expectations below: width 2,
    // height 3, bottom -0.5, and two images.
    BillboardData* d = ORVAN_NEW(BillboardData, kMemRenderer)();
    d->width = 2.0f;
    d->height = 3.0f;
    d->bottom = -0.5f;
    d->vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    d->indices = {0, 1, 2, 2, 1, 3};
    d->imageTexCoords = {Vector4f(0, 0, 0.5f, 1), Vector4f(0.5f, 0, 0.5f, 1)};
    return d;
}

ChannelAssignments BillboardChannels()
{
    ChannelAssignments c;
    c.channelMask = 0x7;
    return c;
}

size_t AddBillboard(RenderNodeQueue& queue, BillboardData& data, const Vector3f& position, float width)
{
    RenderNode node;
    node.worldMatrix.SetTranslate(position);
    // The node is moved into the queue, so from here on it is reached by its index.
    // InstallBillboardNode needs that index, which is why the node is added first. Installing also
    // takes one reference on the data.
    const size_t index = queue.AddNode(std::move(node));
    InstallBillboardNode(queue, index, data, width, 1.0f, 0.25f);
    return index;
}
} // namespace

TEST(BillboardDraws, RunsSplitIntoJobsOf512AndTheirIndicesStaySixteenBit)
{
    struct Case
    {
        uint32_t count;
        std::vector<uint32_t> shares;
    };
    // The count is divided by 512 and rounded down, with at least one job, so 512 is the least a
    // job gets once there are several. 1200 / 512 gives 2 jobs of 600. 1537 / 512 gives 3 jobs of
    // 512, and the instance left over goes to the last one, making it 513.
    const Case cases[] = {
        {1, {1}}, {511, {511}}, {512, {512}}, {1200, {600, 600}}, {1537, {512, 512, 513}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitBillboardRun(c.count), c.shares) << c.count;
    // 65535 instances at most, fewer when more vertices than 16-bit indices reach would follow.
    EXPECT_EQ(BillboardRunLimit(1), 65535u);
    // 16384 instances of 4 vertices make 65536 vertices, whose highest index, 65535, is the last
    // one that 16 bits hold.
    EXPECT_EQ(BillboardRunLimit(4), 16384u);
    // One shape of 100000 vertices is already past the 16-bit range, yet the limit stays at 1 and
    // does not drop to 0.
    EXPECT_EQ(BillboardRunLimit(100000), 1u);
}

TEST(BillboardDraws, AJobWritesItsInstancesVerticesAndIndicesOffsetByTheirPlaceInTheRun)
{
    BillboardData* data = MakeQuadBillboard();
    std::vector<BillboardInstance> run;
    for (int i = 0; i < 3; ++i)
        run.push_back({data, Vector3f(float(i), 0, 5), 2.0f + float(i), 4.0f, 0.5f, 0.0f});
    // Room for the two instances of this job: 2 * 4 vertices and 2 * 6 indices.
    BillboardVertex v[8];
    uint16_t idx[12];
    FillBillboardGeometry(run.data(), 1, 3, v, idx);   // instances 1 and 2
    // The output pointers start at the job's own part, but the indices count from the start of the
    // whole run. Instance 1 therefore begins at 1 * 4 = 4 and instance 2 at 2 * 4 = 8, although
    // v[0] is instance 1's first vertex.
    EXPECT_EQ(std::vector<uint16_t>(idx, idx + 12), (std::vector<uint16_t>{4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11}));
    EXPECT_EQ(v[0].position.x, 1.0f);
    // v[3] is the outline's fourth point, (1, 1), followed by the size of instance 1: width 2 + 1
    // = 3 and height 4.
    EXPECT_EQ(v[3].outline[0], 1.0f);
    EXPECT_EQ(v[3].outline[1], 1.0f);
    EXPECT_EQ(v[3].outline[2], 3.0f);
    EXPECT_EQ(v[3].outline[3], 4.0f);
    EXPECT_EQ(v[4].position.x, 2.0f);
    EXPECT_EQ(v[7].extra[0], 0.5f);

    ShaderPropertySheet* sheet = ORVAN_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    SetBillboardProperties(*sheet, *data);
    const Vector4f info = sheet->GetVectorAt(sheet->FindPropertyIndex(FastPropertyName::GetOrCreate("orvan_BillboardInfo"), ShaderPropertySheet::kVector));
    const Vector4f size = sheet->GetVectorAt(sheet->FindPropertyIndex(FastPropertyName::GetOrCreate("orvan_BillboardSize"), ShaderPropertySheet::kVector));
    EXPECT_EQ(info.x, 2.0f);
    // x is the number of images and y is that number divided by a full turn, so an angle in
    // radians times y gives a position among the images: pi * 2 / (2 * pi) = 1.
    EXPECT_NEAR(info.y, 2.0f / 6.2831853f, 1e-6f);
    EXPECT_EQ(size.x, 2.0f);
    EXPECT_EQ(size.y, 3.0f);
    EXPECT_EQ(size.z, -0.5f);
    const int images = sheet->FindPropertyIndex(FastPropertyName::GetOrCreate("orvan_BillboardImageTexCoords"), ShaderPropertySheet::kVector);
    // A missing property would give a negative index, which must not reach DescriptorAt below.
    ASSERT_GE(images, 0);
    EXPECT_EQ(ShaderPropertySheet::ArraySizeOf(sheet->DescriptorAt(images)), 2);
    sheet->Release();
    data->Release();
}

TEST(BillboardDraws, ABatchDrawsOneChunkPerShapeAndSkipsEmptyBillboards)
{
    ShaderTestDevice device;
    BillboardData* a = MakeQuadBillboard();
    BillboardData* b = MakeQuadBillboard();
    RenderNodeQueue queue;
    std::vector<RenderNodeBatchEntry> entries;
    for (int i = 0; i < 1200; ++i)
        entries.push_back({uint32_t(AddBillboard(queue, *a, Vector3f(float(i), 0, 0), i == 7 ? 0.0f : 1.0f)), 0});
    for (int i = 0; i < 3; ++i)
        entries.push_back({uint32_t(AddBillboard(queue, *b, Vector3f(0, float(i), 0), 1.0f)), 0});
    std::swap(entries[1], entries[1200]);   // a b among the a's moves to the b run
    // 1200 nodes hold one reference each, the node of width 0 included, and the test holds one
    // more.
    EXPECT_EQ(a->GetRefCount(), 1201);
    RenderNodeBatch batch;
    batch.entries = entries.data();
    batch.count = static_cast<uint32_t>(entries.size());
    batch.allowDynamicBatching = true;
    device.ClearLog();
    // The batch has to gather entries by shape, not just split where neighbours differ: the
    // swapped b at entry 1 would otherwise cut the a's in two. The first chunk is 1199 * 4 = 4796
    // vertices and 1199 * 6 = 7194 indices.
    DrawBillboardBatch(queue, batch, BillboardChannels());
    // 1199 non-empty a's in one chunk (two jobs), then the 3 b's.
    EXPECT_EQ(device.Calls("DynamicVBO.GetChunk"), (std::vector<std::string>{"DynamicVBO.GetChunk stride=36 vertices=4796 indices=7194 topology=0",
                                                                               "DynamicVBO.GetChunk stride=36 vertices=12 indices=18 topology=0"}));
    EXPECT_EQ(device.Calls("DynamicVBO.DrawChunk").size(), 2u);
    const LoggingDynamicVBO& vbo = *device.GetLoggingDynamicVBO();
    ASSERT_EQ(vbo.indexCount, 18u);
    // The last run's vertices: b's at (0, 0..2, 0), positions from the nodes' matrices.
    const BillboardVertex* v = reinterpret_cast<const BillboardVertex*>(vbo.vertices.data());
    // v[4] opens the second billboard of the b run, the one at y = 1, so the b's keep their entry
    // order after the grouping.
    EXPECT_EQ(v[4].position.y, 1.0f);
    // The third b starts at vertex 8 and its last outline index is 3, hence 11.
    EXPECT_EQ(vbo.indices[17], 11);

    // Not batchable: each node drawn singly at the origin with unit size, its matrix set.
    device.ClearLog();
    batch.count = 2;
    batch.allowDynamicBatching = false;
    DrawBillboardBatch(queue, batch, BillboardChannels());
    EXPECT_EQ(device.Calls("DynamicVBO.DrawChunk").size(), 2u);
    const BillboardVertex* single = reinterpret_cast<const BillboardVertex*>(device.GetLoggingDynamicVBO()->vertices.data());
    EXPECT_EQ(single[0].position.x, 0.0f);
    EXPECT_EQ(single[1].outline[2], 1.0f);
    // A node of width 0 draws nothing.
    device.ClearLog();
    // The swap touched entries 1 and 1200, so entry 7 still names the node made with width 0.
    DrawBillboardNode(queue, entries[7].nodeIndex, BillboardChannels(), 0);
    EXPECT_TRUE(device.Calls("DynamicVBO").empty());

    // Clearing the queue gives back the nodes' references, 1201 down to 1, so the releases below
    // are the last ones.
    queue.Clear();
    EXPECT_EQ(a->GetRefCount(), 1);
    a->Release();
    b->Release();
}
