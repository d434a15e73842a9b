/*
 * Walks a run through the stage table by row: Start opens an entry, RegisterStep counts it down,
 * and CompleteEntry moves to the next row or wraps into a new cycle. Completion also stops the
 * run, so Start has to be called again before steps count for the next entry. JumpToSection and
 * JumpTo turn their arguments into a row and hand it to SetPosition, which reloads the counters.
 * After Fail, starts and steps are ignored until Reset clears the flag.
 */
#include "Game/Gameplay/Mode/ModeRun.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"

namespace Game
{
namespace
{
constexpr const char* kRunLog = "Mode run: ";
std::string Place(int32_t entry, int32_t section, int32_t chapter, int32_t cycle)
{
    return "entry " + std::to_string(entry) + ", section " + std::to_string(section) + ", chapter " + std::to_string(chapter) + ", cycle " +
           std::to_string(cycle);
}
} // namespace

ModeRun::ModeRun(std::shared_ptr<ModeStageTable> table) : m_Table(std::move(table))
{
    // Checked once here, since Reset and the getters use m_Table without a check of their own.
    Deref(m_Table.get());
    Reset();
}

ModeSection& ModeRun::get_CurrentSection() const
{
    const ModeStageEntry& e = get_CurrentEntry();
    return Deref(m_Table->GetSection(e.chapter, e.section));
}

ModeChapter& ModeRun::get_CurrentChapter() const { return Deref(m_Table->GetChapter(get_CurrentEntry().chapter)); }

bool ModeRun::HasNextEntryInSection() const { return get_EntryInSection() + 1 < static_cast<int32_t>(get_CurrentSection().entries.size()); }
bool ModeRun::HasNextSectionInChapter() const { return get_SectionInChapter() + 1 < static_cast<int32_t>(get_CurrentChapter().sections.size()); }
bool ModeRun::HasNextChapter() const { return get_ChapterIndex() + 1 < static_cast<int32_t>(m_Table->get_Chapters().size()); }

void ModeRun::LoadEntryCounters() { entryTotal = entryRemaining = get_CurrentEntry().CountSteps(); }

void ModeRun::LoadAllCounters()
{
    LoadEntryCounters();
    sectionTotal = sectionRemaining = get_CurrentSection().CountSteps();
}

void ModeRun::Reset()
{
    // Reset rewinds the cursor but does not reroll the enemy counts, so the first entry is counted
    // with the numbers the table holds now.
    running = false;
    failed = false;
    cycle = 0;
    row = 0;
    saves.used = 0;
    // An empty table has no entry to count.
    if (m_Table->Count() > 0)
        LoadAllCounters();
    else
        entryTotal = entryRemaining = sectionTotal = sectionRemaining = 0;
}

void ModeRun::Start()
{
    if (running || failed)
        return;
    running = true;
    Log(std::string(kRunLog) + "started " + Place(get_EntryInSection(), get_SectionInChapter(), get_ChapterIndex(), cycle));
    Started.Raise();
}

void ModeRun::RegisterStep()
{
    if (!running || failed)
        return;
    --entryRemaining;
    --sectionRemaining;
    Log(std::string(kRunLog) + std::to_string(entryRemaining) + " left of the entry, " + std::to_string(sectionRemaining) + " of the section");
    // Raised before completion, so listeners still see the entry at 0 before the next entry's
    // counters replace it.
    CountChanged.Raise();
    if (entryRemaining == 0)
        CompleteEntry();
}

void ModeRun::CompleteEntry()
{
    if (!running || failed)
        return;
    running = false;
    // Taken before the cursor moves, because these getters read the current row and would describe
    // the next entry afterwards.
    const int32_t entry = get_EntryInSection(), section = get_SectionInChapter(), chapter = get_ChapterIndex(), doneCycle = cycle;
    // Section numbers run on across cycles: with 10 sections in the table, flat number 3 in cycle
    // 2 gives 23.
    const int32_t sectionNumber = cycle * get_TotalSections() + get_SectionNumber();
    const std::string place = Place(entry, section, chapter, doneCycle);
    int32_t flags = 0;
    if (HasNextEntryInSection())
    {
        Log(std::string(kRunLog) + "completed " + place);
        ++row;
        // The section's counters stay as they are here, as its remaining count carries on through
        // its later entries.
        LoadEntryCounters();
    }
    else if (HasNextSectionInChapter())
    {
        Log(std::string(kRunLog) + "completed " + place + " and its section");
        ++row;
        LoadAllCounters();
        flags = 1;
    }
    else if (HasNextChapter())
    {
        Log(std::string(kRunLog) + "completed " + place + ", its section and its chapter");
        ++row;
        LoadAllCounters();
        flags = 2;
    }
    else
    {
        Log(std::string(kRunLog) + "completed " + place + " and the whole table");
        ++cycle;
        row = 0;
        // The reroll must come before LoadAllCounters, or the counters would hold the old enemy
        // counts.
        ModeStageTable::RerollAll(m_Table->get_Chapters());
        LoadAllCounters();
        flags = 3;
    }
    // Raised last, so a listener that calls Start at once starts the new entry with its counters
    // loaded.
    EntryCompleted.Raise(ModeRunProgress::Make(flags, sectionNumber, entry, section, chapter, doneCycle));
}

void ModeRun::Fail()
{
    if (failed)
        return;
    failed = true;
    Log(std::string(kRunLog) + "failed");
    Failed.Raise();
}

void ModeRun::SetPosition(int32_t newCycle, int32_t newRow)
{
    if (newRow < 0 || newRow >= m_Table->Count())
    {
        LogWarning(std::string(kRunLog) + "no entry at cycle " + std::to_string(newCycle) + ", row " + std::to_string(newRow));
        return;
    }
    // A running entry is completed first, so its listeners are told; the position that completion
    // moves to is then overwritten below.
    if (running)
        CompleteEntry();
    cycle = newCycle;
    row = newRow;
    LoadAllCounters();
}

void ModeRun::JumpTo(int32_t newCycle, int32_t chapter, int32_t section, int32_t index)
{
    if (ModeStageEntry* e = m_Table->GetEntryInSection(chapter, section, index))
        SetPosition(newCycle, e->row);
    else
        LogWarning(std::string(kRunLog) + "no entry " + std::to_string(index) + " in section " + std::to_string(section) + " of chapter " +
                   std::to_string(chapter) + " (cycle " + std::to_string(newCycle) + ")");
}

void ModeRun::JumpToSection(int32_t n)
{
    if (n < 0)
    {
        LogWarning(std::string(kRunLog) + "no section " + std::to_string(n));
        return;
    }
    const int32_t total = get_TotalSections();
    // With 10 sections, n = 23 gives section 3 of cycle 2. An empty table skips the division by
    // zero and ends in GetSectionAt's error.
    const ModeSection& s = m_Table->GetSectionAt(total > 0 ? n % total : n);
    JumpTo(total > 0 ? n / total : 0, s.chapter, s.indexInChapter, 0);
}
} // namespace Game
