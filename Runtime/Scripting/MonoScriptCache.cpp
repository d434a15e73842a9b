/*
 * Decides whether a script class is usable and which of its methods receives which engine callback
 * or message. FindOrBuild returns the manager's record for the class or runs Build, which
 * classifies the class, gathers its methods by name along the parent chain, and fills a table of
 * fixed entries followed by engine messages. A method whose signature does not fit is left out, so
 * callers get an empty entry. Script assets and the manager's map share the record by count,
 * changed under the manager's cache lock when there is a manager. The entry table and remote-call
 * callback are global and read at build time.
 */
#include "Runtime/Scripting/MonoScriptCache.h"

#include <map>
#include <set>
#include <string>

#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Scripting/ScriptingManager.h"

using namespace OrvanEngine;

namespace
{
constexpr const char* kCacheFile = "Runtime/Mono/MonoScriptCache";

// Declared ahead of their bodies because the EntryTable constructor takes their addresses.
ScriptingMethodEntry LookupRenderImage(ScriptingMethodEntry found, ScriptingClassPtr klass, Object* owner);
ScriptingMethodEntry LookupSerializeNetworkView(ScriptingMethodEntry found, ScriptingClassPtr klass, Object* owner);
ScriptingMethodEntry LookupNetworkInstantiate(ScriptingMethodEntry found, ScriptingClassPtr klass, Object* owner);
ScriptingMethodEntry LookupAudioFilterRead(ScriptingMethodEntry found, ScriptingClassPtr klass, Object* owner);

// What Build searches for in the fixed entries, indexed by MonoScriptMethod: the order of names
// must match that enum. "Start" and "Main" appear twice, at 5 and 6 for the plain entries and at
// 11 and 12 for the coroutine ones. A null name leaves its entry unused until RegisterCustomEntry
// fills it.
struct EntryTable
{
    const char* names[kMethodCount] = {
        "Update", "LateUpdate", "FixedUpdate", "Awake", "__internalAwake", "Start", "Main", "OnRenderObject", "OnEnable", "OnDisable",
        "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate", "OnSerializeNetworkView",
        "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead", "OnDidApplyAnimationProperties", nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr};
    MonoScriptCache::CustomLookup lookups[kMethodCount] = {};
    EntryTable()
    {
        lookups[kMethodRenderImage] = &LookupRenderImage;
        lookups[kMethodSerializeNetView] = &LookupSerializeNetworkView;
        lookups[kMethodNetworkInstantiate] = &LookupNetworkInstantiate;
        lookups[kMethodAudioFilterRead] = &LookupAudioFilterRead;
    }
};
EntryTable& Entries()
{
    // A function-local static is made on first use, so a module registering an entry during
    // start-up finds the table ready whatever the initialization order.
    static EntryTable t;
    return t;
}

MonoScriptCache::RemoteCallCallback s_RemoteCall = nullptr;

void LogCacheError(const std::string& text, Object* owner)
{
    LogMessage(text.c_str(), 0, kCacheFile, 0, kLogModeError, owner ? owner->GetInstanceID() : 0, 0, 0);
}

ScriptingClassPtr EngineClass(const char* name)
{
    return ScriptingClassFromName(kEngineImageName, "OrvanEngine", name);
}

// The class a parameter type names (arrays: the array class).
ScriptingClassPtr ParameterClass(ScriptType t)
{
    if (!t)
        return nullptr;
    if (t->code == kScriptTypeSZArray)
        return GetArrayClass(t->GetElement() ? t->GetElement()->GetClass() : nullptr, 1);
    return t->GetClass();
}

// True when the method must be run as a coroutine; a method without a return type gives false.
bool ReturnsEnumerator(ScriptingMethodPtr m)
{
    // The interface itself, or a class implementing it (what a coroutine returns).
    ScriptingClassPtr enumerator = FindClassInImage(&GetCoreLibraryImage(), "System.Collections", "IEnumerator");
    ScriptingClassPtr r = m->returnType ? m->returnType->GetClass() : nullptr;
    return r && enumerator && ScriptClassIsSubclassOf(r, enumerator);
}

ScriptingMethodEntry CheckedLookup(ScriptingMethodEntry found, ScriptingClassPtr klass, Object* owner, std::initializer_list<ScriptingClassPtr> expected)
{
    // A class that simply lacks the method is no error: the empty entry goes back without a log.
    // CheckParameters also dereferences the method, so this test has to come first.
    if (!found)
        return found;
    std::vector<ScriptingClassPtr> e(expected);
    return MonoScriptCache::CheckParameters(found.method, klass, e.data(), static_cast<int>(e.size()), owner) ? found : ScriptingMethodEntry{};
}

ScriptingMethodEntry LookupRenderImage(ScriptingMethodEntry found, ScriptingClassPtr klass, Object* owner)
{
    ScriptingClassPtr rt = EngineClass("RenderTexture");
    return CheckedLookup(found, klass, owner, {rt, rt});
}

ScriptingMethodEntry LookupSerializeNetworkView(ScriptingMethodEntry found, ScriptingClassPtr klass, Object* owner)
{
    // Two forms are accepted, with or without the message info. A method with no parameters takes
    // the second path and is reported as needing exactly 2.
    if (found && found.method->GetArgumentCount() == 1)
        return CheckedLookup(found, klass, owner, {EngineClass("BitStream")});
    return CheckedLookup(found, klass, owner, {EngineClass("BitStream"), EngineClass("NetworkMessageInfo")});
}

ScriptingMethodEntry LookupNetworkInstantiate(ScriptingMethodEntry found, ScriptingClassPtr klass, Object* owner)
{
    return CheckedLookup(found, klass, owner, {EngineClass("NetworkMessageInfo")});
}

ScriptingMethodEntry LookupAudioFilterRead(ScriptingMethodEntry found, ScriptingClassPtr klass, Object* owner)
{
    // Expects a one-dimensional array of single-precision floats, then a 32-bit integer.
    return CheckedLookup(found, klass, owner, {GetArrayClass(GetCoreScriptClass(kCoreSingle), 1), GetCoreScriptClass(kCoreInt32)});
}

bool IsGenericClass(ScriptingClassPtr k)
{
    return k->Is(kScriptClassGenericDefinition) || k->Is(kScriptClassInflated);
}
} // namespace

MonoScriptCache* MonoScriptCache::FindOrBuild(ScriptingClassPtr klass, Object* owner)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager)
    {
        std::lock_guard<std::recursive_mutex> guard(manager->GetCacheLock());
        if (MonoScriptCache* existing = manager->FindCache(klass))
            return existing;
        // The new cache is not in the map yet; the first AddRef enters it. The caller must
        // therefore hold the cache lock from here through AddRef, as RebuildClassCache does, or a
        // second thread could build another cache for the same class.
        MonoScriptCache* cache = new MonoScriptCache();
        cache->Build(klass, owner);
        return cache;
    }
    MonoScriptCache* cache = new MonoScriptCache();
    cache->Build(klass, owner);
    return cache;
}

// Counts change under the scripting manager's cache lock: a release that leaves
// only the map's reference erases and frees the cache in the same step, so no
// other thread can find or count it in between.
void MonoScriptCache::AddRef()
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (!manager)
    {
        // Without a manager there is no map and no lock, so the count alone decides the lifetime.
        m_RefCount.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(manager->GetCacheLock());
    // A previous count of 1 marks a cache fresh from FindOrBuild: its first count passes to the
    // map and the added one is the caller's. A cache going from 2 to 3 skips the insertion.
    const int32_t previous = m_RefCount.fetch_add(1, std::memory_order_acq_rel);
    if (previous == 1 && !manager->FindCache(m_Class))
        manager->InsertCache(this); // the map owns the first reference from now on
}

void MonoScriptCache::Release()
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (!manager)
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(manager->GetCacheLock());
    // From 3 the count drops to 2 and the cache stays; from 2 it drops to 1, the map's own, and
    // the cache is erased and freed. The caller must not touch the cache after this call.
    const int32_t now = m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (now == 0)
    {
        delete this;
        return;
    }
    // The comparison with this matters: a cache that is not the one in the map has its last count
    // held by a real user and must stay alive.
    if (now == 1 && manager->FindCache(m_Class) == this)
    {
        manager->EraseCache(m_Class);
        m_RefCount.store(0, std::memory_order_relaxed);
        delete this;
    }
}

const char* MonoScriptCache::GetKindText(int32_t kind)
{
    // The missing text has no placeholder, since there is no class to name; usable kinds fall to
    // the default and give an empty text.
    switch (kind)
    {
    case kScriptKindMissing: return "The referenced script on this Behaviour is missing!";
    case kScriptKindGeneric: return "The class named '%s' is generic. Generic MonoBehaviours are not supported!";
    case kScriptKindAbstract: return "The class named '%s' is abstract. The script class can't be abstract!";
    case kScriptKindNotDerived: return "The class named '%s' is not derived from MonoBehaviour or ScriptableObject!";
    default: return "";
    }
}

core::string MonoScriptCache::GetKindMessage(int32_t kind, const char* className)
{
    return FormatString(GetKindText(kind), className && *className ? className : "Unknown");
}

// Tells whether a method can be called with arguments of the expected classes, logging one error
// if not. The array must hold count entries and the method must not be null. The checks stop at
// the first parameter that does not fit, but the error lists the whole expected signature, such as
// "RenderTexture and RenderTexture".
bool MonoScriptCache::CheckParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* expected, int count, Object* owner)
{
    const std::string className = klass ? klass->name : std::string();
    if (method->GetArgumentCount() != count)
    {
        const std::string head = "Script error (" + className + "): " + method->name + ".\n";
        LogCacheError(FormatString("%sThe function must have exactly %i parameters.\n%s", head.c_str(), count, "The function will be ignored.").c_str(), owner);
        return false;
    }
    ScriptingClassPtr systemObject = GetCoreScriptClass(kCoreObject);
    for (int k = 0; k < count; ++k)
    {
        ScriptingClassPtr p = ParameterClass(method->params[static_cast<size_t>(k)]);
        // A parameter may be wider than the argument passed: System.Object takes anything, and a
        // parent of the expected class takes the expected object. A null expected class, one that
        // was not found, can be met here only by System.Object.
        if (p == systemObject || (expected[k] && ScriptClassHasParent(expected[k], p)))
            continue;
        std::string text = "Script error(" + className + "): " + method->name + ".\n" + "The function parameters have to be of type: ";
        for (int i = 0; i < count; ++i)
        {
            if (i)
                text += " and ";
            text += expected[i] ? expected[i]->name : std::string();
        }
        text += ".\nThe function will be ignored.";
        LogCacheError(text, owner);
        return false;
    }
    return true;
}

void MonoScriptCache::RegisterCustomEntry(int entry, CustomLookup lookup, const char* name)
{
    // An entry outside the fixed range is ignored. The name pointer is stored, not the text, so it
    // must stay valid as long as the table, as a string literal does. A null look-up means the
    // standard rule of no parameters applies.
    if (entry < 0 || entry >= kMethodCount)
        return;
    Entries().names[entry] = name;
    Entries().lookups[entry] = lookup;
}

void MonoScriptCache::SetRemoteCallCallback(RemoteCallCallback callback)
{
    // Build reads this once per cache it makes, so methods of classes cached earlier are not
    // reported to a callback set later.
    s_RemoteCall = callback;
}

// Runs under the cache lock when a manager exists, so the look-ups and the remote-call callback
// run under it too. The order matters: the kind decides whether a table is made at all, and both
// passes over the table need the name map built before them.
void MonoScriptCache::Build(ScriptingClassPtr klass, Object* owner)
{
    m_Class = klass;
    if (!klass)
    {
        m_Kind = kScriptKindMissing;
        return;
    }
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    // The first match wins, so a generic class derived from MonoBehaviour is reported as generic
    // rather than accepted as a behaviour.
    if (klass->Is(kScriptClassAbstract | kScriptClassInterface))
        m_Kind = kScriptKindAbstract;
    else if (IsGenericClass(klass))
        m_Kind = kScriptKindGeneric;
    else if (engine.monoBehaviour && ScriptClassHasParent(klass, engine.monoBehaviour))
        m_Kind = kScriptKindBehaviour;
    else if (engine.scriptableObject && ScriptClassHasParent(klass, engine.scriptableObject))
        m_Kind = kScriptKindScriptableObject;
    else
        m_Kind = kScriptKindNotDerived;
    // An unusable class keeps an empty table, and GetMethod's range check then returns an empty
    // entry for any index.
    if (m_Kind < 0)
        return;

    const dynamic_array<MessageIdentifier*>& messages = GetMessageIdentifierList();
    // Engine message i sits at kMethodCount + i, so message 3 is at 29 + 3 = 32. The size and
    // order are fixed now: a message added to the list later has no slot in this cache.
    m_Methods.assign(kMethodCount + messages.size(), ScriptingMethodEntry{});

    // Base classes first, so a derived method hides a base one of the same name;
    // within one class the first of a name wins.
    std::vector<ScriptingClassPtr> chain;
    // From the class itself up to and including the engine's base object class, or to the root if
    // that is not met.
    for (ScriptingClassPtr k = klass; k; k = k->parent)
    {
        chain.push_back(k);
        if (k == engine.object)
            break;
    }
    std::map<std::string, ScriptingMethodPtr> byName;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        // emplace keeps the first method of a name within this class, while the assignment below
        // replaces what a parent class put there. With Update in both a base and a derived class,
        // the derived one ends up in byName. The pointers lead into the class's own method list,
        // which must not move while caches exist.
        std::map<std::string, ScriptingMethodPtr> own;
        for (const ScriptMethod& m : (*it)->methods)
            if (!m.isStatic)
                own.emplace(m.name, &m);
        for (auto& [name, m] : own)
            byName[name] = m;
    }
    auto find = [&](const char* name) -> ScriptingMethodPtr {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    };

    // A message method the C++ class has but its registration left out is never
    // called; say so once, when the class's cache is made.
    std::set<std::string_view> unregistered;
    // The search covers the whole chain, so a registration in any class of it is enough. The set
    // merges a name declared by several classes into one warning.
    for (ScriptingClassPtr k : chain)
        for (const char* name : k->declaredMessages)
            if (!find(name))
                unregistered.insert(name);
    // name.data() can be printed as a C string because these views were made from whole
    // null-terminated names.
    for (std::string_view name : unregistered)
        LogMessage(FormatString("Script class %s declares %s but does not register it: the engine never calls it. "
                                "Add .Method(\"%s\", ...) to its registration.",
                                ScriptClassFullName(klass).c_str(), name.data(), name.data())
                       .c_str(),
                   0, kCacheFile, 0, kLogModeWarning, owner ? owner->GetInstanceID() : 0, 0, 0);

    const EntryTable& table = Entries();
    for (int entry = 0; entry < kMethodCount; ++entry)
    {
        if (!table.names[entry])
            continue;
        ScriptingMethodPtr m = find(table.names[entry]);
        if (table.lookups[entry])
        {
            // Called even when m is null, so a custom look-up can supply a method of its own; its
            // answer is stored without the checks below.
            m_Methods[static_cast<size_t>(entry)] = table.lookups[entry](ScriptingMethodEntry{m, 0}, klass, owner);
            continue;
        }
        if (!m)
            continue;
        if (m->GetArgumentCount() != 0)
        {
            LogCacheError("Script error (" + klass->name + "): " + m->name + "() can not take parameters.", owner);
            continue;
        }
        // A coroutine is allowed for Start and Main alone, and goes in the coroutine entry. The
        // plain entry is skipped silently, as the same method is met again under the other index.
        // A Start returning IEnumerator fills 11 only; a plain Start fills both 5 and 11.
        if (ReturnsEnumerator(m))
        {
            if (entry == kMethodCoroutineStart || entry == kMethodCoroutineMain)
                m_Methods[static_cast<size_t>(entry)] = ScriptingMethodEntry{m, 0};
            else if (entry != kMethodStart && entry != kMethodMain)
                LogCacheError("Script error (" + klass->name + "): " + m->name + "() can not be a coroutine.", owner);
            continue;
        }
        m_Methods[static_cast<size_t>(entry)] = ScriptingMethodEntry{m, 0};
    }

    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingClassPtr systemObject = GetCoreScriptClass(kCoreObject);
    for (size_t i = 0; i < messages.size(); ++i)
    {
        const MessageIdentifier& msg = *messages[i];
        if (!(msg.options & MessageIdentifier::kSendToScripts))
            continue;
        ScriptingMethodPtr m = find(msg.messageName);
        if (!m)
            continue;
        // Only a warning: the method is still checked and bound like other messages.
        if (std::string_view(msg.messageName) == "OnLevelWasLoaded")
            LogMessage(FormatString("%s was found on %s\n%s", msg.messageName, klass->name.c_str(),
                                    "This message has been deprecated and will be removed in a later version of Orvan.\nAdd a delegate to SceneManager.sceneLoaded instead to get notifications after scene loading has completed")
                           .c_str(),
                       0, kCacheFile, 0, kLogModeWarning, owner ? owner->GetInstanceID() : 0, 0, 0);
        // Stays empty while the method is acceptable. A method without parameters passes even if
        // the message carries one, so a script may leave the argument out.
        std::string reason;
        if (m->GetArgumentCount() >= 2)
            reason = "The message must have 0 or 1 parameters.\n";
        else if (m->GetArgumentCount() == 1)
        {
            const int32_t id = msg.parameterClassId;
            ScriptingClassPtr p = ParameterClass(m->params[0]);
            bool accepted = false;
            if (id == 0)
                reason = "The message may not have any parameters.\n";
            else
            {
                // A parameter class is matched by name, namespace and image together, so a
                // script's own class of the same name does not pass.
                if (msg.scriptParameterName)
                    accepted = p && p->name == msg.scriptParameterName && p->nameSpace == "OrvanEngine" && p->image == FindScriptImage(kEngineImageName);
                if (!accepted && p == systemObject)
                    accepted = true;
                // For an id below 100000 the parameter's class may be the message's class or a
                // base of it, hence the order of the IsDerivedFrom arguments. A class without a
                // mapping gives -1 and is refused here.
                if (!accepted && id < 100000 && FindClassInfo(id) && manager)
                {
                    const int32_t mapped = p ? manager->GetClassIDForScriptClass(p) : -1;
                    accepted = mapped >= 0 && mapped < 100000 && IsDerivedFrom(id, mapped);
                }
                // Ids from 100000 up have no inheritance check; the parameter class must map to
                // exactly this id.
                if (!accepted && id >= 100000 && manager && p && manager->GetClassIDForScriptClass(p) == id)
                    accepted = true;
                // A message declared with kScriptObject accepts a parameter of any type.
                if (!accepted && id == MessageIdentifier::kScriptObject)
                    accepted = true;
                if (!accepted)
                {
                    std::string expected;
                    if (msg.scriptParameterName)
                        expected = msg.scriptParameterName;
                    else if (id < 100000)
                        expected = ClassIDToName(id) ? ClassIDToName(id) : "";
                    reason = "This message parameter has to be of type: " + expected + "\n";
                }
            }
        }
        // The slot keeps the empty entry it got from assign, so the engine finds no receiver for
        // this message.
        if (!reason.empty())
        {
            LogCacheError("Script error: " + std::string(msg.messageName) + "\n" + reason + "The message will be ignored.", owner);
            continue;
        }
        m_Methods[kMethodCount + i] = ScriptingMethodEntry{m, 0};
    }

    // Walks the classes' method lists rather than byName, so a remote method hidden by a derived
    // one is reported too, and a name marked in two classes is reported twice.
    if (s_RemoteCall && engine.rpc)
        for (ScriptingClassPtr k : chain)
            for (const ScriptMethod& m : k->methods)
                if (!m.isStatic && ScriptingMethodHasAttribute(&m, engine.rpc))
                    s_RemoteCall(m.name.c_str(), 0);

    // Reached only for usable kinds; for the others both flags keep their false default.
    m_IsStateMachine = engine.stateMachineBehaviour && ScriptClassHasParent(klass, engine.stateMachineBehaviour);
    m_IsShared = engine.sharedBetweenAnimatorsAttribute && ScriptingClassHasAttribute(klass, engine.sharedBetweenAnimatorsAttribute);
}
