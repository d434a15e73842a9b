/*
 * Works in screen space: the target and the world position are both projected through one camera,
 * the x of one is joined to the y of the other, and the result is turned back into a world
 * position for the target.
 */
#include "Game/Heroes/PointerAligner.h"

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "ScriptApi/Canvas.h"

namespace Game
{
PointerAligner::PointerAligner(OrvanEngine::Ref<OrvanEngine::RectTransform> target) : m_Target(std::move(target))
{
    if (m_Target)
        m_Home = m_Target->get_anchoredPosition();
}

void PointerAligner::AlignTo(const OrvanEngine::Vector3& worldPosition) const
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    AlignTo(worldPosition, manager ? manager->get_UiCamera() : nullptr);
}

void PointerAligner::AlignTo(const OrvanEngine::Vector3& worldPosition, const OrvanEngine::Ref<OrvanEngine::Camera>& camera) const
{
    if (!m_Target)
        return;
    // Back to the start first, then a forced layout, so that the position read next is the home
    // one and not where the last alignment left it.
    m_Target->set_anchoredPosition(m_Home);
    OrvanEngine::Canvas::ForceUpdateCanvases();
    const OrvanEngine::Vector3 at = m_Target->get_position();
    const OrvanEngine::Vector2 own = OrvanEngine::RectTransformUtility::WorldToScreenPoint(camera, at);
    const OrvanEngine::Vector2 goal = OrvanEngine::RectTransformUtility::WorldToScreenPoint(camera, worldPosition);
    // Back to the world at the pointer's own depth: a perspective camera's screen point at depth 0 is the camera itself.
    const float depth = camera ? camera->WorldToScreenPoint(at).z : 0.0f;
    // With the goal at screen (300, 500) and the pointer at (120, 80), the point converted is
    // (300, 80).
    const OrvanEngine::Vector3 world = camera ? camera->ScreenToWorldPoint(OrvanEngine::Vector3(goal.x, own.y, depth)) : OrvanEngine::Vector3(goal.x, own.y, 0.0f);
    m_Target->set_position(OrvanEngine::Vector3(world.x, world.y, camera ? world.z : at.z));
}
} // namespace Game
