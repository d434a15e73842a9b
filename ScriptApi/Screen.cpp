/*
 * Passes screen and cursor requests straight to the engine and keeps no state of its own, so each
 * getter asks the engine again. Enums cross the boundary as int32_t and are cast back on this
 * side. RegisterScreenClasses makes the value types used here known to the script image.
 */
#include "ScriptApi/Screen.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
Ref<Array<Resolution>> Screen::get_resolutions()
{
    // The array is received with its element type already set, so the engine's elements must match
    // the 12-byte layout that the header asserts for Resolution.
    static InternalCall<Ref<Array<Resolution>>()> ic{"OrvanEngine.Screen::get_resolutions()"};
    return ic();
}

void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate)
{
    static InternalCall<void(int32_t, int32_t, bool, int32_t)> ic{
        "OrvanEngine.Screen::SetResolution(System.Int32,System.Int32,System.Boolean,System.Int32)"};
    // The values are handed over without clamping, and a preferredRefreshRate left at its default
    // arrives as 0.
    ic(width, height, fullscreen, preferredRefreshRate);
}

int32_t Screen::get_width()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.Screen::get_width()"};
    return ic();
}

int32_t Screen::get_height()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.Screen::get_height()"};
    return ic();
}

float Screen::get_dpi()
{
    static InternalCall<float()> ic{"OrvanEngine.Screen::get_dpi()"};
    return ic();
}

bool Screen::get_fullScreen()
{
    static InternalCall<bool()> ic{"OrvanEngine.Screen::get_fullScreen()"};
    return ic();
}

void Screen::set_fullScreen(bool fullscreen)
{
    static InternalCall<void(bool)> ic{"OrvanEngine.Screen::set_fullScreen(System.Boolean)"};
    ic(fullscreen);
}

ScreenOrientation Screen::get_orientation()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.Screen::get_orientation()"};
    // No range check is made, so the enum's numbers must agree with those the engine returns.
    return static_cast<ScreenOrientation>(ic());
}

void Screen::set_sleepTimeout(int32_t timeout)
{
    static InternalCall<void(int32_t)> ic{"OrvanEngine.Screen::set_sleepTimeout(System.Int32)"};
    // Negative values carry meaning: SleepTimeout::NeverSleep is -1 and SystemSetting is -2, and
    // both pass through unchanged.
    ic(timeout);
}

void Cursor::set_visible(bool visible)
{
    static InternalCall<void(bool)> ic{"OrvanEngine.Cursor::set_visible(System.Boolean)"};
    ic(visible);
}

CursorLockMode Cursor::get_lockState()
{
    static InternalCall<int32_t()> ic{"OrvanEngine.Cursor::get_lockState()"};
    return static_cast<CursorLockMode>(ic());
}

// Only the three value types are registered; Screen and Cursor have deleted constructors and just
// static members, so neither is ever instantiated.
void RegisterScreenClasses(ScriptImageBuilder& img)
{
    img.ValueType<Resolution>("OrvanEngine", "Resolution");
    img.ValueType<ScreenOrientation>("OrvanEngine", "ScreenOrientation");
    img.ValueType<CursorLockMode>("OrvanEngine", "CursorLockMode");
}
} // namespace OrvanEngine
