// The master server's host table and answers, as a reply from the outside service
// reaches the master-server manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using mastertable::Cell;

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
    r.cells = {{0, Number(id)},     {4, Number(1)},  {5, Text(name)},    {6, Number(3)},           {7, Number(8)},
               {8, Number(1)},      {9, Bytes(ip)},  {10, Number(port)}, {11, Text("a comment")}, {12, Text("9f3c")}};
    return r;
}

mastertable::Table HostTable(std::vector<mastertable::Row> rows)
{
    mastertable::Table t;
    for (int i = 0; i < 13; ++i)
        t.columns.push_back({"c" + std::to_string(i), uint8_t(i == 9 ? mastertable::kBinary : mastertable::kNumeric)});
    t.rows = std::move(rows);
    return t;
}

std::vector<uint8_t> Packet(uint8_t id, const netkit::BitStream& body)
{
    std::vector<uint8_t> p{id};
    p.insert(p.end(), body.GetData(), body.GetData() + body.GetNumberOfBytesUsed());
    return p;
}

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
    master.SetGameType("orvan-tower");
    const std::vector<uint8_t> reply = Packet(MasterServerInterface::kQueryReply, body);
    master.ProcessPacket(reply.data(), reply.size(), master.GetMasterServerAddress());
    const std::vector<HostData>& hosts = master.GetHostList();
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
    auto reply = [](auto edit) {
        netkit::BitStream s;
        edit(s);
        return s;
    };
    const mastertable::Table good = HostTable({Host(1, "Tower", Addresses({"10.0.0.7"}), 25000)});
    netkit::BitStream goodBody;
    mastertable::WriteQueryReply(goodBody, good);
    mastertable::Table pastColumns = good;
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
             s.WriteUInt32(0);
             s.WriteUInt32(mastertable::kMaxRows + 1);
         })},
        {"a billion cells in a row", reply([](netkit::BitStream& s) {
             s.WriteUInt32(1);
             netkit::StringCompressor::EncodeString("c", 32, s);
             s.WriteUInt8(0);
             s.WriteUInt32(1);
             s.WriteUInt32(7);
             s.WriteUInt32(1000000000u);
         })},
        {"a cell at the column count", reply([&](netkit::BitStream& s) { mastertable::WriteQueryReply(s, pastColumns); })},
        {"a binary cell longer than the reply", reply([](netkit::BitStream& s) {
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
             for (size_t i = 0; i + 1 < goodBody.GetNumberOfBytesUsed(); ++i)
                 s.WriteUInt8(goodBody.GetData()[i]);
         })},
    };
    for (const Case& c : cases)
    {
        netkit::BitStream in = c.body;
        mastertable::Table t;
        EXPECT_FALSE(mastertable::ReadQueryReply(in, t)) << c.why;
        EXPECT_TRUE(t.columns.empty() && t.rows.empty()) << c.why;
        MasterServerInterface master;
        const std::vector<uint8_t> p = Packet(MasterServerInterface::kQueryReply, c.body);
        master.ProcessPacket(p.data(), p.size(), master.GetMasterServerAddress());
        EXPECT_TRUE(master.GetHostList().empty()) << c.why;
    }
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
    const int32_t level = NetworkManager::Get().GetDebugLevel();
    NetworkManager::Get().SetDebugLevel(1);
    MasterServerInterface master;
    EXPECT_EQ(master.GetMasterServerAddress().port, 23466);
    EXPECT_EQ(master.GetRowID(), -1);
    const netkit::SystemAddress from = master.GetMasterServerAddress();
    auto send = [&](std::vector<uint8_t> p) { master.ProcessPacket(p.data(), p.size(), from); };
    send({200, 0, 0, 0x01, 0x02});
    EXPECT_EQ(master.GetRowID(), 258);
    EXPECT_EQ(Logged(log, "Received identifier 258 from master server"), 1u);
    netkit::BitStream redirect;
    redirect.WriteUInt32(~0x7F000001u);
    redirect.WriteUInt16(23467);
    redirect.WriteUInt32(~0x0A000002u);
    redirect.WriteUInt16(50005);
    send(Packet(MasterServerInterface::kRedirect, redirect));
    EXPECT_EQ(master.GetMasterServerAddress().ToString(), "127.0.0.1:23467");
    EXPECT_EQ(master.GetFacilitatorAddress().ToString(), "10.0.0.2:50005");
    send({201, 1, 2});
    EXPECT_EQ(Logged(log, "A damaged redirect from the master server"), 1u);
    EXPECT_EQ(master.GetMasterServerAddress().ToString(), "127.0.0.1:23467");
    // A text of 5 bytes claimed, 3 present: logged with what came.
    send({202, 0, 0, 0, 5, 'h', 'e', 'y'});
    EXPECT_EQ(Logged(log, "Message from master server: hey"), 1u);
    send({202, 0x80, 0, 0, 0, 'x'});
    EXPECT_EQ(Logged(log, "Message from master server:"), 1u) << "a negative length logs nothing";
    send({99});
    EXPECT_EQ(Logged(log, "Unknown message from master server (0.0.0.0:23466) 99"), 1u);
    master.SetUpdateRate(3);
    master.SetDedicatedServer(true);
    master.NetworkShutdown();
    EXPECT_EQ(master.GetMasterServerAddress().ToString(), "0.0.0.0:23466");
    EXPECT_EQ(master.GetRowID(), -1);
    EXPECT_EQ(master.GetUpdateRate(), 10);
    EXPECT_FALSE(master.GetDedicatedServer());
    NetworkManager::Get().SetDebugLevel(level);
}
