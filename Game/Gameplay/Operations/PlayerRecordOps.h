#pragma once
// Changes of single parts of the player record: the selected hero card, the
// runestone loadout, and the named flags.
#include <cstdint>
#include <memory>
#include <string>

#include "Game/Gameplay/Operations/CollectionOps.h"
#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;
struct RunestoneDefinition;
enum class TimedEffectKind : int32_t;

struct HeroOps
{
    // An empty key clears the selection; a key the roster lacks logs an error
    // and changes nothing. Event 105 with the selected card (none when cleared).
    static void Select(Player* player, const std::string& key);
};

struct LoadoutOps
{
    // Drops every entry of the slot whose runestone serves the ability kind,
    // then adds the given one (none: only the drop). Event 84.
    static void SetEntry(Player* player, int32_t abilityKind, int32_t slot, const RunestoneDefinition* entry);
};

void SelectHeroNow(std::shared_ptr<Player> player, std::string key);
void ClearPlayerFlagNow(std::shared_ptr<Player> player, int32_t flag);
using SelectHeroOperation = ImmediateOperation<&SelectHeroNow, std::shared_ptr<Player>, std::string>;
using ClearPlayerFlagOperation = ImmediateOperation<&ClearPlayerFlagNow, std::shared_ptr<Player>, int32_t>;
void SetLoadoutEntryNow(std::shared_ptr<Player> player, int32_t abilityKind, int32_t slot, const RunestoneDefinition* entry);
using SetLoadoutEntryOperation = ImmediateOperation<&SetLoadoutEntryNow, std::shared_ptr<Player>, int32_t, int32_t, const RunestoneDefinition*>;
} // namespace Game
