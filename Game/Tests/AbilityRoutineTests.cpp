// The ability routines as the ability-use routine steps them: the pull, the
// blast, the dash, the leap, the charge, the retreat, the summons and the
// split, on the combat world's battlefield. The tests move the characters by
// the velocity each step places them with, as the movers would.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Operations/FloorOps.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Combat/AbilityRoutines.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Tests/CombatTestWorld.h"
#include "Game/Tests/TestPhysicsQueries.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Tests/PhysicsFacingWorld.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Vector3;

// A test runs a routine by hand and then reads what it did from plain lists. SetUp replaces the
// push, follow-up, spawn and action seams with lambdas that only record, so a pushed target stays
// where it is and a summon adds no one to the field. Step does the mover's work between two calls
// of MoveNext. Tuning, seams and the registered services live outside the fixture, so a test
// changes them freely and SetUp and TearDown put them back.
struct AbilityRoutineTest : CombatWorld
{
    // The same value goes to the engine's fixed frame time in SetUp, so the distance Step moves a
    // character and the time a routine counts for a step agree.
    static constexpr float kStep = 0.02f;
    std::unique_ptr<OrvanEngine::scripttest::ScopedTestTimeManager> time;
    // Real rays for the sight checks; the sphere checks stay the floor tests' stand-in.
    std::unique_ptr<OrvanEngine::scripttest::PhysicsFacingScene> physics;
    // Starts empty: a test that expects a routine to find a prototype by its name must register it
    // here first.
    std::shared_ptr<CharacterPrototypeRegistry> registry = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> bodies;
    // The target is a plain pointer that owns nothing; it is good for as long as the field or the
    // test itself holds the character.
    struct Push
    {
        Character* target;
        Vector3 velocity;
    };
    std::vector<Push> pushes;
    std::vector<std::pair<double, float>> followUps;  // damage, delay
    // The data of each requested spawn in the order of the requests. The tests compare by index,
    // so a loop over cases clears it first.
    std::vector<SpawningData> spawned;
    std::vector<std::pair<Character*, int32_t>> notices;  // event 29
    std::vector<int32_t> actions;
    // One record serves the whole test, so its kill count adds up over the routines run with it,
    // and a flag left by one case must be set back before the next.
    std::shared_ptr<AbilityUseRecord> record = std::make_shared<AbilityUseRecord>();

    void SetUp() override
    {
        // Before the world's start: its stand-in for the unscaled frame time outlives the time bindings' registration.
        time = std::make_unique<OrvanEngine::scripttest::ScopedTestTimeManager>();
        CombatWorld::SetUp();
        // Every stat the routines read; the abilities' damage is the skill power's.
        for (const char* stat : {"MaxHealth", "Attack", "AttackRate", "AttackRange"})
            prototype->StatValues.Set(stat, 0.0);
        prototype->StatValues.Set("SkillPower", 10.0);
        prototype->Initialize();
        OrvanEngine::Time::set_fixedDeltaTime(kStep);
        OrvanEngine::Time::set_timeScale(1.0f);
        physics = std::make_unique<OrvanEngine::scripttest::PhysicsFacingScene>();
        StandInForSphereChecks();
        TakenPoints().clear();
        // Back to the default tuning before the test sets its own values; the tests write straight
        // into this shared object.
        AbilityTuning::Current() = AbilityTuning();
        // The lambdas hold the fixture's address, which is why TearDown resets the seams before
        // anything else: a call after the fixture's end would write into a dead object.
        AbilitySeams::Push() = [this](Character& t, Vector3 v) { pushes.push_back({&t, v}); };
        AbilitySeams::FollowUp() = [this](Character&, double damage, float delay) { followUps.emplace_back(damage, delay); };
        AbilitySeams::Spawn() = [this](const SpawningData& d) -> CharacterRef {
            // The request is kept and no character is handed back, so a routine under test has to
            // cope with a null result.
            spawned.push_back(d);
            return nullptr;
        };
        AbilitySeams::StartAction() = [this](Character&, int32_t action) { actions.push_back(action); };
        hub->add_EffectTriggered(
            GameEvent029Handler::Lambda([this](Character* c, SkillKind kind, AnyObject) { notices.emplace_back(c, static_cast<int32_t>(kind)); }));
        ServiceRegistry::set_CharacterPrototypes(registry);
        record->Subject = hero.get();
        // The hero stands on the field: the last one standing takes no hit.
        field->characters.push_back(hero);
    }
    void TearDown() override
    {
        AbilitySeams::Reset();
        AbilityTuning::Current() = AbilityTuning();
        // The bodies go before the physics scene, since a wall among them carries a collider. The
        // check passes over one that is already gone.
        for (auto& b : bodies)
            if (b)
                OrvanEngine::Object::DestroyImmediate(b);
        physics.reset();
        StandInForSphereChecks();
        CombatWorld::TearDown();
        // Made before the world and released after it, the reverse of SetUp's order.
        time.reset();
    }
    // A body for the routines that put a character on a layer and back.
    void GiveBody(Character& c)
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(c.Name.empty() ? "body" : c.Name);
        bodies.push_back(go);
        OrvanEngine::Ref<CharacterMover> mover = go->AddComponent<CharacterMover>();
        c.Mover = mover;
    }
    // An unchecked cast: it relies on the world having made its hero as a FieldCharacter.
    FieldCharacter& Hero() { return static_cast<FieldCharacter&>(*hero); }
    // One step of the routine; the mover's part: the character goes by its placed velocity.
    static bool Step(OrvanEngine::Enumerator& routine, FieldCharacter& mover)
    {
        mover.at = mover.at + mover.Position * kStep;
        return routine->MoveNext();
    }
    // Returns how many steps ended in a yield. The last one, which ends the routine, is not
    // counted, so a routine that finishes on its first call gives 0. A yield the test took before
    // handing the routine over is missing from the count too. The limit keeps an endless routine
    // from hanging the run.
    static int32_t StepToEnd(OrvanEngine::Enumerator routine, FieldCharacter& mover, int32_t limit = 100000)
    {
        int32_t steps = 0;
        while (steps < limit && Step(routine, mover))
            ++steps;
        return steps;
    }
    int32_t Count29(int32_t kind) const
    {
        int32_t n = 0;
        for (const auto& [c, k] : notices)
            n += k == kind ? 1 : 0;
        return n;
    }
    // Copies the matching lines in the order they were struck, so clearing hits later leaves the
    // result alone.
    std::vector<HitLine> HitsOfKind(int32_t kind) const
    {
        std::vector<HitLine> out;
        for (const HitLine& h : hits)
            if (h.abilityKind == kind)
                out.push_back(h);
        return out;
    }
};

TEST_F(AbilityRoutineTest, APullWithoutTargetsStillWaitsItsTimeAndAnnouncesItselfOnceAtHalfTime)
{
    // One second in frames of 0.02 s makes 50 steps, and the notice is due near step 25. Both
    // checks allow one step for rounding of the summed frame times.
    AbilityTuning::Current().Pull.Duration = 1.0f;
    // Frames of 0.02 s of real time, as the player's loop makes them.
    TestDevice::UnscaledDeltaTime() = kStep;
    OrvanEngine::Enumerator routine = PullAbility::Run(hero.get(), 0, record);
    int32_t steps = 0, noticedAt = -1;
    // The first call is made outside the count. Unlike StepToEnd, this loop does count the step
    // that ends the routine.
    for (bool more = routine->MoveNext(); more && steps < 100000; ++steps)
    {
        more = routine->MoveNext();
        // The counter goes up only after the body, hence the plus one; the first test keeps the
        // earliest step at which the notice was there.
        if (noticedAt < 0 && Count29(13) == 1)
            noticedAt = steps + 1;
    }
    EXPECT_NEAR(steps, 50, 1) << "the full wait";
    EXPECT_EQ(Count29(13), 1);
    EXPECT_NEAR(noticedAt, 25, 1) << "at half time";
    EXPECT_TRUE(hits.empty());
}

TEST_F(AbilityRoutineTest, APullDrawsItsTargetsInHitsEachAndItsFollowUpsStartATenthOfASecondApart)
{
    AbilityTuning::Current().Pull.Duration = 0.1f;
    // Gives the caster modifier 115, whose factor the follow-ups' damage is checked against below.
    owners->modifiers[hero.get()].Add(115, 1.0f);
    std::vector<std::shared_ptr<FieldCharacter>> targets;
    // Centres at 2, 4 and 3 from the caster, all within the pull's radius of 6; the one made below
    // at 9 is outside. One stands on the negative side so that the direction check covers both
    // signs.
    for (float x : {2.0f, 4.0f, -3.0f})
        targets.push_back(Enemy(Vector3(x, 0, 0)));
    // Little enough health to fall to the hit. It still gets its push and its follow-up, so the
    // counts below stay at three.
    targets[1]->Health = 0.5;
    auto far = Enemy(Vector3(0, 0, 9));
    StepToEnd(PullAbility::Run(hero.get(), 0, record), Hero());

    ASSERT_EQ(pushes.size(), 3u) << "the one beyond the radius stays";
    for (const Push& p : pushes)
        EXPECT_LT(p.velocity.x * p.target->GetPosition().x, 0.0f) << "drawn toward the caster";
    // The first target's centre is 2 away but the gap counted is 1, as the two bodies' radii come
    // off. A push speed of 8 and a radius of 6 then give 8 * 1 / 6, about 1.33.
    EXPECT_NEAR(pushes[0].velocity.get_magnitude(), 8.0f * (1.0f / 6.0f), 1e-4f) << "push speed times the gap over the radius";
    const std::vector<HitLine> pulled = HitsOfKind(13);
    ASSERT_EQ(pulled.size(), 3u);
    EXPECT_EQ(record->KillCount, 1) << "the one that fell counts once";
    ASSERT_EQ(followUps.size(), 3u);
    for (size_t i = 0; i < followUps.size(); ++i)
    {
        // Delays of 0, 0.1 and 0.2 s in the order of the targets.
        EXPECT_FLOAT_EQ(followUps[i].second, 0.1f * static_cast<float>(i));
        EXPECT_DOUBLE_EQ(followUps[i].first, pulled[0].amount * AbilityTuning::Current().PerkFactor115);
    }
    EXPECT_DOUBLE_EQ(far->Health, far->maxHealth);
}

TEST_F(AbilityRoutineTest, ABlastTakesItsSectionsShareOnlyForTheSentinelAndPushesButSparesCompanions)
{
    AbilityTuning::Current().Blast.DefaultAmount = 0.1f;
    // The caster is an enemy, which makes the hero its opponent and leaves the companion, on the
    // hero's side, to show the difference between being pushed and being hit.
    auto caster = Enemy(Vector3(0, 0, 0));
    Hero().at = Vector3(1, 0, 0);
    auto companion = Make(Vector3(-1, 0, 0));
    companion->IsCompanion = true;
    companion->IsHero = true;  // on the hero's side
    companion->Owner = player.get();
    field->characters.push_back(companion);
    struct Case
    {
        double amount;
        double hit;
    };
    // With the sentinel the section's 0.1 applies: 0.1 * 100 = 10. A given amount of 0.3 is used
    // as it is, 0.3 * 100 = 30, whatever the section says.
    for (const Case& c : {Case{BlastAbility::kDefaultAmount, 10.0}, Case{0.3, 30.0}})
    {
        hits.clear();
        pushes.clear();
        // The first case's blast may have taken health, so the second starts from full again.
        hero->Health = 100;
        BlastAbility::Blast(*caster, c.amount, record.get());
        bool companionPushed = false;
        for (const Push& p : pushes)
            companionPushed = companionPushed || p.target == companion.get();
        EXPECT_TRUE(companionPushed);
        const std::vector<HitLine> blasts = HitsOfKind(27);
        ASSERT_EQ(blasts.size(), 1u) << "the hero only";
        EXPECT_EQ(blasts[0].target, hero.get());
        EXPECT_NEAR(blasts[0].amount, c.hit, 1e-4) << "a share of the target's maximum health";
    }
}

TEST_F(AbilityRoutineTest, ADashTakesTheNearestOpponentWithinAQuarterBeyondItsRangeAndStrikesOnceInReach)
{
    const float range = AbilityTuning::Current().DashSection.Range;
    struct Case
    {
        float at;
        bool taken;
    };
    // The limit lies at 1.25 times the range, so 1.2 is inside it and 1.3 outside.
    for (const Case& c : {Case{1.2f * range, true}, Case{1.3f * range, false}})
    {
        auto enemy = Enemy(Vector3(c.at, 0, 0));
        Hero().at = Vector3(0, 0, 0);
        // Facing +z while the enemy lies along +x: a dash without a target then leaves along
        // another axis than one that took the enemy.
        hero->Orientation = Vector3(0, 0, 1);
        record->TargetFlag = 0;
        hits.clear();
        OrvanEngine::Enumerator routine = DashAbility::Run(hero.get(), 1, record);
        // The first step chooses the target before anything moves, so flag and target can be read
        // here.
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_EQ(record->TargetFlag, c.taken ? 1 : 0) << c.at;
        EXPECT_EQ(hero->Target, c.taken ? enemy.get() : nullptr);
        const int32_t steps = StepToEnd(std::move(routine), Hero());
        const float speed = AbilityTuning::Current().DashSection.Speed;
        // Even with a target the dash is over after its own range. At 1.2 times the range the
        // enemy is still a fifth of the range away, so nothing is struck.
        EXPECT_NEAR(static_cast<float>(steps), range / (speed * kStep), 1.0f) << "it travels its range";
        if (!c.taken)
        {
            EXPECT_NEAR(Hero().at.z, range, speed * kStep) << "along its forward vector";
        }
        EXPECT_TRUE(hits.empty()) << "it ends out of reach";
        // Taken off the field and marked dead, so the next case and the near dash below cannot
        // find it.
        FloorOps::RemoveCharacter(enemy.get());
        enemy->IsDead = true;
    }

    // Near: it stops as soon as it is in reach and strikes; a kill counts and pushes nothing.
    AbilityTuning::Current().DashSection.StrikePoint = 0.0f;
    auto near = Enemy(Vector3(3, 0, 0));
    near->Health = 0.5;
    Hero().at = Vector3(0, 0, 0);
    notices.clear();
    pushes.clear();
    OrvanEngine::Enumerator routine = DashAbility::Run(hero.get(), 1, record);
    ASSERT_TRUE(routine->MoveNext());
    ASSERT_TRUE(Step(routine, Hero()));
    EXPECT_EQ(Count29(7), 1) << "announced in the first moving step";
    const int32_t steps = StepToEnd(std::move(routine), Hero());
    // From 3 apart to contact at 1 leaves 2 units, five steps of 0.4. One moving step was already
    // taken above, so six leaves slack for rounding.
    EXPECT_LE(steps, 6) << "two units at 0.4 a step";
    ASSERT_EQ(HitsOfKind(7).size(), 1u);
    EXPECT_EQ(record->KillCount, 1);
    EXPECT_TRUE(pushes.empty());
}

TEST_F(AbilityRoutineTest, ADashRunsUntilTheBodiesTouchWhateverTheCastersAttackReach)
{
    // A reach of 5 would hold the opponent 3 away in reach before the dash moved at all.
    prototype->StatValues.Set("AttackRange", 5.0);
    prototype->Initialize();
    ASSERT_GE(hero->GetAttackRange(true), 5.0f);
    AbilityTuning::Current().DashSection.StrikePoint = 0.0f;
    auto target = Enemy(Vector3(3, 0, 0));
    // Enough health to live through the strike, so this run ends on contact and not with a kill.
    target->Health = 1000;
    Hero().at = Vector3(0, 0, 0);
    OrvanEngine::Enumerator routine = DashAbility::Run(hero.get(), 1, record);
    ASSERT_TRUE(routine->MoveNext());
    StepToEnd(std::move(routine), Hero());
    const float touching = hero->get_Radius() + target->get_Radius();
    EXPECT_LE(3.0f - Hero().at.x, touching + 1e-4f) << "it ran up to the opponent";
    // The dash can overshoot by less than one step. With contact at 1 and 0.4 a step the gap goes
    // 3, 2.6, 2.2, 1.8, 1.4, 1.0, and it must end above 0.6.
    EXPECT_GT(3.0f - Hero().at.x, touching - AbilityTuning::Current().DashSection.Speed * kStep - 1e-4f) << "and stopped there";
    EXPECT_EQ(HitsOfKind(7).size(), 1u) << "the strike lands on contact";
}

TEST_F(AbilityRoutineTest, ADashPassesOverTheNearestOpponentWhenAWallHidesIt)
{
    auto hidden = Enemy(Vector3(3, 0, 0));
    auto seen = Enemy(Vector3(0, 0, 5));
    OrvanEngine::Ref<OrvanEngine::GameObject> wall = OrvanEngine::New<OrvanEngine::GameObject>("wall");
    bodies.push_back(wall);
    // Half way along x to the nearer enemy. The other one lies along z, so its line of sight stays
    // clear.
    wall->get_transform()->set_position(Vector3(1.5f, 0, 0));
    wall->AddComponent<OrvanEngine::BoxCollider>();
    // Only the wall's active state differs between the two rounds, so a change of target can come
    // from nothing else.
    for (bool walled : {true, false})
    {
        wall->SetActive(walled);
        Hero().at = Vector3(0, 0, 0);
        OrvanEngine::Enumerator routine = DashAbility::Run(hero.get(), 1, record);
        // One step is enough, since the target is chosen in it; the rest of the dash is dropped.
        ASSERT_TRUE(routine->MoveNext());
        EXPECT_EQ(hero->Target, walled ? seen.get() : hidden.get()) << (walled ? "the wall hides the nearer one" : "in sight, the nearer one");
    }
}

TEST_F(AbilityRoutineTest, ALeapOrRetreatStartingAtFiveOrSlowerStopsAtOnce)
{
    auto imp = std::make_shared<CharacterPrototype>();
    // The leap looks its helper up under this id, so the prototype must be registered under the
    // same one.
    imp->Id = AbilityTuning::Current().LeapPrototype;
    registry->Register(imp, 0.5f);
    struct Case
    {
        float speed;
        bool moves;
    };
    // 5 itself is on the stopping side, and 5.5 is the nearest case that moves.
    for (const Case& c : {Case{5.0f, false}, Case{5.5f, true}, Case{15.0f, true}})
    {
        AbilityTuning::Current().LeapSection.Speed = c.speed;
        AbilityTuning::Current().RetreatSection.Speed = c.speed;
        Hero().at = Vector3(0, 0, 0);
        OrvanEngine::Enumerator leap = LeapAbility::Run(hero.get(), 1, record);
        ASSERT_TRUE(leap->MoveNext());
        EXPECT_EQ(hero->Position.get_magnitude() > 0.0f, c.moves) << "leap at " << c.speed;
        StepToEnd(std::move(leap), Hero());
        // The hero faces +z, so going backwards makes z negative; a leap that stops at once leaves
        // it at 0.
        EXPECT_EQ(Hero().at.z < 0.0f, c.moves) << "backwards";
        // Position is the velocity: left above zero, it would carry the character on after the
        // routine's end.
        EXPECT_EQ(hero->Position, Vector3(0, 0, 0)) << "stopped at the end";

        OrvanEngine::Enumerator retreat = RetreatAbility::Run(hero.get());
        ASSERT_TRUE(retreat->MoveNext());
        EXPECT_EQ(hero->Position.get_magnitude() > 0.0f, c.moves) << "retreat at " << c.speed;
    }
    // One helper for each of the three leaps, also for the one that did not move; the retreats ask
    // for none.
    ASSERT_EQ(spawned.size(), 3u);
    EXPECT_EQ(spawned[0].Prototype, imp);
    EXPECT_EQ(Count29(8), 3);
}

TEST_F(AbilityRoutineTest, ARetreatHitDuringItsWaitStartsActionElevenAtTheNextStep)
{
    // Below the speed at which a retreat moves, so the routine goes straight to its wait.
    AbilityTuning::Current().RetreatSection.Speed = 4.0f;
    AbilityTuning::Current().RetreatSection.Wait = 10.0f;
    OrvanEngine::Enumerator retreat = RetreatAbility::Run(hero.get());
    ASSERT_TRUE(retreat->MoveNext());
    ASSERT_TRUE(retreat->MoveNext());
    EXPECT_TRUE(actions.empty()) << "still waiting";
    // The wait would last 10 / 0.02 = 500 steps. Losing a single point of health ends it at the
    // next step.
    hero->Health -= 1;
    EXPECT_FALSE(retreat->MoveNext());
    EXPECT_EQ(actions, std::vector<int32_t>{11});

    AbilityTuning::Current().RetreatSection.Wait = 0.0f;
    actions.clear();
    // Zero counted steps means that the routine ended within its first call, without a yield.
    EXPECT_EQ(StepToEnd(RetreatAbility::Run(hero.get()), Hero()), 0) << "no wait: the action at once";
    EXPECT_EQ(actions, std::vector<int32_t>{11});
}

TEST_F(AbilityRoutineTest, AChargeStrikesWithinThreeRadiiAtOnceOrAfterTwoSecondsAndSlidesOnlyAboveTheSquaredSpeedOf500)
{
    // The charge puts its caster on another layer and back, which takes a body with a mover.
    GiveBody(*hero);
    // No target: nothing.
    EXPECT_FALSE(ChargeAbility::Run(hero.get(), 1, record)->MoveNext());
    EXPECT_TRUE(hits.empty());

    struct Case
    {
        float speed;
        int32_t slideSteps;
    };
    // Speed 25: 625, then 15 (225) after one step; 22 (484) does not slide.
    for (const Case& c : {Case{25.0f, 1}, Case{22.0f, 0}})
    {
        AbilityTuning::Current().ChargeSection.Speed = c.speed;
        auto close = Enemy(Vector3(1.2f, 0, 0));
        // The charge gets its target from the test, where the dash tests leave the search to the
        // routine.
        CharacterOps::SetTarget(hero.get(), close.get(), Vector3());
        Hero().at = Vector3(0, 0, 0);
        hits.clear();
        const int32_t steps = StepToEnd(ChargeAbility::Run(hero.get(), 1, record), Hero());
        // The strike itself costs no yield, so the count is the slide's steps alone: one at 25 and
        // none at 22.
        EXPECT_EQ(steps, c.slideSteps) << "speed " << c.speed;
        EXPECT_EQ(HitsOfKind(26).size(), 1u) << "struck in the first step";
        EXPECT_EQ(hero->Position, Vector3(0, 0, 0));
        // Off the field, so the next case has one close enemy again.
        FloorOps::RemoveCharacter(close.get());
    }

    // Out of reach and standing still: after two seconds of scaled time it strikes anyway.
    auto distant = Enemy(Vector3(50, 0, 0));
    CharacterOps::SetTarget(hero.get(), distant.get(), Vector3());
    AbilityTuning::Current().ChargeSection.Speed = 1.0f;
    OrvanEngine::Time::set_timeScale(2.0f);
    hits.clear();
    notices.clear();
    OrvanEngine::Enumerator charge = ChargeAbility::Run(hero.get(), 1, record);
    int32_t steps = 0;
    // MoveNext is called directly and not through Step, so the hero never moves and the distance
    // stays 50. The loop ends at the step that strikes, which is not counted.
    while (charge->MoveNext() && HitsOfKind(26).empty())
        ++steps;
    // Each step is worth 0.02 * 2 = 0.04 s, and 2 / 0.04 = 50.
    EXPECT_NEAR(steps, 50, 1) << "fifty steps of 0.02 s at scale 2";
    EXPECT_EQ(HitsOfKind(26).size(), 1u);
    EXPECT_EQ(Count29(26), 1);
}

TEST_F(AbilityRoutineTest, ASummonWithoutRoomRaisesNothingPastItsLimitStillAnnouncesAndSideTwoFansOut)
{
    AbilityTuning::Summon& s = AbilityTuning::Current().SummonSection;
    s.Entries = {AbilityTuning::SummonEntry{.Kind = 19, .SideMode = 2, .Count = 3, .HealthScale = 0.5f}};
    s.Scatter = 2.0f;
    auto picked = std::make_shared<CharacterPrototype>();
    std::vector<int32_t> sides;
    // Captures the test's locals by reference; the seam must not be used after the test, and
    // TearDown's reset sees to that.
    AbilitySeams::PickSummon() = [&](int32_t side, int32_t) {
        sides.push_back(side);
        return picked;
    };
    // Without a registry the prototypes can come only from the PickSummon seam above.
    ServiceRegistry::Clear(GameService::CharacterPrototypes);
    auto summoner = Enemy(Vector3(0, 0, 0));
    summoner->Rank = 5;
    hero->IsDead = true;
    struct Case
    {
        int32_t limit;
        int32_t others;
        size_t spawned;
        int32_t announced;
    };
    // With a limit of 2, exactly two others give neither summons nor notice, while three still
    // give the notice. The last case has room and raises all three.
    for (const Case& c : {Case{2, 2, 0, 0}, Case{2, 3, 0, 1}, Case{12, 0, 3, 1}})
    {
        // Everyone but the summoner dies before the case adds its own, so the number of living
        // others is exactly the one in the case.
        for (const CharacterRef& ch : field->characters)
            if (ch.get() != summoner.get())
                ch->IsDead = true;
        for (int32_t i = 0; i < c.others; ++i)
            Enemy(Vector3(20.0f + static_cast<float>(i), 0, 0));
        s.Limit = c.limit;
        spawned.clear();
        notices.clear();
        StepToEnd(SummonAbility::Run(19, summoner.get(), 1, record), *summoner);
        EXPECT_EQ(spawned.size(), c.spawned) << "limit " << c.limit << " with " << c.others;
        EXPECT_EQ(Count29(19), c.announced) << "limit " << c.limit << " with " << c.others;
    }
    // Behind the summoner (forward +z) at 0, -17 and 34 degrees.
    ASSERT_EQ(spawned.size(), 3u);
    const float angles[] = {0.0f, -17.0f, 34.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        const float a = angles[i] * 3.14159265f / 180.0f;
        // The scatter of 2 is the distance from the summoner. The angles grow by 17 degrees and
        // change sides: -17 gives about (0.58, -1.91) and 34 about (-1.12, -1.66).
        EXPECT_NEAR(spawned[i].PositionX, -2.0f * std::sin(a), 1e-4f) << i;
        EXPECT_NEAR(spawned[i].PositionZ, -2.0f * std::cos(a), 1e-4f) << i;
        EXPECT_EQ(spawned[i].Prototype, picked);
        // A summoner of rank 5 raises level 3 here, whereas a split's copy keeps its caster's
        // rank.
        EXPECT_EQ(spawned[i].Level, 3);
        EXPECT_FLOAT_EQ(spawned[i].HealthFactor, 0.5f);
    }
    // The list is not cleared between the cases, so three entries in all show that a summon that
    // raises nothing does not pick either.
    EXPECT_EQ(sides, (std::vector<int32_t>{2, 2, 2}));
}

// The floor's block set answers for a summon category the registry lacks: block set 3 holds undead.
struct CryptFloor final : IFloorDefinition
{
    // The test changes it while the floor holds the same object, so the next summon sees the new
    // set.
    int32_t blockSet = 0;
    std::vector<std::string> scenes;
    int32_t get_FloorKind() const override { return 1; }
    bool HasEntries() const override { return false; }
    bool get_HasContent() const override { return true; }
    const std::vector<std::string>& get_SceneNames() const override { return scenes; }
    int32_t get_EnvironmentKind() const override { return blockSet; }
};
struct CryptSets final : IBlockSetCategories
{
    std::vector<CharacterCategory> GetCategories(int32_t blockSet) override
    {
        // Any set but 3 answers with an empty list, which leaves the summon without a category to
        // choose from.
        return blockSet == 3 ? std::vector<CharacterCategory>{CharacterCategory::Undead} : std::vector<CharacterCategory>{};
    }
};

TEST_F(AbilityRoutineTest, ASummonTakesItsKindFromTheBlockSetOfTheFloorItIsCastOn)
{
    AbilityTuning::Summon& s = AbilityTuning::Current().SummonSection;
    s.Entries = {AbilityTuning::SummonEntry{.Kind = 19, .SideMode = 0, .Count = 1, .HealthScale = 1.0f}};
    s.Limit = 12;
    registry->LoadCharacterTable("ghoul\tn\t\tUndead\tBrute\n", "Config/Characters");
    // The fixture does not restore this one, so the test keeps the old source and puts it back at
    // the end.
    std::shared_ptr<IBlockSetCategories> before = IBlockSetCategories::Current();
    IBlockSetCategories::Current() = std::make_shared<CryptSets>();
    auto crypt = std::make_shared<CryptFloor>();
    floor->definition = crypt;
    auto summoner = Enemy(Vector3(0, 0, 0));
    for (int32_t blockSet : {3, 0})
    {
        crypt->blockSet = blockSet;
        spawned.clear();
        StepToEnd(SummonAbility::Run(19, summoner.get(), 1, record), *summoner);
        // The spawn is asked for in both rounds; with block set 0 it goes out without a prototype,
        // which is why the next check tests the pointer before reading the id.
        ASSERT_EQ(spawned.size(), 1u) << blockSet;
        EXPECT_EQ(spawned[0].Prototype ? spawned[0].Prototype->Id : "none", blockSet == 3 ? "ghoul" : "none") << "block set " << blockSet;
    }
    IBlockSetCategories::Current() = before;
}

TEST_F(AbilityRoutineTest, TheLeapsHelperTheSplitsCopyAndASummonFaceAsTheirCasterDoes)
{
    auto imp = std::make_shared<CharacterPrototype>();
    imp->Id = AbilityTuning::Current().LeapPrototype;
    registry->Register(imp, 0.5f);
    AbilityTuning::Summon& s = AbilityTuning::Current().SummonSection;
    s.Entries = {AbilityTuning::SummonEntry{.Kind = 19, .SideMode = 1, .Count = 1, .HealthScale = 1.0f}};
    s.Limit = 12;
    AbilitySeams::PickSummon() = [&](int32_t, int32_t) { return imp; };
    auto caster = Enemy(Vector3(0, 0, 0));
    // The split looks up its caster's own prototype by name, so the caster must bear a registered
    // one.
    caster->PrototypeName = imp->Id;
    caster->Orientation = Vector3(1, 0, 0);  // a quarter turn about the vertical
    StepToEnd(LeapAbility::Run(caster.get(), 1, record), *caster);
    StepToEnd(SplitAbility::Run(caster.get()), *caster);
    StepToEnd(SummonAbility::Run(19, caster.get(), 1, record), *caster);
    ASSERT_EQ(spawned.size(), 3u);
    const char* names[] = {"leap", "split", "summon"};
    for (size_t i = 0; i < 3; ++i)
    {
        // A quarter turn from +z to +x is the quaternion with y = sin 45 and w = cos 45, both the
        // square root of 0.5.
        EXPECT_NEAR(spawned[i].RotationY, std::sqrt(0.5f), 1e-5f) << names[i];
        EXPECT_NEAR(spawned[i].RotationW, std::sqrt(0.5f), 1e-5f) << names[i];
    }
}

TEST_F(AbilityRoutineTest, ASplitAtFullHealthWithHalfLeavesTheCasterAndItsCopyAtHalf)
{
    auto splitter = std::make_shared<CharacterPrototype>();
    splitter->Id = "splitter";
    registry->Register(splitter, 0.5f);
    // Applied to the caster's full 100 it leaves 50, and the copy gets the same factor as its
    // share of health.
    AbilityTuning::Current().SplitHealthFactor = 0.5f;
    auto caster = Enemy(Vector3(0, 0, 0));
    caster->PrototypeName = "splitter";
    caster->Rank = 4;
    StepToEnd(SplitAbility::Run(caster.get()), *caster);
    EXPECT_DOUBLE_EQ(caster->Health, 50.0);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].Prototype, splitter);
    EXPECT_EQ(spawned[0].Level, 4);
    EXPECT_FLOAT_EQ(spawned[0].HealthFactor, 0.5f);
    // The copy stays on its caster's side.
    EXPECT_EQ(spawned[0].Enemy, 1);
    EXPECT_EQ(spawned[0].EnemyVariant3, 1);
}
} // namespace
} // namespace Game::test
