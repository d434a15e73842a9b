#pragma once
// The kit's NAT punch-through: a peer connected to a facilitator asks it to open a path
// to the peer of a GUID. The facilitator tells both sides where the other is; each then
// probes the other's address with unconnected pings until one answers (the path is
// open: 74, with whether this side asked) or the attempts run out (73). A target the
// facilitator does not know is answered 69 by the facilitator itself.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/Peer.h"

namespace netkit
{
// [64, target GUID (64 bits)]: to the facilitator.
constexpr uint8_t ID_NAT_PUNCHTHROUGH_REQUEST = 64;
// [65, the other side's GUID, IPv4 address, port, 1 when this side asked]: from the facilitator.
constexpr uint8_t ID_NAT_CONNECT_AT = 65;
// [69, target GUID]: the target is not connected to the facilitator.
constexpr uint8_t ID_NAT_TARGET_NOT_CONNECTED = 69;
// [71, target GUID]: the facilitator lost the target during the attempt.
constexpr uint8_t ID_NAT_CONNECTION_TO_TARGET_LOST = 71;
// [73, 1 bit: this side asked]: no answer came.
constexpr uint8_t ID_NAT_PUNCHTHROUGH_FAILED = 73;
// [74, 1 when this side asked]: the other side answered; the packet comes from its address.
constexpr uint8_t ID_NAT_PUNCHTHROUGH_SUCCEEDED = 74;

void WriteNatConnectAt(BitStream& out, uint64_t guid, const SystemAddress& at, bool initiator);

class NatPunchthroughClient
{
public:
    static constexpr int kProbes = 10;
    static constexpr double kProbeIntervalMs = 200.0;
    static constexpr size_t kMaxAttempts = 16;

    // Sends the request over the peer's connection to the facilitator; false when not connected to it.
    bool OpenNat(Peer& peer, uint64_t target, const SystemAddress& facilitator, double nowMs);
    // A packet the peer received: true when it was the plug-in's (a facilitator's
    // instruction, a probe's answer), which the caller then drops.
    bool OnPacket(Peer& peer, const Packet& packet, const SystemAddress& facilitator, double nowMs);
    // Probes again, and gives up on attempts whose probes ran out.
    void Update(Peer& peer, double nowMs);
    // The next result (73 or 74) for the caller's dispatch; null when none.
    std::unique_ptr<Packet> TakeResult();
    bool IsBusy() const { return !m_Attempts.empty(); }
    void Clear();

private:
    struct Attempt
    {
        SystemAddress address;
        uint64_t guid = 0;
        bool initiator = false;
        int probes = 0;
        double lastProbe = 0;
    };
    void Result(uint8_t id, const Attempt& a);

    std::vector<Attempt> m_Attempts;
    std::deque<std::unique_ptr<Packet>> m_Results;
};
} // namespace netkit
