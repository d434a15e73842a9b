/*
 * Schedules a floor's intro from the phase event and plays it step by step. The trigger hands a
 * new operation to the coroutine service, which runs it after a short delay. The operation changes
 * phase, input and camera at once, waits a second and then for the menus, and ends with the title
 * and the scripted step. It looks its ports up as it goes, so absent views or menus shorten the
 * intro without stopping it.
 */
#include "Game/Gameplay/Mode/ModeFloorIntro.h"

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Base/GameLog.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Mode/ModePorts.h"
#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Mode/ModeScreens.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
OrvanEngine::Enumerator FloorIntroArgs::Run()
{
    // The duration is a parameter, not a capture, so the coroutine frame holds its own copy and
    // needs neither this lambda nor the operation to stay alive.
    return [](float duration) -> OrvanEngine::Enumerator {
        Log("Mode intro: the floor's intro starts (" + ToText(duration) + " s)");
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
        // The port is asked anew on each round: with no menus the loop ends at once, and a busy
        // menu costs one more yield.
        while (IModeMenus* menus = ModePorts::Current().menus.get())
        {
            if (!menus->IsBusy())
                break;
            co_yield nullptr;
        }
        // The views are asked again: a port may have changed over the waits.
        IModeIntroViews* views = ModePorts::Current().introViews.get();
        const std::string title = TextUtils::ToUpper(LocalizedText::Get(kTitleKey, TextContext().Set("floor", CurrentFloorInfo().GetFloorNumber())));
        if (!views)
        {
            Log("Mode intro: no intro views; the title " + title + " and the scripted step are left out");
            co_return;
        }
        // Read only now, so the title stands where the hero is after the waits.
        const OrvanEngine::Vector3 at = Deref(FloorState::GetActiveCharacter()).GetPosition();
        views->ShowWorldLabel(title, at.x, at.y, at.z);
        OrvanEngine::Enumerator step = views->ScriptedStep(kScriptedStepKind, duration);
        while (step && step->MoveNext())
            co_yield step->get_Current();
        Log("Mode intro: ended");
    }(m_Duration);
}

ModeFloorIntroTrigger::ModeFloorIntroTrigger(std::shared_ptr<ModeController> controller, IGameEvents* events)
    : m_Controller(std::move(controller)), m_Events(events)
{
    Deref(m_Events).add_FloorPhaseChanged(GameEvent008Handler::BindRaw<&ModeFloorIntroTrigger::OnPhaseChanged>(this));
}

void ModeFloorIntroTrigger::Dispose()
{
    // The hub may be gone (or replaced) by the time the mode is taken down.
    if (m_Events && ServiceRegistry::get_Events() == m_Events)
        m_Events->remove_FloorPhaseChanged(GameEvent008Handler::BindRaw<&ModeFloorIntroTrigger::OnPhaseChanged>(this));
    // Cleared so that a second call, such as the destructor's after an explicit Dispose, has no
    // hub to unsubscribe from.
    m_Events = nullptr;
    m_Controller = nullptr;
}

void ModeFloorIntroTrigger::OnPhaseChanged(FloorPhase, FloorPhase to)
{
    // A change to Pause, such as the intro's own, ends here and cannot start another intro.
    if (to != FloorPhase::Start || !m_Controller || !m_Controller->get_IsActive())
        return;
    Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<FloorIntroArgs>(kDuration), kDelay);
}
} // namespace Game
