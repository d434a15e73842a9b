/*
 * Pins hash functions, identifier texts, the copy buffer and stored on/off preferences to known
 * results. The hashes are held against zlib, published values and small reference computations
 * written out here, so a changed result fails even when the code still agrees with itself. The
 * copy buffer and the standard user defaults are process-wide; the preference test moves the
 * defaults to a temporary file and resets them when it is done.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>
#include <zlib.h>

#include "Platform/Foundation/UserDefaults.h"

#include "Runtime/Core/Strings/String.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Core/Utilities/Hash.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/PrefBool.h"
#include "Runtime/Core/Utilities/SpookyHash.h"
#include "Runtime/Core/Utilities/SystemCopyBuffer.h"

TEST(CRC32, MatchesZlibOverAssortedLengthsAndPieces)
{
    // Empty input gives 0, and the digits 1 to 9 give the well-known check value of this CRC.
    EXPECT_EQ(ComputeCRC32("", 0), 0u);
    EXPECT_EQ(ComputeCRC32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(ComputeCRC32("m_LocalPosition.z", 17), 0x79354C53u);

    // The fixed seed gives the same bytes in each run, so a failing length can be reproduced.
    std::mt19937 rng(1234);
    std::vector<uint8_t> data(5000);
    for (uint8_t& b : data)
        b = static_cast<uint8_t>(rng());
    for (size_t length : {1u, 3u, 255u, 256u, 1000u, 4999u, 5000u})
    {
        const uLong expected = crc32(0L, data.data(), static_cast<uInt>(length));
        EXPECT_EQ(ComputeCRC32(data.data(), length), expected) << length;
        // Update over several pieces gives the same value as one pass.
        uint32_t crc = CRC32Begin();
        // For length 1 the first piece is empty and must leave the running value as it was; for
        // 256 the pieces are 85 and 171 bytes.
        crc = CRC32Update(crc, data.data(), length / 3);
        crc = CRC32Update(crc, data.data() + length / 3, length - length / 3);
        EXPECT_EQ(CRC32Finish(crc), expected) << length;
    }
}

TEST(HashString, GivesTheKnownValuesAndMixesSignedCharacters)
{
    // Not the start value 0x811C9DC5: the closing shifts, written out in the reference below, run
    // even when no character was mixed.
    EXPECT_EQ(HashString(""), 0x5902879Eu);
    EXPECT_EQ(HashString("abc"), 0x02062503u);
    EXPECT_NE(HashString("Horizontal"), HashString("horizontal"));

    // A character of value 0xE9 is mixed in sign-extended, as 0xFFFFFFE9.
    auto reference = [](const std::vector<uint32_t>& chars) {
        // Takes words that are already widened instead of characters, so the caller decides
        // whether 0xE9 enters the mix sign-extended or as it is.
        uint32_t h = 0x811C9DC5u;
        for (uint32_t c : chars)
            h = (h ^ c) * 0x01000193u;
        h += h << 13; h ^= h >> 7; h += h << 3; h ^= h >> 17; h += h << 5;
        return h;
    };
    EXPECT_EQ(HashString("\xE9"), reference({0xFFFFFFE9u}));
    // The unsigned reading must give another hash, or the check before it could not tell the two
    // apart.
    EXPECT_NE(HashString("\xE9"), reference({0xE9u}));
    EXPECT_EQ(HashString("a\xE9z"), reference({'a', 0xFFFFFFE9u, 'z'}));
}

namespace
{
    // The published verification value of the reference test suite: hash the keys
    // {}, {0}, {0,1}, ... {0..254} with seeds 256, 255, ... 1, then hash the
    // concatenated results with seed 0; the first four bytes, little-endian.
    template <class Hash>
    uint32_t VerificationValue(size_t hashBytes, Hash hash)
    {
        uint8_t key[256] = {};
        // Holds the 256 results back to back: 1024 bytes for a 4-byte hash, 2048 for an 8-byte
        // one.
        std::vector<uint8_t> hashes(hashBytes * 256);
        for (uint32_t i = 0; i < 256; ++i)
        {
            // Byte i is written one step before it is first hashed, since the key of step i is i
            // bytes long: step 0 hashes nothing with seed 256, step 3 hashes 0, 1, 2 with seed
            // 253.
            key[i] = static_cast<uint8_t>(i);
            hash(key, i, 256 - i, &hashes[i * hashBytes]);
        }
        // Room for the widest result used here; a 4-byte hash fills the first half, and only that
        // half is read.
        uint8_t final[8] = {};
        hash(hashes.data(), hashes.size(), 0, final);
        // The last byte is made unsigned before its shift, because 0x80 or more shifted by 24 does
        // not fit an int.
        return final[0] | (final[1] << 8) | (final[2] << 16) | (static_cast<uint32_t>(final[3]) << 24);
    }
}

TEST(MurmurHash, MatchesThePublishedVerificationValues)
{
    EXPECT_EQ(VerificationValue(4, [](const void* k, size_t n, uint32_t seed, void* out) {
                  const uint32_t h = MurmurHash2A(k, n, seed);
                  std::memcpy(out, &h, 4);
              }),
              0x7FBD4396u);
    EXPECT_EQ(VerificationValue(8, [](const void* k, size_t n, uint32_t seed, void* out) {
                  const uint64_t h = MurmurHash64A(k, n, seed);
                  std::memcpy(out, &h, 8);
              }),
              0x1F0D3804u);
}

TEST(BitsToWords, RoundsUpToWholeWords)
{
    // 33 bits need a second word although it holds a single bit; 0 bits need none.
    const uint32_t cases[][2] = {{0, 0}, {1, 1}, {31, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(BitsToWords(c[0]), c[1]) << c[0];
}

TEST(Hash128ToString, WritesBytesInMemoryOrder)
{
    EXPECT_EQ(std::string(Hash128ToString(Hash128()).c_str()), std::string(32, '0'));
    EXPECT_EQ(std::string(Hash128ToString(1, 0, 0, 0).c_str()), "01" + std::string(30, '0'));
    // Each word comes out lowest byte first, so 0x12345678 reads 78563412, while the two digits of
    // a byte keep their usual order.
    EXPECT_EQ(std::string(Hash128ToString(0x12345678u, 0xDEADBEEFu, 0, 0xFFu).c_str()),
              "78563412efbeadde00000000ff000000");
}

TEST(GUID, TextWritesEachWordLeastSignificantDigitFirst)
{
    GUID guid;
    // Here single digits are reversed, not bytes: 0x0000ABCD gives dcba0000, where the Hash128
    // text would give cdab0000.
    guid.data[0] = 0x0000ABCD;
    guid.data[1] = 0x12345678;
    EXPECT_EQ(std::string(GUIDToString(guid).c_str()), "dcba000087654321" + std::string(16, '0'));

    // New identifiers are random and valid.
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i)
    {
        GUID g = GenerateGUID();
        EXPECT_TRUE(g.IsValid());
        seen.insert(GUIDToString(g).c_str());
    }
    // A set drops duplicates, so a size of 8 means that the eight texts differ.
    EXPECT_EQ(seen.size(), 8u);
    EXPECT_EQ(GenerateGUIDText().size(), 32u);
}

TEST(SystemCopyBuffer, KeepsTheLastTextSet)
{
    SetSystemCopyBuffer("copied");
    EXPECT_STREQ(GetSystemCopyBuffer().c_str(), "copied");
    // Null clears the buffer, which also leaves no text behind for later tests.
    SetSystemCopyBuffer(nullptr);
    EXPECT_STREQ(GetSystemCopyBuffer().c_str(), "");
}

namespace
{
    // The published reference test: message byte i is i + 128; the 32-bit hash is
    // the low half of hash1 with both seeds 0.
    uint32_t ReferenceHash32(size_t length)
    {
        // As long as the longest length in the table. The byte values wrap: byte 127 is 255 and
        // byte 128 is 0.
        std::vector<uint8_t> message(512);
        for (size_t i = 0; i < message.size(); ++i)
            message[i] = static_cast<uint8_t>(i + 128);
        uint64_t h1 = 0, h2 = 0;
        SpookyHash128(message.data(), length, h1, h2);
        return static_cast<uint32_t>(h1);
    }
}

TEST(SpookyHash128, AgreesWithThePublishedReferenceResults)
{
    // Lengths on both sides of every block boundary of the short and long forms.
    const std::pair<size_t, uint32_t> expected[] = {
        {0, 0x6bf50919}, {1, 0x70de1d26}, {15, 0x83ec01f9}, {16, 0xf274736c}, {31, 0x027bca7c},
        {32, 0xe5cfc8b6}, {95, 0x3abae1cb}, {96, 0x1499b81a}, {127, 0x82356bf2}, {191, 0xe13d9e19},
        {192, 0x77e012bd}, {193, 0x2d05114c}, {287, 0xc22c642d}, {288, 0x47880140}, {383, 0x4827f45c},
        {447, 0xf04af50f}, {511, 0xcc1c8250}, {512, 0xdf8499ae},
    };
    for (const auto& [length, hash] : expected)
        EXPECT_EQ(ReferenceHash32(length), hash) << "length " << length;
}

TEST(SpookyHash128, SeedsChangeTheResultAndChainAcrossCalls)
{
    const char data[] = "chained hashing over several pieces of data, long enough for two blocks? not quite";
    // Leaves the terminating zero out of the hashed bytes.
    const size_t n = sizeof(data) - 1;
    const Hash128 a = ComputeHash128(data, n);
    EXPECT_EQ(a, ComputeHash128(data, n));
    EXPECT_NE(a, ComputeHash128(data, n, 1, 0));
    EXPECT_NE(a, ComputeHash128(data, n, 0, 1));

    // The result of one call seeds the next.
    uint64_t h1 = 0, h2 = 0;
    SpookyHash128(data, 10, h1, h2);
    // Kept before the next call, because h1 and h2 are seeds and results at once and get
    // overwritten.
    const Hash128 first(h1, h2);
    SpookyHash128(data + 10, n - 10, h1, h2);
    // The chained result equals the hash of the second piece alone, seeded with the result of the
    // first; it is not compared with the hash of the whole text.
    EXPECT_EQ(Hash128(h1, h2), ComputeHash128(data + 10, n - 10, first.hashData.u64[0], first.hashData.u64[1]));
}

TEST(SpookyHash128, ReadsUnalignedInput)
{
    std::vector<uint8_t> buffer(600);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<uint8_t>(i * 7);
    for (size_t length : {5u, 40u, 250u})
    {
        const Hash128 aligned = ComputeHash128(buffer.data() + 8, length);
        std::vector<uint8_t> shifted(buffer.begin() + 8, buffer.begin() + 8 + static_cast<long>(length));
        // One byte in front moves the same data to an odd address, as the allocation itself starts
        // on an even one.
        shifted.insert(shifted.begin(), 0);
        EXPECT_EQ(ComputeHash128(shifted.data() + 1, length), aligned) << length;
    }
}

TEST(PrefBool, ReadsOnlyTheExactWords)
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/orvan-prefbool-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/prefs.json";
    pal::UserDefaults::ResetStandard(path);

    SetPrefBool("Sound", true);
    // The default is the opposite of the stored value, so falling back to it would fail the check.
    EXPECT_TRUE(GetPrefBool("Sound", false));
    SetPrefBool("Sound", false);
    EXPECT_FALSE(GetPrefBool("Sound", true));

    struct Case { const char* stored; bool defaultValue; bool expected; };
    // For yes and no the default is again the opposite of the answer. The other texts are expected
    // to give back the default: No with true stays true.
    const Case cases[] = {{"yes", false, true}, {"no", true, false}, {"YES", false, false}, {"No", true, true},
                          {"", true, true}, {"1", false, false}};
    for (const Case& c : cases)
    {
        pal::UserDefaults::Standard().SetString("Flag", c.stored);
        EXPECT_EQ(GetPrefBool("Flag", c.defaultValue), c.expected) << c.stored;
    }
    EXPECT_TRUE(GetPrefBool("Missing", true));
    // A stored number 1 does not count as yes either, so the default false comes back.
    pal::UserDefaults::Standard().SetInteger("Number", 1);
    EXPECT_FALSE(GetPrefBool("Number", false));

    // The defaults let go of the file before it is deleted, and the file goes before the
    // directory, because rmdir removes only an empty one.
    pal::UserDefaults::ResetStandard();
    std::remove(path.c_str());
    rmdir(dir);
}
