// Whole-file reads for the build tools: one sized read, where a stream iterator went byte by
// byte (a fifth of a sanitized data build went there).
#pragma once

#include <fstream>
#include <string>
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
} // namespace toolfiles
