// The online operations' fuzz targets on their seeds and the hostile cases: a
// queue file of 10,000 events and huge counts, records files whose counts and
// sizes lie, links with many markers and bars, notification ids that are no
// numbers, reward texts out of range. None may crash or hold on to input
// without bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Online/AnalyticsTracker.h"
#include "Game/Online/OnlineFuzzTargets.h"
#include "Game/Online/StoredNotification.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
void RunOnlineOpsFuzz(void (*target)(const uint8_t*, size_t), const std::string& text)
{
    target(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

struct OnlineOpsFuzzSeeds : GameWorld
{
};

TEST_F(OnlineOpsFuzzSeeds, HostileFilesLinksNotificationsAndRewardTextsEndQuietly)
{
    ScriptLogCapture quiet;
    std::string many = R"({"PendingMinutes": 1e308, "DroppedCount": -2147483648, "Events": [)";
    for (int i = 0; i < 10000; ++i)
        many += std::string(i ? "," : "") + R"({"Kind": 4, "Header": {"name": "e)" + std::to_string(i) + R"("}, "Params": {"ts": 18446744073709551615}})";
    many += "]}";
    const std::vector<std::string> queues = {
        "", "{}", "[]", "null", many, R"({"PendingMinutes": "NaN", "Events": 7})", R"({"Events": [{"Kind": 4, "Header": 1}]})",
        std::string(100000, '[') + std::string(100000, ']'), R"({"PendingMinutes": -1e999, "DroppedCount": 99999999999})",
    };
    for (const std::string& q : queues)
        RunOnlineOpsFuzz(Online::Fuzz::QueueFile, q);
    const Online::AnalyticsQueueState read = Online::AnalyticsTracker::ReadQueueState(many);
    EXPECT_EQ(read.Events.size(), Online::AnalyticsTracker::kCapacity) << "the newest the queue keeps";
    EXPECT_EQ(read.Events.front().Header.Get("name").AsString(), "e9900");
    EXPECT_EQ(read.DroppedCount, 0);

    Online::StoredNotification record;
    record.AlertAction = "a";
    record.UserInfo = {{"id", "1"}};
    const std::vector<uint8_t> good = Online::StoredNotificationFile::Encode({record, record});
    std::vector<std::string> files = {"", std::string("\xff\xff\xff\x7f", 4), std::string("\x02\0\0\0\xff\xff\xff\xff\x0f", 9),
                                      std::string(good.begin(), good.end())};
    // Every cut of a good file, and a file whose first text says 2^28 bytes.
    for (size_t n = 0; n < good.size(); ++n)
        files.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    files.push_back(std::string("\x01\0\0\0\x80\x80\x80\x80\x01", 9) + std::string(64, 'x'));
    for (const std::string& f : files)
        RunOnlineOpsFuzz(Online::Fuzz::ParkedRecords, f);

    std::string bars = "game://open?params=";
    for (int i = 0; i < 10000; ++i)
        bars += "|params=";
    for (const std::string& link : {std::string(), std::string("?"), std::string("??params=a|b"), std::string("a?params=|||?x|y"), bars,
                                    std::string("?paramsparams==a"), std::string(1 << 20, '?')})
        RunOnlineOpsFuzz(Online::Fuzz::StartLink, link);

    for (const std::string& info : {std::string(), std::string("\n"), std::string("t\nx\0id\0abc", 10), std::string("t\0id\0-2147483649", 16),
                                    std::string("t\0id\0 7\0id\0", 11), std::string("\0\0\0\0\0", 5), std::string(100000, '\n')})
        RunOnlineOpsFuzz(Online::Fuzz::NotificationInfo, info);

    for (const char* text : {"", " ", "gems", "gems -1", "gems 1000001", "gems 99999999999", " 5", "a b 5", "gems 5 ", "gems 0x5", "gems +5"})
        RunOnlineOpsFuzz(Online::Fuzz::MediationValues, text);
}
} // namespace
} // namespace Game::test
