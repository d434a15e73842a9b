// The raycasts the UI library installs at start, against the engine's own physics:
// what they report, and a world-space canvas hidden behind a collider.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ScriptApi/Camera.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Tests/PhysicsFacingWorld.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/EventSystem/EventSystem.h"
#include "UILibrary/EventSystem/ScriptPhysicsRaycast.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Graphics/Tests/GraphicTestClasses.h"
#include "UILibrary/Graphics/Tests/GraphicsTestWorld.h"

namespace OrvanEngine::UI::test
{
namespace
{
// Adds a physics scene to the graphics world. The scene sits in an optional so that SetUp can
// build it after the 2D bindings are ensured and TearDown can end it at a chosen point, not when
// the fixture is destroyed.
struct UIPhysicsBlocking : GraphicsWorld
{
    void SetUp() override
    {
        GraphicsWorld::SetUp();
        scripttest::EnsurePhysics2DFacingBindings();
        physics.emplace();
    }
    void TearDown() override
    {
        // The world goes first, so the colliders it destroys still have a live physics scene at
        // that moment.
        GraphicsWorld::TearDown();
        physics.reset();
    }
    // A unit box collider; the world destroys it after the test.
    static Ref<GameObject> Crate(const char* name, Vector3 position, int32_t layer = 0)
    {
        const Ref<GameObject> go = New<GameObject>(name);
        // Layer and position are set before the collider is added, so it starts out in its final
        // place.
        go->set_layer(layer);
        go->get_transform()->set_position(position);
        EXPECT_TRUE(go->AddComponent<BoxCollider>());
        return go;
    }
    std::optional<scripttest::PhysicsFacingScene> physics;
};
} // namespace

TEST_F(UIPhysicsBlocking, TheInstalledRaycastsReportTheEnginesColliders)
{
    // Installed by the library's start-up, which the world runs.
    ASSERT_EQ(IPhysicsRaycast::Installed(), &ScriptPhysicsRaycast::Shared());
    IPhysicsRaycast& physicsRays = *IPhysicsRaycast::Installed();
    const Ref<GameObject> crate = Crate("Crate", Vector3(0, 0, 5), 8);
    const Ray ray(Vector3(0, 0, 0), Vector3(0, 0, 1));
    std::vector<IPhysicsRaycast::Hit> hits;
    physicsRays.RaycastAll(ray, 100.0f, -1, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0].gameObject == crate);
    // A unit box centred at z 5 reaches from 4.5 to 5.5, so a ray from the origin along +z meets
    // its near face at 4.5, and that face's normal points back at the ray.
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[0].point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-3f);
    // Each case changes one thing against the hit above: 4.4 ends 0.1 before the face at 4.5, and
    // ~(1 << 8) keeps every layer but the crate's layer 8.
    struct Miss
    {
        const char* what;
        float reach;
        int32_t mask;
    } const misses[] = {
        {"short of the face", 4.4f, -1},
        {"its layer masked out", 100.0f, ~(1 << 8)},
    };
    for (const Miss& m : misses)
    {
        hits.clear();
        physicsRays.RaycastAll(ray, m.reach, m.mask, hits);
        EXPECT_TRUE(hits.empty()) << m.what;
    }
    // No 2D collider exists in the program: the 2D casts find nothing and say so.
    float fraction = -1.0f;
    // The fraction starts at -1, a value no hit would give, to show that a miss leaves it
    // untouched.
    EXPECT_FALSE(physicsRays.Raycast2D(Vector2(0, 0), Vector2(0, 1), 100.0f, -1, fraction));
    EXPECT_EQ(fraction, -1.0f);
    hits.clear();
    physicsRays.GetRayIntersectionAll(ray, 100.0f, -1, hits);
    EXPECT_TRUE(hits.empty());
}

TEST_F(UIPhysicsBlocking, AWorldCanvasBehindAColliderIsNotHitAndOneBeforeItIs)
{
    scripttest::SetCameraScreenSize(1136, 640);
    const Ref<Camera> camera = Root("Eye")->AddComponent<Camera>();
    ASSERT_TRUE(camera);
    const Ref<Canvas> world = OverlayCanvas("World");
    world->set_renderMode(RenderMode::WorldSpace);
    world->set_worldCamera(camera);
    world->get_transform()->set_position(Vector3(0, 0, 10));
    const Ref<GraphicRaycaster> raycaster = world->get_gameObject()->AddComponent<GraphicRaycaster>();
    raycaster->set_blockingObjects(GraphicRaycaster::BlockingObjects::All);
    const Ref<GameObject> board = Child("Board", world->get_gameObject());
    Place(board, -50, -50, 100, 100);
    board->AddComponent<DepthImage>();
    const Ref<PointerEventData> pointer = New<PointerEventData>(Ref<EventSystem>());
    // Half of 1136 by 640, the centre of the screen, so the pointer's ray runs down the middle of
    // the view, where the crate is placed.
    pointer->position = Vector2(568, 320);
    // Each call fills a fresh list, so the count belongs to that raycast alone.
    auto hits = [&] {
        std::vector<RaycastResult> results;
        raycaster->Raycast(pointer, results);
        return results.size();
    };
    EXPECT_EQ(hits(), 1u);
    // The canvas stands at z 10: a crate at 5 is in front of it and blocks, one at 15 is behind it
    // and does not.
    const Ref<GameObject> crate = Crate("Crate", Vector3(0, 0, 5));
    EXPECT_EQ(hits(), 0u);
    crate->get_transform()->set_position(Vector3(0, 0, 15));
    EXPECT_EQ(hits(), 1u);
    // Colliders are not asked for unless the raycaster says so.
    crate->get_transform()->set_position(Vector3(0, 0, 5));
    // The crate is back in front, but it carries a 3D collider, so it blocks under ThreeD and not
    // under TwoD.
    raycaster->set_blockingObjects(GraphicRaycaster::BlockingObjects::TwoD);
    EXPECT_EQ(hits(), 1u);
    raycaster->set_blockingObjects(GraphicRaycaster::BlockingObjects::ThreeD);
    EXPECT_EQ(hits(), 0u);
}
} // namespace OrvanEngine::UI::test
