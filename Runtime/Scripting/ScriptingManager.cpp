/*
 * Resolves script classes and methods for the engine and keeps the results. The look-ups go
 * through MonoManager when it exists and otherwise scan the loaded images. FillCommonClasses and
 * RebuildClassIDTable fill the tables that later queries read, while engine classes are also
 * filled on first use. A separate hash table remembers instance methods by class and name. The
 * last part maps engine objects to their script objects, including references met while data is
 * still being loaded.
 */
#include "Runtime/Scripting/ScriptingManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/Hash.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"

using namespace OrvanEngine;

namespace
{
// Borrowed from the manager's m_ClassIDToClass. Whatever resizes that vector must set the pointer
// and the size again, as RebuildClassIDTable does, and the destructor clears them.
ScriptingClassPtr const* s_FastClassIDTable = nullptr;
size_t s_FastClassIDTableSize = 0;

struct ClassesCallbacks
{
    ScriptingClassesCallback initialize[64] = {};
    ScriptingClassesCallback cleanup[64] = {};
    int initializeCount = 0;
    int cleanupCount = 0;
};
// A function-local static is built on first use, so callbacks may register during static
// initialization, whatever the order of the source files.
ClassesCallbacks& Callbacks()
{
    static ClassesCallbacks c;
    return c;
}

EngineScriptingClasses s_EngineClasses;
std::atomic<bool> s_EngineClassesFilled{false};
std::mutex s_EngineClassesLock;

ScriptingObjectForNative s_ObjectForNative = nullptr;

// Passes a null class through as a null method, so the fills below need no check after each class
// look-up.
ScriptingMethodPtr StaticMethod(ScriptingClassPtr klass, const char* name)
{
    return klass ? FindScriptMethod(klass, name, -1, kMethodStaticOnly).method : nullptr;
}
} // namespace

// ---- Engine classes ---------------------------------------------------------------

void RefreshEngineScriptingClasses()
{
    // Classes and methods not found are stored as null without an error, so users of these fields
    // test them before a call.
    EngineScriptingClasses& e = s_EngineClasses;
    auto find = [](const char* name) { return ScriptingClassFromName(kEngineImageName, "OrvanEngine", name); };
    e.object = find("Object");
    e.monoBehaviour = find("MonoBehaviour");
    e.scriptableObject = find("ScriptableObject");
    e.stateMachineBehaviour = find("StateMachineBehaviour");
    e.sharedBetweenAnimatorsAttribute = find("SharedBetweenAnimatorsAttribute");
    e.rpc = find("RPC");
    ScriptingClassPtr stackTrace = find("StackTraceUtility");
    e.extractStackTrace = StaticMethod(stackTrace, "ExtractStackTrace");
    e.postprocessStacktrace = StaticMethod(stackTrace, "PostprocessStacktrace");
    e.extractStringFromExceptionInternal = StaticMethod(stackTrace, "ExtractStringFromExceptionInternal");
    e.setProjectFolder = StaticMethod(stackTrace, "SetProjectFolder");
    e.registerUECatcher = StaticMethod(find("UnhandledExceptionHandler"), "RegisterUECatcher");
    e.invokeMember = StaticMethod(find("SetupCoroutine"), "InvokeMember");
    e.getRequiredComponents = StaticMethod(find("AttributeHelperEngine"), "GetRequiredComponents");
    e.getParentTypeDisallowingMultipleInclusion = StaticMethod(find("AttributeHelperEngine"), "GetParentTypeDisallowingMultipleInclusion");
    // Set last, with release order: a thread that reads true with acquire order also sees all the
    // pointers stored above. It is set even if some look-ups failed, so those aren't retried until
    // the next refresh.
    s_EngineClassesFilled.store(true, std::memory_order_release);
}

const EngineScriptingClasses& GetEngineScriptingClasses()
{
    // The loading thread builds class caches too: the first fill happens once.
    if (!s_EngineClassesFilled.load(std::memory_order_acquire))
    {
        std::lock_guard<std::mutex> guard(s_EngineClassesLock);
        // Tested again under the lock, because another thread may have finished the fill while
        // this one waited.
        if (!s_EngineClassesFilled.load(std::memory_order_acquire))
            RefreshEngineScriptingClasses();
    }
    return s_EngineClasses;
}

// ---- Look-ups ----------------------------------------------------------------------

ScriptingClassPtr ScriptingClassFromName(const char* assembly, const char* nameSpace, const char* name)
{
    if (MonoManager* manager = GetMonoManagerIfExists())
        return manager->FindClass(assembly, nameSpace, name);
    const std::string_view ns = nameSpace ? nameSpace : "";
    const std::string_view n = name ? name : "";
    // Without a manager the assembly name is not used: the first image that has the class wins.
    for (const ScriptImage& image : GetScriptImages())
        if (ScriptingClassPtr k = FindClassInImage(&image, ns, n))
            return k;
    return nullptr;
}

// Accepts nested names. "Outer/Inner/Leaf" finds Outer by name, then Inner among its nested types,
// then Leaf among those of Inner. A part that isn't found makes current null, which ends the loop
// and returns null. The namespace applies to the outer class only.
ScriptingClassPtr FindScriptClass(const char* assembly, const char* nameSpace, const char* name)
{
    if (!name)
        return nullptr;
    const char* slash = std::strchr(name, '/');
    if (!slash)
        return ScriptingClassFromName(assembly, nameSpace, name);
    // A path of nested classes: the outer one by name, then each inner one.
    std::string path(name);
    size_t start = 0;
    size_t cut = path.find('/');
    ScriptingClassPtr current = ScriptingClassFromName(assembly, nameSpace, path.substr(0, cut).c_str());
    while (current && cut != std::string::npos)
    {
        start = cut + 1;
        cut = path.find('/', start);
        const std::string part = path.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
        ScriptingClassPtr next = nullptr;
        std::vector<ScriptingClassPtr> nested;
        ScriptingClassGetNestedTypes(current, nested);
        for (ScriptingClassPtr k : nested)
            if (k->name == part)
            {
                next = k;
                break;
            }
        current = next;
    }
    return current;
}

ScriptingClassPtr FindScriptClassOrError(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr k = FindScriptClass(assembly, nameSpace, name);
    if (!k)
        ErrorString(FormatString("Unable to find type [%s]%s.%s", assembly, nameSpace, name).c_str());
    return k;
}

ScriptingMethodPtr FindScriptMethod(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingClassPtr k = FindScriptClass(assembly, nameSpace, className);
    // Takes any parameter count, and static as well as instance methods.
    return k ? OrvanEngine::FindScriptMethod(k, methodName, -1, 0).method : nullptr;
}

ScriptingMethodPtr FindScriptMethodOrError(const char* assembly, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingMethodPtr m = FindScriptMethod(assembly, nameSpace, className, methodName);
    if (!m)
        ErrorString(FormatString("Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className).c_str());
    return m;
}

ScriptingMethodPtr FindScriptMethodByName(ScriptingClassPtr klass, const char* name, int32_t mode)
{
    return klass ? OrvanEngine::FindScriptMethod(klass, name, -1, mode).method : nullptr;
}

void RegisterScriptingClassesCallbacks(ScriptingClassesCallback initialize, ScriptingClassesCallback cleanup)
{
    ClassesCallbacks& c = Callbacks();
    // Both lists are tested before either is changed, so a pair is registered whole or not at all.
    // Each list holds 64 entries; the 65th is refused with an error. Either callback may be null
    // and then takes no place.
    if ((initialize && c.initializeCount == 64) || (cleanup && c.cleanupCount == 64))
    {
        ErrorString("Callback registration failed. Increase kMaxCallback.");
        return;
    }
    if (initialize)
        c.initialize[c.initializeCount++] = initialize;
    if (cleanup)
        c.cleanup[c.cleanupCount++] = cleanup;
}

// Runs in the order of registration and keeps the list, so the same callbacks run again at the
// next cleanup.
void RunScriptingClassesCleanups()
{
    ClassesCallbacks& c = Callbacks();
    for (int i = 0; i < c.cleanupCount; ++i)
        c.cleanup[i]();
}

// ---- The manager --------------------------------------------------------------------

ScriptingManager& GetScriptingManager()
{
    return *static_cast<ScriptingManager*>(GetManager(kMonoManager));
}

ScriptingManager* GetScriptingManagerIfExists()
{
    return static_cast<ScriptingManager*>(GetManagerIfExists(kMonoManager));
}

ScriptingManager::~ScriptingManager()
{
    m_ClassIDPairs.clear();
    {
        std::lock_guard<std::recursive_mutex> guard(m_CacheLock);
        std::map<ScriptingClassPtr, MonoScriptCache*> caches;
        // The map is emptied before anything is released. A Release that came back into EraseCache
        // would then change the empty member and not the map being walked, and the recursive lock
        // would let it in on this thread.
        caches.swap(m_Caches);
        for (auto& [klass, cache] : caches)
            cache->Release();
    }
    // Cleared only if the table is this manager's own, so destroying one manager doesn't disable a
    // table that another has published. It has to happen before the vector goes, or
    // FastScriptClassForClassID would read freed memory.
    if (s_FastClassIDTable == m_ClassIDToClass.data())
    {
        s_FastClassIDTable = nullptr;
        s_FastClassIDTableSize = 0;
    }
    m_ClassIDToClass.clear();
    m_LoadedScripts.clear();
}

void ScriptingManager::FillCommonClasses()
{
    // The registered callbacks run before the common classes are looked up, so they can't rely on
    // m_CommonClasses being current.
    ClassesCallbacks& c = Callbacks();
    for (int i = 0; i < c.initializeCount; ++i)
        c.initialize[i]();
    const char* corlib = kCoreLibraryName;
    CommonScriptingClasses& k = m_CommonClasses;
    ScriptingClassPtr engineObject = ScriptingClassFromName(kEngineImageName, "OrvanEngine", "Object");
    k.engineImage = engineObject ? engineObject->image : FindScriptImage(kEngineImageName);
    // From here on a missing class or method is logged and stored as null, and the fill goes on
    // with the next one.
    k.enumClass = FindScriptClassOrError(corlib, "System", "Enum");
    k.iEnumerator = FindScriptClassOrError(corlib, "System.Collections", "IEnumerator");
    k.systemObject = FindScriptClassOrError(corlib, "System", "Object");
    k.intptr = FindScriptClassOrError(corlib, "System", "IntPtr");
    k.uInt16 = FindScriptClassOrError(corlib, "System", "UInt16");
    k.uInt32 = FindScriptClassOrError(corlib, "System", "UInt32");
    k.int16 = FindScriptClassOrError(corlib, "System", "Int16");
    k.int64 = FindScriptClassOrError(corlib, "System", "Int64");
    k.boolean = FindScriptClassOrError(corlib, "System", "Boolean");
    k.multicastDelegate = FindScriptClassOrError(corlib, "System", "MulticastDelegate");
    k.hashtable = FindScriptClassOrError(corlib, "System.Collections", "Hashtable");
    k.arrayList = FindScriptClassOrError(corlib, "System.Collections", "ArrayList");
    k.dateTime = FindScriptClassOrError(corlib, "System", "DateTime");
    k.iDictionary = FindScriptClassOrError(corlib, "System.Collections", "IDictionary");
    k.iList = FindScriptClassOrError(corlib, "System.Collections", "IList");
    k.byteClass = FindScriptClassOrError(corlib, "System", "Byte");
    k.charClass = FindScriptClassOrError(corlib, "System", "Char");
    k.int32 = FindScriptClassOrError(corlib, "System", "Int32");
    k.string = FindScriptClassOrError(corlib, "System", "String");
    k.floatClass = FindScriptClassOrError(corlib, "System", "Single");
    k.doubleClass = FindScriptClassOrError(corlib, "System", "Double");
    k.iEnumeratorMoveNext = FindScriptMethodOrError(corlib, "System.Collections", "IEnumerator", "MoveNext");
    k.iEnumeratorGetCurrent = FindScriptMethodOrError(corlib, "System.Collections", "IEnumerator", "get_Current");
    k.iDisposableDispose = FindScriptMethodOrError(corlib, "System", "IDisposable", "Dispose");
    k.floatArray = GetArrayClass(k.floatClass, 1);
    // Refreshes without regard to the filled flag, replacing pointers that an earlier first use
    // may have stored.
    RefreshEngineScriptingClasses();
}

void ScriptingManager::RebuildClassIDTable()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    GetAllRegisteredClassIDs(ids);
    int32_t largest = 0;
    for (int32_t id : ids)
        largest = std::max(largest, id);
    // Indexed directly by class ID, so it needs one entry more than the largest ID: IDs 1, 4 and 7
    // give 8 entries, with null in the gaps. With no IDs it still has one entry.
    m_ClassIDToClass.assign(ids.empty() ? 1 : static_cast<size_t>(largest) + 1, nullptr);
    // Published again after each assign, which may have moved the storage.
    s_FastClassIDTable = m_ClassIDToClass.data();
    s_FastClassIDTableSize = m_ClassIDToClass.size();
    m_ClassIDPairs.clear();

    ScriptingClassPtr root = ScriptingClassFromName(kEngineImageName, "OrvanEngine", "Object");
    static const char* const kNamespaces[] = {"OrvanEngine", "OrvanEngine.Audio", "OrvanEngine.Experimental.Director", "OrvanEngine.VR"};
    const ScriptImage* engine = FindScriptImage(kEngineImageName);
    // Finds the script class that belongs to the ID itself: same name, in one of the listed
    // namespaces, and derived from the engine's Object. The parent test keeps out unrelated
    // classes that happen to share a name.
    auto own = [&](int32_t id) -> ScriptingClassPtr {
        const char* name = ClassIDToName(id);
        if (!name || !*name || !root)
            return nullptr;
        for (const char* ns : kNamespaces)
            if (ScriptingClassPtr k = FindClassInImage(engine, ns, name); k && ScriptClassHasParent(k, root))
                return k;
        return nullptr;
    };
    for (int32_t id : ids)
    {
        ScriptingClassPtr k = own(id);
        // Only a class of its own enters the reverse list. An ID without one borrows the class of
        // its nearest base that has one. If ID 7 has no class and its base 4 has K, then 7 leads
        // to K, but K leads back to 4 only.
        if (k)
            m_ClassIDPairs.emplace_back(k, id);
        else
            for (int32_t base = GetSuperClassID(id); !k && base > 0; base = GetSuperClassID(base))
                k = own(base);
        m_ClassIDToClass[static_cast<size_t>(id)] = k;
    }
    // These classes have no entry of their own in the registered IDs and are added to the
    // class-to-ID direction only: the class for kCoreInt32 gives 100000, but m_ClassIDToClass is
    // not written for it. Those not found are left out.
    const std::pair<ScriptingClassPtr, int32_t> pseudo[] = {
        {ScriptingClassFromName(kEngineImageName, "OrvanEngine", "Collision"), 100004},
        {ScriptingClassFromName(kEngineImageName, "OrvanEngine", "Collision2D"), 100007},
        {GetCoreScriptClass(kCoreBoolean), 100001},
        {GetCoreScriptClass(kCoreInt32), 100000},
        {GetCoreScriptClass(kCoreSingle), 100002},
    };
    for (const auto& p : pseudo)
        if (p.first)
            m_ClassIDPairs.push_back(p);
    // Must come after the last insertion: GetClassIDForScriptClass does a binary search by class
    // pointer and relies on this order.
    std::sort(m_ClassIDPairs.begin(), m_ClassIDPairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Indexes without a range check, so the ID must lie inside the table. FastScriptClassForClassID is
// the variant for IDs that may not.
ScriptingClassPtr ScriptingManager::GetScriptClassForClassID(int32_t classID) const
{
    return m_ClassIDToClass[static_cast<size_t>(classID)];
}

// Returns -1 for a class without an ID of its own. Base classes aren't tried, so a user script
// class derived from an engine class isn't resolved to that engine class.
int32_t ScriptingManager::GetClassIDForScriptClass(ScriptingClassPtr klass) const
{
    auto it = std::lower_bound(m_ClassIDPairs.begin(), m_ClassIDPairs.end(), klass, [](const auto& p, ScriptingClassPtr k) { return p.first < k; });
    return it != m_ClassIDPairs.end() && it->first == klass ? it->second : -1;
}

Ref<ScriptObject> ScriptingManager::CreateObjectOfClass(ScriptingClassPtr klass) const
{
    return klass ? Ref<ScriptObject>(ScriptingObjectNew(klass)) : nullptr;
}

// Needs no manager. Before the first RebuildClassIDTable, after the owning manager is gone, or for
// an ID outside the table, it returns null.
ScriptingClassPtr FastScriptClassForClassID(int32_t classID)
{
    if (!s_FastClassIDTable || classID < 0 || static_cast<size_t>(classID) >= s_FastClassIDTableSize)
        return nullptr;
    return s_FastClassIDTable[classID];
}

// The lock covers the search only. The pointer comes back without a reference added for the
// caller.
MonoScriptCache* ScriptingManager::FindCache(ScriptingClassPtr klass)
{
    std::lock_guard<std::recursive_mutex> guard(m_CacheLock);
    auto it = m_Caches.find(klass);
    return it == m_Caches.end() ? nullptr : it->second;
}

void ScriptingManager::InsertCache(MonoScriptCache* cache)
{
    std::lock_guard<std::recursive_mutex> guard(m_CacheLock);
    // A class that already has a cache keeps it: emplace doesn't replace an existing entry.
    m_Caches.emplace(cache->GetClass(), cache);
}

void ScriptingManager::EraseCache(ScriptingClassPtr klass)
{
    std::lock_guard<std::recursive_mutex> guard(m_CacheLock);
    // Removes the entry without releasing the cache, unlike the destructor, which releases the
    // caches it still finds.
    m_Caches.erase(klass);
}

size_t ScriptingManager::GetCacheCount()
{
    std::lock_guard<std::recursive_mutex> guard(m_CacheLock);
    return m_Caches.size();
}

void ScriptingManager::RegisterScript(MonoScript& script)
{
    m_LoadedScripts.insert(script.GetInstanceID());
}

// Walks the registered scripts in turn and returns the first match. It can load objects on the
// way, and it also tidies the list: IDs that no longer lead to a MonoScript are dropped as they
// are met. The walk stops at a match, so later stale IDs stay until another search reaches them.
MonoScript* ScriptingManager::FindScriptByClass(ScriptingClassPtr klass)
{
    if (!klass)
        return nullptr;
    for (auto it = m_LoadedScripts.begin(); it != m_LoadedScripts.end();)
    {
        Object* o = FindObjectOrLoad(*it);
        MonoScript* script = o && o->Is<MonoScript>() ? static_cast<MonoScript*>(o) : nullptr;
        if (!script)
        {
            // erase returns the following iterator, so this path must skip the increment below.
            it = m_LoadedScripts.erase(it);
            continue;
        }
        if (script->GetScriptClass() == klass)
            return script;
        ++it;
    }
    return nullptr;
}

// Same walk and same tidying as FindScriptByClass, but it compares the class name the script
// reports, so it needs no resolved class.
MonoScript* ScriptingManager::FindScriptByClassName(const core::string& name)
{
    for (auto it = m_LoadedScripts.begin(); it != m_LoadedScripts.end();)
    {
        Object* o = FindObjectOrLoad(*it);
        MonoScript* script = o && o->Is<MonoScript>() ? static_cast<MonoScript*>(o) : nullptr;
        if (!script)
        {
            it = m_LoadedScripts.erase(it);
            continue;
        }
        if (script->GetScriptClassName() == name)
            return script;
        ++it;
    }
    return nullptr;
}

// ---- Method cache -------------------------------------------------------------------

namespace
{
// The key is the class pointer with the hash of the name; the name itself isn't kept. A filled
// bucket with a null method records that the class has no such method.
struct MethodCacheEntry
{
    ScriptingClassPtr klass = nullptr; // null: an empty bucket
    uint32_t nameHash = 0;
    ScriptingMethodPtr method = nullptr;
};

struct MethodCacheTable
{
    // The bucket count must stay a power of two, because Probe masks the hash with the size minus
    // one. It starts at 32 and only doubles.
    std::vector<MethodCacheEntry> buckets = std::vector<MethodCacheEntry>(32);
    size_t used = 0;
    uint64_t lookups = 0;
};

// Created on first use and not deleted, so it is still usable while other static objects are being
// destroyed.
MethodCacheTable& Table()
{
    static MethodCacheTable* t = new MethodCacheTable();
    return *t;
}

uint32_t BucketHash(ScriptingClassPtr klass, uint32_t nameHash)
{
    // Bytes 0 to 7 hold the pointer, 8 to 11 the name hash, and 12 to 15 stay zero. All 16 bytes
    // are hashed, so the zero fill is needed for one key to give one hash.
    unsigned char key[16] = {};
    const uint64_t pointer = reinterpret_cast<uintptr_t>(klass);
    std::memcpy(key, &pointer, 8);
    std::memcpy(key + 8, &nameHash, 4);
    return MurmurHash2A(key, sizeof(key), 0x1A21CAC4);
}

// Returns the bucket of the key or, if it is absent, the empty bucket where it belongs. The loop
// has no other end, so the table must have an empty bucket; the growth rule in Find ensures that.
// From bucket 5 of 32 it visits 5, 6, 8, 11 and so on.
MethodCacheEntry* Probe(std::vector<MethodCacheEntry>& buckets, ScriptingClassPtr klass, uint32_t nameHash)
{
    const size_t mask = buckets.size() - 1;
    size_t i = BucketHash(klass, nameHash) & mask;
    for (size_t step = 1;; ++step)
    {
        MethodCacheEntry& e = buckets[i];
        if (!e.klass || (e.klass == klass && e.nameHash == nameHash))
            return &e;
        i = (i + step) & mask; // triangular probing visits every bucket of a power-of-two table
    }
}
} // namespace

ScriptingMethodPtr MethodCache::Find(ScriptingClassPtr klass, const char* name)
{
    if (!klass || !name)
        return nullptr;
    return Find(klass, std::string_view(name));
}

ScriptingMethodPtr MethodCache::Find(ScriptingClassPtr klass, std::string_view name)
{
    if (!klass)
        return nullptr;
    MethodCacheTable& t = Table();
    // Hashed from the view: a hit copies no name (the message methods are asked for every frame).
    const uint32_t nameHash = MurmurHash2A(name.data(), name.size(), 0xD00DD00D);
    MethodCacheEntry* e = Probe(t.buckets, klass, nameHash);
    // A known miss ends here too and returns its stored null, so an absent method is searched for
    // only once.
    if (e->klass)
        return e->method;
    // Counts the full look-ups, not the calls: hits return before this line.
    ++t.lookups;
    // A view needn't end in a zero, which the look-up by name requires, so the text is copied
    // here.
    const std::string text(name);
    ScriptingMethodPtr method = FindScriptMethodByName(klass, text.c_str(), kMethodInstanceOnly);
    // Keeps the table at most half full. With 32 buckets the 16th entry still fits, as 16 * 2 is
    // not above 32; the 17th gives 34 and doubles the table to 64 first.
    if ((t.used + 1) * 2 > t.buckets.size())
    {
        std::vector<MethodCacheEntry> bigger(t.buckets.size() * 2);
        for (const MethodCacheEntry& old : t.buckets)
            if (old.klass)
                *Probe(bigger, old.klass, old.nameHash) = old;
        t.buckets.swap(bigger);
        // The earlier pointer refers to the old storage, now held by bigger and about to be freed,
        // so the place is sought again in the new one.
        e = Probe(t.buckets, klass, nameHash);
    }
    *e = MethodCacheEntry{klass, nameHash, method};
    ++t.used;
    return method;
}

// Goes back to 32 empty buckets. Entries are keyed by class pointer, so they mean nothing once
// those classes are replaced. The look-up count is kept.
void MethodCache::Clear()
{
    MethodCacheTable& t = Table();
    t.buckets.assign(32, MethodCacheEntry{});
    t.used = 0;
}

size_t MethodCache::Size() { return Table().used; }
size_t MethodCache::BucketCount() { return Table().buckets.size(); }
uint64_t MethodCache::LookupCount() { return Table().lookups; }

// ---- Required components, instance IDs -------------------------------------------------

Ref<ArrayBase> GetRequiredComponentTypes(ScriptingClassPtr klass)
{
    // Null when the script-side helper wasn't found; callers then get null, the same as for a null
    // class or an exception.
    ScriptingMethodPtr m = GetEngineScriptingClasses().getRequiredComponents;
    if (!m || !klass)
        return nullptr;
    void* args[] = {ScriptingClassGetTypeObject(klass)};
    Ref<ExceptionObject> exception;
    Ref<ScriptObject> result = InvokeScriptMethod(m, nullptr, args, &exception);
    if (!exception.IsNullReference())
    {
        // Logged with instance ID 0, as the question concerns a class and not one engine object.
        LogScriptException(exception.Get(), 0);
        return nullptr;
    }
    return result.As<ArrayBase>();
}

ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
{
    ScriptingMethodPtr m = GetEngineScriptingClasses().getParentTypeDisallowingMultipleInclusion;
    if (!m || !klass)
        return nullptr;
    void* args[] = {ScriptingClassGetTypeObject(klass)};
    Ref<ExceptionObject> exception;
    Ref<ScriptObject> result = InvokeScriptMethod(m, nullptr, args, &exception);
    if (!exception.IsNullReference())
    {
        LogScriptException(exception.Get(), 0);
        return nullptr;
    }
    // The script side answers with a type object, which is turned back into its class; a null
    // answer means that no such parent was found.
    return result.IsNullReference() ? nullptr : ClassFromTypeObject(result.Get());
}

void SetScriptingObjectForNativeProvider(ScriptingObjectForNative provider)
{
    s_ObjectForNative = provider;
}

// An installed provider decides alone, even when it returns null. The object's cached script
// object is used only while no provider is set.
Ref<ScriptObject> GetScriptingObjectForNative(Object* native)
{
    if (!native)
        return nullptr;
    if (s_ObjectForNative)
        return s_ObjectForNative(native);
    return Ref<ScriptObject>(static_cast<ScriptObject*>(native->GetCachedScriptingObject()));
}

Ref<ScriptObject> InstanceIDToScriptingObjectForTransfer(InstanceID instanceID, uint32_t options)
{
    // Without the flag, loading is allowed here and the ID is simply resolved. The rest serves
    // callers that must not load in this way: it first tries objects that already exist, then
    // those the loading thread can supply.
    if (!(options & kTransferDontLoadObjects))
        return instanceID ? GetScriptingObjectForNative(FindObjectOrLoad(instanceID)) : nullptr;
    if (instanceID == 0)
        return nullptr;
    {
        // Held until the script object has been obtained, so the object table can't change between
        // the search and its use. It is released before the provider is asked.
        ObjectTableLock lock;
        if (Object* o = FindObjectByInstanceID(instanceID))
            return GetScriptingObjectForNative(o);
    }
    // Among the objects being loaded; one later in the data is produced and queued
    // now, so a forward reference inside a scene is kept.
    PersistentObjectProvider* provider = GetPersistentObjectProvider();
    // Null when there is no provider or it has no such object; both later steps cope with that,
    // and the reference comes out null.
    Object* loading = provider ? provider->GetObjectOnLoadingThread(instanceID) : nullptr;
    Ref<ScriptObject> object = GetScriptingObjectForNative(loading);
    // A script component or data asset (a later one of the same scene, or a
    // resource of another file) is only produced so far: it has its instance once
    // its data is read, so it is read now rather than leaving the reference null.
    if (object.IsNullReference() && loading)
        if (auto* manager = dynamic_cast<PersistentManager*>(provider))
            object = GetScriptingObjectForNative(manager->ReadObjectOnLoadingThread(instanceID));
    return object;
}
