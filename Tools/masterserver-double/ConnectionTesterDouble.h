#pragma once
// A connection tester on 127.0.0.1: a test request [253, port] makes it connect back
// from its own address to that port of the asking host (a refused or failed attempt
// answers 254); a NAT type request is answered with the type the kit's detection
// finds (or the one a test sets). Time is the caller's.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Platform/NetKit/Peer.h"

class ConnectionTesterDouble
{
public:
    struct Request
    {
        uint8_t id = 0;
        netkit::SystemAddress from;
        int32_t port = 0;   // of a test request
    };

    ConnectionTesterDouble();
    ~ConnectionTesterDouble();
    bool Start(uint16_t port = 0);
    netkit::SystemAddress GetAddress() const;
    void Update(double nowMs);

    const std::vector<Request>& GetRequests() const { return m_Requests; }
    // The NAT type every later request is answered with (-1: detected; -2: no answer at all).
    void AnswerNatType(int type) { m_NatType = type; }

private:
    void Handle(const netkit::Packet& packet, double nowMs);

    std::unique_ptr<netkit::Peer> m_Peer;
    std::vector<Request> m_Requests;
    // A connection back to a host's port, and who asked for it.
    std::map<netkit::SystemAddress, netkit::SystemAddress> m_ConnectingBack;
    int m_NatType = -1;
};
