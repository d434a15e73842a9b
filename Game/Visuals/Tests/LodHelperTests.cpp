// The level-of-detail tools' small helpers on tables of their cases: rectangles,
// transforms, vectors, the hierarchy searches and bounds, and the builder's dumps.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Visuals/Lod/GameObjectMeshUtil.h"
#include "Game/Visuals/Lod/LodMeshBuilder.h"
#include "Game/Visuals/Lod/RectUtil.h"
#include "Game/Visuals/Lod/TransformUtil.h"
#include "Game/Visuals/Lod/VectorUtil.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Bounds;
using OrvanEngine::GameObject;
using OrvanEngine::Rect;
using OrvanEngine::Ref;
using OrvanEngine::Transform;
using OrvanEngine::Vector2;
using OrvanEngine::Vector3;

// Fixture for the cases that need engine objects or the pointer. `objects` holds what the helpers
// make until TearDown, and `log` catches the messages the dump test counts.
struct LodHelperWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        OrvanEngine::scripttest::TestPointer::Install();
    }
    void TearDown() override
    {
        // Newest first, so that children made after their parents go before them.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            OrvanEngine::Object::DestroyImmediate(*it);
        // The pointer position is static and outlives the fixture, so it is put back here;
        // otherwise the next test would start with this one's pointer.
        OrvanEngine::scripttest::TestPointer::position = Vector3(0, 0, 0);
        GameWorld::TearDown();
    }
    // Children are attached in the order they are made, and the searches below that expect the
    // first match in child order rely on it.
    Ref<GameObject> Object(const char* name, const Ref<GameObject>& parent = nullptr)
    {
        Ref<GameObject> go = OrvanEngine::New<GameObject>(name);
        objects.push_back(Ref<OrvanEngine::Object>(go.Get()));
        if (!parent.IsNullReference())
            go->get_transform()->SetParent(parent->get_transform());
        return go;
    }
    // Lays the vertices on a grid 7 wide, vertex i at (i % 7, i / 7), and gives each index list
    // its own sub-mesh. 70 vertices span 0 to 6 on x and 0 to 9 on y, which the bounds test uses.
    Ref<OrvanEngine::Mesh> Mesh(std::vector<std::vector<int32_t>> submeshes, int32_t vertices)
    {
        Ref<OrvanEngine::Mesh> mesh = OrvanEngine::New<OrvanEngine::Mesh>();
        objects.push_back(Ref<OrvanEngine::Object>(mesh.Get()));
        auto v = OrvanEngine::New<OrvanEngine::Array<Vector3>>(vertices);
        for (int32_t i = 0; i < vertices; ++i)
            (*v)[i] = Vector3(float(i % 7), float(i / 7), 0);
        mesh->set_vertices(v);
        // The sub-mesh count is set after the vertices and before the index lists, so each list
        // finds its slot and the vertices it refers to.
        mesh->set_subMeshCount(int32_t(submeshes.size()));
        for (size_t s = 0; s < submeshes.size(); ++s)
        {
            auto indices = OrvanEngine::New<OrvanEngine::Array<int32_t>>(int32_t(submeshes[s].size()));
            std::copy(submeshes[s].begin(), submeshes[s].end(), indices->begin());
            mesh->SetTriangles(indices, int32_t(s));
        }
        return mesh;
    }
    std::vector<Ref<OrvanEngine::Object>> objects;
    ScriptLogCapture log;
};

// Compares without tolerance, for results whose float values come out exact.
bool HelperSame(Vector3 a, Vector3 b) { return Vector3Util::ExactlyEqual(a, b); }

TEST(LodHelpers, RectanglesBoundsAndVectorsOnTheirCases)
{
    // The y axis is turned over: 25 / 100 = 0.25, but 1 - 10 / 50 = 0.8.
    EXPECT_TRUE(Vector2Util::ExactlyEqual(RectUtil::GetNormalizedPosition(Rect(0, 0, 100, 50), Vector2(25, 10)), Vector2(0.25f, 0.8f)));
    // A point outside gets (-1, -1) on both axes, although only its x is out of range here.
    EXPECT_TRUE(Vector2Util::ExactlyEqual(RectUtil::GetNormalizedPosition(Rect(0, 0, 100, 50), Vector2(150, 10)), Vector2(-1, -1)));
    // A rect without width keeps the plain offset on that axis.
    EXPECT_TRUE(Vector2Util::ExactlyEqual(RectUtil::GetNormalizedPosition(Rect(5, 0, 0, 50), Vector2(5, 10)), Vector2(-1, -1)));
    // The second rect only lends its position as an offset: (105, 55) less (100, 50) is (5, 5),
    // inside the first. Its size of 1 by 1 plays no part.
    EXPECT_TRUE(RectUtil::Contains(Rect(0, 0, 10, 10), Rect(100, 50, 1, 1), Vector2(105, 55)));
    EXPECT_FALSE(RectUtil::Contains(Rect(0, 0, 10, 10), Rect(100, 50, 1, 1), Vector2(5, 5)));
    // Offsets add up: 100 + 1000 and 50 + 0 bring (1105, 55) back to (5, 5).
    EXPECT_TRUE(RectUtil::Contains(Rect(0, 0, 10, 10), Rect(100, 50, 1, 1), Rect(1000, 0, 1, 1), Vector2(1105, 55)));
    // Built from centre and size, so the extents are half of (2, 6, 4), that is (1, 3, 2).
    const Bounds b(Vector3(0, 0, 0), Vector3(2, 6, 4));
    EXPECT_EQ(RectUtil::GetMaxExtent(b), 3.0f);
    EXPECT_EQ(RectUtil::GetMaxSize(b), 6.0f);
    EXPECT_EQ(RectUtil::GetMinExtent(b), 1.0f);
    EXPECT_EQ(RectUtil::GetMinSize(b), 2.0f);

    // The range leaves out -180 and includes 180: -180 becomes 180, and 540 less a full turn is
    // 180 too.
    EXPECT_TRUE(HelperSame(Vector3Util::WrapAngles180(Vector3(-180, 540, 10)), Vector3(180, 180, 10)));
    // Here 0 is in the range and 360 is not, so 360 becomes 0 and -30 becomes 330.
    EXPECT_TRUE(HelperSame(Vector3Util::WrapAngles360(Vector3(360, -30, 10)), Vector3(0, 330, 10)));
    // Halves round to the even neighbour, 2.5 to 2 and 3.5 to 4. Without a digit count, as in the
    // next case, the values are written in full.
    EXPECT_EQ(Vector2Util::ToString(Vector2(2.5f, 3.5f), 0), "(2, 4)");
    EXPECT_EQ(Vector2Util::ToString(Vector2(1.5f, -0.25f)), "(1.5, -0.25)");
    // Each component's difference has to lie strictly between the two limits; one that fails
    // rejects the whole vector.
    EXPECT_FALSE(Vector2Util::DifferenceWithin(Vector2(1, 1), Vector2(1, 1), 0, 1)) << "0 is not above 0";
    EXPECT_TRUE(Vector2Util::DifferenceWithin(Vector2(1.5f, 1.5f), Vector2(1, 1), 0, 1));
    EXPECT_FALSE(Vector3Util::DifferenceWithin(Vector3(1.5f, 1.5f, 2), Vector3(1, 1, 1), 0, 1)) << "strict at the high end";
    EXPECT_TRUE(Vector2Util::Approximately(Vector2(1, 1), Vector2(1.05f, 0.95f), 0.1f));
    // In float 1.1f - 1 is about 0.10000002, just above 0.1f, so z alone makes this false.
    EXPECT_FALSE(Vector3Util::Approximately(Vector3(1, 1, 1), Vector3(1, 1, 1.1f), 0.1f));
    EXPECT_TRUE(Vector2Util::Less(Vector2(0, 0), Vector2(1, 1)));
    // Less wants every component smaller; the equal z is enough to fail.
    EXPECT_FALSE(Vector3Util::Less(Vector3(0, 0, 1), Vector3(1, 1, 1)));
    EXPECT_TRUE(HelperSame(Vector3Util::Max(Vector3(1, -2, 3), Vector3(0, 5, -1)), Vector3(1, 5, 3)));
    EXPECT_TRUE(HelperSame(Vector3Util::Abs(Vector3(-1, 2, -3)), Vector3(1, 2, 3)));
    EXPECT_TRUE(HelperSame(Vector3Util::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12)));
    EXPECT_EQ(Vector3Util::Sum(Vector3(1, 2, 3)), 6.0f);
    EXPECT_EQ(Vector3Util::Dot(Vector3(1, 2, 3), Vector3(4, 5, 6)), 32.0f);
    EXPECT_EQ(Vector2Util::Dot(Vector2(1, 2), Vector2(3, 4)), 11.0f);
    EXPECT_TRUE(Vector2Util::ExactlyEqual(Vector2Util::Abs(Vector2(-1, 2)), Vector2(1, 2)));

    // Corner k adds the size on x for bit 0, y for bit 1, z for bit 2.
    const Bounds cube(Vector3(0.5f, 1, 1.5f), Vector3(1, 2, 3));
    // The box runs from (0, 0, 0) to (1, 2, 3). Corner 5 is binary 101, so it takes the far side
    // on x and z but not on y: (1, 0, 3).
    const auto corners = GameObjectMeshUtil::GetBoundsCorners(cube);
    EXPECT_TRUE(HelperSame(corners[0], Vector3(0, 0, 0)));
    EXPECT_TRUE(HelperSame(corners[5], Vector3(1, 0, 3)));
    EXPECT_TRUE(HelperSame(corners[7], Vector3(1, 2, 3)));
    // The centre takes slot 0 and the corner it displaces moves to slot 8; corners 1 to 7 keep
    // their index.
    const auto withCenter = GameObjectMeshUtil::GetBoundsCenterAndCorners(cube);
    EXPECT_TRUE(HelperSame(withCenter[0], Vector3(0.5f, 1, 1.5f)));
    EXPECT_TRUE(HelperSame(withCenter[5], corners[5]));
    EXPECT_TRUE(HelperSame(withCenter[8], Vector3(0, 0, 0)));
}

TEST_F(LodHelperWorld, ThePointerIsReadInGuiSpaceAndTextureRectsTurnOver)
{
    // The pointer counts y from the bottom of the screen and the GUI from the top: 1000 - 990
    // gives the GUI point (10, 10).
    TestDevice::ScreenHeight() = 1000;
    OrvanEngine::scripttest::TestPointer::position = Vector3(10, 990, 0);
    EXPECT_TRUE(RectUtil::ContainsPointer(Rect(5, 5, 10, 10)));
    // This rect does hold the raw point (10, 990), so it would pass if y were not turned over.
    EXPECT_FALSE(RectUtil::ContainsPointer(Rect(5, 985, 10, 10))) << "the screen point, not the GUI point";
    EXPECT_TRUE(RectUtil::ContainsPointer(Rect(0, 0, 10, 10), Rect(5, 5, 0, 0)));
    // The two offsets add to (5, 5), which puts the pointer at (5, 5) inside the first rect.
    EXPECT_TRUE(RectUtil::ContainsPointer(Rect(0, 0, 10, 10), Rect(2, 2, 0, 0), Rect(3, 3, 0, 0)));
    const Vector2 at = RectUtil::GetPointerNormalizedPosition(Rect(0, 0, 20, 20));
    EXPECT_TRUE(Vector2Util::ExactlyEqual(at, Vector2(0.5f, 0.5f)));

    Ref<OrvanEngine::Texture2D> texture = OrvanEngine::New<OrvanEngine::Texture2D>(256, 128);
    objects.push_back(Ref<OrvanEngine::Object>(texture.Get()));
    // Pixels become fractions of 256 by 128, and the top edge becomes the upper end of v: width 64
    // / 256 = 0.25, height 64 / 128 = 0.5, y = 1 - 64 / 128 = 0.5.
    const Rect r = RectUtil::ToTextureRect(Rect(0, 0, 64, 64), Ref<OrvanEngine::Texture>(texture.Get()));
    EXPECT_TRUE(r == Rect(0, 0.5f, 0.25f, 0.5f));
    EXPECT_ANY_THROW(RectUtil::ToTextureRect(Rect(0, 0, 1, 1), nullptr));
}

TEST_F(LodHelperWorld, AncestorsDescendantsAndNamesOnOneTree)
{
    // root - a - a1 (named "leaf")
    //      \ b - leaf
    Ref<GameObject> root = Object("root"), a = Object("a", root), b = Object("b", root), a1 = Object("leaf", a), leaf = Object("leaf", b);
    // A root of its own, for the pair that shares no ancestor.
    Ref<GameObject> stranger = Object("stranger");
    EXPECT_TRUE(GameObjectMeshUtil::GetRootObject(a1) == root);
    EXPECT_TRUE(GameObjectMeshUtil::GetRootObject(root) == root);
    EXPECT_TRUE(GameObjectMeshUtil::FindAncestorByName(a1, "root") == root);
    EXPECT_TRUE(GameObjectMeshUtil::FindAncestorByName(a1, "leaf") == a1) << "the object itself first";
    EXPECT_TRUE(GameObjectMeshUtil::FindAncestorByName(a1, "b").IsNullReference());
    // The order of a pair counts. If x stands above y the answer is x, as for a and a1; with y
    // above x, or the same object twice, it is null, and so it is for a null y.
    struct
    {
        Ref<GameObject> x, y, common;
    } pairs[] = {{a, b, root}, {a1, leaf, root}, {a1, a, nullptr}, {a, a1, a}, {a, a, nullptr}, {a, stranger, nullptr}, {a, nullptr, nullptr}};
    for (const auto& c : pairs)
    {
        const Ref<GameObject> got = GameObjectMeshUtil::FindCommonAncestor(c.x, c.y);
        // The message reads the name only when the check fails, and then `got` is not null.
        if (c.common.IsNullReference())
            EXPECT_TRUE(got.IsNullReference()) << OrvanEngine::ToUTF8(got->get_name());
        else
            EXPECT_TRUE(got == c.common);
    }
    EXPECT_TRUE(GameObjectMeshUtil::FindDescendantByName(root, "leaf") == a1) << "depth first in child order";
    EXPECT_TRUE(GameObjectMeshUtil::FindDescendantByName(b, "leaf") == leaf);
    EXPECT_TRUE(GameObjectMeshUtil::FindDescendantByName(root, "Leaf").IsNullReference()) << "case counts";
    EXPECT_TRUE(GameObjectMeshUtil::FindInHierarchyContaining(root->get_transform(), "ea") == a1->get_transform());
    EXPECT_TRUE(GameObjectMeshUtil::FindInHierarchyContaining(root->get_transform(), "") == root->get_transform());
    // CountNamed adds to the caller's counter and does not reset it, so it has to start at 0.
    int32_t counter = 0;
    GameObjectMeshUtil::CountNamed(root, "leaf", counter);
    EXPECT_EQ(counter, 2);
    EXPECT_TRUE(GameObjectMeshUtil::IsNameUnique(root, "root")) << "only the root has the name";
    EXPECT_FALSE(GameObjectMeshUtil::IsNameUnique(root, "leaf"));
    // A name that is already unique is left alone and the number comes back unchanged.
    EXPECT_EQ(GameObjectMeshUtil::MakeNameUnique(a, root, 4), 4);
    // For a shared name the number goes up first and is then appended, so 4 yields "leaf_5" and 5
    // is returned for the next call. This renames `leaf`, so the searches that expect two objects
    // named "leaf" have to stand above it.
    EXPECT_EQ(GameObjectMeshUtil::MakeNameUnique(leaf, root, 4), 5);
    EXPECT_EQ(OrvanEngine::ToUTF8(leaf->get_name()), "leaf_5");
    EXPECT_TRUE(GameObjectMeshUtil::IsNameUnique(root, "leaf"));

    EXPECT_TRUE(TransformUtil::IsDescendantOf(a1->get_transform(), root->get_transform()));
    // A transform counts as its own descendant.
    EXPECT_TRUE(TransformUtil::IsDescendantOf(a1->get_transform(), a1->get_transform()));
    EXPECT_FALSE(TransformUtil::IsDescendantOf(root->get_transform(), a1->get_transform()));
    EXPECT_FALSE(TransformUtil::IsDescendantOf(a1->get_transform(), nullptr));
    // Equality is settled before the first argument is used: two nulls are equal, while a null
    // child with a real ancestor throws.
    EXPECT_TRUE(TransformUtil::IsDescendantOf(nullptr, nullptr));
    EXPECT_ANY_THROW(TransformUtil::IsDescendantOf(nullptr, root->get_transform()));
    // Without rotation or scale the transform only adds this position, and the inverse takes it
    // away again.
    a->get_transform()->set_position(Vector3(1, 2, 3));
    EXPECT_TRUE(Vector3Util::Approximately(TransformUtil::TransformPoint(a->get_transform(), Vector3(1, 0, 0)), Vector3(2, 2, 3), 1e-5f));
    EXPECT_TRUE(Vector3Util::Approximately(TransformUtil::InverseTransformPoint(a->get_transform(), Vector3(2, 2, 3)), Vector3(1, 0, 0), 1e-5f));

    // Only inactive children go; from the last one back.
    Ref<GameObject> holder = Object("holder"), on = Object("on", holder), off = Object("off", holder), off2 = Object("off2", holder);
    off->SetActive(false);
    off2->SetActive(false);
    // With true the active child survives; the later call with false takes it as well.
    GameObjectMeshUtil::DestroyChildren(holder, true);
    ASSERT_EQ(holder->get_transform()->get_childCount(), 1);
    EXPECT_TRUE(holder->get_transform()->GetChild(0) == on->get_transform());
    // All three children are gone after this, though `objects` still lists them for TearDown.
    GameObjectMeshUtil::DestroyChildren(holder, false);
    EXPECT_EQ(holder->get_transform()->get_childCount(), 0);
}

TEST_F(LodHelperWorld, RendererBoundsTriangleLoadsAndTheMeshDescription)
{
    Ref<GameObject> bare = Object("bare");
    bare->get_transform()->set_position(Vector3(4, 5, 6));
    // Without a renderer the box has no size and sits at the object's position.
    const Bounds none = GameObjectMeshUtil::GetRendererBounds(bare);
    EXPECT_TRUE(HelperSame(none.center, Vector3(4, 5, 6)));
    EXPECT_TRUE(HelperSame(none.get_size(), Vector3(0, 0, 0)));

    Ref<GameObject> holder = Object("holder");
    // 300 and 600 indices are 100 and 200 triangles; the remainder by 70 keeps them within the
    // mesh's 70 vertices.
    std::vector<int32_t> small(300), large(600);
    for (size_t i = 0; i < small.size(); ++i)
        small[i] = int32_t(i % 70);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = int32_t(i % 70);
    holder->AddComponent<OrvanEngine::MeshFilter>()->set_sharedMesh(Mesh({small, large}, 70));
    holder->AddComponent<OrvanEngine::MeshRenderer>();
    EXPECT_FLOAT_EQ(GameObjectMeshUtil::GetTriangleLoad(holder), 320.0f / 65536.0f);
    Ref<GameObject> child = Object("child", holder);
    // The child gets a filter but no renderer and is then switched off; its triangle still adds 1
    // to the load.
    child->AddComponent<OrvanEngine::MeshFilter>()->set_sharedMesh(Mesh({{0, 1, 2}}, 3));
    child->SetActive(false);
    EXPECT_FLOAT_EQ(GameObjectMeshUtil::GetTriangleLoad(holder), 321.0f / 65536.0f) << "inactive filters count";
    // The description gives plain counts, 70 + 3 vertices and 100 + 200 + 1 triangles, where the
    // load above works with 321. The two figures are not interchangeable.
    const std::string text = GameObjectMeshUtil::DescribeMeshes(holder);
    EXPECT_NE(text.find("2 mesh filters, 3 sub-meshes, 73 vertices, 301 triangles"), std::string::npos) << text;
    // The renderer's box alone, not the object's position.
    holder->get_transform()->set_position(Vector3(100, 0, 0));
    // The grid spans (0, 0, 0) to (6, 9, 0) and moves with the object, so the far corner lies at
    // (106, 9, 0).
    const auto corners = GameObjectMeshUtil::GetRendererBoundsCorners(holder);
    EXPECT_TRUE(HelperSame(corners[0], Vector3(100, 0, 0)));
    EXPECT_TRUE(HelperSame(corners[7], Vector3(106, 9, 0)));
    // One filter without a mesh makes the whole load throw, even on an inactive child.
    child->GetComponent<OrvanEngine::MeshFilter>()->set_sharedMesh(nullptr);
    EXPECT_ANY_THROW(GameObjectMeshUtil::GetTriangleLoad(holder));
}

TEST_F(LodHelperWorld, DumpsNumberTheirElementsAndPairsNeedSixNumbers)
{
    const auto points = OrvanEngine::Array<Vector3>::From({Vector3(0, 0, 0), Vector3(1.24f, 2, 3)});
    // The indices 1 and 1 pick the second point twice. Lines are numbered by place in the index
    // list, not by the point picked, and the last argument sets the decimals: 1.24 becomes 1.2.
    const std::string indexed = LodMeshBuilder::DumpIndexedVectors("picked", OrvanEngine::Array<int32_t>::From({1, 1}), points, 1);
    EXPECT_EQ(indexed, "picked (2 entries)\n0: (1.2, 2.0, 3.0)\n1: (1.2, 2.0, 3.0)\n");
    // An entry is a triangle here, so six indices count as two.
    EXPECT_EQ(LodMeshBuilder::DumpTriangles("faces", std::vector<int32_t>{0, 1, 2, 2, 1, 3}), "faces (2 entries)\n0: 0 1 2\n1: 2 1 3\n");
    // An empty list keeps its line, down to the space after the colon, so the numbering still
    // matches the lists.
    EXPECT_EQ(LodMeshBuilder::DumpIntLists("groups", {{1, 2}, {}}), "groups (2 entries)\n0: 1 2\n1: \n");
    EXPECT_EQ(LodMeshBuilder::DumpBools("flags", OrvanEngine::Array<bool>::From({true, false})), "flags (2 entries)\n0: True\n1: False\n");
    EXPECT_EQ(LodMeshBuilder::DumpVectors("uv", OrvanEngine::Array<Vector2>::From({Vector2(0.5f, 1)}), 2), "uv (1 entries)\n0: (0.50, 1.00)\n");
    // A dump both returns its text and logs it, once per call.
    EXPECT_EQ(MessagesWith(log, "picked (2 entries)").size(), 1u);
    EXPECT_ANY_THROW(LodMeshBuilder::DumpFloats("none", nullptr));
    // Six numbers become three pairs with one decimal each, and unlike the dumps the text ends
    // without a line break. Any shorter list, such as the five numbers below, is not padded but
    // throws.
    EXPECT_EQ(LodMeshBuilder::FormatPairs("box", {1, 2, 3.24f, 4, 5, 6.04f}), "box\n[1.0, 2.0]\n[3.2, 4.0]\n[5.0, 6.0]");
    EXPECT_ANY_THROW(LodMeshBuilder::FormatPairs("box", {1, 2, 3, 4, 5}));
}
} // namespace
} // namespace Game::test
