// Ability routines stepped by hand: what each kind does to the caster, its
// targets, the ability record and the events.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Combat/AbilityRoutines.h"
#include "Game/Tests/CombatTestWorld.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Vector3;

struct AbilityTest : CombatWorld
{
    std::vector<std::pair<Character*, Vector3>> pushes;
    std::vector<std::pair<double, float>> followUps;
    std::vector<SpawningData> spawned;
    std::vector<int32_t> actions;
    std::vector<int32_t> notices;
    std::shared_ptr<CharacterPrototypeRegistry> prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    std::shared_ptr<AbilityUseRecord> record = std::make_shared<AbilityUseRecord>();
    float fixedStep = 0;

    void SetUp() override
    {
        CombatWorld::SetUp();
        fixedStep = OrvanEngine::Time::get_fixedDeltaTime();
        OrvanEngine::Time::set_fixedDeltaTime(0.02f);
        ServiceRegistry::set_CharacterPrototypes(prototypes);
        AbilitySeams::Push() = [this](Character& c, Vector3 v) { pushes.emplace_back(&c, v); };
        AbilitySeams::FollowUp() = [this](Character&, double d, float delay) { followUps.emplace_back(d, delay); };
        AbilitySeams::Spawn() = [this](const SpawningData& d) {
            spawned.push_back(d);
            return CharacterRef();
        };
        AbilitySeams::PickSummon() = [](int32_t, int32_t) { return std::shared_ptr<CharacterPrototype>(); };
        AbilitySeams::StartAction() = [this](Character&, int32_t a) { actions.push_back(a); };
        hub->add_EffectTriggered(GameEvent029Handler::Lambda([this](Character*, SkillKind k, AnyObject) { notices.push_back(static_cast<int32_t>(k)); }));
        // The hero's skill power comes from its (empty) items: 0, so factors of max(power, 1) apply.
        field->characters.push_back(hero);
    }
    void TearDown() override
    {
        OrvanEngine::Time::set_fixedDeltaTime(fixedStep);
        AbilitySeams::Reset();
        AbilityTuning::Current() = AbilityTuning();
        CombatWorld::TearDown();
    }
    static int Steps(OrvanEngine::Enumerator e, int limit = 100000)
    {
        int n = 0;
        while (n < limit && e->MoveNext())
            ++n;
        return n;
    }
};

TEST_F(AbilityTest, APullWithoutTargetsStillWaitsAndAnnouncesAtHalfTimeOnce)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    AbilityTuning::Current().Pull.Duration = 0.05f;
    const int steps = Steps(PullAbility::Run(hero.get(), 0, record));
    EXPECT_GE(steps, 1) << "it waits";
    EXPECT_EQ(notices, (std::vector<int32_t>{13}));
    EXPECT_TRUE(hits.empty());
}

TEST_F(AbilityTest, APullDrawsTargetsInByTheirGapHitsThemAndStartsFollowUpsATenthApart)
{
    AbilityTuning& tuning = AbilityTuning::Current();
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    tuning.Pull = AbilityTuning::Area{.PushSpeed = 10, .Radius = 6, .DamageFactor = 2, .Duration = 0.01f};
    auto a = Enemy(Vector3(4, 0, 0));   // gap 3 of radius 6: half speed
    auto b = Enemy(Vector3(0, 0, -2));
    auto c = Enemy(Vector3(0, 0, 7));   // out of range
    c->Health = 1;
    owners->modifiers[hero.get()].Add(115, 1.0f);
    tuning.PerkFactor115 = 0.5f;
    a->Health = 1;
    Steps(PullAbility::Run(hero.get(), 0, record));
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].first, a.get());
    EXPECT_NEAR(pushes[0].second.x, -5.0f, 1e-4f);
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_DOUBLE_EQ(hits[0].amount, 2.0) << "max(power, 1) x factor";
    EXPECT_EQ(hits[0].abilityKind, 13);
    EXPECT_EQ(record->KillCount, 1);
    ASSERT_EQ(followUps.size(), 2u);
    EXPECT_FLOAT_EQ(followUps[0].second, 0.0f);
    EXPECT_FLOAT_EQ(followUps[1].second, 0.1f);
    EXPECT_DOUBLE_EQ(followUps[0].first, 1.0);
}

TEST_F(AbilityTest, ADashTakesTheNearestOpponentWithinAQuarterBeyondItsRangeAndStrikesOnReach)
{
    AbilityTuning& tuning = AbilityTuning::Current();
    tuning.DashSection = {.Range = 4, .DamageFactor = 1, .Speed = 10, .KnockbackForce = 3, .StrikePoint = 0};
    auto far = Enemy(Vector3(4 * 1.3f, 0, 0));
    Steps(DashAbility::Run(hero.get(), 0, record), 1);
    EXPECT_EQ(hero->Target, nullptr) << "1.3 R is out of reach";
    EXPECT_EQ(record->TargetFlag, 0);
    far->at = Vector3(4 * 1.2f, 0, 0);
    auto near = std::make_shared<AbilityUseRecord>();
    OrvanEngine::Enumerator dash = DashAbility::Run(hero.get(), 0, near);
    dash->MoveNext();
    EXPECT_EQ(hero->Target, far.get());
    EXPECT_EQ(near->TargetFlag, 1);
    dash->MoveNext();
    EXPECT_EQ(notices, (std::vector<int32_t>{7})) << "strike point 0: announced in the first moving step";
    EXPECT_FLOAT_EQ(hero->Position.x, 10.0f) << "moving toward the target";
    // In reach: the dash stops, strikes and pushes.
    far->at = Vector3(0.9f, 0, 0);
    Steps(dash);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].abilityKind, 7);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_NEAR(pushes[0].second.x, 3.0f, 1e-5f);
}

TEST_F(AbilityTest, LeapAndRetreatAtFiveOrLessStopAtOnceAndARetreatHitInItsWaitStartsTheAction)
{
    AbilityTuning& tuning = AbilityTuning::Current();
    tuning.LeapSection = {.Speed = 5, .Damping = 1, .Wait = 0};
    auto summoned = std::make_shared<CharacterPrototype>();
    summoned->Id = tuning.LeapPrototype;
    prototypes->Register(summoned, 0.5f);
    Steps(LeapAbility::Run(hero.get(), 0, record));
    EXPECT_EQ(hero->Position, Vector3(0, 0, 0)) << "never moved";
    EXPECT_EQ(spawned.size(), 1u);
    EXPECT_EQ(notices, (std::vector<int32_t>{8}));
    tuning.RetreatSection = {.Speed = 5, .Damping = 1, .Wait = 0};
    Steps(RetreatAbility::Run(hero.get()));
    EXPECT_EQ(actions, (std::vector<int32_t>{11}));
    // A faster retreat moves backwards, slowing each step.
    tuning.RetreatSection = {.Speed = 10, .Damping = 10, .Wait = 5};
    hero->Orientation = Vector3(0, 0, 1);
    OrvanEngine::Enumerator retreat = RetreatAbility::Run(hero.get());
    retreat->MoveNext();
    EXPECT_FLOAT_EQ(hero->Position.z, -10.0f);
    int n = 0;
    while (n < 100 && retreat->MoveNext() && hero->Position != Vector3(0, 0, 0))
        ++n;
    EXPECT_LT(n, 100);
    // Hit while waiting: the action starts at the next step.
    hero->Health -= 1;
    EXPECT_FALSE(retreat->MoveNext());
    EXPECT_EQ(actions, (std::vector<int32_t>{11, 11}));
}

TEST_F(AbilityTest, AChargeStrikesAtOnceInReachOrAfterTwoSecondsAndSlidesUntilItsSquaredSpeedIsFiveHundred)
{
    OrvanEngine::Time::set_fixedDeltaTime(0.03125f);
    AbilityTuning::Current().ChargeSection = {.DamageFactor = 1, .Speed = 25, .KnockbackForce = 0};
    auto target = Enemy(Vector3(1.4f, 0, 0));   // within three radii (1.5)
    hero->Target = target.get();
    OrvanEngine::Enumerator charge = ChargeAbility::Run(hero.get(), 0, record);
    charge->MoveNext();
    EXPECT_EQ(hits.size(), 1u) << "struck in the first step";
    // 25 slides one step (625 > 500), then 25 - 500 / 32 = 9.375 stops it.
    EXPECT_FALSE(charge->MoveNext());
    // Out of reach: still struck after 2 s of fixed steps.
    target->at = Vector3(50, 0, 0);
    const int steps = Steps(ChargeAbility::Run(hero.get(), 0, record));
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_EQ(steps, 65) << "64 steps of 1/32 s, then one slide step";
    // No target: ends at once.
    hero->Target = nullptr;
    EXPECT_EQ(Steps(ChargeAbility::Run(hero.get(), 0, record)), 0);
}

TEST_F(AbilityTest, SummonsSpawnByRoomAndSideModeAndASplitHalvesBoth)
{
    AbilityTuning& tuning = AbilityTuning::Current();
    tuning.SummonSection.Limit = 1;
    tuning.SummonSection.Scatter = 2;
    tuning.SummonSection.Entries = {{.Kind = 19, .SideMode = 2, .Count = 3, .HealthScale = 0.5f}};
    auto prototype = std::make_shared<CharacterPrototype>();
    prototype->Id = "brute";
    prototype->Radius = 0.5f;
    // The alternate option makes side 2 the default, which an empty registry falls back to.
    prototype->Option = CharacterOption::Alternate;
    hero->Prototype = prototype;
    auto other = Make(Vector3(9, 0, 9));
    other->IsHero = true;
    field->characters.push_back(other);
    Steps(SummonAbility::Run(19, hero.get(), 0, record));
    EXPECT_TRUE(spawned.empty());
    EXPECT_TRUE(notices.empty()) << "room 0: nothing at all";
    tuning.SummonSection.Limit = 0;
    Steps(SummonAbility::Run(19, hero.get(), 0, record));
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(notices, (std::vector<int32_t>{19})) << "over the limit: announced";
    tuning.SummonSection.Limit = 10;
    hero->Orientation = Vector3(0, 0, 1);
    Steps(SummonAbility::Run(19, hero.get(), 0, record));
    ASSERT_EQ(spawned.size(), 3u);
    std::vector<float> angles;
    for (const SpawningData& d : spawned)
    {
        // The signed angle about the vertical from the centre direction (0, 0, -2).
        angles.push_back(std::round(std::atan2(-d.PositionX, -d.PositionZ) * 180.0f / 3.14159265f));
        EXPECT_FLOAT_EQ(d.HealthFactor, 0.5f);
    }
    EXPECT_EQ(angles, (std::vector<float>{0.0f, -17.0f, 34.0f}));

    spawned.clear();
    tuning.SplitHealthFactor = 0.5f;
    hero->PrototypeName = "brute";
    prototypes->Register(prototype, 0.5f);
    Steps(SplitAbility::Run(hero.get()));
    EXPECT_DOUBLE_EQ(hero->Health, 50.0);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_FLOAT_EQ(spawned[0].HealthFactor, 0.5f);
    EXPECT_EQ(spawned[0].Prototype, prototype);
}

TEST_F(AbilityTest, SupportKindsBuffHealAndBlastTheirTargets)
{
    AbilityTuning& tuning = AbilityTuning::Current();
    tuning.SelfBuff.BuffValue = 0.5f;
    tuning.SelfBuff.BuffDuration = 4;
    Steps(SelfBuffAbility::Run(hero.get()));
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(hero.get(), 2), 0.5f);
    hero->Health = 10;
    tuning.Heal.DamageFactor = 0.25f;
    record->Subject = hero.get();
    Steps(HealAbility::Run(hero.get(), 1, record));
    EXPECT_DOUBLE_EQ(hero->Health, 35.0);
    tuning.Blast = AbilityTuning::Area{.PushSpeed = 1, .Radius = 3, .DefaultAmount = 0.2f};
    auto enemy = Enemy(Vector3(1, 0, 0));
    auto companion = Enemy(Vector3(0, 0, 1));
    companion->IsCompanion = true;
    Steps(BlastAbility::Run(hero.get(), 1, record));
    ASSERT_EQ(hits.size(), 1u) << "a companion is pushed but not hit";
    EXPECT_DOUBLE_EQ(hits[0].amount, 20.0) << "the default share of the target's maximum health";
    EXPECT_EQ(pushes.size(), 2u);
    BlastAbility::Blast(*hero, 0.5, record.get());
    EXPECT_DOUBLE_EQ(hits.back().amount, 50.0) << "any other amount is used as it is";
}
} // namespace
} // namespace Game::test
