#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/GameConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Operations/SaveOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Generic/KeyedObjectPool.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Rewards/PlayerInfoMenu.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Rewards/RewardCellPool.h"
#include "Game/Tests/CountedSaveFiles.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "UILibrary/Graphics/Text.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::Vector2;

// Makes the cells for the view's pool with just the part the view writes to, the amount label. Its
// made list also numbers the object names, so it has to grow with each Create.
struct RewardViewCellFactory final : IKeyedObjectFactory<Ref<RewardCell>, int32_t>
{
    std::vector<Ref<RewardCell>> made;
    Ref<RewardCell> Create(const int32_t& kind) override
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("ViewCell" + std::to_string(made.size()));
        const Ref<OrvanEngine::Transform> root(go->AddComponent<OrvanEngine::RectTransform>().Get());
        // The object stays inactive while the cell and its label are attached, and the pool hands
        // it out hidden. The view decides when it shows.
        go->SetActive(false);
        Ref<RewardCell> cell = go->AddComponent<RewardCell>();
        Ref<OrvanEngine::RectTransform> amount = OrvanEngine::New<OrvanEngine::GameObject>("Amount")->AddComponent<OrvanEngine::RectTransform>();
        amount->SetParent(root, false);
        cell->AmountLabel = amount->get_gameObject()->AddComponent<OrvanEngine::UI::Text>();
        cell->set_Kind(kind);
        made.push_back(cell);
        return cell;
    }
    void ReleaseResources() override {}
    // Hiding is the whole of recycling here. The pool does the counting of free cells that the
    // tests compare.
    void Recycle(const Ref<RewardCell>& cell) override { cell->get_gameObject()->SetActive(false); }
    void Destroy(const Ref<RewardCell>&) override {}
};

Ref<OrvanEngine::RectTransform> RewardViewChild(const Ref<OrvanEngine::Transform>& parent, const std::string& name, Vector2 at = Vector2(0, 0))
{
    Ref<OrvanEngine::RectTransform> rect = OrvanEngine::New<OrvanEngine::GameObject>(name)->AddComponent<OrvanEngine::RectTransform>();
    rect->SetParent(parent, false);
    rect->set_anchoredPosition(at);
    return rect;
}

Ref<OrvanEngine::UI::Text> RewardViewLabel(const Ref<OrvanEngine::Transform>& parent, const std::string& name, Vector2 at = Vector2(0, 0))
{
    Ref<OrvanEngine::UI::Text> text = RewardViewChild(parent, name, at)->get_gameObject()->AddComponent<OrvanEngine::UI::Text>();
    text->AssignDefaultFont();
    return text;
}

// Builds the script list type the view's field takes from a plain vector, so that cases can be
// written as literals.
Ref<OrvanEngine::List<float>> RewardViewFactors(std::vector<float> values)
{
    Ref<OrvanEngine::List<float>> list = OrvanEngine::New<OrvanEngine::List<float>>();
    for (float v : values)
        list->Add(v);
    return list;
}

// Looked up by the number of cells: entry 3 is 0.25 and entry 9 is 0.55. Entries 0 to 2 are 0,
// which is why one or two cells leave the panels where they are.
const std::vector<float> kRewardViewFactors = {0, 0, 0, 0.25f, 0.3f, 0.35f, 0.4f, 0.45f, 0.5f, 0.55f};

// The content as its prefab lays it out, made in code: the parts the phases reach, a layout
// row for one to four cells (row j holds j + 1 places, 100 apart, and one place too many).
Ref<PlayerInfoMenu> BuildRewardView()
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Content77");
    const Ref<OrvanEngine::Transform> top(go->AddComponent<OrvanEngine::RectTransform>().Get());
    // Inactive until the fields below are filled, so that the view is switched on with its parts
    // in place.
    go->SetActive(false);
    Ref<PlayerInfoMenu> view = go->AddComponent<PlayerInfoMenu>();
    // The parts that slide get different heights (400, 200, 100, -100), so a test can tell that
    // each returned to its own place and not to a common one.
    view->TitleObject = RewardViewChild(top, "Title");
    view->TitleLabel = RewardViewLabel(Ref<OrvanEngine::Transform>(view->TitleObject.Get()), "Label");
    view->HeaderA = RewardViewChild(top, "HeaderA", Vector2(0, 400));
    view->HeaderB = RewardViewChild(top, "HeaderB", Vector2(0, 200));
    view->CaptionLabel = RewardViewLabel(top, "Caption", Vector2(0, 100));
    view->PromptLabel = RewardViewLabel(top, "Prompt");
    view->CounterLabel = RewardViewLabel(top, "Counter");
    view->CellAnchor = RewardViewChild(top, "Cells", Vector2(0, -100));
    view->CellSpawn = RewardViewChild(top, "Spawn", Vector2(0, 500));
    view->CellStaging = RewardViewChild(top, "Staging", Vector2(0, 120));
    Ref<OrvanEngine::RectTransform> layouts = RewardViewChild(top, "Layouts");
    for (int32_t j = 0; j < 4; ++j)
    {
        Ref<OrvanEngine::RectTransform> row = RewardViewChild(Ref<OrvanEngine::Transform>(layouts.Get()), "Layout" + std::to_string(j + 1));
        // Row j gets j + 2 places, one more than it stands for, to show that the extra one is
        // ignored. The y of 10 x j marks the row: a cell at y 20 can only have come from the row
        // for three.
        for (int32_t k = 0; k < j + 2; ++k)
            RewardViewChild(Ref<OrvanEngine::Transform>(row.Get()), "Place" + std::to_string(k), Vector2(100.0f * k, 10.0f * j));
    }
    view->LayoutTemplates = Ref<OrvanEngine::Transform>(layouts.Get());
    view->SlideFactors = RewardViewFactors(kRewardViewFactors);
    Ref<OrvanEngine::List<Ref<OrvanEngine::String>>> triggers = OrvanEngine::New<OrvanEngine::List<Ref<OrvanEngine::String>>>();
    // The trigger names in the order the presenter is expected to fire them. The full run compares
    // its record with these same words.
    for (const char* name : {"Present", "Raise", "Count", "Arrange"})
        triggers->Add(OrvanEngine::String::New(name));
    view->Triggers = triggers;
    go->SetActive(true);
    return view;
}

// One share of one currency: kind 1 coins, kind 2 gems, and any other number falls through to keys
// (kind 4).
std::shared_ptr<Reward> RewardViewReward(int32_t kind, double amount)
{
    auto r = std::make_shared<Reward>();
    r->type = RewardOps::kConvertedType;
    if (kind == 1)
        r->kind1Shares = {amount};
    else if (kind == 2)
        r->kind2Shares = {amount};
    else
        r->kind4Shares = {amount};
    return r;
}

// Registers a game, a UI hub, a menu manager and a cell pool for the view. The view is built last
// in SetUp, when the script classes and services it may reach are registered.
struct RewardViewWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CountedSaveFiles> saves = std::make_shared<CountedSaveFiles>(CountedSaveFiles::Existing::Written);
    std::shared_ptr<ISaveFiles> keptSaves;
    std::shared_ptr<RewardViewCellFactory> factory = std::make_shared<RewardViewCellFactory>();
    std::shared_ptr<KeyedObjectPool<Ref<RewardCell>, int32_t>> pool;
    Ref<MenuManager> manager;
    Ref<PlayerInfoMenu> view;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::scripttest::StandInForInternalCall("OrvanEngine.Texture2D::get_whiteTexture", &OrvanEngine::scripttest::TestWhiteTexture);
        OrvanEngine::UI::RegisterUIScriptClasses();
        ConfigProvider::Current().SetConfig(std::make_shared<GameConfig>());
        model->player = std::make_shared<Player>();
        auto hero = std::make_shared<Character>();
        hero->Owner = model->player.get();
        model->player->characters.push_back(hero);
        // Balances start at a written 0, so the totals the tests expect are exactly what the view
        // paid.
        for (CurrencyKind kind : EnumValues<CurrencyKind>())
            model->player->SetCurrency(kind, 0);
        ServiceRegistry::set_Game(model);
        ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
        keptSaves = ISaveFiles::Current();
        ISaveFiles::Current() = saves;
        Ui::ServiceRegistry::set_Events(std::make_shared<UiEventHub>());
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
        Ui::ServiceRegistry::set_MenuManager(manager);
        pool = std::make_shared<KeyedObjectPool<Ref<RewardCell>, int32_t>>(factory, 1, nullptr, PoolGrowth::AddOne, false);
        Ui::ServiceRegistry::SetShared(Ui::UiService::RewardCellPool, pool);
        // 0.025 s a frame, 40 frames to the second. The frame counts in the tests are times by
        // this step: Frames(60) is 1.5 s.
        TestDevice::UnscaledDeltaTime() = 0.025f;
        view = BuildRewardView();
    }
    void TearDown() override
    {
        // The shared pool and menu services are withdrawn before the references to the manager and
        // view are dropped, and the general services go after them.
        Ui::ServiceRegistry::SetShared(Ui::UiService::RewardCellPool, nullptr);
        Ui::ServiceRegistry::set_Events(nullptr);
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        manager = nullptr;
        view = nullptr;
        ISaveFiles::Current() = keptSaves;
        ServiceRegistry::ClearServices();
        ConfigProvider::Current().Reset();
        GameWorld::TearDown();
    }

    Player& player() { return *model->player; }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            Frame();
    }
    // The player's list holds the rewards, as the completion sequence leaves them; the content opened and shown.
    void Show(std::vector<std::shared_ptr<Reward>> rewards)
    {
        // The player's list takes a copy before the vector is moved into the parameters below. In
        // the other order the list would be left empty and nothing would be pending.
        player().rewards = rewards;
        Ref<PlayerInfoMenu::InputParameters> p = OrvanEngine::New<PlayerInfoMenu::InputParameters>();
        p->Title = "FLOOR REWARDS";
        p->Target = model->player;
        p->Rewards = std::move(rewards);
        view->Open(nullptr, p);
        // The test opens the view itself, without a menu manager, and so has to start the opening
        // routine too. Without it no phase would run.
        view->StartCoroutine(view->OnOpenRoutine(nullptr));
    }
    // Frames until the view waits for a tap (at most n).
    void UntilWaiting(int32_t n = 400)
    {
        // The limit of 400 frames (10 s) keeps a view that never waits from hanging the test.
        // Callers check the state they need afterwards.
        for (int32_t i = 0; i < n && !view->get_WaitsForTap(); ++i)
            Frame();
    }
    // The frame after the tap lets the waiting routine see it, so the next UntilWaiting does not
    // stop at the wait this tap has just ended.
    void Tap()
    {
        view->OnTapped();
        Frame();
    }
    double Currency(CurrencyKind kind) { return player().GetCurrency(kind); }
};
} // namespace

// The cell count is the index into the list, held at the last entry: with ten entries 12 cells
// read entry 9, and with four entries they read entry 3. An empty list or a stored value that is
// not a number gives 0, so a bad list cannot throw the panels off the screen.
TEST_F(RewardViewWorld, TheSlideFactorFollowsTheNumberOfCellsAndStopsAtTheLastEntry)
{
    struct Case
    {
        const char* what;
        std::vector<float> factors;
        size_t cells;
        float want;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {"no cells", kRewardViewFactors, 0, 0.0f},
        {"two cells: none (no slide runs)", kRewardViewFactors, 2, 0.0f},
        {"three cells", kRewardViewFactors, 3, 0.25f},
        {"nine cells: the last", kRewardViewFactors, 9, 0.55f},
        {"twelve cells: still entry 9", kRewardViewFactors, 12, 0.55f},
        {"a short list stops at its own last entry", {0, 0, 0, 0.2f}, 12, 0.2f},
        {"an empty list", {}, 5, 0.0f},
        {"a stored value that is not a number", {0, 0, 0, nan}, 3, 0.0f},
    };
    for (const Case& c : cases)
    {
        view->SlideFactors = RewardViewFactors(c.factors);
        EXPECT_EQ(view->SlideFactor(c.cells), c.want) << c.what;
    }
}

TEST_F(RewardViewWorld, EachCellWaitsForItsOwnTapThenTheCellsArrangeAndTheRewardsArePaidOnce)
{
    // Three different currencies, so that each payment can be checked apart: 40 coins, 5 gems and
    // 30 keys.
    const auto coins = RewardViewReward(1, 40), gems = RewardViewReward(2, 5), keys = RewardViewReward(4, 30);
    Show({coins, gems, keys});
    ASSERT_EQ(view->get_Cells().size(), 3u);
    ASSERT_EQ(view->get_Layouts().size(), 4u);
    EXPECT_EQ(view->get_Layouts()[2].size(), 3u) << "row j gives its first j + 1 places";
    for (const Ref<RewardCell>& cell : view->get_Cells())
        EXPECT_FALSE(cell->get_gameObject()->get_activeSelf()) << "hidden until revealed";
    EXPECT_EQ(view->get_Cells()[1]->get_Data().AmountText, "+5");

    UntilWaiting();
    ASSERT_TRUE(view->get_WaitsForTap()) << "the intro waits";
    EXPECT_EQ(view->get_Revealed(), 0);
    Frames(60);
    EXPECT_EQ(view->get_Revealed(), 0) << "nothing moves on without a tap";
    // One tap ends the intro and reveals the first cell; a tap made during that reveal is kept
    // and ends the next wait at once, so the second cell follows without another.
    Tap();
    Frames(2);
    // Tapped while the first reveal is still running. The tap is remembered and consumed by the
    // next wait, so the loop below reaches two revealed cells without tapping again.
    view->OnTapped();
    for (int32_t i = 0; i < 400 && view->get_Revealed() < 2; ++i)
        Frame();
    EXPECT_EQ(view->get_Revealed(), 2);
    UntilWaiting();
    Frames(30);
    EXPECT_EQ(view->get_Revealed(), 2) << "the second cell waits for its own tap";
    EXPECT_EQ(Currency(CurrencyKind::Coins), 0) << "nothing is paid while the view shows";
    Tap();
    UntilWaiting();
    EXPECT_EQ(view->get_Revealed(), 3);
    Tap();
    UntilWaiting();
    Frames(20);
    // Three cells read factor 0.25, which moves the header and the cell anchor down by the same 75
    // units: 400 to 325 and -100 to -175.
    EXPECT_FLOAT_EQ(view->get_SlideApplied(), 0.25f) << "three cells slide the panels";
    EXPECT_FLOAT_EQ(view->HeaderA->get_anchoredPosition().y, 400 - 75);
    EXPECT_FLOAT_EQ(view->CellAnchor->get_anchoredPosition().y, -100 - 75);
    for (size_t k = 0; k < 3; ++k)
    {
        const Vector2 at = view->get_Cells()[k]->get_transform().As<OrvanEngine::RectTransform>()->get_anchoredPosition();
        EXPECT_FLOAT_EQ(at.x, 100.0f * k) << "cell " << k << " in the layout for three";
        EXPECT_FLOAT_EQ(at.y, 20.0f) << "cell " << k;
    }
    ASSERT_NE(view->get_Presenter(), nullptr);
    // One Count for each of the three cells, between the single Present and Raise of the intro and
    // the single Arrange at the end.
    const std::vector<std::string> fired = {"Present", "Raise", "Count", "Count", "Count", "Arrange"};
    EXPECT_EQ(view->get_Presenter()->get_Fired(), fired);
    Tap();
    for (int32_t i = 0; i < 400 && !view->get_Handed(); ++i)
        Frame();
    ASSERT_TRUE(view->get_Handed());
    EXPECT_EQ(Currency(CurrencyKind::Coins), 40);
    EXPECT_EQ(Currency(CurrencyKind::Gems), 5);
    EXPECT_EQ(Currency(CurrencyKind::Keys), 30);
    EXPECT_TRUE(player().rewards.empty()) << "each reward left the list as it was paid";
    EXPECT_GT(saves->writes, 0);
    // The close that follows pays nothing more and puts everything back.
    view->OnClosed();
    // The hand-over has already paid, so the close must find nothing left to pay: 40 coins, not
    // 80.
    EXPECT_EQ(Currency(CurrencyKind::Coins), 40);
    EXPECT_FLOAT_EQ(view->HeaderA->get_anchoredPosition().y, 400);
    EXPECT_FLOAT_EQ(view->CellAnchor->get_anchoredPosition().y, -100);
    EXPECT_TRUE(view->get_Cells().empty());
    // Free equals created only when no cell is still out, whatever number the pool has grown to.
    EXPECT_EQ(pool->CountFree(0), pool->CountCreated(0)) << "every cell back in the pool";
    EXPECT_EQ(view->get_Presenter(), nullptr);
}

TEST_F(RewardViewWorld, AnEarlyCloseStillPaysEveryRewardOnceAndPutsThePanelsBack)
{
    struct Case
    {
        const char* what;
        // Taps made before the close. With three cells the first tap reveals cell one, the second
        // cell two, the third cell three, and the fourth arranges them.
        int32_t taps;
    };
    // Closed during the intro, mid-count, and after the slide but before the collect.
    for (const Case& c : std::vector<Case>{{"the intro", 0}, {"the second cell", 2}, {"the arranged cells", 4}})
    {
        SCOPED_TRACE(c.what);
        // The cases share one player, so the balances go back to 0 before each showing.
        for (CurrencyKind kind : EnumValues<CurrencyKind>())
            player().SetCurrency(kind, 0);
        Show({RewardViewReward(1, 10), RewardViewReward(1, 20), RewardViewReward(2, 3)});
        for (int32_t t = 0; t < c.taps; ++t)
        {
            UntilWaiting();
            Tap();
        }
        UntilWaiting();
        EXPECT_FALSE(view->get_Handed());
        EXPECT_EQ(player().rewards.size(), 3u) << "still pending while shown";
        view->OnClosed();
        // Closed twice on purpose. The second close finds the rewards already paid and the list
        // empty, and the coins stay at 10 + 20 = 30.
        view->OnClosed();
        EXPECT_EQ(Currency(CurrencyKind::Coins), 30) << "paid once";
        EXPECT_EQ(Currency(CurrencyKind::Gems), 3);
        EXPECT_TRUE(player().rewards.empty());
        EXPECT_FLOAT_EQ(view->HeaderA->get_anchoredPosition().y, 400) << "wherever the slide stood";
        EXPECT_FLOAT_EQ(view->CaptionLabel->get_transform().As<OrvanEngine::RectTransform>()->get_anchoredPosition().y, 100);
        EXPECT_EQ(pool->CountFree(0), pool->CountCreated(0));
        // The routines of this showing stop with it.
        Frames(200);
        // 200 frames (5 s) after the close, a routine still running would have had time to pay
        // again.
        EXPECT_EQ(Currency(CurrencyKind::Coins), 30);
    }
}

TEST_F(RewardViewWorld, TwoCellsSlideNothingAndAViewWithoutACellPoolStillPays)
{
    Show({RewardViewReward(1, 7), RewardViewReward(4, 2)});
    // Three taps for two cells: the first reveal, the second reveal and the arranging. Entry 2 of
    // the factors is 0, so the header stays at 400.
    for (int32_t t = 0; t < 3; ++t)
    {
        UntilWaiting();
        Tap();
    }
    UntilWaiting();
    EXPECT_FLOAT_EQ(view->get_SlideApplied(), 0.0f);
    EXPECT_FLOAT_EQ(view->HeaderA->get_anchoredPosition().y, 400);
    view->OnClosed();
    EXPECT_EQ(Currency(CurrencyKind::Coins), 7);

    // With the pool gone the view can make no cells, yet its phases still run on taps and the
    // hand-over still pays: 7 from the first showing plus 5 makes 12.
    Ui::ServiceRegistry::SetShared(Ui::UiService::RewardCellPool, nullptr);
    Show({RewardViewReward(1, 5)});
    EXPECT_TRUE(view->get_Cells().empty()) << "no pool, no cell";
    for (int32_t t = 0; t < 3; ++t)
    {
        UntilWaiting();
        Tap();
    }
    for (int32_t i = 0; i < 400 && !view->get_Handed(); ++i)
        Frame();
    EXPECT_TRUE(view->get_Handed()) << "the view runs through with no cell";
    EXPECT_EQ(Currency(CurrencyKind::Coins), 12);
}
} // namespace Game::test
