// The gameplay tables' part of the data checks: items and character prototypes.
#include <algorithm>
#include <set>

#include "Game/Base/Errors.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/System.h"

#include "Game/Config/AreaLayouts.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Floors/DecorationProps.h"
#include "Game/Gameplay/Floors/DungeonBlocks.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/SpawnPickTable.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Operations/DropTableRoll.h"

namespace Game
{
namespace
{
// A cell of the line, empty when the line has none.
std::string Cell(const TextTable& table, int32_t field, int32_t line)
{
    // A table with too few columns and a null cell both read as empty text, so the checks below
    // treat a missing cell and a blank one alike.
    if (field >= table.get_FieldCount())
        return std::string();
    const NullableText& cell = table.Get(field, line);
    return cell ? *cell : std::string();
}

std::string Where(const TextTable& table, int32_t line)
{
    return table.Source() + ": line " + std::to_string(line + 1) + ": ";
}

// The categories a draw of enemies can be served from.
std::set<CharacterCategory> EnemyCategories(const CharacterPrototypeRegistry& prototypes)
{
    std::set<CharacterCategory> categories;
    // Kind and category are tested separately: a prototype of another kind that still carries the
    // Hero or Companion category adds nothing to the set.
    for (const auto& [id, p] : prototypes)
        if (p->Kind != CharacterKind::Hero && p->Kind != CharacterKind::Follower && p->Category != CharacterCategory::Hero &&
            p->Category != CharacterCategory::Companion)
            categories.insert(p->Category);
    return categories;
}

// Empty pieces (a trailing ';') name nothing.
std::vector<std::string> ListCell(const std::string& cell)
{
    std::vector<std::string> items;
    // The text "a; b;;" gives "a" and "b", each trimmed of the blanks around it.
    for (const std::string& piece : Split(cell, ';'))
        if (!Trim(piece).empty())
            items.emplace_back(Trim(piece));
    return items;
}

// Adds at most one problem for a cell. An optional cell may be empty or name None; in a required
// one None is looked up among the enemy categories like any other value. A name that parses but
// that no enemy prototype carries is reported too, as a draw for it would find nobody.
void CheckCategory(const TextTable& table, int32_t line, const std::string& text, bool optional, const std::set<CharacterCategory>& enemies,
                   std::vector<std::string>& problems)
{
    CharacterCategory category = CharacterCategory::None;
    if (text.empty())
    {
        if (!optional)
            problems.push_back(Where(table, line) + "no category");
        return;
    }
    if (!TryParseEnumName(text, category))
        problems.push_back(Where(table, line) + "'" + text + "' is not a character category");
    else if ((category != CharacterCategory::None || !optional) && !enemies.count(category))
        problems.push_back(Where(table, line) + "no enemy prototype has the category " + text);
}
} // namespace

// Gathers every problem instead of stopping at the first, so one run shows all that is wrong with
// the table. For each floor it checks the required and the optional enemy category, the weighted
// entries and the environment preset.
std::vector<std::string> ConfigValidation::CheckFloors(const TextTable& floors, const CharacterPrototypeRegistry& prototypes,
                                                       const std::set<std::string>& presets)
{
    std::vector<std::string> problems;
    const std::set<CharacterCategory> enemies = EnemyCategories(prototypes);
    int32_t count = 0;
    for (const TextRow& row : floors.GetRows())
    {
        const int32_t line = row.Line();
        ++count;
        CheckCategory(floors, line, Cell(floors, 7, line), false, enemies, problems);
        CheckCategory(floors, line, Cell(floors, 8, line), true, enemies, problems);
        const std::vector<std::string> entries = ListCell(Cell(floors, 9, line));
        if (entries.empty())
            problems.push_back(Where(floors, line) + "the floor has no entries");
        for (const std::string& entry : entries)
        {
            const size_t equals = entry.find('=');
            // Without '=' the position is npos and the whole entry is the id. "rat=3" splits into
            // "rat" and 3, while "rat =3" looks up "rat " with its blank, because only the ends of
            // the entry were trimmed.
            const std::string id = entry.substr(0, equals);
            int32_t weight = 0;
            if (!prototypes.Has(id))
                problems.push_back(Where(floors, line) + "the entry " + id + " is no prototype");
            // A weight may be left out along with its '=', but once the '=' is there a positive
            // number has to follow: "rat=" and "rat=0" are both reported.
            if (equals != std::string::npos && (!TryParseInt32(entry.substr(equals + 1), weight) || weight <= 0))
                problems.push_back(Where(floors, line) + "the entry " + id + " has no weight");
        }
        // The preset is looked up just as the cell gives it, so an empty cell is reported unless
        // the presets contain an empty name.
        const std::string preset = Cell(floors, 13, line);
        if (!presets.count(preset))
            problems.push_back(Where(floors, line) + "the environment preset '" + preset + "' does not exist");
    }
    // A table without rows passes all the checks in the loop, so it needs a report of its own.
    if (count == 0)
        problems.push_back(floors.Source() + ": no floor");
    return problems;
}

// The predicate decides whether a scene is there and must be callable: an empty std::function
// would throw at the first scene listed.
std::vector<std::string> ConfigValidation::CheckFloorScenes(const TextTable& floors, const std::function<bool(const std::string&)>& sceneExists)
{
    std::vector<std::string> problems;
    for (const TextRow& row : floors.GetRows())
    {
        const int32_t line = row.Line();
        const std::vector<std::string> scenes = ListCell(Cell(floors, DungeonLevelRegistry::kScenesField, line));
        if (scenes.empty())
            problems.push_back(Where(floors, line) + "the floor has no scene");
        // The part before the first '_' is what gets looked up: "Cave_2" and "Cave_3" both ask for
        // "Cave", and a name without '_' is taken whole.
        for (const std::string& scene : scenes)
            if (const std::string base = scene.substr(0, scene.find('_')); !sceneExists(base))
                problems.push_back(Where(floors, line) + "the scene " + base + " is not in the bundle");
    }
    return problems;
}

// Runs in two passes: the first checks the pool and collects the ids of its sets, the second
// compares the floors' block set names with those ids.
std::vector<std::string> ConfigValidation::CheckBlockPool(const DungeonBlockPool& pool, const TextTable& floors)
{
    std::vector<std::string> problems;
    std::set<int32_t> sets;
    // Without a list nothing further can be checked. An empty list goes on instead, and each floor
    // that names a set is then reported.
    if (!pool.Sets)
        return {"the block pool has no sets"};
    for (int32_t i = 0; i < pool.Sets->Count(); ++i)
    {
        const DungeonBlockSetEntry& set = Deref((*pool.Sets)[i]);
        // The id is noted before the set's content is checked, so a set with bad blocks is still
        // known to the floors and is not reported as absent as well.
        sets.insert(set.Id);
        const std::string where = "block set " + std::to_string(set.Id) + ": ";
        if (!set.Types || set.Types->Count() == 0)
            problems.push_back(where + "no block types");
        else
            for (int32_t t = 0; t < set.Types->Count(); ++t)
            {
                const DungeonBlockTypeEntry& type = Deref((*set.Types)[t]);
                // Kept in 64 bits so that adding large weights does not wrap the total round to a
                // negative number. A type with a null or empty block list stays at 0 and is
                // reported below.
                int64_t total = 0;
                if (type.Blocks)
                    for (int32_t b = 0; b < type.Blocks->Count(); ++b)
                    {
                        const DungeonBlockEntry& block = Deref((*type.Blocks)[b]);
                        total += block.Weight;
                        std::string path = block.Path ? OrvanEngine::ToUTF8(block.Path) : std::string();
                        // The pool's paths may carry the resources prefix and the prefab
                        // extension; both are removed before the load, and the message shows the
                        // shortened path.
                        path = ReplaceAll(ReplaceAll(path, DungeonBlockPool::kResourcesPrefix, ""), DungeonBlockPool::kPrefabExtension, "");
                        OrvanEngine::Ref<OrvanEngine::GameObject> prefab = SoftCast<OrvanEngine::GameObject>(OrvanEngine::Resources::Load(path));
                        if (!prefab || !prefab->GetComponent<DungeonBlockInfo>())
                            problems.push_back(where + "type " + std::to_string(type.BlockType) + ": '" + path + "' is no block prefab");
                    }
                if (total <= 0)
                    problems.push_back(where + "type " + std::to_string(type.BlockType) + " has no weighted blocks");
            }
    }
    for (const TextRow& row : floors.GetRows())
    {
        const std::string name = Cell(floors, 12, row.Line());
        int32_t value = 0;
        // An empty cell is allowed. The parse has to come before the lookup, since the value means
        // something only once the name was recognised.
        if (!name.empty() && (!EnumTableOf<BlockSet>().TryParseName(name, value) || !sets.count(value)))
            problems.push_back(Where(floors, row.Line()) + "the block set '" + name + "' is not in the block pool");
    }
    return problems;
}

std::vector<std::string> ConfigValidation::CheckDecorations(const TextTable& floors)
{
    std::vector<std::string> problems;
    std::set<int32_t> checked;
    for (const TextRow& row : floors.GetRows())
    {
        int32_t set = 0;
        // Names that do not parse are passed over here; CheckBlockPool reports the ones that are
        // not empty. The insert fails for a set seen before, so a set shared by several floors is
        // loaded and checked once.
        if (!EnumTableOf<BlockSet>().TryParseName(Cell(floors, 12, row.Line()), set) || !checked.insert(set).second)
            continue;
        // Has to be read before Build, after which the set counts as built in either case.
        const bool built = SpawnPickTable::IsBuilt(set);
        SpawnPickTable::Build(set);
        for (DecorationKind kind : EnumValuesDeclared<DecorationKind>())
            for (const std::string& path : SpawnPickTable::PathsOf(set, static_cast<int32_t>(kind)))
            {
                OrvanEngine::Ref<OrvanEngine::GameObject> prefab = SoftCast<OrvanEngine::GameObject>(OrvanEngine::Resources::Load(path));
                // A path that loads no prefab and a prefab without the component both leave this
                // null, and one message covers the two cases.
                OrvanEngine::Ref<DecorationProp> prop = prefab ? prefab->GetComponent<DecorationProp>() : nullptr;
                // The first two findings exclude the rest: parts are looked at only under a valid
                // prop. A step of 0 passes.
                if (!prop)
                    problems.push_back("'" + path + "' is no decoration prop");
                else if (prop->RotationStep < 0)
                    problems.push_back("'" + path + "' turns by a negative step");
                else
                    for (const OrvanEngine::Ref<DecorationPart>& part : prefab->GetComponentsInChildren<DecorationPart>(true))
                        if (!IsEnumDefined(static_cast<DecorationPartKey>(part->PartKey)))
                            problems.push_back("'" + path + "' has a part of the unknown key " + std::to_string(part->PartKey));
            }
        // The check leaves the shared table as it found it.
        if (!built)
            SpawnPickTable::Remove(set);
    }
    return problems;
}

// Checks each stage's enemy count range, the categories its enemies are drawn from and its bosses,
// and then whether these leave anything to defeat.
std::vector<std::string> ConfigValidation::CheckStages(const TextTable& stages, const CharacterPrototypeRegistry& prototypes)
{
    std::vector<std::string> problems;
    const std::set<CharacterCategory> enemies = EnemyCategories(prototypes);
    int32_t count = 0;
    for (const TextRow& row : stages.GetRows())
    {
        const int32_t line = row.Line();
        ++count;
        int32_t min = 0, max = 0;
        const std::string minText = Cell(stages, 2, line), maxText = Cell(stages, 3, line);
        // An empty bound reads as 0. An empty minimum with a maximum of 5 is the range 0 to 5,
        // whereas a minimum of 5 with an empty maximum becomes 5 to 0 and is reported.
        const bool minRead = minText.empty() || TryParseInt32(minText, min);
        const bool maxRead = maxText.empty() || TryParseInt32(maxText, max);
        if (!minRead || !maxRead || min < 0 || min > max)
            problems.push_back(Where(stages, line) + "the enemy count range '" + minText + "' to '" + maxText + "' is not an ordered range");
        const std::vector<std::string> kinds = ListCell(Cell(stages, 4, line));
        // The categories are checked as required ones, although ListCell has already dropped blank
        // pieces, so that None is not let through as it would be in an optional cell.
        for (const std::string& kind : kinds)
            CheckCategory(stages, line, kind, false, enemies, problems);
        const std::vector<std::string> bosses = ListCell(Cell(stages, 5, line));
        for (const std::string& boss : bosses)
            if (!prototypes.Has(boss))
                problems.push_back(Where(stages, line) + "the boss " + boss + " is no prototype");
        // A draw of no enemy without a boss leaves a stage no defeat completes.
        if (bosses.empty() && (kinds.empty() || (minRead && min <= 0)))
            problems.push_back(Where(stages, line) + "the stage has neither an enemy nor a boss");
    }
    // As with the floors, an empty table would otherwise pass without a word.
    if (count == 0)
        problems.push_back(stages.Source() + ": no stage");
    return problems;
}

namespace
{
// The stage table's column, counted from 0, that holds the key of the stage's reward table.
constexpr int32_t kStageRewardField = 12;

// Checks one weighted table and, by calling itself, the tables nested in its lines. Nested
// findings carry the outer table's name. The recursion ends at lines without a table of their own,
// so a table must not contain itself, directly or through others.
void CheckModeRewardLines(const std::string& name, const WeightedTable& table, const AreaLayouts& layouts, const BalanceConfig& balance,
                          std::vector<std::string>& problems)
{
    // Applies to nested tables as well: one without a positive sum is reported even when the table
    // around it has weight. The lines are still checked afterwards.
    if (DropTableRoll::Sum(table) <= 0)
        problems.push_back("Mode rewards: " + name + " has nothing to draw");
    for (const WeightedTable::Entry& e : table.Entries)
    {
        // A line with a table draws again inside it.
        if (e.Table)
        {
            CheckModeRewardLines(name, *e.Table, layouts, balance, problems);
            continue;
        }
        // The content definitions are asked first, so a name that is also an item line is judged
        // as a definition and needs its amount.
        if (const ContentDefinition* d = RewardBuilder::FindGeneralDefinition(e.Name))
        {
            // The balance tables a run's reward of the kind reads its amount from.
            auto has = [&](const TextDoubleMapRef& table) { return table && table->ContainsKey(e.Name); };
            // Types 0, 5, 8 and 11 need an entry in the balance, type 5 in both price tables; the
            // other types pass. A missing balance table counts the same as a missing name.
            const bool amounted = d->Type == 0    ? has(balance.ItemFactorByName)
                                  : d->Type == 5  ? has(balance.PriceByName) && has(balance.MinimumPriceByName)
                                  : d->Type == 8  ? has(balance.Setting131)
                                  : d->Type == 11 ? has(balance.Setting067)
                                                  : true;
            if (!amounted)
                problems.push_back("Mode rewards: " + name + " draws " + e.Name + ", which has no amount in the balance");
        }
        else if (!(layouts.NamedSet && layouts.NamedSet->ContainsKey(e.Name)))
            problems.push_back("Mode rewards: " + name + " draws " + e.Name + ", which is neither a content definition nor an item line");
    }
}
} // namespace

// Checks first that each reward key used by a stage has a table, then the tables' own lines: the
// two kill rewards and all the named ones.
std::vector<std::string> ConfigValidation::CheckModeRewards(const TextTable& stages, const AreaLayouts& layouts, const BalanceConfig& balance)
{
    std::vector<std::string> problems;
    const auto* named = layouts.ModeTablesByName.get();
    for (const TextRow& row : stages.GetRows())
    {
        const int32_t line = row.Line();
        const std::string cell = Cell(stages, kStageRewardField, line);
        // Trimmed before the test, so a cell of blanks means a stage without a reward and is no
        // problem.
        const std::string key(Trim(cell));
        if (key.empty())
            continue;
        // With no map of named tables, each key a stage uses is reported. An entry whose table is
        // null counts as undefined too; the loop over the named tables passes over such entries,
        // so they surface here when a stage uses them.
        const TableRef* definition = named ? named->TryGet(key) : nullptr;
        if (!definition || !*definition)
            problems.push_back(Where(stages, line) + "the reward " + key + " has no definition");
    }
    // These two are required whatever the stages name, so a null table is a problem in itself.
    for (const auto& [title, table] : {std::pair<const char*, const TableRef&>{"the kill reward", layouts.ModeTable1},
                                       std::pair<const char*, const TableRef&>{"the boss kill reward", layouts.ModeTable2}})
        if (!table)
            problems.push_back(std::string("Mode rewards: ") + title + " is missing");
        else
            CheckModeRewardLines(title, *table, layouts, balance, problems);
    // Covers the tables no stage refers to as well, so a fault in one shows before a stage starts
    // using it.
    if (named)
        for (const auto& [key, table] : *named)
            if (table)
                CheckModeRewardLines("the reward " + key, *table, layouts, balance, problems);
    return problems;
}

// Cross-checks the items, the perks and the character prototypes, which refer to one another by
// number. A number without its counterpart becomes a problem text, and the check goes on to the
// next entry.
std::vector<std::string> ConfigValidation::CheckGameplayTables(const Inventory& items, const CharacterPrototypeRegistry& prototypes, const PerkTable& perks)
{
    std::vector<std::string> problems;
    std::set<std::string> itemIds;
    for (const ItemRef& item : items.get_Items())
    {
        // The insert fails from the second item with the same id on. The repeated item still goes
        // through the checks that follow, so its own faults are listed too.
        if (!itemIds.insert(item->Id).second)
            problems.push_back("item " + item->Id + ": listed twice");
        if (!ItemTables::Definitions().ContainsKey(item->DefinitionId))
            problems.push_back("item " + item->Id + ": definition " + std::to_string(item->DefinitionId) + " does not exist");
        // None and Materials need no configuration; any other group has to be in the configured
        // list, which is searched by number.
        if (item->GroupKind != ItemGroupKind::None && item->GroupKind != ItemGroupKind::Materials &&
            std::find(ItemTables::GroupKinds().begin(), ItemTables::GroupKinds().end(), static_cast<int32_t>(item->GroupKind)) == ItemTables::GroupKinds().end())
            problems.push_back("item " + item->Id + ": group " + EnumText(item->GroupKind) + " is not configured");
        for (const IdValuePair& m : item->Modifiers.Entries)
            if (!perks.ContainsKey(static_cast<PerkType>(m.id)))
                problems.push_back("item " + item->Id + ": modifier " + std::to_string(m.id) + " is no perk");
    }
    // Every stat query reads each modifier's definition: a perk without one would end it.
    for (const auto& [type, perk] : perks)
        if (!ModifierDefinitions::Find(static_cast<int32_t>(type)))
            problems.push_back("perk " + EnumText(type) + ": no modifier definition");
    bool hasHero = false;
    for (const auto& [id, p] : prototypes)
    {
        hasHero = hasHero || p->Kind == CharacterKind::Hero;
        // Each of the stat kinds 1 to 13 must have an entry in the whole-number or the fractional
        // map; one of the two is enough. The key is what counts, so a stat stored as 0 passes.
        for (int32_t k = 1; k <= 13; ++k)
        {
            const StatKind stat = static_cast<StatKind>(k);
            if (!p->IntStats.ContainsKey(stat) && !p->FloatStats.ContainsKey(stat))
                problems.push_back("character " + id + ": no " + EnumText(stat));
        }
        // A radius of 0 counts as not given, the same as a negative one.
        if (p->Radius <= 0)
            problems.push_back("character " + id + ": no radius");
        // The level modifiers name perks by number just as the items' modifiers do, and each
        // number must be in the perk table.
        for (const LevelModifier& m : p->LevelModifiers.Entries)
            if (!perks.ContainsKey(static_cast<PerkType>(m.Perk.id)))
                problems.push_back("character " + id + ": level modifier " + std::to_string(m.Perk.id) + " is no perk");
    }
    // One prototype of the hero kind is enough; the flag is gathered over the whole loop, so it
    // can be judged only here.
    if (!hasHero)
        problems.push_back("characters: no hero prototype");
    return problems;
}

// Looks at the prototypes with special kind 19 or 20, whose ability is named by text in their
// first parameter, and checks that the ability has the skill row and the order or trigger entry it
// depends on.
std::vector<std::string> ConfigValidation::CheckSpecialFighters(const CharacterPrototypeRegistry& prototypes, const SkillTable& skills,
                                                                const std::vector<int32_t>& skillOrder, const SkillsSection29& triggers)
{
    std::vector<std::string> problems;
    for (const auto& [id, p] : prototypes)
    {
        if (p->SpecialKind != 19 && p->SpecialKind != 20)
            continue;
        const std::string who = "character " + id + ": ";
        // This finding does not end the checks: the ability's name and its entries are still
        // examined for the same character.
        if (p->AiType < 14)
            problems.push_back(who + "a special ability with AI type " + std::to_string(p->AiType) + ", which never uses it");
        int32_t kind = 0;
        // The tests depend on their order: the list is not empty before its first element is read,
        // and the number counts only after a successful parse. A name that parses to 0 is treated
        // as no ability, and as all the checks below need the number, the character ends here.
        if (p->SpecialParameters.empty() || p->SpecialParameters[0].empty() || !EnumTableOf<SkillKind>().TryParse(p->SpecialParameters[0], kind) || kind == 0)
        {
            problems.push_back(who + "its special ability names no ability kind");
            continue;
        }
        if (!skills.ContainsKey(static_cast<SkillKind>(kind)))
            problems.push_back(who + "the ability " + std::to_string(kind) + " has no skill row");
        // The two kinds need different things: 20 needs a place in the skill order and valid
        // perks, while 19 needs a trigger entry of mode 1 or 2.
        if (p->SpecialKind == 20)
        {
            if (std::find(skillOrder.begin(), skillOrder.end(), kind) == skillOrder.end())
                problems.push_back(who + "the summoner's ability " + std::to_string(kind) + " is not in the skill order, so it has no cooldown");
            // Starts at 1 because parameter 0 is the ability itself. Empty parameters are allowed;
            // any other must parse as a perk and have a modifier definition.
            for (size_t i = 1; i < p->SpecialParameters.size(); ++i)
            {
                int32_t perk = 0;
                const std::string& text = p->SpecialParameters[i];
                if (!text.empty() && (!EnumTableOf<PerkType>().TryParse(text, perk) || !ModifierDefinitions::Find(perk)))
                    problems.push_back(who + "the perk " + text + " is no perk with a modifier definition");
            }
        }
        else if (const int32_t mode = triggers.FindEntry(kind).mode; mode != 1 && mode != 2)
            problems.push_back(who + "the ability " + std::to_string(kind) + " has no trigger entry, so it never fires");
    }
    return problems;
}
// Checks the item lines from both sides: each content definition of type 14 needs an entry in the
// table, and each entry needs a known prototype and a count range, whether or not a definition
// uses it.
std::vector<std::string> ConfigValidation::CheckItemLines(const AreaLayouts& layouts, const BalanceConfig& balance, const CharacterPrototypeRegistry& prototypes)
{
    std::vector<std::string> problems;
    const auto* lines = layouts.NamedSet.get();
    // Without a table each definition of type 14 is reported, and the check then ends, as there
    // are no entries to go through.
    for (const ContentDefinition& d : RewardBuilder::Definitions())
        if (d.Type == 14 && !(lines && lines->ContainsKey(d.Id)))
            problems.push_back("Item line '" + d.Id + "' has no entry in the item-line table.");
    if (!lines)
        return problems;
    for (const auto& [key, entry] : *lines)
    {
        // The type is tested before the text is read, so an entry that is not a string is reported
        // as naming no item.
        if (!entry.IsString() || entry.AsString().empty())
            problems.push_back("Item line '" + key + "' names no item.");
        else if (!prototypes.Has(entry.AsString()))
            problems.push_back("Item line '" + key + "' names '" + entry.AsString() + "', which is no character prototype.");
        // A missing range table and a missing key give the same finding. A range from 1 to 1
        // passes, while 0 to 3 and 4 to 2 are reported: the least count is 1 and the maximum may
        // not lie below the minimum.
        const IntRange* range = balance.Setting072 ? balance.Setting072->TryGet(key) : nullptr;
        if (!range)
            problems.push_back("Item line '" + key + "' has no count range.");
        else if (range->Min < 1 || range->Max < range->Min)
            problems.push_back("Item line '" + key + "' has the count range " + std::to_string(range->Min) + " to " + std::to_string(range->Max) + ".");
    }
    return problems;
}
} // namespace Game
