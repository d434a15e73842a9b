#pragma once
// The analytics session from the application's life: started by the first scene load,
// paused and resumed with the player, ended at quit. The session identifier and its times
// live in the preferences so that a session survives short interruptions and restarts.
#include <cstdint>
#include <string>

class WWW;

namespace OrvanEngine::Connect
{
enum SessionState : int32_t
{
    kSessionNotStarted = 0,
    kSessionStarted = 1,
    kSessionPaused = 2,
    kSessionResumed = 3,
};

constexpr const char* kSessionIdPreference = "orvan.player_sessionid";
constexpr const char* kSessionElapsedPreference = "orvan.player_session_elapsed_time";
constexpr const char* kSessionBackgroundPreference = "orvan.player_session_background_time";
constexpr const char* kCloudUserIdPreference = "orvan.cloud_userid";
constexpr uint64_t kSessionTimeoutMs = 1800000;
constexpr int64_t kStatsUpdatePauseSeconds = 1800;

// What the session reads from outside; tests put their own in.
struct ConnectEnvironment
{
    uint64_t (*timeMilliseconds)() = nullptr;
    int64_t (*timeSeconds)() = nullptr;
    std::string (*getPreference)(const std::string& key) = nullptr;
    void (*setPreference)(const std::string& key, const std::string& value) = nullptr;
    void (*savePreferences)() = nullptr;
    // The player settings' statistics switch and an interactive run.
    bool (*hardwareStatsEnabled)() = nullptr;
    // Posts a form to the statistics service's update address; the request made, or null.
    WWW* (*postStatsUpdate)(const std::string& form) = nullptr;
    uint64_t (*newSessionId)() = nullptr;
};
ConnectEnvironment& GetConnectEnvironment();
// Back to the platform's clock, preferences and statistics address.
void ResetConnectEnvironment();

uint64_t GetTimeMilliseconds();
uint64_t GetPreferenceUInt64(const std::string& key);
void SetPreferenceUInt64(const std::string& key, uint64_t value);
uint64_t NewSessionId();

class OrvanConnectService
{
public:
    OrvanConnectService() = default;
    ~OrvanConnectService();
    OrvanConnectService(const OrvanConnectService&) = delete;
    OrvanConnectService& operator=(const OrvanConnectService&) = delete;

    void RegisterCallbacks();
    void UnregisterCallbacks();
    void SetSessionState(int32_t state);
    void CheckHardwareStatsUpdate();
    void PostHardwareStatsUpdate();
    void OnAdsIdResult(const std::string& adsId, bool trackingEnabled, const std::string& error);
    // The form the update posts (the cloud user identifier given).
    std::string BuildHardwareStatsUpdateForm(const std::string& cloudUserId) const;

    int32_t GetState() const { return m_State; }
    uint64_t GetSessionId() const { return m_SessionId; }
    uint64_t GetElapsedMs() const { return m_ElapsedMs; }
    int64_t GetPausedAtSeconds() const { return m_PausedAtSeconds; }

private:
    static void OnPlayerPause(void* self, bool paused);
    static void OnQuit(void* self);
    static void OnSceneLoaded(void* self, int scene, int loadMode);

    bool m_CallbacksRegistered = false;
    int32_t m_State = kSessionNotStarted;
    uint64_t m_SessionId = 0;
    uint64_t m_ElapsedMs = 0;
    uint64_t m_ResumedAtMs = 0;
    uint64_t m_BackgroundAtMs = 0;
    std::string m_AdsId;
    bool m_TrackingEnabled = false;
    int64_t m_PausedAtSeconds = 0;
    WWW* m_StatsRequest = nullptr;   // the last update's request, never polled
};
}
