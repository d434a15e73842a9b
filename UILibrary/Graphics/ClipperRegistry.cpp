#include "UILibrary/Graphics/ClipperRegistry.h"

namespace OrvanEngine::UI
{
ClipperRegistry& ClipperRegistry::instance()
{
    static ClipperRegistry* const s_Instance = new ClipperRegistry();
    return *s_Instance;
}

void ClipperRegistry::Register(const Ref<ScriptObject>& owner, IClipper* clipper)
{
    if (!clipper)
        return;
    instance().m_Clippers.AddUnique(Entry{owner, clipper});
}

void ClipperRegistry::Unregister(IClipper* clipper)
{
    instance().m_Clippers.Remove(Entry{nullptr, clipper});
}

void ClipperRegistry::Cull()
{
    for (int32_t i = 0; i < m_Clippers.Count(); ++i)
    {
        // Held for the call: a clipper may unregister itself from inside it.
        const Entry entry = m_Clippers[i];
        entry.clipper->PerformClipping();
    }
}
} // namespace OrvanEngine::UI
