#pragma once
// The networking kit's peer over UDP: connections with a password and a player
// limit, reliable, reliable-ordered and unreliable sends (acks, resends, splitting
// of large messages), disconnection notices, time-outs and pings. Received events
// and messages come out of Receive as packets whose first byte is the identifier.
//
// Time is the caller's: Update takes the clock in milliseconds, so a test drives it.
// The socket is an interface: a UDP socket on 127.0.0.1 or a lossy shim around one.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Platform/NetKit/BitStream.h"

namespace netkit
{
enum MessageID : uint8_t
{
    ID_CONNECTION_REQUEST_ACCEPTED = 14,
    ID_CONNECTION_ATTEMPT_FAILED = 15,
    ID_ALREADY_CONNECTED = 16,
    ID_NEW_INCOMING_CONNECTION = 17,
    ID_NO_FREE_INCOMING_CONNECTIONS = 18,
    ID_DISCONNECTION_NOTIFICATION = 19,
    ID_CONNECTION_LOST = 20,
    ID_INVALID_PASSWORD = 23,
    ID_MODIFIED_PACKET = 26,
    ID_TIMESTAMP = 27,
    ID_PONG = 28,
    ID_USER_PACKET_ENUM = 127,
};

enum PacketReliability : uint8_t
{
    UNRELIABLE = 0,
    RELIABLE = 2,
    RELIABLE_ORDERED = 3,
};

struct SystemAddress
{
    uint32_t ip = 0;     // host order
    uint16_t port = 0;
    bool operator==(const SystemAddress& o) const { return ip == o.ip && port == o.port; }
    bool operator<(const SystemAddress& o) const { return ip != o.ip ? ip < o.ip : port < o.port; }
    std::string ToString() const;
};

struct Packet
{
    std::vector<uint8_t> data;
    SystemAddress address;
    uint64_t guid = 0;
};

class DatagramSocket
{
public:
    virtual ~DatagramSocket() = default;
    virtual bool SendTo(const uint8_t* data, size_t length, const SystemAddress& to) = 0;
    // Non-blocking; false when nothing is waiting.
    virtual bool ReceiveFrom(std::vector<uint8_t>& data, SystemAddress& from) = 0;
    virtual SystemAddress GetBoundAddress() const = 0;
};

// A UDP socket on 127.0.0.1 (port 0: one the system picks).
std::unique_ptr<DatagramSocket> OpenLoopbackSocket(uint16_t port);

// Drops, duplicates and holds back (reorders) datagrams on the way out, from a seeded generator.
class LossySocket final : public DatagramSocket
{
public:
    LossySocket(std::unique_ptr<DatagramSocket> inner, uint32_t seed, double drop, double duplicate, double reorder);
    bool SendTo(const uint8_t* data, size_t length, const SystemAddress& to) override;
    bool ReceiveFrom(std::vector<uint8_t>& data, SystemAddress& from) override { return m_Inner->ReceiveFrom(data, from); }
    SystemAddress GetBoundAddress() const override { return m_Inner->GetBoundAddress(); }

private:
    std::unique_ptr<DatagramSocket> m_Inner;
    std::mt19937 m_Random;
    double m_Drop, m_Duplicate, m_Reorder;
    std::vector<std::pair<std::vector<uint8_t>, SystemAddress>> m_Held;
};

class Peer
{
public:
    static constexpr int kConnectAttempts = 12;
    static constexpr double kConnectIntervalMs = 500.0;
    static constexpr double kResendMs = 100.0;
    static constexpr double kTimeoutMs = 10000.0;
    static constexpr size_t kMaxDatagramPayload = 1200;
    // A split message holds at most this many parts and this many bytes; larger claims are dropped.
    static constexpr uint32_t kMaxSplitParts = 1024;
    static constexpr size_t kMaxMessageBytes = 1 << 20;

    explicit Peer(uint64_t guid);
    ~Peer();

    bool Startup(std::unique_ptr<DatagramSocket> socket, int maxIncomingConnections);
    void Shutdown();
    bool IsActive() const { return m_Socket != nullptr; }
    // The password never travels: a connecting peer answers the server's random challenge
    // with its HMAC-SHA-256 under the password.
    void SetIncomingPassword(const std::string& password) { m_Password = password; }
    bool HasIncomingPassword() const { return !m_Password.empty(); }
    // Starts a connection; 14 or 15 (or 18, 23) comes out of Receive.
    bool Connect(const SystemAddress& to, const std::string& password, double nowMs);
    void Send(const BitStream& data, PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& to, bool broadcast,
              double nowMs);
    void CloseConnection(const SystemAddress& to, bool sendNotification, double nowMs);
    void Ping(const SystemAddress& to, double nowMs);

    // Reads the socket, resends, times out; then the next event or message (null: none).
    void Update(double nowMs);
    std::unique_ptr<Packet> Receive(double nowMs);

    int GetConnectionCount() const;
    // Connections others asked for: the player limit counts only these (a server's own
    // connection to a master server takes no player's place).
    int GetIncomingConnectionCount() const;
    // A connection to `to` that finished its handshake.
    bool IsConnectedTo(const SystemAddress& to) const;
    uint64_t GetGuid() const { return m_Guid; }
    SystemAddress GetBoundAddress() const;
    // The last measured round trip to a connected system, -1 before a ping came back.
    int GetLastPing(const SystemAddress& to) const;

    // One datagram as the peer parses it (the fuzz target's entry): false for a malformed one.
    bool HandleDatagram(const uint8_t* data, size_t length, const SystemAddress& from, double nowMs);

private:
    struct Outgoing
    {
        std::vector<uint8_t> datagram;
        double lastSent = 0;
    };
    struct Split
    {
        uint32_t count = 0;
        uint32_t received = 0;
        std::vector<std::vector<uint8_t>> parts;
        size_t bytes = 0;
        PacketReliability reliability = RELIABLE;
        uint8_t channel = 0;
        uint32_t order = 0;
    };
    struct Connection
    {
        uint64_t guid = 0;
        bool connected = false;
        bool outgoing = false;         // this side asked
        int attempts = 0;
        double lastAttempt = 0;
        double lastHeard = 0;
        std::string password;
        uint32_t nextSequence = 0;
        std::map<uint32_t, Outgoing> unacked;
        std::map<uint32_t, bool> seen;   // reliable sequences delivered
        uint32_t nextOrderOut[32] = {};
        uint32_t nextOrderIn[32] = {};
        std::map<uint32_t, std::vector<uint8_t>> heldInOrder[32];
        uint16_t nextSplitId = 0;
        std::map<uint16_t, Split> splits;
        int lastPing = -1;
    };

    // A challenge sent to a system that asked to connect, answered by its proof.
    struct Challenge
    {
        uint8_t nonce[16] = {};
        double madeAt = 0;
    };
    static constexpr size_t kMaxOpenChallenges = 64;
    static constexpr double kChallengeLifeMs = 10000.0;
    void SendRaw(const BitStream& s, const SystemAddress& to);
    void SendChallenge(const SystemAddress& to, double nowMs);
    void SendConnectRequest(const SystemAddress& to, Connection& c, double nowMs);
    void SendMessage(Connection& c, const SystemAddress& to, const uint8_t* data, size_t length, PacketReliability reliability, uint8_t channel,
                     double nowMs);
    void Deliver(Connection& c, const SystemAddress& from, std::vector<uint8_t> payload, PacketReliability reliability, uint8_t channel,
                 uint32_t order);
    void Event(uint8_t id, const SystemAddress& from, uint64_t guid);

    uint64_t m_Guid;
    std::unique_ptr<DatagramSocket> m_Socket;
    int m_MaxIncoming = 0;
    std::string m_Password;
    std::map<SystemAddress, Connection> m_Connections;
    std::map<SystemAddress, Challenge> m_Challenges;
    std::deque<std::unique_ptr<Packet>> m_Received;
};
} // namespace netkit
