// The menus' texts that describe kinds, effects, stats and records, and the effect
// table they read.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Config/ConfigTables.h"
#include "Game/Config/EffectDefinitions.h"
#include "Game/Config/TextTable.h"
#include "Game/Events/CharacterPerks.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Statistics/LevelRecord.h"
#include "Game/Menus/MenuHelper.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/SavedTextTable.h"
#include "Game/Utilities/Localization/LocalizedText.h"

namespace Game::test
{
namespace
{
// The expected strings below are built from these tags, so a colour changed in the menus must be
// changed here too.
constexpr const char* kHi = "<color=#FDEDBA>";
constexpr const char* kUp = "<color=#9FFF71>";
constexpr const char* kEnd = "</color>";

// The effect table, the texts and the modifier definitions of one case, put back after it.
struct MenuHelperTexts : ::testing::Test
{
    // The current state is read before anything is replaced, because TearDown can put back no more
    // than what was copied here.
    void SetUp() override
    {
        EnsureGameTestWorld();
        // Holding the shared pointer keeps the earlier table alive while the case's own table
        // takes its place.
        m_SavedTable = ConfigTables::EffectDefinitions();
        for (const auto& [id, d] : ModifierDefinitions::All())
            m_SavedModifiers.emplace_back(id, d);
        // Each row is the description key, the flat flag, then factors B and C. The ids are chosen
        // by behaviour: 1 and 2 differ in the flat flag, 11 has two placeholders, 12 takes its
        // number from a factor, 13 has no placeholder.
        auto table = std::make_shared<EffectDefinitionTable>();
        table->Set(1, {"effect.damage", false, 0, 0});
        table->Set(2, {"effect.flat", true, 0, 0});
        table->Set(11, {"effect.cooldown", false, 3, 0.2f});
        table->Set(12, {"effect.factor", false, 0, 0.5f});
        table->Set(13, {"effect.plain", false, 0, 0});
        // The key of 14 is deliberately left out of the texts below, so that a case can reach the
        // fallback for an untranslated key.
        table->Set(14, {"effect.missing", false, 0, 0});
        ConfigTables::EffectDefinitions() = table;
        // Kinds 7 and 9 to 13 get names of their own. Kind 8 gets none, so that a gap inside the
        // range is tested as well as ids outside it.
        auto texts = std::make_shared<LocalizedTextTable::Texts>();
        for (auto [key, text] : std::vector<std::pair<const char*, const char*>>{
                 {"effect.damage", "Deals {P} more"}, {"effect.flat", "Adds {P} flat"}, {"effect.cooldown", "For {D}: {P}"}, {"effect.factor", "Keeps {F}"},
                 {"effect.plain", "No number here"}, {"time.seconds", "s"}, {"kind.name.default", "Bonus"}, {"kind.name.7", "Armour"},
                 {"kind.name.9", "Coins"}, {"kind.name.10", "Experience"}, {"kind.name.11", "Cooldown"}, {"kind.name.12", "Range"}, {"kind.name.13", "Splash"}})
            texts->Add(key, text);
        for (int i = 1; i <= 10; ++i)
            texts->Add("record.label." + std::to_string(i), "L" + std::to_string(i));
        // Even placeholders take the labels and odd ones the values, so a swapped or shifted
        // argument shows up in the finished string.
        texts->Add("record.key", "{0}={1};{2}={3};{4}={5};{6}={7};{8}={9};{10}={11};{12}={13};{14}={15};{16}={17};{18}={19}");
        LocalizedText::SetTable(LocalizedTextTable(texts, false));
    }
    // The effect table and the modifiers are put back here; the texts are left to m_Texts.
    void TearDown() override
    {
        ConfigTables::EffectDefinitions() = m_SavedTable;
        // Clearing comes first because a case may have set an id that was not there before, such
        // as 118. Setting the saved ones again would overwrite shared ids but leave that one
        // behind.
        ModifierDefinitions::Clear();
        for (const auto& [id, d] : m_SavedModifiers)
            ModifierDefinitions::Set(id, d);
    }
    SavedTextTable m_Texts;
    std::shared_ptr<IEffectDefinitionTable> m_SavedTable;
    std::vector<std::pair<int32_t, ModifierDefinition>> m_SavedModifiers;
};

class FixedBonuses final : public IModifierSource
{
public:
    // Kind 9 is the one kind with a bonus, which lets the cases tell "has a bonus" from "a
    // character was given".
    int32_t GetTotalBonus(int32_t id) override { return id == 9 ? 2 : 0; }
    void CollectModifiers(int32_t, std::vector<ModifierRecord>&) override {}
    float GetModifier(int32_t) override { return 0; }
};

// Stat 1 over the equipment is 100; every modified stat is 150 more than its base
// unless the increase is set; the summary holds 30 and 50 over `count`.
class FixedStats final : public IStatDescriptionFacts
{
public:
    // Cases overwrite this to test the limits at which an increase is shown.
    double increase = 150;
    int32_t count = 4;
    double GetEquipmentStatTotal() override { return 100; }
    double GetModifiedStat(int32_t, double base) override { return base + increase; }
    // The two sums come back through the references and the count as the result. With the default
    // count the mean is (30 + 50) / 4 = 20.
    int32_t GetSummary(double& first, double& second) override
    {
        first = 30;
        second = 50;
        return count;
    }
    float GetPrototypeFactor() override { return 1.25f; }
};
} // namespace

// A plain test without the fixture: the table is a local object built from text, so the shared
// effect table is not replaced.
TEST(EffectDefinitionTable, KeepsTheGoodRowsAndLogsEachBadOneByLineAndCell)
{
    EnsureGameTestWorld();
    // The capture must exist before the table is built, since the bad rows are reported during
    // construction.
    ScriptLogCapture log;
    const std::string text = "# effect\tkey\tflat\tb\tc\n"
                             "Damage\teffect.damage\tfalse\t0\t0\n"
                             "5\teffect.speed\ttrue\t1.5\t0.25\n"
                             "Unknown\teffect.x\tfalse\t0\t0\n"
                             "None\teffect.x\tfalse\t0\t0\n"
                             "99\teffect.x\tfalse\t0\t0\n"
                             "Health\teffect.h\tfalse\tnan\t0\n"
                             "Health\teffect.h\tfalse\t0\tinf\n"
                             "Health\teffect.h\tfalse\t1e39\t0\n"
                             "Health\t\tfalse\t0\t0\n"
                             "Health\teffect.h\tmaybe\t0\t0\n"
                             "Damage\teffect.again\tfalse\t0\t0\n"
                             "Leech\teffect.leech\t\t\t\n";
    const EffectDefinitionTable table(TextTable::FromText(text, "Config/Effects"));
    // The three rows kept are the first Damage row, the one numbered 5 and Leech.
    EXPECT_EQ(table.Count(), 3);
    // An assertion that stops the test, because the next lines dereference the result.
    ASSERT_NE(table.Find(5), nullptr);
    EXPECT_EQ(table.Find(5)->DescriptionKey, "effect.speed");
    EXPECT_TRUE(table.Find(5)->FlatValue);
    EXPECT_FLOAT_EQ(table.Find(5)->FactorB, 1.5f);
    EXPECT_FLOAT_EQ(table.Find(5)->FactorC, 0.25f);
    // This is the Leech row: empty cells read as false and 0 and log nothing.
    ASSERT_NE(table.Find(6), nullptr);
    EXPECT_FALSE(table.Find(6)->FlatValue);
    EXPECT_EQ(table.Find(6)->FactorB, 0.0f);
    EXPECT_EQ(table.Find(1)->DescriptionKey, "effect.damage") << "the first row of an effect stays";
    EXPECT_EQ(table.Find(2), nullptr);
    EXPECT_EQ(table.Find(0), nullptr);
    // Each rejected row yields one message, listed in the order of the rows. A new bad row in the
    // text shifts the line numbers of those after it.
    EXPECT_TRUE(log.ExpectMessages({
        "Config/Effects: line 4, cell 1: 'Unknown' is no effect (a member of Game.PerkType other than None)",
        "Config/Effects: line 5, cell 1: 'None' is no effect (a member of Game.PerkType other than None)",
        "Config/Effects: line 6, cell 1: '99' is no effect (a member of Game.PerkType other than None)",
        "Config/Effects: line 7, cell 4: 'nan' is not a finite number",
        "Config/Effects: line 8, cell 5: 'inf' is not a finite number",
        "Config/Effects: line 9, cell 4: '1e39' is not a finite number",
        "Config/Effects: line 10, cell 2: the effect Health has no description key",
        "Config/Effects: line 11, cell 3: 'maybe' is not true or false",
        "Config/Effects: line 12, cell 1: the effect Damage has a definition above already",
    }));
}

TEST_F(MenuHelperTexts, KindNamesAndActiveKinds)
{
    // Kinds 8, 0, -1 and 14 have no text of their own and take the default name.
    for (auto [kind, name] : std::vector<std::pair<int32_t, std::string>>{
             {7, "Armour"}, {8, "Bonus"}, {9, "Coins"}, {10, "Experience"}, {11, "Cooldown"}, {12, "Range"}, {13, "Splash"}, {0, "Bonus"}, {-1, "Bonus"}, {14, "Bonus"}})
        EXPECT_EQ(MenuHelper::GetKindName(kind), name) << kind;
    FixedBonuses character;
    struct Case
    {
        int32_t kind;
        IModifierSource* character;
        int32_t selected;
        bool active;
    };
    // A selected kind decides alone: 7 is active with no character, and 9 is inactive under
    // selection 7 although its bonus is 2. With selection 0 the character's bonus decides, and a
    // null character counts as having none.
    for (const Case& c : std::vector<Case>{{9, &character, 9, true},
                                           {7, nullptr, 7, true},
                                           {9, &character, 7, false},   // another kind selected
                                           {9, &character, 0, true},    // none selected: the bonus counts
                                           {7, &character, 0, false},   // no bonus of it
                                           {9, nullptr, 0, false}})     // none selected and no character
        EXPECT_EQ(MenuHelper::IsKindActive(c.kind, c.character, c.selected), c.active) << c.kind << " " << c.selected;
}

TEST_F(MenuHelperTexts, EffectDescriptionsFillTheFirstPlaceholderByTheDefinition)
{
    ScriptLogCapture log;
    struct Case
    {
        int32_t id;
        bool colorize;
        float a, b, c, d;
        std::string text;
    };
    const std::string hi = kHi, end = kEnd;
    // An ordinary effect shows whole percents, so 0.1 + 0.05 gives 15%, while the flat effect 2
    // keeps a decimal and 0.125 gives 12.5%. One placeholder is filled per text, hence the {D}
    // left standing for 11. Without a placeholder, colorize adds no tags. An effect without a
    // definition gives an empty text and a log message.
    for (const Case& c : std::vector<Case>{
             {1, false, 0.15f, 0, 0, 0, "Deals 15% more"},
             {1, true, 0.15f, 0, 0, 0, "Deals " + hi + "15%" + end + " more"},
             {1, false, 0.1f, 0, 0, 0.05f, "Deals 15% more"},     // d adds to the value
             {1, false, 0, 0, 0, 0, "Deals 0% more"},
             {1, false, -0.25f, 0, 0, 0, "Deals -25% more"},
             {2, false, 0.125f, 0, 0, 0, "Adds 12.5% flat"},      // flat: one decimal
             {11, false, 0.2f, 3, 0, 0, "For {D}: 20%"},          // the percentage is looked for first
             {12, false, 0, 0, 0.5f, 0, "Keeps 50%"},
             {13, true, 1, 2, 3, 4, "No number here"},
             {14, false, 0.5f, 0, 0, 0, "effect.missing"},        // a key the language lacks shows as itself
             {42, false, 0.5f, 0, 0, 0, ""}})
        EXPECT_EQ(MenuHelper::FormatEffectDescription(c.id, c.colorize, c.a, c.b, c.c, c.d), c.text) << c.id << " " << c.a;
    EXPECT_TRUE(log.ExpectMessages({"Effect description: the effect 42 has no definition"}));
}

TEST_F(MenuHelperTexts, EffectEntriesAndProgressionsFillTheirOnePlaceholder)
{
    ModifierDefinition growing;
    growing.PerLevel = 0.01f;
    // This growth belongs to id 1, the same id as the damage effect, and adds one percentage point
    // per level.
    ModifierDefinitions::Set(1, growing);
    const std::string hi = kHi, up = kUp, end = kEnd;
    struct EntryCase
    {
        IdValuePair entry;
        bool colorize;
        float extra;
        std::string text;
    };
    // Entries show one decimal where descriptions show whole percents, and the extra is added to
    // the value: 0.15 + 0.05 gives 20.0%. For 11 the search order is the reverse of the
    // description's, so {D} is filled and {P} stays.
    for (const EntryCase& c : std::vector<EntryCase>{
             {{1, 0.15f}, false, 0, "Deals 15.0% more"},
             {{1, 0.15f}, true, 0.05f, "Deals " + hi + "20.0%" + end + " more"},
             {{11, 0.2f}, false, 1, "For 4.0 s: {P}"},   // the pattern finds the duration first
             {{13, 1}, true, 0, "No number here"},
             {{42, 1}, true, 0, ""}})
        EXPECT_EQ(MenuHelper::FormatEffectEntry(c.entry, c.colorize, c.extra), c.text) << c.entry.id;
    struct StepCase
    {
        int32_t count;
        IdValuePair entry;
        std::string text;
    };
    // The first number is the value at level 1 and the second the value at level count: for 3 that
    // is 0.15 + 0.01 = 16.0% and 0.15 + 3 * 0.01 = 18.0%. Counts 0 and 1 show a single number.
    // Colours are always on, with the plus sign outside the tags. Unlike an entry, a text without
    // a placeholder gives an empty result.
    for (const StepCase& c : std::vector<StepCase>{
             {0, {1, 0.15f}, "Deals " + hi + "15.0%" + end + " more"},   // level 0 adds nothing
             {1, {1, 0.15f}, "Deals " + hi + "16.0%" + end + " more"},
             {2, {1, 0.15f}, "Deals " + hi + "16.0%" + end + "+" + up + "17.0%" + end + " more"},
             {3, {1, 0.15f}, "Deals " + hi + "16.0%" + end + "+" + up + "18.0%" + end + " more"},
             {3, {12, 0.1f}, "Keeps " + hi + "50%" + end + "+" + up + "50%" + end},   // no growth: both steps alike
             {2, {13, 1}, ""},                                                      // no placeholder: empty
             {2, {42, 1}, ""}})
        EXPECT_EQ(MenuHelper::FormatEffectProgression(c.count, c.entry), c.text) << c.count << " " << c.entry.id;
}

TEST_F(MenuHelperTexts, StatDescriptionsByKindCodeAndIncrease)
{
    // The factors differ from one another so that a case picking the wrong one shows a wrong
    // number. Most multiply the equipment total of 100.
    StatTuning tuning;
    tuning.Kind1Factor = 2;
    tuning.CombatFactor = 3;
    tuning.Combat108Factor = 5;
    tuning.CombatWhole = 4;
    tuning.Combat106Whole = 6;
    tuning.Combat108Whole = 11;
    tuning.Kind11Factor = 0.5f;
    tuning.Kind13Factor = 0.25f;
    tuning.Kind14Factor = 7;
    ModifierDefinition setting;
    // The fraction is there to show truncation: 9.75 becomes 9, where rounding would give 10.
    setting.MinValue = 9.75f;
    setting.MaxValue = -1;   // no override: the default counts
    ModifierDefinitions::Set(118, setting);
    const std::string hi = kHi, up = kUp, end = kEnd;
    const std::string text = "{S} | {W} | {X}";
    struct Case
    {
        int32_t kind, code;
        bool showIncrease, colorize;
        double increase;
        std::string shown;
    };
    // Kind 1 is 100 * 2 = 200, and the increase is what the modified stat adds to that. Kind 2
    // uses factor 3, but code 108 uses 5, giving 500. An increase of exactly 1 is still shown. The
    // plus sign sits inside the colour tag here, and zeros are coloured too. Kind 3 has no rule
    // and leaves zeros.
    for (const Case& c : std::vector<Case>{
             {1, 0, true, false, 150, "200+150 | 0 | 0.00"},
             {1, 0, true, true, 150, hi + "200" + end + up + "+150" + end + " | " + hi + "0" + end + " | " + hi + "0.00" + end},
             {1, 0, false, false, 150, "350 | 0 | 0.00"},     // the increase folded in
             {1, 0, false, true, 150, hi + "350" + end + " | " + hi + "0" + end + " | " + hi + "0.00" + end},
             {1, 0, true, false, 0.5, "200 | 0 | 0.00"},      // an increase below 1 is not shown
             {1, 0, true, false, -40, "200 | 0 | 0.00"},      // nor a decrease
             {2, 0, true, false, 0, "300 | 4 | 0.00"},
             {2, 106, true, false, 0, "300 | 6 | 0.00"},
             {2, 108, true, false, 1, "500+1 | 11 | 0.00"},
             {10, 0, true, false, 150, "20 | 4 | 0.00"},       // (30 + 50) / 4, never an increase
             {11, 0, true, false, 0, "50 | 0 | 0.00"},
             {13, 0, true, false, 0, "25 | 0 | 0.00"},
             {13, 118, true, false, 0, "25 | 9 | 0.00"},       // the setting truncated
             {14, 0, true, false, 0, "700 | 0 | 1.25"},
             {3, 0, true, false, 150, "0 | 0 | 0.00"}})
    {
        FixedStats character;
        character.increase = c.increase;
        EXPECT_EQ(MenuHelper::FormatStatDescription(text, character, c.kind, c.code, c.showIncrease, c.colorize, tuning), c.shown) << c.kind << " " << c.code;
    }
    // The tuning is unchanged, yet {W} falls from 4 to 0, so for kind 10 it is the summary's count
    // and not CombatWhole. A count of 0 must not reach the division.
    FixedStats empty;
    empty.count = 0;
    EXPECT_EQ(MenuHelper::FormatStatDescription(text, empty, 10, 0, true, false, tuning), "0 | 0 | 0.00") << "an empty summary has no mean";
}

TEST_F(MenuHelperTexts, RecordSummariesFillTwentyPlaceholdersAndShowUnknownIdsAsNone)
{
    ScriptLogCapture log;
    RecordSummary record;
    record.Amounts[0] = 12;
    record.Amounts[1] = 1500;
    record.Amounts[2] = 0;
    record.Amounts[3] = 2.5e6;
    record.Amounts[4] = -3;
    record.Counts[0] = 7;
    record.Counts[1] = 0;
    // Id 0 means none and is not logged, while 999 is looked up and not found. Both show as a
    // dash, so the log is what tells them apart.
    record.TuningIds[0] = 0;
    record.TuningIds[1] = 999;   // no such entry
    record.CatalogueId = 0;
    // In display order, which mixes amounts, counts and ids: the three dashes are the ids, and the
    // two zeros are Amounts[2] and Counts[1]. Thousands and millions are shortened to two
    // decimals, 1500 to 1.50K; -3 stays as it is.
    const std::vector<std::string> values = {"12", "7", "1.50K", "-", "-", "0", "-", "0", "2.50M", "-3"};
    std::string want;
    // Builds L1=12;L2=7 and so on, with label and value each in their own colour tags and no
    // separator before the first pair.
    for (int i = 0; i < 10; ++i)
        want += (i ? ";" : "") + std::string(kHi) + "L" + std::to_string(i + 1) + kEnd + "=" + kHi + values[static_cast<size_t>(i)] + kEnd;
    EXPECT_EQ(MenuHelper::FormatRecordSummary("record.key", record), want);
    EXPECT_TRUE(log.ExpectMessages({"Record summary: the tuning table has no entry 999; shown as none"}));

    // The values differ from one another so that two fields swapped in the conversion are noticed.
    LevelRecord level;
    level.DefeatCount = 3;
    level.DamageTotal = 40;
    level.CurrencyKind1Gained = 5;
    level.BestScore = 6;
    level.BestFlaggedDamage = 8;
    level.HighestFloor = 2;
    level.CompletedCount = 1;
    const RecordSummary from = RecordSummary::From(level);
    EXPECT_EQ(std::vector<double>(from.Amounts, from.Amounts + 5), (std::vector<double>{3, 40, 5, 6, 8}));
    EXPECT_EQ(from.Counts[0], 2);
    EXPECT_EQ(from.Counts[1], 1);
    // The bitwise or is 0 only when all three ids are 0, so one check covers them.
    EXPECT_EQ(from.TuningIds[0] | from.TuningIds[1] | from.CatalogueId, 0);
}
} // namespace Game::test
