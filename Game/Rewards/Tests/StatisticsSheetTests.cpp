// The statistics sheet (content 46): what the pending reward adds to the hero's
// kind-4 total, and the rows it fills: the comparison under its column titles,
// the hero's three value groups each after a blank row, every list headed, the
// shading alternating across the sections without restarting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Statistics/LevelRecord.h"
#include "Game/Heroes/HeroDetailsMenu.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Rewards/StatisticsSheetMenu.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "Game/Base/Errors.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

struct SheetFacts final : IBalanceFacts
{
    double statModifier = 0;
    // When set, GetStatModifier throws instead of answering, which is how a test makes the hero's
    // value unknown.
    bool keepsNone = false;
    int32_t GetProgressCounterSum(Player&) override { return 0; }
    int32_t GetFloorNumber(Player&) override { return 0; }
    int32_t GetPurchaseCounter(Player&) override { return 0; }
    int32_t GetPurchaseLevel(Player&) override { return 0; }
    double GetAmountMultiplier(Player*) override { return 1; }
    double GetCurrency(Player&, CurrencyKind) override { return 0; }
    double SumStepValues(Player&, int32_t, double) override { return 0; }
    int32_t CountAffordableSteps(Player&, double) override { return 0; }
    double GetStatModifier(Character&) override
    {
        // The text matters: ComputePendingShare hands it on as unknownBecause and FillRows puts it
        // in its log message, so the last test compares it word for word.
        if (keepsNone)
            ThrowNotSupported("no modifier here");
        return statModifier;
    }
    bool TryGetProductPrice(const std::string&, double&) override { return false; }
    double GetProgressQuantity(Player&, int32_t) override { return 0; }
};

// World for the sheet: one player with one character on floor index 0, and a config, balance facts
// and factor table installed globally for the length of a test. Tests reach the installed objects
// through config and facts, so a change made in a test body takes effect without installing them
// again.
struct SheetWorld : GameWorld
{
    std::shared_ptr<GameConfig> config = std::make_shared<GameConfig>();
    std::shared_ptr<SheetFacts> facts = std::make_shared<SheetFacts>();
    PlayerRef player = std::make_shared<Player>();
    // Copy of the shared progress balance from before the test, put back in TearDown so that the
    // replaced factor rows don't leak into other tests.
    ProgressBalance savedProgress;

    void SetUp() override
    {
        GameWorld::SetUp();
        ConfigProvider::Current().SetConfig(config);
        GameplaySeams::BalanceFacts() = facts;
        // Has to be copied before factorRows is overwritten below; taken later, it would preserve
        // the test's own rows.
        savedProgress = ProgressBalance::Current();
        player->characters.push_back(std::make_shared<Character>());
        // The hero's own value: 10 x (1 + 0.5) = 15; floors below 4 scale by 1.5.
        config->Balance.Setting101 = 10;
        config->Balance.StatScale = 1;
        facts->statModifier = 0.5;
        // Each row is a floor and the factor that applies from there on: floor index 0 gets 1.5,
        // and floor index 5, past the row for 4, gets 3.
        ProgressBalance::Current().factorRows = {{1, 1.5}, {4, 3}};
        player->floorIndex = 0;
    }
    // Undoes SetUp before the base world goes down: the balance is restored from its copy, then
    // the seams and the config provider let go of this test's objects.
    void TearDown() override
    {
        ProgressBalance::Current() = savedProgress;
        GameplaySeams::Clear();
        ConfigProvider::Current().Reset();
        GameWorld::TearDown();
    }

    // Creates a named child object under the parent and returns its text component, ready to be
    // wired into a row field.
    static Ref<OrvanEngine::UI::Text> Label(const Ref<OrvanEngine::Transform>& parent, const char* name)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>()->SetParent(parent, false);
        return go->AddComponent<OrvanEngine::UI::Text>();
    }
    // Rows as the stat row prefab lays them out.
    static std::vector<Ref<StatRow>> Rows(size_t count)
    {
        std::vector<Ref<StatRow>> rows;
        for (size_t i = 0; i < count; ++i)
        {
            Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Row");
            // The row's transform is held under its base type because both groups are parented to
            // it.
            const Ref<OrvanEngine::Transform> top(go->AddComponent<OrvanEngine::RectTransform>().Get());
            Ref<StatRow> row = go->AddComponent<StatRow>();
            row->Stripe = go->AddComponent<OrvanEngine::UI::Image>();
            Ref<OrvanEngine::GameObject> single = OrvanEngine::New<OrvanEngine::GameObject>("Single");
            single->AddComponent<OrvanEngine::RectTransform>()->SetParent(top, false);
            Ref<OrvanEngine::GameObject> pair = OrvanEngine::New<OrvanEngine::GameObject>("Pair");
            pair->AddComponent<OrvanEngine::RectTransform>()->SetParent(top, false);
            row->SingleGroup = single;
            row->PairGroup = pair;
            row->SingleName = Label(single->get_transform(), "Name");
            row->SingleValue = Label(single->get_transform(), "Value");
            row->PairName = Label(pair->get_transform(), "Name");
            row->OwnValue = Label(pair->get_transform(), "Own");
            row->TotalValue = Label(pair->get_transform(), "Total");
            rows.push_back(row);
        }
        return rows;
    }
};

// A reward with only its type and kind-4 shares set, the two things these tests vary. The shares
// are a list because the pending amount is their sum: {10, 5.5} counts as 15.5.
RewardRef RewardOf(int32_t type, std::vector<double> kind4)
{
    auto r = std::make_shared<Reward>();
    r->type = type;
    r->kind4Shares = std::move(kind4);
    return r;
}

// E is the newest type-2 reward's kind-4 total (no other type counts), V the hero's
// own value, M the floor factor; the hero's total grows by floor((E + V) x M).
TEST_F(SheetWorld, ThePendingRewardAddsTheFlooredScaledSumToTheHerosKind4Total)
{
    struct Case
    {
        const char* name;
        std::vector<RewardRef> rewards;
        int32_t floorIndex;
        double pending, factor, added;
    };
    // The sums behind the last column: (0 + 15) x 1.5 = 22.5, floored to 22; (15.5 + 15) x 1.5 =
    // 45.75, floored to 45; (5 + 15) x 3 = 60. The third case lists the 1000 reward first, so
    // picking the oldest or adding both would show at once.
    const Case cases[] = {
        {"no pending reward: only the hero's value", {}, 0, 0, 1.5, 22},
        {"a chest of another type is not the pending reward", {RewardOf(9, {100})}, 0, 0, 1.5, 22},
        {"the newest pending reward, its shares summed", {RewardOf(2, {1000}), RewardOf(2, {10, 5.5})}, 0, 15.5, 1.5, 45},
        {"a deeper floor's factor", {RewardOf(2, {5})}, 5, 5, 3, 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        player->rewards = c.rewards;
        player->floorIndex = c.floorIndex;
        const StatisticsSheetMenu::PendingShare s = StatisticsSheetMenu::ComputePendingShare(*player);
        EXPECT_EQ(s.pending, c.pending);
        // Stays 15 in every case, since neither the rewards nor the floor feed into the hero's own
        // value.
        EXPECT_EQ(s.character, 15);
        EXPECT_EQ(s.factor, c.factor);
        EXPECT_EQ(s.added, c.added);
    }
}

// Fills a complete sheet and reads it back row by row. The hero's numbers differ from the
// record's, so a swapped column or a wrong merge can't pass unnoticed.
TEST_F(SheetWorld, TheRowsCompareTheRecordsThenListTheHerosValuesWithBlankRowsAndUnbrokenShading)
{
    Character& hero = *player->characters[0];
    hero.Stats.CurrencyKind4Gained = 100;
    hero.Stats.HighestFloor = 3;
    player->levelRecord.CurrencyKind4Gained = 400;
    player->levelRecord.HighestFloor = 7;
    player->rewards = {RewardOf(2, {10, 5.5})};
    // Each section takes one row per label plus one for its heading; the 3 in the total below is
    // the blank row before each of the hero's three groups.
    const size_t keys = LevelRecord::StatisticLabels().size() + 1;
    const size_t a = Character::AttackLabels().size() + 1, b = Character::HealthLabels().size() + 1, c = Character::PowerLabels().size() + 1;
    ASSERT_EQ(StatisticsSheetMenu::RowCount(), keys + a + b + c + 3);
    const std::vector<Ref<StatRow>> rows = Rows(StatisticsSheetMenu::RowCount());
    // Attack values as off the floor (none), two health values of four, power values in full.
    const std::vector<std::string> power(Character::PowerLabels().size(), "9");
    // The three lists are the attack, health and power values in that order. A list may be shorter
    // than its labels, even empty; the rows left over show the placeholder.
    const std::string line = StatisticsSheetMenu::FillRows(rows, *player, {std::vector<std::string>(), {"120", "+5%"}, power});
    // The record side is 400 + 100 = 500, the hero's gains counted in. The pending 45 goes only to
    // the hero's side, 100 + 45 = 145.
    EXPECT_EQ(line, std::to_string(rows.size()) + " rows; the hero's kind-4 total 100 + floor((15.5 + 15) x 1.5) = 145 against 500");

    // Headings and column titles, then each statistic against the record merged with the hero's.
    const std::vector<std::string> head = HeroDetailsMenu::RowTexts(*rows[0]);
    ASSERT_EQ(head.size(), 3u);
    EXPECT_EQ(head[0], MenuHelper::Colorize(TextUtils::ToUpper(LocalizedText::Get("stats.sheet.heading"))));
    EXPECT_EQ(head[1], TextUtils::ToUpper(LocalizedText::Get(StatisticsSheetMenu::kCurrentColumnKey)));
    EXPECT_EQ(head[2], TextUtils::ToUpper(LocalizedText::Get(StatisticsSheetMenu::kRecordColumnKey)));
    // The highest floor merges by the larger value, not by adding: 3 and 7 give 7.
    EXPECT_EQ(HeroDetailsMenu::RowTexts(*rows[1]), (std::vector<std::string>{LocalizedText::Get("stats.highestFloor"), "3", "7"}));
    const size_t kind4 = 1 + 17;   // stats.currency4 in the record's order
    // Guards the fixed 17: if the labels are reordered the test stops here instead of comparing
    // another statistic's row.
    ASSERT_EQ(LevelRecord::StatisticLabels()[kind4 - 1], "stats.currency4");
    EXPECT_EQ(HeroDetailsMenu::RowTexts(*rows[kind4])[1], MenuHelper::FormatNumber(145)) << "the hero's total with the pending share";
    EXPECT_EQ(HeroDetailsMenu::RowTexts(*rows[kind4])[2], MenuHelper::FormatNumber(500)) << "the record is not raised";

    // A blank row before each of the hero's groups, each group headed and its values
    // the placeholder where the floor is not being played.
    const size_t blanks[] = {keys, keys + 1 + a, keys + 1 + a + 1 + b};
    for (size_t at : blanks)
    {
        EXPECT_TRUE(HeroDetailsMenu::RowTexts(*rows[at]).empty()) << "row " << at;
        const std::vector<std::string> heading = HeroDetailsMenu::RowTexts(*rows[at + 1]);
        // An assertion, not an expectation, because the next line indexes the second text.
        ASSERT_EQ(heading.size(), 2u) << "row " << at + 1;
        EXPECT_EQ(heading[1], "") << "a heading carries no value";
    }
    EXPECT_EQ(HeroDetailsMenu::RowTexts(*rows[keys + 2])[1], HeroDetailsMenu::kPlaceholder) << "no attack values";
    // The health group's heading row: past the first blank, the attack group and the second blank.
    // Its values start one row further down.
    const size_t health = keys + 1 + a + 1;
    EXPECT_EQ(HeroDetailsMenu::RowTexts(*rows[health + 1]), (std::vector<std::string>{LocalizedText::Get("hero.health"), "120"}));
    EXPECT_EQ(HeroDetailsMenu::RowTexts(*rows[health + 2])[1], "+5%");
    EXPECT_EQ(HeroDetailsMenu::RowTexts(*rows[health + 3])[1], HeroDetailsMenu::kPlaceholder) << "past the two given";
    EXPECT_EQ(HeroDetailsMenu::RowTexts(*rows.back())[1], "9");
    EXPECT_EQ(HeroDetailsMenu::RowTexts(*rows.back())[0], LocalizedText::Get("hero.extraBonus"));

    // Odd rows shaded, the blank rows included.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->Stripe->get_enabled(), i % 2 == 1) << "row " << i;

    // Too few rows is an error, not a sheet cut short: three can't hold the RowCount that FillRows
    // needs.
    EXPECT_THROW(StatisticsSheetMenu::FillRows(Rows(3), *player, {}), OrvanEngine::ArgumentOutOfRangeException);
}

// Where the game keeps no modifier for the hero its value is unknown: the sheet says
// so once and shows no kind-4 total for the hero rather than a wrong one.
TEST_F(SheetWorld, AnUnknownHeroValueLeavesTheHerosKind4TotalUnshownAndSaysWhy)
{
    facts->keepsNone = true;
    player->characters[0]->Stats.CurrencyKind4Gained = 100;
    player->rewards = {RewardOf(2, {42})};
    const StatisticsSheetMenu::PendingShare s = StatisticsSheetMenu::ComputePendingShare(*player);
    EXPECT_FALSE(s.known);
    EXPECT_EQ(s.unknownBecause, "no modifier here");
    // The pending sum needs no modifier, so it is still reported, while the added amount stays 0.
    EXPECT_EQ(s.pending, 42);
    EXPECT_EQ(s.added, 0);
    const std::vector<Ref<StatRow>> rows = Rows(StatisticsSheetMenu::RowCount());
    // Opened after the direct ComputePendingShare call and just before FillRows, so the message
    // checked is the one FillRows causes.
    OrvanEngine::scripttest::ScriptLogCapture log;
    const std::string line = StatisticsSheetMenu::FillRows(rows, *player, {});
    EXPECT_TRUE(log.ExpectMessages({"Statistics: the hero's value is unknown (no modifier here); its kind-4 total is not shown"}));
    // The player's record holds nothing of its own here, so the merged record is just the hero's
    // 100.
    EXPECT_EQ(line, std::to_string(rows.size()) + " rows; the hero's kind-4 total 100 and an unknown share of the pending 42 against 100");
    const std::vector<std::string> kind4 = HeroDetailsMenu::RowTexts(*rows[1 + 17]);
    EXPECT_EQ(kind4[1], HeroDetailsMenu::kPlaceholder);
    EXPECT_EQ(kind4[2], MenuHelper::FormatNumber(100)) << "the record still shows";
}
} // namespace
} // namespace Game::test
