// Meshes from script code: channels in and out as arrays and lists, triangles and
// indices per sub-mesh, the access errors of a mesh that is not readable, and the
// checks that keep a script array's count inside the array.
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestFrameDriver.h"

namespace OrvanEngine::scripttest
{
namespace
{
// Gives the mesh tests a script world with the graphics classes and mesh bindings. SetUp runs
// before each test, but the static flag lets the registrations happen once per process.
struct ScriptMeshes : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeGraphicsModuleClasses();
            RegisterMeshBindings();
            EnsureGameFacingBindings();   // the logging a bad set index goes through
        }
    }
    // A quad: four corners, two triangles.
    static Ref<Mesh> Quad(const char* name = "Quad")
    {
        // Vertices go in before triangles because the indices 0 to 3 refer to them. Both triangles
        // share the diagonal from corner 0 to corner 2 and wind the same way, so recalculated
        // normals point along +Z.
        Ref<Mesh> m = New<Mesh>();
        m->set_name(name);
        m->set_vertices(Array<Vector3>::From({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)}));
        m->set_triangles(Array<int32_t>::From({0, 1, 2, 0, 2, 3}));
        return m;
    }
    // Borrows the engine mesh behind the script object. The reference is good only until
    // DestroyImmediate, and the cast is unchecked, so the script mesh must still have its engine
    // object.
    static ::Mesh& Native(const Ref<Mesh>& m) { return *static_cast<::Mesh*>(m->GetCachedPtr()); }
};

TEST_F(ScriptMeshes, ChannelsTravelAsArraysAndAbsentOnesReadEmpty)
{
    Ref<Mesh> m = Quad();
    EXPECT_EQ(m->get_vertexCount(), 4);
    Ref<Array<Vector3>> v = m->get_vertices();
    ASSERT_EQ(v->Length(), 4);
    EXPECT_EQ((*v)[2], Vector3(1, 1, 0));
    EXPECT_EQ(m->get_normals()->Length(), 0) << "no normals: an empty array, not null";
    // No one called RecalculateBounds: filling the mesh already gave it the box from (0, 0, 0) to
    // (1, 1, 0), whose centre this is.
    EXPECT_EQ(m->get_bounds().center, Vector3(0.5f, 0.5f, 0));

    m->set_uv(Array<Vector2>::From({Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}));
    EXPECT_EQ((*m->get_uv())[2], Vector2(1, 1));
    m->set_colors32(Array<Color32>::From({Color32(255, 0, 0, 255), Color32(0, 255, 0, 255), Color32(0, 0, 255, 255), Color32(9, 9, 9, 9)}));
    Ref<Array<Color32>> c = m->get_colors32();
    ASSERT_EQ(c->Length(), 4);
    EXPECT_EQ((*c)[3].a, 9);
    m->RecalculateNormals();
    // The edges from corner 0 are (1, 0, 0) and (1, 1, 0); their cross product is (0, 0, 1).
    EXPECT_EQ((*m->get_normals())[0], Vector3(0, 0, 1));
    // A request the channel can't meet answers null, unlike a channel that is merely absent, which
    // answers an empty array.
    EXPECT_EQ(m->GetAllocArrayFromChannel<Vector3>(Mesh::InternalShaderChannel::Vertex, Mesh::InternalVertexChannelType::Float, 1), nullptr)
        << "a dimension the channel cannot have";

    // Texture coordinates of dimension 5 write nothing, even with one value per vertex; a bad
    // set index is logged.
    m->SetArrayForChannel(Mesh::InternalShaderChannel::TexCoord1, Mesh::InternalVertexChannelType::Float, 5,
                          Array<Vector2>::From({Vector2(1, 1), Vector2(2, 2), Vector2(3, 3), Vector2(4, 4)}));
    EXPECT_EQ(m->get_uv2()->Length(), 0);
    Ref<List<Vector2>> uvs = New<List<Vector2>>();
    for (int i = 0; i < 4; ++i)
        uvs->Add(Vector2(float(i), 0));
    // One index above the valid sets and one below. Each gets a fresh LogCapture, so the count of
    // 1 belongs to that call alone, and neither call raises.
    for (int32_t index : {4, -1})
    {
        LogCapture log;
        m->SetUVs(index, uvs);
        EXPECT_EQ(log.Count(), 1u) << index;
    }
    // Set indices start at 0, so index 1 is what get_uv2 reads.
    m->SetUVs(1, uvs);
    EXPECT_EQ((*m->get_uv2())[3], Vector2(3, 0)) << "a list writes its used part, not its storage";
    EXPECT_THROW(Mesh::DefaultDimensionForChannel(static_cast<Mesh::InternalShaderChannel>(8)), ArgumentException);
    Object::DestroyImmediate(m);
}

TEST_F(ScriptMeshes, TrianglesAndIndicesPerSubMesh)
{
    Ref<Mesh> m = Quad();
    // The count is raised first so that sub-mesh 1 exists when its triangles are written.
    m->set_subMeshCount(3);
    EXPECT_EQ(m->get_subMeshCount(), 3);
    m->SetTriangles(Array<int32_t>::From({0, 1, 2}), 1);
    EXPECT_EQ(m->GetTriangles(1)->Length(), 3);
    {
        LogCapture log;
        // A negative count is refused with a log message, not an exception, and the three
        // sub-meshes stay.
        m->set_subMeshCount(-1);
        EXPECT_TRUE(log.ExpectMessages({"subMeshCount can't be set to negative value"}));
        EXPECT_EQ(m->get_subMeshCount(), 3);
    }
    m->SetTriangles(Array<int32_t>::From({2, 1, 0}), -1);
    EXPECT_EQ(m->get_subMeshCount(), 1) << "sub-mesh -1 leaves one sub-mesh";
    Ref<Array<int32_t>> t = m->get_triangles();
    ASSERT_EQ(t->Length(), 3);
    // The quad's own first index was 0, so a 2 here shows that the new triangle replaced the old
    // ones.
    EXPECT_EQ((*t)[0], 2);
    EXPECT_EQ(m->GetIndices(0)->Length(), 3);
    {
        LogCapture log;
        // With one sub-mesh left, 1 is the first index out of range. Both getters log their own
        // message and still answer an empty array, so a caller can go on without a null check.
        EXPECT_EQ(m->GetIndices(1)->Length(), 0);
        EXPECT_EQ(m->GetTriangles(5)->Length(), 0);
        EXPECT_TRUE(log.ExpectMessages({"Failed getting indices. Submesh index is out of bounds.", "Failed getting triangles. Submesh index is out of bounds."}));
    }
    // From a list: its count, not its storage, says how many indices there are.
    Ref<List<int32_t>> list = New<List<int32_t>>();
    // Eight indices go in and the last two come out, which leaves six in use. The 99s may still
    // lie in the storage behind them and name no vertex of the quad, so passing the storage would
    // show up as a log message or a wrong length.
    for (int32_t i : {0, 1, 2, 0, 2, 3, 99, 99})
        list->Add(i);
    list->RemoveAt(7);
    list->RemoveAt(6);
    // Without spare storage behind the six entries, the check below could not tell the count from
    // the capacity.
    ASSERT_GT(list->Capacity(), 6);
    {
        LogCapture log;
        m->SetTriangles(list, 0);
        EXPECT_TRUE(log.ExpectNothing());
    }
    EXPECT_EQ(m->GetTriangles(0)->Length(), 6);
    Object::DestroyImmediate(m);
}

TEST_F(ScriptMeshes, RecalculatingBoundsTellsTheMeshsUsersAndSubMeshMinusOneRecomputesThem)
{
    Ref<Mesh> m = Quad();
    MeshUserNode user;
    // A static local can be used in the lambda without a capture. It keeps its value between runs
    // of the test, so it is set to 0 explicitly.
    static int s_BoundsChanges;
    s_BoundsChanges = 0;
    user.onBoundsChanged = [](MeshUserNode&) { ++s_BoundsChanges; };
    Native(m).AddIntermediateUser(user);
    m->RecalculateBounds();
    EXPECT_EQ(s_BoundsChanges, 1) << "a draw of the mesh hears that its bounds changed";
    // The node lives on this function's stack and is linked to the mesh, so it is taken out before
    // the mesh changes again and is destroyed.
    user.Unlink();

    // A mesh without sub-meshes is given one, with its bounds computed anew.
    Native(m).SetBounds(AABB(Vector3f(7, 7, 7), Vector3f(1, 1, 1)));
    m->set_subMeshCount(0);
    m->SetTriangles(Array<int32_t>::From({0, 1, 2}), -1);
    // The bounds were set to a false centre of (7, 7, 7) beforehand, so only a fresh computation
    // from the vertices can give this one.
    EXPECT_EQ(m->get_bounds().center, Vector3(0.5f, 0.5f, 0));
    Object::DestroyImmediate(m);
}

TEST_F(ScriptMeshes, BoneWeightsAndBindPosesRoundTrip)
{
    Ref<Mesh> m = Quad();
    EXPECT_EQ(m->get_boneWeights()->Length(), 0) << "no skin: an empty array";
    // One record for each of the four vertices. Only the last is filled in, so reading it back
    // shows that the array travelled to its end.
    Ref<Array<BoneWeight>> weights = New<Array<BoneWeight>>(4);
    (*weights)[3].weight0 = 0.25f;
    (*weights)[3].boneIndex1 = 1;
    m->set_boneWeights(weights);
    Ref<Array<BoneWeight>> back = m->get_boneWeights();
    ASSERT_EQ(back->Length(), 4);
    EXPECT_EQ((*back)[3].weight0, 0.25f);
    EXPECT_EQ((*back)[3].boneIndex1, 1);
    {
        LogCapture log;
        // Three records for four vertices are refused as a whole: the four stored before are still
        // there.
        m->set_boneWeights(New<Array<BoneWeight>>(3));
        EXPECT_EQ(log.Count(), 1u) << "one record per vertex";
        EXPECT_EQ(m->get_boneWeights()->Length(), 4);
    }
    Matrix4x4 pose = Matrix4x4::get_identity();
    pose.e03 = 2;
    m->set_bindposes(Array<Matrix4x4>::From({Matrix4x4::get_identity(), pose}));
    Ref<Array<Matrix4x4>> poses = m->get_bindposes();
    ASSERT_EQ(poses->Length(), 2);
    EXPECT_EQ((*poses)[1].e03, 2.0f);
    // Null clears the bind poses instead of raising, and the getter then answers an empty array.
    m->set_bindposes(nullptr);
    EXPECT_EQ(m->get_bindposes()->Length(), 0);
    Object::DestroyImmediate(m);
}

TEST_F(ScriptMeshes, AMeshThatIsNotReadableAnswersEmptyArraysAfterItsError)
{
    Ref<Mesh> m = Quad("Rock");
    // Turned off only after Quad has filled the mesh, since the setters are refused from here on.
    // The log capture starts afterwards and so sees just the five refusals.
    Native(m).SetIsReadable(false);
    LogCapture log;
    EXPECT_EQ(m->get_vertices()->Length(), 0);
    EXPECT_EQ(m->get_uv2()->Length(), 0);
    EXPECT_EQ(m->get_triangles()->Length(), 0);
    m->set_normals(Array<Vector3>::From({Vector3(), Vector3(), Vector3(), Vector3()}));
    m->RecalculateNormals();
    EXPECT_TRUE(log.ExpectMessages({"Not allowed to access vertices on mesh 'Rock'", "Not allowed to access uv2 on mesh 'Rock'",
                                    "Not allowed to access triangles/indices on mesh 'Rock'", "Not allowed to access normals on mesh 'Rock'",
                                    "Not allowed to call RecalculateNormals() on mesh 'Rock'"}));
    EXPECT_FALSE(Native(m).GetVertexData().HasChannel(1)) << "nothing written";
    Object::DestroyImmediate(m);
}

TEST_F(ScriptMeshes, ACountBeyondTheArrayOrElementsOfAnotherSizeAreRefused)
{
    Ref<Mesh> m = Quad();
    Ref<Array<Vector3>> three = Array<Vector3>::From({Vector3(), Vector3(), Vector3()});
    // The binding is called directly so that the count can disagree with the array. Four matches
    // the mesh's vertices, but the array holds three, and copying would read past its end.
    EXPECT_THROW(SetMeshArrayForChannel(Native(m), 1, 0, 3, three.Get(), 4), ArgumentException);
    EXPECT_THROW(SetMeshArrayForChannel(Native(m), 1, 0, 3, three.Get(), -1), ArgumentException);
    Ref<Array<Vector2>> small = Array<Vector2>::From({Vector2(), Vector2(), Vector2(), Vector2()});
    // Here the count is right and the element size is wrong: four 12-byte values need 48 bytes,
    // and the array has 32.
    EXPECT_THROW(SetMeshArrayForChannel(Native(m), 1, 0, 3, small.Get(), 4), ArgumentException) << "8-byte elements for a 12-byte channel";
    Ref<Array<int32_t>> two = Array<int32_t>::From({0, 1});
    EXPECT_THROW(SetMeshTriangles(Native(m), 0, two.Get(), 3, true), ArgumentException);
    EXPECT_EQ(m->get_triangles()->Length(), 6) << "the mesh is unchanged";
    EXPECT_FALSE(Native(m).GetVertexData().HasChannel(1));
    Object::DestroyImmediate(m);
}
} // namespace
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
TEST_F(ScriptMeshes, BoneWeightsCompareByValueAndHashTheirBitPatterns)
{
    // Pins the memory layout, four weights followed by four indices, so a reordered or resized
    // field stops the build instead of shifting the data.
    static_assert(offsetof(BoneWeight, weight3) == 12 && offsetof(BoneWeight, boneIndex0) == 16 && offsetof(BoneWeight, boneIndex3) == 28);
    BoneWeight a;
    a.set_boneIndex0(1);
    a.set_boneIndex1(2);
    a.set_boneIndex2(3);
    a.set_boneIndex3(-1);   // enters through an arithmetic shift: -1 sar 1 is -1
    a.set_weight0(0.5f);
    a.set_weight1(0.25f);
    // Worked out by hand (and in python's struct module) from the bit patterns.
    EXPECT_EQ(a.GetHashCode(), -134217738);
    BoneWeight b = a;
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    // +0 against -0: equal, hashed apart.
    b.set_weight3(-0.0f);
    EXPECT_TRUE(a.Equals(b));
    // The sign bit of -0 shifted right by 3 with sign is 0xF0000000, which turns 0xF7FFFFF6 into
    // 0x07FFFFF6. Equal values can therefore have different hashes, which matters to anything that
    // looks them up by hash.
    EXPECT_EQ(b.GetHashCode(), 134217718);
    // NaN in the same place is equal; an index that differs is not.
    BoneWeight n = a, m = a;
    n.set_weight2(std::nanf(""));
    m.set_weight2(std::nanf(""));
    // The comparison differs from ==, under which NaN equals nothing, itself included.
    EXPECT_TRUE(n.Equals(m));
    EXPECT_FALSE(n.Equals(a));
    m = a;
    m.set_boneIndex2(4);
    EXPECT_FALSE(m.Equals(a));
    // Boxed: the same type by value, anything else or null unequal.
    EXPECT_TRUE(a.Equals(BoxValue(b).Get()));
    // The vector holds the same numbers as the four weights, yet the type decides before the
    // values do.
    EXPECT_FALSE(a.Equals(BoxValue(Vector4(0.5f, 0.25f, 0, 0)).Get()));
    EXPECT_FALSE(a.Equals(static_cast<const ScriptObject*>(nullptr)));
}
} // namespace OrvanEngine::scripttest
