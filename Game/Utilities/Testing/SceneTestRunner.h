#pragma once
// Runs the in-scene tests of a scene one after the other, then of the scenes of
// the scene list: at start it disables every test, makes the generated tests,
// and from the second frame steps a coroutine once a frame that enables a test,
// watches the log for markers, errors and exceptions, its check components and
// its time limit, and records the verdict. Listeners hear of every step.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Presentation/DevTools/TestResultsWindow.h"
#include "Game/Utilities/Testing/TestResults.h"
#include "Game/Utilities/Testing/TestRunSettings.h"
#include "Game/Utilities/Testing/TestTree.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Vector2.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
class SceneTestRunner : public OrvanEngine::MonoBehaviour
{
public:
    enum State : int32_t
    {
        Running = 0,
        Passed = 1,
        Failed = 2,
        FailedWithException = 3,
        TimedOut = 4,
        Ignored = 5,
    };

    OrvanEngine::Ref<SceneTestCase> activeTest;
    std::vector<TestResultPtr> results;
    std::vector<OrvanEngine::Ref<SceneTestCase>> tests;
    float startTime = 0.0f;
    bool prepared = false;
    std::string messages;
    std::string stackTrace;
    int32_t testState = Running;
    std::unique_ptr<TestRunSettings> settings;
    std::shared_ptr<TestListenerList> listeners = std::make_shared<TestListenerList>();
    std::unique_ptr<TestTree> tree;

    static inline int32_t sceneNumber = 0;
    // The run's report: its problems by scene, shown once the whole run is over.
    static TestResultsWindow& ResultsWindow();

    static constexpr const char* kRunnerObjectName = "TestRunner";
    static constexpr const char* kCreatedText = "Created the scene test runner";
    static constexpr const char* kStartText = "Test started";
    static constexpr const char* kPassText = "Test passed";
    static constexpr const char* kFailText = "Test failed";
    static constexpr const char* kErrorText = "Test failed with an exception";
    static constexpr const char* kTimeoutText = "Test timed out";
    static constexpr const char* kSkipText = "Test skipped";
    static constexpr const char* kExcludedText = " is excluded on this platform";
    static constexpr const char* kCapturePrefix = "Test:";
    static constexpr const char* kExpectedText = " was expected";
    static constexpr const char* kInterruptedText = "The test run was interrupted.";
    static constexpr const char* kInterruptLogText = "Test interrupted";
    static constexpr const char* kNoObjectsText = " has no test object";
    static constexpr const char* kSeveralObjectsText = "More than one test object of ";

    static OrvanEngine::Ref<SceneTestRunner> GetRunner();
    static OrvanEngine::Ref<OrvanEngine::GameObject> CreateRunnerObject();
    static bool IsEditorHosted();
    void WriteLog(const std::string& text);

    void Awake();
    void Start();
    void Update();
    void OnGUI();
    void OnDestroy();
    OrvanEngine::Enumerator RunTests();
    void Initialize(const std::vector<OrvanEngine::Ref<SceneTestCase>>& all, const std::vector<std::string>& generatedTypeNames);
    void HandleLog(OrvanEngine::Ref<OrvanEngine::String> text, OrvanEngine::Ref<OrvanEngine::String> trace, OrvanEngine::LogType type);
    // One step of the state machine; false once the run has finished.
    bool Step();

private:
    void StartNextTest();
    void FinishTest(TestResultKind kind);
    void FinishRun();
    void Unsubscribe();
    bool m_Subscribed = false;
    bool m_RunBegun = false;
    OrvanEngine::Ref<OrvanEngine::GUIStyle> m_RunningStyle;
};

void RegisterSceneTestRunnerClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
