// Static batching from script code: objects sorted by material and lightmap, cut
// into batches of at most 64,000 vertices, each batch of two or more meshes drawn
// from one combined mesh, and the objects that cannot be batched left alone.
#include <memory>

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RendererBindings.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "Runtime/Scripting/Bindings/MeshBindings.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Runtime/Scripting/Bindings/ShaderBindings.h"
#include "Runtime/Scripting/Bindings/StaticBatchingBindings.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/StaticBatching.h"
#include "ScriptApi/Tests/ScriptWorld.h"

namespace OrvanEngine::scripttest
{
namespace
{
// One pass with empty programs is enough, because the tests compare materials and meshes and do
// not look at rendered output.
const char kBatchShader[] = R"(Shader "Test/Batch" {
SubShader { Pass { Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })";

// Builds a root object, one material and a test graphics device for each test. Tests hang
// renderers under the root with Batchable, combine them and then look at which mesh each filter
// ends up with.
struct ScriptStaticBatching : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        // Kept across tests, because the classes and bindings are registered once per process
        // while SetUp runs for each test.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            InitializeGraphicsModuleClasses();
            InitializeShadersModuleClasses();
            InitializeCameraModuleClasses();
            RegisterShaderBindings();
            RegisterMaterialBindings();
            RegisterMeshBindings();
            RegisterRendererBindings();
            RegisterStaticBatchingBindings();
            RegisterTransformBindings();
            RegisterMatrix4x4Bindings();
            RegisterDebugBindings();
        }
        // Made before the shader and released last in TearDown, so it outlives the graphics
        // objects created on it.
        device = std::make_unique<ShaderTestDevice>();
        shader = CreateObjectFromCode<::Shader>();
        shader->SetScript(core::string(kBatchShader));
        material = New<Material>(GetScriptingObjectFor(shader).As<Shader>());
        root = New<GameObject>("Level");
    }
    void TearDown() override
    {
        // The objects made by Batchable are children of the root and go with it. Meshes and extra
        // materials are not part of that hierarchy, which is why they are collected in made and
        // destroyed one by one.
        Object::DestroyImmediate(root);
        for (const Ref<Object>& o : made)
            Object::DestroyImmediate(o);
        Object::DestroyImmediate(material);
        ScriptWorld::TearDown();
        ::DestroyObject(shader);
        device.reset();
    }
    // A strip of vertexCount vertices along x, one triangle a three.
    Ref<Mesh> StripMesh(int32_t vertexCount, int32_t subMeshes = 1)
    {
        Ref<Mesh> m = New<Mesh>();
        Ref<Array<Vector3>> v = New<Array<Vector3>>(vertexCount);
        // Rows of 100 vertices: i = 250 lands at (50, 2, 0).
        for (int32_t i = 0; i < vertexCount; ++i)
            (*v)[i] = Vector3(float(i % 100), float(i / 100), 0);
        m->set_vertices(v);
        m->set_subMeshCount(subMeshes);
        // Submesh s uses vertices 3s to 3s + 2, so vertexCount must be at least three times
        // subMeshes. In larger meshes the remaining vertices belong to no triangle and serve to
        // fill up the batch limit.
        for (int32_t s = 0; s < subMeshes; ++s)
            m->SetTriangles(Array<int32_t>::From({3 * s, 3 * s + 1, 3 * s + 2}), s);
        made.push_back(m);
        return m;
    }
    // Lightmap indices in the order made: objects of one material then sort in that order.
    Ref<GameObject> Batchable(const char* name, const Ref<Mesh>& mesh, const Ref<Material>& mat)
    {
        Ref<GameObject> go = New<GameObject>(name);
        go->get_transform()->SetParent(root->get_transform(), false);
        go->AddComponent<MeshFilter>()->set_sharedMesh(mesh);
        Ref<MeshRenderer> renderer = go->AddComponent<MeshRenderer>();
        renderer->set_sharedMaterial(mat);
        // Overrides the default index so that the sort order is known in advance. A test that
        // needs equal or reversed indices sets them again afterwards.
        renderer->set_lightmapIndex(nextLightmap++);
        return go;
    }
    // Dereferences the native pointer without a check, so the mesh must still be alive.
    static ::Mesh& NativeMesh(const Ref<Mesh>& m) { return *static_cast<::Mesh*>(m->GetCachedNative()); }

    std::unique_ptr<ShaderTestDevice> device;
    ::Shader* shader = nullptr;
    Ref<Material> material;
    Ref<GameObject> root;
    // Whatever TearDown has to destroy besides the root and the material. Tests add the combined
    // meshes here too, since those are created by the code under test.
    std::vector<Ref<OrvanEngine::Object>> made;
    int32_t nextLightmap = 0;
};
} // namespace

TEST_F(ScriptStaticBatching, BatchesHoldAtMost64000VerticesAndALoneMeshKeepsItsOwn)
{
    // 30000 + 30000 = 60000 fits under the limit, but another 10000 would make 70000, so C opens a
    // new batch. The order of the declarations gives A, B and C rising lightmap indices and so
    // fixes who shares a batch.
    const Ref<GameObject> a = Batchable("A", StripMesh(30000), material), b = Batchable("B", StripMesh(30000), material),
                          c = Batchable("C", StripMesh(10000), material);
    // Taken before combining, to show afterwards that C still has the very same mesh.
    const Ref<Mesh> ownOfC = c->GetComponent<MeshFilter>()->get_sharedMesh();
    StaticBatchingUtility::Combine(root);

    const Ref<Mesh> first = a->GetComponent<MeshFilter>()->get_sharedMesh();
    EXPECT_EQ(b->GetComponent<MeshFilter>()->get_sharedMesh().Get(), first.Get());
    made.push_back(first);
    EXPECT_EQ(NativeMesh(first).GetVertexCount(), 60000u);
    EXPECT_EQ(ToUTF8(first->get_name()), "Combined Mesh (root: Level)");
    // The combined mesh can no longer be read from script code, unlike the source meshes it was
    // built from.
    EXPECT_FALSE(NativeMesh(first).IsReadable());
    for (const Ref<GameObject>& go : {a, b})
    {
        // An index of 0 means not batched, as the check on C below shows.
        EXPECT_NE(go->GetComponent<Renderer>()->get_staticBatchIndex(), 0);
        EXPECT_TRUE(go->GetComponent<Renderer>()->get_isPartOfStaticBatch());
    }
    // The third object starts a second batch of its own: left as it was.
    EXPECT_EQ(c->GetComponent<MeshFilter>()->get_sharedMesh().Get(), ownOfC.Get());
    EXPECT_EQ(c->GetComponent<Renderer>()->get_staticBatchIndex(), 0);

    // Combining again finds nothing new to batch beside the lone one.
    StaticBatchingUtility::Combine(root);
    // A and B are already part of a batch and are passed over, which leaves C alone again.
    // Otherwise a new mesh would replace the first one here.
    EXPECT_EQ(a->GetComponent<MeshFilter>()->get_sharedMesh().Get(), first.Get());
}

TEST_F(ScriptStaticBatching, TheSecondBatchOfARootCarriesItsNumber)
{
    // A braced list is evaluated from left to right, so the lightmap indices follow the letters. A
    // and B fill the first batch with 60000 vertices, and C and D form the second with 20000.
    const Ref<GameObject> objects[4] = {Batchable("A", StripMesh(30000), material), Batchable("B", StripMesh(30000), material),
                                        Batchable("C", StripMesh(10000), material), Batchable("D", StripMesh(10000), material)};
    StaticBatchingUtility::Combine(root);
    const Ref<Mesh> first = objects[0]->GetComponent<MeshFilter>()->get_sharedMesh();
    const Ref<Mesh> second = objects[2]->GetComponent<MeshFilter>()->get_sharedMesh();
    made.push_back(first);
    made.push_back(second);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(objects[3]->GetComponent<MeshFilter>()->get_sharedMesh().Get(), second.Get());
    // The first mesh of a root has no number; counting becomes visible from the second one, with
    // 2.
    EXPECT_EQ(ToUTF8(second->get_name()), "Combined Mesh (root: Level) 2");
    EXPECT_EQ(NativeMesh(second).GetVertexCount(), 20000u);
}

TEST_F(ScriptStaticBatching, ExtraMaterialsAreTrimmedWithAWarningAndUnbatchableObjectsSkipped)
{
    const Ref<Mesh> twoSubsets = StripMesh(6, 2);
    const Ref<GameObject> a = Batchable("A", twoSubsets, material);
    // Three materials on a mesh with two submeshes: the surplus one has to go, leaving the two
    // checked below.
    a->GetComponent<Renderer>()->set_sharedMaterials(Array<Ref<Material>>::From({material, material, material}));
    const Ref<GameObject> b = Batchable("B", StripMesh(3), material);
    // Unreadable meshes are skipped unless the access check is skipped.
    const Ref<Mesh> locked = StripMesh(3);
    NativeMesh(locked).SetIsReadable(false);
    const Ref<GameObject> c = Batchable("C", locked, material);
    // A disabled renderer is never batched.
    const Ref<GameObject> d = Batchable("D", StripMesh(3), material);
    d->GetComponent<Renderer>()->set_enabled(false);
    const Ref<Mesh> ownOfD = d->GetComponent<MeshFilter>()->get_sharedMesh();

    LogCapture log;
    // The last argument is false, so the access check applies and the locked mesh is left out.
    StaticBatchCombiner::CombineObjects(Array<Ref<GameObject>>::From({a, b, c, d}), root, false);
    // The quotes are empty because StripMesh does not name its meshes.
    EXPECT_TRUE(log.ExpectMessages({"Mesh '' has more materials (3) than subsets (2)"}));
    EXPECT_EQ(a->GetComponent<Renderer>()->get_sharedMaterials()->Length(), 2);
    EXPECT_EQ(a->GetComponent<MeshFilter>()->get_sharedMesh().Get(), b->GetComponent<MeshFilter>()->get_sharedMesh().Get());
    made.push_back(a->GetComponent<MeshFilter>()->get_sharedMesh());
    EXPECT_EQ(c->GetComponent<MeshFilter>()->get_sharedMesh().Get(), locked.Get());
    EXPECT_EQ(d->GetComponent<MeshFilter>()->get_sharedMesh().Get(), ownOfD.Get());
    // Combined indices: A's two subsets and B's one, B's after A's six vertices.
    EXPECT_EQ(NativeMesh(a->GetComponent<MeshFilter>()->get_sharedMesh()).GetSubMeshCount(), 3u);

    // With the access check skipped the unreadable mesh joins.
    const Ref<GameObject> e = Batchable("E", StripMesh(3), material);
    // C was passed over the first time and still has its own mesh, so it can join now. E is there
    // because a batch needs at least two meshes.
    StaticBatchCombiner::CombineObjects(Array<Ref<GameObject>>::From({c, e}), root, true);
    EXPECT_NE(c->GetComponent<MeshFilter>()->get_sharedMesh().Get(), locked.Get());
    made.push_back(c->GetComponent<MeshFilter>()->get_sharedMesh());
}

TEST_F(ScriptStaticBatching, TheOrderIsByMaterialThenLightmap)
{
    // A copy has the same shader but its own instance ID, and that ID is what the order goes by.
    const Ref<Material> other = New<Material>(material);
    made.push_back(other);
    const Ref<GameObject> a = Batchable("A", StripMesh(3), material), b = Batchable("B", StripMesh(3), material);
    // Batchable gave the two different indices; making them equal leaves nothing to tell them
    // apart, so the comparison must give 0.
    a->GetComponent<Renderer>()->set_lightmapIndex(5);
    b->GetComponent<Renderer>()->set_lightmapIndex(5);
    EXPECT_EQ(StaticBatchCombiner::RendererOrderComparer::Compare(a, b), 0);
    EXPECT_EQ(StaticBatchCombiner::RendererOrderComparer::Compare(a, a), 0);
    // With the same material the lightmap decides: 1 sorts before 2.
    b->GetComponent<Renderer>()->set_lightmapIndex(2);
    a->GetComponent<Renderer>()->set_lightmapIndex(1);
    EXPECT_LT(StaticBatchCombiner::RendererOrderComparer::Compare(a, b), 0);
    const Ref<GameObject> bare = New<GameObject>("Bare");
    bare->get_transform()->SetParent(root->get_transform(), false);
    // An object without a renderer gets the key -1 instead of failing.
    EXPECT_EQ(StaticBatchCombiner::RendererOrderComparer::LightmapKey(StaticBatchCombiner::RendererOrderComparer::FindRenderer(bare)), -1);
    EXPECT_EQ(StaticBatchCombiner::RendererOrderComparer::MaterialKey(nullptr), 0);
    const int32_t ma = material->GetInstanceID(), mo = other->GetInstanceID();
    b->GetComponent<Renderer>()->set_sharedMaterial(other);
    // A still has the lower lightmap index, so if the copy has the smaller ID, the material must
    // outweigh the lightmap. Which ID is smaller is not fixed, so the expectation is written in
    // terms of the two IDs.
    EXPECT_EQ(StaticBatchCombiner::RendererOrderComparer::Compare(a, b) < 0, ma < mo);
}
} // namespace OrvanEngine::scripttest
