/*
 * Defines the virtual calls through which a FileEntry reaches whatever serves its path. An entry
 * holds one pointer for path operations and one for open-file operations, and by default
 * AttachEntry points both at the same object. Each open-file call receives the entry it works on,
 * so one handler object can serve many entries. Operations with a default body report failure or
 * an empty value, while the pure virtual ones must come from a concrete handler.
 */
#pragma once
// The handler interface every file-system handler implements, in three levels:
// open-file operations, path operations, and the local folders.
#include <string>
#include <utility>

#include "Runtime/Core/Files/FileEntry.h"

class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler() = default;
    virtual bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) = 0;
    virtual bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Close(FileEntry& entry) = 0;
    virtual bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) = 0;
    virtual uint64_t GetPosition(FileEntry& entry) = 0;
    virtual bool SetFileLength(FileEntry& entry, uint64_t size) = 0;
    // HandlerChain calls this on the first handler that reports the entry as existing and requires
    // no Open before it, so an implementation cannot count on an open file.
    virtual uint64_t GetFileLength(FileEntry& entry) = 0;
};

class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual bool HandlesPath(const char* path) = 0;
    // HandlerChain takes an unchanged result to mean that the handler does not resolve this path,
    // so return the input character for character in that case.
    virtual std::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    // Stores plain pointers in the entry, so the handler has to outlive the entries bound to it.
    // An override may point accessorHandler at a different object.
    virtual void AttachEntry(FileEntry& entry)
    {
        entry.handler = this;
        entry.accessorHandler = this;
    }
    virtual void DetachEntry(FileEntry&) {}
    virtual const char* GetName() const = 0;
    virtual bool GetParentDirectory(const char*, std::string&) { return false; }
    virtual const char* GetFileName(const char*) { return nullptr; }
    virtual bool IsDirectory(FileEntry& entry) = 0;
    // Slot with no caller; kept so the slot order stays complete.
    virtual bool IsReadOnly(FileEntry& entry) { return NotSupported(entry); }
    // The default false looks the same as "not a link"; only lastError tells the two apart.
    virtual bool IsSymbolicLink(FileEntry& entry) { return NotSupported(entry); }
    // The default date has both halves zero, so IsEmpty() is true for it.
    virtual DateTime GetLastModified(FileEntry& entry)
    {
        entry.lastError = kFileNotSupported;
        return DateTime();
    }
    virtual bool IsLocked(FileEntry& entry) { return NotSupported(entry); }
    // Slot with no caller.
    virtual bool SetReadOnly(const char*, bool) { return false; }
    // Unlike the NotSupported defaults, this one leaves lastError as it was.
    virtual bool SetFileFlags(FileEntry&, uint32_t, uint32_t) { return false; }
    virtual bool CreateAsFile(FileEntry&) { return false; }
    virtual bool CreateAsDirectory(FileEntry& entry) = 0;
    virtual bool Delete(FileEntry& entry, bool recursive) = 0;
    // Reports the delete's real result.
    virtual bool DeleteRecursive(FileEntry& entry) { return Delete(entry, true); }
    virtual bool ResolveSymbolicLink(FileEntry& entry, FileEntry&) { return NotSupported(entry); }
    virtual bool Lock(FileEntry& entry, FileLockMode mode) = 0;
    // The error is recorded in the source entry; the destination entry is not touched.
    virtual bool Copy(FileEntry& from, FileEntry&) { return NotSupported(from); }
    virtual bool Move(FileEntry& from, FileEntry&) { return NotSupported(from); }
    // Slot with no caller: (available, total) bytes.
    virtual std::pair<uint64_t, uint64_t> GetSpaceInfo(const char*) { return {0, 0}; }
    // Slot with no caller.
    virtual bool ExistsUnless(FileEntry& entry, uint32_t) { return NotSupported(entry); }
    // Implementations must append to the list and not clear it, because HandlerChain passes the
    // same list to one handler after another.
    virtual bool Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, void* userData, uint32_t filterFlags) = 0;
    // Slot with no caller.
    virtual bool Touch(FileEntry& entry) { return NotSupported(entry); }
    virtual bool Exists(FileEntry& entry) = 0;

protected:
    static bool NotSupported(FileEntry& entry)
    {
        entry.lastError = kFileNotSupported;
        return false;
    }
};

class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual std::string GetApplicationContentsPath() = 0;
    virtual std::string GetApplicationPath() = 0;
    virtual std::string GetManagedPath() = 0;
    virtual std::string GetDataPath() = 0;
    virtual std::string GetCachesPath() = 0;
    virtual std::string GetUserDataPath() = 0;
    virtual std::string GetUserConfigPath() = 0;
    virtual std::string GetLastErrorMessage() = 0;
    // Slot with no caller.
    virtual bool IsCaseInsensitive() = 0;
};
