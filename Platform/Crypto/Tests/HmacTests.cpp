// HMAC-SHA-256 against RFC 4231's published cases, the compare and the generator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/Crypto/Hmac.h"
#include "Platform/Crypto/Md5.h"

TEST(HmacSha256, MatchesThePublishedCases)
{
    // 131 bytes exceed SHA-256's 64-byte block, so HMAC hashes this key first; the 20-byte and
    // 4-byte keys are filled up with zeros instead.
    const std::string longKey(131, '\xaa');
    const struct
    {
        std::string key, data, hex;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {longKey, "Test Using Larger Than Block-Size Key - Hash Key First", "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto& c : cases)
    {
        const pal::Sha256Mac mac = pal::ComputeHmacSha256(c.key.data(), c.key.size(), c.data.data(), c.data.size());
        EXPECT_EQ(pal::BytesToHex(mac.data(), mac.size()), c.hex) << c.data;
    }
    // An empty key is a key: its MAC is neither zero nor another key's.
    const pal::Sha256Mac empty = pal::ComputeHmacSha256(nullptr, 0, "x", 1);
    // ComputeHmacSha256 signals failure by an all-zero MAC, so a non-zero one shows that the null
    // key pointer was accepted.
    EXPECT_NE(empty, pal::Sha256Mac{});
    EXPECT_NE(empty, pal::ComputeHmacSha256("k", 1, "x", 1));
}

TEST(HmacSha256, ComparesAndDrawsBytes)
{
    const uint8_t a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 5};
    EXPECT_TRUE(pal::EqualInConstantTime(a, a, 4));
    EXPECT_FALSE(pal::EqualInConstantTime(a, b, 4));
    // The arrays differ only in their fourth byte, which a length of 3 leaves out.
    EXPECT_TRUE(pal::EqualInConstantTime(a, b, 3));
    uint8_t x[16] = {}, y[16] = {};
    ASSERT_TRUE(pal::FillRandomBytes(x, sizeof x));
    ASSERT_TRUE(pal::FillRandomBytes(y, sizeof y));
    // Two random 16-byte draws match with a chance of 1 in 2^128, so equality would point to a
    // repeating generator or untouched buffers.
    EXPECT_NE(std::memcmp(x, y, sizeof x), 0);
}
