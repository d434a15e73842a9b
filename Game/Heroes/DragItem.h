#pragma once
// A draggable UI item: while it is dragged a copy of its image (the drag icon)
// lies on top of its canvas and follows the pointer, over the UI element under it
// or over the canvas plane, and goes when the drag ends. The icon never takes a
// raycast, so the drop target under the pointer still receives it. Subclasses say
// whether a drag may start and hear its start and end.
#include "Game/Base/Delegate.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RectTransform.h"
#include "ScriptApi/Vector3.h"
#include "UILibrary/EventSystem/EventData.h"
#include "UILibrary/EventSystem/EventInterfaces.h"

namespace Game
{
class DragItem : public OrvanEngine::MonoBehaviour,
                 public OrvanEngine::UI::IBeginDragHandler,
                 public OrvanEngine::UI::IDragHandler,
                 public OrvanEngine::UI::IEndDragHandler
{
public:
    static constexpr const char* kIconName = "DragIcon";
    using DragHandler = Delegate<void(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)>;

    bool DragOnSurfaces = true;
    OrvanEngine::Vector3 IconScale{0.75f, 0.75f, 0.75f};

    void add_DragStarted(const DragHandler& h) { m_DragStarted += h; }
    void remove_DragStarted(const DragHandler& h) { m_DragStarted -= h; }
    void add_DragEnded(const DragHandler& h) { m_DragEnded += h; }
    void remove_DragEnded(const DragHandler& h) { m_DragEnded -= h; }

    const OrvanEngine::Ref<OrvanEngine::GameObject>& get_DragIcon() const { return m_DragIcon; }
    void set_DragIcon(OrvanEngine::Ref<OrvanEngine::GameObject> icon) { m_DragIcon = std::move(icon); }
    const OrvanEngine::Ref<OrvanEngine::RectTransform>& get_DraggingPlane() const { return m_DraggingPlane; }

    virtual bool CanDrag() { return true; }
    virtual void OnDragStarted(const OrvanEngine::Ref<OrvanEngine::GameObject>&) {}
    virtual void OnDragEnded(const OrvanEngine::Ref<OrvanEngine::GameObject>&) {}

    void OnBeginDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;
    void OnDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;
    void OnEndDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;
    // Moves the icon to where the pointer meets the dragging plane; a point the plane
    // cannot take leaves the icon where it is.
    void SetDraggedPosition(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData);

private:
    OrvanEngine::Ref<OrvanEngine::Canvas> m_Canvas;
    OrvanEngine::Ref<OrvanEngine::RectTransform> m_DraggingPlane;
    OrvanEngine::Ref<OrvanEngine::GameObject> m_DragIcon;
    MulticastDelegate<void(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)> m_DragStarted;
    MulticastDelegate<void(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&)> m_DragEnded;
};
} // namespace Game
