#pragma once
// The rules behind the reward hooks of two definition kinds: a new item of a
// definition's tier, and an item line from the floor layouts' item-line table.
#include <memory>
#include <string>

namespace Game
{
class Player;
class Reward;
class ItemStack;

// A new item for the player of the definition's tier (the item type), at a level
// drawn from 1 to below the top definition index, among the catalogue items whose
// span holds that level; none such (or no definition): the null-reference error.
std::shared_ptr<ItemStack> CreateRewardItem(Player& player, const std::string& definitionId);

// The item-line table of the floor layouts: which keys it has and the item an
// entry gives the player.
class IItemLineTable
{
public:
    virtual ~IItemLineTable() = default;
    virtual bool HasEntry(const std::string& key) = 0;
    // The missing-key error for a key without an entry.
    virtual std::string GetItemFor(const std::string& key, Player& player) = 0;
};

struct ItemLineRules
{
    // The floor layouts' table of the current configuration unless another is
    // published; none: the null-reference error.
    static std::shared_ptr<IItemLineTable>& Table();
    // The table read from the configuration's area layouts on each call, so a
    // newer configuration takes effect at once. An entry is the item's id.
    static std::shared_ptr<IItemLineTable> LayoutTable();
    static void Reset() { Table() = LayoutTable(); }
    static bool HasEntry(const std::string& key);
    // One line: the entry's item for the player, counted by the balance's range for the key.
    static void AddFromTable(Reward& reward, const std::string& key, Player& player);
};
} // namespace Game
