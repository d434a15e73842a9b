#include "Runtime/Analytics/ConnectService.h"

#include <cstdio>
#include <ctime>
#include <sys/time.h>

#include "Platform/Helpers/PlayerPrefs.h"
#include "Runtime/Analytics/AnalyticsBuildSettings.h"
#include "Runtime/Analytics/ConnectPlatform.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Analytics/HardwareStats.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Core/Utilities/EngineVersion.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Objects/GameManager.h"

namespace OrvanEngine::Connect
{
namespace service_detail
{
uint64_t WallClockMilliseconds()
{
    timeval tv;
    if (::gettimeofday(&tv, nullptr) != 0)
        return 0;
    return uint64_t(tv.tv_sec) * 1000u + uint64_t(tv.tv_usec) / 1000u;
}

int64_t WallClockSeconds() { return int64_t(std::time(nullptr)); }
std::string PlatformGetPreference(const std::string& key) { return PlayerPrefsGetString(key, std::string()); }
void PlatformSetPreference(const std::string& key, const std::string& value) { PlayerPrefsSetString(key, value); }

bool PlatformHardwareStatsEnabled()
{
    const PlayerSettings* settings = static_cast<PlayerSettings*>(GetManagerIfExists(kPlayerSettings));
    return settings && settings->GetSubmitAnalytics() && !IsBatchMode() && !HasCommandLineOption("automated");
}

// The statistics service's update address; the answer is not looked at.
WWW* PlatformPostStatsUpdate(const std::string& form)
{
    const std::string host = GetStatisticsHost();
    if (host.empty())
        return nullptr;
    return WWW::Create(host + "/HWStatsUpdate.cgi", form.data(), int64_t(form.size()), {{"Content-Type", "application/x-www-form-urlencoded"}});
}

uint64_t ClockSessionId()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint32_t s = static_cast<uint32_t>(uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec));
    const uint32_t t = s ^ (s << 11);
    const uint32_t w = s * 1790253981u + 1900727103u;
    const uint32_t r = w ^ (w >> 19) ^ t ^ (t >> 8);
    return (uint64_t(r & 0x7FFFFFFFu) << 32) | r;
}
}

ConnectEnvironment& GetConnectEnvironment()
{
    static ConnectEnvironment s_Environment = [] {
        ConnectEnvironment e;
        e.timeMilliseconds = &service_detail::WallClockMilliseconds;
        e.timeSeconds = &service_detail::WallClockSeconds;
        e.getPreference = &service_detail::PlatformGetPreference;
        e.setPreference = &service_detail::PlatformSetPreference;
        e.savePreferences = &PlayerPrefsSave;
        e.hardwareStatsEnabled = &service_detail::PlatformHardwareStatsEnabled;
        e.newSessionId = &service_detail::ClockSessionId;
        e.postStatsUpdate = &service_detail::PlatformPostStatsUpdate;
        return e;
    }();
    return s_Environment;
}

void ResetConnectEnvironment()
{
    ConnectEnvironment& e = GetConnectEnvironment();
    e.timeMilliseconds = &service_detail::WallClockMilliseconds;
    e.timeSeconds = &service_detail::WallClockSeconds;
    e.getPreference = &service_detail::PlatformGetPreference;
    e.setPreference = &service_detail::PlatformSetPreference;
    e.savePreferences = &PlayerPrefsSave;
    e.hardwareStatsEnabled = &service_detail::PlatformHardwareStatsEnabled;
    e.newSessionId = &service_detail::ClockSessionId;
    e.postStatsUpdate = &service_detail::PlatformPostStatsUpdate;
}

uint64_t GetTimeMilliseconds() { return GetConnectEnvironment().timeMilliseconds(); }
uint64_t NewSessionId() { return GetConnectEnvironment().newSessionId(); }

uint64_t GetPreferenceUInt64(const std::string& key)
{
    // Leading digits, as every unsigned preference of the platform is read.
    return ConnectPlatform::ParseLeadingUnsigned(GetConnectEnvironment().getPreference(key));
}

void SetPreferenceUInt64(const std::string& key, uint64_t value)
{
    GetConnectEnvironment().setPreference(key, std::to_string(value));
}

OrvanConnectService::~OrvanConnectService()
{
    UnregisterCallbacks();
    if (m_StatsRequest)
        m_StatsRequest->Release();
}

void OrvanConnectService::RegisterCallbacks()
{
    if (m_CallbacksRegistered)
        return;
    m_CallbacksRegistered = true;
    EngineCallbacks& c = GetEngineCallbacks();
    c.playerPause.Register(&OrvanConnectService::OnPlayerPause, this);
    c.playerShutdown.Register(&OrvanConnectService::OnQuit, this);
    c.sceneLoadedBeforeAwake.Register(&OrvanConnectService::OnSceneLoaded, this);
}

void OrvanConnectService::UnregisterCallbacks()
{
    if (!m_CallbacksRegistered)
        return;
    m_CallbacksRegistered = false;
    EngineCallbacks& c = GetEngineCallbacks();
    c.playerPause.Unregister(&OrvanConnectService::OnPlayerPause, this);
    c.playerShutdown.Unregister(&OrvanConnectService::OnQuit, this);
    c.sceneLoadedBeforeAwake.Unregister(&OrvanConnectService::OnSceneLoaded, this);
}

void OrvanConnectService::OnPlayerPause(void* self, bool paused)
{
    static_cast<OrvanConnectService*>(self)->SetSessionState(paused ? kSessionPaused : kSessionResumed);
}

void OrvanConnectService::OnQuit(void* self)
{
    static_cast<OrvanConnectService*>(self)->SetSessionState(kSessionNotStarted);
}

void OrvanConnectService::OnSceneLoaded(void* self, int, int loadMode)
{
    // The player's loads of its first scene.
    if (loadMode == 2 || loadMode == 4)
        static_cast<OrvanConnectService*>(self)->SetSessionState(kSessionStarted);
}

void OrvanConnectService::SetSessionState(int32_t state)
{
    if (state == m_State || (state != kSessionStarted && m_State == kSessionNotStarted))
        return;
    const ConnectEnvironment& env = GetConnectEnvironment();
    const uint64_t now = GetTimeMilliseconds();
    m_State = state;
    if (state == kSessionStarted || state == kSessionResumed)
    {
        if (state == kSessionStarted)
        {
            m_SessionId = GetPreferenceUInt64(kSessionIdPreference);
            m_ElapsedMs = GetPreferenceUInt64(kSessionElapsedPreference);
            m_BackgroundAtMs = GetPreferenceUInt64(kSessionBackgroundPreference);
        }
        else
            CheckHardwareStatsUpdate();
        m_ResumedAtMs = now;
        if (m_SessionId == 0 || now - m_BackgroundAtMs > kSessionTimeoutMs || m_ElapsedMs == 0)
        {
            m_ElapsedMs = 0;
            m_SessionId = NewSessionId();
            SetPreferenceUInt64(kSessionIdPreference, m_SessionId);
            SetPreferenceUInt64(kSessionElapsedPreference, m_ElapsedMs);
        }
    }
    else
    {
        m_ElapsedMs += now - m_ResumedAtMs;
        m_BackgroundAtMs = now;
        SetPreferenceUInt64(kSessionElapsedPreference, m_ElapsedMs);
        SetPreferenceUInt64(kSessionBackgroundPreference, m_BackgroundAtMs);
        if (env.hardwareStatsEnabled && env.hardwareStatsEnabled())
            m_PausedAtSeconds = env.timeSeconds();
    }
    GetEngineCallbacks().analyticsSessionStateChanged.Invoke(m_State, m_SessionId, m_ElapsedMs);
}

void OrvanConnectService::CheckHardwareStatsUpdate()
{
    const ConnectEnvironment& env = GetConnectEnvironment();
    if (!env.hardwareStatsEnabled || !env.hardwareStatsEnabled())
        return;
    if (env.timeSeconds() - m_PausedAtSeconds <= kStatsUpdatePauseSeconds)
        return;
    m_PausedAtSeconds = 0;
    PostHardwareStatsUpdate();
}

void OrvanConnectService::OnAdsIdResult(const std::string& adsId, bool trackingEnabled, const std::string&)
{
    m_AdsId = adsId;
    m_TrackingEnabled = trackingEnabled;
}

std::string OrvanConnectService::BuildHardwareStatsUpdateForm(const std::string& cloudUserId) const
{
    // Every value is escaped: an identifier holding '&' or '=' would add a field otherwise.
    std::string form;
    if (!cloudUserId.empty() || GetOrvanConnectSettingsIfExists())
        form += "&orvanId=" + EscapeFormValue(cloudUserId);
    form += "&orvan=" + EscapeFormValue(ORVAN_ENGINE_VERSION);
    form += "&os=" + EscapeFormValue(ConnectPlatform::GetOSVersion());
    if (!m_AdsId.empty())
    {
        form += "&idfa=" + EscapeFormValue(m_AdsId);
        form += m_TrackingEnabled ? "&limitAdTracking=0" : "&limitAdTracking=1";
    }
    else if (const std::string uuid = ConnectPlatform::GetDeviceUniqueId(); !uuid.empty())
        form += "&uuid=" + EscapeFormValue(uuid);
    form += "&platform=8";
    const PlayerSettings* settings = static_cast<PlayerSettings*>(GetManagerIfExists(kPlayerSettings));
    form += "&lang=" + EscapeFormValue(ConnectPlatform::GetSystemLanguageCode());
    form += "&appId=" + EscapeFormValue(settings ? std::string(settings->bundleIdentifier.c_str()) : std::string());
    if (settings && !settings->cloudProjectId.empty())
        form += "&projectId=" + EscapeFormValue(settings->cloudProjectId.c_str());
    return form;
}

void OrvanConnectService::PostHardwareStatsUpdate()
{
    OrvanConnectSettings* settings = GetOrvanConnectSettingsIfExists();
    const std::string form = BuildHardwareStatsUpdateForm(settings ? settings->GetCloudUserId() : std::string());
    if (!GetConnectEnvironment().postStatsUpdate)
        return;
    if (m_StatsRequest)
        m_StatsRequest->Release();
    m_StatsRequest = GetConnectEnvironment().postStatsUpdate(form);
}
}
