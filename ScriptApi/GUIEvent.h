#pragma once
// One input event of the engine's immediate-mode event queue, as script code reads
// it: text controls pop the queued key presses and commands of the frame with PopEvent.
#include <cstdint>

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
    EventType get_type() const { return m_Type; }
    int32_t get_modifiers() const { return m_Modifiers; }
    bool get_shift() const { return (m_Modifiers & static_cast<int32_t>(EventModifiers::Shift)) != 0; }
    bool get_control() const { return (m_Modifiers & static_cast<int32_t>(EventModifiers::Control)) != 0; }
    bool get_alt() const { return (m_Modifiers & static_cast<int32_t>(EventModifiers::Alt)) != 0; }
    bool get_command() const { return (m_Modifiers & static_cast<int32_t>(EventModifiers::Command)) != 0; }
    char16_t get_character() const { return m_Character; }
    int32_t get_keyCode() const { return m_KeyCode; }
    Ref<String> get_commandName() const { return m_CommandName ? m_CommandName : String::New(""); }

    // Moves the oldest queued event into the given one; false (and the event left as
    // it was) when the queue is empty or the event is null.
    static bool PopEvent(const Ref<Event>& outEvent);

    // Written by the engine's PopEvent.
    EventType m_Type = EventType::Ignore;
    int32_t m_Modifiers = 0;
    char16_t m_Character = 0;
    int32_t m_KeyCode = 0;
    Ref<String> m_CommandName;
};

void RegisterGUIEventClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
