#pragma once
// Shared values of the file system: error codes, open modes, seek origins,
// lock modes, enumeration filters and the modification date.
#include <cstddef>
#include <cstdint>

enum FileError : int32_t
{
    kFileOk = 0,
    kFileNotFound = 1,
    kFileAccessDenied = 9,
    kFileCrossDevice = 10,
    kFileFailure = 14,
    kFileNotSupported = 15,
};

enum FileOpenMode : uint32_t
{
    kFileOpenRead = 0,
    kFileOpenWrite = 1,      // create or truncate
    kFileOpenReadWrite = 2,  // existing file, created when missing
    kFileOpenAppend = 3,
};

enum FileOrigin : uint32_t
{
    kFileOriginBegin = 1,
    kFileOriginCurrent = 2,
    kFileOriginEnd = 3,
};

enum FileLockMode : uint32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockUnlock = 8,
};

enum FileFilterFlags : uint32_t
{
    kFileFilterNone = 0,
    kFileFilterSkipHiddenFiles = 0x2,
    kFileFilterSkipHiddenDirectories = 0x4,
    kFileFilterSkipVisibleFiles = 0x8,
    kFileFilterSkipVisibleDirectories = 0x10,
    kFileFilterSkipIgnoredNames = 0x20,   // ".x", "cvs" in any case, "x~"
    kFileFilterSkipTmpFiles = 0x40,       // files ending in ".tmp" in any case
};

enum FileFlags : uint32_t
{
    kFileFlagDontBackup = 0x1,
    kFileFlagTemporary = 0x2,
    kFileFlagDontBackupAlt = 0x8,
};

// Paths live in fixed buffers: at most 1,039 characters plus the terminator.
constexpr size_t kFilePathBufferSize = 1040;
constexpr size_t kMaxFilePathLength = kFilePathBufferSize - 1;

// Seconds since 1970 in 48 bits: a 16-bit high part, 16 bits of zero, a 32-bit low part.
struct DateTime
{
    uint16_t high = 0;
    uint16_t zero = 0;
    uint32_t low = 0;

    static DateTime FromSeconds(uint64_t seconds)
    {
        DateTime d;
        d.high = uint16_t((seconds >> 32) & 0xFFFF);
        d.low = uint32_t(seconds & 0xFFFFFFFFu);
        return d;
    }
    uint64_t ToSeconds() const { return (uint64_t(high) << 32) | low; }
    bool IsEmpty() const { return high == 0 && low == 0; }
    bool operator==(const DateTime& o) const { return high == o.high && low == o.low; }
};
static_assert(sizeof(DateTime) == 8);

// Filter test shared by every handler's enumeration: name is the last path component.
bool IsFilteredFileEntry(const char* name, bool isDirectory, bool isHidden, uint32_t filterFlags);
