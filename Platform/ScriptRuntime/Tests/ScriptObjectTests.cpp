/*
 * Checks how strong references, weak references and 32-bit handles decide between them when a
 * script object dies, and how a reference to an engine object compares with null. Where lifetime
 * matters, the test passes a counter on its own stack to each object, and the object's destructor
 * raises it. The counter is therefore declared ahead of the references and threads that use it, so
 * it is destroyed after them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/ScriptRuntime/EngineObject.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptHandles.h"

using namespace OrvanEngine;

namespace
{
struct Tracked : ScriptObject
{
    explicit Tracked(std::atomic<int>* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    std::atomic<int>* deaths; // destructors run on whichever thread drops the last reference
};

struct Wrapper : OrvanEngine::Object
{
};

// A class whose own Retain and Release mean something else (a pool's return, a buffer's free).
struct OwnRelease : Tracked
{
    using Tracked::Tracked;
    void Retain() { ++retains; }
    void Release() { ++releases; }
    // Both stay 0 as long as references count through the base class; a call that found these
    // hiding methods instead would show up here.
    int retains = 0, releases = 0;
};

::Object* FakeNative()
{
    // Gives a non-null address that serves purely as a marker. There is no engine object behind
    // it, so nothing may read through the pointer.
    static int storage;
    return reinterpret_cast<::Object*>(&storage);
}
} // namespace

TEST(ScriptRef, LastReferenceFreesAndCopiesShareTheObject)
{
    std::atomic<int> deaths{0};
    {
        Ref<Tracked> a = New<Tracked>(&deaths);
        Ref<Tracked> b = a;
        Ref<ScriptObject> c = b;
        EXPECT_EQ(3, a->GetRefCount());
        a = nullptr;
        b = std::move(c).As<Tracked>();
        EXPECT_EQ(0, deaths.load());
    }
    EXPECT_EQ(1, deaths.load());
}

TEST(ScriptRef, TheCountIsNeverAClasssOwnRetainOrRelease)
{
    std::atomic<int> deaths{0};
    OwnRelease* raw = nullptr;
    {
        Ref<OwnRelease> a = New<OwnRelease>(&deaths);
        // The raw pointer adds no count, which is why the inner scope expects exactly 2, one each
        // for a and b.
        raw = a.Get();
        {
            Ref<OwnRelease> b = a;
            EXPECT_EQ(2, a->GetRefCount());
        }
        EXPECT_EQ(1, a->GetRefCount());
        EXPECT_EQ(0, raw->retains);
        EXPECT_EQ(0, raw->releases);
    }
    EXPECT_EQ(1, deaths.load());
}

TEST(ScriptRef, WeakReferenceExpiresWithItsObject)
{
    std::atomic<int> deaths{0};
    Ref<Tracked> strong = New<Tracked>(&deaths);
    WeakRef<Tracked> weak(strong);
    WeakRef<Tracked> copy = weak;
    // The reference that Lock returns is a temporary that dies at the end of this statement, so
    // the next line reads 1 again, not 2.
    EXPECT_EQ(strong.Get(), weak.Lock().Get());
    EXPECT_EQ(1, strong->GetRefCount()) << "a weak reference holds no count";
    strong = nullptr;
    EXPECT_EQ(1, deaths.load());
    EXPECT_TRUE(weak.Expired());
    EXPECT_TRUE(copy.Lock().IsNullReference());
}

// The four cases of an engine-object reference, as script code sees them.
TEST(ScriptRef, DeadWrapperComparesEqualToNullButIsStillAReference)
{
    struct Row
    {
        const char* name;
        bool assigned;
        bool alive;
        bool equalsNull;
        bool truth;
        bool referenceNull;
    };
    // The last row is the one that separates the comparisons: its reference holds a wrapper
    // without a native pointer, so it equals null and tests false, yet ReferenceEquals with null
    // is false.
    const Row rows[] = {
        {"never assigned", false, false, true, false, true},
        {"live", true, true, false, true, false},
        {"native destroyed", true, false, true, false, false},
    };
    for (const Row& r : rows)
    {
        Ref<Wrapper> w;
        if (r.assigned)
        {
            w = New<Wrapper>();
            w->SetCachedNativeInternal(FakeNative());
            if (!r.alive)
                w->SetCachedNativeInternal(nullptr);
        }
        EXPECT_EQ(r.equalsNull, w == nullptr) << r.name;
        EXPECT_EQ(!r.equalsNull, w != nullptr) << r.name;
        EXPECT_EQ(r.truth, static_cast<bool>(w)) << r.name;
        EXPECT_EQ(r.referenceNull, ReferenceEquals(w, nullptr)) << r.name;
    }
    // Neither wrapper is given a native pointer, so both count as dead from the start.
    Ref<Wrapper> a = New<Wrapper>(), b = New<Wrapper>();
    EXPECT_FALSE(a == b) << "two distinct dead wrappers are unequal";
    EXPECT_TRUE(a == Ref<OrvanEngine::Object>(a));
    // A dead wrapper's members are reachable; a null reference raises.
    EXPECT_EQ(nullptr, a->GetCachedPtr());
    Ref<Wrapper> none;
    EXPECT_THROW(none->GetCachedPtr(), NullReferenceException);
    EXPECT_THROW(GetNativeOrRaise(a.Get()), NullReferenceException);
}

TEST(ScriptRef, PlainScriptObjectsAreNullOnlyWhenEmpty)
{
    std::atomic<int> deaths{0};
    Ref<Tracked> t = New<Tracked>(&deaths);
    EXPECT_TRUE(t != nullptr);
    EXPECT_TRUE(static_cast<bool>(t));
}

// Counts, weak locks and handles from several threads (run under ThreadSanitizer in CI).
TEST(ScriptRefThreads, CountsWeakLocksAndHandlesFromManyThreads)
{
    std::atomic<int> deaths{0};
    constexpr int kObjects = 200;
    std::vector<Ref<Tracked>> objects;
    std::vector<WeakRef<Tracked>> weaks;
    for (int i = 0; i < kObjects; ++i)
    {
        objects.push_back(New<Tracked>(&deaths));
        weaks.emplace_back(objects.back());
    }
    // Sized before the thread starts, so the loader writes separate elements and the vector does
    // not reallocate under it.
    std::vector<uint32_t> handles(kObjects);
    std::thread loader([&] {
        for (int i = 0; i < kObjects; ++i)
            handles[i] = ScriptHandleNew(objects[i].Get());
    });
    std::atomic<bool> readerSawThemAlive{false};
    std::thread reader([&] {
        int seen = 0;
        for (int round = 0; round < 50; ++round)
        {
            for (int i = 0; i < kObjects; ++i)
                if (Ref<Tracked> r = weaks[i].Lock(); !r.IsNullReference())
                    ++seen;
            readerSawThemAlive.store(true);
        }
        EXPECT_GT(seen, 0);
    });
    std::thread copier([&] {
        for (int round = 0; round < 50; ++round)
            for (int i = 0; i < kObjects; ++i)
            {
                Ref<Tracked> copy = objects[i];
                (void)copy;
            }
    });
    // Loader and copier both read the objects vector, so they must end before it is cleared. The
    // loader must also have made its handles by then, or objects would die with the vector.
    loader.join();
    copier.join();
    while (!readerSawThemAlive.load()) // the reader's first round sees every object alive
        std::this_thread::yield();
    objects.clear(); // the handles keep them alive
    EXPECT_EQ(0, deaths.load());
    std::thread freer([&] {
        for (uint32_t h : handles)
            ScriptHandleFree(h);
    });
    freer.join();
    // The reader may hold the last reference to an object for a moment after its handle is freed,
    // so the deaths are counted after this join.
    reader.join();
    EXPECT_EQ(kObjects, deaths.load());
    for (const WeakRef<Tracked>& w : weaks)
        EXPECT_TRUE(w.Expired());
}

TEST(ScriptHandles, StrongKeepsWeakObservesFreedIsEmpty)
{
    std::atomic<int> deaths{0};
    Ref<Tracked> t = New<Tracked>(&deaths);
    const uint32_t strong = ScriptHandleNew(t.Get());
    // The weak handle takes no count: once t is null the strong handle alone keeps the object, and
    // freeing that one raises deaths to 1.
    const uint32_t weak = ScriptHandleNew(t.Get(), true);
    EXPECT_NE(0u, strong);
    EXPECT_NE(strong, weak);
    t = nullptr;
    EXPECT_EQ(0, deaths.load());
    EXPECT_NE(nullptr, ScriptHandleGetTarget(weak).Get());
    ScriptHandleFree(strong);
    EXPECT_EQ(1, deaths.load());
    EXPECT_EQ(nullptr, ScriptHandleGetTarget(weak).Get());
    EXPECT_EQ(nullptr, ScriptHandleGetTarget(strong).Get());
    ScriptHandleFree(strong); // twice: nothing happens
    ScriptHandleFree(weak);
    // A null object gets handle 0, the value the live strong handle was checked against above.
    EXPECT_EQ(0u, ScriptHandleNew(nullptr));
}
