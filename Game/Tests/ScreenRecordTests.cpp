// The screens' small records: the flying-icon batch's slots made once and reset in
// place, the launch's clamp and shares, a HUD side button's defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Game/Screens/ScreenRecords.h"

namespace Game
{
namespace
{

TEST(FlyingIconBatch, ItsFortyEightSlotsAreMadeOnceAndClearResetsThemInPlace)
{
    FlyingIconBatch batch;
    ASSERT_EQ(batch.Slots().size(), 48u);
    const FlyingIconSlot* first[48];
    for (int32_t i = 0; i < 48; ++i)
    {
        ASSERT_NE(batch.Slots()[size_t(i)], nullptr) << i;
        first[i] = batch.Slots()[size_t(i)].get();
        EXPECT_FALSE(first[i]->arrived);
        EXPECT_EQ(first[i]->duration, 0.0f);
        EXPECT_FALSE(first[i]->transform);
    }
    // Clear on a fresh batch changes nothing.
    batch.Clear();
    EXPECT_EQ(batch.count, 0);
    EXPECT_TRUE(batch.amounts.empty());
    int32_t told = 0;
    batch.Prepare(3, 10.0);
    batch.callbackFlag = true;
    batch.onArrived = [&told](int32_t, int32_t, bool, double) { ++told; };
    FlyingIconSlot& slot = batch.Slot(2);
    slot.startX = 1, slot.endY = 2, slot.arcX = 3, slot.duration = 0.5f, slot.elapsed = 0.7f, slot.arrived = true;
    batch.arrivedCount = 3;
    batch.Clear();
    for (int32_t i = 0; i < 48; ++i)
        EXPECT_EQ(batch.Slots()[size_t(i)].get(), first[i]) << i;
    EXPECT_FALSE(slot.arrived);
    EXPECT_EQ(slot.startX, 1.0f);
    EXPECT_EQ(slot.endY, 2.0f);
    EXPECT_EQ(slot.arcX, 3.0f);
    EXPECT_EQ(slot.duration, 0.5f);
    EXPECT_EQ(slot.elapsed, 0.7f);
    EXPECT_EQ(batch.count, 0);
    EXPECT_EQ(batch.arrivedCount, 0);
    EXPECT_TRUE(batch.amounts.empty());
    EXPECT_EQ(batch.easing, 4);
    EXPECT_TRUE(batch.callbackFlag);
    ASSERT_TRUE(batch.onArrived);
    batch.onArrived(1, 1, true, 1.0);
    EXPECT_EQ(told, 1);
}

TEST(FlyingIconBatch, TheLaunchClampsTheCountAndSplitsTheTotalWithTheRemainderLast)
{
    struct Case
    {
        int32_t requested;
        double total;
        int32_t count;
        double share;
        double last;
    };
    const Case table[] = {
        {3, 10.0, 3, 3.0, 4.0},      // 3 + 3 + 4
        {60, 100.0, 48, 2.0, 6.0},   // 48 icons: 47 of 2, the last 2 + 4
        {1, 7.5, 1, 7.0, 7.5},       // one icon carries it all
        {4, 2.0, 4, 0.0, 2.0},       // fewer than one each: all on the last
        {0, 5.0, 0, 0.0, 0.0},
        {-3, 5.0, 0, 0.0, 0.0},
        {2, std::numeric_limits<double>::quiet_NaN(), 2, 0.0, 0.0},
    };
    for (const Case& c : table)
    {
        FlyingIconBatch batch;
        batch.Prepare(c.requested, c.total);
        EXPECT_EQ(batch.count, c.count) << c.requested;
        ASSERT_EQ(batch.amounts.size(), size_t(c.count)) << c.requested;
        EXPECT_EQ(batch.arrivedCount, 0);
        EXPECT_EQ(batch.easing, 4);
        if (c.count == 0)
            continue;
        for (int32_t i = 0; i + 1 < c.count; ++i)
            EXPECT_EQ(batch.amounts[size_t(i)], c.share) << c.requested << " icon " << i;
        EXPECT_EQ(batch.amounts.back(), c.last) << c.requested;
    }
}

TEST(HudButtonState, AFreshSideButtonIsShownAndNotLocked)
{
    const HudButtonState state;
    EXPECT_TRUE(state.shown);
    EXPECT_FALSE(state.locked);
}
} // namespace
} // namespace Game
