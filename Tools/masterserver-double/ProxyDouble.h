#pragma once
// A proxy server on 127.0.0.1 for the legacy network's relay: a server asks it for a
// relay port ([136, int 1], answered [136, version, port]); a client connects to it and
// names its server (132), which then hears the client through relayed messages (135,
// the client's address in front) and answers through it (134). A client may reach only
// servers that asked for a relay, and a server only the clients relayed to it.
// Time is the caller's.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Platform/NetKit/Peer.h"

class ProxyDouble
{
public:
    static constexpr int32_t kVersion = 2;

    ProxyDouble();
    ~ProxyDouble();
    bool Start(uint16_t port = 0);
    netkit::SystemAddress GetAddress() const;
    void Update(double nowMs);

    // The relay port the next servers are given (0: none available). Unset: the proxy's own port.
    void AnswerRelayPort(int port) { m_RelayPort = port; }
    const std::set<netkit::SystemAddress>& GetServers() const { return m_Servers; }
    // Each relayed client and the server it named.
    const std::map<netkit::SystemAddress, netkit::SystemAddress>& GetClients() const { return m_Clients; }
    // Messages passed on: client to server, server to client.
    size_t GetRelayedToServers() const { return m_ToServers; }
    size_t GetRelayedToClients() const { return m_ToClients; }
    // Requests it could not take (a damaged one, an unknown server or client).
    size_t GetRefused() const { return m_Refused; }

private:
    void Handle(const netkit::Packet& packet, double nowMs);
    void ToServer(const netkit::SystemAddress& client, const netkit::SystemAddress& server, const uint8_t* data, size_t length, double nowMs);

    std::unique_ptr<netkit::Peer> m_Peer;
    int m_RelayPort = -1;
    std::set<netkit::SystemAddress> m_Servers;
    std::map<netkit::SystemAddress, netkit::SystemAddress> m_Clients;
    size_t m_ToServers = 0;
    size_t m_ToClients = 0;
    size_t m_Refused = 0;
};
