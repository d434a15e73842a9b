// bench-deps: OrvanGame
// MenuHelper::FormatNumber and FormatDuration over 10,000 values, each against a
// std::to_chars reference applying the same rules (three significant digits and the
// power-of-a-thousand suffix; days, hours and minutes with their unit words), in
// one run.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Menus/MenuHelper.h"
#include "Game/Utilities/NumberFormatters.h"
#include "bench/BenchPair.h"

namespace
{
std::vector<double> Amounts()
{
    std::vector<double> v;
    v.reserve(10000);
    double x = 1.0;
    for (int i = 0; i < 10000; ++i)
    {
        v.push_back(std::floor(x));
        x = x * 1.37 + 3.0;
        if (x > 1e15)
            x = 1.0;
    }
    return v;
}

// The reference of FormatNumber: plain below a thousand; else two decimals of the
// scaled value cut to three significant digits, then the suffix.
std::string ReferenceNumber(double value)
{
    char buf[64];
    const double e = value > 0.0 ? std::log10(value) : 0.0;
    const int g = static_cast<int>(std::floor(e / 3.0));
    if (g <= 0)
    {
        auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0).ptr;
        return std::string(buf, end);
    }
    const double scaled = value / std::pow(10.0, 3.0 * g);
    auto end = std::to_chars(buf, buf + sizeof buf, scaled, std::chars_format::fixed, 2).ptr;
    std::string text(buf, end);
    const size_t point = text.find('.');
    const size_t keep = point == 1 || point == 2 ? 4 : point == 3 ? 3 : text.size();
    if (text.size() > keep)
        text.resize(keep);
    return text + Game::AbbreviatedNumberFormatter::Suffixes()[static_cast<size_t>(g)];
}

std::string ReferenceDuration(int64_t seconds, const std::string& d, const std::string& h, const std::string& m)
{
    char buf[24];
    std::string out;
    auto add = [&](int64_t v, const std::string& unit, bool separator) {
        out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
        out += unit;
        if (separator)
            out += ' ';
    };
    add(seconds / 86400, d, true);
    add((seconds % 86400) / 3600, h, true);
    add((seconds % 3600) / 60, m, false);
    return out;
}

void FormatNumberAgainstToChars(benchmark::State& state)
{
    const std::vector<double> values = Amounts();
    size_t i = 0, j = 0;
    benchpair::RunPair(
        state, 10000,
        [&] {
            std::string s = Game::MenuHelper::FormatNumber(values[i++ % values.size()]);
            benchmark::DoNotOptimize(s);
        },
        [&] {
            std::string s = ReferenceNumber(values[j++ % values.size()]);
            benchmark::DoNotOptimize(s);
        });
}
BENCHMARK(FormatNumberAgainstToChars);

void FormatDurationAgainstToChars(benchmark::State& state)
{
    // The unit words as the helper reads them (the key itself without a table).
    const std::string d = Game::MenuHelper::kDaysKey, h = Game::MenuHelper::kHoursKey, m = Game::MenuHelper::kMinutesKey;
    int64_t a = 0, b = 0;
    benchpair::RunPair(
        state, 10000,
        [&] {
            a = (a + 7919) % 10000000;
            std::string s = Game::MenuHelper::FormatDuration(a, false);
            benchmark::DoNotOptimize(s);
        },
        [&] {
            b = (b + 7919) % 10000000;
            std::string s = ReferenceDuration(b, d, h, m);
            benchmark::DoNotOptimize(s);
        });
}
BENCHMARK(FormatDurationAgainstToChars);
} // namespace

BENCHMARK_MAIN();
