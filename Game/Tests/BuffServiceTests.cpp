// The buff service: attaching, holding, ticking, queries, refreshes, removal,
// the frame gate of floor phase 4, the event handlers, the passive buffs and
// the kill streak.
#include <gtest/gtest.h>

#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Tests/CombatTestWorld.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Vector3;

// The fixture adds nothing of its own. The hero, the hub, the buff service, the recorded hits and
// the helpers Attach, Enemy and Frames all come from CombatWorld, so a change there reaches every
// test below.
struct BuffServiceTest : CombatWorld
{
};

// The two zero-length cases meet here: a buff attached for 0 s is stored with Duration and
// Remaining of 0.1, and a buff for a dead target is dropped before the event is raised.
TEST_F(BuffServiceTest, AttachingSetsTargetAndTimeAndAZeroDurationBecomesATenthOfASecond)
{
    int added = 0;
    // The expectations inside the handler run during Attach, so they also fix the order: the
    // target must already be set on the buff when the event goes out.
    hub->add_BuffAdded(GameEvent076Handler::Lambda([&](Character* c, Buff* b) {
        ++added;
        EXPECT_EQ(c, hero.get());
        EXPECT_EQ(b->Target, hero.get());
    }));
    BuffRef b = Attach(*hero, 0.0f);
    EXPECT_FLOAT_EQ(b->Duration, 0.1f);
    EXPECT_FLOAT_EQ(b->Remaining, 0.1f);
    EXPECT_EQ(added, 1);
    ASSERT_NE(buffs->GetBuffList(hero.get()), nullptr);
    EXPECT_EQ(buffs->get_AllBuffs().size(), 1u);
    // A dead target takes nothing, silently.
    hero->IsDead = true;
    Attach(*hero, 1.0f);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(buffs->get_AllBuffs().size(), 1u);
}

// Four holds of 4 s on one enemy come out as 4, 2, 1 and 1 s: each is half the one before until
// the fourth, which stays at 1 s. The same buffs on the hero keep their full 4 s.
TEST_F(BuffServiceTest, HoldsShortenOnAnEnemyButNotOnAHeroAndTheHoldLastsWhileAnyHoldingBuffIsOn)
{
    auto enemy = Enemy(Vector3(5, 0, 0));
    std::vector<float> durations;
    std::vector<BuffRef> held;
    for (int i = 0; i < 4; ++i)
    {
        auto b = std::make_shared<Buff>();
        b->Holds = true;
        b->Duration = 4.0f;
        buffs->AddBuff(enemy.get(), b);
        // AddBuff writes the shortened time into the buff itself, so the duration has to be read
        // after the call; before it, the value is still 4.
        durations.push_back(b->Duration);
        // The references are kept so that the holds can be taken off one at a time further down.
        held.push_back(b);
    }
    EXPECT_EQ(durations, (std::vector<float>{4.0f, 2.0f, 1.0f, 1.0f}));
    for (int i = 0; i < 3; ++i)
    {
        auto b = std::make_shared<Buff>();
        b->Holds = true;
        b->Duration = 4.0f;
        buffs->AddBuff(hero.get(), b);
        EXPECT_FLOAT_EQ(b->Duration, 4.0f);
    }
    EXPECT_TRUE(enemy->IsHeld);
    // Three of the four holds go, and the enemy must stay held after each removal. IsHeld
    // therefore depends on whether a holding buff remains, not on the last buff removed.
    for (int i = 0; i < 3; ++i)
    {
        buffs->RemoveBuff(held[static_cast<size_t>(i)]);
        EXPECT_TRUE(enemy->IsHeld) << "after removing " << i + 1;
    }
    buffs->RemoveBuff(held[3]);
    EXPECT_FALSE(enemy->IsHeld);
}

TEST_F(BuffServiceTest, DamageOverTimeWarnsOffTheTickGridAndTicksAfterHalfASecondThenEveryIntervalLessTheFrame)
{
    ScriptLogCapture log;
    // The last living character on a field takes no hit: the hero stands there too.
    field->characters.push_back(hero);
    auto enemy = Enemy(Vector3(5, 0, 0));
    // The hero as caster matters: the hits recorded later must name him as their attacker.
    auto dot = [&](float duration) {
        auto b = std::make_shared<Buff>();
        b->DamagePerSecond = 4.0;
        b->Duration = duration;
        b->Caster = hero.get();
        buffs->AddBuff(enemy.get(), b);
        return b;
    };
    // 1.25 s is two and a half ticks of 0.5 s, so it does not fit the grid and one warning is
    // logged. The count staying at 1 after the 1.5 s buff shows that the second one logged none.
    dot(1.25f);
    EXPECT_EQ(MessagesWith(log, BuffService::kDurationWarningB).size(), 1u);
    // The first buff must go before the next is attached, or its ticks would mix with those
    // counted below.
    buffs->RemoveBuff(buffs->get_AllBuffs().back());
    dot(1.5f);
    EXPECT_EQ(MessagesWith(log, BuffService::kDurationWarningB).size(), 1u) << "1.5 s is three ticks";
    // Frames of 0.125 s: 0.5 s to the first tick, then 0.5 - 0.125 each.
    std::vector<int> tickFrames;
    // Fourteen frames are 1.75 s, deliberately past the 1.5 s the buff lasts. The first tick comes
    // at 4 * 0.125 = 0.5 s, the next ones three frames apart; a fourth would fall on frame 13, but
    // the buff has ended at frame 12.
    for (int frame = 1; frame <= 14; ++frame)
    {
        // Stepping one frame at a time and comparing the number of hits tells in which frame a
        // tick fell, which a single longer run could not show.
        const size_t before = hits.size();
        Frames(1);
        if (hits.size() > before)
            tickFrames.push_back(frame);
    }
    EXPECT_EQ(tickFrames, (std::vector<int>{4, 7, 10}));
    ASSERT_FALSE(hits.empty());
    EXPECT_NEAR(hits[0].amount, 2.0, 1e-5) << "4 per second over one half-second tick";
    EXPECT_EQ(hits[0].attacker, hero.get());
    EXPECT_EQ(hits[0].hitKind, 3);
    EXPECT_TRUE(buffs->get_AllBuffs().empty()) << "gone after 1.5 s";
    // The tick runs on scaled time: half speed needs twice the frames.
    hits.clear();
    dot(1.5f);
    // At half speed a frame advances the tick by 0.0625 s: seven frames make 0.4375 s, still short
    // of the first tick, and the eighth reaches exactly 0.5 s.
    Frames(7, 0.125f, 0.5f);
    EXPECT_TRUE(hits.empty());
    Frames(1, 0.125f, 0.5f);
    EXPECT_EQ(hits.size(), 1u);
}

// Stat 9 receives -1.0 from the first buff and -0.5 from the second, and the sum of -1.5 is raised
// to the floor of -0.9. Stat 3 receives -0.5 and -1.0 and keeps its -1.5, so the floor belongs to
// particular stats.
TEST_F(BuffServiceTest, StatBonusesSumValueTimesMultiplierWithFloorsOnMoveSpeedAndAttackRate)
{
    Attach(*hero, 5, 9, -1.0f);
    BuffRef second = Attach(*hero, 5, 3, -0.5f);
    // With a second stat set, the buff's one value counts in full towards both stats, 3 and 9; it
    // is not split between them.
    second->SecondStat = 9;
    Attach(*hero, 5, 3, -1.0f);
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(hero.get(), 9), -0.9f) << "-1.5 floored";
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(hero.get(), 3), -1.5f);
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(hero.get(), 2), 0.0f);
    BuffRef grown = Attach(*hero, 5, 4, 2.0f);
    // The multiplier is applied when the bonus is asked for, so changing it on an attached buff
    // takes effect at once: 2 * 3 = 6.
    grown->Multiplier = 3.0f;
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(hero.get(), 4), 6.0f);
    // Through the formulas' interface.
    EXPECT_FLOAT_EQ(static_cast<IBuffQueries&>(*buffs).GetStatBonus(*hero, StatKind::AttackRange), -1.5f);
    auto other = Enemy(Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(other.get(), 9), 0.0f) << "no entry: no buff";
}

// A factor of zero stands for no factor and is left out of the mean. Of 0.5, 0 and 1.5 two values
// count, so the result is 1 + 2.0 / 2 = 2; counting the zero as well would give about 1.67.
// Without buffs the multiplier is 1.
TEST_F(BuffServiceTest, FactorValuesAverageIntoOnePlusTheMean)
{
    EXPECT_FLOAT_EQ(buffs->GetFactorMultiplier(hero.get()), 1.0f);
    for (float f : {0.5f, 0.0f, 1.5f})
        Attach(*hero, 5)->FactorValue = f;
    EXPECT_FLOAT_EQ(buffs->GetFactorMultiplier(hero.get()), 2.0f);
}

// The second call has the same source but another effect id. It finds the existing buff by its
// source and changes its amount and remaining time, while effect id, stat and duration stay those
// of the first call.
TEST_F(BuffServiceTest, ApplyOrRefreshWithOneKeyKeepsOneBuffWithTheFirstEffectAndTheLatestAmount)
{
    ModifierDefinitions::Set(300, ModifierDefinition{.TargetStat = 4});
    ModifierDefinitions::Set(301, ModifierDefinition{.TargetStat = 1});
    int refreshed = 0;
    hub->add_BuffRefreshed(GameEvent079Handler::Lambda([&](Character*, Buff*) { ++refreshed; }));
    // The addresses of these two locals are what identify the source; their values play no part.
    // Both must outlive the calls that use the source.
    int key = 0, provider = 0;
    const BuffSource source{&key, &provider};
    buffs->ApplyOrRefreshEffect(hero.get(), 300, source, nullptr, 1.0f, 0.25);
    buffs->ApplyOrRefreshEffect(hero.get(), 301, source, nullptr, 3.0f, 0.75);
    ASSERT_EQ(buffs->GetBuffList(hero.get())->size(), 1u);
    const Buff& b = *buffs->GetBuffList(hero.get())->front();
    EXPECT_EQ(b.EffectId, 300);
    EXPECT_EQ(b.Stat, 4);
    EXPECT_FLOAT_EQ(b.Value, 0.75f);
    EXPECT_FLOAT_EQ(b.Remaining, 3.0f);
    EXPECT_FLOAT_EQ(b.Duration, 1.0f) << "a refresh keeps the duration";
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(buffs->CountBySource(hero.get(), source), 1);
    EXPECT_FLOAT_EQ(buffs->SumBySource(hero.get(), source), 0.75f);
    EXPECT_EQ(buffs->CountBySource(hero.get(), BuffSource{}), 0) << "no key counts nothing";
    // A key of none refreshes the first buff without a key, such as a hand-built one.
    BuffRef hand = Attach(*hero, 5, 2, 1.0f);
    // The list already holds the keyed buff from above, yet the refresh lands on the buff without
    // a key: its value goes from 1.0 to 0.5 and the list stays at two entries.
    buffs->ApplyOrRefreshEffect(hero.get(), 301, BuffSource{}, nullptr, 9.0f, 0.5);
    EXPECT_FLOAT_EQ(hand->Value, 0.5f);
    EXPECT_EQ(buffs->GetBuffList(hero.get())->size(), 2u);
    // Without a definition an effect is the null-reference error.
    EXPECT_THROW(buffs->ApplyEffect(hero.get(), 999, BuffSource{}, nullptr, 1.0f, 1.0), OrvanEngine::NullReferenceException);
}

// Removing a buff raises the removing event, marks the buff and then raises the removed event.
// With its last buff gone, the character's list is null rather than empty, so callers of
// GetBuffList have to check for that.
TEST_F(BuffServiceTest, RemovalEmptiesTheEntryAndABuffPutBackWhileRemovedIsSkippedByQueriesUntilItRunsOut)
{
    std::vector<std::string> order;
    hub->add_BuffRemoving(GameEvent077Handler::Lambda([&](Character*, Buff*) { order.push_back("removing"); }));
    // The handler records the mark as it stands during the event, which proves that the buff is
    // marked before its removal is announced.
    hub->add_BuffRemoved(GameEvent078Handler::Lambda([&](Character*, Buff* b) { order.push_back(b->Removed ? "removed" : "not marked"); }));
    BuffRef b = Attach(*hero, 5, 4, 2.0f);
    buffs->RemoveBuff(b);
    EXPECT_EQ(order, (std::vector<std::string>{"removing", "removed"}));
    EXPECT_EQ(buffs->GetBuffList(hero.get()), nullptr);
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(hero.get(), 4), 0.0f);
    buffs->RemoveBuff(b);
    EXPECT_EQ(order.size(), 2u) << "a second removal does nothing";
    // Setting the remaining time of a removed buff puts it back into the lists, but its mark
    // stays. It therefore counts down as usual while its bonus of 2.0 is no longer part of any
    // sum; 0.25 s is gone after two frames.
    buffs->SetRemaining(b, 0.25f);
    EXPECT_EQ(buffs->GetBuffList(hero.get())->size(), 1u);
    EXPECT_EQ(buffs->get_AllBuffs().size(), 1u);
    EXPECT_TRUE(b->Removed);
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(hero.get(), 4), 0.0f);
    Frames(2);
    EXPECT_TRUE(buffs->get_AllBuffs().empty());
}

// The gate has two conditions, the floor's phase and a character list that is not empty. Each is
// broken in turn while the other holds, then both are met.
TEST_F(BuffServiceTest, NothingCountsDownGrowsOrTicksOutsidePhaseFourOrWithAnEmptyField)
{
    auto enemy = Enemy(Vector3(5, 0, 0));
    BuffRef plain = Attach(*hero, 1.0f);
    auto dot = std::make_shared<Buff>();
    dot->DamagePerSecond = 2;
    dot->GrowthPeriod = 0.25f;
    dot->Duration = 1.0f;
    buffs->AddBuff(enemy.get(), dot);
    for (int32_t phase : {0, 1, 3, 5})
    {
        floor->phase = phase;
        // Sixteen frames are 2 s, twice the duration of either buff, so a countdown that leaked
        // through in any of these phases would show clearly.
        Frames(16);
    }
    EXPECT_FLOAT_EQ(plain->Remaining, 1.0f);
    EXPECT_TRUE(hits.empty());
    EXPECT_FLOAT_EQ(dot->Multiplier, 1.0f);
    floor->phase = 4;
    model->characters.clear();
    Frames(16);
    EXPECT_FLOAT_EQ(plain->Remaining, 1.0f);
    model->characters.push_back(hero);
    Frames(2);
    EXPECT_FLOAT_EQ(plain->Remaining, 0.75f);
    // Together with the two frames before, this makes 0.75 s in play, or three growth periods of
    // 0.25 s, and leaves the buff 0.25 s of its one second.
    Frames(4);
    EXPECT_GE(dot->Multiplier, 2.0f) << "it grows once the field is in play again";
}

// A death or a despawn sets the remaining time to zero and leaves the removal to the next frame,
// whereas unequipping takes the buffs off within the event, with no frame in between.
TEST_F(BuffServiceTest, DeathsDespawnsAndUnequipsEndTheBuffsTheyConcern)
{
    auto enemy = Enemy(Vector3(5, 0, 0));
    BuffRef onEnemy = Attach(*enemy, 5);
    // This buff sits on the hero but was cast by the enemy, so the enemy's death has to end it
    // too. The third buff, without that caster, must survive the death.
    BuffRef fromEnemy = Attach(*hero, 5);
    fromEnemy->Caster = enemy.get();
    BuffRef other = Attach(*hero, 5);
    hub->RaiseCharacterDied(enemy.get(), nullptr, false, static_cast<SkillKind>(0));
    EXPECT_FLOAT_EQ(onEnemy->Remaining, 0.0f);
    EXPECT_FLOAT_EQ(fromEnemy->Remaining, 0.0f);
    EXPECT_FLOAT_EQ(other->Remaining, 5.0f);
    hub->RaiseCharacterDespawning(hero.get());
    EXPECT_FLOAT_EQ(other->Remaining, 0.0f);
    Frames(1);
    EXPECT_TRUE(buffs->get_AllBuffs().empty());

    // Unequipping takes off exactly the buffs the stack's or its item's modifiers gave.
    auto stack = std::make_shared<ItemStack>();
    auto otherStack = std::make_shared<ItemStack>();
    const Game::Item* item = stack->get_Item().get();
    BuffRef byStack = Attach(*hero, 5);
    byStack->Source.IconProvider = stack.get();
    BuffRef byItem = Attach(*hero, 5);
    byItem->Source.IconProvider = item;
    BuffRef byOther = Attach(*hero, 5);
    int unrelated = 0;
    byOther->Source.IconProvider = &unrelated;
    // The last argument is the stack that comes off. With null there nothing was unequipped, and
    // all three buffs stay.
    hub->RaiseItemEquipped(hero.get(), otherStack.get(), nullptr);
    EXPECT_EQ(buffs->GetBuffList(hero.get())->size(), 3u);
    hub->RaiseItemEquipped(hero.get(), otherStack.get(), stack.get());
    ASSERT_EQ(buffs->GetBuffList(hero.get())->size(), 1u);
    EXPECT_EQ(buffs->GetBuffList(hero.get())->front(), byOther);
    // A progress reset ends the active hero's buffs.
    hub->RaiseProgressReborn(player.get(), 0, 0);
    EXPECT_FLOAT_EQ(byOther->Remaining, 0.0f);
}

// Every kill adds its own buff with its own end time, so the streak runs down one stack at a time
// and not all at once.
TEST_F(BuffServiceTest, KillStreakStacksToSevenEachEndingThreeAndAHalfSecondsAfterItsKillAndNoneOnAStandardFloor)
{
    auto kill = [&] {
        auto victim = Enemy(Vector3(5, 0, 0));
        hub->RaiseCharacterDied(victim.get(), hero.get(), false, static_cast<SkillKind>(0));
    };
    definition->kind = 0;
    kill();
    EXPECT_EQ(buffs->CountByTag(hero.get(), BuffService::kKillStreakTag), 0);
    definition->kind = 1;
    // Kills every 0.25 s.
    for (int i = 0; i < 8; ++i)
    {
        kill();
        Frames(2);
    }
    EXPECT_EQ(buffs->CountByTag(hero.get(), BuffService::kKillStreakTag), 7);
    // Each stack adds 0.13 to stat 9, so the full streak gives 0.91.
    EXPECT_NEAR(buffs->GetStatBonus(hero.get(), 9), 7 * 0.13f, 1e-5f);
    // The first kill was at 0 s: 16 frames (2 s) have passed; it ends at 3.5 s, the second at 3.75 s.
    Frames(11);
    // The eleven frames lead to 3.375 s, just before the first stack ends. That the count then
    // drops at 3.5 s shows that the eighth kill, made at the cap, did not replace the oldest
    // stack.
    EXPECT_EQ(buffs->CountByTag(hero.get(), BuffService::kKillStreakTag), 7);
    Frames(1);
    EXPECT_EQ(buffs->CountByTag(hero.get(), BuffService::kKillStreakTag), 6);
    Frames(2);
    EXPECT_EQ(buffs->CountByTag(hero.get(), BuffService::kKillStreakTag), 5);
    // A kill by anyone but the active hero adds nothing.
    auto victim = Enemy(Vector3(5, 0, 0));
    hub->RaiseCharacterDied(victim.get(), victim.get(), false, static_cast<SkillKind>(0));
    EXPECT_EQ(buffs->CountByTag(hero.get(), BuffService::kKillStreakTag), 5);
    // Modifier 170 on the hero keeps the streak full at the end of every frame.
    owners->modifiers[hero.get()].Add(170, 1.0f);
    // No stack is due to end in this frame: it leads to 3.875 s, and the third kill's stack lasts
    // until 4.0 s. The rise from 5 to 7 is therefore the modifier's doing alone.
    Frames(1);
    EXPECT_EQ(buffs->CountByTag(hero.get(), BuffService::kKillStreakTag), 7);
}

TEST_F(BuffServiceTest, PassiveBuffsFollowTheirConditionsFrameByFrame)
{
    ModifierDefinitions::Set(37, ModifierDefinition{.TargetStat = 4});
    ModifierDefinitions::Set(132, ModifierDefinition{.TargetStat = 1});
    ModifierSet& mods = owners->modifiers[hero.get()];
    mods.Add(37, 0.05f);
    mods.Add(132, 0.2f);
    BuffBalance::Current().CrowdRadius = 3.0f;
    auto near1 = Enemy(Vector3(2, 0, 0));
    auto near2 = Enemy(Vector3(0, 0, 3.4f));   // its edge is within the radius
    auto far = Enemy(Vector3(10, 0, 0));
    Frames(1);
    // The source is built from the entry of modifier 37, which is Entries[0] because it was added
    // first. Adding the modifiers in another order would make the counts below look for the wrong
    // buff.
    const BuffSource crowd = BuffSource::Of(ModifierRecord{mods.Entries[0], &mods, &mods.Entries[0]});
    EXPECT_EQ(buffs->CountBySource(hero.get(), crowd), 1);
    EXPECT_FLOAT_EQ(buffs->SumBySource(hero.get(), crowd), 0.1f) << "0.05 for each of two opponents";
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(hero.get(), 1), 0.2f) << "full health";
    // Nobody near: the crowd buff is no longer refreshed and goes a second later.
    near1->at = near2->at = Vector3(20, 0, 0);
    hero->Health = 99.9;
    // Six more frames leave the crowd buff on and the seventh ends it. Counting the frame that
    // last refreshed it, these are eight frames of 0.125 s, the full second.
    Frames(6);
    EXPECT_EQ(buffs->CountBySource(hero.get(), crowd), 1);
    Frames(1);
    EXPECT_EQ(buffs->CountBySource(hero.get(), crowd), 0);
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(hero.get(), 1), 0.0f) << "0.999 of full health is not full";
    hero->Health = 100;
    Frames(1);
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(hero.get(), 1), 0.2f);
    // Low health at and below the threshold.
    ModifierDefinitions::Set(39, ModifierDefinition{.TargetStat = 2, .HealthThreshold = 0.3f});
    mods.Add(39, 0.5f);
    // Out of 100 health, 31 is a share of 0.31 and above the threshold of 0.3, so no bonus is
    // given; 30 meets it exactly and is enough.
    hero->Health = 31;
    Frames(1);
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(hero.get(), 2), 0.0f);
    hero->Health = 30;
    Frames(1);
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(hero.get(), 2), 0.5f);
    (void)far;
}

TEST_F(BuffServiceTest, AnEnemysProximityEffectReachesTheHeroAtExactlyTheReachAndNotDeadOnes)
{
    ModifierDefinitions::Set(147, ModifierDefinition{.TargetStat = 9});
    ModifierDefinitions::Set(149, ModifierDefinition{.TargetStat = 4});
    BuffBalance::Current().ProximityReach = 1.0f;
    auto enemy = Enemy(Vector3(2.0f, 5.0f, 0));   // flat distance 2 = 1 + 0.5 + 0.5
    enemy->OwnModifiers.Add(147, -0.2f);
    // Modifier 149 works on the enemy that carries it, giving it 0.3 on stat 4, while 147 is
    // passed on to the hero.
    enemy->OwnModifiers.Add(149, 0.3f);
    auto dead = Enemy(Vector3(1, 0, 0));
    dead->IsDead = true;
    // The dead enemy stands closer than the living one. If it still counted, the hero's bonus
    // would be -0.6 instead of -0.2.
    dead->OwnModifiers.Add(147, -0.4f);
    Frames(1);
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(hero.get(), 9), -0.2f);
    EXPECT_EQ(buffs->GetBuffList(hero.get())->front()->Caster, enemy.get());
    EXPECT_FLOAT_EQ(buffs->GetStatBonus(enemy.get(), 4), 0.3f);
    enemy->at = Vector3(2.01f, 0, 0);
    // A hundredth of a unit beyond the reach stops the refreshing, and the buff then runs out
    // within eight frames, or one second. It was the hero's only buff, so his list is null again.
    Frames(8);
    EXPECT_EQ(buffs->GetBuffList(hero.get()), nullptr);
}
} // namespace
} // namespace Game::test
