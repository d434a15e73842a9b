/*
 * Shows one event record of the current player and keeps it current while the window is open.
 * OnOpened settles which record or key is meant, marks the event seen, subscribes and calls
 * Refresh, which finds the record and its definition and then rewrites the texts, goal rows, offer
 * and timer. Event notices run the same Refresh, the app hub's notice touches the offer alone, and
 * Update rewrites the time left in between. Record and definition are separate: the definition can
 * vanish while the record stays, so code that dereferences it must run after Refresh has checked
 * both. Cloned rows outlive a closing and are reused by the next opening.
 */
#include "Game/Shop/PromotionEventMenu.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/AppServices/Promotions/OnlineContent.h"
#include "Game/AppServices/Promotions/PromotionService.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/PromotionEvents.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/Operations/PromotionOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Presentation/Text/TextUtils.h"
#include "Game/Screens/Windows/WindowFrame.h"
#include "Game/Shop/ShopOffer.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Object.h"

namespace Game
{
namespace
{
void EventMenuSetText(const OrvanEngine::Ref<OrvanEngine::UI::Text>& text, const std::string& value)
{
    if (text)
        text->set_text(OrvanEngine::String::New(value));
}

void EventMenuShow(const OrvanEngine::Ref<OrvanEngine::GameObject>& go, bool shown)
{
    if (go)
        go->SetActive(shown);
}

// An empty key reads as no text rather than the key itself.
std::string EventMenuText(const std::string& key) { return key.empty() ? std::string() : LocalizedText::Get(key); }

// Without app services the time is 0, so an end stamp then counts in full as seconds left.
int64_t EventMenuNow()
{
    const std::shared_ptr<IAppServices>& clock = GameplaySeams::AppServices();
    return clock ? clock->GetUnixTime() : 0;
}

// A row's rectangle in a list of rows from the top.
void EventMenuPlaceRow(const OrvanEngine::Ref<OrvanEngine::Transform>& transform, size_t index, size_t rows)
{
    // A transform that is no RectTransform stays where it is, and the row count is tested because
    // it is divided by below.
    auto rect = SoftCast<OrvanEngine::RectTransform>(transform);
    if (!rect || rows == 0)
        return;
    const float h = 1.0f / static_cast<float>(rows);
    // Anchors are fractions of the parent measured from its bottom, hence the 1 minus. With 5 rows
    // h is 0.2: index 0 spans 0.8 to 1.0 and index 4 spans 0 to 0.2.
    rect->set_anchorMin(OrvanEngine::Vector2(0, 1.0f - static_cast<float>(index + 1) * h));
    rect->set_anchorMax(OrvanEngine::Vector2(1, 1.0f - static_cast<float>(index) * h));
    // Clears the size and offset the template brought along, so that the anchors alone decide the
    // row's band.
    rect->set_sizeDelta(OrvanEngine::Vector2(0, 0));
    rect->set_anchoredPosition(OrvanEngine::Vector2(0, 0));
}

std::string EventMenuWhole(double value)
{
    if (!std::isfinite(value))
        return "0";
    // The clamp comes before the cast because converting a double outside the range of int64_t is
    // undefined. 9.0e15 lies below 2^53, so whole numbers up to it are still exact in a double.
    return std::to_string(static_cast<int64_t>(std::clamp(std::floor(value), -9.0e15, 9.0e15)));
}
} // namespace

// Takes progress as a fraction, not as a count. The target is rounded up and the done part down,
// so a goal never reads as finished early: 0.5 of a target of 2.5 gives 1.5 of 3 and reads "1 /
// 3". A target that is not finite or not positive reads "0 / 0".
std::string PromotionEventMenu::GoalProgressText(double progress, double target)
{
    const double whole = std::isfinite(target) && target > 0 ? std::ceil(target) : 0.0;
    const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    // The 1e-9 makes up for products that land just under a whole number: 0.29 * 100 is
    // 28.999999999999996 in doubles and would otherwise read 28. The min keeps that nudge from
    // passing the target.
    return EventMenuWhole(std::min(std::floor(p * whole + 1e-9), whole)) + " / " + EventMenuWhole(whole);
}

int64_t PromotionEventMenu::SecondsLeft(int64_t end, int64_t now)
{
    // end - now without overflow: a past end is 0 left, a far one the largest.
    int64_t left = 0;
    // On overflow left holds the wrapped difference, whose sign means nothing, so the operands
    // themselves are compared.
    if (__builtin_sub_overflow(end, now, &left))
        left = end > now ? std::numeric_limits<int64_t>::max() : 0;
    return std::max<int64_t>(left, 0);
}

std::string PromotionEventMenu::TimeLeftLine(int64_t end, int64_t now)
{
    return LocalizedText::Get(kTimeLeftKey) + kTimeSeparator + MenuHelper::Colorize(MenuHelper::FormatDuration(SecondsLeft(end, now), true));
}

Player* PromotionEventMenu::CurrentPlayer() const { return ShopOffer::CurrentPlayer(); }

// Null without a record, without a provider, or when the provider has no definition for the key.
// Callers either test the result or run behind Refresh's test.
const PromotionEventInfo* PromotionEventMenu::Definition() const
{
    const IMissionProvider* provider = Core::ServiceRegistry::get_MissionProvider();
    return m_Event && provider ? provider->GetMission(m_Event->Key) : nullptr;
}

void PromotionEventMenu::OnAwake()
{
    EventMenuSetText(InfoLabel, TextUtils::ToUpper(LocalizedText::Get(kInfoLabelKey)));
    EventMenuSetText(ProgressLabel, TextUtils::ToUpper(LocalizedText::Get(kProgressLabelKey)));
    BuildInfoRows();
}

void PromotionEventMenu::BuildInfoRows()
{
    // Rows that exist already are kept, so a second call adds none.
    if (!m_InfoRows.empty() || !InfoRowTemplate)
        return;
    const OrvanEngine::Ref<OrvanEngine::GameObject> source = InfoRowTemplate->get_gameObject();
    const std::string name = source->get_name()->ToUTF8();
    for (int32_t i = 0; i < kInfoRows; ++i)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> copy = OrvanEngine::Object::Instantiate(source).As<OrvanEngine::GameObject>();
        const OrvanEngine::Ref<PromotionInfoRow> row = copy ? copy->GetComponent<PromotionInfoRow>() : nullptr;
        // A template without its row component is a broken prefab and fails here, before a null
        // could enter m_InfoRows, which UpdateTexts dereferences.
        if (!row)
            ThrowNullReference("The event menu's info row template lacks its row");
        copy->set_name(OrvanEngine::String::New(name + "_" + std::to_string(i)));
        if (InfoRowParent)
            copy->get_transform()->SetParent(OrvanEngine::Ref<OrvanEngine::Transform>(InfoRowParent.Get()), false);
        copy->get_transform()->SetSiblingIndex(i);
        EventMenuPlaceRow(copy->get_transform(), static_cast<size_t>(i), kInfoRows);
        // Copies start hidden; UpdateTexts turns on those that have an entry.
        copy->SetActive(false);
        m_InfoRows.push_back(row);
    }
    // The template is only a source for copies; left active it would show as an extra row.
    source->SetActive(false);
}

void PromotionEventMenu::OnOpened(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& parameters)
{
    // Drops the record of an earlier opening, which FindEvent would otherwise keep in place of the
    // new key.
    m_Event = nullptr;
    Player* player = CurrentPlayer();
    std::string key;
    // A record given directly wins over the promotion. An input with neither leaves the key empty,
    // and Refresh then hides the content.
    if (auto* input = dynamic_cast<PromotionEventInput*>(parameters.Get()))
    {
        if (input->Event)
            m_Event = input->Event;
        else if (input->SourcePromotion)
            key = input->SourcePromotion->Id;
    }
    else if (auto* window = dynamic_cast<App::PromotionWindowInput*>(parameters.Get()); window && window->Promotion)
        key = window->Promotion->Id;   // the promotion service's event promotions
    else if (parameters)
        ThrowInvalidCast("The event menu is opened with an event or a promotion");
    m_Key = m_Event ? m_Event->Key : key;
    // m_Key must be set before this test: FindEvent searches by it and, as a side effect, fills
    // m_Event, which the marking below needs when the menu was opened by a promotion.
    if (!m_Event && !key.empty() && !FindEvent())
        LogWarning("Promotion event menu: the player takes no part in " + key);
    if (m_Event && player)
        PromotionOps::MarkSeen(player, m_Event->Key);
    Subscribe(true);
    Refresh();
}

void PromotionEventMenu::OnRefresh()
{
    if (auto* host = dynamic_cast<WindowFrame*>(Opener.Get()))
        host->SetTitle(TextUtils::ToUpper(LocalizedText::Get(kTitleKey)), std::string(), std::string());
}

// Searches only while no record is held, so a held one is never exchanged. False means there is
// none yet, and a later Refresh tries again.
bool PromotionEventMenu::FindEvent()
{
    Player* player = CurrentPlayer();
    if (!m_Event && !m_Key.empty() && player)
        if (const MissionRecordRef* found = player->missions.ByKey.TryGet(m_Key))
            m_Event = *found;
    return m_Event != nullptr;
}

void PromotionEventMenu::Refresh()
{
    FindEvent();
    // SecondsLeft never returns -1, so the Update at the end writes the label even if the seconds
    // equal those last shown.
    m_ShownLeft = -1;
    const PromotionEventInfo* definition = Definition();
    if (m_Event && !definition)
        LogWarning("Promotion event menu: " + m_Event->Key + " is no longer delivered");
    // Hidden unless both record and definition exist. The window title is still set in that case,
    // because OnRefresh comes before the return.
    EventMenuShow(ContentRoot, m_Event != nullptr && definition != nullptr);
    OnRefresh();
    if (!m_Event || !definition)
        return;
    UpdateTexts();
    UpdateTasks();
    UpdateOffer();
    // Called directly so that the time is right at once and not only from the next frame.
    Update();
}

void PromotionEventMenu::UpdateOffer()
{
    const PromotionEventInfo* definition = Definition();
    // The two arms differ in value category, so the result is a temporary copy whose life the
    // reference extends; key does not point into the definition.
    const std::string& key = definition ? definition->Extra : std::string();
    const std::shared_ptr<App::PromotionService>& service = App::OnlineContent::Promotions();
    const App::PromotionRef promotion = !key.empty() && service ? service->FindById(key, App::PromotionKind::Triggered) : nullptr;
    EventMenuShow(OfferSection, promotion != nullptr);
    const std::string shown = promotion ? key : std::string();
    // The same promotion keeps its cell; another one is shown afresh.
    if (shown == m_OfferShown)
        return;
    m_OfferShown = shown;
    // Written when an offer first shows: the screen's texts share the HUD's font atlas, which has little room to spare.
    if (promotion)
        EventMenuSetText(OfferLabel, TextUtils::ToUpper(LocalizedText::Get(kOfferLabelKey)));
    if (Offer)
    {
        // Rows are cleared before the new promotion is shown, and also when there is none, so
        // nothing of the former offer stays in the cell.
        Offer->HideRows();
        if (promotion)
            Offer->ShowPromotion(promotion);
    }
}

void PromotionEventMenu::UpdateTexts()
{
    const PromotionEventInfo& definition = Deref(Definition());
    EventMenuSetText(TitleText, TextUtils::ToUpper(EventMenuText(definition.Offer.Title)));
    EventMenuSetText(SubtitleText, EventMenuText(definition.Offer.Subtitle));
    EventMenuSetText(DescriptionText, EventMenuText(definition.Offer.Body));
    // An event with Flag set shows no timer; Update skips it by the same test.
    EventMenuShow(TimerRow, !definition.Flag);
    const std::vector<OfferEntry>& entries = definition.Offer.Entries;
    EventMenuShow(InfoSection, !entries.empty());
    if (entries.size() > static_cast<size_t>(kInfoRows))
        LogWarning("Promotion event menu: " + m_Event->Key + " has " + std::to_string(entries.size()) + " info rows; the first " +
                   std::to_string(kInfoRows) + " are shown");
    Ui::ISpriteCache* sprites = Ui::ServiceRegistry::get_SpriteCache();
    for (size_t i = 0; i < m_InfoRows.size(); ++i)
    {
        const PromotionInfoRow& row = Deref(m_InfoRows[i].Get());
        // Rows beyond the entries are switched off, as an earlier event may have filled them: with
        // 2 entries, rows 2 to 4 are hidden.
        const bool shown = i < entries.size();
        row.get_gameObject()->SetActive(shown);
        if (!shown)
            continue;
        EventMenuSetText(row.Label, EventMenuText(entries[i].Label));
        if (row.Icon && sprites && entries[i].Icon)
            row.Icon->set_sprite(sprites->GetLoadedSprite(entries[i].Icon->Sheet(), entries[i].Icon->Sprite()));
    }
}

// Makes cells on demand up to the index: asked for 4 with 2 present, it clones three. Each round
// adds a cell or throws, so the loop ends. Without a template it returns null for an index not yet
// made.
OrvanEngine::Ref<PromotionTaskCell> PromotionEventMenu::TaskCellAt(size_t index)
{
    while (m_TaskCells.size() <= index && TaskTemplate)
    {
        const OrvanEngine::Ref<OrvanEngine::GameObject> source = TaskTemplate->get_gameObject();
        const OrvanEngine::Ref<OrvanEngine::GameObject> copy = OrvanEngine::Object::Instantiate(source).As<OrvanEngine::GameObject>();
        const OrvanEngine::Ref<PromotionTaskCell> cell = copy ? copy->GetComponent<PromotionTaskCell>() : nullptr;
        if (!cell)
            ThrowNullReference("The event menu's goal row template lacks its cell");
        // The suffix is the cell's own index, which holds only as long as the name is set before
        // push_back.
        copy->set_name(OrvanEngine::String::New(source->get_name()->ToUTF8() + "_" + std::to_string(m_TaskCells.size())));
        if (TaskListParent)
            copy->get_transform()->SetParent(OrvanEngine::Ref<OrvanEngine::Transform>(TaskListParent.Get()), false);
        source->SetActive(false);
        m_TaskCells.push_back(cell);
    }
    return index < m_TaskCells.size() ? m_TaskCells[index] : nullptr;
}

void PromotionEventMenu::UpdateTasks()
{
    const PromotionEventInfo& definition = Deref(Definition());
    const std::vector<std::shared_ptr<Goal>>& goals = m_Event->Goals.Goals;
    const size_t n = goals.size();
    EventMenuShow(ProgressSection, n > 0);
    // Done here too because TaskCellAt hides the template only when it clones, which it does not
    // for an event without goals.
    if (TaskTemplate)
        TaskTemplate->get_gameObject()->SetActive(false);
    Player* player = CurrentPlayer();
    // Without stat descriptors progress is not measured, and a goal reads as all or nothing by its
    // Done flag.
    const bool measured = GameplaySeams::StatDescriptors() != nullptr;
    std::string log = "Promotion event menu: " + m_Event->Key + " shows " + std::to_string(n) + " goals";
    for (size_t j = 0; j < n; ++j)
    {
        const OrvanEngine::Ref<PromotionTaskCell> cell = TaskCellAt(j);
        if (!cell)
            break;
        const Goal& goal = Deref(goals[j].get());
        // Laid out for at least three rows, so a single goal takes the top third instead of
        // stretching over the whole list.
        EventMenuPlaceRow(cell->get_transform(), j, std::max<size_t>(n, 3));
        cell->get_gameObject()->SetActive(true);
        const NullableText title = definition.Goals.GetGoalTitle(goal.ObjectiveKey);
        // A goal without a title is named by its raw objective key, so its row is never blank for
        // that reason.
        const std::string name = title && !title->empty() ? LocalizedText::Get(*title) : goal.ObjectiveKey;
        double current = 0;
        const float progress = measured ? goal.GetProgress(player, current) : (goal.Done ? 1.0f : 0.0f);
        const std::string shown = GoalProgressText(progress, goal.Target);
        EventMenuSetText(cell->NameText, name);
        EventMenuSetText(cell->ProgressText, shown);
        EventMenuShow(cell->Separator, j + 1 < n);
        log += (j == 0 ? ": " : "; ") + name + " " + shown;
    }
    // Hides cells left from an event with more goals: with 5 cells and 3 goals, those at 3 and 4.
    for (size_t j = n; j < m_TaskCells.size(); ++j)
        m_TaskCells[j]->get_gameObject()->SetActive(false);
    EventMenuSetText(ProgressText, LocalizedText::Get(kGoalCountKey, TextContext().Set("count", static_cast<int32_t>(n))));
    Log(log);
}

void PromotionEventMenu::Update()
{
    // Runs outside Refresh as well, so it must cope with having no event, as after OnClosed.
    if (!m_Event || !TimeLeftText)
        return;
    const PromotionEventInfo* definition = Definition();
    if (!definition || definition->Flag)
        return;
    // Written when the whole seconds left change, not every frame.
    const int64_t now = EventMenuNow();
    const int64_t left = SecondsLeft(m_Event->End, now);
    if (left == m_ShownLeft)
        return;
    m_ShownLeft = left;
    EventMenuSetText(TimeLeftText, TimeLeftLine(m_Event->End, now));
}

void PromotionEventMenu::OnClosed()
{
    // Comes first so that no notice can refresh the menu while its state is being cleared.
    Subscribe(false);
    for (const OrvanEngine::Ref<PromotionTaskCell>& cell : m_TaskCells)
        cell->get_gameObject()->SetActive(false);
    m_Event = nullptr;
    m_Key.clear();
    // Must be cleared along with the rows: if the same promotion came up at the next opening,
    // UpdateOffer would take it for shown and leave the cell empty.
    m_OfferShown.clear();
    if (Offer)
        Offer->HideRows();
}

void PromotionEventMenu::OnDestroy()
{
    // Covers a menu destroyed while open; after a normal close m_Subscribed is false and this does
    // nothing.
    Subscribe(false);
    MenuBase::OnDestroy();
}

void PromotionEventMenu::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    // Repeated calls with the same state are ignored, so handlers are not added twice. Without
    // game events the flag stays unchanged and a later call can try again.
    if (!events || on == m_Subscribed)
        return;
    const OrvanEngine::Ref<PromotionEventMenu> self = OrvanEngine::RefTo(this);
    // The delegates are built anew on each call, so removal relies on two of them bound to the
    // same method and object being equal. Adding and removing must therefore bind alike.
    const auto started = GameEvent114Handler::Bind<&PromotionEventMenu::OnEventNotice>(self);
    const auto expired = GameEvent115Handler::Bind<&PromotionEventMenu::OnEventNotice>(self);
    const auto continued = GameEvent117Handler::Bind<&PromotionEventMenu::OnEventNotice>(self);
    // The promotions changed (a feed arrived): the offer may be there now.
    if (const std::shared_ptr<App::AppEventHub> app = App::ServiceRegistry::Events())
    {
        if (on)
            app->AppEvent11 += Delegate<void()>::Bind<&PromotionEventMenu::UpdateOfferIfShown>(self);
        else
            app->AppEvent11 -= Delegate<void()>::Bind<&PromotionEventMenu::UpdateOfferIfShown>(self);
    }
    if (on)
    {
        events->add_PromotionEventStarted(started);
        events->add_PromotionEventExpired(expired);
        events->add_PromotionEventContinued(continued);
    }
    else
    {
        events->remove_PromotionEventStarted(started);
        events->remove_PromotionEventExpired(expired);
        events->remove_PromotionEventContinued(continued);
    }
    m_Subscribed = on;
}

// The key is not compared: a notice about another event just writes the same content again.
void PromotionEventMenu::OnEventNotice(Player*, const std::string&) { Refresh(); }

void PromotionEventMenu::UpdateOfferIfShown()
{
    // The hub may raise this while the menu still waits for its event; the offer is then left to
    // the Refresh that finds it.
    if (m_Event && Definition())
        UpdateOffer();
}
} // namespace Game
