/*
 * Moves analytics records from Track through a queue to the backend and keeps that queue on disk
 * between runs. Start loads the saved records, and Initialize launches the upload loop, which
 * posts a batch and erases its records from the queue only after a success. The isDirty flag links
 * the two halves: Track and a successful upload raise it, and Save lowers it once the file is
 * written. Records pushed out of a full queue are counted, and the count travels in a summary at
 * the head of the next batch.
 */
#include "Game/Online/AnalyticsTracker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <unordered_set>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/Base/Delegate.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Config/AppSettings.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/BuildConfig.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "Game/Online/AnalyticsController.h"
#include "Game/Online/NestedRoutineRunner.h"
#include "Game/Utilities/Storage/FileStore.h"
#include "ScriptApi/Time.h"

namespace Game::Online
{
std::string ClientInfo::GetClientId()
{
    try
    {
        if (const std::shared_ptr<App::ApiContext>& api = App::Registry::Api())
            return api->GetPlayerId();
    }
    catch (const std::exception&)
    {
        // No player yet: the events go without an identifier.
    }
    return std::string();
}

std::string ClientInfo::GetClientTag() { return AppSettings::ReportText3; }

std::string ClientInfo::GetEventsRoute() { return App::BackendSettings::Data().EventsRoute; }

// An empty route switches off the upload only; Track goes on queueing and the queue is still
// saved.
bool ClientInfo::IsReportingEnabled() { return !GetEventsRoute().empty(); }

bool ClientInfo::IsSynced()
{
    const OrvanEngine::Ref<App::BackendSession>& session = App::Registry::Session();
    return session != nullptr && session->IsSynced();
}

double AnalyticsTracker::Now() const
{
    if (NowSeconds)
        return NowSeconds();
    // Whole milliseconds are divided by 1000.0, so the result keeps its fraction: 1500 ms becomes
    // 1.5.
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()) / 1000.0;
}

OrvanEngine::Enumerator AnalyticsTracker::Wait(float seconds) const { return MakeWait ? MakeWait(seconds) : WaitSeconds::Create(seconds); }

AnalyticsQueueState AnalyticsTracker::ReadQueueState(std::string_view text)
{
    AnalyticsQueueState state = JsonRead<AnalyticsQueueState>(text);
    // A file written by hand may hold more than the queue keeps: the newest stay.
    if (state.Events.size() > kCapacity)
        state.Events.erase(state.Events.begin(), state.Events.end() - static_cast<std::ptrdiff_t>(kCapacity));
    // The finite test also catches NaN, so a damaged value starts again from 0 instead of
    // spreading through every later sum.
    state.PendingMinutes = std::isfinite(state.PendingMinutes) && state.PendingMinutes > 0 ? state.PendingMinutes : 0;
    state.DroppedCount = std::max(0, state.DroppedCount);
    return state;
}

void AnalyticsTracker::Load()
{
    const NullableText text = FileStore::ReadText(kFileName);
    if (text)
    {
        try
        {
            const AnalyticsQueueState state = ReadQueueState(*text);
            // The merge is built aside and the members are assigned last, so text that fails to
            // parse leaves the current queue and counts as they were.
            std::deque<std::shared_ptr<AnalyticsEventData>> loaded;
            for (const AnalyticsEventData& e : state.Events)
                loaded.push_back(std::make_shared<AnalyticsEventData>(e));
            // Events tracked before the start message follow the saved ones.
            for (const std::shared_ptr<AnalyticsEventData>& e : queue)
                loaded.push_back(e);
            // The saved records stand in front, so they give way first: 100 saved and 3 already
            // tracked drop the 3 oldest saved ones.
            while (loaded.size() > kCapacity)
                loaded.pop_front();
            pendingMinutes = state.PendingMinutes;
            droppedCount = state.DroppedCount;
            queue = std::move(loaded);
        }
        catch (const std::exception& e)
        {
            LogError(std::string("Analytics: the saved queue could not be read: ") + ErrorMessage(e));
        }
    }
    lastSaveTime = Now();
    isDirty = false;
}

void AnalyticsTracker::Save()
{
    AnalyticsQueueState state;
    state.PendingMinutes = pendingMinutes;
    state.DroppedCount = droppedCount;
    state.Events.reserve(queue.size());
    for (const std::shared_ptr<AnalyticsEventData>& e : queue)
        state.Events.push_back(*e);
    // A failed write leaves isDirty set, so a later pass tries again; lastSaveTime moves on either
    // way, which spaces unforced retries by the save interval.
    if (FileStore::WriteText(JsonWrite(state), kFileName, BuildConfig::EncryptLocalFiles, true))
        isDirty = false;
    lastSaveTime = Now();
}

void AnalyticsTracker::SaveIfNeeded(bool force)
{
    if (!isDirty)
        return;
    // The elapsed time is floored before the comparison: 30.9 s counts as 30 and still waits, 31.0
    // s saves.
    if (!force && std::floor(Now() - lastSaveTime) <= kSaveIntervalSeconds)
        return;
    Save();
}

void AnalyticsTracker::Clear()
{
    // Saving the emptied queue at once keeps the next Load from bringing the old records back.
    queue.clear();
    Save();
}

void AnalyticsTracker::Track(const AnalyticsEvent& event)
{
    if (AnalyticsOff)
        return;
    // This must stay a reference: a copied pointer would raise use_count to at least 2, and every
    // event would then be queued as a copy.
    const std::shared_ptr<AnalyticsEventData>& data = event.get_Data();
    // Listeners receive the record before this call stamps it and before it enters the queue.
    if (const std::shared_ptr<App::AppEventHub>& hub = App::ServiceRegistry::Events())
        hub->AnalyticsTracked.Raise(*data);
    const double millis = std::floor(Now() * 1000.0);
    data->Params.Set(kTimestampKey, JsonValue(static_cast<int64_t>(millis)));
    // The same event tracked twice is two entries: data held beyond the caller's
    // event (the queue may hold it already) is queued as a copy, without a scan.
    queue.push_back(data.use_count() > 1 ? std::make_shared<AnalyticsEventData>(*data) : data);
    // The 101st record pushes out the oldest, so the queue never stays above kCapacity.
    if (queue.size() > kCapacity)
    {
        queue.pop_front();
        ++droppedCount;
    }
    isDirty = true;
}

std::vector<std::shared_ptr<AnalyticsEventData>> AnalyticsTracker::BuildBatch()
{
    std::vector<std::shared_ptr<AnalyticsEventData>> batch;
    const std::string id = ClientInfo::GetClientId();
    const std::string tag = ClientInfo::GetClientTag();
    if (droppedCount > 0)
    {
        // Adds the span still running to the minutes already booked: 2 minutes booked and a mark
        // set 90 s ago give 3.5.
        double waited = pendingMinutes;
        if (pendingSince)
            waited += (Now() - *pendingSince) / 60.0;
        // The summary goes into the batch only, never the queue; after a failed upload the next
        // batch builds a fresh one from the current totals.
        AnalyticsEvent summary(kSummaryName);
        summary.Set(kDroppedKey, JsonValue(droppedCount));
        summary.Set(kWaitedKey, JsonValue(waited));
        summary.SetClient(id, tag);
        batch.push_back(summary.get_Data());
    }
    for (const std::shared_ptr<AnalyticsEventData>& e : queue)
    {
        // The stamp is written into the queued record itself, so a record kept after a failed
        // upload goes out again with the identifiers it first received.
        if (!e->ClientId)
        {
            e->ClientId = id;
            e->ClientTag = tag;
        }
        batch.push_back(e);
    }
    return batch;
}

std::shared_ptr<ServerRequest<std::string>> AnalyticsTracker::Send(const std::vector<std::shared_ptr<AnalyticsEventData>>& batch)
{
    std::vector<AnalyticsEventData> body;
    body.reserve(batch.size());
    for (const std::shared_ptr<AnalyticsEventData>& e : batch)
        body.push_back(*e);
    return ServerRequest<std::string>::Post(ServerRequest<std::string>::BuildUrl(ClientInfo::GetEventsRoute()), body, false);
}

void AnalyticsTracker::AccountPending()
{
    // The first call only sets the mark; later ones book the time since it and move it, so no span
    // counts twice. Calls at 0, 3 and 6 s book 0, 0.05 and 0.05 minutes.
    const double now = Now();
    if (pendingSince)
        pendingMinutes += (now - *pendingSince) / 60.0;
    pendingSince = now;
}

namespace
{
// The game's unscaled clock, which the loop's waits count: " at 33.02 s".
std::string AnalyticsClockText()
{
    char text[32];
    std::snprintf(text, sizeof text, " at %.2f s", static_cast<double>(OrvanEngine::Time::get_unscaledTime()));
    return text;
}
} // namespace

OrvanEngine::Enumerator AnalyticsTracker::UploadRoutine()
{
    // Held, not this: the loop runs on the services' routine host.
    const OrvanEngine::Ref<AnalyticsTracker> self(this);
    // The nested wait is stepped by hand, passing each of its yields on to whatever runs this
    // routine.
    for (OrvanEngine::Enumerator wait = self->Wait(kFirstDelaySeconds); Deref(wait).MoveNext();)
        co_yield wait->get_Current();
    for (;;)
    {
        // The tracker may be gone by the time the routine resumes, so self is tested before its
        // members are used; the same holds after the request below.
        if (self == nullptr)
            co_return;
        // A pause skips the whole pass, saving and time accounting included. It is read only here,
        // so a request already under way is still completed.
        if (!self->isPaused)
        {
            const bool synced = self->SyncedAnswer ? self->SyncedAnswer() : ClientInfo::IsSynced();
            const bool reporting = self->ReportingAnswer ? self->ReportingAnswer() : ClientInfo::IsReportingEnabled();
            if (synced && !self->queue.empty() && reporting)
            {
                // Holding the batch across the yield keeps its records alive, so a new event
                // cannot reuse the address of a sent one and be erased by mistake below.
                const std::vector<std::shared_ptr<AnalyticsEventData>> batch = self->BuildBatch();
                const std::shared_ptr<ServerRequest<std::string>> request = self->Send(batch);
                ++self->UploadsSent;
                Log("Analytics: posting " + std::to_string(batch.size()) + " events" + AnalyticsClockText());
                co_yield request->Routine;
                if (self == nullptr)
                    co_return;
                if (request->IsSuccess())
                {
                    // Only what went up leaves the queue: an event tracked while
                    // the request ran waits for the next batch.
                    std::unordered_set<const AnalyticsEventData*> sent;
                    for (const std::shared_ptr<AnalyticsEventData>& e : batch)
                        sent.insert(e.get());
                    // Matching by address rather than position matters because the queue can shift
                    // meanwhile: if 2 events arrive during a full batch of 100, 2 sent ones are
                    // pushed out, 98 are erased here and the 2 new ones stay.
                    std::erase_if(self->queue, [&](const std::shared_ptr<AnalyticsEventData>& e) { return sent.count(e.get()) > 0; });
                    self->isDirty = true;
                    self->droppedCount = 0;
                    self->pendingSince.reset();
                    self->pendingMinutes = 0;
                    // Forced, because a file still listing the sent records would have them
                    // uploaded again after a restart.
                    self->SaveIfNeeded(true);
                    Log("Analytics: " + std::to_string(batch.size()) + " events sent, " + std::to_string(self->queue.size()) + " waiting" + AnalyticsClockText());
                }
                else
                {
                    ++self->UploadsFailed;
                    Log("Analytics: the upload failed; " + std::to_string(self->queue.size()) + " events kept for the next pass" + AnalyticsClockText());
                }
            }
            // Runs before the save so that the file gets the current minutes. After a success with
            // records left over, it starts a new span from zero.
            if (!self->queue.empty())
                self->AccountPending();
            self->SaveIfNeeded(false);
        }
        for (OrvanEngine::Enumerator wait = self->Wait(kCheckIntervalSeconds); Deref(wait).MoveNext();)
            co_yield wait->get_Current();
    }
}

// Call this once: each call starts another upload loop, while Subscribe replaces its own earlier
// subscription.
void AnalyticsTracker::Initialize()
{
    OrvanEngine::Enumerator loop = NestedRoutineRunner::Run(UploadRoutine(), nullptr);
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = App::Registry::Coroutines();
    if (host)
        host->RunCoroutine(loop);
    else
        StartCoroutine(loop);
    Subscribe();
}

void AnalyticsTracker::Subscribe()
{
    // Removing first keeps a repeated call from attaching the handlers twice.
    Unsubscribe();
    const std::shared_ptr<App::AppEventHub>& hub = App::ServiceRegistry::Events();
    if (!hub)
        return;
    const OrvanEngine::Ref<AnalyticsTracker> self(this);
    hub->VideoStarted += Delegate<void()>::Bind<&AnalyticsTracker::Pause>(self);
    hub->VideoFinished += Delegate<void()>::Bind<&AnalyticsTracker::Resume>(self);
    // Set only once the handlers are attached; without a hub it stays false and Unsubscribe has
    // nothing to do.
    m_Subscribed = true;
}

void AnalyticsTracker::Unsubscribe()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    const std::shared_ptr<App::AppEventHub>& hub = App::ServiceRegistry::Events();
    if (!hub)
        return;
    const OrvanEngine::Ref<AnalyticsTracker> self(this);
    hub->VideoStarted -= Delegate<void()>::Bind<&AnalyticsTracker::Pause>(self);
    hub->VideoFinished -= Delegate<void()>::Bind<&AnalyticsTracker::Resume>(self);
}

void AnalyticsTracker::OnDestroy() { Unsubscribe(); }

// Forcing skips the interval but not the isDirty test, so an unchanged queue is not written again.
void AnalyticsTracker::OnApplicationQuit() { SaveIfNeeded(true); }

namespace
{
struct OnlineRegistryEntries
{
    OrvanEngine::Ref<AnalyticsTracker> tracker;
    OrvanEngine::Ref<AnalyticsController> controller;
};
OnlineRegistryEntries& OnlineEntries()
{
    // Created on first use, so the entries exist whenever another static object asks for them
    // during start-up.
    static OnlineRegistryEntries entries;
    return entries;
}
} // namespace

// Returns the stored reference itself, so assigning to the result registers a tracker.
OrvanEngine::Ref<AnalyticsTracker>& OnlineRegistry::Tracker() { return OnlineEntries().tracker; }
OrvanEngine::Ref<AnalyticsController>& OnlineRegistry::Controller() { return OnlineEntries().controller; }
// Overwriting with empty entries drops both references together.
void OnlineRegistry::ClearAll() { OnlineEntries() = OnlineRegistryEntries(); }
} // namespace Game::Online
