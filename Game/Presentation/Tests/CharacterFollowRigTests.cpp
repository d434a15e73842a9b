// The character follow rig: which of its five places it picks when props stand between the
// follow place and the character, how far it moves a step, when it holds still, and how the
// scene camera puts it on as its controller of kind 0.
#include <gtest/gtest.h>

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
#include "Game/Presentation/SceneViews/CameraConstants.h"
#include "Game/Presentation/SceneViews/CharacterFollowRig.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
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

void ExpectNear(Vector3 a, Vector3 b, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// The hero stands at the origin with a body box 1 x 2 x 1; the camera's offset is (0, 4, -8),
// so the rig's sight test reaches |offset| - 0.5 = 8.4443 and its places run from (0, 4, -8) to
// the look point (0, 8.4443, 0).
struct FollowRigWorld : GameWorld
{
    static constexpr float kLook = 8.4442719f;
    std::optional<OrvanEngine::scripttest::PhysicsFacingScene> physics;
    std::shared_ptr<Character> hero = std::make_shared<Character>();
    Ref<SceneCamera> camera;
    Ref<CharacterFollowRig> rig;
    std::vector<Ref<GameObject>> props;

    void SetUp() override
    {
        GameWorld::SetUp();
        physics.emplace();
        // The camera reads the device tier as it wakes.
        AppSettings::TierOverride = 3;
        const Ref<GameObject> go = OrvanEngine::New<GameObject>("SceneCamera");
        OrvanEngine::New<GameObject>("BackgroundCamera")->AddComponent<BackgroundCamera>()->get_transform()->SetParent(go->get_transform(), false);
        go->AddComponent<OrvanEngine::Camera>();
        camera = go->AddComponent<SceneCamera>();
        camera->set_TargetOffset(Vector3(0, 4, -8));
        hero->Name = "Hero";
        hero->IsHero = true;
        const Ref<GameObject> body = OrvanEngine::New<GameObject>("Hero");
        const Ref<OrvanEngine::BoxCollider> box = body->AddComponent<OrvanEngine::BoxCollider>();
        box->set_size(Vector3(1, 2, 1));
        box->set_center(Vector3(0, 1, 0));
        hero->Mover = body->AddComponent<CharacterMover>();
        hero->Mover->set_Character(hero.get());
        hero->Mover->set_Controller(body->AddComponent<OrvanEngine::CharacterController>());
        // A rig of its own, as a behaviour placed in a scene: rate 2, turning, testing sight.
        rig = OrvanEngine::New<GameObject>("Rig")->AddComponent<CharacterFollowRig>();
        rig->autoStep = false;
        rig->SetCamera(camera.Get());
        rig->SetTarget(hero.get());
    }
    void TearDown() override
    {
        ClearProps();
        rig = nullptr;
        camera = nullptr;
        hero.reset();
        AppSettings::TierOverride = 0;
        GameWorld::TearDown();
        physics.reset();
    }
    void Prop(Vector3 centre, Vector3 size)
    {
        const Ref<GameObject> prop = OrvanEngine::New<GameObject>("Prop");
        prop->get_transform()->set_position(centre);
        prop->AddComponent<OrvanEngine::BoxCollider>()->set_size(size);
        props.push_back(prop);
    }
    void ClearProps()
    {
        for (const Ref<GameObject>& prop : props)
            OrvanEngine::Object::DestroyImmediate(prop);
        props.clear();
    }
};

TEST_F(FollowRigWorld, ThePlaceIsTheFirstOfFiveFromWhichNothingButTheCharacterIsHit)
{
    EXPECT_NEAR(rig->lookHeight, kLook, 1e-4f) << "the offset's length less 0.5";
    struct Case
    {
        const char* what;
        std::vector<std::pair<Vector3, Vector3>> props; // centre, size
        float lookHeight;                                 // 0: the one the target set
        int32_t chosen;
        Vector3 desired;
    };
    const std::vector<Case> cases{
        // The ray from the follow place ends on the hero's own box: in sight.
        {"clear", {}, 0, 0, Vector3(0, 4, -8)},
        // A block 3.5 high between z -5 and -3 cuts the rays from the follow place and from a
        // quarter of the way; from halfway the ray passes over it.
        {"blocked low", {{Vector3(0, 1.75f, -4), Vector3(4, 3.5f, 2)}}, 0, 2, Vector3(0, 4 + (kLook - 4) * 0.5f, -4)},
        // A roof at height 3 cuts every ray down to the feet, the look point's too.
        {"under a roof", {{Vector3(0, 3, 0), Vector3(40, 0.2f, 40)}}, 0, -1, Vector3(0, 4, -8)},
        // A block near the feet cuts the full-length ray from the follow place ...
        {"a block near the feet", {{Vector3(0, 0.4f, -1.5f), Vector3(4, 0.8f, 1)}}, 0, 1, Vector3(0, 4 + (kLook - 4) * 0.25f, -6)},
        // ... but a sight test of 4 ends before it: the follow place is taken.
        {"a short sight test", {{Vector3(0, 0.4f, -1.5f), Vector3(4, 0.8f, 1)}}, 4, 0, Vector3(0, 4, -8)},
    };
    for (const Case& c : cases)
    {
        rig->SetTarget(hero.get());
        if (c.lookHeight > 0)
            rig->lookHeight = c.lookHeight;
        // A first step with nothing in the way, then the case's.
        rig->get_transform()->set_position(Vector3(0, 4, -8));
        rig->Step(0.0f);
        ASSERT_EQ(rig->get_ChosenCandidate(), 0) << c.what;
        for (const auto& [centre, size] : c.props)
            Prop(centre, size);
        rig->Step(0.0f);
        EXPECT_EQ(rig->get_ChosenCandidate(), c.chosen) << c.what;
        ExpectNear(rig->get_DesiredPosition(), c.desired, c.what);
        ClearProps();
    }
}

TEST_F(FollowRigWorld, NoPlaceInSightKeepsTheLastOneAndALongStepJumpsThere)
{
    rig->get_transform()->set_position(Vector3(0, 10, -20));
    rig->turnToTarget = false;
    // 2 x 0.1: a fifth of the way to the follow place.
    rig->Step(0.1f);
    ExpectNear(rig->get_transform()->get_position(), Vector3::Lerp(Vector3(0, 10, -20), Vector3(0, 4, -8), 0.2f), "a fifth of the way");
    // The hero walks to x 3 under a roof: every place is cut, the last one stays.
    hero->Mover->get_transform()->set_position(Vector3(3, 0, 0));
    Prop(Vector3(3, 3, 0), Vector3(40, 0.2f, 40));
    rig->Step(0.5f);
    EXPECT_EQ(rig->get_ChosenCandidate(), -1);
    ExpectNear(rig->get_DesiredPosition(), Vector3(0, 4, -8), "the last place");
    // 2 x 0.5 = 1: there at once.
    ExpectNear(rig->get_transform()->get_position(), Vector3(0, 4, -8), "jumped to the last place");
    ClearProps();
    // Without the sight test the place is the follow place itself.
    rig->keepVisible = false;
    Prop(Vector3(3, 3, 0), Vector3(40, 0.2f, 40));
    rig->Step(10.0f);
    ExpectNear(rig->get_transform()->get_position(), Vector3(3, 4, -8), "no sight test");
}

TEST_F(FollowRigWorld, ItHoldsWithoutATargetOrWhileTheTargetsBodyIsOffAndTurnsToLookAtTheFeet)
{
    rig->get_transform()->set_position(Vector3(9, 9, 9));
    hero->Mover->get_Controller()->set_enabled(false);
    rig->Step(1.0f);
    ExpectNear(rig->get_transform()->get_position(), Vector3(9, 9, 9), "the body is off");
    hero->Mover->get_Controller()->set_enabled(true);
    rig->SetTarget(nullptr);
    rig->Step(1.0f);
    ExpectNear(rig->get_transform()->get_position(), Vector3(9, 9, 9), "no target");
    rig->SetTarget(hero.get());
    rig->Step(1.0f);
    ExpectNear(rig->get_transform()->get_position(), Vector3(0, 4, -8), "followed");
    const Vector3 forward = rig->get_transform()->get_forward();
    ExpectNear(forward, Vector3::Normalize(Vector3(0, -4, 8)), "looking at the feet");
}

TEST_F(FollowRigWorld, TheSceneCameraPutsItOnAsKindZeroSteppedAtRateElevenWithoutSightTestOrTurn)
{
    ASSERT_TRUE(camera->get_IsUsable());
    ASSERT_NE(camera->get_Controller(), nullptr);
    camera->SetTarget(hero.get());
    ASSERT_EQ(camera->get_Controller()->get_Target(), hero.get());
    ASSERT_TRUE(camera->UseControllerKind(CharacterFollowRig::kKind));
    auto* follow = dynamic_cast<CharacterFollowRig*>(camera->get_Controller());
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(camera->get_ControllerKind(), 0);
    EXPECT_EQ(follow->followSpeed, CameraConstants::kind0Setting);
    EXPECT_FALSE(follow->turnToTarget);
    EXPECT_FALSE(follow->keepVisible);
    EXPECT_FALSE(follow->autoStep);
    EXPECT_EQ(follow->get_Target(), hero.get()) << "the camera's target carried over";
    EXPECT_NEAR(follow->lookHeight, kLook, 1e-4f);
    EXPECT_EQ(SceneCamera::ControllerKindOf("rig"), 0);
    EXPECT_STREQ(SceneCamera::ControllerName(0), "rig");
    // A roof is ignored: 11 x 0.05 of the way to the follow place, the rotation unchanged.
    Prop(Vector3(0, 3, 0), Vector3(40, 0.2f, 40));
    const OrvanEngine::Quaternion turned = camera->get_Rig()->get_rotation();
    camera->get_Rig()->set_position(Vector3(0, 10, -20));
    follow->Step(0.05f);
    ExpectNear(camera->get_Rig()->get_position(), Vector3::Lerp(Vector3(0, 10, -20), Vector3(0, 4, -8), 0.55f), "rate 11");
    EXPECT_EQ(camera->get_Rig()->get_rotation(), turned);
    OrvanEngine::scripttest::ScriptLogCapture log;
    EXPECT_FALSE(camera->UseControllerKind(6));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Scene camera: no controller of kind 6; the rig keeps rig"});
    ClearProps();
}
} // namespace
} // namespace Game::test
