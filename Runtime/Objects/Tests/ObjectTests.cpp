#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstddef>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/InstanceIDToObjectMap.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
class ObjectTable : public ::testing::Test
{
protected:
    void SetUp() override { EnsureObjectsTestClasses(); }
};

TestAsset* MakeAsset(InstanceID id = 0)
{
    return static_cast<TestAsset*>(ProduceObject(ClassID(TextAsset), id, kMemBaseObject, kCreateObjectDefault));
}

struct EventLog
{
    std::vector<std::pair<int, int>> calls;   // (subscriber, kind)
};

void RecordEvent(void* userData, void*, int kind)
{
    auto* pair = static_cast<std::pair<EventLog*, int>*>(userData);
    pair->first->calls.push_back({pair->second, kind});
}

void RemoveSelf(void* userData, void* sender, int kind)
{
    RecordEvent(userData, sender, kind);
    static_cast<Object*>(sender)->RemoveObjectEventCallback(&RemoveSelf, userData);
}
} // namespace

TEST(ObjectLayout, InstanceIDSitsAtOffsetEightAndHeaderBitsHoldLabelFlagsAndClass)
{
    EnsureObjectsTestClasses();
    TestAsset* asset = MakeAsset();
    ASSERT_NE(asset, nullptr);
    const char* base = reinterpret_cast<const char*>(static_cast<Object*>(asset));
    int32_t atEight;
    std::memcpy(&atEight, base + 8, 4);
    EXPECT_EQ(atEight, asset->GetInstanceID());

    EXPECT_EQ(asset->GetMemoryLabel(), kMemBaseObject);
    EXPECT_EQ(asset->GetStoredClassID(), ClassID(TextAsset));
    EXPECT_EQ(asset->GetHeaderWord() & 0xfff, static_cast<uint32_t>(kMemBaseObject));
    asset->SetHideFlags(0xff);
    EXPECT_EQ(asset->GetHideFlags(), 0x3fu);
    EXPECT_EQ((asset->GetHeaderWord() >> 14) & 0x3f, 0x3fu);
    EXPECT_FALSE(asset->IsPersistent());
    asset->SetPersistent(true);
    EXPECT_EQ(asset->GetHeaderWord() & (1u << 20), 1u << 20);
    asset->SetPersistent(false);
    EXPECT_EQ(asset->GetStoredClassID(), ClassID(TextAsset));
    EXPECT_STREQ(asset->GetClassName(), "TextAsset");
    EXPECT_TRUE(asset->IsDerivedFrom(ClassID(NamedObject)));
    DestroyObject(asset);
}

TEST(ObjectIdentifiers, FirstRuntimeIdentifiersAreMinusTwelveThenMinusFourteen)
{
    // A fresh process, so that no earlier test drew from the counter.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const InstanceID a = AllocateRuntimeInstanceID();
            const InstanceID b = AllocateRuntimeInstanceID();
            std::exit(a == -12 && b == -14 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ObjectTable, RunTimeIdentifiersAreUniqueUnderConcurrentProduction)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::vector<Object*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
            {
                made[t].push_back(MakeAsset());
                (void)FindObjectByInstanceID(made[t].back()->GetInstanceID());
            }
        });
    for (std::thread& th : threads)
        th.join();
    std::vector<InstanceID> ids;
    for (auto& list : made)
        for (Object* o : list)
        {
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(FindObjectByInstanceID(o->GetInstanceID()), o);
            ids.push_back(o->GetInstanceID());
        }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    for (InstanceID id : ids)
    {
        EXPECT_LT(id, -10);
        EXPECT_EQ(id % 2, 0);
    }
    for (auto& list : made)
        for (Object* o : list)
            DestroyObject(o);
}

TEST_F(ObjectTable, ProduceRegistersAndDestroyRemoves)
{
    TestAsset::s_Destroyed = 0;
    TestAsset* asset = MakeAsset();
    ASSERT_NE(asset, nullptr);
    const InstanceID id = asset->GetInstanceID();
    EXPECT_LT(id, 0);
    EXPECT_EQ(FindObjectByInstanceID(id), asset);
    EXPECT_EQ(FindObjectOrLoad(id), asset);
    EXPECT_TRUE(IsObjectAvailable(id));
    EXPECT_EQ(InstanceIDToObjectThreadSafe(id, kInstanceIDThreadSafeNoLoad), asset);
    DestroyObject(asset);
    EXPECT_EQ(TestAsset::s_Destroyed, 1);
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
    EXPECT_FALSE(IsObjectAvailable(id));

    // Unknown classes, classes without a factory and abstract classes produce nothing.
    EXPECT_EQ(ProduceObject(7, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(ProduceObject(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(ProduceObject(ClassID(GlobalGameManager), 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    DestroyObject(nullptr);
    DeleteObjectLocked(nullptr);
}

TEST_F(ObjectTable, ProductionModesDecideWhetherTheObjectJoinsTheTable)
{
    Object* loaded = ProduceObject(ClassID(TextAsset), 1000, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), 1000);
    EXPECT_EQ(FindObjectByInstanceID(1000), loaded);

    Object* later = ProduceObject(ClassID(TextAsset), 1002, kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(FindObjectByInstanceID(1002), nullptr);
    EXPECT_EQ(later->GetStoredClassID(), ClassID(TextAsset));
    EXPECT_TRUE(RegisterObjectLocked(later));
    EXPECT_EQ(FindObjectByInstanceID(1002), later);

    Object* unlocked;
    {
        ObjectTableLock lock;
        unlocked = ProduceObject(ClassID(TextAsset), 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    }
    ASSERT_NE(unlocked, nullptr);
    EXPECT_EQ(FindObjectByInstanceID(unlocked->GetInstanceID()), unlocked);

    DestroyObjectFromInstanceID(1000);
    EXPECT_EQ(FindObjectByInstanceID(1000), nullptr);
    DestroyObject(later);
    DestroyObject(unlocked);
}

TEST_F(ObjectTable, DuplicateIdentifierIsRefusedAndCannotOrphanTheFirstObject)
{
    Object* first = ProduceObject(ClassID(TextAsset), 2000, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(first, nullptr);
    LogCapture log;
    Object* second = ProduceObject(ClassID(Material), 2000, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(log.ExpectMessages({"Instance ID 2000 is already registered to another object"}));
    EXPECT_EQ(FindObjectByInstanceID(2000), first);

    // An object registered by hand under a taken identifier is refused too, and
    // deleting it leaves the owner's entry alone.
    Object* stray = ProduceObject(ClassID(Material), 2000, kMemBaseObject, kCreateObjectFromNonMainThread);
    ASSERT_NE(stray, nullptr);
    EXPECT_FALSE(RegisterObjectLocked(stray));
    DeleteObjectLocked(stray);
    EXPECT_EQ(FindObjectByInstanceID(2000), first);
    DestroyObject(first);
}

TEST_F(ObjectTable, ReservedIdentifiersAreNeverStoredOrFound)
{
    LogCapture log;
    for (InstanceID reserved : {-1, -2})
    {
        EXPECT_EQ(ProduceObject(ClassID(TextAsset), reserved, kMemBaseObject, kCreateObjectDefault), nullptr);
        EXPECT_EQ(FindObjectByInstanceID(reserved), nullptr);
        EXPECT_FALSE(IsObjectAvailable(reserved));
    }
    EXPECT_EQ(log.Count(), 2u);
    EXPECT_EQ(FindObjectByInstanceID(0), nullptr);
    EXPECT_EQ(LoadPersistentObject(0), nullptr);
    EXPECT_EQ(LoadPersistentObject(-14), nullptr);
}

TEST_F(ObjectTable, DeletingSendsTheDestroyEventOnceNewestFirstBeforeLeavingTheTable)
{
    TestAsset* asset = MakeAsset();
    const InstanceID id = asset->GetInstanceID();
    EventLog events;
    std::pair<EventLog*, int> a{&events, 1}, b{&events, 2}, c{&events, 3};
    asset->AddObjectEventCallback(&RecordEvent, &a);
    asset->AddObjectEventCallback(&RemoveSelf, &b);
    asset->AddObjectEventCallback(&RecordEvent, &c);
    EXPECT_TRUE(asset->HasObjectEventCallback(&RemoveSelf, &b));
    EXPECT_FALSE(asset->HasObjectEventCallback(&RemoveSelf, &a));
    asset->RemoveObjectEventCallback(&RecordEvent, &b);   // not subscribed: nothing

    static bool foundDuringEvent;
    foundDuringEvent = false;
    struct Probe
    {
        static void Check(void* idPtr, void*, int) { foundDuringEvent = FindObjectByInstanceID(*static_cast<InstanceID*>(idPtr)) != nullptr; }
    };
    InstanceID probeID = id;
    asset->AddObjectEventCallback(&Probe::Check, &probeID);

    asset->InvokeObjectEvent(kObjectEventBecameVisible);
    ASSERT_EQ(events.calls.size(), 3u);
    EXPECT_EQ(events.calls[0], std::make_pair(3, 0));
    EXPECT_EQ(events.calls[1], std::make_pair(2, 0));
    EXPECT_EQ(events.calls[2], std::make_pair(1, 0));
    events.calls.clear();

    DestroyObject(asset);
    ASSERT_EQ(events.calls.size(), 2u);   // b removed itself during the first walk
    EXPECT_EQ(events.calls[0], std::make_pair(3, 2));
    EXPECT_EQ(events.calls[1], std::make_pair(1, 2));
    EXPECT_TRUE(foundDuringEvent);
}

TEST_F(ObjectTable, AnEventCallbackMayRemoveItsNeighbourOrDestroyTheSender)
{
    // Removing the subscription the walk would reach next: it is not called.
    TestAsset* asset = MakeAsset();
    EventLog events;
    std::pair<EventLog*, int> a{&events, 1}, b{&events, 2};
    static std::pair<EventLog*, int>* s_Victim;
    s_Victim = &a;
    struct Callbacks
    {
        static void RemoveOther(void* userData, void* sender, int kind)
        {
            RecordEvent(userData, sender, kind);
            static_cast<Object*>(sender)->RemoveObjectEventCallback(&RecordEvent, s_Victim);
        }
        static void DestroySender(void* userData, void* sender, int kind)
        {
            RecordEvent(userData, sender, kind);
            if (kind == kObjectEventBecameVisible)
                DestroyObject(static_cast<Object*>(sender));
        }
    };
    asset->AddObjectEventCallback(&RecordEvent, &a);
    asset->AddObjectEventCallback(&Callbacks::RemoveOther, &b);   // newest: runs first
    asset->InvokeObjectEvent(kObjectEventBecameVisible);
    EXPECT_EQ(events.calls, (std::vector<std::pair<int, int>>{{2, 0}}));
    EXPECT_FALSE(asset->HasObjectEventCallback(&RecordEvent, &a));
    DestroyObject(asset);

    // Destroying the sender frees its list: the destroy event reaches every subscriber
    // once, and the walk that was under way stops.
    events.calls.clear();
    asset = MakeAsset();
    std::pair<EventLog*, int> c{&events, 3};
    asset->AddObjectEventCallback(&RecordEvent, &c);
    asset->AddObjectEventCallback(&Callbacks::DestroySender, &b);
    asset->InvokeObjectEvent(kObjectEventBecameVisible);
    EXPECT_EQ(events.calls, (std::vector<std::pair<int, int>>{{2, 0}, {2, 2}, {3, 2}}));
}

TEST_F(ObjectTable, CleanupRunsOnceAndClearsTheIdentifier)
{
    TestAsset* asset = MakeAsset();
    const int32_t id = asset->GetInstanceID();
    {
        ObjectTableLock lock;
        asset->CleanupBeforeDelete();
    }
    EXPECT_EQ(asset->GetInstanceID(), 0);
    EXPECT_EQ(asset->cleanups, 1);
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
    DestroyAndFreeObject(asset);
}

TEST_F(ObjectTable, ClassQueriesFindDerivedObjectsSortedAndClearLoadedIdentifiers)
{
    Object* positive = ProduceObject(ClassID(TextAsset), 3000, kMemBaseObject, kCreateObjectDefault);
    Object* runtime = MakeAsset();
    Object* material = ProduceObject(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault);

    dynamic_array<Object*> found;
    FindLoadedObjectsOfClass(ClassID(TextAsset), found, true);
    ASSERT_GE(found.size(), 2u);
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); }));
    EXPECT_LT(found.front()->GetInstanceID(), 0);
    EXPECT_EQ(std::count(found.begin(), found.end(), material), 0);

    dynamic_array<InstanceID> ids;
    FindLoadedInstanceIDsOfClass(ClassID(NamedObject), ids, true);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_NE(std::find(ids.begin(), ids.end(), material->GetInstanceID()), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), 3000), ids.end());

    InstanceID batch[] = {3000, 3002, runtime->GetInstanceID(), 0};
    ClearLoadedInstanceIDs(batch, 4);
    EXPECT_EQ(batch[0], 0);
    EXPECT_EQ(batch[1], 3002);
    EXPECT_EQ(batch[2], 0);
    ClearLoadedInstanceIDs(batch, 0);

    DestroyObject(positive);
    DestroyObject(runtime);
    DestroyObject(material);
}

TEST(InstanceIDToObjectMap, TheEngineTableStartsWith131072Buckets)
{
    InstanceIDToObjectMap table;
    EXPECT_EQ(table.bucket_count(), 131072u);
}

TEST(InstanceIDToObjectMap, GrowsBeyondHalfFullAndShrinksAfterErasuresNeverBelow32)
{
    InstanceIDToObjectMap map(0);
    EXPECT_EQ(map.bucket_count(), 32u);
    Object* const value = reinterpret_cast<Object*>(0x10);
    for (int i = 1; i <= 16; ++i)
        map.insert({i * 2, value});
    EXPECT_EQ(map.bucket_count(), 32u);   // the 16th live entry fits
    map.insert({34, value});
    EXPECT_EQ(map.bucket_count(), 64u);   // the 17th rebuilds

    for (int i = 100; i < 400; ++i)
        map.insert({i * 2, value});
    const size_t big = map.bucket_count();
    EXPECT_GE(big, 1024u);
    for (int i = 100; i < 400; ++i)
        map.erase(i * 2);
    EXPECT_EQ(map.bucket_count(), big);   // erasing only leaves markers
    map.insert({5000, value});
    EXPECT_LT(map.bucket_count(), big);
    EXPECT_GE(map.bucket_count(), 32u);
    EXPECT_EQ(map.find(800), map.end());
    EXPECT_NE(map.find(34), map.end());

    // A present key keeps its first value.
    auto again = map.insert({34, reinterpret_cast<Object*>(0x20)});
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->second, value);
}
