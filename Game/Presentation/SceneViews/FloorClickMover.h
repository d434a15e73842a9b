#pragma once
// On a floor's ground: a tap there (a click of the event system, found by the scene
// camera's physics raycaster) orders the hero to walk to the tapped point. Taps that
// land on the HUD never reach it: the HUD's raycasters sort first.
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "ScriptApi/MonoBehaviour.h"
#include "UILibrary/EventSystem/EventData.h"
#include "UILibrary/EventSystem/EventInterfaces.h"

namespace Game
{
class FloorClickMover : public OrvanEngine::MonoBehaviour, public OrvanEngine::UI::IPointerClickHandler
{
public:
    static constexpr const char* kLogPrefix = "Floor click: ";

    // The floor scene is loaded after the manager was made: it takes the current one.
    void Start();
    void OnPointerClick(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData) override;

    OrvanEngine::Ref<SceneViewManager> get_SceneViews() const { return m_SceneViews; }
    void set_SceneViews(const OrvanEngine::Ref<SceneViewManager>& value) { m_SceneViews = value; }

private:
    OrvanEngine::Ref<SceneViewManager> m_SceneViews;
};

void RegisterFloorClickMoverClass(OrvanEngine::ScriptImageBuilder& img);
} // namespace Game
