#pragma once
// A cached asset-bundle download: first a look in the bundle cache for the URL
// and version hash; on a miss the bundle is downloaded, re-packed into the
// cache on its way in and loaded. Main thread only; advanced once a frame by
// WWW::UpdateAll and whenever it is asked whether it is done.
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Objects/BaseObject.h"

class AssetBundleLoadFromCacheAsyncOperation;
class iPhoneWWW;

class WWWCached : public WWW
{
public:
    WWWCached(const std::string& url, const Hash128& hash, uint32_t crc);

    bool IsDone() override;
    bool GetError(std::string* text) const override;
    std::vector<uint8_t> CopyData() const override { return {}; }
    size_t GetSize() const override { return 0; }
    size_t ReadData(uint64_t, void*, size_t) const override { return 0; }
    std::string GetResponseHeaders() const override;
    float GetProgress() override;
    float GetUploadProgress() const override;
    int32_t GetKind() const override { return kWWWKindCached; }
    void Cancel() override;
    void WaitUntilDone() override;
    AssetBundle* GetCachedAssetBundle() override;

    void Update();
    // The bundle came from the cache without a transfer.
    bool WasLoadedFromCache() const { return m_FromCache; }

private:
    ~WWWCached() override;
    void Finish(const std::string* error);
    void StartDownload();

    enum State { kWaitingForCache, kLookingInCache, kDownloading, kFinished };
    State m_State = kWaitingForCache;
    Hash128 m_Hash;
    uint32_t m_Crc = 0;
    AssetBundleLoadFromCacheAsyncOperation* m_CacheOperation = nullptr;
    iPhoneWWW* m_Download = nullptr;
    WWWBundleStream* m_Stream = nullptr;
    InstanceID m_Bundle = 0;
    std::string m_Error;
    bool m_HasError = false;
    bool m_FromCache = false;
    bool m_InUpdate = false;
    WWWCached* m_PrevLive = nullptr;
    WWWCached* m_NextLive = nullptr;
    friend class WWW;
    friend void LinkCachedDownload(WWWCached*);
    friend void UnlinkCachedDownload(WWWCached*);
};

void LinkCachedDownload(WWWCached* download);
void UnlinkCachedDownload(WWWCached* download);
