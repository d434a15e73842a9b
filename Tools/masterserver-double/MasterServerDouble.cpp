/*
 * Handle turns each database request into a change to m_Tables or a reply built from it, and logs
 * the request in m_Requests. Rows belong to the address that sent them; updates, removals and
 * departures touch only rows with that owner. A redirect or text set by a test is used up by one
 * request, and the redirect is looked at first. Start has to succeed before Update can receive or
 * send anything.
 */
#include "Tools/masterserver-double/MasterServerDouble.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Position matters: entry i is the type of column i in EmptyTable, the server's four first, then
// the host row's eight, then the GUID.
constexpr uint8_t kColumnTypes[13] = {mastertable::kNumeric, mastertable::kNumeric, mastertable::kString, mastertable::kNumeric,
                                      mastertable::kNumeric, mastertable::kString,  mastertable::kNumeric, mastertable::kNumeric,
                                      mastertable::kNumeric, mastertable::kBinary,  mastertable::kNumeric, mastertable::kString,
                                      mastertable::kString};
const char* const kOwnColumns[4] = {"Row ID", "Updated", "System address", "System port"};

mastertable::Cell Number(const char* column, double v)
{
    mastertable::Cell c;
    c.column = column;
    c.empty = false;
    c.number = v;
    return c;
}

mastertable::Cell Text(const char* column, const std::string& t)
{
    mastertable::Cell c;
    c.column = column;
    c.type = mastertable::kString;
    c.empty = false;
    c.text = t;
    return c;
}

// The address goes out with its bits inverted and the port as it is: an ip value of 0x7F000001 is
// written as 0x80FFFFFE.
void WriteInvertedAddress(netkit::BitStream& s, const netkit::SystemAddress& a)
{
    s.WriteUInt32(~a.ip);
    s.WriteUInt16(a.port);
}
} // namespace

MasterServerDouble::MasterServerDouble() = default;

MasterServerDouble::~MasterServerDouble()
{
    if (m_Peer)
        m_Peer->Shutdown();
}

bool MasterServerDouble::Start(uint16_t port, int maxConnections)
{
    m_Peer = std::make_unique<netkit::Peer>(0x4D41535445520001ull);
    if (!m_Peer->Startup(netkit::OpenLoopbackSocket(port), maxConnections))
    {
        m_Peer.reset();
        return false;
    }
    return true;
}

netkit::SystemAddress MasterServerDouble::GetAddress() const { return m_Peer ? m_Peer->GetBoundAddress() : netkit::SystemAddress(); }

const std::vector<MasterServerDouble::StoredRow>& MasterServerDouble::GetRows(const std::string& table) const
{
    // An unknown table gives this shared empty list, so asking for one does not create it.
    static const std::vector<StoredRow> none;
    auto it = m_Tables.find(table);
    return it == m_Tables.end() ? none : it->second;
}

// The row gets a default address as its owner instead of a sender's, so a host's updates, removals
// and departure pass it by. Its id is kept as given and takes nothing from m_NextRowID.
void MasterServerDouble::AddRow(const std::string& table, const mastertable::Row& row) { m_Tables[table].push_back({row, netkit::SystemAddress()}); }

void MasterServerDouble::RedirectNextRequest(const netkit::SystemAddress& master, const netkit::SystemAddress& facilitator)
{
    m_Redirect = true;
    m_RedirectMaster = master;
    m_RedirectFacilitator = facilitator;
}

mastertable::Table MasterServerDouble::EmptyTable()
{
    mastertable::Table t;
    for (int i = 0; i < 13; ++i)
    {
        // Column 2 is "System address", column 4 is the host row's cell 0, column 11 its cell 7,
        // and column 12 the GUID.
        const char* name = i < 4 ? kOwnColumns[i] : i < 12 ? MasterServerInterface::kHostRowColumns[i - 4] : "GUID";
        t.columns.push_back({name, kColumnTypes[i]});
    }
    return t;
}

void MasterServerDouble::Send(const netkit::BitStream& s, const netkit::SystemAddress& to, double nowMs)
{
    m_Peer->Send(s, netkit::RELIABLE_ORDERED, 0, to, false, nowMs);
}

void MasterServerDouble::Update(double nowMs)
{
    if (!m_Peer)
        return;
    for (int i = 0; i < 1000; ++i)
    {
        std::unique_ptr<netkit::Packet> p = m_Peer->Receive(nowMs);
        if (!p)
            break;
        if (!p->data.empty())
            Handle(*p, nowMs);
    }
}

void MasterServerDouble::Handle(const netkit::Packet& packet, double nowMs)
{
    const uint8_t id = packet.data[0];
    if (id == netkit::ID_DISCONNECTION_NOTIFICATION || id == netkit::ID_CONNECTION_LOST)
    {
        // A host that leaves takes its rows along.
        for (auto& table : m_Tables)
            table.second.erase(std::remove_if(table.second.begin(), table.second.end(), [&](const StoredRow& r) { return r.owner == packet.address; }),
                               table.second.end());
        return;
    }
    if (id != mastertable::kQuery && id != mastertable::kUpdateRow && id != mastertable::kRemoveRow)
        return;
    netkit::BitStream in(packet.data.data(), packet.data.size());
    Request request;
    request.id = id;
    request.from = packet.address;
    // This comes before any parsing, so the request is recorded with an empty table name and as
    // not understood, and it changes no rows. A waiting text is kept for the request after it.
    if (m_Redirect)
    {
        m_Redirect = false;
        m_Requests.push_back(request);
        netkit::BitStream s;
        s.WriteUInt8(MasterServerInterface::kRedirect);
        WriteInvertedAddress(s, m_RedirectMaster);
        WriteInvertedAddress(s, m_RedirectFacilitator);
        Send(s, packet.address, nowMs);
        return;
    }
    // The text goes ahead of the normal answer, on the same ordered channel, and is then cleared.
    // An empty text means none is waiting. The length is in bytes without a terminator: "full" is
    // sent as 4 and four bytes.
    if (!m_Text.empty())
    {
        netkit::BitStream s;
        s.WriteUInt8(MasterServerInterface::kText);
        s.WriteInt32(int32_t(m_Text.size()));
        s.WriteBytes(m_Text.data(), m_Text.size());
        Send(s, packet.address, nowMs);
        m_Text.clear();
    }
    if (id == mastertable::kQuery)
    {
        mastertable::Query q;
        request.understood = mastertable::ReadQuery(in, q);
        request.table = q.table;
        // Recorded before the check below, so requests that could not be read show up too.
        m_Requests.push_back(request);
        if (!request.understood)
            return;
        mastertable::Table t = EmptyTable();
        for (const StoredRow& r : GetRows(q.table))
            t.rows.push_back(r.row);
        netkit::BitStream s;
        s.WriteUInt8(MasterServerInterface::kQueryReply);
        mastertable::WriteQueryReply(s, t);
        Send(s, packet.address, nowMs);
    }
    else if (id == mastertable::kUpdateRow)
    {
        mastertable::UpdateRow u;
        request.understood = mastertable::ReadUpdateRow(in, u) && !u.table.empty();
        request.table = u.table;
        m_Requests.push_back(request);
        if (!request.understood)
            return;
        std::vector<StoredRow>& rows = m_Tables[u.table];
        // Both the id and the owner have to match. A host that sends another host's row ID
        // therefore gets a row of its own and cannot overwrite the other one.
        auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const StoredRow& r) { return u.hasRowID && r.row.id == u.rowID && r.owner == packet.address; });
        const bool added = it == rows.end();
        if (added)
        {
            rows.push_back(StoredRow());
            it = rows.end() - 1;
            // Ids count up from 1 and a removal does not give one back, so an old id does not come
            // to mean a newer row.
            it->row.id = m_NextRowID++;
            it->owner = packet.address;
        }
        mastertable::Row& row = it->row;
        // The cells are rebuilt in full on every update: a cell the host leaves out this time is
        // gone from the row. The row's id and owner stay. Host cell 0 lands in column 4, after the
        // four written here, and a cell with an unknown column name is dropped.
        row.cells.clear();
        row.cells.push_back({0, Number(kOwnColumns[0], row.id)});
        // The caller's clock is in milliseconds and the column in seconds: 2500 is stored as 2.5.
        row.cells.push_back({1, Number(kOwnColumns[1], nowMs / 1000.0)});
        row.cells.push_back({2, Text(kOwnColumns[2], packet.address.ToString())});
        row.cells.push_back({3, Number(kOwnColumns[3], packet.address.port)});
        // The host's cells go under their column, found by name.
        for (const mastertable::Cell& c : u.cells)
            for (uint32_t col = 0; col < uint32_t(MasterServerInterface::kHostRowCells); ++col)
                if (c.column == MasterServerInterface::kHostRowColumns[col])
                    row.cells.push_back({col + 4, c});
        // Sixteen hex digits and the terminator; shorter GUIDs are padded with zeros, so 0x1A
        // becomes 000000000000001a.
        char guid[17];
        std::snprintf(guid, sizeof guid, "%016llx", static_cast<unsigned long long>(packet.guid));
        row.cells.push_back({12, Text("GUID", guid)});
        // Only a new row is answered, with the id the host needs for later updates; a change in
        // place sends nothing back.
        if (added)
        {
            netkit::BitStream s;
            s.WriteUInt8(MasterServerInterface::kRowIdentifier);
            s.WriteUInt32(row.id);
            Send(s, packet.address, nowMs);
        }
    }
    else
    {
        mastertable::RemoveRow r;
        request.understood = mastertable::ReadRemoveRow(in, r);
        request.table = r.table;
        m_Requests.push_back(request);
        if (!request.understood)
            return;
        std::vector<StoredRow>& rows = m_Tables[r.table];
        // An id that is unknown or owned by another host removes nothing, and the sender gets no
        // answer in any case.
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const StoredRow& s) { return s.row.id == r.rowID && s.owner == packet.address; }),
                   rows.end());
    }
}
