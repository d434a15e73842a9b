// The level-of-detail builder on plain arrays: reductions of a UV sphere and a
// noisy grid keep their shape, attributes and submeshes; the measures, position
// index and helpers on tables of their cases.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "Game/Visuals/Lod/FloatUtil.h"
#include "Game/Visuals/Lod/LodMeshBuilder.h"
#include "Game/Visuals/Lod/VectorUtil.h"
#include "Game/Visuals/Tests/LodTestMeshes.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Bounds;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

// Keeps the untouched input beside the result, so a test can compare the two after one call. The
// starts go in as the source's submesh starts and come back as those of the reduced triangle
// array.
struct Reduced
{
    LodMeshArrays source;
    LodMeshArrays out;
    std::vector<int32_t> starts;
};

// Runs the builder with all four cost weights at 1, so the outcome depends on the mesh, the
// quality, the starts and the piece removal alone. The defaults describe one submesh and a piece
// removal of 1.
Reduced Reduce(const LodMeshArrays& source, float quality, std::vector<int32_t> starts = {0}, float pieceRemoval = 1.0f)
{
    Reduced r{source, {}, std::move(starts)};
    // The builder gets a copy to work on, so r.source still holds the original mesh whatever the
    // call does to its argument.
    LodMeshArrays work = source;
    // r.starts is passed to be rewritten in place; the tests read it afterwards as offsets into
    // r.out.triangles.
    r.out = LodMeshBuilder::SimplifyArrays(work, quality, pieceRemoval, LodMeshBuilder::ComputeCostWeights(quality, 1, 1, 1, 1), r.starts,
                                           LodBounds(source.vertices));
    return r;
}

// The cross product is not normalised: its length is twice the face's area, so zero means a
// degenerate face, and its direction follows the winding order of the three corners.
Vector3 FaceNormal(const LodMeshArrays& m, size_t t)
{
    const Vector3 a = m.vertices[size_t(m.triangles[3 * t])], b = m.vertices[size_t(m.triangles[3 * t + 1])],
                  c = m.vertices[size_t(m.triangles[3 * t + 2])];
    return Vector3::Cross(b - a, c - a);
}

// One row of the shape test. The mesh is given as a function because the test builds it twice, the
// second time to check that equal input gives equal output.
struct ShapeCase
{
    const char* name;
    LodMeshArrays (*make)();
    float quality;
    float maxShare; // of the source's triangles at most
    float boundsShare; // how far the bounds may shrink
    // The surface's outward normal near a point, which no face may turn away from.
    Vector3 (*surfaceNormal)(Vector3);
};

TEST(LodBuilder, ReductionsKeepTheShapeTheAttributesAndAreRepeatable)
{
    // A stronger quality must leave fewer triangles and may shrink the bounds further. A point on
    // the sphere serves as its own outward normal, which relies on the sphere being centred on the
    // origin; the grid's normal is +y everywhere.
    const ShapeCase cases[] = {
        {"sphere", [] { return LodUvSphere(64, 32, 1.0f); }, 1.0f, 0.7f, 0.01f, [](Vector3 p) { return p; }},
        {"sphere, more", [] { return LodUvSphere(64, 32, 1.0f); }, 2.0f, 0.6f, 0.03f, [](Vector3 p) { return p; }},
        {"sphere, strongly", [] { return LodUvSphere(64, 32, 1.0f); }, 3.0f, 0.5f, 0.06f, [](Vector3 p) { return p; }},
        {"noisy grid", [] { return LodNoisyGrid(60, 60, 0.002f); }, 1.0f, 0.5f, 0.01f, [](Vector3) { return Vector3(0, 1, 0); }},
    };
    for (const ShapeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Reduced r = Reduce(c.make(), c.quality);
        const size_t before = r.source.triangles.size() / 3, after = r.out.triangles.size() / 3;
        EXPECT_GT(after, 0u);
        // The share is an upper limit: at 0.7 a mesh of 1000 triangles may keep 700 but not 701.
        // The check above it rules out passing by deleting everything.
        EXPECT_LE(double(after), double(before) * c.maxShare) << before << " to " << after;
        // No degenerate face, none turned over against the surface it stands for.
        for (size_t t = 0; t < after; ++t)
        {
            const Vector3 n = FaceNormal(r.out, t);
            // This has to hold before the next check, because a zero normal has no direction to
            // compare. A failed ASSERT leaves the whole test, so the cases after it do not run
            // either.
            ASSERT_GT(Vector3::Magnitude(n), 0.0f) << "face " << t;
            const Vector3 centre = (r.out.vertices[size_t(r.out.triangles[3 * t])] + r.out.vertices[size_t(r.out.triangles[3 * t + 1])] +
                                    r.out.vertices[size_t(r.out.triangles[3 * t + 2])]) /
                                   3.0f;
            // Only the sign matters, so neither vector needs unit length. The reference normal is
            // taken at the face's centre, which stands for all three corners at once.
            ASSERT_GT(Vector3::Dot(n, c.surfaceNormal(centre)), 0.0f)
                << "face " << t << Vector3Util::ToString(r.out.vertices[size_t(r.out.triangles[3 * t])], 4)
                << Vector3Util::ToString(r.out.vertices[size_t(r.out.triangles[3 * t + 1])], 4)
                << Vector3Util::ToString(r.out.vertices[size_t(r.out.triangles[3 * t + 2])], 4);
        }
        // Bounds within 1 % of the source's at a moderate quality, a little more when stronger.
        const Bounds b0 = LodBounds(r.source.vertices), b1 = LodBounds(r.out.vertices);
        const Vector3 size0 = b0.get_size(), size1 = b1.get_size();
        EXPECT_NEAR(size1.x, size0.x, c.boundsShare * size0.x);
        // The height is measured against the larger of height and width, since a share of the
        // nearly flat grid's own height would allow almost nothing. For a grid 2 wide and a share
        // of 0.01 the tolerance is 0.02.
        EXPECT_NEAR(size1.y, size0.y, c.boundsShare * std::max(size0.y, size0.x));
        EXPECT_NEAR(size1.z, size0.z, c.boundsShare * size0.z);
        // Every surviving vertex stands at a source position and carries one source vertex's
        // texture coordinate and colour together (a merge hands both on as a pair).
        ASSERT_EQ(r.out.uv.size(), r.out.vertices.size());
        // The sizes are asserted rather than expected, because the loop below indexes these arrays
        // by vertex number and would read past the end of a shorter one.
        ASSERT_EQ(r.out.colors32.size(), r.out.vertices.size());
        ASSERT_EQ(r.out.boneWeights.size(), r.out.vertices.size());
        for (size_t i = 0; i < r.out.vertices.size(); ++i)
        {
            // The two flags are searched for separately: a merged vertex may stand at one source
            // vertex's position and carry the attributes of another. What may not happen is a
            // mixture of attributes from several source vertices.
            bool atSource = false, attributes = false;
            for (size_t s = 0; s < r.source.vertices.size(); ++s)
            {
                // Positions get a small tolerance because the builder may move them slightly when
                // snapping, while the attributes below are compared exactly, as they are to be
                // handed on and not blended.
                atSource = atSource || Vector3::Distance(r.source.vertices[s], r.out.vertices[i]) < 1e-3f;
                // The colour names its source vertex, so the bone weight must be that vertex's too.
                attributes = attributes || (Vector2Util::ExactlyEqual(r.source.uv[s], r.out.uv[i]) && r.source.colors32[s].r == r.out.colors32[i].r &&
                                            r.source.colors32[s].g == r.out.colors32[i].g &&
                                            r.source.boneWeights[s].boneIndex0 == r.out.boneWeights[i].boneIndex0 &&
                                            r.source.boneWeights[s].weight0 == r.out.boneWeights[i].weight0);
            }
            ASSERT_TRUE(atSource) << "vertex " << i << " stands at no source position";
            ASSERT_TRUE(attributes) << "vertex " << i << " carries no single source vertex's texture coordinate, colour and bone weight";
        }
        EXPECT_EQ(r.out.bindposes.size(), r.source.bindposes.size());
        // The same input gives the same bytes.
        const Reduced again = Reduce(c.make(), c.quality);
        // The size must match first, since the memcmp below reads as many bytes from both arrays.
        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different.
        ASSERT_EQ(again.out.vertices.size(), r.out.vertices.size());
        EXPECT_EQ(std::memcmp(again.out.vertices.data(), r.out.vertices.data(), r.out.vertices.size() * sizeof(Vector3)), 0);
        EXPECT_EQ(again.out.triangles, r.out.triangles);
    }
}

// Compares bit patterns, so 0.0 differs from -0.0 and a NaN equals an identical NaN. The empty
// case is answered before memcmp because data() of an empty vector may be null. T must have no
// padding bytes, whose content could differ between equal values.
template <class T>
bool LodSameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The shortcuts (edges left once they cannot win, the surface priced before the shape where it
// closes more) must choose exactly the merges that pricing every edge in full chooses: the
// textured sphere takes the surface first, the noisy grid the shape first.
TEST(LodBuilder, ShortcutsChooseTheMergesThatPricingEveryEdgeInFullChooses)
{
    struct Case
    {
        const char* name;
        LodMeshArrays mesh;
        float quality;
        float pieceRemoval;
        float weights[4]; // normal, texture, shape, seam
        std::vector<int32_t> starts;
    };
    // The starts count indices, not triangles, so they are multiples of three: 6000 begins the
    // second submesh at triangle 2000, and 3000 and 9000 begin theirs at triangles 1000 and 3000.
    // The uneven weights shift the balance between the costs, so that a shortcut tuned to equal
    // weights would show.
    const Case cases[] = {
        {"sphere", LodUvSphere(64, 32, 1.0f), 1.0f, 1.0f, {1, 1, 1, 1}, {0}},
        {"sphere, uneven weights, two submeshes", LodUvSphere(64, 32, 1.0f), 0.3f, 0.0f, {2, 0.5f, 3, 0.2f}, {0, 6000}},
        {"noisy grid", LodNoisyGrid(48, 48, 0.01f), 2.5f, 1.0f, {1, 1, 1, 1}, {0}},
        {"noisy grid, uneven weights, three submeshes", LodNoisyGrid(64, 64, 0.01f), 1.0f, 2.0f, {0.1f, 3, 0.5f, 2}, {0, 3000, 9000}},
        {"flat grid", LodNoisyGrid(32, 32, 0.0f), 0.5f, 1.0f, {1, 1, 1, 1}, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LodCostWeights weights = LodMeshBuilder::ComputeCostWeights(c.quality, c.weights[0], c.weights[1], c.weights[2], c.weights[3]);
        // Each run needs its own mesh and starts, since the builder may change both; sharing them
        // would feed the second run the first one's leftovers.
        LodMeshArrays quick = c.mesh, full = c.mesh;
        std::vector<int32_t> quickStarts = c.starts, fullStarts = c.starts;
        const LodMeshArrays a = LodMeshBuilder::SimplifyArrays(quick, c.quality, c.pieceRemoval, weights, quickStarts, LodBounds(c.mesh.vertices));
        // Set after the first run, so this flag is the sole difference between the two.
        weights.priceEveryEdge = true;
        const LodMeshArrays b = LodMeshBuilder::SimplifyArrays(full, c.quality, c.pieceRemoval, weights, fullStarts, LodBounds(c.mesh.vertices));
        // Two runs that merge nothing would agree trivially, so at least a quarter of the
        // triangles must be gone: of 6000 indices fewer than 4500 may remain.
        ASSERT_LT(a.triangles.size(), c.mesh.triangles.size() * 3 / 4) << "the case merges too little to show anything";
        EXPECT_TRUE(LodSameBytes(a.triangles, b.triangles)) << a.triangles.size() / 3 << " and " << b.triangles.size() / 3 << " triangles";
        EXPECT_TRUE(LodSameBytes(a.vertices, b.vertices));
        EXPECT_TRUE(LodSameBytes(a.normals, b.normals));
        EXPECT_TRUE(LodSameBytes(a.uv, b.uv));
        // Equal triangles could still be divided differently among the submeshes, so the starts
        // are compared as well.
        EXPECT_EQ(quickStarts, fullStarts);
    }
}

TEST(LodBuilder, QualityZeroMergesNothingButStillSnapsAndCleans)
{
    LodMeshArrays grid = LodNoisyGrid(8, 8, 0.0f);
    // A triangle of three corners on one line: flat, so the clean-up drops it.
    const int32_t base = int32_t(grid.vertices.size());
    for (Vector3 p : {Vector3(0, 0, 0), Vector3(0.5f, 0, 0), Vector3(1, 0, 0)})
    {
        // At z 5 the three corners lie well clear of the grid, so they share no position with its
        // vertices. Each attribute array grows along with the vertices, because arrays of unequal
        // length are refused.
        grid.vertices.push_back(p + Vector3(0, 0, 5));
        grid.normals.push_back(Vector3(0, 1, 0));
        grid.uv.push_back(Vector2(0.5f, 0.5f));
        grid.colors32.push_back(OrvanEngine::Color32(10, 10, 10, 255));
        grid.boneWeights.push_back({});
    }
    grid.triangles.insert(grid.triangles.end(), {base, base + 1, base + 2});
    grid.vertices[0].x += 0.00002f; // below a ten-thousandth of the bounds: snapped away
    const Reduced r = Reduce(grid, 0.0f);
    // The two threes differ in kind: here three indices, which is one triangle, and on the next
    // line the three vertices that no remaining triangle uses. The counts also show that no edge
    // of the grid was merged.
    EXPECT_EQ(r.out.triangles.size(), r.source.triangles.size() - 3);
    EXPECT_EQ(r.out.vertices.size(), r.source.vertices.size() - 3);
    // Compared exactly and not within a tolerance: the nudged corner has to return to the grid's
    // own coordinate, where a vertex left unsnapped would be off by 0.00002.
    EXPECT_EQ(r.out.vertices[0].x, -1.0f);
    EXPECT_EQ(r.starts, std::vector<int32_t>{0});
}

TEST(LodBuilder, AllZeroTextureSetsAndBlackColoursAreDropped)
{
    LodMeshArrays grid = LodNoisyGrid(6, 6, 0.0f);
    // The second set is zero throughout and goes; the third has a zero x but a y of 0.25, which is
    // enough to keep it.
    grid.uv2.assign(grid.vertices.size(), Vector2(0, 0));
    grid.uv3.assign(grid.vertices.size(), Vector2(0, 0.25f));
    grid.colors32.assign(grid.vertices.size(), OrvanEngine::Color32(0, 0, 0, 200)); // alpha is not looked at
    const Reduced r = Reduce(grid, 0.5f);
    EXPECT_TRUE(r.out.uv2.empty());
    EXPECT_EQ(r.out.uv3.size(), r.out.vertices.size());
    EXPECT_TRUE(r.out.colors32.empty());
    EXPECT_EQ(r.out.uv.size(), r.out.vertices.size());
}

TEST(LodBuilder, SubmeshBordersStayAndStartsFollowTheirTriangles)
{
    // Two halves of one grid in two submeshes: the shared row of vertices is a border.
    LodMeshArrays grid = LodNoisyGrid(20, 20, 0.0f);
    // An offset into the index array, the same unit as the submesh starts, so it can be passed on
    // as the second start unchanged.
    const size_t half = grid.triangles.size() / 2;
    std::vector<Vector3> border;
    // Collects the position of each second-half corner whose vertex index also occurs in the first
    // half. The inner loop stops at the first match, but a vertex used by several triangles still
    // enters once per use; the duplicates merely repeat a lookup later.
    for (size_t c = half; c < grid.triangles.size(); ++c)
        for (size_t d = 0; d < half; ++d)
            if (grid.triangles[c] == grid.triangles[d])
            {
                border.push_back(grid.vertices[size_t(grid.triangles[c])]);
                break;
            }
    // An empty border would let the loop that looks for its vertices pass without checking
    // anything.
    ASSERT_FALSE(border.empty());
    // A strong quality puts pressure on the border: more than half of all triangles must go while
    // its vertices stay.
    const Reduced r = Reduce(grid, 3.0f, {0, int32_t(half)});
    EXPECT_LT(r.out.triangles.size(), grid.triangles.size() / 2);
    ASSERT_EQ(r.starts.size(), 2u);
    EXPECT_EQ(r.starts[0], 0);
    // Together with the next line this requires both submeshes to keep at least one triangle, and
    // the check after that makes the second start fall between two triangles.
    EXPECT_GT(r.starts[1], 0);
    EXPECT_LT(size_t(r.starts[1]), r.out.triangles.size());
    EXPECT_EQ(r.starts[1] % 3, 0);
    for (Vector3 p : border)
    {
        bool kept = false;
        for (const Vector3& v : r.out.vertices)
            kept = kept || Vector3::Distance(v, p) < 1e-4f;
        EXPECT_TRUE(kept) << "border vertex " << Vector3Util::ToString(p, 3) << " was merged away";
    }
    // Every triangle of the second submesh still lies in its half.
    for (size_t c = size_t(r.starts[1]); c < r.out.triangles.size(); ++c)
        EXPECT_GE(r.out.vertices[size_t(r.out.triangles[c])].z, -1e-4f);
}

// The grid has no height, so its bounds measure zero on y. Sizes taken from those bounds must
// neither stop the reduction nor spoil its costs: more than half of the triangles still have to
// go.
TEST(LodBuilder, AMeshFlatOnOneAxisStillSimplifies)
{
    const Reduced r = Reduce(LodNoisyGrid(30, 30, 0.0f), 2.0f);
    EXPECT_LT(r.out.triangles.size(), r.source.triangles.size() / 2);
}

TEST(LodBuilder, MismatchedArraysAndBadIndicesAreRefused)
{
    LodMeshArrays grid = LodNoisyGrid(4, 4, 0.0f);
    std::vector<int32_t> starts{0};
    LodMeshArrays shortUv = grid;
    shortUv.uv.pop_back();
    EXPECT_ANY_THROW(LodMeshBuilder::SimplifyArrays(shortUv, 1, 1, LodMeshBuilder::ComputeCostWeights(1, 1, 1, 1, 1), starts, LodBounds(grid.vertices)));
    LodMeshArrays badIndex = grid;
    // The number of vertices is the smallest index that is out of range, so this also catches a
    // check that is off by one.
    badIndex.triangles[4] = int32_t(grid.vertices.size());
    EXPECT_ANY_THROW(LodMeshBuilder::SimplifyArrays(badIndex, 1, 1, LodMeshBuilder::ComputeCostWeights(1, 1, 1, 1, 1), starts, LodBounds(grid.vertices)));
}

TEST(LodBuilder, MeasuresOnTheirCases)
{
    // Two corners coincide, so the area must be exactly zero; the next case is a right triangle
    // with legs 2 and 3, 2 x 3 / 2 = 3.
    EXPECT_EQ(LodMeshBuilder::TriangleArea(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 0, 0)), 0.0f);
    EXPECT_NEAR(LodMeshBuilder::TriangleArea(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 3, 0)), 3.0f, 1e-5f);
    EXPECT_EQ(LodMeshBuilder::NormalAngle({Vector3(0, 1, 0), Vector3(0, 1, 0)}, 0, 1), 0.0f);
    // The angle is scaled, not in degrees or radians: perpendicular normals give 0.5. The case
    // below shows that a mesh without normals gives 0 instead of an access to a missing element.
    EXPECT_NEAR(LodMeshBuilder::NormalAngle({Vector3(0, 1, 0), Vector3(1, 0, 0)}, 0, 1), 0.5f, 1e-5f);
    EXPECT_EQ(LodMeshBuilder::NormalAngle({}, 0, 1), 0.0f);
    // The expected values follow squared distances in degrees. For straight angles it is the
    // distance to the nearest multiple of 180, so 45 gives 45 x 45 = 2025. For right angles it is
    // ten times the square to the nearest multiple of 90, so 45 gives 20250 and 90 gives 0.
    struct
    {
        float angle, straight, right;
    } table[] = {{0, 0, 0}, {180, 0, 0}, {360, 0, 0}, {90, 8100, 0}, {45, 2025, 20250}, {-90, 8100, 0}};
    for (const auto& c : table)
    {
        EXPECT_NEAR(LodMeshBuilder::StraightAngleDeviation(c.angle), c.straight, 1e-2f) << c.angle;
        EXPECT_NEAR(LodMeshBuilder::RightAngleDeviation(c.angle), c.right, 1e-1f) << c.angle;
    }
    // The lowest cost stands in the last place, so a scan that stops after five entries would miss
    // it. A limit of 1 finds nothing because the comparison is strict.
    const float costs[6] = {5, 5, 5, 5, 5, 1};
    EXPECT_TRUE(LodMeshBuilder::AnyCostBelow(costs, 2)); // the sixth entry counts
    EXPECT_FALSE(LodMeshBuilder::AnyCostBelow(costs, 1));
    // The four factors differ so that a mix-up shows. The area weight takes both texture and
    // shape, 0.12 x 3 x 4 = 1.44, while the centroid weight of 600 takes none of them.
    const LodCostWeights w = LodMeshBuilder::ComputeCostWeights(0.5f, 2, 3, 4, 5);
    EXPECT_FLOAT_EQ(w.area, 0.12f * 3 * 4);
    EXPECT_FLOAT_EQ(w.texture, 0.12f * 800 * 3);
    EXPECT_FLOAT_EQ(w.seamCost, 0.12f * 200 * 5);
    EXPECT_FLOAT_EQ(w.centroid, 0.12f * 5000);
}

TEST(LodBuilder, ThePositionIndexFindsCoincidentVerticesInInsertionOrder)
{
    EXPECT_EQ(LodMeshBuilder::FindPosition({}, {}, Vector3(0, 0, 0)), -1);
    const std::vector<Vector3> v = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 2), Vector3(1, 0, 0), Vector3(0, 0, 1)};
    const std::vector<int32_t> index = LodMeshBuilder::BuildPositionIndex(v);
    // The expected order fits sorting by y, then z, with equal positions in insertion order: 0, 2
    // and 4 at y 0 and z 0, then 5 at z 1, 3 at z 2, and last 1 at y 1.
    EXPECT_EQ(index, (std::vector<int32_t>{0, 2, 4, 5, 3, 1}));
    EXPECT_EQ(LodMeshBuilder::FindCoincident(index, v, Vector3(1, 0, 0)), (std::vector<int32_t>{0, 2, 4}));
    EXPECT_TRUE(LodMeshBuilder::FindCoincident(index, v, Vector3(1, 1, 1)).empty());
    // The two vectors are the lower and upper corners of the box. Vertices 0, 2 and 4 fall below
    // its z of 0.5 and vertex 1 lies above its y of 0.5; the two that remain come back in index
    // order, not by number.
    EXPECT_EQ(LodMeshBuilder::FindInBox(index, v, Vector3(-1, -1, 0.5f), Vector3(2, 0.5f, 3)), (std::vector<int32_t>{5, 3}));
    EXPECT_TRUE(LodMeshBuilder::FindInBox(index, v, Vector3(-9, 5, -9), Vector3(9, 9, 9)).empty());
}

TEST(LodHelpers, FloatAngleAndRoundingCases)
{
    // Both cases land on +180, so the range includes 180 and leaves out -180. For the 360 version
    // the included end is 0.
    EXPECT_EQ(FloatUtil::WrapAngle180(-180), 180);
    EXPECT_EQ(FloatUtil::WrapAngle180(540), 180);
    EXPECT_EQ(FloatUtil::WrapAngle360(360), 0);
    EXPECT_EQ(FloatUtil::WrapAngle360(-90), 270);
    // A bearing is 90 minus the angle, wrapped into 0 to 360: 0 gives 90, 90 gives 0, and half a
    // turn gives 90 - 180 = -90, which becomes 270.
    EXPECT_EQ(FloatUtil::DegreesToBearing(0), 90);
    EXPECT_EQ(FloatUtil::DegreesToBearing(90), 0);
    EXPECT_NEAR(FloatUtil::RadiansToBearing(3.14159265f), 270, 1e-3f);
    // The arc from 350 to 30 crosses zero and is 40 wide; 15 lies 25 past its start, and 25 / 40 =
    // 0.625. An angle outside the arc gives -1.
    EXPECT_NEAR(FloatUtil::ArcFraction(15, 350, 30), 0.625f, 1e-6f);
    EXPECT_EQ(FloatUtil::ArcFraction(100, 350, 30), -1);
    // With the ends swapped the same 40 degree arc is meant and still measured from 350: 20 lies
    // 30 past it, 30 / 40 = 0.75.
    EXPECT_NEAR(FloatUtil::ArcFraction(20, 30, 350), 0.75f, 1e-6f);
    // Halves go to the even neighbour: 2.5 to 2 but 3.5 to 4, and likewise below zero. 1.25 is
    // exact in binary, so at one decimal it is a true tie and becomes 1.2. 2.6 is no tie and
    // rounds as usual.
    struct
    {
        float value;
        int decimals;
        float rounded;
    } table[] = {{2.5f, 0, 2}, {3.5f, 0, 4}, {-2.5f, 0, -2}, {1.25f, 1, 1.2f}, {-3.5f, 0, -4}, {2.6f, 0, 3}};
    for (const auto& c : table)
        EXPECT_FLOAT_EQ(FloatUtil::RoundToDecimals(c.value, c.decimals), c.rounded) << c.value;
    EXPECT_EQ(FloatUtil::ToFixedText(2.5f, 0), "2");
    EXPECT_EQ(FloatUtil::ToFixedText(1.5f, 2), "1.50");
    // Huge and non-finite angles come back as they are instead of looping.
    EXPECT_TRUE(std::isnan(FloatUtil::WrapAngle180(NAN)));
    EXPECT_EQ(FloatUtil::WrapAngle360(INFINITY), INFINITY);
}

TEST(LodHelpers, VectorTextsAndBarycentricCases)
{
    EXPECT_EQ(Vector2Util::ToString(Vector2(2.5f, 3.5f), 0), "(2, 4)");
    EXPECT_EQ(Vector3Util::ToString(Vector3(1, 2.26f, -3), 1), "(1.0, 2.3, -3.0)");
    // The long edge has some slack: the coordinates add up to 1.005 here and are accepted, while
    // the sum of 1.02 below is refused.
    EXPECT_TRUE(Vector2Util::IsInsideTriangle(0.5f, 0.505f));
    EXPECT_FALSE(Vector2Util::IsInsideTriangle(0.5f, 0.52f));
    // The corners are passed as A, B, C after the point. The point is 0.25 C + 0.5 B, which leaves
    // a weight of 0.25 for A, the one that is not returned.
    const Vector2 uv = Vector3Util::Barycentric(Vector3(0.25f, 0.5f, 0), Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0));
    EXPECT_NEAR(uv.x, 0.25f, 1e-6f); // weight of C
    EXPECT_NEAR(uv.y, 0.5f, 1e-6f);  // weight of B
    // The corners lie on one line, so there is no area to divide by. The values themselves are
    // left open; they just must not read as inside, even though the point coincides with a corner.
    const Vector2 degenerate = Vector3Util::Barycentric(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0));
    EXPECT_FALSE(Vector2Util::IsInsideTriangle(degenerate.x, degenerate.y));
}

TEST(LodBuilder, ARayIsBlockedOnlyByANearTriangleFacingItsWay)
{
    // The ray runs parallel to the plane and never meets it, which counts as infinitely far. In
    // the next case the plane's normal points against the ray and its given point lies off the
    // ray, yet the distance is still 2.
    EXPECT_EQ(LodMeshBuilder::RayPlaneDistance(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, 1)), INFINITY);
    EXPECT_FLOAT_EQ(LodMeshBuilder::RayPlaneDistance(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(3, 1, 2), Vector3(0, 0, -1)), 2.0f);
    // A triangle half a unit along +z from vertex 3 at the origin, its normals along +z.
    const std::vector<Vector3> v = {Vector3(-1, -1, 0.5f), Vector3(1, -1, 0.5f), Vector3(0, 1, 0.5f), Vector3(0, 0, 0)};
    const std::vector<Vector3> n(4, Vector3(0, 0, 1));
    const std::vector<int32_t> triangles = {0, 1, 2};
    // Lists, for each vertex, the triangles it belongs to. Vertex 3 belongs to none, so it can
    // take the part of m without touching the triangle. The source table below maps each vertex to
    // itself, so a mark for m sits at m.
    const std::vector<std::vector<int32_t>> lists = {{0}, {0}, {0}, {}};
    const std::vector<int32_t> index = LodMeshBuilder::BuildPositionIndex(v), source = {0, 1, 2, 3};
    // Most rows change one thing against the first. The triangle is 0.5 away, so a limit of
    // exactly 0.5 does not count as a hit. At 59 and 61 degrees the path is about 0.97 and 1.03
    // long, far under the limit of 9, so the angle decides. In the box of 0.2 no corner of the
    // triangle is found.
    struct
    {
        const char* name;
        Vector3 point, direction, halfSize;
        float maxDistance;
        std::vector<int32_t> groups;
        bool skipSameGroup;
        int32_t m;
        std::vector<bool> marks;
        bool blocked;
    } cases[] = {
        {"straight through", Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(2, 2, 2), 1.0f, {1, 1, 1, 2}, true, 3, {false, false, false, false}, true},
        {"just too far", Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(2, 2, 2), 0.5f, {1, 1, 1, 2}, true, 3, {false, false, false, false}, false},
        {"facing away", Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(2, 2, 2), 1.0f, {1, 1, 1, 2}, true, 3, {false, false, false, false}, false},
        // Tilted towards -y the ray still meets the triangle (at y -0.83 and -0.90): only the angle differs.
        {"59 degrees off", Vector3(0, 0, 0), Vector3(0, -std::sin(59.0f * 3.14159265f / 180), std::cos(59.0f * 3.14159265f / 180)), Vector3(2, 2, 2), 9.0f,
         {1, 1, 1, 2}, true, 3, {false, false, false, false}, true},
        {"61 degrees off", Vector3(0, 0, 0), Vector3(0, -std::sin(61.0f * 3.14159265f / 180), std::cos(61.0f * 3.14159265f / 180)), Vector3(2, 2, 2), 9.0f,
         {1, 1, 1, 2}, true, 3, {false, false, false, false}, false},
        {"out of the box", Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0.2f, 0.2f, 0.2f), 1.0f, {1, 1, 1, 2}, true, 3, {false, false, false, false}, false},
        {"beside the triangle", Vector3(3, 3, 0), Vector3(0, 0, 1), Vector3(5, 5, 5), 1.0f, {1, 1, 1, 2}, true, 3, {false, false, false, false}, false},
        {"own group skipped", Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(2, 2, 2), 1.0f, {1, 1, 1, 1}, true, 3, {false, false, false, false}, false},
        {"own group counted", Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(2, 2, 2), 1.0f, {1, 1, 1, 1}, false, 3, {false, false, false, false}, true},
        {"corners all marked", Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(2, 2, 2), 1.0f, {1, 1, 1, 2}, true, 3, {true, true, true, false}, false},
        {"two corners marked", Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(2, 2, 2), 1.0f, {1, 1, 1, 2}, true, 3, {true, true, false, false}, true},
        {"m a corner", Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(2, 2, 2), 1.0f, {1, 1, 1, 2}, true, 0, {false, false, false, false}, false},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The call writes into the marks, so it gets a copy; the row's own marks are needed again
        // for the expectation without marks.
        std::vector<bool> marks = c.marks;
        const bool before = marks[size_t(c.m)];
        EXPECT_EQ(LodMeshBuilder::IsBlockedAlong(v, n, triangles, &marks, source, index, lists, c.halfSize, c.maxDistance, c.point, c.groups,
                                                 c.skipSameGroup, c.direction, c.m),
                  c.blocked);
        EXPECT_EQ(marks[size_t(c.m)], before || c.blocked) << "a hit marks the source of m, and only a hit";
        // The answer changes in the row where all three corners are marked: with marks the
        // triangle is passed over, without them it blocks. Two marked corners are not enough to
        // pass it over, so that row reads the same both times.
        EXPECT_EQ(LodMeshBuilder::IsBlockedAlong(v, n, triangles, nullptr, source, index, lists, c.halfSize, c.maxDistance, c.point, c.groups,
                                                 c.skipSameGroup, c.direction, c.m),
                  c.blocked || (c.marks[0] && c.marks[1] && c.marks[2]))
            << "without marks nothing is skipped for them";
    }
}

TEST(LodBuilder, UnusedVerticesGoFromATableOfTriangleLists)
{
    LodMeshArrays a;
    for (int i = 0; i < 7; ++i)
        a.vertices.push_back(Vector3(float(i), 0, 0));
    // Vertex 2 is in neither list. The map is walked by key and not by order of writing, but the
    // new numbers keep the vertices' own order: 3 moves to 2, and 4, 5, 6 move to 3, 4, 5.
    std::map<std::string, std::vector<int32_t>> table = {{"b", {4, 5, 6}}, {"a", {0, 1, 3}}};
    LodMeshBuilder::RemoveUnusedVertices(a, table);
    ASSERT_EQ(a.vertices.size(), 6u);
    EXPECT_EQ(a.vertices[2].x, 3.0f);
    EXPECT_EQ(table["a"], (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(table["b"], (std::vector<int32_t>{3, 4, 5}));
    // A table without lists means that no vertex is in use, so all of them go. The integer key
    // shows that the function does not depend on the type of the key.
    std::map<int, std::vector<int32_t>> none;
    LodMeshBuilder::RemoveUnusedVertices(a, none);
    EXPECT_TRUE(a.vertices.empty()) << "no list refers to any vertex";
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
// A flat grid of 2 x 2 and, apart from it, one small triangle of legs 0.1 half a unit above.
LodMeshArrays GridWithASmallPiece()
{
    LodMeshArrays m = LodNoisyGrid(16, 16, 0.0f);
    const int32_t first = int32_t(m.vertices.size());
    // The corners are ordered so that the face's winding points to +y, in agreement with the
    // normals given below.
    for (const Vector3 p : {Vector3(0, 0.5f, 0), Vector3(0, 0.5f, 0.1f), Vector3(0.1f, 0.5f, 0)})
    {
        m.vertices.push_back(p);
        m.normals.push_back(Vector3(0, 1, 0));
        m.uv.push_back(Vector2(p.x, p.z));
        // The blue value is taken from the vertex count after the push, so the three corners get
        // different colours; the remainder keeps it within a byte.
        m.colors32.push_back(OrvanEngine::Color32(250, 250, uint8_t(m.vertices.size() % 251), 255));
        m.boneWeights.push_back(m.boneWeights.back());
    }
    m.triangles.insert(m.triangles.end(), {first, first + 1, first + 2});
    return m;
}
// Looks at the first corner of each triangle, which is enough because the piece shares no vertex
// with the grid. The threshold of 0.25 lies halfway between the grid at y 0 and the piece at y
// 0.5.
size_t TrianglesAbove(const LodMeshArrays& m)
{
    size_t n = 0;
    for (size_t t = 0; 3 * t < m.triangles.size(); ++t)
        n += m.vertices[size_t(m.triangles[3 * t])].y > 0.25f ? 1 : 0;
    return n;
}
} // namespace

TEST(LodBuilder, SmallPiecesGoBelowALimitThatShrinksWithTheCubeOfHalfTheQuality)
{
    // On the size-scaled mesh the piece's area is 0.05 x 0.05 / 2 = 0.00125 of a total of about 1.
    // The limit is clamp(removal, 0, 5) x 0.0028 x e, e = (quality / 2) cubed below quality 2:
    // removal 5 at quality 1 gives 0.00175 (the piece goes), at quality 0.5 0.00022 (it stays).
    struct
    {
        float quality, pieceRemoval;
        // The number of the piece's triangles expected to remain: 1 when it stays, 0 when it is
        // removed. In the last row the limit is 1 x 0.0028 x 0.125 = 0.00035, below the piece's
        // 0.00125, so it stays.
        size_t above;
    } cases[] = {{1.0f, 0.0f, 1}, {1.0f, 5.0f, 0}, {0.5f, 5.0f, 1}, {0.5f, 0.0f, 1}, {1.0f, 1.0f, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", removal " << c.pieceRemoval);
        const Reduced r = Reduce(GridWithASmallPiece(), c.quality, {0}, c.pieceRemoval);
        EXPECT_EQ(TrianglesAbove(r.out), c.above);
        // Two triangles are the fewest that can cover the rectangular grid. Without the piece's
        // own triangles in the count, a removal that judged by number of faces instead of area
        // would show here.
        EXPECT_GE(r.out.triangles.size() / 3 - TrianglesAbove(r.out), 2u) << "the flat grid stays, however few its faces";
    }
}
} // namespace Game::test
