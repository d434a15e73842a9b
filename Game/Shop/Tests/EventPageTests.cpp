// The shop's event page worked out apart from its widgets: the next tier and the
// bar, the run's time left, the ranking with the player among the rivals, the
// history's newest-first rows and the event tab it opens on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Shop/EventPageRules.h"

namespace Game::test
{
namespace
{
using namespace EventPageRules;

TEST(ShopEventPage, TheNextTierIsTheFirstAboveThePointsInThresholdOrder)
{
    struct Case
    {
        std::vector<int32_t> tiers;
        int32_t points;
        int32_t next, threshold;
        float progress;
    };
    const Case cases[] = {
        {{300, 100, 600}, 0, 1, 100, 0.0f},
        {{300, 100, 600}, 50, 1, 100, 0.5f},
        {{300, 100, 600}, 100, 2, 300, 1.0f / 3.0f},   // a threshold reached exactly is passed
        {{300, 100, 600}, 599, 3, 600, 599.0f / 600.0f},
        {{300, 100, 600}, 600, 0, 600, 1.0f},          // every tier reached: the last threshold, a full bar
        {{300, 100, 600}, 100000, 0, 600, 1.0f},
        {{300, 100, 600}, -40, 1, 100, 0.0f},          // points below 0 (a tampered save) keep the bar empty
        {{}, 50, 0, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        const TierProgress got = Tiers(c.tiers, c.points);
        EXPECT_EQ(got.count, static_cast<int32_t>(c.tiers.size())) << c.points;
        EXPECT_EQ(got.next, c.next) << c.points;
        EXPECT_EQ(got.threshold, c.threshold) << c.points;
        EXPECT_FLOAT_EQ(got.progress, c.progress) << c.points;
    }
}

TEST(ShopEventPage, TheTimeLeftIsTheRunsEndLessNowAndNoneWithoutAStart)
{
    EXPECT_EQ(SecondsLeft(0, 60, 5000), -1);
    EXPECT_EQ(SecondsLeft(1000, 1, 1030), 30);
    EXPECT_EQ(SecondsLeft(1000, 1, 1060), 0);
    EXPECT_EQ(SecondsLeft(1000, 1, 99999), 0) << "an ended run shows 0, not a negative time";
    EXPECT_EQ(SecondsLeft(1000, 4320, 1000), 4320 * 60);
}

TEST(ShopEventPage, TheRankingPutsThePlayerByScoreWithTheMarkerOnItsRowOnly)
{
    std::vector<EventRival> rivals;
    for (int32_t k = 0; k < 9; ++k)
        rivals.push_back({"rival." + std::to_string(k), 900 - 100 * k, k == 0 ? "avatar.rival1" : "", k == 0 ? 30 : -1});
    const std::vector<RankingLine> lines = Ranking(rivals, "Ada", 650);
    ASSERT_EQ(lines.size(), 10u);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ(lines[i].own, i == 3) << i;
        if (i > 0)
        {
            EXPECT_GE(lines[i - 1].score, lines[i].score) << i;
        }
    }
    EXPECT_EQ(lines[3].name, "Ada");
    EXPECT_FALSE(lines[3].nameIsKey);
    EXPECT_TRUE(lines[0].nameIsKey);
    // Each line keeps its owner's avatar and last sighting; the player's is the default avatar, seen now.
    EXPECT_EQ(lines[0].avatar, "avatar.rival1");
    EXPECT_EQ(lines[0].seenAgo, 30);
    EXPECT_EQ(lines[1].seenAgo, -1);
    EXPECT_EQ(lines[3].avatar, kPlayerAvatar);
    EXPECT_EQ(lines[3].seenAgo, 0);
    // A tie keeps the rival ahead; without rivals the player is alone.
    const std::vector<RankingLine> tie = Ranking({{"rival.a", 650, "", -1}}, "Ada", 650);
    ASSERT_EQ(tie.size(), 2u);
    EXPECT_TRUE(tie[1].own);
    ASSERT_EQ(Ranking({}, "Ada", 0).size(), 1u);
}

TEST(ShopEventPage, TheHistoryShowsTheNewestRecordsFirstUpToItsRows)
{
    const std::vector<size_t> thirty = HistoryOrder(30);
    ASSERT_EQ(thirty.size(), kHistoryRows);
    EXPECT_EQ(thirty.front(), 29u);
    EXPECT_EQ(thirty.back(), 5u);
    EXPECT_EQ(HistoryOrder(3), (std::vector<size_t>{2, 1, 0}));
    EXPECT_TRUE(HistoryOrder(0).empty());
}

TEST(ShopEventPage, TheOpeningEventTabIsARunTabDuringARunAndTheHistoryOtherwise)
{
    struct Case
    {
        int32_t asked;
        bool run;
        int32_t opens;
    };
    const Case cases[] = {
        {kRankingTab, true, kRankingTab}, {kRewardsTab, true, kRewardsTab}, {kHistoryTab, true, kRewardsTab},
        {-1, true, kRewardsTab},          {7, true, kRewardsTab},           {kRewardsTab, false, kHistoryTab},
        {-1, false, kHistoryTab},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpeningEventTab(c.asked, c.run), c.opens) << c.asked << " " << c.run;
}
} // namespace
} // namespace Game::test
