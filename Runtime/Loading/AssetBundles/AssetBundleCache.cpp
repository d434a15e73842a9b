/*
 * Keeps cached bundle data in folders under one root and tracks their sizes and times to stay
 * within a byte limit. Opening a cache starts a thread that walks its folders, deletes expired
 * ones and fills an index sorted from oldest to newest; FreeSpace evicts from the old end, passing
 * over folders that are in use or locked. Small "__info" text files carry the times from one run
 * to the next. The index, the byte total and the in-use set are shared between threads under
 * m_Mutex, while m_IndexReady tells that the walk has ended. CachingManager owns the current cache
 * and is created on the first GetCachingManager call.
 */
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "Platform/Foundation/Digest.h"
#include "Platform/Foundation/Folders.h"
#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/PathNameUtility.h"
#include "Runtime/Core/Strings/StringUtility.h"

namespace
{
// Serializes folder creation across threads; the local static is made on first use.
std::mutex& FolderCreationMutex()
{
    static std::mutex m;
    return m;
}

std::string CacheJoin(const std::string& a, const std::string& b)
{
    return std::string(std::string_view(JoinPath(a, b)));
}

// Empty lines are dropped, so callers count non-empty lines: "-1\n\n5" gives "-1" and "5". A last
// line without a newline is still returned. A failed read gives ok = false and an empty list.
std::vector<std::string> ReadLines(const std::string& path, bool& ok)
{
    std::string text;
    ok = ReadTextFile(text, path.c_str());
    std::vector<std::string> lines;
    size_t start = 0;
    while (ok && start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Accepts a leading number and ignores what follows, so "12abc" gives 12. Text with no number or
// one out of range returns false and leaves value unchanged. errno is cleared first because
// strtoll sets it on overflow but never resets it.
bool ParseInt64(const std::string& text, int64_t& value)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE)
        return false;
    value = v;
    return true;
}

// Written under a temporary name and renamed, so a crash never leaves half a file.
size_t WriteWholeFile(const std::string& path, const std::string& text)
{
    const std::string part = path + ".part";
    File f;
    if (!f.Open(part.c_str(), kFileOpenWrite, kFileBehaviourRetryOpen))
        return 0;
    // The file is closed before the move, since some platforms refuse to rename an open file. A
    // return of 0 tells the caller that nothing was stored.
    const bool written = f.Write(text.data(), text.size());
    f.Close();
    if (!written || !MoveFileOrDirectory(part.c_str(), path.c_str(), 0))
    {
        DeleteIfExists(part.c_str(), false);
        return 0;
    }
    return text.size();
}

// The empty check covers ResolveCachePath, which returns an empty path on failure.
bool IsCacheDirectory(const std::string& path)
{
    return !path.empty() && IsDirectoryCreated(path.c_str());
}

// Read and set under s_CachingManagerMutex. Shutdown deletes the cache inside the manager but
// keeps the manager itself, so it can be initialized again.
CachingManager* s_CachingManager = nullptr;
std::mutex s_CachingManagerMutex;

// Every cache whose index thread may be running. A process may exit without shutting the
// caching manager down (a test, a quit): the exit handler stops and joins those threads
// before the static objects they read are destroyed. Made on first use, never destroyed.
std::mutex& IndexingCachesMutex()
{
    static std::mutex* const mutex = new std::mutex();
    return *mutex;
}

std::set<Cache*>& IndexingCaches()
{
    static std::set<Cache*>* const caches = new std::set<Cache*>();
    return *caches;
}
} // namespace

// Holding the mutex keeps a cache from being destroyed while its thread is joined, because the
// destructor takes the same mutex. Index threads must never take it, or this join would deadlock.
void StopCacheIndexThreads()
{
    std::lock_guard<std::mutex> lock(IndexingCachesMutex());
    for (Cache* cache : IndexingCaches())
        cache->StopIndexThread();
}

namespace
{
// Registered once, by the first index read, after the statics that read touches exist:
// exit handlers run before the destruction of statics made before them.
void StopCacheIndexThreadsAtExit()
{
    static const bool registered = std::atexit(&StopCacheIndexThreads) == 0;
    (void)registered;
}
} // namespace

int64_t CurrentCacheTime()
{
    return int64_t(std::time(nullptr));
}

// With a library folder "/L", the name "Shared" gives "/L/OrvanCache/Shared". The result is empty
// if there is no library folder or the folder cannot be created. Without create, the returned path
// may not exist.
std::string ResolveCachePath(const std::string& relative, bool create)
{
    const std::string library = pal::LibraryFolder();
    if (library.empty())
        return std::string();
    const std::string root = CacheJoin(library, "OrvanCache");
    if (relative.empty() && !create)
        return root;
    const std::string full = relative.empty() ? root : CacheJoin(root, relative);
    if (create && !IsCacheDirectory(full))
    {
        // Checked again under the lock, as another thread may have created the folder since the
        // first look.
        std::lock_guard<std::mutex> lock(FolderCreationMutex());
        if (!IsCacheDirectory(full) && !CreateDirectoryRecursive(full.c_str()))
            return std::string();
    }
    return full;
}

std::string GetTempFolder()
{
    const std::string temp = ResolveCachePath("Temp", true);
    if (temp.empty())
    {
        ErrorString("Failed to get Caching Temp directory!");
        return std::string();
    }
    return CreateUniqueTemporaryDirectory((temp + "/").c_str(), 100);
}

// Refuses an existing destination, so a cached folder is never merged with another or replaced.
// The move goes through FileEntry objects so that the error code can be read back for the message.
bool MoveCacheFolder(const std::string& from, const std::string& to)
{
    if (FileOrDirectoryExists(to.c_str()))
    {
        ErrorString(FormatString("Unable to move cache folder '%s' to '%s': destination exists", from.c_str(), to.c_str()).c_str());
        return false;
    }
    FileEntry source(from.c_str());
    FileEntry destination(to.c_str());
    if (!MoveFileOrDirectory(source, destination, 0))
    {
        ErrorString(FormatString("Unable to move cache folder '%s' to '%s': error code - %d", from.c_str(), to.c_str(), int(source.lastError)).c_str());
        return false;
    }
    return true;
}

// Expects a negative marker, a time, a file count and then one name per line, as WriteFolderInfo
// writes them. The marker tells a data folder from the cache's own "__info", which starts with an
// expiration time. The time is handed out as soon as it is parsed, so it may be set even when the
// result is false.
bool ReadFolderInfo(const std::string& folder, int64_t* time, std::vector<std::string>* files)
{
    bool ok = false;
    const std::vector<std::string> lines = ReadLines(CacheJoin(folder, "__info"), ok);
    int64_t marker = 0;
    if (!ok || lines.empty() || !ParseInt64(lines[0], marker) || marker >= 0)
        return false;
    if (lines.size() > 1 && time)
    {
        int64_t t = 0;
        if (ParseInt64(lines[1], t))
            *time = t;
    }
    if (lines.size() < 3)
        return false;
    // A caller that wants only the time passes null, and the count and names are then not checked.
    if (!files)
        return true;
    int64_t count = 0;
    if (!ParseInt64(lines[2], count) || count < 0)
        return false;
    // The list cannot be longer than the lines the file holds.
    if (count > int64_t(lines.size()))
        return false;
    files->resize(size_t(count));
    if (lines.size() < 4)
        return false;
    size_t copied = 0;
    // Names start at the fourth line; lines beyond the count are ignored, and too few names make
    // the read fail.
    for (size_t i = 3; i < lines.size() && copied < size_t(count); ++i)
        (*files)[copied++] = lines[i];
    return copied == size_t(count);
}

// Files "a" and "b" at time 1000 give the lines -1, 1000, 2, a, b. A name must not be empty or
// contain a newline, because ReadLines would drop or split it and the count would no longer match.
// Returns the bytes written, or 0 on failure.
size_t WriteFolderInfo(const std::string& folder, const std::vector<std::string>& files, int64_t time)
{
    std::string text = "-1\n" + std::to_string(time) + "\n" + std::to_string(files.size()) + "\n";
    for (const std::string& f : files)
        text += f + "\n";
    return WriteWholeFile(CacheJoin(folder, "__info"), text);
}

size_t WriteFolderInfo(const std::string& folder, const std::vector<std::string>& files)
{
    return WriteFolderInfo(folder, files, CurrentCacheTime());
}

// Adds up file lengths through all subfolders; a folder adds nothing for itself, and a missing
// path counts as 0.
int64_t GetFolderSize(const std::string& path)
{
    if (!IsCacheDirectory(path))
        return 0;
    std::set<std::string> entries;
    GetFolderContentsAtPath(path.c_str(), 0, entries);
    int64_t total = 0;
    for (const std::string& e : entries)
        total += IsCacheDirectory(e) ? GetFolderSize(e) : int64_t(GetFileLength(e.c_str()));
    return total;
}

void CleanTempFolders()
{
    const std::string temp = ResolveCachePath("Temp", false);
    if (!IsCacheDirectory(temp))
        return;
    std::set<std::string> entries;
    GetFolderContentsAtPath(temp.c_str(), 0, entries);
    for (const std::string& e : entries)
    {
        // A temporary folder survives only if it holds a "__lock" file and is reported as locked;
        // the rest are leftovers and are deleted.
        const std::string lock = CacheJoin(e, "__lock");
        if (!FileExists(lock.c_str()) || !IsFileLocked(e.c_str()))
            DeleteFileOrDirectory(e.c_str());
    }
}

Cache::Cache()
{
    m_IndexThread.SetName("ReadCacheIndex");
}

Cache::~Cache()
{
    // Raising the flag makes ReadIndexThread stop before its next folder, which keeps the join
    // below short.
    m_IndexReady.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(IndexingCachesMutex());
    // Joined even when it has finished: a finished thread keeps its stack until joined.
    m_IndexThread.WaitForExit(true);
    IndexingCaches().erase(this);
}

// Runs with IndexingCachesMutex held by the exit handler, so it must not take that mutex or change
// the set.
void Cache::StopIndexThread()
{
    m_IndexThread.WaitForExit(true);
}

void Cache::Open(const std::string& path, bool readIndex)
{
    m_Path = path;
    // The default applies unless the first line of the cache's "__info" holds a number, which then
    // replaces it.
    m_ExpirationTime = CurrentCacheTime() + m_ExpirationDelay;
    bool ok = false;
    const std::vector<std::string> lines = ReadLines(CacheJoin(GetCachePath("", false), "__info"), ok);
    int64_t expiration = 0;
    if (ok && !lines.empty() && ParseInt64(lines[0], expiration))
        m_ExpirationTime = expiration;
    if (readIndex)
    {
        // An earlier walk must have ended before the flag and index are reset, or it would add its
        // folders to the new index.
        m_IndexThread.WaitForExit(true);
        m_IndexReady.store(false, std::memory_order_release);
        {
            MutexLock lock(m_Mutex);
            m_UsedBytes = 0;
            m_Index.clear();
        }
        StopCacheIndexThreadsAtExit();
        {
            std::lock_guard<std::mutex> lock(IndexingCachesMutex());
            // Registered before the thread starts, so the exit handler cannot miss a running one.
            IndexingCaches().insert(this);
        }
        m_IndexThread.Run(&Cache::ReadIndexThread, this);
    }
    else
        m_IndexReady.store(true, std::memory_order_release);
}

std::string Cache::GetCachePath(const std::string& name, bool create) const
{
    return ResolveCachePath(name.empty() ? m_Path : CacheJoin(m_Path, name), create);
}

// Only the last path part without its query counts, plus the hash if valid:
// "bundles/ui.bundle?v=3" is hashed as "ui.bundle". The result is 40 hex digits, a fixed length
// with no characters a file system would refuse.
std::string Cache::GetFolderNameForUrl(const std::string& url, const Hash128& hash)
{
    const size_t slash = url.rfind('/');
    std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    const size_t query = name.find('?');
    if (query != std::string::npos)
        name.resize(query);
    if (hash.IsValid())
        name += Hash128ToString(hash).c_str();
    uint8_t digest[pal::kSha1DigestLength];
    pal::Sha1(name.data(), name.size(), digest);
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : digest)
    {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

void Cache::MarkFolderInUse(const std::string& path)
{
    MutexLock lock(m_Mutex);
    m_InUse.insert(path);
}

// Marks are not counted: one release clears the folder however often it was marked.
void Cache::ReleaseFolder(const std::string& path)
{
    MutexLock lock(m_Mutex);
    m_InUse.erase(path);
}

bool Cache::IsFolderInUse(const std::string& path)
{
    MutexLock lock(m_Mutex);
    return m_InUse.count(path) != 0;
}

// The caller must hold m_Mutex. Equal times go behind those already there, so 20 put into 10, 20,
// 30 lands before 30. Time 0 sorts to the front and is tried first for eviction.
void Cache::InsertEntry(const Entry& entry)
{
    auto it = std::upper_bound(m_Index.begin(), m_Index.end(), entry.time, [](int64_t t, const Entry& e) { return t < e.time; });
    m_Index.insert(it, entry);
}

void Cache::AddFolder(const std::string& path, int64_t size)
{
    int64_t time = 0;
    if (!ReadFolderInfo(path, &time, nullptr))
        time = 0;
    // With a delay of 100 at time 1000, a folder from 899 is deleted and one from 900 is kept. An
    // unknown time (0) never counts as expired.
    if (time > 0 && time < CurrentCacheTime() - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(path.c_str());
        return;
    }
    MutexLock lock(m_Mutex);
    m_UsedBytes += size;
    InsertEntry({path, size, time});
}

void Cache::TouchFolder(const std::string& path, int64_t time)
{
    MutexLock lock(m_Mutex);
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
        if (it->path == path)
        {
            // Copied because the erase destroys the element; taking it out and inserting it again
            // keeps the index sorted. The loop must end here, as its iterator is no longer valid.
            // Only the index changes, not the "__info" on disk.
            Entry e = *it;
            m_Index.erase(it);
            e.time = time;
            InsertEntry(e);
            return;
        }
}

bool Cache::FreeSpace(int64_t needed)
{
    MutexLock lock(m_Mutex);
    // Written as a subtraction because used + needed could overflow when the limit is INT64_MAX.
    // With a limit of 100, 90 used and 30 needed, evicting folders of 15 and 10 leaves 65 used and
    // 35 free.
    auto enough = [&] { return m_MaximumBytes - m_UsedBytes >= needed; };
    if (enough())
        return true;
    for (auto it = m_Index.begin(); it != m_Index.end() && !enough();)
    {
        // The delete stands last, so it runs only when the other tests pass. If it fails, the
        // entry and its size stay counted.
        const bool evict = IsCacheDirectory(it->path) && !m_InUse.count(it->path) && !IsFileLocked(it->path.c_str()) &&
                           DeleteFileOrDirectory(it->path.c_str());
        if (evict)
        {
            m_UsedBytes -= it->size;
            it = m_Index.erase(it);
        }
        else
            ++it;
    }
    return enough();
}

// Stores the expiration time that Open reads back, then 1, then the oldest time in the index, or 0
// if it is empty. Does nothing if the cache folder is missing; only refresh moves the expiration
// forward.
void Cache::WriteInfo(bool refresh)
{
    const std::string folder = GetCachePath("", false);
    if (!IsCacheDirectory(folder))
        return;
    if (refresh)
        m_ExpirationTime = CurrentCacheTime() + m_ExpirationDelay;
    int64_t oldest = 0;
    {
        MutexLock lock(m_Mutex);
        if (!m_Index.empty())
            oldest = m_Index.front().time;
    }
    WriteWholeFile(CacheJoin(folder, "__info"), FormatString("%" PRId64 "\n%d\n%" PRId64 "\n", m_ExpirationTime, 1, oldest).c_str());
}

// Must not be called on the index thread, which sets the awaited flag itself.
void Cache::WaitForIndex()
{
    while (!IsIndexReady())
        Thread::Sleep(0.001);
}

int64_t Cache::GetUsedBytes()
{
    MutexLock lock(m_Mutex);
    return m_UsedBytes;
}

// Returns a copy, so callers can walk it without the lock while the index changes.
std::vector<Cache::Entry> Cache::GetIndex()
{
    MutexLock lock(m_Mutex);
    return m_Index;
}

void* Cache::ReadIndexThread(void* self)
{
    Cache& cache = *static_cast<Cache*>(self);
    std::set<std::string> entries;
    const std::string folder = cache.GetCachePath("", false);
    if (IsCacheDirectory(folder))
        GetFolderContentsAtPath(folder.c_str(), 0, entries);
    for (const std::string& e : entries)
    {
        // Checked between folders, so a stop waits at most for the folder being measured.
        if (cache.IsIndexReady() || cache.m_IndexThread.IsQuitSignaled())
            break;
        // Skips plain files, such as the cache's own "__info".
        if (IsCacheDirectory(e))
            cache.AddFolder(e, GetFolderSize(e));
    }
    {
        // WriteInfo takes m_Mutex again while it is held here, so this relies on a recursive
        // mutex.
        MutexLock lock(cache.m_Mutex);
        // A read stopped part-way (the process exits, the cache opens again) knows no oldest time.
        if (!cache.m_IndexThread.IsQuitSignaled())
            cache.WriteInfo(false);
        // Set after a stopped walk as well, or WaitForIndex would never return.
        cache.m_IndexReady.store(true, std::memory_order_release);
    }
    return nullptr;
}

void CachingManager::Initialize()
{
    OpenCache("Shared", INT64_MAX);
    CleanTempFolders();
    m_Compression = true;
    // Raised last, so whoever sees the flag finds the cache opened.
    m_Ready.store(true, std::memory_order_release);
}

void CachingManager::OpenCache(const std::string& path, int64_t maximumSize)
{
    // The destructor joins the old index thread, so it has ended before the new cache starts its
    // own.
    delete m_Cache;
    m_Cache = new Cache();
    if (IsCacheDirectory(ResolveCachePath(path, false)))
    {
        // WriteInfo finds its folder through the path, so that comes first. The renewed expiration
        // must be on disk before Open reads it; the index is still empty, so the oldest time is
        // written as 0 until the walk ends.
        m_Cache->SetPath(path);
        m_Cache->WriteInfo(true);
    }
    m_Cache->SetMaximumBytes(maximumSize);
    m_Cache->Open(path, true);
}

void CachingManager::ReleaseFolder(const std::string& path)
{
    if (m_Cache)
        m_Cache->ReleaseFolder(path);
}

void CachingManager::Shutdown()
{
    m_Ready.store(false, std::memory_order_release);
    delete m_Cache;
    m_Cache = nullptr;
}

// The lock covers Initialize, so two first callers cannot both open a cache. A call after a
// shutdown opens it anew. The index may still be filling on return.
CachingManager* GetCachingManager()
{
    std::lock_guard<std::mutex> lock(s_CachingManagerMutex);
    if (!s_CachingManager)
        s_CachingManager = new CachingManager();
    if (!s_CachingManager->GetCurrentCache())
        s_CachingManager->Initialize();
    return s_CachingManager;
}

void ShutdownCachingManager()
{
    std::lock_guard<std::mutex> lock(s_CachingManagerMutex);
    if (s_CachingManager)
        s_CachingManager->Shutdown();
}

// A cache folder stays on disk and only loses its in-use mark, which lets FreeSpace evict it; any
// other folder is deleted. The manager pointer is read directly because GetCachingManager would
// lock the same mutex again and could reopen a cache that was shut down.
void ReleaseAssetBundleDataFolder(const char* folder, bool isCache)
{
    if (!folder || !folder[0])
        return;
    if (isCache)
    {
        std::lock_guard<std::mutex> lock(s_CachingManagerMutex);
        if (s_CachingManager)
            s_CachingManager->ReleaseFolder(folder);
    }
    else
        DeleteFileOrDirectory(folder);
}
