/*
 * A result is filled in by the runner, handed to listeners as a shared pointer, and turned by
 * SnapshotOf into the form that goes into a report message. Because the pointer is shared, a
 * listener that keeps it sees later changes to the outcome, while a snapshot stays as it was when
 * taken.
 */
#pragma once
// The runner's record of one test (which test, outcome, duration, captured log
// lines, failure stack trace), its flat copy for the wire, and the listeners
// told of each step of a run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Utilities/Testing/ReportMessageCodec.h"
#include "Game/Utilities/Testing/SceneTestCase.h"

namespace Game
{
// TestResultKindName and SnapshotStateOf switch over these values, so a new one needs a case in
// both.
enum class TestResultKind : int32_t
{
    Passed = 0,
    CheckFailed = 1,
    TimedOut = 2,
    Pending = 3,
    ErrorRaised = 4,
    Skipped = 5,
};
const char* TestResultKindName(TestResultKind kind);

class TestCaseResult
{
public:
    explicit TestCaseResult(const OrvanEngine::Ref<SceneTestCase>& test);

    OrvanEngine::Ref<OrvanEngine::GameObject> gameObject;
    // The last name read from the object; GetName refreshes it.
    std::string name;
    TestResultKind kind = TestResultKind::Pending;
    double duration = 0;
    std::string messages;
    std::string stackTrace;
    // The instance id as text, or the type name for a generated test.
    std::string id;
    bool isGenerated = false;
    OrvanEngine::Ref<SceneTestCase> test;

    static constexpr const char* kPathSeparator = "/";
    static constexpr const char* kLineBreak = "\n";

    std::string GetName();
    std::string GetFullName();
    bool HasPassed() const { return kind == TestResultKind::Passed; }
    // Not the opposite of HasPassed: Pending and Skipped are neither.
    bool HasFailed() const { return kind == TestResultKind::CheckFailed || kind == TestResultKind::TimedOut || kind == TestResultKind::ErrorRaised; }
    bool HasTimedOut() const { return kind == TestResultKind::TimedOut; }
    bool IsSkipped() const { return kind == TestResultKind::Skipped; }
    bool HasRun() const { return kind != TestResultKind::Pending; }
    void CopyOutcome(const TestCaseResult& other);
    void ClearOutcome();
    int32_t CompareTo(TestCaseResult& other);
    // Results are equal when their ids are (the generated tests of one type are).
    bool operator==(const TestCaseResult& other) const { return id == other.id; }
};
using TestResultPtr = std::shared_ptr<TestCaseResult>;

TestResultState SnapshotStateOf(TestResultKind kind);
// Takes a non-const reference because GetName updates the stored name.
std::shared_ptr<TestResultSnapshot> SnapshotOf(TestCaseResult& result);

class ITestListener
{
public:
    virtual ~ITestListener() = default;
    virtual void OnRunBegin(const std::string& platform, const std::vector<OrvanEngine::Ref<SceneTestCase>>& tests) = 0;
    virtual void OnRunEnd(const std::vector<TestResultPtr>& results) = 0;
    virtual void OnSceneListDone() = 0;
    virtual void OnTestBegin(const TestResultPtr& result) = 0;
    virtual void OnTestEnd(const TestResultPtr& result) = 0;
    virtual void OnRunAborted(const std::vector<TestNodeRef>& openGroups) = 0;
};

// Is a listener itself, so a caller can treat many listeners as one, and lists can be nested.
class TestListenerList final : public ITestListener
{
public:
    void Add(std::shared_ptr<ITestListener> listener);
    bool Remove(const std::shared_ptr<ITestListener>& listener);
    size_t Count() const { return m_Listeners.size(); }

    void OnRunBegin(const std::string& platform, const std::vector<OrvanEngine::Ref<SceneTestCase>>& tests) override;
    void OnRunEnd(const std::vector<TestResultPtr>& results) override;
    void OnSceneListDone() override;
    void OnTestBegin(const TestResultPtr& result) override;
    void OnTestEnd(const TestResultPtr& result) override;
    void OnRunAborted(const std::vector<TestNodeRef>& openGroups) override;

private:
    template <class F>
    void Broadcast(F&& call);
    std::vector<std::shared_ptr<ITestListener>> m_Listeners;
    // Raised by each Add and each successful Remove; Broadcast compares it to notice a change
    // while it loops.
    uint64_t m_Version = 0;
};
} // namespace Game
