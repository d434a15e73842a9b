// Animator name hashes against zlib's own CRC-32, read signed; 0 for no name.
#include <gtest/gtest.h>

#include <string>

#include <zlib.h>

#include "Runtime/Animation/AnimatorHash.h"

TEST(AnimatorStringToHash, IsZlibsCrc32ReadSignedAndZeroForNoName)
{
    EXPECT_EQ(AnimatorStringToHash(nullptr, 0), 0);
    EXPECT_EQ(AnimatorStringToHash("", 0), 0);
    EXPECT_EQ(AnimatorStringToHashUnits(nullptr, 3), 0);
    EXPECT_EQ(AnimatorStringToHashUnits(u"", 0), 0);
    for (const char* name : {"Speed", "Base Layer.Idle", "Idle"})
    {
        const std::string text = name;
        const uint32_t reference = static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
        EXPECT_EQ(AnimatorStringToHash(text.data(), text.size()), static_cast<int32_t>(reference)) << name;
    }
    // "Speed" hashes above 2^31: read signed it is negative.
    EXPECT_LT(AnimatorStringToHash("Speed", 5), 0);
    // Script text: ASCII and non-ASCII (the UTF-8 bytes are hashed).
    const std::u16string speed = u"Speed";
    EXPECT_EQ(AnimatorStringToHashUnits(speed.data(), speed.size()), AnimatorStringToHash("Speed", 5));
    const std::u16string accented = u"Sprung\u00fc";
    EXPECT_EQ(AnimatorStringToHashUnits(accented.data(), accented.size()), AnimatorStringToHash("Sprung\xc3\xbc", 8));
    const std::u16string lone = u"a\xd800";
    EXPECT_EQ(AnimatorStringToHashUnits(lone.data(), lone.size()), AnimatorStringToHash("a\xef\xbf\xbd", 4));
}
