#include "Runtime/Analytics/AnalyticsBuildSettings.h"

#include "Platform/Foundation/Bundle.h"

namespace OrvanEngine::Connect
{
namespace
{
std::string BuildInfoText(const char* key)
{
    std::string value;
    pal::MainBundle().InfoString(key, value);
    return value;
}
} // namespace

std::string GetStatisticsHost() { return BuildInfoText(kInfoStatisticsHost); }
std::string GetStatisticsSalt() { return BuildInfoText(kInfoStatisticsSalt); }
} // namespace OrvanEngine::Connect
