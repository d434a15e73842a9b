#include "ScriptApi/CullingGroup.h"

#include <cstring>

#include "Platform/ScriptRuntime/InternalCall.h"

namespace OrvanEngine
{
CullingGroup::~CullingGroup()
{
    if (!m_Ptr)
        return;
    static InternalCall<void(CullingGroup*)> ic{"OrvanEngine.CullingGroup::FinalizerFailure()"};
    try
    {
        ic(this);
    }
    catch (...)
    {
        // A finaliser never raises.
    }
    m_Ptr = 0;
}

void CullingGroup::Dispose()
{
    static InternalCall<void(CullingGroup*)> ic{"OrvanEngine.CullingGroup::Dispose()"};
    ic(this);
}

void CullingGroup::SendEvents(Ref<CullingGroup> group, intptr_t events, int32_t count)
{
    if (!group->onStateChanged || count <= 0 || !events)
        return;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(events);
    for (int32_t i = 0; i < count; ++i)
    {
        CullingGroupEvent e;
        std::memcpy(&e, at + static_cast<size_t>(i) * sizeof(CullingGroupEvent), sizeof e);
        // Read again for every event: a callback may clear it, and the next event then raises.
        const StateChanged callback = group->onStateChanged;
        callback.Invoke(e);
    }
}

void RegisterCullingGroupClasses(ScriptImageBuilder& img)
{
    img.ValueType<CullingGroupEvent>("OrvanEngine", "CullingGroupEvent")
        .Field("m_Index", &CullingGroupEvent::m_Index, kScriptFieldPrivate)
        .Field("m_PrevState", &CullingGroupEvent::m_PrevState, kScriptFieldPrivate)
        .Field("m_ThisState", &CullingGroupEvent::m_ThisState, kScriptFieldPrivate);
    img.Class<CullingGroup>("OrvanEngine", "CullingGroup")
        .Field("m_Ptr", &CullingGroup::m_Ptr, kScriptFieldPrivate)
        .Method("Dispose", &CullingGroup::Dispose)
        .StaticMethod("SendEvents", &CullingGroup::SendEvents);
}
} // namespace OrvanEngine
