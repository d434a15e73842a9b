/*
 * Gives request code texts for web error codes, a translation of the URL transport's error numbers
 * into those codes, a checked header map and a redirect limit. Headers come in by two paths:
 * SetHeader validates what a caller sets and then hands over to SetUnvalidated, while ParseHeaders
 * splits a received block and calls SetUnvalidated directly. Both end in one map ordered by
 * HeaderNameLess, so a name is found whatever its letter case. A refused name, value or limit is
 * reported as a WebError number.
 */
#include "Runtime/WebRequest/WebRequestHelpers.h"

#include <cstring>

namespace
{
// Indexed by code minus 2, so the order must follow the WebError enumeration: a text inserted in
// the middle shifts the texts of the codes after it.
const char* const kWebErrorTexts[] = {
    "Unknown Error",
    "Backend Initialization Error",
    "Unsupported Protocol",
    "Malformed URL",
    "Cannot resolve proxy",
    "Cannot resolve destination host",
    "Cannot connect to destination host",
    "Access denied",
    "Generic/unknown HTTP error",
    "Unable to write data",
    "Unable to read data",
    "Out of memory",
    "Request timeout",
    "Error during HTTP POST transmission",
    "Unable to complete SSL connection",
    "Request aborted",
    "Redirect limit exceeded",
    "Received no data in response",
    "Destination host does not support SSL",
    "Failed to transmit data",
    "Failed to receive data",
    "Destination host has an erroneous SSL certificate",
    "Unable to load SSL Cipher for verification",
    "SSL CA certificate error",
    "Unrecognized content-encoding",
    "Login failed",
    "SSL shutdown failed",
    "Redirect limit is invalid",
    "Encountered invalid redirect (missing Location header?)",
    "Cannot modify request at this time",
    "Header name contains invalid characters",
    "Header value contains invalid characters",
    "Cannot override system-specified headers",
    "Request already transmitted",
    "Invalid HTTP Method",
    "Not implemented",
    "No Internet Connection",
};
static_assert(sizeof(kWebErrorTexts) / sizeof(kWebErrorTexts[0]) == 37);

// Headers the engine or the URL transport owns; compared exactly.
const char* const kSystemHeaders[] = {
    "Accept-Charset", "Accept-Encoding", "Access-Control-Request-Headers", "Access-Control-Request-Method", "Connection",
    "Content-Length", "Date", "DNT", "Expect", "Host", "Keep-Alive", "Origin", "Referer", "TE", "Trailer",
    "Transfer-Encoding", "Upgrade", "User-Agent", "Via", "X-Orvan-Version",
};

inline unsigned char FoldHeaderByte(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool IsHeaderSeparator(unsigned char c)
{
    // strchr also matches the terminating zero of its string, so a zero byte must be excluded
    // first.
    return c != 0 && std::strchr("()<>@,;:\\\"/[]?={}", c) != nullptr;
}
} // namespace

const char* GetWebErrorString(int32_t code)
{
    // Codes 0 and 1 are successes and have no text; 2 maps to entry 0 and 38 to entry 36.
    if (code < 2 || code > 38)
        return nullptr;
    return kWebErrorTexts[code - 2];
}

int32_t TranslatePlatformError(int64_t code)
{
    switch (code)
    {
        case 300: return kWebErrorSSLNotSupported;
        case 303: return kWebErrorHeaderNameContainsInvalidCharacters;
        case 305: return kWebErrorMalformattedUrl;
        case 306: return kWebErrorCannotResolveProxy;
        case 122: return kWebErrorLoginFailed;
        case -999: return kWebErrorAborted;
        case -1003: return kWebErrorCannotResolveHost;
        case -1004: return kWebErrorCannotConnectToHost;
        case -1007: return kWebErrorTooManyRedirects;
        case -1009: return kWebErrorNoInternetConnection;
        case -1010: return kWebErrorInvalidRedirect;
        case -1015:
        case -1016: return kWebErrorUnrecognizedContentEncoding;
        case -1102: return kWebErrorReadError;
        case -1200: return kWebErrorSSLCannotConnect;
        case -3003: return kWebErrorWriteError;
        case -72007: return kWebErrorTimeout;
        default: break;
    }
    if (code >= -1206 && code <= -1201)
        return kWebErrorSSLCertificateError;
    return kWebErrorUnknown;
}

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
    {
        // Folding goes to lower case, so a byte such as '_' (0x5F) sorts before the letters;
        // folding to upper case would change the order of the map.
        const unsigned char x = FoldHeaderByte(static_cast<unsigned char>(a[i]));
        const unsigned char y = FoldHeaderByte(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool HeaderHelper::IsValidName(const std::string& name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (c < 0x21 || c > 0x7E || IsHeaderSeparator(c))
            return false;
    return true;
}

bool HeaderHelper::IsValidValue(const std::string& value)
{
    bool quoted = false;
    const size_t n = value.size();
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '"')
        {
            quoted = !quoted;
            continue;
        }
        if (c == '\\')
        {
            if (!quoted)
                return false;
            ++i;   // the escaped byte goes unchecked
            continue;
        }
        if (c == '\r')
        {
            // A folded line: CR LF and then a space or a tab, inside the value.
            if (i + 2 >= n || value[i + 1] != '\n' || (value[i + 2] != ' ' && value[i + 2] != '\t'))
                return false;
            // With the loop's own increment this passes all three bytes of the fold. A CR LF that
            // ends the value has no third byte and was refused above.
            i += 2;
            continue;
        }
        // Comments are not accepted in request header values.
        if (!quoted && (c == '(' || c == ')'))
            return false;
        if (c < 0x20 || c >= 0x7F)
            return false;
    }
    // A quote left open fails; so does a value ending in a backslash inside quotes, since the skip
    // then runs past the end with quoted still set.
    return !quoted;
}

bool HeaderHelper::IsSystemSpecified(const std::string& name)
{
    for (const char* s : kSystemHeaders)
        if (name == s)
            return true;
    return false;
}

int32_t HeaderHelper::SetHeader(const std::string& name, const std::string& value, bool replace)
{
    // The order of the checks decides the code: Host with a bad value gives 33, not 34. The map is
    // untouched on each failure.
    if (!IsValidName(name))
        return kWebErrorHeaderNameContainsInvalidCharacters;
    if (!IsValidValue(value))
        return kWebErrorHeaderValueContainsInvalidCharacters;
    if (IsSystemSpecified(name))
        return kWebErrorCannotOverrideSystemHeaders;
    SetUnvalidated(name, value, replace);
    return kWebErrorOK;
}

void HeaderHelper::SetUnvalidated(const std::string& name, const std::string& value, bool replace)
{
    // The key keeps the spelling of its first insertion: Accept with a, then accept with b and no
    // replace, leaves Accept with a,b.
    auto it = m_Headers.find(name);
    if (it == m_Headers.end())
        m_Headers.emplace(name, value);
    else if (replace)
        it->second = value;
    else
        it->second += "," + value;
}

const std::string* HeaderHelper::Get(const std::string& name) const
{
    // The pointer leads into the map: a later set of the same name changes the text behind it, and
    // Clear leaves it dangling.
    auto it = m_Headers.find(name);
    return it == m_Headers.end() ? nullptr : &it->second;
}

void HeaderHelper::ParseHeaders(const char* text)
{
    if (!text)
        return;
    const std::string all(text);
    if (all.find_first_not_of(" \t\r\n\f\v") == std::string::npos)
        return;
    size_t pos = 0;
    while (pos < all.size())
    {
        while (pos < all.size() && (all[pos] == '\r' || all[pos] == '\n'))
            ++pos;
        if (pos >= all.size())
            break;
        size_t end = all.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = all.size();
        // The search may run into a later line, hence the test against end. A line without a
        // colon, such as the status line, is passed over.
        const size_t colon = all.find(':', pos);
        if (colon != std::string::npos && colon < end)
        {
            const std::string name = all.substr(pos, colon - pos);
            size_t v = colon + 1;
            while (v < end && (all[v] == ' ' || all[v] == '\t'))
                ++v;
            const std::string value = all.substr(v, end - v);
            // A repeated name collects its values with commas, x and then y giving x,y. An empty
            // value replaces instead, so it clears the entry rather than adding a bare comma.
            SetUnvalidated(name, value, value.empty());
        }
        pos = end;
    }
}

std::string HeaderHelper::ToString() const
{
    std::string out;
    for (const auto& h : m_Headers)
    {
        out += h.first;
        out += ": ";
        out += h.second;
        out += "\r\n";
    }
    return out;
}

int32_t RedirectHelper::SetRedirectLimit(int32_t limit)
{
    if (limit > kMaxRedirectLimit)
        return kWebErrorRedirectLimitInvalid;
    if (limit >= 0 && uint32_t(limit) < m_Count)
        return kWebErrorRedirectLimitInvalid;
    m_Limit = limit < 0 ? -1 : limit;
    return kWebErrorOK;
}

int32_t RedirectHelper::OnRedirect(int64_t status)
{
    if (!StatusHelper::IsRedirect(status))
        return kWebErrorOK;
    // Counted before the comparison: with the limit 32 the 32nd redirect passes and the 33rd
    // fails, and a limit of 0 refuses the first. Unlimited requests are counted as well, which
    // SetRedirectLimit needs when a limit comes later.
    ++m_Count;
    if (m_Limit != -1 && m_Count > uint32_t(m_Limit))
        return kWebErrorTooManyRedirects;
    return kWebErrorOK;
}
