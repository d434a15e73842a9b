#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Game
{
class Player;
class IEffectDefinitionTable;
struct EffectDefinition;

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
};
} // namespace Game
