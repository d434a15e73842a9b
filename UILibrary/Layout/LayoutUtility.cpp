/*
 * Answers how large a rectangle wants to be by weighing its enabled layout elements against each
 * other. For each size, the highest priority wins, ties go to the larger value, and a negative
 * value means the element has no opinion. Single sizes go through GetLayoutProperty, while
 * GetSizes finds minimum, preferred and flexible in one walk under the same rules. The
 * LayoutElement setters at the end feed changes back by marking the rectangle for rebuild.
 */
#include "UILibrary/Layout/LayoutUtility.h"

#include <climits>

#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"
#include "UILibrary/Graphics/ObjectPool.h"
#include "UILibrary/Graphics/SetPropertyUtility.h"
#include "UILibrary/Layout/LayoutComponentCache.h"
#include "UILibrary/Layout/LayoutRebuilder.h"

namespace OrvanEngine::UI
{
// Axis 0 means width; any other value is taken as height.
float LayoutUtility::GetMinSize(const Ref<RectTransform>& rect, int32_t axis) { return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect); }
float LayoutUtility::GetPreferredSize(const Ref<RectTransform>& rect, int32_t axis)
{
    return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}
float LayoutUtility::GetFlexibleSize(const Ref<RectTransform>& rect, int32_t axis)
{
    return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}
float LayoutUtility::GetMinWidth(const Ref<RectTransform>& rect) { return GetLayoutProperty(rect, &ILayoutElement::get_minWidth, 0.0f); }
// Preferred is never below minimum. The two may come from different components: a minimum of 80 on
// one and a preferred width of 50 on another give 80.
float LayoutUtility::GetPreferredWidth(const Ref<RectTransform>& rect)
{
    return Mathf::Max(GetLayoutProperty(rect, &ILayoutElement::get_minWidth, 0.0f), GetLayoutProperty(rect, &ILayoutElement::get_preferredWidth, 0.0f));
}
float LayoutUtility::GetFlexibleWidth(const Ref<RectTransform>& rect) { return GetLayoutProperty(rect, &ILayoutElement::get_flexibleWidth, 0.0f); }
float LayoutUtility::GetMinHeight(const Ref<RectTransform>& rect) { return GetLayoutProperty(rect, &ILayoutElement::get_minHeight, 0.0f); }
float LayoutUtility::GetPreferredHeight(const Ref<RectTransform>& rect)
{
    return Mathf::Max(GetLayoutProperty(rect, &ILayoutElement::get_minHeight, 0.0f), GetLayoutProperty(rect, &ILayoutElement::get_preferredHeight, 0.0f));
}
float LayoutUtility::GetFlexibleHeight(const Ref<RectTransform>& rect) { return GetLayoutProperty(rect, &ILayoutElement::get_flexibleHeight, 0.0f); }

float LayoutUtility::GetLayoutProperty(const Ref<RectTransform>& rect, Property property, float defaultValue)
{
    Ref<Component> source;
    return GetLayoutProperty(rect, property, defaultValue, source);
}

// Elements with priority and value (1, 40), (2, 30) and (2, 35) give 35: 30 replaces 40 on
// priority, then 35 beats 30 on size. On an exact tie the earlier component stays the source. If
// no element answers, the result is defaultValue and source is null; a null rect gives 0.
float LayoutUtility::GetLayoutProperty(const Ref<RectTransform>& rect, Property property, float defaultValue, Ref<Component>& source)
{
    source = nullptr;
    if (!rect)
        return 0.0f;
    float min = defaultValue;
    // Starts at the lowest value so that any ordinary priority replaces the default, even with a
    // smaller size.
    int32_t maxPriority = INT32_MIN;
    const LayoutComponents components = LayoutComponentCache::Of(rect);
    for (const LayoutComponent& entry : *components)
    {
        ILayoutElement* const layoutComp = entry.element;
        const Ref<MonoBehaviour>& c = entry.component;
        if (!layoutComp || !c || !c->get_isActiveAndEnabled())
            continue;
        const int32_t priority = layoutComp->get_layoutPriority();
        // Tested before the property is read, so an element that has already lost is not asked for
        // its size.
        if (priority < maxPriority)
            continue;
        const float prop = (layoutComp->*property)();
        // Skipped before maxPriority changes, so an unset value does not block lower priorities:
        // -1 at priority 2 followed by 40 at priority 1 gives 40.
        if (prop < 0.0f)
            continue;
        if (priority > maxPriority)
        {
            min = prop;
            maxPriority = priority;
            source = c;
        }
        else if (prop > min)
        {
            min = prop;
            source = c;
        }
    }
    return min;
}

namespace
{
// Each size resolved on its own, as GetLayoutProperty does.
template <class Enabled>
void ResolveLayoutSizes(const std::vector<LayoutComponent>& components, int32_t axis, Enabled&& enabled, float& min, float& preferred, float& flexible)
{
    // Slots 0, 1 and 2 are minimum, preferred and flexible. Each has its own priority, so an
    // element of priority 5 that sets just the minimum leaves the other two to elements below it.
    float best[3] = {0.0f, 0.0f, 0.0f};
    int32_t bestPriority[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    const size_t n = components.size();
    for (size_t i = 0; i < n; ++i)
    {
        ILayoutElement* const layoutComp = components[i].element;
        if (!layoutComp || !components[i].component || !enabled(i))
            continue;
        // Plain elements are answered from their fields without virtual calls. A change to
        // LayoutElement's getters or priority must be repeated here, or GetSizes and
        // GetLayoutProperty will disagree.
        if (const LayoutElement* const plain = components[i].plainElement)
        {
            // What its getters return, read where they read it.
            const int32_t priority = 1;
            const float values[3] = {axis == 0 ? plain->m_MinWidth : plain->m_MinHeight, axis == 0 ? plain->m_PreferredWidth : plain->m_PreferredHeight,
                                     axis == 0 ? plain->m_FlexibleWidth : plain->m_FlexibleHeight};
            for (int32_t k = 0; k < 3; ++k)
            {
                // Ties pass this test and are settled by size below; a lower priority or an unset
                // value leaves the slot as it was.
                if (priority < bestPriority[k] || values[k] < 0.0f)
                    continue;
                if (priority > bestPriority[k])
                {
                    best[k] = values[k];
                    bestPriority[k] = priority;
                }
                else if (values[k] > best[k])
                    best[k] = values[k];
            }
            continue;
        }
        const int32_t priority = layoutComp->get_layoutPriority();
        // Read only where the priority can still win, as one read each would.
        auto take = [&](int32_t k, float prop) {
            if (prop < 0.0f)
                return;
            if (priority > bestPriority[k])
            {
                best[k] = prop;
                bestPriority[k] = priority;
            }
            else if (prop > best[k])
                best[k] = prop;
        };
        if (axis == 0)
        {
            if (priority >= bestPriority[0])
                take(0, layoutComp->get_minWidth());
            if (priority >= bestPriority[1])
                take(1, layoutComp->get_preferredWidth());
            if (priority >= bestPriority[2])
                take(2, layoutComp->get_flexibleWidth());
        }
        else
        {
            if (priority >= bestPriority[0])
                take(0, layoutComp->get_minHeight());
            if (priority >= bestPriority[1])
                take(1, layoutComp->get_preferredHeight());
            if (priority >= bestPriority[2])
                take(2, layoutComp->get_flexibleHeight());
        }
    }
    min = best[0];
    // Raised to the minimum here, as GetPreferredWidth and GetPreferredHeight do. Flexible is
    // passed on unchanged.
    preferred = Mathf::Max(best[0], best[1]);
    flexible = best[2];
}
} // namespace

void LayoutUtility::GetSizes(const Ref<RectTransform>& rect, int32_t axis, float& min, float& preferred, float& flexible)
{
    // Cleared first, so a null rect leaves zeros rather than the caller's old values.
    min = preferred = flexible = 0.0f;
    if (!rect)
        return;
    const LayoutComponents components = LayoutComponentCache::Of(rect);
    // The lambda can dereference the component unchecked because ResolveLayoutSizes tests it for
    // null before calling enabled.
    ResolveLayoutSizes(*components, axis, [&](size_t i) { return (*components)[i].component->get_isActiveAndEnabled(); }, min, preferred, flexible);
}

// For a child already read with its siblings: the caller supplies the component list, and enabled
// states come from the child's facts instead of a new lookup.
void LayoutUtility::GetSizes(const LayoutChildFacts& child, const std::vector<LayoutComponent>& components, int32_t axis, float& min, float& preferred,
                             float& flexible)
{
    min = preferred = flexible = 0.0f;
    if (!child.rect)
        return;
    // The mask can be used only when it has one bit for each listed component, the same condition
    // the rebuilder applies in NodeStatesWereRead. Otherwise each entry is checked through
    // IsActiveAndEnabled.
    if (components.size() <= 64 && static_cast<size_t>(child.scriptComponents) == components.size())
        ResolveLayoutSizes(components, axis, [&](size_t i) { return ((child.enabledScripts >> i) & 1u) != 0; }, min, preferred, flexible);
    else
        ResolveLayoutSizes(components, axis, [&](size_t i) { return IsActiveAndEnabled(child, components, i); }, min, preferred, flexible);
}

void LayoutElement::set_ignoreLayout(bool value)
{
    // Assigning the value already held marks nothing, so repeated writes cost no rebuild.
    if (SetPropertyUtility::SetStruct(m_IgnoreLayout, value))
        SetDirty();
}

// Takes the field by reference so that float properties can share one compare, store and mark
// step. Negative values are stored as given and later read as unset.
void LayoutElement::SetFloat(float& field, float value)
{
    if (SetPropertyUtility::SetStruct(field, value))
        SetDirty();
}

void LayoutElement::SetDirty()
{
    // An inactive element is left out when sizes are resolved, so changing it cannot affect the
    // current layout.
    if (!IsActive())
        return;
    // If the transform is not a rect transform the cast gives null, which MarkLayoutForRebuild
    // ignores.
    LayoutRebuilder::MarkLayoutForRebuild(Component::get_transform().As<RectTransform>());
}
} // namespace OrvanEngine::UI
