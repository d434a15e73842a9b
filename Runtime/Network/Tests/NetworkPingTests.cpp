/*
 * Checks how the local address is chosen, how an echo request is laid out and how a ping ends.
 * Hand-made interface lists go through CollectInterfaceAddresses, and its result goes on to
 * PickLocalIP, so the machine's own interfaces hardly matter. The ping tests call the worker
 * directly and read the PingTime afterwards.
 */
#include "Runtime/Network/NetworkPing.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "Runtime/Testing/LogCapture.h"

namespace
{
// The entry is made to point at the name and address beside it, so a copy of this struct would
// still point into the one it was copied from.
struct FakeInterface
{
    ifaddrs entry{};
    sockaddr_in address{};
    char name[8] = "if";
};

// A system list of the given addresses ("down:" in front marks an interface that is not up).
std::vector<FakeInterface> FakeInterfaces(const std::vector<std::string>& addresses)
{
    // Sized once, before any pointer is taken: a later reallocation would leave ifa_name, ifa_addr
    // and ifa_next pointing at freed memory.
    std::vector<FakeInterface> list(addresses.size());
    for (size_t i = 0; i < addresses.size(); ++i)
    {
        std::string text = addresses[i];
        const bool down = text.rfind("down:", 0) == 0;
        if (down)
            text = text.substr(5);
        list[i].address.sin_family = AF_INET;
        inet_pton(AF_INET, text.c_str(), &list[i].address.sin_addr);
        list[i].entry.ifa_name = list[i].name;
        list[i].entry.ifa_flags = down ? 0 : IFF_UP;
        list[i].entry.ifa_addr = reinterpret_cast<sockaddr*>(&list[i].address);
        list[i].entry.ifa_next = i + 1 < addresses.size() ? &list[i + 1].entry : nullptr;
    }
    return list;
}
} // namespace

TEST(LocalAddresses, TheRouteThenTheInterfacesThenNothing)
{
    std::vector<std::string> many = {"127.0.0.1", "down:10.0.0.9"};
    for (int i = 1; i <= 12; ++i)
        many.push_back("10.1.0." + std::to_string(i));
    std::vector<FakeInterface> list = FakeInterfaces(many);
    const std::vector<std::string> found = CollectInterfaceAddresses(&list[0].entry);
    // Fourteen entries go in. Loopback and the one that is down are left out, and of the other
    // twelve the first ten are kept, in list order.
    ASSERT_EQ(found.size(), 10u);
    EXPECT_EQ(found.front(), "10.1.0.1");
    EXPECT_EQ(found.back(), "10.1.0.10");

    std::vector<FakeInterface> loopbackOnly = FakeInterfaces({"127.0.0.1"});
    // No route to the discovery address and only loopback up.
    EXPECT_EQ(PickLocalIP(nullptr, CollectInterfaceAddresses(&loopbackOnly[0].entry)), "0.0.0.0");
    EXPECT_EQ(PickLocalIP(nullptr, found), "10.1.0.1");
    const std::string route = "10.2.0.1";
    EXPECT_EQ(PickLocalIP(&route, found), "10.2.0.1");

    // Pointed at loopback, the route's own address is loopback's.
    const std::string saved = GetLocalIPDiscoveryAddress();
    // The discovery address is shared by the whole process, so the saved one is put back below.
    SetLocalIPDiscoveryAddress("127.0.0.1");
    EXPECT_EQ(GetLocalIP(), "127.0.0.1");
    SetLocalIPDiscoveryAddress(saved);
}

TEST(Pings, EchoRequestsCarryTheirTypeAndChecksum)
{
    const std::vector<uint8_t> v4 = BuildEchoRequest(false);
    ASSERT_EQ(v4.size(), 64u);
    EXPECT_EQ(v4[0], 8);
    EXPECT_EQ(v4[8], 'X');
    EXPECT_EQ(v4[62], 'X');
    EXPECT_EQ(v4[63], 0);
    // A packet with its checksum in place sums to zero.
    EXPECT_EQ(InternetChecksum(v4.data(), v4.size()), 0);
    const std::vector<uint8_t> v6 = BuildEchoRequest(true);
    EXPECT_EQ(v6[0], 128);
    // An ICMPv6 checksum also covers the IP addresses, which are not known here; the field stays
    // zero for the system to fill in.
    EXPECT_EQ(v6[2], 0);
    EXPECT_EQ(v6[3], 0);
}

TEST(Pings, LoopbackAnswersAndBadAddressesAreRefused)
{
    {
        LogCapture log;
        PingTime* mapped = new PingTime("::ffff:127.0.0.1");
        // The test's own reference keeps the object alive past the worker, because its result is
        // read afterwards.
        mapped->Retain();
        RunPingWorker(mapped);
        EXPECT_EQ(mapped->GetTime(), -1);
        EXPECT_FALSE(mapped->IsDone());
        mapped->Release();
        PingTime* empty = new PingTime("");
        empty->Retain();
        RunPingWorker(empty);
        EXPECT_FALSE(empty->IsDone());
        empty->Release();
        EXPECT_TRUE(log.ExpectMessages({"Ping address is IPv4 mapped to IPv6, but we do not handle mapped addresses.", "No IP present in PingTime structure."}));
    }
    // The refusals above come before this probe because a skip ends the test, and they are to be
    // checked even where ICMP sockets are not permitted.
    const int probe = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (probe < 0)
        GTEST_SKIP() << "datagram ICMP sockets are not permitted here (net.ipv4.ping_group_range)";
    ::close(probe);
    PingTime* ping = new PingTime("127.0.0.1");
    ping->Retain();
    RunPingWorker(ping);
    EXPECT_TRUE(ping->IsDone());
    EXPECT_GE(ping->GetTime(), 0);
    ping->Release();
}
