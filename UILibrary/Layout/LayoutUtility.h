#pragma once
// Layout elements report sizes; LayoutUtility resolves the minimum, preferred and
// flexible size of a rectangle from every element on its object by priority, and
// LayoutElement states sizes for one object explicitly.
#include <cstdint>

#include "ScriptApi/RectTransform.h"
#include "UILibrary/EventSystem/UIBehaviour.h"
#include "UILibrary/Layout/LayoutComponentCache.h"
#include "UILibrary/Layout/LayoutInterfaces.h"

namespace OrvanEngine::UI
{
struct LayoutUtility
{
    using Property = float (ILayoutElement::*)() const;

    static float GetMinSize(const Ref<RectTransform>& rect, int32_t axis);
    static float GetPreferredSize(const Ref<RectTransform>& rect, int32_t axis);
    static float GetFlexibleSize(const Ref<RectTransform>& rect, int32_t axis);
    static float GetMinWidth(const Ref<RectTransform>& rect);
    static float GetPreferredWidth(const Ref<RectTransform>& rect);
    static float GetFlexibleWidth(const Ref<RectTransform>& rect);
    static float GetMinHeight(const Ref<RectTransform>& rect);
    static float GetPreferredHeight(const Ref<RectTransform>& rect);
    static float GetFlexibleHeight(const Ref<RectTransform>& rect);
    // Minimum, preferred (never below the minimum) and flexible size on the axis from
    // one look at the object's components: the same answers as the three getters.
    static void GetSizes(const Ref<RectTransform>& rect, int32_t axis, float& min, float& preferred, float& flexible);
    // The same from a child read with its siblings (LayoutComponentCache::ChildrenOf).
    static void GetSizes(const LayoutChildFacts& child, const std::vector<LayoutComponent>& components, int32_t axis, float& min, float& preferred,
                         float& flexible);
    // A plain LayoutElement's sizes: its fields, a negative value being no answer.
    static inline void GetPlainSizes(const LayoutElement& e, int32_t axis, float& min, float& preferred, float& flexible);
    // The same for a child read with its siblings, by its plan.
    static inline void GetSizes(const LayoutChildFacts& child, const LayoutChildPlan& plan, const std::vector<LayoutComponent>& components, int32_t axis,
                                float& min, float& preferred, float& flexible);
    static float GetLayoutProperty(const Ref<RectTransform>& rect, Property property, float defaultValue);
    // source: the element whose value was taken, or null.
    static float GetLayoutProperty(const Ref<RectTransform>& rect, Property property, float defaultValue, Ref<Component>& source);
};

class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer
{
public:
    bool get_ignoreLayout() const override { return m_IgnoreLayout; }
    void set_ignoreLayout(bool value);
    float get_minWidth() const override { return m_MinWidth; }
    void set_minWidth(float value) { SetFloat(m_MinWidth, value); }
    float get_minHeight() const override { return m_MinHeight; }
    void set_minHeight(float value) { SetFloat(m_MinHeight, value); }
    float get_preferredWidth() const override { return m_PreferredWidth; }
    void set_preferredWidth(float value) { SetFloat(m_PreferredWidth, value); }
    float get_preferredHeight() const override { return m_PreferredHeight; }
    void set_preferredHeight(float value) { SetFloat(m_PreferredHeight, value); }
    float get_flexibleWidth() const override { return m_FlexibleWidth; }
    void set_flexibleWidth(float value) { SetFloat(m_FlexibleWidth, value); }
    float get_flexibleHeight() const override { return m_FlexibleHeight; }
    void set_flexibleHeight(float value) { SetFloat(m_FlexibleHeight, value); }
    int32_t get_layoutPriority() const override { return 1; }
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}

    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnBeforeTransformParentChanged() override { SetDirty(); }
    void OnTransformParentChanged() override { SetDirty(); }
    void OnDidApplyAnimationProperties() override { SetDirty(); }

    bool m_IgnoreLayout = false;
    float m_MinWidth = -1.0f;
    float m_MinHeight = -1.0f;
    float m_PreferredWidth = -1.0f;
    float m_PreferredHeight = -1.0f;
    float m_FlexibleWidth = -1.0f;
    float m_FlexibleHeight = -1.0f;

protected:
    void SetDirty();

private:
    void SetFloat(float& field, float value);
};

inline void LayoutUtility::GetSizes(const LayoutChildFacts& child, const LayoutChildPlan& plan, const std::vector<LayoutComponent>& components, int32_t axis,
                                    float& min, float& preferred, float& flexible)
{
    if (plan.sizes == LayoutChildPlan::From::Resolve) [[unlikely]]
    {
        GetSizes(child, components, axis, min, preferred, flexible);
        return;
    }
    if (plan.sizes == LayoutChildPlan::From::None || !child.rect || !plan.sizesFrom->component)
    {
        min = preferred = flexible = 0.0f;
        return;
    }
    GetPlainSizes(*plan.sizesFrom->plainElement, axis, min, preferred, flexible);
}

// As the resolution over one element of priority 1 takes them.
inline void LayoutUtility::GetPlainSizes(const LayoutElement& e, int32_t axis, float& min, float& preferred, float& flexible)
{
    const float m = axis == 0 ? e.m_MinWidth : e.m_MinHeight;
    const float p = axis == 0 ? e.m_PreferredWidth : e.m_PreferredHeight;
    const float f = axis == 0 ? e.m_FlexibleWidth : e.m_FlexibleHeight;
    min = m < 0.0f ? 0.0f : m;
    const float answered = p < 0.0f ? 0.0f : p;
    preferred = min > answered ? min : answered;
    flexible = f < 0.0f ? 0.0f : f;
}
} // namespace OrvanEngine::UI
