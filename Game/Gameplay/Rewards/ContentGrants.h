#pragma once
// What one content entry of the area layouts grants into a reward: a drawn id
// (a definition, a table entry or an item of the catalogue), or an item picked
// from the entry's ids the player may have, generated when none is known; and
// the area key texts that name the area layouts' kinds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Config/AreaLayouts.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Gameplay/Items/Inventory.h"

namespace Game
{
class IItemBonusSource;
class Player;
class Reward;
struct PopulateContext;

// The player record's and configuration's side of a grant. The built-in form
// knows no definitions or table entries, allows every item type and caps item
// levels at 1; the player record publishes its own.
class IContentGrantFacts
{
public:
    virtual ~IContentGrantFacts() = default;
    // An id of the configuration's definition tables, then of its entry table.
    virtual bool MatchesDefinition(const std::string& id) = 0;
    virtual void ApplyDefinition(Reward& reward, const std::string& id, int32_t floorNumber, bool flag, Player& player) = 0;
    virtual bool MatchesEntry(const std::string& id) = 0;
    virtual void ApplyEntry(Reward& reward, const std::string& id, int32_t floorNumber, bool flag, Player& player) = 0;
    virtual bool IsItemTypeAllowed(Player& player, ItemType type, bool forced) = 0;
    virtual int32_t ItemLevelCap() = 0;
    static std::shared_ptr<IContentGrantFacts>& Current();
};

class ContentGrantHelper
{
public:
    // What a weighted pick that draws nothing names; never granted.
    static constexpr const char* kNoEntryId = "none";
    static constexpr const char* kUnknownIdMessage = "A content entry names nothing that can be granted: ";
    static constexpr const char* kGeneratedWarning = "No item of a content entry may be granted; a generated one is given in area ";
    static constexpr const char* kNoItemAtLevelMessage = "No item of the inventory may be generated at level ";

    static ContentGrantHelper& get_Instance();
    // The first of: the no-entry id, a definition, a table entry, a catalogue item; anything else is logged.
    static void GrantById(Reward& reward, const std::string& id, int32_t floorNumber, bool flag, Player& player, int32_t area, IItemBonusSource& context);
    // One of the entry's item ids the player may have (level and type), else any
    // of them, else a generated item of an allowed level (with a warning).
    void GrantRandomItem(Reward& reward, int32_t floorNumber, const WeightedTable& entry, bool flag, Player& player, int32_t area, IItemBonusSource& context);
    // The highest level from `from` down to `to` the player allows for the floor; 0 when none.
    static int32_t FindAllowedItemLevel(Player& player, int32_t from, int32_t to, int32_t floorNumber, bool flag);

private:
    ContentGrantHelper() { m_Candidates.reserve(32); }
    std::vector<ItemRef> m_Candidates;
};

struct AreaKey
{
    // The member of that name (exact case); an unknown one is the argument error.
    static ContentKind Parse(const std::string& text);
    static bool IsValid(const std::string& text);
    // The area of the key populated into the reward for the player: strictly when the
    // layout entry is one of the layouts' first two special tables, without kind 4 when
    // it is the second. The reward then shows the area and carries the value.
    static void Populate(Reward& reward, const std::string& key, Player& player, const WeightedTable* layoutEntry, int32_t value,
                         const PopulateContext* context);
    static constexpr int32_t kSecondSpecialExcludedKind = 4;
};
} // namespace Game
