#pragma once
// The shared per-class record of a script class: its kind (behaviour script,
// scriptable-object script, or why it cannot be used) and the table of which
// method receives each engine callback and each engine message. Built once by
// name when the class is first needed, validated against fixed signature rules.
#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Scripting/ScriptingAPI.h"

class Object;

enum MonoScriptKind : int32_t
{
    kScriptKindBehaviour = 0,
    kScriptKindScriptableObject = 1,
    kScriptKindReserved = 2,
    kScriptKindAbstract = -4,
    kScriptKindGeneric = -6,
    kScriptKindMissing = -7,
    kScriptKindNotDerived = -2,
};

// The fixed callback entries; entry kMethodCount + i is engine message i.
enum MonoScriptMethod : int32_t
{
    kMethodUpdate = 0,
    kMethodLateUpdate,
    kMethodFixedUpdate,
    kMethodAwake,
    kMethodInternalAwake,
    kMethodStart,
    kMethodMain,
    kMethodRenderObject,
    kMethodOnEnable,
    kMethodOnDisable,
    kMethodOnDisableInternal,
    kMethodCoroutineStart,
    kMethodCoroutineMain,
    kMethodRenderImage,
    kMethodDrawGizmos,
    kMethodGUI,
    kMethodValidate,
    kMethodSerializeNetView,
    kMethodNetworkInstantiate,
    kMethodOnDestroy,
    kMethodAudioFilterRead,
    kMethodDidApplyAnimationProperties,
    kMethodCount = 29,
};

class MonoScriptCache
{
public:
    typedef ScriptingMethodEntry (*CustomLookup)(ScriptingMethodEntry found, ScriptingClassPtr klass, Object* owner);

    // The manager's cache for the class, or a new one built now (count 1); the
    // caller adds its own reference.
    static MonoScriptCache* FindOrBuild(ScriptingClassPtr klass, Object* owner);
    static const char* GetKindText(int32_t kind);
    static core::string GetKindMessage(int32_t kind, const char* className);
    static bool CheckParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* expected, int count, Object* owner);
    // Another module sets the name and look-up of a fixed entry at start-up.
    static void RegisterCustomEntry(int entry, CustomLookup lookup, const char* name);
    typedef void (*RemoteCallCallback)(const char* methodName, intptr_t extra);
    static void SetRemoteCallCallback(RemoteCallCallback callback);

    void AddRef();
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    ScriptingClassPtr GetClass() const { return m_Class; }
    int32_t GetKind() const { return m_Kind; }
    bool IsStateMachine() const { return m_IsStateMachine; }
    bool IsShared() const { return m_IsShared; }
    const std::vector<ScriptingMethodEntry>& GetMethods() const { return m_Methods; }
    ScriptingMethodEntry GetMethod(int entry) const
    {
        return static_cast<size_t>(entry) < m_Methods.size() ? m_Methods[static_cast<size_t>(entry)] : ScriptingMethodEntry{};
    }

private:
    MonoScriptCache() = default;
    void Build(ScriptingClassPtr klass, Object* owner);

    std::atomic<int32_t> m_RefCount{1};
    ScriptingClassPtr m_Class = nullptr;
    std::vector<ScriptingMethodEntry> m_Methods;
    int32_t m_Kind = kScriptKindMissing;
    bool m_IsStateMachine = false;
    bool m_IsShared = false;
};
