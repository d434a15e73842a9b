#pragma once
// The platform download behind a plain WWW: one transfer over the URL
// transport. The transport's callbacks arrive on its thread; the state they
// fill is guarded by one mutex, and the done mark is published last.
#include <mutex>

#include "Runtime/Network/WWW.h"
#include "Runtime/WebRequest/TransportiPhone.h"

namespace pal
{
class OrvanWWWConnectionDelegate;
}

class iPhoneWWW : public WWW, private WebTransportClient
{
public:
    // A stream, when given, gets every received byte instead of the buffer
    // (a cached download keeps no bytes of its own).
    iPhoneWWW(const std::string& url, const void* postData, int64_t postLength, const WWWHeaderMap& headers, WWWBundleStream* stream = nullptr);

    bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
    bool GetError(std::string* text) const override;
    std::vector<uint8_t> CopyData() const override;
    size_t GetSize() const override;
    size_t ReadData(uint64_t at, void* out, size_t size) const override;
    std::string GetResponseHeaders() const override;
    float GetProgress() override;
    float GetUploadProgress() const override;
    void Cancel() override;
    void WaitUntilDone() override;
    WWWBundleStream* GetBundleStream() override;

    int64_t GetStatusCode() const;
    // What the request sent (for the tests).
    const WWWHeaderMap& GetRequestHeaders() const { return m_RequestHeaders; }


protected:
    ~iPhoneWWW() override;

private:
    // The connection's callbacks, on its thread (one set for requests and downloads).
    void OnResponse(int64_t status, uint64_t expectedLength, const char* headerText) override;
    void OnError(int64_t code, const char* message) override;
    void OnData(const void* bytes, size_t length, uint64_t expectedLength) override;
    void OnFinished() override;
    void OnBodySent(uint64_t written, uint64_t total) override;
    void SetErrorLocked(const std::string& text);
    void EndStream();

    pal::OrvanWWWConnectionDelegate* m_Connection = nullptr;
    WWWHeaderMap m_RequestHeaders;
    mutable std::mutex m_Mutex;
    std::vector<uint8_t> m_Data;
    uint64_t m_Received = 0;
    uint64_t m_FirstDelivery = 0;   // bytes of the first body delivery
    uint64_t m_Expected = 0;
    uint64_t m_UploadWritten = 0;
    uint64_t m_UploadTotal = 0;
    int64_t m_Status = 0;
    std::string m_ResponseHeaders;
    std::string m_Error;
    bool m_HasError = false;
    bool m_Uploads = false;
    bool m_StreamEnded = false;
    std::atomic<bool> m_Done{false};
    // The cached download's stream (fed as bytes arrive), or the one made on demand from the bytes.
    WWWBundleStream* m_Stream = nullptr;
    bool m_FeedsStream = false;
    bool m_StreamChecked = false;
};
