// The spawn slot panel (content 65) over a player's goal list: one cell per slot not counting
// down, sorted, the running line, the used count against the capacity, the new marker and the
// seen mark (event 111) once; refreshed by events 110 and 112 for the player's own list only.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/PresentationSeams.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Heroes/HeroDetailsMenu.h"
#include "Game/Hud/MainScreen/SpawnSlotPanel.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/GameplayFakes.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Base/Text.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// The goals' progress: every key of the table reads the same value.
class SlotProgress final : public IStatDescriptors
{
public:
    // One number stands for the progress of whatever key is asked for, so a test moves all its
    // goals at once by setting it.
    double value = 0;
    // The current value is not limited to the target, while the progress is. With a value of 4 and
    // a target of 3 it reports 4 and 1.0, so the "3/3" the panel tests expect must come from the
    // cell's own limiting. A target of 0 gives a progress of 0 instead of a division by zero.
    bool TryGetProgress(const std::string& key, Player*, double& current, double start, double target, float& progress) override
    {
        if (key.empty())
            return false;
        current = value - start;
        progress = target > 0 ? static_cast<float>(std::clamp(current / target, 0.0, 1.0)) : 0.0f;
        return true;
    }
};

// Cells as the prefab has them: the texts and the state objects the panel reads and switches.
class TestCellFactory final : public IPoolFactory<Ref<OrvanEngine::GameObject>>
{
public:
    // Builds a cell with the texts and state objects wired by hand and hands it out inactive, so
    // whoever takes one must switch it on; the tests that use the pool directly do so themselves.
    Ref<OrvanEngine::GameObject> Create() override
    {
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Cell");
        go->AddComponent<OrvanEngine::RectTransform>();
        const Ref<SpawnSlotCell> cell = go->AddComponent<SpawnSlotCell>();
        const auto text = [&](const char* name) {
            const Ref<OrvanEngine::GameObject> child = OrvanEngine::New<OrvanEngine::GameObject>(name);
            child->AddComponent<OrvanEngine::RectTransform>();
            child->get_transform()->SetParent(go->get_transform(), false);
            return child->AddComponent<OrvanEngine::UI::Text>();
        };
        const auto part = [&](const char* name) {
            const Ref<OrvanEngine::GameObject> child = OrvanEngine::New<OrvanEngine::GameObject>(name);
            child->get_transform()->SetParent(go->get_transform(), false);
            return child;
        };
        cell->NameText = text("Name");
        cell->DescriptionText = text("Description");
        cell->AmountText = text("Amount");
        cell->RewardText = text("Reward");
        cell->TimerText = text("Timer");
        cell->KindTwoLabel = text("KindTwo");
        cell->Collect = part("Collect");
        cell->CompleteState = part("Complete");
        cell->RunningState = part("Running");
        cell->NewMarker = part("New");
        cell->Highlight = part("Highlight");
        go->SetActive(false);
        // Remembers the cells made so that TearDown can destroy them and a test can tell reuse
        // from new cells by the count.
        made.push_back(go);
        return go;
    }
    void ReleaseResources() override {}
    void Recycle(const Ref<OrvanEngine::GameObject>& item) override { item->SetActive(false); }
    void Destroy(const Ref<OrvanEngine::GameObject>& item) override { OrvanEngine::Object::DestroyImmediate(item); }
    std::vector<Ref<OrvanEngine::GameObject>> made;
};

// Joins the real panel, pool and signal hub to a fake gameplay layer. The player's goal list feeds
// the panel, the cells come from a pool over TestCellFactory, and seenEvents counts event 111 as
// the hub raises it.
struct SpawnSlotPanelWorld : GameWorld
{
    std::shared_ptr<FakeGameplay> fake;
    std::shared_ptr<SlotProgress> progress = std::make_shared<SlotProgress>();
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<GameSignalHub> hub = std::make_shared<GameSignalHub>();
    std::shared_ptr<TestCellFactory> cells = std::make_shared<TestCellFactory>();
    Ref<SpawnSlotPanel> panel;
    int32_t seenEvents = 0;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        fake = FakeGameplay::Install();
        // Set after Install, so this is the progress source left in force whatever the fake puts
        // in place.
        GameplaySeams::StatDescriptors() = progress;
        model->player = std::make_shared<Player>();
        model->player->goals.set_Holder(model->player.get());
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(hub);
        hub->add_GoalFlagged(GameEvent111Handler::Lambda([this](Player*, Goal*) { ++seenEvents; }));
        // The pool grows by one cell at a time, so the number made follows the largest number in
        // use at once: three slots, three cells.
        Ui::ServiceRegistry::SetShared(Ui::UiService::SpawnCellPool, std::make_shared<Ui::CellPool>(cells, 1, PoolGrowth::AddOne, false));
        const Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Content65");
        root->AddComponent<OrvanEngine::RectTransform>();
        panel = root->AddComponent<SpawnSlotPanel>();
        const auto child = [&](const char* name) {
            const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
            go->AddComponent<OrvanEngine::RectTransform>();
            go->get_transform()->SetParent(root->get_transform(), false);
            return go;
        };
        panel->CellContainer = child("Cells")->get_transform().As<OrvanEngine::RectTransform>();
        panel->RunningLine = child("Running");
        panel->RunningTimerText = child("Timer")->AddComponent<OrvanEngine::UI::Text>();
        panel->CapacityText = child("Capacity")->AddComponent<OrvanEngine::UI::Text>();
        panel->UsedText = child("Used")->AddComponent<OrvanEngine::UI::Text>();
    }
    void TearDown() override
    {
        // The panel goes first, while the pool and the events it works with are still registered.
        if (panel)
            OrvanEngine::Object::DestroyImmediate(panel->get_gameObject());
        // Cells still under the panel's container are destroyed together with it, so their entries
        // here may already be dead and are passed over.
        for (const Ref<OrvanEngine::GameObject>& go : cells->made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        Ui::ServiceRegistry::SetShared(Ui::UiService::SpawnCellPool, nullptr);
        ServiceRegistry::ClearEvents();
        FakeGameplay::Uninstall();
        GameWorld::TearDown();
    }
    GoalList& List() { return model->player->goals; }
    // Adds a goal to the given list and returns it by reference. The list holds it by shared
    // pointer, so the reference stays good when more goals are added, but not after the list is
    // cleared or the goal is popped. Goals count as seen unless told otherwise, which keeps the
    // new marker and event 111 out of tests that are not about them.
    Goal& Add(GoalList& list, const std::string& key, double target, int64_t waitLeft = -1, bool seen = true)
    {
        auto g = std::make_shared<Goal>();
        g->ObjectiveKey = key;
        g->Target = target;
        g->Flagged = seen;
        // A wait of 0 or more makes a goal that is counting down. It was completed 60 s ago with a
        // wait 60 s longer than asked: for 7140 the wait is 7200, of which 60 have passed, so 7140
        // are left.
        if (waitLeft >= 0)
        {
            g->Claimable = true;
            g->CompletionTime = fake->now - 60;
            g->ClaimWait = waitLeft + 60;
        }
        // The owner is what links a goal to a list; the event test depends on it to tell the
        // player's goals from another list's.
        g->set_Owner(&list);
        list.Goals.push_back(g);
        return *g;
    }
    // A missing component and a text that was not set both read as an empty string, so comparisons
    // need no null checks.
    static std::string Text(const Ref<OrvanEngine::UI::Text>& t) { return t && t->get_text() ? t->get_text()->ToUTF8() : std::string(); }
    // Takes the expected name from the same localized table and in upper case, so the tests do not
    // hold a name in one language.
    static std::string Name(const char* key) { return ToUpperInvariant(LocalizedText::Get(std::string(key) + ".title")); }
    // Reads the cells in the panel's own order and leaves out inactive ones, so a single
    // comparison checks which slots show, their order and their amounts.
    std::vector<std::string> ShownNames() const
    {
        std::vector<std::string> names;
        for (const Ref<SpawnSlotCell>& cell : panel->get_Cells())
            if (cell->get_gameObject()->get_activeSelf())
                names.push_back(cell->get_Name() + " " + cell->get_Amount());
        return names;
    }
};

TEST_F(SpawnSlotPanelWorld, ShowsEachSlotNotCountingDownInOrderWithTheRunningLineAndTheUsedCount)
{
    struct Case
    {
        const char* name;
        std::vector<int64_t> waits;   // per slot (kills, floors, chests): -1 not running, else seconds left
        int32_t used, capacity;
        std::vector<std::string> shown;
        int64_t running;               // the line's seconds; -1: hidden
        std::string usedText;
    };
    // A value of 4 for each goal gives 4/25 and 4/10, while the floors goal has passed its target
    // of 3 and reads 3/3.
    progress->value = 4;
    const std::string kills = Name("stat.kills") + " 4/25", floors = Name("stat.floors") + " 3/3", chests = Name("stat.chests") + " 4/10";
    const std::vector<Case> cases{
        // Equal waits: keyed slots by key text (chests, floors, kills); the amount is limited to the target.
        {"none running", {-1, -1, -1}, 1, 5, {chests, floors, kills}, -1, "1/5"},
        {"one counting down", {-1, 7140, -1}, 2, 5, {chests, kills}, 7140, "2/5"},
        // The shortest countdown is the line's.
        {"all counting down", {3600, 7140, 120}, 0, 5, {}, 120, "0/5"},
        {"used above the capacity", {-1, -1, -1}, 9, 5, {chests, floors, kills}, -1, "5/5"},
        {"a capacity of 0", {-1, -1, -1}, 0, 0, {chests, floors, kills}, -1, "0/0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        List().Goals.clear();
        List().CompletedCount = c.used;
        // The capacity reaches the panel through the fake gameplay layer, whereas the used count
        // is a field of the list.
        fake->countForPlayer = c.capacity;
        Add(List(), "stat.kills", 25, c.waits[0]);
        Add(List(), "stat.floors", 3, c.waits[1]);
        Add(List(), "stat.chests", 10, c.waits[2]);
        panel->OnOpened(nullptr);
        // A slot counting down keeps its cell and merely hides it, so there are three cells even
        // when all three are waiting and ShownNames is empty.
        EXPECT_EQ(panel->get_Cells().size(), 3u) << "one cell per configured slot";
        EXPECT_EQ(ShownNames(), c.shown);
        EXPECT_EQ(panel->RunningLine->get_activeSelf(), c.running >= 0);
        if (c.running >= 0)
        {
            EXPECT_EQ(Text(panel->RunningTimerText), MenuHelper::FormatHoursMinutes(c.running));
        }
        EXPECT_EQ(Text(panel->UsedText), c.usedText);
        // Closing must give up the cells, or the next case would start with this one's.
        panel->OnClosed();
        EXPECT_TRUE(panel->get_Cells().empty());
    }
    // The bar: the shown count over the capacity, empty for none; a list of another kind has no cap.
    struct Fill
    {
        int32_t capacity, used, shown;
        float fill;
    };
    for (const Fill& f : {Fill{5, 1, 1, 0.2f}, Fill{5, 9, 5, 1.0f}, Fill{0, 0, 0, 0.0f}, Fill{0, 3, 0, 0.0f}})
    {
        // The shown count is the used count limited to the capacity, and the fill is their ratio:
        // 1 of 5 gives 0.2, and 9 of 5 shows 5 and fills to 1.0. A capacity of 0 gives 0 for both,
        // even with 3 used, so nothing is divided by zero.
        const SpawnSlotPanel::Usage u = SpawnSlotPanel::UsageOf(f.capacity, f.used);
        EXPECT_EQ(u.shown, f.shown) << f.capacity << " " << f.used;
        EXPECT_FLOAT_EQ(u.fill, f.fill) << f.capacity << " " << f.used;
    }
    GoalList other(3);
    EXPECT_EQ(other.GetTargetCount(), std::numeric_limits<int32_t>::max());
}

TEST_F(SpawnSlotPanelWorld, ASlotShownForTheFirstTimeWearsItsNewMarkerUnlessMarkedSeenFirstAndIsMarkedSeenOnce)
{
    // The balance switch: marked seen after the set-up (the marker shows once), or before it (never shows).
    for (const bool seenFirst : {false, true})
    {
        SCOPED_TRACE(seenFirst ? "marked seen first" : "set up first");
        fake->seenFirst = seenFirst;
        List().Goals.clear();
        seenEvents = 0;
        // This goal starts out unseen, the other one seen. By key order the chests come before the
        // kills, so the fresh goal lands in cell 0 and the seen one in cell 1.
        Goal& fresh = Add(List(), "stat.chests", 10, -1, false);
        Add(List(), "stat.kills", 25);
        panel->OnOpened(nullptr);
        const Ref<SpawnSlotCell>& first = panel->get_Cells()[0];
        ASSERT_EQ(first->get_Name(), Name("stat.chests"));
        // The switch changes what the player sees and nothing else: in both orders the goal ends
        // up flagged and event 111 is raised once.
        EXPECT_EQ(first->NewMarker->get_activeSelf(), !seenFirst);
        EXPECT_FALSE(panel->get_Cells()[1]->NewMarker->get_activeSelf());
        EXPECT_TRUE(fresh.Flagged);
        EXPECT_EQ(seenEvents, 1);
        // The goal is flagged by now, so a second pass takes the marker off and raises no further
        // event.
        panel->Refresh();
        EXPECT_FALSE(first->NewMarker->get_activeSelf());
        EXPECT_EQ(seenEvents, 1) << "seen once";
        panel->OnClosed();
    }
    // Opened again without a close: still one cell a slot, the pool's cells reused.
    panel->OnOpened(nullptr);
    panel->OnOpened(nullptr);
    EXPECT_EQ(panel->get_Cells().size(), 3u);
    // Three openings in a row and the two loops before them were all served by the same three
    // cells, so none was lost on the way to the pool.
    EXPECT_EQ(cells->made.size(), 3u);
    panel->OnClosed();
}

TEST_F(SpawnSlotPanelWorld, AKindTwoSlotShowsItsCompleteAndRunningStatesAndAKindOneSlotItsProgress)
{
    // The constructor's argument is the list's kind. Kinds 1 and 2 are given the same goals below,
    // so a difference in the cell comes from the list that owns the goal.
    GoalList event(2);
    struct Case
    {
        const char* name;
        GoalList* list;
        bool done, running;
        // What the cell should show. The collect value is checked against two objects, Collect and
        // CompleteState, which go on and off together.
        bool collect, amount, runningState, nameShown;
    };
    const std::vector<Case> cases{
        {"kind 1, idle", &List(), false, false, false, true, false, true},
        {"kind 1, waiting: no running look", &List(), true, true, false, true, false, true},
        {"kind 2, reached and not running: complete", &event, true, false, true, false, false, true},
        {"kind 2, running", &event, true, true, false, true, true, false},
    };
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::SpawnCellPool);
    // Taken straight from the pool without a panel, so Setup is tested alone; it has to be
    // released at the end of the test.
    const Ref<SpawnSlotCell> cell = pool->Get()->GetComponent<SpawnSlotCell>();
    cell->get_gameObject()->SetActive(true);
    // One cell goes through the cases without being reset, so Setup must undo what the goal before
    // it left behind as well as set its own state.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.list->Goals.clear();
        Goal& g = Add(*c.list, "stat.kills", 25, c.running ? 600 : -1);
        // Set by hand, so a case can be reached or not whatever the shared progress value is.
        g.Done = c.done;
        // The third argument switches the highlight: true here, and false in the call after the
        // loop.
        cell->Setup(model->player.get(), g, true, nullptr);
        EXPECT_EQ(cell->Collect->get_activeSelf(), c.collect);
        EXPECT_EQ(cell->CompleteState->get_activeSelf(), c.collect);
        EXPECT_EQ(cell->AmountText->get_gameObject()->get_activeSelf(), c.amount);
        EXPECT_EQ(cell->RunningState->get_activeSelf(), c.runningState);
        EXPECT_EQ(cell->NameText->get_gameObject()->get_activeSelf(), c.nameShown);
        EXPECT_TRUE(cell->Highlight->get_activeSelf());
    }
    // Without a spawn entry: no name, its amount as what it counts of its target.
    List().Goals.clear();
    // The key has no entry to take a name from, and Setup must give an empty name for it instead
    // of failing.
    Goal& unknown = Add(List(), "stat.nowhere", 7);
    cell->Setup(model->player.get(), unknown, false, nullptr);
    EXPECT_EQ(cell->get_Name(), "");
    EXPECT_FALSE(cell->Highlight->get_activeSelf());
    pool->Release(cell->get_gameObject());
}

TEST_F(SpawnSlotPanelWorld, ACellsRewardReadsItsAmountOrTheCeremonysLabelOfItsItemWithoutThePlus)
{
    const std::shared_ptr<Ui::CellPool> pool = Ui::ServiceRegistry::Get<Ui::CellPool>(Ui::UiService::SpawnCellPool);
    const Ref<SpawnSlotCell> cell = pool->Get()->GetComponent<SpawnSlotCell>();
    cell->get_gameObject()->SetActive(true);
    // The item's amount comes from this balance table, so "100" in the cases is read through the
    // key and not from the goal.
    auto gems = std::make_shared<TextDoubleMap>();
    gems->Add("gems.offer3", 100);
    ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
    Core::ServiceRegistry::get_Balance().Setting067 = gems;
    Goal& item = Add(List(), "stat.kills", 25);
    item.RewardKey = "gems.offer3";
    // The screens' start-up publishes the ceremony's labels; a cell set up before that cannot read one.
    PresentationSeams::AmountTexts() = nullptr;
    // The goal already names an item at this point, so its label is needed at once and the missing
    // provider shows as a null reference.
    EXPECT_THROW(cell->Setup(model->player.get(), item, true, nullptr), OrvanEngine::NullReferenceException);
    PresentationSeams::AmountTexts() = std::make_shared<CeremonyAmountTexts>();
    struct Case
    {
        const char* name;
        std::string key;
        double amount;
        std::string shown;
    };
    // An item takes priority over an amount: with both set the cell shows 100, not 40. The amount
    // is used when the key is empty, and with neither the text is empty and not "0".
    for (const Case& c : {Case{"an item", "gems.offer3", 0, "100"}, Case{"an item and an amount: the item", "gems.offer3", 40, "100"},
                          Case{"an amount", "", 40, "40"}, Case{"nothing", "", 0, ""}})
    {
        item.RewardKey = c.key;
        item.RewardAmount = c.amount;
        cell->Setup(model->player.get(), item, true, nullptr);
        EXPECT_EQ(cell->get_RewardText(), c.shown) << c.name;
    }
    // The label provider and the config are shared beyond this fixture, so both are put back for
    // the tests that follow.
    PresentationSeams::AmountTexts() = nullptr;
    ConfigProvider::Current().Reset();
    pool->Release(cell->get_gameObject());
}

TEST_F(SpawnSlotPanelWorld, TheHeroScreensGoalCounterReadsTheReachedGoalsAndFollowsTheirEventsWhileEnabled)
{
    // Made inactive: the screen's rows (its awakening) are not what this looks at.
    const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content23");
    go->SetActive(false);
    const Ref<HeroDetailsMenu> hero = go->AddComponent<HeroDetailsMenu>();
    hero->ReadySlotsLabel = go->AddComponent<OrvanEngine::UI::Text>();
    hero->SlotTotalLabel = OrvanEngine::New<OrvanEngine::GameObject>("Total")->AddComponent<OrvanEngine::UI::Text>();
    // Joins the two labels so that one comparison covers the reached count and the total.
    const auto counter = [&] { return Text(hero->ReadySlotsLabel) + " " + Text(hero->SlotTotalLabel); };
    hero->RefreshSpawnSlots(model->player.get());
    EXPECT_EQ(counter(), std::string(HeroDetailsMenu::kPlaceholder) + " " + HeroDetailsMenu::kEmptyCount) << "no goals";
    // At 4 the floors goal has reached its 3 and the kills goal has not reached its 25. The
    // waiting chests goal is left out of the first number but still counts in the total, which
    // gives 1 of 3.
    progress->value = 4;
    Goal& kills = Add(List(), "stat.kills", 25);
    Add(List(), "stat.floors", 3);
    Add(List(), "stat.chests", 10, 600);   // waiting: not running, so not counted however far it got
    hero->RefreshSpawnSlots(model->player.get());
    EXPECT_EQ(counter(), std::string("1 ") + HeroDetailsMenu::kCountPrefix + "3");
    // Called by hand, since the object is inactive and the engine would not enable the component.
    // From here on the counter follows the hub.
    hero->OnEnable();
    // Now the kills goal is reached too, 30 against 25, while the chests goal is past its 10 but
    // still waiting: 2 of 3. Changing the value alone does not touch the labels; the event below
    // does.
    progress->value = 30;
    hub->RaiseGoalAssigned(model->player.get(), &kills);
    EXPECT_EQ(counter(), std::string("2 ") + HeroDetailsMenu::kCountPrefix + "3") << "event 110";
    // Drops the waiting chests goal from the end of the list, so the total falls to 2 and the
    // reached count stays.
    List().Goals.pop_back();
    hub->RaiseGoalCompleted(model->player.get(), &kills, true);
    EXPECT_EQ(counter(), std::string("2 ") + HeroDetailsMenu::kCountPrefix + "2") << "event 112";
    hero->OnDisable();
    // Leaves the kills goal alone in the list. A counter still listening would now read 1 of 1, so
    // the unchanged text shows that the handlers were removed.
    List().Goals.pop_back();
    hub->RaiseGoalAssigned(model->player.get(), &kills);
    EXPECT_EQ(counter(), std::string("2 ") + HeroDetailsMenu::kCountPrefix + "2") << "not listening once disabled";
    // The total label was made on an object of its own, outside the screen's object, so destroying
    // the screen would not remove it.
    OrvanEngine::Object::DestroyImmediate(hero->SlotTotalLabel->get_gameObject());
    OrvanEngine::Object::DestroyImmediate(go);
}

TEST_F(SpawnSlotPanelWorld, EventsOnTheOwnListRefreshTheOpenPanelAndOthersDoNot)
{
    Goal& mine = Add(List(), "stat.kills", 25);
    GoalList event(2);
    // Same key and target as the player's own goal, and raised for the same player, so the owning
    // list is what sets the two apart.
    Goal& theirs = Add(event, "stat.kills", 25);
    panel->OnOpened(nullptr);
    // Opening refreshes the panel as well, so the counts below are taken as differences from this
    // number.
    const int32_t opened = panel->get_Refreshes();
    struct Case
    {
        const char* name;
        std::function<void()> raise;
        int32_t more;
    };
    // The handlers keep references to the goals and lists above, so the table must not outlive
    // this test's locals. The two rows that expect 0 follow the two that expect 1, which shows
    // first that the panel is listening.
    const std::vector<Case> cases{
        {"110 on the own list", [&] { hub->RaiseGoalAssigned(model->player.get(), &mine); }, 1},
        {"112 on the own list", [&] { hub->RaiseGoalCompleted(model->player.get(), &mine, true); }, 1},
        {"110 on an event's list", [&] { hub->RaiseGoalAssigned(model->player.get(), &theirs); }, 0},
        {"112 on an event's list", [&] { hub->RaiseGoalCompleted(model->player.get(), &theirs, false); }, 0},
    };
    for (const Case& c : cases)
    {
        const int32_t before = panel->get_Refreshes();
        c.raise();
        EXPECT_EQ(panel->get_Refreshes() - before, c.more) << c.name;
    }
    // Checks the sum as well as the steps: two refreshes from the own list and none from the
    // other.
    EXPECT_EQ(panel->get_Refreshes(), opened + 2);
    // The panel is still open here, with its cells in place; being disabled is enough to stop it
    // from following events.
    panel->set_enabled(false);
    hub->RaiseGoalAssigned(model->player.get(), &mine);
    EXPECT_EQ(panel->get_Refreshes(), opened + 2) << "a disabled panel does not listen";
    panel->OnClosed();
}
} // namespace
} // namespace Game::test
