#pragma once
// A selectable with a handle sliding inside its own rectangle: the handle's length
// shows the visible fraction (size), its place a value between 0 and 1. Dragging the
// handle, holding the pointer on the track (paging) and move events change the value.
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Selectable.h"

namespace OrvanEngine::UI
{
class Scrollbar : public Selectable, public IBeginDragHandler, public IDragHandler, public IInitializePotentialDragHandler, public ICanvasElement
{
public:
    enum class Direction : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };
    class ScrollEvent : public ScriptEvent<float>
    {
    };

    const Ref<RectTransform>& get_handleRect() const { return m_HandleRect; }
    void set_handleRect(const Ref<RectTransform>& value);
    Direction get_direction() const { return m_Direction; }
    void set_direction(Direction value);
    float get_value() const;
    void set_value(float value) { Set(value, true); }
    float get_size() const { return m_Size; }
    void set_size(float value);
    int32_t get_numberOfSteps() const { return m_NumberOfSteps; }
    void set_numberOfSteps(int32_t value);
    const Ref<ScrollEvent>& get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(const Ref<ScrollEvent>& value) { m_OnValueChanged = value; }
    Axis get_axis() const { return (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? Axis::Horizontal : Axis::Vertical; }
    void Set(float input, bool sendCallback);
    void SetDirection(Direction direction, bool includeRectLayouts);

    void OnBeginDrag(const Ref<PointerEventData>& eventData) override;
    void OnDrag(const Ref<PointerEventData>& eventData) override;
    void OnInitializePotentialDrag(const Ref<PointerEventData>& eventData) override { eventData->useDragThreshold = false; }
    void OnPointerDown(const Ref<PointerEventData>& eventData) override;
    void OnPointerUp(const Ref<PointerEventData>& eventData) override;
    void OnMove(const Ref<AxisEventData>& eventData) override;
    Ref<Selectable> FindSelectableOnLeft() override;
    Ref<Selectable> FindSelectableOnRight() override;
    Ref<Selectable> FindSelectableOnUp() override;
    Ref<Selectable> FindSelectableOnDown() override;
    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;

    void Rebuild(CanvasUpdate) override {}
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    Ref<Transform> get_transform() const override { return Component::get_transform(); }
    bool IsDestroyed() const override { return UIBehaviour::IsDestroyed(); }
    ScriptObject* ElementObject() override { return this; }

    bool isPointerDownAndNotDragging = false;

    // Serialized.
    Ref<RectTransform> m_HandleRect;
    Direction m_Direction = Direction::LeftToRight;
    float m_Value = 0.0f;
    float m_Size = 0.2f;
    int32_t m_NumberOfSteps = 0;
    Ref<ScrollEvent> m_OnValueChanged = New<ScrollEvent>();

private:
    bool ReverseValue() const { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
    float StepSize() const { return m_NumberOfSteps > 1 ? 1.0f / static_cast<float>(m_NumberOfSteps - 1) : 0.1f; }
    bool MayDrag(const Ref<PointerEventData>& eventData) const;
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(const Ref<PointerEventData>& eventData);
    Enumerator ClickRepeat(Ref<PointerEventData> eventData);

    Ref<RectTransform> m_ContainerRect;
    Vector2 m_Offset{0.0f, 0.0f};
    Ref<Coroutine> m_PointerDownRepeat;
};
} // namespace OrvanEngine::UI
