#include "Game/AppServices/BackendSession.h"

#include "Game/AppServices/Promotions/TriggerDirectory.h"

#include <algorithm>

#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/AppServices/ConfigRefresh.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/Base/Delegate.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/CoreServices/CoroutineHost.h"
#include "Game/Generic/ServerRequest.h"
#include "Game/Online/NestedRoutineRunner.h"
#include "Game/Gameplay/Operations/WaitSeconds.h"
#include "ScriptApi/Time.h"

namespace Game::App
{
bool StepNestedRoutine(OrvanEngine::IEnumerator& routine, const char* what)
{
    try
    {
        return routine.MoveNext();
    }
    catch (const std::exception& e)
    {
        AppLog::Write(std::string(what) + " failed: " + ErrorMessage(e));
        return false;
    }
}

OrvanEngine::Enumerator StartWithCallback(OrvanEngine::Enumerator routine, std::function<bool(const std::exception&)> onError)
{
    return Online::NestedRoutineRunner::Run(std::move(routine), std::move(onError));
}

void BackendSession::Log(const std::string& text) { AppLog::Write(text); }

void BackendSession::SetSynced(bool synced)
{
    Log(std::string("Backend session: synced ") + (synced ? "true" : "false"));
    IsSyncedFlag = synced;
    // The core side reads the same flag.
    if (const std::shared_ptr<ServerSession>& mirror = ServiceRegistry::Session())
        mirror->Synchronised = synced;
}

void BackendSession::SetPaused(bool paused)
{
    IsPaused = paused;
    if (paused)
        if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events())
            hub->set_SyncState(false);
}

float BackendSession::Now() const { return RealTime ? RealTime() : OrvanEngine::Time::get_realtimeSinceStartup(); }

OrvanEngine::Enumerator BackendSession::Wait(float seconds) const { return MakeWait ? MakeWait(seconds) : WaitSeconds::Create(seconds); }

void BackendSession::ResetRefreshTimers()
{
    nextRankingRefresh = Now() + static_cast<float>(BackendSettings::RankingRefreshSeconds);
    nextGlobalRefresh = Now() + static_cast<float>(BackendSettings::GlobalRefreshSeconds);
}

bool BackendSession::CanUseOnline()
{
    IGameModel* model = Game::ServiceRegistry::get_Game();
    if (!model || !model->get_Player())
        return false;
    if (BypassOnlineGate)
        return true;
    const OrvanEngine::Ref<PlayerSync>& sync = Registry::PlayerSync();
    const bool active = sync && sync->get_IsActive();
    if (active && IsSyncedFlag)
        pendingTriggerRefresh = true;
    return active;
}

bool BackendSession::OnLoopError(const std::exception& error)
{
    LogError(std::string("Backend session: the sync loop ended: ") + ErrorMessage(error));
    // Its own line only: the run ends without the runner's.
    return false;
}

void BackendSession::StartLoop()
{
    const OrvanEngine::Ref<Core::CoroutineRunnerComponent>& host = Registry::Coroutines();
    OrvanEngine::Enumerator loop = StartWithCallback(SyncLoop(), &BackendSession::OnLoopError);
    if (host)
        host->RunCoroutine(loop);
    else
        StartCoroutine(loop);
}

void BackendSession::Subscribe()
{
    Unsubscribe();
    const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events();
    if (!hub)
        return;
    const OrvanEngine::Ref<BackendSession> self(this);
    hub->SyncStateChanged += Delegate<void(bool)>::Bind<&BackendSession::SetSynced>(self);
    hub->AppEvent07 += Delegate<void()>::Bind<&BackendSession::RequestPromotionRefresh>(self);
    hub->SessionStarted += Delegate<void()>::Bind<&BackendSession::ResetRefreshTimers>(self);
    hub->PlayerIdentified += Delegate<void()>::Bind<&BackendSession::ResetRefreshTimers>(self);
    m_Subscribed = true;
}

void BackendSession::Unsubscribe()
{
    if (!m_Subscribed)
        return;
    m_Subscribed = false;
    const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events();
    if (!hub)
        return;
    const OrvanEngine::Ref<BackendSession> self(this);
    hub->SyncStateChanged -= Delegate<void(bool)>::Bind<&BackendSession::SetSynced>(self);
    hub->AppEvent07 -= Delegate<void()>::Bind<&BackendSession::RequestPromotionRefresh>(self);
    hub->SessionStarted -= Delegate<void()>::Bind<&BackendSession::ResetRefreshTimers>(self);
    hub->PlayerIdentified -= Delegate<void()>::Bind<&BackendSession::ResetRefreshTimers>(self);
}

OrvanEngine::Enumerator BackendSession::SyncLoop()
{
    // Held, not this: the loop runs on another behaviour's host.
    const OrvanEngine::Ref<BackendSession> self(this);
    float delay = kBackoffBase;
    for (OrvanEngine::Enumerator wait = self->Wait(kFirstWait); StepNestedRoutine(*wait, "A wait");)
        co_yield wait->get_Current();
    for (;;)
    {
        if (self == nullptr)
            co_return;
        if (self->IsPaused)
        {
            delay = kBackoffBase;
            co_yield nullptr;
            continue;
        }
        self->CanUseOnline();
        if (!self->IsSyncedFlag)
        {
            ++self->SyncAttempts;
            std::shared_ptr<ServerRequest<std::string>> request = ServerRequest<std::string>::GetFrom(kSyncPath);
            for (;;)
            {
                auto* step = dynamic_cast<OrvanEngine::IEnumerator*>(request->Routine.Get());
                if (!step || !StepNestedRoutine(*step, "The sync request"))
                    break;
                co_yield step->get_Current();
            }
            if (self == nullptr)
                co_return;
            if (!request->IsSuccess())
            {
                Log("Backend session: no sync; next try in " + std::to_string(delay) + " s");
                // Only the latest waits are kept: a server gone for days must not grow the list.
                if (self->BackoffWaits.size() >= kKeptBackoffWaits)
                    self->BackoffWaits.erase(self->BackoffWaits.begin());
                self->BackoffWaits.push_back(delay);
                for (OrvanEngine::Enumerator wait = self->Wait(delay); StepNestedRoutine(*wait, "A wait");)
                    co_yield wait->get_Current();
                delay = std::min(kBackoffCeiling, delay * kBackoffFactor);
                continue;
            }
            // The answer sets the hub's state, which tells only a change: a session made after it was
            // already true (an in-app restart) would never hear it and ask again every frame.
            if (!self->IsSyncedFlag)
                if (const std::shared_ptr<AppEventHub>& hub = ServiceRegistry::Events(); hub && hub->HasSyncState() && hub->get_SyncState())
                    self->SetSynced(true);
        }
        if (self->IsSyncedFlag && self->nextRankingRefresh < self->Now())
        {
            // The social service and the rankings are not part of this build.
            self->nextRankingRefresh = self->Now() + static_cast<float>(BackendSettings::RankingRefreshSeconds);
        }
        if (self->IsSyncedFlag && self->nextGlobalRefresh < self->Now())
            self->nextGlobalRefresh = self->Now() + static_cast<float>(BackendSettings::GlobalRefreshSeconds);
        const OrvanEngine::Ref<PlayerSync>& sync = Registry::PlayerSync();
        if (self->IsSyncedFlag && sync && sync->get_IsActive())
        {
            if (self->pendingConfigRefresh)
            {
                for (OrvanEngine::Enumerator refresh = ConfigRefresh::CreateRefreshRoutine(); StepNestedRoutine(*refresh, "The configuration refresh");)
                    co_yield refresh->get_Current();
                if (self == nullptr)
                    co_return;
                self->pendingConfigRefresh = false;
            }
            if (self->pendingTriggerRefresh)
                if (const std::shared_ptr<TriggerDirectory>& triggers = Registry::TriggerDirectory())
                    triggers->Refresh();
            self->pendingTriggerRefresh = false;
            self->pendingPromotionRefresh = false;
        }
        delay = kBackoffBase;
        co_yield nullptr;
    }
}
} // namespace Game::App
