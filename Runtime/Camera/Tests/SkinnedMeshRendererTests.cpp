// Skinned mesh renderers: the skinned vertices against a hand-computed bend,
// blend shapes before bones, the active blend-shape count, the errors that leave
// a renderer unskinned, blend-shape weights out of range, and the buffer swap of
// motion vectors.
#include <optional>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/VertexKernels.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class SkinnedTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        for (Object* o : assets)
            DestroyObject(o);
        Renderer::ProcessPendingSceneRefreshes(true);
        GetRendererScene().AdvanceVisibilityFrame();
    }
    GameObject& NewObject(const char* name, const char* component = nullptr)
    {
        const char* const components[] = {"Transform", component, nullptr};
        GameObject* go = CreateGameObjectWithComponents(name, components);
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        return *go;
    }
    // A strip up the y axis: rows at y 0, 1 and 2, x 0 and 1. Bone 0 at the origin, bone 1 at y 1.
    Mesh& NewStrip()
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        assets.push_back(mesh);
        const Vector3f v[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}};
        mesh->SetVertices(v, 6);
        const uint32_t tris[12] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
        mesh->SetTriangles(tris, 12, 0, kPrimitiveTriangles, true);
        Matrix4x4f bind[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
        bind[1].SetTranslate(Vector3f(0, -1, 0));
        mesh->SetBindposes(bind, 2);
        std::vector<BoneInfluence> w(6);
        for (int i = 0; i < 6; ++i)
        {
            w[i] = BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}};
            if (i >= 4)
                w[i].boneIndex[0] = 1;
            if (i == 2 || i == 3)
                w[i] = BoneInfluence{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}};
        }
        EXPECT_TRUE(mesh->SetBoneWeights(w.data(), w.size()));
        mesh->RecalculateBounds();
        return *mesh;
    }
    // The renderer with its two bones; bone 1 turned 90 degrees about z.
    SkinnedMeshRenderer& NewBentStrip(Mesh& mesh)
    {
        GameObject& go = NewObject("strip", "SkinnedMeshRenderer");
        GameObject& b0 = NewObject("bone0");
        GameObject& b1 = NewObject("bone1");
        b1.GetComponentTransform().SetPosition(Vector3f(0, 1, 0));
        b1.GetComponentTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 3.14159265f / 2));
        SkinnedMeshRenderer& r = *go.QueryComponent<SkinnedMeshRenderer>();
        r.SetMesh(&mesh);
        r.SetQuality(2);
        r.SetBones({b0.GetComponentTransform().GetInstanceID(), b1.GetComponentTransform().GetInstanceID()});
        return r;
    }
    static std::vector<Vector3f> Positions(const SharedGfxBuffer* holder)
    {
        std::vector<Vector3f> out;
        const LoggingVertexBuffer* b = dynamic_cast<const LoggingVertexBuffer*>(SkinnedMeshRenderer::BufferOf(holder));
        if (!b)
            return out;
        out.resize(b->bytes.size() / 12);
        std::memcpy(out.data(), b->bytes.data(), out.size() * 12);
        return out;
    }
    // Held by the fixture so that the objects' buffers go back to it in TearDown.
    std::optional<ShaderTestDevice> device;
    std::vector<GameObject*> objects;
    std::vector<Object*> assets;
};

void ExpectNear(const Vector3f& a, const Vector3f& b, int i)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << "vertex " << i;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << "vertex " << i;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << "vertex " << i;
}
} // namespace

TEST_F(SkinnedTest, TheStripBendsAsWorkedOutByHand)
{
    device.emplace();
    Mesh& mesh = NewStrip();
    SkinnedMeshRenderer& r = NewBentStrip(mesh);
    ASSERT_TRUE(r.SkinNow());
    r.SyncGeometryFence();
    const std::vector<Vector3f> p = Positions(r.GetSkinBuffer());
    ASSERT_EQ(p.size(), 6u);
    // Bone 1 maps (x, y) to (0, 1) + rot90(x, y - 1) = (1 - y, 1 + x); the middle row takes half of each:
    // (1, 1) blends bone 0's (1, 1) and bone 1's (0, 2).
    const Vector3f expected[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 1.5f, 0}, {-1, 1, 0}, {-1, 2, 0}};
    for (int i = 0; i < 6; ++i)
        ExpectNear(p[i], expected[i], i);

    // A node draws the skinned buffer in place of the mesh's first stream.
    RenderNodeQueue queue;
    ASSERT_EQ(r.AddAsRenderNode(queue, 0), 0);
    const MeshRenderData* data = static_cast<const MeshRenderData*>(queue.GetNode(0).customData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->skinBuffer, SkinnedMeshRenderer::BufferOf(r.GetSkinBuffer()));
    EXPECT_EQ(queue.GetNode(0).batchFlags, 0u);
}

// A model scaled as a whole (a punch on its root): the drawn node carries the root's place and
// turn only, so the skinned vertices must carry the scale. Root at (3, 0, 0) scaled 2, the
// strip's bones unturned under it: each vertex v is drawn at (3, 0, 0) + 2 v.
TEST_F(SkinnedTest, AScaledModelIsDrawnAtItsScale)
{
    device.emplace();
    Mesh& mesh = NewStrip();
    GameObject& model = NewObject("model");
    GameObject& go = NewObject("strip", "SkinnedMeshRenderer");
    GameObject& b0 = NewObject("bone0");
    GameObject& b1 = NewObject("bone1");
    for (GameObject* child : {&go, &b0, &b1})
        child->GetComponentTransform().SetParent(&model.GetComponentTransform(), false);
    // The children now go with the model's hierarchy: the tear-down destroys only the model.
    objects.assign(1, &model);
    b1.GetComponentTransform().SetLocalPosition(Vector3f(0, 1, 0));
    model.GetComponentTransform().SetPosition(Vector3f(3, 0, 0));
    model.GetComponentTransform().SetLocalScale(Vector3f(2, 2, 2));
    SkinnedMeshRenderer& r = *go.QueryComponent<SkinnedMeshRenderer>();
    r.SetMesh(&mesh);
    r.SetQuality(2);
    r.SetBones({b0.GetComponentTransform().GetInstanceID(), b1.GetComponentTransform().GetInstanceID()});
    ASSERT_TRUE(r.SkinNow());
    r.SyncGeometryFence();
    const std::vector<Vector3f> p = Positions(r.GetSkinBuffer());
    ASSERT_EQ(p.size(), 6u);
    Renderer::ProcessPendingSceneRefreshes(true);
    RenderNodeQueue queue;
    ASSERT_EQ(r.AddAsRenderNode(queue, 0), 0);
    const Matrix4x4f& world = queue.GetNode(0).worldMatrix;
    const Vector3f strip[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}};
    for (int i = 0; i < 6; ++i)
        ExpectNear(world.MultiplyPoint3(p[i]), Vector3f(3, 0, 0) + strip[i] * 2.0f, i);
}

TEST_F(SkinnedTest, BlendShapesApplyBeforeTheBones)
{
    device.emplace();
    Mesh& mesh = NewStrip();
    BlendShapeData shapes;
    BlendShapeVertex moved;
    moved.index = 4;
    moved.vertex = Vector3f(0, 1, 0);
    shapes.vertices = {moved};
    shapes.shapes = {MeshBlendShape{0, 1, false, false}};
    MeshBlendShapeChannel channel;
    channel.name = "Up";
    channel.frameIndex = 0;
    channel.frameCount = 1;
    shapes.channels = {channel};
    shapes.fullWeights = {100};
    mesh.SetBlendShapeData(shapes);
    SkinnedMeshRenderer& r = NewBentStrip(mesh);
    r.UpdateCachedMesh();
    r.SetBlendShapeWeight(0, 50);
    ASSERT_TRUE(r.SkinNow());
    r.SyncGeometryFence();
    // Vertex 4 at (0, 2.5) before bone 1: (1 - 2.5, 1 + 0).
    ExpectNear(Positions(r.GetSkinBuffer())[4], Vector3f(-1.5f, 1, 0), 4);
}

TEST_F(SkinnedTest, ActiveBlendShapesEndAtTheLastWeightAboveTheThreshold)
{
    Mesh& mesh = NewStrip();
    BlendShapeData shapes;
    shapes.vertices = {BlendShapeVertex()};
    shapes.shapes = {MeshBlendShape{0, 1, false, false}, MeshBlendShape{0, 1, false, false}, MeshBlendShape{0, 1, false, false}};
    for (int i = 0; i < 3; ++i)
    {
        MeshBlendShapeChannel c;
        c.name = i == 0 ? "a" : i == 1 ? "b" : "c";
        c.frameIndex = i;
        c.frameCount = 1;
        shapes.channels.push_back(c);
    }
    shapes.fullWeights = {100, 100, 100};
    mesh.SetBlendShapeData(shapes);
    SkinnedMeshRenderer& r = NewBentStrip(mesh);
    r.UpdateCachedMesh();
    struct Case
    {
        float w[3];
        int active;
    } const cases[] = {{{0.5f, 0, 0.00005f}, 1}, {{0, 0, 0.2f}, 3}, {{0, 0, 0}, 0}};
    for (const Case& c : cases)
    {
        for (uint32_t i = 0; i < 3; ++i)
            r.SetBlendShapeWeight(i, c.w[i]);
        EXPECT_EQ(r.GetActiveBlendShapeCount(), c.active) << c.w[0] << " " << c.w[1] << " " << c.w[2];
    }
    // Past the channels: nothing stored, the message; reading past them gives 0.
    LogCapture log;
    r.SetBlendShapeWeight(3, 1);
    r.SetBlendShapeWeight(static_cast<uint32_t>(-1), 1);
    EXPECT_TRUE(log.ExpectMessages({"Array index (3) is out of bounds (size=3)", "Array index (-1) is out of bounds (size=3)"}));
    EXPECT_EQ(r.GetBlendShapeWeight(3), 0.0f);
}

TEST_F(SkinnedTest, MismatchedBonesLeaveTheRendererUnskinned)
{
    device.emplace();
    {
        // No bone transforms and no bone names for the two bind poses.
        Mesh& mesh = NewStrip();
        GameObject& go = NewObject("unbound", "SkinnedMeshRenderer");
        SkinnedMeshRenderer& r = *go.QueryComponent<SkinnedMeshRenderer>();
        r.SetMesh(&mesh);
        LogCapture log;
        RenderNodeQueue queue;
        EXPECT_TRUE(r.SkinNow()) << "without bones it skins by blend shapes only";
        EXPECT_TRUE(log.ExpectMessages({"Bones do not match bindpose."}));
    }
    {
        // An influence naming bone 2 of two.
        Mesh& mesh = NewStrip();
        std::vector<BoneInfluence> w = mesh.GetBoneWeights();
        w[5].boneIndex[0] = 2;
        mesh.SetBoneWeights(w.data(), w.size());
        SkinnedMeshRenderer& r = NewBentStrip(mesh);
        LogCapture log;
        EXPECT_FALSE(r.SkinNow());
        RenderNodeQueue queue;
        EXPECT_EQ(r.AddAsRenderNode(queue, 0), -1);
        EXPECT_TRUE(log.ExpectMessages({"Bone influences do not match bones.", "Bone influences do not match bones."}));
        EXPECT_EQ(queue.Size(), 0u);
    }
}

TEST_F(SkinnedTest, MotionVectorsSwapTheTwoSkinBuffersEachFrame)
{
    device.emplace();
    Mesh& mesh = NewStrip();
    SkinnedMeshRenderer& r = NewBentStrip(mesh);
    ASSERT_TRUE(r.SkinNow());
    SharedGfxBuffer* first = r.GetSkinBuffer();
    r.StorePreviousWorldMatrix();
    EXPECT_EQ(r.GetPreviousSkinBuffer(), first);
    ASSERT_TRUE(r.SkinNow());
    SharedGfxBuffer* second = r.GetSkinBuffer();
    EXPECT_NE(second, first);
    r.StorePreviousWorldMatrix();
    EXPECT_EQ(r.GetSkinBuffer(), first);
    EXPECT_EQ(r.GetPreviousSkinBuffer(), second);
    r.SetSkinnedMotionVectors(false);
    r.StorePreviousWorldMatrix();
    EXPECT_EQ(r.GetSkinBuffer(), first);
}

TEST_F(SkinnedTest, QualityZeroFollowsTheQualityLevelAndBoundsFollowTheBonesWhenAsked)
{
    Mesh& mesh = NewStrip();
    SkinnedMeshRenderer& r = NewBentStrip(mesh);
    r.SetQuality(1);
    EXPECT_EQ(r.GetEffectiveQuality(), 1);
    r.SetQuality(0);
    EXPECT_GE(r.GetEffectiveQuality(), 1);
    r.SetUpdateWhenOffscreen(true);
    const AABB local = r.GetLocalBounds();
    // The bent strip spans x -1..1 and y 0..2.
    EXPECT_NEAR(local.GetMin().x, -1.0f, 1e-5f);
    EXPECT_NEAR(local.GetMax().y, 2.0f, 1e-5f);
}

// Prepared for sampling (a particle shape), the record skins the strip under the caller's root
// with no buffer of the renderer's made; a renderer that cannot skin by bones gives none.
TEST_F(SkinnedTest, APreparationForSamplingSkinsUnderTheGivenRootAndMakesNoBuffer)
{
    device.emplace();
    Mesh& mesh = NewStrip();
    SkinnedMeshRenderer& r = NewBentStrip(mesh);
    Matrix4x4f root;
    root.SetTranslate(Vector3f(-10, 0, 0));
    const int held = mesh.GetSharedMeshData()->GetRefCount();
    SkinMeshInfo* info = r.PrepareSkinForSampling(root);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(mesh.GetSharedMeshData()->GetRefCount(), held + 1);
    EXPECT_EQ(SkinnedMeshRenderer::BufferOf(r.GetSkinBuffer()), nullptr);
    EXPECT_EQ(info->blendShapes, nullptr);
    ASSERT_EQ(info->vertexCount, 6u);
    const size_t stride = info->outStride;
    std::vector<uint8_t> out(stride * info->vertexCount);
    info->outVertices = out.data();
    RunSkinningJob(info);
    // The run leaves the record, and its hold on the vertices, to the sampler.
    EXPECT_EQ(mesh.GetSharedMeshData()->GetRefCount(), held + 1);
    FreeSkinningJob(info);
    EXPECT_EQ(mesh.GetSharedMeshData()->GetRefCount(), held);
    const Vector3f bent[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 1.5f, 0}, {-1, 1, 0}, {-1, 2, 0}};
    for (int i = 0; i < 6; ++i)
    {
        Vector3f p;
        std::memcpy(&p, out.data() + size_t(i) * stride, sizeof(p));
        ExpectNear(p, bent[i] + Vector3f(-10, 0, 0), i);
    }

    LogCapture log;
    {
        Mesh& plain = *CreateObjectFromCode<Mesh>();
        assets.push_back(&plain);
        const Vector3f v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        plain.SetVertices(v, 3);
        const uint32_t tris[3] = {0, 1, 2};
        plain.SetTriangles(tris, 3, 0, kPrimitiveTriangles, true);
        r.SetMesh(&plain);
        EXPECT_EQ(r.PrepareSkinForSampling(root), nullptr) << "a mesh without bones";
    }
    Mesh& broken = NewStrip();
    std::vector<BoneInfluence> w = broken.GetBoneWeights();
    w[5].boneIndex[0] = 2;
    broken.SetBoneWeights(w.data(), w.size());
    r.SetMesh(&broken);
    EXPECT_EQ(r.PrepareSkinForSampling(root), nullptr);
    EXPECT_TRUE(log.ExpectMessages({"Bone influences do not match bones."}));
}
