/*
 * Compares digests as hexadecimal text with known results, so most cases check the digest and the
 * hexadecimal writer together.
 */
#include <gtest/gtest.h>

#include "Platform/Crypto/Md5.h"

#include <string>

namespace
{
struct Md5Case
{
    // Becomes a string_view that ends at the first zero byte, so a message with zeros inside needs
    // an explicit length, as in the last test.
    const char* input;
    const char* hex;
};

// RFC 1321, appendix A.5.
const Md5Case kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a"},
};
} // namespace

TEST(Md5Digest, MatchesTheReferenceSuiteAndIsWrittenAsLowercaseHex)
{
    for (const Md5Case& c : kRfc1321Suite)
        EXPECT_EQ(pal::BytesToHex(pal::ComputeMD5(c.input)), c.hex) << '"' << c.input << '"';
    // A null pointer with no bytes is the empty message.
    EXPECT_EQ(pal::BytesToHex(pal::ComputeMD5(nullptr, 0)), "d41d8cd98f00b204e9800998ecf8427e");
    // 0x0f must keep its leading zero, 0xa0 its trailing one, and 0xff must not be widened as a
    // negative number.
    const uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(pal::BytesToHex(bytes, sizeof bytes), "000fa0ff");
}

TEST(Md5Digest, HashesEmbeddedZerosAndHighBytes)
{
    // md5 of the three bytes 00 e9 0a, as Python's hashlib gives it.
    const std::string bytes("\x00\xe9\x0a", 3);
    // The std::string carries its length of 3 along, so the zero byte in front does not end the
    // message.
    EXPECT_EQ(pal::BytesToHex(pal::ComputeMD5(bytes)), "02456906f7015e92c061f64dcd740c25");
}
