// The hit: resistance, avoidance, the last stand, caps and health rounding, as
// event 16 reports them.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Operations/ModelOperations.h"
#include "Game/Gameplay/Services/GameplayCommands.h"
#include "Game/Tests/CombatTestWorld.h"
#include "Game/Tests/PublishedSeams.h"

namespace Game::test
{
namespace
{
// One reported hit, with the event's position left out and its enums kept as plain numbers, so
// tests can compare them with the values they passed to ApplyHit.
struct HitEvent
{
    Character* attacker;
    Character* target;
    double damage;
    bool critical, lastStand, mitigated;
    int32_t type, source, bonus;
};

struct HitWorld : CombatWorld
{
    std::vector<HitEvent> events;
    std::vector<float> draws;
    // Counts only the draws taken from the list; the 0.5 given after the list runs out does not
    // raise it.
    size_t drawn = 0;

    void SetUp() override
    {
        CombatWorld::SetUp();
        // A second living character on the field: without it a lone enemy would be the last one
        // standing and take no hit at all.
        field->characters.push_back(hero);
        // The modifiers these tests give characters need definitions of their own.
        for (int32_t id : {1, 29, 30, 33, 35, 41, 36, 44, 45, 46, 47, 48, 65, 92, 113, 120, 130, 134, 137, 140, 141, 142, 143, 144, 145, 146, 156, 171, 173, 174, 178, 182, 184})
            if (!ModifierDefinitions::Find(id))
                ModifierDefinitions::Set(id, ModifierDefinition{.CooldownKind = -1, .TargetCategory = -1, .FlagKind = -1, .AttackCategory = -1, .DefenceCategory = -1, .AbilityKind = -1, .KeyE = -1});
        hub->add_DamageDealt(GameEvent016Handler::Lambda([this](Character* a, Character* t, OrvanEngine::Vector3, double d, bool crit, bool last, bool mitigated,
                                                                HitKind type, SkillKind source, HitSource bonus) {
            events.push_back({a, t, d, crit, last, mitigated, static_cast<int32_t>(type), static_cast<int32_t>(source), static_cast<int32_t>(bonus)});
        }));
        // Hands out the test's draws in order and then 0.5 for any further one, so a test without
        // draws of its own still runs the same each time.
        CombatDraws::Source() = [this] { return drawn < draws.size() ? draws[drawn++] : 0.5f; };
        // Sets the cap on hits against the player's character far above the amounts used, so that
        // it matters only where a test lowers it.
        CombatTuning::Current().PerHitCapFactor = 1000.0f;
    }
    // A character of the player's side that no player owns (no per-hit cap, no active hero).
    std::shared_ptr<FieldCharacter> Ally()
    {
        auto c = Make(OrvanEngine::Vector3(1, 0, 0));
        c->IsHero = true;
        field->characters.push_back(c);
        return c;
    }
};

TEST_F(HitWorld, BonusAndResistanceScaleTheAmountAndAPositiveResistanceMarksTheHitMitigated)
{
    struct Case
    {
        double amount;
        float bonus, resistance;
        double maxHealth, expected;
        bool mitigated;
    };
    // The amount is multiplied by 1 + bonus and divided by 1 + resistance: 100 * 1.5 / 1.5 = 100,
    // 100 / 0.5 = 200 and 40 * 1.25 / 2 = 25. The last row also shows that damage may exceed the
    // target's maximum health of 10.
    for (const Case& k : {Case{100, 0.5f, 0.5f, 200, 100, true}, Case{100, 0, 0, 200, 100, false}, Case{100, 0, -0.5f, 200, 200, false},
                          Case{40, 0.25f, 1.0f, 10, 25, true}})
    {
        events.clear();
        auto attacker = Enemy(OrvanEngine::Vector3(2, 0, 0));
        attacker->OwnModifiers.Add(48, k.bonus);   // against the player's side
        auto target = Ally();
        target->maxHealth = k.maxHealth;
        // Above every amount in the table, so no hit is cut short by the target running out of
        // health.
        target->Health = 1000;
        // A character of the player's side without an owner has its modifiers read from this list,
        // while an enemy's come from OwnModifiers.
        target->FallbackModifiers.Add(1, k.resistance);
        CombatOps::ApplyHit(attacker.get(), target.get(), false, 0, 0, k.amount);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_DOUBLE_EQ(events[0].damage, k.expected) << k.amount << " " << k.bonus << " " << k.resistance;
        EXPECT_EQ(events[0].mitigated, k.mitigated);
        EXPECT_DOUBLE_EQ(target->Health, 1000 - k.expected);
        EXPECT_EQ(target->HitCount, 1);
    }
}

TEST_F(HitWorld, HealthMovesByWholePointsWithHalvesToEven)
{
    auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
    // The result is rounded, not the damage: 20 - 2.5 = 17.5 goes to 18 and 20 - 3.5 = 16.5 to 16,
    // the even neighbours. A hit of 0 still rounds 10.5 to 10, and 3 - 50 stops at 0.
    for (auto [health, amount, expected] : {std::tuple{10.5, 0.0, 10.0}, {11.5, 0.0, 12.0}, {20.0, 2.5, 18.0}, {20.0, 3.5, 16.0}, {3.0, 50.0, 0.0}})
    {
        enemy->Health = health;
        CombatOps::ApplyHit(nullptr, enemy.get(), false, 3, 0, amount);
        EXPECT_DOUBLE_EQ(enemy->Health, expected) << health << " - " << amount;
    }
}

TEST(HalfEvenRounding, MatchesTheLibrarysNearestIntegerOverTheWholeRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 0.49999999999999994 is the value just below a half, where adding 0.5 and taking the floor
    // would wrongly give 1. The values near 4503599627370496 are the largest that can still carry
    // a half; beyond it every double is whole already.
    for (double v : {0.5, 1.5, 2.5, -2.5, -0.4, 0.4, -0.0, 0.49999999999999994, 4503599627370495.5, 4503599627370494.5, 2251799813685247.5, 9007199254740993.0,
                     1e300, -1e300, inf, -inf, 123456.75})
    {
        const double r = RoundHalfEven(v);
        // In the default rounding mode nearbyint takes halves to the even neighbour, which makes
        // it the measure here.
        EXPECT_EQ(r, std::nearbyint(v)) << v;
        // Comparing values cannot tell -0.0 from 0.0, so the sign is checked apart: -0.4 has to
        // round to a negative zero.
        EXPECT_EQ(std::signbit(r), std::signbit(std::nearbyint(v))) << v;
    }
    // Not a number is unequal even to itself, so it cannot go through the comparison in the loop.
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<double>::quiet_NaN())));
}

TEST_F(HitWorld, ANonNumberOfDamageCountsAsNothing)
{
    auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
    enemy->Health = 40;
    // Subtracted as it is, this amount would turn the health into a non-number too. The hit is
    // still reported, with a damage of 0.
    CombatOps::ApplyHit(hero.get(), enemy.get(), false, 1, 0, std::numeric_limits<double>::quiet_NaN());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].damage, 0.0);
    EXPECT_DOUBLE_EQ(enemy->Health, 40);
}

TEST_F(HitWorld, TheLastStandFiresOncePerTargetAndOnlyAgainstAnAttackerOfThePlayersSide)
{
    auto enemy = Enemy(OrvanEngine::Vector3(0.5f, 0, 0));
    enemy->OwnModifiers.Add(171, 1);
    enemy->Health = 10;
    hero->Health = 100;
    // No attacker: no last stand.
    CombatOps::ApplyHit(nullptr, enemy.get(), false, 1, 0, 50);
    EXPECT_DOUBLE_EQ(enemy->Health, 0);
    // The enemy carries modifier 171 but fell without using its stand, so the stand is still there
    // for the hit that follows.
    EXPECT_EQ(enemy->LastStandCount, 0);

    enemy->Health = 10;
    enemy->IsDead = false;
    events.clear();
    CombatOps::ApplyHit(hero.get(), enemy.get(), false, 1, 7, 50);
    // One call gives two events: the enemy's answering hit on the hero is carried out and reported
    // inside it, before the report of the stand.
    ASSERT_EQ(events.size(), 2u);
    // The answer reaches the hero first, then the stand itself is reported.
    EXPECT_EQ(events[0].attacker, enemy.get());
    EXPECT_EQ(events[0].target, hero.get());
    EXPECT_EQ(events[0].source, 0);
    EXPECT_DOUBLE_EQ(events[0].damage, 50);
    EXPECT_EQ(events[1].target, enemy.get());
    EXPECT_TRUE(events[1].lastStand);
    EXPECT_TRUE(events[1].mitigated);
    EXPECT_EQ(events[1].damage, 0.0);
    // The last field names the modifier behind the outcome.
    EXPECT_EQ(events[1].bonus, 171);
    // The stand keeps the health from before the hit; it does not drop to some least value.
    EXPECT_DOUBLE_EQ(enemy->Health, 10);

    // The second lethal hit lands.
    events.clear();
    // The count is already 1, so the stand is spent: the same hit is now lethal, and the count
    // does not rise again.
    CombatOps::ApplyHit(hero.get(), enemy.get(), false, 1, 7, 50);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].lastStand);
    EXPECT_DOUBLE_EQ(enemy->Health, 0);
    EXPECT_EQ(enemy->LastStandCount, 1);
}

TEST_F(HitWorld, AShieldedTargetOfAnAreaHitGetsTwoBuffsAndNoEvent)
{
    auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
    auto shield = std::make_shared<Buff>();
    shield->EffectId = 181;
    shield->Duration = 5;
    buffs->AddBuff(enemy.get(), shield);
    const double health = enemy->Health;
    // Type 3 is an area hit, the only type tried here that the shield turns aside.
    CombatOps::ApplyHit(hero.get(), enemy.get(), false, 3, 0, 30);
    EXPECT_TRUE(events.empty());
    EXPECT_DOUBLE_EQ(enemy->Health, health);
    const std::vector<BuffRef>* list = buffs->GetBuffList(enemy.get());
    ASSERT_NE(list, nullptr);
    // The shield stays first in the list, followed by the two buffs the hit gave. It was not used
    // up, so the hit of type 1 below lands while it is still on.
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[1]->Stat, 2);
    EXPECT_EQ((*list)[2]->Stat, 4);
    // Other hit types are not turned aside.
    CombatOps::ApplyHit(hero.get(), enemy.get(), false, 1, 0, 30);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(HitWorld, TheLastLivingCharacterOnTheFieldTakesNoHit)
{
    // Leaves the enemy as the only living one on the field, although the hero is still listed
    // there.
    hero->IsDead = true;
    auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
    CombatOps::ApplyHit(nullptr, enemy.get(), false, 1, 0, 30);
    EXPECT_TRUE(events.empty());
    EXPECT_DOUBLE_EQ(enemy->Health, enemy->maxHealth);
    EXPECT_EQ(enemy->HitCount, 0);
    // Nor does a removed target or a hit from a removed attacker land.
    hero->IsDead = false;
    // With the hero alive again the field has two living characters, so the hits below are refused
    // because of the dead one and not by the rule for the last one standing.
    auto dead = Enemy(OrvanEngine::Vector3(3, 0, 0));
    dead->IsDead = true;
    CombatOps::ApplyHit(hero.get(), dead.get(), false, 1, 0, 30);
    CombatOps::ApplyHit(dead.get(), hero.get(), false, 1, 0, 30);
    EXPECT_TRUE(events.empty());
}

TEST_F(HitWorld, OnAStandardFloorTheActiveHeroNeverDropsBelowOne)
{
    auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
    // Health of 30 against a hit of 500: on kind 0 the hero stops at 1, while on kind 1 the same
    // hit takes it to 0. The health is set anew for each kind.
    for (auto [kind, expected] : {std::pair{0, 1.0}, {1, 0.0}})
    {
        definition->kind = kind;
        hero->Health = 30;
        CombatOps::ApplyHit(enemy.get(), hero.get(), false, 1, 0, 500);
        EXPECT_DOUBLE_EQ(hero->Health, expected) << "floor kind " << kind;
    }
    // A companion of the player's side is not spared.
    definition->kind = 0;
    // On the player's side but not the player's active hero, so the same hit on the same kind of
    // floor kills it.
    auto ally = Ally();
    CombatOps::ApplyHit(enemy.get(), ally.get(), false, 1, 0, 500);
    EXPECT_DOUBLE_EQ(ally->Health, 0);
}

// The console's "damage" word, as the operations publish it: a plain hit of its
// amount, not critical, reported as any other.
TEST_F(HitWorld, TheConsolesDamageSlotIsAPlainHitOfItsAmount)
{
    PublishedSeams seams;
    // Emptied before publishing, so the slot found afterwards can only have been filled by
    // Publish.
    ConsoleOperations::Reset();
    ModelOperations::Publish();
    auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
    hero->Health = 100;
    // Copied out of the slots, so it can still be called after the reset that follows, and nothing
    // published stays behind for other tests.
    const std::function<void(Character*, Character*, double)> hit = ConsoleOperations::Get().ApplyHit;
    ConsoleOperations::Reset();
    ASSERT_TRUE(hit);
    hit(enemy.get(), hero.get(), 7);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].attacker, enemy.get());
    EXPECT_EQ(events[0].target, hero.get());
    EXPECT_DOUBLE_EQ(events[0].damage, 7);
    EXPECT_FALSE(events[0].critical);
    EXPECT_DOUBLE_EQ(hero->Health, 93);
}

TEST_F(HitWorld, AHitOnThePlayersOwnCharacterTakesAtMostItsShareOfMaximumHealth)
{
    CombatTuning::Current().PerHitCapFactor = 0.25f;
    auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
    hero->Health = 100;
    CombatOps::ApplyHit(enemy.get(), hero.get(), false, 1, 0, 90);
    // A quarter of the maximum of 100 is 25, so only that much of the 90 is taken.
    EXPECT_DOUBLE_EQ(hero->Health, 75);
    // Without an attacker the cap does not apply.
    CombatOps::ApplyHit(nullptr, hero.get(), false, 1, 0, 60);
    // The full 60 comes off the 75, more than twice what the cap would have let through.
    EXPECT_DOUBLE_EQ(hero->Health, 15);
}

TEST_F(HitWorld, AvoidanceFollowsTheChancesAgainstTheDraws)
{
    struct Case
    {
        const char* name;
        int32_t type;
        int32_t modifier;
        float chance;
        std::vector<float> draws;
        bool avoided;
    };
    // A draw equal to the chance avoids the hit, as the first two rows show with 0.3 and 0.31.
    // Rows where a modifier must not apply use chance 1 and draw 0, which would avoid if it were
    // read. In the capped row a chance of 0.9 still loses to a draw of 0.8, so the cap lies below
    // 0.8.
    const std::vector<Case> cases = {
        {"melee dodge at its chance", 1, 29, 0.3f, {0.3f}, true},
        {"melee dodge above its chance", 1, 29, 0.3f, {0.31f}, false},
        {"ranged dodge", 2, 30, 0.5f, {0.2f}, true},
        {"the melee dodge does not cover shots", 2, 29, 1.0f, {0.0f}, false},
        {"area hits are never dodged", 3, 137, 1.0f, {0.0f}, false},
        {"any dodge capped", 0, 137, 0.9f, {0.8f}, false},
        {"any dodge", 0, 137, 0.5f, {0.4f}, true},
    };
    for (const Case& k : cases)
    {
        events.clear();
        draws = k.draws;
        // The position goes back together with the list; otherwise the next row would read past
        // its only draw and get 0.5.
        drawn = 0;
        auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
        enemy->OwnModifiers.Add(k.modifier, k.chance);
        CombatOps::ApplyHit(hero.get(), enemy.get(), false, k.type, 0, 10);
        ASSERT_EQ(events.size(), 1u) << k.name;
        // An avoided hit is still reported: it shows as an event with no damage that is marked
        // mitigated.
        EXPECT_EQ(events[0].damage == 0.0, k.avoided) << k.name;
        EXPECT_EQ(events[0].mitigated, k.avoided) << k.name;
    }
}

TEST_F(HitWorld, AnEvasionBuffAvoidsAtItsModifiersChanceAndDrawsOnlyWhenBothAreThere)
{
    struct Case
    {
        const char* name;
        bool buff;
        float chance;
        float draw;
        bool avoided;
        size_t drawsTaken;
    };
    // The rows lacking the buff or the chance offer a draw of 0, which would avoid the hit if it
    // were taken. Leaving it untouched matters because a draw spent for nothing would shift all
    // later rolls.
    for (const Case& k : {Case{"buff and chance, draw under it", true, 0.5f, 0.4f, true, 1}, Case{"buff and chance, draw over it", true, 0.5f, 0.6f, false, 1},
                          Case{"no buff", false, 0.5f, 0.0f, false, 0}, Case{"buff without chance", true, 0.0f, 0.0f, false, 0}})
    {
        events.clear();
        draws = {k.draw};
        drawn = 0;
        auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
        // A chance of 0 is given as no entry at all, not as an entry of zero.
        if (k.chance != 0)
            enemy->OwnModifiers.Add(41, k.chance);
        if (k.buff)
        {
            auto b = std::make_shared<Buff>();
            b->EffectId = 41;
            b->Duration = 10;
            buffs->AddBuff(enemy.get(), b);
        }
        CombatOps::ApplyHit(hero.get(), enemy.get(), false, 0, 0, 10);
        ASSERT_EQ(events.size(), 1u) << k.name;
        EXPECT_EQ(events[0].damage == 0.0, k.avoided) << k.name;
        EXPECT_EQ(drawn, k.drawsTaken) << k.name;
    }
}

TEST_F(HitWorld, EveryThirdHitPassesAWardedTargetAndACriticalHitMissesOnAFloorThatSaysSo)
{
    auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
    enemy->OwnModifiers.Add(134, 1);
    // Enough to outlast the four hits of 10 that land, so the enemy lives through the whole count.
    enemy->Health = 1000;
    std::vector<bool> avoided;
    for (int i = 0; i < 6; ++i)
    {
        events.clear();
        CombatOps::ApplyHit(hero.get(), enemy.get(), false, 1, 0, 10);
        // Using at() makes a hit without any event fail by throwing, where plain indexing would
        // read outside the list.
        avoided.push_back(events.at(0).damage == 0.0);
    }
    EXPECT_EQ(avoided, (std::vector<bool>{false, false, true, false, false, true}));

    // A new enemy without the ward, so the miss of the critical hit can only come from the floor's
    // modifier.
    auto other = Enemy(OrvanEngine::Vector3(3, 0, 0));
    floor->modifiers.Set(13, 1.0f);
    events.clear();
    CombatOps::ApplyHit(hero.get(), other.get(), true, 1, 0, 10);
    CombatOps::ApplyHit(hero.get(), other.get(), false, 1, 0, 10);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].damage, 0.0);
    EXPECT_TRUE(events[0].critical);
    EXPECT_DOUBLE_EQ(events[1].damage, 10);
}
// The hit reads an enemy's or a companion's list once into a table; whatever a
// character's modifiers come from, the table must answer as its own queries do.
TEST_F(HitWorld, TheHitsModifierTableAnswersAsTheCharactersOwnQueries)
{
    ModifierDefinition defence{.CooldownKind = -1, .TargetCategory = -1, .FlagKind = -1, .AttackCategory = -1, .DefenceCategory = 3, .AbilityKind = -1, .KeyE = -1};
    // Two ids share defence category 3, so the answer for that category has to add up entries of
    // both.
    ModifierDefinitions::Set(36, defence);
    ModifierDefinitions::Set(300, defence);
    // Repeated ids, a zero, an id the hit does not read, one past the table's range.
    const std::vector<std::pair<int32_t, float>> entries{{1, 0.25f}, {1, 0.125f}, {29, 0.0f}, {36, 0.5f}, {145, 3.0f}, {300, 0.75f}, {171, 1.0f}, {1, -0.0625f}};
    auto enemy = Enemy(OrvanEngine::Vector3(2, 0, 0));
    auto companion = Make(OrvanEngine::Vector3(3, 0, 0));
    companion->IsCompanion = true;
    companion->IsHero = true;
    auto loose = Ally();
    // The same entries go to four characters, each through the list its kind is read from: an
    // enemy's own, a companion's granted, an ownerless ally's fallback and, for the hero, its
    // owner's.
    for (auto [id, value] : entries)
    {
        enemy->OwnModifiers.Add(id, value);
        companion->GrantedModifiers.Add(id, value);
        loose->FallbackModifiers.Add(id, value);
        owners->modifiers[hero.get()].Add(id, value);
        // What the routing must not read for these characters.
        enemy->GrantedModifiers.Add(id, 10.0f);
        // An entry of 10 would swamp the small values above, so reading the wrong list shows at
        // once.
        companion->OwnModifiers.Add(id, 10.0f);
    }
    std::vector<int32_t> ids(HitModifierTable::kIds.begin(), HitModifierTable::kIds.end());
    // Besides the ids a hit reads, the table is asked for two that were added to the lists and for
    // one that was not; it must answer those as the character does.
    ids.insert(ids.end(), {36, 300, 2});
    for (Character* c : {static_cast<Character*>(enemy.get()), static_cast<Character*>(companion.get()), static_cast<Character*>(loose.get()), hero.get()})
        for (int32_t category : {3, 4})
        {
            // Built once with a category and once without. Only the first is asked for its
            // defence; single modifiers must come out the same from both.
            const HitModifierTable table(*c, category);
            const HitModifierTable plain(*c);
            EXPECT_EQ(table.Defence(), c->GetCategoryDefence(category)) << c->Name << " " << category;
            for (int32_t id : ids)
            {
                EXPECT_EQ(table.Modifier(id), c->GetModifier(id)) << "id " << id;
                EXPECT_EQ(plain.Modifier(id), c->GetModifier(id)) << "id " << id;
                EXPECT_EQ(table.Bonus(id), c->GetTotalBonus(id)) << "id " << id;
            }
        }
    // And a hit reads them: 0.3125 of resistance on the enemy.
    enemy->maxHealth = 100;
    enemy->Health = 100;
    events.clear();
    // The entries of id 1 add up to 0.25 + 0.125 - 0.0625 = 0.3125, and 131.25 / 1.3125 = 100.
    // With no attacker there is no bonus to change that.
    CombatOps::ApplyHit(nullptr, enemy.get(), false, 0, 0, 131.25);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_DOUBLE_EQ(events[0].damage, 100);
}
} // namespace
} // namespace Game::test
