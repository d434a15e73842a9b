/*
 * Moves a content rectangle behind a view rectangle in response to dragging, the wheel, scrollbars
 * and its own momentum. UpdateBounds() measures both rectangles in the view's local space,
 * CalculateOffset() turns those bounds into the correction that brings the content back to an
 * edge, and SetContentAnchoredPosition() applies moves while leaving disabled axes alone. During a
 * canvas rebuild, Prelayout refreshes cached scrollbar facts, the two layout methods fit the view
 * around the scrollbars, and PostLayout takes the final measurements. LateUpdate() then runs the
 * motion, compares the result with the snapshot kept by UpdatePrevData(), and notifies scrollbars
 * and listeners on a difference.
 */
#include "UILibrary/Controls/ScrollRect.h"

#include <cmath>

#include "ScriptApi/Application.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"

namespace OrvanEngine::UI
{
void ScrollRect::set_viewport(const Ref<RectTransform>& value)
{
    m_Viewport = value;
    SetDirtyCaching();
}

// Adds or removes the scrollbar listeners; OnEnable() and OnDisable() call it as a pair. Removal
// passes a newly built action with the same target and method as the added one, so both branches
// must go on naming the same method.
void ScrollRect::Listen(bool add)
{
    const Ref<ScrollRect> self = RefTo(this);
    if (m_HorizontalScrollbar)
    {
        const ScriptAction<float> listener(self, &ScrollRect::SetHorizontalNormalizedPosition);
        if (add)
            m_HorizontalScrollbar->get_onValueChanged()->AddListener(listener);
        else
            m_HorizontalScrollbar->get_onValueChanged()->RemoveListener(listener);
    }
    if (m_VerticalScrollbar)
    {
        const ScriptAction<float> listener(self, &ScrollRect::SetVerticalNormalizedPosition);
        if (add)
            m_VerticalScrollbar->get_onValueChanged()->AddListener(listener);
        else
            m_VerticalScrollbar->get_onValueChanged()->RemoveListener(listener);
    }
}

void ScrollRect::set_horizontalScrollbar(const Ref<Scrollbar>& value)
{
    // The old scrollbar has to be unhooked before the field is overwritten; afterwards there is no
    // handle left to reach it, and it would go on moving this content.
    if (m_HorizontalScrollbar)
        m_HorizontalScrollbar->get_onValueChanged()->RemoveListener(ScriptAction<float>(RefTo(this), &ScrollRect::SetHorizontalNormalizedPosition));
    m_HorizontalScrollbar = value;
    if (m_HorizontalScrollbar)
        m_HorizontalScrollbar->get_onValueChanged()->AddListener(ScriptAction<float>(RefTo(this), &ScrollRect::SetHorizontalNormalizedPosition));
    SetDirtyCaching();
}

void ScrollRect::set_verticalScrollbar(const Ref<Scrollbar>& value)
{
    if (m_VerticalScrollbar)
        m_VerticalScrollbar->get_onValueChanged()->RemoveListener(ScriptAction<float>(RefTo(this), &ScrollRect::SetVerticalNormalizedPosition));
    m_VerticalScrollbar = value;
    if (m_VerticalScrollbar)
        m_VerticalScrollbar->get_onValueChanged()->AddListener(ScriptAction<float>(RefTo(this), &ScrollRect::SetVerticalNormalizedPosition));
    SetDirtyCaching();
}

void ScrollRect::set_horizontalScrollbarVisibility(ScrollbarVisibility value)
{
    m_HorizontalScrollbarVisibility = value;
    // The visibility mode feeds the expand flags computed in UpdateCachedData(), so a plain layout
    // mark would not be enough here.
    SetDirtyCaching();
}

void ScrollRect::set_verticalScrollbarVisibility(ScrollbarVisibility value)
{
    m_VerticalScrollbarVisibility = value;
    SetDirtyCaching();
}

void ScrollRect::set_horizontalScrollbarSpacing(float value)
{
    m_HorizontalScrollbarSpacing = value;
    // The spacing is read directly during layout and is not part of the cached data, so the
    // lighter SetDirty() suffices.
    SetDirty();
}

void ScrollRect::set_verticalScrollbarSpacing(float value)
{
    m_VerticalScrollbarSpacing = value;
    SetDirty();
}

// Resolves the view on first use, preferring the assigned viewport and falling back to this
// object's own transform, and keeps the answer in m_ViewRect. The cast error is raised if the own
// transform is not a RectTransform.
Ref<RectTransform> ScrollRect::get_viewRect()
{
    if (m_ViewRect == nullptr)
        m_ViewRect = m_Viewport;
    if (m_ViewRect == nullptr)
    {
        Ref<Transform> own = Component::get_transform();
        m_ViewRect = own.As<RectTransform>();
        if (m_ViewRect == nullptr)
            RaiseInvalidCastException("Specified cast is not valid.");
    }
    return m_ViewRect;
}

// Missing content counts as inactive. The drag and wheel handlers rely on this: after the
// IsActive() test they use m_Content without checking it again.
bool ScrollRect::IsActive() const { return UIBehaviour::IsActive() && m_Content != nullptr; }

void ScrollRect::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilds().MarkLayoutForRebuild(Component::get_transform().As<RectTransform>());
}

void ScrollRect::SetDirtyCaching()
{
    if (!IsActive())
        return;
    // Registering as a canvas element is what brings Rebuild() with Prelayout, and with it
    // UpdateCachedData(); SetDirty() leaves this step out.
    CanvasUpdates().RegisterCanvasElementForLayoutRebuild(this);
    LayoutRebuilds().MarkLayoutForRebuild(Component::get_transform().As<RectTransform>());
}

void ScrollRect::OnEnable()
{
    UIBehaviour::OnEnable();
    Listen(true);
    CanvasUpdates().RegisterCanvasElementForLayoutRebuild(this);
}

void ScrollRect::OnDisable()
{
    CanvasUpdates().UnRegisterCanvasElementForRebuild(this);
    Listen(false);
    // Clearing the flag makes EnsureLayoutHasRebuilt() ask for a new layout after the next enable,
    // and zeroing the velocity keeps an old fling from resuming then.
    m_HasRebuiltLayout = false;
    m_Velocity = Vector2(0.0f, 0.0f);
    // Called directly and not through SetDirty(), which would do nothing when no content is set.
    LayoutRebuilds().MarkLayoutForRebuild(Component::get_transform().As<RectTransform>());
    UIBehaviour::OnDisable();
}

// Prelayout must come first because the layout methods read the cached flags and sizes. PostLayout
// measures, updates the scrollbars and takes the snapshot last, so the next LateUpdate() does not
// report this layout as a scroll. Missing content is tolerated: the content bounds are then empty.
void ScrollRect::Rebuild(CanvasUpdate executing)
{
    if (executing == CanvasUpdate::Prelayout)
        UpdateCachedData();
    if (executing == CanvasUpdate::PostLayout)
    {
        UpdateBounds();
        UpdateScrollbars(Vector2(0.0f, 0.0f));
        UpdatePrevData();
        m_HasRebuiltLayout = true;
    }
}

void ScrollRect::UpdateCachedData()
{
    Ref<Transform> own = Component::get_transform();
    m_HorizontalScrollbarRect = m_HorizontalScrollbar ? m_HorizontalScrollbar->Component::get_transform().As<RectTransform>() : nullptr;
    m_VerticalScrollbarRect = m_VerticalScrollbar ? m_VerticalScrollbar->Component::get_transform().As<RectTransform>() : nullptr;
    // When the view is this object's own transform it cannot be its own child, so both expand
    // flags end up false and SetLayoutHorizontal() leaves this object's rectangle alone.
    const bool viewIsChild = get_viewRect()->get_parent() == own;
    // An absent scrollbar counts as a child so that it does not block expansion for the other one;
    // its own expand flag still needs a rect.
    const bool hScrollbarIsChild = !m_HorizontalScrollbarRect || m_HorizontalScrollbarRect->get_parent() == own;
    const bool vScrollbarIsChild = !m_VerticalScrollbarRect || m_VerticalScrollbarRect->get_parent() == own;
    const bool allAreChildren = viewIsChild && hScrollbarIsChild && vScrollbarIsChild;
    m_HSliderExpand = allAreChildren && m_HorizontalScrollbarRect && m_HorizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    m_VSliderExpand = allAreChildren && m_VerticalScrollbarRect && m_VerticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    m_HSliderHeight = m_HorizontalScrollbarRect ? m_HorizontalScrollbarRect->get_rect().height : 0.0f;
    m_VSliderWidth = m_VerticalScrollbarRect ? m_VerticalScrollbarRect->get_rect().width : 0.0f;
}

void ScrollRect::OnInitializePotentialDrag(const Ref<PointerEventData>& eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    // A press stops the glide at once, even if no drag follows.
    m_Velocity = Vector2(0.0f, 0.0f);
}

void ScrollRect::OnBeginDrag(const Ref<PointerEventData>& eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left || !IsActive())
        return;
    UpdateBounds();
    m_PointerStartLocalCursor = Vector2(0.0f, 0.0f);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->position, eventData->get_pressEventCamera(), m_PointerStartLocalCursor);
    // Cursor and content are both recorded at the start of the drag. OnDrag() works from these
    // fixed points instead of adding up small steps, so errors do not accumulate and the content
    // stays under the pointer.
    m_ContentStartPosition = m_Content->get_anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnEndDrag(const Ref<PointerEventData>& eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left)
        return;
    // The velocity is left as it is, so LateUpdate() can carry on with it. There is no IsActive()
    // test, so a drag also ends when the content was taken away midway.
    m_Dragging = false;
}

void ScrollRect::OnDrag(const Ref<PointerEventData>& eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left || !IsActive())
        return;
    Vector2 localCursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->position, eventData->get_pressEventCamera(), localCursor))
        return;
    UpdateBounds();
    const Vector2 pointerDelta = localCursor - m_PointerStartLocalCursor;
    Vector2 position = m_ContentStartPosition + pointerDelta;
    // The argument is the move from where the content was measured to where the pointer wants it;
    // the result is the correction that puts it back on the edge. For Unrestricted movement it is
    // zero.
    const Vector2 offset = CalculateOffset(position - m_Content->get_anchoredPosition());
    position = position + offset;
    // Adding the offset has already placed the content on the edge. Elastic movement gives part of
    // the overshoot back: pulled 100 past the left edge of a 200 wide view, the offset is -100,
    // RubberDelta() returns about -43.1, and the content rests 43.1 past the edge.
    if (m_MovementType == MovementType::Elastic)
    {
        const Vector3 viewSize = m_ViewBounds.get_size();
        if (offset.x != 0.0f)
            position.x = position.x - RubberDelta(offset.x, viewSize.x);
        if (offset.y != 0.0f)
            position.y = position.y - RubberDelta(offset.y, viewSize.y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(const Ref<PointerEventData>& data)
{
    if (!IsActive())
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = data->scrollDelta;
    // Wheel y is reversed, so a positive wheel value lowers the content and brings its upper part
    // into view.
    delta.y *= -1.0f;
    // With one axis enabled, the stronger wheel component drives it, whichever direction it came
    // from. For vertical scrolling a delta of (3, -1) becomes (0, 3). The other component is
    // cleared.
    if (m_Vertical && !m_Horizontal)
    {
        if (std::abs(delta.x) > std::abs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (std::abs(delta.y) > std::abs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    Vector2 position = m_Content->get_anchoredPosition();
    position = position + delta * m_ScrollSensitivity;
    // Elastic content may overshoot here; LateUpdate() springs it back over the following frames.
    if (m_MovementType == MovementType::Clamped)
        position = position + CalculateOffset(position - m_Content->get_anchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    const Vector2 current = m_Content->get_anchoredPosition();
    if (!m_Horizontal)
        position.x = current.x;
    if (!m_Vertical)
        position.y = current.y;
    // An unchanged position skips both the transform write and the new measurement.
    if (position != current)
    {
        m_Content->set_anchoredPosition(position);
        UpdateBounds();
    }
}

// Maps an overshoot to a smaller one that grows ever more slowly and stays below viewSize. For 100
// in a view of 200: 100 * 0.55 / 200 = 0.275, 1 - 1/1.275 = 0.2157, times 200 gives 43.1. The sign
// follows the input. Callers skip a zero overshoot, which together with a zero view size would
// divide 0 by 0.
float ScrollRect::RubberDelta(float overStretching, float viewSize)
{
    return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * Mathf::Sign(overStretching);
}

void ScrollRect::EnsureLayoutHasRebuilt()
{
    // The second test keeps a layout pass from being forced from inside one that is already
    // running.
    if (!m_HasRebuiltLayout && !CanvasUpdates().IsRebuildingLayout())
        Canvas::ForceUpdateCanvases();
}

void ScrollRect::LateUpdate()
{
    if (!m_Content)
        return;
    EnsureLayoutHasRebuilt();
    UpdateScrollbarVisibility();
    UpdateBounds();
    const float deltaTime = Time::get_unscaledDeltaTime();
    // A zero delta asks how far the content lies outside its limits right now.
    Vector2 offset = CalculateOffset(Vector2(0.0f, 0.0f));
    // Springing and gliding are suspended during a drag, as the pointer then decides the position.
    if (!m_Dragging && (offset != Vector2(0.0f, 0.0f) || m_Velocity != Vector2(0.0f, 0.0f)))
    {
        Vector2 position = m_Content->get_anchoredPosition();
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            if (m_MovementType == MovementType::Elastic && offset.get_Item(axis) != 0.0f)
            {
                float speed = m_Velocity.get_Item(axis);
                // The target is the current position plus the offset, which is the edge itself.
                // SmoothDamp updates speed in place, so it is written back below and carried into
                // the next frame.
                position.set_Item(axis, Mathf::SmoothDamp(m_Content->get_anchoredPosition().get_Item(axis),
                                                          m_Content->get_anchoredPosition().get_Item(axis) + offset.get_Item(axis), speed, m_Elasticity,
                                                          Mathf::Infinity, deltaTime));
                // Speeds below 1 count as standing still; otherwise the decay would drag on in
                // ever smaller steps.
                if (std::abs(speed) < 1.0f)
                    speed = 0.0f;
                m_Velocity.set_Item(axis, speed);
            }
            else if (m_Inertia)
            {
                // The rate is the share of velocity left after one second, so the result does not
                // depend on the frame rate. With a rate of 0.135, a speed of 1000 falls to 135
                // after a second, in one step or in sixty.
                m_Velocity.set_Item(axis, m_Velocity.get_Item(axis) * Mathf::Pow(m_DecelerationRate, deltaTime));
                if (std::abs(m_Velocity.get_Item(axis)) < 1.0f)
                    m_Velocity.set_Item(axis, 0.0f);
                position.set_Item(axis, position.get_Item(axis) + m_Velocity.get_Item(axis) * deltaTime);
            }
            else
            {
                m_Velocity.set_Item(axis, 0.0f);
            }
        }
        if (m_Velocity != Vector2(0.0f, 0.0f))
        {
            if (m_MovementType == MovementType::Clamped)
            {
                // The correction is computed anew for the planned position, since the offset from
                // above describes the place before this frame's move.
                offset = CalculateOffset(position - m_Content->get_anchoredPosition());
                position = position + offset;
            }
            SetContentAnchoredPosition(position);
        }
    }
    // Tracks the pointer's speed for the glide after release. The blend weight is ten times the
    // frame time: 0.2 for a 0.02 s frame, and full replacement from 0.1 s on, which smooths out
    // single jerky frames. Testing deltaTime also guards the division.
    if (m_Dragging && m_Inertia && deltaTime > 0.0f)
    {
        const Vector2 newVelocity = (m_Content->get_anchoredPosition() - m_PrevPosition) / deltaTime;
        m_Velocity = Vector2::Lerp(m_Velocity, newVelocity, Mathf::Clamp01(deltaTime * 10.0f));
    }
    if (m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds || m_Content->get_anchoredPosition() != m_PrevPosition)
    {
        UpdateScrollbars(offset);
        m_OnValueChanged->Invoke(get_normalizedPosition());
        // Taken after the event, so a position changed by a listener is already in the snapshot
        // and does not raise the event again next frame.
        UpdatePrevData();
    }
}

void ScrollRect::UpdatePrevData()
{
    m_PrevPosition = m_Content == nullptr ? Vector2(0.0f, 0.0f) : m_Content->get_anchoredPosition();
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

void ScrollRect::UpdateScrollbars(Vector2 offset)
{
    if (m_HorizontalScrollbar)
    {
        const float contentWidth = m_ContentBounds.get_size().x;
        // The handle shows the visible share of the content and shrinks while the content is
        // pulled past an edge. With a view of 200, content of 800 and an offset of 40 it is
        // 160/800 = 0.2 instead of 0.25. Content without width gets a full handle, avoiding a
        // division by zero.
        m_HorizontalScrollbar->set_size(contentWidth > 0.0f ? Mathf::Clamp01((m_ViewBounds.get_size().x - std::abs(offset.x)) / contentWidth) : 1.0f);
        m_HorizontalScrollbar->set_value(get_horizontalNormalizedPosition());
    }
    if (m_VerticalScrollbar)
    {
        const float contentHeight = m_ContentBounds.get_size().y;
        m_VerticalScrollbar->set_size(contentHeight > 0.0f ? Mathf::Clamp01((m_ViewBounds.get_size().y - std::abs(offset.y)) / contentHeight) : 1.0f);
        m_VerticalScrollbar->set_value(get_verticalNormalizedPosition());
    }
}

void ScrollRect::set_normalizedPosition(Vector2 value)
{
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

float ScrollRect::get_horizontalNormalizedPosition()
{
    UpdateBounds();
    const float contentSize = m_ContentBounds.get_size().x;
    const float viewSize = m_ViewBounds.get_size().x;
    // UpdateBounds() pads small content to the view's size, so the sizes are then equal and the
    // division below would be by zero. The answer is one of the two ends instead.
    if (contentSize <= viewSize)
        return m_ViewBounds.get_min().x > m_ContentBounds.get_min().x ? 1.0f : 0.0f;
    // The hidden part left of the view over the total hidden length. With the view starting at
    // -100, the content at -250 and sizes of 200 and 800, this is 150/600 = 0.25. Overstretched
    // content gives values outside 0 to 1.
    return (m_ViewBounds.get_min().x - m_ContentBounds.get_min().x) / (contentSize - viewSize);
}

float ScrollRect::get_verticalNormalizedPosition()
{
    UpdateBounds();
    const float contentSize = m_ContentBounds.get_size().y;
    const float viewSize = m_ViewBounds.get_size().y;
    if (contentSize <= viewSize)
        return m_ViewBounds.get_min().y > m_ContentBounds.get_min().y ? 1.0f : 0.0f;
    // Measured from the lower edge: 0 aligns the bottoms, 1 aligns the tops.
    return (m_ViewBounds.get_min().y - m_ContentBounds.get_min().y) / (contentSize - viewSize);
}

// The inverse of the two getters for one axis, 0 for x and 1 for y. For a value of 0.25, a hidden
// length of 600 and a view starting at -100, the content's lower bound must be at -100 - 150 =
// -250; the content is shifted by the difference from its present bound. The value is not clamped.
void ScrollRect::SetNormalizedPosition(float value, int32_t axis)
{
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    if (!m_Content)
        return;
    const float hiddenLength = m_ContentBounds.get_size().get_Item(axis) - m_ViewBounds.get_size().get_Item(axis);
    const float contentBoundsMinPosition = m_ViewBounds.get_min().get_Item(axis) - value * hiddenLength;
    Vector3 localPosition = m_Content->get_localPosition();
    const float newLocalPosition = localPosition.get_Item(axis) + contentBoundsMinPosition - m_ContentBounds.get_min().get_Item(axis);
    // A value merely read back from the current position differs by rounding at most; ignoring it
    // avoids a needless move and keeps the velocity. A real jump clears the velocity on this axis
    // so the glide does not carry on from it.
    if (std::abs(localPosition.get_Item(axis) - newLocalPosition) > 0.0001f)
    {
        localPosition.set_Item(axis, newLocalPosition);
        m_Content->set_localPosition(localPosition);
        m_Velocity.set_Item(axis, 0.0f);
        UpdateBounds();
    }
}

// The 0.01 margin keeps rounding noise from switching a scrollbar on for content that just fits.
// Outside play mode scrolling counts as needed, whatever the sizes.
bool ScrollRect::HScrollingNeeded() const
{
    if (Application::get_isPlaying())
        return m_ContentBounds.get_size().x > m_ViewBounds.get_size().x + 0.01f;
    return true;
}

bool ScrollRect::VScrollingNeeded() const
{
    if (Application::get_isPlaying())
        return m_ContentBounds.get_size().y > m_ViewBounds.get_size().y + 0.01f;
    return true;
}

void ScrollRect::UpdateScrollbarVisibility()
{
    // Permanent scrollbars are left alone, and the current state is compared first so that
    // SetActive() runs just on a change.
    if (m_VerticalScrollbar && m_VerticalScrollbarVisibility != ScrollbarVisibility::Permanent &&
        m_VerticalScrollbar->get_gameObject()->get_activeSelf() != VScrollingNeeded())
        m_VerticalScrollbar->get_gameObject()->SetActive(VScrollingNeeded());
    if (m_HorizontalScrollbar && m_HorizontalScrollbarVisibility != ScrollbarVisibility::Permanent &&
        m_HorizontalScrollbar->get_gameObject()->get_activeSelf() != HScrollingNeeded())
        m_HorizontalScrollbar->get_gameObject()->SetActive(HScrollingNeeded());
}

void ScrollRect::SetLayoutHorizontal()
{
    // Starts from the view filling its parent, anchors at both corners and no size change, so a
    // reduction left from an earlier pass does not influence the tests. GetBounds() is used
    // instead of UpdateBounds() because the tests need the content's unpadded size.
    if (m_HSliderExpand || m_VSliderExpand)
    {
        Ref<RectTransform> view = get_viewRect();
        view->set_anchorMin(Vector2(0.0f, 0.0f));
        view->set_anchorMax(Vector2(1.0f, 1.0f));
        view->set_sizeDelta(Vector2(0.0f, 0.0f));
        view->set_anchoredPosition(Vector2(0.0f, 0.0f));
        LayoutRebuilds().ForceRebuildLayoutImmediate(m_Content);
        const Rect r = view->get_rect();
        m_ViewBounds = Bounds(Vector3(r.get_center().x, r.get_center().y, 0.0f), Vector3(r.width, r.height, 0.0f));
        m_ContentBounds = GetBounds();
    }
    // With stretched anchors a negative sizeDelta narrows the view by that amount. The content is
    // laid out again because a narrower view can change its size, which the horizontal test below
    // has to see.
    if (m_VSliderExpand && VScrollingNeeded())
    {
        Ref<RectTransform> view = get_viewRect();
        view->set_sizeDelta(Vector2(-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->get_sizeDelta().y));
        LayoutRebuilds().ForceRebuildLayoutImmediate(m_Content);
        const Rect r = view->get_rect();
        m_ViewBounds = Bounds(Vector3(r.get_center().x, r.get_center().y, 0.0f), Vector3(r.width, r.height, 0.0f));
        m_ContentBounds = GetBounds();
    }
    if (m_HSliderExpand && HScrollingNeeded())
    {
        Ref<RectTransform> view = get_viewRect();
        view->set_sizeDelta(Vector2(view->get_sizeDelta().x, -(m_HSliderHeight + m_HorizontalScrollbarSpacing)));
        const Rect r = view->get_rect();
        m_ViewBounds = Bounds(Vector3(r.get_center().x, r.get_center().y, 0.0f), Vector3(r.width, r.height, 0.0f));
        m_ContentBounds = GetBounds();
    }
    // Making room for the horizontal scrollbar lowers the view and can make the vertical one
    // necessary after all. For a 200 by 100 view, content of 300 by 95 and bars of 20 without
    // spacing, 95 fits into 100 at first but not into the remaining 80. A zero x here means the
    // width has not been reduced yet.
    if (m_VSliderExpand && VScrollingNeeded() && get_viewRect()->get_sizeDelta().x == 0.0f && get_viewRect()->get_sizeDelta().y < 0.0f)
    {
        Ref<RectTransform> view = get_viewRect();
        view->set_sizeDelta(Vector2(-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->get_sizeDelta().y));
    }
}

void ScrollRect::SetLayoutVertical()
{
    // Uses the bounds left by SetLayoutHorizontal(), which must have run before; the view and
    // content are then measured again in their final sizes.
    UpdateScrollbarLayout();
    const Rect r = get_viewRect()->get_rect();
    m_ViewBounds = Bounds(Vector3(r.get_center().x, r.get_center().y, 0.0f), Vector3(r.width, r.height, 0.0f));
    m_ContentBounds = GetBounds();
}

void ScrollRect::UpdateScrollbarLayout()
{
    if (m_VSliderExpand && m_HorizontalScrollbar)
    {
        const Ref<RectTransform>& h = m_HorizontalScrollbarRect;
        h->set_anchorMin(Vector2(0.0f, h->get_anchorMin().y));
        h->set_anchorMax(Vector2(1.0f, h->get_anchorMax().y));
        h->set_anchoredPosition(Vector2(0.0f, h->get_anchoredPosition().y));
        // The horizontal scrollbar spans the full width, less the vertical scrollbar and its
        // spacing while that one is needed, so the two do not overlap in the corner. The vertical
        // scrollbar gets the same treatment below.
        h->set_sizeDelta(Vector2(VScrollingNeeded() ? -(m_VSliderWidth + m_VerticalScrollbarSpacing) : 0.0f, h->get_sizeDelta().y));
    }
    if (m_HSliderExpand && m_VerticalScrollbar)
    {
        const Ref<RectTransform>& v = m_VerticalScrollbarRect;
        v->set_anchorMin(Vector2(v->get_anchorMin().x, 0.0f));
        v->set_anchorMax(Vector2(v->get_anchorMax().x, 1.0f));
        v->set_anchoredPosition(Vector2(v->get_anchoredPosition().x, 0.0f));
        v->set_sizeDelta(Vector2(v->get_sizeDelta().x, HScrollingNeeded() ? -(m_HSliderHeight + m_HorizontalScrollbarSpacing) : 0.0f));
    }
}

void ScrollRect::UpdateBounds()
{
    const Rect r = get_viewRect()->get_rect();
    m_ViewBounds = Bounds(Vector3(r.get_center().x, r.get_center().y, 0.0f), Vector3(r.width, r.height, 0.0f));
    m_ContentBounds = GetBounds();
    if (m_Content == nullptr)
        return;
    Vector3 contentSize = m_ContentBounds.get_size();
    Vector3 contentPos = m_ContentBounds.get_center();
    const Vector2 pivot = m_Content->get_pivot();
    const Vector3 excess = m_ViewBounds.get_size() - contentSize;
    // Content smaller than the view is treated as if it filled it, growing away from its pivot.
    // With a view from -100 to 100 and content from -100 to 20 at pivot 0, the excess is 80, the
    // centre moves from -40 to 0 and the bounds match the view, so the left edge is the resting
    // place.
    if (excess.x > 0.0f)
    {
        contentPos.x -= excess.x * (pivot.x - 0.5f);
        contentSize.x = m_ViewBounds.get_size().x;
    }
    if (excess.y > 0.0f)
    {
        contentPos.y -= excess.y * (pivot.y - 0.5f);
        contentSize.y = m_ViewBounds.get_size().y;
    }
    m_ContentBounds.set_size(contentSize);
    m_ContentBounds.set_center(contentPos);
}

// Converts the content's world corners into the view's local space and returns the upright box
// around them, so scaled or rotated content is covered too. The starting extremes are the largest
// float values, so the first corner replaces both.
Bounds ScrollRect::GetBounds()
{
    if (m_Content == nullptr)
        return Bounds();
    m_Content->GetWorldCorners(m_Corners);
    const Matrix4x4 viewWorldToLocalMatrix = get_viewRect()->get_worldToLocalMatrix();
    Vector3 vMin(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    Vector3 vMax(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
    for (int32_t j = 0; j < 4; ++j)
    {
        const Vector3 v = viewWorldToLocalMatrix.MultiplyPoint3x4((*m_Corners)[j]);
        vMin = Vector3::Min(v, vMin);
        vMax = Vector3::Max(v, vMax);
    }
    // The constructor takes a centre and a size, so the box begins as a point at the minimum and
    // is then stretched to the maximum.
    Bounds bounds(vMin, Vector3(0.0f, 0.0f, 0.0f));
    bounds.Encapsulate(vMax);
    return bounds;
}

// Returns the correction needed once the content has moved by delta, judged on the stored bounds,
// so callers run UpdateBounds() first. With a view from -100 to 100 and content from -80 to 720, a
// zero delta gives -20. Disabled axes give 0.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const
{
    Vector2 offset(0.0f, 0.0f);
    if (m_MovementType == MovementType::Unrestricted)
        return offset;
    Vector2 min(m_ContentBounds.get_min().x, m_ContentBounds.get_min().y);
    Vector2 max(m_ContentBounds.get_max().x, m_ContentBounds.get_max().y);
    if (m_Horizontal)
    {
        min.x += delta.x;
        max.x += delta.x;
        if (min.x > m_ViewBounds.get_min().x)
            offset.x = m_ViewBounds.get_min().x - min.x;
        else if (max.x < m_ViewBounds.get_max().x)
            offset.x = m_ViewBounds.get_max().x - max.x;
    }
    if (m_Vertical)
    {
        min.y += delta.y;
        max.y += delta.y;
        // The top edge is tested before the bottom, as the left is before the right above, so when
        // gaps open on both sides the content is aligned to the top left.
        if (max.y < m_ViewBounds.get_max().y)
            offset.y = m_ViewBounds.get_max().y - max.y;
        else if (min.y > m_ViewBounds.get_min().y)
            offset.y = m_ViewBounds.get_min().y - min.y;
    }
    return offset;
}
} // namespace OrvanEngine::UI
