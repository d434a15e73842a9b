#include "ScriptApi/GUIEvent.h"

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
