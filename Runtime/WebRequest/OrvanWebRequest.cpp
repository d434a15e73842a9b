/*
 * Runs each web request as a job on a queue owned by the module, following redirects until a final
 * response or an error. Begin schedules WebRequestJob, which calls Prepare once, then Transmit and
 * ProcessResponse in turn, and last Finish, which publishes the end state and passes the async
 * operation to the main thread. The module must be initialised before Create, and its queue must
 * exist before Begin for anything to be sent. The accessors share the URL, method, headers and
 * responses with the worker under the transport's lock.
 */
#include "Runtime/WebRequest/OrvanWebRequest.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Core/Utilities/EngineVersion.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

namespace
{
struct WebRequestModule
{
    std::atomic<bool> initialized{false};
    std::mutex mutex;   // the live list
    // Raw pointers that hold no reference: Create adds them and the destructor takes them out.
    std::vector<OrvanWebRequest*> live;
    std::mutex queueMutex;
    // Null until CreateWebRequestJobQueue runs and again after cleanup; Begin handles both.
    // Guarded by queueMutex.
    JobQueue* queue = nullptr;
};

WebRequestModule& WebRequestModuleState()
{
    // Built on first use, so it does not depend on the order of static initialisation between
    // source files.
    static WebRequestModule m;
    return m;
}

// Runs on the main thread: resumes a coroutine waiting on the operation, then
// drops the reference the request handed over.
void CompleteWebRequestOperation(void* userData)
{
    OrvanWebRequestAsyncOperation* operation = static_cast<OrvanWebRequestAsyncOperation*>(userData);
    operation->InvokeCoroutine();
    operation->Release();
}
} // namespace

// ------------------------------------------------------------------ module

bool IsWebRequestModuleInitialized()
{
    return WebRequestModuleState().initialized.load(std::memory_order_acquire);
}

void InitializeWebRequestModule()
{
    WebRequestModule& m = WebRequestModuleState();
    if (m.initialized.load(std::memory_order_acquire))
        return;
    // That list runs twice (engine graphics, then player graphics): the queue is made once.
    GetEngineCallbacks().initializedEngineGraphics.Register(&CreateWebRequestJobQueue);
    m.initialized.store(true, std::memory_order_release);
}

void CreateWebRequestJobQueue()
{
    WebRequestModule& m = WebRequestModuleState();
    // Held across both the test and the creation, so two callers cannot each make a queue.
    std::lock_guard<std::mutex> lock(m.queueMutex);
    if (m.queue)
        return;
    m.queue = new JobQueue(kWebRequestWorkerCount, 32768, -1, "OrvanWebRequestJobs", "Worker Thread", kNormalPriority);
    m.queue->SetThreadPriority(kNormalPriority);
}

JobQueue* GetWebRequestJobQueue()
{
    WebRequestModule& m = WebRequestModuleState();
    std::lock_guard<std::mutex> lock(m.queueMutex);
    return m.queue;
}

void CleanupWebRequestModule()
{
    WebRequestModule& m = WebRequestModuleState();
    if (!m.initialized.load(std::memory_order_acquire))
        return;
    {
        // The destructor needs this mutex to leave the list, so no listed request can finish being
        // destroyed while the loop uses it.
        std::lock_guard<std::mutex> lock(m.mutex);
        for (OrvanWebRequest* r : m.live)
            if (r->GetState() == OrvanWebRequest::kStateTransmitting)
                r->GetTransport().Abort();
    }
    // Unregistered before the queue is taken away, so that a later graphics initialisation does
    // not create a new one.
    GetEngineCallbacks().initializedEngineGraphics.Unregister(&CreateWebRequestJobQueue);
    JobQueue* queue = nullptr;
    {
        // Only the pointer is taken under the lock. The shutdown below can wait for workers, and
        // meanwhile GetWebRequestJobQueue returns null instead of blocking.
        std::lock_guard<std::mutex> lock(m.queueMutex);
        queue = m.queue;
        m.queue = nullptr;
    }
    if (queue)
    {
        // The running transfers were aborted: the workers finish them and stop.
        queue->Shutdown(JobQueue::kQuitWhenIdle);
        delete queue;
    }
    m.initialized.store(false, std::memory_order_release);
}

// ------------------------------------------------------------------ request

OrvanWebRequest* OrvanWebRequest::Create()
{
    if (!IsWebRequestModuleInitialized())
    {
        ErrorString("Cannot create web request without initializing the system");
        return nullptr;
    }
    OrvanWebRequest* r = new OrvanWebRequest();
    WebRequestModule& m = WebRequestModuleState();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.live.push_back(r);
    return r;
}

OrvanWebRequest::OrvanWebRequest() = default;

OrvanWebRequest::~OrvanWebRequest()
{
    {
        WebRequestModule& m = WebRequestModuleState();
        std::lock_guard<std::mutex> lock(m.mutex);
        // Leaves the list before any member is released, so cleanup cannot reach a half-destroyed
        // request.
        m.live.erase(std::remove(m.live.begin(), m.live.end(), this), m.live.end());
    }
    if (m_UploadHandler)
        m_UploadHandler->Release();
    if (m_DownloadHandler)
        m_DownloadHandler->Release();
    m_Transport.ReleaseConnection();
}

size_t OrvanWebRequest::GetLiveCount()
{
    WebRequestModule& m = WebRequestModuleState();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.live.size();
}

void OrvanWebRequest::Release()
{
    // fetch_sub returns the count before the subtraction: with two holders the first release sees
    // 2 and returns, the second sees 1 and deletes.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    m_Transport.Abort();
    delete this;
}

int32_t OrvanWebRequest::SetUploadHandler(UploadHandler* handler)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    // Retain comes before the release of the old handler: setting the same handler again takes its
    // count from 1 to 2 and back, where the other order would destroy it. Null just clears the
    // handler.
    if (handler)
        handler->Retain();
    if (m_UploadHandler)
        m_UploadHandler->Release();
    m_UploadHandler = handler;
    return kWebErrorOK;
}

int32_t OrvanWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    if (!IsModifiable())
        return kWebErrorCannotModifyRequest;
    if (handler)
        handler->Retain();
    if (m_DownloadHandler)
        m_DownloadHandler->Release();
    m_DownloadHandler = handler;
    return kWebErrorOK;
}

void OrvanWebRequest::SetAsyncOperation(OrvanWebRequestAsyncOperation* operation)
{
    // The reference taken here is the one Finish later hands to the main-thread job.
    if (operation)
        operation->Retain();
    if (m_AsyncOperation)
        m_AsyncOperation->Release();
    m_AsyncOperation = operation;
}

int32_t OrvanWebRequest::Begin()
{
    // A request is sent once: a finished or failed one is refused here too.
    if (GetState() != kStateCreated)
        return kWebErrorAlreadySent;
    m_State.store(kStateTransmitting, std::memory_order_release);
    // Taken before scheduling, because the job may run and release it before ScheduleJob returns.
    Retain();   // the job's
    JobQueue* queue = GetWebRequestJobQueue();
    if (!queue)
    {
        // Graphics initialisation has not ended: there is nothing to carry the transfer.
        m_ErrorCode.store(kWebErrorSDKError, std::memory_order_relaxed);
        Finish();
        Release();
        // The failure shows in the error code and the failed state, as it does for a transfer that
        // fails later on a worker.
        return kWebErrorOK;
    }
    queue->ScheduleJob(m_Fence, &WebRequestJob, this);
    return kWebErrorOK;
}

void OrvanWebRequest::WebRequestJob(void* userData)
{
    OrvanWebRequest* r = static_cast<OrvanWebRequest*>(userData);
    r->Transfer();
    // May delete the request on this worker thread, so nothing may touch it afterwards.
    r->Release();
}

int32_t OrvanWebRequest::Prepare()
{
    std::unique_lock<std::mutex> lock(m_Transport.GetLock());
    if (m_UploadHandler)
    {
        m_UploadHandler->Rewind();
        // A Content-Type set by the caller wins over the handler's own.
        if (!m_RequestHeaders.Get("Content-Type"))
        {
            const std::string& type = m_UploadHandler->GetContentType();
            // A content type that fails the value check is not sent.
            m_RequestHeaders.SetHeader("Content-Type", type.empty() ? "application/octet-stream" : type, true);
        }
    }
    m_RequestHeaders.SetUnvalidated("X-Orvan-Version", ORVAN_ENGINE_VERSION, true);
    // The download handler is called without the lock, so its code may use accessors that take it.
    lock.unlock();
    if (m_DownloadHandler)
    {
        const int32_t result = m_DownloadHandler->OnBeforeTransfer();
        // Any non-zero result keeps Transfer from entering its loop, so nothing is sent.
        if (result != 0)
            return result;
    }
    return m_Transport.GetErrorCode();
}

int32_t OrvanWebRequest::Transmit()
{
    // Each pass starts the body from its beginning, which a 307 needs because it sends the same
    // body again.
    if (m_UploadHandler)
        m_UploadHandler->Rewind();
    UploadHandler* body = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Transport.GetLock());
        // The first send carries the body, and so does the one after a 307; after any other
        // redirect status the body is dropped. This must be worked out before the push below,
        // which changes what back() refers to.
        const bool carries = m_Responses.empty() || !m_Responses.back()->IsRedirectStatus() || m_Responses.back()->GetStatusCode() == 307;
        body = carries ? m_UploadHandler : nullptr;
        m_Responses.push_back(std::make_unique<WebResponseRecord>());
    }
    // The record lives on the heap behind a unique_ptr, so this address holds even if the vector
    // reallocates.
    WebResponseRecord* record = m_Responses.back().get();
    return m_Transport.Send(m_Url, 0, m_Method, m_CustomMethod, m_Chunked, m_UseHttpContinue, &m_RequestHeaders, body, m_DownloadHandler, record,
                            true);
}

int32_t OrvanWebRequest::ProcessResponse()
{
    const int64_t status = m_Transport.GetStatusCode();
    std::string location;
    bool hasLocation = false;
    bool redirect = false;
    {
        std::lock_guard<std::mutex> lock(m_Transport.GetLock());
        WebResponseRecord& latest = *m_Responses.back();
        latest.SetStatusCode(status);
        redirect = latest.IsRedirectStatus();
        if (const std::string* l = redirect ? latest.headers.Get("Location") : nullptr)
        {
            // Copied, because the pointer leads into the record's headers and the value is used
            // after the lock is gone.
            location = *l;
            hasLocation = true;
        }
    }
    // The wait is outside the lock: the connection's callbacks take it.
    if (!redirect)
        return m_Transport.WaitForCompletion();
    // Checked before the missing Location, so a result above 1 from the redirect count or rules is
    // the error reported.
    const int32_t limit = m_Redirects.OnRedirect(status);
    if (limit > 1)
        return limit;
    if (!hasLocation)
        return kWebErrorInvalidRedirect;
    // SetUrl locks the transport's mutex itself, so it must stay outside the locked blocks.
    SetUrl(location);
    if (RedirectHelper::RedirectRequiresGet(status))
    {
        {
            std::lock_guard<std::mutex> lock(m_Transport.GetLock());
            m_Method = kWebRequestGet;
        }
        if (!m_DownloadHandler)
        {
            char message[1024];
            // A long location is cut to fit: snprintf writes at most 1023 characters and the
            // terminator.
            std::snprintf(message, sizeof message, "Redirect to %s expects a GET, but DownloadHandler is not set", location.c_str());
            WarningString(message);
        }
    }
    return m_Transport.WaitForCompletion();
}

void OrvanWebRequest::Transfer()
{
    int32_t code = Prepare();
    // Finish reads the member, not the local, so each result is stored before the loop can end.
    m_ErrorCode.store(code, std::memory_order_relaxed);
    // Code 0 means carry on, 1 ends the loop as a success, and anything above 1 is an error. A 302
    // followed by a 200 takes two passes while the codes stay 0; the final status then breaks the
    // loop at the top of the third.
    while (code == 0)
    {
        {
            std::lock_guard<std::mutex> lock(m_Transport.GetLock());
            // On the first pass there is no response yet, hence the empty test before back().
            if (!m_Responses.empty() && m_Responses.back()->IsFinalStatus())
                break;
        }
        code = Transmit();
        m_ErrorCode.store(code, std::memory_order_relaxed);
        // A code of 1 from the send does not stop here: the response is still processed, and that
        // result replaces it.
        if (code > 1)
            break;
        code = ProcessResponse();
        m_ErrorCode.store(code, std::memory_order_relaxed);
    }
    Finish();
}

void OrvanWebRequest::Finish()
{
    const int32_t code = m_ErrorCode.load(std::memory_order_relaxed);
    const bool ok = code == 0 || code == 1;
    if (ok)
        m_Transport.Cancel();
    m_Transport.ReleaseConnection();
    if (m_DownloadHandler)
    {
        // The closing callback waits until the handler has dealt with what it already received.
        while (m_DownloadHandler->IsBusy())
            Thread::Sleep(0.01);
        if (ok)
            m_DownloadHandler->OnTransferComplete();
        else
            m_DownloadHandler->OnTransferAborted();
    }
    // Stored after the handler's callback, with release order, so a thread that reads the end
    // state with acquire also sees the error code and the handler's results.
    m_State.store(ok ? kStateDone : kStateFailed, std::memory_order_release);
    if (OrvanWebRequestAsyncOperation* operation = m_AsyncOperation)
    {
        // The request gives up its reference here: CompleteWebRequestOperation drops it on the
        // main thread. Without a job system it is dropped at once and no coroutine is resumed.
        m_AsyncOperation = nullptr;
        if (JobSystemExists())
            GetJobQueue().ScheduleMainThreadJob(&CompleteWebRequestOperation, operation);
        else
            operation->Release();
    }
}

bool OrvanWebRequest::GetRequestHeader(const std::string& name, std::string* value) const
{
    std::lock_guard<std::mutex> lock(m_Transport.GetLock());
    const std::string* v = m_RequestHeaders.Get(name);
    // Value may be null to test for presence only, and is left untouched when the header is
    // missing.
    if (v && value)
        *value = *v;
    return v != nullptr;
}

std::string OrvanWebRequest::GetUrl() const
{
    std::lock_guard<std::mutex> lock(m_Transport.GetLock());
    return m_Url;
}

void OrvanWebRequest::SetUrl(const std::string& url)
{
    std::lock_guard<std::mutex> lock(m_Transport.GetLock());
    m_Url = url;
}

int32_t OrvanWebRequest::GetMethod() const
{
    std::lock_guard<std::mutex> lock(m_Transport.GetLock());
    return m_Method;
}

void OrvanWebRequest::SetMethod(int32_t method)
{
    std::lock_guard<std::mutex> lock(m_Transport.GetLock());
    m_Method = method;
    // Clears any custom method name, so an old one does not outlive the change.
    m_CustomMethod.clear();
}

size_t OrvanWebRequest::GetResponseCount() const
{
    std::lock_guard<std::mutex> lock(m_Transport.GetLock());
    return m_Responses.size();
}

int64_t OrvanWebRequest::GetLatestStatusCode() const
{
    std::lock_guard<std::mutex> lock(m_Transport.GetLock());
    // Returns 0 before the first send. After redirects only the newest response counts, here and
    // in the header lookups below.
    return m_Responses.empty() ? 0 : m_Responses.back()->GetStatusCode();
}

bool OrvanWebRequest::GetResponseHeader(const std::string& name, std::string* value) const
{
    std::lock_guard<std::mutex> lock(m_Transport.GetLock());
    if (m_Responses.empty())
        return false;
    const std::string* v = m_Responses.back()->headers.Get(name);
    if (!v)
        return false;
    if (value)
        *value = *v;
    return true;
}

std::vector<std::string> OrvanWebRequest::GetResponseHeaderKeys() const
{
    // Names are copied out, so the caller can walk them without the lock while the worker adds
    // responses.
    std::vector<std::string> keys;
    std::lock_guard<std::mutex> lock(m_Transport.GetLock());
    if (!m_Responses.empty())
        for (const auto& h : m_Responses.back()->headers.GetMap())
            keys.push_back(h.first);
    return keys;
}

float OrvanWebRequestAsyncOperation::GetProgress() const
{
    if (m_Request->IsDone())
        return 1.0f;
    UploadHandler* up = m_Request->GetUploadHandler();
    DownloadHandler* down = m_Request->GetDownloadHandler();
    const int count = (up ? 1 : 0) + (down ? 1 : 0);
    // Without handlers progress stays at 0 until the request is done; this also avoids dividing by
    // zero.
    if (count == 0)
        return 0.0f;
    float sum = 0.0f;
    if (up)
        sum += up->GetProgress();
    if (down)
        sum += down->GetProgress();
    // The mean of the handlers present: an upload at 1.0 and a download at 0.5 give 0.75, while a
    // lone download at 0.5 gives 0.5.
    const float p = sum / float(count);
    return p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
}
