#pragma once
// Ties one download that carries an asset-bundle archive to the stream loader
// that decompresses it while the download runs. Live streams sit in one
// process-wide list that the player loop walks once per frame.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// What the asset-bundle loading side offers to a download stream.
class IAssetBundleStreamLoader
{
public:
    virtual ~IAssetBundleStreamLoader() = default;
    virtual void SetCachePath(const std::string& path) = 0;  // empty: no caching; before any data
    virtual const std::string& GetCachePath() const = 0;
    virtual void SetExpectedChecksum(uint32_t crc) = 0;
    virtual bool FeedChunk(const void* bytes, size_t count) = 0;  // false: refused, error text kept
    virtual bool FinishData() = 0;                                // false: bad archive or cache write
    virtual const std::string& GetError() const = 0;
    virtual uint64_t GetProcessedBytes() const = 0;
    virtual void SetPriority(int32_t priority) = 0;
    // Finishes the work on the calling thread; the loaded bundle's instance ID or 0.
    virtual int32_t FinishAndTakeAssetBundle() = 0;
    virtual void Release() = 0;
};

// Installed by the asset-bundle module.
struct WWWBundleStreamHooks
{
    IAssetBundleStreamLoader* (*createLoader)(const char* url) = nullptr;
    std::string (*cachedFilePath)(const char* url, uint64_t versionHigh, uint64_t versionLow) = nullptr;
};
void SetWWWBundleStreamHooks(const WWWBundleStreamHooks& hooks);

class WWWBundleStream
{
public:
    static WWWBundleStream* Create(const char* url, uint64_t versionHigh, uint64_t versionLow, uint32_t checksum, bool useCache);

    void Retain();
    void Release();
    void Feed(const void* bytes, size_t count, bool final);
    void SetPriority(int32_t priority);
    bool IsDone() const;
    bool IsCached() const { return m_Cached.load(std::memory_order_acquire); }
    bool IsFailed() const { return m_Failed.load(std::memory_order_acquire); }
    uint64_t Progress() const;
    const std::string& GetError() const { return m_Error; }
    void CompleteIfReady();
    void WaitForData();
    int32_t TakeAssetBundle();

    // Once per frame on the main thread.
    static void UpdateAllStreams();
    static size_t GetLiveStreamCount();

private:
    WWWBundleStream() = default;
    ~WWWBundleStream();
    void CompleteIfReadyLocked();
    void Unlink();

    friend struct WWWBundleStreamList;
    WWWBundleStream* m_Previous = nullptr;
    WWWBundleStream* m_Next = nullptr;
    int32_t m_RefCount = 0;
    std::atomic<bool> m_Completed{false};
    std::atomic<bool> m_AllDataReceived{false};
    std::atomic<bool> m_Failed{false};
    std::atomic<bool> m_Cached{false};
    std::string m_Error;
    IAssetBundleStreamLoader* m_Loader = nullptr;
    int32_t m_Bundle = 0;
};
