/*
 * Asks the player to allow or refuse webcam and microphone use, and carries the request to and
 * from the engine. The engine holds the pending request as a bit mask. OnGUI reads that mask on
 * each call and, while it is non-zero, opens a modal window whose callback, DrawWindow, shows the
 * question and sends the answer through Internal_Reply. The component itself keeps nothing but its
 * label style.
 */
#include "ScriptApi/UserAuthorizationDialog.h"

#include <cmath>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/Screen.h"

namespace OrvanEngine
{
Ref<AsyncOperation> Application::RequestUserAuthorization(UserAuthorization mode)
{
    static InternalCall<Ref<ScriptObject>(int32_t)> ic{"OrvanEngine.Application::RequestUserAuthorization(OrvanEngine.UserAuthorization)"};
    Ref<ScriptObject> op = ic(static_cast<int32_t>(mode));
    // The downcast is unchecked, so it relies on the engine handing back an AsyncOperation; a null
    // result stays null.
    return Ref<AsyncOperation>(static_cast<AsyncOperation*>(op.Get()));
}

bool Application::HasUserAuthorization(UserAuthorization mode)
{
    static InternalCall<bool(int32_t)> ic{"OrvanEngine.Application::HasUserAuthorization(OrvanEngine.UserAuthorization)"};
    return ic(static_cast<int32_t>(mode));
}

int32_t UserAuthorizationDialog::Internal_GetRequestedModes()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.UserAuthorizationDialog::Internal_GetRequestedModes()"};
    return ic();
}

bool UserAuthorizationDialog::Internal_Reply(bool allow)
{
    static InternalCall<bool(const ScriptObject*, bool)> ic{"OrvanEngine.UserAuthorizationDialog::Internal_Reply(System.Boolean)"};
    return ic(this, allow);
}

std::string UserAuthorizationDialog::Question(int32_t modes)
{
    const bool camera = (modes & static_cast<int32_t>(UserAuthorization::WebCam)) != 0;
    const bool microphone = (modes & static_cast<int32_t>(UserAuthorization::Microphone)) != 0;
    // A mask with neither bit also falls through to "microphone", so DrawWindow rules out 0 before
    // it calls this.
    const char* what = camera && microphone ? "webcam and microphone" : camera ? "webcam" : "microphone";
    return std::string("Allow this game to use your ") + what + "?";
}

Rect UserAuthorizationDialog::WindowRect(float screenWidth, float screenHeight)
{
    // Rounding down keeps the corner on whole pixels: 1367 x 768 gives x = floor(463.5) = 463 and
    // y = 299. A screen narrower than kWidth gives a negative x.
    return Rect(std::floor((screenWidth - kWidth) / 2), std::floor((screenHeight - kHeight) / 2), kWidth, kHeight);
}

void UserAuthorizationDialog::OnGUI()
{
    if (Internal_GetRequestedModes() == 0)
        return;
    GUI::ModalWindow(kWindowID, WindowRect(static_cast<float>(Screen::get_width()), static_cast<float>(Screen::get_height())),
                     [this](int32_t id) { DrawWindow(id); }, kTitle);
}

void UserAuthorizationDialog::DrawWindow(int32_t)
{
    if (!m_Text)
    {
        // Built once from the skin's label, so the settings below go to this component's own
        // style.
        m_Text = New<GUIStyle>(*GUI::get_skin()->get_label());
        m_Text->set_fontSize(22);
        m_Text->set_wordWrap(true);
        m_Text->set_alignment(TextAnchor::MiddleCenter);
    }
    // Asked again each time: a request made meanwhile joins the one shown.
    const int32_t modes = Internal_GetRequestedModes();
    if (modes == 0)
        return;
    GUI::Label(kText, Question(modes), m_Text);
    // Both asked for on every event, so their control IDs stay the same.
    const bool allow = GUI::Button(kAllowButton, kAllow);
    const bool deny = GUI::Button(kDenyButton, kDeny);
    // A press on Deny leaves allow false, so one call carries either answer.
    if (allow || deny)
        Internal_Reply(allow);
}

void RegisterUserAuthorizationDialogClasses(ScriptImageBuilder& img)
{
    img.ValueType<UserAuthorization>("OrvanEngine", "UserAuthorization");
    img.Class<UserAuthorizationDialog>("OrvanEngine", "UserAuthorizationDialog").Base<MonoBehaviour>().Method("OnGUI", &UserAuthorizationDialog::OnGUI);
}
} // namespace OrvanEngine
