/*
 * Decides when a component takes part in the per-frame update lists and passes a script
 * component's callbacks to function pointers installed by the scripting layer. Enabling, waking
 * and deactivating all meet in m_Added, whose changes call the virtual AddToManager or
 * RemoveFromManager. MonoBehaviour answers those by joining up to three lists, one per update
 * phase, or hands the step to a hook. The hook table, the invoker and the render-object list head
 * are shared by all instances; a hook is tested before it is called, and a null one means a plain
 * fallback or no action.
 */
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/GameObject/HierarchyStateSerial.h"

#include <type_traits>
#include <typeinfo>

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

void Behaviour::SetEnabled(bool enabled)
{
    // Compares the behaviour's own flag, not its registration, so repeating a value has no effect
    // even on an inactive object.
    if (GetEnabled() == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    GameObject* go = GetGameObjectPtr();
    // Without a game object the behaviour counts as inactive: the new flag is stored, but nothing
    // gets registered.
    UpdateEnabledState(go && go->IsActiveInHierarchy());
}

// Acts on transitions only, so adds and removes alternate. With active true, m_Enabled 1 and
// m_Added 0 it registers; the same call again finds m_Added 1 and matches neither branch.
void Behaviour::UpdateEnabledState(bool active)
{
    if (active && m_Enabled && !m_Added)
    {
        // The flag changes before the virtual call, so a nested UpdateEnabledState from inside
        // AddToManager sees the behaviour as added and does not register it twice.
        m_Added = 1;
        AdvanceHierarchyStateSerial();
        AddToManager();
    }
    else if (m_Added && (!active || !m_Enabled))
    {
        m_Added = 0;
        AdvanceHierarchyStateSerial();
        RemoveFromManager();
    }
}

void Behaviour::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    GameObject* go = GetGameObjectPtr();
    UpdateEnabledState(go && go->IsActiveInHierarchy());
}

void Behaviour::Deactivate(int deactivateOperation)
{
    Super::Deactivate(deactivateOperation);
    // Leaves the lists whatever m_Enabled says and keeps that flag, so a later
    // UpdateEnabledState(true) can register the behaviour again.
    if (m_Added)
    {
        m_Added = 0;
        AdvanceHierarchyStateSerial();
        RemoveFromManager();
    }
}

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    // m_Enabled is a single byte; aligning here means a derived class's fields do not start right
    // behind it. m_Added is not transferred, since it is runtime state that waking works out
    // again.
    transfer.Align();
}
ORVAN_IMPLEMENT_SERIALIZE(Behaviour)

// ---- MonoBehaviour --------------------------------------------------------

namespace
{
MonoBehaviour::MethodInvoker gInvoker = nullptr;
MonoBehaviour::ScriptHooks gHooks;
} // namespace

void MonoBehaviour::SetMethodInvoker(MethodInvoker invoker)
{
    gInvoker = invoker;
}

void MonoBehaviour::SetScriptHooks(const ScriptHooks& hooks)
{
    gHooks = hooks;
}

void MonoBehaviour::InitializeClass()
{
    // Both lambdas read gHooks when a message arrives, so the hooks may be installed after this
    // registration or replaced later. Without the hooks, no message is reported as handled and a
    // delivered one is dropped.
    RegisterFallbackMessageHandler(
        ClassID(MonoBehaviour),
        [](Object* receiver, int messageIndex, MessageData& data) {
            if (gHooks.handleMessage)
                gHooks.handleMessage(*static_cast<MonoBehaviour*>(receiver), messageIndex, data);
        },
        [](Object* receiver, int messageIndex, MessageData&, int) {
            return gHooks.canHandleMessage && gHooks.canHandleMessage(*static_cast<MonoBehaviour*>(receiver), messageIndex);
        });
}

void MonoBehaviour::CoroutineLink::Unlink()
{
    // A null prev marks a link that is in no list, which makes a second Unlink harmless.
    if (!prev)
        return;
    prev->next = next;
    next->prev = prev;
    prev = next = nullptr;
}

namespace
{
MonoBehaviour::CoroutineLink* s_RenderObjectHead = nullptr;
}

void MonoBehaviour::SetRenderObjectListHead(CoroutineLink* head)
{
    s_RenderObjectHead = head;
}

void MonoBehaviour::LinkRenderObject()
{
    if (!s_RenderObjectHead || m_RenderObjectLink.IsInList())
        return;
    // At the tail: callbacks run in the order the behaviours were enabled.
    m_RenderObjectLink.next = s_RenderObjectHead;
    // The old tail is read through head->prev, so that pointer must be overwritten last. With head
    // H and one entry A, adding B sets B.prev to A, A.next to B and finally H.prev to B.
    m_RenderObjectLink.prev = s_RenderObjectHead->prev;
    s_RenderObjectHead->prev->next = &m_RenderObjectLink;
    s_RenderObjectHead->prev = &m_RenderObjectLink;
}

void MonoBehaviour::InvokeRenderObject()
{
    if (HasScriptHooks() && gHooks.renderObject)
        gHooks.renderObject(*this);
}

MonoBehaviour::MonoBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_RenderObjectLink.owner = this;
    m_UpdateNode.owner = this;
    m_FixedUpdateNode.owner = this;
    m_LateUpdateNode.owner = this;
    // An empty coroutine list is a head pointing at itself, unlike a free link, whose pointers are
    // null. The owner pointers above lead from a list node back to its behaviour.
    m_Coroutines.prev = m_Coroutines.next = &m_Coroutines;
}

MonoBehaviour::~MonoBehaviour()
{
    LeaveUpdateLists();
    m_RenderObjectLink.Unlink();
    // Records still listed lose their head; they are released by their own counts.
    while (m_Coroutines.next != &m_Coroutines)
        m_Coroutines.next->Unlink();
    // Each Unlink moves the head's next on to the following record, so the loop ends when the head
    // points at itself again. Clearing it then makes IsInList return false.
    m_Coroutines.prev = m_Coroutines.next = nullptr;
}

void MonoBehaviour::SetScriptClass(void* scriptClass)
{
    m_ScriptClass = scriptClass;
    if (scriptClass && gHooks.setScriptClass)
        gHooks.setScriptClass(*this, scriptClass);
}

// Also vouches for gHooks.call, which the three update callbacks therefore call without another
// test.
bool MonoBehaviour::HasScriptHooks() const
{
    return m_ClassCache && gHooks.call;
}

const char* MonoBehaviour::GetName() const
{
    if (const GameObject* go = GetGameObjectPtr())
        return go->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GameObject* go = GetGameObjectPtr())
        go->SetName(name);
    else
        m_Name = name ? name : "";
}

void MonoBehaviour::Update()
{
    if (HasScriptHooks())
        gHooks.call(*this, kMethodUpdate);
    else if (gInvoker)
        gInvoker(*this, kMethodUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    if (HasScriptHooks())
        gHooks.call(*this, kMethodFixedUpdate);
    else if (gInvoker)
        gInvoker(*this, kMethodFixedUpdate);
}

void MonoBehaviour::LateUpdate()
{
    if (HasScriptHooks())
        gHooks.call(*this, kMethodLateUpdate);
    else if (gInvoker)
        gInvoker(*this, kMethodLateUpdate);
}

void MonoBehaviour::ArmCall(Method which, void* target, const void* method)
{
    // Exact type test: a derived native class may override the callbacks, and an armed call would
    // bypass its override.
    if (typeid(*this) != typeid(MonoBehaviour))
        return;
    BehaviourListNode& node = which == kMethodUpdate ? m_UpdateNode : which == kMethodFixedUpdate ? m_FixedUpdateNode : m_LateUpdateNode;
    node.Arm(target, method, GetInstanceID(), GetActivationEpoch());
}

void MonoBehaviour::DisarmCalls()
{
    m_UpdateNode.Disarm();
    m_FixedUpdateNode.Disarm();
    m_LateUpdateNode.Disarm();
}

void MonoBehaviour::SetCachedScriptingObject(void* scriptObject)
{
    // An armed node holds a call target found for the previous script object, so it is disarmed
    // before the object is replaced.
    DisarmCalls();
    Super::SetCachedScriptingObject(scriptObject);
}

void MonoBehaviour::JoinUpdateLists(const ScriptMethods& methods)
{
    if (methods.update)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, methods.executionOrder);
    if (methods.fixedUpdate)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, methods.executionOrder);
    if (methods.lateUpdate)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, methods.executionOrder);
}

void MonoBehaviour::LeaveUpdateLists()
{
    // Leaves all three lists without consulting m_Methods, which may have changed since the
    // behaviour joined.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
}

void MonoBehaviour::AddToManager()
{
    if (HasScriptHooks() && gHooks.addToManager)
        gHooks.addToManager(*this);
    else
        JoinUpdateLists(m_Methods);
}

void MonoBehaviour::RemoveFromManager()
{
    // Done before the choice below, so the render-object link goes even when a hook takes over the
    // removal.
    m_RenderObjectLink.Unlink();
    if (HasScriptHooks() && gHooks.removeFromManager)
        gHooks.removeFromManager(*this);
    else
        LeaveUpdateLists();
}

void MonoBehaviour::AwakeAfterLoad(int awakeMode)
{
    // The hook replaces the base step instead of adding to it; it has to call
    // BehaviourAwakeAfterLoad itself if the behaviour is to be registered on waking. Deactivate
    // differs: there the base step runs after the hook in any case.
    if (m_ClassCache && gHooks.awakeAfterLoad)
        gHooks.awakeAfterLoad(*this, awakeMode);
    else
        Behaviour::AwakeAfterLoad(awakeMode);
}

void MonoBehaviour::Deactivate(int deactivateOperation)
{
    if (gHooks.deactivate)
        gHooks.deactivate(*this);
    Behaviour::Deactivate(deactivateOperation);
}

void MonoBehaviour::WillDestroyComponent()
{
    if (m_ClassCache && gHooks.willDestroy)
        gHooks.willDestroy(*this);
    Behaviour::WillDestroyComponent();
}

void MonoBehaviour::CleanupBeforeDestroy()
{
    LeaveUpdateLists();
    m_RenderObjectLink.Unlink();
    if (gHooks.cleanup)
        gHooks.cleanup(*this);
    Behaviour::CleanupBeforeDestroy();
}

core::string MonoBehaviour::GetScriptNameForLayoutErrors() const
{
    if (m_Script != 0 && gHooks.loadedScriptName)
    {
        const core::string name = gHooks.loadedScriptName(m_Script);
        if (!name.empty())
            return "probably " + name + "?";
    }
    return "script unknown or not yet loaded";
}

namespace
{
// The script asset class is the scripting layer's; its reference is written here.
struct MonoScriptReference
{
    static const char* GetClassStringStatic() { return "MonoScript"; }
};
} // namespace

// Picks the hook at compile time from the transfer type, because a table of function pointers
// cannot hold a template. A transfer type not listed here leaves the script fields out.
template <class TransferFunction>
void MonoBehaviour::TransferScriptFieldsThroughHook(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, BinaryWriteTransfer>)
    {
        if (gHooks.writeFields)
            gHooks.writeFields(*this, transfer);
    }
    else if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        if (gHooks.readFields)
            gHooks.readFields(*this, transfer);
    }
    else if constexpr (std::is_same_v<TransferFunction, SwappedBinaryReadTransfer>)
    {
        if (gHooks.readFieldsSwapped)
            gHooks.readFieldsSwapped(*this, transfer);
    }
    else if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        if (gHooks.remapFields)
            gHooks.remapFields(*this, transfer);
    }
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeBuildTransfer>)
    {
        if (gHooks.buildFieldTree)
            gHooks.buildFieldTree(*this, transfer);
    }
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeReadTransfer>)
    {
        if (gHooks.readFieldsByTree)
            gHooks.readFieldsByTree(*this, transfer);
    }
}

template <class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The transfer works on a local copy, so m_Script still holds the old ID when setScript runs
    // and the hook can compare the two.
    PPtr<MonoScriptReference> script = PPtr<MonoScriptReference>::FromInstanceID(m_Script);
    transfer.Transfer(script, "m_Script", 0);
    // A remapping pass deals with references alone, so it skips the name and the alignment, and it
    // touches the script only if the ID really changed.
    if constexpr (TransferFunction::kIsRemapping)
    {
        // A clone's script reference may be remapped: the instance follows it.
        if (transfer.WritesBack() && script.GetInstanceID() != m_Script)
        {
            if (gHooks.setScript)
                gHooks.setScript(*this, script.GetInstanceID());
            else
                m_Script = script.GetInstanceID();
        }
    }
    else
    {
        TempString name;
        if constexpr (!TransferFunction::kIsReading)
            name = m_Name.c_str();
        transfer.Transfer(name, "m_Name", kHiddenFieldFlag);
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
        {
            m_Name.assign(name.c_str());
            // The script instance is rebuilt before its fields are read.
            if (gHooks.setScript)
                gHooks.setScript(*this, script.GetInstanceID());
            else
                m_Script = script.GetInstanceID();
        }
    }
    // Comes last in every mode, so the script's fields follow the native ones and, on reading, go
    // to the instance of the script just set.
    TransferScriptFieldsThroughHook(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(MonoBehaviour)

uint32_t MonoBehaviour::ComputeSupportedMessages()
{
    // Without a class cache or the hook the mask is 0, meaning no messages.
    return m_ClassCache && gHooks.supportedMessages ? gHooks.supportedMessages(*this) : 0;
}
