/*
 * Runs the side menu: buttons that open features or the shop, a carousel of what the player holds,
 * and a panel that slides in while the HUD moves aside. OpenRoutine refreshes buttons and
 * carousel, brings the window up and slides the panel in; CloseRoutine moves it out before the
 * window closes. Every move ends in PlacePanel, which bounds the position and shifts the HUD with
 * it. A slide counter and SlidePanel's drag state make a running slide give way to a newer one or
 * to a finger.
 */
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
#include "Game/Hud/MainScreen/SlidePanel.h"
#include "Game/Menus/MenuDirectory.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Rewards/RewardCell.h"
#include "Game/Screens/Widgets/RewardCellCarousel.h"
#include "Game/Screens/Widgets/ScreenSounds.h"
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

// Tests m_Enabled as well as relying on the button's interactable state, so a call that comes
// another way opens nothing for a greyed feature.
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
        // The colour is kept on the first call only, since later calls would read one already
        // greyed: a channel of 0.8 greys to 0.36, and greying that again would give 0.162. Going
        // back to enabled restores 0.8.
        if (!m_FaceColourKept)
        {
            m_FaceColour = Face->get_color();
            m_FaceColourKept = true;
        }
        const float t = enabled ? 1.0f : SideMenuScreen::kGreyFactor;
        Face->set_color(OrvanEngine::Color(m_FaceColour.r * t, m_FaceColour.g * t, m_FaceColour.b * t, m_FaceColour.a));
    }
}

// Cubic, fast at first and slow at the end: halfway through the time it has covered 0.875 of the
// way, where EaseIn has covered 0.125.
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
    // The shop has no content prefab to look for, so it is judged by the game's state alone. Other
    // windows than the feature window are refused below, so a new screen of its own needs its own
    // case here.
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

// The shop replaces whatever is open, the side menu included, while a feature opens with the side
// menu left beneath it. Availability is not checked here; OnClicked does that through the state
// Show stored.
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
    // The cast gives null both for a missing HUD and for an object of another type, and either
    // refuses the drag.
    const auto* hud = dynamic_cast<Hud::HudController*>(Ui::ServiceRegistry::GetObject(Ui::UiService::Hud).Get());
    if (!hud || !hud->get_IsShown())
        return false;
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    return manager && !manager->get_IsBusy() && manager->GetTopMenuId() == 0;
}

// Availability is judged at this moment; the buttons keep the result until the next call, even if
// the floor or the player's level changes meanwhile.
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

// Fills the button list on the first call and searches it afterwards. A feature button answers to
// its content id and never to 9, the shop button to 34; with equal ids the first in the list wins.
// The button is returned even when greyed.
OrvanEngine::Ref<OrvanEngine::UI::Button> SideMenuScreen::GetActionButton(int32_t menu)
{
    if (m_Buttons.empty())
    {
        const auto found = get_gameObject()->GetComponentsInChildren<SideMenuButton>(true);
        for (int32_t i = 0; i < found.Length(); ++i)
            m_Buttons.push_back(found[i]);
    }
    for (const OrvanEngine::Ref<SideMenuButton>& button : m_Buttons)
        if (button && (button->WindowId == kFeatureWindow ? button->ContentId : button->WindowId) == menu)
            return button->Button;
    return nullptr;
}

void SideMenuScreen::FillCarousel()
{
    const OrvanEngine::Ref<RewardCellCarousel> carousel = get_gameObject()->GetComponentInChildren<RewardCellCarousel>(true);
    IGameModel* model = ServiceRegistry::get_Game();
    Player* player = model ? model->get_Player() : nullptr;
    if (!carousel || !player)
        return;
    // The sheet is asked for before the cells below name sprites from it.
    if (Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache(); cache && !cache->IsSheetLoaded(RewardIcons::kSheet))
        cache->LoadSheet(RewardIcons::kSheet);
    carousel->SetData(nullptr);
    // Experience has no currency icon of its own: it shows the level step's.
    const int32_t kinds[RewardCellCarousel::kCellCount] = {1, 2, 4, 6, 3};
    std::string shown;
    for (int32_t i = 0; i < RewardCellCarousel::kCellCount; ++i)
    {
        const OrvanEngine::Ref<RewardCell> cell = carousel->GetCell(i, 0);
        if (!cell)
            continue;
        ItemCellData data;
        data.Kind = kinds[i];
        // Kind 3 is experience. The kinds array is sized by kCellCount, so a larger count would
        // compile and leave the extra entries at 0.
        data.Icon = kinds[i] == 3 ? RewardSpriteRef{RewardIcons::kSheet, RewardIcons::kLevelStep} : RewardIcons::CurrencyIcon(kinds[i]);
        data.AmountText = MenuHelper::FormatNumber(player->GetCurrency(static_cast<CurrencyKind>(kinds[i])));
        // The log text is taken before the data is moved into the cell, which may leave its
        // strings empty.
        shown += (shown.empty() ? "" : ", ") + data.Icon.sprite + " " + data.AmountText;
        cell->SetData(std::move(data), nullptr);
    }
    carousel->StartRotation();
    SideMenuLog("the carousel holds " + shown);
}

// With a window 1000 units wide and a panel whose right anchor is at 0.6, the result is -600.
// Without usable measures it is 0, the open position, and PlacePanel then holds the panel there.
float SideMenuScreen::get_HiddenX() const
{
    // The panel fully off the left edge: its right side at the screen's left.
    const OrvanEngine::Ref<OrvanEngine::RectTransform> root = get_gameObject()->GetComponent<OrvanEngine::RectTransform>();
    if (!root || !Panel)
        return 0.0f;
    const float width = root->get_rect().width;
    const float right = Panel->get_anchorMax().x;
    return std::isfinite(width) && width > 0 ? -width * right : 0.0f;
}

float SideMenuScreen::get_PanelX() const { return Panel ? Panel->get_anchoredPosition().x : 0.0f; }

// Converts a finger's travel into panel travel: a window 1000 units wide on a 2000 pixel screen
// gives 0.5, so 40 pixels move 20 units. The fallback of 1 avoids dividing by zero.
float SideMenuScreen::get_LocalPerPixel() const
{
    const OrvanEngine::Ref<OrvanEngine::RectTransform> root = get_gameObject()->GetComponent<OrvanEngine::RectTransform>();
    const float pixels = static_cast<float>(OrvanEngine::Screen::get_width());
    const float width = root ? root->get_rect().width : 0.0f;
    return std::isfinite(width) && width > 0 && pixels > 0 ? width / pixels : 1.0f;
}

// The HUD's "Content" child is what moves; the controller's own object stays put, and PlacePanel
// measures its width.
OrvanEngine::Ref<OrvanEngine::RectTransform> SideMenuScreen::HudRoot()
{
    const OrvanEngine::Ref<Hud::HudController> hud = Hud::HudController::Current();
    const OrvanEngine::Ref<OrvanEngine::Transform> content = hud ? hud->get_transform()->Find("Content") : nullptr;
    return content ? content->get_gameObject()->GetComponent<OrvanEngine::RectTransform>() : nullptr;
}

void SideMenuScreen::PlacePanel(float x)
{
    if (!Panel)
        return;
    const float hidden = get_HiddenX();
    // A position that is not finite counts as hidden. The lower bound is never above 0, as
    // std::clamp requires. With hidden at -600, -700 becomes -600 and 50 becomes 0.
    x = std::clamp(std::isfinite(x) ? x : hidden, std::min(hidden, 0.0f), 0.0f);
    Panel->set_anchoredPosition(OrvanEngine::Vector2(x, Panel->get_anchoredPosition().y));
    // The HUD moves aside on screen as far as the panel is in.
    const OrvanEngine::Ref<OrvanEngine::RectTransform> hud = HudRoot();
    if (!hud)
        return;
    // The HUD's rest position is read once, before this screen first moves it. Read again later,
    // it would include the last shift, and the HUD would drift further with each placing.
    if (!m_HudRestKept)
    {
        m_HudRestX = hud->get_anchoredPosition().x;
        m_HudRestKept = true;
    }
    // Both in their canvases' units: the HUD's over the window's per screen pixel.
    const OrvanEngine::Ref<Hud::HudController> hudController = Hud::HudController::Current();
    const OrvanEngine::Ref<OrvanEngine::RectTransform> hudCanvas = hudController ? hudController->get_gameObject()->GetComponent<OrvanEngine::RectTransform>() : nullptr;
    const OrvanEngine::Ref<OrvanEngine::RectTransform> root = get_gameObject()->GetComponent<OrvanEngine::RectTransform>();
    const float ratio = hudCanvas && root && root->get_rect().width > 0 ? hudCanvas->get_rect().width / root->get_rect().width : 1.0f;
    // With hidden at -600, x at -150 and a HUD canvas 1.5 times as wide as the window, the shift
    // is 450 * 1.5 = 675. At the hidden position it is 0, so the HUD is back at rest.
    const float shift = (x - hidden) * (std::isfinite(ratio) && ratio > 0 ? ratio : 1.0f);
    hud->set_anchoredPosition(OrvanEngine::Vector2(m_HudRestX + shift, hud->get_anchoredPosition().y));
}

void SideMenuScreen::SettleOpen()
{
    // A window that never came up has nothing to settle.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    // Takes the full slide time however short the remaining way is.
    StartCoroutine(Slide(get_PanelX(), 0.0f, true, kSlideSeconds));
}

OrvanEngine::Enumerator SideMenuScreen::Slide(float from, float to, bool easeOut, float seconds)
{
    if (!Panel)
        co_return;
    // Taking a new number makes older slides stop at their next step, before they place the panel
    // again, so two never write in turn. A stopped slide simply ends, and the routine that ran it
    // goes on.
    const int32_t slide = ++m_Slide;
    float elapsed = 0.0f;
    while (seconds > 0.0f && elapsed < seconds)
    {
        const float t = elapsed / seconds;
        const float e = easeOut ? EaseOut(t) : EaseIn(t);
        PlacePanel(from + (to - from) * e);
        co_yield nullptr;
        // A newer slide or a finger took the panel over.
        if (slide != m_Slide || SlidePanel::IsDraggingNow())
            co_return;
        // Unscaled time keeps the menu moving at a time scale of 0. At 0.05 seconds a frame,
        // easing out from -600 to 0 passes about -178 and -22.
        const float dt = OrvanEngine::Time::get_unscaledDeltaTime();
        // A stalled clock still ends the slide.
        elapsed += std::isfinite(dt) && dt > 0.0f ? dt : seconds;
    }
    // The loop ends before t reaches 1, so the exact end is set here; a duration of 0 comes
    // straight to this line.
    PlacePanel(to);
}

OrvanEngine::Enumerator SideMenuScreen::OpenRoutine(int32_t option, OrvanEngine::Ref<OrvanEngine::ScriptObject> parameters)
{
    // Buttons and carousel are brought up to date before the base routine opens the window.
    Refresh();
    FillCarousel();
    GAME_RUN_TO_END(StubWindow::OpenRoutine(option, parameters));
    // Brought in by a drag, the finger places the panel.
    if (SlidePanel::IsDraggingNow())
        co_return;
    ScreenSounds::PlayFromGroup(kSlideInSoundGroup, 0);
    GAME_RUN_TO_END(Slide(get_HiddenX(), 0.0f, true, kSlideSeconds));
}

OrvanEngine::Enumerator SideMenuScreen::CloseRoutine(bool immediate)
{
    // Released by a drag it eases out from the finger; else it eases in from where it is.
    SlidePanel* drag = SlidePanel::Current();
    // The drag's flag is read and cleared at once, on the immediate path too, so a later close by
    // other means does not inherit its easing.
    const bool byDrag = drag && drag->get_ClosedByDrag();
    if (drag)
        drag->set_ClosedByDrag(false);
    if (immediate || (drag && drag->get_IsDragging()))
    {
        // Placing the panel also puts the HUD back, so it is needed even when nothing slides.
        PlacePanel(get_HiddenX());
    }
    else
    {
        ScreenSounds::PlayFromGroup(kSlideOutSoundGroup, 0);
        GAME_RUN_TO_END(Slide(get_PanelX(), get_HiddenX(), byDrag, kSlideSeconds));
    }
    // The base routine closes the window last, after the panel has had its time to slide out.
    GAME_RUN_TO_END(StubWindow::CloseRoutine(immediate));
}
} // namespace Game
