// Cloth over a skinned mesh renderer on the same game object, through the hooks the player
// installs: every physics step skins the renderer for the cloth, the pinned particles follow the
// bones, the free ones blow out, and the renderer draws the cloth's positions (not its own skinning)
// until the cloth goes.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/GameObject/CloneObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsCloth.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"

namespace
{
// The classes go in before anything registers the class list.
struct ClothRendererClassesEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        GetMemoryManager().ThreadInitialize(1024 * 1024);
        AddPhysicsModuleClasses();
        InitializeCameraModuleClasses();
        InitializePhysicsModuleClasses();
    }
};
[[maybe_unused]] ::testing::Environment* const s_ClothRendererEnvironment =
    ::testing::AddGlobalTestEnvironment(new ClothRendererClassesEnvironment);

std::vector<Vector3f> ClothTestPositions(const SharedGfxBuffer* holder)
{
    std::vector<Vector3f> out;
    const auto* b = dynamic_cast<const LoggingVertexBuffer*>(SkinnedMeshRenderer::BufferOf(holder));
    if (!b)
        return out;
    out.resize(b->bytes.size() / 12);
    std::memcpy(out.data(), b->bytes.data(), out.size() * 12);
    return out;
}

struct ClothRenderer : ::testing::Test
{
    void SetUp() override
    {
        device.emplace();
        manager = CreateObjectFromCode<PhysicsManager>();
        SetManager(kPhysicsManager, manager);
        InstallClothRendererHooks();
    }
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        UninstallClothRendererHooks();
        SetManager(kPhysicsManager, nullptr);
        DestroyObject(manager);
        DestroyObject(mesh);
        Renderer::ProcessPendingSceneRefreshes(true);
        device.reset();
    }
    GameObject& NewObject(const char* name, const char* component = nullptr)
    {
        const char* const components[] = {"Transform", component, nullptr};
        GameObject* go = CreateGameObjectWithComponents(name, components);
        objects.push_back(go);
        return *go;
    }
    // A strip up the y axis (rows at y 0, 1, 2), the top row on bone 1 at y 1, the rest on bone 0.
    // With clothFirst the cape's cloth wakes before the renderer has its mesh.
    SkinnedMeshRenderer& NewCape(bool clothFirst = false)
    {
        mesh = CreateObjectFromCode<Mesh>();
        const Vector3f v[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}};
        mesh->SetVertices(v, 6);
        const uint32_t tris[12] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
        mesh->SetTriangles(tris, 12, 0, kPrimitiveTriangles, true);
        Matrix4x4f bind[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
        bind[1].SetTranslate(Vector3f(0, -1, 0));
        mesh->SetBindposes(bind, 2);
        std::vector<BoneInfluence> w(6, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        w[4].boneIndex[0] = w[5].boneIndex[0] = 1;
        EXPECT_TRUE(mesh->SetBoneWeights(w.data(), w.size()));
        mesh->RecalculateBounds();
        // A cloth brings its renderer along, which then has no mesh when the cloth wakes (as a
        // loaded renderer that has not woken yet).
        GameObject& go = NewObject("cape", clothFirst ? "Cloth" : "SkinnedMeshRenderer");
        bone0 = &NewObject("bone0").GetComponentTransform();
        bone1 = &NewObject("bone1").GetComponentTransform();
        bone1->SetPosition(Vector3f(0, 1, 0));
        SkinnedMeshRenderer& r = *go.QueryComponent<SkinnedMeshRenderer>();
        r.SetMesh(mesh);
        r.SetQuality(1);
        r.SetBones({bone0->GetInstanceID(), bone1->GetInstanceID()});
        r.RendererBecameVisible();
        return r;
    }
    std::optional<ShaderTestDevice> device;
    PhysicsManager* manager = nullptr;
    Mesh* mesh = nullptr;
    Transform* bone0 = nullptr;
    Transform* bone1 = nullptr;
    std::vector<GameObject*> objects;
};
} // namespace

TEST_F(ClothRenderer, EachStepSkinsForTheClothAndTheRendererDrawsWhatTheClothGivesBack)
{
    SkinnedMeshRenderer& r = NewCape();
    Cloth* cloth = static_cast<Cloth*>(AddComponent(r.GetGameObject(), ClassID(Cloth)));
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(r.GetCloth(), cloth->GetInstanceID());
    // The two lower rows pinned, the top row free within half a unit and blown along +z.
    cloth->SetMaxDistances({0, 0, 0, 0, 0.5f, 0.5f});
    cloth->SetUseGravity(false);
    cloth->SetExternalAcceleration(Vector3f(0, 0, 20));
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(cloth->GetKitCloth()->GetParticleCount(), 6u);

    float x = 0;
    for (int step = 0; step < 40; ++step)
    {
        // The bones move: the cloth's targets are this step's skinning.
        x += 0.01f;
        bone0->SetPosition(Vector3f(x, 0, 0));
        bone1->SetPosition(Vector3f(x, 1, 0));
        manager->Simulate(0.02f);
    }
    const Vector3f skinned[6] = {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}, {x + 1, 1, 0}, {x, 2, 0}, {x + 1, 2, 0}};
    // The frame's own pass leaves a cloth renderer alone, and its node draws the cloth's buffer.
    SkinnedMeshRenderer::SkinVisibleRenderers(1);
    RenderNodeQueue queue;
    ASSERT_EQ(r.AddAsRenderNode(queue, 0), 0);
    const MeshRenderData* data = static_cast<const MeshRenderData*>(queue.GetNode(0).customData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->skinBuffer, SkinnedMeshRenderer::BufferOf(r.GetSkinBuffer()));
    const std::vector<Vector3f> drawn = ClothTestPositions(r.GetSkinBuffer());
    ASSERT_EQ(drawn.size(), 6u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Magnitude(drawn[i] - skinned[i]), 0.0f, 1e-4f) << i;
    for (int i = 4; i < 6; ++i)
    {
        EXPECT_LE(Magnitude(drawn[i] - skinned[i]), 0.5001f) << i;
        EXPECT_GT(drawn[i].z, 0.2f) << i;   // the free row blown out of the skinned plane
    }
    // The bounds are the cloth's.
    EXPECT_GT(r.GetLocalBounds().GetMax().z, 0.2f);

    // Without the cloth the renderer skins in the frame's pass again, to the bones' pose.
    DestroyObjectChecked(cloth);
    EXPECT_EQ(r.GetCloth(), 0);
    SkinnedMeshRenderer::SkinVisibleRenderers(1);
    r.SyncGeometryFence();
    const std::vector<Vector3f> own = ClothTestPositions(r.GetSkinBuffer());
    ASSERT_EQ(own.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(Magnitude(own[i] - skinned[i]), 0.0f, 1e-4f) << i;
}

// A skin set by hand is the cloth's own: the hooks neither replace it nor free it.
TEST_F(ClothRenderer, ASkinSetByHandIsLeftAlone)
{
    struct HandSkin : ClothSkin
    {
        std::vector<Vector3f> v{{0, 2, 0}, {1, 2, 0}, {0, 2, 1}};
        std::vector<uint16_t> t{0, 1, 2};
        const std::vector<Vector3f>& GetSkinnedVertices() override { return v; }
        const std::vector<uint16_t>& GetTriangles() override { return t; }
        void WriteBack(const Vector3f*, size_t) override {}
    } skin;
    SkinnedMeshRenderer& r = NewCape();
    Cloth* cloth = static_cast<Cloth*>(AddComponent(r.GetGameObject(), ClassID(Cloth)));
    ASSERT_NE(cloth, nullptr);
    cloth->SetSkin(&skin);
    EXPECT_EQ(r.GetCloth(), 0);
    EXPECT_EQ(cloth->GetKitCloth()->GetParticleCount(), 3u);
    manager->Simulate(0.02f);
    cloth->SetSkin(nullptr);
    DestroyObjectChecked(cloth);
}

// A cloth that wakes before its renderer has a mesh follows the renderer once the mesh comes, and
// its free row blows out as before; a copy of the cape wakes its own pair.
TEST_F(ClothRenderer, AClothThatWakesBeforeItsRendererHasAMeshFollowsItOnceTheMeshComes)
{
    SkinnedMeshRenderer& r = NewCape(true);
    Cloth* cloth = r.GetGameObject().QueryComponent<Cloth>();
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(r.GetCloth(), cloth->GetInstanceID());
    ASSERT_NE(cloth->GetSkin(), nullptr);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(cloth->GetKitCloth()->GetParticleCount(), 6u);
    cloth->SetMaxDistances({0, 0, 0, 0, 0.5f, 0.5f});
    cloth->SetUseGravity(false);
    cloth->SetExternalAcceleration(Vector3f(0, 0, 20));
    for (int step = 0; step < 40; ++step)
        manager->Simulate(0.02f);
    EXPECT_GT(r.GetLocalBounds().GetMax().z, 0.2f);
    EXPECT_LE(r.GetLocalBounds().GetMax().z, 0.5001f);

    GameObject* copy = dynamic_cast<GameObject*>(CloneObject(r.GetGameObject()));
    ASSERT_NE(copy, nullptr);
    objects.push_back(copy);
    SkinnedMeshRenderer* r2 = copy->QueryComponent<SkinnedMeshRenderer>();
    Cloth* cloth2 = copy->QueryComponent<Cloth>();
    ASSERT_NE(r2, nullptr);
    ASSERT_NE(cloth2, nullptr);
    EXPECT_EQ(r2->GetCloth(), cloth2->GetInstanceID());
    ASSERT_NE(cloth2->GetKitCloth(), nullptr);
    EXPECT_EQ(cloth2->GetKitCloth()->GetParticleCount(), 6u);
}
