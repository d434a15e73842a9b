#include "UILibrary/Controls/Scrollbar.h"

#include "ScriptApi/Canvas.h"
#include "ScriptApi/Mathf.h"

namespace OrvanEngine::UI
{
void Scrollbar::set_handleRect(const Ref<RectTransform>& value)
{
    if (m_HandleRect == value)
        return;
    m_HandleRect = value;
    UpdateCachedReferences();
    UpdateVisuals();
}

void Scrollbar::set_direction(Direction value)
{
    if (m_Direction == value)
        return;
    m_Direction = value;
    UpdateVisuals();
}

float Scrollbar::get_value() const
{
    if (m_NumberOfSteps <= 1)
        return m_Value;
    const float steps = static_cast<float>(m_NumberOfSteps - 1);
    return Mathf::Round(m_Value * steps) / steps;
}

void Scrollbar::set_size(float value)
{
    const float clamped = Mathf::Clamp01(value);
    if (m_Size == clamped)
        return;
    m_Size = clamped;
    UpdateVisuals();
}

void Scrollbar::set_numberOfSteps(int32_t value)
{
    if (m_NumberOfSteps == value)
        return;
    m_NumberOfSteps = value;
    Set(m_Value, true);
    UpdateVisuals();
}

void Scrollbar::Set(float input, bool sendCallback)
{
    const float currentValue = m_Value;
    m_Value = Mathf::Clamp01(input);
    if (currentValue == get_value())
        return;
    UpdateVisuals();
    if (sendCallback)
        m_OnValueChanged->Invoke(get_value());
}

void Scrollbar::UpdateCachedReferences()
{
    m_ContainerRect = nullptr;
    if (m_HandleRect)
        if (Ref<Transform> parent = m_HandleRect->get_parent(); parent != nullptr)
            m_ContainerRect = parent->GetComponent<RectTransform>();
}

void Scrollbar::UpdateVisuals()
{
    if (m_ContainerRect == nullptr)
        return;
    Vector2 anchorMin(0.0f, 0.0f);
    Vector2 anchorMax(1.0f, 1.0f);
    const float movement = get_value() * (1.0f - m_Size);
    const int32_t axis = static_cast<int32_t>(get_axis());
    if (ReverseValue())
    {
        anchorMin.set_Item(axis, 1.0f - movement - m_Size);
        anchorMax.set_Item(axis, 1.0f - movement);
    }
    else
    {
        anchorMin.set_Item(axis, movement);
        anchorMax.set_Item(axis, movement + m_Size);
    }
    m_HandleRect->set_anchorMin(anchorMin);
    m_HandleRect->set_anchorMax(anchorMax);
}

bool Scrollbar::MayDrag(const Ref<PointerEventData>& eventData) const
{
    return IsActive() && IsInteractable() && eventData->button == PointerEventData::InputButton::Left;
}

void Scrollbar::OnBeginDrag(const Ref<PointerEventData>& eventData)
{
    isPointerDownAndNotDragging = false;
    if (!MayDrag(eventData) || m_ContainerRect == nullptr)
        return;
    m_Offset = Vector2(0.0f, 0.0f);
    Vector2 localMousePos;
    if (RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->position, eventData->get_enterEventCamera()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->position, eventData->get_pressEventCamera(), localMousePos))
        m_Offset = localMousePos - m_HandleRect->get_rect().get_center();
}

void Scrollbar::OnDrag(const Ref<PointerEventData>& eventData)
{
    if (MayDrag(eventData) && m_ContainerRect != nullptr)
        UpdateDrag(eventData);
}

void Scrollbar::UpdateDrag(const Ref<PointerEventData>& eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left || m_ContainerRect == nullptr)
        return;
    Vector2 localCursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(m_ContainerRect, eventData->position, eventData->get_pressEventCamera(), localCursor))
        return;
    const Rect container = m_ContainerRect->get_rect();
    const Vector2 handleCorner = localCursor - m_Offset - Vector2(container.x, container.y) -
                                 (m_HandleRect->get_rect().get_size() - m_HandleRect->get_sizeDelta()) * 0.5f;
    const bool horizontal = m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft;
    const float parentSize = horizontal ? container.width : container.height;
    const float remainingSize = parentSize * (1.0f - m_Size);
    if (remainingSize <= 0.0f)
        return;
    switch (m_Direction)
    {
        case Direction::LeftToRight: Set(handleCorner.x / remainingSize, true); break;
        case Direction::RightToLeft: Set(1.0f - handleCorner.x / remainingSize, true); break;
        case Direction::BottomToTop: Set(handleCorner.y / remainingSize, true); break;
        case Direction::TopToBottom: Set(1.0f - handleCorner.y / remainingSize, true); break;
    }
}

void Scrollbar::OnPointerDown(const Ref<PointerEventData>& eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    isPointerDownAndNotDragging = true;
    m_PointerDownRepeat = StartCoroutine(ClickRepeat(eventData));
}

Enumerator Scrollbar::ClickRepeat(Ref<PointerEventData> eventData)
{
    while (isPointerDownAndNotDragging)
    {
        Vector2 localMousePos;
        if (!RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->position, eventData->get_enterEventCamera()) &&
            RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->position, eventData->get_pressEventCamera(), localMousePos))
        {
            const float axisCoordinate = get_axis() == Axis::Horizontal ? localMousePos.x : localMousePos.y;
            const bool below = axisCoordinate < 0.0f;
            if (ReverseValue() ? !below : below)
                Set(get_value() - m_Size, true);
            else
                Set(get_value() + m_Size, true);
        }
        co_yield New<WaitForEndOfFrame>();
    }
    // The routine ends by itself here: stopping it from its own body is not needed.
    m_PointerDownRepeat = nullptr;
}

void Scrollbar::OnPointerUp(const Ref<PointerEventData>& eventData)
{
    Selectable::OnPointerUp(eventData);
    isPointerDownAndNotDragging = false;
}

void Scrollbar::OnMove(const Ref<AxisEventData>& eventData)
{
    if (!IsActive() || !IsInteractable())
    {
        Selectable::OnMove(eventData);
        return;
    }
    const bool horizontal = get_axis() == Axis::Horizontal;
    const float v = get_value();
    const float step = StepSize();
    switch (eventData->moveDir)
    {
        case MoveDirection::Left:
            if (horizontal && FindSelectableOnLeft() == nullptr)
                Set(ReverseValue() ? v + step : v - step, true);
            else
                Selectable::OnMove(eventData);
            break;
        case MoveDirection::Right:
            if (horizontal && FindSelectableOnRight() == nullptr)
                Set(ReverseValue() ? v - step : v + step, true);
            else
                Selectable::OnMove(eventData);
            break;
        case MoveDirection::Up:
            if (!horizontal && FindSelectableOnUp() == nullptr)
                Set(ReverseValue() ? v - step : v + step, true);
            else
                Selectable::OnMove(eventData);
            break;
        case MoveDirection::Down:
            if (!horizontal && FindSelectableOnDown() == nullptr)
                Set(ReverseValue() ? v + step : v - step, true);
            else
                Selectable::OnMove(eventData);
            break;
        case MoveDirection::None: break;
    }
}

Ref<Selectable> Scrollbar::FindSelectableOnLeft()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Horizontal)
        return nullptr;
    return Selectable::FindSelectableOnLeft();
}

Ref<Selectable> Scrollbar::FindSelectableOnRight()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Horizontal)
        return nullptr;
    return Selectable::FindSelectableOnRight();
}

Ref<Selectable> Scrollbar::FindSelectableOnUp()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Vertical)
        return nullptr;
    return Selectable::FindSelectableOnUp();
}

Ref<Selectable> Scrollbar::FindSelectableOnDown()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Vertical)
        return nullptr;
    return Selectable::FindSelectableOnDown();
}

void Scrollbar::SetDirection(Direction direction, bool includeRectLayouts)
{
    const Axis oldAxis = get_axis();
    const bool oldReverse = ReverseValue();
    set_direction(direction);
    if (!includeRectLayouts)
        return;
    Ref<RectTransform> rect = get_transform().As<RectTransform>();
    if (get_axis() != oldAxis)
        RectTransformUtility::FlipLayoutAxes(rect, true, true);
    if (ReverseValue() != oldReverse)
        RectTransformUtility::FlipLayoutOnAxis(rect, static_cast<int32_t>(get_axis()), true, true);
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    Set(m_Value, false);
    UpdateVisuals();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    if (IsActive())
        UpdateVisuals();
}
} // namespace OrvanEngine::UI
