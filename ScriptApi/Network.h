#pragma once
// The value types of legacy networking that script code meets in network
// callbacks (a player, a view's identifier, a received message's information),
// the stream a synchronised component serializes its state through, the RPC
// marker of remotely callable methods and the master server's host record.
// Identity and text come from the engine's network manager.
#include <cstdint>
#include <initializer_list>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptApi/Behaviour.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector3.h"

namespace OrvanEngine
{
class NetworkView;

struct NetworkPlayer
{
    int32_t index = 0;

    NetworkPlayer() = default;
    // Not supported: logs an error and makes player 0.
    NetworkPlayer(const Ref<String>& ip, int32_t port);
    static NetworkPlayer FromIndex(int32_t i)
    {
        NetworkPlayer p;
        p.index = i;
        return p;
    }
    static NetworkPlayer get_unassigned() { return FromIndex(-1); }

    Ref<String> get_ipAddress() const;
    int32_t get_port() const;
    Ref<String> get_guid() const;
    static Ref<String> get_externalIP();
    static int32_t get_externalPort();

    int32_t GetHashCode() const { return index; }
    // Only another player with the same index.
    bool Equals(const ScriptObject* other) const;
    std::string ToString() const { return std::to_string(index); }
    friend bool operator==(NetworkPlayer a, NetworkPlayer b) { return a.index == b.index; }
};

struct NetworkViewID
{
    int32_t a = 0;       // level prefix
    int32_t b = 0;       // identifier
    int32_t c = 0;       // kind: 1 placed in a scene, else allocated at run time

    static NetworkViewID get_unassigned();
    bool get_isMine() const;
    NetworkPlayer get_owner() const;
    std::string ToString() const;
    int32_t GetHashCode() const { return a ^ b ^ c; }
    // False for anything but a view identifier; else the engine's comparison.
    bool Equals(const ScriptObject* other) const;
    friend bool operator==(const NetworkViewID& x, const NetworkViewID& y);
};

struct NetworkMessageInfo
{
    double m_TimeStamp = 0.0;
    NetworkPlayer m_Sender;
    NetworkViewID m_ViewID;

    double get_timestamp() const { return m_TimeStamp; }
    NetworkPlayer get_sender() const { return m_Sender; }
    // Null, with an error, for a record without a view.
    Ref<NetworkView> get_networkView() const;
};
static_assert(sizeof(NetworkMessageInfo) == 24);

// Who receives a remote call; the buffered ones also reach players that join later.
enum class RPCMode : int32_t
{
    Server = 0,
    Others = 1,
    All = 2,
    OthersBuffered = 5,
    AllBuffered = 6,
};

class NetworkView : public Behaviour
{
public:
    static Ref<NetworkView> Find(NetworkViewID viewID);
    NetworkViewID get_viewID() const;
    // Calls the method of that name (marked with RPC) on this object's scripts on
    // the peers the mode names. Arguments are boxed bool, int, float, string,
    // NetworkPlayer, NetworkViewID, Vector3 or Quaternion values, or one-dimensional
    // arrays of bool, byte, int, float, NetworkPlayer, NetworkViewID, Vector3 or Quaternion.
    void RPC(const Ref<String>& name, RPCMode mode, std::initializer_list<Ref<ScriptObject>> args = {});
    // The same call to one player.
    void RPC(const Ref<String>& name, NetworkPlayer target, std::initializer_list<Ref<ScriptObject>> args = {});
};

// What a connection test found.
enum class ConnectionTesterStatus : int32_t
{
    Error = -2,
    Undetermined = -1,
    PublicIPIsConnectable = 2,
    PublicIPPortBlocked = 3,
    LimitedNATPunchthroughPortRestricted = 5,
    LimitedNATPunchthroughSymmetric = 6,
    NATpunchthroughFullCone = 7,
    NATpunchthroughAddressRestrictedCone = 8,
};

// The legacy network peer's role, as the engine started it.
class Network
{
public:
    // Whether the connection tester reaches this peer's port (a running peer's), or
    // (TestConnectionNAT) the address translation it sits behind: Undetermined while
    // the test runs, then its result, kept until `forceTest` asks again.
    static ConnectionTesterStatus TestConnection(bool forceTest = false);
    static ConnectionTesterStatus TestConnectionNAT(bool forceTest = false);
    // The connection tester's IPv4 address and port (the player's -connectiontester sets them).
    static Ref<String> get_connectionTesterIP();
    static void set_connectionTesterIP(const Ref<String>& address);
    static int32_t get_connectionTesterPort();
    static void set_connectionTesterPort(int32_t port);
    // The proxy a server asks for a relay port and a client connects through (the
    // player's -netproxy sets them); the password is the proxy's own.
    // NAT punch-through: a server with it keeps a connection to the facilitator, which
    // lets clients that know its GUID reach it (the player's -facilitator sets both).
    static bool get_useNat();
    static void set_useNat(bool use);
    static Ref<String> get_natFacilitatorIP();
    static void set_natFacilitatorIP(const Ref<String>& address);
    static int32_t get_natFacilitatorPort();
    static void set_natFacilitatorPort(int32_t port);
    static bool get_useProxy();
    static void set_useProxy(bool use);
    static Ref<String> get_proxyIP();
    static void set_proxyIP(const Ref<String>& address);
    static int32_t get_proxyPort();
    static void set_proxyPort(int32_t port);
    static void set_proxyPassword(const Ref<String>& password);
    static bool get_isServer();
    static bool get_isClient();
    // The players this peer is connected to (a client: the server).
    static int32_t get_connections();
    // Destroys the game object of the view with this ID on every peer; only the
    // view's owner may (false, with an error, otherwise).
    static bool Destroy(NetworkViewID viewID);
    // Clones a prefab the network manager lists here and on every peer (a later
    // joiner too), its network views with IDs of this peer; the clone's scripts get
    // "OnNetworkInstantiate". Null, with an error, when it cannot.
    static Ref<Object> Instantiate(const Ref<Object>& prefab, const Vector3& position, const Quaternion& rotation, int32_t group);
};

// The stream of one synchronisation: live only while the engine's
// "OnSerializeNetworkView" call runs; afterwards every member raises.
class BitStream : public ScriptObject
{
public:
    static constexpr float kDefaultMaxDelta = 0.00001f;

    bool get_isReading() const;
    bool get_isWriting() const;

    void Serialize(bool& value);
    void Serialize(char16_t& value);
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    void Serialize(float& value, float maxDelta = kDefaultMaxDelta);
    void Serialize(Quaternion& value, float maxDelta = kDefaultMaxDelta);
    void Serialize(Vector3& value, float maxDelta = kDefaultMaxDelta);
    void Serialize(NetworkPlayer& value);
    void Serialize(NetworkViewID& value);
    void Serialize(Ref<String>& value);

    intptr_t m_Ptr = 0;
};

// Marks a method that remote peers may call.
class RPC : public ScriptObject
{
};

// The master server's description of one hosted game.
class HostData : public ScriptObject
{
public:
    bool get_useNat() const { return m_Nat != 0; }
    void set_useNat(bool v) { m_Nat = v ? 1 : 0; }
    Ref<String> get_gameType() const { return m_GameType; }
    void set_gameType(Ref<String> v) { m_GameType = std::move(v); }
    Ref<String> get_gameName() const { return m_GameName; }
    void set_gameName(Ref<String> v) { m_GameName = std::move(v); }
    int32_t get_connectedPlayers() const { return m_ConnectedPlayers; }
    void set_connectedPlayers(int32_t v) { m_ConnectedPlayers = v; }
    int32_t get_playerLimit() const { return m_PlayerLimit; }
    void set_playerLimit(int32_t v) { m_PlayerLimit = v; }
    Ref<Array<Ref<String>>> get_ip() const { return m_IP; }
    void set_ip(Ref<Array<Ref<String>>> v) { m_IP = std::move(v); }
    int32_t get_port() const { return m_Port; }
    void set_port(int32_t v) { m_Port = v; }
    bool get_passwordProtected() const { return m_PasswordProtected != 0; }
    void set_passwordProtected(bool v) { m_PasswordProtected = v ? 1 : 0; }
    Ref<String> get_comment() const { return m_Comment; }
    void set_comment(Ref<String> v) { m_Comment = std::move(v); }
    Ref<String> get_guid() const { return m_GUID; }
    void set_guid(Ref<String> v) { m_GUID = std::move(v); }

    int32_t m_Nat = 0;
    Ref<String> m_GameType;
    Ref<String> m_GameName;
    int32_t m_ConnectedPlayers = 0;
    int32_t m_PlayerLimit = 0;
    Ref<Array<Ref<String>>> m_IP;
    int32_t m_Port = 0;
    int32_t m_PasswordProtected = 0;
    Ref<String> m_Comment;
    Ref<String> m_GUID;
};

// Why a connection attempt failed ("OnFailedToConnect", "OnFailedToConnectToMasterServer"):
// the kit's refusals, the punch-through's verdicts, no answer from a host's internal
// addresses, a master-server query peer that could not start, and a ban.
enum class NetworkConnectionError : int32_t
{
    InternalDirectConnectFailed = -5,
    IncorrectParameters = -3,
    QueryPeerStartFailed = -2,
    NoError = 0,
    ConnectionFailed = 15,
    AlreadyConnectedToServer = 16,
    TooManyConnectedPlayers = 18,
    Banned = 22,
    InvalidPassword = 23,
    NATTargetNotConnected = 69,
    NATTargetConnectionLost = 71,
    NATPunchthroughFailed = 73,
};

// What "OnMasterServerEvent" reports.
enum class MasterServerEvent : int32_t
{
    RegistrationFailedGameType = 0,
    RegistrationFailedGameName = 1,
    RegistrationFailedNoServer = 2,
    RegistrationSucceeded = 3,
    HostListReceived = 4,
};

// The master server: a running server registers itself under a game type, any
// peer asks for the hosts of one; the answers come as "OnMasterServerEvent".
class MasterServer
{
public:
    // The master server's IPv4 address and port (the player's -masterserver option sets them).
    static Ref<String> get_ipAddress();
    // A text that is not a dotted IPv4 address is refused with an error.
    static void set_ipAddress(const Ref<String>& address);
    static int32_t get_port();
    // A port outside 1 to 65535 is refused with an error.
    static void set_port(int32_t port);
    // Seconds between automatic updates of a registered row; 0 or less: none.
    static int32_t get_updateRate();
    static void set_updateRate(int32_t seconds);
    static bool get_dedicatedServer();
    static void set_dedicatedServer(bool dedicated);
    static void RegisterHost(const Ref<String>& gameType, const Ref<String>& gameName, const Ref<String>& comment = {});
    static void UnregisterHost();
    static void RequestHostList(const Ref<String>& gameType);
    // The hosts of the last answer (empty before one).
    static Ref<Array<Ref<HostData>>> PollHostList();
    static void ClearHostList();
};

void RegisterNetworkClasses(ScriptImageBuilder& img);
} // namespace OrvanEngine
