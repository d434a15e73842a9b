// The engine side of OrvanEngine.Screen, Cursor and Display: the screen manager's
// state and requests, and the shell's display connections.
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/ScriptBindings/PlayerBindings.h"
#include "Runtime/Player/ShellInterface.h"
#include "ScriptApi/Screen.h"

namespace
{
using OrvanEngine::Array;
using OrvanEngine::Ref;

// With no screen manager the list stays empty, so script code gets an array of length 0 rather
// than null.
Ref<Array<OrvanEngine::Resolution>> Screen_Resolutions()
{
    std::vector<Resolution> list;
    if (ScreenManager* screen = GetScreenManagerPtr())
        list = screen->GetResolutions();
    Ref<Array<OrvanEngine::Resolution>> out = OrvanEngine::New<Array<OrvanEngine::Resolution>>(static_cast<int32_t>(list.size()));
    // The engine's Resolution and the script's OrvanEngine::Resolution are separate types, so each
    // entry is rebuilt field by field, in the order the screen manager lists them.
    for (size_t i = 0; i < list.size(); ++i)
        (*out)[static_cast<int32_t>(i)] = {list[i].width, list[i].height, list[i].refreshRate};
    return out;
}

// The four values go to the screen manager as script code gave them, with no range check here;
// with no screen manager the request is dropped.
void Screen_SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(width, height, fullscreen, refreshRate);
}

// The getters test the pointer form first because GetScreenManager() yields an object and cannot
// say that there is none. Script code then reads 0, 0.0 or false.
int32_t Screen_Width() { return GetScreenManagerPtr() ? GetScreenManager().GetWidth() : 0; }
int32_t Screen_Height() { return GetScreenManagerPtr() ? GetScreenManager().GetHeight() : 0; }
float Screen_DPI() { return GetScreenManagerPtr() ? GetScreenManager().GetDPI() : 0.0f; }
bool Screen_FullScreen() { return GetScreenManagerPtr() && GetScreenManager().GetIsFullscreen(); }

void Screen_SetFullScreen(bool fullscreen)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetFullscreenFromScript(fullscreen);
}

int32_t Screen_Orientation() { return GetScreenManagerPtr() ? GetScreenManager().GetScreenOrientation() : 0; }

void Screen_SetSleepTimeout(int32_t timeout)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetSleepTimeout(timeout);
}

void Cursor_SetVisible(bool visible)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetShowCursor(visible);
}

// 0 is also the answer when there is no screen manager, so script code cannot tell the two cases
// apart.
int32_t Cursor_LockState() { return GetScreenManagerPtr() ? GetScreenManager().GetCursorLockState() : 0; }

// The shell's record of that display (refreshed, its surface made); null for one
// that is not connected.
const PlayerDisplayRecord* DisplayRecordOf(intptr_t display)
{
    // The loop has no upper bound of its own: it relies on the shell answering null for the first
    // index past its last display.
    for (int i = 0;; ++i)
    {
        const PlayerDisplayRecord* r = PlayerGetDisplayRecord(i);
        if (!r)
            return nullptr;
        // The script's display handle is the shell's screen pointer held as an integer. It is
        // compared and not followed, so a handle kept after a disconnect merely fails to match.
        if (reinterpret_cast<intptr_t>(r->screen) == display)
            return r;
    }
}

void Display_SystemSize(intptr_t display, int32_t* width, int32_t* height)
{
    // One lookup serves both sides, so width and height come from the same record. An unknown
    // display reads as 0 by 0.
    const PlayerDisplayRecord* r = DisplayRecordOf(display);
    *width = r ? r->systemWidth : 0;
    *height = r ? r->systemHeight : 0;
}

void Display_RenderingSize(intptr_t display, int32_t* width, int32_t* height)
{
    const PlayerDisplayRecord* r = DisplayRecordOf(display);
    *width = r ? r->renderingWidth : 0;
    *height = r ? r->renderingHeight : 0;
}

// The shell answers 0 and (0, 0): no relative mouse on this platform.
int32_t Display_RelativeMouseAt(int32_t x, int32_t y, int32_t* rx, int32_t* ry)
{
    // Starting at zero gives the outputs a defined value even if the shell writes nothing. The
    // casts below drop the fraction towards zero: 12.9 becomes 12 and -0.5 becomes 0.
    float fx = 0.0f, fy = 0.0f;
    const int32_t display = PlayerDisplayRelativeMouseAt(static_cast<float>(x), static_cast<float>(y), &fx, &fy);
    *rx = static_cast<int32_t>(fx);
    *ry = static_cast<int32_t>(fy);
    return display;
}
} // namespace

void RegisterScreenBindings()
{
    using OrvanEngine::RegisterInternalCall;
    // Each key holds a class and a method name without parameter types, so a changed signature
    // here does not show in the key and has to be matched on the script side by hand.
    RegisterInternalCall("OrvanEngine.Cursor::set_visible", &Cursor_SetVisible);
    RegisterInternalCall("OrvanEngine.Cursor::get_lockState", &Cursor_LockState);
    RegisterInternalCall("OrvanEngine.Display::GetSystemExtImpl", &Display_SystemSize);
    RegisterInternalCall("OrvanEngine.Display::GetRenderingExtImpl", &Display_RenderingSize);
    RegisterInternalCall("OrvanEngine.Display::RelativeMouseAtImpl", &Display_RelativeMouseAt);
    RegisterInternalCall("OrvanEngine.Screen::get_resolutions", &Screen_Resolutions);
    RegisterInternalCall("OrvanEngine.Screen::SetResolution", &Screen_SetResolution);
    RegisterInternalCall("OrvanEngine.Screen::get_width", &Screen_Width);
    RegisterInternalCall("OrvanEngine.Screen::get_height", &Screen_Height);
    RegisterInternalCall("OrvanEngine.Screen::get_dpi", &Screen_DPI);
    RegisterInternalCall("OrvanEngine.Screen::get_fullScreen", &Screen_FullScreen);
    RegisterInternalCall("OrvanEngine.Screen::set_fullScreen", &Screen_SetFullScreen);
    RegisterInternalCall("OrvanEngine.Screen::get_orientation", &Screen_Orientation);
    RegisterInternalCall("OrvanEngine.Screen::set_sleepTimeout", &Screen_SetSleepTimeout);
}
