// The boss hunt's stage panel: the amount to two significant digits (halves to the even
// digit, 0 for a factor of 0, at least 1 otherwise), the stage above the progress, the
// stages' table refusing what the data builder refuses, and the texts of an opening.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/MainScreen/BossHuntMenu.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

TEST(BossHuntAmount, TheStrengthTimesTheFactorToTwoSignificantDigitsHalvesToEven)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double strength;
        int32_t factor;
        double amount;
    };
    // The amounts follow from the two leading digits: 1234 is 12.34 hundreds, so 1200, and 999 is
    // 99.9 tens, which rounds to 100 tens and gains a digit. Of the halves, 125 and 145 tell the
    // rule apart, since rounding away from zero would give 130 and 150; 135 becomes 140 under
    // either rule.
    const Case cases[] = {
        {5, 0, 0},          // no factor: nothing asked
        {0, 3, 1},          // a player without progress: raised to 1
        {0.01, 1, 1},       // a tiny product: 1
        {5, 27, 140},       // 135: a half, to the even 14
        {5, 25, 120},       // 125: to the even 12
        {5, 29, 140},       // 145: to the even 14
        {1, 1234, 1200},
        {1, 99, 99},
        {1, 999, 1000},
        {inf, 2, std::numeric_limits<double>::max()},   // no infinity shown
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BossHuntMenu::ScaledAmount(c.strength, c.factor), c.amount) << c.strength << " x " << c.factor;
    // A null player has strength 0, which with a factor above 0 still asks for 1, as the second
    // row above shows.
    EXPECT_EQ(BossHuntMenu::Strength(nullptr), 0);
    Player player;
    player.level = 7;
    EXPECT_EQ(BossHuntMenu::Strength(&player), 7) << "no hero: the player's own level";
}

TEST(BossHuntStageTable, TheStageAboveTheProgressAndWhatTheTableRefuses)
{
    // The smallest valid table with a link: b names a, which exists. The broken tables below vary
    // this form.
    const BossHuntStages table = BossHuntStages::Read(
        R"({"stages": [{"id": "a", "threshold": 10, "factor": 1, "figureA": 1, "figureB": 5, "figureC": 1},
                       {"id": "b", "threshold": 20, "factor": 2, "figureA": 2, "figureB": 6, "figureC": 2, "linked": "a"}]})");
    struct Case
    {
        int32_t progress;
        const char* stage;   // nullptr: none left
    };
    // A threshold counts as passed once the progress equals it: 9 still gives a, 10 already gives
    // b, and 20 leaves no stage. The outer values check that negative progress starts at the first
    // stage and that the largest integer finds none.
    for (const Case& c : {Case{-5, "a"}, Case{9, "a"}, Case{10, "b"}, Case{19, "b"}, Case{20, nullptr}, Case{INT32_MAX, nullptr}})
    {
        // A null result becomes "none", so the end of the table can be compared as text like a
        // found id.
        const BossHuntStage* s = table.NextAbove(c.progress);
        EXPECT_EQ(s ? s->id : std::string("none"), c.stage ? c.stage : "none") << c.progress;
    }
    EXPECT_EQ(table.Find("b")->linked, "a");
    // Each text breaks a rule of its own, in this order: a link to an unknown id, a negative
    // factor, a repeated threshold, a repeated id, a figure too large for 32 bits, no "stages"
    // key, tiers that start at 2, a tier without a name, and tiers given as an object instead of a
    // list.
    const char* broken[] = {
        R"({"stages": [{"id": "a", "threshold": 10, "factor": 1, "figureA": 1, "figureB": 5, "figureC": 1, "linked": "z"}]})",
        R"({"stages": [{"id": "a", "threshold": 10, "factor": -1, "figureA": 1, "figureB": 5, "figureC": 1}]})",
        R"({"stages": [{"id": "a", "threshold": 10, "factor": 1, "figureA": 1, "figureB": 5, "figureC": 1}, {"id": "b", "threshold": 10, "factor": 1, "figureA": 1, "figureB": 5, "figureC": 1}]})",
        R"({"stages": [{"id": "a", "threshold": 10, "factor": 1, "figureA": 1, "figureB": 5, "figureC": 1}, {"id": "a", "threshold": 20, "factor": 1, "figureA": 1, "figureB": 5, "figureC": 1}]})",
        R"({"stages": [{"id": "a", "threshold": 10, "factor": 1, "figureA": 1, "figureB": 5e9, "figureC": 1}]})",
        R"({"stage": []})",
        R"({"stages": [], "tiers": [{"tier": 2, "name": "t", "icon": "i"}]})",
        R"({"stages": [], "tiers": [{"tier": 1, "name": "", "icon": "i"}]})",
        R"({"stages": [], "tiers": {}})",
    };
    // Any exception passes, so these cases fix that a table is refused, not the error's type or
    // wording.
    for (const char* text : broken)
        EXPECT_ANY_THROW(BossHuntStages::Read(text)) << text;
    // Tier records by tier, counted from 1.
    const BossHuntStages tiers =
        BossHuntStages::Read(R"({"stages": [], "tiers": [{"tier": 1, "name": "t1", "icon": "i1"}, {"tier": 2, "name": "t2", "icon": "i2"}]})");
    EXPECT_EQ(tiers.FindTier(2)->name, "t2");
    EXPECT_EQ(tiers.FindTier(1)->icon, "i1");
    // 0 and 3 lie just outside the two tiers, -1 and INT32_MAX far outside; each has to give null.
    for (const int32_t tier : {0, 3, -1, INT32_MAX})
        EXPECT_EQ(tiers.FindTier(tier), nullptr) << tier;
}

// A world whose registered game has a player of level 5 and no hero, so the menu works with
// strength 5. SetUp registers the UI bindings and classes before a test creates its first label.
struct BossHuntMenuWorld : GameWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        model->player = std::make_shared<Player>();
        model->player->level = 5;
        ServiceRegistry::set_Game(model);
    }
    void TearDown() override
    {
        // The registry is reached through static calls and is not part of the fixture, so the game
        // set in SetUp is taken out here instead of staying for the next test.
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
    static Ref<OrvanEngine::UI::Text> Label(const char* name, const Ref<OrvanEngine::GameObject>& parent)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go->AddComponent<OrvanEngine::UI::Text>();
    }
    static std::string TextOf(const Ref<OrvanEngine::UI::Text>& t) { return t->get_text() ? t->get_text()->ToUTF8() : std::string(); }
};

// Takes one menu through a run of openings: a stage alone, a stage with a linked one, a parameter
// of the wrong type, none, and a wrong opener. The menu and the parameters object are reused, so
// each step starts from what the step before left, and the order matters.
TEST_F(BossHuntMenuWorld, AnOpeningFillsTheRowsFollowsUntilTheShowAndAnotherParameterIsTheCastError)
{
    Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("73");
    root->AddComponent<OrvanEngine::RectTransform>();
    Ref<BossHuntMenu> menu = root->AddComponent<BossHuntMenu>();
    menu->TitleText = Label("Title", root);
    menu->AmountRow = Label("Amount", root);
    menu->FigureARow = Label("A", root);
    menu->FigureBRow = Label("B", root);
    menu->FigureCRow = Label("C", root);
    // The opener has to be a ScrollListMenu for the follow to start; the last check passes another
    // component and expects a throw.
    Ref<ScrollListMenu> window = OrvanEngine::New<OrvanEngine::GameObject>("20")->AddComponent<ScrollListMenu>();
    auto parameters = OrvanEngine::New<BossHuntMenu::InputParameter>();
    // Factor 27 times level 5 is 135, shown as 140. The 99 is the stage's own figure B, chosen to
    // differ from the other figures so that it would be noticed if it reached the row.
    parameters->Stage = BossHuntStage{"s", 10, 27, 2, 99, 3, ""};
    menu->Open(window, parameters);
    EXPECT_EQ(TextOf(menu->AmountRow), MenuHelper::FormatNumber(140));
    EXPECT_EQ(TextOf(menu->FigureARow), MenuHelper::FormatNumber(2));
    EXPECT_EQ(TextOf(menu->FigureBRow), BossHuntMenu::kZeroText) << "no linked stage: the zero text, not its own figure";
    EXPECT_EQ(TextOf(menu->FigureCRow), MenuHelper::FormatNumber(3));
    EXPECT_TRUE(menu->get_IsFollowing());
    // Runs the show by hand to its end; if no routine comes back, the loop is skipped.
    const OrvanEngine::Enumerator show = menu->OpenRoutine(nullptr);
    while (show && show->MoveNext())
    {
    }
    EXPECT_FALSE(menu->get_IsFollowing()) << "the window's show stops the follow";
    // The same parameters now carry a linked stage, and row B takes its 12; the stage's own 99
    // still stays out.
    parameters->Linked = BossHuntStage{"l", 5, 1, 1, 12, 1, ""};
    menu->Open(window, parameters);
    EXPECT_EQ(TextOf(menu->FigureBRow), MenuHelper::FormatNumber(12));
    // No show routine ran after this second opening, so here it is the closing that ends the
    // follow.
    menu->OnClosed();
    EXPECT_FALSE(menu->get_IsFollowing());
    // An object of another type throws, whereas the null passed next is accepted as an opening
    // without a stage.
    EXPECT_ANY_THROW(menu->Open(window, OrvanEngine::String::New("x")));
    // Without a stage the amount is a plain 0, not the minimum of 1 that a factor above 0 brings,
    // and no follow starts.
    menu->Open(window, nullptr);
    EXPECT_EQ(TextOf(menu->AmountRow), MenuHelper::FormatNumber(0)) << "no stage: nothing asked";
    EXPECT_FALSE(menu->get_IsFollowing());
    // An opener that is not the popup window: the cast error when the follow starts.
    EXPECT_ANY_THROW(menu->Open(root->GetComponent<OrvanEngine::RectTransform>(), parameters));
}
} // namespace
} // namespace Game::test
