/*
 * Fills three menu contents and answers their buttons. Listeners and fixed texts are set once on
 * waking, while each opening sets what depends on its parameters or on the window around it. That
 * window is found by casting the opener, and without one the title and close control are left
 * alone. The link page keeps its address from the opening to the click.
 */
#include "Game/Screens/Widgets/PageMenus.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Settings/LinkHandler.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
void CloseUnlessBusy()
{
    // A click while the manager is busy is dropped, not kept for later.
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}

// A missing opener and one of another type both give null, so callers need a single test.
CanvasMenuBase* HostWindow(const OrvanEngine::Ref<OrvanEngine::Component>& opener) { return dynamic_cast<CanvasMenuBase*>(opener.Get()); }
} // namespace

void PlainPageMenu::OnAwake()
{
    if (CloseButton)
        CloseButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &PlainPageMenu::Close));
}

void PlainPageMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&) { Log("Page 72: shown"); }

void PlainPageMenu::Close() { CloseUnlessBusy(); }

void TitledPageMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>&)
{
    Refresh();
    Log("Page 14: shown, titled " + std::string(kTitle));
}

void TitledPageMenu::SetHeader()
{
    if (CanvasMenuBase* window = HostWindow(Opener))
        window->SetTitle(kTitle, std::string(), std::string());
}

void LinkMenu::OnAwake()
{
    if (MessageLabel)
        MessageLabel->set_text(OrvanEngine::String::New(LocalizedText::Get(kMessageKey)));
    if (ButtonLabel)
        ButtonLabel->set_text(OrvanEngine::String::New(TextUtils::ToUpper(LocalizedText::Get(kButtonKey))));
    if (OpenButton)
        OpenButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &LinkMenu::OnOpenClicked));
}

void LinkMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Cleared before anything can fail, so an address from an earlier opening does not outlive one
    // without parameters or with the wrong type.
    m_Url.clear();
    if (parameters)
    {
        auto* link = dynamic_cast<LinkParameters*>(parameters.Get());
        // Thrown before the window is touched, so a failed opening leaves its title and close
        // control as they were.
        if (!link)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Url = link->Address;
    }
    if (CanvasMenuBase* window = HostWindow(Opener))
    {
        window->SetCloseButtonVisible(false);
        // The link has no title of its own: the one another content left in the window goes.
        window->SetTitle(std::string(), std::string(), std::string());
    }
    Log("Link content: shown for " + (m_Url.empty() ? std::string("no address") : LinkHandler::Describe(m_Url)));
}

void LinkMenu::OnOpenClicked() { LinkHandler::Follow(m_Url); }
} // namespace Game
