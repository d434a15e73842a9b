#pragma once
// The networking kit's bit stream. Bits fill each byte from its most significant
// bit. A field of n bits taken from a value's little-endian bytes goes out as whole
// low bytes first, then the remaining high bits from the low end of the next byte.
// Typed writes put multi-byte values most significant byte first.
//
// Every read is bounds-checked: a read past the written bits fails, leaves the
// destination as it was and does not move the read position.
#include <bit>
#include <cstddef>
#include <cstring>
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

    bool ReadBit(bool& bit)
    {
        // The one-bit read of every delta flag: no call, no loop.
        if (m_ReadBit >= m_BitsWritten)
            return false;
        bit = ((m_Bytes[m_ReadBit >> 3] >> (7 - (m_ReadBit & 7))) & 1u) != 0;
        ++m_ReadBit;
        return true;
    }
    // `count` flags, each followed by a 32-bit word when set (bit i of mask for flag i).
    // Only while the stream holds count * 33 more bits: otherwise false, nothing read.
    bool ReadFlaggedWords(uint32_t* words, unsigned& mask, size_t count);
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
    static uint64_t LoadBigEndian64(const uint8_t* p);
    // 64 bits from bit `pos`, the first at the top; at least 57 of them are the stream's.
    uint64_t WindowAt(size_t pos) const;
    static void StoreBigEndian64(uint8_t* p, uint64_t v);

    std::vector<uint8_t> m_Bytes;
    size_t m_BitsWritten = 0;
    size_t m_ReadBit = 0;
};

inline uint64_t BitStream::LoadBigEndian64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
}

inline void BitStream::StoreBigEndian64(uint8_t* p, uint64_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

inline void BitStream::WriteBitsMSB(uint64_t value, size_t count)
{
    if (count == 0)
        return;
    // Eight bytes of slack past the last written byte: a field goes in as one
    // big-endian word ORed over bytes that are still zero.
    const size_t at = m_BitsWritten >> 3;
    if (m_Bytes.size() < at + 8)
        m_Bytes.resize(at + 8 > m_Bytes.size() * 2 ? at + 8 : m_Bytes.size() * 2);
    const size_t used = m_BitsWritten & 7;
    uint8_t* p = m_Bytes.data() + at;
    uint64_t word = LoadBigEndian64(p);
    word |= (value & ((uint64_t(1) << count) - 1u)) << (64 - used - count);
    StoreBigEndian64(p, word);
    m_BitsWritten += count;
}

inline uint64_t BitStream::WindowAt(size_t pos) const
{
    const size_t at = pos >> 3;
    uint64_t word = 0;
    if (at + 8 <= m_Bytes.size()) [[likely]]
        word = LoadBigEndian64(m_Bytes.data() + at);
    else
        for (size_t i = 0; i < 8; ++i)
            word = (word << 8) | (at + i < m_Bytes.size() ? m_Bytes[at + i] : 0u);
    return word << (pos & 7);
}

inline bool BitStream::ReadFlaggedWords(uint32_t* words, unsigned& mask, size_t count)
{
    if (GetNumberOfUnreadBits() < count * 33)
        return false;
    // The position stays local: stores through the byte pointer would make the
    // compiler reload the member after each word.
    size_t pos = m_ReadBit;
    unsigned set = 0;
    // One load serves several fields: the window is refilled only when a word may not fit.
    uint64_t window = WindowAt(pos);
    // All flags clear (nothing changed): one test instead of a walk.
    if (count <= 57 && (window >> (64 - count)) == 0)
    {
        m_ReadBit = pos + count;
        mask = 0;
        return true;
    }
    size_t left = 57;
    for (size_t i = 0; i < count; ++i)
    {
        if (left < 33)
        {
            window = WindowAt(pos);
            left = 57;
        }
        if (window >> 63)
        {
            words[i] = uint32_t(window >> 31);
            set |= 1u << i;
            window <<= 33;
            left -= 33;
            pos += 33;
        }
        else
        {
            window <<= 1;
            --left;
            ++pos;
        }
    }
    m_ReadBit = pos;
    mask = set;
    return true;
}

inline bool BitStream::ReadBitsMSB(uint64_t& value, size_t count)
{
    if (count > GetNumberOfUnreadBits())
        return false;
    if (count == 0)
    {
        value = 0;
        return true;
    }
    const size_t at = m_ReadBit >> 3;
    const size_t used = m_ReadBit & 7;
    uint64_t word = 0;
    if (at + 8 <= m_Bytes.size())
    {
        word = LoadBigEndian64(m_Bytes.data() + at);
    }
    else
    {
        // Near the end of a stream made from outside bytes: only the bytes it has.
        for (size_t i = 0; i < 8; ++i)
            word = (word << 8) | (at + i < m_Bytes.size() ? m_Bytes[at + i] : 0u);
    }
    value = (word << used) >> (64 - count);
    m_ReadBit += count;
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
