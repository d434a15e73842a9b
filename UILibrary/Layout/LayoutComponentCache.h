#pragma once
// The script components of the objects layout rebuilds look at, each with the layout
// interfaces it implements, kept across rebuilds: an object's list is listed and cast
// again only when the engine's signature of its component list changes (a component
// added, removed or moved, by any code), and that signature is asked once per object and
// rebuild. Whether a component is active and enabled, and whether it is still alive, is
// asked at each use; a component added by a layout component's own work during a rebuild
// is seen from the next rebuild on.
//
// A parent's children are read in one engine call (LayoutChildFacts: each child's rect
// transform, activation, component-list signature and which script components are active
// and enabled), kept across rebuilds and read again whenever the engine's hierarchy state
// serial moves (a behaviour enabled or disabled, an activation, a child added, moved or
// removed, a component added or removed, a script object made or dropped).
#include <cstdint>
#include <memory>
#include <vector>

#include "ScriptApi/Component.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Graphics/GraphicInterfaces.h"
#include "UILibrary/Layout/LayoutInterfaces.h"

namespace OrvanEngine::UI
{
class LayoutElement;

struct LayoutComponent
{
    Ref<MonoBehaviour> component;
    ILayoutElement* element = nullptr;
    ILayoutController* controller = nullptr;
    ILayoutSelfController* selfController = nullptr;
    ILayoutGroup* group = nullptr;
    ILayoutIgnorer* ignorer = nullptr;
    // Not a layout interface: the graphics' mesh rebuild reads the same lists.
    IMeshModifier* meshModifier = nullptr;
    // A layout element of that class itself (no subclass): its sizes are its fields, and
    // it computes nothing when asked for its layout input.
    const LayoutElement* plainElement = nullptr;
};
using LayoutComponents = std::shared_ptr<const std::vector<LayoutComponent>>;

// What the passes need of one child, worked out from its list and the states read with
// it: whether the input and the placement passes have anything to do in it, and where its
// sizes and its ignore flag come from. Resolve: ask the list as the getters do; None: no
// entry answers (sizes 0, taking part); Plain: one plain LayoutElement answers, by its fields.
struct LayoutChildPlan
{
    enum class From : uint8_t { Resolve, None, Plain };
    From sizes = From::Resolve;
    From ignore = From::Resolve;
    bool calculate = true;
    bool control = true;
    // For Plain: that element's entry in the child's list.
    const LayoutComponent* sizesFrom = nullptr;
    const LayoutComponent* ignorer = nullptr;
    // What it was worked out from, besides the list.
    uint64_t enabledScripts = 0;
    int32_t scriptComponents = -1;
    int32_t childCount = -1;
};

// A parent's children, in child order, each with its kept component list (empty for a
// child that is not a rect transform).
struct LayoutChildren
{
    std::vector<LayoutChildFacts> facts;
    std::vector<LayoutComponents> components;
    std::vector<LayoutChildPlan> plans;
    // Which read this is (each read takes a new one), and whether a child's ignorers must be
    // asked through their getters.
    uint64_t readStamp = 0;
    bool resolveIgnorers = false;
    // What each list was taken for: the child's wrapper and its signature then.
    std::vector<const ScriptObject*> listedFor;
    std::vector<int64_t> listedSignature;
};
using LayoutChildrenRef = std::shared_ptr<const LayoutChildren>;

// Whether the k-th entry of a child's list is active and enabled: from the facts read
// with the children when they cover the list, else asked of the component.
inline bool IsActiveAndEnabled(const LayoutChildFacts& facts, const std::vector<LayoutComponent>& list, size_t k)
{
    const LayoutComponent& e = list[k];
    if (!e.component)
        return false;
    if (k < 64 && static_cast<size_t>(facts.scriptComponents) == list.size())
        return ((facts.enabledScripts >> k) & 1u) != 0;
    return e.component->get_isActiveAndEnabled();
}

class LayoutComponentCache
{
public:
    // One rebuild (scopes nest): within it an object's signature is asked once.
    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // The object's script components in component order (its signature asked at every call
    // outside a scope). A missing object has none.
    static LayoutComponents Of(const Ref<Component>& owner);
    // The parent's children as above, read again when the serial moved. A missing
    // parent has none. What is returned stays as it is: a later read makes a new one while
    // this one is held.
    static LayoutChildrenRef ChildrenOf(const Ref<RectTransform>& parent);

private:
    static LayoutComponents OfWithSignature(const Ref<Component>& owner, int64_t signature);
};
} // namespace OrvanEngine::UI
