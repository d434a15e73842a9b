// Projectiles from the pool: life in game time, the tag rules of a contact,
// the fighting phase, piercing shots and their kills, and the shot that
// launches one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/Gameplay/Abilities/AbilityKinds.h"
#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Gameplay/Abilities/ProjectilePatterns.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPoolFactory.h"
#include "Game/Gameplay/Combat/AttackOps.h"
#include "Game/Gameplay/Combat/GameplayRelays.h"
#include "Game/Gameplay/Abilities/UseAbilityOp.h"
#include "Game/Gameplay/Combat/Projectile.h"
#include "Game/Gameplay/Combat/ShotAbilities.h"
#include "Game/Tests/CombatTestWorld.h"
#include "Game/Tests/FightTestWorld.h"
#include "Game/Tests/TestPhysicsQueries.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Tests/PhysicsFacingWorld.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
// Launches projectiles from a pool registered as a game service, feeds them contacts by calling
// OnTriggerEnter by hand, and reads the outcome from hub events. SetUp builds the combat world
// first, then the physics scene, the test clock and the pool; TearDown ends the flights before it
// takes these apart. The handlers count launches and hits, and endedKills gets one entry per
// removed projectile, so its size tells how many flights have ended. Later tests run ability and
// attack routines that launch the projectiles themselves, with Frame moving time on.
struct ProjectileWorld : CombatWorld
{
    std::unique_ptr<OrvanEngine::scripttest::PhysicsFacingScene> physics;
    std::unique_ptr<OrvanEngine::scripttest::ScopedTestTimeManager> time;
    std::shared_ptr<PhysicsBodyPool> pool;
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> bodies;
    int32_t launched = 0, hitEvents = 0;
    std::vector<int32_t> endedKills;

    void SetUp() override
    {
        CombatWorld::SetUp();
        field->characters.push_back(hero);
        // The modifiers these tests give characters need definitions of their own.
        for (int32_t id : {1, 29, 30, 33, 35, 36, 44, 45, 46, 47, 48, 65, 92, 113, 120, 130, 134, 137, 140, 141, 142, 143, 144, 145, 146, 156, 171, 173, 174, 178, 182, 184})
            if (!ModifierDefinitions::Find(id))
                ModifierDefinitions::Set(id, ModifierDefinition{.CooldownKind = -1, .TargetCategory = -1, .FlagKind = -1, .AttackCategory = -1, .DefenceCategory = -1, .AbilityKind = -1, .KeyE = -1});
        static bool tags = false;
        // SetUp runs before each test, but the tags are defined once per process, hence the static
        // flag.
        if (!tags)
        {
            tags = true;
            OrvanEngine::scripttest::DefineTag(20001, "Enemy");
            OrvanEngine::scripttest::DefineTag(20002, "Companion");
        }
        // The ray call keeps the binding it resolves first. Resolve it to the fight
        // tests' ground stand-in before the real bindings come up, so the movement
        // tests after these still walk on their stand-in ground.
        OrvanEngine::scripttest::StandInForInternalCall(
            "OrvanEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(OrvanEngine.Vector3&,OrvanEngine.Vector3&,System.Single,System.Int32,"
            "OrvanEngine.QueryTriggerInteraction)",
            &FightRaycastTest);
        (void)OrvanEngine::Physics::Raycast(OrvanEngine::Vector3(0, 1, 0), OrvanEngine::Vector3(0, -1, 0), 2.0f);
        physics = std::make_unique<OrvanEngine::scripttest::PhysicsFacingScene>();
        time = std::make_unique<OrvanEngine::scripttest::ScopedTestTimeManager>();
        // Starts with one projectile and grows by one when none is free; without prewarm nothing
        // is made until a test takes the first.
        pool = std::make_shared<PhysicsBodyPool>(std::make_shared<ProjectileFactory>(std::make_shared<Core::GameObjectFactory>(std::string(), nullptr, -1)), 1,
                                                 PoolGrowth::AddOne, false);
        // Projectile::Take() is given no pool, so the pool has to be registered before any test
        // takes one.
        ServiceRegistry::SetObject(GameService::PhysicsBodyPool, pool);
        hub->add_ProjectileLaunched(GameEvent054Handler::Lambda([this](Projectile*) { ++launched; }));
        hub->add_ProjectileHit(GameEvent055Handler::Lambda([this](Projectile*, AnyObject) { ++hitEvents; }));
        // The kills are copied during the event because the projectile goes back to the pool on
        // removal and may be launched again.
        hub->add_ProjectileRemoved(GameEvent056Handler::Lambda([this](Projectile* p) { endedKills.push_back(p->get_Kills()); }));
        // What the floor's removal does with a character whose health is gone.
        hub->add_DamageDealt(GameEvent016Handler::Lambda([](Character*, Character* t, OrvanEngine::Vector3, double, bool, bool, bool, HitKind, SkillKind, HitSource) {
            // Health of exactly 0 counts as gone, so a character with 30 health dies from a hit of
            // 30.
            if (t->Health <= 0)
                t->IsDead = true;
        }));
    }
    void TearDown() override
    {
        // Ends the flights still running while their pool, clock and physics scene exist.
        field->DespawnAll();
        pool->Clear();
        for (auto& b : bodies)
            if (b)
                OrvanEngine::Object::DestroyImmediate(b);
        bodies.clear();
        time.reset();
        physics.reset();
        // The physics bindings replaced the floor tests' sphere check.
        StandInForSphereChecks();
        CombatWorld::TearDown();
    }
    // A body carrying the character, with a trigger-sized collider and a tag.
    OrvanEngine::Ref<OrvanEngine::Collider> Body(Character& c, const char* tag)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("body");
        bodies.push_back(go);
        go->set_tag(tag);
        c.Mover = go->AddComponent<CharacterMover>();
        // The link is set both ways: the character knows its mover, and the mover, which sits on
        // the same object as the collider, leads from a contact back to the character.
        c.Mover->set_Character(&c);
        return OrvanEngine::Ref<OrvanEngine::Collider>(go->AddComponent<OrvanEngine::SphereCollider>().Get());
    }
    // By default a shot deals 30 damage, lives 10 s and ends at its first hit; passing false for
    // destroyOnHit makes it pierce.
    ProjectileSettings Shot(float lifetime = 10.0f, bool destroyOnHit = true)
    {
        ProjectileSettings s;
        s.lifetime = lifetime;
        s.damage = 30;
        s.destroyOnHit = destroyOnHit;
        return s;
    }
    void SetStatsForShots()
    {
        prototype->StatValues.Clear();
        // Zeroes the stats numbered 1 to 13 before setting attack and critical multiplier, so no
        // value from the prototype's earlier set-up leaks into the damage. Initialize comes last,
        // after the values it is to work from are in place.
        for (int32_t k = 1; k <= 13; ++k)
            prototype->StatValues.Set(EnumText(static_cast<StatKind>(k)), 0.0);
        prototype->StatValues.Set("Attack", 10.0);
        prototype->StatValues.Set("CritMultiplier", 2.0);
        prototype->Initialize();
    }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            Frame();
    }
};

TEST_F(ProjectileWorld, ALifetimeCountsGameTimeSoSlowMotionLengthensIt)
{
    // Both cases cover 10 s of game time: 500 frames x 0.02 s at full speed, and 1000 frames x
    // 0.01 s at half speed.
    for (auto [scale, frames] : {std::pair{1.0f, 500}, {0.5f, 1000}})
    {
        OrvanEngine::Time::set_timeScale(scale);
        endedKills.clear();
        OrvanEngine::Ref<Projectile> p = Projectile::Take();
        p->Launch(hero.get(), Shot(10.0f), OrvanEngine::Vector3(0, 1, 0), OrvanEngine::Vector3(0, 0, 1));
        ASSERT_EQ(field->spawnedObjects.size(), 1u);
        // One test frame is 0.02 s of real time.
        Frames(frames - 5);
        EXPECT_TRUE(endedKills.empty()) << "scale " << scale;
        // The checks stand five frames before and five frames after the expected end, 495 and 505
        // at full speed, so rounding in the summed time can't tip them.
        Frames(10);
        EXPECT_EQ(endedKills.size(), 1u) << "scale " << scale << ": " << frames * 0.02f << " s";
        EXPECT_TRUE(field->spawnedObjects.empty());
        // The local reference still points at the pooled object after removal, which lets the test
        // look at its resting state.
        EXPECT_FALSE(p->get_gameObject()->get_activeSelf()) << "back in the pool, at rest";
        EXPECT_EQ(p->get_Shooter(), nullptr);
    }
    OrvanEngine::Time::set_timeScale(1.0f);
    EXPECT_EQ(launched, 2);
}

TEST_F(ProjectileWorld, ContactsHitByTheShootersSideAndOnlyWhileTheFloorFights)
{
    auto enemy = Enemy(OrvanEngine::Vector3(0, 0, 2));
    OrvanEngine::Ref<OrvanEngine::Collider> heroBody = Body(*hero, "Player");
    OrvanEngine::Ref<OrvanEngine::Collider> enemyBody = Body(*enemy, "Enemy");
    hero->Health = 100;
    // An enemy's shot passes other enemies and hits the hero.
    OrvanEngine::Ref<Projectile> p = Projectile::Take();
    p->Launch(enemy.get(), Shot(), OrvanEngine::Vector3(0, 1, 0), OrvanEngine::Vector3(0, 0, 1));
    // Passing a fellow enemy neither hits nor ends the flight; the same projectile goes on to hit
    // the hero in the next contact.
    p->OnTriggerEnter(enemyBody);
    EXPECT_EQ(hitEvents, 0);
    p->OnTriggerEnter(heroBody);
    EXPECT_EQ(hitEvents, 1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].target, hero.get());
    // 100 health less the shot's 30.
    EXPECT_DOUBLE_EQ(hero->Health, 70);
    EXPECT_EQ(endedKills.size(), 1u) << "ended by its hit";

    // Outside the fighting phase the first contact ends it without a hit.
    floor->phase = 1;
    OrvanEngine::Ref<Projectile> q = Projectile::Take();
    q->Launch(enemy.get(), Shot(), OrvanEngine::Vector3(0, 1, 0), OrvanEngine::Vector3(0, 0, 1));
    q->OnTriggerEnter(heroBody);
    // Hits and hit events stay where the first shot left them; only the list of ended flights
    // grows, from 1 to 2.
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_EQ(hitEvents, 1);
    EXPECT_EQ(endedKills.size(), 2u);

    // The hero's shot hits enemies and passes the player's side.
    floor->phase = 4;
    OrvanEngine::Ref<Projectile> r = Projectile::Take();
    r->Launch(hero.get(), Shot(), OrvanEngine::Vector3(0, 1, 0), OrvanEngine::Vector3(0, 0, 1));
    r->OnTriggerEnter(heroBody);
    EXPECT_EQ(hits.size(), 1u);
    r->OnTriggerEnter(enemyBody);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].target, enemy.get());
}

TEST_F(ProjectileWorld, APiercingShotHitsEveryEnemyOnItsWayAndCountsTheKills)
{
    std::vector<std::shared_ptr<FieldCharacter>> enemies;
    // Against 30 damage the first and third die and the second keeps 20 health, so the shot ends
    // with two kills. The third covers the exact case, 30 - 30 = 0.
    for (double health : {20.0, 50.0, 30.0})
    {
        // Places them at z = 2, 3 and 4, since the vector's size is read before the new one is
        // added.
        enemies.push_back(Enemy(OrvanEngine::Vector3(0, 0, static_cast<float>(enemies.size() + 2))));
        enemies.back()->Health = health;
    }
    OrvanEngine::Ref<Projectile> p = Projectile::Take();
    p->Launch(hero.get(), Shot(10.0f, false), OrvanEngine::Vector3(0, 1, 0), OrvanEngine::Vector3(0, 0, 1));
    for (auto& e : enemies)
        p->OnTriggerEnter(Body(*e, "Enemy"));
    EXPECT_EQ(hits.size(), 3u);
    EXPECT_EQ(hitEvents, 3);
    EXPECT_EQ(p->get_Kills(), 2);
    EXPECT_TRUE(endedKills.empty()) << "a piercing shot flies on";
    // Ends the flight by hand, long before its 10 s are over, to show that the removal event
    // carries the kills gathered so far.
    p->Despawn();
    EXPECT_EQ(endedKills, std::vector<int32_t>{2});
}

TEST_F(ProjectileWorld, AVolleyShotFliesAsAPiercingProjectileFromThePool)
{
    AbilityKinds::Seams::Reset();
    AbilityKinds::VolleyShot shot{OrvanEngine::Vector3(0, 1.5f, 1), OrvanEngine::Vector3(0, 0.1f, 1), 12.5, 7.0f, 2, 9};
    // Calls the launch seam directly, without running a volley. The fields of the shot reappear in
    // the settings below: damage 12.5, speed 7, and the 2 and 9 as the two extra values.
    AbilityKinds::Seams::Launch()(*hero, shot);
    EXPECT_EQ(launched, 1);
    ASSERT_EQ(field->spawnedObjects.size(), 1u);
    // The field lists its spawned objects by a more general type, so the cast also checks that a
    // projectile was launched.
    auto* p = dynamic_cast<Projectile*>(field->spawnedObjects[0].Get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->get_Shooter(), hero.get());
    const ProjectileSettings& s = p->get_Settings();
    EXPECT_EQ(s.kind, 4);
    EXPECT_FLOAT_EQ(s.speed, 7.0f);
    EXPECT_DOUBLE_EQ(s.damage, 12.5);
    EXPECT_FALSE(s.destroyOnHit);
    EXPECT_EQ(s.extraA, 2);
    EXPECT_EQ(s.extraB, 9);
    p->Despawn();
}

TEST_F(ProjectileWorld, ThreeKillsOfThePlayersSideRaiseTheMultiKillEventOffStandardFloors)
{
    std::vector<int32_t> reached;
    hub->add_MultiHitScored(GameEvent057Handler::Lambda([&](Player*, int32_t kills) { reached.push_back(kills); }));
    // Listens on the hub until it is disposed. Three sources reach it below: finished attacks,
    // removed projectiles and ended ability uses.
    auto relay = std::make_shared<MultiKillRelay>(hub.get(), model.get());
    auto enemy = Enemy(OrvanEngine::Vector3(1, 0, 0));
    struct Case
    {
        int32_t floorKind;
        Character* attacker;
        int32_t kills;
        bool raised;
    };
    // The first two cases mark the threshold: 3 kills raise the event, 2 don't. In the others the
    // count is high enough, but floor kind 0 or an enemy attacker holds it back.
    for (const Case& k : {Case{1, hero.get(), 3, true}, Case{1, hero.get(), 2, false}, Case{0, hero.get(), 5, false}, Case{1, enemy.get(), 4, false}})
    {
        reached.clear();
        // Changed after the relay was built, so the relay has to look at the floor's kind when an
        // event arrives, not once at construction.
        definition->kind = k.floorKind;
        hub->RaiseAttackFinished(k.attacker, enemy.get(), OrvanEngine::Vector3(), k.kills);
        EXPECT_EQ(reached.empty(), !k.raised) << k.floorKind << " " << k.kills;
        if (k.raised)
        {
            EXPECT_EQ(reached, std::vector<int32_t>{k.kills});
        }
    }
    // A projectile's kills count when it is of kind 3.
    definition->kind = 1;
    reached.clear();
    for (int32_t kind : {3, 2})
    {
        OrvanEngine::Ref<Projectile> p = Projectile::Take();
        ProjectileSettings s = Shot();
        s.kind = kind;
        p->Launch(hero.get(), s, OrvanEngine::Vector3(), OrvanEngine::Vector3(0, 0, 1));
        // Set by hand, as no contact takes place; Despawn then raises the removal event that
        // brings the count to the relay. Both flights carry 3 kills, so only the kind tells them
        // apart.
        p->set_Kills(3);
        p->Despawn();
    }
    EXPECT_EQ(reached, std::vector<int32_t>{3});
    // An ability use tells its kills through its use context when it ends.
    reached.clear();
    for (int32_t kills : {3, 2})
    {
        OrvanEngine::Ref<AbilityUseContext> context = OrvanEngine::New<AbilityUseContext>();
        // Same threshold as for attacks: the use with 3 kills is passed on, the one with 2 is not.
        context->KillCount = kills;
        hub->RaiseStatusEffectEnded(hero.get(), SkillKind{}, context.Get());
    }
    EXPECT_EQ(reached, std::vector<int32_t>{3});
    relay->Dispose();
    reached.clear();
    // The hero's nine kills on floor kind 1 would raise the event if the relay were still
    // listening.
    hub->RaiseAttackFinished(hero.get(), enemy.get(), OrvanEngine::Vector3(), 9);
    EXPECT_TRUE(reached.empty()) << "disposed";
}

TEST_F(ProjectileWorld, AnEnemysEveryThirdShotIsCriticalWithModifier144AndAShotLeavesAfterItsDelay)
{
    SetStatsForShots();
    auto shooter = Enemy(OrvanEngine::Vector3(0, 0, 0));
    shooter->OwnModifiers.Add(144, 3.0f);
    std::vector<bool> critical;
    std::vector<int32_t> releasedAtFrame;
    // Shared by the frame loops below and the handler, which captures it by reference and so notes
    // the frame in which a shot left.
    int32_t frame = 0;
    hub->add_PointActionReleased(GameEvent019Handler::Lambda([&](Character*, OrvanEngine::Vector3, AnyObject projectile) {
        critical.push_back(dynamic_cast<Projectile*>(projectile)->get_Settings().critical);
        releasedAtFrame.push_back(frame);
    }));
    OrvanEngine::Ref<OrvanEngine::GameObject> host = OrvanEngine::New<OrvanEngine::GameObject>("shooter body");
    bodies.push_back(host);
    // The attack runs as a coroutine of the mover, so the shooter needs a real object that carries
    // one.
    shooter->Mover = host->AddComponent<CharacterMover>();
    for (int i = 0; i < 9; ++i)
    {
        shooter->Mover->StartCoroutine(RangedAttackOp(CombatOps::FindRef(shooter.get()), 0, 0, 5).Run());
        // 15 frames are 0.3 s, longer than the 0.2 s delay, so each shot has left before the next
        // attack starts and the list keeps their order.
        for (frame = 1; frame <= 15; ++frame)
            Frame();
    }
    EXPECT_EQ(critical, (std::vector<bool>{false, false, true, false, false, true, false, false, true}));
    // 0.2 s without a shot-delay component: the tenth test frame.
    ASSERT_FALSE(releasedAtFrame.empty());
    EXPECT_GE(releasedAtFrame[0], 10);
    // One frame of slack: 0.2 s / 0.02 s is 10, and summed frame times may fall just short of the
    // delay.
    EXPECT_LE(releasedAtFrame[0], 11);
    // A shooter without the enemy flag never gets the periodic critical hit.
    critical.clear();
    // The modifier stays on the shooter, so the enemy flag is the only thing that differs from the
    // nine shots before.
    shooter->IsEnemy = false;
    for (int i = 0; i < 3; ++i)
    {
        shooter->Mover->StartCoroutine(RangedAttackOp(CombatOps::FindRef(shooter.get()), 0, 0, 5).Run());
        for (frame = 1; frame <= 15; ++frame)
            Frame();
    }
    EXPECT_EQ(critical, std::vector<bool>(3, false));
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
TEST_F(ProjectileWorld, AShotLeavesInFrontOfTheUserAlongItsFacingAndTheUseWaitsItsRecovery)
{
    SetStatsForShots();
    // The tuning is process-wide, so it starts from its default values here; the factors in the
    // cases are read from it afterwards.
    ShotTuning::Current() = ShotTuning{};
    std::vector<AnyObject> announced;
    hub->add_EffectTriggered(GameEvent029Handler::Lambda([&](Character*, SkillKind kind, AnyObject context) {
        EXPECT_EQ(static_cast<int32_t>(kind), 11);
        announced.push_back(context);
    }));
    struct Case
    {
        const char* power;    // the user's skill power
        bool enemy;
        double damage;        // max(attack, 1) x the factor of its side
    };
    const ShotTuning& t = ShotTuning::Current();
    // Skill power 10 gives 10 x the factor. Power 0 is raised to 1 first, so the shot still does
    // damage. The last case has the first one's power but takes the enemy factor.
    for (const Case& c : {Case{"10", false, 10 * t.DamageFactor}, Case{"0", false, 1 * t.DamageFactor}, Case{"10", true, 10 * t.EnemyDamageFactor}})
    {
        prototype->StatValues.Set("SkillPower", std::stod(c.power));
        // Run again for each case, because the new skill power is written to the prototype's
        // values and must be taken up before the shot is worked out.
        prototype->Initialize();
        hero->IsEnemy = c.enemy;
        hero->Orientation = OrvanEngine::Vector3(1, 0, 0);
        static_cast<FieldCharacter*>(hero.get())->at = OrvanEngine::Vector3(5, 0, 5);
        // Set to something other than zero, so the zero found after the first step proves that the
        // use cleared it.
        hero->Position = OrvanEngine::Vector3(3, 0, 0);
        // Both lists start empty for each case, since the checks below expect exactly one
        // projectile and one announced context.
        field->spawnedObjects.clear();
        announced.clear();
        OrvanEngine::Ref<AbilityUseContext> context = OrvanEngine::New<AbilityUseContext>();
        OrvanEngine::Enumerator routine = (*AbilityKindTable::Find(11))(*hero, 1, *context);
        // The shot is out and announced by the time this first step returns; what remains of the
        // routine is the recovery wait.
        ASSERT_TRUE(routine->MoveNext()) << "it waits its recovery";
        ASSERT_EQ(field->spawnedObjects.size(), 1u);
        auto* p = dynamic_cast<Projectile*>(field->spawnedObjects[0].Get());
        ASSERT_NE(p, nullptr);
        const ProjectileSettings& s = p->get_Settings();
        EXPECT_NEAR(s.damage, c.damage, 1e-9) << "skill power " << c.power << (c.enemy ? ", enemy" : "");
        EXPECT_EQ(s.hitType, 3);
        EXPECT_EQ(s.detail, 11);
        EXPECT_FLOAT_EQ(s.lifetime, 10.0f);
        EXPECT_FALSE(s.destroyOnHit) << "it pierces";
        EXPECT_TRUE(s.needsGround);
        const OrvanEngine::Vector3 at = p->get_transform()->get_position();
        // Measured from GetPosition(), not from the Position field, which the use has set to zero
        // by now.
        EXPECT_NEAR(at.x, hero->GetPosition().x + 1.5f, 1e-4f) << "1.5 ahead along the facing";
        EXPECT_NEAR(at.y, 0.1f, 1e-4f);
        EXPECT_EQ(announced, std::vector<AnyObject>{context.Get()}) << "event 29 carries the use's context";
        EXPECT_EQ(hero->Position, OrvanEngine::Vector3(0, 0, 0)) << "the user stands while it recovers";
        int32_t frames = 0;
        // The cap keeps a routine that never finishes from hanging the test; the time check below
        // would then fail instead.
        while (routine->MoveNext() && frames < 1000)
        {
            Frame();
            ++frames;
        }
        // The wait can end only on a whole frame and the first step ran before the count began,
        // hence a tolerance of two frames.
        EXPECT_NEAR(frames * OrvanEngine::Time::get_deltaTime(), t.RecoverySeconds, 2 * OrvanEngine::Time::get_deltaTime());
        p->Despawn();
    }
    // The last case left the hero marked as an enemy.
    hero->IsEnemy = false;
}

TEST_F(ProjectileWorld, ARainPatternLaunchesAPooledProjectileWithACopyOfItsSettings)
{
    // Changes process-wide tuning, which the last line of the test sets back to defaults for the
    // tests that follow.
    AbilityKindTuning::Current().PatternSection.RainRadius = 2;
    OrvanEngine::Ref<OrvanEngine::GameObject> object = OrvanEngine::New<OrvanEngine::GameObject>("rain");
    bodies.push_back(object);
    object->get_transform()->set_position(OrvanEngine::Vector3(4, 0, 4));
    OrvanEngine::Ref<ProjectileRain> rain = object->AddComponent<ProjectileRain>();
    rain->Owner = hero.get();
    rain->Settings = std::make_shared<ProjectileSettings>(Shot(2.0f, false));
    rain->Start();
    rain->Rearm();
    // Right after Rearm even a tick of 0.01 s launches, so the test needs no frames to pass.
    rain->Tick(0.01f);
    EXPECT_EQ(launched, 1);
    ASSERT_EQ(field->spawnedObjects.size(), 1u);
    auto* p = dynamic_cast<Projectile*>(field->spawnedObjects[0].Get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->get_Shooter(), hero.get());
    EXPECT_DOUBLE_EQ(p->get_Settings().damage, 30);
    // The landing point may lie anywhere in the radius, so only the distance from the rain's
    // object is checked, with a little room for rounding.
    EXPECT_LE(OrvanEngine::Vector3::Distance(p->get_transform()->get_position(), OrvanEngine::Vector3(4, 0, 4)), 2.0001f) << "within the rain radius";
    p->Despawn();
    // Without settings the launch is the null-reference error, and nothing leaves.
    rain->Settings = nullptr;
    // Arms the rain again so that the next tick really tries to launch; without this the missing
    // settings might not be touched.
    rain->Rearm();
    EXPECT_THROW(rain->Tick(0.01f), OrvanEngine::NullReferenceException);
    // Still the one launch from before: the error came before any launch event.
    EXPECT_EQ(launched, 1);
    AbilityKindTuning::Current() = AbilityKindTuning();
}
} // namespace
} // namespace Game::test
