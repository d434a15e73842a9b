#pragma once
// The cloud-service settings of the build, read from the bundle's information
// dictionary (the data builder writes them there from the project settings).
// An empty host means that service is not reached at all.
#include <string>

namespace OrvanEngine::Connect
{
// Keys of the information dictionary.
constexpr const char* kInfoStatisticsHost = "OrvanStatisticsHost";   // "http://host:port", no path
constexpr const char* kInfoStatisticsSalt = "OrvanStatisticsSalt";   // 28 ASCII characters, never logged

constexpr const char* kInfoEventsHost = "OrvanEventsHost";           // the events service: "<host>/v1/events"
constexpr const char* kInfoConfigUrl = "OrvanConfigUrl";             // the configuration service's base URL

std::string GetStatisticsHost();
std::string GetStatisticsSalt();
std::string GetEventsHost();
std::string GetConfigUrl();
} // namespace OrvanEngine::Connect
