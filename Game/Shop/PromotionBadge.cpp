/*
 * Fills two HUD badges and keeps them current while the component is enabled. Refresh picks the
 * content: the main badge takes the latest live event of its kind or else the first usable player
 * slot, and the second badge takes only an event of its own kind. The chosen content passes
 * through SetContent, which stores a tap action and an optional end time in the badge slot. From
 * then on Tick writes the countdown and OnClick runs the action. Game notices of all three sorts
 * lead back to Refresh, which chooses from scratch and keeps no earlier choice.
 */
#include "Game/Shop/PromotionBadge.h"

#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/PromotionEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/Goals.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Menus/MenuManager.h"
#include "Game/Shop/PromotionEventMenu.h"
#include "Game/Shop/ShopOffer.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Time.h"

namespace Game
{
namespace
{
constexpr int32_t kBadgeEventWindow = 9, kBadgeEventContent = 68, kBadgeOffersContent = 30;

// Without app services the time is 0, so a positive end time counts as still ahead, not as ended.
int64_t BadgeNow()
{
    const std::shared_ptr<IAppServices>& clock = GameplaySeams::AppServices();
    return clock ? clock->GetUnixTime() : 0;
}

// The menus take no tap while they are busy.
MenuManager* BadgeFreeMenus()
{
    MenuManager* menus = Ui::ServiceRegistry::get_MenuManager().Get();
    // Null stands for both a missing manager and a busy one, so callers need a single test. A tap
    // made meanwhile is dropped, not queued.
    return menus && !menus->get_IsBusy() ? menus : nullptr;
}

// Null without a provider; FindBestEvent then matches no event, and ShowPromotionEvent shows no
// countdown.
const PromotionEventInfo* BadgeDefinition(const std::string& key)
{
    const IMissionProvider* provider = Core::ServiceRegistry::get_MissionProvider();
    return provider ? provider->GetMission(key) : nullptr;
}
} // namespace

std::string PromotionBadgeSlot::FormatTimeLeft(int64_t remaining)
{
    return remaining <= 0 ? LocalizedText::Get(kEndedKey) : MenuHelper::FormatDuration(remaining, true);
}

// SetContent calls this too, so the button is bound even if content arrives first. The flag keeps
// the listener single; a second one would run the action twice per tap.
void PromotionBadgeSlot::Awake()
{
    if (m_Awake)
        return;
    m_Awake = true;
    if (Button)
        Button->get_onClick()->AddListener(OrvanEngine::ScriptAction<>(OrvanEngine::RefTo(this), &PromotionBadgeSlot::OnClick));
}

void PromotionBadgeSlot::ShowPromotionEvent(const MissionRecordRef& event)
{
    m_Event = event;
    const PromotionEventInfo* definition = event ? BadgeDefinition(event->Key) : nullptr;
    std::optional<int64_t> end;
    // The end stays empty when the definition is missing or has Flag set, which hides the time row
    // and makes Tick skip the label.
    if (definition && !definition->Flag)
        end = event->End;
    MissionRecordRef shown = event;
    SetContent(
        [shown] {
            // Checked at the tap and not when the content is set, since the menus may become busy
            // or free in between.
            MenuManager* menus = BadgeFreeMenus();
            if (!menus)
                return;
            OrvanEngine::Ref<PromotionEventInput> input = OrvanEngine::New<PromotionEventInput>();
            input->Event = shown;
            Log("Promotion badge: " + shown->Key + " opens its event screen");
            menus->OpenMenu(kBadgeEventWindow, kBadgeEventContent, input, false, true);
        },
        event && !event->Viewed, end);
}

// The end is start plus duration: 1000 and 3600 give 4600. Without a definition the duration is 0,
// so the end equals the start. A sum too large for 64 bits is held at the maximum instead of
// wrapping into the past.
void PromotionBadgeSlot::ShowPlayerSlot(const PlayerSlot& slot)
{
    m_Event = nullptr;
    const SlotDefinition* definition = slot.GetDefinition();
    int64_t end = 0;
    if (__builtin_add_overflow(slot.start, definition ? definition->duration : 0, &end))
        end = std::numeric_limits<int64_t>::max();
    SetContent(
        [] {
            if (MenuManager* menus = BadgeFreeMenus())
            {
                Log("Promotion badge: the timed offers open");
                menus->OpenMenu(kBadgeEventWindow, kBadgeOffersContent, nullptr, false, true);
            }
        },
        !slot.seen, end);
}

void PromotionBadgeSlot::SetContent(std::function<void()> action, bool marker, std::optional<int64_t> end)
{
    Awake();
    if (TimeRow)
        TimeRow->SetActive(end.has_value());
    if (NewMarker)
        NewMarker->SetActive(marker);
    m_Action = std::move(action);
    // m_ShownText is deliberately not reset with the rest: it still matches what the label holds,
    // so new content with the same reading causes no rewrite.
    m_End = end;
    // The label is written at the next tick, as a running timer would.
    m_Timer = 0;
}

void PromotionBadgeSlot::OnClick()
{
    if (m_Action)
        m_Action();
}

void PromotionBadgeSlot::Update() { Tick(OrvanEngine::Time::get_deltaTime()); }

void PromotionBadgeSlot::Tick(float seconds)
{
    m_Timer -= seconds;
    // A timer of exactly 0 passes this test, so after SetContent the label is written on the next
    // tick even if that frame took no time.
    if (!m_End || m_Timer > 0)
        return;
    m_Timer = kTextInterval;
    const int64_t now = BadgeNow();
    int64_t remaining = 0;
    // The subtraction can overflow only when end and time have opposite signs, so comparing them
    // tells the direction. An end at the maximum with a time of -1 gives the maximum; an end far
    // below the time gives 0, which reads as ended.
    if (__builtin_sub_overflow(*m_End, now, &remaining))
        remaining = *m_End > now ? std::numeric_limits<int64_t>::max() : 0;
    // Written only when it reads otherwise: a new text rebuilds the HUD's canvas.
    std::string text = FormatTimeLeft(remaining);
    if (TimeLeftText && text != m_ShownText)
    {
        TimeLeftText->set_text(OrvanEngine::String::New(text));
        m_ShownText = std::move(text);
    }
}

// Returns the unexpired event of this kind with the latest start, or null. The comparison is
// strict, so a tie keeps the one met first: starts of 100, 250 and 250 yield the second.
MissionRecordRef PromotionBadge::FindBestEvent(const Player& player, int32_t kind)
{
    MissionRecordRef best;
    for (const auto& [key, event] : player.missions.ByKey)
    {
        if (!event || event->Expired)
            continue;
        const PromotionEventInfo* definition = BadgeDefinition(key);
        if (!definition || definition->Labels.Kind != kind)
            continue;
        if (!best || event->Start > best->Start)
            best = event;
    }
    return best;
}

void PromotionBadge::OnEnable()
{
    Subscribe(true);
    // Notices are not received while disabled, so the choice is made anew here to catch up on
    // whatever changed.
    Refresh();
}

void PromotionBadge::OnDisable() { Subscribe(false); }

// Without a current player both badges stay as they were.
void PromotionBadge::Refresh()
{
    const Player* player = ShopOffer::CurrentPlayer();
    if (!player)
        return;
    const MissionRecordRef main = FindBestEvent(*player, kMainKind);
    // A player slot is looked up only when no main event exists, so an event takes precedence over
    // the timed offers.
    const PlayerSlot* slot = main ? nullptr : player->slots.FindFirstUsable();
    if (MainSlot)
    {
        // A badge with nothing to show is only deactivated and keeps its old action and end; both
        // are replaced in the same call that activates it again.
        MainSlot->get_gameObject()->SetActive(main || slot);
        if (main)
            MainSlot->ShowPromotionEvent(main);
        else if (slot)
            MainSlot->ShowPlayerSlot(*slot);
    }
    const MissionRecordRef second = FindBestEvent(*player, kSecondKind);
    if (SecondSlot)
    {
        SecondSlot->get_gameObject()->SetActive(second != nullptr);
        if (second)
            SecondSlot->ShowPromotionEvent(second);
    }
}

// The handlers fall into three groups by signature: goals, events and player slots. Each one added
// must have its counterpart in the removal branch, or it would go on calling Refresh after
// OnDisable. Without an event service m_Subscribed stays unchanged, so a later call can still take
// effect.
void PromotionBadge::Subscribe(bool on)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events || on == m_Subscribed)
        return;
    const OrvanEngine::Ref<PromotionBadge> self = OrvanEngine::RefTo(this);
    const auto assigned = GameEvent110Handler::Bind<&PromotionBadge::OnGoalNotice>(self);
    const auto flagged = GameEvent111Handler::Bind<&PromotionBadge::OnGoalNotice>(self);
    const auto started = GameEvent114Handler::Bind<&PromotionBadge::OnEventNotice>(self);
    const auto expired = GameEvent115Handler::Bind<&PromotionBadge::OnEventNotice>(self);
    const auto viewed = GameEvent116Handler::Bind<&PromotionBadge::OnEventNotice>(self);
    const auto continued = GameEvent117Handler::Bind<&PromotionBadge::OnEventNotice>(self);
    const auto reset = GameEvent119Handler::Bind<&PromotionBadge::OnSlotNotice>(self);
    const auto opened = GameEvent120Handler::Bind<&PromotionBadge::OnSlotNotice>(self);
    const auto seen = GameEvent121Handler::Bind<&PromotionBadge::OnSlotNotice>(self);
    const auto counted = GameEvent122Handler::Bind<&PromotionBadge::OnSlotNotice>(self);
    const auto completed = GameEvent123Handler::Bind<&PromotionBadge::OnSlotNotice>(self);
    if (on)
    {
        events->add_GoalAssigned(assigned);
        events->add_GoalFlagged(flagged);
        events->add_PromotionEventStarted(started);
        events->add_PromotionEventExpired(expired);
        events->add_PromotionEventViewed(viewed);
        events->add_PromotionEventContinued(continued);
        events->add_OfferReset(reset);
        events->add_OfferStarted(opened);
        events->add_OfferFlagged(seen);
        events->add_OfferCounted(counted);
        events->add_OfferCompleted(completed);
    }
    else
    {
        events->remove_GoalAssigned(assigned);
        events->remove_GoalFlagged(flagged);
        events->remove_PromotionEventStarted(started);
        events->remove_PromotionEventExpired(expired);
        events->remove_PromotionEventViewed(viewed);
        events->remove_PromotionEventContinued(continued);
        events->remove_OfferReset(reset);
        events->remove_OfferStarted(opened);
        events->remove_OfferFlagged(seen);
        events->remove_OfferCounted(counted);
        events->remove_OfferCompleted(completed);
    }
    m_Subscribed = on;
}

void PromotionBadge::OnEventNotice(Player*, const std::string&) { Refresh(); }

// Only the goals of promotion events (list mode 2) move the badge.
void PromotionBadge::OnGoalNotice(Player*, Goal* goal)
{
    // Goals without an owner are passed over as well.
    if (goal && goal->get_Owner() && goal->get_ListMode() == 2)
        Refresh();
}

// Any slot's notice counts, not just that of the slot on display, because it can change which slot
// is the first usable one.
void PromotionBadge::OnSlotNotice(PlayerSlot*) { Refresh(); }
} // namespace Game
