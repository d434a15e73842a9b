#pragma once
// The scroll view: moves a content rectangle inside a viewport by drags, the scroll
// wheel and optional scrollbars, with unrestricted, elastic or clamped movement,
// inertia after a drag and a spring back past the edges.
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/RectTransform.h"
#include "UILibrary/Controls/Scrollbar.h"
#include "UILibrary/Core/GraphicSeams.h"
#include "UILibrary/EventSystem/EventInterfaces.h"
#include "UILibrary/EventSystem/UIBehaviour.h"
#include "UILibrary/Layout/LayoutInterfaces.h"

namespace OrvanEngine::UI
{
class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IEndDragHandler,
                   public IDragHandler,
                   public IScrollHandler,
                   public ICanvasElement,
                   public ILayoutElement,
                   public ILayoutGroup
{
public:
    enum class MovementType : int32_t
    {
        Unrestricted = 0,
        Elastic = 1,
        Clamped = 2,
    };
    enum class ScrollbarVisibility : int32_t
    {
        Permanent = 0,
        AutoHide = 1,
        AutoHideAndExpandViewport = 2,
    };
    class ScrollRectEvent : public ScriptEvent<Vector2>
    {
    };

    const Ref<RectTransform>& get_content() const { return m_Content; }
    void set_content(const Ref<RectTransform>& value) { m_Content = value; }
    bool get_horizontal() const { return m_Horizontal; }
    void set_horizontal(bool value) { m_Horizontal = value; }
    bool get_vertical() const { return m_Vertical; }
    void set_vertical(bool value) { m_Vertical = value; }
    MovementType get_movementType() const { return m_MovementType; }
    void set_movementType(MovementType value) { m_MovementType = value; }
    float get_elasticity() const { return m_Elasticity; }
    void set_elasticity(float value) { m_Elasticity = value; }
    bool get_inertia() const { return m_Inertia; }
    void set_inertia(bool value) { m_Inertia = value; }
    float get_decelerationRate() const { return m_DecelerationRate; }
    void set_decelerationRate(float value) { m_DecelerationRate = value; }
    float get_scrollSensitivity() const { return m_ScrollSensitivity; }
    void set_scrollSensitivity(float value) { m_ScrollSensitivity = value; }
    const Ref<RectTransform>& get_viewport() const { return m_Viewport; }
    void set_viewport(const Ref<RectTransform>& value);
    const Ref<Scrollbar>& get_horizontalScrollbar() const { return m_HorizontalScrollbar; }
    void set_horizontalScrollbar(const Ref<Scrollbar>& value);
    const Ref<Scrollbar>& get_verticalScrollbar() const { return m_VerticalScrollbar; }
    void set_verticalScrollbar(const Ref<Scrollbar>& value);
    ScrollbarVisibility get_horizontalScrollbarVisibility() const { return m_HorizontalScrollbarVisibility; }
    void set_horizontalScrollbarVisibility(ScrollbarVisibility value);
    ScrollbarVisibility get_verticalScrollbarVisibility() const { return m_VerticalScrollbarVisibility; }
    void set_verticalScrollbarVisibility(ScrollbarVisibility value);
    float get_horizontalScrollbarSpacing() const { return m_HorizontalScrollbarSpacing; }
    void set_horizontalScrollbarSpacing(float value);
    float get_verticalScrollbarSpacing() const { return m_VerticalScrollbarSpacing; }
    void set_verticalScrollbarSpacing(float value);
    const Ref<ScrollRectEvent>& get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(const Ref<ScrollRectEvent>& value) { m_OnValueChanged = value; }
    Vector2 get_velocity() const { return m_Velocity; }
    void set_velocity(Vector2 value) { m_Velocity = value; }
    Ref<RectTransform> get_viewRect();
    Vector2 get_normalizedPosition() { return Vector2(get_horizontalNormalizedPosition(), get_verticalNormalizedPosition()); }
    void set_normalizedPosition(Vector2 value);
    float get_horizontalNormalizedPosition();
    void set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float get_verticalNormalizedPosition();
    void set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    void StopMovement() { m_Velocity = Vector2(0.0f, 0.0f); }
    virtual void SetContentAnchoredPosition(Vector2 position);

    void OnInitializePotentialDrag(const Ref<PointerEventData>& eventData) override;
    void OnBeginDrag(const Ref<PointerEventData>& eventData) override;
    void OnDrag(const Ref<PointerEventData>& eventData) override;
    void OnEndDrag(const Ref<PointerEventData>& eventData) override;
    void OnScroll(const Ref<PointerEventData>& data) override;

    void Rebuild(CanvasUpdate executing) override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    Ref<Transform> get_transform() const override { return Component::get_transform(); }
    bool IsDestroyed() const override { return UIBehaviour::IsDestroyed(); }
    ScriptObject* ElementObject() override { return this; }

    // The layout element and group parts: no size of its own; the view made room for the bars.
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() const override { return -1.0f; }
    float get_preferredWidth() const override { return -1.0f; }
    float get_flexibleWidth() const override { return -1.0f; }
    float get_minHeight() const override { return -1.0f; }
    float get_preferredHeight() const override { return -1.0f; }
    float get_flexibleHeight() const override { return -1.0f; }
    int32_t get_layoutPriority() const override { return -1; }
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    bool IsActive() const override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }
    virtual void LateUpdate();

    // Serialized.
    Ref<RectTransform> m_Content;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1.0f;
    Ref<RectTransform> m_Viewport;
    Ref<Scrollbar> m_HorizontalScrollbar;
    Ref<Scrollbar> m_VerticalScrollbar;
    ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::Permanent;
    float m_HorizontalScrollbarSpacing = 0.0f;
    float m_VerticalScrollbarSpacing = 0.0f;
    Ref<ScrollRectEvent> m_OnValueChanged = New<ScrollRectEvent>();

    // The rubber band's pull for an over-stretch within a view of that size.
    static float RubberDelta(float overStretching, float viewSize);

protected:
    void SetNormalizedPosition(float value, int32_t axis);
    void UpdateBounds();
    Vector2 CalculateOffset(Vector2 delta) const;
    Bounds m_ContentBounds;
    Bounds m_ViewBounds;

private:
    void EnsureLayoutHasRebuilt();
    void UpdateCachedData();
    void UpdateScrollbars(Vector2 offset);
    void UpdatePrevData();
    void UpdateScrollbarVisibility();
    void UpdateScrollbarLayout();
    Bounds GetBounds();
    bool HScrollingNeeded() const;
    bool VScrollingNeeded() const;
    void SetDirty();
    void SetDirtyCaching();
    void Listen(bool add);

    Vector2 m_PointerStartLocalCursor{0.0f, 0.0f};
    Vector2 m_ContentStartPosition{0.0f, 0.0f};
    Ref<RectTransform> m_ViewRect;
    Vector2 m_Velocity{0.0f, 0.0f};
    bool m_Dragging = false;
    Vector2 m_PrevPosition{0.0f, 0.0f};
    Bounds m_PrevContentBounds;
    Bounds m_PrevViewBounds;
    bool m_HasRebuiltLayout = false;
    bool m_HSliderExpand = false;
    bool m_VSliderExpand = false;
    float m_HSliderHeight = 0.0f;
    float m_VSliderWidth = 0.0f;
    Ref<RectTransform> m_Rect;
    Ref<RectTransform> m_HorizontalScrollbarRect;
    Ref<RectTransform> m_VerticalScrollbarRect;
    Ref<Array<Vector3>> m_Corners = New<Array<Vector3>>(4);
};
} // namespace OrvanEngine::UI
