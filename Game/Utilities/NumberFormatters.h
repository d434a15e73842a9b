#pragma once
// Two number formatters for display texts and the splitter of comma-separated
// table lines. The formatters write in the invariant culture, whatever the
// device's: "." is the decimal point and nothing groups thousands.
#include <string>
#include <string_view>
#include <vector>

namespace Game
{
// A large number shown short: three significant digits and the suffix of its
// power of one thousand (1.23K, 12.3M, 123B, then two-letter suffixes up to 10^324).
class AbbreviatedNumberFormatter
{
public:
    static constexpr const char* kPlainFormat = "{0:F0}";
    static constexpr const char* kScaledFormat = "{0:F2}";
    static constexpr const char* kOverflowFormat = "{0:F0}";
    static constexpr char kDecimalPoint = '.';

    // The formatter itself as the custom formatter of a formatting call.
    const AbbreviatedNumberFormatter* GetFormat() const { return this; }
    // The format text and the provider are ignored.
    std::string Format(std::string_view format, double value, const void* provider = nullptr) const;
    std::string Format(double value) const { return Format({}, value, nullptr); }
    // Index 0 the empty text, then the suffixes of 10^3, 10^6, ... 10^324.
    static const std::vector<std::string>& Suffixes();
};

// A number in one fixed format that does not depend on the device.
class InvariantNumberFormatter
{
public:
    static constexpr const char* kInvariantFormat = "{0:F2}";
    const InvariantNumberFormatter* GetFormat() const { return this; }
    std::string Format(std::string_view format, double value, const void* provider = nullptr) const;
    std::string Format(double value) const { return Format({}, value, nullptr); }
};

// One line of a comma-separated table into its fields: an empty field between
// two commas, a quoted field's inner text (doubled quotes kept as they are), or
// a run of other characters. No field after a trailing comma; an empty line has
// none. The returned list is shared: copy it before the next line is split.
struct CsvLineSplitter
{
    static const std::vector<std::string>& SplitLine(std::string_view line);
};
} // namespace Game
