#pragma once
// One input event of the engine's immediate-mode event queue, as script code reads
// it: text controls pop the queued key presses and commands of the frame with PopEvent.
// While the engine runs GUI code, `current` is the display's master event: the
// engine writes each dispatched event into it before a component's OnGUI and reads
// its type back after, so Use() tells the engine the event was taken.
#include <cstdint>
#include <string_view>

#include "ScriptApi/Vector2.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"

namespace OrvanEngine
{
enum class EventType : int32_t
{
    MouseDown = 0,
    MouseUp = 1,
    MouseMove = 2,
    MouseDrag = 3,
    KeyDown = 4,
    KeyUp = 5,
    ScrollWheel = 6,
    Repaint = 7,
    Layout = 8,
    DragUpdated = 9,
    DragPerform = 10,
    Ignore = 11,
    Used = 12,
    ValidateCommand = 13,
    ExecuteCommand = 14,
    DragExited = 15,
    ContextClick = 16,
};

enum class EventModifiers : int32_t
{
    None = 0,
    Shift = 1,
    Control = 2,
    Alt = 4,
    Command = 8,
    Numeric = 16,
    CapsLock = 32,
    FunctionKey = 64,
};

class Event : public ScriptObject
{
public:
    EventType get_rawType() const { return m_Type; }
    // Filtered for the GUI's state while a GUI pass runs (ignore when the GUI is
    // disabled or a press lies outside the clip), the raw type otherwise.
    EventType get_type() const;
    // The type as the control sees it: while another control is hot, pointer and
    // key events outside the clip are ignore for it.
    EventType GetTypeForControl(int32_t controlID) const;
    int32_t get_modifiers() const { return m_Modifiers; }
    bool get_shift() const { return (m_Modifiers & static_cast<int32_t>(EventModifiers::Shift)) != 0; }
    bool get_control() const { return (m_Modifiers & static_cast<int32_t>(EventModifiers::Control)) != 0; }
    bool get_alt() const { return (m_Modifiers & static_cast<int32_t>(EventModifiers::Alt)) != 0; }
    bool get_command() const { return (m_Modifiers & static_cast<int32_t>(EventModifiers::Command)) != 0; }
    char16_t get_character() const { return m_Character; }
    int32_t get_keyCode() const { return m_KeyCode; }
    Ref<String> get_commandName() const { return m_CommandName ? m_CommandName : String::New(""); }
    void set_type(EventType type) { m_Type = type; }
    Vector2 get_mousePosition() const { return m_MousePosition; }
    Vector2 get_delta() const { return m_Delta; }
    int32_t get_button() const { return m_Button; }
    int32_t get_clickCount() const { return m_ClickCount; }
    int32_t get_displayIndex() const { return m_DisplayIndex; }
    void set_displayIndex(int32_t display) { m_DisplayIndex = display; }
    bool get_isMouse() const { return static_cast<int32_t>(m_Type) < 4; }
    bool get_isKey() const { return m_Type == EventType::KeyDown || m_Type == EventType::KeyUp; }
    void Use() { m_Type = EventType::Used; }

    // Key events compare key codes, mouse events positions, after type and
    // modifiers (caps lock aside); every other kind is unequal, so two repaints are.
    bool Equals(const Ref<ScriptObject>& other) const;
    int32_t GetHashCode() const;
    // A key press from a description: leading '&' alt, '^' control, '%' command,
    // '#' shift, then a key name ("left", "home", "f1", "[enter]", ...) or one
    // character (whose character is cleared when a modifier is set).
    static Ref<Event> KeyboardEvent(std::string_view description);

    // The event GUI code handles; null before the first GUI pass.
    static Ref<Event> get_current();
    static void set_current(const Ref<Event>& value);
    // Called by the engine before every dispatch: the display's master event (made
    // on first use) becomes current and the engine's record of that display.
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex);

    // Moves the oldest queued event into the given one; false (and the event left as
    // it was) when the queue is empty or the event is null.
    static bool PopEvent(const Ref<Event>& outEvent);

    // Written by the engine's PopEvent.
    EventType m_Type = EventType::Ignore;
    int32_t m_Modifiers = 0;
    char16_t m_Character = 0;
    int32_t m_KeyCode = 0;
    Ref<String> m_CommandName;
    Vector2 m_MousePosition{0.0f, 0.0f};
    Vector2 m_Delta{0.0f, 0.0f};
    int32_t m_Button = 0;
    int32_t m_ClickCount = 0;
    int32_t m_DisplayIndex = 0;
};

void RegisterGUIEventClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
