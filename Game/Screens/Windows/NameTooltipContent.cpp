/*
 * Shows one record's name in upper case and closes the list window around it. OnOpened stores the
 * record and asks for a refresh, and OnRefresh writes the label from the stored record, or an
 * empty text without one. The close button runs the static CloseTooltip, which needs no content
 * instance.
 */
#include "Game/Screens/Windows/NameTooltipContent.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "ScriptApi/System.h"

namespace Game
{
void NameTooltipContent::OnAwake()
{
    if (CloseButton)
        CloseButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(&NameTooltipContent::CloseTooltip));
}

void NameTooltipContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Cleared first, so an opening without parameters, or one that throws on a wrong type, does
    // not keep the previous record.
    m_Record = nullptr;
    if (parameters)
    {
        auto* record = dynamic_cast<NamedRecord*>(parameters.Get());
        if (!record)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Record = OrvanEngine::Ref<NamedRecord>(record);
    }
    Refresh();
}

void NameTooltipContent::OnRefresh()
{
    if (NameText)
        NameText->set_text(OrvanEngine::String::New(m_Record ? TextUtils::ToUpper(m_Record->DisplayName) : std::string()));
}

void NameTooltipContent::CloseTooltip()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager)
        return;
    // The list window's close takes down whatever is in front, so only window 20 in front is closed.
    const OrvanEngine::Ref<CanvasMenuBase> window = manager->GetMenu(kWindowId);
    if (!window || manager->GetTopMenu() != window)
        return;
    // The cast is only a type check, since Close is static and needs no window pointer.
    if (!dynamic_cast<ScrollListMenu*>(window.Get()))
        ThrowInvalidCast("Specified cast is not valid.");
    ScrollListMenu::Close();
}
} // namespace Game
