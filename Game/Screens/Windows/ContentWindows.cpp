/*
 * Three window types that each show a single content: PrepareRoutine loads it under the content
 * root, OpenRoutine shows the panel and runs the content's own routine, and CloseRoutine hides the
 * panel and lets the content go. SingleContentWindow also holds an input override, and a gameplay
 * lock if the content asks for one, from prepare to close. InstantContentFrame closes without
 * waiting for any frame. FadingContentWindow scales and fades its panel and leaves the closed
 * content under the content root.
 */
#include "Game/Screens/Windows/ContentWindows.h"

#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
namespace
{
void TellGameplayInputLocked(bool locked)
{
    if (const OrvanEngine::Ref<GameplayInput> input = ServiceRegistry::get_Input())
        input->SetMenuLock(locked ? 1 : 0);
}

void SetMenuInputOverride(int32_t value)
{
    if (Ui::InputController* input = Ui::ServiceRegistry::get_Input())
        input->SetInputOverride(static_cast<int32_t>(Ui::InputOverrideSource::ContentWindow), value);
}
} // namespace

void SingleContentWindow::OnFrameAwake()
{
    if (TitleText)
        TitleText->set_text(OrvanEngine::String::New(ToUpperInvariant(LocalizedText::Get(kTitleKey))));
}

void SingleContentWindow::SetCloseButtonVisible(bool visible)
{
    if (CloseObject)
        CloseObject->SetActive(visible);
}

// Ignored while the close object is missing or hidden, so a content that hides the button also
// turns away close requests that come through here.
void SingleContentWindow::RequestClose()
{
    if (!CloseObject || !CloseObject->get_activeSelf())
        return;
    WindowFrame::RequestClose();
}

void SingleContentWindow::ForceInputOn() { SetMenuInputOverride(1); }

OrvanEngine::Enumerator SingleContentWindow::PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // Shown before the load, so a content that hides the button while loading has the last word.
    SetCloseButtonVisible(true);
    LoadContent(option, parameters, ContentRoot);
    // Kept in a member because m_Content is already null when CloseRoutine unlocks, and so that a
    // window that took no lock releases none.
    m_LockedGameInput = m_Content && m_Content->BlocksGameplayInput();
    if (m_LockedGameInput)
        TellGameplayInputLocked(true);
    ForceInputOn();
    return FinishedRoutine();
}

OrvanEngine::Enumerator SingleContentWindow::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel();
    if (panel)
        panel->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    if (m_Content)
        GAME_RUN_TO_END(m_Content->OpenRoutine(parameters));
    // Set a second time because the content's routine may run over many frames, in which the scale
    // can change.
    if (panel)
        panel->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    // A duration of zero: the dim takes its full value without a visible fade.
    if (Dim)
        Dim->FadeTo(0, 0.0f, UiConstants::popupDimAlpha);
    if (PanelGroup)
        PanelGroup->set_alpha(1.0f);
}

OrvanEngine::Enumerator SingleContentWindow::CloseRoutine(bool instant)
{
    GAME_RUN_TO_END(StandardCloseFrame(instant));
    ReturnContent(StorageParent);
    m_Content = nullptr;
    // The override and the lock are released after the frame has closed, so input stays held
    // during the closing animation. The zero here undoes the one that ForceInputOn set.
    SetMenuInputOverride(0);
    if (m_LockedGameInput)
        TellGameplayInputLocked(false);
    m_LockedGameInput = false;
}

void InstantContentFrame::OnFrameAwake()
{
    if (TitleText)
        TitleText->set_text(OrvanEngine::String::New(ToUpperInvariant(LocalizedText::Get(kInstantTitleKey))));
}

OrvanEngine::Enumerator InstantContentFrame::PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    SetCloseButtonVisible(true);
    LoadContent(option, parameters, ContentRoot);
    return FinishedRoutine();
}

OrvanEngine::Enumerator InstantContentFrame::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel();
    if (panel)
        panel->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    if (m_Content)
        GAME_RUN_TO_END(m_Content->OpenRoutine(parameters));
    if (panel)
        panel->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    if (Dim)
        Dim->FadeTo(0, 0.0f, UiConstants::popupDimAlpha);
    if (PanelGroup)
        PanelGroup->set_alpha(1.0f);
}

// The instant flag makes no difference, as nothing here waits. It is no coroutine, so the window
// is hidden and the content returned by the time the call ends.
OrvanEngine::Enumerator InstantContentFrame::CloseRoutine(bool)
{
    if (Dim)
        Dim->SetHidden(true);
    // A zero scale hides the panel; OpenRoutine sets it back to one.
    if (const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel())
        panel->set_localScale(OrvanEngine::Vector3(0, 0, 0));
    ReturnContent(StorageParent);
    m_Content = nullptr;
    return FinishedRoutine();
}

OrvanEngine::Enumerator FadingContentWindow::PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    LoadContent(option, parameters, ContentRoot);
    return FinishedRoutine();
}

OrvanEngine::Enumerator FadingContentWindow::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    ScreenSounds::PlayFromGroup(kOpenSoundGroup, 0);
    const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel();
    constexpr float start = UiConstants::popupStartScale;
    if (panel)
    {
        // The scale starts small and grows while the dim, the panel fade and the content's own
        // routine run alongside it.
        panel->set_localScale(OrvanEngine::Vector3(start, start, start));
        if (m_Tweens)
            m_Tweens->EnqueueScale(panel, OrvanEngine::Vector3(1, 1, 1), UiConstants::popupOpenDuration, UiConstants::slideInEasing);
    }
    if (Dim)
        Dim->FadeTo(0, UiConstants::popupOpenDuration, UiConstants::popupDimAlpha);
    if (PanelFader)
        PanelFader->FadeIn(UiConstants::popupOpenDuration, 0.0f);
    if (m_Content)
        GAME_RUN_TO_END(m_Content->OpenRoutine(parameters));
    // The content may finish before the fades, so the opening counts as done once both have ended.
    // The scale is not waited for; it was queued with the same duration.
    while ((Dim && Dim->get_IsFading()) || (PanelFader && PanelFader->get_IsFading()))
        co_yield nullptr;
}

OrvanEngine::Enumerator FadingContentWindow::CloseRoutine(bool instant)
{
    // A local reference keeps the content alive over the yields below and still names it at the
    // end, even if m_Content changes meanwhile.
    const OrvanEngine::Ref<MenuBase> content = m_Content;
    if (instant)
    {
        if (Dim)
            Dim->SetHidden(true);
        // Runs the content's closing routine to its end within one step, so that routine must be
        // able to finish without a frame passing.
        if (content)
            for (OrvanEngine::Enumerator hide = content->CloseRoutine(); hide && hide->MoveNext();)
            {
            }
        // Drops an opening scale that may still be queued, which could otherwise enlarge the panel
        // again after it is set to zero below.
        if (m_Tweens)
            m_Tweens->Clear();
    }
    else
    {
        if (Dim)
            Dim->FadeOut(0, UiConstants::popupCloseDuration);
        // The dim is already fading while the content closes, but the panel waits for it, so the
        // content's own closing is seen on a panel not yet faded by this routine.
        if (content)
            GAME_RUN_TO_END(content->CloseRoutine());
        constexpr float start = UiConstants::popupStartScale;
        if (PanelFader)
            PanelFader->FadeOut(UiConstants::popupCloseDuration, 0.0f);
        const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel();
        if (panel && m_Tweens)
            m_Tweens->EnqueueScale(panel, OrvanEngine::Vector3(start, start, start), UiConstants::popupCloseDuration, UiConstants::popupCloseEasing);
        while ((m_Tweens && m_Tweens->get_IsPlaying()) || (Dim && Dim->get_IsFading()) || (PanelFader && PanelFader->get_IsFading()))
            co_yield nullptr;
    }
    // Both ways end at zero scale; the animated one had only shrunk the panel to the start scale.
    if (const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel())
        panel->set_localScale(OrvanEngine::Vector3(0, 0, 0));
    // The content stays under the content root, closed and inactive.
    if (content)
    {
        content->Close();
        content->get_gameObject()->SetActive(false);
    }
    m_Content = nullptr;
}
} // namespace Game
