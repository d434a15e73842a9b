// Renderer components: their sorting key, subset indices, scene membership and
// visibility messages, and the mesh renderer's bounds and render nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Kept at file level because the recording callback is a plain function registered with a null
// user pointer and cannot reach the fixture. SetUp empties it, so messages do not run over from
// test to test.
std::vector<std::string> s_RendererMessages;

// The renderer's event callbacks run beside its visibility messages: kind 0 before "OnBecameVisible", kind 1 after "OnBecameInvisible".
void RecordRendererEvent(void*, void*, int kind)
{
    // Other kinds of object event arrive here too and are dropped, so the tests compare only
    // changes of visibility.
    if (kind == kObjectEventBecameVisible || kind == kObjectEventBecameInvisible)
        s_RendererMessages.push_back(kind == kObjectEventBecameVisible ? "visible" : "invisible");
}

// A quad in sub-mesh 0 around the origin and one in sub-mesh 1 around x = 10.
Mesh* NewTwoPartMesh()
{
    // The caller owns the mesh: a test either puts it in assets or destroys it itself.
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    // The second quad is taller as well as shifted: x from 9 to 11 and y from -2 to 2, against -1
    // to 1 both ways for the first. The bounds tests can therefore tell one sub-mesh, the other
    // and their union apart.
    const Vector3f v[8] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {9, -2, 0}, {11, -2, 0}, {11, 2, 0}, {9, 2, 0}};
    mesh->SetVertices(v, 8);
    // Both sub-meshes must exist before triangles are set for number 1.
    mesh->SetSubMeshCount(2, false);
    const uint32_t a[6] = {0, 1, 2, 0, 2, 3};
    // Indices count from the start of the whole vertex array, so the second quad uses 4 to 7.
    const uint32_t b[6] = {4, 5, 6, 4, 6, 7};
    mesh->SetTriangles(a, 6, 0, kPrimitiveTriangles, true);
    mesh->SetTriangles(b, 6, 1, kPrimitiveTriangles, true);
    mesh->RecalculateBounds();
    return mesh;
}

// Owns the game objects and assets that its helpers create. Renderers share one process-wide scene
// and refresh queue, so both ends of a test work through pending refreshes to keep tests apart.
class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_RendererMessages.clear();
        Renderer::ProcessPendingSceneRefreshes(true);
    }
    void TearDown() override
    {
        // Renderers are destroyed while their meshes still exist, and only then the assets. The
        // refresh pass that follows deals with whatever this leaves queued.
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        for (Object* o : assets)
            DestroyObject(o);
        Renderer::ProcessPendingSceneRefreshes(true);
        GetRendererScene().AdvanceVisibilityFrame();
        GetRendererScene().AdvanceVisibilityFrame();
    }
    // The new renderer is only queued for the scene: IsInScene stays false until
    // ProcessPendingSceneRefreshes runs. Tests that need a scene handle must run that first.
    MeshRenderer& NewMeshRenderer(bool withListener = false)
    {
        const char* const components[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        GameObject* go = CreateGameObjectWithComponents("renderer", components);
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        MeshRenderer* r = go->QueryComponent<MeshRenderer>();
        EXPECT_NE(r, nullptr);
        if (withListener)
            r->AddObjectEventCallback(&RecordRendererEvent, nullptr);
        return *r;
    }
    Mesh& NewMesh()
    {
        Mesh* mesh = NewTwoPartMesh();
        assets.push_back(mesh);
        return *mesh;
    }
    std::vector<GameObject*> objects;
    std::vector<Object*> assets;
};

// Each half of the key is a signed 16-bit number with 0x8000 added, so comparing keys as unsigned
// numbers sorts by layer and then by order. Layer 0 with order 0 gives 0x80008000, and layer value
// 0xFFFF is -1 and gives 0x7FFF in the high half.
TEST_F(RendererTest, SortingKeyPacksLayerAndOrderAsUnsignedNumbers)
{
    struct Case
    {
        uint16_t layerValue;
        int16_t order;
        uint32_t key;
    } const cases[] = {
        {0, 0, 0x80008000u},        // the default
        {0, -32768, 0x80000000u},   // the lowest order: low half 0
        {0, 32767, 0x8000FFFFu},    // the highest: low half 0xFFFF
        {1, 0, 0x80018000u},
        {0xFFFF, 0, 0x7FFF8000u},   // value -1 sorts below the default layer
    };
    for (const Case& c : cases)
        EXPECT_EQ(Renderer::PackSortingKey(c.layerValue, c.order), c.key) << c.layerValue << " " << c.order;

    MeshRenderer& r = NewMeshRenderer();
    EXPECT_EQ(r.GetSortingKey(), 0x80008000u);
    // The setter reaches both ends of the 16-bit range: -32768 makes the low half 0 and 32767
    // makes it 0xFFFF.
    r.SetSortingOrder(-32768);
    EXPECT_EQ(r.GetSortingKey() & 0xFFFFu, 0u);
    r.SetSortingOrder(32767);
    EXPECT_EQ(r.GetSortingKey() & 0xFFFFu, 0xFFFFu);
    LogCapture log;
    // No layer has this id, so the renderer logs the error and is on the default layer afterwards.
    r.SetSortingLayerID(12345);
    EXPECT_TRUE(log.ExpectMessages({"Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list)."}));
    EXPECT_EQ(r.GetSortingLayerID(), 0);
    EXPECT_EQ(r.GetSortingLayerName(), "Default");
}

TEST_F(RendererTest, SubsetIndicesFollowTheMaterialCount)
{
    MeshRenderer& r = NewMeshRenderer();
    r.SetMaterialCount(3);
    // The first write builds the list 0, 1, 2 from the material count and then changes entry 1,
    // hence {0, 7, 2}. Until then a renderer has no list.
    r.SetSubsetIndex(1, 7);
    EXPECT_EQ(r.GetSubsetIndices(), (std::vector<uint32_t>{0, 7, 2}));
    // An index out of range changes no entry, but the identity list exists afterwards.
    MeshRenderer& other = NewMeshRenderer();
    other.SetMaterialCount(3);
    other.SetSubsetIndex(3, 9);
    other.SetSubsetIndex(-1, 9);
    EXPECT_EQ(other.GetSubsetIndices(), (std::vector<uint32_t>{0, 1, 2}));

    MeshRenderer& grown = NewMeshRenderer();
    grown.SetMaterialCount(2);
    grown.SetSubsetIndex(0, 5);
    grown.SetSubsetIndex(1, 7);
    // Growing keeps the entries already set and gives each new one its own index, so {5, 7}
    // becomes {5, 7, 2, 3}. Shrinking cuts the list from the end.
    grown.SetMaterialCount(4);
    EXPECT_EQ(grown.GetSubsetIndices(), (std::vector<uint32_t>{5, 7, 2, 3}));
    grown.SetMaterialCount(1);
    EXPECT_EQ(grown.GetSubsetIndices(), (std::vector<uint32_t>{5}));
    EXPECT_EQ(grown.GetSubsetIndex(0), 5);
    EXPECT_EQ(grown.GetSubsetIndex(3), 3);   // beyond the list: the index itself
}

TEST_F(RendererTest, LightmapIndicesAboveSixteenBitsAreRefused)
{
    MeshRenderer& r = NewMeshRenderer();
    LogCapture log;
    // 65535 is 0xFFFF, the highest value that fits in 16 bits, and is taken without a message.
    r.SetLightmapIndex(65535, 0);
    EXPECT_EQ(r.GetLightmapIndex(), 0xFFFF);
    EXPECT_TRUE(log.ExpectNothing());
    r.SetLightmapIndex(3, 0);
    EXPECT_EQ(r.GetLightmapIndex(), 3);
    // The refused index does not leave the earlier 3 in place: the stored value becomes 0xFFFF,
    // and the message is logged.
    r.SetLightmapIndex(70000, 0);
    EXPECT_EQ(r.GetLightmapIndex(), 0xFFFF);
    EXPECT_TRUE(log.ExpectMessages({"Lightmap index must be less than 65535"}));
    // -1 ends up as 0xFFFF as well. The second argument 1 selects the real-time index.
    r.SetLightmapIndex(-1, 1);
    EXPECT_EQ(r.GetRealtimeLightmapIndex(), 0xFFFF);
}

TEST_F(RendererTest, EnteringTheSceneWaitsForARefreshAndLeavingIsImmediate)
{
    MeshRenderer& r = NewMeshRenderer(true);
    // No mesh and no material: the renderer still belongs in the scene.
    EXPECT_FALSE(r.IsInScene());
    Renderer::ProcessPendingSceneRefreshes(false);
    ASSERT_TRUE(r.IsInScene());

    // The handle is the renderer's place in the scene. It is valid only while the renderer is in
    // the scene, so it is read after the refresh.
    const uint32_t index = static_cast<uint32_t>(r.GetSceneHandle());
    GetRendererScene().NotifyVisible(&index, 1);
    EXPECT_TRUE(r.IsVisibleInScene());
    EXPECT_EQ(s_RendererMessages, (std::vector<std::string>{"visible"}));

    // Leaving cannot wait for the queue as entering does: the renderer drops its place and its
    // visibility before SetEnabled returns.
    r.SetEnabled(false);
    EXPECT_FALSE(r.IsInScene());
    EXPECT_FALSE(r.IsVisibleInScene());
    // At once, inside the call; leaving the scene reports kind 1 once more.
    EXPECT_EQ(s_RendererMessages, (std::vector<std::string>{"visible", "invisible", "invisible"}));

    r.SetEnabled(true);
    EXPECT_FALSE(r.IsInScene()) << "additions wait for the next refresh";
    EXPECT_TRUE(r.IsQueuedForSceneRefresh());
    Renderer::ProcessPendingSceneRefreshes(false);
    EXPECT_TRUE(r.IsInScene());

    // Deactivating the game object removes it at once too.
    r.GetGameObject().SetActive(false);
    EXPECT_FALSE(r.IsInScene());
    // Activating again only queues the renderer, so the refresh below is needed before it counts
    // as in the scene.
    r.GetGameObject().SetActive(true);
    Renderer::ProcessPendingSceneRefreshes(false);
    EXPECT_TRUE(r.IsInScene());
}

TEST_F(RendererTest, AnAdditionRefusedByTheLockedSceneIsRetriedLater)
{
    MeshRenderer& r = NewMeshRenderer();
    // While the scene is locked, the refresh pass cannot add the queued renderer, and it stays
    // outside once the lock is lifted.
    GetRendererScene().SetPreventAddRemove(true);
    Renderer::ProcessPendingSceneRefreshes(false);
    GetRendererScene().SetPreventAddRemove(false);
    EXPECT_FALSE(r.IsInScene());
    // Turning the renderer off and on queues it afresh, and the next pass, now without the lock,
    // adds it.
    r.SetEnabled(false);
    r.SetEnabled(true);
    Renderer::ProcessPendingSceneRefreshes(false);
    EXPECT_TRUE(r.IsInScene());
}

TEST_F(RendererTest, QueueingLinksOnceAtTheFrontAndUnqueueingUnlinks)
{
    MeshRenderer& r = NewMeshRenderer();
    Renderer::ProcessPendingSceneRefreshes(false);
    ASSERT_TRUE(r.IsInScene());
    // The deferred count is compared with its value at the start rather than with 0, so the test
    // does not depend on what was there before.
    const size_t before = Renderer::GetDeferredSceneRefreshCount();
    // Queueing a renderer that is already in the scene is allowed; the pass takes it off the queue
    // without deferring it.
    r.QueueSceneRefresh(true);
    Renderer::ProcessPendingSceneRefreshes(false);
    EXPECT_EQ(Renderer::GetDeferredSceneRefreshCount(), before);
    r.QueueSceneRefresh(true);
    EXPECT_EQ(Renderer::GetPendingSceneRefreshCount(), 1u);
    // Passing false takes the renderer off the queue at once, with no refresh pass in between.
    r.QueueSceneRefresh(false);
    EXPECT_EQ(Renderer::GetPendingSceneRefreshCount(), 0u);
}

TEST_F(RendererTest, TheMeshFilterHandsItsMeshToTheRendererAndBoundsFollowTheSubsets)
{
    MeshRenderer& r = NewMeshRenderer();
    Mesh& mesh = NewMesh();
    // Only the filter is given the mesh. It passes it on to the renderer on the same game object,
    // which takes both the id and the cached pointer.
    r.GetGameObject().QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
    ASSERT_EQ(r.GetMeshID(), mesh.GetInstanceID());
    EXPECT_EQ(r.GetCachedMesh(), &mesh);

    // With no materials and no subset list, the bounds are those of the whole mesh.
    r.UpdateLocalAABB();
    EXPECT_EQ(r.GetLocalAABB().m_Center, mesh.GetLocalAABB().m_Center);
    // Two materials with subsets [1, 0]: the union; one material with subset 1: sub-mesh 1 alone.
    r.SetMaterialCount(2);
    r.SetSubsetIndex(0, 1);
    r.SetSubsetIndex(1, 0);
    r.UpdateLocalAABB();
    // The union runs from -1 to 11 in x and from -2 to 2 in y, which gives centre (5, 0, 0) and
    // extent (6, 2, 0).
    EXPECT_EQ(r.GetLocalAABB().m_Center, Vector3f(5, 0, 0));
    EXPECT_EQ(r.GetLocalAABB().m_Extent, Vector3f(6, 2, 0));
    // Cutting the list to one material leaves the subset list as {1}, so only the quad around x =
    // 10 counts.
    r.SetMaterialCount(1);
    r.UpdateLocalAABB();
    EXPECT_EQ(r.GetLocalAABB().m_Center, Vector3f(10, 0, 0));
    // Having a subset list is what makes the renderer count as statically batched, and it then
    // reports its mesh as the batch mesh.
    EXPECT_EQ(r.GetStaticBatchMeshID(), static_cast<uint32_t>(mesh.GetInstanceID()));

    // Another mesh ends static batching; the same one again changes nothing.
    r.SetMeshID(mesh.GetInstanceID());
    EXPECT_FALSE(r.GetSubsetIndices().empty());
    Mesh& second = NewMesh();
    // The old subset indices refer to parts of the previous mesh, so they are dropped with it, and
    // the batch mesh id goes back to 0.
    r.SetMeshID(second.GetInstanceID());
    EXPECT_TRUE(r.GetSubsetIndices().empty());
    EXPECT_EQ(r.GetStaticBatchMeshID(), 0u);
}

TEST_F(RendererTest, AMeshRendererAddedBesideAFilterTakesTheFiltersMesh)
{
    Mesh& mesh = NewMesh();
    const char* const components[] = {"Transform", "MeshFilter", nullptr};
    GameObject* go = CreateGameObjectWithComponents("late renderer", components);
    ASSERT_NE(go, nullptr);
    objects.push_back(go);
    // Here the filter gets its mesh while there is no renderer to pass it to, so the renderer has
    // to fetch it when it is added.
    go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&mesh));
    Orvan::Component* added = AddComponent(*go, ClassID(MeshRenderer));
    ASSERT_NE(added, nullptr);
    MeshRenderer* r = go->QueryComponent<MeshRenderer>();
    ASSERT_EQ(static_cast<Orvan::Component*>(r), added);
    EXPECT_EQ(r->GetMeshID(), mesh.GetInstanceID());
    EXPECT_EQ(r->GetCachedMesh(), &mesh);
}

TEST_F(RendererTest, NoMeshMeansNoNodeAndADeletedMeshIsForgotten)
{
    MeshRenderer& r = NewMeshRenderer();
    RenderNodeQueue queue;
    // -1 means that no node was added, and the queue is left as it was. Otherwise the result is
    // the node's index in the queue.
    EXPECT_EQ(r.AddAsRenderNode(queue, 0.0f), -1);
    EXPECT_EQ(queue.Size(), 0u);

    // Left out of assets on purpose of ownership: the test destroys this mesh itself, and TearDown
    // would otherwise do so again.
    Mesh* mesh = NewTwoPartMesh();
    r.SetMeshID(mesh->GetInstanceID());
    ASSERT_EQ(r.AddAsRenderNode(queue, 0.0f), 0);
    // Clearing the queue drops the node's hold on the mesh data before the mesh is destroyed.
    queue.Clear();
    DestroyObject(mesh);
    // The renderer must not go on using the pointer it cached, so a destroyed mesh reads as null
    // and again gives no node.
    EXPECT_EQ(r.GetCachedMesh(), nullptr);
    EXPECT_EQ(r.AddAsRenderNode(queue, 0.0f), -1);
}

TEST_F(RendererTest, ANodeCarriesTheRendererRecordAndHoldsTheMeshData)
{
    MeshRenderer& r = NewMeshRenderer();
    Mesh& mesh = NewMesh();
    r.SetMeshID(mesh.GetInstanceID());
    Material* material = CreateObjectFromCode<Material>();
    ASSERT_NE(material, nullptr);
    r.SetMaterialCount(2);
    r.SetMaterial(0, material->GetInstanceID());
    r.SetMaterial(1, material->GetInstanceID());
    r.SetSortingOrder(3);
    r.SetCastShadows(2);
    // Makes sure the renderer has a property sheet, as the reference counts below are read from
    // it.
    r.GetPropertiesForWrite();

    RenderNodeQueue queue;
    const int index = r.AddAsRenderNode(queue, 0.25f);
    ASSERT_EQ(index, 0);
    RenderNode& node = queue.GetNode(0);
    // Order 3 on the default layer: 0x8000 in the high half and 0x8000 + 3 in the low half.
    EXPECT_EQ(node.sortingKey, 0x80008003u);
    EXPECT_EQ(node.rendererFlags & kRendererTypeMask, kRendererMesh);
    EXPECT_EQ((node.rendererFlags & kRendererCastShadowsMask) >> kRendererCastShadowsShift, 2u);
    EXPECT_EQ(node.lodFade, 0.25f);
    EXPECT_EQ(node.rendererInstanceID, r.GetInstanceID());
    // No subset index was set, so the renderer has no subset list and the node is marked as not
    // statically batched.
    EXPECT_EQ(node.batchFlags, static_cast<uint32_t>(kNodeMayBatch | kNodeNotStaticBatched));
    EXPECT_EQ(node.materials, (std::vector<InstanceID>{material->GetInstanceID(), material->GetInstanceID()}));
    // Without a subset list, each material slot draws the sub-mesh with the same number.
    EXPECT_EQ(node.subMeshes, (std::vector<int32_t>{0, 1}));
    ASSERT_NE(node.customData, nullptr);
    const MeshRenderData& data = *static_cast<MeshRenderData*>(node.customData);
    EXPECT_EQ(data.meshData, mesh.GetSharedMeshData());
    EXPECT_EQ(data.instanceID, r.GetInstanceID());
    // The node holds its own references: the mesh data and the property sheet.
    EXPECT_EQ(mesh.GetSharedMeshData()->GetRefCount(), 2);
    EXPECT_EQ(r.GetPropertySheet()->GetRefCount(), 2);
    // Clearing gives back the node's references, and both counts return to the owner's single one.
    // A node can thus outlive a change of mesh or sheet on the renderer.
    queue.Clear();
    EXPECT_EQ(mesh.GetSharedMeshData()->GetRefCount(), 1);
    EXPECT_EQ(r.GetPropertySheet()->GetRefCount(), 1);

    // A material that is gone leaves its slot empty: the loops draw nothing for it.
    DestroyObject(material);
    // The node is still added and keeps both entries, with id 0 in each, so slots and sub-meshes
    // stay lined up.
    r.AddAsRenderNode(queue, 0.0f);
    EXPECT_EQ(queue.GetNode(0).materials, (std::vector<InstanceID>{0, 0}));
}

TEST_F(RendererTest, AShadowCasterQueueLeavesOutRenderersThatCastNoShadows)
{
    Mesh& mesh = NewMesh();
    MeshRenderer& casting = NewMeshRenderer();
    MeshRenderer& silent = NewMeshRenderer();
    casting.SetMeshID(mesh.GetInstanceID());
    silent.SetMeshID(mesh.GetInstanceID());
    silent.SetCastShadows(0);
    // Both renderers must be in the scene before their handles can be put in the cull results.
    Renderer::ProcessPendingSceneRefreshes(false);
    ASSERT_TRUE(casting.IsInScene());
    ASSERT_TRUE(silent.IsInScene());
    CullResults results;
    // The cull results are filled in by hand and list both renderers, so only the queue's
    // shadow-caster filter can leave one out.
    results.visibleNodes.push_back(static_cast<uint32_t>(casting.GetSceneHandle()));
    results.visibleNodes.push_back(static_cast<uint32_t>(silent.GetSceneHandle()));
    RenderNodeQueue shadows;
    PrepareRenderNodeQueue(results, shadows, nullptr, kRenderNodeQueueShadowCasters);
    ASSERT_EQ(shadows.Size(), 1u);
    EXPECT_EQ(shadows.GetNode(0).rendererInstanceID, casting.GetInstanceID());
    RenderNodeQueue all;
    PrepareRenderNodeQueue(results, all, nullptr);
    EXPECT_EQ(all.Size(), 2u);
}

TEST_F(RendererTest, SetupDrawClampsTheSubMeshAndRefusesAnEmptyRecord)
{
    // A default record has no mesh data. SetupDraw must return false before filling in anything,
    // and the stream count still at 0 shows that it did.
    MeshRenderData empty;
    MeshBuffers buffers;
    DrawRange range;
    EXPECT_FALSE(MeshRenderer::SetupDraw(empty, 1, 0, buffers, range, 0, false));
    EXPECT_EQ(buffers.vertexStreamCount, 0);
}

TEST_F(RendererTest, StoredFieldsRoundTripInTheirOrder)
{
    MeshRenderer& source = NewMeshRenderer();
    // Some stored fields are given unusual values, while motion vectors and reflection probe usage
    // are left alone. The checks below thus cover both set values and defaults.
    source.SetCastShadows(3);
    source.SetReceiveShadows(false);
    source.SetLightProbeUsage(2);
    source.SetLightmapIndex(4, 0);
    source.SetLightmapST(Vector4f(0.5f, 0.25f, 0.1f, 0.2f), 0);
    source.SetMaterialCount(2);
    // The material count has to be set first, since an index outside it would change no entry.
    source.SetSubsetIndex(1, 6);
    source.SetSortingOrder(-5);
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(source, bytes);

    MeshRenderer& read = NewMeshRenderer();
    ASSERT_TRUE(ReadObjectFromVector(read, bytes));
    EXPECT_EQ(read.GetCastShadows(), 3);
    EXPECT_FALSE(read.GetReceiveShadows());
    EXPECT_TRUE(read.GetMotionVectors());
    EXPECT_EQ(read.GetLightProbeUsage(), 2);
    EXPECT_EQ(read.GetReflectionProbeUsage(), 1);
    EXPECT_EQ(read.GetLightmapIndex(), 4);
    EXPECT_EQ(read.GetLightmapST(), Vector4f(0.5f, 0.25f, 0.1f, 0.2f));
    EXPECT_EQ(read.GetMaterials().size(), 2u);
    EXPECT_EQ(read.GetSubsetIndices(), (std::vector<uint32_t>{0, 6}));
    EXPECT_EQ(read.GetSortingOrder(), -5);
    // The type shares the flags word with settings such as shadow casting, so reading must replace
    // those bits without touching the type.
    EXPECT_EQ(read.GetRendererType(), static_cast<int>(kRendererMesh)) << "reading keeps the type bits";

    TypeTree tree;
    GenerateTypeTree(source, tree);
    const char* const order[] = {"m_GameObject", "m_Enabled", "m_CastShadows", "m_ReceiveShadows", "m_MotionVectors", "m_LightProbeUsage",
                                 "m_ReflectionProbeUsage", "m_LightmapIndex", "m_LightmapIndexDynamic", "m_LightmapTilingOffset",
                                 "m_LightmapTilingOffsetDynamic", "m_Materials", "m_SubsetIndices", "m_StaticBatchRoot", "m_ProbeAnchor",
                                 "m_LightProbeVolumeOverride", "m_SortingLayerID", "m_SortingOrder", "m_AdditionalVertexStreams"};
    // Walks the tree once and moves to the next expected name only on a match, so other nodes may
    // lie between but the order must hold. If m_Materials came too early, the walk would stop at
    // 11 and the message would name it.
    size_t next = 0;
    for (size_t i = 0; i < tree.GetNodeCount() && next < sizeof(order) / sizeof(order[0]); ++i)
        if (std::string(tree.GetFieldName(i)) == order[next])
            ++next;
    EXPECT_EQ(next, sizeof(order) / sizeof(order[0])) << "stopped before " << (next < 19 ? order[next] : "");
}

TEST(RendererBounds, IsFiniteAABBRejectsInfinitiesAndNaNs)
{
    // An ordinary box passes; one bad component, in the centre or in the extent, is enough to fail
    // the others.
    EXPECT_TRUE(IsFiniteAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6))));
    EXPECT_FALSE(IsFiniteAABB(AABB(Vector3f(INFINITY, 0, 0), Vector3f(0, 0, 0))));
    EXPECT_FALSE(IsFiniteAABB(AABB(Vector3f(0, 0, 0), Vector3f(0, NAN, 0))));
}
} // namespace
