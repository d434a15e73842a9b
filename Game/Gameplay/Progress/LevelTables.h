#pragma once
// Two tables the screens read through the gameplay registry: the weekday bonus
// schedule (property 26), rows of three multipliers keyed by an id text with the
// weekdays they apply on, and the level threshold table (property 19), an
// ascending threshold and a value for each level, which turns an amount into a
// level index and a progress fraction.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/OrderedDict.h"

namespace Game
{
class TextTable;

class WeekdayBonus
{
public:
    std::string Key;
    bool OnMonday = false, OnTuesday = false, OnWednesday = false, OnThursday = false, OnFriday = false, OnSaturday = false, OnSunday = false;
    float MultiplierA = 1, MultiplierB = 1, MultiplierC = 1;

    // 0 Sunday, 1 Monday ... 6 Saturday; any other number: false.
    bool IsActiveOn(int32_t weekday) const;
    float ApplyA(float x) const { return x * MultiplierA; }
    float ApplyB(float x) const { return x * MultiplierB; }
    // Rounded to the nearest integer, halves to even.
    int32_t ApplyC(int32_t n) const;
    // Seconds from the device's local time now to the start of the next local day.
    static int64_t TimeUntilMidnight();
};

class WeekdayBonusSchedule
{
public:
    static constexpr const char* kTablePath = "Config/WeekdayBonuses";
    // Key; Monday to Sunday (booleans); multipliers A, B and C.
    WeekdayBonusSchedule();
    explicit WeekdayBonusSchedule(std::string_view text);

    OrderedDict<std::string, std::vector<std::shared_ptr<WeekdayBonus>>> RowsByKey;

    // The last row of the key that applies today by the server clock; none when none does.
    std::shared_ptr<WeekdayBonus> GetActiveBonus(const std::string& key) const;
    // The same for a given Unix time (server seconds).
    std::shared_ptr<WeekdayBonus> GetActiveBonusAt(const std::string& key, int64_t unixSeconds) const;
    // 0 Sunday .. 6 Saturday of a Unix time (UTC days).
    static int32_t WeekdayOf(int64_t unixSeconds);

private:
    void Fill(std::string_view text);
};

struct LevelThresholdRow
{
    int32_t Level = 0;
    double Threshold = 0;
    int32_t Value = 0;
};

class LevelThresholdTable
{
public:
    static constexpr const char* kTablePath = "Config/LevelThresholds";
    // Level; threshold; value. The rows are in ascending order of threshold.
    LevelThresholdTable();
    explicit LevelThresholdTable(std::string_view text);

    OrderedDict<int32_t, LevelThresholdRow> Rows;
    // 0, then every row's threshold in table order.
    std::vector<double> Thresholds;

    // The level's value; a level without a row is the key-not-found error.
    int32_t GetValue(int32_t level) const;
    double GetThreshold(int32_t index) const;
    int32_t GetLevelIndex(double amount) const;
    double GetSpan(int32_t a, int32_t b) const;
    double GetExcess(int32_t index, double amount) const;
    float GetProgress(int32_t index, double amount) const;

private:
    void Fill(std::string_view text);
};
} // namespace Game
