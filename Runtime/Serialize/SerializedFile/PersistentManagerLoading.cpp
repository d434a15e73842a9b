// The loading half of the persistent manager: producing objects by class,
// reading them from their files, the activation queue and the awake order.
#include <algorithm>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

namespace
{
// While this is null, Awake gives scripts order 0 and they fall back to descending instance ID.
ScriptExecutionOrderFunction s_ExecutionOrder = nullptr;

enum : int32_t
{
    kClassGameObject = 1,
    kClassComponent = 2,
    kClassTransform = 4,
    kClassGameManager = 9,
    kClassMaterial = 21,
    kClassTexture = 27,
    kClassShader = 48,
    kClass50 = 50,
    kClassCollider2D = 53,
    kClassRigidbody = 54,
    kClassAnimator = 95,
    kClassMonoBehaviour = 114,
    kClassTerrainData = 156,
    kClassCanvas = 223,
    kClassRectTransform = 224,
};
} // namespace

void SetScriptExecutionOrderFunction(ScriptExecutionOrderFunction function)
{
    s_ExecutionOrder = function;
}

// Awake order.

int AwakeOrderBuckets::BucketOfClass(int32_t classID)
{
    // A lower bucket awakes earlier: managers 0, game objects 1, transforms 2, then assets in 3 to
    // 7 and components from 8 up. Materials (5) follow shaders (4) and textures (3).
    if (classID == kClassTransform || classID == kClassRectTransform)
        return 2;
    if (classID == kClassMonoBehaviour)
        return 13;
    if (classID == kClassGameObject)
        return 1;
    if (classID == kClassTerrainData)
        return 6;
    if (classID == kClassAnimator)
        return 12;
    if (classID == kClass50 || classID == kClassRigidbody)
        return 9;
    if (IsDerivedFrom(classID, kClassCollider2D))
        return 10;
    if (classID == kClassCanvas)
        return 8;
    // This catches the components without a bucket of their own. A component class that needs
    // another place must be tested above this line, or it lands in 11.
    if (IsDerivedFrom(classID, kClassComponent))
        return 11;
    if (IsDerivedFrom(classID, kClassGameManager))
        return 0;
    if (classID == kClassMaterial)
        return 5;
    if (classID == kClassShader)
        return 4;
    if (classID == kClassTexture)
        return 3;
    // Unlisted classes awake after the named assets and before the components.
    return 7;
}

// The instance ID is stored beside the pointer because the awake passes look each object up again
// by ID instead of following a pointer that may have gone stale.
void AwakeOrderBuckets::Add(Object* object)
{
    const int32_t classID = object->GetClassID();
    std::vector<Item>& bucket = m_Buckets[BucketOfClass(classID)];
    // One allocation for a small activation's few objects, not one per doubling.
    if (bucket.capacity() == 0)
        bucket.reserve(8);
    bucket.push_back({object, object->GetInstanceID(), classID});
}

// This must run before SortAndAwake or Awake: both find objects through the table and silently
// skip one that is not registered. The table lock is taken once for the whole batch, which is why
// the unlocked variant is called.
void AwakeOrderBuckets::RegisterAll()
{
    ObjectTableLock lock;
    for (auto& bucket : m_Buckets)
        for (Item& item : bucket)
            RegisterObjectUnlocked(item.object);
}

// Within a bucket objects awake by ascending instance ID. Script execution order plays no part
// here, unlike in Awake.
void AwakeOrderBuckets::SortAndAwake()
{
    for (auto& bucket : m_Buckets)
    {
        std::sort(bucket.begin(), bucket.end(), [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
        // The lookup is repeated just before each call, since the awake of an earlier object may
        // have destroyed this one.
        for (Item& item : bucket)
            if (Object* object = FindObjectByInstanceID(item.instanceID))
                object->AwakeAfterLoad(kDidLoadFromDisk);
    }
}

void AwakeOrderBuckets::Awake(int awakeMode, bool checkConsistency)
{
    // Game objects and transforms are all checked before anything awakes, bucket 0 included. The
    // other buckets are checked only when their turn comes.
    if (checkConsistency)
        for (int b : {1, 2})
            for (Item& item : m_Buckets[b])
                if (Object* object = FindObjectByInstanceID(item.instanceID))
                    object->CheckConsistency();
    for (int b = 0; b < kBucketCount; ++b)
    {
        std::vector<Item>& bucket = m_Buckets[b];
        // Only the script bucket is sorted here; the others awake in the order they were added.
        if (b == 13)
        {
            // The order is fetched once per script and kept beside the item, so the sort does not
            // call the function on every comparison.
            std::vector<std::pair<int, Item>> ordered;
            for (Item& item : bucket)
            {
                int order = 0;
                Object* object = FindObjectByInstanceID(item.instanceID);
                if (object && s_ExecutionOrder && object->IsDerivedFrom(kClassMonoBehaviour))
                    order = s_ExecutionOrder(object);
                ordered.push_back({order, item});
            }
            // Lower order goes first, and equal orders go by descending ID. For example (0, ID
            // 10), (-5, ID 4), (0, ID 20) becomes 4, 20, 10.
            std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& c) {
                return a.first != c.first ? a.first < c.first : a.second.instanceID > c.second.instanceID;
            });
            for (size_t i = 0; i < ordered.size(); ++i)
                bucket[i] = ordered[i].second;
        }
        // Buckets 1 and 2 had their check before the loop and must not get a second one.
        if (checkConsistency && b != 1 && b != 2)
            for (Item& item : bucket)
                if (Object* object = FindObjectByInstanceID(item.instanceID))
                    object->CheckConsistency();
        for (Item& item : bucket)
            if (Object* object = FindObjectByInstanceID(item.instanceID))
                object->AwakeAfterLoad(awakeMode);
    }
}

void AwakeOrderBuckets::Free()
{
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    for (auto& bucket : m_Buckets)
        std::vector<Item>().swap(bucket);
}

void LoadProgress::Advance()
{
    // The count is capped at total, so extra calls cannot push the result past scale. With total 4
    // and scale 0.5, going from done 1 to 2 reports 2 * 0.5 / 4 = 0.25.
    done = std::min(done + 1.0f, total);
    // A total of zero reports 1 and avoids the division.
    if (progress)
        *progress = total == 0.0f ? 1.0f : done * scale / total;
}

void LoadProgress::Invoke(Object* object) const
{
    // Each entry pairs a function with the user data handed back to it, and they run in list
    // order.
    for (const auto& callback : callbacks)
        callback.first(object, callback.second);
}

// Loading.

Object* PersistentManager::IntegrateQueuedObject(InstanceID id)
{
    // The caller must already hold m_IntegrationLock, and both exits release it. An entry whose
    // read has not completed counts as not found.
    auto it = m_ActivationQueue.find(id);
    if (it == m_ActivationQueue.end() || !it->second.loadCompleted)
    {
        m_IntegrationLock.Unlock();
        return nullptr;
    }
    Object* object = it->second.object;
    m_ActivationQueue.erase(it);
    RegisterObjectLocked(object);
    // The lock is released before the awake call, so other threads can use the queue while the
    // object awakes.
    m_IntegrationLock.Unlock();
    object->AwakeAfterLoad(kDidLoadFromDisk);
    return object;
}

// An object already read into the queue is integrated without taking the main lock. Otherwise it
// is read from its file, and FinishPendingLoads then reads what it refers to and awakes the lot
// before the pointer is returned.
Object* PersistentManager::LoadObject(InstanceID id)
{
    m_IntegrationLock.Lock();
    if (Object* object = IntegrateQueuedObject(id))
        return object;
    MutexLock lock(m_MainLock);
    // The index is -1 while no read is under way. Because this thread now holds the main lock,
    // another value means the call came from inside a read on this same thread.
    if (m_LoadingFileIndex != -1)
    {
        // A reference into a file that cannot be opened is null, as it would be after the read: no recursion.
        if (ReferencesUnloadableFile(id))
            return nullptr;
        ErrorString("Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors of C# classes may not load objects either. See stacktrace.)");
        return nullptr;
    }
    Object* object = LoadObjectFromFile(id);
    if (object)
        FinishPendingLoads();
    return object;
}

// The object is only read into the activation queue here; it is neither registered nor awake when
// this returns. LoadObject and LoadPendingQueuedObjects build on that.
Object* PersistentManager::LoadObjectFromFile(InstanceID id)
{
    // Callers such as LoadObject already hold this lock, so it has to stay recursive.
    MutexLock lock(m_MainLock);
    {
        MutexLock integration(m_IntegrationLock);
        auto it = m_ActivationQueue.find(id);
        // A started entry is returned even if its read is unfinished. That ends reference cycles:
        // when A refers to B and B back to A, the second request for A gets the same object.
        if (it != m_ActivationQueue.end() && it->second.loadStarted)
            return it->second.object;
    }
    SerializedObjectIdentifier identifier;
    SerializedFile* file;
    if (!FindFileObject(id, identifier, file))
        return nullptr;
    Object* object = ProduceQueued(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, id, true);
    if (!object)
        return nullptr;
    // ReadQueued leaves the index at -1. When this call is nested in another read, the outer file
    // and persistence flag must come back, or the outer read would look finished.
    const int32_t previous = m_LoadingFileIndex;
    const bool previousPersistent = m_LoadingPersistent;
    ReadQueued(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, id, *object, true);
    m_LoadingFileIndex = previous;
    m_LoadingPersistent = previousPersistent;
    return object;
}

// The queue entry is looked up again under the integration lock: once the lock
// is given back another thread may integrate and erase it, so callers keep the
// object itself, never the entry.
void PersistentManager::ReadQueued(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier, InstanceID id, Object& object,
                                   bool makePersistent)
{
    const TypeTree* tree = nullptr;
    bool byTree = false;
    // Nested ReadObjectOnLoadingThread calls compare against this index to tell whether a
    // reference stays in the file being read.
    m_LoadingFileIndex = fileIndex;
    m_LoadingPersistent = makePersistent;
    // A failed read is counted on its stream, provided the index is in range. The entry is still
    // marked completed below, so the object is not read again and leaves the queue normally.
    if (!file.ReadObject(localIdentifier, 1, makePersistent, &tree, &byTree, object) && fileIndex >= 0 && size_t(fileIndex) < m_Streams.size())
        ++m_Streams[fileIndex].readErrors;
    m_LoadingFileIndex = -1;
    MutexLock integration(m_IntegrationLock);
    object.AwakeOnLoadingThread();
    auto it = m_ActivationQueue.find(id);
    if (it != m_ActivationQueue.end())
    {
        it->second.storedTypeTree = tree;
        it->second.readByTypeTree = byTree;
        it->second.loadCompleted = true;
    }
}

// There is one object per ID: an existing entry is returned, and a new object is made only if
// there is none. startLoad and hold can set their flags on an existing entry but never clear them.
Object* PersistentManager::ProduceQueued(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier, InstanceID id, bool startLoad,
                                         bool* wasStarted, bool hold)
{
    MutexLock integration(m_IntegrationLock);
    auto it = m_ActivationQueue.find(id);
    // This must be read before loadStarted is set below, since callers use it to decide whether
    // the read is still theirs to do.
    if (wasStarted)
        *wasStarted = it != m_ActivationQueue.end() && it->second.loadStarted;
    if (it != m_ActivationQueue.end())
    {
        if (startLoad)
            it->second.loadStarted = true;
        if (hold)
            it->second.heldForActivation = true;
        return it->second.object;
    }
    // The object is created with the integration lock held, so two threads asking for the same ID
    // cannot each make one.
    Object* object = ProduceFileObject(file, fileIndex, localIdentifier, id);
    if (!object)
        return nullptr;
    ActivationEntry entry;
    entry.instanceID = id;
    entry.object = object;
    entry.loadStarted = startLoad;
    entry.heldForActivation = hold;
    m_ActivationQueue.emplace(id, entry);
    return object;
}

// Only an object of the stored class is made here; its data is filled in later by ReadQueued. Null
// means the file has no such object or the class cannot be produced.
Object* PersistentManager::ProduceFileObject(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier, InstanceID id)
{
    int32_t classID;
    SerializedScriptReference script;
    MemoryLabel label;
    if (!file.GetProduceData(localIdentifier, classID, script, label))
        return nullptr;
    Object* object = ProduceObject(classID, id, kMemBaseObject, kCreateObjectFromNonMainThread);
    if (!object)
    {
        ErrorString(FormatString("Could not produce class with ID %d.\nThis could be caused by a class being stripped from the build even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.", classID).c_str());
        return nullptr;
    }
    // Script components learn their script before their data is read; the
    // scripting runtime does that once it exists.
    (void)fileIndex;
    return object;
}

// This resolves a reference without reading its target. It tries the object table, then the queue,
// then makes an unread object.
Object* PersistentManager::GetObjectOnLoadingThread(InstanceID id)
{
    if (Object* object = FindObjectByInstanceID(id))
        return object;
    MutexLock integration(m_IntegrationLock);
    auto it = m_ActivationQueue.find(id);
    if (it != m_ActivationQueue.end())
        return it->second.object;
    MutexLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    SerializedFile* file;
    if (!FindFileObject(id, identifier, file))
    {
        ReferencesUnloadableFile(id);
        return nullptr;
    }
    // With startLoad false the entry stays unstarted, which is what LoadPendingQueuedObjects looks
    // for when it reads the data later.
    return ProduceQueued(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, id, false);
}

// Unlike GetObjectOnLoadingThread, this tries to have the target's data read before returning. An
// object already in the table is taken as it is.
Object* PersistentManager::ReadObjectOnLoadingThread(InstanceID id)
{
    if (Object* object = FindObjectByInstanceID(id))
        return object;
    MutexLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    SerializedFile* file;
    if (!FindFileObject(id, identifier, file))
        return nullptr;
    // A target in another file takes the ordinary path, which saves and restores the loading state
    // itself.
    if (identifier.serializedFileIndex != m_LoadingFileIndex)
        return LoadObjectFromFile(id);
    // A later object of this very file. Its read is marked started, so the file's
    // own pass does not read it a second time; one begun already (an object
    // referring back to one whose read is under way) is left as it is.
    bool started = false;
    Object* object = ProduceQueued(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, id, true, &started);
    if (!object || started)
        return object;
    // Each read ahead nests on the loading thread's small stack: a long chain of
    // such references stops at the budget and that one reference stays empty.
    const char here = 0;
    // The address of a local shows how deep the stack is. The outermost read ahead records the
    // base; deeper frames lie at lower addresses, so base minus current is the number of bytes
    // used. This relies on a stack that grows downward.
    const uintptr_t at = reinterpret_cast<uintptr_t>(&here);
    if (m_ReadsAhead == 0)
        m_ReadAheadBase = at;
    else if (m_ReadAheadBase - at > kReadAheadStackBudget)
    {
        {
            // Clearing the mark ProduceQueued has just set hands the read back: the file's own
            // pass or LoadPendingQueuedObjects will do it from a shallower stack.
            MutexLock integration(m_IntegrationLock);
            auto it = m_ActivationQueue.find(id);
            if (it != m_ActivationQueue.end())
                it->second.loadStarted = false;
        }
        ErrorString(FormatString("A chain of references in '%s' is too long to read ahead; a reference to a later object stays empty.",
                                 file->GetPath().c_str()).c_str());
        return object;
    }
    const int32_t previousFile = m_LoadingFileIndex;
    const bool previousPersistent = m_LoadingPersistent;
    ++m_ReadsAhead;
    // The outer read's persistence flag is passed on, so an object read ahead is treated like the
    // one that refers to it.
    ReadQueued(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, id, *object, previousPersistent);
    --m_ReadsAhead;
    // ReadQueued reset the index to -1. Without restoring it, the outer read's next reference into
    // this file would be taken for one into another file.
    m_LoadingFileIndex = previousFile;
    m_LoadingPersistent = previousPersistent;
    return object;
}

// The object may still be unread; FindCompletedInActivationQueue returns only those whose read is
// done.
Object* PersistentManager::FindInActivationQueue(InstanceID id)
{
    MutexLock integration(m_IntegrationLock);
    auto it = m_ActivationQueue.find(id);
    return it != m_ActivationQueue.end() ? it->second.object : nullptr;
}

Object* PersistentManager::FindCompletedInActivationQueue(InstanceID id)
{
    MutexLock integration(m_IntegrationLock);
    auto it = m_ActivationQueue.find(id);
    return it != m_ActivationQueue.end() && it->second.loadCompleted ? it->second.object : nullptr;
}

size_t PersistentManager::GetActivationQueueSize()
{
    MutexLock integration(m_IntegrationLock);
    return m_ActivationQueue.size();
}

// FinishPendingLoads loops until this is zero, so held entries must stay out of the count.
size_t PersistentManager::CountUnheldInActivationQueue()
{
    MutexLock integration(m_IntegrationLock);
    size_t count = 0;
    for (const auto& entry : m_ActivationQueue)
        count += entry.second.heldForActivation ? 0 : 1;
    return count;
}

// Releasing only clears the flag. The object awakes with the next AwakeQueuedObjects, and IDs that
// are not queued are ignored.
void PersistentManager::ReleaseActivationHold(const InstanceID* ids, int count)
{
    MutexLock integration(m_IntegrationLock);
    for (int i = 0; i < count; ++i)
    {
        auto it = m_ActivationQueue.find(ids[i]);
        if (it != m_ActivationQueue.end())
            it->second.heldForActivation = false;
    }
}

// The objects are left in the activation queue; the caller has to integrate and awake them.
void PersistentManager::LoadObjectsByInstanceID(const InstanceID* ids, int count, LoadProgress& progress)
{
    MutexLock lock(m_MainLock);
    // The list is copied because skipped IDs are overwritten with 0 below. A negative count gives
    // an empty list.
    std::vector<InstanceID> todo(ids, ids + std::max(count, 0));
    {
        MutexLock integration(m_IntegrationLock);
        for (InstanceID& id : todo)
            if (m_ActivationQueue.count(id))
                id = 0;
        ClearLoadedInstanceIDs(todo.data(), int(todo.size()));
    }
    for (InstanceID id : todo)
    {
        // Progress moves for skipped IDs too, so it still reaches the end when some objects are
        // already present.
        progress.Advance();
        if (id == 0)
            continue;
        SerializedObjectIdentifier identifier;
        SerializedFile* file;
        if (!FindFileObject(id, identifier, file))
            continue;
        // This also covers an ID listed twice: the second time it is already started, so it is not
        // read again, though the callbacks do run again.
        bool started = false;
        Object* object = ProduceQueued(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, id, true, &started);
        if (!object)
            continue;
        // One read ahead of its turn (an earlier object referred to it) is not read again.
        if (!started)
            ReadQueued(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, id, *object, true);
        progress.Invoke(object);
    }
    LoadPendingQueuedObjects();
}

// Returns true on failure, meaning the file could not be opened, and false otherwise. Single
// objects that cannot be produced are skipped without changing the result. Nothing awakes here.
bool PersistentManager::LoadFileObjects(const std::string& path, const int64_t* localIdentifiers, InstanceID* instanceIDs, int count,
                                        bool preallocate, LoadProgress& progress, const uint8_t* holdForActivation)
{
    MutexLock lock(m_MainLock);
    const int32_t fileIndex = InsertPathName(path, true);
    StreamEntry* stream = OpenStream(fileIndex);
    if (!stream || !stream->file)
        return true;
    SerializedFile& file = *stream->file;
    std::vector<int64_t> allIdentifiers;
    std::vector<InstanceID> allIDs;
    // A count of -1 means the whole file. The caller's arrays are then ignored and may be null,
    // and total grows by the number of objects found.
    if (count == -1)
    {
        GetLocalIdentifiersInFile(path, allIdentifiers);
        progress.total += float(allIdentifiers.size());
        allIDs.assign(allIdentifiers.size(), 0);
        localIdentifiers = allIdentifiers.data();
        instanceIDs = allIDs.data();
        count = int(allIdentifiers.size());
    }
    if (preallocate)
    {
        m_Remapper.ReserveFile(fileIndex, localIdentifiers, count, instanceIDs);
    }
    else
    {
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = m_Remapper.GetOrCreate({fileIndex, localIdentifiers[i]});
        MutexLock integration(m_IntegrationLock);
        // The caller's array is changed: an object already in the queue gets ID 0, which the loop
        // below skips.
        for (int i = 0; i < count; ++i)
            if (m_ActivationQueue.count(instanceIDs[i]))
                instanceIDs[i] = 0;
        ClearLoadedInstanceIDs(instanceIDs, count);
    }
    for (int i = 0; i < count; ++i)
    {
        progress.Advance();
        if (instanceIDs[i] == 0)
            continue;
        bool started = false;
        // The hold array is optional and runs parallel to localIdentifiers. A held object stays
        // queued until its hold is released or it is extracted.
        const bool hold = holdForActivation && holdForActivation[i];
        Object* object = ProduceQueued(file, fileIndex, localIdentifiers[i], instanceIDs[i], true, &started, hold);
        if (!object)
            continue;
        // One read ahead of its turn (an earlier object referred to it) is not read again.
        if (!started)
            ReadQueued(file, fileIndex, localIdentifiers[i], instanceIDs[i], *object, !preallocate);
        progress.Invoke(object);
    }
    m_LoadingFileIndex = -1;
    LoadPendingQueuedObjects();
    // The reserved range is dropped last, once the objects and their pending references have been
    // read.
    if (preallocate)
        m_Remapper.ClearRange();
    return false;
}

bool PersistentManager::LoadFileCompletely(const std::string& path)
{
    LoadProgress progress;
    const bool failed = LoadFileObjects(path, nullptr, nullptr, -1, false, progress);
    // This runs after LoadFileObjects has given back the main lock, and it awakes everything
    // unheld in the queue, not only this file's objects.
    AwakeQueuedObjects();
    return failed;
}

void PersistentManager::LoadPendingQueuedObjects()
{
    // Reading one object can queue others, so passes repeat until nothing is unstarted. If A
    // refers to B and B to C, B is read in the first pass and C in the next.
    for (;;)
    {
        // The IDs are copied out because reading adds entries to the queue while the list is being
        // worked through.
        std::vector<InstanceID> pending;
        {
            MutexLock integration(m_IntegrationLock);
            for (const auto& entry : m_ActivationQueue)
                if (!entry.second.loadStarted)
                    pending.push_back(entry.first);
        }
        if (pending.empty())
            return;
        // Sorting makes the read order independent of the order in which the queue is walked.
        std::sort(pending.begin(), pending.end());
        for (InstanceID id : pending)
        {
            if (!LoadObjectFromFile(id))
            {
                // Nothing can be read for it: it leaves the queue and its references stay null.
                MutexLock integration(m_IntegrationLock);
                auto it = m_ActivationQueue.find(id);
                // An entry that stayed unstarted has to go, or the outer loop would find it again
                // in every pass and never end.
                if (it != m_ActivationQueue.end() && !it->second.loadStarted)
                {
                    DestroyAndFreeObject(it->second.object);
                    m_ActivationQueue.erase(it);
                }
            }
        }
    }
}

// Awaking can load more objects, so reading and awaking alternate until only held entries are
// left.
void PersistentManager::FinishPendingLoads()
{
    while (CountUnheldInActivationQueue() != 0)
    {
        LoadPendingQueuedObjects();
        AwakeQueuedObjects();
    }
}

// Unheld entries are taken out and registered under the lock, then awake without it. loadCompleted
// is not checked, so pending reads should be finished first.
void PersistentManager::AwakeQueuedObjects()
{
    AwakeOrderBuckets buckets;
    buckets.Init(kMemTempAlloc);
    {
        MutexLock integration(m_IntegrationLock);
        for (auto it = m_ActivationQueue.begin(); it != m_ActivationQueue.end();)
        {
            if (it->second.heldForActivation)
            {
                ++it;
                continue;
            }
            buckets.Add(it->second.object);
            it = m_ActivationQueue.erase(it);
        }
        // The whole batch is registered before the first awake, so an object can find the others
        // by ID whatever their order.
        buckets.RegisterAll();
    }
    buckets.SortAndAwake();
    buckets.Free();
}

// Holds are ignored, and the objects are not registered: the caller must call RegisterAll on the
// buckets before awaking them. An ID given twice is added once, as its entry is gone by then.
void PersistentManager::ExtractFromActivationQueue(const InstanceID* ids, int count, AwakeOrderBuckets& buckets)
{
    MutexLock integration(m_IntegrationLock);
    for (int i = 0; i < count; ++i)
    {
        auto it = m_ActivationQueue.find(ids[i]);
        if (it == m_ActivationQueue.end())
            continue;
        buckets.Add(it->second.object);
        m_ActivationQueue.erase(it);
    }
}

// The queue is left untouched and held entries are included. IDs are appended in bucket order, but
// within a bucket they are not sorted as SortAndAwake would sort them.
void PersistentManager::CopyActivationQueueOrder(std::vector<InstanceID>& queue)
{
    AwakeOrderBuckets buckets;
    {
        MutexLock integration(m_IntegrationLock);
        for (auto& entry : m_ActivationQueue)
            buckets.Add(entry.second.object);
    }
    for (int b = 0; b < AwakeOrderBuckets::kBucketCount; ++b)
        for (const AwakeOrderBuckets::Item& item : buckets.Bucket(b))
            queue.push_back(item.instanceID);
}

// The stored data is read into the existing object, which keeps its address and instance ID and
// does not pass through the activation queue.
bool PersistentManager::ReloadFromDisk(Object* object)
{
    MutexLock lock(m_MainLock);
    SerializedObjectIdentifier identifier;
    // An ID with no stored location gets its own message, apart from one whose location is known
    // but cannot be reached.
    if (!m_Remapper.Find(object->GetInstanceID(), identifier))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", object->GetInstanceID());
        return false;
    }
    SerializedFile* file;
    if (!FindFileObject(object->GetInstanceID(), identifier, file))
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", object->GetInstanceID());
        return false;
    }
    const TypeTree* tree = nullptr;
    bool byTree = false;
    m_LoadingFileIndex = identifier.serializedFileIndex;
    file->ReadObject(identifier.localIdentifierInFile, 1, true, &tree, &byTree, *object);
    object->AwakeOnLoadingThread();
    // The index must be reset before AwakeAfterLoad, because LoadObject refuses to load anything
    // while it is not -1.
    m_LoadingFileIndex = -1;
    object->AwakeAfterLoad(kDidLoadFromDisk);
    FinishPendingLoads();
    return true;
}
