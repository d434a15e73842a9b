// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// Window 10 opened with a content and closed again through the menu manager until it
// is idle (its transitions, the window's open and close routines, the content's), against
// the same steps by hand: the canvas enabled, the content parented under the window's
// content root and activated, the four kinds of event the open and close raise, and back. One run, in the
// game's headless test world (frames driven by its frame driver).
#include <benchmark/benchmark.h>

#include <memory>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/UiEvents.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Tests/GameTestWorld.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "bench/BenchPair.h"

namespace
{
// Builds one menu world for each call of the benchmark function and hands two closures to the pair
// runner: one drives the manager frame by frame, the other performs the steps directly on the same
// window, canvas and content. Because the objects are shared, the by-hand closure ends with the
// canvas off and the content inactive under the directory again. The event handlers stay
// subscribed for both sides. Whether the manager really opened and closed the window is checked
// during the run and reported at its end.
constexpr int32_t kBenchWindow = 10;
constexpr int32_t kBenchContent = 19;

struct MenuBenchWorld : Game::test::GameWorld
{
    // GoogleTest declares TestBody pure virtual, so the fixture can't be constructed without one.
    // It stays empty because MenuBenchMenus calls SetUp and TearDown itself.
    void TestBody() override {}
};

struct MenuBenchMenus
{
    // Declared first, so it is destroyed last, after the references below have been released.
    MenuBenchWorld world;
    std::shared_ptr<Game::UiEventHub> hub = std::make_shared<Game::UiEventHub>();
    OrvanEngine::Ref<Game::MenuManager> manager;
    OrvanEngine::Ref<Game::MenuDirectory> directory;
    OrvanEngine::Ref<Game::StubWindow> window;
    OrvanEngine::Ref<OrvanEngine::GameObject> content;
    int64_t heard = 0;

    MenuBenchMenus()
    {
        // The started runtime the game's tests run in.
        static const bool started = [] {
            // Runs once per process: Google Benchmark may call the benchmark function several
            // times while it looks for an iteration count, and each call builds a new
            // MenuBenchMenus.
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        world.SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        Game::Ui::ServiceRegistry::set_Events(hub);
        // The handlers capture this, so the object must stay where it was built while the hub can
        // still raise events.
        hub->add_MenuChanging(Game::MenuChangedHandler::Lambda([this](Game::MenuId, Game::MenuId) { ++heard; }));
        hub->add_MenuActivated(Game::UiEvent003Handler::Lambda([this](Game::MenuId) { ++heard; }));
        hub->add_MenuChanged(Game::UiEventHandler::Lambda([this](Game::AnyObject, Game::AnyObject) { ++heard; }));
        directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<Game::MenuDirectory>();
        Game::Ui::ServiceRegistry::set_MenuDirectory(directory);
        directory->AddContent(kBenchContent, Game::StubWindow::BuildContent(kBenchContent));
        content = directory->GetPrefab(kBenchContent);
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<Game::MenuManager>();
        Game::Ui::ServiceRegistry::set_MenuManager(manager);
        window = Game::StubWindow::Build(kBenchWindow, true, true);
        manager->AddMenu(window);
        // One frame before the timing starts, so that work left to the first frame is not
        // measured.
        Game::test::GameWorld::Frame();
    }
    ~MenuBenchMenus()
    {
        // The registry outlives this object, so its entries are cleared before the world they
        // belong to is torn down.
        Game::Ui::ServiceRegistry::set_MenuManager(nullptr);
        Game::Ui::ServiceRegistry::set_MenuDirectory(nullptr);
        Game::Ui::ServiceRegistry::set_Events(nullptr);
        world.TearDown();
    }
    // Gives up after 100 frames so that a manager that stays busy can't hang the run. It doesn't
    // tell the caller which way it ended, hence the checks on the top menu.
    void UntilIdle()
    {
        for (int i = 0; i < 100 && manager->get_IsBusy(); ++i)
            Game::test::GameWorld::Frame();
    }
};

void WindowOpenCloseAgainstTheStepsByHand(benchmark::State& state)
{
    MenuBenchMenus m;
    const OrvanEngine::Ref<OrvanEngine::Canvas> canvas = m.window->get_Canvas();
    const OrvanEngine::Ref<OrvanEngine::Transform> root(m.window->ContentRoot.Get());
    const OrvanEngine::Ref<OrvanEngine::Transform> home = m.directory->get_transform();
    bool ok = true;
    benchpair::RunPair(
        state, 20,
        [&] {
            m.manager->OpenMenu(kBenchWindow, kBenchContent);
            m.UntilIdle();
            // Once false, ok stays false, and the short circuit skips the later queries.
            ok = ok && m.manager->GetTopMenuId() == kBenchWindow && m.window->ShownContentId() == kBenchContent;
            m.manager->CloseMenu(false);
            m.UntilIdle();
            ok = ok && m.manager->GetTopMenuId() == 0;
        },
        [&] {
            // Id 0 means no menu, the same value the manager's top menu is checked against after
            // closing.
            m.hub->RaiseMenuChanging(Game::MenuId(0), Game::MenuId(kBenchWindow));
            canvas->set_enabled(true);
            m.hub->RaiseMenuActivated(Game::MenuId(kBenchWindow));
            m.content->get_transform()->SetParent(root, false);
            m.content->SetActive(true);
            m.hub->RaiseMenuShown(m.window->get_gameObject().Get());
            m.hub->RaiseMenuChanged(nullptr, m.window.Get());
            m.hub->RaiseMenuChanging(Game::MenuId(kBenchWindow), Game::MenuId(0));
            m.content->SetActive(false);
            // Back under the directory, so that the next call again has a real change of parent to
            // make.
            m.content->get_transform()->SetParent(home, false);
            canvas->set_enabled(false);
            m.hub->RaiseMenuChanged(m.window.Get(), nullptr);
        });
    // Reported only here, since the pair runner has the timing loop to itself until it returns.
    if (!ok)
        state.SkipWithError("the manager did not open window 10 on its content and close it");
}
BENCHMARK(WindowOpenCloseAgainstTheStepsByHand);
} // namespace

BENCHMARK_MAIN();
