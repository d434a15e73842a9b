#include "Game/Screens/Settings/SideMenuSettingsButton.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"

namespace Game
{
void SideMenuSettingsButton::Awake()
{
    if (Button)
        Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &SideMenuSettingsButton::OnClicked));
}

void SideMenuSettingsButton::OnClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    Log("Side menu: settings");
    // In place of the side menu, whose canvas sorts above the window.
    manager->OpenMenu(kWindow, kContent, nullptr, true);
}
} // namespace Game
