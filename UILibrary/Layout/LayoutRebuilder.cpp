/*
 * Recomputes layout in four passes: sizes and then placement horizontally, then the same two
 * vertically. A change is first carried up to the topmost ancestor reached through an unbroken
 * chain of enabled groups, and a pooled rebuilder for that root is queued with the canvas registry
 * or run at once. Calculation visits children before their parent, while control runs a parent's
 * controllers before its children. The root asks its components directly whether they are enabled;
 * children use states read together with their siblings. Component lists are held during a walk
 * because component code can destroy components or start another rebuild.
 */
#include "UILibrary/Layout/LayoutRebuilder.h"

#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/Graphics/ObjectPool.h"
#include "UILibrary/Layout/LayoutComponentCache.h"
#include "UILibrary/Layout/LayoutInterfaces.h"

namespace OrvanEngine::UI
{
namespace
{
// The pool is created on first use and never deleted, so a rebuilder given back during program
// shutdown still finds it.
UiObjectPool<LayoutRebuilder>& Rebuilders()
{
    static UiObjectPool<LayoutRebuilder>* const s_Rebuilders =
        new UiObjectPool<LayoutRebuilder>(nullptr, [](const Ref<LayoutRebuilder>& r) { r->Clear(); });
    return *s_Rebuilders;
}

// The member pointer picks the role to look for, such as group or controller, and the enabled
// state is asked of each component directly. A null rect gives false, which is how the climb in
// MarkLayoutForRebuild ends at the top of a hierarchy.
template <class I>
bool HasEnabled(const Ref<RectTransform>& rect, I* LayoutComponent::*which)
{
    if (!rect)
        return false;
    const LayoutComponents held = LayoutComponentCache::Of(rect);
    for (const LayoutComponent& e : *held)
        if (e.*which && e.component && e.component->get_isActiveAndEnabled())
            return true;
    return false;
}

// The result is null when the parent is missing or has no rect transform; rect itself is
// dereferenced unchecked and must not be null.
Ref<RectTransform> ParentRect(const Ref<RectTransform>& rect)
{
    const Ref<Transform> parent = rect->get_parent();
    return parent.As<RectTransform>();
}

// One object in a pass: its rect transform, its kept components and, for a child read
// with its siblings, what was read with it (null for the root: each component is asked).
struct LayoutNodeView
{
    // The view owns nothing: whoever builds it must keep the component list and the children's
    // record alive until the node's work returns.
    const Ref<RectTransform>& rect;
    const std::vector<LayoutComponent>& components;
    const LayoutChildFacts* facts;
};

// Both sources answer the same question, so callers need not know whether the node is the root or
// a child.
bool NodeComponentEnabled(const LayoutNodeView& node, size_t k)
{
    if (node.facts)
        return IsActiveAndEnabled(*node.facts, node.components, k);
    const LayoutComponent& e = node.components[k];
    return e.component && e.component->get_isActiveAndEnabled();
}

// The entries of a node's list taking part in a pass, by index; taken before the pass's
// work, which may start another rebuild.
class LayoutEntryIndices
{
public:
    // Indices keep the order of the component list. The first 16 need no heap memory; the 17th, at
    // position 16, goes to m_More[0], which operator[] finds as 16 - 16.
    void Add(uint32_t k)
    {
        if (m_Count < kInline)
            m_Inline[m_Count] = k;
        else
            m_More.push_back(k);
        ++m_Count;
    }
    size_t Size() const { return m_Count; }
    uint32_t operator[](size_t j) const { return j < kInline ? m_Inline[j] : m_More[j - kInline]; }

private:
    static constexpr size_t kInline = 16;
    // Left uninitialized: just the first m_Count slots, at most 16, hold values.
    uint32_t m_Inline[kInline];
    std::vector<uint32_t> m_More;
    size_t m_Count = 0;
};

template <class I>
void EnabledEntries(const LayoutNodeView& node, I* LayoutComponent::*which, LayoutEntryIndices& out)
{
    for (size_t k = 0; k < node.components.size(); ++k)
        if (node.components[k].*which && NodeComponentEnabled(node, k))
            out.Add(static_cast<uint32_t>(k));
}

// The root has no facts and so counts as a possible parent; a child with a count of zero saves the
// lookup of its children.
bool NodeMayHaveChildren(const LayoutNodeView& node) { return !node.facts || node.facts->childCount > 0; }

// Whether the enabled states come from what was read with the node: then they stay as read
// for the whole pass, and the node's list can be walked as it is.
bool NodeStatesWereRead(const LayoutNodeView& node)
{
    // Bit k stands for entry k only if the two counts agree, and a mask of 64 bits can describe no
    // more than 64 entries. If either test fails, each component is checked singly.
    return node.facts && static_cast<size_t>(node.facts->scriptComponents) == node.components.size() && node.components.size() <= 64;
}

// Valid only after NodeStatesWereRead returned true. With a mask of binary 101, entries 0 and 2
// are enabled and entry 1 is not.
bool EntryReadEnabled(const LayoutNodeView& node, size_t k) { return ((node.facts->enabledScripts >> k) & 1u) != 0; }

// Declared ahead because CalculateNode and CalculateChildren call each other.
void CalculateNode(const LayoutNodeView& node, bool horizontal);

void RunElements(const LayoutNodeView& node, const LayoutEntryIndices& entries, bool horizontal)
{
    for (size_t j = 0; j < entries.Size(); ++j)
    {
        // The children's work, or an element run before this one, may have destroyed the component
        // after its index was taken.
        const LayoutComponent& e = node.components[entries[j]];
        if (!e.component)
            continue;
        if (horizontal)
            e.element->CalculateLayoutInputHorizontal();
        else
            e.element->CalculateLayoutInputVertical();
    }
}

void CalculateChildren(const LayoutNodeView& node, bool horizontal)
{
    if (!NodeMayHaveChildren(node))
        return;
    // Held for the walk: a child's work may read the children again.
    const LayoutChildrenRef children = LayoutComponentCache::ChildrenOf(node.rect);
    // The facts, plans and components arrays run in parallel, so one index describes one child in
    // all three.
    const size_t n = children->facts.size();
    for (size_t i = 0; i < n; ++i)
        if (children->plans[i].calculate)
            CalculateNode(LayoutNodeView{children->facts[i].rect, *children->components[i], &children->facts[i]}, horizontal);
}

// Children go first so that an element which adds up its children's sizes finds them already
// computed. A node without an enabled element ends the descent, and nothing below it is calculated
// in this pass.
void CalculateNode(const LayoutNodeView& node, bool horizontal)
{
    if (!node.rect)
        return;
    if (NodeStatesWereRead(node))
    {
        // Plain layout elements compute nothing: a leaf with only those has nothing to do.
        bool any = false, work = false;
        for (size_t k = 0; k < node.components.size(); ++k)
            if (node.components[k].element && node.components[k].component && EntryReadEnabled(node, k))
            {
                any = true;
                work = work || !node.components[k].plainElement;
            }
        // A node holding just plain elements is still walked when it may have children, since
        // those can have work of their own.
        if (!any || (!work && !NodeMayHaveChildren(node)))
            return;
        CalculateChildren(node, horizontal);
        // Enabled bits stay as read, but the component reference is tested again because the
        // children have run since the first loop.
        for (size_t k = 0; k < node.components.size(); ++k)
        {
            const LayoutComponent& e = node.components[k];
            if (!e.element || e.plainElement || !EntryReadEnabled(node, k) || !e.component)
                continue;
            if (horizontal)
                e.element->CalculateLayoutInputHorizontal();
            else
                e.element->CalculateLayoutInputVertical();
        }
        return;
    }
    LayoutEntryIndices entries;
    // Indices are taken before the children run, so a component enabled by their work does not
    // join this node's pass.
    EnabledEntries(node, &LayoutComponent::element, entries);
    if (entries.Size() == 0)
        return;
    CalculateChildren(node, horizontal);
    RunElements(node, entries, horizontal);
}

void RunController(ILayoutController* controller, bool horizontal)
{
    if (horizontal)
        controller->SetLayoutHorizontal();
    else
        controller->SetLayoutVertical();
}

// Works in the opposite direction to CalculateNode: a parent's controllers finish before its
// children are visited, so each child starts from the rectangle its parent gave it. With no
// enabled controller here, the whole branch is left alone.
void ControlNode(const LayoutNodeView& node, bool horizontal)
{
    if (!node.rect)
        return;
    if (NodeStatesWereRead(node))
    {
        bool any = false;
        for (size_t k = 0; k < node.components.size() && !any; ++k)
            any = node.components[k].controller && node.components[k].component && EntryReadEnabled(node, k);
        if (!any)
            return;
        // Self controllers size the rectangle before a group places children inside it.
        // A controller destroyed by an earlier one's work is skipped.
        for (size_t k = 0; k < node.components.size(); ++k)
            if (const LayoutComponent& e = node.components[k]; e.controller && e.selfController && EntryReadEnabled(node, k) && e.component)
                RunController(e.selfController, horizontal);
        // Takes the entries the walk before it left out. Testing selfController both ways means no
        // component runs twice.
        for (size_t k = 0; k < node.components.size(); ++k)
            if (const LayoutComponent& e = node.components[k]; e.controller && !e.selfController && EntryReadEnabled(node, k) && e.component)
                RunController(e.controller, horizontal);
    }
    else
    {
        LayoutEntryIndices entries;
        EnabledEntries(node, &LayoutComponent::controller, entries);
        if (entries.Size() == 0)
            return;
        // The same two-step order over the saved indices, for nodes whose states were not read in
        // one go.
        for (size_t j = 0; j < entries.Size(); ++j)
            if (const LayoutComponent& e = node.components[entries[j]]; e.selfController && e.component)
                RunController(e.selfController, horizontal);
        for (size_t j = 0; j < entries.Size(); ++j)
            if (const LayoutComponent& e = node.components[entries[j]]; !e.selfController && e.component)
                RunController(e.controller, horizontal);
    }
    if (NodeMayHaveChildren(node))
    {
        // Children are looked up after this node's controllers have run, since those may have
        // changed them.
        const LayoutChildrenRef children = LayoutComponentCache::ChildrenOf(node.rect);
        const size_t n = children->facts.size();
        for (size_t i = 0; i < n; ++i)
            if (children->plans[i].control)
                ControlNode(LayoutNodeView{children->facts[i].rect, *children->components[i], &children->facts[i]}, horizontal);
    }
}
} // namespace

// The instance ID is copied so that hashing and comparison keep working if the root is destroyed
// while the rebuilder waits. A null root gets 0.
void LayoutRebuilder::Initialize(const Ref<RectTransform>& controller)
{
    m_ToRebuild = controller;
    m_CachedHashCode = controller ? controller->GetInstanceID() : 0;
}

// Drops the root so that an idle rebuilder in the pool does not keep it referenced; IsDestroyed
// reports true from here on.
void LayoutRebuilder::Clear()
{
    m_ToRebuild = nullptr;
    m_CachedHashCode = 0;
}

// Two rebuilders are equal when their roots share an instance ID, even though they are separate
// objects. Any other kind of canvas element fails the cast and compares unequal.
bool LayoutRebuilder::ElementEquals(const ICanvasElement& other) const
{
    const auto* r = dynamic_cast<const LayoutRebuilder*>(&other);
    return r && r->GetHashCode() == GetHashCode();
}

std::string LayoutRebuilder::ToString() const
{
    return "(Layout Rebuilder for) " + (m_ToRebuild ? m_ToRebuild->get_name()->ToUTF8() : std::string("Null"));
}

void LayoutRebuilder::MarkLayoutForRebuild(const Ref<RectTransform>& rect)
{
    if (!rect)
        return;
    Ref<RectTransform> layoutRoot = rect;
    while (true)
    {
        // A gap stops the climb. With A over B over C over rect, and groups on A and C but not B,
        // the root is C.
        const Ref<RectTransform> parent = ParentRect(layoutRoot);
        if (!HasEnabled(parent, &LayoutComponent::group))
            break;
        layoutRoot = parent;
    }
    // A rectangle nobody lays out matters to no one.
    if (layoutRoot == rect && !HasEnabled(rect, &LayoutComponent::controller))
        return;
    MarkLayoutRootForRebuild(layoutRoot);
}

void LayoutRebuilder::MarkLayoutRootForRebuild(const Ref<RectTransform>& controller)
{
    if (!controller)
        return;
    const Ref<LayoutRebuilder> rebuilder = Rebuilders().Get();
    rebuilder->Initialize(controller);
    // A queued rebuilder goes back to the pool through LayoutComplete. A refused one gets no such
    // call and must be returned here.
    if (!CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(rebuilder.Get()))
        Rebuilders().Release(rebuilder);
}

// Bypasses the registry and has finished all four passes on return. LayoutComplete is not
// involved, so the rebuilder is released by hand.
void LayoutRebuilder::ForceRebuildLayoutImmediate(const Ref<RectTransform>& layoutRoot)
{
    const Ref<LayoutRebuilder> rebuilder = Rebuilders().Get();
    rebuilder->Initialize(layoutRoot);
    rebuilder->Rebuild(CanvasUpdate::Layout);
    Rebuilders().Release(rebuilder);
}

void LayoutRebuilder::LayoutComplete() { Rebuilders().Release(RefTo(this)); }

void LayoutRebuilder::Rebuild(CanvasUpdate executing)
{
    // Work happens in the Layout stage alone; calls for other stages of the canvas update return
    // at once.
    if (executing != CanvasUpdate::Layout)
        return;
    // Held for the passes: a component's work may give this rebuilder back.
    const Ref<RectTransform> root = m_ToRebuild;
    // One look at each object's components for all four passes.
    const LayoutComponentCache::Scope cached;
    // Widths are set before heights are calculated because a height can depend on a width: text
    // that wraps at 100 units needs more lines than at 200. Swapping the middle two passes would
    // measure heights against old widths.
    PerformLayoutCalculation(root, true);
    PerformLayoutControl(root, true);
    PerformLayoutCalculation(root, false);
    PerformLayoutControl(root, false);
}

// Children are read with their siblings, and again when the engine reports an activation,
// an enabled state, a list of children or of components changed.
void LayoutRebuilder::PerformLayoutCalculation(const Ref<RectTransform>& rect, bool horizontal)
{
    if (!rect)
        return;
    const LayoutComponents held = LayoutComponentCache::Of(rect);
    CalculateNode(LayoutNodeView{rect, *held, nullptr}, horizontal);
}

// The root is passed without facts, so its own components are asked directly; its children then
// come with theirs.
void LayoutRebuilder::PerformLayoutControl(const Ref<RectTransform>& rect, bool horizontal)
{
    if (!rect)
        return;
    const LayoutComponents held = LayoutComponentCache::Of(rect);
    ControlNode(LayoutNodeView{rect, *held, nullptr}, horizontal);
}

void LayoutRebuilder::EnsureSubscribed()
{
    static bool subscribed = false;
    if (subscribed)
        return;
    // Set before subscribing, so a nested call cannot add the handler a second time.
    subscribed = true;
    RectTransform::add_reapplyDrivenProperties(RectTransform::ReapplyDrivenProperties(&LayoutRebuilder::ReapplyDrivenProperties));
}

namespace
{
// Holds no state and forwards to the static functions, so a single instance can serve every
// caller.
class RebuilderSeam final : public ILayoutRebuilder
{
public:
    void MarkLayoutForRebuild(const Ref<RectTransform>& rect) override { LayoutRebuilder::MarkLayoutForRebuild(rect); }
    void ForceRebuildLayoutImmediate(const Ref<RectTransform>& layoutRoot) override { LayoutRebuilder::ForceRebuildLayoutImmediate(layoutRoot); }
};
} // namespace

ILayoutRebuilder& LayoutRebuilder::Seam()
{
    static RebuilderSeam seam;
    return seam;
}
} // namespace OrvanEngine::UI
