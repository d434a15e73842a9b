#pragma once
// The asset-bundle cache on the device: one folder per cached bundle under
// <Library>/OrvanCache/<cache path>, named by the SHA-1 of the URL's file name
// and the version hash, with an index of sizes and last-use times read on the
// "ReadCacheIndex" thread, eviction of the least recently used folders, expiry
// after 150 days, and a temporary area for conversions in progress.
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Hash128.h"

class Cache
{
public:
    struct Entry
    {
        std::string path;
        int64_t size;
        int64_t time;
    };

    Cache();
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    void Open(const std::string& path, bool readIndex);
    std::string GetCachePath(const std::string& name, bool create) const;
    static std::string GetFolderNameForUrl(const std::string& url, const Hash128& hash);

    void MarkFolderInUse(const std::string& path);
    void ReleaseFolder(const std::string& path);
    bool IsFolderInUse(const std::string& path);
    void AddFolder(const std::string& path, int64_t size);
    void TouchFolder(const std::string& path, int64_t time);
    bool FreeSpace(int64_t needed);
    void WriteInfo(bool refresh);

    bool IsIndexReady() const { return m_IndexReady.load(std::memory_order_acquire); }
    void WaitForIndex();
    int64_t GetUsedBytes();
    int64_t GetMaximumBytes() const { return m_MaximumBytes; }
    void SetMaximumBytes(int64_t bytes) { m_MaximumBytes = bytes; }
    int64_t GetExpirationTime() const { return m_ExpirationTime; }
    const std::string& GetPath() const { return m_Path; }
    void SetPath(const std::string& path) { m_Path = path; }
    std::vector<Entry> GetIndex();
    // Stops the index read where it is and joins its thread (the process is exiting).
    void StopIndexThread();

private:
    static void* ReadIndexThread(void* self);
    void InsertEntry(const Entry& entry);

    std::string m_Path = "Shared";
    int64_t m_ExpirationTime = 2147483647;
    int64_t m_UsedBytes = 0;
    int64_t m_MaximumBytes = INT64_MAX;
    int32_t m_ExpirationDelay = 12960000;
    Thread m_IndexThread;
    Mutex m_Mutex;
    std::atomic<bool> m_IndexReady{true};
    std::vector<Entry> m_Index;   // oldest first; equal times keep insertion order
    std::set<std::string> m_InUse;
};

class CachingManager
{
public:
    void Initialize();
    void OpenCache(const std::string& path, int64_t maximumSize);
    Cache* GetCurrentCache() const { return m_Cache; }
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    bool GetCompression() const { return m_Compression; }
    void ReleaseFolder(const std::string& path);
    // Closes the cache (the index thread stops); the next GetCachingManager opens it again.
    void Shutdown();

private:
    Cache* m_Cache = nullptr;
    std::atomic<bool> m_Ready{false};
    bool m_Compression = true;
};

CachingManager* GetCachingManager();
// Closes the current cache, so the next use reads the folders again (start-up of a new run, tests).
void ShutdownCachingManager();
// Stops and joins every cache's index thread; runs by itself when the process exits.
void StopCacheIndexThreads();

// <Library>/OrvanCache (empty without a Library folder), joined with relative;
// create makes the folder and its parents under one process-wide mutex.
std::string ResolveCachePath(const std::string& relative, bool create);
std::string GetTempFolder();
bool MoveCacheFolder(const std::string& from, const std::string& to);
bool ReadFolderInfo(const std::string& folder, int64_t* time, std::vector<std::string>* files);
size_t WriteFolderInfo(const std::string& folder, const std::vector<std::string>& files, int64_t time);
size_t WriteFolderInfo(const std::string& folder, const std::vector<std::string>& files);
int64_t GetFolderSize(const std::string& path);
void CleanTempFolders();
int64_t CurrentCacheTime();

// A bundle gives its data folder back: a cache folder is released, any other deleted.
void ReleaseAssetBundleDataFolder(const char* folder, bool isCache);
