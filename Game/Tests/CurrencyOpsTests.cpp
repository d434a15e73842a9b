// Currency and store operations: a change rounded down and floored at 0, event
// 37 with the requested and the applied change, purchases that take nothing
// for an owned product, grants recorded once, and the console words.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/RegenerationOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// One currency event as the fixture's handler keeps it. The two amounts differ when the floor at 0
// cuts a change short: with 4 owned, a request of -10 is recorded as requested -10 and applied -4.
struct CurrencyChange
{
    CurrencyKind kind;
    double requested;
    double applied;
};

// Gives each test a fresh player, product catalogue and event hub, placed in the process-wide
// registries where the operations look for them. Its handlers turn raised events into the changes
// list and the two counters, so a test can compare what was announced with the balance that
// resulted.
struct CurrencyOpsWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::vector<CurrencyChange> changes;
    int32_t granted = 0, bought = 0;
    void SetUp() override
    {
        GameWorld::SetUp();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        // The catalogue holds the id p1, which the purchase, grant and console tests below name.
        ServiceRegistry::SetObject(GameService::Products, std::make_shared<Products>(TextTable::FromText("p1\n10\n\n0\n", "products")));
        model->player = std::make_shared<Player>();
        // The registry and the fixture share this one model, so the operations and player() reach
        // the same player.
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        IGameEvents& events = *ServiceRegistry::get_Events();
        // The handlers capture the fixture itself, so they must not outlive it; TearDown clears
        // the events while it still exists.
        events.add_CurrencyChanged(GameEvent037Handler::Lambda(
            [this](Player*, CurrencyKind k, double requested, bool, const std::string&, CurrencyContext, double applied) { changes.push_back({k, requested, applied}); }));
        events.add_AugmentAdded(GameEvent095Handler::Lambda([this](Player*, const std::string&) { ++granted; }));
        events.add_AugmentBought(GameEvent096Handler::Lambda([this](Player*, const std::string&, CurrencyKind, double) { ++bought; }));
    }
    void TearDown() override
    {
        // These registries outlive a test. Left filled, they would hand the next test this test's
        // model and handlers that point to a destroyed fixture. The base world goes last because
        // it was set up first.
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        ConfigProvider::Current().SetConfig(nullptr);
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
};

// The balance runs on from call to call, 4, 0, 0, 2, 1, so the order of the calls matters. Add
// returns the applied change, the same figure the event carries.
TEST_F(CurrencyOpsWorld, AChangeIsRoundedDownFlooredAtZeroAndReportedAsRequestedAndApplied)
{
    const CurrencyKind coins = CurrencyKind::Coins;
    player().SetCurrency(coins, 4);
    // 4 - 10 would be -6; the balance stops at 0, so only 4 could be taken.
    EXPECT_EQ(CurrencyOps::Add(&player(), coins, 0, "", {}, -10), -4);
    EXPECT_EQ(player().GetCurrency(coins), 0);
    // 0.5 rounds down to 0, so the balance stays where it is.
    EXPECT_EQ(CurrencyOps::Add(&player(), coins, 1, "", {}, 0.5), 0);
    EXPECT_EQ(player().GetCurrency(coins), 0);
    EXPECT_EQ(CurrencyOps::Add(&player(), coins, 1, "", {}, 2.9), 2);
    // Rounding goes towards the lower number, not towards zero: -0.1 becomes -1 and the balance
    // falls from 2 to 1. Cutting off the fraction would make it a change of 0.
    EXPECT_EQ(CurrencyOps::Add(&player(), coins, 1, "", {}, -0.1), -1) << "taking 0.1 takes 1";
    // Four calls give four events; SetCurrency at the start wrote the balance without raising one.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].requested, -10);
    EXPECT_EQ(changes[0].applied, -4);
    // The request was 0.5, yet the event reports 0: the requested amount is already rounded down
    // when it is raised, but not yet cut by the floor at 0.
    EXPECT_EQ(changes[1].requested, 0) << "nothing added, the event still raised";
    EXPECT_EQ(changes[2].applied, 2);
    EXPECT_EQ(player().GetCurrency(coins), 1);
}

// Scatter pays the player for each pickup at once and returns where the pickups lie, so both the
// places and the recorded changes are checked.
TEST_F(CurrencyOpsWorld, AScatterAddsEachPickupApartOnTheUnitCircleAndNothingWhileTheModeIsOn)
{
    auto controller = std::make_shared<ModeController>();
    // Scatter asks the controller even while the mode is off, so one must be registered before the
    // first call. The last expectation of this test shows what happens without it.
    Mode::ServiceRegistry::set_Controller(controller);
    player().SetCurrency(CurrencyKind::Coins, 0);
    const OrvanEngine::Vector3 centre(2, 1, -3);
    const std::vector<OrvanEngine::Vector3> places = CurrencyOps::Scatter(CurrencyKind::Coins, 3, "chest", centre, 5);
    ASSERT_EQ(places.size(), 3u);
    for (const OrvanEngine::Vector3& p : places)
    {
        // The circle lies flat: the height is the centre's own and the distance of 1 is in x and z
        // alone. The distance is compared with a tolerance because it comes from float arithmetic.
        EXPECT_EQ(p.y, centre.y);
        EXPECT_NEAR((p - centre).get_magnitude(), 1.0f, 1e-5f);
    }
    ASSERT_EQ(changes.size(), 3u) << "one change per pickup";
    for (const CurrencyChange& c : changes)
        EXPECT_EQ(c.applied, 5);
    // 3 pickups of 5 each.
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Coins), 15);
    // A count of 0 gives no places and no event; the count of changes checked further down, still
    // 3, covers this call too.
    EXPECT_TRUE(CurrencyOps::Scatter(CurrencyKind::Coins, 0, "chest", centre, 5).empty());

    // The mode's switch, through its operation: the player plays no part in it.
    EXPECT_FALSE(SetModeActiveOperation(nullptr, true).Run()->MoveNext());
    EXPECT_TRUE(controller->get_IsActive());
    // With the mode on the same call as before yields no places, and the player is paid nothing
    // either.
    EXPECT_TRUE(CurrencyOps::Scatter(CurrencyKind::Coins, 3, "chest", centre, 5).empty());
    EXPECT_EQ(changes.size(), 3u);
    // The direct call reaches the same controller as the operation did, here with a player given.
    ModeOps::SetModeActive(&player(), false);
    EXPECT_FALSE(controller->get_IsActive());
    Mode::ServiceRegistry::set_Controller(nullptr);
    // A missing controller is an error and is not read as the mode being off.
    EXPECT_THROW(CurrencyOps::Scatter(CurrencyKind::Coins, 1, "chest", centre, 5), OrvanEngine::NullReferenceException) << "the mode must be there";
}

// The first grant makes the product owned, so the second grant and the purchase both meet an owned
// product and must leave the balance and the counters as they are.
TEST_F(CurrencyOpsWorld, BuyingAnOwnedProductTakesNothingAndAGrantIsRecordedOnce)
{
    player().SetCurrency(ProductOps::kPriceKind, 100);
    ProductOps::Grant(&player(), "p1");
    // Capture starts after the first grant, so the single warning can only come from the second.
    ScriptLogCapture log;
    ProductOps::Grant(&player(), "p1");
    EXPECT_EQ(MessagesWith(log, "owns already: p1").size(), 1u);
    EXPECT_EQ(granted, 1);
    ProductOps::Buy(&player(), "p1");
    // One message serves both reasons for refusing a purchase, being owned and being too dear.
    EXPECT_EQ(MessagesWith(log, "owned or costs more than the player has: p1").size(), 1u);
    EXPECT_EQ(player().GetCurrency(ProductOps::kPriceKind), 100);
    EXPECT_EQ(bought, 0);
    // Neither the grants nor the refused purchase touched a currency, not even with a change of 0,
    // which would have raised an event.
    EXPECT_TRUE(changes.empty());
}

// The words are read in the constructors: the expectations of a throw build the operation without
// running it, so a bad word is refused before the player could change.
TEST_F(CurrencyOpsWorld, ConsoleWordsNameTheKindCapitalisedAndAMissingWordIsTheIndexError)
{
    player().SetCurrency(CurrencyKind::Coins, 0);
    AddCurrencyOperation gain(std::vector<std::string>{"coins", "7"});
    EXPECT_FALSE(gain.Run()->MoveNext());
    EXPECT_EQ(player().GetCurrency(CurrencyKind::Coins), 7);
    // Raising the first letter turns coins into Coins, the name of the kind, but leaves COINS as
    // it is, and no kind has that name.
    EXPECT_THROW(AddCurrencyOperation(std::vector<std::string>{"COINS", "7"}), OrvanEngine::ArgumentException) << "only the first letter is raised";
    EXPECT_THROW(AddCurrencyOperation(std::vector<std::string>{"coins", "x"}), OrvanEngine::FormatException);
    // The amount is the second word; with one word given, index 1 is past the end.
    EXPECT_THROW(AddCurrencyOperation(std::vector<std::string>{"coins"}), OrvanEngine::IndexOutOfRangeException);
    GrantProductOp grant(std::vector<std::string>{"P1"});
    // Product ids are matched without regard to case, unlike the currency kind above, and the
    // operation keeps the catalogue's spelling rather than the typed one.
    EXPECT_EQ(std::get<1>(grant.get_Fields()), "p1") << "the product id as the catalogue spells it";
    EXPECT_THROW(GrantProductOp(std::vector<std::string>{"nosuchproduct"}), OrvanEngine::ArgumentException) << "an id the catalogue lacks";
    EXPECT_THROW(GrantProductOp(std::vector<std::string>{}), OrvanEngine::ArgumentException) << "the usage for a missing word";
    // The word twice: one product owned, the second grant warned about.
    ScriptLogCapture log;
    // Each pass builds a new operation. Both end at their first step, since an owned product is a
    // warning in the log and not an exception.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(GrantProductOp(std::vector<std::string>{"p1"}).Run()->MoveNext());
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(MessagesWith(log, "owns already: p1").size(), 1u);
}

// An exact spelling wins; failing that, a word that differs from one id only in case takes that
// id. Anything else, including a tie, is refused with the usage text.
TEST(ConsoleCatalogueIds, AWordFindsTheCataloguesSpellingOrIsRefusedWithTheUsage)
{
    // The ids a and A differ only in case, so each can be found only because the exact spelling is
    // preferred.
    const std::vector<std::string> ids{"wolf", "sword_iron", "Bonus.Might", "a", "A"};
    struct Case
    {
        std::string word, expected;   // "" expected: refused
    };
    // The last word, wol, is the beginning of wolf and still refused: a word must match a whole
    // id.
    const Case cases[] = {{"wolf", "wolf"}, {"Wolf", "wolf"}, {"SWORD_IRON", "sword_iron"}, {"bonus.might", "Bonus.Might"},
                          {"a", "a"}, {"A", "A"}, {"nosuch", ""}, {"wol", ""}};
    for (const Case& c : cases)
    {
        if (c.expected.empty())
        {
            try
            {
                ConsoleWords::CatalogueId({c.word}, 0, ids, "usage: pet CHARACTER");
                // Reached only when no exception came; it records the failure and lets the
                // remaining cases run.
                ADD_FAILURE() << c.word << " was taken";
            }
            catch (const OrvanEngine::ArgumentException& e)
            {
                // The message quotes the word as typed, then the usage the caller passed in, for
                // example: no id 'nosuch'; usage: pet CHARACTER.
                EXPECT_EQ(std::string(e.what()), "no id '" + c.word + "'; usage: pet CHARACTER");
            }
        }
        else
            EXPECT_EQ(ConsoleWords::CatalogueId({c.word}, 0, ids, "usage"), c.expected) << c.word;
    }
    // AA matches both ids when case is ignored and neither exactly, so taking the first would be a
    // guess.
    EXPECT_THROW(ConsoleWords::CatalogueId({"AA"}, 0, {"Aa", "aA"}, "usage"), OrvanEngine::ArgumentException) << "two ids spelt so but for case";
    EXPECT_THROW(ConsoleWords::CatalogueId({}, 0, ids, "usage"), OrvanEngine::ArgumentException) << "no word";
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
// The stored time marks the start of the interval now running. It moves by whole intervals, so the
// seconds of an unfinished one still count at the next regeneration.
TEST_F(CurrencyOpsWorld, RegenerationAddsWholeIntervalsAndMovesTheStoredTimeByThemOnly)
{
    const CurrencyKind regenerating = static_cast<CurrencyKind>(0);
    // Read before the operation runs. The operation may see a slightly later clock, which is why
    // the stored time is checked against a short range below.
    const int64_t now = App::ServiceRegistry::Clock().GetUnixTime();
    player().SetCurrency(regenerating, 1);
    player().regenerationTimes.Set(EnumText(regenerating), now - 2000);
    RegenerateCurrencyOp op(model->player, regenerating);
    EXPECT_FALSE(op.Run()->MoveNext());
    // 2000 / 900 gives 2 whole intervals with 200 s over, so the balance goes from 1 to 3.
    EXPECT_EQ(player().GetCurrency(regenerating), 3) << "two whole intervals of 900 s in 2000 s";
    const int64_t stored = player().regenerationTimes.Get(EnumText(regenerating));
    EXPECT_GE(stored, now - 2000 + 1800);
    EXPECT_LE(stored, now - 2000 + 1800 + 2) << "moved by 1800 s, the 200 s carried over";
    // Called again at once, only the 200 s carried over have passed, less than one interval, so
    // nothing is added.
    EXPECT_EQ(RegenerationOps::Regenerate(&player(), regenerating), 0);
    // A first regeneration starts counting now, and a kind that does not regenerate adds nothing.
    player().regenerationTimes.Remove(EnumText(regenerating));
    // Without a stored time there is no past to count from: the call adds nothing and stores the
    // present time.
    EXPECT_EQ(RegenerationOps::Regenerate(&player(), regenerating), 0);
    EXPECT_GE(player().regenerationTimes.Get(EnumText(regenerating)), now);
    player().SetCurrency(CurrencyKind::Coins, 0);
    // A time of 1 lies many intervals back, so a kind that did regenerate would gain here; the 0
    // comes from the kind and not from too little time.
    player().regenerationTimes.Set("Coins", 1);
    EXPECT_EQ(RegenerationOps::Regenerate(&player(), CurrencyKind::Coins), 0);
}
} // namespace
} // namespace Game::test
