/*
 * Checks a height map's patch layout, bounds, scale repair, interpolation and normalised copies
 * against values worked out by hand, and its physics height field against the map's own heights.
 * Tests size a map with SetResolution first, then may load a grid of side * side samples, where
 * side is (16 << levels) + 1. Sample (x, y) lies at x * side + y, and raw 32766 stands for the
 * full y scale. Where a height field is needed, physics is started and handed to the terrain code
 * before the map is sized. The two HeightmapReference tests trade text files with a script and
 * skip themselves when its environment variables are unset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Physics/IPhysics.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainPhysics.h"

namespace
{
// A grid whose samples are a sum of sines, like the sample terrain's.
std::vector<int16_t> SineGrid(int side, int seedShift = 0)
{
    std::vector<int16_t> samples(static_cast<size_t>(side) * static_cast<size_t>(side));
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
        {
            // The two waves add at most 0.45 either way, so v stays within 0.05 to 0.95 and the
            // raw value within about 1638 to 31128. It therefore fits int16_t and is never
            // negative. The 0.07 * x term ties the second wave to both axes, so swapping x and y
            // gives a different grid.
            const double v = 0.5 + 0.25 * std::sin(0.21 * (x + seedShift)) + 0.2 * std::cos(0.13 * y + 0.07 * x);
            samples[static_cast<size_t>(x) * static_cast<size_t>(side) + static_cast<size_t>(y)] = static_cast<int16_t>(v * 32766.0);
        }
    return samples;
}
} // namespace

TEST(Heightmap, PatchCountsAndIndicesFollowTheLevels)
{
    // Each level up has a quarter of the patches of the one below, down to a single patch: 2
    // levels give 16 + 4 + 1 = 21.
    struct Case
    {
        int levels;
        int side;
        int patches;
    } const kCases[] = {{0, 17, 1}, {1, 33, 5}, {2, 65, 21}, {5, 513, 1365}};
    for (const Case& c : kCases)
    {
        Heightmap map(nullptr);
        map.SetResolution(c.levels, Vector3f(1, 10, 1));
        EXPECT_EQ(map.GetWidth(), c.side) << "levels " << c.levels;
        EXPECT_EQ(map.GetHeight(), c.side) << "levels " << c.levels;
        EXPECT_EQ(Heightmap::TotalPatchCount(c.levels), c.patches);
        EXPECT_EQ(map.GetPrecomputedErrors().size(), static_cast<size_t>(c.patches));
        // Two entries a patch, its minimum and its maximum.
        EXPECT_EQ(map.GetMinMaxPatchHeights().size(), 2u * static_cast<size_t>(c.patches));
    }
    Heightmap map(nullptr);
    map.SetResolution(2, Vector3f(1, 10, 1));
    // Patches are numbered finest level first, the first argument running fastest. With 2 levels,
    // level 0 takes 0 to 15, level 1 takes 16 to 19 and level 2 is 20, so (1, 0) on level 1 is 16
    // + 1 = 17.
    EXPECT_EQ(map.PatchIndex(1, 0, 1), 17);
    EXPECT_EQ(map.PatchIndex(0, 0, 2), 20);
    EXPECT_EQ(map.PatchIndex(3, 3, 0), 15);
    Heightmap single(nullptr);
    single.SetResolution(0, Vector3f(1, 10, 1));
    const std::vector<int16_t> grid = SineGrid(17);
    single.SetRawHeights(grid.data(), grid.size());
    // The grid is not flat, yet the error is 0: a finest patch uses each of its samples, so it
    // leaves nothing out.
    EXPECT_EQ(single.PatchError(0, 0, 0), 0.0f);
}

TEST(Heightmap, AFlatGridKeepsItsPatchesThickAndItsSamplesInRange)
{
    Heightmap map(nullptr);
    // No heights are loaded, so this relies on SetResolution leaving a flat grid behind.
    map.SetResolution(2, Vector3f(2, 30, 3));
    for (int level = 0; level <= 2; ++level)
        for (int p = 0; p < (1 << (2 - level)); ++p)
        {
            const AABB box = map.PatchBounds(p, p, level);
            // A flat patch still gets a small half-height, so its box never collapses to zero
            // thickness.
            EXPECT_FLOAT_EQ(box.m_Extent.y, 0.0001f);
            // Half of the patch's 16 << level cells, times the x scale of 2: 16 on level 0, 32 on
            // level 1, 64 on level 2.
            EXPECT_FLOAT_EQ(box.m_Extent.x, 8.0f * static_cast<float>(1 << level) * 2.0f);
        }
    const AABB total = map.TotalBounds();
    // 64 cells at 2 units span 128 in x, and at 3 units 192 in z; the centre is half of each.
    EXPECT_FLOAT_EQ(total.m_Center.x, 64.0f);
    EXPECT_FLOAT_EQ(total.m_Center.z, 96.0f);
}

TEST(Heightmap, InterpolationClampsToTheCornerAndPicksTheCellsTriangle)
{
    Heightmap map(nullptr);
    map.SetResolution(0, Vector3f(1, 32766, 1));   // world height = raw value
    std::vector<int16_t> grid(17 * 17, 0);
    grid[16 * 17 + 16] = 1000;   // the far corner
    // Giving these two samples different heights exposes a wrong choice of triangle: at (0.4, 0.6)
    // the other one would yield 0.4 * 500 - 0.6 * 500 = -100 instead of 60.
    grid[0 * 17 + 1] = 300;      // sample (0, 1): the second triangle's own corner
    grid[1 * 17 + 0] = 500;      // sample (1, 0): the first triangle's
    map.SetRawHeights(grid.data(), grid.size());
    EXPECT_FLOAT_EQ(map.InterpolateHeight(1.0f, 1.0f), 1000.0f);
    EXPECT_FLOAT_EQ(map.InterpolateHeight(2.0f, 7.0f), 1000.0f);   // clamped on both axes
    // Cell (0, 0) splits along its diagonal: above it (dx < dz) the triangle (00, 01, 11),
    // 0 + 0.6 * 300 + 0.4 * (0 - 300) = 60; below it (00, 10, 11), 0.6 * 500 + 0.4 * (0 - 500) = 100.
    EXPECT_NEAR(map.InterpolateHeight(0.4f / 16.0f, 0.6f / 16.0f), 60.0f, 1e-3f);
    EXPECT_NEAR(map.InterpolateHeight(0.6f / 16.0f, 0.4f / 16.0f), 100.0f, 1e-3f);
    // Not a number reads the first corner, never an undefined conversion.
    EXPECT_FLOAT_EQ(map.InterpolateHeight(std::nanf(""), 0.0f), 0.0f);
}

TEST(Heightmap, ConsistencyCheckKeepsPatchDataThatFitsAndRepairsWhatDoesNot)
{
    Heightmap map(nullptr);
    map.SetResolution(1, Vector3f(1, 50, 1));
    const std::vector<int16_t> grid = SineGrid(33);
    map.SetRawHeights(grid.data(), grid.size());
    // Copied before the check, since the check may rewrite the map's own array and the comparison
    // needs the earlier values.
    const std::vector<float> errors(map.GetPrecomputedErrors().begin(), map.GetPrecomputedErrors().end());
    map.CheckConsistency();
    EXPECT_EQ(std::vector<float>(map.GetPrecomputedErrors().begin(), map.GetPrecomputedErrors().end()), errors);
    // The last entry is the coarsest patch, which skips samples of an uneven grid; the first is a
    // finest patch, which skips none.
    EXPECT_GT(errors.back(), 0.0f);
    EXPECT_EQ(errors.front(), 0.0f);
}

TEST(Heightmap, AScaleThatCannotSizeTheMapIsRepaired)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each axis is judged alone and a bad one becomes 1 while the others keep their values. A y of
    // 0 is accepted, as it merely flattens the terrain, but a 0 or negative x or z would leave the
    // map without a usable width.
    const struct
    {
        Vector3f scale;
        Vector3f expected;
    } rows[] = {
        {Vector3f(2, 50, 3), Vector3f(2, 50, 3)},
        {Vector3f(2, 0, 3), Vector3f(2, 0, 3)},
        {Vector3f(nan, 50, 3), Vector3f(1, 50, 3)},
        {Vector3f(2, inf, 3), Vector3f(2, 1, 3)},
        {Vector3f(2, 50, 0), Vector3f(2, 50, 1)},
        {Vector3f(-4, 50, -inf), Vector3f(1, 50, 1)},
    };
    for (const auto& row : rows)
    {
        Heightmap map(nullptr);
        map.SetResolution(1, row.scale);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(map.GetScale()[axis], row.expected[axis]) << axis;
        const Vector3f size = map.WorldSize();
        EXPECT_TRUE(std::isfinite(size.x) && std::isfinite(size.y) && std::isfinite(size.z));
        // Once repaired, a later check finds nothing to replace.
        EXPECT_FALSE(map.CheckConsistency());
    }
}

TEST(Heightmap, NormalizedCopiesCapTheirIndexAtTheLastSample)
{
    Heightmap map(nullptr);
    map.SetResolution(0, Vector3f(1, 1, 1));
    std::vector<int16_t> grid(17 * 17);
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = static_cast<int16_t>(i * 100);
    map.SetRawHeights(grid.data(), grid.size());
    float out[4];
    // The 2 x 2 block starts at index 16 * 17 + 15 = 287, one before the last sample. Its far
    // element (17, 16) would be index 305, outside the 289 samples, and reads 288 instead.
    map.CopyNormalizedHeights(16, 15, 2, 2, out);
    EXPECT_FLOAT_EQ(out[0], static_cast<float>(16 * 17 + 15) * 100.0f / 32766.0f);
    EXPECT_FLOAT_EQ(out[1], static_cast<float>(288) * 100.0f / 32766.0f);   // past the end: the last sample
    EXPECT_FLOAT_EQ(out[3], static_cast<float>(288) * 100.0f / 32766.0f);
}

// Writes the heights, normals, errors and bounds of a sine grid for the numpy
// reference (Runtime/Terrain/Tests/heightmap_reference.py), when it asks.
TEST(HeightmapReference, WritesTheValuesTheNumpyCheckCompares)
{
    const char* path = std::getenv("ORVAN_HEIGHTMAP_REFERENCE_OUT");
    if (!path)
        GTEST_SKIP() << "run by heightmap_reference.py";
    Heightmap map(nullptr);
    const Vector3f scale(0.75f, 40.0f, 1.25f);
    map.SetResolution(2, scale);
    const std::vector<int16_t> grid = SineGrid(65, 3);
    map.SetRawHeights(grid.data(), grid.size());
    std::ofstream out(path);
    // Nine significant digits are enough for a float to survive the trip through text unchanged.
    out.precision(9);
    out << "{\"levels\": 2, \"scale\": [" << scale.x << ", " << scale.y << ", " << scale.z << "], \"raw\": [";
    for (size_t i = 0; i < grid.size(); ++i)
        out << (i ? "," : "") << grid[i];
    out << "], \"errors\": [";
    for (size_t i = 0; i < map.GetPrecomputedErrors().size(); ++i)
        out << (i ? "," : "") << map.GetPrecomputedErrors()[i];
    out << "], \"bounds\": [";
    // `first` lives in the outermost loop, so it drops to 0 after the very first box and stays so
    // across levels, which puts one comma between boxes. The order matches the patch numbering.
    for (int level = 0, first = 1; level <= 2; ++level)
        for (int py = 0; py < (1 << (2 - level)); ++py)
            for (int px = 0; px < (1 << (2 - level)); ++px, first = 0)
            {
                const AABB b = map.PatchBounds(px, py, level);
                out << (first ? "" : ",") << "[" << b.m_Center.x << "," << b.m_Center.y << "," << b.m_Center.z << "," << b.m_Extent.x << ","
                    << b.m_Extent.y << "," << b.m_Extent.z << "]";
            }
    out << "], \"samples\": [";
    // Heights between samples and normals at samples, at fixed places.
    for (int k = 0; k < 40; ++k)
    {
        // The remainders keep u and v within 0 to 1, both ends possible, and x and y within 0 to
        // 64. For k = 1 they are 0.37, 53 / 96, 7 and 11.
        const float u = static_cast<float>(k * 37 % 101) / 100.0f, v = static_cast<float>(k * 53 % 97) / 96.0f;
        const int x = k * 7 % 65, y = k * 11 % 65;
        const Vector3f n = map.SobelNormal(x, y);
        out << (k ? "," : "") << "[" << u << "," << v << "," << map.InterpolateHeight(u, v) << "," << x << "," << y << "," << n.x << "," << n.y
            << "," << n.z << "]";
    }
    out << "]}\n";
    ASSERT_TRUE(out.good());
}

// The physics module's height field of a height map stands where the map's samples do.
TEST(HeightmapPhysics, TheHeightFieldMeetsRaysAtTheSampleHeights)
{
    IPhysics* physics = StartPhysicsModule();
    ASSERT_NE(physics, nullptr);
    SetTerrainPhysics(physics);
    Heightmap map(nullptr);
    map.SetResolution(1, Vector3f(1.5f, 30.0f, 2.5f));
    const std::vector<int16_t> grid = SineGrid(33, 5);
    map.SetRawHeights(grid.data(), grid.size());
    // The cast is not checked at run time, so it holds only while the module behind the map makes
    // physkit height fields.
    auto* field = static_cast<physkit::HeightField*>(map.GetPhysicsHeightField());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetRows(), 33);
    physkit::Vec3 point, normal;
    for (int x = 1; x < 32; x += 3)
        for (int y = 1; y < 32; y += 4)
        {
            // Rays start at 100, well above the 30-unit height scale, and sample indices become
            // world positions through the x and z scales.
            ASSERT_TRUE(field->Raycast(physkit::Vec3(x * 1.5f, 100, y * 2.5f), physkit::Vec3(0, -1, 0), 200, point, normal));
            EXPECT_NEAR(point.y, map.SampleHeight(x, y), 1e-4f) << x << "," << y;
        }
    // Between samples the field follows the map's own interpolation.
    const float u = 10.3f / 32.0f, v = 20.6f / 32.0f;
    ASSERT_TRUE(field->Raycast(physkit::Vec3(u * 48.0f, 100, v * 80.0f), physkit::Vec3(0, -1, 0), 200, point, normal));
    EXPECT_NEAR(point.y, map.InterpolateHeight(u, v), 1e-3f);
    // `field` must not be used after this call; the map is asked for its new one.
    map.AfterLoad();   // rebuilt: the old field released through the module
    EXPECT_NE(map.GetPhysicsHeightField(), nullptr);
    SetTerrainPhysics(nullptr);
    StopPhysicsModule();
}

// The kit's height field over a grid the numpy check gives (the sample terrain's): a downward
// ray at each given place, its hit written back for the check to compare, when it asks.
TEST(HeightmapReference, CastsTheHeightFieldsRaysOverAGivenGrid)
{
    const char* in = std::getenv("ORVAN_HEIGHTFIELD_REFERENCE_IN");
    const char* outPath = std::getenv("ORVAN_HEIGHTFIELD_REFERENCE_OUT");
    if (!in || !outPath)
        GTEST_SKIP() << "run by heightmap_reference.py";
    // Text: levels, scale x y z, the raw samples (x-major), a count, then x z places.
    std::ifstream input(in);
    int levels = 0;
    Vector3f scale;
    input >> levels >> scale.x >> scale.y >> scale.z;
    ASSERT_TRUE(input.good());
    const size_t side = static_cast<size_t>(16 << levels) + 1;
    std::vector<int16_t> raw(side * side);
    for (int16_t& s : raw)
        input >> s;
    size_t count = 0;
    input >> count;
    // A failed read sticks to the stream, so this covers the samples too. Reaching the end of the
    // file also fails it, so something, if only a newline, must follow the count.
    ASSERT_TRUE(input.good());
    IPhysics* physics = StartPhysicsModule();
    ASSERT_NE(physics, nullptr);
    SetTerrainPhysics(physics);
    {
        // The inner block destroys the map while physics is still running, so its field can be
        // released through the module.
        Heightmap map(nullptr);
        map.SetResolution(levels, scale);
        map.SetRawHeights(raw.data(), raw.size());
        auto* field = static_cast<physkit::HeightField*>(map.GetPhysicsHeightField());
        ASSERT_NE(field, nullptr);
        std::ofstream out(outPath);
        out.precision(9);
        for (size_t k = 0; k < count; ++k)
        {
            float x = 0, z = 0;
            input >> x >> z;
            physkit::Vec3 point, normal;
            // The ray runs from 50 above the full height to 50 below zero: with a y scale of 40,
            // from 90 down to -50.
            const bool hit = field->Raycast(physkit::Vec3(x, scale.y + 50.0f, z), physkit::Vec3(0, -1, 0), scale.y + 100.0f, point, normal);
            // The 1 or 0 tells a hit at height 0 from a miss, which also writes 0 as its height.
            out << x << " " << z << " " << (hit ? 1 : 0) << " " << (hit ? point.y : 0.0f) << "\n";
        }
        ASSERT_TRUE(out.good());
    }
    SetTerrainPhysics(nullptr);
    StopPhysicsModule();
}
