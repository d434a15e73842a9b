// The stat descriptors read the progress records through stand-in facts: the
// player's plus the active character's, or one record; availability by state
// value, unlock and owned runestones; progress bounds and the phrasing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Config/MilestoneTable.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/StatDescriptors.h"
#include "Game/Config/TextTable.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// Keeps the player's, the hero's and the run's records apart, so a value shows which of them a
// descriptor read. The getters return pointers to these members, so a test may pass one of them as
// the single record to read.
struct StatFactsStandIn final : IStatFacts
{
    ProgressRecord own, hero, run;
    bool hasHero = true;
    int32_t stateA = 0, stateB = 0;
    std::vector<int32_t> unlocks;
    std::vector<std::string> runes;
    ProgressRecord* GetPlayerRecord(Player&) override { return &own; }
    // Null stands for a player without an active character.
    ProgressRecord* GetActiveCharacterRecord(Player&) override { return hasHero ? &hero : nullptr; }
    ProgressRecord* GetActiveRunRecord() override { return &run; }
    int32_t GetActiveCharacterStateA(Player&) override { return stateA; }
    int32_t GetActiveCharacterStateB(Player&) override { return stateB; }
    bool HasUnlockId(Player&, int32_t id) override
    {
        for (int32_t u : unlocks)
            if (u == id)
                return true;
        return false;
    }
    std::vector<std::string> GetOwnedRunestones(Player&) override { return runes; }
};

// A perk row with its type, category and mark (cells 0, 26, 27 of 44).
std::string PerkLine(const std::string& type, const std::string& category, bool marked)
{
    // Cells that are not set stay empty, but all 44 are written so that each value keeps its
    // column.
    std::vector<std::string> cells(44);
    cells[0] = type;
    cells[1] = "1";
    cells[2] = "1";
    cells[26] = category;
    cells[27] = marked ? "true" : "false";
    std::string line;
    // The tab goes before each cell but the first, giving 43 tabs for 44 cells with the empty ones
    // at the end kept.
    for (size_t i = 0; i < cells.size(); ++i)
        line += (i ? "\t" : "") + cells[i];
    return line + "\n";
}

// Descriptors reach their data through static seams and catalogues. The fixture installs the facts
// for each test and afterwards empties every static that a test here may have filled, including
// the perk and runestone tables.
struct StatDescriptors : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        facts = std::make_shared<StatFactsStandIn>();
        GameplaySeams::StatFacts() = facts;
    }
    void TearDown() override
    {
        GameplaySeams::StatFacts() = nullptr;
        // The settings object has to be destroyed while the static still refers to it. Clearing
        // the reference first would leave nothing to destroy it by.
        if (PerkCatalog::Settings())
            OrvanEngine::Object::DestroyImmediate(PerkCatalog::Settings());
        PerkCatalog::Settings() = nullptr;
        PerkCatalog::SetDefinitions(nullptr);
        RunestoneCatalog::SetDefinitions(nullptr);
        GameWorld::TearDown();
    }
    std::shared_ptr<StatFactsStandIn> facts;
    int playerStandIn = 0;
    Player& player = *reinterpret_cast<Player*>(&playerStandIn);
};
} // namespace

TEST_F(StatDescriptors, TheTableHoldsEighteenDescriptorsSharingTwoMilestoneKeys)
{
    const auto& table = StatDescriptorTable::DescriptorsByKey();
    // The entries are read by index below, so a wrong count ends the test here.
    ASSERT_EQ(table.Count(), 18);
    EXPECT_EQ(table.EntryAt(0).first, MilestoneTable::kKillsKey);
    EXPECT_EQ(table.EntryAt(1).first, MilestoneTable::kFloorsKey);
    EXPECT_TRUE(MilestoneTable::EntriesByKey().ContainsKey(table.EntryAt(0).first));
    EXPECT_TRUE(MilestoneTable::EntriesByKey().ContainsKey(table.EntryAt(1).first));
    // Groups are listed in table order, so a descriptor that is added or moved needs its number at
    // the same position here.
    const int32_t groups[18] = {1, 1, 1, 1, 3, 3, 3, 2, 2, 2, 3, 3, 3, 3, 3, 3, 2, 2};
    for (int32_t i = 0; i < 18; ++i)
    {
        const StatDescriptor& d = *table.EntryAt(i).second;
        EXPECT_EQ(d.Group, groups[i]) << i;
        EXPECT_EQ(d.Icon.Sheet(), SpriteRef::kMainSheet);
        EXPECT_NE(d.Icon, d.SmallIcon);
        EXPECT_NE(d.DescriptionKey, d.TitleKey);
    }
    // An empty or unknown key gives null instead of an exception, so callers have to test the
    // result.
    EXPECT_EQ(StatDescriptorTable::Find(""), nullptr);
    EXPECT_EQ(StatDescriptorTable::Find("stat.nothing"), nullptr);
    // The addresses match: Find hands out the table's own instance, which the table goes on
    // owning.
    EXPECT_EQ(StatDescriptorTable::Find(MilestoneTable::kKillsKey), table.EntryAt(0).second.get()) << "one shared instance";
    EXPECT_EQ(StatDescriptorTable::SlotLimit, 3);
    EXPECT_NE(StatDescriptorTable::DefaultIcon(), StatDescriptorTable::DefaultSmallIcon());
}

TEST_F(StatDescriptors, ValuesAddThePlayersAndTheHerosRecordOrReadOneRecord)
{
    // The largest 32-bit integer plus 1 would wrap to a negative number if the two counters were
    // added as integers. The sum has to be formed in a wider type to give 2,147,483,648.
    facts->own.Counter1 = 2147483647;
    facts->hero.Counter1 = 1;
    StatDescriptor& kills = *StatDescriptorTable::Find(MilestoneTable::kKillsKey);
    EXPECT_EQ(kills.GetValue(player, nullptr), 2147483648.0) << "integers add without wrapping";
    // Passing a record switches the adding off: that record's 1 is the whole answer.
    EXPECT_EQ(kills.GetValue(player, &facts->hero), 1.0);
    facts->own.Total1 = 0.5;
    facts->hero.Total1 = 0.25;
    EXPECT_EQ(StatDescriptorTable::Find("stat.coins")->GetValue(player, nullptr), 0.75);

    // Named counts by the unlock id's member name; a name absent counts 0.
    facts->own.CountsByName["Blade"] = 4;
    // The hero has a count under another name, so the blade total is 4 + 0 and shows that names
    // are not mixed.
    facts->hero.CountsByName["Bow"] = 9;
    EXPECT_EQ(StatDescriptorTable::Find("stat.named.blade")->GetValue(player, nullptr), 4.0);
    EXPECT_EQ(StatDescriptorTable::Find("stat.named.eleven")->GetValue(player, nullptr), 0.0);
    // Named amounts: a record passed in stands for the active run's.
    facts->run.AmountsByName["Blade"] = 7.5;
    facts->own.AmountsByName["Blade"] = 1;
    StatDescriptor& amount = *StatDescriptorTable::Find("stat.amount.blade");
    // The hero's record has no blade amount, yet the result is 7.5. The argument merely selects
    // the single-record reading, and the number comes from the active run.
    EXPECT_EQ(amount.GetValue(player, &facts->hero), 7.5);
    EXPECT_EQ(amount.GetValue(player, nullptr), 1.0);
    EXPECT_FALSE(amount.IsAvailable(player));
    // Unlock id 1 is what makes this descriptor available; the amounts already recorded did not.
    facts->unlocks = {1};
    EXPECT_TRUE(amount.IsAvailable(player));

    // Index ranges sum from the start index to the end (8), both included.
    for (int32_t index : {4, 5, 8, 9})
        facts->own.CountsByIndex[index] = index;
    // The range starts at 5, so 5 + 8 = 13, while the entries at 4 and 9 on either side stay out.
    EXPECT_EQ(StatDescriptorTable::Find("stat.deep.floors")->GetValue(player, nullptr), 13.0);
    EXPECT_EQ(MakeStatDescriptor(StatDescriptorKind::IndexRange, 9)->GetValue(player, nullptr), 0.0) << "start beyond the end";

    // Without a record argument the hero's record is required, and its absence raises an exception
    // instead of counting as 0.
    facts->hasHero = false;
    EXPECT_THROW(kills.GetValue(player, nullptr), OrvanEngine::NullReferenceException);
    EXPECT_EQ(kills.GetValue(player, &facts->own), 2147483647.0) << "one record needs no hero";
}

TEST_F(StatDescriptors, ProgressReportsTheCurrentValueAndClampsTheShare)
{
    // The hero's counter stays 0, so the value in each case below is 30.
    facts->own.Counter2 = 30;
    StatDescriptor& floors = *StatDescriptorTable::Find(MilestoneTable::kFloorsKey);
    struct Case
    {
        double start, target, current;
        float share;
    };
    // The current value is 30 less the start, and the share is that over the target, not over the
    // distance from start to target: 30 - 10 = 20, and 20 / 40 = 0.5. A target of 0 gives a share
    // of 0. Otherwise the share is held between 0 and 1: -20 / 10 becomes 0 and 30 / 10 becomes 1,
    // while the current value is still reported as -20 or 30.
    for (const Case& c : {Case{10, 40, 20, 0.5f}, Case{10, 0, 20, 0.0f}, Case{50, 10, -20, 0.0f}, Case{0, 10, 30, 1.0f}})
    {
        double current = 0;
        EXPECT_EQ(floors.GetProgress(player, current, c.start, c.target), c.share) << c.start << " " << c.target;
        EXPECT_EQ(current, c.current);
    }
    StatDescriptorSeam seam;
    double current = 0;
    // Starts outside the valid range of 0 to 1, so the final 0.5 must have been written by the
    // seam: 30 / 60.
    float share = -1;
    EXPECT_FALSE(seam.TryGetProgress("stat.nothing", &player, current, 0, 1, share));
    EXPECT_TRUE(seam.TryGetProgress(MilestoneTable::kFloorsKey, &player, current, 0, 60, share));
    EXPECT_EQ(share, 0.5f);
}

TEST_F(StatDescriptors, AvailabilityFollowsStateValuesAndTheOwnedRunestonesPerks)
{
    EXPECT_FALSE(StatDescriptorTable::Find("stat.bosses")->IsAvailable(player));
    facts->stateA = 1;
    EXPECT_TRUE(StatDescriptorTable::Find("stat.bosses")->IsAvailable(player));
    // State A is already 1 here, so this shows that the revives descriptor depends on state B
    // instead.
    EXPECT_FALSE(StatDescriptorTable::Find("stat.revives")->IsAvailable(player));
    facts->stateB = 2;
    EXPECT_TRUE(StatDescriptorTable::Find("stat.revives")->IsAvailable(player));

    // Damage is an unmarked Offence perk and Health a marked Utility perk, so each of the two
    // conditions below is met by exactly one of them.
    PerkCatalog::SetDefinitions(std::make_shared<PerkTable>(
        TextTable::FromText(PerkLine("Damage", "Offence", false) + PerkLine("Health", "Utility", true), "Config/Perks")));
    // The first category the perk settings name is the damage perk's.
    PerkCatalog::Settings() = OrvanEngine::ScriptableObject::CreateInstance<ConfigPerksData>();
    ASSERT_TRUE(PerkCatalog::Settings());
    // The settings name a category by text, and it has to match the word in the damage perk's row
    // for the first descriptor to find that perk.
    PerkCatalog::Settings()->FirstCategory->category = OrvanEngine::String::New("Offence");
    // Ember carries the Damage perk and Glyph the Health perk. Availability is worked out from
    // runestone to perk and from perk to category or mark, so both tables must be in place first.
    RunestoneCatalog::SetDefinitions(std::make_shared<RunestoneTable>(
        TextTable::FromText("Ember\tBlade\t1\t1\t\t\tDamage\ttrue\nGlyph\tBlade\t2\t1\t\t\tHealth\ttrue\n", "Config/Runestones")));
    StatDescriptor& first = *StatDescriptorTable::Find("stat.kind.first");
    StatDescriptor& marked = *StatDescriptorTable::Find("stat.kind.marked");
    EXPECT_FALSE(first.IsAvailable(player)) << "no runestones owned";
    facts->runes = {"Glyph"};
    EXPECT_FALSE(first.IsAvailable(player));
    EXPECT_TRUE(marked.IsAvailable(player));
    // Glyph still comes first in the list, so finding Ember's perk shows that the search goes on
    // past a runestone that does not match.
    facts->runes = {"Glyph", "Ember"};
    EXPECT_TRUE(first.IsAvailable(player));
    EXPECT_FALSE(MakeStatDescriptor(StatDescriptorKind::KindCount, 2)->IsAvailable(player)) << "no perk of the second category (Fortune) owned";
    std::shared_ptr<StatDescriptor> fourth = MakeStatDescriptor(StatDescriptorKind::KindCount, 4);
    EXPECT_FALSE(fourth->IsAvailable(player));
    // The marked descriptor reads the count at index 2. Kind 4 stays at 0 beside it, so it does
    // not pick up another kind's count.
    facts->own.KindCounts[2] = 5;
    EXPECT_EQ(fourth->GetValue(player, nullptr), 0.0);
    EXPECT_EQ(marked.GetValue(player, nullptr), 5.0);
    // An owned runestone missing from the table raises an exception; it is not passed over as one
    // without perks.
    facts->runes = {"Unknown"};
    EXPECT_THROW(first.IsAvailable(player), OrvanEngine::NullReferenceException);
}

TEST_F(StatDescriptors, DescriptionsFillTheValueAndTheRangesStartIndex)
{
    StatDescriptor& kills = *StatDescriptorTable::Find(MilestoneTable::kKillsKey);
    // Each {value} in the text is replaced, not just the first, and the number is rounded to a
    // whole one with commas between thousands.
    EXPECT_EQ(kills.GetDescription(false, std::string("Slay {value} foes, {value}!"), 1234567.4), "Slay 1,234,567 foes, 1,234,567!");
    // With the flag set, the colour tag is put around the inserted number.
    EXPECT_EQ(kills.GetDescription(true, std::string("{value}"), 12), "<color=#FDEDBA>12</color>");
    // The 5 is the descriptor's own start index, while the 3 is the value handed in.
    EXPECT_EQ(StatDescriptorTable::Find("stat.deep.floors")->GetDescription(false, std::string("{value} below {start}"), 3), "3 below 5");
    // The minus sign is not counted as a digit when the commas are placed.
    EXPECT_EQ(StatDescriptor::FormatValue(-1000), "-1,000");
    EXPECT_EQ(StatDescriptor::FormatValue(999), "999");
}
} // namespace Game::test
