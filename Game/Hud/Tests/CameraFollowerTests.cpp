// The rig's followers: one step of each from a known pose lands where the follow rule puts
// it, a switched-off body holds the rig, the pull-back grows to its limit and decays at rest,
// the scene camera switches followers keeping its target, and the yaw follower stays under
// the rig turned with the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterSpawner.h"
#include "Game/Hud/CharacterViews/CameraFollowers.h"
#include "Game/Hud/CharacterViews/CharacterFollowRig.h"
#include "Game/Presentation/SceneViews/FollowCameraController.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Tests/PhysicsFacingWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

void ExpectRigNear(Vector3 a, Vector3 b, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Bodies with a controller, as the game's have: a dead or hidden one has it switched off.
class ControlledBodies final : public ICharacterBodies
{
public:
    void SizeController(const Ref<GameObject>&, float, float) override {}
    Ref<OrvanEngine::CharacterController> AddController(const Ref<GameObject>& body) override
    {
        return body->AddComponent<OrvanEngine::CharacterController>();
    }
};

struct FollowerWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<SceneViewManager> manager;
    Ref<SceneCamera> camera;
    std::vector<std::shared_ptr<Character>> characters;

    std::optional<OrvanEngine::scripttest::PhysicsFacingScene> physics;

    void SetUp() override
    {
        GameWorld::SetUp();
        physics.emplace();
        AppSettings::TierOverride = 3;
        ICharacterBodies::Current() = std::make_shared<ControlledBodies>();
        ServiceRegistry::set_Game(model);
        model->currentFloor = std::make_shared<FloorState>();
        OrvanEngine::scripttest::ScriptLogCapture quiet;
        manager = SceneViewManager::Create(nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, manager);
        const Ref<GameObject> go = OrvanEngine::New<GameObject>("SceneCamera");
        go->get_transform()->set_position(Vector3(0, 11, -12));
        OrvanEngine::New<GameObject>("BackgroundCamera")->AddComponent<BackgroundCamera>()->get_transform()->SetParent(go->get_transform(), false);
        go->AddComponent<OrvanEngine::Camera>();
        camera = go->AddComponent<SceneCamera>();
        camera->set_TargetOffset(Vector3(0, 11, -12));
        manager->set_SceneCameraForTest(camera);
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, nullptr);
        ServiceRegistry::set_Game(nullptr);
        characters.clear();
        ICharacterBodies::Current() = nullptr;
        AppSettings::TierOverride = 0;
        GameWorld::TearDown();
        physics.reset();
    }
    Character& Make(const char* name, Vector3 at, Vector3 velocity)
    {
        auto c = std::make_shared<Character>();
        c->Name = name;
        c->IsHero = true;
        const Ref<GameObject> body = OrvanEngine::New<GameObject>(name);
        body->get_transform()->set_position(at);
        c->Mover = body->AddComponent<CharacterMover>();
        c->Mover->set_Character(c.get());
        c->Position = velocity;
        characters.push_back(c);
        return *c;
    }
    ISceneCameraController& Use(int32_t kind)
    {
        EXPECT_TRUE(camera->UseControllerKind(kind));
        return *camera->get_Controller();
    }
};

// The hero stands at (2, 0, 3): with the offset the base point is (2, 11, -9); the rig starts
// at (0, 11, -12) and each case is one step of 0.1 s.
TEST_F(FollowerWorld, OneStepOfEachFollowerLandsWhereItsRulePutsTheRig)
{
    struct Case
    {
        const char* what;
        int32_t kind;
        Vector3 velocity;
        bool held;     // counter 2 on the hero
        bool foe;      // a foe at (6, 0, 3)
        Vector3 rig;
    };
    using K = Hud::CameraFollowerKinds;
    for (const Case& c : std::vector<Case>{
             // Fast: lead 1.3 along +x, rate 4: 0.4 of the way to (3.3, 11, -9).
             {"look-ahead, running", K::kLookAhead, Vector3(4, 0, 0), false, false, Vector3(1.32f, 11, -10.8f)},
             // Speed exactly 2 is slow: rate 2, 0.2 of the way.
             {"look-ahead, walking", K::kLookAhead, Vector3(2, 0, 0), false, false, Vector3(0.66f, 11, -11.4f)},
             // Counter 2 keeps the last way (none yet): no lead at all.
             {"look-ahead, held", K::kLookAhead, Vector3(4, 0, 0), true, false, Vector3(0.8f, 11, -10.8f)},
             {"focus, no foe", K::kTargetFocus, Vector3(4, 0, 0), false, false, Vector3(0.4f, 11, -11.4f)},
             // The foe's point plus the offset, (6, 11, -9), at rate 2.
             {"focus, on the foe", K::kTargetFocus, Vector3(4, 0, 0), false, true, Vector3(1.2f, 11, -11.4f)},
             // 11 x 0.1 > 1 reaches the base point; smoothed speed 2 grows the pull-back to 2,
             // then 0.01 of the way to (2, 13, -11).
             {"pull-back, running", K::kSpeedPullback, Vector3(4, 0, 0), false, false, Vector3(2, 11.02f, -9.02f)},
             // Smoothed speed 1 is rest: no pull-back.
             {"pull-back, slow", K::kSpeedPullback, Vector3(2, 0, 0), false, false, Vector3(2, 11, -9)},
         })
    {
        Character& hero = Make("Hero", Vector3(2, 0, 3), c.velocity);
        if (c.held)
            hero.ActiveEffects.Set(2, 1.0f);
        if (c.foe)
            hero.Target = &Make("Foe", Vector3(6, 0, 3), Vector3());
        ISceneCameraController& follower = Use(c.kind);
        follower.SetTarget(&hero);
        camera->get_Rig()->set_position(Vector3(0, 11, -12));
        follower.Step(0.1f);
        ExpectRigNear(camera->get_Rig()->get_position(), c.rig, c.what);
    }
}

TEST_F(FollowerWorld, AFollowerHoldsTheRigWhileItsTargetsBodyIsOffOrItHasNoTarget)
{
    Character& hero = Make("Hero", Vector3(2, 0, 3), Vector3(4, 0, 0));
    const Ref<OrvanEngine::CharacterController> collider = hero.Mover->get_Controller();
    ASSERT_TRUE(collider) << "the mover's body";
    for (int32_t kind : {Hud::CameraFollowerKinds::kLookAhead, Hud::CameraFollowerKinds::kTargetFocus, Hud::CameraFollowerKinds::kSpeedPullback})
    {
        ISceneCameraController& follower = Use(kind);
        camera->get_Rig()->set_position(Vector3(9, 9, 9));
        follower.SetTarget(nullptr);
        follower.Step(0.1f);
        follower.SetTarget(&hero);
        collider->set_enabled(false);
        follower.Step(0.1f);
        ExpectRigNear(camera->get_Rig()->get_position(), Vector3(9, 9, 9), Hud::CameraFollowerKinds::NameOf(kind));
        collider->set_enabled(true);
        follower.Step(0.1f);
        EXPECT_NE(camera->get_Rig()->get_position().x, 9.0f) << Hud::CameraFollowerKinds::NameOf(kind) << " moves once the body is back";
    }
}

TEST(SpeedPullback, GrowsWithSpeedUpToItsLimitAndDecaysTowardZeroAtRest)
{
    struct Case
    {
        float pullback, speed, delta, next;
    };
    for (const Case& c : std::vector<Case>{
             {0, 2, 0.1f, 2},          // grows by m x 10 x dt
             {129, 100, 1, 130},       // never past 130
             {10, 1, 1, 7},            // speed exactly 1 is rest: x (1 - 0.3 dt)
             {10, 0, 0.5f, 8.5f},
             {0.5f, 0, 10, 0},         // a long frame never goes below 0
         })
        EXPECT_FLOAT_EQ(Hud::SpeedPullbackFollower::NextPullback(c.pullback, c.speed, c.delta), c.next) << c.pullback << " at " << c.speed;
}

TEST_F(FollowerWorld, TheCameraSwitchesFollowersKeepingItsTargetAndANewTargetDropsThePullback)
{
    Character& hero = Make("Hero", Vector3(2, 0, 3), Vector3(40, 0, 0));
    ASSERT_NE(dynamic_cast<FollowCameraController*>(camera->get_Controller()), nullptr) << "the default kind";
    camera->SetTarget(&hero);
    auto& pullback = dynamic_cast<Hud::SpeedPullbackFollower&>(Use(Hud::CameraFollowerKinds::kSpeedPullback));
    EXPECT_EQ(pullback.get_Target(), &hero);
    EXPECT_EQ(camera->get_ControllerKind(), Hud::CameraFollowerKinds::kSpeedPullback);
    EXPECT_FALSE(pullback.ownUpdate) << "the camera steps it";
    pullback.Step(0.1f);
    EXPECT_GT(pullback.get_Pullback(), 0.0f);
    pullback.SetTarget(&hero);
    EXPECT_EQ(pullback.get_Pullback(), 0.0f);

    OrvanEngine::scripttest::ScriptLogCapture log;
    EXPECT_FALSE(camera->UseControllerKind(6));
    EXPECT_EQ(camera->get_Controller(), &pullback) << "an unknown kind keeps the follower";
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Scene camera: no controller of kind 6; the rig keeps pullback"});
    EXPECT_EQ(Hud::CameraFollowerKinds::FromName("focus"), Hud::CameraFollowerKinds::kTargetFocus);
    EXPECT_EQ(Hud::CameraFollowerKinds::FromName("Focus"), -1);
}

TEST_F(FollowerWorld, TheYawFollowerStaysUnderTheRigAtItsHeightTurnedWithTheCamera)
{
    const Ref<GameObject> ground = OrvanEngine::New<GameObject>("Ground");
    ground->get_transform()->set_position(Vector3(0, -0.5f, 0));
    const Ref<GameObject> child = OrvanEngine::New<GameObject>("Marks");
    child->get_transform()->SetParent(ground->get_transform(), false);
    const Ref<Hud::CameraYawFollower> yaw = ground->AddComponent<Hud::CameraYawFollower>();
    yaw->counterRotated = child->get_transform();
    camera->get_Rig()->set_position(Vector3(3, 11, -7));
    camera->set_Yaw(90);
    yaw->LateUpdate();
    ExpectRigNear(ground->get_transform()->get_position(), Vector3(3, -0.5f, -7), "under the rig");
    EXPECT_NEAR(ground->get_transform()->get_localEulerAngles().y, 90.0f, 1e-3f);
    // The child turns back: its world heading is unchanged.
    ExpectRigNear(child->get_transform()->get_forward(), Vector3(0, 0, 1), "the child's heading");
}

// The chase rig: goal = body + 7 up - 10 x the normalised heading, eased at 5 a second
// (clamped to the whole way), turned to look at the body. The rig starts at (0, 11, -12), the
// hero stands at (2, 0, 3).
TEST_F(FollowerWorld, OneChaseStepEasesTowardAboveAndBehindAndLooksAtTheCharacter)
{
    struct Case
    {
        const char* what;
        float yaw;   // the hero's facing
        bool held;   // counter 2 on the hero
        float delta;
        Vector3 rig;
    };
    for (const Case& c : std::vector<Case>{
             // Heading 0.02 x forward normalises to forward: behind from the first update, half way.
             {"facing +z", 0, false, 0.1f, Vector3(1, 9, -9.5f)},
             // Facing +x: the goal is (-8, 7, 3).
             {"facing +x", 90, false, 0.1f, Vector3(-4, 9, -4.5f)},
             // Held from the start the heading stays zero: straight above at the follow height.
             {"held", 0, true, 0.1f, Vector3(1, 9, -4.5f)},
             // 5 x 0.5 is past the whole way: exactly the goal.
             {"long frame", 0, false, 0.5f, Vector3(2, 7, -7)},
             {"no time", 0, false, 0.0f, Vector3(0, 11, -12)},
         })
    {
        Character& hero = Make("Hero", Vector3(2, 0, 3), Vector3());
        hero.Mover->get_Transform()->set_rotation(OrvanEngine::Quaternion::Euler(0, c.yaw, 0));
        if (c.held)
            hero.ActiveEffects.Set(2, 1.0f);
        auto& rig = dynamic_cast<Hud::CharacterFollowRig&>(Use(Hud::CameraFollowerKinds::kChaseRig));
        EXPECT_FALSE(rig.autoUpdate) << c.what << ": the camera steps it";
        rig.SetTarget(&hero);
        camera->get_Rig()->set_position(Vector3(0, 11, -12));
        rig.Step(c.delta);
        ExpectRigNear(camera->get_Rig()->get_position(), c.rig, c.what);
        const Vector3 look = Vector3::Normalize(Vector3(2, 0, 3) - c.rig);
        ExpectRigNear(camera->get_Rig()->get_forward(), look, std::string(c.what) + ": looks at the hero");
    }
}

TEST_F(FollowerWorld, TheChaseHeadingBlendsPerUpdateFreezesWhileHeldAndTheRigHoldsWithTheBodyOff)
{
    Character& hero = Make("Hero", Vector3(2, 0, 3), Vector3());
    auto& rig = dynamic_cast<Hud::CharacterFollowRig&>(Use(Hud::CameraFollowerKinds::kChaseRig));
    EXPECT_EQ(Hud::CameraFollowerKinds::FromName("chase"), Hud::CameraFollowerKinds::kChaseRig);
    rig.SetTarget(&hero);
    // Ten updates facing +z, then a quick turn to +x: the heading swings by 2 % an update,
    // whatever the frame's length.
    for (int i = 0; i < 10; ++i)
        rig.Step(0.01f);
    const float z = 1.0f - std::pow(0.98f, 10.0f);
    ExpectRigNear(rig.get_Heading(), Vector3(0, 0, z), "ten updates facing +z");
    hero.Mover->get_Transform()->set_rotation(OrvanEngine::Quaternion::Euler(0, 90, 0));
    rig.Step(0.2f);
    rig.Step(0.001f);
    ExpectRigNear(rig.get_Heading(), Vector3(0.02f + 0.98f * 0.02f, 0, z * 0.98f * 0.98f), "two updates after the turn");

    // Held: the heading waits, the rig still follows the body.
    hero.ActiveEffects.Set(2, 1.0f);
    const Vector3 heading = rig.get_Heading();
    hero.Mover->get_Transform()->set_position(Vector3(12, 0, 3));
    const Vector3 before = camera->get_Rig()->get_position();
    rig.Step(0.1f);
    ExpectRigNear(rig.get_Heading(), heading, "held");
    EXPECT_GT(camera->get_Rig()->get_position().x, before.x) << "follows the moved body while held";

    // The body's controller off, or no target: the rig stays, turned as it was.
    const OrvanEngine::Quaternion turned = camera->get_Rig()->get_rotation();
    camera->get_Rig()->set_position(Vector3(9, 9, 9));
    hero.Mover->get_Controller()->set_enabled(false);
    rig.Step(0.1f);
    rig.SetTarget(nullptr);
    rig.Step(0.1f);
    ExpectRigNear(camera->get_Rig()->get_position(), Vector3(9, 9, 9), "held still");
    EXPECT_EQ(camera->get_Rig()->get_rotation(), turned);
}
} // namespace
} // namespace Game::test
