// The survival mode's director on a hand-made floor: the ready event starts an
// idle run's entry and hands one batch at one free spawn point to a recording
// spawner; defeats count into the run; the active character is saved once.
#include <gtest/gtest.h>

#include "Game/CoreServices/AppBootstrap.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Mode/ModeDirector.h"
#include "Game/Gameplay/Mode/ModeRun.h"
#include "Game/Tests/FightTestWorld.h"

namespace Game::test
{
namespace
{
// No character is really placed here: a batch is only stored, together with the anchor it was
// meant for. The floor therefore holds just the characters a test adds itself, even after a batch
// has been handed over.
class RecordingSpawner final : public IModeSpawner
{
public:
    std::vector<int32_t> picks;   // handed out in turn, then 0
    std::vector<std::pair<std::vector<SpawningData>, BattlefieldAnchor>> batches;
    int taken = 0, dropped = 0, asked = 0;
    // Begin is called from here and not by the fixture, so a test that builds its own director
    // must pass it through this method as well.
    void TakeDirector(ModeDirector* d) override
    {
        ++taken;
        d->Begin();
    }
    void DropDirector() override { ++dropped; }
    int32_t PickSpawnPointIndex() override
    {
        // The counter also advances for draws past the end of picks, so a test can compare it with
        // the number of spawn points.
        const size_t i = static_cast<size_t>(asked++);
        return i < picks.size() ? picks[i] : 0;
    }
    void TakePlayer(Player*) override {}
    void SpawnMembers(std::vector<SpawningData> records, const BattlefieldAnchor& point) override { batches.emplace_back(std::move(records), point); }
};

// The player's modifiers, with a count and a value for the save modifier.
class SaveBonusOwners final : public IOwnerFacts
{
public:
    int32_t saveBonus = 0;
    PlayerOwnerFacts base;
    Character* GetActiveCharacter(Player& p) override { return base.GetActiveCharacter(p); }
    int32_t GetItemLevel(Player& p, const ItemStack& s) override { return base.GetItemLevel(p, s); }
    int32_t CountModifiers(Player&, int32_t id, Character&) override { return id == 85 ? saveBonus : 0; }
    // Half a unit per point of bonus, so the count and the sum differ and a test can tell which of
    // them was used: a bonus of 2 counts 2 but sums to 1.0.
    float SumModifiers(Player&, int32_t id, Character&) override { return id == 85 ? 0.5f * static_cast<float>(saveBonus) : 0.0f; }
    float SumMatching(Player&, ModifierKey, int32_t, Character&) override { return 0; }
    int32_t CountMatching(Player&, ModifierKey, int32_t, Character&) override { return 0; }
    bool HasMatching(Player&, ModifierKey, int32_t, Character&) override { return false; }
    void CollectModifiers(Player&, int32_t, std::vector<ModifierRecord>&, Character&) override {}
    std::vector<std::shared_ptr<EquipmentSlot>>* GetRunEquipment(Player&) override { return nullptr; }
    ItemCollection* GetRunItems(Player&) override { return nullptr; }
    double GetStatisticsValue(Player&) override { return 0; }
};

// Builds one tab-separated line of the stage table. The empty fields still need their tabs,
// because a column is found by its position; an empty boss list likewise leaves an empty field.
std::string StageRow(int section, int min, int max, const std::string& bosses)
{
    return "0\t" + std::to_string(section) + "\t" + std::to_string(min) + "\t" + std::to_string(max) + "\tBeast\t" + bosses +
           "\t\t\t0\tEmber\tGale\tBow\t\tcrypt\n";
}

struct ModeDirectorWorld : FightWorld
{
    RecordingSpawner spawner;
    std::shared_ptr<SaveBonusOwners> owners = std::make_shared<SaveBonusOwners>();
    std::shared_ptr<ModeStageTable> table;
    std::shared_ptr<ModeRun> run;
    std::unique_ptr<ModeDirector> director;
    CharacterRef hero;
    OrvanEngine::Ref<OrvanEngine::GameObject> app;

    void SetUp() override
    {
        FightWorld::SetUp();
        // Replaced after the base SetUp, so that the tests decide through saveBonus whether the
        // hero can be saved.
        CharacterSeams::Owners() = owners;
        floor->definition = std::make_shared<FloorDefinition>();
        // The spawned records are expected to carry this number as their level.
        floor->floorNumber = 3;
        // Three points 10 apart, with the hero added far off at (50, 50), so all are free until a
        // test puts someone on one.
        for (float x : {0.0f, 10.0f, 20.0f})
        {
            BattlefieldAnchor point;
            point.PositionX = x;
            floor->battlefield->spawnPoints.push_back(point);
        }
        auto prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
        for (const char* id : {"rat", "golem_boss", "dragon"})
        {
            auto p = Prototype(1);
            p->Id = id;
            if (p->Id != "rat")   // the bosses are named, never drawn by kind
                p->Category = CharacterCategory::Undead;
            prototypes->Register(p, 0.3f);
        }
        ServiceRegistry::set_CharacterPrototypes(prototypes);
        app = OrvanEngine::New<OrvanEngine::GameObject>("app");
        made.push_back(app);
        Core::ServiceRegistry::set_AppBootstrap(app->AddComponent<Core::AppBootstrap>());
        hero = Add("Hero", 50, 50, true);
        model->player->characters.push_back(hero);
        model->player->activeCharacterIndex = 0;
        // Both rows belong to section 0, and the first is the entry that the first ready event
        // starts. Its minimum equals its maximum, which fixes the number of enemies, so the tests
        // can expect exact counts.
        table = ModeStageTable::FromText(StageRow(0, 3, 3, "golem_boss;dragon") + StageRow(0, 2, 2, ""), "stages");
        run = std::make_shared<ModeRun>(table);
        director = std::make_unique<ModeDirector>(&spawner, table, run, nullptr, ServiceRegistry::get_Events(), model->player.get());
        spawner.TakeDirector(director.get());
    }
    void TearDown() override
    {
        // The director holds plain pointers to the spawner and the player, so it is destroyed
        // before the base TearDown takes the world apart.
        director.reset();
        Core::ServiceRegistry::ClearAppBootstrap();
        hero.reset();
        FightWorld::TearDown();
    }
    void Ready() { Deref(ServiceRegistry::get_Events()).RaiseModeSequenceFinished(); }
    // Only raises the event; IsDead is not set here. The hero is passed as the second character
    // even when it is the hero that falls.
    void Defeat(Character* c) { Deref(ServiceRegistry::get_Events()).RaiseCharacterDied(c, hero.get(), false, SkillKind::None); }
};

// An entry's extras go with every record of its batch, for both of the spawned character's lists; one
// without a modifier definition is left out.
TEST_F(ModeDirectorWorld, AnEntrysExtrasGoWithEveryRecordOfItsBatch)
{
    std::string row = StageRow(0, 2, 2, "dragon");
    // The extras fill the first of the two empty fields after the boss. The replaced text has four
    // tabs and so has the new one, so the later columns keep their places.
    row.replace(row.find("\t\t\t0\t"), 5, "\t1=0.5;34=2;1=0.25\t\t0\t");
    // Modifier 34 has no definition: its spawn would fail.
    ModifierDefinitions::Set(1, ModifierDefinition{.CooldownKind = -1, .TargetCategory = -1, .FlagKind = -1, .AttackCategory = -1, .DefenceCategory = -1,
                                                   .AbilityKind = -1, .KeyE = -1});
    table = ModeStageTable::FromText(row, "stages");
    run = std::make_shared<ModeRun>(table);
    // The fixture's director is destroyed by this assignment. The single batch expected below also
    // shows that it no longer answers the ready event.
    director = std::make_unique<ModeDirector>(&spawner, table, run, nullptr, ServiceRegistry::get_Events(), model->player.get());
    spawner.TakeDirector(director.get());
    ScriptLogCapture log;
    Ready();
    // Cleared before the first assertion, since a failing ASSERT leaves the test at once and would
    // leave the definition set for later tests.
    ModifierDefinitions::Clear();
    EXPECT_EQ(MessagesWith(log, "the extra 34 of chapter 0, section 0 has no modifier definition and is left out").size(), 1u);
    ASSERT_EQ(spawner.batches.size(), 1u);
    const std::vector<SpawningData>& records = spawner.batches[0].first;
    // Two enemies and the one boss.
    ASSERT_EQ(records.size(), 3u);
    // The two extras with id 1 stay separate and in the row's order; they are not summed to 0.75.
    const std::vector<IdValuePair> extras{{1, 0.5f}, {1, 0.25f}};
    for (const SpawningData& r : records)
    {
        EXPECT_EQ(r.OwnModifiers.Entries, extras);
        EXPECT_EQ(r.FallbackModifiers.Entries, extras);
    }
}

TEST_F(ModeDirectorWorld, TheReadyEventSpawnsOneBatchAtOneFreePointAndNothingWhileTheEntryRuns)
{
    Add("standing", 0, 0, false);   // occupies point 0
    // The first draw gives the occupied point at 0, the second the free one at 20, so two draws
    // settle the choice.
    spawner.picks = {0, 2};
    Ready();
    ASSERT_EQ(spawner.batches.size(), 1u);
    const auto& [records, point] = spawner.batches[0];
    EXPECT_EQ(point.PositionX, 20) << "the occupied point was drawn and passed over";
    ASSERT_EQ(records.size(), 4u) << "three enemies and one of the two bosses";
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Deref(records[i].Prototype.get()).Id, "rat");
    EXPECT_TRUE(records[3].Prototype->Id == "golem_boss" || records[3].Prototype->Id == "dragon");
    EXPECT_EQ(records[0].PositionX, 20) << "the batch is placed at the point";
    EXPECT_EQ(records[0].Level, 3) << "the floor's level";
    EXPECT_TRUE(run->running);
    Ready();
    EXPECT_EQ(spawner.batches.size(), 1u) << "a running entry spawns nothing";
}

TEST_F(ModeDirectorWorld, EveryPointTakenGivesTheLeastCrowdedAfterOneDrawEach)
{
    // This leaves two characters at point 0, one at 10 and one at 20. The second stands half a
    // unit off its point and still counts as being on it.
    Add("a", 0, 0, false);
    Add("b", 0, 0.5f, false);
    Add("c", 10, 0, false);
    Add("d", 20, 0, false);
    // The three permitted draws all give point 0. The final 2 must stay unused: a fourth draw
    // would raise asked to 4.
    spawner.picks = {0, 0, 0, 2};
    Ready();
    ASSERT_EQ(spawner.batches.size(), 1u);
    EXPECT_EQ(spawner.batches[0].second.PositionX, 10) << "the first of the two points with one character";
    EXPECT_EQ(spawner.asked, 3) << "as many draws as there are points";
}

TEST_F(ModeDirectorWorld, TheFloorMustBeInPlayOffTheStandardFloorsWithTheHeroStanding)
{
    // A cast to a reference throws std::bad_cast if the definition is of another type, so the test
    // can't go on with a null pointer.
    FloorDefinition& definition = dynamic_cast<FloorDefinition&>(*floor->definition);
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    // Each case breaks one condition and names it, so a failure message tells which one was not
    // respected.
    const Case cases[] = {
        {"another phase", [&] { floor->phase = 3; }},
        {"a spin's auto-facing", [&] { floor->battlefield->autoFaceAfterSpin = true; }},
        {"a held field", [&] { floor->battlefield->stateBits = 2; }},
        {"a fallen hero", [&] { hero->IsDead = true; }},
        {"a standard floor", [&] { definition.Kind = FloorKind::Standard; }},
    };
    for (const Case& c : cases)
    {
        // All five values are put back before each change; otherwise an earlier case could be what
        // stops the spawn in a later one.
        definition.Kind = FloorKind::Numbered;
        floor->phase = 4;
        floor->battlefield->stateBits = 0;
        floor->battlefield->autoFaceAfterSpin = false;
        hero->IsDead = false;
        c.change();
        Ready();
        EXPECT_TRUE(spawner.batches.empty()) << c.what;
        EXPECT_FALSE(run->running) << c.what;
    }
    // Puts the floor back in play, so that the missing bootstrap is the only thing left to stop
    // the ready event. The auto-facing flag needs no reset, as the last case left it false.
    hero->IsDead = false;
    floor->phase = 4;
    floor->battlefield->stateBits = 0;
    definition.Kind = FloorKind::Numbered;
    Core::ServiceRegistry::ClearAppBootstrap();
    EXPECT_THROW(Ready(), OrvanEngine::NullReferenceException) << "no app bootstrap";
}

TEST_F(ModeDirectorWorld, EnemyDefeatsCountUnlessMarkedAndThePlayersOtherCharactersChangeNothing)
{
    Ready();
    // These characters are not from the recorded batch. A defeat counts by the fallen character's
    // side and mark, not by whether the director spawned it.
    CharacterRef enemy = Add("enemy", 1, 1, false);
    CharacterRef marked = Add("marked", 1, 2, false);
    marked->DoNotCount = true;
    CharacterRef companion = Add("companion", 1, 3, true);
    Defeat(marked.get());
    Defeat(companion.get());
    EXPECT_EQ(run->entryRemaining, 4);
    EXPECT_FALSE(run->failed);
    Defeat(enemy.get());
    EXPECT_EQ(run->entryRemaining, 3);
    // The section's two entries hold 4 (three enemies, one boss) and 2, so it starts at 6 and one
    // counted defeat leaves 5.
    EXPECT_EQ(run->sectionRemaining, 5);
    director->End();
    Defeat(enemy.get());
    EXPECT_EQ(run->entryRemaining, 3) << "nothing counts after End";
}

TEST_F(ModeDirectorWorld, TheActiveCharacterIsSavedOnceAndItsSecondFallFailsTheRun)
{
    owners->saveBonus = 2;
    Ready();
    // A save needs an enemy standing on the field, and the recorded batch puts none there.
    Add("enemy", 1, 1, false);
    std::vector<float> saved;
    run->saves.Saved += Delegate<void(float)>::Lambda([&](float v) { saved.push_back(v); });
    int failed = 0;
    run->Failed += Delegate<void()>::Lambda([&] { ++failed; });
    Defeat(hero.get());
    // The saved value is the modifier's sum, 0.5 * 2 = 1.0, and not its count of 2.
    EXPECT_EQ(saved, std::vector<float>{1.0f});
    EXPECT_EQ(run->saves.used, 1);
    EXPECT_EQ(failed, 0);
    Defeat(hero.get());
    EXPECT_EQ(failed, 1) << "the bonus saves once a run";
    // A run that has already failed does not raise Failed again.
    Defeat(hero.get());
    EXPECT_EQ(failed, 1);
}

TEST_F(ModeDirectorWorld, NoSaveWithoutTheBonusOrWithoutAStandingEnemy)
{
    Ready();
    Defeat(hero.get());
    EXPECT_TRUE(run->failed) << "no bonus";
    // The first fall left the run failed, so it is reset before the second condition is tried.
    run->Reset();
    owners->saveBonus = 1;
    Defeat(hero.get());
    EXPECT_TRUE(run->failed) << "no enemy stands on the field";
    EXPECT_EQ(run->saves.used, 0);
}
} // namespace
} // namespace Game::test
