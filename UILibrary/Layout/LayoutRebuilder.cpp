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
UiObjectPool<LayoutRebuilder>& Rebuilders()
{
    static UiObjectPool<LayoutRebuilder>* const s_Rebuilders =
        new UiObjectPool<LayoutRebuilder>(nullptr, [](const Ref<LayoutRebuilder>& r) { r->Clear(); });
    return *s_Rebuilders;
}

// The script components of the object that implement I and are active and enabled.
template <class I>
void EnabledOfType(const Ref<Component>& owner, I* LayoutComponent::*which, List<Ref<MonoBehaviour>>& out)
{
    out.Clear();
    const LayoutComponents held = LayoutComponentCache::Of(owner);
    for (const LayoutComponent& e : *held)
        if (e.*which && e.component && e.component->get_isActiveAndEnabled())
            out.Add(e.component);
}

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

Ref<RectTransform> ParentRect(const Ref<RectTransform>& rect)
{
    const Ref<Transform> parent = rect->get_parent();
    return parent.As<RectTransform>();
}
} // namespace

void LayoutRebuilder::Initialize(const Ref<RectTransform>& controller)
{
    m_ToRebuild = controller;
    m_CachedHashCode = controller ? controller->GetInstanceID() : 0;
}

void LayoutRebuilder::Clear()
{
    m_ToRebuild = nullptr;
    m_CachedHashCode = 0;
}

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
    if (!CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(rebuilder.Get()))
        Rebuilders().Release(rebuilder);
}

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
    if (executing != CanvasUpdate::Layout)
        return;
    // Held for the passes: a component's work may give this rebuilder back.
    const Ref<RectTransform> root = m_ToRebuild;
    // One look at each object's components for all four passes.
    const LayoutComponentCache::Scope cached;
    PerformLayoutCalculation(root, true);
    PerformLayoutControl(root, true);
    PerformLayoutCalculation(root, false);
    PerformLayoutControl(root, false);
}

void LayoutRebuilder::PerformLayoutCalculation(const Ref<RectTransform>& rect, bool horizontal)
{
    if (!rect)
        return;
    PooledList<Ref<MonoBehaviour>> components;
    EnabledOfType(rect, &LayoutComponent::element, *components);
    if (components->Count() == 0)
        return;
    // The count is read at every step: a component's work may destroy children.
    for (int32_t i = 0; i < rect->get_childCount(); ++i)
        PerformLayoutCalculation(rect->GetChild(i).As<RectTransform>(), horizontal);
    for (const Ref<MonoBehaviour>& c : *components)
    {
        if (!c)
            continue;
        auto* element = dynamic_cast<ILayoutElement*>(c.Get());
        if (horizontal)
            element->CalculateLayoutInputHorizontal();
        else
            element->CalculateLayoutInputVertical();
    }
}

void LayoutRebuilder::PerformLayoutControl(const Ref<RectTransform>& rect, bool horizontal)
{
    if (!rect)
        return;
    PooledList<Ref<MonoBehaviour>> components;
    EnabledOfType(rect, &LayoutComponent::controller, *components);
    if (components->Count() == 0)
        return;
    auto run = [horizontal](ILayoutController* controller) {
        if (horizontal)
            controller->SetLayoutHorizontal();
        else
            controller->SetLayoutVertical();
    };
    // Self controllers size the rectangle before a group places children inside it.
    // A controller destroyed by an earlier one's work is skipped.
    for (const Ref<MonoBehaviour>& c : *components)
        if (auto* self = dynamic_cast<ILayoutSelfController*>(c.Get()); self && c)
            run(self);
    for (const Ref<MonoBehaviour>& c : *components)
        if (!dynamic_cast<ILayoutSelfController*>(c.Get()) && c)
            run(dynamic_cast<ILayoutController*>(c.Get()));
    // The count is read at every step: a controller's work may destroy children.
    for (int32_t i = 0; i < rect->get_childCount(); ++i)
        PerformLayoutControl(rect->GetChild(i).As<RectTransform>(), horizontal);
}

void LayoutRebuilder::EnsureSubscribed()
{
    static bool subscribed = false;
    if (subscribed)
        return;
    subscribed = true;
    RectTransform::add_reapplyDrivenProperties(RectTransform::ReapplyDrivenProperties(&LayoutRebuilder::ReapplyDrivenProperties));
}

namespace
{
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
