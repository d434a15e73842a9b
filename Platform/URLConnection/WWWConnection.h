#pragma once
// URL transfers for the engine's web layer: HTTP(S) and file URLs, each run on a
// thread of one of two operation queues ("com.orvan3d.WebOperationQueue",
// "com.orvan3d.FileOperationQueue"). The transport hands in an opaque pointer to
// itself and receives the response, data, upload progress, errors and the end of
// the transfer through the callbacks it installs, on the transfer's thread.
//
// Every transfer is bounded: a connect time-out, an idle time-out (no byte in
// either direction for the request's time-out interval), an overall deadline,
// a cap on the header text and on the body length, so neither a silent, a
// crawling nor an endless server can hold a thread or the player.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pal
{
    // URL-loading error codes reported through the error callback (the values
    // the web transport translates), beside HTTP statuses of 400 and above.
    enum URLError : int64_t
    {
        kURLErrorUnknown = -1,
        kURLErrorCancelled = -999,
        kURLErrorBadURL = -1000,
        kURLErrorTimedOut = -1001,
        kURLErrorUnsupportedURL = -1002,
        kURLErrorCannotFindHost = -1003,
        kURLErrorCannotConnectToHost = -1004,
        kURLErrorNetworkConnectionLost = -1005,
        kURLErrorTooManyRedirects = -1007,
        kURLErrorNotConnectedToInternet = -1009,
        kURLErrorBadServerResponse = -1011,
        kURLErrorUserCancelledAuthentication = -1012,
        kURLErrorZeroByteResource = -1014,
        kURLErrorFileDoesNotExist = -1100,
        kURLErrorFileIsDirectory = -1101,
        kURLErrorNoPermissionsToReadFile = -1102,
        kURLErrorDataLengthExceedsMaximum = -1103,
        kURLErrorSecureConnectionFailed = -1200,
        kURLErrorServerCertificateUntrusted = -1202,
    };

    // The reason phrase of an HTTP status ("not found"); "unknown" for others.
    const char* LocalizedStringForStatusCode(int64_t status);

    // The transport's callbacks, first argument always the transport pointer.
    // Lengths are 64-bit: bodies above 2 GB report their true size.
    struct WWWTransportCallbacks
    {
        void (*response)(void* udata, int64_t status, uint64_t expectedLength, const char* headerText) = nullptr;
        void (*error)(void* udata, int64_t code, const char* message) = nullptr;
        void (*data)(void* udata, const void* bytes, size_t length, uint64_t expectedLength) = nullptr;
        void (*finished)(void* udata) = nullptr;
        void (*uploadProgress)(void* udata, uint64_t written, uint64_t total) = nullptr;
    };
    // Installed once by the transport (process-wide); empty entries are skipped.
    void SetWWWTransportCallbacks(const WWWTransportCallbacks& callbacks);
    const WWWTransportCallbacks& GetWWWTransportCallbacks();

    using WWWHeaders = std::map<std::string, std::string>;

    // The deadline a new request starts with, in seconds (tests shorten it).
    double GetDefaultWWWRequestDeadline();
    void SetDefaultWWWRequestDeadline(double seconds);
    // The body limit a new request starts with: a body is kept in memory whole,
    // so an eighth of the machine's memory, at most 512 MB (at least 16 MB).
    uint64_t GetDefaultWWWMaximumBodyLength();
    // Tests shorten it; 0 goes back to the machine's figure.
    void SetDefaultWWWMaximumBodyLength(uint64_t bytes);

    // True for a name under the reserved top-level domain "invalid" ("a.invalid",
    // "A.INVALID.", "invalid"): no lookup can find one, so the transfer answers it
    // as a host that cannot be found without asking the resolver.
    bool IsNeverResolvingHostName(const std::string& host);
    // Called on the transfer's thread with the URL's host before a name goes to the
    // resolver; false answers it as not found. Null (the default): every name is
    // looked up. Tests count lookups with it and keep them off the network.
    using WWWHostLookupHook = bool (*)(const std::string& host);
    void SetWWWHostLookupHook(WWWHostLookupHook hook);

    // The request a transfer sends.
    struct WWWRequest
    {
        std::string method = "GET";
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;   // in the order they are sent
        std::string body;
        bool hasBody = false;
        double timeoutInterval = 60.0;                   // seconds without progress, and to connect
        // Seconds for the whole transfer (every redirect and challenge round), however
        // steadily bytes come: a crawling server holds no thread for longer.
        double deadlineInterval = GetDefaultWWWRequestDeadline();
        uint64_t maximumBodyLength = GetDefaultWWWMaximumBodyLength();   // beyond: kURLErrorDataLengthExceedsMaximum
        size_t maximumHeaderLength = 256 * 1024;           // all header lines of one response

        void SetHeader(const std::string& name, const std::string& value);
        const std::string* FindHeader(const std::string& name) const;   // ASCII case ignored
    };

    // Makes the request of a connection. Providers are looked up by class name.
    class OrvanWWWRequestProvider
    {
    public:
        virtual ~OrvanWWWRequestProvider() = default;
        virtual std::unique_ptr<WWWRequest> AllocRequestForHTTPMethod(const std::string& method, const std::string& url, const WWWHeaders& headers) = 0;
    };
    // The URL, the method and every header field; time-out and limits the defaults.
    class OrvanWWWRequestDefaultProvider : public OrvanWWWRequestProvider
    {
    public:
        std::unique_ptr<WWWRequest> AllocRequestForHTTPMethod(const std::string& method, const std::string& url, const WWWHeaders& headers) override;
    };

    // An authentication challenge of a response (never a server-trust one:
    // certificates are always checked by the TLS library).
    struct AuthenticationChallenge
    {
        std::string scheme;                // "Basic", "Digest", ...
        std::string realm;
        std::string host;
        int previousFailureCount = 0;
    };
    struct ChallengeAnswer
    {
        bool useCredential = false;        // false: cancel the challenge
        std::string user, password;
    };

    class OperationQueue;

    // What a request sent in one go delivers: the last response (redirects followed),
    // the body and the failure, if any.
    struct URLResponse
    {
        bool received = false;             // a response arrived
        bool isHTTP = false;               // an HTTP response (a file URL's is not)
        int64_t statusCode = 200;
        uint64_t expectedContentLength = 0;
        std::string headerText;            // "Status: HTTP/1.1 ..." and the fields, HTTP only
    };
    struct URLLoadError
    {
        int64_t code = 0;                  // a URL-loading error code; 0: none
        std::string localizedDescription;
        explicit operator bool() const { return code != 0; }
    };
    using URLCompletionHandler = std::function<void(const URLResponse& response, const std::string& data, const URLLoadError& error)>;

    // Adds one operation to the queue that sends the request in one go on its thread
    // (with the time-outs and limits of the request, following redirects and answering
    // the URL's credentials as a connection does) and then calls the handler there with
    // the response, the data and the error. An HTTP status of 400 or more is a response,
    // not an error.
    void CustomSendAsynchronousRequest(const WWWRequest& request, OperationQueue& queue, URLCompletionHandler completion);

    // One transfer. Made by CreateWWWConnection, owned by the caller until
    // DestroyWWWConnection; the running transfer keeps its own reference.
    class OrvanWWWConnectionDelegate : public std::enable_shared_from_this<OrvanWWWConnectionDelegate>
    {
    public:
        virtual ~OrvanWWWConnectionDelegate();

        // Looks the connection class up by the configured name; the assertion
        // "You MUST subclass OrvanWWWConnectionDelegate" when it is not one.
        static std::shared_ptr<OrvanWWWConnectionDelegate> NewDelegateWithURL(const std::string& url, void* udata);
        static std::unique_ptr<WWWRequest> NewRequestForHTTPMethod(const std::string& method, const std::string& url, const WWWHeaders& headers);

        void InitWithURL(const std::string& url, void* udata);
        // Moves user and password out of the URL; the URL keeps scheme, host,
        // port, path, query and fragment.
        void ExtractUserPassFromUrl();

        // The hook subclasses may answer a challenge with (true: answered).
        virtual bool HandleAuthenticationChallenge(const AuthenticationChallenge& challenge, ChallengeAnswer& answer);

        void* udata() const { return m_Udata; }
        const std::string& url() const { return m_URL; }
        const std::string& user() const { return m_User; }
        const std::string& password() const { return m_Password; }
        WWWRequest* request() const { return m_Request.get(); }
        bool manuallyHandleRedirect() const { return m_ManualRedirect; }
        bool shouldAbort() const { return m_ShouldAbort.load(); }
        int retryCount() const { return m_RetryCount; }
        int64_t status() const { return m_Status; }
        const std::string& responseHeader() const { return m_ResponseHeader; }
        // The queue the transfer was put on (null before the start).
        const OperationQueue* queue() const { return m_Queue; }

        bool IsDone() const;
        void Wait();
        void Start(const void* body, uint64_t length, bool blocking);
        void Abort();
        void Cleanup();

    protected:
        OrvanWWWConnectionDelegate() = default;

    private:
        friend class WWWTransfer;
        friend OrvanWWWConnectionDelegate* CreateWWWConnection(void*, const char*, const WWWHeaders&, const char*);
        friend void CustomSendAsynchronousRequest(const WWWRequest&, OperationQueue&, URLCompletionHandler);
        void MarkDone();
        void RunTransfer();

        void* m_Udata = nullptr;
        std::unique_ptr<WWWRequest> m_Request;
        std::string m_URL, m_User, m_Password;
        std::string m_ResponseHeader;
        bool m_SawHTTPResponse = false;
        int64_t m_Status = 200;
        uint64_t m_EstimatedLength = 0;
        int m_RetryCount = 0;
        std::atomic<bool> m_ShouldAbort{false};
        bool m_ManualRedirect = false;
        const OperationQueue* m_Queue = nullptr;

        // The done mark and its condition; the transfer's wake-up for an abort.
        mutable std::mutex m_DoneMutex;
        std::condition_variable m_DoneCondition;
        bool m_Done = false;
        bool m_Started = false;
        std::function<void()> m_WakeTransfer;
        // Held while a transport callback runs: after Abort or Destroy returns,
        // no callback is running or will run.
        std::recursive_mutex m_CallbackMutex;
        bool m_Silenced = false;
        // Callbacks of this connection alone (a request sent in one go); null: the transport's.
        const WWWTransportCallbacks* m_OwnCallbacks = nullptr;
    };

    // Answers every challenge as the base class does (server trust never reaches the hook).
    class OrvanWWWConnectionSelfSignedCertDelegate : public OrvanWWWConnectionDelegate
    {
    public:
        bool HandleAuthenticationChallenge(const AuthenticationChallenge& challenge, ChallengeAnswer& answer) override;
    };

    // Class registries and the configured names (defaults "OrvanWWWConnectionDelegate"
    // and "OrvanWWWRequestDefaultProvider").
    void RegisterWWWConnectionClass(const std::string& name, std::function<std::shared_ptr<OrvanWWWConnectionDelegate>()> factory);
    void RegisterWWWRequestProviderClass(const std::string& name, std::function<std::unique_ptr<OrvanWWWRequestProvider>()> factory);
    void SetWWWConnectionClassName(const std::string& name);
    void SetWWWRequestProviderClassName(const std::string& name);

    // The two queues, made together on the first start and kept for the process.
    void CreateWWWOperationQueues();
    OperationQueue* WebOperationQueue();
    OperationQueue* FileOperationQueue();

    // The transport's six functions.
    using WWWConnection = OrvanWWWConnectionDelegate;
    WWWConnection* CreateWWWConnection(void* udata, const char* method, const WWWHeaders& headers, const char* url);
    void StartWWWConnection(WWWConnection* connection, const void* body, uint64_t length, bool blocking);
    bool IsWWWConnectionDone(WWWConnection* connection);
    void WaitForWWWConnection(WWWConnection* connection);
    void AbortWWWConnection(WWWConnection* connection);
    void DestroyWWWConnection(WWWConnection* connection);
}
