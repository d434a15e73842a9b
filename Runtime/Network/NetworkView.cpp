#include "Runtime/Network/NetworkView.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
NetworkView::ScriptSerializer s_ScriptSerializer = nullptr;

// The stored part of a view ID: the level prefix comes from the loading level.
struct StoredNetworkViewID
{
    uint32_t id = 0;
    uint32_t type = 0;
    static const char* GetTypeString() { return "NetworkViewID"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(type, "m_Type");
    }
};

netkit::SystemAddress NoOwner()
{
    netkit::SystemAddress a;
    a.port = 0xFFFF;
    return a;
}

bool SerializeTransform(Transform& t, StatePacker& packer)
{
    Vector3f position = t.GetLocalPosition();
    Quaternionf rotation = t.GetLocalRotation();
    Vector3f scale = t.GetLocalScale();
    packer.SerializeTransformState(position, rotation, scale, 0.00001f, 0.0001f);
    if (packer.IsReading() && packer.IsOK())
        t.SetLocalPositionRotationScale(position, rotation, scale);
    return packer.HasChanged();
}
} // namespace

void NetworkView::SetScriptSerializer(ScriptSerializer serializer) { s_ScriptSerializer = serializer; }

NetworkView::NetworkView(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_Owner(NoOwner()) {}

NetworkView::~NetworkView()
{
    // The player's manager was told in CleanupBeforeDestroy; a test's may still list the view.
    if (m_Manager)
    {
        m_Manager->RemoveFromViewLists(*this);
        m_Manager->RemoveFromAllViews(*this);
    }
}

template <class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapping)
        transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    if constexpr (!TransferFunction::kIsRemapping)
    {
        StoredNetworkViewID stored;
        stored.id = m_ViewID.id;
        stored.type = m_ViewID.type;
        transfer.Transfer(stored, "m_ViewID");
        m_ViewID.id = stored.id;
        m_ViewID.type = stored.type;
    }
}

ORVAN_IMPLEMENT_SERIALIZE(NetworkView)

NetworkManager& NetworkView::GetManager() const { return m_Manager ? *m_Manager : NetworkManager::Get(); }

void NetworkView::SetManager(NetworkManager* manager)
{
    GetManager().RemoveFromViewLists(*this);
    GetManager().RemoveFromAllViews(*this);
    m_Manager = manager;
    GetManager().AddToAllViews(*this);
    if (IsAddedToManager())
        AddToManager();
}

Orvan::Component* NetworkView::GetObserved() const { return m_Observed; }

void NetworkView::SetObserved(Orvan::Component* component) { m_Observed = PPtr<Orvan::Component>(component); }

void NetworkView::SetStateSynchronization(int32_t mode)
{
    m_StateSynchronization = mode;
    if (IsAddedToManager())
        AddToManager();
}

void NetworkView::Reset()
{
    Super::Reset();
    if (!GetObserved() && GetGameObjectPtr())
        SetObserved(QueryComponent<Transform>());
}

void NetworkView::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // A prefab's view is an asset: only its clones take part.
    if (IsPersistent())
        return;
    GetManager().AddToAllViews(*this);
    if ((awakeMode & 1) && m_ViewID.IsSceneID())
        m_ViewID.levelPrefix = uint32_t(GetManager().GetLevelPrefix());
    // A stored scene ID that is missing or taken by another view gets the next free number.
    if (awakeMode & 1)
        m_ViewID = GetManager().ValidateSceneViewID(*this, m_ViewID);
}

void NetworkView::AddToManager()
{
    if (m_StateSynchronization != kNoStateSynch)
        GetManager().AddSyncedView(*this);
    else
        GetManager().AddUnsyncedView(*this);
}

void NetworkView::RemoveFromManager() { GetManager().RemoveFromViewLists(*this); }

void NetworkView::CleanupBeforeDestroy()
{
    GetManager().RemoveFromViewLists(*this);
    GetManager().RemoveFromAllViews(*this);
    Super::CleanupBeforeDestroy();
}

void NetworkView::SetViewID(const NetworkViewID& id)
{
    NetworkManager& manager = GetManager();
    manager.Full("Assigning a view ID: old view ID '" + m_ViewID.ToString() + "', new view ID '" + id.ToString() + "'");
    if (manager.GetPeerType() != NetworkManager::kDisconnected && manager.GetViewIDOwner(id) == manager.GetPlayerID())
        m_Owner = manager.GetOwnAddress();
    else if (manager.GetPeerType() == NetworkManager::kServer)
        m_Owner = manager.GetPlayerAddress(manager.GetViewIDOwner(id));
    else
        m_Owner.ip = 0;
    const size_t n = manager.GetUsedInitIndexCount();
    m_Scope.resize(n, true);
    m_ViewID = id;
}

bool NetworkView::IsInScope(uint32_t index)
{
    if (index < m_Scope.size())
        return m_Scope[index];
    SetScope(index, true);
    return true;
}

void NetworkView::SetScope(uint32_t index, bool inScope)
{
    const bool known = index < m_Scope.size();
    if (!known)
        m_Scope.resize(size_t(index) + 1, false);
    m_Scope[index] = inScope;
    GetManager().Info(std::string(known ? "Scope index " : "New scope index ") + std::to_string(index) + " is now " + (inScope ? "in" : "out of") +
                      " scope for " + m_ViewID.ToString());
}

void NetworkView::SetInitialStateSent(uint32_t index, bool sent)
{
    if (index < m_InitialStateSent.size())
    {
        m_InitialStateSent[index] = sent;
        GetManager().Info("Initial state being sent to index " + std::to_string(index));
    }
    else if (sent)
    {
        m_InitialStateSent.resize(size_t(index) + 1, false);
        m_InitialStateSent[index] = true;
    }
}

void NetworkView::ClearOwnerAndInitialState()
{
    m_InitialStateSent.clear();
    m_Owner.ip = 0;
}

bool NetworkView::SerializeObserved(StatePacker& packer, const NetworkMessageInfo& info, bool reading)
{
    Orvan::Component* observed = GetObserved();
    if (!observed)
    {
        if (reading)
            LogString("Receiving state for an object whose network view exists but the observed object no longer exists");
        return false;
    }
    if (Transform* t = dynamic_cast<Transform*>(observed))
        return SerializeTransform(*t, packer);
    if (observed->IsScriptComponent())
    {
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*observed);
        if (!behaviour.IsActive() || !s_ScriptSerializer)
            return false;
        return s_ScriptSerializer(behaviour, packer, info);
    }
    if (reading)
        GetManager().Error("Network View synchronization error. Received packet but the observed class is not supported as a synchronization type");
    else
        GetManager().Error(std::string("Network View synchronization of  ") + observed->GetClassName() +
                           " is not supported. Pack the state manually from a script.");
    return false;
}

bool NetworkView::Pack(netkit::BitStream& stream, StateBytes* newState, const uint8_t* reference, size_t referenceSize, uint8_t message)
{
    stream.Reset();
    stream.WriteUInt8(netkit::ID_TIMESTAMP);
    stream.WriteUInt64(uint64_t(GetManager().GetTimeMs() > 0 ? GetManager().GetTimeMs() : 0));
    stream.WriteUInt8(message);
    m_ViewID.Write(stream);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    bool changed;
    {
        StatePacker packer(stream, newState, reference, referenceSize, false);
        changed = SerializeObserved(packer, info, false);
    }
    return changed;
}

void NetworkView::SendToPlayers(const std::vector<netkit::SystemAddress>& to, const std::vector<bool>&, const netkit::BitStream& stream, bool initial,
                                netkit::PacketReliability reliability)
{
    netkit::Peer* peer = GetManager().GetPeer();
    if (!peer)
        return;
    for (const netkit::SystemAddress& a : to)
        GetManager().SendToSystem(stream, reliability, a, true);
    (void)initial;
}

void NetworkView::SendStateUpdate(const netkit::SystemAddress& address, bool broadcast)
{
    NetworkManager& manager = GetManager();
    const std::vector<NetworkManager::PlayerEntry> players = manager.GetPlayers();
    std::vector<netkit::SystemAddress> updates, initials;
    std::vector<bool> updatesRelayed, initialsRelayed;
    const bool client = manager.GetPeerType() == NetworkManager::kClient;
    for (const NetworkManager::PlayerEntry& p : players)
    {
        const bool matches = broadcast ? !(p.address == address) : p.address == address;
        if (!client && !(manager.IsSendingEnabled(p.address, m_Group) && matches))
            continue;
        if (!IsInScope(uint32_t(p.initIndex)))
            continue;
        if (WasInitialStateSent(uint32_t(p.initIndex)))
        {
            updates.push_back(p.address);
            updatesRelayed.push_back(p.relayed);
        }
        else
        {
            initials.push_back(p.address);
            initialsRelayed.push_back(p.relayed);
            SetInitialStateSent(uint32_t(p.initIndex), true);
        }
    }
    const bool delta = IsReliableDelta();
    // Packing runs script code, which may destroy this view: nothing of it is used after that.
    const InstanceID self = GetInstanceID();
    if (!updates.empty())
    {
        netkit::BitStream stream;
        StateBytes state;
        state.reserve(m_LastSentState.size());
        const bool changed =
            Pack(stream, delta ? &state : nullptr, delta ? m_LastSentState.data() : nullptr, delta ? m_LastSentState.size() : 0, kStateUpdate);
        if (FindObjectByInstanceID(self) != this)
            return;
        if (changed)
        {
            SendToPlayers(updates, updatesRelayed, stream, false, delta ? netkit::RELIABLE_ORDERED : netkit::UNRELIABLE);
            manager.Full(std::string("Sending generic state update, broadcast ") + (broadcast ? "on" : "off") + ", view ID '" + m_ViewID.ToString() + "'");
            if (delta)
                m_LastSentState.swap(state);
        }
    }
    if (!initials.empty())
    {
        netkit::BitStream stream;
        StateBytes state;
        Pack(stream, delta ? &state : nullptr, nullptr, 0, kInitialState);
        if (FindObjectByInstanceID(self) != this)
            return;
        SendToPlayers(initials, initialsRelayed, stream, true, netkit::RELIABLE_ORDERED);
        manager.Full(std::string("Sending generic initial state update, broadcast ") + (broadcast ? "on" : "off") + ", view ID '" + m_ViewID.ToString() +
                     "'");
        if (delta)
            m_LastSentState.swap(state);
    }
}

void NetworkView::Unpack(netkit::BitStream& stream, const NetworkMessageInfo& info, uint8_t message)
{
    const bool delta = IsReliableDelta();
    if (message == kInitialState)
    {
        m_HasReceivedInitialState = true;
        m_LastReceivedState.clear();
    }
    else if (delta && !m_HasReceivedInitialState)
    {
        GetManager().Error("Received state update for view ID " + m_ViewID.ToString() + " but no initial state has ever been sent. Ignoring message.");
        return;
    }
    StateBytes state;
    state.reserve(m_LastReceivedState.size());
    const InstanceID self = GetInstanceID();
    {
        StatePacker packer(stream, delta ? &state : nullptr, delta ? m_LastReceivedState.data() : nullptr, delta ? m_LastReceivedState.size() : 0, true);
        SerializeObserved(packer, info, true);
        // The script that read the state may have destroyed this view.
        if (FindObjectByInstanceID(self) != this)
            return;
        if (!packer.IsOK())
        {
            GetManager().Error("A short state update for view ID " + m_ViewID.ToString() + " was dropped");
            return;
        }
    }
    GetManager().Full("Received state update for view ID " + m_ViewID.ToString());
    m_LastReceivedState.swap(state);
}
