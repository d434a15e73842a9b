#pragma once
// The global manager (slot 1) for keyboard-style input: named virtual axes,
// the state of the 570 keys and buttons, the mouse, twelve joystick slots of
// 28 axes, the text typed this frame and the composition state, and the quit
// and text-field request flags. Main thread only.
//
// Writers: the shell (key states, joystick axes), the mouse emulation from
// touches (mouse fields, keys 323..325), script bindings (flags, composition).
// The player loop calls ProcessInput once a frame and ResetInputAfterFrame at
// the frame's end.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Loading/Settings/KeyCodes.h"
#include "Runtime/Objects/GameManager.h"

// Key names: lower case, fixed; "" for codes without a name and for 570 and above.
const char* KeyCodeToName(int code);
// 0 for the empty name and for names not in the table (names are case-sensitive).
int KeyNameToCode(const char* name);

class InputManager;

struct InputAxis
{
    enum Type
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    InputAxis() = default;
    explicit InputAxis(const char* name) { SetName(name); }

    const EngineString& GetName() const { return m_Name; }
    void SetName(const char* name);
    uint32_t GetNameHash() const { return m_NameHash; }

    // One frame's processing; dt is the time manager's delta time.
    void Update(const InputManager& input, float dt);

    static const char* GetTypeString() { return "InputAxis"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    EngineString m_Name;
    uint32_t m_NameHash = 0;
    EngineString descriptiveName;
    EngineString descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0;
    int32_t type = kKeyOrMouseButton;
    float value = 0.0f;
    float rawValue = 0.0f;
    int32_t axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;
};

class InputManager : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(InputManager, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(InputManager)
public:
    // Builds the key-name map (registration) and frees it (clean-up).
    static void InitializeClass();
    static void CleanupClass();

    // Empties the axes and the composition string, then builds the 18 default axes.
    void Reset() override;
    // Clears all input (also the consistency check after a load).
    void CheckConsistency() override;

    // Per frame.
    void ProcessInput();
    void ResetInputAfterFrame();
    void ClearAllInput();

    // Keys: codes 0..569; other codes read false and are ignored when written.
    void SetKeyState(int code, bool pressed);
    bool GetKey(int code) const { return IsHeld(code) || IsDown(code); }   // held or went down this frame
    bool GetKeyDown(int code) const { return IsDown(code); }
    bool GetKeyUp(int code) const { return IsUp(code); }
    bool IsKeyHeld(int code) const { return IsHeld(code); }
    // Mouse buttons 0..6 are keys 323..329; other buttons read false.
    bool GetMouseButton(int button) const { return button >= 0 && button < kMouseButtonCount && GetKey(kKeyMouse0 + button); }
    bool GetMouseButtonDown(int button) const { return button >= 0 && button < kMouseButtonCount && GetKeyDown(kKeyMouse0 + button); }
    bool GetMouseButtonUp(int button) const { return button >= 0 && button < kMouseButtonCount && GetKeyUp(kKeyMouse0 + button); }
    // True when any key or mouse button is held or went down this frame.
    bool GetAnyKey() const;
    bool GetAnyKeyDown() const;

    // Mouse, in screen pixels with the origin at the bottom left.
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& p) { m_MousePosition = p; }
    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector2f& d) { m_MouseDelta = d; }
    const Vector2f& GetMouseScrollDelta() const { return m_ScrollDelta; }
    void SetMouseScrollDelta(const Vector2f& d) { m_ScrollDelta = d; }

    // Joysticks: slot 0 is the aggregate of slots 1..11, rebuilt by ProcessInput.
    float GetJoystickAxis(int joystick, int axis) const;
    void SetJoystickAxis(int joystick, int axis, float value);

    // Axes by name: several may share a name; the largest magnitude wins (the first on a tie).
    float GetAxis(const char* name) const;
    // Raw values of key axes, processed values of mouse and joystick axes.
    float GetAxisRaw(const char* name) const;
    // Any key axis of that name with one of its keys down this frame.
    bool GetButtonDown(const char* name) const;
    bool GetButton(const char* name) const;
    bool GetButtonUp(const char* name) const;
    // Whether an axis of that name exists.
    bool HasAxis(const char* name) const;
    int GetAxisCount() const { return static_cast<int>(m_Axes.size()); }
    const InputAxis& GetAxisAt(int i) const { return m_Axes[static_cast<size_t>(i)]; }
    InputAxis& GetAxisAt(int i) { return m_Axes[static_cast<size_t>(i)]; }
    void AddAxis(const InputAxis& axis) { m_Axes.push_back(axis); }
    void ClearAxes() { m_Axes.clear(); }

    // Text typed this frame (UTF-8), emptied at every frame end.
    const core::string& GetInputString() const { return m_InputString; }
    void AppendInputString(const char* utf8) { m_InputString += utf8; }
    // Composition state of the script-side text-input API.
    const core::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const char* utf8) { m_CompositionString = utf8; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& p) { m_CompositionCursorPos = p; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }

    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool on) { m_TextFieldInput = on; }
    bool ShouldQuit() const { return m_ShouldQuit; }
    void QuitApplication() { m_ShouldQuit = true; }
    void SetShouldQuit(bool quit) { m_ShouldQuit = quit; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool on) { m_SimulateMouseWithTouches = on; }

protected:
    InputManager(MemoryLabel label, ObjectCreationMode mode);
    ~InputManager() override {}

private:
    enum { kKeyWords = (kKeyCodeCount + 31) / 32 };
    static bool Test(const uint32_t* bits, int code) { return code >= 0 && code < kKeyCodeCount && (bits[code >> 5] >> (code & 31)) & 1u; }
    bool IsHeld(int code) const { return Test(m_HeldKeys, code); }
    bool IsDown(int code) const { return Test(m_DownKeys, code); }
    bool IsUp(int code) const { return Test(m_UpKeys, code); }
    void MakeDefaultAxes();
    template <class Pick>
    float PickAxis(const char* name, Pick pick) const;
    template <class Test>
    bool AnyKeyAxis(const char* name, Test test) const;

    std::vector<InputAxis> m_Axes;
    uint32_t m_HeldKeys[kKeyWords] = {};
    uint32_t m_DownKeys[kKeyWords] = {};
    uint32_t m_UpKeys[kKeyWords] = {};
    Vector2f m_MouseDelta{0.0f, 0.0f};
    Vector2f m_ScrollDelta{0.0f, 0.0f};
    Vector2f m_MousePosition{0.0f, 0.0f};
    float m_JoystickAxes[kJoystickCount][kJoystickAxisCount] = {};
    core::string m_InputString;
    core::string m_CompositionString;
    Vector2f m_CompositionCursorPos{0.0f, 0.0f};
    int32_t m_IMECompositionMode = 0;
    bool m_TextFieldInput = false;
    bool m_ShouldQuit = false;
    bool m_SimulateMouseWithTouches = true;
};

InputManager& GetInputManager();
InputManager* GetInputManagerPtr();   // null until the global managers are loaded
