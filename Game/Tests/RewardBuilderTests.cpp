// Reward lines and packs become rewards: the rule each kind of name takes, a
// store product's share count, the special pack's default lines, and the two
// alias names.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/GameConfig.h"
#include "Game/Gameplay/Operations/SlotOps.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Rewards/EnumAliases.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Rewards/RewardLines.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/GameplayFakes.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using Shares = std::vector<double>;

// The balance facts the offer value reads: a fixed amount multiplier.
struct OfferFacts final : IBalanceFacts
{
    int32_t GetProgressCounterSum(Player&) override { return 0; }
    int32_t GetFloorNumber(Player&) override { return 1; }
    int32_t GetPurchaseCounter(Player&) override { return 0; }
    int32_t GetPurchaseLevel(Player&) override { return 0; }
    // The 120 keys expected from the special pack are the configured price of 40 times this 3.
    double GetAmountMultiplier(Player*) override { return 3; }
    double GetCurrency(Player&, CurrencyKind) override { return 0; }
    double SumStepValues(Player&, int32_t, double) override { return 0; }
    int32_t CountAffordableSteps(Player&, double) override { return 0; }
    double GetStatModifier(Character&) override { return 0; }
    bool TryGetProductPrice(const std::string&, double&) override { return false; }
    double GetProgressQuantity(Player&, int32_t) override { return 0; }
};

// Gives each test a fake gameplay layer, fixed balance facts and a fresh GameConfig. The config is
// shared with the provider, so a test can fill in balance settings after SetUp and the builder
// sees them on its next call.
struct RewardBuilding : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        fake = FakeGameplay::Install();
        // The fake keeps the address of a fixture member, so it has to be uninstalled before the
        // fixture is destroyed, which TearDown does.
        fake->player = &player;
        GameplaySeams::BalanceFacts() = std::make_shared<OfferFacts>();
        config = std::make_shared<GameConfig>();
        ConfigProvider::Current().SetConfig(config);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: config first, then the fake, and the base world last.
        ConfigProvider::Current().Reset();
        FakeGameplay::Uninstall();
        fake.reset();
        GameWorld::TearDown();
    }
    static RewardPack Pack(const std::string& id, std::vector<RewardLine> lines)
    {
        RewardPack p;
        p.Id = id;
        p.Lines = std::move(lines);
        return p;
    }
    std::vector<RewardRef> FromPack(const RewardPack& pack)
    {
        // CreateFromPack fills the list it is handed, so each call starts from a new one and the
        // sizes checked in the tests belong to one pack.
        std::vector<RewardRef> out;
        RewardBuilder::CreateFromPack(out, pack);
        return out;
    }

    std::shared_ptr<FakeGameplay> fake;
    FakePlayer player;
    std::shared_ptr<GameConfig> config;
};
// The kind number links a line's name to the field it fills: kind 2 lands in kind2Shares, kind 4
// in kind4Shares.
const std::string kGems = EnumText(static_cast<CurrencyKind>(2));
const std::string kKeys = EnumText(static_cast<CurrencyKind>(4));
} // namespace

TEST_F(RewardBuilding, AProductSplitsItsCurrencyIntoItsShareCount)
{
    RewardPack pack = Pack("product.gems2", {{kGems, 275}});
    // The override key is the icon prefix followed by the line's name; its value replaces the icon
    // that a plain line of the same kind gets below.
    pack.Overrides.Set(std::string(RewardPack::kIconPrefix) + kGems, "gems_icon");
    const std::vector<RewardRef> rewards = FromPack(pack);
    ASSERT_EQ(rewards.size(), 1u);
    // Four shares of 275 are 68.75 each, rounded down to 68; the last takes what is left, 275 - 3
    // * 68 = 71, so the sum stays exact.
    EXPECT_EQ(rewards[0]->kind2Shares, (Shares{68, 68, 68, 71}));
    EXPECT_EQ(rewards[0]->sourceId, "product.gems2");
    EXPECT_EQ(rewards[0]->displayText, "gems_icon");

    EXPECT_EQ(FromPack(Pack("no.product", {{kKeys, 9}}))[0]->kind4Shares, (Shares{9})) << "no product: one share";

    // Without a pack there is no product to give a share count, so the whole amount stays in one
    // share.
    const RewardRef single = RewardBuilder::Create({kGems, 275}, nullptr);
    EXPECT_EQ(single->kind2Shares, (Shares{275}));
    EXPECT_EQ(single->displayText, "product_gems2") << "the kind-2 icon";
}

TEST_F(RewardBuilding, EachKindOfNameFillsItsPart)
{
    // The flag decides whether a named entry yields a reward: "relic" fills one, while "plain"
    // ends up empty with a message at the end of this test.
    config->Balance.NamedEntries = {{"relic", true}, {"plain", false}};
    const RewardRef flagged = RewardBuilder::Create({"relic", 3}, nullptr);
    EXPECT_EQ(flagged->GetItemLineCount("relic"), 3);
    // One item id is added although the amount is 3; the amount goes into the line count instead.
    EXPECT_EQ(flagged->itemIds, (std::vector<std::string>{RewardBuilder::Definitions().at(41).Id}));
    EXPECT_EQ(flagged->displayText, "entry_relic");

    const RewardRef spawns = RewardBuilder::Create({EnumText(ContentKind::Spawn), 4}, nullptr);
    EXPECT_EQ(spawns->extraRewards, 4);
    EXPECT_EQ(spawns->displayText, "pet1");
    // Clears the two parts this line is known to fill; if the reward is then empty, nothing else
    // was set.
    spawns->displayText.reset();
    spawns->extraRewards = 0;
    EXPECT_TRUE(spawns->IsEmpty()) << "only the spawn count";

    // The kinds do not map to the fields in the order tested: Vigour fills value 1, Might value 0
    // and Insight value 3.
    EXPECT_EQ(RewardBuilder::Create({EnumText(CharacterValueKind::Vigour), 5}, nullptr)->characterValue1, 5);
    EXPECT_EQ(RewardBuilder::Create({EnumText(CharacterValueKind::Might), 6}, nullptr)->characterValue0, 6);
    EXPECT_EQ(RewardBuilder::Create({EnumText(CharacterValueKind::Insight), 7}, nullptr)->characterValue3, 7);

    config->Balance.Setting131 = std::make_shared<TextDoubleMap>();
    // The amount comes from this setting, so the line's own 99 is ignored and the reward holds 2.
    config->Balance.Setting131->Set("chest.wood", 2.0);
    const RewardRef chest = RewardBuilder::Create({"chest.wood", 99}, nullptr);
    EXPECT_EQ(chest->characterValue0, 2) << "a definition id fills the reward by the definition's type";
    EXPECT_EQ(chest->displayText, "chest_wood");

    OrvanEngine::scripttest::ScriptLogCapture log;
    EXPECT_TRUE(RewardBuilder::Create({"plain", 1}, nullptr)->IsEmpty());
    // An unknown name still takes its place in the list, so the rewards stay in step with the
    // pack's lines.
    EXPECT_TRUE(FromPack(Pack("p", {{"nothing", 1}}))[0]->IsEmpty()) << "still appended";
    // Filtering by name shows that each of the two names is reported once.
    EXPECT_EQ(MessagesWith(log, "plain").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "nothing").size(), 1u);
}

TEST_F(RewardBuilding, TheSpecialPackTakesTheDefaultLines)
{
    config->Balance.PriceByName = std::make_shared<TextDoubleMap>();
    // The price is keyed by the id of definition 20. The minimum of 1 set below is far under the
    // resulting 120, so it does not affect the amount.
    config->Balance.PriceByName->Set(RewardBuilder::Definitions().at(20).Id, 40);
    config->Balance.MinimumPriceByName = std::make_shared<TextDoubleMap>();
    config->Balance.MinimumPriceByName->Set(RewardBuilder::Definitions().at(20).Id, 1);
    // The pack's own line is dropped: the special id alone selects the three default lines.
    const std::vector<RewardLine> lines = RewardBuilder::GetPackLines(Pack(RewardBuilder::SpecialId, {{"ignored", 1}}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Name, kGems);
    EXPECT_EQ(lines[0].Amount, 275);
    EXPECT_EQ(lines[1].Name, kKeys);
    EXPECT_EQ(lines[1].Amount, 120) << "the offer value for the player";
    // This name is read from the balance config, unlike the two currency names before it.
    EXPECT_EQ(lines[2].Name, config->Balance.Setting138);
    EXPECT_EQ(lines[2].Amount, 10);

    // An empty special pack still gives three rewards, whereas an ordinary pack without lines
    // gives none.
    const std::vector<RewardRef> rewards = FromPack(Pack(RewardBuilder::SpecialId, {}));
    ASSERT_EQ(rewards.size(), 3u);
    EXPECT_EQ(rewards[1]->kind4Shares, (Shares{120}));
    EXPECT_EQ(rewards[2]->displayText, "product_starter") << "the alias line shows the product";
    EXPECT_TRUE(FromPack(Pack("empty", {})).empty());
}

TEST_F(RewardBuilding, AnAliasNameTakesTheBalanceAmount)
{
    // Both alias names read this one setting, so the line amounts 999 and 1 play no part; the name
    // only picks the currency, kind 2 for Bonus and kind 4 for Jackpot.
    config->Balance.Setting139 = 12;
    const RewardRef bonus = RewardBuilder::Create({"Bonus", 999}, nullptr);
    EXPECT_EQ(bonus->kind2Shares, (Shares{12}));
    EXPECT_EQ(RewardBuilder::Create({"Jackpot", 1}, nullptr)->kind4Shares, (Shares{12}));

    EXPECT_TRUE(EnumAliases::IsAliasName("Jackpot"));
    EXPECT_EQ(EnumAliases::ResolveAliasName("Jackpot"), EnumAliases::kAliasText4);
    EXPECT_FALSE(EnumAliases::IsAliasName("Extra"));
    // A name that is no alias resolves to an empty string and does not throw.
    EXPECT_EQ(EnumAliases::ResolveAliasName("Extra"), "");
    EXPECT_FALSE(EnumAliases::IsAliasName("bonus")) << "letter case counts";
    EXPECT_FALSE(EnumAliases::IsAliasName(""));
    EXPECT_EQ(EnumAliases::ResolveAliasName("nope"), "");
}
// The slot previews the game publishes read the content definitions: a store
// product shows its best line (the gems of "product.gems2"), a reward slot its best
// reward item ("boost.1" ranks above "gems.offer1").
TEST_F(RewardBuilding, ThePublishedSlotPreviewsBuildTheBestItemsReward)
{
    // Reset comes before Publish so the previews start from a clean state, and runs again at the
    // end so they do not carry over into later tests.
    SlotSettings::Reset();
    SlotOps::Publish();
    SlotDefinition product;
    product.productId = "product.gems2";
    const std::optional<SlotRewardPreview> shown = product.GetRewardPreview();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->labelKey, std::optional<std::string>(SlotDefinition::kProductPreviewLabel));
    ASSERT_TRUE(shown->reward);
    // Comparing the total keeps this check independent of how the amount is split into shares.
    EXPECT_DOUBLE_EQ(shown->reward->GetKind2Total(), 275);

    auto boosts = std::make_shared<TextDoubleMap>();
    boosts->Set("boost.1", 4.0);
    config->Balance.Setting063 = boosts;
    SlotDefinition items;
    // The better item is listed second, so picking it shows that rank decides and not position.
    items.rewardItems = {"gems.offer1", "boost.1"};
    const std::optional<SlotRewardPreview> item = items.GetRewardPreview();
    ASSERT_TRUE(item && item->reward);
    // A slot with reward items carries no label, unlike the product slot above.
    EXPECT_FALSE(item->labelKey);
    EXPECT_EQ(item->reward->itemIds, (std::vector<std::string>{"boost.1"}));
    EXPECT_EQ(item->reward->characterValue1, 4) << "the boost's own amount";

    // An unknown product id gives no preview at all, not a preview with an empty reward.
    product.productId = "product.none";
    EXPECT_FALSE(product.GetRewardPreview());
    SlotSettings::Reset();
}

} // namespace Game::test
