/*
 * Keeps track of which webcam and microphone modes the user granted and puts open requests to a
 * script dialog. Request adds the missing modes to m_Pending and parks its operation in m_Waiting;
 * Reply, reached from the dialog's script, settles all of them with one answer and moves the
 * operations to m_Answered. GetDialog drives the rest: it either supplies the dialog or, with
 * nothing pending, removes it and resumes the answered coroutines. An answer therefore takes
 * effect in two steps, and the second one needs a further GetDialog call.
 */
#include "Runtime/IMGUI/UserAuthorization.h"

#include <string>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Loading/Preload/AsyncOperation.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/SceneBindings.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
constexpr const char* kDialogName = "UserAuthorizationDialog";
constexpr uint32_t kHideAndDontSave = 61;

class UserAuthorizationOperation final : public AsyncOperation
{
public:
    bool IsDone() const override { return m_Done; }
    float GetProgress() const override { return m_Done ? 1.0f : 0.0f; }
    void MarkDone() { m_Done = true; }

private:
    bool m_Done = false;
};

// Expects a mask with at least one known bit: whatever is neither both modes nor the webcam alone
// reads as the microphone. Settle meets this by calling it before m_Pending is cleared.
std::string ModeWords(int32_t mode)
{
    if (mode == kUserAuthorizationModes)
        return "webcam and microphone";
    return mode == kUserAuthorizationWebCam ? "webcam" : "microphone";
}

// While the answered operations' coroutines resume, nothing may answer for the user.
bool g_Completing = false;
} // namespace

AsyncOperation* UserAuthorizationState::Request(int32_t mode)
{
    auto* op = new UserAuthorizationOperation();
    // Unknown bits are reported but do not stop the known ones: mode 6 gives known 2, logs the
    // error and goes on with the microphone. Mode 4 gives known 0, so nothing is missing and the
    // operation comes back done.
    const int32_t known = mode & kUserAuthorizationModes;
    if (known == 0 || known != mode)
        ErrorString(FormatString("RequestUserAuthorization: mode %d names %s", mode, known == 0 ? "neither the webcam nor the microphone" : "unknown modes, left out").c_str());
    // With the webcam granted (1), mode 3 leaves 3 & ~1 = 2, so only the microphone is asked for.
    const int32_t missing = known & ~m_Granted;
    if (missing == 0)
    {
        op->MarkDone();
        return op;
    }
    m_Pending |= missing;
    // This extra reference belongs to m_Waiting and later to m_Answered; CompleteAnswered releases
    // it after the coroutine has run.
    op->Retain();
    m_Waiting.push_back(op);
    return op;
}

bool UserAuthorizationState::Has(int32_t mode) const
{
    // Unknown bits are dropped before the test, so mode 5 is answered like mode 1.
    const int32_t known = mode & kUserAuthorizationModes;
    return known != 0 && (m_Granted & known) == known;
}

bool UserAuthorizationState::Reply(InstanceID dialog, bool allow)
{
    // The test against 0 matters because m_DialogComponent is 0 while no dialog exists, and two
    // zeros would otherwise match.
    if (m_Pending == 0 || g_Completing || dialog == 0 || dialog != m_DialogComponent || !GetIMGUIModule().IsDispatchingInput())
    {
        WarningString("A user-authorization answer was ignored: only the dialog, while the user acts on it, answers a waiting request");
        return false;
    }
    Settle(allow);
    return true;
}

void UserAuthorizationState::Settle(bool allow)
{
    LogString(("User authorization: " + ModeWords(m_Pending) + (allow ? " granted" : " denied")).c_str());
    if (allow)
        m_Granted |= m_Pending;
    // A refusal is not remembered: the modes just leave m_Pending, so a later request asks again.
    m_Pending = 0;
    for (AsyncOperation* op : m_Waiting)
        static_cast<UserAuthorizationOperation*>(op)->MarkDone();
    // Coroutines are not resumed here, since Reply runs inside the dialog's script call; the
    // operations wait for CompleteAnswered.
    m_Answered.insert(m_Answered.end(), m_Waiting.begin(), m_Waiting.end());
    m_Waiting.clear();
}

void UserAuthorizationState::CompleteAnswered()
{
    // A resumed coroutine may lead back here; the flag makes the nested call return and leaves
    // newly answered operations for a later one.
    if (m_Answered.empty() || g_Completing)
        return;
    g_Completing = true;
    // Taken out first: a resumed coroutine may ask again.
    std::vector<AsyncOperation*> done;
    done.swap(m_Answered);
    for (AsyncOperation* op : done)
    {
        op->InvokeCoroutine();
        op->Release();
    }
    g_Completing = false;
}

InstanceID UserAuthorizationState::GetDialog()
{
    if (m_Pending == 0)
    {
        if (m_DialogObject != 0)
        {
            Object* go = FindObjectByInstanceID(m_DialogObject);
            m_DialogObject = 0;
            m_DialogComponent = 0;
            DestroyObjectChecked(go, true);
        }
        CompleteAnswered();
        return 0;
    }
    if (m_DialogComponent != 0 && FindObjectByInstanceID(m_DialogComponent))
        return m_DialogComponent;
    // Made again when something (a scene change) destroyed it.
    if (Object* stale = m_DialogObject ? FindObjectByInstanceID(m_DialogObject) : nullptr)
        DestroyObjectChecked(stale, true);
    m_DialogObject = 0;
    m_DialogComponent = 0;
    ScriptingClassPtr klass = FindScriptClass(OrvanEngine::kEngineImageName, "OrvanEngine", kDialogName);
    static const char* const kTransformOnly[] = {"Transform", nullptr};
    GameObject* go = klass ? CreateGameObjectWithHideFlags(kDialogName, true, kHideAndDontSave, kTransformOnly) : nullptr;
    Orvan::Component* dialog = go ? AddComponent(*go, ClassID(MonoBehaviour), const_cast<OrvanEngine::ScriptClass*>(klass)) : nullptr;
    // Covers three failures at once: class not found, object not made, component not added. Only
    // the last leaves an object to destroy.
    if (!dialog)
    {
        if (go)
            DestroyObjectChecked(go, true);
        // Nobody could answer: the request is refused rather than left waiting for ever.
        ErrorString("The user-authorization dialog could not be made; the request is refused");
        Settle(false);
        CompleteAnswered();
        return 0;
    }
    m_DialogObject = go->GetInstanceID();
    m_DialogComponent = dialog->GetInstanceID();
    return m_DialogComponent;
}

void UserAuthorizationState::Reset()
{
    if (m_Pending != 0)
    {
        // Ends the wait without Settle: nothing is logged or granted, but the operations are
        // marked done so that their coroutines can go on.
        m_Pending = 0;
        for (AsyncOperation* op : m_Waiting)
            static_cast<UserAuthorizationOperation*>(op)->MarkDone();
        m_Answered.insert(m_Answered.end(), m_Waiting.begin(), m_Waiting.end());
        m_Waiting.clear();
    }
    // With m_Pending at 0 this call takes the branch that destroys the dialog and resumes the
    // coroutines. Has still reports the old grants to them, because m_Granted is cleared
    // afterwards.
    GetDialog();
    m_Granted = 0;
}

UserAuthorizationState& GetUserAuthorizationState()
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static UserAuthorizationState* s_State = new UserAuthorizationState();
    return *s_State;
}

InstanceID GetUserAuthorizationDialog() { return GetUserAuthorizationState().GetDialog(); }

namespace
{
OrvanEngine::Ref<OrvanEngine::ScriptObject> Application_RequestUserAuthorization(int32_t mode)
{
    return WrapAsyncOperation(GetUserAuthorizationState().Request(mode), GetCoreScriptingClasses().asyncOperation);
}
bool Application_HasUserAuthorization(int32_t mode) { return GetUserAuthorizationState().Has(mode); }
int32_t Dialog_GetRequestedModes() { return GetUserAuthorizationState().GetPendingModes(); }
bool Dialog_Reply(const OrvanEngine::ScriptObject* self, bool allow)
{
    ::Object* native = binding::NativeOrNull(self);
    // A script object without a native side becomes ID 0, which Reply refuses.
    return GetUserAuthorizationState().Reply(native ? native->GetInstanceID() : 0, allow);
}
} // namespace

void RegisterUserAuthorizationBindings()
{
    OrvanEngine::RegisterInternalCall("OrvanEngine.Application::RequestUserAuthorization", &Application_RequestUserAuthorization);
    OrvanEngine::RegisterInternalCall("OrvanEngine.Application::HasUserAuthorization", &Application_HasUserAuthorization);
    OrvanEngine::RegisterInternalCall("OrvanEngine.UserAuthorizationDialog::Internal_GetRequestedModes", &Dialog_GetRequestedModes);
    OrvanEngine::RegisterInternalCall("OrvanEngine.UserAuthorizationDialog::Internal_Reply", &Dialog_Reply);
}
