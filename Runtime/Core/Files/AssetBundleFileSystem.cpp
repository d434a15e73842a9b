/*
 * Routes paths under one prefix to mounted archives. The handler joins the virtual file system's
 * chain when an archive is mounted and leaves it once none remain. The first mount also creates
 * the inner archive file system, to which AttachEntry then passes entries. Mounting and unmounting
 * run under the same mutex.
 */
#include "Runtime/Core/Files/AssetBundleFileSystem.h"

#include <atomic>
#include <cstring>

#include "Runtime/Core/Files/ArchiveFileSystem.h"
#include "Runtime/Core/Files/FilesInternal.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"

using namespace files_detail;

namespace
{
std::atomic<AssetBundleFileSystem*> g_Redirect{nullptr};

void DestroyRedirect(void*)
{
    AssetBundleFileSystem* fs = g_Redirect.exchange(nullptr);
    ORVAN_DELETE(fs, kMemFile);
}
StaticInitCleanupEntry g_RedirectCleanup(nullptr, &DestroyRedirect, 0);
} // namespace

AssetBundleFileSystem* GetArchiveRedirectFileSystem()
{
    AssetBundleFileSystem* fs = g_Redirect.load(std::memory_order_acquire);
    if (fs)
        return fs;
    static Mutex createMutex;
    MutexLock lock(createMutex);
    // Another thread may have created the instance while this one waited for the lock, so the
    // pointer is checked again.
    fs = g_Redirect.load(std::memory_order_acquire);
    if (!fs)
    {
        fs = ORVAN_NEW(AssetBundleFileSystem, kMemFile)();
        g_Redirect.store(fs, std::memory_order_release);
    }
    return fs;
}

AssetBundleFileSystem::AssetBundleFileSystem() : m_Prefix("archive:/") {}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    // Leaves the chain first, so that it doesn't keep a pointer to a destroyed handler.
    if (IsInChain())
        GetFileSystem().UnmountHandler(this);
    ORVAN_DELETE(m_Archives, kMemFile);
}

bool AssetBundleFileSystem::IsInChain()
{
    return GetFileSystem().IsMounted(this);
}

bool AssetBundleFileSystem::MountArchive(ArchiveStorageReader* reader)
{
    MutexLock lock(m_Mutex);
    if (!IsInChain())
        GetFileSystem().MountHandler(this);
    if (!m_Archives)
        m_Archives = ORVAN_NEW(ArchiveFileSystem, kMemFile)(m_Prefix.c_str());
    bool ok = m_Archives->AddArchive(reader);
    // The handler may have joined the chain just above; a failed first add must not leave it there
    // with no archives.
    if (!ok)
        RemoveIfEmpty();
    return ok;
}

void AssetBundleFileSystem::UnmountArchive(ArchiveStorageReader* reader)
{
    MutexLock lock(m_Mutex);
    if (!m_Archives)
        return;
    m_Archives->RemoveArchive(reader);
    RemoveIfEmpty();
}

// Called with m_Mutex held. The inner file system is kept, so a later mount only has to rejoin the
// chain.
void AssetBundleFileSystem::RemoveIfEmpty()
{
    if (IsInChain() && m_Archives && !m_Archives->HasArchives())
        GetFileSystem().UnmountHandler(this);
}

bool AssetBundleFileSystem::HandlesPath(const char* path)
{
    return path && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

std::string AssetBundleFileSystem::ToAbsolutePath(const char* path)
{
    if (HandlesPath(path))
        return path;
    return files_detail::JoinPath(m_Prefix, path ? path : "");
}

void AssetBundleFileSystem::AttachEntry(FileEntry& entry)
{
    // Before the first mount there is no inner file system, so entries fall back to the local one.
    if (m_Archives)
        m_Archives->AttachEntry(entry);
    else
        GetFileSystem().GetLocalFileSystem()->AttachEntry(entry);
}
