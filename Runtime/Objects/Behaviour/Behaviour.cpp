#include "Runtime/Objects/Behaviour/Behaviour.h"

#include "Runtime/Core/Memory/Memory.h"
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
    if (GetEnabled() == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    GameObject* go = GetGameObjectPtr();
    UpdateEnabledState(go && go->IsActiveInHierarchy());
}

void Behaviour::UpdateEnabledState(bool active)
{
    if (active && m_Enabled && !m_Added)
    {
        m_Added = 1;
        AddToManager();
    }
    else if (m_Added && (!active || !m_Enabled))
    {
        m_Added = 0;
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
    if (m_Added)
    {
        m_Added = 0;
        RemoveFromManager();
    }
}

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}
ORVAN_IMPLEMENT_SERIALIZE(Behaviour)

// ---- MonoBehaviour --------------------------------------------------------

namespace
{
MonoBehaviour::MethodInvoker gInvoker = nullptr;
}

void MonoBehaviour::SetMethodInvoker(MethodInvoker invoker)
{
    gInvoker = invoker;
}

MonoBehaviour::MonoBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_UpdateNode.owner = this;
    m_FixedUpdateNode.owner = this;
    m_LateUpdateNode.owner = this;
}

MonoBehaviour::~MonoBehaviour()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
}

void MonoBehaviour::Update()
{
    if (gInvoker)
        gInvoker(*this, kMethodUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    if (gInvoker)
        gInvoker(*this, kMethodFixedUpdate);
}

void MonoBehaviour::LateUpdate()
{
    if (gInvoker)
        gInvoker(*this, kMethodLateUpdate);
}

void MonoBehaviour::AddToManager()
{
    if (m_Methods.update)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, m_Methods.executionOrder);
    if (m_Methods.fixedUpdate)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, m_Methods.executionOrder);
    if (m_Methods.lateUpdate)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, m_Methods.executionOrder);
}

void MonoBehaviour::RemoveFromManager()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
}
