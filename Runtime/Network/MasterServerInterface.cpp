/*
 * Registers a running server as a row on a master server and fetches the rows of other hosts. The
 * mastertable functions write and read the messages; the class decides when to send them.
 * Registration uses the network manager's peer, while list queries use a separate peer that is
 * dropped after a time without queries. If no connection exists, a request stores its arguments,
 * sets a pending flag and connects; ProcessPacket repeats it once the connection is accepted.
 * NetworkUpdate refreshes the row and receives the query peer's packets, and results reach game
 * objects as messages.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkPing.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace mastertable
{
namespace
{
// The fewest bits a column header (an empty name, its type), a row (identifier and
// cell count) and a cell (column index, an empty name, type, empty bit) can take: a
// count is bounded by them before anything is kept for it.
constexpr size_t kMinColumnBits = 8 + 8;
constexpr size_t kMinRowBits = 64;
constexpr size_t kMinCellBits = 32 + 8 + 8 + 1;

// Sends the bit pattern of the double as a 64-bit integer, so the value arrives without rounding.
// ReadDouble reverses this and accepts whatever pattern comes, NaN included, so users of the
// number must check its range.
void WriteDouble(netkit::BitStream& out, double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    out.WriteUInt64(bits);
}

bool ReadDouble(netkit::BitStream& in, double& v)
{
    uint64_t bits = 0;
    if (!in.ReadUInt64(bits))
        return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
}
} // namespace

// Cells are searched in order and the first match wins if a column occurs twice. The pointer leads
// into this row, so it must not be used after the cells change.
const Cell* Row::Find(uint32_t column) const
{
    for (const auto& c : cells)
        if (c.first == column)
            return &c.second;
    return nullptr;
}

// The order is column name, type, empty flag, value. An empty cell ends at its flag, and a type
// that is neither numeric nor string is written as bytes with a length in front. ReadCell depends
// on this order.
void WriteCell(netkit::BitStream& out, const Cell& cell)
{
    netkit::StringCompressor::EncodeString(cell.column, kMaxColumnName, out);
    out.WriteUInt8(cell.type);
    out.WriteBit(cell.empty);
    if (cell.empty)
        return;
    if (cell.type == kNumeric)
        WriteDouble(out, cell.number);
    else if (cell.type == kString)
        netkit::StringCompressor::EncodeString(cell.text, kMaxText, out);
    else
    {
        out.WriteUInt32(uint32_t(cell.bytes.size()));
        out.WriteBytes(cell.bytes.data(), cell.bytes.size());
    }
}

// The cell is reset first, so no value from an earlier use remains. On failure it may be partly
// filled and should be thrown away.
bool ReadCell(netkit::BitStream& in, Cell& cell)
{
    cell = Cell();
    if (!netkit::StringCompressor::DecodeString(cell.column, kMaxColumnName, in) || !in.ReadUInt8(cell.type) || !in.ReadBit(cell.empty))
        return false;
    // No value follows an empty cell, but its type must still be in range.
    if (cell.empty)
        return cell.type <= kBinary;
    switch (cell.type)
    {
        case kNumeric:
            return ReadDouble(in, cell.number);
        case kString:
            return netkit::StringCompressor::DecodeString(cell.text, kMaxText, in);
        case kBinary:
        {
            uint32_t n = 0;
            // The length is checked against the limit and the bits that are left before memory is
            // taken for it. A length of 1000 needs 8000 unread bits; with fewer, the cell is
            // refused before the resize.
            if (!in.ReadUInt32(n) || n > kMaxBinaryBytes || size_t(n) * 8 > in.GetNumberOfUnreadBits())
                return false;
            cell.bytes.resize(n);
            return in.ReadBytes(cell.bytes.data(), n);
        }
        default:
            return false;
    }
}

// Writes the columns first, then the rows, each list with its count in front. A cell is preceded
// by the index of its column, which ReadQueryReply checks against the column count, so both
// functions must change together.
void WriteQueryReply(netkit::BitStream& out, const Table& table)
{
    out.WriteUInt32(uint32_t(table.columns.size()));
    for (const auto& c : table.columns)
    {
        netkit::StringCompressor::EncodeString(c.first, kMaxHeaderName, out);
        out.WriteUInt8(c.second);
    }
    out.WriteUInt32(uint32_t(table.rows.size()));
    for (const Row& r : table.rows)
    {
        out.WriteUInt32(r.id);
        out.WriteUInt32(uint32_t(r.cells.size()));
        for (const auto& c : r.cells)
        {
            out.WriteUInt32(c.first);
            WriteCell(out, c.second);
        }
    }
}

// Either the whole reply is read or the table comes back empty: fail clears what was read so far,
// so a caller never gets half a table.
bool ReadQueryReply(netkit::BitStream& in, Table& table)
{
    table = Table();
    auto fail = [&] {
        table = Table();
        return false;
    };
    uint32_t columns = 0;
    // A column takes at least 16 bits, so 160 unread bits allow at most 10 columns. This keeps a
    // short packet with a huge count from causing a large allocation.
    if (!in.ReadUInt32(columns) || columns > kMaxColumns || size_t(columns) * kMinColumnBits > in.GetNumberOfUnreadBits())
        return fail();
    table.columns.resize(columns);
    for (auto& c : table.columns)
        if (!netkit::StringCompressor::DecodeString(c.first, kMaxHeaderName, in) || !in.ReadUInt8(c.second))
            return fail();
    uint32_t rows = 0;
    // The same bound for rows: each needs 32 bits for its identifier and 32 for its cell count, so
    // 640 unread bits allow at most 10 rows.
    if (!in.ReadUInt32(rows) || rows > kMaxRows || size_t(rows) * kMinRowBits > in.GetNumberOfUnreadBits())
        return fail();
    table.rows.resize(rows);
    for (Row& r : table.rows)
    {
        uint32_t cells = 0;
        // A row may not have more cells than the reply has columns. At 49 bits or more for each
        // cell, 100 unread bits leave room for two.
        if (!in.ReadUInt32(r.id) || !in.ReadUInt32(cells) || cells > columns || size_t(cells) * kMinCellBits > in.GetNumberOfUnreadBits())
            return fail();
        r.cells.resize(cells);
        for (auto& c : r.cells)
            // A cell of a column the reply does not have is not read at all.
            if (!in.ReadUInt32(c.first) || c.first >= columns || !ReadCell(in, c.second))
                return fail();
    }
    return true;
}
namespace
{
// The string follows only if the bit is set. A reader that skipped the bit, or read the string
// regardless, would take the following fields from the wrong position.
void WritePassword(netkit::BitStream& out, bool has, const std::string& password)
{
    out.WriteBit(has);
    if (has)
        netkit::StringCompressor::EncodeString(password, kMaxPassword, out);
}

bool ReadPassword(netkit::BitStream& in, bool& has, std::string& password)
{
    password.clear();
    return in.ReadBit(has) && (!has || netkit::StringCompressor::DecodeString(password, kMaxPassword, in));
}

// The three bytes must equal kProtocolVersion exactly; a message of another version is refused,
// not converted.
bool ReadVersion(netkit::BitStream& in)
{
    uint8_t v[3] = {};
    return in.ReadUInt8(v[0]) && in.ReadUInt8(v[1]) && in.ReadUInt8(v[2]) && v[0] == kProtocolVersion[0] && v[1] == kProtocolVersion[1] &&
           v[2] == kProtocolVersion[2];
}

void WriteVersion(netkit::BitStream& out)
{
    for (uint8_t v : kProtocolVersion)
        out.WriteUInt8(v);
}
} // namespace

void WriteQuery(netkit::BitStream& out, const Query& query)
{
    out.WriteUInt8(kQuery);
    WriteVersion(out);
    netkit::StringCompressor::EncodeString(query.table, kMaxTableName, out);
    WritePassword(out, query.hasPassword, query.password);
    // The count is one byte, so it and the loop stop at the same 255. Of 300 columns the first 255
    // are sent and the count still agrees with what follows. The row identifiers below, and the
    // cells in WriteUpdateRow, follow the same rule.
    out.WriteUInt8(uint8_t(std::min<size_t>(query.columns.size(), 255)));
    for (size_t i = 0; i < query.columns.size() && i < 255; ++i)
        netkit::StringCompressor::EncodeString(query.columns[i], kMaxQueryColumnName, out);
    out.WriteUInt8(0);   // filters
    out.WriteUInt8(uint8_t(std::min<size_t>(query.rowIDs.size(), 255)));
    for (size_t i = 0; i < query.rowIDs.size() && i < 255; ++i)
        out.WriteUInt32(query.rowIDs[i]);
}

void WriteUpdateRow(netkit::BitStream& out, const UpdateRow& update)
{
    out.WriteUInt8(kUpdateRow);
    WriteVersion(out);
    netkit::StringCompressor::EncodeString(update.table, kMaxTableName, out);
    WritePassword(out, update.hasPassword, update.password);
    out.WriteUInt8(update.mode);
    out.WriteBit(update.hasRowID);
    // The identifier is left out when the flag is clear, so a row without one asks for a new entry
    // and no placeholder value is sent.
    if (update.hasRowID)
        out.WriteUInt32(update.rowID);
    out.WriteUInt8(uint8_t(std::min<size_t>(update.cells.size(), 255)));
    for (size_t i = 0; i < update.cells.size() && i < 255; ++i)
        WriteCell(out, update.cells[i]);
}

// Unlike a query or an update, this message carries no version; ReadRemoveRow expects the table
// name directly after the identifier.
void WriteRemoveRow(netkit::BitStream& out, const RemoveRow& remove)
{
    out.WriteUInt8(kRemoveRow);
    netkit::StringCompressor::EncodeString(remove.table, kMaxTableName, out);
    WritePassword(out, remove.hasPassword, remove.password);
    out.WriteUInt32(remove.rowID);
}

// Returns false at the first field that is missing or does not fit, and the query may then be
// partly filled. The lists can be resized directly from their counts, since one byte cannot ask
// for more than 255 entries.
bool ReadQuery(netkit::BitStream& in, Query& query)
{
    query = Query();
    uint8_t id = 0, columns = 0, filters = 0, rows = 0;
    if (!in.ReadUInt8(id) || id != kQuery || !ReadVersion(in) || !netkit::StringCompressor::DecodeString(query.table, kMaxTableName, in) ||
        !ReadPassword(in, query.hasPassword, query.password) || !in.ReadUInt8(columns))
        return false;
    query.columns.resize(columns);
    for (std::string& c : query.columns)
        if (!netkit::StringCompressor::DecodeString(c, kMaxQueryColumnName, in))
            return false;
    // Only an empty filter list is accepted, because there is no code here to read past a filter
    // to the fields after it.
    if (!in.ReadUInt8(filters) || filters != 0 || !in.ReadUInt8(rows))
        return false;
    query.rowIDs.resize(rows);
    for (uint32_t& r : query.rowIDs)
        if (!in.ReadUInt32(r))
            return false;
    return true;
}

// Reads in the order WriteUpdateRow writes. The row identifier is read only if its flag is set, so
// without it the cell count comes right after the flag.
bool ReadUpdateRow(netkit::BitStream& in, UpdateRow& update)
{
    update = UpdateRow();
    uint8_t id = 0, cells = 0;
    if (!in.ReadUInt8(id) || id != kUpdateRow || !ReadVersion(in) || !netkit::StringCompressor::DecodeString(update.table, kMaxTableName, in) ||
        !ReadPassword(in, update.hasPassword, update.password) || !in.ReadUInt8(update.mode) || !in.ReadBit(update.hasRowID) ||
        (update.hasRowID && !in.ReadUInt32(update.rowID)) || !in.ReadUInt8(cells))
        return false;
    update.cells.resize(cells);
    for (Cell& c : update.cells)
        if (!ReadCell(in, c))
            return false;
    return true;
}

bool ReadRemoveRow(netkit::BitStream& in, RemoveRow& remove)
{
    remove = RemoveRow();
    uint8_t id = 0;
    return in.ReadUInt8(id) && id == kRemoveRow && netkit::StringCompressor::DecodeString(remove.table, kMaxTableName, in) &&
           ReadPassword(in, remove.hasPassword, remove.password) && in.ReadUInt32(remove.rowID);
}
} // namespace mastertable

namespace
{
void Announce(const MessageIdentifier& message, int64_t value)
{
    MessageData data;
    data.type = MessageIdentifier::kInt;
    data.intValue = value;
    SendMessageToAllActiveGameObjects(message, data);
}

// An address as the master server writes one: the IPv4 address in network order with every bit inverted, then the port.
bool ReadInvertedAddress(netkit::BitStream& in, netkit::SystemAddress& address)
{
    uint32_t ip = 0;
    uint16_t port = 0;
    if (!in.ReadUInt32(ip) || !in.ReadUInt16(port))
        return false;
    // Inverting the bits again gives the address: 0x80FFFFFE becomes 0x7F000001, which is
    // 127.0.0.1. The port is not inverted.
    address.ip = ~ip;
    address.port = port;
    return true;
}


bool HasText(const mastertable::Cell* c) { return c && !c->empty && c->type == mastertable::kString && !c->text.empty(); }
double NumberOf(const mastertable::Cell* c) { return c && !c->empty && c->type == mastertable::kNumeric ? c->number : 0.0; }
int32_t IntOf(const mastertable::Cell* c)
{
    // A number outside int (or not a number) is no count of players or port.
    const double v = NumberOf(c);
    // The range test comes before the cast because converting a double that does not fit an int is
    // undefined. NaN fails both comparisons and gives 0, 3000000000 gives 0, and 7.9 gives 7.
    return v >= -2147483648.0 && v <= 2147483647.0 ? int32_t(v) : 0;
}
} // namespace

// The order is part of the code: Construct, UpdateHostRow and the log text in RegisterHost use
// these positions as plain indexes. In a query reply the same columns are found four places later,
// so the game name is 1 here and 5 in HostsOf.
const char* const MasterServerInterface::kHostRowColumns[kHostRowCells] = {"NAT", "Game name", "Connected players", "Player limit",
                                                                       "Password protected", "IP address", "Port", "Comment"};

MasterServerInterface::MasterServerInterface() : GlobalGameManager(kMemBaseObject, kCreateObjectDefault)
{
    Construct();
}

MasterServerInterface::MasterServerInterface(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    Construct();
}

// Only the query peer belongs to this object; the peer used for registration is the network
// manager's and is left alone.
MasterServerInterface::~MasterServerInterface()
{
    if (m_QueryPeer)
        m_QueryPeer->Shutdown();
}

void MasterServerInterface::Construct()
{
    m_MasterServerAddress.port = kDefaultPort;
    m_HostRow.resize(kHostRowCells);
    for (int i = 0; i < kHostRowCells; ++i)
    {
        m_HostRow[size_t(i)].column = kHostRowColumns[i];
        // Cells 1 and 7 hold text, 5 holds the address bytes and the others hold numbers.
        // WriteCell chooses what to send by this type, so it must match the field UpdateHostRow
        // fills.
        m_HostRow[size_t(i)].type = i == 1 || i == 7 ? mastertable::kString : i == 5 ? mastertable::kBinary : mastertable::kNumeric;
    }
}

MasterServerInterface* MasterServerInterface::GetIfExists()
{
    Object* o = GetManagerIfExists(kMasterServerInterface);
    // The class is compared before the cast, so an object of another type in the manager slot
    // gives null, just like an empty slot.
    return o && o->GetClassID() == ClassID(MasterServerInterface) ? static_cast<MasterServerInterface*>(o) : nullptr;
}

// A manager set on this object comes before the global one, so the time, the peer and the log
// messages come from the same manager.
NetworkManager& MasterServerInterface::Network() const { return m_Network ? *m_Network : NetworkManager::Get(); }

double MasterServerInterface::NowSeconds() const { return Network().GetTimeMs() / 1000.0; }

// Forgets the registration, the query and the host list without sending a removal to the master
// server. An address that was set or taken from a redirect is dropped too, so it has to be set
// again before the next use.
void MasterServerInterface::NetworkShutdown()
{
    if (m_QueryPeer)
    {
        m_QueryPeer->Shutdown();
        m_QueryPeer.reset();
    }
    m_HostList.clear();
    m_MasterServerAddress = netkit::SystemAddress();
    m_MasterServerAddress.port = kDefaultPort;
    m_RegisteredGameType.clear();
    m_QueryGameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingRegister = false;
    m_PendingQuery = false;
    m_RowID = -1;
    m_Registered = false;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

void MasterServerInterface::SendToMaster(netkit::Peer& peer, const netkit::BitStream& s)
{
    peer.Send(s, netkit::RELIABLE_ORDERED, 0, m_MasterServerAddress, false, Network().GetTimeMs());
}

// While the message is being sent, the flag makes RegisterHost and QueryHostList refuse to run.
// Otherwise a handler that retries at once with the same empty game type would fail, be called
// again and recurse without end. The earlier value is restored instead of false, so a nested
// failure does not lift the block for the outer handler.
void MasterServerInterface::AnnounceFailure(const MessageIdentifier& message, int64_t value)
{
    const bool outer = m_InFailureHandler;
    m_InFailureHandler = true;
    Announce(message, value);
    m_InFailureHandler = outer;
}

bool MasterServerInterface::CheckAddress() const
{
    if (m_MasterServerAddress.ip != 0)
        return true;
    // No outside service is known: an address must be set (the player's -masterserver, or a script).
    ErrorString("Cannot resolve master server address, you must be connected to the internet before using it or set the address to something "
                "accessible to you.");
    return false;
}

// True means a row can be sent right now. False means either that nothing can be done or that a
// connection attempt has started; in the second case m_PendingRegister is set and ProcessPacket
// continues with RegisterHost.
bool MasterServerInterface::EnsureRegistrationConnection()
{
    netkit::Peer* peer = Network().GetPeer();
    if (!peer || !CheckAddress())
        return false;
    if (peer->IsConnectedTo(m_MasterServerAddress))
        return true;
    if (!peer->Connect(m_MasterServerAddress, "", Network().GetTimeMs()))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        AnnounceFailure(kMessageOnFailedToConnectToMasterServer, -5);
        return false;
    }
    Network().Info("Attempting to connect to master server at " + m_MasterServerAddress.ToString());
    m_PendingRegister = true;
    return false;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment)
{
    const double now = NowSeconds();
    if (m_InFailureHandler)
    {
        ErrorString("A host registration from a master server failure handler was refused; retry on a later frame.");
        return;
    }
    // Silently ignored while a connection is being made or too soon after the last send. With an
    // interval of 2 seconds, a row sent at 100 blocks calls until 102.
    if (m_PendingRegister || m_LastUpdateTime > now - kRegistrationIntervalSeconds)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        AnnounceFailure(kMessageOnMasterServerEvent, kRegistrationFailedGameType);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        AnnounceFailure(kMessageOnMasterServerEvent, kRegistrationFailedGameName);
        return;
    }
    // The row contains the server's port, so there must be a running server with a port before
    // there is anything to publish.
    if (Network().GetPeerType() != NetworkManager::kServer || Network().GetOwnAddress().port == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        AnnounceFailure(kMessageOnMasterServerEvent, kRegistrationFailedNoServer);
        return;
    }
    // Stored before the connection check, because the call that ProcessPacket repeats after
    // connecting takes its arguments from these members.
    m_RegisteredGameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    if (!EnsureRegistrationConnection())
        return;
    // The result is not used: a registration sends the row even if nothing in it has changed,
    // unlike SendHostUpdate.
    UpdateHostRow();
    m_LastUpdateTime = now;
    SendRow(false);
    const std::string players = std::to_string(int64_t(m_HostRow[2].number)), limit = std::to_string(int64_t(m_HostRow[3].number));
    Network().Full(std::string("Sent host registration to master server, registering a ") + (m_HostRow[0].number != 0.0 ? "" : "non-") +
                   "NAT assisted game as\n \"" + m_GameName + "\", " + players + ", " + limit + ", " +
                   (m_HostRow[4].number != 0.0 ? "password protected" : "not password protected") + ", \"" + m_Comment + "\"");
    // From here NetworkUpdate may refresh the row, and an identifier that arrives is kept instead
    // of being answered with a removal.
    m_Registered = true;
}

void MasterServerInterface::SendRow(bool withRowID)
{
    netkit::Peer* peer = Network().GetPeer();
    if (!peer)
        return;
    mastertable::UpdateRow update;
    update.table = m_RegisteredGameType;
    update.hasRowID = withRowID;
    // With no identifier yet, -1 becomes 0xFFFFFFFF here, but WriteUpdateRow does not write it
    // because hasRowID is then false.
    update.rowID = uint32_t(m_RowID);
    update.cells = m_HostRow;
    netkit::BitStream s;
    mastertable::WriteUpdateRow(s, update);
    SendToMaster(*peer, s);
}

void MasterServerInterface::SendHostUpdate()
{
    // The connection is checked first because UpdateHostRow stores the new values as it compares.
    // Run without a connection, it would mark a change as known that was never sent. An unchanged
    // row returns before m_LastUpdateTime moves, so the next frames compare again and the first
    // change goes out at once.
    if (!EnsureRegistrationConnection() || !UpdateHostRow())
        return;
    m_LastUpdateTime = NowSeconds();
    if (m_RowID != -1)
    {
        SendRow(true);
        Network().Info("Sent host update to master server with identifier " + std::to_string(m_RowID));
    }
    else
    {
        SendRow(false);
        Network().Info("Sent new host update to master server");
    }
    m_Registered = true;
}

// Collects the current values, compares them with the row last stored, and overwrites the row only
// if something differs. The result says whether there was a change; a cell marked empty counts as
// one.
bool MasterServerInterface::UpdateHostRow()
{
    NetworkManager& network = Network();
    // The kit listens on loopback only: that is the one address a player can reach it at.
    std::vector<std::string> addresses;
    if (network.GetOwnAddress().ip == 0x7F000001u)
        addresses.push_back("127.0.0.1");
    else
        addresses = GetLocalIPs();
    if (addresses.empty())
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
    std::vector<uint8_t> ip;
    for (const std::string& a : addresses)
    {
        uint8_t slot[16] = {};
        std::memcpy(slot, a.data(), std::min<size_t>(a.size(), 15));
        ip.insert(ip.end(), slot, slot + 16);
    }
    // A server that is not dedicated counts itself as a player, in both the count and the limit: 3
    // connected players with a limit of 8 are published as 4 of 9.
    const double own = m_DedicatedServer ? 0.0 : 1.0;
    // Positions 1, 5 and 7 are only fillers. Those cells carry text or bytes, and WriteCell does
    // not send the number of such a cell.
    const double values[kHostRowCells] = {network.GetUseNat() ? 1.0 : 0.0,
                                          0.0,
                                          double(network.GetPlayers().size()) + own,
                                          double(network.GetMaxConnections()) + own,
                                          network.GetPeer() && network.GetPeer()->HasIncomingPassword() ? 1.0 : 0.0,
                                          0.0,
                                          double(network.GetOwnAddress().port),
                                          0.0};
    const auto numberIs = [&](int i) { return !m_HostRow[size_t(i)].empty && m_HostRow[size_t(i)].number == values[i]; };
    const auto textIs = [&](int i, const std::string& t) { return !m_HostRow[size_t(i)].empty && m_HostRow[size_t(i)].text == t; };
    const mastertable::Cell& ipCell = m_HostRow[5];
    if (numberIs(0) && textIs(1, m_GameName) && !ipCell.empty && !ip.empty() && ipCell.bytes == ip && numberIs(2) && numberIs(3) && numberIs(4) &&
        numberIs(6) && textIs(7, m_Comment))
        return false;
    for (int i = 0; i < kHostRowCells; ++i)
    {
        mastertable::Cell& c = m_HostRow[size_t(i)];
        c.empty = false;
        c.number = values[i];
    }
    m_HostRow[1].text = m_GameName;
    m_HostRow[5].bytes = ip;
    m_HostRow[7].text = m_Comment;
    return true;
}

void MasterServerInterface::UnregisterHost()
{
    NetworkManager& network = Network();
    // A removal can be sent only if the identifier is known and the connection stands. It must
    // happen before the members below are cleared, since the message is built from them.
    if (netkit::Peer* peer = network.GetPeer())
        if (peer->IsConnectedTo(m_MasterServerAddress) && m_RowID != -1)
        {
            mastertable::RemoveRow remove;
            remove.table = m_RegisteredGameType;
            remove.rowID = uint32_t(m_RowID);
            netkit::BitStream s;
            mastertable::WriteRemoveRow(s, remove);
            SendToMaster(*peer, s);
        }
    // The table is kept: an identifier still on its way is removed from it when it comes.
    m_RowID = -1;
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
    m_PendingRegister = false;
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    const double nowMs = Network().GetTimeMs();
    if (m_InFailureHandler)
    {
        ErrorString("A host list request from a master server failure handler was refused; retry on a later frame.");
        return;
    }
    // A second request during the connection attempt is dropped, even for another game type; the
    // stored type is the one that will be asked for.
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Kept for two later uses: repeating the query after a connection or redirect, and naming the
    // game type of the hosts in the reply, which HostsOf takes from its caller.
    m_QueryGameType = gameType;
    if (!CheckAddress())
        return;
    // Only this branch sends the query. The code below creates a peer if needed and connects, and
    // then ProcessPacket calls this method again to arrive here.
    if (m_QueryPeer && m_QueryPeer->IsActive() && m_QueryPeer->IsConnectedTo(m_MasterServerAddress))
    {
        m_LastQueryTime = nowMs / 1000.0;
        mastertable::Query query;
        query.table = m_QueryGameType;
        netkit::BitStream s;
        mastertable::WriteQuery(s, query);
        SendToMaster(*m_QueryPeer, s);
        return;
    }
    if (!m_QueryPeer || !m_QueryPeer->IsActive())
    {
        // The number is derived from that of the network manager's peer; XOR with a nonzero
        // constant makes sure that the two differ.
        m_QueryPeer = std::make_unique<netkit::Peer>(Network().GetPeer() ? Network().GetPeer()->GetGuid() ^ 0x5157u : 0x51570001u);
        if (!m_QueryPeer->Startup(netkit::OpenLoopbackSocket(0), 1))
        {
            m_QueryPeer.reset();
            AnnounceFailure(kMessageOnFailedToConnectToMasterServer, kQueryPeerStartFailed);
            return;
        }
    }
    if (!m_QueryPeer->Connect(m_MasterServerAddress, "", nowMs))
    {
        if (m_QueryPeer->IsActive() && m_QueryPeer->GetConnectionCount() >= 1)
            ErrorString("Internal error while connecting to master server. Too many connected peers.");
        else
        {
            ErrorString("Internal error while attempting to connect to master server.");
            AnnounceFailure(kMessageOnFailedToConnectToMasterServer, -3);
        }
        return;
    }
    // The peer's lifetime is counted from here, so the connection attempt has the full period
    // before NetworkUpdate drops the peer.
    m_LastQueryTime = nowMs / 1000.0;
    m_PendingQuery = true;
}

// The pending flag is cleared along with the peer; left set, it would make QueryHostList ignore
// later requests. The host list already received stays.
void MasterServerInterface::DisconnectQueryPeer()
{
    if (!m_QueryPeer)
        return;
    m_QueryPeer->CloseConnection(m_MasterServerAddress, true, Network().GetTimeMs());
    m_QueryPeer->Shutdown();
    m_QueryPeer.reset();
    m_PendingQuery = false;
}

void MasterServerInterface::NetworkUpdate() { NetworkUpdate(Network().GetTimeMs()); }

void MasterServerInterface::NetworkUpdate(double nowMs)
{
    const double now = nowMs / 1000.0;
    // A rate of zero or less turns refreshes off. With a rate of 10 and a last send at 100, the
    // row is due after 110, not at it. A pending connection is left to finish, since it ends in a
    // registration anyway.
    if (m_UpdateRate > 0 && m_Registered && now - m_LastUpdateTime > double(m_UpdateRate) && m_GameName.size() >= 2 && !m_PendingRegister)
        SendHostUpdate();
    if (!m_QueryPeer)
        return;
    // Each query restarts this period through m_LastQueryTime, so a peer in regular use stays
    // connected.
    if (m_QueryPeer->IsActive() && now > m_LastQueryTime + kQueryPeerLifeSeconds)
    {
        DisconnectQueryPeer();
        return;
    }
    // Bounded: a flood of packets waits for the next frame.
    for (int i = 0; i < 256 && m_QueryPeer; ++i)
    {
        std::unique_ptr<netkit::Packet> packet = m_QueryPeer->Receive(nowMs);
        if (!packet)
            break;
        ProcessPacket(packet->data.data(), packet->data.size(), packet->address, true);
    }
}

// Turns table rows into hosts by fixed column numbers, 4 to 12. A name, an address, a port other
// than 0 and the text in column 12 are required; a row without one of them is logged and skipped,
// and the rest are still returned. Other missing numbers become 0.
std::vector<HostData> MasterServerInterface::HostsOf(const mastertable::Table& table, const std::string& gameType)
{
    std::vector<HostData> hosts;
    for (const mastertable::Row& row : table.rows)
    {
        const mastertable::Cell* address = row.Find(9);
        if (!HasText(row.Find(5)) || !address || address->empty || address->type != mastertable::kBinary || address->bytes.empty() ||
            IntOf(row.Find(10)) == 0 || !HasText(row.Find(12)))
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        HostData h;
        h.useNat = IntOf(row.Find(4));
        h.gameType = gameType;
        h.gameName = row.Find(5)->text;
        h.connectedPlayers = IntOf(row.Find(6));
        h.playerLimit = IntOf(row.Find(7));
        h.passwordProtected = NumberOf(row.Find(8)) != 0.0;
        h.port = IntOf(row.Find(10));
        if (HasText(row.Find(11)))
            h.comment = row.Find(11)->text;
        h.guid = row.Find(12)->text;
        const std::vector<uint8_t>& ip = address->bytes;
        // The address bytes are read back in the 16-byte pieces UpdateHostRow writes: 32 bytes
        // give up to two addresses, ending early at a piece that starts with zero. With a size
        // such as 20 the host is still listed, but without addresses. strnlen stops at 16 if a
        // piece has no closing zero.
        if (ip.size() % 16 != 0)
            ErrorString(("Malformed data inside IP information packet. Size was " + std::to_string(double(ip.size()))).c_str());
        else
            for (size_t at = 0; at < ip.size() && ip[at] != 0; at += 16)
                h.ip.emplace_back(reinterpret_cast<const char*>(&ip[at]), strnlen(reinterpret_cast<const char*>(&ip[at]), 16));
        hosts.push_back(std::move(h));
    }
    return hosts;
}

// Handles packets of both connections, chosen by the first byte. fromQueryPeer says which one a
// packet came on, and so which pending flag it settles and which request is repeated.
void MasterServerInterface::ProcessPacket(const uint8_t* data, size_t length, const netkit::SystemAddress& from, bool fromQueryPeer)
{
    if (!data || length == 0)
        return;
    netkit::BitStream in(data, length);
    // Moves the reader past the identifier, so the cases below begin at their first field.
    in.IgnoreBits(8);
    switch (data[0])
    {
        case netkit::ID_CONNECTION_REQUEST_ACCEPTED:
            Network().Info("Connected to master server at " + from.ToString());
            if (!fromQueryPeer && m_PendingRegister)
            {
                // Cleared before the call, because RegisterHost returns at once while it is set.
                // The query flag below is cleared early for the same reason.
                m_PendingRegister = false;
                // This master server has not had the row yet (a redirect or a lost connection
                // may have come within two seconds of the last send): the guard does not hold here.
                m_LastUpdateTime = kNever;
                RegisterHost(m_RegisteredGameType, m_GameName, m_Comment);
            }
            if (fromQueryPeer && m_PendingQuery)
            {
                m_PendingQuery = false;
                QueryHostList(m_QueryGameType);
            }
            break;
        case netkit::ID_CONNECTION_ATTEMPT_FAILED:
            ErrorString(("Failed to connect to master server at " + from.ToString()).c_str());
            if (fromQueryPeer)
                m_PendingQuery = false;
            else
            {
                m_PendingRegister = false;
                m_Registered = false;
            }
            AnnounceFailure(kMessageOnFailedToConnectToMasterServer, netkit::ID_CONNECTION_ATTEMPT_FAILED);
            break;
        case netkit::ID_ALREADY_CONNECTED:
            Network().Error("Already connected to the master server, the server probably hasn't cleaned up because of an abrupt disconnection.");
            if (fromQueryPeer)
                m_PendingQuery = false;
            AnnounceFailure(kMessageOnFailedToConnectToMasterServer, netkit::ID_ALREADY_CONNECTED);
            break;
        case netkit::ID_DISCONNECTION_NOTIFICATION:
            Network().Info("Disconnected from master server");
            if (fromQueryPeer)
                m_PendingQuery = false;
            // Sent with Announce and not AnnounceFailure, so a handler of this message may
            // register or query again straight away.
            Announce(kMessageOnDisconnectedFromMasterServer, netkit::ID_DISCONNECTION_NOTIFICATION);
            break;
        case netkit::ID_CONNECTION_LOST:
            // Only a registered server that lost this very master server reconnects by itself.
            // Other losses, including those of the query peer, are just reported.
            if (!fromQueryPeer && Network().GetPeerType() == NetworkManager::kServer && from == m_MasterServerAddress && m_Registered)
            {
                Network().Info("Lost connection to master server, reconnecting and resending host info");
                m_PendingRegister = false;
                m_Registered = false;
                // The row counts as unsent, so the resend is not skipped as unchanged.
                for (mastertable::Cell& c : m_HostRow)
                    c.empty = true;
                // With the connection gone this normally only starts a new one; the row itself is
                // sent by RegisterHost once the master server accepts.
                SendHostUpdate();
            }
            else
            {
                ErrorString("Connection with master server lost");
                if (fromQueryPeer)
                    m_PendingQuery = false;
                Announce(kMessageOnDisconnectedFromMasterServer, netkit::ID_CONNECTION_LOST);
            }
            break;
        case kBanned:
            ErrorString("Temporarily banned from the master server");
            if (fromQueryPeer)
                m_PendingQuery = false;
            AnnounceFailure(kMessageOnFailedToConnectToMasterServer, kBanned);
            break;
        case kQueryReply:
        {
            Network().Info("Incoming host list query response from master server.");
            // Cleared before reading, so a damaged reply leaves an empty list and not the old one.
            // The event is announced in both cases, and a handler may therefore find no hosts.
            m_HostList.clear();
            mastertable::Table table;
            if (mastertable::ReadQueryReply(in, table))
                m_HostList = HostsOf(table, m_QueryGameType);
            Announce(kMessageOnMasterServerEvent, kHostListReceived);
            break;
        }
        case kUnknownGameType:
            ErrorString("Unkown game type");
            break;
        case kIncorrectPassword:
            ErrorString("Incorrect master server password");
            break;
        case kRowIdentifier:
        {
            uint32_t id = 0;
            if (!in.ReadUInt32(id))
            {
                ErrorString(("A damaged row identifier from the master server at " + from.ToString() + " was dropped").c_str());
                break;
            }
            Network().Info("Received identifier " + std::to_string(id) + " from master server");
            if (!m_Registered && !m_PendingRegister)
            {
                // The host unregistered while this row was on its way: take it off the list.
                if (netkit::Peer* peer = Network().GetPeer(); peer && !fromQueryPeer)
                {
                    mastertable::RemoveRow remove;
                    remove.table = m_RegisteredGameType;
                    remove.rowID = id;
                    netkit::BitStream s;
                    mastertable::WriteRemoveRow(s, remove);
                    SendToMaster(*peer, s);
                }
                Network().Info("Removed row " + std::to_string(id) + " of a host no longer registered");
                break;
            }
            // From now on SendHostUpdate changes this row instead of adding another, and
            // UnregisterHost can name it for removal.
            m_RowID = int32_t(id);
            Announce(kMessageOnMasterServerEvent, kRegistrationSucceeded);
            break;
        }
        case kRedirect:
        {
            netkit::SystemAddress master, facilitator;
            // Both addresses must be read before a member changes, so a cut-off redirect leaves
            // the current master server and facilitator in use.
            if (!ReadInvertedAddress(in, master) || !ReadInvertedAddress(in, facilitator))
            {
                ErrorString(("A damaged redirect from the master server at " + from.ToString() + " was dropped").c_str());
                break;
            }
            // The former address is kept because the connection to close below is still the one to
            // that server.
            const netkit::SystemAddress old = m_MasterServerAddress;
            m_MasterServerAddress = master;
            m_FacilitatorAddress = facilitator;
            Network().ChangeFacilitator(facilitator);
            if (!fromQueryPeer)
            {
                m_PendingRegister = false;
                m_Registered = false;
                if (netkit::Peer* peer = Network().GetPeer())
                    peer->CloseConnection(old, true, Network().GetTimeMs());
                Network().Info("Redirecting master server host updates to " + master.ToString());
                Network().Info("Changing facilitator location to " + facilitator.ToString());
                // The new server is normally not connected yet, so this starts the connection and
                // the registration continues when it is accepted.
                SendHostUpdate();
            }
            else
            {
                Network().Info("Redirecting master server host list queries to " + master.ToString());
                Network().Info("Changing facilitator location to " + facilitator.ToString());
                if (m_QueryPeer)
                {
                    m_QueryPeer->CloseConnection(old, true, Network().GetTimeMs());
                    m_QueryPeer->Shutdown();
                    m_QueryPeer.reset();
                }
                // Must be clear before the repeat, or QueryHostList would take the request for one
                // already under way and return.
                m_PendingQuery = false;
                if (!m_QueryGameType.empty())
                    QueryHostList(m_QueryGameType);
            }
            break;
        }
        case kText:
        {
            int32_t n = 0;
            // The text is logged with the bytes present, at most its length.
            if (!in.ReadInt32(n) || n < 1)
                break;
            // The text starts after 5 bytes, the identifier and the 32-bit length. In a packet of
            // 20 bytes that claims 100, the 15 bytes present are logged; a claim of 3 logs 3.
            const size_t have = std::min(size_t(n), length - std::min<size_t>(length, 5));
            LogString(("Message from master server: " + std::string(reinterpret_cast<const char*>(data) + 5, have)).c_str());
            break;
        }
        default:
            ErrorString(("Unknown message from master server (" + from.ToString() + ") " + std::to_string(int(data[0]))).c_str());
            break;
    }
}

template <class TransferFunction>
void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    // Only the base class data is serialized; addresses, host row and registration state last no
    // longer than the object.
    Super::Transfer(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(MasterServerInterface)
