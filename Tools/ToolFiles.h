// Whole-file reads for the build tools: one sized read, where a stream iterator went byte by
// byte (a fifth of a sanitized data build went there).
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace toolfiles
{
template <typename Bytes>
bool ReadWholeFile(const std::string& path, Bytes& out)
{
    out.clear();
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f)
        return false;
    const std::streamoff size = f.tellg();
    if (size < 0)
        return false;
    out.resize(static_cast<size_t>(size));
    f.seekg(0);
    if (size > 0 && !f.read(reinterpret_cast<char*>(out.data()), size))
    {
        out.clear();
        return false;
    }
    return true;
}

// `path` holding these bytes, written beside it and renamed over it: a folder that links the old
// file (another scene list's bundle) keeps the old bytes, and no reader meets half a file.
inline bool ReplaceWholeFile(const std::string& path, const void* data, size_t size)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), std::streamsize(size));
        if (!out)
        {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temp.c_str());
    return false;
}

// `to` as the same bytes as `from`: a hard link where the file system allows one, else a copy.
// Whatever stood at `to` goes first (a link would not replace it).
inline bool LinkOrCopyFile(const std::string& from, const std::string& to)
{
    std::remove(to.c_str());
    if (link(from.c_str(), to.c_str()) == 0)
        return true;
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    // An empty file has nothing to stream (the stream would call that a failure).
    if (in && in.peek() != std::ifstream::traits_type::eof())
        out << in.rdbuf();
    return !in.bad() && in.is_open() && out.good();
}
} // namespace toolfiles
