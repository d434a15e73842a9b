/*
 * Recolours a frame and fills an icon in answer to pointer events, calling a hook after its own
 * work each time. OnAwake must run before the first exit or drop, since it reads the colour they
 * restore.
 */
#include "Game/Hud/Hud/DropSlotHighlight.h"

namespace Game::Hud
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

void DropSlotHighlight::OnAwake()
{
    // Replaces the default white with the colour the graphic was given.
    if (frameGraphic)
        normalColour = frameGraphic->get_color();
    OnAwakeHook();
}

Ref<GameObject> DropSlotHighlight::DraggedObject(const EventRef& eventData) { return eventData ? eventData->pointerDrag : Ref<GameObject>(); }

Ref<OrvanEngine::Sprite> DropSlotHighlight::PictureOf(const Ref<GameObject>& dragged)
{
    if (!dragged)
        return nullptr;
    const Ref<OrvanEngine::UI::Image> image = dragged->GetComponent<OrvanEngine::UI::Image>();
    return image ? image->get_sprite() : Ref<OrvanEngine::Sprite>();
}

void DropSlotHighlight::OnPointerEnter(const EventRef& eventData)
{
    const Ref<GameObject> dragged = DraggedObject(eventData);
    // Only an object with a picture lights the frame, but the hook below runs either way, with
    // null when nothing is dragged.
    if (frameGraphic && PictureOf(dragged))
        frameGraphic->set_color(highlightColour);
    OnEnterHook(dragged);
}

void DropSlotHighlight::OnPointerExit(const EventRef& eventData)
{
    if (frameGraphic)
        frameGraphic->set_color(normalColour);
    OnExitHook(DraggedObject(eventData));
}

void DropSlotHighlight::OnDrop(const EventRef& eventData)
{
    const Ref<GameObject> dragged = DraggedObject(eventData);
    // A refused drop keeps the highlight until the pointer leaves.
    if (!CanAccept(dragged))
        return;
    if (frameGraphic)
        frameGraphic->set_color(normalColour);
    if (dropIcon)
        if (const Ref<OrvanEngine::Sprite> picture = PictureOf(dragged))
        {
            dropIcon->set_enabled(true);
            // Set as the override sprite, which leaves the image's own sprite in place.
            dropIcon->set_overrideSprite(picture);
        }
    OnDroppedHook(dragged);
}

void RegisterDropSlotHighlightClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<DropSlotHighlight>("Game.Hud", "DropSlotHighlight")
        .Base<OrvanEngine::MonoBehaviour>()
        .Field("frameGraphic", &DropSlotHighlight::frameGraphic)
        .Field("dropIcon", &DropSlotHighlight::dropIcon)
        .Method("Awake", &DropSlotHighlight::Awake);
}
} // namespace Game::Hud
