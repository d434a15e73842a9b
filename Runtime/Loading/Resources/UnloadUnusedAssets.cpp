/*
 * Finds the loaded objects that nothing reaches any more and destroys them.
 * GarbageCollectSharedAssets puts the candidates in a table, maps their instance IDs to table
 * indices, marks from the roots with an explicit stack and hands the unmarked IDs to BatchDelete.
 * BatchDelete unregisters the objects under the object table lock, then passes their pointers
 * through a ring buffer to the deletion thread, or frees them itself when that thread does not
 * exist. The hooks, the list of held loads and the deleter pointer are plain statics changed
 * without a lock.
 */
#include "Runtime/Loading/Resources/UnloadUnusedAssets.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/StreamRingBuffer.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace
{
UnloadScriptingHooks s_UnloadHooks;
// Not owned: the buckets must outlive the scope object that put them here.
std::vector<const AwakeOrderBuckets*> s_HeldByLoads;

// An entry's flags word holds the class ID in its low 29 bits and three state bits above. A
// persistent object of class 43 has 0x4000002B, and marking it makes that 0x6000002B.
enum : uint32_t
{
    kEntryClassMask = (1u << 29) - 1,
    kEntryMarked = 1u << 29,
    kEntryPersistent = 1u << 30,
    kEntryKeep = 1u << 31,
};
constexpr uint32_t kHideFlagDontUnload = 32;
constexpr size_t kBatchSize = 256;

// Objects of these classes are marked but not searched, which saves their walk. A class whose
// objects reference other objects must not be listed, or what only they reference would be
// unloaded.
bool IsLeafClass(int32_t classID)
{
    switch (classID)
    {
        case 78: case 149: case 115: case 147: case 150: case 27: case 28:
        case 117: case 187: case 89: case 84: case 142: case 43:
            return true;
        default:
            return false;
    }
}

// Instance ID -> table index: open addressing over a power of two of buckets,
// the integer hash below, triangular probing. Filled once per collection, so
// entries are never removed (a marked entry is told by its bit).
class InstanceIDIndexMap
{
public:
    void Reserve(size_t entries)
    {
        // At least twice as many buckets as entries, so a probe always meets an empty one and
        // ends. For 100 entries the size doubles from 32 to 256. It must stay a power of two for
        // the masks used below.
        size_t buckets = 32;
        while (buckets < entries * 2)
            buckets *= 2;
        m_Keys.assign(buckets, kEmpty);
        m_Values.assign(buckets, 0);
    }
    void Insert(InstanceID key, uint32_t value)
    {
        // The steps grow by one each time (b, b+1, b+3, b+6), which reaches every bucket of a
        // power-of-two table. Inserting a key again replaces its value.
        size_t b = Bucket(key);
        for (size_t i = 1; m_Keys[b] != kEmpty && m_Keys[b] != key; ++i)
            b = (b + i) & (m_Keys.size() - 1);
        m_Keys[b] = key;
        m_Values[b] = value;
    }
    bool Find(InstanceID key, uint32_t& value) const
    {
        // Before Reserve there are no buckets to probe, and the key that marks an empty bucket
        // cannot be looked up.
        if (m_Keys.empty() || key == kEmpty)
            return false;
        size_t b = Bucket(key);
        for (size_t i = 1; m_Keys[b] != kEmpty; ++i)
        {
            if (m_Keys[b] == key)
            {
                value = m_Values[b];
                return true;
            }
            b = (b + i) & (m_Keys.size() - 1);
        }
        return false;
    }
private:
    static constexpr InstanceID kEmpty = -1;
    size_t Bucket(InstanceID key) const
    {
        // Hashed as unsigned, where overflow wraps by definition; the final mask equals a modulo
        // by the bucket count.
        uint32_t h = uint32_t(key);
        h = (h + 0x7ed55d16u) + (h << 12);
        h = (h ^ 0xc761c23cu) ^ (h >> 19);
        h = (h + 0x165667b1u) + (h << 5);
        h = (h + 0xd3a2646cu) ^ (h << 9);
        h = (h + 0xfd7046c5u) + (h << 3);
        h = (h ^ 0xb55a4f09u) ^ (h >> 16);
        return h & (m_Keys.size() - 1);
    }
    std::vector<InstanceID> m_Keys;
    std::vector<uint32_t> m_Values;
};

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

// The state of one collection. While an object is walked, the transfer passes the instance IDs it
// meets to GenerateInstanceID, which turns each into a mark on its table entry.
struct GarbageCollectContext : public GenerateIDFunctor
{
    struct Entry
    {
        Object* object;
        uint32_t flags;
    };
    std::vector<Entry> table;
    InstanceIDIndexMap map;
    std::vector<uint32_t> stack;
    // One walk for every search: its meta-flag stack is allocated once.
    PPtrRemapTransfer transfer{0, false};

    // The transfer is given this object's address, so a context must not be copied or moved.
    GarbageCollectContext() { transfer.SetGenerateIDFunctor(this); }

    void MarkEntry(uint32_t index)
    {
        Entry& e = table[index];
        if (e.flags & kEntryMarked)
            return;
        // The bit is set before the push, so an entry reaches the stack at most once and reference
        // cycles end.
        e.flags |= kEntryMarked;
        if (!IsLeafClass(int32_t(e.flags & kEntryClassMask)))
            stack.push_back(index);
    }
    InstanceID GenerateInstanceID(InstanceID id, uint32_t) override
    {
        // An ID with no table entry is ignored and never loaded here. The ID goes back unchanged,
        // so the walk leaves the references as they are.
        uint32_t index;
        if (id != 0 && map.Find(id, index))
            MarkEntry(index);
        return id;
    }
    void Search(uint32_t index) { SearchObject(*table[index].object, int32_t(table[index].flags & kEntryClassMask)); }
    void SearchObject(Object& object, int32_t classID)
    {
        object.TransferRemap(transfer);
        if (classID == ClassID(MonoBehaviour) && s_UnloadHooks.markFromScriptObject)
            s_UnloadHooks.markFromScriptObject(object, *this);
    }
};

UnloadKeepsReferencesOf::UnloadKeepsReferencesOf(const AwakeOrderBuckets& objects) : m_Objects(objects)
{
    s_HeldByLoads.push_back(&m_Objects);
}

UnloadKeepsReferencesOf::~UnloadKeepsReferencesOf()
{
    // Searched by address instead of popped, so scopes need not end in reverse order.
    s_HeldByLoads.erase(std::find(s_HeldByLoads.begin(), s_HeldByLoads.end(), &m_Objects));
}

void MarkInstanceID(InstanceID id, GarbageCollectContext& context)
{
    context.GenerateInstanceID(id, 0);
}

void SetUnloadScriptingHooks(const UnloadScriptingHooks& hooks)
{
    s_UnloadHooks = hooks;
}

// The steps depend on their order: the table is filtered before indices are taken, the map is
// filled before anything is marked, and marking ends before anything is deleted. The entries hold
// raw pointers, so nothing in the table may be destroyed until the unused IDs are collected.
UnloadUnusedAssetsResult GarbageCollectSharedAssets()
{
    const auto start = std::chrono::steady_clock::now();
    GarbageCollectContext c;

    // Find live objects.
    const size_t loadedBefore = GetLoadedObjectCount();
    {
        dynamic_array<Object*> all(kMemTempAlloc);
        FindLoadedObjectsOfClass(ClassID(Object), all);
        c.table.reserve(all.size());
        for (Object* o : all)
        {
            uint32_t flags = uint32_t(o->GetStoredClassID()) & kEntryClassMask;
            if (o->IsPersistent())
                flags |= kEntryPersistent;
            if (o->GetHideFlags() & kHideFlagDontUnload)
                flags |= kEntryKeep;
            c.table.push_back({o, flags});
        }
    }
    std::vector<uint32_t> roots;
    for (size_t i = 0; i < c.table.size();)
    {
        GarbageCollectContext::Entry& e = c.table[i];
        const int32_t classID = int32_t(e.flags & kEntryClassMask);
        const bool persistent = (e.flags & kEntryPersistent) != 0;
        // Scene objects made at run time and bundles are never unloaded here.
        if (((classID == ClassID(GameObject) || classID == ClassID(Transform)) && !persistent) || classID == ClassID(AssetBundle))
        {
            // The last entry takes this place and i stays, so the moved entry is examined next.
            // Indices already in roots are below i and are not disturbed.
            e = c.table.back();
            c.table.pop_back();
            continue;
        }
        bool root = (e.flags & kEntryKeep) != 0;
        // For run-time components this replaces the hide-flag result. A MonoBehaviour is a root
        // only while it sits on a game object; without one it is a data asset that must be reached
        // to survive. Other components are roots in any case, so they need no mark from the game
        // objects dropped above.
        if (!persistent && IsDerivedFrom(classID, ClassID(Component)))
            root = classID != ClassID(MonoBehaviour) || static_cast<Orvan::Component*>(e.object)->GetGameObjectPtr() != nullptr;
        if (root)
            roots.push_back(uint32_t(i));
        ++i;
    }
    const double findLive = MillisecondsSince(start);

    // Create the object mapping: only what is not marked yet.
    const auto mappingStart = std::chrono::steady_clock::now();
    // Built only now, because the filtering above moves entries and would leave stale indices.
    c.map.Reserve(c.table.size());
    for (size_t i = 0; i < c.table.size(); ++i)
        c.map.Insert(c.table[i].object->GetInstanceID(), uint32_t(i));
    for (uint32_t r : roots)
        c.MarkEntry(r);
    const double mapping = MillisecondsSince(mappingStart);

    // Mark.
    const auto markStart = std::chrono::steady_clock::now();
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
        if (Object* manager = GetManagerIfExists(slot))
            MarkInstanceID(manager->GetInstanceID(), c);
    // What asset-bundle requests have loaded and not yet handed out.
    std::vector<InstanceID> pending;
    GetAssetBundleManager().CollectPendingRequestObjects(pending);
    for (InstanceID id : pending)
        MarkInstanceID(id, c);
    if (s_UnloadHooks.markFromScriptMemory)
        s_UnloadHooks.markFromScriptMemory(c);
    GetEngineCallbacks().unloadUnusedAssetsMarkRoots.Invoke(&c);
    // Objects outer loads hold are in no table: each is searched once as a root.
    for (const AwakeOrderBuckets* held : s_HeldByLoads)
        for (int b = 0; b < AwakeOrderBuckets::kBucketCount; ++b)
            for (const AwakeOrderBuckets::Item& item : held->Bucket(b))
                c.SearchObject(*item.object, item.classID);
    // Marks made by a search push further entries, so the loop runs until nothing new is reached.
    // If root 0 references entry 3, the stack goes from 0 to empty to 3, and then to what 3
    // references.
    while (!c.stack.empty())
    {
        const uint32_t index = c.stack.back();
        c.stack.pop_back();
        c.Search(index);
    }
    // This compares counts and reports; the collection still goes on. Objects loaded during
    // marking are not in the table, so they are not deleted by this run.
    if (GetLoadedObjectCount() != loadedBefore)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
    const double mark = MillisecondsSince(markStart);

    // Delete.
    const auto deleteStart = std::chrono::steady_clock::now();
    std::vector<InstanceID> unused;
    std::vector<InstanceID> behaviours;
    for (const GarbageCollectContext::Entry& e : c.table)
        if (!(e.flags & kEntryMarked))
        {
            unused.push_back(e.object->GetInstanceID());
            if (int32_t(e.flags & kEntryClassMask) == ClassID(MonoBehaviour))
                behaviours.push_back(e.object->GetInstanceID());
        }
    // From here on only IDs are used: the disable hook may run code that destroys objects, and an
    // ID that no longer resolves is skipped.
    c.table.clear();
    if (s_UnloadHooks.disableForUnload)
        for (InstanceID id : behaviours)
            if (Object* behaviour = FindObjectByInstanceID(id))
                s_UnloadHooks.disableForUnload(*behaviour);
    BatchDelete(unused.data(), unused.size());
    UnloadUnusedAssetsResult result;
    result.removed = unused.size();
    result.left = GetLoadedObjectCount();
    // With the deletion thread running, this covers unregistering and handing over; the memory may
    // still be being freed when the function returns. WaitForBatchDeletes waits for that.
    const double remove = MillisecondsSince(deleteStart);
    PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", int(result.removed), int(result.left));
    PrintConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                 MillisecondsSince(start), findLive, mapping, mark, remove);
    return result;
}

// ---------------------------------------------------------------- batch deletion

namespace
{
// What the main thread and the deletion thread share. Both counters are guarded by lock; the
// stream carries a count followed by a block of that many pointers.
struct BatchDeleter
{
    Thread thread;
    StreamRingBuffer stream;
    std::mutex lock;
    std::condition_variable freed;
    uint64_t submitted = 0;
    uint64_t done = 0;
};
BatchDeleter* s_Deleter = nullptr;

void FreeObjectMemory(Object* object)
{
    DestroyAndFreeObject(object);
}

void* BatchDeleteLoop(void* user)
{
    BatchDeleter& d = *static_cast<BatchDeleter*>(user);
    for (;;)
    {
        const int32_t count = d.stream.ReadValue<int32_t>();
        d.stream.CommitRead();
        // A count of zero is the request to stop.
        if (count <= 0)
            return nullptr;
        // The writer never sends more than kBatchSize pointers, which is what the local array
        // holds. They are copied out so that the ring space is given back before the slow part,
        // the destructors.
        const void* batch = d.stream.ReserveRead(uint32_t(count) * sizeof(Object*), 8);
        if (!batch)
            return nullptr;
        Object* objects[kBatchSize];
        std::memcpy(objects, batch, size_t(count) * sizeof(Object*));
        d.stream.CommitRead();
        // A slot is null when its ID was not found or its object was already freed on the main
        // thread.
        for (int32_t i = 0; i < count; ++i)
            if (objects[i])
                FreeObjectMemory(objects[i]);
        // Counted only after the whole batch is freed, so a waiter that sees done equal to
        // submitted knows the memory is gone.
        std::lock_guard<std::mutex> guard(d.lock);
        ++d.done;
        d.freed.notify_all();
    }
}

// Unregisters the object on the main thread. Scene-graph objects are freed
// right away: their destructors leave main-thread lists. The rest goes to the thread.
Object* DetachForDeletion(Object* object)
{
    if (object->IsDerivedFrom(ClassID(GameObject)) || object->IsDerivedFrom(ClassID(Component)))
    {
        // The null return tells BatchDelete that there is nothing left to free.
        DeleteObjectUnlocked(object);
        return nullptr;
    }
    // Only the clean-up happens here, under the caller's table lock; the caller must still free
    // the returned object.
    object->CleanupBeforeDelete();
    return object;
}
} // namespace

void CreateBatchDeleteThread()
{
    // A second call keeps the running thread.
    if (s_Deleter)
        return;
    s_Deleter = new BatchDeleter();
    // The stream has to exist before the thread runs, as the loop starts by reading from it.
    s_Deleter->stream.Create(StreamRingBuffer::kModeThreaded, 1024 * 1024);
    s_Deleter->thread.SetName("BatchDeleteObjects");
    s_Deleter->thread.SetPriority(1);
    s_Deleter->thread.Run(&BatchDeleteLoop, s_Deleter);
}

void ShutdownBatchDeleteThread()
{
    if (!s_Deleter)
        return;
    // The stop count is queued behind the batches already written, so they are freed first. The
    // stream and the deleter go only after the thread has ended; later BatchDelete calls free on
    // the calling thread.
    s_Deleter->stream.WriteValue<int32_t>(0);
    s_Deleter->stream.CommitWrite();
    s_Deleter->thread.WaitForExit(false);
    s_Deleter->stream.Destroy();
    delete s_Deleter;
    s_Deleter = nullptr;
}

bool IsBatchDeleteThreadRunning()
{
    return s_Deleter != nullptr;
}

void WaitForBatchDeletes()
{
    if (!s_Deleter)
        return;
    std::unique_lock<std::mutex> guard(s_Deleter->lock);
    // The condition is tested under the lock before sleeping and after each wake-up, so a batch
    // finished earlier is not missed. With nothing submitted, 0 equals 0 and the call returns at
    // once.
    s_Deleter->freed.wait(guard, [] { return s_Deleter->done == s_Deleter->submitted; });
}

// Works through the IDs in groups of at most kBatchSize: 600 IDs make batches of 256, 256 and 88.
// A count of zero does nothing, and IDs that resolve to no object leave null slots.
void BatchDelete(const InstanceID* instanceIDs, size_t count)
{
    size_t next = 0;
    while (next < count)
    {
        const size_t n = std::min(count - next, kBatchSize);
        Object* objects[kBatchSize];
        for (size_t i = 0; i < n; ++i)
            objects[i] = FindObjectByInstanceID(instanceIDs[next + i]);
        {
            // Held for one batch at a time and released before any memory is freed or the stream
            // is written, so a wait for ring space does not block other users of the table.
            ObjectTableLock lock;
            for (size_t i = 0; i < n; ++i)
                if (objects[i])
                    objects[i] = DetachForDeletion(objects[i]);
        }
        next += n;
        if (!s_Deleter)
        {
            for (size_t i = 0; i < n; ++i)
                if (objects[i])
                    FreeObjectMemory(objects[i]);
            continue;
        }
        {
            // Raised before the batch is written, so done can never run ahead of submitted.
            std::lock_guard<std::mutex> guard(s_Deleter->lock);
            ++s_Deleter->submitted;
        }
        // The count is committed on its own because the reader needs it to know how large a block
        // to reserve. Both sides must keep the same sequence and the alignment of 8.
        s_Deleter->stream.WriteValue<int32_t>(int32_t(n));
        s_Deleter->stream.CommitWrite();
        // With 8-byte pointers a full batch takes 2048 bytes, far below the 1 MiB ring.
        void* slots = s_Deleter->stream.ReserveWrite(uint32_t(n * sizeof(Object*)), 8);
        std::memcpy(slots, objects, n * sizeof(Object*));
        s_Deleter->stream.CommitWrite();
    }
}
