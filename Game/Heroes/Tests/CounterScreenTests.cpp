// Spending the active hero's counters: window 23's counter cells, the two
// counter confirmations (contents 52 and 61), when the counters tab lets them
// be spent, and the run and ticket operations behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Config/TextTable.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Operations/CounterOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Gameplay/Services/StateServiceRequests.h"
#include "Game/Heroes/CharacterCounterCell.h"
#include "Game/Heroes/CounterConfirmMenus.h"
#include "Game/Heroes/EquipmentOverviewMenu.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/TutorialRunner.h"
#include "Game/Tutorials/TutorialScreenOverlay.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Keeps the tutorial runner busy until stopped.
OrvanEngine::Enumerator HeldTutorial()
{
    // Never returns by itself. Each yield hands the frame back, so the test goes on while the
    // runner still counts as running; Reset ends it through StopAll.
    for (;;)
        co_yield nullptr;
}

// Holds one player with one hero in a fight, with the services that spending a counter reaches. A
// test sets the hero's Items.Values, indexed by counter kind, then clicks a cell or confirms a
// menu and reads the results: the counter left, the state service's trigger count, the runs
// started and the runner's queue.
struct CounterWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<Character> hero = std::make_shared<Character>();
    Ref<OrvanEngine::GameObject> scene;
    Ref<StateService> state;
    Ref<TutorialRunner> runner;
    Ref<MenuManager> manager;
    // One element for each ChallengeStarted event, holding its floor count as text, so the size
    // tells how many runs were started and the content how long they are.
    std::vector<std::string> runs;

    void SetUp() override
    {
        GameWorld::SetUp();
        model->player = std::make_shared<Player>();
        // Owner is a bare pointer to the player, so the player must stay the same object while the
        // hero is used. Reset therefore changes the player's fields and never replaces the player.
        hero->Owner = model->player.get();
        model->player->characters.push_back(hero);
        // Without this flag the counters tab stays locked even in a fight, so both SetUp and Reset
        // grant it.
        model->player->flags.push_back(PlayerRules::kCounterActionFlag);
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        ServiceRegistry::set_DungeonLevels(DungeonLevelRegistry::FromTable(
            TextTable::FromText("f1\tn\t1\t0\t0\t0\t\tBeast\t\t\nf2\tn\t2\t0\t0\t0\t\tBeast\t\tgolem\n", "Config/Floors"), nullptr));
        scene = OrvanEngine::New<OrvanEngine::GameObject>("Scene");
        state = scene->AddComponent<StateService>();
        ServiceRegistry::SetComponent(GameService::StateService, Ref<OrvanEngine::MonoBehaviour>(state.Get()));
        runner = scene->AddComponent<TutorialRunner>();
        TutorialScreenOverlay::Build(runner->get_transform());
        // The tutorial starter an earlier world's set-up left points at the runner replaced here.
        Ui::ServiceRegistry::set_Tutorial(nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::TutorialPlayer, runner);
        manager = scene->AddComponent<MenuManager>();
        Ui::ServiceRegistry::set_MenuManager(manager);
        // The handler captures this fixture, so the hub must not stay registered after the test;
        // TearDown takes it out of the registry.
        ServiceRegistry::get_Events()->add_ChallengeStarted(
            GameEvent108Handler::Lambda([this](Player*, int32_t floors) { runs.push_back(std::to_string(floors)); }));
        EnterFight(static_cast<int32_t>(FloorPhase::Fight));
    }
    void TearDown() override
    {
        // The registries are global and outlive the fixture. They are emptied before the scene is
        // destroyed, so nothing looks up a component that is already gone.
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        Ui::ServiceRegistry::set_Tutorial(nullptr);
        Ui::ServiceRegistry::SetObject(Ui::UiService::TutorialPlayer, nullptr);
        ServiceRegistry::SetComponent(GameService::StateService, nullptr);
        ServiceRegistry::set_DungeonLevels(nullptr);
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>());
        ConfigProvider::Current().SetConfig(nullptr);
        ServiceRegistry::set_Game(nullptr);
        // Takes along the cells and confirmation menus too, because the helpers parent them to the
        // scene. The tests need no clean-up of their own for them.
        OrvanEngine::Object::DestroyImmediate(scene);
        manager = nullptr;
        runner = nullptr;
        state = nullptr;
        hero.reset();
        model.reset();
        GameWorld::TearDown();
    }
    // Each case of a table starts from the same place: a fight, no counters, no run, no tutorial.
    void Reset()
    {
        // Ends a tutorial held by the row before, which would otherwise block spending in the next
        // one. The balance is not restored here, so a test that changes it has to set it back
        // itself.
        runner->StopAll();
        for (int32_t& value : hero->Items.Values)
            value = 0;
        // An active run left over from an earlier row would keep the next run counter from
        // starting one.
        model->player->streak = StreakRecord();
        model->player->flags = {PlayerRules::kCounterActionFlag};
        runs.clear();
        EnterFight(static_cast<int32_t>(FloorPhase::Fight));
    }
    // Puts the player on a new floor in whatever phase is passed, not only the fight: the tests
    // also use 3 to get a refusal. The new floor has a definition, which a test may remove
    // afterwards.
    void EnterFight(int32_t phase)
    {
        model->currentFloor = std::make_shared<FloorState>();
        model->currentFloor->definition = std::make_shared<FloorDefinition>();
        model->currentFloor->phase = phase;
    }
    // The parameters are named after their index in Values. Index 2 is left as it was, since that
    // kind has no cell and is not spent.
    void Counters(int32_t c0, int32_t c1, int32_t c3, int32_t c4)
    {
        hero->Items.Values[0] = c0;
        hero->Items.Values[1] = c1;
        hero->Items.Values[3] = c3;
        hero->Items.Values[4] = c4;
    }
    void RunTutorial()
    {
        // The tutorial is queued first and a frame is run so that the runner takes it up. A failed
        // ASSERT leaves only this helper, not the calling test, which would then go on without a
        // running tutorial.
        runner->Enqueue(HeldTutorial(), "held");
        Frame();
        ASSERT_TRUE(runner->get_IsRunning());
    }
    // The count shown and the highlight are passed in and not read from the hero, so a test can
    // build a stale cell, such as one showing 1 while the hero holds 0.
    Ref<CharacterCounterCell> Cell(int32_t kind, int32_t shown, bool highlighted)
    {
        Ref<CharacterCounterCell> cell = OrvanEngine::New<OrvanEngine::GameObject>("Cell")->AddComponent<CharacterCounterCell>();
        cell->get_gameObject()->get_transform()->SetParent(scene->get_transform(), false);
        cell->Setup(kind, true);
        cell->SetCount(shown, highlighted);
        return cell;
    }
    // Works for either confirmation menu. The menu is parented to the scene and so is destroyed
    // with it.
    template <class T>
    Ref<T> Confirmation()
    {
        Ref<T> menu = OrvanEngine::New<OrvanEngine::GameObject>("Confirm")->AddComponent<T>();
        menu->get_gameObject()->get_transform()->SetParent(scene->get_transform(), false);
        return menu;
    }
};
} // namespace

TEST(CounterScreen, EachSpentKindHasItsPlaceInTheCellListAndKindTwoNone)
{
    // The cell list is not in the order of the kinds: kinds 3, 1, 4 and 0 take places 0 to 3. An
    // index of -1 means that the kind has no cell.
    struct Case
    {
        int32_t kind, index;
    };
    // Kind 2 has no cell; a kind outside 0-4 (a hostile value) none either.
    for (const Case& c : {Case{3, 0}, Case{1, 1}, Case{4, 2}, Case{0, 3}, Case{2, -1}, Case{5, -1}, Case{-1, -1}})
        EXPECT_EQ(TabbedOverviewMenu::CounterCellIndex(c.kind), c.index) << "kind " << c.kind;
}

TEST_F(CounterWorld, ACellSpendsOneOnlyWhenHighlightedAndHeldAndStartsItsFollowUp)
{
    // Held is what the hero owns and shown is what the cell displays. They differ in the stale
    // rows: with 0 held and 1 shown, the click must be refused by the hero's count, and the
    // display stays at 1.
    struct Case
    {
        const char* what;
        int32_t kind, held, shown;
        bool highlighted;
        int32_t left, shownAfter, triggers, runs;
    };
    // The shown count steps down by one after a spend; the window sets it again next frame.
    for (const Case& c : {Case{"kind 1 highlighted", 1, 2, 2, true, 1, 1, 1, 0},
                          Case{"kind 1 plain", 1, 2, 2, false, 2, 2, 0, 0},
                          Case{"kind 1 with a stale highlight and none left", 1, 0, 1, true, 0, 1, 0, 0},
                          Case{"kind 3 highlighted", 3, 2, 2, true, 1, 1, 0, 1},
                          Case{"kind 3 with a stale highlight and none left", 3, 0, 1, true, 0, 1, 0, 0},
                          Case{"kind 0 is only shown", 0, 5, 5, true, 5, 5, 0, 0}})
    {
        Reset();
        hero->Items.Values[c.kind] = c.held;
        // The trigger count runs on across cases and tests, so only the difference around the
        // click is compared.
        const int32_t triggersBefore = StateServiceRequests::TriggerCount();
        Ref<CharacterCounterCell> cell = Cell(c.kind, c.shown, c.highlighted);
        EXPECT_EQ(cell->get_ButtonState(), c.highlighted ? CharacterCounterCell::kStateHighlighted : CharacterCounterCell::kStatePlain) << c.what;
        // Calls the click handler directly, as these cells have no spend button. Kind 1 leads to a
        // state service trigger, kind 3 to a run, and kind 0 to nothing even when highlighted.
        cell->OnSpendClicked();
        EXPECT_EQ(hero->Items.Values[c.kind], c.left) << c.what;
        EXPECT_EQ(cell->get_Count(), c.shownAfter) << c.what;
        EXPECT_EQ(StateServiceRequests::TriggerCount() - triggersBefore, c.triggers) << c.what;
        EXPECT_EQ(runs.size(), static_cast<size_t>(c.runs)) << c.what;
        // The content of runs is read only where a run is expected, since runs[0] does not exist
        // in the other rows.
        if (c.runs)
        {
            EXPECT_EQ(runs[0], std::to_string(CounterOps::RunAmount())) << c.what;
            EXPECT_TRUE(model->player->streak.active) << c.what;
        }
    }
}

TEST_F(CounterWorld, ASecondRunCounterIsSpentButStartsNoSecondRun)
{
    Counters(0, 0, 2, 0);
    Ref<CharacterCounterCell> cell = Cell(3, 2, true);
    cell->OnSpendClicked();
    // A spend puts the cell back to its plain state, in which a click does nothing. This stands in
    // for the window's refresh, so that the second click counts.
    cell->SetCount(1, true);
    cell->OnSpendClicked();
    // Both counters are gone, yet there is one start event and the floors left equal a single
    // RunAmount: the second counter neither restarts nor lengthens the active run.
    EXPECT_EQ(hero->Items.Values[3], 0);
    EXPECT_EQ(runs, std::vector<std::string>{std::to_string(CounterOps::RunAmount())});
    EXPECT_EQ(model->player->streak.floorsLeft, CounterOps::RunAmount());
}

TEST_F(CounterWorld, ATicketIsSpentOnlyWhenTheWalkOffCanStart)
{
    // Left is the number of tickets the hero keeps. A running tutorial must leave the ticket
    // unspent, so 1 stays 1 although the cell is highlighted.
    struct Case
    {
        const char* what;
        int32_t tickets;
        bool tutorial;
        int32_t left;
    };
    for (const Case& c : {Case{"a ticket, nothing in the way", 1, false, 0}, Case{"no ticket", 0, false, 0},
                          Case{"a tutorial runs", 1, true, 1}})
    {
        Reset();
        hero->Items.Values[4] = c.tickets;
        if (c.tutorial)
            RunTutorial();
        Ref<CharacterCounterCell> cell = Cell(4, c.tickets, true);
        // Read after the held tutorial has been started, so that the comparison below counts only
        // what the click adds.
        const size_t queued = runner->get_QueueLength();
        cell->OnSpendClicked();
        EXPECT_EQ(hero->Items.Values[4], c.left) << c.what;
        // The two conditions that vary between the rows. The level requirement is not among them,
        // as it is tested separately after the loop.
        const bool used = c.tickets > 0 && !c.tutorial;
        EXPECT_EQ(cell->get_Count(), used ? 0 : c.tickets) << c.what << ": a refusal keeps the count";
        // A used ticket queues the walk-off into the mode behind what runs.
        EXPECT_EQ(runner->get_QueueLength(), queued + (used ? 1u : 0u)) << c.what;
    }
    Reset();
    // Below the balance's level the ticket waits.
    hero->Items.Values[4] = 1;
    // Sets the requirement one level above the player's capped level, the smallest value that must
    // refuse. get_Balance gives the shared balance itself, so the change lasts until it is
    // overwritten below.
    Core::ServiceRegistry::get_Balance().CounterTicketLevel = PlayerRules::GetCappedLevel(*model->player) + 1;
    EXPECT_FALSE(CounterOps::CanUseTicket());
    Cell(4, 1, true)->OnSpendClicked();
    EXPECT_EQ(hero->Items.Values[4], 1);
    // With a requirement of 0 the same ticket may be used again, which shows that the level alone
    // held it back.
    Core::ServiceRegistry::get_Balance().CounterTicketLevel = 0;
    EXPECT_TRUE(CounterOps::CanUseTicket());
}

TEST_F(CounterWorld, TheCountersTabSpendsOnlyDuringAFloorsFightOutsideATutorialWithTheFlag)
{
    struct Case
    {
        const char* what;
        int32_t phase;
        bool definition, closed, flag, tutorial;
        bool locked;
    };
    // The first row meets every condition and is unlocked. Each later row breaks exactly one of
    // them, so a wrong result points to the check concerned.
    for (const Case& c : {Case{"a fight", 4, true, false, true, false, false}, Case{"phase 3", 3, true, false, true, false, true},
                          Case{"no floor definition", 4, false, false, true, false, true}, Case{"a closed floor", 4, true, true, true, false, true},
                          Case{"without the counter flag", 4, true, false, false, false, true},
                          Case{"a tutorial runs", 4, true, false, true, true, true}})
    {
        Reset();
        // Comes before the edits below, because it replaces the floor and would undo a removed
        // definition or a closed mark.
        EnterFight(c.phase);
        if (!c.definition)
            model->currentFloor->definition.reset();
        model->currentFloor->closed = c.closed;
        if (!c.flag)
            model->player->flags.clear();
        if (c.tutorial)
            RunTutorial();
        EXPECT_EQ(TabbedOverviewMenu::IsCounterActionLocked(), c.locked) << c.what;
    }
    // No floor at all is a case of its own: the lock must be answered without a floor to read the
    // phase from.
    model->currentFloor.reset();
    EXPECT_TRUE(TabbedOverviewMenu::IsCounterActionLocked()) << "off a floor";
}

TEST_F(CounterWorld, TheKeyConfirmationIsAllowedInAFightWithAKeyAndTriggersTheStateService)
{
    // Keys are the counters of kind 1. Allowed is the expected answer of both IsAllowed and
    // OnConfirm, and it also decides whether a key is spent and a trigger sent.
    struct Case
    {
        const char* what;
        int32_t phase, keys;
        bool tutorial, allowed;
    };
    for (const Case& c : {Case{"phase 4 with a key", 4, 1, false, true}, Case{"phase 3", 3, 1, false, false}, Case{"no key left", 4, 0, false, false},
                          Case{"a tutorial runs", 4, 1, true, false}})
    {
        Reset();
        const int32_t triggersBefore = StateServiceRequests::TriggerCount();
        EnterFight(c.phase);
        Counters(0, c.keys, 0, 0);
        if (c.tutorial)
            RunTutorial();
        Ref<HeroCounterConfirmMenu> menu = Confirmation<HeroCounterConfirmMenu>();
        EXPECT_EQ(menu->IsAllowed(), c.allowed) << c.what;
        // OnConfirm has to refuse by itself and not rely on the caller having asked IsAllowed. A
        // refusal returns false, keeps the key and sends no trigger.
        EXPECT_EQ(menu->OnConfirm(), c.allowed) << c.what;
        EXPECT_EQ(hero->Items.Values[1], c.allowed ? c.keys - 1 : c.keys) << c.what;
        EXPECT_EQ(StateServiceRequests::TriggerCount() - triggersBefore, c.allowed ? 1 : 0) << c.what;
    }
}

TEST_F(CounterWorld, TheRunConfirmationWithoutAChargeStartsNothingAndTwoChargesStartOneRun)
{
    Ref<RunStartConfirmMenu> menu = Confirmation<RunStartConfirmMenu>();
    // All counters are still 0 here, so the confirmation must report failure without starting a
    // run or touching the streak.
    EXPECT_FALSE(menu->OnConfirm());
    EXPECT_TRUE(runs.empty());
    EXPECT_FALSE(model->player->streak.active);

    Counters(0, 0, 2, 0);
    EXPECT_TRUE(menu->OnConfirm());
    // Returns true although a run is already active: the result tells that a charge was spent, not
    // that a run began. Two charges therefore give two successes but one start event.
    EXPECT_TRUE(menu->OnConfirm());
    EXPECT_EQ(hero->Items.Values[3], 0);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_FALSE(menu->OnConfirm()) << "none left";
}
} // namespace Game::test

namespace Game::test
{
TEST_F(CounterWorld, TheBuildRefusesARunOfNoFloorsAndANegativeTicketLevel)
{
    // A copy, so the bad values set below stay out of the balance the other tests share.
    BalanceConfig balance = Core::ServiceRegistry::get_Balance();
    // Counts the problems whose text contains the given part. It captures the balance by reference
    // and checks it anew on each call, so later edits are seen.
    auto named = [&](const std::string& part) {
        const std::vector<std::string> problems = ConfigValidation::CheckBalance(balance);
        return std::count_if(problems.begin(), problems.end(), [&](const std::string& p) { return p.find(part) != std::string::npos; });
    };
    // The unchanged balance must raise neither problem; otherwise the counts of 1 below would not
    // prove that the edits caused them.
    EXPECT_EQ(named("CounterRunFloors"), 0);
    EXPECT_EQ(named("CounterTicketLevel"), 0);
    balance.CounterRunFloors = 0;
    balance.CounterTicketLevel = -1;
    EXPECT_EQ(named("balance: CounterRunFloors 0 is not above 0"), 1);
    EXPECT_EQ(named("balance: CounterTicketLevel -1 is negative"), 1);
}
} // namespace Game::test

namespace Game::test
{
TEST_F(CounterWorld, ASavedNegativeCounterIsReadAsNoneWithAWarningNamingIt)
{
    // Created before the read, so that the warnings logged during it are captured.
    ScriptLogCapture log;
    Player read;
    PlayerJson::Read(R"({"characters": [{"items": {"stacks": [], "values": [-4, 2, 0, -2147483648, 7]}}]})", read);
    ASSERT_EQ(read.characters.size(), 1u);
    const ItemCollection& items = read.characters[0]->Items;
    // Bad values become 0 in place and the others keep their index: 2 stays at 1 and 7 at 4. The
    // smallest int32 is included because it has no positive counterpart in that type.
    EXPECT_EQ(std::vector<int32_t>(std::begin(items.Values), std::end(items.Values)), (std::vector<int32_t>{0, 2, 0, 0, 7}));
    EXPECT_EQ(MessagesWith(log, "Player save: character counter 0 was -4; 0 is kept").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Player save: character counter 3 was -2147483648; 0 is kept").size(), 1u);
}
} // namespace Game::test

namespace Game::test
{
namespace
{
// Builds a StateButton by hand from a face, a click target and two texts, so its look can be
// tested without a screen around it.
struct StateButtonWorld : GameWorld
{
    Ref<OrvanEngine::GameObject> go;
    Ref<StateButton> button;
    void SetUp() override
    {
        GameWorld::SetUp();
        // The UI bindings and script classes are registered before the first UI component is added
        // below.
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        go = OrvanEngine::New<OrvanEngine::GameObject>("Button");
        go->AddComponent<OrvanEngine::RectTransform>();
        button = go->AddComponent<StateButton>();
        button->Face = go->AddComponent<OrvanEngine::UI::Image>();
        button->Target = go->AddComponent<OrvanEngine::UI::Button>();
        // Makes a child object for each text, so label and price can be shown, hidden and read
        // separately. The children are destroyed with the button.
        auto part = [this](const char* name) {
            auto child = OrvanEngine::New<OrvanEngine::GameObject>(name);
            child->get_transform()->SetParent(go->get_transform(), false);
            return child;
        };
        button->Label = part("Label")->AddComponent<OrvanEngine::UI::Text>();
        button->PriceText = part("Price")->AddComponent<OrvanEngine::UI::Text>();
    }
    void TearDown() override
    {
        button = nullptr;
        OrvanEngine::Object::DestroyImmediate(go);
        GameWorld::TearDown();
    }
};
} // namespace

TEST_F(StateButtonWorld, EachStateHasItsLookAndAStateWithoutALabelShowsTheLastOneSet)
{
    // Only states 3 and 11 get a label, and USE is set last. State 8 follows state 3 in the table
    // and must show USE again, so the fallback is the label set last, not the one shown last.
    button->SetLabel(3, "UNLOCK");
    button->SetLabel(11, "USE");
    struct Case
    {
        int32_t state;
        bool interactable, price;
        const char* label;
    };
    // 99 is no state of the screens: plain and untouched.
    for (const Case& c : {Case{1, true, true, "USE"}, Case{2, false, true, "USE"}, Case{3, true, false, "UNLOCK"}, Case{8, true, false, "USE"},
                          Case{10, true, false, "USE"}, Case{11, false, false, "USE"}, Case{99, false, false, "USE"}})
    {
        // SetPrice also switches the state, so each row makes just one call. Going from state 2 to
        // 3 through SetState must clear the 120 and hide the price text.
        if (c.price)
            button->SetPrice(c.state, "120", nullptr);
        else
            button->SetState(c.state);
        const std::string where = "state " + std::to_string(c.state);
        EXPECT_EQ(button->get_State(), c.state) << where;
        EXPECT_EQ(button->Target->IsInteractable(), c.interactable) << where;
        EXPECT_EQ(button->PriceText->get_enabled(), c.price) << where;
        EXPECT_EQ(OrvanEngine::ToUTF8(button->PriceText->get_text()), c.price ? "120" : "") << where;
        EXPECT_EQ(OrvanEngine::ToUTF8(button->Label->get_text()), c.label) << where;
        // The expected colour comes from LookOf itself, so this checks that the look reaches the
        // face, not which colour a state has.
        const float* want = StateButton::LookOf(c.state).color;
        EXPECT_EQ(button->Face->get_color(), OrvanEngine::Color(want[0], want[1], want[2], want[3])) << where;
    }
    button->SetVisible(false);
    EXPECT_FALSE(go->get_activeSelf());
}

TEST_F(CounterWorld, ACellsSpendButtonTakesTheStateItsCountIsShownWithAndTapsOnlyWhenHighlighted)
{
    Reset();
    hero->Items.Values[1] = 2;
    Ref<CharacterCounterCell> cell = OrvanEngine::New<OrvanEngine::GameObject>("Cell")->AddComponent<CharacterCounterCell>();
    cell->get_gameObject()->get_transform()->SetParent(scene->get_transform(), false);
    auto face = OrvanEngine::New<OrvanEngine::GameObject>("Spend");
    face->get_transform()->SetParent(cell->get_transform(), false);
    // Unlike the cells from the Cell helper, this one has a real button, so the clicks below also
    // test that the button is connected to the cell. Its parts are assigned before Awake and Setup
    // are called.
    cell->SpendButton = face->AddComponent<StateButton>();
    cell->SpendButton->Target = face->AddComponent<OrvanEngine::UI::Button>();
    cell->SpendButton->Label = face->AddComponent<OrvanEngine::UI::Text>();
    cell->Awake();
    cell->Setup(1, false);
    // The label is set for the plain state and shows in the highlighted one too.
    const std::string label = OrvanEngine::ToUTF8(cell->SpendButton->Label->get_text());
    EXPECT_FALSE(label.empty());
    cell->SetCount(2, false);
    EXPECT_EQ(cell->SpendButton->get_State(), CharacterCounterCell::kStatePlain);
    // Invoke runs the listeners without asking whether the button is interactable, so the Button
    // component does not block this click and the counter must still stay at 2.
    cell->SpendButton->Target->get_onClick()->Invoke();
    EXPECT_EQ(hero->Items.Values[1], 2);
    cell->SetCount(2, true);
    EXPECT_EQ(cell->SpendButton->get_State(), CharacterCounterCell::kStateHighlighted);
    EXPECT_EQ(OrvanEngine::ToUTF8(cell->SpendButton->Label->get_text()), label);
    cell->SpendButton->Target->get_onClick()->Invoke();
    EXPECT_EQ(hero->Items.Values[1], 1);
    // One counter is left, yet the button is plain again after the spend. A quick second tap
    // therefore spends nothing until SetCount highlights the cell anew.
    EXPECT_EQ(cell->SpendButton->get_State(), CharacterCounterCell::kStatePlain);
}
} // namespace Game::test
