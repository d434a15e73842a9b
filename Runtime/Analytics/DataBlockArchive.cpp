// The archive of a data block: one folder per block with its events ("e") and header ("s").
#include "Runtime/Analytics/DataBlock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Core/Utilities/SpookyHash.h"

namespace OrvanEngine::CloudWebService
{
namespace archive_detail
{
std::atomic<uint32_t (*)()> g_TimeSource{nullptr};
std::atomic<uint16_t> g_BlockCounter{0};

std::string JoinArchivePath(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (a.back() == '/')
        return a + b;
    return a + "/" + b;
}

// Replaces the whole file (created when missing).
bool WriteWholeFile(const std::string& path, const std::string& bytes, bool requireBytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // An empty file needs no fwrite and counts as written. Buffered data may reach the disk only
    // in fclose, so its result decides too.
    const bool wrote = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    return wrote && closed && (!requireBytes || !bytes.empty());
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Tries a non-blocking exclusive flock, which fails at once while another open of the file holds a
// lock. A file that can't be opened counts as locked, and a lock gained by the test is given back.
bool FileIsLocked(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return locked;
}

// One event line: "(flags)text" when flags are set.
void ReadEventLine(DataBlock& block, const char* line, size_t length)
{
    if (length == 0)
        return;
    uint32_t flags = 0;
    size_t textStart = 0;
    if (line[0] == '(')
    {
        // With "(12)abc" close stops at 3, the value becomes 12 and the text starts at 4. "(abc"
        // has no closing bracket and "()x" no digit, so both stay whole as text with flags 0.
        size_t close = 1;
        while (close < length && line[close] != ')')
            ++close;
        size_t i = 1;
        uint32_t value = 0;
        while (i < length && line[i] >= '0' && line[i] <= '9')
            value = value * 10u + uint32_t(line[i++] - '0');   // wraps as the stored word does
        if (close < length && i > 1)
        {
            flags = value;
            textStart = close + 1;
        }
    }
    EventEntry* e = EventEntry::Create(std::string(line + textStart, length - textStart), flags);
    block.events.push_back(e);   // the block keeps the creator's reference
}
}

uint32_t CloudTimeSeconds()
{
    if (uint32_t (*source)() = archive_detail::g_TimeSource.load(std::memory_order_acquire))
        return source();
    return static_cast<uint32_t>(std::time(nullptr));
}

// Passing null returns CloudTimeSeconds to the system clock. The release store pairs with its
// acquire load, so what the caller prepared for the source is visible when it is called.
void SetCloudTimeSource(uint32_t (*source)())
{
    archive_detail::g_TimeSource.store(source, std::memory_order_release);
}

uint16_t NextBlockCounter()
{
    return archive_detail::g_BlockCounter.fetch_add(1, std::memory_order_relaxed);
}

// The digits before the dot are the id, which Load and the dispatcher parse back out of the folder
// name; the dot ends that parse. The low 32 bits of the first hash word follow, so blocks with
// equal ids but different headers normally get different folders.
std::string ArchiveFolderName(uint64_t id, const std::string& header)
{
    uint64_t h1 = 0x12345678, h2 = 0x12345678;
    SpookyHash128(header.data(), header.size(), h1, h2);
    char name[64];
    std::snprintf(name, sizeof name, "%" PRIu64 ".%08x", id, static_cast<uint32_t>(h1));
    return name;
}

void DataBlock::StampId()
{
    time = CloudTimeSeconds();
    counter = NextBlockCounter();
    // The counter stays below 100000, so it fills the last five decimal digits without touching
    // the time. Time 1700000000 and counter 42 give 170000000000042; dividing by 100000 returns
    // the time, the remainder the counter.
    id = uint64_t(time) * 100000u + counter;
}

bool DataBlock::Save()
{
    // A block that already has a name keeps it, so saving again after more events, or after some
    // were removed, rewrites the same folder.
    if (name.empty())
    {
        if (id == 0)
            StampId();
        name = ArchiveFolderName(id, header);
    }
    const std::string dir = archive_detail::JoinArchivePath(folder, name);
    // mkdir makes just the last level, so the archive folder must exist already. An existing entry
    // is accepted only when it is a folder.
    if (::mkdir(dir.c_str(), 0755) != 0 && !(errno == EEXIST && archive_detail::IsFolder(dir)))
        return false;
    std::string lines;
    size_t total = 0;
    for (const EventEntry* e : events)
        total += e->text.size() + 16;
    lines.reserve(total);
    for (const EventEntry* e : events)
    {
        if (e->flags != 0)
        {
            // The longest prefix, "(4294967295)", takes 12 characters and a terminator. The 16
            // reserved per event above also cover its newline.
            char prefix[16];
            std::snprintf(prefix, sizeof prefix, "(%u)", e->flags);
            lines += prefix;
        }
        lines += e->text;
        lines.push_back('\n');
    }
    // An empty event list still truncates "e", which clears events saved earlier, but does not
    // count as written. The header alone can then make the save succeed.
    const bool eventsWritten = archive_detail::WriteWholeFile(archive_detail::JoinArchivePath(dir, "e"), lines, true) && !events.empty();
    const bool headerWritten = archive_detail::WriteWholeFile(archive_detail::JoinArchivePath(dir, "s"), header, false);
    if (eventsWritten || headerWritten)
    {
        dirty = 0;
        return true;
    }
    return false;
}

// The buffer is scratch space and may be smaller than the file; without one the events are not
// read. True means that the events or the header were read, so a block without events can count as
// loaded. The dispatcher deletes such a block when PreparePost finds nothing to post.
bool DataBlock::Load(const std::string& folderName, char* buffer, size_t bufferSize)
{
    const std::string dir = archive_detail::JoinArchivePath(folder, folderName);
    uint64_t parsedId = 0;
    for (const char c : folderName)
    {
        if (c < '0' || c > '9')
            break;
        parsedId = parsedId * 10u + uint64_t(c - '0');
    }
    id = parsedId;
    time = static_cast<uint32_t>(parsedId / 100000u);
    counter = static_cast<uint16_t>(parsedId % 100000u);
    name = folderName;

    bool eventsRead = false;
    bool tooLarge = false;
    if (FILE* f = std::fopen(archive_detail::JoinArchivePath(dir, "e").c_str(), "rb"))
    {
        // Clearing a vector of pointers frees nothing, so the block's references are released
        // first.
        for (EventEntry* e : events)
            e->Release();
        events.clear();
        struct stat st;
        const uint64_t size = ::fstat(::fileno(f), &st) == 0 ? uint64_t(st.st_size) : 0;
        tooLarge = size > kMaxArchivedEventsFileSize;
        if (size > 0 && !tooLarge && buffer && bufferSize > 0)
        {
            // Holds the start of a line that crosses a buffer boundary. With a buffer of 4 bytes
            // and the lines "ab" and "cd", the first read yields the event "ab" and carries "c";
            // the second read completes "cd".
            std::string carry;
            uint64_t left = size;
            eventsRead = true;
            while (left > 0)
            {
                const size_t want = static_cast<size_t>(std::min<uint64_t>(bufferSize, left));
                const size_t got = std::fread(buffer, 1, want, f);
                if (got == 0)
                {
                    // Nothing read before the expected size means an error or a file that shrank.
                    // Without this exit left would stay above 0 and the loop would not end.
                    eventsRead = false;
                    break;
                }
                left -= got;
                size_t start = 0;
                for (size_t i = 0; i < got; ++i)
                {
                    if (buffer[i] != '\n')
                        continue;
                    if (carry.empty())
                        archive_detail::ReadEventLine(*this, buffer + start, i - start);
                    else
                    {
                        carry.append(buffer + start, i - start);
                        archive_detail::ReadEventLine(*this, carry.data(), carry.size());
                        carry.clear();
                    }
                    start = i + 1;
                }
                carry.append(buffer + start, got - start);
            }
        }
        std::fclose(f);
    }

    bool headerRead = false;
    if (FILE* f = std::fopen(archive_detail::JoinArchivePath(dir, "s").c_str(), "rb"))
    {
        struct stat st;
        const uint64_t size = ::fstat(::fileno(f), &st) == 0 ? uint64_t(st.st_size) : 0;
        if (size > 0 && size <= kMaxArchivedEventsFileSize)
        {
            std::string text(static_cast<size_t>(size), '\0');
            if (std::fread(text.data(), 1, text.size(), f) == text.size())
            {
                header = std::move(text);
                headerRead = true;
            }
        }
        std::fclose(f);
    }
    // An oversized events file makes the folder unreadable as a whole: it is deleted.
    if (tooLarge)
        return false;
    if (eventsRead || headerRead)
        dirty = 0;
    return eventsRead || headerRead;
}

// True means that the folder is gone, also when it did not exist. After two failed removals of the
// whole folder each file is handled on its own, with the outcome kept in deletion for the
// dispatcher's report, and a last removal takes what remains.
bool DataBlock::Delete(const std::string& folderName)
{
    const std::string dir = archive_detail::JoinArchivePath(folder, folderName);
    deletion = {};
    std::error_code ec;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (!archive_detail::IsFolder(dir))
            return true;
        std::filesystem::remove_all(dir, ec);
    }
    if (!archive_detail::IsFolder(dir))
        return true;
    struct FileReport
    {
        const char* file;
        uint8_t* result;
        uint8_t* locked;
    };
    const FileReport files[] = {{"e", &deletion.eventsDeleted, &deletion.eventsLocked}, {"s", &deletion.headerDeleted, &deletion.headerLocked}};
    for (const FileReport& r : files)
    {
        const std::string path = archive_detail::JoinArchivePath(dir, r.file);
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || ::unlink(path.c_str()) == 0)
        {
            *r.result = 1;
            *r.locked = 0;
            continue;
        }
        *r.locked = archive_detail::FileIsLocked(path) ? 1 : 0;
        // No event in it can be read again.
        archive_detail::WriteWholeFile(path, "\n", false);
        *r.result = ::unlink(path.c_str()) == 0 ? 1 : 0;
    }
    std::filesystem::remove_all(dir, ec);
    return !archive_detail::IsFolder(dir);
}

// The marker counts by existing; its content is not read. The dispatcher deletes a marked folder
// instead of loading it. Being on disk, the marker outlasts the process, unlike the dispatcher's
// m_FailedFolders.
bool DataBlock::HasDeleteMarker(const std::string& folderName) const
{
    struct stat st;
    return ::stat(archive_detail::JoinArchivePath(archive_detail::JoinArchivePath(folder, folderName), "d").c_str(), &st) == 0;
}

void DataBlock::WriteDeleteMarker(const std::string& folderName) const
{
    archive_detail::WriteWholeFile(archive_detail::JoinArchivePath(archive_detail::JoinArchivePath(folder, folderName), "d"), std::string(), false);
}
}
