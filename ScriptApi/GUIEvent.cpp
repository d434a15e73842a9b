/*
 * Implements script events as wrappers that each own one native input record, and keeps the
 * current event plus one master event per display. Property reads and writes go through Record,
 * which raises once the record is freed; the queue and the filtered event types are the engine's
 * business and are reached by internal calls. Before a dispatch, Internal_MakeMasterEventCurrent
 * puts the display's master event in the current slot and hands it to the engine, so both sides
 * work on one record. KeyboardEvent builds separate events that Equals can match against incoming
 * ones.
 */
#include "ScriptApi/GUIEvent.h"

#include <cctype>
#include <functional>
#include <string>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/Input/InputEvent.h"
#include "ScriptApi/GUI.h"

namespace OrvanEngine
{
Event::Event() : Event(0) {}

Event::Event(int32_t displayIndex) : m_Ptr(new InputEvent(displayIndex)) {}

Event::~Event() { Cleanup(); }

// The pointer is nulled because the destructor comes through here too: after an explicit Cleanup
// the second delete meets null and does nothing.
void Event::Cleanup()
{
    delete m_Ptr;
    m_Ptr = nullptr;
}

// Const, yet it returns a writable record: constness covers the wrapper's pointer, not the record
// behind it. Don't keep the reference past Cleanup.
InputEvent& Event::Record() const
{
    if (!m_Ptr)
        RaiseNullException("GetRef");
    return *m_Ptr;
}

EventType Event::get_rawType() const { return static_cast<EventType>(Record().type); }
void Event::set_type(EventType type) { Record().type = static_cast<int32_t>(type); }
int32_t Event::get_modifiers() const { return Record().modifiers; }
void Event::set_modifiers(int32_t value) { Record().modifiers = value; }
char16_t Event::get_character() const { return static_cast<char16_t>(Record().character); }
void Event::set_character(char16_t value) { Record().character = static_cast<uint16_t>(value); }
int32_t Event::get_keyCode() const { return Record().keycode; }
// The cast keeps the low 16 bits, so 65536 + 97 is stored as 97.
void Event::set_keyCode(int32_t value) { Record().keycode = static_cast<uint16_t>(value); }
Vector2 Event::get_mousePosition() const { return Vector2(Record().mousePosition.x, Record().mousePosition.y); }
void Event::set_mousePosition(Vector2 value) { Record().mousePosition = Vector2f(value.x, value.y); }
Vector2 Event::get_delta() const { return Vector2(Record().delta.x, Record().delta.y); }
void Event::set_delta(Vector2 value) { Record().delta = Vector2f(value.x, value.y); }
int32_t Event::get_button() const { return Record().button; }
int32_t Event::get_clickCount() const { return Record().clickCount; }
int32_t Event::get_displayIndex() const { return Record().displayIndex; }
void Event::set_displayIndex(int32_t display) { Record().displayIndex = display; }

Ref<String> Event::get_commandName() const
{
    const char* name = Record().GetCommandString();
    // A record without a command yields an empty string, so script code can compare the name
    // without a null test.
    return String::New(name ? name : "");
}

bool Event::PopEvent(const Ref<Event>& outEvent)
{
    if (!outEvent)
        return false;
    static InternalCall<bool(Event*)> ic{"OrvanEngine.Event::PopEvent(OrvanEngine.Event)"};
    return ic(outEvent.Get());
}

EventType Event::get_type() const
{
    // Outside a GUI pass the raw type is returned without asking the engine, whose filtering
    // applies to GUI state.
    if (!GUIPass::IsRunning())
        return get_rawType();
    static InternalCall<EventType(const Event*)> ic{"OrvanEngine.Event::get_type()"};
    return ic(this);
}

EventType Event::GetTypeForControl(int32_t controlID) const
{
    static InternalCall<EventType(const Event*, int32_t)> ic{"OrvanEngine.Event::GetTypeForControl(System.Int32)"};
    return ic(this, controlID);
}

bool Event::Equals(const Ref<ScriptObject>& other) const
{
    const Ref<Event> e = other.As<Event>();
    if (!e)
        return false;
    // Identity is tested before the kinds are told apart, so a repaint equals itself although two
    // separate repaints are unequal.
    if (e.Get() == this)
        return true;
    // Masking bit 32 out of both sides makes Shift with caps lock (33) match plain Shift (1).
    constexpr int32_t kCapsLock = static_cast<int32_t>(EventModifiers::CapsLock);
    if (get_rawType() != e->get_rawType() || (get_modifiers() & ~kCapsLock) != (e->get_modifiers() & ~kCapsLock))
        return false;
    if (get_isKey())
        return get_keyCode() == e->get_keyCode();
    if (get_isMouse())
        return get_mousePosition() == e->get_mousePosition();
    return false;
}

int32_t Event::GetHashCode() const
{
    // Events that are neither key nor mouse share the seed 1, which gives 37 before the modifiers
    // are merged in. The arithmetic is unsigned so that a large product wraps instead of
    // overflowing a signed integer.
    uint32_t h = 1;
    if (get_isKey())
        h = static_cast<uint32_t>(get_keyCode());
    else if (get_isMouse())
    {
        const Vector2 p = get_mousePosition();
        h = static_cast<uint32_t>(std::hash<float>()(p.x) ^ (std::hash<float>()(p.y) << 2));
    }
    return static_cast<int32_t>((h * 37u) | static_cast<uint32_t>(get_modifiers()));
}

// Consumes modifier signs from the front, then looks up the lower-cased remainder, first in the
// table and then as a single character. "^F1" gives Control (2), key code 282 and the function-key
// bit (64), so modifiers 66; "&a" gives Alt, key code 97 and character 0. An empty remainder, as
// in "#", matches nothing and raises.
Ref<Event> Event::KeyboardEvent(std::string_view description)
{
    Ref<Event> e = New<Event>();
    InputEvent& r = e->Record();
    r.type = InputEvent::kKeyDown;
    size_t i = 0;
    for (; i < description.size(); ++i)
    {
        const char c = description[i];
        if (c == '&')
            r.modifiers |= static_cast<int32_t>(EventModifiers::Alt);
        else if (c == '^')
            r.modifiers |= static_cast<int32_t>(EventModifiers::Control);
        else if (c == '%')
            r.modifiers |= static_cast<int32_t>(EventModifiers::Command);
        else if (c == '#')
            r.modifiers |= static_cast<int32_t>(EventModifiers::Shift);
        else
            break;
    }
    std::string rest(description.substr(i));
    for (char& c : rest)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Named
    {
        const char* name;
        char16_t character;
        int32_t keyCode;
        int kind;   // 0 keypad: character kept; 1 function key: no character, function-key bit; 2 plain
    };
    static const Named table[] = {
        {"[0]", u'0', 256, 0}, {"[1]", u'1', 257, 0}, {"[2]", u'2', 258, 0}, {"[3]", u'3', 259, 0}, {"[4]", u'4', 260, 0}, {"[5]", u'5', 261, 0},
        {"[6]", u'6', 262, 0}, {"[7]", u'7', 263, 0}, {"[8]", u'8', 264, 0}, {"[9]", u'9', 265, 0}, {"[.]", u'.', 266, 0}, {"[/]", u'/', 267, 0},
        {"[-]", u'-', 269, 0}, {"[+]", u'+', 270, 0}, {"[=]", u'=', 272, 0}, {"[equals]", u'=', 272, 0}, {"[enter]", u'\n', 271, 0},
        {"up", 0, 273, 1}, {"down", 0, 274, 1}, {"left", 0, 276, 1}, {"right", 0, 275, 1}, {"insert", 0, 277, 1}, {"home", 0, 278, 1},
        {"end", 0, 279, 1}, {"pgdown", 0, 281, 1}, {"page up", 0, 280, 1}, {"pgup", 0, 280, 1}, {"page down", 0, 281, 1}, {"backspace", 0, 8, 1},
        {"delete", 0, 127, 1}, {"tab", u'\t', 9, 2}, {"f1", 0, 282, 1}, {"f2", 0, 283, 1}, {"f3", 0, 284, 1}, {"f4", 0, 285, 1}, {"f5", 0, 286, 1},
        {"f6", 0, 287, 1}, {"f7", 0, 288, 1}, {"f8", 0, 289, 1}, {"f9", 0, 290, 1}, {"f10", 0, 291, 1}, {"f11", 0, 292, 1}, {"f12", 0, 293, 1},
        {"f13", 0, 294, 1}, {"f14", 0, 295, 1}, {"f15", 0, 296, 1}, {"[esc]", 0, 27, 2}, {"return", u'\n', 13, 3}, {"space", u' ', 32, 3}};
    // The table goes first because its names are whole strings; a bracketed digit such as "[1]"
    // gives keypad code 257, while a bare "1" falls through to the single-character case and gives
    // 49.
    for (const Named& n : table)
        if (rest == n.name)
        {
            r.character = static_cast<uint16_t>(n.character);
            r.keycode = static_cast<uint16_t>(n.keyCode);
            if (n.kind == 1)
                r.modifiers |= static_cast<int32_t>(EventModifiers::FunctionKey);
            else if (n.kind == 3)
                r.modifiers &= ~static_cast<int32_t>(EventModifiers::FunctionKey);
            return e;
        }
    if (rest.size() == 1)
    {
        r.character = static_cast<uint8_t>(rest[0]);
        r.keycode = static_cast<uint8_t>(rest[0]);
        if (r.modifiers != 0)
            r.character = 0;
        return e;
    }
    RaiseArgumentException("Unable to find key name that matches '%s'", rest.c_str());
}

namespace
{
// Allocated once and never deleted, so no release of the event runs during static destruction at
// exit.
Ref<Event>& GUICurrentEvent()
{
    static Ref<Event>* current = new Ref<Event>();
    return *current;
}
constexpr int32_t kGUIMasterEventDisplays = 8;
// Does no range check: the caller must pass 0 to 7.
Ref<Event>& GUIMasterEvent(int32_t display)
{
    static auto* masters = new Ref<Event>[kGUIMasterEventDisplays];
    return masters[display];
}
} // namespace

Ref<Event> Event::get_current() { return GUICurrentEvent(); }
// The reference is to the slot itself, so after set_current it shows the new event. Take a counted
// copy to hold on to one event across such a change.
const Ref<Event>& Event::Current() { return GUICurrentEvent(); }
void Event::set_current(const Ref<Event>& value) { GUICurrentEvent() = value; }

void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    // A display outside 0 to 7 leaves the current event and the engine's record as they were.
    if (displayIndex < 0 || displayIndex >= kGUIMasterEventDisplays)
        return;
    // Taken by reference so that a newly made event is stored in the display's slot and reused at
    // the next dispatch.
    Ref<Event>& master = GUIMasterEvent(displayIndex);
    if (!master)
        master = New<Event>(displayIndex);
    // Set on reuse as well, because script code holding this shared event can change its display
    // through set_displayIndex.
    master->set_displayIndex(displayIndex);
    GUICurrentEvent() = master;
    static InternalCall<void(Event*)> ic{"OrvanEngine.Event::Internal_SetNativeEvent(OrvanEngine.Event)"};
    ic(master.Get());
}

void RegisterGUIEventClasses(ScriptImageBuilder& img)
{
    img.ValueType<EventType>("OrvanEngine", "EventType");
    img.ValueType<EventModifiers>("OrvanEngine", "EventModifiers");
    img.Class<Event>("OrvanEngine", "Event", kScriptClassSealed)
        .StaticMethod("get_current", &Event::get_current)
        .StaticMethod("Internal_MakeMasterEventCurrent", &Event::Internal_MakeMasterEventCurrent);
}
} // namespace OrvanEngine
