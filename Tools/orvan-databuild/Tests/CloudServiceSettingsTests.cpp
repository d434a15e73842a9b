#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "Runtime/Testing/TestFolders.h"
#include "Tools/orvan-databuild/CloudServiceSettings.h"

namespace
{
std::string CloudAssets(const char* text)
{
    const std::string assets = NewTestFolder("cloud-settings");
    mkdir((assets + "/ProjectSettings").c_str(), 0755);
    if (text)
        std::ofstream(assets + "/ProjectSettings/CloudServices.json") << text;
    return assets;
}
} // namespace

TEST(CloudServiceSettings, WritesTheHostAndSaltAndRefusesWhatThePlayerCannotUse)
{
    databuild::InfoEntries entries;
    std::string error;
    EXPECT_TRUE(databuild::ReadCloudServiceSettings(CloudAssets(nullptr), entries, error));
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(databuild::ReadCloudServiceSettings(CloudAssets(R"({"statisticsHost": "", "statisticsSalt": "", "other": 1})"), entries, error));
    EXPECT_EQ(entries, (databuild::InfoEntries{{"OrvanStatisticsHost", ""}, {"OrvanStatisticsSalt", ""}}));
    entries.clear();
    EXPECT_TRUE(databuild::ReadCloudServiceSettings(
        CloudAssets(R"({"statisticsHost": "http://127.0.0.1:8080", "statisticsSalt": "Qm7#pX2v9LwZ4tR8yN1cK6bH3sJ0"})"), entries, error))
        << error;
    EXPECT_EQ(entries, (databuild::InfoEntries{{"OrvanStatisticsHost", "http://127.0.0.1:8080"}, {"OrvanStatisticsSalt", "Qm7#pX2v9LwZ4tR8yN1cK6bH3sJ0"}}));

    struct Case
    {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"[1]", "expected a JSON object"},
        {R"({"statisticsHost": 7})", "field statisticsHost: expected a string"},
        {R"({"statisticsHost": "https://stats.invalid"})", "field statisticsHost: expected an http:// address without a path's query"},
        {R"({"statisticsHost": "http://a b"})", "field statisticsHost: expected an http:// address without a path's query"},
        {R"({"statisticsHost": "http://h/?x=1"})", "field statisticsHost: expected an http:// address without a path's query"},
        {R"({"statisticsSalt": "short"})", "field statisticsSalt: expected 28 printable ASCII characters"},
        {R"({"statisticsSalt": "0123456789012345678901234 67"})", "field statisticsSalt: expected 28 printable ASCII characters"},
    };
    for (const Case& c : cases)
    {
        const std::string assets = CloudAssets(c.text);
        entries.clear();
        EXPECT_FALSE(databuild::ReadCloudServiceSettings(assets, entries, error)) << c.text;
        EXPECT_EQ(error, assets + "/ProjectSettings/CloudServices.json: " + c.problem) << c.text;
    }
}
