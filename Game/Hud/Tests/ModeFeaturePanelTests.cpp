// The mode's feature panel: the features of a level (each special ability once, with
// how many of the level's characters carry it; none past the table), the title, the
// hero's slots, the option that reports its button and lets go of it, and a binding
// that takes away exactly the listeners it gave; the HUD's mode button that opens it.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Mode/ModeStageTable.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/MainScreen/ModeFeaturePanel.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Base/Text.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// Exercises the mode's feature panel from its data up to the button that opens it. The fixture
// builds a three-level stage table and a prototype registry; a builder turns a level's character
// keys into feature entries, and the panel puts those into option views when the view raises its
// events. The tests share helpers that assemble views by hand and count click listeners, so that
// binding and unbinding can be compared exactly. The last test goes through the service registries
// and the menu manager instead, so it installs its services first and removes them at the end.
struct ModeFeaturePanelWorld : GameWorld
{
    std::shared_ptr<ModeStageTable> table;
    std::shared_ptr<CharacterPrototypeRegistry> prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    Player player;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // Kinds 19 and 20 are the ones that yield features in these tests. Kind 0 and kind 7 yield
        // none, which lets the cases mix characters that count with ones that don't.
        for (const auto& [key, kind] : std::vector<std::pair<std::string, int32_t>>{{"warden", 19}, {"caller", 20}, {"golem", 0}, {"odd", 7}})
        {
            auto p = std::make_shared<CharacterPrototype>();
            p->SpecialKind = kind;
            prototypes->Set(key, p);
        }
        ModeChapterList chapters;
        auto chapter = std::make_shared<ModeChapter>();
        auto section = std::make_shared<ModeSection>();
        // The position in this list is the level number the tests use, because all three lists go
        // into one section of one chapter. Adding or reordering a list shifts the expected results
        // below.
        const std::vector<std::vector<std::string>> bosses = {
            {},                                          // no boss: no feature
            {"warden", "caller", "warden", "golem"},     // two wardens: one feature counting both
            {"odd", "nowhere", "caller"},                // a kind the game does not describe, a key without a prototype
        };
        for (const auto& ids : bosses)
        {
            auto entry = std::make_shared<ModeStageEntry>();
            entry->bossIds = ids;
            section->entries.push_back(entry);
        }
        chapter->sections.push_back(section);
        chapters.push_back(chapter);
        table = std::make_shared<ModeStageTable>(chapters);
    }
    void TearDown() override
    {
        // The services go before the base teardown, so none stays registered once the world is
        // torn down.
        ServiceRegistry::ClearServices();
        GameWorld::TearDown();
    }
    // Makes a child object with a RectTransform, parents it without keeping its world position,
    // and returns the requested component. The parent must already have a transform.
    template <class T>
    Ref<T> Part(const char* name, const Ref<OrvanEngine::GameObject>& parent)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->AddComponent<OrvanEngine::RectTransform>();
        go->get_transform()->SetParent(parent->get_transform(), false);
        return go->AddComponent<T>();
    }
    // The button sits on the option's own object, while the label and value are children. Hiding
    // the option's object therefore hides all three together.
    Ref<ModeFeatureOptionView> Option(const Ref<OrvanEngine::GameObject>& parent)
    {
        Ref<ModeFeatureOptionView> view = Part<ModeFeatureOptionView>("Option", parent);
        view->Label = Part<OrvanEngine::UI::Text>("Label", view->get_gameObject());
        view->Value = Part<OrvanEngine::UI::Text>("Value", view->get_gameObject());
        view->Button = view->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();
        return view;
    }
    // Content 79's view with two option views and three slots.
    Ref<ModeFeaturePanelView> View()
    {
        Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("79");
        // The root stays inactive until every reference is assigned, so activation at the end
        // finds a fully wired view instead of null parts.
        root->SetActive(false);
        root->AddComponent<OrvanEngine::RectTransform>();
        Ref<ModeFeaturePanelView> view = root->AddComponent<ModeFeaturePanelView>();
        view->MessageText = Part<OrvanEngine::UI::Text>("Message", root);
        view->RefA = Part<OrvanEngine::UI::Button>("A", root);
        view->RefB = Part<OrvanEngine::UI::Button>("B", root);
        view->RefC = Part<OrvanEngine::UI::Button>("C", root);
        view->RefD = Part<OrvanEngine::UI::Button>("D", root);
        Ref<OrvanEngine::GameObject> entries = OrvanEngine::New<OrvanEngine::GameObject>("Entries");
        view->EntryHolder = entries->AddComponent<OrvanEngine::RectTransform>();
        entries->get_transform()->SetParent(root->get_transform(), false);
        // The returned views are dropped on purpose: the panel view is given only the holder, and
        // reaches its options as the holder's children. Two are made so that a level with one
        // feature leaves a spare to hide.
        Option(view->EntryHolder->get_gameObject());
        Option(view->EntryHolder->get_gameObject());
        for (Ref<ModeAbilitySlotView>* slot : {&view->Slot0, &view->Slot1, &view->Slot2})
        {
            *slot = Part<ModeAbilitySlotView>("Slot", root);
            (*slot)->NameText = Part<OrvanEngine::UI::Text>("Name", (*slot)->get_gameObject());
            (*slot)->SubtitleText = Part<OrvanEngine::UI::Text>("Subtitle", (*slot)->get_gameObject());
            (*slot)->Button = (*slot)->get_gameObject()->AddComponent<OrvanEngine::UI::Button>();
        }
        root->SetActive(true);
        return view;
    }
    // Counts the listeners added at run time on the button's click event. Tests compare this
    // number before and after binding.
    static int32_t Listeners(const Ref<OrvanEngine::UI::Button>& b) { return static_cast<int32_t>(b->get_onClick()->GetCallList().GetRuntimeCalls().size()); }
};

// Level 1 lists warden, caller, warden, golem. The first warden opens the threshold entry, caller
// opens the summoner entry, the second warden raises threshold to 2, and golem adds nothing,
// giving threshold 2 and summoner 1. Level 2 keeps only caller, since kind 7 has no feature and
// "nowhere" has no prototype.
TEST_F(ModeFeaturePanelWorld, ALevelsFeaturesAreItsCharactersSpecialAbilitiesEachOnceWithTheirCount)
{
    struct Case
    {
        int32_t level;
        std::vector<std::pair<std::string, int32_t>> entries;   // name key, count
    };
    const Case cases[] = {
        {0, {}},
        {1, {{"mode.feature.threshold", 2}, {"mode.feature.summoner", 1}}},   // in the order met
        {2, {{"mode.feature.summoner", 1}}},
        {3, {}},           // past the table
        {-1, {}},
        {INT_MAX, {}},
    };
    ModeFeaturePanelModel model;
    // No run is passed, because BuildFeatureEntries takes the level as an argument instead of
    // reading it from a run.
    const ModeFeaturePanelBuilder builder(model, &player, nullptr, table, prototypes.get());
    for (const Case& c : cases)
    {
        const std::vector<FeatureEntry> got = builder.BuildFeatureEntries(c.level);
        // This must be an ASSERT: the loop below indexes the expected entries by the size of the
        // result, and would read past their end if the result were longer.
        ASSERT_EQ(got.size(), c.entries.size()) << c.level;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].nameKey, c.entries[i].first) << c.level;
            EXPECT_EQ(got[i].value, c.entries[i].second) << c.level;
            EXPECT_EQ(got[i].descriptionKey, c.entries[i].first + ".about") << c.level;
        }
    }
    // Levels are counted from 0 but shown from 1, so level 0 reads "1". For INT_MAX the shown
    // number is 2147483648, which doesn't fit in 32 bits, so the addition has to be done in a
    // wider type.
    EXPECT_EQ(ModeFeaturePanelBuilder::FormatLevelTitle(0), ToUpperInvariant(MenuHelper::Replace(LocalizedText::Get(ModeFeaturePanelBuilder::kTitleKey), "$level$", "1")));
    // The shown level of the last index does not wrap round.
    EXPECT_EQ(ModeFeaturePanelBuilder::FormatLevelTitle(INT_MAX),
              ToUpperInvariant(MenuHelper::Replace(LocalizedText::Get(ModeFeaturePanelBuilder::kTitleKey), "$level$", "2147483648")));
    // The kind is passed as text. A kind without a feature, or an empty text, gives no entry even
    // with a count of 1.
    EXPECT_FALSE(ModeFeaturePanelBuilder::CreateFeatureEntry("7", 1));
    EXPECT_FALSE(ModeFeaturePanelBuilder::CreateFeatureEntry("", 1));
}

TEST_F(ModeFeaturePanelWorld, AnOptionShowsItsEntryReportsItsButtonOnlyToHandlersAndLetsGoOnDispose)
{
    Ref<OrvanEngine::GameObject> root = OrvanEngine::New<OrvanEngine::GameObject>("Root");
    root->AddComponent<OrvanEngine::RectTransform>();
    const Ref<ModeFeatureOptionView> view = Option(root);
    // The last member, 3, is the count that the view shows as its value; the first two are text
    // keys, which the option resolves through LocalizedText.
    auto option = std::make_unique<ModeFeatureOption>(FeatureEntry{"mode.feature.summoner", "mode.feature.summoner.about", "MainSheet", "x", 3}, view);
    EXPECT_EQ(view->get_Value(), "3");
    EXPECT_EQ(view->get_Label(), LocalizedText::Get("mode.feature.summoner"));
    EXPECT_EQ(option->Description(), LocalizedText::Get("mode.feature.summoner.about"));
    view->Button->get_onClick()->Invoke();   // no handler: nothing
    std::vector<ModeFeatureOption*> clicked;
    // The handler receives the option itself, so a listener serving several options can tell which
    // one was clicked. It captures the list by reference, so the list must outlive any click that
    // reaches it.
    option->add_Clicked(ModeFeatureOption::ClickedHandler::Lambda([&](ModeFeatureOption* o) { clicked.push_back(o); }));
    view->Button->get_onClick()->Invoke();
    EXPECT_EQ(clicked, std::vector<ModeFeatureOption*>{option.get()});
    option->Dispose();
    // The view and its button outlive the option's binding, so this click still fires. The list
    // staying at one entry shows that Dispose removed the link.
    view->Button->get_onClick()->Invoke();
    EXPECT_EQ(clicked.size(), 1u) << "after Dispose the button no longer reaches the option";
    EXPECT_EQ(Listeners(view->Button), 0);
    // Released here, while the list its handler refers to is still alive. Locals are destroyed in
    // reverse order, so the list would otherwise go before the option.
    option.reset();
}

TEST_F(ModeFeaturePanelWorld, TheBindingRefreshesOnTheViewsEventsAndTakesAwayExactlyItsListeners)
{
    auto run = std::make_shared<ModeRun>(table);
    // The run's row is the level the panel shows. The test changes it between events to see
    // whether a refresh reads it again.
    run->row = 1;
    ModeFeaturePanelModel model;
    ModeFeaturePanelBuilder builder(model, &player, run, table, prototypes.get());
    const Ref<ModeFeaturePanelView> view = View();
    std::vector<int32_t> before;
    // Counted before binding instead of assumed to be zero, so listeners already on the view's
    // buttons are not blamed on the panel.
    for (const auto& b : {view->RefA, view->RefB, view->RefC, view->RefD, view->Slot0->Button})
        before.push_back(Listeners(b));
    {
        // The inner scope is what unbinds: the panel is destroyed at its closing brace, with no
        // explicit call, and the counts after it check that destruction.
        ModeFeaturePanel panel(model, builder, 79);
        ASSERT_TRUE(panel.Bind(view));
        // Row 1 gives two entries, threshold with 2 and summoner with 1, so the first option's
        // value reads "2".
        view->RaiseThirdEvent();
        EXPECT_EQ(view->get_Title(), ModeFeaturePanelBuilder::FormatLevelTitle(1));
        EXPECT_EQ(view->get_EntryCount(), 2);
        ASSERT_EQ(panel.get_Options().size(), 2u);
        EXPECT_EQ(panel.get_Options()[0]->get_View()->get_Value(), "2");
        // A player without an active hero: every slot hidden.
        for (int32_t k = 0; k < ModeFeaturePanelView::kSlots; ++k)
            EXPECT_FALSE(view->GetSlotView(k)->get_gameObject()->get_activeSelf()) << k;
        // The level moves on: the first event refreshes too, and an option's view past the entries is hidden.
        run->row = 2;
        // Row 2 has one entry, so the first option view is reused and the second is hidden, not
        // destroyed. This is the second refresh, which is why the listener count that follows
        // would reach 2 if a refresh added without removing.
        view->RaiseFirstEvent(AnyObject());
        EXPECT_EQ(view->get_EntryCount(), 1);
        EXPECT_FALSE(view->GetEntryView(1)->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Listeners(view->GetEntryView(0)->Button), 1) << "one listener an option, whatever the refreshes";
        EXPECT_EQ(Listeners(view->RefA), before[0] + 1);
        EXPECT_EQ(Listeners(view->RefC), before[2] + 1);
    }
    std::vector<int32_t> after;
    for (const auto& b : {view->RefA, view->RefB, view->RefC, view->RefD, view->Slot0->Button})
        after.push_back(Listeners(b));
    // Whole lists are compared, so both a listener left behind and one removed that the panel
    // never added would fail.
    EXPECT_EQ(after, before);
    EXPECT_EQ(Listeners(view->GetEntryView(0)->Button), 0);
    // Unbound, the view's events reach nothing.
    const std::string title = view->get_Title();
    // Row 0 has a different level number from the row 2 last shown, so a refresh that still got
    // through would build its title from another level.
    run->row = 0;
    view->RaiseThirdEvent();
    EXPECT_EQ(view->get_Title(), title);
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
// The HUD's mode button: shown exactly while the mode's run is on (one line per change), and its tap opens
// window 27 with content 79 only with a run on, the menus free and that window not on top already.
TEST_F(ModeFeaturePanelWorld, TheHudsModeButtonShowsWhileARunIsOnAndItsTapOpensThePanelOnlyThenAndWithTheMenusFree)
{
    // One capture spans the whole test, so the line counts below are running totals and not per
    // step.
    ScriptLogCapture log;
    const Ref<MenuManager> manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<MenuManager>();
    Ui::ServiceRegistry::set_MenuManager(manager);
    Ref<MenuDirectory> directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<MenuDirectory>();
    // The content is registered under the opener's content number and the stub window under its
    // window number. Both must be in place before Open is expected to succeed.
    directory->AddContent(ModeFeaturePanelOpener::kContent, View()->get_gameObject());
    Ui::ServiceRegistry::set_MenuDirectory(directory);
    manager->AddMenu(StubWindow::Build(ModeFeaturePanelOpener::kWindow, true, true));
    auto controller = std::make_shared<ModeController>();
    Mode::ServiceRegistry::set_Controller(controller);

    Ref<OrvanEngine::GameObject> hud = OrvanEngine::New<OrvanEngine::GameObject>("Progress");
    Ref<ModeFeaturePanelOpener> opener = hud->AddComponent<ModeFeaturePanelOpener>();
    opener->Shown = OrvanEngine::New<OrvanEngine::GameObject>("ModeButton");
    // Starts hidden to match a run that is off, so the first step is no change and logs nothing.
    opener->Shown->SetActive(false);
    const auto shownLines = [&] { return MessagesWith(log, "the HUD's mode button is").size(); };
    struct Step
    {
        bool on;
        bool shown;
        size_t lines;
    };
    // Only a change adds a line. Off from the start gives 0, on gives 1, on again stays at 1, off
    // gives 2 and on gives 3.
    for (const Step& s : {Step{false, false, 0}, Step{true, true, 1}, Step{true, true, 1}, Step{false, false, 2}, Step{true, true, 3}})
    {
        controller->SetActive(s.on);
        // Update is called directly, so each step is exactly one pass of the opener.
        opener->Update();
        EXPECT_EQ(opener->Shown->get_activeSelf(), s.shown) << "run " << (s.on ? "on" : "off");
        EXPECT_EQ(shownLines(), s.lines);
    }

    // Update isn't called after this, so the button is still showing from the last step. Open must
    // therefore check the run itself and not rely on the button being hidden.
    controller->SetActive(false);
    EXPECT_FALSE(ModeFeaturePanelOpener::Open()) << "no run";
    EXPECT_EQ(MessagesWith(log, "tapped with no mode run on").size(), 1u);
    EXPECT_FALSE(manager->get_IsBusy());
    controller->SetActive(true);
    ASSERT_TRUE(ModeFeaturePanelOpener::Open());
    // Opening takes several frames, during which the manager is busy. The limit of 400 turns an
    // opening that never finishes into a failed check below instead of an endless loop.
    for (int i = 0; i < 400 && manager->get_IsBusy(); ++i)
        Frame();
    EXPECT_EQ(manager->GetTopMenuId(), ModeFeaturePanelOpener::kWindow);
    EXPECT_FALSE(ModeFeaturePanelOpener::Open()) << "the panel's window is on top already";
    // The count is still one after the second call, so a refused tap doesn't log an opening.
    EXPECT_EQ(MessagesWith(log, "the mode button opens window 27 with content 79").size(), 1u);
    // These registrations are static and would outlast the objects made here, so they are cleared
    // before the test's references go.
    Mode::ServiceRegistry::set_Controller(nullptr);
    Ui::ServiceRegistry::set_MenuDirectory(nullptr);
    Ui::ServiceRegistry::set_MenuManager(nullptr);
}
} // namespace
} // namespace Game::test
