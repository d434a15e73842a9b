/*
 * Writes and reads the detection request, then judges the type by one address comparison.
 */
#include "Platform/NetKit/NatTypeDetection.h"

namespace netkit
{
void WriteNatTypeRequest(BitStream& out, const SystemAddress& local)
{
    out.WriteUInt8(ID_NAT_TYPE_DETECTION_REQUEST);
    out.WriteUInt32(local.ip);
    out.WriteUInt16(local.port);
}

bool ReadNatTypeRequest(BitStream& in, SystemAddress& local)
{
    uint8_t id = 0;
    // The chain stops at the first failure, so local may already hold the new ip when false is
    // returned.
    return in.ReadUInt8(id) && id == ID_NAT_TYPE_DETECTION_REQUEST && in.ReadUInt32(local.ip) && in.ReadUInt16(local.port);
}

NatType DetectNatType(const SystemAddress& stated, const SystemAddress& observed) { return stated == observed ? NAT_TYPE_NONE : NAT_TYPE_UNKNOWN; }
} // namespace netkit
