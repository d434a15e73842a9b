#pragma once
// A save store for tests: every write succeeds and is only counted.

#include <cstdint>
#include <string>

#include "Game/Gameplay/Operations/SaveOps.h"

namespace Game::test
{
class CountedSaveFiles final : public ISaveFiles
{
public:
    int32_t writes = 0;
    bool Write(const std::string&, const std::string&, bool) override { return ++writes > 0; }
    bool Exists(const std::string&) override { return true; }
    bool Flush(const std::string&) override { return true; }
    bool KeepAsBackup(const std::string&, const std::string&) override { return true; }
    bool Replace(const std::string&, const std::string&) override { return true; }
    bool Delete(const std::string&) override { return true; }
    bool FlushFolder() override { return true; }
    void DeleteStaleTemporaries() override {}
};
} // namespace Game::test
