#pragma once
// OrvanEngine.CullingGroup: a set of bounding spheres the engine culls against a
// camera; the visibility changes come back through SendEvents, which the engine
// calls by name, as one onStateChanged call per event. The group owns its
// native object through a handle: Dispose it on the main thread.
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Events/ScriptAction.h"

namespace OrvanEngine
{
// One state change, as the engine lays the events out (8 bytes apart).
struct CullingGroupEvent
{
    int32_t m_Index = 0;
    uint8_t m_PrevState = 0;
    uint8_t m_ThisState = 0;

    int32_t get_index() const { return m_Index; }
};
static_assert(sizeof(CullingGroupEvent) == 8);

class CullingGroup : public ScriptObject
{
public:
    // OrvanEngine.CullingGroup/StateChanged.
    using StateChanged = ScriptAction<CullingGroupEvent>;

    CullingGroup() = default;
    // An undisposed group is reported and freed.
    ~CullingGroup() override;
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    void Dispose();

    // Called by the engine by name: count events at the address.
    static void SendEvents(Ref<CullingGroup> group, intptr_t events, int32_t count);

    intptr_t m_Ptr = 0;
    StateChanged onStateChanged;
};

void RegisterCullingGroupClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
