/*
 * Cuts and joins path text by searching for '/' and '.', mostly taking views and returning new
 * strings, with no state kept between calls. The names "." and ".." get no special treatment.
 * Trailing slashes matter: ParentPath skips them, while LastPathComponent returns an empty string
 * for "a/b/". The in-place and pointer-returning functions work on the caller's own characters.
 */
#include "Runtime/Core/Strings/PathNameUtility.h"

#include <cstring>

#include "Runtime/Core/Containers/DynamicArray.h"

core::string JoinPath(std::string_view a, std::string_view b)
{
    if (a.empty())
        return core::string(b);
    if (b.empty())
        return core::string(a);
    // The early returns make back() and front() valid. "a/" with "/b" loses one slash and "a" with
    // "b" gains one, so both give "a/b".
    bool aSlash = a.back() == '/';
    bool bSlash = b.front() == '/';
    core::string s;
    s.reserve(a.size() + b.size() + 1);
    s.append(a);
    if (aSlash && bSlash)
        b.remove_prefix(1);
    else if (!aSlash && !bSlash)
        s.push_back('/');
    s.append(b);
    return s;
}

core::string PathWithExtension(std::string_view path, std::string_view extension)
{
    // An extension already there stays: "a.txt" with "bak" gives "a.txt.bak".
    core::string s(path);
    if (!extension.empty())
    {
        s.push_back('.');
        s.append(extension);
    }
    return s;
}

core::string PathExtension(std::string_view path)
{
    // The scan from the end stops at the first '/', so "a.b/c" gives nothing and "x.tar.gz" gives
    // "gz".
    for (size_t i = path.size(); i > 0; --i)
    {
        char c = path[i - 1];
        if (c == '/')
            break;
        if (c == '.')
            return core::string(path.substr(i));
    }
    return core::string();
}

core::string PathWithoutExtension(std::string_view path)
{
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory, so "a.b/c" comes back whole.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
        return core::string(path);
    return core::string(path.substr(0, dot));
}

static core::string ParentPathWithSeparators(std::string_view path, std::string_view separators)
{
    // Trailing separators are dropped first. For "a/b//", end is 2, rest is "a/b", sep is 1 and
    // keep is 0, so the result is "a".
    size_t end = path.find_last_not_of(separators);
    if (end == std::string_view::npos)
        return core::string();
    std::string_view rest = path.substr(0, end + 1);
    size_t sep = rest.find_last_of(separators);
    if (sep == std::string_view::npos)
        return core::string();
    // Steps over a run of separators. When nothing precedes them the path is rooted, so "/usr"
    // gives "/".
    size_t keep = rest.find_last_not_of(separators, sep);
    if (keep == std::string_view::npos)
        return core::string("/");
    return core::string(rest.substr(0, keep + 1));
}

core::string ParentPath(std::string_view path) { return ParentPathWithSeparators(path, "/"); }
core::string ParentPathPlatform(std::string_view path) { return ParentPathWithSeparators(path, "/"); }

core::string LastPathComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return core::string(path);
    return core::string(path.substr(slash + 1));
}

core::string PathAfterFirstSlash(std::string_view path)
{
    size_t slash = path.find('/');
    // Without a slash the result is empty, whereas LastPathComponent returns the whole path.
    if (slash == std::string_view::npos)
        return core::string();
    return core::string(path.substr(slash + 1));
}

core::string StripLeadingSlash(std::string_view path)
{
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
        return core::string(path.substr(1));
    return core::string(path);
}

void NormalizeSeparators(char* text)
{
    for (; *text; ++text)
        if (*text == '\\')
            *text = '/';
}

void NormalizeSeparators(core::string& text)
{
    // Goes by length, so text after an embedded NUL is converted too; the pointer version stops
    // there.
    for (char& c : text)
        if (c == '\\')
            c = '/';
}

const char* SkipPathPrefix(const char* text, const char* prefix, size_t prefixLength, bool atStartOnly)
{
    std::string_view t(text);
    std::string_view pre(prefix, prefixLength);
    size_t at = atStartOnly ? (t.starts_with(pre) ? 0 : std::string_view::npos) : t.find(pre);
    if (at == std::string_view::npos)
        return text;
    const char* p = text + at + prefixLength;
    // The terminating NUL ends this loop, so the result may point at an empty string.
    while (*p == '/')
        ++p;
    return p;
}

dynamic_array<core::string> SplitPath(const char* characters, size_t length, char separator)
{
    dynamic_array<core::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        // The extra step at i == length closes the last piece, and testing it first keeps
        // characters[length] unread. "/a//b" gives "a" and "b".
        if (i == length || characters[i] == separator)
        {
            if (i > start)
                parts.emplace_back(characters + start, i - start);
            start = i + 1;
        }
    }
    return parts;
}
