#pragma once
// The engine's legacy download: one counted object per request, made by the
// download factory (`WWW::Create` for a plain transfer, `WWWCached` for an
// asset bundle through the bundle cache). Transfers run on the URL transport's
// threads; everything else is for the main thread.
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AssetBundle;
class WWWBundleStream;

enum WWWKind : int32_t
{
    kWWWKindDownload = 1,
    kWWWKindCached = 2,
};

typedef std::map<std::string, std::string> WWWHeaderMap;

class WWW
{
public:
    // A plain download. postLength -1: no body, a GET; otherwise a POST of that many bytes.
    static WWW* Create(const std::string& url, const void* postData, int64_t postLength, const WWWHeaderMap& headers);

    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last destroys the download. With cancel the
    // transfer is stopped first, and both happen on a background worker.
    void Release(bool cancel = false);
    int32_t GetReferenceCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    const std::string& GetUrl() const { return m_Url; }
    virtual bool IsDone() = 0;
    // The error text; false when there is none.
    virtual bool GetError(std::string* text) const = 0;
    // A copy of the bytes received so far (all of them once done).
    virtual std::vector<uint8_t> CopyData() const = 0;
    virtual size_t GetSize() const = 0;
    // Up to `size` of the bytes received from `at` into `out`: the count copied (a reader of
    // a download still arriving takes each part once, not the whole again).
    virtual size_t ReadData(uint64_t at, void* out, size_t size) const;
    // The raw response-header text, one header per line.
    virtual std::string GetResponseHeaders() const = 0;
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() const = 0;
    // Cross-domain policy state; this platform has none to check.
    virtual int32_t GetSecurityPolicy() const { return 1; }
    virtual int32_t GetKind() const { return kWWWKindDownload; }
    virtual void Cancel() = 0;
    // Blocks until the download is complete.
    virtual void WaitUntilDone() = 0;
    // The bytes began as an asset-bundle archive: the stream holding the bundle (null otherwise).
    virtual WWWBundleStream* GetBundleStream() { return nullptr; }
    // A cached download's bundle (main thread; null while none).
    virtual AssetBundle* GetCachedAssetBundle() { return nullptr; }

    // False after a failure; a cached download also logs why.
    bool CheckDataUsable();

    // Advances every cached download once (the player loop's step).
    static void UpdateAll();
    static size_t GetLiveCount();

protected:
    explicit WWW(const std::string& url);
    virtual ~WWW();

    std::string m_Url;

private:
    std::atomic<int32_t> m_RefCount{1};
};

// The bundle of a finished download (waits for it): a cached download's own,
// else the one its bytes hold; null after a failure or for other data.
AssetBundle* GetAssetBundleFromDownload(WWW& www);
