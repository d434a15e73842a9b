#pragma once
// What the event catalogue (Config/EventCatalog.json) may hold, shared by the
// game, which leaves out an entry it refuses, and the data builder, which
// refuses the file: the cap and the counts become prices and offer levels.
#include <cstdint>
#include <string>

namespace Game::EventCatalogRules
{
inline constexpr const char* kPath = "Config/EventCatalog";
inline constexpr int64_t kMaxCap = 100;
inline constexpr int64_t kMaxCount = 100;

inline bool CheckCap(int64_t cap, std::string& reason)
{
    if (cap < 0 || cap > kMaxCap)
    {
        reason = "is not a whole number from 0 to 100";
        return false;
    }
    return true;
}

inline bool CheckCount(int64_t count, std::string& reason)
{
    if (count < 0 || count > kMaxCount)
    {
        reason = "is not a whole number from 0 to 100";
        return false;
    }
    return true;
}
} // namespace Game::EventCatalogRules
