/*
 * Parses two text tables and answers lookups on them: which bonus row applies on a weekday, and
 * which level an amount reaches. Each constructor fills its table once, from the resource path or
 * from given text, and a missing resource leaves it without rows. The schedule groups rows by key
 * in table order, because a later row wins over an earlier one on the same day. The threshold
 * lookups work on positions in the Thresholds list, whose element 0 is an added zero, and not on
 * the Level column; only GetValue goes by Level.
 */
#include "Game/Gameplay/Progress/LevelTables.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Config/TextTable.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Generic/TableCells.h"
#include "Game/Generic/TextValueParser.h"
#include "ScriptApi/NativeClock.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
// The table's text; a missing table reads as an empty one, logged.
std::string TableText(const char* path)
{
    OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(path);
    if (!asset)
    {
        LogWarning(std::string("The table is missing: ") + path);
        return {};
    }
    return ToUTF8(asset->get_text());
}
} // namespace

bool WeekdayBonus::IsActiveOn(int32_t weekday) const
{
    switch (weekday)
    {
    case 0: return OnSunday;
    case 1: return OnMonday;
    case 2: return OnTuesday;
    case 3: return OnWednesday;
    case 4: return OnThursday;
    case 5: return OnFriday;
    case 6: return OnSaturday;
    default: return false;
    }
}

// With a multiplier of 0.5, 5 becomes 2.5 and rounds to 2; with 1.5 it becomes 7.5 and rounds to
// 8.
int32_t WeekdayBonus::ApplyC(int32_t n) const { return OrvanEngine::Mathf::RoundToInt(static_cast<float>(n) * MultiplierC); }

int64_t WeekdayBonus::TimeUntilMidnight()
{
    const std::time_t now = static_cast<std::time_t>(OrvanEngine::NativeClock::Shared().Now());
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // May give day 32 of a month; mktime normalises it to the first day of the next.
    local.tm_mday += 1;
    // Lets mktime work out daylight saving for that midnight, so a day of 23 or 25 hours is
    // measured correctly.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local) - now);
}

WeekdayBonusSchedule::WeekdayBonusSchedule() { Fill(TableText(kTablePath)); }
WeekdayBonusSchedule::WeekdayBonusSchedule(std::string_view text) { Fill(text); }

void WeekdayBonusSchedule::Fill(std::string_view text)
{
    const TextTable::Grid grid = TextTable::Parse(text);
    const TableCells cells(grid, kTablePath);
    for (int32_t line = 0; line < cells.Lines(); ++line)
    {
        // A line with no first cell is skipped before anything is parsed; a key that is present
        // but empty is dropped further down, after its other cells have been read.
        if (!cells.At(0, line))
            continue;
        auto row = std::make_shared<WeekdayBonus>();
        auto flag = [&](int32_t cell) { return cells.Read(cell, line, [](NullableTextView c) { return TextValueParser::ParseBool(c); }); };
        // An empty multiplier leaves its amount as it is.
        auto number = [&](int32_t cell) {
            const NullableTextView c = cells.At(cell, line);
            return !c || c->empty() ? 1.0f : cells.Read(cell, line, [](NullableTextView v) { return TextValueParser::ParseFloat(v); });
        };
        row->Key = cells.Text(0, line);
        row->OnMonday = flag(1);
        row->OnTuesday = flag(2);
        row->OnWednesday = flag(3);
        row->OnThursday = flag(4);
        row->OnFriday = flag(5);
        row->OnSaturday = flag(6);
        row->OnSunday = flag(7);
        row->MultiplierA = number(8);
        row->MultiplierB = number(9);
        row->MultiplierC = number(10);
        if (row->Key.empty())
            continue;   // a row without a key belongs to nothing
        // Rows sharing a key are appended in table order, which GetActiveBonusAt relies on to
        // choose the last match.
        if (auto* list = RowsByKey.TryGet(row->Key))
            list->push_back(row);
        else
            RowsByKey.Add(row->Key, {row});
    }
}

std::shared_ptr<WeekdayBonus> WeekdayBonusSchedule::GetActiveBonus(const std::string& key) const
{
    return GetActiveBonusAt(key, App::ServiceRegistry::Clock().GetUnixTime());
}

int32_t WeekdayBonusSchedule::WeekdayOf(int64_t unixSeconds)
{
    // 1 January 1970 was a Thursday (4).
    // Floored without a subtraction, which would overflow near the smallest time.
    int64_t days = unixSeconds / 86400;
    // Division truncates toward zero, so times before 1970 need one day less: -1 second gives 0
    // with remainder -1, hence day -1.
    if (unixSeconds % 86400 < 0)
        --days;
    // The added 7 keeps the sum positive for negative days. Day 0 gives 11 % 7 = 4, Thursday; day
    // -1 gives 10 % 7 = 3, Wednesday.
    return static_cast<int32_t>(((days % 7) + 7 + 4) % 7);
}

std::shared_ptr<WeekdayBonus> WeekdayBonusSchedule::GetActiveBonusAt(const std::string& key, int64_t unixSeconds) const
{
    const auto* list = RowsByKey.TryGet(key);
    if (!list)
        return nullptr;
    const int32_t weekday = WeekdayOf(unixSeconds);
    std::shared_ptr<WeekdayBonus> active;
    // No early exit: when several rows cover the weekday, the last one is kept.
    for (const std::shared_ptr<WeekdayBonus>& row : *list)
        if (row->IsActiveOn(weekday))
            active = row;
    return active;
}

LevelThresholdTable::LevelThresholdTable() { Fill(TableText(kTablePath)); }
LevelThresholdTable::LevelThresholdTable(std::string_view text) { Fill(text); }

void LevelThresholdTable::Fill(std::string_view text)
{
    const TextTable::Grid grid = TextTable::Parse(text);
    const TableCells cells(grid, kTablePath);
    // Makes index 0 the state below the first row's threshold, so the first table row sits at
    // index 1.
    Thresholds.push_back(0.0);
    for (int32_t line = 0; line < cells.Lines(); ++line)
    {
        if (!cells.At(0, line))
            continue;
        LevelThresholdRow row;
        row.Level = cells.Read(0, line, [](NullableTextView c) { return TextValueParser::ParseInt(c); });
        row.Threshold = cells.Read(1, line, [](NullableTextView c) { return TextValueParser::ParseDouble(c); });
        row.Value = cells.Read(2, line, [](NullableTextView c) { return TextValueParser::ParseInt(c); });
        Rows.Set(row.Level, row);
        // One element per row read, whatever its Level says, so index and level agree only if the
        // table numbers its levels 1, 2, 3 and so on.
        Thresholds.push_back(row.Threshold);
    }
}

int32_t LevelThresholdTable::GetValue(int32_t level) const { return Rows.Get(level).Value; }

double LevelThresholdTable::GetThreshold(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= Thresholds.size())
        return 0.0;
    return Thresholds[static_cast<size_t>(index)];
}

// Needs ascending thresholds, since it stops at the first one above the amount. With 0, 100 and
// 250, an amount of 99 gives 0, exactly 100 gives 1, and 300 gives 2, the last index. A negative
// amount also gives 0, because the search starts at 1.
int32_t LevelThresholdTable::GetLevelIndex(double amount) const
{
    for (size_t i = 1; i < Thresholds.size(); ++i)
        if (Thresholds[i] > amount)
            return static_cast<int32_t>(i) - 1;
    return static_cast<int32_t>(Thresholds.size()) - 1;
}

double LevelThresholdTable::GetSpan(int32_t a, int32_t b) const
{
    // The last index has no following level, so its span is zero whatever b is.
    if (a == static_cast<int32_t>(Thresholds.size()) - 1)
        return 0.0;
    return At(Thresholds, b) - At(Thresholds, a);
}

double LevelThresholdTable::GetExcess(int32_t index, double amount) const { return amount - At(Thresholds, index); }

float LevelThresholdTable::GetProgress(int32_t index, double amount) const
{
    const float here = static_cast<float>(At(Thresholds, index));
    const bool last = index == static_cast<int32_t>(Thresholds.size()) - 1;
    const float next = last ? here : static_cast<float>(At(Thresholds, index + 1));
    // With thresholds 0, 100 and 250, index 1 and amount 175 give 75 / 150 = 0.5.
    const float progress = (static_cast<float>(amount) - here) / (next - here);
    // The last level divides by zero: a non-number counts as no progress.
    if (std::isnan(progress))
        return 0.0f;
    // At the last index an amount above the threshold divides to infinity and is clamped to 1. The
    // check for a non-number has to come first, as clamp would pass it through.
    return std::clamp(progress, 0.0f, 1.0f);
}
} // namespace Game
