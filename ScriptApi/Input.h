#pragma once
// Keys, buttons, axes, the mouse, touches and text composition, as the engine's
// input manager and touch table hold them for the current frame.
#include <cstdint>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Touch.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
// Key codes 1..569 (0 is none); the mouse buttons are 323 + button.
enum class KeyCode : int32_t
{
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48,
    A = 97,
    Z = 122,
    Delete = 127,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Mouse0 = 323,
    Mouse1 = 324,
    Mouse2 = 325,
    Mouse6 = 329,
    JoystickButton0 = 330,
};

enum class IMECompositionMode : int32_t
{
    Auto = 0,
    On = 1,
    Off = 2,
};

class Input
{
public:
    Input() = delete;

    // Codes outside 0..569 raise the argument error.
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // An unknown name raises the argument error.
    static bool GetKeyDown(std::string_view name);
    static float GetAxis(std::string_view axisName);
    static float GetAxisRaw(std::string_view axisName);
    static bool GetButtonDown(std::string_view buttonName);
    // A name already held as a script string: no new string a call (input modules ask every frame).
    static float GetAxisRaw(const Ref<String>& axisName);
    static bool GetButtonDown(const Ref<String>& buttonName);
    // Buttons 0..6; others raise the argument error.
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static Vector3 get_mousePosition();
    static Vector2 get_mouseScrollDelta();
    static bool get_mousePresent();
    static bool get_touchSupported();
    static int32_t get_touchCount();
    static Touch GetTouch(int32_t index);
    // A copy of this frame's touches.
    static Ref<Array<Touch>> get_touches();
    static void set_imeCompositionMode(IMECompositionMode mode);
    static Ref<String> get_compositionString();
    static void set_compositionCursorPos(Vector2 position);
};
} // namespace OrvanEngine
