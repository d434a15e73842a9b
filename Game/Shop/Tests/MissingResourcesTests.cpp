// The missing-resources popup: what it lists and what the fill costs (one gem
// per missing item, currencies free), what it grants and saves, and that a fill
// the gems do not cover changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Shop/MissingResourcesPopup.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
using MissingParams = MissingResourcesPopup::InputParams;
constexpr CurrencyKind kMissingGems = static_cast<CurrencyKind>(2);

struct MissingResourcesWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CountedSaveFiles> files = std::make_shared<CountedSaveFiles>();
    std::shared_ptr<ISaveFiles> realFiles;
    std::shared_ptr<Inventory> inventory = std::make_shared<Inventory>();
    void SetUp() override
    {
        GameWorld::SetUp();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        for (const char* id : {"blade", "plate"})
        {
            auto item = std::make_shared<Game::Item>();
            item->Id = item->Name = id;
            item->SpriteName = std::string("item_") + id;
            inventory->Set(id, item);
        }
        ServiceRegistry::set_Inventory(inventory);
        model->player = std::make_shared<Player>();
        player().characters.push_back(std::make_shared<Character>());
        player().activeCharacterIndex = 0;
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        realFiles = ISaveFiles::Current();
        ISaveFiles::Current() = files;
        player().SetCurrency(kMissingGems, 0);
        player().SetCurrency(CurrencyKind::Coins, 0);
    }
    void TearDown() override
    {
        ISaveFiles::Current() = realFiles;
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        ConfigProvider::Current().SetConfig(nullptr);
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
    std::vector<std::string> Carried()
    {
        std::vector<std::string> held;
        for (const ItemStackRef& stack : player().get_ActiveCharacter()->get_SecondaryList())
            held.push_back(stack->ItemId + " " + std::to_string(stack->get_TotalCount()));
        return held;
    }
};

std::string LinesText(const std::vector<MissingResourcesPopup::Line>& lines)
{
    std::string text;
    for (const MissingResourcesPopup::Line& line : lines)
        text += (text.empty() ? "" : "|") + (line.currencyKind ? "c" + std::to_string(line.currencyKind) : line.itemSprite) + " " + line.amountText +
                (line.countBadge ? " badge" : "");
    return text;
}
} // namespace

TEST_F(MissingResourcesWorld, TheLinesAndThePriceCountOnlyWhatIsMissingAndKnown)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<std::pair<int32_t, double>> currencies;
        std::vector<std::pair<std::string, int32_t>> items;
        double price;
        const char* lines;
        size_t warnings;
    };
    const Case cases[] = {
        {"coins only (a dear floor): a gem per 10, rounded up", {{1, 151}}, {}, 16, "c1 151", 0},
        {"two items, 3 and 1", {}, {{"blade", 3}, {"plate", 1}}, 4, "item_blade 3 badge|item_plate 1", 0},
        {"amounts of 0, below 0 or not a number are not listed", {{1, 0}, {2, -3}, {4, nan}}, {{"blade", 0}, {"plate", -2}}, 0, "", 0},
        {"a kind other than 1, in the caller's order", {{5, 2.5}, {1, 7}}, {}, 2, "c5 2.5|c1 7", 0},
        {"gems missing cost a gem each, with the items", {{2, 3}}, {{"plate", 2}}, 5, "c2 3|item_plate 2 badge", 0},
        {"an item the inventory lacks is skipped", {}, {{"ghost", 2}, {"plate", 2}}, 2, "item_plate 2 badge", 1},
    };
    for (const Case& c : cases)
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        MissingParams input;
        input.MissingResources = c.currencies;
        input.MissingItems = c.items;
        EXPECT_EQ(MissingResourcesPopup::Price(input, inventory.get()), c.price) << c.name;
        EXPECT_EQ(LinesText(MissingResourcesPopup::Lines(input, inventory.get())), c.lines) << c.name;
        EXPECT_EQ(MessagesWith(log, "not in the inventory").size(), c.warnings) << c.name;
    }
    EXPECT_EQ(MissingResourcesPopup::DecimalText(150), "150");
    EXPECT_EQ(MissingResourcesPopup::DecimalText(0.1), "0.1");
    EXPECT_EQ(MissingResourcesPopup::DecimalText(nan), "0");
}

TEST_F(MissingResourcesWorld, AFillPaysAGemPerItemGrantsWhatWasMissingAndSavesOrChangesNothingWhenShort)
{
    // Only coins missing: never free. Without gems nothing is granted; with 15 they pay for 150 coins.
    MissingParams coins;
    coins.MissingResources = {{1, 150}, {2, -40}};
    double missing = -1;
    EXPECT_EQ(MissingResourcesPopup::FillNow(player(), coins, missing), MissingResourcesPopup::FillResult::TooFewGems);
    EXPECT_EQ(missing, 15);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Coins), 0);
    player().SetCurrency(kMissingGems, 15);
    ASSERT_EQ(MissingResourcesPopup::FillNow(player(), coins, missing), MissingResourcesPopup::FillResult::Filled);
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Coins), 150);
    EXPECT_EQ(player().GetCurrency(kMissingGems), 0) << "15 paid, and the unlisted negative line takes nothing";
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(files->writes, 1);

    // Four items for 3 gems: short by 1, nothing paid or granted, nothing saved.
    MissingParams items;
    items.MissingItems = {{"blade", 3}, {"plate", 1}, {"ghost", 5}};
    player().SetCurrency(kMissingGems, 3);
    EXPECT_EQ(MissingResourcesPopup::FillNow(player(), items, missing), MissingResourcesPopup::FillResult::TooFewGems);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(player().GetCurrency(kMissingGems), 3);
    EXPECT_TRUE(Carried().empty());
    EXPECT_EQ(files->writes, 1);

    // Exactly 4 gems: paid to 0, the hero carries both stacks (the unknown item skipped), saved.
    player().SetCurrency(kMissingGems, 4);
    ASSERT_EQ(MissingResourcesPopup::FillNow(player(), items, missing), MissingResourcesPopup::FillResult::Filled);
    EXPECT_EQ(player().GetCurrency(kMissingGems), 0);
    EXPECT_EQ(Carried(), (std::vector<std::string>{"blade 3", "plate 1"}));
    EXPECT_EQ(files->writes, 2);

    // A stored gem amount that is not a number never pays.
    player().SetCurrency(kMissingGems, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(MissingResourcesPopup::FillNow(player(), items, missing), MissingResourcesPopup::FillResult::TooFewGems);
    EXPECT_EQ(missing, 4);
    EXPECT_EQ(Carried().size(), 2u);
}
} // namespace Game::test
