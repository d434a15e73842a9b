#pragma once
// What a dungeon floor is made of: its id and name, its character categories
// and weighted entries, its block set, its environment preset, its modifiers,
// its kind and its scenes. The dungeon levels' registry reads them from the
// floor table ("Config/Floors"): the numbered floors in table order (at most
// 90), the last special floor apart, and one built-in floor always.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/OrderedDict.h"
#include "Game/Base/Text.h"
#include "Game/Events/CharacterPerks.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Floors/EnvironmentPreset.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Generic/KeyedRegistry.h"
#include "ScriptApi/Color.h"

namespace Game
{
class Player;
class TextTable;

#define GAME_FLOOR_KIND(X) X(Standard, 0) X(Numbered, 1) X(Special, 2) X(BuiltIn, 3)
GAME_ENUM(FloorKind, "Game.FloorKind", false, GAME_FLOOR_KIND)
#define GAME_BLOCK_SET(X) X(None, 0) X(Crypt, 1) X(Caverns, 2) X(Forge, 3)
GAME_ENUM(BlockSet, "Game.BlockSet", false, GAME_BLOCK_SET)

// A floor's visual settings as floor entry copies them. The floor keeps its own
// record; a mode run's floor gets a copy with the run's overrides (the copy has
// its own colour list).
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
    // The table's entry cell: the weight of an item without '='.
    static constexpr int32_t kDefaultEntryWeight = 556;
    // Column 10 marks a floor whose first entry is fixed before any level progress.
    static constexpr const char* kFixedMarker = "Fixed";
    // PickCharacterId takes the second category when a draw is above this.
    static constexpr float kCategorySwitch = 0.625f;

    std::string levelKey;   // the registry key (Id)
    std::string DisplayName;
    // Value B is the floor map's price in coins.
    int32_t ValueA = 0, ValueB = 0, ValueC = 0, ValueD = 0;
    // The player's level the floor map asks before it sells the floor (0: none).
    int32_t RequiredLevel = 0;
    // The floor's art on the map: a prefab of the map pieces' folder; empty: none.
    std::string MapPiece;
    int32_t SettingValue = 0;
    std::vector<std::string> Tags;
    CharacterCategory CategoryA = CharacterCategory::None, CategoryB = CharacterCategory::None;
    // The entry picked while the player has no level progress (none: the weights decide).
    NullableText firstFloorBossKey;
    // The weighted entries by name; none: the floor has no entries.
    std::shared_ptr<OrderedDict<std::string, int32_t>> bossEntries;
    bool HasFixedEntry = false;
    std::vector<std::string> TagsB;
    FloorKind Kind = FloorKind::Numbered;
    BlockSet BlockSetId = BlockSet::None;
    // The named preset; none when the table names one that does not exist.
    EnvironmentPresetRef Environment = std::make_shared<EnvironmentPreset>();
    std::string ExtraText;
    // The key of the scene camera's view preset the floor is shown in; empty: none of its own.
    std::string ViewPresetKey;
    std::shared_ptr<std::vector<IdValuePair>> Modifiers;
    std::vector<std::string> sceneNames;
    // What floor entry copies for the floor state (its name is the preset's).
    std::shared_ptr<EnvironmentSettings> environment = std::make_shared<EnvironmentSettings>();

    const std::string& get_Id() const { return levelKey; }
    int32_t get_SettingValue() const { return SettingValue; }
    int32_t get_FloorKind() const override { return static_cast<int32_t>(Kind); }
    bool HasEntries() const override { return bossEntries && bossEntries->Count() > 0; }
    // The floor has its fixed entry (the floor state adds the balance's content switch).
    bool get_HasContent() const override { return HasFixedEntry; }
    const std::vector<std::string>& get_SceneNames() const override { return sceneNames; }
    // The block set: what the scene's slots are filled from and the key of a mode run's look.
    int32_t get_EnvironmentKind() const override { return static_cast<int32_t>(BlockSetId); }

    // Before any level progress the fixed entry when there is one; else the
    // pick of the player's seeded hash of the floor number (no entries: the
    // null-reference error).
    std::string GetBossKey(const Player& player, int32_t floorNumber) const;
    // A character id of the floor's category (the second one now and then)
    // drawn by spawn weight; a category without weights is the missing-key error.
    std::string PickCharacterId() const;
};
using FloorDefinitionRef = std::shared_ptr<FloorDefinition>;

class DungeonLevelRegistry : public KeyedRegistry<std::string, FloorDefinitionRef>
{
public:
    static constexpr const char* kTablePath = "Config/Floors";
    static constexpr int32_t kScenesField = 18;
    static constexpr int32_t kViewPresetField = 6;
    static constexpr int32_t kPriceField = 3;
    static constexpr int32_t kRequiredLevelField = 19;
    static constexpr int32_t kMapPieceField = 20;
    static constexpr int32_t kNumberedFloorLimit = 90;
    static constexpr const char* kBuiltInId = "builtin_arena";
    static constexpr const char* kBuiltInEntry = "training_dummy";
    static constexpr const char* kBuiltInTag = "builtin";
    static constexpr const char* kBuiltInPreset = "arena";
    static constexpr int32_t kBuiltInCategory = 17;

    // The floor table read against the presets (none: every preset missing).
    static std::shared_ptr<DungeonLevelRegistry> FromTable(const TextTable& table, const EnvironmentPresetRegistry* presets);
    // The bundle's table with the registry's presets; without the resource a
    // registry holding only the built-in floor.
    static std::shared_ptr<DungeonLevelRegistry> Load();

    const std::vector<FloorDefinitionRef>& get_Floors() const { return m_Floors; }
    void set_Floors(std::vector<FloorDefinitionRef> floors) { m_Floors = std::move(floors); }
    const FloorDefinitionRef& get_SpecialFloor() const { return m_SpecialFloor; }
    void set_SpecialFloor(FloorDefinitionRef floor) { m_SpecialFloor = std::move(floor); }
    // The categories the floors of a block set name, each once in table order; a block set without floors
    // is the missing-key error.
    const std::vector<int32_t>& GetCategories(int32_t blockSet) const { return m_CategoriesBySet.Get(blockSet); }
    void AddBuiltInFloor(const EnvironmentPresetRegistry* presets);

    // The level key of a floor number (1 is the first numbered floor; outside: the index error).
    const std::string& KeyOfFloor(int32_t floorNumber) const;
    // The smallest floor number at or above the given one whose floor has
    // entries; none when no such floor follows.
    std::optional<int32_t> NextBossFloor(int32_t floorNumber) const;

private:
    std::vector<FloorDefinitionRef> m_Floors;
    FloorDefinitionRef m_SpecialFloor;
    OrderedDict<int32_t, std::vector<int32_t>> m_CategoriesBySet;
};
} // namespace Game
