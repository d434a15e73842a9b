#pragma once
// The analytics service: checks the remote switch and the custom-event limits and
// hands events to the connect client. Reference-counted; the analytics manager
// (slot 21) owns one reference, script handlers take more.
#include <atomic>
#include <cstdint>

#include "Runtime/Analytics/UserCustomEvent.h"
#include "Runtime/Loading/Settings/LaterManagers.h"

namespace OrvanEngine::Analytics
{
class AnalyticsClientPort;

enum AnalyticsResult : int32_t
{
    kAnalyticsResultOk = 0,
    kAnalyticsResultNotInitialized = 1,
    kAnalyticsResultAnalyticsDisabled = 2,
    kAnalyticsResultTooManyItems = 3,
    kAnalyticsResultSizeLimitReached = 4,
    kAnalyticsResultTooManyRequests = 5,
};

class BaseOrvanAnalytics
{
public:
    BaseOrvanAnalytics(AnalyticsClientPort* client, const char* eventPrefix);
    virtual ~BaseOrvanAnalytics() = default;
    BaseOrvanAnalytics(const BaseOrvanAnalytics&) = delete;
    BaseOrvanAnalytics& operator=(const BaseOrvanAnalytics&) = delete;

    void AddRef() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // The last reference destroys the service.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

    AnalyticsResult CheckEnabled() const;
    bool QueueEvent(CloudWebService::CloudServiceEvent& event, bool direct);
    AnalyticsResult SendCustomEventName(const char* name);
    AnalyticsResult SendCustomEvent(const UserCustomEvent& event);
    AnalyticsResult CheckCustomEventLimits(const UserCustomEvent& event);
    bool CheckCustomEventRate(uint32_t maxPerHour);

protected:
    AnalyticsClientPort& Client() const;

private:
    AnalyticsClientPort* m_Client;   // null: whichever client is installed
    const char* m_EventPrefix;
    std::atomic<int32_t> m_ReferenceCount{1};
};

class OrvanAnalytics : public BaseOrvanAnalytics
{
public:
    explicit OrvanAnalytics(AnalyticsClientPort* client = nullptr);
    ~OrvanAnalytics() override;

    void RegisterSceneLoadCallback();
    void UnregisterSceneLoadCallback();
    // Queues "orvan.sceneLoad" with the scene's name, build index and the build's scene count.
    void OnSceneLoaded(int sceneHandle);

private:
    bool m_SceneCallbackRegistered = false;
};
} // namespace OrvanEngine::Analytics

class OrvanAnalyticsManager : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(OrvanAnalyticsManager, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(OrvanAnalyticsManager)
public:
    OrvanAnalyticsManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    // Made on the first request, with the manager's own reference.
    OrvanEngine::Analytics::OrvanAnalytics* GetOrCreateAnalytics();
    OrvanEngine::Analytics::OrvanAnalytics* GetAnalyticsIfCreated() const { return m_Analytics; }

protected:
    ~OrvanAnalyticsManager() override;

private:
    OrvanEngine::Analytics::OrvanAnalytics* m_Analytics = nullptr;
};

OrvanAnalyticsManager& GetOrvanAnalyticsManager();
OrvanAnalyticsManager* GetOrvanAnalyticsManagerIfExists();
// The analytics module's classes (the manager) join the class list.
void AddAnalyticsManagerClass();
