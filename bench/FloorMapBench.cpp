// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// The floor map's per-frame work with 30 floors, in the game's headless test
// world: the view moved (the map's offset set through its rectangle) and each of
// the 30 sections tested against the scroller's seven sample points, its three
// behaviours switched as it comes in or goes out of view; against a plain loop
// over the same 30 rectangles (their screen bounds worked out beforehand and
// shifted by the view) and the same seven points, writing three flags a section.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "Game/Hud/FloorMap/FloorMapScroller.h"
#include "Game/Tests/GameTestWorld.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Graphics/Image.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kFloors = 30;
constexpr int kParts = 3;
constexpr float kWidth = 1024.0f, kHeight = 768.0f, kRow = 300.0f;
// The view sweeps the map's height both ways, this far a frame.
constexpr float kStep = 37.0f;

struct FloorMapBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

struct FloorMapBenchScene
{
    FloorMapBenchWorld world;
    OrvanEngine::Ref<Game::FloorMapScroller> scroller;
    std::vector<OrvanEngine::Ref<OrvanEngine::UI::Image>> parts;
    FloorMapBenchScene()
    {
        static const bool started = [] {
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        world.SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        const OrvanEngine::Ref<OrvanEngine::GameObject> map = OrvanEngine::New<OrvanEngine::GameObject>("Map");
        const OrvanEngine::Ref<OrvanEngine::RectTransform> root = map->AddComponent<OrvanEngine::RectTransform>();
        root->set_anchorMin(OrvanEngine::Vector2(0, 0));
        root->set_anchorMax(OrvanEngine::Vector2(0, 0));
        root->set_pivot(OrvanEngine::Vector2(0, 0));
        root->set_sizeDelta(OrvanEngine::Vector2(kWidth, kRow * kFloors));
        for (int i = 0; i < kFloors; ++i)
        {
            const OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Section");
            const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
            go->get_transform()->SetParent(map->get_transform(), false);
            rect->set_anchorMin(OrvanEngine::Vector2(0, 0));
            rect->set_anchorMax(OrvanEngine::Vector2(0, 0));
            rect->set_pivot(OrvanEngine::Vector2(0, 0));
            rect->set_sizeDelta(OrvanEngine::Vector2(kWidth, kRow));
            rect->set_anchoredPosition(OrvanEngine::Vector2(0, kRow * static_cast<float>(i)));
            for (int k = 0; k < kParts; ++k)
            {
                const OrvanEngine::Ref<OrvanEngine::GameObject> part = OrvanEngine::New<OrvanEngine::GameObject>("Part");
                part->AddComponent<OrvanEngine::RectTransform>();
                part->get_transform()->SetParent(go->get_transform(), false);
                parts.push_back(part->AddComponent<OrvanEngine::UI::Image>());
            }
        }
        scroller = map->AddComponent<Game::FloorMapScroller>();
        scroller->Setup();
        scroller->SetScreenSize(kWidth, kHeight);
        scroller->lowerBound = OrvanEngine::Vector3(0, 0, 0);
        scroller->upperBound = OrvanEngine::Vector3(0, kRow * kFloors - kHeight, 0);
    }
    ~FloorMapBenchScene() { world.TearDown(); }
};

// The next view of a sweep between the bounds.
float NextView(float y, float& direction, float top)
{
    y += direction * kStep;
    if (y > top || y < 0.0f)
    {
        direction = -direction;
        y += 2.0f * direction * kStep;
    }
    return y;
}

void FloorMapFrameAgainstAPlainLoop(benchmark::State& state)
{
    FloorMapBenchScene s;
    const float top = s.scroller->upperBound.y;
    bool ok = s.scroller->get_Sections().size() == static_cast<size_t>(kFloors) && s.scroller->get_SamplePoints().size() == 7;
    // The plain side's rectangles: x0, x1, y0, y1 of each section at view 0.
    std::vector<std::array<float, 4>> rects;
    for (int i = 0; i < kFloors; ++i)
        rects.push_back({0.0f, kWidth, kRow * static_cast<float>(i), kRow * static_cast<float>(i + 1)});
    const std::vector<OrvanEngine::Vector2> points = s.scroller->get_SamplePoints();
    std::vector<std::array<bool, kParts>> flags(kFloors, {true, true, true});
    float oursView = 0.0f, oursDirection = 1.0f, plainView = 0.0f, plainDirection = 1.0f;
    int64_t oursShown = 0, plainShown = 0;
    benchpair::RunPair(
        state, 1,
        [&] {
            oursView = NextView(oursView, oursDirection, top);
            s.scroller->MoveCamera(false, false, oursView, 0.0f);
            s.scroller->UpdateVisibility();
            oursShown += s.parts[0]->get_enabled() ? 1 : 0;
        },
        [&] {
            plainView = NextView(plainView, plainDirection, top);
            for (int i = 0; i < kFloors; ++i)
            {
                const std::array<float, 4>& r = rects[static_cast<size_t>(i)];
                bool visible = false;
                for (const OrvanEngine::Vector2& p : points)
                    if (p.x >= r[0] && p.x <= r[1] && p.y >= r[2] - plainView && p.y <= r[3] - plainView)
                    {
                        visible = true;
                        break;
                    }
                for (bool& f : flags[static_cast<size_t>(i)])
                    if (f != visible)
                        f = visible;
            }
            plainShown += flags[0][0] ? 1 : 0;
            benchmark::DoNotOptimize(flags.data());
        });
    // Both sides swept the same views: floor 1 was in view on as many frames.
    ok = ok && oursShown == plainShown && oursShown > 0;
    if (!ok)
        state.SkipWithError("the sections did not come and go as the plain loop's rectangles");
}
BENCHMARK(FloorMapFrameAgainstAPlainLoop)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
