#include "ScriptApi/GUIEvent.h"

#include <cctype>
#include <functional>
#include <string>

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/GUI.h"

namespace OrvanEngine
{
bool Event::PopEvent(const Ref<Event>& outEvent)
{
    if (!outEvent)
        return false;
    static InternalCall<bool(Event*)> ic{"OrvanEngine.Event::PopEvent(OrvanEngine.Event)"};
    return ic(outEvent.Get());
}

EventType Event::get_type() const
{
    if (!GUIPass::IsRunning())
        return m_Type;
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
    if (e.Get() == this)
        return true;
    constexpr int32_t kCapsLock = static_cast<int32_t>(EventModifiers::CapsLock);
    if (m_Type != e->m_Type || (m_Modifiers & ~kCapsLock) != (e->m_Modifiers & ~kCapsLock))
        return false;
    if (get_isKey())
        return m_KeyCode == e->m_KeyCode;
    if (get_isMouse())
        return m_MousePosition == e->m_MousePosition;
    return false;
}

int32_t Event::GetHashCode() const
{
    uint32_t h = 1;
    if (get_isKey())
        h = static_cast<uint32_t>(m_KeyCode);
    else if (get_isMouse())
        h = static_cast<uint32_t>(std::hash<float>()(m_MousePosition.x) ^ (std::hash<float>()(m_MousePosition.y) << 2));
    return static_cast<int32_t>((h * 37u) | static_cast<uint32_t>(m_Modifiers));
}

Ref<Event> Event::KeyboardEvent(std::string_view description)
{
    Ref<Event> e = New<Event>();
    e->m_Type = EventType::KeyDown;
    size_t i = 0;
    for (; i < description.size(); ++i)
    {
        const char c = description[i];
        if (c == '&')
            e->m_Modifiers |= static_cast<int32_t>(EventModifiers::Alt);
        else if (c == '^')
            e->m_Modifiers |= static_cast<int32_t>(EventModifiers::Control);
        else if (c == '%')
            e->m_Modifiers |= static_cast<int32_t>(EventModifiers::Command);
        else if (c == '#')
            e->m_Modifiers |= static_cast<int32_t>(EventModifiers::Shift);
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
    for (const Named& n : table)
        if (rest == n.name)
        {
            e->m_Character = n.character;
            e->m_KeyCode = n.keyCode;
            if (n.kind == 1)
                e->m_Modifiers |= static_cast<int32_t>(EventModifiers::FunctionKey);
            else if (n.kind == 3)
                e->m_Modifiers &= ~static_cast<int32_t>(EventModifiers::FunctionKey);
            return e;
        }
    if (rest.size() == 1)
    {
        e->m_Character = static_cast<char16_t>(rest[0]);
        e->m_KeyCode = static_cast<uint8_t>(rest[0]);
        if (e->m_Modifiers != 0)
            e->m_Character = 0;
        return e;
    }
    RaiseArgumentException("Unable to find key name that matches '%s'", rest.c_str());
}

namespace
{
Ref<Event>& GUICurrentEvent()
{
    static Ref<Event>* current = new Ref<Event>();
    return *current;
}
constexpr int32_t kGUIMasterEventDisplays = 8;
Ref<Event>& GUIMasterEvent(int32_t display)
{
    static auto* masters = new Ref<Event>[kGUIMasterEventDisplays];
    return masters[display];
}
} // namespace

Ref<Event> Event::get_current() { return GUICurrentEvent(); }
void Event::set_current(const Ref<Event>& value) { GUICurrentEvent() = value; }

void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    if (displayIndex < 0 || displayIndex >= kGUIMasterEventDisplays)
        return;
    Ref<Event>& master = GUIMasterEvent(displayIndex);
    if (!master)
        master = New<Event>();
    master->m_DisplayIndex = displayIndex;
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
