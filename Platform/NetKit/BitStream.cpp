/*
 * Keeps one byte vector with two independent bit positions, one for writing and one for reading.
 * Typed values go through WriteBitsMSB and ReadBitsMSB, which work at any bit position, while byte
 * runs are copied with memcpy when their position sits on a byte boundary. Nothing in the data
 * marks its types, so a reader must make its calls in the order and widths of the writes.
 */
#include "Platform/NetKit/BitStream.h"

#include <cstring>

namespace netkit
{
BitStream::BitStream(const uint8_t* data, size_t length)
{
    if (data && length)
        m_Bytes.assign(data, data + length);
    m_BitsWritten = length * 8;
}

void BitStream::WriteBits(const uint8_t* value, size_t bitCount)
{
    // For 12 bits of the bytes 34 12 (hex), 34 goes out whole, then 12 & 0F leaves 2 for the last
    // four bits.
    size_t byte = 0;
    while (bitCount >= 8)
    {
        WriteBitsMSB(value[byte++], 8);
        bitCount -= 8;
    }
    // The remaining high bits sit at the low end of the next byte.
    if (bitCount)
        WriteBitsMSB(value[byte] & ((1u << bitCount) - 1u), bitCount);
}

void BitStream::WriteBytes(const void* data, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (m_BitsWritten % 8 == 0)
    {
        const size_t at = m_BitsWritten / 8;
        // Growth at least doubles, and resize fills the new bytes with zeros, which WriteBitsMSB
        // needs because it ORs into them.
        if (m_Bytes.size() < at + length)
            m_Bytes.resize(at + length > m_Bytes.size() * 2 ? at + length : m_Bytes.size() * 2);
        if (length)
            std::memcpy(m_Bytes.data() + at, p, length);
        m_BitsWritten += length * 8;
        return;
    }
    for (size_t i = 0; i < length; ++i)
        WriteBitsMSB(p[i], 8);
}

void BitStream::WriteUInt16(uint16_t v) { WriteBitsMSB(v, 16); }

void BitStream::WriteUInt32(uint32_t v) { WriteBitsMSB(v, 32); }

void BitStream::WriteUInt64(uint64_t v)
{
    // Split in two because WriteBitsMSB takes at most 57 bits at once.
    WriteUInt32(uint32_t(v >> 32));
    WriteUInt32(uint32_t(v));
}

void BitStream::WriteFloat(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    WriteUInt32(bits);
}

bool BitStream::ReadBits(uint8_t* value, size_t bitCount)
{
    // The whole size is checked first, so the reads below cannot fail halfway with the destination
    // partly filled.
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    size_t byte = 0;
    uint64_t v = 0;
    while (bitCount >= 8)
    {
        ReadBitsMSB(v, 8);
        value[byte++] = uint8_t(v);
        bitCount -= 8;
    }
    if (bitCount)
    {
        ReadBitsMSB(v, bitCount);
        value[byte] = uint8_t(v);
    }
    return true;
}

bool BitStream::ReadBytes(void* data, size_t length)
{
    // Dividing the rest, instead of multiplying length by 8, keeps a huge length from overflowing
    // past the check.
    if (length > GetNumberOfUnreadBits() / 8)
        return false;
    uint8_t* p = static_cast<uint8_t*>(data);
    if (m_ReadBit % 8 == 0)
    {
        if (length)
            std::memcpy(p, m_Bytes.data() + m_ReadBit / 8, length);
        m_ReadBit += length * 8;
        return true;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < length; ++i)
    {
        ReadBitsMSB(v, 8);
        p[i] = uint8_t(v);
    }
    return true;
}

bool BitStream::ReadUInt8(uint8_t& v) { return ReadBits(&v, 8); }

bool BitStream::ReadUInt16(uint16_t& v)
{
    uint64_t u = 0;
    if (!ReadBitsMSB(u, 16))
        return false;
    v = uint16_t(u);
    return true;
}

bool BitStream::ReadUInt32(uint32_t& v)
{
    uint64_t u = 0;
    if (!ReadBitsMSB(u, 32))
        return false;
    v = uint32_t(u);
    return true;
}

bool BitStream::ReadUInt64(uint64_t& v)
{
    // Checked for both halves at once, so the position cannot move past hi and then fail on lo.
    if (GetNumberOfUnreadBits() < 64)
        return false;
    uint32_t hi = 0, lo = 0;
    ReadUInt32(hi);
    ReadUInt32(lo);
    v = (uint64_t(hi) << 32) | lo;
    return true;
}

bool BitStream::ReadInt32(int32_t& v)
{
    uint32_t u = 0;
    if (!ReadUInt32(u))
        return false;
    v = static_cast<int32_t>(u);
    return true;
}

bool BitStream::ReadFloat(float& v)
{
    uint32_t bits = 0;
    if (!ReadUInt32(bits))
        return false;
    std::memcpy(&v, &bits, 4);
    return true;
}

void StringCompressor::EncodeString(const std::string& text, size_t maxLength, BitStream& stream)
{
    // Cut to the limit, then to what the 16-bit count can hold: 70000 bytes under a limit of
    // 100000 go out as 65535.
    size_t n = text.size() < maxLength ? text.size() : maxLength;
    if (n > 0xFFFF)
        n = 0xFFFF;
    stream.WriteUInt16(uint16_t(n));
    stream.WriteBytes(text.data(), n);
}

bool StringCompressor::DecodeString(std::string& text, size_t maxLength, BitStream& stream)
{
    // Kept because reading the count moves the position, and a refused text has to put it back.
    const size_t start = stream.GetReadOffset();
    uint16_t n = 0;
    if (!stream.ReadUInt16(n))
        return false;
    // The claimed length is checked against the limit and the stream before any allocation.
    if (n > maxLength || size_t(n) * 8 > stream.GetNumberOfUnreadBits())
    {
        stream.SetReadOffset(start);
        return false;
    }
    std::string out(n, '\0');
    stream.ReadBytes(out.data(), n);
    text = std::move(out);
    return true;
}
} // namespace netkit
