#include "Game/Presentation/Effects/TargetPosition.h"

#include <cstdio>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiBootstrap.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "ScriptApi/Camera.h"

namespace Game
{
namespace
{
OrvanEngine::Camera* HudCamera()
{
    const OrvanEngine::Ref<MenuManager>& menus = Ui::ServiceRegistry::get_MenuManager();
    return menus ? menus->get_UiCamera().Get() : nullptr;
}

Ui::IHudView* HudView() { return dynamic_cast<Ui::IHudView*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).Get()); }
} // namespace

OrvanEngine::Vector3 TargetPositionLanding::GetHudTargetPoint(int32_t id)
{
    Ui::IHudView& hud = Deref(HudView());
    const OrvanEngine::Vector2 screen = hud.GetRewardTargetPoint(id);
    const OrvanEngine::Vector3 at(screen.x, screen.y, RewardIndicatorConstants::kHudDepth);
    const OrvanEngine::Camera* camera = HudCamera();
    return camera ? camera->ScreenToWorldPoint(at) : at;
}

OrvanEngine::Vector2 TargetPositionLanding::GetScreenPoint()
{
    const OrvanEngine::Vector3 world = Deref(m_Target.get()).GetTargetPosition();
    const OrvanEngine::Camera* camera = HudCamera();
    const OrvanEngine::Vector3 screen = camera ? camera->WorldToScreenPoint(world) : world;
    return OrvanEngine::Vector2(screen.x, screen.y);
}

void TargetPositionLanding::Arrive(bool)
{
    Deref(HudView()).PlayRewardArrival(m_Type, m_CounterFlag != 0);
}

std::string TargetPositionLanding::Describe() const
{
    Ui::IHudView* hud = HudView();
    const OrvanEngine::Vector3 p = m_Target ? m_Target->GetTargetPosition() : OrvanEngine::Vector3();
    char text[96];
    std::snprintf(text, sizeof text, " at (%.1f, %.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
    return (hud ? hud->GetRewardTargetName(m_Type) : std::string("no HUD")) + text;
}
} // namespace Game
