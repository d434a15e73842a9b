#include "Runtime/Analytics/ConnectClient.h"

#include "Runtime/Analytics/CloudWebServicesManager.h"
#include "Runtime/Analytics/ConnectPlatform.h"
#include "Runtime/Analytics/ConnectService.h"
#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Core/Utilities/EngineVersion.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Objects/GameManager.h"

namespace OrvanEngine::Connect
{
using CloudWebService::CloudServiceEvent;
using CloudWebService::EventEntry;

OrvanConnectClient::OrvanConnectClient() = default;

OrvanConnectClient::~OrvanConnectClient()
{
    UnregisterSessionCallback();
    // The handler belongs to the cloud web services manager: gone with it at shutdown.
    if (m_Handler && GetCloudWebServicesManagerIfExists())
    {
        RequestStop();
        m_Handler->SetListener(nullptr);
        m_Handler->ClearMainThreadJobs();
    }
    m_Handler = nullptr;
    DropPendingEvents();
}

void OrvanConnectClient::SetEndpointOverrides(const std::string& configUrl, const std::string& eventsUrl)
{
    if (!configUrl.empty())
        m_ConfigUrl = configUrl;
    if (!eventsUrl.empty())
        m_EventsUrl = eventsUrl;
}

ConnectConfig OrvanConnectClient::GetConfig() const
{
    std::lock_guard<std::mutex> lock(m_ConfigLock);
    return m_Config;
}

size_t OrvanConnectClient::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(m_PendingLock);
    return m_PendingEvents.size();
}

void OrvanConnectClient::DropPendingEvents()
{
    std::lock_guard<std::mutex> lock(m_PendingLock);
    for (EventEntry* e : m_PendingEvents)
        e->Release();
    m_PendingEvents.clear();
}

CloudWebService::CloudServiceHandler* OrvanConnectClient::CreateCloudServiceHandler()
{
    CloudWebServicesManager* manager = GetCloudWebServicesManagerIfExists();
    return manager ? manager->GetOrCreateHandler(CloudWebService::kCloudServiceAnalytics) : nullptr;
}

bool OrvanConnectClient::PrepareStart()
{
    if (OrvanConnectSettings* settings = GetOrvanConnectSettingsIfExists(); settings && settings->m_TestMode)
        SetEndpointOverrides(settings->m_TestConfigUrl.c_str(), settings->m_TestEventUrl.c_str());
    const PlayerSettings* player = static_cast<PlayerSettings*>(GetManagerIfExists(kPlayerSettings));
    return RequestStart(player ? std::string(player->cloudProjectId.c_str()) : std::string());
}

std::string OrvanConnectClient::GetCloudUserId()
{
    OrvanConnectSettings* settings = GetOrvanConnectSettingsIfExists();
    return settings ? settings->GetCloudUserId() : std::string();
}

bool OrvanConnectClient::IsDebugBuild()
{
    return ConnectPlatform::IsDebugBuild();
}

bool OrvanConnectClient::UsesFileStorage()
{
    return !GetPersistentDataPath().empty();
}

bool OrvanConnectClient::RequestStart(const std::string& appId)
{
    if (appId.empty())
        return false;
    m_AppId = appId;
    RequestState(kClientReady);
    return true;
}

bool OrvanConnectClient::RequestStop()
{
    if (m_State.load() == kClientNone || !m_Handler)
        return false;
    RequestState(kClientStopped);
    return true;
}

bool OrvanConnectClient::CanEnterState(int32_t requested, int32_t& enter) const
{
    const int32_t current = m_State.load();
    enter = requested;
    if (requested == current)
        return false;
    switch (current)
    {
    case kClientNone:
    case kClientStopped:
        return requested == kClientReady;
    case kClientReady:
        if (requested == kClientPaused)
            return false;
        if (requested == kClientRunning)
            enter = kClientStarted;
        return true;
    case kClientStarted:
        if (requested == kClientRunning && !m_ConnectEnabled.load())
            enter = kClientPaused;
        return true;
    case kClientPaused:
        if (requested == kClientRunning && (!m_ConfigApplied || m_SessionChanged))
            enter = kClientStarted;
        return true;
    default:
        return true;
    }
}

bool OrvanConnectClient::RequestState(int32_t state)
{
    int32_t enter = state;
    if (!CanEnterState(state, enter))
        return false;
    return EnterState(enter);
}

bool OrvanConnectClient::EnterState(int32_t state)
{
    switch (state)
    {
    case kClientReady: OnEnterReady(); return true;
    case kClientStarted: OnEnterStarted(); return true;
    case kClientRunning: OnEnterRunning(); return true;
    case kClientPaused: OnEnterPaused(); return true;
    case kClientStopped: OnEnterStopped(); return true;
    default: return false;
    }
}

void OrvanConnectClient::SetStateFrom(int32_t, int32_t state)
{
    int32_t current = m_State.load();
    while (!m_State.compare_exchange_weak(current, state))
    {
    }
}

void OrvanConnectClient::OnSessionStateChanged(int32_t sessionState, uint64_t sessionId, uint64_t elapsedMs)
{
    m_SessionChanged = sessionId != m_SessionId;
    m_SessionId = sessionId;
    m_ElapsedMs = elapsedMs;
    if (sessionState == kSessionPaused)
    {
        RequestPause();
        return;
    }
    if (sessionState == kSessionNotStarted)
    {
        RequestStop();
        return;
    }
    const int32_t s = m_State.load();
    if ((s == kClientNone || s == kClientStopped) && !PrepareStart())
        return;
    RequestRun();
}

void OrvanConnectClient::SessionStateCallback(void* self, int state, uint64_t sessionId, uint64_t elapsedMs)
{
    static_cast<OrvanConnectClient*>(self)->OnSessionStateChanged(state, sessionId, elapsedMs);
}

void OrvanConnectClient::RegisterSessionCallback()
{
    if (m_SessionCallbackRegistered)
        return;
    m_SessionCallbackRegistered = true;
    GetEngineCallbacks().analyticsSessionStateChanged.Register(&OrvanConnectClient::SessionStateCallback, this);
}

void OrvanConnectClient::UnregisterSessionCallback()
{
    if (!m_SessionCallbackRegistered)
        return;
    m_SessionCallbackRegistered = false;
    GetEngineCallbacks().analyticsSessionStateChanged.Unregister(&OrvanConnectClient::SessionStateCallback, this);
}

void OrvanConnectClient::OnEnterReady()
{
    SetStateFrom(m_State.load(), kClientReady);
    m_ConfigApplied = false;
    m_Header.appid = m_AppId;
    m_Header.userid = GetCloudUserId();
    m_Header.sdkVersion = std::string("u") + ORVAN_ENGINE_VERSION;
    m_Header.platform = ConnectPlatform::GetPlatformName();
    if (const PlayerSettings* player = static_cast<PlayerSettings*>(GetManagerIfExists(kPlayerSettings)))
    {
        GUID product;
        for (int i = 0; i < 4; ++i)
            product.data[i] = player->productGUID.data[i];
        m_Header.localprojectid = GUIDToString(product).c_str();
    }
    m_Header.deviceid = GetDeviceInfoValues().deviceId;
    m_UseFileStorage = UsesFileStorage();
    if (!m_Handler)
        m_Handler = CreateCloudServiceHandler();
    if (m_Handler)
    {
        m_Handler->Initialize(m_AppId);
        m_Handler->SetListener(this);
    }
}

void OrvanConnectClient::OnEnterStarted()
{
    const int32_t previous = m_State.load();
    SetStateFrom(previous, kClientStarted);
    if (previous == kClientPaused && !m_ConfigApplied)
        return;   // a configuration is on its way: ApplyConfig moves on
    m_ConfigApplied = false;
    if (m_ConfigLoaded.load())
        DownloadConfig();
    else
        ReadCachedConfig();
}

void OrvanConnectClient::ReadCachedConfig()
{
    if (m_Handler)
        m_Handler->ReadFileAsync("config");
}

void OrvanConnectClient::OnFileRead(const std::string&, const std::string& content, bool success)
{
    if (m_State.load() == kClientStopped)
        return;
    if (success)
    {
        // Parsed into a copy and published whole: the main thread never sees half a record.
        ConnectConfig parsed = GetConfig();
        parsed.Parse(content);
        std::lock_guard<std::mutex> lock(m_ConfigLock);
        m_Config = std::move(parsed);
    }
    if (!m_Handler)
        return;
    // The rest touches the download queue and the values: main-thread state.
    if (m_ConfigLoaded.exchange(true))
        m_Handler->PostMainThreadJob(&OrvanConnectClient::ApplyConfigJob, this);
    else
        m_Handler->PostMainThreadJob(&OrvanConnectClient::FirstConfigReadJob, this);
}

void OrvanConnectClient::FirstConfigReadJob(void* self)
{
    OrvanConnectClient* c = static_cast<OrvanConnectClient*>(self);
    if (c->m_State.load() == kClientStopped)
        return;
    c->LoadPersistentValues();
    c->DownloadConfig();
}

void OrvanConnectClient::ApplyConfigJob(void* self)
{
    OrvanConnectClient* c = static_cast<OrvanConnectClient*>(self);
    if (c->m_State.load() == kClientStopped)
        return;
    c->ApplyConfig();
}

void OrvanConnectClient::DownloadConfig()
{
    if (!m_Handler)
        return;
    if (m_ConfigUrl.empty())
        m_ConfigUrl = GetConfig().defaultConfigUrl;
    const std::string url = m_ConfigUrl + "/" + m_AppId + ".json";
    CloudWebService::WWWRestHeaderMap headers;
    headers["platform"] = ConnectPlatform::GetPlatformName();
    headers["userid"] = GetCloudUserId();
    if (!m_Values.configEtag.empty())
        headers["If-None-Match"] = m_Values.configEtag;
    m_Handler->DownloadFile("config", url, &headers);
}

void OrvanConnectClient::OnDownloadFinished(const std::string&, const std::string& entityTag, bool, int32_t)
{
    if (m_State.load() == kClientStopped)
        return;
    if (!entityTag.empty())
        m_Values.configEtag = entityTag;
    // The file holds either the new configuration or the one from before.
    ReadCachedConfig();
}

void OrvanConnectClient::ApplyConfig()
{
    const ConnectConfig config = GetConfig();
    m_ConnectEnabled.store(config.connectEnabled);
    if (!config.connectEnabled)
        DropPendingEvents();
    if (config.protocolVersion >= 0)
        m_ProtocolVersion.store(config.protocolVersion);
    m_ConfigApplied = true;
    if (m_State.load() == kClientStarted)
        RequestRun();
}

void OrvanConnectClient::BuildDispatchConfig(const ConnectConfig& config)
{
    const int32_t protocol = m_ProtocolVersion.load();
    CloudWebService::DispatchConfig& d = m_DispatchConfig;
    d.objectFraming = protocol == 0;
    d.headerKey = protocol == 0 ? "header" : "common";
    d.eventsKey = "events";
    d.url = !m_EventsUrl.empty() ? m_EventsUrl : config.eventsEndPoint;
    d.maxEventsPerPost = config.maxNumInGroup;
    d.sessionExpirySeconds = config.archivedSessionExpiryTimeInSec;
    d.maxContinuousRequests = config.maxContinuousRequest;
    d.continuousWaitSeconds = config.maxContinuousRequestTimeoutInSec;
    d.retryDelays = config.dispatchRetryInSec;
}

void OrvanConnectClient::OnEnterRunning()
{
    if (!m_Handler)
    {
        SetStateFrom(m_State.load(), kClientRunning);
        return;
    }
    const bool newSession = m_SessionChanged || m_Header.sessionid != m_SessionId;
    if (newSession)
    {
        m_Handler->ResetDispatchRetry();
        m_Header.sessionid = m_SessionId;
    }
    m_Header.debugDevice = IsDebugBuild();
    const ConnectConfig config = GetConfig();
    m_Handler->StartEventQueue(CloudWebService::SessionHeader::ToJsonText(m_Header), config.maxNumInQueue, config.maxTimeoutInSec);
    CloudWebService::WWWRestHeaderMap headers;
    if (IsDebugBuild())
        headers["debug_device"] = "true";
    BuildDispatchConfig(config);
    m_Handler->StartEventDispatch(m_DispatchConfig, headers);
    if (newSession)
    {
        AppStartEvent start;
        QueueEvent(start, m_EventPrefix, true);
        if (!m_Values.appInstalled)
        {
            AppInstallEvent install;
            QueueEvent(install, m_EventPrefix, true);
            m_Values.appInstalled = true;
        }
    }
    SendDeviceInfoIfChanged();
    SavePersistentValues();
    {
        // Running is entered only here, with the queue started and the held events handed
        // over: a thread that saw it earlier would post into a queue that drops what it gets.
        std::lock_guard<std::mutex> lock(m_PendingLock);
        for (EventEntry* e : m_PendingEvents)
        {
            m_Handler->QueueEvent(e);
            e->Release();
        }
        m_PendingEvents.clear();
        SetStateFrom(m_State.load(), kClientRunning);
    }
    m_SessionChanged = false;
}

void OrvanConnectClient::SendDeviceInfoIfChanged()
{
    DeviceInfoEvent event(GetDeviceInfoValues());
    const uint32_t hash = DeviceInfoEvent::CompareWithSnapshot(m_Snapshot, event, m_Values.appInfoHash);
    if (hash == m_Values.appInfoHash)
        return;
    m_Values.appInfoHash = hash;
    QueueEvent(event, m_EventPrefix, true);
}

void OrvanConnectClient::OnSuspendSession()
{
    SendAppRunningEvent();
    SavePersistentValues();
}

void OrvanConnectClient::SendAppRunningEvent()
{
    const uint32_t seconds = static_cast<uint32_t>(m_ElapsedMs / 1000u);
    if (seconds == 0)
        return;
    AppRunningEvent running(int32_t(seconds), 0, 0, 0);
    QueueEvent(running, m_EventPrefix, false);
}

void OrvanConnectClient::OnEnterPaused()
{
    OnSuspendSession();
    SetStateFrom(m_State.load(), kClientPaused);
    if (m_Handler)
    {
        m_Handler->FlushEvents();
        m_Handler->PauseEventQueue(true);
    }
}

void OrvanConnectClient::OnEnterStopped()
{
    if (m_State.load() == kClientRunning)
        OnSuspendSession();
    AppStopEvent stop;
    QueueEvent(stop, m_EventPrefix, true);
    if (m_Handler)
        m_Handler->FlushEvents();
    SetStateFrom(m_State.load(), kClientStopped);
    if (m_Handler)
    {
        m_Handler->StopEventQueue();
        m_Handler->StopEventDispatch();
    }
}

bool OrvanConnectClient::QueueEvent(CloudServiceEvent& event, const char* prefix, bool direct)
{
    event.SetTimestamp(GetTimeMilliseconds());
    std::string text;
    event.Serialize(text, uint32_t(m_ProtocolVersion.load()), prefix);
    EventEntry* entry = EventEntry::Create(std::move(text), event.GetPriority());
    if (m_Handler && direct)
    {
        const bool queued = m_Handler->QueueEvent(entry);
        entry->Release();
        return queued;
    }
    // The state is read again under the lock: entering the running state hands the held
    // events over under it, so none is left behind by a thread that looked just before.
    std::lock_guard<std::mutex> lock(m_PendingLock);
    if (m_Handler && m_State.load() == kClientRunning)
    {
        const bool queued = m_Handler->QueueEvent(entry);
        entry->Release();
        return queued;
    }
    m_PendingEvents.push_back(entry);
    return true;
}

void OrvanConnectClient::LoadPersistentValues()
{
    if (m_UseFileStorage && m_Handler)
    {
        std::string text;
        if (m_Handler->ReadFile("values", text))
            m_Values.FromJsonText(text);
        return;
    }
    const std::string text = GetConnectEnvironment().getPreference(kAnalyticsValuesPreference);
    if (!text.empty())
        m_Values.FromJsonText(text);
}

void OrvanConnectClient::SavePersistentValues()
{
    std::string text;
    m_Values.ToJsonText(text);
    if (m_UseFileStorage && m_Handler)
        m_Handler->WriteFile("values", text);
    else
        GetConnectEnvironment().setPreference(kAnalyticsValuesPreference, text);
}
}
