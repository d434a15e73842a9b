#pragma once
// The transport of web requests and downloads: one HTTP transaction at a time
// over the URL connections of the platform layer. The connection's callbacks
// come on its own thread with the record as their user data; the record binds
// the handlers and the response record they fill.
//
// Locks: m_Lock guards the bound pointers and the response record the callbacks
// fill (readers on other threads take it too); m_ConnectionLock guards the
// connection handle against an abort from another thread. A callback never takes
// m_ConnectionLock, so an abort may wait for a running callback while holding it.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "Runtime/WebRequest/WebRequestHelpers.h"

namespace pal
{
class OrvanWWWConnectionDelegate;
}
class UploadHandler;
class DownloadHandler;

// What the URL connection's callbacks reach: every transport user (a request's
// record, a legacy download) derives from it, so one set of callbacks serves all.
class WebTransportClient
{
public:
    virtual void OnResponse(int64_t status, uint64_t expectedLength, const char* headerText) = 0;
    virtual void OnError(int64_t code, const char* message) = 0;
    virtual void OnData(const void* bytes, size_t length, uint64_t expectedLength) = 0;
    virtual void OnFinished() = 0;
    virtual void OnBodySent(uint64_t written, uint64_t total) = 0;

    // Installs the process's one set of connection callbacks (once).
    static void InstallCallbacks();
    // The user data a connection of this client is made with.
    void* AsUserData() { return this; }

protected:
    ~WebTransportClient() = default;
};

class TransportiPhone final : public WebTransportClient
{
public:
    TransportiPhone();
    ~TransportiPhone();
    TransportiPhone(const TransportiPhone&) = delete;
    TransportiPhone& operator=(const TransportiPhone&) = delete;

    // Method: 0 GET, 1 POST, 2 PUT, 3 HEAD, 4 the custom text, else "unknown".
    // Completion mode -1: the transport completes the download handler itself.
    // With manual redirects it returns once this hop's response is known.
    int32_t Send(const std::string& url, int64_t completionMode, int32_t method, const std::string& customMethod, bool chunked,
                 bool useHttpContinue, const HeaderHelper* headers, UploadHandler* body, DownloadHandler* download,
                 WebResponseRecord* response, bool manualRedirect);
    int32_t WaitForCompletion();
    void Wait();
    bool IsFinished();
    int64_t GetStatusCode() const;
    int32_t GetErrorCode() const { return m_ErrorCode.load(std::memory_order_acquire); }
    // The most of an answer's body a transfer takes: beyond it the connection stops as the
    // bytes come and the request fails. 0: the connection's own limit. Never above that one.
    void SetMaximumBodyLength(uint64_t bytes) { m_BodyLimit.store(bytes, std::memory_order_relaxed); }
    uint64_t GetMaximumBodyLength() const { return m_BodyLimit.load(std::memory_order_relaxed); }
    // A limit that may pass the connection's own: a body streamed on to disk (a cached
    // bundle) is not held in memory.
    void SetStreamedBodyLimit(uint64_t bytes)
    {
        m_BodyLimitRaises.store(true, std::memory_order_relaxed);
        m_BodyLimit.store(bytes, std::memory_order_relaxed);
    }
    std::string GetErrorText() const;
    bool IsAborted() const { return m_Aborted.load(std::memory_order_acquire); }

    // Cancels a live connection, marks the record aborted (17), tells the download handler.
    void Abort();
    // Cancels a live connection and wakes waiters; flags, codes and handlers stay.
    void Cancel();
    void ReleaseConnection();

    // The lock readers of the bound response record take (the callbacks fill it).
    std::mutex& GetLock() const { return m_Lock; }

    static const char* MethodText(int32_t method, const std::string& customMethod);

    void OnResponse(int64_t status, uint64_t expectedLength, const char* headerText) override;
    void OnError(int64_t code, const char* message) override;
    void OnData(const void* bytes, size_t length, uint64_t expectedLength) override;
    void OnFinished() override;
    void OnBodySent(uint64_t written, uint64_t total) override;

private:
    mutable std::mutex m_Lock;
    UploadHandler* m_UploadHandler = nullptr;
    DownloadHandler* m_DownloadHandler = nullptr;
    WebResponseRecord* m_Response = nullptr;
    std::string m_ErrorText;
    std::mutex m_ConnectionLock;
    pal::OrvanWWWConnectionDelegate* m_Connection = nullptr;
    std::atomic<bool> m_Aborted{false};
    bool m_CompleteHandler = false;
    std::atomic<int32_t> m_ErrorCode{0};
    std::atomic<uint64_t> m_BodyLimit{0};
    std::atomic<bool> m_BodyLimitRaises{false};
};
