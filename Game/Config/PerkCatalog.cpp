/*
 * Loads the perk and runestone tables from text, sorts perks into item and character pools, and
 * picks or rolls perks from them. The tables sit in shared slots that start empty, and setting a
 * perk table rebuilds the pools. Runestone rows look their perk's value up, so the perk table has
 * to be in place first; Initialize then writes names and unlocks from the runestones back into the
 * perks. Facts about players and items come through interfaces that other subsystems publish.
 */
#include "Game/Config/PerkCatalog.h"

#include "Game/Base/Text.h"
#include "Game/Config/LevelTables.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Config/TextTable.h"
#include "Game/Generic/CollectionUtil.h"

namespace Game
{
namespace
{
// The slot is a function-local static, so it exists from its first use, whatever the order in
// which other statics are built.
std::shared_ptr<PerkTable>& PerkTableSlot()
{
    static std::shared_ptr<PerkTable> s_Table;
    return s_Table;
}
std::shared_ptr<RunestoneTable>& RunestoneTableSlot()
{
    static std::shared_ptr<RunestoneTable> s_Table;
    return s_Table;
}
// One buffer serves PickRandomOfKind and GetGroup, and each clears it first. A reference obtained
// from GetGroup therefore shows different contents after the next call of either; the reserve is
// only a starting capacity.
std::vector<const RunestoneDefinition*>& RunestoneScratch()
{
    static std::vector<const RunestoneDefinition*> s_Scratch = [] {
        std::vector<const RunestoneDefinition*> v;
        v.reserve(32);
        return v;
    }();
    return s_Scratch;
}
// Turns a missing perk into an error naming it. The reference points into the current table, so it
// must not be kept across a reload.
const PerkDefinition& PerkOf(PerkType type)
{
    const PerkDefinition* d = PerkCatalog::Definitions().Items().TryGet(type);
    if (!d)
        ThrowNullReference("The perk " + EnumText(type) + " is not in the perk table.");
    return *d;
}
const RunestoneDefinition& RunestoneOf(const std::string& name)
{
    const RunestoneDefinition* d = RunestoneCatalog::FindEntry(name);
    if (!d)
        ThrowNullReference("The runestone '" + name + "' is not in the runestone table.");
    return *d;
}
} // namespace

std::string PerkDefinition::ToString() const
{
    std::string out = "Perk {";
    bool first = true;
    // The first field follows the brace with a space and later ones follow a comma: Perk { min 1,
    // max 2 }.
    auto add = [&](const char* label, const std::string& value) {
        out += (first ? " " : ", ") + std::string(label) + " " + value;
        first = false;
    };
    auto text = [](const std::string& s) { return s.empty() ? std::string("(none)") : "\"" + s + "\""; };
    add("min", ToText(MinValue));
    add("max", ToText(MaxValue));
    add("third", ToText(ThirdValue));
    for (const PerkTag& t : Tags)
        add("tag", EnumText(t));
    for (const PerkRequirement& r : Requirements)
        add("requires", EnumText(r));
    add("requirement", EnumText(Requirement));
    for (const UnlockId& u : Unlocks)
        add("unlocks", EnumText(u));
    for (bool f : Flags1)
        add("flag", ToText(f));
    add("unlock", EnumText(Unlock));
    add("icon", Icon ? Icon->ToString() : std::string("(none)"));
    add("text1", text(Text1));
    add("text2", text(Text2));
    add("text3", text(Text3));
    add("text4", text(Text4));
    add("flag25", ToText(Flag25));
    add("category", EnumText(Category));
    add("marked", ToText(IsMarked));
    for (float n : Numbers)
        add("number", ToText(n));
    for (bool f : Flags2)
        add("flag", ToText(f));
    add("source", text(SourceName));
    add("flag35", ToText(Flag35));
    add("number36", ToText(Number36));
    return out + " }";
}

// Compares values, with floats matched exactly; a null argument is unequal.
bool PerkDefinition::Equals(const PerkDefinition* o) const
{
    if (!o)
        return false;
    // std::equal gets only the start of b, so both sides must have the same length.
    auto same = [](const auto& a, const auto& b) { return std::equal(std::begin(a), std::end(a), std::begin(b)); };
    return MinValue == o->MinValue && MaxValue == o->MaxValue && ThirdValue == o->ThirdValue && same(Tags, o->Tags) &&
           same(Requirements, o->Requirements) && Requirement == o->Requirement && same(Unlocks, o->Unlocks) && same(Flags1, o->Flags1) &&
           Unlock == o->Unlock && SpriteRef::Equals(Icon, o->Icon) && Text1 == o->Text1 && Text2 == o->Text2 && Text3 == o->Text3 &&
           Text4 == o->Text4 && Flag25 == o->Flag25 && Category == o->Category && IsMarked == o->IsMarked && same(Numbers, o->Numbers) &&
           same(Flags2, o->Flags2) && SourceName == o->SourceName && Flag35 == o->Flag35;
}

// The list is built once from the enum's own table, in the order ValuesByUnsigned gives, and does
// not depend on which perks are loaded.
const std::vector<PerkType>& PerkCatalog::AllTypes()
{
    static const std::vector<PerkType> s_Types = [] {
        std::vector<PerkType> types;
        for (int32_t value : GameEnumTable(static_cast<PerkType*>(nullptr)).ValuesByUnsigned())
            types.push_back(static_cast<PerkType>(value));
        return types;
    }();
    return s_Types;
}

PerkTable::PerkTable(std::string_view path) { Fill(TextTable(path)); }

// Columns are read by position, so the order of these reads is the row format: moving one shifts
// the meaning of the columns after it. Filling does not touch the pools; SetDefinitions or
// BuildPools does that.
void PerkTable::Fill(const TextTable& table)
{
    // Rows collect in a local map that replaces the items at the end, so an error thrown in a row
    // leaves the earlier table intact.
    Map read;
    for (TextRow& row : table.GetRows())
    {
        const PerkType type = row.NextEnum<PerkType>();
        PerkDefinition d;
        d.MinValue = row.NextFloat();
        d.MaxValue = row.NextFloat();
        d.ThirdValue = row.NextFloat();
        for (PerkTag& t : d.Tags)
            t = row.NextEnum<PerkTag>(PerkTag::None);
        for (PerkRequirement& r : d.Requirements)
            r = row.NextEnum<PerkRequirement>(PerkRequirement::None);
        d.Requirement = row.NextEnum<PerkRequirement>(PerkRequirement::None);
        for (UnlockId& u : d.Unlocks)
            u = row.NextEnum<UnlockId>(UnlockId::None);
        for (bool& f : d.Flags1)
            f = row.NextBool();
        d.Unlock = row.NextEnum<UnlockId>(UnlockId::None);
        d.Icon = row.NextSpriteRef();
        d.Text1 = row.NextString();
        d.Text2 = row.NextString();
        d.Text3 = row.NextString();
        d.Text4 = row.NextString();
        d.Flag25 = row.NextBool();
        d.Category = row.NextEnum<PerkCategory>(PerkCategory::None);
        d.IsMarked = row.NextBool();
        for (float& n : d.Numbers)
            n = row.NextFloat();
        for (bool& f : d.Flags2)
            f = row.NextBool();
        d.SourceName = row.NextString();
        d.Flag35 = row.NextBool();
        d.Number36 = row.NextFloat();
        for (bool& f : d.InItemPool)
            f = row.NextBool();
        d.InCharacterPool19 = row.NextBool();
        d.InCharacterPool20 = row.NextBool();
        for (bool& f : d.Flags3)
            f = row.NextBool();
        read.Set(type, std::move(d));
    }
    Items() = std::move(read);
}

// The first use without a table creates an empty one and builds pools to match. The slot is filled
// before BuildPools runs, which reads the slot directly.
PerkTable& PerkCatalog::Definitions()
{
    if (!PerkTableSlot())
    {
        PerkTableSlot() = std::make_shared<PerkTable>();
        BuildPools();
    }
    return *PerkTableSlot();
}

void PerkCatalog::SetDefinitions(std::shared_ptr<PerkTable> table)
{
    // A null table empties the slot and leaves the pools as they are; the next call of Definitions
    // creates an empty table and rebuilds them.
    PerkTableSlot() = std::move(table);
    if (PerkTableSlot())
        BuildPools();
}

// Keyed by item category 1 to 3, each list in the perk table's iteration order.
std::map<int32_t, std::vector<PerkType>>& PerkCatalog::ItemPools()
{
    static std::map<int32_t, std::vector<PerkType>> s_Pools;
    return s_Pools;
}

// BuildPools fills the keys 19 and 20, which PickCharacterPerk selects by the prototype's pool
// kind.
std::map<int32_t, std::vector<PerkType>>& PerkCatalog::CharacterPools()
{
    static std::map<int32_t, std::vector<PerkType>> s_Pools;
    return s_Pools;
}

std::shared_ptr<IPerkRollFacts>& PerkCatalog::RollFacts()
{
    static std::shared_ptr<IPerkRollFacts> s_Facts;
    return s_Facts;
}

void PerkCatalog::BuildPools()
{
    auto& items = ItemPools();
    auto& characters = CharacterPools();
    items.clear();
    characters.clear();
    for (int32_t c : {1, 2, 3})
        items[c];
    // Indexing creates the entries, so a known category or kind without perks has an empty list
    // rather than a missing key.
    characters[19];
    characters[20];
    // The definitions exist from the class's first use, empty until a table is read.
    if (!PerkTableSlot())
        PerkTableSlot() = std::make_shared<PerkTable>();
    for (const auto& [type, d] : *PerkTableSlot())
    {
        // Column c feeds category c + 1: a flag in InItemPool[0] puts the perk in category 1.
        for (int32_t c = 0; c < 3; ++c)
            if (d.InItemPool[c])
                items[c + 1].push_back(type);
        if (d.InCharacterPool19)
            characters[19].push_back(type);
        if (d.InCharacterPool20)
            characters[20].push_back(type);
    }
}

// Needs both tables loaded, and has to run again after either is replaced. It overwrites the
// source name and unlock read from the perk table, so RollPerk then checks the runestone's unlock.
// When two runestones name one perk, the later in iteration order wins.
void PerkCatalog::Initialize()
{
    PerkTable& perks = Definitions();
    for (const auto& [name, stone] : RunestoneCatalog::Definitions())
    {
        if (!stone.Perk)
            continue;
        PerkDefinition* d = perks.Items().TryGet(static_cast<PerkType>(stone.Perk->id));
        if (!d)
            ThrowNullReference("The runestone '" + name + "' names a perk the perk table does not hold.");
        d->SourceName = stone.Name;
        d->Unlock = stone.Unlock;
    }
}

std::shared_ptr<ICharacterPerkFacts>& PerkCatalog::CharacterFacts()
{
    static std::shared_ptr<ICharacterPerkFacts> s_Facts;
    return s_Facts;
}

// Returns the prototype's own perk unless Flag4 is set; then the choice comes from the pool
// without a random draw, so the same prototype, counter and pool give the same perk.
PerkType PerkCatalog::PickCharacterPerk(Player& player, const std::string& prototypeName)
{
    ICharacterPerkFacts& facts = Deref(CharacterFacts());
    PerkType own = PerkType::None;
    int32_t poolKind = 0;
    if (!facts.FindPrototype(prototypeName, own, poolKind))
        ThrowNullReference();
    if (!GameplayConstants::Flag4)
        return own;
    // Indexing adds an empty list for an unknown pool kind, which the next check turns into an
    // error before the modulo by zero.
    const std::vector<PerkType>& pool = CharacterPools()[poolKind];
    if (pool.empty())
        ThrowInvalidOperation("Attempted to divide by zero.");
    // 64-bit: the hash's magnitude and the counter never overflow the sum.
    const int64_t hash = TextHash(std::string_view(prototypeName));
    // With a counter of 7, a hash magnitude of 10 and five perks, 17 % 5 picks index 2; a counter
    // one higher moves on to index 3.
    const int64_t index = (static_cast<int64_t>(facts.GetProgressCounter0(player)) + (hash < 0 ? -hash : hash)) % static_cast<int64_t>(pool.size());
    // A negative counter can outweigh the hash; the remainder is then raised by the pool size, so
    // -2 of five becomes 3.
    return pool[static_cast<size_t>(index < 0 ? index + static_cast<int64_t>(pool.size()) : index)];
}

// The seam passes perks as plain integers, so its callers need not know PerkType; a missing player
// is handled by Deref.
int32_t PerkCatalogSeam::PickCharacterPerk(Player* player, const std::string& prototypeKey)
{
    return static_cast<int32_t>(PerkCatalog::PickCharacterPerk(Deref(player), prototypeKey));
}

float PerkCatalogSeam::GetFloatSetting(int32_t perkId) { return PerkCatalog::GetFloatSetting(static_cast<PerkType>(perkId)); }

float PerkCatalog::GetFloatSetting(PerkType type)
{
    const PerkDefinition& d = PerkOf(type);
    // A negative maximum means that the minimum is used: with 3 and -1 the result is 3, while a
    // maximum of 0 gives 0.
    return d.MaxValue >= 0 ? d.MaxValue : d.MinValue;
}

IdValuePair PerkCatalog::CreatePerkRoll(PerkType type)
{
    const PerkDefinition& d = PerkOf(type);
    // The draw includes its maximum; a roll stays below it.
    float v = GameRandom::Range(d.MinValue, d.MaxValue);
    // A draw equal to the maximum becomes the nearest float below it. Equal bounds skip this,
    // since stepping down would leave the range; the value stays as drawn.
    if (d.MaxValue > d.MinValue && v >= d.MaxValue)
        v = std::nextafter(d.MaxValue, d.MinValue);
    return IdValuePair{static_cast<int32_t>(type), v};
}

// Draws from the category's pool until a perk passes the checks, so a perk the item has or the
// player may not get costs an attempt. kRollAttempts bounds the loop when little or nothing
// qualifies.
IdValuePair PerkCatalog::RollPerk(int32_t itemCategory, const EquipmentItem& item, Player& player)
{
    const auto pool = ItemPools().find(itemCategory);
    if (pool == ItemPools().end() || pool->second.empty())
        ThrowNullReference("No perk pool for the item category " + std::to_string(itemCategory) + ".");
    IPerkRollFacts& facts = Deref(RollFacts().get());
    for (int32_t attempt = 0; attempt < kRollAttempts; ++attempt)
    {
        const PerkType t = CollectionUtil::PickRandom(pool->second);
        if (t == PerkType::None || facts.ItemHasPerk(item, t))
            continue;
        const PerkDefinition& d = PerkOf(t);
        // None means the perk asks for no unlock; the requirement below works the same way.
        if (d.Unlock != UnlockId::None && !facts.HasUnlockId(player, d.Unlock))
            continue;
        if (d.Requirement != PerkRequirement::None && !facts.HasRequirement(player, d.Requirement))
            continue;
        return CreatePerkRoll(t);
    }
    LogError("No perk of the item category " + std::to_string(itemCategory) + " could be rolled in " + std::to_string(kRollAttempts) +
             " attempts; the pool's first is taken.");
    // The fallback takes the first perk without the checks above, so the caller still gets a roll.
    return CreatePerkRoll(pool->second.front());
}

// An unknown category is an error, not false; a known category with an empty pool gives false.
bool PerkCatalog::IsInItemPool(int32_t itemCategory, PerkType type)
{
    const auto pool = ItemPools().find(itemCategory);
    if (pool == ItemPools().end())
        ThrowNullReference("No perk pool for the item category " + std::to_string(itemCategory) + ".");
    return std::find(pool->second.begin(), pool->second.end(), type) != pool->second.end();
}

// Tests for this exact unlock, so None asks whether the perk has no unlock.
bool PerkCatalog::HasUnlockId(PerkType type, UnlockId unlock) { return PerkOf(type).Unlock == unlock; }

OrvanEngine::Ref<ConfigPerksData>& PerkCatalog::Settings()
{
    // Allocated once and not deleted, so the reference stays usable while other statics are
    // destroyed at exit.
    static auto* s_Settings = new OrvanEngine::Ref<ConfigPerksData>();
    return *s_Settings;
}
// Defines one getter per listed setting. Each dereferences the settings object and then the field,
// so both must be set before the call.
#define GAME_PERK_SETTING_GETTER_BODY(Type, Name) \
    Type& PerkCatalog::Get##Name() { return Deref(Deref(Settings()).Name); }
GAME_PERK_SETTING_FIELDS(GAME_PERK_SETTING_GETTER_BODY)
#undef GAME_PERK_SETTING_GETTER_BODY
OrvanEngine::Ref<OrvanEngine::List<int32_t>> PerkCatalog::GetWeightsByIndex() { return Deref(Settings()).WeightsByIndex; }

RunestoneTable::RunestoneTable(std::string_view path) { Fill(TextTable(path)); }

// The perk table must already be loaded: GetFloatSetting throws for a perk it does not hold, and
// it runs even for rows that are dropped below.
void RunestoneTable::Fill(const TextTable& table)
{
    Map read;
    for (TextRow& row : table.GetRows())
    {
        RunestoneDefinition d;
        d.Name = row.NextString();
        if (d.Name.empty())
            ThrowArgument(row.Where("a runestone needs a name"));
        d.Unlock = row.NextEnum<UnlockId>(UnlockId::None);
        d.Order = row.NextInt();
        d.Kind = row.NextInt();
        d.Icon = row.NextSpriteRef();
        const PerkType perk = row.NextEnum<PerkType>();
        // Without a perk the optional stays unset, which Initialize and the text getters test.
        if (perk != PerkType::None)
            d.Perk = IdValuePair{static_cast<int32_t>(perk), PerkCatalog::GetFloatSetting(perk)};
        // The last column decides whether the row is kept; a dropped row is still read and checked
        // in full.
        if (row.NextBool())
        {
            // The key is copied first because moving d may empty d.Name.
            const std::string key = d.Name;
            read.Set(key, std::move(d));
        }
    }
    Items() = std::move(read);
}

RunestoneTable& RunestoneCatalog::Definitions()
{
    if (!RunestoneTableSlot())
        RunestoneTableSlot() = std::make_shared<RunestoneTable>();
    return *RunestoneTableSlot();
}

// A null table is allowed; the next call of Definitions puts an empty one in its place. Pointers
// from FindEntry or GetGroup belong to the table they came from.
void RunestoneCatalog::SetDefinitions(std::shared_ptr<RunestoneTable> table) { RunestoneTableSlot() = std::move(table); }

bool RunestoneCatalog::Contains(const std::string& name) { return Definitions().ContainsKey(name); }

// Returns null for an unknown name, whereas GetEntryValue and the perk text getters raise an
// error.
const RunestoneDefinition* RunestoneCatalog::FindEntry(const std::string& name) { return Definitions().Items().TryGet(name); }

UnlockId RunestoneCatalog::GetEntryValue(const std::string& name) { return RunestoneOf(name).Unlock; }

// Each matching runestone is one candidate; null means that the kind has none. The result points
// into the table and is not a copy.
const RunestoneDefinition* RunestoneCatalog::PickRandomOfKind(int32_t kind)
{
    std::vector<const RunestoneDefinition*>& scratch = RunestoneScratch();
    scratch.clear();
    for (const auto& [name, d] : Definitions())
        if (d.Kind == kind)
            scratch.push_back(&d);
    if (scratch.empty())
        return nullptr;
    return CollectionUtil::PickRandom(scratch);
}

// Returns the shared buffer, valid until the next GetGroup or PickRandomOfKind; a caller that
// needs the group longer must copy it. An unlock without runestones gives an empty list.
const std::vector<const RunestoneDefinition*>& RunestoneCatalog::GetGroup(UnlockId unlock)
{
    std::vector<const RunestoneDefinition*>& scratch = RunestoneScratch();
    scratch.clear();
    for (const auto& [name, d] : Definitions())
        if (d.Unlock == unlock)
            scratch.push_back(&d);
    // Smaller order first, equal orders by name.
    std::stable_sort(scratch.begin(), scratch.end(), [](const RunestoneDefinition* a, const RunestoneDefinition* b) {
        return a->Order != b->Order ? a->Order < b->Order : a->Name < b->Name;
    });
    return scratch;
}

std::string RunestoneCatalog::GetNameInGroup(UnlockId unlock, int32_t index)
{
    const std::vector<const RunestoneDefinition*>& group = GetGroup(unlock);
    if (group.empty())
        ThrowArgument("The unlock " + EnumText(unlock) + " has no runestones.");
    const int32_t n = static_cast<int32_t>(group.size());
    // The index wraps both ways: in a group of four, 5 gives position 1 and -1 gives position 3.
    // The empty group was refused above, so n is not zero.
    const int32_t at = index % n;
    return group[static_cast<size_t>(at < 0 ? at + n : at)]->Name;
}

// The position follows GetGroup's sorted order, so GetNameInGroup with the same unlock turns it
// back into the name; -1 means the runestone is not in that group.
int32_t RunestoneCatalog::IndexInGroup(const std::string& name, UnlockId unlock)
{
    const std::vector<const RunestoneDefinition*>& group = GetGroup(unlock);
    for (size_t i = 0; i < group.size(); ++i)
        if (group[i]->Name == name)
            return static_cast<int32_t>(i);
    return -1;
}

namespace
{
// Null means the runestone exists but has no perk; an unknown runestone, or a perk absent from the
// perk table, is an error instead.
const PerkDefinition* PerkOfRunestone(const std::string& name)
{
    const RunestoneDefinition& stone = RunestoneOf(name);
    return stone.Perk ? &PerkOf(static_cast<PerkType>(stone.Perk->id)) : nullptr;
}
} // namespace

// A runestone without a perk yields an empty string, as in the two getters for the third and
// fourth text.
std::string RunestoneCatalog::GetPerkText2(const std::string& name)
{
    const PerkDefinition* d = PerkOfRunestone(name);
    return d ? d->Text2 : std::string();
}
std::string RunestoneCatalog::GetPerkText3(const std::string& name)
{
    const PerkDefinition* d = PerkOfRunestone(name);
    return d ? d->Text3 : std::string();
}
// Kept for the whole run like the perk settings, and to be filled before GetKinds or GetSprites is
// called.
OrvanEngine::Ref<ConfigRunestonesData>& RunestoneCatalog::Settings()
{
    static auto* s_Settings = new OrvanEngine::Ref<ConfigRunestonesData>();
    return *s_Settings;
}
OrvanEngine::Ref<OrvanEngine::List<int32_t>> RunestoneCatalog::GetKinds() { return Deref(Settings()).Kinds; }
// Dereferences twice, so the sprite table inside the settings must be set as well.
RunestoneSpriteTable& RunestoneCatalog::GetSprites() { return Deref(Deref(Settings()).Sprites); }

std::string RunestoneCatalog::GetPerkText4(const std::string& name)
{
    const PerkDefinition* d = PerkOfRunestone(name);
    return d ? d->Text4 : std::string();
}
} // namespace Game
