/*
 * Writes a small record to bytes along with its type tree, then reads those bytes into a second
 * record whose fields share the names but differ in type. The conversions have to be registered
 * before any lookup or read, and the test unregisters them at the end and checks that they are
 * gone.
 */
#include <gtest/gtest.h>

#include "Runtime/Serialize/SerializedFile/ReadConversions.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferRegistries.h"

namespace
{
struct StoredSmall
{
    int8_t a = -1;
    uint8_t b = 255;
    int32_t c = 2;
    int64_t d = 7;
    float e = 1.5f;
    static const char* GetTypeString() { return "Small"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(a, "a");
        t.Transfer(b, "b");
        t.Align();
        t.Transfer(c, "c");
        t.Transfer(d, "d");
        t.Transfer(e, "e");
    }
};

// The starting values differ from the stored ones, so a field that was not filled shows: d keeps
// -5 where the stored value is 7. There is no Align here although the stored layout has one, since
// the stored tree describes the bytes.
struct RequestedWide
{
    int32_t a = 0;
    int32_t b = 0;
    bool c = false;
    int32_t d = -5;    // stored SInt64: no conversion, the value stays
    double e = 0.0;
    static const char* GetTypeString() { return "Small"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(a, "a");
        t.Transfer(b, "b");
        t.Transfer(c, "c");
        t.Transfer(d, "d");
        t.Transfer(e, "e");
    }
};
} // namespace

TEST(ReadConversions, IntegerWidthsSignsAndFloatsConvertButNotFromSInt64)
{
    RegisterReadConversions();
    int pairs = 0;
    const char* integers[] = {"UInt64", "SInt64", "int", "unsigned int", "UInt16", "SInt16", "UInt8", "SInt8", "bool"};
    for (const char* from : integers)
        for (const char* to : integers)
            pairs += FindTypeTreeConversion(from, to) != nullptr;
    // Nine names give 81 ordered pairs. SInt64 as a source has no conversion, not even to itself,
    // which leaves 81 - 9 = 72.
    EXPECT_EQ(pairs, 72);
    EXPECT_EQ(FindTypeTreeConversion("SInt64", "int"), nullptr);
    EXPECT_NE(FindTypeTreeConversion("int", "float"), nullptr);
    EXPECT_EQ(FindTypeTreeConversion("float", "int"), nullptr);

    StoredSmall stored;
    TypeTree tree;
    BuildTree(stored, "Small", tree);
    dynamic_array<uint8_t> data = WriteBytes(stored);
    RequestedWide read;
    EXPECT_TRUE(ReadByTree(read, "Small", data, tree));
    EXPECT_EQ(read.a, -1);
    EXPECT_EQ(read.b, 255);
    EXPECT_TRUE(read.c);
    EXPECT_EQ(read.d, -5);
    EXPECT_DOUBLE_EQ(read.e, 1.5);
    UnregisterReadConversions();
    EXPECT_EQ(FindTypeTreeConversion("int", "float"), nullptr);
}
