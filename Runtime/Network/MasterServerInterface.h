#pragma once
// Slot 14 of the manager table (class 155, no stored fields): the master server's
// side of legacy networking, the host table a query reply carries and the
// master server's answers (a row identifier, a redirect, a text). The player loop
// ticks it right after the network manager, whose update hands it the packets that
// come from the master server's address.
//
// A reply is the outside service's word: its counts, lengths and column indexes are
// bounded by the limits and by the bits it holds before anything is read or kept.
// Registration and the query peer (the kit's database client) are not built: the
// update has no peer to drive.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Platform/NetKit/Peer.h"
#include "Runtime/Objects/GameManager.h"

namespace mastertable
{
enum ColumnType : uint8_t
{
    kNumeric = 0,
    kString = 1,
    kBinary = 2,
};
constexpr uint32_t kMaxColumns = 10000;
constexpr uint32_t kMaxRows = 100000;
constexpr uint32_t kMaxBinaryBytes = 10000000;
constexpr size_t kMaxColumnName = 64;
constexpr size_t kMaxHeaderName = 32;
constexpr size_t kMaxText = 65535;

struct Cell
{
    std::string column;
    uint8_t type = kNumeric;
    bool empty = true;
    double number = 0.0;
    std::string text;
    std::vector<uint8_t> bytes;
};
struct Row
{
    uint32_t id = 0;
    std::vector<std::pair<uint32_t, Cell>> cells;   // by column index, as sent
    const Cell* Find(uint32_t column) const;
};
struct Table
{
    std::vector<std::pair<std::string, uint8_t>> columns;
    std::vector<Row> rows;
};

// A cell: column name, type byte, empty bit, then the value unless empty.
void WriteCell(netkit::BitStream& out, const Cell& cell);
bool ReadCell(netkit::BitStream& in, Cell& cell);
// A query reply after its identifier byte; false (and the table cleared) when a
// count, a length or a column index breaks its limit or the reply runs short.
void WriteQueryReply(netkit::BitStream& out, const Table& table);
bool ReadQueryReply(netkit::BitStream& in, Table& table);
} // namespace mastertable

// One host of a query reply.
struct HostData
{
    int32_t useNat = 0;
    std::string gameType;
    std::string gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<std::string> ip;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

class MasterServerInterface : public GlobalGameManager
{
    ORVAN_DECLARE_OBJECT(MasterServerInterface, GlobalGameManager)
    ORVAN_DECLARE_SERIALIZE(MasterServerInterface)
public:
    enum Event : int32_t
    {
        kRegistrationFailedGameType = 0,
        kRegistrationFailedGameName = 1,
        kRegistrationFailedNoServer = 2,
        kRegistrationSucceeded = 3,
        kHostListReceived = 4,
    };
    enum Message : uint8_t
    {
        kQueryReply = 78,
        kUnknownGameType = 79,
        kIncorrectPassword = 80,
        kRowIdentifier = 200,
        kRedirect = 201,
        kText = 202,
    };
    static constexpr uint16_t kDefaultPort = 23466;

    // A manager of a test's own (not in the object table).
    MasterServerInterface();
    MasterServerInterface(MemoryLabel label, ObjectCreationMode mode);
    ~MasterServerInterface() override {}

    // The manager of slot 14; null when the data has none.
    static MasterServerInterface* GetIfExists();

    void NetworkUpdate() override {}
    // The quit sequence: back to the constructed settings.
    void NetworkShutdown() override;
    // One packet from the master server's address, by its first byte.
    void ProcessPacket(const uint8_t* data, size_t length, const netkit::SystemAddress& from);

    const netkit::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    void SetMasterServerAddress(const netkit::SystemAddress& address) { m_MasterServerAddress = address; }
    // The facilitator address of the last redirect (unassigned before one).
    const netkit::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    int32_t GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int32_t seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    // The table a query names; stamped on every host received.
    void SetGameType(const std::string& type) { m_GameType = type; }
    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    int32_t GetRowID() const { return m_RowID; }

    // The hosts of a reply's rows: a row without a game name, an address, a port or a
    // GUID is skipped with an error; an address cell not of 16-byte slots gives no addresses.
    static std::vector<HostData> HostsOf(const mastertable::Table& table, const std::string& gameType);

private:
    void Construct();

    netkit::SystemAddress m_MasterServerAddress;
    netkit::SystemAddress m_FacilitatorAddress;
    int32_t m_UpdateRate = 10;
    bool m_DedicatedServer = false;
    std::string m_GameType;
    std::vector<HostData> m_HostList;
    int32_t m_RowID = -1;
    bool m_Registered = false;
};
