/*
 * Handle sorts packets by id and by who sent them, using two tables: m_Servers holds the addresses
 * that asked for a relay, and m_Clients maps a client to the server it named. A server has to
 * register before a client can name it, and a client has to be in the map before its messages are
 * passed on. Messages to a server go through ToServer, which puts the client's address in front;
 * those to a client have that header removed. Refusals are counted in m_Refused.
 */
#include "Tools/masterserver-double/ProxyDouble.h"

#include "Runtime/Network/NetworkManager.h"

ProxyDouble::ProxyDouble() = default;

ProxyDouble::~ProxyDouble()
{
    if (m_Peer)
        m_Peer->Shutdown();
}

bool ProxyDouble::Start(uint16_t port)
{
    m_Peer = std::make_unique<netkit::Peer>(0x9B0C5E0000000001ull);
    if (!m_Peer->Startup(netkit::OpenLoopbackSocket(port), 64))
    {
        m_Peer.reset();
        return false;
    }
    return true;
}

netkit::SystemAddress ProxyDouble::GetAddress() const { return m_Peer ? m_Peer->GetBoundAddress() : netkit::SystemAddress(); }

void ProxyDouble::Update(double nowMs)
{
    if (!m_Peer)
        return;
    for (int i = 0; i < 1000; ++i)
    {
        std::unique_ptr<netkit::Packet> p = m_Peer->Receive(nowMs);
        if (!p)
            break;
        if (!p->data.empty())
            Handle(*p, nowMs);
    }
}

void ProxyDouble::ToServer(const netkit::SystemAddress& client, const netkit::SystemAddress& server, const uint8_t* data, size_t length,
                           double nowMs)
{
    netkit::BitStream s;
    // The header tells the server which client is speaking, since the messages of all its clients
    // reach it from the proxy's one address.
    NetworkManager::WriteRelayHeader(s, NetworkManager::kProxyFromClient, client);
    s.WriteBytes(data, length);
    m_Peer->Send(s, netkit::RELIABLE_ORDERED, 0, server, false, nowMs);
    ++m_ToServers;
}

void ProxyDouble::Handle(const netkit::Packet& packet, double nowMs)
{
    const uint8_t id = packet.data[0];
    const netkit::SystemAddress from = packet.address;
    netkit::BitStream in(packet.data.data(), packet.data.size());
    in.IgnoreBits(8);
    const auto client = m_Clients.find(from);
    if (id == NetworkManager::kProxyService)
    {
        uint64_t version = 0;
        // The version has to be present, but its value is not compared with anything.
        if (!in.ReadBitsMSB(version, 32))
        {
            ++m_Refused;
            return;
        }
        // Asking again leaves the set as it is and is answered again.
        m_Servers.insert(from);
        netkit::BitStream answer;
        answer.WriteUInt8(NetworkManager::kProxyService);
        answer.WriteBitsMSB(uint32_t(kVersion), 32);
        // A negative m_RelayPort means the proxy's own bound port; 0 is sent as 0.
        answer.WriteBitsMSB(uint16_t(m_RelayPort >= 0 ? m_RelayPort : GetAddress().port), 16);
        m_Peer->Send(answer, netkit::RELIABLE_ORDERED, 0, from, false, nowMs);
        return;
    }
    if (id == NetworkManager::kProxyClientConnect)
    {
        uint64_t one = 0, ip = 0, port = 0, version = 0;
        bool password = false, nat = false;
        if (!in.ReadBitsMSB(one, 32) || !in.ReadBitsMSB(ip, 32) || !in.ReadBitsMSB(port, 16) || !in.ReadBit(password))
        {
            ++m_Refused;
            return;
        }
        if (password)
        {
            uint64_t length = 0;
            // The length counts bytes and is checked against what is left: 40 unread bits allow at
            // most 5. The check also keeps the multiplication by 8 below from overflowing.
            if (!in.ReadBitsMSB(length, 64) || length > in.GetNumberOfUnreadBits() / 8)
            {
                ++m_Refused;
                return;
            }
            in.IgnoreBits(size_t(length) * 8);
        }
        netkit::SystemAddress server;
        // The address arrives with its bits inverted, so it is turned back before the lookup in
        // m_Servers.
        server.ip = ~uint32_t(ip);
        server.port = uint16_t(port);
        // The remaining fields are read first, then the server has to be registered and the client
        // not yet relayed.
        if (!in.ReadBit(nat) || !in.ReadBitsMSB(version, 32) || !m_Servers.count(server) || client != m_Clients.end())
        {
            // A client it cannot relay hears so at once instead of waiting for ever.
            ++m_Refused;
            // A client that is already relayed keeps its connection and its server when it asks a
            // second time; only a newcomer is cut off.
            if (client == m_Clients.end())
                m_Peer->CloseConnection(from, true, nowMs);
            return;
        }
        m_Clients[from] = server;
        // The server hears the client's init request, with this proxy's version in front of the client's.
        netkit::BitStream init;
        init.WriteUInt8(NetworkManager::kClientInitRequest);
        init.WriteInt32(kVersion);
        init.WriteInt32(int32_t(uint32_t(version)));
        ToServer(from, server, init.GetData(), init.GetNumberOfBytesUsed(), nowMs);
        return;
    }
    if (id == NetworkManager::kProxyToClient && m_Servers.count(from))
    {
        netkit::SystemAddress to;
        // A message of the header alone has nothing to pass on and is refused as well.
        if (!NetworkManager::ReadRelayHeader(packet.data.data(), packet.data.size(), to) || packet.data.size() <= NetworkManager::kRelayHeaderBytes)
        {
            ++m_Refused;
            return;
        }
        const auto target = m_Clients.find(to);
        // The client has to be mapped to this very server; one that belongs to another server is
        // refused.
        if (target == m_Clients.end() || !(target->second == from))
        {
            ++m_Refused;
            return;
        }
        netkit::BitStream s;
        // Only the bytes after the header are sent, so the client gets the server's message as if
        // it came directly.
        s.WriteBytes(packet.data.data() + NetworkManager::kRelayHeaderBytes, packet.data.size() - NetworkManager::kRelayHeaderBytes);
        m_Peer->Send(s, netkit::RELIABLE_ORDERED, 0, to, false, nowMs);
        ++m_ToClients;
        return;
    }
    if (client == m_Clients.end())
        return;   // a kit event of a system that named no server yet
    if (id == netkit::ID_DISCONNECTION_NOTIFICATION || id == netkit::ID_CONNECTION_LOST)
    {
        // The server gets the one-byte event id behind the client's address, which is how it
        // learns that this client left. It is sent before the erase, because the erase ends the
        // iterator that names the server.
        const uint8_t notice = id;
        ToServer(from, client->second, &notice, 1, nowMs);
        m_Clients.erase(client);
        return;
    }
    // A client's view state comes marked: the server hears it without the marker.
    if (id == NetworkManager::kProxyClientState)
        ToServer(from, client->second, packet.data.data() + 1, packet.data.size() - 1, nowMs);
    else if (id >= netkit::ID_USER_PACKET_ENUM || id == NetworkManager::kRemoteCall || id == netkit::ID_TIMESTAMP)
        ToServer(from, client->second, packet.data.data(), packet.data.size(), nowMs);
}
