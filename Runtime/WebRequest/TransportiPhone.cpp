/*
 * Runs one HTTP transaction over a platform connection and passes its events to the bound
 * handlers. Send binds the handlers and the response record, creates a connection, reads the whole
 * body into memory and starts the transfer. From then on the platform's callbacks turn their user
 * data back into a client and call its virtual methods. The caller waits or polls, and may end the
 * transfer from another thread. Handlers are called after m_Lock is let go, so a slow one does not
 * hold up readers of the status.
 */
#include "Runtime/WebRequest/TransportiPhone.h"

#include <vector>

#include "Platform/URLConnection/WWWConnection.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

namespace
{
// The pointer must be the one AsUserData gave, already converted to WebTransportClient*; a derived
// pointer passed as void* could come back with a wrong address.
WebTransportClient* WebTransportClientOf(void* udata)
{
    return static_cast<WebTransportClient*>(udata);
}
} // namespace

void WebTransportClient::InstallCallbacks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pal::WWWTransportCallbacks cb;
        cb.response = [](void* u, int64_t status, uint64_t expected, const char* text) { WebTransportClientOf(u)->OnResponse(status, expected, text); };
        cb.error = [](void* u, int64_t code, const char* message) { WebTransportClientOf(u)->OnError(code, message); };
        cb.data = [](void* u, const void* bytes, size_t length, uint64_t expected) { WebTransportClientOf(u)->OnData(bytes, length, expected); };
        cb.finished = [](void* u) { WebTransportClientOf(u)->OnFinished(); };
        cb.uploadProgress = [](void* u, uint64_t written, uint64_t total) { WebTransportClientOf(u)->OnBodySent(written, total); };
        pal::SetWWWTransportCallbacks(cb);
    });
}

TransportiPhone::TransportiPhone()
{
    InstallCallbacks();
}

TransportiPhone::~TransportiPhone()
{
    // Done while the object is still whole, because a callback under way calls its virtual methods
    // and takes m_Lock.
    ReleaseConnection();
}

// For method 4 the result points into customMethod and lives no longer than that string.
const char* TransportiPhone::MethodText(int32_t method, const std::string& customMethod)
{
    switch (method)
    {
        case 0: return "GET";
        case 1: return "POST";
        case 2: return "PUT";
        case 3: return "HEAD";
        case 4: return customMethod.c_str();
        default: return "unknown";
    }
}

int32_t TransportiPhone::Send(const std::string& url, int64_t completionMode, int32_t method, const std::string& customMethod, bool,
                              bool, const HeaderHelper* headers, UploadHandler* body, DownloadHandler* download,
                              WebResponseRecord* response, bool manualRedirect)
{
    if (IsAborted())
        return kWebErrorAborted;
    const char* methodText = MethodText(method, customMethod);
    pal::WWWHeaders sent;
    if (headers)
        for (const auto& h : headers->GetMap())
            sent.emplace(h.first, h.second);
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Raw pointers, kept without a Retain: the caller keeps handlers and response alive until
        // no callback or Abort can reach them.
        m_UploadHandler = body;
        m_DownloadHandler = download;
        m_Response = response;
        m_CompleteHandler = completionMode == -1 && download != nullptr;
    }
    ReleaseConnection();
    pal::OrvanWWWConnectionDelegate* connection = nullptr;
    {
        // The check and the creation share one lock with Abort, which sets its flag before taking
        // it. So either the flag is seen here, or Abort finds the new handle in m_Connection.
        std::lock_guard<std::mutex> lock(m_ConnectionLock);
        // An abort that came meanwhile wins: no connection is opened.
        if (IsAborted())
            return kWebErrorAborted;
        m_Connection = pal::CreateWWWConnection(AsUserData(), methodText, sent, url.c_str());
        connection = m_Connection;
        const uint64_t limit = m_BodyLimit.load(std::memory_order_relaxed);
        // With a connection limit of 100, a body limit of 40 lowers it to 40, while 200 is ignored
        // unless it was set through SetStreamedBodyLimit. A body limit of 0 leaves the
        // connection's own value.
        if (limit > 0 && connection && connection->request() &&
            (limit < connection->request()->maximumBodyLength || m_BodyLimitRaises.load(std::memory_order_relaxed)))
            connection->request()->maximumBodyLength = limit;
    }
    std::vector<uint8_t> bytes;
    if (body)
    {
        const uint64_t n = body->GetRemainingLength();
        bytes.resize(size_t(n));
        size_t got = 0;
        // Short reads are gathered until the announced length is reached or Read returns 0: with
        // 10 bytes announced and reads of 6 and then 0, 6 bytes are sent.
        while (got < bytes.size())
        {
            const size_t r = body->Read(bytes.data() + got, 1, bytes.size() - got);
            if (r == UploadHandler::kReadFailed)
                return kWebErrorAborted;
            if (r == 0)
                break;
            got += r;
        }
        bytes.resize(got);
    }
    // Only this thread releases the connection, so it lives through the start.
    pal::StartWWWConnection(connection, bytes.empty() ? nullptr : bytes.data(), bytes.size(), manualRedirect);
    return GetErrorCode();
}

int32_t TransportiPhone::WaitForCompletion()
{
    Wait();
    return GetErrorCode();
}

void TransportiPhone::Wait()
{
    // Only the handle is copied under the lock; waiting with it held would shut out Abort and
    // Cancel, the calls that wake a waiter. No other thread may release the connection during the
    // wait.
    pal::OrvanWWWConnectionDelegate* connection = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_ConnectionLock);
        connection = m_Connection;
    }
    pal::WaitForWWWConnection(connection);
}

bool TransportiPhone::IsFinished()
{
    std::lock_guard<std::mutex> lock(m_ConnectionLock);
    return pal::IsWWWConnectionDone(m_Connection);
}

int64_t TransportiPhone::GetStatusCode() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Response ? m_Response->GetStatusCode() : -1;
}

std::string TransportiPhone::GetErrorText() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_ErrorText;
}

void TransportiPhone::Abort()
{
    // The flag and the code come first, so a woken waiter reads 17.
    m_ErrorCode.store(kWebErrorAborted, std::memory_order_release);
    m_Aborted.store(true, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_ConnectionLock);
        pal::AbortWWWConnection(m_Connection);
    }
    DownloadHandler* download = nullptr;
    {
        // Taken only after the platform call has returned, since that call may wait for a running
        // callback, which itself needs m_Lock. After OnFinished the pointer is null and no handler
        // is told.
        std::lock_guard<std::mutex> lock(m_Lock);
        download = m_DownloadHandler;
    }
    if (download)
        download->OnTransferAborted();
}

void TransportiPhone::Cancel()
{
    std::lock_guard<std::mutex> lock(m_ConnectionLock);
    pal::AbortWWWConnection(m_Connection);
}

void TransportiPhone::ReleaseConnection()
{
    pal::OrvanWWWConnectionDelegate* connection = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_ConnectionLock);
        // Taking the handle out under the lock keeps two callers from destroying the same
        // connection. A callback must not come here, as the destroy call would wait for it to end.
        connection = m_Connection;
        m_Connection = nullptr;
    }
    // Waits out a callback under way; none runs afterwards.
    pal::DestroyWWWConnection(connection);
}

void TransportiPhone::OnResponse(int64_t status, uint64_t expectedLength, const char* headerText)
{
    DownloadHandler* download = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Response)
        {
            m_Response->SetStatusCode(status);
            if (headerText)
                m_Response->headers.ParseHeaders(headerText);
        }
        download = m_DownloadHandler;
    }
    if (expectedLength != 0 && download)
        download->OnContentLengthKnown(expectedLength);
}

void TransportiPhone::OnError(int64_t code, const char* message)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Response)
        m_Response->SetStatusCode(code);
    if (message)
        m_ErrorText = message;
    // Stored last, so a thread that sees this code finds the status and the text already set.
    m_ErrorCode.store(TranslatePlatformError(code), std::memory_order_release);
}

void TransportiPhone::OnData(const void* bytes, size_t length, uint64_t expectedLength)
{
    if (IsAborted())
        return;
    DownloadHandler* download = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // A redirect's body is not the answer.
        if (m_Response && m_Response->IsRedirectStatus())
            return;
        download = m_DownloadHandler;
    }
    if (!download)
        return;
    // The count OnDataReceived returns is not used, so a handler that takes nothing does not stop
    // the transfer.
    download->OnContentLengthKnown(expectedLength);
    download->OnDataReceived(bytes, length);
}

void TransportiPhone::OnFinished()
{
    DownloadHandler* complete = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Clearing the flag and the pointer under the lock completes the handler at most once per
        // Send and keeps a later Abort from reaching it. In other completion modes the handler is
        // only unbound.
        if (m_CompleteHandler)
        {
            m_CompleteHandler = false;
            complete = m_DownloadHandler;
        }
        m_DownloadHandler = nullptr;
    }
    if (complete)
        complete->OnTransferComplete();
}

void TransportiPhone::OnBodySent(uint64_t written, uint64_t)
{
    UploadHandler* upload = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        upload = m_UploadHandler;
    }
    if (upload)
        upload->OnBytesSent(written);
}
