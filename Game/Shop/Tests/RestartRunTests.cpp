// The restart content (13): the paid target floor, when each row is shown, locked
// and usable, and the paid restart taking exactly its cost or, one gem short,
// opening the top-up with nothing paid and nothing started.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Shop/RestartRunMenu.h"
#include "Game/Shop/ShopSettings.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Tutorials/TutorialScreenOverlay.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// The floor is scaled by the factor, divided by the step, floored and multiplied back. 50 x 0.5 =
// 25 is exactly five steps and stays 25, while 49 x 0.5 = 24.5 is 4.9 steps and drops to 20. The
// result is at least 1: 9 x 0.5 = 4.5 holds no whole step of 5, and a step of 0 or below gives 1
// as well.
TEST(RestartRules, ThePaidTargetFloorIsAMultipleOfTheStepAtOrBelowTheScaledFloor)
{
    struct Case
    {
        int32_t floor;
        float factor;
        int32_t step;
        int32_t target;
    };
    // 47 x 0.5 = 23.5; 23.5 / 5 = 4.7, floored to 4: floor 20.
    for (const Case& c : {Case{47, 0.5f, 5, 20}, Case{50, 0.5f, 5, 25}, Case{49, 0.5f, 5, 20}, Case{30, 1.0f, 1, 30}, Case{9, 0.5f, 5, 1},
                          Case{47, 0.5f, 0, 1}, Case{47, 0.5f, -5, 1}})
        EXPECT_EQ(RestartRunMenu::PaidTargetFloor(c.floor, c.factor, c.step), c.target) << c.floor << " x " << c.factor << " by " << c.step;
}

// The info popup's two numbers: a third of the table's first gap, and a third of the floors
// between milestones of kinds 1 and 2 together, each rounded; a missing gap or interval gives 0.
TEST(RestartRules, TheInfoNumbersAreAThirdOfTheMilestoneGaps)
{
    // One table row: the milestone floors, the two repeat intervals, and the two rounded numbers
    // expected from them.
    struct Case
    {
        std::vector<int32_t> floors;
        int32_t interval1, interval2;
        int32_t table, repeat;
    };
    // The second row's first gap is 35 - 5 = 30, a third of which is 10. In the third row only the
    // interval of 9 counts, so the repeat gap is 9 / 3 = 3. In the last row only the interval of 6
    // counts, giving 2.
    const Case cases[] = {
        {{5, 10, 15}, 4, 10, 2, 1},    // 5 / 3 = 1.67; (1 / (1/4 + 1/10)) / 3 = 0.95
        {{5, 35}, 30, 60, 10, 7},      // (1 / (1/30 + 1/60)) / 3 = 6.67
        {{5}, 9, 0, 0, 3},             // one row: no gap; an interval of 0 adds nothing
        {{}, 0, 0, 0, 0},
        {{1, 3}, 0, 6, 1, 2},          // 0.67 rounds to 1
    };
    for (const Case& c : cases)
    {
        // The intervals combine as rates: 1/4 + 1/10 milestones per floor is 0.35, so one comes
        // about every 2.86 floors. That is why the two intervals are neither added nor averaged.
        const RestartRunMenu::InfoNumbers got = RestartRunMenu::InfoNumbersOf(c.floors, c.interval1, c.interval2);
        EXPECT_EQ(got.TableGap, c.table) << c.floors.size() << " " << c.interval1 << " " << c.interval2;
        EXPECT_EQ(got.RepeatGap, c.repeat) << c.floors.size() << " " << c.interval1 << " " << c.interval2;
    }
}

// A paid row is hidden when it is unavailable or below its floor, and is never locked in these
// cases. The free row stays visible and locks below its floor. Tapping it needs the introduction
// and the right phase: a fight without a tutorial, or phase 1 while a tutorial runs.
TEST(RestartRules, ARowIsShownLockedOrUsableByTheFloorTheIntroductionAndThePhase)
{
    // DecideRow takes the phase as a plain integer, so the enum is converted once here; the other
    // phases in the table are written as numbers.
    const int32_t fight = static_cast<int32_t>(FloorPhase::Fight);
    struct Case
    {
        const char* what;
        bool available, paid;
        int32_t floor, required;
        bool introduced, tutorial;
        int32_t phase;
        bool shown, locked, interactable;
    };
    const Case cases[] = {
        {"paid, never restarted", false, true, 30, 10, true, false, fight, false, false, false},
        {"paid, below its floor: hidden, not locked", true, true, 9, 10, true, false, fight, false, false, false},
        {"paid, at its floor", true, true, 10, 10, true, false, fight, true, false, true},
        {"free, below the unlock floor", true, false, 4, 5, true, false, fight, true, true, false},
        {"free, in a fight", true, false, 5, 5, true, false, fight, true, false, true},
        {"free, not introduced", true, false, 5, 5, false, false, fight, true, false, false},
        {"free, between fights", true, false, 5, 5, true, false, 3, true, false, false},
        {"free, during a tutorial at the floor's start", true, false, 5, 5, true, true, 1, true, false, true},
        {"free, during a tutorial in a fight", true, false, 5, 5, true, true, fight, true, false, false},
    };
    for (const Case& c : cases)
    {
        // The arguments are passed by position, and bools and integers convert into each other
        // silently. Keep this order in step with DecideRow, because a swapped pair would still
        // compile.
        const RestartRowLook look = RestartRunMenu::DecideRow(c.available, c.paid, c.floor, c.required, c.introduced, c.tutorial, c.phase);
        EXPECT_EQ(look.Shown, c.shown) << c.what;
        EXPECT_EQ(look.Locked, c.locked) << c.what;
        EXPECT_EQ(look.Interactable, c.interactable) << c.what;
    }
}

// Builds a restart menu with a free and a paid row over a player at floor 47 in a fight,
// introduced to restarting and with one restart completed. Both rows are usable in this state, and
// each test changes only the facts it is about.
struct RestartWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    Ref<OrvanEngine::GameObject> scene;
    Ref<TutorialRunner> runner;
    Ref<MenuManager> manager;
    Ref<RestartRunMenu> menu;

    // The settings, texts, player and services are put in place before the menu component is
    // created, and the rows are assigned before OnAwake is called by hand.
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        // Both texts are written in mixed case, while the rows show them upper-cased: "To floor
        // $floor$" appears as "TO FLOOR 20".
        auto texts = std::make_shared<LocalizedTextTable::Texts>();
        texts->Add("shop.restart.target", "To floor $floor$");
        texts->Add("shop.header.locked", "Opens at floor $floor$");
        LocalizedText::SetTable(LocalizedTextTable(texts, false));
        ShopSettings settings;
        // A paid restart costs 50 gems and needs floor 10; its target is half the current floor,
        // rounded down to a multiple of 5.
        settings.restart = RestartBalance{50, 10, 0.5f, 5};
        ShopSettings::SetCurrent(settings);
        model->player = std::make_shared<Player>();
        auto hero = std::make_shared<Character>();
        // The hero points back at its player with a raw pointer, while the player holds the hero
        // through a shared one, so the model has to outlive any use of the hero's owner.
        hero->Owner = model->player.get();
        model->player->characters.push_back(hero);
        model->player->activeCharacterIndex = 0;
        // Without this flag the free row would be shown but not interactable.
        model->player->flags.push_back(PlayerRules::kRestartIntroFlag);
        model->player->levelRecord.CompletedCount = 1;
        // The index counts from 0, so 46 is floor 47. Half of that is 23.5, which makes the paid
        // target floor 20.
        model->player->SetFloorIndex(46, true);
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->definition = std::make_shared<FloorDefinition>();
        model->currentFloor->phase = static_cast<int32_t>(FloorPhase::Fight);
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        scene = OrvanEngine::New<OrvanEngine::GameObject>("Scene");
        runner = scene->AddComponent<TutorialRunner>();
        TutorialScreenOverlay::Build(runner->get_transform());
        Ui::ServiceRegistry::set_Tutorial(nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::TutorialPlayer, runner);
        manager = scene->AddComponent<MenuManager>();
        Ui::ServiceRegistry::set_MenuManager(manager);
        menu = scene->AddComponent<RestartRunMenu>();
        menu->FreeRow = Row("Free");
        menu->PaidRow = Row("Paid");
        menu->OnAwake();
    }
    // These registries, settings and text tables are shared by the whole process, so they are
    // emptied here for the next test. The runner is stopped first, while its services are still
    // set, and the base fixture is torn down last.
    void TearDown() override
    {
        runner->StopAll();
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        Ui::ServiceRegistry::set_Tutorial(nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::TutorialPlayer, nullptr);
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
        ConfigProvider::Current().SetConfig(nullptr);
        ServiceRegistry::set_Game(nullptr);
        ShopSettings::SetCurrent(ShopSettings());
        LocalizedText::SetTable(LocalizedTextTable(std::make_shared<LocalizedTextTable::Texts>(), false));
        OrvanEngine::Object::DestroyImmediate(scene);
        menu = nullptr;
        manager = nullptr;
        runner = nullptr;
        model.reset();
        GameWorld::TearDown();
    }
    // Makes one row with its own object as Root and a child object for each part. The image and
    // the button share the "Button" child, and the lock marker is a bare object that is only
    // switched on and off.
    Ref<RestartRowView> Row(const char* name)
    {
        auto go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>()->SetParent(scene->get_transform(), false);
        Ref<RestartRowView> row = go->AddComponent<RestartRowView>();
        row->Root = go;
        // Captures the row's object by reference, so this helper may be used only inside Row.
        const auto child = [&](const char* part) {
            auto c = OrvanEngine::New<OrvanEngine::GameObject>(part);
            c->AddComponent<OrvanEngine::RectTransform>()->SetParent(go->get_transform(), false);
            return c;
        };
        row->TargetText = child("Target")->AddComponent<OrvanEngine::UI::Text>();
        auto button = child("Button");
        row->ButtonImage = button->AddComponent<OrvanEngine::UI::Image>();
        row->Button = button->AddComponent<OrvanEngine::UI::Button>();
        row->Label = child("Label")->AddComponent<OrvanEngine::UI::Text>();
        row->LockMarker = child("Lock");
        row->LockText = child("LockText")->AddComponent<OrvanEngine::UI::Text>();
        return row;
    }
    // Currency kind 2 is the gems the paid restart costs.
    double Gems() const { return model->player->GetCurrency(static_cast<CurrencyKind>(2)); }
};

// The three statistics from the active hero's record; the counters from the rewards: those of type 3
// waiting, and the newest pending reward's gem shares and bonus grants, a placeholder without one.
TEST_F(RestartWorld, TheStatisticsAndCountersReadTheHeroAndThePendingReward)
{
    const auto text = [&](const char* name) {
        auto go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>()->SetParent(scene->get_transform(), false);
        return go->AddComponent<OrvanEngine::UI::Text>();
    };
    // Two of the three statistics get a label here, so OnRefresh also has to work with the third
    // one unset.
    menu->Stat0 = text("Stat0");
    menu->Stat2 = text("Stat2");
    menu->Counter0 = text("Counter0");
    menu->Counter1 = text("Counter1");
    menu->Counter2 = text("Counter2");
    Character& hero = *model->player->characters[0];
    hero.Stats.DefeatCount = 1250;
    hero.Stats.HighestFloor = 47;
    // The fixture's table holds only the two row texts, so this first refresh falls back to the
    // keys.
    menu->OnRefresh();
    EXPECT_EQ(menu->Stat0->get_text()->ToUTF8(), "SHOP.RESTART.STAT.DEFEATS") << "no text table entry: the key (a statistic upper-cased, a counter not)";
    EXPECT_EQ(menu->Counter1->get_text()->ToUTF8(), "shop.restart.count.gems");
    EXPECT_FALSE(RestartRunMenu::CountersOf(*model->player).HasPending);

    auto texts = std::make_shared<LocalizedTextTable::Texts>();
    texts->Add("shop.restart.stat.defeats", "Defeats $count$");
    texts->Add("shop.restart.stat.floor", "Best floor $count$");
    texts->Add("shop.restart.count.waiting", "Waiting $count$");
    texts->Add("shop.restart.count.gems", "Gems $count$");
    texts->Add("shop.restart.count.bonus", "Bonus $count$");
    LocalizedText::SetTable(LocalizedTextTable(texts, false));
    menu->OnRefresh();
    EXPECT_EQ(menu->Stat2->get_text()->ToUTF8(), "BEST FLOOR 47");
    // Counts are shortened for display: 1250 becomes 1.25K.
    EXPECT_EQ(menu->Stat0->get_text()->ToUTF8(), "DEFEATS 1.25K");
    // The best floor is the higher of the hero's record and the main floor reached: a save placed at floor 5
    // whose hero has only entered floor 1 reads 5.
    struct BestFloorCase
    {
        int32_t recorded;
        int32_t floorIndex;
        const char* shown;
    };
    // Index 4 is floor 5. Records of 1 and -3 lose to it and a record of 9 wins. Index -1 is floor
    // 0, which still beats -3, so the number shown does not go negative.
    for (const BestFloorCase& c : {BestFloorCase{1, 4, "BEST FLOOR 5"}, BestFloorCase{9, 4, "BEST FLOOR 9"}, BestFloorCase{-3, 4, "BEST FLOOR 5"},
                                   BestFloorCase{-3, -1, "BEST FLOOR 0"}})
    {
        hero.Stats.HighestFloor = c.recorded;
        model->player->SetFloorIndex(c.floorIndex, true);
        menu->OnRefresh();
        EXPECT_EQ(menu->Stat2->get_text()->ToUTF8(), c.shown) << "recorded " << c.recorded << ", floor index " << c.floorIndex;
    }
    // Back to floor 47, so that the negative record below has a known floor to give way to.
    model->player->SetFloorIndex(46, true);
    hero.Stats.DefeatCount = std::numeric_limits<double>::quiet_NaN();
    hero.Stats.HighestFloor = -3;
    menu->OnRefresh();
    EXPECT_EQ(menu->Stat0->get_text()->ToUTF8(), "DEFEATS 0") << "a saved NaN shows as 0";
    EXPECT_EQ(menu->Stat2->get_text()->ToUTF8(), "BEST FLOOR 47") << "a negative saved best floor gives way to the floor reached";
    // The waiting counter is a real count and shows x0, while the other two describe a pending
    // reward and show a dash when there is none.
    EXPECT_EQ(menu->Counter0->get_text()->ToUTF8(), "Waiting x0");
    EXPECT_EQ(menu->Counter1->get_text()->ToUTF8(), "Gems -");
    EXPECT_EQ(menu->Counter2->get_text()->ToUTF8(), "Bonus -");

    // Two rewards of type 3 make the waiting count 2. The last one pushed, of type 2, is the
    // newest and supplies the other two counters.
    for (int32_t type : {3, 2, 3, 5, 2})
    {
        auto r = std::make_shared<Reward>();
        r->type = type;
        model->player->rewards.push_back(r);
    }
    // The reference is to the reward itself and not to the vector's slot, so it stays valid when
    // the next push_back moves the slots.
    Reward& newest = *model->player->rewards.back();
    newest.kind2Shares = {5, 5, 10};
    newest.kind3Grants = 2;
    model->player->rewards.push_back(nullptr);   // a hole in a tampered save is skipped
    const RestartRunMenu::Counters counters = RestartRunMenu::CountersOf(*model->player);
    EXPECT_EQ(counters.Waiting, 2);
    EXPECT_TRUE(counters.HasPending);
    // Counts the shares, not their sum: 5, 5 and 10 are three milestones, not 20.
    EXPECT_EQ(counters.GemMilestones, 3);
    EXPECT_EQ(counters.BonusMilestones, 2);
    menu->OnRefresh();
    EXPECT_EQ(menu->Counter0->get_text()->ToUTF8(), "Waiting x2");
    EXPECT_EQ(menu->Counter1->get_text()->ToUTF8(), "Gems x3");
    EXPECT_EQ(menu->Counter2->get_text()->ToUTF8(), "Bonus x2");
    newest.kind3Grants = -4;
    EXPECT_EQ(RestartRunMenu::CountersOf(*model->player).BonusMilestones, 0) << "a negative count from a save shows as 0";
}

TEST_F(RestartWorld, TheRowsFollowTheRecordAndTheFloor)
{
    // Floor 47, restarted before: both rows usable, the paid one to floor 20 for 50 gems.
    menu->RefreshRows();
    EXPECT_TRUE(menu->PaidRow->Root->get_activeSelf());
    EXPECT_TRUE(menu->PaidRow->Button->get_interactable());
    EXPECT_EQ(menu->PaidRow->Label->get_text()->ToUTF8(), "50");
    EXPECT_EQ(menu->PaidRow->TargetText->get_text()->ToUTF8(), "TO FLOOR 20");
    EXPECT_TRUE(menu->FreeRow->Button->get_interactable());
    EXPECT_TRUE(menu->FreeRow->TargetText->get_gameObject()->get_activeSelf());

    // Never restarted, at floor 3 (below the unlock floor 5): the paid row goes, the free one is locked and greyed.
    model->player->levelRecord.CompletedCount = 0;
    // Index 2 is floor 3.
    model->player->SetFloorIndex(2, true);
    menu->RefreshRows();
    EXPECT_FALSE(menu->PaidRow->Root->get_activeSelf());
    EXPECT_TRUE(menu->FreeRow->Root->get_activeSelf());
    EXPECT_FALSE(menu->FreeRow->Button->get_interactable());
    EXPECT_TRUE(menu->FreeRow->LockMarker->get_activeSelf());
    // The lock marker and its text take the place of the price label on a locked row.
    EXPECT_FALSE(menu->FreeRow->Label->get_gameObject()->get_activeSelf());
    EXPECT_EQ(menu->FreeRow->LockText->get_text()->ToUTF8(), "OPENS AT FLOOR 5");
    EXPECT_NE(menu->FreeRow->ButtonImage->get_material().Get(), nullptr) << "the disabled material";
    EXPECT_FALSE(menu->FreeRow->TargetText->get_gameObject()->get_activeSelf()) << "no target floor before a first restart";

    // A paid restart started from floor 25: the next one needs floor 25 or more.
    model->player->levelRecord.CompletedCount = 1;
    model->player->targetedAscension = true;
    model->player->ascensionStartFloor = 25;
    // Index 23 is floor 24. That is above the general minimum of 10, so the start floor of 25 is
    // what hides the row here; one floor later it is back.
    model->player->SetFloorIndex(23, true);
    menu->RefreshRows();
    EXPECT_FALSE(menu->PaidRow->Root->get_activeSelf());
    model->player->SetFloorIndex(24, true);
    menu->RefreshRows();
    EXPECT_TRUE(menu->PaidRow->Root->get_activeSelf());
}

TEST_F(RestartWorld, ThePaidRestartTakesExactlyItsCostAndOneGemShortPaysNothing)
{
    ScriptLogCapture log;
    // One gem below the cost of 50, so the log must name a shortfall of exactly 1.
    model->player->SetCurrency(static_cast<CurrencyKind>(2), 49);
    menu->RestartPaid();
    EXPECT_EQ(Gems(), 49);
    // The runner's queue is where a started restart shows up, so an empty queue means that none
    // began.
    EXPECT_EQ(runner->get_QueueLength(), 0u) << "no rebirth without the gems";
    EXPECT_EQ(MessagesWith(log, "Restart: 1 of currency kind 2 missing").size(), 1u);

    model->player->SetCurrency(static_cast<CurrencyKind>(2), 50);
    menu->RestartPaid();
    EXPECT_EQ(Gems(), 0);
    EXPECT_EQ(runner->get_QueueLength(), 1u) << "the rebirth is queued";
    EXPECT_EQ(MessagesWith(log, "starts again from floor 20").size(), 1u);

    // Below the paid minimum a stale tap pays nothing.
    runner->StopAll();
    // Ten times the cost, so the refusal below can come only from the floor: index 5 is floor 6,
    // under the minimum of 10.
    model->player->SetCurrency(static_cast<CurrencyKind>(2), 500);
    model->player->SetFloorIndex(5, true);
    menu->RestartPaid();
    EXPECT_EQ(Gems(), 500);
}
} // namespace
} // namespace Game::test
