// Ascension: the player starts again from a lower floor with the hero made anew
// from the starting template, keeping what lasts and re-scaling the rest.
#include <gtest/gtest.h>

#include <optional>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/AscensionOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
// The values differ from those of the saved hero in SetUp: another name, highest floor 0 and bonus
// value 0. A check after the ascension can thus tell what came from the template and what was
// kept.
const char* kAscensionTemplate =
    R"({"version":9,"characters":[{"prototype":"hero_knight","name":"Template","stats":{"highestFloor":0,"bonusValue":0}}],"currencies":{"Coins":0}})";

// One raised rebirth event. The tests count these to see that an ascension reports itself exactly
// once, and compare the pointer with the fixture's player.
struct RebornCall
{
    Player* player;
    int32_t reached;
    int32_t start;
};
} // namespace

struct AscensionWorld : GameWorld
{
    OrvanEngine::scripttest::TestResourceFile resources{"ascension-template.assets"};
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<Player> player = std::make_shared<Player>();
    std::shared_ptr<CharacterPrototypeRegistry> prototypes;
    std::vector<RebornCall> reborn;
    CharacterRef hero;
    // A member rather than a constant used directly in SetUp, so that a derived fixture can
    // replace the text in its constructor, which runs before SetUp reads it.
    std::string templateText = kAscensionTemplate;

    void SetUp() override
    {
        GameWorld::SetUp();
        // The id 1 ties the two entries together: the path config/playertemplate leads to the text
        // added under that id.
        resources.AddText(1, "PlayerTemplate", templateText);
        resources.AddPath("config/playertemplate", 1);
        ASSERT_TRUE(resources.Open("ascension-template"));
        prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
        prototypes->LoadJson(R"({"Id":"hero_knight","DisplayName":"hero","Kind":"Hero","Category":"Hero","Index":1})");
        ServiceRegistry::set_CharacterPrototypes(prototypes);
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        // A reference, so the values written below land in the balance that the ascension reads
        // and not in a copy.
        BalanceConfig& b = Core::ServiceRegistry::get_Balance();
        b.AscensionBestItemFactor = 0.5;
        b.AscensionBestItemBeforeReset = true;
        // A reward uses the entry for its own source and falls back to Default. "chest.floor" has
        // an entry of 6 here but none in the kind 5 table, so such a reward gets 6 for kind 2 and
        // the Default 2 for kind 5.
        b.AscensionKind2Keys = std::make_shared<TextDoubleMap>();
        b.AscensionKind2Keys->Set("Default", 4);
        b.AscensionKind2Keys->Set("chest.floor", 6);
        b.AscensionKind5Keys = std::make_shared<TextDoubleMap>();
        b.AscensionKind5Keys->Set("Default", 2);
        b.AscensionItemCountPerFloor = 2;
        // The multiplier is 1 before any ascension and grows by this step with each completed one,
        // so it is 1.5 after the first.
        b.AscensionMultiplierStep = 0.5;
        b.AscensionKeptCoins = 50;
        b.AscensionStartFloor = 3;
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(hub));
        hub->add_ProgressReborn(GameEvent060Handler::Lambda([this](Player* p, int32_t reached, int32_t start) { reborn.push_back({p, reached, start}); }));
        model->player = player;
        ServiceRegistry::set_Game(model);

        PlayerJson::Read(R"({"characters":[{"prototype":"hero_knight","name":"Aldra","abilityIds":[4,7],"stats":{"highestFloor":12,"defeatCount":30,"bonusValue":8}}]})",
                         *player);
        hero = player->characters.at(0);
        hero->BestItemLevel = 5;
        hero->BestItemBonusLevel = 3;
        player->SetCurrency(CurrencyKind::Coins, 900);
        // Indices count from 0 while floor numbers count from 1: index 11 is floor 12, the number
        // the event reports as reached.
        player->SetFloorIndex(11, true);
        player->killCount = 40;
        player->levelRecord.DefeatCount = 100;
        // Chosen to lie between the scores of two tests: 12 beats it in the first, while 8 in the
        // second leaves it alone.
        player->levelRecord.BestScore = 10;
    }
    void TearDown() override
    {
        resources.Close();
        ConfigProvider::Current().SetConfig(nullptr);
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    // The returned reference is the same object the player holds, so a test can look at it after
    // the ascension to see how it was re-scaled. Without a key the source id keeps its initial
    // value.
    RewardRef AddReward(int32_t type, std::optional<std::string> key = std::nullopt)
    {
        auto r = std::make_shared<Reward>();
        r->type = type;
        if (key)
            r->sourceId = *key;
        player->rewards.push_back(r);
        return r;
    }
};

TEST_F(AscensionWorld, AGivenStartFloorRestartsThereAndFoldsTheRunIntoTheStatistics)
{
    RewardRef pending = AddReward(Reward::kPendingType);
    pending->kind5Shares = {3, 1};
    pending->kind2Shares = {7};
    RewardRef listed = AddReward(7, std::string("chest.floor"));
    listed->kind2Shares = {1, 1};
    listed->kind5Shares = {9};
    auto stack = std::make_shared<ItemStack>();
    // With 2 items per floor and start floor 5 the total is 10. The base count of 4 is taken off,
    // and the result 6 replaces the 30 set here instead of adding to it.
    stack->Count = 4;
    stack->BonusCount = 30;
    listed->itemStacks.push_back(stack);
    RewardRef dropped = AddReward(9);

    AscensionOps::Ascend(player.get(), 5);

    ASSERT_EQ(reborn.size(), 1u);
    EXPECT_EQ(reborn[0].player, player.get());
    EXPECT_EQ(reborn[0].reached, 12) << "the floor number reached";
    EXPECT_EQ(reborn[0].start, 5);
    EXPECT_EQ(player->GetFloorIndex(true), 4);
    EXPECT_TRUE(player->targetedAscension);
    EXPECT_EQ(player->ascensionStartFloor, 5);
    EXPECT_EQ(player->ascensionFloorReached, 12);
    EXPECT_EQ(player->GetCurrency(CurrencyKind::Coins), 50) << "the kept coins";
    EXPECT_EQ(player->killCount, 0);
    EXPECT_TRUE(player->ascensionIntroA && player->ascensionIntroB);

    // Score (kind-5 of the pending reward 4 + hero value 8) x multiplier 1 (no ascension before).
    const LevelRecord& stats = player->levelRecord;
    EXPECT_EQ(stats.CompletedCount, 1);
    EXPECT_EQ(stats.ExtraCount, 1) << "a targeted ascension";
    EXPECT_EQ(stats.BestScore, 12);
    EXPECT_EQ(stats.DefeatCount, 130) << "the hero's statistics merged";

    // The rewards of other types are gone; the pending one is re-scaled by the multiplier after the count rose (1.5).
    EXPECT_EQ(player->rewards, (std::vector<RewardRef>{pending, listed}));
    // The two shares 3 and 1 are folded into one entry: 4 x 1.5 = 6. The score above used the
    // multiplier 1 because it was worked out before the completed count rose.
    EXPECT_EQ(pending->kind5Shares, std::vector<double>{6});
    EXPECT_EQ(pending->kind2Shares, std::vector<double>{7}) << "the pending reward's kind 2 is not worked out again";
    EXPECT_EQ(pending->kind4Shares, std::vector<double>{8}) << "the hero value";
    // Its own key: 6 x floor number 12 + best item before the reset 5 + floor(3 x 0.5).
    EXPECT_EQ(listed->kind2Shares, std::vector<double>{6 * 12 + 6});
    EXPECT_EQ(listed->kind5Shares, std::vector<double>{2}) << "the default key x level 1";
    EXPECT_EQ(stack->BonusCount, 6) << "2 per floor of the start floor 5, less the base count 4";

    // The hero anew from the template, keeping its name, abilities and statistics.
    EXPECT_EQ(player->characters.at(0), hero);
    EXPECT_EQ(hero->Name, "Aldra");
    EXPECT_EQ(hero->AbilityIds, (std::vector<int32_t>{4, 7}));
    // The 30 defeats were added to the player's record, giving 130, and yet stay on the hero too.
    EXPECT_EQ(hero->Stats.DefeatCount, 30);
    EXPECT_EQ(hero->Stats.HighestFloor, 0) << "the template's highest floor";
    EXPECT_EQ(hero->BestItemLevel, 0);
    EXPECT_TRUE(hero->Prototype);
    (void)dropped;
}

TEST_F(AscensionWorld, WithoutAStartFloorThePlayersOwnIsUsedAndAPendingRewardIsMade)
{
    // The player stands on floor 1, below its own start floor 3, and the ascension still moves it
    // to index 2. With no pending reward the score is only the hero value 8.
    player->SetFloorIndex(0, true);
    AscensionOps::Ascend(player.get(), std::nullopt);
    ASSERT_EQ(reborn.size(), 1u);
    EXPECT_EQ(reborn[0].start, 3);
    EXPECT_EQ(player->GetFloorIndex(true), 2);
    EXPECT_FALSE(player->targetedAscension);
    EXPECT_EQ(player->levelRecord.ExtraCount, 0);
    ASSERT_EQ(player->rewards.size(), 1u);
    EXPECT_EQ(player->rewards[0]->type, Reward::kPendingType);
    EXPECT_EQ(player->rewards[0]->kind4Shares, std::vector<double>{8});
    EXPECT_EQ(player->levelRecord.BestScore, 10) << "a lower score leaves the best";

    // Floors 0 and 1 both start at index 0; the second ascension's multiplier is higher.
    for (int32_t start : {0, 1})
    {
        // The index is raised before each ascension, so the 0 checked afterwards can only come
        // from the ascension itself.
        player->SetFloorIndex(9, true);
        AscensionOps::Ascend(player.get(), start);
        EXPECT_EQ(player->GetFloorIndex(true), 0) << start;
    }
    EXPECT_EQ(player->levelRecord.CompletedCount, 3);
}

// A template that does not read is no template.
struct AscensionWithoutTemplate : AscensionWorld
{
    AscensionWithoutTemplate() { templateText = "not a record"; }
};

TEST_F(AscensionWithoutTemplate, TheStatisticsStayDoneAndNothingAfterThemHappens)
{
    // The checks below fix the order of the steps: the statistics are written before the template
    // is read, while the floor, the coins and the event come after it. The exception does not take
    // the completed count back.
    EXPECT_THROW(AscensionOps::Ascend(player.get(), 2), OrvanEngine::NullReferenceException);
    EXPECT_EQ(player->levelRecord.CompletedCount, 1) << "what came before the template stays done";
    EXPECT_EQ(player->GetFloorIndex(true), 11);
    EXPECT_EQ(player->GetCurrency(CurrencyKind::Coins), 900);
    EXPECT_TRUE(reborn.empty());
}

TEST_F(AscensionWorld, TheConsoleWordAscendsTheModelsPlayerToTheTypedFloorOrItsOwn)
{
    // The word is turned into a number in the constructor, which is why "four" throws there,
    // before anything is run.
    AscendOperation typed(std::vector<std::string>{"4"});
    EXPECT_FALSE(typed.Run()->MoveNext());
    ASSERT_EQ(reborn.size(), 1u);
    EXPECT_EQ(reborn[0].player, player.get());
    EXPECT_EQ(reborn[0].start, 4);
    AscendOperation bare(std::vector<std::string>{});
    EXPECT_FALSE(bare.Run()->MoveNext());
    ASSERT_EQ(reborn.size(), 2u);
    EXPECT_EQ(reborn[1].start, 3);
    // The typed ascension before it had set this flag, so the one without a floor has to clear it.
    EXPECT_FALSE(player->targetedAscension);
    EXPECT_THROW(AscendOperation(std::vector<std::string>{"four"}), std::exception) << "a word that is no number";
}

TEST(AscensionRecord, ASaveWithoutTheAscensionValuesLoadsTheirDefaultsAndWrittenOnesComeBack)
{
    Player old;
    // This record has none of the ascension keys, and reading it must not fail. Each value keeps
    // its default of 0 or false.
    PlayerJson::Read(R"({"level":2})", old);
    EXPECT_EQ(old.ascensionStartFloor, 0);
    EXPECT_EQ(old.ascensionFloorReached, 0);
    EXPECT_FALSE(old.targetedAscension || old.ascensionIntroA || old.ascensionIntroB);
    Player p;
    p.ascensionStartFloor = 5;
    p.ascensionFloorReached = 12;
    p.targetedAscension = p.ascensionIntroA = p.ascensionIntroB = true;
    Player back;
    PlayerJson::Read(PlayerJson::Write(p), back);
    EXPECT_EQ(back.ascensionStartFloor, 5);
    EXPECT_EQ(back.ascensionFloorReached, 12);
    EXPECT_TRUE(back.targetedAscension && back.ascensionIntroA && back.ascensionIntroB);
}

TEST(AscensionBalance, TheDataCheckRefusesNegativeValuesAndKeyTablesWithoutTheDefault)
{
    BalanceConfig b;
    b.SeriesStepsPerUnit = 10;
    b.SeriesGrowth = 1.15;
    b.SeriesSecondGrowth = 1;
    b.KindAmount1 = b.KindAmount2 = 1;
    b.ExponentialBase = 15;
    // The balance has to pass before it is spoiled, so that each message below can be put down to
    // one of the values changed after this line.
    ASSERT_EQ(ConfigValidation::CheckBalance(b), std::vector<std::string>{});
    b.AscensionKeptCoins = -1;
    b.AscensionStartFloor = 0;
    b.AscensionKind2Keys = std::make_shared<TextDoubleMap>();
    b.AscensionKind2Keys->Set("chest.floor", -2);
    // Four messages from three changes: the key table lacks Default and also holds a negative
    // amount. A start floor of 0 gets a message of its own, as it is not negative but still below
    // 1. The order of the messages is compared too.
    EXPECT_EQ(ConfigValidation::CheckBalance(b),
              (std::vector<std::string>{"balance: an ascension value is negative", "balance: AscensionStartFloor 0 is below 1",
                                        "balance: AscensionKind2Keys has no Default key", "balance: AscensionKind2Keys holds a negative amount for chest.floor"}));
}
} // namespace Game::test
