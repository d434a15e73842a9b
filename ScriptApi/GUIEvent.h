#pragma once
// One input event of the engine's immediate-mode event queue, as script code reads
// it: text controls pop the queued key presses and commands of the frame with PopEvent.
// An event wraps a native event record. While the engine runs GUI code, `current` is
// the display's master event, whose record is the very one the engine's GUI state
// tests and changes: Use() there is the engine seeing the event taken.
#include <cstdint>
#include <string_view>

#include "ScriptApi/Vector2.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"

// The native record (Runtime/Input/InputEvent.h): only the engine side and this API's
// own sources see its fields.
struct InputEvent;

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
    // A fresh record (type ignore, no command name) for display 0 or the given one.
    Event();
    explicit Event(int32_t displayIndex);
    ~Event() override;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // The native record this event wraps; the null-reference error ("GetRef") once it is gone.
    InputEvent& Record() const;
    bool HasRecord() const { return m_Ptr != nullptr; }
    // Frees the record: every later operation raises the null-reference error.
    void Cleanup();

    EventType get_rawType() const;
    // Filtered for the GUI's state while a GUI pass runs (ignore when the GUI is
    // disabled or a press lies outside the clip), the raw type otherwise.
    EventType get_type() const;
    // The type as the control sees it: while another control is hot, pointer and
    // key events outside the clip are ignore for it.
    EventType GetTypeForControl(int32_t controlID) const;
    int32_t get_modifiers() const;
    void set_modifiers(int32_t value);
    bool get_shift() const { return (get_modifiers() & static_cast<int32_t>(EventModifiers::Shift)) != 0; }
    bool get_control() const { return (get_modifiers() & static_cast<int32_t>(EventModifiers::Control)) != 0; }
    bool get_alt() const { return (get_modifiers() & static_cast<int32_t>(EventModifiers::Alt)) != 0; }
    bool get_command() const { return (get_modifiers() & static_cast<int32_t>(EventModifiers::Command)) != 0; }
    char16_t get_character() const;
    void set_character(char16_t value);
    int32_t get_keyCode() const;
    void set_keyCode(int32_t value);
    Ref<String> get_commandName() const;
    void set_type(EventType type);
    Vector2 get_mousePosition() const;
    void set_mousePosition(Vector2 value);
    Vector2 get_delta() const;
    void set_delta(Vector2 value);
    int32_t get_button() const;
    int32_t get_clickCount() const;
    int32_t get_displayIndex() const;
    void set_displayIndex(int32_t display);
    bool get_isMouse() const { return static_cast<int32_t>(get_rawType()) < 4; }
    bool get_isKey() const { return get_rawType() == EventType::KeyDown || get_rawType() == EventType::KeyUp; }
    void Use() { set_type(EventType::Used); }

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
    // The current event without a count taken.
    static const Ref<Event>& Current();
    static void set_current(const Ref<Event>& value);
    // Called by the engine before every dispatch: the display's master event (made
    // on first use) becomes current, and its record the one the engine's GUI state
    // of that display reads and writes.
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex);

    // Copies the oldest queued event into the given one's record; false (and the
    // event left as it was) when the queue is empty or the event is null.
    static bool PopEvent(const Ref<Event>& outEvent);

private:
    InputEvent* m_Ptr = nullptr;
};

void RegisterGUIEventClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
