/*
 * Covers a reference-counted settings block that is copied on write. SharedLightmapSettingsOwner
 * keeps one reference to its current block, and Acquire lends that block out by adding another. A
 * setter writes in place while the owner is the only holder; otherwise it moves the owner to a
 * fresh copy, and the old block stays unchanged until its holders call Release.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Graphics/Lighting/SharedLightmapSettingsData.h"

TEST(SharedLightmapSettingsData, NewBlockAndRepeatedGet)
{
    SharedLightmapSettingsOwner owner;
    SharedLightmapSettingsData& data = owner.GetSharedData();
    EXPECT_EQ(data.GetRefCount(), 1);
    EXPECT_EQ(data.m_LegacyMode, 1);
    EXPECT_EQ(data.m_LightmapsMode, 1);
    EXPECT_TRUE(data.m_LightmapTextureIDs == nullptr && data.m_LightmapCount == 0);
    EXPECT_TRUE(data.m_GISystemTextureIDs == nullptr && data.m_GISystemCount == 0);
    EXPECT_EQ(&owner.GetSharedData(), &data);  // the same block, no reference taken
    EXPECT_EQ(data.GetRefCount(), 1);
    // A change while nobody else holds it stays in the same block.
    const uint64_t ids[] = {SharedLightmapSettingsData::PackLightmapTextureIDs(7, -1)};
    owner.SetLightmapTextureIDs(ids, 1);
    EXPECT_EQ(&owner.GetSharedData(), &data);
    // PackLightmapTextureIDs puts its first argument in the low 32 bits and its second in the high
    // 32, so (7, -1) gives 7 below and all ones above.
    EXPECT_EQ(data.m_LightmapTextureIDs[0], 0xFFFFFFFF00000007ull);
}

TEST(SharedLightmapSettingsData, AHolderKeepsWhatItAcquired)
{
    SharedLightmapSettingsOwner owner;
    const uint64_t first[] = {SharedLightmapSettingsData::PackLightmapTextureIDs(1, 2)};
    owner.SetLightmapTextureIDs(first, 1);
    const GISystemTextureIDs gi[] = {{{3, 4, 5}}, {{6, 7, 8}}};
    owner.SetGISystemTextureIDs(gi, 2);
    owner.SetLightmapsMode(2);

    SharedLightmapSettingsData& frame = owner.Acquire();
    // One reference belongs to the owner and one to this holder, so the next setter may no longer
    // write in place.
    EXPECT_EQ(frame.GetRefCount(), 2);
    const uint64_t second[] = {SharedLightmapSettingsData::PackLightmapTextureIDs(9, 9), SharedLightmapSettingsData::PackLightmapTextureIDs(10, 11)};
    owner.SetLightmapTextureIDs(second, 2);

    SharedLightmapSettingsData& now = owner.GetSharedData();
    ASSERT_NE(&now, &frame);
    EXPECT_EQ(now.GetRefCount(), 1);
    EXPECT_EQ(frame.GetRefCount(), 1);  // only the holder's reference is left
    ASSERT_EQ(frame.m_LightmapCount, 1);
    EXPECT_EQ(frame.m_LightmapTextureIDs[0], SharedLightmapSettingsData::PackLightmapTextureIDs(1, 2));
    ASSERT_EQ(now.m_LightmapCount, 2);
    EXPECT_EQ(now.m_LightmapTextureIDs[1], SharedLightmapSettingsData::PackLightmapTextureIDs(10, 11));
    // The copy took the modes and its own copy of the GI records.
    EXPECT_EQ(now.m_LightmapsMode, 2);
    ASSERT_EQ(now.m_GISystemCount, 2);
    // Separate arrays matter because releasing frame must not take away records that the current
    // block still uses.
    EXPECT_NE(now.m_GISystemTextureIDs, frame.m_GISystemTextureIDs);
    EXPECT_EQ(now.m_GISystemTextureIDs[1].textureIDs[2], 8);
    frame.Release();  // the old block goes with its last holder

    owner.SetGISystemTextureIDs(nullptr, 0);
    EXPECT_TRUE(owner.GetSharedData().m_GISystemTextureIDs == nullptr && owner.GetSharedData().m_GISystemCount == 0);
}

TEST(SharedLightmapSettingsData, HoldersReleaseFromAnyThread)
{
    std::vector<SharedLightmapSettingsData*> held;
    {
        SharedLightmapSettingsOwner owner;
        // Eight acquisitions plus the owner's own reference make nine. The setter below moves the
        // owner away and leaves eight, and the owner's end does not change that count.
        for (int i = 0; i < 8; ++i)
            held.push_back(&owner.Acquire());
        owner.SetLightmapsMode(0);  // the owner moves to a copy; the holders keep the old block
    }
    EXPECT_EQ(held[0]->GetRefCount(), 8);
    std::vector<std::thread> threads;
    // One Release for each acquired reference. Whichever thread drops the last one ends the block,
    // so held must not be dereferenced once these threads run.
    for (SharedLightmapSettingsData* data : held)
        threads.emplace_back([data] { data->Release(); });
    for (std::thread& t : threads)
        t.join();
}
