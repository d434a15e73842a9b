#pragma once
// What the floor population needs while it fills one floor for one player: the
// value an item of that floor receives. Normally the player's best owned count
// of the item's type plus a random offset; nothing on floors of the configured
// list, and the forced drop's value for the item the player's forced drop names.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Game
{
class Character;
class Item;
class Player;

// A drop the player is owed on a floor: the item's name and the value it gets.
struct ForcedDrop
{
    int32_t Floor = 0;
    std::string ItemName;
    int32_t Value = 0;
    int32_t LootKind = 0;
};

// The configuration and player facts the roll reads.
class IFloorRollFacts
{
public:
    virtual ~IFloorRollFacts() = default;
    // The configuration's second floor list holds the floor.
    virtual bool IsInSecondFloorList(int32_t floor) = 0;
    virtual int32_t get_RollOffsetMin() = 0;
    virtual int32_t get_RollOffsetMax() = 0;
    virtual std::optional<ForcedDrop> GetForcedDrop(Player& player) = 0;
    virtual Character* GetActiveCharacter(Player& player) = 0;

    // Published by the player record; none: the null-reference error where it is read.
    static std::shared_ptr<IFloorRollFacts>& Current();
};

class FloorRollContext
{
public:
    FloorRollContext(int32_t floor, Player* player) : m_Floor(floor), m_Player(player) {}
    int32_t get_Floor() const { return m_Floor; }
    Player* get_Player() const { return m_Player; }
    // At least 0.
    int32_t RollValue(const Item* item) const;

private:
    int32_t m_Floor;
    Player* m_Player;
};
} // namespace Game
