// The roster's rules: which of the balance's entries it lists, what each cell and
// the details show for a card, and what a tap does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Config/GameConfig.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Heroes/CharacterSelectMenu.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
struct RosterWorld : GameWorld
{
    Player player;
    void SetUp() override
    {
        GameWorld::SetUp();
        auto config = std::make_shared<GameConfig>();
        config->Balance.NamedEntries = {{"wolf", true}, {"wisp", false}, {"bear", true}, {"fox", true}};
        config->Balance.DefaultLevelTable = {5, 8, 13, 21, 34};
        ConfigProvider::Current().SetConfig(config);
        UpgradeCardSettings::Clear();
        player.upgradeCards.set_Owner(&player);
    }
    void TearDown() override
    {
        UpgradeCardSettings::Clear();
        GameWorld::TearDown();
    }
    UpgradeCard& Card(const std::string& key, int32_t level, int32_t points, bool seen)
    {
        auto card = std::make_shared<UpgradeCard>();
        card->key = key;
        card->level = level;
        card->points = points;
        card->seen = seen;
        player.upgradeCards.cards.push_back(card);
        return *card;
    }
};
} // namespace

TEST_F(RosterWorld, ListsTheFlaggedEntriesThePlayerHoldsOrHasReachedInTheBalancesOrder)
{
    Card("fox", 0, 2, false);
    Card("wisp", 1, 0, true);
    // Bear opens above the player's capped level (0 without a hero); fox is held; wisp is not flagged.
    UpgradeCardSettings::Set("bear", {1});
    EXPECT_EQ(CharacterSelectMenu::ListedKeys(player), (std::vector<std::string>{"fox"}));
    // Once the capped level reaches the opening level the entry is listed, in the balance's place.
    UpgradeCardSettings::Set("bear", {0});
    UpgradeCardSettings::Set("wolf", {0});
    EXPECT_EQ(CharacterSelectMenu::ListedKeys(player), (std::vector<std::string>{"wolf", "bear", "fox"}));
}

TEST_F(RosterWorld, ACellShowsTheNewMarkerOfAnUnseenRecruitOrTheShardsTowardsRecruiting)
{
    Card("wolf", 1, 0, false);
    Card("bear", 1, 3, true);
    Card("fox", 0, 3, false);
    struct Case
    {
        std::string key;
        bool newMarker;
        float progress;
        std::string text;
    };
    // A card not yet recruited shows its shards over level 1's need (5); a key without a card asks for level 1's shards.
    for (const Case& c : {Case{"wolf", true, -1, ""}, Case{"bear", false, -1, ""}, Case{"fox", false, 0.6f, "3 / 5"},
                          Case{"lynx", false, 0, "roster.recruit"}})
    {
        const CharacterSelectMenu::CellState state = CharacterSelectMenu::StateFor(player, c.key);
        EXPECT_EQ(state.NewMarker, c.newMarker) << c.key;
        EXPECT_FLOAT_EQ(state.Progress, c.progress) << c.key;
        EXPECT_EQ(state.ProgressText, c.text) << c.key;
    }
}

TEST_F(RosterWorld, TheDetailsShowTheNextLevelsShardsAndTheMaxLevelTextWithAFullBar)
{
    Card("wolf", 2, 4, true);
    Card("bear", UpgradeCard::kMaxLevel, 0, true);
    Card("fox", 0, 9, true);
    struct Case
    {
        std::string key;
        float progress;
        std::string text;
    };
    // Level 2 works towards level 3 (13 shards); more shards than needed fill the bar no further.
    for (const Case& c : {Case{"wolf", 4 / 13.0f, "4 / 13"}, Case{"bear", 1, "ROSTER.MAX"}, Case{"fox", 1, "9 / 5"}})
    {
        const CharacterSelectMenu::CellState state = CharacterSelectMenu::DetailsProgressFor(player, c.key);
        EXPECT_FLOAT_EQ(state.Progress, c.progress) << c.key;
        EXPECT_EQ(state.ProgressText, c.text) << c.key;
    }
}

TEST_F(RosterWorld, ATapShowsAnotherCharacterAndSelectsOnlyARecruitedOne)
{
    Card("wolf", 1, 0, false);
    Card("fox", 0, 3, false);
    struct Case
    {
        std::string shown, tapped;
        int32_t selected;
        bool show, select, markSeen;
    };
    // A recruit is selected unless it is already; one with shards only is shown; the shown one tapped again only re-marks a recruit.
    for (const Case& c : {Case{"", "wolf", -1, true, true, true}, Case{"", "fox", -1, true, false, false}, Case{"fox", "fox", -1, false, false, false},
                          Case{"wolf", "wolf", -1, false, true, true}, Case{"wolf", "wolf", 0, false, false, true}, Case{"wolf", "fox", 0, true, false, false}})
    {
        player.upgradeCards.selectedIndex = c.selected;
        const CharacterSelectMenu::TapPlan plan = CharacterSelectMenu::PlanTap(player, c.shown, c.tapped);
        EXPECT_EQ(plan.Show, c.show) << c.shown << " then " << c.tapped;
        EXPECT_EQ(plan.Select, c.select) << c.shown << " then " << c.tapped;
        EXPECT_EQ(plan.MarkSeen, c.markSeen) << c.shown << " then " << c.tapped;
    }
}
} // namespace Game::test
