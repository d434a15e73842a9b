#pragma once
// A NAT facilitator on 127.0.0.1: it knows each connected peer by its GUID; a
// punch-through request for a GUID it knows tells both sides where the other is (the
// asking side marked), one it does not know is answered 69. Time is the caller's.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Platform/NetKit/Peer.h"

class FacilitatorDouble
{
public:
    struct Request
    {
        netkit::SystemAddress from;
        uint64_t target = 0;
        bool known = false;
    };

    FacilitatorDouble();
    ~FacilitatorDouble();
    bool Start(uint16_t port = 0);
    netkit::SystemAddress GetAddress() const;
    void Update(double nowMs);

    const std::vector<Request>& GetRequests() const { return m_Requests; }
    // The peers connected now, by GUID.
    const std::map<uint64_t, netkit::SystemAddress>& GetPeers() const { return m_ByGuid; }
    // The next requests get no answer at all (the asking side gives up on its own).
    void Ignore(bool ignore) { m_Ignore = ignore; }
    // Closes a peer's connection, with a notice, as a facilitator restarting would.
    void Drop(const netkit::SystemAddress& peer, double nowMs);

private:
    void Handle(const netkit::Packet& packet, double nowMs);

    std::unique_ptr<netkit::Peer> m_Peer;
    std::map<uint64_t, netkit::SystemAddress> m_ByGuid;
    std::vector<Request> m_Requests;
    bool m_Ignore = false;
};
