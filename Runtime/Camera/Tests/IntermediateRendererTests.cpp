// Canvas batches and mesh submissions: what their nodes carry and draw, and
// what happens when the object they draw goes away first.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
size_t CountLines(const LoggingGfxDevice& device, const char* prefix)
{
    size_t n = 0;
    for (const std::string& line : device.log)
        n += line.rfind(prefix, 0) == 0;
    return n;
}

Matrix4x4f Ahead()
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(0, 0, 10));
    return m;
}

TEST(CanvasBatches, ANodeDrawsEachRecordAndKeepsTheBuffersAfterItsRendererIsGone)
{
    ShaderTestDevice device;
    SharedGfxBuffer* vertices = ORVAN_NEW(SharedGfxBuffer, kMemGeometry)(device.CreateVertexBuffer());
    SharedGfxBuffer* indices = ORVAN_NEW(SharedGfxBuffer, kMemGeometry)(device.CreateIndexBuffer());
    ShaderPropertySheet* sheet = ORVAN_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    IntermediateRenderers list;
    // Without a camera a batch joins the global list.
    const size_t before = GetGlobalIntermediateRenderers().Size();
    CreateCanvasBatchIntermediateRenderer(nullptr, vertices, nullptr, 0, 20, indices, Ahead(), 7, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)),
                                          PPtr<Material>(), 0, 0, false, nullptr);
    EXPECT_EQ(GetGlobalIntermediateRenderers().Size(), before + 1);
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
    list.Add(empty);
    list.Add(two);

    RenderNodeQueue queue;
    EXPECT_EQ(empty->AddAsRenderNode(queue, 0.0f), -1);
    ASSERT_EQ(two->AddAsRenderNode(queue, 0.0f), 0);
    ASSERT_EQ(queue.Size(), 1u);
    EXPECT_EQ(queue.GetNode(0).canvasOrder, 7u);
    ASSERT_EQ(queue.GetNode(0).draw, &DrawCanvasNode);

    list.Clear(0);   // the renderers go before the node is drawn
    sheet->Release();
    device.ClearLog();
    ChannelAssignments channels;
    queue.GetNode(0).draw(queue, 0, channels, 0);
    ASSERT_EQ(CountLines(device, "DrawBuffers "), 2u);
    EXPECT_EQ(device.log[0].rfind("DrawBuffers ", 0), 0u);           // no sheet: straight to the draw
    EXPECT_EQ(device.log[1], "ApplyShaderProperties");             // the second record's sheet first
    EXPECT_NE(device.log[2].find("indices=12"), std::string::npos);

    // The node holds the last references; clearing it deletes both buffers through the device.
    vertices->Release();
    indices->Release();
    device.ClearLog();
    queue.Clear();
    EXPECT_EQ(CountLines(device, "DeleteBuffer"), 2u);
}

TEST(CanvasBatches, ACanvasThatGoesAwayFirstLeavesItsBatchesWithoutANode)
{
    ShaderTestDevice device;
    RenderNodeQueue queue;
    CanvasBatchIntermediateRenderer* batch = new CanvasBatchIntermediateRenderer();
    CanvasBatchIntermediateRenderer* other = new CanvasBatchIntermediateRenderer();
    {
        IntermediateUserList canvasUsers;
        for (CanvasBatchIntermediateRenderer* r : {batch, other})
        {
            r->Initialize(&canvasUsers, nullptr, nullptr, 0, 0, nullptr, Ahead(), 0, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), PPtr<Material>(), 5,
                          0, false);
            r->AddDraw(DrawBuffersRange(), nullptr);
        }
        EXPECT_EQ(other->GetUserList(), &canvasUsers);
        NotifyIntermediateUsers(canvasUsers, kIntermediateDependencyChanged);
        EXPECT_EQ(batch->GetDrawCount(), 1u);
        delete other;   // a user that dies first unlinks itself
        EXPECT_EQ(canvasUsers.first, batch);
    }
    EXPECT_EQ(batch->GetUserList(), nullptr);
    EXPECT_EQ(batch->GetDrawCount(), 0u);
    EXPECT_EQ(batch->AddAsRenderNode(queue, 0.0f), -1);
    delete batch;
}

TEST(MeshSubmissions, AnOutOfRangeSubMeshDrawsZeroAndADestroyedMeshMakesNoNodeAndNoError)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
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
    ASSERT_EQ(first->AddAsRenderNode(queue, 0.0f), 0);
    EXPECT_EQ(queue.GetNode(0).subMeshes[0], 1);
    queue.Clear();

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

TEST(MeshSubmissions, ALargerDerivedClassIsMadeAndFreedOutsideThePool)
{
    struct TreeRenderer : MeshIntermediateRenderer
    {
        char extra[512] = {};
    };
    IntermediateRenderers list;
    for (int i = 0; i < 3; ++i)
    {
        list.Add(new TreeRenderer());
        list.Add(new MeshIntermediateRenderer());
    }
    list.Clear(0);   // under the address sanitizer a block freed to the wrong place fails here
    EXPECT_EQ(list.Size(), 0u);
}
} // namespace
