/*
 * Declares the local handler, which accepts any path and serves it from the disk, and a phone
 * version that overrides a few of its methods. Open stores a stream in the entry, and the data
 * calls use it until Close. Apart from the home folder, looked up once and then kept, the handler
 * holds no state of its own, so everything about an open file lives in its entry. Features it does
 * not offer are answered inline with fixed values.
 */
#pragma once
// The device's local file system over POSIX files and folders.
#include <mutex>

#include "Runtime/Core/Threads/Mutex.h"
#include <string>

#include "Runtime/Core/Files/FileSystemHandler.h"

FileError FileErrorFromErrno(int err);

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetFileLength(FileEntry& entry, uint64_t size) override;
    uint64_t GetFileLength(FileEntry& entry) override;

    // True even for null, so a search that takes the first willing handler ends here, and handlers
    // asked later get no turn.
    bool HandlesPath(const char*) override { return true; }
    std::string ToAbsolutePath(const char* path) override;
    // A path starting with '~' is not absolute by this test, although ToAbsolutePath expands it.
    bool IsAbsolutePath(const char* path) override { return path && path[0] == '/'; }
    const char* GetName() const override { return "Local"; }
    bool GetParentDirectory(const char* path, std::string& parent) override;
    const char* GetFileName(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    // A fixed answer that does not look at permissions, so a write can still fail with
    // kFileAccessDenied.
    bool IsReadOnly(FileEntry&) override { return false; }
    bool IsSymbolicLink(FileEntry& entry) override;
    DateTime GetLastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetReadOnly(const char*, bool) override { return false; }
    bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override { return Delete(entry, true); }
    bool ResolveSymbolicLink(FileEntry& entry, FileEntry& target) override;
    bool Lock(FileEntry& entry, FileLockMode mode) override;
    bool Copy(FileEntry& from, FileEntry& to) override;
    bool Move(FileEntry& from, FileEntry& to) override;
    // The pair of zeros is a fixed answer and says nothing about how full the disk is.
    std::pair<uint64_t, uint64_t> GetSpaceInfo(const char*) override { return {0, 0}; }
    bool ExistsUnless(FileEntry& entry, uint32_t value) override;
    bool Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, void* userData, uint32_t filterFlags) override;
    bool Touch(FileEntry& entry) override { return NotSupported(entry); }
    bool Exists(FileEntry& entry) override;

    std::string GetApplicationContentsPath() override;
    std::string GetApplicationPath() override;
    std::string GetManagedPath() override;
    std::string GetDataPath() override;
    std::string GetCachesPath() override;
    // Shares the config folder, so asking for this path can create that folder too.
    std::string GetUserDataPath() override { return GetUserConfigPath(); }
    std::string GetUserConfigPath() override;
    // The text is always empty; the reason for a failure is found in the entry's lastError.
    std::string GetLastErrorMessage() override { return std::string(); }
    bool IsCaseInsensitive() override { return false; }

    const std::string& GetHomeFolder();

private:
    std::string m_HomeFolder;
    // Guards the one write to m_HomeFolder. A once_flag cannot be copied, so neither can the
    // handler.
    std::once_flag m_HomeOnce;
};

// The phone's refinement: the bundle folder and the no-backup flag.
class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    std::string GetApplicationContentsPath() override;
    std::string GetApplicationPath() override;
    std::string GetCachesPath() override;
};
