#pragma once
// What a dungeon floor is made of, as floor entry and scene loading read it:
// its scenes, its boss picks, its kind and its look. The dungeon levels'
// registry holds one definition per level key, in the floor table's order
// ("Config/Floors"; the last column lists the floor's scenes).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Generic/KeyedRegistry.h"
#include "ScriptApi/Color.h"

namespace Game
{
class Player;
class TextTable;

// A floor's visual settings. The floor keeps its own record; a mode run's floor
// gets a copy with the run's overrides (the copy has its own colour list).
struct EnvironmentSettings
{
    std::string name;
    OrvanEngine::Color firstColour{}, secondColour{};
    int32_t firstValue = 0;
    float firstAngle = 0, secondAngle = 0;
    OrvanEngine::Color thirdColour{}, fourthColour{}, fifthColour{};
    float values[4] = {};
    float scale = 1;
    std::vector<OrvanEngine::Color> colours;
    float secondScale = 1;
    int32_t secondValue = 0;
    OrvanEngine::Color sixthColour{};
};

class FloorDefinition final : public IFloorDefinition
{
public:
    std::string levelKey;
    std::vector<std::string> sceneNames;
    // The boss before the player has any level progress (none: the picks decide).
    NullableText firstFloorBossKey;
    // Pick weights by boss prototype key; none: the floor has no bosses.
    std::shared_ptr<OrderedDict<std::string, int32_t>> bossEntries;
    int32_t floorKind = 0;
    int32_t environmentKind = 0;
    std::shared_ptr<EnvironmentSettings> environment = std::make_shared<EnvironmentSettings>();

    int32_t get_FloorKind() const override { return floorKind; }
    bool HasEntries() const override { return bossEntries && bossEntries->Count() > 0; }
    bool get_HasContent() const override { return HasEntries(); }
    const std::vector<std::string>& get_SceneNames() const override { return sceneNames; }
    int32_t get_EnvironmentKind() const override { return environmentKind; }

    // Before any level progress the first-floor boss when there is one; else the
    // pick of the player's seeded hash of the floor number (no entries: the
    // null-reference error).
    std::string GetBossKey(const Player& player, int32_t floorNumber) const;
};
using FloorDefinitionRef = std::shared_ptr<FloorDefinition>;

class DungeonLevelRegistry : public KeyedRegistry<std::string, FloorDefinitionRef>
{
public:
    static constexpr const char* kTablePath = "Config/Floors";
    static constexpr int32_t kScenesField = 18;

    // The floors of the table: id, ... entries (field 9, "key=weight;..."), the
    // floor kind (field 11: "Numbered" is the standard floor), the environment
    // preset (field 13) and the scenes (field 18, ";"-separated).
    static std::shared_ptr<DungeonLevelRegistry> FromTable(const TextTable& table);
    // The bundle's table; without the resource an empty registry.
    static std::shared_ptr<DungeonLevelRegistry> Load();

    // The level key of a floor number (1 is the table's first floor; outside: the index error).
    const std::string& KeyOfFloor(int32_t floorNumber) const;
    // The smallest floor number at or above the given one whose floor has boss
    // entries; none when no such floor follows.
    std::optional<int32_t> NextBossFloor(int32_t floorNumber) const;
};
} // namespace Game
