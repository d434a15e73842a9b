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
#include "Runtime/Testing/LogCapture.h"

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
    // A frame of 0.02 s: the cloths' late update, then the step.
    void Step()
    {
        for (Cloth* cloth : std::vector<Cloth*>(manager->GetCloths()))
            cloth->UpdateFrame(0.02f);
        manager->Simulate(0.02f);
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
        Step();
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
        Step();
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

// The renderer's skin gives the cloth its root's scale and its world normals: a cape whose root
// (the renderer's own transform, without a root bone) is scaled 2, 3, 4 measures its limits
// three times over, and each free vertex gets a separation sphere behind it along its skinned
// normal in world space. The cape's normals face -z; both bones are turned 90 degrees about y, so
// in world space the normals face -x, and the spheres' centres lie along +x of the skinned places.
TEST_F(ClothRenderer, TheRenderersSkinMeasuresTheLimitsInTheRootsScaleAlongItsWorldNormals)
{
    SkinnedMeshRenderer& r = NewCape();
    const std::vector<Vector3f> normals(6, Vector3f(0, 0, -1));
    mesh->SetNormals(normals.data(), normals.size());
    Transform& root = r.GetGameObject().GetComponentTransform();
    root.SetLocalScale(Vector3f(2, 3, 4));
    bone0->SetRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));
    bone1->SetRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));
    Cloth* cloth = static_cast<Cloth*>(AddComponent(r.GetGameObject(), ClassID(Cloth)));
    ASSERT_NE(cloth, nullptr);
    std::vector<ClothConstrainCoefficients> limits(6, ClothConstrainCoefficients{0, 0});
    limits[4] = limits[5] = ClothConstrainCoefficients{0.25f, 0.1f};
    cloth->SetCoefficients(limits);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    Step();
    std::vector<physkit::ClothSphere> motion(6);
    ASSERT_TRUE(cloth->GetKitCloth()->GetMotionConstraints(motion.data()));
    EXPECT_NEAR(motion[4].radius, 0.75f, 1e-5f) << "0.25 in the root's mean scale of 3";
    EXPECT_EQ(motion[0].radius, 0.0f);
    ASSERT_EQ(cloth->GetKitCloth()->GetSeparationConstraintCount(), 6u);
    // The mesh's extent is (0.5, 1, 0): length 1.118, so the sphere is min(1.118, 0.5) = 0.5 across,
    // its centre (0.1 + 0.5) x 3 = 1.8 behind the skinned place, radius 1.5.
    std::vector<Vector3f> skinned;
    ASSERT_TRUE(r.GetClothPositions(skinned));
    ASSERT_EQ(skinned.size(), 6u);
    physkit::ClothSphere separation[6];
    ASSERT_TRUE(cloth->GetKitCloth()->GetSeparationConstraints(separation));
    for (int i = 4; i < 6; ++i)
    {
        EXPECT_NEAR(separation[i].radius, 1.5f, 1e-4f) << i;
        EXPECT_NEAR(separation[i].center.x, skinned[i].x + 1.8f, 1e-4f) << i;
        EXPECT_NEAR(separation[i].center.y, skinned[i].y, 1e-4f) << i;
        EXPECT_NEAR(separation[i].center.z, skinned[i].z, 1e-4f) << i;
    }
}

// Disabled, the cloth lets its renderer skin on its own again while its kit cloth sleeps on in the
// scene, untouched by the steps; enabled again, the same kit cloth wakes, starts over at rest on the
// skinned places (one step of wind from rest moves the free row far less than the 0.2 it had blown
// out) and blows out again.
TEST_F(ClothRenderer, ADisabledClothSleepsAndWakesOnTheSameKitClothWhenEnabled)
{
    SkinnedMeshRenderer& r = NewCape();
    Cloth* cloth = static_cast<Cloth*>(AddComponent(r.GetGameObject(), ClassID(Cloth)));
    ASSERT_NE(cloth, nullptr);
    cloth->SetMaxDistances({0, 0, 0, 0, 0.5f, 0.5f});
    cloth->SetUseGravity(false);
    cloth->SetExternalAcceleration(Vector3f(0, 0, 20));
    for (int step = 0; step < 40; ++step)
        Step();
    physkit::Cloth* kit = cloth->GetKitCloth();
    ASSERT_NE(kit, nullptr);
    ASSERT_GT(kit->LockParticles()[4].pos.z, 0.2f);

    cloth->SetEnabled(false);
    ASSERT_EQ(cloth->GetKitCloth(), kit);
    EXPECT_TRUE(kit->IsSleeping());
    EXPECT_EQ(r.GetCloth(), 0) << "the renderer skins on its own";
    const std::vector<physkit::ClothParticle> asleep(kit->LockParticles(), kit->LockParticles() + kit->GetParticleCount());
    for (int step = 0; step < 5; ++step)
        manager->Simulate(0.02f);
    for (size_t i = 0; i < asleep.size(); ++i)
        EXPECT_EQ(kit->LockParticles()[i].pos.z, asleep[i].pos.z) << i;

    cloth->SetEnabled(true);
    ASSERT_EQ(cloth->GetKitCloth(), kit);
    EXPECT_FALSE(kit->IsSleeping());
    EXPECT_EQ(r.GetCloth(), cloth->GetInstanceID());
    Step();
    EXPECT_LT(kit->LockParticles()[4].pos.z, 0.05f) << "back at the skinned place";
    for (int step = 0; step < 40; ++step)
        Step();
    EXPECT_GT(kit->LockParticles()[4].pos.z, 0.2f);
    EXPECT_GT(r.GetLocalBounds().GetMax().z, 0.2f);
    // A sleeping cloth whose game object goes inactive lets its kit cloth go; active again, it makes a new one.
    cloth->SetEnabled(false);
    r.GetGameObject().SetActive(false);
    EXPECT_EQ(cloth->GetKitCloth(), nullptr);
    ASSERT_NE(GetPhysicsScene(), nullptr);
    EXPECT_TRUE(GetPhysicsScene()->GetCloths().empty()) << "none left asleep in the scene";
    r.GetGameObject().SetActive(true);
    cloth->SetEnabled(true);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_FALSE(cloth->GetKitCloth()->IsSleeping());
}

// Only damaged data puts a cloth on a game object without a skinned mesh renderer (adding one brings
// the renderer along): waking reports it with the cloth's ID, and enabling and disabling it afterwards
// look for no renderer and report nothing more.
TEST_F(ClothRenderer, AClothWithoutARendererReportsItOnceWhenItWakes)
{
    GameObject& go = NewObject("torn");
    Cloth* cloth = CreateObjectFromCode<Cloth>();
    ASSERT_NE(cloth, nullptr);
    {
        LogCapture log;
        go.AddComponentInternal(cloth);
        const std::vector<CapturedLogRecord> records = log.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].message, "Cannot initialize Cloth: Missing SkinnedMeshRenderer component");
        EXPECT_EQ(records[0].instanceID, cloth->GetInstanceID());
    }
    EXPECT_EQ(cloth->GetKitCloth(), nullptr);
    LogCapture log;
    cloth->SetEnabled(false);
    cloth->SetEnabled(true);
    Step();
    EXPECT_TRUE(log.ExpectNothing());
    EXPECT_EQ(cloth->GetKitCloth(), nullptr);
}

// A cloth loaded disabled is made at once: on damaged data the missing renderer is reported then,
// and a cape's cloth sleeps on its kit cloth, leaving the renderer to skin on its own, until enabled.
TEST_F(ClothRenderer, AClothLoadedDisabledIsMadeAsleepAndReportsAMissingRendererAtLoad)
{
    {
        GameObject& go = NewObject("torn");
        Cloth* cloth = CreateObjectFromCode<Cloth>();
        cloth->SetEnabled(false);
        LogCapture log;
        go.AddComponentInternal(cloth);
        const std::vector<CapturedLogRecord> records = log.Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].message, "Cannot initialize Cloth: Missing SkinnedMeshRenderer component");
        EXPECT_EQ(records[0].instanceID, cloth->GetInstanceID());
        EXPECT_EQ(cloth->GetKitCloth(), nullptr);
    }
    SkinnedMeshRenderer& r = NewCape();
    Cloth* cloth = CreateObjectFromCode<Cloth>();
    cloth->SetMaxDistances({0, 0, 0, 0, 0.5f, 0.5f});
    cloth->SetEnabled(false);
    LogCapture log;
    r.GetGameObject().AddComponentInternal(cloth);
    EXPECT_TRUE(log.ExpectNothing());
    physkit::Cloth* kit = cloth->GetKitCloth();
    ASSERT_NE(kit, nullptr);
    EXPECT_TRUE(kit->IsSleeping());
    EXPECT_EQ(r.GetCloth(), 0);
    EXPECT_TRUE(manager->GetCloths().empty());
    cloth->SetEnabled(true);
    EXPECT_EQ(cloth->GetKitCloth(), kit);
    EXPECT_FALSE(kit->IsSleeping());
    EXPECT_EQ(r.GetCloth(), cloth->GetInstanceID());
    Step();
    EXPECT_TRUE(log.ExpectNothing());
}

// A cape whose top row is doubled along a seam (vertices 6 and 7 where 4 and 5 are, as a mesh splits
// vertices for its UVs): the doubles are one particle each, so the cloth has 6 particles and the seam
// does not open; the triangle (4, 6, 5) is left with two equal corners and dropped, so 4 of the 5
// triangles get a virtual particle.
TEST_F(ClothRenderer, VerticesAtOnePlaceAreOneParticleAndTrianglesLeftFlatAreDropped)
{
    SkinnedMeshRenderer& r = NewCape();
    const Vector3f v[8] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}, {0, 2, 0}, {1, 2, 0}};
    mesh->SetVertices(v, 8);
    const uint32_t tris[15] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 6, 7, 4, 6, 5};
    mesh->SetTriangles(tris, 15, 0, kPrimitiveTriangles, true);
    std::vector<BoneInfluence> w(8, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
    for (int i = 4; i < 8; ++i)
        w[i].boneIndex[0] = 1;
    ASSERT_TRUE(mesh->SetBoneWeights(w.data(), w.size()));
    mesh->RecalculateBounds();
    r.SetMesh(mesh);
    Cloth* cloth = static_cast<Cloth*>(AddComponent(r.GetGameObject(), ClassID(Cloth)));
    ASSERT_NE(cloth, nullptr);
    cloth->SetMaxDistances({0, 0, 0, 0, 0.5f, 0.5f});
    cloth->SetUseGravity(false);
    cloth->SetExternalAcceleration(Vector3f(0, 0, 20));
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(cloth->GetKitCloth()->GetParticleCount(), 6u);
    EXPECT_EQ(cloth->GetKitCloth()->GetVirtualParticleCount(), 4u);
    for (int step = 0; step < 40; ++step)
        Step();
    const std::vector<Vector3f> drawn = ClothTestPositions(r.GetSkinBuffer());
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_GT(drawn[4].z, 0.2f);
    for (int i = 4; i < 6; ++i)
        EXPECT_EQ(Magnitude(drawn[i + 2] - drawn[i]), 0.0f) << "seam at " << i;
}
