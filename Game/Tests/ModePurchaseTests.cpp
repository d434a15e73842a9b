// Buying units of a boss hunt entry: refusals take nothing, a price above the
// player's gems is announced without a purchase, and each bought unit is a
// pending reward of type 27 holding the catalogue's modifier choice.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorRunOps.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/ModePurchase.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// The handler in SetUp writes this value into its text, which is why a gem change reads "37 2
// ...".
constexpr CurrencyKind kModePurchaseGems = static_cast<CurrencyKind>(2);

// Keeps the unit counts in memory and writes tracking and reporting into one shared list, so a
// test can check their order as well as their arguments.
struct ModePurchaseFakeCatalog final : IModePurchaseCatalog
{
    OrderedDict<std::string, int32_t> counts;
    bool tracking = true;
    std::vector<std::string> calls;
    // A missing key gives nullopt and not 0, so an entry the catalogue doesn't know differs from
    // one with no units yet.
    std::optional<int32_t> FindCount(const std::string& key) override
    {
        const int32_t* count = counts.TryGet(key);
        return count ? std::optional<int32_t>(*count) : std::nullopt;
    }
    void AddPurchased(Player&, const std::string& key, int32_t count) override { counts.Set(key, counts.Get(key) + count); }
    bool IsTracking() override { return tracking; }
    void Track(Player&, const std::string& key, int32_t count, int32_t current) override
    {
        calls.push_back("track " + key + " " + std::to_string(count) + " " + std::to_string(current));
    }
    std::shared_ptr<RewardModifierChoice> BuildModifierChoice(Player&, int32_t entries) override
    {
        auto choice = std::make_shared<RewardModifierChoice>();
        // The level merely carries the count that was passed in, so a test can read back from a
        // reward which count its choice was built for. Each call makes a new object.
        choice->level = entries;
        return choice;
    }
    JsonValue OriginRef(Player&) override { return JsonValue(std::string("profile")); }
    void ReportPurchase(Player&, int32_t count, double price) override
    {
        // The price is cut to a whole number to keep the text simple, so tests should use whole
        // prices.
        calls.push_back("report " + std::to_string(count) + " " + std::to_string(static_cast<int64_t>(price)));
    }
};

struct ModePurchaseWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<ModePurchaseFakeCatalog> catalog = std::make_shared<ModePurchaseFakeCatalog>();
    // Current() is shared by the whole process; the catalogue found there is kept here and put
    // back in TearDown, so that later tests don't get this fake.
    std::shared_ptr<IModePurchaseCatalog> keptCatalog;
    std::shared_ptr<ModeRunRecord> entry = std::make_shared<ModeRunRecord>();
    std::vector<std::string> events;

    void SetUp() override
    {
        GameWorld::SetUp();
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        keptCatalog = IModePurchaseCatalog::Current();
        IModePurchaseCatalog::Current() = catalog;
        entry->id = "cave";
        // An entry can be bought only if it is known in two places, the player's runs and the
        // catalogue's counts. The fixture sets up "cave" in both, with 3 units.
        player().modeState.runs.Set("cave", entry);
        catalog->counts.Set("cave", 3);
        // Set before the handlers are added, so the starting balance leaves no line in events.
        player().SetCurrency(kModePurchaseGems, 100);
        IGameEvents& hub = *ServiceRegistry::get_Events();
        // Writes the signed change and not the new balance: paying 40 appears as -40.
        hub.add_CurrencyChanged(GameEvent037Handler::Lambda([this](Player*, CurrencyKind k, double requested, bool, const std::string&, CurrencyContext, double) {
            events.push_back("37 " + std::to_string(static_cast<int32_t>(k)) + " " + std::to_string(static_cast<int64_t>(requested)));
        }));
        // Null is written as "-", so an event raised without an entry shows up as a failed
        // comparison and not as a crash.
        hub.add_ModeEntryBought(GameEvent127Handler::Lambda([this](Player*, ModeRunRecord* bought, int32_t count, double price) {
            events.push_back("127 " + (bought ? bought->id : std::string("-")) + " " + std::to_string(count) + " " +
                             std::to_string(static_cast<int64_t>(price)));
        }));
    }
    void TearDown() override
    {
        IModePurchaseCatalog::Current() = keptCatalog;
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        GameWorld::TearDown();
    }
    Player& player() { return *model->player; }
};

TEST_F(ModePurchaseWorld, AnUnknownEntryOrCatalogueEntryIsLoggedAndTakesNothing)
{
    // Now "nowhere" is missing from the runs, while "cave" has a run but no catalogue count, so
    // the two calls below fail at different lookups. "lake" is in both, so neither list is empty.
    catalog->counts.Clear();
    catalog->counts.Set("lake", 1);
    player().modeState.runs.Set("lake", std::make_shared<ModeRunRecord>());
    ScriptLogCapture log;
    ModeOps::Purchase(&player(), "nowhere", 1, 10);
    ModeOps::Purchase(&player(), "cave", 1, 10);
    EXPECT_EQ(MessagesWith(log, "no entry nowhere").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "no entry cave").size(), 1u);
    EXPECT_TRUE(events.empty()) << "no currency change and no event";
    EXPECT_EQ(player().GetCurrency(kModePurchaseGems), 100);
    EXPECT_TRUE(player().rewards.empty());
    EXPECT_TRUE(catalog->calls.empty());
}

// A count or price no screen offers would pay gems back (a negative or NaN price) or queue
// rewards without end: refused before anything is looked up, taken or raised.
TEST_F(ModePurchaseWorld, ACountOrPriceOutOfRangeIsRefusedAndTakesNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The cases lie just outside the limits and far beyond them. NaN needs a check of its own
    // kind, because every ordered comparison with it is false: neither "below zero" nor "above the
    // gems" would catch it. The largest count comes with a price of 0, so there the count alone
    // must cause the refusal.
    const std::pair<int32_t, double> cases[] = {{0, 10}, {-1, 10}, {ModePurchase::kMaxUnits + 1, 10}, {INT32_MAX, 0}, {1, -10}, {1, nan}, {1, inf}, {1, -inf}};
    for (const auto& [count, price] : cases)
    {
        // A new capture for each case, so the single expected message can't come from an earlier
        // one.
        ScriptLogCapture log;
        ModeOps::Purchase(&player(), "cave", count, price);
        EXPECT_EQ(MessagesWith(log, "is no purchase; nothing is taken").size(), 1u) << count << " for " << price;
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(player().GetCurrency(kModePurchaseGems), 100);
    EXPECT_TRUE(player().rewards.empty());
    EXPECT_TRUE(catalog->calls.empty());
    EXPECT_EQ(catalog->counts.Get("cave"), 3);
}

TEST_F(ModePurchaseWorld, APriceAboveTheGemsIsAnnouncedWithoutBuyingAndAPurchaseOfTwoQueuesTwoRewards)
{
    ScriptLogCapture log;
    // MoveNext returns false on the first call: the operation ends within one step and leaves
    // nothing to wait for.
    EXPECT_FALSE(PurchaseModeEntryOp(model->player, "cave", 1, 101).Run()->MoveNext());
    EXPECT_EQ(MessagesWith(log, "more than the player's gems").size(), 1u);
    // The bought event is raised although no gems move and no reward is queued, so a listener
    // can't take it as proof of a purchase.
    EXPECT_EQ(events, std::vector<std::string>{"127 cave 1 101"});
    EXPECT_EQ(player().GetCurrency(kModePurchaseGems), 100);
    EXPECT_TRUE(player().rewards.empty());
    EXPECT_TRUE(catalog->calls.empty());

    events.clear();
    // The price covers both units together: 100 - 40 leaves 60, not 20.
    ModeOps::Purchase(&player(), "cave", 2, 40);
    // The gems are taken before the purchase is announced, so a listener to the second event
    // already sees the new balance.
    EXPECT_EQ(events, (std::vector<std::string>{"37 2 -40", "127 cave 2 40"}));
    EXPECT_EQ(player().GetCurrency(kModePurchaseGems), 60);
    EXPECT_EQ(catalog->calls, (std::vector<std::string>{"track cave 2 3", "report 2 40"})) << "tracked with the count before the purchase";
    EXPECT_EQ(catalog->counts.Get("cave"), 5);
    ASSERT_EQ(player().rewards.size(), 2u);
    for (const std::shared_ptr<Reward>& reward : player().rewards)
    {
        EXPECT_EQ(reward->type, ModePurchase::kRewardType);
        EXPECT_EQ(reward->origin, ModePurchase::kRewardOrigin);
        ASSERT_TRUE(reward->originRef.IsString());
        EXPECT_EQ(reward->originRef.AsString(), "profile");
        ASSERT_TRUE(reward->modifierChoice);
        // Both choices get 3, the count before the purchase, and not 3 and 4 or the final 5.
        EXPECT_EQ(reward->modifierChoice->level, 3) << "a choice built for the current count";
    }
    // Compares the pointers: the two choices have equal levels but must not be one shared object.
    EXPECT_NE(player().rewards[0]->modifierChoice, player().rewards[1]->modifierChoice) << "each unit its own choice";

    // Without the tracking switch nothing is tracked; the purchase is still reported.
    catalog->tracking = false;
    catalog->calls.clear();
    // Exactly the 60 gems left over from the purchase above; only a price greater than the balance
    // is turned away.
    ModeOps::Purchase(&player(), "cave", 1, 60);
    EXPECT_EQ(catalog->calls, std::vector<std::string>{"report 1 60"});
    EXPECT_EQ(player().GetCurrency(kModePurchaseGems), 0) << "a price equal to the gems is paid";
}
} // namespace
} // namespace Game::test
