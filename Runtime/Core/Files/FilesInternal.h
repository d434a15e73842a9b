#pragma once
// Small helpers private to the file system: path pieces and console output.
#include <cstring>
#include <string>

#include "Runtime/Core/Strings/PathNameUtility.h"

namespace files_detail
{
// The shared path helpers, in the std::string form used inside the file system.
inline std::string JoinPath(const std::string& a, const std::string& b)
{
    core::string r = ::JoinPath(a, b);
    return std::string(r.c_str(), r.size());
}

// The path without its last component ("a/b/c" -> "a/b", "a" -> "").
inline std::string DeleteLastPathNameComponent(const std::string& path)
{
    core::string r = ::ParentPath(path);
    return std::string(r.c_str(), r.size());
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
