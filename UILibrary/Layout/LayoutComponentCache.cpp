#include "UILibrary/Layout/LayoutComponentCache.h"

#include <unordered_map>

#include "ScriptApi/GameObject.h"
#include "UILibrary/Graphics/ObjectPool.h"

namespace OrvanEngine::UI
{
namespace
{
struct LayoutCacheState
{
    int32_t scopes = 0;
    // By instance ID: the entry holds the components, so no ID is reused while it is kept.
    std::unordered_map<int32_t, LayoutComponents> byObject;
};

LayoutCacheState& CacheState()
{
    static LayoutCacheState* const s_State = new LayoutCacheState();
    return *s_State;
}

LayoutComponents LookUp(const Ref<Component>& owner)
{
    auto list = std::make_shared<std::vector<LayoutComponent>>();
    PooledList<Ref<MonoBehaviour>> components;
    owner->GetComponents<MonoBehaviour>(components.get());
    list->reserve(static_cast<size_t>(components->Count()));
    for (const Ref<MonoBehaviour>& c : *components)
    {
        LayoutComponent e;
        e.component = c;
        MonoBehaviour* p = c.Get();
        e.element = dynamic_cast<ILayoutElement*>(p);
        e.controller = dynamic_cast<ILayoutController*>(p);
        e.selfController = dynamic_cast<ILayoutSelfController*>(p);
        e.group = dynamic_cast<ILayoutGroup*>(p);
        e.ignorer = dynamic_cast<ILayoutIgnorer*>(p);
        list->push_back(std::move(e));
    }
    return list;
}
} // namespace

LayoutComponentCache::Scope::Scope() { ++CacheState().scopes; }

LayoutComponentCache::Scope::~Scope()
{
    LayoutCacheState& state = CacheState();
    if (--state.scopes == 0)
        state.byObject.clear();
}

LayoutComponents LayoutComponentCache::Of(const Ref<Component>& owner)
{
    if (!owner)
    {
        static const LayoutComponents s_None = std::make_shared<const std::vector<LayoutComponent>>();
        return s_None;
    }
    LayoutCacheState& state = CacheState();
    if (state.scopes == 0)
        return LookUp(owner);
    const int32_t id = owner->GetInstanceID();
    if (const auto it = state.byObject.find(id); it != state.byObject.end())
        return it->second;
    LayoutComponents list = LookUp(owner);
    state.byObject.emplace(id, list);
    return list;
}
} // namespace OrvanEngine::UI
