/*
 * Keeps the outcome of a test, copies it into a snapshot for sending, and passes the steps of a
 * run on to listeners. A TestCaseResult is tied to its test on construction and starts as Pending;
 * its outcome can then be copied or cleared without touching which test it stands for.
 * TestListenerList calls its listeners in the order they were added.
 */
#include "Game/Utilities/Testing/TestResults.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Transform.h"

namespace Game
{
using OrvanEngine::Ref;

const char* TestResultKindName(TestResultKind kind)
{
    switch (kind)
    {
    case TestResultKind::Passed: return "Passed";
    case TestResultKind::CheckFailed: return "CheckFailed";
    case TestResultKind::TimedOut: return "TimedOut";
    case TestResultKind::Pending: return "Pending";
    case TestResultKind::ErrorRaised: return "ErrorRaised";
    case TestResultKind::Skipped: return "Skipped";
    }
    return "";
}

// A scene test is identified by its object's instance id; for a generated test the type name
// replaces that number. Without an object the name stays empty.
TestCaseResult::TestCaseResult(const Ref<SceneTestCase>& t) : test(t)
{
    gameObject = Deref(t).get_gameObject();
    isGenerated = t->isGenerated;
    if (gameObject)
    {
        id = std::to_string(gameObject->GetInstanceID());
        name = gameObject->get_name()->ToUTF8();
    }
    if (isGenerated)
        id = t->generatedTypeName;
}

// Reads the name afresh while the object is there, so a rename shows up; otherwise the last name
// read is returned.
std::string TestCaseResult::GetName()
{
    if (gameObject)
        name = gameObject->get_name()->ToUTF8();
    return name;
}

// Each parent is put in front of what is already there: C under B under A gives "B/", then "A/B/",
// then "A/B/C".
std::string TestCaseResult::GetFullName()
{
    std::string prefix;
    if (gameObject)
        for (Ref<OrvanEngine::Transform> t = gameObject->get_transform()->get_parent(); t; t = t->get_parent())
            prefix = t->get_gameObject()->get_name()->ToUTF8() + kPathSeparator + prefix;
    return prefix + GetName();
}

void TestCaseResult::CopyOutcome(const TestCaseResult& other)
{
    kind = other.kind;
    duration = other.duration;
    messages = other.messages;
    stackTrace = other.stackTrace;
}

void TestCaseResult::ClearOutcome()
{
    kind = TestResultKind::Pending;
    duration = 0;
    messages.clear();
    stackTrace.clear();
}

// Orders by name, then by instance id, with 0 for a missing object. Two generated tests of one
// type can differ here although operator== calls them equal.
int32_t TestCaseResult::CompareTo(TestCaseResult& other)
{
    const int c = GetName().compare(other.GetName());
    if (c != 0)
        return c < 0 ? -1 : 1;
    const int32_t a = gameObject ? gameObject->GetInstanceID() : 0, b = other.gameObject ? other.gameObject->GetInstanceID() : 0;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Maps case by case, so the two enumerations need not share their numbers. A value outside the
// list raises a script exception, and no snapshot is made.
TestResultState SnapshotStateOf(TestResultKind kind)
{
    switch (kind)
    {
    case TestResultKind::Passed: return TestResultState::Passed;
    case TestResultKind::CheckFailed: return TestResultState::CheckFailed;
    case TestResultKind::TimedOut: return TestResultState::TimedOut;
    case TestResultKind::Pending: return TestResultState::Pending;
    case TestResultKind::ErrorRaised: return TestResultState::ErrorRaised;
    case TestResultKind::Skipped: return TestResultState::Skipped;
    }
    OrvanEngine::ThrowScriptException(OrvanEngine::NewExceptionObject(OrvanEngine::GetCoreScriptClass(OrvanEngine::kCoreException), "Unknown test result kind"));
}

std::shared_ptr<TestResultSnapshot> SnapshotOf(TestCaseResult& result)
{
    auto s = std::make_shared<TestResultSnapshot>();
    s->state = SnapshotStateOf(result.kind);
    s->messages = result.messages;
    // HasRun is true for anything but Pending, so a skipped test has both ran and skipped set.
    s->ran = result.HasRun();
    s->name = result.GetName();
    s->fullName = result.GetFullName();
    s->id = result.id;
    s->passed = result.HasPassed();
    s->duration = result.duration;
    s->stackTrace = result.stackTrace;
    s->skipped = result.IsSkipped();
    return s;
}

void TestListenerList::Add(std::shared_ptr<ITestListener> listener)
{
    m_Listeners.push_back(std::move(listener));
    ++m_Version;
}

// Takes out the first match only. If nothing is found the version stays as it is, so a broadcast
// under way goes on.
bool TestListenerList::Remove(const std::shared_ptr<ITestListener>& listener)
{
    auto it = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    if (it == m_Listeners.end())
        return false;
    m_Listeners.erase(it);
    ++m_Version;
    return true;
}

template <class F>
void TestListenerList::Broadcast(F&& call)
{
    // A listener that adds or removes one during its call moves the version, say from 4 to 5, and
    // the broadcast throws once that call returns, even after the last listener. Listeners further
    // down the list are then not told.
    const uint64_t version = m_Version;
    for (size_t i = 0; i < m_Listeners.size(); ++i)
    {
        // This copy keeps the listener alive during its call, even if it removes itself from the
        // list.
        std::shared_ptr<ITestListener> listener = m_Listeners[i];
        if (!listener)
            ThrowNullReference();
        call(*listener);
        if (m_Version != version)
            ThrowInvalidOperation("Collection was modified; enumeration operation may not execute.");
    }
}

void TestListenerList::OnRunBegin(const std::string& platform, const std::vector<Ref<SceneTestCase>>& tests)
{
    Broadcast([&](ITestListener& l) { l.OnRunBegin(platform, tests); });
}
void TestListenerList::OnRunEnd(const std::vector<TestResultPtr>& results)
{
    Broadcast([&](ITestListener& l) { l.OnRunEnd(results); });
}
void TestListenerList::OnSceneListDone()
{
    Broadcast([&](ITestListener& l) { l.OnSceneListDone(); });
}
void TestListenerList::OnTestBegin(const TestResultPtr& result)
{
    Broadcast([&](ITestListener& l) { l.OnTestBegin(result); });
}
void TestListenerList::OnTestEnd(const TestResultPtr& result)
{
    Broadcast([&](ITestListener& l) { l.OnTestEnd(result); });
}
void TestListenerList::OnRunAborted(const std::vector<TestNodeRef>& openGroups)
{
    Broadcast([&](ITestListener& l) { l.OnRunAborted(openGroups); });
}
} // namespace Game
