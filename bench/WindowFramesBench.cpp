// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// The shared window frames, one run each in the game's headless test world (frames driven
// by its frame driver, 0.025 s of unscaled time each):
// - window 27 opened over a content through the menu manager and its popup transition until
//   idle, then closed at once; against the same canvas, panel scale, panel alpha and dim
//   values set by hand on the same objects over the same frames;
// - a content of 100 pooled rows laid out by its vertical layout group
//   (Canvas::ForceUpdateCanvases); against the same rectangles computed and written directly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Screens/Windows/ContentWindows.h"
#include "Game/Screens/Windows/WindowBuilder.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Easing.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Layout/LayoutGroup.h"
#include "UILibrary/Layout/LayoutRebuilder.h"
#include "UILibrary/Layout/LayoutUtility.h"
#include "bench/BenchPair.h"

namespace
{
using OrvanEngine::Ref;
constexpr int32_t kFramesWindow = 27;
constexpr int32_t kFramesContent = 13;
// With a fixed step the frame count follows from the duration alone: a transition of 0.25 s would
// take about ten frames.
constexpr float kFramesStep = 0.025f;
constexpr int kRows = 100;
constexpr float kRowHeight = 40.0f;
constexpr float kRowSpacing = 4.0f;
constexpr float kColumnWidth = 600.0f;

// The empty TestBody makes the test fixture a concrete class, so the benchmark can hold one and
// call SetUp and TearDown itself, without a test runner.
struct FramesBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

// Sets up the menu system with one window and one content, and takes it down again. Each benchmark
// function builds its own. The world is declared first, so it is constructed before the references
// below and destroyed after them.
struct FramesBenchMenus
{
    FramesBenchWorld world;
    Ref<Game::MenuManager> manager;
    Ref<Game::MenuDirectory> directory;
    Ref<Game::FadingContentWindow> window;
    Ref<OrvanEngine::GameObject> content;

    FramesBenchMenus()
    {
        // The started runtime the game's tests run in.
        static const bool started = [] {
            // Runs once per process through the static's initialiser, while the world below is set
            // up for every instance.
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        world.SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        Game::test::TestDevice::UnscaledDeltaTime() = kFramesStep;
        directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<Game::MenuDirectory>();
        Game::Ui::ServiceRegistry::set_MenuDirectory(directory);
        directory->AddContent(kFramesContent, Game::StubWindow::BuildContent(kFramesContent));
        // The same content object that the manager shows is kept here, so the hand-driven side can
        // move it about itself.
        content = directory->GetPrefab(kFramesContent);
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<Game::MenuManager>();
        Game::Ui::ServiceRegistry::set_MenuManager(manager);
        Ref<Game::CanvasMenuBase> built = Game::WindowBuilder::Build(kFramesWindow);
        manager->AddMenu(built);
        // The cast yields null when the builder returns another kind of window; the window
        // benchmark checks for that before using it.
        window = Ref<Game::FadingContentWindow>(dynamic_cast<Game::FadingContentWindow*>(built.Get()));
        Game::test::GameWorld::Frame();
    }
    ~FramesBenchMenus()
    {
        // The registry lets go of both services before the world they live in is torn down.
        Game::Ui::ServiceRegistry::set_MenuManager(nullptr);
        Game::Ui::ServiceRegistry::set_MenuDirectory(nullptr);
        world.TearDown();
    }
    // Steps frames until the manager is no longer busy and returns how many it took, 0 if it was
    // idle already. The limit of 100 frames, 2.5 s of game time, ends the loop if a transition
    // never finishes, so a result of 100 may mean that it is still busy.
    int UntilIdle()
    {
        int frames = 0;
        for (; frames < 100 && manager->get_IsBusy(); ++frames)
            Game::test::GameWorld::Frame();
        return frames;
    }
};

void WindowTwentySevenOpenAgainstTheValuesSetByHand(benchmark::State& state)
{
    FramesBenchMenus m;
    if (!m.window)
    {
        state.SkipWithError("window 27 is not the fading content window");
        return;
    }
    const Ref<OrvanEngine::Canvas> canvas = m.window->get_Canvas();
    const Ref<OrvanEngine::Transform> panel = m.window->get_Panel();
    // The group that carries the panel's alpha is the fader's when the window has one, otherwise
    // the panel's own; the hand-driven side must write to the same one.
    const Ref<OrvanEngine::CanvasGroup> group = m.window->PanelFader ? m.window->PanelFader->Group : m.window->PanelGroup;
    const Ref<OrvanEngine::UI::Graphic> dim = m.window->Dim ? m.window->Dim->Graphic : nullptr;
    const Ref<OrvanEngine::Transform> root = m.window->ContentRoot;
    // The directory's transform is where the hand-driven side parks the content between openings.
    const Ref<OrvanEngine::Transform> home = m.directory->get_transform();
    if (!canvas || !panel || !group || !dim || !root)
    {
        state.SkipWithError("window 27 lacks a part the transition drives");
        return;
    }
    // The frames the manager's open and close take, counted once so both sides run as many.
    m.manager->OpenMenu(kFramesWindow, kFramesContent);
    const int openFrames = m.UntilIdle();
    m.manager->CloseMenu(true);
    const int closeFrames = m.UntilIdle();
    // An opening that took no frames would leave nothing to compare, so it counts as a failure.
    bool ok = openFrames > 0;
    benchpair::RunPair(
        state, 5,
        [&] {
            m.manager->OpenMenu(kFramesWindow, kFramesContent);
            // Idle alone is not enough: the window must be on top, and its group must have reached
            // an alpha of exactly 1, in as many frames as first counted.
            ok = ok && m.UntilIdle() == openFrames && m.manager->GetTopMenuId() == kFramesWindow && group->get_alpha() == 1.0f;
            m.manager->CloseMenu(true);
            ok = ok && m.UntilIdle() == closeFrames && m.manager->GetTopMenuId() == 0;
        },
        [&] {
            canvas->set_enabled(true);
            m.content->get_transform()->SetParent(root, false);
            m.content->SetActive(true);
            float elapsed = 0.0f;
            for (int i = 0; i < openFrames; ++i)
            {
                // The frame runs first and the values follow, so the first ones written belong to
                // 0.025 s and not to 0.
                Game::test::GameWorld::Frame();
                elapsed += kFramesStep;
                // Clamped to 1, so frames past the end of the duration hold the final values.
                const float t = std::min(elapsed / Game::UiConstants::popupOpenDuration, 1.0f);
                // Interpolates from the start scale to 1 by the eased progress. If the start scale
                // were 0.5, an eased value of 0.5 would give 0.75. The alpha and the dim below
                // follow the plain t.
                const float s = Game::UiConstants::popupStartScale + (1.0f - Game::UiConstants::popupStartScale) * Game::Easing::Evaluate(14, t);
                panel->set_localScale(OrvanEngine::Vector3(s, s, s));
                group->set_alpha(t);
                // Read and written back whole, so that only the alpha changes and the dim's own
                // colour stays.
                OrvanEngine::Color c = dim->get_color();
                c.a = Game::UiConstants::popupDimAlpha * t;
                dim->set_color(c);
            }
            // The closing is immediate: the values jump to their closed state, then the opening
            // steps are undone in reverse order.
            panel->set_localScale(OrvanEngine::Vector3(0, 0, 0));
            OrvanEngine::Color c = dim->get_color();
            c.a = 0.0f;
            dim->set_color(c);
            m.content->SetActive(false);
            m.content->get_transform()->SetParent(home, false);
            canvas->set_enabled(false);
            // No values are left to write, but the manager's close lasts this many frames, so the
            // same number is run here to keep both sides equal.
            for (int i = 0; i < closeFrames; ++i)
                Game::test::GameWorld::Frame();
        });
    if (!ok)
        state.SkipWithError("the manager did not open window 27 over its content and close it in the frames counted");
    state.counters["open_frames"] = openFrames;
    state.counters["close_frames"] = closeFrames;
}
BENCHMARK(WindowTwentySevenOpenAgainstTheValuesSetByHand)->Unit(benchmark::kMicrosecond);

// A pool of row objects as the lists keep them: made once, taken and given back by index.
struct FramesRowPool
{
    std::vector<Ref<OrvanEngine::GameObject>> free;
    // Reuses the row given back last and builds a new one only when none is free. A free row is
    // inactive but keeps its parent, as nothing here detaches it.
    Ref<OrvanEngine::GameObject> Take(const Ref<OrvanEngine::Transform>& parent)
    {
        Ref<OrvanEngine::GameObject> row;
        if (free.empty())
        {
            row = OrvanEngine::New<OrvanEngine::GameObject>("Row");
            row->AddComponent<OrvanEngine::RectTransform>();
            Ref<OrvanEngine::UI::LayoutElement> e = row->AddComponent<OrvanEngine::UI::LayoutElement>();
            // The minimum equals the preferred height, so a layout group has no room to shrink the
            // row below 40.
            e->set_preferredHeight(kRowHeight);
            e->set_minHeight(kRowHeight);
        }
        else
        {
            row = free.back();
            free.pop_back();
        }
        row->get_transform()->SetParent(parent, false);
        row->SetActive(true);
        return row;
    }
};

void HundredPooledRowsLayoutAgainstTheRectanglesWrittenDirectly(benchmark::State& state)
{
    FramesBenchMenus m;
    Ref<OrvanEngine::GameObject> canvasObject = OrvanEngine::New<OrvanEngine::GameObject>("ListCanvas");
    canvasObject->AddComponent<OrvanEngine::RectTransform>();
    canvasObject->AddComponent<OrvanEngine::Canvas>();
    Ref<OrvanEngine::GameObject> column = OrvanEngine::New<OrvanEngine::GameObject>("Column");
    const Ref<OrvanEngine::RectTransform> columnRect = column->AddComponent<OrvanEngine::RectTransform>();
    column->get_transform()->SetParent(canvasObject->get_transform(), false);
    // Both anchors sit on the same point, the top centre of the parent, so sizeDelta is the
    // column's actual size whatever the canvas measures. With the pivot at the top it extends
    // downwards.
    columnRect->set_anchorMin(OrvanEngine::Vector2(0.5f, 1.0f));
    columnRect->set_anchorMax(OrvanEngine::Vector2(0.5f, 1.0f));
    columnRect->set_pivot(OrvanEngine::Vector2(0.5f, 1.0f));
    // 100 rows of 40 + 4 make 4400. The rows need 4396, as no spacing follows the last one.
    columnRect->set_sizeDelta(OrvanEngine::Vector2(kColumnWidth, kRows * (kRowHeight + kRowSpacing)));
    Ref<OrvanEngine::UI::VerticalLayoutGroup> layout = column->AddComponent<OrvanEngine::UI::VerticalLayoutGroup>();
    layout->set_spacing(kRowSpacing);
    // Without this the group could share the 4 spare units among the rows, which would then no
    // longer be exactly 40 high.
    layout->set_childForceExpandHeight(false);
    FramesRowPool pool;
    std::vector<Ref<OrvanEngine::RectTransform>> rows;
    for (int i = 0; i < kRows; ++i)
        rows.push_back(pool.Take(column->get_transform())->get_transform().As<OrvanEngine::RectTransform>());
    // This first pass produces the layout that the final check compares against.
    OrvanEngine::Canvas::ForceUpdateCanvases();
    // The laid-out rectangles, for the check that both sides write the same.
    auto snapshot = [&] {
        std::vector<float> v;
        for (const Ref<OrvanEngine::RectTransform>& r : rows)
        {
            const OrvanEngine::Vector2 p = r->get_anchoredPosition(), s = r->get_sizeDelta();
            v.insert(v.end(), {p.x, p.y, s.x, s.y});
        }
        return v;
    };
    const std::vector<float> laidOut = snapshot();
    // Four floats for each of the 100 rows make 400. Index 1 is the y of the first row, whose
    // centre lies half a row below the top: -20.
    bool ok = laidOut.size() == static_cast<size_t>(kRows) * 4 && laidOut[1] == -kRowHeight / 2;
    benchpair::RunPair(
        state, 20,
        [&] {
            // Every row given back and taken again, as a list rebinds its rows, then the pass.
            for (const Ref<OrvanEngine::RectTransform>& r : rows)
            {
                r->get_gameObject()->SetActive(false);
                pool.free.push_back(r->get_gameObject());
            }
            // Take pops from the end, so the list comes back reversed: the object that was
            // rows[99] becomes rows[0], and a second such pass restores the order. All rows are
            // free by now, so no new one is built.
            for (int i = 0; i < kRows; ++i)
                rows[static_cast<size_t>(i)] = pool.Take(column->get_transform())->get_transform().As<OrvanEngine::RectTransform>();
            // Marks the column explicitly, so the update that follows has a layout to rebuild.
            OrvanEngine::UI::LayoutRebuilder::MarkLayoutForRebuild(columnRect);
            OrvanEngine::Canvas::ForceUpdateCanvases();
        },
        [&] {
            for (const Ref<OrvanEngine::RectTransform>& r : rows)
            {
                r->get_gameObject()->SetActive(false);
                pool.free.push_back(r->get_gameObject());
            }
            // The same give-back and retake as on the other side, so the pair differs only in how
            // the rectangles are found.
            for (int i = 0; i < kRows; ++i)
                rows[static_cast<size_t>(i)] = pool.Take(column->get_transform())->get_transform().As<OrvanEngine::RectTransform>();
            float top = 0.0f;
            for (const Ref<OrvanEngine::RectTransform>& r : rows)
            {
                // The anchors are set before size and position because both are measured relative
                // to them.
                r->set_anchorMin(OrvanEngine::Vector2(0.0f, 1.0f));
                r->set_anchorMax(OrvanEngine::Vector2(0.0f, 1.0f));
                r->set_sizeDelta(OrvanEngine::Vector2(kColumnWidth, kRowHeight));
                // Row i ends up centred at x = 300 and y = -(44i + 20): -20 for the first, -64 for
                // the second and -4376 for the last.
                r->set_anchoredPosition(OrvanEngine::Vector2(kColumnWidth / 2, -(top + kRowHeight / 2)));
                top += kRowHeight + kRowSpacing;
            }
        });
    OrvanEngine::Canvas::ForceUpdateCanvases();
    // Exact float comparison works here because the expected values, such as 300, -4376 and 40,
    // are small whole numbers that a float holds exactly.
    ok = ok && snapshot() == laidOut;
    if (!ok)
        state.SkipWithError("the layout group did not lay the rows out as the direct writes do");
    OrvanEngine::Object::Destroy(canvasObject);
}
BENCHMARK(HundredPooledRowsLayoutAgainstTheRectanglesWrittenDirectly)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
