#pragma once
// The requirement rows that decide whether a slot of the player's slot table may
// be offered: a floor number, a level-record count and a capped level to reach,
// slots that must be open and used (or open and unused), and the mode bool.
#include <cstdint>
#include <vector>

#include "Game/Base/Json.h"

namespace Game
{
class Player;

struct UnlockRequirement
{
    int32_t minFloorNumber = 0;
    int32_t minLevelRecordCount = 0;
    std::vector<int32_t> activeSlots;
    std::vector<int32_t> emptySlots;
    int32_t modeCondition = -1;
    int32_t minCappedLevel = 0;

    static void Describe(JsonFields<UnlockRequirement>& f)
    {
        f("minFloorNumber", &UnlockRequirement::minFloorNumber)("minLevelRecordCount", &UnlockRequirement::minLevelRecordCount)(
            "activeSlots", &UnlockRequirement::activeSlots)("emptySlots", &UnlockRequirement::emptySlots)(
            "modeCondition", &UnlockRequirement::modeCondition)("minCappedLevel", &UnlockRequirement::minCappedLevel);
    }
    // The reference is the slot table's own row: its floor and count thresholds
    // bound what a row may ask for.
    bool IsMet(const Player& player, const UnlockRequirement* reference) const;
};

struct UnlockRequirementList
{
    std::vector<UnlockRequirement> rows;
    static void Describe(JsonFields<UnlockRequirementList>& f) { f("rows", &UnlockRequirementList::rows); }
    // Some row is met; an empty list never is.
    bool IsAnyMet(const Player& player, const UnlockRequirement* reference) const;
};

struct SlotRequirements
{
    // A slot id names the entry whose key is the id's text; it counts as open
    // when it is active and seen, and its count is its uses.
    static const class PlayerSlot* FindSlot(const Player& player, int32_t id);
    // The slots' eligibility check over the stored forms: the condition a list of
    // rows, the context a row (none or null: the empty row).
    static bool Check(Player& player, const JsonValue& condition, const JsonValue* context);
};
} // namespace Game
