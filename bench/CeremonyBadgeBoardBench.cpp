// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// The HUD's badge board over 600 frames of a running floor with a badge for each of its 24 kinds
// (every kind the board keeps an entry for): each kind's poll runs every 2 to 4 s and sets the
// kind's count from a fixed cycle (0, 1, 2, 3 by poll), so badges leave and come back and the
// column is laid out again (four shown, the rest hidden in their places). Against a plain loop over
// the same countdowns, counts, order, visibility flags and places. One run, in the game's headless
// test world.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/AppSettings.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Rewards/HudBadge.h"
#include "Game/Rewards/PendingRewardPresenter.h"
#include "Game/Tests/GameTestWorld.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Graphics/Image.h"
#include "UILibrary/Graphics/Text.h"
#include "bench/BenchPair.h"

namespace
{
using OrvanEngine::Ref;

constexpr int32_t kFrames = 600;
constexpr float kFrameTime = 1.0f / 60.0f;

struct BoardBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

Ref<OrvanEngine::RectTransform> BoardChild(const Ref<OrvanEngine::Transform>& parent, const std::string& name)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
    rect->SetParent(parent, false);
    return rect;
}

// Badges as the badge prefab lays them out.
class BoardBadgeFactory final : public Game::IPoolFactory<Ref<OrvanEngine::GameObject>>
{
public:
    Ref<OrvanEngine::GameObject> Create() override
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Badge");
        const Ref<OrvanEngine::Transform> root(go->AddComponent<OrvanEngine::RectTransform>().Get());
        Ref<OrvanEngine::RectTransform> visual = BoardChild(root, "Visual");
        Ref<OrvanEngine::RectTransform> frame = BoardChild(Ref<OrvanEngine::Transform>(visual.Get()), "Frame");
        Ref<OrvanEngine::RectTransform> bubble = BoardChild(Ref<OrvanEngine::Transform>(frame.Get()), "Bubble");
        Ref<OrvanEngine::RectTransform> glow = BoardChild(Ref<OrvanEngine::Transform>(frame.Get()), "Glow");
        go->SetActive(false);
        Ref<Game::HudBadge> badge = go->AddComponent<Game::HudBadge>();
        badge->VisualRoot = visual->get_gameObject();
        badge->Frame = frame;
        badge->CountBubble = bubble->get_gameObject();
        Ref<OrvanEngine::UI::Text> count = BoardChild(Ref<OrvanEngine::Transform>(bubble.Get()), "Count")->get_gameObject()->AddComponent<OrvanEngine::UI::Text>();
        count->AssignDefaultFont();
        badge->CountLabel = count;
        badge->Icon = BoardChild(Ref<OrvanEngine::Transform>(frame.Get()), "Icon")->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
        badge->Glow = glow->get_gameObject();
        return go;
    }
    void ReleaseResources() override {}
    void Recycle(const Ref<OrvanEngine::GameObject>& item) override { item->SetActive(false); }
    void Destroy(const Ref<OrvanEngine::GameObject>&) override {}
};

struct FloorDefinitionStandIn final : Game::IFloorDefinition
{
    int32_t get_FloorKind() const override { return 0; }
    bool HasEntries() const override { return false; }
    bool get_HasContent() const override { return false; }
    const std::vector<std::string>& get_SceneNames() const override { return names; }
    int32_t get_EnvironmentKind() const override { return 0; }
    std::vector<std::string> names;
};

// A kind's count at its poll n: the cycle 0, 1, 2, 3 from an offset of its own.
int32_t CountAt(int32_t kind, int32_t poll) { return (kind + poll) % 4; }

struct BoardBench
{
    BoardBenchWorld world;
    std::shared_ptr<Game::GameModel> model = std::make_shared<Game::GameModel>();
    Ref<Game::PendingRewardPresenter> board;
    std::vector<int32_t> kinds;
    std::map<int32_t, int32_t> polls;
    int32_t keptTier = 0;

    BoardBench()
    {
        static const bool started = [] {
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        world.SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &OrvanEngine::scripttest::TestWhiteTexture);
        OrvanEngine::UI::RegisterUIScriptClasses();
        Game::ConfigProvider::Current().SetConfig(std::make_shared<Game::GameConfig>());
        model->player = std::make_shared<Game::Player>();
        model->currentFloor = std::make_shared<Game::FloorState>();
        model->currentFloor->definition = std::make_shared<FloorDefinitionStandIn>();
        Game::ServiceRegistry::set_Game(model);
        Game::ServiceRegistry::set_Events(std::make_shared<Game::GameSignalHub>());
        keptTier = Game::AppSettings::TierOverride;
        Game::AppSettings::TierOverride = 3;
        Game::HudBadgePool::Current() = std::make_shared<Game::Ui::CellPool>(std::make_shared<BoardBadgeFactory>(), 30, Game::PoolGrowth::AddOne, true);
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Badges");
        Ref<OrvanEngine::RectTransform> container = go->AddComponent<OrvanEngine::RectTransform>();
        go->SetActive(false);
        board = go->AddComponent<Game::PendingRewardPresenter>();
        board->BadgeContainer = container;
        go->SetActive(true);
        Game::test::TestDevice::UnscaledDeltaTime() = kFrameTime;
        // Every kind polls its cycle; the board's own first update sees the floor.
        for (auto& [kind, entry] : board->get_Entries())
            kinds.push_back(kind);
        for (int32_t kind : kinds)
            board->GetEntry(kind).PollAction = [this, kind] { board->SetBadge(kind, CountAt(kind, ++polls[kind])); };
        board->Update();
    }
    ~BoardBench()
    {
        board = nullptr;
        Game::HudBadgePool::Current() = nullptr;
        Game::AppSettings::TierOverride = keptTier;
        Game::ServiceRegistry::ClearServices();
        Game::ConfigProvider::Current().Reset();
        world.TearDown();
    }
    // A badge for every kind, as the frames start.
    void ShowAll()
    {
        for (int32_t kind : kinds)
            board->SetBadge(kind, 1 + kind % 3);
    }
};

// The same work by hand: countdowns, the spread drawn from a stream, counts, the column's
// order, and each badge's visibility and place whenever a badge leaves or joins.
struct PlainBoard
{
    struct Entry
    {
        int32_t kind = 0;
        float countdown = 0;
        int32_t polls = 0;
        int32_t count = 0;
    };
    std::vector<Entry> entries;
    std::vector<int32_t> order;   // kinds in the column, in the order they joined
    std::array<bool, 32> visible{};
    std::array<float, 32> place{};
    std::mt19937 stream{20u};

    float Spread() { return static_cast<float>(stream() >> 8) * (2.0f / 16777216.0f); }
    void Layout()
    {
        for (size_t i = 0; i < order.size(); ++i)
        {
            visible[static_cast<size_t>(order[i])] = i < 4;
            place[static_cast<size_t>(order[i])] = -280.0f * static_cast<float>(i);
        }
    }
    void Set(Entry& e, int32_t count)
    {
        const bool was = e.count > 0, now = count > 0;
        e.count = count;
        if (was == now)
            return;
        if (now)
            order.push_back(e.kind);
        else
            order.erase(std::find(order.begin(), order.end(), e.kind));
        Layout();
    }
};

void BadgeBoardPollsAndLayoutOf24BadgesOver600FramesAgainstAPlainLoop(benchmark::State& state)
{
    BoardBench b;
    PlainBoard plain;
    for (int32_t kind : b.kinds)
        plain.entries.push_back({kind, plain.Spread(), 0, 0});
    bool ok = true;
    size_t shownAtEnd = 0;
    benchpair::RunPair(
        state, 1,
        [&] {
            b.ShowAll();
            for (int32_t f = 0; f < kFrames; ++f)
                b.board->Update();
            shownAtEnd = b.board->get_Badges().size();
            ok = ok && shownAtEnd <= b.kinds.size() && !b.polls.empty();
        },
        [&] {
            for (PlainBoard::Entry& e : plain.entries)
                plain.Set(e, 1 + e.kind % 3);
            for (int32_t f = 0; f < kFrames; ++f)
                for (PlainBoard::Entry& e : plain.entries)
                {
                    e.countdown -= kFrameTime;
                    if (e.countdown > 0)
                        continue;
                    e.countdown = 2.0f + plain.Spread();
                    plain.Set(e, CountAt(e.kind, ++e.polls));
                }
            benchmark::DoNotOptimize(plain.place.data());
        });
    int64_t pollCount = 0;
    for (const auto& [kind, n] : b.polls)
        pollCount += n;
    state.counters["badges"] = static_cast<double>(b.kinds.size());
    state.counters["polls"] = static_cast<double>(pollCount);
    if (!ok)
        state.SkipWithError("the board kept no badges or ran no polls");
}
BENCHMARK(BadgeBoardPollsAndLayoutOf24BadgesOver600FramesAgainstAPlainLoop);
} // namespace

BENCHMARK_MAIN();
