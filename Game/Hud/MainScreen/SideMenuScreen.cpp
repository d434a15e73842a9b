#include "Game/Hud/MainScreen/SideMenuScreen.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/UiStyle.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Hud/Hud/HudController.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
void SideMenuLog(const std::string& text) { Log(std::string(SideMenuScreen::kLogPrefix) + text); }

std::string SideMenuEntryName(int32_t windowId, int32_t contentId)
{
    return windowId == SideMenuScreen::kFeatureWindow ? "content " + std::to_string(contentId) : "window " + std::to_string(windowId);
}
} // namespace

void SideMenuButton::Awake()
{
    if (Button)
        Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &SideMenuButton::OnClicked));
}

void SideMenuButton::OnClicked()
{
    if (!m_Enabled)
        return;
    SideMenuLog("opening " + SideMenuEntryName(WindowId, ContentId));
    SideMenuScreen::Open(WindowId, ContentId);
}

void SideMenuButton::Show(bool enabled, bool odd)
{
    m_Enabled = enabled;
    if (Label && LabelKey)
        Label->set_text(OrvanEngine::String::New(ToUpperInvariant(LocalizedText::Get(OrvanEngine::ToUTF8(LabelKey)))));
    if (Button)
        Button->set_interactable(enabled);
    if (Stripe)
        Stripe->set_color(odd ? UiStyle::OddRowColor : UiStyle::EvenRowColor);
    if (Face)
    {
        if (!m_FaceColourKept)
        {
            m_FaceColour = Face->get_color();
            m_FaceColourKept = true;
        }
        const float t = enabled ? 1.0f : SideMenuScreen::kGreyFactor;
        Face->set_color(OrvanEngine::Color(m_FaceColour.r * t, m_FaceColour.g * t, m_FaceColour.b * t, m_FaceColour.a));
    }
}

float SideMenuScreen::EaseOut(float t)
{
    const float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
    return 1.0f - u * u * u;
}

float SideMenuScreen::EaseIn(float t)
{
    const float c = std::clamp(t, 0.0f, 1.0f);
    return c * c * c;
}

bool SideMenuScreen::IsAvailable(int32_t windowId, int32_t contentId)
{
    if (windowId == kShopWindow)
    {
        IGameModel* model = ServiceRegistry::get_Game();
        const Player* player = model ? model->get_Player() : nullptr;
        return model && model->get_CurrentFloor() && player && player->level >= Hud::HudController::kShopUnlockLevel;
    }
    if (windowId != kFeatureWindow || contentId <= 0)
        return false;
    // A content still standing in for its screen leads nowhere yet.
    const OrvanEngine::Ref<MenuDirectory>& directory = Ui::ServiceRegistry::get_MenuDirectory();
    const OrvanEngine::Ref<OrvanEngine::GameObject> content = directory && directory->HasContent(contentId) ? directory->GetPrefab(contentId) : nullptr;
    return content && content->GetComponent<MenuBase>() && !content->GetComponent<StubContent>();
}

void SideMenuScreen::Open(int32_t windowId, int32_t contentId)
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy())
        return;
    if (windowId == kShopWindow)
        manager->CloseAllAndOpenMenu(kShopWindow);
    else
        manager->OpenMenu(windowId, contentId, nullptr, false, true, 0.0f);
}

bool SideMenuScreen::CanSlideIn()
{
    IGameModel* model = ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || floor->phase == 10 || FloorState::IsStandardFloor(*floor))
        return false;
    const auto* hud = dynamic_cast<Hud::HudController*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).Get());
    if (!hud || !hud->get_IsShown())
        return false;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return manager && !manager->get_IsBusy() && manager->GetTopMenuId() == 0;
}

void SideMenuScreen::Refresh()
{
    const auto buttons = get_gameObject()->GetComponentsInChildren<SideMenuButton>(true);
    std::string open, greyed;
    for (int32_t i = 0; i < buttons.Length(); ++i)
    {
        const OrvanEngine::Ref<SideMenuButton> button = buttons[i];
        const bool available = IsAvailable(button->WindowId, button->ContentId);
        // Rows alternate from the first: A, B, A, ...
        button->Show(available, i % 2 == 1);
        std::string& list = available ? open : greyed;
        list += (list.empty() ? "" : ", ") + SideMenuEntryName(button->WindowId, button->ContentId);
    }
    SideMenuLog("open " + (open.empty() ? std::string("none") : open) + "; greyed " + (greyed.empty() ? std::string("none") : greyed));
}

float SideMenuScreen::HiddenX() const
{
    // The panel fully off the left edge: its right side at the screen's left.
    const OrvanEngine::Ref<OrvanEngine::RectTransform> root = get_gameObject()->GetComponent<OrvanEngine::RectTransform>();
    if (!root || !Panel)
        return 0.0f;
    const float width = root->get_rect().width;
    const float right = Panel->get_anchorMax().x;
    return std::isfinite(width) && width > 0 ? -width * right : 0.0f;
}

OrvanEngine::Enumerator SideMenuScreen::Slide(float from, float to, bool opening, float seconds)
{
    if (!Panel)
        co_return;
    const float y = Panel->get_anchoredPosition().y;
    float elapsed = 0.0f;
    while (seconds > 0.0f && elapsed < seconds)
    {
        const float t = elapsed / seconds;
        const float e = opening ? EaseOut(t) : EaseIn(t);
        Panel->set_anchoredPosition(OrvanEngine::Vector2(from + (to - from) * e, y));
        co_yield nullptr;
        const float dt = OrvanEngine::Time::get_unscaledDeltaTime();
        // A stalled clock still ends the slide.
        elapsed += std::isfinite(dt) && dt > 0.0f ? dt : seconds;
    }
    Panel->set_anchoredPosition(OrvanEngine::Vector2(to, y));
}

OrvanEngine::Enumerator SideMenuScreen::OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    Refresh();
    GAME_RUN_TO_END(StubWindow::OpenRoutine(option, parameters));
    GAME_RUN_TO_END(Slide(HiddenX(), 0.0f, true, kSlideSeconds));
}

OrvanEngine::Enumerator SideMenuScreen::CloseRoutine(bool immediate)
{
    GAME_RUN_TO_END(Slide(Panel ? Panel->get_anchoredPosition().x : 0.0f, HiddenX(), false, immediate ? 0.0f : kSlideSeconds));
    GAME_RUN_TO_END(StubWindow::CloseRoutine(immediate));
}

bool SideMenuEdgeDrag::Opens(float x0, float x1, float screenWidth)
{
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(screenWidth) || screenWidth <= 0)
        return false;
    return x1 - x0 >= kOpeningShare * screenWidth;
}

void SideMenuEdgeDrag::OnBeginDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>&) { m_Dragging = true; }

void SideMenuEdgeDrag::OnEndDrag(const OrvanEngine::Ref<OrvanEngine::UI::PointerEventData>& eventData)
{
    if (!m_Dragging || !eventData)
        return;
    m_Dragging = false;
    if (!Opens(eventData->pressPosition.x, eventData->position.x, static_cast<float>(OrvanEngine::Screen::get_width())))
        return;
    if (!SideMenuScreen::CanSlideIn())
    {
        SideMenuLog("a drag from the left edge, but the menu may not open now");
        return;
    }
    SideMenuLog("a drag from the left edge brings in window 33");
    Ui::ServiceRegistry::get_MenuManager()->OpenMenu(SideMenuScreen::kMenuId, 0, nullptr, false, true, 0.0f);
}
} // namespace Game
