// The guided tab step: it skips a tab already shown, opens its menu first by a
// guided tap (every other menu closed before), and leads the tap to the tab.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuBase.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/TabbedMenu.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Menus/TutorialMessages/TutorialSeams.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/ScreenSupport.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Layout/CanvasScaler.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// A window of four tabs; the test turns the tab as a tap on its button would.
class TabbedProbe : public CanvasMenuBase, public ITabbedMenu
{
public:
    // The tests open this window as menu 23, while the tasks ask for it as
    // TutorialMenuId::TabbedOverview, so the two must stay the same number.
    int32_t id = 23;
    int32_t tab = 0;
    std::vector<Ref<OrvanEngine::Transform>> buttons;
    int32_t MenuId() const override { return id; }
    int32_t GetCurrentTab() const override { return tab; }
    Ref<OrvanEngine::Transform> GetTabButton(int32_t t) const override
    {
        // Both ends are checked before the cast, because a negative index turned into size_t would
        // become a huge one. With the four buttons of the fixture, 0 to 3 give a button and -1 or
        // 4 give null.
        return t >= 0 && t < static_cast<int32_t>(buttons.size()) ? buttons[static_cast<size_t>(t)] : nullptr;
    }
};

class PlainProbe : public CanvasMenuBase
{
public:
    int32_t opened = 0;
    int32_t MenuId() const override { return 33; }
    OrvanEngine::Enumerator OpenRoutine(int32_t option, Ref<OrvanEngine::ScriptObject> parameters) override
    {
        // Counts calls, not finished openings: this override is a plain function that hands on the
        // base routine, so the count rises before the routine's first step.
        ++opened;
        return CanvasMenuBase::OpenRoutine(option, std::move(parameters));
    }
};

void RegisterGuidedTabTestClasses()
{
    // SetUp calls this for each test, but a static local is initialised once per process, so the
    // image and its classes are registered a single time.
    static const bool done = [] {
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameGuidedTabTest.dll");
        img.Class<TabbedProbe>("Game.Test", "TabbedProbe").Base<CanvasMenuBase>();
        img.Class<PlainProbe>("Game.Test", "PlainProbe").Base<CanvasMenuBase>();
        return true;
    }();
    (void)done;
}

// Serves one element and keeps what it was asked to highlight.
class RecordingFinder final : public ITutorialFinder
{
public:
    // The same transform answers every HudElement, so a test can tell an element highlight from a
    // tab highlight but not which element was asked for.
    Ref<OrvanEngine::Transform> element;
    std::vector<Ref<OrvanEngine::Transform>> highlighted;
    int32_t cleared = 0;
    Player* GetPlayer() override { return nullptr; }
    Ref<OrvanEngine::Transform> FindElement(HudElement, bool) override { return element; }
    void Highlight(const Ref<OrvanEngine::Transform>& target) override { highlighted.push_back(target); }
    void PointAt(bool, OrvanEngine::Vector3) override {}
    void ClearHighlight() override { ++cleared; }
};

template <class T>
Ref<T> MakeWindow(const char* name)
{
    // The canvas components go on before T, so they are already there when the menu component
    // joins the object.
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    go->AddComponent<OrvanEngine::RectTransform>();
    go->AddComponent<OrvanEngine::Canvas>();
    go->AddComponent<OrvanEngine::UI::CanvasScaler>();
    go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    return go->AddComponent<T>();
}
} // namespace

struct GuidedTabWorld : GameWorld
{
    Ref<MenuManager> manager;
    Ref<TabbedProbe> tabbed;
    Ref<PlainProbe> other;
    std::shared_ptr<RecordingFinder> finder = std::make_shared<RecordingFinder>();
    // Holds the finder that was current before the test, so that TearDown can put it back.
    // Current() hands out a shared slot that outlives the fixture.
    std::shared_ptr<ITutorialFinder> kept;

    void SetUp() override
    {
        GameWorld::SetUp();
        RegisterGuidedTabTestClasses();
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
        Ui::ServiceRegistry::set_MenuManager(manager);
        tabbed = MakeWindow<TabbedProbe>("Window23");
        // Four buttons make 0 to 3 the valid tabs. The tests compare highlights with these very
        // transforms by address.
        for (int32_t i = 0; i < 4; ++i)
            tabbed->buttons.push_back(OrvanEngine::New<OrvanEngine::GameObject>("Tab" + std::to_string(i))->get_transform());
        other = MakeWindow<PlainProbe>("Window33");
        manager->AddMenu(tabbed);
        manager->AddMenu(other);
        finder->element = OrvanEngine::New<OrvanEngine::GameObject>("SpecialButton")->get_transform();
        // The old finder has to be saved before the next line overwrites the slot.
        kept = TutorialFinder::Current();
        TutorialFinder::Current() = finder;
    }
    void TearDown() override
    {
        // The shared finder and the registered manager are undone before the base world is torn
        // down, so neither global still refers to this test's objects afterwards.
        TutorialFinder::Current() = kept;
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        GameWorld::TearDown();
    }
    void Settle()
    {
        // Waits at most 20 frames and gives up silently if the manager is still busy, which is why
        // callers check the top menu afterwards.
        for (int i = 0; i < 20 && manager->get_IsBusy(); ++i)
            Frame();
    }
    // Steps the task a frame at a time, with a hook before each step; the steps it took.
    int32_t Run(OrvanEngine::Enumerator& steps, const std::function<void(int32_t)>& before, int32_t limit = 200)
    {
        // The result is the number of steps that asked to go on. A task that ends at its first
        // MoveNext gives 0, though the hook has run once by then, and a task that never ends gives
        // the limit instead of hanging the test.
        int32_t n = 0;
        for (; n < limit; ++n)
        {
            before(n);
            if (!steps->MoveNext())
                return n;
            // The frame runs between two steps, so menus can progress while the task waits. The
            // step that ends the task is followed by no frame.
            Frame();
        }
        return n;
    }
};

TEST_F(GuidedTabWorld, ATabAlreadyShownIsSkippedAndAnotherTabIsLedToWithTheMenuOnTop)
{
    struct Case
    {
        const char* what;
        int32_t shown;
        int32_t asked;
        bool highlighted;
    };
    // Both cases ask for tab 2. The first already shows it and must be skipped, while the second
    // shows tab 0 and needs the guided tap.
    const Case cases[] = {{"the tab is showing", 2, 2, false}, {"another tab is showing", 0, 2, true}};
    for (const Case& c : cases)
    {
        // Menus and recorded highlights outlive a pass of the loop, so both are reset to let each
        // case start alike and be counted alone.
        manager->CloseAllMenusAtOnce();
        finder->highlighted.clear();
        manager->OpenMenu(23);
        Settle();
        ASSERT_EQ(manager->GetTopMenuId(), 23) << c.what;
        tabbed->tab = c.shown;
        const Ref<SelectTabGuidedTask> task = OrvanEngine::New<SelectTabGuidedTask>(TutorialMenuId::TabbedOverview, HudElement::OverviewTab, c.asked);
        OrvanEngine::Enumerator steps = task->Execute();
        // The player taps the tab ten frames in.
        const int32_t took = Run(steps, [&](int32_t n) {
            // The hook runs before step 10, so the task has already waited through steps 0 to 9
            // with the wrong tab showing. In the skipped case the run ends at step 0 and this
            // never happens.
            if (n == 10)
                tabbed->tab = c.asked;
        });
        EXPECT_EQ(finder->highlighted.size(), c.highlighted ? 1u : 0u) << c.what;
        if (c.highlighted)
        {
            EXPECT_EQ(finder->highlighted[0].Get(), tabbed->buttons[2].Get()) << c.what;
            // A result of 10 would mean that the very step after the tap ended the task, so this
            // asks for at least one step beyond it.
            EXPECT_GT(took, 10) << c.what << ": it ended before the tap";
        }
        else
            EXPECT_EQ(took, 0) << c.what << ": a skipped step does not wait";
        EXPECT_EQ(manager->GetTopMenuId(), 23) << c.what;
    }
}

TEST_F(GuidedTabWorld, AClosedMenuIsOpenedByAGuidedTapOnItsElementAfterEveryOtherMenuCloses)
{
    manager->OpenMenu(33);
    Settle();
    ASSERT_EQ(manager->GetTopMenuId(), 33);
    // Tab 0 shows while the task asks for tab 1, so the step cannot be skipped once the menu is
    // open.
    tabbed->tab = 0;
    const Ref<SelectTabGuidedTask> task = OrvanEngine::New<SelectTabGuidedTask>(TutorialMenuId::TabbedOverview, HudElement::OverviewTab, 1);
    OrvanEngine::Enumerator steps = task->Execute();
    // Starts at -1 because 0 is what the manager reports when no menu is open, which is the value
    // expected below.
    int32_t topAtHighlight = -1;
    std::vector<std::string> order;
    Run(steps, [&](int32_t) {
        // The hook plays the player in two stages. The size of order lets each stage act once: the
        // first highlight opens menu 23, and the second, on the tab button, turns the tab. Without
        // that guard the menu would be opened again on every step until the next highlight.
        if (finder->highlighted.size() == 1 && order.empty())
        {
            order.push_back("element");
            topAtHighlight = manager->GetTopMenuId();
            // The guided tap on the element opens the menu.
            manager->OpenMenu(23);
        }
        else if (finder->highlighted.size() == 2 && order.size() == 1)
        {
            order.push_back("tab");
            tabbed->tab = 1;
        }
    });
    // Run's own result is not looked at. A task stuck at either stage stops at the step limit and
    // shows up here or in the counts below.
    EXPECT_EQ(order, (std::vector<std::string>{"element", "tab"}));
    EXPECT_EQ(topAtHighlight, 0) << "window 33 is closed before the element is pointed at";
    ASSERT_EQ(finder->highlighted.size(), 2u);
    EXPECT_EQ(finder->highlighted[0].Get(), finder->element.Get());
    EXPECT_EQ(finder->highlighted[1].Get(), tabbed->buttons[1].Get());
    EXPECT_EQ(finder->cleared, 2) << "each guided tap clears its guidance";
}

TEST_F(GuidedTabWorld, AMenuWithoutTabsIsTheNullReferenceError)
{
    manager->OpenMenu(33);
    Settle();
    const Ref<SelectTabGuidedTask> task = OrvanEngine::New<SelectTabGuidedTask>(TutorialMenuId::BaseScreen, HudElement::SideButtonC, 1);
    OrvanEngine::Enumerator steps = task->Execute();
    // Execute stands outside the check, so the error has to come from the first step. Window 33 is
    // open, but its class does not implement ITabbedMenu.
    EXPECT_THROW(steps->MoveNext(), OrvanEngine::NullReferenceException);
}
} // namespace Game::test

namespace Game::test
{
// A menu task opens its menu, closing the others first; on top already it ends at its first step
// and opens nothing again. The shop panel routine's task asks for menu 34. The close-when-free
// routine closes the top menu.
TEST_F(GuidedTabWorld, AMenuTaskOpensItsMenuOverAnotherAndEndsAtOnceWhenItIsOnTopAlready)
{
    // Nobody taps in this test, so the hook is empty and the returned count alone tells how long a
    // task ran.
    const auto run = [this](OrvanEngine::Enumerator steps) { return Run(steps, [](int32_t) {}); };
    const Ref<OpenMenuTask> toOther = OrvanEngine::New<OpenMenuTask>(33, 0, nullptr);
    run(toOther->Execute());
    Settle();
    EXPECT_EQ(manager->GetTopMenuId(), 33);
    EXPECT_EQ(other->opened, 1);
    // Executing the same task object again gives a fresh enumerator, so one task can be run twice.
    EXPECT_EQ(run(toOther->Execute()), 0) << "on top already: the first step ends it";
    EXPECT_EQ(other->opened, 1) << "and it was not opened again";
    EXPECT_EQ(manager->GetTopMenuId(), 33);
    run(OrvanEngine::New<OpenMenuTask>(23, 0, nullptr)->Execute());
    Settle();
    EXPECT_EQ(manager->GetTopMenuId(), 23);
    EXPECT_FALSE(manager->IsMenuOpen(33)) << "the others closed first";
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        run(ScreenSupport::ShopPanelRoutine(nullptr));
        Settle();
        // Only windows 23 and 33 were added to the manager. Asking for 34 therefore still closes
        // window 23, and nothing takes its place.
        EXPECT_EQ(manager->GetTopMenuId(), 0) << "menu 34 is no menu here: all closed, the open refused";
    }
    // The block above leaves no menu open, so one is opened again to give the closing routine
    // something to close.
    manager->OpenMenu(33, 0, nullptr);
    Settle();
    ASSERT_EQ(manager->GetTopMenuId(), 33);
    run(ScreenSupport::CloseWhenFree());
    Settle();
    EXPECT_EQ(manager->GetTopMenuId(), 0) << "the menu closed";
}
} // namespace Game::test
