// The texture helpers through the engine's pixel API: the writable-format table, the
// resampler against numpy's bilinear reference (ResampleReference.h), copies, pastes,
// averages, readability and the packed normal-map layout.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Visuals/Lod/TextureUtil.h"
#include "Game/Visuals/Tests/ResampleReference.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Array;
using OrvanEngine::Color;
using OrvanEngine::Ref;
using OrvanEngine::Texture2D;
using OrvanEngine::TextureFormat;

// One step of an 8-bit channel, the error allowed once a value has been stored in one: 0.5 falls
// between 127/255 and 128/255.
constexpr float kTextureByte = 1.0f / 255.0f;

// Owns the textures a test creates: whatever goes through Keep or Make is destroyed in TearDown,
// so a test can drop its handles freely.
struct LodTextureWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
    }
    void TearDown() override
    {
        // Newest first, and before the base class takes down the world the objects live in.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            OrvanEngine::Object::DestroyImmediate(*it);
        GameWorld::TearDown();
    }
    TextureUtil::Texture Keep(const TextureUtil::Texture& t)
    {
        // A null result is passed on without being listed, so TearDown has no null entry to
        // destroy.
        if (!t.IsNullReference())
            objects.push_back(Ref<OrvanEngine::Object>(t.Get()));
        return t;
    }
    TextureUtil::Texture Make(int32_t w, int32_t h, const std::vector<Color>& pixels, TextureFormat format = TextureFormat::RGBA32)
    {
        TextureUtil::Texture t = Keep(OrvanEngine::New<Texture2D>(w, h, format, false));
        t->SetPixels(Pixels(pixels));
        // The second false keeps the pixels readable, which the GetPixel checks depend on; the
        // readability test passes true to lose them.
        t->Apply(false, false);
        return t;
    }
    static TextureUtil::Pixels Pixels(const std::vector<Color>& pixels)
    {
        TextureUtil::Pixels p = OrvanEngine::New<Array<Color>>(int32_t(pixels.size()));
        std::copy(pixels.begin(), pixels.end(), p->begin());
        return p;
    }
    std::vector<Ref<OrvanEngine::Object>> objects;
    ScriptLogCapture log;
};

::testing::AssertionResult TextureColorNear(Color got, Color want, float tolerance)
{
    // The limit is inclusive, so a tolerance of 0 asks for exact equality. A NaN channel fails
    // each comparison and is reported as a mismatch.
    if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance && std::fabs(got.b - want.b) <= tolerance &&
        std::fabs(got.a - want.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got.ToString() << " against " << want.ToString();
}

const Color kTextureBlack(0, 0, 0, 1), kTextureWhite(1, 1, 1, 1), kTextureClear(0, 0, 0, 0);

TEST(LodTextures, WritableFormatsOnTheirTable)
{
    // Each pair is a format number and the writable format expected for it. 1, 3, 4 and 5 stay as
    // they are; the others become 3 or 4.
    const int32_t table[][2] = {{1, 1}, {3, 3}, {4, 4}, {5, 5}, {10, 3}, {53, 3}, {30, 3}, {45, 3}, {51, 4}, {12, 4}, {2, 4}, {7, 4}, {20, 4}, {59, 4}};
    for (const auto& c : table)
        EXPECT_EQ(TextureUtil::GetWritableFormat(c[0]), c[1]) << c[0];
}

TEST(LodTextures, ResamplingMatchesTheNumpyReference)
{
    TextureUtil::Pixels source = OrvanEngine::New<Array<Color>>(kResampleSourceWidth * kResampleSourceHeight);
    // The reference is a flat list of floats, four to a pixel, so pixel i starts at i * 4.
    for (int32_t i = 0; i < source->Length(); ++i)
        (*source)[i] = Color(kResampleSource[size_t(i) * 4], kResampleSource[size_t(i) * 4 + 1], kResampleSource[size_t(i) * 4 + 2],
                             kResampleSource[size_t(i) * 4 + 3]);
    for (const ResampleCase& c : kResampleCases)
    {
        const TextureUtil::Pixels q = TextureUtil::ResamplePixels(source, kResampleSourceWidth, kResampleSourceHeight, c.width, c.height);
        // Has to stop the test on a mismatch, because the loop below indexes the reference by the
        // result's length.
        ASSERT_EQ(size_t(q->Length()) * 4, c.rgba.size()) << c.width << " x " << c.height;
        for (int32_t i = 0; i < q->Length(); ++i)
        {
            const Color want(c.rgba[size_t(i) * 4], c.rgba[size_t(i) * 4 + 1], c.rgba[size_t(i) * 4 + 2], c.rgba[size_t(i) * 4 + 3]);
            EXPECT_TRUE(TextureColorNear((*q)[i], want, 1e-6f)) << c.width << " x " << c.height << " pixel " << i;
        }
    }
    // A black and a white pixel widened to four: the last column has no right neighbour.
    TextureUtil::Pixels row = OrvanEngine::New<Array<Color>>(2);
    (*row)[0] = kTextureBlack;
    (*row)[1] = kTextureWhite;
    // The step is 2 / 4 = 0.5, so the samples fall at 0, 0.5, 1 and 1.5. The last blends white
    // half and half with clear black, which halves its alpha as well as its colour.
    const TextureUtil::Pixels four = TextureUtil::ResamplePixels(row, 2, 1, 4, 1);
    const Color half(0.5f, 0.5f, 0.5f, 1.0f), halfWhite(0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_TRUE(TextureColorNear((*four)[0], kTextureBlack, 0));
    EXPECT_TRUE(TextureColorNear((*four)[1], half, 1e-7f));
    EXPECT_TRUE(TextureColorNear((*four)[2], kTextureWhite, 0));
    EXPECT_TRUE(TextureColorNear((*four)[3], halfWhite, 1e-7f));
    EXPECT_EQ(TextureUtil::ResamplePixels(row, 2, 1, 2, 1).Get(), row.Get()) << "the very array at the same size";
    // A width of 0 also hands back the input array, not an empty one.
    EXPECT_EQ(TextureUtil::ResamplePixels(row, 2, 1, 0, 1).Get(), row.Get());
    EXPECT_ANY_THROW(TextureUtil::ResamplePixels(row, 3, 2, 4, 4)) << "fewer pixels than the size says";
}

TEST_F(LodTextureWorld, CopiesResizesAndPastes)
{
    const TextureUtil::Texture two = Make(2, 1, {kTextureBlack, kTextureWhite});
    EXPECT_TRUE(TextureUtil::ResizedCopy(two, 0, 4, false).IsNullReference());
    const TextureUtil::Texture same = Keep(TextureUtil::ResizedCopy(two, 2, 1, false));
    EXPECT_TRUE(TextureColorNear(same->GetPixel(1, 0), kTextureWhite, 0));
    const TextureUtil::Texture wide = Keep(TextureUtil::ResizedCopy(two, 4, 1, false));
    ASSERT_EQ(wide->get_width(), 4);
    EXPECT_EQ(int32_t(wide->get_format()), 4);
    EXPECT_TRUE(TextureColorNear(wide->GetPixel(1, 0), Color(0.5f, 0.5f, 0.5f, 1), kTextureByte));
    EXPECT_TRUE(TextureColorNear(wide->GetPixel(3, 0), Color(0.5f, 0.5f, 0.5f, 0.5f), kTextureByte));
    // Works in place: the same handle now holds black, grey, white and half-transparent grey, and
    // the region copied below is taken from that row.
    TextureUtil::Resize(two, 4, 1);
    EXPECT_EQ(two->get_width(), 4);
    EXPECT_TRUE(TextureColorNear(two->GetPixel(1, 0), Color(0.5f, 0.5f, 0.5f, 1), kTextureByte));
    const TextureUtil::Texture region = Keep(TextureUtil::CopyRegion(two, 2, 0, 2, 1));
    EXPECT_TRUE(TextureColorNear(region->GetPixel(0, 0), kTextureWhite, 0));

    // A 4 x 1 block at x = 6 of an 8-wide target: two at the end of row 0, two at the start of row 1.
    const TextureUtil::Texture target = Make(8, 2, std::vector<Color>(16, kTextureBlack));
    const TextureUtil::Texture block = Make(4, 1, {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), kTextureWhite});
    // The block is laid out along the flat pixel array, not clipped at the row's end: it starts at
    // 0 * 8 + 6 = 6 and fills 6 to 9, where 8 and 9 are the first two pixels of row 1.
    TextureUtil::Paste(target, block, 6, 0, 0, 0, 4, 1);
    EXPECT_TRUE(TextureColorNear(target->GetPixel(6, 0), Color(1, 0, 0, 1), 0));
    EXPECT_TRUE(TextureColorNear(target->GetPixel(7, 0), Color(0, 1, 0, 1), 0));
    EXPECT_TRUE(TextureColorNear(target->GetPixel(0, 1), Color(0, 0, 1, 1), 0));
    EXPECT_TRUE(TextureColorNear(target->GetPixel(1, 1), kTextureWhite, 0));
    EXPECT_TRUE(TextureColorNear(target->GetPixel(2, 1), kTextureBlack, 0));
    // Past the last pixel: an index error, and the target keeps its pixels.
    EXPECT_ANY_THROW(TextureUtil::Paste(target, block, 6, 1, 0, 0, 4, 1));
    // The paste would have covered indices 14 to 17 of 16 pixels. Index 14, this pixel, is in
    // range, so finding it still black shows that nothing was written before the error.
    EXPECT_TRUE(TextureColorNear(target->GetPixel(6, 1), kTextureBlack, 0));

    const TextureUtil::Texture floats = Make(2, 2, std::vector<Color>(4, Color(0.25f, 0.5f, 0.75f, 1)), TextureFormat::RGBAFloat);
    TextureUtil::Fill(floats, Color(0, 1, 0, 1));
    EXPECT_EQ(int32_t(floats->get_format()), 4) << "made writable first";
    EXPECT_TRUE(TextureColorNear(floats->GetPixel(1, 1), Color(0, 1, 0, 1), 0));
}

TEST_F(LodTextureWorld, AveragesReadabilityAndThePackedNormalLayout)
{
    // With no alpha at all there is no weight to divide by, and the result is opaque black.
    EXPECT_TRUE(TextureColorNear(TextureUtil::AverageColor(Make(2, 1, {kTextureClear, kTextureClear})), Color(0, 0, 0, 1), 0));
    // Colours are weighted by alpha: the clear pixel adds nothing, where a plain mean would give a
    // red of 0.5.
    EXPECT_TRUE(TextureColorNear(TextureUtil::AverageColor(Make(2, 1, {Color(1, 0, 0, 1), kTextureClear})), Color(1, 0, 0, 1), 0)) << "total alpha 1";
    EXPECT_TRUE(TextureColorNear(TextureUtil::AverageColorOver(Make(2, 1, {kTextureClear, kTextureClear}), Color(0, 0, 1, 1)), Color(0, 0, 1, 1), 0));
    EXPECT_TRUE(TextureUtil::HasTransparency(Make(2, 1, {kTextureWhite, Color(1, 1, 1, 0.5f)})));
    EXPECT_FALSE(TextureUtil::HasTransparency(Make(2, 1, {kTextureWhite, kTextureWhite})));

    // The clear pixel matters: HasTransparency would find it in a readable texture, so the false
    // below comes from the failed read.
    const TextureUtil::Texture locked = Make(2, 1, {kTextureWhite, kTextureClear});
    EXPECT_TRUE(TextureUtil::IsReadable(locked));
    locked->Apply(false, true);
    EXPECT_FALSE(TextureUtil::IsReadable(locked));
    EXPECT_FALSE(TextureUtil::HasTransparency(locked));
    // The count covers the whole test so far, so the two IsReadable calls must not log this
    // message themselves.
    EXPECT_EQ(MessagesWith(log, "not readable").size(), 1u) << "the failed read is logged";

    const TextureUtil::Texture one = Make(1, 1, {Color(0.3f, 0.7f, 1, 1)});
    const TextureUtil::Texture packed = Keep(TextureUtil::ToPackedNormalMap(one));
    EXPECT_EQ(int32_t(packed->get_format()), 5);
    // Red moves to alpha and green fills the three colour channels, so the source's blue is not
    // stored.
    EXPECT_TRUE(TextureColorNear(packed->GetPixel(0, 0), Color(0.7f, 0.7f, 0.7f, 0.3f), kTextureByte));
    const TextureUtil::Texture back = Keep(TextureUtil::FromPackedNormalMap(packed));
    EXPECT_EQ(int32_t(back->get_format()), 3);
    // Blue is expected as plain 1, not rebuilt from the other two: x = -0.4 and y = 0.4 would give
    // z = 0.825, which is 0.912 as a colour.
    EXPECT_TRUE(TextureColorNear(back->GetPixel(0, 0), Color(0.3f, 0.7f, 1, 1), kTextureByte)) << "RGB24 reads alpha as 1";

    // Random unit normals (as colours) come back to 8-bit precision.
    std::mt19937 random(108);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Color> normals;
    for (int i = 0; i < 64; ++i)
    {
        // The added 0.1 keeps z, and so the length divided by below, above zero even when the
        // three draws are all 0.
        float x = unit(random), y = unit(random), z = std::fabs(unit(random)) + 0.1f;
        const float l = std::sqrt(x * x + y * y + z * z);
        // Maps -1 to 1 onto 0 to 1, so a component of 0.6 is stored as 0.8.
        normals.push_back(Color(x / l * 0.5f + 0.5f, y / l * 0.5f + 0.5f, z / l * 0.5f + 0.5f, 1));
    }
    const TextureUtil::Texture map = Make(8, 8, normals);
    // The inner Keep lists the packed texture in between, which has no handle of its own here.
    const TextureUtil::Texture round = Keep(TextureUtil::FromPackedNormalMap(Keep(TextureUtil::ToPackedNormalMap(map))));
    for (int32_t i = 0; i < 64; ++i)
    {
        // Compared with the map as stored, not with the float normals, so the rounding done by
        // Make is not counted. Only red and green are checked, the two channels the packed layout
        // carries.
        const Color got = round->GetPixel(i % 8, i / 8), want = map->GetPixel(i % 8, i / 8);
        EXPECT_NEAR(got.r, want.r, kTextureByte) << i;
        EXPECT_NEAR(got.g, want.g, kTextureByte) << i;
    }
}
} // namespace
} // namespace Game::test
