/*
 * Pins down the bit layout of BitStream and how its reads fail, using streams small enough to
 * check by hand. Writes and reads share one stream but move separate positions, so a test can
 * write and then read back from the start. The string tests rely on the same rule: a failed read
 * leaves the offset where it was.
 */
#include "Platform/NetKit/BitStream.h"

#include <gtest/gtest.h>

using netkit::BitStream;
using netkit::StringCompressor;

TEST(NetKitBitStream, BitsFillBytesFromTheTopAndFieldsTakeLowBytesFirst)
{
    BitStream s;
    s.WriteBit(true);
    s.WriteBit(false);
    // A 10-bit field of 0x2F5: bits 7..0 (0xF5), then bits 9 and 8 (binary 10).
    const uint8_t field[2] = {0xF5, 0x02};
    s.WriteBits(field, 10);
    s.WriteUInt32(0x01020304u);
    // 2 single bits + 10 + 32 = 44; nothing is padded to a byte boundary between fields.
    ASSERT_EQ(s.GetNumberOfBitsUsed(), 44u);
    const uint8_t* d = s.GetData();
    EXPECT_EQ(d[0], 0xBD);   // 1 0 111101
    EXPECT_EQ(d[1], 0x60);   // 01 10 ...: 0xF5's low bits, then 1 0, then the integer's top bits
    bool bit = false;
    ASSERT_TRUE(s.ReadBit(bit));
    EXPECT_TRUE(bit);
    ASSERT_TRUE(s.ReadBit(bit));
    EXPECT_FALSE(bit);
    uint8_t back[2] = {0, 0};
    ASSERT_TRUE(s.ReadBits(back, 10));
    EXPECT_EQ(back[0], 0xF5);
    EXPECT_EQ(back[1], 0x02);
    uint32_t v = 0;
    ASSERT_TRUE(s.ReadUInt32(v));
    EXPECT_EQ(v, 0x01020304u);
}

TEST(NetKitBitStream, ReadsPastTheEndFailAndMoveNothing)
{
    const uint8_t three[3] = {1, 2, 3};
    BitStream s(three, 3);
    uint32_t v = 7;
    EXPECT_FALSE(s.ReadUInt32(v));
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(s.GetReadOffset(), 0u);
    uint16_t h = 0;
    ASSERT_TRUE(s.ReadUInt16(h));
    // Integers are read high byte first: bytes 1, 2 give 0x0102, leaving 8 of the 24 bits.
    EXPECT_EQ(h, 0x0102);
    uint64_t w = 9;
    EXPECT_FALSE(s.ReadUInt64(w));
    uint8_t b[2];
    EXPECT_FALSE(s.ReadBytes(b, 2));
    // One bit more than remains, so this fails while the 8-bit read after it succeeds.
    EXPECT_FALSE(s.ReadBits(b, 9));
    ASSERT_TRUE(s.ReadBits(b, 8));
    bool bit;
    EXPECT_FALSE(s.ReadBit(bit));
    // An offset past the end is clamped to the 24 bits held.
    s.SetReadOffset(1000);
    EXPECT_EQ(s.GetReadOffset(), 24u);
}

TEST(NetKitBitStream, TextsAreBoundedBeforeTheyAreAllocated)
{
    BitStream s;
    StringCompressor::EncodeString(std::string(5000, 'x'), 4096, s);
    std::string text;
    ASSERT_TRUE(StringCompressor::DecodeString(text, 4096, s));
    EXPECT_EQ(text.size(), 4096u);

    // A count the stream does not hold, and one above the limit, fail without moving.
    const uint8_t lying[4] = {0xFF, 0xFF, 'a', 'b'};
    BitStream l(lying, 4);
    // The limit equals the claimed count, so only the shortage of bytes can cause the failure.
    EXPECT_FALSE(StringCompressor::DecodeString(text, 0xFFFF, l));
    EXPECT_EQ(l.GetReadOffset(), 0u);
    const uint8_t big[6] = {0x00, 0x04, 'a', 'b', 'c', 'd'};
    BitStream b(big, 6);
    EXPECT_FALSE(StringCompressor::DecodeString(text, 3, b));
    // Succeeds only because the refusal above also gave back the two count bytes; a length equal
    // to the limit is allowed.
    ASSERT_TRUE(StringCompressor::DecodeString(text, 4, b));
    EXPECT_EQ(text, "abcd");
}
