// The start binder: the first game start hands the model's player to the holder (its callback
// once), the support state and the start flag watcher, which sets the flag at the player's first
// floor entry and then stops listening; a player who has started before is not watched. A new hub
// (a restart) lets the earlier player go and listens there. Disposed, the binder leaves the
// registry and the hub; the flag survives a save. A teaser view fades its canvas out frame by
// frame before it counts as finished, at once where its time is unusable.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/ScreenSupport.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Every test gets a fresh hub and model, both registered before a binder is made, so the binder
// can look them up instead of being handed them. The tests then raise hub events by hand and read
// the outcome from the binder's holder, support and watcher and from the player's flag. Making a
// binder only publishes its link; a game-ready event has to come before a floor entry, as the
// watcher listens from then on.
struct PlayerStartWorld : GameWorld
{
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<OrvanEngine::GameObject> root;

    void SetUp() override
    {
        GameWorld::SetUp();
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        root = OrvanEngine::New<OrvanEngine::GameObject>("UiRoot");
    }
    void TearDown() override
    {
        // Clears the slot for the next test even if a test ended early. The registrations go
        // before the root and the base world, so nothing registered outlives what it refers to.
        Ui::ServiceRegistry::SetShared(Ui::UiService::PlayerStart, nullptr);
        ServiceRegistry::set_Game(nullptr);
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
        OrvanEngine::Object::DestroyImmediate(root);
        GameWorld::TearDown();
    }
    // The floor state lives on this function's stack and is passed by address, so a handler may
    // read it during the raise but must not keep the pointer.
    void EnterFloor(int32_t number)
    {
        FloorState floor;
        floor.floorNumber = number;
        hub->RaiseFloorEntered(&floor);
    }
};

TEST_F(PlayerStartWorld, TheFirstGameStartHandsThePlayerOverAndItsFirstFloorSetsTheStartFlagOnce)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    PlayerStartBinder binder(root);
    int32_t handed = 0;
    binder.get_Holder()->onSet = [&](Player* p) {
        EXPECT_EQ(p, model->player.get());
        ++handed;
    };
    // The link is looked up through the registry, not taken from the binder, to show that other
    // code can reach the same support and holder before any game has started.
    const auto link = Ui::ServiceRegistry::Get<PlayerStartLink>(Ui::UiService::PlayerStart);
    ASSERT_TRUE(link) << "published as it is made";
    EXPECT_EQ(link->support, binder.get_Support());
    EXPECT_EQ(link->holder, binder.get_Holder());
    EXPECT_EQ(link->support->root.Lock(), root);
    EXPECT_FALSE(binder.get_Watcher().get_IsListening()) << "nothing to watch before the game starts";

    // The second raise stands for a repeated start: a binder that acted on it would bring the
    // count to 2 and log a second hand-over.
    hub->RaiseGameReady();
    hub->RaiseGameReady();
    EXPECT_EQ(handed, 1) << "the first start only";
    EXPECT_EQ(binder.get_Holder()->player, model->player.get());
    EXPECT_EQ(binder.get_Support()->player, model->player.get());
    EXPECT_TRUE(binder.get_Watcher().get_IsListening());
    // What counts is the first entry, not floor number 1: floor 2 sets the flag here. Floor 3
    // follows to show that the watcher has stopped, since it would otherwise log a second first
    // floor.
    EnterFloor(2);
    EnterFloor(3);
    EXPECT_TRUE(model->player->get_StartFlag());
    EXPECT_FALSE(binder.get_Watcher().get_IsListening());
    EXPECT_TRUE(log.ExpectMessages({"Player start: the player is handed to the screens; its first floor entry sets the start flag",
                                    "Player start: floor 2 is the player's first; the start flag is set"}));

    Player loaded;
    // The target is a fresh player, so a true flag can only have come out of the written text.
    PlayerJson::Read(PlayerJson::Write(*model->player), loaded);
    EXPECT_TRUE(loaded.get_StartFlag()) << "kept by the save";
    Player older;
    PlayerJson::Read(R"({"version": 3})", older);
    EXPECT_FALSE(older.get_StartFlag()) << "a save from before the flag has not started";
}

TEST_F(PlayerStartWorld, APlayerWhoStartedBeforeIsNotWatchedAndADisposedBinderHearsNothing)
{
    model->player->startFlag = true;
    {
        // The inner scope matters: leaving it runs the binder's destructor, which has to do the
        // same clean-up as an explicit Dispose.
        PlayerStartBinder binder(root);
        hub->RaiseGameReady();
        EXPECT_FALSE(binder.get_Watcher().get_IsListening());
    }
    EXPECT_FALSE(Ui::ServiceRegistry::IsSet(Ui::UiService::PlayerStart)) << "the binder's link leaves with it";

    // With the flag still set, the second binder would not watch this player and the last check of
    // the test could not hold.
    model->player->startFlag = false;
    PlayerStartBinder first(root);
    // Both binders publish under the same slot, so the second link replaces the first. Disposing
    // the first must therefore remove the slot's entry only if it is still its own.
    PlayerStartBinder second(root);
    first.Dispose();
    EXPECT_TRUE(Ui::ServiceRegistry::IsSet(Ui::UiService::PlayerStart)) << "a later binder's link stays";
    hub->RaiseGameReady();
    EXPECT_EQ(first.get_Holder()->player, nullptr) << "disposed: no start reaches it";
    EXPECT_EQ(second.get_Holder()->player, model->player.get());
    // At this point the second binder's watcher is listening and has seen no floor. Had its
    // handler stayed on the hub, the entry of floor 1 would set the flag.
    second.Dispose();
    EnterFloor(1);
    EXPECT_FALSE(model->player->get_StartFlag()) << "its watcher stopped with it";
}

TEST_F(PlayerStartWorld, ANewGameHubLetsTheEarlierPlayerGoAndTheNextStartOnItHandsTheNewOneOver)
{
    PlayerStartBinder binder(root);
    std::vector<Player*> handed;
    // The callback captures the list alone and not the model, because the model is reset halfway
    // through the test.
    binder.get_Holder()->onSet = [&](Player* p) { handed.push_back(p); };
    hub->RaiseGameReady();
    ASSERT_EQ(binder.get_Holder()->player, model->player.get());
    ASSERT_TRUE(binder.get_Watcher().get_IsListening());
    // The result tells whether the hub has changed since the binder last joined one. With the same
    // hub the player in hand must be kept, or a repeated call would drop it in mid-game.
    EXPECT_FALSE(binder.Rejoin()) << "the same hub: nothing changes";
    EXPECT_EQ(binder.get_Holder()->player, model->player.get());

    // A restart: a new hub and a new game, the old hub gone with its handlers, the bootstrap still enabled.
    const std::shared_ptr<GameSignalHub> next = std::make_shared<GameSignalHub>();
    const std::shared_ptr<GameModel> restarted = std::make_shared<GameModel>();
    restarted->player = std::make_shared<Player>();
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(next));
    ServiceRegistry::set_Game(restarted);
    // The fixture's own references go as well, so the test no longer keeps the old hub and the old
    // player's model alive while the binder rejoins.
    hub.reset();
    model.reset();
    // Made this late, the capture leaves out the first game's hand-over message.
    OrvanEngine::scripttest::ScriptLogCapture log;
    // Holder, support and watcher have to be cleared together: one left behind would still point
    // at a player whose model has been reset.
    EXPECT_TRUE(binder.Rejoin());
    EXPECT_EQ(binder.get_Holder()->player, nullptr) << "the earlier game's player is let go";
    EXPECT_EQ(binder.get_Support()->player, nullptr);
    EXPECT_FALSE(binder.get_Watcher().get_IsListening());
    EXPECT_FALSE(binder.Rejoin()) << "joined once";

    next->RaiseGameReady();
    next->RaiseGameReady();
    // Two entries also show that letting a player go does not run the callback; a call with null
    // at the rejoin would have made it three.
    ASSERT_EQ(handed.size(), 2u) << "one hand-over a game";
    EXPECT_EQ(handed[1], restarted->player.get());
    EXPECT_EQ(binder.get_Support()->player, restarted->player.get());
    // EnterFloor cannot be used here, as it raises on the fixture's hub, which is now null.
    FloorState floor;
    floor.floorNumber = 1;
    next->RaiseFloorEntered(&floor);
    EXPECT_TRUE(restarted->player->get_StartFlag()) << "the watcher listens to the new hub";
    EXPECT_TRUE(log.ExpectMessages({"Player start: a new game hub; the earlier player is let go, the next game start hands one over",
                                    "Player start: the player is handed to the screens; its first floor entry sets the start flag",
                                    "Player start: floor 1 is the player's first; the start flag is set"}));

    // The hub torn down with no new one yet: the gone game's player is let go all the same.
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
    // Going from a hub to none counts as a change, so the first call returns true and clears the
    // player. The second finds none before and none now.
    EXPECT_TRUE(binder.Rejoin());
    EXPECT_EQ(binder.get_Holder()->player, nullptr);
    EXPECT_FALSE(binder.Rejoin()) << "still none: nothing more to let go";

    binder.Dispose();
    EXPECT_EQ(binder.get_Holder()->player, nullptr) << "disposed: the holder keeps no player";
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
    EXPECT_FALSE(binder.Rejoin()) << "a disposed binder joins no hub";
}

TEST_F(PlayerStartWorld, ATeaserFadesItsCanvasOutFrameByFrameAndThenCountsAsFinished)
{
    // At 0.05 a frame, a fade of 0.25 takes about five frames. The test asks for at least four,
    // which leaves room for rounding and for the step that starts the fade.
    TestDevice::UnscaledDeltaTime() = 0.05f;
    for (const float duration : {0.25f, 0.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Teaser");
        go->AddComponent<OrvanEngine::RectTransform>();
        const Ref<OrvanEngine::CanvasGroup> group = go->AddComponent<OrvanEngine::CanvasGroup>();
        const Ref<TeaserView> teaser = go->AddComponent<TeaserView>();
        teaser->Fader = go->AddComponent<CanvasFader>();
        teaser->Fader->Group = group;
        teaser->Duration = duration;
        // The routine is stepped by hand, with one world frame after each step, so the finished
        // state can be checked between steps. The limit of 100 keeps a fade that never ends from
        // hanging the test.
        OrvanEngine::Enumerator fade = teaser->FadeRoutine();
        int32_t steps = 0;
        while (fade->MoveNext() && steps < 100)
        {
            EXPECT_FALSE(teaser->get_Finished()) << duration;
            Frame();
            ++steps;
        }
        EXPECT_TRUE(teaser->get_Finished()) << duration;
        // An exact zero is required, so the fade must land on its end value and not merely come
        // close to it.
        EXPECT_EQ(group->get_alpha(), 0.0f) << duration;
        // A comparison with NaN is false, so the NaN duration takes the same branch as zero.
        if (duration > 0)
            EXPECT_GE(steps, 4) << "over its quarter second";
        else
            EXPECT_LE(steps, 2) << duration << ": no time to fade over";
        OrvanEngine::Object::DestroyImmediate(go);
    }
}
} // namespace
} // namespace Game::test
