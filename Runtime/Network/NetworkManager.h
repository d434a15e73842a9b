#pragma once
// The legacy multiplayer layer's manager: one peer of the networking kit, started
// as a server or a client by the player's engine options (-netserver PORT,
// -netconnect ADDRESS:PORT; scripts start no peer), the connected players, the
// network views and their state synchronisation, view-ID batches, and remote
// calls (relayed, buffered for late joiners, removed on request). Connection
// events are logged by debug level (errors from 0, information from 1, traces
// from 2). Main thread only; the player loop calls NetworkUpdate once a frame.
//
// Everything read from the wire is untrusted: counts are bounded by the bits the
// message holds before anything is read or allocated, unknown views and call
// names are refused with a log line.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/NetKit/NatPunchthrough.h"
#include "Platform/NetKit/Peer.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/ViewIDBatchAllocator.h"
#include "Runtime/Loading/Settings/SettingsTypes.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/PPtr.h"

class GameObject;
class MasterServerInterface;
class ConnectionTester;

// Slot 13 of the manager table, loaded from the global managers with its debug
// level, send rate and the prefabs that may be network-instantiated (by asset
// GUID). Without loaded data, Get() answers a manager of its own.
class NetworkManager : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(NetworkManager, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(NetworkManager)
public:
    typedef std::map<SettingsGUID, PPtr<GameObject>> AssetToPrefab;
    enum PeerType : int32_t
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2,
    };
    enum OwnMessage : uint8_t
    {
        kStateUpdate = 127,
        kInitialState = 128,
        kServerInit = 129,
        kRemoveRPCs = 130,
        kClientInitRequest = 131,
    };
    // A remote call packet of the kit: [11, name, time (ms, 64 bits), bit count (32 bits), payload].
    static constexpr uint8_t kRemoteCall = 11;
    enum RPCMode : int32_t
    {
        kRPCServer = 0,
        kRPCOthers = 1,
        kRPCAll = 2,
        kRPCTarget = 3,
        kRPCBuffered = 4,
    };
    static constexpr int32_t kProtocolVersion = 1;
    // The proxy relays between a server and clients that cannot reach it: the server asks it
    // for a relay port, a client connects to it instead and names its server, and every
    // message crossing it carries the far end's address in a relay header.
    enum ProxyMessage : uint8_t
    {
        kProxyClientConnect = 132,
        kProxyClientState = 133,
        kProxyToClient = 134,
        kProxyFromClient = 135,
        kProxyService = 136,
    };
    static constexpr uint16_t kDefaultProxyPort = 10746;
    // [identifier, IPv4 address with every bit inverted, port], both most significant byte first.
    static constexpr size_t kRelayHeaderBytes = 7;
    static constexpr int32_t kProxyRequestVersion = 1;
    static void WriteRelayHeader(netkit::BitStream& out, uint8_t id, const netkit::SystemAddress& farEnd);
    static bool ReadRelayHeader(const uint8_t* data, size_t length, netkit::SystemAddress& farEnd);
    // A remote call's payload and name are bounded before they are read.
    static constexpr size_t kMaxRPCPayloadBytes = 64 * 1024;
    static constexpr size_t kMaxRPCNameLength = 256;

    struct PlayerEntry
    {
        int32_t playerIndex = 0;
        int32_t initIndex = 0;
        netkit::SystemAddress address;
        uint32_t receivingGroups = 0xFFFFFFFFu;
        uint32_t sendingGroups = 0xFFFFFFFFu;
        bool disconnecting = false;
        bool relayed = false;
        std::string guid;
    };
    struct BufferedRPC
    {
        std::string name;
        NetworkViewID viewID;
        int32_t sender = 0;
        uint32_t group = 0;
        std::vector<uint8_t> data;
        size_t bits = 0;
    };
    // Runs an arriving call on the script components of a game object; true when
    // a method ran. Installed by the scripting layer.
    typedef bool (*RPCInvoker)(GameObject& target, const std::string& name, netkit::BitStream& arguments, const NetworkMessageInfo& info,
                               NetworkView& view);
    static void SetRPCInvoker(RPCInvoker invoker);
    static RPCInvoker GetRPCInvoker();
    // Whether a script method of that name may be called remotely (it carries the
    // RPC attribute). Installed by the scripting layer.
    typedef bool (*RPCNameCheck)(const std::string& name);
    static void SetRPCNameCheck(RPCNameCheck check);
    // How a networked destroy removes a game object; the player's is the script
    // Destroy (at the end of the frame, so no caller keeps a dangling view). Unset:
    // destroyed at once.
    typedef void (*ObjectDestroyer)(GameObject& gameObject);
    static void SetObjectDestroyer(ObjectDestroyer destroyer);

    // A manager of a test's own (not in the object table).
    NetworkManager();
    NetworkManager(MemoryLabel label, ObjectCreationMode mode);
    ~NetworkManager() override;
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // The manager of slot 13, or (no data loaded) one of its own.
    static NetworkManager& Get();

    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;
    // The player loop's tick of slot 13, on the real-time clock.
    void NetworkUpdate() override;
    using GameManager::NetworkUpdate;
    // The quit sequence: disconnects and restores the minimum of view IDs, only
    // while the input manager's quit flag still stands (a cancelled quit keeps all).
    void NetworkShutdown() override;

    // Prefabs that may be network-instantiated; setting them rebuilds the
    // inverse (the first GUID of a prefab listed twice stays).
    const AssetToPrefab& GetAssetToPrefab() const { return m_AssetToPrefab; }
    void SetAssetToPrefab(const AssetToPrefab& map);
    // The GUID a prefab is listed under; false when it is not listed.
    bool FindPrefabAsset(InstanceID prefab, SettingsGUID& guid) const;

    // False (logged) when the port cannot be bound.
    bool InitializeServer(uint16_t port, int maxConnections);
    // An IPv4 address in dotted form: host names are not looked up.
    bool Connect(const std::string& address, uint16_t port);
    // Also unregisters this host and closes the master-server manager's query peer.
    void Disconnect();
    // Receives and dispatches the kit's packets, then synchronises state;
    // `nowMs` is the real time in milliseconds.
    void NetworkUpdate(double nowMs);
    // The clock NetworkUpdate() passes: steady milliseconds.
    static double ClockMs();

    int32_t GetPeerType() const { return m_PeerType; }
    int32_t GetPlayerID() const { return m_PlayerID; }
    int32_t GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }
    float GetSendRate() const { return m_Sendrate; }
    // Passes a second; a rate that is not a positive finite number is refused.
    bool SetSendRate(float rate);
    // The player limit the server was started with.
    int GetMaxConnections() const { return m_MaxConnections; }
    int GetConnectionCount() const { return m_Peer ? m_Peer->GetConnectionCount() : 0; }
    bool IsActive() const { return m_Peer != nullptr; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    int32_t GetLevelPrefix() const { return m_LevelPrefix; }
    void SetLevelPrefix(int32_t prefix) { m_LevelPrefix = prefix; }
    int32_t GetMinimumAllocatableViewIDs() const { return m_MinimumAllocatableViewIDs; }
    void SetMinimumAllocatableViewIDs(int32_t n) { m_MinimumAllocatableViewIDs = n; }
    // The batch size the server hands out (a test face for the batch counts).
    void SetBatchSizeForTesting(int32_t size) { m_ViewIDAllocator.Clear(size, m_MinimumAllocatableViewIDs, 0, m_PlayerID); }
    ViewIDBatchAllocator& GetViewIDAllocator() { return m_ViewIDAllocator; }
    // This peer's own address as the kit reports it.
    netkit::SystemAddress GetOwnAddress() const { return m_Peer ? m_Peer->GetBoundAddress() : netkit::SystemAddress(); }
    netkit::Peer* GetPeer() const { return m_Peer.get(); }
    double GetTimeMs() const { return m_Now; }

    // Players.
    const std::vector<PlayerEntry>& GetPlayers() const { return m_Players; }
    const PlayerEntry* FindPlayer(const netkit::SystemAddress& address) const;
    int32_t GetPlayerIndex(const netkit::SystemAddress& address) const;
    netkit::SystemAddress GetPlayerAddress(int32_t playerIndex) const;
    bool IsReceivingEnabled(const netkit::SystemAddress& address, int32_t group) const;
    bool IsSendingEnabled(const netkit::SystemAddress& address, int32_t group) const;
    size_t GetUsedInitIndexCount() const { return m_UsedInitIndexes.size(); }

    // Views.
    void AddSyncedView(NetworkView& view);
    void AddUnsyncedView(NetworkView& view);
    void AddToAllViews(NetworkView& view);
    void RemoveFromViewLists(NetworkView& view);
    void RemoveFromAllViews(NetworkView& view);
    // The first synced, then unsynced view with the ID; null (logged) otherwise.
    NetworkView* FindView(const NetworkViewID& id) const;
    int32_t GetViewIDOwner(const NetworkViewID& id) const { return m_ViewIDAllocator.FindOwner(id); }
    bool WasViewIDAllocatedByMe(const NetworkViewID& id) const { return GetViewIDOwner(id) == m_PlayerID; }
    // A fresh allocated ID of this peer (asks the server for another batch when
    // running low); unassigned (logged) when none is left.
    NetworkViewID AllocateViewID();
    NetworkViewID NewSceneViewID() const;
    NetworkViewID ValidateSceneViewID(const NetworkView& view, const NetworkViewID& id) const;

    // Remote calls.
    void RegisterRPC(const std::string& name) { m_RPCNames.insert(name); }
    bool IsRPCRegistered(const std::string& name) const;
    // Sends a call of a view by mode (RPCMode, buffered bit included); `target`
    // is the player of kRPCTarget. The arguments are already encoded. Calls that
    // also run here run before this returns.
    bool SendRPC(NetworkView& view, const std::string& name, int32_t mode, int32_t target, const netkit::BitStream& arguments);
    const std::vector<BufferedRPC>& GetRPCBuffer() const { return m_RPCBuffer; }
    void RemoveRPCs(int32_t playerIndex, const NetworkViewID& viewID, uint32_t groupMask);
    // Destroys the game object of the view with this ID here and on every peer (a
    // client asks the server, which passes it on). Only the view's owner may:
    // false, with an error, for another player's view or an unknown ID.
    bool DestroyNetworked(const NetworkViewID& id);

    // Network instantiation: clones a listed prefab here with view IDs of this
    // peer, and every other peer (a later joiner too) clones it with the same IDs.
    // Null, with an error, without a connection, for a prefab not listed, or when
    // this peer has too few view IDs.
    Object* NetworkInstantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, int32_t group);
    // The most view IDs one instantiate message may claim.
    static constexpr int32_t kMaxInstantiateViewIDs = 1024;
    // Tells the scripts of a network-instantiated hierarchy ("OnNetworkInstantiate").
    // Installed by the scripting layer.
    typedef void (*InstantiateNotifier)(GameObject& root, const NetworkMessageInfo& info);
    static void SetInstantiateNotifier(InstantiateNotifier notifier);

    // A connection test: a NAT type test, or whether the tester reaches this peer's
    // port. The last result (ConnectionTester's statuses) unless `forceTest` or none
    // yet; -1 while a test runs; -2, with an error, without a tester address or (a
    // port test) without a running peer.
    int32_t TestConnection(bool forceTest, bool natTest);
    int32_t GetConnectionTesterStatus() const { return m_ConnectionTesterStatus; }
    const netkit::SystemAddress& GetConnectionTesterAddress() const { return m_ConnectionTesterAddress; }
    void SetConnectionTesterAddress(const netkit::SystemAddress& address) { m_ConnectionTesterAddress = address; }
    const ConnectionTester* GetConnectionTester() const { return m_ConnectionTester.get(); }

    // The proxy: used by the next InitializeServer (which asks it for a relay port,
    // "OnServerInitialized" -2 or -1) or Connect (which connects to it and names the
    // server). There is no outside proxy: without an address both refuse.
    bool GetUseProxy() const { return m_UseProxy; }
    void SetUseProxy(bool use) { m_UseProxy = use; }
    const netkit::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    void SetProxyAddress(const netkit::SystemAddress& address) { m_ProxyAddress = address; }
    const std::string& GetProxyPassword() const { return m_ProxyPassword; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    // The public port the proxy gave this server, 0 before one.
    uint16_t GetRelayPort() const { return m_RelayPort; }
    // Sends to a connected system: to a relayed player through the proxy with its relay
    // header; a client's view state through the proxy with its marker.
    void SendToSystem(const netkit::BitStream& s, netkit::PacketReliability reliability, const netkit::SystemAddress& to, bool viewState = false);

    // NAT punch-through: a server with it keeps a connection to the facilitator (and
    // reconnects when it is lost); ConnectToGuid reaches a server known only by its kit
    // GUID (16 hex digits, as the master server lists it): the facilitator opens the
    // path, then the client connects as to any server. No facilitator address: refused.
    static constexpr uint16_t kDefaultFacilitatorPort = 50005;
    bool GetUseNat() const { return m_UseNat; }
    void SetUseNat(bool use) { m_UseNat = use; }
    const netkit::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    void SetFacilitatorAddress(const netkit::SystemAddress& address) { m_FacilitatorAddress = address; }
    bool ConnectToGuid(const std::string& guidText);
    // The master server's redirect: leaves the old facilitator (whose notice is then ignored)
    // and, when connected to it, connects to the new one.
    void ChangeFacilitator(const netkit::SystemAddress& address);
    // This peer's kit GUID as 16 hex digits ("0" without a peer).
    std::string GetGuidText() const;
    static bool ParseGuid(const std::string& text, uint64_t& guid);

    // A NAT host's internal addresses (as its host row lists them): each is pinged and
    // the first to answer is connected to, as by Connect. Only a pinged address is taken.
    // No answer within 5 s: "OnFailedToConnect" -5. Refused (logged): none, more than
    // kMaxNatPingTargets, or no peer.
    static constexpr size_t kMaxNatPingTargets = 10;
    static constexpr double kNatPingGiveUpMs = 5000.0;
    // Pings are unreliable: unanswered addresses are pinged again this often until the give-up.
    static constexpr double kNatPingResendMs = 1000.0;
    bool ConnectInternally(const std::vector<netkit::SystemAddress>& targets);
    bool IsPingingNatTarget() const { return m_PingingNatTarget; }
    const netkit::SystemAddress& GetServerAddressForTesting() const { return m_ServerAddress; }

    // A parsed "-netconnect" value: "127.0.0.1:5000"; false for anything else.
    static bool ParseAddressAndPort(const std::string& text, netkit::SystemAddress& out);

    // Wraps the sockets the next starts open (the lossy shim of tests).
    typedef std::function<std::unique_ptr<netkit::DatagramSocket>(std::unique_ptr<netkit::DatagramSocket>)> SocketWrapper;
    void SetSocketWrapperForTesting(SocketWrapper wrap) { m_WrapSocket = std::move(wrap); }

    // The master-server manager this manager hands the master server's packets to (a
    // test's own; unset: slot 14's, when this is the player's manager).
    void SetMasterServerForTesting(MasterServerInterface* master) { m_MasterForTesting = master; }

    // A server without a peer (the fuzz target's): answers go nowhere.
    void BecomeServerForTesting()
    {
        m_PeerType = kServer;
        m_PlayerID = 0;
        m_SendingEnabledGroups = 0xFFFFFFFFu;
    }

    // One packet as the update dispatches it (the fuzz target's entry).
    void ProcessPacketForTesting(const uint8_t* data, size_t length, const netkit::SystemAddress& from, uint64_t guid = 0)
    {
        ProcessPacket(data, length, from, guid);
    }
    // One verdict as the punch-through client queues it.
    void NatResultForTesting(const netkit::Packet& result) { ReceiveNatResultPacket(result); }

    void Info(const std::string& text) const;
    void Full(const std::string& text) const;
    void Error(const std::string& text) const;

private:
    // The master-server manager whose packets and registration are this manager's, or null.
    MasterServerInterface* Master() const;
    void DisconnectPeer(bool withMasterServer);
    // A fresh client peer on an ephemeral port (the test's socket wrapper applied); false, logged, when it cannot start.
    bool StartClientPeer();
    // Connects the running peer to a server, directly or through the proxy.
    bool ConnectPeerTo(const netkit::SystemAddress& to);
    void ReceivePong(const netkit::SystemAddress& from);
    void ProcessPacket(const uint8_t* data, size_t length, const netkit::SystemAddress& from, uint64_t guid = 0);
    bool IsFromFacilitator(const netkit::SystemAddress& from) const { return m_UseNat && m_FacilitatorAddress.ip != 0 && from == m_FacilitatorAddress; }
    void ReceiveNatResult(uint8_t id, netkit::BitStream& in, const netkit::SystemAddress& from, uint64_t guid);
    // A verdict of this peer's own punch-through client (its result queue).
    void ReceiveNatResultPacket(const netkit::Packet& result);
    // Sends to a proxied client through the proxy.
    void SendRelayed(const netkit::BitStream& s, netkit::PacketReliability reliability, const netkit::SystemAddress& client);
    void SendStream(const netkit::BitStream& s, const netkit::SystemAddress& to);
    // `in` is read from the client's protocol version on.
    void AcceptClient(netkit::BitStream& in, const netkit::SystemAddress& from, bool relayed);
    void ReceiveRelayed(const uint8_t* data, size_t length);
    void ReceiveProxyAnswer(netkit::BitStream& in);
    bool IsFromProxy(const netkit::SystemAddress& from) const { return m_UseProxy && m_ProxyAddress.ip != 0 && from == m_ProxyAddress; }
    void ReceiveServerInit(netkit::BitStream& in, const netkit::SystemAddress& from);
    void ReceiveStateUpdate(netkit::BitStream& in, const netkit::SystemAddress& from);
    void ReceiveRemoveRPCs(netkit::BitStream& in);
    void RemovePlayer(const netkit::SystemAddress& address, bool lost);
    int32_t AllocateInitIndex();
    void SynchroniseState(double nowSeconds);

    void SendRemoteCall(const std::string& name, const uint8_t* data, size_t bits, const netkit::SystemAddress& to, double timestampMs);
    void ReceiveRemoteCall(netkit::BitStream& in, const netkit::SystemAddress& from);
    void ReceiveRPC(const std::string& name, netkit::BitStream& payload, const netkit::SystemAddress& from, double timestampMs);
    void RPCRequestViewIDBatch(const netkit::SystemAddress& from);
    void RPCReceiveViewIDBatch(netkit::BitStream& payload, const netkit::SystemAddress& from);
    void RPCNetworkDestroy(netkit::BitStream& payload, const netkit::SystemAddress& from);
    void DestroyViewObject(NetworkView& view);
    void RPCNetworkInstantiate(netkit::BitStream& payload, const netkit::SystemAddress& from, double timestampMs);
    // The clone of an instantiate message, or null (logged); `refused` when the
    // message is damaged or claims view IDs the sender does not own (not relayed).
    // `accepted` runs once the message passed its checks, before anything is made.
    Object* InstantiateFromMessage(netkit::BitStream& payload, int32_t sender, double timestampMs, bool& refused,
                                   const std::function<void()>& accepted = {});
    void RelayRPC(const std::string& name, int32_t mode, const NetworkViewID& viewID, uint32_t group, double timestampMs,
                  const netkit::SystemAddress& sender, const uint8_t* data, size_t bits);
    void BroadcastRPC(const std::string& name, const uint8_t* data, size_t bits, const netkit::SystemAddress* except, double timestampMs,
                      uint32_t group);
    void SendRPCToPlayer(const std::string& name, const uint8_t* data, size_t bits, int32_t playerIndex);
    void AddRPCToBuffer(const std::string& name, int32_t sender, const NetworkViewID& viewID, uint32_t group, const uint8_t* data, size_t bits);
    void SendBufferedRPCs(const PlayerEntry& player);
    void InvokeLocally(NetworkView& view, const std::string& name, netkit::BitStream& arguments, const NetworkMessageInfo& info);

    void Construct();
    void RebuildPrefabToAsset();

    AssetToPrefab m_AssetToPrefab;
    std::map<InstanceID, SettingsGUID> m_PrefabToAsset;
    std::unique_ptr<netkit::Peer> m_Peer;
    bool m_MessageQueueRunning = true;
    float m_Sendrate = 15.0f;
    double m_LastSendTime = -1.0;
    int32_t m_PeerType = kDisconnected;
    int32_t m_PlayerID = -1;
    int32_t m_HighestPlayerID = 0;
    int32_t m_MinimumAllocatableViewIDs = 100;
    int32_t m_LevelPrefix = 0;
    int32_t m_DebugLevel = 0;
    int m_MaxConnections = 0;
    uint32_t m_SendingEnabledGroups = 0;
    netkit::SystemAddress m_ServerAddress;
    ViewIDBatchAllocator m_ViewIDAllocator;
    std::vector<PlayerEntry> m_Players;
    std::vector<bool> m_UsedInitIndexes;
    std::vector<NetworkView*> m_SyncedViews;
    uint64_t m_ViewListChanges = 0;   // counts removals, so a pass knows when to check membership again
    std::vector<NetworkView*> m_UnsyncedViews;
    std::vector<NetworkView*> m_AllViews;
    std::vector<BufferedRPC> m_RPCBuffer;
    std::set<std::string> m_RPCNames;
    double m_Now = 0.0;
    SocketWrapper m_WrapSocket;
    MasterServerInterface* m_MasterForTesting = nullptr;
    std::unique_ptr<ConnectionTester> m_ConnectionTester;
    int32_t m_ConnectionTesterStatus = -1;
    netkit::SystemAddress m_ConnectionTesterAddress;
    bool m_UseProxy = false;
    netkit::SystemAddress m_ProxyAddress;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    // A proxied client's server: named to the proxy, which stands in for it (m_ServerAddress).
    netkit::SystemAddress m_ProxiedServer;
    bool m_UseNat = false;
    bool m_NatForGuid = false;   // m_UseNat was set by ConnectToGuid alone
    size_t m_RelayedPlayers = 0;   // entries of m_Players with relayed set
    netkit::SystemAddress m_FacilitatorAddress;
    netkit::SystemAddress m_OldFacilitatorAddress;
    uint64_t m_NatTargetGUID = 0;
    bool m_PingingNatTarget = false;
    double m_NatPingStartTime = 0.0;
    double m_NatPingLastSent = 0.0;
    std::vector<netkit::SystemAddress> m_NatPingTargets;
    netkit::NatPunchthroughClient m_NatPunchthrough;
};
