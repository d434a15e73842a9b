/*
 * Reads the service settings from the main bundle's information dictionary on each call, without
 * caching.
 */
#include "Runtime/Analytics/AnalyticsBuildSettings.h"

#include "Platform/Foundation/Bundle.h"

namespace OrvanEngine::Connect
{
namespace
{
std::string BuildInfoText(const char* key)
{
    // Stays empty if InfoString writes nothing, and callers get that empty text.
    std::string value;
    pal::MainBundle().InfoString(key, value);
    return value;
}
} // namespace

std::string GetStatisticsHost() { return BuildInfoText(kInfoStatisticsHost); }
std::string GetStatisticsSalt() { return BuildInfoText(kInfoStatisticsSalt); }

std::string GetEventsHost()
{
    std::string host = BuildInfoText(kInfoEventsHost);
    // Trailing slashes go so that appending "/v1/events" gives no double slash.
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host;
}

std::string GetConfigUrl()
{
    std::string url = BuildInfoText(kInfoConfigUrl);
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}
} // namespace OrvanEngine::Connect
