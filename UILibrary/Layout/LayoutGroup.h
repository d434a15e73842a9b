#pragma once
// Layout groups place and size their children's rectangles and report to their own
// parent the size they need: the row and the column, and the grid of equal cells.
#include <climits>
#include <cstdint>
#include <vector>

#include "ScriptApi/RectOffset.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector2.h"
#include "UILibrary/Core/GraphicSeams.h"
#include "UILibrary/EventSystem/UIBehaviour.h"
#include "UILibrary/Layout/LayoutComponentCache.h"
#include "UILibrary/Layout/LayoutInterfaces.h"
#include "UILibrary/Layout/LayoutUtility.h"

namespace OrvanEngine::UI
{
class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup
{
public:
    LayoutGroup();

    Ref<RectOffset> get_padding() const { return m_Padding; }
    void set_padding(const Ref<RectOffset>& value);
    TextAnchor get_childAlignment() const { return m_ChildAlignment; }
    void set_childAlignment(TextAnchor value);
    Ref<RectTransform> get_rectTransform() const;
    const std::vector<Ref<RectTransform>>& get_rectChildren() const { return m_RectChildren; }

    void CalculateLayoutInputHorizontal() override;
    float get_minWidth() const override { return GetTotalMinSize(0); }
    float get_preferredWidth() const override { return GetTotalPreferredSize(0); }
    float get_flexibleWidth() const override { return GetTotalFlexibleSize(0); }
    float get_minHeight() const override { return GetTotalMinSize(1); }
    float get_preferredHeight() const override { return GetTotalPreferredSize(1); }
    float get_flexibleHeight() const override { return GetTotalFlexibleSize(1); }
    int32_t get_layoutPriority() const override { return 0; }

    void OnEnable() override { SetDirty(); }
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { SetDirty(); }
    void OnRectTransformDimensionsChange() override;
    virtual void OnTransformChildrenChanged() { SetDirty(); }

    float GetTotalMinSize(int32_t axis) const;
    float GetTotalPreferredSize(int32_t axis) const;
    float GetTotalFlexibleSize(int32_t axis) const;
    float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding) const;

    Ref<RectOffset> m_Padding;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;

protected:
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
    void SetChildAlongAxis(const Ref<RectTransform>& rect, int32_t axis, float pos, float size);
    bool isRootLayoutGroup() const;
    void SetDirty();
    template <class T>
    void SetProperty(T& currentValue, T newValue)
    {
        if (currentValue == newValue)
            return;
        currentValue = newValue;
        SetDirty();
    }

    std::vector<Ref<RectTransform>> m_RectChildren;

    // The child's sizes on the axis, from the facts the children were read with when
    // rectChildren[k] is still the child it was taken from.
    // Reads rectChildren's sizes on an axis; made once per loop over them. While the engine's
    // hierarchy serial stays where it was when rectChildren were taken (nothing enabled,
    // disabled, activated, moved or destroyed since), a child's sizes come straight from
    // where they were found then; otherwise from the children read now, checked as read.
    class ChildSizes
    {
    public:
        ChildSizes(const LayoutGroup& group, const LayoutChildren& children)
            : m_Group(group), m_Facts(children.facts.data()), m_Plans(children.plans.data()), m_Components(children.components.data()),
              m_Count(children.facts.size()), m_Trusted(group.SizeSourcesHold())
        {
        }
        // f(k, min, preferred, flexible) for each of the first n of rectChildren, in order.
        template <class F>
        void ForEach(size_t n, int32_t axis, F&& f) const
        {
            const SizeSource* sources = m_Group.m_SizeSources.data();
            if (m_Trusted && m_Group.m_NoSourceAsked)
            {
                // No element is asked: nothing can change under the loop.
                const size_t count = n < m_Group.m_RectChildren.size() ? n : m_Group.m_RectChildren.size();
                for (size_t k = 0; k < count; ++k)
                {
                    float min, preferred, flexible;
                    if (sources[k].from == LayoutChildPlan::From::Plain)
                        LayoutUtility::GetPlainSizes(*sources[k].element, axis, min, preferred, flexible);
                    else
                        min = preferred = flexible = 0.0f;
                    f(k, min, preferred, flexible);
                }
                return;
            }
            for (size_t k = 0; k < n && k < m_Group.m_RectChildren.size(); ++k)
            {
                float min, preferred, flexible;
                if (m_Trusted && sources[k].from != LayoutChildPlan::From::Resolve) [[likely]]
                {
                    if (sources[k].from == LayoutChildPlan::From::Plain)
                        LayoutUtility::GetPlainSizes(*sources[k].element, axis, min, preferred, flexible);
                    else
                        min = preferred = flexible = 0.0f;
                }
                else
                {
                    GetChecked(k, axis, min, preferred, flexible);
                    // An element asked may have changed anything.
                    m_Trusted = m_Group.SizeSourcesHold();
                    sources = m_Group.m_SizeSources.data();
                }
                f(k, min, preferred, flexible);
            }
        }

    private:
        // rectChildren is read at each call: an element asked may start another rebuild.
        void GetChecked(size_t k, int32_t axis, float& min, float& preferred, float& flexible) const
        {
            const size_t i = k < m_Group.m_ChildIndex.size() ? m_Group.m_ChildIndex[k] : SIZE_MAX;
            const Ref<RectTransform>& rect = m_Group.m_RectChildren[k];
            if (i < m_Count && m_Facts[i].rect.Get() == rect.Get())
                LayoutUtility::GetSizes(m_Facts[i], m_Plans[i], *m_Components[i], axis, min, preferred, flexible);
            else
                LayoutUtility::GetSizes(rect, axis, min, preferred, flexible);
        }

        const LayoutGroup& m_Group;
        const LayoutChildFacts* m_Facts;
        const LayoutChildPlan* m_Plans;
        const LayoutComponents* m_Components;
        size_t m_Count;
        mutable bool m_Trusted;
    };
    // Where each of rectChildren goes (inset, size), placed in one call.
    void PlaceChildren(int32_t axis);

    std::vector<Vector2> m_Placements;

private:
    // Where each of rectChildren was in the children last read.
    std::vector<uint32_t> m_ChildIndex;
    // Where each of rectChildren's sizes were found when it was taken: a plain element's
    // fields (the element held here), no element, or its list to ask (Resolve).
    struct SizeSource
    {
        Ref<MonoBehaviour> holder;
        const LayoutElement* element = nullptr;
        LayoutChildPlan::From from = LayoutChildPlan::From::Resolve;
    };
    std::vector<SizeSource> m_SizeSources;
    bool m_SizeSourcesTaken = false;
    uint64_t m_SizeSourcesSerial = 0;
    // No source is Resolve: a loop over them asks no element.
    bool m_NoSourceAsked = false;
    // The read rectChildren were taken from, and each child's plain ignore flag then.
    uint64_t m_TakenFromRead = 0;
    std::vector<uint8_t> m_TakenIgnoreFlags;
    bool TakenChildrenHold(const LayoutChildren& children, uint64_t serial) const;
    bool SizeSourcesHold() const
    {
        return m_SizeSourcesTaken && m_SizeSources.size() == m_RectChildren.size() && RectTransform::GetHierarchyStateSerial() == m_SizeSourcesSerial;
    }
    mutable Ref<RectTransform> m_Rect;
    Vector2 m_TotalMinSize{0.0f, 0.0f};
    Vector2 m_TotalPreferredSize{0.0f, 0.0f};
    Vector2 m_TotalFlexibleSize{0.0f, 0.0f};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup
{
public:
    float get_spacing() const { return m_Spacing; }
    void set_spacing(float value) { SetProperty(m_Spacing, value); }
    bool get_childForceExpandWidth() const { return m_ChildForceExpandWidth; }
    void set_childForceExpandWidth(bool value) { SetProperty(m_ChildForceExpandWidth, value); }
    bool get_childForceExpandHeight() const { return m_ChildForceExpandHeight; }
    void set_childForceExpandHeight(bool value) { SetProperty(m_ChildForceExpandHeight, value); }

    float m_Spacing = 0.0f;
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;

protected:
    void CalcAlongAxis(int32_t axis, bool isVertical);
    void SetChildrenAlongAxis(int32_t axis, bool isVertical);
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup
{
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup
{
public:
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

class GridLayoutGroup : public LayoutGroup
{
public:
    enum class Corner : int32_t
    {
        UpperLeft = 0,
        UpperRight = 1,
        LowerLeft = 2,
        LowerRight = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    enum class Constraint : int32_t
    {
        Flexible = 0,
        FixedColumnCount = 1,
        FixedRowCount = 2,
    };

    Corner get_startCorner() const { return m_StartCorner; }
    void set_startCorner(Corner value) { SetProperty(m_StartCorner, value); }
    Axis get_startAxis() const { return m_StartAxis; }
    void set_startAxis(Axis value) { SetProperty(m_StartAxis, value); }
    Vector2 get_cellSize() const { return m_CellSize; }
    void set_cellSize(Vector2 value) { SetProperty(m_CellSize, value); }
    Vector2 get_spacing() const { return m_Spacing; }
    void set_spacing(Vector2 value) { SetProperty(m_Spacing, value); }
    Constraint get_constraint() const { return m_Constraint; }
    void set_constraint(Constraint value) { SetProperty(m_Constraint, value); }
    int32_t get_constraintCount() const { return m_ConstraintCount; }
    void set_constraintCount(int32_t value) { SetProperty(m_ConstraintCount, value < 1 ? 1 : value); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

    Corner m_StartCorner = Corner::UpperLeft;
    Axis m_StartAxis = Axis::Horizontal;
    Vector2 m_CellSize{100.0f, 100.0f};
    Vector2 m_Spacing{0.0f, 0.0f};
    Constraint m_Constraint = Constraint::Flexible;
    int32_t m_ConstraintCount = 2;

private:
    void SetCellsAlongAxis(int32_t axis);
};
} // namespace OrvanEngine::UI
