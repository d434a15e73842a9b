// The configuration model's pure parts: the text-table reader and its row
// cursor, the kind catalogue, the device tier, the balance formulas against the
// values the Python script tabulates, the math helpers and the skill settings'
// defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Game/Config/AppSettings.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/DeviceTier.h"
#include "Game/Config/KindCatalog.h"
#include "Game/Config/LevelTables.h"
#include "Game/Config/MathUtil.h"
#include "Game/Config/MilestoneTable.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Config/Tests/BalanceExpectations.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// The player as the balance formulas see it.
struct BalanceFactsStandIn final : IBalanceFacts
{
    // Evaluate sets the floor and the prices for each row, and the formulas read them back through
    // the published facts.
    int32_t floor = 0;
    std::vector<std::pair<std::string, double>> prices;
    int32_t GetProgressCounterSum(Player&) override { return 0; }
    int32_t GetFloorNumber(Player&) override { return floor; }
    int32_t GetPurchaseCounter(Player&) override { return 0; }
    int32_t GetPurchaseLevel(Player&) override { return 0; }
    double GetAmountMultiplier(Player*) override { return 1; }
    double GetCurrency(Player&, CurrencyKind) override { return 0; }
    double SumStepValues(Player&, int32_t, double) override { return 0; }
    int32_t CountAffordableSteps(Player&, double) override { return 0; }
    // The milestone test counts on this value: it scales an amount by 1 + 0.5.
    double GetStatModifier(Character&) override { return 0.5; }
    // Quantity 4 answers 30000000000, above the 25000000000 threshold of the milestone test; any
    // other quantity answers ten times its number.
    double GetProgressQuantity(Player&, int32_t quantity) override { return quantity == 4 ? 30000000000.0 : quantity * 10.0; }
    // The first entry with the id wins, and price stays untouched when there is none.
    bool TryGetProductPrice(const std::string& id, double& price) override
    {
        for (const auto& [name, p] : prices)
            if (name == id)
            {
                price = p;
                return true;
            }
        return false;
    }
};
// Gives a Player reference something to point at. It has none of a player's content, so it may
// only be handed to facts that ignore it.
struct StandInPlayer
{
    int unused = 0;
};

// Runs one tabulated row: the formula's name picks the branch, in[4] is the argument and the other
// four inputs are settings. The first three are always loaded as the series settings, and formulas
// outside the series read some of those slots again with another meaning.
double Evaluate(const BalanceExpectation& c, BalanceFactsStandIn& facts)
{
    // A new configuration for each row keeps one formula's settings out of the next.
    BalanceConfig b;
    b.SeriesGrowth = c.in[0];
    b.SeriesStepsPerUnit = static_cast<int32_t>(c.in[1]);
    b.SeriesSecondGrowth = c.in[2];
    StandInPlayer who;
    Player& player = *reinterpret_cast<Player*>(&who);
    const std::string f = c.formula;
    const double arg = c.in[4];
    if (f == "GetSeriesSum")
        return b.GetSeriesSum(static_cast<int32_t>(arg));
    if (f == "GetSeriesSteps")
        return b.GetSeriesSteps(arg);
    if (f == "GetSeriesUnits")
        return b.GetSeriesUnits(arg);
    if (f == "GetCompoundSeriesSum")
        return b.GetCompoundSeriesSum(static_cast<int32_t>(arg));
    // The comma operator finishes the assignment before the call, so the scale is set when the
    // formula reads it.
    if (f == "GetSeriesAmount")
        return b.SeriesAmountScale = c.in[3], b.GetSeriesAmount(static_cast<int32_t>(arg));
    if (f == "GetSeriesCost")
        return b.SeriesCostScaleOn = c.in[3], b.GetSeriesCost(static_cast<int32_t>(arg), true);
    if (f == "GetUpgradeCost")
    {
        b.UpgradeCostScale = c.in[3];
        // Three whole numbers travel in one input as first x 10000 + second x 100 + third: 30507
        // gives 3, 5 and 7. The second and third must therefore stay below 100.
        const int32_t packed = static_cast<int32_t>(arg);
        return b.GetUpgradeCost(packed / 10000, packed / 100 % 100, packed % 100);
    }
    if (f == "GetExponentialValue")
    {
        b.ExponentialBase = static_cast<int32_t>(c.in[2]);
        b.ExponentialGrowth = static_cast<float>(c.in[3]);
        return b.GetExponentialValue(static_cast<int32_t>(arg));
    }
    if (f == "GetScaledPrice")
    {
        // Replaces the whole list, so a price from an earlier row cannot answer for this one.
        facts.prices = {{"offer", c.in[2]}};
        b.PriceFactor = c.in[3];
        return b.GetScaledPrice("offer");
    }
    if (f == "GetRoundedFloorAmount")
    {
        facts.floor = static_cast<int32_t>(arg);
        b.RoundingShare = static_cast<float>(c.in[2]);
        b.RoundingUnit = static_cast<int32_t>(c.in[3]);
        return b.GetRoundedFloorAmount(player);
    }
    if (f == "GetLinearAmount")
    {
        b.LinearBase = static_cast<int32_t>(c.in[0]);
        b.LinearStep = c.in[1];
        b.LinearScaledFactor = c.in[2];
        b.OutputScale = static_cast<float>(c.in[3]);
        return b.GetLinearAmount(static_cast<int32_t>(arg), false);
    }
    if (f == "SafeMultiply")
        return BalanceConfig::SafeMultiply(c.in[2], c.in[3]);
    // An unknown name fails here, and the NaN then fails the caller's comparison too, as it equals
    // nothing.
    ADD_FAILURE() << "no formula " << f;
    return std::nan("");
}

// Publishes one facts object for each test. The fixture keeps its own pointer to it, so a test can
// change the answers while the formulas read them through the seam.
struct ConfigTableWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        m_Facts = std::make_shared<BalanceFactsStandIn>();
        GameplaySeams::BalanceFacts() = m_Facts;
    }
    void TearDown() override
    {
        // The seam is static, so it is emptied before the base fixture is torn down.
        GameplaySeams::BalanceFacts() = nullptr;
        GameWorld::TearDown();
    }
    std::shared_ptr<BalanceFactsStandIn> m_Facts;
};
} // namespace

TEST_F(ConfigTableWorld, TheGridIsOneWiderAndLongerThanTheDataAndTheCursorStopsPastTheLastField)
{
    // Lines of 2, 5 and 3 fields, a trailing line feed (an empty last line), a
    // comment, a carriage return and the one escape.
    const TextTable t = TextTable::FromText("a\tb\n1\t2\t3\t4\t5\r\n# note\nx\\ny\t\tz\n", "Config/Test");
    // The longest line has five fields, and the grid adds one.
    EXPECT_EQ(t.get_FieldCount(), 6);
    EXPECT_EQ(t.get_LineCount(), 6) << "five lines (the last empty) plus one";
    // Get takes the field first and then the line, both counted from 0, so this is the fifth field
    // of the second line.
    EXPECT_EQ(*t.Get(4, 1), "5") << "the carriage return is not part of the cell";
    EXPECT_EQ(*t.Get(0, 3), "x\ny");
    EXPECT_EQ(*t.Get(1, 3), "") << "an empty cell is a field";
    EXPECT_FALSE(t.Get(0, 2)) << "a comment line has no fields";

    std::vector<TextRow> rows = t.GetRows();
    ASSERT_EQ(rows.size(), 3u) << "the comment, the empty last line and the grid's extra line are skipped";
    EXPECT_EQ(rows[2].Line(), 3);
    TextRow& first = rows[0];
    EXPECT_EQ(*first.NextText(), "a");
    EXPECT_EQ(*first.NextText(), "b");
    // The line has two fields but the grid is six wide. Reading a missing cell gives none and
    // still moves the cursor on, until it reaches 6.
    for (int i = 2; i < 6; ++i)
    {
        EXPECT_FALSE(first.NextText()) << "cell " << i << " of a short line is none";
        EXPECT_EQ(first.Cursor(), i + 1);
    }
    const NullableText past = first.NextText();
    ASSERT_TRUE(past);
    EXPECT_EQ(*past, "") << "past the last field: the empty text";
    EXPECT_EQ(first.Cursor(), 6) << "and the cursor stays";
    // The number and flag readers treat the empty text past the end as 0 and false and do not
    // raise.
    EXPECT_EQ(first.NextInt(), 0);
    EXPECT_FALSE(first.NextBool());
    // The same cells in place.
    TextRow& last = rows[2];
    EXPECT_EQ(last.NextView(), "x\ny");
    EXPECT_EQ(last.NextView(), "");
    EXPECT_EQ(last.NextView(), "z");
    // NextText would return none for this cell. A view cannot tell a missing cell from an empty
    // one.
    EXPECT_EQ(last.NextView(), "") << "a cell the line lacks";
}

TEST_F(ConfigTableWorld, CellsReadAsNumbersFlagsVectorsAndSpritesInTheInvariantForm)
{
    // The cells are read strictly from left to right, so the expectations below must stay in the
    // order of the columns.
    const TextTable t = TextTable::FromText(" TRUE \tfalse\t-12\t2.5\t1e-3\t(1;2;3)\t(1;2)\t1;2;3)\tMainSheet\tHero\t\tIcon\n", "Config/Cells");
    TextRow row = t.GetRows().at(0);
    EXPECT_TRUE(row.NextBool()) << "any letter case, white space ignored";
    EXPECT_FALSE(row.NextBool());
    EXPECT_EQ(row.NextInt(), -12);
    EXPECT_FLOAT_EQ(row.NextFloat(), 2.5f) << "a point, whatever the process locale";
    EXPECT_DOUBLE_EQ(row.NextDouble(), 0.001);
    const OrvanEngine::Vector3 v = row.NextVector3();
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 3.0f);
    {
        // A malformed vector is logged and read as zero, unlike a malformed number, which raises.
        // Each failed read still uses up its cell, or the sprite below would start in the wrong
        // column.
        ScriptLogCapture log;
        EXPECT_EQ(row.NextVector3().x, 0.0f);
        EXPECT_EQ(row.NextVector3().x, 0.0f);
        const std::vector<std::string> parts = MessagesWith(log, "Config/Cells: line 1");
        // An assertion, because the next lines index into the messages.
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_NE(parts[0].find("three parts"), std::string::npos) << parts[0];
        EXPECT_NE(parts[1].find("starts with '('"), std::string::npos) << parts[1];
    }
    // One sprite reference takes two cells, the sheet and then the sprite.
    const OptionalSprite sprite = row.NextSpriteRef();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Sheet(), "MainSheet");
    EXPECT_EQ(sprite->Sprite(), "Hero");
    // The sprite cell holds "Icon", but the empty sheet alone decides that there is no reference.
    EXPECT_FALSE(row.NextSpriteRef()) << "an empty sheet: none";
}

TEST_F(ConfigTableWorld, AMalformedCellRaisesNamingTheResourceLineAndCell)
{
    struct Case
    {
        const char* text;
        int reader;   // 0 int, 1 float, 2 bool
        const char* message;
    };
    // Thousands separators and decimal commas are not numbers of the data.
    const Case cases[] = {
        {"x\n1,5\n", 1, "Config/Bad: line 2, cell 1: '1,5' is not a number"},
        {"12a\n", 0, "Config/Bad: line 1, cell 1: '12a' is not a whole number"},
        {"1,000\n", 0, "Config/Bad: line 1, cell 1: '1,000' is not a whole number"},
        {"yes\n", 2, "Config/Bad: line 1, cell 1: 'yes' is not true or false"},
    };
    for (const Case& c : cases)
    {
        const TextTable t = TextTable::FromText(c.text, "Config/Bad");
        // The last row is the malformed one in each case, since the empty line after the final
        // line feed yields no row.
        TextRow row = t.GetRows().back();
        try
        {
            if (c.reader == 0)
                row.NextInt();
            else if (c.reader == 1)
                row.NextFloat();
            else
                row.NextBool();
            // Reached only if the reader accepted the cell. Without it a reader that raises
            // nothing would pass the test.
            ADD_FAILURE() << c.text << ": no error";
        }
        catch (const OrvanEngine::FormatException& e)
        {
            // The whole text is compared. Messages count lines and cells from 1, while Line() and
            // Cursor() count from 0.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST_F(ConfigTableWorld, TheKindCatalogueKeepsTheLastRowOfAKindAndNoneForEmptyIcons)
{
    KindCatalog catalog(KindCatalog::Empty{});
    // The columns are kind, category, name, description, three icons and scale. Coins appears
    // twice, so three rows make two kinds.
    catalog.Fill(TextTable::FromText("Coins\tCurrency\tCoins\tThe coin\tcoin\t\t\t1.5\n"
                                     "Gems\t\tGems\tGems\t\t\t\t\n"
                                     "Coins\tReward\tGold\tGold coins\tgold\tgold2\tgold3\t2\n",
                                     "Config/Kinds"));
    ASSERT_EQ(catalog.Count(), 2);
    const KindEntry& coins = catalog.Get(ContentKind::Coins);
    EXPECT_EQ(coins.Category, KindCategory::Reward) << "the last row wins";
    EXPECT_EQ(coins.Info.Name, "Gold");
    ASSERT_TRUE(coins.Info.ThirdIcon);
    // The icon cell holds just the sprite's name, and the catalogue supplies the main sheet for
    // it.
    EXPECT_EQ(coins.Info.ThirdIcon->Sheet(), SpriteRef::kMainSheet);
    EXPECT_EQ(coins.Info.ThirdIcon->Sprite(), "gold3");
    EXPECT_FLOAT_EQ(coins.Info.Scale, 2.0f);
    const KindEntry& gems = catalog.Get(ContentKind::Gems);
    EXPECT_EQ(gems.Category, KindCategory::None) << "an empty category reads as 0";
    EXPECT_FALSE(gems.Info.Icon || gems.Info.SecondIcon || gems.Info.ThirdIcon);
    // No column of the row sets the count, so this is the entry's default.
    EXPECT_EQ(gems.Count, 1);
}

TEST_F(ConfigTableWorld, AFailingCatalogueRowLeavesTheCatalogueAsItWas)
{
    KindCatalog catalog(KindCatalog::Empty{});
    catalog.Fill(TextTable::FromText("Coins\tCurrency\tCoins\n", "Config/Kinds"));
    // The first table has a valid Gems row before the bad one, so rows must be held back until the
    // whole text has been read. The other two fail inside the Gems row, at the scale and at the
    // category.
    for (const char* bad : {"Gems\tCurrency\tGems\nNoSuchKind\tCurrency\tX\n", "Gems\tCurrency\tGems\t\t\t\t\t1.x\n", "Gems\tNoCategory\n"})
    {
        EXPECT_ANY_THROW(catalog.Fill(TextTable::FromText(bad, "Config/Kinds"))) << bad;
        // The Coins row from the earlier fill must survive, so a failed fill may not clear the
        // catalogue first.
        EXPECT_EQ(catalog.Count(), 1) << bad;
        EXPECT_FALSE(catalog.ContainsKey(ContentKind::Gems)) << "no row of a failed read is kept: " << bad;
    }
}

TEST_F(ConfigTableWorld, TheDeviceTierFollowsTheGenerationTableUnlessForced)
{
    // Generations 0, -5 and 10001 show that numbers at the far ends get tier 3 and raise nothing.
    const std::pair<int32_t, int32_t> cases[] = {{12, 2}, {13, 2}, {16, 3}, {17, 1}, {23, 1}, {24, 3}, {0, 3}, {-5, 3}, {10001, 3}, {1, 1}, {21, 3}};
    for (const auto& [generation, tier] : cases)
        EXPECT_EQ(DeviceTier::ForGeneration(generation), tier) << "generation " << generation;
    // 7 is none of the tiers expected above, so it can only be the override coming straight back.
    AppSettings::TierOverride = 7;
    EXPECT_EQ(DeviceTier::Get(), 7) << "an override is returned unchecked";
    // The override is static and would otherwise still force the tier in later tests.
    AppSettings::TierOverride = 0;
    // Numbers 0 and 7 share a folder, as do 9 and 10; the change comes between 8 and 9.
    EXPECT_EQ(DeviceTier::PlatformFolderFor(0), DeviceTier::PlatformFolderFor(7));
    EXPECT_EQ(DeviceTier::PlatformFolderFor(9), DeviceTier::PlatformFolderFor(10));
    EXPECT_NE(DeviceTier::PlatformFolderFor(8), DeviceTier::PlatformFolderFor(9));
}

TEST_F(ConfigTableWorld, BalanceFormulasGiveThePythonTabulatedValues)
{
    for (const BalanceExpectation& c : kBalanceExpectations)
    {
        const double got = Evaluate(c, *m_Facts);
        // Infinity needs the exact comparison because its difference from itself is NaN, which no
        // tolerance accepts. The largest double and whole numbers, 0 included, are exact by rule
        // as well. Other values may differ by one part in 10^12, which allows for rounding in
        // powers and logarithms.
        if (std::isinf(c.expected) || std::fabs(c.expected) == std::numeric_limits<double>::max() || std::floor(c.expected) == c.expected)
            EXPECT_EQ(got, c.expected) << c.formula << " (" << c.note << ") arg " << c.in[4];
        else
            EXPECT_NEAR(got, c.expected, std::fabs(c.expected) * 1e-12) << c.formula << " (" << c.note << ") arg " << c.in[4];
    }
}

TEST_F(ConfigTableWorld, BalanceTablesMilestonesAndKindsAtTheirEdges)
{
    BalanceConfig b;
    // Levels count from 1, so level 2 reads the second value, 8.
    b.DefaultLevelTable = {5, 8, 13};
    b.LevelTableByKey.Set("own", BalanceLevelTable{{1, 2}});
    EXPECT_EQ(b.GetTableValue("other", 0), 0) << "level 0 whatever the tables hold";
    EXPECT_EQ(b.GetTableValue("other", 2), 8);
    EXPECT_EQ(b.GetTableValue("other", 9), 13) << "past the end: the last value";
    // A key with its own table uses that one, here of two values, and the limit follows its length
    // and not the default's.
    EXPECT_EQ(b.GetTableValue("own", 9), 2);
    // Only the upper end is clamped; a negative level raises.
    EXPECT_THROW(b.GetTableValue("other", -1), OrvanEngine::IndexOutOfRangeException);

    b.MilestoneStartLevel = 30;
    EXPECT_EQ(b.NextMilestoneLevelA(30), 30) << "at or below the start level: the start level";
    b.MilestoneAStep = 0;
    // The largest 32-bit int stands for a level that is never reached. The answer for 30 does not
    // depend on the step, so 31 is needed to get past the start level.
    EXPECT_EQ(b.NextMilestoneLevelA(31), 2147483647) << "no step: never";
    b.MilestoneCStep = 0;
    EXPECT_EQ(b.NextMilestoneLevelC(1), 2147483647);

    EXPECT_EQ(b.GetKindMultiplier(0), 1);
    // A kind without a multiplier of its own counts as 1, so it leaves a product unchanged.
    EXPECT_EQ(b.GetKindMultiplier(4), 1);
    b.KindMultiplier2 = 2.5;
    EXPECT_EQ(b.GetKindMultiplier(2), 2.5);
    b.KindAmount3 = 4;
    b.KindAmountDefault = 9;
    EXPECT_EQ(b.GetKindAmount(3, false), 4);
    EXPECT_EQ(b.GetKindAmount(7, false), 9);
    // The flag outranks the kind: the result is 0 although KindAmount3 is 4.
    EXPECT_EQ(b.GetKindAmount(3, true), 0);

    // The stat scaling (1 + 0.5) x value x StatScale: level 19 the fixed input 2, 20 the line.
    b.StatScale = 2;
    b.MilestoneMinimum = 10;
    b.MilestoneStep = 3;
    b.MilestoneStartLevel = 15;
    int who = 0;
    // The address of an int serves as the character. The facts answer GetStatModifier without
    // looking at it.
    Character& character = *reinterpret_cast<Character*>(&who);
    // 1.5 x 2 x 2 = 6. The minimum and step set above play no part at this level.
    EXPECT_EQ(b.GetMilestoneAmount(character, 19), 6.0);
    // The line starts at the start level 15, so level 20 is five steps up: 1.5 x (10 + 3 x 5) x 2
    // = 75.
    EXPECT_EQ(b.GetMilestoneAmount(character, 20), std::floor(1.5 * (10 + 3 * 5) * 2));
    // The price list is empty in this test, so the lookup fails, and the formula raises instead of
    // using a price of 0.
    EXPECT_THROW(b.GetScaledPrice("missing"), OrvanEngine::KeyNotFoundException);
}

TEST_F(ConfigTableWorld, DegenerateDefaultsFlattenTheSeriesAndTheDataCheckRefusesThem)
{
    // The defaults K = 0, b = 0: every sum is 1 and the inverse is not a number.
    BalanceConfig b;
    EXPECT_EQ(b.GetSeriesSum(3), 1.0);
    EXPECT_EQ(b.GetSeriesSum(300), 1.0);
    EXPECT_EQ(b.GetSeriesSteps(7), INT32_MIN) << "a NaN truncates to the smallest int, as the platform does";
    const std::vector<std::string> problems = ConfigValidation::CheckBalance(b);
    // At least two, because other defaults may be refused as well. Only the first two problems and
    // their order are fixed here.
    ASSERT_GE(problems.size(), 2u);
    EXPECT_EQ(problems[0], "balance: SeriesStepsPerUnit 0 is not above 0");
    EXPECT_EQ(problems[1], "balance: SeriesGrowth 0.000000 is not above 1");

    // Positive K and b above 1, but a growth so close to 1 that the sum cannot grow.
    b.SeriesStepsPerUnit = 10;
    // The spacing of doubles just above 1 is about 2.2e-16, so this sum is exactly 1.0.
    b.SeriesGrowth = 1 + 1e-17;
    b.SeriesSecondGrowth = 1;
    // The values set here and above clear the other problems of the defaults, so the growth is all
    // that remains. With 1.15 the same configuration passes.
    b.KindAmount1 = b.KindAmount2 = 1;
    b.ExponentialBase = 15;
    EXPECT_FALSE(ConfigValidation::CheckBalance(b).empty());
    b.SeriesGrowth = 1.15;
    EXPECT_EQ(ConfigValidation::CheckBalance(b), std::vector<std::string>{});

    b.ClearExperienceOffLevelFactor = -0.5;
    EXPECT_EQ(ConfigValidation::CheckBalance(b), std::vector<std::string>{"balance: a floor clear value is negative"});
    // Restored so that the exact lists expected below hold only the problems planted there.
    b.ClearExperienceOffLevelFactor = 0.5;

    // Tier 3 repeats the threshold 100, and an equal threshold does not count as rising. Tier 4
    // rises to 200 but names a reward that is neither of the two known keys.
    b.ModeTiers = {{2, 100, ModeTierRow::kCurrencyKey, 5}, {3, 100, ModeTierRow::kContentKey, 1}, {4, 200, "tier.other", 1}};
    b.AugmentPremiumChance = 1.5f;
    EXPECT_EQ(ConfigValidation::CheckBalance(b),
              (std::vector<std::string>{"balance: the threshold of hunt tier 3 does not rise", "balance: hunt tier 4 grants the unknown reward tier.other",
                                        "balance: AugmentPremiumChance is not between 0 and 1"}));
    b.ModeTiers.clear();
    b.AugmentPremiumChance = 0;

    b.CatchUpCost = -1;
    b.RerollBaseCost = std::make_shared<IntDoubleMap>();
    b.RerollStepCost = std::make_shared<IntDoubleMap>();
    // Rarity 2 has both costs and is accepted. Rarity 1 lacks a step, rarity 3 has a negative base
    // and rarity 4 has a step alone, and the problems are expected in that order of rarity.
    b.RerollBaseCost->Set(1, 4);
    b.RerollBaseCost->Set(2, 8);
    b.RerollBaseCost->Set(3, -1);
    b.RerollStepCost->Set(2, 2);
    b.RerollStepCost->Set(3, 3);
    b.RerollStepCost->Set(4, 5);
    EXPECT_EQ(ConfigValidation::CheckBalance(b),
              (std::vector<std::string>{"balance: CatchUpCost is negative", "balance: rarity 1 has a re-roll base cost and no step",
                                        "balance: the re-roll cost of rarity 3 is negative", "balance: rarity 4 has a re-roll step and no base cost"}));
}

TEST_F(ConfigTableWorld, TheDataCheckRefusesProgressRulesThatStopLevelsOrWalkForever)
{
    // A configuration the check accepts. Each case changes one member of a copy, so the single
    // problem reported belongs to that change.
    BalanceConfig good;
    good.SeriesStepsPerUnit = 10;
    good.SeriesGrowth = 1.15;
    good.SeriesSecondGrowth = 1;
    good.KindAmount1 = good.KindAmount2 = 1;
    good.ExponentialBase = 15;
    // An assertion, because a problem in the base would show up in every case below.
    ASSERT_EQ(ConfigValidation::CheckBalance(good), std::vector<std::string>{}) << "the members' own defaults pass";
    // Some checks cover several members with one message, so these texts are shared between cases.
    const std::string cap = "balance: PlayerLevelCap 0 is not above 0";
    const std::string offer = "balance: the daily limit or an offer value is negative";
    const std::string cost = "balance: ProgressUseCost is not a positive number";
    const std::string walk = "balance: a value of the time-away walk is negative";
    const std::string growth = "balance: ModeScaleBase is not above 0, or a survival scaling coefficient is negative or not finite";
    struct Case
    {
        const char* what;
        std::function<void(BalanceConfig&)> change;
        std::string problem;
    };
    // The NaN cases matter because a comparison with NaN is false: a bare "below the limit" test
    // would let NaN through, so the check must refuse whatever is not known to be in range.
    // Infinity passes a plain lower bound and needs a test of its own.
    const Case cases[] = {
        {"cap 0", [](BalanceConfig& b) { b.PlayerLevelCap = 0; }, cap},
        {"free levels", [](BalanceConfig& b) { b.ExponentialBase = 0; }, "balance: ExponentialBase 0 is not above 0"},
        {"negative level price", [](BalanceConfig& b) { b.ExponentialBase = -3; }, "balance: ExponentialBase -3 is not above 0"},
        {"falling level price", [](BalanceConfig& b) { b.ExponentialGrowth = 0.5f; }, "balance: ExponentialGrowth 0.500000 is below 1"},
        {"level price NaN", [](BalanceConfig& b) { b.ExponentialGrowth = std::nanf(""); }, "balance: ExponentialGrowth nan is below 1"},
        {"daily limit", [](BalanceConfig& b) { b.DailyLimit = -1; }, offer},
        {"daily limit NaN", [](BalanceConfig& b) { b.DailyLimit = std::nan(""); }, offer},
        {"interval", [](BalanceConfig& b) { b.OfferInterval = -1; }, offer},
        {"run limit", [](BalanceConfig& b) { b.OfferLimitRun = -1; }, offer},
        {"free use", [](BalanceConfig& b) { b.ProgressUseCost = 0; }, cost},
        {"infinite use", [](BalanceConfig& b) { b.ProgressUseCost = std::numeric_limits<double>::infinity(); }, cost},
        {"rewarded uses", [](BalanceConfig& b) { b.ProgressRewardedUses = -1; }, walk},
        {"pass cost", [](BalanceConfig& b) { b.ProgressFloorPassCost = -0.5f; }, walk},
        {"multiplier", [](BalanceConfig& b) { b.ProgressRewardMultiplier = -1; }, walk},
        {"copies", [](BalanceConfig& b) { b.ProgressItemAmountPerFloor = -2; }, walk},
        {"survival base 0", [](BalanceConfig& b) { b.ModeScaleBase = 0; }, growth},
        {"survival falling cycles", [](BalanceConfig& b) { b.ModeScalePerCycle = -0.5; }, growth},
        {"survival square NaN", [](BalanceConfig& b) { b.ModeScalePerCycleSquared = std::nan(""); }, growth},
        {"survival base infinite", [](BalanceConfig& b) { b.ModeScaleBase = std::numeric_limits<double>::infinity(); }, growth},
    };
    for (const Case& c : cases)
    {
        BalanceConfig b = good;
        c.change(b);
        // The whole list is compared, so a second problem set off by the same change fails the
        // case too.
        EXPECT_EQ(ConfigValidation::CheckBalance(b), std::vector<std::string>{c.problem}) << c.what;
    }
}

TEST_F(ConfigTableWorld, MathHelpersRoundSplitAndWrapAtTheirEdges)
{
    using Core::MathUtil;
    // Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and -2.5 gives -2.
    const std::pair<float, float> halves[] = {{2.5f, 2}, {3.5f, 4}, {2.4f, 2}, {-2.5f, -2}, {2.6f, 3}, {-2.6f, -3}};
    for (const auto& [value, rounded] : halves)
        EXPECT_EQ(MathUtil::RoundToDigits(0, value), rounded) << value;
    // 0.25 is exact in binary, so this is a true half and goes to the even digit 2.
    EXPECT_FLOAT_EQ(MathUtil::RoundToDigits(1, 0.25f), 0.2f);
    EXPECT_DOUBLE_EQ(MathUtil::RoundToSignificant(2, 1234.0), 1200.0);
    EXPECT_DOUBLE_EQ(MathUtil::RoundToSignificant(2, 0.0456), 0.046);
    // Zero has no leading digit to count from, so it comes back as it is.
    EXPECT_EQ(MathUtil::RoundToSignificant(2, 0), 0);

    // The old content shows that the split replaces the vector and does not append to it.
    std::vector<int32_t> ints{99};
    MathUtil::SplitEvenlyInt(ints, 3, 10);
    // Each part is 10 / 3 rounded down, and the last one takes what is left: 10 - 3 - 3 = 4.
    EXPECT_EQ(ints, (std::vector<int32_t>{3, 3, 4}));
    std::vector<double> shares;
    MathUtil::SplitEvenly(shares, 3, 10);
    EXPECT_EQ(shares, (std::vector<double>{3, 3, 4}));
    MathUtil::SplitEvenly(shares, 2, 10.5);
    // 10.5 / 2 is floored to 5, and the remaining 5.5 is floored as well, so the parts add up to
    // 10 and the half is lost.
    EXPECT_EQ(shares, (std::vector<double>{5, 5})) << "the remainder is floored too";
    MathUtil::SplitEvenly(shares, 0, 10);
    EXPECT_EQ(shares.size(), 2u) << "no count: nothing happens";

    // Both bounds are valid results and the span is 10. 12 goes down to 2 and -1 up to 9, while 10
    // stays and 20 stops at 10 and does not go on to 0.
    const std::pair<int32_t, int32_t> wraps[] = {{12, 2}, {10, 10}, {-1, 9}, {20, 10}, {0, 0}, {5, 5}};
    for (const auto& [value, wrapped] : wraps)
        EXPECT_EQ(MathUtil::Wrap(value, 0, 10), wrapped) << value;
    // With equal bounds the span is 0, so a remainder by it is not possible; the bound itself is
    // the answer.
    EXPECT_EQ(MathUtil::Wrap(7, 3, 3), 3);
    EXPECT_THROW(MathUtil::Wrap(1, 5, 0), OrvanEngine::ArgumentException);
    // The % of C++ gives -1 here, and adding the modulus makes it 2.
    EXPECT_EQ(MathUtil::PositiveModulo(-7, 3), 2);
    // A modulus of 0 returns the value, where a plain % would be undefined.
    EXPECT_EQ(MathUtil::PositiveModulo(7, 0), 7);
    EXPECT_TRUE(IntRange(3, 4).Contains(3) && IntRange(3, 4).Contains(4));
}

TEST_F(ConfigTableWorld, TheSkillTableAndSettingsHoldTheirDefaults)
{
    // The second row stops after eleven cells, so a short row is accepted and its missing cells
    // read as defaults.
    const SkillTable table(TextTable::FromText("Whirl\t\t1.5\t2\t3\t4\t5\ttrue\tfalse\tTRUE\t4\tt2\tt3\tt1\tt4\t\n"
                                               "Cleave\t12\t\t\t\t\t\t\t\t\t4\n",
                                               "Config/Skills"));
    const SkillDefinition& whirl = table.Get(SkillKind::Whirl);
    EXPECT_EQ(whirl.UnlockThreshold, 0) << "an empty cell reads 0";
    EXPECT_FLOAT_EQ(whirl.Countdown, 1.5f);
    EXPECT_TRUE(whirl.Flag1 && !whirl.Flag2 && whirl.Flag3);
    // The columns do not follow the member order: Text2 is the first of the four text cells and
    // Text1 the third.
    EXPECT_EQ(whirl.Text1, "t1");
    EXPECT_EQ(whirl.Text2, "t2");
    EXPECT_EQ(whirl.Position.x, 0.0f) << "an empty position is the zero vector";
    EXPECT_FALSE(whirl.Flag4);
    EXPECT_EQ(table.Get(SkillKind::Cleave).UnlockThreshold, 12);

    const std::vector<SkillKind> order{SkillKind::Whirl, SkillKind::Cleave};
    // Equal sort keys keep their order.
    TuningConfig::Definitions() = std::make_shared<SkillTable>(table);
    EXPECT_EQ(TuningConfig::SortSkillOrder(order), order);
    TuningConfig::Definitions() = nullptr;

    OrvanEngine::Ref<ConfigSkillsData> data = OrvanEngine::ScriptableObject::CreateInstance<ConfigSkillsData>();
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->skillOrder);
    // Copied to a vector so that the order and the length are compared in one step.
    std::vector<int32_t> defaults;
    for (int32_t i = 0; i < data->skillOrder->Count(); ++i)
        defaults.push_back((*data->skillOrder)[i]);
    EXPECT_EQ(defaults, (std::vector<int32_t>{2, 1, 14, 11, 10, 13}));
    ASSERT_TRUE(data->section29);
    const auto first23 = data->section29->FindEntry(23);
    EXPECT_EQ(first23.mode, 1);
    EXPECT_FLOAT_EQ(first23.value, 0.6f);
    // An id without an entry gives a zeroed one and raises nothing, so a caller cannot tell it
    // from an entry stored as zeros.
    const auto none = data->section29->FindEntry(7);
    EXPECT_EQ(none.mode, 0);
    EXPECT_EQ(none.value, 0.0f);
    ASSERT_TRUE(data->section01);
    EXPECT_FLOAT_EQ(data->section01->value1, 0.6f);
    // The test made the instance and so it also destroys it.
    OrvanEngine::Object::DestroyImmediate(data);
}
} // namespace Game::test

namespace Game::test
{
// The skill tab reads the pairs two at a time: an odd last id is left out rather than read past the end.
TEST_F(ConfigTableWorld, TheSkillPairsAreTheSettingsWholePairs)
{
    OrvanEngine::Ref<ConfigSkillsData> data = OrvanEngine::ScriptableObject::CreateInstance<ConfigSkillsData>();
    ASSERT_TRUE(data && data->skillPairs);
    EXPECT_TRUE(TuningConfig::ReadSkillPairs(data.Get()).empty()) << "none by default";
    // Three ids leave one whole pair, and a single id leaves none.
    const std::pair<std::vector<int32_t>, std::vector<int32_t>> cases[] = {
        {{2, 1, 14, 11}, {2, 1, 14, 11}},
        {{2, 1, 14}, {2, 1}},
        {{2}, {}},
    };
    for (const auto& [ids, pairs] : cases)
    {
        // The same list is refilled for each case, so the function has to read it afresh at each
        // call.
        data->skillPairs->Clear();
        for (int32_t id : ids)
            data->skillPairs->Add(id);
        EXPECT_EQ(TuningConfig::ReadSkillPairs(data.Get()), pairs) << ids.size();
    }
    // A missing list and missing settings both read as no pairs.
    data->skillPairs = nullptr;
    EXPECT_TRUE(TuningConfig::ReadSkillPairs(data.Get()).empty());
    EXPECT_TRUE(TuningConfig::ReadSkillPairs(nullptr).empty());
    OrvanEngine::Object::DestroyImmediate(data);
}

TEST_F(ConfigTableWorld, TheMilestoneTableHasSixtyStepsAndItsProgressIsClamped)
{
    EXPECT_EQ(MilestoneTable::GetTotalSteps(), 60);
    ASSERT_EQ(MilestoneTable::Entries().size(), 15u);
    const MilestoneEntry& coins = MilestoneTable::Entries()[4];
    // The key is the tier, and 25000000000 is well above 2^32 = 4294967296.
    EXPECT_EQ(coins.Thresholds.at(4), 25000000000.0) << "beyond 32 bits, exact as a double";
    EXPECT_TRUE(MilestoneTable::Entries()[2].Flag);
    EXPECT_EQ(MilestoneTable::EntriesByKey().EntryAt(1).first, MilestoneTable::kKillsKey);
    StandInPlayer who;
    Player& player = *reinterpret_cast<Player*>(&who);
    double current = 0, target = 0;
    // Quantity 1 is 10 against 15 at tier 1; quantity 4 is past its tier-4 threshold.
    EXPECT_FLOAT_EQ(MilestoneTable::Entries()[1].Progress(player, MilestoneTable::kKillsKey, 1, current, target), 10.0f / 15.0f);
    EXPECT_EQ(current, 10.0);
    EXPECT_EQ(target, 15.0);
    // 30000000000 / 25000000000 would be 1.2; the share stops at 1.
    EXPECT_EQ(coins.Progress(player, MilestoneTable::EntriesByKey().EntryAt(4).first, 4, current, target), 1.0f);
    for (const MilestoneEntry& e : MilestoneTable::Entries())
        EXPECT_EQ(e.Mode, 2);
}
} // namespace Game::test

namespace Game::test
{
TEST(SpriteRefs, EqualityNoneAndColourTextsRoundTrip)
{
    // The third reference differs from the others just in the case of one letter.
    const OptionalSprite a = SpriteRef("MainSheet", "coin"), b = SpriteRef("MainSheet", "coin"), c = SpriteRef("MainSheet", "Coin");
    EXPECT_TRUE(SpriteRef::Equals(a, b));
    EXPECT_FALSE(SpriteRef::Equals(a, c)) << "ordinal";
    // Two empty references are equal, and one empty side makes them unequal without its content
    // being read.
    EXPECT_TRUE(SpriteRef::Equals(std::nullopt, std::nullopt));
    EXPECT_FALSE(SpriteRef::Equals(a, std::nullopt));
    // Every channel value survives the trip through the 8-bit hex text.
    for (const char* hex : {"FDEDBA", "9FFF71", "000000", "FFFFFF", "010203", "58EAFF"})
    {
        // The leading # is optional on reading. Alpha is not part of the text and comes from the
        // second argument.
        const OrvanEngine::Color with = ColorText::FromHex(std::string("#") + hex, 0.5f);
        const OrvanEngine::Color without = ColorText::FromHex(hex, 0.5f);
        EXPECT_EQ(with.r, without.r);
        EXPECT_EQ(with.b, without.b);
        EXPECT_EQ(with.a, 0.5f);
        // ToHex writes capitals without the # and drops alpha, so only texts already in that form
        // come back unchanged.
        EXPECT_EQ(ColorText::ToHex(with), hex);
    }
    // "ed" is 14 x 16 + 13 = 237.
    EXPECT_FLOAT_EQ(ColorText::FromHex("fded00", 1).g, 237.0f / 255.0f) << "either digit case";
    // Five digits fail on the length and six characters with a G fail on the digit, each with its
    // own exception.
    EXPECT_THROW(ColorText::FromHex("#12345", 1), OrvanEngine::ArgumentException);
    EXPECT_THROW(ColorText::FromHex("12345G", 1), OrvanEngine::FormatException);
}
} // namespace Game::test

namespace Game::test
{
namespace
{
// The active character's stats by id: the prototype's and the scaled one.
struct StepCostStandIn final : IStepCostFacts
{
    // Records the stat ids in the order they are asked for, which shows which stat belongs to
    // which kind.
    std::vector<int32_t> asked;
    double GetPrototypeStat(Player&, int32_t stat) override
    {
        asked.push_back(stat);
        return 1;
    }
    double GetScaledStat(Player&, int32_t) override { return 2; }
};
} // namespace

// Hand-derived with b = 2, K = 1: base 1, n = 3 gives (1 x 7 x 1 x 1 - 1) / 2 = 3,
// which the kind series (multiplier 1) reaches in log2(4) = 2 steps.
TEST_F(ConfigTableWorld, AffordableStepsReadTheKindsStatAndPerUnitTotalsWrap)
{
    BalanceConfig b;
    b.SeriesGrowth = 2;
    b.SeriesStepsPerUnit = 1;
    b.KindMultiplier1 = 1;
    b.KindMultiplier2 = 3;
    b.KindMultiplier3 = 1;
    StandInPlayer who;
    Player& player = *reinterpret_cast<Player*>(&who);
    // Must come before the facts are published below, as it tests the state without them.
    EXPECT_THROW(b.GetAffordableSteps(player, 1, 3, 1), OrvanEngine::NullReferenceException) << "no characters published";
    auto facts = std::make_shared<StepCostStandIn>();
    BalanceConfig::StepCostFacts() = facts;
    EXPECT_EQ(b.GetAffordableSteps(player, 1, 3, 1), 2);
    // Kind 2 triples the cost and the series: (21 - 1) / 2 = 10 of 3 x (2^s - 1): s = log2(10 / 3 + 1), truncated to 2.
    EXPECT_EQ(b.GetAffordableSteps(player, 2, 3, 1), 2);
    EXPECT_EQ(b.GetAffordableSteps(player, 3, 1, 1), 0) << "(1 - 1) / 2 buys nothing";
    // Kind 7 is none of the three kinds with a multiplier of their own; it still gives a result
    // and does not raise.
    EXPECT_EQ(b.GetAffordableSteps(player, 7, 1, 1), 0);
    // Kinds 1, 2, 3 and 7 ask for the stats 4, 1, 12 and 0, once each. The first call raised
    // before this object was published and so left no entry.
    EXPECT_EQ(facts->asked, (std::vector<int32_t>{4, 1, 12, 0}));
    // The fixture does not clear this static pointer, so the test does it itself.
    BalanceConfig::StepCostFacts() = nullptr;

    // The flag picks the value to multiply: false takes the first, 3 x 4 = 12, and true the
    // second, 5 x 4 = 20.
    EXPECT_EQ(BalanceConfig::GetPerUnitTotal(UnitValues{3, 5}, 4, false), 12);
    EXPECT_EQ(BalanceConfig::GetPerUnitTotal(UnitValues{3, 5}, 4, true), 20);
    // Signed overflow is undefined in C++, so the product has to be formed in unsigned or wider
    // arithmetic and then cut to its low 32 bits.
    EXPECT_EQ(BalanceConfig::GetPerUnitTotal(UnitValues{0, 65536}, 65536, true), 0) << "2^32 wraps to 0";
}
} // namespace Game::test
