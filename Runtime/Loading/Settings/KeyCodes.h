#pragma once
// Key and button codes shared by the input manager, the shell and script
// bindings: 570 codes, 0 meaning no key. Light: no engine headers.

enum
{
    kKeyCodeCount = 570,
    kKeyNone = 0,
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyReturn = 13,
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyDelete = 127,
    kKeyKeypad0 = 256,
    kKeyKeypadEnter = 271,
    kKeyUpArrow = 273,
    kKeyDownArrow = 274,
    kKeyRightArrow = 275,
    kKeyLeftArrow = 276,
    kKeyF1 = 282,
    kKeyRightShift = 303,
    kKeyLeftShift = 304,
    kKeyRightControl = 305,
    kKeyLeftControl = 306,
    kKeyRightAlt = 307,
    kKeyLeftAlt = 308,
    kKeyMouse0 = 323,          // mouse button b is kKeyMouse0 + b, b = 0..6
    kMouseButtonCount = 7,
    kKeyJoystickButton0 = 330, // "joystick button n", any joystick, n = 0..19
    kKeyJoystick1Button0 = 350,// joystick N button M: 350 + (N - 1) * 20 + M
    kJoystickButtonCount = 20,
    kJoystickCount = 12,       // slot 0 is the aggregate of slots 1..11
    kJoystickAxisCount = 28,
};
