// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// Window 27 opened with the detail popup (content 76) holding all nine sections and
// ten table rows, through the menu manager until it is idle (the popup's grow, fade
// and row fades included), and closed again; against the same content object copied
// and its ten rows copied from the row template, the same texts set on them directly,
// then destroyed. One run, in the game's headless test world (frames driven by its
// frame driver, 0.02 s each).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Hud/MainScreen/HeaderMenu.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Menus/StubMenus.h"
#include "Game/Tests/GameTestWorld.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/UIFacingBindings.h"
#include "UILibrary/Core/UIScriptClasses.h"
#include "bench/BenchPair.h"

namespace
{
using OrvanEngine::Ref;
constexpr int kRows = 10;

// The world is a test fixture used outside a test runner: the empty TestBody makes it
// instantiable, and the scene calls SetUp and TearDown itself.
struct HeaderBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

// The RectTransform is added before the transform is read for parenting. The name becomes part of
// the path by which SetBenchText finds the object in a copy, so renaming a part means changing its
// path in the reference too.
Ref<OrvanEngine::GameObject> HeaderBenchPart(const std::string& name, const Ref<OrvanEngine::GameObject>& parent)
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
    go->AddComponent<OrvanEngine::RectTransform>();
    go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}
Ref<OrvanEngine::UI::Text> HeaderBenchLabel(const std::string& name, const Ref<OrvanEngine::GameObject>& parent)
{
    return HeaderBenchPart(name, parent)->AddComponent<OrvanEngine::UI::Text>();
}
Ref<OrvanEngine::UI::Image> HeaderBenchIcon(const std::string& name, const Ref<OrvanEngine::GameObject>& parent)
{
    return HeaderBenchPart(name, parent)->AddComponent<OrvanEngine::UI::Image>();
}

// Builds the popup's content by hand, registers the menu services and holds the input shown. The
// constructor does all of it, so none of this work falls into the measured part.
struct HeaderBenchScene
{
    HeaderBenchWorld world;
    Ref<Game::MenuManager> manager;
    Ref<Game::HeaderMenu> menu;
    Ref<OrvanEngine::GameObject> content;
    Ref<Game::HeaderMenu::InputParameters> parameters;

    HeaderBenchScene()
    {
        // Thread and static initialisation must happen once per process, while a scene is built on
        // each call of the benchmark function.
        static const bool started = [] {
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        world.SetUp();
        // Bindings and script classes are registered before the first UI component is created
        // below.
        OrvanEngine::scripttest::EnsureUIFacingBindings();
        OrvanEngine::UI::RegisterUIScriptClasses();
        // The real frame time the popup's tweens and fades advance by: the test clock's step.
        Game::test::TestDevice::UnscaledDeltaTime() = 0.02f;
        content = OrvanEngine::New<OrvanEngine::GameObject>("Content76");
        content->AddComponent<OrvanEngine::RectTransform>();
        // The object is inactive before the menu component is added and stays so while its fields
        // are filled.
        content->SetActive(false);
        // m refers to the component that menu keeps alive; the assignments below wire its fields
        // to the parts as they are made.
        Game::HeaderMenu& m = *(menu = content->AddComponent<Game::HeaderMenu>());
        Ref<OrvanEngine::GameObject> panel = HeaderBenchPart("Panel", content);
        panel->AddComponent<OrvanEngine::CanvasGroup>();
        m.Fader = panel->AddComponent<Game::CanvasFader>();
        m.Panel = panel->AddComponent<Game::TweenSequencer>();
        m.HeaderObject = HeaderBenchPart("Header", panel);
        m.HeaderTitle = HeaderBenchLabel("Title", m.HeaderObject);
        m.IconObject = HeaderBenchPart("Icon", panel);
        m.IconImage = HeaderBenchIcon("Image", m.IconObject);
        m.IconTitle = HeaderBenchLabel("Title", m.IconObject);
        m.IconTimer = HeaderBenchLabel("Timer", m.IconObject);
        m.IconText = HeaderBenchLabel("Text", m.IconObject);
        m.TableObject = HeaderBenchPart("Table", panel);
        m.TableTitle = HeaderBenchLabel("Title", m.TableObject);
        m.TableSubtitle = HeaderBenchLabel("Subtitle", m.TableObject);
        m.TableText = HeaderBenchLabel("Text", m.TableObject);
        Ref<OrvanEngine::GameObject> rows = HeaderBenchPart("Rows", m.TableObject);
        m.RowParent = rows->get_transform().As<OrvanEngine::RectTransform>();
        // The template is itself a child of Rows, at index 0. The reference fetches it from there
        // and counts it in its final check.
        Ref<OrvanEngine::GameObject> row = HeaderBenchPart("Row", rows);
        Ref<Game::HeaderMenuRow> templateRow = row->AddComponent<Game::HeaderMenuRow>();
        templateRow->Group = row->AddComponent<OrvanEngine::CanvasGroup>();
        templateRow->Background = row->AddComponent<OrvanEngine::UI::Image>();
        templateRow->Icon = HeaderBenchIcon("Icon", row);
        templateRow->Label = HeaderBenchLabel("Label", row);
        templateRow->Value = HeaderBenchLabel("Value", row);
        m.RowPrefab = templateRow;
        m.ProgressObject = HeaderBenchPart("Progress", panel);
        m.ProgressTitle = HeaderBenchLabel("Title", m.ProgressObject);
        m.ProgressText = HeaderBenchLabel("Text", m.ProgressObject);
        m.ProgressValue = HeaderBenchLabel("Value", m.ProgressObject);
        m.BarObject = HeaderBenchPart("Bar", m.ProgressObject);
        // A child of Progress, not of Bar, hence the path Panel/Progress/BarText in the reference.
        m.BarText = HeaderBenchLabel("BarText", m.ProgressObject);
        m.TextObject = HeaderBenchPart("Text", panel);
        m.TextText = HeaderBenchLabel("Body", m.TextObject);
        m.StatsObject = HeaderBenchPart("Stats", panel);
        m.StatsTitle = HeaderBenchLabel("Title", m.StatsObject);
        m.StatsAlternative = HeaderBenchLabel("Alternative", m.StatsObject);
        m.StatsTitleLine = HeaderBenchPart("Line", m.StatsObject);
        m.StatIcon0 = HeaderBenchIcon("Icon0", m.StatsObject);
        m.StatIcon1 = HeaderBenchIcon("Icon1", m.StatsObject);
        m.StatIcon2 = HeaderBenchIcon("Icon2", m.StatsObject);
        m.StatValue0 = HeaderBenchLabel("Value0", m.StatsObject);
        m.StatValue1 = HeaderBenchLabel("Value1", m.StatsObject);
        m.StatValue2 = HeaderBenchLabel("Value2", m.StatsObject);
        m.BadgeObject = HeaderBenchPart("Badge", panel);
        m.BadgeTitle = HeaderBenchLabel("Title", m.BadgeObject);
        m.BadgeText = HeaderBenchLabel("Text", m.BadgeObject);
        m.BadgeIcon = HeaderBenchIcon("Icon", m.BadgeObject);
        m.BadgeValue = HeaderBenchLabel("Value", m.BadgeObject);
        m.ListObject = HeaderBenchPart("List", panel);
        m.ListTitle = HeaderBenchLabel("Title", m.ListObject);
        m.ListIcon0 = HeaderBenchIcon("Icon0", m.ListObject);
        m.ListIcon1 = HeaderBenchIcon("Icon1", m.ListObject);
        m.ListIcon2 = HeaderBenchIcon("Icon2", m.ListObject);
        m.ListIcon3 = HeaderBenchIcon("Icon3", m.ListObject);
        m.ButtonObject = HeaderBenchPart("Button", panel);
        m.ButtonLabel = HeaderBenchLabel("Label", m.ButtonObject);

        Ref<Game::MenuDirectory> directory = OrvanEngine::New<OrvanEngine::GameObject>("Directory")->AddComponent<Game::MenuDirectory>();
        // The directory and the manager are published through the registry, a global that outlives
        // this scene, so the destructor has to clear both again.
        Game::Ui::ServiceRegistry::set_MenuDirectory(directory);
        // The content is filed under kMenuId and the stub window below is added under kWindowId;
        // OpenMenu is given both ids to bring them together.
        directory->AddContent(Game::HeaderMenu::kMenuId, content);
        manager = OrvanEngine::New<OrvanEngine::GameObject>("Menus")->AddComponent<Game::MenuManager>();
        Game::Ui::ServiceRegistry::set_MenuManager(manager);
        manager->AddMenu(Game::StubWindow::Build(Game::HeaderMenu::kWindowId, true, true));

        using H = Game::HeaderMenu;
        parameters = OrvanEngine::New<H::InputParameters>();
        parameters->Header = H::HeaderSection{"DETAILS"};
        // The reference formats its timer text from this number less one, 7199.
        parameters->Icon = H::IconSection{nullptr, "A title", "A text", 7200};
        parameters->Table = H::TableSection{"Ranks", "1,250", "Reached 3 of 9", {}};
        // Ten rows with falling values: 1000, 990 and so on down to 910.
        for (int i = 0; i < kRows; ++i)
            parameters->Table->Rows.push_back({"Player " + std::to_string(i), std::to_string(1000 - i * 10), {1, 1, 1, 1}, nullptr});
        parameters->Progress = H::ProgressSection{"TIER", "Bronze", 5, "5 pts", true, 20, 30, 100, nullptr};
        parameters->Text = H::TextSection{"The name"};
        // Three entries, one for each icon and value pair wired above; the reference reads indices
        // 0 to 2 directly, so fewer would put it out of range.
        parameters->Stats = H::StatsSection{"Gains", "", {{nullptr, "120", nullptr}, {nullptr, "3", nullptr}, {nullptr, "2", nullptr}}};
        parameters->Badge = H::BadgeSection{"Badge", "Text", {nullptr, "9", nullptr}};
        // Two entries for four icon slots, so the section is only partly filled.
        parameters->List = H::ListSection{"Perks", {{nullptr, "a"}, {nullptr, "b"}}};
        parameters->Button = H::ButtonSection{"ok", nullptr};
        // One frame passes before anything is measured, so work the new objects do in their first
        // frame is not charged to the first opening.
        Game::test::GameWorld::Frame();
    }
    ~HeaderBenchScene()
    {
        // The registry lets go of the manager and the directory before the world they live in is
        // torn down.
        Game::Ui::ServiceRegistry::set_MenuManager(nullptr);
        Game::Ui::ServiceRegistry::set_MenuDirectory(nullptr);
        world.TearDown();
    }
    // Steps frames while the manager is busy and returns how many it took, 0 if it was idle
    // already. The cap of 400 frames, 8 s at 0.02 s each, keeps a transition that does not end
    // from hanging the run; a result of 400 can therefore mean the manager is still busy.
    int UntilIdle()
    {
        int frames = 0;
        for (; frames < 400 && manager->get_IsBusy(); ++frames)
            Game::test::GameWorld::Frame();
        return frames;
    }
};

// Finds a part by its path below root and sets its text. A path that leads nowhere, or to an
// object without a Text, sets nothing and reports nothing, so the paths must follow the hierarchy
// the scene builds.
void SetBenchText(const Ref<OrvanEngine::GameObject>& root, const char* path, const std::string& text)
{
    const Ref<OrvanEngine::Transform> t = root->get_transform()->Find(OrvanEngine::String::New(path));
    if (t)
        if (const Ref<OrvanEngine::UI::Text> label = t->get_gameObject()->GetComponent<OrvanEngine::UI::Text>())
            label->set_text(OrvanEngine::String::New(text));
}

void DetailPopupOpenCloseAgainstACopyWithItsTexts(benchmark::State& state)
{
    HeaderBenchScene s;
    bool ok = true;
    int openFrames = 0;
    // Both sides take their texts from the same parameters object, which the scene keeps alive.
    const Game::HeaderMenu::InputParameters& p = *s.parameters;
    // One round is a complete open and close against one copy, fill and destroy.
    benchpair::RunPair(
        state, 1,
        [&] {
            s.manager->OpenMenu(Game::HeaderMenu::kWindowId, Game::HeaderMenu::kMenuId, s.parameters);
            // Overwritten each round, so the counter reported at the end is that of the last
            // opening.
            openFrames = s.UntilIdle();
            // Checked while the popup is open: its window is on top and all ten rows exist. ok is
            // only ever and-ed, so one failed round marks the whole run.
            ok = ok && s.manager->GetTopMenuId() == Game::HeaderMenu::kWindowId && s.menu->get_Rows().size() == static_cast<size_t>(kRows);
            s.manager->CloseMenu(true);
            // Closing must also run to its end, or the next round would open the menu while the
            // manager is still busy.
            s.UntilIdle();
            ok = ok && s.manager->GetTopMenuId() == 0;
        },
        [&] {
            const Ref<OrvanEngine::GameObject> copy = Game::CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(Ref<OrvanEngine::Object>(s.content.Get())));
            // The content was built inactive, so the copy is switched on explicitly, whatever
            // state it was copied in.
            copy->SetActive(true);
            SetBenchText(copy, "Panel/Header/Title", p.Header->Title);
            SetBenchText(copy, "Panel/Icon/Title", p.Icon->Title);
            SetBenchText(copy, "Panel/Icon/Text", p.Icon->Text);
            // Timer and bar texts are formatted by HeaderMenu's own functions, so the reference
            // pays for building these strings as well as for setting them.
            SetBenchText(copy, "Panel/Icon/Timer", Game::HeaderMenu::TimerText(p.Icon->RemainingSeconds - 1));
            SetBenchText(copy, "Panel/Table/Title", p.Table->Title);
            SetBenchText(copy, "Panel/Table/Subtitle", p.Table->Subtitle);
            SetBenchText(copy, "Panel/Table/Text", p.Table->Text);
            const Ref<OrvanEngine::Transform> rows = copy->get_transform()->Find(OrvanEngine::String::New("Panel/Table/Rows"));
            // Taken once, before rows are added, while the template is at index 0.
            const Ref<OrvanEngine::GameObject> templateRow = rows->GetChild(0)->get_gameObject();
            for (const Game::HeaderMenuRow::Data& r : p.Table->Rows)
            {
                // Each row is created directly under the copy's Rows, so destroying the copy
                // removes it too.
                const Ref<OrvanEngine::GameObject> made =
                    Game::CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(Ref<OrvanEngine::Object>(templateRow.Get()), rows, false));
                SetBenchText(made, "Label", r.Label);
                SetBenchText(made, "Value", r.Value);
            }
            SetBenchText(copy, "Panel/Progress/Title", p.Progress->Title);
            SetBenchText(copy, "Panel/Progress/Text", p.Progress->Text);
            SetBenchText(copy, "Panel/Progress/Value", p.Progress->ValueText);
            SetBenchText(copy, "Panel/Progress/BarText", Game::HeaderMenu::BarTextOf(p.Progress->Current, p.Progress->Added, p.Progress->Maximum));
            SetBenchText(copy, "Panel/Text/Body", p.Text->Text);
            SetBenchText(copy, "Panel/Stats/Title", p.Stats->Title);
            SetBenchText(copy, "Panel/Stats/Value0", p.Stats->Rows[0].Value);
            SetBenchText(copy, "Panel/Stats/Value1", p.Stats->Rows[1].Value);
            SetBenchText(copy, "Panel/Stats/Value2", p.Stats->Rows[2].Value);
            SetBenchText(copy, "Panel/Badge/Title", p.Badge->Title);
            SetBenchText(copy, "Panel/Badge/Text", p.Badge->Text);
            SetBenchText(copy, "Panel/Badge/Value", p.Badge->Row.Value);
            SetBenchText(copy, "Panel/List/Title", p.List->Title);
            SetBenchText(copy, "Panel/Button/Label", "OK");
            // The template plus ten rows makes 11. This holds only if the content had nothing but
            // the template under Rows when it was copied, so rows left over from an earlier
            // opening would show up here.
            ok = ok && rows->get_childCount() == kRows + 1;
            // Destruction is part of the measured work, and being immediate it keeps copies from
            // piling up from round to round.
            OrvanEngine::Object::DestroyImmediate(copy);
        });
    state.counters["open_frames"] = openFrames;
    // Reported after the pair has run, so a failed check marks the result as an error instead of
    // leaving a time for work that was not done.
    if (!ok)
        state.SkipWithError("the manager did not open the popup with its rows and close it, or the copy lacked its rows");
}
BENCHMARK(DetailPopupOpenCloseAgainstACopyWithItsTexts)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
