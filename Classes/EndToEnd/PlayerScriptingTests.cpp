#include "Classes/EndToEnd/PlayerEndToEnd.h"

// The scripting runtime through the player's own start-up: every internal call
// registered before the engine initialises, the script images in their order,
// the scripting manager loaded from the global managers with its assemblies,
// and log records of script code carrying the script stack.

TEST_F(ScriptingStartup, TheRuntimeStartsBeforeTheEngineAndTheManagerLoadsItsAssemblies)
{
    using namespace OrvanEngine;
    EXPECT_TRUE(IsScriptingRuntimeInitialized());
    EXPECT_EQ(0, GetScriptingRuntimeStartInfo().unhandledExceptionPolicy);
    EXPECT_EQ(1, GetScriptingRuntimeStartInfo().argc);
    EXPECT_NE(nullptr, ResolveInternalCall("OrvanEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()"));
    size_t named = 0, withParameters = 0;
    ForEachInternalCallName([&](std::string_view n) {
        ++named;
        withParameters += n.find('(') != std::string_view::npos;
    });
    EXPECT_GT(named, 10u);
    EXPECT_EQ(0u, withParameters);
    // The images in their fixed order: the core library, then the engine's.
    ASSERT_GE(GetScriptImages().size(), 2u);
    EXPECT_EQ(kCoreLibraryName, GetScriptImages()[0].name);
    EXPECT_EQ(kEngineImageName, GetScriptImages()[1].name);
    EXPECT_NE(nullptr, FindClassInImage(FindScriptImage(kEngineImageName), "OrvanEngine", "GameObject"));

    // The engine's start loads the remaining global managers, the scripting manager among them.
    Start();
    MonoManager* manager = GetMonoManagerIfExists();
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(FindScriptImage(kEngineImageName), manager->GetAssemblyImage(0));
    EXPECT_EQ(FindClassInImage(FindScriptImage(kEngineImageName), "OrvanEngine", "GameObject"),
              manager->GetScriptClassForClassID(ClassID(GameObject)));

    RegisterScriptImage("EndToEnd.dll").Class<LoggingScript>("Test", "LoggingScript").StaticMethod("Report", &LoggingScript::Report);
    LogCapture log;
    Ref<ExceptionObject> exception;
    InvokeScriptMethod(FindScriptMethod(ScriptClassOf<LoggingScript>(), "Report", 0, 0).method, nullptr, nullptr, &exception);
    const std::vector<CapturedLogRecord> records = log.Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_NE(std::string::npos, records[0].stackTrace.find("Test.LoggingScript:Report ()")) << records[0].stackTrace;
}

#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypeOf.h"

// Script code in the running player: the start registered the object bindings
// and the script API's classes, so a scene object is reached by name through
// its wrapper, and a game object made and destroyed from script code goes the
// engine's way (destroyed at the frame's delayed calls).
TEST_F(ScriptingStartup, ScriptCodeReachesTheSceneThroughTheBindingsTheStartRegistered)
{
    Start();
    namespace oe = OrvanEngine;
    // The first scene's game object is stored inactive: found among all objects, not by name.
    EXPECT_EQ(oe::GameObject::Find("Root"), nullptr);
    oe::Ref<oe::GameObject> root;
    oe::ObjectArray<oe::Object> all = oe::Object::FindObjectsOfTypeIncludingAssets(oe::TypeOf<oe::GameObject>());
    for (const oe::Ref<oe::Object>& o : *all)
        if (oe::ToUTF8(o->get_name()) == "Root")
            root = oe::Ref<oe::GameObject>(static_cast<oe::GameObject*>(o.Get()));
    ASSERT_TRUE(root);
    root->SetActive(true);
    oe::Ref<oe::Transform> transform = root->get_transform();
    ASSERT_TRUE(transform);
    EXPECT_EQ(transform->GetScriptClass(), oe::ScriptClassOf<oe::Transform>());
    EXPECT_EQ(root->GetComponent(oe::TypeOf<oe::Transform>()).Get(), transform.Get());
    EXPECT_EQ(oe::GameObject::Find("Root").Get(), root.Get());

    oe::Ref<oe::GameObject> spawned = oe::New<oe::GameObject>("Spawned");
    EXPECT_EQ(oe::ToUTF8(spawned->ToString()), "Spawned (OrvanEngine.GameObject)");
    oe::Object::Destroy(spawned);
    EXPECT_TRUE(spawned);
    app().AdvanceDisplayFrames(2);
    EXPECT_FALSE(spawned);
    EXPECT_EQ(oe::GameObject::Find("Spawned"), nullptr);
}

#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Random.h"

TEST_F(ScriptingStartup, ValueTypeOperationsReachTheEngineThroughTheStartUpLists)
{
    using namespace OrvanEngine;
    // Registered by the player's start-up, not by the test.
    Random::InitState(0);
    const Random::State s = Random::get_state();
    EXPECT_EQ(1812433254u, s.s2);
    EXPECT_EQ(1900727103u, s.s3);
    EXPECT_TRUE((Quaternion::Euler(0, 90, 0) * Vector3(0, 0, 1)) == Vector3(1, 0, 0));
    EXPECT_EQ(0.69f / 1.483f, Mathf::PerlinNoise(0, 0));
    EXPECT_NE(nullptr, ScriptClassOf<Vector3>());
    EXPECT_EQ(2.0f, AnimationCurve::Linear(0, 0, 1, 4)->Evaluate(0.5f));
    EXPECT_NE(nullptr, ResolveInternalCall("OrvanEngine.RectTransform::INTERNAL_get_rect"));
}

#include "ScriptApi/Physics2D.h"
#include "ScriptApi/TextEditor.h"

TEST_F(ScriptingStartup, TextEditorsCopyThroughTheBufferTheStartUpRegistered)
{
    using namespace OrvanEngine;
    Ref<TextEditor> editor = New<TextEditor>();
    editor->set_text("copy me");
    editor->Perform(TextEditOperation::SelectAll);
    editor->Perform(TextEditOperation::Copy);
    EXPECT_EQ("copy me", GUIUtility::get_systemCopyBuffer()->ToUTF8());
    // The collision record the 2D messages take is an engine class by name.
    EXPECT_NE(nullptr, FindClassInImage(FindScriptImage("OrvanEngine.dll"), "OrvanEngine", "Collision2D"));
}

#include "Runtime/Objects/MessageHandler.h"
#include "ScriptApi/TypedLookups.h"

namespace
{
// A game component with engine-message handlers of each parameter kind.
class MessageProbe : public OrvanEngine::MonoBehaviour
{
public:
    static inline std::vector<std::string> s_Seen;
    void OnCollisionEnter2D(OrvanEngine::Ref<OrvanEngine::Collision2D> hit)
    {
        const auto contacts = hit->get_contacts();
        s_Seen.push_back("enter " + std::to_string(hit->get_relativeVelocity().y) + " " + std::to_string(contacts->Length()) + " " +
                         std::to_string((*contacts)[0]->get_point().x));
    }
    void OnCollisionExit2D() { s_Seen.push_back("exit"); }
    void OnApplicationFocus(bool focus) { s_Seen.push_back(focus ? "focus true" : "focus false"); }
    void OnJointBreak(float force) { s_Seen.push_back("break " + std::to_string(force)); }
    void OnWillRenderObject() { s_Seen.push_back("render"); }
};
}

// Engine messages reach script components of the running player through the script
// component's fallback handler, each with its argument converted by parameter type;
// the 2D collision record arrives as the script's Collision2D.
TEST_F(ScriptingStartup, EngineMessagesReachScriptHandlersWithTheirArguments)
{
    namespace oe = OrvanEngine;
    Start();
    oe::RegisterScriptImage("MessageEndToEnd.dll")
        .Class<MessageProbe>("Test", "MessageProbe")
        .Base<oe::MonoBehaviour>()
        .Method("OnCollisionEnter2D", &MessageProbe::OnCollisionEnter2D)
        .Method("OnCollisionExit2D", &MessageProbe::OnCollisionExit2D)
        .Method("OnApplicationFocus", &MessageProbe::OnApplicationFocus)
        .Method("OnJointBreak", &MessageProbe::OnJointBreak)
        .Method("OnWillRenderObject", &MessageProbe::OnWillRenderObject);
    oe::Ref<oe::GameObject> go = oe::New<oe::GameObject>("Hit");
    LogCapture log;
    oe::Ref<MessageProbe> probe = go->AddComponent<MessageProbe>();
    ASSERT_TRUE(probe);
    for (const CapturedLogRecord& r : log.Records())
        EXPECT_EQ(r.message.find("Script error"), std::string::npos) << "every handler's parameter fits its message: " << r.message;
    ::GameObject* native = static_cast<::GameObject*>(go->GetCachedNative());
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->WillHandleMessage(kMessageOnCollisionEnter2D));
    EXPECT_FALSE(native->WillHandleMessage(kMessageOnCollisionStay2D));

    oe::Ref<oe::ContactPoint2D> contact = oe::New<oe::ContactPoint2D>();
    contact->m_Point = oe::Vector2(1.5f, 2);
    oe::Ref<oe::Collision2D> record = oe::New<oe::Collision2D>();
    record->m_Contacts = oe::Array<oe::Ref<oe::ContactPoint2D>>::From({contact});
    record->m_RelativeVelocity = oe::Vector2(0, -4);
    MessageData hit;
    hit.type = MessageIdentifier::kCollision2D;
    hit.scriptObject = record.Get();
    MessageProbe::s_Seen.clear();
    native->SendMessageAny(kMessageOnCollisionEnter2D, hit);
    native->SendMessageAny(kMessageOnCollisionExit2D, hit);
    MessageData focus;
    focus.type = MessageIdentifier::kBool;
    focus.boolValue = true;
    native->SendMessageAny(kMessageOnApplicationFocus, focus);
    MessageData force;
    force.type = MessageIdentifier::kFloat;
    force.floatValue = 2.5f;
    native->SendMessageAny(kMessageOnJointBreak, force);
    MessageData none;
    native->SendMessageAny(kMessageOnWillRenderObject, none);
    // A disabled script still takes plain messages, but not the ones kept from disabled scripts.
    probe->set_enabled(false);
    native->SendMessageAny(kMessageOnWillRenderObject, none);
    native->SendMessageAny(kMessageOnCollisionExit2D, hit);
    EXPECT_EQ(MessageProbe::s_Seen, std::vector<std::string>({"enter -4.000000 1 1.500000", "exit", "focus true", "break 2.500000", "render", "exit"}));
    oe::Object::DestroyImmediate(go);
    // The level-of-detail and culling-group calls are in the player's list too.
    EXPECT_NE(nullptr, oe::ResolveInternalCall("OrvanEngine.LODGroup::SetLODs"));
    EXPECT_NE(nullptr, oe::ResolveInternalCall("OrvanEngine.CullingGroup::FinalizerFailure"));
}

// The pointer messages of the running player: a finger on the screen is the mouse,
// the loop's pointer step casts the camera's ray through the 3D physics scene, and
// the collider under it hears press, release-over and release; pressed there and
// dragged off, it hears the drag and the exit, and the release without release-over.
#include "ScriptApi/Camera.h"
#include "ScriptApi/Physics.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
class PointerProbe : public OrvanEngine::MonoBehaviour
{
public:
    static inline std::vector<std::string> s_Seen;
    void OnMouseDown() { s_Seen.push_back("down"); }
    void OnMouseDrag() { s_Seen.push_back("drag"); }
    void OnMouseUp() { s_Seen.push_back("up"); }
    void OnMouseUpAsButton() { s_Seen.push_back("upAsButton"); }
    void OnMouseEnter() { s_Seen.push_back("enter"); }
    void OnMouseExit() { s_Seen.push_back("exit"); }
};
} // namespace

TEST_F(PointerStartup, APointerOverAColliderSendsItsMessagesThroughTheCamerasRay)
{
    namespace oe = OrvanEngine;
    Start();
    oe::RegisterScriptImage("PointerEndToEnd.dll")
        .Class<PointerProbe>("Test", "PointerProbe")
        .Base<oe::MonoBehaviour>()
        .Method("OnMouseDown", &PointerProbe::OnMouseDown)
        .Method("OnMouseDrag", &PointerProbe::OnMouseDrag)
        .Method("OnMouseUp", &PointerProbe::OnMouseUp)
        .Method("OnMouseUpAsButton", &PointerProbe::OnMouseUpAsButton)
        .Method("OnMouseEnter", &PointerProbe::OnMouseEnter)
        .Method("OnMouseExit", &PointerProbe::OnMouseExit);
    ASSERT_NE(GetBuildSettingsIfExists(), nullptr);
    GetBuildSettingsIfExists()->usesOnMouseEvents = true;
    // The test bundle's managers hold no physics settings; the sample game's do.
    PhysicsManager* settings = nullptr;
    if (!GetPhysicsManagerIfExists())
    {
        settings = CreateObjectFromCode<PhysicsManager>();
        SetManager(kPhysicsManager, settings);
    }
    // A camera at the origin looking along +z, a box 5 units ahead of it in the middle of the view.
    oe::Ref<oe::GameObject> view = oe::New<oe::GameObject>("View");
    ASSERT_TRUE(view->AddComponent<oe::Camera>());
    oe::Ref<oe::GameObject> box = oe::New<oe::GameObject>("Box");
    box->get_transform()->set_position(oe::Vector3(0, 0, 5));
    ASSERT_TRUE(box->AddComponent<oe::BoxCollider>());
    ASSERT_TRUE(box->AddComponent<PointerProbe>());
    app().AdvanceDisplayFrames(1);

    // The view's middle (284, 160) is the screen's; (10, 10) is far off the box.
    PointerProbe::s_Seen.clear();
    app().TouchBegan(7, 284, 160);
    app().AdvanceDisplayFrames(1);
    app().TouchEnded(7, 284, 160);
    app().AdvanceDisplayFrames(2);
    // The finger appears and presses in one frame: the press, then the hover's enter.
    EXPECT_EQ(PointerProbe::s_Seen, (std::vector<std::string>{"down", "enter", "upAsButton", "up"}));

    PointerProbe::s_Seen.clear();
    app().TouchBegan(8, 284, 160);
    app().AdvanceDisplayFrames(1);
    app().TouchMoved(8, 10, 10);
    app().AdvanceDisplayFrames(1);
    app().TouchEnded(8, 10, 10);
    app().AdvanceDisplayFrames(2);
    const std::vector<std::string>& seen = PointerProbe::s_Seen;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "down");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "drag"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "exit"), seen.end());
    EXPECT_EQ(seen.back(), "up");
    EXPECT_EQ(std::find(seen.begin(), seen.end(), "upAsButton"), seen.end());

    // The camera's pointer ray never reaches layer 2, whatever the masks.
    box->set_layer(2);
    PointerProbe::s_Seen.clear();
    app().TouchBegan(9, 284, 160);
    app().AdvanceDisplayFrames(1);
    app().TouchEnded(9, 284, 160);
    app().AdvanceDisplayFrames(2);
    EXPECT_TRUE(PointerProbe::s_Seen.empty());
    oe::Object::DestroyImmediate(box);

    // A collider under a body: the messages go to the collider's own object.
    oe::Ref<oe::GameObject> body = oe::New<oe::GameObject>("Body");
    body->get_transform()->set_position(oe::Vector3(0, 0, 5));
    oe::Ref<oe::Rigidbody> rigidbody = body->AddComponent<oe::Rigidbody>();
    ASSERT_TRUE(rigidbody);
    rigidbody->set_isKinematic(true);
    oe::Ref<oe::GameObject> part = oe::New<oe::GameObject>("Part");
    part->get_transform()->SetParent(body->get_transform(), false);
    ASSERT_TRUE(part->AddComponent<oe::BoxCollider>());
    ASSERT_TRUE(part->AddComponent<PointerProbe>());
    PointerProbe::s_Seen.clear();
    // The pointer rests where the last touch ended: the part is hovered first.
    app().AdvanceDisplayFrames(1);
    app().TouchBegan(10, 284, 160);
    app().AdvanceDisplayFrames(1);
    app().TouchEnded(10, 284, 160);
    app().AdvanceDisplayFrames(2);
    EXPECT_EQ(PointerProbe::s_Seen, (std::vector<std::string>{"enter", "down", "upAsButton", "up"}));
    oe::Object::DestroyImmediate(body);
    oe::Object::DestroyImmediate(view);
    if (settings)
    {
        SetManager(kPhysicsManager, nullptr);
        DestroyObject(settings);
    }
}

// The engine state script code reads in the running player: the start registered
// the player's own bindings, and the shell's displays reached the script display list.
#include "ScriptApi/Application.h"
#include "ScriptApi/Display.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Time.h"

TEST_F(ScriptingStartup, ScriptCodeReadsTheScreenDisplaysAndClocksOfTheRunningPlayer)
{
    using namespace OrvanEngine;
    Start();
    app().AdvanceDisplayFrames(4);
    EXPECT_EQ(Application::get_platform(), RuntimePlatform::IPhonePlayer);
    EXPECT_GT(Time::get_frameCount(), 0);
    EXPECT_GT(Screen::get_width(), 0);
    EXPECT_GT(Screen::get_height(), 0);
    Ref<Display> main = Display::get_main();
    ASSERT_TRUE(main);
    EXPECT_NE(main->nativeDisplay, 0);
    EXPECT_GT(main->get_systemWidth(), 0);
    EXPECT_GT(main->get_renderingWidth(), 0);
}

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/JsonUtility.h"

namespace
{
class SaveRecord : public OrvanEngine::ScriptObject
{
public:
    int32_t level = 0;
    OrvanEngine::Ref<OrvanEngine::Array<float>> times;
    OrvanEngine::Ref<OrvanEngine::Gradient> tint;
};
} // namespace

TEST_F(ScriptingStartup, JsonUtilityReachesTheEngineThroughTheStartUpLists)
{
    using namespace OrvanEngine;
    if (!ScriptClassOf<SaveRecord>())
        RegisterScriptImage("EndToEndJson.dll")
            .Class<SaveRecord>("Game", "SaveRecord")
            .Field("level", &SaveRecord::level)
            .Field("times", &SaveRecord::times)
            .Field("tint", &SaveRecord::tint);
    // The JSON calls and the gradient's native value are registered by the player's start.
    Ref<SaveRecord> save = New<SaveRecord>();
    save->level = 3;
    save->times = Array<float>::From({1.5f});
    save->tint = New<Gradient>();
    const std::string text = ToUTF8(JsonUtility::ToJson(save));
    EXPECT_EQ(0u, text.find("{\"level\":3,\"times\":[1.5],\"tint\":{\"key0\":{\"r\":255,"));
    Ref<SaveRecord> back = JsonUtility::FromJson<SaveRecord>(String::New(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(3, back->level);
    EXPECT_EQ(1.5f, (*back->times)[0]);
}

// A second scene loaded additively and asynchronously while the player runs:
// the player's frames integrate it, and the first scene, loaded by the start-up
// through the scene manager, stays active with its objects.
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/SceneManager/LoadSceneOperation.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
    class SecondScene : public FirstScene
    {
    protected:
        void WriteMoreData(const std::string& dataFolder) override
        {
            SerializedFileBuilder b("level1");
            int64_t id = 1;
            for (const char* name : {"Floor", "Enemy"})
            {
                auto* go = static_cast<GameObject*>(b.Produce(ClassID(GameObject), id++));
                auto* t = static_cast<Transform*>(b.Produce(ClassID(Transform), id++));
                ASSERT_TRUE(go && t);
                go->SetName(name);
                go->AppendComponentNoAwake(t);
            }
            ASSERT_TRUE(b.WriteToFile(dataFolder + "/level1", true));
            b.DestroyObjects();
        }
    };

    std::vector<std::string> RootNamesOf(const RuntimeScene& scene)
    {
        std::vector<Transform*> roots;
        GetRuntimeSceneManager().GetRoots(scene, roots);
        std::vector<std::string> names;
        for (Transform* t : roots)
            names.push_back(t->GetGameObjectPtr()->GetName());
        return names;
    }
}

TEST_F(SecondScene, LoadsAdditivelyInThePlayersFramesBesideTheFirst)
{
    Start();
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    RuntimeScene* first = scenes.GetActiveScene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->path, "Assets/Scenes/Tower.scene");
    EXPECT_EQ(first->buildIndex, 0);
    EXPECT_EQ(RootNamesOf(*first), std::vector<std::string>{"Root"});

    SceneLoadInfo info;
    ASSERT_TRUE(scenes.GetSceneLoadInfo("Boot", -1, info));
    RuntimeScene* second = nullptr;
    LoadSceneOperation* op = scenes.LoadSceneAsync(info.path, info.levelPath, info.sharedAssetsPath, info.buildIndex, kLoadSceneAdditive, false, &second);
    for (int i = 0; i < 5000 && !op->IsDone(); ++i)
    {
        app().AdvanceDisplayFrames(1);
        Thread::Sleep(0.001);
    }
    ASSERT_TRUE(op->IsDone());
    op->Release();
    EXPECT_EQ(scenes.GetActiveScene(), first);
    EXPECT_EQ(RootNamesOf(*first), std::vector<std::string>{"Root"});
    EXPECT_EQ(RootNamesOf(*second), (std::vector<std::string>{"Floor", "Enemy"}));
    EXPECT_EQ(scenes.GetSceneCount(), 2);
}

// Run-on-load methods the bundle's manager lists run during the start-up load of
// the first scene: the before-awake ones once its objects exist, then the after ones.
namespace
{
    std::vector<std::string> g_RunOnLoad;

    struct BootScript : OrvanEngine::ScriptObject
    {
        static void Note(const char* when)
        {
            namespace oe = OrvanEngine;
            bool root = false;
            oe::ObjectArray<oe::Object> all = oe::Object::FindObjectsOfTypeIncludingAssets(oe::TypeOf<oe::GameObject>());
            for (const oe::Ref<oe::Object>& o : *all)
                root = root || oe::ToUTF8(o->get_name()) == "Root";
            g_RunOnLoad.push_back(std::string(when) + (root ? " with Root" : " without Root"));
        }
        static void Before() { Note("before"); }
        static void After() { Note("after"); }
    };

    class RunOnLoadStartup : public ScriptingStartup
    {
    protected:
        TestBundleOptions BundleOptions() override
        {
            TestBundleOptions o;
            o.scriptAssemblies = {"OrvanEngine.dll", "EndToEndBoot.dll"};
            o.runOnLoad = {{"Test", "BootScript", "After", false}, {"Test", "BootScript", "Missing", true}, {"Test", "BootScript", "Before", true}};
            return o;
        }
    };
}

TEST_F(RunOnLoadStartup, TheFirstScenesLoadRunsTheListedMethodsBeforeAndAfterItsObjectsWake)
{
    static bool registered = false;
    if (!registered)
        OrvanEngine::RegisterScriptImage("EndToEndBoot.dll")
            .Class<BootScript>("Test", "BootScript")
            .StaticMethod("Before", &BootScript::Before)
            .StaticMethod("After", &BootScript::After);
    registered = true;
    g_RunOnLoad.clear();
    Start();
    EXPECT_EQ(g_RunOnLoad, (std::vector<std::string>{"before with Root", "after with Root"}));
    app().AdvanceDisplayFrames(3);
    EXPECT_EQ(g_RunOnLoad.size(), 2u);
}

#include <mutex>
#include <thread>

#include "Runtime/Core/Threads/ThreadId.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"

namespace
{
    std::mutex g_HeardLock;
    std::vector<std::string> g_Heard;
    void HearLog(const char* list, const OrvanEngine::Ref<OrvanEngine::String>& message)
    {
        std::lock_guard<std::mutex> guard(g_HeardLock);
        g_Heard.push_back(std::string(list) + " " + OrvanEngine::ToUTF8(message) + (CurrentThreadIsMainThread() ? " on main" : " on worker"));
    }
    void HearMainLog(OrvanEngine::Ref<OrvanEngine::String> m, OrvanEngine::Ref<OrvanEngine::String>, OrvanEngine::LogType) { HearLog("main", m); }
    void HearAnyLog(OrvanEngine::Ref<OrvanEngine::String> m, OrvanEngine::Ref<OrvanEngine::String>, OrvanEngine::LogType) { HearLog("any", m); }
}

// Script logging through the player's start-up lists: the log handler's binding
// writes the record, and the engine's forwarder reaches the script log callbacks
// on the thread that logged.
TEST_F(ScriptingStartup, ScriptLogsAndLogCallbacksRunThroughTheStartUpLists)
{
    namespace oe = OrvanEngine;
    Start();
    {
        LogCapture log;
        oe::Debug::LogWarning("from script");
        const std::vector<CapturedLogRecord> records = log.Records();
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(0x4200u, records[0].mode);
        EXPECT_EQ(kDebugBindingsFile, records[0].file);
        EXPECT_EQ(42, records[0].line);
    }
    g_Heard.clear();
    oe::Application::add_logMessageReceived(&HearMainLog);
    oe::Application::add_logMessageReceivedThreaded(&HearAnyLog);
    {
        LogCapture quiet;
        oe::Debug::Log("hello");
        std::thread([] { oe::Debug::LogError("from a worker"); }).join();
    }
    oe::Application::remove_logMessageReceived(&HearMainLog);
    oe::Application::remove_logMessageReceivedThreaded(&HearAnyLog);
    SetLogCallbackDefined(false);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"main hello on main", "any hello on main", "any from a worker on worker"}));
}

#include "Game/Gameplay/Mode/ModeConfig.h"
#include "Game/Gameplay/Mode/ModeHeroSwitcher.h"
#include "Game/Gameplay/Mode/ModeKit.h"
#include "Game/Gameplay/Floors/DungeonBlocks.h"
#include "Game/Base/Delegate.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/OrderedDict.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/TypedLookups.h"

namespace
{
// A game component that raises an event each update; a handler raises a game error.
class GameErrorProbe : public OrvanEngine::MonoBehaviour
{
public:
    static inline int s_Updates = 0;
    Game::Event<int32_t> Ticked;
    void Update()
    {
        ++s_Updates;
        Ticked.Raise(s_Updates);
    }
};
}

// Game code in the running player: an error a game handler raises ends only that
// update; the engine logs it with the script frames, and the next frames run.
TEST_F(ScriptingStartup, AGameErrorEndsOnlyItsUpdateAndThePlayersFramesGoOn)
{
    namespace oe = OrvanEngine;
    GameErrorProbe::s_Updates = 0;
    Start();
    oe::RegisterScriptImage("GameEndToEnd.dll")
        .Class<GameErrorProbe>("Game.Test", "GameErrorProbe")
        .Base<oe::MonoBehaviour>()
        .Method("Update", &GameErrorProbe::Update);
    oe::Ref<oe::GameObject> go = oe::New<oe::GameObject>("Probe");
    oe::Ref<GameErrorProbe> probe = go->AddComponent<GameErrorProbe>();
    ASSERT_TRUE(probe);
    Game::OrderedDict<std::string, int32_t> table;
    probe->Ticked += Game::Delegate<void(int32_t)>::Lambda([&](int32_t) { Game::At(table, std::string("missing")); });
    LogCapture log;
    app().AdvanceDisplayFrames(3);
    EXPECT_GE(GameErrorProbe::s_Updates, 2) << "the frames after an error run";
    const std::vector<CapturedLogRecord> records = log.Records();
    ASSERT_EQ(records.size(), static_cast<size_t>(GameErrorProbe::s_Updates));
    for (const CapturedLogRecord& r : records)
    {
        EXPECT_NE(r.message.find("KeyNotFoundException"), std::string::npos) << r.message;
        EXPECT_NE((r.message + r.stackTrace).find("Game.Test.GameErrorProbe:Update"), std::string::npos) << r.stackTrace;
    }
    log.Clear();
    Game::LogWarning("from game code");
    EXPECT_TRUE(log.ExpectMessages({"from game code"}));
    oe::Object::DestroyImmediate(go);
}

#include <map>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Counts the "OnWillRenderObject" messages its game object gets.
class WillRenderProbe : public OrvanEngine::MonoBehaviour
{
public:
    static inline std::map<std::string, int> s_Count;
    void OnWillRenderObject() { ++s_Count[get_gameObject()->get_name()->ToUTF8()]; }
};
}

// Each camera that draws a renderer sends its game object "OnWillRenderObject" once a
// render; a renderer out of every camera's view gets none, and a disabled script none.
TEST_F(ScriptingStartup, VisibleRenderersGetOnWillRenderObjectFromEachCameraThatDrawsThem)
{
    namespace oe = OrvanEngine;
    Start();
    oe::RegisterScriptImage("WillRenderEndToEnd.dll")
        .Class<WillRenderProbe>("Test", "WillRenderProbe")
        .Base<oe::MonoBehaviour>()
        .Method("OnWillRenderObject", &WillRenderProbe::OnWillRenderObject);
    const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
    ::GameObject* eye = CreateGameObjectWithComponents("Eye", cameraComponents);
    Camera& camera = *eye->QueryComponent<Camera>();
    camera.SetNear(0.3f);
    camera.SetFar(100);
    Mesh* quad = CreateObjectFromCode<Mesh>();
    const Vector3f v[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    quad->SetVertices(v, 4);
    const uint32_t tris[6] = {0, 2, 1, 0, 3, 2};
    quad->SetTriangles(tris, 6, 0, kPrimitiveTriangles, true);
    quad->RecalculateBounds();
    std::vector<oe::Ref<oe::GameObject>> objects;
    std::vector<oe::Ref<WillRenderProbe>> probes;
    for (const auto& [name, z] : {std::pair<const char*, float>{"Seen", 5.0f}, {"Behind", -5.0f}, {"Quiet", 6.0f}})
    {
        oe::Ref<oe::GameObject> go = oe::New<oe::GameObject>(name);
        ::GameObject* native = static_cast<::GameObject*>(go->GetCachedNative());
        ASSERT_NE(native, nullptr);
        native->GetTransform()->SetPosition(Vector3f(0, 0, z));
        ASSERT_NE(AddComponent(*native, ClassID(MeshFilter)), nullptr);
        ASSERT_NE(AddComponent(*native, ClassID(MeshRenderer)), nullptr);
        native->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(quad));
        probes.push_back(go->AddComponent<WillRenderProbe>());
        ASSERT_TRUE(probes.back());
        objects.push_back(go);
    }
    probes[2]->set_enabled(false);
    WillRenderProbe::s_Count.clear();
    app().AdvanceDisplayFrames(3);
    const int frames = WillRenderProbe::s_Count["Seen"];
    EXPECT_GE(frames, 2) << "one message a frame from the one camera";
    EXPECT_EQ(WillRenderProbe::s_Count.count("Behind"), 0u) << "behind the camera";
    EXPECT_EQ(WillRenderProbe::s_Count.count("Quiet"), 0u) << "a disabled script takes no rendering messages";
    // A second camera drawing the same object sends its own.
    ::GameObject* second = CreateGameObjectWithComponents("Second Eye", cameraComponents);
    WillRenderProbe::s_Count.clear();
    app().AdvanceDisplayFrames(3);
    EXPECT_EQ(WillRenderProbe::s_Count["Seen"], 2 * frames);
    for (oe::Ref<oe::GameObject>& go : objects)
        oe::Object::DestroyImmediate(go);
    DestroyGameObjectHierarchy(*second);
    DestroyGameObjectHierarchy(*eye);
    DestroyObject(quad);
}

#include <fstream>
#include <regex>
#include <sstream>

// Every internal call the GUI script classes name, read from their sources, is
// registered by the player's start-up: the list of unresolved ones is empty.
TEST_F(ScriptingStartup, EveryInternalCallOfTheGUIScriptClassesIsRegistered)
{
    using namespace OrvanEngine;
    const char* sources[] = {"ScriptApi/GUI.cpp", "ScriptApi/GUIStyle.cpp", "ScriptApi/GUIEvent.cpp", "ScriptApi/GUIAutoLayout.cpp",
                             "ScriptApi/TextEditor.cpp", "ScriptApi/TextEditorField.cpp", "ScriptApi/UserAuthorizationDialog.cpp"};
    const std::regex call("\"(OrvanEngine\\.[A-Za-z0-9_]+::[A-Za-z0-9_]+)\\(");
    std::vector<std::string> named, unresolved;
    for (const char* file : sources)
    {
        std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/" + file);
        ASSERT_TRUE(in.good()) << file;
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        for (std::sregex_iterator it(all.begin(), all.end(), call), end; it != end; ++it)
            named.push_back((*it)[1].str());
        // Names a macro makes from its name argument: "OrvanEngine.C::get_" #name, one per use.
        const std::regex macro("#define (ORVAN_[A-Z_]+)\\(([^)]*)\\)");
        const std::regex piece("\"(OrvanEngine\\.[A-Za-z0-9_]+::[A-Za-z0-9_]*)\" #([a-z]+)");
        for (std::sregex_iterator m(all.begin(), all.end(), macro), end; m != end; ++m)
        {
            std::vector<std::string> params;
            std::stringstream list((*m)[2].str());
            for (std::string p; std::getline(list, p, ',');)
                params.push_back(std::regex_replace(p, std::regex("\\s"), ""));
            const size_t bodyEnd = all.find("#undef " + (*m)[1].str(), static_cast<size_t>(m->position()));
            const std::string body = all.substr(static_cast<size_t>(m->position()), bodyEnd - static_cast<size_t>(m->position()));
            std::vector<std::pair<std::string, size_t>> prefixes;
            for (std::sregex_iterator q(body.begin(), body.end(), piece); q != end; ++q)
                for (size_t i = 0; i < params.size(); ++i)
                    if (params[i] == (*q)[2].str())
                        prefixes.emplace_back((*q)[1].str(), i);
            const std::regex use("\n" + (*m)[1].str() + "\\(([^)]*)\\)");
            for (std::sregex_iterator u(all.begin(), all.end(), use); u != end; ++u)
            {
                std::vector<std::string> args;
                std::stringstream a((*u)[1].str());
                for (std::string x; std::getline(a, x, ',');)
                    args.push_back(std::regex_replace(x, std::regex("\\s"), ""));
                for (const auto& [prefix, index] : prefixes)
                    if (index < args.size())
                        named.push_back(prefix + args[index]);
            }
        }
    }
    EXPECT_GT(named.size(), 100u);
    for (const std::string& n : named)
        if (!ResolveInternalCall(n))
            unresolved.push_back(n);
    EXPECT_EQ(unresolved, std::vector<std::string>{});
}
