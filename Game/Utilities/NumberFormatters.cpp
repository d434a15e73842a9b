/*
 * Turns doubles into short display text and cuts comma-separated lines into fields. The
 * abbreviating formatter finds a power of one thousand from the logarithm, scales by it and
 * appends the suffix of the same index, so the table's length and the overflow limit must change
 * together. The splitter refills one static list per call.
 */
#include "Game/Utilities/NumberFormatters.h"

#include <cmath>

#include "ScriptApi/EngineString.h"

namespace Game
{
const std::vector<std::string>& AbbreviatedNumberFormatter::Suffixes()
{
    static const std::vector<std::string> suffixes = [] {
        // Five entries and four full runs of 26, aa to dz, make the 109; aa, at index 5, is 10^15.
        std::vector<std::string> s = {"", "K", "M", "B", "T"};
        // Then aa, ab, ... until 10^324.
        for (char first = 'a'; s.size() < 109; ++first)
            for (char second = 'a'; second <= 'z' && s.size() < 109; ++second)
                s.push_back(std::string{first, second});
        return s;
    }();
    return suffixes;
}

std::string AbbreviatedNumberFormatter::Format(std::string_view, double value, const void*) const
{
    using OrvanEngine::EngineString;
    // Zero, negatives and NaN get exponent 0 and so the plain format.
    const double e = value > 0.0 ? std::log10(value) : 0.0;
    const double third = std::floor(e / 3.0);
    if (third <= 0.0)
        return EngineString::Format(kPlainFormat, {value});
    // Keeps k at 108 or less, the last index of Suffixes(). The largest finite double gives only
    // 102, but infinity ends here.
    if (third >= 109.0)
        return EngineString::Format(kOverflowFormat, {value});
    const int k = static_cast<int>(third);
    const double scaled = value / std::pow(10.0, 3.0 * k);
    std::string text = EngineString::Format(kScaledFormat, {scaled});
    const size_t point = text.find(kDecimalPoint);
    // The text is cut, not rounded again: 12360 scales to 12.36 and becomes 12.3K, while 123456
    // gives 123.46, where keeping three drops the point too: 123K.
    const size_t keep = point == 1 || point == 2 ? 4 : point == 3 ? 3 : text.size();
    if (text.size() > keep)
        text.resize(keep);
    return text + Suffixes()[static_cast<size_t>(k)];
}

std::string InvariantNumberFormatter::Format(std::string_view, double value, const void*) const
{
    return OrvanEngine::EngineString::Format(kInvariantFormat, {value});
}

const std::vector<std::string>& CsvLineSplitter::SplitLine(std::string_view line)
{
    static std::vector<std::string> fields;
    fields.clear();
    auto isBreak = [](char c) { return c == ',' || c == '\r' || c == '\n'; };
    size_t i = 0;
    while (i < line.size())
    {
        const char c = line[i];
        if (isBreak(c))
        {
            // An empty field before a separator; a line break is passed over.
            fields.emplace_back();
            ++i;
            continue;
        }
        size_t end = std::string::npos;
        size_t innerEnd = std::string::npos;
        if (c == '"')
        {
            // The longest run of non-quotes and doubled quotes that a quote closes.
            for (size_t j = i + 1; j < line.size();)
            {
                // In "a""b",c innerEnd moves from the quote after a to the one after b. A comma
                // follows that one, so unit is 0 and the field is a""b.
                const size_t unit = line[j] != '"' ? 1 : j + 1 < line.size() && line[j + 1] == '"' ? 2 : 0;
                if (unit == 0)
                    break;
                j += unit;
                if (j < line.size() && line[j] == '"')
                    innerEnd = j;
            }
            if (innerEnd != std::string::npos)
            {
                fields.emplace_back(line.substr(i + 1, innerEnd - i - 1));
                end = innerEnd + 1;
            }
        }
        // An opening quote with no other quote after it also lands here and stays in the field.
        if (end == std::string::npos)
        {
            end = i;
            while (end < line.size() && !isBreak(line[end]))
                ++end;
            fields.emplace_back(line.substr(i, end - i));
        }
        i = end < line.size() && line[end] == ',' ? end + 1 : end;
    }
    return fields;
}
} // namespace Game
