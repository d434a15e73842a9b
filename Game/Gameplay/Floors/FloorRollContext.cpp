/*
 * Picks an item's value from three sources in order: zero on a listed floor, then a forced drop
 * matching both floor and item name, then the active character's best count plus a random offset.
 */
#include "Game/Gameplay/Floors/FloorRollContext.h"

#include <algorithm>

#include "Game/Base/Errors.h"
#include "Game/Base/GameRandom.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Items/Inventory.h"

namespace Game
{
std::shared_ptr<IFloorRollFacts>& IFloorRollFacts::Current()
{
    static auto* facts = new std::shared_ptr<IFloorRollFacts>();
    return *facts;
}

int32_t FloorRollContext::RollValue(const Item* item) const
{
    IFloorRollFacts& facts = Deref(IFloorRollFacts::Current().get());
    if (facts.IsInSecondFloorList(m_Floor))
        return 0;
    const Item& it = Deref(item);
    Player& player = Deref(m_Player);
    if (std::optional<ForcedDrop> forced = facts.GetForcedDrop(player); forced && forced->Floor == m_Floor && forced->ItemName == it.Name)
        return forced->Value;
    Character& active = Deref(facts.GetActiveCharacter(player));
    bool tie = false;
    const int64_t best = active.GetBestCountOfKind(it.Type, tie);
    const int64_t offset = GameRandom::RangeInt(facts.get_RollOffsetMin(), facts.get_RollOffsetMax() + 1);
    // A best count of 10 with offset 3 gives 12, while 0 with offset 0 gives -1 and is raised to
    // 0. The 64-bit sum is clamped before it is narrowed.
    return static_cast<int32_t>(std::clamp<int64_t>(best + offset - 1, 0, INT32_MAX));
}
} // namespace Game
