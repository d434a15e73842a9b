#pragma once
// The analytics session against the cloud services: follows the session states, fetches
// the remote configuration, runs the handler's event queue and dispatch, sends the
// session's own events and holds every other event until the session runs.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Analytics/ApplicationEvents.h"
#include "Runtime/Analytics/CloudServiceEvent.h"
#include "Runtime/Analytics/CloudServiceHandler.h"
#include "Runtime/Analytics/ConnectConfig.h"
#include "Runtime/Analytics/DataDispatcher.h"
#include "Runtime/Analytics/PersistentValues.h"

namespace OrvanEngine::Connect
{
enum ClientState : int32_t
{
    kClientNone = 0,
    kClientReady = 1,
    kClientStarted = 2,
    kClientRunning = 3,
    kClientPaused = 4,
    kClientStopped = 5,
};

class OrvanConnectClient : public CloudWebService::ICloudServiceHandlerListener
{
public:
    OrvanConnectClient();
    ~OrvanConnectClient() override;
    OrvanConnectClient(const OrvanConnectClient&) = delete;
    OrvanConnectClient& operator=(const OrvanConnectClient&) = delete;

    bool RequestStart(const std::string& appId);
    bool RequestRun() { return RequestState(kClientRunning); }
    bool RequestPause() { return RequestState(kClientPaused); }
    bool RequestStop();
    bool RequestState(int32_t state);
    // Stamps, serializes and hands the event on, or holds it until the session runs. Any thread.
    bool QueueEvent(CloudWebService::CloudServiceEvent& event, const char* prefix, bool direct);
    bool QueueEvent(CloudWebService::CloudServiceEvent& event) { return QueueEvent(event, m_EventPrefix, false); }

    void OnSessionStateChanged(int32_t sessionState, uint64_t sessionId, uint64_t elapsedMs);
    void RegisterSessionCallback();
    void UnregisterSessionCallback();

    void OnDownloadFinished(const std::string& name, const std::string& entityTag, bool changed, int32_t responseCode) override;
    void OnFileRead(const std::string& name, const std::string& content, bool success) override;

    int32_t GetState() const { return m_State.load(); }
    int32_t GetProtocolVersion() const { return m_ProtocolVersion.load(); }
    const char* GetEventPrefix() const { return m_EventPrefix; }
    // A copy of the whole configuration record as last published.
    ConnectConfig GetConfig() const;
    PersistentValues& Values() { return m_Values; }
    size_t GetPendingCount() const;
    CloudWebService::CloudServiceHandler* GetHandler() const { return m_Handler; }
    const CloudWebService::SessionHeader& GetHeader() const { return m_Header; }
    bool IsConnectEnabled() const { return m_ConnectEnabled.load(); }
    void SetEndpointOverrides(const std::string& configUrl, const std::string& eventsUrl);

protected:
    virtual CloudWebService::CloudServiceHandler* CreateCloudServiceHandler();
    // The connect settings' test addresses, then the player settings' cloud project identifier.
    virtual bool PrepareStart();
    // Values of the running device for the device information event.
    virtual DeviceInfoValues GetDeviceInfoValues() { return CollectDeviceInfoValues(); }
    virtual std::string GetCloudUserId();
    virtual bool IsDebugBuild();
    // The persistent data path is there: the values go to the service folder's file, else to a preference.
    virtual bool UsesFileStorage();

private:
    bool CanEnterState(int32_t requested, int32_t& enter) const;
    bool EnterState(int32_t state);
    void SetStateFrom(int32_t expected, int32_t state);
    void OnEnterReady();
    void OnEnterStarted();
    void OnEnterRunning();
    void OnEnterPaused();
    void OnEnterStopped();
    void OnSuspendSession();
    void SendAppRunningEvent();
    void ReadCachedConfig();
    void DownloadConfig();
    void ApplyConfig();
    void LoadPersistentValues();
    void SavePersistentValues();
    void SendDeviceInfoIfChanged();
    void BuildDispatchConfig(const ConnectConfig& config);
    void DropPendingEvents();
    static void FirstConfigReadJob(void* self);
    static void ApplyConfigJob(void* self);
    static void SessionStateCallback(void* self, int state, uint64_t sessionId, uint64_t elapsedMs);

    std::atomic<int32_t> m_State{kClientNone};
    std::atomic<int32_t> m_ProtocolVersion{0};
    const char* m_EventPrefix = "analytics";
    std::string m_AppId;
    std::string m_ConfigUrl;
    std::string m_EventsUrl;
    uint64_t m_SessionId = 0;
    uint64_t m_ElapsedMs = 0;
    bool m_SessionChanged = false;
    bool m_UseFileStorage = false;
    bool m_ConfigApplied = false;
    std::atomic<bool> m_ConfigLoaded{false};
    std::atomic<bool> m_ConnectEnabled{true};
    CloudWebService::DispatchConfig m_DispatchConfig;
    CloudWebService::CloudServiceHandler* m_Handler = nullptr;
    mutable std::mutex m_PendingLock;
    DeviceInfoSnapshot m_Snapshot;
    CloudWebService::SessionHeader m_Header;
    // Parsed on the worker, read on the main thread: published whole under its lock.
    mutable std::mutex m_ConfigLock;
    ConnectConfig m_Config;
    PersistentValues m_Values;
    std::vector<CloudWebService::EventEntry*> m_PendingEvents;
    bool m_SessionCallbackRegistered = false;
};
}
