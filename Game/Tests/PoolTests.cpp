// The object pool and the keyed object pool: first batches, growth modes,
// prewarm, release rules, and the warnings of clearing and disposing.
#include <gtest/gtest.h>

#include "Game/Generic/ComponentPoolFactory.h"
#include "Game/Generic/KeyedObjectPool.h"
#include "Game/Generic/ObjectPool.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestTypes.h"

namespace Game::test
{
namespace
{
// Drives the plain and the keyed pool through counting factories, so a check can read what a pool
// asked its factory to do: create, recycle, destroy or release resources. The factories number
// what they make from 1 in a Counts block owned by the test, so an id gives the order of creation
// and shows which object a Get handed out. They hold that block by raw pointer, so each test
// declares it before the pool. The component tests at the end put live game objects behind the
// same pool, where an object can also die outside the pool's control.
struct Thing : IPooledItem
{
    int id = 0;
    // Counts the object's own hook apart from the factory's recycled count; a release that really
    // recycles raises both by one.
    int recycledHooks = 0;
    void OnRecycled() override { ++recycledHooks; }
};
using ThingRef = std::shared_ptr<Thing>;

struct Counts
{
    int created = 0, recycled = 0, destroyed = 0, released = 0;
    // Ids in the order Destroy was called; the keyed factory below keeps just the count.
    std::vector<int> destroyOrder;
};

struct ThingFactory : IPoolFactory<ThingRef>
{
    Counts* c;
    // Makes Create return null before the counter moves, so a failed creation leaves no trace in
    // the counts.
    bool makeNothing = false;
    explicit ThingFactory(Counts* counts) : c(counts) {}
    ThingRef Create() override
    {
        if (makeNothing)
            return nullptr;
        auto t = std::make_shared<Thing>();
        // Incremented before it is read, so the newest object's id equals the created count: a
        // first batch of four gets 1, 2, 3, 4.
        t->id = ++c->created;
        return t;
    }
    void ReleaseResources() override { ++c->released; }
    void Recycle(const ThingRef&) override { ++c->recycled; }
    void Destroy(const ThingRef& t) override
    {
        ++c->destroyed;
        c->destroyOrder.push_back(t->id);
    }
};

struct KeyedThingFactory : IKeyedObjectFactory<ThingRef, Color>
{
    Counts* c;
    // One entry per Create call, repeats included, so the list shows both the order of the keys
    // and the batch size of each.
    std::vector<Color> keys;
    explicit KeyedThingFactory(Counts* counts) : c(counts) {}
    ThingRef Create(const Color& key) override
    {
        keys.push_back(key);
        auto t = std::make_shared<Thing>();
        t->id = ++c->created;
        return t;
    }
    void ReleaseResources() override { ++c->released; }
    void Recycle(const ThingRef&) override { ++c->recycled; }
    void Destroy(const ThingRef&) override { ++c->destroyed; }
};

class Pools : public GameWorld
{
};

TEST_F(Pools, AnObjectPoolFillsOnFirstGetAndGrowsByItsMode)
{
    Counts c;
    ObjectPool<ThingRef> pool(std::make_shared<ThingFactory>(&c), 4, PoolGrowth::AddOne, false);
    EXPECT_EQ(c.created, 0) << "nothing before the first Get";
    ThingRef first = pool.Get();
    EXPECT_EQ(c.created, 4);
    EXPECT_EQ(first->id, 4) << "the last made is handed out first";
    // These results are dropped without a Release, so the pool still counts them as out. That
    // empties the first batch, and the next Get has to grow.
    for (int i = 0; i < 3; ++i)
        pool.Get();
    pool.Get();
    EXPECT_EQ(c.created, 5) << "growth 1: one more";

    Counts d;
    // The fifth Get finds all four out and adds 2 x 4 = 8, which makes 12 in all.
    ObjectPool<ThingRef> twice(std::make_shared<ThingFactory>(&d), 4, PoolGrowth::AddTwiceCount, false);
    for (int i = 0; i < 5; ++i)
        twice.Get();
    EXPECT_EQ(d.created, 12) << "growth 0: twice the four made";

    Counts e;
    // A growth value of 7 matches neither mode used above: the prewarmed object can be taken, but
    // the next Get throws because the pool has no way to grow.
    ObjectPool<ThingRef> none(std::make_shared<ThingFactory>(&e), 1, static_cast<PoolGrowth>(7), true);
    EXPECT_EQ(e.created, 1) << "prewarm made the first batch";
    EXPECT_TRUE(none.get_Prewarmed());
    none.Get();
    EXPECT_THROW(none.Get(), OrvanEngine::InvalidOperationException);
    // A default-built pool has neither size nor factory, and the missing size is reported first.
    // Once a size is set, the missing factory is what fails.
    ObjectPool<ThingRef> unset;
    EXPECT_THROW(unset.Get(), OrvanEngine::InvalidOperationException);
    unset.set_InitialSize(3);
    EXPECT_THROW(unset.Get(), OrvanEngine::NullReferenceException) << "a size without a factory";
    EXPECT_THROW(unset.Prewarm(), OrvanEngine::NullReferenceException);
}

TEST_F(Pools, ObjectPoolReleaseRules)
{
    Counts c;
    ObjectPool<ThingRef> pool(std::make_shared<ThingFactory>(&c), 2, PoolGrowth::AddOne, false);
    ThingRef a = pool.Get(), b = pool.Get();
    pool.Release(a);
    // Recycling twice would put one object in the free list twice and hand it to two callers.
    pool.Release(a);
    EXPECT_EQ(c.recycled, 1) << "a second release of a free object does nothing";
    EXPECT_EQ(a->recycledHooks, 1);
    pool.Release(b);
    // From here b is out again and a is free; the free and recycled counts below start from that
    // state.
    EXPECT_EQ(pool.Get(), b) << "released last, handed out first";
    EXPECT_THROW(pool.Release(nullptr), OrvanEngine::ArgumentNullException);

    Counts oc;
    ObjectPool<ThingRef> other(std::make_shared<ThingFactory>(&oc), 1, PoolGrowth::AddOne, false);
    ThingRef foreign = other.Get();
    {
        ScriptLogCapture log;
        // An object of another pool is logged rather than thrown, unlike null above, and neither
        // pool's free count changes: the other still has its object out, this one still has just a
        // free.
        pool.Release(foreign);
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Records()[0].type, OrvanEngine::LogType::Error);
    }
    EXPECT_EQ(other.CountFree(), 0);
    EXPECT_EQ(pool.CountFree(), 1);

    // ReleaseAll recycles only what is out.
    pool.ReleaseAll();
    EXPECT_EQ(pool.CountFree(), 2);
    // Two releases came before, a and b. Only b is out at this point, so ReleaseAll adds one: 2 +
    // 1 = 3.
    EXPECT_EQ(c.recycled, 3);

    ThingRef x = pool.Get(), y = pool.Get();
    ScriptLogCapture log;
    // Both objects are out, yet clearing gives a single warning for the pool, and it destroys them
    // although the test still holds references.
    pool.Clear();
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Records()[0].type, OrvanEngine::LogType::Warning);
    EXPECT_EQ(c.destroyOrder, (std::vector<int>{1, 2})) << "every object, in creation order";
    EXPECT_EQ(c.released, 1);
    pool.Get();
    // The cleared pool acts as it did before its first Get: the two destroyed objects plus a new
    // batch of two give 4.
    EXPECT_EQ(c.created, 4) << "refilled with the initial size";
}

TEST_F(Pools, ObjectPoolConstructionAndFactoryErrors)
{
    Counts c;
    EXPECT_THROW(ObjectPool<ThingRef>(nullptr, 1, PoolGrowth::AddOne, false), OrvanEngine::ArgumentNullException);
    EXPECT_THROW(ObjectPool<ThingRef>(std::make_shared<ThingFactory>(&c), 0, PoolGrowth::AddOne, false), OrvanEngine::ArgumentException);
    auto f = std::make_shared<ThingFactory>(&c);
    f->makeNothing = true;
    // Without prewarm the constructor never calls the factory, so the null object comes to light
    // at the first Get.
    ObjectPool<ThingRef> pool(f, 2, PoolGrowth::AddOne, false);
    EXPECT_THROW(pool.Get(), OrvanEngine::NullReferenceException);
}

TEST_F(Pools, AKeyedPoolPrewarmsItsKeysAndGrowsPerKey)
{
    Counts c;
    auto sizes = std::make_shared<OrderedDict<Color, int32_t>>();
    sizes->Add(Color::Blue, 2);
    sizes->Add(Color::Red, 2);
    auto f = std::make_shared<KeyedThingFactory>(&c);
    // The sizes give Blue and Red two each, so prewarm makes 4. The initial size of 1 is for keys
    // the sizes don't list.
    KeyedObjectPool<ThingRef, Color> pool(f, 1, sizes, PoolGrowth::AddOne, true);
    EXPECT_EQ(c.created, 4);
    EXPECT_EQ(f->keys, (std::vector<Color>{Color::Blue, Color::Blue, Color::Red, Color::Red})) << "in the sizes' order";
    EXPECT_EQ(pool.CountFree(Color::Blue), 2);

    ThingRef g1 = pool.Get(Color::Green); // not in the sizes: the initial size
    EXPECT_EQ(pool.CountCreated(Color::Green), 1);
    ThingRef g2 = pool.Get(Color::Green);
    EXPECT_EQ(pool.CountCreated(Color::Green), 2) << "growth 1 when all are out";
    EXPECT_NE(g1, g2);

    Counts d;
    KeyedObjectPool<ThingRef, Color> twice(std::make_shared<KeyedThingFactory>(&d), 3, nullptr, PoolGrowth::AddTwiceCount, true);
    EXPECT_EQ(d.created, 0) << "prewarm without sizes makes nothing";
    for (int i = 0; i < 3; ++i)
        twice.Get(Color::Red);
    // The fourth Get finds the first batch of 3 out and adds 2 x 3 = 6, with ids 4 to 9.
    ThingRef sixth = twice.Get(Color::Red);
    EXPECT_EQ(d.created, 9);
    EXPECT_EQ(sixth->id, 9) << "the newest of the new batch";

    Counts e;
    // The first batch doesn't depend on the growth mode, so one Get works even with this value;
    // the second needs growth and throws.
    KeyedObjectPool<ThingRef, Color> stuck(std::make_shared<KeyedThingFactory>(&e), 1, nullptr, static_cast<PoolGrowth>(5), false);
    stuck.Get(Color::Red);
    EXPECT_THROW(stuck.Get(Color::Red), OrvanEngine::InvalidOperationException);
}

TEST_F(Pools, KeyedPoolReleaseAndDispose)
{
    Counts c;
    auto f = std::make_shared<KeyedThingFactory>(&c);
    KeyedObjectPool<ThingRef, Color> pool(f, 2, nullptr, PoolGrowth::AddOne, false);
    ThingRef r1 = pool.Get(Color::Red), r2 = pool.Get(Color::Red);
    // Each key gets its own batch of two, so four objects exist now: both Red ones are out, and
    // one of the two Blue.
    ThingRef b1 = pool.Get(Color::Blue);
    pool.Release(r1, Color::Red);
    pool.Release(r1, Color::Red);
    EXPECT_EQ(c.recycled, 1);
    {
        ScriptLogCapture log;
        pool.Release(r2, Color::Blue);
        EXPECT_EQ(log.Count(), 1u) << "another key's item: logged, not recycled";
        EXPECT_EQ(log.Records()[0].type, OrvanEngine::LogType::Error);
    }
    EXPECT_EQ(c.recycled, 1);
    // Blue has a batch, so the wrong key was only logged above. Green has never been asked for,
    // and releasing under such a key throws.
    EXPECT_THROW(pool.Release(r2, Color::Green), OrvanEngine::ArgumentException);
    EXPECT_THROW(pool.Release(nullptr, Color::Red), OrvanEngine::ArgumentNullException);
    // Raises the created count to 5 without the pool knowing of it, which is why Dispose below
    // destroys 4.
    ThingRef direct = f->Create(Color::Red);
    {
        ScriptLogCapture log;
        pool.Release(direct, Color::Red);
        EXPECT_EQ(log.Count(), 1u) << "made through the factory getter: not listed";
    }
    pool.ReleaseAll();
    // r1 accounts for the first recycle; r2 is still out because both of its failed releases left
    // it untouched.
    EXPECT_EQ(c.recycled, 3) << "r2 and b1, the out ones";
    EXPECT_EQ(b1->recycledHooks, 1);

    // Puts one Red item out again while Blue has none out, so the single warning must name Red.
    pool.Get(Color::Red);
    ScriptLogCapture log;
    pool.Dispose();
    EXPECT_EQ(log.Count(), 1u) << "one warning for the key with an item out";
    EXPECT_NE(log.Messages()[0].find("Red"), std::string::npos);
    EXPECT_EQ(c.destroyed, 4);
    EXPECT_EQ(c.released, 1);
    EXPECT_EQ(pool.CountCreated(Color::Red), 0);
    pool.Get(Color::Red);
    EXPECT_EQ(pool.CountCreated(Color::Red), 2) << "the first batch anew";
}

TEST_F(Pools, KeyedPoolConstructionErrors)
{
    Counts c;
    using Pool = KeyedObjectPool<ThingRef, Color>;
    EXPECT_THROW(Pool(nullptr, 1, nullptr, PoolGrowth::AddOne, false), OrvanEngine::ArgumentNullException);
    EXPECT_THROW(Pool(std::make_shared<KeyedThingFactory>(&c), 0, nullptr, PoolGrowth::AddOne, false), OrvanEngine::ArgumentException);
    auto sizes = std::make_shared<OrderedDict<Color, int32_t>>();
    sizes->Add(Color::Red, 1);
    // The bad size stands after a good one. If sizes were checked while prewarming, Red would
    // already have been made by the time Blue failed.
    sizes->Add(Color::Blue, 0);
    try
    {
        Pool(std::make_shared<KeyedThingFactory>(&c), 1, sizes, PoolGrowth::AddOne, true);
        // Reached only if the constructor doesn't throw. The try block stands in place of
        // EXPECT_THROW because the message has to be read too.
        ADD_FAILURE();
    }
    catch (const OrvanEngine::ArgumentException& e)
    {
        EXPECT_NE(ErrorMessage(e).find("Blue"), std::string::npos) << "names the key";
    }
    EXPECT_EQ(c.created, 0) << "checked before anything is made";
}

struct PrefabObjects : IGameObjectFactory
{
    int made = 0, recycled = 0, destroyed = 0, dropped = 0;
    OrvanEngine::Ref<OrvanEngine::GameObject> Create() override
    {
        ++made;
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Pooled");
        // The pool hands out this component, not the object, so each copy must carry one.
        go->AddComponent<Listener>();
        return go;
    }
    void Recycle(const OrvanEngine::Ref<OrvanEngine::GameObject>& go) override
    {
        ++recycled;
        go->SetActive(false);
    }
    void Destroy(const OrvanEngine::Ref<OrvanEngine::GameObject>& go) override
    {
        ++destroyed;
        OrvanEngine::Object::DestroyImmediate(go);
    }
    void ReleasePrefab() override { ++dropped; }
};

TEST_F(Pools, ComponentPoolsHandOutInactiveComponentsOfPrefabCopies)
{
    auto objects = std::make_shared<PrefabObjects>();
    ObjectPool<OrvanEngine::Ref<Listener>> pool(std::make_shared<ComponentPoolFactory<Listener>>(objects), 2, PoolGrowth::AddOne, true);
    EXPECT_EQ(objects->made, 2);
    OrvanEngine::Ref<Listener> l = pool.Get();
    ASSERT_TRUE(l);
    // The object is inactive before Recycle has run even once: the recycled count reaches 1 only
    // with the release below.
    EXPECT_FALSE(l->get_gameObject()->get_activeSelf());
    pool.Release(l);
    EXPECT_EQ(objects->recycled, 1);
    pool.Clear();
    EXPECT_EQ(objects->destroyed, 2);
    EXPECT_EQ(objects->dropped, 1);
    EXPECT_FALSE(l) << "destroyed with its object";
}

// A pool can outlive what its waiting objects were parented under (the HUD's icon pool
// across a restart): an object destroyed while it waited is never handed out again.
TEST_F(Pools, AnObjectDestroyedWhileItWaitedLeavesThePoolInsteadOfBeingHandedOut)
{
    auto objects = std::make_shared<PrefabObjects>();
    ObjectPool<OrvanEngine::Ref<Listener>> pool(std::make_shared<ComponentPoolFactory<Listener>>(objects), 3, PoolGrowth::AddOne, true);
    OrvanEngine::Ref<Listener> a = pool.Get(), b = pool.Get(), c = pool.Get();
    pool.Release(a);
    pool.Release(b);
    // Released last, c would be handed out next, then b, then a. Destroying c and b puts two dead
    // entries ahead of the live one.
    pool.Release(c);
    OrvanEngine::Object::DestroyImmediate(c->get_gameObject());
    OrvanEngine::Object::DestroyImmediate(b->get_gameObject());
    const OrvanEngine::Ref<Listener> first = pool.Get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.Get(), a.Get()) << "the two destroyed ones are passed over";
    EXPECT_EQ(pool.CountAll(), 1) << "and leave the pool";
    const OrvanEngine::Ref<Listener> second = pool.Get();
    ASSERT_TRUE(second) << "an empty pool grows a live one";
    // Three came from prewarm and one from growth. Only a and the new one are still listed, hence
    // a total of 2.
    EXPECT_EQ(objects->made, 4);
    EXPECT_EQ(pool.CountAll(), 2);
    pool.Release(first);
    pool.Release(second);
    pool.Clear();
    // b and c were destroyed directly, not through the factory, so they never entered this count.
    EXPECT_EQ(objects->destroyed, 2) << "only the live ones are left to destroy";
}
} // namespace
} // namespace Game::test
