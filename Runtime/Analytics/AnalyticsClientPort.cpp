/*
 * Decides which client the analytics service talks to and provides two of them: one that keeps
 * serialized events in memory and logs them, and one that forwards to the connect settings'
 * client. Callers go through GetAnalyticsClient, which chooses anew on each call, so a client
 * installed or settings loaded later take effect at the next lookup.
 */
#include "Runtime/Analytics/AnalyticsClientPort.h"

#include <chrono>

#include "Runtime/Analytics/CloudServiceEvent.h"
#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Core/Log/Log.h"

namespace OrvanEngine::Analytics
{
namespace
{
AnalyticsClientPort* s_InstalledAnalyticsClient = nullptr;
// The stand-in keeps a bounded record: a long run logs every event but keeps the last ones.
constexpr size_t kLoggedClientKeptLines = 256;
} // namespace

uint64_t LoggedAnalyticsClient::GetTimeMilliseconds() const
{
    if (clock)
        return clock();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void LoggedAnalyticsClient::GetCustomEventWindow(uint64_t& startMilliseconds, uint32_t& count) const
{
    startMilliseconds = m_WindowStart;
    count = m_WindowCount;
}

void LoggedAnalyticsClient::SetCustomEventWindow(uint64_t startMilliseconds, uint32_t count)
{
    m_WindowStart = startMilliseconds;
    m_WindowCount = count;
}

bool LoggedAnalyticsClient::QueueEvent(CloudWebService::CloudServiceEvent& event, const char* prefix, bool)
{
    // Stamped before serializing, since the kept line includes the time.
    event.SetTimestamp(GetTimeMilliseconds());
    std::string line;
    event.Serialize(line, 0, prefix);
    if (logEvents)
    {
        // The log leaves the time stamp out, so that a replayed run logs the same lines.
        std::string shown = line;
        const size_t at = shown.find("\"ts\":");
        if (at != std::string::npos)
        {
            // Skips the five characters of the key, then the digits and one comma:
            // {"ts":123,"a":1} is logged as {"a":1}. Only the copy is cut; the queued line keeps
            // its stamp.
            size_t end = at + 5;
            while (end < shown.size() && shown[end] >= '0' && shown[end] <= '9')
                ++end;
            if (end < shown.size() && shown[end] == ',')
                ++end;
            shown.erase(at, end - at);
        }
        PrintConsole("Analytics: queued %s event %s\n", prefix ? prefix : "", shown.c_str());
    }
    // Dropping the oldest line before adding one holds the record at 256 lines at most.
    if (queued.size() >= kLoggedClientKeptLines)
        queued.erase(queued.begin());
    queued.push_back(std::move(line));
    return true;
}

LoggedAnalyticsClient& GetLoggedAnalyticsClient()
{
    static LoggedAnalyticsClient s_Client;
    return s_Client;
}

// The connect settings' client: its remote configuration, its clock, the window kept in
// its persistent values, and its queue.
class ConnectClientAnalyticsPort final : public AnalyticsClientPort
{
public:
    Connect::OrvanConnectClient* client = nullptr;

    CustomEventLimits GetCustomEventLimits() const override
    {
        // Copied once, so the four limits come from the same configuration.
        const Connect::ConnectConfig config = client->GetConfig();
        CustomEventLimits limits;
        limits.analyticsEnabled = config.analyticsEnabled;
        limits.maxNumOfItems = config.maxNumOfItems;
        limits.maxTotalItemsSize = config.maxTotalItemsSize;
        limits.maxEventPerHour = config.maxEventPerHour;
        return limits;
    }
    // The qualifier matters: without it the name would find this method and recurse without end.
    uint64_t GetTimeMilliseconds() const override { return Connect::GetTimeMilliseconds(); }
    void GetCustomEventWindow(uint64_t& startMilliseconds, uint32_t& count) const override
    {
        const Connect::PersistentValues& values = client->Values();
        startMilliseconds = static_cast<uint64_t>(values.customEventTime);
        count = values.customEventCount;
    }
    void SetCustomEventWindow(uint64_t startMilliseconds, uint32_t count) override
    {
        Connect::PersistentValues& values = client->Values();
        // The persistent values hold the start as a signed number; the getter casts it back.
        values.customEventTime = static_cast<int64_t>(startMilliseconds);
        values.customEventCount = count;
    }
    bool QueueEvent(CloudWebService::CloudServiceEvent& event, const char* prefix, bool direct) override
    {
        return client->QueueEvent(event, prefix, direct);
    }
};

AnalyticsClientPort& GetAnalyticsClient()
{
    // An installed client wins even when connect settings exist.
    if (s_InstalledAnalyticsClient)
        return *s_InstalledAnalyticsClient;
    if (OrvanConnectSettings* settings = GetOrvanConnectSettingsIfExists())
    {
        static ConnectClientAnalyticsPort s_ConnectPort;
        // Set again on each lookup because the port is a single static object while the settings
        // may have changed; references handed out earlier then follow the new client too.
        s_ConnectPort.client = &settings->m_ConnectClient;
        return s_ConnectPort;
    }
    return GetLoggedAnalyticsClient();
}

// The pointer is not owned, so the client must live until it is replaced. After null, lookups use
// the settings' client if there is one and the logging client otherwise.
void SetAnalyticsClient(AnalyticsClientPort* client) { s_InstalledAnalyticsClient = client; }
} // namespace OrvanEngine::Analytics
