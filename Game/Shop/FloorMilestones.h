#pragma once
// Which milestones the coming floors carry: a step of the balance's milestone
// table (kind 0) or one of three rules repeating every so many floors (kinds
// 1-3; kinds 2 and 3 never before the restart unlock floor). Four entries,
// computed for one floor at a time and kept until another floor is asked for.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Game
{
struct ShopSettings;

struct FloorMilestone
{
    static constexpr int32_t kUnset = std::numeric_limits<int32_t>::max();
    int32_t Floor = kUnset;
    std::string Label;
    int32_t Kind = 0;
    bool IsSet() const { return Floor != kUnset; }
};

struct MilestoneRules
{
    // (floor number, value), ascending by floor.
    std::vector<std::pair<int32_t, double>> Table;
    int32_t RestartUnlockFloor = 0;
    // Start floor index and interval of kinds 1, 2 and 3.
    std::array<int32_t, 3> Start{};
    std::array<int32_t, 3> Interval{};

    static MilestoneRules FromSettings(const ShopSettings& settings);
    // The floor index of kind 1, 2 or 3 for x, or kUnset.
    int32_t RepeatingFloorIndex(int32_t kind, int32_t x) const;
};

// One icon of a milestone row: its text and the icon key (0 the table's sprite,
// 3 kind 1, 1 kind 2, 4 kind 3).
struct MilestoneIcon
{
    std::string Text;
    int32_t IconKey = 0;
};

class FloorMilestones
{
public:
    static constexpr const char* kCountPrefix = "x";
    static constexpr const char* kValueSuffix = "%";

    explicit FloorMilestones(MilestoneRules rules) : m_Rules(std::move(rules)) {}

    void Recompute(int32_t floorNumber);
    std::optional<FloorMilestone> GetFirst(int32_t floorNumber);
    bool HasMilestoneAt(int32_t floorNumber);
    int32_t CountOfKind(int32_t floor, int32_t kind) const;
    // The icons of the milestones falling on shown floor G, computed for F.
    std::vector<MilestoneIcon> IconsAt(int32_t computedFloor, int32_t shownFloor);
    // 1 -> kind 2, 4 -> kind 3; any other key is out of range.
    static int32_t KindOfIconKey(int32_t key);
    const std::array<FloorMilestone, 4>& get_Entries() const { return m_Entries; }
    const MilestoneRules& get_Rules() const { return m_Rules; }

private:
    void EnsureFor(int32_t floorNumber)
    {
        if (floorNumber != m_Computed)
            Recompute(floorNumber);
    }
    MilestoneRules m_Rules;
    std::array<FloorMilestone, 4> m_Entries;
    int32_t m_Computed = -1;
};

// The rows of the overview's milestone list for a current floor number: the
// collected milestone floors (at most the last 8 shown) then coming ones, up to
// the row count. Each row: the query floor and the milestone floor. A query
// that finds no milestone ends the list there (the rows after it stay hidden).
struct MilestoneRow
{
    int32_t QueryFloor = 0;
    int32_t Floor = 0;
};
std::vector<MilestoneRow> WalkMilestoneRows(FloorMilestones& milestones, int32_t currentFloor, size_t rowCount);
} // namespace Game
