// The parked reminders' file and the switch that parks and brings them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Game/CoreServices/NotificationManager.h"
#include "Game/CoreServices/TamperProofClock.h"
#include "Game/Online/StoredNotification.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
using Online::StoredNotification;
using Online::StoredNotificationFile;

struct StoredNotificationFolder : GameWorld
{
    // The random suffix keeps runs that share the temporary directory out of each other's files.
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / ("parked-" + std::to_string(std::random_device{}()));
    std::string path;
    void SetUp() override
    {
        GameWorld::SetUp();
        std::filesystem::create_directories(folder);
        path = (folder / StoredNotificationFile::kFileName).string();
    }
    void TearDown() override
    {
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the tear-down.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        GameWorld::TearDown();
    }
    // The fields are chosen to strain the encoding: a line break and a non-ASCII letter in the
    // body, an empty sound name, and a date that may be absent.
    static StoredNotification Record(const std::string& title, std::optional<int64_t> date, int32_t badge)
    {
        StoredNotification r;
        r.AlertAction = title;
        r.AlertBody = title + "\nbody é";
        r.FireUnixTime = date;
        r.RepeatInterval = 16;
        r.SoundName = "";
        r.UserInfo = {{"id", "42"}, {"key", "daily"}};
        r.BadgeNumber = badge;
        return r;
    }
};

TEST_F(StoredNotificationFolder, RecordsComeBackWholeAndTheDateIsALocalInstant)
{
    const std::vector<StoredNotification> records{Record("Come back", int64_t{1800000000}, 3), Record("No date", std::nullopt, -1)};
    const std::vector<uint8_t> bytes = StoredNotificationFile::Encode(records);
    std::string error;
    EXPECT_EQ(StoredNotificationFile::Decode(bytes.data(), bytes.size(), &error), records);
    EXPECT_TRUE(error.empty()) << error;
    // The date field: ticks since year 1 of the UTC instant, with the local bit.
    const size_t dateAt = 4 + 1 + records[0].AlertAction.size() + 1 + records[0].AlertBody.size();
    uint64_t field = 0;
    // The field is stored with its lowest byte first.
    for (int i = 0; i < 8; ++i)
        field |= static_cast<uint64_t>(bytes[dateAt + static_cast<size_t>(i)]) << (8 * i);
    // A tick is 100 ns, so 1800000000 s become 18000000000000000 ticks, added to the ticks from
    // year 1 to 1970. The top bit is the local mark.
    EXPECT_EQ(field, (621355968000000000ull + 18000000000000000ull) | (1ull << 63));
    // The identifier is taken from the "id" text in UserInfo.
    EXPECT_EQ(records[0].GetId(), 42);

    // A file from before the badge: its last record reads -1.
    std::vector<uint8_t> old = StoredNotificationFile::Encode({Record("Old", int64_t{1800000000}, 7)});
    // The badge is the last 4 bytes of a record, so cutting them off the final one gives the older
    // layout.
    old.resize(old.size() - 4);
    const auto read = StoredNotificationFile::Decode(old.data(), old.size(), &error);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].BadgeNumber, -1);
}

TEST_F(StoredNotificationFolder, CountsAndSizesAreBoundedByTheBytesLeft)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t records;
    };
    std::vector<uint8_t> good = StoredNotificationFile::Encode({Record("A", int64_t{1800000000}, 1)});
    // Ten bytes hold the count, the action "A", the body's length and only three bytes of the
    // body.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 10);
    // The length bytes carry seven bits each and spell 4294967295, while a single byte of text
    // follows.
    std::vector<uint8_t> hugeText{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'x'};
    // Each byte after the count has its top bit set, meaning that another follows, so the length
    // has no end.
    std::vector<uint8_t> endlessVarint{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> tooMany = good;
    // The count becomes 0x7FFFFFFF, or 2147483647, with one record behind it. That record is kept
    // and the error is set as well, so a caller can get records and an error together.
    tooMany[0] = 0xFF, tooMany[1] = 0xFF, tooMany[2] = 0xFF, tooMany[3] = 0x7F;
    for (const Case& c : {Case{"empty", {}, 0}, Case{"cut in a record", truncated, 0}, Case{"a text larger than the file", hugeText, 0},
                          Case{"a size that never ends", endlessVarint, 0}, Case{"a count of two billion", tooMany, 1}})
    {
        std::string error;
        const auto read = StoredNotificationFile::Decode(c.bytes.data(), c.bytes.size(), &error);
        EXPECT_EQ(read.size(), c.records) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Bad input in bulk: random bytes and every cut and flipped byte of a good
// file decode without a crash and keep no more records than the bytes allow.
TEST_F(StoredNotificationFolder, DamagedFilesDecodeToWhatTheirBytesHold)
{
    std::vector<uint8_t> good = StoredNotificationFile::Encode({Record("A", int64_t{1800000000}, 1), Record("B", std::nullopt, 2)});
    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced by
    // its number.
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round)
    {
        std::vector<uint8_t> bytes = good;
        // The remainder runs from 0 to the full size, so the cuts include the empty file and the
        // whole one.
        if (round < 200)
            bytes.resize(static_cast<size_t>(round) % (good.size() + 1));
        else
            for (int flips = 0; flips < 3; ++flips)
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        std::string error;
        const auto read = StoredNotificationFile::Decode(bytes.data(), bytes.size(), &error);
        // A record counts for at least 19 bytes: 60 bytes, for instance, may yield at most 3.
        EXPECT_LE(read.size() * 19, bytes.size()) << round;
    }
}

TEST_F(StoredNotificationFolder, AFailedWriteKeepsTheLastWholeFileAndAnEmptyListNone)
{
    ASSERT_TRUE(StoredNotificationFile::Save(path, {Record("First", std::nullopt, 1)}));
    // The temporary name taken by a folder: the write fails, the last file stays.
    std::filesystem::create_directories(path + ".tmp");
    EXPECT_FALSE(StoredNotificationFile::Save(path, {Record("Second", std::nullopt, 1)}));
    ASSERT_EQ(StoredNotificationFile::Load(path).size(), 1u);
    EXPECT_EQ(StoredNotificationFile::Load(path)[0].AlertAction, "First");
    // The blocking folder has to go before the next Save. Saving an empty list then removes the
    // file instead of writing a count of 0.
    std::filesystem::remove(path + ".tmp");
    ASSERT_TRUE(StoredNotificationFile::Save(path, {}));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(StoredNotificationFolder, SwitchedOffTheRemindersAreParkedAndSwitchedOnTheyComeBackAtTheirDates)
{
    Core::NotificationManager manager;
    // Off the platform, scheduled reminders can be read back from Pending.
    manager.UsePlatform = false;
    manager.ParkedPath = path;
    const int64_t now = Core::TamperProofClock::DeviceUnixTime();
    manager.ScheduleNotification(now + 3600, "Soon", "an hour", 1, 0, "", 0, "soon");
    manager.SetNotificationsEnabled(false);
    EXPECT_TRUE(manager.Pending.empty()) << "the scheduled one left the platform";
    manager.ScheduleNotification(now + 86400, "Tomorrow", "a day", 2, 0, "", 0, "day");
    // The same key "day" replaces the parked record, so its body reads "again" further down.
    manager.ScheduleNotification(now + 86400, "Tomorrow", "again", 2, 0, "", 0, "day");
    EXPECT_TRUE(manager.Pending.empty());
    ASSERT_EQ(StoredNotificationFile::Load(path).size(), 2u) << "one record per identifier";
    // A parked reminder whose date passed comes back 2 s from now.
    std::vector<StoredNotification> parked = StoredNotificationFile::Load(path);
    parked[0].FireUnixTime = now - 60;
    ASSERT_TRUE(StoredNotificationFile::Save(path, parked));
    // A second manager on the same path knows the reminders only through the file, as after a
    // restart.
    Core::NotificationManager next;
    next.UsePlatform = false;
    next.ParkedPath = path;
    next.SetNotificationsEnabled(false);
    EXPECT_EQ(next.ParkedCount(), 2);
    next.SetNotificationsEnabled(true);
    ASSERT_EQ(next.Pending.size(), 2u);
    EXPECT_EQ(next.Pending[0].Title, "Soon");
    // `now` was read at the start, so the overdue reminder lands at now + 2 or later; the upper
    // bound leaves room for a slow run.
    EXPECT_GE(next.Pending[0].FireUnixTime, now + 2);
    EXPECT_LE(next.Pending[0].FireUnixTime, now + 10);
    EXPECT_EQ(next.Pending[1].FireUnixTime, now + 86400);
    EXPECT_EQ(next.Pending[1].Body, "again");
    EXPECT_EQ(next.Pending[1].Key, "day");
    EXPECT_FALSE(std::filesystem::exists(path)) << "the file goes once they are scheduled";
}
} // namespace
} // namespace Game::test
