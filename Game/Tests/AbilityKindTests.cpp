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
#include "Game/Gameplay/Abilities/UseAbilityOp.h"
#include "Game/Gameplay/Combat/AbilityRoutines.h"
#include "Game/Gameplay/Combat/ShotAbilities.h"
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
    // Held by pointer so that its life sits inside the base world's: made after the base SetUp and
    // released before the base TearDown.
    std::unique_ptr<OrvanEngine::scripttest::ScopedTestTimeManager> time;
    void SetUp() override
    {
        CombatWorld::SetUp();
        time = std::make_unique<OrvanEngine::scripttest::ScopedTestTimeManager>();
        OrvanEngine::Time::set_fixedDeltaTime(0.02f);
        StandInForSphereChecks();
        TakenPoints().clear();
        // The tuning is shared by all tests. It is reset on both sides, so a test may change any
        // section without putting it back.
        AbilityKindTuning::Current() = AbilityKindTuning();
    }
    void TearDown() override
    {
        // Tests place lambdas in these seams that capture their own locals by reference. The reset
        // drops them before another test could call one.
        AbilityKinds::Seams::Reset();
        AbilityKindTuning::Current() = AbilityKindTuning();
        time.reset();
        CombatWorld::TearDown();
    }
    // Runs a routine without a Frame between its steps, and counts the steps that asked to go on.
    // The cap turns a routine that never ends into a failed check instead of a hang.
    static int32_t StepToEnd(OrvanEngine::Enumerator routine)
    {
        int32_t steps = 0;
        while (routine->MoveNext() && steps < 100000)
            ++steps;
        return steps;
    }
    // Degrees from the z axis towards x: (0, 0, 1) gives 0 and (1, 0, 0) gives 90. The factor is
    // 180 / pi.
    static float Heading(OrvanEngine::Vector3 v) { return std::atan2(v.x, v.z) * 57.29578f; }
    // A prototype whose attack and skill power are 0 (what the ability damage reads).
    static std::shared_ptr<CharacterPrototype> Fighting(int32_t category)
    {
        auto p = std::make_shared<CharacterPrototype>();
        p->Category = static_cast<CharacterCategory>(category);
        p->Radius = 0.5f;
        for (const char* stat : {"MaxHealth", "Attack", "SkillPower", "AttackRange"})
            p->StatValues.Set(stat, 0.0);
        // Initialize comes after the stats are set. Tests that change a stat of the returned
        // prototype call it again before using the character.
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
    // Shot i leaves at arc / 2 - i x arc / count. Five over 60 degrees start at 30 and step by 12,
    // ending at -18, not at -30, because the arc is divided by the count and not by the gaps
    // between shots. Two over 90 give 45 and 0.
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
        // This check has to stop the test on a mismatch, because the loop below indexes the
        // expected headings by shot.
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
        // The user comes from Enemy, so its opponents have to be on the hero side to be found as
        // targets.
        t->IsHero = true;
        field->characters.push_back(t);
        targets.push_back(t);
    }
    OrvanEngine::Ref<AbilityUseContext> context = OrvanEngine::New<AbilityUseContext>();
    // Aim fills the context the strike then works from. Its target count is checked first, since
    // the expected order below rests on three targets.
    AbilityKinds::ChainStrikeAbility::Aim(*user, *context);
    EXPECT_FALSE(context->Cancelled);
    EXPECT_EQ(context->TargetCount, 3);
    hits.clear();
    StepToEnd(AbilityKinds::ChainStrikeAbility::Create(*user, 1, *context));
    ASSERT_EQ(hits.size(), 5u);
    // Jump i goes to target (i + 1) modulo 3, giving 1, 2, 0, 1, 2. The first target is thus
    // reached third, and the fourth jump is the first to return to someone already hit.
    const std::vector<Character*> order{targets[1].get(), targets[2].get(), targets[0].get(), targets[1].get(), targets[2].get()};
    // Read from the tuning, so the test holds for whatever factor is set. Jumps 0 to 2 are first
    // visits and deal the full 1; jumps 3 and 4 are repeats and deal 1 times the factor.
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
    // One point of health is just what a hit of 1 takes away, so the first jump kills. The routine
    // must then end with four jumps unused and leave the user without a target.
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

// A pulse perk's entry keeps its own countdown: it fires on the first frame of the
// fight, then once a full interval has run down; a time scale of 0 holds it, and a
// copy of the entry starts its own countdown at 0.
TEST_F(AbilityKindTest, APulsePerkEntryCountsDownItsOwnIntervalBetweenItsBlasts)
{
    // A full copy of the shared settings, put back at the end so that later tests see their own
    // radius and interval.
    const PerkTriggerSettings savedSettings = PerkTriggerSettings::Current();
    PerkTriggerSettings::Current().PulseRadius = 3.0f;
    PerkTriggerSettings::Current().PulseInterval = 0.5f;
    OrvanEngine::Ref<OrvanEngine::GameObject> object = OrvanEngine::New<OrvanEngine::GameObject>("perks");
    PerkTriggerService* service = object->AddComponent<PerkTriggerService>().Get();
    auto enemy = Enemy(OrvanEngine::Vector3(1, 0, 0));
    enemy->maxHealth = enemy->Health = 1000;
    field->characters.push_back(hero);
    owners->modifiers[hero.get()].Add(70, 0.25f);
    // A reference is needed because the service writes the countdown into the held entry itself; a
    // copy would stay at 0. No modifier may be added to this set while the reference is in use,
    // since the list could move its entries.
    const IdValuePair& entry = owners->modifiers[hero.get()].Entries[0];
    hits.clear();
    service->TickPulse(0.25f, 1.0f);
    ASSERT_EQ(hits.size(), 1u) << "a countdown at 0 fires at once";
    EXPECT_EQ(hits[0].target, enemy.get());
    EXPECT_DOUBLE_EQ(hits[0].amount, 250.0) << "a quarter of the opponent's health";
    EXPECT_FLOAT_EQ(entry.timer, 0.5f);
    // The step is the frame time multiplied by the time scale: 1.0 x 0 = 0, so even a long frame
    // takes nothing off the 0.5.
    service->TickPulse(1.0f, 0.0f);
    EXPECT_FLOAT_EQ(entry.timer, 0.5f) << "time scale 0";
    // 0.5 - 0.25 leaves 0.25, so nothing fires; the next equal step reaches 0 and does. Both
    // numbers are exact in binary, so the countdown lands on 0 without a rounding remainder.
    service->TickPulse(0.25f, 1.0f);
    EXPECT_EQ(hits.size(), 1u);
    service->TickPulse(0.25f, 1.0f);
    EXPECT_EQ(hits.size(), 2u) << "the interval ran down";
    // The timer can be written through a const entry. Neither copying nor comparing takes it into
    // account, so a copied modifier set starts with fresh countdowns.
    entry.timer = 0.3f;
    const IdValuePair copy = entry;
    EXPECT_EQ(copy, entry) << "the countdown is no part of the entry's value";
    EXPECT_FLOAT_EQ(copy.timer, 0.0f);
    PerkTriggerSettings::Current() = savedSettings;
    OrvanEngine::Object::DestroyImmediate(object);
}

TEST_F(AbilityKindTest, AHitOnTheHeroSendsBackItsShareRoundedHalfToEven)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> object = OrvanEngine::New<OrvanEngine::GameObject>("perks");
    object->AddComponent<PerkTriggerService>();
    auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
    enemy->maxHealth = enemy->Health = 1000;
    // Enough health for all four cases, which together deal 100 + 2 + 6 + 100 = 208. The hero has
    // to live through them to send anything back.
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
    // With a share of 0.25, 100 sends 25. A damage of 2 gives 0.5, which rounds to 0, so no hit is
    // sent at all; 6 gives 1.5, which rounds to 2. Type 1 sends nothing even at 100.
    for (const Case& c : {Case{2, 100, 25}, Case{2, 2, 0}, Case{2, 6, 2}, Case{1, 100, 0}})
    {
        hits.clear();
        AbilityHit(enemy.get(), hero.get(), false, c.type, 0, c.damage);
        // The blow on the hero is recorded first and the returned one second, so a single entry
        // means nothing was sent back.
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
    // Halves go to the even neighbour: 0.5 to 0 and 1.5 to 2. Rounding halves up would turn the
    // first into 1.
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
    // Three waves of four projectiles spread their radii evenly from 1 to 5, a step of (5 - 1) / 2
    // = 2: the waves stand at 1, 3 and 5. Points 0, 4 and 8 are the first of each wave.
    t.RingCount = 3;
    t.RingProjectiles = 4;
    t.InnerRadius = 1;
    t.RingOuterRadius = 5;
    t.WaveInterval = 0.4f;
    std::vector<OrvanEngine::Vector3> points;
    ProjectilePattern::Launch() = [&](Character*, const ProjectileSettings& s, OrvanEngine::Vector3 p) {
        EXPECT_DOUBLE_EQ(s.damage, 7.5) << "a copy of the behaviour's settings";
        points.push_back(p);
    };
    OrvanEngine::Ref<OrvanEngine::GameObject> object = OrvanEngine::New<OrvanEngine::GameObject>("rings");
    OrvanEngine::Ref<ProjectileRingWaves> rings = object->AddComponent<ProjectileRingWaves>();
    // Owner and settings are in place before Start and Rearm, as a component in use would have
    // them.
    rings->Owner = hero.get();
    rings->Settings = std::make_shared<ProjectileSettings>(ProjectileSettings{.damage = 7.5});
    rings->Start();
    rings->Rearm();
    // 0.01 s is far below the wave interval of 0.4 s, so these four shots can only come from the
    // arming, not from an interval that ran out.
    rings->Tick(0.01f);
    ASSERT_EQ(points.size(), 4u) << "armed: the first update fires";
    EXPECT_NEAR(OrvanEngine::Vector3::Distance(points[0], OrvanEngine::Vector3(0, 0, 0)), 1.0f, 1e-4f) << "the first wave at the inner radius";
    // Ten seconds in all, far more than the two remaining waves need. The count staying at 12
    // shows that the pattern stops by itself.
    for (int32_t i = 0; i < 100; ++i)
        rings->Tick(0.1f);
    ASSERT_EQ(points.size(), 12u) << "three waves and no more";
    EXPECT_NEAR(OrvanEngine::Vector3::Distance(points[4], OrvanEngine::Vector3(0, 0, 0)), 3.0f, 1e-4f);
    EXPECT_NEAR(OrvanEngine::Vector3::Distance(points[8], OrvanEngine::Vector3(0, 0, 0)), 5.0f, 1e-4f) << "the last wave at the outer radius";
    rings->Rearm();
    rings->Tick(0.01f);
    EXPECT_EQ(points.size(), 16u) << "re-armed, it starts again";
    // The hook captures this test's list by reference, so it is cleared before the list goes out
    // of scope.
    ProjectilePattern::Launch() = nullptr;
    OrvanEngine::Object::DestroyImmediate(object);
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
// The spin, the shockwave, the buffs, the area blow and the defeat of all, as
// the ability-use routine's table makes them.
struct KindTableTest : AbilityKindTest
{
    // Each routine that Kind makes in a test shares this context, so its kill count adds up over
    // several uses.
    OrvanEngine::Ref<AbilityUseContext> context = OrvanEngine::New<AbilityUseContext>();
    std::vector<int32_t> triggered;   // event 29's kinds
    void SetUp() override
    {
        AbilityKindTest::SetUp();
        field->characters.push_back(hero);
        for (int32_t id : {106, 108})
            ModifierDefinitions::Set(id, ModifierDefinition{.CooldownKind = -1, .TargetCategory = -1, .FlagKind = -1, .AttackCategory = -1, .DefenceCategory = -1, .AbilityKind = -1, .KeyE = -1});
        hub->add_EffectTriggered(GameEvent029Handler::Lambda([this](Character*, SkillKind kind, AnyObject) { triggered.push_back(static_cast<int32_t>(kind)); }));
        // By default a push goes nowhere, so knockback neither moves nor fails on the plain test
        // characters. The shockwave test puts a recorder in its place.
        AbilitySeams::Push() = [](Character&, OrvanEngine::Vector3) {};
    }
    void TearDown() override
    {
        AbilitySeams::Reset();
        AbilityKindTest::TearDown();
    }
    // EXPECT is used because the method returns a value, and ASSERT works only in functions
    // returning void.
    OrvanEngine::Enumerator Kind(int32_t kind, Character& user)
    {
        const AbilityKindTable::Factory* f = AbilityKindTable::Find(kind);
        EXPECT_NE(f, nullptr) << "kind " << kind;
        return (*f)(user, 1, *context);
    }
    // Steps the routine a frame at a time; the frames it took.
    static int32_t Run(OrvanEngine::Enumerator routine)
    {
        int32_t frames = 0;
        while (routine->MoveNext() && frames < 10000)
        {
            Frame();
            ++frames;
        }
        return frames;
    }
    std::shared_ptr<FieldCharacter> Foe(OrvanEngine::Vector3 at, double health = 1000)
    {
        auto c = Enemy(at);
        c->maxHealth = c->Health = health;
        return c;
    }
    // Both the target and the ability kind must match, so hits by other kinds or on other
    // characters do not count.
    int32_t HitsOn(const Character* c, int32_t kind) const
    {
        int32_t n = 0;
        for (const HitLine& h : hits)
            n += h.target == c && h.abilityKind == kind;
        return n;
    }
};

TEST_F(KindTableTest, EveryKindOfTheFightHasARoutineAndOthersNone)
{
    for (int32_t kind : {1, 2, 9, 10, 11, 12, 14, 15, 16, 22, 29, 30, 31, 32, 33, 34})
        EXPECT_NE(AbilityKindTable::Find(kind), nullptr) << "kind " << kind;
    for (int32_t kind : {0, 35, -1})
        EXPECT_EQ(AbilityKindTable::Find(kind), nullptr) << "kind " << kind;
}

TEST_F(KindTableTest, ASpinHitsAnEnemyThatStaysOnceATickForItsShareAndNoneOutside)
{
    AbilityKindTuning::Spin& t = AbilityKindTuning::Current().SpinSection;
    // Two seconds over four hits make a tick of 0.5 s, and each hit carries 1 / 4 = 0.25 of the
    // damage.
    t.Duration = 2;
    t.HitCount = 4;
    t.Radius = 3;
    hero->Prototype = Fighting(1);
    auto near = Foe(OrvanEngine::Vector3(2, 0, 0));
    auto far = Foe(OrvanEngine::Vector3(5, 0, 0));
    const int32_t frames = Run(Kind(2, *hero));
    EXPECT_NEAR(frames * OrvanEngine::Time::get_deltaTime(), 2.0f, 2 * OrvanEngine::Time::get_deltaTime());
    // Once at the start and again after each tick of 0.5 s but the last, which
    // may fall a frame before the end: four hits, or five.
    EXPECT_GE(HitsOn(near.get(), 2), 4) << "once per tick of 0.5 s";
    EXPECT_LE(HitsOn(near.get(), 2), 5);
    for (const HitLine& h : hits)
        EXPECT_DOUBLE_EQ(h.amount, 0.25) << "skill power below 1 counts 1, shared over four hits";
    EXPECT_EQ(HitsOn(far.get(), 2), 0);
    // Round brackets make four entries of value 2; braces would make the two entries 4 and 2. The
    // event is raised exactly four times, even in a run where the hit count reaches five.
    EXPECT_EQ(triggered, std::vector<int32_t>(4, 2));
}

TEST_F(KindTableTest, ASpinWithKnockbackEndsFacingTheNearestFlaggedEnemyOnlyWhileTheFieldAsks)
{
    AbilityKindTuning::Current().SpinSection.Duration = 0.1f;
    // Both enemies, at 4 and 6, stand outside this radius. The spin hits nobody, and only the turn
    // at its end can change the target.
    AbilityKindTuning::Current().SpinSection.Radius = 1;
    hero->Prototype = Fighting(1);
    auto nearest = Foe(OrvanEngine::Vector3(4, 0, 0));
    auto farther = Foe(OrvanEngine::Vector3(6, 0, 0));
    struct Case
    {
        bool knockback, autoFace;
        Character* target;
    };
    // Knockback is modifier 108. Only with it and the field's auto face both on does the target
    // move to the nearest enemy; with either one off it stays on the farther.
    for (const Case& c : {Case{true, true, nearest.get()}, Case{true, false, farther.get()}, Case{false, true, farther.get()}})
    {
        owners->modifiers[hero.get()] = ModifierSet();
        if (c.knockback)
            owners->modifiers[hero.get()].Add(108, 1);
        field->autoFaceAfterSpin = c.autoFace;
        // Set again for each case, since the one before may have moved it. Starting from the
        // farther enemy makes a turn to the nearest visible.
        hero->Target = farther.get();
        Run(Kind(2, *hero));
        EXPECT_EQ(hero->Target, c.target) << "knockback " << c.knockback << ", auto face " << c.autoFace;
    }
}

// With the user's mark perk (93) each opponent the spin reaches carries a holding
// mark from the user for the perk's duration; without it nobody is marked.
TEST_F(KindTableTest, ASpinWithTheMarkPerkMarksEachOpponentItReachesForThePerksDuration)
{
    AbilityKindTuning::Current().SpinSection.Duration = 0.1f;
    AbilityKindTuning::Current().SpinSection.Radius = 3;
    ModifierDefinitions::Set(93, ModifierDefinition{.CooldownKind = -1, .TargetCategory = -1, .FlagKind = -1, .AttackCategory = -1, .DefenceCategory = -1,
                                                    .AbilityKind = -1, .KeyE = -1, .Duration = 4.0f});
    hero->Prototype = Fighting(1);
    auto near = Foe(OrvanEngine::Vector3(2, 0, 0));
    auto far = Foe(OrvanEngine::Vector3(5, 0, 0));
    auto MarksOn = [&](Character& c) {
        std::vector<BuffRef> marks;
        // The service may have no list at all for a character that never had a buff. That case
        // gives an empty result here.
        if (const std::vector<BuffRef>* list = buffs->GetBuffList(&c))
            for (const BuffRef& b : *list)
                if (b->Stat == 93)
                    marks.push_back(b);
        return marks;
    };
    // This run without the perk comes first, so the marks found after the second run can only come
    // from the perk.
    Run(Kind(2, *hero));
    EXPECT_TRUE(MarksOn(*near).empty()) << "no perk, no mark";
    owners->modifiers[hero.get()].Add(93, 1);
    Run(Kind(2, *hero));
    const std::vector<BuffRef> marks = MarksOn(*near);
    // A spin may mark the same opponent at more than one tick, so the test asks for at least one
    // mark and looks at the first.
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front()->Caster, hero.get());
    EXPECT_TRUE(marks.front()->Holds);
    EXPECT_FLOAT_EQ(marks.front()->Duration, 4.0f);
    EXPECT_TRUE(MarksOn(*far).empty()) << "out of the spin's reach";
}

TEST_F(KindTableTest, ACompanionSpinsWithThreeQuartersOfTheRadiusAndItsHerosAttack)
{
    AbilityKindTuning::Spin& t = AbilityKindTuning::Current().SpinSection;
    t.Duration = 0.1f;
    t.HitCount = 1;
    t.Radius = 4;
    t.Visual = false;
    auto strong = Fighting(1);
    strong->StatValues.Set("Attack", 6.0);
    strong->Initialize();
    hero->Prototype = strong;
    // Guards the check on the amount. The companion's own attack of 0 counts as 1, so a hero stat
    // of 1 or less could not show whose attack was used.
    ASSERT_GT(hero->ComputeStat(true), 1.0);
    auto companion = Make(OrvanEngine::Vector3(0, 0, 0));
    companion->IsHero = companion->IsCompanion = true;
    companion->Owner = player.get();
    companion->Prototype = Fighting(1);
    companion->Orientation = OrvanEngine::Vector3(1, 0, 0);
    field->characters.push_back(companion);
    auto inside = Foe(OrvanEngine::Vector3(2, 0, 0));
    // At distance 4 this enemy is within the hero's full radius but beyond the companion's 3,
    // while the one at 2 is inside both.
    auto outside = Foe(OrvanEngine::Vector3(4, 0, 0));
    Run(Kind(2, *companion));
    ASSERT_EQ(HitsOn(inside.get(), 2), 1);
    EXPECT_EQ(HitsOn(outside.get(), 2), 0) << "4 x 0.75 = 3";
    EXPECT_NEAR(hits[0].amount, hero->ComputeStat(true), 1e-9);
    EXPECT_EQ(companion->Orientation, OrvanEngine::Vector3(1, 0, 0)) << "without the visual switch the facing stays";
}

TEST_F(KindTableTest, AShockwaveHitsAndPushesEveryOpponentInItsRadiusThenRecovers)
{
    AbilityKindTuning::Shockwave& t = AbilityKindTuning::Current().ShockwaveSection;
    t.Radius = 3;
    t.Force = 8;
    t.Recovery = 0.5f;
    t.DamageFactor = 2;
    hero->Prototype = Fighting(1);
    std::vector<std::pair<Character*, OrvanEngine::Vector3>> pushed;
    // Replaces the empty push from SetUp with one that records the target and the force. TearDown
    // resets it.
    AbilitySeams::Push() = [&](Character& c, OrvanEngine::Vector3 f) { pushed.push_back({&c, f}); };
    auto east = Foe(OrvanEngine::Vector3(2, 0, 0));
    auto north = Foe(OrvanEngine::Vector3(0, 0, 1));
    auto far = Foe(OrvanEngine::Vector3(0, 0, 9));
    const int32_t frames = Run(Kind(9, *hero));
    // The routine goes on for its recovery after the blow, so it lasts 0.5 s, less at most one
    // frame.
    EXPECT_GE(frames * OrvanEngine::Time::get_deltaTime(), 0.5f - OrvanEngine::Time::get_deltaTime());
    EXPECT_EQ(HitsOn(east.get(), 9), 1);
    EXPECT_EQ(HitsOn(north.get(), 9), 1);
    EXPECT_EQ(HitsOn(far.get(), 9), 0);
    ASSERT_EQ(pushed.size(), 2u);
    // Pushes follow the order in which the opponents joined the field. With the user at the
    // origin, the one at (2, 0, 0) is driven along x and the one at (0, 0, 1) along z, each with
    // the full 8 whatever its distance.
    EXPECT_EQ(pushed[0].first, east.get());
    EXPECT_NEAR(pushed[0].second.x, 8, 1e-4f) << "away from the user";
    EXPECT_NEAR(pushed[1].second.z, 8, 1e-4f);
}

TEST_F(KindTableTest, TheBuffKindsApplyTheirBuffsOnceAndExtendAHeldOne)
{
    AbilityKindTuning& tuning = AbilityKindTuning::Current();
    tuning.SelfBuffSection = AbilityKindTuning::Buff{.Value = 0.5f, .SecondValue = 0, .Duration = 4};
    tuning.TwinBuffSection = AbilityKindTuning::Buff{.Value = 0.25f, .SecondValue = 0.75f, .Duration = 3};
    tuning.StatBuffSection.Duration = 5;
    tuning.TaggedBuffSection = AbilityKindTuning::Buff{.Value = 2, .SecondValue = 0, .Duration = 6};
    // Returns a copy of the list, so what was taken after the first use does not grow with the
    // second. No list counts as an empty one.
    auto Listed = [&](Character& c) -> std::vector<BuffRef> {
        const std::vector<BuffRef>* list = buffs->GetBuffList(&c);
        return list ? *list : std::vector<BuffRef>{};
    };
    struct Case
    {
        int32_t kind;
        size_t added;     // buffs one use adds
        bool extends;     // a second use extends the held one
    };
    // Each case a user of its own, all kept: the service knows its characters by address.
    std::vector<std::shared_ptr<FieldCharacter>> users;
    // Kinds 16 and 29 stack: a second use doubles 1 to 2 buffs and 2 to 4. Kinds 30 and 32 keep a
    // single buff and lengthen it.
    for (const Case& c : {Case{16, 1, false}, Case{29, 2, false}, Case{30, 1, true}, Case{32, 1, true}})
    {
        auto user = users.emplace_back(Make(OrvanEngine::Vector3(0, 0, 0)));
        user->IsHero = true;
        EXPECT_EQ(Run(Kind(c.kind, *user)), 0) << "kind " << c.kind << " ends in its first step";
        const std::vector<BuffRef> first = Listed(*user);
        ASSERT_EQ(first.size(), c.added) << "kind " << c.kind;
        // Kept as a number because both lists refer to the buff itself, and after an extension the
        // first list would show the longer time too.
        const float remaining = first[0]->GetRemaining();
        Run(Kind(c.kind, *user));
        const std::vector<BuffRef> second = Listed(*user);
        if (c.extends)
        {
            ASSERT_EQ(second.size(), 1u) << "kind " << c.kind << ": extended, not doubled";
            EXPECT_GT(second[0]->GetRemaining(), remaining) << "kind " << c.kind;
        }
        else
            EXPECT_EQ(second.size(), 2 * c.added) << "kind " << c.kind;
    }
    auto twinned = Make(OrvanEngine::Vector3(0, 0, 0));
    Run(Kind(29, *twinned));
    const std::vector<BuffRef> twin = Listed(*twinned);
    ASSERT_EQ(twin.size(), 2u);
    // The first buff takes the section's value for stat 2. The other takes the second value, 0.75,
    // as its own value and names stat 4 in its second stat field.
    EXPECT_EQ(twin[0]->Stat, 2);
    EXPECT_FLOAT_EQ(twin[0]->Value, 0.25f);
    EXPECT_EQ(twin[1]->SecondStat, 4);
    EXPECT_FLOAT_EQ(twin[1]->Value, 0.75f);
}

TEST_F(KindTableTest, AnAreaBlowHitsEveryOpponentInAttackRangeOnceAndCountsItsKills)
{
    auto blower = Fighting(3);
    blower->StatValues.Set("AttackRange", 3.0);
    blower->Initialize();
    auto user = Enemy(OrvanEngine::Vector3(0, 0, 0));
    user->Prototype = blower;
    // The hero has stood on the field since SetUp and is an opponent of this user. At its old
    // place it could take a fourth hit, so it is moved well out of range.
    static_cast<FieldCharacter*>(hero.get())->at = OrvanEngine::Vector3(50, 0, 50);
    auto Side = [&](OrvanEngine::Vector3 at, double health) {
        auto c = Make(at);
        c->IsHero = true;
        c->maxHealth = c->Health = health;
        field->characters.push_back(c);
        return c;
    };
    auto tough = Side(OrvanEngine::Vector3(1, 0, 0), 100);
    auto weak1 = Side(OrvanEngine::Vector3(0, 0, 2), 1);
    auto weak2 = Side(OrvanEngine::Vector3(-2, 0, 0), 1);
    auto far = Side(OrvanEngine::Vector3(8, 0, 0), 100);
    // Within range at about 1.41, but on the user's own side, so it must stay unhurt.
    auto ally = Enemy(OrvanEngine::Vector3(1, 0, 1));
    hits.clear();
    OrvanEngine::Enumerator blow = Kind(22, *user);
    EXPECT_FALSE(blow->MoveNext()) << "one step, no wait";
    EXPECT_EQ(hits.size(), 3u);
    for (const Character* c : {tough.get(), weak1.get(), weak2.get()})
        EXPECT_EQ(HitsOn(c, 22), 1);
    EXPECT_EQ(HitsOn(far.get(), 22), 0);
    EXPECT_EQ(HitsOn(ally.get(), 22), 0);
    for (const HitLine& h : hits)
    {
        EXPECT_EQ(h.hitKind, 3);
        EXPECT_DOUBLE_EQ(h.amount, 1.0) << "attack below 1 counts 1";
    }
    // A hit of 1 kills the two with 1 health and leaves the one with 100 standing.
    EXPECT_EQ(context->KillCount, 2);
    // Nobody in range: nothing, and it ends at once.
    for (auto* c : {tough.get(), far.get()})
        static_cast<FieldCharacter*>(c)->at = OrvanEngine::Vector3(20, 0, 0);
    // The two weak ones are dead, and the living opponents are now all beyond the range of 3. The
    // second blow has to end in one step without a hit.
    hits.clear();
    EXPECT_FALSE(Kind(22, *user)->MoveNext());
    EXPECT_TRUE(hits.empty());
}

TEST_F(KindTableTest, DefeatAllDealsTenTimesEachOpponentsHealthWhereverItStands)
{
    auto user = hero;
    auto near = Foe(OrvanEngine::Vector3(1, 0, 0), 40);
    // Far beyond any radius used in these tests, which shows that distance plays no part. The
    // fractional health checks that the factor applies without rounding: 7.5 x 10 = 75.
    auto distant = Foe(OrvanEngine::Vector3(900, 0, 900), 7.5);
    auto friendOfHero = Make(OrvanEngine::Vector3(1, 0, 1));
    friendOfHero->IsHero = true;
    field->characters.push_back(friendOfHero);
    hits.clear();
    EXPECT_FALSE(Kind(34, *user)->MoveNext()) << "one step";
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].target, near.get());
    EXPECT_DOUBLE_EQ(hits[0].amount, 400);
    EXPECT_EQ(hits[1].target, distant.get());
    EXPECT_DOUBLE_EQ(hits[1].amount, 75);
    for (const HitLine& h : hits)
    {
        EXPECT_EQ(h.hitKind, 3);
        EXPECT_EQ(h.abilityKind, 34);
    }
    EXPECT_TRUE(near->IsDead && distant->IsDead);
    EXPECT_FALSE(friendOfHero->IsDead);
    // No opponent left: one step, no hit.
    hits.clear();
    // Both opponents died above, and only the hero and its friend remain on the field. The routine
    // is made directly this time, not through the table.
    EXPECT_FALSE(DefeatAll::Create(user.get())->MoveNext());
    EXPECT_TRUE(hits.empty());
}

TEST_F(KindTableTest, TheDelayKindWaitsItsTunedSecondsInGameTime)
{
    const float saved = DelayRoutine::Seconds();
    // The wait is shared state, so the old value is saved and put back. A wait of 0.3 s may miss
    // by up to two frames, since it can only end on a frame.
    DelayRoutine::Seconds() = 0.3f;
    const int32_t frames = Run(Kind(15, *hero));
    EXPECT_NEAR(frames * OrvanEngine::Time::get_deltaTime(), 0.3f, 2 * OrvanEngine::Time::get_deltaTime());
    // With no wait the routine ends in its first step and no frame passes.
    DelayRoutine::Seconds() = 0;
    EXPECT_EQ(Run(Kind(15, *hero)), 0);
    DelayRoutine::Seconds() = saved;
}
} // namespace
} // namespace Game::test
