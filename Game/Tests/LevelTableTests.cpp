// The weekday bonus schedule and the level threshold table, and the two
// registry properties the gameplay set-up fills with them.
#include <limits>

#include <gtest/gtest.h>

#include "Game/Gameplay/Progress/LevelTables.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// 2026-12-14 was a Monday.
constexpr int64_t kMonday = 1797206400;
// Seconds in a day, so kMonday plus a multiple of it is midnight of a later weekday.
constexpr int64_t kDay = 86400;

TEST(WeekdayBonuses, TheLastRowOfAKeyActiveTodayApplies)
{
    // The columns are a key, seven day flags from Monday to Sunday, then multipliers A, B and C.
    // Flags are read whatever their case, as TRUE on row b shows. The row with an empty key is
    // left out, which makes three keys in the count below.
    const WeekdayBonusSchedule schedule(
        "a\ttrue\t\t\t\t\t\t\t2\t1\t1\n"
        "a\ttrue\ttrue\t\t\t\t\t\t3\t1\t1\n"
        "a\t\t\t\t\t\t\t\t9\t9\t9\n"
        "\ttrue\n"
        "b\t\t\t\t\t\t\tTRUE\t1\t\t1.5\n"
        "d\ttrue\n");
    ASSERT_NE(schedule.GetActiveBonusAt("a", kMonday), nullptr);
    EXPECT_FLOAT_EQ(schedule.GetActiveBonusAt("a", kMonday)->MultiplierA, 3.0f) << "two rows on Monday: the later one";
    // One in the morning on Tuesday, when only the second row of a is active.
    EXPECT_FLOAT_EQ(schedule.GetActiveBonusAt("a", kMonday + kDay + 3600)->MultiplierA, 3.0f);
    EXPECT_EQ(schedule.GetActiveBonusAt("a", kMonday + 2 * kDay), nullptr) << "a row active on no day is never returned";
    EXPECT_EQ(schedule.GetActiveBonusAt("c", kMonday), nullptr);
    // One second before Monday's midnight is still Sunday, the seventh flag.
    const auto sunday = schedule.GetActiveBonusAt("b", kMonday - 1);
    ASSERT_NE(sunday, nullptr);
    EXPECT_FLOAT_EQ(sunday->MultiplierB, 1.0f) << "an empty multiplier cell is 1";
    EXPECT_EQ(sunday->ApplyC(5), 8) << "7.5 rounds to even";
    EXPECT_FLOAT_EQ(sunday->ApplyA(4), 4.0f);
    const auto shortRow = schedule.GetActiveBonusAt("d", kMonday);
    ASSERT_NE(shortRow, nullptr);
    EXPECT_EQ(std::vector<float>({shortRow->MultiplierA, shortRow->MultiplierB, shortRow->MultiplierC}), std::vector<float>({1, 1, 1}))
        << "a row that ends before its multipliers leaves each at 1";
    EXPECT_EQ(schedule.RowsByKey.Count(), 3);
    // The two values just outside the weekday range of 0 to 6 answer false and do not index past
    // the flags.
    for (int32_t day : {-1, 7})
        EXPECT_FALSE(sunday->IsActiveOn(day));
    EXPECT_GT(WeekdayBonus::TimeUntilMidnight(), 0);
    EXPECT_LE(WeekdayBonus::TimeUntilMidnight(), 25 * 3600);
}

TEST(LevelThresholds, AmountsMapToALevelIndexAndProgressBetweenThresholds)
{
    // Each row is a level number, an amount and a value. Thresholds gets a leading 0, so index 0
    // covers amounts below the first row's 100, and a row's number is also its index: GetValue(2)
    // is row 2's 8.
    const LevelThresholdTable table("1\t100\t7\n2\t250\t8\n3\t500\t9\n");
    EXPECT_EQ(table.Thresholds, (std::vector<double>{0, 100, 250, 500}));
    struct Case
    {
        double amount;
        int32_t index;
        float progress;
    };
    // An amount equal to a threshold already belongs to that index. 120 is 20 into the 150 between
    // 100 and 250, and 600 is past the last threshold, where progress is full.
    for (const Case& c : {Case{0, 0, 0.0f}, Case{99, 0, 0.99f}, Case{100, 1, 0.0f}, Case{120, 1, 20.0f / 150.0f}, Case{499, 2, 249.0f / 250.0f},
                          Case{600, 3, 1.0f}})
    {
        EXPECT_EQ(table.GetLevelIndex(c.amount), c.index) << c.amount;
        EXPECT_NEAR(table.GetProgress(c.index, c.amount), c.progress, 1e-6f) << c.amount;
    }
    EXPECT_DOUBLE_EQ(table.GetSpan(1, 2), 150.0);
    EXPECT_DOUBLE_EQ(table.GetSpan(3, 3), 0.0) << "from the last index";
    EXPECT_DOUBLE_EQ(table.GetExcess(1, 120), 20.0);
    // An index past the end gives a threshold of 0, while GetValue throws for a level without a
    // row.
    EXPECT_DOUBLE_EQ(table.GetThreshold(9), 0.0);
    EXPECT_EQ(table.GetValue(2), 8);
    EXPECT_THROW(table.GetValue(4), OrvanEngine::KeyNotFoundException);
}
// The weekday of any time a clock can hold, the extremes too (a console line sets the clock).
TEST(WeekdayBonuses, EveryTimeHasItsWeekdayWithoutOverflow)
{
    // Weekdays here count from Sunday as 0, unlike the columns of the schedule, which start on
    // Monday. Times before 0 must round down to their day: -1 is in the day before, weekday 3,
    // where a division that cuts towards zero would give 4.
    const std::pair<int64_t, int32_t> cases[] = {
        {0, 4}, {86399, 4}, {86400, 5}, {-1, 3}, {-86400, 3}, {-86401, 2}, {1797681600, 6},
        {std::numeric_limits<int64_t>::max(), 0}, {std::numeric_limits<int64_t>::min(), 0},
    };
    for (const auto& [time, weekday] : cases)
        EXPECT_EQ(WeekdayBonusSchedule::WeekdayOf(time), weekday) << time;
}
} // namespace
} // namespace Game::test
