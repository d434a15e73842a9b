/*
 * Works out the nearest milestones at or after a floor and lists them as icons or rows.
 * FloorMilestones holds four entries for one floor; its queries recompute them when another floor
 * is asked for, except CountOfKind, which reads whatever was computed last. Recompute takes one
 * step from the sorted table and up to one floor from each repeating rule, then sorts so that
 * entry 0 is the nearest. WalkMilestoneRows moves through the floors by repeated GetFirst calls,
 * leaving the object computed for its last query.
 */
#include "Game/Shop/FloorMilestones.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Shop/ShopSettings.h"
#include "Game/Menus/MenuHelper.h"

namespace Game
{
MilestoneRules MilestoneRules::FromSettings(const ShopSettings& settings)
{
    MilestoneRules rules;
    for (const MilestoneTableRow& row : settings.milestoneTable)
        rules.Table.emplace_back(row.floor, row.value);
    // Recompute stops at the first row that is high enough, so it relies on this order.
    std::sort(rules.Table.begin(), rules.Table.end());
    rules.RestartUnlockFloor = settings.restartUnlockFloor;
    for (size_t k = 0; k < 3; ++k)
    {
        // A setting list shorter than three leaves zeros, and an interval of 0 makes
        // RepeatingFloorIndex report no repeat for that kind.
        rules.Start[k] = k < settings.milestoneStarts.size() ? settings.milestoneStarts[k] : 0;
        rules.Interval[k] = k < settings.milestoneIntervals.size() ? settings.milestoneIntervals[k] : 0;
    }
    return rules;
}

int32_t MilestoneRules::RepeatingFloorIndex(int32_t kind, int32_t x) const
{
    if (kind < 1 || kind > 3)
        ThrowArgumentOutOfRange("There is no repeating milestone kind " + std::to_string(kind));
    // Kinds 2 and 3 land on the unlock floor itself while x has not passed it; this comes before
    // the interval check, so it holds even with an interval of 0.
    if (kind != 1 && RestartUnlockFloor >= x)
        return RestartUnlockFloor;
    const int32_t interval = Interval[static_cast<size_t>(kind - 1)];
    if (interval <= 0)
        return FloorMilestone::kUnset;
    int64_t current = Start[static_cast<size_t>(kind - 1)];
    // Rounds up to the first repeat not below x: start 5, interval 10 and x 17 give (12 + 9) / 10
    // = 2 steps, so 25. A start already at or past x is returned as it is. The sum is 64-bit so
    // that values near the int32 limit end as kUnset instead of overflowing.
    if (current < x)
        current += (static_cast<int64_t>(x) - current + interval - 1) / interval * interval;
    return current >= FloorMilestone::kUnset ? FloorMilestone::kUnset : static_cast<int32_t>(current);
}

void FloorMilestones::Recompute(int32_t floorNumber)
{
    for (FloorMilestone& e : m_Entries)
        e = FloorMilestone();
    // The next free slot: a table step takes slot 0 and the repeating kinds follow, at most 1 + 3
    // entries.
    size_t next = 0;
    for (const auto& [floor, value] : m_Rules.Table)
        if (floor >= floorNumber)
        {
            m_Entries[0] = FloorMilestone{floor, MenuHelper::FormatNumber(value), 0};
            next = 1;
            break;
        }
    // This order decides ties, since the stable sort keeps it: kind 2, then 1, then 3, all behind
    // a table step on the same floor.
    for (int32_t kind : {2, 1, 3})
    {
        const int32_t index = m_Rules.RepeatingFloorIndex(kind, floorNumber - 1);
        // The rules count floor indexes from 0 and entries hold floor numbers, one higher. An
        // index of kUnset - 1 would become kUnset and read as an empty entry, so it is dropped
        // too.
        if (index == FloorMilestone::kUnset || index >= FloorMilestone::kUnset - 1)
            continue;
        m_Entries[next++] = FloorMilestone{index + 1, std::string(), kind};
    }
    // Empty entries hold the largest int32 as their floor and so sink to the end.
    std::stable_sort(m_Entries.begin(), m_Entries.end(), [](const FloorMilestone& a, const FloorMilestone& b) {
        if (a.Floor != b.Floor)
            return a.Floor < b.Floor;
        if (!a.Label.empty() && !b.Label.empty())
            return a.Label < b.Label;
        return false;
    });
    m_Computed = floorNumber;
}

std::optional<FloorMilestone> FloorMilestones::GetFirst(int32_t floorNumber)
{
    EnsureFor(floorNumber);
    if (!m_Entries[0].IsSet())
        return std::nullopt;
    return m_Entries[0];
}

bool FloorMilestones::HasMilestoneAt(int32_t floorNumber)
{
    EnsureFor(floorNumber);
    return std::any_of(m_Entries.begin(), m_Entries.end(), [&](const FloorMilestone& e) { return e.IsSet() && e.Floor == floorNumber; });
}

int32_t FloorMilestones::CountOfKind(int32_t floor, int32_t kind) const
{
    // Empty entries have kind 0 and floor kUnset, so asking for that pair would count them.
    return static_cast<int32_t>(std::count_if(m_Entries.begin(), m_Entries.end(), [&](const FloorMilestone& e) { return e.Floor == floor && e.Kind == kind; }));
}

int32_t FloorMilestones::KindOfIconKey(int32_t key)
{
    if (key == 1)
        return 2;
    if (key == 4)
        return 3;
    ThrowArgumentOutOfRange("There is no milestone kind for icon key " + std::to_string(key));
}

std::vector<MilestoneIcon> FloorMilestones::IconsAt(int32_t computedFloor, int32_t shownFloor)
{
    // computedFloor decides which four entries exist, shownFloor only filters them. This call must
    // precede CountOfKind, which does not recompute.
    EnsureFor(computedFloor);
    std::vector<MilestoneIcon> icons;
    for (const FloorMilestone& e : m_Entries)
        if (e.IsSet() && e.Floor == shownFloor && e.Kind == 0)
            icons.push_back({e.Label + kValueSuffix, 0});
    if (const int32_t n = CountOfKind(shownFloor, 1); n >= 1)
        icons.push_back({kCountPrefix + std::to_string(n), 3});
    for (int32_t key : {1, 4})
    {
        const int32_t kind = KindOfIconKey(key);
        const int32_t n = CountOfKind(shownFloor, kind);
        for (int32_t j = 0; j < n; ++j)
            icons.push_back({kCountPrefix + std::to_string(n), key});
    }
    return icons;
}

std::vector<MilestoneRow> WalkMilestoneRows(FloorMilestones& milestones, int32_t currentFloor, size_t rowCount)
{
    std::vector<int32_t> collected;
    int32_t query = 1;
    int32_t previous = -1;
    // Each query jumps past the milestone it found. With milestones at 10, 20, 30 and current
    // floor 15, the queries 1 and 11 collect 10 and 20, so the last one collected may lie ahead of
    // the current floor.
    while (query < currentFloor)
    {
        const std::optional<FloorMilestone> first = milestones.GetFirst(query);
        if (!first)
            break;
        if (std::find(collected.begin(), collected.end(), first->Floor) == collected.end())
            collected.push_back(first->Floor);
        // A floor below the query would never move it on.
        query = first->Floor != previous && first->Floor >= query ? first->Floor + 1 : query + 1;
        previous = first->Floor;
    }
    std::vector<MilestoneRow> rows;
    // 11 collected floors start at position 3. A row count under 8 shows the oldest of those
    // eight.
    const size_t start = collected.size() > 8 ? collected.size() - 8 : 0;
    for (size_t j = start; j < collected.size() && rows.size() < rowCount; ++j)
        rows.push_back({collected[j], collected[j]});
    // Continues after the last collected floor, so none is listed twice; in the example above the
    // next row is query 21, floor 30.
    query = collected.empty() ? currentFloor + 1 : collected.back() + 1;
    while (rows.size() < rowCount)
    {
        const std::optional<FloorMilestone> next = milestones.GetFirst(query);
        if (!next)
            break;
        rows.push_back({query, next->Floor});
        if (next->Floor >= FloorMilestone::kUnset - 1)
            break;
        query = next->Floor + 1;
    }
    return rows;
}
} // namespace Game
