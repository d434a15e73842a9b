/*
 * Forwards the window's work to a panel host that holds the stack of contents. PrepareRoutine
 * makes this window the host's owner before OpenRoutine pushes the first content. Titles go to the
 * labels and to the host alike.
 */
#include "Game/Screens/Windows/StackedContentWindow.h"

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuManager.h"

namespace Game
{
void StackedContentWindow::SetTitle(const std::string& title, const std::string& subtitle, const std::string& caption)
{
    WindowFrame::SetTitle(title, subtitle, caption);
    if (SubtitleText)
        SubtitleText->set_text(OrvanEngine::String::New(subtitle));
    if (CaptionText)
        CaptionText->set_text(OrvanEngine::String::New(caption));
    if (Host)
        Host->NoteHeader(title, subtitle, caption);
}

void StackedContentWindow::RequestBack()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    const OrvanEngine::Ref<MenuBase> content = CurrentContent();
    if (!manager || manager->get_IsBusy() || !content)
        return;
    // The content is asked first: when OnBackPressed returns true the press is used up, and
    // otherwise the window tries to close.
    if (content->OnBackPressed())
        return;
    CloseFrontIfIdle();
}

void StackedContentWindow::GoBack()
{
    if (Host)
        Host->Back();
}

void StackedContentWindow::RefreshContent()
{
    if (const OrvanEngine::Ref<MenuBase> content = CurrentContent())
        content->Refresh();
}

OrvanEngine::Enumerator StackedContentWindow::PrepareRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    if (Host)
        Host->SetOwner(OrvanEngine::RefTo<CanvasMenuBase>(this));
    return FinishedRoutine();
}

// Option 0 means no content: the frame opens and nothing is pushed.
OrvanEngine::Enumerator StackedContentWindow::OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // The host's push runs on its own beside the frame's scale-in.
    if (Host && option != 0)
        Host->Push(option, parameters, false);
    GAME_RUN_TO_END(StandardShow(parameters, false));
}

OrvanEngine::Enumerator StackedContentWindow::CloseRoutine(bool instant)
{
    // The frame closes first, so the contents are still in the host while it animates away.
    GAME_RUN_TO_END(StandardCloseFrame(instant));
    if (Host)
        Host->Clear();
}
} // namespace Game
