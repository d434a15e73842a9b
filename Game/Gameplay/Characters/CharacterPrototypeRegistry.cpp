/*
 * Loads the character definitions on construction and answers lookups by kind and category. The
 * character table, the companion table and the prototype texts each have their own reader, and all
 * three end in Register, which sets the radius, builds the stat tables and files the prototype in
 * the indexes. The character table also yields the spawn weights, which go to a process-wide table
 * rather than into the registry. Lookups give a pointer into the registry's lists, an icon or a
 * random id, and an empty result when nothing matches.
 */
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"

#include <algorithm>
#include <string_view>

#include "Game/Base/Errors.h"
#include "Game/Base/Text.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/TextTable.h"
#include "Game/Generic/CollectionUtil.h"
#include "Game/Generic/JsonHelper.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Generic/TableCells.h"
#include "Game/Generic/TextValueParser.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
std::string LoadTableText(const char* path)
{
    OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::Load<OrvanEngine::TextAsset>(path, false);
    return ToUTF8(Deref(asset).get_text());
}
template <class E>
E EnumCell(const TableCells& cells, int32_t field, int32_t line)
{
    return cells.Read(field, line, [](NullableTextView c) { return TextValueParser::ParseEnum<E>(c); });
}
int32_t IntCell(const TableCells& cells, int32_t field, int32_t line)
{
    return cells.Read(field, line, [](NullableTextView c) { return TextValueParser::ParseInt(c); });
}
float FloatCell(const TableCells& cells, int32_t field, int32_t line)
{
    return cells.Read(field, line, [](NullableTextView c) { return TextValueParser::ParseFloat(c); });
}
double DoubleCell(const TableCells& cells, int32_t field, int32_t line)
{
    return cells.Read(field, line, [](NullableTextView c) { return TextValueParser::ParseDouble(c); });
}
// The stats' member names, made once: every table line keys its stats by them.
const std::string& StatName(int32_t stat)
{
    static const std::vector<std::string> s_Names = [] {
        std::vector<std::string> names;
        for (int32_t k = 0; k <= 13; ++k)
            names.push_back(EnumText(static_cast<StatKind>(k)));
        return names;
    }();
    // The index is not checked: the number must be from 0 to 13.
    return s_Names[static_cast<size_t>(stat)];
}
// A character line's stats, keyed in number order with zero values: each line
// copies it and fills in its values, which spares every line the key checks.
const OrderedDict<std::string, double>& CharacterLineStats()
{
    static const OrderedDict<std::string, double> s_Stats = [] {
        OrderedDict<std::string, double> stats;
        stats.Reserve(13);
        // Stat k ends up at position k - 1. LoadCharacterTable writes by position, so another
        // order here would put values under the wrong stats.
        for (int32_t k = 1; k <= 13; ++k)
            stats.Add(StatName(k), 0.0);
        return stats;
    }();
    return s_Stats;
}
std::vector<std::string> SplitSpecialTexts(std::string_view texts)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The loop also runs at start == size, so an empty text gives one empty part and a closing ";"
    // adds one. For "a; b" the first part is "a" and start becomes 2; no further ";" is found, end
    // is cut to 4, " b" is trimmed to "b", and start 5 ends the loop.
    while (start <= texts.size())
    {
        const size_t end = std::min(texts.find(';', start), texts.size());
        parts.emplace_back(Trim(texts.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}
template <class M, class K, class V>
void AppendTo(M& map, const K& key, V value)
{
    // New values go to the end, so each list keeps registration order, which FindIconOfKind
    // depends on.
    if (auto* list = map.TryGet(key))
        list->push_back(std::move(value));
    else
        map.Add(key, {std::move(value)});
}
} // namespace

OrderedDict<CharacterCategory, OrderedDict<std::string, int32_t>>& CharacterSpawnWeights::PerCategory()
{
    // Allocated once and not freed, so the table stays usable while other static objects are being
    // destroyed.
    static auto* table = new OrderedDict<CharacterCategory, OrderedDict<std::string, int32_t>>();
    return *table;
}

CharacterPrototypeRegistry::CharacterPrototypeRegistry()
{
    // The order of loading shows in the results: within a kind or category, characters come before
    // companions, and companions before prototype texts.
    LoadCharacterTable(LoadTableText(kCharacterTablePath), kCharacterTablePath);
    LoadCompanionTable(LoadTableText(kCompanionTablePath), kCompanionTablePath);
    for (const OrvanEngine::Ref<OrvanEngine::Object>& object : ResourceUtil::LoadAll(kPrototypeFolder))
        if (OrvanEngine::Ref<OrvanEngine::TextAsset> text = SoftCast<OrvanEngine::TextAsset>(object))
            LoadJson(ToUTF8(text->get_text()));
}

void CharacterPrototypeRegistry::LoadCharacterTable(std::string_view text, const std::string& source)
{
    const TextTable::Grid grid = TextTable::Parse(text);
    const TableCells cells(grid, source);
    // Collected locally and moved to the shared table after the last line, so an error partway
    // through leaves the earlier weights as they were.
    OrderedDict<CharacterCategory, OrderedDict<std::string, int32_t>> weights;
    for (int32_t line = 0; line < cells.Lines(); ++line)
    {
        if (!cells.At(0, line))
            continue;
        auto p = std::make_shared<CharacterPrototype>();
        p->Id = cells.Text(0, line);
        p->DisplayName = LocalizedText::Get(cells.Text(1, line));
        p->Category = EnumCell<CharacterCategory>(cells, 3, line);
        p->Kind = EnumCell<CharacterKind>(cells, 4, line);
        p->Index = IntCell(cells, 5, line);
        p->Tag = EnumCell<CharacterTag>(cells, 6, line);
        p->SecondTag = EnumCell<CharacterTag>(cells, 7, line);
        for (int32_t i = 0; i < 3; ++i)
            if (NullableTextView c = cells.At(8 + i, line))
                p->AssetNames[static_cast<size_t>(i)] = std::string(*c);
        p->ModifierId = static_cast<int32_t>(EnumCell<PerkType>(cells, 11, line));
        p->Option = EnumCell<CharacterOption>(cells, 12, line);
        p->Factor = FloatCell(cells, 13, line);
        p->StatValues = CharacterLineStats();
        // Stat k is read from field 13 + k: MaxHealth (1) from field 14 into position 0, Threat
        // (10) from field 23 into position 9. Stats 11 to 13 are not read from the table and keep
        // the zero of the copied template.
        for (int32_t k = 1; k <= 10; ++k)
            p->StatValues.EntryAt(k - 1).second = DoubleCell(cells, 13 + k, line);
        const int32_t weight = IntCell(cells, 24, line);
        if (!weights.ContainsKey(p->Category))
            weights.Add(p->Category, {});
        cells.Read(0, line, [&](NullableTextView) {
            weights.Get(p->Category).Add(p->Id, weight);
            return 0;
        });
        // The behaviour the AI makes for it, where the table gives one.
        if (cells.At(26, line))
            p->AiType = IntCell(cells, 26, line);
        // A special ability and its texts (separated by ";"), where the table gives one.
        if (cells.At(27, line))
            p->SpecialKind = IntCell(cells, 27, line);
        if (NullableTextView texts = cells.At(28, line))
            p->SpecialParameters = SplitSpecialTexts(*texts);
        // Registering comes last because it reads StatValues and uses the id, kind, category and
        // option as they stand at that moment.
        Register(p, FloatCell(cells, 25, line));
    }
    CharacterSpawnWeights::PerCategory() = std::move(weights);
}

void CharacterPrototypeRegistry::LoadCompanionTable(std::string_view text, const std::string& source)
{
    const TextTable::Grid grid = TextTable::Parse(text);
    const TableCells cells(grid, source);
    for (int32_t line = 0; line < cells.Lines(); ++line)
    {
        if (!cells.At(0, line))
            continue;
        auto p = std::make_shared<CharacterPrototype>();
        p->Id = cells.Text(0, line);
        p->DisplayName = LocalizedText::Get(cells.Text(1, line));
        p->Description = LocalizedText::Get(cells.Text(3, line));
        p->Category = CharacterCategory::Companion;
        p->Kind = EnumCell<CharacterKind>(cells, 4, line);
        p->Index = IntCell(cells, 5, line);
        p->IconName = cells.Text(6, line);
        p->Tag = EnumCell<CharacterTag>(cells, 7, line);
        for (int32_t j = 0; j < 4; ++j)
        {
            // Named members, not a structured binding: the lambda below reads the key.
            const std::pair<NullableText, float> parsed = TextValueParser::ParseFloatPair(cells.At(8 + j, line));
            const NullableText& key = parsed.first;
            const float value = parsed.second;
            // The first cell without a key ends the list: if field 9 is blank, fields 10 and 11
            // are not read even when filled. The test on j keeps the index inside kUnlockLevels
            // should it have fewer than four entries.
            if (!key || key->empty() || j >= static_cast<int32_t>(std::size(kUnlockLevels)))
                break;
            const int32_t id = cells.Read(8 + j, line, [&](NullableTextView) { return static_cast<int32_t>(TextValueParser::ParseEnum<PerkType>(*key)); });
            float v = value;
            if (const ModifierDefinition* d = ModifierDefinitions::Find(id); d && !d->ConfigKey.empty())
                ThrowNullReference(cells.Source() + ": line " + std::to_string(line + 1) + ": the configuration entry " + d->ConfigKey + " of modifier " +
                                   std::to_string(id) + " is not available");
            // Zero means that the modifier's own setting applies, so a table cannot override that
            // setting with a literal 0.
            if (v == 0.0f)
                v = ModifierDefinitions::GetFloatSetting(id);
            p->LevelModifiers.Add(kUnlockLevels[j], IdValuePair{id, v});
        }
        p->Option = EnumCell<CharacterOption>(cells, 12, line);
        p->HeroFactor = FloatCell(cells, 13, line);
        p->Factor = FloatCell(cells, 14, line);
        // Health and attack are fixed at 999 and 0 for companions and are not read from the table.
        p->StatValues.Add(StatName(1), 999.0);
        p->StatValues.Add(StatName(2), DoubleCell(cells, 15, line));
        p->StatValues.Add(StatName(3), DoubleCell(cells, 16, line));
        p->StatValues.Add(StatName(4), 0.0);
        // The offset drops from 13 + k to 12 + k because Attack (4) takes no field: AttackRange
        // (3) is field 16 and CritChance (5) follows at field 17, up to Threat (10) at 22.
        for (int32_t k = 5; k <= 10; ++k)
            p->StatValues.Add(StatName(k), DoubleCell(cells, 12 + k, line));
        // Added as zeros so that a query for one of these stats gets 0 instead of the missing-key
        // error.
        for (int32_t k = 11; k <= 13; ++k)
            p->StatValues.Add(StatName(k), 0.0);
        // The behaviour the AI makes for it, where the table gives one.
        if (cells.At(23, line))
            p->AiType = IntCell(cells, 23, line);
        Register(p, kCompanionRadius);
    }
}

void CharacterPrototypeRegistry::LoadJson(std::string_view text)
{
    auto p = std::make_shared<CharacterPrototype>(JsonHelper::Deserialize<CharacterPrototype>(std::string(text), true));
    // The text's DisplayName serves as the key for the lookup and is replaced by the result before
    // the prototype is shared.
    p->DisplayName = LocalizedText::Get(p->DisplayName);
    Register(p, kCompanionRadius);
}

void CharacterPrototypeRegistry::Register(const CharacterPrototypeRef& prototype, float radius)
{
    prototype->Radius = radius;
    // Runs before the prototype is filed: an unknown stat name throws here, and none of the
    // indexes has taken the prototype in yet.
    prototype->Initialize();
    AppendTo(m_Kinds, prototype->Kind, prototype);
    Set(prototype->Id, prototype);
    // The option alone picks the table, None going to the first and any other option to the
    // second. Ids are stored here, while the kind index holds the prototypes themselves.
    AppendTo(prototype->Option == CharacterOption::None ? m_Category1 : m_Category2, prototype->Category, prototype->Id);
}

OptionalSprite CharacterPrototypeRegistry::FindIconOfKind(CharacterKind kind) const
{
    const std::vector<CharacterPrototypeRef>* list = m_Kinds.TryGet(kind);
    if (!list || list->empty())
        return std::nullopt;
    // Only the first registered prototype of the kind is asked; if it has no icon the result is
    // empty, even when a later one has an icon.
    return list->front()->get_AssetRef();
}

const std::vector<std::string>* CharacterPrototypeRegistry::GetCategoryIds(int32_t side, CharacterCategory category) const
{
    if (const auto* list = GetCategoryTable(side).TryGet(category))
        return list;
    // Side 1 falls back on side 2, and any other side on side 1. This happens when the category
    // has no entry at all on the asked side; if neither side has one, the result is null.
    return GetCategoryTable(side == 1 ? 2 : 1).TryGet(category);
}

NullableText CharacterPrototypeRegistry::PickRandomId(int32_t side, CharacterCategory category) const
{
    const std::vector<std::string>* ids = GetCategoryIds(side, category);
    if (!ids)
        return std::nullopt;
    return CollectionUtil::PickRandom(*ids);
}

std::shared_ptr<IBlockSetCategories>& IBlockSetCategories::Current()
{
    // One slot for the whole process, returned by reference so that an implementation can be put
    // in. It has to be filled before FindCategoryIds meets a missing category, because that is
    // when it is dereferenced.
    static auto* current = new std::shared_ptr<IBlockSetCategories>();
    return *current;
}

const std::vector<std::string>* CharacterPrototypeRegistry::FindCategoryIds(const CategoryTable& table, CharacterCategory category, int32_t blockSet)
{
    // A direct match wins; otherwise the block set's categories are tried in the order given. If
    // Beast is missing and the block set gives Undead, then Demon, the Undead ids are returned
    // when there are any on record, else those of Demon, else null.
    if (const auto* list = table.TryGet(category))
        return list;
    // The floors are asked only when the category itself is missing.
    for (CharacterCategory fallback : Deref(IBlockSetCategories::Current().get()).GetCategories(blockSet))
        if (const auto* list = table.TryGet(fallback))
            return list;
    return nullptr;
}

NullableText CharacterPrototypeRegistry::PickRandomIdForBlockSet(int32_t side, CharacterCategory category, int32_t blockSet) const
{
    // Unlike PickRandomId, this stays on the asked side: a missing category is replaced by another
    // category of the block set, not by the other side's list.
    const std::vector<std::string>* ids = FindCategoryIds(GetCategoryTable(side), category, blockSet);
    if (!ids)
        return std::nullopt;
    return CollectionUtil::PickRandom(*ids);
}
} // namespace Game
