// The server message queue asks the message service at each game moment it knows:
// a log-in, a floor reached, a boost or challenge over, a rebirth, a new level, an
// area loaded; a lost floor, a floor result without its floor and an area load's
// start ask nothing; once unsubscribed, or with the promotions switch off, it asks nothing. (A moment whose query is still unanswered is not asked
// again: the player run buying many levels at once shows it.)
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/Messages/ServerMessages.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Tutorials/FloorRoutines.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
struct ServerMessageTriggers : GameWorld
{
};

TEST_F(ServerMessageTriggers, EachGameMomentAsksTheServiceOnceAndNoneAfterUnsubscribing)
{
    auto hub = std::make_shared<GameSignalHub>();
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
    App::ServiceRegistry::Events() = std::make_shared<App::AppEventHub>();
    const OrvanEngine::Ref<OrvanEngine::GameObject> host = OrvanEngine::New<OrvanEngine::GameObject>("host");
    App::Registry::Coroutines() = host->AddComponent<Core::CoroutineRunnerComponent>();
    ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
    auto queue = std::make_shared<App::ServerMessageQueue>();
    queue->Subscribe();
    queue->Subscribe();   // again: still one handler each
    Player player;
    auto model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    model->player->characters.push_back(std::make_shared<Character>());
    model->player->activeCharacterIndex = 0;
    ServiceRegistry::set_Game(model);
    FloorState floor;
    Battlefield field;
    field.floorState = &floor;
    struct Moment
    {
        const char* why;
        std::function<void()> raise;
    };
    const Moment moments[] = {
        {"a log-in", [] { App::ServiceRegistry::Events()->SessionStarted.Raise(); }},
        {"a floor reached", [&] { hub->RaiseFloorFinished(&field); }},
        {"a boost over", [&] { hub->RaiseBoostEnded(); }},
        {"a challenge over", [&] { hub->RaiseChallengeEnded(&player, 1, 2); }},
        {"a rebirth", [&] { hub->RaiseProgressReborn(&player, 3, 1); }},
        {"a new level", [&] { hub->RaisePlayerLevelledUp(&player, false); }},
        {"an area loaded", [&] { hub->RaiseTutorialStepReported(&player, nullptr, nullptr, TutorialRoutines::FloorTransitionRoutine::kAreaLoadEnd, 20); }},
    };
    int32_t asked = 0;
    for (const Moment& m : moments)
    {
        m.raise();
        EXPECT_EQ(queue->Queries, ++asked) << m.why;
    }
    const Moment silent[] = {
        {"an area load's start", [&] { hub->RaiseTutorialStepReported(&player, nullptr, nullptr, TutorialRoutines::FloorTransitionRoutine::kAreaLoadStart, 0); }},
        {"a floor result without its floor", [&] { hub->RaiseFloorFinished(nullptr); }},
        {"a lost floor", [&] {
             model->player->get_ActiveCharacter()->IsDead = true;
             hub->RaiseFloorFinished(&field);
             model->player->get_ActiveCharacter()->IsDead = false;
         }},
    };
    for (const Moment& m : silent)
    {
        m.raise();
        EXPECT_EQ(queue->Queries, asked) << m.why;
    }
    // Without a game server each query is answered (failed) at once, so the same moment asks again.
    App::ServiceRegistry::Events()->PlayerIdentified.Raise();
    hub->RaisePlayerLevelledUp(&player, false);
    EXPECT_EQ(queue->Queries, asked + 2) << "a log-in as another device's, a second level";
    asked += 2;
    queue->Unsubscribe();
    for (const Moment& m : moments)
        m.raise();
    EXPECT_EQ(queue->Queries, asked) << "unsubscribed, nothing is asked";
    Core::ServiceRegistry::get_Balance().PromotionsEnabled = false;
    queue->Subscribe();
    for (const Moment& m : moments)
        m.raise();
    EXPECT_EQ(queue->Queries, asked) << "promotions off, nothing is asked";
    queue->Unsubscribe();
    ConfigProvider::Current().Reset();
    App::Registry::Coroutines() = nullptr;
    OrvanEngine::Object::DestroyImmediate(host);
    App::ServiceRegistry::Events() = nullptr;
    ServiceRegistry::ClearEvents();
    ServiceRegistry::set_Game(nullptr);
}
// A moment met while the host cannot start the query (its object inactive) asked nothing,
// so it is no query in flight: the next time the same moment comes, it is asked.
TEST_F(ServerMessageTriggers, AMomentTheHostCouldNotAskIsAskedTheNextTime)
{
    App::ServiceRegistry::Events() = std::make_shared<App::AppEventHub>();
    const OrvanEngine::Ref<OrvanEngine::GameObject> host = OrvanEngine::New<OrvanEngine::GameObject>("host");
    App::Registry::Coroutines() = host->AddComponent<Core::CoroutineRunnerComponent>();
    auto queue = std::make_shared<App::ServerMessageQueue>();
    host->SetActive(false);
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        queue->Query(App::ServerMessageQueue::kLoginTrigger);
        EXPECT_EQ(queue->Queries, 0) << "an inactive host starts nothing";
        EXPECT_EQ(log.Count(), 1u) << "the engine says why";
    }
    host->SetActive(true);
    queue->Query(App::ServerMessageQueue::kLoginTrigger);
    EXPECT_EQ(queue->Queries, 1) << "not left marked as asked";
    queue->Query(App::ServerMessageQueue::kLoginTrigger);
    EXPECT_EQ(queue->Queries, 2) << "answered (failed) at once, so asked again";
    App::Registry::Coroutines() = nullptr;
    OrvanEngine::Object::DestroyImmediate(host);
    App::ServiceRegistry::Events() = nullptr;
}
// A message to show while a floor transition holds the tutorial's input (it closed every menu, so
// the main screen looks free) waits: opened then, nothing could tap it away and the transition,
// waiting for free screens, would never end. It shows once the hold ends.
TEST_F(ServerMessageTriggers, AMessageWaitsForTheSequenceHoldingInputAndShowsOnceItEnds)
{
    const OrvanEngine::Ref<OrvanEngine::GameObject> host = OrvanEngine::New<OrvanEngine::GameObject>("host");
    App::Registry::Coroutines() = host->AddComponent<Core::CoroutineRunnerComponent>();
    const OrvanEngine::Ref<OrvanEngine::GameObject> screens = OrvanEngine::New<OrvanEngine::GameObject>("Screens");
    Ui::ServiceRegistry::set_MenuManager(screens->AddComponent<MenuManager>());
    Ui::ServiceRegistry::set_Input(screens->AddComponent<Ui::InputController>());
    Ui::InputController& input = *Ui::ServiceRegistry::get_Input();
    auto queue = std::make_shared<App::ServerMessageQueue>();
    App::ServerMessageRecord record;
    record.id = "m1";
    queue->Pending.push_back(OrvanEngine::New<App::ServerMessageItem>(record));
    input.SetInputOverride(TutorialRoutines::kTutorialInputSlot, 2);
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        EXPECT_FALSE(queue->ShowNext()) << "the transition holds input";
        EXPECT_FALSE(queue->ShowNext()) << "asked again: still held, one wait";
        Frame();
        Frame();
        EXPECT_EQ(queue->Pending.size(), 1u) << "kept while held";
        input.SetInputOverride(TutorialRoutines::kTutorialInputSlot, 0);
        Frame();
        EXPECT_TRUE(queue->Pending.empty()) << "shown once the hold ends";
        const std::vector<std::string> said = log.Messages();
        EXPECT_EQ(std::count(said.begin(), said.end(), "Messages: 1 wait for the sequence holding the screen to end"), 1) << "one wait";
    }
    Ui::ServiceRegistry::set_Input(nullptr);
    Ui::ServiceRegistry::set_MenuManager(nullptr);
    App::Registry::Coroutines() = nullptr;
    OrvanEngine::Object::DestroyImmediate(screens);
    OrvanEngine::Object::DestroyImmediate(host);
}
} // namespace
} // namespace Game::test
