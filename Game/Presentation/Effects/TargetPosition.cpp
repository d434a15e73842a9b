/*
 * Works out where reward flights land and passes their arrival on to the HUD. HudRewardTargets
 * picks a badge on the board for a grouped type and otherwise falls back to GetHudTargetPoint.
 * Both routes end in a screen point that the HUD camera turns into a world point at the
 * indicators' depth. GetScreenPoint goes the other way, from the target source's world point to
 * the screen.
 */
#include "Game/Presentation/Effects/TargetPosition.h"

#include <algorithm>
#include <cstdio>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/ConfigTables.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Rewards/PendingRewardPresenter.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"

namespace Game
{
namespace
{
// Null without a menu manager or UI camera; the callers then use screen coordinates unconverted.
OrvanEngine::Camera* HudCamera()
{
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    return menus ? menus->get_UiCamera().Get() : nullptr;
}

// Null also when the registered object is not an IHudView.
Ui::IHudView* HudView() { return dynamic_cast<Ui::IHudView*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).Get()); }
} // namespace

OrvanEngine::Vector3 TargetPositionLanding::GetHudTargetPoint(int32_t id)
{
    Ui::IHudView& hud = Deref(HudView());
    const OrvanEngine::Vector2 screen = hud.GetRewardTargetPoint(id);
    // ScreenToWorldPoint takes z as the distance in front of the camera, so the depth has to be
    // set before the conversion.
    const OrvanEngine::Vector3 at(screen.x, screen.y, RewardIndicatorConstants::kHudDepth);
    const OrvanEngine::Camera* camera = HudCamera();
    return camera ? camera->ScreenToWorldPoint(at) : at;
}

OrvanEngine::Vector2 TargetPositionLanding::GetScreenPoint()
{
    const OrvanEngine::Vector3 world = Deref(m_Target.get()).GetTargetPosition();
    const OrvanEngine::Camera* camera = HudCamera();
    // Without a camera x and y pass through as they are, which matches the unconverted point
    // GetHudTargetPoint gives in that case.
    const OrvanEngine::Vector3 screen = camera ? camera->WorldToScreenPoint(world) : world;
    return OrvanEngine::Vector2(screen.x, screen.y);
}

// The argument is ignored: the type and counter flag given at construction decide the reaction.
void TargetPositionLanding::Arrive(bool)
{
    Deref(HudView()).PlayRewardArrival(m_Type, m_CounterFlag != 0);
}

std::string TargetPositionLanding::Describe() const
{
    // Meant for text, so a missing HUD or target is tolerated: with neither, the result is "no HUD
    // at (0.0, 0.0, 0.0)".
    Ui::IHudView* hud = HudView();
    const OrvanEngine::Vector3 p = m_Target ? m_Target->GetTargetPosition() : OrvanEngine::Vector3();
    char text[96];
    // Very large coordinates are cut off at the buffer's end instead of running over it.
    std::snprintf(text, sizeof text, " at (%.1f, %.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
    return (hud ? hud->GetRewardTargetName(m_Type) : std::string("no HUD")) + text;
}

int32_t HudRewardTargets::GroupOf(int32_t type)
{
    // The first table is searched first, so a type listed in both gets 2.
    const GroupedRewardTypes& types = ConfigTables::GetGroupedRewardTypes();
    if (std::find(types.firstTypes.begin(), types.firstTypes.end(), type) != types.firstTypes.end())
        return 2;
    if (std::find(types.groupedTypes.begin(), types.groupedTypes.end(), type) != types.groupedTypes.end())
        return 1;
    return 0;
}

OrvanEngine::Vector3 HudRewardTargets::GetTargetPoint(int32_t type) { return GetTargetPoint(type, PendingRewardPresenter::Current()); }

OrvanEngine::Vector3 HudRewardTargets::GetTargetPoint(int32_t type, const PendingRewardPresenter* board)
{
    const int32_t group = GroupOf(type);
    // An ungrouped type, a missing board and a board without that badge all leave the cell empty
    // and take the HUD's point.
    const OrvanEngine::Ref<HudBadge> cell = group != 0 && board ? board->FindBadge(group) : OrvanEngine::Ref<HudBadge>();
    if (!cell)
        return TargetPositionLanding::GetHudTargetPoint(type);
    // The badge hangs from its top edge; the drop is in its canvas's units, whatever the screen's size.
    const OrvanEngine::Ref<OrvanEngine::Transform> at = cell->get_transform();
    // TransformPoint applies the canvas scale to the drop: at a scale of 0.5 the 60 units become
    // 30 in the world.
    const OrvanEngine::Vector3 below = at->TransformPoint(OrvanEngine::Vector3(0, -kCellDrop, 0));
    const OrvanEngine::Ref<OrvanEngine::Canvas> canvas = at->GetComponentInParent<OrvanEngine::Canvas>();
    // A nested canvas is drawn the way its root is, so the render mode and camera are taken from
    // the root.
    const OrvanEngine::Ref<OrvanEngine::Canvas> root = canvas ? canvas->get_rootCanvas() : OrvanEngine::Ref<OrvanEngine::Canvas>();
    // An overlay canvas places its elements at screen points.
    const OrvanEngine::Ref<OrvanEngine::Camera> canvasCamera =
        root && root->get_renderMode() != OrvanEngine::RenderMode::ScreenSpaceOverlay ? root->get_worldCamera() : OrvanEngine::Ref<OrvanEngine::Camera>();
    const OrvanEngine::Vector2 screen = OrvanEngine::RectTransformUtility::WorldToScreenPoint(canvasCamera, below);
    const OrvanEngine::Vector3 point(screen.x, screen.y, RewardIndicatorConstants::kHudDepth);
    const OrvanEngine::Camera* camera = HudCamera();
    // The badge's canvas may use another camera than the HUD, so the point goes through screen
    // space, which both share.
    return camera ? camera->ScreenToWorldPoint(point) : point;
}
} // namespace Game
