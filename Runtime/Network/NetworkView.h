#pragma once
// The component that makes a game object take part in legacy networking: its
// network identity, the one observed component whose state goes to the other
// peers (reliable with delta compression, or unreliable every pass), and the
// target of remote calls. Per player it keeps whether the initial state went out
// and whether the view is in scope, both indexed by the player's init index.
// Main thread only; the network manager drives it.
#include <cstdint>
#include <vector>

#include "Platform/NetKit/Peer.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Serialize/PPtr.h"

class NetworkManager;

// What a receiver learns about one message: sender time in seconds (-1 when
// unknown), the sender's player index (-1 when not listed) and the view.
struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int32_t sender = -1;
    NetworkViewID viewID;
};

class NetworkView : public Behaviour
{
    ORVAN_DECLARE_OBJECT(NetworkView, Behaviour)
    ORVAN_DECLARE_SERIALIZE(NetworkView)
public:
    enum StateSynchronization : int32_t
    {
        kNoStateSynch = 0,
        kReliableDeltaCompressed = 1,
        kUnreliable = 2,
    };
    enum StateMessage : uint8_t
    {
        kStateUpdate = 127,
        kInitialState = 128,
    };

    NetworkView(MemoryLabel label, ObjectCreationMode mode);

    // The script half of a synchronised script component: serializes through the
    // packer with the script's "OnSerializeNetworkView"; the result is the
    // packer's changed flag. Installed by the scripting layer.
    typedef bool (*ScriptSerializer)(MonoBehaviour& behaviour, StatePacker& packer, const NetworkMessageInfo& info);
    static void SetScriptSerializer(ScriptSerializer serializer);

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    // Takes the ID, sets the owner from who allocated it and sizes the scope bits.
    void SetViewID(const NetworkViewID& id);
    const netkit::SystemAddress& GetOwnerAddress() const { return m_Owner; }
    Orvan::Component* GetObserved() const;
    void SetObserved(Orvan::Component* component);
    int32_t GetGroup() const { return m_Group; }
    void SetGroup(int32_t group) { m_Group = group; }
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int32_t mode);
    bool IsReliableDelta() const { return m_StateSynchronization == kReliableDeltaCompressed; }
    bool HasReceivedInitialState() const { return m_HasReceivedInitialState; }

    // Sends the state to the chosen players: those at `address` (broadcast
    // false) or all others (true); a client sends to the server.
    void SendStateUpdate(const netkit::SystemAddress& address, bool broadcast);
    void SendToAllButOwner() { SendStateUpdate(m_Owner, true); }
    // One state message into the stream; the packer's changed flag.
    bool Pack(netkit::BitStream& stream, StateBytes* newState, const uint8_t* reference, size_t referenceSize, uint8_t message);
    // Applies a received state message; the stream stands after the view ID.
    void Unpack(netkit::BitStream& stream, const NetworkMessageInfo& info, uint8_t message);

    bool IsInScope(uint32_t index);
    void SetScope(uint32_t index, bool inScope);
    void SetInitialStateSent(uint32_t index, bool sent);
    bool WasInitialStateSent(uint32_t index) const { return index < m_InitialStateSent.size() && m_InitialStateSent[index]; }
    void ClearOwnerAndInitialState();

    // The manager the view belongs to: the player's unless a test gives its own.
    NetworkManager& GetManager() const;
    // Moves the view's list memberships to another manager (null: the player's).
    void SetManager(NetworkManager* manager);
    // The manager is going away: the view falls back to the player's.
    void ForgetManager() { m_Manager = nullptr; }

    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void CleanupBeforeDestroy() override;

protected:
    ~NetworkView() override;

private:
    bool SerializeObserved(StatePacker& packer, const NetworkMessageInfo& info, bool reading);
    void SendToPlayers(const std::vector<netkit::SystemAddress>& to, const std::vector<bool>& relayed, const netkit::BitStream& stream,
                       bool initial, netkit::PacketReliability reliability);

    NetworkViewID m_ViewID;
    PPtr<Orvan::Component> m_Observed;
    netkit::SystemAddress m_Owner;
    int32_t m_Group = 0;
    int32_t m_StateSynchronization = kReliableDeltaCompressed;
    StateBytes m_LastSentState;
    StateBytes m_LastReceivedState;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_Scope;
    bool m_HasReceivedInitialState = false;
    NetworkManager* m_Manager = nullptr;
};
