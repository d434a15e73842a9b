// The perk and runestone catalogues: setting values, rolls that give up after
// their attempts, pools, the runestones' names and unlocks copied into their
// perks, and the group queries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Base/GameRandom.h"
#include "Game/Config/ConfigValidation.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// A perk row: type, min, max, then the cells up to the pools (empty), pools 1 to 3, 19, 20.
std::string PerkRow(const std::string& type, const std::string& min, const std::string& max, const std::string& requirement,
                    const std::string& unlock, const std::string& pools)
{
    // Cells that are not set below stay empty strings, and they still have to be written because
    // the table finds its values by column position.
    std::vector<std::string> cells(44);
    cells[0] = type;
    cells[1] = min;
    cells[2] = max;
    cells[11] = requirement;
    cells[18] = unlock;
    cells[21] = "perk." + type;
    cells[22] = "perk." + type + ".two";
    // The flags fill cells 37 to 41 in the order pools 1, 2, 3, 19, 20. For example "10010" puts a
    // perk into pools 1 and 19. The row has room for seven flags at most.
    for (size_t i = 0; i < pools.size(); ++i)
        cells[37 + i] = pools[i] == '1' ? "true" : "false";
    std::string line;
    // A tab goes before every cell but the first, so empty cells keep their columns. The line
    // break at the end lets rows be joined by simple addition.
    for (size_t i = 0; i < cells.size(); ++i)
        line += (i ? "\t" : "") + cells[i];
    return line + "\n";
}

// Answers the three questions a roll asks from lists the test fills, and ignores the item and the
// player passed in. With empty lists the item has no perks and the player no unlocks and meets no
// requirement.
struct RollFactsStandIn final : IPerkRollFacts
{
    std::vector<PerkType> carried;
    std::vector<UnlockId> unlocks;
    std::vector<PerkRequirement> requirements;
    int asked = 0;
    bool ItemHasPerk(const EquipmentItem&, PerkType type) override
    {
        // Counted before the search, so refused and accepted perks both count. The test of the
        // attempt limit reads the number of tries from it.
        ++asked;
        for (PerkType t : carried)
            if (t == type)
                return true;
        return false;
    }
    bool HasUnlockId(Player&, UnlockId unlock) override
    {
        for (UnlockId u : unlocks)
            if (u == unlock)
                return true;
        return false;
    }
    bool HasRequirement(Player&, PerkRequirement requirement) override
    {
        for (PerkRequirement r : requirements)
            if (r == requirement)
                return true;
        return false;
    }
};

// Four perks are chosen so that each differs in one respect: Damage has no maximum, Health a
// maximum of 0, Leech a requirement and Cooldown an unlock. The catalogues keep their tables,
// settings and roll facts in static state, so TearDown must clear all of it.
struct Perks : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        // The row order matters: pools list their perks in table order, and the tests choose a
        // perk by its position. In pool 1 Damage is 0, Health 1, Leech 2 and Cooldown 3.
        const TextTable perks = TextTable::FromText(PerkRow("Damage", "3", "-1", "", "", "11000") + PerkRow("Health", "2", "0", "", "", "10001") +
                                                        PerkRow("Leech", "0.1", "0.5", "Melee", "", "10010") +
                                                        PerkRow("Cooldown", "1", "2", "", "Runes", "10000"),
                                                    "Config/Perks");
        PerkCatalog::SetDefinitions(std::make_shared<PerkTable>(perks));
        // The fixture keeps its own pointer to the object it hands to the catalogue, so a test can
        // change the lists between two rolls.
        facts = std::make_shared<RollFactsStandIn>();
        PerkCatalog::RollFacts() = facts;
    }
    void TearDown() override
    {
        // Most tests make no settings, so either reference may be null. The objects are destroyed
        // before the catalogues' references are cleared, because afterwards nothing here would
        // lead to them. The two types differ, hence the common base in the list.
        for (OrvanEngine::Ref<OrvanEngine::Object> settings :
             {OrvanEngine::Ref<OrvanEngine::Object>(PerkCatalog::Settings().Get()), OrvanEngine::Ref<OrvanEngine::Object>(RunestoneCatalog::Settings().Get())})
            if (settings)
                OrvanEngine::Object::DestroyImmediate(settings);
        PerkCatalog::Settings() = nullptr;
        RunestoneCatalog::Settings() = nullptr;
        PerkCatalog::RollFacts() = nullptr;
        PerkCatalog::SetDefinitions(nullptr);
        RunestoneCatalog::SetDefinitions(nullptr);
        GameWorld::TearDown();
    }
    std::shared_ptr<RollFactsStandIn> facts;
    // A roll is handed the item's rolled modifiers, as the gameplay does, and a real player.
    ModifierSet rolled;
    const EquipmentItem& item = reinterpret_cast<const EquipmentItem&>(rolled);
    std::shared_ptr<Player> playerObject = std::make_shared<Player>();
    // Members are initialised in the order they are declared, so playerObject has to stay above
    // this reference, just as rolled stays above item.
    Player& player = *playerObject;
};
} // namespace

// Checks what the table makes of its rows: one setting value per perk, the pools from the flags,
// and the limits of a rolled value.
TEST_F(Perks, SettingsTakeTheMaximumUnlessItIsNegativeAndPoolsFollowTheirFlags)
{
    EXPECT_EQ(PerkCatalog::GetFloatSetting(PerkType::Damage), 3.0f) << "no range: the minimum";
    EXPECT_EQ(PerkCatalog::GetFloatSetting(PerkType::Health), 0.0f) << "a maximum of 0 is a value";
    // The index is the pool's own number, so entry 1 is pool 1 and index 0 is not the first pool.
    EXPECT_EQ(PerkCatalog::ItemPools()[1], (std::vector<PerkType>{PerkType::Damage, PerkType::Health, PerkType::Leech, PerkType::Cooldown}));
    EXPECT_EQ(PerkCatalog::ItemPools()[2], std::vector<PerkType>{PerkType::Damage});
    EXPECT_TRUE(PerkCatalog::ItemPools()[3].empty());
    EXPECT_EQ(PerkCatalog::CharacterPools()[19], std::vector<PerkType>{PerkType::Leech});
    EXPECT_EQ(PerkCatalog::CharacterPools()[20], std::vector<PerkType>{PerkType::Health});
    EXPECT_TRUE(PerkCatalog::IsInItemPool(2, PerkType::Damage));
    EXPECT_FALSE(PerkCatalog::IsInItemPool(2, PerkType::Health));
    EXPECT_TRUE(PerkCatalog::HasUnlockId(PerkType::Cooldown, UnlockId::Runes));
    // Armour has no row in this table; asking for its setting throws instead of returning 0.
    EXPECT_THROW(PerkCatalog::GetFloatSetting(PerkType::Armour), OrvanEngine::NullReferenceException);
    ScopedRandomSource rolls;
    // The first queued value is exactly Leech's maximum of 0.5 and must come out just below it,
    // between 0.4999 and 0.5. The second, 0.25, lies inside the range of 0.1 to 0.5 and must pass
    // unchanged.
    rolls.QueueFloat(0.5f);
    rolls.QueueFloat(0.25f);
    const IdValuePair top = PerkCatalog::CreatePerkRoll(PerkType::Leech);
    EXPECT_EQ(top.id, static_cast<int32_t>(PerkType::Leech));
    EXPECT_LT(top.value, 0.5f) << "a roll stays below the maximum";
    EXPECT_GT(top.value, 0.4999f);
    EXPECT_EQ(PerkCatalog::CreatePerkRoll(PerkType::Leech).value, 0.25f);
}

// Queued picks decide which position of the pool each attempt tries, so every refusal and the
// final choice can be followed exactly.
TEST_F(Perks, ARollSkipsWhatTheItemHasOrThePlayerLacksAndGivesUpAfterItsAttempts)
{
    // Pool 1 in order: Damage, Health, Leech, Cooldown. Health is carried, Leech
    // needs melee, Cooldown the runes: the draws 1, 2, 3 are refused, 0 taken.
    ScopedRandomSource draws;
    facts->carried = {PerkType::Health};
    for (int32_t pick : {1, 2, 3, 0})
        draws.QueueInt(pick);
    EXPECT_EQ(PerkCatalog::RollPerk(1, item, player).id, static_cast<int32_t>(PerkType::Damage));
    // Damage has no range, yet its value still takes a draw: four picks plus one makes five.
    EXPECT_EQ(draws.Draws(), 5) << "four picks and the value";
    facts->requirements = {PerkRequirement::Melee};
    facts->unlocks = {UnlockId::Runes};
    // Melee and the runes are now granted, so only carried perks are refused: picks 0 and 1 fail
    // and pick 2, Leech, is taken.
    facts->carried = {PerkType::Damage, PerkType::Health};
    for (int32_t pick : {0, 1, 2})
        draws.QueueInt(pick);
    EXPECT_EQ(PerkCatalog::RollPerk(1, item, player).id, static_cast<int32_t>(PerkType::Leech));
    draws.QueueInt(3);
    EXPECT_EQ(PerkCatalog::RollPerk(1, item, player).id, static_cast<int32_t>(PerkType::Cooldown)) << "with the runes unlocked";

    // Every perk of the pool carried: 1000 attempts, one error, the pool's first.
    facts->carried = {PerkType::Damage, PerkType::Health, PerkType::Leech, PerkType::Cooldown};
    // The earlier rolls have already raised the counter, so it starts again from 0 to count this
    // roll alone.
    facts->asked = 0;
    ScriptLogCapture log;
    // No picks are queued, and none are needed: whichever perk is drawn, it is refused as carried.
    const IdValuePair fallback = PerkCatalog::RollPerk(1, item, player);
    EXPECT_EQ(facts->asked, 1000);
    // The fallback ignores the refusals. Damage is returned although the item carries it, so a
    // caller can receive a perk the item already has.
    EXPECT_EQ(fallback.id, static_cast<int32_t>(PerkType::Damage));
    EXPECT_EQ(MessagesWith(log, "item category 1").size(), 1u);
    // An empty pool has no first perk to fall back on, so the roll throws instead of returning
    // something.
    EXPECT_THROW(PerkCatalog::RollPerk(3, item, player), OrvanEngine::NullReferenceException) << "an empty pool";
}

// Follows the runestones from their table through Initialize into the perks, then asks for groups,
// names and random picks.
TEST_F(Perks, RunestonesNameTheirPerksAndGroupByOrderThenName)
{
    // The columns are name, unlock, order, kind, sheet, icon, perk and whether the row is stored.
    // The perk table from SetUp has to be in place first, since Ember's perk takes its value 3
    // from Damage's setting.
    RunestoneCatalog::SetDefinitions(std::make_shared<RunestoneTable>(TextTable::FromText("Ember\tBlade\t2\t1\t\t\tDamage\ttrue\n"
                                                                                            "Ash\tBlade\t2\t1\t\t\tNone\ttrue\n"
                                                                                            "Zinc\tBlade\t1\t1\tMainSheet\tzinc\tHealth\ttrue\n"
                                                                                            "Gale\tBow\t1\t2\t\t\tCooldown\ttrue\n"
                                                                                            "Hidden\tBow\t1\t5\t\t\tNone\tfalse\n",
                                                                                            "Config/Runestones")));
    EXPECT_FALSE(RunestoneCatalog::Contains("Hidden")) << "a row not stored";
    ASSERT_TRUE(RunestoneCatalog::FindEntry("Ember")->Perk);
    EXPECT_EQ(RunestoneCatalog::FindEntry("Ember")->Perk->value, 3.0f) << "the perk's setting";
    EXPECT_FALSE(RunestoneCatalog::FindEntry("Ash")->Perk);
    EXPECT_EQ(RunestoneCatalog::FindEntry("Zinc")->get_IconName(), "zinc");

    // Copies each runestone's name and unlock into the perk it names, so both tables must be set
    // before this call. Until then Damage has no source and Cooldown still has the unlock Runes.
    PerkCatalog::Initialize();
    EXPECT_EQ(PerkCatalog::Definitions().Get(PerkType::Damage).SourceName, "Ember");
    EXPECT_EQ(PerkCatalog::Definitions().Get(PerkType::Damage).Unlock, UnlockId::Blade);
    EXPECT_EQ(PerkCatalog::Definitions().Get(PerkType::Cooldown).Unlock, UnlockId::Bow) << "the runestone's unlock replaces the table's";
    EXPECT_EQ(PerkCatalog::Definitions().Get(PerkType::Leech).SourceName, "") << "a perk no runestone names keeps its values";

    std::vector<std::string> names;
    for (const RunestoneDefinition* d : RunestoneCatalog::GetGroup(UnlockId::Blade))
        names.push_back(d->Name);
    // Zinc has order 1 and comes first; Ash and Ember share order 2 and are sorted by name,
    // although the table lists Ember before Ash.
    EXPECT_EQ(names, (std::vector<std::string>{"Zinc", "Ash", "Ember"})) << "order first, equal orders by name";
    // Index 7 wraps round the group of three to position 1, which is Ash in the sorted list above.
    EXPECT_EQ(RunestoneCatalog::GetNameInGroup(UnlockId::Blade, 7), "Ash") << "7 modulo 3";
    EXPECT_EQ(RunestoneCatalog::IndexInGroup("Gale", UnlockId::Blade), -1);
    EXPECT_EQ(RunestoneCatalog::IndexInGroup("Gale", UnlockId::Bow), 0);
    EXPECT_EQ(RunestoneCatalog::PickRandomOfKind(9), nullptr);
    // Gale is the only stored runestone of kind 2, so the random pick has just one possible result
    // and needs no queued draw. A kind without runestones gives null instead.
    EXPECT_EQ(RunestoneCatalog::PickRandomOfKind(2)->Name, "Gale");
    EXPECT_EQ(RunestoneCatalog::GetPerkText2("Zinc"), "perk.Health.two");
    // Ash names no perk, so there is no text to show and the result is empty. An unknown name is
    // treated differently and throws.
    EXPECT_EQ(RunestoneCatalog::GetPerkText2("Ash"), "");
    EXPECT_THROW(RunestoneCatalog::GetEntryValue("Nope"), OrvanEngine::NullReferenceException);
    EXPECT_THROW(RunestoneCatalog::GetNameInGroup(UnlockId::Pets, 0), OrvanEngine::ArgumentException) << "an empty group, not a division by zero";

    // The data check: category 3 has nothing to roll, Ash belongs to an unlock, a
    // runestone without one is named.
    RunestoneTable loose(TextTable::FromText("Loose\t\t1\t1\t\t\tNone\ttrue\n", "Config/Runestones"));
    // The loose table is passed in directly and does not replace the catalogue's own. Pools 1 and
    // 2 have perks from SetUp, so only category 3 is reported.
    EXPECT_EQ(ConfigValidation::CheckPerks(PerkCatalog::Definitions(), loose),
              (std::vector<std::string>{"perks: the item category 3 has no perk to roll", "runestones: Loose belongs to no unlock"}));
}
} // namespace Game::test

namespace Game::test
{
// The settings assets as first made, the catalogues' readers of them, the
// sprite table's lookup and the data check of both.
TEST_F(Perks, TheSettingsAssetsHoldTheirDefaultsAndTheCheckRefusesUnusableOnes)
{
    // Without a settings asset the readers throw instead of answering with defaults. This has to
    // be checked before the assets are created below.
    EXPECT_THROW(PerkCatalog::GetChanceHitMultiplier(), OrvanEngine::NullReferenceException) << "no settings loaded yet";
    EXPECT_THROW(RunestoneCatalog::GetSprites(), OrvanEngine::NullReferenceException);
    // The new assets hold the defaults that the rest of the test reads. TearDown destroys them.
    PerkCatalog::Settings() = OrvanEngine::ScriptableObject::CreateInstance<ConfigPerksData>();
    RunestoneCatalog::Settings() = OrvanEngine::ScriptableObject::CreateInstance<ConfigRunestonesData>();
    ASSERT_TRUE(PerkCatalog::Settings() && RunestoneCatalog::Settings());

    EXPECT_EQ(PerkCatalog::GetChanceHitMultiplier().get_Range().Min, 24.0f);
    EXPECT_EQ(PerkCatalog::GetForcedHitMultiplier().get_Range().Max, 26.0f);
    EXPECT_EQ(PerkCatalog::GetRepeatCount().get_Range(), IntRange(3, 4));
    EXPECT_EQ(PerkCatalog::GetSplitCount().get_Range(), IntRange(1, 1));
    EXPECT_EQ(PerkCatalog::GetRadius4().value, 10.0f);
    EXPECT_EQ(PerkCatalog::GetOffsetSection().value1, -0.33f);
    EXPECT_EQ(PerkCatalog::GetFirstCategory().get_Category().get_Value(), PerkCategory::Fury);
    EXPECT_EQ(PerkCatalog::GetSecondCategory().get_Category().get_Value(), PerkCategory::Fortune);
    EXPECT_EQ(PerkCatalog::GetFirstCategory().value2, 0.9f);
    std::vector<int32_t> weights;
    // The weights are copied into a standard vector so that the whole list can be compared in one
    // step, order included.
    for (int32_t i = 0; i < PerkCatalog::GetWeightsByIndex()->Count(); ++i)
        weights.push_back((*PerkCatalog::GetWeightsByIndex())[i]);
    EXPECT_EQ(weights, (std::vector<int32_t>{0, 1, 2, 2, 0}));
    {
        ScopedRandomSource draws;
        // The queued value equals the maximum of 26, the one number the range must not return.
        draws.QueueFloat(26.0f);
        EXPECT_LT(PerkCatalog::GetChanceHitMultiplier().GetRandom(), 26.0f) << "a multiplier stays below the maximum";
    }

    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < RunestoneCatalog::GetKinds()->Count(); ++i)
        kinds.push_back((*RunestoneCatalog::GetKinds())[i]);
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 3, 7, 20}));
    const RunestoneSprite fourteen = RunestoneCatalog::GetSprites().GetSprite(14);
    EXPECT_EQ(fourteen.Kind, 14);
    // Stops the test here if the sprite is missing, since the next line dereferences it.
    ASSERT_TRUE(fourteen.Value);
    EXPECT_EQ(fourteen.Value->Sheet(), SpriteRef::kMainSheet);
    const RunestoneSprite five = RunestoneCatalog::GetSprites().GetSprite(5);
    EXPECT_EQ(five.Kind, 0) << "a kind the table lacks: the empty entry";
    EXPECT_FALSE(five.Value);

    // The perks here have no Fury or Fortune perk; a category name is parsed; a split of 0 divides by zero.
    ConfigPerksData& settings = *PerkCatalog::Settings();
    ConfigRunestonesData& stones = *RunestoneCatalog::Settings();
    EXPECT_EQ(ConfigValidation::CheckPerkSettings(settings, stones, PerkCatalog::Definitions()),
              (std::vector<std::string>{"perk settings: no perk of the FirstCategory Fury", "perk settings: no perk of the SecondCategory Fortune"}));
    // Health is the name of a perk type but not of a category, so it cannot be parsed as one.
    settings.FirstCategory->category = OrvanEngine::String::New("Health");
    settings.SecondCategory = nullptr;
    // One fault per setting from here on: the split starts at 0, below the allowed 1, and the hit
    // multiplier's minimum of 30 lies above its maximum of 26.
    settings.SplitCount->range = IntRange(0, 2);
    settings.ChanceHitMultiplier->min = 30.0f;
    // Adds the first sprite entry a second time, so its kind occurs twice. The check reports the
    // added one as entry 6.
    stones.Sprites->entries->Add((*stones.Sprites->entries)[0]);
    // All five problems come back from one call and in a fixed order. A missing SecondCategory is
    // reported with an empty name instead of stopping the check.
    EXPECT_EQ(ConfigValidation::CheckPerkSettings(settings, stones, PerkCatalog::Definitions()),
              (std::vector<std::string>{"perk settings: FirstCategory 'Health' is not a perk category",
                                        "perk settings: SecondCategory '' is not a perk category",
                                        "perk settings: ChanceHitMultiplier is missing or its minimum is above its maximum",
                                        "perk settings: SplitCount is missing, below 1 or its minimum is above its maximum",
                                        "runestone settings: sprite entry 6 is missing or repeats its kind"}));
    // Reading the category parses its name, so the bad name throws here, where the check only
    // reported it.
    EXPECT_THROW(PerkCatalog::GetFirstCategory().get_Category(), OrvanEngine::ArgumentException);

}
} // namespace Game::test

namespace Game::test
{
// Changes a copy one value at a time to show which values Equals looks at.
TEST_F(Perks, DefinitionsCompareByTheirValuesAndPrintEveryValue)
{
    const PerkDefinition& damage = PerkCatalog::Definitions().Get(PerkType::Damage);
    PerkDefinition copy = damage;
    EXPECT_TRUE(damage.Equals(&copy));
    // This change stays in the copy while Text2 is changed, and does no harm there because it has
    // just been shown not to count.
    copy.Number36 = 9;
    EXPECT_TRUE(damage.Equals(&copy)) << "the last number is not compared";
    copy.Text2 = "other";
    EXPECT_FALSE(damage.Equals(&copy));
    // Restores every value, so the icon is the only difference in the next comparison.
    copy = damage;
    copy.Icon = SpriteRef(SpriteRef::kMainSheet, "x");
    EXPECT_FALSE(damage.Equals(&copy)) << "an icon against none";
    EXPECT_FALSE(damage.Equals(nullptr));
    const std::string text = damage.ToString();
    // The text shows the maximum as the table holds it, -1, and not the setting of 3 that is
    // worked out from it.
    EXPECT_NE(text.find("min 3, max -1"), std::string::npos) << text;
    EXPECT_NE(text.find("text1 \"perk.Damage\""), std::string::npos) << text;
    // Initialize is not called in this test, so no runestone has given the perk a source name.
    EXPECT_NE(text.find("source (none)"), std::string::npos) << text;
    EXPECT_NE(text.find("icon (none)"), std::string::npos) << text;
    // The count of 16 includes None at the front. A new perk type changes the count, and one added
    // after Poison also breaks the check of the last entry.
    ASSERT_EQ(PerkCatalog::AllTypes().size(), 16u);
    EXPECT_EQ(PerkCatalog::AllTypes().front(), PerkType::None);
    EXPECT_EQ(PerkCatalog::AllTypes().back(), PerkType::Poison) << "an enemy's poison, after the item perks";
}
} // namespace Game::test
