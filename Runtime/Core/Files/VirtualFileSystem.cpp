/*
 * Creates the process-wide VirtualFileSystem and routes paths to the handler that serves them.
 * Lookups walk the mounted handlers under a read lock and fall back to the default or local
 * handler, while mounting and unmounting take the write lock. The memory handler exists from the
 * start but is mounted on demand and unmounted once emptied. Mounting the player archive replaces
 * the default handler with a chain of the local and archive handlers. The current directory is
 * kept apart, in a global buffer with its own mutex.
 */
#include "Runtime/Core/Files/VirtualFileSystem.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Runtime/Core/Files/ArchiveFileSystem.h"
#include "Runtime/Core/Files/FilesInternal.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Files/HandlerChain.h"
#include "Runtime/Core/Files/LocalFileSystem.h"
#include "Runtime/Core/Files/MemoryFileSystem.h"
#include "Runtime/Core/Memory/Memory.h"

using namespace files_detail;

namespace
{
VirtualFileSystem* g_FileSystem = nullptr;
std::mutex g_FileSystemCreateMutex;
char g_CurrentDirectory[kFilePathBufferSize];
std::mutex g_CurrentDirectoryMutex;
} // namespace

VirtualFileSystem& GetFileSystem()
{
    // This acquire load pairs with the release store in CreateFileSystem, so a thread that sees
    // the pointer also sees the constructed object, without taking the mutex.
    VirtualFileSystem* fs = __atomic_load_n(&g_FileSystem, __ATOMIC_ACQUIRE);
    if (!fs)
    {
        CreateFileSystem();
        fs = g_FileSystem;
    }
    return *fs;
}

void CreateFileSystem()
{
    std::lock_guard<std::mutex> lock(g_FileSystemCreateMutex);
    // Checked again under the mutex: two threads can both find null in GetFileSystem, and the
    // second must not build another instance.
    if (g_FileSystem)
        return;
    VirtualFileSystem* fs = ORVAN_NEW(VirtualFileSystem, kMemFile)();
    __atomic_store_n(&g_FileSystem, fs, __ATOMIC_RELEASE);
}

void DestroyFileSystem()
{
    std::lock_guard<std::mutex> lock(g_FileSystemCreateMutex);
    VirtualFileSystem* fs = g_FileSystem;
    __atomic_store_n(&g_FileSystem, (VirtualFileSystem*)nullptr, __ATOMIC_RELEASE);
    ORVAN_DELETE(fs, kMemFile);
}

VirtualFileSystem::VirtualFileSystem()
{
    m_Local = ORVAN_NEW(LocalFileSystemiPhone, kMemFile)();
    m_Default = m_Local;
    m_Memory = ORVAN_NEW(MemoryFileSystem, kMemFile)("mem:/");
}

// Deletes just the handlers this class made. Other entries of m_Mounted are plain pointers that
// remain their mounter's to free.
VirtualFileSystem::~VirtualFileSystem()
{
    ORVAN_DELETE(m_Memory, kMemFile);
    ORVAN_DELETE(m_PlayerDataArchive, kMemFile);
    ORVAN_DELETE(m_DefaultChain, kMemFile);
    ORVAN_DELETE(m_Local, kMemFile);
}

// Refuses null and duplicates, so a handler is listed at most once and the single erase in
// UnmountHandler removes it completely.
bool VirtualFileSystem::MountHandler(FileSystemHandler* handler)
{
    if (!handler)
        return false;
    WriteLockScope lock(m_Lock);
    if (std::find(m_Mounted.begin(), m_Mounted.end(), handler) != m_Mounted.end())
        return false;
    m_Mounted.push_back(handler);
    return true;
}

bool VirtualFileSystem::UnmountHandler(FileSystemHandler* handler)
{
    WriteLockScope lock(m_Lock);
    auto it = std::find(m_Mounted.begin(), m_Mounted.end(), handler);
    if (it == m_Mounted.end())
        return false;
    m_Mounted.erase(it);
    return true;
}

bool VirtualFileSystem::IsMounted(FileSystemHandler* handler)
{
    ReadLockScope lock(m_Lock);
    return std::find(m_Mounted.begin(), m_Mounted.end(), handler) != m_Mounted.end();
}

FileSystemHandler* VirtualFileSystem::FindHandlerForPath(const char* path)
{
    ReadLockScope lock(m_Lock);
    // Walked from the back, so the latest mount wins: with A mounted before B and both handling
    // the path, B is returned. HandlesPath runs under the read lock and must not mount or unmount,
    // as the write lock would wait for this reader.
    for (auto it = m_Mounted.rbegin(); it != m_Mounted.rend(); ++it)
        if ((*it)->HandlesPath(path))
            return *it;
    return m_Default;
}

bool VirtualFileSystem::IsAbsolutePath(const char* path)
{
    {
        ReadLockScope lock(m_Lock);
        for (FileSystemHandler* h : m_Mounted)
            if (h->IsAbsolutePath(path))
                return true;
    }
    return m_Local->IsAbsolutePath(path);
}

// A path that a mounted handler calls absolute comes back unchanged; the rest are resolved by the
// local handler, not by m_Default.
std::string VirtualFileSystem::ToAbsolutePath(const char* path)
{
    {
        ReadLockScope lock(m_Lock);
        for (FileSystemHandler* h : m_Mounted)
            if (h->IsAbsolutePath(path))
                return path;
    }
    return m_Local->ToAbsolutePath(path);
}

std::string VirtualFileSystem::GetCurrentDirectory()
{
    std::lock_guard<std::mutex> lock(g_CurrentDirectoryMutex);
    return g_CurrentDirectory;
}

// Returns the previous directory so that a caller can restore it. A null path clears the
// directory, and one longer than kMaxFilePathLength is cut to that length.
std::string VirtualFileSystem::SetCurrentDirectory(const char* path)
{
    std::lock_guard<std::mutex> lock(g_CurrentDirectoryMutex);
    std::string previous = g_CurrentDirectory;
    size_t n = path ? std::strlen(path) : 0;
    if (n > kMaxFilePathLength)
        n = kMaxFilePathLength;
    if (n)
        std::memcpy(g_CurrentDirectory, path, n);
    // n can equal kMaxFilePathLength, so the buffer must be at least one byte larger than that.
    g_CurrentDirectory[n] = 0;
    return previous;
}

LocalFileSystemHandler* VirtualFileSystem::GetLocalFileSystem()
{
    return m_Local;
}

std::string VirtualFileSystem::GetApplicationPath()
{
    return m_Local->GetApplicationPath();
}

std::string VirtualFileSystem::GetLastErrorMessage()
{
    return m_Local->GetLastErrorMessage();
}

MemoryFileSystem* VirtualFileSystem::GetMemoryFileSystem()
{
    // Harmless when already mounted, since MountHandler refuses duplicates.
    MountHandler(m_Memory);
    return m_Memory;
}

// Unmounting keeps the object alive; the next GetMemoryFileSystem call mounts the same one again.
void VirtualFileSystem::OnDeletedThrough(FileSystemHandler* handler)
{
    if (handler == m_Memory && m_Memory->HasOnlyRootNode())
        UnmountHandler(m_Memory);
}

void VirtualFileSystem::MountPlayerDataArchive(const char* dataPath, const char* archivePath)
{
    // A missing archive is no error: the function returns silently and the local handler stays the
    // default.
    FileEntry entry(archivePath);
    if (!entry.handler || !entry.Exists())
        return;
    if (m_PlayerDataArchive)
    {
        ::PrintConsole("Player data archive is already mounted!\n");
        return;
    }
    ArchiveFileSystem* archive = ORVAN_NEW(ArchiveFileSystem, kMemFile)(dataPath);
    // Nothing has been stored in the members yet, so a failed mount only has to delete the new
    // object.
    if (!archive->MountArchive(archivePath, nullptr))
    {
        ::PrintConsole("Failed to install Player data archive: %s!\n", archivePath);
        ORVAN_DELETE(archive, kMemFile);
        return;
    }
    HandlerChain* chain = ORVAN_NEW(HandlerChain, kMemFile)();
    chain->Push(m_Local);
    chain->Push(archive);
    m_PlayerDataArchive = archive;
    m_DefaultChain = chain;
    // Switched last, once the chain is filled, because FindHandlerForPath falls back to whatever
    // m_Default points at.
    m_Default = chain;
}
