/*
 * Takes the children that take part in layout, works out from their sizes the size the group
 * needs, and places them in a row, a column or a grid of equal cells. The horizontal input pass
 * has to come first, because it fills the list of taken children that the other passes work from.
 * Input passes store totals per axis; the size getters report them, and row and column placement
 * reads them back, so input on an axis precedes placement on it. The hierarchy serial tells
 * whether what was taken still holds. Property changes and behaviour events do no layout
 * themselves: they mark the group's rect transform through LayoutRebuilder.
 */
#include "UILibrary/Layout/LayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "ScriptApi/GameObject.h"
#include "ScriptApi/Mathf.h"
#include "UILibrary/Graphics/ObjectPool.h"
#include "UILibrary/Layout/LayoutComponentCache.h"
#include "UILibrary/Layout/LayoutRebuilder.h"
#include "UILibrary/Layout/LayoutUtility.h"

namespace OrvanEngine::UI
{
namespace
{
// Raises for an axis other than 0 or 1, and so do the GetTotal getters built on it. SetAxisOf does
// not check: there, whatever is not 0 writes y.
float AxisOf(Vector2 v, int32_t axis)
{
    if (axis == 0)
        return v.x;
    if (axis == 1)
        return v.y;
    RaiseOutOfRangeException("Invalid Vector2 index!");
}

void SetAxisOf(Vector2& v, int32_t axis, float value)
{
    if (axis == 0)
        v.x = value;
    else
        v.y = value;
}

float RectSizeOf(const Ref<RectTransform>& rt, int32_t axis)
{
    const Rect r = rt->get_rect();
    return axis == 0 ? r.width : r.height;
}
} // namespace

LayoutGroup::LayoutGroup() : m_Padding(New<RectOffset>()) {}

void LayoutGroup::set_padding(const Ref<RectOffset>& value)
{
    // Compared by identity, not by content: assigning the object already held marks no rebuild,
    // even when its fields were edited in between.
    if (m_Padding.Get() == value.Get())
        return;
    m_Padding = value;
    SetDirty();
}

void LayoutGroup::set_childAlignment(TextAnchor value) { SetProperty(m_ChildAlignment, value); }

Ref<RectTransform> LayoutGroup::get_rectTransform() const
{
    // Looked up on first use and kept; m_Rect is mutable so that const readers can fill it. It is
    // looked up again whenever the held reference tests false.
    if (!m_Rect)
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

void LayoutGroup::CalculateLayoutInputHorizontal()
{
    const LayoutChildrenRef children = LayoutComponentCache::ChildrenOf(get_rectTransform());
    // The serial the children were read at: an ignorer asked below may move it.
    const uint64_t serial = RectTransform::GetHierarchyStateSerial();
    // When the last take still holds, the lists, indices and size sources stay as they are and no
    // ignorer is asked.
    if (TakenChildrenHold(*children, serial))
        return;
    // Counts the children taken so far and is the write position in three parallel lists:
    // m_RectChildren, m_ChildIndex and m_SizeSources. With children 0, 1 and 2 and child 1
    // inactive, kept ends at 2 and m_ChildIndex holds 0 and 2.
    size_t kept = 0;
    bool noSourceAsked = true;
    m_TakenIgnoreFlags.resize(children->facts.size());
    for (size_t i = 0; i < children->facts.size(); ++i)
    {
        const LayoutChildFacts& child = children->facts[i];
        const LayoutChildPlan& plan = children->plans[i];
        // Written before the child can be skipped, so that there is an entry for every child read,
        // by child index and not by kept index. TakenChildrenHold compares them that way.
        m_TakenIgnoreFlags[i] = plan.ignore == LayoutChildPlan::From::Plain && plan.ignorer->plainElement->m_IgnoreLayout;
        if (!child.rect || !child.activeInHierarchy)
            continue;
        if (plan.ignore == LayoutChildPlan::From::Plain)
        {
            // A plain ignorer whose component is gone has no say, so its child takes part.
            if (plan.ignorer->component && plan.ignorer->plainElement->m_IgnoreLayout)
                continue;
        }
        else if (plan.ignore == LayoutChildPlan::From::Resolve)
        {
            // A child is left out only if it has at least one live ignorer and all of them say to
            // ignore it. Answers of true and then false keep the child, and the first false ends
            // the search.
            bool anyIgnorer = false;
            bool takesPart = false;
            for (const LayoutComponent& c : *children->components[i])
                if (ILayoutIgnorer* const ignorer = c.component ? c.ignorer : nullptr)
                {
                    anyIgnorer = true;
                    if (!ignorer->get_ignoreLayout())
                    {
                        takesPart = true;
                        break;
                    }
                }
            if (anyIgnorer && !takesPart)
                continue;
        }
        // The list is kept as it was where it did not change.
        if (kept < m_RectChildren.size())
        {
            if (m_RectChildren[kept].Get() != child.rect.Get())
                m_RectChildren[kept] = child.rect;
        }
        else
            m_RectChildren.push_back(child.rect);
        if (kept < m_ChildIndex.size())
            m_ChildIndex[kept] = static_cast<uint32_t>(i);
        else
            m_ChildIndex.push_back(static_cast<uint32_t>(i));
        // Growing by one entry is enough: kept rises by one per taken child, so it can't be beyond
        // the end of the list.
        if (kept == m_SizeSources.size())
            m_SizeSources.emplace_back();
        SizeSource& source = m_SizeSources[kept];
        source.from = plan.sizes;
        const LayoutElement* const element = plan.sizes == LayoutChildPlan::From::Plain ? plan.sizesFrom->plainElement : nullptr;
        // The raw element pointer and the reference held beside it change together, so the pointer
        // is not left paired with another component's reference.
        if (source.element != element)
        {
            source.holder = element ? plan.sizesFrom->component : nullptr;
            source.element = element;
        }
        // A plain element gone is no answer, as when checked.
        if (element && (!child.rect || !plan.sizesFrom->component))
            source.from = LayoutChildPlan::From::None;
        // Stays true only if no taken child needs its list asked. ChildSizes then runs its short
        // loop, which calls no element.
        noSourceAsked = noSourceAsked && source.from != LayoutChildPlan::From::Resolve;
        ++kept;
    }
    // Cuts off what a longer earlier take left behind the last kept child, so the three lists end
    // with the same length.
    m_RectChildren.erase(m_RectChildren.begin() + static_cast<std::ptrdiff_t>(kept), m_RectChildren.end());
    m_ChildIndex.resize(kept);
    m_SizeSources.resize(kept);
    m_SizeSourcesSerial = serial;
    // An ignorer's getter may have moved the serial during the loop. The sources then count as not
    // taken: sizes go through the checked path, and the read stamp of 0 makes the next input pass
    // take the children again.
    m_SizeSourcesTaken = RectTransform::GetHierarchyStateSerial() == serial;
    m_NoSourceAsked = noSourceAsked;
    m_TakenFromRead = m_SizeSourcesTaken ? children->readStamp : 0;
}

// Taken from the same read, nothing changed in the hierarchy since, and no ignore flag
// written: rectChildren would come out as they are.
bool LayoutGroup::TakenChildrenHold(const LayoutChildren& children, uint64_t serial) const
{
    // Getters asked through resolveIgnorers can answer differently each time, so such children are
    // taken anew. The size comparisons also guard the flag loop below, which indexes
    // m_TakenIgnoreFlags by the plans' count.
    if (!m_SizeSourcesTaken || m_TakenFromRead == 0 || children.readStamp != m_TakenFromRead || serial != m_SizeSourcesSerial ||
        children.resolveIgnorers || m_TakenIgnoreFlags.size() != children.plans.size() || m_SizeSources.size() != m_RectChildren.size())
        return false;
    const LayoutChildPlan* const plans = children.plans.data();
    const uint8_t* const flags = m_TakenIgnoreFlags.data();
    // Plain ignore flags are fields, so they are compared by value with what was noted at the
    // take; a single difference forces a new take.
    for (size_t i = 0; i < children.plans.size(); ++i)
        if (plans[i].ignore == LayoutChildPlan::From::Plain && plans[i].ignorer->plainElement->m_IgnoreLayout != (flags[i] != 0))
            return false;
    return true;
}

void LayoutGroup::PlaceChildren(int32_t axis)
{
    // In each placement x is the inset from the left or top edge and y the size. The smaller count
    // is passed because an element asked for its sizes may start another rebuild, after which the
    // two lists can differ in length.
    RectTransform::SetInsetsAndSizesFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, m_RectChildren.data(),
                                                   m_Placements.data(), static_cast<int32_t>(std::min(m_RectChildren.size(), m_Placements.size())));
}

float LayoutGroup::GetTotalMinSize(int32_t axis) const { return AxisOf(m_TotalMinSize, axis); }
float LayoutGroup::GetTotalPreferredSize(int32_t axis) const { return AxisOf(m_TotalPreferredSize, axis); }
float LayoutGroup::GetTotalFlexibleSize(int32_t axis) const { return AxisOf(m_TotalFlexibleSize, axis); }

// Takes the space the content needs without padding, and returns the inset of its first edge. With
// a width of 200, left and right padding of 10 each and 100 required, the surplus is 80; centred,
// the offset is 10 + 80 * 0.5 = 50. A negative surplus moves content that is too large back past
// the padding by the same share.
float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding) const
{
    const float requiredSpace = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
    const float availableSpace = RectSizeOf(get_rectTransform(), axis);
    const float surplusSpace = availableSpace - requiredSpace;
    const int32_t alignment = static_cast<int32_t>(m_ChildAlignment);
    // Relies on the alignment values running row by row, three to a row. Value 5 gives 5 % 3 = 2,
    // so 1.0 horizontally (right), and 5 / 3 = 1, so 0.5 vertically (middle).
    const float alignmentOnAxis = axis == 0 ? static_cast<float>(alignment % 3) * 0.5f : static_cast<float>(alignment / 3) * 0.5f;
    return static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top()) + surplusSpace * alignmentOnAxis;
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    SetAxisOf(m_TotalMinSize, axis, totalMin);
    SetAxisOf(m_TotalPreferredSize, axis, totalPreferred);
    SetAxisOf(m_TotalFlexibleSize, axis, totalFlexible);
}

void LayoutGroup::SetChildAlongAxis(const Ref<RectTransform>& rect, int32_t axis, float pos, float size)
{
    if (!rect)
        return;
    rect->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
}

// Only the direct parent is looked at: a group further up, with a plain object between, leaves
// this one a root. A group component on the parent counts whether or not it is enabled.
bool LayoutGroup::isRootLayoutGroup() const
{
    const Ref<Transform> parent = Component::get_transform()->get_parent();
    if (!parent)
        return true;
    const LayoutComponents held = LayoutComponentCache::Of(parent);
    for (const LayoutComponent& c : *held)
        if (c.group && c.component)
            return false;
    return true;
}

// Marks the rebuild directly, since SetDirty does nothing once IsActive is false.
void LayoutGroup::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform()); }

void LayoutGroup::OnRectTransformDimensionsChange()
{
    // A nested group is resized by its parent group, whose rebuild covers it.
    if (isRootLayoutGroup())
        SetDirty();
}

void LayoutGroup::SetDirty()
{
    // A property set while the group is inactive is still stored; OnEnable marks the rebuild that
    // picks it up.
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

// ---- Rows and columns

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
{
    const float combinedPadding = static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0.0f;
    // True when the axis runs across the line of children: the height of a row or the width of a
    // column. There the largest child decides; along the line the children add up.
    const bool alongOtherAxis = (axis == 1) != isVertical;
    const bool forceExpand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    const LayoutChildrenRef children = LayoutComponentCache::ChildrenOf(get_rectTransform());
    const ChildSizes sizes(*this, *children);
    sizes.ForEach(SIZE_MAX, axis, [&](size_t, float min, float preferred, float flexible) {
        // Forced expansion lifts each child to a flexible size of at least 1, so that all of them
        // share in the space left over.
        if (forceExpand)
            flexible = Mathf::Max(flexible, 1.0f);
        if (alongOtherAxis)
        {
            totalMin = Mathf::Max(min + combinedPadding, totalMin);
            totalPreferred = Mathf::Max(preferred + combinedPadding, totalPreferred);
            totalFlexible = Mathf::Max(flexible, totalFlexible);
        }
        else
        {
            // Each child adds one spacing, and the one too many comes off after the loop. With
            // padding 20, spacing 5 and minimums of 30 and 40: 20 + 35 + 45 - 5 = 95. Without
            // children no spacing was added, so none is taken off.
            totalMin += min + m_Spacing;
            totalPreferred += preferred + m_Spacing;
            totalFlexible += flexible;
        }
    });
    if (!alongOtherAxis && !m_RectChildren.empty())
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Keeps preferred from falling below min, which the placement pass relies on when it divides
    // by their difference.
    totalPreferred = Mathf::Max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
{
    const float size = RectSizeOf(get_rectTransform(), axis);
    const bool alongOtherAxis = (axis == 1) != isVertical;
    const bool forceExpand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    const float paddingSum = static_cast<float>(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
    const LayoutChildrenRef children = LayoutComponentCache::ChildrenOf(get_rectTransform());
    const ChildSizes sizes(*this, *children);
    const size_t n = m_RectChildren.size();
    // Sized before the loop, which is limited to the same n, so the callback can write by index.
    m_Placements.resize(n);
    if (alongOtherAxis)
    {
        const float innerSize = size - paddingSum;
        // GetStartOffset's terms, read once: placing the children leaves the group's rectangle as it is.
        const float edgePadding = static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
        const int32_t alignment = static_cast<int32_t>(m_ChildAlignment);
        const float alignmentOnAxis = axis == 0 ? static_cast<float>(alignment % 3) * 0.5f : static_cast<float>(alignment / 3) * 0.5f;
        sizes.ForEach(n, axis, [&](size_t k, float min, float preferred, float flexible) {
            if (forceExpand)
                flexible = Mathf::Max(flexible, 1.0f);
            // The child gets the inner size, but not less than its min, and not more than its
            // preferred size unless it is flexible. With size 200, padding 20, min 50 and
            // preferred 100, the inner 180 becomes 100; a flexible child gets the full 180.
            const float requiredSpace = Mathf::Clamp(innerSize, min, flexible > 0.0f ? size : preferred);
            const float surplusSpace = size - (requiredSpace + paddingSum);
            m_Placements[k] = Vector2(edgePadding + surplusSpace * alignmentOnAxis, requiredSpace);
        });
        PlaceChildren(axis);
        return;
    }
    float pos = static_cast<float>(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
    // Alignment matters only when no child can take up the spare room. The total already includes
    // the padding, which GetStartOffset adds itself, so it is taken off first.
    if (GetTotalFlexibleSize(axis) == 0.0f && GetTotalPreferredSize(axis) < size)
        pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - paddingSum);
    // Says how far the children are between min (0) and preferred (1). With totals of 100 and 200
    // and a size of 150 it is 0.5, so a child of min 40 and preferred 80 gets 60. Equal totals
    // would divide by zero, so it stays 0 and the children start from their min.
    float minMaxLerp = 0.0f;
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp = Mathf::Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    // Space beyond the preferred total, per unit of flexible size. At size 300, preferred 200 and
    // flexible total 4 it is 25, so a child of flexible 3 gets 75 more.
    float itemFlexibleMultiplier = 0.0f;
    if (size > GetTotalPreferredSize(axis) && GetTotalFlexibleSize(axis) > 0.0f)
        itemFlexibleMultiplier = (size - GetTotalPreferredSize(axis)) / GetTotalFlexibleSize(axis);
    sizes.ForEach(n, axis, [&](size_t k, float min, float preferred, float flexible) {
        // Has to match the lift in CalcAlongAxis: the multiplier was divided by a total of lifted
        // values, and the shares add up to the spare space only with the same ones.
        if (forceExpand)
            flexible = Mathf::Max(flexible, 1.0f);
        const float childSize = Mathf::Lerp(min, preferred, minMaxLerp) + flexible * itemFlexibleMultiplier;
        m_Placements[k] = Vector2(pos, childSize);
        pos += childSize + m_Spacing;
    });
    PlaceChildren(axis);
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal()
{
    // Must run before CalcAlongAxis, which goes over the children taken here.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}

// ---- Grid

void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    const float n = static_cast<float>(m_RectChildren.size());
    int32_t minColumns = 0;
    int32_t preferredColumns = 0;
    // A fixed row count gives the columns by rounding up: 7 children in 3 rows need 3 columns.
    // Taking off 0.001 keeps a quotient that float rounding left just above a whole number from
    // adding a column. Without a constraint the group can shrink to one column and prefers a
    // near-square grid: 7 children give 3 columns.
    if (m_Constraint == Constraint::FixedColumnCount)
        minColumns = preferredColumns = m_ConstraintCount;
    else if (m_Constraint == Constraint::FixedRowCount)
        minColumns = preferredColumns = Mathf::CeilToInt(n / static_cast<float>(m_ConstraintCount) - 0.001f);
    else
    {
        minColumns = 1;
        preferredColumns = Mathf::CeilToInt(std::sqrt(n));
    }
    const float horizontal = static_cast<float>(m_Padding->get_horizontal());
    // Each column counts with one spacing and the last one's is taken off. Three columns of 100
    // with spacing 10 and padding 20 need 20 + 330 - 10 = 340.
    SetLayoutInputForAxis(horizontal + (m_CellSize.x + m_Spacing.x) * static_cast<float>(minColumns) - m_Spacing.x,
                          horizontal + (m_CellSize.x + m_Spacing.x) * static_cast<float>(preferredColumns) - m_Spacing.x, -1.0f, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical()
{
    const float n = static_cast<float>(m_RectChildren.size());
    int32_t minRows = 0;
    if (m_Constraint == Constraint::FixedColumnCount)
        minRows = Mathf::CeilToInt(n / static_cast<float>(m_ConstraintCount) - 0.001f);
    else if (m_Constraint == Constraint::FixedRowCount)
        minRows = m_ConstraintCount;
    else
    {
        // The row count depends on the width the group has at this moment, so horizontal placement
        // has to be done before this is called.
        const float width = get_rectTransform()->get_rect().width;
        // One spacing is added to the width because the last column needs no gap after it. A width
        // of 320 without padding, with cells of 100 and spacing 10, gives 330.001 / 110, so 3
        // columns; the small addition keeps exact fits from rounding down. At least 1 keeps the
        // next division valid.
        const int32_t cellCountX =
            std::max(1, Mathf::FloorToInt((width - static_cast<float>(m_Padding->get_horizontal()) + m_Spacing.x + 0.001f) / (m_CellSize.x + m_Spacing.x)));
        minRows = Mathf::CeilToInt(n / static_cast<float>(cellCountX));
    }
    const float minSpace = static_cast<float>(m_Padding->get_vertical()) + (m_CellSize.y + m_Spacing.y) * static_cast<float>(minRows) - m_Spacing.y;
    SetLayoutInputForAxis(minSpace, minSpace, -1.0f, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int32_t axis)
{
    const int32_t n = static_cast<int32_t>(m_RectChildren.size());
    if (axis == 0)
    {
        // Sizes only: positions of both axes come in the vertical pass.
        for (const Ref<RectTransform>& rect : m_RectChildren)
        {
            // With both anchors on the parent's top left corner, sizeDelta is the cell's actual
            // size and does not depend on the parent's.
            rect->set_anchorMin(Vector2(0.0f, 1.0f));
            rect->set_anchorMax(Vector2(0.0f, 1.0f));
            rect->set_sizeDelta(m_CellSize);
        }
        return;
    }
    const Rect r = get_rectTransform()->get_rect();
    const float width = r.width;
    const float height = r.height;
    int32_t cellCountX = 1;
    int32_t cellCountY = 1;
    if (m_Constraint == Constraint::FixedColumnCount)
    {
        cellCountX = m_ConstraintCount;
        cellCountY = Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(cellCountX) - 0.001f);
    }
    else if (m_Constraint == Constraint::FixedRowCount)
    {
        cellCountY = m_ConstraintCount;
        cellCountX = Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(cellCountY) - 0.001f);
    }
    else
    {
        // A step of zero or less can't be divided by, so the count is taken as unlimited; the
        // clamps below bring the used count down to the number of children.
        cellCountX = m_CellSize.x + m_Spacing.x <= 0.0f
                         ? INT32_MAX
                         : std::max(1, Mathf::FloorToInt((width - static_cast<float>(m_Padding->get_horizontal()) + m_Spacing.x + 0.001f) /
                                                         (m_CellSize.x + m_Spacing.x)));
        cellCountY = m_CellSize.y + m_Spacing.y <= 0.0f
                         ? INT32_MAX
                         : std::max(1, Mathf::FloorToInt((height - static_cast<float>(m_Padding->get_vertical()) + m_Spacing.y + 0.001f) /
                                                         (m_CellSize.y + m_Spacing.y)));
    }
    // The corner value holds two flags: the remainder says right, the quotient says lower.
    // LowerRight, 3, gives 1 and 1.
    const int32_t cornerX = static_cast<int32_t>(m_StartCorner) % 2;
    const int32_t cornerY = static_cast<int32_t>(m_StartCorner) / 2;
    // cellsPerMainAxis is where the line wraps, while the actual counts cover only the cells in
    // use, so that alignment moves the filled block and not the empty room. With 5 children, room
    // for 3 by 4 and a horizontal start axis, the line wraps at 3 and the block is 3 by 2.
    int32_t cellsPerMainAxis = 0, actualCellCountX = 0, actualCellCountY = 0;
    if (m_StartAxis == Axis::Horizontal)
    {
        cellsPerMainAxis = cellCountX;
        actualCellCountX = Mathf::ClampInt(cellCountX, 1, n);
        actualCellCountY = Mathf::ClampInt(cellCountY, 1, Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(cellsPerMainAxis)));
    }
    else
    {
        cellsPerMainAxis = cellCountY;
        actualCellCountY = Mathf::ClampInt(cellCountY, 1, n);
        actualCellCountX = Mathf::ClampInt(cellCountX, 1, Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(cellsPerMainAxis)));
    }
    const Vector2 requiredSpace(static_cast<float>(actualCellCountX) * m_CellSize.x + static_cast<float>(actualCellCountX - 1) * m_Spacing.x,
                                static_cast<float>(actualCellCountY) * m_CellSize.y + static_cast<float>(actualCellCountY - 1) * m_Spacing.y);
    const Vector2 startOffset(GetStartOffset(0, requiredSpace.x), GetStartOffset(1, requiredSpace.y));
    for (int32_t i = 0; i < n; ++i)
    {
        int32_t positionX, positionY;
        if (m_StartAxis == Axis::Horizontal)
        {
            positionX = i % cellsPerMainAxis;
            positionY = i / cellsPerMainAxis;
        }
        else
        {
            positionX = i / cellsPerMainAxis;
            positionY = i % cellsPerMainAxis;
        }
        // Mirrors the position within the used block: with 3 columns in use, column 0 becomes 2.
        // Using the room's full count instead would push cells outside the block that startOffset
        // was worked out for.
        if (cornerX == 1)
            positionX = actualCellCountX - 1 - positionX;
        if (cornerY == 1)
            positionY = actualCellCountY - 1 - positionY;
        // Cells are one cell size plus spacing apart: at 100 and 10, column 2 starts 220 after the
        // start offset.
        SetChildAlongAxis(m_RectChildren[static_cast<size_t>(i)], 0, startOffset.x + (m_CellSize.x + m_Spacing.x) * static_cast<float>(positionX), m_CellSize.x);
        SetChildAlongAxis(m_RectChildren[static_cast<size_t>(i)], 1, startOffset.y + (m_CellSize.y + m_Spacing.y) * static_cast<float>(positionY), m_CellSize.y);
    }
}
} // namespace OrvanEngine::UI
