#pragma once
// A save store for tests: every write succeeds and is counted, its text and file name kept.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Gameplay/Operations/SaveOps.h"

namespace Game::test
{
class CountedSaveFiles final : public ISaveFiles
{
public:
    // What Exists answers: every file is there, none is, or those written so far.
    enum class Existing
    {
        All,
        None,
        Written,
    };

    explicit CountedSaveFiles(Existing existing = Existing::All) : m_Existing(existing) {}

    int32_t writes = 0;
    std::vector<std::string> written;
    std::vector<std::string> names;

    // The last text written; empty before any.
    std::string Last() const { return written.empty() ? std::string() : written.back(); }

    bool Write(const std::string& text, const std::string& name, bool) override
    {
        ++writes;
        written.push_back(text);
        names.push_back(name);
        return true;
    }
    bool Exists(const std::string& name) override
    {
        switch (m_Existing)
        {
            case Existing::None:
                return false;
            case Existing::Written:
                return std::find(names.begin(), names.end(), name) != names.end();
            case Existing::All:
            default:
                return true;
        }
    }
    bool Flush(const std::string&) override { return true; }
    bool KeepAsBackup(const std::string&, const std::string&) override { return true; }
    bool Replace(const std::string&, const std::string&) override { return true; }
    bool Delete(const std::string&) override { return true; }
    bool FlushFolder() override { return true; }
    void DeleteStaleTemporaries() override {}

private:
    Existing m_Existing;
};
} // namespace Game::test
