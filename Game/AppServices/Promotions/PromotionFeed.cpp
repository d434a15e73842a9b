/*
 * Turns the game server's promotion answer into the feed's sorted list and reports single
 * promotions back to the server. Game events and the start parameters lead to Refresh, which
 * starts CreateRefreshRoutine as a coroutine: it posts the player's payload, reads the records,
 * loads their pictures, filters and sorts them through Accept, stores their states with the
 * promotion service and raises AppEvent11 last. Paused is shared between the event handlers and
 * Refresh, and holds back new refreshes but not one already running. Accept raises
 * PromotionReported for promotions the player has no saved state for, and PromotionReporter
 * answers that event with a request of its own.
 */
#include "Game/AppServices/Promotions/PromotionFeed.h"

#include <algorithm>
#include <utility>

#include "Game/AppServices/AccountLogin.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/ConfigRefresh.h"
#include "Game/AppServices/Messages/LinkTracker.h"
#include "Game/AppServices/Promotions/OnlineContent.h"
#include "Game/AppServices/Promotions/PromotionService.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Events/GameEvents.h"
#include "Game/Generic/ServerRequest.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game::App
{
namespace promotion_feed_detail
{
// Advances the request's routine by one step and returns whether it has to be waited for. A null
// routine, or an object that is no IEnumerator, makes the cast null and returns false, which ends
// the caller's wait loop instead of crashing it.
bool StepCall(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine, const char* what)
{
    auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    return step && StepNestedRoutine(*step, what);
}
// Hands the inner routine's current value to the outer coroutine, which yields it in turn, so the
// host waits for whatever the inner routine waits for.
OrvanEngine::Ref<OrvanEngine::ScriptObject> CallCurrent(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine)
{
    auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    return step ? step->get_Current() : nullptr;
}
// Names a record in the drop warnings. It must cope with any JSON, since the records that reach it
// are those that failed to build; the cut to 64 characters keeps a huge id from flooding the log.
std::string IdOf(const JsonValue& record)
{
    if (record.IsObject())
        if (const JsonValue* id = record.AsObject().TryGet("id"); id && id->IsString())
            return id->AsString().substr(0, 64);
    return "(no id)";
}
} // namespace promotion_feed_detail

// Sorts the higher priority first: with a at 5 and b at 9 the difference is 4, the result 1, and a
// goes behind b. A promotion without content counts as priority 0.
int32_t PromotionFeed::ComparePriority(const Promotion& a, const Promotion& b)
{
    const int64_t pa = a.Content ? a.Content->Priority : 0;
    const int64_t pb = b.Content ? b.Content->Priority : 0;
    // Widened: two extreme priorities would overflow a 32-bit difference.
    const int64_t d = pb - pa;
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

std::vector<PromotionRef> PromotionFeed::ReadAnswer(const JsonValue& answer) { return ReadRecords(answer, false); }
// A JsonValue&& cannot bind to a const object, so the const that ReadRecords casts away was added
// by its own parameter type alone. Passing take as true from the overload above would break that.
std::vector<PromotionRef> PromotionFeed::ReadAnswer(JsonValue&& answer) { return ReadRecords(answer, true); }

// An answer that is no object, or has no array under the list key, gives an empty list rather than
// an error.
std::vector<PromotionRef> PromotionFeed::ReadRecords(const JsonValue& answer, bool take)
{
    std::vector<PromotionRef> read;
    if (!answer.IsObject())
        return read;
    const JsonValue* list = answer.AsObject().TryGet(kListKey);
    if (list == nullptr || !list->IsArray())
        return read;
    const JsonValue::Array& records = list->AsArray();
    if (records.size() > kMaxPromotions)
        LogWarning("Promotions: the answer holds " + std::to_string(records.size()) + " promotions; the first " + std::to_string(kMaxPromotions) + " are read");
    const size_t count = std::min(records.size(), kMaxPromotions);
    read.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const JsonValue& record = records[i];
        try
        {
            // Taken, the answer is the caller's own value, so its records are too.
            PromotionRef promotion = take ? Promotion::FromJson(std::move(const_cast<JsonValue&>(record))) : Promotion::FromJson(record);
            // Runs inside the try and before the push_back, so a promotion whose initialisation
            // throws never gets into the list.
            promotion->Initialize();
            read.push_back(std::move(promotion));
        }
        catch (const PromotionDataError& e)
        {
            LogWarning("Promotions: promotion " + promotion_feed_detail::IdOf(record) + " dropped, key " + e.Key + ": " + e.what());
        }
        catch (const std::exception& e)
        {
            LogWarning("Promotions: promotion " + promotion_feed_detail::IdOf(record) + " dropped: " + e.what());
        }
    }
    return read;
}

// Works without a player too: the level and floor are then sent as 0 and the account as not
// linked.
JsonValue PromotionFeed::BuildPayload(const Player* player)
{
    JsonValue::Object payload;
    payload.Set(kLevelKey, JsonValue(player ? player->level : 0));
    payload.Set(kAccountLinkedKey, JsonValue(player != nullptr && !IsNullOrEmpty(player->accountId)));
    payload.Set(kFloorNumberKey, JsonValue(player ? player->GetFloorIndex(false) : 0));
    LinkTracker::WriteReport(player, payload);
    return JsonValue(std::move(payload));
}

// Takes the list by value because the accepted entries are moved out of it; the invalid ones are
// released with it on return.
std::vector<PromotionRef> PromotionFeed::Accept(std::vector<PromotionRef> read, PromotionService& service, Player* player)
{
    std::vector<PromotionRef> accepted;
    for (PromotionRef& promotion : read)
    {
        if (!promotion->IsValid())
            continue;
        // The player's saved word doubles as the mark that a promotion was received before.
        // Without one, or without a player at all, the promotion counts as new and is reported.
        const int64_t* saved = player ? player->promotionStates.TryGet(promotion->Id) : nullptr;
        if (saved == nullptr)
            if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
                hub->PromotionReported.Raise(promotion->Id, PromotionService::kReceivedTag);
        // The saved word goes in before the lock flag, because assigning the state afterwards
        // would wipe the flag. A new promotion starts from 0.
        promotion->State = PromotionState(saved ? *saved : 0);
        if (promotion->HasOpenConditions())
            promotion->State.SetFlag(PromotionState::Locked, true);
        else
            service.StartDeadline(*promotion);
        // Has to come before the move on the next line, which leaves this reference empty.
        service.OnPromotionAdded(*promotion);
        accepted.push_back(std::move(promotion));
    }
    // The stable sort keeps promotions of equal priority in the order the server sent them.
    std::stable_sort(accepted.begin(), accepted.end(), [](const PromotionRef& a, const PromotionRef& b) { return ComparePriority(*a, *b) < 0; });
    return accepted;
}

// The two routines are started independently, so the promotion download does not wait for the
// configuration to arrive. Without a coroutine host nothing is started and nothing is queued for
// later.
void PromotionFeed::Refresh()
{
    if (Paused)
    {
        Log("Promotions: a refresh is held back while a boost or challenge runs");
        return;
    }
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines();
    if (!host)
        return;
    host->RunCoroutine(StartWithCallback(ConfigRefresh::CreateRefreshRoutine(), nullptr));
    host->RunCoroutine(StartWithCallback(CreateRefreshRoutine(), nullptr));
}

// With interval 5, the indexes 0, 5 and 10 refresh and 7 does not. The checks before the modulo
// keep 0 from dividing; negative intervals other than -1 act like 0.
bool PromotionFeed::RefreshesAtFloor(int32_t index, int32_t interval)
{
    if (interval == -1)
        return true;
    if (interval <= 0)
        return index == 0;
    return index % interval == 0;
}

// One table of event, number and handler serves both adding and removing, so the two cannot drift
// apart. The row BoostStarted, 091, OnBoostStarted expands to add_BoostStarted with a
// GameEvent091Handler bound to OnBoostStarted, and to the matching remove_BoostStarted. A new
// event needs only a new row.
#define ORVAN_PROMOTION_FEED_EVENTS(X)                                                                                           \
    X(BoostStarted, 091, OnBoostStarted)                                                                                     \
    X(BoostEnded, 092, OnBoostEnded)                                                                                         \
    X(ChallengeStarted, 108, OnChallengeStarted)                                                                             \
    X(ChallengeEnded, 109, OnChallengeEnded)                                                                                 \
    X(ProgressReborn, 060, OnReborn)                                                                                         \
    X(FloorFinished, 006, OnFloorFinished)                                                                                   \
    X(OfferStarted, 120, OnOfferStarted)

// Unsubscribing first makes a repeated call harmless: no handler is registered twice, and handlers
// from an earlier call go away if promotions have been switched off since. The delegates hold a
// raw this, so the feed must outlive its subscription.
void PromotionFeed::Subscribe()
{
    Unsubscribe();
    if (!Core::ServiceRegistry::get_Balance().PromotionsEnabled)
        return;
    if (IGameEvents* events = Game::ServiceRegistry::get_Events())
    {
#define ORVAN_ADD_FEED_EVENT(name, number, handler) events->add_##name(GameEvent##number##Handler::BindRaw<&PromotionFeed::handler>(this));
        ORVAN_PROMOTION_FEED_EVENTS(ORVAN_ADD_FEED_EVENT)
#undef ORVAN_ADD_FEED_EVENT
        m_Events = events;
    }
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
        hub->StartParametersReceived += Delegate<void()>::BindRaw<&PromotionFeed::OnStartParameters>(this);
    m_Subscribed = true;
}

// The pause is lifted even when nothing was subscribed: once the handlers are gone, no end event
// would arrive to clear it and Refresh would stay blocked.
void PromotionFeed::Unsubscribe()
{
    Paused = false;
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    // The hub subscribed to, not a newer one a restart put in its place.
    if (IGameEvents* events = std::exchange(m_Events, nullptr); events && events == Game::ServiceRegistry::get_Events())
    {
#define ORVAN_REMOVE_FEED_EVENT(name, number, handler) events->remove_##name(GameEvent##number##Handler::BindRaw<&PromotionFeed::handler>(this));
        ORVAN_PROMOTION_FEED_EVENTS(ORVAN_REMOVE_FEED_EVENT)
#undef ORVAN_REMOVE_FEED_EVENT
    }
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
        hub->StartParametersReceived -= Delegate<void()>::BindRaw<&PromotionFeed::OnStartParameters>(this);
}
#undef ORVAN_PROMOTION_FEED_EVENTS

void PromotionFeed::OnBoostStarted() { Paused = true; }
void PromotionFeed::OnChallengeStarted(Player*, int32_t) { Paused = true; }

// The flag has to be cleared before the call, since Refresh returns at once while it is set. The
// same holds for the end of a challenge.
void PromotionFeed::OnBoostEnded()
{
    Paused = false;
    Log("Promotions: the boost's end asks for a refresh");
    Refresh();
}

void PromotionFeed::OnChallengeEnded(Player*, int32_t, int32_t)
{
    Paused = false;
    Log("Promotions: the challenge's end asks for a refresh");
    Refresh();
}

void PromotionFeed::OnReborn(Player*, int32_t, int32_t)
{
    Log("Promotions: the rebirth asks for a refresh");
    Refresh();
}

// The interval is read from the balance settings at each finished floor, so a changed value counts
// from the next floor on.
void PromotionFeed::OnFloorFinished(Battlefield*)
{
    const std::shared_ptr<Player> player = CurrentGamePlayer();
    if (!player)
        return;
    const int32_t index = player->GetFloorIndex(false);
    if (!RefreshesAtFloor(index, Core::ServiceRegistry::get_Balance().PromotionRefreshFloors))
        return;
    Log("Promotions: floor index " + std::to_string(index) + " asks for a refresh");
    Refresh();
}

void PromotionFeed::OnOfferStarted(PlayerSlot*)
{
    Log("Promotions: an offer's start asks for a refresh");
    Refresh();
}

void PromotionFeed::OnStartParameters()
{
    Log("Promotions: the start parameters ask for a refresh");
    Refresh();
}

OrvanEngine::Enumerator PromotionFeed::CreateRefreshRoutine()
{
    namespace pfd = promotion_feed_detail;
    // A weak reference lets the feed be released while the download runs; everything after the
    // waits goes through the locked pointer instead of this.
    const std::weak_ptr<PromotionFeed> weak = weak_from_this();
    AppLog::Write("Promotions: downloading");
    // Held only while the payload is built. Keeping it across the yields would keep an old player
    // object alive for the whole download.
    std::shared_ptr<Player> player = CurrentGamePlayer();
    auto call = ServerRequest<JsonValue>::PostTo(kPath, BuildPayload(player.get()));
    player = nullptr;
    while (pfd::StepCall(call->Routine, "The promotion download"))
        co_yield pfd::CallCurrent(call->Routine);
    // A failed download leaves the previous Promotions list in place and raises no event.
    if (!call->IsSuccess())
    {
        AppLog::Write("Promotions: the download failed: " + ToText(call->get_Error()));
        co_return;
    }
    // The result is moved, which selects the overload that takes the records' maps without copying
    // them. The request is dropped before the pictures load, as nothing needs it any more.
    std::vector<PromotionRef> read = ReadAnswer(std::move(call->Result));
    call = nullptr;
    // Pictures first, so the validity below sees a failed one.
    for (const PromotionRef& promotion : read)
        if (promotion->Content)
            for (OrvanEngine::Enumerator images = promotion->Content->LoadImages(); StepNestedRoutine(*images, "A promotion's pictures");)
                co_yield images->get_Current();
    // Checked only after the last wait, because the feed or the service may have gone in the
    // meantime; the downloaded list is then discarded.
    const std::shared_ptr<PromotionFeed> self = weak.lock();
    const std::shared_ptr<PromotionService> service = OnlineContent::Promotions();
    if (!self || !service)
        co_return;
    // Fetched again, since the current player may be another one than when the request was sent.
    const std::shared_ptr<Player> now = CurrentGamePlayer();
    self->Promotions = Accept(std::move(read), *service, now.get());
    ++self->Downloads;
    if (now)
    {
        // All states are stored first and then saved once, so a single save covers the whole list.
        for (const PromotionRef& promotion : self->Promotions)
            service->Store(*promotion);
        if (service->Save)
            service->Save(*now);
    }
    std::string ids;
    for (const PromotionRef& promotion : self->Promotions)
        ids += (ids.empty() ? "" : ", ") + promotion->Id;
    Log("Promotions: " + std::to_string(self->Promotions.size()) + " running (" + ids + ")");
    // Raised last, when the new list and the stored states are in place for the listeners to read;
    // PromotionOfferSync is one of them.
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
        hub->AppEvent11.Raise();
}

// The flag is set only when the hub exists, so a call that came too early can be repeated later.
void PromotionReporter::Subscribe()
{
    if (m_Subscribed)
        return;
    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
    {
        hub->PromotionReported += Delegate<void(const std::string&, const std::string&)>::BindRaw<&PromotionReporter::OnReported>(this);
        m_Subscribed = true;
    }
}

// Without a coroutine host or server services the report is dropped, not kept for later.
void PromotionReporter::OnReported(const std::string& id, const std::string& tag)
{
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines();
    if (!host || !ServerServices::Current())
        return;
    JsonValue::Object body;
    body.Set("id", JsonValue(id));
    body.Set("tag", JsonValue(tag));
    OnlineContent::AddTrackingReport(body);
    // Counts reports handed over for sending, whether or not the server answers them.
    ++Sent;
    auto call = ServerRequest<JsonValue>::PostTo(PromotionFeed::kReportPath, JsonValue(std::move(body)));
    // The request is passed as a parameter and not captured: a coroutine's parameters are copied
    // into its frame, while captures stay in the lambda object, which is destroyed at the end of
    // this statement, long before the coroutine finishes.
    host->RunCoroutine(StartWithCallback(
        [](std::shared_ptr<ServerRequest<JsonValue>> c) -> OrvanEngine::Enumerator {
            while (promotion_feed_detail::StepCall(c->Routine, "A promotion report"))
                co_yield promotion_feed_detail::CallCurrent(c->Routine);
        }(call),
        nullptr));
}
} // namespace Game::App
