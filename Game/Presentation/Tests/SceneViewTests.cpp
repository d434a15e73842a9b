// The scene camera, its follow controller and the scene view manager, in the
// headless world: a rig with a camera and its background camera, characters with
// bare movers, views made without a model.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Events/GameEvents.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/CharacterViews/CombatFeedbackView.h"
#include "Game/Presentation/Effects/EffectsManager.h"
#include "Game/Presentation/SceneViews/CameraConstants.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/FloorClickMover.h"
#include "Game/Presentation/SceneViews/FollowCameraController.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/PositionProviders.h"
#include "ScriptApi/Tests/PhysicsFacingWorld.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/Tests/CoreServicesTestDevice.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Animator.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestResourceFile.h"
#include "UILibrary/EventSystem/BaseRaycaster.h"
#include "UILibrary/EventSystem/EventSystem.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

void ExpectViewNear(Vector3 a, Vector3 b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

struct SceneViewWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<SceneViewManager> manager;
    std::vector<std::shared_ptr<Character>> characters;
    // A target change raises its event: the move order's tests give the game a hub.
    struct EventHubInPlace
    {
        EventHubInPlace() { ServiceRegistry::set_Events(std::make_shared<GameSignalHub>()); }
        ~EventHubInPlace() { ServiceRegistry::ClearEvents(); }
    };

    void SetUp() override
    {
        GameWorld::SetUp();
        AppSettings::TierOverride = 3;
        ServiceRegistry::set_Game(model);
        model->player = std::make_shared<Player>();
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Fight);
        // No camera prefab in the test's resources: the manager logs it, the tests give it one.
        OrvanEngine::scripttest::ScriptLogCapture quiet;
        manager = SceneViewManager::Create(nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, manager);
    }
    void TearDown() override
    {
        Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, nullptr);
        ServiceRegistry::set_Game(nullptr);
        characters.clear();
        AppSettings::TierOverride = 0;
        GameWorld::TearDown();
    }
    Character& Make(const char* name, Vector3 at, bool hero)
    {
        auto c = std::make_shared<Character>();
        c->Name = name;
        c->IsHero = hero;
        const Ref<GameObject> body = OrvanEngine::New<GameObject>(name);
        body->get_transform()->set_position(at);
        c->Mover = body->AddComponent<CharacterMover>();
        c->Mover->set_Character(c.get());
        characters.push_back(c);
        return *c;
    }
    // A rig the way the prefab makes it: the background camera's child first, then the camera.
    static Ref<SceneCamera> MakeCamera(Vector3 at)
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>("SceneCamera");
        go->get_transform()->set_position(at);
        OrvanEngine::New<GameObject>("BackgroundCamera")->AddComponent<BackgroundCamera>()->get_transform()->SetParent(go->get_transform(), false);
        go->AddComponent<OrvanEngine::Camera>();
        return go->AddComponent<SceneCamera>();
    }
};

TEST_F(SceneViewWorld, TheFollowControllerEasesTheRigToTheHeroPlusOffsetAndJumpsThereOnALongFrame)
{
    const Ref<SceneCamera> camera = MakeCamera(Vector3(0, 11, -12));
    ASSERT_TRUE(camera->get_IsUsable());
    EXPECT_FALSE(camera->get_Camera()->get_enabled()) << "off until a floor is entered";
    EXPECT_EQ(camera->get_Camera()->get_fieldOfView(), CameraConstants::defaultFov);
    auto* follow = dynamic_cast<FollowCameraController*>(camera->get_Controller());
    ASSERT_NE(follow, nullptr) << "the default controller kind is the follow controller";
    EXPECT_FALSE(follow->ownUpdate);
    ExpectViewNear(camera->get_TargetOffset(), Vector3(0, 11, -12));

    Character& hero = Make("Hero 0", Vector3(2, 0, 3), true);
    manager->ShowCharacter(&hero);
    camera->SetTarget(&hero);
    const Vector3 goal = Vector3(2, 0, 3) + camera->get_TargetOffset();
    // A standing hero facing +z: the lead blends in at the slow weight.
    follow->Step(0.02f);
    ExpectViewNear(follow->get_SmoothedHeading(), Vector3(0, 0, CameraConstants::headingBlendSlow));
    const Vector3 lead = Vector3(0, 0, CameraConstants::headingBlendSlow);
    ExpectViewNear(camera->get_Rig()->get_position(), Vector3::Lerp(Vector3(0, 11, -12), goal + lead, 0.3f));
    // 15 × 0.1 > 1: straight to the goal.
    follow->Step(0.1f);
    ExpectViewNear(camera->get_Rig()->get_position(), goal + follow->get_SmoothedHeading());
    // No target: every step returns at once.
    camera->SetTarget(nullptr);
    camera->get_Rig()->set_position(Vector3(9, 9, 9));
    follow->Step(0.1f);
    ExpectViewNear(camera->get_Rig()->get_position(), Vector3(9, 9, 9));
}

TEST(CharacterViewFlash, RisesToItsPeakAndFallsBackOverTwiceTheRise)
{
    struct Case
    {
        float t, alpha;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {0.0375f, 0.3f}, {0.075f, 0.6f}, {0.1125f, 0.3f}, {0.15f, -1}, {-0.01f, -1}, {NAN, -1}})
        EXPECT_NEAR(CharacterView::HitFlashAlpha(c.t), c.alpha, 1e-5f) << c.t;
}

// A flashed material moves from its own colour toward the palette's hit colour by the flash's
// strength and keeps its own alpha; the white hit colour gives the plain whitening.
TEST(CharacterViewFlash, AFlashedColourMovesTowardTheHitColourByItsStrength)
{
    using OrvanEngine::Color;
    struct Case
    {
        Color own, hit;
        float alpha;
        Color blended;
    };
    const std::vector<Case> cases{
        {Color(0.2f, 0.4f, 0.6f, 0.5f), Color(1, 1, 1, 1), 0, Color(0.2f, 0.4f, 0.6f, 0.5f)},
        {Color(0.2f, 0.4f, 0.6f, 0.5f), Color(1, 1, 1, 1), 0.6f, Color(0.68f, 0.76f, 0.84f, 0.5f)},
        {Color(0.2f, 0.4f, 0.6f, 0.5f), Color(1, 0, 0, 1), 0.5f, Color(0.6f, 0.2f, 0.3f, 0.5f)},
        {Color(1, 1, 1, 1), Color(0, 0, 1, 0), 1, Color(0, 0, 1, 1)},
    };
    for (const Case& c : cases)
    {
        const Color got = CharacterView::FlashBlend(c.own, c.hit, c.alpha);
        EXPECT_NEAR(got.r, c.blended.r, 1e-5f);
        EXPECT_NEAR(got.g, c.blended.g, 1e-5f);
        EXPECT_NEAR(got.b, c.blended.b, 1e-5f);
        EXPECT_NEAR(got.a, c.blended.a, 1e-5f);
    }
}

TEST(FollowCameraControllerFov, WidensByAtMostThreeDegreesAndEasesBackSlowlyWhenSlow)
{
    struct Case
    {
        float speed, delta, wanted, rate;
    };
    for (const Case& c : std::vector<Case>{{0, 0.016f, 60, 0.5f}, {1, 0.1f, 61, 0.5f}, {1.5f, 0.1f, 61.5f, 1}, {100, 0.1f, 63, 1}})
    {
        EXPECT_FLOAT_EQ(FollowCameraController::WantedFov(60, c.speed, c.delta), c.wanted) << c.speed;
        EXPECT_EQ(FollowCameraController::FovRate(c.speed), c.rate) << c.speed;
    }
}

TEST_F(SceneViewWorld, TheCameraFreezesItsRigInTheReturnPhaseKeepsItsBoundsAndStopsShakingOnlyAtThePauseScale)
{
    const Ref<SceneCamera> camera = MakeCamera(Vector3(0, 11, -12));
    auto* follow = dynamic_cast<FollowCameraController*>(camera->get_Controller());
    Character& hero = Make("Hero 0", Vector3(0, 0, 0), true);
    hero.Position = Vector3(4, 0, 0);   // moving
    manager->ShowCharacter(&hero);
    camera->SetTarget(&hero);
    model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Return);
    camera->LateUpdate();
    // Phase 8: the controller is not stepped.
    ExpectViewNear(follow->get_SmoothedVelocity(), Vector3());
    model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Fight);
    camera->LateUpdate();
    ExpectViewNear(follow->get_SmoothedVelocity(), Vector3(2, 0, 0));

    camera->set_MinBounds(Vector3(-1, 0, -1));
    camera->set_MaxBounds(Vector3(1, 5, 1));
    Vector3 p(3, -2, 0.5f);
    camera->LimitToBounds(p);
    ExpectViewNear(p, Vector3(1, 0, 0.5f));
    camera->ResetToHero();
    p = Vector3(1e30f, -1e30f, 7);
    camera->LimitToBounds(p);
    // A reset opens the bounds to the whole space.
    EXPECT_EQ(p.x, 1e30f);
    EXPECT_EQ(p.y, -1e30f);

    camera->Shake(CameraConstants::shakeAmplitude, CameraConstants::shakeDecay);
    EXPECT_TRUE(camera->get_Shake()->get_IsShaking());
    camera->OnTimeScaleChanged(0.5f);
    EXPECT_TRUE(camera->get_Shake()->get_IsShaking());
    camera->OnTimeScaleChanged(0.001f);
    EXPECT_FALSE(camera->get_Shake()->get_IsShaking());
}

TEST_F(SceneViewWorld, ACameraShakeDiesAwayByItsDecaySoALaterShakeCounts)
{
    const Ref<CameraShake> shake = OrvanEngine::New<OrvanEngine::GameObject>("Shake")->AddComponent<CameraShake>();
    // 0.1 falling by 0.6 a second: over after about 1/6 s.
    shake->Shake(0.1f, 0.01f);
    shake->Shake(0.5f, 0.01f);
    EXPECT_EQ(shake->get_Count(), 1) << "a request while one runs is ignored";
    for (int frame = 0; frame < 4; ++frame)
        shake->Step(1.0f / 30.0f);
    EXPECT_TRUE(shake->get_IsShaking());
    EXPECT_NEAR(shake->get_Amplitude(), 0.1f - 0.6f * 4.0f / 30.0f, 1e-6f);
    shake->Step(1.0f / 30.0f);
    shake->Step(1.0f / 30.0f);
    EXPECT_FALSE(shake->get_IsShaking());
    EXPECT_EQ(shake->get_Amplitude(), 0.0f);
    // The banner's second thud: taken now that the first has ended.
    shake->Shake(0.2f, 0.01f);
    EXPECT_EQ(shake->get_Count(), 2);
    EXPECT_FLOAT_EQ(shake->get_Amplitude(), 0.2f);
    // A request that could never end is not kept running; a zero frame time changes nothing.
    shake->Stop();
    struct Case
    {
        const char* name;
        float amplitude, decay;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const Case& c : {Case{"no decay", 0.1f, 0.0f}, Case{"a NaN decay", 0.1f, nan}, Case{"an infinite amplitude", inf, 0.01f}, Case{"no amplitude", 0.0f, 0.01f}})
    {
        shake->Shake(c.amplitude, c.decay);
        EXPECT_FALSE(shake->get_IsShaking()) << c.name;
    }
    shake->Shake(0.1f, 0.01f);
    shake->Step(0.0f);
    shake->Step(nan);
    EXPECT_FLOAT_EQ(shake->get_Amplitude(), 0.1f);
}

TEST_F(SceneViewWorld, AMoveOrderGivesTheHeroItsPointOnlyInTheFightAndTheManagerLogsWhereTheWalkEnded)
{
    const EventHubInPlace hub;
    Character& hero = Make("Hero 0", Vector3(0, 0, -4), true);
    model->player->characters = {characters.back()};
    model->player->activeCharacterIndex = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        FloorPhase phase;
        Vector3 point;
        bool ordered;
    };
    // The order that goes through comes last: the manager watches its walk below.
    Vector3 watched;
    for (const Case k : {Case{FloorPhase::Start, Vector3(2, 0, 3), false}, Case{FloorPhase::Return, Vector3(2, 0, 3), false},
                         Case{FloorPhase::Fight, Vector3(nan, 0, 3), false}, Case{FloorPhase::Fight, Vector3(2, 0, 3), true}})
    {
        hero.Target = nullptr;
        hero.TargetPoint = Vector3(0, 0, 0);
        model->currentFloor->phase = static_cast<int32_t>(k.phase);
        OrvanEngine::scripttest::ScriptLogCapture log;
        EXPECT_EQ(SceneViewManager::OrderHeroMove(k.point.x, k.point.y, k.point.z), k.ordered) << static_cast<int32_t>(k.phase);
        EXPECT_EQ(manager->GetOrderedMove(watched), k.ordered);
        EXPECT_EQ(hero.TargetPoint == Vector3(2, 0, 3), k.ordered);
    }
    // The walk is watched until the hero is within a metre; one line says where it ended.
    OrvanEngine::scripttest::ScriptLogCapture log;
    hero.Mover->get_transform()->set_position(Vector3(1, 0, 1));
    manager->Update();
    ASSERT_TRUE(manager->GetOrderedMove(watched));
    hero.Mover->get_transform()->set_position(Vector3(1.5f, 0, 2.5f));
    manager->Update();
    manager->Update();
    EXPECT_FALSE(manager->GetOrderedMove(watched));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Scene views: Hero 0 reached (1.5000, 0.0000, 2.5000) walking to (2.0000, 0.0000, 3.0000)"});
    // A new target ends the watch: the walk was given up.
    model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Fight);
    OrvanEngine::scripttest::ScriptLogCapture quiet;
    ASSERT_TRUE(SceneViewManager::OrderHeroMove(-2, 0, 3));
    hero.TargetPoint = Vector3(0, 0, 0);
    manager->Update();
    EXPECT_FALSE(manager->GetOrderedMove(watched));
}

TEST_F(SceneViewWorld, AClickOnTheGroundOrdersTheWalkToItsRaycastPointAndWithoutAManagerDoesNothing)
{
    const EventHubInPlace hub;
    Character& hero = Make("Hero 0", Vector3(0, 0, -4), true);
    model->player->characters = {characters.back()};
    const Ref<GameObject> ground = OrvanEngine::New<GameObject>("Ground");
    const Ref<FloorClickMover> mover = ground->AddComponent<FloorClickMover>();
    const Ref<GameObject> eye = OrvanEngine::New<GameObject>("Eye");
    eye->AddComponent<OrvanEngine::Camera>();
    const Ref<OrvanEngine::UI::PhysicsRaycaster> raycaster = eye->AddComponent<OrvanEngine::UI::PhysicsRaycaster>();
    const Ref<OrvanEngine::UI::PointerEventData> click = OrvanEngine::New<OrvanEngine::UI::PointerEventData>(nullptr);
    click->pointerCurrentRaycast.m_GameObject = ground;
    click->pointerCurrentRaycast.module = raycaster;
    click->pointerCurrentRaycast.worldPosition = Vector3(1, 0, 2);
    OrvanEngine::scripttest::ScriptLogCapture log;
    mover->OnPointerClick(click);
    EXPECT_EQ(hero.TargetPoint, Vector3(0, 0, 0)) << "no manager set";
    mover->Start();
    EXPECT_EQ(mover->get_SceneViews(), manager);
    // A result of no raycaster is no ground hit.
    click->pointerCurrentRaycast.module = nullptr;
    mover->OnPointerClick(click);
    EXPECT_EQ(hero.TargetPoint, Vector3(0, 0, 0));
    click->pointerCurrentRaycast.module = raycaster;
    mover->OnPointerClick(click);
    EXPECT_EQ(hero.TargetPoint, Vector3(1, 0, 2));
    EXPECT_EQ(hero.Target, nullptr);
}

// The effects manager's shared view settings: a view that is not shown at once starts at their
// size and grows over their time; the hero stays at its size at once.
TEST_F(SceneViewWorld, ViewsGrowInFromTheSizeAndOverTheTimeTheSharedViewSettingsGive)
{
    OrvanEngine::scripttest::ScriptLogCapture quiet;
    const Ref<EffectsManager> effects = EffectsManager::Create(nullptr);
    Ui::ServiceRegistry::SetObject(Ui::UiService::Effects, effects);
    SharedViewSettings settings;
    settings.growFrom = 0.25f;
    settings.growSeconds = 1.5f;
    effects->set_ViewSettings(settings);
    Character& hero = Make("Hero 0", Vector3(1, 0, 2), true);
    Character& rat = Make("Unit 1", Vector3(3, 0, 4), false);
    manager->ShowCharacter(&hero);
    manager->ShowCharacter(&rat);
    const Ref<CharacterView> heroView = manager->GetCharacterView(&hero), ratView = manager->GetCharacterView(&rat);
    ASSERT_TRUE(heroView && ratView);
    ExpectViewNear(heroView->get_transform()->get_localScale(), Vector3(1, 1, 1));
    ExpectViewNear(ratView->get_transform()->get_localScale(), Vector3(0.25f, 0.25f, 0.25f));
    // Half its time: half way from 0.25 to 1.
    ratView->Follow(0.75f);
    ExpectViewNear(ratView->get_transform()->get_localScale(), Vector3(0.625f, 0.625f, 0.625f));
    Ui::ServiceRegistry::SetObject(Ui::UiService::Effects, nullptr);
    OrvanEngine::Object::DestroyImmediate(effects->get_gameObject());
}

TEST_F(SceneViewWorld, EachCharacterHasOneViewOnItsMoverThatGoesBackToItsPoolAndAMissingViewOnlyWarns)
{
    Character& hero = Make("Hero 0", Vector3(1, 0, 2), true);
    Character& rat = Make("Unit 1", Vector3(3, 0, 4), false);
    manager->ShowCharacter(&hero);
    manager->ShowCharacter(&rat);
    ASSERT_EQ(manager->get_ViewCount(), 2);
    const Ref<CharacterView> heroView = manager->GetCharacterView(&hero), ratView = manager->GetCharacterView(&rat);
    ASSERT_TRUE(heroView && ratView);
    EXPECT_EQ(manager->GetCharacterView(nullptr), nullptr);
    // The hero is at its size at once; others start at half and grow over half a second.
    ExpectViewNear(heroView->get_transform()->get_localScale(), Vector3(1, 1, 1));
    ExpectViewNear(ratView->get_transform()->get_localScale(), Vector3(0.5f, 0.5f, 0.5f));
    ratView->Follow(0.25f);
    ExpectViewNear(ratView->get_transform()->get_localScale(), Vector3(0.75f, 0.75f, 0.75f));
    ratView->Follow(1.0f);
    ExpectViewNear(ratView->get_transform()->get_localScale(), Vector3(1, 1, 1));
    // The view keeps to its mover, and hides with it.
    rat.Mover->get_transform()->set_position(Vector3(5, 0, 6));
    manager->LateUpdate();
    ExpectViewNear(ratView->get_ModelRoot()->get_position(), Vector3(5, 0, 6));
    rat.Mover->get_gameObject()->SetActive(false);
    manager->LateUpdate();
    EXPECT_FALSE(ratView->get_gameObject()->get_activeSelf());

    // Gone: the view goes back to its pool and serves the next character of its model.
    manager->RemoveView(&rat);
    EXPECT_EQ(manager->GetCharacterView(&rat), nullptr);
    EXPECT_EQ(manager->get_ViewCount(), 1);
    Character& next = Make("Unit 2", Vector3(0, 0, 0), false);
    manager->ShowCharacter(&next);
    EXPECT_EQ(manager->GetCharacterView(&next), ratView);
    EXPECT_EQ(OrvanEngine::ToUTF8(ratView->get_gameObject()->get_name()), "View bare Unit 2");

    // A hit flashes an enemy's view, not a hero's, and not for no damage; it is over after
    // 0.15 s of flash time (the frame time scaled once more).
    heroView->OnHit(5);
    ratView->OnHit(0);
    EXPECT_FALSE(heroView->get_IsFlashing());
    EXPECT_FALSE(ratView->get_IsFlashing());
    ratView->OnHit(5);
    EXPECT_TRUE(ratView->get_IsFlashing());
    next.Mover->get_gameObject()->SetActive(true);
    ratView->Follow(0.1f, 0.5f);   // 0.05 s of flash time
    EXPECT_TRUE(ratView->get_FlashApplied());
    ratView->Follow(0.1f, 0.5f);
    EXPECT_TRUE(ratView->get_IsFlashing()) << "0.1 s of flash time";
    ratView->Follow(0.1f, 0.5f);
    EXPECT_FALSE(ratView->get_IsFlashing());
    EXPECT_FALSE(ratView->get_FlashApplied());

    // A character without a view: the handlers warn and change nothing.
    OrvanEngine::scripttest::ScriptLogCapture log;
    manager->RemoveView(&rat);
    manager->ShowView(&rat);
    EXPECT_EQ(manager->get_ViewCount(), 2);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Scene views: no view to remove for Unit 1");
    EXPECT_EQ(messages[1], "Scene views: no view to show for Unit 1");
}

// The companion table names no model: a companion fights with its own where the resources
// have one, as the menus show it; nobody else is keyed by the id.
TEST_F(SceneViewWorld, AViewsModelIsTheAssetNameElseACompanionsOwnModelWhereOneExists)
{
    OrvanEngine::scripttest::TestResourceFile file{"modelkeys.assets"};
    file.AddPrefab(1, "wolf");
    file.AddPath("characters/wolf", 1);   // the resource table keeps its keys in lower case
    ASSERT_TRUE(file.Open("modelkeys"));
    struct Case
    {
        const char* what;
        const char* id;
        CharacterCategory category;
        const char* asset;   // none: the prototype names no asset
        const char* key;
    };
    const Case table[] = {
        {"an enemy by its asset name", "imp_caller", CharacterCategory::Demon, "imp", "Characters/imp"},
        {"a companion by its id, its model there", "wolf", CharacterCategory::Companion, nullptr, "Characters/wolf"},
        {"a companion without a model is bare", "wisp", CharacterCategory::Companion, nullptr, ""},
        {"a companion's asset name comes first", "wolf", CharacterCategory::Companion, "imp", "Characters/imp"},
        {"not a companion: never by its id", "wolf", CharacterCategory::Beast, nullptr, ""},
        {"a companion without an id", "", CharacterCategory::Companion, nullptr, ""},
    };
    for (const Case& c : table)
    {
        Character character;
        character.Prototype = std::make_shared<CharacterPrototype>();
        character.Prototype->Id = c.id;
        character.Prototype->Category = c.category;
        if (c.asset)
            character.Prototype->AssetNames[0] = std::string(c.asset);
        EXPECT_EQ(SceneViewManager::ModelKey(character), c.key) << c.what;
    }
    EXPECT_EQ(SceneViewManager::ModelKey(Character()), "") << "no prototype";

    // In the fight the companion's view is its model, named by it.
    Character& wolf = Make("Companion 3", Vector3(0, 0, 0), false);
    wolf.Prototype = std::make_shared<CharacterPrototype>();
    wolf.Prototype->Id = "wolf";
    wolf.Prototype->Category = CharacterCategory::Companion;
    manager->ShowCharacter(&wolf);
    const Ref<CharacterView> view = manager->GetCharacterView(&wolf);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->get_ModelKey(), "Characters/wolf");
    EXPECT_EQ(OrvanEngine::ToUTF8(view->get_gameObject()->get_name()), "View wolf Companion 3");
    manager->RemoveView(&wolf);
}

TEST_F(SceneViewWorld, AHoppingKindLiftsTheModelOnItsCurveOverTheMoverAndASecondHopWaits)
{
    struct Point
    {
        float progress, share;
    };
    // The peak at 0.5; just after 0.75 the curve jumps from sin(0.75 pi) to sin(0.9 pi); down at 5/6.
    for (const Point& c : std::vector<Point>{{0, 0},
                                             {0.25f, std::sin(0.25f * 3.14159265f)},
                                             {0.5f, 1},
                                             {0.75f, std::sin(0.75f * 3.14159265f)},
                                             {0.7501f, std::sin(0.90012f * 3.14159265f)},
                                             {5.0f / 6.0f, 0},
                                             {0.95f, 0},
                                             {1, 0}})
        EXPECT_NEAR(CharacterView::HopCurve(c.progress), c.share, 1e-4f) << "progress " << c.progress;

    Character& hero = Make("Hero 0", Vector3(2, 0, 3), true);
    manager->ShowCharacter(&hero);
    const Ref<CharacterView> view = manager->GetCharacterView(&hero);
    ASSERT_TRUE(view);
    manager->OnActionExecuted(&hero, static_cast<SkillKind>(2), nullptr);
    EXPECT_FALSE(view->get_IsHopping()) << "not a hopping kind";
    manager->OnActionExecuted(&hero, static_cast<SkillKind>(1), nullptr);
    ASSERT_TRUE(view->get_IsHopping());
    const float d = CharacterView::kHopSeconds, h = CharacterView::kHopHeight;
    view->Follow(d / 2);
    ExpectViewNear(view->get_ModelRoot()->get_position(), Vector3(2, 0, 3));
    // The mover walks on: the hop keeps to its ground place.
    hero.Mover->get_Transform()->set_position(Vector3(3, 0, 3));
    view->Hop(5, 5);
    view->Follow(0.3f * d);
    ExpectViewNear(view->get_ModelRoot()->get_position(), Vector3(3, h, 3));
    view->Follow(0.3f * d);
    EXPECT_NEAR(view->get_ModelRoot()->get_position().y, h * std::sin(0.96f * 3.14159265f), 1e-4f) << "a second hop waited";
    EXPECT_FALSE(view->get_IsHopping()) << "over after its duration";
    view->Follow(0.02f);
    ExpectViewNear(view->get_ModelRoot()->get_position(), Vector3(3, 0, 3));
    view->Hop(std::numeric_limits<float>::quiet_NaN(), h);
    view->Hop(d, -1);
    EXPECT_FALSE(view->get_IsHopping()) << "no hop of no length or height";
}

TEST(SceneViewHitPoint, AHitShowsWhereTheRayToTheEyeLeavesTheModelsBox)
{
    // A model 1 wide, 2 high and 1 deep standing at the origin.
    const OrvanEngine::Bounds box(Vector3(0, 1, 0), Vector3(1, 2, 1));
    struct Case
    {
        const char* what;
        Vector3 eye, point;
    };
    const float m = SceneViewManager::kHitMargin;
    // The floor camera's pose: above and behind, so the ray leaves through the near face.
    const Vector3 d = Vector3(0, 10, -12).get_normalized();
    const float t = 0.5f / std::fabs(d.z);
    for (const Case& c : std::vector<Case>{{"straight ahead", Vector3(0, 1, -10), Vector3(0, 1, -0.5f - m)},
                                           {"the floor camera", Vector3(0, 11, -12), Vector3(0, 1, 0) + d * (t + m)},
                                           {"straight above", Vector3(0, 20, 0), Vector3(0, 2 + m, 0)},
                                           {"at the centre", Vector3(0, 1, 0), Vector3(0, 2 + m, 0)},
                                           {"inside, near the centre", Vector3(0.2f, 1, 0), Vector3(0.2f, 1, 0)}})
    {
        SCOPED_TRACE(c.what);
        ExpectViewNear(CharacterView::NearSurfacePoint(box, c.eye, m), c.point);
    }
}
// The floor's warm-up: its two categories' spawn names, then its own entries, each once; a
// name the registry lacks is an error and skipped; ready at once above tier 1, on tier 1
// one name a frame; a kept floor's return draws nothing and is ready at once.
TEST_F(SceneViewWorld, APrewarmTakesEachPrototypeOfTheFloorOnceSkipsAnUnknownNameAndOnTierOneTakesAFrameAName)
{
    auto& weights = CharacterSpawnWeights::PerCategory();
    const auto saved = weights;
    weights.Clear();
    weights.Add(CharacterCategory::Beast, {});
    weights.Get(CharacterCategory::Beast).Add("rat", 70);
    weights.Get(CharacterCategory::Beast).Add("wolf", 30);
    weights.Add(CharacterCategory::Undead, {});
    weights.Get(CharacterCategory::Undead).Add("skeleton", 50);
    weights.Get(CharacterCategory::Undead).Add("rat", 10);
    auto definition = std::make_shared<FloorDefinition>();
    definition->CategoryA = CharacterCategory::Beast;
    definition->CategoryB = CharacterCategory::Undead;
    definition->bossEntries = std::make_shared<OrderedDict<std::string, int32_t>>();
    definition->bossEntries->Set("ghost", 5);
    definition->bossEntries->Set("skeleton", 5);
    FloorState& floor = *model->currentFloor;
    floor.definition = definition;
    EXPECT_EQ(SceneViewManager::CollectFloorPrototypes(floor), (std::vector<std::string>{"rat", "wolf", "skeleton", "ghost"}));

    auto registry = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    for (const char* id : {"rat", "wolf", "skeleton"})
    {
        auto prototype = std::make_shared<CharacterPrototype>();
        prototype->Id = id;
        registry->Set(id, prototype);
    }
    ServiceRegistry::set_CharacterPrototypes(registry);
    OrvanEngine::scripttest::ScriptLogCapture log;
    struct Case
    {
        int32_t tier;
        bool resumed;
        int32_t framesToReady;
        const char* line;
    };
    for (const Case& c : std::vector<Case>{{3, false, 0, "Scene views: warmed up 3 of 4 prototypes (rat, wolf, skeleton), 0 meshes drawn, ready after 0 frames"},
                                           {1, false, 4, "Scene views: warmed up 3 of 4 prototypes (rat, wolf, skeleton), 0 meshes drawn, ready after 4 frames"},
                                           {1, true, 0, "Scene views: warmed up 0 of 0 prototypes, 0 meshes drawn, ready after 0 frames"}})
    {
        AppSettings::TierOverride = c.tier;
        floor.reentered = c.resumed;
        log.Clear();
        manager->PrepareFloor(&floor);
        for (int32_t frame = 0; frame < c.framesToReady; ++frame)
        {
            EXPECT_FALSE(manager->get_IsReady()) << "tier " << c.tier << ", frame " << frame;
            Frame();
        }
        EXPECT_TRUE(manager->get_IsReady()) << "tier " << c.tier << " resumed " << c.resumed;
        EXPECT_EQ(MessagesWith(log, "Scene views: warmed up"), std::vector<std::string>{c.line}) << "tier " << c.tier;
        EXPECT_EQ(MessagesWith(log, "no prototype ghost to warm up: skipped").size(), c.resumed ? 0u : 1u) << "tier " << c.tier;
    }
    floor.reentered = false;
    ServiceRegistry::set_CharacterPrototypes(nullptr);
    weights = saved;
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
// A model whose face holds the eyes in its third material.
struct FacedModel
{
    bool bindings = (OrvanEngine::scripttest::EnsureRenderingFacingBindings(), true);
    Ref<GameObject> model = OrvanEngine::New<GameObject>("Model");
    Ref<OrvanEngine::MeshRenderer> face;
    Ref<OrvanEngine::Material> eyes = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::scripttest::MakeTestShader("Test/Model", 1));
    explicit FacedModel(int32_t materials = 3)
    {
        const Ref<GameObject> child = OrvanEngine::New<GameObject>(CharacterView::kFaceName);
        child->get_transform()->SetParent(model->get_transform(), false);
        face = child->AddComponent<OrvanEngine::MeshRenderer>();
        const auto slots = OrvanEngine::New<OrvanEngine::Array<Ref<OrvanEngine::Material>>>(materials);
        for (int32_t i = 0; i < materials; ++i)
            (*slots)[i] = i == 2 ? eyes : OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::scripttest::MakeTestShader("Test/Model", 1));
        face->set_sharedMaterials(slots);
    }
    Ref<OrvanEngine::Material> Slot(int32_t i) const
    {
        const auto slots = face->get_sharedMaterials();
        return slots && slots->Length() > i ? (*slots)[i] : Ref<OrvanEngine::Material>();
    }
    Ref<OrvanEngine::Material> Third() const { return Slot(2); }
    // What a menu does to a shown model: the eyes draw with a copy from now on.
    void SwapEyes()
    {
        eyes = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::scripttest::MakeTestShader("Test/Model", 1));
        const auto slots = face->get_sharedMaterials();
        (*slots)[2] = eyes;
        face->set_sharedMaterials(slots);
    }
};

struct KeptRandomState
{
    OrvanEngine::Random::State state = OrvanEngine::Random::get_state();
    ~KeptRandomState() { OrvanEngine::Random::set_state(state); }
};

TEST_F(SceneViewWorld, APreviewBlinksAfterTwoToThreeAndAHalfSecondsForAShortCloseAndAFallenFightersEyesClose)
{
    KeptRandomState kept;
    OrvanEngine::Random::InitState(11);
    Character& hero = Make("Hero 0", Vector3(0, 0, 0), true);
    FacedModel faced;
    const Ref<CharacterView> view = faced.model->AddComponent<CharacterView>();
    view->Setup(&hero, true);
    const float step = 0.01f;
    // Two blinks: each closes after a wait of 2 to 3.5 s and opens 0.08 s later, the third
    // material the face's first meanwhile (the lids: no face has a closed-eyes material). The
    // second opens to the copy the eyes were given after the first, as a menu's copies are.
    float t = 0, openedAt = 0;
    for (int blink = 0; blink < 2; ++blink)
    {
        while (!view->get_EyesClosed() && t < 10)
        {
            view->StepBlink(step);
            t += step;
        }
        ASSERT_TRUE(view->get_EyesClosed()) << "blink " << blink;
        EXPECT_GE(t - openedAt, CharacterView::kBlinkWaitMin - step) << "blink " << blink;
        EXPECT_LE(t - openedAt, CharacterView::kBlinkWaitMax + step) << "blink " << blink;
        EXPECT_EQ(faced.Third(), faced.Slot(0));
        const float closedAt = t;
        while (view->get_EyesClosed() && t < 10)
        {
            view->StepBlink(step);
            t += step;
        }
        EXPECT_NEAR(t - closedAt, CharacterView::kBlinkClosedSeconds, 1.5f * step) << "blink " << blink;
        EXPECT_EQ(faced.Third(), faced.eyes) << "blink " << blink;
        openedAt = t;
        if (blink == 0)
            faced.SwapEyes();
    }
    // At the pause's time scale the frames bring next to no game time: no blink for ages.
    for (int i = 0; i < 1000; ++i)
        view->StepBlink(step * 0.001f);
    EXPECT_FALSE(view->get_EyesClosed());

    // The fall closes the eyes and a reset opens them, in a menu's picture too; another's fall does not.
    Character& other = Make("Unit 1", Vector3(1, 0, 0), false);
    view->OnDefeated(&other, nullptr, false, SkillKind{});
    EXPECT_FALSE(view->get_EyesClosed());
    view->OnDefeated(&hero, &other, false, SkillKind{});
    EXPECT_TRUE(view->get_EyesClosed());
    view->OnReset(&hero, false);
    EXPECT_EQ(faced.Third(), faced.eyes);
    // Unbound with its eyes shut, the model is given back with them open.
    view->OnDefeated(&hero, &other, false, SkillKind{});
    view->Unbind();
    EXPECT_FALSE(view->get_EyesClosed());
    EXPECT_EQ(faced.Third(), faced.eyes);

    // A face of two materials has no eyes: an error names the model, nothing blinks.
    FacedModel flat(2);
    const Ref<CharacterView> flatView = flat.model->AddComponent<CharacterView>();
    flatView->set_ModelKey("Characters/flat");
    flatView->Setup(&hero, true);
    OrvanEngine::scripttest::ScriptLogCapture log;
    for (int i = 0; i < 400; ++i)
        flatView->StepBlink(step);
    EXPECT_FALSE(flatView->get_EyesClosed());
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Character view: the face of Characters/flat has 2 materials, the eyes are the third");
}

TEST_F(SceneViewWorld, AShownViewStartsItsAnimatorsOverEachTimeUnlessItIsAHerosThatIsNoCompanion)
{
    EventHubInPlace hub;
    OrvanEngine::scripttest::ScriptLogCapture quiet;
    struct Case
    {
        bool hero, companion;
        int32_t starts;
    };
    for (const Case& c : std::vector<Case>{{false, false, 1}, {true, false, 0}, {true, true, 1}})
    {
        Character& character = Make("Unit", Vector3(0, 0, 0), c.hero);
        character.IsCompanion = c.companion;
        const Ref<GameObject> model = OrvanEngine::New<GameObject>("Model");
        const Ref<Hud::CombatFeedbackView> feedback = model->AddComponent<Hud::CombatFeedbackView>();
        const Ref<CharacterView> view = model->AddComponent<CharacterView>();
        view->Setup(&character, false);
        view->SetVisible(true);
        EXPECT_EQ(feedback->get_ReinitializeCount(), c.starts) << "hero " << c.hero << " companion " << c.companion;
        // Each showing starts them over again; hiding does not. (This world makes no animators:
        // the player's fight checks the count each start finds.)
        view->SetVisible(false);
        EXPECT_EQ(feedback->get_ReinitializeCount(), c.starts);
        view->SetVisible(true);
        EXPECT_EQ(feedback->get_ReinitializeCount(), 2 * c.starts);
    }
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
// Points of a view: on its centre's height, spread along world x and z within that view's
// own extents, from a stream of draws of their own (two streams play the same points, and the
// game's random state is left as it was); without a scene camera, the provider's own place.
TEST_F(SceneViewWorld, ACameraViewPointLiesInItsOwnViewAndLeavesTheGamesDrawsAlone)
{
    using View = CameraViewPointProvider::ViewRect;
    const View small{Vector3(1, -4, 6), 2.0f, 3.0f}, wide{Vector3(1, -9, 12), 8.0f, 12.0f};
    OrvanEngine::Random::InitState(5);
    const OrvanEngine::Random::State before = OrvanEngine::Random::get_state();
    CameraViewPointProvider::Draws a, b, c;
    float smallSpread = 0, wideSpread = 0;
    for (int i = 0; i < 200; ++i)
        for (const View* view : {&small, &wide})
        {
            const Vector3 p = a.Pick(*view);
            EXPECT_EQ(p.y, view->centre.y);
            EXPECT_LE(std::abs(p.x - view->centre.x), view->width / 2);
            EXPECT_LE(std::abs(p.z - view->centre.z), view->height / 2);
            (view == &small ? smallSpread : wideSpread) = std::max(view == &small ? smallSpread : wideSpread, std::abs(p.x - view->centre.x));
            ExpectViewNear(b.Pick(*view), p, 0.0f);
        }
    EXPECT_GT(smallSpread, small.width / 4);
    EXPECT_GT(wideSpread, small.width / 2) << "the wide view spreads its points wider";
    const Vector3 first = c.Pick(small), second = c.Pick(small);
    EXPECT_FALSE(first.x == second.x && first.z == second.z) << "each pick draws anew";
    const OrvanEngine::Random::State after = OrvanEngine::Random::get_state();
    EXPECT_TRUE(before.s0 == after.s0 && before.s1 == after.s1 && before.s2 == after.s2 && before.s3 == after.s3) << "the game's random state is as it was";
}

TEST_F(SceneViewWorld, ACameraViewPointWithoutASceneCameraIsTheProvidersOwnPlace)
{
    const Ref<CameraViewPointProvider> point = OrvanEngine::New<GameObject>("Near")->AddComponent<CameraViewPointProvider>();
    point->depth = 2;
    point->get_transform()->set_position(Vector3(3, 4, 5));
    OrvanEngine::scripttest::ScriptLogCapture log;
    ExpectViewNear(point->GetPosition(), Vector3(3, 4, 5));
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Scene views: Near has no scene camera to pick a point of; its own place is given");
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
// A model's cloth: still until the view is set up, then moving; shown and hidden with the
// view; stopped by the pause's time scale (exactly 0.001) and started again by any other,
// a hidden view's too; gone on tier 1.
TEST_F(SceneViewWorld, ClothMovesOnceSetUpStopsAtThePausesTimeScaleAndGoesOnTierOne)
{
    OrvanEngine::scripttest::PhysicsFacingScene physics;
    OrvanEngine::scripttest::ScriptLogCapture quiet;
    // The forced low tier is a preference.
    CoreTestDevice& device = CoreTestDevice::Reset();
    Character& hero = Make("Hero 0", Vector3(0, 0, 0), true);
    const auto withCape = [] {
        const Ref<GameObject> model = OrvanEngine::New<GameObject>("Model");
        const Ref<GameObject> cape = OrvanEngine::New<GameObject>("Cape");
        cape->get_transform()->SetParent(model->get_transform(), false);
        cape->AddComponent<OrvanEngine::SkinnedMeshRenderer>();
        cape->AddComponent<OrvanEngine::Cloth>();
        return model;
    };
    const Ref<GameObject> model = withCape();
    ASSERT_TRUE(model->GetComponentInChildren<OrvanEngine::Cloth>(true));
    const Ref<CharacterView> view = model->AddComponent<CharacterView>();
    ASSERT_TRUE(view->get_Cloth());
    EXPECT_FALSE(view->get_ClothOn()) << "still until set up";
    view->Setup(&hero, true);
    EXPECT_TRUE(view->get_ClothOn());
    view->SetVisible(false);
    EXPECT_FALSE(view->get_ClothOn());
    view->SetVisible(true);
    EXPECT_TRUE(view->get_ClothOn());
    struct Case
    {
        bool changing;
        float scale;
        bool on;
    };
    for (const Case& c : std::vector<Case>{{true, 0.0011f, true}, {true, 0.001f, false}, {false, 0.001f, false}, {false, 0.0009f, true}, {false, 1.0f, true}})
    {
        if (c.changing)
            view->OnTimeScaleChanging(c.scale);
        else
            view->OnTimeScaleChanged(c.scale);
        EXPECT_EQ(view->get_ClothOn(), c.on) << (c.changing ? "changing to " : "changed to ") << c.scale;
    }
    view->OnTimeScaleChanging(0.001f);
    view->SetVisible(false);
    EXPECT_FALSE(view->get_ClothOn());
    view->OnTimeScaleChanged(1.0f);
    EXPECT_TRUE(view->get_ClothOn()) << "the time running again starts a hidden view's cloth too";
    view->OnTimeScaleChanging(0.001f);
    EXPECT_FALSE(view->get_ClothOn()) << "hidden or not, the pause stops it";

    for (const bool forced : {false, true})
    {
        AppSettings::TierOverride = forced ? 3 : 1;
        device.intPrefs[Core::AppBootstrap::kLowTierKey] = forced ? 1 : 0;
        const Ref<GameObject> low = withCape();
        const Ref<CharacterView> lowView = low->AddComponent<CharacterView>();
        EXPECT_FALSE(lowView->get_Cloth()) << (forced ? "no cloth on the forced low tier" : "no cloth on tier 1");
        lowView->Setup(&hero, true);
        lowView->OnTimeScaleChanged(1.0f);
        EXPECT_FALSE(lowView->get_ClothOn());
    }
    AppSettings::TierOverride = 3;
    device.intPrefs.clear();
}
} // namespace
} // namespace Game::test
