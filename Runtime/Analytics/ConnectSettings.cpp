#include "Runtime/Analytics/ConnectSettings.h"

#include <fstream>
#include <iterator>

#include "Runtime/Analytics/CloudWebServicesManager.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions.h"

OrvanConnectSettings::OrvanConnectSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_ConnectClient.RegisterSessionCallback();
    m_ConnectService.RegisterCallbacks();
    for (OrvanEngine::Connect::BaseConnectSettings* s :
         {static_cast<OrvanEngine::Connect::BaseConnectSettings*>(&m_CrashReporting), static_cast<OrvanEngine::Connect::BaseConnectSettings*>(&m_Purchasing),
          static_cast<OrvanEngine::Connect::BaseConnectSettings*>(&m_Analytics)})
    {
        m_SettingsListeners.push_back(s);
        s->SetOwner(this);
    }
}

OrvanConnectSettings::~OrvanConnectSettings()
{
    for (OrvanEngine::Connect::BaseConnectSettings* s : m_SettingsListeners)
        s->Shutdown();
}

void OrvanConnectSettings::ResetToContextDefaults()
{
    Super::ResetToContextDefaults();
    m_Enabled = false;
    m_TestMode = false;
    for (OrvanEngine::Connect::BaseConnectSettings* s : m_SettingsListeners)
        s->Reset();
}

template <class TransferFunction>
void OrvanConnectSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_TestEventUrl, "m_TestEventUrl");
    transfer.Align();
    transfer.Transfer(m_TestConfigUrl, "m_TestConfigUrl");
    transfer.Align();
    transfer.Align();
    transfer.Transfer(m_CrashReporting, "CrashReportingSettings");
    transfer.Transfer(m_Purchasing, "OrvanPurchasingSettings");
    transfer.Transfer(m_Analytics, "OrvanAnalyticsSettings");
}
ORVAN_IMPLEMENT_SERIALIZE(OrvanConnectSettings)

OrvanConnectSettings* GetOrvanConnectSettingsIfExists()
{
    return static_cast<OrvanConnectSettings*>(GetManagerIfExists(kOrvanConnectSettings));
}

OrvanConnectSettings& GetOrvanConnectSettings()
{
    return *static_cast<OrvanConnectSettings*>(GetManager(kOrvanConnectSettings));
}

std::string ReadLegacyCloudUserId(const std::string& persistentDataPath, const std::string& projectId)
{
    std::ifstream in(persistentDataPath + "/Orvan/" + projectId + "/Analytics/values", std::ios::binary);
    if (!in)
        in.open(persistentDataPath + "/Orvan/" + projectId + "/Cloud/Analytics/values", std::ios::binary);
    if (!in)
        return std::string();
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key = "\"userid\":\"";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + key.size();
    const size_t end = text.find('"', start);
    return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

std::string OrvanConnectSettings::GetCloudUserId()
{
    if (!m_CloudUserId.empty())
        return m_CloudUserId;
    OrvanEngine::Connect::ConnectEnvironment& env = OrvanEngine::Connect::GetConnectEnvironment();
    m_CloudUserId = env.getPreference(OrvanEngine::Connect::kCloudUserIdPreference);
    if (m_CloudUserId.empty())
    {
        const PlayerSettings* player = static_cast<PlayerSettings*>(GetManagerIfExists(kPlayerSettings));
        m_CloudUserId = ReadLegacyCloudUserId(GetPersistentDataPath(), player ? std::string(player->cloudProjectId.c_str()) : std::string());
        if (!m_CloudUserId.empty())
            env.setPreference(OrvanEngine::Connect::kCloudUserIdPreference, m_CloudUserId);
        else
        {
            m_CloudUserId = GUIDToString(GenerateGUID()).c_str();
            env.setPreference(OrvanEngine::Connect::kCloudUserIdPreference, m_CloudUserId);
            if (env.savePreferences)
                env.savePreferences();
        }
    }
    return m_CloudUserId;
}

namespace
{
const ClassImplementation kAnalyticsImplementations[] = {
    {ClassID(CloudWebServicesManager), &RegisterClassDescriptor<CloudWebServicesManager>, nullptr, nullptr, nullptr},
    {ClassID(OrvanConnectSettings), &RegisterClassDescriptor<OrvanConnectSettings>, nullptr, nullptr, nullptr},
};
}

void AddAnalyticsModuleClasses()
{
    static bool added = false;
    if (added)
        return;
    added = true;
    AddClassImplementations(kAnalyticsImplementations, sizeof(kAnalyticsImplementations) / sizeof(kAnalyticsImplementations[0]));
}

void InitializeAnalyticsModuleClasses()
{
    AddAnalyticsModuleClasses();
    InitializeLoadingModuleClasses();
}
