// Modifier lists read from "Name=value" texts: the configured default for a value
// that is 0, missing or no number, a kept value, the empty text, and the argument
// error for a name that is no modifier.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Config/PerkCatalog.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Player/ModifierListText.h"
#include "Game/Tests/GameTestWorld.h"

namespace Game::test
{
namespace
{
// A perk row with its min and max (the setting: max unless it is negative).
std::string ModifierPerkRow(const std::string& type, const std::string& min, const std::string& max)
{
    std::vector<std::string> cells(44);
    cells[0] = type;
    cells[1] = min;
    cells[2] = max;
    cells[21] = "perk." + type;
    cells[22] = "perk." + type + ".two";
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i)
        line += (i ? "\t" : "") + cells[i];
    return line + "\n";
}

struct ModifierTexts : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        const TextTable perks = TextTable::FromText(ModifierPerkRow("Damage", "3", "7") + ModifierPerkRow("Health", "2", "-1"), "Config/Perks");
        PerkCatalog::SetDefinitions(std::make_shared<PerkTable>(perks));
    }
    void TearDown() override
    {
        PerkCatalog::SetDefinitions(nullptr);
        GameWorld::TearDown();
    }
};

TEST_F(ModifierTexts, ValuesFallBackToTheConfiguredDefault)
{
    struct Case
    {
        std::string text;
        int32_t id;
        float value;
    };
    const Case cases[] = {
        {"Damage=2.5", 1, 2.5f},
        {"Damage=0", 1, 7.0f},
        {"Damage", 1, 7.0f},
        {"Damage=lots", 1, 7.0f},
        {"Damage=", 1, 7.0f},
        {"Health", 2, 2.0f},          // a negative max: the min
        {"Damage=-4=9", 1, -4.0f},    // the second piece only
        {"2=1.5", 2, 1.5f},           // a number names the modifier too
        {"", 0, 0.0f},                // no name: id 0, which has no setting
    };
    for (const Case& c : cases)
    {
        const ModifierSet list = ModifierListText::FromStrings({c.text});
        ASSERT_EQ(list.Count(), 1) << c.text;
        EXPECT_EQ(list.Entries[0].id, c.id) << c.text;
        EXPECT_EQ(list.Entries[0].value, c.value) << c.text;
    }
}

TEST_F(ModifierTexts, KeepsTheOrderAndRefusesAnUnknownName)
{
    const ModifierSet list = ModifierListText::FromStrings({"Health=1", "Damage=2", "Health=3"});
    EXPECT_EQ(list.Entries, (std::vector<IdValuePair>{{2, 1.0f}, {1, 2.0f}, {2, 3.0f}}));
    EXPECT_EQ(list.CountById(2), 2);
    EXPECT_EQ(list.SumById(2), 4.0f);
    EXPECT_THROW(ModifierListText::FromStrings({"Damage=1", "Sparkle=2"}), OrvanEngine::ArgumentException);
}
} // namespace
} // namespace Game::test
