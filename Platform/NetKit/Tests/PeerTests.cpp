#include "Platform/NetKit/Peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using netkit::BitStream;
using netkit::Packet;
using netkit::Peer;
using netkit::SystemAddress;

namespace
{
// Peers on 127.0.0.1 driven by one made-up clock: each pump moves it 10 ms.
struct PeerWorld
{
    double now = 0.0;
    std::vector<Peer*> peers;
    std::map<Peer*, std::vector<Packet>> heard;

    void Pump(int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            now += 10.0;
            for (Peer* p : peers)
                while (std::unique_ptr<Packet> packet = p->Receive(now))
                    heard[p].push_back(*packet);
            std::this_thread::yield();
        }
    }
    // Pumps (at most `limit` times) until the peer heard the identifier.
    bool PumpUntil(Peer* p, uint8_t id, int limit = 3000)
    {
        for (int i = 0; i < limit; ++i)
        {
            for (const Packet& k : heard[p])
                if (!k.data.empty() && k.data[0] == id)
                    return true;
            Pump();
        }
        return false;
    }
    int Count(Peer* p, uint8_t id)
    {
        int n = 0;
        for (const Packet& k : heard[p])
            n += !k.data.empty() && k.data[0] == id;
        return n;
    }
};

std::unique_ptr<netkit::DatagramSocket> Lossy(uint32_t seed)
{
    return std::make_unique<netkit::LossySocket>(netkit::OpenLoopbackSocket(0), seed, 0.2, 0.1, 0.2);
}

// A loopback socket that keeps a copy of every datagram it sends.
class RecordingSocket final : public netkit::DatagramSocket
{
public:
    explicit RecordingSocket(std::vector<std::vector<uint8_t>>& sent) : m_Inner(netkit::OpenLoopbackSocket(0)), m_Sent(sent) {}
    bool SendTo(const uint8_t* data, size_t length, const SystemAddress& to) override
    {
        m_Sent.emplace_back(data, data + length);
        return m_Inner->SendTo(data, length, to);
    }
    bool ReceiveFrom(std::vector<uint8_t>& data, SystemAddress& from) override { return m_Inner->ReceiveFrom(data, from); }
    SystemAddress GetBoundAddress() const override { return m_Inner->GetBoundAddress(); }

private:
    std::unique_ptr<netkit::DatagramSocket> m_Inner;
    std::vector<std::vector<uint8_t>>& m_Sent;
};
} // namespace

// The password is proved against the server's random challenge and never sent; a proof
// heard again (a replay) or made for another challenge lets no one in.
TEST(NetKitPeers, APasswordIsProvedWithoutEverTravelling)
{
    PeerWorld w;
    std::vector<std::vector<uint8_t>> sent;
    Peer server(0x1111), client(0x2222), replayer(0x3333);
    ASSERT_TRUE(server.Startup(netkit::OpenLoopbackSocket(0), 4));
    server.SetIncomingPassword("open sesame");
    ASSERT_TRUE(client.Startup(std::make_unique<RecordingSocket>(sent), 0));
    ASSERT_TRUE(replayer.Startup(netkit::OpenLoopbackSocket(0), 0));
    w.peers = {&server, &client, &replayer};
    const SystemAddress at = server.GetBoundAddress();
    ASSERT_TRUE(client.Connect(at, "open sesame", w.now));
    ASSERT_TRUE(w.PumpUntil(&client, netkit::ID_CONNECTION_REQUEST_ACCEPTED));
    const std::string secret = "open sesame";
    std::vector<uint8_t> proof;
    for (const std::vector<uint8_t>& d : sent)
    {
        EXPECT_EQ(std::search(d.begin(), d.end(), secret.begin(), secret.end()), d.end()) << "the password went out";
        if (!d.empty() && d[0] == 1)
        {
            EXPECT_EQ(d.size(), 9u) << "a connect request is its kind and the GUID alone";
        }
        if (!d.empty() && d[0] == 10)
            proof = d;
    }
    ASSERT_FALSE(proof.empty()) << "no proof was sent";

    // The same proof from another system, and again from the client's own address once used: nobody joins.
    EXPECT_TRUE(server.HandleDatagram(proof.data(), proof.size(), replayer.GetBoundAddress(), w.now));
    EXPECT_TRUE(server.HandleDatagram(proof.data(), proof.size(), client.GetBoundAddress(), w.now));
    w.Pump(5);
    EXPECT_EQ(server.GetConnectionCount(), 1);
    EXPECT_EQ(w.Count(&server, netkit::ID_NEW_INCOMING_CONNECTION), 1);
}

TEST(NetKitPeers, ConnectionsAreAcceptedOrRefusedByPasswordAndLimit)
{
    PeerWorld w;
    Peer server(0x1111), first(0x2222), second(0x3333), wrong(0x4444), nobody(0x5555);
    ASSERT_TRUE(server.Startup(netkit::OpenLoopbackSocket(0), 1));
    server.SetIncomingPassword("pw");
    for (Peer* p : {&first, &second, &wrong, &nobody})
        ASSERT_TRUE(p->Startup(netkit::OpenLoopbackSocket(0), 0));
    w.peers = {&server, &first, &second, &wrong, &nobody};
    const SystemAddress at = server.GetBoundAddress();

    ASSERT_TRUE(first.Connect(at, "pw", w.now));
    ASSERT_TRUE(w.PumpUntil(&first, netkit::ID_CONNECTION_REQUEST_ACCEPTED));
    ASSERT_TRUE(w.PumpUntil(&server, netkit::ID_NEW_INCOMING_CONNECTION));
    EXPECT_EQ(w.heard[&server][0].guid, 0x2222u);
    EXPECT_EQ(w.heard[&first][0].guid, 0x1111u);
    EXPECT_EQ(server.GetConnectionCount(), 1);

    second.Connect(at, "pw", w.now);
    EXPECT_TRUE(w.PumpUntil(&second, netkit::ID_NO_FREE_INCOMING_CONNECTIONS));
    wrong.Connect(at, "guess", w.now);
    EXPECT_TRUE(w.PumpUntil(&wrong, netkit::ID_INVALID_PASSWORD));

    // Nobody listens on a closed socket's port: twelve attempts, then the failure.
    SystemAddress closed;
    {
        std::unique_ptr<netkit::DatagramSocket> gone = netkit::OpenLoopbackSocket(0);
        closed = gone->GetBoundAddress();
    }
    nobody.Connect(closed, "", w.now);
    EXPECT_TRUE(w.PumpUntil(&nobody, netkit::ID_CONNECTION_ATTEMPT_FAILED));
    EXPECT_EQ(w.Count(&nobody, netkit::ID_CONNECTION_ATTEMPT_FAILED), 1);

    // A connected peer asking again hears that it already is.
    first.Connect(at, "pw", w.now);
    EXPECT_TRUE(w.PumpUntil(&first, netkit::ID_ALREADY_CONNECTED));
}

// The limit counts the connections others asked for: a server's own connection out (to a
// master server) leaves its one player's place free.
TEST(NetKitPeers, AConnectionOutTakesNoIncomingPlace)
{
    PeerWorld w;
    Peer server(0x1111), service(0x2222), player(0x3333);
    ASSERT_TRUE(server.Startup(netkit::OpenLoopbackSocket(0), 1));
    ASSERT_TRUE(service.Startup(netkit::OpenLoopbackSocket(0), 1));
    ASSERT_TRUE(player.Startup(netkit::OpenLoopbackSocket(0), 0));
    w.peers = {&server, &service, &player};
    ASSERT_TRUE(server.Connect(service.GetBoundAddress(), "", w.now));
    ASSERT_TRUE(w.PumpUntil(&server, netkit::ID_CONNECTION_REQUEST_ACCEPTED));
    EXPECT_EQ(server.GetIncomingConnectionCount(), 0);
    ASSERT_TRUE(player.Connect(server.GetBoundAddress(), "", w.now));
    EXPECT_TRUE(w.PumpUntil(&player, netkit::ID_CONNECTION_REQUEST_ACCEPTED));
    EXPECT_EQ(w.Count(&player, netkit::ID_NO_FREE_INCOMING_CONNECTIONS), 0);
    EXPECT_EQ(server.GetIncomingConnectionCount(), 1);
    EXPECT_EQ(server.GetConnectionCount(), 2);
}

TEST(NetKitPeers, ReliableOrderedSendsArriveOnceAndInOrderOverALossyLink)
{
    PeerWorld w;
    Peer server(1), client(2);
    ASSERT_TRUE(server.Startup(Lossy(7), 4));
    ASSERT_TRUE(client.Startup(Lossy(11), 0));
    w.peers = {&server, &client};
    client.Connect(server.GetBoundAddress(), "", w.now);
    ASSERT_TRUE(w.PumpUntil(&client, netkit::ID_CONNECTION_REQUEST_ACCEPTED));
    ASSERT_TRUE(w.PumpUntil(&server, netkit::ID_NEW_INCOMING_CONNECTION));

    constexpr int kMessages = 200;
    for (int i = 0; i < kMessages; ++i)
    {
        BitStream s;
        s.WriteUInt8(netkit::ID_USER_PACKET_ENUM);
        s.WriteInt32(i);
        if (i == 100)
            s.WriteBytes(std::string(5000, 'z').data(), 5000);   // split into parts
        client.Send(s, netkit::RELIABLE_ORDERED, 0, server.GetBoundAddress(), false, w.now);
        w.Pump();
    }
    std::vector<int32_t> got;
    for (int i = 0; i < 3000 && got.size() < size_t(kMessages); ++i)
    {
        w.Pump();
        got.clear();
        for (const Packet& p : w.heard[&server])
            if (p.data[0] == netkit::ID_USER_PACKET_ENUM)
            {
                BitStream s(p.data.data(), p.data.size());
                s.IgnoreBits(8);
                int32_t v = -1;
                s.ReadInt32(v);
                got.push_back(v);
                if (v == 100)
                {
                    EXPECT_EQ(p.data.size(), 5005u);
                }
            }
    }
    ASSERT_EQ(got.size(), size_t(kMessages));
    for (int i = 0; i < kMessages; ++i)
        EXPECT_EQ(got[size_t(i)], i);
}

TEST(NetKitPeers, DisconnectsTimeOutsAndPings)
{
    PeerWorld w;
    Peer server(1), a(2), b(3);
    ASSERT_TRUE(server.Startup(netkit::OpenLoopbackSocket(0), 4));
    ASSERT_TRUE(a.Startup(netkit::OpenLoopbackSocket(0), 0));
    ASSERT_TRUE(b.Startup(netkit::OpenLoopbackSocket(0), 0));
    w.peers = {&server, &a, &b};
    a.Connect(server.GetBoundAddress(), "", w.now);
    b.Connect(server.GetBoundAddress(), "", w.now);
    ASSERT_TRUE(w.PumpUntil(&a, netkit::ID_CONNECTION_REQUEST_ACCEPTED));
    ASSERT_TRUE(w.PumpUntil(&b, netkit::ID_CONNECTION_REQUEST_ACCEPTED));

    a.Ping(server.GetBoundAddress(), w.now);
    ASSERT_TRUE(w.PumpUntil(&a, netkit::ID_PONG));
    EXPECT_GE(a.GetLastPing(server.GetBoundAddress()), 0);

    a.CloseConnection(server.GetBoundAddress(), true, w.now);
    EXPECT_TRUE(w.PumpUntil(&server, netkit::ID_DISCONNECTION_NOTIFICATION));
    // b goes silent: the server hears nothing for ten seconds and drops it.
    w.peers = {&server};
    EXPECT_TRUE(w.PumpUntil(&server, netkit::ID_CONNECTION_LOST, 1200));
    EXPECT_EQ(server.GetConnectionCount(), 0);
}

TEST(NetKitPeers, MalformedDatagramsAreDropped)
{
    Peer p(9);
    const SystemAddress from{0x7F000001, 4000};
    struct Case
    {
        std::vector<uint8_t> bytes;
    } cases[] = {
        {{}},
        {{99}},
        {{1, 0, 0}},                                                            // a connect request cut short
        {{3, 42}},                                                              // a refusal with an unknown reason
        {{4, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},            // no parts
        {{4, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0, 1, 'a'}},  // more parts than allowed
        {{4, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x04, 0xFF}},      // a length beyond a datagram
        {{4, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 9, 'a'}},       // a length past the bytes
        {{4, 9, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},            // no such reliability
        {{4, 2, 40, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},           // no such channel
    };
    for (const Case& k : cases)
        EXPECT_FALSE(p.HandleDatagram(k.bytes.data(), k.bytes.size(), from, 0.0)) << k.bytes.size();
    // The same layout well formed is taken (from nobody connected, so it delivers nothing).
    const uint8_t good[] = {4, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 'a'};
    EXPECT_TRUE(p.HandleDatagram(good, sizeof good, from, 0.0));
    EXPECT_EQ(p.Receive(0.0), nullptr);
    // A pong's stamp is the sender's: one far from the clock must not overflow the round trip.
    for (const uint64_t stamp : {uint64_t(0), uint64_t(1) << 63, ~uint64_t(0)})
    {
        BitStream pong;
        pong.WriteUInt8(8);
        pong.WriteUInt8(0);
        pong.WriteUInt64(stamp);
        EXPECT_TRUE(p.HandleDatagram(pong.GetData(), pong.GetNumberOfBytesUsed(), from, 1e300)) << stamp;
    }
}
