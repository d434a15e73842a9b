/*
 * Exercises the two readers that turn a project's service settings into information entries, each
 * against small projects written to disk. A helper lays out a test assets folder, a test adds the
 * JSON files its case needs, and the reader is then called on that folder. Success is judged by
 * the exact list of names and values, failure by the full message: the file's path, a colon and
 * the problem. Since messages carry the path, each test keeps the assets path of a case it expects
 * to fail.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

#include "Runtime/Testing/TestFolders.h"
#include "Tools/orvan-databuild/CloudServiceSettings.h"

namespace
{
std::string CloudAssets(const char* text)
{
    const std::string assets = NewTestFolder("cloud-settings");
    // The folder has to exist before the write below, because an ofstream creates files but not
    // directories.
    mkdir((assets + "/ProjectSettings").c_str(), 0755);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // reader sees the whole text.
    if (text)
        std::ofstream(assets + "/ProjectSettings/CloudServices.json") << text;
    return assets;
}
} // namespace

TEST(CloudServiceSettings, WritesTheHostAndSaltAndRefusesWhatThePlayerCannotUse)
{
    databuild::InfoEntries entries;
    std::string error;
    // No file is a success with no entries, while the next call's file with empty strings yields
    // both entries with empty values. Its unknown key "other" is ignored rather than refused.
    EXPECT_TRUE(databuild::ReadCloudServiceSettings(CloudAssets(nullptr), entries, error));
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(databuild::ReadCloudServiceSettings(CloudAssets(R"({"statisticsHost": "", "statisticsSalt": "", "other": 1})"), entries, error));
    EXPECT_EQ(entries, (databuild::InfoEntries{{"OrvanStatisticsHost", ""}, {"OrvanStatisticsSalt", ""}}));
    // Emptied so that the comparison below sees this call's entries alone.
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
    // The last salt is exactly 28 characters long, 25 digits, a space and two digits, so it is the
    // space that fails it and not the length. "short" fails by length.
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

// The message service's hosts and the live flag reach the information dictionary;
// a flag that is not a bool is refused, naming the file and the field.
TEST(CloudServiceSettings, TheMessageHostsAndTheLiveFlagBecomeInformationEntries)
{
    struct Case
    {
        const char* hosts;   // ServiceSettings.json, null: no file
        const char* project; // AppServices.json, null: no file
        databuild::InfoEntries entries;
        // Three outcomes matter: true, false, and no value when the flag or its file is absent.
        std::optional<bool> live;
        const char* problem; // null: read
    };
    // With two hosts the first becomes the live entry and the second the test entry. A single host
    // fills both, and an empty list adds neither.
    const Case cases[] = {
        {nullptr, nullptr, {}, std::nullopt, nullptr},
        {R"({"MessageHosts": ["https://m.invalid", "http://127.0.0.1:9/t"]})", R"({"isLive": false})",
         {{"OrvanMessageLiveHost", "https://m.invalid"}, {"OrvanMessageTestHost", "http://127.0.0.1:9/t"}}, false, nullptr},
        {R"({"MessageHosts": ["https://m.invalid"]})", R"({"isLive": true})",
         {{"OrvanMessageLiveHost", "https://m.invalid"}, {"OrvanMessageTestHost", "https://m.invalid"}}, true, nullptr},
        {R"({"MessageHosts": []})", R"({})", {}, std::nullopt, nullptr},
        {nullptr, R"({"isLive": "yes"})", {}, std::nullopt, "field isLive: expected true or false"},
        {nullptr, R"([true])", {}, std::nullopt, "expected a JSON object"},
    };
    for (const Case& c : cases)
    {
        // Passing null makes ProjectSettings without CloudServices.json, so the folder is ready
        // for AppServices.json.
        const std::string assets = CloudAssets(nullptr);
        if (c.hosts)
        {
            mkdir((assets + "/Resources").c_str(), 0755);
            mkdir((assets + "/Resources/Config").c_str(), 0755);
            std::ofstream(assets + "/Resources/Config/ServiceSettings.json") << c.hosts;
        }
        if (c.project)
            std::ofstream(assets + "/ProjectSettings/AppServices.json") << c.project;
        databuild::InfoEntries entries;
        std::optional<bool> live;
        std::string error;
        const bool read = databuild::ReadAppServiceInfo(assets, entries, live, error);
        EXPECT_EQ(read, c.problem == nullptr) << (c.project ? c.project : "");
        // A refused case is judged by its message alone; the loop moves on before entries and live
        // are compared.
        if (c.problem)
        {
            EXPECT_EQ(error, assets + "/ProjectSettings/AppServices.json: " + c.problem);
            continue;
        }
        EXPECT_EQ(entries, c.entries) << (c.hosts ? c.hosts : "");
        EXPECT_EQ(live, c.live) << (c.project ? c.project : "");
    }
}
