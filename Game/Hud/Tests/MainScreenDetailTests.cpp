// The detail popup (content 76): each section shows exactly when given, extra stat
// rows and list items are warned about and left out, the timer counts down only
// beside a text section, the first three table rows fade in and later ones stay
// invisible, a background tap closes it only without a button section, and the
// close callback waits for the closing transition.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/UiStyle.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/MainScreen/HeaderMenu.h"
#include "Game/Hud/MainScreen/LevelEntryContent.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::scripttest::ScriptLogCapture;

// Fixture that builds the popup by hand, one bare object per field of the menu, so the tests can
// call Open and the open and close routines directly and read the parts back. The two tests about
// background taps and the offered competition also put a menu manager, a directory and a stub
// window around it.
struct HeaderMenuWorld : GameWorld
{
    Ref<HeaderMenu> menu;

    Ref<OrvanEngine::GameObject> Part(const std::string& name, const Ref<OrvanEngine::Transform>& parent)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent, false);
        return go;
    }
    Ref<OrvanEngine::UI::Text> Label(const std::string& name, const Ref<OrvanEngine::GameObject>& parent)
    {
        return Part(name, parent->get_transform())->AddComponent<OrvanEngine::UI::Text>();
    }
    Ref<OrvanEngine::UI::Image> Icon(const std::string& name, const Ref<OrvanEngine::GameObject>& parent)
    {
        return Part(name, parent->get_transform())->AddComponent<OrvanEngine::UI::Image>();
    }
    void SetUp() override
    {
        GameWorld::SetUp();
        // The bindings and script classes are registered before the first UI component is added
        // below, since the labels, images and canvas groups are built from them.
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // Every frame limit in these tests rests on this step: at 0.05 s a frame, 20 frames make a
        // second, so 200 frames are 10 s and 2000 are 100 s.
        TestDevice::UnscaledDeltaTime() = 0.05f;
        Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Content76");
        root->AddComponent<OrvanEngine::RectTransform>();
        // The root is off while the menu is added and its fields are filled, and goes on again at
        // the end of SetUp, so whatever runs on activation finds the fields set.
        root->SetActive(false);
        menu = root->AddComponent<HeaderMenu>();
        Ref<OrvanEngine::GameObject> panel = Part("Panel", root->get_transform());
        panel->AddComponent<OrvanEngine::CanvasGroup>();
        menu->Fader = panel->AddComponent<CanvasFader>();
        menu->Panel = panel->AddComponent<TweenSequencer>();
        menu->HeaderObject = Part("Header", panel->get_transform());
        menu->HeaderTitle = Label("Title", menu->HeaderObject);
        menu->IconObject = Part("Icon", panel->get_transform());
        menu->IconImage = Icon("Image", menu->IconObject);
        menu->IconTitle = Label("Title", menu->IconObject);
        menu->IconTimer = Label("Timer", menu->IconObject);
        menu->IconText = Label("Text", menu->IconObject);
        menu->TableObject = Part("Table", panel->get_transform());
        menu->TableTitle = Label("Title", menu->TableObject);
        Ref<OrvanEngine::GameObject> rows = Part("Rows", menu->TableObject->get_transform());
        menu->RowParent = rows->get_transform().As<OrvanEngine::RectTransform>();
        // The template is a real child of the row parent, so a count of that parent's children is
        // one more than the number of rows shown.
        Ref<OrvanEngine::GameObject> row = Part("Row", rows->get_transform());
        Ref<HeaderMenuRow> template_ = row->AddComponent<HeaderMenuRow>();
        // Each row has a canvas group of its own; its alpha is what the fade test reads, row by
        // row.
        template_->Group = row->AddComponent<OrvanEngine::CanvasGroup>();
        template_->Background = row->AddComponent<OrvanEngine::UI::Image>();
        template_->Icon = Icon("Icon", row);
        template_->Label = Label("Label", row);
        template_->Value = Label("Value", row);
        menu->RowPrefab = template_;
        menu->ProgressObject = Part("Progress", panel->get_transform());
        menu->BarObject = Part("Bar", menu->ProgressObject->get_transform());
        menu->BarText = Label("BarText", menu->ProgressObject);
        menu->TextObject = Part("Text", panel->get_transform());
        menu->TextText = Label("Body", menu->TextObject);
        menu->StatsObject = Part("Stats", panel->get_transform());
        menu->StatsTitle = Label("Title", menu->StatsObject);
        menu->StatsAlternative = Label("Alternative", menu->StatsObject);
        menu->StatsTitleLine = Part("Line", menu->StatsObject->get_transform());
        menu->StatIcon0 = Icon("Icon0", menu->StatsObject);
        menu->StatIcon1 = Icon("Icon1", menu->StatsObject);
        menu->StatIcon2 = Icon("Icon2", menu->StatsObject);
        menu->StatValue0 = Label("Value0", menu->StatsObject);
        menu->StatValue1 = Label("Value1", menu->StatsObject);
        menu->StatValue2 = Label("Value2", menu->StatsObject);
        menu->BadgeObject = Part("Badge", panel->get_transform());
        menu->ListObject = Part("List", panel->get_transform());
        menu->ListIcon0 = Icon("Icon0", menu->ListObject);
        menu->ListIcon1 = Icon("Icon1", menu->ListObject);
        menu->ListIcon2 = Icon("Icon2", menu->ListObject);
        menu->ListIcon3 = Icon("Icon3", menu->ListObject);
        menu->ButtonObject = Part("Button", panel->get_transform());
        menu->ButtonLabel = Label("Label", menu->ButtonObject);
        root->SetActive(true);
    }
    void TearDown() override
    {
        // Cleared here and not in the tests that set them, because a failed ASSERT leaves the test
        // body early while TearDown still runs. For tests that never set them this changes
        // nothing.
        Ui::ServiceRegistry::set_MenuDirectory(nullptr);
        Ui::ServiceRegistry::set_MenuManager(nullptr);
        // The fixture lets go of the menu before the base class takes the world down.
        menu = nullptr;
        GameWorld::TearDown();
    }
    static std::string Text(const Ref<OrvanEngine::UI::Text>& label) { return label->get_text()->ToUTF8(); }
    // Runs a routine on the menu to its end; the frames it took.
    int RunToEnd(OrvanEngine::Enumerator routine)
    {
        bool done = false;
        // The routine and the flag go in as parameters, not captures: parameters are kept in the
        // coroutine's frame, while the lambda is a temporary that is gone once this statement
        // ends, so captures would dangle from the next frame on.
        menu->StartCoroutine([](OrvanEngine::Enumerator inner, bool* flag) -> OrvanEngine::Enumerator {
            while (inner->MoveNext())
                co_yield inner->get_Current();
            *flag = true;
        }(std::move(routine), &done));
        // The limit turns a routine that never ends into a failed check instead of a test that
        // hangs.
        int frames = 0;
        for (; frames < 2000 && !done; ++frames)
            Frame();
        EXPECT_TRUE(done) << "the routine did not end";
        return frames;
    }
    static Ref<HeaderMenu::InputParameters> Everything()
    {
        // A new record on each call, so a test can drop a section from one without touching
        // another.
        Ref<HeaderMenu::InputParameters> p = OrvanEngine::New<HeaderMenu::InputParameters>();
        p->Header = HeaderMenu::HeaderSection{"DETAILS"};
        p->Icon = HeaderMenu::IconSection{nullptr, "A title", "A text", 7200};
        // The table, stats and list are given with no entries and still have to show: what counts
        // is that the section is set, not that it has content.
        p->Table = HeaderMenu::TableSection{"Ranks", "12", "Reached", {}};
        p->Progress = HeaderMenu::ProgressSection{"TIER", "Bronze", 5, "5 pts", true, 20, 30, 100, nullptr};
        p->Text = HeaderMenu::TextSection{"The name"};
        p->Stats = HeaderMenu::StatsSection{"Stats", "", {}};
        p->Badge = HeaderMenu::BadgeSection{"Badge", "Text", {nullptr, "9", nullptr}};
        p->List = HeaderMenu::ListSection{"Perks", {}};
        p->Button = HeaderMenu::ButtonSection{"ok", nullptr};
        return p;
    }
};

// Each of the nine cases opens the full popup, then the same without one section, and checks that
// this one is hidden and the other eight still show. Nothing is closed in between, so an opening
// must also hide what the one before it had shown.
TEST_F(HeaderMenuWorld, EachSectionShowsExactlyWhenItsParametersAreGiven)
{
    using Parameters = HeaderMenu::InputParameters;
    struct Case
    {
        const char* name;
        // The function clears one section of the parameters and the member pointer names the
        // object that belongs to it. A new section needs a row in the table below with both, or it
        // goes unchecked.
        void (*drop)(Parameters&);
        Ref<OrvanEngine::GameObject> HeaderMenu::*object;
    };
    const Case cases[] = {
        {"header", [](Parameters& p) { p.Header.reset(); }, &HeaderMenu::HeaderObject},
        {"icon", [](Parameters& p) { p.Icon.reset(); }, &HeaderMenu::IconObject},
        {"table", [](Parameters& p) { p.Table.reset(); }, &HeaderMenu::TableObject},
        {"progress", [](Parameters& p) { p.Progress.reset(); }, &HeaderMenu::ProgressObject},
        {"text", [](Parameters& p) { p.Text.reset(); }, &HeaderMenu::TextObject},
        {"stats", [](Parameters& p) { p.Stats.reset(); }, &HeaderMenu::StatsObject},
        {"badge", [](Parameters& p) { p.Badge.reset(); }, &HeaderMenu::BadgeObject},
        {"list", [](Parameters& p) { p.List.reset(); }, &HeaderMenu::ListObject},
        {"button", [](Parameters& p) { p.Button.reset(); }, &HeaderMenu::ButtonObject},
    };
    for (const Case& c : cases)
    {
        Ref<Parameters> all = Everything();
        menu->Open(nullptr, all);
        EXPECT_TRUE((menu.Get()->*c.object)->get_activeSelf()) << c.name << " given";
        Ref<Parameters> without = Everything();
        c.drop(*without);
        menu->Open(nullptr, without);
        EXPECT_FALSE((menu.Get()->*c.object)->get_activeSelf()) << c.name << " left out";
        for (const Case& other : cases)
        {
            if (other.object != c.object)
            {
                EXPECT_TRUE((menu.Get()->*other.object)->get_activeSelf()) << other.name << " with " << c.name << " left out";
            }
        }
    }
    // Opened bare (the menu check does): nothing shows, nothing breaks.
    menu->Open(nullptr, nullptr);
    for (const Case& c : cases)
        EXPECT_FALSE((menu.Get()->*c.object)->get_activeSelf()) << c.name << " opened bare";
    // The label was given as "ok" and reads "OK". It was written by the last full opening and has
    // outlived two more, one without the button section and one with no parameters, since neither
    // writes to it.
    EXPECT_EQ(Text(menu->ButtonLabel), "OK") << "the last label stays; the button is hidden";
    // Parameters of another menu's type must fail loudly; a null record is the accepted way to
    // open without any.
    EXPECT_THROW(menu->Open(nullptr, OrvanEngine::New<LevelEntryContent::InputParameters>()), OrvanEngine::InvalidCastException);
}

TEST_F(HeaderMenuWorld, StatRowsAndListItemsBeyondTheirViewsAreWarnedAboutAndLeftOut)
{
    struct Case
    {
        const char* title;
        // How many entries are given, against three stat views and four list slots. The expected
        // visibility follows from these two numbers alone.
        size_t stats, items;
        const char* shownTitle;
        const char* shownAlternative;
        bool line;
        size_t warnings;
    };
    // In the last row, 4 stats meet 3 views and 5 items meet 4 slots, so each section has one
    // entry too many and two warnings are due. The first two rows reach a limit without passing it
    // (4 items, then 3 stats) and must stay silent.
    const Case cases[] = {
        {"Gains", 2, 4, "Gains", "", true, 0},
        {"", 3, 0, "", "instead", false, 0},   // no title: the alternative text and no line
        {"Gains", 4, 5, "Gains", "", true, 2},
    };
    for (const Case& c : cases)
    {
        Ref<HeaderMenu::InputParameters> p = OrvanEngine::New<HeaderMenu::InputParameters>();
        // The alternative text is given in every case, so the titled cases prove that a title
        // keeps it from showing.
        p->Stats = HeaderMenu::StatsSection{c.title, "instead", {}};
        // The values are "0", "10", "20" and so on, which ties each one to its position; with four
        // stats, "30" is the one left out.
        for (size_t i = 0; i < c.stats; ++i)
            p->Stats->Rows.push_back({nullptr, std::to_string(i * 10), nullptr});
        p->List = HeaderMenu::ListSection{"Perks", {}};
        for (size_t i = 0; i < c.items; ++i)
            p->List->Items.push_back({nullptr, "perk"});
        // Made anew for each case and before the opening, so the warnings counted below belong to
        // this case alone.
        ScriptLogCapture log;
        menu->Open(nullptr, p);
        EXPECT_EQ(Text(menu->StatsTitle), c.shownTitle);
        EXPECT_EQ(Text(menu->StatsAlternative), c.shownAlternative);
        EXPECT_EQ(menu->StatsTitleLine->get_activeSelf(), c.line);
        const Ref<OrvanEngine::UI::Text> values[] = {menu->StatValue0, menu->StatValue1, menu->StatValue2};
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(values[i]->get_gameObject()->get_activeSelf(), i < c.stats) << "stat view " << i;
            // The text is compared for visible views only; what a hidden view still holds does not
            // matter.
            if (i < c.stats)
            {
                EXPECT_EQ(Text(values[i]), std::to_string(i * 10));
            }
        }
        const Ref<OrvanEngine::UI::Image> slots[] = {menu->ListIcon0, menu->ListIcon1, menu->ListIcon2, menu->ListIcon3};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(slots[i]->get_gameObject()->get_activeSelf(), i < c.items) << "list slot " << i;
        EXPECT_EQ(MessagesWith(log, "are shown").size(), c.warnings) << c.stats << " stats, " << c.items << " items";
    }
}

TEST_F(HeaderMenuWorld, TheTimerShowsASecondLessAtOnceAndCountsDownOnlyBesideATextSection)
{
    struct Case
    {
        int64_t seconds;
        bool text;
        std::string first;   // the timer right after opening
        bool counts;
    };
    // The first text is that of one second less: 3661 shows as 3660. From 0 or below, one less is
    // negative and the timer is empty. The two 3661 rows differ in the text section alone, so that
    // is what decides whether the countdown runs.
    const Case cases[] = {
        {3661, true, HeaderMenu::TimerText(3660), true},
        {3661, false, HeaderMenu::TimerText(3660), false},   // the seconds are the icon's, the countdown the text's
        {0, true, "", true},                                  // runs out at the first tick
        {-1, true, "", true},                                 // no end
        {INT64_MIN, true, "", true},                          // a hostile value does not wrap
    };
    for (const Case& c : cases)
    {
        Ref<HeaderMenu::InputParameters> p = OrvanEngine::New<HeaderMenu::InputParameters>();
        p->Icon = HeaderMenu::IconSection{nullptr, "t", "x", c.seconds};
        if (c.text)
            p->Text = HeaderMenu::TextSection{"name"};
        menu->Open(nullptr, p);
        EXPECT_EQ(Text(menu->IconTimer), c.first) << c.seconds;
        EXPECT_EQ(p->Icon->RemainingSeconds, c.seconds) << "the caller's record is left as it was";
        // Open fills the views and this routine runs the opening; whether the countdown is on is
        // asked once the routine has ended.
        RunToEnd(menu->OpenRoutine(p));
        EXPECT_EQ(menu->get_IsCountingDown(), c.counts) << c.seconds;
        // Closing has to stop the countdown, or the next case would start with the last one's
        // still running.
        RunToEnd(menu->CloseRoutine());
        EXPECT_FALSE(menu->get_IsCountingDown());
    }
    // Zero has a text of its own, so the empty timers above come from values below zero, not from
    // zero itself.
    EXPECT_NE(HeaderMenu::TimerText(0), "");
    // The bar adds its first two numbers before the slash: 20 + 30 gives 50 of 100.
    EXPECT_EQ(HeaderMenu::BarTextOf(20, 30, 100), MenuHelper::FormatNumber(50) + "/" + MenuHelper::FormatNumber(100));
    // INT64_MAX + 5 does not fit in 64 bits; the sum has to stop at INT64_MAX and not wrap round
    // to a negative number.
    EXPECT_EQ(HeaderMenu::BarTextOf(INT64_MAX, 5, 100), MenuHelper::FormatNumber(static_cast<double>(INT64_MAX)) + "/" + MenuHelper::FormatNumber(100));
}

TEST_F(HeaderMenuWorld, TheFirstThreeRowsFadeInTheRestStayInvisibleAndTheCloseCallbackWaitsForTheTransition)
{
    Ref<HeaderMenu::InputParameters> p = OrvanEngine::New<HeaderMenu::InputParameters>();
    p->Table = HeaderMenu::TableSection{"Ranks", "", "", {}};
    // Row 2 alone has an empty value. The last argument is null for all five rows, so the icon
    // check below depends on the value and nothing else.
    for (int i = 0; i < 5; ++i)
        p->Table->Rows.push_back({"row " + std::to_string(i), i == 2 ? "" : std::to_string(i), {1, 0.5f, 0, 1}, nullptr});
    int closed = 0;
    p->OnClosed = [&closed] { ++closed; };
    menu->Open(nullptr, p);
    // An ASSERT, because the loop below indexes five rows and must not run on a shorter list.
    ASSERT_EQ(menu->get_Rows().size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        const Ref<HeaderMenuRow>& row = menu->get_Rows()[i];
        EXPECT_EQ(Text(row->Label), "row " + std::to_string(i));
        // Rows are counted from 0, so rows 0, 2 and 4 take the even colour and rows 1 and 3 the
        // odd one.
        EXPECT_EQ(row->Background->get_color(), i % 2 == 0 ? UiStyle::EvenRowColor : UiStyle::OddRowColor) << i;
        EXPECT_EQ(row->Icon->get_gameObject()->get_activeSelf(), i != 2) << "no icon beside an empty value";
        // Open alone leaves every row invisible; the fades come with the open routine further
        // down.
        EXPECT_EQ(row->Group->get_alpha(), 0.0f) << i;
    }
    EXPECT_FALSE(menu->RowPrefab->get_gameObject()->get_activeSelf()) << "the template stays hidden";
    // Opened again without a close between: the rows are the new opening's, not twice as many.
    menu->Open(nullptr, p);
    ASSERT_EQ(menu->get_Rows().size(), 5u);
    // The list is already right, but the children are counted a frame later, to give the replaced
    // rows' objects time to go.
    Frame();
    EXPECT_EQ(menu->RowParent->get_childCount(), 6) << "the template and five rows";
    RunToEnd(menu->OpenRoutine(p));
    // The third row's fade starts 1.5 s on and takes half a second.
    for (int i = 0; i < 200; ++i)
        Frame();
    // The last fade is over about 2 s on, or 40 frames, and the loop above ran 200, so rows 3 and
    // 4 are not merely late: they stay at 0.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(menu->get_Rows()[i]->Group->get_alpha(), i < 3 ? 1.0f : 0.0f) << i;
    // Started and not run to its end, so that the test can look while the closing transition is
    // still under way.
    menu->StartCoroutine(menu->CloseRoutine());
    Frame();
    EXPECT_EQ(closed, 0) << "not at the tap";
    // Stops at the frame in which the callback comes, or after 100 frames (5 s) if it never does,
    // which the next check then reports.
    for (int i = 0; i < 100 && closed == 0; ++i)
        Frame();
    EXPECT_EQ(closed, 1);
    // By the time the callback is called the row list has been emptied; the objects themselves are
    // counted one frame later.
    EXPECT_TRUE(menu->get_Rows().empty());
    Frame();
    EXPECT_EQ(menu->RowParent->get_childCount(), 1) << "only the template is left";
}

TEST_F(HeaderMenuWorld, ABackgroundTapClosesThePopupOnlyWithoutAButtonSection)
{
    const Ref<MenuManager> manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
    Ui::ServiceRegistry::set_MenuManager(manager);
    Ref<MenuDirectory> directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<MenuDirectory>();
    // The popup is content shown inside a window: the directory finds it by its menu id, and the
    // stub window is added to the manager under the window id. OpenMenu below needs both.
    directory->AddContent(HeaderMenu::kMenuId, menu->get_gameObject());
    Ui::ServiceRegistry::set_MenuDirectory(directory);
    manager->AddMenu(StubWindow::Build(HeaderMenu::kWindowId, true, true));
    // The case with a button comes first and closes its popup explicitly at the end, so the second
    // case starts with no window up.
    for (bool withButton : {true, false})
    {
        Ref<HeaderMenu::InputParameters> p = OrvanEngine::New<HeaderMenu::InputParameters>();
        p->Header = HeaderMenu::HeaderSection{"DETAILS"};
        int pressed = 0;
        if (withButton)
            p->Button = HeaderMenu::ButtonSection{"ok", [&pressed] { ++pressed; }};
        manager->OpenMenu(HeaderMenu::kWindowId, HeaderMenu::kMenuId, p);
        // Waits for both conditions: an idle manager alone could also mean that the window is not
        // up yet.
        for (int i = 0; i < 400 && (manager->get_IsBusy() || manager->GetTopMenuId() != HeaderMenu::kWindowId); ++i)
            Frame();
        ASSERT_EQ(manager->GetTopMenuId(), HeaderMenu::kWindowId);
        menu->OnBackgroundClicked();
        for (int i = 0; i < 400 && manager->get_IsBusy(); ++i)
            Frame();
        // With a button section the window must still be on top after the tap; without one it must
        // be gone.
        EXPECT_EQ(manager->GetTopMenuId() == HeaderMenu::kWindowId, withButton) << (withButton ? "with" : "without") << " a button";
        if (withButton)
        {
            // The button's own callback runs once for a press, and the background tap before it
            // has not counted as one.
            menu->OnButtonClicked();
            EXPECT_EQ(pressed, 1);
            // The close control works even with a button section, where the background tap does
            // not.
            menu->OnCloseClicked();
            for (int i = 0; i < 400 && manager->get_IsBusy(); ++i)
                Frame();
            EXPECT_NE(manager->GetTopMenuId(), HeaderMenu::kWindowId);
        }
    }
}
// The offered competition's detail opens once per catalog version for a record: a restart
// onto another save (a new record, even at the old one's address) looks again, and a record
// that has seen the offer does not open it.
TEST_F(HeaderMenuWorld, TheOfferedCompetitionIsCheckedOncePerCatalogVersionForEachPlayerRecord)
{
    const Ref<MenuManager> manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
    Ui::ServiceRegistry::set_MenuManager(manager);
    Ref<MenuDirectory> directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<MenuDirectory>();
    directory->AddContent(HeaderMenu::kMenuId, menu->get_gameObject());
    Ui::ServiceRegistry::set_MenuDirectory(directory);
    manager->AddMenu(StubWindow::Build(HeaderMenu::kWindowId, true, true));
    auto model = std::make_shared<GameModel>();
    ServiceRegistry::set_Game(model);
    // The current catalog is shared beyond this test, so it is kept here and put back at the end.
    const std::shared_ptr<App::CompetitionCatalog> kept = App::CompetitionCatalog::Current();
    auto catalog = std::make_shared<App::CompetitionCatalog>();
    catalog->Initialised = catalog->Synchronised = true;
    catalog->Version = 3;
    // Holds the model and looks up its player at each call, so a record swapped in below is the
    // one the catalog sees from then on.
    catalog->CurrentPlayer = [model] { return model->player.get(); };
    auto cup = std::make_shared<ModeContentEntry>();
    cup->Definition.Id = "cup-summer";
    cup->Definition.StartTime = 1000;
    cup->Status = ModeContentEntry::kRunning;
    catalog->Entries.Add(cup->get_Id(), cup);
    App::CompetitionCatalog::Current() = catalog;
    const auto settle = [&] {
        for (int i = 0; i < 400 && manager->get_IsBusy(); ++i)
            Frame();
    };
    // The ASSERT leaves this lambda only, not the test, and is allowed here because the lambda
    // returns nothing.
    const auto closeDetail = [&] {
        ASSERT_EQ(manager->GetTopMenuId(), HeaderMenu::kWindowId);
        manager->CloseMenu(true);
        settle();
    };

    model->player = std::make_shared<Player>();
    EXPECT_TRUE(HeaderMenu::ShowOfferedCompetitionIfDue()) << "a first record";
    // Checked before the menus settle: the offer is marked as seen when the detail is asked for,
    // not when it has finished opening or is closed.
    EXPECT_TRUE(model->player->modeState.IsSeen("cup-summer"));
    settle();
    closeDetail();
    EXPECT_FALSE(HeaderMenu::ShowOfferedCompetitionIfDue()) << "the same record, the same version";

    // Another save's record: looked at again, though the catalog did not change.
    model->player = std::make_shared<Player>();
    // The new record has seen nothing and has not been checked, so version 3 is looked at again
    // for it.
    EXPECT_TRUE(HeaderMenu::ShowOfferedCompetitionIfDue()) << "a second record";
    settle();
    closeDetail();
    EXPECT_FALSE(HeaderMenu::ShowOfferedCompetitionIfDue());

    // A record that saw the offer is checked and opens nothing; a new version looks again.
    model->player = std::make_shared<Player>();
    model->player->modeState.MarkSeen("cup-summer");
    // Opens nothing, yet uses up this record's check for version 3.
    EXPECT_FALSE(HeaderMenu::ShowOfferedCompetitionIfDue());
    ++catalog->Version;
    // Both steps are needed: the version going from 3 to 4 makes the check due again, and with the
    // seen mark still in place the due check would open nothing.
    model->player->modeState.seenIds.clear();
    EXPECT_TRUE(HeaderMenu::ShowOfferedCompetitionIfDue()) << "a new catalog version";
    settle();
    closeDetail();

    App::CompetitionCatalog::Current() = kept;
    // The model belongs to this test, so the registry must not hand it on to later ones; TearDown
    // clears the menu services but not this one.
    ServiceRegistry::set_Game(nullptr);
}
} // namespace
} // namespace Game::test
