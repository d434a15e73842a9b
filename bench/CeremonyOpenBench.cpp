// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// Window 26 opened for a reward of three cells (coins, gems, keys) through the menu manager until its
// presenter is ready (the preparation, the intro's pops and waits on a fake clock of 0.5 s a frame, the
// reveal), then closed at once; against filling the same presenter with its pooled cells directly
// (set-up, reveal, back to the pool). One run, in the game's headless test world.
#include <benchmark/benchmark.h>

#include <memory>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Rewards/CeremonyMenu.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Rewards/RewardCellPool.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Tests/GameTestWorld.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Layout/CanvasScaler.h"
#include "bench/BenchPair.h"

namespace
{
using OrvanEngine::Ref;

// Opens a reward window through the menu manager and compares that with filling the window's
// presenter by hand. The fixture builds the window, its presenter and a keyed cell pool in code,
// registers them with the process-wide services and takes them down again. In the timed pair, the
// first body sends a boxed input to the manager and steps frames until the presenter reports
// ready, then steps more until the manager is idle. The second calls the presenter's own methods
// with no frame between them. Both work on the same presenter, reward and pool, so each has to
// leave them ready for the other.
struct CeremonyBenchWorld : Game::test::GameWorld
{
    // The base is a test fixture that expects a test body; the empty override lets the struct be a
    // plain member whose SetUp and TearDown are called by hand.
    void TestBody() override {}
};

// Returns the rect rather than the object, because callers parent further children to it or reach
// the object through get_gameObject to add a component.
Ref<OrvanEngine::RectTransform> BenchChild(const Ref<OrvanEngine::Transform>& parent, const std::string& name)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    Ref<OrvanEngine::RectTransform> rect = go->AddComponent<OrvanEngine::RectTransform>();
    rect->SetParent(parent, false);
    return rect;
}

// The font is assigned as soon as the component exists, so each label built here has one before
// anything writes text to it.
Ref<OrvanEngine::UI::Text> BenchLabel(const Ref<OrvanEngine::Transform>& parent, const std::string& name)
{
    Ref<OrvanEngine::UI::Text> text = BenchChild(parent, name)->get_gameObject()->AddComponent<OrvanEngine::UI::Text>();
    text->AssignDefaultFont();
    return text;
}

// The window's parts the routines reach, as its prefab lays them out.
Ref<Game::CeremonyMenu> BuildBenchWindow()
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Window26");
    Ref<OrvanEngine::RectTransform> root = go->AddComponent<OrvanEngine::RectTransform>();
    go->AddComponent<OrvanEngine::Canvas>();
    go->AddComponent<OrvanEngine::UI::CanvasScaler>();
    go->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    go->AddComponent<OrvanEngine::CanvasGroup>();
    // BenchChild takes a Transform reference, so the root rect is wrapped once here and reused for
    // the window's direct children.
    const Ref<OrvanEngine::Transform> top(root.Get());
    Ref<OrvanEngine::RectTransform> dim = BenchChild(top, "Dim");
    Ref<OrvanEngine::UI::Image> dimImage = dim->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
    Ref<Game::MenuImageFader> fader = dim->get_gameObject()->AddComponent<Game::MenuImageFader>();
    fader->Graphic = dimImage;
    Ref<OrvanEngine::RectTransform> title = BenchChild(top, "Title");
    Ref<OrvanEngine::UI::Text> titleText = BenchLabel(Ref<OrvanEngine::Transform>(title.Get()), "Label");
    Ref<OrvanEngine::RectTransform> texts = BenchChild(top, "Texts");
    for (int32_t i = 0; i < 8; ++i)
        BenchLabel(Ref<OrvanEngine::Transform>(texts.Get()), "Line" + std::to_string(i));
    Ref<OrvanEngine::UI::Text> remaining = BenchLabel(top, "Remaining");
    Ref<OrvanEngine::RectTransform> container = BenchChild(top, "Presenters");
    Ref<OrvanEngine::RectTransform> presenterRect = BenchChild(Ref<OrvanEngine::Transform>(container.Get()), "Presenter");
    Ref<OrvanEngine::RectTransform> chest = BenchChild(Ref<OrvanEngine::Transform>(presenterRect.Get()), "Chest");
    Ref<Game::CeremonyPresenter> presenter = presenterRect->get_gameObject()->AddComponent<Game::CeremonyPresenter>();
    const Ref<OrvanEngine::Transform> slots(presenterRect.Get());
    presenter->LeftSlot = BenchChild(slots, "LeftSlot");
    presenter->CenterSlot = BenchChild(slots, "CenterSlot");
    presenter->RightSlot = BenchChild(slots, "RightSlot");
    presenter->Chest = chest->get_gameObject();
    // The window component is added while its object is inactive, and the object is switched on
    // only after the parts below are assigned. Whatever runs on activation therefore finds them
    // set; activating earlier would show it empty references.
    go->SetActive(false);
    Ref<Game::CeremonyMenu> window = go->AddComponent<Game::CeremonyMenu>();
    window->Backdrop = fader;
    window->TitlePart = title;
    window->TitleText = titleText;
    window->TextList = texts;
    window->RemainingLabel = remaining;
    window->PresenterContainer = container;
    window->Presenter = presenter;
    go->SetActive(true);
    return window;
}

// Reward cells as the keyed pool makes them: an icon, an amount and a group.
struct BenchCellFactory final : Game::IKeyedObjectFactory<Ref<Game::RewardCell>, int32_t>
{
    // The object is switched off before the cell component is added and is handed over still
    // inactive, so whoever takes a cell has to activate it. The pool's key is stored on the cell
    // as its kind.
    Ref<Game::RewardCell> Create(const int32_t& kind) override
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Cell");
        const Ref<OrvanEngine::Transform> root(go->AddComponent<OrvanEngine::RectTransform>().Get());
        go->SetActive(false);
        Ref<Game::RewardCell> cell = go->AddComponent<Game::RewardCell>();
        cell->IconImage = BenchChild(root, "Icon")->get_gameObject()->AddComponent<OrvanEngine::UI::Image>();
        cell->AmountLabel = BenchLabel(root, "Amount");
        cell->Group = go->AddComponent<OrvanEngine::CanvasGroup>();
        cell->set_Kind(kind);
        return cell;
    }
    void ReleaseResources() override {}
    // Only the active state changes here: icon, amount, group and kind stay as they were last set,
    // so the next user must overwrite what it shows.
    void Recycle(const Ref<Game::RewardCell>& cell) override { cell->get_gameObject()->SetActive(false); }
    void Destroy(const Ref<Game::RewardCell>&) override {}
};
using CellPool = Game::KeyedObjectPool<Ref<Game::RewardCell>, int32_t>;

// Construction fills process-wide registries and destruction empties them, so only one of these
// may be alive at a time.
struct CeremonyBench
{
    CeremonyBenchWorld world;
    // Shared with the UI service registry, which holds a second reference until the destructor
    // clears it.
    std::shared_ptr<CellPool> pool;
    std::shared_ptr<Game::GameModel> model = std::make_shared<Game::GameModel>();
    std::shared_ptr<Game::UiEventHub> hub = std::make_shared<Game::UiEventHub>();
    Ref<Game::MenuManager> manager;
    Ref<Game::CeremonyMenu> window;
    std::shared_ptr<Game::Reward> reward = std::make_shared<Game::Reward>();

    CeremonyBench()
    {
        // A function-local static runs its initializer once per process, however often the
        // benchmark function is called and the fixture rebuilt.
        static const bool started = [] {
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        // The world is set up before the first engine object is created and torn down after the
        // fixture has dropped its references.
        world.SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        // Answers this engine call with a test texture, so a graphic that asks for the white
        // texture gets one in the headless world.
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &OrvanEngine::scripttest::TestWhiteTexture);
        OrvanEngine::UI::RegisterUIScriptClasses();
        Game::ConfigProvider::Current().SetConfig(std::make_shared<Game::GameConfig>());
        model->player = std::make_shared<Game::Player>();
        Game::ServiceRegistry::set_Game(model);
        Game::ServiceRegistry::set_Events(std::make_shared<Game::GameSignalHub>());
        Game::Ui::ServiceRegistry::set_Events(hub);
        // The manager is registered before the window is built and added to it.
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<Game::MenuManager>();
        Game::Ui::ServiceRegistry::set_MenuManager(manager);
        pool = std::make_shared<CellPool>(std::make_shared<BenchCellFactory>(), 1, nullptr, Game::PoolGrowth::AddOne, false);
        Game::Ui::ServiceRegistry::SetShared(Game::Ui::UiService::RewardCellPool, pool);
        window = BuildBenchWindow();
        manager->AddMenu(window);
        // The fake clock: every wait of the intro passes in one frame.
        Game::test::TestDevice::UnscaledDeltaTime() = 0.5f;
        // Three kinds with one share each give three cells, with amounts 120, 5 and 1. Both timed
        // bodies check for exactly three shown texts, so a change here must be carried into those
        // checks.
        reward->kind1Shares = {120};
        reward->kind2Shares = {5};
        reward->kind4Shares = {1};
        // One untimed frame, so that first-frame work of the new manager and window is not counted
        // in the first measured opening.
        Game::test::GameWorld::Frame();
    }
    // Takes things down roughly in reverse: the shared pool and UI services first, then the
    // fixture's references to manager and window, then the game services and config, and the world
    // last. The UI entries are cleared one by one, apart from the ClearServices call for the
    // game's own.
    ~CeremonyBench()
    {
        Game::Ui::ServiceRegistry::SetShared(Game::Ui::UiService::RewardCellPool, nullptr);
        pool = nullptr;
        Game::Ui::ServiceRegistry::set_MenuManager(nullptr);
        Game::Ui::ServiceRegistry::set_Events(nullptr);
        manager = nullptr;
        window = nullptr;
        Game::ServiceRegistry::ClearServices();
        Game::ConfigProvider::Current().Reset();
        world.TearDown();
    }
};

void Window26UntilItsPresenterIsReadyAgainstFillingThePresenterDirectly(benchmark::State& state)
{
    CeremonyBench b;
    const Ref<Game::CeremonyPresenter> presenter = b.window->Presenter;
    // Once false it stays false, so one failed repetition in either body is still known after the
    // whole run.
    bool ok = true;
    int32_t frames = 0;
    benchpair::RunPair(
        state, 5,
        [&] {
            Ref<Game::CeremonyInput> box = OrvanEngine::New<Game::CeremonyInput>();
            box->value.Title = "Rewards";
            box->value.SingleReward = b.reward;
            box->value.SkipChest = true;
            b.manager->OpenMenu(Game::CeremonyMenu::kMenuId, 0, box);
            int32_t i = 0;
            // The limit of 200 frames, 100 s on the fake clock, ends the loop if the presenter
            // never gets ready; the check after it then fails the run.
            for (; i < 200 && !presenter->get_IsReady(); ++i)
                Game::test::GameWorld::Frame();
            // Overwritten by each opening, so the counter reports the last one and leaves out the
            // closing frames.
            frames = i;
            ok = ok && presenter->get_IsReady() && presenter->get_ShownTexts().size() == 3;
            b.manager->CloseAllMenusAtOnce();
            // Closing may need further frames. The loop waits until the manager is idle and no
            // menu is on top (id 0), for at most 50 frames, so the next opening starts from rest.
            // These frames are part of the timed work.
            for (int32_t j = 0; j < 50 && (b.manager->get_IsBusy() || b.manager->GetTopMenuId() != 0); ++j)
                Game::test::GameWorld::Frame();
            ok = ok && b.manager->GetTopMenuId() == 0;
        },
        [&] {
            // No manager is involved in this body, so the presenter's object is switched on by
            // hand.
            presenter->get_gameObject()->SetActive(true);
            presenter->Setup(nullptr, b.reward, true, false);
            presenter->StartCellReveal();
            // The ready flag is set directly, since no window routine is run here to do it.
            presenter->set_IsReady(true);
            // No frame has passed since the reveal was started, so this holds only if the reveal
            // completes within the call itself.
            ok = ok && presenter->get_IsRevealed() && presenter->get_ShownTexts().size() == 3;
            benchmark::DoNotOptimize(presenter->GetCell(2).Get());
            // Hands the cells back, so that the next repetition of either body can draw them from
            // the pool again.
            presenter->ReturnToPool();
        });
    state.counters["frames"] = frames;
    // Marks the whole benchmark as failed, so figures from a window that did not open or close
    // properly are not taken for a result.
    if (!ok)
        state.SkipWithError("window 26 did not show the reward's three cells and close");
}
BENCHMARK(Window26UntilItsPresenterIsReadyAgainstFillingThePresenterDirectly);
} // namespace

BENCHMARK_MAIN();
