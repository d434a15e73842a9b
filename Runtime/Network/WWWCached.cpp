/*
 * Drives a cached bundle download as a state machine: wait for the cache, look in it, download on
 * a miss, finish. Update performs one step without blocking and is reached from the constructor,
 * IsDone and the player loop. Every ending, whether a hit, a loaded download, a failure or a
 * cancel, passes through Finish, which also takes the object off the live list.
 */
#include "Runtime/Network/WWWCached.h"

#include "Runtime/Core/Files/WWWBundleStream.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Network/iPhoneWWW.h"

WWWCached::WWWCached(const std::string& url, const Hash128& hash, uint32_t crc) : WWW(url), m_Hash(hash), m_Crc(crc)
{
    // Linked before the first step, because that step may already call Finish, which unlinks.
    LinkCachedDownload(this);
    Update();
}

WWWCached::~WWWCached()
{
    // Does nothing if Finish has already unlinked it; a download dropped midway is still listed,
    // and the list would otherwise keep a dangling pointer.
    UnlinkCachedDownload(this);
    if (m_CacheOperation)
        m_CacheOperation->Release();
    // The cancelling release can hand the stop to a background worker, so this thread need not
    // wait for the transfer.
    if (m_Download)
        m_Download->Release(true);
    if (m_Stream)
        m_Stream->Release();
}

// A null error means success. Once the state is kFinished, later Update calls change nothing, so
// the result stays fixed.
void WWWCached::Finish(const std::string* error)
{
    if (error)
    {
        m_HasError = true;
        m_Error = *error;
    }
    m_State = kFinished;
    UnlinkCachedDownload(this);
}

void WWWCached::StartDownload()
{
    // The stream re-packs the bundle into the cache folder of (URL, hash) as it arrives.
    m_Stream = WWWBundleStream::Create(m_Url.c_str(), m_Hash.hashData.u64[0], m_Hash.hashData.u64[1], m_Crc, true);
    // This reference is the one the destructor releases; it keeps the stream usable here for
    // taking the bundle after the transfer ends.
    m_Stream->Retain();
    m_Download = new iPhoneWWW(m_Url, nullptr, -1, WWWHeaderMap(), m_Stream);
    m_State = kDownloading;
}

void WWWCached::Update()
{
    // A step that leads back here through IsDone must not run the state machine again while it is
    // halfway through a state.
    if (m_InUpdate)
        return;
    m_InUpdate = true;
    switch (m_State)
    {
        case kWaitingForCache:
        {
            CachingManager* caching = GetCachingManager();
            if (!caching || !caching->IsReady())
                break;
            m_CacheOperation = new AssetBundleLoadFromCacheAsyncOperation(m_Url, m_Hash);
            m_CacheOperation->SetExpectedCrc(m_Crc);
            m_CacheOperation->Start();
            m_State = kLookingInCache;
            break;
        }
        case kLookingInCache:
        {
            // Both conditions must hold before the result is read; until then the state is
            // unchanged and the next Update asks again.
            if (!m_CacheOperation->IsDone() || m_CacheOperation->GetStatus() != PreloadManagerOperation::kComplete)
                break;
            const int32_t code = m_CacheOperation->GetErrorCode();
            if (m_CacheOperation->GetAssetBundleInstanceID() != 0)
            {
                m_Bundle = m_CacheOperation->GetAssetBundleInstanceID();
                m_FromCache = true;
                // The operation is kept after a hit and released by the destructor.
                Finish(nullptr);
            }
            else if (code == kAssetBundleLoadIncompatibleBuild || code == kAssetBundleLoadDuplicateFiles)
            {
                // These two errors end the request instead of falling through to a download.
                const std::string message = m_CacheOperation->GetErrorMessage();
                Finish(&message);
            }
            else
            {
                // A miss (or a copy that did not load): fetch it.
                m_CacheOperation->Release();
                m_CacheOperation = nullptr;
                StartDownload();
            }
            break;
        }
        case kDownloading:
        {
            if (!m_Download->IsDone())
                break;
            std::string error;
            if (m_Download->GetError(&error))
            {
                Finish(&error);
                break;
            }
            // Completing the stream comes before the failure check, so that an error raised while
            // completing is reported too.
            m_Stream->CompleteIfReady();
            if (m_Stream->IsFailed())
            {
                error = m_Stream->GetError();
                Finish(&error);
                break;
            }
            m_Bundle = m_Stream->TakeAssetBundle();
            if (m_Bundle == 0)
            {
                error = m_Stream->GetError().empty() ? "The downloaded data is not an asset bundle that can be loaded." : m_Stream->GetError();
                Finish(&error);
                break;
            }
            Finish(nullptr);
            break;
        }
        case kFinished:
            break;
    }
    m_InUpdate = false;
}

bool WWWCached::IsDone()
{
    Update();
    return m_State == kFinished;
}

bool WWWCached::GetError(std::string* text) const
{
    if (m_HasError && text)
        *text = m_Error;
    return m_HasError;
}

std::string WWWCached::GetResponseHeaders() const
{
    return m_Download ? m_Download->GetResponseHeaders() : std::string();
}

float WWWCached::GetProgress()
{
    switch (m_State)
    {
        case kFinished: return 1.0f;
        // Scaled so that a full transfer shows 0.99; 1.0 is kept for kFinished, after the bundle
        // has been taken from the stream.
        case kDownloading: return m_Download->GetProgress() * 0.99f;
        default: return 0.0f;
    }
}

float WWWCached::GetUploadProgress() const
{
    return 1.0f;
}

void WWWCached::Cancel()
{
    // A finished download keeps its bundle or error; cancelling late must not overwrite it.
    if (m_State == kFinished)
        return;
    if (m_Download)
        m_Download->Cancel();
    if (m_CacheOperation)
        m_CacheOperation->SetError(kAssetBundleLoadCancelled);
    const std::string cancelled = "cancelled";
    Finish(&cancelled);
}

void WWWCached::WaitUntilDone()
{
    while (!IsDone())
    {
        // The cache look-up completes through the preload queue, which this thread integrates.
        if (m_State == kDownloading)
            m_Download->WaitUntilDone();
        else
        {
            GetPreloadManager().IntegrateOnMainThread();
            // Asked again after integrating, so that a look-up that has just completed moves on
            // without a needless sleep.
            if (!IsDone())
                Thread::Sleep(0.05);
        }
    }
}

AssetBundle* WWWCached::GetCachedAssetBundle()
{
    // Only the instance ID is stored, so the object is looked up, or loaded, on each call and its
    // type checked before the cast.
    Object* o = m_Bundle ? FindObjectOrLoad(m_Bundle) : nullptr;
    return o && o->Is<AssetBundle>() ? static_cast<AssetBundle*>(o) : nullptr;
}
