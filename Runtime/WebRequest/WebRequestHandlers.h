#pragma once
// The body sources and response consumers of a web request. Both families are
// counted (the creator holds the first reference, each request that uses one
// adds its own) and remember their script object through a strong handle.
//
// Threads: OnDataReceived and OnContentLengthKnown run on the URL transport's
// thread; OnBeforeTransfer, OnTransferComplete, Read and Rewind on the request's
// worker; the script getters are for finished requests, on the main thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class Texture2D;
class AssetBundleLoadFromStreamAsyncOperation;

class WebHandlerBase
{
public:
    WebHandlerBase() = default;
    WebHandlerBase(const WebHandlerBase&) = delete;
    WebHandlerBase& operator=(const WebHandlerBase&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    // The last reference destroys the handler.
    void Release();
    int32_t GetReferenceCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // The strong handle on the script object (0: none).
    uint32_t GetScriptHandle() const { return m_ScriptHandle; }
    void SetScriptHandle(uint32_t handle) { m_ScriptHandle = handle; }

protected:
    virtual ~WebHandlerBase();

private:
    std::atomic<int32_t> m_RefCount{1};
    uint32_t m_ScriptHandle = 0;
};

class UploadHandler : public WebHandlerBase
{
public:
    // What Read returns for a handler without payload (read by the transport as a failure).
    static constexpr size_t kReadFailed = 4294967295u;

    virtual void Rewind() = 0;
    virtual size_t Read(void* destination, size_t elementSize, size_t elementCount) = 0;
    virtual uint64_t GetRemainingLength() const = 0;
    virtual const void* GetDataPointer() const = 0;
    virtual uint64_t GetBytesRead() const = 0;
    virtual float GetProgress() const = 0;
    virtual void OnBytesSent(uint64_t) {}

    const std::string& GetContentType() const { return m_ContentType; }
    void SetContentType(const std::string& type) { m_ContentType = type; }

private:
    std::string m_ContentType;
};

class UploadHandlerRaw : public UploadHandler
{
public:
    // The bytes are copied; null data or length 0 makes a handler without payload.
    UploadHandlerRaw(const void* data, size_t length);

    void Rewind() override { m_Position.store(0, std::memory_order_relaxed); }
    size_t Read(void* destination, size_t elementSize, size_t elementCount) override;
    uint64_t GetRemainingLength() const override;
    const void* GetDataPointer() const override { return m_Payload.empty() ? nullptr : m_Payload.data(); }
    uint64_t GetBytesRead() const override { return m_Position.load(std::memory_order_relaxed); }
    float GetProgress() const override;

private:
    std::vector<uint8_t> m_Payload;
    std::atomic<uint64_t> m_Position{0};
};

class DownloadHandler : public WebHandlerBase
{
public:
    virtual size_t OnDataReceived(const void* bytes, size_t length) = 0;
    virtual void OnContentLengthKnown(uint64_t expectedLength) = 0;
    virtual void OnTransferComplete() = 0;
    virtual const void* GetDataPointer() const = 0;
    virtual uint64_t GetExpectedLength() const = 0;
    virtual uint64_t GetDataLength() const = 0;
    virtual float GetProgress() const = 0;
    // A web error code: 1 when the handler is satisfied without a transfer.
    virtual int32_t OnBeforeTransfer() { return 0; }
    virtual void OnTransferAborted() {}
    virtual bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    virtual bool IsBusy() const { return false; }

    uint64_t GetReceivedBytes() const { return m_Received.load(std::memory_order_relaxed); }

protected:
    void MarkDone() { m_Done.store(true, std::memory_order_release); }
    void AddReceived(uint64_t n) { m_Received.fetch_add(n, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_Done{false};
    std::atomic<uint64_t> m_Received{0};
};

// Keeps the bytes in one growable array.
class DownloadHandlerBytes : public DownloadHandler
{
public:
    size_t OnDataReceived(const void* bytes, size_t length) override;
    void OnContentLengthKnown(uint64_t expectedLength) override;
    const void* GetDataPointer() const override { return m_Data.empty() ? nullptr : m_Data.data(); }
    uint64_t GetExpectedLength() const override { return m_Capacity.load(std::memory_order_relaxed); }
    uint64_t GetDataLength() const override { return m_Size.load(std::memory_order_relaxed); }
    float GetProgress() const override;

    // Largest reservation an announced length may make at once: a server's claim
    // is not memory the engine hands out before the bytes are there.
    static constexpr uint64_t kMaxReserveAhead = 64u << 20;

protected:
    std::vector<uint8_t> m_Data;
    std::atomic<uint64_t> m_Size{0};
    std::atomic<uint64_t> m_Capacity{0};
};

class DownloadHandlerBuffer : public DownloadHandlerBytes
{
public:
    void OnTransferComplete() override { MarkDone(); }
};

// Its bytes may be read while they still arrive (a clip that plays as it streams):
// the growth on the transport thread and those reads take one lock.
class DownloadHandlerAudioClip final : public DownloadHandlerBytes
{
public:
    DownloadHandlerAudioClip(const std::string& url, int32_t audioType) : m_Url(url), m_AudioType(audioType) {}
    size_t OnDataReceived(const void* bytes, size_t length) override;
    void OnContentLengthKnown(uint64_t expectedLength) override;
    void OnTransferComplete() override { MarkDone(); }
    const std::string& GetUrl() const { return m_Url; }
    int32_t GetAudioType() const { return m_AudioType; }

    // Copies up to `size` bytes from `position` of what arrived; the count copied.
    size_t ReadArrived(uint64_t position, void* out, size_t size);
    void LockPartialData() { m_PartialLock.lock(); }
    void UnlockPartialData() { m_PartialLock.unlock(); }

    // Main thread: play while the bytes arrive, keep a finished download compressed,
    // and the clip made from the handler (instance ID, 0 while none).
    bool GetStreamAudio() const { return m_StreamAudio; }
    void SetStreamAudio(bool stream) { m_StreamAudio = stream; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    int32_t GetClipID() const { return m_ClipID; }
    void SetClipID(int32_t id) { m_ClipID = id; }
    bool GetClipTried() const { return m_ClipTried; }
    void SetClipTried() { m_ClipTried = true; }

private:
    std::string m_Url;
    int32_t m_AudioType;
    std::mutex m_PartialLock;
    bool m_StreamAudio = false;
    bool m_Compressed = false;
    int32_t m_ClipID = 0;
    bool m_ClipTried = false;
};

// Streams the bytes into an asset-bundle load as they arrive. With a version hash the
// bundle is written into the bundle cache, and a later request for the same URL and
// hash is satisfied from there without a transfer (1). A bundle the loader refuses is
// logged once per failure point; the request itself still ends normally.
class DownloadHandlerAssetBundle final : public DownloadHandler
{
public:
    enum StreamState : int8_t
    {
        kStreamFailed = -1,
        kStreamWaiting = 0,
        kStreamStreaming = 1,
        kStreamFinished = 2,
    };
    DownloadHandlerAssetBundle(const std::string& url, uint32_t crc);
    DownloadHandlerAssetBundle(const std::string& url, uint64_t versionHigh, uint64_t versionLow, uint32_t crc);

    int32_t OnBeforeTransfer() override;
    size_t OnDataReceived(const void* bytes, size_t length) override;
    void OnContentLengthKnown(uint64_t) override {}
    void OnTransferComplete() override;
    void OnTransferAborted() override;
    const void* GetDataPointer() const override { return nullptr; }
    uint64_t GetExpectedLength() const override;
    uint64_t GetDataLength() const override { return GetExpectedLength(); }
    float GetProgress() const override;
    bool IsDone() const override;

    int8_t GetStreamState() const { return m_State.load(std::memory_order_acquire); }
    // The cache folder a hashed handler writes to and reads from (empty: none).
    const std::string& GetCacheFolderName() const { return m_CacheFolder; }
    // Main thread, once done: the loaded bundle's instance ID, 0 when none loaded.
    int32_t GetAssetBundleInstanceID() const;

protected:
    ~DownloadHandlerAssetBundle() override;

private:
    void ReleaseOperation();
    void Fail();

    mutable std::mutex m_Lock;
    AssetBundleLoadFromStreamAsyncOperation* m_Operation = nullptr;
    bool m_Handed = false;   // the completer's reference went to the preload queue
    std::string m_CacheFolder;
    std::atomic<int8_t> m_State{kStreamWaiting};
};

// The bytes are decoded into a texture on the main thread, the first time it is
// asked for: engine objects are made on the main thread only.
class DownloadHandlerTexture final : public DownloadHandlerBytes
{
public:
    explicit DownloadHandlerTexture(bool nonReadable) : m_NonReadable(nonReadable) {}
    // Without bytes the handler stays not done.
    void OnTransferComplete() override;
    // Main thread: the decoded texture, null while not done or when the bytes are no image.
    Texture2D* GetTexture();
    bool IsNonReadable() const { return m_NonReadable; }

private:
    bool m_NonReadable;
    bool m_Decoded = false;
    int32_t m_TextureID = 0;   // instance ID, 0 while none
};
