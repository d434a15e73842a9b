// The scene's glows: nothing is drawn until the scene views have their camera, then the glow
// shows (never on tier 1), takes tint x intensity, faces the camera and breathes on the noise
// wobble; its phase leaves the game's random stream alone.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Presentation/SceneViews/GlowSprite.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

// Provides a game model and a scene view manager that has no camera yet; a test gives it one when
// the glow is meant to start.
struct GlowWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<SceneViewManager> manager;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        ServiceRegistry::set_Game(model);
        // Collects what is logged while the manager is created. It ends with SetUp, so a test that
        // checks messages opens a capture of its own.
        OrvanEngine::scripttest::ScriptLogCapture quiet;
        manager = SceneViewManager::Create(nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, manager);
    }
    // The registries and the tier override outlive the fixture. Left as they are, the next test
    // would find this one's manager, model and tier.
    void TearDown() override
    {
        Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, nullptr);
        ServiceRegistry::set_Game(nullptr);
        AppSettings::TierOverride = 0;
        GameWorld::TearDown();
    }
    Ref<SceneCamera> GiveCamera(Vector3 at)
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>("SceneCamera");
        go->get_transform()->set_position(at);
        // The background camera is a child, and it and the Camera component exist before
        // SceneCamera is added, so anything that looks for them at that moment finds them.
        OrvanEngine::New<GameObject>("BackgroundCamera")->AddComponent<BackgroundCamera>()->get_transform()->SetParent(go->get_transform(), false);
        go->AddComponent<OrvanEngine::Camera>();
        const Ref<SceneCamera> camera = go->AddComponent<SceneCamera>();
        // The manager is how the glow learns of the camera; creating the objects alone would not
        // start it.
        manager->set_SceneCameraForTest(camera);
        return camera;
    }
    // A glow as the floor scene authors it: a disc renderer, switched off, and the component.
    static Ref<GlowSprite> MakeGlow(Vector3 at)
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>("Torch");
        go->get_transform()->set_position(at);
        const Ref<OrvanEngine::MeshRenderer> renderer = go->AddComponent<OrvanEngine::MeshRenderer>();
        renderer->set_sharedMaterial(OrvanEngine::New<OrvanEngine::Material>());
        // Off as in the authored scene, so a renderer found enabled later was switched on by the
        // glow.
        renderer->set_enabled(false);
        const Ref<GlowSprite> glow = go->AddComponent<GlowSprite>();
        glow->tint = OrvanEngine::Color(1, 0.5f, 0.25f, 1);
        glow->intensity = 0.8f;
        glow->wobbleSettings = OrvanEngine::New<NoiseWobbleSettings>();
        glow->wobbleSettings->base = 0.7f;
        glow->wobbleSettings->speed = 1.5f;
        glow->wobbleSettings->amplitude = 0.3f;
        // Called by hand once the fields are filled in, because Awake is where the wobble settings
        // are read.
        glow->Awake();
        return glow;
    }
};

TEST_F(GlowWorld, AGlowWaitsForTheSceneCameraThenShowsExceptOnTheWeakestTier)
{
    struct Case
    {
        int32_t tier;
        bool shownAtStart, shown;
    };
    // Tiers 3 and 2 show the glow and tier 1 hides it. The last row is hidden on the best tier by
    // its own shownAtStart.
    for (const Case& c : std::vector<Case>{{3, true, true}, {2, true, true}, {1, true, false}, {3, false, false}})
    {
        AppSettings::TierOverride = c.tier;
        // Takes away the camera of the previous case, so that every glow goes through the wait
        // first.
        manager->set_SceneCameraForTest(nullptr);
        const Ref<GlowSprite> glow = MakeGlow(Vector3(-5, 2, 3));
        // Set after Awake and still honoured, as the choice is made when the camera arrives.
        glow->shownAtStart = c.shownAtStart;
        glow->LateUpdate();
        EXPECT_FALSE(glow->get_IsInitialised()) << "no camera to face yet";
        EXPECT_FALSE(glow->get_IsShown()) << "the authored renderer stays off";
        GiveCamera(Vector3(0, 13.5f, -18));
        glow->LateUpdate();
        // Hidden glows are initialised as well: the tier decides on showing, not on starting.
        EXPECT_TRUE(glow->get_IsInitialised());
        EXPECT_EQ(glow->get_IsShown(), c.shown) << "tier " << c.tier << ", shown at start " << c.shownAtStart;
        EXPECT_EQ(glow->get_Billboard()->get_enabled(), c.shown);
    }
}

TEST_F(GlowWorld, AShownGlowTakesItsColourFacesTheCameraAndBreathesOnTheNoise)
{
    AppSettings::TierOverride = 3;
    const Ref<SceneCamera> camera = GiveCamera(Vector3(0, 13.5f, -18));
    const Ref<GlowSprite> glow = MakeGlow(Vector3(-5, 2, 3));
    glow->LateUpdate();
    ASSERT_TRUE(glow->get_IsShown());
    const OrvanEngine::Color colour = glow->GetComponent<OrvanEngine::Renderer>()->get_material()->get_color();
    EXPECT_NEAR(colour.r, 0.8f, 1e-5f);
    // Each channel is tint x intensity, here 0.5 x 0.8 = 0.4.
    EXPECT_NEAR(colour.g, 0.4f, 1e-5f);
    EXPECT_NEAR(colour.b, 0.2f, 1e-5f);
    // The disc's front is its -z: its forward points from the camera through it.
    const Vector3 away = (Vector3(-5, 2, 3) - Vector3(0, 13.5f, -18)).get_normalized();
    // The way from the camera to the glow is (-5, -11.5, 21), about 24.46 long, so forward.z
    // should be near 0.86. A disc turned the other way would have every sign reversed.
    const Vector3 forward = glow->get_transform()->get_forward();
    EXPECT_NEAR(forward.x, away.x, 1e-4f);
    EXPECT_NEAR(forward.y, away.y, 1e-4f);
    EXPECT_NEAR(forward.z, away.z, 1e-4f);
    const NoiseWobble& wobble = glow->get_Wobble();
    // The phase differs from glow to glow, so the test checks its range and then computes with the
    // value it reads.
    EXPECT_GE(wobble.get_Phase(), 0.0f);
    EXPECT_LT(wobble.get_Phase(), 100.0f);
    for (float t : {0.0f, 0.25f, 3.5f})
    {
        const float x = t * 1.5f + wobble.get_Phase();
        // Noise of 0.5 gives the base size of 0.7, and every 0.1 of noise above or below it
        // changes the size by 0.03. Both noise coordinates are the same x.
        EXPECT_FLOAT_EQ(wobble.At(t), 0.7f + (OrvanEngine::Mathf::PerlinNoise(x, x) - 0.5f) * 0.3f) << t;
    }
    // No frame has passed since LateUpdate, so the clock still shows the time at which the scale
    // was set.
    EXPECT_NEAR(glow->get_transform()->get_localScale().x, wobble.At(OrvanEngine::Time::get_time()), 1e-6f);
}

TEST_F(GlowWorld, AGlowsPhaseLeavesTheGamesRandomStreamWhereItWas)
{
    OrvanEngine::Random::InitState(5);
    const float first = OrvanEngine::Random::get_value();
    // Seeded again with the same number, so the next draw must equal the first one. A glow that
    // drew its phase from this stream would move it on, and a later value would come out.
    OrvanEngine::Random::InitState(5);
    MakeGlow(Vector3());
    MakeGlow(Vector3(1, 0, 0));
    EXPECT_EQ(OrvanEngine::Random::get_value(), first);
}
TEST_F(GlowWorld, AWobbleThatIsNoNumberIsRefusedWithAWarningAndTheGlowKeepsSizeOne)
{
    const Ref<GlowSprite> glow = MakeGlow(Vector3());
    // MakeGlow has already run Awake with good numbers; the second Awake below reads the changed
    // settings. Left in, a NaN would pass through the sum into the size of the glow.
    glow->wobbleSettings->amplitude = std::nanf("");
    OrvanEngine::scripttest::ScriptLogCapture log;
    glow->Awake();
    // Compares the whole log, so the warning must come once and alone. Torch is the object's name
    // from MakeGlow.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Glow: Torch has a wobble that is not a number; it keeps size 1"});
    EXPECT_FLOAT_EQ(glow->get_Wobble().At(2.0f), 1.0f);
}
} // namespace
} // namespace Game::test
