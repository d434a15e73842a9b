/*
 * Keeps the process-wide map from instance IDs to live objects and runs each object's path from
 * factory to freed memory. ProduceObject calls the class factory, stores the ID and class in the
 * object and registers it. Lookups go through the map under one re-entrant lock and, where loading
 * is allowed, fall back to the persistent provider. Deletion sends the destroy event, takes the
 * object out of the map, runs its clean-up, then destroys and frees it. The provider's lock comes
 * before the table lock, so provider calls here are made before the table lock is taken.
 */
#include "Runtime/Objects/BaseObject.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "Runtime/Core/Containers/FixedBlockPool.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/HierarchyStateSerial.h"
#include "Runtime/Objects/InstanceIDToObjectMap.h"

namespace
{
// The table record lives under "BaseObject", its buckets under "STL".
StaticObjectHolder<InstanceIDToObjectMap> s_ObjectTable(kMemBaseObject, 16, "InstanceIDToObjectMap", nullptr,
                                                        kStaticObjectCreateOnInit, 0);
// The table's lock, taken for every lookup, insert and erase: one exchange to
// take it and a plain store to give it back, and the holder's own nested takes
// only compare the owner. A waiter spins briefly, then yields, then sleeps: the
// table is mostly held for one lookup at a time, but start-up and unloading hold
// it for whole passes.
class ObjectTableMutex
{
public:
    void Lock()
    {
        // The address of a thread-local variable differs between live threads, so it serves as the
        // thread's identity without a system call.
        const void* me = &t_Token;
        // Only this thread writes itself as the owner, so a relaxed read that sees it is exact.
        if (m_Owner.load(std::memory_order_relaxed) == me)
        {
            ++m_Depth;
            return;
        }
        // Attempts 0 to 63 pause the processor, 64 to 1023 yield, and from 1024 on each sleeps 50
        // microseconds. The plain read before the exchange keeps waiters from contending for the
        // cache line while the lock is held. The weak exchange may fail without cause, which costs
        // just another turn.
        for (unsigned attempt = 0;; ++attempt)
        {
            const void* expected = nullptr;
            if (m_Owner.load(std::memory_order_relaxed) == nullptr &&
                m_Owner.compare_exchange_weak(expected, me, std::memory_order_acquire, std::memory_order_relaxed))
                break;
            if (attempt < 64)
                CpuRelax();
            else if (attempt < 1024)
                std::this_thread::yield();
            else
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        m_Depth = 1;
    }
    // Call it from the owning thread, once per Lock. A depth of 2 drops to 1 and the lock stays
    // held; at 0 the release store makes this thread's table changes visible to the next thread
    // that acquires it.
    void Unlock()
    {
        if (--m_Depth == 0)
            m_Owner.store(nullptr, std::memory_order_release);
    }

private:
    static void CpuRelax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    // Only its address is used; the value is never read.
    static thread_local char t_Token;
    std::atomic<const void*> m_Owner{nullptr};
    // Touched only by the owner.
    int m_Depth = 0;
};
thread_local char ObjectTableMutex::t_Token = 0;
ObjectTableMutex s_ObjectTableMutex;
// Shared by the main thread, the loading thread and the scene manager: atomic.
std::atomic<int32_t> s_LowestRuntimeInstanceID{-10};
std::atomic<int> s_ImmediateDestructionDisabled{0};
std::atomic<uint64_t> s_ObjectDestructions{0};
// Null until a provider is installed; each call through it in the functions below tests for that
// first.
PersistentObjectProvider* s_PersistentProvider = nullptr;
ScriptingObjectHooks s_ScriptingHooks;
std::atomic<ObjectLeftTableCallback> s_LeftTableCallback{nullptr};

// May answer null when the holder has no table; callers treat that as an empty table or a failed
// insert.
InstanceIDToObjectMap* Table()
{
    return s_ObjectTable.Get();
}

Object* LookupLocked(InstanceID id)
{
    InstanceIDToObjectMap* table = Table();
    // Zero and the reserved keys are refused by InsertUnlocked, so they can't name an object and
    // are answered without a search.
    if (!table || id == 0 || InstanceIDToObjectMap::IsReservedKey(id) || table->empty())
        return nullptr;
    auto it = table->find(id);
    return it == table->end() ? nullptr : it->second;
}

// The lock is released before returning, so the pointer alone does not keep the object alive
// against a deletion on another thread.
Object* Lookup(InstanceID id)
{
    ObjectTableLock lock;
    return LookupLocked(id);
}

// Inserts under the caller's lock. Refuses reserved identifiers and an
// identifier that already names another object (the existing entry stays).
bool InsertUnlocked(Object* object)
{
    const InstanceID id = object->GetInstanceID();
    InstanceIDToObjectMap* table = Table();
    if (!table)
        return false;
    if (id == 0 || InstanceIDToObjectMap::IsReservedKey(id))
    {
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), "Object can not be registered with the reserved instance ID %d", id);
        ErrorString(buffer);
        return false;
    }
    // insert leaves an existing entry as it is. Registering the same object twice under one ID
    // therefore succeeds, and only a different object under that ID is an error.
    auto result = table->insert(std::make_pair(id, object));
    if (!result.second && result.first->second != object)
    {
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), "Instance ID %d is already registered to another object", id);
        ErrorString(buffer);
        return false;
    }
    return true;
}

// Event entries: 24-byte blocks of one pool (main-thread state, no lock).
struct EventPool
{
    FixedBlockPool pool{"EventManager", sizeof(ObjectEventEntry), 4096, kMemPoolAlloc, 16};
};
StaticObjectHolder<EventPool> s_EventPool(kMemPoolAlloc, 16, "EventManager", nullptr, kStaticObjectCreateOnInit, 0);

void FreeEventEntry(ObjectEventEntry* entry)
{
    s_EventPool.Get()->pool.Deallocate(entry);
}

// Creates the pool on demand if the holder has none yet. FreeEventEntry needs no such test,
// because an entry to free came from the pool.
ObjectEventEntry* AllocateEventEntry()
{
    if (!s_EventPool.Exists())
        s_EventPool.Create();
    return static_cast<ObjectEventEntry*>(s_EventPool.Get()->pool.Allocate());
}
} // namespace

// Only the label goes into the header here; hide flags, persistent bit and class ID start at zero.
// The class ID can't be stored yet: during a base constructor GetClassID would answer for Object,
// so StoreClassID runs after the factory returns.
Object::Object(MemoryLabel label, ObjectCreationMode)
    : m_InstanceID(0),
      m_Header(static_cast<uint32_t>(label) & kMemLabelMask),
      m_EventIndex(nullptr),
      m_ScriptingHandle(0),
      m_CachedScriptingObject(nullptr)
{
}

Object::~Object()
{
    s_ObjectDestructions.fetch_add(1, std::memory_order_relaxed);
}

// Compare two readings for equality only. An ordinary deletion adds two, one in
// CleanupBeforeDelete and one in the destructor, while DestroyAndFreeObject adds one.
uint64_t GetObjectDestructionCount()
{
    return s_ObjectDestructions.load(std::memory_order_relaxed);
}

const char* Object::GetClassName() const
{
    return ClassIDToName(GetClassID());
}

bool Object::IsDerivedFrom(int32_t classID) const
{
    // The leading :: is needed: without it the name would find this member instead of the
    // registry's function.
    return ::IsDerivedFrom(GetClassID(), classID);
}

void Object::SetCachedScriptingObject(void* scriptObject)
{
    if (scriptObject)
    {
        if (m_CachedScriptingObject == scriptObject)
            return;
        // An old wrapper is let go first through the null path, so its handle is freed and its
        // native reference cleared before both fields are overwritten.
        if (m_CachedScriptingObject)
            SetCachedScriptingObject(nullptr);
        m_ScriptingHandle = s_ScriptingHooks.createStrongHandle ? s_ScriptingHooks.createStrongHandle(scriptObject) : 0;
        m_CachedScriptingObject = scriptObject;
        // Which components a script listing returns has changed.
        AdvanceHierarchyStateSerial();
        return;
    }
    if (!m_CachedScriptingObject)
        return;
    // The native reference is cleared while the handle is still held, and the fields are reset
    // only after both hooks have used them.
    if (s_ScriptingHooks.clearNativeReference)
        s_ScriptingHooks.clearNativeReference(m_CachedScriptingObject);
    if (s_ScriptingHooks.freeHandle && m_ScriptingHandle)
        s_ScriptingHooks.freeHandle(m_ScriptingHandle);
    m_ScriptingHandle = 0;
    m_CachedScriptingObject = nullptr;
    AdvanceHierarchyStateSerial();
}

// New entries go to the head, so the latest subscription is called first. Duplicates are not
// filtered: adding the same pair twice means two calls per event.
void Object::AddObjectEventCallback(ObjectEventCallback callback, void* userData)
{
    ObjectEventEntry* entry = AllocateEventEntry();
    entry->userData = userData;
    entry->callback = callback;
    entry->next = m_EventIndex;
    m_EventIndex = entry;
}

void Object::RemoveObjectEventCallback(ObjectEventCallback callback, void* userData)
{
    // Walking the address of each link lets the head and later entries be unlinked by the same
    // assignment. Only the first match goes, so a pair added twice needs two removals.
    for (ObjectEventEntry** link = &m_EventIndex; *link; link = &(*link)->next)
    {
        ObjectEventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            FreeEventEntry(entry);
            return;
        }
    }
}

bool Object::HasObjectEventCallback(ObjectEventCallback callback, void* userData) const
{
    for (const ObjectEventEntry* e = m_EventIndex; e; e = e->next)
        if (e->callback == callback && e->userData == userData)
            return true;
    return false;
}

void Object::InvokeObjectEvent(int eventKind)
{
    // A callback may remove any subscription, its neighbours' included, or destroy this
    // object and free the whole list: walk a copy, and before each further call check
    // that the object still lives and still holds that subscription. Lists are a few
    // entries long, so the check's walk costs less than any bookkeeping on the object.
    struct Subscription
    {
        ObjectEventCallback callback;
        void* userData;
    };
    // Up to 8 subscriptions are copied on the stack; a ninth moves the whole copy to the heap.
    // Subscriptions added by a callback are not in the copy and wait for the next event.
    Subscription local[8];
    std::vector<Subscription> spilled;
    size_t count = 0;
    for (const ObjectEventEntry* e = m_EventIndex; e; e = e->next)
        ++count;
    Subscription* copy = local;
    if (count > sizeof(local) / sizeof(local[0]))
    {
        spilled.resize(count);
        copy = spilled.data();
    }
    size_t n = 0;
    for (const ObjectEventEntry* e = m_EventIndex; e; e = e->next)
        copy[n++] = Subscription{e->callback, e->userData};

    // Read before the first callback, since the member can't be read once a callback has destroyed
    // the object.
    const InstanceID self = m_InstanceID;
    for (size_t i = 0; i < n; ++i)
    {
        if (i > 0)
        {
            // This test must come before HasObjectEventCallback, which reads the object's list. It
            // compares the pointer without following it. An object with ID 0 is not in the table,
            // so the test is skipped for it.
            if (self != 0 && FindObjectByInstanceID(self) != this)
                return;
            if (!HasObjectEventCallback(copy[i].callback, copy[i].userData))
                continue;
        }
        copy[i].callback(copy[i].userData, this, eventKind);
    }
}

void Object::CleanupBeforeDelete()
{
    // Counted from the start: the callbacks below already see this object as going.
    s_ObjectDestructions.fetch_add(1, std::memory_order_relaxed);
    // The destroy event goes out while the object is still in the table, because InvokeObjectEvent
    // looks it up there between callbacks; after removal only the first callback would run.
    if (m_EventIndex)
    {
        InvokeObjectEvent(kObjectEventWillDestroy);
        ObjectEventEntry* entry = m_EventIndex;
        // The list is detached before its entries are freed, so the object no longer points at
        // them. Each next pointer is read before its block goes back to the pool.
        m_EventIndex = nullptr;
        while (entry)
        {
            ObjectEventEntry* next = entry->next;
            FreeEventEntry(entry);
            entry = next;
        }
    }
    bool leftTable = false;
    {
        ObjectTableLock lock;
        InstanceIDToObjectMap* table = Table();
        if (table && m_InstanceID != 0 && !InstanceIDToObjectMap::IsReservedKey(m_InstanceID) && !table->empty())
        {
            // Only this object's own entry: an object whose registration was
            // refused must not take another object's entry with it.
            auto it = table->find(m_InstanceID);
            if (it != table->end() && it->second == this)
            {
                table->erase(it);
                leftTable = true;
            }
        }
    }
    // Only an object that really held its entry is reported. The ID is cleared further down, so
    // the listener and CleanupBeforeDestroy still see it. Under DeleteObjectUnlocked the caller's
    // table lock is still held during this call.
    if (leftTable)
        if (ObjectLeftTableCallback callback = s_LeftTableCallback.load(std::memory_order_acquire))
            callback(m_InstanceID);
    CleanupBeforeDestroy();
    m_InstanceID = 0;
    if (m_CachedScriptingObject)
        SetCachedScriptingObject(nullptr);
}

void SetPersistentObjectProvider(PersistentObjectProvider* provider)
{
    s_PersistentProvider = provider;
}

PersistentObjectProvider* GetPersistentObjectProvider()
{
    return s_PersistentProvider;
}

// The release store pairs with the acquire load in CleanupBeforeDelete: a thread that sees the
// callback also sees what was set up before it was installed.
void SetObjectLeftTableCallback(ObjectLeftTableCallback callback)
{
    s_LeftTableCallback.store(callback, std::memory_order_release);
}

void SetScriptingObjectHooks(const ScriptingObjectHooks& hooks)
{
    s_ScriptingHooks = hooks;
}

void LockObjectTable()
{
    s_ObjectTableMutex.Lock();
}

void UnlockObjectTable()
{
    s_ObjectTableMutex.Unlock();
}

InstanceID AllocateRuntimeInstanceID()
{
    // fetch_sub returns the value before the subtraction: from -10 the first caller gets -10 and
    // answers -12, the next -14. The atomic step gives concurrent callers different IDs.
    return s_LowestRuntimeInstanceID.fetch_sub(2, std::memory_order_relaxed) - 2;
}

Object* RegisterObjectWithNewInstanceID(Object* object)
{
    ObjectTableLock lock;
    object->SetInstanceID(AllocateRuntimeInstanceID());
    // The class ID must be in the header before the object enters the table, since the class
    // searches read it from there for each entry.
    object->StoreClassID();
    if (!InsertUnlocked(object))
        return nullptr;
    return object;
}

// The caller holds the table lock and has already set the instance ID.
bool RegisterObjectUnlocked(Object* object)
{
    object->StoreClassID();
    return InsertUnlocked(object);
}

bool RegisterObjectLocked(Object* object)
{
    ObjectTableLock lock;
    return RegisterObjectUnlocked(object);
}

Object* ProduceObject(int32_t classID, InstanceID instanceID, MemoryLabel label, ObjectCreationMode mode)
{
    ClassInfo* info = FindClassInfo(classID);
    if (!info || !info->factory)
        return nullptr;
    Object* object = info->factory(label, mode);
    if (!object)
        return nullptr;
    bool registered = true;
    // With an ID given, kCreateObjectFromNonMainThread leaves the object unregistered for the
    // caller to add later. With ID 0 the object is registered under a new run-time ID in every
    // mode, and only kCreateObjectDefaultNoLock relies on the caller's lock.
    if (instanceID != 0)
    {
        object->SetInstanceID(instanceID);
        object->StoreClassID();
        if (mode == kCreateObjectDefault)
            registered = RegisterObjectLocked(object);
        else if (mode == kCreateObjectDefaultNoLock)
            registered = RegisterObjectUnlocked(object);
    }
    else if (mode == kCreateObjectDefaultNoLock)
    {
        object->SetInstanceID(AllocateRuntimeInstanceID());
        registered = RegisterObjectUnlocked(object);
    }
    else
        registered = RegisterObjectWithNewInstanceID(object) != nullptr;

    if (!registered)
    {
        // The identifier belongs to another object: this one never existed.
        object->SetInstanceID(0);
        // Frees without CleanupBeforeDelete, so no destroy event, table removal or
        // CleanupBeforeDestroy runs for an object nobody has seen.
        DestroyAndFreeObject(object);
        return nullptr;
    }
    return object;
}

Object* CreateObjectFromCode(int32_t classID, MemoryLabel label)
{
    Object* object = ProduceObject(classID, 0, label, kCreateObjectDefault);
    if (!object)
        return nullptr;
    object->Reset();
    object->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return object;
}

Object* FindObjectByInstanceID(InstanceID id)
{
    return Lookup(id);
}

Object* LoadPersistentObject(InstanceID id)
{
    // Run-time IDs are negative, so only positive ones are passed to the provider.
    if (id <= 0 || !s_PersistentProvider)
        return nullptr;
    return s_PersistentProvider->LoadObject(id);
}

// The table lock taken by Lookup is released before the provider is called, which keeps the order
// of provider lock first, table lock second.
Object* FindObjectOrLoad(InstanceID id)
{
    if (Object* object = Lookup(id))
        return object;
    return LoadPersistentObject(id);
}

Object* ResolveInstanceID(InstanceID id, bool loadingThread)
{
    if (id == 0)
        return nullptr;
    if (!loadingThread)
        return FindObjectOrLoad(id);
    // On the loading thread the provider does the whole search, the table included; only without
    // one is the table asked directly.
    if (s_PersistentProvider)
        return s_PersistentProvider->GetObjectOnLoadingThread(id);
    return Lookup(id);
}

Object* InstanceIDToObjectThreadSafe(InstanceID id, int flags)
{
    // Without the no-load flag this may load the object. With it, only the table and then the
    // provider's activation queue are searched.
    if ((flags & kInstanceIDThreadSafeNoLoad) == 0)
        return ResolveInstanceID(id, false);
    if (Object* object = Lookup(id))
        return object;
    if (s_PersistentProvider && id != 0)
        return s_PersistentProvider->FindCompletedInActivationQueue(id);
    return nullptr;
}

bool IsObjectAvailable(InstanceID id)
{
    if (Lookup(id))
        return true;
    return s_PersistentProvider && id != 0 && s_PersistentProvider->IsObjectProducible(id);
}

// Sets to 0 the IDs whose objects are in the table and keeps the rest: with only 5 loaded, {5, 7}
// becomes {0, 7}. One lock covers the whole pass.
void ClearLoadedInstanceIDs(InstanceID* ids, int count)
{
    if (count <= 0)
        return;
    ObjectTableLock lock;
    for (int i = 0; i < count; ++i)
        if (LookupLocked(ids[i]))
            ids[i] = 0;
}

InstanceID FileAndLocalIDToInstanceID(const LocalSerializedObjectIdentifier& local)
{
    return s_PersistentProvider ? s_PersistentProvider->LocalToInstanceID(local) : 0;
}

LocalSerializedObjectIdentifier InstanceIDToFileAndLocalID(InstanceID id)
{
    if (id == 0 || !s_PersistentProvider)
        return {};
    return s_PersistentProvider->InstanceIDToLocal(id);
}

void FindLoadedObjectsOfClass(int32_t classID, dynamic_array<Object*>& result, bool sorted)
{
    // Results are appended, and only the part added here is sorted; what the caller already had in
    // the array keeps its place.
    const size_t first = result.size();
    {
        ObjectTableLock lock;
        if (InstanceIDToObjectMap* table = Table())
            for (const auto& entry : *table)
                if (entry.second && IsDerivedFrom(entry.second->GetStoredClassID(), classID))
                    result.push_back(entry.second);
    }
    if (sorted)
        std::sort(result.begin() + first, result.end(),
                  [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void FindLoadedInstanceIDsOfClass(int32_t classID, dynamic_array<InstanceID>& result, bool sorted)
{
    const size_t first = result.size();
    {
        ObjectTableLock lock;
        if (InstanceIDToObjectMap* table = Table())
            for (const auto& entry : *table)
                if (entry.second && IsDerivedFrom(entry.second->GetStoredClassID(), classID))
                    result.push_back(entry.first);
    }
    if (sorted)
        std::sort(result.begin() + first, result.end());
}

size_t GetLoadedObjectCount()
{
    ObjectTableLock lock;
    InstanceIDToObjectMap* table = Table();
    return table ? table->size() : 0;
}

void DestroyObject(Object* object)
{
    if (!object)
        return;
    // Done before the table lock is taken, since the provider's own lock must come first.
    if (object->IsPersistent() && s_PersistentProvider)
        s_PersistentProvider->MakeObjectUnpersistent(object->GetInstanceID(), true);
    ObjectTableLock lock;
    DeleteObjectUnlocked(object);
}

void DestroyObjectFromInstanceID(InstanceID id)
{
    if (id == 0)
        return;
    // The provider is told whether or not the object is loaded, and the lookup follows under the
    // table lock, so object and entry can't part before the deletion.
    if (s_PersistentProvider)
        s_PersistentProvider->MakeObjectUnpersistent(id, false);
    ObjectTableLock lock;
    if (Object* object = LookupLocked(id))
        DeleteObjectUnlocked(object);
}

void DeleteObjectLocked(Object* object)
{
    if (!object)
        return;
    ObjectTableLock lock;
    DeleteObjectUnlocked(object);
}

void DeleteObjectUnlocked(Object* object)
{
    if (!object)
        return;
    object->CleanupBeforeDelete();
    // The label lives in the object's header, so it is read before the destructor ends the
    // object's life. The virtual destructor runs the derived class's part as well.
    const MemoryLabel label = object->GetMemoryLabel();
    object->~Object();
    FreeMemory(object, label);
}

void DestroyAndFreeObject(Object* object)
{
    if (!object)
        return;
    const MemoryLabel label = object->GetMemoryLabel();
    object->~Object();
    FreeMemory(object, label);
}

// Stores the value as given and does not count: after two calls with 1, a single 0 clears it.
void SetImmediateDestructionDisabled(int value)
{
    s_ImmediateDestructionDisabled.store(value);
}

int IsImmediateDestructionDisabled()
{
    return s_ImmediateDestructionDisabled.load();
}
