/*
 * Runs one peer's multiplayer session as server or client: joining, view IDs, state sync, remote
 * calls and networked create and destroy. NetworkUpdate drives it: received packets go through
 * ProcessPacket to a Receive method, then due view state is sent. Outgoing messages go through
 * SendToSystem, which also wraps those that travel by a proxy. Session state (peer, player list,
 * call buffer, group mask) is set when a server starts or a server's init arrives, and
 * DisconnectPeer clears it. Handlers may run scripts that disconnect or change lists, so peer,
 * players and views are looked up again after them.
 */
#include "Runtime/Network/NetworkManager.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/CloneObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/GameObject/HierarchyWalk.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// These four hooks are file statics, shared by every manager in the process. A null hook has a
// fallback: without an invoker a call is logged as an error, without a name check only m_RPCNames
// counts, without a destroyer DestroyObjectChecked is used, and without a notifier the
// notification is skipped.
NetworkManager::RPCInvoker s_RPCInvoker = nullptr;
NetworkManager::RPCNameCheck s_RPCNameCheck = nullptr;
NetworkManager::ObjectDestroyer s_ObjectDestroyer = nullptr;
NetworkManager::InstantiateNotifier s_InstantiateNotifier = nullptr;

// Two 32-bit draws make one 64-bit value, the first in the upper half. The cast must come before
// the shift, since shifting a 32-bit value by 32 is undefined. Each new peer draws again, so a
// GUID lasts one session.
uint64_t NewPeerGuid()
{
    std::random_device device;
    return (uint64_t(device()) << 32) | device();
}

// The "__RPC" prefix is reserved for the engine. IsRPCRegistered does not ask the script check
// about such names, and ReceiveRemoteCall sends these four to their own handlers instead of to a
// script. Both ends must spell them alike, because the name itself travels in the message.
constexpr const char* kRequestViewIDBatch = "__RPCRequestViewIDBatch";
constexpr const char* kReceiveViewIDBatch = "__RPCReceiveViewIDBatch";
constexpr const char* kNetworkDestroy = "__RPCNetworkDestroy";
constexpr const char* kNetworkInstantiate = "__RPCNetworkInstantiate";

// Bits as a stream holds them (each byte from its most significant bit), copied in that order.
void WriteRawBits(netkit::BitStream& to, const uint8_t* data, size_t bits)
{
    for (size_t i = 0; i < bits / 8; ++i)
        to.WriteBitsMSB(data[i], 8);
    // The leftover bits sit at the top of the last byte, while WriteBitsMSB takes them from the
    // low end of its value, hence the shift. For 11 bits with a last byte of 0xA0, rest is 3 and
    // 0xA0 >> 5 gives 5, written as 101.
    if (const size_t rest = bits % 8)
        to.WriteBitsMSB(uint64_t(data[bits / 8] >> (8 - rest)), rest);
}

// Fails before reading anything when the stream holds too few bits. The reads below go unchecked
// because of that test. The caller's buffer must have room for the bits rounded up to whole bytes.
bool ReadRawBits(netkit::BitStream& from, uint8_t* data, size_t bits)
{
    if (bits > from.GetNumberOfUnreadBits())
        return false;
    for (size_t i = 0; i < bits / 8; ++i)
    {
        uint64_t v = 0;
        from.ReadBitsMSB(v, 8);
        data[i] = uint8_t(v);
    }
    if (const size_t rest = bits % 8)
    {
        uint64_t v = 0;
        from.ReadBitsMSB(v, rest);
        // Moves the leftover bits back to the top of the byte, the reverse of WriteRawBits: three
        // bits worth 5 become 0xA0, with the unused low bits zero.
        data[bits / 8] = uint8_t(v << (8 - rest));
    }
    return true;
}

// An engine message to every active game object, with the integer argument when given.
void Announce(const MessageIdentifier& message, bool withValue = false, int64_t value = 0)
{
    MessageData data;
    if (withValue)
    {
        data.type = MessageIdentifier::kInt;
        data.intValue = value;
    }
    SendMessageToAllActiveGameObjects(message, data);
}

// Takes out every occurrence and keeps the order of the rest. A view that is not in the list
// changes nothing, so callers remove without checking first.
template <class V>
void EraseView(V& list, NetworkView* view)
{
    list.erase(std::remove(list.begin(), list.end(), view), list.end());
}
} // namespace

void NetworkManager::SetRPCInvoker(RPCInvoker invoker) { s_RPCInvoker = invoker; }
NetworkManager::RPCInvoker NetworkManager::GetRPCInvoker() { return s_RPCInvoker; }
void NetworkManager::SetRPCNameCheck(RPCNameCheck check) { s_RPCNameCheck = check; }
void NetworkManager::SetObjectDestroyer(ObjectDestroyer destroyer) { s_ObjectDestroyer = destroyer; }
void NetworkManager::SetInstantiateNotifier(InstantiateNotifier notifier) { s_InstantiateNotifier = notifier; }

// A name counts when the manager registered it or when the script check accepts it. With position
// 0, rfind can match only at the start of the string, so this is a prefix test. It comes before
// the hook call, which keeps a script function from answering for an engine name.
bool NetworkManager::IsRPCRegistered(const std::string& name) const
{
    return m_RPCNames.count(name) != 0 || (s_RPCNameCheck && name.rfind("__RPC", 0) != 0 && s_RPCNameCheck(name));
}

NetworkManager::NetworkManager() : GlobalGameManager(kMemBaseObject, kCreateObjectDefault)
{
    Construct();
}

NetworkManager::NetworkManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    Construct();
}

// Shared by both constructors. Only the ports get defaults; an address whose ip is still 0 counts
// as not configured, and the connect paths test for that before they use it. The four engine calls
// must be registered here, or ReceiveRemoteCall would refuse them.
void NetworkManager::Construct()
{
    m_ConnectionTesterAddress.port = ConnectionTester::kDefaultPort;
    m_ProxyAddress.port = kDefaultProxyPort;
    m_FacilitatorAddress.port = kDefaultFacilitatorPort;
    m_RPCNames.insert(kNetworkInstantiate);
    m_RPCNames.insert(kReceiveViewIDBatch);
    m_RPCNames.insert(kRequestViewIDBatch);
    m_RPCNames.insert(kNetworkDestroy);
}

// The peer is closed first because DisconnectPeer still walks m_AllViews to clear owners. After
// that each view is told to drop its reference to this manager.
NetworkManager::~NetworkManager()
{
    // A test's master-server manager may be gone already: only the peer is closed.
    DisconnectPeer(false);
    // The views outlive no manager: they forget it.
    for (NetworkView* v : m_AllViews)
        v->ForgetManager();
}

// A loaded manager wins, but only when its class ID matches, which is what makes the static_cast
// valid. Otherwise a function-local instance, made on first use, serves as the manager. The answer
// can change once a manager is loaded, and nothing set on the local instance carries over to it.
NetworkManager& NetworkManager::Get()
{
    if (Object* loaded = GetManagerIfExists(kNetworkManager))
        if (loaded->GetClassID() == ClassID(NetworkManager))
            return *static_cast<NetworkManager*>(loaded);
    static NetworkManager own;
    return own;
}

// Restores the stored fields to their defaults. The reverse map goes with the forward one, since
// it is derived from it. A send rate of 15 means one sync pass about every 67 ms.
void NetworkManager::Reset()
{
    Super::Reset();
    m_DebugLevel = 0;
    m_Sendrate = 15.0f;
    m_AssetToPrefab.clear();
    m_PrefabToAsset.clear();
}

void NetworkManager::AwakeAfterLoad(int awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // A stored rate that is not a positive finite number would stop or flood the sync passes.
    if (!std::isfinite(m_Sendrate) || m_Sendrate <= 0.0f)
    {
        Error("The stored send rate " + std::to_string(m_Sendrate) + " is not a positive number of passes a second; 15 is used");
        m_Sendrate = 15.0f;
    }
    // The reverse map is not stored, so it has to be built again after each load.
    RebuildPrefabToAsset();
}

void NetworkManager::SetAssetToPrefab(const AssetToPrefab& map)
{
    m_AssetToPrefab = map;
    RebuildPrefabToAsset();
}

void NetworkManager::RebuildPrefabToAsset()
{
    m_PrefabToAsset.clear();
    // The map runs in GUID order: the first GUID of a prefab listed twice stays.
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset.emplace(entry.second.GetInstanceID(), entry.first);
}

// ID 0 is refused even when the map has an entry for it, so a prefab reference without an object
// cannot match. On false, guid is left as it was.
bool NetworkManager::FindPrefabAsset(InstanceID prefab, SettingsGUID& guid) const
{
    const auto it = m_PrefabToAsset.find(prefab);
    if (it == m_PrefabToAsset.end() || prefab == 0)
        return false;
    guid = it->second;
    return true;
}

// Steady time rather than wall-clock time: setting the system clock cannot move it backwards, and
// the send interval and the NAT ping timers count on that.
double NetworkManager::ClockMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void NetworkManager::NetworkUpdate() { NetworkUpdate(ClockMs()); }

// Acts only when an input manager of the expected class reports that the program should quit; in
// other cases the session goes on. It then clears more than Disconnect does: the tester, proxy,
// NAT and facilitator settings, which Disconnect keeps for the next session, return to their
// defaults.
void NetworkManager::NetworkShutdown()
{
    Object* input = GetManagerIfExists(kInputManager);
    if (!input || input->GetClassID() != ClassID(InputManager) || !static_cast<InputManager*>(input)->ShouldQuit())
        return;
    Disconnect();
    m_MinimumAllocatableViewIDs = 100;
    m_ConnectionTester.reset();
    m_ConnectionTesterAddress = netkit::SystemAddress();
    // Assigning a fresh address replaces the port together with the ip, so the default port must
    // be set again after each such assignment, here and for the proxy and facilitator below.
    m_ConnectionTesterAddress.port = ConnectionTester::kDefaultPort;
    m_ProxyAddress = netkit::SystemAddress();
    m_ProxyAddress.port = kDefaultProxyPort;
    m_UseProxy = false;
    m_ProxyPassword.clear();
    m_UseNat = false;
    m_FacilitatorAddress = netkit::SystemAddress();
    m_FacilitatorAddress.port = kDefaultFacilitatorPort;
    m_OldFacilitatorAddress = netkit::SystemAddress();
}

// Only these three settings are stored. The prefab-to-asset map is rebuilt in AwakeAfterLoad, and
// session state is not part of the saved object.
template <class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}
ORVAN_IMPLEMENT_SERIALIZE(NetworkManager)

void NetworkManager::Info(const std::string& text) const
{
    // The levels build on each other: errors show from 0, these messages from 1 and the full
    // detail from 2. A negative level therefore silences Error as well.
    if (m_DebugLevel >= 1)
        LogString(text.c_str());
}

void NetworkManager::Full(const std::string& text) const
{
    if (m_DebugLevel >= 2)
        LogString(text.c_str());
}

void NetworkManager::Error(const std::string& text) const
{
    if (m_DebugLevel >= 0)
        ErrorString(text.c_str());
}

// A refused rate leaves the current one in place. The finite test is needed beside the comparison
// because NaN <= 0 is false. SynchroniseState divides by this value, so zero must not get in.
bool NetworkManager::SetSendRate(float rate)
{
    if (!std::isfinite(rate) || rate <= 0.0f)
    {
        Error("The send rate must be a positive number of passes a second");
        return false;
    }
    m_Sendrate = rate;
    return true;
}

// Splits at the last colon and takes a dotted IPv4 address only; host names fail in inet_pton. The
// result is written only once everything has parsed, so out keeps its old value on false.
bool NetworkManager::ParseAddressAndPort(const std::string& text, netkit::SystemAddress& out)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    in_addr a{};
    if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &a) != 1)
        return false;
    const std::string port = text.substr(colon + 1);
    // strtol would accept a sign or leading blanks, so only digits pass here, and at most five of
    // them, which rules out overflow. "00080" is read as 80, while "99999" passes this test and is
    // stopped by the range check below.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long p = std::strtol(port.c_str(), nullptr, 10);
    if (p < 1 || p > 65535)
        return false;
    out.ip = ntohl(a.s_addr);
    out.port = uint16_t(p);
    return true;
}

// Any running session ends first, even if the new one then fails to start. On failure no peer is
// left and the type stays disconnected. On success the server is ready at once, and true says
// nothing about the facilitator or the proxy, whose connections are made later.
bool NetworkManager::InitializeServer(uint16_t port, int maxConnections)
{
    Disconnect();
    std::unique_ptr<netkit::DatagramSocket> socket = netkit::OpenLoopbackSocket(port);
    // The wrapper takes ownership of the opened socket and returns the one to use. It is called
    // only when a socket was opened.
    if (socket && m_WrapSocket)
        socket = m_WrapSocket(std::move(socket));
    m_Peer = std::make_unique<netkit::Peer>(NewPeerGuid());
    if (!m_Peer->Startup(std::move(socket), maxConnections))
    {
        m_Peer.reset();
        Error("Failed to initialize network interface. Is the listen port already in use?");
        return false;
    }
    m_PeerType = kServer;
    m_MaxConnections = maxConnections;
    // The server is player 0. Clients are numbered from 1, because AcceptClient raises
    // m_HighestPlayerID before using it. When there is no session, m_PlayerID is -1.
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    m_SendingEnabledGroups = 0xFFFFFFFFu;
    // Server index and own index are both 0 here, as this peer plays both parts. ReceiveServerInit
    // makes the same call on a client with the two indexes it was sent.
    m_ViewIDAllocator.Clear(m_ViewIDAllocator.GetBatchSize(), m_MinimumAllocatableViewIDs, 0, 0);
    // The scene's views are the server's: their owner is its own address now.
    for (NetworkView* v : m_AllViews)
        v->SetViewID(v->GetViewID());
    Info("Server started on port " + std::to_string(m_Peer->GetBoundAddress().port));
    // A facilitator that has no address or cannot be connected to is logged, and the server still
    // runs for clients that reach it directly.
    if (m_UseNat)
    {
        if (m_FacilitatorAddress.ip == 0)
            Error("Cannot resolve facilitator address, make sure you are connected to the internet before using NAT punch-through.");
        else if (!m_Peer->Connect(m_FacilitatorAddress, "", m_Now))
            Error("Failed to connect to NAT facilitator at " + m_FacilitatorAddress.ToString());
        else
            Info("Server GUID " + GetGuidText() + ", reachable through the NAT facilitator at " + m_FacilitatorAddress.ToString());
    }
    // This only asks for the connection. Once the proxy accepts, ProcessPacket sends it a
    // kProxyService request, and ReceiveProxyAnswer then stores the relay port and announces the
    // outcome. A failure here does not stop the server.
    if (m_UseProxy)
    {
        // The relay port is asked for once the proxy accepted the connection.
        m_RelayPort = 0;
        if (m_ProxyAddress.ip == 0)
            Error("Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.");
        else if (!m_Peer->Connect(m_ProxyAddress, m_ProxyPassword, m_Now))
            Error("Failed to connect to proxy server at " + m_ProxyAddress.ToString());
        else
            Info("Sent connect request to proxy at " + m_ProxyAddress.ToString());
    }
    return true;
}

// The address and the proxy setting are checked before Disconnect, so bad input does not end a
// running session. True means a request was sent, not that the join succeeded: the peer becomes a
// client only when ReceiveServerInit accepts the server's answer.
bool NetworkManager::Connect(const std::string& address, uint16_t port)
{
    netkit::SystemAddress to;
    if (!ParseAddressAndPort(address + ":" + std::to_string(port), to))
    {
        Error("Failed to connect: \"" + address + "\" is not an IPv4 address");
        return false;
    }
    if (m_UseProxy && m_ProxyAddress.ip == 0)
    {
        Error("Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.");
        return false;
    }
    Disconnect();
    return StartClientPeer() && ConnectPeerTo(to);
}

// Port 0 leaves the choice of the local port to the system, and the 0 given to Startup stands
// where a server passes its number of connections. m_PeerType is not touched, so the manager still
// counts as disconnected while it is joining.
bool NetworkManager::StartClientPeer()
{
    m_Peer = std::make_unique<netkit::Peer>(NewPeerGuid());
    std::unique_ptr<netkit::DatagramSocket> socket = netkit::OpenLoopbackSocket(0);
    if (socket && m_WrapSocket)
        socket = m_WrapSocket(std::move(socket));
    if (!m_Peer->Startup(std::move(socket), 0))
    {
        m_Peer.reset();
        Error("Failed to initialize network interface");
        return false;
    }
    return true;
}

// Needs a started peer. On failure that peer is dropped, also when the call comes from ReceivePong
// in the middle of the receive loop, which tests m_Peer again for that reason.
bool NetworkManager::ConnectPeerTo(const netkit::SystemAddress& to)
{
    if (m_UseProxy)
    {
        // The proxy stands in for the server: everything goes to it, the server is named in the connect request.
        if (!m_Peer->Connect(m_ProxyAddress, m_ProxyPassword, m_Now))
        {
            m_Peer.reset();
            Error("Failed to connect to proxy server at " + m_ProxyAddress.ToString());
            return false;
        }
        m_ProxiedServer = to;
        // With a proxy, the server's packets arrive from the proxy's address. Storing that address
        // here lets the later comparisons with m_ServerAddress hold. The real server's address is
        // kept in m_ProxiedServer for the connect request.
        m_ServerAddress = m_ProxyAddress;
        Info("Sent connect request to proxy at " + m_ProxyAddress.ToString());
        return true;
    }
    if (!m_Peer->Connect(to, "", m_Now))
    {
        m_Peer.reset();
        Error("Failed to initialize network interface");
        return false;
    }
    m_ServerAddress = to;
    Info("Connecting to " + to.ToString());
    return true;
}

// Used when several addresses may lead to the same server: all of them are pinged and the first
// one that answers is connected to, in ReceivePong. As in Connect, the arguments are checked
// before the running session is ended.
bool NetworkManager::ConnectInternally(const std::vector<netkit::SystemAddress>& targets)
{
    if (targets.empty() || targets.size() > kMaxNatPingTargets)
    {
        Error("Unable to connect internally to NAT target(s): " + std::to_string(targets.size()) + " addresses given, from 1 to " +
              std::to_string(kMaxNatPingTargets) + " are taken");
        return false;
    }
    if (m_UseProxy && m_ProxyAddress.ip == 0)
    {
        Error("Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.");
        return false;
    }
    Disconnect();
    if (!StartClientPeer())
        return false;
    std::string named;
    for (const netkit::SystemAddress& a : targets)
    {
        m_Peer->Ping(a, m_Now);
        named += (named.empty() ? "" : ", ") + a.ToString();
    }
    // Must come after Disconnect, which clears the targets and the pinging flag. Both timers start
    // at the present time because the first round of pings has just gone out.
    m_NatPingTargets = targets;
    m_PingingNatTarget = true;
    m_NatPingStartTime = m_Now;
    m_NatPingLastSent = m_Now;
    Info("Pinging NAT target(s) internally: " + named);
    return true;
}

void NetworkManager::ReceivePong(const netkit::SystemAddress& from)
{
    // Anyone can send a pong, as often as it likes: only the one that chooses the server is
    // logged by default, the others at the full debug level.
    if (!m_PingingNatTarget || !m_Peer)
    {
        Full("A pong from " + from.ToString() + " came while no NAT target is pinged; ignored");
        return;
    }
    // Only an address we pinged may choose the server.
    if (std::find(m_NatPingTargets.begin(), m_NatPingTargets.end(), from) == m_NatPingTargets.end())
    {
        Full("A pong from " + from.ToString() + ", which was not pinged, was ignored");
        return;
    }
    LogString(("Received pong from " + from.ToString()).c_str());
    // Pinging ends before the connect, so pongs from the other targets are ignored from here on.
    // Since the target list is cleared first, from must not refer to one of its elements.
    m_PingingNatTarget = false;
    m_NatPingTargets.clear();
    ConnectPeerTo(from);
}

// A test's own master server comes first. Without one, only the manager registered as the network
// manager gets the real one, so a second manager cannot unregister the player's host.
MasterServerInterface* NetworkManager::Master() const
{
    return m_MasterForTesting ? m_MasterForTesting : GetManagerIfExists(kNetworkManager) == this ? MasterServerInterface::GetIfExists() : nullptr;
}

void NetworkManager::Disconnect() { DisconnectPeer(true); }

// Takes 1 to 16 hex digits in either case, without a prefix. Each digit shifts the value by four
// bits, so "1F" gives 1 * 16 + 15 = 31, and 16 digits just fill 64 bits. On a bad digit guid is
// already partly written; use it only when the result is true.
bool NetworkManager::ParseGuid(const std::string& text, uint64_t& guid)
{
    if (text.empty() || text.size() > 16)
        return false;
    guid = 0;
    for (const char c : text)
    {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return false;
        guid = (guid << 4) | uint64_t(digit);
    }
    return true;
}

std::string NetworkManager::GetGuidText() const
{
    if (!m_Peer)
        return "0";
    // Sixteen digits and the terminating zero. The text is padded with zeros to full length, and
    // ParseGuid reads it back to the same value.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_Peer->GetGuid()));
    return text;
}

// Does not connect to the target directly. It connects to the facilitator; once that accepts,
// ProcessPacket asks for the punch-through to m_NatTargetGUID, and ReceiveNatResult connects to
// the address that comes out of it.
bool NetworkManager::ConnectToGuid(const std::string& guidText)
{
    uint64_t guid = 0;
    if (!ParseGuid(guidText, guid))
    {
        Error("Failed to connect: \"" + guidText + "\" is not a GUID of 16 hex digits");
        return false;
    }
    if (m_FacilitatorAddress.ip == 0)
    {
        Error("Cannot resolve facilitator address, make sure you are connected to the internet before using NAT punch-through.");
        return false;
    }
    Disconnect();
    m_Peer = std::make_unique<netkit::Peer>(NewPeerGuid());
    std::unique_ptr<netkit::DatagramSocket> socket = netkit::OpenLoopbackSocket(0);
    if (socket && m_WrapSocket)
        socket = m_WrapSocket(std::move(socket));
    if (!m_Peer->Startup(std::move(socket), 0) || !m_Peer->Connect(m_FacilitatorAddress, "", m_Now))
    {
        m_Peer.reset();
        Error("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
        return false;
    }
    // Only this session needs the facilitator: a later one gets the game's own setting back.
    m_NatForGuid = !m_UseNat;
    // NetworkUpdate passes packets to the punch-through only while this is on. Both flags must be
    // set after Disconnect, which resets m_NatForGuid.
    m_UseNat = true;
    m_NatTargetGUID = guid;
    Info("Connecting to the NAT facilitator at " + m_FacilitatorAddress.ToString() + " to reach " + guidText);
    return true;
}

void NetworkManager::ChangeFacilitator(const netkit::SystemAddress& address)
{
    // A redirect moving only the master keeps the connection; marking it old would mute its losses.
    if (address == m_FacilitatorAddress)
        return;
    // Asked before the connection is closed, because the new facilitator is contacted only if the
    // old one was in use.
    const bool connected = m_Peer && m_FacilitatorAddress.ip != 0 && m_Peer->IsConnectedTo(m_FacilitatorAddress);
    if (m_Peer && m_FacilitatorAddress.ip != 0)
        m_Peer->CloseConnection(m_FacilitatorAddress, true, m_Now);
    // Remembered so that ProcessPacket can recognise the old facilitator's closing on a server.
    // Without it that notice would be taken for a player leaving, and RemovePlayer would log an
    // error about an unknown client.
    m_OldFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = address;
    if (connected && !m_Peer->Connect(address, "", m_Now))
        Error("Internal problem connecting to new facilitator address");
}

void NetworkManager::DisconnectPeer(bool withMasterServer)
{
    // The row goes while the peer that registered it still runs; the query peer would
    // otherwise outlive the session by up to its idle time.
    if (MasterServerInterface* master = withMasterServer ? Master() : nullptr)
    {
        master->UnregisterHost();
        master->DisconnectQueryPeer();
    }
    // The players and the server get their close notices before Shutdown, while there is still a
    // peer to send them. No engine message is announced here; the caller already knows that the
    // session ends.
    if (m_Peer)
    {
        for (const PlayerEntry& p : m_Players)
            m_Peer->CloseConnection(p.address, true, m_Now);
        if (m_ServerAddress.port != 0)
            m_Peer->CloseConnection(m_ServerAddress, true, m_Now);
        m_Peer->Shutdown();
        m_Peer.reset();
    }
    // The reset below runs without a peer too, so a half-started join is cleaned up the same way.
    // The queue is set running again so that a pause does not carry over into the next session,
    // and the last send time of -1 makes the first sync pass due early.
    m_Players.clear();
    m_RelayedPlayers = 0;
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendingEnabledGroups = 0;
    m_LevelPrefix = 0;
    m_RPCBuffer.clear();
    m_ServerAddress = netkit::SystemAddress();
    m_ProxiedServer = netkit::SystemAddress();
    m_NatPunchthrough.Clear();
    // ConnectToGuid turned NAT on for its own session only, so it goes off again here. A game that
    // had it on already keeps it.
    if (m_NatForGuid)
        m_UseNat = false;
    m_NatForGuid = false;
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    m_LastSendTime = -1.0;
    m_PingingNatTarget = false;
    m_NatPingTargets.clear();
    m_UsedInitIndexes.clear();
    for (NetworkView* v : m_AllViews)
        v->ClearOwnerAndInitialState();
}

// ---- players ----

const NetworkManager::PlayerEntry* NetworkManager::FindPlayer(const netkit::SystemAddress& address) const
{
    // The result points into m_Players and becomes invalid as soon as a player is added or
    // removed. Do not keep it across a call that can run scripts.
    for (const PlayerEntry& p : m_Players)
        if (p.address == address)
            return &p;
    return nullptr;
}

// Gives -1 for an address that is no player. The server's ownership checks compare this with a
// view's owner.
int32_t NetworkManager::GetPlayerIndex(const netkit::SystemAddress& address) const
{
    const PlayerEntry* p = FindPlayer(address);
    return p ? p->playerIndex : -1;
}

netkit::SystemAddress NetworkManager::GetPlayerAddress(int32_t playerIndex) const
{
    for (const PlayerEntry& p : m_Players)
        if (p.playerIndex == playerIndex)
            return p.address;
    return netkit::SystemAddress();
}

// An unknown address is never enabled, so this also works as a test that the sender is a player.
// The range test must come before the shift, since shifting by 32 or more is undefined. Group 5,
// for instance, tests bit 0x20.
bool NetworkManager::IsReceivingEnabled(const netkit::SystemAddress& address, int32_t group) const
{
    const PlayerEntry* p = FindPlayer(address);
    return p && group >= 0 && group < 32 && (p->receivingGroups & (1u << group)) != 0;
}

bool NetworkManager::IsSendingEnabled(const netkit::SystemAddress& address, int32_t group) const
{
    const PlayerEntry* p = FindPlayer(address);
    if (!p)
    {
        Info("NetworkPlayer instance not found for address " + address.ToString() + ", probably not connected");
        return false;
    }
    return group >= 0 && group < 32 && (p->sendingGroups & (1u << group)) != 0;
}

// Hands out the lowest free slot, which the views use to remember per player whether the initial
// state was sent. With slots 0, 1 and 2 taken and 1 released, the next player gets 1 and the one
// after that gets 3.
int32_t NetworkManager::AllocateInitIndex()
{
    for (size_t i = 0; i < m_UsedInitIndexes.size(); ++i)
        if (!m_UsedInitIndexes[i])
        {
            m_UsedInitIndexes[i] = true;
            for (NetworkView* v : m_AllViews)
            {
                // The slot's former player may have received this view's initial state. Clearing
                // the mark makes the view start over for the new one.
                v->SetInitialStateSent(uint32_t(i), false);
                v->SetScope(uint32_t(i), true);
            }
            return int32_t(i);
        }
    m_UsedInitIndexes.push_back(true);
    const uint32_t index = uint32_t(m_UsedInitIndexes.size() - 1);
    for (NetworkView* v : m_AllViews)
        v->SetScope(index, true);
    return int32_t(index);
}

// Marks the player, announces the leave, then erases the entry. Its buffered calls stay in
// m_RPCBuffer until RemoveRPCs or the end of the session, and its objects are not destroyed here.
void NetworkManager::RemovePlayer(const netkit::SystemAddress& address, bool lost)
{
    auto find = [&] { return std::find_if(m_Players.begin(), m_Players.end(), [&](const PlayerEntry& p) { return p.address == address; }); };
    auto it = find();
    if (it == m_Players.end())
    {
        Error("A client which was not in the connected player list disconnected. ???");
        return;
    }
    // Calls made while the leave is announced skip the player.
    it->disconnecting = true;
    // Both numbers are copied out because the handlers run by Announce may add or remove players,
    // after which the iterator can no longer be used.
    const int32_t index = it->playerIndex;
    const int32_t initIndex = it->initIndex;
    Info("Player " + std::to_string(index) + (lost ? " lost its connection" : " disconnected"));
    Announce(kMessageOnPlayerDisconnected, true, index);
    // A handler may have changed the list: the entry is looked up again.
    if (initIndex >= 0 && size_t(initIndex) < m_UsedInitIndexes.size())
        m_UsedInitIndexes[size_t(initIndex)] = false;
    it = find();
    if (it != m_Players.end())
    {
        // The count must match the relayed entries in the list: SendToSystem skips the lookup when
        // it is 0 and would then send to a relayed player directly.
        if (it->relayed)
            --m_RelayedPlayers;
        m_Players.erase(it);
    }
}

// ---- views ----

void NetworkManager::AddSyncedView(NetworkView& view)
{
    // Taking the view out of both lists first keeps it in at most one of them and without
    // duplicates, so adding it twice or moving it between lists needs no check by the caller.
    RemoveFromViewLists(view);
    m_SyncedViews.push_back(&view);
}

void NetworkManager::AddUnsyncedView(NetworkView& view)
{
    RemoveFromViewLists(view);
    m_UnsyncedViews.push_back(&view);
}

void NetworkManager::AddToAllViews(NetworkView& view)
{
    // This list is separate from the other two: it holds views whether or not they are listed for
    // lookup, and the loops that reset owners and scope go through it.
    if (std::find(m_AllViews.begin(), m_AllViews.end(), &view) == m_AllViews.end())
        m_AllViews.push_back(&view);
}

void NetworkManager::RemoveFromViewLists(NetworkView& view)
{
    // Counts up on every add, move and removal, as the two add methods pass through here, and also
    // when nothing was in the lists. SynchroniseState compares it to learn whether a script
    // changed the lists during its pass.
    ++m_ViewListChanges;
    EraseView(m_SyncedViews, &view);
    EraseView(m_UnsyncedViews, &view);
}

void NetworkManager::RemoveFromAllViews(NetworkView& view) { EraseView(m_AllViews, &view); }

// Looks through the synced views, then the unsynced ones. A miss is logged whatever the debug
// level is, so code that expects misses searches the lists itself, as InstantiateFromMessage does.
// A view taken out of both lists is no longer found, even while its object still exists.
NetworkView* NetworkManager::FindView(const NetworkViewID& id) const
{
    for (NetworkView* v : m_SyncedViews)
        if (v->GetViewID() == id)
            return v;
    for (NetworkView* v : m_UnsyncedViews)
        if (v->GetViewID() == id)
            return v;
    ErrorString(("View ID " + id.ToString() + " not found during lookup. Strange behaviour may occur").c_str());
    return nullptr;
}

// The server gives itself a new batch when none are left. A client depends on batches sent by the
// server, so it can run out while a request is on its way. It then gets a default NetworkViewID,
// which callers must test for.
NetworkViewID NetworkManager::AllocateViewID()
{
    NetworkViewID id;
    if (m_PeerType == kServer && m_ViewIDAllocator.GetFreeCount() == 0)
        m_ViewIDAllocator.AddFreeRange(m_ViewIDAllocator.AllocateBatch(m_PlayerID));
    if (!m_ViewIDAllocator.AllocateViewID(id))
    {
        Error("No more view IDs are available: the server has not answered the request for more");
        return id;
    }
    // A client asks for the next batch before it runs out.
    if (m_PeerType == kClient && m_ViewIDAllocator.GetOutstandingRequests() == 0 &&
        m_ViewIDAllocator.GetFreeCount() < m_ViewIDAllocator.GetMinimumViewIDs())
    {
        // The request is counted before it is sent, and no other goes out until
        // RPCReceiveViewIDBatch answers it. Otherwise each allocation below the minimum would ask
        // for another batch.
        m_ViewIDAllocator.AddOutstandingRequest();
        SendRemoteCall(kRequestViewIDBatch, nullptr, 0, m_ServerAddress, -1.0);
    }
    return id;
}

// One above the highest scene ID in use, so gaps are not filled: with 1, 2 and 7 taken the answer
// is 8, and with none it is 1. Nothing is reserved; two calls give the same ID unless the first
// was assigned to a view in between.
NetworkViewID NetworkManager::NewSceneViewID() const
{
    uint32_t highest = 0;
    for (const NetworkView* v : m_AllViews)
        if (v->GetViewID().IsSceneID())
            highest = std::max(highest, v->GetViewID().id);
    return NetworkViewID::Scene(highest + 1);
}

// Keeps the given ID when it is a scene ID of at least 1 and no other listed view has it. The view
// itself is left out of the comparison, so checking an ID it already carries is no clash.
NetworkViewID NetworkManager::ValidateSceneViewID(const NetworkView& view, const NetworkViewID& id) const
{
    bool clash = false;
    for (const std::vector<NetworkView*>* list : {&m_SyncedViews, &m_UnsyncedViews})
        for (const NetworkView* v : *list)
            clash = clash || (v != &view && v->GetViewID() == id);
    if (id.IsSceneID() && id.id >= 1 && !clash)
        return id;
    LogString(("Fixing invalid scene view ID " + id.ToString()).c_str());
    return NewSceneViewID();
}

// ---- the frame ----

void NetworkManager::NetworkUpdate(double nowMs)
{
    // The frame's time, used by every send until the next update. Calls made between frames carry
    // this time too.
    m_Now = nowMs;
    // Runs without a peer too: a NAT type test needs none.
    if (m_ConnectionTester)
    {
        m_ConnectionTesterStatus = m_ConnectionTester->Update(nowMs);
        // The tester is dropped once it has finished. Its result stays in
        // m_ConnectionTesterStatus, where TestConnection finds it.
        if (!m_ConnectionTester->IsRunning())
            m_ConnectionTester.reset();
    }
    if (!m_Peer)
        return;
    // At most 1000 packets are taken in one frame, so a flood cannot hold the frame for ever. The
    // queue flag and the peer are tested again for each packet because a handler may pause the
    // queue, disconnect or fail a connect.
    for (int i = 0; i < 1000 && m_MessageQueueRunning && m_Peer; ++i)
    {
        std::unique_ptr<netkit::Packet> packet = m_Peer->Receive(nowMs);
        if (!packet)
            break;
        // The handlers read the first byte as the message's identifier, so a packet without data
        // must stop here.
        if (packet->data.empty())
            continue;
        // The punch-through's instructions and its probes' answers are the plug-in's.
        if (m_UseNat && m_NatPunchthrough.OnPacket(*m_Peer, *packet, m_FacilitatorAddress, nowMs))
            continue;
        // The master server's packets are its manager's (slot 14) when this is the player's manager.
        MasterServerInterface* master = Master();
        if (master && packet->address == master->GetMasterServerAddress())
            master->ProcessPacket(packet->data.data(), packet->data.size(), packet->address);
        else
            ProcessPacket(packet->data.data(), packet->data.size(), packet->address, packet->guid);
    }
    if (m_Peer && m_UseNat)
    {
        m_NatPunchthrough.Update(*m_Peer, nowMs);
        while (std::unique_ptr<netkit::Packet> result = m_NatPunchthrough.TakeResult())
            ReceiveNatResultPacket(*result);
    }
    // After the receive loop: a pong already waiting wins over a long frame's give-up.
    if (m_PingingNatTarget && m_Peer)
    {
        // No pong came in time. The search ends before the failure is announced, so a handler that
        // starts a new search does not have its state overwritten.
        if (nowMs - m_NatPingStartTime > kNatPingGiveUpMs)
        {
            m_PingingNatTarget = false;
            m_NatPingTargets.clear();
            Error("Unable to connect internally to NAT target(s), no response.");
            Announce(kMessageOnFailedToConnect, true, -5);
        }
        else if (nowMs - m_NatPingLastSent >= kNatPingResendMs)
        {
            for (const netkit::SystemAddress& a : m_NatPingTargets)
                m_Peer->Ping(a, nowMs);
            m_NatPingLastSent = nowMs;
        }
    }
    if (m_Peer)
        SynchroniseState(nowMs / 1000.0);
}

// Takes seconds, unlike NetworkUpdate, which takes milliseconds. At 15 passes a second, a pass at
// 10.000 makes the next due after about 10.067. The interval counts from the last pass that ran,
// so missed passes are not made up. While there are no players the time is not advanced, and the
// first player gets a pass without waiting.
void NetworkManager::SynchroniseState(double now)
{
    if (m_Players.empty() || !(now > m_LastSendTime + 1.0 / double(m_Sendrate)))
        return;
    const netkit::SystemAddress own = GetOwnAddress();
    // A script's OnSerializeNetworkView may destroy or remove any view, so the pass keeps
    // instance IDs and finds each view again before it is used.
    std::vector<InstanceID> views;
    views.reserve(m_SyncedViews.size());
    for (const NetworkView* v : m_SyncedViews)
        views.push_back(v->GetInstanceID());
    const uint64_t changes = m_ViewListChanges;
    for (const InstanceID id : views)
    {
        // The object may have been destroyed since its ID was noted. The lookup then gives nothing
        // to cast, and the view is skipped.
        NetworkView* v = dynamic_cast<NetworkView*>(FindObjectByInstanceID(id));
        if (!v || &v->GetManager() != this)
            continue;
        // The search through the list is paid only when the counter shows a change. It catches a
        // view that still exists but was taken out or moved to the unsynced list during this pass.
        if (m_ViewListChanges != changes && std::find(m_SyncedViews.begin(), m_SyncedViews.end(), v) == m_SyncedViews.end())
            continue;
        if (v->GetGroup() < 0 || v->GetGroup() > 31 || (m_SendingEnabledGroups & (1u << v->GetGroup())) == 0)
            continue;
        // A client sends only the views it owns, and only to the server. The server sends each
        // view to everyone but its owner, which is how one client's state reaches the others. The
        // type is read for each view, since a script may have disconnected meanwhile.
        if (m_PeerType == kClient)
        {
            if (v->GetOwnerAddress() == own)
                v->SendStateUpdate(m_ServerAddress, false);
        }
        else if (m_PeerType == kServer)
            v->SendToAllButOwner();
    }
    m_LastSendTime = now;
}

void NetworkManager::SendStream(const netkit::BitStream& s, const netkit::SystemAddress& to) { SendToSystem(s, netkit::RELIABLE_ORDERED, to); }

// Each outgoing message takes one of three ways: wrapped for a relayed player, marked for the
// proxy when a client sends view state through it, or straight to the address. The peer is tested
// first because scripts can end the session while a sync pass is still sending.
void NetworkManager::SendToSystem(const netkit::BitStream& s, netkit::PacketReliability reliability, const netkit::SystemAddress& to, bool viewState)
{
    if (!m_Peer)
        return;
    // The player lookup is paid only while someone is relayed.
    if (m_PeerType == kServer && m_RelayedPlayers > 0)
        if (const PlayerEntry* p = FindPlayer(to); p && p->relayed)
        {
            SendRelayed(s, reliability, to);
            return;
        }
    if (viewState && m_UseProxy && m_PeerType == kClient)
    {
        netkit::BitStream marked;
        // One extra byte in front tells the proxy that this is a client's view state. The message
        // follows it unchanged.
        marked.WriteUInt8(kProxyClientState);
        marked.WriteBytes(s.GetData(), s.GetNumberOfBytesUsed());
        m_Peer->Send(marked, reliability, 0, to, false, m_Now);
        return;
    }
    m_Peer->Send(s, reliability, 0, to, false, m_Now);
}

// Addressed to the proxy, with the client named in the header. The whole message follows, its own
// identifier included, so the wrapped bytes are the same as for a direct player.
void NetworkManager::SendRelayed(const netkit::BitStream& s, netkit::PacketReliability reliability, const netkit::SystemAddress& client)
{
    netkit::BitStream relayed;
    WriteRelayHeader(relayed, kProxyToClient, client);
    relayed.WriteBytes(s.GetData(), s.GetNumberOfBytesUsed());
    m_Peer->Send(relayed, reliability, 0, m_ProxyAddress, false, m_Now);
}

void NetworkManager::WriteRelayHeader(netkit::BitStream& out, uint8_t id, const netkit::SystemAddress& farEnd)
{
    out.WriteUInt8(id);
    out.WriteBitsMSB(~farEnd.ip & 0xFFFFFFFFu, 32);
    out.WriteBitsMSB(farEnd.port, 16);
}

bool NetworkManager::ReadRelayHeader(const uint8_t* data, size_t length, netkit::SystemAddress& farEnd)
{
    if (length < kRelayHeaderBytes)
        return false;
    // Inverts the ip back: the bytes 80 FF FF FE give 0x80FFFFFE, and its inverse is 0x7F000001.
    // The identifier in data[0] is left for the caller to judge.
    farEnd.ip = ~((uint32_t(data[1]) << 24) | (uint32_t(data[2]) << 16) | (uint32_t(data[3]) << 8) | uint32_t(data[4]));
    farEnd.port = uint16_t((data[5] << 8) | data[6]);
    return true;
}

// Sorts one message by its identifier. Roles matter as much as the identifier: the same notice
// means different things from the tester, the facilitator, the proxy, a player or the server, so
// the sender is compared with those addresses before the general case applies.
void NetworkManager::ProcessPacket(const uint8_t* data, size_t length, const netkit::SystemAddress& from, uint64_t guid)
{
    if (length == 0)
        return;
    uint8_t id = data[0];
    // A timestamped message starts with its marker and eight bytes of time, so the real identifier
    // is at index 9 and at least 10 bytes are needed. A shorter one keeps the marker as its
    // identifier and ends as unhandled.
    if (id == netkit::ID_TIMESTAMP && length >= 10)
        id = data[9];
    // The stream starts at the first byte whatever identifier was found above, so each receiving
    // method skips or reads the identifier itself.
    netkit::BitStream in(data, length);
    // The connection tester reaching this peer's port answers a test; its leaving is no player's.
    if (m_ConnectionTesterAddress.port != 0 && from == m_ConnectionTesterAddress)
    {
        if (id == netkit::ID_NEW_INCOMING_CONNECTION && m_ConnectionTester)
        {
            m_ConnectionTester->TesterConnected();
            m_ConnectionTesterStatus = m_ConnectionTester->GetStatus();
            m_ConnectionTester.reset();
        }
        if (id == netkit::ID_NEW_INCOMING_CONNECTION || id == netkit::ID_DISCONNECTION_NOTIFICATION || id == netkit::ID_CONNECTION_LOST)
            return;
    }
    switch (id)
    {
        case netkit::ID_NEW_INCOMING_CONNECTION:
            // A connection alone makes no player. On a server the player is created later, when
            // the client's init request arrives; a peer that is not a server closes the connection
            // at once.
            if (m_PeerType != kServer)
            {
                if (m_Peer)
                    m_Peer->CloseConnection(from, true, m_Now);
                Error("New incoming connection but not a server.");
                break;
            }
            Info("New connection established (" + from.ToString() + ")");
            break;
        case netkit::ID_CONNECTION_REQUEST_ACCEPTED:
        {
            // The order of these tests decides what the accepted connection was for: a server's
            // proxy, the facilitator, a client's proxy and, if none of these, the game server
            // itself.
            if (IsFromProxy(from) && m_PeerType == kServer)
            {
                netkit::BitStream ask;
                ask.WriteUInt8(kProxyService);
                ask.WriteBitsMSB(uint32_t(kProxyRequestVersion), 32);
                SendStream(ask, from);
                Info("Sending init req. to proxy server at " + from.ToString());
                break;
            }
            if (IsFromFacilitator(from))
            {
                Info("Connected to facilitator at " + from.ToString());
                // A server only waits at the facilitator for others to reach it. A client came
                // here for one target and asks for it now.
                if (m_PeerType == kServer)
                    break;
                char target[17];
                std::snprintf(target, sizeof target, "%016llx", static_cast<unsigned long long>(m_NatTargetGUID));
                Info(std::string("Doing NAT punch through to ") + target + " using " + from.ToString());
                if (!m_Peer || !m_NatPunchthrough.OpenNat(*m_Peer, m_NatTargetGUID, m_FacilitatorAddress, m_Now))
                    Error("Failed to send the NAT punch-through request to " + from.ToString());
                break;
            }
            if (IsFromProxy(from))
            {
                // [132, int 1, the server (relay header's address and port), password bit, NAT bit, protocol version]
                netkit::BitStream request;
                request.WriteUInt8(kProxyClientConnect);
                request.WriteBitsMSB(1, 32);
                request.WriteBitsMSB(~m_ProxiedServer.ip & 0xFFFFFFFFu, 32);
                request.WriteBitsMSB(m_ProxiedServer.port, 16);
                request.WriteBit(false);
                request.WriteBit(false);
                request.WriteBitsMSB(uint32_t(kProtocolVersion), 32);
                SendStream(request, from);
                Info("Sending init req. to " + m_ProxiedServer.ToString() + ", relayed through proxy");
                break;
            }
            netkit::BitStream request;
            request.WriteUInt8(kClientInitRequest);
            request.WriteInt32(kProtocolVersion);
            // After a direct connect this repeats what ConnectPeerTo stored. The server's init is
            // accepted only from this address.
            m_ServerAddress = from;
            SendStream(request, from);
            Info("Connected to " + from.ToString() + "; asking to join");
            break;
        }
        case kClientInitRequest:
            if (m_PeerType == kServer)
            {
                // AcceptClient expects the stream at the protocol version. A relayed request has
                // one more number before it, which ReceiveRelayed reads off first.
                in.IgnoreBits(8);
                AcceptClient(in, from, false);
            }
            break;
        case kProxyFromClient:
            // Only the proxy this server asked may speak for clients it relays.
            if (m_PeerType == kServer && IsFromProxy(from))
                ReceiveRelayed(data, length);
            else
                Error("A relayed message from " + from.ToString() + ", which is not this server's proxy, was dropped");
            break;
        case netkit::ID_NAT_TARGET_NOT_CONNECTED:
        case netkit::ID_NAT_CONNECTION_TO_TARGET_LOST:
            if (IsFromFacilitator(from))
                ReceiveNatResult(id, in, from, guid);
            else
                Error("A NAT punch-through answer from " + from.ToString() + ", which is not the facilitator, was dropped");
            break;
        case netkit::ID_NAT_PUNCHTHROUGH_FAILED:
        case netkit::ID_NAT_PUNCHTHROUGH_SUCCEEDED:
            // These are the punch-through's own verdicts, never a peer's word: a forged success would redirect the join.
            Error("A NAT punch-through result from " + from.ToString() + " off the wire was dropped");
            break;
        case kProxyService:
            if (m_PeerType == kServer && IsFromProxy(from))
                ReceiveProxyAnswer(in);
            else
                Error("A proxy answer from " + from.ToString() + ", which is not this server's proxy, was dropped");
            break;
        case kServerInit:
            ReceiveServerInit(in, from);
            break;
        case kStateUpdate:
        case kInitialState:
            ReceiveStateUpdate(in, from);
            break;
        case kRemoveRPCs:
            if (m_PeerType == kServer)
                ReceiveRemoveRPCs(in);
            break;
        case kRemoteCall:
            ReceiveRemoteCall(in, from);
            break;
        case netkit::ID_CONNECTION_ATTEMPT_FAILED:
            Error("The connection request to " + from.ToString() + " failed. Are you sure the server can be connected to?");
            // A server's own connection out (the facilitator's, the proxy's) failing leaves it running.
            if (m_PeerType == kServer)
                break;
            m_PeerType = kDisconnected;
            Announce(kMessageOnFailedToConnect, true, id);
            break;
        case netkit::ID_NO_FREE_INCOMING_CONNECTIONS:
            Error("The system we attempted to connect to is not accepting new connections.");
            // A server's refusal comes over a made connection, which the server has dropped already.
            if (m_Peer && m_PeerType != kServer)
                m_Peer->CloseConnection(from, false, m_Now);
            m_PeerType = kDisconnected;
            Announce(kMessageOnFailedToConnect, true, id);
            break;
        case netkit::ID_INVALID_PASSWORD:
            if (IsFromProxy(from))
            {
                Error("The proxy server is using a password and has refused our connection because we did not set it correctly.");
                if (m_PeerType == kServer)
                {
                    // A refusal by the proxy does not stop the server; the handlers get -1, as
                    // they do when the proxy has no relay port. For a client the proxy is the only
                    // way to its server, so there the same refusal ends the attempt.
                    Announce(kMessageOnServerInitialized, true, -1);
                    break;
                }
                m_PeerType = kDisconnected;
                Announce(kMessageOnFailedToConnect, true, id);
                break;
            }
            Error("The remote system is using a password and has refused our connection because we did not set the correct password.");
            if (m_Peer)
                m_Peer->CloseConnection(from, false, m_Now);
            m_PeerType = kDisconnected;
            Announce(kMessageOnFailedToConnect, true, id);
            break;
        case netkit::ID_DISCONNECTION_NOTIFICATION:
        case netkit::ID_CONNECTION_LOST:
        {
            const bool lost = id == netkit::ID_CONNECTION_LOST;
            if (m_PeerType == kServer && m_OldFacilitatorAddress.ip != 0 && from == m_OldFacilitatorAddress)
            {
                // This close was expected after ChangeFacilitator. The address is forgotten after
                // one notice, so later ones from it are handled in the ordinary way.
                m_OldFacilitatorAddress = netkit::SystemAddress();
                break;
            }
            if (IsFromFacilitator(from))
            {
                // A client closes this connection itself once the path is open, so it ignores the
                // loss. A server must stay reachable there and connects again.
                if (m_PeerType != kServer || !m_Peer)
                    break;
                if (m_Peer->Connect(m_FacilitatorAddress, "", m_Now))
                    LogString("Connection lost to NAT facilitator, reconnecting.");
                else
                    Error("Failed to reconnect to NAT facilitator at " + m_FacilitatorAddress.ToString());
                break;
            }
            if (IsFromProxy(from) && m_PeerType == kServer)
            {
                // The relayed players are out of reach with it.
                Full("Lost connection to proxy server at " + from.ToString());
                m_RelayPort = 0;
                // The addresses are collected first because RemovePlayer erases from m_Players and
                // runs handlers, either of which would break a loop over that list.
                std::vector<netkit::SystemAddress> relayed;
                for (const PlayerEntry& p : m_Players)
                    if (p.relayed)
                        relayed.push_back(p.address);
                for (const netkit::SystemAddress& a : relayed)
                    RemovePlayer(a, true);
            }
            else if (m_PeerType == kServer)
                RemovePlayer(from, lost);
            else
            {
                Info(lost ? "The connection to the server was lost" : "The server closed the connection");
                // The state is cleared before the announcement, so handlers already see a
                // disconnected manager and can start a new connection from there.
                m_PeerType = kDisconnected;
                m_PlayerID = -1;
                m_Players.clear();
                Announce(kMessageOnDisconnectedFromServer, true, id);
            }
            break;
        }
        case netkit::ID_PONG:
            ReceivePong(from);
            break;
        case netkit::ID_ALREADY_CONNECTED:
            break;
        default:
            Error("Unhandled message " + std::to_string(id) + " from " + from.ToString());
            break;
    }
}

// Turns a connected address into a player. Refusals come first and change nothing in the list;
// then the entry is made, the init answer sent, the buffered calls replayed and the join
// announced. A negative connection limit counts as zero, which refuses everyone.
void NetworkManager::AcceptClient(netkit::BitStream& in, const netkit::SystemAddress& from, bool relayed)
{
    if (FindPlayer(from))
        return;   // a repeated request of a joined client
    // A refused client is told, or it would wait for ever: the proxy keeps its connection up.
    const auto refuse = [&](uint8_t why) {
        netkit::BitStream answer;
        answer.WriteUInt8(why);
        if (!m_Peer)
            return;
        if (relayed)
            SendRelayed(answer, netkit::RELIABLE_ORDERED, from);
        else
        {
            // No close notice: it would reach the client with the refusal as a second, wrong verdict.
            m_Peer->Send(answer, netkit::RELIABLE_ORDERED, 0, from, false, m_Now);
            m_Peer->CloseConnection(from, false, m_Now);
        }
    };
    if (relayed && m_Peer && m_Peer->HasIncomingPassword())
    {
        // The relay carries no proof of the password: such a client would skip it.
        Error("A proxied client " + from.ToString() + " was refused: this server has a password the proxy cannot prove");
        refuse(netkit::ID_INVALID_PASSWORD);
        return;
    }
    // The kit's limit counts only direct connections: every join is held to the number of players.
    if (m_Players.size() >= size_t(std::max(m_MaxConnections, 0)))
    {
        Error(std::string(relayed ? "A proxied client " : "A client ") + from.ToString() + " was refused: the server has its " +
              std::to_string(m_MaxConnections) + " players");
        refuse(netkit::ID_NO_FREE_INCOMING_CONNECTIONS);
        return;
    }
    int32_t version = 0;
    in.ReadInt32(version);
    Full("Network protocol version " + std::to_string(version) + " connected");
    PlayerEntry p;
    // Raised before use, so the first client is player 1. These numbers are not used again within
    // a session, unlike initIndex, which goes back into use when a player leaves.
    p.playerIndex = ++m_HighestPlayerID;
    p.initIndex = AllocateInitIndex();
    p.address = from;
    p.relayed = relayed;
    if (relayed)
    {
        Info("Registering new proxied client " + from.ToString());
        ++m_RelayedPlayers;
    }
    // The entry must be in the list before the answer is sent: SendToSystem looks the address up
    // there to see that a player is relayed. Without it the init would go to the client's own
    // address instead of through the proxy.
    m_Players.push_back(p);

    // The fields are protocol version, server's index, client's index, batch size, number of
    // batches, then the batches. ReceiveServerInit reads them in the same order, so the two must
    // change together.
    netkit::BitStream answer;
    answer.WriteUInt8(kServerInit);
    answer.WriteInt32(kProtocolVersion);
    answer.WriteInt32(m_PlayerID);
    answer.WriteInt32(p.playerIndex);
    const int32_t batchSize = m_ViewIDAllocator.GetBatchSize();
    const uint32_t count = ViewIDBatchAllocator::BatchCountFor(m_MinimumAllocatableViewIDs, batchSize);
    answer.WriteUInt32(uint32_t(batchSize));
    answer.WriteUInt32(count);
    for (uint32_t i = 0; i < count; ++i)
        answer.WriteUInt32(m_ViewIDAllocator.AllocateBatch(p.playerIndex));
    Full("Allocated " + std::to_string(count) + " batches of size " + std::to_string(batchSize) + " for player " + std::to_string(p.playerIndex));
    SendStream(answer, from);
    Info("Player " + std::to_string(p.playerIndex) + " connected from " + from.ToString());
    // The order matters. The client drops remote calls until the init has made the server known to
    // it, and reliable ordered sending keeps the calls behind that answer. The announcement comes
    // last, so calls made by its handlers arrive after the buffered ones.
    SendBufferedRPCs(p);
    Announce(kMessageOnPlayerConnected, true, p.playerIndex);
}

void NetworkManager::ReceiveNatResultPacket(const netkit::Packet& result)
{
    if (result.data.empty())
        return;
    netkit::BitStream in(result.data.data(), result.data.size());
    ReceiveNatResult(result.data[0], in, result.address, result.guid);
}

// Reached in two ways: with the facilitator's answers off the wire, which ProcessPacket admits,
// and with the punch-through's own verdicts from NetworkUpdate. A failure is announced only where
// this peer wanted the connection.
void NetworkManager::ReceiveNatResult(uint8_t id, netkit::BitStream& in, const netkit::SystemAddress& from, uint64_t guid)
{
    in.IgnoreBits(8);
    const auto text = [](uint64_t g) {
        char t[17];
        std::snprintf(t, sizeof t, "%016llx", static_cast<unsigned long long>(g));
        return std::string(t);
    };
    if (id == netkit::ID_NAT_TARGET_NOT_CONNECTED || id == netkit::ID_NAT_CONNECTION_TO_TARGET_LOST)
    {
        uint64_t target = 0;
        if (!in.ReadUInt64(target))
        {
            Error("A damaged NAT punch-through answer " + std::to_string(id) + " from " + from.ToString() + " was dropped");
            return;
        }
        if (id == netkit::ID_NAT_TARGET_NOT_CONNECTED)
            Error("NAT target " + text(target) + " not connected to NAT facilitator " + from.ToString());
        else
            Error("Connection to target " + text(target) + " lost");
        Announce(kMessageOnFailedToConnect, true, id);
        return;
    }
    if (id == netkit::ID_NAT_PUNCHTHROUGH_FAILED)
    {
        bool initiator = false;
        // A missing bit is read as the receiving side. That side, such as a server someone tried
        // to reach, only logs the failure, since it was not trying to connect to anything.
        if (in.ReadBit(initiator) && initiator)
        {
            Error("Initiating NAT punchthrough attempt to target " + text(guid) + " failed");
            Announce(kMessageOnFailedToConnect, true, id);
        }
        else
            Error("Receiving NAT punchthrough attempt from target " + text(guid) + " failed");
        return;
    }
    uint8_t initiator = 0;
    if (!in.ReadUInt8(initiator))
    {
        Error("A NAT punch-through result from " + from.ToString() + " without its byte was dropped");
        return;
    }
    // Zero means the other side began the attempt and will connect by itself. This peer has
    // nothing more to do.
    if (initiator == 0)
    {
        Info("Successfully accepted NAT punchthrough connection from " + from.ToString());
        return;
    }
    Info("Successfully performed NAT punchthrough to " + from.ToString());
    // Set before the connect so that the server is known by the address the punch-through found.
    // From here the join runs like a direct one: accepted, init request, server init.
    m_ServerAddress = from;
    if (!m_Peer || !m_Peer->Connect(from, "", m_Now))
        Error("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
    // The path is open: a client needs the facilitator no more (a server keeps it for the next join).
    else if (m_PeerType != kServer && m_FacilitatorAddress.ip != 0)
    {
        m_Peer->CloseConnection(m_FacilitatorAddress, true, m_Now);
        Full("Closed the connection to NAT facilitator " + m_FacilitatorAddress.ToString());
    }
}

// Completes the exchange begun when the proxy accepted the server's connection. Port 0 means that
// no relay port was free. Handlers get -1 for that and -2 once a port is stored in m_RelayPort.
void NetworkManager::ReceiveProxyAnswer(netkit::BitStream& in)
{
    in.IgnoreBits(8);
    uint64_t version = 0, port = 0;
    if (!in.ReadBitsMSB(version, 32) || !in.ReadBitsMSB(port, 16))
    {
        Error("A damaged answer from the proxy server was dropped");
        return;
    }
    Full("Proxy version " + std::to_string(int32_t(uint32_t(version))));
    if (port == 0)
    {
        Full("Failed to initialize relay service from proxy server. No available ports reported.");
        Announce(kMessageOnServerInitialized, true, -1);
        return;
    }
    m_RelayPort = uint16_t(port);
    Full("Successfully initialized relay service from proxy server. Using port " + std::to_string(m_RelayPort) + ".");
    Announce(kMessageOnServerInitialized, true, -2);
}

// Unwraps a message and handles it as if the named client had sent it, so the methods called from
// here see the client's address and not the proxy's. Only a few identifiers are accepted this way.
void NetworkManager::ReceiveRelayed(const uint8_t* data, size_t length)
{
    netkit::SystemAddress client;
    // The header and the inner identifier (and, behind a timestamp, its time) must be there.
    if (length <= kRelayHeaderBytes || !ReadRelayHeader(data, length, client) ||
        (data[kRelayHeaderBytes] == netkit::ID_TIMESTAMP && length < kRelayHeaderBytes + 10))
    {
        Error("A relayed message shorter than its relay header was dropped");
        return;
    }
    const uint8_t* inner = data + kRelayHeaderBytes;
    const size_t size = length - kRelayHeaderBytes;
    const uint8_t id = inner[0] == netkit::ID_TIMESTAMP ? inner[9] : inner[0];
    netkit::BitStream in(inner, size);
    // The proxy speaks only for the players it brought: a direct player's address is not its to use.
    const PlayerEntry* player = FindPlayer(client);
    // An init request is let through without a player because it is what creates one. Every other
    // message needs an entry that came by way of the proxy.
    if (id != kClientInitRequest && !(player && player->relayed))
    {
        Error("A relayed message " + std::to_string(id) + " for " + client.ToString() + ", which is no proxied player, was dropped");
        return;
    }
    switch (id)
    {
        case kRemoteCall:
            ReceiveRemoteCall(in, client);
            break;
        case netkit::ID_DISCONNECTION_NOTIFICATION:
        case netkit::ID_CONNECTION_LOST:
            // The test above lets only an init request pass without a player, so the pointer is
            // valid here. The text must be made before RemovePlayer, which erases the entry it
            // points to.
            Info("A proxied client has disconnected from this server. Player ID " + std::to_string(player->playerIndex) + ", IP " + client.ToString());
            RemovePlayer(client, id == netkit::ID_CONNECTION_LOST);
            break;
        case kStateUpdate:
        case kInitialState:
            Full("State update from client " + client.ToString() + ", through proxy");
            ReceiveStateUpdate(in, client);
            break;
        case kClientInitRequest:
        {
            in.IgnoreBits(8);
            int32_t proxyVersion = 0;
            if (!in.ReadInt32(proxyVersion))
            {
                Error("A damaged relayed init request from " + client.ToString() + " was dropped");
                break;
            }
            Full("Proxy version " + std::to_string(proxyVersion));
            AcceptClient(in, client, true);
            break;
        }
        default:
            Error("Unhandled relayed message " + std::to_string(id) + " from " + client.ToString());
            break;
    }
}

// The step that makes this peer a client. It accepts the message only from the address it
// connected to, and checks every field before it changes anything.
void NetworkManager::ReceiveServerInit(netkit::BitStream& in, const netkit::SystemAddress& from)
{
    if (m_PeerType == kServer || !(from == m_ServerAddress))
    {
        Error("A server init from " + from.ToString() + " that is not our server was dropped");
        return;
    }
    in.IgnoreBits(8);
    int32_t version = 0, serverIndex = 0, own = 0;
    uint32_t batchSize = 0, count = 0;
    // A server init without its player index or batches is dropped.
    if (!in.ReadInt32(version) || !in.ReadInt32(serverIndex) || !in.ReadInt32(own) || !in.ReadUInt32(batchSize) || !in.ReadUInt32(count) ||
        own <= 0 || batchSize > 0x1FFFFFFFu || count > in.GetNumberOfUnreadBits() / 32)
    {
        // An own index of 0 or less is refused because 0 is the server's. Each batch takes 32
        // bits, so the count may not exceed the unread bits divided by 32: 96 bits allow at most
        // 3. That is why the reads in the loop below go unchecked.
        Error("A damaged server init from " + from.ToString() + " was dropped");
        return;
    }
    m_ViewIDAllocator.Clear(int32_t(batchSize), m_MinimumAllocatableViewIDs, serverIndex, own);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t batch = 0;
        in.ReadUInt32(batch);
        m_ViewIDAllocator.AddBatch(batch);
    }
    m_PlayerID = own;
    // A client's list holds just one entry, the server. Lookups by sender address therefore accept
    // the server and nobody else, and through a proxy that entry has the proxy's address.
    m_Players.clear();
    PlayerEntry server;
    server.playerIndex = serverIndex;
    server.address = from;
    m_Players.push_back(server);
    // Until this point SendRPC and NetworkInstantiate refuse to work. The announcement is made
    // last, when handlers can already use both.
    m_PeerType = kClient;
    m_SendingEnabledGroups = 0xFFFFFFFFu;
    // The scene's views are the server's now.
    for (NetworkView* v : m_AllViews)
        v->SetViewID(v->GetViewID());
    Info("Connected to server " + from.ToString() + " as player " + std::to_string(own));
    Announce(kMessageOnConnectedToServer);
}

void NetworkManager::ReceiveStateUpdate(netkit::BitStream& in, const netkit::SystemAddress& from)
{
    uint8_t id = 0;
    in.ReadUInt8(id);
    double timestamp = -1.0;
    if (id == netkit::ID_TIMESTAMP)
    {
        // The time travels in milliseconds and is handed on in seconds: 2500 becomes 2.5. A
        // message without a timestamp keeps the value -1. The real identifier follows the time and
        // is read next.
        uint64_t ms = 0;
        in.ReadUInt64(ms);
        timestamp = double(ms) / 1000.0;
        in.ReadUInt8(id);
    }
    NetworkViewID viewID;
    viewID.Read(in);
    NetworkView* view = FindView(viewID);
    if (!view)
    {
        Error("Received state update for view id' " + viewID.ToString() + "' but the NetworkView doesn't exist");
        return;
    }
    if (!IsReceivingEnabled(from, view->GetGroup()))
    {
        Info("Received state update for view '" + viewID.ToString() + "' and ignored it because the channel " + std::to_string(view->GetGroup()) +
             " is disabled.");
        return;
    }
    // The two roles trust different senders. A client takes state only from the server and only
    // for views it does not own. A server takes it only from the player whose batch the view ID
    // came from.
    if (m_PeerType == kClient)
    {
        if (view->GetOwnerAddress() == GetOwnAddress())
        {
            Error("State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        if (!(from == m_ServerAddress))
        {
            Error("State update was received from someone else than the server. Packet was ignored. Sender was " + from.ToString());
            return;
        }
    }
    else if (m_PeerType == kServer && WasViewIDAllocatedByMe(viewID))
    {
        // Only a view's owner may send its state: a client cannot steer the server's views.
        Error("State update for a view of the server from " + from.ToString() + " was ignored");
        return;
    }
    else if (m_PeerType == kServer && GetViewIDOwner(viewID) != GetPlayerIndex(from))
    {
        Error("State update for view '" + viewID.ToString() + "' from " + from.ToString() + ", which does not own it, was ignored");
        return;
    }
    NetworkMessageInfo info;
    info.timestamp = timestamp;
    info.sender = GetPlayerIndex(from);
    info.viewID = viewID;
    // The identifier goes along because initial state and ordinary updates arrive through this
    // same method.
    view->Unpack(in, info, id);
}

// ---- remote calls ----

void NetworkManager::SendRemoteCall(const std::string& name, const uint8_t* data, size_t bits, const netkit::SystemAddress& to, double timestampMs)
{
    // The message holds the identifier, the compressed name, the time as 64-bit milliseconds, the
    // payload size in bits, and the payload. The size is in bits because a payload need not end on
    // a byte boundary.
    if (!m_Peer)
        return;
    netkit::BitStream s;
    s.WriteUInt8(kRemoteCall);
    netkit::StringCompressor::EncodeString(name, kMaxRPCNameLength, s);
    // A negative time stands for the current one. The maximum with 0 keeps a negative clock value
    // from being converted to an unsigned number, which is undefined. Fractions are cut off, so
    // 1234.9 is sent as 1234.
    s.WriteUInt64(uint64_t(std::max(timestampMs < 0 ? m_Now : timestampMs, 0.0)));
    s.WriteUInt32(uint32_t(bits));
    WriteRawBits(s, data, bits);
    SendStream(s, to);
}

// The checks run from cheap to specific: sizes within the limits, then a sender in the player
// list, then a name this peer knows. Only after that is the payload copied and handed on, to an
// engine handler or to ReceiveRPC.
void NetworkManager::ReceiveRemoteCall(netkit::BitStream& in, const netkit::SystemAddress& from)
{
    in.IgnoreBits(8);
    std::string name;
    uint64_t timestamp = 0;
    uint32_t bits = 0;
    // The name and the payload size are bounded by the limits and by what the packet holds.
    if (!netkit::StringCompressor::DecodeString(name, kMaxRPCNameLength, in) || !in.ReadUInt64(timestamp) || !in.ReadUInt32(bits) ||
        bits > kMaxRPCPayloadBytes * 8 || bits > in.GetNumberOfUnreadBits())
    {
        Error("A damaged remote call from " + from.ToString() + " was dropped");
        return;
    }
    if (!FindPlayer(from))
    {
        Error("A remote call '" + name + "' from " + from.ToString() + ", which is not a connected player, was dropped");
        return;
    }
    if (!IsRPCRegistered(name))
    {
        Error("A remote call to the unknown function '" + name + "' from " + from.ToString() + " was refused");
        return;
    }
    // Rounded up to whole bytes, so 11 bits take 2. The read after it cannot fall short, since the
    // size was compared with the unread bits above.
    std::vector<uint8_t> payload((bits + 7) / 8, 0);
    ReadRawBits(in, payload.data(), bits);
    // A payload as written: its bits from the start of a stream of its own.
    netkit::BitStream call;
    WriteRawBits(call, payload.data(), bits);
    // A double holds every whole number up to 2 to the 53rd exactly. Larger times are cut to that
    // limit.
    const double ms = double(std::min<uint64_t>(timestamp, uint64_t(1) << 53));
    if (name == kRequestViewIDBatch)
        RPCRequestViewIDBatch(from);
    else if (name == kReceiveViewIDBatch)
        RPCReceiveViewIDBatch(call, from);
    else if (name == kNetworkDestroy)
        RPCNetworkDestroy(call, from);
    else if (name == kNetworkInstantiate)
        RPCNetworkInstantiate(call, from, ms);
    else if (name.rfind("__RPC", 0) == 0)
        Error("Remote call '" + name + "' is not handled by this peer");
    else
        ReceiveRPC(name, call, from, ms);
}

// Runs on the server when a client is low on view IDs. The batch is recorded for the asking
// player, and it goes back as another remote call, which RPCReceiveViewIDBatch takes in.
void NetworkManager::RPCRequestViewIDBatch(const netkit::SystemAddress& from)
{
    const int32_t player = GetPlayerIndex(from);
    if (m_PeerType != kServer || player < 0)
    {
        Error("Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    const uint32_t batch = m_ViewIDAllocator.AllocateBatch(player);
    netkit::BitStream s;
    s.WriteUInt32(batch);
    SendRemoteCall(kReceiveViewIDBatch, s.GetData(), s.GetNumberOfBitsUsed(), from, -1.0);
    Full("Sent batch " + std::to_string(batch) + " of size " + std::to_string(m_ViewIDAllocator.GetBatchSize()) + " to " + std::to_string(player));
}

void NetworkManager::RPCReceiveViewIDBatch(netkit::BitStream& payload, const netkit::SystemAddress& from)
{
    uint32_t batch = 0;
    if (m_PeerType != kClient || !(from == m_ServerAddress) || !payload.ReadUInt32(batch))
    {
        Error("Failed receiving RPC batch index");
        return;
    }
    m_ViewIDAllocator.AddBatch(batch);
    // Ends the outstanding request, so that AllocateViewID may ask again when the IDs next run
    // low.
    m_ViewIDAllocator.AnswerOutstandingRequest();
}

// Destroys the whole game object that carries the view, not just the view. A view without a game
// object is only taken out of the lists. The view must not be used after this call.
void NetworkManager::DestroyViewObject(NetworkView& view)
{
    // Out of the lists at once: no state goes out for it and no later message finds it.
    RemoveFromViewLists(view);
    if (!view.GetGameObjectPtr())
        return;
    if (s_ObjectDestroyer)
        s_ObjectDestroyer(view.GetGameObject());
    else
        DestroyObjectChecked(view.GetGameObjectPtr());
}

// Only the peer whose batch the ID came from may destroy the object this way, and every refusal
// leaves it in place. The others are told first, because the broadcast needs the view's group and
// the view is gone afterwards.
bool NetworkManager::DestroyNetworked(const NetworkViewID& id)
{
    if (!m_Peer || (m_PeerType != kServer && m_PeerType != kClient))
    {
        Error("Couldn't destroy the network view '" + id.ToString() + "' since no connection was started");
        return false;
    }
    NetworkView* view = FindView(id);
    if (!view)
    {
        Error("Couldn't perform Network.Destroy because the network view '" + id.ToString() + "' could not be located.");
        return false;
    }
    if (!WasViewIDAllocatedByMe(id))
    {
        Error("Couldn't perform Network.Destroy on the network view '" + id.ToString() + "': it belongs to player " +
              std::to_string(GetViewIDOwner(id)));
        return false;
    }
    netkit::BitStream s;
    id.Write(s);
    if (m_PeerType == kServer)
        BroadcastRPC(kNetworkDestroy, s.GetData(), s.GetNumberOfBitsUsed(), nullptr, -1.0, uint32_t(view->GetGroup()));
    else
        SendRemoteCall(kNetworkDestroy, s.GetData(), s.GetNumberOfBitsUsed(), m_ServerAddress, -1.0);
    Full("Network destroying view ID '" + id.ToString() + "'");
    DestroyViewObject(*view);
    return true;
}

void NetworkManager::RPCNetworkDestroy(netkit::BitStream& payload, const netkit::SystemAddress& from)
{
    NetworkViewID id;
    if (!id.Read(payload))
    {
        Error("A damaged Network.Destroy from " + from.ToString() + " was dropped");
        return;
    }
    Full("Network destroying view ID '" + id.ToString() + "'");
    // A client takes it only from the server; the server only from the view's owner.
    const bool allowed = m_PeerType == kClient ? from == m_ServerAddress : m_PeerType == kServer && GetViewIDOwner(id) == GetPlayerIndex(from);
    if (!allowed)
    {
        Error("A Network.Destroy of the network view '" + id.ToString() + "' from " + from.ToString() + ", which does not own it, was refused");
        return;
    }
    NetworkView* view = FindView(id);
    if (!view)
    {
        Error("Couldn't perform remote Network.Destroy because the network view '" + id.ToString() + "' could not be located.");
        return;
    }
    // Read before the object is destroyed, since the view goes with it and the broadcast below
    // still needs the group.
    const uint32_t group = uint32_t(view->GetGroup());
    DestroyViewObject(*view);
    if (m_PeerType == kServer)
    {
        // The message is passed on as it came, to everyone but its sender, who has destroyed its
        // own copy already.
        payload.SetReadOffset(0);
        BroadcastRPC(kNetworkDestroy, payload.GetData(), payload.GetNumberOfBitsUsed(), &from, -1.0, group);
    }
}

// ---- network instantiation ----

namespace
{
// Stands in the message's component byte for a prefab given as a game object. Component indexes
// can therefore run only from 0 to 254, which is why the search in NetworkInstantiate stops before
// 255.
constexpr char kWholeGameObject = char(0xFF);
// The shortest compact view ID is 16 bits: a claimed count is bounded by that.
constexpr size_t kMinViewIDBits = 16;

GameObject* RootOfClone(Object* clone)
{
    if (!clone)
        return nullptr;
    if (auto* go = dynamic_cast<GameObject*>(clone))
        return go;
    if (auto* c = dynamic_cast<Orvan::Component*>(clone))
        return c->GetGameObjectPtr();
    return nullptr;
}

// The network views of a hierarchy: each game object's in component order, then its children's.
std::vector<NetworkView*> ViewsOf(GameObject& root)
{
    // The order found here is part of the protocol: the sender allocates one ID for each view in
    // this list, and each receiver hands them out along the same walk of its clone. Changing the
    // walk would give views different IDs on different peers.
    std::vector<NetworkView*> views;
    WalkGameObjectHierarchy(
        root,
        [&](GameObject& go, uint8_t&) {
            for (int i = 0; i < go.GetComponentCount(); ++i)
                if (auto* v = dynamic_cast<NetworkView*>(&go.GetComponentAtIndex(i)))
                    views.push_back(v);
            return true;
        },
        [](GameObject&, uint8_t) {});
    return views;
}

// Context for HandOutViewIDs. Its pointers are borrowed and need to last only for the
// InstantiateObject call. In left, 0 means the IDs fitted exactly, a positive number counts the
// spare ones, and -1 says there were more views than IDs.
struct ViewIDHandout
{
    NetworkManager* manager;
    const std::vector<NetworkViewID>* ids;
    int32_t left;
};

// Called by InstantiateObject with the new clone. With 3 IDs for 2 views, left ends at 1. With 2
// IDs for 3 views, the third view finds none, left becomes -1 and that view gets no ID from the
// message. An object that leads to no game object leaves left unchanged.
void HandOutViewIDs(Object& clone, void* context)
{
    auto& handout = *static_cast<ViewIDHandout*>(context);
    GameObject* root = RootOfClone(&clone);
    if (!root)
        return;
    size_t next = 0;
    for (NetworkView* v : ViewsOf(*root))
    {
        if (next == handout.ids->size())
        {
            handout.left = -1;
            return;
        }
        // The clone's views belong to the manager that made them (a test may run several).
        v->SetManager(handout.manager);
        v->SetViewID((*handout.ids)[next++]);
    }
    handout.left = int32_t(handout.ids->size() - next);
}
} // namespace

// Meant to be called repeatedly: it starts a test, reports undetermined while one runs, and then
// returns the kept result. forceTest discards a kept result but does not restart a running test.
// Only the test of this peer's own port needs a peer.
int32_t NetworkManager::TestConnection(bool forceTest, bool natTest)
{
    if (m_ConnectionTester)
        return ConnectionTester::kUndetermined;
    if (!forceTest && m_ConnectionTesterStatus != ConnectionTester::kUndetermined)
        return m_ConnectionTesterStatus;
    if (m_ConnectionTesterAddress.ip == 0)
    {
        Error("Cannot resolve connection tester address, you must be connected to the internet before using it or set the address to something "
              "accessible to you.");
        return ConnectionTester::kError;
    }
    if (!natTest && !m_Peer)
    {
        Error("The connection test of this peer's port needs a running server or client");
        return ConnectionTester::kError;
    }
    m_ConnectionTester = std::make_unique<ConnectionTester>(*this, m_ConnectionTesterAddress,
                                                            natTest ? ConnectionTester::kNatTypeTest : ConnectionTester::kPublicAddressTest, m_Now);
    m_ConnectionTesterStatus = m_ConnectionTester->GetStatus();
    // A test may be over as soon as it was made. It is then dropped at once, with its status
    // already stored.
    if (!m_ConnectionTester->IsRunning())
        m_ConnectionTester.reset();
    return m_ConnectionTesterStatus;
}

// Creates an object on all peers. It builds one message, sends it out, and makes the local clone
// from that same message through InstantiateFromMessage, so the caller and the receivers follow
// the same steps.
Object* NetworkManager::NetworkInstantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, int32_t group)
{
    if (!m_Peer || (m_PeerType != kServer && m_PeerType != kClient))
    {
        Error("Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    if (group < 0 || group > 31)
    {
        Error("Network.Instantiate takes a group from 0 to 31, not " + std::to_string(group));
        return nullptr;
    }
    // Refused here, before it is sent and buffered: every peer would drop it as damaged.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) || !std::isfinite(rotation.x) ||
        !std::isfinite(rotation.y) || !std::isfinite(rotation.z) || !std::isfinite(rotation.w))
    {
        Error("Network.Instantiate takes a place and a rotation of finite numbers");
        return nullptr;
    }
    GameObject* source = dynamic_cast<GameObject*>(&prefab);
    char component = kWholeGameObject;
    if (!source)
        if (auto* c = dynamic_cast<Orvan::Component*>(&prefab))
        {
            // A prefab given as a component is sent as its game object's asset plus the
            // component's index. If the index is not found below 255, component keeps its starting
            // value and the check below refuses the call.
            source = c->GetGameObjectPtr();
            for (int i = 0; source && i < source->GetComponentCount() && i < 255; ++i)
                if (&source->GetComponentAtIndex(i) == c)
                    component = char(i);
        }
    SettingsGUID guid;
    if (!source || !FindPrefabAsset(source->GetInstanceID(), guid) || (source != &prefab && component == kWholeGameObject))
    {
        Error(std::string("Network.Instantiate of '") + prefab.GetName() +
              "' failed: it is not one of the prefabs the network manager lists (m_AssetToPrefab)");
        return nullptr;
    }
    // Counted on the prefab, since the IDs must be in the message before any clone exists. Each of
    // its network views gets one.
    const size_t count = ViewsOf(*source).size();
    if (count > size_t(kMaxInstantiateViewIDs))
    {
        Error("Network.Instantiate failed: the prefab has more than " + std::to_string(kMaxInstantiateViewIDs) + " network views");
        return nullptr;
    }
    std::vector<NetworkViewID> ids;
    for (size_t i = 0; i < count; ++i)
    {
        const NetworkViewID id = AllocateViewID();
        if (id == NetworkViewID())
        {
            Error("Network.Instantiate failed: no view IDs are left for its network views");
            return nullptr;
        }
        ids.push_back(id);
    }
    netkit::BitStream s;
    {
        // The fields are group, asset GUID, component byte, position, rotation, number of IDs and
        // the IDs. InstantiateFromMessage reads them in this order. The packer works on references
        // for both directions, hence the local copies of constant arguments.
        StatePacker out(s, false);
        int32_t g = group;
        out.SerializeInt(g);
        for (uint32_t& word : guid.data)
        {
            int32_t w = int32_t(word);
            out.SerializeInt(w);
        }
        out.SerializeChar(component);
        Vector3f p = position;
        Quaternionf r = rotation;
        out.SerializeVector3(p);
        out.SerializeQuaternion(r);
        int32_t n = int32_t(ids.size());
        out.SerializeInt(n);
        for (NetworkViewID& id : ids)
            out.SerializeViewID(id);
    }
    const std::vector<uint8_t> data(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
    const size_t bits = s.GetNumberOfBitsUsed();
    // The others first: a clone whose scripts send calls at once is known to them by then.
    if (m_PeerType == kServer)
    {
        BroadcastRPC(kNetworkInstantiate, data.data(), bits, nullptr, m_Now, uint32_t(group));
        // Buffered so that players who join later create the object too. The default view ID is
        // stored because the call belongs to no single view; RemoveRPCs finds it by player or
        // group, not by the ID of a view it created.
        AddRPCToBuffer(kNetworkInstantiate, m_PlayerID, NetworkViewID(), uint32_t(group), data.data(), bits);
    }
    else
        SendRemoteCall(kNetworkInstantiate, data.data(), bits, m_ServerAddress, m_Now);
    // Back to the start, since the local clone is read from the message just written.
    s.SetReadOffset(0);
    bool refused = false;
    return InstantiateFromMessage(s, m_PlayerID, m_Now, refused);
}

void NetworkManager::RPCNetworkInstantiate(netkit::BitStream& payload, const netkit::SystemAddress& from, double timestampMs)
{
    // A client takes instantiations only from the server (which passes on the others').
    if (m_PeerType == kClient && !(from == m_ServerAddress))
    {
        Error("A Network.Instantiate from " + from.ToString() + ", which is not the server, was refused");
        return;
    }
    // Only the group is read at first, to decide whether the message is wanted at all. The stream
    // is rewound later, and InstantiateFromMessage reads everything again from the start.
    int32_t group = 0;
    {
        StatePacker in(payload, true);
        in.SerializeInt(group);
        if (!in.IsOK())
        {
            Error("A damaged Network.Instantiate from " + from.ToString() + " was dropped");
            return;
        }
    }
    // This also confirms that the group is from 0 to 31, so the relay below can use it as an
    // unsigned number.
    if (!IsReceivingEnabled(from, group))
    {
        Info("Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    payload.SetReadOffset(0);
    const std::vector<uint8_t> data(payload.GetData(), payload.GetData() + payload.GetNumberOfBytesUsed());
    const size_t bits = payload.GetNumberOfBitsUsed();
    // Passed on once checked and before the clone exists: calls its scripts send at once must reach the others after it.
    const auto relay = [&] { RelayRPC(kNetworkInstantiate, kRPCAll | kRPCBuffered, NetworkViewID(), uint32_t(group), timestampMs, from, data.data(), bits); };
    bool refused = false;
    InstantiateFromMessage(payload, GetPlayerIndex(from), timestampMs, refused, relay);
}

Object* NetworkManager::InstantiateFromMessage(netkit::BitStream& payload, int32_t sender, double timestampMs, bool& refused,
                                               const std::function<void()>& accepted)
{
    // Stays true while the message itself can still be rejected. Once it is accepted this turns
    // false, even if no clone can be made afterwards.
    refused = true;
    int32_t group = 0;
    SettingsGUID guid;
    char component = 0;
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    int32_t count = 0;
    std::vector<NetworkViewID> ids;
    {
        StatePacker in(payload, true);
        in.SerializeInt(group);
        for (uint32_t& word : guid.data)
        {
            int32_t w = 0;
            in.SerializeInt(w);
            word = uint32_t(w);
        }
        in.SerializeChar(component);
        in.SerializeVector3(position);
        in.SerializeQuaternion(rotation);
        in.SerializeInt(count);
        // The count is the sender's word: bounded by the bits that follow before anything is made for it.
        if (!in.IsOK() || count < 0 || count > kMaxInstantiateViewIDs || size_t(count) * kMinViewIDBits > payload.GetNumberOfUnreadBits())
        {
            Error("A damaged Network.Instantiate (claiming " + std::to_string(count) + " view IDs) was dropped");
            return nullptr;
        }
        // Sized only after the count was held against the bits that remain: 32 unread bits allow 2
        // IDs at most, whatever the message claims.
        ids.resize(size_t(count));
        for (NetworkViewID& id : ids)
            in.SerializeViewID(id);
        if (!in.IsOK() || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) || !std::isfinite(rotation.x) ||
            !std::isfinite(rotation.y) || !std::isfinite(rotation.z) || !std::isfinite(rotation.w))
        {
            Error("A damaged Network.Instantiate was dropped");
            return nullptr;
        }
    }
    // The server takes a player's instantiation only with IDs of that player's batches.
    if (m_PeerType == kServer && sender != m_PlayerID)
        for (const NetworkViewID& id : ids)
        {
            // The server's own instantiations skip this check, because their sender is m_PlayerID.
            // A client does not check either: it relies on the server, the only sender it accepts.
            if (id.IsSceneID() || GetViewIDOwner(id) != sender)
            {
                Error("A Network.Instantiate from player " + std::to_string(sender) + " claiming the view ID '" + id.ToString() +
                      "', which is not its own, was refused");
                return nullptr;
            }
            // A second view under one ID would leave lookups, sync and destroy reaching only one of them.
            // (FindView would log a miss, which is the usual answer here.)
            const auto hasID = [&id](NetworkView* v) { return v->GetViewID() == id; };
            if (std::any_of(m_SyncedViews.begin(), m_SyncedViews.end(), hasID) || std::any_of(m_UnsyncedViews.begin(), m_UnsyncedViews.end(), hasID))
            {
                Error("A Network.Instantiate from player " + std::to_string(sender) + " reusing the view ID '" + id.ToString() +
                      "', which a view already has, was refused");
                return nullptr;
            }
        }
    refused = false;
    // Runs before the prefab is looked up, so a server that cannot find the asset still passes the
    // message on to the others.
    if (accepted)
        accepted();
    const auto entry = m_AssetToPrefab.find(guid);
    if (entry == m_AssetToPrefab.end())
    {
        Error("Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
        return nullptr;
    }
    GameObject* prefab = entry->second;
    if (!prefab)
    {
        Error("Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* toCopy = prefab;
    if (component != kWholeGameObject)
    {
        // char may be signed, so the byte goes through uint8_t first. Index 200 would otherwise
        // turn into -56 and pass the upper bound check.
        const int index = int(uint8_t(component));
        if (index >= prefab->GetComponentCount())
        {
            Error("Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        toCopy = &prefab->GetComponentAtIndex(index);
    }
    ViewIDHandout handout{this, &ids, 0};
    Object* clone = InstantiateObject(*toCopy, position, rotation, &HandOutViewIDs, &handout);
    // A mismatch means this peer's prefab has a different number of views than the sender's. It is
    // logged and the clone is kept.
    if (handout.left != 0)
        Error("Network.Instantiate received non-matching number of view id's as contained in prefab");
    GameObject* root = RootOfClone(clone);
    if (!root)
        return clone;
    Full("Network instantiated '" + std::string(root->GetName()) + "' for player " + std::to_string(sender));
    if (s_InstantiateNotifier)
    {
        NetworkMessageInfo info;
        info.timestamp = timestampMs / 1000.0;
        info.sender = sender;
        // Taken before the notifier runs, because clone may point to a destroyed object
        // afterwards. The ID is then looked up again, and the caller gets null if the object is
        // gone.
        const InstanceID cloneID = clone->GetInstanceID();
        s_InstantiateNotifier(*root, info);
        // Script code may have destroyed it.
        return FindObjectByInstanceID(cloneID);
    }
    return clone;
}

namespace
{
// The view ID and three mode bits, the lower two of which say who receives the call. Only a
// targeted call has a relay bit, and only a set relay bit is followed by the target's index.
// ReceiveRPC depends on exactly this layout.
void WriteCallHeader(netkit::BitStream& s, const NetworkViewID& id, int32_t mode, bool relay, int32_t target)
{
    id.Write(s);
    s.WriteBitsMSB(uint64_t(mode) & 7u, 3);
    if ((mode & 3) == NetworkManager::kRPCTarget)
    {
        s.WriteBit(relay);
        if (relay)
            s.WriteInt32(target);
    }
}

void AppendBits(netkit::BitStream& to, netkit::BitStream& from)
{
    // The unread rest of `from`, bit for bit.
    while (from.GetNumberOfUnreadBits() > 0)
    {
        // Moves at most 32 bits at a time: 70 bits go as 32, 32 and 6. The source's read position
        // ends at its end, so callers that need their arguments again pass a copy.
        const size_t n = std::min<size_t>(from.GetNumberOfUnreadBits(), 32);
        uint64_t v = 0;
        from.ReadBitsMSB(v, n);
        to.WriteBitsMSB(v, n);
    }
}
} // namespace

// Sends a call on a view and runs it here when this peer is among the receivers. The server sends
// to the players itself; a client sends everything to the server, which runs, forwards or buffers
// it in ReceiveRPC.
bool NetworkManager::SendRPC(NetworkView& view, const std::string& name, int32_t mode, int32_t target, const netkit::BitStream& arguments)
{
    if (!m_Peer || (m_PeerType != kServer && m_PeerType != kClient))
    {
        Error("Can't send RPC function since no connection was started");
        return false;
    }
    if (name.empty() || name.size() > kMaxRPCNameLength)
    {
        Error("An RPC name must have 1 to 256 characters");
        return false;
    }
    const NetworkViewID id = view.GetViewID();
    const int32_t receivers = mode & 3;
    NetworkMessageInfo info;
    info.timestamp = m_Now / 1000.0;
    info.sender = m_PlayerID;
    info.viewID = id;
    // Works on a copy set to its start. The arguments are constant here, and reading them locally
    // must not disturb what is sent.
    auto runHere = [&] {
        netkit::BitStream args = arguments;
        args.SetReadOffset(0);
        InvokeLocally(view, name, args, info);
    };
    auto payloadFor = [&](bool relay, int32_t to) {
        netkit::BitStream s;
        WriteCallHeader(s, id, mode, relay, to);
        netkit::BitStream args = arguments;
        args.SetReadOffset(0);
        AppendBits(s, args);
        return s;
    };
    if (m_PeerType == kServer)
    {
        if (receivers == kRPCTarget)
        {
            if (target == m_PlayerID)
                runHere();
            else
            {
                const netkit::BitStream s = payloadFor(false, 0);
                SendRPCToPlayer(name, s.GetData(), s.GetNumberOfBitsUsed(), target);
            }
            return true;
        }
        const netkit::BitStream s = payloadFor(false, 0);
        // Sending and buffering come before the local run, so a call that the local script makes
        // in turn reaches the others after this one. With kRPCOthers the call does not run here at
        // all.
        if (receivers == kRPCOthers || receivers == kRPCAll)
            BroadcastRPC(name, s.GetData(), s.GetNumberOfBitsUsed(), nullptr, m_Now, uint32_t(view.GetGroup()));
        if (mode & kRPCBuffered)
            AddRPCToBuffer(name, m_PlayerID, id, uint32_t(view.GetGroup()), s.GetData(), s.GetNumberOfBitsUsed());
        if (receivers == kRPCServer || receivers == kRPCAll)
            runHere();
        return true;
    }
    // A client sends every call to the server, which runs or relays it.
    if (receivers == kRPCTarget && target == m_PlayerID)
    {
        // A call to oneself needs no trip to the server.
        runHere();
        return true;
    }
    // The relay bit is set when the target is another client. For player 2 calling player 3, the
    // header holds the bit and the number 3; calling the server's own index leaves the bit off,
    // and the server runs the call.
    const bool relay = receivers == kRPCTarget && target != GetPlayerIndex(m_ServerAddress);
    const netkit::BitStream s = payloadFor(relay, target);
    SendRemoteCall(name, s.GetData(), s.GetNumberOfBitsUsed(), m_ServerAddress, m_Now);
    // With kRPCAll the server forwards to everyone but the sender, so the sender has to run the
    // call itself.
    if (receivers == kRPCAll)
        runHere();
    return true;
}

// The arguments must be positioned at their first bit. A view without a game object drops the call
// without a message, since there is nothing to run it on.
void NetworkManager::InvokeLocally(NetworkView& view, const std::string& name, netkit::BitStream& arguments, const NetworkMessageInfo& info)
{
    if (!view.GetGameObjectPtr())
        return;
    if (!s_RPCInvoker)
    {
        Error("RPC call failed because the function '" + name + "' does not exist in any script attached to'" + view.GetGameObject().GetName() + "'");
        return;
    }
    s_RPCInvoker(view.GetGameObject(), name, arguments, info, view);
}

// Reads the header written by WriteCallHeader, then forwards, runs or does both according to the
// mode and to this peer's role.
void NetworkManager::ReceiveRPC(const std::string& name, netkit::BitStream& payload, const netkit::SystemAddress& from, double timestampMs)
{
    NetworkViewID id;
    id.Read(payload);
    uint64_t mode = 0;
    payload.ReadBitsMSB(mode, 3);
    Full("Received RPC '" + name + "'- mode " + std::to_string(int(mode & 3)) + " - sender " + from.ToString());
    if ((mode & 3) == kRPCTarget)
    {
        bool relay = false;
        payload.ReadBit(relay);
        if (relay)
        {
            int32_t target = -1;
            if (m_PeerType != kServer || !payload.ReadInt32(target))
            {
                Error("A relayed RPC '" + name + "' without its target was dropped");
                return;
            }
            netkit::BitStream s;
            // Written again with the relay bit off, so the target runs the call instead of trying
            // to pass it on. The arguments follow unchanged.
            WriteCallHeader(s, id, int32_t(mode), false, 0);
            AppendBits(s, payload);
            SendRPCToPlayer(name, s.GetData(), s.GetNumberOfBitsUsed(), target);
            Full("Relayed RPC '" + name + "' to player " + std::to_string(target));
            return;
        }
    }
    NetworkView* view = FindView(id);
    if (!view)
    {
        Error("Could't invoke RPC function '" + name + "' because the networkView '" + id.ToString() + "' doesn't exist");
        return;
    }
    if (!IsReceivingEnabled(from, view->GetGroup()))
    {
        Info("RPC " + name + " is ignored since the group of the network view is disabled.");
        return;
    }
    // Marks where the header ends. Forwarding needs the call from its first bit, while the local
    // run needs only the arguments, so the position is restored afterwards.
    const size_t arguments = payload.GetReadOffset();
    // The server forwards the call as it came (from its start) to the others.
    {
        payload.SetReadOffset(0);
        std::vector<uint8_t> bytes(payload.GetData(), payload.GetData() + payload.GetNumberOfBytesUsed());
        RelayRPC(name, int32_t(mode), id, uint32_t(view->GetGroup()), timestampMs, from, bytes.data(), payload.GetNumberOfBitsUsed());
    }
    payload.SetReadOffset(arguments);
    // A call the server only forwards (to the others) does not run on it.
    if (m_PeerType == kServer && (mode & 3) == kRPCOthers)
        return;
    NetworkMessageInfo info;
    info.timestamp = timestampMs / 1000.0;
    // On a client this is the server's index, because its player list holds nobody else.
    info.sender = GetPlayerIndex(from);
    info.viewID = id;
    InvokeLocally(*view, name, payload, info);
}

// Does nothing beyond its log line unless this peer is the server. The original sender is left out
// of the broadcast but stays recorded as the sender of a buffered call, so RemoveRPCs can find the
// call by player.
void NetworkManager::RelayRPC(const std::string& name, int32_t mode, const NetworkViewID& viewID, uint32_t group, double timestampMs,
                              const netkit::SystemAddress& sender, const uint8_t* data, size_t bits)
{
    Full("Relay RPC - name: " + name + " - mode " + std::to_string(mode & 3) + " - sender " + sender.ToString());
    if (m_PeerType != kServer)
        return;
    if ((mode & 3) == kRPCOthers || (mode & 3) == kRPCAll)
        BroadcastRPC(name, data, bits, &sender, timestampMs, group);
    if (mode & kRPCBuffered)
        AddRPCToBuffer(name, GetPlayerIndex(sender), viewID, group, data, bits);
}

void NetworkManager::BroadcastRPC(const std::string& name, const uint8_t* data, size_t bits, const netkit::SystemAddress* except, double timestampMs,
                                  uint32_t group)
{
    for (const PlayerEntry& p : m_Players)
    {
        // Skips the one excluded address, players who are just leaving, and players whose sending
        // mask has the group off. The bound on group comes before the shift, which would be
        // undefined from 32 on.
        if ((except && p.address == *except) || p.disconnecting || group > 31 || (p.sendingGroups & (1u << group)) == 0)
            continue;
        SendRemoteCall(name, data, bits, p.address, timestampMs);
    }
}

void NetworkManager::SendRPCToPlayer(const std::string& name, const uint8_t* data, size_t bits, int32_t playerIndex)
{
    for (const PlayerEntry& p : m_Players)
        if (p.playerIndex == playerIndex)
        {
            // A player who is leaving is passed over quietly. Only an index with no entry at all
            // is logged as an error.
            if (!p.disconnecting)
                SendRemoteCall(name, data, bits, p.address, m_Now);
            return;
        }
    Error("Couldn't relay RPC call '" + name + "' because the player " + std::to_string(playerIndex) + " is not connected");
}

// Keeps its own copy of the data, as callers pass memory that goes away after the call. Calls are
// appended, so a later player receives them in the order in which they were made.
void NetworkManager::AddRPCToBuffer(const std::string& name, int32_t sender, const NetworkViewID& viewID, uint32_t group, const uint8_t* data,
                                    size_t bits)
{
    BufferedRPC b;
    b.name = name;
    b.viewID = viewID;
    b.sender = sender;
    b.group = group;
    b.data.assign(data, data + (bits + 7) / 8);
    b.bits = bits;
    m_RPCBuffer.push_back(std::move(b));
    Info("Added RPC '" + name + "' to buffer.");
}

void NetworkManager::SendBufferedRPCs(const PlayerEntry& player)
{
    // The calls go out stamped with the present time, not the time at which they were first made.
    for (const BufferedRPC& b : m_RPCBuffer)
        SendRemoteCall(b.name, b.data.data(), b.bits, player.address, m_Now);
}

// A client only passes the request to the server, where the buffer is. There, a call must match
// all three conditions; -1 stands for any player and a default view ID for any view. Player 2 with
// mask 1 and no view removes the calls of player 2 in group 0.
void NetworkManager::RemoveRPCs(int32_t playerIndex, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (m_PeerType == kClient)
    {
        netkit::BitStream s;
        s.WriteUInt8(kRemoveRPCs);
        s.WriteInt32(playerIndex);
        viewID.Write(s);
        s.WriteUInt32(groupMask);
        SendStream(s, m_ServerAddress);
        Info("Sent remove RPCs player command to server");
        return;
    }
    const NetworkViewID none;
    int removed = 0;
    for (auto it = m_RPCBuffer.begin(); it != m_RPCBuffer.end();)
    {
        const bool groupMatches = it->group < 32 && (groupMask & (1u << it->group)) != 0;
        if (groupMatches && (viewID == none || viewID == it->viewID) && (playerIndex == -1 || playerIndex == it->sender))
        {
            Info("RPC " + it->name + " with " + it->viewID.ToString() + ", player ID " + std::to_string(it->sender) + " and group " +
                 std::to_string(it->group) + ", removed from RPC buffer.");
            // Erasing gives the iterator to the next entry, so the loop advances by itself only
            // when nothing was erased.
            it = m_RPCBuffer.erase(it);
            ++removed;
        }
        else
            ++it;
    }
    Info(std::to_string(removed) + " RPC function were removed with RemoveRPC");
}

// Reads the fields in the order in which RemoveRPCs writes them on a client. ProcessPacket calls
// this only on a server, so the RemoveRPCs call at the end works on the buffer and does not send
// the command on again.
void NetworkManager::ReceiveRemoveRPCs(netkit::BitStream& in)
{
    in.IgnoreBits(8);
    int32_t player = 0;
    NetworkViewID id;
    uint32_t mask = 0;
    if (!in.ReadInt32(player) || !id.Read(in) || !in.ReadUInt32(mask))
    {
        Error("A damaged remove RPCs command was dropped");
        return;
    }
    RemoveRPCs(player, id, mask);
}
