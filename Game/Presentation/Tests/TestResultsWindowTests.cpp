// The scene test run's report window: what it counts, lists and draws, and its
// quit button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Presentation/DevTools/TestResultsWindow.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Testing/SceneTestCase.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/GUIFacingWorld.h"
#include "ScriptApi/Tests/TestInternalCalls.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::scripttest::GUIFacingDraw;

// The window that ReportHost paints, or null for none. It does not own the window: the tests point
// it at the fixture's member or at a local, so it has to be cleared before that object goes away.
TestResultsWindow* g_DrawnWindow = nullptr;
int g_CursorShown = 0;
int g_Quits = 0;
// Counts only calls that show the cursor; a call with false leaves the count as it was.
void CountCursor(bool visible) { g_CursorShown += visible ? 1 : 0; }
void CountQuit() { ++g_Quits; }

// Draws the window under test from its OnGUI, as the runner does.
class ReportHost : public OrvanEngine::MonoBehaviour
{
public:
    // Registered by name in SetUp so that a GUI pass can reach it. The component gets no window of
    // its own and reads the global at each call, which lets a test swap windows without making a
    // new host.
    void OnGUI()
    {
        if (g_DrawnWindow)
            g_DrawnWindow->Draw();
    }
};

// Gives each test an empty window, counters at zero and both static hooks of TestResultsWindow
// pointed at the counting functions. Whatever Result makes is kept here, so a test need not clean
// up after itself.
struct ResultsWindowWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        // SetUp runs for each test but the script image outlives them, so this static flag limits
        // the registration to once a process.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("TestResultsWindowTest.dll");
            img.Class<ReportHost>("Game.Test", "ReportHost").Base<OrvanEngine::MonoBehaviour>().Method("OnGUI", &ReportHost::OnGUI);
        }
        g_CursorShown = 0;
        g_Quits = 0;
        // The hooks are static, shared by every window, so windows a test makes locally report to
        // the same counters. TearDown sets them back to null so that no later test calls into
        // these functions.
        TestResultsWindow::showCursor = &CountCursor;
        TestResultsWindow::quit = &CountQuit;
    }
    void TearDown() override
    {
        g_DrawnWindow = nullptr;
        // Results are let go before the objects they were built on: first the window's content,
        // then the fixture's own list, and only then the game objects, last made first.
        window = TestResultsWindow();
        results.clear();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            OrvanEngine::Object::DestroyImmediate(*it);
        objects.clear();
        TestResultsWindow::showCursor = nullptr;
        TestResultsWindow::quit = nullptr;
        GameWorld::TearDown();
    }
    // Each result is built on a real SceneTestCase component, so it needs a game object of its
    // own, which goes into the objects list for TearDown to destroy. The result starts with the
    // given kind and messages, as if the case had already run.
    TestResultPtr Result(const char* name, TestResultKind kind, const char* messages = "")
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        objects.push_back(Ref<OrvanEngine::Object>(go.Get()));
        auto r = std::make_shared<TestCaseResult>(go->AddComponent<SceneTestCase>());
        r->kind = kind;
        r->messages = messages;
        results.push_back(r);
        return r;
    }
    std::vector<std::string> Drawn()
    {
        std::vector<std::string> texts;
        for (const GUIFacingDraw& d : OrvanEngine::scripttest::GUIFacingRepaint())
            texts.push_back(d.style + ":" + d.text);
        return texts;
    }
    // Returns the first draw with exactly this text, or null. The pointer leads into the caller's
    // vector, so keep that vector in a local for as long as the pointer is used; a temporary
    // passed here would leave it dangling.
    const GUIFacingDraw* DrawnWithText(const std::vector<GUIFacingDraw>& draws, const std::string& text)
    {
        for (const GUIFacingDraw& d : draws)
            if (d.text == text)
                return &d;
        return nullptr;
    }
    TestResultsWindow window;
    std::vector<TestResultPtr> results;
    std::vector<Ref<OrvanEngine::Object>> objects;
};

TEST_F(ResultsWindowWorld, CountsOnlyRunResultsThatDidNotSucceed)
{
    struct Row
    {
        TestResultKind kind;
        int counted;
    };
    const Row rows[] = {{TestResultKind::CheckFailed, 1}, {TestResultKind::TimedOut, 1}, {TestResultKind::ErrorRaised, 1},
                        {TestResultKind::Skipped, 1},     {TestResultKind::Passed, 0},   {TestResultKind::Pending, 0}};
    for (const Row& row : rows)
    {
        // A new window for each row, so that the counts of earlier rows do not add up.
        TestResultsWindow one;
        one.Add("Scene", Result("t", row.kind));
        EXPECT_EQ(one.get_FailureCount(), row.counted) << TestResultKindName(row.kind);
        EXPECT_EQ(one.HeadlineText(), "Failed tests: 1") << "every added result is in the headline's sum";
    }
    window.Add("A", Result("a", TestResultKind::CheckFailed));
    window.Add("B", Result("b", TestResultKind::Passed));
    window.Add("A", Result("c", TestResultKind::TimedOut));
    // A null result changes nothing: group A still has its two entries, and the headline's 3
    // stands for a, b and c, while the failure count of 2 leaves out b, which passed.
    window.Add("A", nullptr);
    ASSERT_EQ(window.Groups().size(), 2u) << "one list a group key, in the order the keys came";
    EXPECT_EQ(window.Groups()[0].first, "A");
    EXPECT_EQ(window.Groups()[0].second.size(), 2u);
    EXPECT_EQ(window.get_FailureCount(), 2);
    EXPECT_EQ(window.HeadlineText(), "Failed tests: 3");
}

TEST_F(ResultsWindowWorld, TheReportListsEachGroupAndItsUnsuccessfulResultsWithTheirMessages)
{
    window.Add("Arena", Result("Fails by a check", TestResultKind::CheckFailed, "Game.IntComparison failed\n"));
    window.Add("Arena", Result("Passes", TestResultKind::Passed));
    window.Add("Arena", Result("Times out", TestResultKind::TimedOut));
    window.Add("Cellar", Result("Also passes", TestResultKind::Passed));
    // Each entry is the name line, the messages and one more newline. The first message ends in
    // its own newline, so a blank line follows it; with no messages, the name line is followed
    // directly by the blank one.
    EXPECT_EQ(window.ReportText(), "Scene Arena:\n"
                                   "Fails by a check - failed: True\nGame.IntComparison failed\n\n"
                                   "Times out - failed: True\n\n"
                                   "Scene Cellar:\n")
        << "a group whose results all succeeded still shows its line";
}

TEST_F(ResultsWindowWorld, DrawsNothingUntilShownThenTheHeadlineReportAndQuitButton)
{
    OrvanEngine::scripttest::InstallGUIFacingWorld();
    // A desktop platform, as the player's: the report's text area asks which.
    const OrvanEngine::scripttest::ScopedStandIn desktop("OrvanEngine.Application::get_platform", +[]() -> int32_t { return 13; });
    Ref<OrvanEngine::GameObject> host = OrvanEngine::New<OrvanEngine::GameObject>("Report");
    objects.push_back(Ref<OrvanEngine::Object>(host.Get()));
    host->AddComponent<ReportHost>();
    // Set before the first repaint, so that the empty result below comes from the window being
    // hidden and not from the host having nothing to draw.
    g_DrawnWindow = &window;
    window.Add("Arena", Result("Fails by a check", TestResultKind::CheckFailed, "bad"));
    EXPECT_TRUE(Drawn().empty()) << "hidden until the run is over";
    EXPECT_EQ(g_CursorShown, 0);

    window.Show();
    EXPECT_TRUE(window.IsVisible());
    EXPECT_EQ(g_CursorShown, 1) << "showing the report shows the cursor";
    // Kept to the end of the test, since headline and quit point into it.
    const std::vector<GUIFacingDraw> draws = OrvanEngine::scripttest::GUIFacingRepaint();
    const GUIFacingDraw* headline = DrawnWithText(draws, "Failed tests: 1");
    ASSERT_NE(headline, nullptr);
    EXPECT_EQ(headline->fontSize, 32);
    EXPECT_EQ(headline->textColor, OrvanEngine::Color::get_red());
    ASSERT_NE(DrawnWithText(draws, window.ReportText()), nullptr) << "the report in its text area";
    const GUIFacingDraw* quit = DrawnWithText(draws, "Quit");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->style, "button");

    // A click on the button quits; a click beside it does not.
    const OrvanEngine::Vector2 beside(quit->screen.x + quit->screen.width + 40, quit->screen.y + quit->screen.height / 2);
    // A click is sent as a press and a release at the same point. This one lies 40 to the right of
    // the button's edge at its middle height, so only the horizontal distance makes it miss.
    OrvanEngine::scripttest::GUIFacingPointer(OrvanEngine::EventType::MouseDown, beside);
    OrvanEngine::scripttest::GUIFacingPointer(OrvanEngine::EventType::MouseUp, beside);
    EXPECT_EQ(g_Quits, 0);
    const OrvanEngine::Vector2 on(quit->screen.x + quit->screen.width / 2, quit->screen.y + quit->screen.height / 2);
    OrvanEngine::scripttest::GUIFacingPointer(OrvanEngine::EventType::MouseDown, on);
    OrvanEngine::scripttest::GUIFacingPointer(OrvanEngine::EventType::MouseUp, on);
    EXPECT_EQ(g_Quits, 1);

    // With no problems the green all-passed line, 600 wide.
    TestResultsWindow passed;
    passed.Show();
    g_DrawnWindow = &passed;
    const std::vector<GUIFacingDraw> clean = OrvanEngine::scripttest::GUIFacingRepaint();
    const GUIFacingDraw* allPassed = DrawnWithText(clean, "All tests passed");
    ASSERT_NE(allPassed, nullptr);
    EXPECT_EQ(allPassed->fontSize, 48);
    EXPECT_EQ(allPassed->textColor, OrvanEngine::Color::get_green());
    EXPECT_EQ(allPassed->screen.width, 600.0f);
    EXPECT_EQ(DrawnWithText(clean, "Failed tests: 1"), nullptr);
    // The local window is destroyed when the test body ends, before TearDown runs, so the global
    // is cleared here already.
    g_DrawnWindow = nullptr;
}
} // namespace
} // namespace Game::test
