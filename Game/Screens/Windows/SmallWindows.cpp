/*
 * Runs a popup that appears beside the touched element and a small window that shows the floor
 * number. For the popup, PrepareRoutine loads the content, OpenRoutine places it and fades it in,
 * and OnUpdate waits for a release and asks the menu manager to close. CloseRoutine then plays the
 * fade backwards and gives the content back. The floor window only fills its two labels while it
 * is being prepared.
 */
#include "Game/Screens/Windows/SmallWindows.h"

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Screens/Windows/ScrollListMenu.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Touch.h"

namespace Game
{
void PointerPopupMenu::Close()
{
    // A release while the manager is busy is dropped, not remembered: the popup stays until the
    // next one.
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(false);
}

OrvanEngine::Enumerator PointerPopupMenu::PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // Without an Area the content goes under ContentRoot, and OpenRoutine then leaves its position
    // alone.
    LoadContent(option, parameters, Area ? OrvanEngine::Ref<OrvanEngine::Transform>(Area.Get()) : ContentRoot);
    return FinishedRoutine();
}

OrvanEngine::Enumerator PointerPopupMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel();
    if (PanelGroup)
    {
        PanelGroup->get_gameObject()->SetActive(true);
        const bool accepts = !m_Content || m_Content->QueryFlag7();
        PanelGroup->set_interactable(accepts);
        PanelGroup->set_blocksRaycasts(accepts);
    }
    // A close can leave the panel at the small start scale. Full size is restored before the world
    // position is set below, and the start scale is applied only after that.
    if (panel)
        panel->set_localScale(OrvanEngine::Vector3(1, 1, 1));
    const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = m_Content ? m_Content->get_RectTransform() : nullptr;
    Ui::InputController* input = Ui::ServiceRegistry::get_Input();
    const OrvanEngine::Ref<OrvanEngine::RectTransform> anchor = input ? input->GetUiObjectUnderPointer() : nullptr;
    // This puts the content on the anchor itself; the step to its side is taken further down,
    // starting from this position.
    if (rect && anchor && Area)
        rect->set_position(MenuWorldPointIn(Area, MenuScreenPoint(anchor)));
    else if (!anchor)
        Log(kNoAnchorWarning);
    constexpr float start = UiConstants::popupStartScale;
    if (panel)
    {
        // The scale tween runs alongside the fade below, and both take popupOpenDuration.
        panel->set_localScale(OrvanEngine::Vector3(start, start, start));
        if (m_Tweens)
            m_Tweens->EnqueueScale(panel, OrvanEngine::Vector3(1, 1, 1), UiConstants::popupOpenDuration, UiConstants::slideInEasing);
    }
    // Anchored positions and sizes are local values, so the panel's start scale does not disturb
    // them. Without an anchor this still runs, from the position the content already has.
    if (rect && Area)
    {
        const OrvanEngine::Rect area = Area->get_rect();
        // Half the content's height plus this class's own gap of 100, not the 30 of
        // ScrollListMenu: a content 400 high gives 200 + 100 = 300.
        const float gap = rect->get_rect().get_height() * 0.5f + kAnchorGap;
        rect->set_anchoredPosition(
            ScrollListMenu::PlaceBeside(rect->get_anchoredPosition(), gap, rect->get_sizeDelta() * 0.5f, OrvanEngine::Vector2(area.get_width(), area.get_height())));
    }
    CountdownTimer timer(UiConstants::popupOpenDuration);
    while (!timer.get_IsFinished())
    {
        if (PanelGroup)
            PanelGroup->set_alpha(timer.get_Progress());
        timer.Tick(ScreenFrameTime());
        co_yield nullptr;
    }
    // The loop sets the alpha before it ticks, so the tick that finishes the timer is never drawn
    // there; this is the last step to full.
    if (PanelGroup)
        PanelGroup->set_alpha(1.0f);
}

OrvanEngine::Enumerator PointerPopupMenu::CloseRoutine(bool instant)
{
    // An instant close skips only the animation; the clean-up below runs either way.
    if (!instant)
    {
        constexpr float start = UiConstants::popupStartScale;
        if (const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel(); panel && m_Tweens)
            m_Tweens->EnqueueScale(panel, OrvanEngine::Vector3(start, start, start), UiConstants::popupCloseDuration, UiConstants::popupCloseEasing);
        CountdownTimer timer(UiConstants::popupCloseDuration);
        while (!timer.get_IsFinished())
        {
            if (PanelGroup)
                PanelGroup->set_alpha(1.0f - timer.get_Progress());
            timer.Tick(ScreenFrameTime());
            co_yield nullptr;
        }
    }
    if (m_Tweens)
        m_Tweens->Clear();
    if (PanelGroup)
    {
        PanelGroup->get_gameObject()->SetActive(false);
        // Reset after the group is switched off, so the faded panel does not flash back into view.
        PanelGroup->set_alpha(1.0f);
    }
    ReturnContent(get_transform());
    m_Content = nullptr;
}

void PointerPopupMenu::OnUpdate(float)
{
    Ui::InputController* input = Ui::ServiceRegistry::get_Input();
    // Without an input controller releases are still read; only a disabled one stops them.
    if (input && !input->get_InputEnabled())
        return;
    // The touch count is tested first because GetTouch(0) needs a touch to exist.
    const bool released = OrvanEngine::Input::GetMouseButtonUp(0) ||
                          (OrvanEngine::Input::get_touchCount() > 0 && OrvanEngine::Input::GetTouch(0).get_phase() == OrvanEngine::TouchPhase::Ended);
    if (released)
        Close();
}

void FloorInfoMenu::LogMessage() { Log(kLogMessage); }

OrvanEngine::Enumerator FloorInfoMenu::PrepareRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    IGameModel* game = ServiceRegistry::get_Game();
    const FloorState* floor = game ? game->get_CurrentFloor() : nullptr;
    // Without a game or a current floor the label reads "Floor 0".
    if (FloorLabel)
        FloorLabel->set_text(OrvanEngine::String::New(kFloorPrefix + std::to_string(floor ? floor->floorNumber : 0)));
    if (NoteLabel)
        NoteLabel->set_text(OrvanEngine::String::New(kNote));
    return FinishedRoutine();
}
} // namespace Game
