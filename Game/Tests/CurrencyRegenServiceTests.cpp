// The currency regeneration service: a fresh one refreshes kind 0 on its first
// frame with a player (its countdown starts at time 0), the countdown then shows
// what is left of the interval the operation began and holds further refreshes
// back; the game being ready refreshes at once; nothing before a player exists.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Base/Enum.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Gameplay/Services/CurrencyRegenService.h"
#include "Game/Tests/CoroutineTestHost.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// The service and the coroutine host sit on game objects of their own, and Frame() drives both. A
// refresh goes from the service through the registered coroutine service to the player, and the
// handler counts the currency events, which shows how many refreshes took place. The model starts
// without a player, so a test decides when one appears.
struct CurrencyRegenWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    OrvanEngine::Ref<CoroutineTestHost> host;
    OrvanEngine::Ref<CurrencyRegenService> service;
    const CurrencyKind regenerating = static_cast<CurrencyKind>(0);
    int32_t changes = 0;

    void SetUp() override
    {
        GameWorld::SetUp();
        host = AddCoroutineTestHost(OrvanEngine::New<OrvanEngine::GameObject>("regen host"));
        ServiceRegistry::set_Coroutines(std::make_shared<CoroutineService>(host));
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        ServiceRegistry::set_Game(model);
        ServiceRegistry::get_Events()->add_CurrencyChanged(GameEvent037Handler::Lambda(
            [this](Player*, CurrencyKind, double, bool, const std::string&, CurrencyContext, double) { ++changes; }));
        // Added last, so the coroutines, events and model are already registered when the
        // component comes to life.
        service = OrvanEngine::New<OrvanEngine::GameObject>("regeneration")->AddComponent<CurrencyRegenService>();
    }
    void TearDown() override
    {
        // The service goes before the host its routines run on, and both before the registries are
        // cleared. DestroyImmediate takes effect within the call rather than at the end of a
        // frame. An empty reference, left by a set-up that stopped early, is skipped.
        for (OrvanEngine::Ref<OrvanEngine::MonoBehaviour> b : {OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(service.Get()),
                                                              OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(host.Get())})
            if (b)
                OrvanEngine::Object::DestroyImmediate(b->get_gameObject());
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    // Puts a player with a balance of 1 into the model, its regeneration counted from storedTime.
    // The reference stays good while the model keeps this player.
    Player& Install(int64_t storedTime)
    {
        model->player = std::make_shared<Player>();
        model->player->SetCurrency(regenerating, 1);
        model->player->regenerationTimes.Set(EnumText(regenerating), storedTime);
        return *model->player;
    }
    static int64_t Now() { return App::ServiceRegistry::Clock().GetUnixTime(); }
};

TEST_F(CurrencyRegenWorld, ItRefreshesOnceWhenItsCountdownRunsOutAndThenCountsDownTheStartedInterval)
{
    // One countdown exists, the one for kind 0.
    ASSERT_EQ(service->timers.Count(), 1);
    EXPECT_EQ(service->GetRemaining(regenerating), 0.0f) << "started at time 0";
    EXPECT_EQ(service->GetRemaining(CurrencyKind::Coins), 0.0f) << "no countdown";

    Frame();
    EXPECT_EQ(changes, 0) << "nothing before a player is installed";

    // 2000 s is two whole intervals of 900 s and 200 s over.
    const int64_t started = Now() - 2000;
    Player& player = Install(started);
    // The first frame can start the refresh; the further frames give it time to end and would show
    // a second one.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(player.GetCurrency(regenerating), 3) << "two whole intervals of 900 s";
    EXPECT_EQ(changes, 1) << "one refresh";
    // The countdown takes over the time the operation stored, so this can be compared exactly,
    // without regard to the clock moving on.
    EXPECT_EQ(service->timers.Get(0).start, started + 1800);
    const float remaining = service->GetRemaining(regenerating);
    // 900 - 200 leaves 700 s at most; the lower bound allows the test itself some seconds.
    EXPECT_GT(remaining, 690.0f);
    EXPECT_LE(remaining, 700.0f) << "900 s less the 200 s carried over";
    EXPECT_FALSE(service->routines[0]) << "the refresh has ended";

    for (int i = 0; i < 3; ++i)
        Frame();
    // About 700 s are left, so none of these frames finds the countdown run out.
    EXPECT_EQ(changes, 1) << "the countdown holds further refreshes back";
}

// A refresh that adds nothing is still visible, because it sets the countdown to the player's
// stored time.
TEST_F(CurrencyRegenWorld, TheGameBeingReadyRefreshesAtOnceWhileTheCountdownRuns)
{
    Player& player = Install(Now() - 100);
    // Starting the countdown now rules it out as the cause of a refresh. It also sets it 100 s
    // apart from the stored time, so their being equal below proves that the event caused one.
    service->timers.Get(0).start = Now();
    ServiceRegistry::get_Events()->RaiseGameReady();
    for (int i = 0; i < 2; ++i)
        Frame();
    EXPECT_EQ(player.GetCurrency(regenerating), 1) << "no whole interval yet";
    EXPECT_EQ(service->timers.Get(0).start, player.regenerationTimes.Get(EnumText(regenerating)));

    // A disabled service no longer hears it.
    player.regenerationTimes.Set(EnumText(regenerating), Now() - 1000);
    // With 1000 s passed, a refresh would raise the balance to 2; it staying at 1 shows that
    // neither the event nor the frame started one.
    service->set_enabled(false);
    ServiceRegistry::get_Events()->RaiseGameReady();
    Frame();
    EXPECT_EQ(player.GetCurrency(regenerating), 1);
}
} // namespace
} // namespace Game::test
