/*
 * Gives a test a scratch directory that lives as long as its object, and a helper that writes a
 * text to a file byte for byte.
 */
#pragma once
#include <cstdlib>
#include <string>
#include <unistd.h>

// A fresh folder under the system temporary folder, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        char tmpl[] = "/tmp/orvan-test-XXXXXX";
        const char* p = mkdtemp(tmpl);
        m_Path = p ? p : "/tmp";
    }
    ~TempFolder()
    {
        std::string cmd = "rm -rf '" + m_Path + "'";
        // When mkdtemp fails the path is plain /tmp, which lacks this prefix, so the shared folder
        // itself is not deleted.
        if (m_Path.rfind("/tmp/orvan-test-", 0) == 0)
            (void)std::system(cmd.c_str());
    }
    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

inline void WriteText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f)
    {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}
