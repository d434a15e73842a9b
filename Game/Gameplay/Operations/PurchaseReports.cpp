/*
 * Keeps a bounded list of purchase reports in memory, shared by the whole process, and logs each
 * one as it is added.
 */
#include "Game/Gameplay/Operations/PurchaseReports.h"

#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"

namespace Game
{
std::vector<PurchaseReports::Line>& PurchaseReports::Recorded()
{
    // Allocated once and never freed, so the list stays usable while other statics are destroyed.
    static auto* lines = new std::vector<Line>();
    return *lines;
}

void PurchaseReports::Report(const std::string& label, const std::string& category, int32_t currencyKind, int32_t count, double price)
{
    std::vector<Line>& lines = Recorded();
    // The oldest line goes first: a 65th report leaves 64.
    if (lines.size() >= kKept)
        lines.erase(lines.begin());
    lines.push_back(Line{label, category, currencyKind, count, price});
    Log("Purchase report: " + label + " (" + category + "), " + std::to_string(count) + " for " + ToText(price) + " of currency kind " +
        std::to_string(currencyKind));
}
} // namespace Game
