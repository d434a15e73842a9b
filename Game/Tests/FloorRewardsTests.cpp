// A reward queued for the floor: its type, filled from its table for the
// model's player, at the end of that player's queue.
#include <memory>

#include <gtest/gtest.h>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorClearRewards.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Registers a model with a fresh player for each test, because QueueReward is given only a type
// and has to reach the player through the service registry.
struct FloorRewardsTest : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    void SetUp() override
    {
        GameWorld::SetUp();
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
    }
    void TearDown() override
    {
        // The test's Populate lambda captures a local by reference, and that local is gone by now,
        // so the table must not keep the lambda for a later test.
        RewardSources::Reset();
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
};

TEST_F(FloorRewardsTest, AQueuedRewardIsFilledForTheModelsPlayerAndJoinsTheEndOfItsQueue)
{
    Player* filledFor = nullptr;
    RewardSources::Populate() = [&](int32_t type, Player& p, Reward& into) {
        filledFor = &p;
        EXPECT_EQ(into.type, type) << "the type is set before the table fills it";
        // The amount repeats the type, so type 7 yields a "card" line of 7 and the count checked
        // below proves which type reached the table.
        into.itemLines.push_back(std::make_shared<ItemAmount>("card", type));
    };
    auto earlier = std::make_shared<Reward>();
    model->player->rewards.push_back(earlier);
    FloorRewards::QueueReward(7);
    ASSERT_EQ(model->player->rewards.size(), 2u);
    EXPECT_EQ(model->player->rewards[0], earlier);
    const Reward& queued = *model->player->rewards[1];
    EXPECT_EQ(queued.type, 7);
    EXPECT_EQ(queued.GetItemLineCount("card"), 7);
    EXPECT_EQ(filledFor, model->player.get());

    // With no player there is no queue to join, and the call has to throw instead of dropping the
    // reward silently.
    model->player.reset();
    EXPECT_THROW(FloorRewards::QueueReward(7), OrvanEngine::NullReferenceException);
}
} // namespace
} // namespace Game::test
