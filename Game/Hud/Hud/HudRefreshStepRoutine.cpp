/*
 * Does its work on the first advance and looks up the HUD only then, so a HUD created after the
 * routine still counts.
 */
#include "Game/Hud/Hud/HudRefreshStepRoutine.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Hud/Hud/HudController.h"

namespace Game::Hud
{
bool HudRefreshStepRoutine::MoveNext()
{
    if (m_State != 0)
        return false;
    // Set before the work, so a further advance returns at the check above.
    m_State = -1;
    if (const OrvanEngine::Ref<HudController> hud = HudController::Current())
    {
        Log(kRefreshLine);
        hud->RefreshButtons();
    }
    return false;
}

void HudRefreshStepRoutine::Reset() { ThrowNotSupported(); }
} // namespace Game::Hud
