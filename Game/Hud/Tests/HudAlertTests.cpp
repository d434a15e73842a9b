// The HUD's shop button: greyed below its unlock level, open, or open with its
// alert look; the settings that refuse what the HUD cannot use; the player's alert
// record kept current on the game's events, and the button drawn again after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Hud/Hud/HudAlertRules.h"
#include "Game/Hud/Hud/HudAlertState.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Hud/Hud/HudPorts.h"
#include "Game/Shop/EventBadgeState.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Sprite.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using Hud::ShopLook;
using Hud::ShopLookFacts;
using OrvanEngine::Ref;

// The decision is checked as a pure function of its facts, with no script world. The rows agree on
// one reading: the level must reach the unlock level, an input override of 2 keeps the alert off,
// and the alert then comes from the shop flag, from the news, or, outside a mode run, from a
// switch whose own flag is clear.
TEST(HudShopLook, FollowsTheLevelTheAlertsAndTheInputOverride)
{
    // The baseline sits exactly on the boundary: level and unlock level are both 5, which already
    // counts as open. The values are positional, so a field added or moved in ShopLookFacts shifts
    // what they set.
    const ShopLookFacts open{5, 5, 0, false, false, false, false, false, false};
    // Works on a copy of the baseline, so a row differs from it just in the facts its lambda
    // assigns and no row affects the next.
    auto with = [&](auto change) {
        ShopLookFacts f = open;
        change(f);
        return f;
    };
    struct Case
    {
        const char* name;
        ShopLookFacts facts;
        ShopLook look;
    };
    // The expected look reads {open, alert}. The two switch flags work the other way round from
    // shopAlert: clear lights the button and set quiets it. So firstSwitch alone gives {true,
    // true}, while firstSwitch with firstFlag gives {true, false}.
    const Case cases[] = {
        {"level 5 opens it, nothing new", open, {true, false}},
        {"level 4 keeps it locked", with([](auto& f) { f.level = 4; }), {false, false}},
        {"locked: no alert look even with the flag", with([](auto& f) { f.level = 4, f.shopAlert = true, f.offerSwitch = true; }), {false, false}},
        {"the flag lights it", with([](auto& f) { f.shopAlert = true; }), {true, true}},
        {"the hunts' news lights it", with([](auto& f) { f.eventNews = true; }), {true, true}},
        {"input slot 6 at 2 keeps the news off", with([](auto& f) { f.eventNews = true, f.inputOverride = 2; }), {true, false}},
        {"input slot 6 at 2: open, no alert", with([](auto& f) { f.shopAlert = true, f.inputOverride = 2; }), {true, false}},
        {"input slot 6 at 1 keeps the alert", with([](auto& f) { f.shopAlert = true, f.inputOverride = 1; }), {true, true}},
        {"the first switch with its flag clear", with([](auto& f) { f.firstSwitch = true; }), {true, true}},
        {"the first switch with its flag set", with([](auto& f) { f.firstSwitch = true, f.firstFlag = true; }), {true, false}},
        {"the offer switch with its flag clear", with([](auto& f) { f.offerSwitch = true; }), {true, true}},
        {"the offer switch with its flag set", with([](auto& f) { f.offerSwitch = true, f.offerFlag = true; }), {true, false}},
        {"a mode run: neither switch lights it", with([](auto& f) { f.firstSwitch = true, f.offerSwitch = true, f.runActive = true; }), {true, false}},
        {"a mode run: the flag still does", with([](auto& f) { f.offerSwitch = true, f.runActive = true, f.shopAlert = true; }), {true, true}},
        {"flags clear but both switches off", with([](auto& f) { f.firstFlag = false, f.offerFlag = false; }), {true, false}},
        {"another unlock level", with([](auto& f) { f.unlockLevel = 6; }), {false, false}},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // name tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(Hud::DecideShopLook(c.facts), c.look) << c.name;
}

TEST(HudAlertRules, RefuseSettingsTheHudCannotUse)
{
    struct Case
    {
        int64_t level;
        std::vector<int64_t> floors;
        std::vector<std::string> runs;
        const char* problem;
    };
    // The levels 0 and 1001 lie just outside the accepted range of 1 to 1000, and 1 is its lower
    // end. Messages name the zero-based position of the bad entry: in floors {3, 0} the 3 passes,
    // so the complaint is about alertFloors[1]. The wording is compared whole, so changing a
    // message means changing its row.
    const Case cases[] = {
        {5, {3}, {"survival"}, ""},
        {1, {}, {}, ""},
        {0, {}, {}, "shopUnlockLevel is 0, not a level from 1 to 1000"},
        {1001, {}, {}, "shopUnlockLevel is 1001, not a level from 1 to 1000"},
        {5, {3, 0}, {}, "alertFloors[1].floor is 0, not a floor number (1 or more)"},
        {5, {-2}, {}, "alertFloors[0].floor is -2, not a floor number (1 or more)"},
        {5, {}, {"a", ""}, "alertRuns[1] is empty, not a mode run's id"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hud::HudAlertRules::Problem(c.level, c.floors, c.runs), c.problem) << c.level;
}

// The log needs the script world.
struct HudAlertSettingsWorld : GameWorld
{
};

// The second argument of FromText is a label that comes back in the log line, which is how the
// refusals of b and c are told apart in one capture.
TEST_F(HudAlertSettingsWorld, ARefusedTextLogsItsProblemAndGivesTheDefaults)
{
    ScriptLogCapture log;
    const Hud::HudAlertSettings read = Hud::HudAlertSettings::FromText(R"({"shopUnlockLevel": 7, "alertFloors": [{"floor": 2}], "offerAlertSwitch": true})", "a");
    EXPECT_EQ(read.shopUnlockLevel, 7);
    ASSERT_EQ(read.alertFloors.size(), 1u);
    EXPECT_EQ(read.alertFloors[0].floor, 2);
    EXPECT_TRUE(read.offerAlertSwitch);
    // A refusal is all or nothing. The level 7 here is valid by itself, yet the bad floor 0
    // discards it too, and the result carries the default level 5 and no floors.
    const Hud::HudAlertSettings refused = Hud::HudAlertSettings::FromText(R"({"shopUnlockLevel": 7, "alertFloors": [{"floor": 0}]})", "b");
    EXPECT_EQ(refused.shopUnlockLevel, 5);
    EXPECT_TRUE(refused.alertFloors.empty());
    EXPECT_EQ(MessagesWith(log, "HUD alert settings b refused: alertFloors[0].floor is 0").size(), 1u);
    // Text cut off in the middle of a value takes the same path as a refused value: defaults come
    // back and one line is logged, with no exception reaching the caller.
    const Hud::HudAlertSettings broken = Hud::HudAlertSettings::FromText("{\"shopUnlockLevel\": ", "c");
    EXPECT_EQ(broken.shopUnlockLevel, 5);
    EXPECT_EQ(MessagesWith(log, "HUD alert settings c refused").size(), 1u);
}

// Gives the tests a way to the hub's own event chains, by reference, so that subscribers can be
// counted as they stand at the moment of asking.
struct AlertCountingHub : GameSignalHub
{
    GameEventChains& Chains() { return EventChains(); }
};

// Builds a player, a catalogue, an event hub, a HUD with its shop widgets and the alert state.
// Tests raise events on the hub or set the alert, then compare the player's stored flags with what
// the widgets show.
struct HudAlertWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<AlertCountingHub> hub = std::make_shared<AlertCountingHub>();
    Ref<OrvanEngine::GameObject> root;
    Ref<Hud::HudController> hud;
    Ref<Hud::HudAlertState> alerts;
    Ref<OrvanEngine::Material> grey;
    Ref<OrvanEngine::Sprite> normal, alert;
    // A copy of the process-wide ports, taken in SetUp and written back in TearDown, so that
    // changes made while a test runs do not reach later ones.
    ModePorts keptPorts;

    template <class T>
    Ref<T> Child(const Ref<OrvanEngine::GameObject>& parent, const char* name)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        // The object was given its RectTransform above, so asking for that type returns the
        // existing one instead of adding a second.
        if constexpr (std::is_same_v<T, OrvanEngine::RectTransform>)
            return go->GetComponent<T>();
        else
            return go->AddComponent<T>();
    }

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        keptPorts = ModePorts::Current();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        // Eight products: the cheapest is the eighth, past the seven the alert looks at.
        ServiceRegistry::SetObject(GameService::Products, std::make_shared<Products>(TextTable::FromText(
                                                              "p1\tp2\tp3\tp4\tp5\tp6\tp7\tp8\n60\t70\t80\t90\t100\t110\t120\t30\n"
                                                              "Damage\tHealth\tDamage\tHealth\tDamage\tHealth\tDamage\tHealth\n0.1\t0.1\t0.1\t0.1\t0.1\t0.1\t0.1\t0.1\n",
                                                              "products")));
        // The purchases are handed a raw pointer to their player, so the link has to be made again
        // for any new Player, as the record swap in a later test does.
        model->player = std::make_shared<Player>();
        model->player->purchases.set_Owner(model->player.get());
        for (CurrencyKind kind : EnumValues<CurrencyKind>())
            model->player->SetCurrency(kind, 0);
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(hub);
        // Floor 3 and the run "survival" are the values the event tests rely on. The unlock level
        // stays at its default of 5. The offer switch is the one alert switch turned on here, so
        // with no shop flag and no news the open button's alert follows the offer flag.
        Hud::HudAlertSettings settings;
        settings.alertFloors = {{3}};
        settings.alertRuns = {"survival"};
        settings.offerAlertSwitch = true;
        Hud::HudAlertSettings::SetCurrent(settings);
        // A separate material instance, because the tests recognise the greyed state by comparing
        // pointers with this one.
        grey = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
        Ui::ServiceRegistry::set_DisabledMaterial(grey);
        // Two distinct sprites, since the tests tell the normal icon from the alert icon by
        // identity and not by content.
        normal = OrvanEngine::scripttest::MakeTestSprite({});
        alert = OrvanEngine::scripttest::MakeTestSprite({});
        root = OrvanEngine::New<OrvanEngine::GameObject>("Root");
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Hud");
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(root->get_transform(), false);
        hud = go->AddComponent<Hud::HudController>();
        hud->ShopBackground = Child<OrvanEngine::UI::Image>(go, "ButtonE");
        // The button and the canvas group sit on the background's own object, while the icon and
        // the badge are children of it.
        hud->ShopButton = hud->ShopBackground->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();
        hud->ShopGroup = hud->ShopBackground->get_gameObject()->AddComponent<OrvanEngine::CanvasGroup>();
        hud->ShopIcon = Child<OrvanEngine::UI::Image>(hud->ShopBackground->get_gameObject(), "Icon");
        hud->ShopIcon->set_sprite(normal);
        hud->ShopBadge = Child<OrvanEngine::RectTransform>(hud->ShopBackground->get_gameObject(), "Badge")->get_gameObject();
        hud->ShopAlertSprite = alert;
        Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, hud);
        // Made last, when the hub, the player, the settings and the HUD are registered: making it
        // subscribes to the hub's events, and its changes are drawn on the HUD.
        alerts = Hud::HudAlertState::Make(root->get_transform());
    }
    void TearDown() override
    {
        // Called by hand while the hub is still registered, so the subscriptions are dropped
        // before the services go. The subscription test has already called it once by then, so
        // OnDestroy has to bear a second call.
        alerts->OnDestroy();
        OrvanEngine::Object::DestroyImmediate(root);
        Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, nullptr);
        Ui::ServiceRegistry::set_DisabledMaterial(nullptr);
        Hud::HudAlertSettings::Reset();
        ModePorts::Current() = keptPorts;
        HudAbilityReset::Hud() = nullptr;
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        ConfigProvider::Current().SetConfig(nullptr);
        GameWorld::TearDown();
    }
    // Looks the player up through the model at each call, so after a test replaces model->player
    // the helpers act on the new record. Do not keep the reference across such a swap.
    Player& player() { return *model->player; }
    void Keys(double amount, double applied)
    {
        // The balance is written before the event is raised, because the offer check weighs the
        // balance held at that moment. The two arguments are independent: Keys(10, -50) means 10
        // keys are left after a loss of 50.
        player().SetCurrency(CurrencyKind::Keys, amount);
        hub->RaiseCurrencyChanged(&player(), CurrencyKind::Keys, applied, false, std::string(), CurrencyContext{}, applied);
    }
};

TEST_F(HudAlertWorld, TheButtonIsGreyedBelowItsLevelAndShowsItsAlertOnlyOnceOpen)
{
    ScriptLogCapture log;
    player().level = 4;
    // Setting the alert draws the button by itself, which is why the greyed look can be checked
    // without calling the HUD. The flag is kept while locked and takes effect once the level is
    // reached.
    alerts->set_ShopAlert(true);
    EXPECT_FALSE(hud->ShopButton->get_interactable());
    EXPECT_FLOAT_EQ(hud->ShopGroup->get_alpha(), 0.5f);
    EXPECT_EQ(hud->ShopIcon->get_material().Get(), grey.Get());
    EXPECT_EQ(hud->ShopBackground->get_material().Get(), grey.Get());
    EXPECT_EQ(hud->ShopIcon->get_sprite().Get(), normal.Get());
    EXPECT_FALSE(hud->ShopBadge->get_activeSelf());
    // The level is a plain field and writing it notifies nobody, so the HUD has to be asked to
    // look again.
    player().level = 5;
    hud->UpdateUnlockState();
    EXPECT_TRUE(hud->ShopButton->get_interactable());
    EXPECT_FLOAT_EQ(hud->ShopGroup->get_alpha(), 1.0f);
    EXPECT_NE(hud->ShopIcon->get_material().Get(), grey.Get());
    EXPECT_NE(hud->ShopBackground->get_material().Get(), grey.Get());
    EXPECT_EQ(hud->ShopIcon->get_sprite().Get(), alert.Get());
    EXPECT_TRUE(hud->ShopBadge->get_activeSelf());
    alerts->set_ShopAlert(false);
    // The offer flag was never refreshed: clear, so the offer switch still lights it; a refresh with no keys sets it.
    EXPECT_TRUE(hud->get_ShopLook().alert);
    // With 0 keys against a cheapest price of 60 nothing can be bought, so the offer flag becomes
    // set and the last reason for the alert goes.
    Keys(0, 0);
    EXPECT_EQ(hud->ShopIcon->get_sprite().Get(), normal.Get());
    EXPECT_FALSE(hud->ShopBadge->get_activeSelf());
    // One line a change of look, none for a recomputation that changes nothing.
    hud->UpdateUnlockState();
    EXPECT_EQ(MessagesWith(log, "HUD: shop button locked").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "HUD: shop button open, with its alert").size(), 1u);
    // The text after "open," matters: a shorter search for "shop button open" would also count the
    // line with the alert.
    EXPECT_EQ(MessagesWith(log, "HUD: shop button open, at frame").size(), 1u);
}

// A set flag means that nothing within reach is affordable, so the alert is expected to be its
// opposite. The level is 5 to keep the lock from hiding the result.
TEST_F(HudAlertWorld, TheOfferFlagFollowsTheKeysAgainstTheFirstSevenProductsNotOwned)
{
    player().level = 5;
    struct Case
    {
        const char* name;
        double keys;
        int32_t owned;  // the first products, in the catalogue's order
        bool flag;
    };
    // With 40 keys and nothing owned, the seven are p1 to p7 and the cheapest costs 60, so the
    // flag is set. Owning p1 moves the seven to p2 to p8, where p8 costs 30, and the flag clears.
    // A balance equal to the price is enough (60 for p1, 30 for p8), and with nothing left to buy
    // the flag is set even at 1000 keys.
    const Case cases[] = {
        {"no keys", 0, 0, true},
        {"59 keys: the cheapest of the seven is 60", 59, 0, true},
        {"60 keys buy the first", 60, 0, false},
        {"the 30-key eighth product is not looked at", 40, 0, true},
        {"one owned: the eighth is the seventh not owned", 40, 1, false},
        {"all but the eighth owned", 30, 7, false},
        {"every product owned", 1000, 8, true},
    };
    for (const Case& c : cases)
    {
        // The owned list is emptied directly, so Rebuild has to follow to bring the purchases in
        // line before the row's products are added.
        player().purchases.owned.clear();
        player().purchases.Rebuild();
        for (int32_t i = 0; i < c.owned; ++i)
            player().purchases.Add(OwnedProduct("p" + std::to_string(i + 1)));
        Keys(c.keys, c.keys);
        EXPECT_EQ(Hud::PlayerAlerts::Get(player(), Hud::PlayerAlerts::kOfferKey), c.flag) << c.name;
        EXPECT_EQ(hud->get_ShopLook().alert, !c.flag) << c.name;
    }
    // A spend refreshes it too; a change of exactly 0 counts as a gain (a refresh).
    player().purchases.owned.clear();
    player().purchases.Rebuild();
    Keys(10, -50);
    EXPECT_TRUE(Hud::PlayerAlerts::Get(player(), Hud::PlayerAlerts::kOfferKey));
    player().SetCurrency(CurrencyKind::Keys, 60);
    Keys(60, 0);
    // 60 keys just meet the price of p1, so the refresh made for a change of 0 clears the flag.
    EXPECT_FALSE(Hud::PlayerAlerts::Get(player(), Hud::PlayerAlerts::kOfferKey));
}

TEST_F(HudAlertWorld, AChangeOfAnotherCurrencyChangesNothingAndLeavesTheHudAlone)
{
    ScriptLogCapture log;
    player().level = 5;
    player().SetCurrency(CurrencyKind::Keys, 100);
    for (CurrencyKind kind : {CurrencyKind::Coins, CurrencyKind::Gems, CurrencyKind::Energy, CurrencyKind::Medals, CurrencyKind::Souls})
        hub->RaiseCurrencyChanged(&player(), kind, 5.0, false, std::string(), CurrencyContext{}, 5.0);
    EXPECT_FALSE(Hud::PlayerAlerts::Get(player(), Hud::PlayerAlerts::kOfferKey));
    // Matches the part shared by the locked, open and alert lines, so a draw that logged any of
    // those looks would fail here.
    EXPECT_TRUE(MessagesWith(log, "HUD: shop button").empty());
    // The counterpart that shows the silence above comes from the currency kind: the same call for
    // Keys does draw. The 100 keys cover the 60 of p1, so the offer flag is clear and the button
    // is lit.
    hub->RaiseCurrencyChanged(&player(), CurrencyKind::Keys, 5.0, false, std::string(), CurrencyContext{}, 5.0);
    EXPECT_EQ(MessagesWith(log, "HUD: shop button open, with its alert").size(), 1u);
}

TEST_F(HudAlertWorld, TheSettingsFloorsAndModeRunsClearTheFirstFlagAndEvent74TheSecond)
{
    using Hud::PlayerAlerts;
    // Both flags start set, because being cleared is the effect to observe; on a fresh record a
    // clear flag would prove nothing.
    PlayerAlerts::Set(player(), PlayerAlerts::kFirstKey, true);
    PlayerAlerts::Set(player(), PlayerAlerts::kSecondKey, true);
    FloorState floor;
    floor.floorNumber = 2;
    hub->RaiseFloorEntered(&floor);
    EXPECT_TRUE(PlayerAlerts::Get(player(), PlayerAlerts::kFirstKey));
    floor.floorNumber = 3;
    hub->RaiseFloorEntered(&floor);
    EXPECT_FALSE(PlayerAlerts::Get(player(), PlayerAlerts::kFirstKey));
    // The flags are cleared independently: reaching floor 3 leaves the second one alone until the
    // rotating slots are refreshed.
    EXPECT_TRUE(PlayerAlerts::Get(player(), PlayerAlerts::kSecondKey));
    hub->RaiseRotatingSlotsRefreshed(&player());
    EXPECT_FALSE(PlayerAlerts::Get(player(), PlayerAlerts::kSecondKey));
    ModeRunRecord other, survival;
    other.id = "other";
    survival.id = "survival";
    PlayerAlerts::Set(player(), PlayerAlerts::kFirstKey, true);
    // The listed run is passed third on purpose. Matching on that argument would clear the flag
    // here, while the call after it passes "survival" second and does clear it.
    hub->RaiseModeRunChanged(&player(), &other, &survival);
    EXPECT_TRUE(PlayerAlerts::Get(player(), PlayerAlerts::kFirstKey)) << "the second argument names the run";
    hub->RaiseModeRunChanged(&player(), &survival, nullptr);
    EXPECT_FALSE(PlayerAlerts::Get(player(), PlayerAlerts::kFirstKey));
    // A change with no run at all has to be accepted; the listener must check the pointer before
    // reading an id.
    hub->RaiseModeRunChanged(&player(), nullptr, nullptr);
    // Setting a flag twice keeps one entry; clearing it removes it.
    PlayerAlerts::Set(player(), PlayerAlerts::kFirstKey, true);
    PlayerAlerts::Set(player(), PlayerAlerts::kFirstKey, true);
    // The record's flags are a list of keys, so setting one must look for it first or repeated
    // calls would make the list grow.
    EXPECT_EQ(std::count(player().flags.begin(), player().flags.end(), PlayerAlerts::kFirstKey), 1);
}

// The hunts' news is a fact beside the flag screens and lessons set: clearing the news leaves
// that flag alone. It belongs to the player record: a restart onto another save draws the
// button from that record's alerts, refreshed first, with none of the last record's news.
TEST_F(HudAlertWorld, TheHuntsNewsLightsTheButtonBesideTheScreensFlagAndGoesWithItsPlayerRecord)
{
    ScriptLogCapture log;
    player().level = 5;
    // Sets the offer flag, which takes the offer switch out of play. From here on the alert can
    // come just from the screens' flag or the news.
    Keys(0, 0);
    ASSERT_FALSE(hud->get_ShopLook().alert) << "nothing affordable";
    alerts->set_ShopAlert(true);
    EventBadgeState::SetNews(true, "a test");
    EventBadgeState::SetNews(false, "a test");
    EXPECT_TRUE(hud->get_ShopLook().alert) << "the screens' flag outlives the news";
    alerts->set_ShopAlert(false);
    EXPECT_FALSE(hud->get_ShopLook().alert);
    EventBadgeState::SetNews(true, "a test");
    EXPECT_TRUE(hud->get_ShopLook().alert) << "the news alone";
    EXPECT_EQ(hud->ShopIcon->get_sprite().Get(), alert.Get());
    EXPECT_TRUE(hud->ShopBadge->get_activeSelf());

    // Keeps the first record alive while the model points to another, so that it can be put back
    // at the end.
    const std::shared_ptr<Player> first = model->player;
    model->player = std::make_shared<Player>();
    player().purchases.set_Owner(model->player.get());
    for (CurrencyKind kind : EnumValues<CurrencyKind>())
        player().SetCurrency(kind, 0);
    player().level = 5;
    // Counted after the swap but before the event, so the later comparison concerns just the lines
    // that the new record causes.
    const size_t lit = MessagesWith(log, "HUD: shop button open, with its alert").size();
    // Replacing model->player raises nothing; this event is what makes the alerts and the HUD turn
    // to the new record. Its offer flag starts clear, which would light the button, so the refresh
    // has to come before the draw.
    hub->RaiseGameReady();
    EXPECT_FALSE(hud->get_ShopLook().alert) << "another record, nothing to buy, no news";
    EXPECT_EQ(hud->ShopIcon->get_sprite().Get(), normal.Get());
    EXPECT_FALSE(hud->ShopBadge->get_activeSelf());
    EXPECT_TRUE(Hud::PlayerAlerts::Get(player(), Hud::PlayerAlerts::kOfferKey)) << "refreshed before the draw";
    EXPECT_EQ(MessagesWith(log, "HUD: shop button open, with its alert").size(), lit) << "never lit for the new record";
    // The first record goes back before the news is cleared, since the news was set while it was
    // the current player.
    model->player = first;
    EventBadgeState::SetNews(false, "a test");
}

TEST_F(HudAlertWorld, SubscriptionsComeAndGoWithEnableAndDisableAndOneStateServesTheRun)
{
    // Reads the chains afresh at each call. The order fixes the indexes used below: 0 floor
    // entered, 1 reward dropped, 2 slots refreshed, 3 currency, 4 mode run, 5 game ready.
    const auto counts = [&] {
        GameEventChains& c = hub->Chains();
        return std::vector<int32_t>{c.FloorEntered.Count(), c.RewardDropped.Count(), c.RotatingSlotsRefreshed.Count(), c.CurrencyChanged.Count(),
                                    c.ModeRunChanged.Count(), c.GameReady.Count()};
    };
    const std::vector<int32_t> subscribed = counts();
    alerts->OnDisable();
    // What is left is the HUD's own.
    const std::vector<int32_t> others = counts();
    // Chains 0 and 3 are left out of these zero checks because the HUD may listen there as well;
    // the loop below covers them by difference.
    EXPECT_EQ(others[1], 0);
    EXPECT_EQ(others[2], 0);
    EXPECT_EQ(others[4], 0);
    EXPECT_EQ(others[5], 0);
    // The alert state holds exactly one subscription on each of the six chains, so a chain the HUD
    // does not use goes from 1 to 0.
    for (size_t i = 0; i < others.size(); ++i)
        EXPECT_EQ(subscribed[i], others[i] + 1) << i;
    alerts->OnEnable();
    // A repeated enable must add nothing. A second subscription would make the counts differ from
    // those taken at the start, and handlers would run twice for an event.
    alerts->OnEnable();
    EXPECT_EQ(counts(), subscribed);
    // Making it again under the same root returns the existing state, so two callers cannot end up
    // with two sets of subscriptions.
    EXPECT_EQ(Hud::HudAlertState::Make(root->get_transform()).Get(), alerts.Get());
    EXPECT_EQ(Hud::HudAlertState::Current().Get(), alerts.Get());
    alerts->OnDestroy();
    // Destroying drops the subscriptions just as disabling does, and also clears Current, so that
    // a later Make does not get the destroyed state.
    EXPECT_EQ(counts(), others);
    EXPECT_FALSE(Hud::HudAlertState::Current());
}
} // namespace
} // namespace Game::test
