/*
 * Carries one drag from start to end with a temporary icon object. OnBeginDrag builds the icon
 * under the nearest canvas, OnDrag moves it and OnEndDrag destroys it. m_DragIcon links the three:
 * while it is null, moves do nothing. The dragging plane is kept between moves.
 */
#include "Game/Heroes/DragItem.h"

#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/Graphics/Image.h"

namespace Game
{
void DragItem::OnBeginDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData)
{
    if (!CanDrag())
        return;
    if (!m_Canvas)
        m_Canvas = GetComponentInParent<OrvanEngine::Canvas>();
    if (!m_Canvas)
    {
        LogError("Drag item: no canvas above " + get_gameObject()->get_name()->ToUTF8() + ", no drag icon");
        return;
    }
    // A drag begun while an earlier icon lingers (an end never delivered) replaces it.
    if (m_DragIcon)
        OrvanEngine::Object::Destroy(m_DragIcon);
    m_DragIcon = OrvanEngine::New<OrvanEngine::GameObject>(kIconName);
    const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = m_DragIcon->AddComponent<OrvanEngine::RectTransform>();
    rect->SetParent(m_Canvas->get_transform(), false);
    rect->SetAsLastSibling();
    rect->set_localScale(IconScale);
    const OrvanEngine::Ref<OrvanEngine::UI::Image> image = m_DragIcon->AddComponent<OrvanEngine::UI::Image>();
    // The icon must never hide the drop target from the pointer.
    m_DragIcon->AddComponent<OrvanEngine::CanvasGroup>()->set_blocksRaycasts(false);
    if (const OrvanEngine::Ref<OrvanEngine::UI::Image> own = GetComponent<OrvanEngine::UI::Image>())
        image->set_sprite(own->get_sprite());
    // The native size comes from the sprite, so this must follow set_sprite. IconScale applies on
    // top: at the default 0.75 a 200 by 100 icon shows as 150 by 75.
    image->SetNativeSize();
    m_DraggingPlane = DragOnSurfaces ? SoftCast<OrvanEngine::RectTransform>(get_transform()) : SoftCast<OrvanEngine::RectTransform>(m_Canvas->get_transform());
    SetDraggedPosition(eventData);
    // The icon already has its sprite and place here, so a subclass can adjust it before the
    // listeners hear of the drag.
    OnDragStarted(m_DragIcon);
    m_DragStarted(eventData);
}

void DragItem::OnDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData)
{
    if (eventData && m_DragIcon)
        SetDraggedPosition(eventData);
}

void DragItem::OnEndDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData)
{
    // The hook and the listeners run before the icon is destroyed and can still read it; it is
    // null when no icon was made.
    OnDragEnded(m_DragIcon);
    m_DragEnded(eventData);
    if (m_DragIcon)
        OrvanEngine::Object::Destroy(m_DragIcon);
    m_DragIcon = nullptr;
}

void DragItem::SetDraggedPosition(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData)
{
    if (!eventData || !m_DragIcon)
        return;
    // Over nothing, or over an object without a RectTransform, the last plane stays in use.
    if (DragOnSurfaces && eventData->pointerEnter)
        if (const auto surface = SoftCast<OrvanEngine::RectTransform>(eventData->pointerEnter->get_transform()))
            m_DraggingPlane = surface;
    if (!m_DraggingPlane)
        return;
    const OrvanEngine::Ref<OrvanEngine::Transform> icon = m_DragIcon->get_transform();
    OrvanEngine::Vector3 world;
    if (OrvanEngine::RectTransformUtility::ScreenPointToWorldPointInRectangle(m_DraggingPlane, eventData->position, eventData->get_pressEventCamera(), world))
    {
        icon->set_position(world);
        // Taking the plane's rotation keeps the icon flat on a tilted surface.
        icon->set_rotation(m_DraggingPlane->get_rotation());
    }
}
} // namespace Game
