/*
 * Maps each canvas's instance ID to the set of graphics registered for it. Registering creates the
 * set on first use, removal leaves an emptied set in place, and lookups return the live set by
 * reference.
 */
#include "UILibrary/Graphics/GraphicRegistry.h"

#include "UILibrary/Graphics/Graphic.h"

namespace OrvanEngine::UI
{
GraphicRegistry& GraphicRegistry::instance()
{
    static GraphicRegistry* const s_Instance = new GraphicRegistry();
    return *s_Instance;
}

void GraphicRegistry::RegisterGraphicForCanvas(const Ref<Canvas>& c, const Ref<Graphic>& graphic)
{
    if (!c)
        return;
    instance().m_Graphics[c->GetInstanceID()].AddUnique(graphic);
}

void GraphicRegistry::UnregisterGraphicForCanvas(const Ref<Canvas>& c, const Ref<Graphic>& graphic)
{
    if (!c)
        return;
    auto& map = instance().m_Graphics;
    auto it = map.find(c->GetInstanceID());
    if (it != map.end())
        it->second.Remove(graphic);
}

const GraphicSet& GraphicRegistry::GetGraphicsForCanvas(const Ref<Canvas>& canvas)
{
    static const GraphicSet* const s_EmptyList = new GraphicSet();
    if (!canvas)
        return *s_EmptyList;
    auto& map = instance().m_Graphics;
    // Uses find, not the subscript, so that asking about an unknown canvas adds no entry.
    auto it = map.find(canvas->GetInstanceID());
    return it == map.end() ? *s_EmptyList : it->second;
}
} // namespace OrvanEngine::UI
