#include <gtest/gtest.h>

#include "Runtime/Graphics/AtlasPacking.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <random>

namespace
{
    AtlasInput Input(int w, int h, int format = kTexFormatARGB32, bool mips = false)
    {
        AtlasInput i;
        i.width = w;
        i.height = h;
        i.format = format;
        i.hasMipMaps = mips;
        return i;
    }
}

TEST(AtlasPacking, SizesAndRectanglesOfSmallCases)
{
    AtlasLayout layout;
    ASSERT_TRUE(ComputeAtlasLayout({Input(256, 256)}, 2048, 0, {}, layout));
    EXPECT_EQ(layout.width, 256);
    EXPECT_EQ(layout.height, 256);
    EXPECT_EQ(layout.rects[0].width, 1.0f);

    ASSERT_TRUE(ComputeAtlasLayout({Input(256, 256), Input(256, 256)}, 2048, 0, {}, layout));
    EXPECT_EQ(layout.width, 512);
    EXPECT_EQ(layout.height, 256);
    EXPECT_EQ(layout.rects[0].x + layout.rects[1].x, 0.5f);
    EXPECT_EQ(layout.rects[0].width, 0.5f);
    EXPECT_EQ(layout.rects[1].height, 1.0f);

    // Padding 2: a 256 x 256 texture needs a 258 x 258 slot.
    ASSERT_TRUE(ComputeAtlasLayout({Input(256, 256)}, 2048, 2, {}, layout));
    EXPECT_EQ(layout.width, 512);
    EXPECT_EQ(layout.height, 512);
}

TEST(AtlasPacking, FormatChoice)
{
    AtlasLayout layout;
    // Too large DXT1: halved to the maximum and packed uncompressed.
    ASSERT_TRUE(ComputeAtlasLayout({Input(4096, 4096, kTexFormatDXT1)}, 2048, 0, {}, layout));
    EXPECT_EQ(layout.sizes[0], 2048);
    EXPECT_EQ(layout.format, kTexFormatARGB32);
    // DXT1 and DXT5 with mips: a DXT5 atlas.
    ASSERT_TRUE(ComputeAtlasLayout({Input(64, 64, kTexFormatDXT1, true), Input(32, 32, kTexFormatDXT5, true)}, 2048, 0, {}, layout));
    EXPECT_EQ(layout.format, kTexFormatDXT5);
    EXPECT_TRUE(layout.mipMaps);
    // Mixed mips turn compression off.
    ASSERT_TRUE(ComputeAtlasLayout({Input(64, 64, kTexFormatDXT1, true), Input(32, 32, kTexFormatDXT1, false)}, 2048, 0, {}, layout));
    EXPECT_EQ(layout.format, kTexFormatARGB32);
    // 16-bit inputs give a 16-bit atlas when the device has one.
    AtlasFormatSupport support;
    support.rgba4444 = true;
    ASSERT_TRUE(ComputeAtlasLayout({Input(16, 16, kTexFormatARGB4444), Input(16, 16, kTexFormatRGBA4444)}, 2048, 0, support, layout));
    EXPECT_EQ(layout.format, kTexFormatRGBA4444);
    ASSERT_TRUE(ComputeAtlasLayout({Input(16, 16, kTexFormatARGB4444)}, 2048, 0, {}, layout));
    EXPECT_EQ(layout.format, kTexFormatARGB32);
}

// Every rectangle of a packed atlas lies inside it and no two overlap.
TEST(AtlasPacking, RandomInputsArePlacedWithoutOverlap)
{
    std::mt19937 rng(99);
    for (int round = 0; round < 40; ++round)
    {
        std::vector<AtlasInput> inputs;
        const int count = 1 + (int)(rng() % 60);
        const bool compressed = round % 4 == 0;
        for (int i = 0; i < count; ++i)
            inputs.push_back(Input(1 + (int)(rng() % 300), 1 + (int)(rng() % 300), compressed ? kTexFormatDXT1 : kTexFormatARGB32));
        const int padding = (int)(rng() % 4);
        const int maximum = round % 5 == 0 ? 256 : 2048;   // small maxima force the shrink rounds
        AtlasLayout layout;
        const bool packed = ComputeAtlasLayout(inputs, maximum, padding, {}, layout);
        // At the usual maximum everything fits; a small maximum may run out of shrink rounds
        // (strips narrower than 5 pixels never shrink), which is a clean failure.
        if (maximum == 2048)
        {
            ASSERT_TRUE(packed) << round;
        }
        if (!packed)
            continue;
        ASSERT_LE(layout.width, maximum);
        ASSERT_LE(layout.height, maximum);
        for (int i = 0; i < count; ++i)
        {
            const AtlasRect& s = layout.slots[i];
            const int w = layout.sizes[2 * i], h = layout.sizes[2 * i + 1];
            ASSERT_GE(s.x, 0);
            ASSERT_GE(s.y, 0);
            ASSERT_LE(s.x + w, layout.width) << round << " " << i;
            ASSERT_LE(s.y + h, layout.height) << round << " " << i;
            if (layout.compressed)
            {
                ASSERT_EQ((int)s.x % 4, 0);
                ASSERT_EQ((int)s.y % 4, 0);
            }
            for (int j = 0; j < i; ++j)
            {
                const AtlasRect& t = layout.slots[j];
                const int tw = layout.sizes[2 * j] + padding, th = layout.sizes[2 * j + 1] + padding;
                const bool apart = s.x + w + padding <= t.x || t.x + tw <= s.x || s.y + h + padding <= t.y || t.y + th <= s.y;
                ASSERT_TRUE(apart) << "round " << round << ": " << i << " overlaps " << j;
            }
        }
    }
}

// In block-aligned mode a padding that is not a multiple of 4 can put the rounded cut on the
// node's own edge; the node is then used as it is instead of being split again and again.
TEST(AtlasPacking, AlignedCutOnTheNodeEdgeTakesTheNode)
{
    AtlasNode root;
    root.Reset(8, 13);
    AtlasNode* node = root.Insert(4, 10, true, 1);
    ASSERT_EQ(node, &root);
    EXPECT_TRUE(root.used);
    EXPECT_EQ(root.child[0], nullptr);
    EXPECT_EQ(root.Insert(1, 1, true, 1), nullptr);
}
