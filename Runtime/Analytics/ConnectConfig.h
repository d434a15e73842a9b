#pragma once
// The remote configuration: built-in defaults, laid over key by key by every document that
// arrives. The two endpoint defaults are build settings of the bundle.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Analytics/JsonValueRef.h"

namespace OrvanEngine::Connect
{
struct ConnectConfig
{
    ConnectConfig() { SetDefaults(); }
    void SetDefaults();

    // True when the document parsed and held "connect" or "analytics"; what was read stays either way.
    bool Parse(const std::string& text);

    void ParseConnect(const CloudWebService::JsonValueRef& section);
    void ParseSession(const CloudWebService::JsonValueRef& section);
    void ParseDispatchRetry(const CloudWebService::JsonValueRef& section);
    void ParseGrouping(const CloudWebService::JsonValueRef& section);
    void ParseAnalytics(const CloudWebService::JsonValueRef& section);
    void ParseEvents(const CloudWebService::JsonValueRef& section);
    void ParseCustomEvent(const CloudWebService::JsonValueRef& section);

    static constexpr size_t kMaxRetryDelays = 20;

    bool connectEnabled = true;
    bool analyticsEnabled = true;
    std::string eventsEndPoint;
    std::string defaultConfigUrl;
    int32_t protocolVersion = -1;
    uint32_t minWaitNumInGroup = 1;
    uint32_t maxNumInGroup = 30;
    uint32_t maxTimeoutInSec = 300;
    uint32_t maxNumInQueue = 300;
    uint32_t resumeTimeoutInSec = 1800;
    uint32_t maxContinuousRequest = 20;
    uint32_t maxContinuousRequestTimeoutInSec = 60;
    uint32_t archivedSessionExpiryTimeInSec = 2592000;
    uint32_t maxEventPerHour = 100;
    uint32_t maxNumOfItems = 10;
    uint32_t maxTotalItemsSize = 500;
    std::vector<int32_t> dispatchRetryInSec;
};

// Endpoints in place of the build's settings (the bundle's information dictionary) where
// not empty: the events service's base and the configuration service's base.
struct ConnectEndpointSettings
{
    std::string eventsHost;
    std::string configUrl;
};
ConnectEndpointSettings& GetConnectEndpointSettings();
}
