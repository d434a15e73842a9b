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
    // A pass may disable another mask, which moves the last entry into its place:
    // walk a copy taken now (its storage reused from frame to frame), skipping
    // what left meanwhile.
    m_CullOrder.clear();
    for (int32_t i = 0; i < m_Clippers.Count(); ++i)
        m_CullOrder.push_back(m_Clippers[i]);
    for (size_t i = 0; i < m_CullOrder.size(); ++i)
    {
        // Held for the call: a clipper may unregister itself from inside it.
        const Entry entry = m_CullOrder[i];
        if (m_Clippers.Contains(entry))
            entry.clipper->PerformClipping();
    }
    // Emptied (its capacity kept) so that it holds no mask past the pass.
    m_CullOrder.clear();
}
} // namespace OrvanEngine::UI
