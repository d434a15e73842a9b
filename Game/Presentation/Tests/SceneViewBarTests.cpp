// Health bars over the fighters and the views a left floor gives back, in the headless
// world: characters with bare movers and a fixed maximum health, a bar built by hand the
// way its prefab is (three groups, each a slider), a scene camera looking down +z.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Presentation/Animation/AnimatedValues.h"
#include "Game/Presentation/SceneViews/FloatingHealthBar.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "UILibrary/Controls/Slider.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

// A fighter whose maximum health is fixed, so the bar's ratio is known.
struct BarFighter : Character
{
    double max = 100;
    double GetMaxHealth(bool) override { return max; }
};

struct SceneViewBarWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<SceneViewManager> manager;
    std::vector<std::shared_ptr<BarFighter>> fighters;

    void SetUp() override
    {
        GameWorld::SetUp();
        AppSettings::TierOverride = 3;
        ServiceRegistry::set_Game(model);
        model->player = std::make_shared<Player>();
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Fight);
        model->currentFloor->battlefield = std::make_shared<Battlefield>();
        OrvanEngine::scripttest::ScriptLogCapture quiet;
        manager = SceneViewManager::Create(nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, manager);
    }
    void TearDown() override
    {
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
        Ui::ServiceRegistry::SetObject(Ui::UiService::SceneViews, nullptr);
        ServiceRegistry::set_Game(nullptr);
        fighters.clear();
        AppSettings::TierOverride = 0;
        GameWorld::TearDown();
    }
    BarFighter& Make(const char* name, Vector3 at, bool hero, bool party)
    {
        auto c = std::make_shared<BarFighter>();
        c->Name = name;
        c->IsHero = hero;
        c->Health = 100;
        const Ref<GameObject> body = OrvanEngine::New<GameObject>(name);
        body->get_transform()->set_position(at);
        c->Mover = body->AddComponent<CharacterMover>();
        c->Mover->set_Character(c.get());
        (party ? model->characters : model->currentFloor->battlefield->characters).push_back(c);
        fighters.push_back(c);
        return *c;
    }
    // The prefab's shape: a root rect with the bar, three groups each carrying a slider
    // whose fill is its child.
    static Ref<FloatingHealthBar> MakeBar(const Ref<OrvanEngine::RectTransform>& parent)
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>("Bar");
        const Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
        rect->SetParent(parent, false);
        const Ref<FloatingHealthBar> bar = go->AddComponent<FloatingHealthBar>();
        Ref<GameObject>* groups[] = {&bar->HeroGroup, &bar->OrdinaryGroup, &bar->EliteGroup};
        Ref<AnimatedSlider>* sliders[] = {&bar->HeroSlider, &bar->OrdinarySlider, &bar->EliteSlider};
        for (int i = 0; i < 3; ++i)
        {
            const Ref<GameObject> group = OrvanEngine::New<GameObject>("Group");
            group->AddComponent<OrvanEngine::RectTransform>()->SetParent(rect, false);
            const Ref<GameObject> fill = OrvanEngine::New<GameObject>("Fill");
            const Ref<OrvanEngine::RectTransform> fillRect = fill->AddComponent<OrvanEngine::RectTransform>();
            fillRect->SetParent(group->get_transform(), false);
            group->AddComponent<OrvanEngine::UI::Slider>()->set_fillRect(fillRect);
            *groups[i] = group;
            *sliders[i] = group->AddComponent<AnimatedSlider>();
        }
        bar->Awake();
        return bar;
    }
    // A scene camera at the origin looking down +z, switched on as a floor does.
    Ref<SceneCamera> MakeCamera()
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>("SceneCamera");
        OrvanEngine::New<GameObject>("BackgroundCamera")->AddComponent<BackgroundCamera>()->get_transform()->SetParent(go->get_transform(), false);
        go->AddComponent<OrvanEngine::Camera>();
        const Ref<SceneCamera> camera = go->AddComponent<SceneCamera>();
        camera->get_Camera()->set_enabled(true);
        return camera;
    }
};

TEST(FloatingHealthBarRatio, ClampsHealthOverItsMaximumAndShowsNothingForABrokenMaximum)
{
    struct Case
    {
        double health, max;
        float ratio;
    };
    for (const Case& c : std::vector<Case>{{50, 100, 0.5f}, {150, 100, 1}, {-5, 100, 0}, {10, 0, 0}, {10, -3, 0}, {NAN, 100, 0}, {10, NAN, 0}})
    {
        BarFighter f;
        f.Health = c.health;
        f.max = c.max;
        EXPECT_FLOAT_EQ(FloatingHealthBar::HealthRatio(f), c.ratio) << c.health << " of " << c.max;
    }
}

TEST(FloatingHealthBarStyle, AHeroThatIsAlsoEliteShowsTheHeroStyle)
{
    struct Case
    {
        bool hero;
        CharacterCategory category;
        FloatingHealthBar::Style style;
    };
    for (const Case& c : std::vector<Case>{{true, CharacterCategory::Elite, FloatingHealthBar::Style::Hero},
                                           {false, CharacterCategory::Elite, FloatingHealthBar::Style::Elite},
                                           {false, CharacterCategory::Boss, FloatingHealthBar::Style::Elite},
                                           {false, CharacterCategory::Beast, FloatingHealthBar::Style::Ordinary}})
    {
        Character character;
        character.IsHero = c.hero;
        character.Prototype = std::make_shared<CharacterPrototype>();
        character.Prototype->Category = c.category;
        EXPECT_EQ(FloatingHealthBar::StyleOf(character), c.style) << static_cast<int>(c.category);
    }
    EXPECT_EQ(FloatingHealthBar::StyleOf(Character()), FloatingHealthBar::Style::Ordinary) << "no prototype";
}

TEST_F(SceneViewBarWorld, ABarFollowsItsCharactersViewOnScreenAndHidesWithoutAViewOrOnceDown)
{
    const Ref<SceneCamera> camera = MakeCamera();
    manager->set_SceneCameraForTest(camera);
    const Ref<GameObject> root = OrvanEngine::New<GameObject>("Bars");
    const Ref<OrvanEngine::RectTransform> rootRect = root->AddComponent<OrvanEngine::RectTransform>();
    const Ref<FloatingHealthBar> bar = MakeBar(rootRect);
    BarFighter& rat = Make("Unit 1", Vector3(1, 0, 10), false, false);
    rat.Health = 40;

    bar->Setup(nullptr, &rat);
    EXPECT_EQ(bar->get_Style(), FloatingHealthBar::Style::Ordinary);
    EXPECT_TRUE(bar->OrdinaryGroup->get_activeSelf());
    EXPECT_FALSE(bar->HeroGroup->get_activeSelf());
    EXPECT_FALSE(bar->EliteGroup->get_activeSelf());
    EXPECT_FLOAT_EQ(bar->get_ActiveSlider()->get_Value(), 0.4f);

    // No view yet: hidden, the character not read.
    bar->LateUpdate();
    EXPECT_FALSE(bar->get_IsShown());
    EXPECT_FALSE(bar->OrdinaryGroup->get_activeSelf());

    manager->ShowCharacter(&rat);
    manager->LateUpdate();
    bar->LateUpdate();
    ASSERT_TRUE(bar->get_IsShown());
    // Where the camera maps the model's root plus the bar's offset, in the root's own plane.
    const Vector3 screen = camera->get_Camera()->WorldToScreenPoint(Vector3(1, ViewLayout::barOffsetY, 10));
    OrvanEngine::Vector2 local;
    ASSERT_TRUE(OrvanEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rootRect, OrvanEngine::Vector2(screen.x, screen.y), nullptr, local));
    EXPECT_NEAR(bar->get_transform()->get_localPosition().x, local.x, 1e-3f);
    EXPECT_NEAR(bar->get_transform()->get_localPosition().y, local.y, 1e-3f);

    // A drop eases down over the falling time, a rise up over the rising time.
    rat.Health = 10;
    bar->UpdateHealth(false);
    EXPECT_TRUE(bar->get_ActiveSlider()->get_IsAnimating());
    EXPECT_FLOAT_EQ(bar->get_ActiveSlider()->get_TargetValue(), 0.1f);
    rat.Health = 250;
    bar->UpdateHealth(true);
    EXPECT_FLOAT_EQ(bar->get_ActiveSlider()->get_Value(), 1.0f) << "health over the maximum shows a full bar";

    // Down: hidden; behind the camera: hidden.
    rat.IsDead = true;
    bar->LateUpdate();
    EXPECT_FALSE(bar->get_IsShown());
    rat.IsDead = false;
    rat.Mover->get_transform()->set_position(Vector3(0, 0, -10));
    manager->LateUpdate();
    bar->LateUpdate();
    EXPECT_FALSE(bar->get_IsShown());

    // The view gone with the character: hidden again; released, the bar reads nobody.
    rat.Mover->get_transform()->set_position(Vector3(1, 0, 10));
    manager->RemoveView(&rat);
    bar->LateUpdate();
    EXPECT_FALSE(bar->get_IsShown());
    bar->Release();
    EXPECT_EQ(bar->get_Character(), nullptr);
    bar->LateUpdate();
    EXPECT_FALSE(bar->get_IsShown());
}

TEST_F(SceneViewBarWorld, LeavingAFloorGivesBackTheViewsOfEveryoneButThePartyUnlessTheFloorIsKept)
{
    BarFighter& hero = Make("Hero 0", Vector3(0, 0, 0), true, true);
    BarFighter& rat = Make("Unit 1", Vector3(2, 0, 3), false, false);
    BarFighter& fallen = Make("Unit 2", Vector3(4, 0, 3), false, false);
    for (Character* c : {static_cast<Character*>(&hero), static_cast<Character*>(&rat), static_cast<Character*>(&fallen)})
        manager->ShowCharacter(c);
    ASSERT_EQ(manager->get_ViewCount(), 3);
    // Still waiting for its removal when the floor goes: no removal event comes for it.
    fallen.IsDead = true;

    model->currentFloor->keep = 1;
    manager->ReleaseFloorPool(model->currentFloor.get());
    EXPECT_EQ(manager->get_ViewCount(), 3) << "a kept floor keeps its views";

    model->currentFloor->keep = 0;
    OrvanEngine::scripttest::ScriptLogCapture log;
    manager->ReleaseFloorPool(model->currentFloor.get());
    EXPECT_EQ(manager->get_ViewCount(), 1);
    EXPECT_TRUE(manager->GetCharacterView(&hero));
    EXPECT_FALSE(manager->GetCharacterView(&rat));
    EXPECT_FALSE(manager->GetCharacterView(&fallen));
    // The next floor's newcomer takes a pooled view, not a second one beside a stale one.
    BarFighter& next = Make("Unit 3", Vector3(1, 0, 1), false, false);
    manager->ShowCharacter(&next);
    EXPECT_EQ(manager->get_ViewCount(), 2);
}
TEST_F(SceneViewBarWorld, OnlyTheHerosBarInTheFightAndTheBarOfWhomItTargetsAreShown)
{
    const std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    ServiceRegistry::set_Events(hub);
    manager->set_SceneCameraForTest(MakeCamera());
    const Ref<GameObject> canvas = OrvanEngine::New<GameObject>("HealthBars");
    const Ref<OrvanEngine::RectTransform> canvasRect = canvas->AddComponent<OrvanEngine::RectTransform>();
    Ref<FloatingHealthBars> owner;
    {
        OrvanEngine::scripttest::ScriptLogCapture quiet; // no bar prefab among the test's resources
        owner = canvas->AddComponent<FloatingHealthBars>();
    }
    const Ref<FloatingHealthBar> prefab = MakeBar(canvasRect);
    prefab->get_gameObject()->SetActive(false);
    owner->set_Prefab(prefab->get_gameObject());

    BarFighter& hero = Make("Hero 0", Vector3(0, 0, 8), true, true);
    model->player->characters.push_back(model->characters.back());
    BarFighter& rat = Make("Unit 1", Vector3(1, 0, 10), false, false);
    BarFighter& bat = Make("Unit 2", Vector3(-1, 0, 10), false, false);
    for (Character* c : {static_cast<Character*>(&hero), static_cast<Character*>(&rat), static_cast<Character*>(&bat)})
    {
        manager->ShowCharacter(c);
        hub->RaiseCharacterSpawned(c);
    }
    manager->LateUpdate();
    ASSERT_EQ(owner->get_BarCount(), 3);
    // Which of hero, rat and bat show their bars after a frame.
    const auto shown = [&] {
        std::string s;
        for (Character* c : {static_cast<Character*>(&hero), static_cast<Character*>(&rat), static_cast<Character*>(&bat)})
        {
            const Ref<FloatingHealthBar> bar = owner->GetBar(c);
            if (bar)
                bar->LateUpdate();
            s += bar && bar->get_IsShown() ? "1" : "0";
        }
        return s;
    };
    EXPECT_EQ(shown(), "000") << "before the fight nobody's bar";

    hub->RaiseFloorPhaseChanging(FloorPhase::Intro, FloorPhase::Fight, 0.5f);
    EXPECT_EQ(shown(), "100");

    // The hero's new target shows its health at once.
    rat.Health = 30;
    CharacterOps::SetTarget(&hero, &rat, Vector3(1, 0, 10));
    EXPECT_EQ(shown(), "110");
    EXPECT_FLOAT_EQ(owner->GetBar(&rat)->get_ActiveSlider()->get_Value(), 0.3f);
    EXPECT_EQ(owner->get_HeroTarget(), &rat);
    // A new aim point at the same target, and someone else's target, leave the bars alone.
    CharacterOps::SetTarget(&hero, &rat, Vector3(2, 0, 10));
    CharacterOps::SetTarget(&bat, &hero, Vector3(0, 0, 8));
    EXPECT_EQ(shown(), "110");

    CharacterOps::SetTarget(&hero, &bat, Vector3(-1, 0, 10));
    EXPECT_EQ(shown(), "101") << "the target let go of hides";
    CharacterOps::SetTarget(&hero, nullptr, Vector3(0, 0, 0));
    EXPECT_EQ(shown(), "100");

    // A fallen character brought back is wanted again only as the hero's target.
    CharacterOps::SetTarget(&hero, &rat, Vector3(1, 0, 10));
    hub->RaiseCharacterDied(&rat, &hero, false, SkillKind{});
    EXPECT_FALSE(owner->GetBar(&rat));
    hub->RaiseCharacterRevived(&rat);
    hub->RaiseCharacterRevived(&bat);
    EXPECT_EQ(shown(), "110");

    // The floor's end takes the hero's bar away; leaving it, the next floor waits for its fight.
    hub->RaiseFloorPhaseChanging(FloorPhase::Fight, FloorPhase::Finish, 0.5f);
    EXPECT_EQ(shown(), "010");
    hub->RaiseFloorPhaseChanging(FloorPhase::Finish, FloorPhase::Fight, 0.5f);
    EXPECT_EQ(shown(), "110");
    hub->RaiseFloorExited(model->currentFloor.get());
    EXPECT_FALSE(owner->GetBar(&rat)) << "the floor's bars went back";
    EXPECT_EQ(shown(), "000");
    EXPECT_FALSE(owner->get_HeroShown());
}
} // namespace
} // namespace Game::test
