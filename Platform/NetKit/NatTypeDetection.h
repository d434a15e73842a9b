#pragma once
// The kit's NAT type detection: a peer asks a connection tester it is connected to,
// stating the address it sent from; the tester compares it with the address the
// request came from and answers the type. Loopback has no translation: type 0.
#include <cstdint>

#include "Platform/NetKit/BitStream.h"
#include "Platform/NetKit/Peer.h"

namespace netkit
{
enum NatType : uint8_t
{
    NAT_TYPE_NONE = 0,
    NAT_TYPE_FULL_CONE = 1,
    NAT_TYPE_ADDRESS_RESTRICTED = 2,
    NAT_TYPE_PORT_RESTRICTED = 3,
    NAT_TYPE_SYMMETRIC = 4,
    NAT_TYPE_UNKNOWN = 5,
};
constexpr uint8_t ID_CONNECTION_BANNED = 22;
constexpr uint8_t ID_NAT_TYPE_DETECTION_REQUEST = 107;
// [108, type]
constexpr uint8_t ID_NAT_TYPE_DETECTION_RESULT = 108;

// [107, IPv4 address, port] of the asking socket.
void WriteNatTypeRequest(BitStream& out, const SystemAddress& local);
bool ReadNatTypeRequest(BitStream& in, SystemAddress& local);
// What a tester answers for a request that came from `observed`: none when the
// stated address is the one seen, else unknown (telling the translated kinds apart
// takes probes from other addresses, which one loopback host cannot give).
NatType DetectNatType(const SystemAddress& stated, const SystemAddress& observed);
} // namespace netkit
