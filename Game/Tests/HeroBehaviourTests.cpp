// The small behaviours of the gameplay scene around the hero: the far-point
// move queue, the timed boost, the stored-boost restorer and the health
// regeneration, each on the combat world's floor in play.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Combat/BoostControllers.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Combat/FarMoveQueue.h"
#include "Game/Config/PresentationTables.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Floors/FloorSpawner.h"
#include "Game/Gameplay/Floors/PlayerFloorFacts.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Tests/CombatTestWorld.h"
#include "ScriptApi/Random.h"

namespace Game::test
{
namespace
{
// Runs nothing: it keeps what it was asked to run and on whom.
class RecordingCoroutines final : public ICoroutineService
{
public:
    // One recorded request. The tests read these entries after stepping a component, so an empty
    // list means that nothing was sent.
    struct Run
    {
        // Null when the request came through RunDelayed, which names no character. The pointer is
        // not owned.
        Character* on;
        // Moved in and kept here, so a test can still ask for the operation's dynamic type after
        // the component has let go of it.
        GameOperationRef operation;
        float delay;
    };
    std::vector<Run> runs;
    // The null handle tells the caller that no coroutine is running. The operation is never
    // stepped, so none of its effects show in the world.
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayed(GameOperationRef operation, float delay) override
    {
        runs.push_back({nullptr, std::move(operation), delay});
        return nullptr;
    }
    OrvanEngine::Ref<OrvanEngine::Coroutine> RunDelayedOn(Character& character, GameOperationRef operation, float delay) override
    {
        runs.push_back({&character, std::move(operation), delay});
        return nullptr;
    }
    // Clears the caller's handle but leaves the recorded runs alone, so a request that was stopped
    // later still counts in the list.
    void StopAndClear(const OrvanEngine::Ref<OrvanEngine::MonoBehaviour>&, OrvanEngine::Ref<OrvanEngine::Coroutine>& handle) override { handle = nullptr; }
};

// Adds to the combat world a recorder for coroutines, the player's floor facts and one scene
// object that carries the components under test. Whatever SetUp or a test puts into a static slot
// here must be undone in TearDown, or it would reach the next test.
struct HeroBehaviourTest : CombatWorld
{
    // Shared with the service registry, so the tests read the same list that the components write
    // to.
    std::shared_ptr<RecordingCoroutines> coroutines = std::make_shared<RecordingCoroutines>();
    OrvanEngine::Ref<OrvanEngine::GameObject> scene;

    void SetUp() override
    {
        // The base world comes first, because the lines below replace or extend services on top of
        // it.
        CombatWorld::SetUp();
        // The same seed before each test makes random draws repeatable from run to run.
        OrvanEngine::Random::InitState(7);
        ServiceRegistry::set_Coroutines(coroutines);
        IFloorStateFacts::Current() = std::make_shared<PlayerFloorStateFacts>();
        scene = OrvanEngine::New<OrvanEngine::GameObject>("Scene");
        // The registry slot takes a MonoBehaviour reference, hence the conversion from the
        // concrete component. The component lives on the scene object and goes with it.
        ServiceRegistry::SetComponent(GameService::StateService,
                                      OrvanEngine::Ref<OrvanEngine::MonoBehaviour>(scene->AddComponent<StateService>().Get()));
    }
    void TearDown() override
    {
        // The scene goes first, while the facts, the balance and the base world's services still
        // exist for components that are being destroyed. The check covers a SetUp that stopped
        // before the scene was made.
        if (scene)
            OrvanEngine::Object::DestroyImmediate(scene);
        IFloorStateFacts::Current().reset();
        ITimedBoostFacts::Current().reset();
        // One test shortens DurationB in this static balance, so a default-constructed one is put
        // back.
        BoostBalance::Current() = BoostBalance();
        CombatWorld::TearDown();
    }
    // Puts the component on the shared scene object, so TearDown destroys it and the test needs no
    // cleanup of its own.
    template <class T>
    OrvanEngine::Ref<T> Add()
    {
        return scene->AddComponent<T>();
    }
    // Returns a copy of the character's buff list, and an empty one when there is no list. Callers
    // can therefore check the size without a null test, and the copy does not change when buffs
    // are added or removed later.
    std::vector<BuffRef> On(Character* c) const
    {
        const std::vector<BuffRef>* list = buffs->GetBuffList(c);
        return list ? *list : std::vector<BuffRef>();
    }
    // Announces a finished spawn list through the hub, the way the queue hears of it, with a spot
    // that has nothing but its point set.
    void RaiseGroupAt(OrvanEngine::Vector3 p)
    {
        OrvanEngine::Ref<SpawnSpot> spot = OrvanEngine::New<SpawnSpot>();
        spot->point = p;
        hub->RaiseSpawnListCompleted(spot.Get(), false);
    }
};

TEST_F(HeroBehaviourTest, AFarGroupIsQueuedByTheHerosChanceAndWalkedToOnceTheHeroIsIdleAndStillFar)
{
    OrvanEngine::Ref<FarMoveQueue> queue = Add<FarMoveQueue>();
    // A placement of 0 queues nothing, as shown further down, so the table needs a hero that has
    // one.
    hero->PlacementIndex = 1;
    struct Case
    {
        // The hero stands at the origin, so the x coordinate given to RaiseGroupAt is the distance
        // itself.
        float distance;
        std::vector<float> chances;  // modifier 128 entries
        bool queued;
    };
    // The distance limit is inclusive: 12.0 queues and 11.9 does not. Without a chance entry even
    // 30 away is ignored. Two entries of 0.5 must count as certain, as their sum of 1.0 does, so
    // that no row hangs on a random draw.
    const std::vector<Case> cases{
        {12.0f, {1.0f}, true},
        {11.9f, {1.0f}, false},
        {30.0f, {}, false},
        {30.0f, {0.5f, 0.5f}, true},
        {30.0f, {0.0f}, false},
    };
    for (const Case& c : cases)
    {
        // Entering the floor empties the queue, so a point from the previous case cannot be
        // counted in this one.
        queue->OnFloorEntered(floor.get());
        // A fresh set per case; entries left from an earlier row would otherwise add to this row's
        // chance.
        owners->modifiers[hero.get()] = ModifierSet();
        for (float v : c.chances)
            owners->modifiers[hero.get()].Add(FarMoveQueue::kChanceModifier, v);
        RaiseGroupAt(OrvanEngine::Vector3(c.distance, 0, 0));
        EXPECT_EQ(queue->get_Pending().size(), c.queued ? 1u : 0u) << c.distance << " away, " << c.chances.size() << " entries";
    }

    // A hero without a placement, or an event without a spot, queues nothing.
    queue->OnFloorEntered(floor.get());
    // With a certain chance in place, the empty queue below can only come from the missing spot or
    // the missing placement.
    owners->modifiers[hero.get()].Add(FarMoveQueue::kChanceModifier, 1.0f);
    hub->RaiseSpawnListCompleted(nullptr, false);
    hero->PlacementIndex = 0;
    RaiseGroupAt(OrvanEngine::Vector3(30, 0, 0));
    EXPECT_TRUE(queue->get_Pending().empty());
    hero->PlacementIndex = 1;

    // Queued; the hero walks near it, is busy, then the floor leaves play: it waits.
    RaiseGroupAt(OrvanEngine::Vector3(20, 0, 0));
    // Asserted rather than expected, because the waiting steps below prove nothing unless a point
    // is really queued.
    ASSERT_EQ(queue->get_Pending().size(), 1u);
    // A reference to the hero's position, so the assignments below move the hero itself.
    auto& at = static_cast<FieldCharacter&>(*hero).at;
    // The point is at 20, so from 9 the hero is 11 away, which is under the limit of 12.
    at = OrvanEngine::Vector3(9, 0, 0);
    queue->Update();
    at = OrvanEngine::Vector3(0, 0, 0);
    // The hero is back at 0 and so 20 away again. Moving is now the one thing that holds the queue
    // back.
    hero->IsMoving = true;
    queue->Update();
    hero->IsMoving = false;
    // Phase 4 is in play and 3 is not. The hero is idle and far here, so only the phase stops the
    // move.
    floor->phase = 3;
    queue->Update();
    // One check covers the three updates above: near, moving and out of play. Any of them sending
    // the hero would leave a run here.
    EXPECT_TRUE(coroutines->runs.empty());
    EXPECT_EQ(queue->get_Pending().size(), 1u) << "the point stays queued";

    // Back in play, idle and far: the hero is sent, the queue is empty.
    floor->phase = 4;
    queue->Update();
    ASSERT_EQ(coroutines->runs.size(), 1u);
    EXPECT_EQ(coroutines->runs[0].on, hero.get());
    EXPECT_EQ(coroutines->runs[0].delay, 0.0f);
    // The recorder keeps the operation by its base type, so the cast is what proves that a
    // relocation was requested.
    EXPECT_NE(dynamic_cast<RelocateCharacterOp*>(coroutines->runs[0].operation.get()), nullptr);
    EXPECT_TRUE(queue->get_Pending().empty());

    // Entering a floor forgets what was queued.
    RaiseGroupAt(OrvanEngine::Vector3(20, 0, 0));
    // Raised through the hub this time, not called directly as above, so the queue's subscription
    // to the event is checked too.
    hub->RaiseFloorEntered(floor.get());
    EXPECT_TRUE(queue->get_Pending().empty());
}

TEST_F(HeroBehaviourTest, ABoostStartsOnceRunsOnlyInPlayAndEndsWithItsTimeOrTheHero)
{
    OrvanEngine::Ref<BoostController> boost = Add<BoostController>();
    // Set before the boost starts. The remaining time read below is this 2.0.
    BoostBalance::Current().DurationB = 2.0f;
    int32_t started = 0, ended = 0;
    // Counts the events instead of noting a flag, so a second start or a second end would be
    // noticed.
    hub->add_BoostStarted(GameEvent091Handler::Lambda([&] { ++started; }));
    hub->add_BoostEnded(GameEvent092Handler::Lambda([&] { ++ended; }));
    boost->StartBoost();
    // A start while the boost is active must do nothing: no second event, no further buffs and no
    // second count in the hero's statistics.
    boost->StartBoost();
    EXPECT_EQ(started, 1);
    ASSERT_EQ(boost->get_AppliedBuffs().size(), 4u) << "four buffs, applied once";
    EXPECT_EQ(On(hero.get()).size(), 4u);
    EXPECT_EQ(hero->Stats.OtherRewardCount, 1);

    // Outside play nothing counts down; at time scale 0 neither.
    floor->phase = 3;
    // The arguments are the elapsed seconds and the time scale. Five seconds would use up the 2.0
    // at once if they counted, so an unchanged remainder shows that the step was ignored.
    boost->Step(5.0f, 1.0f);
    floor->phase = 4;
    boost->Step(5.0f, 0.0f);
    EXPECT_TRUE(boost->get_Active());
    EXPECT_FLOAT_EQ(boost->get_Remaining(), 2.0f);

    // A defeat of someone without its buffs changes nothing; the buffs are kept alive.
    auto other = Enemy(OrvanEngine::Vector3(3, 0, 0));
    hub->RaiseCharacterDied(other.get(), nullptr, false, SkillKind{});
    // Takes the boost from 2.0 to 0.5 seconds. Its buffs still read 1.0, because they are
    // refreshed while the boost runs and do not run down along with it.
    boost->Step(1.5f, 1.0f);
    EXPECT_TRUE(boost->get_Active());
    EXPECT_FLOAT_EQ(boost->get_AppliedBuffs()[0]->Remaining, 1.0f);
    // Uses up exactly the last 0.5. Reaching zero is enough to end the boost; it need not go
    // below.
    boost->Step(0.5f, 1.0f);
    EXPECT_FALSE(boost->get_Active());
    EXPECT_EQ(ended, 1);
    // Ending the boost also takes its buffs off the hero, and does not leave them to expire by
    // themselves.
    EXPECT_TRUE(On(hero.get()).empty());

    // The hero's defeat ends a running boost.
    boost->StartBoost();
    // The boost has its full time left here, so the end can only come from the event. It also
    // shows that a boost can be started again after one has ended.
    hub->RaiseCharacterDied(hero.get(), other.get(), false, SkillKind{});
    EXPECT_FALSE(boost->get_Active());
    EXPECT_EQ(ended, 2);
}

// Stands in for the stored boosts with a plain map and notes each clearing, so the restorer can be
// tested without timers or a clock.
class StoredBoosts final : public ITimedBoostFacts
{
public:
    // A kind that is absent is not stored at all, which differs from one stored with 0 seconds:
    // the latter has run out and must be cleared.
    std::map<int32_t, float> stored;  // kind -> remaining seconds
    std::vector<int32_t> cleared;
    // Shared by all kinds. Its 60 seconds differ from the 30 stored below, so a buff given the
    // full duration in place of the remainder would show.
    Definition definition{.Duration = 60.0f, .Stat = 4, .SecondStat = 0, .Value = 0.5f};
    // Fixed, whatever the map holds, so the restorer has to ask for each kind whether it is
    // stored.
    std::vector<int32_t> Kinds() override { return {1, 2, 3}; }
    const Definition* Find(int32_t) override { return &definition; }
    bool HasTimedBoost(Player&, int32_t kind) override { return stored.count(kind) != 0; }
    // Looks before it indexes, since indexing a map with an absent key would insert that key and
    // make the boost appear stored.
    float GetRemaining(Player&, int32_t kind) override { return stored.count(kind) ? stored[kind] : 0.0f; }
    // Noted even if the kind is not stored, so needless calls show up. Erasing the entry keeps a
    // later event from finding the same boost run out again.
    void Clear(Player&, int32_t kind) override
    {
        cleared.push_back(kind);
        stored.erase(kind);
    }
};

TEST_F(HeroBehaviourTest, StoredBoostsShowAsHeroBuffsOnceAndThoseThatRanOutAreClearedWithoutOne)
{
    auto facts = std::make_shared<StoredBoosts>();
    ITimedBoostFacts::Current() = facts;
    OrvanEngine::Ref<TimedBoostRestorer> restorer = Add<TimedBoostRestorer>();
    // Kind 1 is running, kind 3 has just run out and kind 2 is not stored.
    facts->stored = {{1, 30.0f}, {3, 0.0f}};

    floor->phase = 3;
    hub->RaiseTimedEffectStarted(player.get(), TimedEffectKind{}, nullptr);
    EXPECT_TRUE(On(hero.get()).empty()) << "outside play nothing changes";
    EXPECT_TRUE(facts->cleared.empty());

    floor->phase = 4;
    hub->RaiseTimedEffectStarted(player.get(), TimedEffectKind{}, nullptr);
    // The second event finds the buff of kind 1 already on the hero and must not add another.
    hub->RaiseTimedEffectStarted(player.get(), TimedEffectKind{}, nullptr);
    const std::vector<BuffRef> on = On(hero.get());
    ASSERT_EQ(on.size(), 1u) << "one buff for the running boost, none for the one that ran out";
    // The buff's group carries the boost's kind, which is how a buff is matched to its stored
    // boost.
    EXPECT_EQ(on[0]->Group, 1);
    EXPECT_FLOAT_EQ(on[0]->Remaining, 30.0f);
    // Listed once despite two events, because the first clearing removed the entry.
    EXPECT_EQ(facts->cleared, std::vector<int32_t>{3});

    // A dead hero gets no buff; a boost whose time is up is still cleared.
    restorer->RemoveBoostBuff(*player, 1);
    // The list must be empty before the next part, or the old buff would hide whether a dead hero
    // got a new one.
    EXPECT_TRUE(On(hero.get()).empty());
    // Kind 2 would give a buff to a living hero. Kind 3 at -1 checks that a remainder below zero
    // counts as run out, just as 0 does.
    facts->stored = {{2, 10.0f}, {3, -1.0f}};
    hero->IsDead = true;
    hub->RaiseTimedEffectStarted(player.get(), TimedEffectKind{}, nullptr);
    EXPECT_TRUE(On(hero.get()).empty());
    // Grows from {3} to {3, 3}. Kind 2 still has time and is not cleared, although its buff was
    // withheld.
    EXPECT_EQ(facts->cleared, (std::vector<int32_t>{3, 3}));
}

TEST_F(HeroBehaviourTest, ThePlayersTimersGiveTheTimedEffectsBuffAndOneThatRanOutWhileClosedIsClearedWithEventSixtyThree)
{
    // The built-in facts: the player's timers and the timed-effect table.
    ITimedBoostFacts::Current().reset();
    std::vector<TimedEffectKind> ended;
    hub->add_TimedEffectEnded(GameEvent063Handler::Lambda([&](Player*, TimedEffectKind kind) { ended.push_back(kind); }));
    OrvanEngine::Ref<TimedBoostRestorer> restorer = Add<TimedBoostRestorer>();
    const TimedEffect& frenzy = TimedEffectTable::Effects().at(TimedEffectKind::Frenzy);
    // Read once, so both timers below are set against the same moment.
    const int64_t now = App::ServiceRegistry::Clock().GetUnixTime();
    // A timer holds the moment its effect started, so this one has been running for 20 seconds.
    player->timers.Set(EnumText(TimedEffectKind::Frenzy), now - 20);
    // Far enough back for the effect's whole duration to have passed.
    player->timers.Set(EnumText(TimedEffectKind::Magnet), now - 100000);
    floor->phase = 4;
    // No event is raised by hand here: starting the Shield is itself what makes the restorer look
    // at the stored timers, the two older ones included.
    TimerOps::Start(player.get(), TimedEffectKind::Shield, "");
    const std::vector<BuffRef> on = On(hero.get());
    ASSERT_EQ(on.size(), 2u) << "Frenzy and the Shield just stored";
    EXPECT_EQ(on[0]->Group, static_cast<int32_t>(TimedEffectKind::Frenzy));
    // The clock is read again when the buff is made, so the remainder may be a little below the
    // duration minus 20.
    EXPECT_NEAR(on[0]->Remaining, frenzy.DurationSeconds - 20, 1.5f);
    // Duration keeps the effect's full length while Remaining holds what is left of it.
    EXPECT_FLOAT_EQ(on[0]->Duration, frenzy.DurationSeconds);
    EXPECT_FLOAT_EQ(on[0]->Value, frenzy.Factor);
    EXPECT_EQ(on[0]->Stat, frenzy.ValueA);
    EXPECT_EQ(on[1]->Group, static_cast<int32_t>(TimedEffectKind::Shield));
    EXPECT_FALSE(player->timers.ContainsKey(EnumText(TimedEffectKind::Magnet))) << "ran out while the game was closed";
    EXPECT_EQ(ended, std::vector<TimedEffectKind>{TimedEffectKind::Magnet});
    // The timer is already gone, so this second clearing must not raise the event again.
    TimerOps::Clear(player.get(), TimedEffectKind::Magnet);
    EXPECT_EQ(ended.size(), 1u) << "nothing stored, nothing raised";
}

TEST_F(HeroBehaviourTest, RegenerationHealsATenthEveryFifthOfASecondUntilFullAndAHitStopsIt)
{
    OrvanEngine::Ref<HealthRegenerationController> regen = Add<HealthRegenerationController>();
    // With a maximum of 100 each heal is worth 10. Starting from 75 makes the last heal overshoot,
    // which the clamp below needs.
    hero->Health = 75;
    hub->RaiseFloorEntered(floor.get());
    // Entering the floor plans the first heal one interval ahead, before any step has run.
    EXPECT_FLOAT_EQ(regen->GetNextHealTime(hero.get()), 0.2f);
    // Step takes the current time, not the time elapsed: 0.1, 0.2 and 0.3 are points on one clock.
    regen->Step(0.1f);
    EXPECT_DOUBLE_EQ(hero->Health, 75) << "not yet time";
    regen->Step(0.2f);
    EXPECT_NEAR(hero->Health, 85, 1e-5);
    regen->Step(0.3f);
    EXPECT_NEAR(hero->Health, 85, 1e-5) << "the next heal is at 0.4";
    regen->Step(0.4f);
    // The step at 0.4 brought 85 to 95. This one would give 105 and is cut to 100.
    regen->Step(0.6f);
    EXPECT_DOUBLE_EQ(hero->Health, 100) << "clamped at the maximum";
    regen->Step(0.8f);
    // The heal at 0.6 planned the next for 0.8. With nothing to heal at 0.8, that time is not
    // moved on.
    EXPECT_FLOAT_EQ(regen->GetNextHealTime(hero.get()), 0.8f) << "at full health the schedule stands";

    // Any hit on the hero other than kind 171 stops it.
    hero->Health = 50;
    hub->RaiseDamageDealt(nullptr, hero.get(), OrvanEngine::Vector3(), 1.0, false, false, false, HitKind{}, SkillKind{}, HitSource{});
    // Far past the planned heal, so regeneration that was still active would raise the 50.
    regen->Step(5.0f);
    EXPECT_DOUBLE_EQ(hero->Health, 50);
}
} // namespace
} // namespace Game::test
