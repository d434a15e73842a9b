// Pooled scene effects, their tracker and the effects manager, on the engine's particle
// module in the headless world: effect prefabs made in code (a root with one system),
// systems advanced by Simulate only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/CoreServices/GameObjectFactory.h"
#include "Game/Presentation/Effects/EffectInstanceFactory.h"
#include "Game/Events/UiEvents.h"
#include "Game/Heroes/CharacterSplashSettings.h"
#include "Game/Presentation/Effects/EffectKind.h"
#include "Game/Presentation/Effects/EffectInstanceTracker.h"
#include "Game/Presentation/Effects/EffectsManager.h"
#include "Game/Presentation/Effects/ParticleEffect.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Tests/ParticleFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::ParticleSystem;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

// Exercises the effect kind tables, the instance tracker with its pools and handle chains, the
// object factory kept for each prefab, and the manager that answers game events with effects.
// EffectsWorld puts an event hub in the service registry before a test creates a manager, so what
// a test raises on the hub reaches it. Tracker tests start from MakeTracker, play through Spawn
// and move time on with Update. Manager tests hand prefabs to the manager's factory, then raise
// events or call its play methods and look at the live instances and the log.
constexpr int32_t kShared = static_cast<int32_t>(EffectKind::Strike);    // served by the shared pool
constexpr int32_t kLocal = static_cast<int32_t>(EffectKind::HeroStrikeA); // by the floor's own

// An ability's moments: as it executes (28), strikes (29) and ends (30); companions have
// their own looks, counts gate the volley and the sweep, unknown kinds play nothing.
TEST(EffectKinds, AnAbilitysMomentsPlayTheirKindsWhereTheTableSays)
{
    using P = EffectsManager::Place;
    struct Case
    {
        int32_t moment, ability;
        bool companion;
        int32_t count, kind;
        P place;
        float scale;
    };
    // The same ability can differ by side in its scale or in its kind. At moment 28 ability 2
    // gives kind 14 to both, at 0.75 for a companion; ability 11 gives a companion 109 and others
    // 117. A count opens some rows: ability 10 at moment 29 gives nothing at 0 and kind 22 at 2.
    // Moment 27 has no effect in this table.
    const Case cases[] = {{28, 1, false, 0, 18, P::At, 1},      {28, 1, true, 0, 0, P::At, 1},       {28, 2, false, 0, 14, P::On, 1},
                          {28, 2, true, 0, 14, P::On, 0.75f},   {28, 4, false, 0, 13, P::OnTarget, 1}, {28, 11, true, 0, 109, P::At, 1},
                          {28, 11, false, 0, 117, P::At, 1},    {28, 13, false, 0, 23, P::Front, 1}, {28, 34, false, 0, 169, P::On, 1},
                          {28, 7, false, 3, 0, P::At, 1},       {29, 1, false, 0, 16, P::At, 1},     {29, 1, true, 0, 99, P::At, 1},
                          {29, 10, false, 0, 0, P::At, 1},      {29, 10, false, 2, 22, P::At, 1},    {29, 26, false, 0, 98, P::BodyFront, 1},
                          {29, 28, false, 0, 99, P::At, 4},     {30, 13, false, 0, 24, P::Front, 1}, {30, 7, false, 0, 0, P::At, 1},
                          {30, 7, false, 1, 20, P::Front, 1},   {30, 6, false, 0, 12, P::At, 1},     {30, 2, false, 5, 0, P::At, 1},
                          {27, 1, false, 0, 0, P::At, 1}};
    for (const Case& c : cases)
    {
        const EffectsManager::MomentEffect e = EffectsManager::MomentEffectOf(c.moment, c.ability, c.companion, c.count);
        const std::string what = "moment " + std::to_string(c.moment) + " kind " + std::to_string(c.ability) + (c.companion ? " companion" : "") + " count " +
                                 std::to_string(c.count);
        EXPECT_EQ(e.kind, c.kind) << what;
        // Kind 0 means that nothing plays, so the place and the scale have no meaning for it.
        if (c.kind == 0)
            continue;
        EXPECT_EQ(e.place, c.place) << what;
        EXPECT_FLOAT_EQ(e.scale, c.scale) << what;
        EXPECT_FALSE(EffectKinds::NameOf(e.kind).empty()) << what << ": a kind with a prefab name";
    }
}

TEST(EffectKinds, StrikesProjectilesAndPoolsFollowTheirTables)
{
    // Picks 0 and 3 give the active hero 135 and 138, and a pick of 9 is held to the last one,
    // 138. For the others the flags decide: 2 for one who is no ally, 140 for an ally, 8 for an
    // ally that is a companion.
    struct Strike
    {
        bool activeHero, ally, companion;
        int32_t pick, kind;
    };
    // The active hero's four kinds by the pick (out of range clamps); everyone else by side.
    for (const Strike& c : std::vector<Strike>{{true, false, false, 0, 135},
                                               {true, false, false, 3, 138},
                                               {true, false, false, 9, 138},
                                               {false, false, false, 2, 2},
                                               {false, true, true, 0, 8},
                                               {false, true, false, 0, 140}})
        EXPECT_EQ(EffectsManager::StrikeKind(c.activeHero, c.ally, c.companion, c.pick), c.kind)
            << "active " << c.activeHero << " ally " << c.ally << " companion " << c.companion << " pick " << c.pick;
    // The launch and the end are looked up apart, so a type may have one without the other: 15
    // launches kind 58 and ends with 0.
    struct Shot
    {
        int32_t type, launch, end;
    };
    // 15 ends with nothing, 21 ends as 14 does; an unknown type plays nothing.
    for (const Shot& c : std::vector<Shot>{{3, 38, 39}, {14, 56, 57}, {15, 58, 0}, {21, 161, 57}, {22, 166, 167}, {0, 0, 0}, {99, 0, 0}})
    {
        EXPECT_EQ(EffectsManager::ProjectileLaunchKind(c.type), c.launch) << "type " << c.type;
        EXPECT_EQ(EffectsManager::ProjectileEndKind(c.type), c.end) << "type " << c.type;
    }
    // A size of 0 means that the kind has no place in the shared pool. That holds for kinds 135
    // and 140, which are real strikes, as well as for 0, which is no kind.
    struct Pool
    {
        int32_t kind, size;
    };
    for (const Pool& c : std::vector<Pool>{{2, 12}, {38, 32}, {77, 3}, {112, 6}, {135, 0}, {140, 0}, {0, 0}})
        EXPECT_EQ(EffectKinds::SharedPoolSize(c.kind), c.size) << "kind " << c.kind;
    // Both times are on the same clock: an expiry of 20 at time 5 gives 20 - 5 - 1 = 14 seconds.
    // An expiry of 5.5 at 5 would come to -0.5, and a negative length means without end, so it is
    // held at 0.01 instead. An expiry of 0, below 0 or not a number gives -1.
    struct Aura
    {
        float expiry, now, seconds;
    };
    // A timed character's aura: to a second before its expiry; none set (or not a number) plays on.
    for (const Aura& c : std::vector<Aura>{{0, 5, -1}, {20, 5, 14}, {5.5f, 5, 0.01f}, {std::nanf(""), 5, -1}, {-3, 5, -1}})
        EXPECT_FLOAT_EQ(EffectsManager::AuraSeconds(c.expiry, c.now), c.seconds) << "expiry " << c.expiry << " at " << c.now;
    // The kind numbers have gaps: 77 has a name and 76 has none, so a number inside the range is
    // not yet a kind.
    EXPECT_EQ(EffectKinds::NameOf(77), "Arrival");
    EXPECT_EQ(EffectKinds::NameOf(76), "") << "no member";
    EXPECT_EQ(EffectKinds::NameOf(0), "") << "none is no effect";
    EXPECT_EQ(ParticleObjectFactory::PrefabPath(2), "Effects/Kinds/Strike");
}

// Objects a test puts in the made list are destroyed by TearDown, also when an ASSERT ends the
// test early. What is not in the list, such as a pool that a test holds, is the test's own to
// dispose of.
struct EffectsWorld : GameWorld
{
    std::vector<Ref<GameObject>> made;
    Ref<GameObject> hubObject;
    Ref<GameEventHub> hub;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureParticleFacingBindings();
        hubObject = OrvanEngine::New<GameObject>("hub");
        hub = hubObject->AddComponent<GameEventHub>();
        // Registered before a test creates its manager, because the manager tests raise their
        // events on this very hub and expect an answer.
        ServiceRegistry::set_Events(hub);
    }
    void TearDown() override
    {
        // The menu side's slot is emptied first, so it does not go on naming a manager that the
        // loop below destroys.
        Ui::ServiceRegistry::SetObject(Ui::UiService::Effects, nullptr);
        for (const Ref<GameObject>& go : made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        // The hub outlasts the objects above, managers among them, so they still find it
        // registered while they are being destroyed.
        ServiceRegistry::set_Events(OrvanEngine::Ref<GameEventHub>());
        hub = nullptr;
        if (hubObject)
            OrvanEngine::Object::DestroyImmediate(hubObject);
        GameWorld::TearDown();
    }
    // An effect prefab as the data has it: a root and one system, not looping, its
    // particles living a second.
    Ref<GameObject> MakePrefab(const char* name)
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>(name);
        const Ref<ParticleSystem> system = go->AddComponent<ParticleSystem>();
        EXPECT_TRUE(system) << "the particle module makes systems";
        if (system)
        {
            system->set_loop(false);
            // Not the plain size of 1, so that a test can tell the prefab's own size from one that
            // was scaled or reset to a fixed value.
            system->set_startSize(0.5f);
        }
        // The prefab itself stays switched off. Copies fresh from a factory are expected to be
        // inactive too, and Spawn switches them on.
        go->SetActive(false);
        made.push_back(go);
        return go;
    }
    // The shared pool is handed over ready made, with two instances of its kind, while the own
    // pool exists only as a size of 1 until CreateOwnPool is called. Both prefabs go into the
    // factory before MakePool, since the pool makes its instances at once.
    std::unique_ptr<EffectInstanceTracker> MakeTracker()
    {
        auto factory = std::make_shared<ParticleObjectFactory>(nullptr);
        factory->SetPrefab(kShared, MakePrefab("Strike"));
        factory->SetPrefab(kLocal, MakePrefab("HeroStrikeA"));
        auto shared = std::make_shared<OrderedDict<int32_t, int32_t>>();
        shared->Set(kShared, 2);
        auto local = std::make_shared<OrderedDict<int32_t, int32_t>>();
        local->Set(kLocal, 1);
        return std::make_unique<EffectInstanceTracker>(factory, std::unordered_set<int32_t>{kShared}, EffectInstanceTracker::MakePool(factory, shared), local);
    }
    // A lifetime below 0 stands for none: such an effect ends with its particles or when it is
    // stopped.
    static EffectSpawnRequest At(float x, float y, float z, float lifetime = -1) { return EffectSpawnRequest::AtPoint(nullptr, false, x, y, z, 1, lifetime); }
    // Runs the particle system on by hand. This is apart from the tracker's Update, which moves
    // lifetimes and fades, so a test that wants both to pass calls both.
    static void Spend(const Ref<ParticleEffect>& effect, float seconds) { effect->get_MainSystem()->Simulate(seconds, true, false); }
};

// Takes the tracker through the whole life of its own pool: absent, made, refused a second time,
// released and made again. The shared instance played at the start stays alive across the release,
// which shows that the two pools are kept apart.
TEST_F(EffectsWorld, AnOwnKindPlaysOnlyWhileTheOwnPoolLivesAndASecondOwnPoolIsRefused)
{
    std::unique_ptr<EffectInstanceTracker> tracker = MakeTracker();
    EXPECT_EQ(tracker->get_SharedPool().CountCreated(kShared), 2) << "the shared kinds are made before they play";
    EXPECT_TRUE(tracker->IsShared(kShared));
    EXPECT_FALSE(tracker->IsShared(kLocal));
    EXPECT_FALSE(tracker->Spawn(kLocal, At(1, 2, 3))) << "no own pool yet";
    EXPECT_EQ(tracker->get_Count(), 0) << "nothing registered for it";
    const Ref<ParticleEffect> strike = tracker->Spawn(kShared, At(1, 2, 3));
    ASSERT_TRUE(strike);
    EXPECT_TRUE(strike->get_gameObject()->get_activeSelf());
    EXPECT_EQ(strike->get_transform()->get_position(), Vector3(1, 2, 3));
    EXPECT_FALSE(tracker->Spawn(static_cast<int32_t>(EffectKind::Arrival), At(1, 2, 3))) << "a kind without a prefab plays nothing";

    // From here the own kind can be played. The pool fills itself to the size given in
    // MakeTracker, and another call while it lives throws rather than replace a pool with
    // instances still out.
    tracker->CreateOwnPool();
    ASSERT_NE(tracker->get_OwnPool(), nullptr);
    EXPECT_EQ(tracker->get_OwnPool()->CountCreated(kLocal), 1) << "the own kinds are made with their pool";
    EXPECT_THROW(tracker->CreateOwnPool(), std::exception);
    const Ref<ParticleEffect> hero = tracker->Spawn(kLocal, At(0, 0, 0));
    ASSERT_TRUE(hero);
    EXPECT_EQ(tracker->get_Count(), 2);

    // The own kinds go with their pool; the shared one plays on.
    tracker->ReleaseOwn();
    // The own instance was still playing. It is switched off and leaves the list along with its
    // pool, so the one instance left is the shared strike.
    EXPECT_EQ(tracker->get_OwnPool(), nullptr);
    EXPECT_FALSE(hero->get_gameObject()->get_activeSelf());
    ASSERT_EQ(tracker->GetInstances().size(), 1u);
    EXPECT_EQ(tracker->GetInstances()[0], strike);
    EXPECT_TRUE(strike->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(tracker->Spawn(kLocal, At(0, 0, 0)));
    // The pool's release dropped the factory's prefabs: the game loads them again from its resources.
    tracker->get_Factory().SetPrefab(kLocal, MakePrefab("HeroStrikeA"));
    tracker->CreateOwnPool();
    EXPECT_TRUE(tracker->Spawn(kLocal, At(0, 0, 0))) << "after ReleaseOwn a new own pool serves again";

    tracker->ReleaseAll();
    EXPECT_EQ(tracker->get_Count(), 0);
    EXPECT_FALSE(strike->get_gameObject()->get_activeSelf()) << "back in its pool";
    EXPECT_EQ(tracker->get_SharedPool().CountFree(kShared), 2);
    // ReleaseAll brings the instances back but leaves the shared pool in being; both of its
    // instances are free by now, and the test disposes of it itself.
    tracker->get_SharedPool().Dispose();
}

// Plays four requests that differ in lifetime and target, reads the chain of handles each one got,
// then lets the instance with the lifetime of 0 run out while a listener watches the moment of its
// return.
TEST_F(EffectsWorld, EachInstanceRunsItsChainTimedFirstAndLeavesTheListBeforeItsPoolHasItAgain)
{
    std::unique_ptr<EffectInstanceTracker> tracker = MakeTracker();
    const Ref<GameObject> body = OrvanEngine::New<GameObject>("Body");
    made.push_back(body);
    // The chains, from the outermost link in: a lifetime of 0 or more counts down; a follow target is followed.
    struct Case
    {
        const char* name;
        float lifetime;
        bool follows;
        std::vector<std::string> links;
    };
    const std::vector<Case> cases{
        {"no lifetime, at a point", -1, false, {"step", "base"}},
        {"a lifetime that is no number", std::nanf(""), false, {"step", "base"}},
        {"a lifetime of 0", 0, false, {"timed", "step", "base"}},
        {"a lifetime, following", 2, true, {"timed", "step", "follow", "base"}},
    };
    for (const Case& c : cases)
    {
        // The pool was filled with two instances, so the third and fourth play also need it to
        // grow; nothing is given back inside this loop.
        const Ref<ParticleEffect> effect =
            tracker->Spawn(kShared, c.follows ? EffectSpawnRequest::AtTransform(body->get_transform(), body->get_transform(), false, 1, c.lifetime, 1) : At(0, 0, 0, c.lifetime));
        ASSERT_TRUE(effect) << c.name;
        std::vector<std::string> links;
        // The newest play's handle is the last in the list. The walk goes from the outermost link
        // inwards, and a link of none of the three tested types is noted as base.
        for (const EffectHandle* h = tracker->GetHandles().back().get(); h; h = h->get_Inner())
            links.push_back(dynamic_cast<const EffectTimedHandle*>(h)    ? "timed"
                            : dynamic_cast<const EffectStepHandle*>(h)   ? "step"
                            : dynamic_cast<const EffectFollowHandle*>(h) ? "follow"
                                                                          : "base");
        EXPECT_EQ(links, c.links) << c.name;
        EXPECT_EQ(tracker->GetHandles().back()->get_Instance(), effect) << c.name;
    }
    std::vector<Ref<ParticleEffect>> following;
    tracker->GetFollowing(following);
    ASSERT_EQ(following.size(), 1u) << "only the last one follows";

    // A lifetime of exactly 0 stops its instance on the first update; the listener hears of each
    // instance while it is out of the list and not yet free in its pool.
    const Ref<ParticleEffect> zero = tracker->GetInstances()[2];
    std::vector<Ref<ParticleEffect>> released;
    // The listener is called in the middle of a release. It may look the instance up in the
    // tracker, where it is already gone, and still read the object, which has not yet been
    // switched off.
    tracker->set_ReleaseListener([&](const Ref<ParticleEffect>& e) {
        released.push_back(e);
        EXPECT_EQ(std::count(tracker->GetInstances().begin(), tracker->GetInstances().end(), e), 0);
        EXPECT_TRUE(e->get_gameObject()->get_activeSelf()) << "not yet given back";
    });
    // The effect with a lifetime of 2 is touched by this update as well, but keeps 1.99 s, so the
    // one with 0 is alone in stopping.
    tracker->Update(0.01f);
    EXPECT_TRUE(zero->get_IsStopping());
    EXPECT_TRUE(zero->IsAlive()) << "fading";
    EXPECT_FALSE(tracker->GetInstances()[0]->get_IsStopping());
    // A full fade length after the stop the instance is released. The following one still has time
    // left and the other two have no lifetime, so 4 - 1 = 3 stay.
    tracker->Update(ParticleEffect::kFadeSeconds);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], zero);
    EXPECT_EQ(tracker->get_Count(), 3);
    tracker->ReleaseAll();
    // ReleaseAll tells the listener as well: one from the faded effect and three from here.
    EXPECT_EQ(released.size(), 4u);
    tracker->get_SharedPool().Dispose();
}

// Follows the instances of two prefabs through one factory: how they are named and placed, what
// they remember of their prefab, how they come back, and what stays after the resources are
// released.
TEST_F(EffectsWorld, EachPrefabGetsOneObjectFactoryThatNamesRecyclesAndOutlivesAReleaseOfItsInstances)
{
    const Ref<GameObject> parentObject = OrvanEngine::New<GameObject>("effects root");
    made.push_back(parentObject);
    const Ref<OrvanEngine::Transform> parent = parentObject->get_transform();
    EffectInstanceFactory factory(parent);
    const Ref<GameObject> strike = MakePrefab("Strike");
    const Ref<GameObject> arrival = MakePrefab("Arrival");
    // Layer and rotation are set before the first copy is made, so that the values read back from
    // the instance below can be told from the defaults.
    strike->set_layer(5);
    strike->get_transform()->set_localRotation(OrvanEngine::Quaternion::Euler(0, 90, 0));
    // Registers what it makes, so that TearDown also removes instances this test does not recycle.
    auto make = [&](const Ref<GameObject>& prefab) {
        const Ref<ParticleEffect> effect = factory.Create(prefab);
        if (effect)
            made.push_back(effect->get_gameObject());
        return effect;
    };

    const Ref<ParticleEffect> a = make(strike);
    ASSERT_TRUE(a);
    const Core::GameObjectFactory* first = factory.FactoryOf(strike);
    ASSERT_NE(first, nullptr);
    const Ref<ParticleEffect> b = make(strike);
    const Ref<ParticleEffect> c = make(arrival);
    EXPECT_EQ(factory.FactoryOf(strike), first) << "a known prefab reuses its factory";
    EXPECT_EQ(factory.get_FactoryCount(), 2u);
    struct Made
    {
        Ref<ParticleEffect> effect;
        const char* name;
    };
    // The number in a name counts within one prefab: the third object made is Arrival-0, not
    // Arrival-2.
    for (const Made& m : std::vector<Made>{{a, "Strike-0"}, {b, "Strike-1"}, {c, "Arrival-0"}})
    {
        ASSERT_TRUE(m.effect);
        EXPECT_EQ(m.effect->get_gameObject()->get_name()->ToUTF8(), m.name);
        EXPECT_FALSE(m.effect->get_gameObject()->get_activeSelf()) << m.name;
        EXPECT_EQ(m.effect->get_transform()->get_parent(), parent) << m.name;
        EXPECT_TRUE(m.effect->get_MainSystem()) << m.name << " is a copy of its prefab, systems and all";
    }
    EXPECT_EQ(a->get_SourcePrefab(), strike->GetInstanceID());
    EXPECT_EQ(c->get_SourcePrefab(), arrival->GetInstanceID());
    EXPECT_EQ(a->get_SourceLayer(), 5);
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared with 1, not its sign.
    EXPECT_NEAR(std::fabs(OrvanEngine::Quaternion::Dot(a->get_SourceRotation(), strike->get_transform()->get_rotation())), 1.0f, 1e-5f);

    // Played elsewhere, then recycled: back under the root at rest, inactive.
    a->get_gameObject()->SetActive(true);
    // Taken out of the root and moved, so that the parent and the zero position checked below must
    // come from Recycle.
    a->get_transform()->SetParent(nullptr);
    a->SetPosition(4, 5, 6);
    factory.Recycle(a);
    EXPECT_FALSE(a->get_gameObject()->get_activeSelf());
    EXPECT_EQ(a->get_transform()->get_parent(), parent);
    EXPECT_EQ(a->get_transform()->get_localPosition(), Vector3(0, 0, 0));

    // After a release the prefab is taken again, not an empty object made.
    factory.ReleaseResources();
    // The release empties the prefab but keeps the object factory with its count. The next Create
    // puts the prefab back and goes on with Strike-2, so names do not repeat, and there are still
    // two factories.
    EXPECT_FALSE(factory.FactoryOf(strike)->Prefab);
    const Ref<ParticleEffect> d = make(strike);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->get_MainSystem());
    EXPECT_EQ(d->get_gameObject()->get_name()->ToUTF8(), "Strike-2");
    EXPECT_EQ(factory.get_FactoryCount(), 2u);

    // What no factory here made, and no prefab at all, are refused.
    EffectInstanceFactory other(nullptr);
    // This factory has made nothing, so an instance from the other one has no entry here. It
    // throws instead of taking in an object that belongs to another factory's bookkeeping.
    EXPECT_THROW(other.Recycle(b), std::exception);
    EXPECT_THROW(other.Destroy(b), std::exception);
    EXPECT_THROW(factory.Create(nullptr), std::exception);
}

// Plays one instance with a changed scale and speed, lets it end, and plays again to see that
// nothing of the first request is left on the instance.
TEST_F(EffectsWorld, AnEndedEffectGoesBackResetAndItsInstanceServesTheNextPlay)
{
    std::unique_ptr<EffectInstanceTracker> tracker = MakeTracker();
    EffectSpawnRequest request = At(0, 0, 0);
    request.params.scale = 2;
    request.params.speedFactor = 3;
    const Ref<ParticleEffect> first = tracker->Spawn(kShared, request);
    ASSERT_TRUE(first);
    const Ref<ParticleSystem> main = first->get_MainSystem();
    // The two parameters land in different places: the scale of 2 on the transform, the factor of
    // 3 on the system's playback speed. The start size stays at the prefab's 0.5.
    EXPECT_FLOAT_EQ(main->get_startSize(), 0.5f) << "the speed factor leaves the particles' size";
    EXPECT_FLOAT_EQ(main->get_playbackSpeed(), 3.0f) << "the speed factor on the system's own speed";
    EXPECT_FLOAT_EQ(first->get_transform()->get_localScale().x, 2.0f);
    // The particles and the tracker are moved on by the same 0.2 s, so the system still has live
    // time left when the tracker asks whether the effect is over.
    Spend(first, 0.2f);
    tracker->Update(0.2f);
    EXPECT_EQ(tracker->get_Count(), 1) << "still playing";
    // Its particles gone.
    main->Stop(true);
    main->Clear(true);
    // With the system stopped and emptied, this update finds nothing alive and gives the instance
    // back. No stop was asked for, so there is no fade to wait for.
    tracker->Update(0.02f);
    EXPECT_EQ(tracker->get_Count(), 0);
    EXPECT_EQ(tracker->get_Released(), 1);
    EXPECT_FALSE(first->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(main->get_startSize(), 0.5f) << "reset restores the start size";
    EXPECT_FLOAT_EQ(main->get_playbackSpeed(), 1.0f) << "reset restores the speed";
    EXPECT_FALSE(main->IsAlive(true));
    // The newest free instance is handed out again, at its own scale.
    const Ref<ParticleEffect> second = tracker->Spawn(kShared, At(0, 0, 0));
    // Two instances are free at this point, and the one returned last is taken. The created count
    // stays at 2, so the play made no new one.
    EXPECT_EQ(second, first);
    EXPECT_FLOAT_EQ(second->get_transform()->get_localScale().x, 1.0f);
    EXPECT_EQ(tracker->get_SharedPool().CountCreated(kShared), 2);
    tracker->ReleaseAll();
    tracker->get_SharedPool().Dispose();
}

// Puts particles of known colour and size into a playing effect, stops it, and reads them back
// after each update to follow the fade in numbers.
TEST_F(EffectsWorld, AFadeWithoutSettingsThinsTheParticlesEachFrameAndEndsAfterAThirdOfASecond)
{
    std::unique_ptr<EffectInstanceTracker> tracker = MakeTracker();
    const Ref<ParticleEffect> effect = tracker->Spawn(kShared, At(0, 0, 0));
    ASSERT_TRUE(effect);
    const Ref<ParticleSystem> main = effect->get_MainSystem();
    // Two live particles, opaque and of size 1.
    const auto records = OrvanEngine::New<OrvanEngine::Array<ParticleSystem::Particle>>(2);
    for (int32_t i = 0; i < 2; ++i)
    {
        ParticleSystem::Particle& p = (*records)[i];
        p = ParticleSystem::Particle{};
        p.m_StartColor = OrvanEngine::Color32(255, 255, 255, 255);
        p.m_StartSize = Vector3(1, 1, 1);
        // A life of 5 s is far longer than the fade, so the particles cannot die of age while they
        // are being read.
        p.m_Lifetime = p.m_StartLifetime = 5;
    }
    main->SetParticles(records, 2);
    effect->Stop();
    // The second stop must change nothing: the fade neither starts over nor takes a second buffer.
    effect->Stop();
    EXPECT_TRUE(effect->IsFading());
    EXPECT_EQ(effect->get_FadeBufferCount(), 1) << "one buffer a system, made at the fade";
    // Room for four, so a count of 2 tells how many particles there are and not how many would
    // fit.
    const auto read = OrvanEngine::New<OrvanEngine::Array<ParticleSystem::Particle>>(4);
    // Each frame the factor 1 - progress applies to what the last frame left.
    struct Step
    {
        uint8_t alpha;
        float size;
    };
    // After 0.1 s the fade is a third through, so the factor is 2/3: alpha 255 becomes 170 and the
    // size 2/3. After 0.2 s the factor is 1/3, applied to what is left: 170 / 3 = 56.67 is cut to
    // 56, and the size becomes 2/9.
    const std::vector<Step> steps{{170, 2.0f / 3.0f}, {56, 2.0f / 9.0f}};
    for (const Step& s : steps)
    {
        tracker->Update(0.1f);
        ASSERT_EQ(main->GetParticles(read), 2);
        EXPECT_EQ((*read)[0].m_StartColor.a, s.alpha);
        EXPECT_NEAR((*read)[1].m_StartSize.x, s.size, 1e-5f);
        EXPECT_EQ(tracker->get_Count(), 1);
    }
    // The three steps add up to 0.31 s, which is past the end of the fade. The same update
    // finishes the fade, drops the buffers and returns the instance.
    tracker->Update(0.11f);
    EXPECT_FALSE(effect->IsFading());
    EXPECT_EQ(tracker->get_Count(), 0) << "a stopped effect goes back once its fade is over";
    EXPECT_EQ(effect->get_FadeBufferCount(), 0) << "the reset drops the buffers";
    tracker->get_SharedPool().Dispose();
}

// Follows one body with two effects. The first is not attached and has a lifetime, the second is
// attached and has none, so each shows one way of following and one way of ending.
TEST_F(EffectsWorld, AFollowingEffectKeepsToItsTargetCountsItsTimeAndEndsWhenTheTargetGoes)
{
    std::unique_ptr<EffectInstanceTracker> tracker = MakeTracker();
    const Ref<GameObject> body = OrvanEngine::New<GameObject>("Body");
    made.push_back(body);
    body->get_transform()->set_position(Vector3(4, 0, 4));
    // The body is given twice, for the place to start at and for the target to follow.
    const Ref<ParticleEffect> effect = tracker->Spawn(kShared, EffectSpawnRequest::AtTransform(body->get_transform(), body->get_transform(), false, 1, 0.25f, 1));
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->get_transform()->get_position(), Vector3(4, 0, 4));
    body->get_transform()->set_position(Vector3(5, 0, 4));
    body->get_transform()->set_rotation(OrvanEngine::Quaternion::Euler(0, 90, 0));
    tracker->Update(0.2f);
    EXPECT_EQ(effect->get_transform()->get_position(), Vector3(5, 0, 4));
    EXPECT_NEAR(std::fabs(OrvanEngine::Quaternion::Dot(effect->get_transform()->get_rotation(), OrvanEngine::Quaternion::get_identity())), 1.0f, 1e-5f)
        << "not attached: it keeps its own rotation";
    EXPECT_NEAR(effect->get_RemainingTime(), 0.05f, 1e-5f);
    EXPECT_FALSE(effect->IsFading());
    // 0.05 s were left after the first 0.2 s, so this step runs the lifetime out. That starts a
    // fade; the instance is not returned yet.
    tracker->Update(0.1f);
    EXPECT_TRUE(effect->IsFading()) << "out of time";

    // Attached, it turns with what it follows; without a lifetime it plays on until that goes.
    const Ref<ParticleEffect> other = tracker->Spawn(kShared, EffectSpawnRequest::AtTransform(body->get_transform(), body->get_transform(), true, 1, -1, 1));
    ASSERT_TRUE(other);
    // -1 is kept as the mark for no end and is not counted down.
    EXPECT_FLOAT_EQ(other->get_RemainingTime(), -1.0f);
    tracker->Update(0.02f);
    EXPECT_NEAR(std::fabs(OrvanEngine::Quaternion::Dot(other->get_transform()->get_rotation(), body->get_transform()->get_rotation())), 1.0f, 1e-5f);
    // A target that is switched off counts as gone, even though its object still exists.
    body->SetActive(false);
    const int32_t before = tracker->get_Released();
    tracker->Update(0.02f);
    EXPECT_TRUE(other->IsFading()) << "stopped on the update after its target went";
    EXPECT_TRUE(other->IsAlive());
    // The first effect began to fade earlier than the second. A step of the full fade length ends
    // both, whatever part of the first one's fade has already passed.
    tracker->Update(ParticleEffect::kFadeSeconds);
    EXPECT_EQ(tracker->get_Released(), before + 2) << "both given back once their fades are over";
    EXPECT_EQ(tracker->get_Count(), 0);
    tracker->get_SharedPool().Dispose();
}

// The speed factor multiplies each system's own playback speed; a factor that is no number or not
// above 0 leaves it, and the engine refuses a speed below 0 or that is no number.
TEST_F(EffectsWorld, TheSpeedFactorRunsTheEffectsTimeFasterAndABadFactorOrSpeedChangesNothing)
{
    std::unique_ptr<EffectInstanceTracker> tracker = MakeTracker();
    // The prefab's own speed is 1, so an expected 1 means that the factor was left out. Infinity
    // is treated like the other unusable factors.
    const struct
    {
        float factor, speed;
    } cases[] = {{3.0f, 3.0f},
                 {0.5f, 0.5f},
                 {0.0f, 1.0f},
                 {-2.0f, 1.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 1.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& c : cases)
    {
        EffectSpawnRequest request = At(0, 0, 0);
        request.params.speedFactor = c.factor;
        const Ref<ParticleEffect> effect = tracker->Spawn(kShared, request);
        ASSERT_TRUE(effect);
        const Ref<ParticleSystem> main = effect->get_MainSystem();
        EXPECT_FLOAT_EQ(main->get_playbackSpeed(), c.speed) << c.factor;
        const float before = main->get_time();
        Spend(effect, 0.2f);
        // A step of 0.2 s moves the system's time by 0.6 s at factor 3 and by 0.1 s at factor 0.5.
        EXPECT_NEAR(main->get_time() - before, 0.2f * c.speed, 1e-4f) << "its time runs at the speed, factor " << c.factor;
        // The setter drops a bad value and keeps the last good one, so the speed to expect is
        // still the one set by the factor.
        for (const float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN()})
        {
            main->set_playbackSpeed(bad);
            EXPECT_FLOAT_EQ(main->get_playbackSpeed(), c.speed) << "refused: " << bad;
        }
        // Ends the effect before the next case, so its instance goes back and is reset. Otherwise
        // the factors would be played on more and more instances, and none would show that a
        // former speed is gone.
        effect->Stop();
        tracker->Update(ParticleEffect::kFadeSeconds + 0.01f);
        tracker->Update(0.01f);
    }
    tracker->ReleaseAll();
    tracker->get_SharedPool().Dispose();
}

// What the menu side's particle pool is made ahead with: the pool table's rows of shared kinds (a floor's
// own kind and a row the builder would refuse left out), each made to its size as the pool is made.
TEST_F(EffectsWorld, TheMenuSidesPoolIsMadeAheadToThePoolTablesSharedSizes)
{
    OrvanEngine::scripttest::TestResourceFile data{"effects-pools.assets"};
    data.AddText(1, "EffectPools", R"({"pools": [{"kind": "Strike", "size": 3}, {"kind": "HeroStrikeA", "size": 2}, {"kind": "Arrival", "size": 0}]})");
    data.AddPath("effects/effectpools", 1);
    ASSERT_TRUE(data.Open("effects-pools"));
    // Of the three rows one is left: HeroStrikeA is a floor's own kind, and the size of 0 makes
    // the Arrival row one to refuse.
    const EffectInstanceTracker::KeySizes sizes = EffectsManager::SharedPoolSizes();
    ASSERT_TRUE(sizes);
    EXPECT_EQ(sizes->size(), 1u);
    EXPECT_EQ(sizes->Get(kShared), 3);
    // The resource file holds the pool table and no prefab, so the prefab is handed to the factory
    // directly, before MakePool makes its three instances.
    auto factory = std::make_shared<ParticleObjectFactory>(nullptr);
    factory->SetPrefab(kShared, MakePrefab("Strike"));
    const std::shared_ptr<EffectInstanceTracker::Pool> pool = EffectInstanceTracker::MakePool(factory, sizes);
    EXPECT_EQ(pool->CountCreated(kShared), 3);
    EXPECT_EQ(pool->CountFree(kShared), 3);
    pool->Dispose();
    data.Close();
}

// The shared kinds come from the menu side's particle pool when it is there, made ahead to their sizes;
// the manager going gives its instances back and leaves the pool's for the next run.
TEST_F(EffectsWorld, TheManagerPlaysItsSharedKindsFromTheMenuSidesParticlePoolAndLeavesItWhenItGoes)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    auto factory = std::make_shared<ParticleObjectFactory>(nullptr);
    factory->SetPrefab(kShared, MakePrefab("Strike"));
    // No sizes are given, so nothing is made ahead: the first play creates the one instance that
    // the counts below see.
    auto pool = std::make_shared<EffectInstanceTracker::Pool>(factory, 1, nullptr, PoolGrowth::AddOne, false);
    // Has to be registered before the manager is created, which is when the manager settles where
    // its shared kinds come from.
    Ui::ServiceRegistry::SetShared(Ui::UiService::ParticlePool, pool);
    const Ref<EffectsManager> manager = EffectsManager::Create(nullptr);
    ASSERT_NE(manager->get_Tracker(), nullptr);
    EXPECT_EQ(&manager->get_Tracker()->get_SharedPool(), pool.get());
    EXPECT_EQ(&manager->get_Tracker()->get_Factory(), factory.get()) << "one factory makes the shared and the floor's kinds";
    EXPECT_EQ(MessagesWith(log, "the shared kinds come from the menu side's particle pool").size(), 1u);
    const Ref<ParticleEffect> played = manager->PlayAt(kShared, 0, nullptr, 0, 0, 0);
    ASSERT_TRUE(played);
    EXPECT_EQ(pool->CountCreated(kShared), 1);
    EXPECT_EQ(pool->CountFree(kShared), 0);
    // Destroying the manager returns its instance but does not dispose of the pool: created stays
    // at 1 and free goes from 0 to 1.
    OrvanEngine::Object::DestroyImmediate(manager->get_gameObject());
    EXPECT_EQ(pool->CountCreated(kShared), 1) << "the pool's instances stay";
    EXPECT_EQ(pool->CountFree(kShared), 1) << "the manager gave its instance back";
    // Taken out of the registry before it is disposed of, so that the second manager finds no pool
    // there and makes its own.
    Ui::ServiceRegistry::SetShared(Ui::UiService::ParticlePool, nullptr);
    pool->Dispose();

    // Without the menu side the manager makes its own.
    const Ref<EffectsManager> alone = EffectsManager::Create(nullptr);
    made.push_back(alone->get_gameObject());
    EXPECT_EQ(MessagesWith(log, "the shared kinds come from the manager's own pool").size(), 1u);
}

// Sets two effects on two characters and a third at a place, then reports one character's defeat.
// What stops is decided by the transform an effect follows, not by its kind, which is the same for
// the three.
TEST_F(EffectsWorld, ADefeatStopsWhatFollowsTheCharacterAndANameThatIsNoKindPlaysNothing)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    const Ref<EffectsManager> manager = EffectsManager::Create(nullptr);
    made.push_back(manager->get_gameObject());
    Ui::ServiceRegistry::SetObject(Ui::UiService::Effects, manager);
    ASSERT_NE(manager->get_Tracker(), nullptr);
    manager->get_Tracker()->get_Factory().SetPrefab(kShared, MakePrefab("Strike"));

    Character victim, other;
    victim.Name = "Rat 1";
    other.Name = "Rat 2";
    for (Character* c : {&victim, &other})
    {
        const Ref<GameObject> body = OrvanEngine::New<GameObject>(c->Name);
        made.push_back(body);
        // The mover ties a character to a transform. The effects below follow that transform, and
        // FindOn gets from the character to its effect by way of it.
        c->Mover = body->AddComponent<CharacterMover>();
    }
    const Ref<ParticleEffect> onVictim = manager->PlayOn(victim.Mover->get_Transform(), kShared, nullptr, 0, -1, 1, 1);
    const Ref<ParticleEffect> onOther = manager->PlayOn(other.Mover->get_Transform(), kShared, nullptr, 0, -1, 1, 1);
    // Played with no target, so there is no transform by which a defeat could find it.
    const Ref<ParticleEffect> placed = manager->PlayAt(kShared, 0, nullptr, 0, 0, 0);
    ASSERT_TRUE(onVictim && onOther && placed);
    EXPECT_EQ(manager->FindOn(&victim, kShared), onVictim);
    EXPECT_FALSE(manager->FindOn(&victim, kLocal));

    hub->RaiseCharacterDied(&victim, nullptr, false, SkillKind{});
    EXPECT_TRUE(onVictim->IsFading());
    EXPECT_FALSE(onOther->IsFading()) << "another character's effect plays on";
    EXPECT_FALSE(placed->IsFading()) << "an effect at a place follows nobody";
    EXPECT_EQ(MessagesWith(log, "1 effects of Rat 1 stopped at its defeat").size(), 1u);

    // PlayNamed goes by the name of the object it is given. No component or prefab link is needed,
    // so an empty object called Strike is enough further down.
    const Ref<GameObject> named = OrvanEngine::New<GameObject>("NoSuchEffect");
    made.push_back(named);
    EXPECT_FALSE(manager->PlayNamed(named, 0, 0, 0, 0, -1, 1));
    EXPECT_EQ(MessagesWith(log, "no effect kind is named \"NoSuchEffect\"").size(), 1u);
    made.push_back(OrvanEngine::New<GameObject>("Strike"));
    EXPECT_TRUE(manager->PlayNamed(made.back(), 0, 0, 0, 0, -1, 1)) << "a member's name plays its kind";
    // The three from the start and the one played by name. The victim's effect still counts while
    // it fades.
    EXPECT_EQ(manager->get_LiveCount(), 4);
}

// A fallen enemy's kill splash is judged by the splash settings and event 31 tells the verdict
// (1 allowed, 0 refused); the hero's fall is not judged; the frame's time runs the cooldown down.
TEST_F(EffectsWorld, AnEnemysKillSplashIsRationedByTheSettingsAndEvent31CarriesTheVerdict)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    const auto ui = std::make_shared<UiEventHub>();
    Ui::ServiceRegistry::set_Events(ui);
    std::vector<std::pair<Character*, int32_t>> heard;
    // The verdicts are kept in the order of the events, each with its character, so that one
    // missing for the hero shows up as well as a wrong one.
    ui->add_CharacterEffectShown(UiEvent031Handler::Lambda([&heard](Character* c, EffectId value) { heard.emplace_back(c, static_cast<int32_t>(value)); }));
    const Ref<CharacterSplashSettings> settings = OrvanEngine::New<CharacterSplashSettings>();
    settings->Entries = OrvanEngine::New<OrvanEngine::List<Ref<CharacterSplashEntry>>>();
    const Ref<CharacterSplashEntry> entry = OrvanEngine::New<CharacterSplashEntry>();
    entry->Kind = static_cast<int32_t>(CharacterKind::Fighter);
    // With a chance of 1 the roll cannot refuse, so for the fighter the cooldown alone decides.
    entry->Chance = 1.0f;
    settings->Entries->Add(entry);
    // The settings are shared by the whole process. They are put in place before the manager is
    // created and taken out again at the end of the test.
    CharacterSplashSettings::Shared() = settings;
    const Ref<EffectsManager> manager = EffectsManager::Create(nullptr);
    made.push_back(manager->get_gameObject());

    Character rat, imp, hero;
    rat.Name = "Rat 1";
    imp.Name = "Imp 1";
    hero.Name = "Hero";
    hero.IsHero = true;
    rat.Prototype = std::make_shared<CharacterPrototype>();
    rat.Prototype->Kind = CharacterKind::Fighter;
    imp.Prototype = std::make_shared<CharacterPrototype>();
    imp.Prototype->Kind = CharacterKind::Caster;
    hub->RaiseCharacterDied(&rat, nullptr, false, SkillKind{});
    hub->RaiseCharacterDied(&rat, nullptr, false, SkillKind{});
    hub->RaiseCharacterDied(&hero, nullptr, false, SkillKind{});
    hub->RaiseCharacterDied(&imp, nullptr, false, SkillKind{});
    // The first fall is allowed and starts the cooldown, which refuses the second. The hero's fall
    // raises no event at all. The caster is heard with 0, since the settings have no entry for its
    // kind.
    EXPECT_EQ(heard, (std::vector<std::pair<Character*, int32_t>>{{&rat, 1}, {&rat, 0}, {&imp, 0}}));
    EXPECT_EQ(MessagesWith(log, "Effects: the kill splash of Rat 1 (kind 2, roll 0, cooldown 0 s left) is allowed").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "Effects: the kill splash of Rat 1 (kind 2, roll ").size(), 2u);
    // The second fall of the rat and the fall of the imp.
    EXPECT_EQ(MessagesWith(log, "s left) is refused").size(), 2u);
    EXPECT_EQ(MessagesWith(log, "Effects: the kill splash of Imp 1 (kind 3, roll ").size(), 1u) << "no entry for casters";

    settings->get_CooldownTimer().Tick(9.0f);
    manager->LateUpdate();
    hub->RaiseCharacterDied(&rat, nullptr, false, SkillKind{});
    EXPECT_EQ(heard.back().second, 0) << "the cooldown has not run out yet";
    // 9 + 1.5 = 10.5 s have now passed since the allowed splash. The refused fall in between did
    // not start the cooldown over, or this one would be refused as well.
    settings->get_CooldownTimer().Tick(1.5f);
    hub->RaiseCharacterDied(&rat, nullptr, false, SkillKind{});
    EXPECT_EQ(heard.back().second, 1) << "10 s after the allowed one";
    // Both of these outlive the test, and the settings would go on judging the falls that later
    // tests report.
    CharacterSplashSettings::Shared() = nullptr;
    Ui::ServiceRegistry::set_Events(nullptr);
}
// A character that lands somewhere gets the effect table's arrival, by id: the instance is
// known by its id from its start until the tracker gives it back, which is logged once, as it
// plays out or after a stop. An id without an entry, or whose kind has no instance, plays nothing.
TEST_F(EffectsWorld, ALandingPlaysTheTablesArrivalByIdAndItsEndIsToldOnceItsInstanceGoesBack)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    const Ref<EffectsManager> manager = EffectsManager::Create(nullptr);
    made.push_back(manager->get_gameObject());
    constexpr int32_t kArrival = static_cast<int32_t>(EffectKind::Arrival);
    manager->get_Tracker()->get_Factory().SetPrefab(kArrival, MakePrefab("Arrival"));
    EffectEntry arrival;
    // The id of a table entry is a number of its own and not the kind: the log below names effect
    // 76, while the kind Arrival is 77.
    arrival.id = EffectsManager::kArrivalEffect;
    arrival.kind = "Arrival";
    // The entries replace the table the manager had, so this id is the one thing it can play by
    // id.
    manager->SetEffectEntries({arrival});
    Character rat;
    rat.Name = "Rat 1";
    rat.IsEnemy = true;
    rat.Prototype = std::make_shared<CharacterPrototype>();
    const Ref<GameObject> body = OrvanEngine::New<GameObject>(rat.Name);
    made.push_back(body);
    rat.Mover = body->AddComponent<CharacterMover>();
    body->get_transform()->set_position(Vector3(1, 0, 2));

    // Nobody calls the manager here. The event makes it look up the arrival entry and play it at
    // the character's body, at (1, 0, 2).
    hub->RaiseCharacterRelocated(&rat);
    ASSERT_EQ(manager->get_LiveCount(), 1);
    const Ref<ParticleEffect> puff = manager->get_Tracker()->GetInstances()[0];
    EXPECT_EQ(puff->get_Kind(), kArrival);
    EXPECT_EQ(puff->get_transform()->get_position(), Vector3(1, 0, 2));
    // The log line has the ground position, x and z, and the name of the instance, which is
    // repeated when the effect ends.
    EXPECT_EQ(MessagesWith(log, "Effects: effect 76 plays Arrival at its target at 1.000, 2.000 as Arrival-0, at frame ").size(), 1u);
    EXPECT_EQ(manager->get_PlayedByIdCount(), 1);
    // The tracker moves on, but the particle system is not simulated, so its particles stay alive
    // and the effect has no reason to end.
    manager->get_Tracker()->Update(0.02f);
    EXPECT_EQ(MessagesWith(log, "Effects: effect 76 ends").size(), 0u) << "still playing";
    // Its particles gone, it is given back and its end told.
    puff->get_MainSystem()->Stop(true);
    puff->get_MainSystem()->Clear(true);
    manager->get_Tracker()->Update(0.02f);
    EXPECT_EQ(manager->get_LiveCount(), 0);
    EXPECT_EQ(MessagesWith(log, "Effects: effect 76 ends as Arrival-0, played out, at frame ").size(), 1u);
    // Counts the effects by id that are still out, not those played so far, so it falls back to 0
    // with the release.
    EXPECT_EQ(manager->get_PlayedByIdCount(), 0);

    // The same instance again, stopped this time: its end is told after the fade, once.
    hub->RaiseCharacterRelocationStarted(&rat);
    // The start of a relocation plays the same arrival entry as its end does.
    ASSERT_EQ(manager->get_LiveCount(), 1);
    EXPECT_EQ(manager->get_Tracker()->GetInstances()[0], puff) << "the pool hands it out again";
    manager->StopEffect(puff);
    // Half a fade is not enough for the release, so no end may be told yet. The two full steps
    // after it pass the end of the fade, and the second of them must not tell it again.
    manager->get_Tracker()->Update(ParticleEffect::kFadeSeconds / 2);
    EXPECT_EQ(MessagesWith(log, ", stopped, at frame ").size(), 0u) << "fading";
    manager->get_Tracker()->Update(ParticleEffect::kFadeSeconds);
    manager->get_Tracker()->Update(ParticleEffect::kFadeSeconds);
    EXPECT_EQ(MessagesWith(log, "Effects: effect 76 ends as Arrival-0, stopped, at frame ").size(), 1u);
    // One for the effect that played out and one for the effect that was stopped.
    EXPECT_EQ(MessagesWith(log, "Effects: effect 76 ends").size(), 2u);

    // An entry whose kind no pool serves (no prefab) is taken, but plays nothing; no entry, nothing either.
    EffectEntry strike;
    strike.id = EffectsManager::kArrivalEffect;
    strike.kind = "GroundMark";
    // The same id now leads to a kind for which the factory has no prefab. The entry is accepted
    // and the failure shows up when it is played, with a message of its own.
    manager->SetEffectEntries({strike});
    EXPECT_FALSE(manager->PlayEffect(CharacterEffectTarget(rat), EffectsManager::kArrivalEffect, -1));
    EXPECT_EQ(MessagesWith(log, "Effects: effect 76 of kind GroundMark has no instance to play").size(), 1u);
    // An empty table gives the other message: now the id itself is unknown. In both cases no
    // instance is left behind and the count by id stays at 0.
    manager->SetEffectEntries({});
    hub->RaiseCharacterRelocated(&rat);
    EXPECT_EQ(MessagesWith(log, "Effects: effect 76 has no entry in the effect table").size(), 1u);
    EXPECT_EQ(manager->get_LiveCount(), 0);
    EXPECT_EQ(manager->get_PlayedByIdCount(), 0);
}
// A body's effects go 1.5 above the feet, 3 above for the taller elites only: an ordinary
// enemy's are not lifted as an elite's; a hero ally's defeat plays there.
TEST_F(EffectsWorld, ABodysEffectsRiseByItsOwnHeightOnlyElitesStandingTaller)
{
    struct Case
    {
        CharacterCategory category;
        bool enemy;
        float height;
    };
    // Being an enemy does not lift an effect by itself: a Beast and a Minion get the same 1.5 as
    // the hero, while Boss, Champion and Elite get 3.
    for (const Case& c : std::vector<Case>{{CharacterCategory::Hero, false, 1.5f},
                                           {CharacterCategory::Beast, true, 1.5f},
                                           {CharacterCategory::Minion, true, 1.5f},
                                           {CharacterCategory::Boss, true, 3.0f},
                                           {CharacterCategory::Champion, true, 3.0f},
                                           {CharacterCategory::Elite, true, 3.0f}})
    {
        Character character;
        character.IsEnemy = c.enemy;
        character.Prototype = std::make_shared<CharacterPrototype>();
        character.Prototype->Category = c.category;
        EXPECT_FLOAT_EQ(EffectsManager::BodyHeight(character), c.height) << "category " << static_cast<int32_t>(c.category);
    }

    const Ref<EffectsManager> manager = EffectsManager::Create(nullptr);
    made.push_back(manager->get_gameObject());
    constexpr int32_t kDefeat = static_cast<int32_t>(EffectKind::HeroDefeat);
    manager->get_Tracker()->get_Factory().SetPrefab(kDefeat, MakePrefab("HeroDefeat"));
    // Loads the floor's effects after the prefab is in the factory. The unload at the end of the
    // test is its counterpart.
    manager->LoadFloorEffects();
    Character hero;
    hero.Name = "Hero 0";
    hero.IsHero = true;
    hero.RoleByte0 = true;
    hero.Prototype = std::make_shared<CharacterPrototype>();
    hero.Prototype->Category = CharacterCategory::Hero;
    const Ref<GameObject> body = OrvanEngine::New<GameObject>(hero.Name);
    made.push_back(body);
    hero.Mover = body->AddComponent<CharacterMover>();
    // The feet are set at 0.5, not 0, so the expected 2.0 shows that the 1.5 is added to the
    // body's own height and is not a height above the floor.
    body->get_transform()->set_position(Vector3(2, 0.5f, -4));
    hub->RaiseCharacterDied(&hero, nullptr, false, SkillKind{});
    ASSERT_EQ(manager->get_LiveCount(), 1);
    const Vector3 at = manager->get_Tracker()->GetInstances()[0]->get_transform()->get_position();
    EXPECT_FLOAT_EQ(at.x, 2);
    EXPECT_FLOAT_EQ(at.y, 2.0f) << "1.5 above the hero's feet";
    EXPECT_FLOAT_EQ(at.z, -4);
    manager->UnloadFloorEffects();
}

// A bundle without the splash settings is looked through once, not at every kill and frame.
TEST_F(EffectsWorld, MissingKillSplashSettingsAreLookedForOnce)
{
    CharacterSplashSettings::ForgetShared();
    // The counter runs on for the whole process, so the test compares differences. The shared
    // settings are forgotten first, because an earlier test may have left a result behind.
    const int32_t before = CharacterSplashSettings::get_Lookups();
    const Ref<EffectsManager> manager = EffectsManager::Create(nullptr);
    made.push_back(manager->get_gameObject());
    Character rat;
    rat.Name = "Rat 1";
    rat.Prototype = std::make_shared<CharacterPrototype>();
    rat.Prototype->Kind = CharacterKind::Fighter;
    // Three frames and three falls ask for the settings. That nothing was found has to be
    // remembered too, or each of them would search again.
    for (int i = 0; i < 3; ++i)
    {
        manager->LateUpdate();
        hub->RaiseCharacterDied(&rat, nullptr, false, SkillKind{});
    }
    EXPECT_FALSE(CharacterSplashSettings::Shared()) << "no settings in this world";
    EXPECT_EQ(CharacterSplashSettings::get_Lookups() - before, 1);
    CharacterSplashSettings::ForgetShared();
    // This call is itself the second lookup: after ForgetShared, the next use searches again.
    EXPECT_FALSE(CharacterSplashSettings::Shared());
    EXPECT_EQ(CharacterSplashSettings::get_Lookups() - before, 2) << "a forgotten copy is looked for again";
}

// A timed follower's aura takes the palette's colour of its bonus of group 14 (the last kind
// of the group it holds) and runs without end when it has no expiry; a follower on the player's
// side wears the mark of that kind, one at most; other kinds of character get neither.
TEST_F(EffectsWorld, AFollowersAuraAndMarkFollowItsBonusOfTheLookGroup)
{
    const Ref<EffectsManager> manager = EffectsManager::Create(nullptr);
    made.push_back(manager->get_gameObject());
    Ui::ServiceRegistry::SetObject(Ui::UiService::Effects, manager);
    ASSERT_NE(manager->get_Tracker(), nullptr);
    using K = EffectKind;
    for (K kind : {K::TimedAura, K::FollowerMarkA, K::FollowerMarkB, K::FollowerMarkC})
        manager->get_Tracker()->get_Factory().SetPrefab(static_cast<int32_t>(kind), MakePrefab(EnumTableOf<EffectKind>().NameOf(static_cast<int32_t>(kind))));
    EffectColorPalette palette;
    palette.AuraA = OrvanEngine::Color(0.25f, 1, 0.5f, 1);
    palette.AuraB = OrvanEngine::Color(1, 0.5f, 0.25f, 1);
    palette.AuraC = OrvanEngine::Color(0.5f, 0.25f, 1, 1);
    manager->set_Palette(palette);
    BonusGroups groups;
    // The order of the list matters, as the last kind in it that a character holds decides the
    // look. Group 2 is there to show that bonuses outside group 14 change nothing.
    groups.groups.push_back(BonusGroup{14, {95, 114, 109, 117}});
    groups.groups.push_back(BonusGroup{2, {81}});
    BonusGroups::Set(groups);

    struct Case
    {
        const char* name;
        CharacterKind kind;
        std::vector<int32_t> bonuses;
        const OrvanEngine::Color* aura;   // none: the prefab's own colour
        K mark;                           // None: no mark
    };
    // White is what the prefab starts with, expected where no palette colour is applied. A case
    // whose aura pointer is null expects no aura at all.
    const OrvanEngine::Color own(1, 1, 1, 1);
    // Kinds 95 and 114 share a colour, but 95 brings no mark. With 117 and 95 both held, 117
    // decides because it stands later in the group's list; the order in which they were granted
    // plays no part.
    const std::vector<Case> cases{
        {"no bonus of the group", CharacterKind::Follower, {}, &own, K::None},
        {"another group's bonus", CharacterKind::Follower, {81}, &own, K::None},
        {"95", CharacterKind::Follower, {95}, &palette.AuraA, K::None},
        {"114", CharacterKind::Follower, {114}, &palette.AuraA, K::FollowerMarkB},
        {"109", CharacterKind::Follower, {109}, &palette.AuraB, K::FollowerMarkC},
        {"117", CharacterKind::Follower, {117}, &palette.AuraC, K::FollowerMarkA},
        {"117 and 95: the last listed", CharacterKind::Follower, {117, 95}, &palette.AuraC, K::FollowerMarkA},
        {"a fighter", CharacterKind::Fighter, {117}, nullptr, K::None},
    };
    // Each character is held by pointer, so its address stays the same as the list grows, and it
    // outlives the loop while the effects played for it go on.
    std::vector<std::unique_ptr<Character>> characters;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto& character = *characters.emplace_back(std::make_unique<Character>());
        character.Name = std::string("Unit ") + std::to_string(characters.size());
        character.IsHero = character.IsCompanion = true;
        auto prototype = std::make_shared<CharacterPrototype>();
        prototype->Kind = c.kind;
        character.Prototype = prototype;
        for (int32_t id : c.bonuses)
            character.GrantedModifiers.Add(id, 1);
        const Ref<GameObject> body = OrvanEngine::New<GameObject>(character.Name);
        made.push_back(body);
        character.Mover = body->AddComponent<CharacterMover>();
        manager->PlayReadyEffects(&character);
        const Ref<ParticleEffect> aura = manager->FindLiveOn(&character, static_cast<int32_t>(K::TimedAura));
        ASSERT_EQ(static_cast<bool>(aura), c.aura != nullptr);
        if (aura)
        {
            // Particles keep 8-bit colours: within a step of 1/255.
            const OrvanEngine::Color got = aura->get_MainSystem()->get_startColor();
            EXPECT_NEAR(got.r, c.aura->r, 1.0f / 255);
            EXPECT_NEAR(got.g, c.aura->g, 1.0f / 255);
            EXPECT_NEAR(got.b, c.aura->b, 1.0f / 255);
            EXPECT_EQ(aura->get_RemainingTime(), -1.0f) << "no expiry: no end";
        }
        // The three marks are looked for one by one, so a second mark next to the right one would
        // fail as well.
        for (K mark : {K::FollowerMarkA, K::FollowerMarkB, K::FollowerMarkC})
            EXPECT_EQ(static_cast<bool>(manager->FindLiveOn(&character, static_cast<int32_t>(mark))), mark == c.mark) << EnumTableOf<EffectKind>().NameOf(static_cast<int32_t>(mark));
        // A refresh once the bonus is gone takes the mark away.
        character.GrantedModifiers.Clear();
        // The aura was chosen at the start, but the marks are judged again here: with the
        // modifiers cleared, none of the three may be live on the character.
        manager->RefreshIndicators(&character);
        for (K mark : {K::FollowerMarkA, K::FollowerMarkB, K::FollowerMarkC})
            EXPECT_FALSE(manager->FindLiveOn(&character, static_cast<int32_t>(mark)));
    }
    // The groups are shared by the whole process, so they are emptied for the tests that follow.
    BonusGroups::Clear();
}

// The flash a view shows: stunned first, then the first status kind's effect, the second's,
// a running hit flash, else none.
TEST(CharacterViewFlash, TheFirstStateThatHoldsIsShown)
{
    using S = CharacterView::FlashState;
    struct Case
    {
        bool stunned;
        int32_t effect;
        bool hit;
        S state;
    };
    // State 2 shows as StatusB and state 3 as StatusC, and both win over a running hit flash. A
    // state of 7 has no flash and falls through to none. Stunned is asked first, so it hides state
    // 3 and the hit together.
    for (const Case& c : std::vector<Case>{{false, 0, false, S::None},
                                           {false, 0, true, S::Hit},
                                           {false, 3, true, S::StatusC},
                                           {false, 2, true, S::StatusB},
                                           {true, 3, true, S::Stunned},
                                           {true, 0, false, S::Stunned},
                                           {false, 7, false, S::None}})
        EXPECT_EQ(CharacterView::PickFlash(c.stunned, c.effect, c.hit), c.state) << "stunned " << c.stunned << " effect " << c.effect << " hit " << c.hit;
}

// A live effect of a status kind on a character flashes its view's materials in the
// palette's status colour for as long as it plays, over a hit flash; stunned, the first
// status colour wins; a hit on a stunned or halted character starts no flash.
TEST_F(EffectsWorld, AStatusEffectOnACharacterFlashesItsViewInThePalettesStatusColourWhileItPlays)
{
    OrvanEngine::scripttest::EnsureRenderingFacingBindings();
    const Ref<EffectsManager> manager = EffectsManager::Create(nullptr);
    made.push_back(manager->get_gameObject());
    Ui::ServiceRegistry::SetObject(Ui::UiService::Effects, manager);
    ASSERT_NE(manager->get_Tracker(), nullptr);
    const int32_t halt = static_cast<int32_t>(EffectKind::HaltMarker), poison = static_cast<int32_t>(EffectKind::Poisoned);
    for (int32_t kind : {halt, poison})
        manager->get_Tracker()->get_Factory().SetPrefab(kind, MakePrefab(EnumTableOf<EffectKind>().NameOf(kind)));
    EffectColorPalette palette;
    palette.StatusA = OrvanEngine::Color(0.5f, 0.75f, 1, 1);
    palette.StatusB = OrvanEngine::Color(1, 0.5f, 0.25f, 1);
    palette.StatusC = OrvanEngine::Color(0.25f, 1, 0.5f, 0.5f);
    manager->set_Palette(palette);
    // The position in this list sets the state: the halt kind comes first and shows as StatusB,
    // the poison kind second and shows as StatusC. StatusA is kept for a stunned character.
    manager->set_StatusKinds(EffectConfig::Kinds{halt, poison});
    manager->LoadFloorEffects();

    Character character;
    character.Name = "Unit 1";
    const Ref<GameObject> body = OrvanEngine::New<GameObject>("Unit 1");
    made.push_back(body);
    character.Mover = body->AddComponent<CharacterMover>();
    character.Mover->set_Character(&character);
    // Differs from the palette colours in each of red, green and blue, so that a blend cannot be
    // taken for the plain material.
    const OrvanEngine::Color own(0.2f, 0.4f, 0.6f, 1);
    const Ref<OrvanEngine::Material> material = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::scripttest::MakeTestShader("Test/Model", 1));
    material->set_color(own);
    const Ref<GameObject> model = OrvanEngine::New<GameObject>("Model");
    made.push_back(model);
    const Ref<OrvanEngine::MeshRenderer> renderer = model->AddComponent<OrvanEngine::MeshRenderer>();
    renderer->set_sharedMaterial(material);
    const Ref<CharacterView> view = model->AddComponent<CharacterView>();
    view->Setup(&character, false);

    // One frame as the scene view manager runs it: the status targets, then the view's step.
    auto frame = [&]() {
        std::vector<std::pair<Ref<OrvanEngine::Transform>, int32_t>> targets;
        manager->CollectStatusTargets(targets);
        int32_t status = 0;
        // The lowest state wins, whatever order the targets come in: halt with 2 beats poison with
        // 3. The test for 0 comes first because 0 stands for nothing found yet, and no state is
        // below it.
        for (const auto& [target, state] : targets)
            if ((status == 0 || state < status) && view->IsFollowedBy(target))
                status = state;
        view->SetStatusEffect(status);
        view->Follow(0.02f);
        return renderer->get_sharedMaterial()->get_color();
    };
    auto expectColour = [](OrvanEngine::Color got, OrvanEngine::Color want, const char* what) {
        EXPECT_NEAR(got.r, want.r, 1e-5f) << what;
        EXPECT_NEAR(got.g, want.g, 1e-5f) << what;
        EXPECT_NEAR(got.b, want.b, 1e-5f) << what;
        EXPECT_NEAR(got.a, want.a, 1e-5f) << what;
    };
    expectColour(frame(), own, "nothing on it: its own material");
    // Compares the material object and not just its colour: with no flash the view must use the
    // very material it was given, not a copy.
    EXPECT_EQ(renderer->get_sharedMaterial().Get(), material.Get());

    const Ref<ParticleEffect> poisoned = manager->PlayOn(character.Mover->get_Transform(), poison, nullptr, 0, -1, 1, 1);
    ASSERT_TRUE(poisoned);
    // Starts a hit flash while the poison is playing. The poison hides it, but its time runs on,
    // which the end of this test depends on.
    view->OnHit(5);
    // Half of the way to the second status colour: its alpha is the flash's strength.
    expectColour(frame(), CharacterView::FlashBlend(own, palette.StatusC, 0.5f), "the second kind over a hit flash");
    EXPECT_EQ(view->get_FlashState(), CharacterView::FlashState::StatusC);

    // An unrelated character's effect of the first kind leaves this view alone.
    const Ref<GameObject> other = OrvanEngine::New<GameObject>("Unit 2");
    made.push_back(other);
    const Ref<ParticleEffect> elsewhere = manager->PlayOn(other->get_transform(), halt, nullptr, 0, -1, 1, 1);
    ASSERT_TRUE(elsewhere);
    expectColour(frame(), CharacterView::FlashBlend(own, palette.StatusC, 0.5f), "another's effect");

    // The first kind on the model itself wins over the second.
    const Ref<ParticleEffect> halted = manager->PlayOn(model->get_transform(), halt, nullptr, 0, -1, 1, 1);
    // This effect follows the model's transform, the poison the body's. The view counts both as
    // its own.
    ASSERT_TRUE(halted);
    // The alpha of this colour is 1, so the blend goes the whole way and the colour can be
    // compared directly.
    expectColour(frame(), palette.StatusB, "the first kind");
    character.IsStunned = true;
    expectColour(frame(), palette.StatusA, "stunned");
    // Ignored: restarted, the hit flash would outlast the three frames below.
    view->OnHit(5);

    character.IsStunned = false;
    manager->StopEffect(halted);
    manager->StopEffect(poisoned);
    // Fading out, they flash no more; the hit flash begun under the poison runs on its own time.
    frame();
    EXPECT_EQ(view->get_FlashState(), CharacterView::FlashState::Hit);
    // The hit under the poison is now five steps of 0.02 s old, 0.1 s, and still shows; after
    // three more, at 0.16 s, it is over. Had the hit on the stunned character started it again, it
    // would be four steps old by then, 0.08 s, and would still show.
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(view->get_FlashState(), CharacterView::FlashState::None) << "the hit while stunned started no flash";
    EXPECT_EQ(renderer->get_sharedMaterial().Get(), material.Get()) << "its own material back";
    view->OnHit(5);
    frame();
    EXPECT_EQ(view->get_FlashState(), CharacterView::FlashState::Hit) << "a plain hit flashes again";
    // The character is a local of this test and is gone before TearDown destroys the view's
    // object, so the view has to let go of it here.
    view->Unbind();
}

// A floor's environment preset names its ambient effect by kind; a name that is no kind, or
// text that does not read, plays none.
TEST_F(EffectsWorld, AFloorPresetNamesItsAmbientEffectByKind)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    struct Case
    {
        const char* text;
        int32_t kind;
    };
    // A missing name, an empty one, None, an unknown one and text that is not JSON come to the
    // same 0, so a caller has one value to test for. None is a member of the kinds, yet it counts
    // as no effect.
    for (const Case& c : std::vector<Case>{{R"({"LightIntensity": 1.1, "AmbientEffect": "FloorMotes"})", static_cast<int32_t>(EffectKind::FloorMotes)},
                                           {R"({"LightIntensity": 1.1})", 0},
                                           {R"({"AmbientEffect": ""})", 0},
                                           {R"({"AmbientEffect": "Drizzle"})", 0},
                                           {R"({"AmbientEffect": "None"})", 0},
                                           {"not json", 0}})
        EXPECT_EQ(EffectsManager::AmbientKindOfPreset(c.text), c.kind) << c.text;
    // The log may hold other messages as well, such as one for the text that does not read, so the
    // one wanted is searched for.
    bool named = false;
    for (const std::string& m : log.Messages())
        named = named || m.find("the preset's ambient effect Drizzle is no effect kind") != std::string::npos;
    EXPECT_TRUE(named) << "the refused name is logged";
}

// A refused table configures no group; an unknown group has no entries.
TEST_F(EffectsWorld, ARefusedBonusGroupTableConfiguresNothingAndTheEntriesKeepTheirOrder)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    BonusGroups table;
    table.groups.push_back(BonusGroup{14, {95, 114, 109, 117}});
    BonusGroups::Set(table);
    // The order has to survive as given, since the last kind listed decides a follower's look.
    EXPECT_EQ(BonusGroups::Entries(14), (std::vector<int32_t>{95, 114, 109, 117}));
    EXPECT_TRUE(BonusGroups::Entries(2).empty());
    // The second group with number 14 is the fault that the reason names, by its index counted
    // from 0.
    table.groups.push_back(BonusGroup{14, {1}});
    EXPECT_EQ(BonusGroups::Refusal(table), "groups[1].group: 14 is listed twice");
    // The refusal takes the whole table: the first group, fine in itself, is not kept, and neither
    // is the table that was set before.
    BonusGroups::Set(table);
    EXPECT_TRUE(BonusGroups::Entries(14).empty());
    EXPECT_EQ(MessagesWith(log, "the bonus groups are refused: groups[1].group: 14 is listed twice").size(), 1u);
    EffectColorPalette palette;
    // The other values of the palette are untouched, so the reason must name this one. A value
    // that is no number fails the range from 0 to 1.
    palette.AuraB.g = std::nanf("");
    EXPECT_EQ(EffectColorPalette::Refusal(palette), "auraB.g: a number from 0 to 1 is expected");
    BonusGroups::Clear();
}

// An action's start plays the rows of its kind: on the user for the amount (or the kind's own
// length), or at its place; rows skip companions or amounts of 0 or less where they say so.
TEST_F(EffectsWorld, AnActionsStartPlaysTheRowsOfItsKindAsEachRowSays)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    // Writes a play down as name, way, kind and length. to_string prints six decimals, so 4
    // seconds read as 4.000000 and the kind's own length as -1.000000.
    struct Recorder final : IActionEffectPlayer
    {
        std::vector<std::string> played;
        void PlayActionRowOn(Character& c, int32_t kind, float d) override { played.push_back(c.Name + " on " + std::to_string(kind) + " " + std::to_string(d)); }
        void PlayActionRowAt(Character& c, int32_t kind, float d) override { played.push_back(c.Name + " at " + std::to_string(kind) + " " + std::to_string(d)); }
    } recorder;
    ActionEffectTable table;
    // What the cases below show of the two Totem rows: CastGlow plays on the user for the amount
    // and is left out when that is not above 0, while GroundMark plays at the place for its own
    // length and is left out for a companion.
    table.SetRows({{"Totem", "CastGlow", true, false, false, true},
                   {"Totem", "GroundMark", false, true, true, false},
                   {"Whirl", "SpinAura", true, false, false, false},
                   {"Fireball", "CastGlow"},
                   {"Totem", "Sparkle"}});
    // Of the five rows the last two are refused, one for its action and one for its kind. The
    // numbers in the log count the rows from 0 as they were given.
    EXPECT_EQ(table.get_Count(), 3u) << "two rows refused";
    EXPECT_EQ(MessagesWith(log, "action effect row 3 skipped: action: Fireball is no action kind").size(), 1u);
    EXPECT_EQ(MessagesWith(log, "action effect row 4 skipped: kind: Sparkle is no effect kind").size(), 1u);
    Character caller, wisp;
    caller.Name = "Unit 5";
    wisp.Name = "Hero 1";
    wisp.IsCompanion = true;
    const int32_t totem = static_cast<int32_t>(SkillKind::Totem);
    struct Case
    {
        Character* who;
        int32_t action;
        float amount;
        std::vector<std::string> played;
    };
    // An amount that is not a number is treated like 0: the row that needs one is skipped and the
    // other still plays. Whirl has no such condition, so with 0 it plays for its own length.
    const std::vector<Case> cases{
        {&caller, totem, 4, {"Unit 5 on 171 4.000000", "Unit 5 at 12 -1.000000"}},
        {&caller, totem, 0, {"Unit 5 at 12 -1.000000"}},
        {&caller, totem, std::nanf(""), {"Unit 5 at 12 -1.000000"}},
        {&wisp, totem, 4, {"Hero 1 on 171 4.000000"}},
        {&caller, static_cast<int32_t>(SkillKind::Whirl), 0, {"Unit 5 on 14 -1.000000"}},
        {&caller, static_cast<int32_t>(SkillKind::Cleave), 4, {}},
    };
    for (const Case& c : cases)
    {
        recorder.played.clear();
        // Play returns how many rows it played, so an action with no rows gives 0 and calls the
        // player not once.
        EXPECT_EQ(table.Play(recorder, *c.who, c.action, c.amount), static_cast<int32_t>(c.played.size()));
        EXPECT_EQ(recorder.played, c.played) << c.who->Name << " action " << c.action << " amount " << c.amount;
    }

    // Event 27 reaches the manager: the row's kind plays on the user's body for the cast time.
    const Ref<EffectsManager> manager = EffectsManager::Create(nullptr);
    made.push_back(manager->get_gameObject());
    Ui::ServiceRegistry::SetObject(Ui::UiService::Effects, manager);
    const int32_t glow = static_cast<int32_t>(EffectKind::CastGlow);
    manager->get_Tracker()->get_Factory().SetPrefab(glow, MakePrefab("CastGlow"));
    manager->get_Tracker()->CreateOwnPool();   // the floor's own pool serves the kind
    manager->get_ActionEffects().SetRows({{"Totem", "CastGlow", true, false, false, true}});
    caller.Prototype = std::make_shared<CharacterPrototype>();
    const Ref<GameObject> body = OrvanEngine::New<GameObject>(caller.Name);
    made.push_back(body);
    caller.Mover = body->AddComponent<CharacterMover>();
    // The amount of 4 travels from the event through the row to the instance, where it is read
    // back as the remaining time.
    hub->RaiseStatusEffectStarted(&caller, SkillKind::Totem, 4.0f, nullptr);
    const Ref<ParticleEffect> played = manager->FindLiveOn(&caller, glow);
    ASSERT_TRUE(played);
    EXPECT_FLOAT_EQ(played->get_RemainingTime(), 4.0f);
    EXPECT_EQ(MessagesWith(log, "Effects: action start of Unit 5 plays CastGlow on it for 4.000 s").size(), 1u);
    hub->RaiseStatusEffectStarted(&caller, SkillKind::Cleave, 4.0f, nullptr);
    EXPECT_EQ(manager->get_LiveCount(), 1) << "no row for the cleave";
    // The effect still has its 4 s to run and follows the caller's body, so it is given back
    // before the test leaves.
    manager->get_Tracker()->ReleaseAll();
}
} // namespace
} // namespace Game::test
