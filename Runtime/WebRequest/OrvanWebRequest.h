#pragma once
// One HTTP transaction: configured on the main thread while modifiable, begun
// once, carried out as one job on the module's queue "OrvanWebRequestJobs"
// (16 workers, made when engine graphics initialisation ends), which hands each
// hop to the transport and follows redirects itself. The final state is stored
// last (release); getters read it first (acquire).
//
// References: the creator's (a script object), the transfer job's, and the
// async operation's while one exists. The last Release aborts and destroys.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Loading/Preload/AsyncOperation.h"
#include "Runtime/WebRequest/TransportiPhone.h"
#include "Runtime/WebRequest/WebRequestHelpers.h"

class UploadHandler;
class DownloadHandler;
class JobQueue;
class OrvanWebRequestAsyncOperation;

enum OrvanWebRequestMethod : int32_t
{
    kWebRequestGet = 0,
    kWebRequestPost = 1,
    kWebRequestPut = 2,
    kWebRequestHead = 3,
    kWebRequestCustom = 4,
};

class OrvanWebRequest
{
public:
    enum State : int32_t
    {
        kStateCreated = 1,
        kStateTransmitting = 2,
        kStateDone = 3,
        kStateFailed = 4,
    };

    // Null (with the error logged) before the module is initialised.
    static OrvanWebRequest* Create();

    OrvanWebRequest(const OrvanWebRequest&) = delete;
    OrvanWebRequest& operator=(const OrvanWebRequest&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    void Release();

    // 35 once begun; otherwise schedules the transfer and answers 0.
    int32_t Begin();
    // 31 once begun.
    int32_t SetUploadHandler(UploadHandler* handler);
    int32_t SetDownloadHandler(DownloadHandler* handler);
    UploadHandler* GetUploadHandler() const { return m_UploadHandler; }
    DownloadHandler* GetDownloadHandler() const { return m_DownloadHandler; }

    int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    bool IsModifiable() const { return GetState() == kStateCreated; }
    bool IsDone() const { return GetState() >= kStateDone; }
    int32_t GetErrorCode() const { return m_ErrorCode.load(std::memory_order_relaxed); }

    // The transfer replaces URL and method when it follows a redirect: both are
    // read and written under the transport's lock.
    std::string GetUrl() const;
    void SetUrl(const std::string& url);
    int32_t GetMethod() const;
    // Stored unchecked: any value but 0 to 4 goes out as "unknown".
    void SetMethod(int32_t method);
    const std::string& GetCustomMethod() const { return m_CustomMethod; }
    void SetCustomMethod(const std::string& method)
    {
        m_CustomMethod = method;
        m_Method = kWebRequestCustom;
    }
    bool GetChunkedTransfer() const { return m_Chunked; }
    void SetChunkedTransfer(bool chunked) { m_Chunked = chunked; }
    bool GetUseHttpContinue() const { return m_UseHttpContinue; }
    void SetUseHttpContinue(bool use) { m_UseHttpContinue = use; }
    RedirectHelper& GetRedirects() { return m_Redirects; }
    const RedirectHelper& GetRedirects() const { return m_Redirects; }
    // The job adds its own headers when it starts: read them this way while it may run.
    bool GetRequestHeader(const std::string& name, std::string* value) const;
    HeaderHelper& GetRequestHeaders() { return m_RequestHeaders; }
    const HeaderHelper& GetRequestHeaders() const { return m_RequestHeaders; }
    TransportiPhone& GetTransport() { return m_Transport; }

    // The latest response record, read under the transport's lock (a connection
    // thread fills it while the request runs).
    size_t GetResponseCount() const;
    int64_t GetLatestStatusCode() const;   // 0 without a response
    bool GetResponseHeader(const std::string& name, std::string* value) const;
    std::vector<std::string> GetResponseHeaderKeys() const;

    // The script side's operation; the request holds one reference to it until completion is scheduled.
    void SetAsyncOperation(OrvanWebRequestAsyncOperation* operation);

    static size_t GetLiveCount();

private:
    OrvanWebRequest();
    ~OrvanWebRequest();
    static void WebRequestJob(void* userData);
    void Transfer();
    int32_t Prepare();
    int32_t Transmit();
    int32_t ProcessResponse();
    void Finish();
    void Fail(int32_t code);

    std::atomic<int32_t> m_RefCount{1};
    TransportiPhone m_Transport;
    RedirectHelper m_Redirects;
    HeaderHelper m_RequestHeaders;
    std::vector<std::unique_ptr<WebResponseRecord>> m_Responses;
    DownloadHandler* m_DownloadHandler = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    std::string m_Url;
    int32_t m_Method = kWebRequestGet;
    std::string m_CustomMethod;
    std::atomic<int32_t> m_ErrorCode{0};
    std::atomic<int32_t> m_State{kStateCreated};
    OrvanWebRequestAsyncOperation* m_AsyncOperation = nullptr;
    bool m_Chunked = true;
    bool m_UseHttpContinue = true;
    JobFence m_Fence;
};

class OrvanWebRequestAsyncOperation final : public AsyncOperation
{
public:
    explicit OrvanWebRequestAsyncOperation(OrvanWebRequest* request) : m_Request(request) { request->Retain(); }
    bool IsDone() const override { return m_Request->IsDone(); }
    float GetProgress() const override;
    OrvanWebRequest* GetRequest() const { return m_Request; }

protected:
    ~OrvanWebRequestAsyncOperation() override { m_Request->Release(); }

private:
    OrvanWebRequest* m_Request;
};

// Module life: Initialize registers the queue's creation at the end of engine
// graphics initialisation; Cleanup aborts running requests and stops the queue.
void InitializeWebRequestModule();
void CleanupWebRequestModule();
bool IsWebRequestModuleInitialized();
void CreateWebRequestJobQueue();
JobQueue* GetWebRequestJobQueue();
inline constexpr int kWebRequestWorkerCount = 16;
