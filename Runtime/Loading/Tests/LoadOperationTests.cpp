/*
 * Drives the preload queue by hand, with direct calls of its step functions standing in for
 * frames, and checks when loaded objects become findable. The fixture moves into a fresh folder,
 * writes small mesh files and queues operations on their instance IDs; a loading thread reads them
 * and the test thread integrates them. Static fakes take the place of the upload services; their
 * counters outlive a test, so each is set before it is relied on. TearDown undoes this in order:
 * preload manager, services, objects, files, working directory.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/Preload/LoadOperation.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/SceneManager/LoadSceneOperation.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Loading/Tests/LoadingTestClasses.h"
#include "Runtime/Loading/Tests/LoadingTestEnvironment.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"

// The producer thread appends across many chunk boundaries while the consumer
// takes: every item arrives once, in order, and the room grows by doubling.
TEST(IntegrationFifo, ItemsCrossChunksInOrderWhileBothSidesRun)
{
    constexpr int kCount = 200000;
    // 4096 bytes hold 1024 of the 4-byte items, so 200000 items (800000 bytes) have to cross
    // several chunks.
    IntegrationFifo<int32_t> fifo(4096);
    std::atomic<bool> go{false};
    std::thread producer([&] {
        // The producer spins until go is set, so that its pushes overlap with the consumer's loop
        // instead of finishing while the thread object is still being set up.
        while (!go.load())
        {
        }
        for (int32_t i = 1; i <= kCount; ++i)
            fifo.Push(i);
    });
    go.store(true);
    int32_t expected = 1;
    bool inOrder = true;
    while (expected <= kCount)
    {
        if (const int32_t* front = fifo.Front())
        {
            // The item is compared before Pop, after which the pointer is no longer used. One flag
            // gathers the result, which spares 200000 assertions.
            inOrder = inOrder && *front == expected;
            fifo.Pop();
            ++expected;
        }
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(fifo.Empty());
    // 4096, 4096, 8192, ...: a power of two in total, not far above what was needed.
    const size_t capacity = fifo.GetCapacityBytes();
    // A power of two has a single bit set, so masking it with itself minus one gives 0. The
    // capacity must lie between 800000 and 1604096 bytes, and the one power of two in that span is
    // 1048576.
    EXPECT_EQ(capacity & (capacity - 1), 0u) << capacity;
    EXPECT_GE(capacity, kCount * sizeof(int32_t));
    EXPECT_LT(capacity, 2 * kCount * sizeof(int32_t) + 4096);
    // Having run empty, the queue must still take and return an item.
    fifo.Push(7);
    ASSERT_NE(fifo.Front(), nullptr);
    EXPECT_EQ(*fifo.Front(), 7);
}

namespace
{
// Steps the integration with short pauses that give the loading thread time to read. The condition
// is asked again after the loop, so a success in the last of the 5000 steps counts, and a load
// that never finishes gives false instead of a hang.
template <class F>
bool StepFramesUntil(F condition)
{
    for (int i = 0; i < 5000 && !condition(); ++i)
    {
        GetPreloadManager().IntegrateOnMainThread();
        Thread::Sleep(0.0005);
    }
    return condition();
}

// Null both before the object is integrated and when it is of another class, so the tests use it
// as the sign that integration has happened.
CountingMesh* LoadedMesh(InstanceID id)
{
    return dynamic_cast<CountingMesh*>(FindObjectByInstanceID(id));
}

// An upload service the test controls: the upload is finished when the test sets Done, and pumping
// merely counts. The service functions take no context argument, so their state has to be static.
struct FakeUploads
{
    static std::atomic<bool>& Done()
    {
        static std::atomic<bool> s{false};
        return s;
    }
    static std::atomic<int>& Pumps()
    {
        static std::atomic<int> s{0};
        return s;
    }
    // Meshes named "streamed" start an upload on the thread.
    static bool UploadOf(Object* object, uint64_t handle[2])
    {
        if (std::string(object->GetName()) != "streamed")
            return false;
        // The second word marks the handle as set: both IsDone functions demand a 1 there, so a
        // zeroed handle does not count as finished.
        handle[0] = uint64_t(object->GetInstanceID());
        handle[1] = 1;
        return true;
    }
    static bool IsDone(const uint64_t handle[2]) { return handle[1] == 1 && Done().load(); }
    static void Pump(int, int) { ++Pumps(); }
};

// A loader whose upload finishes after a given number of pumps: its speed.
struct PacedUploads
{
    static std::atomic<int>& PumpsLeft()
    {
        static std::atomic<int> s{0};
        return s;
    }
    // Pumping goes on below zero, hence the comparison with <= and not ==.
    static bool IsDone(const uint64_t handle[2]) { return handle[1] == 1 && PumpsLeft().load() <= 0; }
    static void Pump(int, int) { --PumpsLeft(); }
    static std::atomic<int>& Waits()
    {
        static std::atomic<int> s{0};
        return s;
    }
    static void Wait(const uint64_t handle[2])
    {
        // Blocks by doing the pumping itself: with 10 pumps left the loop turns ten times. The
        // handle must come from UploadOf, or the loop would not end. Waits records that a caller
        // took this blocking path.
        ++Waits();
        while (!IsDone(handle))
            Pump(0, 0);
    }
};

// Turns the virtual clock on for a scope and puts the former mode back on exit, also when an
// ASSERT returns early. The member is initialised before the constructor body runs, so it holds
// the mode from before the switch.
struct VirtualClockScope
{
    const bool was = pal::IsVirtualClock();
    VirtualClockScope() { pal::SetVirtualClock(true, 0.0); }
    ~VirtualClockScope() { pal::SetVirtualClock(was); }
};

class LoadOperations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The working directory belongs to the whole process, so it must be put back for later
        // tests. getcwd with a null buffer allocates the string; TearDown changes back with it and
        // then frees it.
        m_Previous = getcwd(nullptr, 0);
        ASSERT_EQ(chdir(LoadingTestFolder().c_str()), 0);
    }
    void TearDown() override
    {
        // The manager goes before the services it calls and the objects it integrates.
        DestroyPreloadManager();
        SetLoadingUploadServices(LoadingUploadServices());
        for (InstanceID id : m_Made)
            if (Object* o = FindObjectByInstanceID(id))
                DestroyObjectChecked(o);
        DestroyRuntimeSceneManager();
        // Destroyed objects are remembered by path: a repeat writes the same paths.
        for (const std::string& path : m_Files)
            GetPersistentManager().UnloadStream(path, true);
        ASSERT_EQ(chdir(m_Previous), 0);
        free(m_Previous);
    }
    // A file of meshes with the given names; their instance IDs.
    std::vector<InstanceID> WriteMeshes(const std::string& path, std::initializer_list<const char*> names)
    {
        SerializedFileBuilder b(path);
        // Local identifiers follow the order of the names from 1: for three names this ends at 4,
        // the loop below asks for 1 to 3, and ids[0] belongs to the first name.
        int64_t local = 1;
        for (const char* name : names)
            b.Produce(ClassID(Mesh), local++)->SetName(name);
        EXPECT_TRUE(b.WriteToFile(path, true));
        // The source objects go once they are written, so an object found later under one of the
        // IDs has come from the file.
        b.DestroyObjects();
        std::vector<InstanceID> ids;
        for (int64_t i = 1; i < local; ++i)
            ids.push_back(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, i));
        m_Made.insert(m_Made.end(), ids.begin(), ids.end());
        m_Files.push_back(path);
        return ids;
    }
    std::vector<InstanceID> m_Made;
    std::vector<std::string> m_Files;
    char* m_Previous = nullptr;
};
} // namespace

// What the thread has read integrates in slices that respect the time limit
// and give way to a held integration lock, each object awoken once.
TEST_F(LoadOperations, ObjectsIntegrateInSlicesAndWaitForTheIntegrationLock)
{
    const std::vector<InstanceID> ids = WriteMeshes("meshes.assets", {"m1", "m2", "m3"});
    LoadOperation* op = new LoadOperation();
    op->GetInstanceIDs() = ids;
    PreloadManager& pm = GetPreloadManager();
    pm.AddToQueue(op);
    // No time: the step starts the thread but integrates nothing.
    EXPECT_FALSE(pm.UpdateStep(0, 0));
    // The wait is bounded, so a thread that never gets to the operation fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 10000 && op->GetStatus() == PreloadManagerOperation::kQueued; ++i)
        Thread::Sleep(0.0005);
    ASSERT_EQ(op->GetStatus(), PreloadManagerOperation::kPerformed);
    // Progress measures the reading here: it is at 1 although no mesh has been integrated.
    EXPECT_FLOAT_EQ(op->GetProgress(), 1.0f);
    EXPECT_TRUE(op->HasQueuedObjects());
    EXPECT_FALSE(pm.UpdateStep(0, 0));
    for (InstanceID id : ids)
        EXPECT_EQ(LoadedMesh(id), nullptr);

    // The lock held elsewhere ends the slice at once.
    std::atomic<bool> held{false}, release{false};
    // Another thread takes the lock, because the test thread runs the step that has to find it
    // taken.
    std::thread holder([&] {
        MutexLock lock(GetPersistentManager().GetIntegrationLock());
        held.store(true);
        while (!release.load())
            Thread::Sleep(0.0005);
    });
    // A step made before the holder owns the lock could integrate the meshes and void the check.
    while (!held.load())
        Thread::Sleep(0.0005);
    // This step has ample time, so it is the lock alone that keeps the meshes back.
    EXPECT_FALSE(pm.UpdateStep(0, 1000));
    EXPECT_FALSE(op->IsDone());
    for (InstanceID id : ids)
        EXPECT_EQ(LoadedMesh(id), nullptr);
    release.store(true);
    holder.join();

    ASSERT_TRUE(StepFramesUntil([&] { return op->IsDone(); }));
    for (InstanceID id : ids)
    {
        CountingMesh* mesh = LoadedMesh(id);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->awakes, 1);
    }
    EXPECT_FALSE(op->HasQueuedObjects());
    op->Release();
}

// A texture whose streamed upload runs integrates only once the upload has
// finished; the integration step pumps the uploads meanwhile.
TEST_F(LoadOperations, AnObjectWithAnUploadWaitsForItWhileTheStepPumpsTheUploads)
{
    LoadingUploadServices services;
    services.uploadOf = &FakeUploads::UploadOf;
    services.isUploadDone = &FakeUploads::IsDone;
    services.pumpUploads = &FakeUploads::Pump;
    // The services are set before the operation is queued, since the upload is started while the
    // object is read.
    SetLoadingUploadServices(services);
    FakeUploads::Done().store(false);
    FakeUploads::Pumps().store(0);

    const std::vector<InstanceID> ids = WriteMeshes("streamed.assets", {"plain", "streamed"});
    LoadOperation* op = new LoadOperation();
    op->GetInstanceIDs() = ids;
    GetPreloadManager().AddToQueue(op);
    // The plain mesh has no upload and gets through, so the streamed one holds up itself and not
    // what was queued before it.
    ASSERT_TRUE(StepFramesUntil([&] { return LoadedMesh(ids[0]) != nullptr; }));
    for (int i = 0; i < 20; ++i)
        GetPreloadManager().IntegrateOnMainThread();
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(LoadedMesh(ids[1]), nullptr);
    // The wait for the plain mesh took at least one step, so one pump per step makes 21 or more.
    EXPECT_GT(FakeUploads::Pumps().load(), 20);

    FakeUploads::Done().store(true);
    ASSERT_TRUE(StepFramesUntil([&] { return op->IsDone(); }));
    ASSERT_NE(LoadedMesh(ids[1]), nullptr);
    EXPECT_EQ(LoadedMesh(ids[1])->awakes, 1);
    op->Release();
}

// A scene's shared assets and the assets in its level file are usable while
// the scene waits for activation; its game objects only come at activation.
TEST_F(LoadOperations, ASceneLoadIntegratesItsAssetsBeforeItActivates)
{
    // Fresh names each run: a destroyed asset of a closed file is not read again.
    static int s_Run = 0;
    // The counter is raised here and read unchanged for the level, so both names of a run carry
    // the same number: early-shared-1.assets and early-level-1.
    const std::string sharedPath = "early-shared-" + std::to_string(++s_Run) + ".assets";
    const std::string levelPath = "early-level-" + std::to_string(s_Run);
    const std::vector<InstanceID> shared = WriteMeshes(sharedPath, {"shared mesh"});
    PersistentManager& pm = GetPersistentManager();
    {
        // The level mixes both kinds: a root object with its transform, which must wait for
        // activation, and a mesh, which must not.
        SerializedFileBuilder level(levelPath);
        auto* go = static_cast<GameObject*>(level.Produce(ClassID(GameObject), 1));
        auto* t = static_cast<Transform*>(level.Produce(ClassID(Transform), 2));
        level.Produce(ClassID(Mesh), 3)->SetName("level mesh");
        go->SetName("Root");
        go->AppendComponentNoAwake(t);
        ASSERT_TRUE(level.WriteToFile(levelPath, true));
        m_Files.push_back(levelPath);
        level.DestroyObjects();
        // The IDs mapped while building are dropped, so the level mesh has to be found by its name
        // further down.
        pm.ForgetFileInstanceIDs(levelPath);
    }
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    m.CreateAndActivateEmptyScene();
    RuntimeScene* scene = nullptr;
    LoadSceneOperation* op = m.LoadSceneAsync("Assets/Scenes/Early.scene", levelPath, sharedPath, 1, kLoadSceneAdditive, false, &scene);
    op->SetAllowSceneActivation(false);
    // The status alone would be too early: the reading is then over, but assets may still be
    // queued for integration.
    ASSERT_TRUE(StepFramesUntil([&] { return op->GetStatus() == PreloadManagerOperation::kPerformed && !op->HasQueuedObjects(); }));
    for (int i = 0; i < 5; ++i)
        GetPreloadManager().IntegrateOnMainThread();
    EXPECT_FALSE(op->IsDone());
    // Progress rests at 0.9 while activation is withheld, unlike a plain LoadOperation, which
    // shows 1 once it is read.
    EXPECT_FLOAT_EQ(op->GetProgress(), 0.9f);
    CountingMesh* sharedMesh = LoadedMesh(shared[0]);
    ASSERT_NE(sharedMesh, nullptr);
    EXPECT_EQ(sharedMesh->awakes, 1);
    auto loadedNamed = [](ClassIDType classID, const char* name) -> Object* {
        dynamic_array<Object*> all(kMemTempAlloc);
        FindLoadedObjectsOfClass(classID, all);
        for (Object* o : all)
            if (std::string(o->GetName()) == name)
                return o;
        return nullptr;
    };
    CountingMesh* levelMesh = dynamic_cast<CountingMesh*>(loadedNamed(ClassID(Mesh), "level mesh"));
    ASSERT_NE(levelMesh, nullptr);
    // This mesh did not come from WriteMeshes, so it is recorded for TearDown by hand.
    m_Made.push_back(levelMesh->GetInstanceID());
    EXPECT_EQ(levelMesh->awakes, 1);
    EXPECT_EQ(loadedNamed(ClassID(GameObject), "Root"), nullptr);

    op->SetAllowSceneActivation(true);
    ASSERT_TRUE(StepFramesUntil([&] { return op->IsDone(); }));
    op->Release();
    // Activation must not awake the assets a second time.
    EXPECT_EQ(sharedMesh->awakes, 1);
    EXPECT_EQ(levelMesh->awakes, 1);
    std::vector<Transform*> roots;
    m.GetRoots(*scene, roots);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_STREQ(roots[0]->GetGameObjectPtr()->GetName(), "Root");
    m_Made.push_back(roots[0]->GetGameObjectPtr()->GetInstanceID());
}

// On the virtual clock the frame a streamed texture integrates on is the frame its
// load was queued for, whether its upload finishes at the first pump or the tenth.
TEST_F(LoadOperations, OnTheVirtualClockAStreamedObjectIntegratesOnTheSameFrameAtAnyLoaderSpeed)
{
    const VirtualClockScope clock;
    LoadingUploadServices services;
    services.uploadOf = &FakeUploads::UploadOf;
    services.isUploadDone = &PacedUploads::IsDone;
    // The wait is what makes the frame independent of the loader's speed: a step on the virtual
    // clock can block on it, whereas one pump per frame would spread ten pumps over ten frames.
    services.waitForUpload = &PacedUploads::Wait;
    services.pumpUploads = &PacedUploads::Pump;
    SetLoadingUploadServices(services);
    std::vector<int> frames;
    for (const int pumps : {1, 10})
    {
        PacedUploads::PumpsLeft().store(pumps);
        const std::vector<InstanceID> ids = WriteMeshes("paced-" + std::to_string(pumps) + ".assets", {"plain", "streamed"});
        LoadOperation* op = new LoadOperation();
        op->GetInstanceIDs() = ids;
        GetPreloadManager().AddToQueue(op);
        int frame = 0;
        // The limit of 30 lies above the ten frames that one pump per frame would need, so a
        // dependence on speed shows as a differing number, and a stuck load still ends the loop.
        while (frame < 30 && !op->IsDone())
        {
            ++frame;
            GetPreloadManager().IntegrateOnMainThread();
        }
        frames.push_back(frame);
        ASSERT_NE(LoadedMesh(ids[1]), nullptr) << pumps << " pumps";
        EXPECT_EQ(LoadedMesh(ids[1])->awakes, 1);
        op->Release();
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 1}));

    // On the real clock a slow upload still gives way to the frame.
    pal::SetVirtualClock(false);
    // The counter has run down in the rounds before and needs a new start. The scope object still
    // restores the clock mode from before the test.
    PacedUploads::PumpsLeft().store(10);
    const std::vector<InstanceID> ids = WriteMeshes("paced-real.assets", {"streamed"});
    LoadOperation* op = new LoadOperation();
    op->GetInstanceIDs() = ids;
    GetPreloadManager().AddToQueue(op);
    // The virtual-clock rounds may have waited; clearing the count before the first real step
    // keeps those waits out.
    PacedUploads::Waits().store(0);
    ASSERT_TRUE(StepFramesUntil([&] { return op->IsDone(); }));
    EXPECT_EQ(PacedUploads::Waits().load(), 0) << "a frame on the real clock waited for the upload";
    op->Release();
}
