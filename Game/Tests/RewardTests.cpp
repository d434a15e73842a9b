// The reward record: shares per currency kind, what a definition adds by its
// type (currency splits join the shares already there), copy and clear, and
// the stored form a queued reward is saved in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/GameplayFakes.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using Shares = std::vector<double>;

// Each test gets its own GameConfig, published through the process-wide ConfigProvider. The
// fixture keeps a pointer to the same object, so a table a test assigns through Balance() after
// SetUp is the one AddItem reads. RewardSources holds replaceable functions that are shared too,
// so TearDown resets them, or one test's lambda would answer in the next.
struct Rewards : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        config = std::make_shared<GameConfig>();
        ConfigProvider::Current().SetConfig(config);
    }
    void TearDown() override
    {
        RewardSources::Reset();
        ConfigProvider::Current().Reset();
        GameWorld::TearDown();
    }
    BalanceConfig& Balance() { return config->Balance; }
    static TextDoubleMapRef Table(std::initializer_list<std::pair<const char*, double>> entries)
    {
        auto t = std::make_shared<TextDoubleMap>();
        for (const auto& [k, v] : entries)
            t->Set(k, v);
        return t;
    }
    Player* player() { return AsPlayer(fakePlayer); }

    std::shared_ptr<GameConfig> config;
    FakePlayer fakePlayer;
};

// Builds a definition in memory, so a test can hand ApplyDefinition a type and count directly,
// without an id lookup. In these tests type 0 is the kind 1 currency and Count is its number of
// shares.
ContentDefinition Definition(int32_t type, int32_t count, const std::string& id = "test.item")
{
    ContentDefinition d;
    d.Id = id;
    d.Type = type;
    d.Count = count;
    return d;
}
} // namespace

TEST_F(Rewards, ANewRewardIsEmptyAndAmountsGoToTheirKindsList)
{
    Reward r;
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_FALSE(r.get_HasType());
    EXPECT_EQ(r.get_DisplayType(), 0);

    OrvanEngine::scripttest::ScriptLogCapture log;
    // Kind 3 has no list to go to, so the amount is dropped with one logged error and the reward
    // stays empty; nothing is thrown.
    r.AddAmount(static_cast<CurrencyKind>(3), 100);
    EXPECT_TRUE(r.IsEmpty()) << "experience has no share list";
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Records()[0].type, OrvanEngine::LogType::Error);
    EXPECT_NE(log.Messages()[0].find(EnumText(static_cast<CurrencyKind>(3))), std::string::npos) << "names the kind";

    // Equal amounts are appended, not merged: two calls with 100 give the list {100, 100}, and the
    // total adds them up to 200.
    r.AddAmount(static_cast<CurrencyKind>(1), 100);
    r.AddAmount(static_cast<CurrencyKind>(1), 100);
    EXPECT_EQ(r.kind1Shares, (Shares{100, 100}));
    EXPECT_EQ(r.GetKind1Total(), 200);
    // Each kind receives its own number as the amount, so the four totals must sum to 2 + 4 + 5 +
    // 6 = 17. An amount dropped, or put in kind 1's list, would change the sum.
    for (int32_t kind : {2, 4, 5, 6})
        r.AddAmount(static_cast<CurrencyKind>(kind), kind);
    EXPECT_EQ(r.GetKind2Total() + r.GetKind4Total() + r.GetKind5Total() + r.GetKind6Total(), 17);
    // Still the one record from kind 3: the kinds that have a list log nothing.
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(Rewards, ADefinitionsCurrencyIsSplitIntoItsShareCount)
{
    // The formula is replaced by a constant, so the expected shares depend on the split alone.
    RewardSources::FormulaAmount() = [](Player&, const std::string&) { return 100.0; };
    Reward r;
    // 100 over 3 shares is 33 each when rounded down, and the last share takes the remainder: 33 +
    // 33 + 34 = 100, so nothing is lost to rounding.
    r.ApplyDefinition(*player(), Definition(0, 3), true);
    EXPECT_EQ(r.kind1Shares, (Shares{33, 33, 34}));

    Reward none;
    none.AddAmount(static_cast<CurrencyKind>(1), 7);
    // A count of 0 must neither divide by zero nor empty the list: the 7 added before is still
    // there.
    none.ApplyDefinition(*player(), Definition(0, 0), true);
    EXPECT_EQ(none.kind1Shares, (Shares{7})) << "no shares: the list stays";
}

// Two currency items of one kind used to keep only the second item's shares,
// losing the first amount.
TEST_F(Rewards, TwoCurrencyItemsOfOneKindKeepBothAmounts)
{
    // Both items split into four shares. 100 gives 25 each; 42.9 is first cut to 42, which gives
    // 10, 10, 10 and a last share of 12. The total is therefore 142, not 142.9.
    Balance().Setting067 = Table({{"gems.offer1", 100}, {"gems.offer2", 42.9}});
    Reward r;
    r.AddItem(player(), "gems.offer1");
    r.AddItem(player(), "gems.offer2");
    EXPECT_EQ(r.kind2Shares, (Shares{25, 25, 25, 25, 10, 10, 10, 12}));
    EXPECT_EQ(r.GetKind2Total(), 142);
    EXPECT_EQ(r.itemIds, (std::vector<std::string>{"gems.offer1", "gems.offer2"}));
    EXPECT_EQ(r.sourceId, "gems.offer1") << "the first id added";
}

TEST_F(Rewards, DefinitionTypesFillTheirFields)
{
    // Each table holds one id and a different value, so a value that ends up in the wrong field
    // shows at once.
    Balance().Setting131 = Table({{"chest.wood", 3.0}});
    Balance().Setting063 = Table({{"boost.1", 4.0}});
    Balance().Setting068 = Table({{"special.skin", 5.0}});
    Balance().Setting069 = Table({{"special.frame", 6.0}});
    Balance().Setting070 = Table({{"special.title", 7.0}});
    Balance().Setting071 = Table({{"pet.1", 2.9}});
    Reward r;
    for (const char* id : {"chest.wood", "boost.1", "special.skin", "special.frame", "special.title", "pet.1"})
        r.AddItem(player(), id);
    EXPECT_EQ(r.characterValue0, 3);
    EXPECT_EQ(r.characterValue1, 4);
    EXPECT_EQ(r.kind3Grants, 5);
    EXPECT_EQ(r.characterValue3, 6);
    EXPECT_EQ(r.characterValue4, 7);
    EXPECT_EQ(r.extraRewards, 2) << "the table factor is truncated, not floored first";

    Reward seventeen;
    // Stands in for the code that fills a reward by type. It sets a type of 99 that no expectation
    // wants, and leaves the type it was asked for in characterValue3, so the checks below can tell
    // which parts of the filled reward were taken over.
    RewardSources::Populate() = [](int32_t type, Player&, Reward& into) {
        into.type = 99;
        into.characterValue3 = type;
        into.itemLines.push_back(std::make_shared<ItemAmount>("card", 2));
    };
    // For type 18 the filled values are taken, but the type is then set from the definition: 18,
    // not 99.
    seventeen.AddItem(player(), "special.icon18");
    EXPECT_EQ(seventeen.type, 18) << "the definition's reward type over the filled one's";
    EXPECT_EQ(seventeen.characterValue3, 18);
    Reward fifteen;
    // For type 15 the same function runs, yet its characterValue3 is ignored and just the "card"
    // line with its count of 2 arrives.
    fifteen.AddItem(player(), "special.icon15");
    EXPECT_EQ(fifteen.type, 15);
    EXPECT_EQ(fifteen.GetItemLineCount("card"), 2);
    EXPECT_EQ(fifteen.characterValue3, 0) << "only the item lines are taken";
}

TEST_F(Rewards, AnUnknownIdIsRecordedBeforeTheNullReferenceError)
{
    Reward r;
    // The id is noted before the definition is looked up, so a caller that catches the error is
    // left with a reward that already lists the id and names it as its source.
    EXPECT_THROW(r.AddItem(player(), "no.such.item"), OrvanEngine::NullReferenceException);
    EXPECT_EQ(r.itemIds, (std::vector<std::string>{"no.such.item"}));
    EXPECT_EQ(r.sourceId, "no.such.item");
    // A known id does not help when the player is null: the call throws as well.
    EXPECT_THROW(r.AddItem(nullptr, "chest.wood"), OrvanEngine::NullReferenceException);
}

TEST_F(Rewards, CopyAndClearKeepWhatTheyShould)
{
    Reward r;
    r.type = 7;
    r.displayTypeOverride = 9;
    r.presentedValue = 5;
    r.origin = 1;
    r.displayText = "title";
    r.AddAmount(static_cast<CurrencyKind>(2), 10);
    r.itemLines.push_back(std::make_shared<ItemAmount>("card", 1));
    r.convertedRunestoneIndices = std::vector<int32_t>{1};

    Reward copy(r);
    EXPECT_EQ(copy.presentedValue, 0) << "a copy loses the presented value";
    EXPECT_EQ(copy.kind2Shares, r.kind2Shares);
    // This compares pointers: both lists hold the same ItemAmount object, so a change to that
    // object shows in both rewards, whereas adding to one list does not touch the other.
    EXPECT_EQ(copy.itemLines[0], r.itemLines[0]) << "elements are shared";
    EXPECT_TRUE(copy.WasConverted(1));
    copy.kind2Shares.push_back(1);
    EXPECT_EQ(r.kind2Shares.size(), 1u) << "the lists are new";

    Reward keeps;
    keeps.convertedRunestoneIndices = std::vector<int32_t>{4};
    // The conversions are optional, and an absent value in the source means nothing to copy, not a
    // list to clear. Index 4 therefore survives.
    keeps.CopyFrom(Reward());
    EXPECT_TRUE(keeps.WasConverted(4)) << "a source without conversions leaves them";

    // Clear drops the contents, the text and the conversions, but how the reward is presented
    // stays: the override of 9 still decides the display type, and the presented value is still 5.
    r.Clear();
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_TRUE(r.get_HasType());
    EXPECT_EQ(r.get_DisplayType(), 9);
    EXPECT_EQ(r.presentedValue, 5);
    EXPECT_TRUE(r.get_IsFeatured());
    EXPECT_FALSE(r.displayText);
    EXPECT_FALSE(r.WasConverted(1));

    Reward textOnly;
    // Text and origin alone do not make a reward non-empty, while a single character value does.
    textOnly.displayText = "shown";
    textOnly.origin = 3;
    EXPECT_TRUE(textOnly.IsEmpty());
    textOnly.characterValue4 = 2;
    EXPECT_FALSE(textOnly.IsEmpty());
    EXPECT_EQ(textOnly.ToString().find("2)"), std::string::npos) << "the diagnostic text leaves the last value out";
}

TEST_F(Rewards, TheStoredFormRoundTrips)
{
    Reward r;
    r.type = 2;
    r.kind1Shares = {1.5, 2};
    // The largest finite double: it comes back equal only if enough digits are written, and
    // rounding it upwards would overflow.
    r.kind6Shares = {1.7976931348623157e308};
    r.timerKind = 3;
    auto stack = std::make_shared<ItemStack>();
    stack->ItemId = "sword";
    stack->Count = 2;
    stack->UpgradeLevel = 4;
    stack->RolledModifiers.Add(5, 0.25f);
    r.itemStacks.push_back(stack);
    r.runestoneIds = {"rune.a", "rune.a"};
    r.convertedRunestoneIndices = std::vector<int32_t>{1};
    r.sourceId = "chest.wood";
    r.itemLines.push_back(std::make_shared<ItemAmount>("card", 3));
    r.origin = 2;
    r.originRef = JsonValue("run-7");
    r.modifierChoice = std::make_shared<RewardModifierChoice>();
    r.modifierChoice->entries.push_back({"haste", "mods", true});
    r.modifierChoice->level = 2;
    r.presentedValue = 8;
    r.characterValue4 = 1;

    const std::string text = JsonWrite(r);
    const Reward back = JsonRead<Reward>(text);
    // Writing the reward read back must give the same text, which catches any stored field the
    // reader drops. A field the writer leaves out would be missing from both texts, hence the
    // separate checks below.
    EXPECT_EQ(JsonWrite(back), text);
    EXPECT_EQ(back.kind6Shares[0], 1.7976931348623157e308);
    ASSERT_EQ(back.itemStacks.size(), 1u);
    EXPECT_EQ(back.itemStacks[0]->ItemId, "sword");
    EXPECT_EQ(back.itemStacks[0]->RolledModifiers.Entries, (std::vector<IdValuePair>{{5, 0.25f}}));
    EXPECT_EQ(back.originRef.AsString(), "run-7");
    EXPECT_TRUE(back.modifierChoice->HasChosenEntry());
    EXPECT_EQ(back.presentedValue, 8) << "the stored form keeps what a copy drops";

    // Fields absent from the text keep their defaults and an unknown field is skipped, so a stored
    // reward with fewer or other fields still loads.
    const Reward old = JsonRead<Reward>(R"({"type":5,"kind2Shares":[3],"unknown":1})");
    EXPECT_EQ(old.type, 5);
    EXPECT_EQ(old.GetKind2Total(), 3);
    EXPECT_FALSE(old.sourceId);
    EXPECT_FALSE(old.convertedRunestoneIndices);
    EXPECT_TRUE(old.originRef.IsNull());
}
} // namespace Game::test
