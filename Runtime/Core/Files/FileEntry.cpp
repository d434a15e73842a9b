/*
 * Binds path strings to file system handlers and builds copying and moving on top of that. SetPath
 * looks up the handler for a path; from then on handler answers for the path itself and
 * accessorHandler for opened files. FileAccessor keeps its own copy of an entry together with the
 * open file, and closes it when destroyed. Without a handler, calls fail or return 0. Copies
 * within one handler are left to it and others are streamed; moves try the handler first and fall
 * back to copy and delete.
 */
#include "Runtime/Core/Files/FileEntry.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Runtime/Core/Files/FileSystemHandler.h"
#include "Runtime/Core/Files/FilesInternal.h"
#include "Runtime/Core/Files/IFile.h"
#include "Runtime/Core/Files/MemoryFileSystem.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"

namespace files_detail
{
static void LogWithMode(uint32_t mode, const char* format, va_list ap)
{
    char buffer[4096];
    std::vsnprintf(buffer, sizeof(buffer), format, ap);
    LogMessage(buffer, 0, "", 0, mode, 0, 0, 0);
}

void LogFileError(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    LogWithMode(kLogModeError, format, ap);
    va_end(ap);
}

void LogFileWarning(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    LogWithMode(kLogModeWarning, format, ap);
    va_end(ap);
}
} // namespace files_detail

using namespace files_detail;

// True means the entry is left out of a listing. Under kFileFilterSkipIgnoredNames names such as
// .git, CVS and notes~ are dropped, files and directories alike. The .tmp test applies to files
// and ignores case, so a.TMP is dropped as well.
bool IsFilteredFileEntry(const char* name, bool isDirectory, bool isHidden, uint32_t flags)
{
    if (flags == 0)
        return false;
    if (isDirectory)
    {
        if (isHidden && (flags & kFileFilterSkipHiddenDirectories))
            return true;
        if (!isHidden && (flags & kFileFilterSkipVisibleDirectories))
            return true;
    }
    else
    {
        if (isHidden && (flags & kFileFilterSkipHiddenFiles))
            return true;
        if (!isHidden && (flags & kFileFilterSkipVisibleFiles))
            return true;
    }
    size_t len = std::strlen(name);
    if (flags & kFileFilterSkipIgnoredNames)
    {
        if (name[0] == '.' || strcasecmp(name, "cvs") == 0 || (len > 0 && name[len - 1] == '~'))
            return true;
    }
    if ((flags & kFileFilterSkipTmpFiles) && !isDirectory && len >= 4 && strcasecmp(name + len - 4, ".tmp") == 0)
        return true;
    return false;
}

// ---------------------------------------------------------------- FileEntry

FileEntry::FileEntry()
{
    path[0] = 0;
}

FileEntry::FileEntry(const char* p)
{
    path[0] = 0;
    SetPath(p);
}

FileEntry::FileEntry(const FileEntry& other)
{
    path[0] = 0;
    *this = other;
}

FileEntry& FileEntry::operator=(const FileEntry& other)
{
    if (this == &other)
        return *this;
    // Must come before the fields are overwritten, as it needs the old handler and adapter to let
    // go of them.
    Release();
    std::memcpy(path, other.path, kFilePathBufferSize);
    path[kMaxFilePathLength] = 0;
    handler = other.handler;
    accessorHandler = other.accessorHandler;
    pathTooLong = other.pathTooLong;
    adapter = other.adapter;
    // The copy takes its own reference on the adapter, which Release gives back later. The open
    // file is not copied, so it keeps one owner.
    if (adapter)
        adapter->Retain();
    file = nullptr;
    lastError = pathTooLong ? kFileFailure : kFileOk;
    if (handler)
        handler->AttachEntry(*this);
    return *this;
}

FileEntry::~FileEntry()
{
    Release();
}

void FileEntry::Release()
{
    if (handler)
        handler->DetachEntry(*this);
    handler = nullptr;
    accessorHandler = nullptr;
    if (adapter)
    {
        // The pointer is cleared before the reference is given up, so the entry does not point at
        // an adapter that may be gone.
        IFileAdapter* a = adapter;
        adapter = nullptr;
        a->Release();
    }
}

// Rebinds the entry to a new path; null counts as an empty one. Backslashes are stored as slashes,
// so data\a.txt becomes data/a.txt. A path of exactly kMaxFilePathLength characters still fits;
// one more sets pathTooLong and skips the handler lookup, so later calls on the entry fail.
void FileEntry::SetPath(const char* p)
{
    Release();
    file = nullptr;
    lastError = kFileOk;
    if (!p)
        p = "";
    size_t len = std::strlen(p);
    pathTooLong = len > kMaxFilePathLength;
    size_t n = pathTooLong ? kMaxFilePathLength : len;
    for (size_t i = 0; i < n; ++i)
        path[i] = p[i] == '\\' ? '/' : p[i];
    path[n] = 0;
    if (pathTooLong)
    {
        // A cut path may name another file: leave the entry unusable.
        lastError = kFileFailure;
        return;
    }
    FileSystemHandler* h = GetFileSystem().FindHandlerForPath(p);
    if (h)
        h->AttachEntry(*this);
}

bool FileEntry::Exists() { return handler && handler->Exists(*this); }
bool FileEntry::IsDirectory() { return handler && handler->IsDirectory(*this); }
bool FileEntry::DirectoryExists() { return IsDirectory() && Exists(); }
bool FileEntry::IsLocked() { return handler && handler->IsLocked(*this); }
bool FileEntry::SetFileFlags(uint32_t mask, uint32_t value) { return handler && handler->SetFileFlags(*this, mask, value); }
bool FileEntry::CreateAsFile() { return handler && handler->CreateAsFile(*this); }
bool FileEntry::CreateAsDirectory() { return handler && handler->CreateAsDirectory(*this); }

bool FileEntry::Delete(bool recursive)
{
    if (!handler)
        return false;
    FileSystemHandler* h = handler;
    bool ok = h->Delete(*this, recursive);
    // The file system is told after the attempt, whether or not it succeeded.
    GetFileSystem().OnDeletedThrough(h);
    return ok;
}

uint64_t FileEntry::GetFileLength()
{
    return accessorHandler ? accessorHandler->GetFileLength(*this) : 0;
}

bool FileEntry::Lock(FileLockMode mode, FileAccessor* accessor)
{
    if (!handler || !handler->Lock(*this, mode))
        return false;
    if (accessor)
    {
        // Assigning an entry leaves its file behind, so the file is handed over separately and
        // cleared here. The accessor then owns it and closes it; without an accessor it stays with
        // the entry.
        accessor->entry = *this;
        accessor->entry.file = file;
        accessor->opened = true;
        file = nullptr;
    }
    return true;
}

const char* FileEntry::GetFileName() const
{
    return LastPathComponent(path);
}

void FileEntryInfo::SetPath(const char* p)
{
    size_t n = std::strlen(p);
    if (n > kMaxFilePathLength)
        n = kMaxFilePathLength;
    std::memcpy(path, p, n);
    path[n] = 0;
}

// ------------------------------------------------------------- FileAccessor

FileAccessor::FileAccessor() = default;

FileAccessor::~FileAccessor()
{
    if (opened && entry.accessorHandler)
        entry.accessorHandler->Close(entry);
}

// opened is set before the handler is asked, so a later Close reaches the handler even when Open
// failed, and its Close has to accept such an entry. Close an accessor before opening it again, as
// the new entry replaces the old one.
bool FileAccessor::Open(const FileEntry& e, FileOpenMode mode, uint32_t flags)
{
    entry = e;
    entry.file = nullptr;
    opened = true;
    if (!entry.accessorHandler)
        return false;
    return entry.accessorHandler->Open(entry, mode, flags);
}

bool FileAccessor::OpenPath(const char* path, FileOpenMode mode, uint32_t flags)
{
    FileEntry e(path);
    return Open(e, mode, flags);
}

bool FileAccessor::Close()
{
    if (!opened)
        return true;
    // Cleared first, so the destructor does not close the file a second time. A repeated Close
    // returns true.
    opened = false;
    if (!entry.accessorHandler)
        return false;
    return entry.accessorHandler->Close(entry);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return entry.accessorHandler && entry.accessorHandler->Read(entry, size, buffer, bytesRead);
}
bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return entry.accessorHandler && entry.accessorHandler->ReadAt(entry, position, size, buffer, bytesRead);
}
bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return entry.accessorHandler && entry.accessorHandler->Write(entry, size, data, bytesWritten);
}
bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return entry.accessorHandler && entry.accessorHandler->WriteAt(entry, position, size, data, bytesWritten);
}
bool FileAccessor::Seek(int64_t offset, FileOrigin origin)
{
    return entry.accessorHandler && entry.accessorHandler->Seek(entry, offset, origin);
}
uint64_t FileAccessor::GetPosition()
{
    return entry.accessorHandler ? entry.accessorHandler->GetPosition(entry) : 0;
}
bool FileAccessor::SetFileLength(uint64_t size)
{
    return entry.accessorHandler && entry.accessorHandler->SetFileLength(entry, size);
}
uint64_t FileAccessor::GetFileLength()
{
    return entry.accessorHandler ? entry.accessorHandler->GetFileLength(entry) : 0;
}

// ------------------------------------------------------- path-level helpers

bool DeleteFileAtPath(const char* path, bool recursive)
{
    FileEntry e(path);
    return e.Delete(recursive);
}

bool EnumerateDirectory(const char* path, FileEntryInfoList& list, bool recursive, uint32_t filterFlags)
{
    FileEntry e(path);
    if (!e.handler)
        return false;
    return e.handler->Enumerate(e, list, recursive, nullptr, filterFlags);
}

// Copy and Move of a handler take two entries, so they are used when both entries agree on both
// handlers.
static bool SameHandlers(const FileEntry& a, const FileEntry& b)
{
    return a.handler == b.handler && a.accessorHandler == b.accessorHandler;
}

// True when 'inner' is 'outer' or lies below it.
static bool IsSameOrBelow(const char* outer, const char* inner)
{
    // Both paths are made absolute and lose trailing slashes so that they compare as text. The
    // character after the shared prefix decides: /a/b holds /a/b/c but not /a/bc. The root keeps
    // its slash and needs its own test.
    std::string o = GetFileSystem().ToAbsolutePath(outer);
    std::string i = GetFileSystem().ToAbsolutePath(inner);
    while (o.size() > 1 && o.back() == '/')
        o.pop_back();
    while (i.size() > 1 && i.back() == '/')
        i.pop_back();
    if (i.compare(0, o.size(), o) != 0)
        return false;
    return i.size() == o.size() || i[o.size()] == '/' || o == "/";
}

// Reads blocks of up to 64 KiB until the length taken at the start is reached: 150000 bytes take
// reads of 65536, 65536 and 18928 if none comes up short. A read that returns nothing fails the
// copy, as the loop would not end otherwise. On early returns the accessors' destructors close the
// files.
static bool CopyStream(FileEntry& from, FileEntry& to)
{
    FileAccessor src, dst;
    if (!src.Open(from, kFileOpenRead) || !dst.Open(to, kFileOpenWrite))
        return false;
    uint64_t size = src.GetFileLength();
    if (size == 0)
        return true;
    size_t bufferSize = size < 65536 ? size_t(size) : 65536;
    uint8_t* buffer = static_cast<uint8_t*>(ORVAN_MALLOC(kMemTempAlloc, bufferSize));
    uint64_t total = 0;
    bool ok = true;
    while (total < size)
    {
        uint64_t got = 0;
        if (!src.Read(bufferSize, buffer, &got) || got == 0)
        {
            ok = false;
            break;
        }
        uint64_t written = 0;
        if (!dst.Write(got, buffer, &written) || written != got)
        {
            ok = false;
            break;
        }
        total += got;
    }
    ORVAN_FREE(kMemTempAlloc, buffer);
    if (!ok)
        return false;
    // Closing here and not in the destructor lets an error on closing fail the copy.
    return dst.Close();
}

// Copies one file, or a directory child by child, and stops at the first failure, leaving what was
// copied so far. root remains the top source directory through the recursion, so each level is
// checked against the whole source tree.
static bool CopyImpl(FileEntry& from, FileEntry& to, uint32_t flags, const char* root)
{
    if (!from.handler || !to.handler)
        return false;
    if (flags & kCopyDeleteDestinationFirst)
        to.handler->Delete(to, true);
    if (from.IsDirectory())
    {
        // A copy into its own subtree would list its own output for ever.
        if (IsSameOrBelow(root, to.path))
            return false;
        FileEntryInfoList list;
        from.handler->Enumerate(from, list, false, nullptr, 0);
        to.CreateAsDirectory();
        for (const FileEntryInfo& info : list)
        {
            FileEntry child(info.path);
            // The listing covers one level and the recursion does the rest: when /x/old goes to
            // /x/new, /x/old/a.txt goes to /x/new/a.txt. Children are copied with the delete-first
            // flag whatever the caller passed.
            std::string target = std::string(to.path) + "/" + LastPathComponent(info.path);
            FileEntry childTo(target.c_str());
            if (!CopyImpl(child, childTo, flags | kCopyDeleteDestinationFirst, root))
                return false;
        }
        return true;
    }
    if (SameHandlers(from, to))
        return from.handler->Copy(from, to);
    return CopyStream(from, to);
}

bool CopyFileOrDirectory(FileEntry& from, FileEntry& to, uint32_t flags)
{
    // A destination that is the source or holds it would be emptied or deleted
    // before the source is read.
    if (from.handler && to.handler && IsSameOrBelow(to.path, from.path))
        return false;
    return CopyImpl(from, to, flags, from.path);
}

bool CopyFileOrDirectory(const char* from, const char* to, uint32_t flags)
{
    FileEntry f(from), t(to);
    return CopyFileOrDirectory(f, t, flags);
}

static const char kCleanupMessage[] = "Unable to cleanup copied data after failed file move operation from '%s' to '%s'.";
static const char kRollbackMessage[] = "Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'";

static bool MoveByCopy(FileEntry& from, FileEntry& to, uint32_t flags)
{
    if (!CopyFileOrDirectory(from, to, flags))
    {
        if (!to.handler || !to.handler->Delete(to, true))
            LogFileError(kCleanupMessage, from.path, to.path);
        return false;
    }
    if (!from.IsDirectory())
    {
        // The copy is complete at this point. If the source cannot be deleted, the copy is removed
        // again, so a failed move does not leave the file in both places.
        if (from.handler->Delete(from, false))
            return true;
        if (!to.handler->Delete(to, false))
            LogFileError(kCleanupMessage, from.path, to.path);
        return false;
    }
    // A recursive delete may stop halfway, so the directory is first moved to its name plus .tmp;
    // a half-deleted tree then does not stand under the original name. Where that move crosses
    // devices or is not supported, the directory is deleted in place. Another error undoes the
    // copy.
    std::string tmpPath = std::string(from.path) + ".tmp";
    FileEntry tmp(tmpPath.c_str());
    FileEntry* source = &from;
    if (!SameHandlers(from, tmp))
        from.lastError = kFileCrossDevice;
    else if (from.handler->Move(from, tmp))
        source = &tmp;
    else if (from.lastError != kFileCrossDevice && from.lastError != kFileNotSupported)
    {
        if (!to.handler->Delete(to, true))
            LogFileError(kCleanupMessage, from.path, to.path);
        return false;
    }
    if (source->handler->Delete(*source, true))
        return true;
    // The destination may now be the one complete copy, so it is copied back to the source path
    // and also kept. The error is carried over because source may be the local .tmp entry, which
    // the caller cannot see.
    from.lastError = source->lastError;
    if (!CopyFileOrDirectory(to, from, 0))
        LogFileError(kRollbackMessage, from.path, to.path, to.path);
    return false;
}

// Asks the handler to move first when both entries share it. A cross-device or not-supported error
// leads on to copy and delete; after another error nothing more is tried.
bool MoveFileOrDirectory(FileEntry& from, FileEntry& to, uint32_t flags)
{
    if (!from.handler || !to.handler)
        return false;
    if (SameHandlers(from, to))
    {
        if (from.handler->Move(from, to))
            return true;
        if (from.lastError != kFileCrossDevice && from.lastError != kFileNotSupported)
            return false;
    }
    else
        from.lastError = kFileCrossDevice;

    bool backupMade = false;
    std::string backupPath;
    FileEntry backup;
    // With the backup flag, an existing destination is set aside before the copy touches it, for
    // example /d/out as /d/out.bak. If that fails, the move ends before anything is copied.
    if ((flags & 3) == kMoveBackupDestination && to.Exists())
    {
        backupPath = std::string(to.path) + ".bak";
        backup.SetPath(backupPath.c_str());
        if (SameHandlers(to, backup) && to.handler->Move(to, backup))
        {
            backup.SetFileFlags(0x0B, 0x03);
            backupMade = true;
        }
        else
        {
            if (!SameHandlers(to, backup))
                to.lastError = kFileCrossDevice;
            return false;
        }
    }

    if (MoveByCopy(from, to, flags))
    {
        // A backup that cannot be deleted is logged, but the move still counts as done.
        if (backupMade && !(backup.handler && backup.handler->Delete(backup, true)))
            LogFileError("Unable to delete backup after file move operation from '%s' to '%s'.", from.path, to.path);
        return true;
    }
    if (backupMade)
    {
        // Putting the old destination back does not turn the move into a success; the result is
        // false either way. If it cannot be put back, the log says where the backup is.
        if (SameHandlers(backup, to) && backup.handler->Move(backup, to))
            return false;
        LogFileError(kRollbackMessage, from.path, to.path, backupPath.c_str());
    }
    return false;
}

bool MoveFileOrDirectory(const char* from, const char* to, uint32_t flags)
{
    FileEntry f(from), t(to);
    return MoveFileOrDirectory(f, t, flags);
}
