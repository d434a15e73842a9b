#pragma once
// The reminders kept while local notifications are off, and their one binary
// file: little-endian numbers; texts as a base-128 varint byte count and UTF-8;
// dates as 100-ns ticks since 0001-01-01 with kind bits (62 UTC, 63 local,
// held as the UTC ticks of the instant), 0 for none. The count and every text
// size are bounded by the bytes left; a save goes to a temporary name first,
// so a failed write keeps the last whole file.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Game::Online
{
struct StoredNotification
{
    static constexpr uint64_t kUtcBit = 1ull << 62;
    static constexpr uint64_t kLocalBit = 1ull << 63;
    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;

    std::string AlertAction;
    std::string AlertBody;
    // The instant in Unix seconds, kept as a local time; none: no date.
    std::optional<int64_t> FireUnixTime;
    int32_t RepeatInterval = 0;
    std::string SoundName;
    std::vector<std::pair<std::string, std::string>> UserInfo;
    int32_t BadgeNumber = -1;

    // The user info's "id" as a number; none when absent or not a number.
    std::optional<int32_t> GetId() const;
    bool operator==(const StoredNotification&) const = default;
};

struct StoredNotificationFile
{
    static constexpr const char* kFileName = "ParkedNotifications.bin";
    static std::vector<uint8_t> Encode(const std::vector<StoredNotification>& records);
    // What could be read; an error text for a damaged file (the records before it stay).
    static std::vector<StoredNotification> Decode(const uint8_t* data, size_t size, std::string* error);
    // The file under the persistent data folder: none when it is missing.
    static std::vector<StoredNotification> Load(const std::string& path);
    // An empty list deletes the file; false (logged) when the write failed.
    static bool Save(const std::string& path, const std::vector<StoredNotification>& records);
    static std::string DefaultPath();
};
} // namespace Game::Online
