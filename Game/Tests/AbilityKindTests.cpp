// The fight's own ability kinds and the perk triggers: the spin volley's fan,
// the chain strike's visiting order and repeat damage, and the hero's
// counter-hits (a share of the damage rounded half to even).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Game/Gameplay/Abilities/AbilityHits.h"
#include "Game/Gameplay/Abilities/AbilityKinds.h"
#include "Game/Gameplay/Abilities/PerkTriggerService.h"
#include "Game/Gameplay/Abilities/ProjectilePatterns.h"
#include "Game/Tests/CombatTestWorld.h"
#include "Game/Tests/TestPhysicsQueries.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
struct AbilityKindTest : CombatWorld
{
    std::unique_ptr<OrvanEngine::scripttest::ScopedTestTimeManager> time;
    void SetUp() override
    {
        CombatWorld::SetUp();
        time = std::make_unique<OrvanEngine::scripttest::ScopedTestTimeManager>();
        OrvanEngine::Time::set_fixedDeltaTime(0.02f);
        StandInForSphereChecks();
        TakenPoints().clear();
        AbilityKindTuning::Current() = AbilityKindTuning();
    }
    void TearDown() override
    {
        AbilityKinds::Seams::Reset();
        AbilityKindTuning::Current() = AbilityKindTuning();
        time.reset();
        CombatWorld::TearDown();
    }
    static int32_t StepToEnd(OrvanEngine::Enumerator routine)
    {
        int32_t steps = 0;
        while (routine->MoveNext() && steps < 100000)
            ++steps;
        return steps;
    }
    static float Heading(OrvanEngine::Vector3 v) { return std::atan2(v.x, v.z) * 57.29578f; }
    // A prototype whose attack and skill power are 0 (what the ability damage reads).
    static std::shared_ptr<CharacterPrototype> Fighting(int32_t category)
    {
        auto p = std::make_shared<CharacterPrototype>();
        p->Category = static_cast<CharacterCategory>(category);
        p->Radius = 0.5f;
        for (const char* stat : {"MaxHealth", "Attack", "SkillPower", "AttackRange"})
            p->StatValues.Set(stat, 0.0);
        p->Initialize();
        return p;
    }
};

TEST_F(AbilityKindTest, AVolleyOfFiveOverSixtyDegreesLeavesOnceInTheStartFanWhateverTheSpinFaces)
{
    struct Case
    {
        int32_t count;
        float arc;
        std::vector<float> headings;
    };
    const std::vector<Case> cases{
        {5, 60.0f, {30, 18, 6, -6, -18}},
        {2, 90.0f, {45, 0}},
        {0, 60.0f, {}},
    };
    for (const Case& c : cases)
    {
        AbilityKindTuning::Current().VolleySection.Count = c.count;
        AbilityKindTuning::Current().VolleySection.Arc = c.arc;
        auto user = Enemy(OrvanEngine::Vector3(0, 0, 0));
        user->Prototype = Fighting(1);
        std::vector<AbilityKinds::VolleyShot> shots;
        AbilityKinds::Seams::Launch() = [&](Character&, const AbilityKinds::VolleyShot& s) { shots.push_back(s); };
        StepToEnd(AbilityKinds::SpinVolleyAbility::Create(*user));
        ASSERT_EQ(shots.size(), c.headings.size()) << c.count << " shots";
        for (size_t i = 0; i < shots.size(); ++i)
        {
            EXPECT_NEAR(Heading(shots[i].direction), c.headings[i], 0.01f) << "shot " << i;
            EXPECT_FLOAT_EQ(shots[i].origin.y, 1.5f);
            EXPECT_DOUBLE_EQ(shots[i].damage, 1.0) << "skill power below 1 counts 1";
        }
    }
}

TEST_F(AbilityKindTest, AChainStrikeOfFiveOverThreeTargetsVisitsTheSecondThirdFirstSecondThird)
{
    auto chainer = Fighting(9);
    auto user = Enemy(OrvanEngine::Vector3(0, 0, 0));
    user->Prototype = chainer;
    std::vector<std::shared_ptr<FieldCharacter>> targets;
    for (float x : {1.0f, 2.0f, 3.0f})
    {
        auto t = Make(OrvanEngine::Vector3(x, 0, 0));
        t->IsHero = true;
        field->characters.push_back(t);
        targets.push_back(t);
    }
    OrvanEngine::Ref<AbilityUseContext> context = OrvanEngine::New<AbilityUseContext>();
    AbilityKinds::ChainStrikeAbility::Aim(*user, *context);
    EXPECT_FALSE(context->Cancelled);
    EXPECT_EQ(context->TargetCount, 3);
    hits.clear();
    StepToEnd(AbilityKinds::ChainStrikeAbility::Create(*user, 1, *context));
    ASSERT_EQ(hits.size(), 5u);
    const std::vector<Character*> order{targets[1].get(), targets[2].get(), targets[0].get(), targets[1].get(), targets[2].get()};
    const float repeat = AbilityKindTuning::Current().ChainSection.RepeatFactor;
    const std::vector<double> amounts{1, 1, 1, repeat, repeat};
    for (size_t i = 0; i < hits.size(); ++i)
    {
        EXPECT_EQ(hits[i].target, order[i]) << "jump " << i;
        EXPECT_NEAR(hits[i].amount, amounts[i], 1e-6) << "jump " << i;
        EXPECT_EQ(hits[i].abilityKind, 10);
    }
}

TEST_F(AbilityKindTest, AChainStrikeWhoseOnlyTargetFallsEndsAtTheNextJump)
{
    auto chainer = Fighting(9);
    auto user = Enemy(OrvanEngine::Vector3(0, 0, 0));
    user->Prototype = chainer;
    auto only = Make(OrvanEngine::Vector3(1, 0, 0));
    only->IsHero = true;
    only->Health = 1;
    field->characters.push_back(only);
    OrvanEngine::Ref<AbilityUseContext> context = OrvanEngine::New<AbilityUseContext>();
    hits.clear();
    StepToEnd(AbilityKinds::ChainStrikeAbility::Create(*user, 1, *context));
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_EQ(context->KillCount, 1);
    EXPECT_TRUE(context->Killed);
    EXPECT_EQ(user->Target, nullptr);
}

TEST_F(AbilityKindTest, AHitOnTheHeroSendsBackItsShareRoundedHalfToEven)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> object = OrvanEngine::New<OrvanEngine::GameObject>("perks");
    object->AddComponent<PerkTriggerService>();
    auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
    enemy->maxHealth = enemy->Health = 1000;
    hero->Health = 1000;
    // The last living character on a field takes no hit: the hero stands there too.
    field->characters.push_back(hero);
    owners->modifiers[hero.get()].Add(81, 0.25f);
    struct Case
    {
        int32_t type;
        double damage;
        double sent;   // 0: nothing sent
    };
    for (const Case& c : {Case{2, 100, 25}, Case{2, 2, 0}, Case{2, 6, 2}, Case{1, 100, 0}})
    {
        hits.clear();
        AbilityHit(enemy.get(), hero.get(), false, c.type, 0, c.damage);
        ASSERT_GE(hits.size(), 1u);
        if (c.sent == 0)
        {
            EXPECT_EQ(hits.size(), 1u) << "type " << c.type << ", damage " << c.damage;
            continue;
        }
        ASSERT_EQ(hits.size(), 2u) << "damage " << c.damage;
        EXPECT_EQ(hits[1].attacker, hero.get());
        EXPECT_EQ(hits[1].target, enemy.get());
        EXPECT_EQ(hits[1].hitKind, 2);
        EXPECT_DOUBLE_EQ(hits[1].amount, c.sent);
    }
    // A hero-side character without an owner is no active hero, and its hit still lands.
    auto stray = Make(OrvanEngine::Vector3(1, 0, 0));
    stray->IsHero = true;
    field->characters.push_back(stray);
    hits.clear();
    EXPECT_NO_THROW(AbilityHit(enemy.get(), stray.get(), false, 2, 0, 10));
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_DOUBLE_EQ(stray->Health, 90.0);
    EXPECT_DOUBLE_EQ(PerkTriggerService::ShareOf(0.5, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(PerkTriggerService::ShareOf(1.5, 1.0), 2.0);
    OrvanEngine::Object::DestroyImmediate(object);
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
TEST_F(AbilityKindTest, PatternsFireAtOnceWhenArmedAndRingsGrowFromTheInnerToTheOuterRadius)
{
    AbilityKindTuning::Patterns& t = AbilityKindTuning::Current().PatternSection;
    t.RingCount = 3;
    t.RingProjectiles = 4;
    t.InnerRadius = 1;
    t.RingOuterRadius = 5;
    t.WaveInterval = 0.4f;
    std::vector<OrvanEngine::Vector3> points;
    ProjectilePattern::Launch() = [&](Character*, const std::shared_ptr<void>&, OrvanEngine::Vector3 p) { points.push_back(p); };
    OrvanEngine::Ref<OrvanEngine::GameObject> object = OrvanEngine::New<OrvanEngine::GameObject>("rings");
    OrvanEngine::Ref<ProjectileRingWaves> rings = object->AddComponent<ProjectileRingWaves>();
    rings->Owner = hero.get();
    rings->Start();
    rings->Rearm();
    rings->Tick(0.01f);
    ASSERT_EQ(points.size(), 4u) << "armed: the first update fires";
    EXPECT_NEAR(OrvanEngine::Vector3::Distance(points[0], OrvanEngine::Vector3(0, 0, 0)), 1.0f, 1e-4f) << "the first wave at the inner radius";
    for (int32_t i = 0; i < 100; ++i)
        rings->Tick(0.1f);
    ASSERT_EQ(points.size(), 12u) << "three waves and no more";
    EXPECT_NEAR(OrvanEngine::Vector3::Distance(points[4], OrvanEngine::Vector3(0, 0, 0)), 3.0f, 1e-4f);
    EXPECT_NEAR(OrvanEngine::Vector3::Distance(points[8], OrvanEngine::Vector3(0, 0, 0)), 5.0f, 1e-4f) << "the last wave at the outer radius";
    rings->Rearm();
    rings->Tick(0.01f);
    EXPECT_EQ(points.size(), 16u) << "re-armed, it starts again";
    ProjectilePattern::Launch() = [](Character*, const std::shared_ptr<void>&, OrvanEngine::Vector3) {};
    OrvanEngine::Object::DestroyImmediate(object);
}
} // namespace
} // namespace Game::test
