/*
 * Answers the questions that the configuration tables and balance formulas ask about the running
 * game, by reading the player, the active character and the registries behind ServiceRegistry.
 * Publish puts one object of each answering class into the slot its readers look in, so nothing
 * here is reached through those slots before it has run. Most answers are computed afresh at the
 * call. The progress records, floor keys and item group tables are held in members and handed out
 * by pointer, reference or shared pointer, so a later call can change what a caller still holds.
 */
#include "Game/Gameplay/Services/GameplayFacts.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/StatScalingRules.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Characters/UpgradeCostCalculator.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Config/AreaLayouts.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Gameplay/Player/ProgressRules.h"

namespace Game
{
namespace
{
// The result is sorted by key, so the insertion order of the OrderedDict is lost; readers may look
// up by key but must not rely on the order in which entries were recorded.
template <class K, class V>
std::map<K, V> ToProgressMap(const OrderedDict<K, V>& dict)
{
    std::map<K, V> map;
    for (const auto& [key, value] : dict)
        map[key] = value;
    return map;
}

// A plain function rather than a lambda, so that Publish can name the same handler when it removes
// and when it adds the subscription.
void InstallCostCalculatorOnGameReady() { UpgradeCostCalculator::InstallForModelPlayer(); }
} // namespace

// The two records use different names for the same counters, so this list is the mapping between
// them. Three separate counters end up in one array by fixed position: a HoldingBuffCount of 4
// becomes KindCounts[2] = 4. Swapping two lines would still compile and would silently feed the
// wrong statistic to the readers.
ProgressRecord ToProgressRecord(const LevelRecord& r)
{
    ProgressRecord p;
    p.Counter1 = r.Event6Count;
    p.Total1 = r.DefeatCount;
    p.Counter2 = r.OtherRewardCount;
    p.Counter3 = r.ListedRewardCount;
    p.Counter4 = r.CompletedCount;
    p.Counter5 = r.HighestFloor;
    p.CountsByName = ToProgressMap(r.ActionCountsByKind);
    p.KindCounts[0] = r.SpecialEffectACount;
    p.KindCounts[1] = r.SpecialEffectBCount;
    p.KindCounts[2] = r.HoldingBuffCount;
    p.CountsByIndex = ToProgressMap(r.Event57ValueCounts);
    p.Counter6 = r.Event108Count;
    p.Total2 = r.BonusValue;
    p.AmountsByName = ToProgressMap(r.ValuesByName);
    return p;
}

ProgressRecord* GameplayStatFacts::GetPlayerRecord(Player& player)
{
    // The member is overwritten in place, so the returned pointer is the same at each call and its
    // contents follow the latest player asked for. Writing through it does not reach the player's
    // own record.
    m_Player = ToProgressRecord(player.levelRecord);
    return &m_Player;
}

// Answers null when there is no active character, so callers have to check the result; the two
// state getters below need an active character instead.
ProgressRecord* GameplayStatFacts::GetActiveCharacterRecord(Player& player)
{
    Character* c = player.get_ActiveCharacter();
    if (!c)
        return nullptr;
    m_Character = ToProgressRecord(c->Stats);
    return &m_Character;
}

int32_t GameplayStatFacts::GetActiveCharacterStateA(Player& player) { return Deref(player.get_ActiveCharacter()).Int1; }
int32_t GameplayStatFacts::GetActiveCharacterStateB(Player& player) { return Deref(player.get_ActiveCharacter()).Int2; }
bool GameplayStatFacts::HasUnlockId(Player& player, int32_t unlockId) { return player.HasUnlockId(unlockId); }

// Gives one name per owned stone, in the order owned. A stone without an id contributes an empty
// string, so the length of the list still equals the number of stones.
std::vector<std::string> GameplayStatFacts::GetOwnedRunestones(Player& player)
{
    std::vector<std::string> names;
    for (const RunestoneRef& stone : player.runestones.owned)
        names.push_back(Deref(stone.get()).id.value_or(std::string()));
    return names;
}

// Fills the hero's side from the active character and the enemy's side from a temporary character
// at the given level. The unnamed bool is the boss flag, which has no influence on the result. The
// prototype name matters even when scaling rules are installed, because F is read from it in both
// cases.
RatingInputs GameplayEncounterFacts::GatherRatingInputs(Player& player, int32_t level, bool, const std::string& prototype)
{
    Character& hero = Deref(player.get_ActiveCharacter());
    RatingInputs in;
    in.A = hero.ComputeStat(false);
    in.B = hero.GetAttackRate(false);
    in.C = hero.GetMaxHealth(false);
    in.D = hero.GetEquipmentStatTotal(false);
    in.n = static_cast<int32_t>(hero.Abilities.size());
    in.t = static_cast<float>(hero.SumEquipmentScore());
    in.u = static_cast<float>(hero.CountItemModifiers());
    // A reference enemy of the level, made for the rating only.
    Character enemy;
    // Rank and IsEnemy are set before the branch because both ways of getting attack and health
    // work on this object. It is local, so the rules get a pointer that is valid only for the
    // duration of the call.
    enemy.Rank = level;
    enemy.IsEnemy = true;
    const CharacterPrototypeRegistry& registry = Deref(ServiceRegistry::get_CharacterPrototypes());
    const CharacterPrototypeRef named = registry.Get(prototype);
    if (const std::shared_ptr<StatScalingRules> rules = BalanceConfig::GetCombatScaling())
    {
        in.G = rules->ScaleAttack(&enemy);
        in.E = rules->ScaleHealth(&enemy);
    }
    else
    {
        // Only a mode run installs scaling rules: on the main floors the reference enemy is the named
        // character at the level, with the attack and health the floor's own enemies get.
        enemy.Prototype = named;
        in.G = enemy.ComputeStat(false);
        in.E = enemy.GetMaxHealth(false);
    }
    in.F = Deref(named.get()).GetFloatStat(StatKind::AttackRate);
    return in;
}

bool GameplayEncounterFacts::HasEnemyFlag(const Character& c) { return c.IsEnemy; }
bool GameplayEncounterFacts::HasFlagAfterEnemy(const Character& c) { return c.EnemyVariant1; }
int32_t GameplayEncounterFacts::GetPrototypeNumber(const Character& c) { return c.get_PrototypeNumber(); }

// Has is asked first, so an unknown name answers false and leaves both outputs as the caller set
// them.
bool GameplayCharacterPerkFacts::FindPrototype(const std::string& name, PerkType& perk, int32_t& poolKind)
{
    const CharacterPrototypeRegistry& registry = Deref(ServiceRegistry::get_CharacterPrototypes());
    if (!registry.Has(name))
        return false;
    const CharacterPrototype& p = Deref(registry.Get(name).get());
    perk = static_cast<PerkType>(p.ModifierId);
    poolKind = static_cast<int32_t>(p.Tag);
    return true;
}

int32_t GameplayCharacterPerkFacts::GetProgressCounter0(Player& player) { return player.levelRecord.Event6Count; }

// Undoes the cast made in the roll that Publish installs: the reference really is a ModifierSet.
// The two casts belong together, and a change to one needs the same change in the other.
bool GameplayPerkRollFacts::ItemHasPerk(const EquipmentItem& item, PerkType type)
{
    return reinterpret_cast<const ModifierSet&>(item).CountById(static_cast<int32_t>(type)) > 0;
}
bool GameplayPerkRollFacts::HasUnlockId(Player& player, UnlockId unlock) { return player.HasUnlockId(static_cast<int32_t>(unlock)); }
bool GameplayPerkRollFacts::HasRequirement(Player&, PerkRequirement) { return false; }

const std::vector<std::string>& GameplayFloorLevels::LevelKeys()
{
    const DungeonLevelRegistry& registry = Deref(ServiceRegistry::get_DungeonLevels());
    const std::vector<FloorDefinitionRef>& floors = registry.get_Floors();
    // The list counts as unchanged while the registry address, the address of its floor array and
    // the floor count all match. A level key edited in place inside an existing floor changes none
    // of the three and is therefore not noticed.
    if (m_Registry != &registry || m_Floors != floors.data() || m_Count != floors.size())
    {
        m_Keys.clear();
        m_Keys.reserve(floors.size());
        for (const FloorDefinitionRef& floor : floors)
            m_Keys.push_back(Deref(floor.get()).levelKey);
        // The identity is stored only after all keys are read, so a rebuild that is cut short by
        // an error is not taken for a finished one.
        m_Registry = &registry;
        m_Floors = floors.data();
        m_Count = floors.size();
    }
    return m_Keys;
}

bool GameplayFloorLevels::HasEntries(const std::string& key)
{
    return Deref(Deref(ServiceRegistry::get_DungeonLevels()).Get(key).get()).HasEntries();
}

// With the bonus count disabled the answer is false before the registry is consulted, so the key
// is not looked up at all in that case.
bool GameplayFloorLevels::IsMarked(const std::string& key)
{
    return ProgressBalance::Current().bonusCountEnabled && Deref(Deref(ServiceRegistry::get_DungeonLevels()).Get(key).get()).HasFixedEntry;
}

bool GameplayFloorLevels::CurrentFloorIsModeRun()
{
    const FloorState* floor = Deref(ServiceRegistry::get_Game()).get_CurrentFloor();
    return floor && floor->modeRun;
}

// Compares the kept table with the group by inventory address, size and then item ids by position:
// a table of sword, axe against a group of sword, bow differs at index 1 and is refilled. Only
// names are compared, so values a drawer wrote into the other fields survive until a refill sets
// them back to 0 and null.
std::shared_ptr<WeightedTable> GameplayInventoryTables::GetTypeGroup(int32_t kind)
{
    Inventory& inventory = Deref(ServiceRegistry::get_Inventory());
    const ItemGroup& group = inventory.GetTypeGroup(static_cast<ItemGroupKind>(kind));
    Made& made = m_Tables[kind];
    bool same = made.table && made.inventory == &inventory && made.table->Entries.size() == group.Entries.size();
    // The test of same comes first in the condition, which also keeps the loop from touching a
    // table that has not been made yet.
    for (size_t i = 0; same && i < group.Entries.size(); ++i)
        same = made.table->Entries[i].Name == group.Entries[i].ItemId;
    if (!same)
    {
        // The same object while the group stands: a drawer's weight snapshot stays on it.
        if (!made.table)
            made.table = std::make_shared<WeightedTable>();
        made.table->Entries.clear();
        for (const GroupEntry& e : group.Entries)
            made.table->Entries.push_back({e.ItemId, 0, nullptr});
        made.inventory = &inventory;
    }
    return made.table;
}

int32_t GameplayInventoryTables::GetDefinitionValue(const std::string& itemName)
{
    const ItemRef item = Deref(ServiceRegistry::get_Inventory()).FindItem(itemName);
    return Deref(item.get()).get_Definition().MinLevel;
}

// Without an active character only the lifetime counter is returned. With 12 in the player's
// record and 3 in the character's, the sum is 15.
int32_t GameplayBalanceFacts::GetProgressCounterSum(Player& player)
{
    const Character* active = player.get_ActiveCharacter();
    return player.levelRecord.Event6Count + (active ? active->Stats.Event6Count : 0);
}
int32_t GameplayBalanceFacts::GetFloorNumber(Player& player) { return player.GetFloorNumber(false); }
int32_t GameplayBalanceFacts::GetPurchaseCounter(Player&) { ThrowNotSupported("The player record keeps no purchase counter."); }
int32_t GameplayBalanceFacts::GetPurchaseLevel(Player&) { ThrowNotSupported("The player record keeps no purchase level."); }
double GameplayBalanceFacts::GetAmountMultiplier(Player*) { ThrowNotSupported("The player record keeps no progress totals."); }
double GameplayBalanceFacts::GetCurrency(Player& player, CurrencyKind kind) { return player.GetCurrency(kind); }

// The bonus levels are added to the start level before the cost is asked for: with Int3 at 10 and
// 5 bonus levels, the cost is computed from level 15. CountAffordableSteps below starts from Int3
// itself.
double GameplayBalanceFacts::SumStepValues(Player& player, int32_t bonusLevels, double factor)
{
    const Character& active = Deref(player.get_ActiveCharacter());
    return PlayerRules::GetUpgradeCost(player, active.Int1, active.Int2, active.Int3 + bonusLevels, factor);
}

int32_t GameplayBalanceFacts::CountAffordableSteps(Player& player, double amount)
{
    const Character& active = Deref(player.get_ActiveCharacter());
    return PlayerRules::CountAffordableUpgrades(player, active.Int1, active.Int2, active.Int3, amount);
}

double GameplayBalanceFacts::GetStatModifier(Character&) { ThrowNotSupported("The character keeps no stat modifier for the balance."); }

// False means either that no product list is loaded or that the id is not in it; price is then
// left untouched.
bool GameplayBalanceFacts::TryGetProductPrice(const std::string& id, double& price)
{
    const Products* products = Products::Current();
    if (!products || !products->ContainsKey(id))
        return false;
    price = Deref(products->Get(id).get()).price;
    return true;
}

double GameplayBalanceFacts::GetProgressQuantity(Player&, int32_t quantity)
{
    ThrowNotSupported("The player record keeps no milestone quantity " + std::to_string(quantity) + ".");
}

// Each assignment replaces the object published before, so running it again also drops the cached
// keys and tables held by the old ones.
void GameplayFacts::Publish(IGameEvents& events)
{
    GameplaySeams::StatFacts() = std::make_shared<GameplayStatFacts>();
    GameplaySeams::FloorLevels() = std::make_shared<GameplayFloorLevels>();
    GameplaySeams::Inventory() = std::make_shared<GameplayInventoryTables>();
    GameplaySeams::BalanceFacts() = std::make_shared<GameplayBalanceFacts>();
    GameplayConstants::EncounterFacts() = std::make_shared<GameplayEncounterFacts>();
    PerkCatalog::CharacterFacts() = std::make_shared<GameplayCharacterPerkFacts>();
    PerkCatalog::RollFacts() = std::make_shared<GameplayPerkRollFacts>();
    // Item types 1 to 3 roll from the item pools of the same number; other types roll nothing.
    ItemStack::RollModifier() = [](ItemType type, const ModifierSet& rolled, Player* player) -> std::optional<IdValuePair> {
        const int32_t category = static_cast<int32_t>(type);
        const auto pool = PerkCatalog::ItemPools().find(category);
        // The end test has to stand before the look into the pool, since an end iterator must not
        // be dereferenced. A missing player, a missing pool and an empty pool all give no
        // modifier.
        if (!player || pool == PerkCatalog::ItemPools().end() || pool->second.empty())
            return std::nullopt;
        return PerkCatalog::RollPerk(category, reinterpret_cast<const EquipmentItem&>(rolled), *player);
    };
    // A set-up may run again on the same hub: one subscription at most.
    events.remove_GameReady(GameEvent000Handler::From<&InstallCostCalculatorOnGameReady>());
    events.add_GameReady(GameEvent000Handler::From<&InstallCostCalculatorOnGameReady>());
}
} // namespace Game
