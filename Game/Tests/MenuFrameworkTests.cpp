// The menu framework: the id tables, the manager's transitions (event order,
// refusals, waits, the guard around window routines), the content base's
// forwarding routines, the directory and image fader, the preview subject, the
// sprite cache and the text helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <set>
#include <string>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Hud/MainScreen/MainScreenController.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Gameplay/Characters/CharacterPoolFactory.h"
#include "Game/Heroes/HeroDetailsMenu.h"
#include "Game/Hud/CharacterViews/CharacterSoundView.h"
#include "Game/Heroes/CharacterPreviewWindows.h"
#include "Game/Tutorials/TutorialTasks.h"
#include "Game/Heroes/ItemRevealMenu.h"
#include "Game/Menus/CharacterPreviewCamera.h"
#include "Game/Menus/CharacterViewPool.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuCommands.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuIds.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/PreviewSubject.h"
#include "Game/Base/Text.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/SpriteCache.h"
#include "Game/Tests/SpriteSheetStandIns.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/NumberFormatters.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Texture.h"
#include "ScriptApi/Time.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/EventSystem/EventSystem.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/RawImage.h"
#include "UILibrary/Layout/CanvasScaler.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// One list for all test windows, so resumptions of different windows keep their order. It is
// created at its first use, and the fixture and the transition cases empty it before they read it.
std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}

// A window whose routines take the frames it is told and can fail.
class TestWindow : public CanvasMenuBase
{
public:
    // The settings are public so that a test can change a window after it was added. With the
    // defaults a window stacks on top and both its routines end in their first step.
    int32_t id = 0;
    bool stacks = true;
    int32_t openFrames = 0;
    int32_t closeFrames = 0;
    bool failOpen = false;
    bool failClose = false;
    int32_t resumed = 0;
    int32_t updates = 0;
    // Starts at a value no frame time can have, so a delta that was never passed on is not taken
    // for a real one.
    float lastDelta = -1.0f;

    void OnUpdate(float deltaTime) override
    {
        ++updates;
        lastDelta = deltaTime;
    }

    int32_t MenuId() const override { return id; }
    bool StacksOnTop() const override { return stacks; }
    // Writes to the shared list and to the window's own counter: the transition tests compare the
    // order, the reveal tests how often one window was resumed.
    void OnResumed() override { Trace().push_back("resumed " + std::to_string(id)); ++resumed; }
    // Yields once for each frame asked for and fails only afterwards. With openFrames 1 the
    // exception comes in a later frame than the request; with 0 it would come within the request
    // itself.
    OrvanEngine::Enumerator OpenRoutine(int32_t, Ref<OrvanEngine::ScriptObject>) override
    {
        for (int32_t i = 0; i < openFrames; ++i)
            co_yield nullptr;
        if (failOpen)
            ThrowInvalidOperation("window failed");
    }
    // The close works like the opening: frames first, then the failure. The two messages differ,
    // so a test can tell from the log which of the routines failed.
    OrvanEngine::Enumerator CloseRoutine(bool) override
    {
        for (int32_t i = 0; i < closeFrames; ++i)
            co_yield nullptr;
        if (failClose)
            ThrowInvalidOperation("window failed to close");
    }
};

// A content that counts what reached it.
class TestContent : public MenuBase
{
public:
    int32_t openRoutinesMade = 0;
    int32_t opened = 0;
    int32_t closed = 0;
    int32_t MenuId() const override { return 47; }
    void OnOpened(const Ref<OrvanEngine::ScriptObject>&) override { ++opened; }
    void OnClosed() override { ++closed; }
    // Not a coroutine itself: the count goes up at the call, and an already finished routine is
    // returned. That lets a test see when the base class asks for the routine, apart from when it
    // advances it.
    OrvanEngine::Enumerator OnOpenRoutine(Ref<OrvanEngine::ScriptObject>) override
    {
        ++openRoutinesMade;
        return FinishedRoutine();
    }
};

// The app's bootstrap as the main screen asks it: a start-up running or not.
class StartingApp : public OrvanEngine::MonoBehaviour, public Core::IAppBootstrap
{
public:
    bool starting = false;
    bool get_SkipServiceCalls() const override { return false; }
    bool IsStartingUp() const override { return starting; }
};

// Content 60 counting its refreshes.
class CountingLinks : public LinksMenu
{
public:
    int32_t refreshes = 0;
    // Counts and then runs the real refresh, so the tests that read the labels get the true
    // behaviour through the same class.
    void OnRefresh() override
    {
        ++refreshes;
        LinksMenu::OnRefresh();
    }
};

// Script classes are registered for the whole process, while SetUp runs for each test. The flag
// makes later calls return at once, so the image is registered one time only.
void RegisterMenuTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameMenuTest.dll");
    // Each class is registered with its direct script base. Component look-ups by type go through
    // this registration, so a new test component has to be listed here before AddComponent can
    // make it.
    img.Class<TestWindow>("Game.Test", "TestWindow").Base<CanvasMenuBase>();
    img.Class<TestContent>("Game.Test", "TestContent").Base<MenuBase>();
    img.Class<CountingLinks>("Game.Test", "CountingLinks").Base<LinksMenu>();
    img.Class<StartingApp>("Game.Test", "StartingApp").Base<OrvanEngine::MonoBehaviour>();
}

// Gives the window's id for the event log, or a dash when the object is null or no canvas window.
// A dynamic_cast of a null pointer yields null, so both cases end in the same branch.
std::string Name(OrvanEngine::ScriptObject* o)
{
    auto* w = dynamic_cast<CanvasMenuBase*>(o);
    return w ? std::to_string(w->MenuId()) : "-";
}

// Records what the manager raises as short texts: a code for the event, a colon, then the ids. So
// 0:23>9 is the changing event from window 23 to 9, 1: the changed event and 3: the activated one.
struct MenuWorld : GameWorld
{
    std::shared_ptr<UiEventHub> hub = std::make_shared<UiEventHub>();
    Ref<MenuManager> manager;
    std::vector<std::string> events;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &OrvanEngine::scripttest::TestWhiteTexture);
        OrvanEngine::UI::RegisterUIScriptClasses();
        RegisterMenuTestClasses();
        Trace().clear();
        // The hub is registered and the recorders attached before the manager is made, because the
        // manager subscribes to the hub when it is enabled. Made earlier, it would find no hub.
        Ui::ServiceRegistry::set_Events(hub);
        hub->add_MenuChanging(MenuChangedHandler::Lambda([this](MenuId from, MenuId to) {
            events.push_back("0:" + std::to_string(int32_t(from)) + ">" + std::to_string(int32_t(to)));
        }));
        // This event carries the window objects where the changing event carries ids. Name turns
        // them back into ids, with a dash for no window, so an opening from nothing reads 1:->9.
        hub->add_MenuChanged(UiEventHandler::Lambda([this](AnyObject from, AnyObject to) { events.push_back("1:" + Name(from) + ">" + Name(to)); }));
        hub->add_MenuActivated(UiEvent003Handler::Lambda([this](MenuId id) { events.push_back("3:" + std::to_string(int32_t(id))); }));
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
    }

    // The services set by the tests live in static registries and are taken out first. The
    // fixture's own reference to the manager goes next, so nothing here holds it when the base
    // world is torn down.
    void TearDown() override
    {
        Ui::ServiceRegistry::set_Events(nullptr);
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        ServiceRegistry::SetComponent(GameService::Input, nullptr);
        manager = nullptr;
        GameWorld::TearDown();
    }

    // Builds a window with the canvas, scaler and raycaster the manager switches, all added before
    // the window component. The id and the stacking flag are set before AddMenu, so the manager
    // sees the final values when it takes the window in.
    Ref<TestWindow> AddWindow(int32_t id, bool stacks = true)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window" + std::to_string(id));
        go->AddComponent<OrvanEngine::RectTransform>();
        go->AddComponent<OrvanEngine::Canvas>();
        go->AddComponent<OrvanEngine::UI::CanvasScaler>();
        go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
        Ref<TestWindow> w = go->AddComponent<TestWindow>();
        w->id = id;
        w->stacks = stacks;
        manager->AddMenu(w);
        return w;
    }

    // Lists the ids from the bottom of the stack to the front, so the last entry is the window on
    // top.
    std::vector<int32_t> Stack() const
    {
        std::vector<int32_t> ids;
        for (const auto& m : manager->get_OpenMenus())
            ids.push_back(m->MenuId());
        return ids;
    }

    void RunUntilIdle()
    {
        // Stops after 100 frames, so a manager stuck in a transition shows up as a failed busy
        // check instead of an endless loop. It takes no frame when the manager is already idle.
        for (int i = 0; i < 100 && manager->get_IsBusy(); ++i)
            Frame();
    }
};

// ---- the id tables ----------------------------------------------------------------

TEST(MenuIdTables, WindowsContentsAndDirectoryFollowTheIdTable)
{
    const auto windows = MenuIds::Windows();
    // The ids run from 1 to 36 and eight of them are unused, which leaves 28. Collecting them in a
    // set further down also proves that no id is listed twice.
    ASSERT_EQ(windows.size(), 28u);
    std::set<int32_t> windowIds;
    for (const WindowInfo& w : windows)
    {
        EXPECT_TRUE(w.id >= 1 && w.id <= 36) << w.id;
        windowIds.insert(w.id);
    }
    EXPECT_EQ(windowIds.size(), 28u);
    for (int32_t missing : {2, 4, 11, 17, 21, 22, 29, 30})
        EXPECT_EQ(MenuIds::FindWindow(missing), nullptr) << missing;
    // Only the base screens and 6, 19, 36 replace the front window; window 1 opens over the skill list that leads to it.
    for (const WindowInfo& w : windows)
    {
        // Lists the six ids that take the place of the window in front. A new window that should
        // replace and not stack has to be added here as well as in the table.
        const bool replaces = w.id == 6 || w.id == 19 || w.id == 23 || w.id == 33 || w.id == 34 || w.id == 36;
        EXPECT_EQ(w.stacksOnTop, !replaces) << w.id;
    }
    const auto directory = MenuIds::DirectoryContents();
    ASSERT_EQ(directory.size(), 49u);
    EXPECT_EQ(directory.front(), 20);
    EXPECT_EQ(directory.back(), 82);
    std::set<int32_t> unique(directory.begin(), directory.end());
    EXPECT_EQ(unique.size(), 49u);
    size_t registered = 0;
    for (const MenuContentInfo& c : MenuIds::Contents())
    {
        // Adding a bool counts 1 for true. Together with the comparison below, the flag in the
        // content table and the directory's list must agree both ways, id by id.
        registered += c.registered;
        EXPECT_EQ(c.registered, unique.count(c.id) == 1) << c.id;
    }
    EXPECT_EQ(registered, 49u);
    // Content ids that have no entry: a look-up answers null, so callers have to check before they
    // read it.
    for (int32_t none : {1, 2, 40, 41, 42, 43, 74})
        EXPECT_EQ(MenuIds::FindContent(none), nullptr) << none;
    // Every content a screen passes to a host has a class, and every host hosts.
    for (const HostedContent& h : MenuIds::HostedContents())
    {
        EXPECT_NE(MenuIds::FindContent(h.content), nullptr) << h.window << "/" << h.content;
        ASSERT_NE(MenuIds::FindWindow(h.window), nullptr) << h.window;
        EXPECT_TRUE(MenuIds::FindWindow(h.window)->hostsContents) << h.window;
        // A content that a screen hosts must come from one of the two lists. In neither, the table
        // would look complete while the window opened without its content.
        EXPECT_TRUE(unique.count(h.content) || std::count(MenuIds::FurtherDirectoryContents().begin(), MenuIds::FurtherDirectoryContents().end(), h.content))
            << "content " << h.content << " is never loaded";
    }
}

// ---- the manager ------------------------------------------------------------------

struct TransitionCase
{
    const char* name;
    // Windows (id, stacks) present, the stack opened first, then the request.
    std::vector<std::pair<int32_t, bool>> windows;
    // These windows are opened one after another before the recording starts, so they must already
    // form exactly this stack. The test checks that before it makes the request.
    std::vector<int32_t> before;
    std::function<void(MenuManager&)> request;
    std::vector<std::string> expectedEvents;
    std::vector<int32_t> expectedStack;
    std::vector<std::string> expectedTrace;
};

TEST_F(MenuWorld, TransitionsRaiseTheirEventsInOrderAndLeaveTheStack)
{
    // A replaced front window over an overlay takes two steps. With 9 and 20 open, a request for
    // 23 first closes 20 (0:20>9, 1:20>9), which resumes 9, and then swaps 9 for 23 (0:9>23, 3:23,
    // 1:9>23). Several rows close more than one window but report a single pair of events.
    const std::vector<TransitionCase> cases = {
        {"open on an empty stack", {{9, true}}, {}, [](MenuManager& m) { m.OpenMenu(9); }, {"0:0>9", "3:9", "1:->9"}, {9}, {}},
        {"the front window again is closed first",
         {{9, true}},
         {9},
         [](MenuManager& m) { m.OpenMenu(9); },
         {"0:9>0", "1:9>-", "0:0>9", "3:9", "1:->9"},
         {9},
         {}},
        {"overlay over overlay is replaced at once", {{20, true}}, {20}, [](MenuManager& m) { m.OpenMenu(20); }, {"0:20>20", "3:20", "1:20>20"}, {20}, {}},
        {"replacing the overlay closes it with its own events",
         {{9, true}, {20, true}, {23, false}},
         {9, 20},
         [](MenuManager& m) { m.OpenMenu(23); },
         {"0:20>9", "1:20>9", "0:9>23", "3:23", "1:9>23"},
         {23},
         {"resumed 9"}},
        {"a stacking window keeps the one below", {{23, false}, {9, true}}, {23}, [](MenuManager& m) { m.OpenMenu(9); }, {"0:23>9", "3:9", "1:23>9"}, {23, 9}, {}},
        {"closing gives the front back", {{23, false}, {9, true}}, {23, 9}, [](MenuManager& m) { m.CloseMenu(false); }, {"0:9>23", "1:9>23"}, {23}, {"resumed 23"}},
        {"close with the overlay in front closes two",
         {{23, false}, {20, true}},
         {23, 20},
         [](MenuManager& m) { m.CloseMenu(true); },
         {"0:23>0", "1:23>-"},
         {},
         {}},
        {"an unknown id closes everything", {{23, false}, {9, true}}, {23, 9}, [](MenuManager& m) { m.OpenMenu(99); }, {"0:9>99", "1:9>-"}, {}, {}},
        {"window 0 closes everything", {{23, false}, {9, true}, {27, true}}, {23, 9, 27}, [](MenuManager& m) { m.OpenMenu(0); }, {"0:27>0", "1:27>-"}, {}, {}},
        {"closing an empty stack", {}, {}, [](MenuManager& m) { m.CloseMenu(false); }, {"0:0>0", "1:->-"}, {}, {}},
        {"the base screen closes a stacking front window",
         {{33, false}, {9, true}},
         {9},
         [](MenuManager& m) { m.OpenMenu(33); },
         {"0:9>33", "3:33", "1:9>33"},
         {33},
         {}},
    };
    for (const TransitionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a manager of its own. The one before is switched off, so that it no
        // longer answers the hub both share, and its windows do not mix with those of this case.
        manager->get_gameObject()->SetActive(false);
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
        for (const auto& [id, stacks] : c.windows)
            AddWindow(id, stacks);
        for (int32_t id : c.before)
            manager->OpenMenu(id);
        RunUntilIdle();
        ASSERT_EQ(Stack(), c.before);
        // Opening the starting stack raised events too. Both lists are emptied here, so that only
        // what the request causes is compared.
        events.clear();
        Trace().clear();
        c.request(*manager);
        RunUntilIdle();
        EXPECT_EQ(events, c.expectedEvents);
        EXPECT_EQ(Stack(), c.expectedStack);
        EXPECT_EQ(Trace(), c.expectedTrace);
        EXPECT_FALSE(manager->get_IsBusy());
        // Open windows have canvas and raycaster on, closed ones off.
        for (const auto& m : manager->get_Menus())
        {
            // Checked over all the windows the manager knows, not just the open ones. A closed
            // window with its raycaster left on would still catch touches meant for the one in
            // front.
            const bool open = std::find(manager->get_OpenMenus().begin(), manager->get_OpenMenus().end(), m) != manager->get_OpenMenus().end();
            EXPECT_EQ(m->get_Canvas()->get_enabled(), open) << m->MenuId();
            EXPECT_EQ(m->get_Raycaster()->get_enabled(), open) << m->MenuId();
        }
    }
}

TEST_F(MenuWorld, BusyRequestsAreRefusedWithTwoWarningsAndTheWaitingOnesGoThrough)
{
    Ref<TestWindow> slow = AddWindow(9);
    // Three frames of opening keep the manager busy after the request has returned, which is the
    // state the refusals need.
    slow->openFrames = 3;
    AddWindow(10);
    ScriptLogCapture log;
    // True here means the transition is still running. A refused request answers false, and so
    // does one that finished within the call, so the return value alone does not tell those two
    // apart.
    EXPECT_TRUE(manager->OpenMenu(9));
    EXPECT_TRUE(manager->get_IsBusy());
    EXPECT_FALSE(manager->OpenMenu(10));
    EXPECT_FALSE(manager->CloseMenu(false));
    const auto openWarning = MessagesWith(log, MenuManager::kOpenBusyWarning);
    const auto closeWarning = MessagesWith(log, MenuManager::kCloseBusyWarning);
    EXPECT_EQ(openWarning.size(), 1u);
    EXPECT_EQ(closeWarning.size(), 1u);
    // The log is searched by these texts. If they were equal, one refusal could be counted for the
    // other and the two checks above would prove nothing.
    EXPECT_NE(std::string(MenuManager::kOpenBusyWarning), std::string(MenuManager::kCloseBusyWarning));
    // Waits for idle and for a base screen or nothing in front: 9 in front keeps it waiting.
    EXPECT_TRUE(manager->OpenMenuWhenFree(10));
    RunUntilIdle();
    EXPECT_EQ(Stack(), std::vector<int32_t>{9});
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(Stack(), std::vector<int32_t>{9});
    // Once 9 closes there is nothing in front, and one further frame is enough for the waiting
    // request to open 10.
    manager->CloseMenu(false);
    Frame();
    EXPECT_EQ(manager->GetTopMenuId(), 10);
}

// The main screen's rewards wait for no window or a base screen in front, a floor that is not the standard
// one in its intro or fight, a free manager and input that is on.
TEST_F(MenuWorld, TheMainScreensRewardsWaitForABaseScreenInFrontAndAFoughtFloorThatIsNotTheStandardOne)
{
    Ui::ServiceRegistry::set_MenuManager(manager);
    Ref<StartingApp> app = OrvanEngine::New<OrvanEngine::GameObject>("App")->AddComponent<StartingApp>();
    Core::ServiceRegistry::set_AppBootstrap(app);
    auto model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    ServiceRegistry::set_Game(model);
    Ref<Ui::InputController> input = OrvanEngine::New<OrvanEngine::GameObject>("UiInput")->AddComponent<Ui::InputController>();
    Ui::ServiceRegistry::set_Input(input);
    for (int32_t id : {9, 20, 23, 28, 33, 34})
        AddWindow(id);
    // Its five opening frames supply the busy state for one of the rows. It is opened without
    // waiting, so the question is asked while the transition runs.
    Ref<TestWindow> slow = AddWindow(27);
    slow->openFrames = 5;
    // Never enabled: only its checks are asked, its frame does not run.
    Ref<OrvanEngine::GameObject> holder = OrvanEngine::New<OrvanEngine::GameObject>("Main");
    holder->SetActive(false);
    const Ref<MainScreenController> screen = holder->AddComponent<MainScreenController>();
    struct Case
    {
        const char* name;
        int32_t top;         // the window opened in front, 0 for none
        bool floor;
        FloorKind kind;
        FloorPhase phase;
        bool busy;           // a window still opening
        bool inputOn;
        bool shows;
        bool starting = false;   // the app's start-up still running
    };
    // Starting from the first row, the rows that show rewards vary the screen in front, the phase
    // or the floor's kind. Each row that does not changes a single condition of that first row, so
    // a wrong answer points straight at the check that failed.
    const Case cases[] = {
        {"nothing in front, the fight", 0, true, FloorKind::Numbered, FloorPhase::Fight, false, true, true},
        {"the intro", 0, true, FloorKind::Numbered, FloorPhase::Intro, false, true, true},
        {"the hero screen in front", 23, true, FloorKind::Numbered, FloorPhase::Fight, false, true, true},
        {"the side menu in front", 33, true, FloorKind::Numbered, FloorPhase::Fight, false, true, true},
        {"the slide's other screen in front", 34, true, FloorKind::Numbered, FloorPhase::Fight, false, true, true},
        {"the mode's own floor", 0, true, FloorKind::Special, FloorPhase::Fight, false, true, true},
        {"a page in front", 9, true, FloorKind::Numbered, FloorPhase::Fight, false, true, false},
        {"an overlay in front", 20, true, FloorKind::Numbered, FloorPhase::Fight, false, true, false},
        {"a notice in front", 28, true, FloorKind::Numbered, FloorPhase::Fight, false, true, false},
        {"the standard floor", 0, true, FloorKind::Standard, FloorPhase::Fight, false, true, false},
        {"the floor being entered", 0, true, FloorKind::Numbered, FloorPhase::Start, false, true, false},
        {"the floor finishing", 0, true, FloorKind::Numbered, FloorPhase::Finish, false, true, false},
        {"no floor", 0, false, FloorKind::Numbered, FloorPhase::Fight, false, true, false},
        {"a window opening", 0, true, FloorKind::Numbered, FloorPhase::Fight, true, true, false},
        {"input off", 0, true, FloorKind::Numbered, FloorPhase::Fight, false, false, false},
        {"the app starting up", 0, true, FloorKind::Numbered, FloorPhase::Fight, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        // Brings the manager back to an empty stack before each row, whatever window the last row
        // left open.
        manager->CloseAllMenus();
        RunUntilIdle();
        if (c.top != 0)
        {
            manager->OpenMenu(c.top);
            RunUntilIdle();
        }
        if (c.busy)
            manager->OpenMenu(27);
        ASSERT_EQ(manager->get_IsBusy(), c.busy) << c.name;
        if (!c.busy)
        {
            ASSERT_EQ(manager->GetTopMenuId(), c.top) << c.name;
        }
        model->currentFloor = nullptr;
        if (c.floor)
        {
            auto definition = std::make_shared<FloorDefinition>();
            definition->Kind = c.kind;
            model->currentFloor = std::make_shared<FloorState>();
            model->currentFloor->definition = definition;
            // The state keeps the phase as a plain number, hence the cast from the enumeration.
            model->currentFloor->phase = static_cast<int32_t>(c.phase);
        }
        input->set_InputEnabled(c.inputOn);
        app->starting = c.starting;
        EXPECT_EQ(screen->CanShowRewards(), c.shows) << c.name;
        // Lets a window that is still opening finish, so that the next row's request to close
        // everything is not refused by a busy manager.
        RunUntilIdle();
    }
    input->set_InputEnabled(true);
    // These objects were registered by this test, not by the fixture. They are taken out of the
    // static registries here so that later tests do not find them.
    Ui::ServiceRegistry::set_Input(nullptr);
    ServiceRegistry::set_Game(nullptr);
    Core::ServiceRegistry::ClearAppBootstrap();
}

TEST_F(MenuWorld, APositiveDelayKeepsTheManagerBusyThatLong)
{
    AddWindow(9);
    OrvanEngine::scripttest::ScopedTestTimeManager time(true);
    // 0.02 s frames: a delay of 0.1 s takes five of them.
    manager->OpenMenu(9, 0, nullptr, false, true, 0.1f);
    int frames = 0;
    while (manager->get_IsBusy() && frames < 50)
    {
        Frame();
        ++frames;
    }
    // The expected count is 0.1 / 0.02 = 5 frames. One either way is allowed, because it depends
    // on whether the frame of the request counts and on how the float sum lands.
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 6);
    EXPECT_EQ(manager->GetTopMenuId(), 9);
    manager->CloseMenu(false);
    // Zero and negative delays must not cost a single frame: the window is in front and the
    // manager idle as soon as the request returns.
    for (float delay : {0.0f, -1.0f})
    {
        manager->OpenMenu(9, 0, nullptr, false, true, delay);
        EXPECT_FALSE(manager->get_IsBusy()) << delay;
        EXPECT_EQ(manager->GetTopMenuId(), 9);
        manager->CloseMenu(false);
    }
}

TEST_F(MenuWorld, ClosingAnIdOpenTwiceKeepsTheOthersInOrder)
{
    AddWindow(23, false);
    AddWindow(9);
    AddWindow(27);
    // Window 9 is opened twice with another between, so the same object stands in the stack two
    // times. Removing just one of them would leave 23, 27, 9 or 23, 9, 27.
    for (int32_t id : {23, 9, 27, 9})
        manager->OpenMenu(id);
    ASSERT_EQ(Stack(), (std::vector<int32_t>{23, 9, 27, 9}));
    events.clear();
    manager->CloseMenusWithId(9, true);
    EXPECT_EQ(Stack(), (std::vector<int32_t>{23, 27}));
    // Closing by id happens behind the normal transitions: no event tells the listeners, although
    // the front window did change. Code that follows the front through events has to take this
    // into account.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(manager->GetMenu(9)->get_Canvas()->get_enabled());
    EXPECT_FALSE(manager->IsMenuOpen(9));
    EXPECT_EQ(manager->GetMenu(12), nullptr);
}

// A window by its id is the first live one that answers it, whatever the manager knew before: a window added
// after a look-up, one destroyed (the next of its id answers), one whose id changed (found under the new id only).
TEST_F(MenuWorld, GetMenuAnswersTheFirstLiveWindowOfTheIdAsTheWindowsChange)
{
    const Ref<TestWindow> first = AddWindow(9);
    EXPECT_EQ(manager->GetMenu(9), first);
    // Asking for an id that has no window yet matters for the next step: a remembered miss must
    // not hide the window added afterwards.
    EXPECT_EQ(manager->GetMenu(27), nullptr);
    const Ref<TestWindow> second = AddWindow(9);
    const Ref<TestWindow> detail = AddWindow(27);
    EXPECT_EQ(manager->GetMenu(27), detail) << "added after a look-up";
    EXPECT_EQ(manager->GetMenu(9), first) << "the first of two";
    OrvanEngine::Object::DestroyImmediate(first->get_gameObject());
    EXPECT_EQ(manager->GetMenu(9), second) << "the first destroyed";
    // The id is changed on a window the manager has just found under 27. A remembered look-up has
    // to be checked against the window's present id, or it would go on answering with this one.
    detail->id = 28;
    EXPECT_EQ(manager->GetMenu(27), nullptr) << "its id changed";
    EXPECT_EQ(manager->GetMenu(28), detail);
    // Now the surviving second window takes the id that was given up, so 27 is answered by another
    // object than before and 9 by none.
    second->id = 27;
    EXPECT_EQ(manager->GetMenu(27), second);
    EXPECT_EQ(manager->GetMenu(9), nullptr);
}

TEST_F(MenuWorld, AWindowOpenedOverAnotherIsDrawnOverItAndGetsItsOwnOrderBackOnClosing)
{
    // Pairs of window id and the canvas order it is given as its own. Over 32 at 132, window 27
    // with 127 is raised to 133 and window 10 with 110 to 134. Window 35 already has 140, which is
    // above 134, so it needs no change.
    const int32_t orders[][2] = {{32, 132}, {27, 127}, {10, 110}, {35, 140}};
    for (const auto& [id, order] : orders)
        AddWindow(id)->get_Canvas()->set_sortingOrder(order);
    auto order = [this](int32_t id) { return manager->GetMenu(id)->get_Canvas()->get_sortingOrder(); };
    for (int32_t id : {32, 27, 10})
        manager->OpenMenu(id);
    ASSERT_EQ(Stack(), (std::vector<int32_t>{32, 27, 10}));
    EXPECT_EQ(order(27), 133) << "the item screen over the tabbed lists";
    EXPECT_EQ(order(10), 134) << "the popup over the item screen";
    // A window already drawn over the front one keeps its order.
    manager->OpenMenu(35);
    EXPECT_EQ(order(35), 140);
    // Closed from the front downwards. The orders are checked only after the loop, when each
    // raised window must have its own number back, or it would climb higher with every opening.
    for (int32_t id : {35, 10, 27})
    {
        manager->CloseMenu(false);
        EXPECT_FALSE(manager->IsMenuOpen(id));
    }
    EXPECT_EQ(Stack(), (std::vector<int32_t>{32}));
    EXPECT_EQ(order(10), 110);
    EXPECT_EQ(order(27), 127);
    // Opened alone it keeps its prefab's order.
    manager->CloseMenu(false);
    manager->OpenMenu(10);
    EXPECT_EQ(order(10), 110);
}

TEST_F(MenuWorld, WaitsFinishOnceTheManagerIsIdleAndTheWindowLeft)
{
    AddWindow(26);
    // A wait with nothing to wait for hands back an empty reference instead of a coroutine.
    // Callers that yield on the result must expect that.
    EXPECT_FALSE(manager->WaitWhileTopMenu(26)) << "nothing in front: ends in its first step";
    EXPECT_FALSE(manager->WaitUntilMenuClosed(26));
    manager->OpenMenu(26);
    Ref<OrvanEngine::Coroutine> wait = manager->WaitWhileTopMenu(26);
    EXPECT_TRUE(wait);
    EXPECT_TRUE(manager->WaitUntilMenuClosed(26));
}

TEST_F(MenuWorld, AFailingWindowRoutineLeavesTheManagerIdleAndFinishesTheTransition)
{
    Ref<TestWindow> broken = AddWindow(9);
    // Together with the one opening frame, the failure comes after the request has returned, so it
    // is the manager's own running of the routine that has to catch it.
    broken->failOpen = true;
    broken->openFrames = 1;
    AddWindow(10);
    ScriptLogCapture log;
    manager->OpenMenu(9);
    RunUntilIdle();
    EXPECT_FALSE(manager->get_IsBusy());
    // The changed event is still raised and names no window on either side, because nothing was in
    // front before and the failed window did not stay. Listeners waiting for the end of the
    // transition are therefore not left hanging.
    EXPECT_EQ(events, (std::vector<std::string>{"0:0>9", "3:9", "1:->-"}));
    EXPECT_FALSE(MessagesWith(log, "window failed").empty());
    EXPECT_FALSE(broken->get_Canvas()->get_enabled());
    // The next request is served.
    EXPECT_FALSE(manager->OpenMenu(10)) << "instant routines end within the request";
    EXPECT_EQ(manager->GetTopMenuId(), 10);
}

TEST_F(MenuWorld, AFailingCloseRoutineStillEndsWithEventOneFromTheWindowInFrontBefore)
{
    struct Case
    {
        const char* name;
        std::function<void(MenuManager&)> request;
        std::vector<std::string> expectedEvents;
    };
    // Window 23 at the bottom, then 20 (whose close fails) over it.
    const std::vector<Case> cases = {
        // Not a busy transition: its event 0 is still answered.
        {"closing all at once", [](MenuManager& m) { m.CloseAllMenusAtOnce(); }, {"0:20>0", "1:20>23"}},
        // Fails before its event 0: event 1 names the overlay it began with, not an earlier transition's window.
        {"closing the overlay first", [](MenuManager& m) { m.CloseMenu(true); }, {"1:20>23"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager->get_gameObject()->SetActive(false);
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
        AddWindow(23, false);
        Ref<TestWindow> overlay = AddWindow(20);
        overlay->closeFrames = 1;
        manager->OpenMenu(23);
        manager->OpenMenu(20);
        RunUntilIdle();
        ASSERT_EQ(Stack(), (std::vector<int32_t>{23, 20}));
        // Set only after the stack stands, so that nothing fails while it is being built. The
        // single close frame makes the routine wait once before it throws.
        overlay->failClose = true;
        events.clear();
        ScriptLogCapture log;
        c.request(*manager);
        // Five fixed frames instead of waiting for idle: closing all at once does not make the
        // manager busy, so a wait for idle could return before the failing routine had run.
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_EQ(events, c.expectedEvents);
        EXPECT_FALSE(manager->get_IsBusy());
        EXPECT_EQ(Stack(), std::vector<int32_t>{23});
        EXPECT_FALSE(overlay->get_Canvas()->get_enabled());
        EXPECT_FALSE(MessagesWith(log, "window failed to close").empty());
        overlay->failClose = false;
    }
}

TEST_F(MenuWorld, AFailingCloseOfAnIdDuringAnOpeningLeavesTheOpeningItsOwn)
{
    AddWindow(23, false);
    Ref<TestWindow> list = AddWindow(27);
    Ref<TestWindow> slow = AddWindow(9);
    manager->OpenMenu(23);
    manager->OpenMenu(27);
    RunUntilIdle();
    // Window 27 will fail to close and window 9 will take three frames to open. The two overlap,
    // and the failure of one must not end the other's transition.
    list->failClose = true;
    slow->openFrames = 3;
    events.clear();
    ScriptLogCapture log;
    manager->OpenMenu(9);
    ASSERT_TRUE(manager->get_IsBusy());
    // Closing 27 fails at once, while 9 still opens over it.
    manager->CloseMenusWithId(27, true);
    EXPECT_TRUE(manager->get_IsBusy()) << "the opening keeps the manager busy";
    EXPECT_FALSE(MessagesWith(log, "window failed to close").empty());
    EXPECT_FALSE(list->get_Canvas()->get_enabled());
    RunUntilIdle();
    // Exactly the events of a normal opening. 27 is still named as the window left behind,
    // although it was closed and taken from the stack in the meantime.
    EXPECT_EQ(events, (std::vector<std::string>{"0:27>9", "3:9", "1:27>9"}));
    EXPECT_EQ(Stack(), (std::vector<int32_t>{23, 9}));
    list->failClose = false;
}

TEST_F(MenuWorld, TheOpeningIdNamesTheWindowComingToTheFrontAndStaysBetweenTransitions)
{
    AddWindow(23, false);
    Ref<TestWindow> slow = AddWindow(9);
    slow->openFrames = 2;
    slow->closeFrames = 2;
    // Before the first request no window has been named, which reads as 0, the same value as for
    // an empty stack.
    EXPECT_EQ(manager->get_OpeningMenuId(), 0);
    manager->OpenMenu(23);
    EXPECT_EQ(manager->get_OpeningMenuId(), 23);
    manager->OpenMenu(9);
    ASSERT_TRUE(manager->get_IsBusy());
    EXPECT_EQ(manager->get_OpeningMenuId(), 9);
    RunUntilIdle();
    EXPECT_EQ(manager->get_OpeningMenuId(), 9) << "kept once the opening ended";
    // A closing names the window that will be in front, 0 when none will be.
    manager->CloseMenu(false);
    // Read straight after the request, while the close still has frames to run. The id already
    // names 23, which will be in front, and not 9, which is leaving.
    EXPECT_EQ(manager->get_OpeningMenuId(), 23);
    RunUntilIdle();
    manager->CloseMenu(false);
    EXPECT_EQ(manager->get_OpeningMenuId(), 0);
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 0);
}

TEST_F(MenuWorld, TheMenuInputLockIsOffOnlyForNoWindowAndTheSlideScreens)
{
    Ref<GameplayInput> input = OrvanEngine::New<OrvanEngine::GameObject>("Input")->AddComponent<GameplayInput>();
    ServiceRegistry::SetComponent(GameService::Input, input);
    // The manager subscribed when it was enabled, before the hub knew the input.
    for (auto [target, lock] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {33, 0}, {34, 0}, {9, 1}, {20, 1}, {23, 1}, {26, 1}})
    {
        // The lock is first put to the opposite value, so a match afterwards proves that the event
        // wrote it. Without that, a handler that did nothing would pass half the rows.
        input->SetMenuLock(lock == 0 ? 1 : 0);
        // Raised on the hub with no window opened: the lock depends only on the id moved to. The
        // id moved from is the same in all rows and has no part in the result.
        hub->RaiseMenuChanging(MenuId(5), MenuId(target));
        EXPECT_EQ(input->get_MenuLock(), lock) << target;
    }
}

TEST(MenuReferenceResolution, FollowsTheCameraAspectBetweenTheTwoReferences)
{
    const float tall = 1242.0f / 2553.0f;
    const float wide = 1242.0f / 2208.0f;
    // The two reference aspects are about 0.4865 and 0.5625. Outside them the height stays at 2553
    // or 2208, and between them it runs in a straight line: half-way gives (2553 + 2208) / 2 =
    // 2380.5. An aspect of 0 counts as tall and causes no division.
    for (auto [aspect, height] : std::vector<std::pair<float, float>>{
             {0.5625f, 2208.0f}, {0.75f, 2208.0f}, {tall, 2553.0f}, {0.3f, 2553.0f}, {(tall + wide) / 2, 2380.5f}, {0.0f, 2553.0f}})
        EXPECT_NEAR(CanvasMenuBase::ReferenceHeightForAspect(aspect), height, 0.01f) << aspect;
}

TEST_F(MenuWorld, StartFitsEveryWindowsScalerToTheMenuCamerasAspectAndSoDoesALaterWindow)
{
    manager->Initialize();
    Ui::ServiceRegistry::set_MenuManager(manager);
    // A tall screen, set before Start reads the camera. The expected height is worked out from the
    // camera's own aspect, so the test does not rest on how the test device turns the size into an
    // aspect.
    TestDevice::ScreenWidth() = 1242;
    TestDevice::ScreenHeight() = 2554;
    Ref<TestWindow> early = AddWindow(9);
    // A reference no aspect gives, so the fit shows whatever the test camera's aspect is.
    early->get_CanvasScaler()->set_referenceResolution(OrvanEngine::Vector2(7, 7));
    EXPECT_EQ(early->get_CanvasScaler()->get_referenceResolution(), OrvanEngine::Vector2(7, 7)) << "not before Start";
    manager->Start();
    const float aspect = manager->get_UiCamera()->get_aspect();
    EXPECT_GT(aspect, 0.0f);
    const OrvanEngine::Vector2 fit(CanvasMenuBase::kReferenceWidth, CanvasMenuBase::ReferenceHeightForAspect(aspect));
    EXPECT_EQ(early->get_CanvasScaler()->get_referenceResolution(), fit) << aspect;
    // Added after Start, this window gets its fit from AddMenu. Without that, windows loaded late
    // would keep the reference resolution of their prefab.
    Ref<TestWindow> late = AddWindow(10);
    EXPECT_EQ(late->get_CanvasScaler()->get_referenceResolution(), fit);
    // The device's size is reached through static references and would otherwise stay tall for the
    // tests that follow.
    TestDevice::ScreenWidth() = 1024;
    TestDevice::ScreenHeight() = 768;
}

TEST_F(MenuWorld, ContentRoutinesAreMadeOnTheirFirstAdvanceAndOpenCountsBalance)
{
    Ref<TestContent> content = OrvanEngine::New<OrvanEngine::GameObject>("47")->AddComponent<TestContent>();
    // Making the routine does not yet ask the content for its own one. That happens at the first
    // advance, so a routine made and then dropped leaves no trace in the content.
    OrvanEngine::Enumerator open = content->OpenRoutine(nullptr);
    EXPECT_EQ(content->openRoutinesMade, 0);
    EXPECT_FALSE(open->MoveNext());
    EXPECT_EQ(content->openRoutinesMade, 1);
    std::vector<OrvanEngine::GameObject*> shown;
    hub->add_MenuShown(UiEvent002Handler::Lambda([&](OrvanEngine::GameObject* go) { shown.push_back(go); }));
    Ref<TestWindow> host = AddWindow(10);
    // Two openings and one close leave a count of 1. The second opening has no opener, so it
    // raises no shown event, and the list keeps just the host's object from the first.
    content->Open(host, nullptr);
    content->Open(nullptr, nullptr);
    content->Close();
    EXPECT_EQ(content->OpenCount, 1);
    EXPECT_EQ(content->opened, 2);
    EXPECT_EQ(content->closed, 1);
    ASSERT_EQ(shown.size(), 1u) << "no opener, no event";
    EXPECT_EQ(shown[0], host->get_gameObject().Get());
    EXPECT_EQ(content->Opener, nullptr);
}

TEST_F(MenuWorld, AWindowUpdatesOnlyWhileItsCanvasIsOn)
{
    Ref<TestWindow> window = AddWindow(9);
    window->Update();
    EXPECT_EQ(window->updates, 0) << "a loaded window's canvas is off";
    // The canvas is the switch for updates: the component itself stays enabled. Turning the canvas
    // on by hand is enough, with no opening through the manager.
    window->get_Canvas()->set_enabled(true);
    window->Update();
    window->Update();
    EXPECT_EQ(window->updates, 2);
    EXPECT_FLOAT_EQ(window->lastDelta, OrvanEngine::Time::get_deltaTime());
}

TEST_F(MenuWorld, ClosingTheLinksContentRefreshesItOnceAtTheCloseFirstStep)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Links");
    go->AddComponent<OrvanEngine::RectTransform>();
    Ref<CountingLinks> links = go->AddComponent<CountingLinks>();
    EXPECT_EQ(links->MenuId(), 60);
    OrvanEngine::Enumerator close = links->CloseRoutine();
    EXPECT_EQ(links->refreshes, 0) << "nothing before the first advance";
    EXPECT_FALSE(close->MoveNext()) << "ends on its first advance";
    // Ending on the first advance with nothing yielded means that the refresh costs the closing
    // window no frame.
    EXPECT_EQ(close->get_Current(), nullptr);
    EXPECT_EQ(links->refreshes, 1);
    EXPECT_FALSE(close->MoveNext());
    EXPECT_EQ(links->refreshes, 1) << "later advances do nothing";
}

TEST_F(MenuWorld, TheLinksContentFillsItsNineLabelsFromTheirKeysAtEveryOpeningTheHeadingsUpperCased)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Links");
    go->AddComponent<OrvanEngine::RectTransform>();
    Ref<CountingLinks> links = go->AddComponent<CountingLinks>();
    // Pointers to the component's fields, so that the loops below can fill and read all nine by
    // number.
    Ref<OrvanEngine::UI::Text>* labels[] = {&links->Text1, &links->Text2, &links->Text3, &links->Text4, &links->Text5,
                                            &links->Text6, &links->Text7, &links->Text8, &links->Text9};
    for (Ref<OrvanEngine::UI::Text>* label : labels)
        *label = OrvanEngine::New<OrvanEngine::GameObject>("Label")->AddComponent<OrvanEngine::UI::Text>();
    // Label n shows key k, upper-cased or not.
    struct Row
    {
        int32_t key;
        bool upper;
    };
    // The position in the list is the label, the number in it the key: label 2 shows key 4 and
    // label 8 shows key 2. Keys count from 1 and the array from 0, hence the minus one when the
    // text is looked up.
    const Row rows[] = {{1, true}, {4, true}, {5, false}, {6, true}, {7, false}, {8, true}, {9, false}, {2, true}, {3, false}};
    // The second round begins with old texts again. It catches a content that fills its labels
    // only at its first opening and would keep them after a change of language.
    for (int round = 0; round < 2; ++round)
    {
        for (Ref<OrvanEngine::UI::Text>* label : labels)
            (*label)->set_text(OrvanEngine::String::New("old"));
        links->Open(nullptr, nullptr);
        for (size_t i = 0; i < std::size(rows); ++i)
        {
            const std::string text = LocalizedText::Get(LinksMenu::kKeys[rows[i].key - 1]);
            EXPECT_EQ(OrvanEngine::ToUTF8((*labels[i])->get_text()), rows[i].upper ? ToUpperInvariant(text) : text) << "label " << i + 1 << ", round " << round;
        }
    }
}

TEST_F(MenuWorld, AStubHostShowsTheContentOfItsOptionAndOpensWithoutOneForAnIdWithout)
{
    Ref<MenuDirectory> directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<MenuDirectory>();
    Ui::ServiceRegistry::set_MenuDirectory(directory);
    // The content is built and handed to the directory before the host opens, since the host asks
    // the directory for it by the option number.
    directory->AddContent(47, StubWindow::BuildContent(47));
    Ref<StubWindow> host = StubWindow::Build(10, true, true);
    manager->AddMenu(host);
    EXPECT_TRUE(MenuCommands::UnsetReferences(host->get_gameObject()).empty());
    manager->OpenMenu(10, 47);
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 10);
    EXPECT_EQ(host->ShownContentId(), 47);
    Ref<OrvanEngine::GameObject> content = directory->GetPrefab(47);
    EXPECT_TRUE(content->get_activeSelf());
    // The content hangs under the host's root while shown. The cast only brings both sides to the
    // same pointer type for the comparison.
    EXPECT_EQ(content->get_transform()->get_parent().Get(), static_cast<OrvanEngine::Transform*>(host->ContentRoot.Get()));
    EXPECT_FLOAT_EQ(host->Dim->Graphic->get_color().a, StubWindow::kDimAlpha);
    // The close control closes the window; the content goes back to the directory, inactive.
    Ui::ServiceRegistry::set_MenuManager(manager);
    host->OnClosePressed();
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 0);
    EXPECT_FALSE(content->get_activeSelf());
    // The host borrows the content: after the close it is back under the directory and inactive,
    // ready for the next window that asks for it. Destroying it with the window would leave the
    // directory with a dead entry.
    EXPECT_EQ(content->get_transform()->get_parent(), directory->get_transform());
    ScriptLogCapture log;
    // A missing content is no reason to refuse the window. It opens empty and shows content id 0,
    // and the directory's warning is the only sign of it.
    manager->OpenMenu(10, 60);
    RunUntilIdle();
    EXPECT_EQ(manager->GetTopMenuId(), 10);
    EXPECT_EQ(host->ShownContentId(), 0);
    EXPECT_EQ(MessagesWith(log, "no content 60").size(), 1u);
    // Clearing one reference must name exactly that field, with its class in front, which shows
    // that the empty list checked earlier was not just a check that finds nothing.
    host->Dim = nullptr;
    EXPECT_EQ(MenuCommands::UnsetReferences(host->get_gameObject()), std::vector<std::string>{"StubWindow.Dim"});
    Ui::ServiceRegistry::set_MenuDirectory(nullptr);
}

// ---- the directory and the fader ---------------------------------------------------

TEST_F(MenuWorld, AContentDestroyedWithItsWindowWhileOpenLetsGoOfItsOpener)
{
    Ref<MenuDirectory> directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<MenuDirectory>();
    Ui::ServiceRegistry::set_MenuDirectory(directory);
    directory->AddContent(47, StubWindow::BuildContent(47));
    Ref<StubWindow> host = StubWindow::Build(10, true, true);
    Ref<MenuBase> content;
    {
        // The routine is driven by hand and lives in a block of its own, so whatever it holds of
        // the host is released before the host is destroyed.
        const OrvanEngine::Enumerator open = host->OpenRoutine(47, nullptr);
        while (open->MoveNext())
        {
        }
        content = host->CurrentContent();
    }
    ASSERT_TRUE(content);
    ASSERT_EQ(content->Opener.Get(), static_cast<OrvanEngine::Component*>(host.Get()));
    // As a restart tears the scene down: the window goes with the content under it. The window holds its
    // content, so a content keeping its opener would keep both alive.
    OrvanEngine::Object::DestroyImmediate(host->get_gameObject());
    host = nullptr;
    // Asks whether the reference itself was cleared. A plain test for null would not do, because a
    // reference to a destroyed object also tests as false while still keeping the object alive.
    EXPECT_TRUE(content->Opener.IsNullReference());
    content = nullptr;
    Ui::ServiceRegistry::set_MenuDirectory(nullptr);
    OrvanEngine::Object::DestroyImmediate(directory->get_gameObject());
    directory = nullptr;
}

TEST_F(MenuWorld, TheDirectoryAnswersNoneWithAWarningForAnIdWithoutAContent)
{
    Ref<MenuDirectory> directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<MenuDirectory>();
    Ref<OrvanEngine::GameObject> content = OrvanEngine::New<OrvanEngine::GameObject>("x");
    directory->AddContent(49, content);
    EXPECT_EQ(directory->GetPrefab(49), content);
    // Adding a content renames its object to the id and switches it off, so the object called x
    // before now answers to 49.
    EXPECT_EQ(content->get_name()->ToUTF8(), "49");
    EXPECT_FALSE(content->get_activeSelf());
    ScriptLogCapture log;
    EXPECT_EQ(directory->GetPrefab(60), nullptr);
    EXPECT_EQ(MessagesWith(log, "no content 60").size(), 1u);
}

TEST_F(MenuWorld, FadesSetTheAlphaKeepTheColourAndRunOnUnscaledTime)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Dim");
    go->AddComponent<OrvanEngine::RectTransform>();
    Ref<OrvanEngine::UI::Image> image = go->AddComponent<OrvanEngine::UI::Image>();
    image->set_color(OrvanEngine::Color(0.2f, 0.4f, 0.6f, 1.0f));
    Ref<MenuImageFader> fader = go->AddComponent<MenuImageFader>();
    fader->Graphic = image;
    // Duration 0: the target in the first step, no wait.
    fader->FadeTo(0, 0.0f, 0.85f);
    EXPECT_FALSE(fader->get_IsFading());
    EXPECT_FLOAT_EQ(image->get_color().a, 0.85f);
    EXPECT_TRUE(image->get_enabled());
    // A negative duration acts like 0. Reaching alpha 0 also disables the image, so an invisible
    // dim neither draws nor catches touches.
    fader->FadeOut(0, -1.0f);
    EXPECT_FLOAT_EQ(image->get_color().a, 0.0f);
    EXPECT_FALSE(image->get_enabled());
    EXPECT_FLOAT_EQ(image->get_color().r, 0.2f);
    EXPECT_FLOAT_EQ(image->get_color().g, 0.4f);
    EXPECT_FLOAT_EQ(image->get_color().b, 0.6f);
    // Paused game, real frames of 0.02 s: a 0.1 s linear fade ends in five frames.
    OrvanEngine::Time::set_timeScale(0.0f);
    TestDevice::UnscaledDeltaTime() = 0.02f;
    fader->FadeTo(0, 0.1f, 1.0f);
    EXPECT_TRUE(fader->get_IsFading());
    int frames = 0;
    while (fader->get_IsFading() && frames < 20)
    {
        Frame();
        ++frames;
        if (fader->get_IsFading())
        {
            // The fade starts from alpha 0, so each frame adds 0.02 / 0.1 = 0.2. The frame on
            // which the fade ends is left out here, and its exact target is checked after the
            // loop.
            EXPECT_NEAR(image->get_color().a, 0.2f * frames, 1e-4f) << frames;
        }
    }
    // Put back before the expectations, since the scale is global and a paused clock would hold up
    // the tests that follow.
    OrvanEngine::Time::set_timeScale(1.0f);
    EXPECT_EQ(frames, 5);
    EXPECT_FLOAT_EQ(image->get_color().a, 1.0f);
    EXPECT_TRUE(image->get_enabled());
    fader->SetHidden(true);
    EXPECT_FALSE(image->get_enabled());
    EXPECT_FLOAT_EQ(image->get_color().a, 0.0f);
}

// ---- the preview subject ----------------------------------------------------------

TEST_F(MenuWorld, ADragSpinsTheModelAgainstItAndFloorEventsResetIt)
{
    auto events = std::make_shared<GameSignalHub>();
    ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(events));
    Ref<PreviewSubject> subject = OrvanEngine::New<OrvanEngine::GameObject>("Subject")->AddComponent<PreviewSubject>();
    // Stopped: the test steps the spin itself.
    subject->OnDisable();
    subject->OnEnable();
    // With the subject's own coroutine running, frames would use up the spin as well. Each call of
    // StepSpin below is then the only thing that moves it.
    subject->StopAllCoroutines();
    Ref<OrvanEngine::GameObject> model = OrvanEngine::New<OrvanEngine::GameObject>("Model");
    subject->set_CharacterView(model->AddComponent<CharacterView>());
    auto drag = OrvanEngine::New<OrvanEngine::UI::PointerEventData>(nullptr);
    drag->delta = OrvanEngine::Vector2(200, 0);
    Ref<PreviewDragForwarder> forwarder = OrvanEngine::New<OrvanEngine::GameObject>("Picture")->AddComponent<PreviewDragForwarder>();
    forwarder->OnDrag(drag); // no handler: nothing
    // The forwarder sits on the picture and the subject elsewhere, so the drag reaches the model
    // only through this subscription. The drag before it proves that an empty event does no harm.
    forwarder->add_Dragged(PreviewDragForwarder::DragHandler::Bind<&PreviewSubject::OnDrag>(subject));
    forwarder->OnDrag(drag);
    EXPECT_FLOAT_EQ(subject->get_Spin(), 200.0f);
    float spin = 200.0f;
    for (int frame = 0; frame < 3; ++frame)
    {
        // The turn per step is limited to 35 degrees and goes against the drag, while the stored
        // spin decays by the factor 0.94: 200, 188, about 176.7. All three are above the limit, so
        // the three steps turn by -105 in all, which reads as 255.
        EXPECT_FLOAT_EQ(subject->StepSpin(), -35.0f) << frame;
        spin *= 0.94f;
        EXPECT_NEAR(subject->get_Spin(), spin, 1e-3f);
    }
    EXPECT_NEAR(model->get_transform()->get_eulerAngles().y, 360.0f - 105.0f, 0.05f);
    events->RaiseFloorExited(nullptr);
    EXPECT_EQ(subject->get_Spin(), 0.0f);
    EXPECT_NEAR(model->get_transform()->get_eulerAngles().y, 0.0f, 1e-3f);
    // A spin this small turns nothing and does not decay either: it stays at 0.1 until a drag adds
    // to it or a floor event clears it.
    drag->delta = OrvanEngine::Vector2(0.1f, 0);
    subject->OnDrag(drag);
    EXPECT_EQ(subject->StepSpin(), 0.0f);
    EXPECT_FLOAT_EQ(subject->get_Spin(), 0.1f);
    subject->OnDrag(drag);
    // Entering a floor clears the spin just as leaving one does. A drag was made right before, so
    // there is something left to clear.
    events->RaiseFloorEntered(nullptr);
    EXPECT_EQ(subject->get_Spin(), 0.0f);
    subject->OnDisable();
    ServiceRegistry::ClearEvents();
}

// ---- the manager's character previews ---------------------------------------------

TEST_F(MenuWorld, ThePreviewSlotsKeepAViewOfTheSameKindAndDestroyOneOfAnotherFirst)
{
    // Starts from an empty registry, so that the numbers 1 and 3 used below can mean only the two
    // prototypes loaded here.
    auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    prototypes->LoadJson(R"({"Id":"hero_knight","DisplayName":"hero","Kind":"Hero","Category":"Hero","Index":1})");
    prototypes->LoadJson(R"({"Id":"rat","DisplayName":"rat","Kind":"Fighter","Category":"Beast","Index":3})");
    ServiceRegistry::set_CharacterPrototypes(prototypes);
    CharacterViewPool& pool = Deref(manager->get_CharacterViewPool());
    EXPECT_EQ(pool.get_Capacity(), UiConstants::CharacterViewPoolCapacity);
    ASSERT_TRUE(manager->get_CharacterPreview());
    EXPECT_FALSE(manager->get_CharacterPreview()->get_Camera()->get_enabled());
    EXPECT_EQ(manager->get_CharacterPreview()->get_transform()->get_parent(), manager->get_transform());
    // No texture is held until a window points the camera at a subject.
    EXPECT_FALSE(manager->get_CharacterPreview()->get_Texture());
    const Ref<PreviewSubject> subject = manager->get_PrototypePreviewSubject();

    struct Step
    {
        int32_t kind;
        bool keeps; // the slot's view before the call stays
    };
    // Same kind twice keeps the view, a change of kind replaces it. Over the five steps the count
    // of views made runs 1, 1, 2, 2, 3 and of those destroyed 0, 0, 1, 1, 2. Returning to kind 1
    // makes a new view, since the old one was not kept.
    const Step steps[] = {{1, false}, {1, true}, {3, false}, {3, true}, {1, false}};
    Ref<CharacterView> before;
    int32_t made = 0, destroyed = 0;
    for (const Step& step : steps)
    {
        // A fresh slot answers "needs a view"; a slot of the kind asked answers no.
        manager->ShowPrototypePreview(step.kind);
        const Ref<CharacterView> view = manager->get_PrototypeView();
        ASSERT_TRUE(view) << step.kind;
        made += step.keeps ? 0 : 1;
        destroyed += before && !step.keeps ? 1 : 0;
        EXPECT_EQ(view == before, step.keeps) << step.kind;
        EXPECT_EQ(pool.get_MadeCount(), made) << step.kind;
        EXPECT_EQ(pool.get_DestroyedCount(), destroyed) << step.kind;
        EXPECT_EQ(view->get_Kind(), step.kind);
        EXPECT_EQ(subject->get_CharacterView(), view);
        EXPECT_EQ(view->get_transform()->get_parent(), manager->get_transform());
        const OrvanEngine::Vector3 at = view->get_transform()->get_position();
        // The view stands far from the origin and stays inactive until a window shows it, so it
        // does not appear in the scene by itself.
        EXPECT_NEAR(at.x, 999.0f, 1e-3f);
        EXPECT_NEAR(at.y, 999.0f, 1e-3f);
        EXPECT_EQ(at.z, 0.0f);
        EXPECT_EQ(OrvanEngine::ToUTF8(view->get_gameObject()->get_name()), "PrototypePreviewView");
        EXPECT_FALSE(view->get_gameObject()->get_activeSelf());
        EXPECT_EQ(view->get_Character(), nullptr);
        EXPECT_TRUE(view->get_IsPreview());
        if (before && !step.keeps)
        {
            // The old view went through the pool, its models dropped with it.
            Frame();
            EXPECT_FALSE(before) << step.kind;
            EXPECT_EQ(pool.get_CachedPrefabCount(), 0);
        }
        before = view;
    }
    // The other slots have views of their own.
    EXPECT_EQ(manager->get_CharacterPreviewSubject()->get_CharacterView(), nullptr);
    // The avatar has a slot of its own: making and clearing its view leaves the prototype's view
    // untouched, which is compared with the last one from the loop.
    manager->ShowAvatarPreview();
    const Ref<CharacterView> avatar = manager->get_AvatarView();
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->get_Kind(), MenuManager::kAvatarKind);
    EXPECT_EQ(manager->get_AvatarPreviewSubject()->get_CharacterView(), avatar);
    EXPECT_EQ(manager->get_PrototypeView(), before);
    manager->ClearAvatarPreview();
    EXPECT_EQ(manager->get_AvatarView(), nullptr);
    Frame();
    EXPECT_FALSE(avatar);
    // Clearing an empty slot is not tolerated but throws, so a caller must know that an avatar is
    // shown before it clears it.
    EXPECT_THROW(manager->ClearAvatarPreview(), OrvanEngine::NullReferenceException);

    // A character's view is bound to it; another hero of the same kind keeps the view.
    EXPECT_THROW(manager->ShowCharacterPreview(nullptr), OrvanEngine::NullReferenceException);
    // Two characters with one prototype. The second call must reuse the view and bind it to the
    // other character: making a new view for each hero of a kind would reload the same model.
    Character first, second;
    first.Prototype = second.Prototype = prototypes->Get("hero_knight");
    manager->ShowCharacterPreview(&first);
    const Ref<CharacterView> shown = manager->get_CharacterView();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->get_Character(), &first);
    EXPECT_EQ(shown->get_Kind(), 1);
    EXPECT_EQ(manager->get_CharacterPreviewSubject()->get_CharacterView(), shown);
    // A view shown in a menu follows no gameplay event: its model's sounds stay unbound.
    const Ref<Hud::CharacterSoundView> sounds = shown->get_gameObject()->AddComponent<Hud::CharacterSoundView>();
    manager->ShowCharacterPreview(&second);
    EXPECT_EQ(manager->get_CharacterView(), shown);
    EXPECT_EQ(shown->get_Character(), &second);
    EXPECT_FALSE(sounds->get_IsSubscribed());
    EXPECT_EQ(sounds->get_Character(), nullptr);
    // Two prototypes of one number: each character is shown with its own model.
    prototypes->LoadJson(R"({"Id":"imp_caller","DisplayName":"imp","Kind":"Fighter","Category":"Demon","Index":9})");
    prototypes->LoadJson(R"({"Id":"hero_warden","DisplayName":"warden","Kind":"Hero","Category":"Hero","Index":9})");
    // Both prototypes have the number 9, so only the asset name can tell their models apart. A
    // slot that compared numbers alone would keep the warden's view for the caller.
    prototypes->Get("imp_caller")->AssetNames[0] = std::string("imp");
    prototypes->Get("hero_warden")->AssetNames[0] = std::string("warden");
    Character caller, warden;
    caller.Prototype = prototypes->Get("imp_caller");
    warden.Prototype = prototypes->Get("hero_warden");
    EXPECT_EQ(CharacterViewPool::ModelKeyOf(9), "Characters/imp") << "the first of the number";
    manager->ShowCharacterPreview(&warden);
    const Ref<CharacterView> wardenView = manager->get_CharacterView();
    EXPECT_EQ(wardenView->get_ModelKey(), "Characters/warden");
    EXPECT_EQ(wardenView->get_Kind(), 9);
    manager->ShowCharacterPreview(&caller);
    EXPECT_NE(manager->get_CharacterView(), wardenView);
    EXPECT_EQ(manager->get_CharacterView()->get_ModelKey(), "Characters/imp");
    // The characters here live on the stack: nothing is left bound to them.
    manager->get_CharacterView()->Unbind();
    ServiceRegistry::Clear(GameService::CharacterPrototypes);
}

// A companion shares its number with a hero: the prototype's preview is keyed by its own model,
// so the hero's view is not kept for the companion (nor the companion's for the hero).
TEST_F(MenuWorld, APrototypesPreviewTellsACompanionFromTheHeroOfItsNumber)
{
    auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    prototypes->LoadJson(R"({"Id":"hero_ranger","DisplayName":"ranger","Kind":"Hero","Category":"Hero","Index":2})");
    prototypes->LoadJson(R"({"Id":"wolf","DisplayName":"wolf","Kind":"Fighter","Category":"Companion","Index":2})");
    ServiceRegistry::set_CharacterPrototypes(prototypes);
    CharacterPrototype& ranger = *prototypes->Items().TryGet("hero_ranger")->get();
    // Only the ranger is given an asset name. The wolf's key must be found from its own entry, and
    // the plain number 2 must lead to the ranger.
    ranger.AssetNames[0] = std::string("ranger");
    const CharacterPrototype& wolf = *prototypes->Items().TryGet("wolf")->get();
    EXPECT_EQ(CharacterViewPool::ModelKeyOf(ranger), "Characters/ranger");
    EXPECT_EQ(CharacterViewPool::ModelKeyOf(wolf), "Characters/wolf") << "its own, never the ranger's by the number";
    EXPECT_EQ(CharacterViewPool::ModelKeyOf(2), "Characters/ranger");

    struct Step
    {
        const char* what;
        const CharacterPrototype* prototype; // none: by the number 2
        bool keeps;
        const char* model;
    };
    // The fourth step asks by number: number 2 leads to the ranger's model, which is already
    // shown, so the view stays. The steps around it pass a prototype, and there a different model
    // replaces the view although the number is the same.
    const Step steps[] = {
        {"the wolf", &wolf, false, "Characters/wolf"},
        {"the wolf again", &wolf, true, "Characters/wolf"},
        {"the ranger, same number", &ranger, false, "Characters/ranger"},
        {"by the number: the view of the number stays", nullptr, true, "Characters/ranger"},
        {"the wolf after the ranger", &wolf, false, "Characters/wolf"},
    };
    ScriptLogCapture log;
    Ref<CharacterView> before;
    for (const Step& step : steps)
    {
        if (step.prototype)
            manager->ShowPrototypePreview(*step.prototype);
        else
            manager->ShowPrototypePreview(2);
        const Ref<CharacterView> view = manager->get_PrototypeView();
        ASSERT_TRUE(view) << step.what;
        EXPECT_EQ(view == before, step.keeps) << step.what;
        EXPECT_EQ(view->get_Kind(), 2) << step.what;
        EXPECT_EQ(view->get_ModelKey(), step.model) << step.what;
        EXPECT_EQ(manager->get_PrototypePreviewSubject()->get_CharacterView(), view) << step.what;
        before = view;
    }
}

TEST_F(MenuWorld, ThePreviewLightDirectionIsTheUnitDiagonalTurnedByTheMaterialsAngles)
{
    // Worked out by hand: a turn of 14.8 degrees about x, then 233.5 about y.
    const double pi = 3.14159265358979323846;
    const double ax = 14.8 * pi / 180, ay = 233.5 * pi / 180;
    // The start is (1, 1, 1), not shortened to length 1. The turn about x gives y = cos - sin,
    // about 0.711, and z = sin + cos, about 1.222. The turn about y then gives about (-1.577,
    // 0.711, 0.077), whose length is still the square root of 3. Doing the turns in the other
    // order would give another direction.
    const double y1 = std::cos(ax) - std::sin(ax), z1 = std::sin(ax) + std::cos(ax), x1 = 1;
    const double x2 = x1 * std::cos(ay) + z1 * std::sin(ay), z2 = -x1 * std::sin(ay) + z1 * std::cos(ay);
    const OrvanEngine::Vector4 v = MenuManager::PreviewLightDirection();
    EXPECT_NEAR(v.x, x2, 1e-5);
    EXPECT_NEAR(v.y, y1, 1e-5);
    EXPECT_NEAR(v.z, z2, 1e-5);
    // A w of 0 makes it a direction, which a translation does not move.
    EXPECT_EQ(v.w, 0.0f);
    EXPECT_EQ(MenuManager::kPreviewShadowShare, 0.4f);
    EXPECT_EQ(MenuManager::kPreviewLightShare, 0.6f);
}

TEST_F(MenuWorld, ThePreviewCameraFramesEachViewKindByItsFramingAndOthersByTheDefault)
{
    using OrvanEngine::Vector3;
    // The table: a key of its own, the default for any other, and the refusals.
    auto list = OrvanEngine::New<OrvanEngine::List<PreviewFraming>>();
    list->Add({7, Vector3(0, 1.6f, 9.0f), false});
    list->Add({4, Vector3(1, 2, 3), true});
    // Used for any key the list does not name, so a look-up has a result even when the list is
    // empty.
    const PreviewFraming fallback{0, Vector3(0, 0.8f, 4.5f), false};
    const PreviewFramingTable table(list, fallback);
    EXPECT_EQ(table.Count(), 2u);
    EXPECT_EQ(table.Get(7).Offset.z, 9.0f);
    EXPECT_TRUE(table.Get(4).FixedRotation);
    EXPECT_EQ(table.Get(1).Offset.z, 4.5f) << "a key without a framing";
    EXPECT_EQ(PreviewFramingTable(OrvanEngine::New<OrvanEngine::List<PreviewFraming>>(), fallback).Get(7).Offset.y, 0.8f) << "an empty list";
    EXPECT_THROW(PreviewFramingTable(nullptr, fallback), OrvanEngine::ArgumentNullException);
    // The same key a second time is refused when a table is built, since it would be unclear which
    // framing counts. A null list is refused with an error of its own.
    list->Add({7, Vector3(), false});
    EXPECT_THROW(PreviewFramingTable(list, fallback), OrvanEngine::ArgumentException);

    // The camera over a subject's view: looking at the model from its kind's framing, or
    // standing at the root plus the offset with its own rotation kept.
    auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    prototypes->LoadJson(R"({"Id":"hero_knight","DisplayName":"hero","Kind":"Hero","Category":"Hero","Index":1})");
    prototypes->LoadJson(R"({"Id":"golem_boss","DisplayName":"golem","Kind":"Brute","Category":"Boss","Index":7})");
    prototypes->LoadJson(R"({"Id":"bat_swarm","DisplayName":"bats","Kind":"Fighter","Category":"Beast","Index":4})");
    ServiceRegistry::set_CharacterPrototypes(prototypes);
    // The camera asks the engine for the colour space when it makes its texture. The test has no
    // engine behind that call, so a function answering 0 stands in for it.
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.QualitySettings::get_activeColorSpace()", +[]() -> int32_t { return 0; });
    const Ref<CharacterPreviewCamera> camera = manager->get_CharacterPreview();
    camera->Framings = OrvanEngine::New<OrvanEngine::List<PreviewFraming>>();
    camera->Framings->Add({7, Vector3(0, 1.6f, 9.0f), false});
    camera->Framings->Add({4, Vector3(1, 2, 3), true});
    const OrvanEngine::Quaternion authored = OrvanEngine::Quaternion::Euler(10, 20, 0);
    camera->get_Transform()->set_localRotation(authored);
    // Awake comes after the framings and the rotation are set, because it is here that the camera
    // takes them over. Values set later would not be seen.
    camera->Awake();
    const Ref<PreviewSubject> subject = manager->get_PrototypePreviewSubject();
    camera->set_Subject(subject);
    struct Case
    {
        int32_t kind;
        Vector3 position;     // relative to the model's root
        bool keepsRotation;
    };
    // A camera that looks at its model stands 2 above the framing's height: 0.8 gives 2.8 and 1.6
    // gives 3.6. With a fixed rotation the offset is used as it is, so (1, 2, 3) stays (1, 2, 3).
    // Kind 1 has no framing and falls back to the default.
    const Case cases[] = {{1, Vector3(0, 2.8f, 4.5f), false}, {7, Vector3(0, 3.6f, 9.0f), false}, {4, Vector3(1, 2, 3), true}};
    for (const Case& c : cases)
    {
        manager->ShowPrototypePreview(c.kind);
        const Ref<CharacterView> view = manager->get_PrototypeView();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->get_FramingKey(), c.kind);
        camera->LateUpdate();
        // Positions are compared relative to the model's root, so the far-off place of the preview
        // does not enter the expected numbers.
        const Vector3 root = view->get_ModelRoot()->get_position();
        const Vector3 at = camera->get_Transform()->get_position() - root;
        EXPECT_NEAR(at.x, c.position.x, 1e-3f) << c.kind;
        EXPECT_NEAR(at.y, c.position.y, 1e-3f) << c.kind;
        EXPECT_NEAR(at.z, c.position.z, 1e-3f) << c.kind;
        const OrvanEngine::Quaternion r = camera->get_Transform()->get_localRotation();
        const bool same = std::abs(r.x - authored.x) + std::abs(r.y - authored.y) + std::abs(r.z - authored.z) + std::abs(r.w - authored.w) < 1e-4f;
        EXPECT_EQ(same, c.keepsRotation) << c.kind;
        if (!c.keepsRotation)
        {
            // Looking at the point the framing's height over the root.
            const Vector3 forward = camera->get_Transform()->get_forward();
            const Vector3 toTarget = (root + Vector3(0, c.position.y - 2.0f, 0)) - camera->get_Transform()->get_position();
            const float length = std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z);
            // The dot product of the forward direction with the normalised way to the target. It
            // is 1 only when both point the same way, so this checks the aim without naming any
            // angles.
            EXPECT_NEAR(forward.x * toTarget.x / length + forward.y * toTarget.y / length + forward.z * toTarget.z / length, 1.0f, 1e-4f) << c.kind;
        }
    }
    camera->set_Subject(nullptr);
}

// ---- window 15, the item reveal ---------------------------------------------------

struct ItemRevealWindow
{
    // Keeps what the tests look at beside the menu: the parts in the order A to F, the five stars
    // from left to right and the image behind the backdrop fader.
    Ref<ItemRevealMenu> menu;
    std::vector<Ref<OrvanEngine::Transform>> parts;
    std::vector<Ref<OrvanEngine::UI::Image>> stars;
    Ref<OrvanEngine::UI::Image> dim;
};

ItemRevealWindow MakeItemReveal(MenuManager& manager)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window15");
    go->AddComponent<OrvanEngine::RectTransform>();
    go->AddComponent<OrvanEngine::Canvas>();
    go->AddComponent<OrvanEngine::UI::CanvasScaler>();
    go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    ItemRevealWindow w;
    Ref<OrvanEngine::GameObject> dim = OrvanEngine::New<OrvanEngine::GameObject>("Dim");
    dim->AddComponent<OrvanEngine::RectTransform>();
    dim->get_transform()->SetParent(go->get_transform(), false);
    w.dim = dim->AddComponent<OrvanEngine::UI::Image>();
    Ref<MenuImageFader> fader = dim->AddComponent<MenuImageFader>();
    fader->Graphic = w.dim;
    std::vector<Ref<OrvanEngine::GameObject>> objects;
    // The order is relied on below: entries 0 to 5 are the parts that grow, 6 is the name and 7
    // the marker. A new name has to go at the end or the numbers further down must follow.
    for (const char* name : {"A", "B", "C", "D", "E", "F", "Name", "Marker"})
    {
        Ref<OrvanEngine::GameObject> part = OrvanEngine::New<OrvanEngine::GameObject>(name);
        part->AddComponent<OrvanEngine::RectTransform>();
        part->get_transform()->SetParent(go->get_transform(), false);
        objects.push_back(part);
    }
    Ref<OrvanEngine::UI::Text> name = objects[6]->AddComponent<OrvanEngine::UI::Text>();
    Ref<OrvanEngine::UI::Text> marker = objects[7]->AddComponent<OrvanEngine::UI::Text>();
    w.menu = go->AddComponent<ItemRevealMenu>();
    w.menu->Backdrop = fader;
    w.menu->PartA = objects[0]->get_transform();
    w.menu->PartB = objects[1];
    w.menu->PartC = objects[2]->get_transform();
    w.menu->PartD = objects[3]->get_transform();
    w.menu->PartE = objects[4]->get_transform();
    w.menu->PartF = objects[5];
    w.menu->NameText = name;
    w.menu->MarkerText = marker;
    // Pointers to the menu's five fields, so the loop can fill them. The stars are children of
    // part F and have a scale of their own, which is why they are not among the parts.
    Ref<OrvanEngine::UI::Image>* stars[] = {&w.menu->Star1, &w.menu->Star2, &w.menu->Star3, &w.menu->Star4, &w.menu->Star5};
    for (int i = 0; i < 5; ++i)
    {
        Ref<OrvanEngine::GameObject> star = OrvanEngine::New<OrvanEngine::GameObject>("Star");
        star->AddComponent<OrvanEngine::RectTransform>();
        star->get_transform()->SetParent(objects[5]->get_transform(), false);
        // The anchors are 60 apart around the middle one: -120, -60, 0, 60 and 120. The menu later
        // places fewer stars around the same centre.
        star->get_transform()->set_localPosition(OrvanEngine::Vector3(60.0f * static_cast<float>(i - 2), -150.0f, 0.0f));
        *stars[i] = star->AddComponent<OrvanEngine::UI::Image>();
        w.stars.push_back(*stars[i]);
    }
    // Its wake again with the fields a prefab fills before it.
    w.menu->OnAwake();
    // Only the six growing parts are collected. The name and marker texts would not meet the
    // checks for a scale of 0 or 1 that run over this list.
    for (size_t i = 0; i < 6; ++i)
        w.parts.push_back(objects[i]->get_transform());
    // Added after its references are filled and its wake has run, so the manager takes in a window
    // that is ready to open.
    manager.AddMenu(w.menu);
    return w;
}

TEST_F(MenuWorld, TheItemRevealStacksOverTheFrontWindowRevealsItsPartsAndClosesWithoutABusyCheck)
{
    Ui::ServiceRegistry::set_MenuManager(manager);
    OrvanEngine::scripttest::ScopedTestTimeManager time(true);
    // Its tweens and fades run on real frames of 0.02 s.
    const float unscaled = TestDevice::UnscaledDeltaTime();
    TestDevice::UnscaledDeltaTime() = 0.02f;
    Ref<TestWindow> under = AddWindow(27, true);
    // Made while window 27 is still closed. The parts are at scale 0 from the wake on, so the
    // first frame of an opening cannot flash them at full size.
    ItemRevealWindow reveal = MakeItemReveal(*manager);
    for (const Ref<OrvanEngine::Transform>& part : reveal.parts)
        EXPECT_EQ(part->get_localScale(), OrvanEngine::Vector3(0, 0, 0)) << "scaled to nothing at its wake";
    manager->OpenMenu(27);
    RunUntilIdle();
    auto stack = std::make_shared<ItemStack>();
    stack->get_Item()->Name = "Ember axe";
    auto parameters = OrvanEngine::New<ItemRevealMenu::InputParameters>();
    parameters->Stack = stack;
    // The item travels as the opening's parameters. The option 0 in the middle is passed with it
    // and names no content.
    manager->OpenMenu(ItemRevealMenu::kMenuId, 0, parameters);
    RunUntilIdle();
    EXPECT_EQ(Stack(), (std::vector<int32_t>{27, 15}));
    EXPECT_EQ(reveal.menu->get_Stack(), stack);
    EXPECT_EQ(OrvanEngine::ToUTF8(reveal.menu->NameText->get_text()), "EMBER AXE");
    // The reveal: 2.1 s of pauses, one-frame waits and the last 0.3 s tween; every part ends whole.
    for (int i = 0; i < 400; ++i)
    {
        Frame();
    }
    for (const Ref<OrvanEngine::Transform>& part : reveal.parts)
        EXPECT_NEAR(part->get_localScale().x, 1.0f, 1e-4f) << OrvanEngine::ToUTF8(part->get_gameObject()->get_name());
    EXPECT_NEAR(reveal.dim->get_color().a, ItemRevealMenu::kBackdropAlpha, 1e-4f);

    // A close while a transition runs is dropped with the manager's own warning.
    manager->set_IsBusy(true);
    reveal.menu->Close();
    EXPECT_EQ(Stack(), (std::vector<int32_t>{27, 15}));
    manager->set_IsBusy(false);
    // Compared as a difference, because earlier steps may already have resumed the window below.
    const int32_t resumed = under->resumed;
    reveal.menu->Close();
    RunUntilIdle();
    EXPECT_EQ(Stack(), (std::vector<int32_t>{27}));
    EXPECT_EQ(under->resumed, resumed + 1);
    // 30 frames are 0.6 s for the parts to shrink. The stack was already free before that: the
    // shrinking goes on after the manager is done.
    for (int i = 0; i < 30; ++i)
        Frame();
    for (const Ref<OrvanEngine::Transform>& part : reveal.parts)
        EXPECT_NEAR(part->get_localScale().x, 0.0f, 1e-4f) << "shrunk at the close";

    // An instant close hides the backdrop at once and leaves the parts as they are.
    manager->OpenMenu(ItemRevealMenu::kMenuId, 0, parameters);
    RunUntilIdle();
    for (int i = 0; i < 400; ++i)
        Frame();
    // The second argument asks for an instant close. The parts keep their full scale, as the
    // canvas is off and nobody sees them; the next opening has to start them from nothing again.
    manager->CloseMenusWithId(ItemRevealMenu::kMenuId, true);
    Frame();
    EXPECT_FALSE(reveal.dim->get_enabled());
    EXPECT_EQ(reveal.dim->get_color().a, 0.0f);
    EXPECT_NEAR(reveal.parts[0]->get_localScale().x, 1.0f, 1e-4f);

    // Parameters of another kind are refused; none shows the placeholder.
    EXPECT_THROW(
        {
            OrvanEngine::Enumerator open = reveal.menu->OpenRoutine(0, OrvanEngine::New<HeroDetailsMenu::InputParameters>());
            open->MoveNext();
        },
        OrvanEngine::InvalidCastException);
    // Driven without the manager and to its end. No parameters at all are accepted, unlike those
    // of another window's kind, which throw as soon as the routine first advances.
    OrvanEngine::Enumerator bare = reveal.menu->OpenRoutine(0, nullptr);
    while (bare->MoveNext())
    {
    }
    EXPECT_EQ(OrvanEngine::ToUTF8(reveal.menu->NameText->get_text()), ItemRevealMenu::kPlaceholder);
    // The frame time belongs to the test device and not to this fixture, so the value found at the
    // start is put back.
    TestDevice::UnscaledDeltaTime() = unscaled;
}

// The step table: a part stays nothing until the waits before it passed, and an instant
// close stops the steps not yet run (window 15's table: A pops after 0.6 s, E 0.6 s later).
TEST_F(MenuWorld, TheRevealsStepsWaitTheirTurnAndAnInstantCloseStopsTheStepsNotRun)
{
    Ui::ServiceRegistry::set_MenuManager(manager);
    OrvanEngine::scripttest::ScopedTestTimeManager time(true);
    const float unscaled = TestDevice::UnscaledDeltaTime();
    TestDevice::UnscaledDeltaTime() = 0.02f;
    ItemRevealWindow reveal = MakeItemReveal(*manager);
    auto parameters = OrvanEngine::New<ItemRevealMenu::InputParameters>();
    parameters->Stack = std::make_shared<ItemStack>();
    // The number chosen here decides the rarity that the star checks below rely on, so changing it
    // changes how many stars are expected.
    parameters->Stack->get_Item()->DefinitionId = 3;
    manager->OpenMenu(ItemRevealMenu::kMenuId, 0, parameters);
    RunUntilIdle();
    // Rarity 3: three stars on the middle three anchors, the outer two off.
    for (size_t i = 0; i < reveal.stars.size(); ++i)
    {
        // The first three star fields are used and then moved: their x becomes 60 * i - 60, so
        // -60, 0 and 60, which centres the row. Without the move they would stand at -120, -60 and
        // 0.
        EXPECT_EQ(reveal.stars[i]->get_enabled(), i < 3) << "star " << i;
        if (i < 3)
        {
            EXPECT_NEAR(reveal.stars[i]->get_transform()->get_localPosition().x, 60.0f * static_cast<float>(i) - 60.0f, 1e-4f) << "star " << i;
        }
    }
    EXPECT_EQ(reveal.stars[0]->get_transform()->get_localScale(), OrvanEngine::Vector3(1, 1, 1)) << "the stars ride on their part";
    const Ref<OrvanEngine::Transform>& a = reveal.parts[0];
    const Ref<OrvanEngine::Transform>& e = reveal.parts[4];
    // 25 frames are 0.5 s, still inside the first wait of 0.6 s. The 30 frames after that bring
    // the time to 1.1 s: A has finished growing while E, due at 1.2 s, has not begun.
    for (int i = 0; i < 25; ++i)
        Frame();
    EXPECT_EQ(a->get_localScale(), OrvanEngine::Vector3(0, 0, 0)) << "inside the first wait";
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_NEAR(a->get_localScale().x, 1.0f, 1e-4f) << "popped after the first wait";
    EXPECT_NEAR(a->get_localScale().y, 1.0f, 1e-4f);
    EXPECT_EQ(e->get_localScale(), OrvanEngine::Vector3(0, 0, 0)) << "still waiting for its turn";
    // Closing in the middle must also stop the waiting steps. If they ran on, the parts would grow
    // inside a closed window during the 400 frames that follow.
    manager->CloseMenusWithId(ItemRevealMenu::kMenuId, true);
    for (int i = 0; i < 400; ++i)
        Frame();
    EXPECT_NEAR(a->get_localScale().x, 1.0f, 1e-4f) << "left as it was";
    // Begins at 1 because A had already popped and keeps its scale. The others must still be at 0.
    for (size_t part = 1; part < reveal.parts.size(); ++part)
        EXPECT_EQ(reveal.parts[part]->get_localScale(), OrvanEngine::Vector3(0, 0, 0)) << "a step not run stays nothing";
    TestDevice::UnscaledDeltaTime() = unscaled;
}

// ---- window 14, the character reveal ----------------------------------------------

struct CharacterRevealWindow
{
    // The same kind of bundle as for window 15, with the two spinners added so that a test can
    // read their angles.
    Ref<CharacterRevealMenu> menu;
    std::vector<Ref<OrvanEngine::Transform>> parts;
    Ref<OrvanEngine::UI::Image> dim;
    // On the two rays, as the prefab has them.
    Ref<RevealSpinner> spinners[2];
};

CharacterRevealWindow MakeCharacterReveal(MenuManager& manager)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window14");
    go->AddComponent<OrvanEngine::RectTransform>();
    go->AddComponent<OrvanEngine::Canvas>();
    go->AddComponent<OrvanEngine::UI::CanvasScaler>();
    go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    CharacterRevealWindow w;
    Ref<OrvanEngine::GameObject> dim = OrvanEngine::New<OrvanEngine::GameObject>("Dim");
    dim->AddComponent<OrvanEngine::RectTransform>();
    dim->get_transform()->SetParent(go->get_transform(), false);
    w.dim = dim->AddComponent<OrvanEngine::UI::Image>();
    Ref<MenuImageFader> fader = dim->AddComponent<MenuImageFader>();
    fader->Graphic = w.dim;
    std::vector<Ref<OrvanEngine::GameObject>> objects;
    // Again the order counts: 0 to 4 are the parts, with the two rays at 2 and 3, then the picture
    // at 5 and the name at 6.
    for (const char* name : {"Panel", "Close", "RaysA", "RaysB", "Header", "Picture", "Name"})
    {
        Ref<OrvanEngine::GameObject> part = OrvanEngine::New<OrvanEngine::GameObject>(name);
        part->AddComponent<OrvanEngine::RectTransform>();
        part->get_transform()->SetParent(go->get_transform(), false);
        objects.push_back(part);
    }
    // Different in size and in direction, so a mix-up of the two rays or a lost sign shows in the
    // angles.
    const float speeds[2] = {30.0f, -45.0f};
    for (size_t i = 0; i < 2; ++i)
    {
        w.spinners[i] = objects[2 + i]->AddComponent<RevealSpinner>();
        w.spinners[i]->DegreesPerSecond = speeds[i];
    }
    w.menu = go->AddComponent<CharacterRevealMenu>();
    w.menu->Backdrop = fader;
    w.menu->FirstPart = objects[0]->get_transform();
    w.menu->SecondPart = objects[1];
    w.menu->ThirdPart = objects[2]->get_transform();
    w.menu->FourthPart = objects[3]->get_transform();
    w.menu->FifthPart = objects[4]->get_transform();
    w.menu->Picture = objects[5]->AddComponent<OrvanEngine::UI::RawImage>();
    w.menu->NameText = objects[6]->AddComponent<OrvanEngine::UI::Text>();
    // Run by hand after the references are set. The spinners were put on their objects before it,
    // so the menu can find them on its third and fourth parts.
    w.menu->OnAwake();
    // Six parts again: the picture grows with the rest, while the name is left out.
    for (size_t i = 0; i < 6; ++i)
        w.parts.push_back(objects[i]->get_transform());
    manager.AddMenu(w.menu);
    return w;
}

TEST_F(MenuWorld, TheCharacterRevealShowsTheCharacterInThePreviewAndTurnsOffOnlyWhatItTurnedOn)
{
    Ui::ServiceRegistry::set_MenuManager(manager);
    OrvanEngine::scripttest::ScopedTestTimeManager time(true);
    const float unscaled = TestDevice::UnscaledDeltaTime();
    TestDevice::UnscaledDeltaTime() = 0.02f;
    auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    prototypes->LoadJson(R"({"Id":"hero_knight","DisplayName":"hero.knight.name","Kind":"Hero","Category":"Hero","Index":1})");
    ServiceRegistry::set_CharacterPrototypes(prototypes);
    auto knight = std::make_shared<Character>();
    // The character gets its prototype by hand, since the preview needs the number and the name of
    // it.
    knight->Prototype = prototypes->Get("hero_knight");
    // The preview camera's texture asks for the colour space (gamma here).
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.QualitySettings::get_activeColorSpace()", +[]() -> int32_t { return 0; });
    Ref<TestWindow> under = AddWindow(27, true);
    CharacterRevealWindow reveal = MakeCharacterReveal(*manager);
    for (const Ref<OrvanEngine::Transform>& part : reveal.parts)
        EXPECT_EQ(part->get_localScale(), OrvanEngine::Vector3(0, 0, 0)) << "scaled to nothing at its wake";
    const Ref<OrvanEngine::Camera> camera = manager->get_CharacterPreview()->get_Camera();
    manager->OpenMenu(27);
    RunUntilIdle();

    // Over a window that shows no preview: the reveal turns the camera and the view on, and off at its close.
    CharacterRevealMenu::Reveal(knight);
    RunUntilIdle();
    EXPECT_EQ(Stack(), (std::vector<int32_t>{27, 14}));
    EXPECT_EQ(reveal.menu->get_Character(), knight);
    EXPECT_EQ(OrvanEngine::ToUTF8(reveal.menu->NameText->get_text()), TextUtils::ToUpper(LocalizedText::Get("hero.knight.name")));
    const Ref<CharacterView> view = manager->get_CharacterView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->get_Character(), knight.get());
    // The camera must look at the subject that carries the character's view, not at that of the
    // prototype or the avatar, which have views of their own.
    EXPECT_EQ(manager->get_CharacterPreview()->get_Subject(), manager->get_CharacterPreviewSubject());
    EXPECT_TRUE(camera->get_enabled());
    EXPECT_TRUE(view->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(reveal.menu->Picture->get_enabled());
    EXPECT_EQ(reveal.menu->Picture->get_texture(), manager->get_CharacterPreview()->get_Texture());
    for (int i = 0; i < 400; ++i)
        Frame();
    for (const Ref<OrvanEngine::Transform>& part : reveal.parts)
        EXPECT_NEAR(part->get_localScale().x, 1.0f, 1e-4f) << OrvanEngine::ToUTF8(part->get_gameObject()->get_name());
    EXPECT_NEAR(reveal.dim->get_color().a, CharacterRevealMenu::kBackdropAlpha, 1e-4f);
    reveal.menu->Close();
    RunUntilIdle();
    EXPECT_EQ(Stack(), (std::vector<int32_t>{27}));
    // What the reveal switched on goes off as soon as the close is done, before the parts have
    // finished shrinking. The view itself is kept, inactive, for the next use.
    EXPECT_FALSE(camera->get_enabled());
    EXPECT_FALSE(view->get_gameObject()->get_activeSelf());
    for (int i = 0; i < 30; ++i)
        Frame();
    for (const Ref<OrvanEngine::Transform>& part : reveal.parts)
        EXPECT_NEAR(part->get_localScale().x, 0.0f, 1e-4f) << "shrunk at the close";

    // Over a window that shows the same preview (the hero screen): both stay on after an instant close.
    camera->set_enabled(true);
    view->get_gameObject()->SetActive(true);
    CharacterRevealMenu::Reveal(knight);
    RunUntilIdle();
    EXPECT_EQ(manager->get_CharacterView(), view);
    manager->CloseMenusWithId(CharacterRevealMenu::kMenuId, true);
    Frame();
    EXPECT_EQ(Stack(), (std::vector<int32_t>{27}));
    EXPECT_FALSE(reveal.dim->get_enabled());
    EXPECT_TRUE(camera->get_enabled());
    EXPECT_TRUE(view->get_gameObject()->get_activeSelf());

    // Parameters of another kind are refused; none shows the placeholder and no picture.
    EXPECT_THROW(
        {
            OrvanEngine::Enumerator open = reveal.menu->OpenRoutine(0, OrvanEngine::New<HeroDetailsMenu::InputParameters>());
            open->MoveNext();
        },
        OrvanEngine::InvalidCastException);
    // With no character there is nothing to show, so the picture component is switched off and
    // only the placeholder text remains.
    OrvanEngine::Enumerator bare = reveal.menu->OpenRoutine(0, nullptr);
    while (bare->MoveNext())
    {
    }
    EXPECT_EQ(OrvanEngine::ToUTF8(reveal.menu->NameText->get_text()), CharacterRevealMenu::kPlaceholder);
    EXPECT_FALSE(reveal.menu->Picture->get_enabled());
    manager->get_CharacterView()->Unbind();
    TestDevice::UnscaledDeltaTime() = unscaled;
}

// Window 14 is made at start and mostly closed: its rays do no work then, yet from its first frame
// open they stand where turning on real time from its making would have brought them.
TEST_F(MenuWorld, TheRevealsRaysStandStillWhileItIsClosedAndOpenWhereTurningSinceItsMakingBringsThem)
{
    Ui::ServiceRegistry::set_MenuManager(manager);
    OrvanEngine::scripttest::ScopedTestTimeManager time(true);
    const float unscaled = TestDevice::UnscaledDeltaTime();
    TestDevice::UnscaledDeltaTime() = 0.02f;
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.QualitySettings::get_activeColorSpace()", +[]() -> int32_t { return 0; });
    AddWindow(27, true);
    CharacterRevealWindow reveal = MakeCharacterReveal(*manager);
    // Taken right after the window is made, with no frame in between, so it is the moment from
    // which the expected angles are counted.
    const float made = OrvanEngine::Time::get_unscaledTime();
    const auto angle = [](const Ref<RevealSpinner>& s) { return s->get_transform()->get_localEulerAngles().z; };
    // The turn's angle against the one turning since the making would give, on the circle.
    const auto offBy = [&](const Ref<RevealSpinner>& s) {
        // The angle comes back in the range 0 to 360 while the wanted one may be negative. For the
        // ray at -45 degrees a second, after one second, 315 is compared with -45: the difference
        // of 360 becomes 0 by the modulo. The smaller way round the circle then treats 359.999 and
        // 0 as close.
        const float want = std::fmod(s->DegreesPerSecond * (OrvanEngine::Time::get_unscaledTime() - made), 360.0f);
        const float off = std::fmod(std::fabs(angle(s) - want), 360.0f);
        return std::min(off, 360.0f - off);
    };
    const auto expectStill = [&](const char* when) {
        float before[2];
        for (size_t i = 0; i < 2; ++i)
            before[i] = angle(reveal.spinners[i]);
        // 40 frames are 0.8 s, in which open rays would turn by 24 and -36 degrees. Equal angles
        // before and after therefore show real standstill and not a change too small to see.
        for (int i = 0; i < 40; ++i)
            Frame();
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_FALSE(reveal.spinners[i]->get_enabled()) << when;
            EXPECT_EQ(angle(reveal.spinners[i]), before[i]) << when;
        }
    };
    const auto expectTurned = [&](const char* when) {
        for (size_t i = 0; i < 2; ++i)
        {
            // The spinner component itself is switched with the window, so a closed reveal costs
            // no update. The angle has to come from the clock, because steps added up frame by
            // frame would miss the closed time.
            EXPECT_TRUE(reveal.spinners[i]->get_enabled()) << when;
            EXPECT_LT(offBy(reveal.spinners[i]), 0.01f) << when << ": " << angle(reveal.spinners[i]);
        }
    };
    expectStill("made closed");
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(angle(reveal.spinners[i]), 0.0f);
    manager->OpenMenu(27);
    RunUntilIdle();
    manager->OpenMenu(CharacterRevealMenu::kMenuId);
    RunUntilIdle();
    // The rays are put in their place by the first update after the opening, so one frame is
    // needed before the angle is read.
    Frame();
    expectTurned("at its first opening");
    for (int i = 0; i < 25; ++i)
        Frame();
    expectTurned("while open");
    manager->CloseMenu(true);
    RunUntilIdle();
    // They stop where the close found them, not at 0. The angle then lags behind the clock until
    // the window is opened again.
    expectStill("closed again");
    manager->OpenMenu(CharacterRevealMenu::kMenuId);
    RunUntilIdle();
    Frame();
    expectTurned("opened again");
    TestDevice::UnscaledDeltaTime() = unscaled;
}

// ---- window 8, the character preview ----------------------------------------------

struct CharacterPreviewWindow
{
    // Bundles the menu with its backdrop image and the two sliding panels, whose positions the
    // test follows.
    Ref<CharacterPreviewMenu> menu;
    Ref<OrvanEngine::UI::Image> dim;
    Ref<OrvanEngine::RectTransform> first, second;
};

CharacterPreviewWindow MakeCharacterPreview(MenuManager& manager)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window8");
    go->AddComponent<OrvanEngine::RectTransform>();
    go->AddComponent<OrvanEngine::Canvas>();
    go->AddComponent<OrvanEngine::UI::CanvasScaler>();
    go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    CharacterPreviewWindow w;
    // Makes a child right under the window. The two panels are not built with it because they
    // belong inside the content object.
    const auto part = [&go](const char* name) {
        Ref<OrvanEngine::GameObject> o = OrvanEngine::New<OrvanEngine::GameObject>(name);
        o->AddComponent<OrvanEngine::RectTransform>();
        o->get_transform()->SetParent(go->get_transform(), false);
        return o;
    };
    Ref<OrvanEngine::GameObject> dim = part("Dim");
    w.dim = dim->AddComponent<OrvanEngine::UI::Image>();
    Ref<MenuImageFader> fader = dim->AddComponent<MenuImageFader>();
    fader->Graphic = w.dim;
    // The panels sit in a content 600 wide.
    Ref<OrvanEngine::GameObject> content = part("Content");
    // The width decides how far out the panels go: the edges lie at -300 and 300 from the centre.
    // The height has no part in the slides.
    SoftCast<OrvanEngine::RectTransform>(content->get_transform())->set_sizeDelta(OrvanEngine::Vector2(600, 800));
    Ref<OrvanEngine::GameObject> first = OrvanEngine::New<OrvanEngine::GameObject>("FirstPanel");
    Ref<OrvanEngine::GameObject> second = OrvanEngine::New<OrvanEngine::GameObject>("SecondPanel");
    // Each panel 200 wide: out is just past the content's edge on its side.
    for (const Ref<OrvanEngine::GameObject>& panel : {first, second})
    {
        panel->AddComponent<OrvanEngine::RectTransform>()->set_sizeDelta(OrvanEngine::Vector2(200, 100));
        panel->get_transform()->SetParent(content->get_transform(), false);
    }
    w.first = SoftCast<OrvanEngine::RectTransform>(first->get_transform());
    w.second = SoftCast<OrvanEngine::RectTransform>(second->get_transform());
    // These are the resting places, 10 and -20 in x, and they are set before the wake. They
    // differ, so that a panel brought back to 0 or to the other's place is noticed.
    w.first->set_anchoredPosition(OrvanEngine::Vector2(10, -100));
    w.second->set_anchoredPosition(OrvanEngine::Vector2(-20, -300));
    w.menu = go->AddComponent<CharacterPreviewMenu>();
    w.menu->Backdrop = fader;
    w.menu->FirstPanel = first->AddComponent<PanelSlider>();
    // The first panel leaves to the left and the second to the right. Both are set before the
    // menu's wake, which runs a few lines further down.
    w.menu->FirstPanel->Direction = PanelSlider::kLeft;
    w.menu->SecondPanel = second->AddComponent<PanelSlider>();
    w.menu->SecondPanel->Direction = PanelSlider::kRight;
    w.menu->PreviewImage = part("Picture")->AddComponent<OrvanEngine::UI::RawImage>();
    w.menu->NameText = part("Name")->AddComponent<OrvanEngine::UI::Text>();
    w.menu->TitleText = part("Title")->AddComponent<OrvanEngine::UI::Text>();
    w.menu->OnAwake();
    manager.AddMenu(w.menu);
    return w;
}

TEST_F(MenuWorld, TheCharacterPreviewShowsTheActiveHeroOrAFreshCharacterOfThePrototypeAndRunsTheCallbackAtItsClose)
{
    Ui::ServiceRegistry::set_MenuManager(manager);
    OrvanEngine::scripttest::ScopedTestTimeManager time(true);
    const float unscaled = TestDevice::UnscaledDeltaTime();
    TestDevice::UnscaledDeltaTime() = 0.02f;
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.QualitySettings::get_activeColorSpace()", +[]() -> int32_t { return 0; });
    auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    prototypes->LoadJson(R"({"Id":"hero_knight","DisplayName":"hero.knight.name","Kind":"Hero","Category":"Hero","Index":1})");
    prototypes->LoadJson(R"({"Id":"golem_boss","DisplayName":"golem.name","Kind":"Brute","Category":"Boss","Index":7})");
    ServiceRegistry::set_CharacterPrototypes(prototypes);
    auto model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    auto hero = std::make_shared<Character>();
    hero->Prototype = prototypes->Get("hero_knight");
    model->player->characters.push_back(hero);
    ServiceRegistry::set_Game(model);
    // A pool of one character that may grow by one at a time. The free count then reads 0 while
    // the window holds the character and 1 once it has been given back.
    auto pool = std::make_shared<CharacterPool>(std::make_shared<CharacterPoolFactory>(nullptr, -1), 1, PoolGrowth::AddOne, false);
    ServiceRegistry::SetObject(GameService::CharacterPool, pool);
    CharacterPreviewWindow preview = MakeCharacterPreview(*manager);
    EXPECT_EQ(OrvanEngine::ToUTF8(preview.menu->TitleText->get_text()), TextUtils::ToUpper(LocalizedText::Get(CharacterPreviewMenu::kTitleKey)));
    const Ref<OrvanEngine::Camera> camera = manager->get_CharacterPreview()->get_Camera();
    int32_t closed = 0;
    // Each opening gets a callback that counts closes and a delay of 0.3 s. The helper returns
    // when the manager is idle, with the window open but the panels not yet moving.
    const auto open = [&](const std::string& prototype) {
        auto parameters = OrvanEngine::New<CharacterPreviewMenu::InputParameters>();
        parameters->Title = "Beware";
        parameters->PrototypeName = prototype;
        parameters->OnClosed = [&closed] { ++closed; };
        manager->OpenMenu(CharacterPreviewMenu::kMenuId, 0, parameters, false, true, 0.3f);
        RunUntilIdle();
    };

    // No prototype: the active hero, turned to the side; the panels start just past the content's edges:
    // the first's right edge (10 + 100) to the left edge (-300), the second's left edge (-20 - 100) to the right (300).
    open("");
    EXPECT_EQ(Stack(), (std::vector<int32_t>{8}));
    EXPECT_EQ(preview.menu->get_Character(), hero);
    // The hero belongs to the player. Marking him as not owned keeps the close from handing him to
    // the pool, from which another request could take him.
    EXPECT_FALSE(preview.menu->get_OwnsCharacter());
    EXPECT_EQ(OrvanEngine::ToUTF8(preview.menu->NameText->get_text()), "Beware");
    EXPECT_EQ(manager->get_CharacterView()->get_Character(), hero.get());
    EXPECT_TRUE(camera->get_enabled());
    EXPECT_TRUE(preview.menu->PreviewImage->get_enabled());
    // 340 degrees is the same as -20, the slight turn to the side, read back in the range from 0
    // to 360.
    EXPECT_NEAR(manager->get_CharacterPreviewSubject()->get_ModelRoot()->get_localEulerAngles().y, 340.0f, 1e-3f);
    EXPECT_NEAR(preview.first->get_anchoredPosition().x, 10.0f - 410.0f, 1e-3f);
    EXPECT_NEAR(preview.second->get_anchoredPosition().x, -20.0f + 420.0f, 1e-3f);
    // The first panel comes in after the backdrop, the second 2 s after it.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_NEAR(preview.first->get_anchoredPosition().x, 10.0f, 1e-3f);
    EXPECT_NEAR(preview.second->get_anchoredPosition().x, 400.0f, 1e-3f);
    for (int i = 0; i < 150; ++i)
        Frame();
    EXPECT_NEAR(preview.second->get_anchoredPosition().x, -20.0f, 1e-3f);
    EXPECT_NEAR(preview.dim->get_color().a, CharacterPreviewMenu::kBackdropAlpha, 1e-4f);
    // Its control does nothing while the manager is busy; then it closes with the slides out.
    manager->set_IsBusy(true);
    preview.menu->Close();
    manager->set_IsBusy(false);
    EXPECT_EQ(Stack(), (std::vector<int32_t>{8}));
    EXPECT_EQ(closed, 0);
    preview.menu->Close();
    RunUntilIdle();
    EXPECT_EQ(Stack(), (std::vector<int32_t>{}));
    // By the time the manager is idle the slides out have ended: both panels are back at their
    // outer places and the callback has run exactly once.
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(camera->get_enabled());
    EXPECT_FALSE(manager->get_CharacterView()->get_gameObject()->get_activeSelf());
    EXPECT_NEAR(preview.first->get_anchoredPosition().x, -400.0f, 1e-3f);
    EXPECT_NEAR(preview.second->get_anchoredPosition().x, 400.0f, 1e-3f);

    // A prototype: a fresh character of it from the gameplay pool, given back at the close.
    // An instant close skips the slides and the waits but still hides the view and runs the callback.
    open("golem_boss");
    // Keeps its own reference, so the character can still be looked at while the window owns it.
    // It must be another object than the hero, or the pool would be bypassed.
    const CharacterRef golem = preview.menu->get_Character();
    ASSERT_TRUE(golem);
    EXPECT_NE(golem, hero);
    EXPECT_TRUE(preview.menu->get_OwnsCharacter());
    EXPECT_EQ(golem->PrototypeName, "golem_boss");
    EXPECT_EQ(manager->get_CharacterView()->get_Kind(), 7);
    EXPECT_EQ(pool->CountFree(), 0);
    // Lets the first panel come in, so that it rests at 10. After an instant close it must still
    // be there, which a slide out would have changed.
    for (int i = 0; i < 30; ++i)
        Frame();
    manager->CloseMenusWithId(CharacterPreviewMenu::kMenuId, true);
    Frame();
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(camera->get_enabled());
    EXPECT_NEAR(preview.first->get_anchoredPosition().x, 10.0f, 1e-3f) << "no slide at an instant close";
    // The character is back in the pool and the menu has let go of it. Keeping it would leave the
    // window showing a character that the pool may hand to someone else.
    EXPECT_EQ(pool->CountFree(), 1);
    EXPECT_EQ(preview.menu->get_Character(), nullptr);
    EXPECT_EQ(preview.dim->get_color().a, 0.0f);

    // Later frames must not follow a character through a view that is still bound, so the binding
    // is cut before the pool and the game are unregistered.
    manager->get_CharacterView()->Unbind();
    ServiceRegistry::SetObject(GameService::CharacterPool, nullptr);
    ServiceRegistry::set_Game(nullptr);
    TestDevice::UnscaledDeltaTime() = unscaled;
}

TEST_F(MenuWorld, TheMessageTaskOpensTheCharacterPreviewWithItsTextAndLeavesGameplayInputAsItFoundIt)
{
    Ui::ServiceRegistry::set_MenuManager(manager);
    // No HUD: a start-up case earlier in the process may have left its HUD registered.
    Ui::ServiceRegistry::SetObject(Ui::UiService::Hud, nullptr);
    OrvanEngine::scripttest::ScopedTestTimeManager time(true);
    const float unscaled = TestDevice::UnscaledDeltaTime();
    TestDevice::UnscaledDeltaTime() = 0.02f;
    OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.QualitySettings::get_activeColorSpace()", +[]() -> int32_t { return 0; });
    auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    prototypes->LoadJson(R"({"Id":"golem_boss","DisplayName":"golem.name","Kind":"Brute","Category":"Boss","Index":7})");
    ServiceRegistry::set_CharacterPrototypes(prototypes);
    auto model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    // The player has no characters. The message names a prototype, so the window takes its
    // character from the pool and no active hero is needed.
    ServiceRegistry::set_Game(model);
    ServiceRegistry::SetObject(GameService::CharacterPool,
                               std::make_shared<CharacterPool>(std::make_shared<CharacterPoolFactory>(nullptr, -1), 1, PoolGrowth::AddOne, false));
    const Ref<GameplayInput> input = OrvanEngine::New<OrvanEngine::GameObject>("Input")->AddComponent<GameplayInput>();
    ServiceRegistry::SetComponent(GameService::Input, input);
    CharacterPreviewWindow preview = MakeCharacterPreview(*manager);
    struct Case
    {
        bool enableInput, inputBefore;
        bool inputWhileShown;
    };
    // Input is turned on for the message only when asked and it was off; it ends as it was.
    const Case cases[] = {{true, false, true}, {true, true, true}, {false, false, false}, {false, true, true}};
    for (const Case& c : cases)
    {
        input->set_Enabled(c.inputBefore);
        // Takes the text's key and the prototype's name. The window shows the translated text, so
        // the key itself must not appear in the label.
        auto task = OrvanEngine::New<ShowMessagePopupTask>(std::string("tutorial.golem.warning"), std::string("golem_boss"));
        task->EnableInput = c.enableInput;
        manager->StartCoroutine(task->Execute());
        // The task may take a few frames before it opens the window, so the loop waits for the id
        // to come to the front. After 60 frames it gives up and the assertion on the stack reports
        // it.
        for (int i = 0; i < 60 && manager->GetTopMenuId() != CharacterPreviewMenu::kMenuId; ++i)
            Frame();
        RunUntilIdle();
        ASSERT_EQ(Stack(), (std::vector<int32_t>{8})) << c.enableInput << c.inputBefore;
        EXPECT_EQ(OrvanEngine::ToUTF8(preview.menu->NameText->get_text()), LocalizedText::Get("tutorial.golem.warning"));
        ASSERT_TRUE(preview.menu->get_Character());
        EXPECT_EQ(preview.menu->get_Character()->PrototypeName, "golem_boss");
        EXPECT_EQ(input->get_Enabled(), c.inputWhileShown) << c.enableInput << c.inputBefore;
        manager->CloseMenu(true);
        // The close, then the task's half second before it ends.
        for (int i = 0; i < 60; ++i)
            Frame();
        EXPECT_EQ(Stack(), (std::vector<int32_t>{}));
        // Compared with the state before the task and not with a fixed value, since other code may
        // have had its own reason to keep input off.
        EXPECT_EQ(input->get_Enabled(), c.inputBefore) << c.enableInput << c.inputBefore;
    }
    manager->get_CharacterView()->Unbind();
    ServiceRegistry::SetObject(GameService::CharacterPool, nullptr);
    ServiceRegistry::set_Game(nullptr);
    TestDevice::UnscaledDeltaTime() = unscaled;
}

// ---- the sprite cache -------------------------------------------------------------

TEST_F(MenuWorld, TheSpriteCacheLoadsUncountedUnloadsTexturesOnceAndTheLaterNameWins)
{
    auto source = std::make_shared<RecordingSheets>();
    Ref<OrvanEngine::Texture2D> shared = OrvanEngine::scripttest::MakeTestTexture(4, 4);
    Ref<OrvanEngine::Texture2D> other = OrvanEngine::scripttest::MakeTestTexture(4, 4);
    Ref<SpriteSheetAsset> sheet = OrvanEngine::ScriptableObject::CreateInstance<SpriteSheetAsset>();
    sheet->Sprites = OrvanEngine::New<OrvanEngine::List<Ref<OrvanEngine::Sprite>>>();
    // Two sprites share one name but not their texture, and the loop adds them with the button
    // between them. The look-up must answer with the second, the later one in the list.
    Ref<OrvanEngine::Sprite> first = NamedSprite("panel", shared);
    Ref<OrvanEngine::Sprite> second = NamedSprite("panel", other);
    Ref<OrvanEngine::Sprite> button = NamedSprite("button", shared);
    for (const auto& s : {first, button, second})
        sheet->Sprites->Add(s);
    source->sheets["Sheets/Extra"] = sheet;
    ScriptLogCapture log;
    SpriteCache cache(source);
    // The four built-in sheets are asked for at once; missing ones are named and stay empty.
    EXPECT_EQ(source->loads, (std::vector<std::string>{"Sheets/Loading", "Sheets/MainSheet", "Sheets/SecondSheet", "Sheets/World"}));
    EXPECT_EQ(MessagesWith(log, "no sheet MainSheet").size(), 1u);
    EXPECT_TRUE(cache.IsSheetLoaded("MainSheet"));
    EXPECT_EQ(cache.GetLoadedSprite("MainSheet", "panel"), nullptr);
    EXPECT_EQ(cache.get_DefaultSprite(), SpriteRef("MainSheet", "panel"));
    // A sheet not held is loaded at the first look-up of one of its sprites; loads after it do nothing.
    EXPECT_FALSE(cache.IsSheetLoaded("Extra"));
    // No LoadSheet was called before this: the look-up itself brings the sheet in. The two
    // explicit loads after it change nothing, neither the asset requests nor a count of users.
    EXPECT_EQ(cache.GetLoadedSprite("Extra", "panel"), second);
    EXPECT_TRUE(cache.IsSheetLoaded("Extra"));
    cache.LoadSheet("Extra");
    cache.LoadSheet("Extra");
    EXPECT_EQ(source->loads.size(), 5u);
    EXPECT_EQ(cache.GetLoadedSprite("Extra", "button"), button);
    // An empty sheet name, an empty sprite name, an unknown sprite and an unknown sheet all answer
    // null, so a caller cannot tell from the result which part was missing.
    for (auto [sheetName, spriteName] : std::vector<std::pair<std::string, std::string>>{{"", "panel"}, {"Extra", ""}, {"Extra", "nothing"}, {"Never", "panel"}})
        EXPECT_EQ(cache.GetLoadedSprite(sheetName, spriteName), nullptr) << sheetName << "/" << spriteName;
    // A sheet without an asset is asked for once, named, and stays empty.
    EXPECT_EQ(cache.GetLoadedSprite("Never", "button"), nullptr);
    EXPECT_EQ(std::count(source->loads.begin(), source->loads.end(), "Sheets/Never"), 1);
    EXPECT_EQ(MessagesWith(log, "no sheet Never").size(), 1u);
    EXPECT_EQ(cache.GetLoadedSpriteByRef(nullptr), nullptr);
    const SpriteRef ref("Extra", "button");
    EXPECT_EQ(cache.GetLoadedSpriteByRef(&ref), button);
    // Two loads, one unload: unloaded; the sheet once, each texture once.
    cache.UnloadSheet("Extra");
    EXPECT_FALSE(cache.IsSheetLoaded("Extra"));
    // The sheet goes first, then its textures in the order in which their first sprites appear.
    // The shared one is used by two sprites and must be listed once, as unloading it again would
    // act on a texture already gone.
    EXPECT_EQ(source->unloads, (std::vector<OrvanEngine::Object*>{sheet.Get(), shared.Get(), other.Get()}));
    cache.UnloadSheet("Extra");
    EXPECT_EQ(source->unloads.size(), 3u);
    // A look-up after the unload loads it again.
    EXPECT_EQ(cache.GetLoadedSprite("Extra", "button"), button);
    EXPECT_EQ(std::count(source->loads.begin(), source->loads.end(), "Sheets/Extra"), 2);
}

TEST_F(MenuWorld, TheGamesSpriteLookupReadsTheRegisteredCacheAndLoadsASheetOnTheFirstAsk)
{
    auto source = std::make_shared<RecordingSheets>();
    Ref<SpriteSheetAsset> sheet = OrvanEngine::ScriptableObject::CreateInstance<SpriteSheetAsset>();
    sheet->Sprites = OrvanEngine::New<OrvanEngine::List<Ref<OrvanEngine::Sprite>>>();
    Ref<OrvanEngine::Sprite> gem = NamedSprite("gem", OrvanEngine::scripttest::MakeTestTexture(4, 4));
    sheet->Sprites->Add(gem);
    source->sheets["Sheets/Extra"] = sheet;
    ScriptLogCapture log;
    // Made before any cache is registered. It asks the registry at each call, so the cache set a
    // few lines later is used without a new lookup object.
    RegistrySpriteLookup lookup;
    Ui::ServiceRegistry::set_SpriteCache(nullptr);
    // Clears the registered cache when the test leaves its scope, on whatever path. The registry
    // would otherwise hand this test's cache to the next one.
    struct Restore
    {
        ~Restore() { Ui::ServiceRegistry::set_SpriteCache(nullptr); }
    } restore;
    EXPECT_EQ(lookup.GetLoadedSpriteByRef(SpriteRef("Extra", "gem")), nullptr) << "no cache registered";
    auto cache = std::make_shared<SpriteCache>(source);
    Ui::ServiceRegistry::set_SpriteCache(cache);
    EXPECT_FALSE(cache->IsSheetLoaded("Extra"));
    EXPECT_EQ(lookup.GetLoadedSpriteByRef(SpriteRef("Extra", "gem")).Get(), gem.Get());
    EXPECT_EQ(lookup.GetLoadedSpriteByRef(SpriteRef("Extra", "none")), nullptr);
    EXPECT_EQ(lookup.GetLoadedSpriteByRef(SpriteRef("", "gem")), nullptr);
    EXPECT_EQ(std::count(source->loads.begin(), source->loads.end(), "Sheets/Extra"), 1) << "loaded once, on the first ask";
}

// ---- the text helpers ---------------------------------------------------------------

TEST(MenuHelperNumbers, AbbreviateStepAndSignAsTheTablesSay)
{
    // Three significant digits are kept from a thousand on, so 1234 gives 1.23K, 12345 gives 12.3K
    // and 123456 gives 123K. Below a thousand the number is written as it is.
    for (auto [value, text] : std::vector<std::pair<double, std::string>>{
             {0, "0"}, {999, "999"}, {1000, "1.00K"}, {1234, "1.23K"}, {12345, "12.3K"}, {123456, "123K"}, {1.5e6, "1.50M"}, {-5, "-5"}})
        EXPECT_EQ(MenuHelper::FormatNumber(value), text) << value;
    // The direct path writes what the abbreviating formatter writes, half-way values included.
    const AbbreviatedNumberFormatter formatter;
    // The formatter serves as the reference here, so no texts are written down. The values sit at
    // places where two roundings could part: halves, amounts just under the next unit, and very
    // large ones.
    for (double value : {0.5, 1.5, 2.5, 999.5, 1005.0, 1235.0, 12345.0, 99999.0, 999999.0, 1.0e9 + 5e6, 123.456, 7.0e20, 1e300, -3.5, 0.0})
        EXPECT_EQ(MenuHelper::FormatNumber(value), formatter.Format(value)) << value;
    // Each limit belongs to the lower group: 200 gives 2 steps and 201 gives 4, 500 gives 4 and
    // 501 gives 6. A fraction over the limit is enough, as 6000.5 shows.
    for (auto [value, steps] : std::vector<std::pair<double, int32_t>>{{6000, 12}, {6000.5, 16}, {200, 2}, {201, 4}, {500, 4}, {501, 6}, {1001, 8}, {3001, 12}})
        EXPECT_EQ(MenuHelper::GetAmountSteps(value), steps) << value;
    // The flag asks for a plus sign. Zero gets none, and a negative value keeps just its minus.
    EXPECT_EQ(MenuHelper::FormatPercent(true, 0.25f), "+25%");
    EXPECT_EQ(MenuHelper::FormatPercent(false, 0.25f), "25%");
    EXPECT_EQ(MenuHelper::FormatPercent(true, 0.0f), "0%");
    EXPECT_EQ(MenuHelper::FormatPercent(true, -0.1f), "-10%");
    EXPECT_EQ(MenuHelper::Colorize("5"), "<color=#FDEDBA>5</color>");
    EXPECT_EQ(MenuHelper::ColorizeAccent("a"), "<color=#FFE981>a</color>");
    EXPECT_EQ(MenuHelper::ColorizeIndexed(1, "b", 0.3f), "<color=#9FFF71>b</color>");
    // Both occurrences of the placeholder are replaced, each with colour tags of its own.
    EXPECT_EQ(MenuHelper::ReplaceColoredInt("x {n} {n}", "{n}", 3), "x <color=#FDEDBA>3</color> <color=#FDEDBA>3</color>");
    EXPECT_EQ(MenuHelper::ReplaceInt("{n}", "{n}", -12), "-12");
}

TEST_F(MenuWorld, DurationsAndClocksShowTheirParts)
{
    // Unit words as the English table has them; a missing key reads as the key itself.
    const std::string d = LocalizedText::Get(MenuHelper::kDaysKey), h = LocalizedText::Get(MenuHelper::kHoursKey),
                      m = LocalizedText::Get(MenuHelper::kMinutesKey), s = LocalizedText::Get(MenuHelper::kSecondsKey);
    struct Case
    {
        int64_t seconds;
        bool compact;
        std::string duration;
        std::string withSeconds;
    };
    // 90061 seconds are one day, one hour, one minute and one second. The compact form stops after
    // the two largest parts, and where the smaller one is not written a blank may stay at the end,
    // which callers see in the text. A negative time counts as 0.
    const std::vector<Case> cases = {
        {90061, true, "1" + d + " 1" + h + " ", "1" + d + " 1" + h + " "},
        {3599, true, "59" + m, "59" + m + " 59" + s},
        {59, false, "0" + d + " 0" + h + " 0" + m, "0" + d + " 0" + h + " 0" + m + " 59" + s},
        {3661, true, "1" + h + " 1" + m, "1" + h + " 1" + m + " "},
        {61, true, "1" + m, "1" + m + " 1" + s},
        {3600, true, "1" + h + " 0" + m, "1" + h + " "},
        {-5, true, "0" + m, "0" + s},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MenuHelper::FormatDuration(c.seconds, c.compact), c.duration) << c.seconds;
        EXPECT_EQ(MenuHelper::FormatDurationWithSeconds(c.seconds, c.compact), c.withSeconds) << c.seconds;
    }
    // The extra ticks at the end do not reach the shown text: the span is cut down, not rounded,
    // to whole minutes.
    EXPECT_EQ(MenuHelper::FormatTimeSpan(90061 * MenuHelper::kTicksPerSecond + 9999999), "1" + d + " 1" + h + " 1" + m);
    EXPECT_EQ(MenuHelper::FormatDaysHours(90061), "1" + d + " 1" + h);
    // Days are folded into the hours here, 24 + 1 = 25, because this form has no part for them.
    EXPECT_EQ(MenuHelper::FormatHoursMinutes(90061), "25" + h + " 1" + m);
    EXPECT_EQ(MenuHelper::FormatClock(125), "02:05");
    // 3725 seconds are one hour, two minutes and five seconds. The clock shows just the last two,
    // so an hour and more looks the same as the time without it.
    EXPECT_EQ(MenuHelper::FormatClock(3725), "02:05");
}

TEST(MenuHelperEffects, TheFirstPlaceholderFoundDecides)
{
    // The value's placeholder is found first and filled, and {F} in the same text then stays as it
    // stands. In the next line the percentage is the sum 0.25 + 0.05, shown as 30%.
    EXPECT_EQ(MenuHelper::FillEffectValues("a {V} b {F}", false, true, false, 1.5f, 0, 0.2f, 0), "a 1.5 b {F}");
    EXPECT_EQ(MenuHelper::FillEffectValues("{P}", true, true, false, 0.25f, 0, 0, 0.05f), "30%");
    // The last of the three flags adds the colour. Each occurrence of the chosen placeholder is
    // filled and coloured, and a text without one comes back unchanged.
    EXPECT_EQ(MenuHelper::FillEffectValues("{F} {F}", false, true, true, 0, 0, 0.5f, 0), "<color=#FDEDBA>50%</color> <color=#FDEDBA>50%</color>");
    EXPECT_EQ(MenuHelper::FillEffectValues("none", false, true, true, 1, 2, 3, 4), "none");
}

TEST_F(MenuWorld, IconRowsCentreOnTheMiddleAnchor)
{
    std::vector<Ref<OrvanEngine::UI::Image>> icons;
    for (int i = 0; i < 5; ++i)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Icon" + std::to_string(i));
        go->AddComponent<OrvanEngine::RectTransform>();
        icons.push_back(go->AddComponent<OrvanEngine::UI::Image>());
    }
    // Anchors 10 apart with the middle one at 20. A row of n icons puts icon i at 20 + 10 * (i -
    // (n - 1) / 2), so two icons stand at 15 and 25, between the anchors, and three stand on them.
    const std::vector<OrvanEngine::Vector3> anchors = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};
    struct Case
    {
        int32_t count;
        std::vector<float> xs; // the shown icons' x, in order
    };
    // A count of 0 and one of 6, more than there are icons, both hide the whole row instead of
    // showing as many as fit.
    for (const Case& c : std::vector<Case>{{0, {}}, {6, {}}, {1, {20}}, {2, {15, 25}}, {3, {10, 20, 30}}, {4, {5, 15, 25, 35}}, {5, {0, 10, 20, 30, 40}}})
    {
        MenuHelper::LayoutIconRow(icons, anchors, c.count, false);
        for (size_t i = 0; i < 5; ++i)
        {
            const bool shown = i < c.xs.size();
            EXPECT_EQ(icons[i]->get_enabled(), shown) << c.count << " icon " << i;
            if (shown)
            {
                EXPECT_FLOAT_EQ(icons[i]->get_transform()->get_localPosition().x, c.xs[i]) << c.count << " icon " << i;
            }
        }
    }
    Ref<OrvanEngine::UI::Image> arrow = icons[0];
    // With the first flag set the arrow shows when a is below b, without it when a is above b.
    // Equal values and the opposite order both hide it.
    for (auto [lower, a, b, shown] : std::vector<std::tuple<bool, float, float, bool>>{{true, 1, 1, false}, {false, 1, 2, false}, {true, 1, 2, true}, {false, 2, 1, true}})
    {
        MenuHelper::ShowComparisonArrow(arrow, lower, a, b);
        EXPECT_EQ(arrow->get_enabled(), shown) << lower << " " << a << " " << b;
    }
}
} // namespace
} // namespace Game::test
