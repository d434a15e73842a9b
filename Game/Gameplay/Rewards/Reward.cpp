/*
 * Collects what a player is to receive and fills it from content definitions. AddItem records the
 * id, looks up its definition and hands it to ApplyDefinition, where the definition's type decides
 * which shares, counters, stacks or lines change. The amounts come from RewardBuilder or from the
 * hooks in RewardSources, which start as the game's own rules and are shared by the whole process,
 * so a replacement stays until it is assigned again or Reset runs. Item lines pass through one
 * more replaceable table, ItemLineRules::Table, which Reset leaves alone.
 */
#include "Game/Gameplay/Rewards/Reward.h"

#include <cmath>
#include <sstream>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/TypeName.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/AreaLayouts.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/MathUtil.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterSeams.h"
#include "Game/Gameplay/Operations/LootOps.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/RewardSourceRules.h"
#include "Game/Gameplay/Rewards/RewardLines.h"

namespace Game
{
namespace
{
// Table values arrive floored; anything beyond the int range saturates rather
// than wrapping.
int32_t TruncateToInt(double value)
{
    // NaN has to go first: it fails both range tests below, and casting it to an integer is
    // undefined. Past this point 3e9 gives 2147483647 and -2.7 gives -2.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The split of one item's amount joins the shares already there, so two items
// of one currency give both amounts.
void AddSplit(std::vector<double>& shares, int32_t count, double amount)
{
    // The split is made in a list of its own and then appended, so the shares of earlier items
    // keep their places and values.
    std::vector<double> split;
    Core::MathUtil::SplitEvenly(split, count, amount);
    shares.insert(shares.end(), split.begin(), split.end());
}

template <class F>
F& RequireHook(F& hook, const char* name)
{
    // Calling an empty std::function would throw std::bad_function_call without saying which one
    // was empty; this error names the hook.
    if (!hook)
        ThrowNullReference(std::string("Reward: no ") + name + " is set up.");
    return hook;
}

template <class T>
std::string ListText(const std::vector<T>& list)
{
    std::ostringstream s;
    s << '[';
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (i)
            s << ", ";
        if constexpr (std::is_same_v<T, std::string>)
            s << list[i];
        else
            s << ToText(list[i]);
    }
    s << ']';
    return s.str();
}
} // namespace

bool RewardModifierChoice::HasChosenEntry() const
{
    for (const RewardModifierEntry& e : entries)
        if (e.chosen)
            return true;
    return false;
}

// Copies field by field, so a new field has to be added here by hand or copies lose it. The
// vectors become separate, but the pointers in them and modifierChoice are shared: changing the
// count of an ItemAmount shows in both rewards. Shares already held here are replaced, not added
// to.
void Reward::CopyFrom(const Reward& other)
{
    type = other.type;
    kind1Shares = other.kind1Shares;
    kind2Shares = other.kind2Shares;
    kind4Shares = other.kind4Shares;
    timerKind = other.timerKind;
    presentedKind = other.presentedKind;
    itemStacks = other.itemStacks;
    runestoneIds = other.runestoneIds;
    kind5Shares = other.kind5Shares;
    // A source without this list leaves the target's own list in place. In the copy constructor
    // the target is new, so both end up without one.
    if (other.convertedRunestoneIndices)
        convertedRunestoneIndices = other.convertedRunestoneIndices;
    sourceId = other.sourceId;
    characterValue0 = other.characterValue0;
    characterValue1 = other.characterValue1;
    kind6Shares = other.kind6Shares;
    itemIds = other.itemIds;
    displayText = other.displayText;
    kind3Grants = other.kind3Grants;
    characterValue3 = other.characterValue3;
    itemLines = other.itemLines;
    extraRewards = other.extraRewards;
    origin = other.origin;
    originRef = other.originRef;
    displayTypeOverride = other.displayTypeOverride;
    modifierChoice = other.modifierChoice;
    characterValue4 = other.characterValue4;
}

// Clearing drops only this reward's references; stacks, lines and a modifier choice shared with a
// copy live on there.
void Reward::Clear()
{
    kind1Shares.clear();
    kind2Shares.clear();
    kind4Shares.clear();
    itemStacks.clear();
    runestoneIds.clear();
    kind5Shares.clear();
    kind6Shares.clear();
    itemIds.clear();
    itemLines.clear();
    timerKind = 0;
    presentedKind = 0;
    convertedRunestoneIndices.reset();
    sourceId.reset();
    characterValue0 = 0;
    characterValue1 = 0;
    displayText.reset();
    kind3Grants = 0;
    characterValue3 = 0;
    extraRewards = 0;
    modifierChoice.reset();
    characterValue4 = 0;
}

bool Reward::IsEmpty() const
{
    // Only things to grant are tested, so a reward with just a type, source, text or origin is
    // still empty. Lists count by length, which makes a single share of 0 content, and a modifier
    // choice counts by its presence, even without entries.
    return kind1Shares.empty() && kind2Shares.empty() && kind4Shares.empty() && kind5Shares.empty() && kind6Shares.empty() &&
           itemStacks.empty() && runestoneIds.empty() && itemIds.empty() && itemLines.empty() && timerKind == 0 && presentedKind == 0 &&
           characterValue0 == 0 && characterValue1 == 0 && kind3Grants == 0 && characterValue3 == 0 && extraRewards == 0 &&
           characterValue4 == 0 && !modifierChoice;
}

bool Reward::WasConverted(int32_t index) const
{
    if (!convertedRunestoneIndices)
        return false;
    for (int32_t i : *convertedRunestoneIndices)
        if (i == index)
            return true;
    return false;
}

double Reward::Sum(const std::vector<double>& shares)
{
    double sum = 0;
    for (double s : shares)
        sum += s;
    return sum;
}

int32_t Reward::GetItemLineCount(const std::string& id) const
{
    // Adds up counts, not lines: two lines of the id with counts 2 and 3 give 5. A null line
    // raises the null-reference error, whichever id is asked for.
    int32_t n = 0;
    for (const ItemAmountRef& line : itemLines)
        if (Deref(line.get()).id == id)
            n += line->count;
    return n;
}

int32_t Reward::GetTotalItemLineCount() const
{
    int32_t n = 0;
    for (const ItemAmountRef& line : itemLines)
        n += Deref(line.get()).count;
    return n;
}

std::string Reward::ToString() const
{
    // Null stacks and lines are written as null here, where the counting methods above would
    // throw, so a partly filled reward can still be logged.
    std::vector<std::string> stacks;
    for (const ItemStackRef& s : itemStacks)
        stacks.push_back(s ? s->ItemId : "null");
    std::vector<std::string> lines;
    for (const ItemAmountRef& l : itemLines)
        lines.push_back(l ? l->id + " x" + ToText(l->count) : "null");
    std::ostringstream s;
    s << "Reward(type " << type << ", kind1 " << ListText(kind1Shares) << ", kind2 " << ListText(kind2Shares) << ", kind4 "
      << ListText(kind4Shares) << ", timer " << timerKind << ", presented " << presentedKind << ", stacks " << ListText(stacks)
      << ", runestones " << ListText(runestoneIds) << ", kind5 " << ListText(kind5Shares) << ", converted "
      << (convertedRunestoneIndices ? ListText(*convertedRunestoneIndices) : "null") << ", source " << sourceId.value_or("null")
      << ", value0 " << characterValue0 << ", value1 " << characterValue1 << ", kind6 " << ListText(kind6Shares) << ", items "
      << ListText(itemIds) << ", text " << displayText.value_or("null") << ", kind3 grants " << kind3Grants << ", value3 "
      << characterValue3 << ", lines " << ListText(lines) << ", extra " << extraRewards << ", origin " << origin << ", origin ref "
      << (originRef.IsNull() ? std::string("null") : JsonWrite(originRef)) << ", display type " << displayTypeOverride << ", modifiers "
      << (modifierChoice ? JsonWrite(*modifierChoice) : std::string("null")) << ", presented value " << presentedValue << ")";
    return s.str();
}

std::vector<double>* Reward::SharesOf(CurrencyKind kind)
{
    // The pointer leads into this reward: writing through it changes the reward, and it must not
    // be kept beyond the reward's life.
    switch (static_cast<int32_t>(kind))
    {
    case 1: return &kind1Shares;
    case 2: return &kind2Shares;
    case 4: return &kind4Shares;
    case 5: return &kind5Shares;
    case 6: return &kind6Shares;
    default: return nullptr;
    }
}

void Reward::AddAmount(CurrencyKind kind, double amount)
{
    std::vector<double>* shares = SharesOf(kind);
    if (!shares)
    {
        LogError("Reward: currency kind " + EnumText(kind) + " has no amount list; " + ToText(amount) + " not added.");
        return;
    }
    // The whole amount becomes one share, while ApplyDefinition divides currency amounts by the
    // definition's Count.
    shares->push_back(amount);
}

void Reward::AddItem(Player* player, const std::string& itemId, bool useFormula)
{
    // A null player fails before anything is recorded. The id is then listed ahead of the lookup,
    // so an unknown one stays in itemIds when the null-reference error is raised.
    Player& p = Deref(player);
    itemIds.push_back(itemId);
    // Only the first source sticks: adding A and then B lists both ids but leaves sourceId at A.
    if (!sourceId || sourceId->empty())
        sourceId = itemId;
    ApplyDefinition(p, Deref(RewardBuilder::FindDefinition(itemId)), useFormula);
}

// Currency amounts, stacks and item lines append, so several definitions add up. The timer,
// counters and character values are assigned, so the last one wins: two type 12 definitions giving
// 2 and 5 leave kind3Grants at 5. A type without a case changes nothing and logs nothing.
void Reward::ApplyDefinition(Player& p, const ContentDefinition& d, bool useFormula)
{
    const std::string& key = d.Id;
    switch (d.Type)
    {
    case 0:
    {
        // The item factor is required only on the path through SumPowerOverCharacters; the formula
        // hook is called without this test. When the factor is missing, the break leaves
        // kind1Shares as they were.
        if (!useFormula && !Core::ServiceRegistry::get_Balance().FindItemFactor(key))
        {
            LogError("Reward: the balance has no item factor for " + key + "; it adds no coins");
            break;
        }
        const double amount = useFormula ? RequireHook(RewardSources::FormulaAmount(), "kind-1 amount formula")(p, key)
                                         : RewardBuilder::SumPowerOverCharacters(p, key, 1);
        AddSplit(kind1Shares, d.Count, amount);
        break;
    }
    case 3: timerKind = d.Level; break;
    case 4: itemStacks.push_back(RequireHook(RewardSources::CreateItemStack(), "item stack source")(p, key)); break;
    case 5: AddSplit(kind4Shares, d.Count, RewardBuilder::GetCurrency4Amount(p, key)); break;
    case 8: characterValue0 = TruncateToInt(RewardBuilder::GetType8Amount(key)); break;
    case 9: characterValue1 = TruncateToInt(RewardBuilder::GetType9Amount(key)); break;
    case 10:
    {
        // The amount includes a modifier of the active character, so a player without one ends in
        // the null-reference error before kind6Shares changes.
        Character* active = Deref(CharacterSeams::Owners().get()).GetActiveCharacter(p);
        AddSplit(kind6Shares, d.Count, RewardBuilder::GetCurrency6Amount(Deref(active), key));
        break;
    }
    case 11: AddSplit(kind2Shares, d.Count, RewardBuilder::GetCurrency2Amount(p, key)); break;
    case 12: kind3Grants = TruncateToInt(RewardBuilder::GetType12Amount(key)); break;
    case 13: characterValue3 = TruncateToInt(RewardBuilder::GetType13Amount(key)); break;
    case 14: RequireHook(RewardSources::AddItemLine(), "item line table")(*this, key, p); break;
    case 15:
    {
        // The type is set first and stays changed if populating throws. Of the table's result only
        // the item lines are kept, behind those already here; the rest goes away with the local
        // reward.
        type = d.Param;
        Reward filled;
        RequireHook(RewardSources::Populate(), "reward table")(d.Param, p, filled);
        itemLines.insert(itemLines.end(), filled.itemLines.begin(), filled.itemLines.end());
        break;
    }
    // The table factor arrives with its fraction, unlike the floored amounts of the other types,
    // so it is cut toward zero here: 3.9 gives 3.
    case 16: extraRewards = TruncateToInt(std::trunc(RewardBuilder::GetTableFactor(key))); break;
    case 17:
    {
        // The table's result replaces this reward's contents, including the itemIds and sourceId
        // that AddItem has just written. Filling a local reward first leaves this one untouched if
        // populating throws.
        Reward filled;
        RequireHook(RewardSources::Populate(), "reward table")(d.Param, p, filled);
        CopyFrom(filled);
        // Must follow CopyFrom, which also copies the type and would overwrite this value with the
        // one in the filled reward.
        type = d.Param;
        break;
    }
    // Writes the same field as type 9, so when one reward receives both, the later one decides the
    // value.
    case 18: characterValue1 = 1; break;
    case 19: characterValue4 = TruncateToInt(RewardBuilder::GetType19Amount(key)); break;
    default: break;
    }
}

void Reward::ResolveItemStacks()
{
    // A null stack ends the loop with the null-reference error, and the stacks after it are not
    // resolved.
    for (const ItemStackRef& s : itemStacks)
        Deref(s.get()).ResolveItem();
}

void Reward::Describe(JsonFields<Reward>& f)
{
    // The texts are the JSON names of the fields, so renaming one loses the match with data
    // written under the old name. presentedValue is listed here although CopyFrom leaves it out.
    f("type", &Reward::type)("kind1Shares", &Reward::kind1Shares)("kind2Shares", &Reward::kind2Shares)("kind4Shares", &Reward::kind4Shares)(
        "timerKind", &Reward::timerKind)("presentedKind", &Reward::presentedKind)("itemStacks", &Reward::itemStacks)(
        "runestoneIds", &Reward::runestoneIds)("kind5Shares", &Reward::kind5Shares)("convertedRunestoneIndices",
                                                                                   &Reward::convertedRunestoneIndices)(
        "sourceId", &Reward::sourceId)("characterValue0", &Reward::characterValue0)("characterValue1", &Reward::characterValue1)(
        "kind6Shares", &Reward::kind6Shares)("itemIds", &Reward::itemIds)("displayText", &Reward::displayText)(
        "kind3Grants", &Reward::kind3Grants)("characterValue3", &Reward::characterValue3)("itemLines", &Reward::itemLines)(
        "extraRewards", &Reward::extraRewards)("origin", &Reward::origin)("originRef", &Reward::originRef)(
        "displayTypeOverride", &Reward::displayTypeOverride)("modifierChoice", &Reward::modifierChoice)(
        "presentedValue", &Reward::presentedValue)("characterValue4", &Reward::characterValue4);
}

namespace
{
double BalanceFormulaAmount(Player& player, const std::string& itemId)
{
    return Core::ServiceRegistry::get_Balance().GetItemAmountForLevel(player, PlayerRules::GetItemBaseAmount(player, itemId), 0.0);
}
ItemStackRef CreateDefinitionItem(Player& player, const std::string& itemId) { return CreateRewardItem(player, itemId); }
// Fits the floor operations to the hook's three arguments by fixing the flag at false and the last
// argument at null.
void PopulateFromFloorTables(int32_t rewardType, Player& player, Reward& reward) { FloorOps::Populate(rewardType, &player, false, &reward, nullptr); }
} // namespace
std::function<double(Player&, const std::string&)>& RewardSources::FormulaAmount()
{
    // Allocated once and not freed, so the hook can still be called while other static objects are
    // destroyed at exit. The three hooks below do the same. Returning a reference lets a caller
    // replace the function by assignment.
    static auto* hook = new std::function<double(Player&, const std::string&)>(&BalanceFormulaAmount);
    return *hook;
}
std::function<ItemStackRef(Player&, const std::string&)>& RewardSources::CreateItemStack()
{
    static auto* hook = new std::function<ItemStackRef(Player&, const std::string&)>(&CreateDefinitionItem);
    return *hook;
}
std::function<void(Reward&, const std::string&, Player&)>& RewardSources::AddItemLine()
{
    static auto* hook = new std::function<void(Reward&, const std::string&, Player&)>(&ItemLineRules::AddFromTable);
    return *hook;
}
std::function<void(int32_t, Player&, Reward&)>& RewardSources::Populate()
{
    static auto* hook = new std::function<void(int32_t, Player&, Reward&)>(&PopulateFromFloorTables);
    return *hook;
}
void RewardSources::Reset()
{
    // Assigns into the existing function objects, so references to the hooks taken earlier see the
    // defaults again.
    FormulaAmount() = &BalanceFormulaAmount;
    CreateItemStack() = &CreateDefinitionItem;
    AddItemLine() = &ItemLineRules::AddFromTable;
    Populate() = &PopulateFromFloorTables;
}

namespace
{
class LayoutItemLineTable final : public IItemLineTable
{
public:
    bool HasEntry(const std::string& key) override
    {
        // Tells only that the key is present. An entry that is a number or an empty text passes
        // here and still makes GetItemFor throw.
        const auto* lines = Lines();
        return lines && lines->ContainsKey(key);
    }
    std::string GetItemFor(const std::string& key, Player&) override
    {
        const auto* lines = Lines();
        // A missing set and a missing key end in the same key-not-found error, while an entry that
        // exists but is no usable text gets the format error, so the two cases can be told apart.
        const JsonValue* entry = lines ? lines->TryGet(key) : nullptr;
        if (!entry)
            ThrowKeyNotFound("The item-line table has no entry '" + key + "'.");
        if (!entry->IsString() || entry->AsString().empty())
            ThrowFormat("The item-line entry '" + key + "' names no item.");
        return entry->AsString();
    }

private:
    // Read again on each call, so the table follows the layouts registered at that moment and no
    // pointer to earlier ones is kept.
    static const OrderedDict<std::string, JsonValue>* Lines() { return Core::ServiceRegistry::get_AreaLayouts().NamedSet.get(); }
};
} // namespace

std::shared_ptr<IItemLineTable> ItemLineRules::LayoutTable() { return std::make_shared<LayoutItemLineTable>(); }

std::shared_ptr<IItemLineTable>& ItemLineRules::Table()
{
    // The layout table is just the starting value. It can be replaced through the returned
    // reference; if set to null, HasEntry and AddFromTable raise the null-reference error.
    static auto* table = new std::shared_ptr<IItemLineTable>(LayoutTable());
    return *table;
}
bool ItemLineRules::HasEntry(const std::string& key) { return Deref(Table().get()).HasEntry(key); }
void ItemLineRules::AddFromTable(Reward& reward, const std::string& key, Player& player)
{
    // The item is looked up before the count is drawn, so a missing entry fails without using a
    // random draw or touching the reward. The count comes from the range stored under the table
    // key, not under the item id found for it.
    std::string id = Deref(Table().get()).GetItemFor(key, player);
    const int32_t count = RewardBuilder::GetRandomCount(player, key);
    reward.itemLines.push_back(std::make_shared<ItemAmount>(std::move(id), count));
}
} // namespace Game
