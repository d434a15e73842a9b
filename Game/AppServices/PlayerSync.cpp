/*
 * Runs the sync loop as a coroutine: it waits for the session and the due time, logs in if the
 * account is not active, uploads the player, then raises the answer's commands and refreshes the
 * promotions. Rounds are tied together by Active, NextSyncTime and SoonAsked: the log-in callback
 * sets Active, and an expired session or a long pause clears it, which makes the next round log in
 * again. The component may go away during a wait, so the loop checks its reference before using it
 * again. A separate coroutine waits for the same Active flag, asks for player records and filters
 * the answer through ReadRecords.
 */
#include "Game/AppServices/Analytics/AnalyticsDispatcher.h"
#include "Game/AppServices/PlayerSync.h"

#include <algorithm>
#include <unordered_set>

#include "Game/AppServices/Promotions/OnlineContent.h"
#include "Game/AppServices/Promotions/PromotionFeed.h"

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSession.h"
#include "Game/AppServices/ConfigRefresh.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Time.h"

namespace Game::App
{
namespace
{
// Looks the session up at each call, so a polling loop notices one that is made or replaced later.
// No session counts as not synced.
bool SessionSynced()
{
    const OrvanEngine::Ref<BackendSession>& session = Registry::Session();
    return session != nullptr && session->IsSynced();
}
// Advances the call by one step. A null routine, or one that is no enumerator, gives false and so
// ends the caller's loop like a finished call.
bool StepSyncCall(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine)
{
    auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    return step && StepNestedRoutine(*step, "An upload");
}
// Read after StepSyncCall returned true: passing this value on makes the outer coroutine wait for
// whatever the nested one waits for.
OrvanEngine::Ref<OrvanEngine::ScriptObject> SyncCallCurrent(const OrvanEngine::Ref<OrvanEngine::ScriptObject>& routine)
{
    auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(routine.Get());
    return step ? step->get_Current() : nullptr;
}
} // namespace

void PlayerSync::Log(const std::string& text) { AppLog::Write(text); }

// NextSyncTime is kept on the game clock and LastSyncRealtime on the real one, so the two values
// must not be compared with each other.
float PlayerSync::NowGame() const { return GameTime ? GameTime() : OrvanEngine::Time::get_time(); }
float PlayerSync::NowReal() const { return RealTime ? RealTime() : OrvanEngine::Time::get_realtimeSinceStartup(); }

void PlayerSync::StartLoop(const OrvanEngine::Ref<PlayerSync>& sync)
{
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines();
    OrvanEngine::Enumerator loop = StartWithCallback(Deref(sync.Get()).SyncRoutine(), nullptr);
    if (host)
        host->RunCoroutine(loop);
    else
        sync->StartCoroutine(loop);
}

// Reached from the log-in callback in SyncRoutine. Active is tested right after the log-in, so
// setting it here lets the same round refresh the configuration and upload.
void PlayerSync::OnLoggedIn()
{
    Active = true;
    Log("Player sync: the account is active");
    if (const std::shared_ptr<AnalyticsDispatcher>& analytics = Registry::Analytics())
        analytics->SetUserIdFromContext();
}

bool PlayerSync::CheckAnswer(bool succeeded, const std::optional<ServerErrorInfo>& failure)
{
    if (succeeded)
        return true;
    // Only code 2 counts as an expired session and forces a log-in next round. Other failures
    // leave Active as it is, so the next round simply uploads again.
    if (failure && failure->Code == 2)
    {
        Active = false;
        Log("Player sync: the session expired");
    }
    return false;
}

void PlayerSync::StartTransfer(std::shared_ptr<PendingAccountLink> link)
{
    PendingLink = std::move(link);
    auto login = std::make_shared<App::AccountLogin>(nullptr);
    // The callback may run after the component is gone, so it holds this reference and tests it
    // before touching PendingLink.
    const OrvanEngine::Ref<PlayerSync> self(this);
    OrvanEngine::Enumerator routine = login->CreateTransferRoutine(PendingLink, [self] {
        if (self != nullptr)
            self->PendingLink = nullptr;
    });
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines();
    if (host)
        host->RunCoroutine(StartWithCallback(routine, nullptr));
}

void PlayerSync::SyncSoon()
{
    // The loop rereads this time on every pass of its wait, so a change takes hold even while it
    // is waiting. Asked at 100, the sync is due at 103.
    NextSyncTime = NowGame() + kSoonSeconds;
    SoonAsked = true;
}

OrvanEngine::Enumerator PlayerSync::SyncRoutine()
{
    // Everything after a yield goes through this reference, because the component may have been
    // destroyed meanwhile.
    const OrvanEngine::Ref<PlayerSync> self(this);
    // Zero means that no round has ended yet, and the inactivity test below relies on it. The due
    // time of now lets the first round start without a wait.
    self->LastSyncRealtime = 0;
    self->NextSyncTime = self->NowGame();
    self->Active = false;
    while (!SessionSynced())
    {
        co_yield nullptr;
        if (self == nullptr)
            co_return;
    }
    for (;;)
    {
        if (self == nullptr)
            co_return;
        const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
        if (!SessionSynced() || self->Held)
        {
            // While held or unsynced, an overdue time moves on by a random step of up to a third
            // of the interval: 0 to 20 seconds for an interval of 60. The sync after the release
            // is then due within that third.
            if (self->NextSyncTime < self->NowGame())
                self->NextSyncTime += OrvanEngine::Random::Range(0.0f, balance.SyncInterval / 3.0f);
            co_yield nullptr;
            continue;
        }
        // Measures the stretch spent held or unsynced above, since a finished round comes back
        // here without a wait. If the last round ended at 1000 and this point is reached at 1700,
        // the 700 seconds exceed the limit of 600 and the account must log in again.
        if (self->NowReal() - self->LastSyncRealtime > kInactivityLimit && self->LastSyncRealtime > 0)
        {
            self->Active = false;
            Log("Player sync: inactive too long; logging in again");
        }
        // The real-time allowance never ends the wait early.
        while (self != nullptr && self->NextSyncTime > self->NowGame())
            co_yield nullptr;
        if (self == nullptr)
            co_return;
        // Requests made up to now are served by this round. One made during the round sets the
        // flag again and is weighed at its end.
        self->SoonAsked = false;
        if (!self->Active)
        {
            auto login = std::make_shared<App::AccountLogin>([self] {
                if (self != nullptr)
                    self->OnLoggedIn();
            });
            // Published only while the routine runs, so that IsAwaitingAnswer and SetLoginAnswer
            // can reach the log-in's question.
            self->Login = login;
            for (OrvanEngine::Enumerator routine = login->CreateLoginRoutine(); StepNestedRoutine(*routine, "The log-in");)
                co_yield routine->get_Current();
            if (self == nullptr)
                co_return;
            self->LastLoginFailed = login->Failed;
            self->Login = nullptr;
            // Still false when the log-in did not go through: the refresh and the upload are then
            // skipped and the next try comes with the next round.
            if (self->Active)
            {
                for (OrvanEngine::Enumerator refresh = ConfigRefresh::CreateRefreshRoutine(); StepNestedRoutine(*refresh, "The configuration refresh");)
                    co_yield refresh->get_Current();
            }
        }
        if (self != nullptr && self->Active)
        {
            std::shared_ptr<Player> player = CurrentGamePlayer();
            if (player)
            {
                player->uploadMarker = true;
                auto call = ServerRequest<UploadAnswer>::PostTo(kSyncPath, *player);
                // Let go before the waits, so the routine does not keep a replaced player alive.
                // The answer is stored in whichever player is current when it arrives.
                player = nullptr;
                while (StepSyncCall(call->Routine))
                    co_yield SyncCallCurrent(call->Routine);
                if (self == nullptr)
                    co_return;
                if (self->CheckAnswer(call->IsSuccess(), call->get_ErrorInfo()))
                {
                    ++self->Uploads;
                    if (std::shared_ptr<Player> now = CurrentGamePlayer())
                        now->serverData = call->Result.data;
                    // Raised in the answer's order, and after serverData is stored, so a handler
                    // already finds the new data in the player.
                    if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
                        for (const ServerCommand& command : call->Result.commands)
                            hub->CommandsReceived.Raise(command);
                    // The promotions follow every sync that went through.
                    if (const std::shared_ptr<PromotionFeed> feed = OnlineContent::Feed())
                        for (OrvanEngine::Enumerator refresh = feed->CreateRefreshRoutine(); StepNestedRoutine(*refresh, "The promotion download");)
                            co_yield refresh->get_Current();
                }
            }
        }
        if (self == nullptr)
            co_return;
        // The balance is read again because the configuration refresh in this round may have
        // changed the interval.
        const float regular = self->NowGame() + Core::ServiceRegistry::get_Balance().SyncInterval;
        // With an interval of 60, a round ending at 200 sets 260. If SyncSoon was called at 195,
        // the time 198 is kept and the next round starts at once.
        self->NextSyncTime = self->SoonAsked ? std::min(self->NextSyncTime, regular) : regular;
        self->SoonAsked = false;
        // Set after failed rounds too: it marks the end of a round, not a successful upload.
        self->LastSyncRealtime = self->NowReal();
    }
}

// Drops bad entries one by one and keeps the rest. Asked for a and b, an answer of a/1, a/2, c/3
// and b with a numeric id yields just a/1; the others count as twice, not asked and unusable.
std::optional<std::vector<PlayerRecord>> PlayerSync::ReadRecords(const JsonValue& answer, const std::vector<std::string>& asked)
{
    if (!answer.IsArray())
    {
        LogWarning("Player sync: the records answer is no list; it is asked again");
        return std::nullopt;
    }
    const std::unordered_set<std::string> askedIds(asked.begin(), asked.end());
    // Filled only by entries that passed the first two tests, so it cannot outgrow the asked ids.
    std::unordered_set<std::string> seen;
    std::vector<PlayerRecord> records;
    size_t unusable = 0, notAsked = 0, twice = 0;
    // Takes null for a missing key. The cast to unsigned matters: bytes of 0x80 and above, as in
    // UTF-8 text, could otherwise be negative and pass for control characters.
    const auto usable = [](const JsonValue* value) {
        if (!value || !value->IsString())
            return false;
        const std::string& id = value->AsString();
        return !id.empty() && id.size() <= kMaxRecordIdLength &&
               std::none_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    };
    for (const JsonValue& element : answer.AsArray())
    {
        const JsonValue* socialId = element.IsObject() ? element.AsObject().TryGet("socialId") : nullptr;
        const JsonValue* id = element.IsObject() ? element.AsObject().TryGet("id") : nullptr;
        if (!usable(socialId) || !usable(id))
            ++unusable;
        else if (!askedIds.count(socialId->AsString()))
            ++notAsked;
        else if (!seen.insert(socialId->AsString()).second)
            ++twice;
        else
            records.push_back({socialId->AsString(), id->AsString()});
    }
    // One line for each kind, however long the answer.
    const auto left = [](size_t count, const char* why) {
        if (count)
            LogWarning("Player sync: " + std::to_string(count) + " of the records answer's entries left out: " + why);
    };
    left(unusable, "a record needs a social id and a server id of 1 to 64 characters");
    left(notAsked, "its social id was not asked about");
    left(twice, "its social id came before");
    return records;
}

OrvanEngine::Enumerator PlayerSync::FetchPlayerRecords(std::vector<OrvanEngine::Ref<Core::SocialProfile>> profiles, RecordsCallback callback, bool quiet)
{
    // The ids are taken now: the profiles may be replaced while the routine waits.
    std::vector<std::string> ids;
    ids.reserve(profiles.size());
    for (const OrvanEngine::Ref<Core::SocialProfile>& profile : profiles)
        if (profile && !profile->Id.empty())
            ids.push_back(profile->Id);
    // Being static, the routine looks the sync up on each pass instead of holding it. It has no
    // time limit and waits until the account is active.
    for (;;)
    {
        const OrvanEngine::Ref<PlayerSync>& sync = Registry::PlayerSync();
        if (sync != nullptr && sync->Active && SessionSynced())
            break;
        co_yield nullptr;
    }
    JsonValue::Array list;
    list.reserve(ids.size());
    for (const std::string& id : ids)
        list.push_back(JsonValue(id));
    JsonValue::Object body;
    body.Set("mode", JsonValue(1));
    body.Set("ids", JsonValue(std::move(list)));
    auto call = ServerRequest<JsonValue>::PostTo(kRecordsPath, JsonValue(std::move(body)));
    // Qualified because plain Log here would name the class's own function, which writes through
    // AppLog.
    if (!quiet)
        Game::Log("Player sync: fetching the records of " + std::to_string(ids.size()) + " profiles");
    while (StepSyncCall(call->Routine))
        co_yield SyncCallCurrent(call->Routine);
    // Stays empty when the call fails or the answer is no list, and the callback then gets false.
    // An empty list still counts as success, with no records.
    std::optional<std::vector<PlayerRecord>> records;
    if (call->IsSuccess())
        records = ReadRecords(call->Result, ids);
    else if (!quiet)
        Game::Log("Player sync: the records fetch failed: " + ToText(call->get_Error()).substr(0, 200));
    if (callback)
        callback(records.has_value(), records ? *records : std::vector<PlayerRecord>());
}
} // namespace Game::App
