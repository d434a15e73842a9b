#include "UILibrary/EventSystem/EventTrigger.h"

namespace OrvanEngine::UI
{
const Ref<List<Ref<EventTrigger::Entry>>>& EventTrigger::get_triggers()
{
    if (ReferenceEquals(m_Delegates, nullptr))
        m_Delegates = New<List<Ref<Entry>>>();
    return m_Delegates;
}

void EventTrigger::Execute(EventTriggerType id, const Ref<BaseEventData>& eventData)
{
    const Ref<List<Ref<Entry>>> triggers = get_triggers();
    // The count is taken once: entries a listener appends wait for the next dispatch.
    const int32_t count = triggers->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const Ref<Entry> entry = (*triggers)[i];
        if (!ReferenceEquals(entry, nullptr) && entry->eventID == id && !ReferenceEquals(entry->callback, nullptr))
            entry->callback->Invoke(eventData);
    }
}
} // namespace OrvanEngine::UI
