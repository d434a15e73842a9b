#pragma once
// The root of every engine object: the object header, the virtual operations
// every class may override, instance identifiers and the process-wide object
// table that maps them to live objects.
//
// Objects are made only by their class's factory (ProduceObject) in labelled
// memory and destroyed only by DestroyObject / DeleteObject*; never `delete` one.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Objects/ClassIDs.h"

class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
class TypeTreeBuildTransfer;
class SwappedBinaryReadTransfer;
class TypeTreeReadTransfer;
class Object;

typedef int32_t InstanceID;

// How a factory is called and whether the new object joins the table.
enum ObjectCreationMode : int32_t
{
    kCreateObjectDefault = 0,          // insert into the table under its lock
    kCreateObjectFromNonMainThread = 1, // the caller registers it later (loading thread)
    kCreateObjectDefaultNoLock = 2,    // insert without the lock: the caller holds it
};

// The integer handed to AwakeAfterLoad.
enum AwakeFromLoadMode : int32_t
{
    kDefaultAwakeFromLoad = 0,             // after a serialized copy
    kDidLoadFromDisk = 3,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8,
};

// Event kinds sent through an object's event list.
enum ObjectEventKind : int32_t
{
    kObjectEventBecameVisible = 0,
    kObjectEventBecameInvisible = 1,
    kObjectEventWillDestroy = 2,
    kObjectEventAnimatorClear = 3,
};

typedef void (*ObjectEventCallback)(void* userData, void* sender, int eventKind);

// One subscription; 24-byte blocks of the "EventManager" pool.
struct ObjectEventEntry
{
    void* userData;
    ObjectEventEntry* next;
    ObjectEventCallback callback;
};
static_assert(sizeof(ObjectEventEntry) == 24);

// Factories are friends of every class through this template.
template <class T>
Object* ProduceHelper(MemoryLabel label, ObjectCreationMode mode);

class Object
{
public:
    typedef Object Super;
    static constexpr int32_t kClassID = ClassID(Object);
    static const char* GetClassStringStatic() { return "Object"; }

    // Header word layout.
    enum : uint32_t
    {
        kMemLabelMask = 0xfff,
        kHideFlagsShift = 14,
        kHideFlagsMask = 0x3fu << kHideFlagsShift,
        kPersistentBit = 1u << 20,
        kClassIDShift = 21,
    };

    InstanceID GetInstanceID() const { return m_InstanceID; }
    MemoryLabel GetMemoryLabel() const { return static_cast<MemoryLabel>(m_Header & kMemLabelMask); }
    // The class identifier stored in the header (valid once registered or produced).
    int32_t GetStoredClassID() const { return static_cast<int32_t>(m_Header >> kClassIDShift); }
    uint32_t GetHideFlags() const { return (m_Header & kHideFlagsMask) >> kHideFlagsShift; }
    bool IsPersistent() const { return (m_Header & kPersistentBit) != 0; }
    uint32_t GetHeaderWord() const { return m_Header; }

    // Registered name of the object's class, "" when the class is unknown.
    const char* GetClassName() const;
    // Whether the object's class derives from (or is) the given class.
    bool IsDerivedFrom(int32_t classID) const;
    template <class T>
    bool Is() const { return IsDerivedFrom(T::kClassID); }

    void StoreClassID() { m_Header = (m_Header & ~(~0u << kClassIDShift)) | (static_cast<uint32_t>(GetClassID()) << kClassIDShift); }
    // Only the persistent manager attaches objects to files and detaches them.
    void SetPersistent(bool persistent) { m_Header = persistent ? (m_Header | kPersistentBit) : (m_Header & ~kPersistentBit); }
    // For loaders that assign identifiers themselves before registering.
    void SetInstanceID(InstanceID id) { m_InstanceID = id; }

    // Virtual operations, in slot order after the two destructors.
    virtual void CleanupBeforeDestroy() {}
    virtual void AwakeAfterLoad(int /*awakeMode*/) {}
    virtual void AwakeOnLoadingThread() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void ResetToContextDefaults() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* /*name*/) {}
    virtual bool SkipDependencyScan() const { return false; }
    virtual void SetHideFlags(uint32_t flags) { m_Header = (m_Header & ~kHideFlagsMask) | ((flags & 0x3fu) << kHideFlagsShift); }
    virtual size_t GetRuntimeMemorySize() const { return 0; }
    virtual int32_t GetClassID() const { return kClassID; }
    virtual void SetCachedScriptingObject(void* scriptObject);
    virtual bool IsScriptComponent() const { return false; }
    // The six transfer operations: Object itself has no serialized field.
    virtual void TransferWrite(BinaryWriteTransfer&) {}
    virtual void TransferRead(BinaryReadTransfer&) {}
    virtual void TransferRemap(PPtrRemapTransfer&) {}
    virtual void TransferTypeTree(TypeTreeBuildTransfer&) {}
    virtual void TransferReadSwapped(SwappedBinaryReadTransfer&) {}
    virtual void TransferReadByTypeTree(TypeTreeReadTransfer&) {}
    virtual void ExtensionHook() {}

    // The walk of the Object part: no field. Every class's walk calls its base's first.
    template <class TransferFunction>
    void Transfer(TransferFunction&) {}

    // Event list (main-thread state). Callbacks are compared by function and user data.
    void AddObjectEventCallback(ObjectEventCallback callback, void* userData);
    void RemoveObjectEventCallback(ObjectEventCallback callback, void* userData);
    bool HasObjectEventCallback(ObjectEventCallback callback, void* userData) const;
    void InvokeObjectEvent(int eventKind);

    // Sends the destroy event, leaves the table, runs CleanupBeforeDestroy and
    // clears the identifier and the script wrapper.
    void CleanupBeforeDelete();

    uint32_t GetScriptingHandle() const { return m_ScriptingHandle; }
    void* GetCachedScriptingObject() const { return m_CachedScriptingObject; }

protected:
    Object(MemoryLabel label, ObjectCreationMode mode);
    virtual ~Object();

    template <class T>
    friend Object* ProduceHelper(MemoryLabel, ObjectCreationMode);
    friend void DeleteObjectUnlocked(Object*);
    friend void DestroyAndFreeObject(Object*);

private:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    InstanceID m_InstanceID;
    uint32_t m_Header;
    ObjectEventEntry* m_EventIndex;
    uint32_t m_ScriptingHandle;
    void* m_CachedScriptingObject;
};

// Declares the class-level members every engine class has. Use inside the class body:
//   class NamedObject : public EditorExtension { ORVAN_DECLARE_OBJECT(NamedObject, EditorExtension) ... };
// The name is the registered class name (and the ClassID token).
#define ORVAN_DECLARE_OBJECT(ClassName, SuperName) ORVAN_DECLARE_OBJECT_AS(ClassName, SuperName, ClassName)
// The same for a type whose registered class name differs from its C++ name.
#define ORVAN_DECLARE_OBJECT_AS(TypeName, SuperName, RegisteredName)                  \
public:                                                                               \
    typedef SuperName Super;                                                          \
    static constexpr int32_t kClassID = ClassID(RegisteredName);                      \
    static const char* GetClassStringStatic() { return #RegisteredName; }             \
    int32_t GetClassID() const override { return kClassID; }                          \
                                                                                      \
protected:                                                                            \
    template <class T>                                                                \
    friend Object* ProduceHelper(MemoryLabel, ObjectCreationMode);                    \
                                                                                      \
private:

// Declares a class's walk and its six transfer operations; the .cpp defines the
// walk and expands ORVAN_IMPLEMENT_SERIALIZE (Runtime/Serialize/TransferFunctions.h).
#define ORVAN_DECLARE_SERIALIZE(ClassName)                                      \
public:                                                                         \
    template <class TransferFunction>                                           \
    void Transfer(TransferFunction& transfer);                                  \
    void TransferWrite(BinaryWriteTransfer& transfer) override;                 \
    void TransferRead(BinaryReadTransfer& transfer) override;                   \
    void TransferRemap(PPtrRemapTransfer& transfer) override;                   \
    void TransferTypeTree(TypeTreeBuildTransfer& transfer) override;            \
    void TransferReadSwapped(SwappedBinaryReadTransfer& transfer) override;     \
    void TransferReadByTypeTree(TypeTreeReadTransfer& transfer) override;       \
                                                                                \
private:

// Persistent-manager services that the object table front-ends call. The
// persistent manager installs itself; without it, nothing is persistent.
struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
};

class PersistentObjectProvider
{
public:
    virtual ~PersistentObjectProvider() {}
    // Reads the object of the identifier from its file (null when it cannot).
    virtual Object* LoadObject(InstanceID id) = 0;
    // Loading-thread path: table under lock, activation queue, or produced and queued.
    virtual Object* GetObjectOnLoadingThread(InstanceID id) = 0;
    virtual Object* FindCompletedInActivationQueue(InstanceID id) = 0;
    virtual bool IsObjectProducible(InstanceID id) = 0;
    virtual void MakeObjectUnpersistent(InstanceID id, bool destroyed) = 0;
    virtual InstanceID LocalToInstanceID(const LocalSerializedObjectIdentifier& local) = 0;
    virtual LocalSerializedObjectIdentifier InstanceIDToLocal(InstanceID id) = 0;
    // The provider's main lock, which comes before the object-table lock: code that destroys
    // persistent objects while holding the table lock takes this one first.
    virtual void Lock() {}
    virtual void Unlock() {}
};
void SetPersistentObjectProvider(PersistentObjectProvider* provider);
PersistentObjectProvider* GetPersistentObjectProvider();

// Scripting services used by SetCachedScriptingObject; installed by the scripting runtime.
struct ScriptingObjectHooks
{
    uint32_t (*createStrongHandle)(void* scriptObject) = nullptr;
    void (*freeHandle)(uint32_t handle) = nullptr;
    // Clears the script object's reference to its native object.
    void (*clearNativeReference)(void* scriptObject) = nullptr;
};
void SetScriptingObjectHooks(const ScriptingObjectHooks& hooks);

// Told of each object as it leaves the table, on the thread that deletes it,
// before its clean-up runs (one listener: the delayed-call manager).
typedef void (*ObjectLeftTableCallback)(InstanceID id);
void SetObjectLeftTableCallback(ObjectLeftTableCallback callback);

// Object table lock: guards the table and the run-time identifier counter.
void LockObjectTable();
void UnlockObjectTable();
struct ObjectTableLock
{
    ObjectTableLock() { LockObjectTable(); }
    ~ObjectTableLock() { UnlockObjectTable(); }
    ObjectTableLock(const ObjectTableLock&) = delete;
    ObjectTableLock& operator=(const ObjectTableLock&) = delete;
};

// Run-time identifiers: -12, -14, -16 ... never reused. Safe from any thread.
InstanceID AllocateRuntimeInstanceID();

// Registration. The Register* operations answer false, and log, when the
// identifier is reserved or already names another object: the object is then
// not in the table and must not be used as if it were.
Object* RegisterObjectWithNewInstanceID(Object* object);
bool RegisterObjectUnlocked(Object* object);
bool RegisterObjectLocked(Object* object);
// Makes an object by class identifier; null for unknown classes, classes
// without a factory, and identifiers already in use.
Object* ProduceObject(int32_t classID, InstanceID instanceID, MemoryLabel label, ObjectCreationMode mode);
// ProduceObject under a new run-time identifier, Reset and awoken as created by code.
Object* CreateObjectFromCode(int32_t classID, MemoryLabel label = kMemBaseObject);
template <class T>
T* CreateObjectFromCode(MemoryLabel label = kMemBaseObject)
{
    return static_cast<T*>(CreateObjectFromCode(T::kClassID, label));
}

// Lookup. Every lookup of the table takes its lock.
Object* FindObjectByInstanceID(InstanceID id);   // never loads
// Grows whenever an object begins its destruction or is destroyed. Unchanged
// across a call into receivers or script code, it shows no object was destroyed
// meanwhile, so object pointers read before the call still hold: a cheaper check
// than finding each object again by its identifier.
uint64_t GetObjectDestructionCount();
Object* FindObjectOrLoad(InstanceID id);
Object* LoadPersistentObject(InstanceID id);
Object* ResolveInstanceID(InstanceID id, bool loadingThread = false);
enum { kInstanceIDThreadSafeNoLoad = 1 };
Object* InstanceIDToObjectThreadSafe(InstanceID id, int flags);
bool IsObjectAvailable(InstanceID id);
void ClearLoadedInstanceIDs(InstanceID* ids, int count);
InstanceID FileAndLocalIDToInstanceID(const LocalSerializedObjectIdentifier& local);
LocalSerializedObjectIdentifier InstanceIDToFileAndLocalID(InstanceID id);
void FindLoadedObjectsOfClass(int32_t classID, dynamic_array<Object*>& result, bool sorted = false);
void FindLoadedInstanceIDsOfClass(int32_t classID, dynamic_array<InstanceID>& result, bool sorted = false);
size_t GetLoadedObjectCount();

// Destruction.
void DestroyObject(Object* object);
void DestroyObjectFromInstanceID(InstanceID id);
void DeleteObjectLocked(Object* object);
void DeleteObjectUnlocked(Object* object);   // the object-table lock must be held
void DestroyAndFreeObject(Object* object);   // objects that were never registered
void SetImmediateDestructionDisabled(int value);
int IsImmediateDestructionDisabled();

// The factory of a concrete class: labelled memory, alignment 16.
template <class T>
Object* ProduceHelper(MemoryLabel label, ObjectCreationMode mode)
{
    void* memory = AllocateMemory(sizeof(T), alignof(T) > 16 ? alignof(T) : 16, label, kAllocateOptionNone, "", __LINE__);
    return new (memory) T(label, mode);
}
