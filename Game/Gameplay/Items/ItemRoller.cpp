/*
 * Creates item stacks and rolls them into rewards. RollIntoReward finds the item, weighs the
 * levels its definition spans and the roll facts allow, picks one and lets ItemStack::Create build
 * the stack, which it then adds to the reward and records for the player. The random ranges and
 * the facts object are process-wide, and the facts must be installed before the first roll.
 */
#include "Game/Gameplay/Items/ItemRoller.h"

#include <algorithm>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/AreaLayouts.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Generic/CollectionUtil.h"

namespace Game
{
namespace
{
struct RollRangeState
{
    IntRange bonus{0, 2};
    IntRange floorLevel{0, 2};
};
RollRangeState& RollRanges()
{
    static auto* s = new RollRangeState();
    return *s;
}
} // namespace

IntRange& ItemRollRanges::Bonus() { return RollRanges().bonus; }
IntRange& ItemRollRanges::FloorLevel() { return RollRanges().floorLevel; }
void ItemRollRanges::Reset() { RollRanges() = RollRangeState(); }

std::shared_ptr<IItemRollFacts>& IItemRollFacts::Current()
{
    static auto* facts = new std::shared_ptr<IItemRollFacts>();
    return *facts;
}

ItemStackRef ItemStack::Create(const Item& item, Player& player, std::optional<int32_t> level, int32_t bonusCount)
{
    // A negative count asks for one derived from the active character's best count for the item's
    // type; zero or more is used as given.
    if (bonusCount < 0)
    {
        bool tie = false;
        const int64_t best = Deref(player.get_ActiveCharacter()).GetBestCountOfKind(item.Type, tie);
        // With a best count of 4, a draw of 0 gives 3 and a draw of 2 gives 5. With a best count
        // of 0, a draw of 0 gives -1, which is clamped to 0.
        const int64_t r = ItemRollRanges::Bonus().GetRandom();
        // In 64 bits: a best count near the top never wraps below 0.
        bonusCount = static_cast<int32_t>(std::clamp<int64_t>(best + r - 1, 0, std::numeric_limits<int32_t>::max()));
    }
    // Widened before adding, so the sum cannot overflow: floor index 4 with a draw of 2 gives 7.
    const int64_t floorLevel = static_cast<int64_t>(player.GetFloorIndex(false)) + 1 + ItemRollRanges::FloorLevel().GetRandom();
    return std::make_shared<ItemStack>(item.Id, 1, bonusCount,
                                       static_cast<int32_t>(std::clamp<int64_t>(floorLevel, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())),
                                       &player, level);
}

ItemRoller& ItemRoller::get_Instance()
{
    static auto* roller = new ItemRoller();
    return *roller;
}

ItemStackRef ItemRoller::RollIntoReward(Reward& reward, const std::string& itemId, Player& player, int32_t a, bool b, IItemBonusSource& bonus)
{
    const ItemRef item = Deref(ServiceRegistry::get_Inventory()).FindItem(itemId);
    const Item& found = Deref(item.get());
    // A negative count from the source makes Create derive its own.
    const int32_t bonusCount = bonus.GetBonusCount(found);
    IItemRollFacts& facts = Deref(IItemRollFacts::Current().get());
    // The weights outlive the call, so levels left from the previous item must go before this
    // one's are added.
    m_Weights.Clear();
    const ItemDefinition& d = found.get_Definition();
    const std::shared_ptr<OrderedDict<int32_t, int32_t>>& table = Core::ServiceRegistry::get_AreaLayouts().WeightByDefinitionValue;
    // Both ends are included, so a definition of 3 to 10 offers eight candidates. An allowed level
    // needs an entry in the weight table; a refused one is never looked up.
    for (int32_t level = d.MinLevel; level <= d.MaxLevel; ++level)
        if (facts.IsItemLevelAllowed(player, level, a, b))
            m_Weights.Set(level, Deref(table.get()).Get(level));
    const int32_t level = CollectionUtil::PickWeighted(m_Weights);
    ItemStackRef stack = ItemStack::Create(found, player, level, bonusCount);
    // The reward and the caller share this one stack, and it is in the reward before the facts
    // record it.
    reward.itemStacks.push_back(stack);
    facts.RecordReceivedItem(player, *stack);
    return stack;
}
} // namespace Game
