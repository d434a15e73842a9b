// The stat scaling rules on and off standard floors, the character perk list,
// and the movement effect's one trigger after 0.225 s of fixed steps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/CharacterPerks.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Events/StatScalingRules.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Tests/EventTestSupport.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/GameplayFakes.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
// Rules whose base power is a number given per test.
class FixedBaseRules final : public StatScalingRules
{
public:
    // Can be changed between calls, so one rules object serves a whole table of cases without
    // being built again.
    double base = 100;
    double GetBaseValue(Character*) override { return base; }
};

// Installs the gameplay fake over the game world. Tests change the fake's fields to set the floor
// and the factors that the rules read.
struct GameplayRules : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        fake = FakeGameplay::Install();
    }
    void TearDown() override
    {
        ServiceRegistry::ClearEvents();
        // The combat scaling is static, so a rules object set by one test would otherwise still be
        // there for the next.
        BalanceStatics::SetCombatScaling(nullptr);
        FakeGameplay::Uninstall();
        fake.reset();
        GameWorld::TearDown();
    }
    std::shared_ptr<FakeGameplay> fake;
};
} // namespace

TEST_F(GameplayRules, HealthAndAttackScaleByKindAndStandardFloors)
{
    // Sets the enemy health factor, which turns the base of 100 into the 200 expected below.
    fake->enemyHealth = 2;
    FixedBaseRules rules;
    // The first flag marks an enemy and the second a boss, so enemyBoss is both and hero is
    // neither.
    FakeCharacter hero, enemy{true, false}, boss{false, true}, enemyBoss{true, true};
    struct Case
    {
        FakeCharacter* who;
        bool standard;
        double base;
        double health;
        double attack;
    };
    // The bonuses are floats widened to double, and 0.15f widened is not the double 0.15. Writing
    // 0.15 here would miss by far more than EXPECT_DOUBLE_EQ tolerates.
    const double heroBonus = double(0.15f), enemyAttackBonus = double(0.64f);
    // Health and attack factors are 2 and 3 for an enemy, 1.5 and 1.25 for a hero, 4 and 5 for a
    // boss. The product is floored, then multiplied by the bonus on a standard floor: an enemy
    // boss has 100 x 4 = 400 health, halved to 200. A base of 10.3 gives 20.6 and 30.9, floored to
    // 20 and 30.
    const Case cases[] = {
        {&enemy, false, 100, 200, 300},
        {&enemy, true, 100, 100, std::floor(300.0) * enemyAttackBonus},   // floor(200) x 0.5
        {&hero, false, 100, 150, 125},
        {&hero, true, 100, 150 * heroBonus, 125 * heroBonus},
        // A boss takes the boss factors, and the bonus of its enemy flag only.
        {&boss, true, 100, 400 * heroBonus, 500 * heroBonus},
        {&enemyBoss, true, 100, 200, 500 * enemyAttackBonus},
        {&enemy, false, 0, 1, 1},               // never below 1
        {&hero, false, 0.5, 1, 1},              // floor(0.75) = 0
        {&enemy, false, 10.3, 20, 30},          // floored before the bonus
    };
    for (const Case& c : cases)
    {
        // The same rules object is used for all rows, so the kind of floor must be looked up at
        // each call and not kept from construction.
        fake->standardFloor = c.standard;
        rules.base = c.base;
        EXPECT_DOUBLE_EQ(rules.ScaleHealth(AsCharacter(*c.who)), c.health) << "base " << c.base << (c.standard ? " standard" : "");
        EXPECT_DOUBLE_EQ(rules.ScaleAttack(AsCharacter(*c.who)), c.attack) << "base " << c.base << (c.standard ? " standard" : "");
    }
    // NaN is unequal even to itself, so this case needs isnan and cannot be a row of the table.
    rules.base = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(rules.ScaleHealth(AsCharacter(hero)))) << "NaN is not raised to 1";

    EXPECT_THROW(rules.ScaleHealth(nullptr), OrvanEngine::NullReferenceException);
    // The floor stays missing from here on, which is why this check comes last.
    fake->hasFloor = false;
    EXPECT_THROW(rules.ScaleAttack(AsCharacter(hero)), OrvanEngine::NullReferenceException);
}

TEST_F(GameplayRules, ACharacterOutsideTheGameplaysFactsScalesByItsOwnEnemyMark)
{
    // A rating's reference enemy is made on its own, where the character facts may be missing.
    fake->enemyHealth = 2;
    fake->standardFloor = false;
    // Takes away the character facts that would otherwise tell enemy from hero, so the rules are
    // left with the IsEnemy field of the character itself.
    GameplaySeams::Characters() = nullptr;
    FixedBaseRules rules;
    Character enemy, hero;
    enemy.IsEnemy = true;
    EXPECT_DOUBLE_EQ(rules.ScaleHealth(&enemy), 200);
    EXPECT_DOUBLE_EQ(rules.ScaleAttack(&enemy), 300);
    EXPECT_DOUBLE_EQ(rules.ScaleHealth(&hero), 150);
    EXPECT_DOUBLE_EQ(rules.ScaleAttack(&hero), 125);
    fake->standardFloor = true;
    // The standard floor's bonus still applies without the character facts: 100 x 3 = 300, then
    // times 0.64.
    EXPECT_DOUBLE_EQ(rules.ScaleAttack(&enemy), 300 * double(0.64f));
}

TEST_F(GameplayRules, FactorsAreReadOnceAtConstruction)
{
    // Held by a shared pointer because the same object is handed to the static combat scaling
    // further down and compared by identity.
    auto rules = std::make_shared<FixedBaseRules>();
    EXPECT_EQ(rules->EnemyHealthBonus, 0.5);
    // This is an exact comparison, so it fails if the factor is stored as the double 0.15.
    EXPECT_EQ(rules->HeroAttackBonus, double(0.15f)) << "widened from float";
    // The boss factor was 4 when the rules were built. The existing object keeps 4, while one
    // built after this line reads 9.
    fake->bossHealth = 9;
    EXPECT_EQ(rules->BossHealthFactor, 4) << "a later balance change is not followed";
    EXPECT_EQ(FixedBaseRules().BossHealthFactor, 9) << "a new rules object is";
    BalanceStatics::SetCombatScaling(rules);
    EXPECT_EQ(BalanceStatics::GetCombatScaling(), rules);

    // The factors are read in the constructor, so without a balance source the constructor itself
    // throws and no rules object comes into being.
    GameplaySeams::Balance() = nullptr;
    EXPECT_THROW(FixedBaseRules(), OrvanEngine::NullReferenceException) << "no balance configuration loaded";
}

TEST_F(GameplayRules, ThePerkListHoldsTheEntitledPerk)
{
    // A false first argument gives no list at all, which differs from the empty list that an id
    // without a perk gets.
    EXPECT_FALSE(CharacterPerks::BuildList(false, nullptr, "knight").has_value());
    EXPECT_EQ(CharacterPerks::BuildList(true, nullptr, "knight"), (std::vector<IdValuePair>{{7, 3.5f}}));
    EXPECT_EQ(CharacterPerks::BuildList(true, nullptr, "farmer"), std::vector<IdValuePair>{});
}

TEST_F(GameplayRules, TheMovementEffectTriggersOnceAfterItsMoment)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    // With steps of 0.1 s the moment at 0.225 s falls in the third step: two steps reach 0.2 s and
    // three reach 0.3 s.
    OrvanEngine::Time::set_fixedDeltaTime(0.1f);

    ServiceRegistry::set_Events(std::make_shared<GameSignalHub>());
    std::vector<std::string> heard;
    ServiceRegistry::get_Events()->add_EffectTriggered(GameEvent029Handler::Lambda([&](Character*, SkillKind kind, AnyObject source) {
        heard.push_back("event " + std::to_string(int32_t(kind)) + (source ? " with source" : ""));
    }));
    int source = 0;
    // The address of a local serves as an opaque source. The listener tests it for null and never
    // reads through it.
    const AnyObject sourceObject = reinterpret_cast<AnyObject>(&source);
    // Steps of the mover's routine, events and effects seen, steps the behaviour ran.
    struct Case
    {
        int32_t moverSteps;
        size_t triggers;
        int32_t behaviourSteps;
    };
    // Two steps end before the moment and trigger nothing, three just reach it, and ten show that
    // the later steps do not trigger again.
    for (const Case c : {Case{2, 0, 2}, Case{3, 1, 3}, Case{10, 1, 10}})
    {
        heard.clear();
        fake->calls.clear();
        FakeCharacter walker;
        walker.moveSteps = c.moverSteps;
        OrvanEngine::Enumerator run = MovementEffectBehaviour::Run(AsCharacter(walker), 4, sourceObject);
        int32_t steps = 0;
        // Drives the routine by hand. The call that returns false is not counted, so the total is
        // the number of steps that ran.
        while (run->MoveNext())
            ++steps;
        EXPECT_EQ(steps, c.behaviourSteps) << c.moverSteps;
        EXPECT_EQ(heard.size(), c.triggers) << c.moverSteps;
        if (c.triggers)
        {
            EXPECT_EQ(heard[0], "event 28 with source");
            // The journal holds one move followed by one effect, so the mover's routine is started
            // once and the effect comes after it.
            EXPECT_EQ(fake->calls, (std::vector<std::string>{"move 0", "effect 01 28"}));
        }
        else
            EXPECT_EQ(fake->calls, std::vector<std::string>{"move 0"});
    }
    // A character without a mover ends the first step with the null-reference error.
    FakeCharacter still;
    // Creating the routine does not throw. Its body first runs at MoveNext, so that is where the
    // missing mover shows.
    OrvanEngine::Enumerator failing = MovementEffectBehaviour::Run(AsCharacter(still), 1, nullptr);
    EXPECT_THROW(failing->MoveNext(), OrvanEngine::NullReferenceException);
}
} // namespace Game::test
