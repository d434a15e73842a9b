#pragma once
// The engine's user-authorization dialog: the script component the engine puts on
// a hidden game object while an Application.RequestUserAuthorization request waits.
// It draws a window in the middle of the screen naming what is asked, with Allow
// and Deny buttons; a press answers the request (the engine then destroys it).
#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Rect.h"

namespace OrvanEngine
{
class UserAuthorizationDialog : public MonoBehaviour
{
public:
    static constexpr const char* kTitle = "Authorization";
    static constexpr const char* kAllow = "Allow";
    static constexpr const char* kDeny = "Deny";
    static constexpr int32_t kWindowID = 0x41555448;
    static constexpr float kWidth = 440;
    static constexpr float kHeight = 170;
    // In the window's coordinates.
    static constexpr Rect kText{16, 30, 408, 70};
    static constexpr Rect kAllowButton{16, 116, 196, 38};
    static constexpr Rect kDenyButton{228, 116, 196, 38};

    // The question for the requested modes (the UserAuthorization bits).
    static std::string Question(int32_t modes);
    // The window's place on a screen of that size.
    static Rect WindowRect(float screenWidth, float screenHeight);

    void OnGUI();

private:
    void DrawWindow(int32_t id);
    static int32_t Internal_GetRequestedModes();
    bool Internal_Reply(bool allow);
    Ref<GUIStyle> m_Text;
};

// "OrvanEngine.UserAuthorizationDialog", in "OrvanEngine.dll".
void RegisterUserAuthorizationDialogClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
