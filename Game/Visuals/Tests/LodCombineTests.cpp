// Combining an object's meshes: parts of at most 65534 vertices, the lightmap rule,
// mirrored winding, lightmap coordinates and shared bones.
#include <algorithm>

#include <gtest/gtest.h>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Visuals/Lod/GameObjectMeshUtil.h"
#include "Game/Visuals/Lod/VectorUtil.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Array;
using OrvanEngine::GameObject;
using OrvanEngine::Matrix4x4;
using OrvanEngine::Mesh;
using OrvanEngine::Ref;
using OrvanEngine::Transform;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

// Copies a vector into a new engine array of the same length, the form the mesh and renderer
// setters below are given. An empty vector gives an array of length 0.
template <class T>
Ref<Array<T>> CombineTestArray(const std::vector<T>& v)
{
    Ref<Array<T>> a = OrvanEngine::New<Array<T>>(int32_t(v.size()));
    std::copy(v.begin(), v.end(), a->begin());
    return a;
}

// Fixture whose helpers enter each object and mesh they make in `objects`, so a test builds freely
// and TearDown cleans up. What the combiner itself makes is not entered there, so a test has to
// add it by hand or through Keep.
struct LodCombineWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        // Runs before the material is made, which is the first engine object this fixture creates.
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        material = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::scripttest::MakeTestShader("Test/Combine", 1));
        objects.push_back(Ref<OrvanEngine::Object>(material.Get()));
    }
    void TearDown() override
    {
        // Goes from newest to oldest: children made after their parent go before it, and the
        // material, entered first in SetUp, goes last, after the renderers that use it.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            OrvanEngine::Object::DestroyImmediate(*it);
        GameWorld::TearDown();
    }
    Ref<GameObject> Object(const std::string& name, const Ref<GameObject>& parent = nullptr)
    {
        Ref<GameObject> go = OrvanEngine::New<GameObject>(name);
        objects.push_back(Ref<OrvanEngine::Object>(go.Get()));
        if (!parent.IsNullReference())
            go->get_transform()->SetParent(parent->get_transform(), false);
        return go;
    }
    // A zigzag strip: every vertex used, no triangle degenerate.
    Ref<Mesh> Strip(int32_t vertices)
    {
        // Vertex i sits at (i / 2, i % 2): 0 at (0, 0), 1 at (0, 1), 2 at (1, 0), 3 at (1, 1). The
        // mirrored and skinned tests below count on these positions.
        std::vector<Vector3> v;
        std::vector<int32_t> t;
        for (int32_t i = 0; i < vertices; ++i)
            v.push_back(Vector3(float(i / 2), float(i % 2), 0));
        // Each vertex from the third on closes a triangle, so n vertices give n - 2 triangles. Odd
        // steps swap their last two indices to keep one winding along the strip: 4 vertices give 0
        // 1 2 and 1 3 2.
        for (int32_t i = 0; i + 2 < vertices; ++i)
            t.insert(t.end(), i % 2 ? std::initializer_list<int32_t>{i, i + 2, i + 1} : std::initializer_list<int32_t>{i, i + 1, i + 2});
        Ref<Mesh> m = OrvanEngine::New<Mesh>();
        objects.push_back(Ref<OrvanEngine::Object>(m.Get()));
        m->set_vertices(CombineTestArray(v));
        m->set_triangles(CombineTestArray(t));
        m->set_name("Strip" + std::to_string(vertices));
        return m;
    }
    // Makes a source the combiner can take: a filter with its own strip and a renderer with the
    // one shared material. Sources differ only in vertex count, lightmap index and place in the
    // tree.
    Ref<GameObject> Static(const std::string& name, const Ref<GameObject>& parent, int32_t vertices, int32_t lightmap = -1)
    {
        Ref<GameObject> go = Object(name, parent);
        go->AddComponent<OrvanEngine::MeshFilter>()->set_sharedMesh(Strip(vertices));
        Ref<OrvanEngine::MeshRenderer> r = go->AddComponent<OrvanEngine::MeshRenderer>();
        r->set_sharedMaterials(CombineTestArray<Ref<OrvanEngine::Material>>({material}));
        r->set_lightmapIndex(lightmap);
        return go;
    }
    // Enters the combiner's meshes for destruction and returns the first, or a null reference for
    // an empty list.
    Ref<Mesh> Keep(const std::vector<Ref<Mesh>>& meshes)
    {
        for (const Ref<Mesh>& m : meshes)
            objects.push_back(Ref<OrvanEngine::Object>(m.Get()));
        return meshes.empty() ? Ref<Mesh>() : meshes.front();
    }
    Ref<OrvanEngine::Material> material;
    std::vector<Ref<OrvanEngine::Object>> objects;
    ScriptLogCapture log;
};

TEST_F(LodCombineWorld, MeshesPastTheVertexLimitGoIntoPartsInTheirOrder)
{
    Ref<GameObject> holder = Object("Holder");
    // A and B together would have 70000 vertices, over 65534, so B opens the second part. C would
    // still fit beside A with 60000, but joins B, giving 40000 and 50000: a closed part is not
    // filled up later.
    Ref<GameObject> a = Static("A", holder, 40000), b = Static("B", holder, 30000), c = Static("C", holder, 20000);
    const std::vector<Ref<Mesh>> parts = GameObjectMeshUtil::CombineMeshes(holder);
    // Comes before the first ASSERT, since a failing ASSERT leaves the test body and the meshes
    // would then miss their cleanup.
    Keep(parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->get_vertexCount(), 40000) << "the second does not fit and ends the part";
    EXPECT_EQ(parts[1]->get_vertexCount(), 50000);
    // Without a renderer of its own the holder takes the parts as children.
    const Ref<Transform> first = GameObjectMeshUtil::FindInHierarchy(holder->get_transform(), "CombinedPart1");
    const Ref<Transform> second = GameObjectMeshUtil::FindInHierarchy(holder->get_transform(), "CombinedPart2");
    ASSERT_FALSE(first.IsNullReference());
    ASSERT_FALSE(second.IsNullReference());
    EXPECT_TRUE(second->get_gameObject()->GetComponent<OrvanEngine::MeshFilter>()->get_sharedMesh() == parts[1]);
    // The sources are switched off, not destroyed; left on, they would be drawn together with the
    // combined parts.
    for (const Ref<GameObject>& source : {a, b, c})
        EXPECT_FALSE(source->get_activeSelf());
}

TEST_F(LodCombineWorld, ExactlyTheLimitStaysOnTheRootAndOneMoreMakesParts)
{
    Ref<GameObject> holder = Object("Holder");
    Static("A", holder, 30000);
    // 30000 + 35534 is exactly 65534, so the limit itself still fits in one part.
    Static("B", holder, 35534);
    const std::vector<Ref<Mesh>> one = GameObjectMeshUtil::CombineMeshes(holder);
    Keep(one);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->get_vertexCount(), 65534);
    // The test gave the holder no filter, so the combine has added one to it. With a single part
    // there is no child object.
    EXPECT_TRUE(holder->GetComponent<OrvanEngine::MeshFilter>()->get_sharedMesh() == one[0]) << "on the root";
    EXPECT_TRUE(GameObjectMeshUtil::FindInHierarchy(holder->get_transform(), "CombinedPart1").IsNullReference());

    Ref<GameObject> over = Object("Over");
    Static("A", over, 30000);
    // One vertex more, 65535 in all, is enough to split the result.
    Static("B", over, 35535);
    const std::vector<Ref<Mesh>> two = GameObjectMeshUtil::CombineMeshes(over);
    Keep(two);
    EXPECT_EQ(two.size(), 2u);
    EXPECT_FALSE(GameObjectMeshUtil::FindInHierarchy(over->get_transform(), "CombinedPart1").IsNullReference());
    // Nothing to combine is refused, and nothing is made.
    Ref<GameObject> empty = Object("Empty");
    // The child count checked next shows that the refusal leaves no half-made part object behind.
    EXPECT_ANY_THROW(GameObjectMeshUtil::CombineMeshes(empty));
    EXPECT_EQ(empty->get_transform()->get_childCount(), 0);
}

TEST_F(LodCombineWorld, AnotherLightmapStaysOutAndAMirroredSourceTurnsItsWinding)
{
    // The root's lightmap 1 sets the rule: index 3 is another lightmap and stays out, while 254
    // and -1 join whatever the root has.
    Ref<GameObject> root = Static("Root", nullptr, 3, 1);
    Ref<GameObject> other = Static("Other", root, 3, 3);
    Ref<GameObject> free = Static("Free", root, 3, 254);
    Ref<GameObject> mirrored = Static("Mirrored", root, 3, -1);
    // A negative scale on one axis turns a triangle's facing round, so the combiner has to swap
    // two indices to keep the side that was visible.
    mirrored->get_transform()->set_localScale(Vector3(-1, 1, 1));
    const std::vector<Ref<Mesh>> made = GameObjectMeshUtil::CombineMeshes(root);
    Keep(made);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->get_vertexCount(), 9) << "root, free and mirrored; the lightmap-3 one left out";
    EXPECT_TRUE(other->get_activeInHierarchy() || other->get_activeSelf());
    EXPECT_TRUE(other->GetComponent<OrvanEngine::MeshRenderer>()->get_enabled()) << "it keeps rendering";
    // A separate result object, a sibling named after the root, lightmap 1 chosen.
    const Ref<GameObject> result = GameObject::Find("Root_Combined");
    ASSERT_FALSE(result.IsNullReference());
    // The combiner made this object, so the fixture does not know it yet.
    objects.push_back(Ref<OrvanEngine::Object>(result.Get()));
    EXPECT_EQ(result->GetComponent<OrvanEngine::MeshRenderer>()->get_lightmapIndex(), 1);
    const Ref<Array<int32_t>> triangles = made[0]->get_triangles();
    const std::vector<int32_t> t(triangles->begin(), triangles->end());
    ASSERT_EQ(t.size(), 9u);
    EXPECT_EQ(std::vector<int32_t>(t.begin(), t.begin() + 3), (std::vector<int32_t>{0, 1, 2}));
    // The mirrored strip comes third, after two sources of 3 vertices, so its indices start at 6:
    // 0 1 2 becomes 6 7 8 and, turned, 6 8 7.
    EXPECT_EQ(std::vector<int32_t>(t.begin() + 6, t.end()), (std::vector<int32_t>{6, 8, 7})) << "second and third swapped";
    // Only the index order is swapped; the vertices keep theirs. Vertex 7 is the strip's (0, 1,
    // 0), which the x scale leaves alone, and vertex 8 its (1, 0, 0), moved to (-1, 0, 0).
    EXPECT_TRUE(Vector3Util::Approximately((*made[0]->get_vertices())[7], Vector3(0, 1, 0), 1e-5f));
    EXPECT_TRUE(Vector3Util::Approximately((*made[0]->get_vertices())[8], Vector3(-1, 0, 0), 1e-5f)) << "placed by its scale";
}

TEST_F(LodCombineWorld, LightmapCoordinatesShortChannelsAndSharedBones)
{
    Ref<GameObject> s = Object("S");
    Ref<Mesh> m = Strip(3);
    m->set_uv2(CombineTestArray<Vector2>({Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(1, 1)}));
    // One entry for three vertices. The channel has to stay as long as the vertex list, or later
    // meshes' coordinates would land on the wrong vertices.
    m->set_uv3(CombineTestArray<Vector2>({Vector2(0.5f, 0.5f)}));
    GameObjectMeshUtil::CombineLists lists;
    EXPECT_TRUE(GameObjectMeshUtil::AppendMesh(m, nullptr, {material}, lists, OrvanEngine::Vector4(0.5f, 0.5f, 0.25f, 0), false, s->get_transform(),
                                               s->get_transform(), "S_Strip3", {}));
    // The vector's x and y scale and its z and w shift: 0.5 * 0.5 + 0.25 = 0.5 and 0.5 * 0.5 + 0 =
    // 0.25.
    EXPECT_TRUE(Vector2Util::ExactlyEqual(lists.uv2[0], Vector2(0.5f, 0.25f)));
    EXPECT_EQ(lists.uv3.size(), 3u);
    EXPECT_TRUE(Vector2Util::ExactlyEqual(lists.uv3[0], Vector2(0, 0))) << "too few entries: zeros instead";
    // The exclusion key is the given mesh name, an underscore and the sub-mesh index. With its one
    // sub-mesh excluded the mesh adds nothing, hence false.
    EXPECT_FALSE(GameObjectMeshUtil::AppendMesh(m, nullptr, {material}, lists, OrvanEngine::Vector4(1, 1, 0, 0), false, s->get_transform(),
                                                s->get_transform(), "S_Strip3", {"S_Strip3_0"}))
        << "an excluded sub-mesh";
    EXPECT_EQ(lists.submeshes.size(), 1u);
    EXPECT_EQ(lists.submeshes[0].second.size(), 3u);
    // A null mesh is answered with false, not with an exception.
    EXPECT_FALSE(GameObjectMeshUtil::AppendMesh(nullptr, nullptr, {material}, lists, OrvanEngine::Vector4(1, 1, 0, 0), false, s->get_transform(),
                                                s->get_transform(), "none", {}));

    // Two skinned meshes on one bone with equal bind poses keep one bone entry; a different
    // bind pose is logged and the second mesh bound again.
    Ref<GameObject> body = Object("Body");
    Ref<GameObject> bone = Object("Bone", body);
    std::vector<Ref<Transform>> bones{bone->get_transform()};
    GameObjectMeshUtil::CombineLists skin;
    for (int k = 0; k < 2; ++k)
    {
        Ref<Mesh> part = Strip(3);
        part->set_bindposes(CombineTestArray<Matrix4x4>({Matrix4x4::get_identity()}));
        std::vector<OrvanEngine::BoneWeight> w(3);
        // All weight lies on the first influence, so one bone alone decides where a vertex ends
        // up.
        for (auto& x : w)
            x.weight0 = 1.0f;
        part->set_boneWeights(CombineTestArray(w));
        Ref<GameObject> owner = Object("Owner" + std::to_string(k), body);
        EXPECT_TRUE(GameObjectMeshUtil::AppendMesh(part, &bones, {material}, skin, OrvanEngine::Vector4(1, 1, 0, 0), false, owner->get_transform(),
                                                   body->get_transform(), "Owner_Strip3", {}));
    }
    // Bones are shared but weights stay per vertex: two strips of 3 give 6.
    EXPECT_EQ(skin.bones.size(), 1u);
    EXPECT_EQ(skin.boneWeights.size(), 6u);
    EXPECT_TRUE(MessagesWith(log, "bound again").empty());
    Ref<Mesh> moved = Strip(3);
    Matrix4x4 shifted = Matrix4x4::get_identity();
    // e03 is the x translation of the matrix, so this pose differs from the shared one by a shift
    // of 2 along x.
    shifted.e03 = 2.0f;
    moved->set_bindposes(CombineTestArray<Matrix4x4>({shifted}));
    std::vector<OrvanEngine::BoneWeight> w(3);
    for (auto& x : w)
        x.weight0 = 1.0f;
    moved->set_boneWeights(CombineTestArray(w));
    GameObjectMeshUtil::AppendMesh(moved, &bones, {material}, skin, OrvanEngine::Vector4(1, 1, 0, 0), false, Object("Third", body)->get_transform(),
                                   body->get_transform(), "Third_Strip3", {});
    // The bone keeps its first bind pose and gets no second entry; the mesh is adapted to it
    // instead, with one message.
    EXPECT_EQ(skin.bones.size(), 1u);
    EXPECT_EQ(MessagesWith(log, "bound again").size(), 1u);
    // Bound again into the shared pose: (0, 0, 0) under a pose moved by 2 sits at x = 2.
    EXPECT_TRUE(Vector3Util::Approximately(skin.vertices[6], Vector3(2, 0, 0), 1e-5f)) << Vector3Util::ToString(skin.vertices[6]);
}
} // namespace
} // namespace Game::test
