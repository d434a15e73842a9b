/*
 * Hosts one content in a window, beside an anchor object if one is given, and closes when a press
 * ends outside that content. PrepareRoutine stores the anchor and the content parameters and loads
 * the content; OpenRoutine scales, fades and places it; CloseRoutine undoes this and gives the
 * content back. While the window is up, OnUpdate follows the pointer and passes the end of a press
 * to OnRelease. The free functions convert between object positions and screen points, and
 * ClampInside and PlaceBeside work on their arguments alone.
 */
#include "Game/Screens/Windows/ScrollListMenu.h"

#include <algorithm>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Screens/Widgets/CanvasFader.h"
#include "Game/Screens/Widgets/InputController.h"
#include "Game/Utilities/CountdownTimer.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Touch.h"
#include "UILibrary/EventSystem/EventData.h"
#include "UILibrary/EventSystem/EventSystem.h"
#include "UILibrary/Graphics/Image.h"

namespace Game
{
namespace
{
// The camera that maps the object's canvas to the screen: none for an overlay canvas,
// which draws in screen pixels (every menu's canvas is one), else the canvas's own
// camera, else the menu camera.
OrvanEngine::Ref<OrvanEngine::Camera> ScreenCameraOf(const OrvanEngine::Ref<OrvanEngine::Transform>& object)
{
    // A null object, or one outside any canvas, leaves root empty and falls through to the menu
    // camera.
    const OrvanEngine::Ref<OrvanEngine::Canvas> canvas = object ? object->GetComponentInParent<OrvanEngine::Canvas>() : nullptr;
    const OrvanEngine::Ref<OrvanEngine::Canvas> root = canvas ? canvas->get_rootCanvas() : nullptr;
    if (root && root->get_renderMode() == OrvanEngine::RenderMode::ScreenSpaceOverlay)
        return nullptr;
    if (root && root->get_worldCamera())
        return root->get_worldCamera();
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return manager ? manager->get_UiCamera() : nullptr;
}
} // namespace

OrvanEngine::Vector2 MenuScreenPoint(const OrvanEngine::Ref<OrvanEngine::Transform>& object)
{
    return OrvanEngine::RectTransformUtility::WorldToScreenPoint(ScreenCameraOf(object), Deref(object).get_position());
}

OrvanEngine::Vector3 MenuWorldPointIn(const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect, OrvanEngine::Vector2 screenPoint)
{
    // If the conversion leaves world unwritten, the caller gets the screen point itself back, with
    // z 0.
    OrvanEngine::Vector3 world(screenPoint.x, screenPoint.y, 0);
    OrvanEngine::RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, screenPoint, ScreenCameraOf(rect), world);
    return world;
}

bool PointerHitsObject(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, OrvanEngine::Vector2 screenPoint)
{
    const OrvanEngine::Ref<OrvanEngine::UI::EventSystem> events = OrvanEngine::UI::EventSystem::get_current();
    if (!events || !object)
        return false;
    OrvanEngine::Ref<OrvanEngine::UI::PointerEventData> data = OrvanEngine::New<OrvanEngine::UI::PointerEventData>(events);
    data->position = screenPoint;
    std::vector<OrvanEngine::UI::RaycastResult> hits;
    events->RaycastAll(data, hits);
    const OrvanEngine::Ref<OrvanEngine::Transform> root = object->get_transform();
    // Walks up from each hit, so a hit on a nested child counts as a hit on the object. The whole
    // list is searched, not just the first entry, so something drawn in front of the object does
    // not hide it from this test.
    for (const OrvanEngine::UI::RaycastResult& hit : hits)
        if (hit.m_GameObject)
            for (OrvanEngine::Ref<OrvanEngine::Transform> t = hit.m_GameObject->get_transform(); t; t = t->get_parent())
                if (t == root)
                    return true;
    return false;
}

void ScrollListMenu::Close()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && !manager->get_IsBusy())
        manager->CloseMenu(false);
}

OrvanEngine::Vector2 ScrollListMenu::ClampInside(OrvanEngine::Vector2 anchored, OrvanEngine::Vector2 half, OrvanEngine::Vector2 area)
{
    // When the content is larger than the area less its margins, lo exceeds hi and hi wins;
    // std::clamp would be undefined for such bounds.
    auto clamp = [](float v, float lo, float hi) { return std::min(std::max(v, lo), hi); };
    // Keeps the content's edges a margin away from the area's edges, measured from the area's
    // centre. With an area 1000 wide and a half width of 100, x stays between -400 plus the margin
    // and 400 minus the margin.
    return OrvanEngine::Vector2(clamp(anchored.x, half.x + kHorizontalMargin - area.x / 2, area.x / 2 - kHorizontalMargin - half.x),
                                clamp(anchored.y, half.y + kVerticalMargin - area.y / 2, area.y / 2 - kVerticalMargin - half.y));
}

OrvanEngine::Vector2 ScrollListMenu::PlaceBeside(OrvanEngine::Vector2 anchored, float gap, OrvanEngine::Vector2 half, OrvanEngine::Vector2 area)
{
    // An anchor more than a quarter of the area's height above the centre gets its popup below it,
    // any other above it. With a height of 800 the limit is 200: y 300 with gap 50 gives 250, and
    // y 200, not being over the limit, also gives 250.
    const OrvanEngine::Vector2 placed = anchored.y > area.y * 0.25f ? OrvanEngine::Vector2(anchored.x, anchored.y - gap) : OrvanEngine::Vector2(anchored.x, anchored.y + gap);
    return ClampInside(placed, half, area);
}

void ScrollListMenu::AlignToAnchor(const OrvanEngine::Ref<OrvanEngine::Transform>& panel, OrvanEngine::Vector3 offset)
{
    if (!m_CenterOn || !panel)
        return;
    // Goes through screen space because the anchor and this window may be drawn by different
    // cameras, so their world positions need not match on screen.
    panel->set_position(MenuWorldPointIn(get_RectTransform(), MenuScreenPoint(m_CenterOn)));
    const OrvanEngine::Vector3 local = panel->get_localPosition();
    // Only x follows the anchor; y and z come from the offset, whose own x is not used.
    panel->set_localPosition(OrvanEngine::Vector3(local.x, offset.y, offset.z));
}

OrvanEngine::Enumerator ScrollListMenu::PrepareRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // Without parameters: no anchor and no content parameters.
    m_CenterOn = nullptr;
    m_ContentParams = nullptr;
    if (parameters)
    {
        auto* boxed = dynamic_cast<InputParameters*>(parameters.Get());
        if (!boxed)
            ThrowInvalidCast("Specified cast is not valid.");
        m_CenterOn = boxed->CenterOnTm;
        m_ContentParams = boxed->ContentParams;
    }
    // Gives OnUpdate a fresh starting point, so a position left from an earlier opening is not
    // taken for a move.
    if (m_CenterOn)
        m_LastAnchorPosition = m_CenterOn->get_position();
    SetCloseButtonVisible(true);
    LoadContent(option, m_ContentParams, ContentRoot);
    // A content that draws its own backdrop is a small popup beside its anchor: the window's panel
    // stays undrawn so the screen under the popup shows around it through the dim.
    if (const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel())
        if (const OrvanEngine::Ref<OrvanEngine::UI::Image> backdrop = panel->get_gameObject()->GetComponent<OrvanEngine::UI::Image>())
            backdrop->set_enabled(!(m_Content && m_Content->get_gameObject()->GetComponent<OrvanEngine::UI::Image>()));
    // With no co_yield in it, this is an ordinary function: the loading, and a cast error too,
    // happen at the call and not when the routine is stepped.
    return FinishedRoutine();
}

OrvanEngine::Enumerator ScrollListMenu::OpenRoutine(int32_t, OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    // Forgets a press seen during an earlier showing, which would otherwise let the release of the
    // opening tap close the window.
    m_PressSeen = false;
    const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel();
    constexpr float start = UiConstants::listStartScale;
    if (panel)
        panel->set_localScale(OrvanEngine::Vector3(start, start, start));
    if (PanelGroup)
    {
        PanelGroup->set_alpha(0.0f);
        // The content decides whether the group takes input, and without a content it does. This
        // holds from the first frame, while the group is still transparent.
        const bool accepts = !m_Content || m_Content->QueryFlag7();
        PanelGroup->set_interactable(accepts);
        PanelGroup->set_blocksRaycasts(accepts);
    }
    if (panel && m_Tweens)
        m_Tweens->EnqueueScale(panel, OrvanEngine::Vector3(1, 1, 1), UiConstants::listOpenDuration, UiConstants::slideInEasing);
    // Gives up one frame before placing, so layout done in that frame is already in the rect and
    // size read below.
    co_yield nullptr;
    if (m_Content)
    {
        const OrvanEngine::Ref<OrvanEngine::RectTransform>& rect = m_Content->get_RectTransform();
        auto* root = dynamic_cast<OrvanEngine::RectTransform*>(ContentRoot.Get());
        if (rect && m_CenterOn && root)
        {
            const OrvanEngine::Ref<OrvanEngine::RectTransform> rootRef = OrvanEngine::RefTo(root);
            // Puts the content on the anchor first; the anchored position read back from that spot
            // is what PlaceBeside then shifts and clamps.
            rect->set_position(MenuWorldPointIn(rootRef, MenuScreenPoint(m_CenterOn)));
            auto* anchorRect = dynamic_cast<OrvanEngine::RectTransform*>(m_CenterOn.Get());
            // Half the anchor's height plus the fixed gap: an anchor 80 high gives 40 +
            // kAnchorGap. An anchor without a RectTransform counts as having no height.
            const float gap = (anchorRect ? anchorRect->get_rect().get_height() * 0.5f : 0.0f) + kAnchorGap;
            const OrvanEngine::Rect area = root->get_rect();
            rect->set_anchoredPosition(PlaceBeside(rect->get_anchoredPosition(), gap, rect->get_sizeDelta() * 0.5f,
                                                   OrvanEngine::Vector2(area.get_width(), area.get_height())));
        }
        else if (rect)
            rect->set_anchoredPosition3D(OrvanEngine::Vector3(0, 0, 0));
    }
    if (Dim)
        Dim->FadeTo(0, UiConstants::listOpenDuration, UiConstants::listDimAlpha);
    CountdownTimer timer(UiConstants::listOpenDuration);
    while (!timer.get_IsFinished())
    {
        if (PanelGroup)
            PanelGroup->set_alpha(timer.get_Progress());
        timer.Tick(ScreenFrameTime());
        co_yield nullptr;
    }
    // The loop writes alpha before it ticks, so the finished progress is not written there and the
    // full value is set here.
    if (PanelGroup)
        PanelGroup->set_alpha(1.0f);
    // The dim fades on its own clock and may end later than the panel; the content's own opening
    // waits for both.
    while (Dim && Dim->get_IsFading())
        co_yield nullptr;
    if (m_Content)
        GAME_RUN_TO_END(m_Content->OpenRoutine(m_ContentParams));
}

OrvanEngine::Enumerator ScrollListMenu::CloseRoutine(bool instant)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel();
    if (!instant)
    {
        constexpr float start = UiConstants::listStartScale;
        if (panel && m_Tweens)
            m_Tweens->EnqueueScale(panel, OrvanEngine::Vector3(start, start, start), UiConstants::listCloseDuration, UiConstants::listCloseEasing);
        if (Dim)
            Dim->FadeOut(0, UiConstants::listCloseDuration);
        CountdownTimer timer(UiConstants::listCloseDuration);
        while (!timer.get_IsFinished())
        {
            if (PanelGroup)
                PanelGroup->set_alpha(1.0f - timer.get_Progress());
            timer.Tick(ScreenFrameTime());
            co_yield nullptr;
        }
        while (Dim && Dim->get_IsFading())
            co_yield nullptr;
    }
    else if (Dim)
        Dim->SetHidden(true);
    // Both kinds of close meet here. Tweens are dropped before the scale is set, or one still
    // running could write over the zero.
    if (m_Tweens)
        m_Tweens->Clear();
    // The fade loop may stop short of alpha 0, and it is the zero scale that takes the panel off
    // the screen. It also keeps OnUpdate idle, which goes on only at scale 1.
    if (panel)
        panel->set_localScale(OrvanEngine::Vector3(0, 0, 0));
    ReturnContent(get_transform());
    // Dropped after the return, so later calls do not reach a content this window has given back.
    m_Content = nullptr;
}

void ScrollListMenu::OnUpdate(float)
{
    // Presses and releases are ignored until the panel is at full scale, and again once the
    // closing tween shrinks it.
    const OrvanEngine::Ref<OrvanEngine::Transform> panel = get_Panel();
    if (panel && panel->get_localScale() != OrvanEngine::Vector3(1, 1, 1))
        return;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (manager && manager->get_IsBusy())
        return;
    Ui::InputController* input = Ui::ServiceRegistry::get_Input();
    // Without an input controller, input counts as enabled.
    if (input && !input->get_InputEnabled())
        return;
    const bool touching = OrvanEngine::Input::get_touchCount() > 0;
    if (m_CenterOn)
    {
        const bool pressed = OrvanEngine::Input::GetMouseButton(0) || touching;
        const OrvanEngine::Vector3 now = m_CenterOn->get_position();
        // An anchor that moves under a held press, as when its list is dragged, would leave the
        // popup behind, so popup and dim are hidden at once. The window itself stays open until a
        // release closes it.
        if (pressed && now != m_LastAnchorPosition)
        {
            if (Dim)
                Dim->SetHidden(true);
            if (m_Content)
                m_Content->get_gameObject()->SetActive(false);
        }
        // Stored with or without a press, so a move made while nothing is held does not hide the
        // popup at the next press.
        m_LastAnchorPosition = now;
    }
    // Only a press begun while the window is up closes it: the release of the tap that opened it does not.
    if (OrvanEngine::Input::GetMouseButtonDown(0) || (touching && OrvanEngine::Input::GetTouch(0).get_phase() == OrvanEngine::TouchPhase::Began))
        m_PressSeen = true;
    // GetTouch(0) is read only when there is a touch, and only the first touch can end the press.
    const bool released = OrvanEngine::Input::GetMouseButtonUp(0) || (touching && OrvanEngine::Input::GetTouch(0).get_phase() == OrvanEngine::TouchPhase::Ended);
    if (!released || !m_PressSeen)
        return;
    OrvanEngine::Vector2 point;
    if (input)
        point = input->GetPointerPosition();
    else
    {
        const OrvanEngine::Vector3 mouse = OrvanEngine::Input::get_mousePosition();
        point = touching ? OrvanEngine::Input::GetTouch(0).get_position() : OrvanEngine::Vector2(mouse.x, mouse.y);
    }
    OnRelease(point);
}

void ScrollListMenu::OnRelease(OrvanEngine::Vector2 screenPoint)
{
    // Without an event system the hit test finds nothing, so a release on the content would look
    // like one outside and close the window.
    if (!OrvanEngine::UI::EventSystem::get_current())
        return;
    // A hidden content counts as outside.
    if (m_Content && m_Content->get_gameObject()->get_activeInHierarchy() && PointerHitsObject(m_Content->get_gameObject(), screenPoint))
        return;
    Close();
}
} // namespace Game
