// The status watcher and timed effects, strike records as repeating area
// strikes, and area effects with their pool.
#include <gtest/gtest.h>

#include <random>

#include "Game/Base/GameRandom.h"
#include "Game/Gameplay/Abilities/AbilityUseContext.h"
#include "Game/Gameplay/Combat/AreaEffect.h"
#include "Game/Gameplay/Combat/ShotAbilities.h"
#include "Game/Gameplay/Combat/StrikeTicking.h"
#include "Game/Gameplay/Mode/ModeHints.h"
#include "Game/Gameplay/Services/GameplayServices.h"
#include "Game/Generic/KeyedObjectPool.h"
#include "Game/Tests/CombatTestWorld.h"
#include "ScriptApi/Resources.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Vector3;

struct StatusWatcherTest : CombatWorld
{
};

TEST_F(StatusWatcherTest, TheHaltingEffectIsRolledEntryByEntryAtMostOnceAndNeverOnAnAffectedTarget)
{
    auto enemy = Enemy(Vector3(2, 0, 0));
    // Held by reference: entries added to or cleared from mods below are the ones TryApply rolls
    // for the hero.
    ModifierSet& mods = owners->modifiers[hero.get()];
    EXPECT_FALSE(StatusWatcher::TryApply(*hero, *enemy)) << "no entries";
    // A chance of 1 always applies; the effect halts the target and is announced.
    int notices = 0;
    // Counts announcements about this enemy alone. The same event comes when the effect is
    // attached and when it is taken off, which is why the count ends at 2 while the halter has
    // acted once.
    hub->add_CharacterInterrupted(GameEvent088Handler::Lambda([&](Character* c) {
        if (c == enemy.get())
            ++notices;
    }));
    mods.Add(173, 1.0f);
    EXPECT_TRUE(StatusWatcher::TryApply(*hero, *enemy));
    EXPECT_EQ(halter->halted, (std::vector<Character*>{enemy.get()}));
    EXPECT_EQ(notices, 1);
    BuffRef halt = buffs->FindEffect(enemy.get(), 173);
    ASSERT_NE(halt, nullptr);
    EXPECT_FLOAT_EQ(halt->Duration, 1.5f);
    // Under the effect it is nobody's ally, and a second roll gives nothing.
    EXPECT_TRUE(StatusWatcher::IsAffectedNow(*enemy));
    EXPECT_FALSE(StatusWatcher::TryApply(*hero, *enemy));
    EXPECT_EQ(buffs->GetBuffList(enemy.get())->size(), 1u);
    // Taking it off is announced but moves nobody.
    buffs->RemoveBuff(halt);
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(halter->halted.size(), 1u);
    // Chances 0.3 then 0.5: over many calls, never two at once, and about 0.65 in all.
    mods.Clear();
    mods.Add(173, 0.3f);
    mods.Add(173, 0.5f);
    // Seeded, so the count does not depend on what ran before in this process.
    GameRandom::Seed(20);
    int applied = 0;
    for (int i = 0; i < 400; ++i)
    {
        // A new target for each call, because one already under the effect would refuse the roll
        // and pull the count down.
        auto target = Enemy(Vector3(2, 0, 0));
        if (StatusWatcher::TryApply(*hero, *target))
            ++applied;
        const auto* list = buffs->GetBuffList(target.get());
        // A target that never received a buff may have no list at all, which counts as 0.
        ASSERT_LE(list ? list->size() : 0u, 1u);
    }
    // Either entry applies with 1 - 0.7 * 0.5 = 0.65, so about 260 of the 400 calls succeed; the
    // bounds leave 60 on either side. One entry alone would give about 120 or 200.
    EXPECT_GT(applied, 200);
    EXPECT_LT(applied, 320);
    // The rolls are the game's own draws, so a seeded run rolls the same.
    ScopedRandomSource random;
    // One draw is spent on each entry, in the order the entries were added.
    random.QueueFloat(0.35f);   // misses 0.3
    random.QueueFloat(0.45f);   // meets 0.5
    EXPECT_TRUE(StatusWatcher::TryApply(*hero, *Enemy(Vector3(2, 0, 0))));
    // A draw equal to the chance misses: 0.3 against 0.3 and 0.5 against 0.5 both fail, so an
    // entry applies only when its draw lies below its chance.
    random.QueueFloat(0.3f);
    random.QueueFloat(0.5f);
    EXPECT_FALSE(StatusWatcher::TryApply(*hero, *Enemy(Vector3(2, 0, 0))));
    EXPECT_EQ(random.Draws(), 4);
}

TEST_F(StatusWatcherTest, ApplyOrExtendSetsTheTimeOfTheEffectItFindsElseAttachesANewOne)
{
    EffectOps::ApplyOrExtend(*hero, 106, 1.0f);
    BuffRef b = buffs->FindEffect(hero.get(), 106);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Caster, hero.get());
    EXPECT_FLOAT_EQ(b->Remaining, 1.0f);
    // The new time replaces the old one even when it is shorter. The buff found before is changed
    // in place, so b still refers to it and the list stays at one entry.
    EffectOps::ApplyOrExtend(*hero, 106, 0.5f);
    EXPECT_EQ(buffs->GetBuffList(hero.get())->size(), 1u);
    EXPECT_FLOAT_EQ(b->Remaining, 0.5f) << "shortened";
}

// Writes each effect call down as a line of text, so a test can compare both what was shown or
// stopped and in which order.
class RecordingEffects final : public IStrikeEffects
{
public:
    std::vector<std::string> lines;
    void Show(int32_t id, const OrvanEngine::Ref<OrvanEngine::Transform>&, int32_t a, int32_t b, int32_t c) override
    {
        // The last three numbers are joined without a separator, so -1, 1, 1 reads as "-111". The
        // line does not say on whom the effect is shown: two targets give two equal lines.
        lines.push_back("show " + std::to_string(id) + " " + std::to_string(a) + std::to_string(b) + std::to_string(c));
    }
    // Carries the character's name, so tests that check these lines have to name their enemies
    // first.
    void Stop(int32_t id, Character& c) override { lines.push_back("stop " + std::to_string(id) + " " + c.Name); }
};

struct StrikeTest : CombatWorld
{
    // Its transform is handed to each strike as the place to strike around. No test moves it, so
    // the enemies' positions can be read as offsets from it.
    OrvanEngine::Ref<OrvanEngine::GameObject> anchor;
    std::shared_ptr<RecordingEffects> effects = std::make_shared<RecordingEffects>();
    void SetUp() override
    {
        CombatWorld::SetUp();
        anchor = OrvanEngine::New<OrvanEngine::GameObject>("Anchor");
    }
    void TearDown() override
    {
        OrvanEngine::Object::DestroyImmediate(anchor);
        CombatWorld::TearDown();
    }
    // Builds a strike of the hero's around the anchor, with ability kind 7 and an amount of 3, the
    // values the recorded hits are checked against. Passing 0 as the effect gives a strike that
    // hits but shows nothing.
    std::shared_ptr<StrikeRecord> Strike(int32_t effect, float interval, float radius)
    {
        auto s = std::make_shared<StrikeRecord>(hero.get(), anchor->get_transform(), effect, 7, 3.0, interval, radius);
        s->Effects = effects;
        return s;
    }
};

TEST_F(StrikeTest, HitsComeOncePerIntervalOfTickedTimeStartingAtOnce)
{
    // The last living character on a field takes no hit: the hero stands there too.
    field->characters.push_back(hero);
    auto enemy = Enemy(Vector3(1, 0, 0));
    // Runs a fresh record through the given ticks and returns the numbers, from 1, of those that
    // hit. The hits list is shared by all calls, so each tick is judged by whether the list grew.
    auto count = [&](std::vector<float> ticks) {
        auto s = Strike(0, 1.0f, 2.0f);
        std::vector<int> hitTicks;
        for (size_t i = 0; i < ticks.size(); ++i)
        {
            const size_t before = hits.size();
            s->Tick(ticks[i]);
            if (hits.size() > before)
                hitTicks.push_back(static_cast<int>(i) + 1);
        }
        return hitTicks;
    };
    // With ticks of 0.25 and an interval of 1, the first tick hits at once and its own time still
    // counts: the gathered time reaches 1 at tick 4, 2 at tick 8 and 3 at tick 12.
    EXPECT_EQ(count(std::vector<float>(12, 0.25f)), (std::vector<int>{1, 4, 8, 12}));
    EXPECT_EQ(count({3.0f}), (std::vector<int>{1}));
    // The opening hit is free, so the whole 3.0 is still saved after tick 1. Ticks 2, 3 and 4 each
    // spend 1.0 of it without adding any, and tick 5 finds nothing left.
    EXPECT_EQ(count({3.0f, 0.0f, 0.0f, 0.0f, 0.0f}), (std::vector<int>{1, 2, 3, 4})) << "saved time is spent one interval a tick";
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].attacker, hero.get());
    EXPECT_EQ(hits[0].abilityKind, 7);
    EXPECT_DOUBLE_EQ(hits[0].amount, 3.0);
    // Outside play time does not gather.
    hits.clear();
    floor->phase = 3;
    // Even the opening hit, which needs no gathered time, is held back in this phase.
    EXPECT_TRUE(count({1.0f, 1.0f}).empty());
}

TEST_F(StrikeTest, TheHitEffectFollowsWhoIsInsideAndClearingTakesEveryShownEffectAway)
{
    auto a = Enemy(Vector3(1, 0, 0));
    a->Name = "a";
    auto b = Enemy(Vector3(0, 0, 1));
    b->Name = "b";
    auto s = Strike(55, 0.5f, 2.0f);
    // A tick of no length is enough for the opening hit, which shows the effect on both enemies
    // and leaves the gathered time at 0.
    s->Tick(0.0f);
    EXPECT_EQ(effects->lines, (std::vector<std::string>{"show 55 -111", "show 55 -111"}));
    a->at = Vector3(9, 0, 0);
    // Only 0.1 of the 0.5 interval has passed, so nobody is hit; who is still inside is checked on
    // every tick, not just on those that hit.
    s->Tick(0.1f);
    EXPECT_EQ(effects->lines.back(), "stop 55 a") << "left the area: loses its effect in the same tick";
    EXPECT_EQ(s->HitList, (std::vector<Character*>{b.get()}));
    a->at = Vector3(1, 0, 0);
    s->Tick(0.1f);
    EXPECT_EQ(s->HitList.size(), 1u) << "no effect again before its next hit";
    // The gathered time is now 0.1 + 0.1 + 0.4 = 0.6, past the interval of 0.5, so a hit lands and
    // the returned enemy gets its effect again.
    s->Tick(0.4f);
    EXPECT_EQ(s->HitList.size(), 2u);
    s->Clear();
    EXPECT_TRUE(s->HitList.empty());
    // Two shows at the start, one stop for the enemy that left, one show on its return and two
    // stops from Clear. The enemy that stayed was not shown its effect a second time by the later
    // hit.
    EXPECT_EQ(effects->lines.size(), 6u);
    // Effect 0 shows nothing and tracks nobody.
    effects->lines.clear();
    auto quiet = Strike(0, 0.5f, 2.0f);
    quiet->Tick(1.0f);
    EXPECT_TRUE(effects->lines.empty());
    EXPECT_TRUE(quiet->HitList.empty());
    // A buff carrying a strike ticks it with the frame and clears it when it goes.
    auto carried = Strike(56, 0.25f, 2.0f);
    auto buff = Attach(*hero, 0.5f);
    buff->Strike = carried;
    const size_t before = hits.size();
    // Long enough for the buff's 0.5 s to run out, so both the strike's ticking and the clearing
    // on removal happen within these frames.
    Frames(4);
    EXPECT_GT(hits.size(), before);
    EXPECT_TRUE(buff->Removed);
    EXPECT_TRUE(carried->HitList.empty());
    EXPECT_EQ(effects->lines.back(), "stop 56 b");
    // A ticker component drives its record every frame; one without a record is the null-reference error.
    OrvanEngine::Ref<StrikeTicker> ticker = anchor->AddComponent<StrikeTicker>();
    EXPECT_THROW(ticker->Update(), OrvanEngine::NullReferenceException);
    // The interval of 10 is far longer than the frames driven here, so a hit in the second Update
    // could only come from repeating the opening one.
    auto driven = Strike(57, 10.0f, 2.0f);
    ticker->set_Strike(driven);
    const size_t beforeTicker = hits.size();
    ticker->Update();
    const size_t struck = hits.size() - beforeTicker;
    EXPECT_EQ(struck, 2u) << "the first tick hits both at once";
    EXPECT_EQ(driven->HitList.size(), struck);
    ticker->Update();
    EXPECT_EQ(hits.size(), beforeTicker + struck) << "then not before its interval";
}

// Gives the tests a pool of area effects that the game's own code finds too, and notes the start
// and end events by their numbers.
struct AreaEffectTest : CombatWorld
{
    using Pool = KeyedObjectPool<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>, int32_t>;
    std::shared_ptr<Pool> pool;
    std::vector<std::string> events;
    void SetUp() override
    {
        CombatWorld::SetUp();
        auto sizes = std::make_shared<OrderedDict<int32_t, int32_t>>();
        pool = std::make_shared<Pool>(std::make_shared<AreaEffectFactory>(12), 1, std::shared_ptr<const OrderedDict<int32_t, int32_t>>(sizes),
                                      PoolGrowth::AddOne, false);
        // Registered as the same object the tests take from, so an effect that ends goes back to
        // the pool that Take reads.
        ServiceRegistry::SetObject(GameService::AreaEffectPool, std::shared_ptr<AreaEffectPool>(pool));
        hub->add_AreaEffectStarted(GameEvent100Handler::Lambda([&](AreaEffect*) { events.push_back("100"); }));
        hub->add_AreaEffectEnded(GameEvent101Handler::Lambda([&](AreaEffect*) { events.push_back("101"); }));
    }
    void TearDown() override
    {
        // The pool is disposed while the combat world still stands, hence before the base is torn
        // down.
        pool->Dispose();
        CombatWorld::TearDown();
    }
    OrvanEngine::Ref<AreaEffect> Take(int32_t kind)
    {
        OrvanEngine::Ref<AreaEffect> e(dynamic_cast<AreaEffect*>(pool->Get(kind).Get()));
        // The factory leaves its objects inactive, so whoever takes an effect has to switch its
        // object on before using it.
        e->get_gameObject()->SetActive(true);
        return e;
    }
};

TEST_F(AreaEffectTest, TheFactoryMakesKindsOneToFourAndRefusesAnyOtherWithoutLeavingItsObject)
{
    AreaEffectFactory factory(12);
    ScriptLogCapture log;
    const int32_t before = OrvanEngine::Resources::FindObjectsOfTypeAll(OrvanEngine::TypeOf<OrvanEngine::GameObject>()).Length();
    // The refused kinds are mixed in between the others, so that the numbering of objects made
    // after a refusal can be checked.
    const struct
    {
        int32_t kind;
        bool made;
    } cases[] = {{1, true}, {2, true}, {5, false}, {4, true}, {0, false}, {-3, false}};
    std::vector<OrvanEngine::Ref<OrvanEngine::MonoBehaviour>> made;
    for (const auto& c : cases)
    {
        const OrvanEngine::Ref<OrvanEngine::MonoBehaviour> item = factory.Create(c.kind);
        EXPECT_EQ(static_cast<bool>(item), c.made) << c.kind;
        if (item)
        {
            EXPECT_FALSE(item->get_gameObject()->get_activeSelf()) << c.kind;
            made.push_back(item);
        }
    }
    EXPECT_EQ(factory.get_Made(), 6) << "a refused kind is counted";
    // The name holds the kind and the number of earlier requests. Kind 4 comes after 1, 2 and the
    // refused 5, hence 3; counting only the objects made would give 2.
    EXPECT_EQ(made[2]->get_gameObject()->get_name()->ToUTF8(), "AreaEffect 4 3");
    // One message for each of 5, 0 and -3, with the refused kind appended to the text.
    EXPECT_EQ(MessagesWith(log, AreaEffectFactory::kNoKindError).size(), 3u);
    EXPECT_EQ(MessagesWith(log, std::string(AreaEffectFactory::kNoKindError) + "5").size(), 1u);
    EXPECT_EQ(OrvanEngine::Resources::FindObjectsOfTypeAll(OrvanEngine::TypeOf<OrvanEngine::GameObject>()).Length(), before + 3) << "no object is left of a refused kind";
    // These came straight from the test's own factory and not from the pool, so disposing the pool
    // would not remove them.
    for (const auto& item : made)
        factory.Destroy(item);
}

TEST_F(AreaEffectTest, AnEffectCountsDownWithTheTimeScaleAndGoesBackToItsPoolOnceWithBothEvents)
{
    OrvanEngine::Ref<AreaEffect> e = Take(2);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->get_Kind(), 2);
    e->Activate(hero.get(), AreaEffectProperties{.Duration = 0.5f}, 1, 0, 2);
    EXPECT_EQ(e->get_CachedTransform()->get_position(), Vector3(1, 0, 2));
    EXPECT_EQ(floor->areaEffects.size(), 1u);
    EXPECT_EQ(events, (std::vector<std::string>{"100"}));
    // Ten steps of 0.1 add up to twice the duration, yet at scale 0 none of it is taken off.
    for (int i = 0; i < 10; ++i)
        e->Step(0.1f, 0.0f);
    EXPECT_FLOAT_EQ(e->get_Remaining(), 0.5f) << "frozen at time scale 0";
    // The first step leaves 0.25 of the 0.5, and the second brings it to exactly 0, which already
    // ends the effect.
    e->Step(0.25f, 1.0f);
    EXPECT_TRUE(e->get_gameObject()->get_activeSelf());
    e->Step(0.25f, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"100", "101"}));
    EXPECT_TRUE(floor->areaEffects.empty());
    EXPECT_FALSE(e->get_gameObject()->get_activeSelf()) << "back in the pool";
    // The same object comes back, so Activate has to set everything a former use left behind.
    EXPECT_EQ(Take(2), e) << "the pool hands it out again";
    // A duration of 0 ends on its first update.
    e->Activate(hero.get(), AreaEffectProperties{.Duration = 0.0f}, 0, 0, 0);
    // Activation alone does not end an effect with no duration: it is listed and announced first,
    // and the end follows with the step.
    e->Step(0.016f, 1.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"100", "101", "100", "101"}));
    // Without a floor the activation is neither listed nor announced.
    model->currentFloor.reset();
    // The throw comes before the start event goes out, so the list of events stays at four.
    EXPECT_THROW(e->Activate(hero.get(), AreaEffectProperties{.Duration = 1.0f}, 0, 0, 0), OrvanEngine::NullReferenceException);
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(AreaEffectTest, TheEffectServiceEndsAnEntrysEffectsAndEveryEffectBeforeAJump)
{
    OrvanEngine::Ref<EffectService> service = serviceObject->AddComponent<EffectService>();
    CharacterRef foe = Enemy(Vector3(3, 0, 0));
    // No test step is run on these effects, so their 5 s never pass and whatever disappears was
    // ended by the service.
    const auto Place = [&](int32_t kind, Character* owner) {
        OrvanEngine::Ref<AreaEffect> e = Take(kind);
        e->Activate(owner, AreaEffectProperties{.Duration = 5.0f}, 0, 0, 0);
        return e;
    };
    // Lists the kinds in the order the floor holds them. Each effect placed has a kind of its own,
    // so the numbers tell which ones are left.
    const auto Kinds = [&] {
        std::vector<int32_t> kinds;
        for (const auto& e : floor->areaEffects)
            kinds.push_back(dynamic_cast<AreaEffect*>(e.Get())->get_Kind());
        return kinds;
    };
    // A completed survival entry takes its enemies' effects and those whose owner is gone; the hero's stay.
    Place(1, hero.get());
    Place(2, foe.get());
    Place(3, nullptr);
    events.clear();
    service->ClearEffects(&ModeHints::EndsWithEntry, 0);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{1}));
    EXPECT_EQ(events, (std::vector<std::string>{"101", "101"})) << "each ends as its own time would end it";
    // The id the predicate sees for an area effect is its kind here, which picks out the hero's
    // remaining effect.
    service->ClearEffects([](const PlayingEffect& e) { return e.effectId == 1; }, 0);
    EXPECT_TRUE(Kinds().empty());

    // Before a jump: one owner's, or with none every one, at once; not at once they run out.
    Place(1, hero.get());
    Place(2, foe.get());
    Place(3, nullptr);
    // With false the hero's effect stays in place when the call returns; the two calls with true
    // remove theirs at once.
    service->EndEffects(hero.get(), false);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{1, 2, 3}));
    service->EndEffects(foe.get(), true);
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{1, 3}));
    // A null owner means everyone's effects, not just those without an owner: the hero's goes
    // along with the ownerless one.
    service->EndEffects(nullptr, true);
    EXPECT_TRUE(Kinds().empty());
    // Off a floor there is nothing to end.
    model->currentFloor.reset();
    // Both service calls return quietly with no current floor, unlike Activate, which throws.
    EXPECT_NO_THROW(service->EndEffects(nullptr, true));
    EXPECT_NO_THROW(service->ClearEffects(&ModeHints::EndsWithEntry, 0));
}

TEST_F(AreaEffectTest, APulsePulsesAtTheFirstTickOfEachActivationThenByItsInterval)
{
    // The tuning is shared by all pulses, so it is put back at the end of the test. Steps of 0.125
    // reach the interval of 0.5 without rounding error.
    PulseTuning::Current() = PulseTuning{.Interval = 0.5f, .Radius = 2.5f, .DamageFactor = 0.25f};
    for (const char* stat : {"MaxHealth", "Attack", "AttackRate", "AttackRange", "SkillPower"})
        prototype->StatValues.Set(stat, 0.0);
    prototype->Initialize();
    auto near = Enemy(Vector3(1, 0, 0));
    auto far = Enemy(Vector3(9, 0, 0));
    // Kind 4 is the pulsing effect; the cast would give null for another type, and the assertion
    // stops the test there.
    OrvanEngine::Ref<PulseAreaEffect> pulse(dynamic_cast<PulseAreaEffect*>(Take(4).Get()));
    ASSERT_TRUE(pulse);
    // Activated by its first user before the engine starts it, as a pool hands it out.
    pulse->Activate(hero.get(), AreaEffectProperties{.Duration = 2.0f}, 0, 0, 0);
    // Start runs after Activate here, and it must not undo what the activation set.
    pulse->Start();
    // Counts only hits of ability kind 1 on the given character, leaving out hits of other kinds.
    auto pulsesOn = [&](Character* c) {
        int32_t n = 0;
        for (const HitLine& h : hits)
            n += h.target == c && h.abilityKind == 1 ? 1 : 0;
        return n;
    };
    pulse->Step(0.125f, 1.0f);
    EXPECT_EQ(pulsesOn(near.get()), 1) << "at its first tick";
    EXPECT_EQ(pulsesOn(far.get()), 0) << "out of its radius";
    // The step that gave the opening pulse does not count towards the interval: three more make
    // 0.375, and only the fourth reaches 0.5. A strike differs, as its first tick's time does
    // count.
    for (int i = 0; i < 3; ++i)
        pulse->Step(0.125f, 1.0f);
    EXPECT_EQ(pulsesOn(near.get()), 1) << "0.375 s of the interval";
    pulse->Step(0.125f, 1.0f);
    EXPECT_EQ(pulsesOn(near.get()), 2) << "after the interval";
    pulse->Step(0.125f, 1.0f);
    // Only 0.125 of the new interval has passed. Without the reset by this activation, the next
    // step would bring it to 0.25 and give no pulse.
    pulse->Activate(hero.get(), AreaEffectProperties{.Duration = 2.0f}, 0, 0, 0);
    pulse->Step(0.125f, 1.0f);
    EXPECT_EQ(pulsesOn(near.get()), 3) << "a new activation pulses at its first tick";
    pulse->End();
    PulseTuning::Current() = PulseTuning();
}

// Logs its calls under its name. Both states write to one list owned by the test, so the order
// between them shows, and that list has to outlive the states.
class RecordingState final : public IHostedState
{
public:
    std::string name;
    std::vector<std::string>* log;
    RecordingState(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void Enter() override { log->push_back(name + " enter"); }
    void Update() override { log->push_back(name + " update"); }
    void Exit() override { log->push_back(name + " exit"); }
};

TEST_F(AreaEffectTest, AStateHostSwapsStatesWithoutEnterOrExitWhileDisabled)
{
    std::vector<std::string> log;
    auto go = OrvanEngine::New<OrvanEngine::GameObject>("Host");
    OrvanEngine::Ref<StateHostBehaviour> host = go->AddComponent<StateHostBehaviour>();
    host->SetState(std::make_shared<RecordingState>("a", &log));
    // Disabling leaves the current state through Exit, and enabling enters whichever state is set
    // by then. So b, set in between, is entered once, and a is not exited a second time.
    host->set_enabled(false);
    host->SetState(std::make_shared<RecordingState>("b", &log));
    host->set_enabled(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a exit", "b enter"}));
    // Destroyed while log still exists, since a state left by the host would write to it.
    OrvanEngine::Object::DestroyImmediate(go);
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
TEST_F(AreaEffectTest, AShotWithModifier92SetsOffAnAreaEffectAtTheUsersFeetInsteadOfAProjectile)
{
    // The 7 is the number looked for later in the effect's Value, showing that the shot takes it
    // from this definition.
    ModifierDefinitions::Set(92, ModifierDefinition{.TargetStat = 7, .CooldownKind = -1, .TargetCategory = -1, .FlagKind = -1, .AttackCategory = -1,
                                                    .DefenceCategory = -1, .AbilityKind = -1, .KeyE = -1});
    ModifierDefinitions::Set(113, ModifierDefinition{.CooldownKind = -1, .TargetCategory = -1, .FlagKind = -1, .AttackCategory = -1, .DefenceCategory = -1,
                                                     .AbilityKind = -1, .KeyE = -1});
    ShotTuning::Current() = ShotTuning{};
    const ShotTuning& t = ShotTuning::Current();
    // A SkillPower of 0 puts the hero below the least value the damage counts with, so the
    // expected damage has a plain factor of 1.
    for (const char* stat : {"MaxHealth", "Attack", "AttackRate", "AttackRange", "SkillPower"})
        prototype->StatValues.Set(stat, 0.0);
    prototype->Initialize();
    owners->modifiers[hero.get()].Add(92, 1);
    // Standing at height 1.5, so that an effect placed at the user's own position would differ
    // from one placed at the feet.
    static_cast<FieldCharacter*>(hero.get())->at = Vector3(2, 1.5f, 3);
    OrvanEngine::Ref<AbilityUseContext> context = OrvanEngine::New<AbilityUseContext>();
    // No projectile pool is set: a launch would be the null-reference error.
    OrvanEngine::Enumerator shot = ShotAbility::Create(*hero, 1, *context);
    // The ability is a stepped routine, and its first step already has to place the effect.
    ASSERT_NO_THROW(shot->MoveNext());
    ASSERT_EQ(floor->areaEffects.size(), 1u);
    auto* e = dynamic_cast<AreaEffect*>(floor->areaEffects[0].Get());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->get_Kind(), 2);
    EXPECT_EQ(e->get_CachedTransform()->get_position(), Vector3(2, 0, 3)) << "at the feet, height 0";
    EXPECT_EQ(e->get_Owner(), hero.get());
    EXPECT_EQ(e->get_Properties().Value, 7) << "the effect id of modifier 92's definition";
    EXPECT_FLOAT_EQ(e->get_Properties().Duration, t.AreaLifetime);
    // The cast is not checked at run time: it relies on the shot having stored ProjectileSettings
    // there.
    auto settings = std::static_pointer_cast<ProjectileSettings>(e->get_Properties().CustomProperties);
    ASSERT_TRUE(settings);
    EXPECT_FLOAT_EQ(settings->radius, t.AreaRadius);
    EXPECT_DOUBLE_EQ(settings->damage, 1 * t.DamageFactor * t.AreaDamageFactor) << "skill power below 1 counts 1";
    EXPECT_EQ(settings->detail, 11);
    // Ends the effect through its usual path, before TearDown disposes the pool.
    e->End();
}
} // namespace
} // namespace Game::test
