// The melee attack and the shot: critical-hit rules, damage floor, leech,
// splash, and what ends an attack early.
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Base/GameRandom.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/Config/GameConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Gameplay/Characters/CharacterPoolFactory.h"
#include "Game/Gameplay/Combat/AttackOps.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Combat/GameplayRelays.h"
#include "Game/Gameplay/Combat/Projectile.h"
#include "Game/Gameplay/Combat/StatusWatcher.h"
#include "Game/Gameplay/Floors/FloorSceneLoading.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Gameplay/Services/CoroutineService.h"
#include "Game/Tests/CombatTestWorld.h"
#include "ScriptApi/GameObject.h"

namespace Game::test
{
namespace
{
// Runs attacks step by step and notes the events they raise. With the variance at 0 and every draw
// at a fixed value, the damage is exact: 10 for an ordinary hit and 20 for a critical one.
struct AttackWorld : CombatWorld
{
    struct Resolved
    {
        Character* attacker;
        bool critical;
    };
    // One entry for each damage event, so splash hits are listed as well as the main hit, in the
    // order they land.
    struct Hit
    {
        Character* target;
        double damage;
        bool critical;
    };
    std::vector<Resolved> resolved;
    std::vector<Hit> landed;
    std::vector<int32_t> finished;
    int32_t started = 0;
    // The combat draws read this field each time they are asked, so a test can change it between
    // attacks. An entry with a chance of 1 passes at 0.5, and one of 0.4 does not.
    float draw = 0.5f;

    void SetUp() override
    {
        CombatWorld::SetUp();
        field->characters.push_back(hero);
        // The modifiers these tests give characters need definitions of their own.
        for (int32_t id : {1, 29, 30, 33, 35, 36, 44, 45, 46, 47, 48, 65, 92, 113, 120, 130, 134, 137, 140, 141, 142, 143, 144, 145, 146, 156, 171, 173, 174, 178, 182, 184})
            if (!ModifierDefinitions::Find(id))
                ModifierDefinitions::Set(id, ModifierDefinition{.CooldownKind = -1, .TargetCategory = -1, .FlagKind = -1, .AttackCategory = -1, .DefenceCategory = -1, .AbilityKind = -1, .KeyE = -1});
        SetStats({{"Attack", 10}, {"AttackRange", 5}, {"CritMultiplier", 2}});
        CombatTuning::Current().DamageVariance = 0;
        CombatTuning::Current().PerHitCapFactor = 1000.0f;
        CombatDraws::Source() = [this] { return draw; };
        hub->add_AttackStarted(GameEvent017Handler::Lambda([this](Character*, Character*) { ++started; }));
        hub->add_AttackResolved(GameEvent020Handler::Lambda([this](Character* a, OrvanEngine::Vector3, bool crit) { resolved.push_back({a, crit}); }));
        hub->add_DamageDealt(GameEvent016Handler::Lambda([this](Character*, Character* t, OrvanEngine::Vector3, double d, bool crit, bool, bool, HitKind, SkillKind,
                                                                HitSource) { landed.push_back({t, d, crit}); }));
        hub->add_AttackFinished(GameEvent021Handler::Lambda([this](Character*, Character*, OrvanEngine::Vector3, int32_t kills) { finished.push_back(kills); }));
    }
    void SetStats(std::map<std::string, double> stats)
    {
        prototype->StatValues.Clear();
        // Each stat starts at 0 so that nothing from an earlier call lingers. A test that leaves
        // out the splash stats gets no splash, and one that leaves out the critical chance gets
        // only critical hits that something else forces.
        for (int32_t k = 1; k <= 13; ++k)
            prototype->StatValues.Set(EnumText(static_cast<StatKind>(k)), 0.0);
        for (auto& [name, value] : stats)
            prototype->StatValues.Set(name, value);
        prototype->Initialize();
    }
    // A rate of 0 makes the wind-up and recovery empty: the routine ends within a few steps.
    void Attack(const CharacterRef& attacker, const CharacterRef& target)
    {
        // The swing looks at the attacker's target again when it strikes, so this must be set or
        // the attack would end without a hit.
        attacker->Target = target.get();
        OrvanEngine::Enumerator routine = MeleeAttackOp(attacker, target).Run();
        // The limit of 10 steps keeps a routine that does not end from hanging the test run.
        for (int i = 0; i < 10 && routine->MoveNext(); ++i)
        {
        }
    }
    std::vector<bool> Crits() const
    {
        std::vector<bool> v;
        for (const Resolved& r : resolved)
            v.push_back(r.critical);
        return v;
    }
};

TEST_F(AttackWorld, TheActiveHerosFifthAttacksAreCriticalWithBonus45)
{
    auto enemy = Enemy(OrvanEngine::Vector3(1, 0, 0));
    enemy->Health = 1e6;
    // The run with the bonus comes first and the list of landed hits is not cleared between the
    // two, so the entries 3 and 4 checked at the end are its fourth and fifth attacks.
    for (bool bonus : {true, false})
    {
        resolved.clear();
        // The rule goes by this count. Starting again from 0 puts the critical hits at attacks 5
        // and 10, which are the entries 4 and 9 below.
        hero->AttackCount = 0;
        owners->modifiers[hero.get()] = ModifierSet();
        if (bonus)
            owners->modifiers[hero.get()].Add(45, 1);
        for (int i = 0; i < 10; ++i)
            Attack(hero, enemy);
        std::vector<bool> expected(10, false);
        if (bonus)
            expected[4] = expected[9] = true;
        EXPECT_EQ(Crits(), expected) << (bonus ? "with" : "without") << " bonus 45";
    }
    // Critical hits carry the multiplier.
    ASSERT_GE(landed.size(), 5u);
    EXPECT_DOUBLE_EQ(landed[4].damage, 20);
    EXPECT_TRUE(landed[4].critical);
    EXPECT_DOUBLE_EQ(landed[3].damage, 10);
}

TEST_F(AttackWorld, AnEnemyGetsTheFloorsForcedCriticalHitOnlyWithFloorModifier14)
{
    auto enemy = Enemy(OrvanEngine::Vector3(1, 0, 0));
    hero->Health = 1e6;
    // Every draw 0.01: at most any enemy chance, above a crit chance of 0.
    draw = 0.01f;
    for (int i = 0; i < 4; ++i)
        Attack(enemy, hero);
    EXPECT_EQ(Crits(), std::vector<bool>(4, false));
    resolved.clear();
    // Only the floor changes between the two rounds. The enemy and the draw stay the same, so the
    // critical hits must come from this modifier.
    floor->modifiers.Set(14, 1.0f);
    for (int i = 0; i < 4; ++i)
        Attack(enemy, hero);
    EXPECT_EQ(Crits(), std::vector<bool>(4, true));
    // The player's own characters are not concerned.
    resolved.clear();
    enemy->Health = 1e6;
    Attack(hero, enemy);
    EXPECT_EQ(Crits(), std::vector<bool>{false});
}

TEST_F(AttackWorld, DamageNeverFallsBelowOneWhateverTheVariance)
{
    CombatTuning::Current().DamageVariance = 3.0f;
    for (float d : {0.0f, 0.25f, 0.5f})
    {
        draw = d;   // r = -3, -1.5, 0
        // Set to true beforehand so that the check below proves ComputeDamage writes the flag
        // itself and does not leave it as it was passed in.
        bool crit = true;
        const double damage = MeleeAttackOp::ComputeDamage(*hero, false, false, crit);
        EXPECT_FALSE(crit);
        // With a variance of 3 the draw 0 gives 10 - 30 = -20 and 0.25 gives 10 - 15 = -5, both
        // raised to 1. The draw 0.5 leaves the 10 unchanged.
        EXPECT_DOUBLE_EQ(damage, std::max(1.0, 10 + 10 * (-3.0 + 6.0 * d)));
    }
}

TEST_F(AttackWorld, LeechHealsItsShareOfTheDamageRoundedHalfToEven)
{
    // 7.5 x 0.2 = 1.5 and 12.5 x 0.2 = 2.5 both round to 2, while 17.5 x 0.2 = 3.5 rounds to 4. A
    // share of 0.4 rounds to nothing, and a negative share takes no health away.
    for (auto [total, share, healed] : {std::tuple{7.5, 0.2, 2.0}, {12.5, 0.2, 2.0}, {2.0, 0.2, 0.0}, {10.0, -0.5, 0.0}, {17.5, 0.2, 4.0}})
    {
        hero->Health = 50;
        MeleeAttackOp::HealAttacker(*hero, total, share);
        EXPECT_DOUBLE_EQ(hero->Health, 50 + healed) << total << " x " << share;
    }
}

TEST_F(AttackWorld, SplashSkipsTheMainTargetAndIsNeverCriticalButTakesTheMultiplier)
{
    SetStats({{"Attack", 10}, {"AttackRange", 5}, {"CritMultiplier", 2}, {"SplashFraction", 0.5}, {"SplashRadius", 1.5}});
    auto main = Enemy(OrvanEngine::Vector3(1, 0, 0));
    // One unit from the main target and so within the splash radius of 1.5. The enemy called far
    // is five units away from it and must not appear among the hits.
    auto near = Enemy(OrvanEngine::Vector3(2, 0, 0));
    auto far = Enemy(OrvanEngine::Vector3(6, 0, 0));
    for (auto* e : {main.get(), near.get(), far.get()})
        e->Health = 1000;
    hero->ForcedCrit = true;
    Attack(hero, main);
    ASSERT_EQ(landed.size(), 2u);
    EXPECT_EQ(landed[0].target, main.get());
    EXPECT_TRUE(landed[0].critical);
    EXPECT_DOUBLE_EQ(landed[0].damage, 20);
    EXPECT_EQ(landed[1].target, near.get());
    EXPECT_FALSE(landed[1].critical);
    EXPECT_DOUBLE_EQ(landed[1].damage, 10) << "10 x the multiplier 2 x the fraction 0.5";
    EXPECT_FALSE(hero->ForcedCrit) << "one attack uses the forced critical hit";
    EXPECT_EQ(finished, std::vector<int32_t>{0});
    // A tiny splash still deals 1.
    SetStats({{"Attack", 1}, {"AttackRange", 5}, {"CritMultiplier", 2}, {"SplashFraction", 0.01}, {"SplashRadius", 1.5}});
    landed.clear();
    Attack(hero, main);
    ASSERT_EQ(landed.size(), 2u);
    // The forced critical hit was used up by the first attack, so this splash is 1 x 0.01 = 0.01
    // before it is raised to 1.
    EXPECT_DOUBLE_EQ(landed[1].damage, 1);
}

TEST_F(AttackWorld, AnAttackThatKillsThreeWithItsSplashIsAMultiKillAndTwoAreNot)
{
    std::vector<int32_t> reached;
    hub->add_MultiHitScored(GameEvent057Handler::Lambda([&](Player*, int32_t kills) { reached.push_back(kills); }));
    // The relay turns a finished attack with enough kills into the multi-kill event that the
    // handler above notes down.
    auto relay = std::make_shared<MultiKillRelay>(hub.get(), model.get());
    SetStats({{"Attack", 10}, {"AttackRange", 5}, {"CritMultiplier", 2}, {"SplashFraction", 1}, {"SplashRadius", 2}});
    struct Case
    {
        int32_t splashed;   // enemies beside the main target, all within the splash
        int32_t kills;
        bool multiKill;
    };
    for (const Case& c : {Case{2, 3, true}, Case{1, 2, false}})
    {
        // The enemies of the case before are taken off the field so that its dead do not mix with
        // the new group. The hero has to be put back after the clearing.
        field->characters.clear();
        field->characters.push_back(hero);
        finished.clear();
        reached.clear();
        std::vector<CharacterRef> enemies;
        // The loop includes c.splashed because enemy 0 is the main target. Two splashed enemies
        // thus make three in all, at z 0, 0.5 and 1, within the radius of 2.
        for (int32_t i = 0; i <= c.splashed; ++i)
        {
            enemies.push_back(Enemy(OrvanEngine::Vector3(1, 0, 0.5f * static_cast<float>(i))));
            // Less than the 10 that both the main hit and the splash deal here, as the splash
            // fraction is 1. Each enemy therefore dies from one blow.
            enemies.back()->Health = 5;
        }
        Attack(hero, enemies[0]);
        for (const CharacterRef& e : enemies)
            EXPECT_TRUE(e->IsDead) << c.kills << " kills";
        EXPECT_EQ(finished, std::vector<int32_t>{c.kills});
        EXPECT_EQ(reached, c.multiKill ? std::vector<int32_t>{3} : std::vector<int32_t>{});
    }
    relay->Dispose();
}

// Pushes arrive as hit records handed to the coroutine service; this one only notes whom they push.
class AttackWorldPushRecorder final : public ICoroutineService
{
public:
    std::vector<Character*> pushed;
    // The operation is not run, so nobody is moved and the target stays where the test put it.
    // Operations that are not hit records are let through without a note, and the null result
    // means there is no coroutine to stop.
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayed(GameOperationRef operation, float) override
    {
        if (auto hit = std::dynamic_pointer_cast<HitRecord>(operation))
            pushed.push_back(hit->get_Victim().get());
        return nullptr;
    }
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayedOn(Character&, GameOperationRef operation, float delay) override { return RunDelayed(operation, delay); }
    void StopAndClear(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>&, OrvanEngine::Ref<OrvanEngine::Coroutine>& handle) override { handle = nullptr; }
};

TEST_F(AttackWorld, TheHerosOnHitEffectsAndPushesFollowTheCriticalHit)
{
    auto recorder = std::make_shared<AttackWorldPushRecorder>();
    ServiceRegistry::set_Coroutines(recorder);
    struct Case
    {
        const char* name;
        bool crit;
        std::vector<std::pair<int32_t, float>> modifiers;   // the hero's entries
        std::vector<int32_t> effects;                         // effects the target then carries, of 47, 36, 46
        bool pushed;
    };
    // With the draw at 0.5 an entry of 1 succeeds and one of 0.4 fails. On a critical hit the 47
    // entries take the place of the 36 chance, which otherwise applies whether the hit is critical
    // or not. A push comes from 46 on a critical hit and from 35 on an ordinary one.
    const std::vector<Case> cases{
        {"critical with 47 entries", true, {{47, 1}, {36, 1}}, {47}, false},
        {"not critical: the 36 chance", false, {{47, 1}, {36, 1}}, {36}, false},
        {"critical without 47 entries: the 36 chance", true, {{36, 1}}, {36}, false},
        {"36 chance missed", false, {{36, 0.4f}}, {}, false},
        {"critical with 46: strong push and its effects", true, {{46, 1}}, {46}, true},
        {"not critical with 46 and 35: ordinary push, no effects", false, {{46, 1}, {35, 1}}, {}, true},
        {"35 chance missed", false, {{35, 0.4f}}, {}, false},
        {"nothing", true, {}, {}, false},
    };
    for (const Case& c : cases)
    {
        recorder->pushed.clear();
        // A new enemy for each case, so that effects laid in an earlier case cannot be counted in
        // this one.
        auto enemy = Enemy(OrvanEngine::Vector3(1, 0, 0));
        enemy->Health = 1e6;
        owners->modifiers[hero.get()] = ModifierSet();
        for (auto [id, value] : c.modifiers)
            owners->modifiers[hero.get()].Add(id, value);
        hero->ForcedCrit = c.crit;
        Attack(hero, enemy);
        std::vector<int32_t> carried;
        // The ids are gone through in a fixed order, and the expected lists have to use the same
        // one because the vectors are compared entry by entry.
        for (int32_t id : {47, 36, 46})
            if (buffs->HasEffect(enemy.get(), id))
                carried.push_back(id);
        EXPECT_EQ(carried, c.effects) << c.name;
        EXPECT_EQ(recorder->pushed, c.pushed ? std::vector<Character*>{enemy.get()} : std::vector<Character*>{}) << c.name;
    }
    // An enemy pushes nobody and applies no on-hit entries, whatever it carries.
    recorder->pushed.clear();
    auto enemy = Enemy(OrvanEngine::Vector3(1, 0, 0));
    // All four entries are at full chance and the hit is forced to be critical, so an empty result
    // can only come from the attacker being an enemy.
    for (int32_t id : {47, 36, 46, 35})
        enemy->OwnModifiers.Add(id, 1);
    enemy->ForcedCrit = true;
    hero->Health = 1e6;
    Attack(enemy, hero);
    EXPECT_TRUE(recorder->pushed.empty());
    for (int32_t id : {47, 36, 46})
        EXPECT_FALSE(buffs->HasEffect(hero.get(), id)) << id;
}

TEST_F(AttackWorld, AnEnemyWithEffect146LaysItEveryNthAttackAndAKindOneAttackerHitsAsType3)
{
    auto enemy = Enemy(OrvanEngine::Vector3(1, 0, 0));
    hero->Health = 1e6;
    // The value is the interval and not a chance: 3 lays the effect on the third and sixth
    // attacks.
    enemy->OwnModifiers.Add(146, 3);
    std::vector<bool> laid;
    for (int i = 0; i < 6; ++i)
    {
        // An effect left from an earlier attack would make later ones look as if they had laid it,
        // so it is removed before each swing.
        while (BuffRef b = buffs->FindEffect(hero.get(), 146))
            buffs->RemoveBuff(b);
        Attack(enemy, hero);
        laid.push_back(buffs->HasEffect(hero.get(), 146));
    }
    EXPECT_EQ(laid, (std::vector<bool>{false, false, true, false, false, true}));
    // The hit's type and detail follow the attacker's prototype kind.
    for (CharacterKind kind : {CharacterKind::Follower, CharacterKind::Fighter})
    {
        // The kind is changed on a copy, as the original prototype is shared with other
        // characters.
        auto own = std::make_shared<CharacterPrototype>(*prototype);
        own->Kind = kind;
        enemy->Prototype = own;
        hits.clear();
        Attack(enemy, hero);
        ASSERT_EQ(hits.size(), 1u);
        const bool follower = kind == CharacterKind::Follower;
        EXPECT_EQ(hits[0].hitKind, follower ? 3 : 1);
        EXPECT_EQ(hits[0].abilityKind, follower ? 14 : 0);
    }
}

TEST_F(AttackWorld, ABlowRollsTheAttackersHaltChancesOnTheTargetItLeavesStanding)
{
    struct Case
    {
        const char* name;
        bool heroAttacks;
        std::vector<float> chances;   // the attacker's halt entries
        std::vector<float> draws;     // the game's draws, in order
        double targetHealth;          // a blow deals 10
        bool alreadyHalted;
        bool halted;
        int drawn;
    };
    // Each entry is rolled against a draw of its own: 0.35 misses the chance 0.3, then 0.45 meets
    // 0.5, so two draws are used. No draw is taken when the blow kills, as with health 5 against
    // 10 damage, or when the target is already halted.
    const std::vector<Case> cases{
        {"no chance", true, {}, {}, 100, false, false, 0},
        {"a sure chance", true, {1.0f}, {0.9f}, 100, false, true, 1},
        {"a draw above the chance", true, {0.5f}, {0.6f}, 100, false, false, 1},
        {"the second entry meets its draw", true, {0.3f, 0.5f}, {0.35f, 0.45f}, 100, false, true, 2},
        {"a killing blow", true, {1.0f}, {0.0f}, 5, false, false, 0},
        {"a target already halted", true, {1.0f}, {0.0f}, 100, true, true, 0},
        {"an enemy's own chance on the hero", false, {1.0f}, {0.0f}, 100, false, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto enemy = Enemy(OrvanEngine::Vector3(1, 0, 0));
        CharacterRef attacker = c.heroAttacks ? hero : enemy;
        CharacterRef target = c.heroAttacks ? enemy : hero;
        owners->modifiers[hero.get()] = ModifierSet();
        // The hero's entries are kept by owner in the fixture, while an enemy carries its own. The
        // choice here puts the chances where the attacker's are looked up.
        for (float chance : c.chances)
            (c.heroAttacks ? owners->modifiers[hero.get()] : enemy->OwnModifiers).Add(StatusWatcher::kStatusId, chance);
        target->Health = c.targetHealth;
        // The target may be the hero, which is shared by all the cases, so its health, death flag
        // and old halts are set afresh each time.
        target->IsDead = false;
        while (BuffRef b = buffs->FindEffect(target.get(), StatusWatcher::kStatusId))
            buffs->RemoveBuff(b);
        if (c.alreadyHalted)
            EffectOps::ApplyOrExtend(*target, StatusWatcher::kStatusId, 1.0f);
        // Cleared after the earlier halt has been applied, so that only a halt from the blow
        // itself is counted.
        halter->halted.clear();
        ScopedRandomSource random;
        for (float d : c.draws)
            random.QueueFloat(d);
        Attack(attacker, target);
        EXPECT_EQ(buffs->HasEffect(target.get(), StatusWatcher::kStatusId), c.halted);
        // The critical-hit and damage draws come from CombatDraws and not from this source, so the
        // count covers the halt rolls alone.
        EXPECT_EQ(random.Draws(), c.drawn);
        // A halt this blow put on stops the target for the modifier's 1.5 s.
        const bool fresh = c.halted && !c.alreadyHalted;
        EXPECT_EQ(halter->halted, fresh ? std::vector<Character*>{target.get()} : std::vector<Character*>{});
        if (fresh)
        {
            EXPECT_FLOAT_EQ(buffs->FindEffect(target.get(), StatusWatcher::kStatusId)->Duration, 1.5f);
        }
        EXPECT_FALSE(buffs->HasEffect(attacker.get(), StatusWatcher::kStatusId)) << "the attacker halts nobody but its target";
    }
}

TEST_F(AttackWorld, TheAttackerHealsItsShareOfTheMainHitAndBonus143StopsOnlyTheLeech)
{
    struct Case
    {
        const char* name;
        bool heroAttacks;
        std::vector<std::pair<int32_t, float>> attacker;
        bool target143;
        double healed;   // of a 10 hit
    };
    // On a hit of 10 the leech 65 at 0.5 heals 5 and the share 174 at 0.2 heals 2, together 7.
    // Entry 143 on the target takes away the 5 and leaves the 2. An enemy leeches through 156
    // instead, and neither 65 nor 174 heals it when it hits the hero.
    const std::vector<Case> cases{
        {"leech 0.5", true, {{65, 0.5f}}, false, 5},
        {"leech 0.5 on a 143 enemy", true, {{65, 0.5f}}, true, 0},
        {"share 0.2", true, {{174, 0.2f}}, false, 2},
        {"share 0.2 on a 143 enemy", true, {{174, 0.2f}}, true, 2},
        {"share and leech", true, {{174, 0.2f}, {65, 0.5f}}, false, 7},
        {"share and leech on a 143 enemy", true, {{174, 0.2f}, {65, 0.5f}}, true, 2},
        {"an enemy's own leech 156", false, {{156, 0.5f}}, false, 5},
        {"an enemy's 174 on the hero: not an enemy target", false, {{174, 0.2f}}, false, 0},
        {"an enemy's 65 is not its leech", false, {{65, 0.5f}}, false, 0},
    };
    for (const Case& c : cases)
    {
        auto enemy = Enemy(OrvanEngine::Vector3(1, 0, 0));
        owners->modifiers[hero.get()] = ModifierSet();
        Character& attacker = c.heroAttacks ? *hero : *enemy;
        // The cast gives both branches the type Character, so that the reference binds to the
        // enemy itself.
        Character& target = c.heroAttacks ? static_cast<Character&>(*enemy) : *hero;
        for (auto [id, value] : c.attacker)
        {
            if (c.heroAttacks)
                owners->modifiers[hero.get()].Add(id, value);
            else
                enemy->OwnModifiers.Add(id, value);
        }
        // Only cases in which the hero attacks set this, so the enemy is the target whenever it
        // gets the entry.
        if (c.target143)
            enemy->OwnModifiers.Add(143, 1);
        attacker.Health = 50;
        target.Health = 1e6;
        Attack(c.heroAttacks ? hero : CharacterRef(enemy), c.heroAttacks ? CharacterRef(enemy) : hero);
        EXPECT_DOUBLE_EQ(attacker.Health, 50 + c.healed) << c.name;
    }
}

TEST_F(AttackWorld, ATargetGoneBeforeTheHitEndsTheAttackWithoutAHit)
{
    auto enemy = Enemy(OrvanEngine::Vector3(1, 0, 0));
    // Removed before the wind-up: the attack counts but nothing is raised.
    enemy->IsDead = true;
    Attack(hero, enemy);
    // The count goes up before the target is looked at, so an attack on a dead target still moves
    // the hero towards every rule that goes by the number of attacks.
    EXPECT_EQ(hero->AttackCount, 1);
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(finished.empty());
    // Out of reach: no event at all.
    enemy->IsDead = false;
    // Nine units away against an attack range of 5.
    enemy->at = OrvanEngine::Vector3(9, 0, 0);
    Attack(hero, enemy);
    EXPECT_EQ(started, 0);
    // Another target chosen meanwhile: no hit, but the recovery and event 21.
    enemy->at = OrvanEngine::Vector3(1, 0, 0);
    hero->Target = enemy.get();
    OrvanEngine::Enumerator routine = MeleeAttackOp(hero, enemy).Run();
    // The first step raises the start event and stops in the wind-up. The target can then be
    // changed before the blow falls.
    ASSERT_TRUE(routine->MoveNext());
    hero->Target = nullptr;
    while (routine->MoveNext())
    {
    }
    // This one start belongs to the last attack, as the two before it raised none.
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(landed.empty());
    EXPECT_EQ(finished, std::vector<int32_t>{0});
}
TEST_F(AttackWorld, ASwingWhoseFloorIsLeftWhileItWindsUpStrikesByTheFloorInPlay)
{
    // The floor the swing began on forces an enemy's critical hit; it is freed while the swing waits.
    struct Case
    {
        const char* what;
        bool nextFloor;
        bool nextForcesCrits;
        bool critical;
    };
    for (const Case& c : std::vector<Case>{
             {"an ordinary floor entered", true, false, false},
             {"a floor forcing critical hits entered", true, true, true},
             {"no floor at all", false, false, false},
         })
    {
        auto enemy = Enemy(OrvanEngine::Vector3(1, 0, 0));
        hero->Health = 1e6;
        draw = 0.01f;
        floor->modifiers.Set(14, 1.0f);
        enemy->Target = hero.get();
        resolved.clear();
        landed.clear();
        OrvanEngine::Enumerator routine = MeleeAttackOp(enemy, hero).Run();
        // The routine now waits in its wind-up, having begun on the floor that forces critical
        // hits.
        ASSERT_TRUE(routine->MoveNext()) << c.what;
        std::shared_ptr<FloorState> next;
        if (c.nextFloor)
        {
            next = std::make_shared<FloorState>();
            next->phase = 4;
            next->definition = definition;
            next->battlefield = field;
            if (c.nextForcesCrits)
                next->modifiers.Set(14, 1.0f);
        }
        // A weak reference does not keep the old floor alive, so it can show whether anything else
        // still does.
        std::weak_ptr<FloorState> left = floor;
        floor = next;
        model->currentFloor = next;
        // The field holds a plain pointer that does not own the floor. It has to be moved on, to
        // null if there is no next floor, or it would point to the freed one.
        field->floorState = next.get();
        // This proves that the waiting routine holds no owning reference to the floor it began on.
        // Without it, the case would not show what happens once that floor is gone.
        ASSERT_TRUE(left.expired()) << c.what;
        while (routine->MoveNext())
        {
        }
        EXPECT_EQ(Crits(), std::vector<bool>{c.critical}) << c.what;
        // The blow lands even with no floor in play; what is lost is only the forced critical hit.
        ASSERT_EQ(landed.size(), 1u) << c.what;
        EXPECT_EQ(landed[0].target, hero.get()) << c.what;
        // The next case begins on a floor of its own.
        floor = std::make_shared<FloorState>();
        floor->phase = 4;
        floor->definition = definition;
        floor->battlefield = field;
        field->floorState = floor.get();
        model->currentFloor = floor;
        // Takes this case's enemy off the field so that the next case does not begin with it
        // there.
        std::erase(field->characters, CharacterRef(enemy));
    }
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
TEST_F(AttackWorld, TheActiveHeroDropsCoinsEveryFourthAttackAndExperienceEveryThird)
{
    auto config = std::make_shared<GameConfig>();
    ConfigProvider::Current().SetConfig(config);
    BalanceConfig& balance = config->Balance;
    // Zero at the start for each currency. The events checked below carry the requested amounts,
    // so the totals themselves are not compared.
    for (CurrencyKind kind : EnumValues<CurrencyKind>())
        player->SetCurrency(kind, 0);
    balance.LinearBase = 10;
    balance.LinearStep = 2;
    balance.OutputScale = 1;
    balance.ExponentialBase = 8;
    balance.ExponentialGrowth = 1;
    balance.ClearExperienceBase = 30;
    balance.ClearExperienceStep = 0;
    balance.ClearExperienceFactor = 1;
    balance.ClearExperienceOffLevelFactor = 0.5;
    floor->floorNumber = 5;
    // Equal minimum and maximum fix the number of pickups, two for coins and three for experience,
    // so the expected lists do not depend on a draw.
    CombatTuning::Current().FirstDropMin = CombatTuning::Current().FirstDropMax = 2;
    CombatTuning::Current().SecondDropMin = CombatTuning::Current().SecondDropMax = 3;
    auto enemy = Enemy(OrvanEngine::Vector3(1, 0, 0));
    enemy->Health = 1e6;
    std::vector<std::string> drops;   // "kind amount" of every currency change
    hub->add_CurrencyChanged(GameEvent037Handler::Lambda([&](Player*, CurrencyKind kind, double requested, bool, const std::string& source, CurrencyContext, double) {
        EXPECT_EQ(source, "melee");
        drops.push_back(std::to_string(static_cast<int32_t>(kind)) + " " + std::to_string(static_cast<int64_t>(requested)));
    }));
    struct Case
    {
        int32_t bonus;
        float value;
        std::vector<std::string> expected;   // over 12 attacks
    };
    // Coins: floor 5's use reward 10 + 5 x 2 = 20 x 0.5 = 10, twice, at attacks 4, 8 and 12.
    // Experience off the capped level: 30 x 0.5 = 15 x 0.6 = 9, as three pickups of 3, at attacks 3, 6, 9, 12.
    const std::vector<std::string> coins{"1 10", "1 10"}, experience{"3 3", "3 3", "3 3"};
    // Repeats one attack's drops n times. Twelve attacks hold three fourth attacks and four third
    // ones, hence the 3 and the 4 in the cases below.
    auto times = [](const std::vector<std::string>& v, int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
            out.insert(out.end(), v.begin(), v.end());
        return out;
    };
    for (const Case& c : {Case{44, 0.5f, times(coins, 3)}, Case{130, 0.6f, times(experience, 4)}, Case{0, 0, {}}})
    {
        drops.clear();
        // Both intervals go by this count, so each case has to start from 0 for its drops to fall
        // on the expected attacks.
        hero->AttackCount = 0;
        owners->modifiers[hero.get()] = ModifierSet();
        if (c.bonus)
            owners->modifiers[hero.get()].Add(c.bonus, c.value);
        for (int i = 0; i < 12; ++i)
            Attack(hero, enemy);
        EXPECT_EQ(drops, c.expected) << "bonus " << c.bonus;
    }
    // An enemy with the bonus drops nothing.
    drops.clear();
    hero->Health = 1e6;
    enemy->OwnModifiers.Add(44, 1);
    // Four attacks take the enemy to the one on which the hero would drop coins with the same
    // bonus.
    for (int i = 0; i < 4; ++i)
        Attack(enemy, hero);
    EXPECT_TRUE(drops.empty());
    ConfigProvider::Current().SetConfig(nullptr);
}

TEST_F(AttackWorld, ASwingOfThePlayersOwnTouchesTheSceneObjectsWithinTheSwingRadius)
{
    std::vector<OrvanEngine::Ref<OrvanEngine::GameObject>> objects;
    for (float x : {1.0f, 1.4f, 3.0f})
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("scene object");
        // The height of 2 must not count. With it, the object at x 1 would be about 2.24 away from
        // the origin and outside the radius of 1.5, yet it is among the two touched.
        go->get_transform()->set_position(OrvanEngine::Vector3(x, 2, 0));
        field->groupedObjects.push_back(OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(go->AddComponent<BattlefieldObject>().Get()));
        objects.push_back(go);
    }
    auto enemy = Enemy(OrvanEngine::Vector3(0, 0, 0));
    auto companion = Make(OrvanEngine::Vector3(0, 0, 0));
    // The companion is flagged as a hero and belongs to the player, and still touches nothing even
    // with a radius that covers all three objects.
    companion->IsHero = companion->IsCompanion = true;
    companion->Owner = player.get();
    struct Case
    {
        Character* attacker;
        float radius;
        int32_t touched;
    };
    for (const Case& c : {Case{hero.get(), 1.5f, 2}, Case{hero.get(), 0.5f, 0}, Case{enemy.get(), 5, 0}, Case{companion.get(), 5, 0}})
        EXPECT_EQ(CombatOps::TouchSceneObjects(c.attacker, OrvanEngine::Vector3(0, 0, 0), c.radius), c.touched) << c.attacker->Name << " " << c.radius;
    // Only the model lets go of the floor here. The fixture keeps its own reference, which is how
    // the floor can be put back afterwards.
    model->currentFloor.reset();
    EXPECT_EQ(CombatOps::TouchSceneObjects(hero.get(), OrvanEngine::Vector3(0, 0, 0), 5), 0) << "no floor";
    model->currentFloor = floor;
    // The field's references to the components are dropped before their objects are destroyed, so
    // that none is left behind for the teardown.
    field->groupedObjects.clear();
    for (auto& go : objects)
        OrvanEngine::Object::DestroyImmediate(go);
}
} // namespace
} // namespace Game::test
