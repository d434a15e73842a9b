#pragma once
// Purchases made with game currency, reported for the purchase tracking. The
// online services that send them are not part of this build, so the reports
// are kept (the last ones, for the screens' checks) and logged.
#include <cstdint>
#include <string>
#include <vector>

namespace Game
{
struct PurchaseReports
{
    struct Line
    {
        std::string label;
        std::string category;
        int32_t currencyKind = 0;
        int32_t count = 0;
        double price = 0;
    };
    static constexpr size_t kKept = 64;
    // The newest last; at most kKept.
    static std::vector<Line>& Recorded();
    static void Report(const std::string& label, const std::string& category, int32_t currencyKind, int32_t count, double price);
};
} // namespace Game
