/*
 * Checks how SharedTextureData decides on pixel storage, and how image views find a mip level
 * inside it. The flags given at construction choose whether storage exists and whether it is
 * filled; views then point into that storage without copying.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// One 4 x 4 RGBA32 image with three levels: 64 + 16 + 4 bytes.
SharedTextureData* MakeSharedPixels(uint32_t flags)
{
    return ORVAN_NEW(SharedTextureData, kMemTexture)(kMemTexture, 4, 4, kTexFormatRGBA32, 84, 1, 3, flags);
}
} // namespace

TEST(SharedTextureData, StorageFollowsTheFlagsSecondByteAndTheFirstFillsIt)
{
    struct Case
    {
        // 257 is 0x101, so both bytes are set: storage, filled. 256 sets only the second byte:
        // storage, with no promise about its content. 1 sets only the first, which has no effect
        // without storage.
        uint32_t flags;
        bool storage, filled;
    } const cases[] = {{257, true, true}, {256, true, false}, {512 | 1, true, true}, {1, false, false}, {0, false, false}};
    for (const Case& c : cases)
    {
        SharedTextureData* data = MakeSharedPixels(c.flags);
        EXPECT_EQ(data->HasData(), c.storage) << c.flags;
        if (c.storage)
        {
            // The image and one texel more for an uncompressed format.
            EXPECT_EQ(data->GetDataSize(), 88u) << c.flags;
            if (c.filled)
            {
                for (size_t i = 0; i < data->GetDataSize(); ++i)
                    ASSERT_EQ(data->GetData()[i], 0xCD) << c.flags << " byte " << i;
            }
        }
        data->Release(kMemTexture);
    }
}

TEST(SharedTextureData, ImageViewsOfLevelsAndFormats)
{
    SharedTextureData* data = MakeSharedPixels(257);
    TextureImageView view;
    ASSERT_TRUE(data->GetImage(0, 2, view));
    EXPECT_EQ(view.width, 1);
    EXPECT_EQ(view.height, 1);
    EXPECT_EQ(view.rowBytes, 4);
    // Levels lie one after another, so level 2 starts after 64 bytes of level 0 and 16 of level 1.
    EXPECT_EQ(view.pixels, data->GetData() + 80);
    ASSERT_TRUE(data->GetImage(0, 1, view));
    EXPECT_EQ(view.width, 2);
    EXPECT_EQ(view.pixels, data->GetData() + 64);
    data->Release(kMemTexture);

    SharedTextureData* empty = MakeSharedPixels(1);
    EXPECT_FALSE(empty->GetImage(0, 0, view));
    empty->Release(kMemTexture);

    uint8_t storage[64] = {};
    struct Case
    {
        int format;
        bool view, pixels;
    } const formats[] = {{kTexFormatRGBA32, true, true}, {kTexFormatDXT1, false, false}, {kTexFormatETC2_RGBA8, false, false},
                         {kTexFormatRGB24, true, true},  {22, true, false}};
    for (const Case& c : formats)
    {
        // The same view is reused for each format, so a refused format must also clear the pixels
        // left by the case before it. Format 22 is the mixed case: the call succeeds but the view
        // has no pixels.
        EXPECT_EQ(GetTextureImageView(storage, 64, 4, 4, c.format, 0, 0, view), c.view) << c.format;
        EXPECT_EQ(view.pixels != nullptr, c.pixels) << c.format;
    }
}
