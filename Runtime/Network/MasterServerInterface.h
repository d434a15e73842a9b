#pragma once
// Slot 14 of the manager table (class 155, no stored fields): the master server's
// side of legacy networking, the host table a query reply carries and the
// master server's answers (a row identifier, a redirect, a text). The player loop
// ticks it right after the network manager, whose update hands it the packets that
// come from the master server's address.
//
// A reply is the outside service's word: its counts, lengths and column indexes are
// bounded by the limits and by the bits it holds before anything is read or kept.
// A server registers one row over the network manager's peer and keeps it up to
// date; queries go over a peer of this manager's own.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/NetKit/Peer.h"
#include "Runtime/Objects/GameManager.h"

struct MessageIdentifier;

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

// The requests of the kit's database client, each written with its identifier.
enum Request : uint8_t
{
    kQuery = 75,
    kUpdateRow = 76,
    kRemoveRow = 77,
};
// Follows the identifier of a query and of a row update.
constexpr uint8_t kProtocolVersion[3] = {2, 0, 0};
constexpr size_t kMaxTableName = 32;
constexpr size_t kMaxPassword = 32;
constexpr size_t kMaxQueryColumnName = 256;
constexpr uint8_t kUpdateOrAdd = 1;

struct Query
{
    std::string table;
    bool hasPassword = false;
    std::string password;
    std::vector<std::string> columns;
    std::vector<uint32_t> rowIDs;
};
struct UpdateRow
{
    std::string table;
    bool hasPassword = false;
    std::string password;
    uint8_t mode = kUpdateOrAdd;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<Cell> cells;
};
struct RemoveRow
{
    std::string table;
    bool hasPassword = false;
    std::string password;
    uint32_t rowID = 0;
};
void WriteQuery(netkit::BitStream& out, const Query& query);
void WriteUpdateRow(netkit::BitStream& out, const UpdateRow& update);
void WriteRemoveRow(netkit::BitStream& out, const RemoveRow& remove);
// From the identifier on; false for another identifier, another protocol version,
// a query with filters (none are written here) or a request that runs short.
bool ReadQuery(netkit::BitStream& in, Query& query);
bool ReadUpdateRow(netkit::BitStream& in, UpdateRow& update);
bool ReadRemoveRow(netkit::BitStream& in, RemoveRow& remove);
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

class NetworkManager;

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
        kBanned = 22,
        kQueryReply = 78,
        kUnknownGameType = 79,
        kIncorrectPassword = 80,
        kRowIdentifier = 200,
        kRedirect = 201,
        kText = 202,
    };
    static constexpr uint16_t kDefaultPort = 23466;
    // "OnFailedToConnectToMasterServer" when the query peer's socket cannot be opened.
    static constexpr int32_t kQueryPeerStartFailed = -2;
    // The host row's columns, in the order it is sent.
    static constexpr int kHostRowCells = 8;
    static const char* const kHostRowColumns[kHostRowCells];
    // Registration is not repeated within this time of the last one.
    static constexpr double kRegistrationIntervalSeconds = 2.0;
    // A query peer is shut down this long after the last query while nothing is registered.
    static constexpr double kQueryPeerLifeSeconds = 20.0;

    // A manager of a test's own (not in the object table).
    MasterServerInterface();
    MasterServerInterface(MemoryLabel label, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    // The manager of slot 14; null when the data has none.
    static MasterServerInterface* GetIfExists();

    // The player loop's tick of slot 14, on the network manager's clock.
    void NetworkUpdate() override;
    using GameManager::NetworkUpdate;
    // Periodic host updates, then the query peer's packets; `nowMs` is the network manager's clock.
    void NetworkUpdate(double nowMs);
    // The quit sequence: back to the constructed settings.
    void NetworkShutdown() override;
    // One packet from the master server's address, by its first byte. Both peers talk to the
    // same address: `fromQueryPeer` says whose connection events these are.
    void ProcessPacket(const uint8_t* data, size_t length, const netkit::SystemAddress& from, bool fromQueryPeer = false);

    // Registration goes over the network manager's peer (the master server sees the
    // server's own address), as one row of the table `gameType`.
    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendHostUpdate();
    void UnregisterHost();
    // Queries go over a peer of this manager's own; the answer is event 4, the hosts in GetHostList.
    void QueryHostList(const std::string& gameType);
    void ClearHostList() { m_HostList.clear(); }
    void DisconnectQueryPeer();

    const netkit::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    void SetMasterServerAddress(const netkit::SystemAddress& address) { m_MasterServerAddress = address; }
    // The facilitator address of the last redirect (unassigned before one).
    const netkit::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    int32_t GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int32_t seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    // The table a query names; stamped on every host received.
    void SetGameType(const std::string& type) { m_QueryGameType = type; }
    const std::string& GetGameType() const { return m_QueryGameType; }
    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    int32_t GetRowID() const { return m_RowID; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_PendingRegister; }
    bool IsQueryPending() const { return m_PendingQuery; }
    const std::vector<mastertable::Cell>& GetHostRow() const { return m_HostRow; }
    netkit::Peer* GetQueryPeer() const { return m_QueryPeer.get(); }

    // The network manager registration uses (a test's own; null: the player's).
    void SetNetworkManagerForTesting(NetworkManager* manager) { m_Network = manager; }

    // The hosts of a reply's rows: a row without a game name, an address, a port or a
    // GUID is skipped with an error; an address cell not of 16-byte slots gives no addresses.
    static std::vector<HostData> HostsOf(const mastertable::Table& table, const std::string& gameType);

private:
    void Construct();
    NetworkManager& Network() const;
    double NowSeconds() const;
    // False, with an error, while no master server address is set.
    bool CheckAddress() const;
    bool EnsureRegistrationConnection();
    bool UpdateHostRow();
    void SendRow(bool withRowID);
    void SendToMaster(netkit::Peer& peer, const netkit::BitStream& s);
    // A failure announcement: a handler retrying from it is refused, or the same failure recurses.
    void AnnounceFailure(const MessageIdentifier& message, int64_t value);

    netkit::SystemAddress m_MasterServerAddress;
    netkit::SystemAddress m_FacilitatorAddress;
    int32_t m_UpdateRate = 10;
    bool m_DedicatedServer = false;
    std::string m_RegisteredGameType;
    std::string m_QueryGameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    std::vector<mastertable::Cell> m_HostRow;
    std::unique_ptr<netkit::Peer> m_QueryPeer;
    int32_t m_RowID = -1;
    bool m_Registered = false;
    bool m_PendingRegister = false;
    bool m_PendingQuery = false;
    bool m_InFailureHandler = false;
    static constexpr double kNever = -1e300;
    double m_LastUpdateTime = kNever;   // seconds
    double m_LastQueryTime = 0.0;
    NetworkManager* m_Network = nullptr;
};
