#pragma once
// What the message service's addresses in ServiceSettings.json must be, shared by the data
// builder (which refuses the file) and the settings' reader (which drops a bad value from a
// copy the builder never saw). Every call's address is base + game path + '/' + endpoint, so
// a base must be a plain http(s) root and the game path one segment: nothing in either may
// reach another host, a query, or a directory above the service.
#include <cctype>
#include <string>
#include <string_view>

namespace Game::App::MessageServiceRules
{
inline constexpr size_t kMaxBaseLength = 512;
inline constexpr size_t kMaxGamePathLength = 64;

// Empty when the text is a usable base address; otherwise why not (after "is <value>, ").
inline std::string BaseUrlProblem(std::string_view url)
{
    const std::string bad = "not an http(s) address with a host and a plain path";
    if (url.empty() || url.size() > kMaxBaseLength)
        return bad;
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7f || c == '\\' || c == '"')
            return bad;
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return bad;
    std::string lower(url.substr(0, scheme));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower != "http" && lower != "https")
        return bad;
    const std::string_view rest = url.substr(scheme + 3);
    const size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    const std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    // A host of letters, digits, '-' and '.', then an optional port; no user part (a password in the clear).
    const size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (host.empty() || host.front() == '.' || host.front() == '-')
        return bad;
    for (const char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            return bad;
    if (colon != std::string_view::npos)
    {
        const std::string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5)
            return bad;
        long value = 0;
        for (const char c : port)
        {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return bad;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535)
            return bad;
    }
    // The path: segments of letters, digits, '-', '_', '.' and '~', none of them a step up
    // (also when percent-encoded, as a server may decode it).
    if (path.find('%') != std::string_view::npos || path.find("//") != std::string_view::npos)
        return bad;
    size_t start = 1;
    while (start < path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (segment == "." || segment == "..")
            return bad;
        for (const char c : segment)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' && c != '~')
                return bad;
        start = end + 1;
    }
    return {};
}

// Empty when the text is one path segment of letters, digits, '-', '_' or '.', not dots alone.
inline std::string GamePathProblem(std::string_view segment)
{
    const std::string bad = "not one path segment of 1 to 64 letters, digits, '-', '_' or '.'";
    if (segment.empty() || segment.size() > kMaxGamePathLength || segment.find_first_not_of('.') == std::string_view::npos)
        return bad;
    for (const char c : segment)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            return bad;
    return {};
}

// base + game path + '/', with one separator between the base and the segment.
inline std::string ComposePrefix(std::string_view base, std::string_view gamePath)
{
    std::string prefix(base);
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    prefix.append(gamePath);
    prefix += '/';
    return prefix;
}
} // namespace Game::App::MessageServiceRules
