/*
 * Fills and animates a popup made of optional sections, and builds its contents for competitions.
 * The builders turn a catalog entry into an InputParameters record; OnOpened copies that record
 * into m_Parameters, fills the views and makes the table rows; OnOpenRoutine then plays the panel,
 * the fader, the countdown, the row fades, the bar and the icon callbacks. It needs OnOpened to
 * have run first. Rows and their fade coroutines are paired by index in m_Rows and m_RowFades, so
 * routines are stopped before rows are cleared. Two entry points use the builders: the
 * once-per-version offer and a console word.
 */
#include "Game/Hud/MainScreen/HeaderMenu.h"
#include "Game/Hud/MainScreen/BossHuntMenu.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/AppServices/Content/Competitions.h"
#include "Game/Base/Errors.h"
#include "Game/Config/BossHuntTables.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Operations/OperationPattern.h"
#include "Game/Gameplay/Services/ConsoleCommand.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Config/UiStyle.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Utilities/CountdownTimer.h"
#include "Game/Utilities/Easing.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Transform.h"

namespace Game
{
namespace header_menu_detail
{
constexpr int32_t kUnscaledTween = 2;
// Ease ids for ScaleTo: this one opens the panel, the next one closes it.
constexpr int32_t kGrowEase = 15;
constexpr int32_t kShrinkEase = 16;

// The helpers here tolerate unassigned views, so a layout may lack a label or an object without
// the callers having to test for it.
void SetLabel(const OrvanEngine::Ref<OrvanEngine::UI::Text>& label, const std::string& text)
{
    if (label)
        label->set_text(OrvanEngine::String::New(text));
}

void SetActive(const OrvanEngine::Ref<OrvanEngine::GameObject>& object, bool active)
{
    if (object)
        object->SetActive(active);
}

// Queues a vertical scale to y on the panel, with x and z kept at 1. Nothing is awaited here: the
// open and close routines poll the panel's get_IsPlaying to learn when the motion has ended.
void ScalePanel(const OrvanEngine::Ref<TweenSequencer>& panel, float y, float duration, int32_t ease)
{
    const OrvanEngine::Ref<OrvanEngine::Transform> t = panel ? panel->get_Transform() : nullptr;
    if (!t)
        return;
    auto tween = std::make_shared<Tween>(t, kUnscaledTween, duration, 0.0f);
    tween->ScaleTo(true, ease, 1.0f, y, 1.0f);
    panel->Enqueue(tween);
}

// A null row hides both views and empties the value, so nothing from an earlier opening stays
// visible. The badge uses it too, with a row that is never null.
void FillStat(const OrvanEngine::Ref<OrvanEngine::UI::Image>& icon, const OrvanEngine::Ref<OrvanEngine::UI::Text>& value, const HeaderMenu::StatRow* row)
{
    if (icon)
    {
        icon->get_gameObject()->SetActive(row != nullptr);
        if (row)
            icon->set_sprite(row->Icon);
    }
    if (value)
    {
        value->get_gameObject()->SetActive(row != nullptr);
        value->set_text(OrvanEngine::String::New(row ? row->Value : std::string()));
    }
}
} // namespace header_menu_detail

// Runs on a fresh copy of the template, before FadeIn. Missing views are skipped one by one.
void HeaderMenuRow::Setup(const Data& row, bool even)
{
    header_menu_detail::SetLabel(Label, row.Label);
    header_menu_detail::SetLabel(Value, row.Value);
    if (Value)
        Value->set_color(row.ValueColor);
    if (Icon)
    {
        Icon->set_sprite(row.Icon);
        // The icon follows the value: a row with an empty value shows no icon, even if a sprite
        // was given.
        Icon->get_gameObject()->SetActive(!row.Value.empty());
    }
    // FadeIn raises this from 0 once the popup has finished opening.
    if (Group)
        Group->set_alpha(0.0f);
    if (Background)
        Background->set_color(even ? UiStyle::EvenRowColor : UiStyle::OddRowColor);
}

// Started by OnOpenRoutine on the row itself, so StopRoutines has to stop it through the same row.
OrvanEngine::Enumerator HeaderMenuRow::FadeIn(float delay)
{
    co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(delay);
    CountdownTimer timer(kFadeSeconds);
    while (!timer.get_IsFinished())
    {
        timer.Tick(ScreenFrameTime());
        // Elapsed share of the fade: with 0.25 of the 0.5 seconds remaining, the easing receives
        // 0.5.
        if (Group)
            Group->set_alpha(Easing::Evaluate(0, 1.0f - timer.get_Remaining() / kFadeSeconds));
        co_yield nullptr;
    }
    // Ends on exactly 1, whatever alpha the last eased step gave.
    if (Group)
        Group->set_alpha(1.0f);
}

std::string HeaderMenu::TimerText(int64_t seconds)
{
    // Negative means no timer or one that has run out; 0 still gives a text.
    if (seconds < 0)
        return std::string();
    // The colour tags go around the time alone, so the rest of the localized sentence keeps the
    // label's own colour.
    return MenuHelper::Replace(LocalizedText::Get(kTimerKey), "$time$", std::string(kTimerOpen) + MenuHelper::FormatHoursMinutes(seconds) + kTimerClose);
}

// Shows the amount after the gain against the maximum: 90 with 30 added out of 150 fills the
// format with 120 and 150. A sum that would pass either end of int64_t stops at that end instead
// of overflowing.
std::string HeaderMenu::BarTextOf(int64_t current, int64_t added, int64_t maximum)
{
    // Saturating: amounts come from saved and served data.
    const int64_t shown = added > 0 && current > INT64_MAX - added ? INT64_MAX : (added < 0 && current < INT64_MIN - added ? INT64_MIN : current + added);
    std::string text = MenuHelper::Replace(kBarFormat, "{0}", MenuHelper::FormatNumber(static_cast<double>(shown)));
    return MenuHelper::Replace(text, "{1}", MenuHelper::FormatNumber(static_cast<double>(maximum)));
}

void HeaderMenu::Tick()
{
    if (!m_Parameters || !m_Parameters->Icon)
        return;
    // A reference into m_Parameters, so the step is kept for the next call and seen by
    // get_RemainingSeconds.
    int64_t& seconds = m_Parameters->Icon->RemainingSeconds;
    // The count goes on below 0, where the text is empty; the guard keeps the decrement from
    // overflowing at the lowest value.
    if (seconds > INT64_MIN)
        --seconds;
    header_menu_detail::SetLabel(IconTimer, TimerText(seconds));
}

// Listeners are added here and not in OnOpened, so opening the popup again does not add them a
// second time.
void HeaderMenu::OnAwake()
{
    const std::pair<OrvanEngine::Ref<OrvanEngine::UI::Button>, void (HeaderMenu::*)()> buttons[] = {
        {ActionButton, &HeaderMenu::OnButtonClicked}, {CloseButton, &HeaderMenu::OnCloseClicked}, {BackgroundButton, &HeaderMenu::OnBackgroundClicked}};
    for (const auto& [button, handler] : buttons)
        if (button)
            button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), handler));
}

// Sets up all content at once, without animation. Each section's object is switched by whether its
// optional holds a value, and the views of an absent section keep their old content behind the
// hidden object.
void HeaderMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    using namespace header_menu_detail;
    // The template has to be inactive before DestroyRows runs, because that method removes active
    // children of the row parent.
    if (RowPrefab)
        RowPrefab->get_gameObject()->SetActive(false);
    // Opened again without a close between: the last opening's rows go first.
    StopRoutines();
    // Comes after StopRoutines, which needs m_Rows to reach the rows that own the fades.
    DestroyRows();
    m_RowFades = {};
    // A null argument is accepted and leaves an empty record, so all sections are hidden. An
    // object of another type throws.
    auto* given = dynamic_cast<InputParameters*>(parameters.Get());
    if (parameters && !given)
        ThrowInvalidCast("Specified cast is not valid.");
    // A copy: the countdown changes its seconds, the caller's record stays as it was.
    m_Parameters = OrvanEngine::New<InputParameters>();
    if (given)
        *m_Parameters = *given;
    const InputParameters& p = *m_Parameters;

    SetActive(HeaderObject, p.Header.has_value());
    if (p.Header)
        SetLabel(HeaderTitle, p.Header->Title);

    SetActive(IconObject, p.Icon.has_value());
    if (p.Icon)
    {
        if (IconImage)
            IconImage->set_sprite(p.Icon->Icon);
        SetLabel(IconTitle, p.Icon->Title);
        SetLabel(IconText, p.Icon->Text);
        // Tick steps before it writes: 3600 seconds given are shown as 3599. A section without a
        // timer goes from -1 to -2 and its text stays empty.
        Tick();
    }

    SetActive(TableObject, p.Table.has_value());
    if (p.Table)
    {
        SetLabel(TableTitle, p.Table->Title);
        SetLabel(TableSubtitle, p.Table->Subtitle);
        SetLabel(TableText, p.Table->Text);
        // Without a template or a parent no rows are made, and the rest of the table section still
        // shows its texts.
        for (size_t i = 0; i < p.Table->Rows.size() && RowPrefab && RowParent; ++i)
        {
            const OrvanEngine::Ref<OrvanEngine::GameObject> copy =
                CastTo<OrvanEngine::GameObject>(OrvanEngine::Object::Instantiate(OrvanEngine::Ref<OrvanEngine::Object>(RowPrefab->get_gameObject()), RowParent, false),
                                                "OrvanEngine.GameObject");
            // Copies without the row component do not enter m_Rows, so that list can be shorter
            // than the given rows.
            const OrvanEngine::Ref<HeaderMenuRow> row = copy ? copy->GetComponent<HeaderMenuRow>() : nullptr;
            if (!row)
                continue;
            copy->get_transform()->set_localScale(OrvanEngine::Vector3(1, 1, 1));
            copy->SetActive(true);
            // Shading starts with the even colour, as the first index is 0.
            row->Setup(p.Table->Rows[i], i % 2 == 0);
            m_Rows.push_back(row);
        }
    }

    SetActive(ProgressObject, p.Progress.has_value());
    if (p.Progress)
    {
        SetLabel(ProgressTitle, p.Progress->Title);
        if (ProgressIcon)
            ProgressIcon->set_sprite(p.Progress->Icon);
        SetLabel(ProgressText, p.Progress->Text);
        SetLabel(ProgressValue, p.Progress->ValueText);
        // The bar starts at the share before the gain, while its text already shows the sum. With
        // Current 90, Added 30 and Maximum 150 it stands at 0.6 until OnOpenRoutine moves it to
        // 0.8.
        if (p.Progress->ShowBar)
        {
            // A maximum of 0 or less would divide by nothing: the bar shows empty.
            const float share = p.Progress->Maximum > 0 ? static_cast<float>(static_cast<double>(p.Progress->Current) / static_cast<double>(p.Progress->Maximum)) : 0.0f;
            if (Bar)
                Bar->set_normalizedValue(share);
            if (AnimatedBar)
                AnimatedBar->SetValue(share);
            SetLabel(BarText, BarTextOf(p.Progress->Current, p.Progress->Added, p.Progress->Maximum));
        }
    }

    SetActive(TextObject, p.Text.has_value());
    if (p.Text)
        SetLabel(TextText, p.Text->Text);

    SetActive(StatsObject, p.Stats.has_value());
    // The address is taken only when the section exists; null tells the helper to leave the views
    // alone.
    SetUpStats(p.Stats ? &*p.Stats : nullptr);

    SetActive(BadgeObject, p.Badge.has_value());
    if (p.Badge)
    {
        SetLabel(BadgeTitle, p.Badge->Title);
        SetLabel(BadgeText, p.Badge->Text);
        FillStat(BadgeIcon, BadgeValue, &p.Badge->Row);
    }

    SetActive(ListObject, p.List.has_value());
    SetUpList(p.List ? &*p.List : nullptr);

    SetActive(ButtonObject, p.Button.has_value());
    if (p.Button)
        SetLabel(ButtonLabel, TextUtils::ToUpper(p.Button->Label));

    // Flattened to zero height and faded out: the state from which OnOpenRoutine grows the panel
    // and then fades the content in.
    if (const OrvanEngine::Ref<OrvanEngine::Transform> t = Panel ? Panel->get_Transform() : nullptr)
        t->set_localScale(OrvanEngine::Vector3(1.0f, 0.0f, 1.0f));
    if (Fader)
        Fader->SetHidden(true);
    // Counts the rows really made, not those asked for.
    Log(std::string(kLogPrefix) + "\"" + (p.Header ? p.Header->Title : std::string()) + "\", " + std::to_string(m_Rows.size()) + " table rows" +
        (p.Button ? ", button \"" + TextUtils::ToUpper(p.Button->Label) + "\"" : std::string()));
}

// Either the title with its line or the alternative text is shown, never both; the label not in
// use is emptied.
void HeaderMenu::SetUpStats(const StatsSection* stats)
{
    if (!stats)
        return;
    const bool titled = !stats->Title.empty();
    header_menu_detail::SetLabel(StatsTitle, titled ? stats->Title : std::string());
    header_menu_detail::SetLabel(StatsAlternative, titled ? std::string() : stats->AlternativeText);
    header_menu_detail::SetActive(StatsTitleLine, titled);
    const OrvanEngine::Ref<OrvanEngine::UI::Image> icons[] = {StatIcon0, StatIcon1, StatIcon2};
    const OrvanEngine::Ref<OrvanEngine::UI::Text> values[] = {StatValue0, StatValue1, StatValue2};
    constexpr size_t views = std::size(icons);
    // Surplus rows are dropped with a warning and do not fail the opening.
    if (stats->Rows.size() > views)
        LogWarning(std::string(kLogPrefix) + std::to_string(stats->Rows.size()) + " stat rows for " + std::to_string(views) + " views; the first " +
                   std::to_string(views) + " are shown");
    // Runs over the views, not the rows: with two rows given, the third icon and value are hidden.
    for (size_t i = 0; i < views; ++i)
        header_menu_detail::FillStat(icons[i], values[i], i < stats->Rows.size() ? &stats->Rows[i] : nullptr);
}

// Works like the stats, with four slots: surplus items are dropped with a warning and unused slots
// are hidden.
void HeaderMenu::SetUpList(const ListSection* list)
{
    if (!list)
        return;
    header_menu_detail::SetLabel(ListTitle, list->Title);
    const OrvanEngine::Ref<OrvanEngine::UI::Image> slots[] = {ListIcon0, ListIcon1, ListIcon2, ListIcon3};
    constexpr size_t count = std::size(slots);
    if (list->Items.size() > count)
        LogWarning(std::string(kLogPrefix) + std::to_string(list->Items.size()) + " list items for " + std::to_string(count) + " slots; the first " +
                   std::to_string(count) + " are shown");
    for (size_t i = 0; i < count; ++i)
    {
        if (!slots[i])
            continue;
        const bool shown = i < list->Items.size();
        slots[i]->get_gameObject()->SetActive(shown);
        if (shown)
            slots[i]->set_sprite(list->Items[i].Icon);
    }
}

// Reads m_Parameters afresh on each pass and ends by itself once there is no icon section.
// Reaching 0 does not end it; StopRoutines does.
OrvanEngine::Enumerator HeaderMenu::CountdownRoutine()
{
    while (m_Parameters && m_Parameters->Icon)
    {
        // Waits before the first step because OnOpened has already done one.
        co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(1.0f);
        Tick();
    }
}

// Plays the opening in stages: the panel grows, the content fades in, and after a short pause the
// countdown, row fades, bar and icon callbacks start together.
OrvanEngine::Enumerator HeaderMenu::OnOpenRoutine(OrvanEngine::Ref<OrvanEngine::ScriptObject>)
{
    using namespace header_menu_detail;
    ScalePanel(Panel, 1.0f, 0.35f, kGrowEase);
    // Panel and, below, Fader are tested again after each yield, since frames pass in between and
    // the reference may have become null.
    while (Panel && Panel->get_IsPlaying())
        co_yield nullptr;
    if (Fader)
    {
        Fader->FadeIn(0.3f, 0.0f);
        while (Fader && Fader->get_IsFading())
            co_yield nullptr;
    }
    co_yield OrvanEngine::New<OrvanEngine::WaitForSeconds>(0.2f);
    // Holds the record by a reference of its own: an OnShown callback further down may open the
    // popup again and replace m_Parameters.
    const OrvanEngine::Ref<InputParameters> p = m_Parameters;
    if (!p)
        co_return;
    // The timer shows the icon section's seconds but runs only beside a text section.
    if (p->Text && p->Icon)
        m_Countdown = StartCoroutine(CountdownRoutine());
    // Delays are 0.5, 1.0 and 1.5 seconds for the first three rows; as a fade takes 0.5 seconds,
    // each starts about when the one before it ends. The coroutine is kept at the row's index for
    // StopRoutines.
    for (size_t i = 0; i < m_RowFades.size() && i < m_Rows.size(); ++i)
        m_RowFades[i] = m_Rows[i]->StartCoroutine(m_Rows[i]->FadeIn(static_cast<float>(i + 1) * 0.5f));
    if (p->Progress)
    {
        SetActive(BarObject, p->Progress->ShowBar);
        // The maximum is a divisor below, so a bar with 0 or less is shown but not moved.
        if (p->Progress->ShowBar && AnimatedBar && p->Progress->Maximum > 0)
        {
            const double maximum = static_cast<double>(p->Progress->Maximum);
            const double from = static_cast<double>(p->Progress->Current) / maximum;
            // Each amount is converted before adding, so the sum cannot overflow int64_t. 90 and
            // 30 out of 150 give 0.6 and 0.8.
            const double to = (static_cast<double>(p->Progress->Current) + static_cast<double>(p->Progress->Added)) / maximum;
            AnimatedBar->AnimateTo(std::nullopt, nullptr, static_cast<float>(from), static_cast<float>(to), 1.0f, 1.5f);
        }
    }
    // The stat rows' icons fly once the rows are on screen.
    if (p->Stats)
    {
        const OrvanEngine::Ref<OrvanEngine::UI::Image> icons[] = {StatIcon0, StatIcon1, StatIcon2};
        // Bounded by views and rows alike: a callback needs an icon on screen to start from, so
        // rows beyond the third or without an icon view are not called.
        for (size_t i = 0; i < std::size(icons) && i < p->Stats->Rows.size(); ++i)
            if (const HeaderMenu::StatRow& row = p->Stats->Rows[i]; row.OnShown && icons[i])
                row.OnShown(icons[i]->get_transform(), row.Icon);
    }
}

void HeaderMenu::DestroyRows()
{
    // Every active object below the row parent (the hidden template stays).
    if (RowParent)
        for (int32_t i = RowParent->get_childCount(); i-- > 0;)
        {
            const OrvanEngine::Ref<OrvanEngine::GameObject> child = RowParent->GetChild(i)->get_gameObject();
            if (child->get_activeSelf())
            {
                // Made inactive first: the row disappears at once, and another pass skips it
                // should it still be below the parent.
                child->SetActive(false);
                OrvanEngine::Object::Destroy(child);
            }
        }
    m_Rows.clear();
}

// Safe to call when nothing runs. It must precede the clearing of m_Rows, because fades are
// stopped through the row at the same index.
void HeaderMenu::StopRoutines()
{
    if (m_Countdown)
        StopCoroutine(m_Countdown);
    // Also what makes get_IsCountingDown report false.
    m_Countdown = nullptr;
    for (size_t i = 0; i < m_RowFades.size(); ++i)
    {
        if (m_RowFades[i] && i < m_Rows.size() && m_Rows[i])
            m_Rows[i]->StopCoroutine(m_RowFades[i]);
        m_RowFades[i] = nullptr;
    }
}

// Fade and shrink run side by side, and the routine waits for the longer one. Rows and countdown
// are dropped at the start, not after the transition.
OrvanEngine::Enumerator HeaderMenu::OnCloseRoutine()
{
    using namespace header_menu_detail;
    if (Fader)
        Fader->FadeOut(0.15f, 0.0f);
    ScalePanel(Panel, 0.0f, 0.2f, kShrinkEase);
    StopRoutines();
    DestroyRows();
    while ((Fader && Fader->get_IsFading()) || (Panel && Panel->get_IsPlaying()))
        co_yield nullptr;
    // The opener hears of the close once the popup is gone.
    if (m_Parameters && m_Parameters->OnClosed)
    {
        // Called through a copy: the callback may open this popup again, and OnOpened would then
        // release the record that holds the function while it is still running.
        const std::function<void()> closed = m_Parameters->OnClosed;
        closed();
    }
    Log(std::string(kLogPrefix) + "closed");
}

void HeaderMenu::OnCloseClicked()
{
    if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
        manager->CloseMenu(true);
}

// With a button section the background does nothing; OnCloseClicked does not look at that section,
// so the close control still works.
void HeaderMenu::OnBackgroundClicked()
{
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy() || (m_Parameters && m_Parameters->Button))
        return;
    manager->CloseMenu(true);
}

// Runs the action and does not close the popup itself, so an action that should close it has to do
// so, as the builders' default buttons do.
void HeaderMenu::OnButtonClicked()
{
    if (m_Parameters && m_Parameters->Button && m_Parameters->Button->OnClick)
    {
        // Copied for the same reason as the close callback: the action may lead to m_Parameters
        // being replaced.
        const std::function<void()> action = m_Parameters->Button->OnClick;
        action();
    }
}

namespace header_menu_detail
{
// Loads the main sheet on first use, so callers need no preparation. Gives null when there is no
// sprite cache.
OrvanEngine::Ref<OrvanEngine::Sprite> DetailSprite(const char* name)
{
    Ui::ISpriteCache* cache = Ui::ServiceRegistry::get_SpriteCache();
    if (!cache)
        return nullptr;
    if (!cache->IsSheetLoaded(SpriteRef::kMainSheet))
        cache->LoadSheet(SpriteRef::kMainSheet);
    return cache->GetLoadedSprite(SpriteRef::kMainSheet, name);
}
// The catalog version last looked at for an offer, and the player record it was looked at for:
// a restart onto another save looks again. Held weakly, so a new record at the old one's address
// is not taken for it.
struct CheckedCompetition
{
    std::weak_ptr<const Player> record;
    // The starting number alone decides nothing: the weak pointer is empty at first and matches no
    // live player, so the first check goes ahead at any version.
    int32_t version = -1;
};
CheckedCompetition& Checked()
{
    // One record for the whole process, so it outlives the popup and a change of player.
    static CheckedCompetition checked;
    return checked;
}
} // namespace header_menu_detail

// Builds the record only; opening it is left to the caller. The given time is used for the
// countdown's starting value and nothing else.
OrvanEngine::Ref<HeaderMenu::InputParameters> HeaderMenu::BuildCompetitionDetail(const ModeContentEntry& entry, int64_t now)
{
    using namespace header_menu_detail;
    auto parameters = OrvanEngine::New<InputParameters>();
    const CompetitionInfo& definition = entry.Definition;
    parameters->Header = HeaderSection{TextUtils::ToUpper(LocalizedText::Get(kDetailTitleKey))};
    IconSection icon;
    icon.Icon = DetailSprite(kDetailIconSprite);
    icon.Title = LocalizedText::Get(kDetailIconTitleKey);
    icon.Text = LocalizedText::Get(kDetailIconTextKey);
    // A competition without a duration gets -1, which leaves the timer text empty.
    icon.RemainingSeconds = definition.DurationMinutes > 0 ? definition.GetSecondsUntilEnd(now) : -1;
    parameters->Icon = std::move(icon);
    // The name key comes from the server: shown only when the tables know it.
    const std::string name = LocalizedText::Get(definition.NameKey);
    // The section is set even when the name is empty, because OnOpenRoutine starts the countdown
    // only if both text and icon sections exist.
    parameters->Text = TextSection{name == definition.NameKey ? std::string() : name};
    // Same order as kDetailStatSprites: currency, gems, items. Two tiers paying 100 and 200
    // currency give 300 in the first place.
    int64_t sums[3] = {0, 0, 0};
    for (const CompetitionTier& tier : definition.Tiers)
    {
        sums[0] += tier.Reward.Currency;
        sums[1] += tier.Reward.Gems;
        // A count without an item key is ignored.
        sums[2] += tier.Reward.ItemKey.empty() ? 0 : tier.Reward.ItemCount;
    }
    StatsSection stats;
    stats.Title = LocalizedText::Get(kDetailStatsKey);
    for (int i = 0; i < 3; ++i)
        stats.Rows.push_back(StatRow{DetailSprite(kDetailStatSprites[i]), MenuHelper::FormatNumber(static_cast<double>(sums[i])), nullptr});
    parameters->Stats = std::move(stats);
    // Captures nothing and looks the manager up at the click, so the button does not depend on the
    // caller's objects still existing.
    parameters->Button = ButtonSection{TextUtils::ToUpper(LocalizedText::Get(kDetailButtonKey)), [] {
                                           if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
                                               manager->CloseMenu(true);
                                       }};
    return parameters;
}

// The claim decides the form: without it, the standings with all tiers' rewards and a close
// button; with it, a progress section, the rewards being paid and a button that runs the claim.
// There is no icon section, so no countdown runs.
OrvanEngine::Ref<HeaderMenu::InputParameters> HeaderMenu::BuildFeatured(const Player& player, const ModeContentEntry& entry, std::function<void()> claim)
{
    using namespace header_menu_detail;
    auto parameters = OrvanEngine::New<InputParameters>();
    const CompetitionInfo& definition = entry.Definition;
    parameters->Header = HeaderSection{TextUtils::ToUpper(LocalizedText::Get(kDetailTitleKey))};
    int64_t total = 0, sums[3] = {0, 0, 0};
    // A tier is reached by everyone's scores together, as the claim pays it, not by the player's alone.
    const int32_t score = entry.SumScores();
    int32_t reached = 0;
    for (const CompetitionTier& tier : definition.Tiers)
    {
        // Thresholds are added up, so 100, 200 and 300 give a subtitle of 600; a common score of
        // 250 makes two of the three reached.
        total += tier.Threshold;
        reached += score >= tier.Threshold ? 1 : 0;
        sums[0] += tier.Reward.Currency;
        sums[1] += tier.Reward.Gems;
        sums[2] += tier.Reward.ItemKey.empty() ? 0 : tier.Reward.ItemCount;
    }
    TableSection table;
    table.Title = LocalizedText::Get(kStandingsKey);
    table.Subtitle = MenuHelper::FormatNumber(static_cast<double>(total));
    table.Text = MenuHelper::Replace(MenuHelper::Replace(LocalizedText::Get(kStandingsTextKey), "$reached$", std::to_string(reached)), "$count$",
                                     std::to_string(definition.Tiers.size()));
    // Each row shows the mode's current tier.
    const std::vector<ModeTierRecord>& tiers = BossHuntStages::Current().tiers;
    const int32_t tier = player.modeState.tier;
    // Tiers count from 1 and the list from 0, so tier 3 reads index 2. A tier outside the list
    // gives rows without a sprite.
    const OrvanEngine::Ref<OrvanEngine::Sprite> tierIcon =
        tier >= 1 && static_cast<size_t>(tier) <= tiers.size() ? DetailSprite(tiers[static_cast<size_t>(tier - 1)].icon.c_str()) : nullptr;
    const std::string own = ToText(player.get_Name());
    for (const CompetitionParticipant& participant : entry.Participants)
    {
        // An empty player name matches nobody; otherwise participants with empty names would be
        // highlighted. The match uses Name even where a Label is displayed.
        const bool mine = !own.empty() && participant.Name == own;
        HeaderMenuRow::Data row;
        row.Label = participant.Label.empty() ? participant.Name : participant.Label;
        row.Value = MenuHelper::FormatNumber(static_cast<double>(participant.Score));
        if (mine)
            row.Value = TextUtils::ToUpper(row.Value);
        row.ValueColor = mine ? UiStyle::HighlightColor : UiStyle::White;
        row.Icon = tierIcon;
        table.Rows.push_back(std::move(row));
    }
    parameters->Table = std::move(table);
    bool pays = false;
    if (claim)
    {
        const ModeRunRecordRef* run = player.modeState.runs.TryGet(definition.Id);
        // A player with no run recorded for this competition counts as having brought 0 points.
        parameters->Progress = FeaturedProgress(player.modeState, run && *run ? (*run)->points : 0, tiers, ModeTierRow::Table());
        // What the claim pays: the tiers reached and not claimed before (an item only when it is one the grant knows).
        sums[0] = sums[1] = sums[2] = 0;
        for (const CompetitionTier& tier : entry.ClaimableTiersAt(score))
        {
            // Clamped tier by tier before adding, so a negative reward cannot reduce what another
            // tier pays and a huge one is cut to the limit.
            sums[0] += std::clamp(tier.Reward.Currency, 0, CompetitionLimits::kTierReward);
            sums[1] += std::clamp(tier.Reward.Gems, 0, CompetitionLimits::kTierReward);
            sums[2] += CompetitionItems::IsKnown(tier.Reward.ItemKey) ? std::clamp(tier.Reward.ItemCount, 0, CompetitionLimits::kTierReward) : 0;
        }
        pays = sums[0] > 0 || sums[1] > 0 || sums[2] > 0;
    }
    StatsSection stats;
    // Goes into the alternative text, not the title, so SetUpStats uses the other label and hides
    // the title line.
    stats.AlternativeText = TextUtils::ToUpper(LocalizedText::Get(kDetailStatsKey));
    for (int i = 0; i < 3; ++i)
        stats.Rows.push_back(StatRow{DetailSprite(kDetailStatSprites[i]), MenuHelper::FormatNumber(static_cast<double>(sums[i])), nullptr});
    parameters->Stats = std::move(stats);
    if (claim)
    {
        // The claim runs even when nothing is paid; only the label differs. The function is moved
        // here, after the last test of whether a claim was given.
        parameters->Button = ButtonSection{pays ? TextUtils::ToUpper(LocalizedText::Get(kClaimKey)) : LocalizedText::Get(kDetailButtonKey), std::move(claim)};
        return parameters;
    }
    parameters->Button = ButtonSection{LocalizedText::Get(kDetailButtonKey), [] {
                                           if (const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager())
                                               manager->CloseMenu(true);
                                       }};
    return parameters;
}

// Splits the mode's points into those before the run and those it brought. With 120 points, 30 of
// them from the run, and thresholds 100 and 150: Current 90, Added 30, Maximum 150.
HeaderMenu::ProgressSection HeaderMenu::FeaturedProgress(const ModeState& mode, int32_t runPoints, const std::vector<ModeTierRecord>& records,
                                                         const std::vector<ModeTierRow>& rows)
{
    using namespace header_menu_detail;
    ProgressSection progress;
    progress.Title = TextUtils::ToUpper(LocalizedText::Get(kProgressKey));
    // Outside the records' range, the icon and name stay empty and the points are still filled in.
    if (mode.tier >= 1 && static_cast<size_t>(mode.tier) <= records.size())
    {
        const ModeTierRecord& record = records[static_cast<size_t>(mode.tier - 1)];
        progress.Icon = DetailSprite(record.icon.c_str());
        progress.Text = LocalizedText::Get(record.name);
    }
    // Saved values: neither may go below 0, and the run's points are part of the mode's, never more.
    const int64_t points = std::max(mode.points, 0);
    const int64_t amount = std::max(runPoints, 0);
    progress.Value = amount;
    progress.ValueText = MenuHelper::FormatNumber(static_cast<double>(amount)) + kPointsSuffix;
    // Floored at 0: with 120 points and a run of 200, Current is 0 and Added 120, so the two
    // always add up to the mode's points. The value text still shows 200.
    progress.Current = std::max<int64_t>(points - amount, 0);
    progress.Added = points - progress.Current;
    // Takes the first threshold above the points, so the rows must be in ascending order for it to
    // be the next tier. If none is higher, ShowBar stays false.
    for (const ModeTierRow& row : rows)
        if (row.Threshold > points)
        {
            progress.ShowBar = true;
            progress.Maximum = row.Threshold;
            break;
        }
    return progress;
}

// Cheap to call repeatedly: it returns early while the catalog is not ready, or when this version
// was already looked at for this player.
bool HeaderMenu::ShowOfferedCompetitionIfDue()
{
    using namespace header_menu_detail;
    const std::shared_ptr<App::CompetitionCatalog>& catalog = App::CompetitionCatalog::Current();
    auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    const std::shared_ptr<Player> player = model ? model->player : nullptr;
    CheckedCompetition& checked = Checked();
    if (!catalog || !catalog->Initialised || !catalog->Synchronised || !player ||
        (catalog->Version == checked.version && checked.record.lock() == player))
        return false;
    // A busy manager or an open menu returns before the check is recorded, so a later call tries
    // the same version again.
    const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
    if (!manager || manager->get_IsBusy() || manager->GetTopMenuId() != 0)
        return false;
    // Recorded before the offer is picked, so a version with no unseen offer is not searched again
    // on each call.
    checked = {player, catalog->Version};
    ModeContentEntry* offer = catalog->PickOffer();
    if (!offer || player->modeState.IsSeen(offer->get_Id()))
        return false;
    // Copied out, since the entry may be gone once the menu has opened, and the id is needed for
    // marking and for the second lookup.
    const std::string id = offer->get_Id();
    if (!manager->OpenMenu(kWindowId, kMenuId, BuildCompetitionDetail(*offer, App::ServiceRegistry::Clock().GetServerUnixTime())))
        return false;
    // Reached only after OpenMenu accepted; a refused opening leaves the offer unseen.
    player->modeState.MarkSeen(id);
    Log(std::string(kLogPrefix) + "the offered competition " + id + " on first sight");
    // Looked up again: the detail's opening may have run code that changed the catalog.
    // Held for the handlers' time, which may replace it too.
    const std::shared_ptr<ModeContentEntry>* found = catalog ? catalog->Entries.TryGet(id) : nullptr;
    const std::shared_ptr<ModeContentEntry> shown = found ? *found : nullptr;
    // Raised only if the entry is still in the catalog after the opening; the method returns true
    // either way.
    if (IUiEvents* events = Ui::ServiceRegistry::get_Events(); events && shown)
        events->RaiseContentOffered(player.get(), shown.get());
    return true;
}

namespace
{
// Arguments are checked on construction, the game's state only when Run executes, as catalog,
// menus and player can change in between.
class CompetitionDetailCommand final : public IGameOperation
{
public:
    explicit CompetitionDetailCommand(const std::vector<std::string>& words)
    {
        // Accepts one word, the id, or two with the second exactly "standings"; anything else
        // throws the usage text.
        if (words.empty() || words.size() > 2 || words[0].empty() || (words.size() == 2 && words[1] != "standings"))
            ThrowArgument(std::string("Detail: usage: ") + HeaderMenu::kWord + " COMPETITION [standings]");
        m_Id = words[0];
        m_Standings = words.size() == 2;
    }
    OrvanEngine::Enumerator Run() override
    {
        const std::shared_ptr<App::CompetitionCatalog>& catalog = App::CompetitionCatalog::Current();
        const OrvanEngine::Ref<MenuManager>& manager = Ui::ServiceRegistry::get_MenuManager();
        if (!catalog || !catalog->Initialised || !manager)
            ThrowInvalidOperation("Detail: there is no competition catalogue or menu manager yet");
        if (manager->get_IsBusy())
            ThrowInvalidOperation("Detail: the menus are busy");
        const ModeContentEntry* entry = catalog->Find(m_Id);
        if (!entry)
            ThrowArgument("Detail: the catalogue holds no competition " + m_Id);
        // No routine back: refused, or an opening that ended inside the call (then the window is on top).
        auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
        // Only the standings need a player; the plain detail is built from the entry alone.
        if (m_Standings && !(model && model->player))
            ThrowInvalidOperation("Detail: there is no player yet");
        // No claim is passed, so the standings opened here carry a close button and pay nothing
        // out.
        const OrvanEngine::Ref<HeaderMenu::InputParameters> parameters =
            m_Standings ? HeaderMenu::BuildFeatured(*model->player, *entry)
                        : HeaderMenu::BuildCompetitionDetail(*entry, App::ServiceRegistry::Clock().GetServerUnixTime());
        const bool opened = manager->OpenMenu(HeaderMenu::kWindowId, HeaderMenu::kMenuId, parameters) || manager->GetTopMenuId() == HeaderMenu::kWindowId;
        Log(std::string(HeaderMenu::kLogPrefix) + "the competition " + m_Id + (m_Standings ? "'s standings" : "") +
            (opened ? (m_Standings ? " are shown" : " is shown") : " did not open"));
        // The only coroutine keyword in this body: it is what makes Run a coroutine that gives
        // back an Enumerator.
        co_return;
    }

private:
    std::string m_Id;
    bool m_Standings = false;
};
} // namespace

// Registers a factory, so each use of the word gets its own operation holding its own arguments.
void HeaderMenu::RegisterConsoleWord()
{
    ConsoleCommands::Register(ConsoleCommandAttribute(kWord), "CompetitionDetailCommand",
                              [](const std::vector<std::string>& words) { return std::make_shared<CompetitionDetailCommand>(words); });
}
} // namespace Game
