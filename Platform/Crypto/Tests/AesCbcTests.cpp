/*
 * Checks the cipher, Base64 and hexadecimal functions against published vectors and against input
 * they must refuse. The cipher cases share one cipher object, so they also show that one message
 * leaves no chaining state behind for the next. Expected bytes are written as hexadecimal text and
 * decoded by a helper here, while the key and vector go through the library's own ParseHexBlock.
 */
#include <gtest/gtest.h>

#include "Platform/Crypto/AesCbc.h"

#include <string>
#include <vector>

namespace
{
// Takes two digits at a time; an odd last digit is dropped, and std::stoi throws on a pair that
// holds no number, such as "zz".
std::vector<uint8_t> FromHex(std::string_view hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}
pal::Aes128Cbc::Block BlockFromHex(std::string_view hex)
{
    pal::Aes128Cbc::Block b{};
    // EXPECT rather than ASSERT, since GoogleTest's fatal checks cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(pal::ParseHexBlock(hex, b));
    return b;
}

// NIST SP 800-38A, F.2.1/F.2.2 (CBC-AES128): key, vector and four blocks.
const pal::Aes128Cbc& NistCipher()
{
    // Built on first use and handed out by reference, because Aes128Cbc cannot be copied.
    static const pal::Aes128Cbc cipher(BlockFromHex("2b7e151628aed2a6abf7158809cf4f3c"), BlockFromHex("000102030405060708090a0b0c0d0e0f"));
    return cipher;
}
constexpr const char* kNistPlain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                   "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
constexpr const char* kNistCipher = "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                                    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
// The padding block after them, as `openssl enc -aes-128-cbc` writes it.
constexpr const char* kNistPaddingBlock = "8cb82807230e1321d3fae00d18cc2012";

TEST(AesCbc, MatchesTheNistCbcVectorsThenOnePaddingBlock)
{
    const std::vector<uint8_t> out = NistCipher().Encrypt(FromHex(kNistPlain));
    // 64 bytes of plain text are whole blocks already, so padding adds 16 more. The check is fatal
    // because the iterator ranges below rely on this size.
    ASSERT_EQ(out.size(), 80u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 64), FromHex(kNistCipher));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 64, out.end()), FromHex(kNistPaddingBlock));
    // Decryption of the vectors' cipher text, padding block added.
    EXPECT_EQ(NistCipher().Decrypt(FromHex(std::string(kNistCipher) + kNistPaddingBlock)), FromHex(kNistPlain));
}

TEST(AesCbc, EveryMessageStartsFromTheVector)
{
    const std::vector<uint8_t> block = FromHex("6bc1bee22e409f96e93d7e117393172a");
    const std::vector<uint8_t> first = NistCipher().Encrypt(block);
    // Had the second call chained on from the first one's last cipher block, the two results would
    // differ.
    EXPECT_EQ(NistCipher().Encrypt(block), first);
    // F.2.1's first cipher block, whatever ran before.
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + 16), FromHex("7649abac8119b246cee98e9b12e9197d"));
}

TEST(AesCbc, LengthsRoundUpToAWholeBlockAndBack)
{
    struct Case
    {
        size_t in, out;
    };
    // Both sides of a block boundary: 15 bytes take 1 byte of padding, 16 take a whole block of
    // it, and 17 take 15 to reach 32.
    for (const Case c : {Case{0, 16}, Case{1, 16}, Case{15, 16}, Case{16, 32}, Case{17, 32}, Case{64, 80}})
    {
        std::vector<uint8_t> plain(c.in);
        // The bytes run 1, 8, 15 and so on, without a repeat in 64, so a lost or moved byte shows
        // in the comparison.
        for (size_t i = 0; i < c.in; ++i)
            plain[i] = uint8_t(i * 7 + 1);
        const std::vector<uint8_t> cipher = NistCipher().Encrypt(plain);
        EXPECT_EQ(cipher.size(), c.out) << c.in;
        EXPECT_EQ(NistCipher().Decrypt(cipher), plain) << c.in;
    }
    // The empty message's one block, as the command-line tool gives it.
    EXPECT_EQ(NistCipher().Encrypt(nullptr, 0), FromHex("c84af0b613435d5d9182801a9bd9320b"));
}

TEST(AesCbc, PartBlocksAndBadPaddingAreCipherErrors)
{
    std::vector<uint8_t> good = NistCipher().Encrypt(FromHex("00112233"));
    EXPECT_THROW(NistCipher().Decrypt(std::vector<uint8_t>(good.begin(), good.begin() + 15)), pal::CipherError);
    EXPECT_THROW(NistCipher().Decrypt(std::vector<uint8_t>(good.begin(), good.begin() + 17)), pal::CipherError);
    // The NIST cipher text alone ends without a padding block: its last plain
    // byte, 0x10, claims 16 bytes of padding that are not all 0x10.
    EXPECT_THROW(NistCipher().Decrypt(FromHex(kNistCipher)), pal::CipherError);
    // One flipped bit in a cipher block garbles all 16 plain bytes of that block, the padding
    // among them. Key and input are fixed, so each run gives the same outcome.
    good.back() ^= 0x01;
    EXPECT_THROW(NistCipher().Decrypt(good), pal::CipherError);
    // The cipher stays usable after a failure.
    EXPECT_EQ(NistCipher().Decrypt(NistCipher().Encrypt(FromHex("0102"))), FromHex("0102"));
}

// Lengths 0 to 6 cover each remainder of three: one byte over ends in "==", two end in "=", and
// none needs no padding.
TEST(Base64, MatchesRfc4648Vectors)
{
    struct Case
    {
        const char* plain;
        const char* encoded;
    };
    // RFC 4648, section 10.
    for (const Case c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"}, Case{"foob", "Zm9vYg=="},
                         Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}})
    {
        const std::string plain = c.plain;
        EXPECT_EQ(pal::Base64Encode(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()), c.encoded) << plain;
        const std::vector<uint8_t> back = pal::Base64Decode(c.encoded);
        EXPECT_EQ(std::string(back.begin(), back.end()), plain) << c.encoded;
    }
    // The two characters past the letters and digits, and no line breaks.
    const std::vector<uint8_t> high = {0xfb, 0xff, 0xbf};
    // In groups of six bits the three bytes read 62, 63, 62, 63, the last two places of the
    // alphabet.
    EXPECT_EQ(pal::Base64Encode(high), "+/+/");
    // 100 bytes become 136 characters, longer than the 76 at which MIME encoders break a line.
    EXPECT_EQ(pal::Base64Encode(std::vector<uint8_t>(100, 0)).find('\n'), std::string::npos);
}

TEST(Base64, RefusesTextThatIsNotBase64)
{
    // Covers wrong lengths, too much padding, padding before the end, a line break, and '-' from
    // the URL-safe alphabet.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zg=a", "=Zga", "Zm9v\nYmFy", "Zm-v", "Zg==Zg=="})
        EXPECT_THROW(pal::Base64Decode(bad), pal::Base64Error) << bad;
}

TEST(AesCbc, HexBlocksAreExactlyThirtyTwoDigits)
{
    pal::Aes128Cbc::Block b{};
    EXPECT_TRUE(pal::ParseHexBlock("000102030405060708090A0B0C0D0E0F", b));
    // The upper-case pair "0A" stands at index 10, so this checks letter case and byte order
    // together.
    EXPECT_EQ(b[10], 0x0a);
    EXPECT_FALSE(pal::ParseHexBlock("000102030405060708090a0b0c0d0e", b));
    EXPECT_FALSE(pal::ParseHexBlock("000102030405060708090a0b0c0d0e0g", b));
}
} // namespace
