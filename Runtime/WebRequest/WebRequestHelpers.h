#pragma once
// The pieces a web request and the legacy download share: the error numbering
// with its texts, the header map ordered and looked up ignoring ASCII letter
// case, the response record of one hop and the redirect counter.
#include <cstdint>
#include <map>
#include <string>

enum WebError : int32_t
{
    kWebErrorOK = 0,
    kWebErrorOKCached = 1,           // finished without a transfer
    kWebErrorUnknown = 2,
    kWebErrorSDKError = 3,
    kWebErrorUnsupportedProtocol = 4,
    kWebErrorMalformattedUrl = 5,
    kWebErrorCannotResolveProxy = 6,
    kWebErrorCannotResolveHost = 7,
    kWebErrorCannotConnectToHost = 8,
    kWebErrorAccessDenied = 9,
    kWebErrorGenericHttpError = 10,
    kWebErrorWriteError = 11,
    kWebErrorReadError = 12,
    kWebErrorOutOfMemory = 13,
    kWebErrorTimeout = 14,
    kWebErrorHTTPPostError = 15,
    kWebErrorSSLCannotConnect = 16,
    kWebErrorAborted = 17,
    kWebErrorTooManyRedirects = 18,
    kWebErrorReceivedNoData = 19,
    kWebErrorSSLNotSupported = 20,
    kWebErrorFailedToSendData = 21,
    kWebErrorFailedToReceiveData = 22,
    kWebErrorSSLCertificateError = 23,
    kWebErrorSSLCipherNotAvailable = 24,
    kWebErrorSSLCACertError = 25,
    kWebErrorUnrecognizedContentEncoding = 26,
    kWebErrorLoginFailed = 27,
    kWebErrorSSLShutdownFailed = 28,
    kWebErrorRedirectLimitInvalid = 29,
    kWebErrorInvalidRedirect = 30,
    kWebErrorCannotModifyRequest = 31,
    kWebErrorHeaderNameContainsInvalidCharacters = 32,
    kWebErrorHeaderValueContainsInvalidCharacters = 33,
    kWebErrorCannotOverrideSystemHeaders = 34,
    kWebErrorAlreadySent = 35,
    kWebErrorInvalidMethod = 36,
    kWebErrorNotImplemented = 37,
    kWebErrorNoInternetConnection = 38,
};

// The fixed text of a failure code (2 to 38); null for every other code.
const char* GetWebErrorString(int32_t code);
// A URL-loading error code of the URL transport as a web error code.
int32_t TranslatePlatformError(int64_t code);

// Byte-wise order in which 'A' to 'Z' compare as 'a' to 'z'; a prefix sorts first.
struct HeaderNameLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

class HeaderHelper
{
public:
    typedef std::map<std::string, std::string, HeaderNameLess> Map;

    // 32 bad name, 33 bad value, 34 a system-specified name (exact case), else stores it: 0.
    int32_t SetHeader(const std::string& name, const std::string& value, bool replace);
    // Absent: inserted; present: replaced, or "," and the value appended.
    void SetUnvalidated(const std::string& name, const std::string& value, bool replace);
    const std::string* Get(const std::string& name) const;
    // Merges a response header block (one "Name: value" a line).
    void ParseHeaders(const char* text);
    // "Name: value\r\n" for every entry in map order.
    std::string ToString() const;

    const Map& GetMap() const { return m_Headers; }
    bool Empty() const { return m_Headers.empty(); }
    void Clear() { m_Headers.clear(); }

    static bool IsValidName(const std::string& name);
    static bool IsValidValue(const std::string& value);
    static bool IsSystemSpecified(const std::string& name);

private:
    Map m_Headers;
};

class StatusHelper
{
public:
    virtual ~StatusHelper() = default;
    virtual int64_t GetStatusCode() const { return m_StatusCode; }
    virtual bool SetStatusCode(int64_t code)
    {
        m_StatusCode = code;
        return true;
    }
    virtual bool IsErrorStatus() const { return m_StatusCode >= 400; }
    virtual bool IsFinalStatus() const { return !IsRedirectStatus() && m_StatusCode != 100 && m_StatusCode != 101; }
    virtual bool IsRedirectStatus() const { return IsRedirect(m_StatusCode); }

    static bool IsRedirect(int64_t status) { return status >= 300 && status <= 307 && status != 304 && status != 306; }

private:
    int64_t m_StatusCode = 0;
};

// One hop's answer.
struct WebResponseRecord : StatusHelper
{
    HeaderHelper headers;
    std::string url;   // the download object keeps its URL here
};

class RedirectHelper
{
public:
    static constexpr int32_t kMaxRedirectLimit = 128;
    // 29 above 128 or below the redirects already followed; negative: unlimited (-1).
    int32_t SetRedirectLimit(int32_t limit);
    int32_t GetRedirectLimit() const { return m_Limit; }
    // Counts a redirect status; 18 once the count passes the limit.
    int32_t OnRedirect(int64_t status);
    static bool RedirectRequiresGet(int64_t status) { return status == 302 || status == 303; }
    uint32_t GetRedirectCount() const { return m_Count; }

private:
    int32_t m_Limit = 32;
    uint32_t m_Count = 0;
};
