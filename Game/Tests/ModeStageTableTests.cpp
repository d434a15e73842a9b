// The survival mode's stage table and its run cursor, on small tables written
// here: chapters and sections made on the way, the steps an entry needs, the
// section counters, the wrap to a new cycle and the cursor's jumps.
#include <gtest/gtest.h>

#include "Game/Base/GameRandom.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Gameplay/Mode/ModeStageTable.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/System.h"

namespace Game::test
{
namespace
{
// chapter, section, min, max, kinds, bosses, extras, factor, unused, goals x3, reward, preset
std::string Row(int chapter, int section, int min, int max, const std::string& kinds = "Beast", const std::string& bosses = "",
                const std::string& factor = "")
{
    // The extras and reward cells stay empty and the tab count is fixed, so a test varies only
    // what it passes in. The closing newline lets rows be joined with + into a larger table.
    return std::to_string(chapter) + "\t" + std::to_string(section) + "\t" + std::to_string(min) + "\t" + std::to_string(max) + "\t" + kinds + "\t" +
           bosses + "\t\t" + factor + "\t0\tEmber\tGale\tBow\t\tcrypt\n";
}

std::shared_ptr<ModeStageTable> Table(const std::string& text) { return ModeStageTable::FromText("# header\n" + text, "stages"); }

// Ten sections of one entry each (3 steps), five a chapter.
std::shared_ptr<ModeStageTable> TenSections()
{
    std::string text;
    // Row s lands in chapter s / 5, section s % 5: row 7 is chapter 1, section 2. Equal minimum
    // and maximum keep each entry at 3 steps, whatever is drawn.
    for (int s = 0; s < 10; ++s)
        text += Row(s / 5, s % 5, 3, 3);
    return Table(text);
}

using ModeStageTableTest = GameWorld;
using ModeRunTest = GameWorld;

TEST_F(ModeStageTableTest, RowsBeyondTheLastChapterOrSectionCreateTheMissingOnesInCreationOrder)
{
    // The higher chapter comes first on purpose. Row (2, 1) makes chapters 0 to 2 and sections 0
    // and 1 of chapter 2, which take flat numbers 0 and 1. Row (0, 0) then makes its section last,
    // with flat number 2, so creation order and chapter order differ.
    const auto table = Table(Row(2, 1, 1, 1) + Row(0, 0, 1, 1));
    const ModeChapterList& chapters = table->get_Chapters();
    ASSERT_EQ(chapters.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chapters[i]->index, i);
    EXPECT_EQ(chapters[1]->sections.size(), 0u) << "a chapter no row names stays empty";
    ASSERT_EQ(chapters[2]->sections.size(), 2u);
    EXPECT_TRUE(chapters[2]->sections[0]->entries.empty());
    EXPECT_EQ(chapters[2]->sections[0]->flatNumber, 0) << "chapter 0 had no section yet";
    EXPECT_EQ(chapters[2]->sections[1]->flatNumber, 1);
    ASSERT_EQ(chapters[0]->sections.size(), 1u);
    EXPECT_EQ(chapters[0]->sections[0]->flatNumber, 2);
    // Entries are numbered by their row in the text, not by chapter: the second row is entry 1
    // although it sits in chapter 0.
    const ModeStageEntry& second = table->GetEntry(1);
    EXPECT_EQ(second.row, 1);
    EXPECT_EQ(second.sectionFlatNumber, 2);
    EXPECT_EQ(table->GetEntryInSection(2, 1, 0), &table->GetEntry(0));
    // GetSectionAt counts through the chapters in order and ignores flatNumber. Position 0 is the
    // section with flat number 2, and position 1 the one with flat number 0.
    EXPECT_EQ(&table->GetSectionAt(0), chapters[0]->sections[0].get()) << "the first section of the first chapter that has sections";
    EXPECT_EQ(&table->GetSectionAt(1), chapters[2]->sections[0].get()) << "chapter 1 has none";
    // The section made only to fill the gap counts as a section but adds no entry, hence 3
    // sections for 2 entries.
    EXPECT_EQ(ModeStageTable::CountSections(chapters), 3);
    EXPECT_EQ(ModeStageTable::CountEntries(chapters), 2);
    EXPECT_THROW(table->GetSectionAt(3), OrvanEngine::ArgumentException);
    EXPECT_THROW(table->GetSectionAt(-1), OrvanEngine::ArgumentException);
    // The lookups by chapter, section and entry answer null for a place that does not exist, while
    // GetSectionAt and GetEntry throw. A caller has to handle the two kinds differently.
    EXPECT_EQ(table->GetChapter(3), nullptr);
    EXPECT_EQ(table->GetSection(0, 1), nullptr);
    EXPECT_EQ(table->GetEntryInSection(2, 1, 1), nullptr);
    EXPECT_THROW(table->GetEntry(2), OrvanEngine::KeyNotFoundException);
    // The missing chapters and sections are made, so a stray large number is refused before it allocates.
    for (const auto& [chapter, section] : {std::pair{ModeStageTable::kMaxIndex + 1, 0}, {0, 2000000000}, {-1, 0}})
        EXPECT_THROW(Table(Row(chapter, section, 1, 1)), OrvanEngine::ArgumentOutOfRangeException) << chapter << ", " << section;
    // The limit itself is still a valid index, and reaching it creates every chapter from 0 up to
    // it.
    EXPECT_EQ(Table(Row(ModeStageTable::kMaxIndex, 0, 1, 1))->get_Chapters().size(), size_t(ModeStageTable::kMaxIndex) + 1);
}

TEST_F(ModeStageTableTest, CellsGiveStepsFactorsAndLists)
{
    struct Case
    {
        std::string row;
        int steps;
        double factor;
        size_t kinds, bosses;
    };
    // Steps are the enemy count, which is the range's minimum after a load, plus one if there is
    // any boss. Two bosses still add a single step: 2 enemies and 2 bosses give 3. The factor cell
    // is added to 1, so "0.5" gives 1.5 and an empty cell gives 1.
    const Case cases[] = {
        {Row(0, 0, 4, 6), 4, 1.0, 1, 0},                                // an empty boss cell: the enemies alone
        {Row(0, 0, 4, 6, "Beast;Undead", "golem_boss"), 5, 1.0, 2, 1},  // a boss adds one
        {Row(0, 0, 2, 2, "Beast", "golem_boss; dragon", "0.5"), 3, 1.5, 1, 2},
        {Row(0, 0, 0, 0, "", "golem_boss"), 1, 1.0, 0, 1},
    };
    for (const Case& c : cases)
    {
        const auto table = Table(c.row);
        const ModeStageEntry& e = table->GetEntry(0);
        EXPECT_EQ(e.CountSteps(), c.steps) << c.row;
        EXPECT_DOUBLE_EQ(e.factor, c.factor) << c.row;
        EXPECT_EQ(e.enemyKinds.size(), c.kinds) << c.row;
        EXPECT_EQ(e.bossIds.size(), c.bosses) << c.row;
        EXPECT_EQ(e.goalItems[2], "Bow");
        EXPECT_EQ(e.viewPresetKey, "crypt");
    }
    EXPECT_EQ(Table(Row(0, 0, 2, 2, "Beast", "golem_boss; dragon"))->GetEntry(0).bossIds[1], "dragon") << "the filler is removed before the split";
    EXPECT_THROW(Table(Row(0, 0, 1, 1, "Beasts")), OrvanEngine::ArgumentException) << "a kind that is no member";
}

TEST_F(ModeStageTableTest, AnEntryThatCanHaveNothingToDefeatIsWarnedAboutAtTheLoad)
{
    // The capture has to exist before the table is built, because the warnings are written during
    // the load.
    ScriptLogCapture log;
    Table(Row(0, 0, 0, 0, "Beast") + Row(0, 0, 0, 3, "Beast") + Row(0, 0, 2, 3, "") + Row(0, 0, 0, 0, "", "golem_boss") + Row(0, 0, 1, 3));
    const std::vector<std::string> warnings = MessagesWith(log, "never completes");
    ASSERT_EQ(warnings.size(), 3u) << "no enemy drawn, a draw of 0 possible, no kind to draw from; the boss and the sure enemy are fine";
    EXPECT_NE(warnings[0].find("stages: line 2:"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[2].find("line 4:"), std::string::npos) << warnings[2];
}

// Chapters made elsewhere are taken as they are: entries registered in list
// order keep their own fields, and a chapter's sections can be put in order.
TEST_F(ModeStageTableTest, AdoptedChaptersRegisterTheirEntriesInListOrderAndSortTheirSections)
{
    auto entry = [](int32_t row) {
        auto e = std::make_shared<ModeStageEntry>();
        e->row = row;
        e->enemyCount = 1;
        return e;
    };
    auto section = [](int32_t indexInChapter, int32_t flatNumber, std::vector<ModeStageEntryRef> entries) {
        auto s = std::make_shared<ModeSection>();
        s->indexInChapter = indexInChapter;
        s->flatNumber = flatNumber;
        s->entries = std::move(entries);
        return s;
    };
    // The row values 42, 7, 8 and 9 match no list position, so renumbering at registration would
    // show. The flat numbers follow the list order, while the indices in the chapter do not.
    const ModeStageEntryRef late = entry(42), firstA = entry(7), firstB = entry(8), next = entry(9);
    auto first = std::make_shared<ModeChapter>();
    const ModeSectionRef second = section(1, 0, {late}), firstSection = section(0, 1, {firstA, firstB}), empty = section(1, 2, {});
    // Index 1 stands before index 0, and two sections share index 1. That gives the sort below
    // something to move and a tie to keep in order.
    first->sections = {second, firstSection, empty};
    auto other = std::make_shared<ModeChapter>();
    other->index = 1;
    other->sections = {section(0, 3, {next})};
    const ModeStageTable table(ModeChapterList{first, other});
    EXPECT_EQ(table.Count(), 4);
    EXPECT_EQ(&table.GetEntry(0), late.get()) << "in list order, not by the sections' numbers";
    EXPECT_EQ(&table.GetEntry(3), next.get());
    EXPECT_EQ(late->row, 42) << "an entry's own fields are not rewritten";
    // The empty section still takes a position: the first chapter fills 0 to 2, so position 3 is
    // the other chapter's section.
    EXPECT_EQ(&table.GetSectionAt(3), other->sections[0].get());

    first->SortSections();
    EXPECT_EQ(first->sections, (std::vector<ModeSectionRef>{firstSection, second, empty})) << "by index in the chapter, equal ones kept in order";
}

TEST_F(ModeStageTableTest, ARerollDrawsFromTheWholeRange)
{
    const auto table = Table(Row(0, 0, 3, 3) + Row(0, 0, 2, 5) + Row(0, 0, 1, 2147483647));
    // A range of one value must give that value from the ordinary random source too, so this runs
    // before the queued source is installed.
    for (int i = 0; i < 20; ++i)
    {
        table->GetEntry(0).RerollCount();
        EXPECT_EQ(table->GetEntry(0).enemyCount, 3);
    }
    ScopedRandomSource random;
    // The queued number is an offset from the minimum: 2 + 3 = 5.
    random.QueueInt(3);
    table->GetEntry(1).RerollCount();
    EXPECT_EQ(table->GetEntry(1).enemyCount, 5) << "the maximum is included";
    // 1 + 2147483646 is the largest 32-bit signed value. An exclusive upper bound of maximum + 1
    // would not fit in that type.
    random.QueueInt(2147483646);
    table->GetEntry(2).RerollCount();
    EXPECT_EQ(table->GetEntry(2).enemyCount, 2147483647) << "the largest count does not wrap";
}

TEST_F(ModeRunTest, SectionCountersRunDownAcrossTheirEntriesAndReloadForTheNextSection)
{
    // The first section needs 3 + 2 = 5 steps over two entries, the second section 4.
    ModeRun run(Table(Row(0, 0, 3, 3) + Row(0, 0, 2, 2) + Row(0, 1, 4, 4)));
    std::vector<ModeRunProgress> done;
    run.EntryCompleted += Delegate<void(ModeRunProgress)>::Lambda([&](ModeRunProgress p) { done.push_back(p); });
    // What a counter shows at each change: the section's 0 comes before its reload.
    std::vector<int> shown;
    run.CountChanged += Delegate<void()>::Lambda([&] { shown.push_back(run.sectionRemaining); });
    std::vector<int> seen = {run.sectionRemaining};
    run.Start();
    for (int i = 0; i < 5; ++i)
    {
        run.RegisterStep();
        seen.push_back(run.sectionRemaining);
        if (i == 2)
        {
            // Completing an entry moves the cursor on but does not start the next one. Steps count
            // again only after another Start.
            EXPECT_FALSE(run.running) << "the first entry completed";
            run.RegisterStep();
            EXPECT_EQ(run.sectionRemaining, 2) << "a defeat between entries is not counted";
            run.Start();
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{5, 4, 3, 2, 1, 4})) << "the last defeat completes the section, whose counters reload";
    // The reload to 4 raises no CountChanged, so a listener last sees 0 although the field already
    // holds the next section's count.
    EXPECT_EQ(shown, (std::vector<int>{4, 3, 2, 1, 0}));
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0], ModeRunProgress::Make(0, 0, 0, 0, 0, 0));
    // The first value grows with what the entry finished: 0 for the entry alone, 1 when it also
    // ends its section.
    EXPECT_EQ(done[1], ModeRunProgress::Make(1, 0, 1, 0, 0, 0));
    EXPECT_EQ(run.row, 2);
    EXPECT_EQ(run.entryTotal, 4);
}

TEST_F(ModeRunTest, TheLastEntryWrapsToANewCycleRedrawingEveryCount)
{
    // A fresh table uses the minimums, so the first entry takes one step and the second takes two.
    ModeRun run(Table(Row(0, 0, 1, 3) + Row(1, 0, 2, 6)));
    std::vector<ModeRunProgress> done;
    run.EntryCompleted += Delegate<void(ModeRunProgress)>::Lambda([&](ModeRunProgress p) { done.push_back(p); });
    run.Start();
    run.RegisterStep();
    EXPECT_EQ(done.back(), ModeRunProgress::Make(2, 0, 0, 0, 0, 0)) << "the chapter's only section";
    run.Start();
    // Only the wrap draws, one number per row in row order, so the queue is filled just before the
    // two steps that end the cycle.
    ScopedRandomSource random;
    random.QueueInt(2);   // row 0: 1 + 2
    random.QueueInt(4);   // row 1: 2 + 4
    run.RegisterStep();
    run.RegisterStep();
    EXPECT_EQ(done.back(), ModeRunProgress::Make(3, 1, 0, 0, 1, 0)) << "the completed entry's place, cycle 0, all three flags";
    EXPECT_EQ(run.cycle, 1);
    EXPECT_EQ(run.row, 0);
    EXPECT_EQ(run.get_Table().GetEntry(0).enemyCount, 3) << "the loaded count was the range's minimum";
    EXPECT_EQ(run.get_Table().GetEntry(1).enemyCount, 6);
    // Sections keep counting across cycles: cycle 1 times 2 sections, plus section 0, is 2.
    EXPECT_EQ(run.get_AbsoluteSection(), 2);
}

TEST_F(ModeRunTest, JumpsAndPositionsMoveTheCursorAndCompleteTheEntryUnderWay)
{
    ModeRun run(TenSections());
    std::vector<ModeRunProgress> done;
    run.EntryCompleted += Delegate<void(ModeRunProgress)>::Lambda([&](ModeRunProgress p) { done.push_back(p); });
    // With ten sections to a cycle, 23 splits into cycle 2 and section 3. No entry is running yet,
    // so the jump completes nothing.
    run.JumpToSection(23);
    EXPECT_EQ(run.cycle, 2);
    EXPECT_EQ(run.get_SectionNumber(), 3);
    EXPECT_EQ(run.get_EntryInSection(), 0);
    EXPECT_TRUE(done.empty());
    run.Start();
    run.RegisterStep();
    // The running entry has only one of its 3 steps done and is still reported as completed, with
    // the section number 23 it had before the move. The cursor is placed after that.
    run.SetPosition(0, 7);
    ASSERT_EQ(done.size(), 1u) << "the entry under way completes first";
    EXPECT_EQ(done[0].sectionNumber, 23);
    EXPECT_FALSE(run.running);
    EXPECT_EQ(run.row, 7);
    EXPECT_EQ(run.entryRemaining, 3) << "the counters reload for the new row";
    EXPECT_EQ(run.cycle, 0);

    ScriptLogCapture log;
    // Row 10 is one past the last, chapter 0 has sections 0 to 4 only, and a section number cannot
    // be negative. Each refused call leaves the cursor where it was.
    run.SetPosition(1, 10);
    run.JumpTo(0, 0, 5, 0);
    run.JumpToSection(-1);
    EXPECT_EQ(MessagesWith(log, "Mode run: no ").size(), 3u) << "each wrong place is a warning";
    EXPECT_EQ(run.row, 7);
    run.JumpTo(0, 1, 2, 0);
    EXPECT_EQ(run.row, 7) << "chapter 1, section 2 is row 7";
    // The first argument is the cycle, which the table's size does not limit.
    run.JumpTo(3, 0, 0, 0);
    EXPECT_EQ(run.row, 0);
    EXPECT_EQ(run.cycle, 3);
}

TEST_F(ModeRunTest, AFailedRunRaisesOnceAndStartsNothingUntilItIsReset)
{
    ModeRun run(Table(Row(0, 0, 2, 2)));
    int failed = 0, started = 0;
    run.Failed += Delegate<void()>::Lambda([&] { ++failed; });
    run.Started += Delegate<void()>::Lambda([&] { ++started; });
    // A run can fail before it was ever started, and the second call raises nothing because the
    // run has already failed.
    run.Fail();
    run.Fail();
    EXPECT_EQ(failed, 1);
    run.Start();
    run.RegisterStep();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(run.entryRemaining, 2);
    // Reset clears the failure, and the next Start is the first one to raise Started.
    run.Reset();
    run.Start();
    run.Start();
    EXPECT_EQ(started, 1) << "a running entry is not started again";
    run.Fail();
    run.RegisterStep();
    // A failed run ignores CompleteEntry as well, so the cursor stays on row 0 with both steps
    // left.
    run.CompleteEntry();
    EXPECT_EQ(run.entryRemaining, 2) << "nothing counts after a failure";
    EXPECT_EQ(run.row, 0);
}
} // namespace
} // namespace Game::test
