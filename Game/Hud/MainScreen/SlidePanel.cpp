/*
 * Turns a sideways pan into the place of window 33's panel and the pan of the scene camera. The
 * first movement of a gesture may start a drag through TryStart; after that the pan events and the
 * per-frame Update both feed Follow, which works out the place from where the drag began. Release,
 * reached from the pan's end or from an Update that finds no finger, either settles the menu open
 * or closes it. m_Dragging gates this whole path, so the code that ends a drag clears it before
 * calling the menu.
 */
#include "Game/Hud/MainScreen/SlidePanel.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Generic/GameObjectUtil.h"
#include "Game/Hud/MainScreen/SideMenuScreen.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Gestures/Recognizers.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Presentation/SceneViews/SceneViewManager.h"
#include "Game/Screens/Widgets/InputController.h"
#include "ScriptApi/Screen.h"

namespace Game
{
namespace
{
void SlideLog(const std::string& text) { Log(std::string(SlidePanel::kLogPrefix) + text); }

OrvanEngine::Ref<SideMenuScreen> SlideScreen()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return manager ? manager->GetMenu(SlidePanel::kMenuId).As<SideMenuScreen>() : nullptr;
}

// The scene camera panned by the share the menu is open, as it is for an open menu.
void SlideCamera(float progress)
{
    SceneViewManager* views = SceneViewManager::Current();
    const OrvanEngine::Ref<SceneCamera> camera = views ? views->get_SceneCamera() : nullptr;
    if (!camera || !camera->get_Rig())
        return;
    // Built from the base offset and not from the current one, so repeated calls do not add up. A
    // progress of 0 gives the base offset back; 0.5 shifts it by 0.5 * 2 = 1 unit along the rig's
    // own x axis.
    camera->set_TargetOffset(camera->get_BaseOffset() - camera->get_Rig()->get_rotation() * OrvanEngine::Vector3(progress * SlidePanel::kCameraOffset, 0, 0));
}

std::string SlideNumber(float value)
{
    char text[32];
    // Rounds to a whole number, so 12.7 reads 13. The largest floats have 39 digits; snprintf cuts
    // them to the 31 characters that fit.
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return text;
}
} // namespace

// The cast gives null for an empty registry entry and for one that holds another type, so callers
// test a single result.
SlidePanel* SlidePanel::Current() { return dynamic_cast<SlidePanel*>(Ui::ServiceRegistry::GetObject(Ui::UiService::SecondSlidePanel).Get()); }

bool SlidePanel::IsDraggingNow()
{
    const SlidePanel* panel = Current();
    return panel && panel->get_IsDragging();
}

OrvanEngine::Ref<OrvanEngine::MonoBehaviour> SlidePanel::Create(const OrvanEngine::Ref<OrvanEngine::Transform>& parent)
{
    return GameObjectUtil::CreatePersistentChild<SlidePanel>(parent);
}

bool SlidePanel::StartsOnLeft(float x, float screenWidth)
{
    if (!std::isfinite(x) || !std::isfinite(screenWidth) || screenWidth <= 0.0f)
        return false;
    // The middle counts as left: 540 of 1080 gives 0.5. A point beyond the left edge, such as -20,
    // is clamped to 0 and counts as left as well.
    return std::clamp(x / screenWidth, 0.0f, 1.0f) <= 0.5f;
}

float SlidePanel::FollowX(float grabX, float dxPixels, float localPerPixel, float hiddenX)
{
    // std::clamp needs its low bound not above its high one, so a positive hidden place is cut to
    // 0 here.
    const float low = std::min(hiddenX, 0.0f);
    // With the panel grabbed at -400 and 2 local units to a pixel, a finger 150 pixels to the
    // right gives -100; 300 pixels would give 200, which is held at 0.
    const float x = grabX + dxPixels * localPerPixel;
    // A point that is not a number leaves the panel where it was grabbed.
    return std::clamp(std::isfinite(x) ? x : grabX, low, 0.0f);
}

float SlidePanel::Progress(float x, float hiddenX)
{
    // Written as a negated comparison so that a hidden place that is not a number fails too. A
    // hidden place of 0 would otherwise be a division by zero.
    if (!(hiddenX < 0.0f) || !std::isfinite(x))
        return 0.0f;
    // For a hidden place of -400, a panel at -100 is 300 / 400 = 0.75 open.
    return std::clamp((x - hiddenX) / -hiddenX, 0.0f, 1.0f);
}

void SlidePanel::OnEnable()
{
    // OnDisable builds these same bindings again to take them off, so a handler added here needs
    // its match there.
    const OrvanEngine::Ref<SlidePanel> self = OrvanEngine::RefTo(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->add_FloorEntered(GameEvent001Handler::Bind<&SlidePanel::OnFloorEntered>(self));
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
    {
        ui->add_PanRecognised(UiEvent019Handler::Bind<&SlidePanel::OnPanMoved>(self));
        ui->add_PanEnded(UiEvent020Handler::Bind<&SlidePanel::OnPanEnded>(self));
        ui->add_MenuChanged(UiEventHandler::Bind<&SlidePanel::OnMenuClosed>(self));
    }
}

void SlidePanel::OnDisable()
{
    const OrvanEngine::Ref<SlidePanel> self = OrvanEngine::RefTo(this);
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_FloorEntered(GameEvent001Handler::Bind<&SlidePanel::OnFloorEntered>(self));
    if (IUiEvents* ui = Ui::ServiceRegistry::get_Events())
    {
        ui->remove_PanRecognised(UiEvent019Handler::Bind<&SlidePanel::OnPanMoved>(self));
        ui->remove_PanEnded(UiEvent020Handler::Bind<&SlidePanel::OnPanEnded>(self));
        ui->remove_MenuChanged(UiEventHandler::Bind<&SlidePanel::OnMenuClosed>(self));
    }
    m_Dragging = false;
    // Without this reset, a gesture cut off by the disabling would leave its count behind, and the
    // next first movement could not start a drag.
    m_Moves = 0;
}

// The screen half is judged by the finger's present x, but travel is measured from startX, so the
// distance covered before the pan was recognised also moves the panel.
bool SlidePanel::TryStart(float x, float startX)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    const OrvanEngine::Ref<SideMenuScreen> screen = SlideScreen();
    if (!manager || !screen)
        return false;
    // Brought in only from the field; an open one is grabbed wherever the finger is on it.
    if (SideMenuScreen::CanSlideIn())
    {
        if (!Ui::InputController::IsPointerOverPlayfield())
            return false;
        if (!StartsOnLeft(x, static_cast<float>(OrvanEngine::Screen::get_width())))
            return false;
        // Set before OpenMenu, so code that runs during the opening already finds IsDraggingNow
        // true.
        m_Dragging = true;
        m_GrabX = screen->get_HiddenX();
        SlideLog("a drag from the left half at x " + SlideNumber(x) + " brings in window 33");
        manager->OpenMenu(kMenuId, 0, nullptr, false, true, 0.0f);
    }
    else if (!manager->get_IsBusy() && manager->GetTopMenuId() == kMenuId)
    {
        m_Dragging = true;
        // Taken from where the panel is now, not from the open place, so a panel grabbed partway
        // does not jump.
        m_GrabX = screen->get_PanelX();
        SlideLog("window 33 grabbed at x " + SlideNumber(x));
    }
    else
        return false;
    m_StartX = startX;
    // Forgets the place of the previous drag; otherwise the first Follow could take the panel for
    // already placed and skip it.
    m_Placed = false;
    m_LastX = x;
    // A finger that does not move again leaves this at 0, which ClosesOnRelease treats as staying
    // open.
    m_LastDelta = 0.0f;
    return true;
}

void SlidePanel::Follow(float x)
{
    const OrvanEngine::Ref<SideMenuScreen> screen = SlideScreen();
    if (!screen)
        return;
    const float hidden = screen->get_HiddenX();
    // Worked out from the start of the drag and not step by step, so missed moves cost nothing.
    // The check below also compares the panel's real x, so a panel that something else has moved
    // is placed again.
    const float panelX = FollowX(m_GrabX, x - m_StartX, screen->get_LocalPerPixel(), hidden);
    // The pan's move and the frame's read both land here; a place already taken is not set again.
    if (m_Placed && panelX == m_PlacedX && screen->get_PanelX() == panelX)
        return;
    m_Placed = true;
    m_PlacedX = panelX;
    screen->PlacePanel(panelX);
    SlideCamera(Progress(panelX, hidden));
}

void SlidePanel::OnPanMoved(PanRecognizer* pan)
{
    if (!pan)
        return;
    const float x = pan->TouchLocation().x;
    if (!m_Dragging)
    {
        // Only a gesture's first movement may start a drag.
        if (m_Moves++ == 0 && TryStart(x, pan->StartTouchLocation().x))
            Follow(x);
        return;
    }
    // Counting goes on during a drag. When a floor change or a menu change ends the drag with the
    // finger still down, the count is above 0 and the same gesture cannot start another one.
    ++m_Moves;
    // The event and Update often see the same point. After a move from 300 to 290 the second read
    // finds no change, and the -10 that decides the release is kept instead of becoming 0.
    if (x != m_LastX)
        m_LastDelta = x - m_LastX;
    m_LastX = x;
    Follow(x);
}

void SlidePanel::OnPanEnded(PanRecognizer* pan)
{
    // Reset before the drag test, because a gesture that started no drag must also free the next
    // one to try.
    m_Moves = 0;
    if (!m_Dragging)
        return;
    Release(pan ? pan->deltaTranslation.x : m_LastDelta);
}

void SlidePanel::Update()
{
    if (!m_Dragging)
        return;
    // The finger as the pan tracks it, whether or not its moves reached the hub.
    Ui::InputController* input = Ui::ServiceRegistry::get_Input();
    const std::shared_ptr<PanRecognizer> pan = input ? input->get_Pan() : nullptr;
    const bool held = pan && !pan->get_TrackedTouches().empty() &&
                      (pan->get_State() == GestureState::Began || pan->get_State() == GestureState::Changed);
    if (!held)
    {
        // An end event that arrives after this finds m_Dragging false and only resets the count
        // again, so a release is handled once.
        m_Moves = 0;
        Release(m_LastDelta);
        return;
    }
    const float x = pan->TouchLocation().x;
    if (x != m_LastX)
        m_LastDelta = x - m_LastX;
    m_LastX = x;
    Follow(x);
}

// Leaves m_Moves alone; the callers that know the finger is up reset it themselves.
void SlidePanel::EndDrag()
{
    m_Dragging = false;
    m_Placed = false;
}

void SlidePanel::Release(float lastDeltaX)
{
    // Ended before the menu is touched, so a menu change raised by the CloseMenu below finds no
    // drag in OnMenuClosed and does not settle the panel open.
    EndDrag();
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    const OrvanEngine::Ref<SideMenuScreen> screen = SlideScreen();
    if (!manager || !screen)
        return;
    if (!ClosesOnRelease(lastDeltaX))
    {
        SlideLog("released, window 33 settles open");
        screen->SettleOpen();
        SlideCamera(1.0f);
        return;
    }
    // A busy manager leaves a closing drag where the finger left it.
    if (manager->get_IsBusy() || manager->GetTopMenuId() != kMenuId)
    {
        SlideLog("released toward the edge while window 33 cannot close");
        return;
    }
    SlideLog("released toward the edge, window 33 closes");
    // Set ahead of CloseMenu so that code run by the close can already read it. It stays set until
    // set_ClosedByDrag changes it.
    m_ClosedByDrag = true;
    manager->CloseMenu(true);
}

void SlidePanel::OnMenuClosed(AnyObject closed, AnyObject)
{
    auto* menu = dynamic_cast<CanvasMenuBase*>(closed);
    // A window destroyed meanwhile is no longer the menu.
    if (!m_Dragging || !menu || OrvanEngine::Ref<CanvasMenuBase>(menu) == nullptr || menu->MenuId() != kMenuId)
        return;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    EndDrag();
    // Still open (another window went): it settles open; gone: its close put it away.
    if (manager && manager->IsMenuOpen(kMenuId))
        if (const OrvanEngine::Ref<SideMenuScreen> screen = SlideScreen())
            screen->SettleOpen();
}

// Entering a floor ends the drag whatever the finger does, and closes the menu if it is on top and
// the manager is free. Unlike a release toward the edge, this leaves m_ClosedByDrag as it was.
void SlidePanel::OnFloorEntered(FloorState*)
{
    if (!m_Dragging)
        return;
    EndDrag();
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy() && manager->GetTopMenuId() == kMenuId)
        manager->CloseMenu(true);
}
} // namespace Game
