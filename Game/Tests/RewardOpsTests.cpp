// Reward operations: the grant's step order with its events, nothing for zero
// totals, duplicate runestones paid in kind 4, all experience steps in one
// change, the level-up chain paid at the old level's price, the conversion of
// one reward type, tiers that are paid once, and the seen marks and small
// switches the screens set.
#include <gtest/gtest.h>
#include "ScriptApi/System.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Generic/JsonHelper.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PresentationTables.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/Goals.h"
#include "Game/Generic/MenuSeams.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Floors/FloorSceneLoading.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Operations/NamedValueOps.h"
#include "Game/Gameplay/Operations/PlayerRecordOps.h"
#include "Game/Gameplay/Player/PlayerRewards.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Services/GameplayFacts.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CollectionOps.h"
#include "ScriptApi/GameObject.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Floors/FloorRollContext.h"
#include "Game/Gameplay/Operations/LootOps.h"
#include "Game/Gameplay/Operations/ModelOperations.h"
#include "Game/Gameplay/Operations/OfferOps.h"
#include "Game/Gameplay/Operations/PlayerStartupOps.h"
#include "Game/Gameplay/Operations/ProgressionOps.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Gameplay/Services/GameplayCommands.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/UnlockableOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Tests/GameTestWorld.h"

// Compiled alone: its fixtures keep their short names.
using OrvanEngine::Vector3;

namespace Game::test
{
namespace
{
// Whirl (2) unlocks at level 0, Totem (14) and Summon (11) at 3, Volley (10) at 4.
constexpr const char* kLevelSkillRows =
    "Whirl\t0\t6\t0\t0\t0\t0\ttrue\tfalse\tfalse\t1\tt\tt\tt\tt\t\n"
    "Totem\t3\t12\t0\t0\t0\t0\tfalse\tfalse\tfalse\t3\tt\tt\tt\tt\t\n"
    "Summon\t3\t20\t0\t0\t0\t0\tfalse\tfalse\tfalse\t4\tt\tt\tt\tt\t\n"
    "Volley\t4\t8\t0\t0\t0\t0\tfalse\tfalse\tfalse\t5\tt\tt\tt\tt\t\n";

// A player with one hero, every currency at 0 and a flat level price of 100, with the static hooks
// that the operations reach through set up around them. Handlers on the event hub turn what
// happens into short texts, so a test can compare both the events and their order. Player and
// services are found through ServiceRegistry, which is why operations given only an item or a
// runestone still act on this player. Whatever SetUp or a test leaves in the shared hooks has to
// be cleared in TearDown.
struct RewardGrantWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    // Every event the grant raises, in order ("37 Coins 5" for a currency change).
    std::vector<std::string> events;
    // Kept apart from events, so that a level-up does not add an entry to the expected event
    // lists. The level is read while the event is raised, which shows that it has risen by then.
    std::vector<int32_t> levelsReached;
    std::shared_ptr<IBalanceFacts> keptBalanceFacts;

    void SetUp() override
    {
        GameWorld::SetUp();
        auto config = std::make_shared<GameConfig>();
        config->Balance.ExponentialBase = 100;
        // The price of a level is the base times the growth to the power of the level. With a
        // growth of 1 every level costs the base, here 100, until a test sets another base or
        // growth.
        config->Balance.ExponentialGrowth = 1.0f;
        ConfigProvider::Current().SetConfig(config);
        model->player = std::make_shared<Player>();
        auto hero = std::make_shared<Character>();
        hero->Owner = model->player.get();
        model->player->characters.push_back(hero);
        for (CurrencyKind kind : EnumValues<CurrencyKind>())
            model->player->SetCurrency(kind, 0);
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        // This is the hook through which added experience buys levels, so the tests on level
        // chains depend on it. One test clears it to see that publishing the operations fills it.
        CurrencyOps::LevelUpStep() = &LevelOps::LevelUpWhileAffordable;
        CharacterSeams::Owners() = std::make_shared<PlayerOwnerFacts>();
        keptBalanceFacts = GameplaySeams::BalanceFacts();
        GameplaySeams::BalanceFacts() = std::make_shared<GameplayBalanceFacts>();
        IGameEvents& hub = *ServiceRegistry::get_Events();
        // The amount is cut to a whole number for the text, so a change of 0.5 reads "37 Coins 0".
        // The value is the requested one, which is negative for a payment.
        hub.add_CurrencyChanged(GameEvent037Handler::Lambda([this](Player*, CurrencyKind k, double requested, bool, const std::string&, CurrencyContext, double) {
            events.push_back("37 " + EnumText(k) + " " + std::to_string(static_cast<int64_t>(requested)));
        }));
        // The source is written out only when it is a text; another object, or none, leaves the
        // bare "38".
        hub.add_ItemAdded(GameEvent038Handler::Lambda([this](Character*, ItemStack*, AnyObject source) {
            auto* s = dynamic_cast<OrvanEngine::String*>(source);
            events.push_back("38" + (s ? " " + s->ToUTF8() : std::string()));
        }));
        hub.add_TimedEffectStarted(GameEvent062Handler::Lambda([this](Player*, TimedEffectKind k, AnyObject text) {
            auto* s = dynamic_cast<OrvanEngine::String*>(text);
            events.push_back("62 " + EnumText(k) + (s ? " " + s->ToUTF8() : std::string()));
        }));
        hub.add_CharacterCounterChanged(GameEvent113Handler::Lambda([this](Character*, CounterKind k, int32_t amount) {
            events.push_back("113 " + std::to_string(static_cast<int32_t>(k)) + " " + std::to_string(amount));
        }));
        hub.add_CompanionGranted(GameEvent104Handler::Lambda([this](Player*, const std::string& key, bool) { events.push_back("104 " + key); }));
        hub.add_RunestoneAcquired(GameEvent080Handler::Lambda([this](Player*, Runestone*, bool) { events.push_back("80"); }));
        hub.add_RewardGranted(GameEvent047Handler::Lambda([this](Player*, Reward*) { events.push_back("47"); }));
        hub.add_PlayerLevelledUp(GameEvent061Handler::Lambda([this](Player* p, bool) { levelsReached.push_back(p->level); }));
    }
    // The hooks are static and outlive the fixture: one left set would reach into the next test
    // with a player that is gone. The balance facts alone are put back to what they were, since
    // something may have been set before.
    void TearDown() override
    {
        CurrencyOps::LevelUpStep() = nullptr;
        ILootFacts::Current().reset();
        IFloorRollFacts::Current().reset();
        Player::RewardGrant() = nullptr;
        CharacterSeams::Owners() = nullptr;
        GameplaySeams::BalanceFacts() = keptBalanceFacts;
        RewardRules::Reset();
        RunestoneCatalog::SetDefinitions(nullptr);
        TierOps::Tracks().Clear();
        TierOps::TierAmounts().clear();
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        ConfigProvider::Current().SetConfig(nullptr);
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
    Character& hero() { return *player().characters[0]; }
    // Changes the balance of the configuration SetUp installed, so it is gone with that
    // configuration and needs no restoring.
    void SetExperienceStep(int32_t price) { Core::ServiceRegistry::get_Balance().ExponentialBase = price; }
};

TEST_F(RewardGrantWorld, TheStepsRunInTheirOrderWithTheirEventsAndZeroTotalsRaiseNothing)
{
    // Nearly every field is filled, so that one grant passes through all its steps. Kind 2 is
    // there with a share of 0, to show that a field that is present but totals nothing raises
    // nothing.
    auto reward = std::make_shared<Reward>();
    reward->kind1Shares = {2, 3};
    reward->kind2Shares = {0};
    reward->kind4Shares = {7};
    reward->itemStacks = {std::make_shared<ItemStack>()};
    reward->timerKind = static_cast<int32_t>(TimedEffectKind::Magnet);
    reward->characterValue0 = 2;
    reward->characterValue1 = 1;
    reward->kind6Shares = {4};
    reward->characterValue3 = 3;
    reward->characterValue4 = 1;
    reward->itemLines = {std::make_shared<ItemAmount>("Boar", 2), std::make_shared<ItemAmount>("Wolf", 6)};
    player().rewards.push_back(reward);
    // A finished card's points are paid in kind 1; one below its last level collects them.
    Core::ServiceRegistry::get_Balance().DefaultLevelTable = {10, 10, 10, 10, 10};
    // Boar's card is at its last level and Wolf's at 0, so the same kind of item line takes both
    // ways: points into coins for Boar, points onto the card for Wolf.
    for (auto [key, level] : {std::pair<const char*, int32_t>{"Boar", UpgradeCard::kMaxLevel}, {"Wolf", 0}})
    {
        auto card = std::make_shared<UpgradeCard>();
        card->key = key;
        card->level = level;
        player().upgradeCards.cards.push_back(card);
    }
    // Each point of the finished card is worth the balance's least amount for its factor: 7.
    BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    // Boar's 2 points at 7 each make 14, which is where the later "37 Coins 14" comes from.
    balance.ItemFactorByName = std::make_shared<TextDoubleMap>();
    balance.ItemFactorByName->Set("Boar", 1);
    balance.ItemAmountMinimumScale = 7;

    RewardOps::Grant(&player(), reward.get(), true, "chest", nullptr);
    // Read as the order of steps: the amounts of kinds 1 and 4, the item, the timer, the hero's
    // values with kind 6 between them, then the item lines, and the grant's own event last. A
    // listener to "47" can therefore count on everything before it being in place.
    const std::vector<std::string> expected{"37 Coins 5", "37 Keys 7", "38 chest", "62 Magnet chest", "113 0 2", "113 1 1", "37 Souls 4", "113 3 3", "113 4 1", "37 Coins 14", "104 Wolf", "47"};
    EXPECT_EQ(events, expected) << "kind 2 totals 0: no change and no event";
    EXPECT_TRUE(player().rewards.empty()) << "taken off the queue";
    EXPECT_EQ(hero().Items.Stacks.size(), 1u) << "a null target is the active character";
    EXPECT_EQ(CharacterOps::GetValue(hero(), 3), 3);
    EXPECT_EQ(player().upgradeCards.Find("Wolf")->points, 6);
    // The grant writes into the reward: the line that said 2 points now says the 14 coins paid, so
    // a screen that shows the reward afterwards can show what was received.
    EXPECT_EQ(reward->itemLines[0]->value, 14) << "the amount paid instead is kept on the line";
    EXPECT_EQ(player().upgradeCards.Find("Boar")->points, 0);
    EXPECT_TRUE(player().timers.ContainsKey("Magnet"));

    events.clear();
    RewardOps::Grant(&player(), nullptr, true, "", nullptr);
    RewardOps::Grant(nullptr, reward.get(), false, "", nullptr);
    EXPECT_TRUE(events.empty()) << "no reward, no player: nothing, no event";
    // An empty reward that was never queued, granted with the flag that takes it off the queue:
    // the removal finds nothing, and the closing event is still raised.
    Reward empty;
    RewardOps::Grant(&player(), &empty, true, "", nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"47"}) << "not in the queue: granted without error";
}

// An item the balance has no factor for (or a factor that is not finite) costs no grant half
// way: a finished card keeps its points as points, a coin content adds no coins, and each says
// which id it lacks.
TEST_F(RewardGrantWorld, AnItemWithoutAFactorStopsNoGrantHalfWayAndNamesTheId)
{
    BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    balance.DefaultLevelTable = {10, 10, 10, 10, 10};
    auto finished = std::make_shared<UpgradeCard>();
    finished->key = "Boar";
    finished->level = UpgradeCard::kMaxLevel;
    auto growing = std::make_shared<UpgradeCard>();
    growing->key = "Wolf";
    player().upgradeCards.cards = {finished, growing};
    const struct
    {
        const char* table;   // what the factor table holds
        double boarFactor;
    } cases[] = {{"none", 0}, {"Wolf only", 0}, {"Boar not finite", std::numeric_limits<double>::quiet_NaN()}};
    // Three ways to have no usable factor: no table at all, a table without the id, and an entry
    // that is not a number. All must give the same result, so the checks below are shared.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.table);
        // The balance is the same object in every pass, so the table is dropped and built anew;
        // otherwise an entry of an earlier case would stay.
        balance.ItemFactorByName = nullptr;
        if (std::string(c.table) != "none")
        {
            balance.ItemFactorByName = std::make_shared<TextDoubleMap>();
            balance.ItemFactorByName->Set("Wolf", 1);
            if (std::string(c.table) == "Boar not finite")
                balance.ItemFactorByName->Set("Boar", c.boarFactor);
        }
        // Both a missing and a non-finite factor are reported as not found, and the amount derived
        // from it is 0 instead of an error or a value that is not a number.
        EXPECT_FALSE(balance.FindItemFactor("Boar"));
        EXPECT_EQ(balance.GetItemAmountForPlayer(player(), 1, "Boar", 0), 0);
        // Points and coins gather over the passes, so they go back to 0 for the exact checks below
        // to hold each time.
        finished->points = growing->points = 0;
        player().SetCurrency(CurrencyKind::Coins, 0);
        auto reward = std::make_shared<Reward>();
        reward->itemLines = {std::make_shared<ItemAmount>("Boar", 2), std::make_shared<ItemAmount>("Wolf", 6)};
        player().rewards.push_back(reward);
        ScriptLogCapture log;
        // An exception here would leave the reward half granted. Boar stands before Wolf on
        // purpose: Wolf's 6 points prove that the lines after the failing one are still handled.
        ASSERT_NO_THROW(RewardOps::Grant(&player(), reward.get(), true, "chest", nullptr));
        EXPECT_TRUE(player().rewards.empty()) << "taken off the queue once";
        // With a factor, as in the test before, these 2 points would have become coins and left
        // the card at 0.
        EXPECT_EQ(finished->points, 2) << "kept as points, not paid as nothing";
        EXPECT_EQ(player().GetCurrency(CurrencyKind::Coins), 0);
        EXPECT_EQ(growing->points, 6) << "the line after it is granted too";
        EXPECT_EQ(MessagesWith(log, "no item factor for Boar").size(), 1u);

        // A coin content without its factor adds no coins to the reward it is built into.
        Reward coins;
        // Here the reward is only being built, not granted: the missing factor leaves the share
        // list empty and does not add a share of 0.
        ASSERT_NO_THROW(coins.AddItem(&player(), "coins.small", false));
        EXPECT_TRUE(coins.kind1Shares.empty());
        EXPECT_EQ(MessagesWith(log, "no item factor for coins.small; it adds no coins").size(), 1u);
    }
}

TEST_F(RewardGrantWorld, ADuplicateRunestoneIsPaidFiveTimesItsValueOfKindFourWhenConversionIsOn)
{
    auto table = std::make_shared<RunestoneTable>(TextTable::FromText("", "Runestones"));
    RunestoneDefinition ember;
    ember.Name = "ember";
    // The perk's value is the price basis: 3.5 x 5 = 17.5, rounded down to 17.
    ember.Perk = IdValuePair{1, 3.5f};
    table->Set("ember", ember);
    RunestoneCatalog::SetDefinitions(table);
    auto owned = std::make_shared<Runestone>();
    owned->id = std::string("ember");
    owned->level = 1;
    owned->enabled = true;
    player().runestones.owned.push_back(owned);

    Reward reward;
    // The owned one stands second, so the recorded index 1 can be told from a default. The indices
    // refer to positions in runestoneIds, which itself keeps both ids.
    reward.runestoneIds = {"gale", "ember"};
    RewardRules::ConvertDuplicateRunestones() = true;
    RewardOps::Grant(&player(), &reward, false, "", nullptr);
    EXPECT_EQ(player().GetCurrency(ProductOps::kPriceKind), 17) << "floor(3.5 x 5)";
    ASSERT_TRUE(reward.convertedRunestoneIndices);
    EXPECT_EQ(*reward.convertedRunestoneIndices, std::vector<int32_t>{1});
    EXPECT_EQ(player().runestones.owned.size(), 2u) << "the new one added at level 1";
    // The event belongs to the new runestone alone; a converted duplicate is paid without it.
    EXPECT_EQ(std::count(events.begin(), events.end(), "80"), 1);

    // Without conversion the copy goes to the owned runestone, which levels.
    events.clear();
    RewardRules::ConvertDuplicateRunestones() = false;
    Reward again;
    again.runestoneIds = {"ember"};
    // One point is there already and the copy brings the second, which is the amount level 2
    // needs. The payment stays at 17 and no new runestone is listed.
    owned->experience = 1;
    RewardOps::Grant(&player(), &again, false, "", nullptr);
    EXPECT_FALSE(again.convertedRunestoneIndices);
    EXPECT_EQ(player().GetCurrency(ProductOps::kPriceKind), 17);
    EXPECT_EQ(owned->level, 2) << "2 experience reach level 2";
    EXPECT_EQ(std::count(events.begin(), events.end(), "80"), 0);
    EXPECT_EQ(player().runestones.owned.size(), 2u);
}

TEST_F(RewardGrantWorld, ThreeExperienceStepsAreOneChangeEvenWhenThePlayerLevelsUpByIt)
{
    // Three steps at a price of 120 each: 360 is added, and with the flat growth it pays for
    // exactly three levels, from 1 to 4, with nothing left.
    SetExperienceStep(120);
    Reward reward;
    reward.kind3Grants = 3;
    RewardOps::Grant(&player(), &reward, false, "chest", nullptr);
    EXPECT_EQ(std::count(events.begin(), events.end(), "37 Energy 360"), 1) << "one change of 3 x 120";
    EXPECT_EQ(std::count(events.begin(), events.end(), "37 Energy -120"), 3) << "each level paid at 120";
    // Counts every change of this currency, so that an extra one with another amount would be
    // noticed: one gain and three payments.
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("37 Energy", 0) == 0; }), 4);
    EXPECT_EQ(player().level, 4);
    EXPECT_EQ(player().GetCurrency(CurrencyOps::kExperience), 0);
}

TEST_F(RewardGrantWorld, ALevelUpChainPaysEachLevelsOwnPriceAndStopsAtTheCap)
{
    // Prices 200, 400, 800, 1600 for levels 1 to 4: 1500 buys three levels, 100 left.
    Core::ServiceRegistry::get_Balance().ExponentialGrowth = 2.0f;
    SetExperienceStep(100);
    player().SetCurrency(CurrencyOps::kExperience, 1500);
    events.clear();
    // A gain of 0 is enough to start the chain: the balance held is what is checked, not the
    // amount added.
    CurrencyOps::Add(&player(), CurrencyOps::kExperience, 0, "", {}, 0);
    EXPECT_EQ(levelsReached, (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(player().GetCurrency(CurrencyOps::kExperience), 100);
    EXPECT_EQ(player().pendingLevelGrants, 3);
    EXPECT_EQ(events, (std::vector<std::string>{"37 Energy -200", "37 Energy -400", "37 Energy -800", "37 Energy 0"}))
        << "each payment is announced as it is made, the change that started them last";

    // A direct level-up pays its price, then the rest buys on at the new prices.
    player().level = 1;
    // 650 in all: the direct level-up takes 200, the 450 left pay 400 for level 3, and the last 50
    // do not reach 800.
    player().SetCurrency(CurrencyOps::kExperience, 200 + 400 + 50);
    levelsReached.clear();
    LevelOps::LevelUp(&player(), 0);
    EXPECT_EQ(levelsReached, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(player().GetCurrency(CurrencyOps::kExperience), 50);

    // A gain worth many thousands of levels ends at the cap in a loop, not a deeper stack.
    Core::ServiceRegistry::get_Balance().ExponentialGrowth = 1.0f;
    player().level = 1;
    levelsReached.clear();
    // At the flat price of 100 this would pay for a million levels. The chain has to stop at the
    // cap, with one event for each level gained: from level 1 that makes the cap less one.
    CurrencyOps::Add(&player(), CurrencyOps::kExperience, 0, "", {}, 100.0 * 1000000);
    EXPECT_EQ(player().level, ProgressBalance::Current().levelCap);
    EXPECT_EQ(levelsReached.size(), static_cast<size_t>(ProgressBalance::Current().levelCap - 1));

    // At the cap a direct level-up keeps the level, still pays the price and still raises the event.
    player().SetCurrency(CurrencyOps::kExperience, 100);
    levelsReached.clear();
    // The cap limits the level, not the call: the price of 100 is taken and the event is raised
    // with the cap as its level. A caller who wants neither has to check the cap first.
    LevelOps::LevelUp(&player(), 0);
    EXPECT_EQ(levelsReached, std::vector<int32_t>{ProgressBalance::Current().levelCap});
    EXPECT_EQ(player().GetCurrency(CurrencyOps::kExperience), 0);
}

TEST_F(RewardGrantWorld, ALevelPriceThatIsNotAboveZeroBuysNoLevel)
{
    // A price of 0 would be affordable for ever, and one of -5 would add to the balance with each
    // level. Neither may start the chain, so the 10 gained simply stay.
    for (const double base : {0.0, -5.0})
    {
        SetExperienceStep(static_cast<int32_t>(base));
        player().level = 1;
        player().SetCurrency(CurrencyOps::kExperience, 0);
        levelsReached.clear();
        CurrencyOps::Add(&player(), CurrencyOps::kExperience, 0, "", {}, 10);
        EXPECT_TRUE(levelsReached.empty()) << "price " << base;
        EXPECT_EQ(player().level, 1);
        EXPECT_EQ(player().GetCurrency(CurrencyOps::kExperience), 10);
    }
}

TEST_F(RewardGrantWorld, ALevelOpensTheAbilitySlotsThatUnlockAtItOnceAndALevelThatOpensNoneIsASpareLevel)
{
    // Default slot order 2, 1, 14, 11, 10, 13; Totem (14) and Summon (11) unlock at 3, Volley (10) at 4.
    const std::shared_ptr<SkillTable> savedTable = TuningConfig::Definitions();
    // Table and settings are static and TearDown does not touch them, so the test keeps the old
    // ones and puts them back itself.
    const OrvanEngine::Ref<ConfigSkillsData> savedSettings = TuningConfig::Settings();
    TuningConfig::Definitions() = std::make_shared<SkillTable>(TextTable::FromText(kLevelSkillRows, "skills"));
    TuningConfig::Settings() = OrvanEngine::ScriptableObject::CreateInstance<ConfigSkillsData>();
    // pendingBefore and unlocked describe the player ahead of the level-up; spare is 1 when the
    // level adds no slot to the pending list and 0 otherwise.
    struct Case
    {
        int32_t fromLevel;
        std::vector<int32_t> unlocked, pendingBefore;
        std::vector<int32_t> pendingAfter;
        int32_t spare;
    };
    for (const Case& c : std::vector<Case>{
             {1, {}, {}, {}, 1},                 // level 2 opens nothing
             {2, {}, {}, {14, 11}, 0},           // level 3 opens two slots, in the settings' order
             {2, {14}, {}, {11}, 0},             // an unlocked slot is not listed again
             {2, {14}, {11}, {11}, 1},           // nor a pending one: no slot reached
             {3, {}, {}, {10}, 0},               // level 4
         })
    {
        // Each case sets all four fields that the level-up reads or changes, so no row depends on
        // the one before it.
        player().level = c.fromLevel;
        player().unlockIds = c.unlocked;
        player().pendingUnlockIds = c.pendingBefore;
        player().pendingLevelGrants = 0;
        LevelOps::LevelUp(&player(), 0);
        EXPECT_EQ(player().level, c.fromLevel + 1);
        EXPECT_EQ(player().pendingUnlockIds, c.pendingAfter) << "from level " << c.fromLevel;
        // A level that opens slots pays with those slots and a level that opens none leaves one
        // grant waiting. The fourth case shows that this goes by what is newly listed: Totem is
        // unlocked and Summon pending, so level 3 counts as spare.
        EXPECT_EQ(player().pendingLevelGrants, c.spare) << "from level " << c.fromLevel;
    }
    // The checks above are EXPECTs, which do not leave the test, so this is reached even after a
    // mismatch.
    TuningConfig::Definitions() = savedTable;
    TuningConfig::Settings() = savedSettings;
}

TEST_F(RewardGrantWorld, TheStartUpRefreshUnlocksTheSlotsTheLevelReachedUnlessPendingAndGivesEveryCharacterTheirAbilities)
{
    const std::shared_ptr<SkillTable> savedTable = TuningConfig::Definitions();
    const OrvanEngine::Ref<ConfigSkillsData> savedSettings = TuningConfig::Settings();
    TuningConfig::Definitions() = std::make_shared<SkillTable>(TextTable::FromText(kLevelSkillRows, "skills"));
    TuningConfig::Settings() = OrvanEngine::ScriptableObject::CreateInstance<ConfigSkillsData>();
    auto companion = std::make_shared<Character>();
    player().characters.push_back(companion);
    // The entries are slot, level and whether enabled. Whirl has been upgraded to 4, and Totem is
    // present but disabled at level 0: the two states a refresh could spoil by adding the ability
    // anew.
    hero().Abilities = {std::make_shared<AbilityEntry>(AbilityEntry{2, 4, true}), std::make_shared<AbilityEntry>(AbilityEntry{14, 0, false})};
    player().level = 3;
    // Summon has its level but still waits to be claimed. The refresh must not unlock it, or the
    // player would never get to claim it.
    player().pendingUnlockIds = {11};
    auto slotsOf = [](const Character& c) {
        std::vector<std::string> out;
        for (const AbilityEntryRef& a : c.Abilities)
            out.push_back(std::to_string(a->Slot) + ":" + std::to_string(a->Level));
        return out;
    };
    // A start-up refresh runs again and again over a saved player, so a second pass must change
    // nothing the first has settled.
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(RefreshPlayerOperation(model->player).Run()->MoveNext());
        EXPECT_EQ(player().unlockIds, (std::vector<int32_t>{2, 14})) << "Summon stays pending, Volley needs level 4";
        EXPECT_EQ(player().pendingUnlockIds, std::vector<int32_t>{11});
        // The upgraded ability keeps its level; the disabled one is enabled, not added again.
        EXPECT_EQ(slotsOf(hero()), (std::vector<std::string>{"2:4", "14:1"})) << "refresh " << i;
        // The companion started without abilities and gets both unlocked slots at level 1: the
        // refresh serves every character, not only the active one.
        EXPECT_EQ(slotsOf(*companion), (std::vector<std::string>{"2:1", "14:1"})) << "refresh " << i;
    }
    // Claiming moves slot 11 from the pending list to the end of the unlocked ones. Only the
    // active hero has it at once; a companion's abilities are what the refresh fills in.
    EXPECT_FALSE(UnlockAbilitySlotOperation(model->player, 11, false).Run()->MoveNext());
    EXPECT_TRUE(player().pendingUnlockIds.empty());
    EXPECT_EQ(player().unlockIds, (std::vector<int32_t>{2, 14, 11}));
    EXPECT_EQ(slotsOf(hero()).back(), "11:1");
    EXPECT_EQ(slotsOf(*companion).size(), 2u) << "only the active hero gains it at once";
    TuningConfig::Definitions() = savedTable;
    TuningConfig::Settings() = savedSettings;
}

TEST_F(RewardGrantWorld, TheStartUpRefreshOfASavedActiveIndexNamingNoCharacterUnlocksOntoTheFirstOrWaitsWithoutOne)
{
    const std::shared_ptr<SkillTable> savedTable = TuningConfig::Definitions();
    const OrvanEngine::Ref<ConfigSkillsData> savedSettings = TuningConfig::Settings();
    TuningConfig::Definitions() = std::make_shared<SkillTable>(TextTable::FromText(kLevelSkillRows, "skills"));
    TuningConfig::Settings() = OrvanEngine::ScriptableObject::CreateInstance<ConfigSkillsData>();
    // Held here because the cases replace the player's character list, and two of them leave this
    // character out.
    const CharacterRef first = player().characters.front();
    struct Case
    {
        int32_t savedIndex;
        std::vector<CharacterRef> characters;
        std::vector<int32_t> unlocked;
    };
    // At level 3 the slots 2, 14 and 11 are open and nothing is pending, so a usable first
    // character gets three abilities. Without one the unlocked list stays empty too: a slot marked
    // as unlocked with nobody to receive it would not be handed out later.
    for (const Case& c : std::vector<Case>{
             {7, {first}, {2, 14, 11}},         // beyond the one character
             {-1, {first}, {2, 14, 11}},        // below
             {INT32_MAX, {first}, {2, 14, 11}}, // far beyond
             {0, {}, {}},                       // none: the slots wait for the template's
             {0, {nullptr}, {}},                // a null first entry
         })
    {
        player().characters = c.characters;
        player().activeCharacterIndex = c.savedIndex;
        player().level = 3;
        player().unlockIds.clear();
        player().pendingUnlockIds.clear();
        first->Abilities.clear();
        EXPECT_FALSE(RefreshPlayerOperation(model->player).Run()->MoveNext()) << "index " << c.savedIndex;
        EXPECT_EQ(player().unlockIds, c.unlocked) << "index " << c.savedIndex << ", " << c.characters.size() << " characters";
        EXPECT_EQ(player().activeCharacterIndex, 0) << "the index the installation gives it";
        // The empty list is tested before its front is read. In the last two cases the character
        // is not in the list, so its abilities must stay empty.
        EXPECT_EQ(first->Abilities.size(), c.characters.empty() || !c.characters.front() ? 0u : 3u) << "index " << c.savedIndex;
        EXPECT_GT(player().modeChangeTime, 0) << "the refresh ran to its end";
        // Back to 0, so that the check in the next pass proves that pass's own refresh and not
        // this one.
        player().modeChangeTime = 0;
    }
    // The last case left a null entry in the list; the hero goes back before the fixture is taken
    // down.
    player().characters = {first};
    TuningConfig::Definitions() = savedTable;
    TuningConfig::Settings() = savedSettings;
}

TEST_F(RewardGrantWorld, OnlyARewardOfTypeSevenConvertsToTypeSix)
{
    Reward pending;
    // The first reward is of another type and has an amount in kind 4, so both its type and its
    // amount can be seen to stay.
    pending.type = Reward::kPendingType;
    pending.kind4Shares = {5};
    // The hook gets the floor's number, not its index: index 2 is floor 3, and 10 x 3 gives the 30
    // checked below.
    RewardOps::ConvertedAmount() = [](Player&, int32_t floorNumber) { return 10.0 * floorNumber; };
    RewardOps::Convert(&player(), &pending, 6);
    EXPECT_EQ(pending.type, Reward::kPendingType);
    EXPECT_EQ(pending.GetKind4Total(), 5);
    Reward convertible;
    convertible.type = 7;
    convertible.kind4Shares = {5};
    player().floorIndex = 2;
    RewardOps::Convert(&player(), &convertible, 6);
    EXPECT_EQ(convertible.type, 6);
    // Conversion replaces the old amount: kind 4 falls to 0 and the whole new value stands in kind
    // 1.
    EXPECT_EQ(convertible.GetKind4Total(), 0);
    EXPECT_EQ(convertible.kind1Shares, std::vector<double>{30}) << "floor number 3";
    // TearDown does not clear this hook, so the test does.
    RewardOps::ConvertedAmount() = nullptr;
}

TEST_F(RewardGrantWorld, ATierAtOrBelowTheClaimedOneChangesNothingAndGrantsNothing)
{
    TierOps::Tracks().Set("season", 2);
    // Tier to amount. A claim pays its own tier alone: claiming 2 first gives 25, not 10 + 25.
    TierOps::TierAmounts() = {{1, 10}, {2, 25}, {3, 40}};
    int32_t claims = 0;
    ServiceRegistry::get_Events()->add_CollectibleClaimed(GameEvent067Handler::Lambda([&claims](Player*, const std::string&, int32_t) { ++claims; }));

    EXPECT_EQ(TierOps::Claim(&player(), "season", 2, false), 25);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 25);
    ScriptLogCapture log;
    // Tier 2 is the one just claimed and tier 1 lies below it. Both return 0 with a warning, and
    // in particular the claim of 1 must not lower the stored 2, which would let tier 2 be paid
    // again.
    for (int32_t tier : {2, 1})
    {
        EXPECT_EQ(TierOps::Claim(&player(), "season", tier, false), 0) << tier;
        EXPECT_EQ(player().keyedCounts.first.Get("season"), 2) << "the stored tier stays";
        EXPECT_EQ(player().keyedCounts.second.Get("season"), 2);
    }
    EXPECT_EQ(MessagesWith(log, "is claimed already").size(), 2u);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 25);
    EXPECT_EQ(claims, 1);
    // The next tier up is paid with the flag set as well, which brings the total to 25 + 40 = 65.
    EXPECT_EQ(TierOps::Claim(&player(), "season", 3, true), 40);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 65);
    EXPECT_EQ(claims, 2);
    // A track or tier the tables lack is the null-reference error, before anything changes.
    TierOps::Tracks().Set("empty", 2);
    // The first pair lacks the track, the second has a track but no amount for tier 9. Neither key
    // may appear in the stored counts afterwards, because that would make the failed claim look
    // paid.
    for (auto [key, tier] : {std::pair<const char*, int32_t>{"unknown", 1}, {"empty", 9}})
    {
        EXPECT_THROW(TierOps::Claim(&player(), key, tier, false), OrvanEngine::NullReferenceException) << key;
        EXPECT_FALSE(player().keyedCounts.first.ContainsKey(key)) << key;
        EXPECT_FALSE(player().keyedCounts.second.ContainsKey(key)) << key;
    }
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Gems), 65);
    EXPECT_EQ(claims, 2);
}

TEST_F(RewardGrantWorld, OperationObjectsActAtTheirFirstStep)
{
    auto reward = std::make_shared<Reward>();
    reward->kind1Shares = {4};
    GrantRewardOp grant(model->player, reward, 0, "op");
    // MoveNext returning false means that the routine did all its work in the first step. Each Run
    // starts afresh, so the object does not guard against a second grant: 4 + 4 = 8.
    EXPECT_FALSE(grant.Run()->MoveNext());
    EXPECT_FALSE(grant.Run()->MoveNext());
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Coins), 8) << "run twice, granted twice";
    StartTimerOp timer(std::vector<std::string>{"frenzy"});
    EXPECT_FALSE(timer.Run()->MoveNext());
    EXPECT_TRUE(player().timers.ContainsKey("Frenzy"));
    // The word is read when the object is built, so a missing one fails here and not at the first
    // step.
    EXPECT_THROW(StartTimerOp(std::vector<std::string>{}), OrvanEngine::IndexOutOfRangeException);
}

// Each operation object holds its entry's arguments and acts at its first step:
// the row builds it and checks the entry's own change.
TEST_F(RewardGrantWorld, EachOperationObjectRunsItsEntryWithItsArgumentsAtItsFirstStep)
{
    ModelOperations::Publish();
    IGameEvents& hub = *ServiceRegistry::get_Events();
    hub.add_CharacterDespawning(GameEvent012Handler::Lambda([this](Character*) { events.push_back("12"); }));
    hub.add_CharacterDied(GameEvent013Handler::Lambda([this](Character*, Character* killer, bool flag, SkillKind kind) {
        events.push_back("13 " + std::string(killer ? "killer " : "") + (flag ? "flag " : "") + std::to_string(static_cast<int32_t>(kind)));
    }));
    hub.add_RewardDropped(GameEvent046Handler::Lambda([this](WeightedTable*, Vector3, Reward*) { events.push_back("46"); }));
    hub.add_RunestoneSlotted(GameEvent084Handler::Lambda([this](Player*, Runestone*) { events.push_back("84"); }));
    auto enemy = std::make_shared<Character>();
    enemy->IsEnemy = true;
    // In the model's list, so that the removal row has something to take out.
    model->characters.push_back(enemy);
    auto run = std::make_shared<ModeRunRecord>();
    run->id = "r1";
    player().modeState.runs.Set("r1", run);
    OrvanEngine::Ref<OrvanEngine::GameObject> anchor = OrvanEngine::New<OrvanEngine::GameObject>("anchor");
    OrvanEngine::Ref<AnchorMarker> marker = anchor->AddComponent<AnchorMarker>();
    RunestoneDefinition ember;
    ember.Name = "Ember";
    // An empty word list, for the console forms that are built without an argument.
    const std::vector<std::string> noWords;
    ScriptLogCapture log;

    // The rows run in order on one shared world: the run is made active before the row that ends
    // it, and the enemy is defeated before it is removed. Each row names the events its operation
    // raises and checks the change itself.
    const struct
    {
        const char* name;
        // A function and not a finished object, so that building happens inside the loop, where it
        // can be checked to raise nothing by itself.
        std::function<std::shared_ptr<IGameOperation>()> make;
        std::vector<std::string> events;
        std::function<void()> check;
    } rows[] = {
        {"defeat", [&] { return std::make_shared<DefeatCharacterOperation>(enemy, player().characters.front(), true, 3); }, {"13 killer flag 3"},
         [&] { EXPECT_TRUE(enemy->IsDead); }},
        {"anchor flag", [&] { return std::make_shared<SetAnchorFlagOperation>(marker, 4); }, {}, [&] { EXPECT_EQ(marker->flag, 4); }},
        {"loadout entry", [&] { return std::make_shared<SetLoadoutEntryOperation>(model->player, 0, 2, &ember); }, {"84"},
         [&] {
             ASSERT_EQ(player().runestones.sockets.size(), 1u);
             EXPECT_EQ(player().runestones.sockets[0]->id, NullableText("Ember"));
             EXPECT_EQ(player().runestones.sockets[0]->slotKind, 2);
         }},
        {"active run", [&] { return std::make_shared<SetActiveRunOperation>(model->player, NullableText("r1")); }, {},
         [&] { EXPECT_EQ(player().modeState.get_ActiveRun(), run.get()); }},
        {"run end", [] { return std::make_shared<EndRunOp>(std::vector<std::string>{}); }, {}, [&] { EXPECT_EQ(run->state, EndRunOp::kEndedState); }},
        {"removal", [&] { return std::make_shared<RemoveCharacterOp>(enemy); }, {"12"}, [&] { EXPECT_TRUE(model->characters.empty()); }},
        {"no action", [&] { return std::make_shared<NoActionOperation>(std::vector<std::string>{"box"}); }, {}, [] {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        events.clear();
        std::shared_ptr<IGameOperation> op;
        ASSERT_NO_THROW(op = row.make());
        // An operation may be queued long before it runs, so building it must have no visible
        // effect.
        EXPECT_TRUE(events.empty()) << "nothing before the first step";
        bool more = true;
        ASSERT_NO_THROW(more = op->Run()->MoveNext());
        EXPECT_FALSE(more) << "it ends in its first step";
        std::vector<std::string> raised;
        for (const std::string& e : events)
            if (e.rfind("26", 0) != 0 && e.rfind("24", 0) != 0)
                raised.push_back(e);
        EXPECT_EQ(raised, row.events);
        row.check();
    }

    // The console forms: a named content kind capitalised, none without a word;
    // the no-action box's name capitalised, its flag drawn, count 1.
    EXPECT_EQ(std::get<0>(SpawnContentOp(std::vector<std::string>{"crate"}).get_Fields()), NullableText("Crate"));
    EXPECT_FALSE(std::get<0>(SpawnContentOp(noWords).get_Fields()));
    {
        // The queued numbers are used in order, one for each object built: 0.5 gives a set flag,
        // 0.75 a clear one. The scope ends with the block, so the later lines draw from the usual
        // source again.
        ScopedRandomSource random;
        random.QueueFloat(0.5f);
        random.QueueFloat(0.75f);
        const NoActionOperation drawn(std::vector<std::string>{"box"});
        EXPECT_EQ(drawn.get_Fields(), std::make_tuple(model->player, std::string("Box"), true, 1));
        EXPECT_FALSE(std::get<2>(NoActionOperation(std::vector<std::string>{"box"}).get_Fields()));
    }
    EXPECT_THROW(NoActionOperation{noWords}, OrvanEngine::IndexOutOfRangeException);
    OrvanEngine::Object::DestroyImmediate(anchor);
}
TEST_F(RewardGrantWorld, ModifierGrantsFillTheActiveRunsTwoTablesFromRewardsAndTheConsoleAndAreSavedWithTheRun)
{
    // Hides the fixture's list of the same name: only the modifier events are collected here, as
    // key, table 1 or 2, and level.
    std::vector<std::string> events;
    ServiceRegistry::get_Events()->add_ModeModifierAdded(GameEvent128Handler::Lambda([&events](Player*, const std::string& key, bool second, int32_t level) {
        events.push_back(key + (second ? " 2 " : " 1 ") + std::to_string(level));
    }));
    BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    balance.WeightedEntries = std::make_shared<OrderedDict<std::string, BalanceWeightedEntry>>();
    // The grant's numbers come from this entry: 2 for the first table, 3 for the second, and 0.5
    // as the growth. The much larger 20 and 30 of the augment below would show at once if the
    // wrong table were read.
    balance.WeightedEntries->Set("Swift", BalanceWeightedEntry{1, 1, 2.0f, 3.0f, 0.5f});
    // The augment table gives the kind of the modifier; its values are not the grant's.
    balance.Augments.Set("Swift", AugmentDefinition{.ModifierKind = 5, .BaseValue0 = 20.0f, .BaseValue1 = 30.0f, .Growth = 1.0f});

    // Modifiers live in the active run, so without one the call does nothing and raises no event.
    RunModifierOps::Grant(&player(), "Swift", 0, 1);
    EXPECT_TRUE(events.empty()) << "no run, no grant";

    auto run = std::make_shared<ModeRunRecord>();
    player().modeState.runs.Set("r1", run);
    player().modeState.SetActiveRun(std::string("r1"));
    // value + level x value x growth: 2 + 1 x 1 = 3, then 2 + 2 x 1 = 4; flagged 3 + 2 x 1.5 = 6.
    EXPECT_FALSE(GrantRunModifierOp(model->player, "Swift", 0, 1).Run()->MoveNext());
    // References into the run, so they show later grants without being fetched again; run keeps
    // them alive for the whole test.
    const AugmentTable& first = run->augments.OwnFirstKind;
    const AugmentTable& second = run->augments.OwnSecondKind;
    ASSERT_TRUE(first.ContainsKey("Swift"));
    EXPECT_EQ(first.Get("Swift")->Value, 3.0f);
    RunModifierOps::Grant(&player(), "Swift", 0, 2);
    EXPECT_EQ(first.Get("Swift")->Value, 4.0f) << "a key already there takes the new value";
    EXPECT_EQ(first.Get("Swift")->Count, 1);
    // The bonuses are summed by modifier kind, 5 here. After the second grant the sum is 4, not 3
    // + 4 = 7; the second table's 6 is then added to make 10.
    EXPECT_FLOAT_EQ(run->bonuses->SumOfId(5, nullptr), 4.0f) << "the run's bonuses carry the new value, not a sum";
    RunModifierOps::Grant(&player(), "Swift", 7, 2);
    EXPECT_EQ(second.Get("Swift")->Value, 6.0f) << "any table but 0 is the second";
    EXPECT_FLOAT_EQ(run->bonuses->SumOfId(5, nullptr), 10.0f);

    // A reward's chosen entries reach the run; the others do not.
    auto chosen = std::make_shared<Reward>();
    chosen->modifierChoice = std::make_shared<RewardModifierChoice>();
    // The last field tells whether the entry was chosen. The level, 3, belongs to the choice as a
    // whole and is what the event for Brave reports.
    chosen->modifierChoice->entries = {RewardModifierEntry{"Brave", "0", true}, RewardModifierEntry{"Slow", "0", false}};
    chosen->modifierChoice->level = 3;
    RewardOps::Grant(&player(), chosen.get(), false, "", nullptr);
    EXPECT_TRUE(first.ContainsKey("Brave"));
    EXPECT_FALSE(first.ContainsKey("Slow"));
    // Each grant is new to the player until the shop's exchange lists it; looked at, a grant again marks it anew.
    EXPECT_EQ(first.Get("Brave")->New, 1);
    EXPECT_EQ(second.Get("Swift")->New, 1);
    // Clears the marks in both tables. The grant after it touches only the first, so Swift is new
    // there and stays looked at in the second.
    run->augments.ClearNewFlags();
    RunModifierOps::Grant(&player(), "Swift", 0, 1);
    EXPECT_EQ(first.Get("Swift")->New, 1);
    EXPECT_EQ(second.Get("Swift")->New, 0);
    // Level 2 again, so that the run is saved with the value 4 that is checked after reading it
    // back.
    RunModifierOps::Grant(&player(), "Swift", 0, 2);

    // The console's word: the key capitalised, level 1, one of the two tables.
    ConsoleOperations::Reset();
    ModelOperations::Publish();
    EXPECT_FALSE(GrantRunModifierCommand(std::vector<std::string>{"bold"}).Run()->MoveNext());
    // Comparing the two answers for inequality holds only when exactly one table has the key;
    // which one is left to chance.
    EXPECT_TRUE(first.ContainsKey("Bold") != second.ContainsKey("Bold"));
    // The seventh event is Bold's. Its table is drawn, so it is counted here and left out of the
    // exact comparison of the first six.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ((std::vector<std::string>(events.begin(), events.begin() + 6)),
              (std::vector<std::string>{"Swift 1 1", "Swift 1 2", "Swift 2 2", "Brave 1 3", "Swift 1 1", "Swift 1 2"}));

    // Saved and read back through the same JSON helper: both tables with value, count and mark
    // have to survive, or a restored run would lose its modifiers.
    const auto back = JsonHelper::Deserialize<ModeRunRecord>(JsonHelper::Serialize(*run));
    ASSERT_TRUE(back.augments.OwnFirstKind.ContainsKey("Swift"));
    EXPECT_EQ(back.augments.OwnFirstKind.Get("Swift")->Value, 4.0f);
    EXPECT_EQ(back.augments.OwnFirstKind.Get("Swift")->Count, 1);
    EXPECT_EQ(back.augments.OwnFirstKind.Get("Swift")->New, 1) << "the mark is kept with the run";
    EXPECT_EQ(back.augments.OwnSecondKind.Get("Swift")->Key, "Swift");
    ConsoleOperations::Reset();
}

TEST_F(RewardGrantWorld, AugmentGrantsCountARepeatedKeyAgainAndSumItsAugmentValueApartFromModifierGrants)
{
    std::vector<std::string> events;
    ServiceRegistry::get_Events()->add_ModeModifierAdded(GameEvent128Handler::Lambda([&events](Player*, const std::string& key, bool second, int32_t level) {
        events.push_back(key + (second ? " 2 " : " 1 ") + std::to_string(level));
    }));
    BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    balance.WeightedEntries = std::make_shared<OrderedDict<std::string, BalanceWeightedEntry>>();
    // Both tables know the key, with 100 here against 2 and 3 in the augment. The result therefore
    // tells which of the two an operation has read.
    balance.WeightedEntries->Set("fury", BalanceWeightedEntry{1, 1, 100.0f, 100.0f, 0.0f});
    balance.Augments.Set("fury", AugmentDefinition{.ModifierKind = 5, .BaseValue0 = 2.0f, .BaseValue1 = 3.0f, .Growth = 0.5f});

    AugmentOps::Add(&player(), "fury", 0, 1);
    EXPECT_TRUE(events.empty()) << "no run, no grant";

    auto run = std::make_shared<ModeRunRecord>();
    player().modeState.runs.Set("r1", run);
    player().modeState.SetActiveRun(std::string("r1"));
    // base + level x base x growth: 2 + 1 x 1 = 3, then 2 + 2 x 1 = 4, summed to 7; the second kind 3 + 0 = 3.
    AugmentOps::Add(&player(), "fury", 0, 1);
    // Where a modifier grant replaces the value, an augment adds to it: count 2 and 3 + 4 = 7. The
    // call with level 0 gives the bare base of the second kind, 3.
    AugmentOps::Add(&player(), "fury", 0, 2);
    AugmentOps::Add(&player(), "fury", 4, 0);
    const AugmentTable& first = run->augments.OwnFirstKind;
    ASSERT_TRUE(first.ContainsKey("fury"));
    EXPECT_EQ(first.Get("fury")->Count, 2);
    EXPECT_FLOAT_EQ(first.Get("fury")->Value, 7.0f);
    EXPECT_FLOAT_EQ(run->augments.OwnSecondKind.Get("fury")->Value, 3.0f) << "any kind but 0 is the second";
    EXPECT_EQ(run->augments.Modifiers.size(), 2u) << "one modifier per entry, carrying the sum";
    // 7 from the first kind and 3 from the second, both under modifier kind 5.
    EXPECT_FLOAT_EQ(run->bonuses->SumOfId(5, nullptr), 10.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"fury 1 1", "fury 1 2", "fury 2 0"}));

    // A modifier grant of the same key then sets the entry to its weighted-entry value.
    RunModifierOps::Grant(&player(), "fury", 0, 0);
    EXPECT_EQ(first.Get("fury")->Count, 2);
    EXPECT_FLOAT_EQ(first.Get("fury")->Value, 100.0f);
    EXPECT_FLOAT_EQ(run->bonuses->SumOfId(5, nullptr), 103.0f);
}

TEST_F(RewardGrantWorld, ThePublishedOperationsGrantTheRecordsQueuedRewardsAndTakeTheirConsoleWords)
{
    // SetUp filled this hook; it is emptied so that the check below can only pass if publishing
    // sets it.
    CurrencyOps::LevelUpStep() = nullptr;
    Player::RewardGrant() = nullptr;
    ModelOperations::Publish();
    ASSERT_TRUE(CurrencyOps::LevelUpStep());
    auto chosen = std::make_shared<Reward>();
    chosen->kind1Shares = {9};
    chosen->modifierChoice = std::make_shared<RewardModifierChoice>();
    chosen->modifierChoice->entries = {RewardModifierEntry{"swift", "0", true}};
    // An empty reward at the head of the queue. It stays there, so the automatic grant has to pick
    // its rewards out and not simply empty the queue from the front.
    auto waiting = std::make_shared<Reward>();
    player().rewards = {waiting, chosen};
    player().GrantAutoRewards();
    EXPECT_EQ(player().rewards, std::vector<RewardRef>{waiting}) << "granted and taken off the queue";
    // No run is active, so the chosen modifier has nowhere to go; the coins beside it are paid all
    // the same.
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Coins), 9);

    // The level-up's console word, as the debug console runs it.
    player().SetCurrency(CurrencyOps::kExperience, 100);
    std::optional<ConsoleCommands::Selection> fame = ConsoleCommands::Select("FAME");
    ASSERT_TRUE(fame);
    EXPECT_FALSE(fame->Command->Create(fame->Words)->Run()->MoveNext());
    EXPECT_EQ(player().level, 2);
    for (const char* word : {"heal", "pet", "runestone", "potion", "temp1"})
        EXPECT_TRUE(ConsoleCommands::Select(word)) << word;
}

TEST_F(RewardGrantWorld, TheConsolesRankUpItemAndRunEndWordsReachTheirOperations)
{
    // The published console operations are static. They are reset before and after, so the test
    // neither relies on another's setup nor leaves its own behind.
    ConsoleOperations::Reset();
    ModelOperations::Publish();
    int32_t ranked = 0, added = 0;
    IGameEvents& hub = *ServiceRegistry::get_Events();
    hub.add_CompanionLevelled(GameEvent106Handler::Lambda([&ranked](Player*, const std::string&, bool) { ++ranked; }));
    hub.add_ItemAdded(GameEvent038Handler::Lambda([&added](Character*, ItemStack*, AnyObject) { ++added; }));
    // The first rank costs 10, so the card goes from 25 points to 15.
    Core::ServiceRegistry::get_Balance().DefaultLevelTable = {10, 20};
    auto card = std::make_shared<UpgradeCard>();
    card->key = "Wolf";
    card->points = 25;
    player().upgradeCards.cards = {card};
    // The name is capitalised as typed words are.
    EXPECT_FALSE(RankUpCommand(std::vector<std::string>{"wolf"}).Run()->MoveNext());
    EXPECT_EQ(card->level, 1);
    EXPECT_EQ(card->points, 15);
    EXPECT_EQ(ranked, 1);

    Character& hero = *player().characters.front();
    auto stack = std::make_shared<ItemStack>();
    // Called directly on the published operations, without a command in front: the stack goes to
    // the secondary list and the item event is raised once.
    ConsoleOperations::Get().AddItem(&hero, stack);
    EXPECT_EQ(hero.get_SecondaryList(), std::vector<ItemStackRef>{stack});
    EXPECT_EQ(added, 1);

    ConsoleOperations::Reset();
}

TEST_F(RewardGrantWorld, UnlockablesAreGrantedCountedToTheHighestListedByTheLevelThatOpensThemAndGrantedOnceByTheRefresh)
{
    ConsoleOperations::Reset();
    ModelOperations::Publish();
    std::vector<std::string> heard;
    IGameEvents& hub = *ServiceRegistry::get_Events();
    hub.add_RunestonePieceAdded(GameEvent082Handler::Lambda([&heard](Player*, Runestone* r) { heard.push_back("82 " + *r->id); }));
    // Level and name on each line, and a level may open several: Gale and Frost both come at 3.
    // The line with # is a heading and opens nothing.
    UnlockableDefinitions::LoadText("# level\tname\n2\tEmber\n3\tGale\n3\tFrost\n5\tStone\n", "unlockables");
    const int32_t savedMax = RunestoneRules::MaxLevel();
    // A low limit lets four grants reach and pass it. It is a static value, so the old one is put
    // back at the end.
    RunestoneRules::MaxLevel() = 3;
    // 0 stands for not owned, which keeps it apart from an owned one at level 1.
    auto levelOf = [this](const char* name) {
        const Runestone* r = player().runestones.FindOwned(name);
        return r ? r->level : 0;
    };

    // The console word: a new one at count 1 (event 80) that leaves the pending keys, then counts.
    player().pendingKeys = {"Ember", "Stone"};
    // The first grant adds Ember at 1 with event 80, the second and third raise it to 2 and 3 with
    // event 82 each, and the fourth finds it at the limit and raises nothing.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FALSE(GrantUnlockableCommand(std::vector<std::string>{"ember"}).Run()->MoveNext());
    EXPECT_EQ(levelOf("Ember"), 3) << "counted 1, 2, 3 and no further";
    EXPECT_EQ(std::count(events.begin(), events.end(), "80"), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"82 Ember", "82 Ember"})) << "the grant at the highest count only warns";
    EXPECT_EQ(player().pendingKeys, std::vector<std::string>{"Stone"});

    // A level-up to 3 lists what opens there unless a queued reward already offers it.
    auto offer = std::make_shared<Reward>();
    offer->runestoneIds = {"Frost"};
    player().rewards = {offer};
    player().level = 2;
    LevelOps::LevelUp(&player(), 0);
    // Level 3 opens Gale and Frost, but Frost is in a queued reward, so only Gale is added behind
    // the Stone that was waiting already.
    EXPECT_EQ(player().pendingKeys, (std::vector<std::string>{"Stone", "Gale"}));
    LevelOps::LevelUp(&player(), 0);
    EXPECT_EQ(player().pendingKeys, (std::vector<std::string>{"Stone", "Gale"})) << "level 4 opens nothing";

    // The refresh at level 4 grants what the level reached and the player does not own, once.
    events.clear();
    heard.clear();
    // Two passes: the first grants Gale and Frost, the second finds both owned. That makes two
    // events in all and not four, and Ember keeps its count of 3.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(RefreshPlayerOperation(model->player).Run()->MoveNext());
    EXPECT_EQ(levelOf("Gale"), 1);
    EXPECT_EQ(levelOf("Frost"), 1) << "a reward's offer is no ownership";
    EXPECT_EQ(levelOf("Stone"), 0) << "it opens at level 5";
    EXPECT_EQ(levelOf("Ember"), 3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "80"), 2);
    EXPECT_TRUE(heard.empty());
    // Gale left the list when it was granted. Stone stays, since its level 5 is not reached.
    EXPECT_EQ(player().pendingKeys, std::vector<std::string>{"Stone"});
    // The refresh also sets the owner on the player's runestone collection.
    EXPECT_EQ(player().runestones.get_Owner(), &player());

    // The count operation on its own.
    EXPECT_FALSE(AddUnlockableCountOperation(model->player, player().runestones.owned[1]).Run()->MoveNext());
    EXPECT_EQ(heard, std::vector<std::string>{"82 Gale"});
    RunestoneRules::MaxLevel() = savedMax;
    UnlockableDefinitions::Clear();
    ConsoleOperations::Reset();
}

TEST_F(RewardGrantWorld, TheFirstRefreshStampsTheProgressAndModeStartsAndEveryRefreshTheModeChange)
{
    App::ServiceRegistry::ClearAll();
    // The clock runs on during the test, so each stamp is checked against the time before and
    // after the refresh instead of one exact value.
    const int64_t before = App::ServiceRegistry::Clock().GetUnixTime();
    EXPECT_FALSE(RefreshPlayerOperation(model->player).Run()->MoveNext());
    const int64_t after = App::ServiceRegistry::Clock().GetUnixTime();
    for (int64_t stamp : {player().progressStartTime, player().modeState.firstStartTime, player().modeChangeTime})
    {
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);
    }
    const int64_t progressStart = player().progressStartTime, modeStart = player().modeState.firstStartTime;
    // A day later only the mode change moves.
    App::ServiceRegistry::Clock().Offset = 86400;
    EXPECT_FALSE(RefreshPlayerOperation(model->player).Run()->MoveNext());
    EXPECT_EQ(player().progressStartTime, progressStart);
    EXPECT_EQ(player().modeState.firstStartTime, modeStart);
    EXPECT_GE(player().modeChangeTime, before + 86400);
    EXPECT_EQ(player().version, Player::kCurrentVersion);
    // The clock has been moved a day ahead, so the services are cleared again for the tests that
    // follow.
    App::ServiceRegistry::ClearAll();
}

TEST_F(RewardGrantWorld, ModeScoreRaisesTheTierAndTheActiveRunsBestAndRunProgressGoesToTheRunOrTheHero)
{
    ConsoleOperations::Reset();
    ModelOperations::Publish();
    std::vector<int32_t> added;
    ServiceRegistry::get_Events()->add_ModePointsAdded(GameEvent131Handler::Lambda([&added](Player*, int32_t amount) { added.push_back(amount); }));
    BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    // Each row starts with the tier and the points it needs: 0, 100 and 250. 120 points therefore
    // reach tier 2, and 370 reach tier 3.
    balance.ModeTiers = {ModeTierRow{1, 0, "", 0}, ModeTierRow{2, 100, "", 0}, ModeTierRow{3, 250, "", 0}};
    ModeState& mode = player().modeState;

    // Outside a run: the state's points and tier only; the progress goes to the hero.
    EXPECT_FALSE(AddModeScoreCommand(std::vector<std::string>{"120"}).Run()->MoveNext());
    EXPECT_EQ(mode.points, 120);
    EXPECT_EQ(mode.tier, 2);
    // A best run needs a run: points won outside one raise the state's total and tier but not this
    // record.
    EXPECT_EQ(mode.statistics.bestRunPoints, 0);
    EXPECT_FALSE(AddRunProgressCommand(std::vector<std::string>{"3"}).Run()->MoveNext());
    EXPECT_EQ(hero().Int1, 3);

    auto run = std::make_shared<ModeRunRecord>();
    run->id = "r1";
    run->points = 40;
    mode.runs.Set("r1", run);
    mode.SetActiveRun(std::string("r1"));
    // The record is 100 and the run has 40. With 50 more it stands at 90 and the record holds;
    // with another 200 it is at 290 and becomes the record.
    mode.statistics.bestRunPoints = 100;
    EXPECT_FALSE(AddModeScoreOp(model->player, 50).Run()->MoveNext());
    EXPECT_EQ(run->points, 90);
    EXPECT_EQ(mode.statistics.bestRunPoints, 100) << "below the best run";
    EXPECT_FALSE(AddModeScoreOp(std::vector<std::string>{"200"}).Run()->MoveNext());
    EXPECT_EQ(mode.points, 370);
    EXPECT_EQ(mode.tier, 3);
    EXPECT_EQ(mode.statistics.bestRunPoints, 290);
    EXPECT_FALSE(AddRunProgressOp(std::vector<std::string>{"2"}).Run()->MoveNext());
    EXPECT_EQ(run->progressCounter, 2);
    // With a run active the progress goes to its counter, and the hero keeps the 3 from before.
    EXPECT_EQ(hero().Int1, 3);
    EXPECT_EQ(added, (std::vector<int32_t>{120, 50, 200}));

    // Sums stop at the int range instead of wrapping.
    ModeOps::AddScore(&player(), INT32_MAX);
    EXPECT_EQ(mode.points, INT32_MAX);
    EXPECT_EQ(run->points, INT32_MAX);
    EXPECT_THROW(AddModeScoreOp(std::vector<std::string>{}), OrvanEngine::IndexOutOfRangeException);
    balance.ModeTiers.clear();
    ConsoleOperations::Reset();
}

// Menus that are opening or closing one.
struct BusyMenus final : IMenuNavigation
{
    bool IsBusy() override { return true; }
    int32_t GetTopMenuId() override { return 0; }
    void CloseMenu(bool) override {}
    bool InputEnabled() override { return true; }
    void ShowQuitConfirmation() override {}
};

TEST_F(RewardGrantWorld, TheTestPendingRewardIsQueuedOnceAndTopsUpOnlyAnEmptyPendingReward)
{
    ConsoleOperations::Reset();
    ModelOperations::Publish();
    auto word = [] { EXPECT_FALSE(TestPendingRewardCommand(std::vector<std::string>{}).Run()->MoveNext()); };
    word();
    ASSERT_EQ(player().rewards.size(), 1u);
    EXPECT_EQ(player().rewards[0]->type, Reward::kPendingType);
    EXPECT_EQ(player().rewards[0]->kind4Shares, std::vector<double>{100});
    word();
    // Neither a second reward nor a higher amount: a pending reward that still holds something is
    // left alone at 100.
    EXPECT_EQ(player().rewards.size(), 1u) << "a pending reward is there";
    EXPECT_EQ(player().rewards[0]->GetKind4Total(), 100);

    // The reward stays queued but holds nothing, which is the one state in which it is topped up.
    // The operation is used directly this time, without the console command.
    player().rewards[0]->kind4Shares.clear();
    EXPECT_FALSE(AddTestPendingRewardOp().Run()->MoveNext());
    EXPECT_EQ(player().rewards.size(), 1u);
    EXPECT_EQ(player().rewards[0]->GetKind4Total(), 100) << "an empty pending reward gets the amount";

    const std::shared_ptr<IMenuNavigation> before = MenuServices::Navigation();
    // The queue is emptied as well, so that only the busy menus can be the reason for nothing
    // being queued.
    MenuServices::Navigation() = std::make_shared<BusyMenus>();
    player().rewards.clear();
    word();
    EXPECT_TRUE(player().rewards.empty()) << "not while the menus change";
    // The navigation is a static service, so the one found at the start goes back.
    MenuServices::Navigation() = before;
    ConsoleOperations::Reset();
}

TEST_F(RewardGrantWorld, SeenMarksAreSetAndAnnouncedEveryTime)
{
    int32_t examined = 0, seen = 0;
    IGameEvents& hub = *ServiceRegistry::get_Events();
    hub.add_ItemMarked(GameEvent043Handler::Lambda([&examined](ItemStack*) { ++examined; }));
    hub.add_RunestoneSeen(GameEvent085Handler::Lambda([this, &seen](Player* p, Runestone*) {
        // The operation is given only the runestone, so the player in the event comes from the
        // active game.
        EXPECT_EQ(p, &player());
        ++seen;
    }));
    auto stack = std::make_shared<ItemStack>();
    auto stone = std::make_shared<Runestone>();
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(MarkItemInspectedOperation(stack).Run()->MoveNext());
        EXPECT_FALSE(MarkUpgradeSeenOperation(stone).Run()->MoveNext());
    }
    EXPECT_TRUE(stack->Flag2);
    EXPECT_TRUE(stone->seen);
    // The marks are already set at the second pass, yet both events come again; a listener that
    // counts has to be ready for repeats.
    EXPECT_EQ(examined, 2);
    EXPECT_EQ(seen, 2);
}
TEST_F(RewardGrantWorld, ASaleTakesTheStackOffTheCharacterAndPaysTheFirstAmountElseTheSecond)
{
    // first and second are the two amounts the balance names, in Keys and Coins. The first is paid
    // when it is above 0, else the second; the two are never paid together.
    struct Case
    {
        double first, second;
        bool equipped, withSource;
        double paid;
        std::vector<std::string> events;
    };
    std::vector<std::string> sold;
    ServiceRegistry::get_Events()->add_ItemSold(GameEvent039Handler::Lambda([&sold](Character*, ItemStack* s, double amount, AnyObject source) {
        sold.push_back(s->ItemId + " " + std::to_string(static_cast<int64_t>(amount)) + (source ? " source" : ""));
    }));
    std::vector<bool> reasons;
    // A second handler beside the fixture's, since that one does not record the flag.
    ServiceRegistry::get_Events()->add_CurrencyChanged(
        GameEvent037Handler::Lambda([&reasons](Player*, CurrencyKind, double, bool flag, const std::string&, CurrencyContext, double) { reasons.push_back(flag); }));
    Character& h = hero();
    h.EquipmentSlots = {std::make_shared<EquipmentSlot>(EquipmentSlotKind::Weapon)};
    auto sourceObject = OrvanEngine::New<OrvanEngine::GameObject>("Shop");
    // In the third case neither amount is above 0, so no change is raised. In the last, 0.5 is
    // above 0 and a change is raised, but the sum paid is 0 after rounding down. The item is sold
    // in all four.
    for (const Case& c : {Case{0, 25, false, false, 25, {"37 Coins 25"}}, Case{10, 25, true, true, 10, {"37 Keys 10"}},
                          Case{0, 0, false, false, 0, {}}, Case{-2, 0.5, false, false, 0, {"37 Coins 0"}}})
    {
        events.clear();
        sold.clear();
        reasons.clear();
        auto stack = std::make_shared<ItemStack>();
        stack->ItemId = "blade";
        stack->get_Item()->Type = ItemType::Weapon;
        // The stack sits either in an equipment slot or in the secondary list. The sale has to
        // find it in both places, and the checks below look at both.
        if (c.equipped)
            h.EquipmentSlots[0]->Stack = stack;
        else
            h.get_SecondaryList() = {stack};
        std::vector<ItemType> asked;
        // The function refers to the locals of this pass, so it is set anew each time and cleared
        // after the loop. Collecting the types also shows that the value is asked once per sale.
        ItemOps::SaleValue() = [&](Character* active, ItemType type, const ItemStack& s) {
            EXPECT_EQ(active, &h);
            EXPECT_EQ(&s, stack.get());
            asked.push_back(type);
            return ItemSaleValue{c.first, c.second};
        };
        // Both currencies are summed, so paying the second amount on top of the first would show
        // as a difference.
        const double before = player().GetCurrency(CurrencyKind::Coins) + player().GetCurrency(CurrencyKind::Keys);
        EXPECT_EQ(ItemOps::Sell(&h, stack, c.withSource ? sourceObject.Get() : nullptr), c.paid) << c.first << " " << c.second;
        EXPECT_EQ(player().GetCurrency(CurrencyKind::Coins) + player().GetCurrency(CurrencyKind::Keys), before + c.paid);
        EXPECT_EQ(asked, std::vector<ItemType>{ItemType::Weapon});
        EXPECT_TRUE(h.get_SecondaryList().empty());
        EXPECT_EQ(h.EquipmentSlots[0]->Stack, nullptr);
        EXPECT_EQ(events, c.events) << c.first << " " << c.second;
        // The sale without payment raises no currency change, so there is no flag to look at.
        if (!reasons.empty())
        {
            EXPECT_EQ(reasons[0], c.withSource) << "the reason follows the source";
        }
        // The sale's own event comes even when nothing was paid, with the paid amount and the
        // source if one was given.
        EXPECT_EQ(sold, std::vector<std::string>{"blade " + std::to_string(static_cast<int64_t>(c.paid)) + (c.withSource ? " source" : "")});
    }

    // Without the balance's value nothing is sold.
    ItemOps::SaleValue() = nullptr;
    auto kept = std::make_shared<ItemStack>();
    h.get_SecondaryList() = {kept};
    sold.clear();
    // The value is needed before the stack is taken off the character, so the failure leaves the
    // item where it was and raises no event.
    EXPECT_THROW(ItemOps::Sell(&h, kept, nullptr), OrvanEngine::NullReferenceException);
    EXPECT_EQ(h.get_SecondaryList(), std::vector<ItemStackRef>{kept});
    EXPECT_TRUE(sold.empty());
    OrvanEngine::Object::DestroyImmediate(sourceObject);
}

TEST_F(RewardGrantWorld, AnItemSeenIsAnnouncedWithTheActiveCharacterAndARunestoneIsActivatedOnce)
{
    std::vector<std::string> marks;
    IGameEvents& hub = *ServiceRegistry::get_Events();
    hub.add_ItemViewed(GameEvent042Handler::Lambda([this, &marks](Character* c, ItemStack*) { marks.push_back(c == &hero() ? "42 active" : "42 other"); }));
    hub.add_RunestoneActivated(GameEvent081Handler::Lambda([&marks](AnyObject owner, Runestone* r) { marks.push_back("81 " + *r->id + (owner ? " owner" : "")); }));
    auto stack = std::make_shared<ItemStack>();
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(MarkItemSeenOperation(stack).Run()->MoveNext());
    // Viewing an item is stored in Equipped and inspecting it in Flag2: two separate marks, each
    // with its own operation and event.
    EXPECT_TRUE(stack->Equipped);
    EXPECT_FALSE(stack->Flag2) << "seen is not examined";

    ScriptLogCapture log;
    auto stone = std::make_shared<Runestone>();
    stone->id = "ember";
    auto holder = OrvanEngine::New<OrvanEngine::GameObject>("Holder");
    // The second activation finds the runestone enabled: it logs one warning and raises no second
    // event, unlike the item view above, which is announced both times.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(ActivateRunestoneOperation(holder.Get(), stone).Run()->MoveNext());
    EXPECT_TRUE(stone->enabled);
    EXPECT_EQ(MessagesWith(log, "already active: ember").size(), 1u);
    EXPECT_EQ(marks, (std::vector<std::string>{"42 active", "42 active", "81 ember owner"}));

    // An active runestone with its next level's experience levels up through its operation.
    int32_t levelled = 0;
    // Adds 1 for the right owner and 100 for any other, so a total of 1 proves the number of
    // events and the owner at once.
    hub.add_RunestoneLevelledUp(GameEvent083Handler::Lambda([&levelled, &holder](AnyObject owner, Runestone*) { levelled += owner == holder.Get() ? 1 : 100; }));
    stone->level = 1;
    // Exactly the experience that level 2 needs: reaching the amount is enough, it need not be
    // passed.
    stone->experience = static_cast<int32_t>(Runestone::ExperienceForLevel(2));
    EXPECT_FALSE(LevelUpRunestoneOp(holder.Get(), stone).Run()->MoveNext());
    EXPECT_EQ(stone->level, 2);
    EXPECT_EQ(levelled, 1);
    // Refused, short of the next level's experience: a warning, and no event announces a level it did not gain.
    EXPECT_FALSE(LevelUpRunestoneOp(holder.Get(), stone).Run()->MoveNext());
    EXPECT_EQ(stone->level, 2);
    EXPECT_EQ(levelled, 1);
    EXPECT_EQ(MessagesWith(log, "lacks the experience for its next level: ember").size(), 1u);
    OrvanEngine::Object::DestroyImmediate(holder);
}
TEST_F(RewardGrantWorld, AnUnlockEntryIsMarkedOnceAndAPassedEntryIsStoredAndListedEveryTime)
{
    std::vector<std::string> unlocked;
    ServiceRegistry::get_Events()->add_PromotionEventExpired(GameEvent115Handler::Lambda([this, &unlocked](Player* p, const std::string& key) {
        EXPECT_EQ(p, &player());
        unlocked.push_back(key);
    }));
    player().unlockEntries.Set("gate", std::make_shared<UnlockEntry>(UnlockEntry{"gate", 1, false}));
    ScriptLogCapture log;
    // The second pass finds the entry marked and stays silent, which is why the key is heard only
    // once.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(UnlockEntryOp(model->player, "gate").Run()->MoveNext());
    // A key without an entry is warned about, and the unlock does not create one for it.
    PlayerOps::Unlock(&player(), "moat");
    EXPECT_TRUE(player().unlockEntries.Get("gate")->marked);
    EXPECT_EQ(unlocked, std::vector<std::string>{"gate"});
    EXPECT_EQ(MessagesWith(log, "no unlock entry moat").size(), 1u);
    EXPECT_FALSE(player().unlockEntries.ContainsKey("moat"));

    struct Case
    {
        PassedEntry entry;
        size_t warnings;
    };
    size_t recorded = 0;
    // The warnings are counted over all cases so far. Depth 5 repeats the key with its flag off
    // and adds none; depth 7 repeats it with the flag on and brings the count to 1; speed is a new
    // key, so the count stays at 1.
    for (const Case& c : {Case{{"depth", true, 3}, 0}, Case{{"depth", false, 5}, 0}, Case{{"depth", true, 7}, 1}, Case{{"speed", true, 2}, 1}})
    {
        EXPECT_FALSE(RecordEntryOp(model->player, std::make_shared<PassedEntry>(c.entry)).Run()->MoveNext());
        EXPECT_EQ(player().entryTable.Get(c.entry.key), c.entry.value);
        // The list grows with each record while the table keeps one value per key: after four
        // records there are four list entries and two keys, with depth at its latest value, 7.
        ASSERT_EQ(player().entryList.size(), ++recorded);
        EXPECT_EQ(player().entryList.back().value, c.entry.value);
        EXPECT_EQ(MessagesWith(log, "already recorded").size(), c.warnings) << c.entry.key << " " << c.entry.value;
    }
    EXPECT_EQ(player().entryTable.Count(), 2);
}

TEST_F(RewardGrantWorld, RosterEntriesAreMarkedSeenEveryTimeOffersAndListEntriesOnceAndAdvancementStopsAtTheHighest)
{
    std::vector<std::string> events;
    IGameEvents& hub = *ServiceRegistry::get_Events();
    hub.add_CompanionUnlocked(GameEvent107Handler::Lambda([&events](Player*, const std::string& name, bool reason) {
        events.push_back("107 " + name + (reason ? " 1" : " 0"));
    }));
    hub.add_OfferFlagged(GameEvent121Handler::Lambda([&events](PlayerSlot* slot) { events.push_back("121 " + slot->key); }));
    hub.add_CharacterLevelledUp(GameEvent051Handler::Lambda([&events](Character* c) { events.push_back("51 " + std::to_string(c->Rank)); }));
    ScriptLogCapture log;

    auto card = std::make_shared<UpgradeCard>();
    card->key = "Wolf";
    player().upgradeCards.cards = {card};
    // The card's mark is set by the first pass, but the event is raised by both, so "107 Wolf 1"
    // stands twice in the expected list.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(MarkRosterEntrySeenOperation(model->player, "Wolf", 1).Run()->MoveNext());
    EXPECT_TRUE(card->seen);
    // A name without a card is answered by a warning and no event.
    RosterOps::MarkSeen(&player(), "Bear", 0);
    EXPECT_EQ(MessagesWith(log, "No roster entry to mark seen: Bear").size(), 1u);

    // An offer the configuration lacks is still marked, with a warning each time.
    auto offer = std::make_shared<PlayerSlot>();
    offer->key = "starter";
    // Two warnings but a single event 121: the missing configuration is looked up each time, while
    // the mark is announced only when it is first set.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(MarkOfferSeenOperation(offer).Run()->MoveNext());
    EXPECT_TRUE(offer->seen);
    EXPECT_EQ(MessagesWith(log, "no offer starter").size(), 2u);

    // One below the cap, so that the first pass advances the hero and the second meets the limit,
    // where it warns and changes nothing.
    hero().Rank = CharacterSeams::Balance()->GetRankCap() - 1;
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(AdvanceCharacterOperation(player().characters[0]).Run()->MoveNext());
    EXPECT_EQ(hero().Rank, CharacterSeams::Balance()->GetRankCap());
    EXPECT_EQ(MessagesWith(log, "highest advancement").size(), 1u);

    auto goal = std::make_shared<Goal>();
    hub.add_GoalFlagged(GameEvent111Handler::Lambda([this, &events](Player* p, Goal*) {
        EXPECT_EQ(p, &player());
        events.push_back("111");
    }));
    // A goal behaves as an offer does: flagged and announced by the first pass, silent in the
    // second.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_FALSE(MarkListEntrySeenOperation(model->player, goal).Run()->MoveNext());
    EXPECT_TRUE(goal->Flagged);

    const std::string top = std::to_string(CharacterSeams::Balance()->GetRankCap());
    EXPECT_EQ(events, (std::vector<std::string>{"107 Wolf 1", "107 Wolf 1", "121 starter", "51 " + top, "111"}));
}
TEST_F(RewardGrantWorld, ARankUpWithTooFewPointsWarnsRanksUpAndLeavesNoPoints)
{
    int32_t raised = 0;
    ServiceRegistry::get_Events()->add_CompanionLevelled(GameEvent106Handler::Lambda([&raised](Player*, const std::string&, bool) { ++raised; }));
    // The price goes up with the level: 10 leaves 15 of the 25 points, and the next rank costs 20.
    Core::ServiceRegistry::get_Balance().DefaultLevelTable = {10, 20, 30, 40, 50};
    auto card = std::make_shared<UpgradeCard>();
    card->key = "Wolf";
    card->points = 25;
    player().upgradeCards.cards = {card};
    RosterOps::RankUp(&player(), "Wolf", 1);
    EXPECT_EQ(card->level, 1);
    EXPECT_EQ(card->points, 15);
    ScriptLogCapture log;
    // 15 points do not cover 20, yet the operation only warns and ranks up. The remainder stops at
    // 0 and does not become -5, so a caller that wants the price enforced has to check it
    // beforehand.
    EXPECT_FALSE(RankUpOperation(model->player, "Wolf", 1).Run()->MoveNext());
    EXPECT_EQ(MessagesWith(log, "Too few points for the next rank of Wolf").size(), 1u);
    EXPECT_EQ(card->level, 2) << "still ranked up";
    EXPECT_EQ(card->points, 0);
    // At the highest level the call warns and returns without the event, and so does one for a
    // name without a card. That is why the count below stays at the two real rank-ups.
    card->level = UpgradeCard::kMaxLevel;
    RosterOps::RankUp(&player(), "Wolf", 1);
    RosterOps::RankUp(&player(), "Bear", 1);
    EXPECT_EQ(MessagesWith(log, "highest rank: Wolf").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "No roster entry to rank up: Bear").size(), 1u);
    EXPECT_EQ(card->level, UpgradeCard::kMaxLevel);
    EXPECT_EQ(raised, 2);
}
} // namespace
} // namespace Game::test
