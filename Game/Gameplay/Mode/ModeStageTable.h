#pragma once
// The survival mode's stage table: one entry a row of the table resource, the
// entries grouped into chapters and, inside a chapter, into sections. The run
// walks the entries in row order; the director reads an entry for its enemies.
// Only the entries' enemy counts change after the load (drawn again at a run's
// start and at each new cycle).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Config/MathUtil.h"
#include "Game/Gameplay/Characters/CharacterPrototype.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Generic/KeyedRegistry.h"

namespace Game
{
class TextTable;

struct ModeStageEntry
{
    int32_t row = 0;
    int32_t sectionFlatNumber = 0;
    int32_t chapter = 0;
    int32_t section = 0;
    int32_t indexInSection = 0;
    IntRange enemyCountRange;
    std::vector<CharacterCategory> enemyKinds;
    std::vector<std::string> bossIds;
    // The cell plus 1.
    double factor = 1.0;
    ModifierSet extras;
    std::array<std::string, 3> goalItems;
    std::string rewardKey;
    std::string viewPresetKey;
    int32_t enemyCount = 0;

    // The defeats that complete the entry: its enemies, and one for a boss.
    int32_t CountSteps() const { return enemyCount + (bossIds.empty() ? 0 : 1); }
    void RerollCount();
};
using ModeStageEntryRef = std::shared_ptr<ModeStageEntry>;

struct ModeSection
{
    int32_t flatNumber = 0;
    int32_t chapter = 0;
    int32_t indexInChapter = 0;
    std::vector<ModeStageEntryRef> entries;
    int32_t CountSteps() const;
};
using ModeSectionRef = std::shared_ptr<ModeSection>;

struct ModeChapter
{
    int32_t index = 0;
    std::vector<ModeSectionRef> sections;
    // Ordered by index in the chapter (stable).
    void SortSections();
};
using ModeChapterRef = std::shared_ptr<ModeChapter>;
using ModeChapterList = std::vector<ModeChapterRef>;

class ModeStageTable : public KeyedRegistry<int32_t, ModeStageEntryRef>
{
public:
    static constexpr const char* kResourcePath = "Config/ModeStages";
    static constexpr const char* kFiller = " ";
    // The largest chapter or section number a row may name: the missing ones
    // before it are made, so a stray large number must not allocate without end.
    static constexpr int32_t kMaxIndex = 9999;

    // Loads the table resource.
    ModeStageTable();
    // Adopts the chapters; each entry registered under the next row number.
    explicit ModeStageTable(ModeChapterList chapters);
    // A table read from text (tests, tools); `source` names it in warnings.
    static std::shared_ptr<ModeStageTable> FromText(std::string_view text, const std::string& source);

    void Load(const TextTable& table);
    void AddEntry(ModeStageEntryRef entry);
    ModeChapter& GetOrAddChapter(int32_t index);
    ModeSection& GetOrAddSection(int32_t chapter, int32_t index);

    static int32_t CountSections(const ModeChapterList& chapters);
    static int32_t CountEntries(const ModeChapterList& chapters);
    ModeChapter* GetChapter(int32_t index) const;
    ModeSection* GetSection(int32_t chapter, int32_t index) const;
    // The missing-key error for a row not in the table.
    ModeStageEntry& GetEntry(int32_t row) const { return *Get(row); }
    ModeStageEntry* GetEntryInSection(int32_t chapter, int32_t section, int32_t index) const;
    // The section at flat position n; the argument error outside [0, sections).
    ModeSection& GetSectionAt(int32_t n) const;

    const ModeChapterList& get_Chapters() const { return m_Chapters; }
    static void RerollAll(const ModeChapterList& chapters);

private:
    struct Empty
    {
    };
    explicit ModeStageTable(Empty) {}
    ModeChapterList m_Chapters;
    // Sections made so far: the next one's flat number.
    int32_t m_SectionCount = 0;
};
} // namespace Game
