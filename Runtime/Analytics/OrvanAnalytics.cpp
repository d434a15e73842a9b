#include "Runtime/Analytics/OrvanAnalytics.h"

#include "Runtime/Analytics/AnalyticsClientPort.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace OrvanEngine::Analytics
{
namespace
{
constexpr uint64_t kCustomEventWindowMilliseconds = 3600000;

void AnalyticsOnSceneLoaded(void* analytics, int sceneHandle, int) { static_cast<OrvanAnalytics*>(analytics)->OnSceneLoaded(sceneHandle); }
} // namespace

BaseOrvanAnalytics::BaseOrvanAnalytics(AnalyticsClientPort* client, const char* eventPrefix) : m_Client(client), m_EventPrefix(eventPrefix) {}

void BaseOrvanAnalytics::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        BaseOrvanAnalytics* self = this;
        ORVAN_DELETE(self, kMemCloudService);
    }
}

AnalyticsClientPort& BaseOrvanAnalytics::Client() const { return m_Client ? *m_Client : GetAnalyticsClient(); }

AnalyticsResult BaseOrvanAnalytics::CheckEnabled() const
{
    return Client().GetCustomEventLimits().analyticsEnabled ? kAnalyticsResultOk : kAnalyticsResultAnalyticsDisabled;
}

bool BaseOrvanAnalytics::QueueEvent(CloudWebService::CloudServiceEvent& event, bool direct) { return Client().QueueEvent(event, m_EventPrefix, direct); }

bool BaseOrvanAnalytics::CheckCustomEventRate(uint32_t maxPerHour)
{
    AnalyticsClientPort& client = Client();
    const uint64_t now = client.GetTimeMilliseconds();
    uint64_t start = 0;
    uint32_t count = 0;
    client.GetCustomEventWindow(start, count);
    // A clock that went back counts as a window that is over.
    if (now >= start && now - start < kCustomEventWindowMilliseconds)
    {
        if (static_cast<uint64_t>(count) + 1 > maxPerHour)
            return false;
        client.SetCustomEventWindow(start, count + 1);
        return true;
    }
    client.SetCustomEventWindow(now, 1);
    return true;
}

AnalyticsResult BaseOrvanAnalytics::CheckCustomEventLimits(const UserCustomEvent& event)
{
    const CustomEventLimits limits = Client().GetCustomEventLimits();
    if (event.GetParameterCount() > limits.maxNumOfItems)
        return kAnalyticsResultTooManyItems;
    if (event.GetSizeCounter() > limits.maxTotalItemsSize)
        return kAnalyticsResultSizeLimitReached;
    if (!CheckCustomEventRate(limits.maxEventPerHour))
        return kAnalyticsResultTooManyRequests;
    return kAnalyticsResultOk;
}

AnalyticsResult BaseOrvanAnalytics::SendCustomEventName(const char* name)
{
    if (const AnalyticsResult r = CheckEnabled(); r != kAnalyticsResultOk)
        return r;
    UserCustomEvent event(name);
    if (const AnalyticsResult r = CheckCustomEventLimits(event); r != kAnalyticsResultOk)
        return r;
    QueueEvent(event, false);
    return kAnalyticsResultOk;
}

AnalyticsResult BaseOrvanAnalytics::SendCustomEvent(const UserCustomEvent& event)
{
    if (const AnalyticsResult r = CheckEnabled(); r != kAnalyticsResultOk)
        return r;
    if (const AnalyticsResult r = CheckCustomEventLimits(event); r != kAnalyticsResultOk)
        return r;
    // A copy is queued: the script's event keeps its parameters and may be sent again.
    std::unique_ptr<UserCustomEvent> copy = event.CopyForSending();
    QueueEvent(*copy, false);
    return kAnalyticsResultOk;
}

OrvanAnalytics::OrvanAnalytics(AnalyticsClientPort* client) : BaseOrvanAnalytics(client, "analytics") {}

OrvanAnalytics::~OrvanAnalytics() { UnregisterSceneLoadCallback(); }

void OrvanAnalytics::RegisterSceneLoadCallback()
{
    if (m_SceneCallbackRegistered)
        return;
    m_SceneCallbackRegistered = true;
    GetEngineCallbacks().sceneLoaded.Register(&AnalyticsOnSceneLoaded, this);
}

void OrvanAnalytics::UnregisterSceneLoadCallback()
{
    if (!m_SceneCallbackRegistered)
        return;
    m_SceneCallbackRegistered = false;
    GetEngineCallbacks().sceneLoaded.Unregister(&AnalyticsOnSceneLoaded, this);
}

void OrvanAnalytics::OnSceneLoaded(int sceneHandle)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    const RuntimeScene* scene = scenes ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
    if (!scene || CheckEnabled() != kAnalyticsResultOk || scene->name.empty())
        return;
    const BuildSettings* build = GetBuildSettingsIfExists();
    UserCustomEvent event("orvan.sceneLoad");
    event.AddString("level_name", scene->name.c_str());
    event.AddInt32("level_num", scene->buildIndex);
    event.AddUInt32("total_levels", build ? static_cast<uint32_t>(build->scenes.size()) : 0u);
    QueueEvent(event, false);
}
} // namespace OrvanEngine::Analytics

OrvanAnalyticsManager::~OrvanAnalyticsManager()
{
    if (m_Analytics)
    {
        OrvanEngine::Analytics::OrvanAnalytics* analytics = m_Analytics;
        m_Analytics = nullptr;
        analytics->Release();
    }
}

OrvanEngine::Analytics::OrvanAnalytics* OrvanAnalyticsManager::GetOrCreateAnalytics()
{
    if (!m_Analytics)
    {
        m_Analytics = ORVAN_NEW(OrvanEngine::Analytics::OrvanAnalytics, kMemCloudService)();
        m_Analytics->RegisterSceneLoadCallback();
    }
    return m_Analytics;
}

template <class TransferFunction>
void OrvanAnalyticsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

ORVAN_IMPLEMENT_SERIALIZE(OrvanAnalyticsManager)

OrvanAnalyticsManager& GetOrvanAnalyticsManager() { return *static_cast<OrvanAnalyticsManager*>(GetManager(kOrvanAnalyticsManager)); }

OrvanAnalyticsManager* GetOrvanAnalyticsManagerIfExists()
{
    Object* manager = GetManagerIfExists(kOrvanAnalyticsManager);
    return manager && manager->IsDerivedFrom(ClassID(OrvanAnalyticsManager)) ? static_cast<OrvanAnalyticsManager*>(manager) : nullptr;
}

namespace
{
const ClassImplementation kAnalyticsManagerImplementations[] = {
    {ClassID(OrvanAnalyticsManager), &RegisterClassDescriptor<OrvanAnalyticsManager>, nullptr, nullptr, nullptr},
};

// A program that links the module has the manager's class before any are registered.
void AddAnalyticsManagerClassAtStart(void*) { AddAnalyticsManagerClass(); }
StaticInitCleanupEntry s_AnalyticsManagerClass(&AddAnalyticsManagerClassAtStart, nullptr, 0);
} // namespace

void AddAnalyticsManagerClass()
{
    static bool added = false;
    if (added)
        return;
    added = true;
    AddClassImplementations(kAnalyticsManagerImplementations, sizeof(kAnalyticsManagerImplementations) / sizeof(kAnalyticsManagerImplementations[0]));
}
