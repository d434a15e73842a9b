#pragma once
// The networking kit's bit stream. Bits fill each byte from its most significant
// bit. A field of n bits taken from a value's little-endian bytes goes out as whole
// low bytes first, then the remaining high bits from the low end of the next byte.
// Typed writes put multi-byte values most significant byte first.
//
// Every read is bounds-checked: a read past the written bits fails, leaves the
// destination as it was and does not move the read position.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace netkit
{
class BitStream
{
public:
    BitStream() = default;
    // A stream over a copy of the bytes, read from the start.
    BitStream(const uint8_t* data, size_t length);

    void WriteBit(bool bit) { WriteBitsMSB(bit ? 1u : 0u, 1); }
    // The low `count` bits (at most 57) of the value, most significant first.
    void WriteBitsMSB(uint64_t value, size_t count);
    // Fails (nothing read, nothing moved) when fewer bits are left.
    bool ReadBitsMSB(uint64_t& value, size_t count);
    // n bits from the value's little-endian bytes (see above).
    void WriteBits(const uint8_t* value, size_t bitCount);
    void WriteBytes(const void* data, size_t length);
    void WriteUInt8(uint8_t v) { WriteBits(&v, 8); }
    void WriteUInt16(uint16_t v);
    void WriteUInt32(uint32_t v);
    void WriteUInt64(uint64_t v);
    void WriteInt32(int32_t v) { WriteUInt32(static_cast<uint32_t>(v)); }
    void WriteFloat(float v);

    bool ReadBit(bool& bit);
    bool ReadBits(uint8_t* value, size_t bitCount);
    bool ReadBytes(void* data, size_t length);
    bool ReadUInt8(uint8_t& v);
    bool ReadUInt16(uint16_t& v);
    bool ReadUInt32(uint32_t& v);
    bool ReadUInt64(uint64_t& v);
    bool ReadInt32(int32_t& v);
    bool ReadFloat(float& v);

    size_t GetNumberOfBitsUsed() const { return m_BitsWritten; }
    size_t GetNumberOfUnreadBits() const { return m_BitsWritten - m_ReadBit; }
    size_t GetNumberOfBytesUsed() const { return (m_BitsWritten + 7) / 8; }
    size_t GetReadOffset() const { return m_ReadBit; }
    // Never past the written bits.
    void SetReadOffset(size_t bit) { m_ReadBit = bit > m_BitsWritten ? m_BitsWritten : bit; }
    void IgnoreBits(size_t n) { SetReadOffset(m_ReadBit + n); }
    const uint8_t* GetData() const { return m_Bytes.data(); }
    // The bytes beyond the written bits are zero (kept so for the writes that OR into them).
    void Reset()
    {
        m_Bytes.clear();
        m_BitsWritten = 0;
        m_ReadBit = 0;
    }

private:
    std::vector<uint8_t> m_Bytes;
    size_t m_BitsWritten = 0;
    size_t m_ReadBit = 0;
};

inline void BitStream::WriteBitsMSB(uint64_t value, size_t count)
{
    const size_t needed = (m_BitsWritten + count + 7) / 8;
    if (m_Bytes.size() < needed)
        m_Bytes.resize(needed > m_Bytes.size() * 2 ? needed : m_Bytes.size() * 2);
    size_t bit = m_BitsWritten;
    size_t left = count;
    while (left > 0)
    {
        const size_t used = bit & 7;
        const size_t room = 8 - used;
        const size_t take = left < room ? left : room;
        const uint8_t chunk = uint8_t((value >> (left - take)) & ((1u << take) - 1u));
        m_Bytes[bit >> 3] = uint8_t(m_Bytes[bit >> 3] | (chunk << (room - take)));
        bit += take;
        left -= take;
    }
    m_BitsWritten = bit;
}

inline bool BitStream::ReadBitsMSB(uint64_t& value, size_t count)
{
    if (count > GetNumberOfUnreadBits())
        return false;
    uint64_t v = 0;
    size_t bit = m_ReadBit;
    size_t left = count;
    while (left > 0)
    {
        const size_t used = bit & 7;
        const size_t room = 8 - used;
        const size_t take = left < room ? left : room;
        const uint8_t byte = m_Bytes[bit >> 3];
        const uint8_t chunk = uint8_t((byte >> (room - take)) & ((1u << take) - 1u));
        v = (v << take) | chunk;
        bit += take;
        left -= take;
    }
    m_ReadBit = bit;
    value = v;
    return true;
}

// Text on the stream: a 16-bit byte count, then the bytes. Longer texts are cut at
// the limit when written; a count above the limit or past the stream fails the read
// before anything is allocated.
class StringCompressor
{
public:
    static constexpr size_t kDefaultMaxLength = 4096;
    static void EncodeString(const std::string& text, size_t maxLength, BitStream& stream);
    static bool DecodeString(std::string& text, size_t maxLength, BitStream& stream);
};
} // namespace netkit
