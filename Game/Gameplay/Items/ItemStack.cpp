/*
 * Builds, repairs, compares and sums item stacks. A new stack fixes its level against the
 * catalogue definition, rolls modifiers for that level and then binds its item, while a loaded
 * stack has only its stored fields until ResolveItem binds the item. The modifier queries read two
 * lists, the stack's own rolled entries and those of the bound item, so an unbound stack answers
 * from its rolled entries alone. Copies duplicate the rolled entries but share the item, which is
 * why ResolveItem replaces the pointer and leaves the old item untouched.
 */
#include "Game/Gameplay/Items/ItemStack.h"

#include <algorithm>
#include <string>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game
{
ItemStack::ItemStack(const std::string& itemId, int32_t count, int32_t bonusCount, int32_t floorLevel, Player* player, std::optional<int32_t> level)
    : ItemId(itemId), Count(count), BonusCount(bonusCount), FloorLevel(floorLevel), Tag(ItemTables::DefaultTag())
{
    Inventory& inventory = Deref(ServiceRegistry::get_Inventory());
    const ItemRef item = inventory.GetItem(itemId);
    const ItemDefinition& d = Deref(item.get()).get_Definition();
    // The level must be final before the rolls below, because it is the index that gives their
    // number.
    ItemLevel = level.value_or(d.MinLevel);
    if (ItemLevel < d.MinLevel || ItemLevel > d.MaxLevel)
    {
        // std::clamp needs a lower bound no greater than the upper, so a maximum below the minimum
        // is raised to it: with a span of 5 to 3, level 4 becomes 5.
        const int32_t clamped = std::clamp(ItemLevel, d.MinLevel, std::max(d.MinLevel, d.MaxLevel));
        LogError("An item level outside its span was clamped: level " + std::to_string(ItemLevel) + " of " + itemId + " (" + std::to_string(d.MinLevel) + " to " +
                 std::to_string(d.MaxLevel) + ") is now " + std::to_string(clamped));
        ItemLevel = clamped;
    }
    const int32_t n = At(ItemTables::ScoreTable(), ItemLevel);
    auto& roll = RollModifier();
    // Each roll sees the entries added so far. A roll that gives nothing uses up its turn, so the
    // stack can end with fewer than n entries. The test of roll matters because calling an empty
    // std::function throws.
    for (int32_t i = 0; i < n && roll; ++i)
        if (std::optional<IdValuePair> m = roll(item->Type, RolledModifiers, player))
            RolledModifiers.Entries.push_back(*m);
    ResolveItem();
}

void ItemStack::ResolveItem()
{
    if (IsPlaceholder())
    {
        // A fresh Item is built on each call, so placeholder stacks resolved separately do not
        // share one.
        auto item = std::make_shared<Item>();
        item->Id = kPlaceholderId;
        item->DefinitionId = 0;
        item->Type = ItemType::Weapon;
        item->SpriteName = kPlaceholderSprite;
        item->Name = LocalizedText::Get(kPlaceholderName);
        m_Item = item;
    }
    else
    {
        Inventory* inventory = ServiceRegistry::get_Inventory();
        // The item stays null when there is no inventory or it lacks the id. The modifier queries
        // allow for that, but CompareTo on equal counts and IsSpecial need an item.
        m_Item = inventory ? inventory->GetItem(ItemId) : nullptr;
        if (!m_Item)
            LogError("An item stack names an item the catalogue does not have: " + ItemId);
    }
    // A stack read from stored data without a tag arrives here with an empty one.
    if (Tag.empty())
        Tag = ItemTables::DefaultTag();
}

// Trims first, then fills, then checks, so entries added by the fill are checked as well. Run it
// after ResolveItem: without an item the type is None, and both the rolls and the allowed test
// depend on the type.
void ItemStack::ValidateModifiers(Player* player)
{
    const int32_t n = At(ItemTables::ScoreTable(), ItemLevel);
    std::vector<IdValuePair>& entries = RolledModifiers.Entries;
    // The last entries go first: with n = 3, five entries keep the first three. A negative n must
    // become 0 before the cast, or it would turn into a huge size.
    if (static_cast<int32_t>(entries.size()) > n)
        entries.resize(static_cast<size_t>(std::max(n, 0)));
    const ItemType type = m_Item ? m_Item->Type : ItemType::None;
    auto& roll = RollModifier();
    auto reroll = [&]() -> std::optional<IdValuePair> { return roll ? roll(type, RolledModifiers, player) : std::nullopt; };
    // The loop ends only by growth or by the break: a roll that gives nothing adds no entry, so
    // going on could repeat forever.
    while (static_cast<int32_t>(entries.size()) < n)
    {
        std::optional<IdValuePair> m = reroll();
        if (!m)
            break;
        entries.push_back(*m);
    }
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const ModifierDefinition* d = ModifierDefinitions::Find(entries[i].id);
        IItemPlayerFacts* facts = ItemSeams::Players().get();
        // Unlock id 0 asks for nothing. Any other id counts as locked when the player or the
        // player facts are missing. Find is used instead of Require so that an entry without a
        // definition is rolled again and raises no error.
        const bool unlocked = d && (d->UnlockId == 0 || (player && facts && facts->HasUnlockId(*player, d->UnlockId)));
        if (d && ItemTables::ModifierAllowed()(static_cast<int32_t>(type), entries[i].id) && unlocked)
            entries[i].value = std::clamp(entries[i].value, d->MinValue, std::max(d->MinValue, d->MaxValue));
        else if (std::optional<IdValuePair> m = reroll())
            entries[i] = *m;
    }
}

// Adds up the costs of levels 1 to UpgradeLevel and takes them from BonusCount. If those costs
// were 2 and 4 at level 2, a bonus count of 9 leaves 3, and one of 5 gives 0.
int32_t ItemStack::GetUpgradeProgress() const
{
    double paid = 0;
    for (int32_t k = 1; k <= UpgradeLevel; ++k)
        paid += ItemTables::UpgradeCost()(k);
    return static_cast<int32_t>(std::max(0.0, static_cast<double>(BonusCount) - paid));
}

float ItemStack::GetUpgradeFraction() const
{
    // A cost of 0 is answered before the division. Otherwise progress 3 towards a cost of 6 gives
    // 0.5, and progress 9 is held at 1.
    const double next = GetNextUpgradeCost();
    if (next == 0)
        return 1.0f;
    return static_cast<float>(std::clamp(static_cast<double>(GetUpgradeProgress()) / next, 0.0, 1.0));
}

// Only Count is compared here, without BonusCount, and the items are touched only on a tie.
int32_t ItemStack::CompareTo(const ItemStack& other) const
{
    if (Count != other.Count)
        return Count < other.Count ? -1 : 1;
    return Deref(m_Item.get()).CompareTo(Deref(other.m_Item.get()));
}

// Level 0 returns before the definition is required, so an id without one raises no error there.
// At level 3 a per-level value of 0.5 gives 1.5.
float ItemStack::GetLevelBonus(int32_t modifierId, int32_t level)
{
    // Level 0 adds nothing whatever the definition says.
    if (level == 0)
        return 0.0f;
    return static_cast<float>(level) * ModifierDefinitions::Require(modifierId).PerLevel;
}

int32_t ItemStack::CountModifier(int32_t id) const { return RolledModifiers.CountById(id) + (m_Item ? m_Item->Modifiers.CountById(id) : 0); }

// An entry of value 0 gets no level bonus either: at upgrade level 2 with 1.5 per level, entries
// of 4 and 0 sum to 4 + 3 = 7.
float ItemStack::SumModifier(int32_t id) const
{
    float sum = 0;
    for (const ModifierSet* set : {static_cast<const ModifierSet*>(&RolledModifiers), m_Item ? static_cast<const ModifierSet*>(&m_Item->Modifiers) : nullptr})
        if (set)
            for (const IdValuePair& e : set->Entries)
                if (e.id == id && e.value != 0)
                    sum += e.value + GetLevelBonus(e.id);
    return sum;
}

int32_t ItemStack::CountMatching(ModifierKey kind, int32_t key) const
{
    return RolledModifiers.CountMatching(kind, key) + (m_Item ? m_Item->Modifiers.CountMatching(kind, key) : 0);
}

// Unlike ModifierSet::SumMatching, this adds the level bonus, taken from each matching entry's own
// definition. Matching comes before the zero test, so even an entry of value 0 needs a definition.
float ItemStack::SumMatching(ModifierKey kind, int32_t key) const
{
    float sum = 0;
    for (const ModifierSet* set : {static_cast<const ModifierSet*>(&RolledModifiers), m_Item ? static_cast<const ModifierSet*>(&m_Item->Modifiers) : nullptr})
        if (set)
            for (const IdValuePair& e : set->Entries)
                if (ModifierSet::Matches(e, kind, key) && e.value != 0)
                    sum += e.value + GetLevelBonus(e.id);
    return sum;
}

bool ItemStack::HasModifier(ModifierKey kind, int32_t key) const
{
    return RolledModifiers.AnyMatching(kind, key) || (m_Item && m_Item->Modifiers.AnyMatching(kind, key));
}

// The item's entries are also recorded with this stack as their source, not the item.
void ItemStack::CollectModifiers(int32_t id, std::vector<ModifierRecord>& list) const
{
    RolledModifiers.CollectById(id, list, this);
    if (m_Item)
        m_Item->Modifiers.CollectById(id, list, this);
}

std::function<std::optional<IdValuePair>(ItemType, const ModifierSet&, Player*)>& ItemStack::RollModifier()
{
    static auto* roll = new std::function<std::optional<IdValuePair>(ItemType, const ModifierSet&, Player*)>();
    return *roll;
}

ItemCollection::ItemCollection(const ItemCollection& other) { *this = other; }
ItemCollection& ItemCollection::operator=(const ItemCollection& other)
{
    // Without this test a self-assignment would clear the very list it is about to copy.
    if (this == &other)
        return *this;
    Marks = other.Marks;
    Stacks.clear();
    for (const ItemStackRef& s : other.Stacks)
        Stacks.push_back(s ? std::make_shared<ItemStack>(*s) : nullptr);
    std::copy(std::begin(other.Values), std::end(other.Values), std::begin(Values));
    return *this;
}

namespace
{
// A stack of an item the catalogue lacks (a damaged save, or one from a later catalogue)
// could not be shown, worn or sold: the bag gives it up at load, naming the item.
bool CatalogueLacks(const ItemStack& stack, const std::string& where)
{
    // With no inventory nothing is judged missing, since otherwise a load without a catalogue
    // would empty the bag.
    const Inventory* inventory = ServiceRegistry::get_Inventory();
    if (stack.IsPlaceholder() || !inventory || inventory->GetItem(stack.ItemId))
        return false;
    LogWarning("Player save: repaired on load: " + where + " held " + stack.ItemId + ", an item the catalogue does not have; it is dropped");
    return true;
}
} // namespace

void ItemCollection::Restore()
{
    // Going backwards keeps the indexes still to visit valid after an erase. The null test must
    // come first, as the other two read the stack.
    for (size_t i = Stacks.size(); i-- > 0;)
        if (!Stacks[i] || Stacks[i]->ItemId.empty() || CatalogueLacks(*Stacks[i], "the bag"))
            Stacks.erase(Stacks.begin() + static_cast<std::ptrdiff_t>(i));
    for (const ItemStackRef& s : Stacks)
        s->ResolveItem();
}

} // namespace Game
