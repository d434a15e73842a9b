#pragma once
// The legacy multiplayer layer's manager, so far its connection life: one peer of
// the networking kit, started as a server or a client by the player's engine
// options (-netserver PORT, -netconnect ADDRESS:PORT; scripts start no peer), the
// handshake of the client's init request (131) and the server's init (129) that
// hands out the player index, and the connection events, logged by debug level
// (errors from 0, information from 1). Main thread only; the player loop calls
// NetworkUpdate once a frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/NetKit/Peer.h"

class NetworkManager
{
public:
    enum PeerType : int32_t
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2,
    };
    enum OwnMessage : uint8_t
    {
        kServerInit = 129,
        kClientInitRequest = 131,
    };

    static NetworkManager& Get();

    // False (logged) when the port cannot be bound.
    bool InitializeServer(uint16_t port, int maxConnections);
    // An IPv4 address in dotted form: host names are not looked up.
    bool Connect(const std::string& address, uint16_t port);
    void Disconnect();
    // Receives and dispatches the kit's packets; `nowMs` is the real time.
    void NetworkUpdate(double nowMs);

    int32_t GetPeerType() const { return m_PeerType; }
    int32_t GetPlayerID() const { return m_PlayerID; }
    int32_t GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }
    int GetConnectionCount() const { return m_Peer ? m_Peer->GetConnectionCount() : 0; }

    // A parsed "-netconnect" value: "127.0.0.1:5000"; false for anything else.
    static bool ParseAddressAndPort(const std::string& text, netkit::SystemAddress& out);

private:
    void Info(const std::string& text) const;
    void Error(const std::string& text) const;

    std::unique_ptr<netkit::Peer> m_Peer;
    int32_t m_PeerType = kDisconnected;
    int32_t m_PlayerID = -1;
    int32_t m_HighestPlayerID = 0;
    int32_t m_DebugLevel = 0;
    netkit::SystemAddress m_ServerAddress;
    struct Player
    {
        netkit::SystemAddress address;
        int32_t index = 0;
    };
    std::vector<Player> m_Players;
    double m_Now = 0.0;
};
