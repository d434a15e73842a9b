/*
 * Supplies the bodies a request sends and collects the answers it gets. The raw upload handler is
 * read from a moving position. The byte-array handlers append each block to m_Data, which the
 * texture handler decodes when GetTexture is first called after completion. The asset-bundle
 * handler stores no bytes but feeds them to a load operation, in the order OnBeforeTransfer,
 * OnDataReceived, OnTransferComplete, with its m_Lock guarding the operation against an abort
 * between these steps.
 */
#include "Runtime/WebRequest/WebRequestHandlers.h"

#include <algorithm>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptHandles.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/WebRequest/WebRequestHelpers.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/BaseObject.h"

WebHandlerBase::~WebHandlerBase()
{
    if (m_ScriptHandle)
        OrvanEngine::ScriptHandleFree(m_ScriptHandle);
}

void WebHandlerBase::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last reference; acq_rel
    // makes the other holders' earlier writes visible before the delete.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

UploadHandlerRaw::UploadHandlerRaw(const void* data, size_t length)
{
    if (data && length)
        m_Payload.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
}

size_t UploadHandlerRaw::Read(void* destination, size_t elementSize, size_t elementCount)
{
    if (m_Payload.empty())
        return kReadFailed;
    const uint64_t position = m_Position.load(std::memory_order_relaxed);
    if (position >= m_Payload.size())
        return 0;
    const uint64_t left = m_Payload.size() - position;
    const uint64_t wanted = uint64_t(elementSize) * uint64_t(elementCount);
    // The result counts bytes, not elements: with a payload of 10, position 8 and a request for 4
    // elements of 1 byte, 2 bytes are copied and the next call returns 0.
    const size_t n = size_t(std::min(wanted, left));
    std::memcpy(destination, m_Payload.data() + position, n);
    m_Position.store(position + n, std::memory_order_relaxed);
    return n;
}

uint64_t UploadHandlerRaw::GetRemainingLength() const
{
    const uint64_t position = m_Position.load(std::memory_order_relaxed);
    return position >= m_Payload.size() ? 0 : m_Payload.size() - position;
}

float UploadHandlerRaw::GetProgress() const
{
    if (m_Payload.empty())
        return 1.0f;
    return float(double(m_Position.load(std::memory_order_relaxed)) / double(m_Payload.size()));
}

size_t DownloadHandlerBytes::OnDataReceived(const void* bytes, size_t length)
{
    if (length == 0)
        return 0;
    // At least doubles the array so that small blocks do not each reallocate: with capacity 100,
    // size 90 and a block of 20, 110 are needed and 200 are reserved.
    if (m_Data.capacity() < m_Data.size() + length)
        m_Data.reserve(std::max(m_Data.capacity() * 2, m_Data.size() + length));
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    m_Data.insert(m_Data.end(), p, p + length);
    m_Size.store(m_Data.size(), std::memory_order_relaxed);
    AddReceived(length);
    return length;
}

void DownloadHandlerBytes::OnContentLengthKnown(uint64_t expectedLength)
{
    // m_Capacity is the largest length announced so far, not the vector's capacity. The transport
    // announces again with each block, so repeats and 0 end here. An announced 200 MiB is recorded
    // in full, but only 64 MiB is reserved.
    if (expectedLength <= m_Capacity.load(std::memory_order_relaxed))
        return;
    m_Capacity.store(expectedLength, std::memory_order_relaxed);
    // Only so much is reserved ahead of the bytes; the rest grows as they come.
    m_Data.reserve(size_t(std::min(expectedLength, kMaxReserveAhead)));
}

size_t DownloadHandlerAudioClip::OnDataReceived(const void* bytes, size_t length)
{
    // The append may move the array, so it holds the lock ReadArrived copies under. The mutex is
    // not recursive: a thread between LockPartialData and UnlockPartialData must not call this or
    // ReadArrived.
    std::lock_guard<std::mutex> hold(m_PartialLock);
    return DownloadHandlerBytes::OnDataReceived(bytes, length);
}

void DownloadHandlerAudioClip::OnContentLengthKnown(uint64_t expectedLength)
{
    std::lock_guard<std::mutex> hold(m_PartialLock);
    DownloadHandlerBytes::OnContentLengthKnown(expectedLength);
}

size_t DownloadHandlerAudioClip::ReadArrived(uint64_t position, void* out, size_t size)
{
    std::lock_guard<std::mutex> hold(m_PartialLock);
    if (position >= m_Data.size() || !out)
        return 0;
    const size_t n = size_t(std::min<uint64_t>(size, m_Data.size() - position));
    std::memcpy(out, m_Data.data() + position, n);
    return n;
}

float DownloadHandlerBytes::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    // Without an announced length there is nothing to divide by, so progress stays 0 until the
    // handler is done; 150 bytes of an announced 100 are clamped to 1.
    const uint64_t capacity = m_Capacity.load(std::memory_order_relaxed);
    if (capacity == 0)
        return 0.0f;
    const double p = double(m_Size.load(std::memory_order_relaxed)) / double(capacity);
    return p > 1.0 ? 1.0f : float(p);
}

void DownloadHandlerTexture::OnTransferComplete()
{
    if (!m_Data.empty())
        MarkDone();
}

Texture2D* DownloadHandlerTexture::GetTexture()
{
    if (!IsDone())
        return nullptr;
    if (!m_Decoded)
    {
        // Set before the attempt, so bytes that fail to decode are not tried again and later calls
        // return null. Only the instance ID is kept, and the texture is looked up anew on each
        // call.
        m_Decoded = true;
        if (Texture2D* texture = CreateObjectFromCode<Texture2D>())
        {
            bool decoded = false;
            LoadImageIntoTexture(*texture, m_Data.data(), m_Data.size(), false, m_NonReadable, &decoded);
            if (decoded)
                m_TextureID = texture->GetInstanceID();
            else
                DestroyObject(texture);
        }
    }
    return m_TextureID ? dynamic_cast<Texture2D*>(FindObjectByInstanceID(m_TextureID)) : nullptr;
}

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(const std::string& url, uint32_t crc)
    : m_Operation(new AssetBundleLoadFromStreamAsyncOperation(url))
{
    m_Operation->SetConvertOnThread(true);
    m_Operation->SetExpectedCrc(crc);
}

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(const std::string& url, uint64_t versionHigh, uint64_t versionLow, uint32_t crc)
    : DownloadHandlerAssetBundle(url, crc)
{
    // A non-empty folder name is what makes OnBeforeTransfer look in the cache; the constructor
    // without a version leaves it empty.
    m_CacheFolder = Cache::GetFolderNameForUrl(url, ::Hash128(versionHigh, versionLow));
    m_Operation->SetCacheFolderName(m_CacheFolder);
}

DownloadHandlerAssetBundle::~DownloadHandlerAssetBundle() { ReleaseOperation(); }

void DownloadHandlerAssetBundle::ReleaseOperation()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Operation)
        return;
    // The operation carries two references, the handler's own and one meant for the preload queue.
    // Once m_Handed is set, the second is no longer the handler's to release.
    if (!m_Handed)
        m_Operation->Release();   // the completer's reference
    m_Operation->Release();
    m_Operation = nullptr;
}

// Call with m_Lock held and m_Operation set. The failed state makes OnDataReceived refuse the
// blocks that follow, so the load is not fed again.
void DownloadHandlerAssetBundle::Fail()
{
    ErrorString(("Error while downloading Asset Bundle: " + m_Operation->GetErrorMessage()).c_str());
    m_State.store(kStreamFailed, std::memory_order_release);
}

int32_t DownloadHandlerAssetBundle::OnBeforeTransfer()
{
    AssetBundleLoadFromStreamAsyncOperation* operation = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (!m_Operation || m_CacheFolder.empty())
        {
            m_State.store(kStreamStreaming, std::memory_order_release);
            return 0;
        }
        // The lookup reads the disk: it runs without the lock, which the main thread's
        // progress takes, on a reference of its own should the handler be let go meanwhile.
        operation = m_Operation;
        operation->Retain();
    }
    CachingManager* caching = GetCachingManager();
    const bool cached = caching && caching->IsReady() && operation->TryLoadFromCache();
    int32_t result = 0;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // ReleaseOperation may have run during the unlocked lookup; m_Operation is then null, a
        // cache hit is dropped and 0 is returned.
        if (m_Operation == operation)
        {
            if (cached)
            {
                m_State.store(kStreamFinished, std::memory_order_release);
                m_Handed = true;
                operation->QueueForIntegration();
                result = kWebErrorOKCached;
            }
            else
                m_State.store(kStreamStreaming, std::memory_order_release);
        }
    }
    operation->Release();
    return result;
}

size_t DownloadHandlerAssetBundle::OnDataReceived(const void* bytes, size_t length)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const int8_t state = m_State.load(std::memory_order_acquire);
    if (!m_Operation || state == kStreamFailed)
        return 0;
    // A block that comes outside streaming, such as after a cache hit, is reported as taken but
    // neither fed nor counted.
    if (state != kStreamStreaming)
        return length;
    if (!m_Operation->FeedData(bytes, length))
    {
        Fail();
        return 0;
    }
    AddReceived(length);
    return length;
}

void DownloadHandlerAssetBundle::OnTransferComplete()
{
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Operation || m_Handed)
        return;
    // A stream that has failed skips FinishData but is still queued below, as is one whose
    // FinishData fails here.
    if (m_State.load(std::memory_order_acquire) == kStreamStreaming)
    {
        if (!m_Operation->FinishData())
            Fail();
        else
            m_State.store(kStreamFinished, std::memory_order_release);
    }
    // The bundle is made on the main thread, by the preload queue.
    m_Handed = true;
    m_Operation->QueueForIntegration();
}

// Afterwards the handler reports progress 0 and not done, and blocks that still arrive are
// refused.
void DownloadHandlerAssetBundle::OnTransferAborted() { ReleaseOperation(); }

uint64_t DownloadHandlerAssetBundle::GetExpectedLength() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Operation ? m_Operation->GetExpectedSize() : 0;
}

float DownloadHandlerAssetBundle::GetProgress() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Operation ? m_Operation->GetProgress() : 0.0f;
}

bool DownloadHandlerAssetBundle::IsDone() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Operation && m_Operation->IsDone();
}

int32_t DownloadHandlerAssetBundle::GetAssetBundleInstanceID() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    // Asks the operation directly, because the handler's own IsDone would lock m_Lock a second
    // time on this thread.
    return m_Operation && m_Operation->IsDone() ? m_Operation->GetAssetBundleInstanceID() : 0;
}
