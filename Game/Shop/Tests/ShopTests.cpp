// The shop's rules: floor milestones and the overview's milestone walk, the
// augment shop's list and its effect texts, the augment sums, the opening tab,
// what a cell record shows, the shop settings' refusals, the edge drag, and a
// product purchase that grants and saves before anything opens.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Gameplay/Services/GameplayFacts.h"
#include "Game/Shop/FloorMilestones.h"
#include "Game/Shop/OfferPurchaseMenu.h"
#include "Game/Shop/ShopCommands.h"
#include "Game/Shop/ShopCell.h"
#include "Game/Shop/ShopEdgeDrag.h"
#include "Game/Shop/ShopRules.h"
#include "Game/Shop/ShopSettings.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/System.h"

namespace Game::test
{
namespace
{
// Table floors 5, 10, 20; kind 1 from index 2 every 4, kind 2 from 6 every 10, kind 3 from 8 every 12; R 5.
MilestoneRules ShopTestRules()
{
    // Positions 0, 1 and 2 of Start and Interval belong to kinds 1, 2 and 3; the table is kind 0.
    // Starts and intervals count indexes, which lie one below the floor they show: index 6 is
    // floor 7. Table entries name their floor directly.
    MilestoneRules rules;
    rules.Table = {{5, 10}, {10, 15}, {20, 25}};
    rules.RestartUnlockFloor = 5;
    rules.Start = {2, 6, 8};
    rules.Interval = {4, 10, 12};
    return rules;
}

// Keeps the order of the rows, so a single vector comparison checks which floors appear, how many
// there are and in what sequence.
std::vector<int32_t> ShopFloorsOf(const std::vector<MilestoneRow>& rows)
{
    std::vector<int32_t> floors;
    for (const MilestoneRow& r : rows)
        floors.push_back(r.Floor);
    return floors;
}

// A kind of 0 leaves the bonus as a new entry has it, and value is then ignored. The list test
// passes ids alone because it checks only which products are listed and in what order.
ProductEntryRef ShopProduct(const std::string& id, int32_t kind = 0, float value = 0)
{
    auto p = std::make_shared<ProductEntry>();
    p->id = id;
    p->price = 10;
    if (kind != 0)
        p->bonus = IdValuePair(kind, value);
    return p;
}
} // namespace

// Recompute places the entries relative to the floor it is given, so it has to run before they are
// read. Here they come out in floor order, and two kinds that share a floor take one entry each
// instead of being merged.
TEST(ShopMilestones, KindsTwoAndThreeWaitForTheRestartFloorAndAZeroIntervalRemovesAKind)
{
    FloorMilestones milestones(ShopTestRules());
    // F = R + 1: kinds 2 and 3 fall on R + 1 whatever their starts; kind 1 on index 6 (2 + 4), the table on 10.
    milestones.Recompute(6);
    const auto& e = milestones.get_Entries();
    EXPECT_EQ(e[0].Floor, 6);
    EXPECT_EQ(e[1].Floor, 6);
    // Kind 1 sits on indexes 2, 6, 10 and so on. Counting from floor 6, which is index 5, the next
    // one is index 6, shown as floor 7.
    EXPECT_EQ(e[2].Floor, 7);
    EXPECT_EQ(e[2].Kind, 1);
    EXPECT_EQ(e[3].Floor, 10);
    EXPECT_EQ(e[3].Kind, 0);
    EXPECT_EQ(e[3].Label, "15");
    // Kinds 2 and 3 both sit on floor 6, but the count is per kind, so kind 2 alone gives 1.
    EXPECT_EQ(milestones.CountOfKind(6, 2), 1);
    EXPECT_TRUE(milestones.HasMilestoneAt(6));
    EXPECT_FALSE(milestones.HasMilestoneAt(8)) << "only what falls exactly on the floor";

    // Past R the repeating walk: kind 2 from index 6 every 10 reaches 16 for x = 10.
    EXPECT_EQ(ShopTestRules().RepeatingFloorIndex(2, 10), 16);
    // For x = 3 the start 2 is already behind, so one interval of 4 is added: 2 + 4 = 6.
    EXPECT_EQ(ShopTestRules().RepeatingFloorIndex(1, 3), 6);

    // An interval of 0 removes the kind; the table's last floor below F leaves kind 0 out: the rest fill the first entries.
    MilestoneRules rules = ShopTestRules();
    rules.Interval = {0, 0, 12};
    FloorMilestones sparse(rules);
    sparse.Recompute(30);
    // Kind 3 runs over indexes 8, 20 and 32. Index 20 is floor 21, below 30, so the first that
    // counts is index 32, which is floor 33.
    EXPECT_EQ(sparse.get_Entries()[0].Floor, 33);
    EXPECT_EQ(sparse.get_Entries()[0].Kind, 3);
    for (size_t j = 1; j < 4; ++j)
        EXPECT_FALSE(sparse.get_Entries()[j].IsSet()) << j;

    // Icon keys have their own numbering, so a key must not be used as a kind: key 1 belongs to
    // kind 2 and key 4 to kind 3. A key without a kind, such as 2, throws instead of falling back
    // to some default.
    EXPECT_THROW(FloorMilestones::KindOfIconKey(2), OrvanEngine::ArgumentOutOfRangeException);
    EXPECT_EQ(FloorMilestones::KindOfIconKey(1), 2);
    EXPECT_EQ(FloorMilestones::KindOfIconKey(4), 3);
}

// IconsAt takes the floor the milestones are counted from and then the floor of the row. The first
// stays 6 throughout this test; only the row changes, from 6 to 10 to 8.
TEST(ShopMilestones, ARowShowsEveryMilestoneOfItsFloor)
{
    FloorMilestones milestones(ShopTestRules());
    // Floor 6 from F = 6: kinds 2 and 3, one icon each, counted.
    const std::vector<MilestoneIcon> icons = milestones.IconsAt(6, 6);
    // ASSERT ends the test on a wrong size, since the lines below index into the vector and would
    // read past its end.
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].IconKey, 1);
    EXPECT_EQ(icons[0].Text, "x1");
    EXPECT_EQ(icons[1].IconKey, 4);
    // A table milestone shows its value as a percentage, here 15 from the entry {10, 15}, while
    // the repeating kinds show how many fall on the floor.
    const std::vector<MilestoneIcon> table = milestones.IconsAt(6, 10);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].Text, "15%");
    EXPECT_TRUE(milestones.IconsAt(6, 8).empty());
}

// The last argument of WalkMilestoneRows is the number of rows wanted. Reached floors may fill at
// most eight of them, and the coming floors take what is left, so a short history leaves more room
// for coming rows.
TEST(ShopMilestones, TheOverviewWalkShowsTheLastEightReachedThenComingOnes)
{
    // Floor 1: nothing reached, 14 coming rows from floor 2 on.
    {
        MilestoneRules rules;
        rules.Table = {};
        rules.Start = {1, 0, 0};
        rules.Interval = {1, 0, 0};
        rules.RestartUnlockFloor = 0;
        // Start 1 and interval 1 put kind 1 on index 1, 2, 3 and so on, which is every floor from
        // 2 up. The zero intervals switch kinds 2 and 3 off, so each floor yields exactly one
        // milestone.
        FloorMilestones every(rules);
        const std::vector<MilestoneRow> rows = WalkMilestoneRows(every, 1, 14);
        ASSERT_EQ(rows.size(), 14u);
        EXPECT_EQ(rows.front().Floor, 2);
        for (const MilestoneRow& r : rows)
            EXPECT_GT(r.Floor, 1) << "a coming row";
    }
    // 20 reached milestone floors (one on every floor from 2 to 21, the player on 22): the last 8, then 6 from the current floor on.
    {
        MilestoneRules rules;
        rules.Start = {1, 0, 0};
        rules.Interval = {1, 0, 0};
        FloorMilestones every(rules);
        // Of the reached floors 2 to 21 the last eight are 14 to 21. That leaves 14 - 8 = 6 rows,
        // 22 to 27. The player's own floor 22 counts as coming, not as reached.
        const std::vector<MilestoneRow> rows = WalkMilestoneRows(every, 22, 14);
        ASSERT_EQ(rows.size(), 14u);
        EXPECT_EQ(ShopFloorsOf(rows), (std::vector<int32_t>{14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}));
    }
    // A query that finds no milestone ends the list: the rows after it stay hidden.
    {
        MilestoneRules rules;
        rules.Table = {{3, 1}, {4, 2}};
        FloorMilestones few(rules);
        EXPECT_EQ(ShopFloorsOf(WalkMilestoneRows(few, 1, 14)), (std::vector<int32_t>{3, 4}));
        // From floor 9 the walk starts at query 1, where kinds 2 and 3 sit on R + 1 (R = 0): all reached, nothing coming.
        EXPECT_EQ(ShopFloorsOf(WalkMilestoneRows(few, 9, 14)), (std::vector<int32_t>{1, 3, 4}));
        // Asking for 0 rows gives an empty list even though floors 3 and 4 are already reached
        // from floor 5.
        EXPECT_TRUE(WalkMilestoneRows(few, 5, 0).empty());
    }
}

// With p0 to p4 owned, seven of the twelve products remain, p5 to p11. The list stops at six, so
// p11 is left out, and it keeps the order of the registry. Owning all twelve gives an empty list
// rather than a repeat of owned products.
TEST(ShopList, TheShopListsTheFirstSixProductsNotOwnedInRegistryOrder)
{
    std::vector<ProductEntryRef> all;
    for (int32_t j = 0; j < 12; ++j)
        all.push_back(ShopProduct("p" + std::to_string(j)));
    // The number is parsed out of the id because comparing text would place "p10" before "p5". The
    // inner lambda copies n, as it is used after the outer call has returned.
    auto ownedBelow = [](int32_t n) { return [n](const std::string& id) { return std::stoi(id.substr(1)) < n; }; };
    std::vector<std::string> ids;
    for (const ProductEntryRef& p : ShopRules::ShopProducts(all, ownedBelow(5)))
        ids.push_back(p->id);
    EXPECT_EQ(ids, (std::vector<std::string>{"p5", "p6", "p7", "p8", "p9", "p10"}));
    EXPECT_TRUE(ShopRules::ShopProducts(all, ownedBelow(12)).empty());

    struct Case
    {
        int32_t kind;
        float value;
        const char* text;
    };
    // Kind 43 prints its value as a plain number. Kinds 1 and 2 hold fractions that print as
    // signed percentages, so 0.05 becomes "+5%" and -0.1 becomes "-10%".
    for (const Case& c : {Case{43, 12, "12"}, Case{2, 0.05f, "+5%"}, Case{1, 0.1f, "+10%"}, Case{1, -0.1f, "-10%"}})
        EXPECT_EQ(ShopRules::EffectValueText(c.kind, c.value), c.text) << c.kind << " " << c.value;
}

TEST(ShopList, AugmentsSumByKindTheMostFrequentFirstAndASumOfZeroIsHidden)
{
    // Each total holds the number of contributions first and their sum second. The two lead to
    // different results: the count sets the order, and the sum decides whether the kind is shown.
    OrderedDict<int32_t, BonusAggregate::KindTotal> totals;
    totals.Set(1, {1, 0.1f});
    totals.Set(2, {2, 0.0f});   // contributions that cancel out
    totals.Set(3, {1, 0.05f});
    totals.Set(43, {3, 7.0f});
    // Kind 43 comes first with a count of 3. Kinds 1 and 3 tie at 1 and keep the order of the
    // first argument. Kind 2 drops out because its sum is 0, despite its count of 2, and kind 9
    // because it has no total at all.
    const std::vector<ShopRules::AugEntry> entries = ShopRules::CollectAugEntries({1, 2, 3, 43, 9}, totals);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].EffectKind, 43);
    EXPECT_EQ(entries[1].EffectKind, 1) << "equal counts keep the registry's order";
    EXPECT_EQ(entries[2].EffectKind, 3);
    EXPECT_EQ(entries[1].Kind, 0);
    EXPECT_TRUE(ShopRules::CollectAugEntries({1, 2}, {}).empty());
}

// A usable override or last tab wins, and without one a run prefers tab 1. A tab that is not
// interactable is never returned: the first interactable one takes its place, and -1 means that
// there is none.
TEST(ShopTabs, TheOpeningTabFollowsTheOverrideTheLastTabAndTheRun)
{
    struct Case
    {
        std::optional<int32_t> overrideTab;
        int32_t selected;
        bool run;
        std::array<bool, 3> interactable;
        int32_t expected;
    };
    const std::array<bool, 3> all{true, true, true}, duringRun{true, true, false}, modeOnly{false, false, true}, none{false, false, false};
    // Override 2 during a run names a tab that is closed then, and the answer is 0, the first open
    // tab, not the run's tab 1. Override 7 lies outside the three tabs and is handled the same way
    // instead of being used as an index.
    for (const Case& c : {Case{std::nullopt, -1, false, all, 0}, Case{std::nullopt, -1, true, duringRun, 1}, Case{2, -1, true, duringRun, 0},
                          Case{std::nullopt, 1, false, all, 1}, Case{std::nullopt, -1, false, modeOnly, 2}, Case{std::nullopt, 0, true, none, -1},
                          Case{7, -1, false, all, 0}})
        EXPECT_EQ(ShopRules::OpeningMainTab(c.overrideTab, c.selected, c.run, c.interactable), c.expected)
            << (c.overrideTab ? *c.overrideTab : -9) << " " << c.selected << " " << c.run;
}

TEST(ShopCellRecord, ARecordDecidesTheProgressRowFontAndAmount)
{
    struct Case
    {
        float progress;
        int32_t iconCount;
        int32_t fontSize;
        bool shown, full;
        int32_t rowIcons, font;
    };
    // A progress of 1 is shown as full, 0.999 is shown but not full, and -1 means no progress at
    // all. A font size of -1 takes the default passed to Decide, 40, while a given 30 is kept.
    for (const Case& c : {Case{1.0f, 5, -1, true, true, -1, 40}, Case{0.999f, -1, 30, true, false, -1, 30}, Case{-1.0f, 6, -1, false, false, -1, 40}})
    {
        ShopCellData data;
        // The icon is needed here: a record without one counts as an empty slot, which hides the
        // progress whatever its value.
        data.Icon = SpriteRef{"Shop", "effect_1"};
        data.Progress = c.progress;
        data.IconCount = c.iconCount;
        data.FontSize = c.fontSize;
        data.PriceText = "+10% MIGHT";
        const ShopCellLook look = ShopCellLook::Decide(data, 40);
        EXPECT_EQ(look.ProgressShown, c.shown) << c.progress;
        EXPECT_EQ(look.ProgressFull, c.full) << c.progress;
        EXPECT_EQ(look.RowIcons, c.rowIcons) << "a price text hides the row";
        EXPECT_EQ(look.FontSize, c.font) << c.fontSize;
    }
    // Without a price text the row shows 0 to 5 icons; -1 and 6 show none.
    for (const auto& [count, shown] : std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {5, 5}, {6, 0}, {3, 3}})
    {
        ShopCellData data;
        data.IconCount = count;
        // RowIcons tells two cases apart: 0 is a row with no icon lit, while the -1 seen above
        // with a price text means that there is no row. A count outside 0 to 5 gives 0 and is not
        // clamped, so 6 does not become 5.
        EXPECT_EQ(ShopCellLook::Decide(data, 40).RowIcons, shown) << count;
    }
    // No icon: the empty slot, no progress, badge or caption, but the price values as for any record.
    ShopCellData empty;
    // These fields are filled in on purpose, so that the checks below show the missing icon hiding
    // the progress, badge and caption, and not merely that there was nothing to show.
    empty.Progress = 0.5f;
    empty.BadgeText = "NEW";
    empty.Caption = "caption";
    empty.AmountText = "80";
    empty.Interactable = true;
    const ShopCellLook look = ShopCellLook::Decide(empty, 40);
    EXPECT_TRUE(look.EmptySlot);
    EXPECT_FALSE(look.ProgressShown || look.Badge || look.CaptionShown);
    EXPECT_TRUE(look.PlainAmount) << "an amount without a currency icon is plain";
    EXPECT_FALSE(look.AmountWithIcon);
    EXPECT_TRUE(look.Interactable);
}

namespace
{
// The refusals log through the engine.
struct ShopSettingsWorld : GameWorld
{
};
} // namespace

// Problem returns an empty text for usable settings; otherwise its text starts with the path of
// the field at fault. List elements are named by a zero-based index, so two entries on floor 5 are
// reported as milestoneTable[1].floor, the second one.
TEST_F(ShopSettingsWorld, TheSettingsRefuseWhatTheShopCannotUseNamingTheField)
{
    const ShopSettings good = ShopSettings::FromText(
        R"({"milestoneTable": [{"floor": 5, "value": 10}], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [4, 0, 6], "restartUnlockFloor": 5})", "good");
    // The second interval is 0 here and still accepted, as that is how a kind is switched off.
    EXPECT_TRUE(good.Problem().empty()) << good.Problem();
    EXPECT_EQ(good.milestoneIntervals[2], 6);
    struct Case
    {
        const char* text;
        const char* field;
    };
    for (const Case& c : {Case{R"({"milestoneTable": [], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [1, 1, 1]})", "milestoneTable:"},
                          Case{R"({"milestoneTable": [{"floor": 5, "value": 1}, {"floor": 5, "value": 2}], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [1, 1, 1]})",
                               "milestoneTable[1].floor"},
                          Case{R"({"milestoneTable": [{"floor": 0, "value": 1}], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [1, 1, 1]})", "milestoneTable[0].floor"},
                          Case{R"({"milestoneTable": [{"floor": 2, "value": 1}], "milestoneStarts": [1, 2], "milestoneIntervals": [1, 1, 1]})", "milestoneStarts:"},
                          Case{R"({"milestoneTable": [{"floor": 2, "value": 1}], "milestoneStarts": [1, -2, 3], "milestoneIntervals": [1, 1, 1]})", "milestoneStarts[1]"},
                          Case{R"({"milestoneTable": [{"floor": 2, "value": 1}], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [1, 1, 1], "restartUnlockFloor": 0})",
                               "restartUnlockFloor"},
                          Case{R"({"milestoneTable": [{"floor": 2, "value": 1}], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [1, 1, 1], "quickStart": {"priceOne": -1}})",
                               "quickStart.priceOne"},
                          Case{R"({"milestoneTable": [{"floor": 2, "value": 1}], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [1, 1, 1], "quickStart": {"units": 0}})",
                               "quickStart.units"},
                          Case{R"({"milestoneTable": [{"floor": 2, "value": 1}], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [1, 1, 1], "restart": {"paidStep": 0}})",
                               "restart.paidStep"},
                          Case{R"({"milestoneTable": [{"floor": 2, "value": 1}], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [1, 1, 1], "restart": {"paidStep": -5}})",
                               "restart.paidStep"},
                          Case{R"({"milestoneTable": [{"floor": 2, "value": 1}], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [1, 1, 1], "restart": {"cost": -1}})",
                               "restart.cost"},
                          Case{R"({"milestoneTable": [{"floor": 2, "value": 1}], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [1, 1, 1], "restart": {"paidFactor": 0}})",
                               "restart.paidFactor"},
                          Case{R"({"milestoneTable": [{"floor": 2, "value": 1}], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [1, 1, 1], "exchange": {"claims": -1}})",
                               "exchange.claims"},
                          Case{R"({"milestoneTable": [{"floor": 2, "value": 1}], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [1, 1, 1], "exchange": {"claims": 1001}})",
                               "exchange.claims"},
                          Case{R"({"milestoneTable": [{"floor": 2, "value": 1}], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [1, 1, 1], "exchange": {"value": 0}})",
                               "exchange.value"},
                          Case{R"({"milestoneTable": [{"floor": 2, "value": 1}], "milestoneStarts": [1, 2, 3], "milestoneIntervals": [1, 1, 1], "exchange": {"value": 1e10}})",
                               "exchange.value"}})
    {
        // JsonRead fills the struct without judging it, so Problem can be asked directly. FromText
        // would put the defaults in place of refused settings.
        ShopSettings s = JsonRead<ShopSettings>(c.text);
        // Searching backwards from position 0 can match only at the very start, so this checks a
        // prefix: the text after the field name may change freely.
        EXPECT_EQ(s.Problem().rfind(c.field, 0), 0u) << c.text << " -> " << s.Problem();
    }
    // The capture must exist before FromText runs, because the refusal is logged during that call.
    // A number where the table should be an array leads to the default settings and one message,
    // not to an exception.
    ScriptLogCapture log;
    const ShopSettings refused = ShopSettings::FromText("{\"milestoneTable\": 5}", "broken");
    EXPECT_TRUE(refused.milestoneTable.empty()) << "the defaults";
    EXPECT_EQ(MessagesWith(log, "Shop settings broken refused").size(), 1u);
}

TEST(ShopEdge, ADragOpensOnlyWhenItWentFarEnoughLeft)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float x0, x1, width;
        bool opens;
    };
    // From 1130 to 900 is 230 to the left and opens, while 30 to the left or any move to the right
    // does not. An infinite start would pass any distance test, so values that are not finite have
    // to be refused on their own, and so is a width of 0.
    for (const Case& c : {Case{1130, 900, 1136, true}, Case{1130, 1100, 1136, false}, Case{900, 1130, 1136, false}, Case{1130, nan, 1136, false},
                          Case{1130, 900, 0, false}, Case{std::numeric_limits<float>::infinity(), 900, 1136, false}})
        EXPECT_EQ(ShopEdgeDrag::Opens(c.x0, c.x1, c.width), c.opens) << c.x0 << " " << c.x1 << " " << c.width;
}

// The first word picks the command and the words after it are its arguments. Extra words are
// refused rather than ignored, and the kind of exception differs: a bad tab number is a
// FormatException, a bad clock value an ArgumentException, and no words at all an
// IndexOutOfRangeException.
TEST(ShopConsole, TheWordOpensOnTheTabsItNamesAndRefusesAnythingElse)
{
    using Words = std::vector<std::string>;
    const ShopCommands::Parsed plain = ShopCommands::Parse(Words{"open"});
    EXPECT_FALSE(plain.MainTab || plain.SubTab);
    const ShopCommands::Parsed both = ShopCommands::Parse(Words{"open", "0", "2"});
    EXPECT_EQ(both.MainTab, 0);
    EXPECT_EQ(both.SubTab, 2);
    EXPECT_EQ(ShopCommands::Parse(Words{"open", "1"}).MainTab, 1);
    EXPECT_TRUE(ShopCommands::Parse(Words{"offers"}).Offers);
    EXPECT_FALSE(both.Offers);
    EXPECT_THROW(ShopCommands::Parse(Words{"offers", "1"}), OrvanEngine::ArgumentException);
    EXPECT_THROW(ShopCommands::Parse(Words{"buy"}), OrvanEngine::ArgumentException);
    EXPECT_THROW(ShopCommands::Parse(Words{"open", "1", "2", "3"}), OrvanEngine::ArgumentException);
    EXPECT_THROW(ShopCommands::Parse(Words{"open", "x"}), OrvanEngine::FormatException);
    EXPECT_THROW(ShopCommands::Parse(Words{}), OrvanEngine::IndexOutOfRangeException);
    // The clock: whole Unix seconds the countdowns can add minutes to, nothing else.
    EXPECT_EQ(ShopCommands::Parse(Words{"clock", "1801000000"}).ClockAt, 1801000000);
    EXPECT_EQ(ShopCommands::Parse(Words{"clock", "0"}).ClockAt, 0);
    EXPECT_EQ(ShopCommands::Parse(Words{"clock", "4102444800"}).ClockAt, 4102444800);
    EXPECT_FALSE(both.ClockAt);
    // 4102444800 is the last time accepted, so one second more is refused. 9223372036854775807
    // still fits a signed 64-bit number and fails on range alone, while the twenty nines do not
    // even fit. Exponents, trailing letters and empty text are refused too.
    for (const char* refused : {"-1", "4102444801", "9223372036854775807", "99999999999999999999", "1e9", "nan", "12x", ""})
        EXPECT_THROW(ShopCommands::Parse(Words{"clock", refused}), OrvanEngine::ArgumentException) << refused;
    EXPECT_THROW(ShopCommands::Parse(Words{"clock"}), OrvanEngine::ArgumentException);
}

namespace
{
// Replaces process-wide services with a model, a player and save files of its own, and keeps the
// former save files and balance facts so that TearDown can put them back. Without that, later
// tests would run against this fixture's objects.
struct ShopBuyWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CountedSaveFiles> files = std::make_shared<CountedSaveFiles>();
    std::shared_ptr<ISaveFiles> realFiles;
    std::shared_ptr<IBalanceFacts> realFacts;
    std::vector<std::string> heard;
    void SetUp() override
    {
        GameWorld::SetUp();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        // The columns are products and the rows are id, price, bonus and bonus value. So p1 costs
        // 50 and p2 costs 80.
        ServiceRegistry::SetObject(GameService::Products, std::make_shared<Products>(TextTable::FromText("p1\tp2\n50\t80\nDamage\tHealth\n0.1\t0.1\n", "products")));
        model->player = std::make_shared<Player>();
        // The purchases hold a plain pointer back to their player, which stays valid because the
        // model keeps the player alive as long as the fixture.
        model->player->purchases.set_Owner(model->player.get());
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        realFiles = ISaveFiles::Current();
        ISaveFiles::Current() = files;
        realFacts = GameplaySeams::BalanceFacts();
        GameplaySeams::BalanceFacts() = std::make_shared<GameplayBalanceFacts>();
        // A grant is in the player's record, and saved, before anything hears of it.
        ServiceRegistry::get_Events()->add_AugmentAdded(GameEvent095Handler::Lambda([this](Player* p, const std::string& id) {
            // The text is built while the event is being raised, so it records whether the player
            // owned the product at that moment and not after the purchase has finished.
            heard.push_back(id + (p->purchases.IsOwned(id) ? " owned" : " not owned") + " after " + std::to_string(files->writes) + " writes");
        }));
    }
    void TearDown() override
    {
        ISaveFiles::Current() = realFiles;
        GameplaySeams::BalanceFacts() = realFacts;
        ServiceRegistry::ClearServices();
        // The listener added in SetUp captures this fixture, so the event hub has to be cleared
        // before the fixture is destroyed.
        ServiceRegistry::ClearEvents();
        ConfigProvider::Current().SetConfig(nullptr);
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
};
} // namespace

// Buying p2 with exactly 80 leaves 0, so the price test must accept equality. One purchase means
// one write and one event.
TEST_F(ShopBuyWorld, AnExactPriceBuysAndSavesAndNothingIsPaidForWhatCannotBeBought)
{
    player().SetCurrency(ProductOps::kPriceKind, 80);
    const ProductEntryRef p2 = Products::Current()->Get("p2");
    EXPECT_EQ(OfferPurchaseMenu::BuyProductNow(player(), p2), OfferPurchaseMenu::BuyResult::Bought);
    EXPECT_EQ(player().GetCurrency(ProductOps::kPriceKind), 0) << "exactly the price";
    EXPECT_TRUE(player().purchases.IsOwned("p2"));
    EXPECT_EQ(files->writes, 1) << "saved with the purchase";
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].rfind("p2 owned", 0), 0u);

    // Owned, unaffordable, or no product: nothing paid, nothing saved.
    player().SetCurrency(ProductOps::kPriceKind, 49);
    struct Case
    {
        ProductEntryRef product;
        OfferPurchaseMenu::BuyResult result;
    };
    // With 49 the player is one short of p1's price of 50. A product already owned gives the same
    // NotAffordable result, and only a null product gives NoProduct.
    for (const Case& c : {Case{p2, OfferPurchaseMenu::BuyResult::NotAffordable}, Case{Products::Current()->Get("p1"), OfferPurchaseMenu::BuyResult::NotAffordable},
                          Case{nullptr, OfferPurchaseMenu::BuyResult::NoProduct}})
        EXPECT_EQ(OfferPurchaseMenu::BuyProductNow(player(), c.product), c.result);
    EXPECT_EQ(player().GetCurrency(ProductOps::kPriceKind), 49);
    // Still the single write of the first purchase: a refused one must not save.
    EXPECT_EQ(files->writes, 1);
    EXPECT_FALSE(player().purchases.IsOwned("p1"));
}
} // namespace Game::test
