#pragma once
// A master server on 127.0.0.1 (an ephemeral port unless one is given): tables of
// host rows by game type, filled by the kit's database requests. An update without
// a row ID, or with one it does not know, adds a row and answers its identifier; a
// query answers the table (columns 0-3 the server's own: row ID, time, address,
// port; 4-11 the host row's cells; 12 the host's GUID); a remove drops the row, and
// so does the host's leaving. Time is the caller's, as the kit's.
//
// Test face: every request it took (or refused), rows of a test's own, and a
// redirect or text answer for the next request.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/NetKit/Peer.h"
#include "Runtime/Network/MasterServerInterface.h"

class MasterServerDouble
{
public:
    struct Request
    {
        uint8_t id = 0;
        netkit::SystemAddress from;
        std::string table;
        bool understood = false;
    };
    struct StoredRow
    {
        mastertable::Row row;
        netkit::SystemAddress owner;
    };

    MasterServerDouble();
    ~MasterServerDouble();
    bool Start(uint16_t port = 0, int maxConnections = 32);
    netkit::SystemAddress GetAddress() const;
    // Receives and answers; `nowMs` is the caller's clock.
    void Update(double nowMs);

    const std::vector<Request>& GetRequests() const { return m_Requests; }
    const std::vector<StoredRow>& GetRows(const std::string& table) const;
    // A row as a test writes it (a malformed one too), kept as it is.
    void AddRow(const std::string& table, const mastertable::Row& row);
    // The next request is answered with a redirect (201) to these addresses instead.
    void RedirectNextRequest(const netkit::SystemAddress& master, const netkit::SystemAddress& facilitator);
    // The next request is also answered with a text (202).
    void SayNext(const std::string& text) { m_Text = text; }
    // The columns a query reply carries.
    static mastertable::Table EmptyTable();

private:
    void Handle(const netkit::Packet& packet, double nowMs);
    void Send(const netkit::BitStream& s, const netkit::SystemAddress& to, double nowMs);

    std::unique_ptr<netkit::Peer> m_Peer;
    std::map<std::string, std::vector<StoredRow>> m_Tables;
    std::vector<Request> m_Requests;
    uint32_t m_NextRowID = 1;
    bool m_Redirect = false;
    netkit::SystemAddress m_RedirectMaster, m_RedirectFacilitator;
    std::string m_Text;
};
