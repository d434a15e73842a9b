// The immediate-mode GUI in the player: the module published behind GetIIMGUI,
// its input hook (slot 19: after the physics interpolation, before the script
// mouse events) and its repaint (slot 44: after each display's cameras and
// overlay canvases, sRGB writes off), or its layout pass on a refresh that draws nothing; the default skin and its images from the
// built-in resources; the user-authorization dialog.
#include "Runtime/IMGUI/GUIDefaultSkin.h"
#include "Runtime/IMGUI/GUISkinDescription.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/UserAuthorization.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
void IMGUIProcessInput() { GetIMGUIModule().ProcessGUIInputEvents(); }
void IMGUIRepaint(int display) { GetIMGUIModule().RepaintGUIForDisplay(display); }
void IMGUIUndrawnPass() { GetIMGUIModule().LayoutGUIForDisplay(0); }
bool IMGUICursorLocked()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen && screen->GetCursorLockState() == 1;
}
double IMGUIRealtime()
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time ? time->GetRealtimeSinceStartup() : 0.0;
}
// The default skin's description, as the data builder kept it in the built-in resources.
bool IMGUIBuiltinSkinText(std::string& text)
{
    const auto* asset = static_cast<const TextAsset*>(GetBuiltinResourceManager().GetResource(ClassID(TextAsset), kGUISkinResourceName));
    if (!asset)
        return false;
    text = asset->GetScript().c_str();
    return true;
}
// A face's image, as the data builder made it from the description's colours.
int32_t IMGUIBuiltinSkinImage(const GUISkinFaceDescription& face)
{
    const Object* texture = GetBuiltinResourceManager().GetResource(ClassID(Texture2D), GUISkinImageResourceName(face).c_str());
    return texture ? texture->GetInstanceID() : 0;
}
} // namespace

void InstallIMGUIEngineServices()
{
    InstallIMGUIModule();
    IMGUIModule& module = GetIMGUIModule();
    module.services.cursorLocked = &IMGUICursorLocked;
    module.services.realtimeSinceStartup = &IMGUIRealtime;
    // A waiting webcam or microphone request: its dialog takes the GUI's events.
    module.services.authorizationDialog = &GetUserAuthorizationDialog;
    SetIIMGUI(&module);
    SetDefaultGUISkinSource(&IMGUIBuiltinSkinText, &IMGUIBuiltinSkinImage);
    PlayerLoopHooks& loop = GetPlayerLoopHooks();
    if (!loop.IsSet(19))
        loop.Set(19, &IMGUIProcessInput);
    loop.SetDisplayHook(44, &IMGUIRepaint);
    PlayerLoopServices& services = GetPlayerLoopServices();
    if (!services.guiUndrawnPass)
        services.guiUndrawnPass = &IMGUIUndrawnPass;
}
