/*
 * Shows one number in a menu and offers two static ways to open it. OnOpened turns m_Data into
 * text once, so a set_Data after the opening does not change what is shown until the next one.
 */
#include "Game/Hud/MainScreen/ValueInfoContent.h"

#include <cmath>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/WindowFrame.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
// std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
std::string ValueInfoContent::FormatValue(double value) { return MenuHelper::FormatNumber(std::isfinite(value) ? std::round(value) : 0.0); }

void ValueInfoContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    const std::string shown = FormatValue(m_Data);
    if (ValueText)
        ValueText->set_text(OrvanEngine::String::New(shown));
    if (ValueObject)
        ValueObject->SetActive(true);
    Log(std::string(kLogPrefix) + "shows \"" + shown + "\"");
    Refresh();
}

void ValueInfoContent::OnClosed()
{
    if (ValueObject)
        ValueObject->SetActive(false);
}

void ValueInfoContent::SetHeader()
{
    // The cast gives null for a missing opener or one that is no WindowFrame, and the title is
    // then left alone.
    if (auto* window = dynamic_cast<WindowFrame*>(Opener.Get()))
        window->SetTitle(TextUtils::ToUpper(LocalizedText::Get(kTitleKey)), std::string(), std::string());
}

void ValueInfoContent::OnCloseClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // A click while the manager is busy is dropped, not kept for later.
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}

void ValueInfoContent::Show()
{
    // No parameters go along, since OnOpened ignores them and reads m_Data.
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        manager->CloseAllAndOpenMenu(kWindowId, kMenuId, nullptr);
}

void ValueInfoContent::ShowWhenFree()
{
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        manager->OpenMenuWhenFree(kWindowId, kMenuId, nullptr);
}
} // namespace Game
