#include "Game/Gameplay/Mode/ModeFloorIntro.h"

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Gameplay/Mode/ModeScreens.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
OrvanEngine::Enumerator FloorIntroArgs::Run()
{
    return [](float duration) -> OrvanEngine::Enumerator {
        // Not waited for: the pause runs beside the intro.
        StageAnnouncement::ChangePhase()(static_cast<int32_t>(FloorPhase::Pause));
        Deref(ServiceRegistry::get_Input().Get()).set_Enabled(true);
        if (IModeIntroViews* views = ModePorts::Current().introViews.get())
        {
            views->AnimateCameraFov(kFov, kFovSeconds, 0.0f);
            views->AnimateSideButtons(false);
        }
        {
            OrvanEngine::Enumerator wait = WaitSeconds::Create(1.0f);
            while (wait->MoveNext())
                co_yield wait->get_Current();
        }
        while (IModeMenus* menus = ModePorts::Current().menus.get())
        {
            if (!menus->IsBusy())
                break;
            co_yield nullptr;
        }
        // The views are asked again: a port may have changed over the waits.
        IModeIntroViews* views = ModePorts::Current().introViews.get();
        if (!views)
            co_return;
        const OrvanEngine::Vector3 at = Deref(FloorState::GetActiveCharacter()).GetPosition();
        views->ShowWorldLabel(ToUpperInvariant(LocalizedText::Get(kTitleKey)), at.x, at.y, at.z);
        OrvanEngine::Enumerator step = views->ScriptedStep(kScriptedStepKind, duration);
        while (step && step->MoveNext())
            co_yield step->get_Current();
    }(m_Duration);
}
} // namespace Game
