/*
 * Builds the chapters, sections and entries of the stage table from text rows and answers lookups
 * in them. Load reads each row's columns in order and passes the entry to AddEntry, which gives it
 * the next row key and creates its chapter and section when needed. Pointer lookups return null
 * for an index out of range, while GetSectionAt throws. Enemy counts start at their minimum and
 * change in place when rerolled, so totals taken earlier must be counted again.
 */
#include "Game/Gameplay/Mode/ModeStageTable.h"

#include <algorithm>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/GameRandom.h"
#include "Game/Base/Text.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Player/ModifierListText.h"

namespace Game
{
namespace
{
// The cell less every filler, split at ';'; an empty cell gives no piece.
std::vector<std::string> SplitStageList(std::string_view cell)
{
    if (cell.empty())
        return {};
    if (cell.find(ModeStageTable::kFiller) == std::string_view::npos)
        return Split(cell, ';');
    const std::string text = ReplaceAll(cell, ModeStageTable::kFiller, "");
    // A cell made up of nothing but fillers counts as empty too.
    if (text.empty())
        return {};
    return Split(text, ';');
}

// The same pieces, visited in place (a cell without a filler is split without a copy).
template <class Visit>
void ForEachStagePiece(std::string_view cell, Visit&& visit)
{
    if (cell.find(ModeStageTable::kFiller) != std::string_view::npos)
    {
        // This path walks temporary strings, so a visitor must copy a piece it wants to keep
        // beyond its call.
        for (const std::string& piece : SplitStageList(cell))
            visit(std::string_view(piece));
        return;
    }
    if (cell.empty())
        return;
    size_t at = 0;
    while (true)
    {
        const size_t end = cell.find(';', at);
        // For "a;b" the first pass visits "a" and moves to 2, the second finds no separator and
        // visits "b". A trailing ';' gives a last, empty piece.
        visit(cell.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos)
            return;
        at = end + 1;
    }
}
} // namespace

void ModeStageEntry::RerollCount()
{
    // In 64 bits: a maximum of the largest int must not wrap when its end is included.
    const int64_t span = static_cast<int64_t>(enemyCountRange.Max) - enemyCountRange.Min + 1;
    // A range of 4 to 4 spans 1 and needs no draw; a reversed range such as 5 to 3 spans -1 and
    // also gives its minimum.
    if (span <= 1)
    {
        enemyCount = enemyCountRange.Min;
        return;
    }
    // The span must fit an int for the cast; 3 to 5 spans 3. Wider ranges are left to GetRandom.
    if (span <= std::numeric_limits<int32_t>::max())
        enemyCount = enemyCountRange.Min + GameRandom::RangeInt(0, static_cast<int32_t>(span));
    else
        enemyCount = enemyCountRange.GetRandom();
}

int32_t ModeSection::CountSteps() const
{
    int32_t total = 0;
    // Summed afresh at each call, so the total follows the entries' present enemy counts.
    for (const ModeStageEntryRef& e : entries)
        total += e->CountSteps();
    return total;
}

void ModeChapter::SortSections()
{
    std::vector<ModeSectionRef> sorted = sections;
    // Stable, so sections with equal indices keep their relative order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ModeSectionRef& a, const ModeSectionRef& b) { return a->indexInChapter < b->indexInChapter; });
    sections = std::move(sorted);
}

ModeStageTable::ModeStageTable() { Load(TextTable(kResourcePath)); }

// The count reads m_Chapters, as the parameter has been moved from by then; this relies on
// m_Chapters being declared before m_SectionCount.
ModeStageTable::ModeStageTable(ModeChapterList chapters) : m_Chapters(std::move(chapters)), m_SectionCount(CountSections(m_Chapters))
{
    int32_t key = 0;
    for (const ModeChapterRef& c : m_Chapters)
        for (const ModeSectionRef& s : c->sections)
            for (const ModeStageEntryRef& e : s->entries)
                Set(key++, e);
}

std::shared_ptr<ModeStageTable> ModeStageTable::FromText(std::string_view text, const std::string& source)
{
    // The Empty tag avoids the default constructor, which would load the built-in resource before
    // the given text.
    std::shared_ptr<ModeStageTable> table(new ModeStageTable(Empty{}));
    table->Load(TextTable::FromText(text, source));
    return table;
}

void ModeStageTable::Load(const TextTable& table)
{
    for (TextRow row : table.GetRows())
    {
        auto entry = std::make_shared<ModeStageEntry>();
        // Each Next call takes the following column, so the order of these reads is the file
        // format and cannot be rearranged.
        entry->chapter = row.NextInt();
        entry->section = row.NextInt();
        const int32_t min = row.NextInt();
        const int32_t max = row.NextInt();
        entry->enemyCountRange = IntRange(min, max);
        // The count is the minimum until RerollCount draws another.
        entry->enemyCount = min;
        ForEachStagePiece(row.NextView(), [&](std::string_view name) {
            CharacterCategory kind{};
            // One unknown name ends the whole load with an error that gives the place in the
            // source.
            if (!TryParseEnumName(name, kind))
                ThrowArgument(row.Where("'" + std::string(name) + "' is not a member of " + EnumTypeName<CharacterCategory>()));
            entry->enemyKinds.push_back(kind);
        });
        entry->bossIds = SplitStageList(row.NextView());
        entry->extras = ModifierListText::FromStrings(SplitStageList(row.NextView()));
        // The cell holds the part above 1: 0.25 becomes a factor of 1.25, and 0 leaves it at 1.
        entry->factor = row.NextDouble() + 1.0;
        // Read and dropped, to bring the row to the goal columns.
        row.NextInt();
        for (std::string& goal : entry->goalItems)
            goal = row.NextString();
        entry->rewardKey = row.NextString();
        entry->viewPresetKey = row.NextString();
        // A draw of 0 enemies without a boss gives an entry no defeat can complete.
        if (entry->bossIds.empty() && (entry->enemyCountRange.Min <= 0 || entry->enemyKinds.empty()))
            LogWarning(table.Source() + ": line " + std::to_string(row.Line() + 1) + ": the stage (chapter " + std::to_string(entry->chapter) +
                       ", section " + std::to_string(entry->section) + ") may have nothing to defeat and then never completes");
        AddEntry(std::move(entry));
    }
}

void ModeStageTable::AddEntry(ModeStageEntryRef entry)
{
    ModeStageEntry& e = Deref(entry.get());
    // Taken before Set adds the entry, so the first entry gets key 0.
    const int32_t key = Count();
    Set(key, entry);
    ModeSection& section = GetOrAddSection(e.chapter, e.section);
    // The size before the push is the entry's own index. The reference e stays valid after the
    // move below, as the section then shares ownership of the entry.
    e.indexInSection = static_cast<int32_t>(section.entries.size());
    e.row = key;
    e.sectionFlatNumber = section.flatNumber;
    section.entries.push_back(std::move(entry));
}

ModeChapter& ModeStageTable::GetOrAddChapter(int32_t index)
{
    if (index < 0 || index > kMaxIndex)
        ThrowArgumentOutOfRange("chapter " + std::to_string(index) + " is outside 0 to " + std::to_string(kMaxIndex));
    // Gaps are filled: asking an empty table for chapter 2 creates 0, 1 and 2. The upper limit
    // above bounds how many one row can create.
    while (index >= static_cast<int32_t>(m_Chapters.size()))
    {
        auto chapter = std::make_shared<ModeChapter>();
        chapter->index = static_cast<int32_t>(m_Chapters.size());
        m_Chapters.push_back(std::move(chapter));
    }
    return *m_Chapters[static_cast<size_t>(index)];
}

ModeSection& ModeStageTable::GetOrAddSection(int32_t chapter, int32_t index)
{
    ModeChapter& c = GetOrAddChapter(chapter);
    if (index < 0 || index > kMaxIndex)
        ThrowArgumentOutOfRange("section " + std::to_string(index) + " is outside 0 to " + std::to_string(kMaxIndex));
    while (index >= static_cast<int32_t>(c.sections.size()))
    {
        auto section = std::make_shared<ModeSection>();
        // Flat numbers follow creation order. They agree with GetSectionAt's count as long as the
        // rows finish one chapter's sections before starting the next.
        section->flatNumber = m_SectionCount++;
        section->chapter = chapter;
        section->indexInChapter = static_cast<int32_t>(c.sections.size());
        c.sections.push_back(std::move(section));
    }
    return *c.sections[static_cast<size_t>(index)];
}

int32_t ModeStageTable::CountSections(const ModeChapterList& chapters)
{
    int32_t total = 0;
    for (const ModeChapterRef& c : chapters)
        total += static_cast<int32_t>(c->sections.size());
    return total;
}

int32_t ModeStageTable::CountEntries(const ModeChapterList& chapters)
{
    int32_t total = 0;
    for (const ModeChapterRef& c : chapters)
        for (const ModeSectionRef& s : c->sections)
            total += static_cast<int32_t>(s->entries.size());
    return total;
}

ModeChapter* ModeStageTable::GetChapter(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(m_Chapters.size()))
        return nullptr;
    return m_Chapters[static_cast<size_t>(index)].get();
}

ModeSection* ModeStageTable::GetSection(int32_t chapter, int32_t index) const
{
    ModeChapter* c = GetChapter(chapter);
    if (!c || index < 0 || index >= static_cast<int32_t>(c->sections.size()))
        return nullptr;
    return c->sections[static_cast<size_t>(index)].get();
}

ModeStageEntry* ModeStageTable::GetEntryInSection(int32_t chapter, int32_t section, int32_t index) const
{
    ModeSection* s = GetSection(chapter, section);
    if (!s || index < 0 || index >= static_cast<int32_t>(s->entries.size()))
        return nullptr;
    return s->entries[static_cast<size_t>(index)].get();
}

ModeSection& ModeStageTable::GetSectionAt(int32_t n) const
{
    int32_t total = 0;
    // A negative n would pass the comparison below and index out of bounds, so it goes straight to
    // the error.
    if (n >= 0)
        for (const ModeChapterRef& c : m_Chapters)
        {
            const int32_t count = static_cast<int32_t>(c->sections.size());
            // With chapters of 3 and 4 sections, n = 5 passes over the first, then 5 - 3 = 2 picks
            // section 2 of chapter 1.
            if (n - total < count)
                return *c->sections[static_cast<size_t>(n - total)];
            total += count;
        }
    ThrowArgument("There is no section " + std::to_string(n) + " in the stage table");
}

void ModeStageTable::RerollAll(const ModeChapterList& chapters)
{
    for (const ModeChapterRef& c : chapters)
        for (const ModeSectionRef& s : c->sections)
            for (const ModeStageEntryRef& e : s->entries)
                e->RerollCount();
}
} // namespace Game
