/*
 * Gives script code its networking types by passing each request to an engine function bound by a
 * managed signature string. Players and view ids are small values, and the engine is asked for
 * what they stand for; a player is first compared with the local index to choose between two
 * engine calls. Stream overloads take their values by reference, so one call form serves both
 * reading and writing. Session and master server settings are held by the engine, not in C++
 * fields here. The last function describes the types and their fields to the script runtime.
 */
#include "ScriptApi/Network.h"

#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Object.h"

namespace OrvanEngine
{
namespace
{
// These join adjacent string literals at compile time, so the argument must itself be a literal:
// PLAYER_CALL("Internal_GetPort(System.Int32)") becomes
// "OrvanEngine.NetworkPlayer::Internal_GetPort(System.Int32)".
#define PLAYER_CALL(name) "OrvanEngine.NetworkPlayer::" name
#define VIEW_ID_CALL(name) "OrvanEngine.NetworkViewID::" name
#define STREAM_CALL(name) "OrvanEngine.BitStream::" name

int32_t LocalPlayerIndex()
{
    // Only the binding is static. The index is asked for on every call, so a change of the local
    // player's index is seen at once.
    static InternalCall<int32_t()> ic{PLAYER_CALL("Internal_GetPlayerIndex()")};
    return ic();
}

// The boxed value of that type, or null.
template <class T>
const T* UnboxAs(const ScriptObject* other)
{
    // Null is tested before the class is read through the pointer. The class must match exactly,
    // and a mismatch gives null, which both Equals methods below turn into false.
    if (!other || other->GetScriptClass() != ScriptClassOf<T>())
        return nullptr;
    // The const_cast is there because Unbox takes a non-const object. The pointer is for immediate
    // use: the callers compare through it and do not keep it.
    return static_cast<const T*>(Unbox(const_cast<ScriptObject*>(other)));
}
} // namespace

NetworkPlayer::NetworkPlayer(const Ref<String>&, int32_t)
{
    Debug::LogError("Not yet implemented");
    index = 0;
}

Ref<String> NetworkPlayer::get_ipAddress() const
{
    // The engine has separate functions for the local player and for the others. With a local
    // index of 0, player 0 is answered by Internal_GetLocalIP and player 1 by
    // Internal_GetIPAddress(1). The port and the GUID are chosen in the same way.
    if (index == LocalPlayerIndex())
    {
        static InternalCall<Ref<String>()> ic{PLAYER_CALL("Internal_GetLocalIP()")};
        return ic();
    }
    static InternalCall<Ref<String>(int32_t)> ic{PLAYER_CALL("Internal_GetIPAddress(System.Int32)")};
    return ic(index);
}

int32_t NetworkPlayer::get_port() const
{
    // The local index is fetched again for this test, so each of these getters makes two engine
    // calls.
    if (index == LocalPlayerIndex())
    {
        static InternalCall<int32_t()> ic{PLAYER_CALL("Internal_GetLocalPort()")};
        return ic();
    }
    static InternalCall<int32_t(int32_t)> ic{PLAYER_CALL("Internal_GetPort(System.Int32)")};
    return ic(index);
}

Ref<String> NetworkPlayer::get_guid() const
{
    // The local branch passes no index, while the other must pass this player's own.
    if (index == LocalPlayerIndex())
    {
        static InternalCall<Ref<String>()> ic{PLAYER_CALL("Internal_GetLocalGUID()")};
        return ic();
    }
    static InternalCall<Ref<String>(int32_t)> ic{PLAYER_CALL("Internal_GetGUID(System.Int32)")};
    return ic(index);
}

// Sends no index, unlike the getters above, so the answer does not depend on which player value is
// at hand. The same goes for the external port.
Ref<String> NetworkPlayer::get_externalIP()
{
    static InternalCall<Ref<String>()> ic{PLAYER_CALL("Internal_GetExternalIP()")};
    return ic();
}

int32_t NetworkPlayer::get_externalPort()
{
    static InternalCall<int32_t()> ic{PLAYER_CALL("Internal_GetExternalPort()")};
    return ic();
}

bool NetworkPlayer::Equals(const ScriptObject* other) const
{
    const NetworkPlayer* p = UnboxAs<NetworkPlayer>(other);
    // Two players are equal when their indices are; nothing else is compared. The pointer is
    // tested first because it is null for a null object or another type.
    return p && p->index == index;
}

NetworkViewID NetworkViewID::get_unassigned()
{
    static InternalCall<void(NetworkViewID*)> ic{VIEW_ID_CALL("INTERNAL_get_unassigned(OrvanEngine.NetworkViewID&)")};
    // The engine writes its unassigned id into this local, so the value is fetched each time and
    // no constant for it is kept here.
    NetworkViewID id;
    ic(&id);
    return id;
}

bool NetworkViewID::get_isMine() const
{
    static InternalCall<bool(const NetworkViewID*)> ic{VIEW_ID_CALL("INTERNAL_CALL_Internal_IsMine(OrvanEngine.NetworkViewID&)")};
    // The managed signature takes the id by reference. Handing over a local copy means that the
    // engine is never given the address of this const object.
    const NetworkViewID copy = *this;
    return ic(&copy);
}

NetworkPlayer NetworkViewID::get_owner() const
{
    static InternalCall<void(const NetworkViewID*, NetworkPlayer*)> ic{
        VIEW_ID_CALL("INTERNAL_CALL_Internal_GetOwner(OrvanEngine.NetworkViewID&,OrvanEngine.NetworkPlayer&)")};
    const NetworkViewID copy = *this;
    // The first pointer is input and the second is output: the engine fills in owner, which is
    // then returned by value.
    NetworkPlayer owner;
    ic(&copy, &owner);
    return owner;
}

std::string NetworkViewID::ToString() const
{
    static InternalCall<Ref<String>(const NetworkViewID*)> ic{VIEW_ID_CALL("INTERNAL_CALL_Internal_GetString(OrvanEngine.NetworkViewID&)")};
    const NetworkViewID copy = *this;
    // The text is made by the engine as a script string and converted to UTF-8 for the std::string
    // result.
    return ToUTF8(ic(&copy));
}

// The engine decides whether two ids are equal; no field is compared here. Equals and
// NetworkMessageInfo::get_networkView both go through this operator, so the three agree, and every
// comparison costs an engine call.
bool operator==(const NetworkViewID& x, const NetworkViewID& y)
{
    static InternalCall<bool(const NetworkViewID*, const NetworkViewID*)> ic{
        VIEW_ID_CALL("INTERNAL_CALL_Internal_Compare(OrvanEngine.NetworkViewID&,OrvanEngine.NetworkViewID&)")};
    // Both operands are copied, so that neither caller's object is exposed through the
    // by-reference arguments.
    const NetworkViewID a = x, b = y;
    return ic(&a, &b);
}

bool NetworkViewID::Equals(const ScriptObject* other) const
{
    const NetworkViewID* id = UnboxAs<NetworkViewID>(other);
    // The null test has to come first, as the right side dereferences the pointer.
    return id && *this == *id;
}

Ref<NetworkView> NetworkMessageInfo::get_networkView() const
{
    // A message can carry no view. This is tested before the lookup, so Find is not called with
    // the unassigned id.
    if (m_ViewID == NetworkViewID::get_unassigned())
    {
        Debug::LogError("No NetworkView is assigned to this NetworkMessageInfo object. Note that this is expected in OnNetworkInstantiate().");
        // After logging, the return value still comes from the engine, through NullNetworkView,
        // and is wrapped in the same way as the result of a lookup.
        static InternalCall<Ref<ScriptObject>()> ic{"OrvanEngine.NetworkMessageInfo::NullNetworkView()"};
        return detail::WrapperAs<NetworkView>(ic());
    }
    return NetworkView::Find(m_ViewID);
}

// The id is taken by value, so the address passed on is that of this function's own copy and no
// further local is needed.
Ref<NetworkView> NetworkView::Find(NetworkViewID viewID)
{
    static InternalCall<Ref<ScriptObject>(const NetworkViewID*)> ic{"OrvanEngine.NetworkView::INTERNAL_CALL_Find(OrvanEngine.NetworkViewID&)"};
    return detail::WrapperAs<NetworkView>(ic(&viewID));
}

bool BitStream::get_isReading() const
{
    static InternalCall<bool(const BitStream*)> ic{STREAM_CALL("get_isReading()")};
    return ic(this);
}

bool BitStream::get_isWriting() const
{
    static InternalCall<bool(const BitStream*)> ic{STREAM_CALL("get_isWriting()")};
    return ic(this);
}

// The engine's function works on a 32-bit integer, so the bool goes through one. Passing the
// address of the bool itself would let four bytes be written over a smaller object.
void BitStream::Serialize(bool& value)
{
    static InternalCall<void(BitStream*, int32_t*)> ic{STREAM_CALL("Serializeb(System.Int32&)")};
    int32_t bit = value ? 1 : 0;
    ic(this, &bit);
    // When the stream is read, the engine's number replaces the value, and any non-zero number
    // counts as true. If the engine leaves the number alone, the caller gets back the value it
    // gave.
    value = bit != 0;
}

// The C++ overloads share one name, but the engine has one function per type, told apart by a last
// letter: Serializec here, Serializes for 16-bit and Serializei for 32-bit integers. Each pointer
// type must have the width of the managed type in its signature.
void BitStream::Serialize(char16_t& value)
{
    static InternalCall<void(BitStream*, char16_t*)> ic{STREAM_CALL("Serializec(System.Char&)")};
    ic(this, &value);
}

void BitStream::Serialize(int16_t& value)
{
    static InternalCall<void(BitStream*, int16_t*)> ic{STREAM_CALL("Serializes(System.Int16&)")};
    ic(this, &value);
}

void BitStream::Serialize(int32_t& value)
{
    static InternalCall<void(BitStream*, int32_t*)> ic{STREAM_CALL("Serializei(System.Int32&)")};
    ic(this, &value);
}

void BitStream::Serialize(float& value, float maxDelta)
{
    static InternalCall<void(BitStream*, float*, float)> ic{STREAM_CALL("Serializef(System.Single&,System.Single)")};
    ic(this, &value, maxDelta);
}

void BitStream::Serialize(Quaternion& value, float maxDelta)
{
    static InternalCall<void(BitStream*, Quaternion*, float)> ic{
        STREAM_CALL("INTERNAL_CALL_Serializeq(OrvanEngine.BitStream,OrvanEngine.Quaternion&,System.Single)")};
    ic(this, &value, maxDelta);
}

void BitStream::Serialize(Vector3& value, float maxDelta)
{
    static InternalCall<void(BitStream*, Vector3*, float)> ic{
        STREAM_CALL("INTERNAL_CALL_Serializev(OrvanEngine.BitStream,OrvanEngine.Vector3&,System.Single)")};
    ic(this, &value, maxDelta);
}

// A player travels as its index alone, through the 32-bit integer overload, so it has no engine
// function of its own.
void BitStream::Serialize(NetworkPlayer& value)
{
    int32_t index = value.index;
    Serialize(index);
    // Needed for reading: the overload changed only the local, and without this line a received
    // index would be lost.
    value.index = index;
}

void BitStream::Serialize(NetworkViewID& value)
{
    static InternalCall<void(BitStream*, NetworkViewID*)> ic{STREAM_CALL("INTERNAL_CALL_Serializen(OrvanEngine.BitStream,OrvanEngine.NetworkViewID&)")};
    ic(this, &value);
}

void BitStream::Serialize(Ref<String>& value)
{
    // Passes a pointer to the reference, not to the string, so that the engine can put another
    // string in its place when reading.
    static InternalCall<void(BitStream*, Ref<String>*)> ic{STREAM_CALL("Serialize(System.String&)")};
    ic(this, &value);
}

#define VIEW_CALL(name) "OrvanEngine.NetworkView::" name
#define NETWORK_CALL(name) "OrvanEngine.Network::" name

namespace
{
// Both RPC overloads meet here. Mode and target always travel together, and each caller fills the
// one it has no use for with a fixed number: -1 as target for a send by mode, 3 as mode for a send
// to one player.
void SendViewRPC(NetworkView* view, const Ref<String>& name, int32_t mode, int32_t target, std::initializer_list<Ref<ScriptObject>> args)
{
    static InternalCall<void(ScriptObject*, const String*, int32_t, int32_t, Array<Ref<ScriptObject>>*)> ic{
        VIEW_CALL("Internal_RPC(System.String,System.Int32,System.Int32,System.Object[])")};
    // The engine wants an object array, so the argument list is copied into one. It is held by a
    // local reference because the call receives only the raw pointer, which must stay valid until
    // it returns.
    Ref<Array<Ref<ScriptObject>>> a = Array<Ref<ScriptObject>>::From(args);
    ic(view, name.Get(), mode, target, a.Get());
}
} // namespace

NetworkViewID NetworkView::get_viewID() const
{
    static InternalCall<void(const ScriptObject*, NetworkViewID*)> ic{VIEW_CALL("INTERNAL_CALL_Internal_GetViewID(OrvanEngine.NetworkView,OrvanEngine.NetworkViewID&)")};
    NetworkViewID id;
    ic(this, &id);
    return id;
}

void NetworkView::RPC(const Ref<String>& name, RPCMode mode, std::initializer_list<Ref<ScriptObject>> args)
{
    // There is no single receiver here, so the target is -1.
    SendViewRPC(this, name, int32_t(mode), -1, args);
}

void NetworkView::RPC(const Ref<String>& name, NetworkPlayer target, std::initializer_list<Ref<ScriptObject>> args)
{
    // The receiver is given by its index: a player with index 2 is sent as mode 3, target 2.
    SendViewRPC(this, name, 3, target.index, args);
}

bool Network::get_isServer()
{
    static InternalCall<bool()> ic{NETWORK_CALL("get_isServer()")};
    return ic();
}

bool Network::get_isClient()
{
    static InternalCall<bool()> ic{NETWORK_CALL("get_isClient()")};
    return ic();
}

int32_t Network::get_connections()
{
    static InternalCall<int32_t()> ic{NETWORK_CALL("get_connections()")};
    return ic();
}

ConnectionTesterStatus Network::TestConnection(bool forceTest)
{
    static InternalCall<int32_t(bool)> ic{NETWORK_CALL("TestConnection(System.Boolean)")};
    // The engine answers a plain integer that is cast without translation, so the enumerators'
    // numbers must match the engine's.
    return ConnectionTesterStatus(ic(forceTest));
}

ConnectionTesterStatus Network::TestConnectionNAT(bool forceTest)
{
    static InternalCall<int32_t(bool)> ic{NETWORK_CALL("TestConnectionNAT(System.Boolean)")};
    return ConnectionTesterStatus(ic(forceTest));
}

// This and the settings after it keep no copy in C++: a setter hands its value to the engine and a
// getter asks for it again, so a read shows what the engine holds now.
Ref<String> Network::get_connectionTesterIP()
{
    static InternalCall<Ref<String>()> ic{NETWORK_CALL("get_connectionTesterIP()")};
    return ic();
}

void Network::set_connectionTesterIP(const Ref<String>& address)
{
    static InternalCall<void(const String*)> ic{NETWORK_CALL("set_connectionTesterIP(System.String)")};
    ic(address.Get());
}

int32_t Network::get_connectionTesterPort()
{
    static InternalCall<int32_t()> ic{NETWORK_CALL("get_connectionTesterPort()")};
    return ic();
}

void Network::set_connectionTesterPort(int32_t port)
{
    static InternalCall<void(int32_t)> ic{NETWORK_CALL("set_connectionTesterPort(System.Int32)")};
    ic(port);
}

bool Network::get_useNat()
{
    static InternalCall<bool()> ic{NETWORK_CALL("get_useNat()")};
    return ic();
}

void Network::set_useNat(bool use)
{
    static InternalCall<void(bool)> ic{NETWORK_CALL("set_useNat(System.Boolean)")};
    ic(use);
}

Ref<String> Network::get_natFacilitatorIP()
{
    static InternalCall<Ref<String>()> ic{NETWORK_CALL("get_natFacilitatorIP()")};
    return ic();
}

void Network::set_natFacilitatorIP(const Ref<String>& address)
{
    static InternalCall<void(const String*)> ic{NETWORK_CALL("set_natFacilitatorIP(System.String)")};
    ic(address.Get());
}

int32_t Network::get_natFacilitatorPort()
{
    static InternalCall<int32_t()> ic{NETWORK_CALL("get_natFacilitatorPort()")};
    return ic();
}

void Network::set_natFacilitatorPort(int32_t port)
{
    static InternalCall<void(int32_t)> ic{NETWORK_CALL("set_natFacilitatorPort(System.Int32)")};
    ic(port);
}

bool Network::get_useProxy()
{
    static InternalCall<bool()> ic{NETWORK_CALL("get_useProxy()")};
    return ic();
}

void Network::set_useProxy(bool use)
{
    static InternalCall<void(bool)> ic{NETWORK_CALL("set_useProxy(System.Boolean)")};
    ic(use);
}

Ref<String> Network::get_proxyIP()
{
    static InternalCall<Ref<String>()> ic{NETWORK_CALL("get_proxyIP()")};
    return ic();
}

void Network::set_proxyIP(const Ref<String>& address)
{
    static InternalCall<void(const String*)> ic{NETWORK_CALL("set_proxyIP(System.String)")};
    ic(address.Get());
}

int32_t Network::get_proxyPort()
{
    static InternalCall<int32_t()> ic{NETWORK_CALL("get_proxyPort()")};
    return ic();
}

void Network::set_proxyPort(int32_t port)
{
    static InternalCall<void(int32_t)> ic{NETWORK_CALL("set_proxyPort(System.Int32)")};
    ic(port);
}

// Hands the password straight to the engine; no copy is kept on this side.
void Network::set_proxyPassword(const Ref<String>& password)
{
    static InternalCall<void(const String*)> ic{NETWORK_CALL("set_proxyPassword(System.String)")};
    ic(password.Get());
}

bool Network::Destroy(NetworkViewID viewID)
{
    static InternalCall<bool(NetworkViewID*)> ic{NETWORK_CALL("INTERNAL_CALL_Destroy(OrvanEngine.NetworkViewID&)")};
    // The parameter is already a copy, so its address can be passed without touching the caller's
    // id.
    return ic(&viewID);
}

Ref<Object> Network::Instantiate(const Ref<Object>& prefab, const Vector3& position, const Quaternion& rotation, int32_t group)
{
    static InternalCall<Ref<ScriptObject>(const ScriptObject*, const Vector3*, const Quaternion*, int32_t)> ic{
        NETWORK_CALL("INTERNAL_CALL_Instantiate(OrvanEngine.Object,OrvanEngine.Vector3&,OrvanEngine.Quaternion&,System.Int32)")};
    // Position and rotation go by address as the signature demands; the local copies keep the
    // caller's objects out of the engine's reach and live until the call is over.
    Vector3 p = position;
    Quaternion r = rotation;
    // The engine returns an untyped script object, which is wrapped as Object, the same type as
    // the prefab. A caller that needs a more specific type must convert it.
    return detail::WrapperAs<Object>(ic(prefab.Get(), &p, &r, group));
}

// Same joining of literals as the macros above, for the master server's functions.
#define MASTER_CALL(name) "OrvanEngine.MasterServer::" name

Ref<String> MasterServer::get_ipAddress()
{
    static InternalCall<Ref<String>()> ic{MASTER_CALL("get_ipAddress()")};
    return ic();
}

void MasterServer::set_ipAddress(const Ref<String>& address)
{
    static InternalCall<void(const String*)> ic{MASTER_CALL("set_ipAddress(System.String)")};
    ic(address.Get());
}

int32_t MasterServer::get_port()
{
    static InternalCall<int32_t()> ic{MASTER_CALL("get_port()")};
    return ic();
}

void MasterServer::set_port(int32_t port)
{
    static InternalCall<void(int32_t)> ic{MASTER_CALL("set_port(System.Int32)")};
    ic(port);
}

int32_t MasterServer::get_updateRate()
{
    static InternalCall<int32_t()> ic{MASTER_CALL("get_updateRate()")};
    return ic();
}

void MasterServer::set_updateRate(int32_t seconds)
{
    static InternalCall<void(int32_t)> ic{MASTER_CALL("set_updateRate(System.Int32)")};
    ic(seconds);
}

bool MasterServer::get_dedicatedServer()
{
    static InternalCall<bool()> ic{MASTER_CALL("get_dedicatedServer()")};
    return ic();
}

void MasterServer::set_dedicatedServer(bool dedicated)
{
    static InternalCall<void(bool)> ic{MASTER_CALL("set_dedicatedServer(System.Boolean)")};
    ic(dedicated);
}

// The three strings have the same type, so swapped arguments still compile; the order is game
// type, game name, comment, both here and in the engine call.
void MasterServer::RegisterHost(const Ref<String>& gameType, const Ref<String>& gameName, const Ref<String>& comment)
{
    static InternalCall<void(const String*, const String*, const String*)> ic{MASTER_CALL("RegisterHost(System.String,System.String,System.String)")};
    ic(gameType.Get(), gameName.Get(), comment.Get());
}

void MasterServer::UnregisterHost()
{
    static InternalCall<void()> ic{MASTER_CALL("UnregisterHost()")};
    ic();
}

// Returns nothing itself. Hosts are obtained separately through PollHostList, so a caller cannot
// take the end of this call as a sign that the list is there.
void MasterServer::RequestHostList(const Ref<String>& gameType)
{
    static InternalCall<void(const String*)> ic{MASTER_CALL("RequestHostList(System.String)")};
    ic(gameType.Get());
}

// Hands on the engine's array as it is. Its elements are HostData objects, whose fields are
// described to the runtime in RegisterNetworkClasses.
Ref<Array<Ref<HostData>>> MasterServer::PollHostList()
{
    static InternalCall<Ref<Array<Ref<HostData>>>()> ic{MASTER_CALL("PollHostList()")};
    return ic();
}

void MasterServer::ClearHostList()
{
    static InternalCall<void()> ic{MASTER_CALL("ClearHostList()")};
    ic();
}

// Ties each C++ type to its script namespace and name, and each listed member to its field name.
// The names are spelled as in the signature strings above, such as OrvanEngine.NetworkViewID, so a
// rename has to cover both.
void RegisterNetworkClasses(ScriptImageBuilder& img)
{
    // The enums are registered as value types by name alone, without fields.
    img.ValueType<MasterServerEvent>("OrvanEngine", "MasterServerEvent");
    img.ValueType<NetworkConnectionError>("OrvanEngine", "NetworkConnectionError");
    img.ValueType<ConnectionTesterStatus>("OrvanEngine", "ConnectionTesterStatus");
    // Value types are the ones that can arrive boxed; UnboxAs compares a box's class with the
    // class of NetworkPlayer or NetworkViewID.
    img.ValueType<NetworkPlayer>("OrvanEngine", "NetworkPlayer").Field("index", &NetworkPlayer::index, kScriptFieldPrivate);
    img.ValueType<NetworkViewID>("OrvanEngine", "NetworkViewID")
        .Field("a", &NetworkViewID::a, kScriptFieldPrivate)
        .Field("b", &NetworkViewID::b, kScriptFieldPrivate)
        .Field("c", &NetworkViewID::c, kScriptFieldPrivate);
    // Holds a view id by value, of the type registered just above; get_networkView starts from
    // that field.
    img.ValueType<NetworkMessageInfo>("OrvanEngine", "NetworkMessageInfo")
        .Field("m_TimeStamp", &NetworkMessageInfo::m_TimeStamp, kScriptFieldPrivate)
        .Field("m_Sender", &NetworkMessageInfo::m_Sender, kScriptFieldPrivate)
        .Field("m_ViewID", &NetworkMessageInfo::m_ViewID, kScriptFieldPrivate);
    // Base names the parent class for the runtime; the field-only classes after it name none.
    img.Class<NetworkView>("OrvanEngine", "NetworkView").Base<Behaviour>();
    img.Class<BitStream>("OrvanEngine", "BitStream", kScriptClassSealed).Field("m_Ptr", &BitStream::m_Ptr, kScriptFieldPrivate);
    img.Class<RPC>("OrvanEngine", "RPC", kScriptClassSealed);
    // A field added to HostData is unknown to the runtime under its name until it is listed here
    // as well.
    img.Class<HostData>("OrvanEngine", "HostData", kScriptClassSealed)
        .Field("m_Nat", &HostData::m_Nat, kScriptFieldPrivate)
        .Field("m_GameType", &HostData::m_GameType, kScriptFieldPrivate)
        .Field("m_GameName", &HostData::m_GameName, kScriptFieldPrivate)
        .Field("m_ConnectedPlayers", &HostData::m_ConnectedPlayers, kScriptFieldPrivate)
        .Field("m_PlayerLimit", &HostData::m_PlayerLimit, kScriptFieldPrivate)
        .Field("m_IP", &HostData::m_IP, kScriptFieldPrivate)
        .Field("m_Port", &HostData::m_Port, kScriptFieldPrivate)
        .Field("m_PasswordProtected", &HostData::m_PasswordProtected, kScriptFieldPrivate)
        .Field("m_Comment", &HostData::m_Comment, kScriptFieldPrivate)
        .Field("m_GUID", &HostData::m_GUID, kScriptFieldPrivate);
}
} // namespace OrvanEngine
