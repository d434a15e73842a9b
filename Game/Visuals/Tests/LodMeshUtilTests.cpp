// MeshUtil's copies, queries, texture-coordinate and sub-mesh operations, the hidden-
// triangle removal and the background build of one mesh, on small meshes of known shape.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Visuals/Lod/LodMeshBuilder.h"
#include "Game/Visuals/Lod/MeshUtil.h"
#include "Game/Visuals/Lod/VectorUtil.h"
#include "Game/Visuals/Tests/LodTestMeshes.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Array;
using OrvanEngine::Matrix4x4;
using OrvanEngine::Mesh;
using OrvanEngine::Quaternion;
using OrvanEngine::Ref;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

// Builds an engine array holding a copy of the vector's elements. An empty vector gives an array
// of length 0, not a null reference, so setting it on a mesh differs from leaving the property
// unset.
template <class T>
Ref<Array<T>> MeshArrayOf(const std::vector<T>& v)
{
    Ref<Array<T>> a = OrvanEngine::New<Array<T>>(int32_t(v.size()));
    std::copy(v.begin(), v.end(), a->begin());
    return a;
}

// Copies an engine array into a vector that can be compared with == and outlives later changes to
// the mesh. A null reference becomes an empty vector, so a test reading through this cannot tell a
// missing array from one of length 0.
template <class T>
std::vector<T> MeshVectorOf(const Ref<Array<T>>& a)
{
    return a.IsNullReference() ? std::vector<T>{} : std::vector<T>(a->begin(), a->end());
}

// Owns every mesh a test registers through Keep and destroys them when the test ends. Make and
// Grid register their own results; meshes returned by MeshUtil or LodMeshBuilder have to be passed
// through Keep by the test, once each.
struct MeshUtilWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
    }
    void TearDown() override
    {
        // The registered meshes are destroyed newest first, and before the base fixture takes down
        // the world they were made in. The list starts empty for each test because gtest
        // constructs a new fixture object every time.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            OrvanEngine::Object::DestroyImmediate(*it);
        GameWorld::TearDown();
    }
    // Registers a mesh for TearDown and hands the same reference back, so it can be wrapped round
    // the call that makes the mesh. A null result passes through unregistered, which lets a test
    // check for null afterwards instead of failing in TearDown.
    Ref<Mesh> Keep(const Ref<Mesh>& m)
    {
        if (!m.IsNullReference())
            objects.push_back(Ref<OrvanEngine::Object>(m.Get()));
        return m;
    }
    // Builds a mesh with one sub-mesh per inner index list. Without coordinates the uv property is
    // left untouched, which is how the tests get a mesh that has none; normals are not set either,
    // so a test that needs them sets them itself.
    Ref<Mesh> Make(const std::vector<Vector3>& v, const std::vector<std::vector<int32_t>>& submeshes, const std::vector<Vector2>& uv = {})
    {
        Ref<Mesh> m = Keep(OrvanEngine::New<Mesh>());
        m->set_vertices(MeshArrayOf(v));
        if (!uv.empty())
            m->set_uv(MeshArrayOf(uv));
        // The sub-mesh count goes in after the vertices and before the indices, because the loop
        // below addresses sub-meshes by number and the indices refer to vertices that must already
        // be there.
        m->set_subMeshCount(int32_t(submeshes.size()));
        for (size_t s = 0; s < submeshes.size(); ++s)
            m->SetTriangles(MeshArrayOf(submeshes[s]), int32_t(s));
        return m;
    }
    // An n x n grid of unit squares in the plane z, facing -z (towards a camera on -z).
    Ref<Mesh> Grid(int n, float z, bool flip = false)
    {
        // The grid has (n + 1) * (n + 1) shared vertices, stored row by row with x running
        // fastest, and 2 * n * n triangles: 18 for n = 3 and 32 for n = 4, the counts the tests
        // work from.
        std::vector<Vector3> v;
        std::vector<int32_t> t;
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x)
                v.push_back(Vector3(float(x), float(y), z));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                // The four corners of a square: a, b to its right, c above a, and d above b. For n
                // = 2 and the square at (1, 1), a = 1 * 3 + 1 = 4, b = 5, c = 7 and d = 8.
                const int32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                // Winding decides the facing. In the order a, c, b the cross product (c - a) x (b
                // - a) is (0, 1, 0) x (1, 0, 0) = (0, 0, -1); swapping two corners of each
                // triangle turns the normal to +z while the vertices stay where they are.
                if (flip)
                    t.insert(t.end(), {a, b, c, b, d, c});
                else
                    t.insert(t.end(), {a, c, b, b, c, d});
            }
        return Make(v, {t});
    }
    std::vector<Ref<OrvanEngine::Object>> objects;
    ScriptLogCapture log;
};

// Rotations through a quaternion are not exact in float, so positions and normals are compared
// within 1e-5. The texture-coordinate tests use ExactlyEqual instead, as their expected values are
// met bit for bit.
bool MeshNear(Vector3 a, Vector3 b) { return Vector3Util::Approximately(a, b, 1e-5f); }

TEST_F(MeshUtilWorld, TransformedCopiesAndTheQueriesOnTheirCases)
{
    Ref<Mesh> m = Make({Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)}, {{0, 1, 2}});
    m->set_normals(MeshArrayOf<Vector3>({Vector3(1, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0)}));
    // Scale comes before translation: vertex 0 goes from x = 1 to 1 * 2 + 10 = 12, where the other
    // order would give (1 + 10) * 2 = 22. The three scale factors differ so that a mixed-up axis
    // shows.
    const Ref<Mesh> moved = Keep(MeshUtil::TransformedCopy(m, Vector3(2, 3, 4), Quaternion::get_identity(), Vector3(10, 0, 0)));
    EXPECT_TRUE(MeshNear((*moved->get_vertices())[0], Vector3(12, 0, 0)));
    EXPECT_TRUE(MeshNear((*moved->get_vertices())[2], Vector3(10, 0, 4)));
    EXPECT_TRUE(MeshNear((*moved->get_normals())[0], Vector3(1, 0, 0))) << "the identity leaves the normals";
    EXPECT_TRUE(MeshNear((*m->get_vertices())[0], Vector3(1, 0, 0))) << "the source stays";
    const Ref<Mesh> turned = Keep(MeshUtil::TransformedCopy(m, Vector3(1, 1, 1), Quaternion::Euler(0, 0, 90), Vector3(0, 0, 0)));
    EXPECT_TRUE(MeshNear((*turned->get_vertices())[0], Vector3(0, 1, 0)));
    EXPECT_TRUE(MeshNear((*turned->get_normals())[0], Vector3(0, 1, 0)));
    // A quarter turn about z takes the vertices to (0, 1, 0), (-1, 0, 0) and (0, 0, 1), whose
    // maximum is (0, 1, 1). Bounds carried over from the source would still give (1, 1, 1).
    EXPECT_TRUE(MeshNear(turned->get_bounds().get_max(), Vector3(0, 1, 1))) << "bounds recalculated";
    // A normal array shorter than the vertices is left whatever the rotation.
    Ref<Mesh> shortNormals = Make({Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)}, {{0, 1, 2}});
    EXPECT_TRUE(MeshVectorOf(Keep(MeshUtil::TransformedCopy(shortNormals, Vector3(1, 1, 1), Quaternion::Euler(0, 0, 90), Vector3(0, 0, 0)))->get_normals())
                    .empty());

    EXPECT_FALSE(MeshUtil::IsSkinned(m));
    // A single bind pose is enough for the mesh to count as skinned; no bone weights are set here.
    m->set_bindposes(MeshArrayOf<Matrix4x4>({Matrix4x4::get_identity()}));
    EXPECT_TRUE(MeshUtil::IsSkinned(m));
    EXPECT_EQ(MeshUtil::GetTriangleCount(Grid(3, 0)), 18);
    EXPECT_ANY_THROW(MeshUtil::GetTriangleCount(nullptr));

    // The extent holds the minimum in x, y and the maximum in z, w, and it starts from the unit
    // square instead of the first coordinate. In the second row the smallest u is 0.2 and the
    // largest v is 0.8, yet the result keeps 0 and 1 there and grows only to v = -0.5 and u = 1.5.
    // A mesh without coordinates therefore counts as inside the square.
    struct
    {
        std::vector<Vector2> uv;
        OrvanEngine::Vector4 extent;
        bool inSquare;
    } uvs[] = {{{Vector2(0.2f, 0.2f), Vector2(0.8f, 0.8f), Vector2(0.5f, 0.3f)}, {0, 0, 1, 1}, true},
               {{Vector2(0.2f, 0.2f), Vector2(1.5f, -0.5f), Vector2(0.5f, 0.3f)}, {0, -0.5f, 1.5f, 1}, false},
               {{}, {0, 0, 1, 1}, true}};
    for (const auto& c : uvs)
    {
        Ref<Mesh> u = Make({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)}, {{0, 1, 2}}, c.uv);
        const OrvanEngine::Vector4 e = MeshUtil::GetUvExtent(u);
        EXPECT_TRUE(e.x == c.extent.x && e.y == c.extent.y && e.z == c.extent.z && e.w == c.extent.w) << c.uv.size();
        EXPECT_EQ(MeshUtil::UvsInUnitSquare(u), c.inSquare);
    }
}

TEST_F(MeshUtilWorld, CoordinatesClampWrapAndPackIntoARectangle)
{
    const std::vector<Vector2> uv = {Vector2(2.0f, -1.0f), Vector2(0.999f, 1.5f), Vector2(-0.25f, INFINITY), Vector2(0.5f, 0.5f)};
    Ref<Mesh> m = Make({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0)}, {{0, 1, 2}, {1, 3, 2}}, uv);
    // Wrapping keeps whole numbers on an edge of the square: 2 becomes 1 and -1 becomes 0, so a
    // coordinate on the far edge does not jump to the near one. Otherwise the fraction is kept,
    // 1.5 to 0.5 and -0.25 to 0.75, and an infinite value is left as it is.
    MeshUtil::WrapUvs(m);
    const std::vector<Vector2> wrapped = MeshVectorOf(m->get_uv());
    const Vector2 expected[] = {Vector2(1, 0), Vector2(0.999f, 0.5f), Vector2(0.75f, INFINITY), Vector2(0.5f, 0.5f)};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Vector2Util::ExactlyEqual(wrapped[i], expected[i])) << i << ": " << Vector2Util::ToString(wrapped[i]);
    // WrapUvs wrote its result into the mesh, so the original coordinates go back in before the
    // clamp is tried. Clamping does bring infinity to 1, unlike wrapping.
    m->set_uv(MeshArrayOf(uv));
    MeshUtil::ClampUvs(m);
    EXPECT_TRUE(Vector2Util::ExactlyEqual(MeshVectorOf(m->get_uv())[0], Vector2(1, 0)));
    EXPECT_TRUE(Vector2Util::ExactlyEqual(MeshVectorOf(m->get_uv())[2], Vector2(0, 1)));

    // Sub-mesh 1 (vertices 1, 3, 2) into the rectangle's right half; vertex 0 stays.
    m->set_uv(MeshArrayOf<Vector2>({Vector2(0.5f, 0.5f), Vector2(1, 1), Vector2(0, 0), Vector2(1.5f, 0.5f)}));
    // Each coordinate of the sub-mesh becomes 0.5 + u * 0.5 across, with v unchanged. Vertex 3 has
    // u = 1.5, which is clamped to 1 and lands on 1; without the clamp it would reach 1.25,
    // outside the rectangle. Vertices 1 and 2 also belong to sub-mesh 0, so they move for that one
    // too.
    MeshUtil::RemapSubmeshUvs(m, 1, OrvanEngine::Rect(0.5f, 0, 0.5f, 1));
    const std::vector<Vector2> packed = MeshVectorOf(m->get_uv());
    // Had vertex 0 been remapped as well, its u would be 0.5 + 0.5 * 0.5 = 0.75.
    EXPECT_TRUE(Vector2Util::ExactlyEqual(packed[0], Vector2(0.5f, 0.5f)));
    EXPECT_TRUE(Vector2Util::ExactlyEqual(packed[1], Vector2(1, 1)));
    EXPECT_TRUE(Vector2Util::ExactlyEqual(packed[2], Vector2(0.5f, 0)));
    EXPECT_TRUE(Vector2Util::ExactlyEqual(packed[3], Vector2(1, 0.5f))) << "clamped first";
    // The mesh has sub-meshes 0 and 1. The empty rectangle would pull every coordinate it touched
    // to (0, 0), so the unchanged vertex 3 shows that nothing was written.
    MeshUtil::RemapSubmeshUvs(m, 2, OrvanEngine::Rect(0, 0, 0, 0));
    EXPECT_TRUE(Vector2Util::ExactlyEqual(MeshVectorOf(m->get_uv())[3], Vector2(1, 0.5f))) << "past the count: nothing";
}

TEST_F(MeshUtilWorld, SubmeshesMergeAndCopiesDropSubmeshesWithTheirVertices)
{
    const std::vector<Vector3> v = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(2, 0, 0), Vector3(2, 1, 0),
                                    Vector3(9, 9, 9)};
    // Vertices 4 and 5 are used by c alone, and vertex 6 of the list above by no triangle at all;
    // the vertex counts further down depend on this.
    const std::vector<int32_t> a = {0, 1, 2}, b = {1, 3, 2}, c = {1, 4, 3, 4, 5, 3};
    Ref<Mesh> m = Make(v, {a, b, c});
    // Sub-mesh 0 is appended to sub-mesh 2 and then removed, so the ones behind it move down by
    // one: b is found at 0 and the merged list at 1. A caller holding sub-mesh numbers has to
    // renumber them after a merge.
    MeshUtil::MergeSubmesh(m, 0, 2);
    ASSERT_EQ(m->get_subMeshCount(), 2);
    EXPECT_EQ(MeshVectorOf(m->GetTriangles(0)), b);
    std::vector<int32_t> ca = c;
    ca.insert(ca.end(), a.begin(), a.end());
    EXPECT_EQ(MeshVectorOf(m->GetTriangles(1)), ca) << "C followed by A's triangles";

    // A new mesh is needed because the merge above changed m in place.
    Ref<Mesh> src = Make(v, {a, b, c}, std::vector<Vector2>(v.size(), Vector2(0.5f, 0.5f)));
    const Ref<Mesh> all = Keep(MeshUtil::CopyWithoutSubmeshes(src, {}));
    EXPECT_EQ(all->get_subMeshCount(), 3);
    EXPECT_EQ(all->get_vertexCount(), 6) << "the unreferenced vertex goes";
    // The index list compares equal without remapping because the dropped vertex is the last one,
    // so vertices 0 to 5 keep their numbers.
    EXPECT_EQ(MeshVectorOf(all->GetTriangles(2)), c);
    EXPECT_EQ(MeshVectorOf(all->get_normals()).size(), 6u) << "normals recalculated";
    EXPECT_EQ(MeshVectorOf(all->get_tangents()).size(), 6u);
    // The 7 lies past the last sub-mesh and is ignored. The same goes for the vertex data:
    // coordinates are cut down together with the vertices, from seven to four.
    const Ref<Mesh> noC = Keep(MeshUtil::CopyWithoutSubmeshes(src, {2, 7}));
    ASSERT_EQ(noC->get_subMeshCount(), 2);
    EXPECT_EQ(noC->get_vertexCount(), 4) << "vertices 4 and 5 were C's alone";
    EXPECT_EQ(MeshVectorOf(noC->GetTriangles(1)), b);
    EXPECT_EQ(MeshVectorOf(noC->get_uv()).size(), 4u);
    EXPECT_EQ(src->get_vertexCount(), 7) << "the source stays";
}

TEST_F(MeshUtilWorld, TrianglesCloselyCoveredByAnOccluderFacingTheSameWayGo)
{
    // The tested plane at z = 0 faces -z; occluders lie 0.01 nearer the viewer (z = -0.01).
    const Ref<Mesh> tested = Grid(4, 0.0f);
    const Matrix4x4 id = Matrix4x4::get_identity();
    const Ref<Mesh> cover = Grid(2, -0.01f);           // covers the squares x, y in 0..2
    const Ref<Mesh> turned = Grid(2, -0.01f, true);    // the same, facing away
    // The gap between the planes is 0.01, so a limit of 0.02 takes the occluder in and 0.005
    // leaves it out. The cover spans four squares, which is 8 of the 32 triangles; the turned one
    // lies within the limit but its triangles face +z.
    struct
    {
        const char* name;
        Ref<Mesh> occluder;
        float maxDistance;
        int32_t triangles;
    } table[] = {{"close enough", cover, 0.02f, 32 - 8}, {"too far", cover, 0.005f, 32}, {"facing away", turned, 0.02f, 32}};
    for (const auto& c : table)
    {
        const Ref<Mesh> out = Keep(MeshUtil::RemoveHiddenTriangles(tested, 0, id, {c.occluder}, {0}, {id}, c.maxDistance));
        ASSERT_FALSE(out.IsNullReference()) << c.name;
        EXPECT_EQ(MeshUtil::GetTriangleCount(out), c.triangles) << c.name;
    }
    // Covered corners but a hole under the centre: the triangle stays. A ring of four
    // occluder squares round a hole at (1..2, 1..2) of a 3 x 3 cover.
    std::vector<int32_t> ring;
    const Ref<Mesh> full = Grid(3, -0.01f);
    const std::vector<int32_t> t = MeshVectorOf(full->get_triangles());
    // Grid writes six indices per square, so q / 6 is the square's number counted row by row, and
    // 4 is the middle one of nine. Only indices are left out; the vertices round the hole stay in
    // use by the neighbouring squares.
    for (size_t q = 0; q < t.size(); q += 6)
        if (q / 6 != 4)
            ring.insert(ring.end(), t.begin() + std::ptrdiff_t(q), t.begin() + std::ptrdiff_t(q + 6));
    full->set_triangles(MeshArrayOf(ring));
    // All corners of the two triangles over the hole touch the ring, so a test of the corners
    // alone would remove them. Of the nine squares under the cover eight go, which is 16
    // triangles.
    const Ref<Mesh> holed = Keep(MeshUtil::RemoveHiddenTriangles(tested, 0, id, {full}, {0}, {id}, 0.02f));
    EXPECT_EQ(MeshUtil::GetTriangleCount(holed), 32 - 16) << "the two triangles over the hole stay";
    // A corner exactly on an occluder edge counts as covered; two entries of one mesh share
    // its vertices, placed by the first entry's matrix.
    Matrix4x4 away = Matrix4x4::get_identity();
    // This entry shifts the matrix by 100 along x. If it placed the shared vertices, the cover
    // would lie at x = 100 to 102, far from the tested plane at 0 to 4, and no triangle would go.
    away.e03 = 100.0f;
    const Ref<Mesh> twice = Keep(MeshUtil::RemoveHiddenTriangles(tested, 0, id, {cover, cover}, {0, 0}, {id, away}, 0.02f));
    EXPECT_EQ(MeshUtil::GetTriangleCount(twice), 32 - 8);
    // Refusals: past the sub-meshes, no occluders, lists of unequal length.
    EXPECT_TRUE(MeshUtil::RemoveHiddenTriangles(tested, 1, id, {cover}, {0}, {id}, 0.02f).IsNullReference());
    EXPECT_TRUE(MeshUtil::RemoveHiddenTriangles(tested, 0, id, {}, {}, {}, 0.02f).IsNullReference());
    EXPECT_TRUE(MeshUtil::RemoveHiddenTriangles(tested, 0, id, {cover}, {0, 0}, {id}, 0.02f).IsNullReference());
    // The ray runs along x and the plane's normal along z, so their dot product is 0 and the two
    // do not meet; the result is infinity instead of a quotient with 0. The next check is the
    // similar case for a normal: three points on a line give the zero vector, not NaN.
    EXPECT_EQ(MeshUtil::RayPlaneDistance(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, 1)), INFINITY);
    EXPECT_TRUE(MeshNear(MeshUtil::TriangleNormal(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)), Vector3(0, 0, 0)));
}

TEST_F(MeshUtilWorld, TheBackgroundBuildOfAMeshRunsOnItsWorkerAndHandsTheMeshOver)
{
    std::vector<int32_t> starts{0};
    Ref<Mesh> mesh = Keep(LodMeshBuilder::CreateMesh(LodUvSphere(48, 24, 1.0f), starts, false));
    mesh->set_name("Ball");
    Ref<Mesh> got;
    std::thread::id madeOn;
    // The lambda holds references to got and madeOn, so both have to outlive the routine. The call
    // itself builds nothing yet; the work begins with the first MoveNext.
    Ref<OrvanEngine::ScriptObject> routine = MeshUtil::BuildLodMeshAsync(
        mesh, true,
        [&](const Ref<Mesh>& m) {
            got = m;
            madeOn = std::this_thread::get_id();
        },
        1.0f, 1.0f);
    // This is a plain pointer into the object routine holds, valid for as long as that reference
    // is kept.
    auto* steps = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    int waits = 0;
    while (steps->MoveNext())
    {
        const auto* wait = dynamic_cast<const OrvanEngine::WaitForSeconds*>(steps->get_Current().Get());
        ASSERT_NE(wait, nullptr) << "each wait is the poll";
        EXPECT_EQ(wait->m_Seconds, 0.2f);
        ++waits;
        // The routine asks for 0.2 seconds between polls, but nothing here enforces it: the test
        // steps again after a millisecond, giving the worker time without waiting out each
        // interval.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(waits, 1) << "the first step starts the worker and waits";
    ASSERT_FALSE(got.IsNullReference());
    EXPECT_EQ(madeOn, std::this_thread::get_id()) << "the mesh is made and handed over on the stepping thread";
    Keep(got);
    EXPECT_LT(MeshUtil::GetTriangleCount(got), MeshUtil::GetTriangleCount(mesh));
    EXPECT_EQ(MessagesWith(log, "LOD mesh: quality").size(), 1u) << "the worker's summary, logged on the main thread";
    // A routine that has run cannot be rewound; another build needs a new routine.
    EXPECT_ANY_THROW(steps->Reset());

    bool called = false;
    Ref<OrvanEngine::ScriptObject> refused = MeshUtil::BuildLodMeshAsync(mesh, true, [&](const Ref<Mesh>&) { called = true; }, 0.0f, 1.0f);
    // The quality of 0 is refused on the first step, not when the routine is made, so a caller has
    // to expect the exception from MoveNext.
    EXPECT_ANY_THROW(dynamic_cast<OrvanEngine::IEnumerator*>(refused.Get())->MoveNext());
    EXPECT_FALSE(called);
    Ref<OrvanEngine::ScriptObject> disposed = MeshUtil::BuildLodMeshAsync(mesh, true, [&](const Ref<Mesh>&) { called = true; }, 1.0f, 1.0f);
    // Disposing before the first step ends the routine: MoveNext reports the end at once, and the
    // callback is not called although the values are valid.
    dynamic_cast<OrvanEngine::IDisposable*>(disposed.Get())->Dispose();
    EXPECT_FALSE(dynamic_cast<OrvanEngine::IEnumerator*>(disposed.Get())->MoveNext());
    EXPECT_FALSE(called);
    // A mesh without vertices is refused before a worker starts.
    Ref<OrvanEngine::ScriptObject> empty = MeshUtil::BuildLodMeshAsync(Keep(OrvanEngine::New<Mesh>()), true, [&](const Ref<Mesh>&) {}, 1.0f, 1.0f);
    EXPECT_ANY_THROW(dynamic_cast<OrvanEngine::IEnumerator*>(empty.Get())->MoveNext());
    // Two sub-meshes of 6 and 9 indices start at 0 and 6 in the table the worker gets.
    Ref<Mesh> two = Make({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(2, 0, 0)},
                         {{0, 1, 2, 1, 3, 2}, {1, 4, 3, 0, 1, 2, 2, 1, 3}});
    std::vector<int32_t> twoStarts;
    // ReadMesh fills the table with the first index of each sub-mesh. It also writes to the mesh
    // it reads: Make sets no normals, and afterwards there is one for each of the five vertices.
    LodMeshBuilder::ReadMesh(two, twoStarts);
    EXPECT_EQ(twoStarts, (std::vector<int32_t>{0, 6}));
    EXPECT_EQ(MeshVectorOf(two->get_normals()).size(), 5u) << "normals recalculated before the worker starts";
}
TEST_F(MeshUtilWorld, ABuildLeavesItsSourceAloneUnlessInPlace)
{
    std::vector<int32_t> starts{0};
    Ref<Mesh> mesh = Keep(LodMeshBuilder::CreateMesh(LodUvSphere(32, 16, 1.0f), starts, false));
    // These are copies taken before any build, so the comparisons below are against the mesh as it
    // was.
    const std::vector<Vector3> vertices = MeshVectorOf(mesh->get_vertices()), normals = MeshVectorOf(mesh->get_normals());
    const std::vector<int32_t> triangles = MeshVectorOf(mesh->get_triangles());
    // The third argument chooses between a new mesh (false) and the given one (true). The copy has
    // to be built first, since the in-place build further down replaces the data both start from.
    const Ref<Mesh> copy = Keep(LodMeshBuilder::BuildLodMesh(mesh, true, false, 1.0f, 1.0f));
    EXPECT_FALSE(copy == mesh);
    EXPECT_LT(MeshVectorOf(copy->get_triangles()).size(), triangles.size());
    const std::vector<Vector3> after = MeshVectorOf(mesh->get_vertices()), afterNormals = MeshVectorOf(mesh->get_normals());
    ASSERT_EQ(after.size(), vertices.size());
    // The bytes are compared rather than the values, so even a change too small for a tolerance,
    // or a 0 turned into -0, fails. The size check just before keeps memcmp within both arrays.
    EXPECT_EQ(std::memcmp(after.data(), vertices.data(), vertices.size() * sizeof(Vector3)), 0) << "not even snapped";
    ASSERT_EQ(afterNormals.size(), normals.size());
    EXPECT_EQ(std::memcmp(afterNormals.data(), normals.data(), normals.size() * sizeof(Vector3)), 0);
    EXPECT_EQ(MeshVectorOf(mesh->get_triangles()), triangles);
    // In place the given mesh itself takes the same result.
    const Ref<Mesh> same = LodMeshBuilder::BuildLodMesh(mesh, true, true, 1.0f, 1.0f);
    // The result is the mesh that is already registered, so it is not passed to Keep; a second
    // entry would have TearDown destroy it twice.
    EXPECT_TRUE(same == mesh);
    EXPECT_EQ(MeshVectorOf(mesh->get_triangles()), MeshVectorOf(copy->get_triangles()));
    EXPECT_EQ(mesh->get_vertexCount(), copy->get_vertexCount());
}
} // namespace
} // namespace Game::test
