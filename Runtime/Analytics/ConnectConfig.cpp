/*
 * Fills a configuration record with built-in defaults and lays JSON documents over it. The parse
 * methods descend section by section, and most scalar reads pass the field's current value as the
 * fallback, so a key that is left out keeps what the defaults or an earlier document put there.
 * Parsing several documents therefore accumulates, and SetDefaults is the way back to the start.
 * The default addresses come from one shared settings object, with the build's settings filling in
 * where it is empty.
 */
#include "Runtime/Analytics/ConnectConfig.h"

#include "Runtime/Analytics/AnalyticsBuildSettings.h"

namespace OrvanEngine::Connect
{
using CloudWebService::JsonDocument;
using CloudWebService::JsonValueRef;

// Hands out the one shared object by reference. SetDefaults copies from it, so an address changed
// here reaches a record only when its defaults are set again or a new record is constructed.
ConnectEndpointSettings& GetConnectEndpointSettings()
{
    static ConnectEndpointSettings s_Settings;
    return s_Settings;
}

namespace config_detail
{
ConnectEndpointSettings CurrentEndpoints()
{
    // A copy on purpose: the build's values fill the gaps here without being stored in the shared
    // settings, where they would look like overrides.
    ConnectEndpointSettings e = GetConnectEndpointSettings();
    if (e.eventsHost.empty())
        e.eventsHost = GetEventsHost();
    if (e.configUrl.empty())
        e.configUrl = GetConfigUrl();
    return e;
}
}

void ConnectConfig::SetDefaults()
{
    // The constructor calls this after the member initializers have run, so the numbers below are
    // the ones that take effect.
    const ConnectEndpointSettings endpoints = config_detail::CurrentEndpoints();
    connectEnabled = true;
    analyticsEnabled = true;
    // Without a host the address stays empty, so that emptiness can still be tested; appending the
    // path regardless would give "/v1/events".
    eventsEndPoint = endpoints.eventsHost.empty() ? std::string() : endpoints.eventsHost + "/v1/events";
    defaultConfigUrl = endpoints.configUrl;
    protocolVersion = -1;
    minWaitNumInGroup = 1;
    maxNumInGroup = 30;
    maxTimeoutInSec = 300;
    maxNumInQueue = 300;
    resumeTimeoutInSec = 1800;
    maxContinuousRequest = 20;
    maxContinuousRequestTimeoutInSec = 60;
    // 30 days: 30 * 86400 seconds.
    archivedSessionExpiryTimeInSec = 2592000;
    maxEventPerHour = 100;
    maxNumOfItems = 10;
    maxTotalItemsSize = 500;
    dispatchRetryInSec = {1, 2, 30, 60, 120, 300};
}

namespace config_detail
{
// A section that is not an object counts as absent.
bool SectionOf(const JsonValueRef& parent, const char* name, JsonValueRef& out)
{
    out = parent.Child(name);
    return out.IsObject();
}
}

bool ConnectConfig::Parse(const std::string& text)
{
    if (text.empty())
        return false;
    JsonDocument doc;
    if (!doc.Parse(text) || !doc.IsObject())
        return false;
    // A section that is not an object counts as absent, also for the answer.
    bool result = false;
    JsonDocument connect;
    // The answer depends on the section being an object, not on any key in it:
    // {"connect":{},"analytics":5} returns true and changes no field.
    if (doc.FindMember("connect") && doc.TakeMember("connect", connect.Doc()) && connect.IsObject())
    {
        ParseConnect(connect);
        result = true;
    }
    JsonDocument analytics;
    if (doc.FindMember("analytics") && doc.TakeMember("analytics", analytics.Doc()) && analytics.IsObject())
    {
        ParseAnalytics(analytics);
        result = true;
    }
    return result;
}

void ConnectConfig::ParseConnect(const JsonValueRef& s)
{
    s.GetBool("enabled", connectEnabled, connectEnabled);
    s.GetString("events_end_point", eventsEndPoint, eventsEndPoint);
    s.GetInt("protocol_version", protocolVersion, protocolVersion);
    // Only a starting value; SectionOf replaces it with the child before it is read.
    JsonValueRef session(s, nullptr);
    if (config_detail::SectionOf(s, "session", session))
        ParseSession(session);
}

void ConnectConfig::ParseSession(const JsonValueRef& s)
{
    // Zero marks an absent key here, so a document cannot set the timeout to 0: the earlier value
    // stays.
    int32_t resume = 0;
    s.GetInt("resume_timeout_in_sec", 0, resume);
    if (resume != 0)
        resumeTimeoutInSec = static_cast<uint32_t>(resume);
    if (s.FindMember("dispatch_retry_in_sec"))
        ParseDispatchRetry(s.Child("dispatch_retry_in_sec"));
    JsonValueRef grouping(s, nullptr);
    if (config_detail::SectionOf(s, "grouping", grouping))
        ParseGrouping(grouping);
}

void ConnectConfig::ParseDispatchRetry(const JsonValueRef& array)
{
    const uint32_t n = array.Size();
    std::vector<int32_t> delays;
    // The limit counts positions, not accepted numbers: of 25 entries the last five are never
    // looked at, even if some of the first 20 were skipped.
    for (uint32_t i = 0; i < n && i < kMaxRetryDelays; ++i)
    {
        int32_t v = 0;
        if (array.GetIntAt(i, 0, v))
            delays.push_back(v);
    }
    // The list is replaced whole, never merged: [5, 10] leaves two delays in place of the six
    // defaults. A list without one readable number keeps the earlier delays.
    if (!delays.empty())
        dispatchRetryInSec = std::move(delays);
}

void ConnectConfig::ParseGrouping(const JsonValueRef& s)
{
    s.GetUInt("max_num_in_queue", maxNumInQueue, maxNumInQueue);
    s.GetUInt("max_num_in_group", maxNumInGroup, maxNumInGroup);
    s.GetUInt("min_wait_num_in_group", minWaitNumInGroup, minWaitNumInGroup);
    s.GetUInt("max_timeout_in_sec", maxTimeoutInSec, maxTimeoutInSec);
    s.GetUInt("archived_session_expiry_time_in_sec", archivedSessionExpiryTimeInSec, archivedSessionExpiryTimeInSec);
    s.GetUInt("max_continuous_request", maxContinuousRequest, maxContinuousRequest);
    s.GetUInt("max_continuous_request_timeout_in_sec", maxContinuousRequestTimeoutInSec, maxContinuousRequestTimeoutInSec);
}

void ConnectConfig::ParseAnalytics(const JsonValueRef& s)
{
    s.GetBool("enabled", analyticsEnabled, analyticsEnabled);
    JsonValueRef events(s, nullptr);
    if (config_detail::SectionOf(s, "events", events))
        ParseEvents(events);
}

void ConnectConfig::ParseEvents(const JsonValueRef& s)
{
    JsonValueRef custom(s, nullptr);
    if (config_detail::SectionOf(s, "custom_event", custom))
        ParseCustomEvent(custom);
}

void ConnectConfig::ParseCustomEvent(const JsonValueRef& s)
{
    s.GetUInt("max_event_per_hour", maxEventPerHour, maxEventPerHour);
    s.GetUInt("max_num_of_items", maxNumOfItems, maxNumOfItems);
    s.GetUInt("max_total_items_size", maxTotalItemsSize, maxTotalItemsSize);
}
}
