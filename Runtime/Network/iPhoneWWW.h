#pragma once
// The platform download behind a plain WWW: one transfer over the transport record
// web requests use (one set of connection callbacks serves both), with an upload
// handler holding the post data and a download buffer the transport completes
// itself. The platform follows redirects. The buffer's bytes may be read while they
// still arrive (a clip that plays as it streams): its growth and those reads take
// its lock.
#include <atomic>
#include <mutex>

#include "Runtime/Network/WWW.h"
#include "Runtime/WebRequest/TransportiPhone.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"
#include "Runtime/WebRequest/WebRequestHelpers.h"

class iPhoneWWW;

// The post data; the bytes sent so far are the download's upload progress.
class iPhoneWWWUploadHandler final : public UploadHandlerRaw
{
public:
    iPhoneWWWUploadHandler(iPhoneWWW& owner, const void* data, size_t length);
    void OnBytesSent(uint64_t total) override;

private:
    iPhoneWWW& m_Owner;
    uint64_t m_Length;
};

// The received bytes, or (a cached download) the stream they are fed to instead.
class iPhoneWWWDownloadBuffer final : public DownloadHandlerBuffer
{
public:
    explicit iPhoneWWWDownloadBuffer(iPhoneWWW& owner) : m_Owner(owner) {}
    size_t OnDataReceived(const void* bytes, size_t length) override;
    void OnContentLengthKnown(uint64_t expectedLength) override;
    void OnTransferComplete() override;
    void OnTransferAborted() override;
    uint64_t GetExpectedLength() const override { return m_Expected.load(std::memory_order_relaxed); }

    // A transfer that stopped without its end (cancelled, or its connection gone).
    void Finish();
    std::vector<uint8_t> Copy() const;
    size_t Read(uint64_t at, void* out, size_t size) const;
    size_t Size() const;
    // Bytes of the first body delivery: the archive signature is looked for there only.
    uint64_t GetFirstDelivery() const;

private:
    iPhoneWWW& m_Owner;
    mutable std::mutex m_Lock;
    std::atomic<uint64_t> m_Expected{0};
    uint64_t m_FirstDelivery = 0;
};

class iPhoneWWW : public WWW
{
public:
    // A stream, when given, gets every received byte instead of the buffer
    // (a cached download keeps no bytes of its own).
    iPhoneWWW(const std::string& url, const void* postData, int64_t postLength, const WWWHeaderMap& headers, WWWBundleStream* stream = nullptr);

    bool IsDone() override { return m_Download->IsDone(); }
    bool GetError(std::string* text) const override;
    std::vector<uint8_t> CopyData() const override { return m_Download->Copy(); }
    size_t GetSize() const override { return m_Download->Size(); }
    size_t ReadData(uint64_t at, void* out, size_t size) const override { return m_Download->Read(at, out, size); }
    std::string GetResponseHeaders() const override;
    float GetProgress() override;
    float GetUploadProgress() const override;
    void Cancel() override;
    void WaitUntilDone() override;
    WWWBundleStream* GetBundleStream() override;

    int64_t GetStatusCode() const { return m_Transport.GetStatusCode(); }
    // What the request sent (for the tests).
    const WWWHeaderMap& GetRequestHeaders() const { return m_RequestHeaders; }

protected:
    ~iPhoneWWW() override;

private:
    friend class iPhoneWWWUploadHandler;
    friend class iPhoneWWWDownloadBuffer;
    // The buffer's calls, on the connection's thread.
    void FeedStream(const void* bytes, size_t length);
    void EndStream();

    iPhoneWWWUploadHandler* m_Upload = nullptr;
    iPhoneWWWDownloadBuffer* m_Download = nullptr;
    WebResponseRecord m_Response;
    TransportiPhone m_Transport;
    HeaderHelper m_Headers;
    WWWHeaderMap m_RequestHeaders;
    bool m_Uploads = false;
    std::atomic<double> m_UploadProgress{0.0};
    std::atomic<bool> m_DataReceived{false};
    std::mutex m_StreamMutex;
    bool m_StreamEnded = false;
    // The cached download's stream (fed as bytes arrive), or the one made on demand from the bytes.
    WWWBundleStream* m_Stream = nullptr;
    bool m_FeedsStream = false;
    bool m_StreamChecked = false;
};
