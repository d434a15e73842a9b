// Canvas batches and mesh submissions: what their nodes carry and draw, and
// what happens when the object they draw goes away first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Searching backwards from position 0 can match only at the start of a line, so this is a
// starts-with test; the comparison adds 1 or 0. A prefix ending in a space matches the whole first
// word.
size_t CountLines(const LoggingGfxDevice& device, const char* prefix)
{
    size_t n = 0;
    for (const std::string& line : device.log)
        n += line.rfind(prefix, 0) == 0;
    return n;
}

// A placement ten units along z, shared by the renderers of both test groups; no test here checks
// the matrix itself.
Matrix4x4f Ahead()
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(0, 0, 10));
    return m;
}

TEST(CanvasBatches, ANodeDrawsEachRecordAndKeepsTheBuffersAfterItsRendererIsGone)
{
    ShaderTestDevice device;
    // The test holds one reference to each buffer and sheet from its creation and gives it back by
    // hand. When it does so is part of what is tested, as it decides who keeps the object alive.
    SharedGfxBuffer* vertices = ORVAN_NEW(SharedGfxBuffer, kMemGeometry)(device.CreateVertexBuffer());
    SharedGfxBuffer* indices = ORVAN_NEW(SharedGfxBuffer, kMemGeometry)(device.CreateIndexBuffer());
    ShaderPropertySheet* sheet = ORVAN_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    IntermediateRenderers list;
    // Without a camera a batch joins the global list.
    const size_t before = GetGlobalIntermediateRenderers().Size();
    CreateCanvasBatchIntermediateRenderer(nullptr, vertices, nullptr, 0, 20, indices, Ahead(), 7, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)),
                                          PPtr<Material>(), 0, 0, false, nullptr);
    EXPECT_EQ(GetGlobalIntermediateRenderers().Size(), before + 1);
    // Cuts the global list back to its earlier length, which drops the batch just added and leaves
    // whatever other code had put there.
    GetGlobalIntermediateRenderers().Clear(before);
    CanvasBatchIntermediateRenderer* empty = new CanvasBatchIntermediateRenderer();
    empty->Initialize(nullptr, vertices, nullptr, 0, 20, indices, Ahead(), 0, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), PPtr<Material>(), 0, 0,
                      false);
    CanvasBatchIntermediateRenderer* two = new CanvasBatchIntermediateRenderer();
    two->Initialize(nullptr, vertices, nullptr, 0, 20, indices, Ahead(), 7, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), PPtr<Material>(), 40, 0,
                    false);
    DrawBuffersRange first, second;
    first.indexCount = 6;
    second.indexCount = 12;
    two->AddDraw(first, nullptr);
    two->AddDraw(second, sheet);
    EXPECT_EQ(two->GetLayer(), 0);   // 40 is no layer
    EXPECT_EQ(two->GetRendererType(), kRendererIntermediate);
    ShaderPropertySheet* block = ORVAN_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    two->SetPropertySheet(block);
    list.Add(empty);
    list.Add(two);

    RenderNodeQueue queue;
    // No draw was added to this one, and a batch without draws makes no node: -1 is returned.
    // Otherwise the result is the node's index, so the next call gives 0.
    EXPECT_EQ(empty->AddAsRenderNode(queue, 0.0f), -1);
    ASSERT_EQ(two->AddAsRenderNode(queue, 0.0f), 0);
    ASSERT_EQ(queue.Size(), 1u);
    EXPECT_EQ(queue.GetNode(0).canvasOrder, 7u);
    ASSERT_EQ(queue.GetNode(0).draw, &DrawCanvasNode);

    EXPECT_EQ(block->GetRefCount(), 3);   // this test's, the renderer's and the node's
    list.Clear(0);   // the renderers go before the node is drawn
    // The test's reference and the renderer's are both gone after this, so the node's own
    // reference is what keeps the sheet alive for the draw below.
    sheet->Release();
    device.ClearLog();
    ChannelAssignments channels;
    // Drawn the way a render loop would, through the node's function pointer with the queue and
    // the node's index.
    queue.GetNode(0).draw(queue, 0, channels, 0);
    ASSERT_EQ(CountLines(device, "DrawBuffers "), 2u);
    EXPECT_EQ(device.log[0].rfind("DrawBuffers ", 0), 0u);           // no sheet: straight to the draw
    EXPECT_EQ(device.log[1], "ApplyShaderProperties");             // the second record's sheet first
    EXPECT_NE(device.log[2].find("indices=12"), std::string::npos);

    // The node holds the last references; clearing it deletes both buffers through the device.
    vertices->Release();
    indices->Release();
    // Cleared after the two releases, so the deletions counted below can only come from clearing
    // the queue; a buffer deleted too early would leave the count under 2.
    device.ClearLog();
    queue.Clear();
    EXPECT_EQ(CountLines(device, "DeleteBuffer"), 2u);
    // The count went from 3 to 2 with the renderer and to 1 with the node, so the release that
    // follows drops the last reference.
    EXPECT_EQ(block->GetRefCount(), 1);
    block->Release();
}

TEST(CanvasBatches, ACanvasThatGoesAwayFirstLeavesItsBatchesWithoutANode)
{
    ShaderTestDevice device;
    RenderNodeQueue queue;
    CanvasBatchIntermediateRenderer* batch = new CanvasBatchIntermediateRenderer();
    CanvasBatchIntermediateRenderer* other = new CanvasBatchIntermediateRenderer();
    {
        // Stands for the canvas. Its scope ends while one batch is still linked, and its
        // destruction must unlink that batch and empty it.
        IntermediateUserList canvasUsers;
        for (CanvasBatchIntermediateRenderer* r : {batch, other})
        {
            r->Initialize(&canvasUsers, nullptr, nullptr, 0, 0, nullptr, Ahead(), 0, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), PPtr<Material>(), 5,
                          0, false);
            // Even a default range counts as a draw. This matters because the count must fall from
            // 1 to 0 when the canvas goes.
            r->AddDraw(DrawBuffersRange(), nullptr);
        }
        EXPECT_EQ(other->GetUserList(), &canvasUsers);
        // A changed dependency is not a destroyed one: the batch keeps its draw.
        NotifyIntermediateUsers(canvasUsers, kIntermediateDependencyChanged);
        EXPECT_EQ(batch->GetDrawCount(), 1u);
        delete other;   // a user that dies first unlinks itself
        EXPECT_EQ(canvasUsers.first, batch);
    }
    EXPECT_EQ(batch->GetUserList(), nullptr);
    EXPECT_EQ(batch->GetDrawCount(), 0u);
    EXPECT_EQ(batch->AddAsRenderNode(queue, 0.0f), -1);
    // This batch was not put in a renderer list, so the test deletes it. Its user list is already
    // gone, which is why the link had to be cleared first.
    delete batch;
}

TEST(MeshSubmissions, AnOutOfRangeSubMeshDrawsZeroAndADestroyedMeshMakesNoNodeAndNoError)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    // Two submeshes make 0 and 1 the valid indices. Of the cases below, 1 is kept, while 2 and -1
    // are both stored as 0.
    mesh->SetSubMeshCount(2, false);
    IntermediateRenderers list;
    struct Case
    {
        int subMesh, stored;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 0}, Case{-1, 0}})
    {
        MeshIntermediateRenderer* r = new MeshIntermediateRenderer();
        r->Initialize(Ahead(), mesh, PPtr<Material>(), 0, 1, true, c.subMesh);
        EXPECT_EQ(r->GetSubMeshIndex(), c.stored) << c.subMesh;
        list.Add(r);
    }
    RenderNodeQueue queue;
    auto* first = static_cast<MeshIntermediateRenderer*>(list.GetNodes()[0].renderer);
    // Read once the three renderers exist, so any references they hold are in the baseline and the
    // difference below is the node's alone.
    const int meshReferences = mesh->GetSharedMeshData()->GetRefCount();
    ASSERT_EQ(first->AddAsRenderNode(queue, 0.0f), 0);
    EXPECT_EQ(queue.GetNode(0).subMeshes[0], 1);
    // The node carries the mesh's draw data with its own reference, given back with the queue.
    const MeshRenderData* data = static_cast<const MeshRenderData*>(queue.GetNode(0).customData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->meshData, mesh->GetSharedMeshData());
    EXPECT_EQ(mesh->GetSharedMeshData()->GetRefCount(), meshReferences + 1);
    queue.Clear();
    EXPECT_EQ(mesh->GetSharedMeshData()->GetRefCount(), meshReferences);

    // Capturing starts before the mesh is destroyed, so an error from the destruction or from the
    // later attempts to add a node would be caught.
    LogCapture log;
    DestroyObject(mesh);
    for (size_t i = 0; i < list.Size(); ++i)
    {
        auto* r = static_cast<MeshIntermediateRenderer*>(list.GetNodes()[i].renderer);
        EXPECT_EQ(r->GetMesh(), nullptr);
        EXPECT_EQ(r->AddAsRenderNode(queue, 0.0f), -1);
    }
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_TRUE(log.ExpectNothing());
    list.Clear(0);
}

TEST(MeshSubmissions, APropertyBlockIsCopiedIntoTheRenderersOwnSheetAndANodesHoldIsNeverWrittenUnder)
{
    const int32_t tint = FastPropertyName::GetOrCreate("_Tint");
    ShaderPropertySheet block(kMemShader);
    block.SetFloat(tint, 0, 1.0f);
    // The hash is brought up to date after every change to the block and before the block is
    // handed over; a new step here should keep that order.
    block.UpdateHash();
    MeshIntermediateRenderer* r = new MeshIntermediateRenderer();
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    r->Initialize(Ahead(), mesh, PPtr<Material>(), 0, 1, true, 0);
    r->SetPropertyBlock(block);
    ShaderPropertySheet* own = r->GetPropertySheet();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, &block);
    // Without a node holding it, a change is written into the same sheet.
    block.SetFloat(tint, 0, 1.5f);
    block.UpdateHash();
    r->SetPropertyBlock(block);
    EXPECT_EQ(r->GetPropertySheet(), own);
    // Back to 1 before the node is made, so the node's value differs from the 2 written later and
    // the final comparison can tell the two sheets apart.
    block.SetFloat(tint, 0, 1.0f);
    block.UpdateHash();
    r->SetPropertyBlock(block);
    RenderNodeQueue queue;
    ASSERT_EQ(r->AddAsRenderNode(queue, 0.0f), 0);
    ASSERT_EQ(queue.GetNode(0).propertySheet, own);

    // A changed block while a node holds the sheet: the renderer takes a new one, the node keeps the old values.
    block.SetFloat(tint, 0, 2.0f);
    block.UpdateHash();
    r->SetPropertyBlock(block);
    EXPECT_NE(r->GetPropertySheet(), own);
    // The renderer has moved on to its new sheet, so this reference is valid only while the node
    // holds the old one. It must be read before the queue is cleared.
    const ShaderPropertySheet& held = *queue.GetNode(0).propertySheet;
    EXPECT_EQ(*held.FloatPtrAt(held.FindPropertyIndex(tint, ShaderPropertySheet::kFloat)), 1.0f);
    queue.Clear();
    delete r;
    DestroyObject(mesh);
}

TEST(MeshSubmissions, ALargerDerivedClassIsMadeAndFreedOutsideThePool)
{
    // The extra 512 bytes make this larger than its base class, so it cannot fit a block sized for
    // the base. The list deletes it through a base pointer, and the freeing side must still tell
    // the two sizes apart.
    struct TreeRenderer : MeshIntermediateRenderer
    {
        char extra[512] = {};
    };
    IntermediateRenderers list;
    for (int i = 0; i < 3; ++i)
    {
        // Alternating the two classes makes the list free a large and a normal renderer in turn.
        list.Add(new TreeRenderer());
        list.Add(new MeshIntermediateRenderer());
    }
    list.Clear(0);   // under the address sanitizer a block freed to the wrong place fails here
    EXPECT_EQ(list.Size(), 0u);
}
} // namespace

namespace
{
struct TypedRenderer : IntermediateRenderer
{
    TypedRenderer(int type, int shadowBits, int layer)
    {
        Initialize(Ahead(), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), PPtr<Material>(), layer, shadowBits, true);
        // Runs after Initialize, which sets up the flags. The old type and shadow bits are cleared
        // first because OR alone would mix two type numbers into a third. The type sits unshifted
        // in the low bits, so it must fit its mask.
        m_RendererFlags = (m_RendererFlags & ~(kRendererTypeMask | kRendererCastShadowsMask)) | static_cast<uint32_t>(type) | (static_cast<uint32_t>(shadowBits) << kRendererCastShadowsShift);
    }
};

constexpr int kTestRendererType = 13;
int s_JobDataMade = 0, s_JobDataFreed = 0;
// The callbacks are plain functions, so they reach the test's vector through this pointer, which
// is set before any callback is registered.
std::vector<int>* s_MainThreadLayers = nullptr;

// Writes a node for even layers, leaves odd ones to the main thread.
void JobAddEvenLayers(RenderNodeContext& context)
{
    // The object made by the create callback arrives here for every node of the job pass.
    EXPECT_NE(context.jobData, nullptr);
    BaseRenderer& r = *context.Current().renderer;
    if (r.GetLayer() % 2 == 0)
        r.AddAsRenderNode(*context.queue, 0.0f);
    else
        DeferNodeToMainThread(context);
}
// Notes which renderers came through the main-thread callback, then adds the node in the ordinary
// way and passes its index on.
int MainThreadAdd(RenderNodeQueue& queue, BaseRenderer& renderer, const SceneNode&, float lodFade)
{
    s_MainThreadLayers->push_back(renderer.GetLayer());
    return renderer.AddAsRenderNode(queue, lodFade);
}

TEST(RenderNodeCallbacks, EachTypeGoesThroughItsCallbacksAndMainThreadNodesComeAfterTheJobPass)
{
    std::vector<int> mainThreadLayers;
    s_MainThreadLayers = &mainThreadLayers;
    s_JobDataMade = s_JobDataFreed = 0;
    // The callbacks are, in order: main-thread add, job add, creation of the job's data and its
    // deletion. The two counters show whether each creation is matched by a deletion.
    RegisterRenderNodeCallbacks(
        kTestRendererType, &MainThreadAdd, &JobAddEvenLayers, [] { return static_cast<void*>(new int(++s_JobDataMade)); },
        [](void* d) {
            ++s_JobDataFreed;
            delete static_cast<int*>(d);
        });
    IntermediateRenderers list;
    // Layers 1..6: odd ones deferred; layer 3 is of a type without callbacks, so it and
    // layer 4 after it (same type) go to the main thread together; layer 6 casts no shadows.
    list.Add(new TypedRenderer(kTestRendererType, 1, 1));
    list.Add(new TypedRenderer(kTestRendererType, 1, 2));
    list.Add(new TypedRenderer(kRendererIntermediate, 1, 3));
    list.Add(new TypedRenderer(kRendererIntermediate, 1, 4));
    list.Add(new TypedRenderer(kTestRendererType, 1, 5));
    list.Add(new TypedRenderer(kRendererIntermediate, 0, 6));
    CullResults results;
    // The visible entries are indices into the renderer list; all six are visible, in list order.
    for (uint32_t i = 0; i < 6; ++i)
        results.visibleCameraIntermediate.push_back(i);

    RenderNodeQueue queue;
    PrepareRenderNodeQueue(results, queue, &list);
    std::vector<uint32_t> layers;
    for (size_t i = 0; i < queue.Size(); ++i)
        layers.push_back(queue.GetNode(i).layer);
    // Only layer 2 is written in the job pass, so it comes first. The rest follow in their
    // original order: 1, 3, 4, 5, 6.
    EXPECT_EQ(layers, (std::vector<uint32_t>{2, 1, 3, 4, 5, 6}));
    // Layers 3, 4 and 6 also went to the main thread, but their type has no callback, so they were
    // added by default and are not recorded.
    EXPECT_EQ(mainThreadLayers, (std::vector<int>{1, 5}));
    // Renderers of the registered type come in two stretches, layers 1 and 2 and then 5, yet one
    // job data object serves both.
    EXPECT_EQ(s_JobDataMade, 1);
    EXPECT_EQ(s_JobDataFreed, 1);

    // A shadow pass's queue leaves out the default-added renderer that casts no shadows.
    queue.Clear();
    PrepareRenderNodeQueue(results, queue, &list, kRenderNodeQueueShadowCasters);
    EXPECT_EQ(queue.Size(), 5u);

    // The registration outlasts the test, so it is taken back before the vector its callback
    // writes to goes out of scope.
    RegisterRenderNodeCallbacks(kTestRendererType, nullptr, nullptr, nullptr, nullptr);
    queue.Clear();
    list.Clear(0);
    s_MainThreadLayers = nullptr;
}
} // namespace
