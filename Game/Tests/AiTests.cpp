// The AI: the host's factory, staggering, time scale and phase gate; the target
// choosers' hysteresis and keep-away; a healer's threshold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "Game/Base/GameRandom.h"
#include "Game/Gameplay/Ai/AiBehaviourHost.h"
#include "Game/Gameplay/Ai/AiBehaviours.h"
#include "Game/Gameplay/Ai/AiSpecialFighters.h"
#include "Game/Gameplay/Ai/AiWorld.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Operations/CharacterOps.h"
#include "Game/Tests/FightTestWorld.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"

namespace Game::test
{
namespace
{
// Fixture of the AI tests: a FightWorld with one behaviour host on a game object of its own. A
// test adds characters through Add, then either lets the host make and run their behaviours or
// builds a single behaviour itself and calls its Act or Tick by hand, so that the test decides how
// much time each think is given.
struct AiWorldTest : FightWorld
{
    OrvanEngine::Ref<AiBehaviourHost> host;
    void SetUp() override
    {
        FightWorld::SetUp();
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("ai");
        made.push_back(go);
        host = go->AddComponent<AiBehaviourHost>();
        // The flag is static and so outlives a test; it is cleared before and after, since the
        // keep-away test sets it and one run must not steer the next.
        KeepAwayTargetChooser::keepAwayActive = 0;
    }
    void TearDown() override
    {
        // The host is let go before the base fixture takes its world down.
        host = nullptr;
        KeepAwayTargetChooser::keepAwayActive = 0;
        FightWorld::TearDown();
    }
};

TEST_F(AiWorldTest, TheFactoryMakesEachTypesBehaviourAndNoneForTypeZero)
{
    struct Case
    {
        // The AI type the character is added with, whether a behaviour is due for it, and a check
        // of the behaviour's class. Type 0 has no check; the null pointer is not called as long as
        // no behaviour is made for it.
        int32_t type;
        bool made;
        bool (*is)(AiBehaviour*);
    };
    const Case cases[] = {
        {0, false, nullptr},
        {1, true, [](AiBehaviour* b) { return dynamic_cast<NearestMeleeFighter*>(b) != nullptr; }},
        {2, true, [](AiBehaviour* b) { return dynamic_cast<NearestRangedFighter*>(b) != nullptr; }},
        {3, true, [](AiBehaviour* b) { return dynamic_cast<HealerCompanion*>(b) != nullptr; }},
        {6, true, [](AiBehaviour* b) { return dynamic_cast<IdleBehaviour*>(b) != nullptr; }},
        {8, true, [](AiBehaviour* b) { return dynamic_cast<AllyMeleeFighter*>(b) != nullptr; }},
        {12, true, [](AiBehaviour* b) {
             // The class alone is not enough here: type 12 must also carry ability kind 26 and ask
             // for a line of sight.
             auto* a = dynamic_cast<AllyAbilityFighter*>(b);
             return a && a->get_AbilityKind() == 26 && a->get_RequiresLineOfSight();
         }},
        {14, true, [](AiBehaviour* b) {
             // Type 14 gets a wrapper, and the fighter proper sits inside it, so both layers are
             // checked.
             auto* d = dynamic_cast<DormantWrapper*>(b);
             return d && dynamic_cast<HunterMeleeFighter*>(d->inner.get());
         }},
    };
    for (const Case& k : cases)
    {
        CharacterRef c = Add("type " + std::to_string(k.type), 0, 0, false, k.type);
        model->characters.push_back(c);
        // Asked twice on purpose: the second call meets characters that already have a behaviour
        // and must not make another. Characters of earlier rounds stay in the model, so the first
        // one is asked about 16 times by the end.
        host->CreateMissingBehaviours();
        host->CreateMissingBehaviours();
        AiBehaviour* b = host->Find(c.get());
        EXPECT_EQ(b != nullptr, k.made) << k.type;
        if (b)
        {
            EXPECT_TRUE(k.is(b)) << k.type;
        }
    }
    // Eight cases less type 0 make seven. A repeated creation for any character would push the
    // count above that.
    EXPECT_EQ(host->behaviours.size(), 7u) << "each behaviour once, however often asked";
}

TEST_F(AiWorldTest, TheCharacterTablesLastColumnGivesTheAiTypeAndWithoutItTheTypeIsZero)
{
    // The registry starts empty, so the two rows loaded below are what Get can find.
    CharacterPrototypeRegistry registry(CharacterPrototypeRegistry::Empty{});
    // Both rows share these columns. The rat's row goes on with one more tab and a 1, the AI type;
    // the bat's row ends here, and the missing column must read as 0 and not fail the load.
    const std::string stats = "\t1\t10\t1\t1.2\t4\t0\t1.5\t0\t0\t1.2\t1\t10\t0.3";
    registry.LoadCharacterTable("rat\tn\t\tBeast\tFighter\t3\tMelee\tNone\t\t\t\tNone\tNone" + stats + "\t1\n" +
                                    "bat\tn\t\tBeast\tFighter\t4\tMelee\tNone\t\t\t\tNone\tNone" + stats + "\n",
                                "Config/Characters");
    EXPECT_EQ(registry.Get("rat")->AiType, 1);
    EXPECT_EQ(registry.Get("bat")->AiType, 0);
}

TEST_F(AiWorldTest, APlayerSideCharacterOfTypeFourteenOrMoreLogsOneWarningPerCreation)
{
    // The capture has to stand before the creation, or the warning would be logged unseen. The
    // character is on the player's side with type 15, and one creation must give exactly one
    // message.
    ScriptLogCapture log;
    CharacterRef c = Add("odd", 0, 0, true, 15);
    host->CreateBehaviour(c.get());
    EXPECT_EQ(MessagesWith(log, "is dormant").size(), 1u);
}

TEST_F(AiWorldTest, TheFirstThinkIsStaggeredAndScaledTimeDrivesTheCountdowns)
{
    CharacterRef own = Add("own", 0, 0, true, 6);
    CharacterRef other = Add("other", 5, 0, false, 6);
    {
        ScopedRandomSource random;
        // The queued draw is in seconds. The first think comes after the interval less the draw:
        // 0.0667 - 0.95 * 0.0667 = 0.00333 s for the enemy.
        random.QueueFloat(AiTuning::kTickInterval * 0.95f);
        host->CreateBehaviour(own.get());
        host->CreateBehaviour(other.get());
    }
    // The player's side is expected to start at a quarter of the enemy's delay: 0.00333 / 4 =
    // 0.000833 s.
    EXPECT_NEAR(host->Find(own.get())->countdown.get_Remaining(), 0.000833f, 1e-5f);
    EXPECT_NEAR(host->Find(other.get())->countdown.get_Remaining(), 0.00333f, 1e-5f) << "the latest of 5 to 25 % of the interval";
    CharacterRef late = Add("late", 9, 0, false, 6);
    {
        ScopedRandomSource random;
        // The other end of the range: a draw of 75 % of the interval leaves 25 %, 0.0667 - 0.05 =
        // 0.0167 s.
        random.QueueFloat(AiTuning::kTickInterval * 0.75f);
        host->CreateBehaviour(late.get());
    }
    EXPECT_NEAR(host->Find(late.get())->countdown.get_Remaining(), 0.0167f, 1e-4f);
}

// Counts thinks through a behaviour of its own in the host's list.
class CountingBehaviour final : public AiBehaviour
{
public:
    using AiBehaviour::AiBehaviour;
    // Tick and Act are counted apart: the two tests of the time scale read ticks, the test of the
    // phase gate reads acts.
    void Tick(float) override { ++ticks; }
    void Act(float) override { ++acts; }
    int32_t ticks = 0, acts = 0;
};

// The engine's frame time already carries the time scale (0 stops it, 2 doubles
// it); the host counts that time once, so the scale set here, with the frame
// time held, changes nothing: scaling again would square the scale.
TEST_F(AiWorldTest, TheHostCountsTheFramesScaledTimeOnceWhateverTheTimeScale)
{
    // Without an argument the test's time manager holds the frame time, whatever time scale is
    // set; the next test passes true to let it follow the scale.
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    CharacterRef c = Add("counted", 0, 0, false, 6);
    auto counting = std::make_unique<CountingBehaviour>(c.get());
    // The bare pointer is taken before the unique_ptr is moved into the map. It stays good because
    // the move hands over ownership and leaves the object where it is.
    CountingBehaviour* b = counting.get();
    // The host needs both entries: the list holds bare pointers, while the map owns the behaviour
    // and finds it by character.
    host->behaviours.push_back(b);
    host->behaviourByCharacter.emplace(c.get(), std::move(counting));
    const float frame = OrvanEngine::Time::get_deltaTime();
    ASSERT_GT(frame, 0.0f);
    // A countdown fires on the frame that reaches it and starts again from full.
    const int32_t framesPerThink = static_cast<int32_t>(std::ceil(AiTuning::kTickInterval / frame - 0.0001f));
    const int32_t expected = 60 / framesPerThink;
    for (const float scale : {0.0f, 1.0f, 2.0f})
    {
        OrvanEngine::Time::set_timeScale(scale);
        // Count and countdown start afresh for each scale, so that no part of an interval left
        // from the scale before shifts the result.
        b->ticks = 0;
        b->countdown.Restart(AiTuning::kTickInterval);
        // The frame runs the host's Update.
        for (int32_t i = 0; i < 60; ++i)
            OrvanEngine::scripttest::RunTestFrame();
        // One think of tolerance, for a countdown that rounding makes fire a frame early or late.
        EXPECT_NEAR(b->ticks, expected, 1) << "time scale " << scale;
    }
    // The time scale is global and is put back for the tests that follow.
    OrvanEngine::Time::set_timeScale(1.0f);
}

// Under the time manager the frame time follows the scale: 0 stops thinking, 2 doubles it.
TEST_F(AiWorldTest, UnderTheTimeManagerScaleZeroStopsThinkingAndTwoDoublesIt)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time(true);
    CharacterRef c = Add("scaled", 0, 0, false, 6);
    auto counting = std::make_unique<CountingBehaviour>(c.get());
    CountingBehaviour* b = counting.get();
    host->behaviours.push_back(b);
    host->behaviourByCharacter.emplace(c.get(), std::move(counting));
    // Floats serve as keys here because 0, 1 and 2 are exact, so the lookups below meet the very
    // keys stored in the loop.
    std::map<float, int32_t> ticks;
    for (const float scale : {0.0f, 1.0f, 2.0f})
    {
        OrvanEngine::Time::set_timeScale(scale);
        OrvanEngine::scripttest::RunTestFrame();   // the frame that takes up the new scale
        EXPECT_NEAR(OrvanEngine::Time::get_deltaTime(), 0.02f * scale, 1e-5f) << "time scale " << scale;
        // Cleared after the frame that takes up the scale, not before it, so that a think on that
        // frame is not counted.
        b->ticks = 0;
        b->countdown.Restart(AiTuning::kTickInterval);
        // 120 frames of 0.02 s; a think comes on the frame that reaches the
        // interval of 0.0667 s and counts again from full: every 4th frame at
        // scale 1, every 2nd at scale 2.
        for (int32_t i = 0; i < 120; ++i)
            OrvanEngine::scripttest::RunTestFrame();
        ticks[scale] = b->ticks;
    }
    OrvanEngine::Time::set_timeScale(1.0f);
    // 120 / 4 = 30 and 120 / 2 = 60. Time past the interval is dropped, not carried over: with a
    // carry, scale 1 would come to 120 * 0.02 / 0.0667 = 36.
    EXPECT_EQ(ticks[0.0f], 0);
    EXPECT_EQ(ticks[1.0f], 30);
    EXPECT_EQ(ticks[2.0f], 60);
}

TEST_F(AiWorldTest, OutsidePhasesOneAndFourFightersStandAndInPhaseFourRecoveryHoldsThem)
{
    OrvanEngine::scripttest::ScopedTestTimeManager time;
    CharacterRef c = Add("fighter", 0, 0, false, 6);
    auto counting = std::make_unique<CountingBehaviour>(c.get());
    CountingBehaviour* b = counting.get();
    host->behaviours.push_back(b);
    host->behaviourByCharacter.emplace(c.get(), std::move(counting));
    struct Case
    {
        int32_t phase;
        float recovery;
        // Acts says whether Act was called; stood says whether the character's Position was put
        // back to the origin, where it was added.
        bool acts, stood;
    };
    // In phase 4 the fighter acts, but not while 0.5 s of recovery are left, and then it is not
    // stood either. Phase 1 neither acts nor stands it. Phases 3 and 7 stand it.
    for (const Case k : {Case{4, 0, true, false}, Case{4, 0.5f, false, false}, Case{1, 0, false, false}, Case{3, 0, false, true}, Case{7, 0, false, true}})
    {
        floor->phase = k.phase;
        c->AttackCooldown = k.recovery;
        // Position is moved to x = 1 as a marker: if it reads 0 after the frame, the host has made
        // the character stand; if it still reads 1, nothing has written it.
        CharacterOps::SetPlacement(c.get(), 1, 0, 0, 1, 0, 0);
        b->acts = 0;
        // The countdown is nearly run out, so that the single frame below is enough to bring the
        // think.
        b->countdown.Restart(0.001f);
        OrvanEngine::scripttest::RunTestFrame();
        EXPECT_EQ(b->acts > 0, k.acts) << "phase " << k.phase << ", recovery " << k.recovery;
        EXPECT_EQ(c->Position == OrvanEngine::Vector3(0, 0, 0), k.stood) << "phase " << k.phase;
    }
}

TEST_F(AiWorldTest, TheNearestChooserKeepsItsTargetWithinTwoUnitsOfTheNearest)
{
    struct Case
    {
        float nearer, farther;
        bool keeps;
    };
    // The limit belongs to keeping: 6.5 - 5 = 1.5 and 7 - 5 = 2 keep the farther target, 7.5 - 5 =
    // 2.5 gives it up for the nearer.
    for (const Case k : {Case{5.0f, 6.5f, true}, Case{5.0f, 7.0f, true}, Case{5.0f, 7.5f, false}})
    {
        // Characters of the case before would still be found by the search, so the field is
        // emptied for each case.
        floor->battlefield->characters.clear();
        // The player's side keeps an enemy target; a target of the player's side is always replaced.
        CharacterRef me = Add("me", 0, 0, true);
        CharacterRef nearer = Add("nearer", 0, k.nearer, false);
        CharacterRef farther = Add("farther", 0, -k.farther, false);
        me->Target = farther.get();
        NearestTargetChooser chooser(me.get());
        chooser.Act(0.07f);
        EXPECT_EQ(me->Target, k.keeps ? farther.get() : nearer.get()) << k.nearer << " against " << k.farther;
    }
}

TEST_F(AiWorldTest, TheNearestChooserKeepsAWalkOrderedOnThePlayersSideUntilArrivalOrNoHeadway)
{
    // A tap on the ground gives the hero a point and no target; the nearest opponent waits.
    struct Case
    {
        const char* name;
        bool hero;
        float startZ;        // the point is at z = 8
        float stepPerThink;  // how far the character gets each think
        bool keepsPoint;     // after 75 thinks of 0.02 s
    };
    // 75 thinks of 0.02 s are 1.5 s, more than the second allowed without headway. Walking on
    // covers 75 * 0.02 = 1.5 units and is still 6.5 short of the point. The third case starts at
    // 7.1, 0.9 from the point, and so counts as arrived without a step.
    for (const Case k : {Case{"walking on", true, 0.0f, 0.02f, true}, Case{"no headway for over a second", true, 0.0f, 0.0f, false},
                         Case{"within a metre: arrived", true, 7.1f, 0.0f, false}, Case{"an enemy keeps none", false, 0.0f, 0.02f, false}})
    {
        floor->battlefield->characters.clear();
        CharacterRef me = Add("me", 0, k.startZ, k.hero);
        // The opponent takes the other side from the watched character, so that the enemy case has
        // someone to turn to as well.
        CharacterRef opponent = Add("opponent", 0, -2, !k.hero);
        const OrvanEngine::Vector3 point(0, 0, 8);
        // No target and a point is the form a walk order takes; the chooser must tell it from a
        // character that simply has nothing to do.
        CharacterOps::SetTarget(me.get(), nullptr, point);
        NearestTargetChooser chooser(me.get());
        for (int32_t think = 0; think < 75; ++think)
        {
            OrvanEngine::Transform& t = *me->Mover->get_Transform();
            // The chooser does not walk the character, so the test moves it before each think;
            // this movement is the headway the chooser sees.
            t.set_position(t.get_position() + OrvanEngine::Vector3(0, 0, k.stepPerThink));
            chooser.Act(0.02f);
        }
        EXPECT_EQ(me->TargetPoint == point, k.keepsPoint) << k.name;
        // Point and target exclude each other here: as long as the point is kept the target stays
        // null, and once it is dropped the opponent is taken.
        EXPECT_EQ(me->Target, k.keepsPoint ? nullptr : opponent.get()) << k.name;
    }
}

// The searches walk the field by side: the sides they take are exactly the ones
// Character::IsAllyOf calls opponents, the watcher is asked once per search, and what they
// find is what a scan of everyone finds, also after sides switch and the field changes.
TEST_F(AiWorldTest, TheSearchesBySideFindWhatAScanOfEveryoneFindsAndAskTheWatcherOnce)
{
    struct Watcher final : IStatusWatcher
    {
        // Compared by address: the one character the watcher reports as affected, or null for
        // nobody.
        const Character* affected = nullptr;
        int32_t asked = 0;
        bool IsAffected(const Character& c) override
        {
            ++asked;
            return &c == affected;
        }
    };
    auto watcher = std::make_shared<Watcher>();
    ServiceRegistry::set_StatusWatcher(watcher);
    Character self, other;
    // Five bits give the 32 combinations: 1 and 2 are self's side, 4 and 8 the other's, 16 whether
    // self is affected. For example 5 = 1 + 4 is two heroes, neither switched nor affected.
    for (int32_t bits = 0; bits < 32; ++bits)
    {
        self.IsHero = bits & 1;
        self.SwitchedSide = bits & 2;
        other.IsHero = bits & 4;
        other.SwitchedSide = bits & 8;
        // The watcher is set to the same answer that is passed to OpponentSides, so that both
        // sides of the comparison judge one state.
        watcher->affected = (bits & 16) ? &self : nullptr;
        const std::array<bool, 4> sides = AiWorld::OpponentSides(self, bits & 16);
        // The array is indexed by side: 2 for a hero plus 1 for one that switched, so a hero that
        // switched is entry 3 and an enemy that did not is entry 0.
        EXPECT_EQ(sides[(other.IsHero ? 2 : 0) + (other.SwitchedSide ? 1 : 0)], !self.IsAllyOf(other)) << bits;
    }
    // The last round left self as the affected one; the searches below begin with nobody affected.
    watcher->affected = nullptr;

    // Two heroes among enemies, one enemy at the same distance as another (the earlier wins).
    CharacterRef hero = Add("hero", 0, 0, true);
    CharacterRef ally = Add("ally", 1, 0, true);
    CharacterRef a = Add("a", 0, 4, false);
    CharacterRef b = Add("b", 0, -4, false);
    CharacterRef c = Add("c", 3, 0, false);
    // The plain search the real one is measured against: it walks everyone in list order and skips
    // the searcher, the dead and allies. It returns null when nobody is left.
    auto scan = [&](Character& who) {
        Character* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (const CharacterRef& r : floor->battlefield->characters)
            if (r.get() != &who && !r->IsDead && !who.IsAllyOf(*r))
            {
                // The distance runs to the other's edge, not its centre, so a large opponent
                // counts as nearer.
                const float d = AiWorld::Distance(who, *r) - r->get_Radius();
                // Strictly less, so of two at the same distance the earlier in the list stays.
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = r.get();
                }
            }
        return best;
    };
    auto check = [&](const char* when) {
        for (const CharacterRef& r : floor->battlefield->characters)
        {
            // The count is cleared before the search and read before the scan runs, so nothing the
            // scan asks can be in it.
            watcher->asked = 0;
            Character* found = AiWorld::FindNearestEnemy(*r, false);
            EXPECT_EQ(watcher->asked, 1) << r->Name << " " << when;
            EXPECT_EQ(found, scan(*r)) << r->Name << " " << when;
        }
    };
    check("at first");
    // c is 3 from the hero and 2 from the ally, while a and b are 4 or more from either.
    EXPECT_EQ(AiWorld::FindNearestEnemy(*hero, false), c.get());
    EXPECT_EQ(AiWorld::FindNearestEnemy(*ally, false), c.get());
    // The nearest enemy goes over to the heroes: the next nearest is taken, and it attacks its own.
    c->SwitchedSide = true;
    // The flag was written directly, so the test raises the count of side changes itself to let
    // the searches know. Death and arrival, further down, are tested without such a step.
    ++Character::SideChanges();
    check("after c switched");
    // a and b are both 4 from the hero, and both 5 from c at (3, 0); a comes first in the list and
    // wins each time.
    EXPECT_EQ(AiWorld::FindNearestEnemy(*hero, false), a.get());
    EXPECT_EQ(AiWorld::FindNearestEnemy(*ally, false), a.get());
    EXPECT_EQ(AiWorld::FindNearestEnemy(*c, false), a.get());
    // A fallen one is passed over at once; one that arrives is found by the next search.
    a->IsDead = true;
    check("after a fell");
    EXPECT_EQ(AiWorld::FindNearestEnemy(*hero, false), b.get());
    CharacterRef d = Add("d", 0.5f, 1, false);
    check("after d came");
    EXPECT_EQ(AiWorld::FindNearestEnemy(*hero, false), d.get());
    // The result is in list order, not by distance: b at 4 stands before d at about 1.1. a is dead
    // and c has changed sides, so neither is listed.
    EXPECT_EQ(AiWorld::FindOpponentsInRange(*hero, AiWorld::PositionOf(*hero), 4.5f), (std::vector<Character*>{b.get(), d.get()}));
    // An affected hero has no allies.
    watcher->affected = hero.get();
    // With no allies left, the ally at a distance of 1 becomes an opponent and is nearer than d at
    // about 1.1.
    EXPECT_EQ(AiWorld::FindNearestEnemy(*hero, false), ally.get());
    EXPECT_EQ(AiWorld::FindStrongestEnemy(*hero), ally.get());
}

TEST_F(AiWorldTest, KeepAwayWalksAwayAtTheDistanceAndTargetsWhenTheOpponentIsCloser)
{
    struct Case
    {
        float distance;
        bool walksAway;
        float pointDistance;
    };
    // At exactly 3 it still walks away; at 2.99 it turns to fight. The point lies at the
    // opponent's distance but at least 10 off: 3 and 4 give 10, 12 gives 12.
    for (const Case k : {Case{3.0f, true, 10.0f}, Case{2.99f, false, 0}, Case{4.0f, true, 10.0f}, Case{12.0f, true, 12.0f}})
    {
        floor->battlefield->characters.clear();
        CharacterRef me = Add("me", 0, 0, false);
        CharacterRef hero = Add("hero", 0, k.distance, true);
        // Set anew for each case, because the case at 2.99 clears it and the ones after it need it
        // on.
        KeepAwayTargetChooser::keepAwayActive = 1;
        KeepAwayTargetChooser chooser(me.get());
        chooser.Act(0.07f);
        if (k.walksAway)
        {
            EXPECT_EQ(me->Target, nullptr) << k.distance;
            // The hero stands at positive z, so the way out has a negative z.
            EXPECT_NEAR(me->TargetPoint.z, -k.pointDistance, 1e-4f) << "on the far side, " << k.distance;
            EXPECT_EQ(KeepAwayTargetChooser::keepAwayActive, 1);
        }
        else
        {
            EXPECT_EQ(me->Target, hero.get()) << k.distance;
            EXPECT_EQ(KeepAwayTargetChooser::keepAwayActive, 0) << "cleared for everyone";
        }
    }
}

TEST_F(AiWorldTest, AHealerCompanionTurnsToAHeroAtFortyFivePercentAndHealsLaterButNotAtFiftyFive)
{
    struct Case
    {
        double health;
        bool heals;
    };
    // The tuning is shared by the tests, so its old value is kept here and put back after the
    // loop.
    const bool savedOverride = CharacterSeams::Tuning().CooldownOverride;
    for (const Case k : {Case{45, true}, Case{55, false}})
    {
        floor->battlefield->characters.clear();
        // The log of uses is emptied too, or the heal of the first case would be taken for one in
        // the second.
        uses.clear();
        CharacterRef hero = Add("hero", 0, 0, true);
        model->player->characters = {hero};
        model->player->activeCharacterIndex = 0;
        // Health is set as a share of the maximum, so the case's 45 and 55 are per cent whatever
        // maximum the hero has.
        hero->Health = k.health / 100 * hero->GetMaxHealth(true);
        CharacterSeams::Tuning().CooldownOverride = true;
        CharacterRef healer = Add("healer", 0, -2, true, 3);
        healer->IsCompanion = true;
        HealerCompanion brain(healer.get());
        // The next heal is due at once, which leaves health and facing to decide.
        brain.nextHealTime = 0;
        // Facing away: the first think turns to the hero.
        CharacterOps::SetPlacement(healer.get(), 0, 0, 0, 0, 0, -1);
        // The facing is kept in two places, the character's orientation and the mover's transform;
        // both are turned, here and again below. The healer stands at z = -2, so looking towards
        // negative z is looking away from the hero.
        healer->Mover->get_Transform()->set_rotation(OrvanEngine::Quaternion::LookRotation(OrvanEngine::Vector3(0, 0, -1)));
        brain.Act(0.02f);
        EXPECT_TRUE(uses.empty()) << "not facing the hero yet";
        healer->Mover->get_Transform()->set_rotation(OrvanEngine::Quaternion::LookRotation(OrvanEngine::Vector3(0, 0, 1)));
        healer->Orientation = OrvanEngine::Vector3(0, 0, 1);
        brain.Act(0.02f);
        // A use is logged as the character's name and the ability kind, here 4. The check for an
        // empty log comes first, as back() needs an entry.
        EXPECT_EQ(!uses.empty() && uses.back() == "healer 4", k.heals) << k.health;
        EXPECT_EQ(healer->Target == hero.get(), k.heals);
    }
    CharacterSeams::Tuning().CooldownOverride = savedOverride;
}

TEST_F(AiWorldTest, ACompanionGivesUpAFlankSpotItComesNoCloserToAndFightsOnButKeepsOneItNears)
{
    // Without a path the player's side stands: the spot behind the bat is out of reach.
    struct Case
    {
        float stepPerFrame;
        bool givesUp;
    };
    // The step decides: without movement the spot is given up, while 0.02 a think, 1.5 units in
    // all, is headway enough to keep it, although the wolf passes the bat at z = 1 on its way.
    for (const Case k : {Case{0.0f, true}, Case{0.02f, false}})
    {
        floor->battlefield->characters.clear();
        melee.clear();
        CharacterRef hero = Add("hero", 0, -1, true);
        model->player->characters = {hero};
        model->player->activeCharacterIndex = 0;
        CharacterRef wolf = Add("wolf", 0, 0, true, 5);
        wolf->IsCompanion = true;
        CharacterRef bat = Add("bat", 0, 1, false);
        wolf->Mover->get_Transform()->set_rotation(OrvanEngine::Quaternion::LookRotation(OrvanEngine::Vector3(0, 0, 1)));
        // The wolf already faces the bat, so once it gives up its spot no turn stands between it
        // and the attack.
        wolf->Orientation = OrvanEngine::Vector3(0, 0, 1);
        MeleeCompanion brain(wolf.get());
        brain.flanking = false;
        const OrvanEngine::Vector3 spot(0, 0, 8);
        CharacterOps::SetTarget(wolf.get(), nullptr, spot);
        // Thinks of 0.02 s for 1.5 s.
        std::vector<std::string> meleeBeforePatience;
        for (int32_t think = 1; think <= 75; ++think)
        {
            OrvanEngine::Transform& t = *wolf->Mover->get_Transform();
            t.set_position(t.get_position() + OrvanEngine::Vector3(0, 0, k.stepPerFrame));
            brain.Act(0.02f);
            // The copy last taken at think 45, after 0.9 s, shows the log while the patience still
            // holds; the 30 thinks after it leave room to give up and attack.
            if (think <= 45)
                meleeBeforePatience = melee;
        }
        EXPECT_TRUE(meleeBeforePatience.empty()) << "still walking on at first";
        // A point of zero is how a character without a walk order is told.
        EXPECT_EQ(wolf->TargetPoint == OrvanEngine::Vector3::get_zero(), k.givesUp) << k.stepPerFrame;
        if (k.givesUp)
        {
            EXPECT_EQ(wolf->Target, bat.get()) << "the nearest opponent";
            // Asserted and not just expected, because front() below needs an entry.
            ASSERT_FALSE(melee.empty());
            EXPECT_EQ(melee.front(), "wolf>bat");
        }
        else
            EXPECT_TRUE(melee.empty()) << "a spot it nears is kept";
    }
}

TEST_F(AiWorldTest, AMeleeFighterInReachAndFacingStartsItsAttackAndStopsWalking)
{
    CharacterRef me = Add("me", 0, 0, false, 1);
    CharacterRef hero = Add("hero", 0, 1.0f, true);
    me->Mover->get_Transform()->set_rotation(OrvanEngine::Quaternion::LookRotation(OrvanEngine::Vector3(0, 0, 1)));
    NearestMeleeFighter fighter(me.get());
    fighter.Act(0.07f);
    EXPECT_EQ(me->Target, hero.get());
    ASSERT_EQ(melee.size(), 1u);
    // The log names attacker and target, joined by a >.
    EXPECT_EQ(melee[0], "me>hero");
    EXPECT_EQ(me->Position, OrvanEngine::Vector3(0, 0, 0)) << "in reach: no walking";
    // Out of reach the fighter heads straight for it (no path graph) and starts nothing.
    hero->Mover->get_Transform()->set_position(OrvanEngine::Vector3(0, 0, 6));
    // The attack's action is ended by hand, so that the second think is not held up by it and the
    // distance alone keeps a new attack from starting.
    me->ActionTimer.Finish();
    fighter.Act(0.07f);
    EXPECT_EQ(melee.size(), 1u);
    EXPECT_GT(me->Position.z, 0.0f);
}

TEST_F(AiWorldTest, AMeleeAttackerHoldingItsPositionDoesNotChaseBeyondItsLeash)
{
    CharacterRef me = Add("me", 0, 0, false, 1);
    CharacterRef hero = Add("hero", 0, 10.5f, true);
    me->Mover->holdsPosition = true;
    // The target is given here because the attacker is run without a chooser in front of it.
    CharacterOps::SetTarget(me.get(), hero.get(), OrvanEngine::Vector3(0, 0, 0));
    MeleeAttacker attacker(me.get());
    attacker.Act(0.07f);
    // The hero at 10.5 lies beyond the leash, so the fighter stays where it is although it has a
    // target.
    EXPECT_EQ(me->Position, OrvanEngine::Vector3(0, 0, 0));
    EXPECT_FALSE(me->IsMoving);
}

TEST_F(AiWorldTest, ADormantWrapperWakesForAnOpponentWithinTenAndStaysAsleepForIdleOnesFarther)
{
    struct Case
    {
        float distance;
        bool targeting;
        bool wakes;
    };
    // 9.9 wakes it and 10.5 does not, not even when the opponent has the sleeper as its target.
    for (const Case k : {Case{9.9f, false, true}, Case{10.5f, false, false}, Case{10.5f, true, false}})
    {
        floor->battlefield->characters.clear();
        CharacterRef me = Add("me", 0, 0, false, 14);
        CharacterRef hero = Add("hero", k.distance, 0, true);
        if (k.targeting)
            hero->Target = me.get();
        DormantWrapper wrapper(me.get());
        wrapper.Act(0.07f);
        EXPECT_EQ(wrapper.awake, k.wakes) << k.distance;
    }
}

TEST_F(AiWorldTest, ASummonerTurnsKindElevenIntoTwentyOneWhenItsPerksAskOrAreNone)
{
    struct Case
    {
        std::vector<std::string> texts;
        int32_t used;
    };
    SkillKind eleven = static_cast<SkillKind>(11);
    // The texts are made with EnumText, so the test feeds Parse the spelling the enum itself
    // gives.
    const std::string name = EnumText(eleven);
    // Kind 11 becomes 21 with perk 112 or with no perk at all, and stays 11 when perk 110 is the
    // one given.
    for (const Case& k : {Case{{name, EnumText(static_cast<PerkType>(112))}, 21}, Case{{name, EnumText(static_cast<PerkType>(110))}, 11}, Case{{name}, 21}})
    {
        const SpecialParameters p = SpecialParameters::Parse(k.texts, true);
        // Parsing leaves the kind at 11; the change to 21 is made by UsedKind from the kind and
        // the perks.
        EXPECT_EQ(p.abilityKind, 11);
        EXPECT_EQ(SummonerFighter::UsedKind(p.abilityKind, p.perkTypes), k.used);
    }
    // An empty list is allowed: it reads as kind 0 and is described by an empty text.
    EXPECT_EQ(SpecialParameters::Parse({}, true).abilityKind, 0);
    EXPECT_EQ(SummonerFighter::Describe({}), "");
}

// A summoner's ability (Totem, 14) with a cooldown of 12 and a first delay of 6;
// the split (20) with 8 and 2.
struct SpecialFighterTest : AiWorldTest
{
    std::shared_ptr<SkillTable> savedTable;
    OrvanEngine::Ref<ConfigSkillsData> savedSettings;
    void SetUp() override
    {
        AiWorldTest::SetUp();
        // Table and settings are shared by the whole program, so the old ones are kept before they
        // are replaced and handed back in TearDown.
        savedTable = TuningConfig::Definitions();
        savedSettings = TuningConfig::Settings();
        TuningConfig::Definitions() = std::make_shared<SkillTable>(TextTable::FromText(
            "Totem\t0\t12\t6\t0\t0\t0\tfalse\tfalse\tfalse\t3\tt\tt\tt\tt\t\n20\t0\t8\t2\t0\t0\t0\tfalse\tfalse\tfalse\t7\tt\tt\tt\tt\t\n", "skills"));
        TuningConfig::Settings() = OrvanEngine::ScriptableObject::CreateInstance<ConfigSkillsData>();
        // Mode 1 with a share of 0.3 under key 2, the kind the warden's use is logged with; the
        // threshold test below rests on it.
        TuningConfig::get_BehaviourSection().value4->Add({2, {1, 0.3f, false, 0, 0, 0, 0}});
        // Both cooldowns get the same value, so the result does not depend on which of the two is
        // read for the character.
        for (int32_t kind : {14, 20})
            CharacterSeams::Abilities().push_back(AbilityDefinition{.Kind = kind, .StandardCooldown = kind == 14 ? 12.0f : 8.0f, .EnemyCooldown = kind == 14 ? 12.0f : 8.0f});
    }
    void TearDown() override
    {
        TuningConfig::Definitions() = savedTable;
        TuningConfig::Settings() = savedSettings;
        AiWorldTest::TearDown();
    }
    // Adds an enemy of type 14 whose prototype names a special kind. It must be called before the
    // behaviour is built, because the wrapper picks its inner fighter when it is made.
    CharacterRef Special(const std::string& name, int32_t kind, std::vector<std::string> texts)
    {
        CharacterRef c = Add(name, 0, 0, false, 14);
        // The prototype is copied and the copy changed, so that other characters holding the same
        // prototype do not turn special as well.
        auto p = std::make_shared<CharacterPrototype>(*c->Prototype);
        p->SpecialKind = kind;
        p->SpecialParameters = std::move(texts);
        c->Prototype = p;
        return c;
    }
};

TEST_F(SpecialFighterTest, AnEnemyWhosePrototypeNamesASpecialKindGetsItsFighterAndAThresholdFiresOnce)
{
    CharacterRef warden = Special("warden", 19, {"Whirl"});
    CharacterRef caller = Special("caller", 20, {"Totem"});
    CharacterRef plain = Add("plain", 0, 1, false, 14);
    CharacterRef hero = Add("hero", 1, 0, true);
    DormantWrapper wardenBrain(warden.get()), callerBrain(caller.get()), plainBrain(plain.get());
    EXPECT_NE(dynamic_cast<ThresholdFighter*>(wardenBrain.inner.get()), nullptr);
    EXPECT_NE(dynamic_cast<SummonerFighter*>(callerBrain.inner.get()), nullptr);
    EXPECT_NE(dynamic_cast<HunterMeleeFighter*>(plainBrain.inner.get()), nullptr) << "no special kind: the type's fighter";
    // Only an enemy gets the special fighter.
    warden->IsEnemy = false;
    // A second wrapper is made for the same character, since the first has already chosen its
    // fighter. The flag is set back afterwards for the threshold part.
    DormantWrapper ally(warden.get());
    EXPECT_EQ(dynamic_cast<ThresholdFighter*>(ally.inner.get()), nullptr);
    warden->IsEnemy = true;

    // Mode 1 at a share of 0.3: nothing above it, one use at it, never again.
    warden->Health = warden->GetMaxHealth(true) * 0.31;
    wardenBrain.Act(0.07f);
    EXPECT_TRUE(uses.empty());
    warden->Health = warden->GetMaxHealth(true) * 0.3;
    // Three thinks at the threshold: the first uses the ability, the others must find it spent.
    for (int32_t i = 0; i < 3; ++i)
        wardenBrain.Act(0.07f);
    EXPECT_EQ(uses, std::vector<std::string>{"warden 2"});
    EXPECT_EQ(dynamic_cast<ThresholdFighter*>(wardenBrain.inner.get())->uses, 1);
}

TEST_F(SpecialFighterTest, ASummonersCooldownRunsOnlyWithItsTargetInReachAndItsSplitWaitsForRoom)
{
    CharacterRef caller = Special("caller", 20, {"Totem"});
    CharacterRef hero = Add("hero", 30, 0, true);
    SummonerFighter summoner(caller.get());
    EXPECT_NEAR(summoner.specialCooldown.get_Remaining(), 6.0f, 1e-4f) << "the first delay";
    CharacterOps::SetTarget(caller.get(), hero.get(), OrvanEngine::Vector3(0, 0, 0));
    // 7 s would be more than the 6 s of the delay, but the target is 30 away and none of it may
    // count.
    summoner.Tick(7.0f);
    EXPECT_FALSE(summoner.specialCooldown.get_IsFinished()) << "out of reach: the cooldown holds";
    hero->Mover->get_Transform()->set_position(OrvanEngine::Vector3(1, 0, 0));
    // With the target at 1 the same delay runs, and 6 s are just enough to end it.
    summoner.Tick(6.0f);
    ASSERT_TRUE(summoner.specialCooldown.get_IsFinished());
    summoner.Act(0.07f);
    EXPECT_EQ(uses, std::vector<std::string>{"caller 14"});
    EXPECT_NEAR(summoner.specialCooldown.get_Remaining(), 12.0f, 1e-4f) << "the kind's cooldown";

    // The split (20) waits while five enemies stand against the limit of five; with four it goes.
    uses.clear();
    CharacterRef splitter = Special("splitter", 20, {"20"});
    // Three more, with the caller and the splitter, make five enemies; the hero is not one of
    // them.
    for (int32_t i = 0; i < 3; ++i)
        Add("other" + std::to_string(i), 2, static_cast<float>(i), false);
    SummonerFighter split(splitter.get());
    CharacterOps::SetTarget(splitter.get(), hero.get(), OrvanEngine::Vector3(0, 0, 0));
    // The split's first delay is 2 s, so the ability is ready and just the lack of room holds it
    // back.
    split.Tick(2.0f);
    split.Act(0.07f);
    EXPECT_TRUE(std::find(uses.begin(), uses.end(), "splitter 20") == uses.end()) << "five standing";
    floor->battlefield->characters.pop_back();
    // No time is ticked in between: the wait did not use up the ability, so it goes on the next
    // think after a place is free.
    split.Act(0.07f);
    EXPECT_TRUE(std::find(uses.begin(), uses.end(), "splitter 20") != uses.end()) << "four standing";
}
} // namespace
} // namespace Game::test
