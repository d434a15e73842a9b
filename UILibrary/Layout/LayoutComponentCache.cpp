#include "UILibrary/Layout/LayoutComponentCache.h"

#include <unordered_map>

#include "ScriptApi/GameObject.h"
#include "UILibrary/Graphics/ObjectPool.h"

namespace OrvanEngine::UI
{
namespace
{
// Kept across rebuilds: an object's list is listed and cast again only when the engine's
// signature of its component list has changed. Within one rebuild the signature is asked
// once per object.
struct LayoutCacheEntry
{
    int64_t signature = 0;
    uint64_t checkedInScope = 0;
    LayoutComponents list;
};

struct LayoutCacheState
{
    int32_t scopes = 0;
    uint64_t scopeSerial = 0;
    // By instance ID. Entries of objects gone are never asked for again; the whole map is
    // dropped once it grows past this many.
    std::unordered_map<int32_t, LayoutCacheEntry> byObject;
};
constexpr size_t kMaxKeptObjects = 16384;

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
        e.meshModifier = dynamic_cast<IMeshModifier*>(p);
        list->push_back(std::move(e));
    }
    return list;
}
} // namespace

LayoutComponentCache::Scope::Scope()
{
    LayoutCacheState& state = CacheState();
    if (state.scopes++ == 0)
        ++state.scopeSerial;
}

LayoutComponentCache::Scope::~Scope() { --CacheState().scopes; }

LayoutComponents LayoutComponentCache::Of(const Ref<Component>& owner)
{
    if (!owner)
    {
        static const LayoutComponents s_None = std::make_shared<const std::vector<LayoutComponent>>();
        return s_None;
    }
    LayoutCacheState& state = CacheState();
    const uint64_t scope = state.scopes > 0 ? state.scopeSerial : 0;
    const int32_t id = owner->GetInstanceID();
    auto it = state.byObject.find(id);
    if (it != state.byObject.end() && scope != 0 && it->second.checkedInScope == scope)
        return it->second.list;
    const int64_t signature = owner->GetComponentListSignature();
    if (it != state.byObject.end() && it->second.signature == signature)
    {
        it->second.checkedInScope = scope;
        return it->second.list;
    }
    if (it == state.byObject.end())
    {
        if (state.byObject.size() >= kMaxKeptObjects)
            state.byObject.clear();
        it = state.byObject.emplace(id, LayoutCacheEntry{}).first;
    }
    it->second.signature = signature;
    it->second.checkedInScope = scope;
    it->second.list = LookUp(owner);
    return it->second.list;
}
} // namespace OrvanEngine::UI
