#pragma once
// Small helpers private to the file system: path pieces and console output.
#include <cstring>
#include <string>

namespace files_detail
{
// Exactly one '/' between the parts.
inline std::string JoinPath(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    std::string r = a;
    while (!r.empty() && r.back() == '/')
        r.pop_back();
    size_t start = 0;
    while (start < b.size() && b[start] == '/')
        ++start;
    r += '/';
    r.append(b, start, std::string::npos);
    return r;
}

// The path without its last component ("a/b/c" -> "a/b", "a" -> "").
inline std::string DeleteLastPathNameComponent(const std::string& path)
{
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    size_t slash = path.rfind('/', end ? end - 1 : 0);
    if (slash == std::string::npos)
        return std::string();
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

inline const char* LastPathComponent(const char* path)
{
    const char* s = std::strrchr(path, '/');
    if (!s)
        s = std::strrchr(path, '\\');
    return s ? s + 1 : path;
}

inline bool StartsWith(const char* s, const char* prefix)
{
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

void LogFileError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogFileWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace files_detail
