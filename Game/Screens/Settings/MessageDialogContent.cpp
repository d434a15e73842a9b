/*
 * Shows a title, a message and two buttons from a parameter record that OnOpened copies into
 * m_Parameters. That copy drives what follows: the labels, the choice made by the back handler and
 * the action a button hands to Press. OnOpened and OnClosed are a pair around two things the
 * dialog does not own, the input controller's back handlers and the close control of the window in
 * Opener, and OnClosed undoes what OnOpened changed there. Closing goes through the menu manager;
 * while it is busy, Press and BackClose leave the dialog as it is.
 */
#include "Game/Screens/Settings/MessageDialogContent.h"

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Widgets/InputController.h"

namespace Game
{
namespace
{
void MessageDialogSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}
} // namespace

// The listeners name methods, not actions: the action is read from m_Parameters at the press, so
// one registration serves later openings with other parameters.
void MessageDialogContent::OnAwake()
{
    const OrvanEngine::Ref<MessageDialogContent> self = OrvanEngine::RefTo(this);
    if (FirstButton)
        FirstButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &MessageDialogContent::OnFirstButton));
    if (SecondButton)
        SecondButton->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(self, &MessageDialogContent::OnSecondButton));
}

void MessageDialogContent::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    if (parameters)
    {
        // The record is not null here, so a null result means another type. The error comes before
        // m_Parameters, the back handler or the window is touched.
        auto* boxed = dynamic_cast<MessageDialogParameters*>(parameters.Get());
        if (!boxed)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Parameters.Title = boxed->Title;
        m_Parameters.Message = boxed->Message;
        m_Parameters.FirstButtonLabel = boxed->FirstButtonLabel;
        m_Parameters.SecondButtonLabel = boxed->SecondButtonLabel;
        m_Parameters.FirstAction = boxed->FirstAction;
        m_Parameters.SecondAction = boxed->SecondAction;
        m_Parameters.BackKeepsOpen = boxed->BackKeepsOpen;
        m_Parameters.NotClosable = boxed->NotClosable;
        m_Parameters.BackPassesThrough = boxed->BackPassesThrough;
    }
    else
    {
        // m_Parameters outlives a single opening, so every field is reset; otherwise the texts and
        // actions of the last dialog would return.
        m_Parameters.Title.clear();
        m_Parameters.Message.clear();
        m_Parameters.FirstButtonLabel.clear();
        m_Parameters.SecondButtonLabel.clear();
        m_Parameters.FirstAction = nullptr;
        m_Parameters.SecondAction = nullptr;
        m_Parameters.BackKeepsOpen = m_Parameters.NotClosable = m_Parameters.BackPassesThrough = false;
    }
    if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
    {
        // The handler holds the content weakly: the dialog may be gone by the key.
        const OrvanEngine::WeakRef<MessageDialogContent> weak(OrvanEngine::RefTo(this));
        const bool keepOpen = m_Parameters.BackKeepsOpen;
        input->PushBackHandler([weak, keepOpen] {
            if (const OrvanEngine::Ref<MessageDialogContent> dialog = weak.Lock())
            {
                if (keepOpen)
                    dialog->BackKeepOpen();
                else
                    dialog->BackClose();
            }
        });
        // Lets OnClosed pop only what was pushed here: with no input controller at the opening
        // nothing was pushed, and a pop could take another screen's handler.
        m_OwnsBackHandler = true;
    }
    auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get());
    if (window && m_Parameters.NotClosable)
        window->SetCloseButtonVisible(false);
    // The dialog shows its own title: the frame's header stays empty.
    if (window)
        window->SetTitle(std::string(), std::string(), std::string());
    MessageDialogSetText(TitleLabel, ToUpperInvariant(m_Parameters.Title));
    MessageDialogSetText(MessageLabel, m_Parameters.Message);
    MessageDialogSetText(FirstButtonLabel, ToUpperInvariant(m_Parameters.FirstButtonLabel));
    MessageDialogSetText(SecondButtonLabel, ToUpperInvariant(m_Parameters.SecondButtonLabel));
}

void MessageDialogContent::OnClosed()
{
    if (m_OwnsBackHandler)
    {
        m_OwnsBackHandler = false;
        if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
            input->PopBackHandler();
    }
    // The control was hidden on the window, not on the dialog, so it is shown again for whatever
    // the window holds next.
    if (auto* window = dynamic_cast<CanvasMenuBase*>(Opener.Get()); window && m_Parameters.NotClosable)
        window->SetCloseButtonVisible(true);
}

// Closes first, then runs the action, so the action starts after the close was requested. An empty
// action is allowed and the button then only closes. A press while the manager is busy is dropped,
// not queued.
void MessageDialogContent::Press(const std::function<void()>& action)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    // A copy: closing may reopen the dialog with other parameters before the action runs.
    const std::function<void()> run = action;
    manager->CloseMenu(true);
    if (run)
        run();
}

void MessageDialogContent::OnFirstButton() { Press(m_Parameters.FirstAction); }
void MessageDialogContent::OnSecondButton() { Press(m_Parameters.SecondAction); }

bool MessageDialogContent::BackKeepOpen() const { return !m_Parameters.BackPassesThrough; }

bool MessageDialogContent::BackClose()
{
    if (m_Parameters.NotClosable)
        return true;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return true;
    manager->CloseMenu(true);
    return true;
}
} // namespace Game
