// Asking the user for the webcam or the microphone: the request's operation, the
// engine's dialog the GUI hands every event to while it waits, the answer given by a
// press on the dialog, and the dialog's end.
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/UserAuthorization.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIEvent.h"
#include "ScriptApi/UserAuthorizationDialog.h"
#include "ScriptApi/Tests/GUISourceSkin.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestInternalCalls.h"

namespace OrvanEngine::scripttest
{
namespace
{
std::vector<std::string> g_AuthCalls;

// A GUI component of the game: notes each event it is given.
class AuthGuiBystander : public MonoBehaviour
{
public:
    void OnGUI() { g_AuthCalls.push_back(std::string("game:") + (Event::get_current()->get_type() == EventType::Repaint ? "repaint" : "other")); }
};

// Waits on a request and notes what it finds when it goes on.
class AuthAsker : public MonoBehaviour
{
public:
    Ref<AsyncOperation> op;
    Enumerator Wait()
    {
        co_yield op;
        const bool dialogAlive = GetUserAuthorizationState().IsPending() || GetIMGUIModule().IsDispatchingInput();
        g_AuthCalls.push_back(std::string("resumed ") + (Application::HasUserAuthorization(UserAuthorization::WebCam) ? "granted" : "refused") +
                              (dialogAlive ? " inside" : ""));
    }
};

// A GUI component that answers for the user when it is handed a release.
class AuthImpostor : public MonoBehaviour
{
public:
    static inline InstanceID s_ID = 0;
    static InstanceID Self() { return s_ID; }
    bool heard = false;
    void OnGUI()
    {
        if (Event::get_current()->get_type() == EventType::MouseUp)
        {
            g_AuthCalls.push_back("impostor answers");
            heard = GetUserAuthorizationState().Reply(GetInstanceID(), true);
        }
    }
};

void RegisterAuthTestClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ScriptImageBuilder img = RegisterScriptImage("UserAuthorizationTest.dll");
    img.Class<AuthGuiBystander>("Test", "AuthGuiBystander").Base<MonoBehaviour>().Method("OnGUI", &AuthGuiBystander::OnGUI);
    img.Class<AuthAsker>("Test", "AuthAsker").Base<MonoBehaviour>();
    img.Class<AuthImpostor>("Test", "AuthImpostor").Base<MonoBehaviour>().Method("OnGUI", &AuthImpostor::OnGUI);
}

InputEvent AuthMouse(int32_t type, Vector2f at)
{
    InputEvent e;
    e.type = type;
    e.mousePosition = at;
    return e;
}

constexpr float kScreenW = 640, kScreenH = 1136;

struct UserAuthorizationDialogs : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        RegisterAuthTestClasses();
        InstallIMGUIModule();
        UseSourceGUISkin();
        StandInForInternalCall("OrvanEngine.Screen::get_width", +[]() -> int32_t { return static_cast<int32_t>(kScreenW); });
        StandInForInternalCall("OrvanEngine.Screen::get_height", +[]() -> int32_t { return static_cast<int32_t>(kScreenH); });
        GetGUIEventManager().ClearEvents();
        GetGUISharedState().hotControl = 0;
        GetIMGUIModule().services.authorizationDialog = &GetUserAuthorizationDialog;
        g_AuthCalls.clear();
    }
    void TearDown() override
    {
        GetUserAuthorizationState().Reset();
        GetIMGUIModule().services.authorizationDialog = nullptr;
        GetGUIEventManager().ClearEvents();
        ScriptWorld::TearDown();
    }
    static std::vector<std::string> Repaint()
    {
        g_AuthCalls.clear();
        GetIMGUIModule().RepaintGUIForDisplay(0);
        std::vector<std::string> r;
        r.swap(g_AuthCalls);
        return r;
    }
    // A press and release at a point, each in a frame of its own with a repaint after it.
    static std::vector<std::string> Tap(Vector2f at)
    {
        g_AuthCalls.clear();
        for (int32_t type : {InputEvent::kMouseDown, InputEvent::kMouseUp})
        {
            GetGUIEventManager().QueueEvent(AuthMouse(type, at));
            GetIMGUIModule().ProcessGUIInputEvents();
            GetGUIEventManager().ClearEvents();
        }
        std::vector<std::string> r;
        r.swap(g_AuthCalls);
        return r;
    }
    // A button's middle on the screen, from the window's place.
    static Vector2f Middle(Rect button)
    {
        const Rect w = UserAuthorizationDialog::WindowRect(kScreenW, kScreenH);
        return Vector2f(w.x + button.x + button.width / 2, w.y + button.y + button.height / 2);
    }
    static ::GameObject* DialogObject()
    {
        ::Object* o = FindObjectByInstanceID(GetIMGUIModule().services.authorizationDialog());
        return o ? static_cast<::MonoBehaviour*>(o)->GetGameObjectPtr() : nullptr;
    }
};

TEST_F(UserAuthorizationDialogs, APressOnTheDialogAnswersTheRequestAndTheDialogGoesAtTheNextEvent)
{
    struct Case
    {
        Rect button;
        bool granted;
        const char* logged;
    };
    const Case cases[] = {
        {UserAuthorizationDialog::kAllowButton, true, "User authorization: webcam granted"},
        {UserAuthorizationDialog::kDenyButton, false, "User authorization: webcam denied"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        Ref<GameObject> go = New<GameObject>("Game");
        go->AddComponent(TypeOf<AuthGuiBystander>());
        EXPECT_EQ(Repaint(), (std::vector<std::string>{"game:other", "game:repaint"}));
        Ref<AsyncOperation> op = Application::RequestUserAuthorization(UserAuthorization::WebCam);
        ASSERT_TRUE(op);
        EXPECT_FALSE(op->get_isDone());
        EXPECT_TRUE(GetUserAuthorizationState().IsPending());

        // The dialog is made on a hidden game object of its name, and takes every event alone.
        EXPECT_EQ(Repaint(), std::vector<std::string>{});
        ::GameObject* host = DialogObject();
        ASSERT_NE(host, nullptr);
        EXPECT_STREQ(host->GetName(), "UserAuthorizationDialog");
        EXPECT_EQ(host->GetHideFlags(), 61u);
        const InstanceID hostID = host->GetInstanceID();
        // A press outside the buttons answers nothing.
        EXPECT_EQ(Tap(Vector2f(5, 5)), std::vector<std::string>{});
        EXPECT_TRUE(GetUserAuthorizationState().IsPending());

        ScriptLogCapture log;
        EXPECT_EQ(Tap(Middle(c.button)), std::vector<std::string>{});
        EXPECT_TRUE(log.ExpectMessages({c.logged}));
        EXPECT_TRUE(op->get_isDone());
        EXPECT_FALSE(GetUserAuthorizationState().IsPending());
        EXPECT_EQ(Application::HasUserAuthorization(UserAuthorization::WebCam), c.granted);
        EXPECT_FALSE(Application::HasUserAuthorization(UserAuthorization::Microphone));
        // The next event ends the dialog; the game's component is called again.
        EXPECT_EQ(Repaint(), (std::vector<std::string>{"game:other", "game:repaint"}));
        EXPECT_EQ(FindObjectByInstanceID(hostID), nullptr);
        GetUserAuthorizationState().Reset();
        Object::DestroyImmediate(go);
    }
}

TEST_F(UserAuthorizationDialogs, AWaitingCoroutineGoesOnOnceAfterTheAnswerOutsideTheDialogsCall)
{
    Ref<GameObject> go = New<GameObject>("Asker");
    Ref<AuthAsker> asker = go->AddComponent(TypeOf<AuthAsker>()).As<AuthAsker>();
    asker->op = Application::RequestUserAuthorization(UserAuthorization::WebCam);
    asker->StartCoroutine(asker->Wait());
    Repaint();
    EXPECT_TRUE(Tap(Middle(UserAuthorizationDialog::kAllowButton)).empty()) << "not from inside the press";
    EXPECT_EQ(Repaint(), std::vector<std::string>{"resumed granted"});
    EXPECT_TRUE(Repaint().empty());
}

TEST_F(UserAuthorizationDialogs, RequestsForGrantedModesAreDoneAtOnceAndARequestMadeMeanwhileJoinsTheOneShown)
{
    Ref<AsyncOperation> webcam = Application::RequestUserAuthorization(UserAuthorization::WebCam);
    Repaint();
    Ref<AsyncOperation> both = Application::RequestUserAuthorization(UserAuthorization::WebCam | UserAuthorization::Microphone);
    EXPECT_EQ(GetUserAuthorizationState().GetPendingModes(), 3);
    EXPECT_EQ(UserAuthorizationDialog::Question(3), "Allow this game to use your webcam and microphone?");
    Tap(Middle(UserAuthorizationDialog::kAllowButton));
    EXPECT_TRUE(webcam->get_isDone());
    EXPECT_TRUE(both->get_isDone());
    EXPECT_TRUE(Application::HasUserAuthorization(UserAuthorization::WebCam | UserAuthorization::Microphone));
    Repaint();

    // Granted already: no dialog.
    Ref<AsyncOperation> again = Application::RequestUserAuthorization(UserAuthorization::Microphone);
    EXPECT_TRUE(again->get_isDone());
    EXPECT_EQ(GetIMGUIModule().services.authorizationDialog(), 0);

    // No mode named: an error, and nothing to ask.
    ScriptLogCapture log;
    Ref<AsyncOperation> none = Application::RequestUserAuthorization(static_cast<UserAuthorization>(8));
    EXPECT_TRUE(none->get_isDone());
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_FALSE(Application::HasUserAuthorization(static_cast<UserAuthorization>(0)));
    EXPECT_FALSE(GetUserAuthorizationState().IsPending());
}

TEST_F(UserAuthorizationDialogs, OnlyTheDialogAnsweringAnInputEventIsHeard)
{
    Ref<AsyncOperation> op = Application::RequestUserAuthorization(UserAuthorization::Microphone);
    Repaint();
    ::GameObject* host = DialogObject();
    ASSERT_NE(host, nullptr);
    const InstanceID dialog = GetIMGUIModule().services.authorizationDialog();
    ScriptLogCapture log;
    // Outside the GUI's input, and for a component other than the dialog.
    EXPECT_FALSE(GetUserAuthorizationState().Reply(dialog, true));
    EXPECT_FALSE(GetUserAuthorizationState().Reply(host->GetInstanceID(), true));
    // Another GUI component given the events as if it were the dialog, answering a release.
    Ref<GameObject> other = New<GameObject>("Other");
    Ref<AuthImpostor> impostor = other->AddComponent(TypeOf<AuthImpostor>()).As<AuthImpostor>();
    AuthImpostor::s_ID = impostor->GetInstanceID();
    GetIMGUIModule().services.authorizationDialog = &AuthImpostor::Self;
    EXPECT_EQ(Tap(Vector2f(1, 1)), std::vector<std::string>{"impostor answers"});
    GetIMGUIModule().services.authorizationDialog = &GetUserAuthorizationDialog;
    EXPECT_FALSE(impostor->heard);
    Object::DestroyImmediate(other);
    EXPECT_EQ(log.Count(), 3u);
    EXPECT_TRUE(GetUserAuthorizationState().IsPending());
    EXPECT_FALSE(op->get_isDone());

    // A dialog something else destroyed (a scene change) is made again while the request waits.
    DestroyObjectChecked(host);
    Repaint();
    ASSERT_NE(DialogObject(), nullptr);
    EXPECT_NE(GetIMGUIModule().services.authorizationDialog(), dialog);
    Tap(Middle(UserAuthorizationDialog::kDenyButton));
    EXPECT_TRUE(op->get_isDone());
    EXPECT_FALSE(Application::HasUserAuthorization(UserAuthorization::Microphone));
}
} // namespace
} // namespace OrvanEngine::scripttest
