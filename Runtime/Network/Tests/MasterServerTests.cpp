// The master server's host table and answers, as a reply from the outside service
// reaches the master-server manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkClasses.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Testing/LogCapture.h"
#include "Tools/masterserver-double/MasterServerDouble.h"

namespace
{
using mastertable::Cell;

// The cell helpers set the type, the empty flag and the payload field together, because each type
// has a field of its own: text here, number and bytes in the two below. A cell whose type and
// filled field disagree would not carry its value.
Cell Text(const std::string& t)
{
    Cell c;
    c.type = mastertable::kString;
    c.empty = false;
    c.text = t;
    return c;
}
Cell Number(double v)
{
    Cell c;
    c.type = mastertable::kNumeric;
    c.empty = false;
    c.number = v;
    return c;
}
Cell Bytes(std::vector<uint8_t> b)
{
    Cell c;
    c.type = mastertable::kBinary;
    c.empty = false;
    c.bytes = std::move(b);
    return c;
}
// Builds the content of an address cell: each text is copied to the front of a zeroed 16-byte
// slot, and the slots follow one another. Two texts give 32 bytes. The extra zeros break the slot
// size on purpose: one text with extra 4 gives 16 + 4 = 20 bytes, the malformed case. A text must
// fit its slot, since the copy takes its full length.
std::vector<uint8_t> Addresses(std::initializer_list<const char*> texts, size_t extra = 0)
{
    std::vector<uint8_t> b;
    for (const char* t : texts)
    {
        std::vector<uint8_t> slot(16, 0);
        std::copy(t, t + std::strlen(t), slot.begin());
        b.insert(b.end(), slot.begin(), slot.end());
    }
    b.resize(b.size() + extra, 0);
    return b;
}

// A host row in the master server's columns (0-3 its own, 4 NAT ... 12 GUID).
mastertable::Row Host(uint32_t id, const std::string& name, std::vector<uint8_t> ip, double port)
{
    mastertable::Row r;
    r.id = id;
    // Cells carry their column index, so a row may leave columns out, as 1 to 3 are here. Between
    // the NAT flag and the GUID come name (5), connected players (6), player limit (7), password
    // flag (8), addresses (9), port (10) and comment (11). The reply test below checks these same
    // values, so a change here must be made there too.
    r.cells = {{0, Number(id)},     {4, Number(1)},  {5, Text(name)},    {6, Number(3)},           {7, Number(8)},
               {8, Number(1)},      {9, Bytes(ip)},  {10, Number(port)}, {11, Text("a comment")}, {12, Text("9f3c")}};
    return r;
}

mastertable::Table HostTable(std::vector<mastertable::Row> rows)
{
    mastertable::Table t;
    // The columns run from 0 to 12, so 12 is the highest index a cell may name and 13 is the first
    // one outside. The bounds test relies on that.
    for (int i = 0; i < 13; ++i)
        t.columns.push_back({"c" + std::to_string(i), uint8_t(i == 9 ? mastertable::kBinary : mastertable::kNumeric)});
    t.rows = std::move(rows);
    return t;
}

// Puts a message into the form ProcessPacket takes: the identifier in byte 0 and the body from
// byte 1 on. An empty body gives a packet of one byte.
std::vector<uint8_t> Packet(uint8_t id, const netkit::BitStream& body)
{
    std::vector<uint8_t> p(1 + body.GetNumberOfBytesUsed());
    p[0] = id;
    std::copy(body.GetData(), body.GetData() + body.GetNumberOfBytesUsed(), p.begin() + 1);
    return p;
}

// Counts the captured lines that begin with the given text. Searching backwards from position 0
// can match at the very start and nowhere else, so this is a prefix test. Callers can leave out a
// tail that varies, but a short prefix also counts longer lines that share it.
size_t Logged(const LogCapture& log, const std::string& start)
{
    const std::vector<std::string> lines = log.Messages();
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}
} // namespace

// A reply's rows become hosts: a 20-byte address cell lists no address, a row
// with port 0 is skipped, and every value reads back as the service sent it.
TEST(MasterServer, AQueryReplysRowsBecomeHostsAndMalformedOnesAreSkipped)
{
    LogCapture log;
    const mastertable::Table table = HostTable({Host(1, "Tower", Addresses({"10.0.0.7", "192.168.1.20"}), 25000),
                                                Host(2, "Odd", Addresses({"10.0.0.8"}, 4), 25001), Host(3, "Closed", Addresses({"10.0.0.9"}), 0)});
    netkit::BitStream body;
    mastertable::WriteQueryReply(body, table);
    MasterServerInterface master;
    // The rows hold no game type. The hosts get it from the interface, so it has to be set before
    // the reply is processed.
    master.SetGameType("orvan-tower");
    const std::vector<uint8_t> reply = Packet(MasterServerInterface::kQueryReply, body);
    // The packet is handed over directly, without any connection, and the sender given is the
    // interface's own master server address.
    master.ProcessPacket(reply.data(), reply.size(), master.GetMasterServerAddress());
    const std::vector<HostData>& hosts = master.GetHostList();
    // Three rows went in and two hosts come out. The one with the odd address cell is kept with an
    // empty address list, while the one with port 0 is dropped, so index 1 is "Odd".
    ASSERT_EQ(hosts.size(), 2u);
    EXPECT_EQ(hosts[0].gameType, "orvan-tower");
    EXPECT_EQ(hosts[0].gameName, "Tower");
    EXPECT_EQ(hosts[0].ip, (std::vector<std::string>{"10.0.0.7", "192.168.1.20"}));
    EXPECT_EQ(hosts[0].port, 25000);
    EXPECT_EQ(hosts[0].useNat, 1);
    EXPECT_EQ(hosts[0].connectedPlayers, 3);
    EXPECT_EQ(hosts[0].playerLimit, 8);
    EXPECT_TRUE(hosts[0].passwordProtected);
    EXPECT_EQ(hosts[0].comment, "a comment");
    EXPECT_EQ(hosts[0].guid, "9f3c");
    EXPECT_EQ(hosts[1].gameName, "Odd");
    EXPECT_TRUE(hosts[1].ip.empty());
    EXPECT_EQ(Logged(log, "Malformed data inside IP information packet. Size was 20"), 1u);
    EXPECT_EQ(Logged(log, "Received malformed data in the host list from the master server"), 1u);
}

// A reply that breaks a limit or runs short is not deserialized: no hosts, and the
// scripts still hear that the list came.
TEST(MasterServer, ARepliesCountsLengthsAndColumnIndexesAreBoundedBeforeTheyAreRead)
{
    // Lets every case write its body inside the table below: the callable fills a new stream,
    // which is then returned.
    auto reply = [](auto edit) {
        netkit::BitStream s;
        edit(s);
        return s;
    };
    const mastertable::Table good = HostTable({Host(1, "Tower", Addresses({"10.0.0.7"}), 25000)});
    netkit::BitStream goodBody;
    mastertable::WriteQueryReply(goodBody, good);
    mastertable::Table pastColumns = good;
    // Index 13 equals the column count, the smallest index that must be refused. A check written
    // as "greater than the count" would let it through.
    pastColumns.rows[0].cells.push_back({13, Number(1)});
    mastertable::Table hugeBinary = good;
    struct Case
    {
        const char* why;
        netkit::BitStream body;
    };
    const Case cases[] = {
        {"more columns than the limit", reply([](netkit::BitStream& s) { s.WriteUInt32(mastertable::kMaxColumns + 1); })},
        {"columns the reply cannot hold", reply([](netkit::BitStream& s) { s.WriteUInt32(9000); })},
        {"more rows than the limit", reply([](netkit::BitStream& s) {
             // Zero columns passes the column check, so the row count that follows is the value
             // put to the test.
             s.WriteUInt32(0);
             s.WriteUInt32(mastertable::kMaxRows + 1);
         })},
        {"a billion cells in a row", reply([](netkit::BitStream& s) {
             // A well-formed start, one column named "c" and one row with identifier 7, leads the
             // reader as far as the cell count. That count must be refused by itself: a reader
             // that reserved space for it first would ask for a billion cells.
             s.WriteUInt32(1);
             netkit::StringCompressor::EncodeString("c", 32, s);
             s.WriteUInt8(0);
             s.WriteUInt32(1);
             s.WriteUInt32(7);
             s.WriteUInt32(1000000000u);
         })},
        {"a cell at the column count", reply([&](netkit::BitStream& s) { mastertable::WriteQueryReply(s, pastColumns); })},
        {"a binary cell longer than the reply", reply([](netkit::BitStream& s) {
             // Everything up to the length is well formed: one column, one row, one cell that is
             // not empty. The length then claims kMaxBinaryBytes and no byte follows it, so
             // comparing it with the limit is not enough. It must also be held against what is
             // left in the reply.
             s.WriteUInt32(1);
             netkit::StringCompressor::EncodeString("c", 32, s);
             s.WriteUInt8(2);
             s.WriteUInt32(1);
             s.WriteUInt32(7);
             s.WriteUInt32(1);
             s.WriteUInt32(0);
             netkit::StringCompressor::EncodeString("c", 64, s);
             s.WriteUInt8(2);
             s.WriteBit(false);
             s.WriteUInt32(mastertable::kMaxBinaryBytes);
         })},
        {"a reply cut short", reply([&](netkit::BitStream& s) {
             // Copies all bytes but the last: a body of 10 bytes gives bytes 0 to 8. Adding 1 to
             // i, rather than taking 1 from the unsigned size, keeps the condition right for an
             // empty body as well.
             for (size_t i = 0; i + 1 < goodBody.GetNumberOfBytesUsed(); ++i)
                 s.WriteUInt8(goodBody.GetData()[i]);
         })},
    };
    for (const Case& c : cases)
    {
        // Reading moves the stream's position, so a copy is read and the case keeps its body
        // unread for the packet built below.
        netkit::BitStream in = c.body;
        mastertable::Table t;
        EXPECT_FALSE(mastertable::ReadQueryReply(in, t)) << c.why;
        // A failed read must leave nothing behind, not even the columns or rows it had read before
        // the bad value, so that a caller cannot pick up half a table.
        EXPECT_TRUE(t.columns.empty() && t.rows.empty()) << c.why;
        MasterServerInterface master;
        const std::vector<uint8_t> p = Packet(MasterServerInterface::kQueryReply, c.body);
        master.ProcessPacket(p.data(), p.size(), master.GetMasterServerAddress());
        EXPECT_TRUE(master.GetHostList().empty()) << c.why;
    }
    // The counter-check: the complete body, one byte longer than the cut one, is read and gives
    // its host. The refusals above therefore come from the edits and not from the table they start
    // from.
    netkit::BitStream in = goodBody;
    mastertable::Table t;
    ASSERT_TRUE(mastertable::ReadQueryReply(in, t));
    EXPECT_EQ(MasterServerInterface::HostsOf(t, "x").size(), 1u);
}

// The row identifier, a redirect (addresses with every bit inverted), a text, an
// unknown identifier, and the quit sequence's reset.
TEST(MasterServer, TheServicesAnswersSetTheRowTheAddressesAndLogTheirText)
{
    LogCapture log;
    // The shared manager outlives this test, so its debug level is kept here and put back on the
    // last line. The checks in between are all EXPECT, which carry on after a failure. An ASSERT
    // would return early and leave the level changed for the tests that follow.
    const int32_t level = NetworkManager::Get().GetDebugLevel();
    NetworkManager::Get().SetDebugLevel(1);
    MasterServerInterface master;
    EXPECT_EQ(master.GetMasterServerAddress().port, 23466);
    EXPECT_EQ(master.GetRowID(), -1);
    // Taken before the redirect and used as the sender of every packet. That is why the line for
    // the unknown identifier below still shows the first address, although the interface has moved
    // to another by then.
    const netkit::SystemAddress from = master.GetMasterServerAddress();
    auto send = [&](std::vector<uint8_t> p) { master.ProcessPacket(p.data(), p.size(), from); };
    // The identifier follows as four bytes, highest first: 0, 0, 1, 2 is 1 * 256 + 2 = 258.
    send({200, 0, 0, 0x01, 0x02});
    EXPECT_EQ(master.GetRowID(), -1) << "nothing is registering: the row is taken off, not kept";
    EXPECT_EQ(Logged(log, "Received identifier 258 from master server"), 1u);
    EXPECT_EQ(Logged(log, "Removed row 258 of a host no longer registered"), 1u);
    netkit::BitStream redirect;
    // The redirect names the master server first and the facilitator second, each as four address
    // bytes and two port bytes. Only the address is inverted, so 0x7F000001 travels as 0x80FFFFFE
    // while the port goes out as it is.
    redirect.WriteUInt32(~0x7F000001u);
    redirect.WriteUInt16(23467);
    redirect.WriteUInt32(~0x0A000002u);
    redirect.WriteUInt16(50005);
    send(Packet(MasterServerInterface::kRedirect, redirect));
    EXPECT_EQ(master.GetMasterServerAddress().ToString(), "127.0.0.1:23467");
    EXPECT_EQ(master.GetFacilitatorAddress().ToString(), "10.0.0.2:50005");
    // Two bytes cannot hold the 12 of a full redirect. The packet must be logged and dropped
    // whole, leaving the addresses of the earlier redirect in place.
    send({201, 1, 2});
    EXPECT_EQ(Logged(log, "A damaged redirect from the master server"), 1u);
    EXPECT_EQ(master.GetMasterServerAddress().ToString(), "127.0.0.1:23467");
    // A text of 5 bytes claimed, 3 present: logged with what came.
    send({202, 0, 0, 0, 5, 'h', 'e', 'y'});
    EXPECT_EQ(Logged(log, "Message from master server: hey"), 1u);
    // The length 0x80000000 is negative when read as a signed number. The count of 1 expected next
    // is the "hey" line from before, which begins with the same words, so this packet has added
    // none.
    send({202, 0x80, 0, 0, 0, 'x'});
    EXPECT_EQ(Logged(log, "Message from master server:"), 1u) << "a negative length logs nothing";
    send({99});
    EXPECT_EQ(Logged(log, "Unknown message from master server (0.0.0.0:23466) 99"), 1u);
    // Both values are moved away from their defaults first, so that the checks after the shutdown
    // show a real reset to 10 and false.
    master.SetUpdateRate(3);
    master.SetDedicatedServer(true);
    master.NetworkShutdown();
    EXPECT_EQ(master.GetMasterServerAddress().ToString(), "0.0.0.0:23466");
    EXPECT_EQ(master.GetRowID(), -1);
    EXPECT_EQ(master.GetUpdateRate(), 10);
    EXPECT_FALSE(master.GetDedicatedServer());
    NetworkManager::Get().SetDebugLevel(level);
}

namespace
{
// A server registering over its network manager's peer and a peer querying over
// its own, against the master server double on loopback; one clock drives all.
struct MasterServerRun : ::testing::Test
{
    // Members are built in order and destroyed in reverse, so standing first makes the log outlive
    // everything below it that may still write a line while closing.
    LogCapture log;
    MasterServerDouble master;
    NetworkManager server;
    MasterServerInterface hostSide;
    NetworkManager client;
    MasterServerInterface querySide;
    double now = 10000.0;

    void SetUp() override
    {
        AddNetworkModuleClasses();
        ASSERT_TRUE(master.Start());
        server.SetDebugLevel(2);
        client.SetDebugLevel(2);
        // The link goes both ways. The interface needs the manager whose server it registers, and
        // the manager needs the interface so that a disconnect can take the row off. The client's
        // manager is not told of querySide, as it has no row to remove.
        server.SetMasterServerForTesting(&hostSide);
        hostSide.SetNetworkManagerForTesting(&server);
        querySide.SetNetworkManagerForTesting(&client);
        hostSide.SetMasterServerAddress(master.GetAddress());
        querySide.SetMasterServerAddress(master.GetAddress());
        // Port 0 leaves the choice of a free port to the system, so tests read the real one from
        // GetOwnAddress.
        ASSERT_TRUE(server.InitializeServer(0, 8));
        Frame();
    }
    // The clock is simulated and in milliseconds: 100 frames of the default step make one second,
    // however fast they run. The time moves first, so that the double, the managers and the
    // interfaces all see the same moment. An interface a test creates for itself is not stepped
    // here.
    void Frame(double step = 10.0)
    {
        now += step;
        master.Update(now);
        server.NetworkUpdate(now);
        hostSide.NetworkUpdate(now);
        client.NetworkUpdate(now);
        querySide.NetworkUpdate(now);
    }
    // Runs frames until the condition holds, for at most 2000 * 10 ms = 20 simulated seconds by
    // default. The condition is tested before each frame, so one that already holds costs no time,
    // and once more at the end, so success in the last frame still counts. It is called many times
    // and may do work of its own.
    template <class Done>
    bool Pump(Done done, int frames = 2000)
    {
        for (int i = 0; i < frames && !done(); ++i)
            Frame();
        return done();
    }
    // Counts over the whole life of the double and leaves out requests it did not understand. A
    // test with earlier traffic has to compare with a count taken beforehand.
    size_t Requests(uint8_t id) const
    {
        return size_t(std::count_if(master.GetRequests().begin(), master.GetRequests().end(),
                                    [&](const MasterServerDouble::Request& r) { return r.id == id && r.understood; }));
    }
    bool Query(const std::string& type)
    {
        // The answer is recognised by a new log line and not by the host list, because an empty
        // list is a valid answer and an old list may still be there. Counting the lines first
        // keeps the answer to an earlier query from ending the wait.
        const size_t before = Logged(log, "Incoming host list query response from master server.");
        querySide.QueryHostList(type);
        return Pump([&] { return Logged(log, "Incoming host list query response from master server.") > before; });
    }
};
} // namespace

// A registered host is what a query lists, with the values of its row; a second
// registration within two seconds is ignored, and unregistering removes the row.
TEST_F(MasterServerRun, ARegisteredHostIsListedByAQueryUntilItUnregisters)
{
    hostSide.RegisterHost("orvan-sample", "Crate game", "two cubes");
    EXPECT_TRUE(hostSide.IsRegistrationPending()) << "it connects first";
    ASSERT_TRUE(Pump([&] { return hostSide.GetRowID() != -1; }));
    EXPECT_EQ(Requests(mastertable::kUpdateRow), 1u);
    EXPECT_EQ(Logged(log, "Received identifier " + std::to_string(hostSide.GetRowID()) + " from master server"), 1u);
    // The expected line holds a backslash and the letter n, not a line break. The figures 1 and 9
    // count the server as a player: one is connected, and the limit is the 8 given to
    // InitializeServer plus 1.
    EXPECT_EQ(Logged(log, "Sent host registration to master server, registering a non-NAT assisted game as\\n \"Crate game\", 1, 9, "
                          "not password protected, \"two cubes\""),
              1u);
    hostSide.RegisterHost("orvan-sample", "Crate game", "two cubes");
    // 20 frames of 10 ms are 200 ms, enough for a second row to arrive if one had been sent and
    // still well inside the two seconds.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(Requests(mastertable::kUpdateRow), 1u) << "within two seconds of the first";

    ASSERT_TRUE(Query("orvan-sample"));
    const std::vector<HostData>& hosts = querySide.GetHostList();
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0].gameType, "orvan-sample");
    EXPECT_EQ(hosts[0].gameName, "Crate game");
    EXPECT_EQ(hosts[0].comment, "two cubes");
    EXPECT_EQ(hosts[0].connectedPlayers, 1) << "the server itself";
    EXPECT_EQ(hosts[0].playerLimit, 9);
    EXPECT_EQ(hosts[0].port, server.GetOwnAddress().port);
    EXPECT_EQ(hosts[0].ip, std::vector<std::string>{"127.0.0.1"});
    EXPECT_FALSE(hosts[0].passwordProtected);
    EXPECT_EQ(hosts[0].guid.size(), 16u);
    // This also shows that an answer replaces the list: the one host from the query before must be
    // gone.
    ASSERT_TRUE(Query("another-game"));
    EXPECT_TRUE(querySide.GetHostList().empty());

    // A query while one still connects only refreshes its time: the master server hears one.
    MasterServerInterface fresh;
    fresh.SetNetworkManagerForTesting(&client);
    fresh.SetMasterServerAddress(master.GetAddress());
    const size_t queries = Requests(mastertable::kQuery);
    fresh.QueryHostList("orvan-sample");
    fresh.QueryHostList("orvan-sample");
    EXPECT_TRUE(fresh.IsQueryPending());
    ASSERT_TRUE(Pump([&] {
        // Frame does not step this interface, so the condition does it before each test of the
        // list. Without this call the query would never get past connecting.
        fresh.NetworkUpdate(now);
        return fresh.GetHostList().size() == 1;
    }));
    EXPECT_EQ(Requests(mastertable::kQuery), queries + 1);

    hostSide.UnregisterHost();
    ASSERT_TRUE(Pump([&] { return master.GetRows("orvan-sample").empty(); }));
    EXPECT_EQ(hostSide.GetRowID(), -1);
    ASSERT_TRUE(Query("orvan-sample"));
    EXPECT_TRUE(querySide.GetHostList().empty());
}

// A server registering and querying another table at once: each peer's events are its
// own, the row stays in its table, and the query peer still closes after its last query.
TEST_F(MasterServerRun, AServerQueryingAnotherTableKeepsItsRowInItsOwn)
{
    hostSide.RegisterHost("orvan-sample", "Crate game", "");
    hostSide.QueryHostList("orvan-lobby");
    // Both results are awaited together, because registration and query run on separate peers and
    // either may finish first.
    ASSERT_TRUE(Pump([&] { return hostSide.GetRowID() != -1 && Logged(log, "Incoming host list query response from master server.") == 1; }));
    EXPECT_EQ(master.GetRows("orvan-sample").size(), 1u);
    EXPECT_TRUE(master.GetRows("orvan-lobby").empty());
    EXPECT_EQ(Logged(log, "Internal error"), 0u);
    // The game type now names the table queried last, not the one registered in. Updates and the
    // removal must therefore go by the registration's own table, which the rest of this test
    // checks.
    EXPECT_EQ(hostSide.GetGameType(), "orvan-lobby");
    // 30 frames of 1000 ms are 30 seconds, past the 20 after which an idle query peer closes, and
    // long enough for periodic updates to have run as well.
    for (int i = 0; i < 30; ++i)
        Frame(1000.0);
    EXPECT_EQ(hostSide.GetQueryPeer(), nullptr) << "shut 20 s after the last query, registered or not";
    EXPECT_TRUE(master.GetRows("orvan-lobby").empty());
    hostSide.UnregisterHost();
    ASSERT_TRUE(Pump([&] { return master.GetRows("orvan-sample").empty(); }));
}

// Unregistering before the identifier came, while connecting or after the row went out,
// leaves nothing listed and announces no failure.
TEST_F(MasterServerRun, UnregisteringMidRegistrationLeavesNoRow)
{
    struct Case
    {
        const char* why;
        bool waitForRow;
    };
    const Case cases[] = {{"while connecting", false}, {"after the row was sent", true}};
    for (const Case& c : cases)
    {
        log.Clear();
        // Each case has its own table, so a row left over from the first could not be taken for
        // one of the second.
        const std::string table = std::string("orvan-") + (c.waitForRow ? "sent" : "connecting");
        hostSide.RegisterHost(table, "Crate game", "");
        if (c.waitForRow)
        {
            // The wait looks at the double's table and not at GetRowID, so that unregistering can
            // come while the identifier is still on its way back.
            ASSERT_TRUE(Pump([&] { return master.GetRows(table).size() == 1; }, 2000)) << c.why;
        }
        hostSide.UnregisterHost();
        for (int i = 0; i < 300; ++i)
            Frame();
        EXPECT_TRUE(master.GetRows(table).empty()) << c.why;
        EXPECT_EQ(hostSide.GetRowID(), -1) << c.why;
        EXPECT_FALSE(hostSide.IsRegistrationPending()) << c.why;
        EXPECT_EQ(Logged(log, "Empty game type"), 0u) << c.why;
        // With the 300 frames above, six simulated seconds lie between two registrations, more
        // than the two in which a repeated one is ignored.
        for (int i = 0; i < 300; ++i)
            Frame();
    }
}

// A failed or banned query connection frees the next request; a failure on the main
// peer leaves a query alone.
TEST_F(MasterServerRun, AFailedQueryConnectionDoesNotBlockTheNextRequest)
{
    struct Case
    {
        uint8_t id;
        bool fromQueryPeer;
        bool stillPending;
    };
    const Case cases[] = {{netkit::ID_CONNECTION_ATTEMPT_FAILED, true, false},
                          {MasterServerInterface::kBanned, true, false},
                          {netkit::ID_CONNECTION_ATTEMPT_FAILED, false, true}};
    for (const Case& c : cases)
    {
        MasterServerInterface side;
        side.SetNetworkManagerForTesting(&client);
        side.SetMasterServerAddress(master.GetAddress());
        side.QueryHostList("orvan-sample");
        ASSERT_TRUE(side.IsQueryPending());
        // The packet is the bare identifier with no body. No frame runs between the query and the
        // check, so a change in the pending state comes from this packet alone. The first and
        // third cases send the same identifier and differ just in the peer it is said to come
        // from.
        const uint8_t packet[] = {uint8_t(c.id)};
        side.ProcessPacket(packet, 1, master.GetAddress(), c.fromQueryPeer);
        EXPECT_EQ(side.IsQueryPending(), c.stillPending) << int(c.id) << " " << c.fromQueryPeer;
    }
}

// The periodic update sends a row that changed (a player joined) under its
// identifier, but never for a game name of one character.
TEST_F(MasterServerRun, ThePeriodicUpdateSendsAChangedRowOnlyForANameOfTwoCharactersOrMore)
{
    struct Case
    {
        const char* name;
        size_t updates;
    };
    // The registration itself counts as one update request. A total of 2 is that plus the change
    // when the player joins, and 1 means the change was never sent.
    const Case cases[] = {{"Crate game", 2}, {"C", 1}};
    for (const Case& c : cases)
    {
        // A server and a player of the case's own, a table of its own.
        const std::string table = std::string("orvan-sample-") + c.name;
        NetworkManager host, player;
        MasterServerInterface side;
        host.SetMasterServerForTesting(&side);
        side.SetNetworkManagerForTesting(&host);
        side.SetMasterServerAddress(master.GetAddress());
        // With the default rate of 10 the 3 simulated seconds run below would end before an update
        // was due.
        side.SetUpdateRate(1);
        host.SetDebugLevel(1);
        ASSERT_TRUE(host.InitializeServer(0, 8));
        // Frame comes first because it moves the clock, so the case's own objects are stepped with
        // the new time. Pump cannot be used for them, as it runs Frame alone.
        const auto frame = [&] {
            Frame();
            host.NetworkUpdate(now);
            side.NetworkUpdate(now);
            player.NetworkUpdate(now);
        };
        side.RegisterHost(table, c.name, "");
        for (int i = 0; i < 2000 && side.GetRowID() == -1; ++i)
            frame();
        ASSERT_NE(side.GetRowID(), -1) << c.name;
        ASSERT_TRUE(player.Connect("127.0.0.1", host.GetOwnAddress().port));
        for (int i = 0; i < 2000 && host.GetPlayers().empty(); ++i)
            frame();
        ASSERT_EQ(host.GetPlayers().size(), 1u) << c.name;
        // These 3 seconds hold more than one update period, yet a single extra request is
        // expected: an unchanged row is not sent again.
        for (int i = 0; i < 300; ++i)
            frame();
        // The double keeps the requests of the earlier case and of any other host, so they are
        // told apart by table.
        const size_t updates = size_t(std::count_if(master.GetRequests().begin(), master.GetRequests().end(),
                                                    [&](const MasterServerDouble::Request& r) { return r.id == mastertable::kUpdateRow && r.table == table; }));
        EXPECT_EQ(updates, c.updates) << c.name;
        const std::vector<MasterServerDouble::StoredRow>& rows = master.GetRows(table);
        ASSERT_EQ(rows.size(), 1u) << c.name;
        const mastertable::Cell* players = rows[0].row.Find(6);
        ASSERT_NE(players, nullptr);
        // Column 6 holds the connected players: the server and the one who joined make 2. For the
        // name of one character the stored row stays at the 1 it was registered with.
        EXPECT_EQ(players->number, c.updates == 2 ? 2.0 : 1.0) << c.name;
        player.Disconnect();
        // Locals are destroyed in reverse order, so side would go before host. Disconnecting here
        // lets the host give up its registration while side still exists.
        host.Disconnect();
    }
    EXPECT_GE(Logged(log, "Sent host update to master server with identifier "), 1u);
}

// Refusals before anything is sent, each with its line.
TEST_F(MasterServerRun, ARegistrationOrQueryWithoutItsNamesOrServerIsRefused)
{
    NetworkManager idle;
    // This interface belongs to a manager that never starts a server, which is what the third case
    // needs. The fixture's own server is already running.
    MasterServerInterface notRunning;
    notRunning.SetNetworkManagerForTesting(&idle);
    struct Case
    {
        MasterServerInterface* side;
        const char* type;
        const char* name;
        const char* logged;
    };
    const Case cases[] = {
        {&hostSide, "", "Crate game", "Empty game type given during host registration, aborting"},
        {&hostSide, "orvan-sample", "", "Empty game name given during host registration, aborting"},
        {&notRunning, "orvan-sample", "Crate game", "It's not possible to register a host until it is running."},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        c.side->RegisterHost(c.type, c.name, "");
        EXPECT_EQ(Logged(log, c.logged), 1u) << c.logged;
        EXPECT_FALSE(c.side->IsRegistrationPending()) << c.logged;
    }
    querySide.QueryHostList("");
    EXPECT_EQ(Logged(log, "Empty game type given in QueryHostList(), aborting query."), 1u);
    EXPECT_FALSE(querySide.IsQueryPending());
    // No master server address: no outside service is known, nothing is sent to 0.0.0.0.
    for (MasterServerInterface* side : {&hostSide, &querySide})
    {
        log.Clear();
        // Registration and query each check the address for themselves, so both are tried, and
        // with valid names, so that the missing address is the one reason left to refuse.
        side->SetMasterServerAddress(netkit::SystemAddress());
        if (side == &hostSide)
            side->RegisterHost("orvan-sample", "Crate game", "");
        else
            side->QueryHostList("orvan-sample");
        EXPECT_EQ(Logged(log, "Cannot resolve master server address"), 1u);
        EXPECT_FALSE(side->IsRegistrationPending() || side->IsQueryPending());
    }
    // Half a simulated second gives anything queued by mistake the time to reach the double before
    // its requests are found empty.
    for (int i = 0; i < 50; ++i)
        Frame();
    EXPECT_TRUE(master.GetRequests().empty());
}

// A redirect moves a client's queries to the new master server on a fresh query
// peer, and a server's registration; rows the double holds as written reach the
// list as the reply carries them.
TEST_F(MasterServerRun, ARedirectMovesQueriesAndRegistrationToTheNewMasterServer)
{
    MasterServerDouble second;
    ASSERT_TRUE(second.Start());
    // These rows go straight into the double's table without a registration, which is how
    // malformed ones can be stored. What to drop is left to the side that reads the reply.
    second.AddRow("orvan-sample", Host(40, "Elsewhere", Addresses({"10.0.0.7"}), 25000));
    second.AddRow("orvan-sample", Host(41, "Odd", Addresses({"10.0.0.8"}, 4), 25001));
    second.AddRow("orvan-sample", Host(42, "Closed", Addresses({"10.0.0.9"}), 0));
    netkit::SystemAddress facilitator;
    facilitator.ip = 0x7F000001u;
    facilitator.port = 50005;
    // Frame does not know the second double, so it is stepped here. It is given the time before
    // Frame moves the clock and so runs one step, 10 ms, behind the rest.
    const auto frame = [&] {
        second.Update(now);
        Frame();
    };
    master.RedirectNextRequest(second.GetAddress(), facilitator);
    querySide.QueryHostList("orvan-sample");
    for (int i = 0; i < 2000 && querySide.GetHostList().empty(); ++i)
        frame();
    ASSERT_EQ(querySide.GetHostList().size(), 2u);
    EXPECT_EQ(querySide.GetHostList()[0].gameName, "Elsewhere");
    EXPECT_TRUE(querySide.GetHostList()[1].ip.empty());
    EXPECT_EQ(Logged(log, "Malformed data inside IP information packet. Size was 20"), 1u);
    EXPECT_EQ(Logged(log, "Received malformed data in the host list from the master server"), 1u);
    EXPECT_EQ(querySide.GetMasterServerAddress(), second.GetAddress());
    EXPECT_EQ(querySide.GetFacilitatorAddress(), facilitator);
    EXPECT_EQ(Logged(log, "Redirecting master server host list queries to " + second.GetAddress().ToString()), 1u);

    // A redirect is used up by one request, and the first one changed the address of querySide
    // alone. The registering side still asks the first master server and has to be redirected
    // separately.
    master.RedirectNextRequest(second.GetAddress(), facilitator);
    hostSide.RegisterHost("orvan-sample", "Crate game", "");
    // The three rows written above are all stored, the one with port 0 included, so the fourth is
    // the redirected registration.
    for (int i = 0; i < 2000 && second.GetRows("orvan-sample").size() < 4; ++i)
        frame();
    ASSERT_EQ(second.GetRows("orvan-sample").size(), 4u);
    EXPECT_TRUE(master.GetRows("orvan-sample").empty());
    EXPECT_EQ(Logged(log, "Redirecting master server host updates to " + second.GetAddress().ToString()), 1u);
    EXPECT_NE(hostSide.GetRowID(), -1);
}

// Disconnecting a server takes its row off the master server and closes the query
// peer at once, a query still on its way included, instead of leaving it open until
// its idle time runs out.
TEST_F(MasterServerRun, DisconnectingTakesTheRowOffAndClosesTheQueryPeer)
{
    hostSide.RegisterHost("orvan-sample", "Crate game", "");
    // The double stores the row before its identifier is back. Waiting for IsRegistered as well
    // makes sure that a finished registration is what gets disconnected.
    ASSERT_TRUE(Pump([&] { return master.GetRows("orvan-sample").size() == 1 && hostSide.IsRegistered(); }));
    hostSide.QueryHostList("orvan-lobby");
    ASSERT_TRUE(hostSide.IsQueryPending());
    ASSERT_NE(hostSide.GetQueryPeer(), nullptr);
    // Only the manager is told, and it reaches the interface through the link made in SetUp. The
    // local state must be cleared within this call, as no frame runs before the checks. The
    // removal at the master server needs frames and is awaited afterwards.
    server.Disconnect();
    EXPECT_EQ(hostSide.GetQueryPeer(), nullptr);
    EXPECT_FALSE(hostSide.IsQueryPending());
    EXPECT_FALSE(hostSide.IsRegistered());
    EXPECT_EQ(hostSide.GetRowID(), -1);
    ASSERT_TRUE(Pump([&] { return master.GetRows("orvan-sample").empty(); }));
    EXPECT_EQ(Requests(mastertable::kQuery), 0u);
}

namespace
{
// A game object whose handler retries from inside a failure announcement, as a script might.
MasterServerInterface* s_Retrying = nullptr;
// Static, like the pointer above, because the message callback is a plain function and can carry
// no state of its own.
int s_Announced = 0;
void RetryFromHandler(Object*, int, MessageData&)
{
    ++s_Announced;
    // The cap ends the recursion if a retry is not refused. The test then fails on its count
    // instead of running the stack full.
    if (s_Announced > 3 || !s_Retrying)
        return;
    // The empty game name would fail and announce again by itself, so an accepted retry would
    // re-enter this handler at once. The query after it covers the other request a script might
    // repeat.
    s_Retrying->RegisterHost("orvan-sample", "", "");
    s_Retrying->QueryHostList("orvan-sample");
}
} // namespace

// A handler that retries from inside a failure announcement is refused, with its line,
// instead of starting the same failure again inside itself.
TEST_F(MasterServerRun, ARetryFromAFailureHandlerIsRefused)
{
    // Failures may be announced through either of the two messages, so the handler listens to both
    // and counts them together. Transform serves as the receiver because the listener object below
    // is given one.
    RegisterMessageCallback(ClassID(Transform), kMessageOnMasterServerEvent, &RetryFromHandler, 0);
    RegisterMessageCallback(ClassID(Transform), kMessageOnFailedToConnectToMasterServer, &RetryFromHandler, 0);
    BuildMessageTables();
    const char* const components[] = {"Transform", nullptr};
    GameObject* listener = CreateGameObjectWithComponents("Listener", components);
    struct Case
    {
        const char* why;
        std::function<void()> fail;
    };
    const Case cases[] = {
        {"a registration without a game name", [&] { hostSide.RegisterHost("orvan-sample", "", ""); }},
        {"a failed query connection",
         [&] {
             const uint8_t failed[] = {netkit::ID_CONNECTION_ATTEMPT_FAILED};
             hostSide.ProcessPacket(failed, 1, master.GetAddress(), true);
         }},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        s_Retrying = &hostSide;
        s_Announced = 0;
        c.fail();
        // The callbacks stay registered after this test. With the pointer back at null they count
        // a later announcement and do nothing else.
        s_Retrying = nullptr;
        EXPECT_EQ(s_Announced, 1) << c.why;
        EXPECT_EQ(Logged(log, "A host registration from a master server failure handler was refused"), 1u) << c.why;
        EXPECT_EQ(Logged(log, "A host list request from a master server failure handler was refused"), 1u) << c.why;
        EXPECT_FALSE(hostSide.IsQueryPending()) << c.why;
        EXPECT_FALSE(hostSide.IsRegistrationPending()) << c.why;
    }
    // Outside a handler the same calls go ahead.
    hostSide.QueryHostList("orvan-sample");
    EXPECT_TRUE(hostSide.IsQueryPending());
    DestroyGameObjectHierarchy(*listener);
}
