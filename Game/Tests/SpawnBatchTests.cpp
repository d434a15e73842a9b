// A spawn batch: the first enemy keeps its placement, the next ones spread on
// rings of 1-2, 2-3, 3-4 units and then again 1-2; the records are taken once.
#include <cmath>

#include <gtest/gtest.h>

#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Combat/SpawnBatch.h"
#include "Game/Base/Errors.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
struct SpawnBatchWorld : GameWorld
{
    void TearDown() override
    {
        CombatDraws::Source() = nullptr;
        GameWorld::TearDown();
    }
};

TEST_F(SpawnBatchWorld, RecordsSpreadOnGrowingRingsAroundTheFirstAndAreTakenOnce)
{
    float next = 0;
    CombatDraws::Source() = [&] {
        next += 0.4f;
        if (next > 1.0f)
            next -= 1.0f;
        return next;
    };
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
    const float rings[] = {1, 2, 3, 1};
    for (size_t i = 1; i < 5; ++i)
    {
        const SpawningData& r = (*records)[i];
        const float dx = std::fabs(r.PositionX - 10), dz = std::fabs(r.PositionZ - 20);
        for (float d : {dx, dz})
        {
            EXPECT_GE(d, rings[i - 1] - 1e-4f) << "record " << i;
            EXPECT_LE(d, rings[i - 1] + 1 + 1e-4f) << "record " << i;
        }
        EXPECT_EQ(r.Level, 1) << "the level is at least 1";
        EXPECT_NEAR(r.RotationX * r.RotationX + r.RotationY * r.RotationY + r.RotationZ * r.RotationZ + r.RotationW * r.RotationW, 1.0f, 1e-4f);
    }
    EXPECT_FALSE(batch.TakeRecords());
    EXPECT_THROW(batch.SetStatOnAll(1), OrvanEngine::NullReferenceException) << "a spent batch";
}

TEST_F(SpawnBatchWorld, ARandomRecordCarriesItsDrawAndAStatGoesOnEveryRecordSoFar)
{
    SpawnBatch batch(nullptr, 7);
    const SpawnPlacement at{OrvanEngine::Vector3(0, 0, 0), OrvanEngine::Quaternion(0, 0, 0, 1)};
    batch.Add("rat", at);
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
    EXPECT_EQ(batch.get_Ring(), 3.0f) << "two scattered records moved the ring twice";
}
} // namespace
} // namespace Game::test
