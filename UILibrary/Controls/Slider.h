/*
 * Declares the slider's stored settings, the caches drawn from them and the small rules that the
 * rest is built on. Axis() and ReverseValue() split the direction into a coordinate and a sense,
 * and drawing, dragging and stepping all work from those two. The settings are public fields, but
 * a direct write skips the clamping, redrawing and cache refresh that the setters perform. The
 * private caches are valid only after UpdateCachedReferences has run for the current rectangles.
 */
#pragma once
// The value control: a number between a minimum and a maximum, shown by stretching a
// fill rectangle and placing a handle along one of four directions, following a
// pointer that presses and drags inside it and stepping on move events.
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Selectable.h"

namespace OrvanEngine::UI
{
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler, public ICanvasElement
{
public:
    enum class Direction : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    };
    class SliderEvent : public ScriptEvent<float>
    {
    };

    const Ref<RectTransform>& get_fillRect() const { return m_FillRect; }
    void set_fillRect(const Ref<RectTransform>& value);
    const Ref<RectTransform>& get_handleRect() const { return m_HandleRect; }
    void set_handleRect(const Ref<RectTransform>& value);
    Direction get_direction() const { return m_Direction; }
    void set_direction(Direction value);
    float get_minValue() const { return m_MinValue; }
    void set_minValue(float value);
    float get_maxValue() const { return m_MaxValue; }
    void set_maxValue(float value);
    bool get_wholeNumbers() const { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    // May differ from m_Value, as it rounds when whole numbers are on.
    virtual float get_value() const;
    virtual void set_value(float value) { Set(value); }
    float get_normalizedValue() const;
    void set_normalizedValue(float value);
    const Ref<SliderEvent>& get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(const Ref<SliderEvent>& value) { m_OnValueChanged = value; }
    // Forwards to the virtual two-argument form. A subclass that overrides that form hides this
    // one by name unless it adds a using declaration.
    void Set(float input) { Set(input, true); }
    virtual void Set(float input, bool sendCallback);
    void SetDirection(Direction direction, bool includeRectLayouts);

    void OnPointerDown(const Ref<PointerEventData>& eventData) override;
    void OnDrag(const Ref<PointerEventData>& eventData) override;
    // Lets a drag begin without first travelling the threshold distance, so small adjustments are
    // possible.
    void OnInitializePotentialDrag(const Ref<PointerEventData>& eventData) override { eventData->useDragThreshold = false; }
    void OnMove(const Ref<AxisEventData>& eventData) override;
    Ref<Selectable> FindSelectableOnLeft() override;
    Ref<Selectable> FindSelectableOnRight() override;
    Ref<Selectable> FindSelectableOnUp() override;
    Ref<Selectable> FindSelectableOnDown() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;
    void OnRectTransformDimensionsChange() override;

    // Empty because UpdateVisuals writes the anchors directly and leaves nothing for a canvas
    // pass.
    void Rebuild(CanvasUpdate) override {}
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    Ref<Transform> get_transform() const override { return Component::get_transform(); }
    bool IsDestroyed() const override { return UIBehaviour::IsDestroyed(); }
    ScriptObject* ElementObject() override { return this; }

    // Serialized.
    Ref<RectTransform> m_FillRect;
    Ref<RectTransform> m_HandleRect;
    Direction m_Direction = Direction::LeftToRight;
    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
    // The raw value. Animation can leave it unclamped until OnDidApplyAnimationProperties runs.
    float m_Value = 0.0f;
    // Set invokes this without a null test, so a replacement must be a real event.
    Ref<SliderEvent> m_OnValueChanged = New<SliderEvent>();

private:
    // The result is an index into a Vector2, 0 for x and 1 for y.
    int32_t Axis() const { return (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? 0 : 1; }
    bool ReverseValue() const { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
    // A tenth of the range, so 0..50 moves by 5; whole numbers move by 1 whatever the range.
    float StepSize() const { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }
    float ClampValue(float input) const;
    bool MayDrag(const Ref<PointerEventData>& eventData) const;
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(const Ref<PointerEventData>& eventData, const Ref<Camera>& cam);

    Ref<Component> m_FillImage;
    Ref<Transform> m_FillTransform;
    // Null means that the fill is not drawn; UpdateVisuals tests this and not m_FillRect.
    Ref<RectTransform> m_FillContainerRect;
    Ref<Transform> m_HandleTransform;
    Ref<RectTransform> m_HandleContainerRect;
    // The grip point in the handle's local space, set on a press and subtracted by UpdateDrag
    // until the next one.
    Vector2 m_Offset{0.0f, 0.0f};
};
} // namespace OrvanEngine::UI
