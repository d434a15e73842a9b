/*
 * Turns test outcomes into log lines and builds the attribute data a test class carries. A false
 * Check leads to MarkFailed, and the calls that take an object go through LogWithTest, which adds
 * the name of the test found by FindEnclosingTest. A failed check is logged and then returns, so
 * the test code after it still runs. The attributes turn platforms and exception classes into
 * names, the form the class table stores.
 */
#include "Game/Utilities/Testing/TestReport.h"

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Utilities/Testing/SceneTestCase.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Transform.h"

namespace Game
{
using OrvanEngine::Ref;

namespace
{
// Drops the folders, with either slash, then the last extension alone: "Levels/Cave.v2.scene"
// gives "Cave.v2". The folders go first, so a dot in a folder name is not taken for the extension.
std::string FileNameWithoutExtension(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}
} // namespace

void TestReport::Log(const std::string& text) { OrvanEngine::Debug::Log(text); }

// The test's name goes behind the text, so a marker stays at the start of the line: "TEST PASSED
// (test: OpenDoor)". The log gets the object passed in as its context, not the test.
void TestReport::LogWithTest(const Ref<OrvanEngine::GameObject>& gameObject, const std::string& text)
{
    const Ref<OrvanEngine::GameObject> test = FindEnclosingTest(gameObject);
    OrvanEngine::Debug::Log(text + kTestOpening + test->get_name()->ToUTF8() + kTestClosing, Ref<OrvanEngine::Object>(gameObject.Get()));
}

void TestReport::MarkPassed() { Log(PassMarker); }
void TestReport::MarkPassed(const Ref<OrvanEngine::GameObject>& gameObject) { LogWithTest(gameObject, PassMarker); }
void TestReport::MarkFailed() { Log(FailMarker); }
void TestReport::MarkFailed(const Ref<OrvanEngine::GameObject>& gameObject) { LogWithTest(gameObject, FailMarker); }
// A null or empty text leaves the marker line alone; other text follows on a line of its own.
void TestReport::MarkFailed(const char* text)
{
    MarkFailed();
    if (text && *text)
        Log(text);
}
void TestReport::MarkFailed(const Ref<OrvanEngine::GameObject>& gameObject, const std::string& text)
{
    // Only this marker line names the test; the text below is logged without a name.
    MarkFailed(gameObject);
    if (!text.empty())
        Log(text);
}
void TestReport::Check(bool condition)
{
    if (!condition)
        MarkFailed("");
}
void TestReport::Check(bool condition, const std::string& text)
{
    if (!condition)
        MarkFailed(text);
}
void TestReport::Check(const Ref<OrvanEngine::GameObject>& gameObject, bool condition)
{
    if (!condition)
        MarkFailed(gameObject, std::string());
}
void TestReport::Check(const Ref<OrvanEngine::GameObject>& gameObject, bool condition, const std::string& text)
{
    if (!condition)
        MarkFailed(gameObject, text);
}

// Climbs towards the root and returns the nearest object with a SceneTestCase, the starting one
// included. If none is found below the root, the object passed in comes back, and LogWithTest then
// prints its name as the test's.
Ref<OrvanEngine::GameObject> TestReport::FindEnclosingTest(const Ref<OrvanEngine::GameObject>& gameObject)
{
    Ref<OrvanEngine::GameObject> current = Deref(gameObject).get_gameObject();
    for (;;)
    {
        Ref<OrvanEngine::Transform> parent = current->get_transform()->get_parent();
        // A root object is never asked for the component.
        if (!parent)
            return gameObject;
        if (current->GetComponent<SceneTestCase>())
            return current;
        current = parent->get_gameObject();
    }
}

// Only the scene suffix is cut: "Cave.scene" gives "Cave", while "Cave.v2" stays whole. Folders
// are kept, so the name must come without them to match in IncludesScene.
SceneTestAttribute::SceneTestAttribute(const std::string& name) : sceneName(name)
{
    if (sceneName.ends_with(kSceneFileSuffix))
        sceneName.erase(sceneName.size() - std::string_view(kSceneFileSuffix).size());
}
bool SceneTestAttribute::IncludesScene(const std::string& scenePath) const { return FileNameWithoutExtension(scenePath) == sceneName; }
OrvanEngine::ScriptAttribute SceneTestAttribute::Make(const char* name)
{
    OrvanEngine::ScriptAttribute a = OrvanEngine::Attr<SceneTestAttribute>();
    a.text = name;
    return a;
}

// Goes through SceneTestAttribute so that both cut the suffix by the same rule.
SceneNameAttribute::SceneNameAttribute(const std::string& name) : sceneName(SceneTestAttribute(name).sceneName) {}
// The direct comparison is needed for a bare name with a dot: "Cave.v2" equals itself, while the
// file name step would cut it to "Cave".
bool SceneNameAttribute::Matches(const std::string& text) const { return text == sceneName || FileNameWithoutExtension(text) == sceneName; }

PlatformExclusionAttribute::PlatformExclusionAttribute(const std::vector<OrvanEngine::RuntimePlatform>& platforms)
{
    for (OrvanEngine::RuntimePlatform p : platforms)
        platformNames.push_back(PlatformName(p));
}
OrvanEngine::ScriptAttribute PlatformExclusionAttribute::Make(const char* names)
{
    OrvanEngine::ScriptAttribute a = OrvanEngine::Attr<PlatformExclusionAttribute>();
    a.text = names;
    return a;
}

ExpectedErrorsAttribute::ExpectedErrorsAttribute(bool succeed, const std::vector<const OrvanEngine::ScriptClass*>& types) : succeedOnException(succeed)
{
    for (const OrvanEngine::ScriptClass* t : types)
        exceptionTypeNames.push_back(OrvanEngine::ScriptClassFullName(t));
}
OrvanEngine::ScriptAttribute ExpectedErrorsAttribute::Make(bool succeed, const char* names)
{
    OrvanEngine::ScriptAttribute a = OrvanEngine::Attr<ExpectedErrorsAttribute>(succeed ? 1 : 0);
    a.text = names;
    return a;
}

OrvanEngine::ScriptAttribute TestTimeLimitAttribute::Make(const char* seconds)
{
    OrvanEngine::ScriptAttribute a = OrvanEngine::Attr<TestTimeLimitAttribute>();
    a.text = seconds;
    return a;
}

std::string PlatformName(OrvanEngine::RuntimePlatform platform)
{
    using P = OrvanEngine::RuntimePlatform;
    switch (platform)
    {
    case P::OSXEditor: return "OSXEditor";
    case P::OSXPlayer: return "OSXPlayer";
    case P::WindowsPlayer: return "WindowsPlayer";
    case P::WindowsEditor: return "WindowsEditor";
    case P::IPhonePlayer: return "IPhonePlayer";
    case P::Android: return "Android";
    case P::LinuxPlayer: return "LinuxPlayer";
    case P::WebGLPlayer: return "WebGLPlayer";
    case P::WSAPlayerX86: return "WSAPlayerX86";
    case P::TizenPlayer: return "TizenPlayer";
    case P::PSP2: return "PSP2";
    case P::PS4: return "PS4";
    case P::XboxOne: return "XboxOne";
    case P::WiiU: return "WiiU";
    case P::tvOS: return "tvOS";
    }
    // A platform outside the list gets its number as text, so it still has a name of its own.
    return std::to_string(static_cast<int32_t>(platform));
}

void RegisterTestReportClasses(OrvanEngine::ScriptImageBuilder& img)
{
    // Attribute classes: what a class-table attribute names (never made by the table).
    img.Class<SceneTestAttribute>("Game", "SceneTestAttribute");
    img.Class<SceneNameAttribute>("Game", "SceneNameAttribute");
    img.Class<PlatformExclusionAttribute>("Game", "PlatformExclusionAttribute");
    img.Class<ExpectedErrorsAttribute>("Game", "ExpectedErrorsAttribute");
    img.Class<SkippedTestAttribute>("Game", "SkippedTestAttribute");
    img.Class<PassOnChecksDoneAttribute>("Game", "PassOnChecksDoneAttribute");
    img.Class<TestTimeLimitAttribute>("Game", "TestTimeLimitAttribute");
}
} // namespace Game
