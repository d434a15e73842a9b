/*
 * Opens the tab screen when a drag that began on this object ends far enough to the left of where
 * it was pressed and the screen may open.
 */
#include "Game/Shop/ShopEdgeDrag.h"

#include <cmath>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "ScriptApi/Screen.h"

namespace Game
{
bool ShopEdgeDrag::Opens(float x0, float x1, float screenWidth)
{
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(screenWidth) || screenWidth <= 0)
        return false;
    // On a screen 1000 wide the share is 80 pixels: 950 to 850 opens, while 950 to 900 or any drag
    // to the right does not.
    return x0 - x1 >= kOpeningShare * screenWidth;
}

void ShopEdgeDrag::OnBeginDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&) { m_Dragging = true; }

void ShopEdgeDrag::OnEndDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData)
{
    if (!m_Dragging || !eventData)
        return;
    m_Dragging = false;
    if (!Opens(eventData->pressPosition.x, eventData->position.x, static_cast<float>(OrvanEngine::Screen::get_width())))
        return;
    if (!AugmentTabMenu::CanOpen())
    {
        Log("Shop: a drag from the right edge, but the screen may not open now");
        return;
    }
    Log("Shop: a drag from the right edge brings in window 34");
    Ui::ServiceRegistry::get_MenuManager()->OpenMenu(AugmentTabMenu::kMenuId);
}
} // namespace Game
