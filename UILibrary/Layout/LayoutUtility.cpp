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

float LayoutUtility::GetLayoutProperty(const Ref<RectTransform>& rect, Property property, float defaultValue, Ref<Component>& source)
{
    source = nullptr;
    if (!rect)
        return 0.0f;
    float min = defaultValue;
    int32_t maxPriority = INT32_MIN;
    const LayoutComponents components = LayoutComponentCache::Of(rect);
    for (const LayoutComponent& entry : *components)
    {
        ILayoutElement* const layoutComp = entry.element;
        const Ref<MonoBehaviour>& c = entry.component;
        if (!layoutComp || !c || !c->get_isActiveAndEnabled())
            continue;
        const int32_t priority = layoutComp->get_layoutPriority();
        if (priority < maxPriority)
            continue;
        const float prop = (layoutComp->*property)();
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

void LayoutUtility::GetSizes(const Ref<RectTransform>& rect, int32_t axis, float& min, float& preferred, float& flexible)
{
    min = preferred = flexible = 0.0f;
    if (!rect)
        return;
    const Property properties[3] = {axis == 0 ? &ILayoutElement::get_minWidth : &ILayoutElement::get_minHeight,
                                    axis == 0 ? &ILayoutElement::get_preferredWidth : &ILayoutElement::get_preferredHeight,
                                    axis == 0 ? &ILayoutElement::get_flexibleWidth : &ILayoutElement::get_flexibleHeight};
    float best[3] = {0.0f, 0.0f, 0.0f};
    int32_t bestPriority[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    const LayoutComponents components = LayoutComponentCache::Of(rect);
    for (const LayoutComponent& entry : *components)
    {
        ILayoutElement* const layoutComp = entry.element;
        const Ref<MonoBehaviour>& c = entry.component;
        if (!layoutComp || !c || !c->get_isActiveAndEnabled())
            continue;
        const int32_t priority = layoutComp->get_layoutPriority();
        // Each size resolved on its own, as GetLayoutProperty does.
        for (int32_t k = 0; k < 3; ++k)
        {
            if (priority < bestPriority[k])
                continue;
            const float prop = (layoutComp->*properties[k])();
            if (prop < 0.0f)
                continue;
            if (priority > bestPriority[k])
            {
                best[k] = prop;
                bestPriority[k] = priority;
            }
            else if (prop > best[k])
                best[k] = prop;
        }
    }
    min = best[0];
    preferred = Mathf::Max(best[0], best[1]);
    flexible = best[2];
}

void LayoutElement::set_ignoreLayout(bool value)
{
    if (SetPropertyUtility::SetStruct(m_IgnoreLayout, value))
        SetDirty();
}

void LayoutElement::SetFloat(float& field, float value)
{
    if (SetPropertyUtility::SetStruct(field, value))
        SetDirty();
}

void LayoutElement::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(Component::get_transform().As<RectTransform>());
}
} // namespace OrvanEngine::UI
