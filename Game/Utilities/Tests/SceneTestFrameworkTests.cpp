// The in-scene test framework's components in the headless world: check
// components and result triggers on their events, the test tree's order, test
// cases, results and listeners, the run settings and result sender over a
// loopback socket, and the runner deciding tests from the log.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "Game/Base/Text.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Testing/CheckComponent.h"
#include "Game/Utilities/Testing/Comparisons.h"
#include "Game/Utilities/Testing/SceneTestRunner.h"
#include "Game/Utilities/Testing/TestClock.h"
#include "Game/Utilities/Testing/TestReport.h"
#include "Game/Utilities/Testing/TestResultTrigger.h"
#include "Game/Utilities/Testing/TestRunSettings.h"
#include "Game/Utilities/Testing/TestTree.h"
#include "Platform/ScriptRuntime/ScriptSockets.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Tests/TestResourceFile.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;

// A check that records the frames it ran in and answers as told.
class FrameRecordingCheck : public MemberCheck
{
public:
    // One entry per evaluation, so the size is the number of runs and the values tell in which
    // frames they happened.
    std::vector<int32_t> frames;
    bool answer = true;
    bool Evaluate(const Boxed&) override
    {
        // The number comes from the replaceable clock, which the fixture points at its own
        // counter, so the first Step is recorded as 1.
        frames.push_back(TestClock::frameCount());
        return answer;
    }
};
// Notes when its object is switched on and off.
class ActivityNote : public OrvanEngine::MonoBehaviour
{
public:
    // One list for all instances, so it shows the order of switching across several objects. It
    // outlives them, which is why SetUp clears it and tests clear it again before the part they
    // examine.
    static std::vector<std::string>& Notes()
    {
        static std::vector<std::string> notes;
        return notes;
    }
    void OnEnable() { Notes().push_back("+" + get_gameObject()->get_name()->ToUTF8()); }
    void OnDisable() { Notes().push_back("-" + get_gameObject()->get_name()->ToUTF8()); }
};
// Logs an error in its Start.
class ErrorAtStart : public OrvanEngine::MonoBehaviour
{
public:
    void Start() { OrvanEngine::Debug::LogError("a test's own error"); }
};

// Turns each call into a short text, so a whole run can be compared as one list in order. A
// verdict also carries the name of the result's kind.
struct RecordingListener : ITestListener
{
    std::vector<std::string> calls;
    // Keeps the results themselves, so a test can look at kind, messages and duration after the
    // run.
    std::vector<TestResultPtr> ended;
    void OnRunBegin(const std::string&, const std::vector<Ref<SceneTestCase>>& tests) override { calls.push_back("begin " + std::to_string(tests.size())); }
    void OnRunEnd(const std::vector<TestResultPtr>& results) override { calls.push_back("end " + std::to_string(results.size())); }
    // The runner tests wait for this text as the last call, so changing it would let their loops
    // run to the frame limit.
    void OnSceneListDone() override { calls.push_back("done"); }
    void OnTestBegin(const TestResultPtr& r) override { calls.push_back("test " + r->GetName()); }
    void OnTestEnd(const TestResultPtr& r) override
    {
        calls.push_back(std::string("verdict ") + r->GetName() + " " + TestResultKindName(r->kind));
        ended.push_back(r);
    }
    void OnRunAborted(const std::vector<TestNodeRef>& open) override { calls.push_back("aborted " + std::to_string(open.size())); }
};

// The clock hooks are plain function pointers that carry no state, so the counters they read live
// at namespace scope.
int32_t g_Frames = 0;
float g_Time = 0.0f;
int32_t FrameNumber() { return g_Frames; }
float GameTime() { return g_Time; }
OrvanEngine::RuntimePlatform Platform() { return OrvanEngine::RuntimePlatform::LinuxPlayer; }
bool NotEditor() { return false; }
void NoCursor(bool) {}

// A world whose frame number, time, platform and build kind are set by the test. SetUp swaps the
// static hooks, Step moves the counters, and TearDown puts the engine's functions back. Objects
// made through its helpers are recorded for destruction.
class FrameworkWorld : public GameWorld
{
protected:
    void SetUp() override
    {
        GameWorld::SetUp();
        // The fixture is built anew for each test, but the script image is registered with the
        // process, so the flag must outlive the fixture.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            OrvanEngine::ScriptImageBuilder img = OrvanEngine::RegisterScriptImage("SceneTestFrameworkTest.dll");
            // The namespace and name given here form the full type name that failure messages
            // show, Game.Test.FrameRecordingCheck.
            img.Class<FrameRecordingCheck>("Game.Test", "FrameRecordingCheck").Base<MemberCheck>();
            img.Class<ActivityNote>("Game.Test", "ActivityNote")
                .Base<OrvanEngine::MonoBehaviour>()
                .Method("OnEnable", &ActivityNote::OnEnable)
                .Method("OnDisable", &ActivityNote::OnDisable);
            img.Class<ErrorAtStart>("Game.Test", "ErrorAtStart").Base<OrvanEngine::MonoBehaviour>().Method("Start", &ErrorAtStart::Start);
        }
        // Starting from zero makes the first Step frame 1 in each test, which the expected frame
        // numbers rely on.
        g_Frames = 0;
        g_Time = 0.0f;
        TestClock::frameCount = &FrameNumber;
        TestClock::time = &GameTime;
        TestClock::platform = &Platform;
        TestClock::isEditor = &NotEditor;
        TestResultsWindow::showCursor = &NoCursor;
        // Outside debug builds check components remove themselves, so the answer is fixed to true
        // here and does not depend on how the tests are built.
        TestClock::debugBuildForTesting = true;
        ActivityNote::Notes().clear();
        // The scene number is static and moves on when a run ends, so a value left by an earlier
        // test would start this one at another scene.
        SceneTestRunner::sceneNumber = 0;
    }
    void TearDown() override
    {
        // Newest first, so a child goes before the parent it was created under. The list may still
        // name objects that a test has destroyed itself.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            OrvanEngine::Object::DestroyImmediate(*it);
        objects.clear();
        // The hooks are static. Left in place, they would give later tests of the same process
        // these counters instead of the engine's values.
        TestClock::frameCount = &OrvanEngine::Time::get_frameCount;
        TestClock::time = &OrvanEngine::Time::get_time;
        TestClock::platform = &OrvanEngine::Application::get_platform;
        TestClock::isEditor = &OrvanEngine::Application::get_isEditor;
        TestResultsWindow::showCursor = nullptr;
        TestClock::debugBuildForTesting.reset();
        GameWorld::TearDown();
    }
    // The counters move before the frame runs, so code in the first Step sees frame 1 and 0.02
    // seconds. Fifty steps make one second of game time.
    static void Step()
    {
        ++g_Frames;
        g_Time += 0.02f;
        Frame();
    }
    // Creates an object, places it under the parent if one is given, and records it for TearDown.
    // A test that makes objects by other means has to add them to the list itself.
    Ref<OrvanEngine::GameObject> Object(const std::string& name, const Ref<OrvanEngine::GameObject>& parent = nullptr)
    {
        Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(std::string_view(name));
        if (parent)
            go->get_transform()->SetParent(parent->get_transform());
        objects.push_back(Ref<OrvanEngine::Object>(go.Get()));
        return go;
    }
    // Adds a component with its own recording check and hands the check back through the last
    // parameter. Events and check are set after the component is added, so they are in place for
    // its start in the next Step, though not at the moment of adding.
    Ref<CheckComponent> WithCheck(const Ref<OrvanEngine::GameObject>& go, int32_t events, Ref<FrameRecordingCheck>& check)
    {
        Ref<CheckComponent> c = go->AddComponent<CheckComponent>();
        c->events = events;
        check = OrvanEngine::ScriptableObject::CreateInstance<FrameRecordingCheck>();
        // The check is an object of its own and not part of the game object, so it needs its own
        // entry to be destroyed.
        objects.push_back(Ref<OrvanEngine::Object>(check.Get()));
        c->SetCheck(Ref<MemberCheck>(check.Get()));
        return c;
    }
    std::vector<Ref<OrvanEngine::Object>> objects;
};

TEST_F(FrameworkWorld, ACheckWithoutATargetReadsItsComponentsObjectThroughACopy)
{
    Ref<OrvanEngine::GameObject> go = Object("Aimed");
    // The object stays off until both components and the check are set, so nothing wakes or starts
    // half configured.
    go->SetActive(false);
    go->AddComponent<TestResultTrigger>()->delayFrames = 4;
    Ref<CheckComponent> c = go->AddComponent<CheckComponent>();
    c->events = CheckEvents::OnStart;
    // The comparison is given a path but no target, as an asset used by several components would
    // be.
    Ref<IntComparison> shared = OrvanEngine::ScriptableObject::CreateInstance<IntComparison>();
    objects.push_back(Ref<OrvanEngine::Object>(shared.Get()));
    shared->path = OrvanEngine::String::New("TestResultTrigger.delayFrames");
    shared->operandMode = ComparisonOperand::Constant;
    // The trigger's delayFrames is 4, so comparing with 5 must fail. That failure proves the value
    // was really read from the object.
    shared->SetConstant(OrvanEngine::BoxValue<int32_t>(5));
    c->check = Ref<MemberCheck>(shared.Get());
    ScriptLogCapture log;
    go->SetActive(true);
    Step();
    // The component has replaced the shared comparison by a copy and aimed the copy at its own
    // object. The original keeps no target, so other components can still use it.
    ASSERT_FALSE(c->check.Get() == shared.Get());
    EXPECT_TRUE(c->check->target == go);
    EXPECT_TRUE(shared->target == nullptr);
    EXPECT_TRUE(c->failed) << "4 read from the object, against 5";
    // The message names the object first and then the path, which tells apart several objects
    // checked by the same asset.
    EXPECT_EQ(MessagesWith(log, "Aimed.TestResultTrigger.delayFrames").size(), 1u);
}

TEST_F(FrameworkWorld, ADataAssetsComparisonWithAnotherMemberReadsBothOnItsComponentsObject)
{
    // The transform against its parent's: equal where the child sits at the parent's origin.
    Ref<TransformPositionComparison> shared = OrvanEngine::ScriptableObject::CreateInstance<TransformPositionComparison>();
    objects.push_back(Ref<OrvanEngine::Object>(shared.Get()));
    shared->path = OrvanEngine::String::New("Transform");
    shared->otherPath = OrvanEngine::String::New("Transform.parent");
    shared->operandMode = ComparisonOperand::OtherMember;
    // With offset 0 both positions are (1, 2, 3) and the check passes; with 0.5 the child is at
    // (1.5, 2, 3) and it fails.
    for (const float offset : {0.0f, 0.5f})
    {
        Ref<OrvanEngine::GameObject> base = Object("Base");
        // The parent sits away from the origin, so comparing local positions by mistake would set
        // (0, 0, 0) against (1, 2, 3) and fail even at offset 0.
        base->get_transform()->set_position(OrvanEngine::Vector3(1.0f, 2.0f, 3.0f));
        Ref<OrvanEngine::GameObject> child = Object("Child", base);
        child->get_transform()->set_localPosition(OrvanEngine::Vector3(offset, 0.0f, 0.0f));
        child->SetActive(false);
        Ref<CheckComponent> c = child->AddComponent<CheckComponent>();
        c->events = CheckEvents::OnStart;
        // Both rounds use the same asset. This works because the aiming is done on a copy.
        c->check = Ref<MemberCheck>(shared.Get());
        ScriptLogCapture log;
        child->SetActive(true);
        Step();
        // The second target belongs to the comparison type and not to the general check, hence the
        // cast; a copy of another type would give null.
        auto* aimed = dynamic_cast<MemberComparison*>(c->check.Get());
        ASSERT_NE(aimed, nullptr);
        EXPECT_TRUE(aimed->otherTarget == child) << offset;
        EXPECT_EQ(c->failed, offset != 0.0f) << offset;
        EXPECT_TRUE(shared->otherTarget == nullptr) << "the asset itself stays unaimed";
    }
}

TEST_F(FrameworkWorld, CheckComponentsRunOnTheirEvents)
{
    Ref<FrameRecordingCheck> once, framed, single, masked;
    Ref<CheckComponent> byDefault = WithCheck(Object("Default"), CheckEvents::OnStart, once);
    Ref<CheckComponent> everyFrame = WithCheck(Object("Framed"), CheckEvents::AfterFrames, framed);
    Ref<CheckComponent> oneFrame = WithCheck(Object("Single"), CheckEvents::AfterFrames, single);
    // With repeating off the check stops after its first framed run: frame 3 alone, against 3, 4
    // and 5 for the repeating one.
    oneFrame->repeatFramed = false;
    Ref<CheckComponent> two = WithCheck(Object("Masked"), 2, masked);
    Step(); // frame 1: the starts
    // Four more steps make five frames in all, enough for the framed check to run three times.
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_EQ(once->frames, std::vector<int32_t>{1}) << "a default component runs once, at start";
    EXPECT_EQ(framed->frames, (std::vector<int32_t>{3, 4, 5})) << "delay 1 from frame 1: first at frame 3";
    EXPECT_EQ(single->frames, std::vector<int32_t>{3});
    EXPECT_EQ(byDefault->runCount, 1);

    // All requested bits must be set. 2 & 6 gives 2, not 6, so nothing runs; 7 & 6 gives 6, so it
    // does. Testing for any common bit would run both times. The one run already counted comes
    // from the frames above.
    two->RunIfEvents(6);
    EXPECT_EQ(masked->frames.size(), 1u) << "mask 6 against 2 does nothing";
    two->events = 7;
    two->RunIfEvents(6);
    EXPECT_EQ(masked->frames.size(), 2u) << "against 7 it runs";
}

TEST_F(FrameworkWorld, AFailingRunLogsOneErrorWithItsComponent)
{
    Ref<FrameRecordingCheck> check;
    // With no events the component does not run by itself, so the count of 1 below comes from the
    // direct call.
    Ref<CheckComponent> c = WithCheck(Object("Failing"), 0, check);
    check->answer = false;
    ScriptLogCapture log;
    CheckRunner::Run(c);
    EXPECT_TRUE(c->failed);
    EXPECT_EQ(c->runCount, 1);
    ASSERT_EQ(log.Count(), 1u);
    const ScriptLogRecord r = log.Records()[0];
    // A failed check is logged as an exception, not as a plain error. The runner tests depend on
    // this difference when they expect ErrorRaised.
    EXPECT_EQ(r.type, OrvanEngine::LogType::Exception);
    EXPECT_NE(r.message.find("Game.Test.FrameRecordingCheck failed: Failing"), std::string::npos) << r.message;
    // The record points at the component, not at its game object, so the right one is found where
    // an object has several.
    EXPECT_EQ(r.instanceID, c->GetInstanceID());
}

TEST_F(FrameworkWorld, OutsideDebugBuildsCheckComponentsRemoveThemselves)
{
    // Replaces the answer given in SetUp; TearDown resets it.
    TestClock::debugBuildForTesting = false;
    Ref<FrameRecordingCheck> check;
    Ref<CheckComponent> c = WithCheck(Object("Release"), CheckEvents::OnStart | CheckEvents::AfterFrames, check);
    // Both ways to run are tried, the direct call for all components and the events of two frames.
    // The empty list below shows that neither evaluated the check.
    CheckRunner::RunAll();
    Step();
    Step();
    // The reference tests false because its object has been destroyed, although the variable was
    // not reset.
    EXPECT_FALSE(c) << "gone after the first frame";
    EXPECT_TRUE(check->frames.empty());
}

TEST_F(FrameworkWorld, SharedChecksAreCopiedByTheFirstToWake)
{
    Ref<FrameRecordingCheck> shared;
    Ref<OrvanEngine::GameObject> a = Object("A"), b = Object("B");
    Ref<CheckComponent> first = WithCheck(a, 0, shared);
    Ref<CheckComponent> second = b->AddComponent<CheckComponent>();
    // Both components now point at the same check, which is what the first call has to resolve.
    second->check = Ref<MemberCheck>(shared.Get());
    ScriptLogCapture log;
    // The first component finds another user of its check, so it takes a copy aimed at its own
    // object. The second is then the sole user and may keep the original.
    first->FixSharedCheck();
    EXPECT_NE(first->check.Get(), shared.Get());
    EXPECT_EQ(first->check->target.Get(), a.Get());
    // The copy was made by the component and not by a helper, so it is recorded by hand.
    objects.push_back(Ref<OrvanEngine::Object>(first->check.Get()));
    second->FixSharedCheck();
    EXPECT_EQ(second->check.Get(), shared.Get()) << "no sharer is left";
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(FrameworkWorld, ResultTriggersWriteTheirLineOnTheirEvent)
{
    // One trigger setup and the lines it must have written after five frames.
    struct Case
    {
        int32_t event, frames;
        float seconds;
        bool failure;
        std::vector<std::string> lines; // after 5 frames
    };
    const std::string pass = std::string(TestReport::PassMarker) + " (test: T)";
    const std::string fail = std::string(TestReport::FailMarker) + " (test: T)";
    // A delay of 0 seconds writes once, but a delay of 0 frames writes nothing. Three frames after
    // the start in frame 1 gives frame 4, and the update event writes in all five frames.
    for (const Case& c : std::vector<Case>{{TriggerEvent::OnStart, 0, 0, false, {pass}},
                                           {TriggerEvent::OnStart, 0, 0, true, {fail}},
                                           {TriggerEvent::AfterDelay, 0, 0, false, {pass}},
                                           {TriggerEvent::AfterFrames, 0, 0, false, {}},
                                           {TriggerEvent::AfterFrames, 3, 0, false, {pass}},
                                           {TriggerEvent::OnUpdate, 0, 0, false, {pass, pass, pass, pass, pass}}})
    {
        Ref<OrvanEngine::GameObject> go = Object("T");
        Ref<TestResultTrigger> t = go->AddComponent<TestResultTrigger>();
        // The fields are set before the first Step, so the trigger's start already sees them.
        t->triggerEvent = c.event;
        t->delayFrames = c.frames;
        t->delaySeconds = c.seconds;
        t->reportsFailure = c.failure;
        ScriptLogCapture log;
        // Holds the log size after each step, so it shows in which frame a line came and not just
        // that it came.
        std::vector<size_t> counts;
        for (int i = 0; i < 5; ++i)
        {
            Step();
            counts.push_back(log.Count());
        }
        EXPECT_EQ(log.Messages(), c.lines) << "event " << c.event << " frames " << c.frames;
        if (c.event == TriggerEvent::AfterFrames && c.frames == 3)
        {
            EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 0, 1, 1})) << "started at frame 1: written at frame 4";
        }
        if (c.event == TriggerEvent::AfterDelay)
        {
            EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 1, 1, 1})) << "written at the first update";
        }
        // Destroyed before the next case, so this trigger cannot write into the next case's log.
        OrvanEngine::Object::DestroyImmediate(go);
    }
}

TEST_F(FrameworkWorld, ReportsNameTheEnclosingTestAndCheckWritesTheFailMarker)
{
    Ref<OrvanEngine::GameObject> root = Object("Root");
    Ref<OrvanEngine::GameObject> test = Object("Test", root);
    test->AddComponent<SceneTestCase>();
    // Two levels below the test case. The report has to climb past Mid and stop at Test, without
    // going on to Root.
    Ref<OrvanEngine::GameObject> deep = Object("Deep", Object("Mid", test));
    ScriptLogCapture log;
    TestReport::MarkPassed(deep);
    // No test case encloses this object, so its own name is written.
    TestReport::MarkPassed(Object("Alone"));
    // A failed check writes the marker, and a text follows as a second message if it is not empty.
    // A passing check writes nothing, even with a text, so the four calls give four messages.
    TestReport::Check(false);
    TestReport::Check(false, "");
    TestReport::Check(false, "why");
    TestReport::Check(true, "never");
    EXPECT_TRUE(log.ExpectMessages({"TEST PASSED (test: Test)", "TEST PASSED (test: Alone)", "TEST FAILED", "TEST FAILED", "TEST FAILED", "why"}));

    // The scene file's ending is dropped, so both spellings give the same name.
    EXPECT_EQ(SceneTestAttribute("Arena.scene").sceneName, "Arena");
    EXPECT_EQ(SceneTestAttribute("Arena").sceneName, "Arena");
    // A bare name matches a full path by its last part, without folder and ending.
    EXPECT_TRUE(SceneTestAttribute("Arena").IncludesScene("Assets/Scenes/Arena.scene"));
    EXPECT_TRUE(SceneNameAttribute("Arena").Matches("Arena"));
    EXPECT_TRUE(SceneNameAttribute("Arena").Matches("Levels/Arena.scene"));
    ExpectedErrorsAttribute none;
    EXPECT_TRUE(none.exceptionTypeNames.empty());
    EXPECT_FALSE(none.succeedOnException);
}

TEST_F(FrameworkWorld, TheTreeHandsOutTestsGroupByGroup)
{
    // A carries a test case and has tests below it, which makes it a group.
    Ref<OrvanEngine::GameObject> a = Object("A");
    a->AddComponent<SceneTestCase>();
    a->AddComponent<ActivityNote>();
    Ref<OrvanEngine::GameObject> a1 = Object("A1", a), a2 = Object("A2", a), b1 = Object("B1");
    std::vector<TestNodeRef> tests;
    // The tests are handed over in reverse order, so the expected A1, A2, B1 can only come from
    // the tree's own sorting.
    for (const auto& go : {b1, a2, a1})
        tests.emplace_back(go->AddComponent<SceneTestCase>().Get());
    TestTree tree(tests);
    const std::vector<TestNodeRef> open = tree.GetOpenGroups();
    // B1 has no enclosing test case, so its group is the shared null test case, which is open
    // beside A.
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(AsTestNode(open[0]).GetName(), "A");
    EXPECT_EQ(open[1].Get(), NullSceneTestCase::Shared().Get());
    std::vector<std::string> order;
    while (tree.HasRemaining())
    {
        // A test is taken and then completed before the next one is asked for. Completing the last
        // test of a group is what lets the tree switch the group off.
        TestNodeRef t = tree.NextTest();
        order.push_back(AsTestNode(t).GetName());
        if (order.back() == "B1")
        {
            // Both tests of A are done by now, so the group is off and its objects cannot disturb
            // B1.
            EXPECT_FALSE(a->get_activeSelf()) << "A is off before B1";
        }
        tree.CompleteTest(t);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"A1", "A2", "B1"}));
    EXPECT_TRUE(tree.GetCurrent().IsNullReference());

    // Nested groups: enabled on the way down, disabled on the way up.
    Ref<OrvanEngine::GameObject> g = Object("G"), h = Object("H", g), t = Object("T", h);
    for (const auto& go : {g, h})
    {
        go->AddComponent<SceneTestCase>();
        go->AddComponent<ActivityNote>();
        go->SetActive(false);
    }
    // Adding the notes and switching the groups off has already written entries, so they are
    // dropped before the tree is built.
    ActivityNote::Notes().clear();
    // Building the tree is enough to switch on the path to the first test, outer group first.
    TestTree nested({TestNodeRef(t->AddComponent<SceneTestCase>().Get())});
    EXPECT_EQ(ActivityNote::Notes(), (std::vector<std::string>{"+G", "+H"}));
    ActivityNote::Notes().clear();
    // T is the only test, so completing it closes both groups, inner one first.
    nested.CompleteTest(nested.NextTest());
    EXPECT_EQ(ActivityNote::Notes(), (std::vector<std::string>{"-H", "-G"}));
    // G has a test below it, so offering it as a test is refused with an exception.
    EXPECT_THROW(TestTree({TestNodeRef(g->GetComponent<SceneTestCase>().Get())}), OrvanEngine::ScriptException) << "a group is not a test";
    // A scene without tests: an empty tree with nothing remaining, so its run can end.
    EXPECT_FALSE(TestTree(std::vector<TestNodeRef>{}).HasRemaining());
}

TEST_F(FrameworkWorld, TestCasesCompareExpectAndValidate)
{
    Ref<SceneTestCase> x = Object("Same")->AddComponent<SceneTestCase>();
    Ref<SceneTestCase> y = Object("Same")->AddComponent<SceneTestCase>();
    // Equal names still need a fixed order, so the smaller instance id comes first and two
    // different cases do not compare as 0.
    EXPECT_EQ(x->CompareTo(TestNodeRef(y.Get())), x->GetInstanceID() < y->GetInstanceID() ? -1 : 1) << "equal names: by instance id";
    // The null test case sorts before a real one from either side and equals itself, which keeps
    // the order consistent.
    EXPECT_EQ(x->CompareTo(TestNodeRef(NullSceneTestCase::Shared().Get())), 1);
    EXPECT_EQ(NullSceneTestCase::Shared()->CompareTo(TestNodeRef(x.Get())), -1);
    EXPECT_EQ(NullSceneTestCase::Shared()->CompareTo(TestNodeRef(NullSceneTestCase::Shared().Get())), 0);
    // A case without a parent group gives the shared null case instead of a null reference, so
    // callers can use the result directly.
    EXPECT_EQ(x->GetParentGroup().Get(), NullSceneTestCase::Shared().Get());

    x->expectsExceptions = true;
    x->expectedExceptions = OrvanEngine::String::New("  ");
    EXPECT_TRUE(x->ExpectsException("System.FormatException")) << "blank: any exception";
    x->expectedExceptions = OrvanEngine::String::New(" System.ArgumentException ,  Game.MemberPathException ");
    // The list is split at commas, and blanks around the names are ignored in the list as well as
    // in the question.
    EXPECT_TRUE(x->ExpectsException(" Game.MemberPathException"));
    // ArgumentNullException derives from ArgumentException, which is listed.
    EXPECT_TRUE(x->ExpectsException("System.ArgumentNullException")) << "a derived type matches";
    EXPECT_TRUE(x->ExpectsException("ArgumentOutOfRangeException")) << "by its short name too";
    EXPECT_FALSE(x->ExpectsException("System.InvalidCastException"));
    // With the flag off the list does not matter, even for a type it names.
    x->expectsExceptions = false;
    EXPECT_FALSE(x->ExpectsException("System.ArgumentException"));

    x->timeLimit = 0.0f;
    // A limit of zero is raised to 0.01, while 0.5 stays as it is: validation sets a lower bound
    // and nothing more.
    x->OnValidate();
    EXPECT_FLOAT_EQ(x->timeLimit, 0.01f);
    x->timeLimit = 0.5f;
    x->OnValidate();
    EXPECT_FLOAT_EQ(x->timeLimit, 0.5f);
}

TEST_F(FrameworkWorld, ResultsKeepTheirNameAndFullName)
{
    Ref<OrvanEngine::GameObject> b = Object("B"), a = Object("A", b), t = Object("T", a);
    TestCaseResult top(Object("Top")->AddComponent<SceneTestCase>());
    EXPECT_EQ(top.GetFullName(), "Top");
    TestCaseResult nested(t->AddComponent<SceneTestCase>());
    // The full name joins the names from the outermost parent down with slashes.
    EXPECT_EQ(nested.GetFullName(), "B/A/T");
    EXPECT_FALSE(nested.HasFailed()) << "pending";
    // Neither pending nor skipped counts as a failure, so a caller cannot take the lack of a
    // failure for a pass.
    nested.kind = TestResultKind::Skipped;
    EXPECT_FALSE(nested.HasFailed());
    EXPECT_EQ(SnapshotOf(nested)->state, TestResultState::Skipped);
    // The object is destroyed after its name was read once, so the result has to answer from what
    // it kept.
    OrvanEngine::Object::DestroyImmediate(t);
    EXPECT_EQ(nested.GetName(), "T") << "the last name read";
    TestCaseResult copy = top;
    // With the object cleared the copy still equals the original, so the comparison cannot rest on
    // the object.
    copy.gameObject = nullptr;
    EXPECT_TRUE(copy == top) << "equal by id";
}

TEST_F(FrameworkWorld, ListenerListsPassEveryCallOnInOrder)
{
    TestListenerList list;
    // An empty list accepts a call without effect.
    list.OnSceneListDone(); // nobody listens
    auto one = std::make_shared<RecordingListener>();
    list.Add(one);
    // Added twice, the listener hears each call twice: two calls now, and one more after a single
    // removal makes three.
    list.Add(one);
    list.OnSceneListDone();
    EXPECT_EQ(one->calls.size(), 2u);
    EXPECT_TRUE(list.Remove(one));
    list.OnSceneListDone();
    EXPECT_EQ(one->calls.size(), 3u) << "only the first occurrence went";
    EXPECT_TRUE(list.Remove(one));
    // Both entries are gone, so a further removal reports false instead of failing.
    EXPECT_FALSE(list.Remove(one));
}

TEST_F(FrameworkWorld, SettingsLinesAndTheSenderOverLoopback)
{
    OrvanEngine::TcpListener receiver;
    receiver.Start();
    OrvanEngine::TcpListener closed;
    closed.Start();
    // The port is read while the listener is open and the listener is then stopped, which leaves a
    // port number where a connection is refused.
    const int32_t refusing = closed.GetPort();
    closed.Stop();

    TestRunSettings settings;
    // The address is a number with its first part in the highest byte: 0x7F000001 is 127.0.0.1.
    // The refusing endpoint stands first, so success shows that the search goes on after a
    // failure.
    settings.endpoints = {TestEndpoint{0x7F000001u, refusing}, TestEndpoint{0x7F000001u, receiver.GetPort()}};
    std::shared_ptr<TestResultSender> sender = settings.ResolveConnection();
    ASSERT_TRUE(sender) << "the second answers in the first pass";
    EXPECT_EQ(sender->port, receiver.GetPort());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(receiver.AcceptAndReadAll(2000, bytes));
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    // Resolving a connection sends a ping, so this is the message that the receiver finds.
    EXPECT_EQ(ReportMessageCodec::ReadFrom(in).kind, ReportMessageKind::Ping);

    TestResultSender refused("127.0.0.1", refusing);
    EXPECT_FALSE(refused.Send(MakeReportMessage(ReportMessageKind::RunBegin)));
    EXPECT_TRUE(refused.disabled) << "a refusing peer disables the sender";
    // The failed send has just disabled the sender. That it is enabled after this ping, which also
    // fails, shows that pinging switches it back on.
    EXPECT_FALSE(refused.SendPing());
    EXPECT_FALSE(refused.disabled) << "a ping leaves it enabled";

    // Shortens the search, which would otherwise keep trying the refusing port for much longer.
    // The value is static, so it is put back right after the call.
    TestRunSettings::resolveSeconds = 0.2;
    TestRunSettings none;
    none.reportOverNetwork = true;
    none.endpoints = {TestEndpoint{0x7F000001u, refusing}};
    ScriptLogCapture log;
    EXPECT_FALSE(none.ResolveConnection());
    TestRunSettings::resolveSeconds = 30.0;
    // When no endpoint answers, reporting is switched off in the settings, and the log names the
    // endpoints that were tried.
    EXPECT_FALSE(none.reportOverNetwork);
    EXPECT_FALSE(MessagesWith(log, std::string(TestRunSettings::kNoReceiverText) + "127.0.0.1:" + std::to_string(refusing)).empty());

    // Up interfaces first, by their signed big-endian value, greatest first.
    const std::vector<OrvanEngine::NetworkInterfaceInfo> interfaces{{"eth0", 6, 1, {0xC0A80001u, 0x0A000001u}}, {"wlan0", 71, 2, {0x0A000002u}}, {"lo", 24, 1, {0x7F000001u}}};
    EXPECT_EQ(TestRunSettings::LocalAddressesOf(true, interfaces), (std::vector<std::string>{"10.0.0.1", "192.168.0.1"}));
    EXPECT_EQ(TestRunSettings::LocalAddressesOf(false, interfaces), std::vector<std::string>{"127.0.0.1"});
}

// The build's text resources under their names, for one scope.
struct TestingResources
{
    TestingResources(const std::string& path, const std::string& text)
    {
        // The object's name is the last part of the path: Testing/TestNetwork gives TestNetwork.
        // Without a slash the search result plus one wraps to 0, and the whole path is used.
        file.AddText(1, path.substr(path.rfind('/') + 1), text);
        file.AddPath(ToLowerInvariant(path), 1); // the build stores paths lowered
        // An ASSERT cannot be used in a constructor, so the outcome is kept for the caller to
        // check.
        opened = file.Open("testingresources");
    }
    OrvanEngine::scripttest::TestResourceFile file{"testingresources.assets"};
    bool opened = false;
};

// Builds settings over the given network text and returns the outcome as text, the exception's
// full type name and message, so that good and bad input can share one table.
std::string SettingsErrorOf(const std::string& network)
{
    TestingResources r("Testing/TestNetwork", network);
    if (!r.opened)
        return "(not opened)";
    try
    {
        // Constructing the settings is enough, because the network text is read there.
        TestRunSettings settings;
    }
    catch (const OrvanEngine::ScriptException& e)
    {
        const OrvanEngine::ScriptClass* k = e.GetScriptClass();
        return (k ? OrvanEngine::ScriptClassFullName(k) : std::string("?")) + ": " + e.Object()->GetMessage();
    }
    return "(no error)";
}

TEST_F(FrameworkWorld, SettingsReadTheNetworkLinesAndTheSceneList)
{
    struct Case
    {
        std::string text, error;
    };
    // Empty lines are skipped. A line without a port fails with the line itself as the message,
    // and a bad address fails in the address parser. One bad line is enough to fail the whole
    // text.
    for (const Case& c : std::vector<Case>{{"127.0.0.1:7001\n\n10.0.0.2:80\n", "(no error)"},
                                           {"127.0.0.1:7001\nlocalhost\n", "System.Exception: localhost"},
                                           {"300.0.0.1:7001", "System.FormatException: An invalid IP address was specified."}})
        EXPECT_EQ(SettingsErrorOf(c.text), c.error) << c.text;
    {
        // The block closes this resource set before the scene list below opens another one under
        // the same name.
        TestingResources r("Testing/TestNetwork", "127.0.0.1:7001\n\n10.0.0.2:80\n");
        ASSERT_TRUE(r.opened);
        TestRunSettings settings;
        // Reporting was not asked for here; finding endpoints in the text turns it on.
        EXPECT_TRUE(settings.reportOverNetwork);
        ASSERT_EQ(settings.endpoints.size(), 2u);
        EXPECT_EQ(settings.endpoints[1].Text(), "10.0.0.2:80");
    }
    TestingResources r("Testing/TestScenes", "Scenes/First\n");
    ASSERT_TRUE(r.opened);
    EXPECT_EQ(TestRunSettings::GetScene(0), std::optional<std::string>("Scenes/First"));
    // The line break at the end of the text does not count as a second, empty scene. A negative
    // index is answered in the same way as one past the end.
    EXPECT_EQ(TestRunSettings::GetScene(1), std::nullopt) << "past the one line";
    EXPECT_EQ(TestRunSettings::GetScene(-1), std::nullopt);
}

// The headless world hands script logs to no log callback: this handler does,
// at once as the engine does, and passes every record on to the one before it.
class ForwardingHandler : public OrvanEngine::ILogHandler
{
public:
    ForwardingHandler(std::shared_ptr<OrvanEngine::ILogHandler> next, Ref<SceneTestRunner> runner) : m_Next(std::move(next)), m_Runner(runner) {}
    void LogFormat(OrvanEngine::LogType type, const Ref<OrvanEngine::Object>& context, std::string_view format, OrvanEngine::LogFormatArgs args) override
    {
        // The earlier handler goes first, so a log capture holds the record before the runner acts
        // on it and perhaps logs something itself.
        if (m_Next)
            m_Next->LogFormat(type, context, format, args);
        std::string text(format);
        int i = 0;
        // Fills the numbered places one after the other: "{0} of {1}" with 2 and 5 becomes "2 of
        // 5". The runner needs the finished text to find markers in it.
        for (const OrvanEngine::FormatArg& a : args)
        {
            std::string value;
            a.AppendTo(value, "");
            text = ReplaceAll(text, "{" + std::to_string(i++) + "}", value);
        }
        Forward(text, type);
    }
    void LogException(const Ref<OrvanEngine::ExceptionObject>& e, const Ref<OrvanEngine::Object>& context) override
    {
        if (m_Next)
            m_Next->LogException(e, context);
        const OrvanEngine::ScriptClass* k = e->GetScriptClass();
        // The text begins with the exception's full type name and a colon, so the runner has the
        // type at hand when it compares with the expected ones. Without a script class the general
        // name is used.
        Forward((k ? OrvanEngine::ScriptClassFullName(k) : std::string("System.Exception")) + ": " + e->GetMessage(), OrvanEngine::LogType::Exception);
    }

private:
    void Forward(const std::string& text, OrvanEngine::LogType type)
    {
        // The handler can outlast its runner, for example after a test destroys it. Records then
        // go to the earlier handler alone.
        if (m_Runner != nullptr)
            m_Runner->HandleLog(OrvanEngine::String::New(text), OrvanEngine::String::New(""), type);
    }
    std::shared_ptr<OrvanEngine::ILogHandler> m_Next;
    Ref<SceneTestRunner> m_Runner;
};

// Adds a runner, a recording listener and the log forwarding to the framework world. A test
// creates its cases first, then calls MakeRunner, steps frames, and compares the listener's calls.
class RunnerWorld : public FrameworkWorld
{
protected:
    void TearDown() override
    {
        // The old handler returns before the objects are destroyed, so whatever their destruction
        // logs does not reach the runner. Tests that made no runner have nothing to restore.
        if (m_Previous)
            OrvanEngine::Debug::get_logger().set_logHandler(*m_Previous);
        FrameworkWorld::TearDown();
    }
    // Called after the test's log capture is in place, so both see every record.
    void Forward(const Ref<SceneTestRunner>& runner)
    {
        OrvanEngine::Logger& logger = OrvanEngine::Debug::get_logger();
        // Just the first call stores the handler. A second call would otherwise store a forwarding
        // handler as the one to go back to.
        if (!m_Previous)
            m_Previous = logger.get_logHandler();
        logger.set_logHandler(std::make_shared<ForwardingHandler>(logger.get_logHandler(), runner));
    }
    // The optional tells "not replaced yet" from "replaced, and the old handler was null".
    std::optional<std::shared_ptr<OrvanEngine::ILogHandler>> m_Previous;
    // Steps frames until the run has told its listeners it ended (at most n frames).
    void RunUntilDone(int32_t n = 400)
    {
        // Reaching the limit is not reported here; the comparison of the calls in the test then
        // fails. 400 steps are 8 seconds of game time.
        for (int32_t i = 0; i < n && (listener->calls.empty() || listener->calls.back() != "done"); ++i)
            Step();
    }
    Ref<SceneTestRunner> MakeRunner()
    {
        // The listener is added before the first Step, so it hears the beginning of the run.
        Ref<SceneTestRunner> runner = Object("Runner")->AddComponent<SceneTestRunner>();
        runner->listeners->Add(listener);
        Forward(runner);
        return runner;
    }
    Ref<SceneTestCase> Test(const std::string& name)
    {
        Ref<OrvanEngine::GameObject> go = Object(name);
        return go->AddComponent<SceneTestCase>();
    }
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
};

TEST_F(RunnerWorld, TestsPassByMarkerFailByChecksAndTimeOut)
{
    // The leading digits fix the order of the run, because test cases are sorted by name.
    Test("1 Marker")->get_gameObject()->AddComponent<TestResultTrigger>();
    Ref<SceneTestCase> checked = Test("2 Check");
    Ref<FrameRecordingCheck> check;
    WithCheck(checked->get_gameObject(), CheckEvents::OnStart, check)->get_gameObject();
    check->answer = false;
    Ref<SceneTestCase> slow = Test("3 Slow");
    // Nothing in this test reports a result, so the limit has to end it, after about five steps of
    // 0.02 seconds.
    slow->timeLimit = 0.1f;
    Ref<SceneTestCase> excluded = Test("4 Excluded");
    excluded->excludedPlatforms = std::vector<std::string>{PlatformName(TestClock::platform())};
    // This trigger would pass the test if it ran, so the verdict Skipped shows that the exclusion
    // came first.
    excluded->get_gameObject()->AddComponent<TestResultTrigger>();
    Ref<SceneTestCase> byChecks = Test("5 Checks done");
    // No marker is written in this test; it passes once its check has run without failing.
    byChecks->succeedWhenChecksDone = true;
    Ref<FrameRecordingCheck> passing;
    WithCheck(byChecks->get_gameObject(), CheckEvents::OnStart, passing);
    ScriptLogCapture log;
    MakeRunner();
    RunUntilDone();
    // The failed check arrives as a logged exception, which gives ErrorRaised. A failure or a
    // timeout does not stop the run, and the tests after it still get their turn.
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"begin 5", "test 1 Marker", "verdict 1 Marker Passed", "test 2 Check", "verdict 2 Check ErrorRaised",
                                                         "test 3 Slow", "verdict 3 Slow TimedOut", "test 4 Excluded", "verdict 4 Excluded Skipped",
                                                         "test 5 Checks done", "verdict 5 Checks done Passed", "end 5", "done"}));
    ASSERT_EQ(listener->ended.size(), 5u);
    EXPECT_EQ(listener->ended[3]->duration, 0.0) << "skipped in the step it starts";
    EXPECT_NE(listener->ended[1]->messages.find("Game.Test.FrameRecordingCheck failed"), std::string::npos) << listener->ended[1]->messages;
    const std::vector<std::string> failedLine = MessagesWith(log, "Failed tests: ");
    ASSERT_EQ(failedLine.size(), 1u);
    // The order of the failed names is not fixed, so both are accepted.
    EXPECT_TRUE(failedLine[0] == "Failed tests: 2 Check, 3 Slow" || failedLine[0] == "Failed tests: 3 Slow, 2 Check") << failedLine[0];
    EXPECT_FALSE(MessagesWith(log, "Skipped tests: 4 Excluded").empty());
    const std::vector<std::string> summary = MessagesWith(log, "Scene tests:");
    ASSERT_EQ(summary.size(), 1u);
    // Two passed, by marker and by finished checks; two failed, by check and by time; one was
    // skipped. This adds up to the five that began.
    EXPECT_EQ(summary[0], "Scene tests: 2 passed, 2 failed, 1 skipped");
    EXPECT_EQ(log.Messages().back(), summary[0]) << "the summary comes last";
    EXPECT_TRUE(SceneTestRunner::ResultsWindow().IsVisible()) << "without a scene list the run is finished";
}

TEST_F(RunnerWorld, ASceneWithoutTestsEndsItsRunWithZeroTests)
{
    ScriptLogCapture log;
    MakeRunner();
    RunUntilDone();
    // Even an empty run tells its listeners that it began and ended, so a waiting receiver is not
    // left hanging.
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"begin 0", "end 0", "done"}));
    EXPECT_EQ(MessagesWith(log, "Scene tests:"), std::vector<std::string>{"Scene tests: 0 tests"});
    EXPECT_TRUE(SceneTestRunner::ResultsWindow().IsVisible());
}

TEST_F(RunnerWorld, AtTheEndOfAListedSceneTheRunMovesToTheNextOrFinishes)
{
    // After the first scene the number is 1. With one line there is no scene 1 and the run
    // finishes; with two there is, so the listener hears no "done" and the window stays hidden.
    for (const std::string& list : {std::string("Scenes/First\n"), std::string("Scenes/First\nScenes/Second\n")})
    {
        TestingResources r("Testing/TestScenes", list);
        ASSERT_TRUE(r.opened);
        SceneTestRunner::sceneNumber = 0;
        // The window is shared by all runners. Without a fresh one the second round would still
        // see it open from the first.
        SceneTestRunner::ResultsWindow() = TestResultsWindow();
        listener->calls.clear();
        Test("A")->get_gameObject()->AddComponent<TestResultTrigger>();
        Ref<SceneTestRunner> runner = MakeRunner();
        // Waits for a call beginning with "end", since "done" does not come in the second round.
        // In the first round "done" follows in the same step, so that loop runs through all 400
        // steps.
        for (int i = 0; i < 400 && (listener->calls.empty() || listener->calls.back().rfind("end", 0) != 0); ++i)
            Step();
        const bool last = list == "Scenes/First\n";
        ASSERT_FALSE(listener->calls.empty());
        EXPECT_EQ(listener->calls.back(), last ? "done" : "end 1") << list;
        EXPECT_EQ(SceneTestRunner::ResultsWindow().IsVisible(), last) << list;
        EXPECT_EQ(SceneTestRunner::sceneNumber, 1);
        // Restored before the next round, so the first runner's forwarding handler does not stay
        // in the chain that the second one extends.
        OrvanEngine::Debug::get_logger().set_logHandler(*m_Previous);
        // The second round must find one test and one runner, so everything from the first is
        // removed.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            OrvanEngine::Object::DestroyImmediate(*it);
        objects.clear();
    }
}

TEST_F(RunnerWorld, AnErrorBetweenTestsFailsNeither)
{
    Test("A")->get_gameObject()->AddComponent<TestResultTrigger>();
    Ref<SceneTestCase> b = Test("B");
    Ref<TestResultTrigger> later = b->get_gameObject()->AddComponent<TestResultTrigger>();
    later->triggerEvent = TriggerEvent::AfterFrames;
    // B passes two frames after its start, so it is still open for a while and a wrongly assigned
    // error would have time to fail it.
    later->delayFrames = 2;
    MakeRunner();
    // Stops in the step in which A gets its verdict, so the error below falls between the two
    // tests.
    for (int i = 0; i < 400 && listener->ended.empty(); ++i)
        Step();
    OrvanEngine::Debug::LogError("between the tests");
    RunUntilDone();
    ASSERT_EQ(listener->ended.size(), 2u);
    EXPECT_EQ(listener->ended[0]->kind, TestResultKind::Passed);
    EXPECT_EQ(listener->ended[1]->kind, TestResultKind::Passed);
}

TEST_F(RunnerWorld, ErrorsAndExpectedExceptionsDecideTests)
{
    Test("A")->get_gameObject()->AddComponent<ErrorAtStart>();
    Ref<SceneTestCase> b = Test("B");
    b->expectsExceptions = true;
    b->succeedOnExpectedException = true;
    // The blanks around the name must not matter. A failing check raises this exception type.
    b->expectedExceptions = OrvanEngine::String::New(" Game.CheckFailedException ");
    Ref<FrameRecordingCheck> check;
    WithCheck(b->get_gameObject(), CheckEvents::OnStart, check);
    // The same failure that gave ErrorRaised in the marker test passes here, because B expects it
    // and is set to succeed on it.
    check->answer = false;
    MakeRunner();
    RunUntilDone();
    ASSERT_EQ(listener->ended.size(), 2u);
    EXPECT_EQ(listener->ended[0]->kind, TestResultKind::CheckFailed) << "a logged error fails its test";
    EXPECT_EQ(listener->ended[1]->kind, TestResultKind::Passed) << "an expected exception passes";
    EXPECT_NE(listener->ended[1]->messages.find("Game.CheckFailedException was expected"), std::string::npos);
}

TEST_F(RunnerWorld, ADestroyedRunnerFailsItsTestAndAbortsTheRun)
{
    // Neither test can report a result, so A is still running when the runner is destroyed after
    // five frames.
    Test("A");
    Test("B");
    Ref<SceneTestRunner> runner = MakeRunner();
    for (int i = 0; i < 5; ++i)
        Step();
    OrvanEngine::Object::DestroyImmediate(runner->get_gameObject());
    // The interrupted test gets its verdict during the destruction itself, without another frame.
    // B had not begun and gets none.
    ASSERT_EQ(listener->ended.size(), 1u);
    EXPECT_EQ(listener->ended[0]->kind, TestResultKind::CheckFailed);
    EXPECT_NE(listener->ended[0]->messages.find(SceneTestRunner::kInterruptedText), std::string::npos);
    EXPECT_EQ(listener->calls.back(), "aborted 1");
}
} // namespace
} // namespace Game::test
