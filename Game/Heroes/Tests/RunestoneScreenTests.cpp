// The runestone screens' rules: the collection's rows by ability group, and what
// one runestone's screen offers for the player's record of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Config/PerkCatalog.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/Runestones.h"
#include "Game/Heroes/RunestoneMenus.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Config/TextTable.h"

namespace Game::test
{
namespace
{
// Checks two screen rules as plain function calls, without building a screen: how the catalogue's
// runestones are dealt into rows, and which action the button offers for a player's record. The
// fixture puts a small catalogue in place before each test and takes it away afterwards, and the
// tests add records to its player as they need them. The catalogue and the level cap are shared by
// the whole program, so a test may change them only because the teardown puts the cap back and
// clears the catalogue.
struct RunestoneScreenWorld : GameWorld
{
    Player player;
    int32_t maxLevel = 0;
    void SetUp() override
    {
        GameWorld::SetUp();
        // MaxLevel() hands out a reference to the cap itself, so the value is kept here before a
        // test overwrites it.
        maxLevel = RunestoneRules::MaxLevel();
        auto table = std::make_shared<RunestoneTable>(TextTable::FromText("", "Runestones"));
        // Blade, Bow and Blade again, then a group of four: catalogue order decides the rows.
        for (const auto& [name, unlock] : std::vector<std::pair<const char*, UnlockId>>{{"ember", UnlockId::Blade},
                                                                                        {"gale", UnlockId::Bow},
                                                                                        {"frost", UnlockId::Blade},
                                                                                        {"s1", UnlockId::Staff},
                                                                                        {"s2", UnlockId::Staff},
                                                                                        {"s3", UnlockId::Staff},
                                                                                        {"s4", UnlockId::Staff}})
        {
            RunestoneDefinition d;
            d.Name = name;
            d.Unlock = unlock;
            table->Set(name, d);
        }
        RunestoneCatalog::SetDefinitions(table);
    }
    void TearDown() override
    {
        RunestoneCatalog::SetDefinitions(nullptr);
        RunestoneRules::MaxLevel() = maxLevel;
        GameWorld::TearDown();
    }
    Runestone& Own(const std::string& id, int32_t level, int32_t experience, bool enabled)
    {
        // The player's list shares ownership of the stone, so the returned reference stays valid
        // when later calls make the list grow.
        auto stone = std::make_shared<Runestone>();
        stone->id = id;
        stone->level = level;
        stone->experience = experience;
        stone->enabled = enabled;
        player.runestones.owned.push_back(stone);
        return *stone;
    }
};
} // namespace

TEST_F(RunestoneScreenWorld, EachAbilityGroupIsARowOfAtMostThreeInCatalogueOrder)
{
    // The rows are flattened to group and names so that one comparison covers their number, their
    // order and the order inside each.
    std::vector<std::pair<int32_t, std::vector<std::string>>> got;
    for (const UpgradeListMenu::Row& row : UpgradeListMenu::Rows())
        got.emplace_back(row.Group, row.Stones);
    const auto blade = static_cast<int32_t>(UnlockId::Blade), bow = static_cast<int32_t>(UnlockId::Bow), staff = static_cast<int32_t>(UnlockId::Staff);
    // Frost joins ember although gale stands between them in the catalogue. The four staff stones
    // split into three and one, and the second row repeats the group's id.
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, std::vector<std::string>>>{
                       {blade, {"ember", "frost"}}, {bow, {"gale"}}, {staff, {"s1", "s2", "s3"}}, {staff, {"s4"}}}));
}

TEST_F(RunestoneScreenWorld, TheButtonUnlocksALockedStoneAndLevelsOnlyWithTheExperienceForIt)
{
    // With the cap at 5, s1 at level 5 is at its maximum.
    RunestoneRules::MaxLevel() = 5;
    using Action = UpgradeMenu::Action;
    // Level 1 needs 0 into it and 2 more for level 2; level L sits at L(L - 1) experience in all.
    Own("ember", 1, 0, false);
    // Level 2 sits at 2 * 1 = 2 experience: frost with 1 falls short, gale with 2 has exactly
    // enough. S1 holds 5 * 4 = 20, the total of level 5.
    Own("frost", 1, 1, true);
    Own("gale", 1, 2, true);
    Own("s1", 5, 20, true);
    // A saved runestone without a definition is never acted on.
    Own("lost", 1, 9, true);
    struct Case
    {
        std::string key;
        Action action;
    };
    // S2 is the reverse of the lost one: it has a definition but no record, and is hidden as well.
    for (const Case& c : {Case{"ember", Action::Unlock}, Case{"frost", Action::LevelUpUnaffordable}, Case{"gale", Action::LevelUp}, Case{"s1", Action::Max},
                          Case{"s2", Action::Hidden}, Case{"lost", Action::Hidden}})
        EXPECT_EQ(UpgradeMenu::ActionFor(player, c.key), c.action) << c.key;
}
} // namespace Game::test
