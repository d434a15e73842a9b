#include "Runtime/Analytics/AnalyticsClientPort.h"

#include <chrono>

#include "Runtime/Analytics/CloudServiceEvent.h"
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
            size_t end = at + 5;
            while (end < shown.size() && shown[end] >= '0' && shown[end] <= '9')
                ++end;
            if (end < shown.size() && shown[end] == ',')
                ++end;
            shown.erase(at, end - at);
        }
        PrintConsole("Analytics: queued %s event %s\n", prefix ? prefix : "", shown.c_str());
    }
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

AnalyticsClientPort& GetAnalyticsClient()
{
    return s_InstalledAnalyticsClient ? *s_InstalledAnalyticsClient : static_cast<AnalyticsClientPort&>(GetLoggedAnalyticsClient());
}

void SetAnalyticsClient(AnalyticsClientPort* client) { s_InstalledAnalyticsClient = client; }
} // namespace OrvanEngine::Analytics
