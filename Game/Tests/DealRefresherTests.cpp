// The deal refresher's operations: a due or empty list is regenerated, so is
// one at the regeneration count of finished floors before any level progress,
// the refresh timer restarts, and nothing happens before a record is installed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/DealList.h"
#include "Game/Gameplay/Player/DealRefresher.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Statistics/LevelRecord.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Runs the static DealRefresher operations against a fresh GameModel and a clock set by hand, and
// counts how often the installed RefreshOperation is called. The fixture puts the model and an
// event hub into ServiceRegistry, and DealClock comes in through GameplaySeams, so whether a list
// is due depends on numbers the test picks. The steps of the test build on each other: the count,
// the entries and the level record carry over from one call to the next.
struct RecordComponentWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> objects;

    void SetUp() override
    {
        GameWorld::SetUp();
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    }
    void TearDown() override
    {
        // Objects go first, while the model and the event hub are still installed, so components
        // do not outlive the services they were made under.
        for (const auto& o : objects)
            OrvanEngine::Object::DestroyImmediate(o);
        objects.clear();
        // The operation captures the test's locals by reference; left installed, it would point at
        // variables that ended with the test body.
        PlayerDeals::RefreshOperation() = nullptr;
        GameplaySeams::Clear();
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    IGameEvents& Hub() { return *ServiceRegistry::get_Events(); }
    Player& player() { return *model->player; }
    template <class T>
    OrvanEngine::Ref<T> Enable(const char* name)
    {
        objects.push_back(OrvanEngine::New<OrvanEngine::GameObject>(name));
        return objects.back()->AddComponent<T>();
    }
};

struct DealClock final : IAppServices
{
    int64_t now = 5000;
    int64_t GetUnixTime() override { return now; }
    bool HasConfig() override { return true; }
};
} // namespace

TEST_F(RecordComponentWorld, TheDealRefresherRegeneratesWhenDueAndRestartsItsTimer)
{
    auto clock = std::make_shared<DealClock>();
    GameplaySeams::AppServices() = clock;
    DealSettings& settings = DealSettings::Current();
    // Current() hands out the shared settings, so they are copied here and written back at the
    // end.
    const DealSettings saved = settings;
    settings.refreshInterval = 600;
    settings.regenerationCount = 3;
    int32_t regenerations = 0;
    PlayerDeals::RefreshOperation() = [&](Player* p, bool flag) {
        EXPECT_EQ(p, &player());
        EXPECT_FALSE(flag);
        ++regenerations;
    };
    player().deals.set_Owner(&player());

    DealRefresher::PruneList();
    EXPECT_EQ(regenerations, 1) << "an empty list is not the deal count";
    DealRefresher::RefreshIfDue();
    EXPECT_EQ(regenerations, 2) << "an empty list whatever the timer";
    // One entry rules out the empty-list case, so only the timer decides: 5000 - 4900 = 100, short
    // of 600.
    player().deals.entries.push_back(std::make_shared<DealEntry>());
    player().deals.lastRefresh = clock->now - 100;
    DealRefresher::RefreshIfDue();
    EXPECT_EQ(regenerations, 2) << "not due yet";
    // Now exactly 600 have passed, and an elapsed time equal to the interval already counts as
    // due.
    player().deals.lastRefresh = clock->now - 600;
    DealRefresher::RefreshIfDue();
    EXPECT_EQ(regenerations, 3);

    // Two floors finished before this one: the regeneration count, only before any level progress.
    DealRefresher::OnFloorCountChanged(2);
    EXPECT_EQ(regenerations, 4);
    DealRefresher::OnFloorCountChanged(1);
    EXPECT_EQ(regenerations, 4);
    // The same argument of 2 regenerated the list above; only the completed level differs.
    player().levelRecord.CompletedCount = 1;
    DealRefresher::OnFloorCountChanged(2);
    EXPECT_EQ(regenerations, 4);

    clock->now = 9000;
    DealRefresher::RestartRefreshTimer();
    EXPECT_EQ(player().deals.lastRefresh, 9000);

    ServiceRegistry::ClearServices();
    DealRefresher::RefreshIfDue();
    DealRefresher::PruneList();
    EXPECT_EQ(regenerations, 4) << "nothing before a record is installed";
    settings = saved;
}
} // namespace Game::test
