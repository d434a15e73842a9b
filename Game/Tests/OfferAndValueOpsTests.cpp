// Bundle offers take the costs they name in kinds 2, 4 and 1 and nothing else,
// then hand their rewards on; named counters saturate, named values are set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/NamedValueOps.h"
#include "Game/Gameplay/Operations/OfferOps.h"
#include "Game/Gameplay/Operations/PlayerRecordOps.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PresentationTables.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Tests/EffectSwitchRecorder.h"
#include "Game/Tests/GameTestWorld.h"

// Compiled alone: its fixtures keep their short names.
using OrvanEngine::Vector3;

namespace Game::test
{
namespace
{
// Stands in for the source of an offer's contents. It ignores the offer it is asked about and
// answers with copies of its two public lists, so a test prices an offer by filling them before
// Consume runs.
class FixedOfferContents final : public IOfferContents
{
public:
    std::vector<OfferCostLine> costs;
    std::vector<RewardRef> rewards;
    std::vector<OfferCostLine> GetCostLines(const BundleOffer&) override { return costs; }
    std::vector<RewardRef> GetRewards(const BundleOffer&) override { return rewards; }
};

struct OfferOpsWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<FixedOfferContents> contents = std::make_shared<FixedOfferContents>();
    std::vector<std::string> changes;
    void SetUp() override
    {
        GameWorld::SetUp();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        model->player = std::make_shared<Player>();
        // 50 is more than any cost used here, so a currency that was left alone still reads 50
        // afterwards. The balances are set before the CurrencyChanged handler is added, so changes
        // starts empty.
        for (CurrencyKind kind : EnumValues<CurrencyKind>())
            model->player->SetCurrency(kind, 50);
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        // Notes the requested amount, not the resulting balance, cut to a whole number: a cost of
        // 5 Gems reads "Gems -5". The handler captures the fixture, so the hub must not raise
        // events once the fixture is gone.
        ServiceRegistry::get_Events()->add_CurrencyChanged(GameEvent037Handler::Lambda(
            [this](Player*, CurrencyKind k, double requested, bool, const std::string&, CurrencyContext, double) {
                changes.push_back(EnumText(k) + " " + std::to_string(static_cast<int64_t>(requested)));
            }));
        OfferOps::Contents() = contents;
    }
    void TearDown() override
    {
        OfferOps::Contents() = nullptr;
        // The presenter a test installs may capture that test's locals by reference, so it must
        // not stay set after the test.
        OfferOps::ShowRewards() = nullptr;
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        ConfigProvider::Current().SetConfig(nullptr);
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
};

TEST_F(OfferOpsWorld, AnOfferTakesKindsTwoFourAndOneAndIgnoresKindFive)
{
    // Names are matched by exact letter case. If "gems" counted as Gems, changes would end with a
    // further "Gems -1".
    contents->costs = {{"Gems", 5}, {"Medals", 9}, {"Keys", 7}, {"Coins", 3}, {"gems", 1}};
    auto reward = std::make_shared<Reward>();
    reward->kind1Shares = {20};
    contents->rewards = {reward};
    std::vector<RewardRef> shown;
    OfferOps::ShowRewards() = [&shown](Player&, const std::vector<RewardRef>& rewards, bool show) {
        EXPECT_TRUE(show);
        shown = rewards;
    };
    BundleOffer offer{"starter", BundleOffer::kBundleType};
    OfferOps::Consume(&player(), &offer);
    // No "Coins 20" appears among the changes: with a presenter set, Consume hands the reward over
    // and does not grant it as well.
    EXPECT_EQ(changes, (std::vector<std::string>{"Gems -5", "Keys -7", "Coins -3"})) << "in list order; kind 5 and an inexact name skipped";
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Medals), 50);
    EXPECT_EQ(shown, contents->rewards);

    // Without a presenter the rewards are granted at once; another offer type is refused.
    OfferOps::ShowRewards() = nullptr;
    changes.clear();
    // With no costs left, the one change that can follow comes from the reward, whose kind 1 share
    // of 20 is paid in Coins.
    contents->costs.clear();
    OfferOps::Consume(&player(), &offer);
    EXPECT_EQ(changes, std::vector<std::string>{"Coins 20"});
    ScriptLogCapture log;
    BundleOffer other{"daily", 1};
    OfferOps::Consume(&player(), &other);
    EXPECT_EQ(MessagesWith(log, "Only bundle offers are consumed: daily").size(), 1u);
    // The contents would answer this offer with the same reward, so a count still at 1 shows that
    // the refusal comes before any grant.
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(OfferOpsWorld, NamedCountersSaturateAndNamedValuesAreSetOutright)
{
    struct Case
    {
        int32_t start, amount, expected;
    };
    // The result is held between 0 and the int32 maximum: 2147483600 + 100 would be 2147483700 and
    // stops at 2147483647, while 10 - 20 stops at 0. The floor applies to the sum, so a stored -5
    // becomes 0 even when 0 is added.
    for (const Case& c : {Case{2147483600, 100, 2147483647}, Case{10, -20, 0}, Case{-5, 0, 0}, Case{7, 8, 15}})
    {
        player().activityStats.counters.Set("kills", c.start);
        AddNamedCounterOperation add(model->player, "kills", c.amount);
        // The first step does all the work and ends the routine, so the counter can be read
        // straight after it.
        EXPECT_FALSE(add.Run()->MoveNext());
        EXPECT_EQ(player().activityStats.counters.Get("kills"), c.expected) << c.start << " + " << c.amount;
    }
    NamedCounterOps::Add(&player(), "fresh", -3);
    EXPECT_EQ(player().activityStats.counters.Get("fresh"), 0) << "an absent counter starts at 0";

    PlayerValueOps::Set(&player(), "tier", 4);
    // A lower second value tells setting from the alternatives: adding would give 6, and keeping
    // the highest would give 4.
    PlayerValueOps::Set(&player(), "tier", 2);
    EXPECT_EQ(player().GetStoredInt("tier"), 2);
    EXPECT_THROW(NamedCounterOps::Add(nullptr, "kills", 1), OrvanEngine::NullReferenceException);
}
TEST_F(OfferOpsWorld, HeroSelectionLoadoutEntriesAndFlagsChangeOnlyWhatTheyName)
{
    // The three handlers share this list, so it records the order across event kinds as well as
    // within each. They hold it by reference, so no event may be raised after the test body ends.
    std::vector<std::string> seen;
    IGameEvents& hub = *ServiceRegistry::get_Events();
    hub.add_CompanionSelected(GameEvent105Handler::Lambda([&seen](Player*, UpgradeCard* card) { seen.push_back("105 " + (card ? card->key : std::string("none"))); }));
    hub.add_RunestoneSlotted(GameEvent084Handler::Lambda([&seen](Player*, Runestone* r) { seen.push_back("84 " + (r ? *r->id : std::string("none"))); }));
    hub.add_TimedEffectEnded(GameEvent063Handler::Lambda([&seen](Player*, TimedEffectKind k) { seen.push_back("63 " + EnumText(k)); }));
    for (const char* key : {"Wolf", "Boar"})
    {
        auto card = std::make_shared<UpgradeCard>();
        card->key = key;
        player().upgradeCards.cards.push_back(card);
    }
    auto effects = std::make_shared<RecordedEffectSwitches>();
    ServiceRegistry::set_EffectService(effects);
    HeroOps::Select(&player(), "Boar");
    EXPECT_EQ(player().upgradeCards.selectedIndex, 1);
    EXPECT_TRUE(effects->ended.empty()) << "nothing was selected before";
    // The selected card's effect ends before another card is chosen.
    auto link = std::make_shared<int>(7);
    // Boar, at index 1, is the selected card here, so choosing Wolf must end this link. The check
    // compares pointers, not the 7 it holds.
    player().upgradeCards.cards[1]->companionLink = link;
    HeroOps::Select(&player(), "Wolf");
    EXPECT_EQ(effects->ended, std::vector<std::shared_ptr<void>>{link});
    player().upgradeCards.cards[1]->companionLink = nullptr;
    HeroOps::Select(&player(), "Boar");
    ScriptLogCapture log;
    HeroOps::Select(&player(), "Bear");
    EXPECT_EQ(MessagesWith(log, "no hero card Bear").size(), 1u);
    EXPECT_EQ(player().upgradeCards.selectedIndex, 1) << "an unknown key changes nothing";
    // Deselecting sets the index to -1 and still raises the selection event, with a null card that
    // the handler notes as "none".
    SelectHeroOperation(model->player, "").Run()->MoveNext();
    EXPECT_EQ(player().upgradeCards.selectedIndex, -1);

    // Loadout: entries of the slot whose runestone serves the kind go; others stay.
    auto table = std::make_shared<RunestoneTable>(TextTable::FromText("", "Runestones"));
    // Ember and frost share Blade, so one can replace the other, while gale's Bow entry must
    // survive the change.
    for (auto [name, unlock] : {std::pair<const char*, UnlockId>{"ember", UnlockId::Blade}, {"gale", UnlockId::Bow}, {"frost", UnlockId::Blade}})
    {
        RunestoneDefinition d;
        d.Name = name;
        d.Unlock = unlock;
        table->Set(name, d);
    }
    RunestoneCatalog::SetDefinitions(table);
    const int32_t blade = static_cast<int32_t>(RunestoneCatalog::GetEntryValue("ember"));
    player().runestones.sockets = {std::make_shared<SocketEntry>(SocketEntry{std::string("ember"), SocketEntry::kOwn}),
                                   std::make_shared<SocketEntry>(SocketEntry{std::string("gale"), SocketEntry::kOwn}),
                                   std::make_shared<SocketEntry>(SocketEntry{std::string("ember"), SocketEntry::kCard})};
    auto frost = std::make_shared<Runestone>();
    frost->id = std::string("frost");
    player().runestones.owned.push_back(frost);
    // An entry goes only if both its kind and its slot match. The own ember is dropped, gale and
    // the card's ember move up to 0 and 1, and frost is appended at 2.
    LoadoutOps::SetEntry(&player(), blade, SocketEntry::kOwn, RunestoneCatalog::FindEntry("frost"));
    ASSERT_EQ(player().runestones.sockets.size(), 3u);
    EXPECT_EQ(*player().runestones.sockets[0]->id, "gale");
    EXPECT_EQ(*player().runestones.sockets[1]->id, "ember") << "another slot kind stays";
    EXPECT_EQ(*player().runestones.sockets[2]->id, "frost");
    LoadoutOps::SetEntry(&player(), blade, SocketEntry::kCard, nullptr);
    EXPECT_EQ(player().runestones.sockets.size(), 2u) << "no entry: only the drop";
    // TearDown does not reset the catalog, so the test takes its own table out again.
    RunestoneCatalog::SetDefinitions(nullptr);

    player().flags = {"Magnet"};
    PlayerOps::ClearFlag(&player(), TimedEffectKind::Magnet);
    // The second call finds no flag and raises nothing, which is why "63 Magnet" appears once in
    // the list below.
    PlayerOps::ClearFlag(&player(), TimedEffectKind::Magnet);
    EXPECT_TRUE(player().flags.empty());
    // The unknown key Bear left no entry between the second "105 Boar" and "105 none", and
    // clearing the card slot gave "84 none".
    EXPECT_EQ(seen, (std::vector<std::string>{"105 Boar", "105 Wolf", "105 Boar", "105 none", "84 frost", "84 none", "63 Magnet"}));
}
} // namespace
} // namespace Game::test
