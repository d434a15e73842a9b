// View presets: a key resolves once to the camera's authored preset (or to one that keeps the
// camera), applying eases the zoom to the preset's field of view and makes it the default the
// follow controller widens around, an unusable authored field of view is refused, and
// applying with no preset set moves nothing. The transition hands its camera move out to be
// waited on; the floor view binder shows each floor entered in the floor's own preset.
#include <gtest/gtest.h>

#include <optional>

#include <cmath>
#include <limits>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Hud/CharacterViews/ViewPresetController.h"
#include "Game/Tutorials/ScreenSupport.h"
#include "Game/Screens/Widgets/CameraFovAnimator.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

struct ViewPresetWorld : GameWorld
{
    Ref<OrvanEngine::GameObject> go;
    Ref<OrvanEngine::Camera> camera;
    Ref<CameraFovAnimator> zoom;
    Ref<Hud::ViewPresetTable> table;

    void SetUp() override
    {
        GameWorld::SetUp();
        go = OrvanEngine::New<OrvanEngine::GameObject>("SceneCamera");
        camera = go->AddComponent<OrvanEngine::Camera>();
        camera->set_fieldOfView(60);
        zoom = go->AddComponent<CameraFovAnimator>();
        table = go->AddComponent<Hud::ViewPresetTable>();
        table->presets = OrvanEngine::New<OrvanEngine::Array<Ref<Hud::ViewPreset>>>(3);
        (*table->presets)[0] = Preset("boss_view", 72, 2);
        (*table->presets)[1] = Preset("floor_view", 60, 0);
        (*table->presets)[2] = Preset("broken", std::numeric_limits<float>::quiet_NaN(), 1);
    }
    void TearDown() override
    {
        OrvanEngine::Object::DestroyImmediate(go);
        GameWorld::TearDown();
    }
    static Ref<Hud::ViewPreset> Preset(const char* key, float fov, int32_t mode)
    {
        const Ref<Hud::ViewPreset> p = OrvanEngine::New<Hud::ViewPreset>();
        p->key = OrvanEngine::MakeString(key);
        p->fieldOfView = fov;
        p->effectsMode = mode;
        p->hudY = 0.25f;
        return p;
    }
    Hud::ViewPresetController Controller()
    {
        return Hud::ViewPresetController([this] { return go; });
    }
};

TEST_F(ViewPresetWorld, AKeyResolvesOnceToTheAuthoredPresetOrToOneThatKeepsTheCamera)
{
    Hud::ViewPresetController presets = Controller();
    EXPECT_FALSE(presets.FindPreset(""));
    const std::shared_ptr<void> boss = presets.FindPreset("boss_view");
    ASSERT_TRUE(boss);
    EXPECT_EQ(presets.FindPreset("boss_view"), boss);
    EXPECT_FLOAT_EQ(static_cast<Hud::ViewPresetValues*>(boss.get())->fieldOfView, 72);
    const std::shared_ptr<void> crypt = presets.FindPreset("crypt");
    ASSERT_TRUE(crypt);
    EXPECT_NE(crypt, boss);
    presets.SetTarget(crypt);
    presets.Apply(0);
    EXPECT_EQ(presets.ActiveKey(), "crypt");
    EXPECT_FLOAT_EQ(camera->get_fieldOfView(), 60) << "a preset the table lacks keeps the camera";
    EXPECT_FLOAT_EQ(zoom->get_DefaultFov(), 60);
}

TEST_F(ViewPresetWorld, ApplyingFramesTheCameraAndHoldsTheEffectsModeAndHudRect)
{
    Hud::ViewPresetController presets = Controller();
    OrvanEngine::scripttest::ScriptLogCapture log;
    presets.SetTarget(presets.FindPreset("boss_view"));
    EXPECT_FALSE(presets.GetActive()) << "set, not yet applied";
    presets.Apply(0);
    EXPECT_FLOAT_EQ(camera->get_fieldOfView(), 72) << "no time: at once";
    EXPECT_FLOAT_EQ(zoom->get_DefaultFov(), 72) << "the follow controller widens around it";
    EXPECT_EQ(presets.get_EffectsMode(), 2);
    EXPECT_FLOAT_EQ(presets.get_HudRect().y, 0.25f);
    presets.SetTarget(presets.FindPreset("floor_view"));
    presets.Apply(1.0f);
    EXPECT_TRUE(zoom->get_IsAnimating()) << "eased over the second";
    EXPECT_FLOAT_EQ(zoom->get_DefaultFov(), 60);
    EXPECT_EQ(presets.get_EffectsMode(), 0);
    const std::vector<std::string> m = log.Messages();
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[0], "View presets: \"boss_view\" applied over 0 s");
    EXPECT_EQ(m[1], "View presets: \"floor_view\" applied over 1 s");
}

TEST_F(ViewPresetWorld, AnUnusableFieldOfViewAndApplyingWithNoPresetMoveNothing)
{
    Hud::ViewPresetController presets = Controller();
    OrvanEngine::scripttest::ScriptLogCapture log;
    presets.Apply(1.0f);
    EXPECT_FALSE(presets.GetActive());
    presets.SetTarget(presets.FindPreset("broken"));
    presets.Apply(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(camera->get_fieldOfView(), 60) << "NaN never reaches the camera";
    EXPECT_EQ(presets.get_EffectsMode(), 1) << "the rest of the preset still applies";
    EXPECT_TRUE(log.ExpectMessages({"View presets: none applied: no preset was set",
                                    "View presets: \"broken\" has an unusable field of view; it keeps the camera's",
                                    "View presets: \"broken\" applied over 0 s"}));
    for (float fov : {0.5f, 180.0f, -60.0f, std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(Hud::ViewPresetController::IsUsableFov(fov)) << fov;
    for (float fov : {1.0f, 60.0f, 179.0f})
        EXPECT_TRUE(Hud::ViewPresetController::IsUsableFov(fov)) << fov;
}

// The transition applies the preset on its first step and hands out the camera's move (none at
// once), then ends; without a target it ends at once, moving nothing.
TEST_F(ViewPresetWorld, ATransitionAppliesOnItsFirstStepHandsOutTheCamerasMoveAndEndsOnTheNext)
{
    Hud::ViewPresetController presets = Controller();
    OrvanEngine::scripttest::ScriptLogCapture log;
    presets.SetTarget(presets.FindPreset("boss_view"));
    OrvanEngine::Enumerator eased = presets.CreateTransition(1.0f);
    EXPECT_FALSE(presets.GetActive()) << "nothing before its first step";
    ASSERT_TRUE(eased->MoveNext());
    EXPECT_EQ(presets.ActiveKey(), "boss_view");
    EXPECT_EQ(presets.get_EffectsMode(), 2);
    EXPECT_FLOAT_EQ(presets.get_HudRect().y, 0.25f);
    EXPECT_TRUE(eased->get_Current().As<OrvanEngine::Coroutine>()) << "the move to wait on";
    EXPECT_TRUE(zoom->get_IsAnimating());
    EXPECT_FALSE(eased->MoveNext());

    presets.SetTarget(presets.FindPreset("floor_view"));
    OrvanEngine::Enumerator atOnce = presets.CreateTransition(0.0f);
    ASSERT_TRUE(atOnce->MoveNext());
    EXPECT_FALSE(atOnce->get_Current()) << "no time: nothing to wait on";
    EXPECT_FLOAT_EQ(camera->get_fieldOfView(), 60);
    EXPECT_FALSE(atOnce->MoveNext());

    Hud::ViewPresetController unset = Controller();
    OrvanEngine::Enumerator none = unset.CreateTransition(1.0f);
    EXPECT_FALSE(none->MoveNext());
    EXPECT_FALSE(unset.GetActive());
    std::vector<std::string> lines;
    for (const std::string& m : log.Messages())
        if (m.rfind("View presets: ", 0) == 0)
            lines.push_back(m);
    EXPECT_EQ(lines, (std::vector<std::string>{"View presets: \"boss_view\" applied over 1 s", "View presets: \"floor_view\" applied over 0 s",
                                               "View presets: none applied: no preset was set"}));
}

// A floor entered shows its own preset at once (HUD rectangle, camera, effects); entered again
// (its intro done) only the effects change; a mode floor, or one without a preset, changes nothing.
TEST_F(ViewPresetWorld, TheFloorViewBinderShowsEachFloorEnteredInItsOwnPresetAndAFloorEnteredAgainOnlyInItsEffects)
{
    auto hub = std::make_shared<GameSignalHub>();
    ServiceRegistry::set_Events(hub);
    struct Case
    {
        const char* what;
        FloorKind kind;
        const char* preset;
        bool again;
        const char* active;   // empty: none made active
        float fov;
        int32_t effects;
        float hudY;
    };
    const Case cases[] = {
        {"a first entry", FloorKind::Numbered, "boss_view", false, "boss_view", 72, 2, 0.25f},
        {"entered again", FloorKind::Numbered, "boss_view", true, "boss_view", 60, 2, 0},
        {"a mode floor", FloorKind::Special, "boss_view", false, "", 60, 0, 0},
        {"no preset of its own", FloorKind::Numbered, "", false, "", 60, 0, 0},
    };
    for (const Case& c : cases)
    {
        auto presets = std::make_shared<Hud::ViewPresetController>([this] { return go; });
        camera->set_fieldOfView(60);
        FloorViewBinder binder(presets);
        auto definition = std::make_shared<FloorDefinition>();
        definition->Kind = c.kind;
        FloorState floor;
        floor.definition = definition;
        floor.floorNumber = 3;
        floor.viewPreset = c.preset;
        floor.reentered = c.again;
        hub->RaiseFloorEntered(&floor);
        EXPECT_EQ(presets->ActiveKey(), c.active) << c.what;
        EXPECT_FLOAT_EQ(camera->get_fieldOfView(), c.fov) << c.what;
        EXPECT_EQ(presets->get_EffectsMode(), c.effects) << c.what;
        EXPECT_FLOAT_EQ(presets->get_HudRect().y, c.hudY) << c.what;
    }
    // Disposed, the binder hears no further entry.
    auto presets = std::make_shared<Hud::ViewPresetController>([this] { return go; });
    {
        FloorViewBinder binder(presets);
        binder.Dispose();
        FloorState floor;
        floor.definition = std::make_shared<FloorDefinition>();
        floor.viewPreset = "boss_view";
        hub->RaiseFloorEntered(&floor);
    }
    EXPECT_FALSE(presets->GetActive());
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
}

// A hub that counts the calls reaching its events.
struct CountingFloorHub : GameSignalHub
{
    int touched = 0;

protected:
    GameEventChains& EventChains() override
    {
        ++touched;
        return GameSignalHub::EventChains();
    }
};

// A restart puts a new hub where the old one was: a binder made on the old hub leaves the new
// one alone as it goes, and one made after listens to the new hub until it goes.
TEST_F(ViewPresetWorld, AFloorViewBinderTakesNoNewHubAtItsOldHubsAddressForItsOwn)
{
    std::optional<CountingFloorHub> slot;
    const auto putHub = [&slot] {
        slot.reset();
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(&slot.emplace(), [](IGameEvents*) {}));
        return static_cast<const void*>(&*slot);
    };
    auto presets = std::make_shared<Hud::ViewPresetController>([this] { return go; });
    auto definition = std::make_shared<FloorDefinition>();
    definition->Kind = FloorKind::Numbered;
    FloorState floor;
    floor.definition = definition;
    floor.viewPreset = "boss_view";
    {
        const void* first = putHub();
        FloorViewBinder old(presets);
        EXPECT_EQ(putHub(), first) << "the new hub sits where the old one was";
        const int before = slot->touched;
        old.Dispose();
        EXPECT_EQ(slot->touched, before) << "the old binder never listened to the new hub";
        FloorViewBinder joined(presets);
        slot->RaiseFloorEntered(&floor);
        EXPECT_EQ(presets->ActiveKey(), "boss_view");
        joined.Dispose();
        floor.viewPreset = "other_view";
        slot->RaiseFloorEntered(&floor);
        EXPECT_EQ(presets->ActiveKey(), "boss_view") << "gone, it hears no entry";
    }
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
}
} // namespace
} // namespace Game::test
