#include "Runtime/Network/NetworkManager.h"

#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Testing/LogCapture.h"

TEST(NetworkManagers, AClientJoinsAServerAndGetsItsPlayerIndex)
{
    LogCapture log;
    NetworkManager server, client;
    server.SetDebugLevel(1);
    client.SetDebugLevel(1);
    ASSERT_TRUE(server.InitializeServer(0, 4));
    const std::string address = "127.0.0.1";
    // The port the server's socket took: the one its start message names.
    uint16_t port = 0;
    for (const std::string& m : log.Messages())
        if (m.rfind("Server started on port ", 0) == 0)
            port = uint16_t(std::stoi(m.substr(23)));
    ASSERT_NE(port, 0);
    ASSERT_TRUE(client.Connect(address, port));
    double now = 0.0;
    for (int i = 0; i < 3000 && client.GetPlayerID() != 1; ++i)
    {
        now += 10.0;
        server.NetworkUpdate(now);
        client.NetworkUpdate(now);
        std::this_thread::yield();
    }
    EXPECT_EQ(client.GetPlayerID(), 1);
    EXPECT_EQ(client.GetPeerType(), NetworkManager::kClient);
    EXPECT_EQ(server.GetConnectionCount(), 1);
    client.Disconnect();
    for (int i = 0; i < 3000 && server.GetConnectionCount() != 0; ++i)
    {
        now += 10.0;
        server.NetworkUpdate(now);
        std::this_thread::yield();
    }
    EXPECT_EQ(server.GetConnectionCount(), 0);
    bool left = false;
    for (const std::string& m : log.Messages())
        left = left || m == "Player 1 disconnected";
    EXPECT_TRUE(left);
}

TEST(NetworkManagers, ConnectAddressesAreIPv4AndAPort)
{
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1:5000", true}, {"127.0.0.1:65535", true}, {"127.0.0.1:0", false},  {"127.0.0.1:65536", false},
        {"127.0.0.1", false},     {"localhost:5000", false}, {"127.0.0.1:50a", false}, {":5000", false},
    };
    for (const auto& k : cases)
    {
        netkit::SystemAddress a;
        EXPECT_EQ(NetworkManager::ParseAddressAndPort(k.first, a), k.second) << k.first;
    }
    netkit::SystemAddress a;
    ASSERT_TRUE(NetworkManager::ParseAddressAndPort("127.0.0.1:5000", a));
    EXPECT_EQ(a.ip, 0x7F000001u);
    EXPECT_EQ(a.port, 5000);
    LogCapture log;
    NetworkManager m;
    EXPECT_FALSE(m.Connect("example.org", 5000));
    EXPECT_EQ(m.GetPeerType(), NetworkManager::kDisconnected);
}
