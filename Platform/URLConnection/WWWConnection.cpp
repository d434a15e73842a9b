#include "Platform/URLConnection/WWWConnection.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/URLConnection/OperationQueue.h"

#include <curl/curl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <unordered_map>

namespace pal
{
    namespace
    {
        const char* const kWWWSource = "Classes/Orvan/WWWConnection";

        // The mutex guards the other fields. It is not recursive, so code here copies a factory
        // out and calls it only after letting the lock go; a factory may then register classes
        // itself without a deadlock.
        struct ClassRegistry
        {
            std::mutex mutex;
            // Factories are found by name when a connection is created, not when the name is
            // chosen, so a class may be registered before or after its name is set.
            std::map<std::string, std::function<std::shared_ptr<OrvanWWWConnectionDelegate>()>> connections;
            std::map<std::string, std::function<std::unique_ptr<OrvanWWWRequestProvider>()>> providers;
            std::string connectionClass = "OrvanWWWConnectionDelegate";
            std::string providerClass = "OrvanWWWRequestDefaultProvider";
            // The caller's references (CreateWWWConnection hands out plain pointers).
            std::unordered_map<const OrvanWWWConnectionDelegate*, std::shared_ptr<OrvanWWWConnectionDelegate>> owned;
        };

        // Adds nothing to the base, so a challenge gets no answer from the hook and the URL's
        // credentials are the only ones tried. The one-go path further down uses this type
        // directly, whatever class name is set.
        struct PlainConnection : OrvanWWWConnectionDelegate
        {
        };
        struct PlainSelfSigned : OrvanWWWConnectionSelfSignedCertDelegate
        {
        };

        ClassRegistry& Registry()
        {
            // The initialiser of a local static runs once even when several threads arrive
            // together. The object is never deleted, so a thread still working while the process
            // exits can use it.
            static ClassRegistry* const r = [] {
                ClassRegistry* reg = new ClassRegistry;   // kept for the process, as the queues are
                reg->connections["OrvanWWWConnectionDelegate"] = [] { return std::make_shared<PlainConnection>(); };
                reg->connections["OrvanWWWConnectionSelfSignedCertDelegate"] = [] { return std::make_shared<PlainSelfSigned>(); };
                reg->providers["OrvanWWWRequestDefaultProvider"] = [] { return std::make_unique<OrvanWWWRequestDefaultProvider>(); };
                return reg;
            }();
            return *r;
        }

        // Transfer threads read this table without a lock of its own, so it has to be in place
        // before the first connection starts. A connection with its own callback table does not
        // use it.
        WWWTransportCallbacks s_Callbacks;
        std::once_flag s_QueuesOnce;
        // Both queue pointers stay null until CreateWWWOperationQueues has run.
        OperationQueue* s_WebQueue = nullptr;
        OperationQueue* s_FileQueue = nullptr;

        bool EqualsIgnoringCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

        // Works on a range that need not end in a null. Line ends are dropped at the back only,
        // since curl passes header lines with their CR LF; a range of nothing but blanks gives an
        // empty string, which OnHeader takes as the end of the headers.
        std::string Trim(const char* begin, const char* end)
        {
            while (begin < end && (*begin == ' ' || *begin == '\t'))
                ++begin;
            while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n'))
                --end;
            return std::string(begin, end);
        }

        // Compares the scheme without regard to case, so "FILE:" counts too. The answer picks the
        // queue, the preflight check and whether header rules apply.
        bool IsFileURL(const std::string& url) { return url.size() >= 5 && strncasecmp(url.c_str(), "file:", 5) == 0; }

        // 304 and 305 are left out: they are reported as ordinary final responses even if they
        // carry a Location.
        bool IsFollowedRedirect(int64_t status) { return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

        struct ParsedChallenge
        {
            std::string scheme, realm;
        };

        // The challenges of a WWW-Authenticate value (repeated fields arrive joined
        // with ", "): a scheme, then a token68 or auth-params; a bare token after a
        // comma starts the next challenge. Quoted strings may hold commas and escapes.
        std::vector<ParsedChallenge> ParseChallenges(const std::string& text)
        {
            // Take Digest realm="a, b", nonce="x", Basic realm="c". Digest is a bare token at the
            // start and opens an entry; realm and nonce are followed by = and belong to it, the
            // quoted comma included; Basic is a bare token after a comma and opens a second entry.
            // The result is Digest with realm "a, b" and Basic with realm "c".
            std::vector<ParsedChallenge> out;
            const size_t n = text.size();
            size_t i = 0;
            // Starts true so that the very first token counts as a scheme without a comma before
            // it.
            bool afterComma = true;
            auto isSpace = [&](size_t k) { return text[k] == ' ' || text[k] == '\t'; };
            while (i < n)
            {
                // Sticky within the run of separators: one comma among the blanks is enough to
                // mark the next bare token as a new scheme.
                while (i < n && (isSpace(i) || text[i] == ','))
                    afterComma |= text[i++] == ',';
                if (i >= n)
                    break;
                const size_t begin = i;
                while (i < n && !isSpace(i) && text[i] != ',' && text[i] != '=')
                    ++i;
                const std::string token = text.substr(begin, i - begin);
                while (i < n && isSpace(i))
                    ++i;
                if (i < n && text[i] == '=')
                {
                    // An auth-param (or a token68's padding) of the current challenge.
                    while (i < n && text[i] == '=')
                        ++i;
                    while (i < n && isSpace(i))
                        ++i;
                    std::string value;
                    if (i < n && text[i] == '"')
                    {
                        for (++i; i < n && text[i] != '"'; ++i)
                        {
                            // A backslash is dropped and the character after it taken as it is, so
                            // \" adds a quote instead of ending the string. A backslash as the
                            // last character of the text is kept.
                            if (text[i] == '\\' && i + 1 < n)
                                ++i;
                            value += text[i];
                        }
                        // Steps over the closing quote. For a string that is never closed this
                        // leaves i at n + 1, which the i < n tests that follow still read as the
                        // end of the text.
                        ++i;
                    }
                    else
                    {
                        const size_t v = i;
                        while (i < n && !isSpace(i) && text[i] != ',')
                            ++i;
                        value = text.substr(v, i - v);
                    }
                    // The first realm of a challenge wins, and a parameter that comes before any
                    // scheme is ignored. Other parameters are read only to get past them, since
                    // curl parses the challenge for itself.
                    if (!out.empty() && out.back().realm.empty() && strcasecmp(token.c_str(), "realm") == 0)
                        out.back().realm = value;
                }
                else if (token.empty())
                    ++i;   // a stray character
                else if (afterComma)
                    out.push_back(ParsedChallenge{token, std::string()});
                // else: the token68 of the current challenge
                afterComma = false;
            }
            return out;
        }

        // The curl method for a scheme it answers with a user and a password in the
        // one round after its own unauthenticated one (0: none). NTLM and Negotiate
        // take handshakes of more rounds or the system's tickets: not offered.
        unsigned long CurlAuthForScheme(const std::string& scheme)
        {
            if (strcasecmp(scheme.c_str(), "Basic") == 0)
                return CURLAUTH_BASIC;
            if (strcasecmp(scheme.c_str(), "Digest") == 0)
                return CURLAUTH_DIGEST;
            return 0;
        }

        // Owns one curl URL handle for a scope. Get copies the part into a std::string and frees
        // curl's own buffer; a part that is absent and a part that cannot be read both come back
        // empty, so callers cannot tell them apart.
        struct URLHandle
        {
            CURLU* h = curl_url();
            ~URLHandle() { curl_url_cleanup(h); }
            std::string Get(CURLUPart part, unsigned flags = 0) const
            {
                char* s = nullptr;
                if (curl_url_get(h, part, &s, flags) != CURLUE_OK || !s)
                    return std::string();
                std::string out(s);
                curl_free(s);
                return out;
            }
        };

        // Called both when credentials are extracted and when a transfer is configured, because
        // either can be the first use of curl: a file URL leaves the extraction before this point.
        void GlobalInit()
        {
            static std::once_flag once;
            std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        }

        // A null text means there is no fixed wording, and Run then takes curl's error buffer or,
        // if that is empty, curl's general description of the result.
        struct ErrorText
        {
            int64_t code;
            const char* text;
        };

        // Folds curl's many results into the smaller set of URL error codes the transport knows.
        // The detail is curl's error buffer, needed because one result code covers both an unknown
        // scheme and a refused HTTP/0.9 reply.
        ErrorText MapCurlError(CURLcode rc, const char* detail)
        {
            switch (rc)
            {
                case CURLE_COULDNT_RESOLVE_HOST:
                case CURLE_COULDNT_RESOLVE_PROXY: return {kURLErrorCannotFindHost, "A server with the specified hostname could not be found."};
                case CURLE_COULDNT_CONNECT: return {kURLErrorCannotConnectToHost, "Could not connect to the server."};
                case CURLE_OPERATION_TIMEDOUT: return {kURLErrorTimedOut, "The request timed out."};
                case CURLE_URL_MALFORMAT: return {kURLErrorBadURL, "bad URL"};
                case CURLE_UNSUPPORTED_PROTOCOL:
                    // A reply without a status line reads as HTTP/0.9, which is refused.
                    if (detail && std::strstr(detail, "HTTP/0.9"))
                        return {kURLErrorBadServerResponse, "The server sent a response without a status line."};
                    return {kURLErrorUnsupportedURL, "unsupported URL"};
                case CURLE_TOO_MANY_REDIRECTS: return {kURLErrorTooManyRedirects, "too many HTTP redirects"};
                case CURLE_WEIRD_SERVER_REPLY:
                case CURLE_BAD_CONTENT_ENCODING:
                case CURLE_HTTP2:
                case CURLE_HTTP2_STREAM:
                case CURLE_HTTP3: return {kURLErrorBadServerResponse, "The server sent a malformed response."};
                case CURLE_GOT_NOTHING:
                case CURLE_PARTIAL_FILE:
                case CURLE_RECV_ERROR:
                case CURLE_SEND_ERROR: return {kURLErrorNetworkConnectionLost, "The network connection was lost."};
                case CURLE_PEER_FAILED_VERIFICATION: return {kURLErrorServerCertificateUntrusted, "The certificate for this server is invalid."};
                case CURLE_SSL_CONNECT_ERROR:
                case CURLE_SSL_CERTPROBLEM:
                case CURLE_SSL_CIPHER:
                case CURLE_SSL_ENGINE_NOTFOUND:
                case CURLE_SSL_ENGINE_SETFAILED:
                case CURLE_SSL_CACERT_BADFILE: return {kURLErrorSecureConnectionFailed, "An SSL error has occurred and a secure connection to the server cannot be made."};
                case CURLE_FILE_COULDNT_READ_FILE: return {kURLErrorFileDoesNotExist, "The requested file could not be read."};
                case CURLE_FILESIZE_EXCEEDED: return {kURLErrorDataLengthExceedsMaximum, "The resource exceeds the maximum size."};
                case CURLE_ABORTED_BY_CALLBACK: return {kURLErrorCancelled, "cancelled"};
                default: return {kURLErrorUnknown, nullptr};
            }
        }
    }

    // Known codes have their own text; others fall back to the text of their hundred. So 404 gives
    // "not found", 418 gives "client error", and 0 or 600 gives "unknown". The result is never
    // null and is a literal, so callers need not copy or free it.
    const char* LocalizedStringForStatusCode(int64_t status)
    {
        switch (status)
        {
            case 100: return "continue";
            case 101: return "switching protocols";
            case 200: return "no error";
            case 201: return "created";
            case 202: return "accepted";
            case 203: return "non-authoritative information";
            case 204: return "no content";
            case 205: return "reset content";
            case 206: return "partial content";
            case 300: return "multiple choices";
            case 301: return "moved permanently";
            case 302: return "found";
            case 303: return "see other";
            case 304: return "not modified";
            case 305: return "use proxy";
            case 307: return "temporarily redirected";
            case 308: return "permanent redirect";
            case 400: return "bad request";
            case 401: return "unauthorized";
            case 402: return "payment required";
            case 403: return "forbidden";
            case 404: return "not found";
            case 405: return "method not allowed";
            case 406: return "unacceptable";
            case 407: return "proxy authentication required";
            case 408: return "request timed out";
            case 409: return "conflict";
            case 410: return "no longer exists";
            case 411: return "length required";
            case 412: return "precondition failed";
            case 413: return "request too large";
            case 414: return "requested URL too long";
            case 415: return "unsupported media type";
            case 416: return "requested range not satisfiable";
            case 417: return "expectation failed";
            case 429: return "too many requests";
            case 500: return "internal server error";
            case 501: return "unimplemented";
            case 502: return "bad gateway";
            case 503: return "service unavailable";
            case 504: return "gateway timed out";
            case 505: return "unsupported version";
            default: break;
        }
        if (status >= 100 && status < 200) return "informational";
        if (status >= 200 && status < 300) return "success";
        if (status >= 300 && status < 400) return "redirected";
        if (status >= 400 && status < 500) return "client error";
        if (status >= 500 && status < 600) return "server error";
        return "unknown";
    }

    namespace
    {
        // In seconds. It applies to requests whose own deadline is zero, negative or not finite.
        std::atomic<double> s_DefaultDeadline{600.0};
        // Zero means that no override is set and the limit is worked out from the machine's
        // memory.
        std::atomic<uint64_t> s_DefaultBodyLimitOverride{0};
    }

    // Names under the reserved top-level domain "invalid" are refused without asking a resolver.
    // One trailing dot is ignored, so "a.invalid." matches like "a.invalid".
    bool IsNeverResolvingHostName(const std::string& host)
    {
        size_t n = host.size();
        if (n > 0 && host[n - 1] == '.')
            --n;
        static const char kTld[] = "invalid";
        const size_t t = sizeof kTld - 1;
        if (n < t || strncasecmp(host.c_str() + n - t, kTld, t) != 0)
            return false;
        // The whole name or a whole last label has to match: "invalid" and "a.invalid" do,
        // "notinvalid" does not, because the character before the match is no dot. Testing n == t
        // first keeps the index from going below zero.
        return n == t || host[n - t - 1] == '.';
    }

    namespace
    {
        // Atomic because transfer threads read it during lookups while another thread may set it.
        // Null lets each name through that is not refused by IsNeverResolvingHostName.
        std::atomic<WWWHostLookupHook> s_HostLookupHook{nullptr};
    }
    void SetWWWHostLookupHook(WWWHostLookupHook hook) { s_HostLookupHook.store(hook); }

    double GetDefaultWWWRequestDeadline() { return s_DefaultDeadline.load(std::memory_order_relaxed); }
    void SetDefaultWWWRequestDeadline(double seconds) { s_DefaultDeadline.store(seconds, std::memory_order_relaxed); }

    void SetDefaultWWWMaximumBodyLength(uint64_t bytes) { s_DefaultBodyLimitOverride.store(bytes, std::memory_order_relaxed); }

    uint64_t GetDefaultWWWMaximumBodyLength()
    {
        if (const uint64_t shortened = s_DefaultBodyLimitOverride.load(std::memory_order_relaxed))
            return shortened;
        // Worked out on the first call that finds no override, then kept, so later calls make no
        // system query.
        static const uint64_t limit = [] {
            // In bytes: 16 MiB and 512 MiB. The lower bound is also the answer when the system
            // does not report its memory.
            const uint64_t floor = uint64_t(16) << 20, ceiling = uint64_t(512) << 20;
            const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
            if (pages <= 0 || pageSize <= 0)
                return floor;
            // An eighth of physical memory, divided before it is multiplied to keep the
            // intermediate value small. With 4096-byte pages, 2 GiB is 524288 pages, an eighth is
            // 65536 pages, and the limit is 256 MiB; 8 GiB would give 1 GiB and is cut to 512 MiB.
            const uint64_t eighth = uint64_t(pages) / 8 * uint64_t(pageSize);
            return eighth < floor ? floor : eighth > ceiling ? ceiling : eighth;
        }();
        return limit;
    }

    void SetWWWTransportCallbacks(const WWWTransportCallbacks& callbacks) { s_Callbacks = callbacks; }
    const WWWTransportCallbacks& GetWWWTransportCallbacks() { return s_Callbacks; }

    // Names match without regard to case. A match replaces the value but keeps the name's first
    // spelling and its place in the list, so a request holds at most one entry per name as long as
    // headers go in through here.
    void WWWRequest::SetHeader(const std::string& name, const std::string& value)
    {
        for (auto& h : headers)
            if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
            {
                h.second = value;
                return;
            }
        headers.emplace_back(name, value);
    }

    // Returns a pointer into the header list, or null when the name is absent. It stays good only
    // until the list changes, since adding a header can move the entries.
    const std::string* WWWRequest::FindHeader(const std::string& name) const
    {
        for (const auto& h : headers)
            if (strcasecmp(h.first.c_str(), name.c_str()) == 0)
                return &h.second;
        return nullptr;
    }

    // Headers go in one at a time through SetHeader, so repeated names collapse and the last value
    // wins: "X: 1" followed by "x: 2" leaves "X: 2".
    std::unique_ptr<WWWRequest> OrvanWWWRequestDefaultProvider::AllocRequestForHTTPMethod(const std::string& method, const std::string& url, const WWWHeaders& headers)
    {
        auto r = std::make_unique<WWWRequest>();
        r->method = method;
        r->url = url;
        for (const auto& h : headers)
            r->SetHeader(h.first, h.second);
        return r;
    }

    // Registering a name again replaces its factory. Connections that already exist are not
    // affected, because the factory is used only while one is being made.
    void RegisterWWWConnectionClass(const std::string& name, std::function<std::shared_ptr<OrvanWWWConnectionDelegate>()> factory)
    {
        ClassRegistry& r = Registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.connections[name] = std::move(factory);
    }

    void RegisterWWWRequestProviderClass(const std::string& name, std::function<std::unique_ptr<OrvanWWWRequestProvider>()> factory)
    {
        ClassRegistry& r = Registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.providers[name] = std::move(factory);
    }

    // The name is not checked here. An unregistered one shows up as an assertion when the next
    // connection is created.
    void SetWWWConnectionClassName(const std::string& name)
    {
        ClassRegistry& r = Registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.connectionClass = name;
    }

    void SetWWWRequestProviderClassName(const std::string& name)
    {
        ClassRegistry& r = Registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.providerClass = name;
    }

    // Start calls this each time, so no separate setup step is needed and call_once makes the
    // repeats cheap. On 4 processors the queues are given 20 and 4: web operations spend most of
    // their time waiting for the network, so more of them than processors can usefully be under
    // way.
    void CreateWWWOperationQueues()
    {
        std::call_once(s_QueuesOnce, [] {
            const int processors = GetProcessorCount();
            s_WebQueue = new OperationQueue("com.orvan3d.WebOperationQueue", 5 * processors);
            s_FileQueue = new OperationQueue("com.orvan3d.FileOperationQueue", processors);
        });
    }
    OperationQueue* WebOperationQueue() { return s_WebQueue; }
    OperationQueue* FileOperationQueue() { return s_FileQueue; }

    // ------------------------------------------------------------ the delegate

    OrvanWWWConnectionDelegate::~OrvanWWWConnectionDelegate() = default;

    // Builds an instance of the class named in the registry and then gives it the URL and the user
    // data. The two steps are separate because factories take no arguments. A factory that is
    // missing and one that returns null end in the same assertion.
    std::shared_ptr<OrvanWWWConnectionDelegate> OrvanWWWConnectionDelegate::NewDelegateWithURL(const std::string& url, void* udata)
    {
        std::function<std::shared_ptr<OrvanWWWConnectionDelegate>()> factory;
        {
            // The lock covers only the lookup and the copy of the factory; the factory itself runs
            // after this block.
            ClassRegistry& r = Registry();
            std::lock_guard<std::mutex> lock(r.mutex);
            auto it = r.connections.find(r.connectionClass);
            if (it != r.connections.end())
                factory = it->second;
        }
        std::shared_ptr<OrvanWWWConnectionDelegate> d = factory ? factory() : nullptr;
        if (!d)
            RaiseAssertion(kWWWSource, 1, "You MUST subclass OrvanWWWConnectionDelegate");
        d->InitWithURL(url, udata);
        return d;
    }

    std::unique_ptr<WWWRequest> OrvanWWWConnectionDelegate::NewRequestForHTTPMethod(const std::string& method, const std::string& url, const WWWHeaders& headers)
    {
        std::function<std::unique_ptr<OrvanWWWRequestProvider>()> factory;
        {
            ClassRegistry& r = Registry();
            std::lock_guard<std::mutex> lock(r.mutex);
            auto it = r.providers.find(r.providerClass);
            if (it != r.providers.end())
                factory = it->second;
        }
        std::unique_ptr<OrvanWWWRequestProvider> provider = factory ? factory() : nullptr;
        if (!provider)
            RaiseAssertion(kWWWSource, 2, "You MUST implement OrvanWWWRequestProvider protocol");
        return provider->AllocRequestForHTTPMethod(method, url, headers);
    }

    // Sets the state a new connection starts from. The URL has to be stored before the credentials
    // are extracted, because the extraction reads and rewrites m_URL in place.
    void OrvanWWWConnectionDelegate::InitWithURL(const std::string& url, void* udata)
    {
        m_RetryCount = 0;
        m_URL = url;
        m_Udata = udata;
        ExtractUserPassFromUrl();
        if (m_URL.size() >= 5 && strncasecmp(m_URL.c_str(), "http:", 5) == 0)
            PlatformLog("You are using download over http. Currently orvan adds NSAllowsArbitraryLoads to Info.plist to simplify transition, but it will be removed soon. Please consider updating to https.\n");
    }

    // Moves a user and password from the URL into their own fields, so the request URL, and what
    // is derived from it, no longer holds them. They are used later only if a server asks. A URL
    // without a user is left exactly as given and is not rewritten in curl's normal form.
    void OrvanWWWConnectionDelegate::ExtractUserPassFromUrl()
    {
        if (IsFileURL(m_URL))
            return;
        GlobalInit();
        URLHandle u;
        // The flag lets schemes curl does not handle parse as well. Such a URL is turned down
        // later, when the transfer runs, where the error can be reported to the transport.
        if (curl_url_set(u.h, CURLUPART_URL, m_URL.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
            return;   // the transfer's failure path reports it
        // Percent escapes are decoded, as these are credentials and no longer parts of a URL:
        // p%40ss becomes p@ss.
        std::string user = u.Get(CURLUPART_USER, CURLU_URLDECODE);
        if (user.empty())
            return;
        m_User = user;
        m_Password = u.Get(CURLUPART_PASSWORD, CURLU_URLDECODE);
        // Passing null removes a part from the handle, so the URL read back below has neither.
        curl_url_set(u.h, CURLUPART_USER, nullptr, 0);
        curl_url_set(u.h, CURLUPART_PASSWORD, nullptr, 0);
        // Scheme, host, port, path, query and fragment: the query stays, so the
        // request names the same resource as the URL it was given.
        m_URL = u.Get(CURLUPART_URL);
    }

    // False means that the hook has no answer. OnHeadersComplete then tries the URL's credentials
    // once, and after that delivers the 401 itself.
    bool OrvanWWWConnectionDelegate::HandleAuthenticationChallenge(const AuthenticationChallenge&, ChallengeAnswer&) { return false; }

    bool OrvanWWWConnectionSelfSignedCertDelegate::HandleAuthenticationChallenge(const AuthenticationChallenge& challenge, ChallengeAnswer& answer)
    {
        // Server-trust challenges never get here; everything else as the base.
        return OrvanWWWConnectionDelegate::HandleAuthenticationChallenge(challenge, answer);
    }

    bool OrvanWWWConnectionDelegate::IsDone() const
    {
        std::lock_guard<std::mutex> lock(m_DoneMutex);
        return m_Done;
    }

    // The condition is tested under the lock, so a connection that finished before the call
    // returns at once and a spurious wake-up goes back to waiting.
    void OrvanWWWConnectionDelegate::Wait()
    {
        std::unique_lock<std::mutex> lock(m_DoneMutex);
        m_DoneCondition.wait(lock, [this] { return m_Done; });
    }

    // Done is set once and never cleared, and repeat calls do nothing. That lets an abort, a
    // reported redirect and the normal end of a transfer each call it without knowing about the
    // others.
    void OrvanWWWConnectionDelegate::MarkDone()
    {
        std::lock_guard<std::mutex> lock(m_DoneMutex);
        if (m_Done)
            return;
        m_Done = true;
        m_DoneCondition.notify_all();
    }

    // Releases waiters at once, without waiting for the transfer thread to stop. The flag is set
    // before the wake-up so that the thread, once out of its poll, finds it set and leaves its
    // loop.
    void OrvanWWWConnectionDelegate::Abort()
    {
        m_ShouldAbort = true;
        {
            // m_WakeTransfer refers to the transfer's multi handle, and Run clears it under this
            // same mutex before that handle can go away. The block ends before MarkDone, which
            // takes the mutex again and would deadlock on it.
            std::lock_guard<std::mutex> lock(m_DoneMutex);
            if (m_WakeTransfer)
                m_WakeTransfer();
        }
        MarkDone();
    }

    // Unlike Abort, this does not return while a callback is running on another thread. The
    // callback mutex is recursive, so a callback may call it for its own connection. A caller must
    // not hold a lock that a callback is waiting for, or both threads would stop.
    void OrvanWWWConnectionDelegate::Cleanup()
    {
        m_ShouldAbort = true;
        {
            std::lock_guard<std::mutex> lock(m_DoneMutex);
            if (m_WakeTransfer)
                m_WakeTransfer();
        }
        // Wait out a callback under way on the transfer's thread, and keep any
        // later one from reaching a transport that is about to go away.
        std::lock_guard<std::recursive_mutex> lock(m_CallbackMutex);
        // Report tests this under the same mutex, so once this function has returned no further
        // callback of this connection begins.
        m_Silenced = true;
    }

    // Copies the body, picks a queue and hands the transfer to it. A second call, or a call on a
    // connection without a request, does nothing. With blocking set it returns only when the
    // connection is done, which for a redirect is as soon as the redirect has been reported.
    void OrvanWWWConnectionDelegate::Start(const void* body, uint64_t length, bool blocking)
    {
        // The queued operation holds this reference, so the object outlives a DestroyWWWConnection
        // that comes while the transfer is waiting or running. It requires that a shared_ptr
        // already owns the object.
        std::shared_ptr<OrvanWWWConnectionDelegate> self = shared_from_this();
        {
            std::lock_guard<std::mutex> lock(m_DoneMutex);
            if (m_Started || !m_Request)
                return;
            m_Started = true;
        }
        if (body && length != 0)
        {
            // The bytes are copied, so the caller may free its buffer when this returns even if
            // the transfer has not begun. An empty body leaves hasBody alone and the method alone
            // then decides what is sent.
            m_Request->body.assign(static_cast<const char*>(body), static_cast<size_t>(length));
            m_Request->hasBody = true;
            m_Request->SetHeader("Content-Length", std::to_string(length));
        }
        CreateWWWOperationQueues();
        OperationQueue* queue = IsFileURL(m_Request->url) ? s_FileQueue : s_WebQueue;
        m_Queue = queue;
        // Has to be set before the operation is queued, since the transfer may start on another
        // thread right away and reads it while configuring curl.
        if (blocking)
            m_ManualRedirect = true;
        queue->AddOperation([self] { self->RunTransfer(); });
        if (blocking)
            Wait();
    }

    // ------------------------------------------------------------ the transfer

    namespace
    {
        // Each transfer thread keeps one easy and one multi handle between its transfers: a
        // fresh pair cost as much as a small request's JSON, and the multi handle's connection
        // cache lets a server that keeps connections open take the thread's next request on the
        // same one. The easy handle is reset when it comes back, so every transfer sets all of
        // its options afresh and none reaches the next one.
        struct TransferHandles
        {
            CURL* easy = nullptr;
            CURLM* multi = nullptr;
            // Set while a transfer on this thread uses the pair, so that a nested one does not
            // take the same handles.
            bool lent = false;
            // Runs when the thread ends and closes the connections kept open in the multi handle.
            ~TransferHandles()
            {
                if (easy)
                    curl_easy_cleanup(easy);
                if (multi)
                    curl_multi_cleanup(multi);
            }
        };
        thread_local TransferHandles t_TransferHandles;
    }

    // One run of one request on the queue's thread. Run drives curl, curl calls back into the
    // On... methods on that same thread, and these either report to the transport or record why
    // the transfer should stop; Run reads that record when curl returns. It lives on the stack of
    // RunTransfer.
    class WWWTransfer
    {
    public:
        // The file test reads m_Request, not the parameter, which has been moved from by then.
        // This depends on m_Request being declared before m_IsFile, because members are
        // initialised in the order of declaration.
        explicit WWWTransfer(OrvanWWWConnectionDelegate& c, std::shared_ptr<WWWRequest> request)
            : m_C(c), m_Request(std::move(request)), m_IsFile(IsFileURL(m_Request->url)) {}
        // A borrowed pair goes back to the thread and a pair made for this transfer is destroyed.
        // The reset matters for the borrowed one: its options still point at this object, its
        // error buffer and its header list, which are about to go.
        ~WWWTransfer()
        {
            if (m_Headers)
                curl_slist_free_all(m_Headers);
            if (m_Multi && m_Easy)
                curl_multi_remove_handle(m_Multi, m_Easy);
            if (m_Borrowed)
            {
                curl_easy_reset(m_Easy);
                t_TransferHandles.lent = false;
                return;
            }
            if (m_Easy)
                curl_easy_cleanup(m_Easy);
            if (m_Multi)
                curl_multi_cleanup(m_Multi);
        }

        void Run();

    private:
        // The single gate to the transport. The mutex is held while the callback runs, which is
        // what lets Cleanup wait for it, and the silenced and abort flags are tested under it. It
        // uses the connection's own callback table if there is one and the shared table if not.
        template <class F>
        void Report(F&& f)
        {
            std::lock_guard<std::recursive_mutex> lock(m_C.m_CallbackMutex);
            if (m_C.m_Silenced || m_C.shouldAbort())
                return;
            f(m_C.m_OwnCallbacks ? *m_C.m_OwnCallbacks : s_Callbacks);
        }
        void ReportError(int64_t code, const char* message)
        {
            Report([&](const WWWTransportCallbacks& cb) { if (cb.error) cb.error(m_C.m_Udata, code, message); });
        }
        // The first failure is kept. When a callback stops curl by returning a short count, curl
        // adds a write error of its own, and this rule keeps that from hiding the real cause.
        void Fail(int64_t code, std::string message)
        {
            if (m_FailCode == 0)
            {
                m_FailCode = code;
                m_FailMessage = std::move(message);
            }
        }

        bool Configure();
        bool PreflightFile();
        // curl takes plain function pointers, so these static functions turn its user pointer back
        // into the object. The size in bytes is the product of the two numbers curl passes.
        static size_t HeaderThunk(char* p, size_t size, size_t n, void* self) { return static_cast<WWWTransfer*>(self)->OnHeader(p, size * n); }
        static size_t WriteThunk(char* p, size_t size, size_t n, void* self) { return static_cast<WWWTransfer*>(self)->OnData(p, size * n); }
        static int ProgressThunk(void* self, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) { return static_cast<WWWTransfer*>(self)->OnProgress(ultotal, ulnow); }
        static int LookupThunk(void*, void*, void* self) { return static_cast<WWWTransfer*>(self)->OnLookup() ? 0 : 1; }
        // false: the name is answered as not found without a lookup.
        bool OnLookup();
        // Returns n to go on. Any other count, here 0, makes curl end the transfer with a write
        // error; OnData follows the same rule.
        size_t OnHeader(const char* p, size_t n);
        size_t OnData(const char* p, size_t n);
        int OnProgress(curl_off_t total, curl_off_t now);
        // false: stop this transfer (a redirect reported, a retry with credentials).
        bool OnHeadersComplete();
        void HandleResponse(bool http, int64_t status, const std::vector<std::pair<std::string, std::string>>& headers);
        const std::string* FindBlockHeader(const char* name) const;
        std::string BodyLimitMessage() const { return "The response body exceeds the limit of " + std::to_string(m_Request->maximumBodyLength) + " bytes."; }
        // Sets curl's overall time-out to what is left of the deadline; false when nothing is.
        bool ArmDeadline();
        std::string AbsoluteLocation(const std::string& location) const;

        // A plain reference, kept valid by whoever runs the transfer: the queued operation or the
        // one-go function holds a shared_ptr until it is over.
        OrvanWWWConnectionDelegate& m_C;
        std::shared_ptr<WWWRequest> m_Request;
        bool m_IsFile;
        CURL* m_Easy = nullptr;
        CURLM* m_Multi = nullptr;
        bool m_Borrowed = false;   // the handles are the thread's kept pair
        // curl keeps the pointer to this list and does not copy it, so the list is freed only in
        // the destructor. A handle duplicated for a retry uses the same list.
        curl_slist* m_Headers = nullptr;
        char m_ErrorBuffer[CURL_ERROR_SIZE] = {};

        // The response being read (one header block; 1xx, followed redirects and
        // answered challenges come before the final one).
        std::vector<std::pair<std::string, std::string>> m_BlockHeaders;
        // Lower-cased name -> its place in m_BlockHeaders: a repeated name joins the
        // first without a scan of every header before it.
        std::unordered_map<std::string, size_t> m_BlockHeaderIndex;
        int64_t m_BlockStatus = 0;
        // Counted for one block; it starts again at a status line, so redirects and interim
        // responses do not add up against the limit.
        size_t m_HeaderBytes = 0;
        bool m_BlockComplete = false;
        bool m_ResponseReported = false;
        bool m_DropBody = false;
        // Counts only bytes meant for the transport. The bodies of followed redirects and of a
        // held 401 are not included.
        uint64_t m_BodyBytes = 0;
        // Starts at -1, a count curl does not report, so the first real progress value is seen as
        // a change.
        curl_off_t m_LastUpload = -1;

        bool m_StopQuietly = false;    // the manual redirect was reported
        bool m_Retry = false;          // answer the challenge: send again with the credential
        bool m_ExpectProbe = false;    // curl asks once without credentials to learn the scheme
        // The 401 of curl's own round, kept until curl answers it: when curl cannot,
        // it is the final response and arrives whole.
        bool m_HoldProbe = false;
        std::string m_ProbeBody;
        int m_AuthRounds = 0;
        ChallengeAnswer m_Credential;
        unsigned long m_CurlAuth = 0;
        // Zero means that nothing has failed.
        int64_t m_FailCode = 0;
        std::string m_FailMessage;
        // One end time for the whole transfer, retries included, on a clock that changes to the
        // system time do not move.
        std::chrono::steady_clock::time_point m_Deadline;
    };

    // Moves the request out under the lock, so an object can be run once only: afterwards
    // m_Request is empty and Start would refuse as well. A connection aborted while still in the
    // queue leaves here without touching the network.
    void OrvanWWWConnectionDelegate::RunTransfer()
    {
        std::shared_ptr<WWWRequest> request;
        {
            std::lock_guard<std::mutex> lock(m_DoneMutex);
            if (m_Done || m_ShouldAbort)
                return;
            request = std::shared_ptr<WWWRequest>(std::move(m_Request));
        }
        WWWTransfer transfer(*this, std::move(request));
        transfer.Run();
    }

    // Checks a file before curl opens it, to tell a missing file, a directory and a forbidden path
    // apart; curl's single read error would merge them. The path is percent-decoded first, so
    // a%20b is looked up as "a b". A file that exists but cannot be opened passes here and fails
    // later through MapCurlError.
    bool WWWTransfer::PreflightFile()
    {
        URLHandle u;
        if (curl_url_set(u.h, CURLUPART_URL, m_Request->url.c_str(), 0) != CURLUE_OK)
        {
            Fail(kURLErrorBadURL, "bad URL");
            return false;
        }
        const std::string path = u.Get(CURLUPART_PATH, CURLU_URLDECODE);
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
        {
            if (errno == EACCES)
                Fail(kURLErrorNoPermissionsToReadFile, "You don't have permission to view the file.");
            else
                Fail(kURLErrorFileDoesNotExist, "The requested file does not exist.");
            return false;
        }
        if (S_ISDIR(st.st_mode))
        {
            Fail(kURLErrorFileIsDirectory, "The file is a directory.");
            return false;
        }
        return true;
    }

    // Obtains the handles and sets the options for the first round. Since a kept handle was reset
    // when it came back, an option not set here has curl's default. Returns false with a failure
    // recorded when no handles can be had.
    bool WWWTransfer::Configure()
    {
        GlobalInit();
        TransferHandles& kept = t_TransferHandles;
        if (!kept.lent)
        {
            // A transfer started from within another one's callback on this thread makes its own pair.
            if (!kept.easy)
                kept.easy = curl_easy_init();
            if (!kept.multi)
                kept.multi = curl_multi_init();
            // Both handles are needed to borrow. If only one could be made, it stays with the
            // thread and this transfer tries to make a pair of its own.
            if (kept.easy && kept.multi)
            {
                kept.lent = true;
                m_Borrowed = true;
                m_Easy = kept.easy;
                m_Multi = kept.multi;
            }
        }
        if (!m_Borrowed)
        {
            m_Easy = curl_easy_init();
            m_Multi = curl_multi_init();
        }
        if (!m_Easy || !m_Multi)
        {
            Fail(kURLErrorUnknown, "The transfer could not be set up.");
            return false;
        }
        WWWRequest& r = *m_Request;
        CURL* e = m_Easy;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_ErrorBuffer);
        // Keeps curl from using signals for its time-outs, which is not workable with transfers on
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Only what the web layer serves; a redirect never leads to a local file.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // In manual mode curl stops at the redirect, which OnHeadersComplete reports to the
        // transport in place of following it.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, m_C.m_ManualRedirect ? 0L : 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 16L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        // Zero, negative, infinite and NaN intervals fall back to 60 seconds.
        const double timeout = r.timeoutInterval > 0 && std::isfinite(r.timeoutInterval) ? r.timeoutInterval : 60.0;
        // The connect limit keeps fractions and the idle limit below is rounded up, since curl
        // takes it in whole seconds. 2.5 gives 2500 ms here and 3 s there; 0.4 becomes 1 s, where
        // cutting it to 0 would switch the idle check off.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000.0));
        // Idle time-out: fewer than one byte a second for the whole interval.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::ceil(timeout)));
        // A declared length beyond the limit is refused before its body is waited for.
        if (r.maximumBodyLength < static_cast<uint64_t>(INT64_MAX))
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maximumBodyLength));
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WWWTransfer::HeaderThunk);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WWWTransfer::WriteThunk);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &WWWTransfer::ProgressThunk);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
        // curl calls the progress function only when this is 0. Besides reporting uploads, that
        // call lets an abort stop a transfer while no data is moving.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        // Every lookup, the first URL's and each followed redirect's, passes here.
        curl_easy_setopt(e, CURLOPT_RESOLVER_START_FUNCTION, &WWWTransfer::LookupThunk);
        curl_easy_setopt(e, CURLOPT_RESOLVER_START_DATA, this);

        if (r.hasBody)
        {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            // curl keeps this pointer and does not copy the bytes. The body lives in m_Request,
            // which this object holds until after the last round. Setting it also makes the
            // request a POST, so other methods have to put their name back below.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
            if (r.method != "POST")
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        }
        else if (r.method == "HEAD")
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        else if (r.method == "POST")
        {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // States an empty body outright; without a size curl would try to read one from its
            // read callback.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        }
        else if (r.method != "GET")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());

        // No "Expect: 100-continue" round: the platform sends bodies straight away.
        m_Headers = curl_slist_append(m_Headers, "Expect:");
        for (const auto& h : r.headers)
        {
            // A line break in a name or value would start a header (or a request) of its own.
            if (h.first.empty() || h.first.find_first_of("\r\n:") != std::string::npos || h.second.find_first_of("\r\n") != std::string::npos)
            {
                PlatformLog("WWWConnection: header \"%s\" dropped: it holds a line break\n", h.first.c_str());
                continue;
            }
            // curl reads "Name:" with nothing after it as an order to remove the header, and
            // "Name;" as a header to send with an empty value. The semicolon form keeps a caller's
            // empty header in the request.
            const std::string line = h.second.empty() ? h.first + ";" : h.first + ": " + h.second;
            m_Headers = curl_slist_append(m_Headers, line.c_str());
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, m_Headers);
        return true;
    }

    // Decides for the host being fetched now whether a lookup may go ahead. The fixed rule comes
    // first, so the hook is not asked about names that cannot resolve. If the URL cannot be read,
    // host stays empty and goes to the hook in that form.
    bool WWWTransfer::OnLookup()
    {
        // The URL being fetched now: a followed redirect's once curl follows it. Behind a
        // proxy curl is looking up the proxy, but a destination that never resolves fails all the same.
        char* url = nullptr;
        std::string host;
        if (curl_easy_getinfo(m_Easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
        {
            URLHandle u;
            if (curl_url_set(u.h, CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
                host = u.Get(CURLUPART_HOST);
        }
        if (IsNeverResolvingHostName(host))
            return false;
        const WWWHostLookupHook hook = s_HostLookupHook.load();
        return !hook || hook(host);
    }

    // curl's overall time-out counts from the start of a round, so it is set anew before each.
    // With a deadline of 600 s and a first round of 2 s, the retry gets about 598000 ms. Zero must
    // not reach curl, which takes it as no limit at all; hence the failure when nothing is left.
    bool WWWTransfer::ArmDeadline()
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_Deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
        {
            Fail(kURLErrorTimedOut, "The request timed out.");
            return false;
        }
        curl_easy_setopt(m_Easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
        return true;
    }

    // Carries the transfer from configuration to the finished callback. Rounds repeat while
    // OnHeadersComplete asks for a retry with credentials; after that the outcome is settled in a
    // fixed order: abort or reported redirect, recorded failure, curl's result, a reply cut off in
    // its headers, then a response that had no body.
    void WWWTransfer::Run()
    {
        {
            // The clock starts here, when the operation runs, so time spent waiting in the queue
            // does not use up the deadline.
            const double d = m_Request->deadlineInterval;
            const double seconds = d > 0 && std::isfinite(d) ? d : GetDefaultWWWRequestDeadline();
            // Whole milliseconds: a deadline of years is as good as none, and stays in range.
            const double ms = std::min(seconds * 1000.0, 1e12);
            m_Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64_t>(ms));
        }
        // These failures come before any response, so the transport gets an error and then
        // finished, and waiters are released.
        if ((m_IsFile && !PreflightFile()) || !Configure())
        {
            ReportError(m_FailCode, m_FailMessage.c_str());
            Report([&](const WWWTransportCallbacks& cb) { if (cb.finished) cb.finished(m_C.m_Udata); });
            m_C.MarkDone();
            return;
        }
        {
            // From here Abort and Cleanup can break the poll below. The function captures the
            // multi handle, which stays the same across retries, and not the easy handle, which a
            // retry replaces.
            std::lock_guard<std::mutex> lock(m_C.m_DoneMutex);
            CURLM* multi = m_Multi;
            m_C.m_WakeTransfer = [multi] { curl_multi_wakeup(multi); };
        }

        CURLcode result = CURLE_OK;
        for (;;)
        {
            if (!ArmDeadline())
                break;
            curl_multi_add_handle(m_Multi, m_Easy);
            int running = 1;
            while (running && !m_C.shouldAbort())
            {
                if (curl_multi_perform(m_Multi, &running) != CURLM_OK)
                    break;
                // Sleeps until a socket is ready, curl_multi_wakeup is called or a second has
                // passed. Even without a wake-up the abort flag is therefore looked at again about
                // once a second.
                if (running)
                    curl_multi_poll(m_Multi, nullptr, 0, 1000, nullptr);
            }
            // Set afresh because a round stopped for a retry ends in a write error, which says
            // nothing about the round that follows.
            result = CURLE_OK;
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_Multi, &left))
                if (msg->msg == CURLMSG_DONE)
                    result = msg->data.result;
            // The easy handle has to be out of the multi handle before it is destroyed below or
            // added again for the next round.
            curl_multi_remove_handle(m_Multi, m_Easy);
            if (!m_Retry || m_C.shouldAbort())
                break;
            // Send again with the credential of the answered challenge.
            m_Retry = false;
            // Clears what belongs to the refused response. The deadline, the count of answered
            // challenges and the options are carried over.
            m_BlockHeaders.clear();
            m_BlockHeaderIndex.clear();
            m_BlockComplete = false;
            m_HeaderBytes = 0;
            m_DropBody = false;
            m_HoldProbe = false;
            m_ProbeBody.clear();
            m_ErrorBuffer[0] = 0;
            // A handle of the same options and no state: curl keeps what it read of
            // the refused round's challenge, and would answer and re-answer from it
            // in rounds of its own that the hook never sees.
            CURL* fresh = curl_easy_duphandle(m_Easy);
            if (!fresh)
            {
                Fail(kURLErrorUnknown, "The transfer could not be set up.");
                break;
            }
            curl_easy_cleanup(m_Easy);
            m_Easy = fresh;
            // The thread's kept pair has to point at the new handle: the old one is gone, and the
            // destructor hands the pair back by clearing the flag only.
            if (m_Borrowed)
                t_TransferHandles.easy = fresh;
            curl_easy_setopt(m_Easy, CURLOPT_USERNAME, m_Credential.user.c_str());
            curl_easy_setopt(m_Easy, CURLOPT_PASSWORD, m_Credential.password.c_str());
            // Only the scheme that was challenged: curl must not pick another one.
            curl_easy_setopt(m_Easy, CURLOPT_HTTPAUTH, m_CurlAuth);
            // Basic credentials go out with the first request. Digest needs values from the
            // server's challenge, so curl first sends the request without credentials and gets a
            // 401 that must not be taken for a refusal.
            m_ExpectProbe = m_CurlAuth != CURLAUTH_BASIC;
        }
        {
            // Taken out under the lock before the handles are returned or destroyed, so that a
            // late Abort or Cleanup finds nothing to wake.
            std::lock_guard<std::mutex> lock(m_C.m_DoneMutex);
            m_C.m_WakeTransfer = nullptr;
        }

        // Neither case sends a finished callback: an aborted connection reports nothing more, and
        // for a manual redirect the response was the last word.
        if (m_C.shouldAbort() || m_StopQuietly)
        {
            m_C.MarkDone();
            return;
        }
        // curl's result counts only when no callback recorded a cause of its own.
        if (m_FailCode == 0 && result != CURLE_OK)
        {
            if (result == CURLE_FILESIZE_EXCEEDED)
                Fail(kURLErrorDataLengthExceedsMaximum, BodyLimitMessage());
            else if (result == CURLE_OUT_OF_MEMORY && !m_IsFile && !m_ResponseReported)
                // curl refuses a single header line beyond its fixed maximum this way.
                Fail(kURLErrorBadServerResponse, "The server sent a header line longer than " + std::to_string(CURL_MAX_HTTP_HEADER) + " bytes.");
            else
            {
                const ErrorText t = MapCurlError(result, m_ErrorBuffer);
                std::string message = t.text ? t.text : (m_ErrorBuffer[0] ? m_ErrorBuffer : curl_easy_strerror(result));
                Fail(t.code, message);
            }
        }
        // An HTTP transfer that ended without the blank line after a final response's
        // headers was cut off: whatever status it began with is no answer.
        if (m_FailCode == 0 && !m_IsFile && !m_ResponseReported && !(m_BlockComplete && m_BlockStatus >= 200))
            Fail(kURLErrorNetworkConnectionLost, "The network connection was lost.");
        if (m_FailCode != 0)
        {
            // The error does not replace the finished callback, which follows below for failures
            // too. A response and part of the body may already have been delivered by then.
            ReportError(m_FailCode, m_FailMessage.c_str());
        }
        else if (!m_ResponseReported)
        {
            // No body came (or only curl's own round's, kept until now): the response is reported at the end.
            if (m_IsFile)
                HandleResponse(false, 200, {});
            else
            {
                HandleResponse(true, m_BlockStatus, m_BlockHeaders);
                // curl could not answer its own round's 401, so that response is final and the
                // body held back for it follows its headers here.
                if (m_HoldProbe && !m_ProbeBody.empty())
                {
                    const uint64_t expected = m_C.m_EstimatedLength;
                    Report([&](const WWWTransportCallbacks& cb) { if (cb.data) cb.data(m_C.m_Udata, m_ProbeBody.data(), m_ProbeBody.size(), expected); });
                }
            }
        }
        Report([&](const WWWTransportCallbacks& cb) { if (cb.finished) cb.finished(m_C.m_Udata); });
        m_C.MarkDone();
    }

    // Returns the first match or null. The pointer leads into m_BlockHeaders and is lost when the
    // next block clears them.
    const std::string* WWWTransfer::FindBlockHeader(const char* name) const
    {
        for (const auto& h : m_BlockHeaders)
            if (EqualsIgnoringCase(h.first, name))
                return &h.second;
        return nullptr;
    }

    // Setting a relative URL on a handle that already holds one resolves it against the first.
    // With /a/b as the current path, "c" becomes /a/c and "/c" stays /c on the same host. If
    // either URL does not parse, the location is passed on as it was received.
    std::string WWWTransfer::AbsoluteLocation(const std::string& location) const
    {
        char* effective = nullptr;
        curl_easy_getinfo(m_Easy, CURLINFO_EFFECTIVE_URL, &effective);
        URLHandle u;
        if (!effective || curl_url_set(u.h, CURLUPART_URL, effective, 0) != CURLUE_OK)
            return location;
        if (curl_url_set(u.h, CURLUPART_URL, location.c_str(), 0) != CURLUE_OK)
            return location;
        return u.Get(CURLUPART_URL);
    }

    // Receives one header line per call and builds up the current block. A status line starts a
    // block and an empty line completes it, at which point OnHeadersComplete decides whether the
    // transfer goes on. File transfers skip this, as they have no HTTP response to collect.
    size_t WWWTransfer::OnHeader(const char* p, size_t n)
    {
        if (m_C.shouldAbort())
        {
            m_C.MarkDone();
            return 0;
        }
        if (m_IsFile)
            return n;
        m_HeaderBytes += n;
        if (m_HeaderBytes > m_Request->maximumHeaderLength)
        {
            Fail(kURLErrorBadServerResponse, "The server sent more than " + std::to_string(m_Request->maximumHeaderLength) + " bytes of response headers.");
            return 0;
        }
        const char* end = p + n;
        if (n >= 5 && std::memcmp(p, "HTTP/", 5) == 0)
        {
            // A new response (after a 1xx, a followed redirect or a challenge).
            m_BlockHeaders.clear();
            m_BlockHeaderIndex.clear();
            m_BlockComplete = false;
            m_DropBody = false;
            m_HoldProbe = false;
            m_ProbeBody.clear();
            m_HeaderBytes = n;
            // The status is the number after the first blank, which serves "HTTP/1.1 404 Not
            // Found" and "HTTP/2 404" alike. A line without a blank gives status 0.
            const char* s = static_cast<const char*>(std::memchr(p, ' ', n));
            m_BlockStatus = s ? std::strtol(s + 1, nullptr, 10) : 0;
            return n;
        }
        const std::string line = Trim(p, end);
        if (line.empty())
        {
            m_BlockComplete = true;
            return OnHeadersComplete() ? n : 0;
        }
        if (*p == ' ' || *p == '\t')
        {
            // An obsolete folded line continues the previous value.
            if (m_BlockHeaders.empty())
            {
                Fail(kURLErrorBadServerResponse, "The server sent a malformed response header.");
                return 0;
            }
            m_BlockHeaders.back().second += " " + line;
            return n;
        }
        const char* colon = static_cast<const char*>(std::memchr(p, ':', n));
        if (!colon || colon == p)
        {
            Fail(kURLErrorBadServerResponse, "The server sent a malformed response header.");
            return 0;
        }
        std::string name = Trim(p, colon);
        std::string value = Trim(colon + 1, end);
        // Folds only the ASCII letters, independent of the locale. The name keeps the server's
        // spelling for the header text; only the key is folded.
        std::string key = name;
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        // Offers the place the header would take if it is new. When the key exists already,
        // at->second is the place of the first one and the value is joined there: two lines X: a
        // and x: b become one entry X: a, b.
        const auto [at, added] = m_BlockHeaderIndex.emplace(std::move(key), m_BlockHeaders.size());
        if (!added)
        {
            m_BlockHeaders[at->second].second += ", " + value;
            return n;
        }
        m_BlockHeaders.emplace_back(std::move(name), std::move(value));
        return n;
    }

    // Sorts out a completed header block. It returns true when the body should be read, whether
    // for delivery or to be dropped, and false to end the round, after setting m_Retry or
    // m_StopQuietly so that Run does not take curl's write error for a failure.
    bool WWWTransfer::OnHeadersComplete()
    {
        const int64_t status = m_BlockStatus;
        if (status >= 100 && status < 200)
            return true;   // an interim response; the real one follows

        const std::string* authenticate = status == 401 ? FindBlockHeader("WWW-Authenticate") : nullptr;
        if (authenticate && m_ExpectProbe)
        {
            // curl's own round without credentials; it answers this one itself.
            m_ExpectProbe = false;
            m_HoldProbe = true;
            return true;
        }
        // Only a scheme curl can answer is a challenge; any other 401 is a plain
        // response, delivered with its body.
        ParsedChallenge chosen;
        unsigned long curlAuth = 0;
        if (authenticate)
            for (const ParsedChallenge& p : ParseChallenges(*authenticate))
                if ((curlAuth = CurlAuthForScheme(p.scheme)) != 0)
                {
                    chosen = p;
                    break;
                }
        if (curlAuth != 0)
        {
            AuthenticationChallenge challenge;
            challenge.scheme = chosen.scheme;
            challenge.realm = chosen.realm;
            {
                URLHandle u;
                if (curl_url_set(u.h, CURLUPART_URL, m_Request->url.c_str(), 0) == CURLUE_OK)
                    challenge.host = u.Get(CURLUPART_HOST);
            }
            // The number of challenges answered so far: 0 at the first, 1 after one refused
            // answer. It can reach 4, and an answer given at that fifth challenge is no longer
            // sent.
            challenge.previousFailureCount = m_AuthRounds;
            ChallengeAnswer answer;
            if (!m_C.HandleAuthenticationChallenge(challenge, answer))
            {
                // The URL's credentials get one try. The first challenge the hook declines finds a
                // count of 0 and uses them; if they are refused, the next finds 1, the answer
                // stays empty and the 401 goes to the transport. Both user and password have to be
                // non-empty.
                const int before = m_C.m_RetryCount++;
                // Discards whatever the hook may have filled in before it declined.
                answer = ChallengeAnswer();
                if (before == 0 && !m_C.m_User.empty() && !m_C.m_Password.empty())
                {
                    answer.useCredential = true;
                    answer.user = m_C.m_User;
                    answer.password = m_C.m_Password;
                }
            }
            // A hook that answers every round would loop against a server that refuses.
            if (answer.useCredential && ++m_AuthRounds <= 4)
            {
                // Run applies these after the round has ended. Returning false stops curl before
                // the body, so the transport sees nothing of the refused response.
                m_Credential = answer;
                m_CurlAuth = curlAuth;
                m_Retry = true;
                return false;
            }
            // Cancelled: the response itself reaches the transport.
        }

        const std::string* location = FindBlockHeader("Location");
        if (IsFollowedRedirect(status) && location)
        {
            if (!m_C.m_ManualRedirect)
            {
                m_DropBody = true;   // the platform follows it; only the final response counts
                return true;
            }
            // Works on a copy so that the transport gets an absolute target while the block keeps
            // what the server sent.
            std::vector<std::pair<std::string, std::string>> copy = m_BlockHeaders;
            for (auto& h : copy)
                if (EqualsIgnoringCase(h.first, "Location"))
                    h.second = AbsoluteLocation(*location);
            HandleResponse(true, status, copy);
            m_StopQuietly = true;
            // Releases a blocking Start as soon as the redirect has been reported, before curl has
            // wound up the round.
            m_C.MarkDone();
            return false;
        }
        HandleResponse(true, status, m_BlockHeaders);
        return true;
    }

    // Stores the response in the connection and reports it. For a status of 400 or more, the error
    // callback with that positive status comes before the response callback; the body still
    // follows as data. A file passes http as false and is reported as status 200.
    void WWWTransfer::HandleResponse(bool http, int64_t status, const std::vector<std::pair<std::string, std::string>>& headers)
    {
        if (m_C.shouldAbort())
        {
            m_C.MarkDone();
            return;
        }
        m_ResponseReported = true;
        m_C.m_Status = 200;
        if (http)
        {
            m_C.m_Status = status;
            m_C.m_SawHTTPResponse = true;
            // The header text begins with a fixed HTTP/1.1 line whatever version the server spoke,
            // and uses the texts from above, not the server's: a 200 gives "Status: HTTP/1.1 200
            // no error".
            std::string text = "Status: HTTP/1.1 " + std::to_string(status) + " " + LocalizedStringForStatusCode(status) + "\n";
            int64_t contentLength = -1;
            for (const auto& h : headers)
            {
                text += h.first + ": " + h.second + "\n";
                if (EqualsIgnoringCase(h.first, "Content-Length"))
                {
                    char* endp = nullptr;
                    const long long v = std::strtoll(h.second.c_str(), &endp, 10);
                    // Takes the number only if at least one digit was read and it is not negative,
                    // so "abc" and "-5" leave the length unknown.
                    if (endp != h.second.c_str() && v >= 0)
                        contentLength = v;
                }
            }
            m_C.m_ResponseHeader = std::move(text);
            // Zero stands for unknown as well as for an empty body. A 3xx status gives zero too,
            // whatever length it declares.
            m_C.m_EstimatedLength = contentLength >= 1 && !(status >= 300 && status <= 399) ? static_cast<uint64_t>(contentLength) : 0;
            if (status >= 400)
                ReportError(status, LocalizedStringForStatusCode(status));
        }
        // Null tells the transport that there was no HTTP response, as with a file.
        const char* header = m_C.m_SawHTTPResponse ? m_C.m_ResponseHeader.c_str() : nullptr;
        const int64_t st = m_C.m_Status;
        const uint64_t expected = m_C.m_EstimatedLength;
        Report([&](const WWWTransportCallbacks& cb) { if (cb.response) cb.response(m_C.m_Udata, st, expected, header); });
    }

    // Receives body bytes and sends each piece on as it comes, so nothing builds up here except a
    // held 401. For a file the first piece also triggers the response, since no header block
    // announces it.
    size_t WWWTransfer::OnData(const char* p, size_t n)
    {
        if (m_C.shouldAbort())
        {
            m_C.MarkDone();
            return 0;
        }
        if (m_DropBody)
            return n;
        if (m_HoldProbe)
        {
            // A held body gets the same limit as a delivered one, tested before it grows.
            if (m_ProbeBody.size() + n > m_Request->maximumBodyLength)
            {
                Fail(kURLErrorDataLengthExceedsMaximum, BodyLimitMessage());
                return 0;
            }
            m_ProbeBody.append(p, n);
            return n;
        }
        if (!m_ResponseReported)
        {
            if (m_IsFile)
                HandleResponse(false, 200, {});
            else if (m_BlockComplete)
                HandleResponse(true, m_BlockStatus, m_BlockHeaders);
            else
            {
                Fail(kURLErrorBadServerResponse, "The server sent a body before the end of its headers.");
                return 0;
            }
        }
        // Catches bodies that declared no length or sent more than they declared. With a limit of
        // 10 bytes, a first piece of 6 is delivered; a second of 6 makes 12, so the transfer fails
        // and that piece is not passed on.
        m_BodyBytes += n;
        if (m_BodyBytes > m_Request->maximumBodyLength)
        {
            Fail(kURLErrorDataLengthExceedsMaximum, BodyLimitMessage());
            return 0;
        }
        const uint64_t expected = m_C.m_EstimatedLength;
        Report([&](const WWWTransportCallbacks& cb) { if (cb.data) cb.data(m_C.m_Udata, p, n, expected); });
        return n;
    }

    // A result other than 0 makes curl stop the transfer. curl calls this repeatedly even when
    // nothing has moved, so only a changed upload count is reported, and transfers without an
    // upload report none.
    int WWWTransfer::OnProgress(curl_off_t total, curl_off_t now)
    {
        if (m_C.shouldAbort())
            return 1;
        if (total > 0 && now != m_LastUpload && now > 0)
        {
            m_LastUpload = now;
            Report([&](const WWWTransportCallbacks& cb) {
                if (cb.uploadProgress)
                    cb.uploadProgress(m_C.m_Udata, static_cast<uint64_t>(now), static_cast<uint64_t>(total));
            });
        }
        return 0;
    }

    // ------------------------------------------------------------ sending in one go

    namespace
    {
        // Gathers what the callbacks deliver; they receive its address as their user data.
        struct OneGoResult
        {
            URLResponse response;
            std::string data;
            URLLoadError error;
        };
    }

    // Runs a whole transfer inside one operation of the given queue and then calls the completion
    // on that thread. It goes around the registry, the class names and Start, so no caller has to
    // destroy anything. Errors and HTTP error statuses differ in the result: a 404 arrives as a
    // response with its data and no load error.
    void CustomSendAsynchronousRequest(const WWWRequest& request, OperationQueue& queue, URLCompletionHandler completion)
    {
        // Copied before the operation is queued, so the caller's request may change or go away
        // once this returns. A shared_ptr keeps copies of the closure cheap.
        auto copy = std::make_shared<WWWRequest>(request);
        queue.AddOperation([copy, completion = std::move(completion)] {
            // Static, so it is built once and outlasts the connections that point at it. The
            // callbacks capture nothing; the result they write to comes in as the user data.
            static const WWWTransportCallbacks kCollect = [] {
                WWWTransportCallbacks cb;
                cb.response = [](void* u, int64_t status, uint64_t expected, const char* header) {
                    URLResponse& r = static_cast<OneGoResult*>(u)->response;
                    r.received = true;
                    r.isHTTP = header != nullptr;
                    r.statusCode = status;
                    r.expectedContentLength = expected;
                    r.headerText = header ? header : "";
                };
                cb.error = [](void* u, int64_t code, const char* message) {
                    // Statuses are positive: they come with their response and are no failure here.
                    if (code < 0)
                        static_cast<OneGoResult*>(u)->error = URLLoadError{code, message ? message : ""};
                };
                cb.data = [](void* u, const void* bytes, size_t length, uint64_t) {
                    static_cast<OneGoResult*>(u)->data.append(static_cast<const char*>(bytes), length);
                };
                return cb;
            }();
            // Declared outside the block that holds the connection, so it outlives the transfer
            // writing into it.
            OneGoResult result;
            {
                auto c = std::make_shared<PlainConnection>();
                c->m_Udata = &result;
                c->m_URL = copy->url;
                // Has to come before the request's URL is set, because it removes the credentials
                // from m_URL, which is then copied into the request.
                c->ExtractUserPassFromUrl();
                c->m_Request = std::make_unique<WWWRequest>(*copy);
                c->m_Request->url = c->m_URL;
                c->m_OwnCallbacks = &kCollect;
                c->m_Started = true;
                // Returns only when the transfer is over, so the result is complete when the
                // completion handler gets it.
                c->RunTransfer();   // here, on the queue's thread
            }
            if (completion)
                completion(result.response, result.data, result.error);
        });
    }

    // ------------------------------------------------------------ the six functions

    WWWConnection* CreateWWWConnection(void* udata, const char* method, const WWWHeaders& headers, const char* url)
    {
        // A null url counts as an empty string and a null method as GET. The request is built from
        // the connection's own url(), from which the credentials have already been taken.
        std::shared_ptr<OrvanWWWConnectionDelegate> c = OrvanWWWConnectionDelegate::NewDelegateWithURL(url ? url : "", udata);
        std::unique_ptr<WWWRequest> request = OrvanWWWConnectionDelegate::NewRequestForHTTPMethod(method ? method : "GET", c->url(), headers);
        c->m_Request = std::move(request);
        ClassRegistry& r = Registry();
        // Locked only now, because the two calls above take the same mutex for their lookups.
        std::lock_guard<std::mutex> lock(r.mutex);
        // This entry is the reference behind the plain pointer that is returned. The pointer stays
        // good until DestroyWWWConnection removes it.
        r.owned[c.get()] = c;
        return c.get();
    }

    void StartWWWConnection(WWWConnection* connection, const void* body, uint64_t length, bool blocking)
    {
        if (connection)
            connection->Start(body, length, blocking);
    }

    // Null counts as done, so a loop that polls this ends for it too.
    bool IsWWWConnectionDone(WWWConnection* connection) { return !connection || connection->IsDone(); }

    void WaitForWWWConnection(WWWConnection* connection)
    {
        if (connection)
            connection->Wait();
    }

    void AbortWWWConnection(WWWConnection* connection)
    {
        if (connection)
            connection->Abort();
    }

    // Silences the connection first and then gives up the caller's reference. If the transfer is
    // still queued or winding up, its operation holds another one and the object goes away when
    // that ends. The caller must not use the pointer afterwards.
    void DestroyWWWConnection(WWWConnection* connection)
    {
        if (!connection)
            return;
        connection->Cleanup();
        // Declared outside the locked block so that, if this is the last reference, the
        // connection's destructor runs after the registry mutex has been released.
        std::shared_ptr<OrvanWWWConnectionDelegate> last;
        {
            ClassRegistry& r = Registry();
            std::lock_guard<std::mutex> lock(r.mutex);
            auto it = r.owned.find(connection);
            if (it == r.owned.end())
                return;
            last = std::move(it->second);
            r.owned.erase(it);
        }
    }
}
