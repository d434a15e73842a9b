#pragma once
// The scripting manager's shared part: the core classes the engine uses by name,
// the two-way map between engine class IDs and script classes, the loaded script
// assets, the shared class caches, and the look-ups of script classes and methods
// by assembly, namespace and name.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "Runtime/Objects/GameManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"

class MonoScript;
class MonoScriptCache;

// The core-library classes and methods the engine uses (looked up at start-up).
struct CommonScriptingClasses
{
    ScriptingImagePtr engineImage = nullptr;
    ScriptingClassPtr enumClass = nullptr;
    ScriptingClassPtr iEnumerator = nullptr;
    ScriptingClassPtr systemObject = nullptr;
    ScriptingClassPtr intptr = nullptr;
    ScriptingClassPtr uInt16 = nullptr;
    ScriptingClassPtr uInt32 = nullptr;
    ScriptingClassPtr int16 = nullptr;
    ScriptingClassPtr int64 = nullptr;
    ScriptingClassPtr boolean = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr hashtable = nullptr;
    ScriptingClassPtr arrayList = nullptr;
    ScriptingClassPtr dateTime = nullptr;
    ScriptingClassPtr iDictionary = nullptr;
    ScriptingClassPtr iList = nullptr;
    ScriptingClassPtr byteClass = nullptr;
    ScriptingClassPtr charClass = nullptr;
    ScriptingClassPtr int32 = nullptr;
    ScriptingClassPtr string = nullptr;
    ScriptingClassPtr floatClass = nullptr;
    ScriptingClassPtr floatArray = nullptr;
    ScriptingClassPtr doubleClass = nullptr;
    ScriptingMethodPtr iEnumeratorMoveNext = nullptr;
    ScriptingMethodPtr iEnumeratorGetCurrent = nullptr;
    ScriptingMethodPtr iDisposableDispose = nullptr;
};

// The engine script classes this layer tests against or calls (looked up by name).
struct EngineScriptingClasses
{
    ScriptingClassPtr object = nullptr;
    ScriptingClassPtr monoBehaviour = nullptr;
    ScriptingClassPtr scriptableObject = nullptr;
    ScriptingClassPtr stateMachineBehaviour = nullptr;
    ScriptingClassPtr sharedBetweenAnimatorsAttribute = nullptr;
    ScriptingClassPtr rpc = nullptr;
    ScriptingMethodPtr extractStackTrace = nullptr;
    ScriptingMethodPtr postprocessStacktrace = nullptr;
    ScriptingMethodPtr extractStringFromExceptionInternal = nullptr;
    ScriptingMethodPtr setProjectFolder = nullptr;
    ScriptingMethodPtr registerUECatcher = nullptr;
    ScriptingMethodPtr invokeMember = nullptr;
    ScriptingMethodPtr getRequiredComponents = nullptr;
    ScriptingMethodPtr getParentTypeDisallowingMultipleInclusion = nullptr;
};
// Filled on first use and again by FillCommonClasses.
const EngineScriptingClasses& GetEngineScriptingClasses();
void RefreshEngineScriptingClasses();

class ScriptingManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;

    // Runs the registered table initialisers, then fills the common classes.
    void FillCommonClasses();
    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }

    virtual void RebuildClassIDTable();
    virtual int32_t ScriptingManagerQuery() { return 0; }

    ScriptingClassPtr GetScriptClassForClassID(int32_t classID) const;
    int32_t GetClassIDForScriptClass(ScriptingClassPtr klass) const;
    OrvanEngine::Ref<OrvanEngine::ScriptObject> CreateObjectOfClass(ScriptingClassPtr klass) const;

    // Class caches (shared by every behaviour and script of a class), guarded by
    // one lock: the loading thread builds caches while the main thread uses them.
    MonoScriptCache* FindCache(ScriptingClassPtr klass);
    void InsertCache(MonoScriptCache* cache);
    // Removes the class's entry (the caller holds the cache lock and the cache).
    void EraseCache(ScriptingClassPtr klass);
    std::recursive_mutex& GetCacheLock() { return m_CacheLock; }
    size_t GetCacheCount();

    void RegisterScript(MonoScript& script);
    MonoScript* FindScriptByClass(ScriptingClassPtr klass);
    MonoScript* FindScriptByClassName(const core::string& name);
    const std::set<InstanceID>& GetLoadedScripts() const { return m_LoadedScripts; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

protected:
    ScriptingManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~ScriptingManager() override;

    std::set<InstanceID> m_LoadedScripts;
    CommonScriptingClasses m_CommonClasses;
    std::vector<ScriptingClassPtr> m_ClassIDToClass;
    std::map<ScriptingClassPtr, MonoScriptCache*> m_Caches;
    std::recursive_mutex m_CacheLock;
    std::vector<std::pair<ScriptingClassPtr, int32_t>> m_ClassIDPairs;
};

ScriptingManager& GetScriptingManager();
ScriptingManager* GetScriptingManagerIfExists();

// The process-wide fast read of the class-ID table (null before the first rebuild).
ScriptingClassPtr FastScriptClassForClassID(int32_t classID);

// ---- Look-ups by name ------------------------------------------------------------
// A class by namespace and name through the scripting manager (core library
// first, then the loaded assemblies; the assembly name is carried for messages
// only). "Outer/Inner" walks nested classes.
ScriptingClassPtr FindScriptClass(const char* assembly, const char* nameSpace, const char* name);
// The same; null logs "Unable to find type [%s]%s.%s".
ScriptingClassPtr FindScriptClassOrError(const char* assembly, const char* nameSpace, const char* name);
ScriptingMethodPtr FindScriptMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
// The same; empty logs "Unable to find method %s in [%s]%s.%s".
ScriptingMethodPtr FindScriptMethodOrError(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
// The class of that namespace and name: the manager's assemblies when it exists,
// else every registered image in registration order (core library first).
ScriptingClassPtr ScriptingClassFromName(const char* assembly, const char* nameSpace, const char* name);
// Mode bits 1 instance only, 2 static only, 4 parameterless only, 8 this class only.
ScriptingMethodPtr FindScriptMethodByName(ScriptingClassPtr klass, const char* name, int32_t mode);

// Per-module class-table initialisers and clean-ups (at most 64 each).
typedef void (*ScriptingClassesCallback)();
void RegisterScriptingClassesCallbacks(ScriptingClassesCallback initialize, ScriptingClassesCallback cleanup);
void RunScriptingClassesCleanups();

// The method-by-name cache of named calls: the class's instance method of that
// name, any parameter count, base classes searched; misses are remembered.
namespace MethodCache
{
ScriptingMethodPtr Find(ScriptingClassPtr klass, const char* name);
// The same without a terminated copy of the name; only a miss copies it.
ScriptingMethodPtr Find(ScriptingClassPtr klass, std::string_view name);
void Clear();
size_t Size();
size_t BucketCount();
uint64_t LookupCount();
}

// The engine's script classes' array of required component types, or null.
OrvanEngine::Ref<OrvanEngine::ArrayBase> GetRequiredComponentTypes(ScriptingClassPtr klass);
// The class of the ancestry that allows one component of it per game object, or null.
ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass);

// Instance ID to script object for deserialization; option bit 0x800000: never load.
enum : uint32_t
{
    kTransferDontLoadObjects = 0x800000,
};
OrvanEngine::Ref<OrvanEngine::ScriptObject> InstanceIDToScriptingObjectForTransfer(InstanceID instanceID, uint32_t options);
// Who makes the wrapper of a native object (the bindings install theirs); the
// default answers only an already cached one.
typedef OrvanEngine::Ref<OrvanEngine::ScriptObject> (*ScriptingObjectForNative)(Object* native);
void SetScriptingObjectForNativeProvider(ScriptingObjectForNative provider);
OrvanEngine::Ref<OrvanEngine::ScriptObject> GetScriptingObjectForNative(Object* native);
