// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// The tutorial's element finder: FindButton and FindRect for all 36 elements, as
// a guided step asks once a frame, over the HUD the game builds (its ability bar
// with touch buttons, two side button records) reached through the service
// registry and the element tables, against the same answers read through the HUD
// held directly, in the same run (thread CPU time).
#include <benchmark/benchmark.h>

#include <vector>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Hud/Hud/HudAbilityButton.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/UiQueries.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/GameObject.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kElements = 36;

struct FinderBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

OrvanEngine::Ref<OrvanEngine::RectTransform> RectChild(const char* name, const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    go->AddComponent(OrvanEngine::TypeOf<OrvanEngine::RectTransform>());
    if (parent)
        go->get_transform()->SetParent(parent, false);
    return go->get_transform().As<OrvanEngine::RectTransform>();
}

void FindAllElementsAgainstHeldReferences(benchmark::State& state)
{
    static const bool started = [] {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        return true;
    }();
    (void)started;
    FinderBenchWorld world;
    world.SetUp();
    OrvanEngine::Ref<Game::Hud::HudController> hud = OrvanEngine::New<OrvanEngine::GameObject>("Hud")->AddComponent<Game::Hud::HudController>();
    hud->Initialize(nullptr);
    for (const OrvanEngine::Ref<Game::Hud::HudAbilityButton>& button : hud->get_Buttons())
        button->Touch = RectChild("Touch", button->get_transform())->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();
    hud->SideButtons = RectChild("SideButtons", nullptr);
    for (const char* name : {"ButtonE", "ButtonC"})
        RectChild(name, hud->SideButtons)->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();
    Game::Ui::ServiceRegistry::SetObject(Game::Ui::UiService::Hud, hud);

    const Game::UiQueries queries;
    // The reference: the same answers read through the HUD held directly (no registry, no tables):
    // the bar's touch buttons by index and the side records among the side buttons' children.
    const auto sideRecord = [&hud](int32_t record) -> OrvanEngine::Ref<OrvanEngine::UI::Button> {
        int32_t seen = 0;
        for (int32_t i = 0; i < hud->SideButtons->get_childCount(); ++i)
            if (const OrvanEngine::Ref<OrvanEngine::UI::Button> button = hud->SideButtons->GetChild(i)->get_gameObject()->GetComponent<OrvanEngine::UI::Button>())
                if (seen++ == record)
                    return button;
        return nullptr;
    };
    const auto rectOf = [](const OrvanEngine::Ref<OrvanEngine::UI::Button>& button) {
        return button ? button->get_transform().As<OrvanEngine::RectTransform>() : nullptr;
    };
    const auto held = [&](int e, bool rect) -> bool {
        const std::vector<OrvanEngine::Ref<Game::Hud::HudAbilityButton>>& bar = hud->get_Buttons();
        switch (e)
        {
        case 3:
            return rect ? static_cast<bool>(rectOf(sideRecord(0))) : static_cast<bool>(sideRecord(0));
        case 15:
            return rect && rectOf(sideRecord(1));
        case 10:
        case 22:
            return rect ? static_cast<bool>(rectOf(sideRecord(2))) : static_cast<bool>(sideRecord(2));
        case 7:
            return rect ? static_cast<bool>(rectOf(sideRecord(3))) : static_cast<bool>(sideRecord(3));
        case 4:
        case 5:
            return !rect && bar[static_cast<size_t>(e - 4)]->Touch;
        case 6:
            return rect ? static_cast<bool>(rectOf(bar[3]->Touch)) : static_cast<bool>(bar[3]->Touch);
        default:
            return false;
        }
    };
    int found = 0, heldFound = 0;
    benchpair::RunPair(
        state, 64,
        [&] {
            int n = 0;
            for (int e = 1; e <= kElements; ++e)
            {
                n += queries.FindButton(static_cast<Game::UiElementId>(e), true) ? 1 : 0;
                n += queries.FindRect(static_cast<Game::UiElementId>(e), true) ? 1 : 0;
            }
            found = n;
            benchmark::DoNotOptimize(n);
        },
        [&] {
            int n = 0;
            for (int e = 1; e <= kElements; ++e)
            {
                n += held(e, false) ? 1 : 0;
                n += held(e, true) ? 1 : 0;
            }
            heldFound = n;
            benchmark::DoNotOptimize(n);
        });
    // Side record 1's button and rectangle, record 2's rectangle, bar buttons 0, 1 and 3 and the last one's rectangle.
    if (found != 7 || heldFound != found)
        state.SkipWithError("the finder did not find the HUD's elements");
    state.counters["found"] = found;
    Game::Ui::ServiceRegistry::SetObject(Game::Ui::UiService::Hud, nullptr);
    OrvanEngine::Object::DestroyImmediate(hud->get_gameObject());
    world.TearDown();
}
BENCHMARK(FindAllElementsAgainstHeldReferences)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
