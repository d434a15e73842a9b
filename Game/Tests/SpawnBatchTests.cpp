// A spawn batch: the first enemy keeps its placement, the next ones spread on
// rings of 1-2, 2-3, 3-4 units and then again 1-2; the records are taken once.
#include <cmath>

#include <gtest/gtest.h>

#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Combat/SpawnBatch.h"
#include "Game/Base/Errors.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Statistics/LevelRecord.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// The source of combat draws is reached through a static call, so one set by a test would still be
// in place for the next. This fixture clears it after each test, whether or not the test had set
// one.
struct SpawnBatchWorld : GameWorld
{
    void TearDown() override
    {
        // The source set in the first test captures a local by reference. That local is gone once
        // the test body returns, so a later draw through it would read a dead variable.
        CombatDraws::Source() = nullptr;
        GameWorld::TearDown();
    }
};

TEST_F(SpawnBatchWorld, RecordsSpreadOnGrowingRingsAroundTheFirstAndAreTakenOnce)
{
    float next = 0;
    // Repeatable draws: 0.4, 0.8, then 1.2 wrapped to 0.2, then 0.6, so the scattered offsets are
    // the same on each run.
    CombatDraws::Source() = [&] {
        next += 0.4f;
        if (next > 1.0f)
            next -= 1.0f;
        return next;
    };
    // Level 0 goes in here, and the records are expected to come out with level 1.
    SpawnBatch batch(nullptr, 0);
    const SpawnPlacement at{OrvanEngine::Vector3(10, 0, 20), OrvanEngine::Quaternion(0, 0, 0, 1)};
    for (int i = 0; i < 5; ++i)
        batch.Add("rat", at);
    std::optional<std::vector<SpawningData>> records = batch.TakeRecords();
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 5u);
    EXPECT_EQ((*records)[0].PositionX, 10);
    EXPECT_EQ((*records)[0].PositionZ, 20);
    EXPECT_EQ((*records)[0].RotationW, 1);
    // Inner edge of the band for records 1 to 4, read as rings[i - 1]; the outer edge is one unit
    // further out. Record 3 lies between 3 and 4, and record 4 starts again at 1.
    const float rings[] = {1, 2, 3, 1};
    for (size_t i = 1; i < 5; ++i)
    {
        const SpawningData& r = (*records)[i];
        // The band holds for each axis by itself, not for the straight distance: record 1 is 1 to
        // 2 units off in X and also 1 to 2 in Z. The absolute value allows an offset to either
        // side.
        const float dx = std::fabs(r.PositionX - 10), dz = std::fabs(r.PositionZ - 20);
        for (float d : {dx, dz})
        {
            EXPECT_GE(d, rings[i - 1] - 1e-4f) << "record " << i;
            EXPECT_LE(d, rings[i - 1] + 1 + 1e-4f) << "record " << i;
        }
        EXPECT_EQ(r.Level, 1) << "the level is at least 1";
        EXPECT_NEAR(r.RotationX * r.RotationX + r.RotationY * r.RotationY + r.RotationZ * r.RotationZ + r.RotationW * r.RotationW, 1.0f, 1e-4f);
    }
    // A second take gives an empty optional, not an empty list.
    EXPECT_FALSE(batch.TakeRecords());
    EXPECT_THROW(batch.SetStatOnAll(1), OrvanEngine::NullReferenceException) << "a spent batch";
}

TEST_F(SpawnBatchWorld, ARandomRecordCarriesItsDrawAndAStatGoesOnEveryRecordSoFar)
{
    SpawnBatch batch(nullptr, 7);
    const SpawnPlacement at{OrvanEngine::Vector3(0, 0, 0), OrvanEngine::Quaternion(0, 0, 0, 1)};
    batch.Add("rat", at);
    // The last two arguments come back as RandomA and RandomB, and Random becomes 1, while a plain
    // Add leaves it at 0.
    batch.AddRandom("golem", at, 1, 0);
    batch.SetStatOnAll(0.75f);
    batch.Add("late", at);
    std::vector<SpawningData> records = *batch.TakeRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Random, 0);
    EXPECT_EQ(records[1].Random, 1);
    EXPECT_EQ(records[1].RandomA, 1);
    EXPECT_EQ(records[1].RandomB, 0);
    EXPECT_EQ(records[1].Level, 7);
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(records[i].FloatStats.TryGet(StatKind::MoveSpeed));
        EXPECT_FLOAT_EQ(*records[i].FloatStats.TryGet(StatKind::MoveSpeed), 0.75f);
    }
    EXPECT_EQ(records[2].FloatStats.Count(), 0) << "added after the stat was set";
    // The first record does not move the ring, so it goes from 1 to 2 to 3. It can still be read
    // after the records are taken.
    EXPECT_EQ(batch.get_Ring(), 3.0f) << "two scattered records moved the ring twice";
}

TEST_F(SpawnBatchWorld, AFloorsBatchCarriesTheFloorsModifiersOnlyBeforeAnyLevelProgress)
{
    Player player;
    FloorDefinition floor;
    floor.Modifiers = std::make_shared<std::vector<IdValuePair>>(std::vector<IdValuePair>{{7, 0.1f}, {12, 2.0f}});
    const SpawnPlacement at{OrvanEngine::Vector3(3, 0, 6), OrvanEngine::Quaternion(0, 0, 0, 1)};
    const std::vector<IdValuePair> expected{{7, 0.1f}, {12, 2.0f}};

    SpawnBatch first(player, floor, nullptr, 0);
    first.Add("rat", at);
    first.Add("rat", at);
    std::vector<SpawningData> records = *first.TakeRecords();
    ASSERT_EQ(records.size(), 2u);
    for (const SpawningData& r : records)
    {
        EXPECT_EQ(r.FallbackModifiers.Entries, expected) << "every record of the first run";
        EXPECT_EQ(r.OwnModifiers.Count(), 0) << "no modifier source";
        EXPECT_EQ(r.Level, 1);
        EXPECT_EQ(r.Enemy, 1);
    }
    EXPECT_EQ(records[0].PositionX, 3) << "the first keeps the floor's point";
    EXPECT_EQ(records[0].PositionZ, 6);

    // Set before the batch is built; one completed level is enough to drop the floor's modifiers.
    player.levelRecord.CompletedCount = 1;
    SpawnBatch later(player, floor, nullptr, 4);
    later.Add("rat", at);
    EXPECT_EQ(later.get_FirstRunModifiers().Count(), 0);
    EXPECT_EQ(later.TakeRecords()->at(0).FallbackModifiers.Count(), 0) << "the player has level progress";

    // A floor without modifiers gives none even on the first run.
    player.levelRecord.CompletedCount = 0;
    // Progress is back at 0, so an empty list here comes from the floor, whose Modifiers are left
    // unset.
    FloorDefinition plain;
    SpawnBatch bare(player, plain, nullptr, 1);
    bare.Add("rat", at);
    EXPECT_EQ(bare.TakeRecords()->at(0).FallbackModifiers.Count(), 0);
}
} // namespace
} // namespace Game::test
