#pragma once
// The survival mode's cursor through its stage table: the cycle (passes through
// the whole table) and the row of the current entry, the defeats left of the
// current entry and section, and four events. Only CompleteEntry moves the
// cursor forward; defeats count only while an entry runs and the run has not
// failed.
#include <cstdint>
#include <memory>

#include "Game/Base/Delegate.h"
#include "Game/Gameplay/Mode/ModeStageTable.h"

namespace Game
{
// The entry just completed, as it was before the cursor moved. The flags nest:
// a completed cycle is a completed chapter is a completed section.
struct ModeRunProgress
{
    int32_t sectionNumber = 0;
    bool sectionCompleted = false;
    bool chapterCompleted = false;
    bool cycleCompleted = false;
    int32_t entryInSection = 0;
    int32_t sectionInChapter = 0;
    int32_t chapter = 0;
    int32_t cycle = 0;

    static ModeRunProgress Make(int32_t flags, int32_t sectionNumber, int32_t entry, int32_t section, int32_t chapter, int32_t cycle)
    {
        return {sectionNumber, flags >= 1, flags >= 2, flags >= 3, entry, section, chapter, cycle};
    }
    bool operator==(const ModeRunProgress&) const = default;
};

// The saves of the active character in one run.
class ModeRunSaves
{
public:
    int32_t used = 0;
    Event<float> Saved;
    void Save(float value)
    {
        ++used;
        Saved.Raise(value);
    }
    void RaiseSaved(float value) { Saved.Raise(value); }
};

class ModeRun
{
public:
    explicit ModeRun(std::shared_ptr<ModeStageTable> table);

    Event<> CountChanged;
    Event<> Started;
    Event<ModeRunProgress> EntryCompleted;
    Event<> Failed;

    bool running = false;
    int32_t cycle = 0;
    int32_t row = 0;
    bool failed = false;
    int32_t entryTotal = 0, entryRemaining = 0;
    int32_t sectionTotal = 0, sectionRemaining = 0;
    ModeRunSaves saves;

    void Reset();
    void Start();
    void RegisterStep();
    void CompleteEntry();
    void Fail();
    void SetPosition(int32_t cycle, int32_t row);
    void JumpTo(int32_t cycle, int32_t chapter, int32_t section, int32_t index);
    void JumpToSection(int32_t n);

    ModeStageTable& get_Table() const { return *m_Table; }
    const std::shared_ptr<ModeStageTable>& get_TableRef() const { return m_Table; }
    ModeStageEntry& get_CurrentEntry() const { return m_Table->GetEntry(row); }
    ModeSection& get_CurrentSection() const;
    ModeChapter& get_CurrentChapter() const;
    int32_t get_SectionNumber() const { return get_CurrentSection().flatNumber; }
    int32_t get_EntryInSection() const { return get_CurrentEntry().indexInSection; }
    int32_t get_SectionInChapter() const { return get_CurrentSection().indexInChapter; }
    int32_t get_ChapterIndex() const { return get_CurrentChapter().index; }
    bool IsFirstEntry() const
    {
        const ModeStageEntry& e = get_CurrentEntry();
        return e.section == 0 && e.indexInSection == 0;
    }
    int32_t get_TotalSections() const { return ModeStageTable::CountSections(m_Table->get_Chapters()); }
    // Sections reached since the mode began.
    int32_t get_AbsoluteSection() const { return cycle * get_TotalSections() + get_SectionNumber(); }
    bool HasNextEntryInSection() const;
    bool HasNextSectionInChapter() const;
    bool HasNextChapter() const;

private:
    void LoadEntryCounters();
    void LoadAllCounters();
    std::shared_ptr<ModeStageTable> m_Table;
};
} // namespace Game
