/*
 * Fills a reward from content ids, weighted item tables or area keys. Rules about the player and
 * the content come from replaceable fact objects, while items come from the inventory service. An
 * id is dispatched to the first kind that recognises it; a table yields one randomly picked item,
 * with fallbacks when none qualifies; an area key is parsed to a kind and handed to the floor
 * operations. Granted item stacks are also recorded for the player.
 */
#include "Game/Gameplay/Rewards/ContentGrants.h"

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Items/ItemRoller.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Generic/CollectionUtil.h"
#include "ScriptApi/System.h"

namespace Game
{
namespace
{
// With these defaults no id matches a definition or an entry, so GrantById goes straight to the
// inventory check, and every item type passes.
class BuiltInContentGrantFacts final : public IContentGrantFacts
{
public:
    bool MatchesDefinition(const std::string&) override { return false; }
    void ApplyDefinition(Reward&, const std::string&, int32_t, bool, Player&) override {}
    bool MatchesEntry(const std::string&) override { return false; }
    void ApplyEntry(Reward&, const std::string&, int32_t, bool, Player&) override {}
    bool IsItemTypeAllowed(Player&, ItemType, bool) override { return true; }
    int32_t ItemLevelCap() override { return 1; }
};

IContentGrantFacts& GrantFacts() { return Deref(IContentGrantFacts::Current().get()); }
Inventory& GrantInventory() { return Deref(ServiceRegistry::get_Inventory()); }
} // namespace

std::shared_ptr<IContentGrantFacts>& IContentGrantFacts::Current()
{
    static auto* facts = new std::shared_ptr<IContentGrantFacts>(std::make_shared<BuiltInContentGrantFacts>());
    // Callers can assign null through the returned reference; the next call then restores the
    // defaults, so a null is never handed out.
    if (!*facts)
        *facts = std::make_shared<BuiltInContentGrantFacts>();
    return *facts;
}

ContentGrantHelper& ContentGrantHelper::get_Instance()
{
    static auto* helper = new ContentGrantHelper();
    return *helper;
}

void ContentGrantHelper::GrantById(Reward& reward, const std::string& id, int32_t floorNumber, bool flag, Player& player, int32_t, IItemBonusSource& context)
{
    IContentGrantFacts& facts = GrantFacts();
    if (id == kNoEntryId)
        return;
    // The order decides when an id is known in several places: a definition wins over an entry,
    // and an entry over an inventory item.
    if (facts.MatchesDefinition(id))
        facts.ApplyDefinition(reward, id, floorNumber, flag, player);
    else if (facts.MatchesEntry(id))
        facts.ApplyEntry(reward, id, floorNumber, flag, player);
    else if (Inventory::ContainsItem(id))
        ItemRoller::get_Instance().RollIntoReward(reward, id, player, floorNumber, flag, context);
    else
        LogError(std::string(kUnknownIdMessage) + id);
}

// Searches downward, so the highest allowed level wins: from 5 to 2, with 5 refused and 4 allowed,
// gives 4. Returns 0 when no level is allowed or when from is below to.
int32_t ContentGrantHelper::FindAllowedItemLevel(Player& player, int32_t from, int32_t to, int32_t floorNumber, bool flag)
{
    IItemRollFacts& rolls = Deref(IItemRollFacts::Current().get());
    for (int32_t level = from; level >= to; --level)
        if (rolls.IsItemLevelAllowed(player, level, floorNumber, flag))
            return level;
    return 0;
}

void ContentGrantHelper::GrantRandomItem(Reward& reward, int32_t floorNumber, const WeightedTable& entry, bool flag, Player& player, int32_t area,
                                         IItemBonusSource& context)
{
    IContentGrantFacts& facts = GrantFacts();
    IItemRollFacts& rolls = Deref(IItemRollFacts::Current().get());
    Inventory& inventory = GrantInventory();
    // The candidate list is a member reused between calls, so it must be emptied before
    // collecting.
    m_Candidates.clear();
    for (const WeightedTable::Entry& e : entry.Entries)
    {
        // Table names that are not inventory items are passed over silently; the table may then
        // yield no candidate at all.
        if (!inventory.Contains(e.Name))
            continue;
        ItemRef item = inventory.FindItem(e.Name);
        const Item& it = Deref(item.get());
        // Tests the item's lowest level only; the level actually granted is searched for after the
        // pick.
        if (rolls.IsItemLevelAllowed(player, it.get_Definition().MinLevel, floorNumber, flag) && facts.IsItemTypeAllowed(player, it.Type, true))
            m_Candidates.push_back(item);
    }
    ItemRef picked;
    if (!m_Candidates.empty())
        picked = CollectionUtil::PickRandom(m_Candidates);
    else
    {
        // No id passes the player's rules: any of them that names an item.
        m_Candidates.clear();
        for (const WeightedTable::Entry& e : entry.Entries)
            if (inventory.Contains(e.Name))
                m_Candidates.push_back(inventory.FindItem(e.Name));
        if (!m_Candidates.empty())
            picked = CollectionUtil::PickRandom(m_Candidates);
    }
    int32_t level = 0;
    if (picked)
    {
        const ItemDefinition& d = picked->get_Definition();
        level = FindAllowedItemLevel(player, d.MaxLevel, d.MinLevel, floorNumber, flag);
    }
    else
    {
        // Nothing in the table names an item, so the level comes first and the item second: a
        // random start is lowered to an allowed level, then the inventory is asked for an item at
        // that level.
        level = FindAllowedItemLevel(player, GameRandom::RangeInt(1, facts.ItemLevelCap() + 1), 1, floorNumber, flag);
        picked = inventory.PickRandomFor(&player, level, ItemType::None);
        LogWarning(std::string(kGeneratedWarning) + std::to_string(area));
        if (!picked)
        {
            // No item of the inventory spans the level: the drop stays empty.
            LogError(std::string(kNoItemAtLevelMessage) + std::to_string(level));
            // Leaves before a stack is created, so the reward is unchanged and nothing is recorded
            // as received.
            return;
        }
    }
    const Item& item = Deref(picked.get());
    ItemStackRef stack = ItemStack::Create(item, player, level, context.GetBonusCount(item));
    reward.itemStacks.push_back(stack);
    rolls.RecordReceivedItem(player, *stack);
}

// Accepts only the names of ContentKind values and throws for other text; IsValid depends on that
// exception for its answer.
ContentKind AreaKey::Parse(const std::string& text)
{
    ContentKind kind{};
    if (!TryParseEnumName<ContentKind>(text, kind))
        ThrowArgument("Requested value '" + text + "' was not found.");
    return kind;
}

void AreaKey::Populate(Reward& reward, const std::string& key, Player& player, const WeightedTable* layoutEntry, int32_t value,
                       const PopulateContext* context)
{
    // Parsed before anything else, so an unknown key throws while the reward is still untouched.
    const ContentKind area = Parse(key);
    const AreaLayouts& layouts = Core::ServiceRegistry::get_AreaLayouts();
    // Compared by address, so the caller must pass the very table object the layouts hold; an
    // equal copy counts as an ordinary one. The null test keeps a missing entry from matching an
    // unset table.
    const bool second = layoutEntry && layoutEntry == layouts.SpecialTable2.get();
    const bool special = second || (layoutEntry && layoutEntry == layouts.SpecialTable1.get());
    const std::vector<int32_t> filter{kSecondSpecialExcludedKind};
    // Either special table sets the special flag, but only the second also passes the exclusion
    // filter. The filter is a local, so its pointer is valid only during this call.
    FloorOps::Populate(static_cast<int32_t>(area), &player, special, &reward, second ? &filter : nullptr, context);
    reward.presentedKind = static_cast<int32_t>(area);
    reward.presentedValue = value;
}

bool AreaKey::IsValid(const std::string& text)
{
    try
    {
        Parse(text);
        return true;
    }
    catch (const OrvanEngine::ArgumentException&)
    {
        return false;
    }
}
} // namespace Game
