#pragma once
// The base of drag-and-drop targets: its frame turns the highlight colour while something with a
// picture is dragged over it and back when the pointer leaves; a drop it accepts shows the dropped
// picture on its icon. Subclasses refuse drops and hear the pointer through the hooks.
#include "ScriptApi/Color.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Sprite.h"
#include "UILibrary/EventSystem/EventData.h"
#include "UILibrary/EventSystem/EventInterfaces.h"
#include "UILibrary/Graphics/Graphic.h"
#include "UILibrary/Graphics/Image.h"

namespace OrvanEngine
{
class ScriptImageBuilder;
}

namespace Game::Hud
{
class DropSlotHighlight : public OrvanEngine::MonoBehaviour,
                          public OrvanEngine::UI::IPointerEnterHandler,
                          public OrvanEngine::UI::IPointerExitHandler,
                          public OrvanEngine::UI::IDropHandler
{
public:
    using EventRef = OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>;

    OrvanEngine::Ref<OrvanEngine::UI::Graphic> frameGraphic;
    // Optional: shows the dropped picture.
    OrvanEngine::Ref<OrvanEngine::UI::Image> dropIcon;
    OrvanEngine::Color highlightColour{0, 1, 0, 1};
    OrvanEngine::Color normalColour{1, 1, 1, 1};

    void Awake() { OnAwake(); }
    void OnAwake();
    void OnPointerEnter(const EventRef& eventData) override;
    void OnPointerExit(const EventRef& eventData) override;
    void OnDrop(const EventRef& eventData) override;

    virtual bool CanAccept(const OrvanEngine::Ref<OrvanEngine::GameObject>& dragged)
    {
        (void)dragged;
        return true;
    }
    // The object the pointer carries, none without a drag.
    static OrvanEngine::Ref<OrvanEngine::GameObject> DraggedObject(const EventRef& eventData);

protected:
    // The dragged object's picture: the sprite of its image, none without an object, image or sprite.
    virtual OrvanEngine::Ref<OrvanEngine::Sprite> PictureOf(const OrvanEngine::Ref<OrvanEngine::GameObject>& dragged);
    virtual void OnAwakeHook() {}
    virtual void OnEnterHook(const OrvanEngine::Ref<OrvanEngine::GameObject>&) {}
    virtual void OnExitHook(const OrvanEngine::Ref<OrvanEngine::GameObject>&) {}
    virtual void OnDroppedHook(const OrvanEngine::Ref<OrvanEngine::GameObject>&) {}
};

void RegisterDropSlotHighlightClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game::Hud
