/*
 * Passes a click on the ground on as a move order for the hero. The event system delivers the
 * click with its raycast result; the handler logs the screen point, the world point and, where the
 * raycaster has a camera, that camera's pose, then hands the world point to the scene view
 * manager. Start must have found a manager, or one must have been set, before clicks have any
 * effect.
 */
#include "Game/Presentation/SceneViews/FloorClickMover.h"

#include <cstdio>

#include "Game/Base/GameLog.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Transform.h"
#include "UILibrary/EventSystem/BaseRaycaster.h"

namespace Game
{
void FloorClickMover::Start()
{
    // A manager set beforehand through set_SceneViews is kept. If none is current either, the
    // reference stays empty and OnPointerClick ignores clicks.
    if (!m_SceneViews)
        if (SceneViewManager* manager = SceneViewManager::Current())
            m_SceneViews = OrvanEngine::RefTo(manager);
}

void FloorClickMover::OnPointerClick(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData)
{
    // The order below is a static call, so m_SceneViews only decides here whether clicks count.
    if (!m_SceneViews || !eventData)
        return;
    const OrvanEngine::UI::RaycastResult& hit = eventData->pointerCurrentRaycast;
    if (!hit.get_isValid())
        return;
    // The camera's pose beside the point, so a log shows what the ray came from.
    const OrvanEngine::Ref<OrvanEngine::Camera> camera = hit.module ? hit.module->get_eventCamera() : OrvanEngine::Ref<OrvanEngine::Camera>();
    // snprintf cuts a longer text to fit and still ends it with a null, so extreme coordinates
    // shorten the log line and nothing else.
    char text[320];
    if (camera)
    {
        const OrvanEngine::Ref<OrvanEngine::Transform> t = camera->get_transform();
        const OrvanEngine::Vector3 p = t->get_position();
        const OrvanEngine::Quaternion q = t->get_rotation();
        std::snprintf(text, sizeof(text), "screen (%.2f, %.2f), camera (%.5f, %.5f, %.5f) rotation (%.6f, %.6f, %.6f, %.6f) field of view %.4f, ground (%.4f, %.4f, %.4f)",
                      static_cast<double>(eventData->position.x), static_cast<double>(eventData->position.y), static_cast<double>(p.x), static_cast<double>(p.y),
                      static_cast<double>(p.z), static_cast<double>(q.x), static_cast<double>(q.y), static_cast<double>(q.z), static_cast<double>(q.w),
                      static_cast<double>(camera->get_fieldOfView()), static_cast<double>(hit.worldPosition.x), static_cast<double>(hit.worldPosition.y),
                      static_cast<double>(hit.worldPosition.z));
    }
    else
        std::snprintf(text, sizeof(text), "screen (%.2f, %.2f), ground (%.4f, %.4f, %.4f)", static_cast<double>(eventData->position.x),
                      static_cast<double>(eventData->position.y), static_cast<double>(hit.worldPosition.x), static_cast<double>(hit.worldPosition.y),
                      static_cast<double>(hit.worldPosition.z));
    Log(std::string(kLogPrefix) + text);
    SceneViewManager::OrderHeroMove(hit.worldPosition.x, hit.worldPosition.y, hit.worldPosition.z);
}

void RegisterFloorClickMoverClass(OrvanEngine::ScriptImageBuilder& img)
{
    img.Class<FloorClickMover>("Game", "FloorClickMover").Base<OrvanEngine::MonoBehaviour>().Method("Start", &FloorClickMover::Start);
}
} // namespace Game
