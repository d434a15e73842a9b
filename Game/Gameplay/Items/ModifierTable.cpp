// The modifier definitions read from their table; after the columns the
// definitions take, the last one lists the classification flags ("1,19").
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/Text.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Items/ModifierClassFlags.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Generic/TableCells.h"
#include "Game/Generic/TextValueParser.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
// A null cell, such as an absent last column, means no flags: Parse is called with real pointers
// or not at all.
uint32_t ParseClassFlags(NullableTextView cell) { return cell ? ModifierClassFlags::Parse(cell->data(), cell->data() + cell->size()) : 0u; }
} // namespace

// Works in two passes. The first turns each row into a definition and a flag word held in locals;
// the second hands them to the two stores once the last row has parsed. Nothing is cleared here,
// so a caller wanting a fresh table clears it first, as Initialize does.
void ModifierDefinitions::LoadText(std::string_view text, const std::string& source)
{
    const TextTable::Grid grid = TextTable::Parse(text);
    const TableCells cells(grid, source);
    // Read whole before anything is kept: a bad cell leaves the definitions as they were.
    OrderedDict<int32_t, ModifierDefinition> read;
    // The flags travel beside the definitions because they go to a different store,
    // ModifierClassFlags, and must wait for the whole table just as the definitions do.
    std::vector<std::pair<int32_t, uint32_t>> flags;
    for (int32_t line = 0; line < cells.Lines(); ++line)
    {
        // A row with no id cell is skipped whole, so blank rows do no harm and their other cells
        // are never parsed.
        if (!cells.At(0, line))
            continue;
        // The parser runs inside cells.Read, which knows the column and the line, so the parsers
        // themselves stay free of table positions.
        auto integer = [&](int32_t cell) { return cells.Read(cell, line, [](NullableTextView c) { return TextValueParser::ParseInt(c); }); };
        auto number = [&](int32_t cell) { return cells.Read(cell, line, [](NullableTextView c) { return TextValueParser::ParseFloat(c); }); };
        auto category = [&](int32_t cell) {
            return static_cast<int32_t>(cells.Read(cell, line, [](NullableTextView c) { return TextValueParser::ParseEnum<CharacterCategory>(c); }));
        };
        const int32_t id = static_cast<int32_t>(cells.Read(0, line, [](NullableTextView c) { return TextValueParser::ParseEnum<PerkType>(c); }));
        ModifierDefinition d;
        d.TargetStat = static_cast<int32_t>(cells.Read(1, line, [](NullableTextView c) { return TextValueParser::ParseEnum<StatKind>(c); }));
        d.CooldownKind = integer(2);
        d.AllCooldowns = cells.Read(3, line, [](NullableTextView c) { return TextValueParser::ParseBool(c); });
        d.TargetCategory = category(4);
        d.FlagKind = integer(5);
        d.AttackCategory = category(6);
        d.DefenceCategory = category(7);
        d.AbilityKind = integer(8);
        d.KeyA = integer(9);
        d.KeyE = integer(10);
        d.PerLevel = number(11);
        d.MinValue = number(12);
        d.MaxValue = number(13);
        d.UnlockId = static_cast<int32_t>(cells.Read(14, line, [](NullableTextView c) { return TextValueParser::ParseEnum<UnlockId>(c); }));
        d.Duration = number(15);
        d.ConfigKey = cells.Text(16, line);
        auto flag = [&](int32_t cell) { return cells.Read(cell, line, [](NullableTextView c) { return TextValueParser::ParseBool(c); }); };
        d.SecondStat = static_cast<int32_t>(cells.Read(17, line, [](NullableTextView c) { return TextValueParser::ParseEnum<StatKind>(c); }));
        d.Holds = flag(18);
        d.GrowthPeriod = number(19);
        d.FactorValue = number(20);
        d.HealthThreshold = number(21);
        d.AddsCooldownBonus = flag(22);
        d.DealsDamageOverTime = flag(23);
        // Columns count from 0, so 24 is the twenty-fifth. A new definition column placed before
        // it means moving this index too.
        const uint32_t classes = cells.Read(24, line, [](NullableTextView c) { return ParseClassFlags(c); });
        // A repeated id stops the load before Add sees it. The error is thrown from inside Read on
        // column 0, so it takes the same path as an unreadable id; the lambda names int32_t as its
        // result because it has no return to deduce one from.
        if (read.ContainsKey(id))
            cells.Read(0, line, [&](NullableTextView) -> int32_t { ThrowArgument("The modifier " + EnumText(static_cast<PerkType>(id)) + " is defined twice."); });
        read.Add(id, d);
        flags.emplace_back(id, classes);
    }
    for (const auto& [id, d] : read)
        Set(id, d);
    // Zero flag words are passed on as well: Set then erases any bits the id had from an earlier
    // load.
    for (const auto& [id, classes] : flags)
        ModifierClassFlags::Set(id, classes);
}

void ModifierDefinitions::Initialize()
{
    // The asset is checked before Clear, so a missing table is logged and the definitions already
    // in memory stay.
    OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kTablePath);
    if (!asset)
    {
        LogError(std::string("The modifier table is missing: ") + kTablePath);
        return;
    }
    Clear();
    LoadText(ToUTF8(asset->get_text()), kTablePath);
}
} // namespace Game

namespace Game
{
namespace
{
// Made on first use and never freed, so lookups during static destruction still find a live map.
std::unordered_map<int32_t, uint32_t>& ClassFlagsById()
{
    static auto* flags = new std::unordered_map<int32_t, uint32_t>();
    return *flags;
}
} // namespace

// Uses find rather than the index operator, so asking about an unknown id gives 0 without adding
// an entry.
uint32_t ModifierClassFlags::Of(int32_t id)
{
    const auto& flags = ClassFlagsById();
    auto it = flags.find(id);
    return it == flags.end() ? 0u : it->second;
}

// Keeps the map free of zero entries: setting 0 and never having set the id look the same to Of.
void ModifierClassFlags::Set(int32_t id, uint32_t bits)
{
    if (bits == 0)
        ClassFlagsById().erase(id);
    else
        ClassFlagsById()[id] = bits;
}

void ModifierClassFlags::Clear() { ClassFlagsById().clear(); }

// Builds a bit set in which flag n is bit n: "1,19" gives 2 | 524288 = 524290. Blank text gives 0,
// and a flag listed twice sets the same bit once.
uint32_t ModifierClassFlags::Parse(const char* begin, const char* end)
{
    uint32_t bits = 0;
    const std::string_view text(begin, static_cast<size_t>(end - begin));
    if (Trim(text).empty())
        return bits;
    for (const std::string& piece : Split(text, ","))
    {
        const int32_t flag = TextValueParser::ParseInt(NullableTextView(Trim(piece)));
        // The list of accepted flags also keeps the shift below in range, since 20 is the largest
        // and the word has 32 bits.
        if (flag != 1 && flag != 2 && flag != 3 && flag != 19 && flag != 20)
            ThrowFormat("A modifier's classification flag is one of 1, 2, 3, 19 and 20, not " + std::to_string(flag) + ".");
        bits |= 1u << flag;
    }
    return bits;
}
} // namespace Game
