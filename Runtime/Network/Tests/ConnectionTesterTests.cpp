// Connection tests against the connection tester double on loopback: the NAT type
// answers as statuses, the port test of a server and of a client, refusals and the
// time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkClasses.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Tools/masterserver-double/ConnectionTesterDouble.h"

namespace
{
size_t LinesStartingWith(const LogCapture& log, const std::string& start)
{
    const std::vector<std::string> lines = log.Messages();
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

struct ConnectionTests : ::testing::Test
{
    LogCapture log;
    ConnectionTesterDouble tester;
    std::vector<NetworkManager*> managers;
    double now = 10000.0;

    void SetUp() override
    {
        AddNetworkModuleClasses();
        ASSERT_TRUE(tester.Start());
    }
    void Frame(double step = 10.0)
    {
        now += step;
        tester.Update(now);
        for (NetworkManager* m : managers)
            m->NetworkUpdate(now);
    }
    // Frames until the test of `m` ends; its status.
    int32_t Run(NetworkManager& m, bool nat, int frames = 2000)
    {
        int32_t status = m.TestConnection(true, nat);
        for (int i = 0; i < frames && status == ConnectionTester::kUndetermined; ++i)
        {
            Frame();
            status = m.TestConnection(false, nat);
        }
        return status;
    }
};
} // namespace

TEST_F(ConnectionTests, TheNatTypeTheTesterAnswersBecomesTheStatus)
{
    NetworkManager m;
    m.SetDebugLevel(1);
    managers = {&m};
    m.SetConnectionTesterAddress(tester.GetAddress());
    struct Case
    {
        int answered;   // -1: what the double detects (loopback: no translation)
        int32_t status;
    };
    const Case cases[] = {{-1, 2}, {0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {5, -2}};
    for (const Case& c : cases)
    {
        log.Clear();
        tester.AnswerNatType(c.answered);
        EXPECT_EQ(Run(m, true), c.status) << c.answered;
        EXPECT_EQ(LinesStartingWith(log, "Starting NAT connection test."), 1u) << c.answered;
        EXPECT_EQ(LinesStartingWith(log, "Connection Tester returned invalid NAT type."), c.status == -2 ? 1u : 0u) << c.answered;
        EXPECT_EQ(m.GetConnectionTester(), nullptr) << "the tester's peer goes with the test";
    }
    // Without force the last result stands: the tester hears nothing more.
    const size_t requests = tester.GetRequests().size();
    EXPECT_EQ(m.TestConnection(false, true), -2);
    EXPECT_EQ(m.GetConnectionTester(), nullptr);
    EXPECT_EQ(tester.GetRequests().size(), requests);
}

// A server's port is reached from the tester's address (2); a client takes no
// incoming connection, so the tester answers that the port is blocked (3).
TEST_F(ConnectionTests, ThePortTestReachesAServerButNotAClient)
{
    NetworkManager server, client;
    managers = {&server, &client};
    ASSERT_TRUE(server.InitializeServer(0, 8));
    ASSERT_TRUE(client.Connect("127.0.0.1", server.GetOwnAddress().port));
    for (int i = 0; i < 2000 && server.GetPlayers().empty(); ++i)
        Frame();
    ASSERT_EQ(server.GetPlayers().size(), 1u);
    for (NetworkManager* m : managers)
        m->SetConnectionTesterAddress(tester.GetAddress());
    EXPECT_EQ(Run(server, false), ConnectionTester::kPublicIPIsConnectable);
    EXPECT_EQ(Run(client, false), ConnectionTester::kPublicIPPortBlocked);
    ASSERT_EQ(tester.GetRequests().size(), 2u);
    EXPECT_EQ(tester.GetRequests()[0].port, server.GetOwnAddress().port);
    EXPECT_EQ(tester.GetRequests()[1].port, client.GetOwnAddress().port);
    // The tester's visit is no player, and its leaving none either.
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_EQ(server.GetPlayers().size(), 1u);
    EXPECT_EQ(LinesStartingWith(log, "Unhandled message"), 0u);
}

TEST_F(ConnectionTests, ATestWithoutATesterOrAPeerOrAnAnswerEndsWithAnError)
{
    NetworkManager m;
    managers = {&m};
    EXPECT_EQ(m.TestConnection(true, true), ConnectionTester::kError);
    EXPECT_EQ(LinesStartingWith(log, "Cannot resolve connection tester address"), 1u);
    m.SetConnectionTesterAddress(tester.GetAddress());
    EXPECT_EQ(m.TestConnection(true, false), ConnectionTester::kError);
    EXPECT_EQ(LinesStartingWith(log, "The connection test of this peer's port needs a running server or client"), 1u);

    // A tester that takes the connection and never answers: -2 on the frame past 60 s, and it stays.
    tester.AnswerNatType(-2);
    Frame();
    EXPECT_EQ(m.TestConnection(true, true), ConnectionTester::kUndetermined);
    const double start = now;
    while (now - start <= 60000.0 - 10.0)
    {
        Frame();
        ASSERT_EQ(m.TestConnection(false, true), ConnectionTester::kUndetermined) << (now - start);
    }
    EXPECT_EQ(LinesStartingWith(log, "Timeout during connection test"), 0u);
    Frame(20.0);
    EXPECT_EQ(m.TestConnection(false, true), ConnectionTester::kError);
    EXPECT_EQ(LinesStartingWith(log, "Timeout during connection test"), 1u);
    Frame();
    EXPECT_EQ(m.TestConnection(false, true), ConnectionTester::kError);
}
