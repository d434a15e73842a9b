/*
 * Expands a fixed table of rows into milestone entries with text keys, tier thresholds and a
 * progress function. The keyed table is built once on first use, and the plain list and the step
 * total are derived from it. A progress function reads the player's quantity through the published
 * balance facts and looks its threshold up in the same table.
 */
#include "Game/Config/MilestoneTable.h"

#include "Game/Base/Errors.h"
#include "Game/Events/GameplaySeams.h"

namespace Game
{
namespace
{
struct MilestoneRow
{
    const char* key;
    // Doubles, because the largest threshold, 25000000000, does not fit 32 bits.
    double tiers[4];
    bool flag;
};
// Key, tiers 1 to 4, flag; the row's position is the quantity its function reads.
const MilestoneRow kMilestoneRows[] = {
    {"milestone.heroes", {5, 10, 75, 400}, false},
    {MilestoneTable::kKillsKey, {15, 25, 250, 2000}, false},
    {"milestone.chests", {50, 75, 170, 350}, true},
    {"milestone.bosses", {2, 8, 15, 25}, false},
    {"milestone.coins", {5000, 10000, 15000000, 25000000000.0}, false},
    {"milestone.upgrades", {500, 1000, 50000, 350000}, false},
    {"milestone.items", {50, 250, 1000, 20000}, false},
    {MilestoneTable::kFloorsKey, {175, 300, 1000, 5000}, false},
    {"milestone.runes", {10, 20, 40, 125}, false},
    {"milestone.companions", {2, 10, 25, 40}, false},
    {"milestone.skills", {2, 5, 8, 10}, false},
    {"milestone.events", {1, 3, 5, 10}, false},
    {"milestone.ranks", {1, 3, 8, 10}, false},
    {"milestone.gems", {2500, 5000, 7500, 10000}, false},
    {"milestone.days", {6, 8, 10, 12}, false},
};

ProgressFunction QuantityProgress(int32_t quantity)
{
    // The table is looked up when the function runs, not when it is made; calling it while the
    // table is still being built would re-enter that initialisation.
    return [quantity](Player& player, const std::string& key, int32_t tier, double& current, double& target) {
        current = Deref(GameplaySeams::BalanceFacts()).GetProgressQuantity(player, quantity);
        // Tiers run from 1 to 4; at() throws for another tier.
        target = MilestoneTable::EntriesByKey().Get(key).Thresholds.at(tier);
        const double share = current / target;
        // Only the share is clamped: 40 against a target of 25 returns 1, while current stays 40.
        return static_cast<float>(share < 0 ? 0 : share > 1 ? 1 : share);
    };
}
} // namespace

const OrderedDict<std::string, MilestoneEntry>& MilestoneTable::EntriesByKey()
{
    static const OrderedDict<std::string, MilestoneEntry> s_Entries = [] {
        OrderedDict<std::string, MilestoneEntry> d;
        int32_t quantity = 0;
        for (const MilestoneRow& row : kMilestoneRows)
        {
            MilestoneEntry e;
            e.TitleKey = std::string(row.key) + ".title";
            e.DescriptionKey = std::string(row.key) + ".text";
            for (int32_t tier = 1; tier <= TierCount; ++tier)
                e.Thresholds[tier] = row.tiers[tier - 1];
            // The row position becomes the quantity number, so inserting or moving a row changes
            // what the later rows measure.
            e.Progress = QuantityProgress(quantity++);
            e.Flag = row.flag;
            d.Set(row.key, std::move(e));
        }
        return d;
    }();
    return s_Entries;
}

const std::vector<MilestoneEntry>& MilestoneTable::Entries()
{
    static const std::vector<MilestoneEntry> s_List = [] {
        std::vector<MilestoneEntry> v;
        // These are copies in the keyed table's iteration order.
        for (const auto& [key, e] : EntriesByKey())
            v.push_back(e);
        return v;
    }();
    return s_List;
}

// Fifteen rows of four tiers give 60.
int32_t MilestoneTable::GetTotalSteps() { return TierCount * static_cast<int32_t>(Entries().size()); }
} // namespace Game
