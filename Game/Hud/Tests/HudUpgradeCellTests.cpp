// The upgrade level cell: the bar's least share, the counts' text, what a refresh
// shows for a level to buy, one not yet affordable and one owned, and a tap that
// buys only while no window is opening.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/Hud/UpgradeLevelCell.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Graphics/GraphicRaycaster.h"
#include "UILibrary/Layout/CanvasScaler.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Controls/Slider.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "Game/Menus/MenuBase.h"
namespace Game::test
{
namespace
{
// A window whose opening takes a long while: the manager stays busy.
class SlowWindow : public CanvasMenuBase
{
public:
    // The id that OpenMenu(20) in the tap test asks for; the two must stay equal or the manager
    // has no such window to open.
    int32_t MenuId() const override { return 20; }
    OrvanEngine::Enumerator OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>) override
    {
        // A thousand yields far outlast the two frames the tap test runs, so the opening cannot
        // finish between its checks.
        for (int32_t i = 0; i < 1000; ++i)
            co_yield nullptr;
    }
};

void RegisterSlowWindow()
{
    // The function-local static runs the lambda on the first call only, so calling this again in
    // the same process does not register the class twice.
    static const bool done = [] {
        OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("GameUpgradeCellTest.dll");
        img.Class<SlowWindow>("Game.Test", "UpgradeCellSlowWindow").Base<CanvasMenuBase>();
        return true;
    }();
    (void)done;
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
using Hud::UpgradeLevelCell;
using Hud::UpgradeProgress;
using OrvanEngine::Ref;

TEST(UpgradeCellBar, ShowsATenthAtLeastOnceUnderWayAndTheCountsUnlessMaxed)
{
    // The floor applies only above zero: 0.05 is lifted to 0.1, while 0 stays 0 so that an
    // untouched upgrade shows no bar. The top is cut at 1, so 3 gives 1. A negative ratio passes
    // through unchanged, and a NaN must come out as 0, since a NaN result would fail any
    // comparison.
    const std::pair<float, float> bars[] = {{0.05f, 0.1f}, {0.0f, 0.0f}, {0.1f, 0.1f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {3.0f, 1.0f},
                                            {-0.5f, -0.5f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& [ratio, value] : bars)
        EXPECT_FLOAT_EQ(Hud::UpgradeBarValue(ratio), value) << ratio;
    // The members are the ratio, the two counts and the maxed flag. The text is built from the
    // counts, not from the ratio: 0.5 sits beside 3 of 10 here and does not show.
    EXPECT_EQ(Hud::UpgradeCountText({0.5f, 3, 10, false}), "3 / 10");
    EXPECT_EQ(Hud::UpgradeCountText({1.0f, 10, 10, true}), "");
}

// A progression of one entry, "damage", with five levels; the player has reached `reached`.
struct ScriptedProgression : Hud::IUpgradeProgression
{
    int32_t reached = 1;
    bool locked = false, buyable = true;
    // The ratio matches the counts, 1 / 20 = 0.05, and lies below a tenth, so a refresh has to go
    // through the bar's least share.
    UpgradeProgress progress{0.05f, 1, 20, false};
    std::vector<std::string> purchases;
    std::string Title(const std::string& entry) override { return "More " + entry; }
    std::string LevelLabel(const std::string&, const std::string& value) override { return "Level " + value; }
    // Value and price use different factors, so a mixed-up label shows at once: level 2 has the
    // value 20 and the price 200.
    double LevelValue(const std::string&, int32_t level) override { return level * 10; }
    double Price(const std::string&, int32_t level) override { return level * 100; }
    // Reaching a level includes those below it: with `reached` at 3, levels 1 to 3 count as
    // reached and 4 and 5 do not.
    bool HasReached(Player&, const std::string&, int32_t level) override { return level <= reached; }
    bool IsLocked(Player&, const std::string&) override { return locked; }
    bool CanBuy(Player&, const std::string&, int32_t) override { return buyable; }
    UpgradeProgress Progress(Player&, const std::string&, int32_t) override { return progress; }
    // Only records the call, as "damage 3" for level 3, and returns the price. It does not raise
    // `reached`, so a purchase leaves the level just as buyable for a later tap.
    double Purchase(Player&, const std::string& entry, int32_t level) override
    {
        purchases.push_back(entry + " " + std::to_string(level));
        return Price(entry, level);
    }
    std::string OwnedLabel() override { return "Owned"; }
    // The number is put in the text so that a test can read back which state the cell asked for.
    // It is lower case here; the upper case seen on the cell is the cell's own work.
    std::string Caption(int32_t state) override { return "state " + std::to_string(state); }
};

struct UpgradeCellWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<ScriptedProgression> progression = std::make_shared<ScriptedProgression>();
    Ref<UpgradeLevelCell> cell;

    // Makes a named object under the parent and returns the wanted component on it. The parent
    // must already exist, so the nested parts are built after the ones that hold them.
    template <class T>
    Ref<T> Child(const Ref<OrvanEngine::GameObject>& parent, const char* name)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        // The rectangle was already added above, so it is fetched rather than added a second time;
        // other types are added on top of it.
        if constexpr (std::is_same_v<T, OrvanEngine::RectTransform>)
            return go->GetComponent<T>();
        else
            return go->AddComponent<T>();
    }

    // The base world, the bindings and the script classes come first, because the objects and
    // components made below depend on them. The model and the progression are put in their global
    // places before the cell wakes.
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        model->player = std::make_shared<Player>();
        ServiceRegistry::set_Game(model);
        Hud::IUpgradeProgression::Current() = progression;
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Cell");
        // The object is switched off before the cell is added, so the cell does not wake while its
        // fields are still empty. It wakes at the SetActive(true) at the end, with each part
        // wired.
        go->SetActive(false);
        go->AddComponent<OrvanEngine::RectTransform>();
        cell = go->AddComponent<UpgradeLevelCell>();
        cell->Background = go->AddComponent<OrvanEngine::UI::Image>();
        cell->DoneMark = Child<OrvanEngine::RectTransform>(go, "Done")->get_gameObject();
        cell->LevelText = Child<OrvanEngine::UI::Text>(go, "Level");
        cell->TitleText = Child<OrvanEngine::UI::Text>(go, "Title");
        cell->BuyHighlight = Child<OrvanEngine::UI::Image>(go, "Highlight");
        cell->StateButton = Child<OrvanEngine::RectTransform>(go, "State");
        cell->StateCaption = Child<OrvanEngine::UI::Text>(cell->StateButton->get_gameObject(), "Caption");
        cell->ProgressRoot = Child<OrvanEngine::RectTransform>(go, "Progress")->get_gameObject();
        cell->PriceText = Child<OrvanEngine::UI::Text>(go, "Price");
        // The animated slider goes on the same object as the plain slider, which therefore has to
        // be there first.
        const Ref<OrvanEngine::UI::Slider> slider = Child<OrvanEngine::UI::Slider>(cell->ProgressRoot, "Bar");
        cell->ProgressSlider = slider->get_gameObject()->AddComponent<AnimatedSlider>();
        cell->Icon = Child<OrvanEngine::UI::Image>(go, "Icon");
        cell->ProgressText = Child<OrvanEngine::UI::Text>(cell->ProgressRoot, "Counts");
        cell->PipsRoot = Child<OrvanEngine::RectTransform>(go, "Pips")->get_gameObject();
        // Five pips, one for each level of the scripted entry; the cell's own list is expected to
        // hold the same number.
        for (const char* name : {"Pip1", "Pip2", "Pip3", "Pip4", "Pip5"})
            Child<OrvanEngine::UI::Image>(cell->PipsRoot, name);
        go->SetActive(true);
    }
    void TearDown() override
    {
        // These places are global and outlive the fixture, so they are emptied here, before the
        // base world goes down, to keep one test's objects out of the next.
        Hud::IUpgradeProgression::Current() = nullptr;
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
    static std::string Text(const Ref<OrvanEngine::UI::Text>& t) { return t->get_text()->ToUTF8(); }
};

// Bind alone sets the title and the tint and leaves the cell inactive; becoming active takes a
// refresh. The last argument picks between the two background tints.
TEST_F(UpgradeCellWorld, BindTintsTitlesAndLeavesTheCellInactive)
{
    ASSERT_EQ(cell->get_Pips().size(), 5u);
    EXPECT_FALSE(cell->BuyHighlight->get_enabled()) << "off from the wake on";
    cell->Bind("damage", 2, true);
    EXPECT_EQ(Text(cell->TitleText), "MORE DAMAGE");
    EXPECT_EQ(cell->Background->get_color(), OrvanEngine::Color(53 / 255.0f, 57 / 255.0f, 98 / 255.0f, 0.2f));
    EXPECT_FALSE(cell->get_IsActive());
    EXPECT_FALSE(cell->BuyHighlight->get_enabled());
    cell->Bind("damage", 2, false);
    EXPECT_EQ(cell->Background->get_color(), OrvanEngine::Color(34 / 255.0f, 36 / 255.0f, 64 / 255.0f, 0.2f));
    // The label goes through the level's value, not its number: level 2 has the value 20.
    EXPECT_EQ(cell->LevelLabel(), "Level 20");
}

TEST_F(UpgradeCellWorld, ARefreshShowsALevelToBuyOneNotYetAffordableAndOneOwned)
{
    struct Case
    {
        const char* name;
        int32_t reached;
        bool locked, buyable;
        int32_t state;
        bool owned;
    };
    // The expected states are 3 for a level to buy, 4 for one that cannot be bought and 7 for an
    // owned one. The third row shows that a reached level is not owned while its entry is locked;
    // the last that owning wins even though the progression would still allow buying.
    const Case cases[] = {
        {"level 2 to buy", 1, false, true, 3, false},
        {"level 2, not affordable", 1, false, false, 4, false},
        {"level 2 reached but the entry locked", 2, true, false, 4, false},
        {"level 2 owned", 3, false, true, 7, true},
    };
    // One cell serves all rows in turn, so each refresh must also undo what the row before it
    // left, such as the highlight of the first.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        progression->reached = c.reached;
        progression->locked = c.locked;
        progression->buyable = c.buyable;
        cell->Bind("damage", 2, false);
        cell->Refresh(true, 2);
        EXPECT_TRUE(cell->get_IsActive());
        EXPECT_EQ(cell->get_State(), c.state);
        EXPECT_EQ(Text(cell->StateCaption), "STATE " + std::to_string(c.state));
        // The price, 2 * 100, is written for an owned level too; there only its object is hidden.
        EXPECT_EQ(Text(cell->PriceText), "200");
        EXPECT_EQ(cell->DoneMark->get_activeSelf(), c.owned);
        EXPECT_EQ(cell->ProgressRoot->get_activeSelf(), !c.owned);
        EXPECT_EQ(cell->PriceText->get_gameObject()->get_activeSelf(), !c.owned);
        EXPECT_EQ(cell->BuyHighlight->get_enabled(), c.state == 3);
        EXPECT_EQ(Text(cell->LevelText), c.owned ? "Owned" : "Level 20");
        // The scripted progress never says maxed, so the empty text of the owned row comes from
        // the level being owned.
        EXPECT_EQ(Text(cell->ProgressText), c.owned ? "" : "1 / 20");
        // The target is read, not the shown value, because the slider may still be moving towards
        // it.
        EXPECT_FLOAT_EQ(cell->ProgressSlider->get_TargetValue(), 0.1f) << "a ratio of 0.05 shows a tenth";
        EXPECT_EQ(cell->Icon->get_color(), c.owned ? OrvanEngine::Color(1, 224 / 255.0f, 125 / 255.0f, 1) : OrvanEngine::Color(1, 1, 1, 1));
        // Reached pips white, the others dark; every pip shown.
        int32_t white = 0;
        for (const Ref<OrvanEngine::UI::Image>& pip : cell->get_Pips())
        {
            EXPECT_TRUE(pip->get_enabled());
            white += pip->get_color() == OrvanEngine::Color(1, 1, 1, 1) ? 1 : 0;
        }
        // The pips follow the reached level and ignore the lock: the locked row still has two
        // white out of five.
        EXPECT_EQ(white, c.reached);
    }
    // An inactive refresh only takes the highlight off.
    progression->reached = 1;
    progression->buyable = true;
    cell->Refresh(true, 2);
    // The highlight has to be on first, or finding it off after the next refresh would prove
    // nothing.
    ASSERT_TRUE(cell->BuyHighlight->get_enabled());
    cell->Refresh(false, 4);
    EXPECT_FALSE(cell->BuyHighlight->get_enabled());
    // The 4 passed to the inactive refresh is not taken over; the cell keeps level 2.
    EXPECT_EQ(cell->get_Level(), 2);
    // An empty bar stays empty.
    progression->progress.ratio = 0;
    cell->Refresh(true, 2);
    EXPECT_FLOAT_EQ(cell->ProgressSlider->get_TargetValue(), 0.0f);
}

TEST_F(UpgradeCellWorld, ATapBuysTheLevelButNotWhileAWindowOpensOrWithoutAProgression)
{
    // The class must be registered before the window component is added below.
    RegisterSlowWindow();
    const Ref<MenuManager> manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
    Ui::ServiceRegistry::set_MenuManager(manager);
    Ref<OrvanEngine::GameObject> window = OrvanEngine::New<OrvanEngine::GameObject>("Window20");
    window->AddComponent<OrvanEngine::RectTransform>();
    window->AddComponent<OrvanEngine::Canvas>();
    window->AddComponent<OrvanEngine::UI::CanvasScaler>();
    window->AddComponent<OrvanEngine::UI::GraphicRaycaster>();
    manager->AddMenu(window->AddComponent<SlowWindow>());
    cell->Bind("damage", 3, false);
    cell->OnTap();
    // The purchase is there straight after the tap, with no frame run in between, and carries the
    // bound level 3 although the cell was never refreshed.
    EXPECT_EQ(progression->purchases, (std::vector<std::string>{"damage 3"}));
    // A window on its way in: a tap then buys nothing, and nothing later either.
    manager->OpenMenu(20);
    Frame();
    // Without a busy manager the next tap would be an ordinary purchase, so the test stops here if
    // the opening has not begun.
    ASSERT_TRUE(manager->get_IsBusy());
    cell->OnTap();
    // One more frame gives a purchase that was merely put off the chance to show up.
    Frame();
    EXPECT_EQ(progression->purchases.size(), 1u) << "a tap while a window opens";
    // The fixture still holds the progression, so its list can be read after the global place is
    // emptied.
    Hud::IUpgradeProgression::Current() = nullptr;
    cell->OnTap();
    EXPECT_EQ(progression->purchases.size(), 1u);
}
} // namespace
} // namespace Game::test
