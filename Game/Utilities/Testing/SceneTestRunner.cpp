/*
 * Drives the scene's tests from frame to frame and turns log output, check components and time
 * into one verdict per test. Awake and Start prepare the tests, Initialize flattens them to leaves
 * with one result each and builds the tree, and Update then starts the coroutine that calls Step.
 * Step and the log callback HandleLog share testState, messages and stackTrace: HandleLog writes
 * them whenever a log line arrives, and Step collects the verdict on its next call. Initialize
 * must come before the first Step, because the tree is made there. The scene counter and the
 * results window are static and so carry over from one scene's runner to the next.
 */
#include "Game/Utilities/Testing/SceneTestRunner.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Utilities/Testing/TestClock.h"
#include "Game/Base/Text.h"
#include "ScriptApi/GUI.h"
#include "Game/Utilities/Testing/CheckComponent.h"
#include "Game/Utilities/Testing/TestReport.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/SceneManager.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypeOf.h"
#include "ScriptApi/TypedLookups.h"

namespace Game
{
using OrvanEngine::Ref;

namespace
{
std::string ActiveSceneName() { return OrvanEngine::ToUTF8(OrvanEngine::SceneManagement::SceneManager::GetActiveScene().get_name()); }

// Reduces a scene path to the bare name that FinishRun loads: "Scenes/v1.2/Cave.unity" becomes
// "Cave". The dot is looked for only after the last slash or backslash, so dots in folder names do
// no harm, and a name without an extension stays whole.
std::string RunnerSceneNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// What a test's own failure line ends with: " (test: NAME)".
std::string TestSuffix(const std::string& name) { return std::string(TestReport::kTestOpening) + name + TestReport::kTestClosing; }
} // namespace

// ---- Runner ------------------------------------------------------------------

TestResultsWindow& SceneTestRunner::ResultsWindow()
{
    // One window for the whole process, so problems found in earlier scenes are still in it when
    // the last scene's FinishRun shows it.
    static TestResultsWindow window;
    return window;
}

// Returns the one existing runner or makes a new one. With two or more it destroys the game
// objects of them all and returns null, so a caller must handle null; a later call can then create
// a fresh runner.
Ref<SceneTestRunner> SceneTestRunner::GetRunner()
{
    const OrvanEngine::ObjectArray<OrvanEngine::Object> all = OrvanEngine::Resources::FindObjectsOfTypeAll(OrvanEngine::TypeOf<SceneTestRunner>());
    if (all.Length() >= 2)
    {
        for (int32_t i = 0; i < all.Length(); ++i)
            OrvanEngine::Object::DestroyImmediate(static_cast<SceneTestRunner*>(all[i].Get())->get_gameObject());
        return nullptr;
    }
    if (all.Length() == 1)
        return Ref<SceneTestRunner>(static_cast<SceneTestRunner*>(all[0].Get()));
    return CreateRunnerObject()->GetComponent<SceneTestRunner>();
}

Ref<OrvanEngine::GameObject> SceneTestRunner::CreateRunnerObject()
{
    Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(std::string_view(kRunnerObjectName));
    go->AddComponent<SceneTestRunner>();
    OrvanEngine::Debug::Log(kCreatedText);
    return go;
}

// When true, Awake leaves the tests enabled, Start prepares nothing, a lone test runs despite its
// skip flag, and FinishRun stops after reporting, without loading a scene or quitting.
bool SceneTestRunner::IsEditorHosted()
{
    // No editor-side runner exists in this program: inside an editor the runner would defer to it.
    return TestClock::isEditor();
}

// Adds the active test's name as a suffix and passes its game object as the log's context.
// HandleLog compares against the same suffix to recognise such lines, so both must build it
// through TestSuffix.
void SceneTestRunner::WriteLog(const std::string& text)
{
    if (!activeTest)
    {
        OrvanEngine::Debug::Log(text);
        return;
    }
    OrvanEngine::Debug::Log(text + TestSuffix(activeTest->GetName()), Ref<OrvanEngine::Object>(activeTest->get_gameObject().Get()));
}

void SceneTestRunner::Awake()
{
    // Made here because Start and FinishRun read the settings later, and Start does so without a
    // null check.
    settings = std::make_unique<TestRunSettings>();
    if (!IsEditorHosted())
        SceneTestCase::DisableAll();
}

void SceneTestRunner::Start()
{
    if (IsEditorHosted())
        return;
    // A null sender means there is no connection; the run then goes on without network reporting.
    if (settings->reportOverNetwork)
        if (std::shared_ptr<TestResultSender> sender = settings->ResolveConnection())
            listeners->Add(sender);
    // Leftover holders go before new ones are made; otherwise a class could have two test objects,
    // and Initialize would warn and use just the first.
    SceneTestCase::DestroyAllGenerated();
    const std::string scene = ActiveSceneName();
    std::vector<std::string> names;
    for (const OrvanEngine::ScriptClass* type : SceneTestCase::TypesBoundToScene(scene))
        SceneTestCase::CreateForType(type);
    for (const OrvanEngine::ScriptClass* type : SceneTestCase::TypesBoundToScene(scene))
        names.push_back(OrvanEngine::ScriptClassFullName(type));
    Initialize(SceneTestCase::FindAll(), names);
}

void SceneTestRunner::Initialize(const std::vector<Ref<SceneTestCase>>& all, const std::vector<std::string>& generatedTypeNames)
{
    // The flag keeps a second Initialize from adding the callback twice, which would record each
    // log line twice.
    if (!m_Subscribed)
    {
        OrvanEngine::Application::add_logMessageReceived(OrvanEngine::Application::LogCallback(OrvanEngine::RefTo(this), &SceneTestRunner::HandleLog));
        m_Subscribed = true;
    }
    std::vector<Ref<SceneTestCase>> found = all;
    for (const std::string& name : generatedTypeNames)
    {
        const OrvanEngine::ScriptClass* type = SceneTestCase::ResolveType(name);
        if (!type)
            continue;
        const OrvanEngine::ObjectArray<OrvanEngine::Object> objects = OrvanEngine::Resources::FindObjectsOfTypeAll(OrvanEngine::TypeOfClass(type));
        if (objects.Length() == 0)
        {
            OrvanEngine::Debug::LogWarning(name + kNoObjectsText);
            continue;
        }
        // Several objects of one class are only warned about; the first one found supplies the
        // test.
        if (objects.Length() > 1)
            OrvanEngine::Debug::LogWarning(kSeveralObjectsText + name);
        Ref<OrvanEngine::Component> component(static_cast<OrvanEngine::Component*>(objects[0].Get()));
        found.push_back(component->GetComponent<SceneTestCase>());
    }
    // The leaf tests, each once, in order.
    std::vector<Ref<SceneTestCase>> leaves;
    // A generated test can arrive both through the scene search and through its type name, so
    // duplicates are dropped by object identity. The first occurrence fixes the order.
    auto add = [&](const Ref<SceneTestCase>& t) {
        if (t && std::find_if(leaves.begin(), leaves.end(), [&](const Ref<SceneTestCase>& l) { return l.Get() == t.Get(); }) == leaves.end())
            leaves.push_back(t);
    };
    for (const Ref<SceneTestCase>& t : found)
    {
        if (!t->HasChildTests())
        {
            add(t);
            continue;
        }
        // A group is replaced by the leaf tests below it, inactive ones included, since the tests
        // may have been disabled by now. For a group G holding A and B, a search that finds G, A
        // and B yields just A and B, once each.
        const OrvanEngine::ObjectArray<SceneTestCase> below = t->get_gameObject()->GetComponentsInChildren<SceneTestCase>(true);
        for (int32_t i = 0; i < below.Length(); ++i)
            if (below[i].Get() != t.Get() && !below[i]->HasChildTests())
                add(below[i]);
    }
    tests = leaves;
    results.clear();
    std::vector<TestNodeRef> nodes;
    for (const Ref<SceneTestCase>& t : tests)
    {
        results.push_back(std::make_shared<TestCaseResult>(t));
        nodes.emplace_back(t.Get());
    }
    tree = std::make_unique<TestTree>(nodes);
    prepared = true;
}

void SceneTestRunner::Update()
{
    // Clearing the flag first means one Initialize starts one coroutine. Tests do not begin before
    // frame 2.
    if (prepared && TestClock::frameCount() >= 2)
    {
        prepared = false;
        StartCoroutine("RunTests");
    }
}

// Each yield of null waits for the next frame, so Step runs once a frame until it returns false.
OrvanEngine::Enumerator SceneTestRunner::RunTests()
{
    while (Step())
        co_yield nullptr;
}

bool SceneTestRunner::Step()
{
    if (!m_RunBegun)
    {
        m_RunBegun = true;
        listeners->OnRunBegin(PlatformName(TestClock::platform()), tests);
    }
    // Both conditions are needed: while a test is active the run is not over, even if the tree has
    // nothing left to hand out.
    if (!tree->HasRemaining() && !activeTest)
    {
        FinishRun();
        return false;
    }
    if (!activeTest)
        StartNextTest();
    if (!activeTest)
        return true;
    // Set only when the check components decide the pass in this very step. A pass that came in
    // through the log leaves it false, so the time limit no longer applies to that test.
    bool justPassed = false;
    if (testState == Running && activeTest->succeedWhenChecksDone)
    {
        // Passes the test once each enabled check on active objects has run at least once. With
        // three checks, one disabled and the others at run counts 1 and 4, it passes. With no
        // enabled check it does not pass this way and waits for a log marker or the time limit.
        const OrvanEngine::ObjectArray<CheckComponent> checks = activeTest->get_gameObject()->GetComponentsInChildren<CheckComponent>(false);
        int32_t enabled = 0;
        bool allRan = true;
        for (int32_t i = 0; i < checks.Length(); ++i)
            if (checks[i]->get_enabled())
            {
                ++enabled;
                allRan = allRan && checks[i]->runCount >= 1;
            }
        if (enabled > 0 && allRan)
        {
            TestReport::MarkPassed(activeTest->get_gameObject());
            testState = Passed;
            justPassed = true;
        }
    }
    // A time-out overrides a pass decided in the same frame.
    if ((testState == Running || justPassed) && TestClock::time() > startTime + activeTest->timeLimit)
        testState = TimedOut;
    // The result kind is fixed by the case taken, so log lines written by WriteLog cannot change
    // it. WriteLog must come before FinishTest, which clears activeTest and with it the name
    // suffix.
    switch (testState)
    {
    case Passed: WriteLog(kPassText); FinishTest(TestResultKind::Passed); break;
    case Failed: WriteLog(kFailText); FinishTest(TestResultKind::CheckFailed); break;
    case FailedWithException: WriteLog(kErrorText); FinishTest(TestResultKind::ErrorRaised); break;
    case TimedOut: WriteLog(kTimeoutText); FinishTest(TestResultKind::TimedOut); break;
    case Ignored: WriteLog(kSkipText); FinishTest(TestResultKind::Skipped); break;
    default: break;
    }
    return true;
}

void SceneTestRunner::StartNextTest()
{
    // The reset comes before NextTest, so lines logged since the previous test are dropped and
    // whatever is logged from that call on counts for the new test.
    messages.clear();
    stackTrace.clear();
    testState = Running;
    startTime = TestClock::time();
    TestNodeRef next = tree->NextTest();
    activeTest = Ref<SceneTestCase>(dynamic_cast<SceneTestCase*>(next.Get()));
    if (!activeTest)
        return;
    TestResultPtr result;
    for (const TestResultPtr& r : results)
        if (SceneTestCase::Equal(r->test, activeTest))
        {
            result = r;
            break;
        }
    if (activeTest->IsExcludedOnPlatform())
    {
        testState = Ignored;
        OrvanEngine::Debug::Log(activeTest->GetName() + kExcludedText);
    }
    // A skip flag is ignored only in an editor with a single result, which lets one skipped test
    // be run on its own. Platform exclusion, decided above, still holds in that case. An ignored
    // test is finished by the same Step that started it.
    if (activeTest->skip && !(IsEditorHosted() && results.size() == 1))
        testState = Ignored;
    WriteLog(kStartText);
    listeners->OnTestBegin(result);
}

void SceneTestRunner::FinishTest(TestResultKind kind)
{
    Ref<SceneTestCase> test = activeTest;
    tree->CompleteTest(TestNodeRef(test.Get()));
    TestResultPtr result;
    for (const TestResultPtr& r : results)
        if (OrvanEngine::Object::CompareObjects(r->gameObject.Get(), test->get_gameObject().Get()))
        {
            result = r;
            break;
        }
    if (result)
    {
        // The log text is copied here, so lines that listeners write in OnTestEnd no longer reach
        // this result.
        result->kind = kind;
        result->duration = static_cast<double>(TestClock::time() - startTime);
        result->messages = messages;
        result->stackTrace = stackTrace;
    }
    listeners->OnTestEnd(result);
    // Cleared only after OnTestEnd, so the test is still the active one while listeners handle its
    // end. The null then makes the next Step fetch another test.
    activeTest = nullptr;
    if (result && (kind == TestResultKind::CheckFailed || kind == TestResultKind::TimedOut || kind == TestResultKind::ErrorRaised))
        ResultsWindow().Add(ActiveSceneName(), result);
}

void SceneTestRunner::FinishRun()
{
    // Each result counts in at most one group. Three passes, one failure and one skip give "Scene
    // tests: 3 passed, 1 failed, 1 skipped"; empty groups are left out of the line.
    int32_t passed = 0;
    std::vector<std::string> failedNames, skippedNames;
    for (const TestResultPtr& r : results)
    {
        if (r->HasPassed())
            ++passed;
        else if (r->HasFailed())
            failedNames.push_back(r->GetName());
        else if (r->IsSkipped())
            skippedNames.push_back(r->GetName());
    }
    std::string summary = results.empty() ? std::string("Scene tests: 0 tests") : "Scene tests: " + std::to_string(passed) + " passed";
    if (!failedNames.empty())
    {
        summary += ", " + std::to_string(failedNames.size()) + " failed";
        OrvanEngine::Debug::Log("Failed tests: " + Join(failedNames, MemberCheck::kListSeparator));
    }
    if (!skippedNames.empty())
    {
        summary += ", " + std::to_string(skippedNames.size()) + " skipped";
        OrvanEngine::Debug::Log("Skipped tests: " + Join(skippedNames, MemberCheck::kListSeparator));
    }
    OrvanEngine::Debug::Log(summary);
    listeners->OnRunEnd(results);
    if (IsEditorHosted())
        return;
    // Static, so the runner in the next scene continues the count. After the first scene it goes
    // from 0 to 1, and entry 1 of the list is loaded next.
    ++sceneNumber;
    // Without a scene list the run of this scene was the whole run.
    std::optional<std::string> next;
    if (TestRunSettings::TextOfResource(TestRunSettings::kSceneListResource))
        next = TestRunSettings::GetScene(sceneNumber);
    if (next)
    {
        OrvanEngine::SceneManagement::SceneManager::LoadScene(RunnerSceneNameOf(*next));
        return;
    }
    listeners->OnSceneListDone();
    ResultsWindow().Show();
    // The program quits by itself only when batch mode and network reporting are both on;
    // otherwise it stays open with the results window showing.
    if (settings && settings->batchMode && settings->reportOverNetwork)
        OrvanEngine::Application::Quit();
}

void SceneTestRunner::HandleLog(Ref<OrvanEngine::String> textRef, Ref<OrvanEngine::String> traceRef, OrvanEngine::LogType type)
{
    const std::string text = OrvanEngine::ToUTF8(textRef);
    const std::string trace = OrvanEngine::ToUTF8(traceRef);
    // The runner's own start and pass lines stay out of the recorded messages; its failure,
    // time-out and skip lines are kept.
    if (!text.starts_with(kStartText) && !text.starts_with(kPassText))
    {
        std::string line = text;
        // Removes the prefix and the one character after it: "Test: door opened" loses 6
        // characters and is stored as "door opened".
        if (line.starts_with(kCapturePrefix))
            line.erase(0, std::min(line.size(), std::string_view(kCapturePrefix).size() + 1));
        if (activeTest && line.ends_with(TestSuffix(activeTest->GetName())))
        {
            const size_t open = line.rfind('(');
            line.erase(open);
        }
        messages += line + TestCaseResult::kLineBreak;
    }
    switch (type)
    {
    case OrvanEngine::LogType::Error:
    case OrvanEngine::LogType::Assert:
        // Overwrites whatever state was there, so an error logged after a pass but before the next
        // Step still fails the test.
        testState = Failed;
        stackTrace = trace;
        break;
    case OrvanEngine::LogType::Warning: break;
    case OrvanEngine::LogType::Log:
        // The pass marker counts only while the test is running, so it cannot undo a failure. The
        // fail marker below has no such condition and overrides a pass that Step has not yet
        // collected.
        if (testState == Running && text.starts_with(TestReport::PassMarker))
            testState = Passed;
        if (text.starts_with(TestReport::FailMarker))
            testState = Failed;
        break;
    case OrvanEngine::LogType::Exception:
    {
        // The exception's type name is the text before the first colon: "TimeoutException: no
        // reply" gives "TimeoutException". Without a colon, find returns npos and the whole text
        // is the name.
        const std::string name = text.substr(0, text.find(':'));
        // An expected exception is noted in the messages but leaves the state alone, unless the
        // test is set to succeed on it. With no active test, each exception counts as unexpected.
        if (activeTest && activeTest->ExpectsException(name))
        {
            messages += name + kExpectedText;
            if (activeTest->succeedOnExpectedException)
                testState = Passed;
        }
        else
        {
            testState = FailedWithException;
            stackTrace = trace;
        }
        break;
    }
    }
}

void SceneTestRunner::OnGUI()
{
    TestResultsWindow& window = ResultsWindow();
    if (window.IsVisible())
    {
        window.Draw();
        return;
    }
    using OrvanEngine::GUI;
    // Built once, on the first draw that needs it, as a copy of the skin's label style, so the
    // larger font does not alter the shared skin.
    if (!m_RunningStyle)
    {
        m_RunningStyle = OrvanEngine::New<OrvanEngine::GUIStyle>(*GUI::get_skin()->get_label());
        m_RunningStyle->set_fontSize(16);
    }
    GUI::Label(OrvanEngine::Rect(10, 10, 600, 24), "Running the scene tests", m_RunningStyle);
}

void SceneTestRunner::Unsubscribe()
{
    if (!m_Subscribed)
        return;
    // The callback is built again from the same object and method as in Initialize, so the two
    // must be kept alike for the removal to match.
    OrvanEngine::Application::remove_logMessageReceived(OrvanEngine::Application::LogCallback(OrvanEngine::RefTo(this), &SceneTestRunner::HandleLog));
    m_Subscribed = false;
}

void SceneTestRunner::OnDestroy()
{
    // A test cut off by the runner's destruction is recorded as a failed check. The text is added
    // first because FinishTest copies the messages into the result.
    if (activeTest)
    {
        messages += kInterruptedText;
        WriteLog(kInterruptLogText);
        FinishTest(TestResultKind::CheckFailed);
    }
    // Covers a runner that was never initialized, which has no tree, and a finished run, such as
    // when the next scene replaces this one. Listeners hear of an abort only if tests were still
    // waiting.
    if (!tree || !tree->HasRemaining())
    {
        Unsubscribe();
        return;
    }
    listeners->OnRunAborted(tree->GetOpenGroups());
    Unsubscribe();
}

void RegisterSceneTestRunnerClasses(OrvanEngine::ScriptImageBuilder& img)
{
    using namespace OrvanEngine;
    // Update starts the coroutine by the string "RunTests", so the name registered here must stay
    // the same as the one used there.
    img.Class<SceneTestRunner>("Game", "SceneTestRunner")
        .Base<MonoBehaviour>()
        .Method("Awake", &SceneTestRunner::Awake)
        .Method("Start", &SceneTestRunner::Start)
        .Method("Update", &SceneTestRunner::Update)
        .Method("OnGUI", &SceneTestRunner::OnGUI)
        .Method("OnDestroy", &SceneTestRunner::OnDestroy)
        .Method("RunTests", &SceneTestRunner::RunTests)
        .Method("HandleLog", &SceneTestRunner::HandleLog);
}
} // namespace Game
