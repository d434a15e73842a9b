// The seeded 32-bit xxHash against published digests and values the library gave
// through python's ctypes, covering the short path, one stripe (16 bytes) and
// several stripes with a tail, and seeds at both ends.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Hashing/XxHash32.h"

namespace
{
std::string Ramp()
{
    std::string s;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s + "xyz";
}

TEST(XxHash32, MatchesKnownDigests)
{
    struct Case
    {
        std::string input;
        uint32_t seed;
        uint32_t digest;
    };
    const Case cases[] = {
        {"", 0, 0x02CC5D05u},
        {"", 1, 0x0B2CB792u},
        {"a", 0, 0x550D7456u},
        {"abc", 0, 0x32D153FFu},
        {"The quick brown fox jumps over the lazy dog", 0, 0xE85EA4DEu},
        {"The quick brown fox jumps over the lazy dog", 20141025u, 0xA7FE25CEu},
        {"0123456789abcdef", 0x9E3779B1u, 0x72E8FAF9u},
        {Ramp(), 0xFFFFFFFFu, 0x3E9E95EDu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hashing::XxHash32(c.input, c.seed), c.digest) << "size " << c.input.size() << ", seed " << c.seed;
}

TEST(XxHash32, EmptyInputWithoutABuffer)
{
    EXPECT_EQ(hashing::XxHash32(nullptr, 0, 0), 0x02CC5D05u);
}
} // namespace
