#pragma once
// How in-scene test code reports: a log line that starts with the pass or the
// fail marker decides the test named in it. And the attributes a test class
// carries (its scene, the platforms it skips, the exceptions it expects,
// whether it is skipped, its time limit), kept in the class table.
#include <cstdint>
#include <string>
#include <vector>

#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/System.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game
{
struct TestReport
{
    static constexpr const char* PassMarker = "TEST PASSED";
    static constexpr const char* FailMarker = "TEST FAILED";
    // "<text> (test: <name>)".
    static constexpr const char* kTestOpening = " (test: ";
    static constexpr const char* kTestClosing = ")";
    static constexpr const char* kTestCaseTypeName = "SceneTestCase";

    static void Log(const std::string& text);
    static void LogWithTest(const OrvanEngine::Ref<OrvanEngine::GameObject>& gameObject, const std::string& text);
    static void MarkPassed();
    static void MarkPassed(const OrvanEngine::Ref<OrvanEngine::GameObject>& gameObject);
    static void MarkFailed();
    static void MarkFailed(const OrvanEngine::Ref<OrvanEngine::GameObject>& gameObject);
    static void MarkFailed(const char* text);
    static void MarkFailed(const std::string& text) { MarkFailed(text.c_str()); }
    static void MarkFailed(const OrvanEngine::Ref<OrvanEngine::GameObject>& gameObject, const std::string& text);
    static void Check(bool condition);
    static void Check(bool condition, const std::string& text);
    static void Check(const OrvanEngine::Ref<OrvanEngine::GameObject>& gameObject, bool condition);
    static void Check(const OrvanEngine::Ref<OrvanEngine::GameObject>& gameObject, bool condition, const std::string& text);
    static OrvanEngine::Ref<OrvanEngine::GameObject> FindEnclosingTest(const OrvanEngine::Ref<OrvanEngine::GameObject>& gameObject);
};

// ---- Test attributes --------------------------------------------------------
// In the class table an attribute is its class plus what it carries: a text (a
// scene name, platform names or exception names joined by commas, a time limit)
// and a number (the succeed flag). The classes below rebuild the attribute objects.
constexpr const char* kSceneFileSuffix = ".scene";

class SceneTestAttribute : public OrvanEngine::ScriptObject
{
public:
    explicit SceneTestAttribute(const std::string& sceneName);
    std::string sceneName;
    bool IncludesScene(const std::string& scenePath) const;
    static OrvanEngine::ScriptAttribute Make(const char* sceneName);
};
class SceneNameAttribute : public OrvanEngine::ScriptObject
{
public:
    explicit SceneNameAttribute(const std::string& sceneName);
    std::string sceneName;
    bool Matches(const std::string& text) const;
};
class PlatformExclusionAttribute : public OrvanEngine::ScriptObject
{
public:
    explicit PlatformExclusionAttribute(const std::vector<OrvanEngine::RuntimePlatform>& platforms);
    explicit PlatformExclusionAttribute(std::vector<std::string> names) : platformNames(std::move(names)) {}
    std::vector<std::string> platformNames;
    // names: platform names joined by commas ("Android,IPhonePlayer").
    static OrvanEngine::ScriptAttribute Make(const char* names);
};
class ExpectedErrorsAttribute : public OrvanEngine::ScriptObject
{
public:
    ExpectedErrorsAttribute() = default;
    explicit ExpectedErrorsAttribute(bool succeed) : succeedOnException(succeed) {}
    ExpectedErrorsAttribute(bool succeed, std::vector<std::string> names) : exceptionTypeNames(std::move(names)), succeedOnException(succeed) {}
    ExpectedErrorsAttribute(bool succeed, const std::vector<const OrvanEngine::ScriptClass*>& types);
    explicit ExpectedErrorsAttribute(std::vector<std::string> names) : ExpectedErrorsAttribute(false, std::move(names)) {}
    std::vector<std::string> exceptionTypeNames;
    bool succeedOnException = false;
    static OrvanEngine::ScriptAttribute Make(bool succeed, const char* names);
};
class SkippedTestAttribute : public OrvanEngine::ScriptObject
{
};
class PassOnChecksDoneAttribute : public OrvanEngine::ScriptObject
{
};
class TestTimeLimitAttribute : public OrvanEngine::ScriptObject
{
public:
    explicit TestTimeLimitAttribute(float s) : seconds(s) {}
    float seconds;
    // seconds as decimal text ("2.5").
    static OrvanEngine::ScriptAttribute Make(const char* seconds);
};

// The name text of a platform value ("Android").
std::string PlatformName(OrvanEngine::RuntimePlatform platform);

void RegisterTestReportClasses(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
