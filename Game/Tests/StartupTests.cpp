// The game's start-up as the first scene runs it: the app bootstrap registers
// the core hub, creates the gameplay and menu-side bootstraps one after the
// other, and the hubs and the goal keeper are live when the start-up is over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/CoreEvents.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/Goals.h"
#include "Game/Events/UiEvents.h"
#include "Game/Tests/GameTestWorld.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
struct GameStartup : GameWorld
{
    void TearDown() override
    {
        for (auto& o : objects)
            if (o)
                OrvanEngine::Object::DestroyImmediate(o);
        ServiceRegistry::ClearEvents();
        ServiceRegistry::ClearServices();
        Ui::ServiceRegistry::set_Events(nullptr);
        Core::ServiceRegistry::set_Events(nullptr);
        Core::ServiceRegistry::ClearAppBootstrap();
        GameWorld::TearDown();
    }
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> objects;
};
} // namespace

TEST_F(GameStartup, TheFirstScenesBootstrapLeavesEveryHubAndTheGoalKeeperLive)
{
    using OrvanEngine::New;
    using OrvanEngine::Ref;
    using OrvanEngine::ToUTF8;
    using EngineObject = OrvanEngine::GameObject;
    LogCapture log;
    Ref<EngineObject> app = New<EngineObject>("App");
    objects.push_back(app);
    Ref<Core::AppBootstrap> bootstrap = app->AddComponent<Core::AppBootstrap>();
    EXPECT_EQ(ServiceRegistry::get_Events(), nullptr) << "nothing before the start";
    for (int frame = 0; frame < 6; ++frame)
        Frame();

    ASSERT_EQ(bootstrap->CreatedHosts().size(), 2u);
    Ref<EngineObject> gameplay = bootstrap->CreatedHosts()[0]->get_gameObject();
    objects.push_back(gameplay);
    objects.push_back(bootstrap->CreatedHosts()[1]->get_gameObject());
    EXPECT_EQ(ToUTF8(gameplay->get_name()), "Game.GameBootstrap");
    EXPECT_EQ(ToUTF8(bootstrap->CreatedHosts()[1]->get_gameObject()->get_name()), "Ui.UiBootstrap");
    EXPECT_FALSE(gameplay->get_transform()->get_parent()) << "at the scene root";
    EXPECT_EQ(Core::ServiceRegistry::get_AppBootstrap(), static_cast<Core::IAppBootstrap*>(bootstrap.Get()));

    // The gameplay hub is a component under the gameplay bootstrap.
    IGameEvents* events = ServiceRegistry::get_Events();
    ASSERT_NE(events, nullptr);
    Ref<GameEventHub> hub = gameplay->GetComponentInChildren<GameEventHub>();
    ASSERT_TRUE(hub);
    EXPECT_EQ(static_cast<IGameEvents*>(hub.Get()), events);
    EXPECT_EQ(ToUTF8(hub->get_gameObject()->get_name()), "Game.GameEventHub");
    EXPECT_EQ(hub->get_transform()->get_parent(), gameplay->get_transform());

    // The goal keeper, made in a later set-up step, is subscribed.
    GoalList list(2);
    auto goal = std::make_shared<Goal>();
    goal->set_Owner(&list);
    events->RaiseGoalCompleted(nullptr, goal.get(), true);
    EXPECT_EQ(list.CompletedCount, 1);

    // The core back request reaches the menu side's back key through the app bootstrap, once.
    ASSERT_NE(Ui::ServiceRegistry::get_Events(), nullptr);
    ASSERT_NE(Core::ServiceRegistry::get_Events(), nullptr);
    int backPressed = 0;
    Ui::ServiceRegistry::get_Events()->add_BackPressed(UiEvent017Handler::Lambda([&] { ++backPressed; }));
    bootstrap->OnStartupComplete();   // again: still one subscription
    Core::ServiceRegistry::get_Events()->RaiseBackRequested();
    EXPECT_EQ(backPressed, 1);

    EXPECT_EQ(MessagesWith(log, "Game start-up:"),
              std::vector<std::string>{"Game start-up: gameplay, menu-side and core event hubs registered, 2 bootstraps set up"});

    // The gameplay teardown keeps the hub and its chains.
    gameplay->GetComponent<GameBootstrap>()->TeardownServices();
    EXPECT_EQ(ServiceRegistry::get_Events(), events);
    EXPECT_FALSE(ServiceRegistry::get_Bootstrap());
    events->RaiseGoalCompleted(nullptr, goal.get(), true);
    EXPECT_EQ(list.CompletedCount, 1) << "the goal keeper went with the teardown";
}
} // namespace Game::test
