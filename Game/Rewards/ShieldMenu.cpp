/*
 * Shows one popup from a parameter object and reports back when it has closed. OnAwake saves the
 * emblem's prefab layout, OnOpened fills the widgets and leaves the panel collapsed and the
 * content hidden, and the two routines then animate it in and out. The parameters are held from
 * opening to closing, because the close callback lives in them. The widgets are null-checked
 * before use, so a prefab may leave some out.
 */
#include "Game/Rewards/ShieldMenu.h"

#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Shop/AugmentTabMenu.h"
#include "Game/Shop/FloorMilestones.h"
#include "Game/Shop/ShopSettings.h"
#include "Game/Utilities/RectTransformUtil.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace shield_detail
{
// Passed on as plain integers. kBounceOut eases the opening and kBackIn the closing.
constexpr int32_t kUnscaled = 2;
constexpr int32_t kBounceOut = 15;
constexpr int32_t kBackIn = 16;

// Tells whether a vector was left at its default. Both components must be near zero: (0, 40)
// counts as given and is used as it stands.
bool IsZero(const OrvanEngine::Vector2& v) { return std::abs(v.x) < 1e-5f && std::abs(v.y) < 1e-5f; }

// Tweens the height alone, x and z staying at 1. Without a panel nothing is queued, and the
// routines' wait loops end at once.
void ScalePanel(const OrvanEngine::Ref<TweenSequencer>& panel, float y, float duration, int32_t ease)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> t = panel ? panel->get_Transform() : nullptr;
    if (!t)
        return;
    auto tween = std::make_shared<Tween>(t, kUnscaled, duration, 0.0f);
    tween->ScaleTo(true, ease, 1.0f, y, 1.0f);
    panel->Enqueue(tween);
}
} // namespace shield_detail

OrvanEngine::Ref<OrvanEngine::RectTransform> ShieldMenu::EmblemRect() const
{
    return Emblem ? Emblem->get_transform().As<OrvanEngine::RectTransform>() : nullptr;
}

// Must read the layout before an opening overrides it; read later, one caller's custom size would
// become the default for the next.
void ShieldMenu::OnAwake()
{
    if (const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = EmblemRect())
    {
        m_DefaultSize = rect->get_sizeDelta();
        m_DefaultPosition = rect->get_anchoredPosition();
    }
}

// The index must lie in 0..kRowCount-1, as it isn't checked. A hidden row keeps its old sprite but
// loses its text.
void ShieldMenu::FillRow(int32_t index, bool shown, const OrvanEngine::Ref<OrvanEngine::Sprite>& icon, const std::string& text)
{
    const OrvanEngine::Ref<OrvanEngine::UI::Image> icons[] = {RowIcon0, RowIcon1, RowIcon2};
    const OrvanEngine::Ref<OrvanEngine::UI::Text> texts[] = {RowText0, RowText1, RowText2};
    if (const OrvanEngine::Ref<OrvanEngine::UI::Image>& image = icons[index])
    {
        image->get_gameObject()->SetActive(shown);
        if (shown)
            image->set_sprite(icon);
    }
    if (const OrvanEngine::Ref<OrvanEngine::UI::Text>& label = texts[index])
    {
        label->get_gameObject()->SetActive(shown);
        label->set_text(OrvanEngine::String::New(shown ? text : std::string()));
    }
}

// Closing the section doesn't reset the rows' own active flags. After an opening with two rewards,
// a bare one leaves two labels active under an inactive section, and the section test turns that 2
// into 0.
int32_t ShieldMenu::get_ShownRows() const
{
    int32_t n = 0;
    for (const OrvanEngine::Ref<OrvanEngine::UI::Text>& t : {RowText0, RowText1, RowText2})
        n += t && t->get_gameObject()->get_activeSelf() ? 1 : 0;
    return RowSection && RowSection->get_activeSelf() ? n : 0;
}

void ShieldMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Cleared first, so a bare opening or a failed cast can't leave the previous opener's callback
    // in place.
    m_Parameters = nullptr;
    if (parameters)
    {
        auto* given = dynamic_cast<InputParameters*>(parameters.Get());
        if (!given)
            ThrowInvalidCast("Specified cast is not valid.");
        m_Parameters = OrvanEngine::RefTo(given);
    }
    // Opened bare (the menu check does): an empty emblem, no rows, no amount.
    const InputParameters empty;
    const InputParameters& p = m_Parameters ? *m_Parameters : empty;
    if (AmountText)
    {
        AmountText->set_text(OrvanEngine::String::New(MenuHelper::FormatNumber(p.Amount)));
        AmountText->get_gameObject()->SetActive(p.Amount > 0);
    }
    if (Emblem)
        Emblem->set_sprite(p.Shield);
    if (const OrvanEngine::Ref<OrvanEngine::RectTransform> rect = EmblemRect())
    {
        rect->set_anchoredPosition(shield_detail::IsZero(p.IconPosition) ? m_DefaultPosition : p.IconPosition);
        const OrvanEngine::Vector2 size = shield_detail::IsZero(p.IconSize) ? m_DefaultSize : p.IconSize;
        RectTransformUtil::SetSize(rect, size.x, size.y);
    }
    if (TitleText)
        TitleText->set_text(OrvanEngine::String::New(p.Title));
    if (DescriptionText)
        DescriptionText->set_text(OrvanEngine::String::New(p.Description));
    bool section = false;
    // A given list wins over MilestoneFloor, even an empty one, which shows the section with no
    // rows. With two rewards, rows 0 and 1 are filled and row 2 is hidden; with five, the last two
    // are dropped and a warning is logged.
    if (p.Rewards)
    {
        const int32_t given = static_cast<int32_t>(p.Rewards->size());
        if (given > kRowCount)
            LogWarning(std::string(kLogPrefix) + std::to_string(given) + " reward contents for " + std::to_string(kRowCount) + " rows; the first " +
                       std::to_string(kRowCount) + " are shown");
        for (int32_t i = 0; i < kRowCount; ++i)
            FillRow(i, i < given, i < given ? (*p.Rewards)[static_cast<size_t>(i)].Icon : nullptr, i < given ? (*p.Rewards)[static_cast<size_t>(i)].Text : std::string());
        section = true;
    }
    else if (p.MilestoneFloor > 0)
    {
        FloorMilestones milestones(MilestoneRules::FromSettings(ShopSettings::Current()));
        const std::vector<MilestoneIcon> icons = milestones.IconsAt(p.MilestoneFloor, p.MilestoneFloor);
        Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
        for (int32_t i = 0; i < kRowCount; ++i)
        {
            const bool on = i < static_cast<int32_t>(icons.size());
            // Without a sprite cache the row still appears, with its text and a null sprite.
            FillRow(i, on, on && cache ? cache->GetLoadedSprite(AugmentTabMenu::kSheet, "milestone_" + std::to_string(icons[static_cast<size_t>(i)].IconKey)) : nullptr,
                    on ? icons[static_cast<size_t>(i)].Text : std::string());
        }
        section = true;
    }
    if (RowSection)
        RowSection->SetActive(section);
    // Start pose for OnOpenRoutine, which stretches the height from 0 to 1.
    if (const OrvanEngine::Ref<OrvanEngine::Transform> t = Panel ? Panel->get_Transform() : nullptr)
        t->set_localScale(OrvanEngine::Vector3(1.0f, 0.0f, 1.0f));
    if (Fader)
        Fader->SetHidden(true);
    // Comes after RowSection is set, because get_ShownRows reads its state.
    Log(std::string(kLogPrefix) + "\"" + p.Title + "\"" + (p.Amount > 0 ? " with " + MenuHelper::FormatNumber(p.Amount) : std::string()) + ", " +
        std::to_string(get_ShownRows()) + " rows");
}

// Runs in sequence: the panel unfolds for 0.35 s, then the content fades in for 0.3 s. Panel and
// Fader are tested again after each yield, as they may have gone by then.
OrvanEngine::Enumerator ShieldMenu::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    shield_detail::ScalePanel(Panel, 1.0f, 0.35f, shield_detail::kBounceOut);
    while (Panel && Panel->get_IsPlaying())
        co_yield nullptr;
    if (Fader)
    {
        Fader->FadeIn(0.3f, 0.0f);
        while (Fader && Fader->get_IsFading())
            co_yield nullptr;
    }
}

OrvanEngine::Enumerator ShieldMenu::OnCloseRoutine()
{
    if (Fader)
        Fader->FadeOut(0.15f, 0.0f);
    shield_detail::ScalePanel(Panel, 0.0f, 0.2f, shield_detail::kBackIn);
    // Fade and collapse run together, so the wait lasts as long as the slower one, about 0.2 s.
    while ((Fader && Fader->get_IsFading()) || (Panel && Panel->get_IsPlaying()))
        co_yield nullptr;
    // The opener hears of the close once the popup is gone.
    if (m_Parameters && m_Parameters->OnClosed)
    {
        // The local copy keeps the callback alive if calling it replaces m_Parameters, for
        // instance by opening this menu again.
        const std::function<void()> closed = m_Parameters->OnClosed;
        closed();
    }
    Log(std::string(kLogPrefix) + "closed");
}

void ShieldMenu::OnClosePressedButton()
{
    // A press while the manager is busy is dropped, not queued.
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        if (!manager->get_IsBusy())
            manager->CloseMenu(true);
}
} // namespace Game
