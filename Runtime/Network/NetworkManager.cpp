#include "Runtime/Network/NetworkManager.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <random>

#include "Runtime/Core/Log/Log.h"

NetworkManager& NetworkManager::Get()
{
    static NetworkManager manager;
    return manager;
}

void NetworkManager::Info(const std::string& text) const
{
    if (m_DebugLevel >= 1)
        LogString(text.c_str());
}

void NetworkManager::Error(const std::string& text) const { ErrorString(text.c_str()); }

bool NetworkManager::ParseAddressAndPort(const std::string& text, netkit::SystemAddress& out)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    in_addr a{};
    if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &a) != 1)
        return false;
    const std::string port = text.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long p = std::strtol(port.c_str(), nullptr, 10);
    if (p < 1 || p > 65535)
        return false;
    out.ip = ntohl(a.s_addr);
    out.port = uint16_t(p);
    return true;
}

namespace
{
uint64_t NewPeerGuid()
{
    std::random_device device;
    return (uint64_t(device()) << 32) | device();
}
} // namespace

bool NetworkManager::InitializeServer(uint16_t port, int maxConnections)
{
    Disconnect();
    std::unique_ptr<netkit::DatagramSocket> socket = netkit::OpenLoopbackSocket(port);
    m_Peer = std::make_unique<netkit::Peer>(NewPeerGuid());
    if (!m_Peer->Startup(std::move(socket), maxConnections))
    {
        m_Peer.reset();
        Error("Failed to initialize network interface. Is the listen port already in use?");
        return false;
    }
    m_PeerType = kServer;
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    Info("Server started on port " + std::to_string(m_Peer->GetBoundAddress().port));
    return true;
}

bool NetworkManager::Connect(const std::string& address, uint16_t port)
{
    netkit::SystemAddress to;
    if (!ParseAddressAndPort(address + ":" + std::to_string(port), to))
    {
        Error("Failed to connect: \"" + address + "\" is not an IPv4 address");
        return false;
    }
    Disconnect();
    m_Peer = std::make_unique<netkit::Peer>(NewPeerGuid());
    if (!m_Peer->Startup(netkit::OpenLoopbackSocket(0), 0) || !m_Peer->Connect(to, "", m_Now))
    {
        m_Peer.reset();
        Error("Failed to initialize network interface");
        return false;
    }
    m_ServerAddress = to;
    m_PeerType = kClient;
    Info("Connecting to " + to.ToString());
    return true;
}

void NetworkManager::Disconnect()
{
    if (m_Peer)
    {
        for (const Player& p : m_Players)
            m_Peer->CloseConnection(p.address, true, m_Now);
        if (m_PeerType == kClient)
            m_Peer->CloseConnection(m_ServerAddress, true, m_Now);
        m_Peer->Shutdown();
        m_Peer.reset();
    }
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_PlayerID = -1;
}

void NetworkManager::NetworkUpdate(double nowMs)
{
    m_Now = nowMs;
    if (!m_Peer)
        return;
    for (int i = 0; i < 1000; ++i)
    {
        std::unique_ptr<netkit::Packet> packet = m_Peer->Receive(nowMs);
        if (!packet || packet->data.empty())
            break;
        const netkit::SystemAddress from = packet->address;
        netkit::BitStream in(packet->data.data(), packet->data.size());
        uint8_t id = 0;
        in.ReadUInt8(id);
        switch (id)
        {
            case netkit::ID_NEW_INCOMING_CONNECTION:
                if (m_PeerType != kServer)
                {
                    m_Peer->CloseConnection(from, true, nowMs);
                    Error("New incoming connection but not a server.");
                    break;
                }
                Info("New connection established (" + from.ToString() + ")");
                break;
            case netkit::ID_CONNECTION_REQUEST_ACCEPTED:
            {
                netkit::BitStream request;
                request.WriteUInt8(kClientInitRequest);
                m_Peer->Send(request, netkit::RELIABLE_ORDERED, 0, from, false, nowMs);
                Info("Connected to " + from.ToString() + "; asking to join");
                break;
            }
            case kClientInitRequest:
            {
                if (m_PeerType != kServer)
                    break;
                Player p;
                p.address = from;
                p.index = ++m_HighestPlayerID;
                m_Players.push_back(p);
                netkit::BitStream answer;
                answer.WriteUInt8(kServerInit);
                answer.WriteInt32(p.index);
                m_Peer->Send(answer, netkit::RELIABLE_ORDERED, 0, from, false, nowMs);
                Info("Player " + std::to_string(p.index) + " connected from " + from.ToString());
                break;
            }
            case kServerInit:
            {
                int32_t index = -1;
                // A server init without its player index is dropped.
                if (m_PeerType != kClient || !in.ReadInt32(index) || index <= 0)
                    break;
                m_PlayerID = index;
                Info("Connected to server " + from.ToString() + " as player " + std::to_string(index));
                break;
            }
            case netkit::ID_CONNECTION_ATTEMPT_FAILED:
                Error("The connection request to " + from.ToString() + " failed. Are you sure the server can be connected to?");
                m_PeerType = kDisconnected;
                break;
            case netkit::ID_NO_FREE_INCOMING_CONNECTIONS:
                Error("The system we attempted to connect to is not accepting new connections.");
                m_PeerType = kDisconnected;
                break;
            case netkit::ID_INVALID_PASSWORD:
                Error("The remote system is using a password and has refused our connection because we did not set the correct password.");
                m_PeerType = kDisconnected;
                break;
            case netkit::ID_DISCONNECTION_NOTIFICATION:
            case netkit::ID_CONNECTION_LOST:
            {
                const bool lost = id == netkit::ID_CONNECTION_LOST;
                if (m_PeerType == kServer)
                {
                    for (auto it = m_Players.begin(); it != m_Players.end(); ++it)
                        if (it->address == from)
                        {
                            Info("Player " + std::to_string(it->index) + (lost ? " lost its connection" : " disconnected"));
                            m_Players.erase(it);
                            break;
                        }
                }
                else
                {
                    Info(lost ? "The connection to the server was lost" : "The server closed the connection");
                    m_PeerType = kDisconnected;
                    m_PlayerID = -1;
                }
                break;
            }
            default:
                break;
        }
    }
}
