/*
 * Rolls weighted tables into rewards in two layers: a drop table picks a loot kind, then that
 * kind's own tables pick what goes into the reward. A drop runs from DropAt through FillReward to
 * Populate, and is then booked and announced. The adjusting steps write into the tables
 * themselves, so a ScopedTableWeights has to be made before the adjustment and live until the pick
 * is done. What the player may receive is asked of the current ILootFacts, which has to be set
 * before a roll. The operations at the end wrap the same calls in coroutines that finish without
 * yielding.
 */
#include "Game/Gameplay/Operations/LootOps.h"

#include <algorithm>
#include <cmath>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Floors/FloorClearRewards.h"
#include "Game/Gameplay/Operations/DropTableRoll.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/ContentDefinitions.h"

namespace Game
{
namespace
{
ILootFacts& Facts() { return Deref(ILootFacts::Current().get()); }

// Null covers both a missing inventory and an id it lacks. Callers read it as "not an item", so
// such an entry skips the item rules instead of failing.
const Item* InventoryItem(const std::string& id)
{
    const Inventory* inventory = ServiceRegistry::get_Inventory();
    if (!inventory || !inventory->ContainsKey(id))
        return nullptr;
    return inventory->Get(id).get();
}

// w + trunc(m x w), the boost a modifier gives a weight.
int32_t Boosted(int32_t weight, double modifier)
{
    // The added part is cut toward zero before it is added: weight 15 with modifier 0.25 gives 15
    // + trunc(3.75) = 18.
    const double raised = static_cast<double>(weight) + std::trunc(modifier * weight);
    // The cap comes before the cast because converting a double beyond the int32_t range is
    // undefined behaviour.
    return raised >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(raised);
}

bool IsExcludedType(const std::vector<int32_t>* list, int32_t value)
{
    // A null list means that nothing is excluded.
    if (!list)
        return false;
    for (int32_t v : *list)
        if (v == value)
            return true;
    return false;
}

// Whether the id parses as a loot kind: a decimal number or a member name.
bool TryParseLootKind(const std::string& id, int32_t& kind)
{
    // The number is tried first and is not checked against the enumeration, so "11" yields 11
    // whether or not a member has that value.
    if (TryParseInt32(id, kind))
        return true;
    ContentKind named{};
    if (TryParseEnumName<ContentKind>(id, named))
    {
        kind = static_cast<int32_t>(named);
        return true;
    }
    return false;
}

// Expects weights that are already adjusted. A table from which nothing can be picked still
// reaches the granting service, which receives the table itself to choose a fallback.
void GrantFrom(WeightedTable& table, int32_t kind, Player& player, bool strict, Reward& reward, const PopulateContext& context)
{
    ILootFacts& facts = Facts();
    const int32_t floorNumber = facts.GetFloorNumber(player);
    if (const WeightedTable::Entry* picked = DropTableRoll::Pick(table))
        facts.GrantById(reward, picked->Name, floorNumber, strict, player, kind, context);
    else
        facts.GrantFallback(reward, floorNumber, table, strict, player, kind, context);
}
} // namespace

std::shared_ptr<ILootFacts>& ILootFacts::Current()
{
    // The slot is allocated once and never deleted, so it stays valid for code that runs during
    // static destruction. Callers get a reference and replace the facts by assigning to it.
    static auto* facts = new std::shared_ptr<ILootFacts>();
    return *facts;
}

// Rewrites the weights in place and leaves restoring them to the caller's guard. After the forced
// drop, the rules run in a fixed order: the boost first, then the vetoes, which only set zero. No
// later step can therefore revive an entry that one rule has ruled out.
void FloorOps::AdjustForPopulate(WeightedTable& table, int32_t kind, Player& player, bool strict, const std::vector<int32_t>* excluded)
{
    ILootFacts& facts = Facts();
    // The forced drop: its item alone, when the table has it.
    if (std::optional<ForcedDrop> forced = facts.GetForcedDrop(player); forced && forced->LootKind == kind)
    {
        // The old weights are kept because the loop below overwrites them before it is known
        // whether any entry matches.
        std::vector<int32_t> weights;
        for (const WeightedTable::Entry& e : table.Entries)
            weights.push_back(e.Weight);
        bool matched = false;
        for (WeightedTable::Entry& e : table.Entries)
        {
            const bool named = e.Name == forced->ItemName;
            // With weights 5, 20, 10 and the second entry named, the table becomes 0, 100, 0.
            // Entries that share the name would each get 100 and split the chance evenly.
            e.Weight = named ? 100 : 0;
            matched = matched || named;
        }
        // Returning here skips every rule below, so a forced item drops even if the loadout, level
        // or locked kind would have ruled it out.
        if (matched)
            return;
        // Without a match all weights are now zero. They are put back so that the ordinary rules
        // below start from the weights the method was given.
        LogError("Loot: the forced drop " + forced->ItemName + " of kind " + std::to_string(kind) + " is in no entry of its table");
        for (size_t i = 0; i < weights.size(); ++i)
            table.Entries[i].Weight = weights[i];
    }

    // These four values do not depend on the entry, so they are read once for the whole table.
    const double boost = facts.GetActiveModifier(player, kBoostModifier);
    const std::string boostable = facts.get_BoostableItemId();
    const int32_t floorNumber = facts.GetFloorNumber(player);
    const int32_t lockedKind = facts.GetLockedItemKind(player);
    for (WeightedTable::Entry& e : table.Entries)
    {
        if (const Item* item = InventoryItem(e.Name))
        {
            // The boost needs a positive modifier and touches one configured item only.
            if (boost > 0 && e.Name == boostable)
                e.Weight = Boosted(e.Weight, boost);
            if (!facts.CanReceiveItemKind(player, *item))
                e.Weight = 0;
            if (!facts.IsItemLevelAllowed(player, *item, floorNumber, strict))
                e.Weight = 0;
            // A locked kind of 0 means no lock; any other value leaves only items of that type in
            // the draw.
            if (lockedKind != 0 && static_cast<int32_t>(item->Type) != lockedKind)
                e.Weight = 0;
        }
        if (facts.IsInLoadout(player, e.Name))
            e.Weight = 0;
        // An id without a content definition skips both checks. With the list {4} that FillReward
        // passes, each entry of definition type 4 falls to zero.
        if (std::optional<int32_t> type = facts.GetDefinitionType(e.Name))
        {
            if (!facts.PassesFeatureCheck(player, *type))
                e.Weight = 0;
            if (IsExcludedType(excluded, *type))
                e.Weight = 0;
        }
    }
}

void FloorOps::Populate(int32_t kind, Player* player, bool strict, Reward* reward, const std::vector<int32_t>* excluded, const PopulateContext* context)
{
    // Kind 0 is turned away before the player and the reward are dereferenced, so null pointers do
    // no harm on this path.
    if (kind == 0)
    {
        LogError("Loot: nothing is populated for loot kind 0");
        return;
    }
    Player& p = Deref(player);
    Reward& r = Deref(reward);
    // This local context lives until the method returns, which keeps the reference below valid
    // through all grants.
    const PopulateContext made{kind, player};
    const PopulateContext& ctx = context ? *context : made;
    AreaLayouts& layouts = Core::ServiceRegistry::get_AreaLayouts();
    const int32_t count = AreaLayouts::GetCount(kind);
    // Each table of the kind makes one grant into the same reward, so a kind with three tables
    // grants three times. A count of 0 leaves the reward as it was.
    for (int32_t i = 0; i < count; ++i)
    {
        TableRef table = layouts.GetTable(kind, i);
        // The guard belongs to one pass of the loop: the weights return to their configured values
        // before the next table is fetched.
        ScopedTableWeights configured(table);
        AdjustForPopulate(Deref(table.get()), kind, p, strict, excluded);
        GrantFrom(*table, kind, p, strict, r, ctx);
    }
}

// The rules depend on which table this is, not on what it holds; a table other than these two
// special ones keeps its weights. As in AdjustForPopulate, the caller restores them.
void LootOps::AdjustForDrop(const TableRef& table, Player& player)
{
    ILootFacts& facts = Facts();
    AreaLayouts& layouts = Core::ServiceRegistry::get_AreaLayouts();
    WeightedTable& t = Deref(table.get());
    if (table == layouts.SpecialTable3)
    {
        int32_t missing = 0;
        bool anyMissing = false;
        for (WeightedTable::Entry& e : t.Entries)
        {
            int32_t kind = 0;
            if (!TryParseLootKind(e.Name, kind))
                continue;
            // An entry of weight zero never counts as missing. Otherwise a kind that cannot be
            // drawn could clear the rest of the table below.
            if (!facts.CanDropItemKind(player, kind, true))
                e.Weight = 0;
            else if (e.Weight > 0 && !facts.OwnsItemKind(player, kind))
            {
                // Each hit overwrites the one before, so the last missing kind in table order
                // wins. If kinds 5 and 8 are both droppable and not owned, and 8 comes later, only
                // 8 stays in the draw.
                missing = kind;
                anyMissing = true;
            }
        }
        if (anyMissing)
        {
            // Entries whose name is no loot kind are cleared here too, although the first loop
            // passed over them.
            for (WeightedTable::Entry& e : t.Entries)
                if (int32_t kind = 0; !TryParseLootKind(e.Name, kind) || kind != missing)
                    e.Weight = 0;
        }
        else if (facts.GetActiveBonus(player, kHeroBoostModifier) > 0)
        {
            // Reached only when no droppable kind is missing. The bonus count decides whether the
            // boost applies, the modifier how large it is.
            const double m = facts.GetActiveModifier(player, kHeroBoostModifier);
            for (WeightedTable::Entry& e : t.Entries)
                if (int32_t kind = 0; TryParseLootKind(e.Name, kind) && kind == kHeroBoostItemKind)
                    e.Weight = Boosted(e.Weight, m);
        }
    }
    else if (table == layouts.SpecialTable1)
    {
        const std::string special = facts.get_SpecialId();
        for (WeightedTable::Entry& e : t.Entries)
        {
            if (e.Name != special)
                continue;
            // The special entry has three cases. Not due, it cannot be drawn; due and held, it
            // stays as configured; due but not held, it keeps its own weight while the held item's
            // kind is cleared in its nested table.
            if (!facts.IsSpecialDropDue(player))
                e.Weight = 0;
            else if (!facts.IsSpecialDropHeld(player) && e.Table)
                for (WeightedTable::Entry& inner : e.Table->Entries)
                    if (int32_t kind = 0; TryParseLootKind(inner.Name, kind) && kind == kSpecialHeldItemKind)
                        inner.Weight = 0;
        }
    }
}

void LootOps::FillReward(Reward& reward, const std::string& id, Player& player, const TableRef& table, int32_t level, const PopulateContext* context)
{
    int32_t kind = 0;
    TryParseLootKind(id, kind);
    AreaLayouts& layouts = Core::ServiceRegistry::get_AreaLayouts();
    // A null table, possible when the id was forced, gives neither strict checks nor the
    // exclusion. The first special table is strict, the second is strict and also excludes type 4.
    const bool restricted = table && table == layouts.SpecialTable2;
    // Populate receives only a pointer to this list, so the list has to outlive that call.
    const std::vector<int32_t> noKind4{4};
    const bool strict = table && (table == layouts.SpecialTable1 || restricted);
    FloorOps::Populate(kind, &player, strict, &reward, restricted ? &noKind4 : nullptr, context);
    // DropAt reads the kind back from the reward to decide where it goes, so this has to happen
    // before FillReward returns.
    Facts().SetKindAndLevel(reward, kind, level);
}

std::shared_ptr<Reward> LootOps::DropAt(const TableRef& table, Player* player, const NullableText& forcedId, int32_t level, double x, double y, double z)
{
    ILootFacts& facts = Facts();
    Player& p = Deref(player);
    std::shared_ptr<Reward> reward = facts.NewReward(p);
    std::string id;
    // A forced id skips the adjustment and the roll, which is why the table may be null on this
    // path only.
    if (forcedId)
        id = *forcedId;   // the table's pick is not used, whatever it holds
    else
    {
        ScopedTableWeights configured(table);
        AdjustForDrop(table, p);
        if (const WeightedTable::Entry* picked = DropTableRoll::Pick(*table))
            id = picked->Name;
    }
    // When nothing was picked the reward stays unfilled, yet it is still booked, announced and
    // returned below.
    if (!id.empty())
    {
        int32_t kind = 0;
        if (TryParseLootKind(id, kind))
            FillReward(*reward, id, p, table, level, nullptr);
        else
            LogError("Loot: the drop id " + id + " names no loot kind");
    }
    if (facts.HasItems(*reward))
        facts.AddToRunningTotal(p, facts.GetKind2Total(*reward));
    const int32_t kind = facts.GetKind(*reward);
    if (facts.IsSpecialKind(kind))
        facts.StampSpecialDrop(p);
    // A reward with a kind waits in the pending queue; one of kind 0 is granted at once, with a
    // source that tells the first special table from other loot.
    if (kind != 0)
        facts.QueuePending(p, reward);
    else
    {
        const TableRef& clearContent = Core::ServiceRegistry::get_AreaLayouts().SpecialTable1;
        facts.GrantNow(p, reward, table && table == clearContent ? FloorClearRewards::kSource : kLootSource);
    }
    // Raised after the booking, so listeners find the reward already queued or granted. The table
    // pointer is null for a forced drop without a table.
    Deref(ServiceRegistry::get_Events())
        .RaiseRewardDropped(table.get(), OrvanEngine::Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)), reward.get());
    return reward;
}

std::vector<std::string> LootOps::CheckDropTables(const AreaLayouts& layouts, const Inventory* inventory,
                                                  const CharacterPrototypeRegistry* prototypes)
{
    // Findings are collected rather than logged or thrown, and an empty list means none were
    // found. A kind named by several entries is checked, and reported, once for each.
    std::vector<std::string> problems;
    // The content the console words drop, every kind a layout set draws and those a floor clear and a kill drop.
    std::vector<int32_t> kinds{static_cast<int32_t>(ContentKind::Energy), static_cast<int32_t>(ContentKind::Ticket)};
    const std::pair<std::string, TableRef> sets[] = {{"layout set 1", layouts.GetIndexedTable(1)},
                                                     {"layout set 2", layouts.GetIndexedTable(2)},
                                                     {"layout set 3", layouts.GetIndexedTable(3)},
                                                     {"the first special table", layouts.SpecialTable1},
                                                     {"the kill table", layouts.RunTable}};
    for (const auto& [name, table] : sets)
        if (table)
            for (const WeightedTable::Entry& e : table->Entries)
            {
                int32_t kind = 0;
                if (TryParseLootKind(e.Name, kind))
                    kinds.push_back(kind);
                else
                    problems.push_back("Drops: " + name + " names " + e.Name + ", which is no content kind");
            }
    for (int32_t kind : kinds)
    {
        // A listed kind's table is built from the inventory's group of its number: one it lacks, or
        // fills with no item, fails the draw.
        if (BalanceConfig::ListedKinds() && BalanceConfig::IsListedType(kind))
        {
            const std::vector<int32_t>& groups = ItemTables::GroupKinds();
            const bool grouped = std::find(groups.begin(), groups.end(), kind) != groups.end();
            const bool filled = inventory && std::any_of(inventory->get_Items().begin(), inventory->get_Items().end(),
                                                         [kind](const ItemRef& item) { return static_cast<int32_t>(item->GroupKind) == kind; });
            if (inventory && (!grouped || !filled))
                problems.push_back("Drops: the listed kind " + EnumText(static_cast<ContentKind>(kind)) + " has no item group to draw from");
            // A listed kind draws from the inventory, so it needs no table of its own and skips
            // the checks below.
            continue;
        }
        // A missing map, a missing key and a null table all end in the same report.
        const TableRef* table = layouts.TablesByKind ? layouts.TablesByKind->TryGet(static_cast<ContentKind>(kind)) : nullptr;
        if (!table || !*table)
        {
            problems.push_back("Drops: no table for the content kind " + EnumText(static_cast<ContentKind>(kind)));
            continue;
        }
        // Without an inventory or prototypes those lookups count as misses, so only definition ids
        // would pass.
        for (const WeightedTable::Entry& e : (*table)->Entries)
            if (!RewardBuilder::IsDefinitionId(e.Name) && !(inventory && inventory->Contains(e.Name)) && !(prototypes && prototypes->ContainsKey(e.Name)))
                problems.push_back("Drops: the " + EnumText(static_cast<ContentKind>(kind)) + " table names " + e.Name + ", which nothing grants");
    }
    return problems;
}

std::shared_ptr<Reward> FloorOps::SpawnStep(int32_t layoutSet, Player* player, const NullableText& content, int32_t level,
                                            OrvanEngine::Vector3 position)
{
    const TableRef table = Core::ServiceRegistry::get_AreaLayouts().GetIndexedTable(layoutSet);
    // The table may be missing as long as the content is given, since DropAt then never rolls it.
    if (!content && !table)
    {
        LogError("Loot: layout set " + std::to_string(layoutSet) + " has no table to spawn from");
        return nullptr;
    }
    return LootOps::DropAt(table, player, content, level, position.x, position.y, position.z);
}

namespace
{
// Raises the null-reference error if the game service is no GameModel or holds no player.
Player& SpawnModelPlayer() { return Deref(Deref(dynamic_cast<GameModel*>(ServiceRegistry::get_Game())).player.get()); }
} // namespace

void FloorOps::SpawnContent(const NullableText& name)
{
    Player& p = SpawnModelPlayer();
    // Layout set 2 is rolled only when the name is null; a given name becomes the forced id.
    SpawnStep(2, &p, name, 0, Deref(p.get_ActiveCharacter()).GetPosition());
}

void FloorOps::RefuseUndrawableContent(const NullableText& name)
{
    int32_t kind = 0;
    // Only listed kinds are judged here. A null name, an unknown word or an unlisted kind passes
    // without a message.
    if (!name || !TryParseLootKind(*name, kind) || !BalanceConfig::IsListedType(kind))
        return;
    // The catalogue makes a group for each of the item tables' group kinds.
    const std::vector<int32_t>& groups = ItemTables::GroupKinds();
    const bool grouped = ServiceRegistry::get_Inventory() && std::find(groups.begin(), groups.end(), kind) != groups.end();
    if (!GameplaySeams::Inventory() || !grouped)
        ThrowArgument("the item catalogue has no group of the content kind " + *name + " to draw from");
}

void FloorOps::SpawnBonusContent()
{
    Player& p = SpawnModelPlayer();
    // The kind is forced, so layout set 3 is looked up but not rolled.
    SpawnStep(3, &p, EnumText(ContentKind::Ticket), 0, Deref(p.get_ActiveCharacter()).GetPosition());
}

std::string LootOps::RollHero(const TableRef& table, Player* player)
{
    ILootFacts& facts = Facts();
    Player& p = Deref(player);
    ScopedTableWeights configured(table);
    // Both conditions have to hold for a hero to keep its weight: enabled in the configuration and
    // available to this player.
    for (WeightedTable::Entry& e : Deref(table.get()).Entries)
        if (!facts.IsEnabledHero(e.Name) || !facts.IsHeroAvailable(p, e.Name))
            e.Weight = 0;
    const WeightedTable::Entry* picked = DropTableRoll::Pick(*table);
    if (!picked)
        return facts.get_DefaultHeroKey();
    const CharacterPrototypeRegistry* prototypes = ServiceRegistry::get_CharacterPrototypes();
    // A missing registry is treated like a missing prototype: the pick is logged and the default
    // hero returned.
    if (prototypes && prototypes->ContainsKey(picked->Name))
        return picked->Name;
    LogError("Loot: the rolled hero " + picked->Name + " has no prototype");
    return facts.get_DefaultHeroKey();
}

OrvanEngine::Enumerator PopulateOperation::Run()
{
    // The routine holds copies of the fields: it keeps them alive while it runs.
    return [](int32_t kind, std::shared_ptr<Player> player, bool strict, std::shared_ptr<Reward> reward,
              std::shared_ptr<std::vector<int32_t>> excluded) -> OrvanEngine::Enumerator {
        FloorOps::Populate(kind, player.get(), strict, reward.get(), excluded.get());
        co_return;
    }(m_Kind, m_Player, m_Strict, m_Reward, m_Excluded);
}

OrvanEngine::Enumerator DropLootOperation::Run()
{
    // The values are parameters, not captures: the lambda is a temporary that is gone after this
    // statement, while a coroutine keeps its parameters in its own frame.
    return [](TableRef table, std::shared_ptr<Player> player, NullableText forced, float x, float y, float z) -> OrvanEngine::Enumerator {
        LootOps::DropAt(table, player.get(), forced, 0, x, y, z);
        co_return;
    }(m_Table, m_Player, m_ForcedId, m_X, m_Y, m_Z);
}

OrvanEngine::Enumerator RollHeroOperation::Run()
{
    return [](TableRef table, std::shared_ptr<Player> player) -> OrvanEngine::Enumerator {
        LootOps::RollHero(table, player.get());
        co_return;
    }(m_Table, m_Player);
}
} // namespace Game
