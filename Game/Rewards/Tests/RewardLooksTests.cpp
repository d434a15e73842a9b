// The reward looks: each type's category, each display type's look, the rows the game leaves
// out and the burst an opened reward plays by them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Rewards/RewardLooks.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
struct RewardLooksWorld : GameWorld
{
    void TearDown() override
    {
        RewardLooks::SetCurrent(nullptr);
        GameWorld::TearDown();
    }
};

// Refused rows are left out with the reason, each by its place; a text that is no table leaves none.
TEST_F(RewardLooksWorld, RefusedRowsAreLeftOutByTheirPlaceAndTheRestRead)
{
    const char* text = R"({"categories": [{"type": 11, "category": 2}, {"type": -1, "category": 1}, {"type": 11, "category": 1},
                                        {"type": 9, "category": 12}, {"type": 9, "category": 1}],
                        "looks": [{"displayType": 12, "chest": "a", "openChest": "b", "overlay": "c"}, {"displayType": 12, "chest": "d"},
                                  {"displayType": 13, "overlay": "c"}, {"displayType": 14, "secondOverlay": "c", "openChest": "b"},
                                  {"displayType": 15, "sizeFactor": 0}, {"displayType": 16, "sizeFactor": 5}, {"displayType": 17, "sizeFactor": 1.5}]})";
    ScriptLogCapture log;
    const RewardLooks read = RewardLooks::FromText(text);
    EXPECT_TRUE(log.ExpectMessages({"Reward looks: categories[1] type -1 is no reward type (below 0); left out",
                                    "Reward looks: categories[2] type 11 has a category before it; left out",
                                    "Reward looks: categories[3] category 12 is not from 0 to 9; left out",
                                    "Reward looks: looks[1] displayType 12 has a look before it; left out",
                                    "Reward looks: looks[2] overlay needs an openChest to open onto; left out",
                                    "Reward looks: looks[3] secondOverlay comes without a first overlay; left out",
                                    "Reward looks: looks[4] sizeFactor is not a number above 0 and at most 4; left out",
                                    "Reward looks: looks[5] sizeFactor is not a number above 0 and at most 4; left out"}));
    ASSERT_EQ(read.categories.size(), 2u);
    EXPECT_TRUE(read.IsCategoryTwoType(11));
    EXPECT_FALSE(read.IsCategoryTwoType(9));
    EXPECT_FALSE(read.IsCategoryTwoType(-1));
    ASSERT_EQ(read.looks.size(), 2u);
    ASSERT_TRUE(read.Find(12));
    EXPECT_EQ(read.Find(12)->chest, "a");
    EXPECT_FALSE(read.Find(13));
    ASSERT_TRUE(read.Find(17));
    EXPECT_DOUBLE_EQ(read.Find(17)->sizeFactor, 1.5);

    ScriptLogCapture broken;
    const RewardLooks none = RewardLooks::FromText(R"({"categories": 3})");
    EXPECT_TRUE(none.categories.empty() && none.looks.empty());
    EXPECT_EQ(MessagesWith(broken, "is no table of looks").size(), 1u);
}

// Type 0 bursts plainly whatever it is; a category-2 type other than 2 bursts with 62; a display
// type whose look has an overlay with 63; everything else with 61.
TEST_F(RewardLooksWorld, TheOpeningBurstFollowsTheTypesCategoryThenTheLooksOverlay)
{
    auto table = std::make_shared<RewardLooks>(RewardLooks::FromText(
        R"({"categories": [{"type": 0, "category": 2}, {"type": 2, "category": 2}, {"type": 11, "category": 2}, {"type": 12, "category": 1}],
            "looks": [{"displayType": 0, "openChest": "b", "overlay": "c"}, {"displayType": 11, "openChest": "b", "overlay": "c"},
                      {"displayType": 12, "openChest": "b", "overlay": "c"}, {"displayType": 13, "chest": "a"}]})"));
    const struct
    {
        int32_t type;
        int32_t displayOverride;
        int32_t burst;
    } cases[] = {
        {0, 0, 61},    // type 0: plain, before its category and its look
        {2, 0, 61},    // category 2 but type 2
        {11, 0, 62},   // category 2 before its look's overlay
        {12, 0, 63},   // its look's overlay
        {13, 0, 61},   // a look without an overlay
        {9, 0, 61},    // neither
        {9, 12, 63},   // the display type is the look's key
    };
    for (const auto& c : cases)
    {
        Reward reward;
        reward.type = c.type;
        reward.displayTypeOverride = c.displayOverride;
        EXPECT_EQ(table->OpeningBurst(reward), c.burst) << "type " << c.type << " shown as " << c.displayOverride;
    }
    RewardLooks::SetCurrent(table);
    EXPECT_EQ(&RewardLooks::Current(), table.get());
}
} // namespace
} // namespace Game::test
