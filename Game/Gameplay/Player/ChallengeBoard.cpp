/*
 * Loads challenge definitions into one shared table, looks up board slots, draws weighted entries
 * from a slot's pool and checks the pools against the definitions. Entries and pools refer to a
 * definition by key, so the table must be loaded before they are resolved or checked. A pool keeps
 * its exclusions to itself and leaves the shared weighted table unchanged.
 */
#include "Game/Gameplay/Player/ChallengeBoard.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/TextTable.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Generic/TableCells.h"
#include "Game/Generic/TextValueParser.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
OrderedDict<std::string, ChallengeDefinition>& Definitions()
{
    static auto* definitions = new OrderedDict<std::string, ChallengeDefinition>();
    return *definitions;
}
} // namespace

// The pointer leads into the shared table, so it must not be kept across Clear or LoadText.
const ChallengeDefinition* ChallengeDefinitions::Find(const std::string& key) { return Definitions().TryGet(key); }
const OrderedDict<std::string, ChallengeDefinition>& ChallengeDefinitions::All() { return Definitions(); }
void ChallengeDefinitions::Set(const ChallengeDefinition& definition) { Definitions()[definition.Key] = definition; }
void ChallengeDefinitions::Clear() { Definitions().Clear(); }

void ChallengeDefinitions::LoadText(std::string_view text, const std::string& source)
{
    const TextTable::Grid grid = TextTable::Parse(text);
    const TableCells cells(grid, source);
    OrderedDict<std::string, ChallengeDefinition> read;
    for (int32_t line = 0; line < cells.Lines(); ++line)
    {
        // A line without a key cell is skipped.
        if (!cells.At(0, line))
            continue;
        ChallengeDefinition d;
        d.Key = cells.Text(0, line);
        d.Kind = cells.Read(1, line, [](NullableTextView c) { return TextValueParser::ParseInt(c); });
        const NullableTextView fixed = cells.At(2, line);
        // A missing or empty flag cell means false; other content has to parse as a bool.
        d.FixedValue = fixed && !fixed->empty() && cells.Read(2, line, [](NullableTextView c) { return TextValueParser::ParseBool(c); });
        // Thrown from within Read on the key cell, so a duplicate is reported like an unreadable
        // cell, with its place in the table.
        if (read.ContainsKey(d.Key))
            cells.Read(0, line, [&](NullableTextView) -> int32_t { ThrowArgument("The challenge " + d.Key + " is defined twice."); });
        read.Add(d.Key, d);
    }
    // Reached only when the whole text was read, so an error above leaves the earlier definitions
    // in place.
    Clear();
    for (const auto& [key, d] : read)
        Set(d);
}

void ChallengeDefinitions::Initialize()
{
    OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(kTablePath);
    if (!asset)
    {
        LogError(std::string("The challenge table is missing: ") + kTablePath);
        Clear();
        return;
    }
    LoadText(ToUTF8(asset->get_text()), kTablePath);
}

void ChallengeEntry::Describe(JsonFields<ChallengeEntry>& f)
{
    f("definitionKey", &ChallengeEntry::definitionKey)("value", &ChallengeEntry::value)("finished", &ChallengeEntry::finished);
}

ChallengeEntry* ChallengeBoard::At(int32_t slotNumber) const
{
    // Testing for less than 1 first keeps a negative number from turning into a huge size_t. With
    // three slots, 0 and 4 give null, as does an empty slot.
    if (slotNumber < 1 || static_cast<size_t>(slotNumber) > slots.size())
        return nullptr;
    return slots[static_cast<size_t>(slotNumber) - 1].get();
}

void ChallengeBoard::Describe(JsonFields<ChallengeBoard>& f)
{
    f("slots", &ChallengeBoard::slots)("refreshTime", &ChallengeBoard::refreshTime)("seen", &ChallengeBoard::seen);
}

// The flags run parallel to the table's entries, so the number of entries must not change while
// the pool is in use.
ChallengePool::ChallengePool(TableRef table) : m_Table(std::move(table))
{
    Deref(m_Table.get());
    m_Excluded.assign(m_Table->Entries.size(), false);
}

// Weights 5, 0 and 3 total 8: a roll of 0 to 4 gives the first entry, 5 to 7 the third. The drawn
// entry is not excluded by this; a caller that wants no repeats calls Exclude with its index.
const WeightedTable::Entry* ChallengePool::Draw()
{
    // Summed in 64 bits so that large weights cannot overflow; the bound for the roll is then
    // limited to the int32 range.
    int64_t total = 0;
    for (size_t i = 0; i < m_Table->Entries.size(); ++i)
        if (!m_Excluded[i] && m_Table->Entries[i].Weight > 0)
            total += m_Table->Entries[i].Weight;
    if (total <= 0)
        return nullptr;
    const int32_t bound = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
    int64_t roll = GameRandom::RangeInt(0, bound);
    for (size_t i = 0; i < m_Table->Entries.size(); ++i)
    {
        const WeightedTable::Entry& e = m_Table->Entries[i];
        // Must skip the same entries as the sum above, or the roll would no longer match the
        // weights.
        if (m_Excluded[i] || e.Weight <= 0)
            continue;
        if (roll < e.Weight)
            return &e;
        roll -= e.Weight;
    }
    return nullptr;
}

// An index outside the table is ignored.
void ChallengePool::Exclude(size_t index)
{
    if (index < m_Excluded.size())
        m_Excluded[index] = true;
}

void ChallengePool::ClearExclusions() { m_Excluded.assign(m_Excluded.size(), false); }

// Returns one line per problem, and an empty list when none is found. Slots 1 to slotCount each
// need a pool with weight.
std::vector<std::string> ConfigValidation::CheckChallenges(const AreaLayouts& layouts, int32_t slotCount)
{
    std::vector<std::string> problems;
    for (int32_t n = 1; n <= slotCount; ++n)
    {
        const TableRef* table = layouts.ChallengePools ? layouts.ChallengePools->TryGet(n) : nullptr;
        if (!table || !*table || (*table)->TotalWeight() <= 0)
            problems.push_back("Challenge board: slot " + std::to_string(n) + " has no pool with weight");
    }
    // Goes through the pools of any slot number, also beyond slotCount, and names entries of zero
    // weight too. With no definitions loaded, each entry would be reported.
    if (layouts.ChallengePools)
        for (const auto& [slot, table] : *layouts.ChallengePools)
            if (table)
                for (const WeightedTable::Entry& e : table->Entries)
                    if (!ChallengeDefinitions::Find(e.Name))
                        problems.push_back("Challenge board: the pool of slot " + std::to_string(slot) + " names " + e.Name + ", which is no challenge");
    return problems;
}
} // namespace Game
