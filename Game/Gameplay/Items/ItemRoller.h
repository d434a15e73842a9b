#pragma once
// Random item stacks: a stack of an item for a player with a rolled bonus count
// and floor level, and the roller that picks the stack's level by the
// configuration's level weights and puts the stack into a reward.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Base/OrderedDict.h"
#include "Game/Config/MathUtil.h"
#include "Game/Gameplay/Items/ItemStack.h"

namespace Game
{
class Player;
class Reward;

// What a roll asks of the player record; unset: the null-reference error.
class IItemRollFacts
{
public:
    virtual ~IItemRollFacts() = default;
    virtual bool IsItemLevelAllowed(Player& player, int32_t level, int32_t floorNumber, bool flag) = 0;
    // The stack as the last one received (its id and its type among the recent ones).
    virtual void RecordReceivedItem(Player& player, const ItemStack& stack) = 0;
    static std::shared_ptr<IItemRollFacts>& Current();
};

// The bonus count a roll gives an item (rewards, floor content).
class IItemBonusSource
{
public:
    virtual ~IItemBonusSource() = default;
    virtual int32_t GetBonusCount(const Item& item) = 0;
};

// The ranges a created stack draws from, both ends included.
struct ItemRollRanges
{
    static IntRange& Bonus();
    static IntRange& FloorLevel();
    static void Reset();
};

class ItemRoller
{
public:
    static ItemRoller& get_Instance();
    // A stack of the item at a level drawn by weight among those the player
    // allows (a = floor number, b = flag) into the reward's stacks; recorded as
    // the player's latest item. An unknown id is the null-reference error.
    ItemStackRef RollIntoReward(Reward& reward, const std::string& itemId, Player& player, int32_t a, bool b, IItemBonusSource& bonus);
    const OrderedDict<int32_t, int32_t>& get_Weights() const { return m_Weights; }

private:
    OrderedDict<int32_t, int32_t> m_Weights;
};
} // namespace Game
