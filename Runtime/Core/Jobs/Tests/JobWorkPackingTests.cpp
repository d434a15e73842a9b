/*
 * Checks how JobWorkPacking cuts the items of several sources into entries of at most the
 * constructor's limit, and how TakeIndexFromEnd then hands out item indices from the highest down.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Jobs/JobWorkPacking.h"

TEST(JobWorkPacking, SourcesFillEntriesUpToTheLimit)
{
    JobWorkPacking packing(4);
    packing.AddSource(100, 3, 7);
    packing.AddSource(0, 6, 8);
    packing.AddSource(50, 0, 9);   // empty sources add nothing
    ASSERT_EQ(packing.GetEntries().size(), 3u);
    EXPECT_EQ(packing.GetEntries()[0].start, 0u);
    EXPECT_EQ(packing.GetEntries()[0].count, 4u);   // 3 of the first source, 1 of the second
    EXPECT_EQ(packing.GetEntries()[1].start, 4u);
    EXPECT_EQ(packing.GetEntries()[1].count, 4u);
    // Nine items at a limit of 4 pack as 4 + 4 + 1.
    EXPECT_EQ(packing.GetEntries()[2].count, 1u);
    ASSERT_EQ(packing.GetChunks().size(), 2u);
    EXPECT_EQ(packing.GetChunks()[1].offset, 0u);
    // The first source fills packed places 0 to 2, so the second begins at 3.
    EXPECT_EQ(packing.GetChunks()[1].packedStart, 3u);
    EXPECT_EQ(packing.GetChunks()[1].sequence, 8u);
    EXPECT_EQ(packing.GetItemCount(), 9u);
    EXPECT_EQ(packing.GetLastNonEmptyEnd(), 9u);
}

TEST(JobWorkPacking, TakingFromTheEndStopsBeforeTheGivenEntry)
{
    JobWorkPacking packing(2);
    packing.AddSource(0, 5, 0);   // entries {0,2} {2,2} {4,1}
    EXPECT_EQ(packing.TakeIndexFromEnd(0), 4);
    EXPECT_EQ(packing.TakeIndexFromEnd(0), 3);
    EXPECT_EQ(packing.GetLastNonEmptyEnd(), 3u);
    EXPECT_EQ(packing.TakeIndexFromEnd(0), 2);
    // Items 0 and 1 are still there, as the end of 2 below shows; passing -1 lets entry 0 be
    // scanned too.
    EXPECT_EQ(packing.TakeIndexFromEnd(0), -1);   // entry 0 is not scanned
    EXPECT_EQ(packing.GetLastNonEmptyEnd(), 2u);
    EXPECT_EQ(packing.TakeIndexFromEnd(-1), 1);
    EXPECT_EQ(packing.TakeIndexFromEnd(-1), 0);
    EXPECT_EQ(packing.TakeIndexFromEnd(-1), -1);
    EXPECT_EQ(packing.GetLastNonEmptyEnd(), 0u);
}
