#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
class TerrainRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AddTerrainModuleClasses();
        InitializeLoadingModuleClasses();
        data = CreateObjectFromCode<TerrainData>(kMemTerrain);
        data->GetHeightmap().SetResolution(3, Vector3f(1, 50, 1));   // 129 samples, 85 patches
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
        for (int c : cover)
            ASSERT_EQ(c, 1);
    }
    TerrainData* data = nullptr;
};
} // namespace

TEST(TerrainPatchTriangles, EveryMaskCoversThePatchOnceWithOneWinding)
{
    for (int mask = 0; mask < 16; ++mask)
    {
        const std::vector<uint16_t>& tris = TerrainRenderer::PatchTriangles(mask);
        int stitched = 0;
        for (int side = 0; side < 4; ++side)
            stitched += !((mask >> side) & 1);
        ASSERT_EQ(tris.size(), 3u * static_cast<size_t>(512 - 8 * stitched)) << "mask " << mask;
        double area = 0;
        for (size_t t = 0; t < tris.size(); t += 3)
        {
            const int ai = tris[t] / 17, aj = tris[t] % 17, bi = tris[t + 1] / 17, bj = tris[t + 1] % 17, ci = tris[t + 2] / 17, cj = tris[t + 2] % 17;
            // Twice the signed area in the (i, j) plane: the quads' triangles are negative.
            const int cross = (bi - ai) * (cj - aj) - (bj - aj) * (ci - ai);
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
        EXPECT_DOUBLE_EQ(area, 256.0) << "mask " << mask;
    }
}

TEST_F(TerrainRendererTest, TheMaximumLevelAndTheCameraChooseThePatches)
{
    TerrainRenderer r(data, Vector3f(0, 0, 0));
    ASSERT_EQ(r.GetNodes().size(), 85u);
    struct Case
    {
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
    EXPECT_GE(levels.size(), 2u);
}

TEST_F(TerrainRendererTest, AnUnboundedErrorRefinesToTheFinestLevelAllowed)
{
    // Every patch's stored error raised beyond any distance.
    auto& errors = const_cast<dynamic_array<float>&>(data->GetHeightmap().GetPrecomputedErrors());
    for (float& e : errors)
        e = std::numeric_limits<float>::infinity();
    TerrainRenderer refined(data, Vector3f(0, 0, 0));
    refined.CullForCamera(Vector3f(1e6f, 0, 1e6f), 0.3f, 60.0f, 640.0f, 1, 5.0f, 0.0f);
    EXPECT_EQ(refined.GetRenderedCount(), 16);
    for (const TerrainQuadTreeNode& n : refined.GetNodes())
        if (n.mode == 2)
        {
            EXPECT_EQ(n.level, 1);
        }
}
