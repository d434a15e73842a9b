/*
 * Checks how a dynamic font draws glyphs into its texture, packs and finds them, and grows or
 * rebuilds the texture when space runs out. The fixture replaces the font hooks, so a test sets
 * the frame number and the largest texture size through file-scope variables and counts rebuild
 * notifications. A test requests text with Cache, then inspects the records that Find returns and
 * the texels they point to. The frame number decides which glyphs outlive a rebuild, so the order
 * of setting s_Frame and calling Cache matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Text/Tests/TextTestSupport.h"

using namespace TextRenderingPrivate;
using TextRendering::CharacterInfo;

namespace
{
int s_Frame = 0;
int s_Rebuilt = 0;
int s_MaxTexture = 4096;

class FontTextureTest : public TextTest
{
protected:
    // Copies the whole hook set before changing it, so TearDown also undoes a hook that a single
    // test replaces. The counters are reset here because they are file-scope and would carry over
    // from the test before.
    void SetUp() override
    {
        saved = GetFontHooks();
        s_Frame = 1;
        s_Rebuilt = 0;
        s_MaxTexture = 4096;
        GetFontHooks().currentFrame = [] { return s_Frame; };
        GetFontHooks().textureRebuilt = [](Font&) { ++s_Rebuilt; };
        GetFontHooks().maxTextureSize = [] { return s_MaxTexture; };
    }
    void TearDown() override
    {
        // The hooks go back before the base class cleans up, so its work no longer reaches the
        // counters.
        GetFontHooks() = saved;
        TextTest::TearDown();
    }
    // Widens each char to one 16-bit unit, which suits the plain ASCII texts used here. Style 0
    // and scale 1 are fixed and match those in Find.
    static bool Cache(Font& font, const std::string& text, int size)
    {
        const std::vector<uint16_t> chars(text.begin(), text.end());
        return font.CacheFontForText(chars.data(), static_cast<int>(chars.size()), size, 0, nullptr, 1.0f);
    }
    // Maps the character to its index first, as records are stored by index. The result is null
    // when there is no record for that size.
    static const CharacterInfo* Find(Font& font, char c, int size) { return font.FindCharacter(font.GetCharacterIndex(uint32_t(c)), size, 0, 1.0f); }
    FontHooks saved;
};
} // namespace

TEST_F(FontTextureTest, GlyphsArePackedWithoutOverlapAndWideOnesTransposed)
{
    Font& font = NewDynamicFont(kLiberationSans, 16);
    s_Rebuilt = 0;
    ASSERT_TRUE(Cache(font, "Hm-l", 16));
    // Requests go in character order: '-' is first and sits at the corner.
    const CharacterInfo* dash = Find(font, '-', 16);
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->uv.x, 0.0f);
    const CharacterInfo* first = Find(font, 'H', 16);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->flipped);
    const CharacterInfo* wide = Find(font, 'm', 16);
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(wide->flipped) << "'m' is wider than tall";
    // Stored transposed: its texture cell is taller than wide.
    EXPECT_GT(-wide->uv.height, wide->uv.width);
    // No two cells overlap.
    std::vector<const CharacterInfo*> cells = {first, wide, dash, Find(font, 'l', 16)};
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size(); ++j)
        {
            ASSERT_NE(cells[i], nullptr);
            ASSERT_NE(cells[j], nullptr);
            // uv.height is negative, so uv.y is the upper edge and uv.y + uv.height the lower. The
            // comparisons are strict, so cells that share an edge do not count as overlapping.
            const float ax0 = cells[i]->uv.x, ax1 = ax0 + cells[i]->uv.width, ay1 = cells[i]->uv.y, ay0 = ay1 + cells[i]->uv.height;
            const float bx0 = cells[j]->uv.x, bx1 = bx0 + cells[j]->uv.width, by1 = cells[j]->uv.y, by0 = by1 + cells[j]->uv.height;
            EXPECT_FALSE(ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1) << i << " and " << j;
        }
    // The texture holds the coverage: somewhere inside 'H' a full texel.
    Texture2D* texture = static_cast<Texture2D*>(static_cast<Texture*>(font.m_Texture));
    ImageView image;
    ASSERT_TRUE(texture->GetImageReference(&image, 0, 0));
    int inked = 0;
    // The texture is still 256 by 256 at this point. For example, uv.y = 0.25 with a height of
    // -0.0625 covers rows 48 to 63.
    const int x0 = int(first->uv.x * 256), y0 = int((first->uv.y + first->uv.height) * 256);
    for (int y = y0; y < y0 + int(-first->uv.height * 256); ++y)
        for (int x = x0; x < x0 + int(first->uv.width * 256); ++x)
            inked += image.GetRow(y)[x] > 200;
    EXPECT_GT(inked, 10);
    EXPECT_EQ(s_Rebuilt, 0);
    // The same text again rasterises nothing and stamps the frame.
    const size_t records = font.m_CharacterRects.size();
    s_Frame = 2;
    ASSERT_TRUE(Cache(font, "Hm-l", 16));
    EXPECT_EQ(font.m_CharacterRects.size(), records);
    // The record is looked up again after the second request instead of reusing the earlier
    // pointer, which a changed table could leave stale.
    EXPECT_EQ(Find(font, 'H', 16)->lastUsedInFrame, 2u);
}

// From a square the height doubles first, then the width catches up, so the sides never differ by
// more than a factor of two in these steps.
TEST_F(FontTextureTest, GrowthDoublesOneSideAtATime)
{
    Font& font = NewDynamicFont(kLiberationSans, 16);
    EXPECT_EQ(font.m_TexWidth, 256u);
    EXPECT_EQ(font.m_TexHeight, 256u);
    const unsigned kSizes[][2] = {{256, 512}, {512, 512}, {512, 1024}};
    for (const auto& size : kSizes)
    {
        font.GrowTexture(16);
        EXPECT_EQ(font.m_TexWidth, size[0]);
        EXPECT_EQ(font.m_TexHeight, size[1]);
    }
}

// The capitals belong to frame 1, and the small letters and digits to frame 2. Without the step of
// s_Frame between the requests, the capitals would count as in use and be kept as well.
TEST_F(FontTextureTest, FullTextureRebuildsKeepingThisFramesGlyphsAndNotifiesOnce)
{
    Font& font = NewDynamicFont(kLiberationSans, 16);
    s_Rebuilt = 0;
    s_Frame = 1;
    ASSERT_TRUE(Cache(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 40));
    s_Frame = 2;
    ASSERT_TRUE(Cache(font, "abc", 40));
    EXPECT_EQ(s_Rebuilt, 0);
    // Large glyphs that do not fit beside the others: the texture is rebuilt.
    const std::string big = "0123456789";
    ASSERT_TRUE(Cache(font, big, 120));
    EXPECT_EQ(s_Rebuilt, 1) << "one rebuild, one notification";
    EXPECT_NE(Find(font, 'a', 40), nullptr) << "used this frame: kept";
    EXPECT_NE(Find(font, '7', 120), nullptr);
    EXPECT_EQ(Find(font, 'A', 40), nullptr) << "used in an earlier frame: dropped";
    EXPECT_GT(font.m_TexWidth * font.m_TexHeight, 256u * 256u);
}

// A glyph kept through a rebuild is copied from the old texture rather than drawn
// again: its cell, metrics and flip are those of a font that drew it fresh.
TEST_F(FontTextureTest, GlyphsKeptThroughARebuildMatchFreshlyRasterisedOnes)
{
    // Cuts out the texels of one glyph row by row, so glyphs at different places in textures of
    // different sizes can be compared. Rounding matters: a scaled uv may land just below a whole
    // number, and cutting it off would lose a texel. With H = 512, uv.y = 0.25 and a height of
    // -0.0625, h is 32 and y0 is 128 - 32 = 96.
    auto cell = [](Font& font, const CharacterInfo& r) {
        ImageView image;
        EXPECT_TRUE(static_cast<Texture2D*>(static_cast<Texture*>(font.m_Texture))->GetImageReference(&image, 0, 0));
        const float W = float(font.m_TexWidth), H = float(font.m_TexHeight);
        const int x0 = int(std::lround(r.uv.x * W)), w = int(std::lround(r.uv.width * W));
        const int h = int(std::lround(-r.uv.height * H)), y0 = int(std::lround(r.uv.y * H)) - h;
        std::vector<uint8_t> pixels;
        for (int y = y0; y < y0 + h; ++y)
            pixels.insert(pixels.end(), image.GetRow(y) + x0, image.GetRow(y) + x0 + w);
        return pixels;
    };
    Font& rebuilt = NewDynamicFont(kLiberationSans, 16);
    const std::string text = "Hamburgefonstiv WM";
    ASSERT_TRUE(Cache(rebuilt, text, 40));
    // Cleared after the first request so that only rebuilds caused by the digits count. The frame
    // stays the same, which is why the text's glyphs survive.
    s_Rebuilt = 0;
    ASSERT_TRUE(Cache(rebuilt, "0123456789", 120));
    ASSERT_EQ(s_Rebuilt, 1) << "the case needs a rebuild";
    // Every cell of the rebuilt texture has its own place.
    const std::vector<CharacterInfo>& all = rebuilt.m_CharacterRects;
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
        {
            const CharacterInfo& a = all[i];
            const CharacterInfo& b = all[j];
            // Two cells are apart if they are separated on either axis; touching edges are enough.
            const bool apart = a.uv.x + a.uv.width <= b.uv.x || b.uv.x + b.uv.width <= a.uv.x || a.uv.y <= b.uv.y + b.uv.height ||
                               b.uv.y <= a.uv.y + a.uv.height;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    Font& fresh = NewDynamicFont(kLiberationSans, 16);
    ASSERT_TRUE(Cache(fresh, text, 40));
    for (char c : text)
    {
        // A space has no ink to compare.
        if (c == ' ')
            continue;
        const CharacterInfo* a = Find(rebuilt, c, 40);
        const CharacterInfo* b = Find(fresh, c, 40);
        ASSERT_NE(a, nullptr) << c;
        ASSERT_NE(b, nullptr) << c;
        EXPECT_EQ(a->flipped, b->flipped) << c;
        EXPECT_EQ(a->advance, b->advance) << c;
        EXPECT_EQ(a->vert.x, b->vert.x) << c;
        EXPECT_EQ(a->vert.y, b->vert.y) << c;
        EXPECT_EQ(a->vert.width, b->vert.width) << c;
        EXPECT_EQ(a->vert.height, b->vert.height) << c;
        EXPECT_EQ(cell(rebuilt, *a), cell(fresh, *b)) << c;
    }
}

// The limit equals the starting size, so the texture cannot grow at all. The failed request has to
// leave the recorded size at 256 by 256.
TEST_F(FontTextureTest, TextBeyondTheLargestTextureLogsTheError)
{
    Font& font = NewDynamicFont(kLiberationSans, 16);
    s_MaxTexture = 256;
    LogCapture log;
    EXPECT_FALSE(Cache(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 200));
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_EQ(log.Messages().back(),
              "Failed to update dynamic font (font) texture; all the needed characters do not fit onto a single texture (max size 256). Try "
              "using less text or a smaller font size.");
    EXPECT_EQ(font.m_TexWidth, 256u);
    EXPECT_EQ(font.m_TexHeight, 256u);
}

namespace
{
// Texels above half coverage where the glyph's record samples its font's texture.
int InkWhereSampled(Font& font, const CharacterInfo& glyph)
{
    Texture2D* texture = static_cast<Texture2D*>(static_cast<Texture*>(font.m_Texture));
    ImageView image;
    if (!texture || !texture->GetImageReference(&image, 0, 0))
        return -1;
    const int w = image.GetWidth(), h = image.GetHeight();
    const float u0 = glyph.uv.x, u1 = glyph.uv.x + glyph.uv.width;
    const float v0 = glyph.uv.y + glyph.uv.height, v1 = glyph.uv.y;
    int inked = 0;
    // Clamped to the image, so a record that points outside the texture counts no ink instead of
    // reading out of range.
    for (int y = std::max(int(v0 * h), 0); y < std::min(int(v1 * h), h); ++y)
        for (int x = std::max(int(u0 * w), 0); x < std::min(int(u1 * w), w); ++x)
            inked += image.GetRow(y)[x] > 128;
    return inked;
}
} // namespace

TEST_F(FontTextureTest, ALargeGlyphAfterASmallTextFitsWithoutTheLargestTextureError)
{
    // The first request leaves only a small space in the font; the rough first-failure
    // estimate then asks for more than the largest texture, where packing alone fits.
    Font& font = NewDynamicFont(kLiberationSans, 16);
    LogCapture log;
    ASSERT_TRUE(Cache(font, " ", 24));
    ASSERT_TRUE(Cache(font, "H", 500));
    EXPECT_TRUE(log.Messages().empty()) << log.ConsoleText();
    const CharacterInfo* big = Find(font, 'H', 500);
    ASSERT_NE(big, nullptr);
    EXPECT_GT(InkWhereSampled(font, *big), 1000);
    EXPECT_LE(font.m_TexWidth, 4096u);
}

// A failed request must not leave the font unusable: its recorded size has to agree with the real
// texture, or the uv of later glyphs would be scaled wrongly.
TEST_F(FontTextureTest, AfterTheLargestTextureErrorLaterGlyphsLandInTheTexture)
{
    Font& font = NewDynamicFont(kLiberationSans, 16);
    s_MaxTexture = 1024;
    ASSERT_TRUE(Cache(font, "abc", 14));
    LogCapture log;
    s_Rebuilt = 0;
    EXPECT_FALSE(Cache(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 500));
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_NE(log.Messages().back().find("do not fit onto a single texture (max size 1024)"), std::string::npos);
    // Kept for the last check as well, which therefore expects the font to go on using this same
    // texture object after the next request.
    Texture* texture = font.m_Texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(font.m_TexWidth, uint32_t(texture->GetDataWidth())) << "the recorded size is the texture's own";
    EXPECT_EQ(font.m_TexHeight, uint32_t(texture->GetDataHeight()));
    EXPECT_GE(s_Rebuilt, 1) << "the texture was emptied for the attempt: its texts are told";
    // A later text of the font still draws its glyphs.
    ASSERT_TRUE(Cache(font, "NEW", 14));
    for (const char c : {'N', 'E', 'W'})
    {
        const CharacterInfo* glyph = Find(font, c, 14);
        ASSERT_NE(glyph, nullptr) << c;
        EXPECT_GT(InkWhereSampled(font, *glyph), 5) << c;
    }
    EXPECT_EQ(font.m_TexWidth, uint32_t(texture->GetDataWidth()));
}

TEST_F(FontTextureTest, AwakeFromFileNotifiesScriptsAndFromCodeRefreshes3DText)
{
    // Static, so the hook can reach it without a capture.
    static int refreshed = 0;
    GetFontHooks().refresh3DText = [] { ++refreshed; };
    struct Case
    {
        int mode;
        int notified, refreshes;
        const char* why;
    };
    const Case kCases[] = {
        {3, 1, 0, "loaded from a file: the texture-rebuilt notification, no 3D text refresh"},
        {4, 0, 1, "created from code: the 3D texts refresh, no notification"},
    };
    for (const Case& c : kCases)
    {
        Font& font = NewDynamicFont(kLiberationSans, 16);
        // Both counters are cleared after the font is made, so only the awake call below is
        // counted.
        s_Rebuilt = 0;
        refreshed = 0;
        font.AwakeAfterLoad(c.mode);
        EXPECT_EQ(s_Rebuilt, c.notified) << c.why;
        EXPECT_EQ(refreshed, c.refreshes) << c.why;
    }
}
