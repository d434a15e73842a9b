// The CPU steps after a meta pass read-back: channel order, dilation inside
// texel groups, halving, and their order and limits.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/GI/GIMetaPass.h"

namespace
{
using Texels = std::vector<uint8_t>;

void Put(Texels& t, int w, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* p = t.data() + (size_t(y) * w + x) * 4;
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}
Texels At(const Texels& t, int w, int x, int y)
{
    const uint8_t* p = t.data() + (size_t(y) * w + x) * 4;
    return Texels(p, p + 4);
}

TEST(GIMetaPass, ReadBackTexelsBecomeRGBA)
{
    Texels t = {1, 2, 3, 4, 9, 8, 7, 6};
    RotateARGBToRGBA(t.data(), 2);
    EXPECT_EQ(t, (Texels{2, 3, 4, 1, 8, 7, 6, 9}));
}

TEST(GIMetaPass, DilationFillsEmptyTexelsFromTheirGroupOnly)
{
    // 4 x 1: red, empty, empty, blue. Without groups both empty texels take the
    // neighbour they touch; with texel 2 in blue's group only, texel 1 stays red's.
    Texels src(16, 0), dst(16, 0);
    Put(src, 4, 0, 0, 255, 0, 0, 255);
    Put(src, 4, 3, 0, 0, 0, 255, 255);
    Put(src, 4, 1, 0, 10, 20, 30, 0);   // empty, with colour left in it
    DilateTexels(src.data(), dst.data(), 4, 1, nullptr);
    EXPECT_EQ(At(dst, 4, 0, 0), (Texels{255, 0, 0, 255}));
    EXPECT_EQ(At(dst, 4, 1, 0), (Texels{255, 0, 0, 255}));
    EXPECT_EQ(At(dst, 4, 2, 0), (Texels{0, 0, 255, 255}));

    // 3 x 1: red, empty, blue: the empty texel takes the mean.
    Texels three(12, 0), out(12, 0xEE);
    Put(three, 3, 0, 0, 255, 0, 0, 255);
    Put(three, 3, 2, 0, 0, 0, 255, 255);
    DilateTexels(three.data(), out.data(), 3, 1, nullptr);
    EXPECT_EQ(At(out, 3, 1, 0), (Texels{127, 0, 127, 255}));

    uint32_t groupData[3] = {1, 2, 2};
    TexelGroupMap groups;
    groups.data = groupData, groups.width = 3, groups.height = 1;
    DilateTexels(three.data(), out.data(), 3, 1, &groups);
    EXPECT_EQ(At(out, 3, 1, 0), (Texels{0, 0, 255, 255}));
    groups.data = nullptr;   // not the map's to free here

    // An empty texel with no filled neighbour is copied as it was, not left stale.
    Texels lone(12, 0), stale(12, 0xEE);
    Put(lone, 3, 1, 0, 5, 6, 7, 0);
    DilateTexels(lone.data(), stale.data(), 3, 1, nullptr);
    EXPECT_EQ(stale, lone);
}

TEST(GIMetaPass, PostProcessingDilatesThenHalvesAndRefusesOddSizes)
{
    // 4 x 2 with one filled texel at (1, 0): dilated once, halved once into 2 x 1.
    Texels image(32, 0);
    Put(image, 4, 1, 0, 200, 100, 40, 255);
    Texels out(8, 0);
    ASSERT_TRUE(PostProcessMetaImage(image.data(), 4, 2, out.data(), 1, 1, true, nullptr));
    // Left half: all four texels filled with the colour after dilation.
    EXPECT_EQ(At(out, 2, 0, 0), (Texels{200, 100, 40, 255}));
    // Right half: the two texels next to the filled one took it, the other two stayed empty.
    EXPECT_EQ(At(out, 2, 1, 0), (Texels{100, 50, 20, 127}));

    Texels same(32, 0);
    ASSERT_TRUE(PostProcessMetaImage(image.data(), 4, 2, same.data(), 1, 1, false, nullptr));
    EXPECT_EQ(same, image);

    Texels odd(6 * 2 * 4, 0), small(4 * 4, 0);
    EXPECT_FALSE(PostProcessMetaImage(odd.data(), 6, 2, small.data(), 2, 0, true, nullptr));
    EXPECT_FALSE(PostProcessMetaImage(odd.data(), 1, 2, small.data(), 0, 0, true, nullptr));
}
} // namespace
