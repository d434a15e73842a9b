/*
 * Keeps a list of notification records in one binary file and reads them back. Save turns the list
 * into bytes with Encode, writes them under a second name and renames that over the old file; Load
 * reads the whole file and hands it to Decode, which walks it with one StoredReader. Encode and
 * Decode must take the fields in the same order, since the bytes carry no field marks and no
 * version. No state is kept between calls.
 */
#include "Game/Online/StoredNotification.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Game/Base/GameLog.h"
#include "Game/Utilities/Storage/FileStore.h"

namespace Game::Online
{
std::optional<int32_t> StoredNotification::GetId() const
{
    for (const auto& [key, value] : UserInfo)
        if (key == "id")
        {
            int32_t id = 0;
            // from_chars stops at the first character that is not a digit, so the end test is what
            // turns down "12x". "-5" reads as -5, while " 5" and a number beyond 32 bits give
            // none. The first "id" decides, even if a later one would parse.
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), id);
            if (ec == std::errc() && end == value.data() + value.size() && !value.empty())
                return id;
            return std::nullopt;
        }
    return std::nullopt;
}

namespace
{
void StoredPut32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void StoredPut64(std::vector<uint8_t>& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void StoredPutText(std::vector<uint8_t>& out, const std::string& text)
{
    uint64_t n = text.size();
    // The loop runs at least once, so an empty text still writes its size byte 0. The low seven
    // bits go first: a size of 300 becomes 0xAC 0x02.
    do
    {
        uint8_t b = static_cast<uint8_t>(n & 0x7F);
        n >>= 7;
        if (n)
            b |= 0x80;
        out.push_back(b);
    } while (n);
    out.insert(out.end(), text.begin(), text.end());
}

// A reader that never reads past its end: each read says whether it could.
struct StoredReader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    size_t Left() const { return size - at; }
    bool U32(uint32_t& v)
    {
        if (Left() < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(data[at + static_cast<size_t>(i)]) << (8 * i);
        at += 4;
        return true;
    }
    bool U64(uint64_t& v)
    {
        if (Left() < 8)
            return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(data[at + static_cast<size_t>(i)]) << (8 * i);
        at += 8;
        return true;
    }
    bool Text(std::string& out)
    {
        uint64_t n = 0;
        for (int shift = 0;; shift += 7)
        {
            // At most five size bytes are taken (shifts 0 to 28), so n stays below 2^35 and the
            // shift never reaches the width of its type.
            if (shift > 28 || Left() < 1)
                return false;
            const uint8_t b = data[at++];
            n |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80))
                break;
        }
        // The size is trusted only as far as the bytes are there.
        if (n > Left())
            return false;
        out.assign(reinterpret_cast<const char*>(data + at), static_cast<size_t>(n));
        at += static_cast<size_t>(n);
        return true;
    }
};

uint64_t StoredDateField(const std::optional<int64_t>& unix)
{
    if (!unix)
        return 0;
    // A date always carries the local bit, so it can't be mistaken for the 0 that means none. One
    // second after the Unix epoch becomes 621355968010000000 ticks plus that bit.
    const int64_t ticks = StoredNotification::kUnixEpochTicks + *unix * StoredNotification::kTicksPerSecond;
    return static_cast<uint64_t>(ticks) | StoredNotification::kLocalBit;
}

std::optional<int64_t> StoredDateFrom(uint64_t field)
{
    if (field == 0)
        return std::nullopt;
    // Both kind bits must go before the subtraction, or bit 63 would make the ticks negative. The
    // division drops what is less than a whole second.
    const int64_t ticks = static_cast<int64_t>(field & ~(StoredNotification::kUtcBit | StoredNotification::kLocalBit));
    return (ticks - StoredNotification::kUnixEpochTicks) / StoredNotification::kTicksPerSecond;
}
} // namespace

std::vector<uint8_t> StoredNotificationFile::Encode(const std::vector<StoredNotification>& records)
{
    std::vector<uint8_t> out;
    size_t estimate = 4;
    for (const StoredNotification& r : records)
    {
        // Only used for the reserve: a wrong estimate costs a reallocation and changes no byte of
        // the result.
        estimate += 40 + r.AlertAction.size() + r.AlertBody.size() + r.SoundName.size();
        for (const auto& [k, v] : r.UserInfo)
            estimate += 10 + k.size() + v.size();
    }
    out.reserve(estimate);
    StoredPut32(out, static_cast<uint32_t>(records.size()));
    for (const StoredNotification& r : records)
    {
        StoredPutText(out, r.AlertAction);
        StoredPutText(out, r.AlertBody);
        StoredPut64(out, StoredDateField(r.FireUnixTime));
        StoredPut32(out, static_cast<uint32_t>(r.RepeatInterval));
        StoredPutText(out, r.SoundName);
        StoredPut32(out, static_cast<uint32_t>(r.UserInfo.size()));
        for (const auto& [k, v] : r.UserInfo)
        {
            StoredPutText(out, k);
            StoredPutText(out, v);
        }
        StoredPut32(out, static_cast<uint32_t>(r.BadgeNumber));
    }
    return out;
}

std::vector<StoredNotification> StoredNotificationFile::Decode(const uint8_t* data, size_t size, std::string* error)
{
    std::vector<StoredNotification> records;
    StoredReader in{data, size};
    // Hands back a copy of the records finished so far. The one being read is not among them,
    // because a record is added only after its last field.
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string("the parked notifications file is damaged: ") + what + " at byte " + std::to_string(in.at);
        return records;
    };
    // The smallest record is 1 + 1 + 8 + 4 + 1 + 4 = 19 bytes: three empty texts, the date, the
    // interval and the entry count. The badge is left out of the sum because the last record may
    // lack it.
    uint32_t count = 0;
    if (!in.U32(count))
        return fail("no count");
    // A record takes at least 19 bytes: a count beyond the bytes left is a lie.
    records.reserve(std::min<size_t>(count, in.Left() / 19));
    for (uint32_t i = 0; i < count; ++i)
    {
        StoredNotification r;
        uint64_t date = 0;
        uint32_t interval = 0, entries = 0, badge = 0;
        if (!in.Text(r.AlertAction) || !in.Text(r.AlertBody) || !in.U64(date) || !in.U32(interval) || !in.Text(r.SoundName) || !in.U32(entries))
            return fail("a record ends early");
        r.FireUnixTime = StoredDateFrom(date);
        r.RepeatInterval = static_cast<int32_t>(interval);
        // An entry is two texts with at least one size byte each, so this test bounds the reserve
        // that follows.
        if (entries > in.Left() / 2)
            return fail("more entries than bytes");
        r.UserInfo.reserve(entries);
        for (uint32_t e = 0; e < entries; ++e)
        {
            std::string k, v;
            if (!in.Text(k) || !in.Text(v))
                return fail("an entry ends early");
            r.UserInfo.emplace_back(std::move(k), std::move(v));
        }
        // Files from before the badge end right here.
        if (in.Left() == 0 && i + 1 == count)
            r.BadgeNumber = -1;
        else if (!in.U32(badge))
            return fail("a badge ends early");
        else
            r.BadgeNumber = static_cast<int32_t>(badge);
        records.push_back(std::move(r));
    }
    return records;
}

std::string StoredNotificationFile::DefaultPath() { return FileStore::GetPath(kFileName); }

std::vector<StoredNotification> StoredNotificationFile::Load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return {};
    const std::streamoff size = file.tellg();
    if (size < 0)
        return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The read may deliver less than the size asked for; without the cut Decode would take the
    // zero filling for data.
    bytes.resize(static_cast<size_t>(file.gcount()));
    std::string error;
    std::vector<StoredNotification> records = Decode(bytes.data(), bytes.size(), &error);
    if (!error.empty())
        LogError("Local notifications: " + error);
    return records;
}

bool StoredNotificationFile::Save(const std::string& path, const std::vector<StoredNotification>& records)
{
    if (records.empty())
    {
        // The result is ignored, so a file that was never there counts as deleted.
        std::remove(path.c_str());
        return true;
    }
    const std::vector<uint8_t> bytes = Encode(records);
    const std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream before the rename. The flush comes before the state is
        // tested, so that a failure on buffered bytes is seen here and the old file stays.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.flush();
        if (!file)
        {
            LogError("Local notifications: the parked notifications could not be written");
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        LogError("Local notifications: the parked notifications could not replace the last file");
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
} // namespace Game::Online
