/*
 * Checks glyph rendering and face search through RenderGlyph, LookupSystemFont and the testing
 * hooks. Coverage and advances are compared with stb_truetype, which reads the same font file
 * independently. The search order is observed by replacing the platform lookup with one that
 * records its questions and finds nothing. The lookup and its table are shared by the whole
 * process, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "Platform/SystemFonts/SystemFonts.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Text/Tests/TextTestSupport.h"

using namespace TextRenderingPrivate;

namespace
{
// Points at a vector local to the running test; null when nothing is being recorded.
std::vector<std::string>* s_Lookups = nullptr;

// Notes each question as name/style, with italic as 2 and bold as 1, so bold italic "Fam" reads
// "Fam/3". The empty match it returns counts as a miss.
SystemFontMatch RecordingLookup(const char* name, bool bold, bool italic)
{
    if (s_Lookups)
        s_Lookups->push_back(std::string(name) + "/" + std::to_string((italic ? 2 : 0) + (bold ? 1 : 0)));
    return SystemFontMatch();
}

class FontFaceTest : public TextTest
{
protected:
    void TearDown() override
    {
        SetSystemFontLookupForTesting(nullptr);
        // Misses remembered under a replaced lookup would otherwise hide real fonts from the next
        // test.
        ClearSystemFontTableForTesting();
        s_Lookups = nullptr;
        TextTest::TearDown();
    }
};
} // namespace

TEST_F(FontFaceTest, UnhintedCoverageAgreesWithAnIndependentRasteriser)
{
    Font& font = NewDynamicFont(kLiberationSans, 32);
    const std::vector<char> file = ReadFontFile(kLiberationSans);
    ASSERT_FALSE(file.empty());
    stbtt_fontinfo info;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(file.data());
    ASSERT_TRUE(stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0)));
    for (int size : {12, 32})
    {
        // Maps the em square to the pixel size, as RenderGlyph does at scale 1, so the two
        // outlines have equal size.
        const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(size));
        for (char c : std::string("AgW@%e"))
        {
            RenderedGlyph glyph;
            ASSERT_TRUE(RenderGlyph(font, static_cast<uint32_t>(c), size, 1.0f, 0, glyph)) << c;
            ASSERT_NE(glyph.buffer, nullptr) << c;
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info, c, &advance, &bearing);
            // Unhinted advances scale linearly, so the same rounding must give exactly the same
            // whole number.
            EXPECT_EQ(glyph.advance, std::floor(static_cast<float>(advance) * scale + 0.5f)) << c << " at " << size;

            int w = 0, h = 0, xoff = 0, yoff = 0;
            unsigned char* reference = stbtt_GetCodepointBitmap(&info, scale, scale, c, &w, &h, &xoff, &yoff);
            ASSERT_NE(reference, nullptr) << c;
            // Compare on the union of both boxes, placed by their own origins.
            const int left = std::min(xoff, static_cast<int>(glyph.quad.x));
            // The two measure y in opposite directions from the baseline: a top edge 12 pixels
            // above it is -12 for stb and 12 in the quad.
            const int top = std::min(yoff, -static_cast<int>(glyph.quad.y));
            const int right = std::max(xoff + w, static_cast<int>(glyph.quad.x) + glyph.width);
            const int bottom = std::max(yoff + h, -static_cast<int>(glyph.quad.y) + glyph.rows);
            // Reads a texel by its position relative to the glyph origin, and 0 outside the box.
            // With quad.y at 12, y = -12 lands on row 0. Rows are stepped by pitch, which may be
            // larger than the width.
            auto ours = [&](int x, int y) {
                const int gx = x - static_cast<int>(glyph.quad.x), gy = y + static_cast<int>(glyph.quad.y);
                return gx >= 0 && gy >= 0 && gx < glyph.width && gy < glyph.rows ? glyph.buffer[gy * glyph.pitch + gx] : 0;
            };
            auto theirs = [&](int x, int y) {
                const int gx = x - xoff, gy = y - yoff;
                return gx >= 0 && gy >= 0 && gx < w && gy < h ? reference[gy * w + gx] : 0;
            };
            // The allowed total grows with the reference's ink: 8000 permits 8000 / 8 + 255 =
            // 1255. The constant leaves a thin glyph room for one full texel of difference.
            long total = 0, ink = 0;
            int worst = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                {
                    const int d = std::abs(ours(x, y) - theirs(x, y));
                    total += d;
                    worst = std::max(worst, d);
                    ink += theirs(x, y);
                }
            stbtt_FreeBitmap(reference, nullptr);
            // Two area rasterisers of one outline: within an eighth of the ink, no texel far off.
            EXPECT_LE(total, ink / 8 + 255) << c << " at " << size;
            EXPECT_LE(worst, 96) << c << " at " << size;
        }
    }
}

TEST_F(FontFaceTest, MonoGlyphsArriveAsFullBytesAndSmoothSpacesWithoutBuffer)
{
    Font& font = NewDynamicFont(kLiberationSans, 24, 2);
    RenderedGlyph glyph;
    ASSERT_TRUE(RenderGlyph(font, 'S', 24, 1.0f, 0, glyph));
    ASSERT_NE(glyph.buffer, nullptr);
    int full = 0;
    for (int y = 0; y < glyph.rows; ++y)
        for (int x = 0; x < glyph.width; ++x)
        {
            // The mono glyph went through the conversion, which pads rows to 4 bytes, so pitch and
            // width can differ.
            const uint8_t v = glyph.buffer[y * glyph.pitch + x];
            EXPECT_TRUE(v == 0 || v == 255) << int(v);
            full += v == 255;
        }
    // An all-zero buffer would pass the check above, so some full texels are required as well.
    EXPECT_GT(full, 20);
    // Smooth rendering gives the space metrics but no coverage.
    Font& smooth = NewDynamicFont(kLiberationSans, 24);
    ASSERT_TRUE(RenderGlyph(smooth, ' ', 24, 1.0f, 0, glyph));
    EXPECT_EQ(glyph.buffer, nullptr);
    EXPECT_GT(glyph.advance, 0.0f);
}

TEST_F(FontFaceTest, SyntheticBoldItalicIsAQuarterWiderAndSlanted)
{
    // The embedded family has no bold italic face of its own anywhere the lookup sees.
    Font& font = NewDynamicFont(kDejaVuSans, 40);
    RenderedGlyph regular, styled;
    ASSERT_TRUE(RenderGlyph(font, 'H', 40, 1.0f, 0, regular));
    // Only the measures of the first glyph are used from here on; its buffer is no longer valid
    // after the second render.
    const int regularWidth = regular.width;
    const float regularAdvance = regular.advance;
    ASSERT_TRUE(RenderGlyph(font, 'H', 40, 1.0f, TextRendering::kStyleBold | TextRendering::kStyleItalic, styled));
    // The transform scales the advance too, but the slant does not change it. A width of 30 with
    // 28 rows should come out near 37.5 + 7 = 44.5; the tolerances absorb rounding to whole
    // pixels.
    EXPECT_NEAR(styled.advance, 1.25f * regularAdvance, 1.0f) << regularAdvance;
    // Widened by 1.25, then slanted by a quarter of the height.
    EXPECT_NEAR(styled.width, 1.25f * regularWidth + 0.25f * styled.rows, 3.0f) << regularWidth << " " << styled.rows;
}

// The data is not empty, so LoadFontData tries to open it, logs the failure and leaves cache and
// names unchanged. The listed name must then supply both the metrics and the glyph.
TEST_F(FontFaceTest, DamagedEmbeddedDataLogsAndDrawsWithTheSystemFace)
{
    Font& font = NewFont();
    font.m_ConvertCase = Font::kDynamicFont;
    font.m_FontSize = 16;
    font.m_FontData.assign(512, 'x');
    font.m_FontNames.push_back(core::string("Liberation Sans"));
    font.m_Texture = &NewAlphaTexture(256, 256);
    // Must exist before the font awakes, since the error is logged during that call.
    LogCapture log;
    font.AwakeAfterLoad(4);
    EXPECT_TRUE(log.ExpectMessages({"Failed to load font from memory"}));
    EXPECT_GT(font.m_Ascent, 0.0f) << "metrics come from the face found by name";
    RenderedGlyph glyph;
    EXPECT_TRUE(RenderGlyph(font, 'a', 16, 1.0f, 0, glyph));
    EXPECT_NE(glyph.buffer, nullptr);
}

TEST_F(FontFaceTest, FallbackOrderAndRememberedMisses)
{
    std::vector<std::string> lookups;
    s_Lookups = &lookups;
    SetSystemFontLookupForTesting(&RecordingLookup);
    ClearSystemFontTableForTesting();
    // Takes the last resort away; otherwise the built-in font could still supply the character.
    SetBuiltinFontForTesting([]() -> Font* { return nullptr; });
    Font& font = NewFont();
    font.m_ConvertCase = Font::kDynamicFont;
    font.m_FontSize = 16;
    font.m_Ascent = 10.0f;   // no metrics lookup
    // The full name is asked with the requested style 0, then "Fam" with 3 and again with 0.
    // "Arial" appears once: its stripped form is the same key, and so is the first default name,
    // so the next new question is "Arial Unicode MS".
    font.m_FontNames = {core::string("Fam Bold Italic"), core::string("Arial")};
    RenderedGlyph glyph;
    EXPECT_FALSE(RenderGlyph(font, 'A', 16, 1.0f, 0, glyph));
    // Fatal, because the comparison below takes the first six elements.
    ASSERT_GE(lookups.size(), 6u);
    const std::vector<std::string> expected = {"Fam Bold Italic/0", "Fam/3", "Fam/0", "Arial/0", "Arial Unicode MS/0", "Helvetica Neue/0"};
    EXPECT_EQ(std::vector<std::string>(lookups.begin(), lookups.begin() + 6), expected);
    bool isMiss = false;
    // The miss is stored under the stripped name with the style taken from it.
    ASSERT_TRUE(GetSystemFontEntryForTesting("Fam", 3, isMiss));
    EXPECT_TRUE(isMiss);
    // Every miss is remembered: the platform is not asked again.
    const size_t asked = lookups.size();
    // Another character needs the same keys, so the table has to answer them all.
    EXPECT_FALSE(RenderGlyph(font, 'B', 16, 1.0f, 0, glyph));
    EXPECT_EQ(lookups.size(), asked);
    SetBuiltinFontForTesting(nullptr);
}

// Calls the platform lookup directly, bypassing the table. An unknown family must give an empty
// path, because a substitute would end the name search too early.
TEST_F(FontFaceTest, SystemLookupAnswersOnlyForTheFamilyAskedFor)
{
    // The private configuration holds the Liberation fonts only; fontconfig's nearest match is no answer.
    EXPECT_FALSE(LookupSystemFont("Liberation Sans", false, false).path.empty());
    EXPECT_TRUE(LookupSystemFont("Arial", false, false).path.empty());
    EXPECT_TRUE(LookupSystemFont("DejaVu Sans", false, false).path.empty()) << "installed, but outside the private configuration";
    EXPECT_TRUE(LookupSystemFont("No Such Family", true, false).path.empty());
    // The style must steer the choice of file, and the bold flag must be reported, since
    // SystemFontFace builds its alias key from it.
    const SystemFontMatch bold = LookupSystemFont("Liberation Sans", true, false);
    EXPECT_TRUE(bold.bold);
    EXPECT_NE(bold.path.find("Bold"), std::string::npos);
}
