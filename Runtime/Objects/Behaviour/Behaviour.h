#pragma once
// Components that can be switched on and off. A behaviour takes part in the
// per-frame work (its update-list registration) exactly while it is enabled, its
// game object is active in the hierarchy and it has been awoken.
#include "Runtime/Objects/Behaviour/BehaviourManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"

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
class MonoBehaviour : public Behaviour
{
    ORVAN_DECLARE_OBJECT(MonoBehaviour, Behaviour)
public:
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

    void SetScriptMethods(const ScriptMethods& methods) { m_Methods = methods; }
    const ScriptMethods& GetScriptMethods() const { return m_Methods; }
    void* GetScriptClass() const { return m_ScriptClass; }
    void SetScriptClass(void* scriptClass) { m_ScriptClass = scriptClass; }
    bool IsDestroyingOnce() const { return m_DestroyOnce; }
    void SetDestroyOnce(bool value) { m_DestroyOnce = value; }
    bool IsScriptComponent() const override { return true; }

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

protected:
    MonoBehaviour(MemoryLabel label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

private:
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    ScriptMethods m_Methods;
    void* m_ScriptClass = nullptr;
    bool m_DestroyOnce = false;
};
