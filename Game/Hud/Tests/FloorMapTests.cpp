// The floor map's rules: each floor's state from the player's progress and
// purchases, a purchase that pays its price once or is refused whole, and the
// floors bought waiting to be revealed on the map.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/FloorMap/FloorMapRules.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
struct FloorMapWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<DungeonLevelRegistry> levels = std::make_shared<DungeonLevelRegistry>();
    std::vector<std::string> unlocked;

    void SetUp() override
    {
        GameWorld::SetUp();
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        ServiceRegistry::get_Events()->add_DungeonLevelUnlocked(
            GameEvent048Handler::Lambda([this](AnyObject, const std::string& key) { unlocked.push_back(key); }));
        // Four floors: the first free, then 150, 250 and 0 (a floor never sold).
        std::vector<FloorDefinitionRef> floors;
        const int32_t prices[] = {0, 150, 250, 0};
        for (int32_t i = 0; i < 4; ++i)
        {
            auto floor = std::make_shared<FloorDefinition>();
            floor->levelKey = "floor_" + std::to_string(i + 1);
            floor->DisplayName = "Floor " + std::to_string(i + 1);
            floor->ValueB = prices[i];
            levels->Set(floor->levelKey, floor);
            floors.push_back(floor);
        }
        levels->set_Floors(floors);
        ServiceRegistry::set_DungeonLevels(levels);
    }
    void TearDown() override
    {
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
    std::string States()
    {
        std::string out;
        for (const FloorMapLevel& l : FloorMapRules::Levels(&player(), *levels))
            out += l.state == FloorMapLevelState::Open      ? (l.cleared ? 'C' : 'O')
                   : l.state == FloorMapLevelState::ForSale  ? '$'
                   : l.state == FloorMapLevelState::NeedsLevel ? 'L'
                                                               : '-';
        return out;
    }
};

TEST_F(FloorMapWorld, EachFloorIsOpenForSaleOrLockedAsThePlayerStands)
{
    struct Case
    {
        int32_t floorIndex;
        std::vector<std::string> bought;
        const char* states;   // C cleared, O open, $ for sale, - locked
    };
    const Case cases[] = {
        {-1, {}, "O$--"},                  // a new player: the first floor, the second for sale
        {0, {}, "O$--"},
        {1, {}, "CO$-"},                   // floor 1 won: floor 2 open, floor 3 for sale
        {1, {"floor_3"}, "COO-"},          // floor 4 has no price: locked until reached
        {2, {}, "CCO-"},
        {0, {"floor_3"}, "O$O-"},          // a bought floor stays open out of order
        {INT_MAX, {}, "CCCC"},             // a hostile index opens the table, nothing beyond
        {-7, {}, "O$--"},
    };
    for (const Case& c : cases)
    {
        player().settings.Clear();
        for (const std::string& key : c.bought)
            player().settings.Set(key, true);
        player().SetFloorIndex(c.floorIndex, true);
        EXPECT_EQ(States(), c.states) << c.floorIndex;
    }
    const std::vector<FloorMapLevel> shown = FloorMapRules::Levels(nullptr, *levels);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1].price, 150);
    EXPECT_EQ(shown[1].name, "Floor 2");
}

TEST_F(FloorMapWorld, AFloorAskingAHigherPlayerLevelWaitsForItAndNoCoinsBuyIt)
{
    levels->get_Floors()[2]->RequiredLevel = 3;
    const std::vector<FloorMapLevel> shown = FloorMapRules::Levels(nullptr, *levels);
    EXPECT_EQ(shown[2].requiredLevel, 3);
    struct Case
    {
        int32_t level;
        int32_t floorIndex;
        std::vector<std::string> bought;
        const char* states;   // C cleared, O open, $ for sale, L waits for the level, - locked
    };
    const Case cases[] = {
        {2, 1, {}, "COL-"},             // floor 3 is next but asks level 3
        {3, 1, {}, "CO$-"},             // the level reached: for sale
        {9, 1, {}, "CO$-"},
        {1, 2, {}, "CCO-"},             // reached by play: open whatever the level
        {1, 1, {"floor_3"}, "COO-"},    // bought before: stays open
        {2, 0, {}, "O$--"},             // not next in line: locked as before
        {INT_MIN, 1, {}, "COL-"},       // a hostile saved level asks like any low one
    };
    for (const Case& c : cases)
    {
        player().settings.Clear();
        for (const std::string& key : c.bought)
            player().settings.Set(key, true);
        player().level = c.level;
        player().SetFloorIndex(c.floorIndex, true);
        EXPECT_EQ(States(), c.states) << c.level << " at " << c.floorIndex;
    }

    // Whatever the coins, a purchase below the level pays nothing, raises nothing and reveals nothing.
    player().settings.Clear();
    player().pendingReveals.clear();
    player().SetFloorIndex(1, true);
    player().level = 2;
    player().SetCurrency(CurrencyKind::Coins, 1e6);
    unlocked.clear();
    EXPECT_EQ(FloorMapRules::Buy(player(), *levels, "floor_3"), FloorMapPurchase::LevelTooLow);
    EXPECT_EQ(FloorMapRules::Coins(player()), 1e6);
    EXPECT_FALSE(player().GetSetting("floor_3"));
    EXPECT_TRUE(unlocked.empty());
    EXPECT_TRUE(player().pendingReveals.empty());
    player().level = 3;
    EXPECT_EQ(FloorMapRules::Buy(player(), *levels, "floor_3"), FloorMapPurchase::Bought);
    EXPECT_EQ(FloorMapRules::Coins(player()), 1e6 - 250);
    EXPECT_EQ(unlocked, std::vector<std::string>{"floor_3"});
}

TEST_F(FloorMapWorld, APurchasePaysExactlyThePriceOnceAndTooFewCoinsPayNothing)
{
    player().SetFloorIndex(1, true);
    struct Case
    {
        double coins;
        const char* key;
        FloorMapPurchase result;
        double left;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {249, "floor_3", FloorMapPurchase::TooFewCoins, 249},   // the currency would stop at 0
        {nan, "floor_3", FloorMapPurchase::TooFewCoins, nan},
        {300, "floor_4", FloorMapPurchase::NotForSale, 300},    // not the next floor, and never sold
        {300, "floor_2", FloorMapPurchase::NotForSale, 300},    // already open
        {300, "nowhere", FloorMapPurchase::NotForSale, 300},
        {250, "floor_3", FloorMapPurchase::Bought, 0},
        {300, "floor_3", FloorMapPurchase::NotForSale, 300},    // bought once only
    };
    for (const Case& c : cases)
    {
        player().SetCurrency(CurrencyKind::Coins, c.coins);
        const bool wasOpen = player().GetSetting(c.key);
        unlocked.clear();
        EXPECT_EQ(FloorMapRules::Buy(player(), *levels, c.key), c.result) << c.key << " with " << c.coins;
        const double left = FloorMapRules::Coins(player());
        if (std::isnan(c.left))
            EXPECT_TRUE(std::isnan(left));
        else
            EXPECT_EQ(left, c.left) << c.key << " with " << c.coins;
        const bool bought = c.result == FloorMapPurchase::Bought;
        EXPECT_EQ(player().GetSetting(c.key), wasOpen || bought) << c.key;
        EXPECT_EQ(unlocked, bought ? std::vector<std::string>{c.key} : std::vector<std::string>{}) << c.key;
    }
    EXPECT_EQ(States(), "COO-");
    // The one floor bought waits to be shown on the map, once.
    EXPECT_EQ(player().pendingReveals, std::vector<std::string>{"floor_3"});
}

TEST_F(FloorMapWorld, PendingRevealsComeLastUnlockedFirstWithTheirRowsOnceAndKeysWithoutAnOpenRowAreDropped)
{
    std::vector<FloorMapLevel> shown(4);
    for (size_t i = 0; i < shown.size(); ++i)
    {
        shown[i].levelKey = "floor_" + std::to_string(i + 1);
        shown[i].floorNumber = static_cast<int32_t>(i + 1);
        shown[i].state = i < 3 ? FloorMapLevelState::Open : FloorMapLevelState::ForSale;
    }
    struct Case
    {
        std::vector<std::string> pending;
        std::vector<std::pair<std::string, size_t>> reveals;
    };
    const Case cases[] = {
        {{}, {}},
        {{"floor_2"}, {{"floor_2", 1}}},
        {{"floor_2", "floor_3"}, {{"floor_3", 2}, {"floor_2", 1}}},          // all in one go, the last first
        {{"floor_9", "floor_3", ""}, {{"floor_3", 2}}},                       // a floor not on the map, an empty key
        {std::vector<std::string>(5000, "gone"), {}},                         // a hostile save's list: dropped whole
        {{"floor_4"}, {}},                                                    // still for sale: no unlock to show
        {{"floor_2", "floor_3", "floor_2", "floor_4"}, {{"floor_2", 1}, {"floor_3", 2}}}, // a key twice: once
    };
    for (const Case& c : cases)
    {
        player().pendingReveals = c.pending;
        std::vector<std::pair<std::string, size_t>> got;
        for (const FloorMapReveal& r : FloorMapRules::TakeReveals(player(), shown))
            got.emplace_back(r.levelKey, r.row);
        EXPECT_EQ(got, c.reveals) << c.pending.size() << " pending";
        EXPECT_TRUE(player().pendingReveals.empty());
    }
    // A reveal the open map showed at once leaves the others waiting.
    player().pendingReveals = {"floor_2", "floor_3"};
    EXPECT_TRUE(FloorMapRules::DropReveal(player(), "floor_3"));
    EXPECT_FALSE(FloorMapRules::DropReveal(player(), "floor_3"));
    EXPECT_EQ(player().pendingReveals, std::vector<std::string>{"floor_2"});
}
} // namespace
} // namespace Game::test
