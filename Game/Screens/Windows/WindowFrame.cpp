/*
 * Gives windows their shared behaviour: the opening and closing animation, the back and close
 * requests, and the loading and return of a content. OnAwake prepares the tweens, dim and close
 * button that the later routines use. A request goes to the content first and reaches the menu
 * manager only if nobody handled it. PopupFrame joins the pieces into a full cycle: load the
 * content, show it, close the frame, then put the content away. Frame parts are optional and are
 * checked before use.
 */
#include "Game/Screens/Windows/WindowFrame.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Utilities/CountdownTimer.h"
#include "Game/Utilities/Easing.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "ScriptApi/GameObject.h"
#include "UILibrary/Graphics/Graphic.h"

namespace Game
{
void WindowFrame::OnAwake()
{
    if (PanelGroup)
    {
        m_Tweens = PanelGroup->get_gameObject()->GetComponent<PanelTweens>();
        if (!m_Tweens)
            m_Tweens = PanelGroup->get_gameObject()->AddComponent<PanelTweens>();
    }
    if (Dim)
        Dim->SetHidden(true);
    if (CloseControl)
        CloseControl->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &WindowFrame::RequestClose));
    // Called last so that a derived window finds m_Tweens and the close listener already in place.
    OnFrameAwake();
}

OrvanEngine::Ref<OrvanEngine::Transform> WindowFrame::get_Panel() const { return PanelGroup ? PanelGroup->get_transform() : nullptr; }

void WindowFrame::SetTitle(const std::string& title, const std::string&, const std::string&)
{
    if (TitleText)
        TitleText->set_text(OrvanEngine::String::New(title));
}

// Switches the button component and its graphic, not the object. The enabled flag is also what
// get_CloseButtonVisible reads, so hiding the button can block RequestBack and RequestClose too.
void WindowFrame::SetCloseButtonVisible(bool visible)
{
    if (!CloseControl)
        return;
    CloseControl->set_enabled(visible);
    if (const OrvanEngine::Ref<OrvanEngine::Component>& graphic = CloseControl->get_targetGraphic())
        if (auto* behaviour = dynamic_cast<OrvanEngine::Behaviour*>(graphic.Get()))
            behaviour->set_enabled(visible);
}

bool WindowFrame::get_CloseButtonVisible() const { return CloseControl && CloseControl->get_enabled(); }

// While the manager is busy the request is dropped, not queued, so a second press during a
// transition closes nothing further.
void WindowFrame::CloseFrontIfIdle()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(true);
}

// Offers the press to the content, then to the window, and closes only if both decline. The first
// handler to return true ends the chain.
void WindowFrame::RequestBack()
{
    if (RequestsNeedCloseControl() && !get_CloseButtonVisible())
        return;
    if (const OrvanEngine::Ref<MenuBase> content = CurrentContent(); content && content->OnBackPressed())
        return;
    if (HandleBackOutsideContent())
        return;
    CloseFrontIfIdle();
}

// A top window that is not a WindowFrame has no such chain and is closed directly if the manager
// is idle. With no window open, nothing happens.
void WindowFrame::RequestBackOfTop(MenuManager& manager)
{
    const OrvanEngine::Ref<CanvasMenuBase> top = manager.GetTopMenu();
    if (auto* frame = dynamic_cast<WindowFrame*>(top.Get()))
        frame->RequestBack();
    else if (top && !manager.get_IsBusy())
        manager.CloseMenu(true);
}

void WindowFrame::RequestClose()
{
    if (RequestsNeedCloseControl() && !get_CloseButtonVisible())
        return;
    if (const OrvanEngine::Ref<MenuBase> content = CurrentContent(); content && content->OnClosePressed())
        return;
    CloseFrontIfIdle();
}

// Unlike RequestClose, this does not depend on the close button being visible.
void WindowFrame::RequestCloseWithEvent()
{
    if (const OrvanEngine::Ref<MenuBase> content = CurrentContent(); content && content->OnClosePressedWithEvent())
        return;
    CloseFrontIfIdle();
}

void WindowFrame::LoadContent(int32_t option, const OrvanEngine::Ref<OrvanEngine::ScriptObject>& contentParameters,
                              const OrvanEngine::Ref<OrvanEngine::Transform>& root)
{
    // Cleared first, so a failed load does not leave the previous content to receive requests.
    // Option 0 means no content.
    m_Content = nullptr;
    const OrvanEngine::Ref<MenuDirectory>& directory = Ui::ServiceRegistry::get_MenuDirectory();
    // The directory warns about an id it lacks; the window opens without a content.
    OrvanEngine::Ref<OrvanEngine::GameObject> go = directory && option != 0 ? directory->GetPrefab(option) : nullptr;
    if (!go)
        return;
    go->get_transform()->SetParent(root ? root : get_transform(), false);
    m_Content = go->GetComponent<MenuBase>();
    if (m_Content)
        m_Content->Open(OrvanEngine::RefTo<OrvanEngine::Component>(this), contentParameters);
    // Activated after Open, so the content has its opener and parameters before it appears. An
    // object without a MenuBase is still shown, but m_Content stays null.
    go->SetActive(true);
}

OrvanEngine::Enumerator WindowFrame::StandardShow(OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters, bool runContentShow)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel();
    // StandardCloseFrame leaves the scale at 0, so full size is restored before the content's own
    // open routine runs. The panel drops to the start scale only after that routine has ended.
    if (panel)
        panel->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    if (runContentShow && m_Content)
        GAME_RUN_TO_END(m_Content->OpenRoutine(parameters));
    constexpr float start = UiConstants::popupStartScale;
    if (panel)
    {
        panel->set_localScale(OrvanEngine::Vector3(start, start, start));
        if (m_Tweens)
            m_Tweens->EnqueueScale(panel, OrvanEngine::Vector3(1, 1, 1), UiConstants::popupOpenDuration, UiConstants::slideInEasing);
    }
    if (Dim)
        Dim->FadeTo(0, UiConstants::popupOpenDuration, UiConstants::popupDimAlpha);
    CountdownTimer timer(UiConstants::popupOpenDuration);
    while (!timer.get_IsFinished())
    {
        if (PanelGroup)
            PanelGroup->set_alpha(Easing::Evaluate(0, timer.get_Progress()));
        timer.Tick(ScreenFrameTime());
        co_yield nullptr;
    }
    // The loop writes alpha before it ticks, so the tick that finishes the timer leaves a value
    // below full; this line completes it.
    if (PanelGroup)
        PanelGroup->set_alpha(1.0f);
}

OrvanEngine::Enumerator WindowFrame::StandardCloseFrame(bool instant)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel();
    if (instant)
    {
        if (Dim)
            Dim->SetHidden(true);
        if (m_Tweens)
            m_Tweens->Clear();
    }
    else
    {
        constexpr float start = UiConstants::popupStartScale;
        if (panel && m_Tweens)
            m_Tweens->EnqueueScale(panel, OrvanEngine::Vector3(start, start, start), UiConstants::popupCloseDuration, UiConstants::popupCloseEasing);
        if (Dim)
            Dim->FadeOut(0, UiConstants::popupCloseDuration);
        CountdownTimer timer(UiConstants::popupCloseDuration);
        while (!timer.get_IsFinished())
        {
            // Alpha mirrors the progress: at 0.25 of the duration the panel is at 0.75.
            if (PanelGroup)
                PanelGroup->set_alpha(1.0f - timer.get_Progress());
            timer.Tick(ScreenFrameTime());
            co_yield nullptr;
        }
        while (Dim && Dim->get_IsFading())
            co_yield nullptr;
        // A scale tween still queued would undo the scale 0 below.
        if (m_Tweens)
            m_Tweens->Clear();
    }
    // Scale 0 hides the panel while its object stays active; StandardShow sets it back to 1.
    if (panel)
        panel->set_localScale(OrvanEngine::Vector3(0, 0, 0));
}

// Closes the content, then parks it under the given parent instead of destroying it. m_Content is
// left set, so the caller clears it.
void WindowFrame::ReturnContent(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    if (!m_Content)
        return;
    const OrvanEngine::Ref<MenuBase> content = m_Content;
    content->Close();
    content->get_transform()->SetParent(parent ? parent : get_transform(), false);
    content->get_gameObject()->SetActive(false);
}

OrvanEngine::Enumerator PopupFrame::PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // A previous content may have hidden the button, so it is shown again before the new one loads
    // and can decide for itself.
    SetCloseButtonVisible(true);
    LoadContent(option, parameters, ContentRoot);
    return FinishedRoutine();
}

OrvanEngine::Enumerator PopupFrame::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    return StandardShow(std::move(parameters), true);
}

OrvanEngine::Enumerator PopupFrame::CloseRoutine(bool instant)
{
    // The content is taken away only after the frame has closed, so it stays visible during the
    // fade.
    GAME_RUN_TO_END(StandardCloseFrame(instant));
    ReturnContent(StorageParent);
    m_Content = nullptr;
}
} // namespace Game
