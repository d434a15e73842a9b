#include "Runtime/Network/MasterServerInterface.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Network/NetworkManager.h"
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

const Cell* Row::Find(uint32_t column) const
{
    for (const auto& c : cells)
        if (c.first == column)
            return &c.second;
    return nullptr;
}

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

bool ReadCell(netkit::BitStream& in, Cell& cell)
{
    cell = Cell();
    if (!netkit::StringCompressor::DecodeString(cell.column, kMaxColumnName, in) || !in.ReadUInt8(cell.type) || !in.ReadBit(cell.empty))
        return false;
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
            if (!in.ReadUInt32(n) || n > kMaxBinaryBytes || size_t(n) * 8 > in.GetNumberOfUnreadBits())
                return false;
            cell.bytes.resize(n);
            return in.ReadBytes(cell.bytes.data(), n);
        }
        default:
            return false;
    }
}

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

bool ReadQueryReply(netkit::BitStream& in, Table& table)
{
    table = Table();
    auto fail = [&] {
        table = Table();
        return false;
    };
    uint32_t columns = 0;
    if (!in.ReadUInt32(columns) || columns > kMaxColumns || size_t(columns) * kMinColumnBits > in.GetNumberOfUnreadBits())
        return fail();
    table.columns.resize(columns);
    for (auto& c : table.columns)
        if (!netkit::StringCompressor::DecodeString(c.first, kMaxHeaderName, in) || !in.ReadUInt8(c.second))
            return fail();
    uint32_t rows = 0;
    if (!in.ReadUInt32(rows) || rows > kMaxRows || size_t(rows) * kMinRowBits > in.GetNumberOfUnreadBits())
        return fail();
    table.rows.resize(rows);
    for (Row& r : table.rows)
    {
        uint32_t cells = 0;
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
    address.ip = ~ip;
    address.port = port;
    return true;
}

// The network manager's informational channel (its debug level 1 and up).
void Info(const std::string& text) { NetworkManager::Get().Info(text); }

bool HasText(const mastertable::Cell* c) { return c && !c->empty && c->type == mastertable::kString && !c->text.empty(); }
double NumberOf(const mastertable::Cell* c) { return c && !c->empty && c->type == mastertable::kNumeric ? c->number : 0.0; }
int32_t IntOf(const mastertable::Cell* c)
{
    // A number outside int (or not a number) is no count of players or port.
    const double v = NumberOf(c);
    return v >= -2147483648.0 && v <= 2147483647.0 ? int32_t(v) : 0;
}
} // namespace

MasterServerInterface::MasterServerInterface() : GlobalGameManager(kMemBaseObject, kCreateObjectDefault)
{
    Construct();
}

MasterServerInterface::MasterServerInterface(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    Construct();
}

void MasterServerInterface::Construct()
{
    m_MasterServerAddress.port = kDefaultPort;
}

MasterServerInterface* MasterServerInterface::GetIfExists()
{
    Object* o = GetManagerIfExists(kMasterServerInterface);
    return o && o->GetClassID() == ClassID(MasterServerInterface) ? static_cast<MasterServerInterface*>(o) : nullptr;
}

void MasterServerInterface::NetworkShutdown()
{
    m_HostList.clear();
    m_MasterServerAddress = netkit::SystemAddress();
    m_MasterServerAddress.port = kDefaultPort;
    m_GameType.clear();
    m_RowID = -1;
    m_Registered = false;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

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
        if (ip.size() % 16 != 0)
            ErrorString(("Malformed data inside IP information packet. Size was " + std::to_string(double(ip.size()))).c_str());
        else
            for (size_t at = 0; at < ip.size() && ip[at] != 0; at += 16)
                h.ip.emplace_back(reinterpret_cast<const char*>(&ip[at]), strnlen(reinterpret_cast<const char*>(&ip[at]), 16));
        hosts.push_back(std::move(h));
    }
    return hosts;
}

void MasterServerInterface::ProcessPacket(const uint8_t* data, size_t length, const netkit::SystemAddress& from)
{
    if (!data || length == 0)
        return;
    netkit::BitStream in(data, length);
    in.IgnoreBits(8);
    switch (data[0])
    {
        case kQueryReply:
        {
            Info("Incoming host list query response from master server.");
            m_HostList.clear();
            mastertable::Table table;
            if (mastertable::ReadQueryReply(in, table))
                m_HostList = HostsOf(table, m_GameType);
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
            Info("Received identifier " + std::to_string(id) + " from master server");
            m_RowID = int32_t(id);
            Announce(kMessageOnMasterServerEvent, kRegistrationSucceeded);
            break;
        }
        case kRedirect:
        {
            netkit::SystemAddress master, facilitator;
            if (!ReadInvertedAddress(in, master) || !ReadInvertedAddress(in, facilitator))
            {
                ErrorString(("A damaged redirect from the master server at " + from.ToString() + " was dropped").c_str());
                break;
            }
            m_MasterServerAddress = master;
            m_FacilitatorAddress = facilitator;
            m_Registered = false;
            Info("Redirecting master server host list queries to " + master.ToString());
            Info("Changing facilitator location to " + facilitator.ToString());
            break;
        }
        case kText:
        {
            int32_t n = 0;
            // The text is logged with the bytes present, at most its length.
            if (!in.ReadInt32(n) || n < 1)
                break;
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
    Super::Transfer(transfer);
}
ORVAN_IMPLEMENT_SERIALIZE(MasterServerInterface)
