#pragma once
// Components that can be switched on and off. A behaviour takes part in the
// per-frame work (its update-list registration) exactly while it is enabled, its
// game object is active in the hierarchy and it has been awoken.
#include "Runtime/Core/Strings/String.h"
#include "Runtime/Objects/Behaviour/BehaviourManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"

struct MessageData;

class Behaviour : public Orvan::Component
{
    ORVAN_DECLARE_OBJECT(Behaviour, Orvan::Component)
    ORVAN_DECLARE_SERIALIZE(Behaviour)
public:
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int awakeMode) override;
    void Deactivate(int deactivateOperation) override;

    // Added slots, in order.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool enabled);
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_Added != 0; }
    void UpdateEnabledState(bool active);

protected:
    Behaviour(MemoryLabel label, ObjectCreationMode mode) : Orvan::Component(label, mode), m_Enabled(1), m_Added(0) {}
    ~Behaviour() override {}

    uint8_t m_Enabled;
    uint8_t m_Added;
};

// The native half of a script component. The scripting layer gives it its
// script (execution order, which per-frame methods exist) and receives the calls.
// Once it has a class cache, every callback goes through the script hooks the
// scripting layer installs; native test subclasses without one keep the plain
// update-list registration of SetScriptMethods.
class MonoBehaviour : public Behaviour
{
    ORVAN_DECLARE_OBJECT(MonoBehaviour, Behaviour)
    ORVAN_DECLARE_SERIALIZE(MonoBehaviour)
public:
    // Engine messages reach scripts through one fallback handler of this class.
    static void InitializeClass();

    struct ScriptMethods
    {
        bool update = false;
        bool fixedUpdate = false;
        bool lateUpdate = false;
        int32_t executionOrder = 0;
    };
    enum Method
    {
        kMethodUpdate,
        kMethodFixedUpdate,
        kMethodLateUpdate,
    };
    typedef void (*MethodInvoker)(MonoBehaviour& behaviour, Method method);
    static void SetMethodInvoker(MethodInvoker invoker);

    // What the scripting layer does for behaviours that have a script class.
    struct ScriptHooks
    {
        void (*awakeAfterLoad)(MonoBehaviour&, int awakeMode) = nullptr;
        void (*addToManager)(MonoBehaviour&) = nullptr;
        void (*removeFromManager)(MonoBehaviour&) = nullptr;
        void (*call)(MonoBehaviour&, Method) = nullptr;
        void (*willDestroy)(MonoBehaviour&) = nullptr;
        void (*deactivate)(MonoBehaviour&) = nullptr;
        void (*cleanup)(MonoBehaviour&) = nullptr;
        uint32_t (*supportedMessages)(MonoBehaviour&) = nullptr;
        // An engine message (by number) to the script method of its name, and
        // whether the script has one.
        void (*handleMessage)(MonoBehaviour&, int messageIndex, MessageData& data) = nullptr;
        bool (*canHandleMessage)(MonoBehaviour&, int messageIndex) = nullptr;
        void (*setScriptClass)(MonoBehaviour&, void* scriptClass) = nullptr;
        // A read m_Script: rebuilds the instance when it changed.
        void (*setScript)(MonoBehaviour&, InstanceID script) = nullptr;
        // The full class name of a loaded script asset, "" when it is not in memory
        // (never loads; any thread).
        core::string (*loadedScriptName)(InstanceID script) = nullptr;
        // The script instance's serialized fields, after the native ones; one per back end.
        void (*writeFields)(MonoBehaviour&, BinaryWriteTransfer&) = nullptr;
        void (*readFields)(MonoBehaviour&, BinaryReadTransfer&) = nullptr;
        void (*readFieldsSwapped)(MonoBehaviour&, SwappedBinaryReadTransfer&) = nullptr;
        void (*remapFields)(MonoBehaviour&, PPtrRemapTransfer&) = nullptr;
        void (*buildFieldTree)(MonoBehaviour&, TypeTreeBuildTransfer&) = nullptr;
        void (*readFieldsByTree)(MonoBehaviour&, TypeTreeReadTransfer&) = nullptr;
        // The script's render-object method, after its pending start-up calls.
        void (*renderObject)(MonoBehaviour&) = nullptr;
    };
    // "probably <class>?" for a behaviour whose script asset is in memory, else
    // "script unknown or not yet loaded" (the layout-mismatch report).
    core::string GetScriptNameForLayoutErrors() const;
    static void SetScriptHooks(const ScriptHooks& hooks);

    // The links of the behaviour's running coroutines (a circular list).
    struct CoroutineLink
    {
        CoroutineLink* prev = nullptr;
        CoroutineLink* next = nullptr;
        bool IsInList() const { return prev != nullptr; }
        void Unlink();
    };

    // A link of the camera layer's list of behaviours with a render-object method.
    struct RenderObjectLink : CoroutineLink
    {
        MonoBehaviour* owner = nullptr;
    };
    // The camera layer installs its list head (null takes it away); until then
    // LinkRenderObject does nothing.
    static void SetRenderObjectListHead(CoroutineLink* head);
    // Joins the installed list (once) while the behaviour is added; Unlink leaves
    // whichever list holds it, so a behaviour destroyed mid-pass drops out.
    void LinkRenderObject();
    void UnlinkRenderObject() { m_RenderObjectLink.Unlink(); }
    bool IsRenderObjectLinked() const { return m_RenderObjectLink.IsInList(); }
    void InvokeRenderObject();

    void SetScriptMethods(const ScriptMethods& methods) { m_Methods = methods; }
    const ScriptMethods& GetScriptMethods() const { return m_Methods; }
    void* GetScriptClass() const { return m_ScriptClass; }
    // Gives the behaviour its class (and, with the hooks, its script instance).
    void SetScriptClass(void* scriptClass);
    void SetScriptClassRaw(void* scriptClass) { m_ScriptClass = scriptClass; }
    bool IsDestroyingOnce() const { return m_DestroyOnce; }
    void SetDestroyOnce(bool value) { m_DestroyOnce = value; }
    bool IsScriptComponent() const override { return true; }

    // The scripting layer's state of the behaviour (opaque here).
    void* GetClassCache() const { return m_ClassCache; }
    void SetClassCache(void* cache, const void* methodTable)
    {
        DisarmCalls();
        m_ClassCache = cache;
        m_MethodTable = methodTable;
    }
    // Lets the update list make this callback's call itself (see BehaviourManager.h):
    // the caller found that the callback would call method on target, and that
    // only the script object, the class cache or the game object's activity can
    // change that. A behaviour of a derived native class keeps its own callbacks.
    void ArmCall(Method which, void* target, const void* method);
    void DisarmCalls();
    void SetCachedScriptingObject(void* scriptObject) override;
    const void* GetMethodTable() const { return m_MethodTable; }
    InstanceID GetScriptInstanceID() const { return m_Script; }
    void SetScriptInstanceID(InstanceID id) { m_Script = id; }
    bool DidAwake() const { return m_DidAwake; }
    void SetDidAwake() { m_DidAwake = true; }
    bool DidStart() const { return m_DidStart; }
    void SetDidStart() { m_DidStart = true; }
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool value) { m_UseGUILayout = value; }
    CoroutineLink& GetCoroutineList() { return m_Coroutines; }
    const core::string& GetOwnName() const { return m_Name; }

    const char* GetName() const override;
    void SetName(const char* name) override;

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void AwakeAfterLoad(int awakeMode) override;
    void Deactivate(int deactivateOperation) override;
    void WillDestroyComponent() override;
    void CleanupBeforeDestroy() override;
    uint32_t ComputeSupportedMessages() override;

    // The plain steps the hooks build on.
    void BehaviourAwakeAfterLoad(int awakeMode) { Behaviour::AwakeAfterLoad(awakeMode); }
    void BehaviourDeactivate(int deactivateOperation) { Behaviour::Deactivate(deactivateOperation); }
    void JoinUpdateLists(const ScriptMethods& methods);
    void LeaveUpdateLists();

protected:
    MonoBehaviour(MemoryLabel label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

private:
    bool HasScriptHooks() const;
    template <class TransferFunction>
    void TransferScriptFieldsThroughHook(TransferFunction& transfer);

    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    ScriptMethods m_Methods;
    void* m_ScriptClass = nullptr;
    void* m_ClassCache = nullptr;
    const void* m_MethodTable = nullptr;
    CoroutineLink m_Coroutines;
    RenderObjectLink m_RenderObjectLink;
    core::string m_Name;
    InstanceID m_Script = 0;
    bool m_DestroyOnce = false;
    bool m_DidAwake = false;
    bool m_DidStart = false;
    bool m_UseGUILayout = true;
};
