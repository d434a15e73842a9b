#pragma once
// The behaviour that keeps the game synchronised with its backend: its
// IsSynced flag gates every online call, and its endless loop asks the server
// with a growing back-off until an answer comes, then runs the periodic and
// the requested refreshes while synchronised.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game::App
{
class BackendSession : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kSyncPath = "sync";
    static constexpr float kBackoffBase = 2.0f;
    static constexpr float kBackoffFactor = 1.9f;
    static constexpr float kBackoffCeiling = 30.0f;
    static constexpr float kFirstWait = 0.1f;
    static constexpr size_t kKeptBackoffWaits = 16;

    bool IsPaused = false;
    bool IsSyncedFlag = false;
    bool BypassOnlineGate = false;
    float nextRankingRefresh = 0;
    float nextGlobalRefresh = 0;
    bool pendingPromotionRefresh = false;
    bool pendingConfigRefresh = false;
    bool pendingTriggerRefresh = false;

    bool IsSynced() const { return IsSyncedFlag; }
    void SetSynced(bool synced);
    void SetPaused(bool paused);
    void ResetRefreshTimers();
    void RequestPromotionRefresh() { pendingPromotionRefresh = true; }
    void RequestConfigRefresh() { pendingConfigRefresh = true; }
    void RequestTriggerRefresh() { pendingTriggerRefresh = true; }
    void SetBypassOnlineGate() { BypassOnlineGate = true; }
    bool get_BypassOnlineGate() const { return BypassOnlineGate; }
    bool CanUseOnline();
    // On the registry's routine host, ending the loop with OnLoopError on an
    // error of its own body.
    void StartLoop();
    static bool OnLoopError(const std::exception& error);
    // Each removes its handlers before it adds them: a restart leaves one of each.
    void Subscribe();
    void Unsubscribe();
    void OnDestroy() { Unsubscribe(); }
    static void Log(const std::string& text);

    OrvanEngine::Enumerator SyncLoop();

    // What the loop counts and waits on: the real time and the waits it steps.
    // Tests give their own clock and record the waits.
    std::function<float()> RealTime;
    std::function<OrvanEngine::Enumerator(float)> MakeWait;
    // Sync requests the loop started, and the waits after a failed one.
    int32_t SyncAttempts = 0;
    std::vector<float> BackoffWaits;

private:
    float Now() const;
    OrvanEngine::Enumerator Wait(float seconds) const;
    bool m_Subscribed = false;
};

// Steps a routine inside another: false at its end, and at an error, which it
// logs and which ends only that routine.
bool StepNestedRoutine(OrvanEngine::IEnumerator& routine, const char* what);

// Runs a routine to its end through the nested routine runner: the routines
// it yields run inside it; an error goes to onError and the console log, and
// ends that routine (onError answering false ends the run without a line).
OrvanEngine::Enumerator StartWithCallback(OrvanEngine::Enumerator routine, std::function<bool(const std::exception&)> onError);
} // namespace Game::App
