/*
 * Tests how a terrain's quadtree of 17 by 17 vertex patches is chosen for a camera, stitched
 * between levels, drawn from shared buffers and exported as meshes or plain geometry. In the
 * drawing tests CullForCamera picks patches, EnforceNeighborLevels corrects levels that differ too
 * much between neighbours, and Render puts patch renderers into the global intermediate renderer
 * list, from where AddAsRenderNode moves them into a queue. A queued node holds a reference on its
 * vertex buffer, so clearing a queue decides when that buffer may be reused or deleted. The global
 * list is process-wide state, so the drawing fixture empties it before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/TriangleStrips.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
// Owns one terrain that is made afresh for each test, so a test may overwrite its heights or
// errors without affecting the next.
class TerrainRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AddTerrainModuleClasses();
        InitializeLoadingModuleClasses();
        data = CreateObjectFromCode<TerrainData>(kMemTerrain);
        data->GetHeightmap().SetResolution(3, Vector3f(1, 50, 1));   // 129 samples, 85 patches
        // The heights run from 4000 to 28000, which fits int16_t, and vary at different rates
        // along x and y.
        std::vector<int16_t> raw(129 * 129);
        for (int x = 0; x < 129; ++x)
            for (int y = 0; y < 129; ++y)
                raw[static_cast<size_t>(x * 129 + y)] = static_cast<int16_t>(16000 + 12000 * std::sin(0.3 * x) * std::cos(0.17 * y));
        data->GetHeightmap().SetRawHeights(raw.data(), raw.size());
    }
    void TearDown() override { DestroyObject(data); }

    // Rendered patches as (x, z, level), checked to tile the terrain exactly once.
    static void ExpectRenderedTilesCoverOnce(const TerrainRenderer& r, int levels)
    {
        // For 3 levels the grid is 16 << 3 = 128 cells a side. A level 1 patch at (1, 0) has a
        // span of 32 and raises cells 32 to 63 along x and 0 to 31 along z. A gap leaves a 0 and
        // an overlap a 2.
        const int side = 16 << levels;
        std::vector<int> cover(static_cast<size_t>(side * side), 0);
        for (const TerrainQuadTreeNode& n : r.GetNodes())
            if (n.mode == 2)
            {
                const int span = 16 << n.level;
                for (int a = 0; a < span; ++a)
                    for (int b = 0; b < span; ++b)
                        ++cover[static_cast<size_t>((n.x * span + a) * side + n.z * span + b)];
            }
        // ASSERT_EQ returns from this helper alone, so the calling test carries on after a failure
        // here.
        for (int c : cover)
            ASSERT_EQ(c, 1);
    }
    TerrainData* data = nullptr;
};
} // namespace

// The list is the process-wide strip of the mask turned back: the strip's windings must survive.
TEST(TerrainPatchTriangles, EveryMaskCoversThePatchOnceWithOneWinding)
{
    // A set bit means that side is full, a clear one that it is stitched to a coarser neighbour.
    // Bit 0 is the side i == 0, bit 1 is i == 16, bit 2 is j == 16 and bit 3 is j == 0.
    for (int mask = 0; mask < 16; ++mask)
    {
        const std::vector<uint16_t>& strip = TerrainRenderer::PatchStrip(mask);
        const std::vector<uint16_t>& tris = TerrainRenderer::PatchTriangles(mask);
        int stitched = 0;
        for (int side = 0; side < 4; ++side)
            stitched += !((mask >> side) & 1);
        // A full patch has 16 * 16 * 2 = 512 triangles. Stitching a side drops its 8 odd vertices
        // and one triangle with each, so mask 15 gives 512 and mask 0 gives 512 - 32 = 480.
        const uint32_t triangles = static_cast<uint32_t>(512 - 8 * stitched);
        ASSERT_FALSE(strip.empty()) << "mask " << mask;
        EXPECT_LT(strip.size(), tris.size()) << "mask " << mask;
        EXPECT_EQ(CountTrianglesInStrip(strip.data(), static_cast<uint32_t>(strip.size())), triangles) << "mask " << mask;
        // The loop below reads indices in threes, so a wrong size has to end the test here.
        ASSERT_EQ(tris.size(), 3u * triangles) << "mask " << mask;
        double area = 0;
        for (size_t t = 0; t < tris.size(); t += 3)
        {
            // An index is 17 * i + j: 40 gives i = 2 and j = 6.
            const int ai = tris[t] / 17, aj = tris[t] % 17, bi = tris[t + 1] / 17, bj = tris[t + 1] % 17, ci = tris[t + 2] / 17, cj = tris[t + 2] % 17;
            // Twice the signed area in the (i, j) plane: the quads' triangles are negative.
            const int cross = (bi - ai) * (cj - aj) - (bj - aj) * (ci - ai);
            // Zero would be a degenerate triangle left over from the strip, a positive value a
            // flipped one.
            ASSERT_LT(cross, 0) << "mask " << mask << " triangle " << t / 3;
            area += -cross / 2.0;
            // A stitched side uses only its even vertices.
            for (int k = 0; k < 3; ++k)
            {
                const int i = tris[t + static_cast<size_t>(k)] / 17, j = tris[t + static_cast<size_t>(k)] % 17;
                if ((!(mask & 1) && i == 0) || (!(mask & 2) && i == 16))
                {
                    EXPECT_EQ(j % 2, 0) << "mask " << mask;
                }
                if ((!(mask & 8) && j == 0) || (!(mask & 4) && j == 16))
                {
                    EXPECT_EQ(i % 2, 0) << "mask " << mask;
                }
            }
        }
        // Stitching makes triangles larger without leaving holes, so even the 480 of mask 0 must
        // add up to the 16 by 16 square. The areas are multiples of one half, so the sum is exact.
        EXPECT_DOUBLE_EQ(area, 256.0) << "mask " << mask;
    }
}

TEST_F(TerrainRendererTest, TheMaximumLevelAndTheCameraChooseThePatches)
{
    TerrainRenderer r(data, Vector3f(0, 0, 0));
    ASSERT_EQ(r.GetNodes().size(), 85u);
    struct Case
    {
        // The finest level the cull may go down to. 7 lies above the root's level 3 and still
        // gives the root alone.
        int maximumLOD;
        Vector3f camera;
        int rendered;   // -1: only checked to tile the terrain
    } const kCases[] = {
        {3, Vector3f(64, 10, 64), 1},    // the coarsest level allowed: only the root
        {7, Vector3f(64, 10, 64), 1},
        {-2, Vector3f(-500, 10, -500), -1},   // below 0 counts as 0
    };
    for (const Case& c : kCases)
    {
        // One renderer serves all the cases, so choices left by an earlier cull must not show
        // through.
        r.CullForCamera(c.camera, 0.3f, 60.0f, 640.0f, c.maximumLOD, 5.0f, 1000.0f);
        r.EnforceNeighborLevels();
        if (c.rendered >= 0)
        {
            EXPECT_EQ(r.GetRenderedCount(), c.rendered) << c.maximumLOD;
        }
        ExpectRenderedTilesCoverOnce(r, 3);
    }
    // A camera inside a patch splits it down to the finest level allowed.
    r.CullForCamera(Vector3f(5, 20, 5), 0.3f, 60.0f, 640.0f, 0, 5.0f, 1000.0f);
    // Read straight after the cull, without the neighbour pass. With a limit of 0 the 16 by 16
    // patch under the camera is rendered; with a limit of 1 its 32 by 32 parent is, and the
    // child's mode must fall back from 2 to 0.
    EXPECT_EQ(r.FindNode(0, 0, 0)->mode, 2);
    r.CullForCamera(Vector3f(5, 20, 5), 0.3f, 60.0f, 640.0f, 1, 5.0f, 1000.0f);
    EXPECT_EQ(r.FindNode(0, 0, 1)->mode, 2);
    EXPECT_EQ(r.FindNode(0, 0, 0)->mode, 0);
}

TEST_F(TerrainRendererTest, RenderedNeighboursDifferByOneLevelAtMost)
{
    TerrainRenderer r(data, Vector3f(0, 0, 0));
    // Close to one corner with a tight budget: fine there, coarse far away.
    r.CullForCamera(Vector3f(2, 30, 2), 0.3f, 60.0f, 640.0f, 0, 40.0f, 1000.0f);
    r.EnforceNeighborLevels();
    ExpectRenderedTilesCoverOnce(r, 3);
    std::set<int> levels;
    // The sides come in the order of the edge mask's bits: -x, +x, +z, -z.
    const int kDx[4] = {-1, 1, 0, 0}, kDz[4] = {0, 0, 1, -1};
    for (const TerrainQuadTreeNode& n : r.GetNodes())
    {
        if (n.mode != 2)
            continue;
        levels.insert(n.level);
        // Along each side, the rendered patch covering the samples just beyond it.
        for (int side = 0; side < 4; ++side)
        {
            const int span = 16 << n.level;
            // The probe lies just beyond the side, in line with the patch's low corner: a level 1
            // patch at x = 1 covers 32 to 63 and is probed at 31 and 64. One probe per side is
            // enough, because the finer of two neighbours has its whole side against the coarser
            // one, so the pair is met from the finer patch.
            const int sx = n.x * span + (kDx[side] < 0 ? -1 : kDx[side] > 0 ? span : 0);
            const int sz = n.z * span + (kDz[side] < 0 ? -1 : kDz[side] > 0 ? span : 0);
            if (sx < 0 || sz < 0 || sx >= 128 || sz >= 128)
                continue;
            for (const TerrainQuadTreeNode& m : r.GetNodes())
            {
                const int ms = 16 << m.level;
                if (m.mode == 2 && sx >= m.x * ms && sx < (m.x + 1) * ms && sz >= m.z * ms && sz < (m.z + 1) * ms)
                {
                    EXPECT_LE(std::abs(m.level - n.level), 1) << n.x << "," << n.z << "," << n.level;
                }
            }
        }
    }
    // If a single level were in use, the comparison above would hold trivially.
    EXPECT_GE(levels.size(), 2u);
}

TEST_F(TerrainRendererTest, AnUnboundedErrorRefinesToTheFinestLevelAllowed)
{
    // Every patch's stored error raised beyond any distance.
    auto& errors = const_cast<dynamic_array<float>&>(data->GetHeightmap().GetPrecomputedErrors());
    // This writes into the terrain's own array, which the fixture discards with the terrain after
    // the test.
    for (float& e : errors)
        e = std::numeric_limits<float>::infinity();
    TerrainRenderer refined(data, Vector3f(0, 0, 0));
    refined.CullForCamera(Vector3f(1e6f, 0, 1e6f), 0.3f, 60.0f, 640.0f, 1, 5.0f, 0.0f);
    // Even from a million units away the cull goes down to the limit of 1, where a patch spans 32
    // steps: 128 / 32 = 4 a side, 16 in all.
    EXPECT_EQ(refined.GetRenderedCount(), 16);
    for (const TerrainQuadTreeNode& n : refined.GetNodes())
        if (n.mode == 2)
        {
            EXPECT_EQ(n.level, 1);
        }
}

namespace
{
// Patches drawn through the logging device: the buffers behind the queued nodes can be read back.
class TerrainPatchDrawTest : public TerrainRendererTest
{
protected:
    void SetUp() override
    {
        // The device is made before the terrain and goes after it in TearDown, so it outlives
        // whatever the test creates on it.
        device = std::make_unique<ShaderTestDevice>();
        TerrainRendererTest::SetUp();
        GetGlobalIntermediateRenderers().Clear(0);
    }
    void TearDown() override
    {
        // The list outlives the test's TerrainRenderer, so its entries are dropped before the
        // terrain they were made from is destroyed.
        GetGlobalIntermediateRenderers().Clear(0);
        TerrainRendererTest::TearDown();
        device.reset();
    }
    // Chooses for a camera at p and queues every patch renderer handed over (one material).
    void Frame(TerrainRenderer& r, const Vector3f& p, RenderNodeQueue& queue, float pixelError = 5.0f)
    {
        // The list is emptied first so that it holds just this frame's patches. The neighbour pass
        // must sit between the cull and Render, as it changes which patches are handed over. The
        // queue is not cleared here: until the caller does that, its nodes keep their buffers.
        GetGlobalIntermediateRenderers().Clear(0);
        r.CullForCamera(p, 0.3f, 60.0f, 640.0f, 0, pixelError, 0.0f);
        r.EnforceNeighborLevels();
        r.Render(nullptr, 0, true, 0, nullptr, {}, nullptr);
        IntermediateRenderers& list = GetGlobalIntermediateRenderers();
        // A negative result means that no node was queued.
        for (size_t i = 0; i < list.Size(); ++i)
            ASSERT_GE(list.GetNodes()[i].renderer->AddAsRenderNode(queue, 0.0f), 0);
    }
    // Works only with the logging device, whose buffers keep their bytes; for another buffer type
    // the cast gives null.
    static const std::vector<uint8_t>& Bytes(SharedGfxBuffer* b) { return dynamic_cast<LoggingBuffer*>(b->Get())->bytes; }
    // A patch buffer has 17 vertices to a row and 32 bytes to a vertex, with the position first.
    // Vertex (16, 0) is number 272 and starts at byte 8704.
    static Vector3f Position(SharedGfxBuffer* b, int i, int j)
    {
        Vector3f v;
        std::memcpy(&v, Bytes(b).data() + static_cast<size_t>(17 * i + j) * 32, sizeof(v));
        return v;
    }
    std::unique_ptr<ShaderTestDevice> device;
};
} // namespace

TEST_F(TerrainPatchDrawTest, QueuedPatchesDrawTheirOwnBuffersAndStitchedEdgesShareTheirVertices)
{
    TerrainRenderer r(data, Vector3f(10, 0, 20));
    r.SetLightmap(0, 3, Vector4f(0.5f, 0.5f, 0.25f, 0));
    RenderNodeQueue queue;
    // Relative to the terrain the camera is at (2, 25, 2), near one corner. The pixel error of 40
    // keeps distant patches coarse, so that different levels meet.
    Frame(r, Vector3f(12, 25, 22), queue, 40.0f);
    ASSERT_EQ(queue.Size(), static_cast<size_t>(r.GetRenderedCount()));
    std::set<int> levels;
    for (size_t k = 0; k < queue.Size(); ++k)
    {
        const RenderNode& node = queue.GetNode(k);
        ASSERT_EQ(node.draw, &DrawTerrainPatchNode);
        EXPECT_EQ(node.lightmapIndex, 3);
        const auto* d = static_cast<const TerrainPatchNodeData*>(node.customData);
        const auto* patch = static_cast<const QuadTreeNodeRenderer*>(node.renderer)->GetNode();
        levels.insert(patch->level);
        ASSERT_EQ(Bytes(d->vertexBuffer).size(), 289u * 32u);
        EXPECT_EQ(d->vertexBuffer->GetRefCount(), 2);   // the patch's and the node's
        EXPECT_EQ(d->indexCount, static_cast<int32_t>(TerrainRenderer::PatchTriangles(patch->edgeMask).size()));
        // Indices are 16-bit: mask 15 has 512 * 3 = 1536 of them in 3072 bytes.
        EXPECT_EQ(Bytes(d->indexBuffer).size(), static_cast<size_t>(d->indexCount) * 2u);
        // Positions are terrain-local: the node's matrix adds the terrain position.
        EXPECT_EQ(node.worldMatrix.GetPosition(), Vector3f(10, 0, 20));
        const AABB b = data->GetHeightmap().PatchBounds(patch->x, patch->z, patch->level);
        EXPECT_FLOAT_EQ(Position(d->vertexBuffer, 0, 0).x, b.m_Center.x - b.m_Extent.x);
        // A side on the terrain's border has nothing to stitch to: it stays full.
        const int last = (1 << (data->GetHeightmap().GetLevels() - patch->level)) - 1;
        // Listed in mask bit order. At level 1 of 3, last is (1 << 2) - 1 = 3. For the root it is
        // 0, so all four sides are borders and its mask is 15.
        const bool border[4] = {patch->x == 0, patch->x == last, patch->z == last, patch->z == 0};
        for (int side = 0; side < 4; ++side)
            if (border[side])
            {
                EXPECT_TRUE(patch->edgeMask & (1 << side)) << patch->x << "," << patch->z << "," << patch->level << " side " << side;
            }
    }
    ASSERT_GE(levels.size(), 2u) << "the case must stitch";
    // Every pair of rendered patches sharing an edge: the coarser side's vertices are in the finer buffer.
    int sharedEdges = 0;
    for (size_t a = 0; a < queue.Size(); ++a)
        for (size_t c = 0; c < queue.Size(); ++c)
        {
            const auto* pa = static_cast<const QuadTreeNodeRenderer*>(queue.GetNode(a).renderer)->GetNode();
            const auto* pc = static_cast<const QuadTreeNodeRenderer*>(queue.GetNode(c).renderer)->GetNode();
            // pa has to be as fine as pc or one level finer, which keeps the shift for stepRatio
            // at 0 or 1.
            if (pa->level != pc->level && pa->level != pc->level - 1)
                continue;
            // pa's +x side against pc's -x side (samples along z), when they touch.
            const int sa = 16 << pa->level, sc = 16 << pc->level;
            // They touch when pa's far x is pc's near x and pa's z range lies within pc's. A level
            // 0 pa at (1, 1) ends at x 32 and spans z 16 to 32, so it meets a level 1 pc at (1,
            // 0), which starts at x 32 and spans z 0 to 32.
            if ((pa->x + 1) * sa != pc->x * sc || pa->z * sa < pc->z * sc || (pa->z + 1) * sa > (pc->z + 1) * sc)
                continue;
            const auto* va = static_cast<const TerrainPatchNodeData*>(queue.GetNode(a).customData)->vertexBuffer;
            const auto* vc = static_cast<const TerrainPatchNodeData*>(queue.GetNode(c).customData)->vertexBuffer;
            // 1 between equals, 2 towards a coarser pc, which skips the odd vertices that have no
            // counterpart there.
            const int stepRatio = 1 << (pc->level - pa->level);
            for (int j = 0; j <= 16; j += stepRatio)
            {
                // With pa at level 0, z 1 and j 4 this is sample 20; in a level 1 pc at z 0 it
                // becomes vertex 20 >> 1 = 10. The even j keeps the shift exact.
                const int sample = pa->z * sa + (j << pa->level);
                const int jc = (sample - pc->z * sc) >> pc->level;
                ASSERT_EQ(Position(const_cast<SharedGfxBuffer*>(va), 16, j), Position(const_cast<SharedGfxBuffer*>(vc), 0, jc));
            }
            if (pa->level != pc->level)
            {
                EXPECT_FALSE(pa->edgeMask & 2) << "the finer side is stitched";
            }
            ++sharedEdges;
        }
    // Shows that the touching test above did match pairs, so the comparisons really ran.
    EXPECT_GT(sharedEdges, 4);
    queue.Clear();
}

TEST_F(TerrainPatchDrawTest, ABufferAPendingDrawHoldsIsNotRewrittenAndFreeOnesAreReused)
{
    TerrainRenderer r(data, Vector3f(0, 0, 0));
    RenderNodeQueue pending, next;
    Frame(r, Vector3f(64, 1e5f, 64), pending);   // far: the root alone
    ASSERT_EQ(pending.Size(), 1u);
    SharedGfxBuffer* root = static_cast<const TerrainPatchNodeData*>(pending.GetNode(0).customData)->vertexBuffer;
    // Copied, because Bytes returns a reference to the live contents, which would later compare
    // equal to itself.
    const std::vector<uint8_t> rootBytes = Bytes(root);
    const size_t created = device->Calls("CreateVertexBuffer").size();
    // Near a corner while the root's draw is still pending: its buffer waits in the free list held twice.
    Frame(r, Vector3f(2, 20, 2), next);
    ASSERT_GT(next.Size(), 1u);
    for (size_t k = 0; k < next.Size(); ++k)
        EXPECT_NE(static_cast<const TerrainPatchNodeData*>(next.GetNode(k).customData)->vertexBuffer, root);
    EXPECT_EQ(Bytes(root), rootBytes);
    // Each near patch needed a new buffer, since the only existing one was still referred to by
    // the pending node.
    EXPECT_EQ(device->Calls("CreateVertexBuffer").size(), created + next.Size());
    pending.Clear();   // the last reference: the device buffer goes
    // Exactly one, because the near patches' buffers are still in use.
    EXPECT_EQ(device->Calls("DeleteBuffer").size(), 1u);
    const size_t nearPatches = next.Size();
    next.Clear();
    // Far again, nothing pending: the root takes a given-back buffer instead of a new one.
    const size_t before = device->Calls("CreateVertexBuffer").size();
    // next was cleared beforehand, so no queued node holds the near patches' buffers and they can
    // be taken again.
    Frame(r, Vector3f(64, 1e5f, 64), pending);
    EXPECT_EQ(device->Calls("CreateVertexBuffer").size(), before);
    // The root took one of them: 10 near patches would leave 9.
    EXPECT_EQ(r.GetFreeVertexBufferCount(), nearPatches - 1);
    pending.Clear();

    // Released buffers are remade by the next draw; a renderer outliving its terrain renderer queues nothing.
    r.ReleaseGpuBuffers();
    EXPECT_EQ(r.GetFreeVertexBufferCount(), 0u);
    // Index buffers are kept per mask, and the root with its four border sides uses 15.
    EXPECT_EQ(r.GetIndexBuffer(15), nullptr);
    const int writes = r.GetVertexWrites();
    Frame(r, Vector3f(64, 1e5f, 64), pending);
    // Camera and patch are the same as before the release, yet the vertices must be written once
    // more because their buffer was given up.
    EXPECT_EQ(r.GetVertexWrites(), writes + 1);
    EXPECT_NE(r.GetIndexBuffer(15), nullptr);
    pending.Clear();
    {
        // This terrain renderer dies at the end of the block while its patch renderer stays in the
        // global list. The list is cleared before Render so that this is its only entry. The root
        // alone has no neighbours, so the neighbour pass is left out.
        TerrainRenderer gone(data, Vector3f(0, 0, 0));
        gone.CullForCamera(Vector3f(64, 1e5f, 64), 0.3f, 60.0f, 640.0f, 0, 5.0f, 0.0f);
        GetGlobalIntermediateRenderers().Clear(0);
        gone.Render(nullptr, 0, false, 0, nullptr, {}, nullptr);
    }
    ASSERT_EQ(GetGlobalIntermediateRenderers().Size(), 1u);
    // The patch renderer itself has to notice that its owner is gone; -1 says that nothing was
    // added to pending.
    EXPECT_EQ(GetGlobalIntermediateRenderers().GetNodes()[0].renderer->AddAsRenderNode(pending, 0.0f), -1);
}

TEST_F(TerrainRendererTest, PatchMeshesAndGeometryComeFromTheFinestPatches)
{
    TerrainData* small = CreateObjectFromCode<TerrainData>(kMemTerrain);
    small->SetName("Hills");
    // 16 << 2 = 64 steps give 65 samples a side and 4 by 4 finest patches. The steps differ in x
    // and z, 2 against 1, so swapped axes would show.
    small->GetHeightmap().SetResolution(2, Vector3f(2, 50, 1));
    std::vector<int16_t> raw(65 * 65);
    // The values stay below 30000, so the cast keeps them, and their scatter makes a wrong sample
    // unlikely to match.
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<int16_t>((i * 7919) % 30000);
    small->GetHeightmap().SetRawHeights(raw.data(), raw.size());
    std::vector<Mesh*> meshes;
    ASSERT_FALSE(GetTerrainManager().CreatePatchMeshes(nullptr, Vector3f(0, 0, 0), meshes));
    // The position (5, 0, 5) must not show up in the vertices checked below.
    ASSERT_TRUE(GetTerrainManager().CreatePatchMeshes(small, Vector3f(5, 0, 5), meshes));
    ASSERT_EQ(meshes.size(), 16u);
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
        {
            // x runs fastest: index 6 is x 2 and z 1, named Hills[2][1].
            Mesh* m = meshes[static_cast<size_t>(z * 4 + x)];
            EXPECT_EQ(std::string(m->GetName()), "Hills[" + std::to_string(x) + "][" + std::to_string(z) + "]");
            EXPECT_EQ(m->GetVertexCount(), 289u);
            EXPECT_EQ(m->GetHideFlags(), 61u);
            std::vector<Vector3f> v(289);
            // Vertex 288 = 17 * 16 + 16 is the last of the patch; for x 3 it lies at 4 * 16 * 2 =
            // 128.
            m->GetVerticesAsFloat3(v.data());
            // Terrain-local: the far corner of the patch sits on its sample.
            EXPECT_FLOAT_EQ(v[288].x, static_cast<float>((x + 1) * 16) * 2.0f);
            EXPECT_FLOAT_EQ(v[288].y, small->GetHeightmap().SampleHeight((x + 1) * 16, (z + 1) * 16));
            // One strip with all sides full; read back, the very list the index buffers hold.
            EXPECT_EQ(m->GetSubMesh(0).topology, kPrimitiveTriangleStrip);
            EXPECT_EQ(m->GetSubMesh(0).indexCount, TerrainRenderer::PatchStrip(15).size());
            std::vector<uint32_t> tris;
            m->GetTriangles(tris, 0);
            const std::vector<uint16_t>& list = TerrainRenderer::PatchTriangles(15);
            EXPECT_EQ(tris, std::vector<uint32_t>(list.begin(), list.end()));
            EXPECT_EQ(tris.size(), 512u * 3u);
            // The meshes are left to the caller to destroy.
            DestroyObject(m);
        }
    // A box touching the first patch's side collects nothing of it; one reaching into it does.
    const AABB first = data->GetHeightmap().PatchBounds(0, 0, 0);
    std::vector<SharedMeshData*> geometry;
    struct Case
    {
        // Given as centre and extent. Centre -1 ends exactly at x 0 and collects nothing, -0.5
        // reaches 0.5 into the first patch, and 16 on both axes spans 15 to 17 over the corner
        // where four patches meet. The extent of 1000 in y keeps height from deciding.
        AABB box;
        size_t patches;
    } const cases[] = {
        {AABB(Vector3f(-1, first.m_Center.y, 8), Vector3f(1, 1000, 1)), 0u},
        {AABB(Vector3f(-0.5f, first.m_Center.y, 8), Vector3f(1, 1000, 1)), 1u},
        {AABB(Vector3f(16, first.m_Center.y, 16), Vector3f(1, 1000, 1)), 4u},
    };
    for (const Case& c : cases)
    {
        // The vector is reused, and each case expects its own count alone, so entries of the
        // previous call must not remain.
        ASSERT_TRUE(GetTerrainManager().CollectPatchGeometry(data, Vector3f(0, 0, 0), geometry, c.box));
        ASSERT_EQ(geometry.size(), c.patches);
        for (SharedMeshData* g : geometry)
        {
            EXPECT_EQ(g->m_VertexData.GetVertexCount(), 289u);
            EXPECT_EQ(g->m_VertexData.GetChannelMask(), 1u);
            const std::vector<uint16_t>& strip = TerrainRenderer::PatchStrip(15);
            ASSERT_EQ(g->m_SubMeshes[0].topology, kPrimitiveTriangleStrip);
            ASSERT_EQ(g->m_SubMeshes[0].indexCount, strip.size());
            ASSERT_EQ(g->m_IndexBuffer.size(), strip.size() * 2u);
            EXPECT_EQ(std::memcmp(g->m_IndexBuffer.data(), strip.data(), g->m_IndexBuffer.size()), 0);
            // Each entry comes with a reference that the caller has to give back.
            g->Release();
        }
    }
    DestroyObject(small);
}

TEST_F(TerrainPatchDrawTest, PatchRenderersCarryTheTerrainsProbeAnchorAndTheLowBitsOfItsProbeUsage)
{
    // The null entry ends the list of component names.
    static const char* const kComponents[] = {"Transform", nullptr};
    GameObject* holder = CreateGameObjectWithComponents("Anchor", kComponents);
    Transform* anchor = holder->GetTransform();
    TerrainRenderer r(data, Vector3f(0, 0, 0));
    // One cull serves all the cases: Render hands over the chosen root again each time.
    r.CullForCamera(Vector3f(64, 1e5f, 64), 0.3f, 60.0f, 640.0f, 0, 5.0f, 0.0f);
    struct Case
    {
        // Only the two low bits reach the patch: 6 is binary 110, so 2 is stored. A null anchor is
        // stored as ID 0.
        int usage;
        Transform* anchor;
        int storedUsage;
        InstanceID storedAnchor;
    } const cases[] = {{1, anchor, 1, anchor->GetInstanceID()}, {6, anchor, 2, anchor->GetInstanceID()}, {0, nullptr, 0, 0}};
    for (const Case& c : cases)
    {
        GetGlobalIntermediateRenderers().Clear(0);
        r.Render(nullptr, 0, false, c.usage, c.anchor, {}, nullptr);
        ASSERT_EQ(GetGlobalIntermediateRenderers().Size(), 1u);
        const auto* patch = static_cast<const QuadTreeNodeRenderer*>(GetGlobalIntermediateRenderers().GetNodes()[0].renderer);
        EXPECT_EQ(patch->GetReflectionProbeUsage(), c.storedUsage) << c.usage;
        EXPECT_EQ(patch->GetProbeAnchorID(), c.storedAnchor) << c.usage;
        EXPECT_EQ(patch->GetProbeAnchorTransform(), c.anchor) << c.usage;
        EXPECT_EQ(patch->GetShadowCasting(), 0);
    }
    // The list is emptied before the anchor that its patch renderer was given is destroyed.
    GetGlobalIntermediateRenderers().Clear(0);
    DestroyGameObjectHierarchy(*holder);
}
