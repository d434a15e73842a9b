#include "ScriptApi/GUIEvent.h"

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
bool Event::PopEvent(const Ref<Event>& outEvent)
{
    if (!outEvent)
        return false;
    static InternalCall<bool(Event*)> ic{"OrvanEngine.Event::PopEvent(OrvanEngine.Event)"};
    return ic(outEvent.Get());
}

namespace
{
Ref<Event>& CurrentEvent()
{
    static Ref<Event>* current = new Ref<Event>();
    return *current;
}
constexpr int32_t kMasterEventDisplays = 8;
Ref<Event>& MasterEvent(int32_t display)
{
    static auto* masters = new Ref<Event>[kMasterEventDisplays];
    return masters[display];
}
} // namespace

Ref<Event> Event::get_current() { return CurrentEvent(); }
void Event::set_current(const Ref<Event>& value) { CurrentEvent() = value; }

void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    if (displayIndex < 0 || displayIndex >= kMasterEventDisplays)
        return;
    Ref<Event>& master = MasterEvent(displayIndex);
    if (!master)
        master = New<Event>();
    master->m_DisplayIndex = displayIndex;
    CurrentEvent() = master;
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
