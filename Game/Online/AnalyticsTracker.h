#pragma once
// The transport of the game's analytics: every tracked event is timestamped
// and kept in a bounded first-in-first-out queue that is saved to a local file
// (so events outlive a restart) and uploaded as one JSON batch to the
// backend's events address while the backend is synchronised and reporting is
// on. The upload loop waits while a rewarded video plays.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Online/AnalyticsEvent.h"
#include "Game/Generic/ServerRequest.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game::Online
{
// The saved file's root.
struct AnalyticsQueueState
{
    double PendingMinutes = 0;
    int32_t DroppedCount = 0;
    std::vector<AnalyticsEventData> Events;
    static void Describe(JsonFields<AnalyticsQueueState>& f)
    {
        f("PendingMinutes", &AnalyticsQueueState::PendingMinutes)("DroppedCount", &AnalyticsQueueState::DroppedCount)("Events", &AnalyticsQueueState::Events);
    }
};

// Who sends: the client's identifier and tag, the events address and whether
// reporting is on. The program's answers come from the request context and the
// service settings; tests give their own.
struct ClientInfo
{
    static std::string GetClientId();
    static std::string GetClientTag();
    // The route below the API base; empty when the build names none.
    static std::string GetEventsRoute();
    static bool IsReportingEnabled();
    static bool IsSynced();
};

class AnalyticsTracker : public OrvanEngine::MonoBehaviour
{
public:
    static constexpr const char* kFileName = "AnalyticsQueue.json";
    static constexpr const char* kTimestampKey = "ts";
    static constexpr const char* kSummaryName = "queue_summary";
    static constexpr const char* kDroppedKey = "dropped";
    static constexpr const char* kWaitedKey = "waited_minutes";
    static constexpr size_t kCapacity = 100;
    static constexpr double kSaveIntervalSeconds = 30;
    static constexpr float kCheckIntervalSeconds = 3;
    static constexpr float kFirstDelaySeconds = 30;
    // The build's switch that turns analytics off (on by default).
    static inline bool AnalyticsOff = false;

    void Start() { Load(); }
    void Initialize();
    void Track(const AnalyticsEvent& event);
    void SaveIfNeeded(bool force);
    void Save();
    void Load();
    // The saved file's text as a start reads it: the newest events the queue
    // keeps, no negative or non-finite counts (a text that is no queue throws).
    static AnalyticsQueueState ReadQueueState(std::string_view text);
    void Clear();
    void Pause() { isPaused = true; }
    void Resume() { isPaused = false; }
    std::vector<std::shared_ptr<AnalyticsEventData>> BuildBatch();
    std::shared_ptr<ServerRequest<std::string>> Send(const std::vector<std::shared_ptr<AnalyticsEventData>>& batch);
    OrvanEngine::Enumerator UploadRoutine();
    void OnDestroy();
    // What is still queued goes to the file: the next run sends it.
    void OnApplicationQuit();

    const std::deque<std::shared_ptr<AnalyticsEventData>>& get_Queue() const { return queue; }
    int32_t get_DroppedCount() const { return droppedCount; }
    double get_PendingMinutes() const { return pendingMinutes; }
    bool get_IsDirty() const { return isDirty; }
    bool get_IsPaused() const { return isPaused; }
    // Upload attempts and their outcomes, for the state line.
    int32_t UploadsSent = 0;
    int32_t UploadsFailed = 0;

    // Test faces: the time in seconds since the Unix epoch, the waits, the
    // synchronisation and reporting answers.
    std::function<double()> NowSeconds;
    std::function<OrvanEngine::Enumerator(float)> MakeWait;
    std::function<bool()> SyncedAnswer;
    std::function<bool()> ReportingAnswer;

private:
    double Now() const;
    OrvanEngine::Enumerator Wait(float seconds) const;
    void Subscribe();
    void Unsubscribe();
    void AccountPending();

    std::deque<std::shared_ptr<AnalyticsEventData>> queue;
    double lastSaveTime = 0;
    std::optional<double> pendingSince;
    bool isDirty = false;
    bool isPaused = false;
    int32_t droppedCount = 0;
    double pendingMinutes = 0;
    bool m_Subscribed = false;
};

// Where the app services' analytics pieces are kept for the run.
class AnalyticsController;
struct OnlineRegistry
{
    static OrvanEngine::Ref<AnalyticsTracker>& Tracker();
    static OrvanEngine::Ref<AnalyticsController>& Controller();
    static void ClearAll();
};
} // namespace Game::Online
