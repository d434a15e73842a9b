#pragma once
// What the analytics service needs of the connect client: the remote switch and
// custom-event limits, the client's clock, the hourly window it persists, and
// the queue events go into. Until a connect client is installed the service
// talks to a stand-in that serializes each event and logs it; with the connect
// settings loaded it talks to their client.
#include <cstdint>
#include <string>
#include <vector>

namespace OrvanEngine::CloudWebService
{
class CloudServiceEvent;
}

namespace OrvanEngine::Analytics
{
struct CustomEventLimits
{
    bool analyticsEnabled = true;   // "analytics" → "enabled"
    uint32_t maxNumOfItems = 10;    // "max_num_of_items"
    uint64_t maxTotalItemsSize = 500;   // "max_total_items_size"
    uint32_t maxEventPerHour = 100;     // "max_event_per_hour"
};

class AnalyticsClientPort
{
public:
    virtual ~AnalyticsClientPort() = default;
    virtual CustomEventLimits GetCustomEventLimits() const = 0;
    virtual uint64_t GetTimeMilliseconds() const = 0;
    // The persisted window of accepted custom events: its start and its count.
    virtual void GetCustomEventWindow(uint64_t& startMilliseconds, uint32_t& count) const = 0;
    virtual void SetCustomEventWindow(uint64_t startMilliseconds, uint32_t count) = 0;
    // Stamps, serializes and queues the event under the prefix; false when refused.
    virtual bool QueueEvent(CloudWebService::CloudServiceEvent& event, const char* prefix, bool direct) = 0;
};

// The stand-in: limits and clock as set, each queued event kept as its protocol-0
// line and logged as "Analytics: queued <prefix> event <line>" (without its time stamp).
class LoggedAnalyticsClient : public AnalyticsClientPort
{
public:
    CustomEventLimits GetCustomEventLimits() const override { return limits; }
    uint64_t GetTimeMilliseconds() const override;
    void GetCustomEventWindow(uint64_t& startMilliseconds, uint32_t& count) const override;
    void SetCustomEventWindow(uint64_t startMilliseconds, uint32_t count) override;
    bool QueueEvent(CloudWebService::CloudServiceEvent& event, const char* prefix, bool direct) override;

    CustomEventLimits limits;
    uint64_t (*clock)() = nullptr;   // null: the system clock
    std::vector<std::string> queued;
    bool logEvents = true;

private:
    uint64_t m_WindowStart = 0;
    uint32_t m_WindowCount = 0;
};

// The client the analytics service uses: the installed one, else the connect
// settings' client once they are loaded, else the stand-in.
AnalyticsClientPort& GetAnalyticsClient();
LoggedAnalyticsClient& GetLoggedAnalyticsClient();
void SetAnalyticsClient(AnalyticsClientPort* client);   // null: back to the stand-in
} // namespace OrvanEngine::Analytics
