/*
 * Tests how BlobWriter lays structures, and the self-relative pointers between them, into one byte
 * array. Init fixes pointer width and byte order, PushAllocation opens a structure and
 * PopAllocation closes it. WriteOffsetPointer fills the next slot of the open structure with the
 * distance to where the following allocation will start, so it has to come before that
 * allocation's push.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/BlobWriter.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
int64_t Read64(const dynamic_array<uint8_t>& data, int64_t at)
{
    int64_t v;
    std::memcpy(&v, data.data() + at, 8);
    return v;
}
} // namespace

TEST(BlobWriter, OffsetPointersAreRelativeToThemselvesAndTargetsAligned)
{
    dynamic_array<uint8_t> out(kMemTempAlloc);
    BlobWriter writer;
    writer.Init(out, 0, BlobWriter::kRunningPlatform);
    EXPECT_TRUE(writer.Uses64BitOffsets());
    writer.PushAllocation(40, nullptr, 8);   // the root: 40 bytes
    // A pointer at offset 8 inside the root, to a structure aligned to 16.
    writer.WriteOffsetPointer(false, nullptr, 8);
    BlobPlacement placement;
    ASSERT_TRUE(writer.WriteOffsetPointer(true, &placement, 16));
    EXPECT_TRUE(writer.NextStructureIsNew());
    EXPECT_EQ(placement.place, 8);
    // The root ends at 40, which rounds up to 48 for an alignment of 16. The stored distance
    // counts from the slot itself: 48 - 8 = 40.
    EXPECT_EQ(placement.target, 48);
    EXPECT_EQ(placement.length, 40);
    writer.PushAllocation(12, nullptr, 16);
    EXPECT_EQ(writer.Current().start, 48);
    // 48 + 12 = 60, so the 8 bytes of alignment padding are part of the output.
    EXPECT_EQ(out.size(), 60u);
    EXPECT_EQ(Read64(out, 0), 0);          // the null pointer
    EXPECT_EQ(Read64(out, 8), 48 - 8);
    writer.PopAllocation();
    writer.PopAllocation();
    EXPECT_EQ(writer.GetDepth(), 0u);
}

TEST(BlobWriter, ANullPointerKeepsTheStructureGoingAndWidthsFollowThePlatform)
{
    dynamic_array<uint8_t> out(kMemTempAlloc);
    BlobWriter writer;
    writer.Init(out, 0, 9);
    EXPECT_FALSE(writer.Uses64BitOffsets());
    writer.PushAllocation(8, nullptr, 4);
    BlobPlacement placement;
    writer.WriteOffsetPointer(false, &placement, 4);
    EXPECT_FALSE(writer.NextStructureIsNew());
    EXPECT_EQ(placement.place, 0xfffff);
    // Pointers are 4 bytes wide here, and a null one still uses up its slot.
    EXPECT_EQ(writer.Current().writePosition, 4);

    // Swapped blocks store the other byte order.
    writer.Init(out, BlobWriter::kSwapByteOrder, 9);
    out.clear();
    writer.PushAllocation(4, nullptr, 4);
    // The slot is at 0 and the structure ends at 4, so the distance is 4, stored high byte first.
    writer.WriteOffsetPointer(true, nullptr, 4);
    const uint8_t expected[4] = {0, 0, 0, 4};
    EXPECT_EQ(std::memcmp(out.data(), expected, 4), 0);
}

TEST(BlobWriter, APointerPastItsStructureIsRefused)
{
    dynamic_array<uint8_t> out(kMemTempAlloc);
    BlobWriter writer;
    writer.Init(out, 0, BlobWriter::kRunningPlatform);
    writer.PushAllocation(8, nullptr, 8);
    EXPECT_TRUE(writer.WriteOffsetPointer(true, nullptr, 8));
    LogCapture log;
    // The first 8-byte pointer filled the structure, so the second has no room; the array keeps
    // its 8 bytes.
    EXPECT_FALSE(writer.WriteOffsetPointer(true, nullptr, 8));
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(out.size(), 8u);
}
