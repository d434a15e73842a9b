/*
 * Asks through the two-button dialog whether to leave, and ends the program after a yes. Ask fills
 * the dialog's record, the second button's action leads to OnConfirmed, and that starts
 * QuitRoutine as a coroutine on the menu manager. m_Quitting is set from the confirmation until
 * just before the quit call and turns away repeated asks and confirmations.
 */
#include "Game/Screens/Settings/QuitConfirmation.h"

#include <cmath>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Settings/MessageDialogContent.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Time.h"

namespace Game
{
QuitConfirmation& QuitConfirmation::Shared()
{
    // Created at the first call and never deleted, so the dialog's action and the running routine
    // can rely on it.
    static auto* shared = new QuitConfirmation();
    return *shared;
}

void QuitConfirmation::Ask()
{
    if (m_Quitting)
        return;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        return;
    OrvanEngine::Ref<MessageDialogParameters> parameters = OrvanEngine::New<MessageDialogParameters>();
    parameters->Title = LocalizedText::Get(kTitleKey);
    parameters->Message = LocalizedText::Get(kMessageKey);
    parameters->FirstButtonLabel = LocalizedText::Get(kStayKey);
    parameters->SecondButtonLabel = LocalizedText::Get(kLeaveKey);
    // FirstAction is left empty: the stay button only closes the dialog.
    parameters->SecondAction = [] { QuitConfirmation::Shared().OnConfirmed(); };
    parameters->BackKeepsOpen = false;
    parameters->NotClosable = false;
    manager->OpenMenu(kWindow, kContent, parameters, false, true, 0.0f);
    Log("Quit: asked");
}

void QuitConfirmation::OnConfirmed()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (m_Quitting || !manager)
        return;
    m_Quitting = true;
    Log("Quit: confirmed");
    manager->StartCoroutine(QuitRoutine(manager));
}

// The manager is taken by value, so the coroutine holds its own reference across the yields.
OrvanEngine::Enumerator QuitConfirmation::QuitRoutine(OrvanEngine::Ref<MenuManager> manager)
{
    while (manager && (manager->get_IsBusy() || manager->GetTopMenuId() == kWindow))
        co_yield nullptr;
    // Unscaled frame times: a paused game (time scale 0) still ends.
    for (float waited = 0.0f; waited < kQuitDelay;)
    {
        co_yield nullptr;
        const float step = OrvanEngine::Time::get_unscaledDeltaTime();
        // Steps of 0.04 s add up to 0.04, 0.08 and 0.12, so the third frame ends the wait. A
        // negative or non-finite step counts as 0 and cannot spoil the sum.
        waited += std::isfinite(step) && step > 0.0f ? step : 0.0f;
    }
    m_Quitting = false;
    Log("Quit: the game ends");
    OrvanEngine::Application::Quit(0);
}
} // namespace Game
