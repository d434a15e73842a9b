/*
 * Decides whether a player meets at least one requirement row. Check turns the stored JSON into
 * rows and an optional reference row, IsAnyMet tries the rows in order until one passes, and IsMet
 * tests one row, where every condition in use must hold. The player is only read, through the slot
 * table, the level records and the mode flag.
 */
#include "Game/Gameplay/Player/SlotRequirements.h"

#include <string>

#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Player/ProgressRules.h"

namespace Game
{
const PlayerSlot* SlotRequirements::FindSlot(const Player& player, int32_t id) { return player.slots.FindByKey(std::to_string(id)); }

bool UnlockRequirement::IsMet(const Player& player, const UnlockRequirement* reference) const
{
    // The row is held against the reference before the player. With a reference count of 5, a row
    // asking for 3 fails even if the player has 10, while a row asking for 0 skips this test.
    if (reference)
    {
        if (minLevelRecordCount != 0 && minLevelRecordCount < reference->minLevelRecordCount)
            return false;
        if (minFloorNumber != 0 && minFloorNumber < reference->minFloorNumber)
            return false;
    }
    if (minFloorNumber >= 1 && player.GetFloorNumber(false) < minFloorNumber)
        return false;
    if (minCappedLevel > 0 && PlayerRules::GetCappedLevel(player) < minCappedLevel)
        return false;
    if (minLevelRecordCount > 0 && LevelRecordParts::Count(player.levelRecord) < minLevelRecordCount)
        return false;
    for (int32_t id : activeSlots)
    {
        const PlayerSlot* slot = SlotRequirements::FindSlot(player, id);
        if (!slot || !slot->active || !slot->seen || slot->uses == 0)
            return false;
    }
    for (int32_t id : emptySlots)
    {
        const PlayerSlot* slot = SlotRequirements::FindSlot(player, id);
        if (!slot || !slot->active || !slot->seen || slot->uses != 0)
            return false;
    }
    // Any value other than 0 or 1, such as the default -1, ignores the flag.
    if (modeCondition == 1)
        return player.modeRequirementFlag;
    if (modeCondition == 0)
        return !player.modeRequirementFlag;
    return true;
}

bool UnlockRequirementList::IsAnyMet(const Player& player, const UnlockRequirement* reference) const
{
    for (const UnlockRequirement& row : rows)
        if (row.IsMet(player, reference))
            return true;
    return false;
}

bool SlotRequirements::Check(Player& player, const JsonValue& condition, const JsonValue* context)
{
    // The stored forms go through the reader, so a malformed member is its format error.
    const UnlockRequirementList list = condition.IsNull() ? UnlockRequirementList{} : JsonRead<UnlockRequirementList>(JsonWrite(condition));
    // A null condition gives an empty list and so false. Without a context a negative minimum is
    // ignored; a null context compares it with 0 and fails the row.
    if (!context)
        return list.IsAnyMet(player, nullptr);
    const UnlockRequirement reference = context->IsNull() ? UnlockRequirement{} : JsonRead<UnlockRequirement>(JsonWrite(*context));
    return list.IsAnyMet(player, &reference);
}
} // namespace Game
