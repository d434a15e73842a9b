// Flying icons: a flight's shares and arrivals, its arc and rotation, the presets'
// copies and currency keys, the HUD's icon count, and the coin counter that shows
// what has landed while the model already holds the whole gain.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Hud/Hud/FlyingIcons.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/Hud/HudPorts.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using Hud::FlyingIconLayer;
using OrvanEngine::Ref;
using OrvanEngine::Vector2;

// One call of the arrival callback: how many icons landed in that call, how many the flight has,
// and the coins those landings carry. A flight whose icons land in different frames leaves several
// records, so tests add up now to count the icons landed.
struct Arrival
{
    int32_t now, count;
    bool alternate;
    double amount;
};

// Puts a bare icon layer under test, with time moved only by the tests' own Advance calls. The
// arrivals list is filled by the callback from Record, so it holds only flights started through
// this fixture's Launch; flights a HUD starts on the same layer report elsewhere.
struct FlyingIconWorld : GameWorld
{
    Ref<FlyingIconLayer> layer;
    std::vector<Arrival> arrivals;
    void SetUp() override
    {
        GameWorld::SetUp();
        layer = OrvanEngine::New<OrvanEngine::GameObject>("Icons")->AddComponent<FlyingIconLayer>();
        layer->Initialize(nullptr);
    }
    // The callback captures this fixture, so a flight that holds it must not be advanced once the
    // fixture is gone. Records pile up across launches; a test that runs several cases clears the
    // list between them.
    Hud::FlyingIconArrived Record()
    {
        return [this](int32_t now, int32_t count, bool alternate, double amount) { arrivals.push_back({now, count, alternate, amount}); };
    }
    // The default durations are a range with equal ends, so the icons of one flight take 0.5 s
    // each and land in the same frame. Pass a real range, such as 0.2 to 1.0, to spread the
    // landings over several frames.
    void Launch(int32_t count, double amount, Vector2 start, Vector2 target, float spread, Vector2 durations = Vector2(0.5f, 0.5f))
    {
        layer->Launch({}, nullptr, false, count, true, Record(), -1, OrvanEngine::Color(1, 1, 1, 1), start, target, amount, durations, Vector2(0.5f, 0.5f),
                      spread);
    }
    std::vector<double> Landed() const
    {
        std::vector<double> amounts;
        for (const Arrival& a : arrivals)
            amounts.push_back(a.amount);
        return amounts;
    }
};

TEST_F(FlyingIconWorld, AFlightsSharesCarryTheWholeAmountAndArriveOncePerFrame)
{
    // The count asked for and the icons that really fly are kept apart, since the layer caps one
    // and floors the other: 60 becomes 48, and -3 becomes 0.
    struct Case
    {
        const char* name;
        int32_t count;
        double amount;
        int32_t icons;
        std::vector<double> shares;
    };
    // Each icon but the last carries the whole part of amount / icons and the last takes what is
    // left, so the sum stays exact. 10 over 3 gives 3, 3 and 10 - 6 = 4; 5.5 over 2 gives 2 and
    // 3.5; 96 over the capped 48 gives 2 each.
    const Case cases[] = {
        {"10 over 3 icons", 3, 10, 3, {3, 3, 4}},
        {"a part coin goes with the last icon", 2, 5.5, 2, {2, 3.5}},
        {"above 48 icons: 48 carry it all", 60, 96, 48, std::vector<double>(48, 2)},
        {"a negative count flies none", -3, 10, 0, {}},
    };
    for (const Case& c : cases)
    {
        // The cases share one layer and one list, so each must start with no records and, as the
        // next assertion on the active count demands, with the flight before it gone.
        arrivals.clear();
        Launch(c.count, c.amount, Vector2(0, 0), Vector2(100, 0), 0);
        // Holds for the negative count too: a flight without icons is still taken in as active,
        // and leaves on a later Advance.
        ASSERT_EQ(layer->get_ActiveCount(), 1) << c.name;
        // A copy of the shared pointer rather than a look into the list keeps the record readable
        // after the layer has dropped the flight.
        const std::shared_ptr<FlyingIconBatch> flight = layer->get_Flights().back();
        EXPECT_EQ(flight->count, c.icons) << c.name;
        EXPECT_EQ(flight->amounts, c.shares) << c.name;
        // A flight with no icons must hold back nothing. If its 10 stayed pending, no landing
        // would ever release it and a counter that subtracts the pending amount would stay short.
        EXPECT_DOUBLE_EQ(layer->get_PendingAmount(), c.icons > 0 ? c.amount : 0.0) << c.name;
        // Half of the 0.5 s each icon takes; the next step brings the time to 0.55 s, past the end
        // for the whole flight.
        layer->Advance(0.25f);
        EXPECT_TRUE(arrivals.empty()) << c.name << ": nothing lands half way";
        layer->Advance(0.3f);
        EXPECT_FALSE(layer->IsBusy()) << c.name;
        if (c.icons == 0)
            EXPECT_TRUE(arrivals.empty()) << c.name << ": a flight without icons ends without telling";
        else
        {
            // Every icon landed in the same frame: one call with all of them.
            ASSERT_EQ(arrivals.size(), 1u) << c.name;
            EXPECT_EQ(arrivals[0].now, c.icons);
            EXPECT_EQ(arrivals[0].count, c.icons);
            EXPECT_TRUE(arrivals[0].alternate);
            EXPECT_DOUBLE_EQ(arrivals[0].amount, c.amount) << c.name;
        }
    }
}

TEST_F(FlyingIconWorld, IconsLandInTheOrderOfTheirTimesAndClearedAmountsStillLandAsNothing)
{
    // 10 over 3 icons again, shares 3, 3 and 4, but with durations drawn between 0.2 and 1.0 s so
    // that the landings fall apart.
    Launch(3, 10, Vector2(0, 0), Vector2(100, 0), 0, Vector2(0.2f, 1.0f));
    const std::shared_ptr<FlyingIconBatch> flight = layer->get_Flights().back();
    // Both start outside the range of durations, the low one above 1.0 and the high one below 0.2,
    // so the first slot read replaces them.
    float first = 2, last = 0;
    for (int32_t i = 0; i < 3; ++i)
    {
        first = std::min(first, flight->Slot(i).duration);
        last = std::max(last, flight->Slot(i).duration);
    }
    // The rest of the test needs a moment when one icon is down and others still fly. Equal
    // durations would land the three together and prove nothing about the order.
    ASSERT_LT(first, last);
    layer->Advance(first + 0.001f);
    ASSERT_FALSE(arrivals.empty());
    // Shares are handed out in order of landing and not by slot. Were they tied to slots, the icon
    // that happens to be quickest could bring the 4 that belongs to the last one.
    EXPECT_EQ(arrivals[0].amount, 3.0) << "the first share, whichever icon lands";
    // Takes the value from the icons still in the air without ending their flight, which is what
    // lets a counter jump to the model while the icons finish their way.
    layer->ClearPendingAmounts();
    EXPECT_EQ(layer->get_PendingAmount(), 0.0);
    layer->Advance(1.0f);
    EXPECT_FALSE(layer->IsBusy());
    // Counts icons and not calls, since one call can carry several: here the first call brings one
    // icon and the second the other two.
    int32_t landed = 0;
    for (const Arrival& a : arrivals)
        landed += a.now;
    EXPECT_EQ(landed, 3) << "the cleared icons still fly and land";
    EXPECT_EQ(arrivals.back().amount, 0.0);
}

TEST_F(FlyingIconWorld, TheArcBendsByTheSpreadAndALoneIconIsNotTurned)
{
    // Spread 0, or start equal to target: a straight line, the middle point half way by the easing.
    Launch(4, 4, Vector2(0, 0), Vector2(100, 50), 0);
    // The spread is wide here, but start and target are the same point, so there is no line to
    // bend away from and the arc must come out as zero, not as NaN.
    Launch(4, 4, Vector2(30, 30), Vector2(30, 30), 300);
    for (const auto& flight : layer->get_Flights())
        for (int32_t i = 0; i < flight->count; ++i)
        {
            EXPECT_EQ(flight->Slot(i).arcX, 0.0f);
            EXPECT_EQ(flight->Slot(i).arcY, 0.0f);
        }
    // A wide spread bends off the line, at most by the spread scaled to the screen's width.
    Launch(6, 6, Vector2(0, 0), Vector2(0, 100), 300);
    // The spread is given for a screen of the reference width and grows with the real one, so the
    // limit is worked out the same way from the current screen.
    const float most = 300.0f * OrvanEngine::Screen::get_width() / FlyingIconLayer::kReferenceWidth;
    const auto& bent = layer->get_Flights().back();
    // The limits below would also pass if no icon bent at all, so at least one of the six has to
    // leave the line by more than one unit.
    bool off = false;
    for (int32_t i = 0; i < bent->count; ++i)
    {
        // The flight runs straight up from (0, 0) to (0, 100), which makes x the sideways part of
        // the bend and y the part along the line.
        const Vector2 arc(bent->Slot(i).arcX, bent->Slot(i).arcY);
        // Across an upward line the bend is sideways, within the spread; its second part within the first's size.
        EXPECT_LE(std::fabs(arc.x), most + 1e-3f);
        EXPECT_LE(std::fabs(arc.y), std::fabs(arc.x) + 1e-3f);
        off = off || std::fabs(arc.x) > 1.0f;
    }
    EXPECT_TRUE(off);
    layer->ClearPendingAmounts();
    layer->Advance(2.0f);
    Launch(1, 1, Vector2(0, 0), Vector2(100, 0), 300);
    const auto& lone = layer->get_Flights().back();
    // The identity rotation is the rule for a flight of one icon, checked with a wide spread so
    // that the bend itself cannot be the reason for it.
    EXPECT_EQ(lone->Slot(0).transform->get_localRotation(), OrvanEngine::Quaternion::get_identity());
    // Half way in time, the icon is at the eased point plus the whole bend.
    lone->Slot(0).elapsed = lone->Slot(0).duration * 0.5f;
    // PointAt works from the slot's elapsed time and duration alone, so setting elapsed by hand is
    // enough and the layer need not be advanced.
    const Vector2 at = FlyingIconLayer::PointAt(lone->Slot(0), lone->easing);
    // At half the time the easing has covered 0.5 * 0.5 * 0.5 = 0.125 of the way, which is x =
    // 12.5 of 100, and the bend is added in full. Start and target share y = 0, so only the bend
    // is left in y.
    EXPECT_NEAR(at.x, 100.0f * 0.5f * 0.5f * 0.5f + lone->Slot(0).arcX, 1e-3f);
    EXPECT_NEAR(at.y, lone->Slot(0).arcY, 1e-3f);
}

TEST_F(FlyingIconWorld, FlightsDrawNothingFromTheEnginesRandomState)
{
    OrvanEngine::Random::InitState(2);
    // The first value the engine gives after seed 2, with no flight in between. The same seed is
    // set again below because reading this value moves the state on.
    const float expected = [] {
        OrvanEngine::Random::InitState(2);
        return OrvanEngine::Random::get_value();
    }();
    OrvanEngine::Random::InitState(2);
    // A full flight of 48 with a spread and a range of durations uses each random choice these
    // launches have, so a draw from the engine's generator would shift the value read at the end.
    // Gameplay that relies on a seed must not change because icons flew.
    Launch(48, 480, Vector2(0, 0), Vector2(500, 500), 300, Vector2(0.4f, 0.9f));
    layer->Advance(1.0f);
    EXPECT_EQ(OrvanEngine::Random::get_value(), expected);
}

TEST_F(FlyingIconWorld, PresetKeysFollowTheCurrencyAndAnyOtherKindIsRefusedByName)
{
    struct Case
    {
        int32_t kind, key;
    };
    // The keys do not run in step with the kinds: 2 and 3 are crossed over, so kind - 1 would send
    // two currencies to each other's preset.
    for (const Case& c : {Case{1, 0}, Case{2, 2}, Case{3, 1}, Case{4, 3}})
        EXPECT_EQ(Hud::FlyingIconPresets::KeyForCurrency(c.kind), c.key) << c.kind;
    // 0 and 5 lie directly outside the known kinds 1 to 4, and -1 stands for negative values. None
    // may fall back to some other currency's preset.
    for (int32_t kind : {0, 5, -1})
    {
        try
        {
            // A call that returns reaches the failure on the next line; an exception of another
            // type is not caught here and fails the test as well.
            Hud::FlyingIconPresets::KeyForCurrency(kind);
            ADD_FAILURE() << kind << " has no preset";
        }
        catch (const OrvanEngine::ArgumentException& e)
        {
            // The message is searched and not compared whole, so it may go on after the prefix,
            // for instance to name the kind.
            EXPECT_NE(std::string(e.what()).find(Hud::FlyingIconPresets::kUnknownCurrencyPrefix), std::string::npos) << e.what();
        }
    }
}

TEST_F(FlyingIconWorld, APresetWithoutATargetFliesNothingAndACopyTakesTheLaunchsValues)
{
    Hud::FlyingIconPresets presets;
    // No preset has been given a target yet, so Create answers null. Callers have to check for
    // that before they launch.
    EXPECT_EQ(presets.Create(0, false, nullptr, 5, 1, 2, -1), nullptr);
    EXPECT_EQ(presets.Create(13, false, nullptr, 5, 1, 2, -1), nullptr);
    const Ref<OrvanEngine::Transform> target = OrvanEngine::New<OrvanEngine::GameObject>("Target")->get_transform();
    target->set_position(OrvanEngine::Vector3(40, 60, 0));
    // The target is set on the stored preset, not on a copy, so both later Create calls for key 0
    // find it.
    presets.At(0).target = target;
    // The launch gives the layer, amount, start point and spread, while the target's position is
    // read from its transform at this moment. The smallest count and the duration checked below
    // are not passed in and come from the stored preset.
    const std::unique_ptr<Hud::FlyingIconPreset> copy = presets.Create(0, true, nullptr, 7, 10, 20, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->amount, 7);
    EXPECT_EQ(copy->startX, 10);
    EXPECT_EQ(copy->startY, 20);
    EXPECT_TRUE(copy->alternateLayer);
    EXPECT_EQ(copy->spread, 0.0f);
    EXPECT_EQ(copy->targetX, 40);
    EXPECT_EQ(copy->targetY, 60);
    EXPECT_EQ(copy->minCount, 3);
    EXPECT_FLOAT_EQ(copy->duration, 0.6f);
    // The copy is taken when it is made: a target that moves later does not move it.
    target->set_position(OrvanEngine::Vector3(1, 1, 0));
    EXPECT_EQ(copy->targetX, 40);
    // A new copy reads the transform again and gets the moved x of 1, while the earlier copy keeps
    // its 40.
    EXPECT_EQ(presets.Create(0, false, nullptr, 7, 10, 20, -1)->targetX, 1);
}

TEST(FlyingIconCount, FollowsTheAmountTheCapTheMinimumAndTheDevice)
{
    struct Case
    {
        const char* name;
        double amount;
        bool exact;
        int32_t minCount;
        bool blocking;
        // In these cases tier 3 leaves the count as it is, 2 takes three quarters and 1 takes
        // half.
        int32_t tier;
        // Equal ends mean the count is fixed; a real range marks the cases where the jitter plays
        // a part.
        int32_t low, high;   // the count is in [low, high]
    };
    // Neither may reach a conversion to an integer unchecked: the largest double does not fit one
    // and NaN has no integer value. Both are expected to count like any amount above the cap.
    const double huge = std::numeric_limits<double>::max(), nan = std::numeric_limits<double>::quiet_NaN();
    // The steps come one after another. Blocking with tier 2 takes 8 * 0.75 = 6, then 6 * 0.75 =
    // 4.5, which rounds to the even 4. Tier 1 takes 1 * 0.5 = 0.5, which would round to 0 and is
    // lifted to 1. An amount of 1.7 is below the minimum and gives 3.
    const Case cases[] = {
        {"the amount itself up to the cap", 7, false, 0, false, 3, 7, 7},
        {"above the cap: the cap give or take the jitter", 500, false, 0, false, 3, 6, 13},
        {"exact: the amount, even above the cap", 30, true, 0, false, 3, 30, 30},
        {"raised to the minimum", 1.7, false, 3, false, 3, 3, 3},
        {"blocking and tier 2: three quarters twice, halves to even", 8, false, 0, true, 2, 4, 4},
        {"tier 1: half, at least one", 1, false, 0, false, 1, 1, 1},
        {"the largest amount a save can hold", huge, false, 0, false, 3, 6, 13},
        {"not a number", nan, false, 0, false, 3, 6, 13},
    };
    // A fixed seed makes a failure repeat. The same generator runs through the rounds and cases,
    // so the 20 rounds of a case see different jitter, while a new case put in the middle changes
    // the draws of those after it.
    Hud::IconRandom random(5);
    for (const Case& c : cases)
        for (int round = 0; round < 20; ++round)
        {
            Hud::FlyingIconPreset preset;
            preset.amount = c.amount;
            preset.exactCount = c.exact;
            preset.minCount = c.minCount;
            Hud::IconCountRules rules;
            rules.blocking = c.blocking;
            rules.deviceTier = c.tier;
            const int32_t n = Hud::FlightIconCount(preset, rules, random);
            EXPECT_GE(n, c.low) << c.name;
            EXPECT_LE(n, c.high) << c.name;
        }
    // One icon gets its duration with no range. With more icons the range runs from 0.8 to 1.4
    // times the duration, and that difference is what makes them land one after another.
    EXPECT_EQ(Hud::FlightDurations(0.6f, 1), Vector2(0.6f, 0.6f));
    EXPECT_EQ(Hud::FlightDurations(1.0f, 2), Vector2(0.8f, 1.4f));
    // A spread above zero is used as given. Zero asks for one picked by the number of icons: 32 to
    // 52 for a single icon, 140 to 640 for ten.
    EXPECT_EQ(Hud::FlightSpread(25.0f, 4, random), 25.0f);
    const float one = Hud::FlightSpread(0, 1, random), many = Hud::FlightSpread(0, 10, random);
    EXPECT_TRUE(one >= 32.0f && one <= 52.0f) << one;
    EXPECT_TRUE(many >= 140.0f && many <= 640.0f) << many;
}

// Adds a player, a HUD and two currency counters on top of the bare layer. The HUD flies its icons
// on the fixture's own layer, so a test can look at the flights and land them with Advance while
// the HUD's callbacks move the counters.
struct HudCoinWorld : FlyingIconWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<Hud::HudController> hud;
    Ref<Hud::CurrencyCounter> counter;
    Ref<Hud::CurrencyCounter> gems;
    // The ports are state shared by the whole process, so they are copied before the HUD is set up
    // and written back in TearDown; otherwise the next test would start with this HUD's ports.
    ModePorts keptPorts;
    void SetUp() override
    {
        FlyingIconWorld::SetUp();
        keptPorts = ModePorts::Current();
        // The test world has no device generation to read a tier from.
        AppSettings::TierOverride = 3;
        ServiceRegistry::set_Game(model);
        model->player = std::make_shared<Player>();
        // The 100 coins are in the model before the HUD exists, and the tests below count up from
        // them.
        model->player->SetCurrency(CurrencyKind::Coins, 100);
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Hud");
        const Ref<OrvanEngine::GameObject> coins = OrvanEngine::New<OrvanEngine::GameObject>("Coins");
        // The HUD is handed neither counter by name. Both are children of its object before
        // Initialize is called.
        coins->get_transform()->SetParent(go->get_transform(), false);
        counter = coins->AddComponent<Hud::CurrencyCounter>();
        counter->Target = coins->get_transform();
        // The coin flights' end points are checked against this position, x = 50 and y = 600.
        coins->get_transform()->set_position(OrvanEngine::Vector3(50, 600, 0));
        const Ref<OrvanEngine::GameObject> gemObject = OrvanEngine::New<OrvanEngine::GameObject>("Gems");
        gemObject->get_transform()->SetParent(go->get_transform(), false);
        gems = gemObject->AddComponent<Hud::CurrencyCounter>();
        // The coin counter above leaves its kind unset and still counts coins, so a counter for
        // another currency has to name its own.
        gems->Kind = static_cast<int32_t>(CurrencyKind::Gems);
        gems->Target = gemObject->get_transform();
        model->player->SetCurrency(CurrencyKind::Gems, 10);
        hud = go->AddComponent<Hud::HudController>();
        hud->Counters = go->AddComponent<Hud::HudElementDirectory>();
        hud->IconLayer = layer;
        // Comes last, once the player, the counters, the element directory and the icon layer are
        // in place for it.
        hud->Initialize(nullptr);
    }
    void TearDown() override
    {
        // The HUD's traces in shared state go first: the game service, the ports, the tier and the
        // two static ways in to the HUD. Left set, they would lead the next test to a HUD from a
        // world that has ended.
        ServiceRegistry::set_Game(nullptr);
        ModePorts::Current() = keptPorts;
        AppSettings::TierOverride = 0;
        HudAbilityReset::Hud() = nullptr;
        CeremonyMenu::Hud() = nullptr;
        FlyingIconWorld::TearDown();
    }
};

// The set-up HUD is the ceremony's and the claims' way in: a granted reward's coins fly by the coin
// flight from the window's point, with a pause after them, and the counter reaches the model as they
// land; a card's or an item's icon flies to the shop button and lands once; a kind the HUD has no
// element for flies nothing, and says so.
TEST_F(HudCoinWorld, TheCeremonysFlightsLandOnTheCountersAndTheShopButton)
{
    const std::shared_ptr<ICeremonyHud> port = CeremonyMenu::Hud();
    ASSERT_TRUE(port) << "published by the set-up";
    EXPECT_TRUE(port->IsReady());
    // The routine's pause is counted in unscaled time, so this fixes how many frames it takes.
    TestDevice::UnscaledDeltaTime() = 0.05f;
    const Ref<OrvanEngine::GameObject> shop = OrvanEngine::New<OrvanEngine::GameObject>("Shop");
    hud->ShopButton = shop->AddComponent<OrvanEngine::UI::Button>();
    shop->get_transform()->set_position(OrvanEngine::Vector3(500, 900, 0));
    // The model gets the gain before the icons fly, 100 + 60, as the counter shows the model less
    // what is still in the air.
    model->player->SetCurrency(CurrencyKind::Coins, 160);
    auto reward = std::make_shared<Reward>();
    // One share gives one icon, which is what the log line checked below reports.
    reward->kind1Shares = {60};
    ScriptLogCapture log;
    OrvanEngine::Enumerator flight = port->FlyRewardsRoutine({reward}, true, true, 320, 500);
    ASSERT_TRUE(flight);
    // The first step both launches the coins and begins the pause, so the flight can be looked at
    // right after it.
    ASSERT_TRUE(flight->MoveNext()) << "a pause after the coins";
    ASSERT_TRUE(layer->IsBusy());
    EXPECT_NEAR(layer->get_Flights().back()->Slot(0).endX, 50.0f, 1e-3f) << "to the coin counter";
    // Starts at 1 for the step already taken above. The limit of 100 ends the loop with a failed
    // count instead of a hang if the routine does not finish.
    int32_t steps = 1;
    while (steps < 100 && flight->MoveNext())
        ++steps;
    EXPECT_EQ(steps, 3) << "0.15 s at 0.05 s a frame";
    layer->Advance(2.0f);
    EXPECT_EQ(counter->get_Text(), "160");
    EXPECT_EQ(MessagesWith(log, "HUD: the ceremony's reward flies as 1 icons from 320.0 500.0").size(), 1u);

    const Ref<OrvanEngine::Sprite> card = OrvanEngine::scripttest::MakeTestSprite({});
    struct Case
    {
        int32_t kind;
        bool flies;
    };
    for (const Case c : {Case{7, true}, Case{4, true}, Case{9, false}, Case{3, false}})
    {
        SCOPED_TRACE(c.kind);
        // The HUD's arrival count runs on through the test, so each case compares with its own
        // starting value.
        const int32_t before = hud->get_IconArrivals();
        port->FlyIcon(c.kind, 1, card, 1.0, 300, 400, 0);
        // Also relies on the case before having landed: an icon still in the air would make a
        // refused kind look as if it flew.
        ASSERT_EQ(layer->IsBusy(), c.flies);
        if (c.flies)
        {
            const auto icon = layer->get_Flights().back();
            EXPECT_EQ(icon->count, 1);
            EXPECT_NEAR(icon->Slot(0).endX, 500.0f, 1e-3f);
            EXPECT_NEAR(icon->Slot(0).endY, 900.0f, 1e-3f);
        }
        layer->Advance(2.0f);
        EXPECT_EQ(hud->get_IconArrivals() - before, c.flies ? 1 : 0);
    }
    // One line each for kinds 9 and 3, the two cases that fly nothing.
    EXPECT_EQ(MessagesWith(log, "no element of that kind").size(), 2u);
    EXPECT_EQ(counter->get_Text(), "160") << "a card's flight counts no coins";
}

TEST_F(HudCoinWorld, TheCoinCounterCountsWhatHasLandedAndTheModelOnceAllHave)
{
    // A change of zero coins with nothing in the air simply makes the counter read the model,
    // which gives the starting text.
    hud->OnCurrencyChanged(model->player.get(), CurrencyKind::Coins, 0, false, "", {}, 0);
    EXPECT_EQ(counter->get_Text(), "100");
    model->player->SetCurrency(CurrencyKind::Coins, 112);
    hud->FlyGain(1, 12, Vector2(300, 200));
    ASSERT_TRUE(layer->IsBusy());
    const auto flight = layer->get_Flights().back();
    // The partial landing below needs more than one icon.
    EXPECT_GE(flight->count, 3);
    EXPECT_NEAR(flight->Slot(0).endX, 50.0f, 1e-3f);
    EXPECT_NEAR(flight->Slot(0).endY, 600.0f, 1e-3f);
    // The event comes while the 12 coins fly: the model holds 112, 12 are pending, and the counter
    // shows 112 - 12 = 100.
    hud->OnCurrencyChanged(model->player.get(), CurrencyKind::Coins, 12, true, "kill", {}, 12);
    EXPECT_EQ(counter->get_Text(), "100") << "the coins in the air are not counted yet";
    float first = 10, last = 0;
    for (int32_t i = 0; i < flight->count; ++i)
    {
        first = std::min(first, flight->Slot(i).duration);
        last = std::max(last, flight->Slot(i).duration);
    }
    ASSERT_LT(first, last);
    // Lands the quickest icon and leaves the slowest in the air. With 8 icons, for example, the
    // shares would be seven of 1 and a last one of 5, so the first landing would read 101.
    layer->Advance(first + 0.001f);
    ASSERT_GT(flight->arrivedCount, 0);
    ASSERT_LT(flight->arrivedCount, flight->count);
    EXPECT_GT(counter->get_Punches(), 0);
    const double shown = std::stod(counter->get_Text());
    EXPECT_TRUE(shown > 100.0 && shown < 112.0) << shown;
    layer->Advance(1.0f);
    EXPECT_FALSE(layer->IsBusy());
    EXPECT_EQ(counter->get_Text(), "112");
    // The first flight's record, landed and used again by the next flight, is not watched as the first.
    {
        ScriptLogCapture log;
        hud->FlyGain(1, 3, Vector2(300, 200));
        // Compares the pointers: the record is the same object, and this test's own hold on it
        // does not keep the pool from using it again. Whoever remembers a flight by its pointer
        // must therefore let go of it when it lands.
        EXPECT_EQ(layer->get_Flights().back(), flight) << "the pool hands the record out again";
        hud->LateUpdate();
        EXPECT_TRUE(MessagesWith(log, "the first coin flight").empty());
        layer->Advance(2.0f);
    }
    // The counter resets to the model: what is still flying adds nothing when it lands.
    model->player->SetCurrency(CurrencyKind::Coins, 130);
    // 18 coins are in the air when the floor is left. The counter goes straight to 130 and stays
    // there; if the landing icons still counted, it would climb to 148.
    hud->FlyGain(1, 18, Vector2(300, 200));
    hud->OnGameFloorExited(nullptr);
    EXPECT_EQ(counter->get_Text(), "130");
    layer->Advance(2.0f);
    EXPECT_EQ(counter->get_Text(), "130");
    // A save's largest amount reads as the unlimited text.
    model->player->SetCurrency(CurrencyKind::Coins, std::numeric_limits<double>::max());
    hud->OnCurrencyChanged(model->player.get(), CurrencyKind::Coins, 0, false, "", {}, 0);
    EXPECT_EQ(counter->get_Text(), Hud::FormatCounter(std::numeric_limits<double>::infinity()));
}

TEST_F(HudCoinWorld, TheCounterIsWrittenOnceABatchHasLandedAndTheFirstFlightsWatchCarriesItMeanwhile)
{
    hud->OnCurrencyChanged(model->player.get(), CurrencyKind::Coins, 0, false, "", {}, 0);
    // The capture starts after the opening read, so that read's own line is not among those
    // counted below.
    ScriptLogCapture log;
    // Two kills' coins in the air at once land over several frames: one batch.
    model->player->SetCurrency(CurrencyKind::Coins, 124);
    hud->FlyGain(1, 12, Vector2(300, 200));
    hud->FlyGain(1, 12, Vector2(400, 200));
    hud->OnCurrencyChanged(model->player.get(), CurrencyKind::Coins, 24, true, "kill", {}, 24);
    EXPECT_TRUE(MessagesWith(log, "HUD: coin counter reads").empty()) << "nothing has landed";
    std::vector<std::string> shownWhileLanding;
    // The limit of 200 steps of 0.02 s allows 4 s, so a flight that does not end fails the
    // assertion after the loop instead of hanging the test.
    for (int32_t frame = 0; frame < 200 && layer->IsBusy(); ++frame)
    {
        layer->Advance(0.02f);
        hud->LateUpdate();
        // The step that lands the last coin also writes the line, so only steps with coins still
        // in the air are held to silence.
        if (layer->IsBusy())
        {
            shownWhileLanding.push_back(counter->get_Text());
            EXPECT_TRUE(MessagesWith(log, "HUD: coin counter reads").empty()) << "written while coins land, at step " << frame;
        }
    }
    ASSERT_FALSE(layer->IsBusy());
    ASSERT_FALSE(shownWhileLanding.empty());
    EXPECT_NE(shownWhileLanding.front(), shownWhileLanding.back()) << "the counter counts while the coins land";
    std::vector<std::string> lines = MessagesWith(log, "HUD: coin counter reads");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("coin counter reads 124, 0.0000 in the air, 124.0000 in all, at frame "), std::string::npos) << lines[0];
    // Meanwhile the first flight's watch says what the counter read, with the coins still in the air.
    const std::vector<std::string> watch = MessagesWith(log, "HUD: the first coin flight at frame ");
    ASSERT_FALSE(watch.empty());
    EXPECT_NE(watch.front().find("; coin counter reads 100, 24.0000 in the air, 124.0000 in all"), std::string::npos) << watch.front();
    // A change with nothing in the air is written at once, and the same reading again is not.
    model->player->SetCurrency(CurrencyKind::Coins, 104);
    // The spend takes 124 down to 104 and is written at once. The call after it changes nothing,
    // so two lines stand in total and not three.
    hud->OnCurrencyChanged(model->player.get(), CurrencyKind::Coins, -20, false, "", {}, -20);
    hud->OnCurrencyChanged(model->player.get(), CurrencyKind::Coins, 0, false, "", {}, 0);
    lines = MessagesWith(log, "HUD: coin counter reads");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("coin counter reads 104, 0.0000 in the air, 104.0000 in all"), std::string::npos) << lines[1];
}

TEST_F(HudCoinWorld, ThePanelsOtherCountersShowTheModelAtOncePunchedOnAGainAndLoggedOnceAChange)
{
    ScriptLogCapture log;
    // Leaving a floor makes the counters read the model, which is the first of the five lines
    // counted at the end. It is no gain, so the counter is not punched.
    hud->OnGameFloorExited(nullptr);
    EXPECT_EQ(gems->get_Text(), "10");
    EXPECT_EQ(gems->get_Punches(), 0);
    struct Case
    {
        double model, applied;
        const char* shown;
        // The running total since the test began, not the punches of this one case.
        int32_t punches;   // after the change
    };
    // Whether to punch is decided by the applied change and not by the two amounts. That is why
    // NaN, which compares as not greater than zero, gives none although the text moves to 40.
    const Case cases[] = {
        {35, 25, "35", 1},   // a gain: shown at once (gems do not fly), punched
        {35, 0, "35", 1},    // the same again: no punch, no line
        {30, -5, "30", 1},   // a spend: no punch
        {std::numeric_limits<double>::max(), 1, nullptr, 2},   // a save's largest amount: the unlimited text
        {40, std::numeric_limits<double>::quiet_NaN(), "40", 2},   // a NaN change: no punch
    };
    for (const Case& c : cases)
    {
        model->player->SetCurrency(CurrencyKind::Gems, c.model);
        hud->OnCurrencyChanged(model->player.get(), CurrencyKind::Gems, c.applied, false, "", {}, c.applied);
        EXPECT_EQ(gems->get_Text(), c.shown ? std::string(c.shown) : Hud::FormatCounter(std::numeric_limits<double>::infinity())) << c.model;
        EXPECT_EQ(gems->get_Punches(), c.punches) << c.model;
    }
    EXPECT_EQ(counter->get_Text(), "100") << "the coins' counter is not touched by the gems";
    const std::vector<std::string> lines = MessagesWith(log, "HUD: currency panel: ");
    // The opening 10, then 35, 30, the unlimited text and 40. The repeated 35 adds no line.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("HUD: currency panel: Gems reads 10, at frame "), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("HUD: currency panel: Gems reads 35, at frame "), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("Gems reads 30, "), std::string::npos) << lines[2];
    EXPECT_NE(lines[4].find("Gems reads 40, "), std::string::npos) << lines[4];
}

TEST_F(HudCoinWorld, ACountsRewardShowsOnTheBannerAndItsCoinsLeaveFromTheBannerNotFromTheKill)
{
    // The HUD shows itself on Update once there is a floor in its fight phase and a player with a
    // character, and the banner needs a HUD that is shown.
    model->currentFloor = std::make_shared<FloorState>();
    model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Fight);
    model->currentFloor->floorNumber = 1;
    model->player->characters.push_back(std::make_shared<Character>());
    hud->Update();
    ASSERT_TRUE(hud->get_IsShown());
    const Ref<OrvanEngine::GameObject> bannerObject = OrvanEngine::New<OrvanEngine::GameObject>("CountBanner");
    bannerObject->get_transform()->SetParent(hud->get_transform(), false);
    bannerObject->get_transform()->set_position(OrvanEngine::Vector3(640, 400, 0));
    const Ref<Hud::CountBanner> banner = bannerObject->AddComponent<Hud::CountBanner>();
    const Ref<OrvanEngine::GameObject> amountObject = OrvanEngine::New<OrvanEngine::GameObject>("Amount");
    amountObject->get_transform()->SetParent(bannerObject->get_transform(), false);
    banner->Amount = amountObject->AddComponent<OrvanEngine::UI::Text>();
    // Called by hand after the amount's text is attached.
    banner->Awake();
    hud->Counts = banner;
    // The count's payment (event 37, meant to fly), then the count's event.
    model->player->SetCurrency(CurrencyKind::Coins, 130);
    // The payment is only set waiting by this event. The count's event right after it picks the 30
    // coins up and sends them from the banner; without it they would leave at the frame's end like
    // a kill's.
    hud->OnCurrencyChanged(model->player.get(), CurrencyKind::Coins, 30, true, "payment", {}, 30);
    hud->OnCountRewarded(model->player.get(), 4, 30);
    EXPECT_EQ(banner->get_Count(), 4);
    EXPECT_EQ(banner->Amount->get_text()->ToUTF8(), "30");
    ASSERT_EQ(layer->get_Flights().size(), 1u);
    const auto flight = layer->get_Flights().back();
    EXPECT_NEAR(flight->Slot(0).startX, 640.0f, 1e-3f);
    EXPECT_NEAR(flight->Slot(0).startY, 400.0f, 1e-3f);
    EXPECT_NEAR(layer->get_PendingAmount(), 30.0, 1e-9);
    // The frame's end sends whatever is still waiting. Coins the banner has taken must be gone
    // from there, or the 30 would fly twice.
    hud->LateUpdate();
    EXPECT_EQ(layer->get_Flights().size(), 1u) << "the payment flies once";
    // A show by the developer keys pays nothing and leaves a kill's coins to leave from the kill.
    model->player->SetCurrency(CurrencyKind::Coins, 142);
    hud->OnCurrencyChanged(model->player.get(), CurrencyKind::Coins, 12, true, "kill", {}, 12);
    // The 99 is shown but belongs to no payment, so it must neither fly nor take the kill's 12
    // waiting coins with it.
    hud->ShowCountBanner(5, 99, false);
    EXPECT_EQ(banner->get_Count(), 5);
    EXPECT_EQ(layer->get_Flights().size(), 1u);
    hud->LateUpdate();
    ASSERT_EQ(layer->get_Flights().size(), 2u);
    // The banner's 30, not yet landed, and the kill's 12.
    EXPECT_NEAR(layer->get_PendingAmount(), 42.0, 1e-9);
    layer->Advance(5.0f);
    EXPECT_EQ(counter->get_Text(), "142");
    // A hidden HUD shows no banner.
    hud->OnGameFloorExited(nullptr);
    // Runs the banner's animation out first. An earlier show still playing would make the last
    // check fail for the wrong reason.
    banner->Step(5.0f, 5.0f);
    banner->Step(5.0f, 5.0f);
    banner->Step(5.0f, 5.0f);
    ASSERT_FALSE(banner->get_IsAnimating());
    hud->OnCountRewarded(model->player.get(), 6, 10);
    EXPECT_FALSE(banner->get_IsAnimating());
}

// A sale's coins (event 37 meant to fly, then event 39) leave from the object that sold the item;
// without a live transform they wait for the frame's end like a kill's, and a sale paid in keys has
// no coins waiting, so nothing flies, not even a kill's coins waiting in the same frame.
TEST_F(HudCoinWorld, ASalesCoinsLeaveFromTheSellingObjectsPointAndOnlyWhatTheSaleLeftWaiting)
{
    model->currentFloor = std::make_shared<FloorState>();
    model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Fight);
    model->currentFloor->floorNumber = 1;
    model->player->characters.push_back(std::make_shared<Character>());
    hud->Update();
    ASSERT_TRUE(hud->get_IsShown());
    enum class Source
    {
        None,
        Component,
        Object,
        // The script object is still held by a reference, but the engine object behind it is gone,
        // so its position must not be read.
        Destroyed
    };
    struct Case
    {
        const char* name;
        Source source;
        CurrencyKind paidIn;
        int32_t flights;
        float startX, startY;
        double killCoins = 0;
    };
    // The screen's centre, where coins sent at the frame's end start from in this world.
    const float midX = OrvanEngine::Screen::get_width() * 0.5f, midY = OrvanEngine::Screen::get_height() * 0.5f;
    // A start point of 0, 0 in a case without flights is not compared. In the last case the one
    // flight is the kill's 10 coins at the frame's end, not anything from the sale.
    const Case cases[] = {
        {"the confirm button's transform", Source::Component, CurrencyKind::Coins, 1, 300, 700},
        {"a game object", Source::Object, CurrencyKind::Coins, 1, 300, 700},
        {"no source", Source::None, CurrencyKind::Coins, 1, midX, midY},
        {"a destroyed source", Source::Destroyed, CurrencyKind::Coins, 1, midX, midY},
        {"paid in keys", Source::Component, CurrencyKind::Keys, 0, 0, 0},
        {"paid in keys beside a kill's coins", Source::Component, CurrencyKind::Keys, 1, midX, midY, 10},
    };
    for (const Case& c : cases)
    {
        ScriptLogCapture log;
        const size_t before = layer->get_Flights().size();
        const Ref<OrvanEngine::GameObject> seller = OrvanEngine::New<OrvanEngine::GameObject>("Confirm");
        seller->get_transform()->set_position(OrvanEngine::Vector3(300, 700, 0));
        // Keeps the transform's script object alive past the destruction below, so the pointer
        // handed to the HUD still leads to an object that can be asked whether it lives.
        const Ref<OrvanEngine::Transform> sellerTransform = seller->get_transform();
        OrvanEngine::ScriptObject* source = c.source == Source::Object ? static_cast<OrvanEngine::ScriptObject*>(seller.Get())
                                            : c.source == Source::None ? nullptr
                                                                       : sellerTransform.Get();
        if (c.source == Source::Destroyed)
            OrvanEngine::Object::DestroyImmediate(seller);
        // The kill's coins are put waiting before the sale's events, so a sale paid in keys finds
        // them there and has to leave them alone.
        if (c.killCoins > 0)
        {
            model->player->SetCurrency(CurrencyKind::Coins, model->player->GetCurrency(CurrencyKind::Coins) + c.killCoins);
            hud->OnCurrencyChanged(model->player.get(), CurrencyKind::Coins, c.killCoins, true, "kill", {}, c.killCoins);
        }
        model->player->SetCurrency(c.paidIn, model->player->GetCurrency(c.paidIn) + 25);
        // The payment's event has to come before the sale's: it marks the 25 coins as waiting
        // under the sale's source, and OnItemSold then sends what it finds there.
        hud->OnCurrencyChanged(model->player.get(), c.paidIn, 25, true, ItemOps::kSaleSource, {}, 25);
        hud->OnItemSold(nullptr, nullptr, 25, source);
        // Read between the sale and the frame's end, to tell a flight sent by the sale itself from
        // one sent by LateUpdate. The final number of flights is the same for both.
        const size_t now = layer->get_Flights().size();
        const bool fromSeller = (c.source == Source::Component || c.source == Source::Object) && c.paidIn == CurrencyKind::Coins;
        EXPECT_EQ(MessagesWith(log, "HUD: a sale's 25.0000 coins fly from screen point 300.0 700.0").size(), fromSeller ? 1u : 0u) << c.name;
        // The shorter text catches a sale's line with any other amount or point, so the exact line
        // above is the only one.
        EXPECT_EQ(MessagesWith(log, "HUD: a sale's").size(), fromSeller ? 1u : 0u) << c.name;
        hud->LateUpdate();
        ASSERT_EQ(layer->get_Flights().size() - before, static_cast<size_t>(c.flights)) << c.name << ": once, at the sale or at the frame's end";
        if (c.flights == 0)
            continue;
        EXPECT_EQ(now - before, fromSeller ? 1u : 0u) << c.name << ": at the sale";
        const auto flight = layer->get_Flights().back();
        EXPECT_NEAR(flight->Slot(0).startX, c.startX, 1e-3f) << c.name;
        EXPECT_NEAR(flight->Slot(0).startY, c.startY, 1e-3f) << c.name;
        // The HUD's figure takes in coins waiting to be sent as well as those flying, the layer's
        // only those flying. Equal figures mean nothing is left to fly a second time.
        EXPECT_NEAR(hud->get_CoinsInFlight(), layer->get_PendingAmount(), 1e-9) << c.name << ": nothing left waiting";
        // Lands the flight so that the counter meets the model and the next case starts with no
        // coins in the air.
        layer->Advance(5.0f);
        EXPECT_EQ(counter->get_Text(), std::to_string(static_cast<int64_t>(model->player->GetCurrency(CurrencyKind::Coins)))) << c.name;
    }
}
} // namespace
} // namespace Game::test
