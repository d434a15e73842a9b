#pragma once
// Checks of the game's data as a build ships it: the balance is not degenerate
// (the series formulas give finite, growing values and invert), every kind the
// area layouts draw has a catalogue entry and a table with weight, the spawn
// tables exist, every item a layout names has an item factor, and every skill of
// the default order has a row in the skill table; the perk pools and the
// runestones' perks. Each problem is one line.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Game
{
class DungeonBlockPool;
struct GameConfig;
class BalanceConfig;
class KindCatalog;
class SkillTable;
class SkillsSection29;
class PerkTable;
class RunestoneTable;
class ConfigPerksData;
class ConfigRunestonesData;
class Inventory;
class CharacterPrototypeRegistry;
class Products;
class TextTable;
struct AreaLayouts;

struct ConfigValidation
{
    static std::vector<std::string> CheckBalance(const BalanceConfig& balance);
    static std::vector<std::string> CheckGameData(const GameConfig& config, const KindCatalog& kinds, const SkillTable& skills);
    // Each item category has perks to roll; every runestone's perk and unlock exist.
    static std::vector<std::string> CheckPerks(const PerkTable& perks, const RunestoneTable& runestones);
    // Content definition ids are unique across both tables, products are priced
    // with the special one first, levels and tiers carry their text.
    static std::vector<std::string> CheckContent();
    // A balance with an item factor table prices every coin content of the content catalogue
    // by a finite factor: a grant naming one without would pay nothing.
    static std::vector<std::string> CheckItemFactors(const BalanceConfig& balance);
    // The free settings (Values) are each a text, a finite number or a flag: they are read typed from what they hold.
    static std::vector<std::string> CheckValues(const GameConfig& config);
    // What a copy passes before it is made current, whether built in, stored or fetched: the balance,
    // the item factors and the free settings.
    static std::vector<std::string> CheckCopy(const GameConfig& config);
    // The perk settings' categories are perk categories some perk has, their
    // ranges are ordered and a hit is never split by zero; each runestone
    // kind's sprite is named once.
    static std::vector<std::string> CheckPerkSettings(const ConfigPerksData& settings, const ConfigRunestonesData& runestoneSettings,
                                                      const PerkTable& perks);
    // Item ids are unique with existing definitions, configured groups and perk
    // modifiers; every character prototype has all thirteen stats, a radius and
    // perks for its level modifiers; a hero prototype exists.
    static std::vector<std::string> CheckGameplayTables(const Inventory& items, const CharacterPrototypeRegistry& prototypes, const PerkTable& perks);
    // The product catalogue is not empty, its ids are unique, every product has
    // a price and every bonus is a perk with a value.
    static std::vector<std::string> CheckProducts(const Products& products, const PerkTable& perks);
    // The item-line table: every item-line content definition has an entry,
    // every entry names the card of a character prototype and has an ordered
    // count range above 0 in the balance.
    static std::vector<std::string> CheckItemLines(const AreaLayouts& layouts, const BalanceConfig& balance, const CharacterPrototypeRegistry& prototypes);
    // Every challenge-board slot up to the count has a pool with weight, and every
    // entry of a pool is a challenge of the loaded definitions.
    static std::vector<std::string> CheckChallenges(const AreaLayouts& layouts, int32_t slotCount);
    // Each floor of the floor table names categories that enemy prototypes have
    // (the second may be None), weighted entries that are prototypes, and one of
    // the environment presets.
    static std::vector<std::string> CheckFloors(const TextTable& floors, const CharacterPrototypeRegistry& prototypes,
                                                const std::set<std::string>& presets);
    // Each floor lists at least one scene, and the engine scene each names (its
    // name up to the first "_") is one the bundle holds.
    static std::vector<std::string> CheckFloorScenes(const TextTable& floors, const std::function<bool(const std::string&)>& sceneExists);
    // The block pool holds a set for every floor's block set; each block type
    // of a set has blocks of a positive total weight, and each block's path
    // loads a prefab with its block information.
    static std::vector<std::string> CheckBlockPool(const DungeonBlockPool& pool, const TextTable& floors);
    // Every decoration prefab of every floor's block set is a prop: a prefab with
    // its prop component, a rotation step of at least 0, and parts of known keys.
    static std::vector<std::string> CheckDecorations(const TextTable& floors);
    // Each stage of the stage table has something to fight: a smallest count
    // above 0 of enemies from categories that enemy prototypes have, or a boss
    // that is a prototype; its count range is ordered.
    static std::vector<std::string> CheckStages(const TextTable& stages, const CharacterPrototypeRegistry& prototypes);
    // The survival mode's rewards: each reward a stage names has a definition in
    // the area layouts, and every line the kill, boss-kill and named definitions
    // draw is a content definition whose amount the balance holds or an
    // item-line entry, so no kill or completed stage ends in a missing key.
    static std::vector<std::string> CheckModeRewards(const TextTable& stages, const AreaLayouts& layouts, const BalanceConfig& balance);
    // The player record's offers: every slot definition reads, with its requirement
    // rows, and offers a store product or one to three content definitions; the
    // deal pool holds enough usable deals, each once, to fill the deal list.
    static std::vector<std::string> CheckRecordOffers(const BalanceConfig& balance);
    // The balance table the shop reads a deal's value from, by the deal's content
    // type (chests, boosts, essence, gem offers and two more); none for the rest.
    static const char* DealValueTableName(int32_t contentType);
    // Every deal of the pool valued from a balance table has its row there: the shop
    // would show it as 0 with a warning each time it is drawn.
    static std::vector<std::string> CheckDealValues(const BalanceConfig& balance);
    // Every goal has a known evaluator and one positive, rising target per level.
    static std::vector<std::string> CheckGoals(const BalanceConfig& balance);
    // The daily goals: each fixed objective is a stat with a first target of at
    // least 1, each named objective a stat with targets of at least 1, and the
    // daily reward table draws content definitions with weight.
    static std::vector<std::string> CheckDailyGoals(const BalanceConfig& balance, const AreaLayouts& layouts);
    // An enemy with a special ability (kind 19 or 20) has an AI type of 14 or
    // more, so that it gets its special fighter; its first text names an ability
    // kind with a skill row, of the skill order for a summoner (its cooldown is
    // the kind's); a threshold fighter's kind has a trigger entry of mode 1 or 2;
    // a summoner's further texts are perks with a modifier definition.
    static std::vector<std::string> CheckSpecialFighters(const CharacterPrototypeRegistry& prototypes, const SkillTable& skills,
                                                         const std::vector<int32_t>& skillOrder, const SkillsSection29& triggers);
};
} // namespace Game
