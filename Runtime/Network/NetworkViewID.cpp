/*
 * Turns a view's identity into 16 or 32 bits and back, taking the shorter form when number and
 * prefix fit. The leading flag bits tell the reader which form follows and whether it holds a
 * scene ID, so writing and reading must agree on flag order and field widths. Both pass their
 * fields through one pair of helpers that fixes the byte order.
 */
#include "Runtime/Network/NetworkViewID.h"

#include <cstdio>

#include "Platform/NetKit/BitStream.h"

namespace
{
// Lays the bytes out lowest first, so the stream does not depend on the host's byte order. The
// value must fit in the given width; Write checks the range before it calls.
void WriteViewIDField(netkit::BitStream& stream, uint32_t value, size_t bits)
{
    const uint8_t le[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    stream.WriteBits(le, bits);
}

bool ReadViewIDField(netkit::BitStream& stream, uint32_t& value, size_t bits)
{
    uint8_t le[4] = {0, 0, 0, 0};
    if (!stream.ReadBits(le, bits))
        return false;
    value = uint32_t(le[0]) | (uint32_t(le[1]) << 8) | (uint32_t(le[2]) << 16) | (uint32_t(le[3]) << 24);
    return true;
}
} // namespace

std::string NetworkViewID::ToString() const
{
    char text[64];
    if (IsSceneID())
        std::snprintf(text, sizeof text, "SceneID: %u Level Prefix: %u", id, levelPrefix);
    else
        std::snprintf(text, sizeof text, "AllocatedID: %u", id);
    return text;
}

void NetworkViewID::Write(netkit::BitStream& stream) const
{
    const bool scene = type != 0;
    if (!scene)
    {
        // Two flags and 14 bits make 16: ID 16383 still fits, 16384 goes on to three flags and 29
        // bits.
        if (id <= 0x3FFF)
        {
            stream.WriteBit(false);
            stream.WriteBit(true);
            WriteViewIDField(stream, id, 14);
        }
        else if (id <= 0x1FFFFFFF)
        {
            stream.WriteBit(true);
            stream.WriteBit(false);
            stream.WriteBit(true);
            WriteViewIDField(stream, id, 29);
        }
        return;
    }
    // Scene 17 with prefix 2 takes 2 + 4 + 10 = 16 bits; prefix 16 or number 1024 needs 3 + 15 +
    // 14 = 32.
    if (id < 1024 && levelPrefix <= 15)
    {
        stream.WriteBit(false);
        stream.WriteBit(false);
        WriteViewIDField(stream, levelPrefix, 4);
        WriteViewIDField(stream, id, 10);
    }
    else if (id <= 0x3FFF && levelPrefix <= 0x7FFF)
    {
        stream.WriteBit(true);
        stream.WriteBit(false);
        stream.WriteBit(false);
        WriteViewIDField(stream, levelPrefix, 15);
        WriteViewIDField(stream, id, 14);
    }
}

bool NetworkViewID::Read(netkit::BitStream& stream)
{
    *this = Unassigned();
    // No form is shorter than 16 bits, so the flags and the short form's fields are read without
    // further checks.
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool wide = false, wider = false, allocated = false;
    stream.ReadBit(wide);
    stream.ReadBit(wider);
    if (!wide)
    {
        // wider is the type bit of the 16-bit form.
        NetworkViewID v;
        if (wider)
            ReadViewIDField(stream, v.id, 14);
        else
        {
            ReadViewIDField(stream, v.levelPrefix, 4);
            ReadViewIDField(stream, v.id, 10);
            v.type = 1;
        }
        *this = v;
        return true;
    }
    if (wider)
    {
        // The 64-bit form: only its type bit is known.
        if (stream.GetNumberOfUnreadBits() < 62)
            return false;
        stream.ReadBit(allocated);
        type = allocated ? 0 : 1;
        return true;
    }
    // Two of the 32 bits are already consumed.
    if (stream.GetNumberOfUnreadBits() < 30)
        return false;
    stream.ReadBit(allocated);
    NetworkViewID v;
    if (allocated)
        ReadViewIDField(stream, v.id, 29);
    else
    {
        ReadViewIDField(stream, v.levelPrefix, 15);
        ReadViewIDField(stream, v.id, 14);
        v.type = 1;
    }
    *this = v;
    return true;
}
