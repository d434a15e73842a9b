/*
 * Sizes rectangles by content or by aspect ratio. ContentSizeFitter answers a changed setting by
 * marking its rectangle for a rebuild, and the actual sizing happens when the layout pass calls
 * HandleSelfFittingAlongAxis for each axis. AspectRatioFitter has no such delay: its setters lead
 * straight to UpdateRect, which writes to the RectTransform. Both look up their RectTransform on
 * first use and keep it.
 */
#include "UILibrary/Layout/Fitters.h"

#include "UILibrary/Graphics/SetPropertyUtility.h"
#include "UILibrary/Layout/LayoutRebuilder.h"
#include "UILibrary/Layout/LayoutUtility.h"

namespace OrvanEngine::UI
{
Ref<RectTransform> ContentSizeFitter::get_rectTransform() const
{
    if (!m_Rect)
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

void ContentSizeFitter::set_horizontalFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_HorizontalFit, value))
        SetDirty();
}

void ContentSizeFitter::set_verticalFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_VerticalFit, value))
        SetDirty();
}

// Goes around SetDirty, whose IsActive test could drop the request while the component is being
// disabled.
void ContentSizeFitter::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform()); }

void ContentSizeFitter::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ContentSizeFitter::HandleSelfFittingAlongAxis(int32_t axis)
{
    const FitMode fitting = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    // The axis keeps whatever size it has.
    if (fitting == FitMode::Unconstrained)
        return;
    const Ref<RectTransform> rt = get_rectTransform();
    const float size = fitting == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

Ref<RectTransform> AspectRatioFitter::get_rectTransform() const
{
    if (!m_Rect)
        m_Rect = GetComponent<RectTransform>();
    return m_Rect;
}

void AspectRatioFitter::set_aspectMode(AspectMode value)
{
    if (SetPropertyUtility::SetStruct(m_AspectMode, value))
        SetDirty();
}

void AspectRatioFitter::set_aspectRatio(float value)
{
    if (SetPropertyUtility::SetStruct(m_AspectRatio, value))
        SetDirty();
}

void AspectRatioFitter::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform()); }

Vector2 AspectRatioFitter::GetParentSize() const
{
    const Ref<RectTransform> parent = get_rectTransform()->get_parent().As<RectTransform>();
    // With no parent, or one that is not a RectTransform, the parent size counts as zero.
    if (!parent)
        return Vector2(0.0f, 0.0f);
    const Rect r = parent->get_rect();
    return Vector2(r.width, r.height);
}

float AspectRatioFitter::GetSizeDeltaToProduceSize(float size, int32_t axis) const
{
    const Ref<RectTransform> rt = get_rectTransform();
    const Vector2 parent = GetParentSize();
    const float parentAxis = axis == 0 ? parent.x : parent.y;
    const float anchorSpan = axis == 0 ? rt->get_anchorMax().x - rt->get_anchorMin().x : rt->get_anchorMax().y - rt->get_anchorMin().y;
    // An element's size is its anchor span times the parent's size, plus sizeDelta. For a size of
    // 300 in a parent of 200, anchors 0 to 1 need 100, and anchors at a single point need the full
    // 300.
    return size - parentAxis * anchorSpan;
}

void AspectRatioFitter::UpdateRect()
{
    if (!IsActive())
        return;
    const Ref<RectTransform> rt = get_rectTransform();
    switch (m_AspectMode)
    {
    case AspectMode::WidthControlsHeight:
        // A width of 200 at ratio 2 gives a height of 100.
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rt->get_rect().width / m_AspectRatio);
        break;
    case AspectMode::HeightControlsWidth:
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rt->get_rect().height * m_AspectRatio);
        break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent:
    {
        // With the anchors stretched over the whole parent, a sizeDelta of zero means the parent's
        // own size, so just one axis needs correcting below.
        rt->set_anchorMin(Vector2(0.0f, 0.0f));
        rt->set_anchorMax(Vector2(1.0f, 1.0f));
        rt->set_anchoredPosition(Vector2(0.0f, 0.0f));
        Vector2 sizeDelta(0.0f, 0.0f);
        const Vector2 parentSize = GetParentSize();
        // Take a 400x200 parent and ratio 1. FitInParent corrects the width, 200 - 400 = -200, and
        // ends at 200x200 inside the parent; EnvelopeParent corrects the height, 400 - 200 = 200,
        // and ends at 400x400 covering it.
        if ((parentSize.y * m_AspectRatio < parentSize.x) != (m_AspectMode == AspectMode::FitInParent))
            sizeDelta.y = GetSizeDeltaToProduceSize(parentSize.x / m_AspectRatio, 1);
        else
            sizeDelta.x = GetSizeDeltaToProduceSize(parentSize.y * m_AspectRatio, 0);
        rt->set_sizeDelta(sizeDelta);
        break;
    }
    default:
        break;
    }
}
} // namespace OrvanEngine::UI
