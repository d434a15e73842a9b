#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Game
{
class Player;
class IEffectDefinitionTable;
struct EffectDefinition;

// Config/RewardTargets.json: the reward types whose flying indicators land on a chest badge of
// the HUD's board, the first table's on the badge of kind 2, the grouped set's on kind 1.
struct GroupedRewardTypes
{
    static constexpr const char* kResourcePath = "Config/RewardTargets";
    static constexpr int32_t kMaxType = 999;
    std::vector<int32_t> firstTypes;
    std::vector<int32_t> groupedTypes;

    // Throws the argument error naming the file and the field: a missing list, a type that is
    // no whole number from 1 to kMaxType, or a type listed twice (in one list or both).
    static GroupedRewardTypes Parse(const std::string& json);
};

// Lookups the gameplay tables share.
class ConfigTables
{
public:
    // The key of the special character's chance table: how hard the character
    // rates for the player's active hero on the floor (one of the rating labels).
    static std::string GetCharacterKey(Player& player, int32_t floorNumber, bool floorContent, const std::string& prototype);
    // The effect definitions: read from the effect table on first use (a missing
    // table logs an error and leaves the table empty); tests may put their own.
    static std::shared_ptr<IEffectDefinitionTable>& EffectDefinitions();
    // None for an id without a definition.
    static const EffectDefinition* GetEffectDefinition(int32_t effectId);
    // A setting by id: the override when it is at least 0, else the default (the
    // modifier definition's maximum and minimum; 0 for an id without a definition).
    static float GetFloatSetting(int32_t settingId);
    // The grouped reward types, read on first use. A broken file logs its error and groups
    // nothing; a type the board does not count as a chest of its badge logs and is left out.
    static const GroupedRewardTypes& GetGroupedRewardTypes();
    // Tests put their own; none reads the file again at the next use.
    static void SetGroupedRewardTypes(std::optional<GroupedRewardTypes> types);
};
} // namespace Game
