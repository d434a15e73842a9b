// A character's defeat: who counts it (the floor, the floor's mode run or the
// killer's owner), who forgets it, and when the last enemy's fall is announced.
#include <gtest/gtest.h>

#include "Game/Gameplay/Mode/ModeServices.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Player/PlayerJson.h"
#include "Game/Tests/CombatTestWorld.h"

namespace Game::test
{
namespace
{
// Tallies the defeats handed to the floor's mode run, so a test can tell whether the run or the
// killer's owner was charged. A special defeat raises both special counts as well as the plain
// one.
class TallyingRun final : public IFloorModeRun
{
public:
    int32_t defeats = 0, specialA = 0, specialB = 0;
    double GetRewardFactor() const override { return 1; }
    void CountDefeat(bool special) override
    {
        ++defeats;
        if (special)
            ++specialA, ++specialB;
    }
};
} // namespace

struct CombatDefeatTest : CombatWorld
{
    // Victim first, then killer, in the order the event passes them; the killer is null for a
    // defeat nobody caused.
    std::vector<std::pair<Character*, Character*>> died;
    std::vector<Character*> cleared;
    void SetUp() override
    {
        // Both handlers go on the base world's hub, so the base has to be set up before they are
        // added.
        CombatWorld::SetUp();
        hub->add_CharacterDied(GameEvent013Handler::Lambda([this](Character* v, Character* k, bool, SkillKind) { died.emplace_back(v, k); }));
        hub->add_BattlefieldCleared(GameEvent036Handler::Lambda([this](Character* k) { cleared.push_back(k); }));
    }
    void TearDown() override
    {
        // The controller sits in a static registry that outlives the fixture: left there, the last
        // row's mode would still be found by the next test.
        Mode::ServiceRegistry::set_Controller(nullptr);
        CombatWorld::TearDown();
    }
};

TEST_F(CombatDefeatTest, TheLastEnemyFallingToTheHeroOutsideAModeRunIsAnnouncedOnce)
{
    // The hero is listed too, so the field that counts as cleared after the second defeat still
    // holds a living character, just no enemy.
    field->characters.push_back(hero);
    auto first = Enemy({1, 0, 0});
    auto second = Enemy({2, 0, 0});
    // Two aims, one at the hero and one at the first enemy: the first defeat must break only the
    // one that points at the fallen.
    CharacterOps::SetTarget(second.get(), hero.get(), {1, 0, 1});
    CharacterOps::SetTarget(hero.get(), first.get(), {1, 0, 0});

    CombatOps::Defeat(first.get(), hero.get(), false, 0);
    EXPECT_TRUE(first->IsDead);
    EXPECT_EQ(hero->Target, nullptr) << "whoever aimed at it lets go";
    EXPECT_EQ(second->Target, hero.get());
    EXPECT_TRUE(cleared.empty()) << "one enemy still stands";

    CombatOps::Defeat(second.get(), hero.get(), false, 0);
    EXPECT_EQ(cleared, std::vector<Character*>{hero.get()});
    EXPECT_EQ(died.size(), 2u);
    // Both tallies rise for an ordinary enemy: the floor's count and the owner's kills each reach
    // 2.
    EXPECT_EQ(floor->defeatCount, 2);
    EXPECT_EQ(player->GetKillCount(false), 2) << "no run on the floor: the killer's owner counts";
}

TEST_F(CombatDefeatTest, WhoCountsADefeat)
{
    struct Case
    {
        const char* name;
        bool victimIsHero, special, otherVariants, killed, withRun, modeActive;
        // The expected tallies; runSpecials is compared with both special counts of the run.
        int32_t floorDefeats, kills, runDefeats, runSpecials, clearedCount;
    };
    // A row is six inputs, then five results. The row with the floor's run has a special enemy
    // felled by the hero, a run present and no active mode: floor 0, owner 0, run 1 with 1
    // special, one clearing announced.
    const Case cases[] = {
        {"a hero falling to an enemy", true, false, false, true, false, false, 0, 0, 0, 0, 0},
        {"a special enemy counts for the owner, not the floor", false, true, false, true, false, false, 0, 1, 0, 0, 1},
        {"the first and third variant flags are ordinary enemies", false, false, true, true, true, false, 1, 0, 1, 0, 1},
        {"an enemy without a killer", false, false, false, false, false, false, 1, 0, 0, 0, 0},
        {"the floor's run counts instead of the owner", false, true, false, true, true, false, 0, 0, 1, 1, 1},
        {"an active mode keeps the end quiet", false, false, false, true, false, true, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        died.clear();
        cleared.clear();
        floor->defeatCount = 0;
        player->killCount = 0;
        // The first row's enemy never falls; emptying the list keeps it from standing in the way
        // of the next row's clearing.
        field->characters.clear();
        // Made for every row but attached only when the row asks, so the other rows can check that
        // its tallies stayed at 0.
        auto run = std::make_shared<TallyingRun>();
        floor->modeRun = c.withRun ? run : nullptr;
        auto mode = std::make_shared<ModeController>();
        mode->SetActive(c.modeActive);
        Mode::ServiceRegistry::set_Controller(mode);
        // The first row leaves the hero dead, and later rows need it as a living killer.
        hero->IsDead = false;
        auto enemy = Enemy({1, 0, 0});
        enemy->EnemyVariant2 = c.special;
        enemy->EnemyVariant1 = enemy->EnemyVariant3 = c.otherVariants;
        Character* victim = c.victimIsHero ? hero.get() : enemy.get();
        Character* killer = !c.killed ? nullptr : c.victimIsHero ? enemy.get() : hero.get();

        CombatOps::Defeat(victim, killer, true, 3);
        // The defeat itself is announced once in every row, even with no killer or while a mode is
        // active.
        EXPECT_EQ(died, (std::vector<std::pair<Character*, Character*>>{{victim, killer}}));
        EXPECT_EQ(floor->defeatCount, c.floorDefeats);
        EXPECT_EQ(player->GetKillCount(false), c.kills);
        EXPECT_EQ(run->defeats, c.runDefeats);
        EXPECT_EQ(run->specialA, c.runSpecials);
        EXPECT_EQ(run->specialB, c.runSpecials);
        EXPECT_EQ(static_cast<int32_t>(cleared.size()), c.clearedCount);
    }
}

TEST_F(CombatDefeatTest, TheRemovalsKillRunsTheDefeatAndAModeRunKeepsItsOwnKills)
{
    player->modeState.runs.Set("run", std::make_shared<ModeRunRecord>());
    player->modeState.SetActiveRun(std::string("run"));
    // The record was stored under the key that was just made active; stopping here keeps the
    // checks below from going through a null record.
    ASSERT_NE(player->modeState.get_ActiveRun(), nullptr);
    auto enemy = Enemy({1, 0, 0});
    CharacterOps::Kill(enemy.get(), hero.get(), false, 0);
    EXPECT_TRUE(enemy->IsDead);
    EXPECT_LE(enemy->Health, 0);
    EXPECT_EQ(player->modeState.get_ActiveRun()->killCount, 1);
    EXPECT_EQ(player->killCount, 0) << "the record's own count waits for the run to end";
}

// The player's run option goes with the active hero that falls; another of the
// player's characters falling leaves it.
TEST_F(CombatDefeatTest, TheActiveHerosFallClearsThePlayersRunOption)
{
    auto companion = Make(OrvanEngine::Vector3(1, 0, 0));
    companion->IsCompanion = true;
    // Owned by the player, so its fall shows that ownership alone does not clear the option.
    companion->Owner = player.get();
    player->SetRunOption(1);
    CombatOps::Defeat(companion.get(), nullptr, false, 0);
    EXPECT_EQ(player->GetRunOption(), 1) << "not the active character";
    CombatOps::Defeat(hero.get(), nullptr, false, 0);
    EXPECT_EQ(player->GetRunOption(), 0);
}

TEST(PlayerKillCount, ASaveWithoutTheCountLoadsZeroAndAWrittenOneComesBack)
{
    Player old;
    PlayerJson::Read(R"({"level":3})", old);
    // The level shows that the text was really parsed, so the 0 below comes from the absent field
    // and not from a failed read.
    EXPECT_EQ(old.level, 3);
    EXPECT_EQ(old.killCount, 0);
    Player p;
    p.killCount = 41;
    Player back;
    PlayerJson::Read(PlayerJson::Write(p), back);
    EXPECT_EQ(back.killCount, 41);
}
} // namespace Game::test
