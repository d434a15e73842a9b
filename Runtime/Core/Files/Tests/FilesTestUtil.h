#pragma once
// Helpers shared by the file-system tests: a fresh temporary folder, whole-file
// reads and writes, and a fresh file-system object per test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Core/Files/VirtualFileSystem.h"

class FilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DestroyFileSystem();
        CreateFileSystem();
        char pattern[] = "/tmp/orvan-files-XXXXXX";
        const char* dir = mkdtemp(pattern);
        ASSERT_NE(dir, nullptr);
        m_Dir = dir;
    }
    void TearDown() override
    {
        DestroyFileSystem();
        std::string cmd = "rm -rf '" + m_Dir + "'";
        (void)std::system(cmd.c_str());
    }
    std::string Path(const std::string& name) const { return m_Dir + "/" + name; }

    static void WriteFile(const std::string& path, const std::string& contents)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(contents.data(), 1, contents.size(), f);
        std::fclose(f);
    }
    static std::string ReadFile(const std::string& path)
    {
        std::string r;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return "<missing>";
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
            r.append(buf, n);
        std::fclose(f);
        return r;
    }
    static bool PathExists(const std::string& path)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f)
            std::fclose(f);
        return f != nullptr;
    }

    std::string m_Dir;
};

inline std::vector<uint8_t> PatternBytes(size_t n, uint32_t seed = 1)
{
    std::vector<uint8_t> v(n);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i)
    {
        x = x * 1103515245u + 12345u;
        // Compressible but not trivial: runs of small alphabet.
        v[i] = uint8_t('a' + ((x >> 16) % 7) + (i / 64) % 3);
    }
    return v;
}
