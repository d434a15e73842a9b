/*
 * Keeps a clamped number and its picture in step. Value setters, drags and move steps all end in
 * Set, which clamps, stores, redraws and then tells the listeners. Drawing writes the anchors of
 * the fill and the handle as fractions of their parents' rectangles, so UpdateCachedReferences
 * must have found those parents before UpdateVisuals runs; OnEnable and the two rect setters keep
 * that order. Animation writes m_Value directly, and OnDidApplyAnimationProperties then works out
 * the change from what was last drawn.
 */
#include "UILibrary/Controls/Slider.h"

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Mathf.h"

namespace OrvanEngine::UI
{
void Slider::set_fillRect(const Ref<RectTransform>& value)
{
    if (m_FillRect == value)
        return;
    m_FillRect = value;
    // Comes before the redraw because UpdateVisuals relies on the cached parent and image; in the
    // other order the new rectangle would be drawn by the old one's data.
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::set_handleRect(const Ref<RectTransform>& value)
{
    if (m_HandleRect == value)
        return;
    m_HandleRect = value;
    // A null handle clears m_HandleContainerRect here, and that is what makes UpdateVisuals skip
    // the handle and UpdateDrag measure against the fill's parent.
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::set_direction(Direction value)
{
    if (m_Direction == value)
        return;
    m_Direction = value;
    // The value stays and only its picture turns: at 0.25 the fill spans 0 to 0.25 left to right,
    // but 0.75 to 1 right to left.
    UpdateVisuals();
}

void Slider::set_minValue(float value)
{
    if (m_MinValue == value)
        return;
    m_MinValue = value;
    Set(m_Value);
    // Set returns early when the value still fits, yet its position has moved: 5 in 0..10 sits at
    // 0.5, and after raising the minimum to 2 at 3/8 = 0.375.
    UpdateVisuals();
}

void Slider::set_maxValue(float value)
{
    if (m_MaxValue == value)
        return;
    m_MaxValue = value;
    Set(m_Value);
    UpdateVisuals();
}

void Slider::set_wholeNumbers(bool value)
{
    if (m_WholeNumbers == value)
        return;
    m_WholeNumbers = value;
    // Switching on rounds the stored value, 2.3 to 2, and tells the listeners. Switching off does
    // not bring the fraction back.
    Set(m_Value);
    UpdateVisuals();
}

// Rounds again because m_Value can be written without passing through ClampValue, as an animation
// does.
float Slider::get_value() const { return m_WholeNumbers ? Mathf::Round(m_Value) : m_Value; }

float Slider::get_normalizedValue() const
{
    // An empty range has no meaningful fraction, so the slider is shown at its start.
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0.0f;
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, get_value());
}

// Goes through the virtual set_value, so the result is clamped, rounded if need be and announced.
// In 10..20 an input of 0.24 gives 12.4, or 12 with whole numbers.
void Slider::set_normalizedValue(float value) { set_value(Mathf::Lerp(m_MinValue, m_MaxValue, value)); }

float Slider::ClampValue(float input) const
{
    const float newValue = Mathf::Clamp(input, m_MinValue, m_MaxValue);
    return m_WholeNumbers ? Mathf::Round(newValue) : newValue;
}

void Slider::Set(float input, bool sendCallback)
{
    const float newValue = ClampValue(input);
    // Ends the call when nothing changes, so a listener that sets the same value again does not
    // start an endless round of events.
    if (m_Value == newValue)
        return;
    // Stored before the redraw, which reads it back through get_normalizedValue(). The event comes
    // last, so listeners find both the value and the picture up to date.
    m_Value = newValue;
    UpdateVisuals();
    if (sendCallback)
        m_OnValueChanged->Invoke(newValue);
}

void Slider::UpdateCachedReferences()
{
    if (m_FillRect)
    {
        m_FillTransform = m_FillRect->get_transform();
        m_FillImage = nullptr;
        ObjectArray<Component> components = m_FillRect->GetComponents<Component>();
        // The first component that AsImage accepts is taken; without one m_FillImage stays null
        // and the fill is drawn by its anchors.
        for (int32_t i = 0; i < components.Length(); ++i)
            if (AsImage(components[i]))
            {
                m_FillImage = components[i];
                break;
            }
        // Anchors are fractions of the parent's rectangle, so the parent is the track that the
        // fill stretches along.
        if (Ref<Transform> parent = m_FillTransform->get_parent(); parent != nullptr)
            m_FillContainerRect = parent->GetComponent<RectTransform>();
    }
    else
    {
        m_FillContainerRect = nullptr;
        m_FillImage = nullptr;
    }
    if (m_HandleRect)
    {
        m_HandleTransform = m_HandleRect->get_transform();
        if (Ref<Transform> parent = m_HandleTransform->get_parent(); parent != nullptr)
            m_HandleContainerRect = parent->GetComponent<RectTransform>();
    }
    else
    {
        m_HandleContainerRect = nullptr;
    }
}

void Slider::UpdateVisuals()
{
    const int32_t axis = Axis();
    if (m_FillContainerRect != nullptr)
    {
        // Both anchors start at full stretch and only the slider's axis is changed, so after a
        // change of direction the old axis is reset too.
        Vector2 anchorMin(0.0f, 0.0f);
        Vector2 anchorMax(1.0f, 1.0f);
        IImage* image = AsImage(m_FillImage);
        // A Filled image keeps its rectangle stretched over the whole parent and shows the plain
        // normalized value as its fill amount; ReverseValue() plays no part in it.
        if (image && image->get_type() == ImageType::Filled)
            image->set_fillAmount(get_normalizedValue());
        else if (ReverseValue())
            anchorMin.set_Item(axis, 1.0f - get_normalizedValue());
        else
            anchorMax.set_Item(axis, get_normalizedValue());
        m_FillRect->set_anchorMin(anchorMin);
        m_FillRect->set_anchorMax(anchorMax);
    }
    if (m_HandleContainerRect != nullptr)
    {
        Vector2 anchorMin(0.0f, 0.0f);
        Vector2 anchorMax(1.0f, 1.0f);
        // Both anchors get the same value on the axis, so the handle keeps its own length there
        // and travels as a point, while it stretches across the other axis.
        const float n = ReverseValue() ? 1.0f - get_normalizedValue() : get_normalizedValue();
        anchorMin.set_Item(axis, n);
        anchorMax.set_Item(axis, n);
        m_HandleRect->set_anchorMin(anchorMin);
        m_HandleRect->set_anchorMax(anchorMax);
    }
}

bool Slider::MayDrag(const Ref<PointerEventData>& eventData) const
{
    return IsActive() && IsInteractable() && eventData->button == PointerEventData::InputButton::Left;
}

void Slider::UpdateDrag(const Ref<PointerEventData>& eventData, const Ref<Camera>& cam)
{
    Ref<RectTransform> clickRect = m_HandleContainerRect != nullptr ? m_HandleContainerRect : m_FillContainerRect;
    const int32_t axis = Axis();
    // The size is a divisor further down. The negated test turns away NaN as well as zero.
    if (clickRect == nullptr || !(clickRect->get_rect().get_size().get_Item(axis) > 0.0f))
        return;
    Vector2 localCursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect, eventData->position, cam, localCursor))
        return;
    const Rect r = clickRect->get_rect();
    // Local points are measured from the pivot, so subtracting the rectangle's corner makes them
    // start at its edge: with width 200 and x = -100, a cursor at -50 becomes 50.
    localCursor = localCursor - Vector2(r.x, r.y);
    // 50 of 200 gives 0.25; with an offset of 10 from the handle it gives 0.2. Reversed, 0.25
    // becomes 0.75. A cursor beyond either end is held at 0 or 1.
    const float val = Mathf::Clamp01((localCursor - m_Offset).get_Item(axis) / r.get_size().get_Item(axis));
    set_normalizedValue(ReverseValue() ? 1.0f - val : val);
}

void Slider::OnPointerDown(const Ref<PointerEventData>& eventData)
{
    if (!MayDrag(eventData))
        return;
    // Reached only for a press that may drag, so other buttons do not put the control in its
    // pressed state.
    Selectable::OnPointerDown(eventData);
    // Clears the offset of an earlier press on the handle, which would otherwise shift a jump to
    // the pressed point.
    m_Offset = Vector2(0.0f, 0.0f);
    if (m_HandleContainerRect != nullptr &&
        RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->position, eventData->get_enterEventCamera()))
    {
        Vector2 localMousePos;
        // A press on the handle leaves the value alone and remembers where it was gripped, so the
        // handle does not jump when the drag begins. A press elsewhere moves the value at once.
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->position, eventData->get_pressEventCamera(), localMousePos))
            m_Offset = localMousePos;
    }
    else
    {
        UpdateDrag(eventData, eventData->get_pressEventCamera());
    }
}

void Slider::OnDrag(const Ref<PointerEventData>& eventData)
{
    if (!MayDrag(eventData))
        return;
    UpdateDrag(eventData, eventData->get_pressEventCamera());
}

// A move either steps the value or goes to the base class, never both. It steps only along the
// slider's axis and only where no neighbour is found in that direction.
void Slider::OnMove(const Ref<AxisEventData>& eventData)
{
    if (!IsActive() || !IsInteractable())
    {
        Selectable::OnMove(eventData);
        return;
    }
    const bool horizontal = Axis() == 0;
    const float v = get_value();
    const float step = StepSize();
    switch (eventData->moveDir)
    {
        case MoveDirection::Left:
            // The handle follows the key in either direction: at 5 with step 1, Left gives 4 left
            // to right and 6 right to left.
            if (horizontal && FindSelectableOnLeft() == nullptr)
                Set(ReverseValue() ? v + step : v - step);
            else
                Selectable::OnMove(eventData);
            break;
        case MoveDirection::Right:
            if (horizontal && FindSelectableOnRight() == nullptr)
                Set(ReverseValue() ? v - step : v + step);
            else
                Selectable::OnMove(eventData);
            break;
        case MoveDirection::Up:
            if (!horizontal && FindSelectableOnUp() == nullptr)
                Set(ReverseValue() ? v - step : v + step);
            else
                Selectable::OnMove(eventData);
            break;
        case MoveDirection::Down:
            if (!horizontal && FindSelectableOnDown() == nullptr)
                Set(ReverseValue() ? v + step : v - step);
            else
                Selectable::OnMove(eventData);
            break;
        case MoveDirection::None: break;
    }
}

// In Automatic mode the slider claims its own axis. In other modes the base lookup decides, so a
// neighbour linked on the left takes the move and the value stays.
Ref<Selectable> Slider::FindSelectableOnLeft()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && Axis() == 0)
        return nullptr;
    return Selectable::FindSelectableOnLeft();
}

Ref<Selectable> Slider::FindSelectableOnRight()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && Axis() == 0)
        return nullptr;
    return Selectable::FindSelectableOnRight();
}

Ref<Selectable> Slider::FindSelectableOnUp()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && Axis() == 1)
        return nullptr;
    return Selectable::FindSelectableOnUp();
}

Ref<Selectable> Slider::FindSelectableOnDown()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && Axis() == 1)
        return nullptr;
    return Selectable::FindSelectableOnDown();
}

void Slider::SetDirection(Direction direction, bool includeRectLayouts)
{
    // Both are read before set_direction overwrites m_Direction, since the flips depend on what
    // changed.
    const int32_t oldAxis = Axis();
    const bool oldReverse = ReverseValue();
    set_direction(direction);
    if (!includeRectLayouts)
        return;
    Ref<RectTransform> rect = get_transform().As<RectTransform>();
    if (Axis() != oldAxis)
        RectTransformUtility::FlipLayoutAxes(rect, true, true);
    // Independent of the axis test and made on the new axis: LeftToRight to TopToBottom needs both
    // flips, LeftToRight to BottomToTop only the first.
    if (ReverseValue() != oldReverse)
        RectTransformUtility::FlipLayoutOnAxis(rect, Axis(), true, true);
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    // Clamps a stored value without telling listeners: 3 in 0..1 becomes 1 silently. The redraw
    // after it is still needed, because Set skips its own when the value already fits.
    Set(m_Value, false);
    UpdateVisuals();
}

void Slider::OnDisable() { Selectable::OnDisable(); }

void Slider::OnDidApplyAnimationProperties()
{
    m_Value = ClampValue(m_Value);
    const int32_t axis = Axis();
    // Without a fill or a handle there is no picture to compare with, so this stays equal and no
    // event is sent.
    float oldNormalizedValue = get_normalizedValue();
    if (m_FillContainerRect != nullptr)
    {
        IImage* image = AsImage(m_FillImage);
        // Undoes the arithmetic of UpdateVisuals to recover the last drawn position: a reversed
        // fill with its minimum anchor at 0.75 stood at 0.25. It must be read before the redraw
        // overwrites it.
        if (image && image->get_type() == ImageType::Filled)
            oldNormalizedValue = image->get_fillAmount();
        else
            oldNormalizedValue = ReverseValue() ? 1.0f - m_FillRect->get_anchorMin().get_Item(axis) : m_FillRect->get_anchorMax().get_Item(axis);
    }
    else if (m_HandleContainerRect != nullptr)
    {
        oldNormalizedValue = ReverseValue() ? 1.0f - m_HandleRect->get_anchorMin().get_Item(axis) : m_HandleRect->get_anchorMin().get_Item(axis);
    }
    UpdateVisuals();
    if (oldNormalizedValue != get_normalizedValue())
        m_OnValueChanged->Invoke(m_Value);
}

void Slider::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    // An inactive slider can wait, since OnEnable redraws it.
    if (IsActive())
        UpdateVisuals();
}
} // namespace OrvanEngine::UI
