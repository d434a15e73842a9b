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

void RegisterGUIEventClasses(ScriptImageBuilder& img)
{
    img.ValueType<EventType>("OrvanEngine", "EventType");
    img.ValueType<EventModifiers>("OrvanEngine", "EventModifiers");
    img.Class<Event>("OrvanEngine", "Event", kScriptClassSealed);
}
} // namespace OrvanEngine
