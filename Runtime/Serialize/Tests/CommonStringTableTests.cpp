#include <gtest/gtest.h>

#include <string>

#include "Runtime/Serialize/CommonTypeTreeStrings.h"

TEST(CommonStringTable, LooksUpCopiesAndKeepsPointersIntoTheBlock)
{
    // A copy of the name finds the block's own text at its stored offset.
    const std::string vector3 = "Vector3f";
    EXPECT_EQ(FindCommonTypeTreeString(vector3.c_str()), kCommonTypeTreeStrings + 997);
    EXPECT_EQ((FindCommonTypeTreeString(vector3.c_str()) - kCommonTypeTreeStrings) | kCommonStringReferenceBit, 0x800003E5u);
    // Case matters.
    EXPECT_EQ(FindCommonTypeTreeString(std::string("vector3f").c_str()), nullptr);
    EXPECT_EQ(FindCommonTypeTreeString(std::string("VECTOR3F").c_str()), nullptr);
    // A pointer into the block (even mid-name) comes back as it is, without a lookup.
    EXPECT_EQ(FindCommonTypeTreeString(kCommonTypeTreeStrings + 999), kCommonTypeTreeStrings + 999);
    EXPECT_EQ(FindCommonTypeTreeString(nullptr), nullptr);
    // A prefix or an extension of a name is not that name.
    EXPECT_EQ(FindCommonTypeTreeString(std::string("Vector3").c_str()), nullptr);
    EXPECT_EQ(FindCommonTypeTreeString(std::string("Vector3ff").c_str()), nullptr);
    // Alike in the length and every byte a bucket is chosen by (the first two, the middle, the last two).
    EXPECT_EQ(FindCommonTypeTreeString(std::string("Vextor3f").c_str()), nullptr);
    // By a known length, as type trees look their names up.
    EXPECT_EQ(FindCommonTypeTreeString(vector3.c_str(), vector3.size()), kCommonTypeTreeStrings + 997);
    EXPECT_EQ(FindCommonTypeTreeString("", 0), nullptr);
    EXPECT_EQ(FindCommonTypeTreeString("x", 1), nullptr);
    EXPECT_EQ(FindCommonTypeTreeString(nullptr, 0), nullptr);
}
