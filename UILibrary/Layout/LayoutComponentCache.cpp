/*
 * Remembers which layout interfaces each object's scripts implement and, for each parent, a plan
 * per child saying how its sizes and ignore state are to be found. ChildrenOf reads the child
 * facts, takes component lists from OfWithSignature and builds the plans from both. A component
 * list is reused while its signature matches, and within one Scope Of does not even ask for the
 * signature again; a parent's children are reused while the hierarchy serial stands still.
 * Everything sits in one shared state without locks, so calls must not overlap across threads.
 */
#include "UILibrary/Layout/LayoutComponentCache.h"

#include <typeinfo>
#include <unordered_map>

#include "ScriptApi/GameObject.h"
#include "UILibrary/Graphics/ObjectPool.h"
#include "UILibrary/Layout/LayoutUtility.h"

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
    // The scope serial under which the signature was last compared; 0 stands for no scope, and Of
    // does not accept it as a match.
    uint64_t checkedInScope = 0;
    LayoutComponents list;
};

struct ChildrenCacheEntry
{
    uint64_t checkedInScope = 0;
    uint64_t hierarchySerial = 0;
    std::shared_ptr<LayoutChildren> children;
};

struct LayoutCacheState
{
    int32_t scopes = 0;
    // Raised before its first use, so real scopes start at 1 and 0 stays free to mean none.
    uint64_t scopeSerial = 0;
    uint64_t readStamps = 0;
    // By instance ID. Entries of objects gone are never asked for again; the whole map is
    // dropped once it grows past this many.
    std::unordered_map<int32_t, LayoutCacheEntry> byObject;
    // By the parent's instance ID, dropped likewise.
    std::unordered_map<int32_t, ChildrenCacheEntry> childrenByParent;
};
constexpr size_t kMaxKeptObjects = 16384;
constexpr size_t kMaxKeptParents = 4096;

LayoutCacheState& CacheState()
{
    // Allocated once and not deleted, so it can still be used while other static objects are
    // destroyed at exit.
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
        // A null script gives null from every cast but still gets its entry, because PlanFor
        // matches entry k with bit k of the enabled states.
        e.element = dynamic_cast<ILayoutElement*>(p);
        e.controller = dynamic_cast<ILayoutController*>(p);
        e.selfController = dynamic_cast<ILayoutSelfController*>(p);
        e.group = dynamic_cast<ILayoutGroup*>(p);
        e.ignorer = dynamic_cast<ILayoutIgnorer*>(p);
        e.meshModifier = dynamic_cast<IMeshModifier*>(p);
        // The exact type is required: a class derived from LayoutElement could answer differently,
        // so it is not treated as plain.
        if (p && typeid(*p) == typeid(LayoutElement))
            e.plainElement = static_cast<const LayoutElement*>(p);
        list->push_back(std::move(e));
    }
    return list;
}

LayoutChildPlan PlanFor(const LayoutChildFacts& facts, const std::vector<LayoutComponent>& list)
{
    // The plan keeps raw pointers into list, so it may be used only as long as that list lives.
    LayoutChildPlan plan;
    plan.enabledScripts = facts.enabledScripts;
    plan.scriptComponents = facts.scriptComponents;
    plan.childCount = facts.childCount;
    if (!facts.rect)
    {
        plan.sizes = plan.ignore = LayoutChildPlan::From::None;
        plan.calculate = plan.control = false;
        return plan;
    }
    // Ignorers are asked whether enabled or not.
    size_t ignorers = 0;
    for (const LayoutComponent& e : list)
        if (e.ignorer && ignorers++ == 0)
            plan.ignorer = &e;
    if (ignorers == 0)
        plan.ignore = LayoutChildPlan::From::None;
    else if (ignorers == 1 && plan.ignorer->plainElement)
        plan.ignore = LayoutChildPlan::From::Plain;
    else
        plan.ignorer = nullptr;
    // The rest stands on the enabled states read with the child.
    if (list.size() > 64 || static_cast<size_t>(facts.scriptComponents) != list.size())
        return plan;
    // From here bit k of enabledScripts stands for list[k], as there are at most 64 entries and
    // the counts agree. Enabled bits of binary 101 make entries 0 and 2 count and skip entry 1.
    size_t elements = 0;
    bool work = false, controller = false;
    for (size_t k = 0; k < list.size(); ++k)
    {
        const LayoutComponent& e = list[k];
        if (((facts.enabledScripts >> k) & 1u) == 0)
            continue;
        controller = controller || e.controller;
        if (!e.element)
            continue;
        if (elements++ == 0)
            plan.sizesFrom = &e;
        work = work || !e.plainElement;
    }
    if (elements == 0)
        plan.sizes = LayoutChildPlan::From::None;
    else if (elements == 1 && plan.sizesFrom->plainElement)
        plan.sizes = LayoutChildPlan::From::Plain;
    // With several elements, or one that is not plain, the first element alone does not settle the
    // sizes, so its pointer is dropped.
    if (plan.sizes != LayoutChildPlan::From::Plain)
        plan.sizesFrom = nullptr;
    // As the rebuilder's own look at a child: nothing to compute without an element, and a
    // leaf of plain elements computes nothing; nothing to place without a controller.
    plan.calculate = elements > 0 && (work || facts.childCount > 0);
    plan.control = controller;
    return plan;
}
} // namespace

LayoutComponentCache::Scope::Scope()
{
    LayoutCacheState& state = CacheState();
    // Nested scopes share the outermost one's serial: two opened inside each other raise the depth
    // to 2 but the serial just once.
    if (state.scopes++ == 0)
        ++state.scopeSerial;
}

LayoutComponentCache::Scope::~Scope() { --CacheState().scopes; }

LayoutComponents LayoutComponentCache::Of(const Ref<Component>& owner)
{
    if (!owner)
    {
        // A null owner gets a shared empty list instead of a null pointer, so the result can be
        // walked without a test.
        static const LayoutComponents s_None = std::make_shared<const std::vector<LayoutComponent>>();
        return s_None;
    }
    LayoutCacheState& state = CacheState();
    const uint64_t scope = state.scopes > 0 ? state.scopeSerial : 0;
    const int32_t id = owner->GetInstanceID();
    auto it = state.byObject.find(id);
    if (it != state.byObject.end() && scope != 0 && it->second.checkedInScope == scope)
        return it->second.list;
    return OfWithSignature(owner, owner->GetComponentListSignature());
}

LayoutComponents LayoutComponentCache::OfWithSignature(const Ref<Component>& owner, int64_t signature)
{
    LayoutCacheState& state = CacheState();
    const uint64_t scope = state.scopes > 0 ? state.scopeSerial : 0;
    const int32_t id = owner->GetInstanceID();
    auto it = state.byObject.find(id);
    if (it != state.byObject.end() && it->second.signature == signature)
    {
        // Outside a scope this stores 0, so the next Of asks for the signature again.
        it->second.checkedInScope = scope;
        return it->second.list;
    }
    if (it == state.byObject.end())
    {
        // Lists already handed out survive the clearing through their shared pointers, and the
        // iterator is renewed by the emplace below.
        if (state.byObject.size() >= kMaxKeptObjects)
            state.byObject.clear();
        it = state.byObject.emplace(id, LayoutCacheEntry{}).first;
    }
    it->second.signature = signature;
    it->second.checkedInScope = scope;
    it->second.list = LookUp(owner);
    return it->second.list;
}

LayoutChildrenRef LayoutComponentCache::ChildrenOf(const Ref<RectTransform>& parent)
{
    if (!parent)
    {
        static const LayoutChildrenRef s_None = std::make_shared<const LayoutChildren>();
        return s_None;
    }
    LayoutCacheState& state = CacheState();
    const uint64_t scope = state.scopes > 0 ? state.scopeSerial : 0;
    // Read ahead of the children, so if the serial moves during the read, the older value is what
    // gets stored and the next call reads again.
    const uint64_t serial = RectTransform::GetHierarchyStateSerial();
    const int32_t id = parent->GetInstanceID();
    auto it = state.childrenByParent.find(id);
    // Nothing a read keeps can change without moving the serial.
    if (it != state.childrenByParent.end() && it->second.children && it->second.hierarchySerial == serial)
        return it->second.children;
    if (it == state.childrenByParent.end())
    {
        if (state.childrenByParent.size() >= kMaxKeptParents)
            state.childrenByParent.clear();
        it = state.childrenByParent.emplace(id, ChildrenCacheEntry{}).first;
    }
    std::shared_ptr<LayoutChildren>& held = it->second.children;
    // Read into the kept entries (the engine keeps the wrappers it finds there) unless
    // someone still walks them.
    if (!held)
        held = std::make_shared<LayoutChildren>();
    else if (held.use_count() > 1)
        held = std::make_shared<LayoutChildren>(*held);
    // In a copied LayoutChildren the plans' pointers still hold, because the component lists are
    // shared and not duplicated.
    LayoutChildren& c = *held;
    parent->GetLayoutChildren(c.facts);
    const size_t n = c.facts.size();
    // Resizing keeps the surviving slots, so a child that stays at its index with the same
    // signature keeps its list. New slots start with a null list, which forces a lookup below.
    c.components.resize(n);
    c.listedFor.resize(n, nullptr);
    c.listedSignature.resize(n, 0);
    c.plans.resize(n);
    static const LayoutComponents s_NoComponents = std::make_shared<const std::vector<LayoutComponent>>();
    bool resolveIgnorers = false;
    for (size_t i = 0; i < n; ++i)
    {
        const LayoutChildFacts& f = c.facts[i];
        const ScriptObject* const rect = f.rect.Get();
        // A plan points into its list: it is worked out again with every new list.
        bool listed = false;
        if (!rect)
        {
            // A slot that already held the empty list for a missing rect does not count as newly
            // listed.
            listed = c.listedFor[i] != nullptr || !c.components[i];
            c.components[i] = s_NoComponents;
            c.listedFor[i] = nullptr;
        }
        else if (c.listedFor[i] != rect || c.listedSignature[i] != f.componentListSignature || !c.components[i])
        {
            // The signature came along with the facts, so no separate query is needed. The call
            // changes byObject alone, which leaves the iterator and reference into
            // childrenByParent valid.
            c.components[i] = OfWithSignature(f.rect, f.componentListSignature);
            c.listedFor[i] = rect;
            c.listedSignature[i] = f.componentListSignature;
            listed = true;
        }
        const LayoutChildPlan& kept = c.plans[i];
        // Besides the list, these three facts are what a plan records from its input; if none of
        // them moved, the kept plan still applies.
        if (listed || kept.enabledScripts != f.enabledScripts || kept.scriptComponents != f.scriptComponents || kept.childCount != f.childCount)
            c.plans[i] = PlanFor(f, *c.components[i]);
        resolveIgnorers = resolveIgnorers || c.plans[i].ignore == LayoutChildPlan::From::Resolve;
    }
    // Taken from one counter shared by all parents and raised on a real read, so an unchanged
    // stamp means unchanged contents.
    c.readStamp = ++state.readStamps;
    c.resolveIgnorers = resolveIgnorers;
    it->second.checkedInScope = scope;
    it->second.hierarchySerial = serial;
    return held;
}
} // namespace OrvanEngine::UI
