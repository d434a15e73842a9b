#pragma once
// Rolling the configuration's weighted drop tables. A roll may change weights
// (the passes that fit a table to the player, a picked entry of a
// pick-once table); the weights it found are put back when the roll ends, even
// when it ends with an error, so every roll starts from the configured table.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Config/AreaLayouts.h"

namespace Game
{
struct DropTableRoll
{
    // Mode 1: a picked entry's weight drops to 0 for the rest of the roll.
    static constexpr int32_t kPickOnce = 1;

    // A weighted pick from [1, sum]: an entry of weight 0 is never drawn; a
    // picked entry with a sub-table picks again inside it. None when every
    // weight is 0 (or the table is empty).
    static const WeightedTable::Entry* Pick(WeightedTable& table, int32_t mode = 0);
    // Gives every entry named id the weight; with nested, in sub-tables too. The count set.
    static int32_t SetWeightOfId(WeightedTable& table, const std::string& id, int32_t weight, bool nested);
    static int64_t Sum(const WeightedTable& table);
};

// The weights of a table and its sub-tables while it lives; put back at its end.
class ScopedTableWeights
{
public:
    explicit ScopedTableWeights(TableRef table);
    ~ScopedTableWeights() { Restore(); }
    ScopedTableWeights(const ScopedTableWeights&) = delete;
    ScopedTableWeights& operator=(const ScopedTableWeights&) = delete;
    // Back to the weights at construction (the roll may go on changing them).
    // Entries added to the tables since are not touched.
    void Restore();

private:
    struct Kept
    {
        WeightedTable::Entry* entry;
        int32_t weight;
    };
    TableRef m_Table;
    // Tables of the configuration's size keep their weights inline. A roll
    // changes weights only, never the entry lists, so the entries stay put.
    static constexpr size_t kInline = 32;
    Kept m_Inline[kInline];
    std::vector<Kept> m_More;
    size_t m_Count = 0;
};
} // namespace Game
