/*
 * Shows one text in a popup. Open nests a record with the text inside the window's own parameters;
 * OnOpened accepts that record type, keeps a copy in m_Text and refreshes, and OnRefresh writes
 * the copy to the label.
 */
#include "Game/Shop/InfoPopupContent.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "ScriptApi/System.h"

namespace Game
{
void InfoPopupContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Cleared first so that opening without parameters doesn't show the previous text.
    m_Text.clear();
    if (parameters)
    {
        auto* record = dynamic_cast<InputParameters*>(parameters.Get());
        if (!record)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Text = record->Text;
    }
    Refresh();
}

void InfoPopupContent::OnRefresh()
{
    if (BodyText)
        BodyText->set_text(OrvanEngine::String::New(m_Text));
}

bool InfoPopupContent::Open(const OrvanEngine::Ref<OrvanEngine::Transform>& anchor, const std::string& text)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    // False tells the caller that nothing was opened; the request is not queued.
    if (!manager || manager->get_IsBusy())
        return false;
    auto info = OrvanEngine::New<InputParameters>();
    info->Anchor = anchor;
    info->Text = text;
    auto window = OrvanEngine::New<ScrollListMenu::InputParameters>();
    window->CenterOnTm = anchor;
    window->ContentParams = OrvanEngine::Ref<OrvanEngine::ScriptObject>(info.Get());
    manager->OpenMenu(kWindowId, kMenuId, window, false, true, 0.0f);
    return true;
}
} // namespace Game
