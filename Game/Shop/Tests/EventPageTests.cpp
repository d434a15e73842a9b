// The shop's event page worked out apart from its widgets: the next tier and the
// bar, the run's time left, the ranking with the player among the rivals, the
// exchange's order of the run's rewards, the history's newest-first rows and the
// event tab it opens on.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/BossHunt/BossHuntRules.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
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

TEST(ShopEventPage, TheModeLevelHeaderShowsForALevelWithATierRowAndBarsToTheNextThreshold)
{
    const std::vector<std::pair<int32_t, int32_t>> rows = {{3, 300}, {2, 100}, {4, 700}};
    struct Case
    {
        const char* name;
        int32_t level, points;
        ModeLevelLook look;
        bool hidden = false;
    };
    const Case cases[] = {
        {"level 1 has no row: nothing shows", 1, 50, {false, false, 0, -1, 0.0f}, false},
        {"a level beyond the table", 9, 50, {false, false, 0, -1, 0.0f}, false},
        {"the lowest threshold above, whatever the rows' order", 2, 180, {true, true, 180, 300, 0.6f}, false},
        {"a threshold reached exactly is passed", 3, 300, {true, true, 300, 700, 300.0f / 700.0f}, false},
        {"above every threshold: none, a full bar", 4, 900, {true, true, 900, -1, 1.0f}, false},
        {"no points: the bar empty, the points hidden", 2, 0, {true, false, 0, 100, 0.0f}, false},
        {"points below 0 count as none", 2, -40, {true, false, 0, 100, 0.0f}, false},
        {"the mode state hides the points: the header and bar stay", 2, 180, {true, false, 180, 300, 0.6f}, true},
        {"hidden without a row: nothing shows", 1, 180, {false, false, 0, -1, 0.0f}, true},
    };
    for (const Case& c : cases)
    {
        const ModeLevelLook got = ModeLevel(c.level, c.points, rows, c.hidden);
        EXPECT_EQ(got.shown, c.look.shown) << c.name;
        EXPECT_EQ(got.pointsShown, c.look.pointsShown) << c.name;
        EXPECT_EQ(got.points, c.look.points) << c.name;
        EXPECT_EQ(got.threshold, c.look.threshold) << c.name;
        EXPECT_FLOAT_EQ(got.fill, c.look.fill) << c.name;
    }
    EXPECT_FALSE(ModeLevel(2, 50, {}).shown) << "no tier rows";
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

TEST(ShopEventPage, TheOpeningEventTabIsARunTabDuringARunAndAPastRunTabOtherwise)
{
    struct Case
    {
        int32_t asked;
        bool overridden, run, first;
        int32_t opens;
    };
    const Case cases[] = {
        {kRankingTab, false, true, false, kRankingTab},   {kRewardsTab, false, true, false, kRewardsTab},
        {kExchangeTab, false, true, false, kExchangeTab}, {kHistoryTab, false, true, false, kRankingTab},
        {-1, false, true, false, kRankingTab},            {7, true, true, false, kRankingTab},
        // A run's first showing opens its rewards, unless the opening asks for a tab.
        {kExchangeTab, false, true, true, kRewardsTab},   {-1, false, true, true, kRewardsTab},
        {kExchangeTab, true, true, true, kExchangeTab},   {kHistoryTab, true, true, true, kRankingTab},
        // Without a run the past-run tabs: 4, 5 and the history are kept, any other becomes 4.
        {kHistoryTab, false, false, false, kHistoryTab},  {kPastTabA, false, false, false, kPastTabA},
        {kPastTabB, true, false, false, kPastTabB},       {kHistoryTab, true, false, true, kHistoryTab},
        {kExchangeTab, false, false, false, kPastTabA},   {kRewardsTab, true, false, false, kPastTabA},
        {-1, false, false, false, kPastTabA},             {6, true, false, false, kPastTabA},
        // During a run the past-run tabs become the ranking.
        {kPastTabA, false, true, false, kRankingTab},     {kPastTabB, true, true, false, kRankingTab},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpeningEventTab(c.asked, c.overridden, c.run, c.first), c.opens) << c.asked << " " << c.overridden << c.run << c.first;
}

// The score is 310 x second + 100 x first + the key's hash remainder: equal counts are ordered by the
// remainders, a negative one lowers its reward, a key in several tables is listed once with its
// counts summed, and a count no 32-bit score holds still sorts first.
TEST(ShopEventPage, TheExchangeListsEachRunRewardOnceByScoreHighestFirst)
{
    EXPECT_EQ(StableKeyHash("a"), 97);
    EXPECT_EQ(StableKeyHash("Might"), 74341495);
    EXPECT_EQ(StableKeyHash("Vigour"), -1732711720) << "the hash wraps in 32 bits";
    RunAugmentSet rewards;
    const auto put = [](AugmentTable& table, const char* key, int32_t count) { table.Set(key, std::make_shared<AugmentEntry>(key, count, 0.1f)); };
    put(rewards.OwnFirstKind, "Might", 1);   // 100 + 495
    put(rewards.OwnFirstKind, "Keen", 1);    // 100 + 627
    put(rewards.OwnFirstKind, "Vigour", 2);  // 200 - 720
    put(rewards.OwnSecondKind, "Swift", 1);  // 310 + 555
    put(rewards.OwnFirstKind, "Greed", 1);   // with the shared 3: 400 + 457
    put(rewards.SharedFirstKind, "Greed", 3);
    const std::vector<ExchangeLine> lines = ExchangeOrder(rewards);
    const struct
    {
        const char* key;
        int32_t first, second;
        int64_t score;
    } expected[] = {{"Swift", 0, 1, 865}, {"Greed", 4, 0, 857}, {"Keen", 1, 0, 727}, {"Might", 1, 0, 595}, {"Vigour", 2, 0, -520}};
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ(lines[i].key, expected[i].key) << i;
        EXPECT_EQ(lines[i].first, expected[i].first) << expected[i].key;
        EXPECT_EQ(lines[i].second, expected[i].second) << expected[i].key;
        EXPECT_EQ(lines[i].score, expected[i].score) << expected[i].key;
    }
    put(rewards.OwnSecondKind, "a", INT32_MAX);
    const std::vector<ExchangeLine> big = ExchangeOrder(rewards);
    EXPECT_EQ(big.front().key, "a");
    EXPECT_EQ(big.front().score, 310 * static_cast<int64_t>(INT32_MAX) + 97);
    EXPECT_TRUE(ExchangeOrder(RunAugmentSet()).empty());
}

TEST(ShopEventPage, TheStartButtonsTakeTapsOnlyInTheFloorsFightWithNothingElseRunning)
{
    const int32_t fight = static_cast<int32_t>(FloorPhase::Fight);
    const struct
    {
        bool floor;
        int32_t phase;
        bool busy, tutorial, allowed;
    } cases[] = {
        {true, fight, false, false, true},
        {false, fight, false, false, false},
        {true, static_cast<int32_t>(FloorPhase::Start), false, false, false},
        {true, static_cast<int32_t>(FloorPhase::Outro), false, false, false},
        {true, fight, true, false, false},
        {true, fight, false, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartAllowed(c.floor, c.phase, c.busy, c.tutorial), c.allowed) << c.floor << " " << c.phase << " " << c.busy << c.tutorial;
}

TEST(ShopEventPage, TheExchangeClaimsLeftAreTheAllowanceLessThoseMadeWhateverTheSaveHolds)
{
    const struct
    {
        int32_t claims, used, left;
    } cases[] = {
        {3, 0, 3}, {3, 2, 1}, {3, 3, 0}, {3, 7, 0},
        {3, -4, 3},   // a tampered count below 0 gives no extra claims
        {0, 0, 0}, {-2, 0, 0}, {INT32_MAX, INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MAX, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClaimsLeft(c.claims, c.used), c.left) << c.claims << " " << c.used;
}

TEST(ShopEventPage, ThePageWaitsForTheServerOnlyWhenTheGameKeepsItsClock)
{
    const struct
    {
        bool localClock, loaded, synchronised;
        const char* status;
    } cases[] = {
        {true, false, false, nullptr},  // the device's clock: nothing to wait for
        {false, true, true, nullptr},
        {false, true, false, kConnectingKey},
        {false, false, false, kConnectingKey},
        {false, false, true, kLoadingKey},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(WaitStatusKey(c.localClock, c.loaded, c.synchronised), c.status) << c.localClock << c.loaded << c.synchronised;
    // A player the mode is not open to sees the locked page, but only where the server's clock is in use.
    EXPECT_TRUE(ShowsLocked(false, false));
    EXPECT_FALSE(ShowsLocked(false, true));
    EXPECT_FALSE(ShowsLocked(true, false));
    EXPECT_FALSE(ShowsLocked(true, true));
    // Named by the key's text, wherever the key's characters are kept.
    const std::string connecting(kConnectingKey), loading(kLoadingKey);
    EXPECT_STREQ(WaitStatusName(connecting.c_str()), "connecting");
    EXPECT_STREQ(WaitStatusName(loading.c_str()), "the catalogue loading");
}
} // namespace
} // namespace Game::test
