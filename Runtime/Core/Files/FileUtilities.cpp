/*
 * Turns path strings into short-lived FileEntry and FileAccessor objects, runs an operation on
 * them and reports the outcome. The path-level functions keep no state of their own, so an answer
 * from one can be outdated when the next runs. File is the stateful part: it owns a heap-allocated
 * entry and accessor and tracks a byte position beside them. The folder functions build on the
 * same helpers and use an empty string to signal failure.
 */
#include "Runtime/Core/Files/FileUtilities.h"

#include "Platform/Helpers/DeviceInfo.h"
#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Files/FileSystemHandler.h"
#include "Runtime/Core/Files/FilesInternal.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Core/Utilities/GUID.h"

using namespace files_detail;

namespace
{
// Resolves the path first, so the handler is chosen from the absolute form. The entry copies the
// path into its own buffer, so the temporary string may die here.
FileEntry AbsoluteEntry(const char* path)
{
    std::string abs = GetFileSystem().ToAbsolutePath(path);
    return FileEntry(abs.c_str());
}
} // namespace

bool IsDirectoryCreated(const char* path)
{
    FileEntry e = AbsoluteEntry(path);
    return e.Exists() && e.IsDirectory();
}

bool FileExists(const char* path)
{
    FileEntry e = AbsoluteEntry(path);
    // Not the opposite of IsDirectoryCreated: a missing path gives false in both.
    return e.Exists() && !e.IsDirectory();
}

bool IsAbsoluteFilePath(const char* path) { return GetFileSystem().IsAbsolutePath(path); }
std::string ToAbsoluteFilePath(const char* path) { return GetFileSystem().ToAbsolutePath(path); }

bool FileOrDirectoryExists(const char* path)
{
    FileEntry e(path);
    return e.Exists();
}

bool IsFileLocked(const char* path)
{
    FileEntry e(path);
    return e.IsLocked();
}

uint64_t GetFileLength(const char* path)
{
    FileEntry e(path);
    return e.GetFileLength();
}

bool SetFileFlags(const char* path, uint32_t mask, uint32_t values)
{
    FileEntry e(path);
    return e.SetFileFlags(mask, values);
}

bool DeleteFileOrDirectory(const char* path)
{
    return DeleteFileAtPath(path, true);
}

// False covers two cases, nothing at the path and a delete that failed.
bool DeleteIfExists(const char* path, bool recursive)
{
    FileEntry e(path);
    if (!e.Exists())
        return false;
    return e.Delete(recursive);
}

// An existing file counts as success and keeps its content; an existing directory counts as
// failure.
bool CreateFileIfMissing(const char* path)
{
    FileEntry e(path);
    if (e.Exists())
        return !e.IsDirectory();
    return e.CreateAsFile();
}

bool CreateDirectory(const char* path)
{
    std::string abs = GetFileSystem().ToAbsolutePath(path);
    FileEntry e(abs.c_str());
    if (e.Exists())
        return e.IsDirectory();
    if (e.CreateAsDirectory())
        return true;
    ::PrintConsole("CreateDirectory '%s' failed: %s\n", abs.c_str(), GetFileSystem().GetLastErrorMessage().c_str());
    return false;
}

bool CreateDirectory(const char* path, bool recursive)
{
    FileEntry e(path);
    if (e.Exists())
        return e.IsDirectory();
    return recursive ? CreateDirectoryRecursive(path) : e.CreateAsDirectory();
}

// Works from the deepest missing parent downwards. For "a/b/c" with only "a" present, the first
// call finds "a/b" missing and recurses, which creates "a/b" because "a" exists; the last line
// then starts again on "a/b/c", finds its parent and creates it.
bool CreateDirectoryRecursive(const char* path)
{
    if (!path || !*path || IsDirectoryCreated(path))
        return true;
    std::string parent = files_detail::DeleteLastPathNameComponent(path);
    if (IsDirectoryCreated(parent.c_str()))
    {
        // The path is known not to be a directory here, so anything that exists is a file blocking
        // the name.
        if (FileExists(path))
            return false;
        return CreateDirectory(path);
    }
    if (parent.empty())
        return true;
    if (!CreateDirectoryRecursive(parent.c_str()))
        return false;
    return CreateDirectoryRecursive(path);
}

bool GetFolderContentsAtPath(const char* path, uint32_t filterFlags, std::set<std::string>& out)
{
    FileEntryInfoList list;
    EnumerateDirectory(path, list, false, filterFlags);
    // Adds to whatever the set already holds. A path reported by two handlers ends up in it once.
    for (const FileEntryInfo& info : list)
        out.insert(info.path);
    return true;
}

bool ReadTextFile(std::string& out, const char* path)
{
    FileEntry e(path);
    uint64_t size = e.GetFileLength();
    FileAccessor a;
    bool opened = a.Open(e, kFileOpenRead);
    // Tested before the resize, so an oversized length never causes an allocation. On this exit
    // the caller's string keeps its old content, whereas a failed read below clears it.
    if (size > 0x7FFFFFEFull || !opened)
    {
        a.Close();
        return false;
    }
    out.resize(size_t(size));
    bool ok = true;
    uint64_t got = 0;
    // An empty file skips the read; got and size are then both 0, which counts as success.
    if (size)
        ok = a.Read(size, out.data(), &got);
    a.Close();
    // A short read is a failure: if 100 bytes were measured but only 80 arrive, the partial text
    // is dropped.
    if (ok && got == size)
        return true;
    out.clear();
    return false;
}

bool ReadFromFile(const char* path, void* buffer, uint64_t position, uint64_t size)
{
    FileAccessor a;
    if (!a.OpenPath(path, kFileOpenRead))
        return false;
    uint64_t got = 0;
    bool ok = a.ReadAt(position, size, buffer, &got);
    a.Close();
    return ok;
}

bool WriteBytesToFile(const void* data, uint64_t size, const char* path)
{
    FileAccessor a;
    if (!a.OpenPath(path, kFileOpenWrite))
        return false;
    uint64_t written = 0;
    bool ok = a.Write(size, data, &written);
    // Close stands on the left of && so that it runs even when the write failed; a failed close
    // also fails the call.
    return a.Close() && ok;
}

void SetCurrentDirectory(const char* path)
{
    GetFileSystem().SetCurrentDirectory(path);
}

// --------------------------------------------------------------------- File

File::~File()
{
    Close();
}

// Does not report close errors, so callers close the accessor first. Clearing both pointers is
// what makes IsOpen() false.
void File::Release()
{
    ORVAN_DELETE(m_Accessor, kMemResource);
    ORVAN_DELETE(m_Entry, kMemResource);
    m_Accessor = nullptr;
    m_Entry = nullptr;
}

bool File::Open(const char* path, FileOpenMode permission, uint32_t behaviourFlags)
{
    // A File can be reused: the previous file is closed and its objects freed before the new ones
    // are made.
    if (m_Accessor)
        m_Accessor->Close();
    Release();
    m_Position = 0;
    m_Entry = ORVAN_NEW(FileEntry, kMemResource)(path);
    m_Accessor = ORVAN_NEW(FileAccessor, kMemResource)();
    int attempts = (behaviourFlags & kFileBehaviourRetryOpen) ? 5 : 1;
    for (int i = 0; i < attempts; ++i)
    {
        // Waits before each attempt but the first, so five failed attempts block the calling
        // thread for about 0.8 seconds in sleeps alone.
        if (i > 0)
            Thread::Sleep(0.2);
        if (m_Accessor->Open(*m_Entry, permission))
            return true;
        m_Accessor->Close();
    }
    Close();
    return false;
}

// The objects are released even when closing fails, so a second call finds nothing to close and
// returns true.
bool File::Close()
{
    bool ok = true;
    if (m_Accessor && !m_Accessor->Close())
    {
        // The path has to be read before Release() frees the entry.
        std::string message = std::string("Closing file ") + (m_Entry ? m_Entry->path : "");
        ::LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        ok = false;
    }
    Release();
    return ok;
}

uint64_t File::ReadAt(uint64_t position, void* buffer, uint64_t size)
{
    if (!IsOpen())
        return 0;
    uint64_t got = 0;
    m_Accessor->ReadAt(position, size, buffer, &got);
    // The position follows the bytes delivered, not those requested: asking for 10 bytes at 100
    // and getting 4 leaves it at 104.
    m_Position = position + got;
    return got;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    if (!IsOpen())
        return 0;
    uint64_t got = 0;
    m_Accessor->Read(size, buffer, &got);
    m_Position += got;
    return got;
}

bool File::Write(const void* buffer, uint64_t size)
{
    if (!IsOpen())
        return false;
    uint64_t written = 0;
    bool ok = m_Accessor->Write(size, buffer, &written);
    // Advances by what was really written: 60 of 100 bytes moves the position by 60, and the call
    // returns false.
    m_Position += written;
    return ok && written == size;
}

uint64_t File::GetFileLength()
{
    return m_Entry ? m_Entry->GetFileLength() : 0;
}

bool File::Lock(FileLockMode operation)
{
    if (!IsOpen())
        return false;
    // The accessor holds a FileEntry separate from m_Entry; the lock goes through the accessor's
    // one.
    FileEntry& e = m_Accessor->GetEntry();
    return e.handler && e.handler->Lock(e, operation);
}

// ------------------------------------------------------------------ folders

std::string GetApplicationContentsPath()
{
    return GetFileSystem().GetLocalFileSystem()->GetApplicationPath();
}

std::string GetDataPath() { return files_detail::JoinPath(GetApplicationContentsPath(), "Data"); }
std::string GetStreamingAssetsPath() { return files_detail::JoinPath(GetDataPath(), "Raw"); }
std::string GetSharedFolderPath() { return "Shared"; }

// Callers must check for an empty result before joining a name to it; it means there was no folder
// name or the folder could not be created.
static std::string UserFolder(const char* folder)
{
    std::string f = folder ? folder : "";
    if (f.empty())
        return std::string();
    if (IsDirectoryCreated(f.c_str()))
        return f;
    return CreateDirectoryRecursive(f.c_str()) ? f : std::string();
}

std::string GetPersistentDataPath() { return UserFolder(DocumentsPath()); }
std::string GetTemporaryCachePath() { return UserFolder(CachesPath()); }

// No separator is inserted: base "cache/" puts the folder inside cache, while "cache" makes a
// sibling whose name starts with "cache". An existing name uses up an attempt, and with attempts
// at 0 or below nothing is tried. Removing the folder is left to the caller.
std::string CreateUniqueTemporaryDirectory(const char* base, int attempts)
{
    for (int i = 0; i < attempts; ++i)
    {
        std::string candidate = std::string(base ? base : "") + GenerateGUIDText().c_str();
        FileEntry e(candidate.c_str());
        if (e.Exists())
        {
            LogFileWarning("Temporary cache directory '%s' exists", candidate.c_str());
            continue;
        }
        if (e.CreateAsDirectory())
            return candidate;
        LogFileWarning("Failed to create temporary cache directory '%s'", candidate.c_str());
    }
    return std::string();
}
