#pragma once
// The project's cloud-connect settings, loaded with the global managers. Constructing them
// wires the analytics session into the engine: the connect service and client they own
// register their callbacks here.
#include <string>
#include <vector>

#include "Runtime/Analytics/ConnectClient.h"
#include "Runtime/Analytics/ConnectService.h"
#include "Runtime/Analytics/ExceptionReporter.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/GameManager.h"

class OrvanConnectSettings;

namespace OrvanEngine::Connect
{
class BaseConnectSettings
{
public:
    virtual ~BaseConnectSettings() = default;
    virtual void SetOwner(OrvanConnectSettings* owner) { m_Owner = owner; }
    virtual void Reset() {}
    virtual void Shutdown() {}

protected:
    OrvanConnectSettings* m_Owner = nullptr;
};

struct CrashReportingSettings : BaseConnectSettings
{
    core::string m_EventUrl;
    bool m_Enabled = false;
    // The exception reporter of the running session; follows the session states
    // from the owner's SetOwner to its Shutdown.
    ExceptionReportingSession m_Reporting;
    void Reset() override { m_Enabled = false; }
    void SetOwner(OrvanConnectSettings* owner) override;
    void Shutdown() override;
    static void OnSessionStateChanged(void* self, int state, uint64_t sessionId, uint64_t elapsedMs);
    static const char* GetTypeString() { return "CrashReportingSettings"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_EventUrl, "m_EventUrl");
        transfer.Align();
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
    }
};

struct OrvanPurchasingSettings : BaseConnectSettings
{
    bool m_Enabled = false;
    bool m_TestMode = false;
    void Reset() override { m_Enabled = m_TestMode = false; }
    static const char* GetTypeString() { return "OrvanPurchasingSettings"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_TestMode, "m_TestMode");
        transfer.Align();
    }
};

struct OrvanAnalyticsSettings : BaseConnectSettings
{
    bool m_Enabled = false;
    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    core::string m_TestEventUrl;
    core::string m_TestConfigUrl;
    void Reset() override
    {
        m_Enabled = false;
        m_InitializeOnStartup = true;
        m_TestMode = false;
    }
    static const char* GetTypeString() { return "OrvanAnalyticsSettings"; }
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
        transfer.Transfer(m_TestMode, "m_TestMode");
        transfer.Align();
        transfer.Transfer(m_TestEventUrl, "m_TestEventUrl");
        transfer.Align();
        transfer.Transfer(m_TestConfigUrl, "m_TestConfigUrl");
        transfer.Align();
        transfer.Align();
    }
};
}

class OrvanConnectSettings : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(OrvanConnectSettings, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(OrvanConnectSettings)
public:
    OrvanConnectSettings(MemoryLabel label, ObjectCreationMode mode);
    void ResetToContextDefaults() override;

    // The cached cloud user identifier: the preference, a legacy values file, or a new GUID.
    std::string GetCloudUserId();

    OrvanEngine::Connect::CrashReportingSettings m_CrashReporting;
    OrvanEngine::Connect::OrvanPurchasingSettings m_Purchasing;
    OrvanEngine::Connect::OrvanAnalyticsSettings m_Analytics;
    OrvanEngine::Connect::OrvanConnectService m_ConnectService;
    OrvanEngine::Connect::OrvanConnectClient m_ConnectClient;
    std::vector<OrvanEngine::Connect::BaseConnectSettings*> m_SettingsListeners;
    std::string m_CloudUserId;
    bool m_Enabled = false;
    bool m_TestMode = false;
    core::string m_TestEventUrl;
    core::string m_TestConfigUrl;

protected:
    ~OrvanConnectSettings() override;
};

OrvanConnectSettings* GetOrvanConnectSettingsIfExists();
OrvanConnectSettings& GetOrvanConnectSettings();
// The user identifier an older layout of the values file kept ("userid"), or empty.
std::string ReadLegacyCloudUserId(const std::string& persistentDataPath, const std::string& projectId);

namespace OrvanEngine::Connect
{
using ::GetOrvanConnectSettingsIfExists;
using ::OrvanConnectSettings;
}

// The analytics module's classes for the program's class list.
void AddAnalyticsModuleClasses();
void InitializeAnalyticsModuleClasses();
