#pragma once
// What the event catalogue (Config/EventCatalog.json) may hold, shared by the
// game, which leaves out an entry it refuses, and the data builder, which
// refuses the file: the cap and the counts become prices and offer levels.
#include <cstddef>
#include <cstdint>
#include <string>

namespace Game::EventCatalogRules
{
inline constexpr const char* kPath = "Config/EventCatalog";
inline constexpr int64_t kMaxCap = 100;
inline constexpr int64_t kMaxCount = 100;
inline constexpr int64_t kMaxRunMinutes = 60 * 24 * 366;
inline constexpr int64_t kMaxScore = 1000000000;
inline constexpr size_t kMaxTiers = 20;
inline constexpr size_t kMaxRivals = 50;
inline constexpr size_t kMaxRewards = 50;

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
// Unix seconds up to the start of 2100: the countdowns add minutes to a time without overflowing.
inline constexpr int64_t kMaxTime = 4102444800;
inline bool CheckStart(int64_t startsAt, std::string& reason)
{
    if (startsAt < 0 || startsAt > kMaxTime)
    {
        reason = "is not 0 (no time) or Unix seconds up to 4102444800";
        return false;
    }
    return true;
}

// How an event is offered while the player holds no run of it: an upcoming one can be started
// (until its time plus its duration, when it has a time); an open one is under way without the
// player and is shown until its time, when the page offers the next event.
inline constexpr int32_t kUpcoming = 0, kOpen = 1;
inline bool CheckKind(int64_t kind, std::string& reason)
{
    if (kind != kUpcoming && kind != kOpen)
    {
        reason = "is not 0 (upcoming) or 1 (open)";
        return false;
    }
    return true;
}
// An open event is shown until its time, so it needs one.
inline bool CheckKindTime(int64_t kind, int64_t startsAt, std::string& reason)
{
    if (kind == kOpen && startsAt <= 0)
    {
        reason = "is 1 (open) without a startsAt, the time the open event ends";
        return false;
    }
    return true;
}

inline bool CheckRunMinutes(int64_t minutes, std::string& reason)
{
    if (minutes < 0 || minutes > kMaxRunMinutes)
    {
        reason = "is not a whole number from 0 to 527040";
        return false;
    }
    return true;
}

// How long ago a rival was last seen: a year at most.
inline constexpr int64_t kMaxSeenAgo = 31622400;
inline bool CheckSeenAgo(int64_t seconds, std::string& reason)
{
    if (seconds < -1 || seconds > kMaxSeenAgo)
    {
        reason = "is not -1 (never) or a whole number of seconds from 0 to 31622400";
        return false;
    }
    return true;
}

// A tier's threshold or a rival's score: points a run can reach.
inline bool CheckPoints(int64_t points, bool zeroAllowed, std::string& reason)
{
    if (points < (zeroAllowed ? 0 : 1) || points > kMaxScore)
    {
        reason = zeroAllowed ? "is not a whole number from 0 to 1000000000" : "is not a whole number from 1 to 1000000000";
        return false;
    }
    return true;
}
} // namespace Game::EventCatalogRules
