/*
 * Checks colour parsing, gradient repair and lookup building, the active colour space and the sRGB
 * curve against fixed expected values. Parsing cases go through a table, and the output starts at
 * a value no case expects, so a call that returns without writing is noticed. The gradient cases
 * set keys and times directly on the object, then call the repair or lookup step and read the
 * result back. The colour space case depends on call order, because the provider and the cached
 * value outlive a single call; it puts the provider back to null at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/SRGB.h"

namespace
{
// Expected both as the result of a refused parse and as the second key of a new gradient.
const ColorRGBA32 kWhite(255, 255, 255, 255);
}

// Three and four digit forms repeat each digit, so the 8 in "#F008" becomes 0x88 = 136. "#FF00" is
// a four digit form: red and green are full, blue and alpha are zero. Forms without alpha digits
// give alpha 255.
TEST(ParseColor, HexForms)
{
    struct Case
    {
        const char* text;
        ColorRGBA32 color;
    };
    const Case cases[] = {
        {"#FF0000", ColorRGBA32(255, 0, 0, 255)}, {"#ff000080", ColorRGBA32(255, 0, 0, 128)},
        {"#f00", ColorRGBA32(255, 0, 0, 255)},    {"#F008", ColorRGBA32(255, 0, 0, 136)},
        {"#FF00", ColorRGBA32(255, 255, 0, 0)},   {"#1a2B3c", ColorRGBA32(0x1A, 0x2B, 0x3C, 255)},
        {"#F80", ColorRGBA32(255, 0x88, 0, 255)},
    };
    for (const Case& c : cases)
    {
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_TRUE(ParseColor(c.text, out)) << c.text;
        EXPECT_EQ(out, c.color) << c.text;
    }
}

TEST(ParseColor, RefusalsLeaveOpaqueWhite)
{
    // After '#', only 3, 4, 6 or 8 hex digits are accepted. "redd" and "re d" show that a name has
    // to match as a whole: neither a matching start nor an inner space is tolerated.
    const char* refused[] = {"#GG0000", "#12", "#12345", "#123456789", "#", "#12345g", "darkgrey", "", "re d", "redd", nullptr};
    for (const char* text : refused)
    {
        // Starts from a value other than white, so the white seen afterwards must have been
        // written by the failing call.
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_FALSE(ParseColor(text, out)) << (text ? text : "(null)");
        EXPECT_EQ(out, kWhite) << (text ? text : "(null)");
    }
    const std::string longText = "#" + std::string(1000, 'F');
    ColorRGBA32 out;
    EXPECT_FALSE(ParseColor(longText.c_str(), out));

    // Parts of a longer text, as markup tags hand them over.
    const char tag[] = "<color=#00FF00>green</color>";
    // "<color=" is 7 characters long, so the value starts at offset 7 and the word "green" at 7 +
    // 7 + 1 = 15. No terminator follows either part, so the length alone has to end the read.
    EXPECT_TRUE(ParseColor(tag + 7, 7, out));
    EXPECT_EQ(out, ColorRGBA32(0, 255, 0, 255));
    EXPECT_TRUE(ParseColor(tag + 15, 5, out));
    EXPECT_EQ(out, ColorRGBA32(0, 128, 0, 255));
    EXPECT_FALSE(ParseColor(tag + 15, 4, out));  // "gree"
    // The pointer stands on a '#', but a length of zero means there is no text to parse.
    EXPECT_FALSE(ParseColor(tag + 7, 0, out));
}

TEST(ParseColor, NamesIgnoreCase)
{
    struct Case
    {
        const char* text;
        ColorRGBA32 color;
    };
    // Some names differ from the full-strength channel one might expect: "darkblue" has blue 160,
    // and "grey" and "olive" use 128.
    const Case cases[] = {
        {"Red", ColorRGBA32(255, 0, 0, 255)},       {"RED", ColorRGBA32(255, 0, 0, 255)},
        {"red", ColorRGBA32(255, 0, 0, 255)},       {"darkblue", ColorRGBA32(0, 0, 160, 255)},
        {"LightBlue", ColorRGBA32(173, 216, 230, 255)}, {"grey", ColorRGBA32(128, 128, 128, 255)},
        {"brown", ColorRGBA32(165, 42, 42, 255)},   {"Magenta", ColorRGBA32(255, 0, 255, 255)},
        {"black", ColorRGBA32(0, 0, 0, 255)},       {"olive", ColorRGBA32(128, 128, 0, 255)},
    };
    for (const Case& c : cases)
    {
        ColorRGBA32 out;
        EXPECT_TRUE(ParseColor(c.text, out)) << c.text;
        EXPECT_EQ(out, c.color) << c.text;
    }
}

TEST(ColorRGBA32, PacksRedInLowestByte)
{
    // Red is bits 0 to 7, green 8 to 15, blue 16 to 23 and alpha 24 to 31, so the hex digits read
    // in the order a, b, g, r.
    EXPECT_EQ(ColorRGBA32(0x11, 0x22, 0x33, 0x44).GetUInt32(), 0x44332211u);
    EXPECT_EQ(ColorRGBA32::FromUInt32(0x44332211u), ColorRGBA32(0x11, 0x22, 0x33, 0x44));
}

TEST(Gradient, NewGradientAndRepairs)
{
    Gradient g;
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_Keys[1], kWhite);
    EXPECT_EQ(g.m_Keys[2], ColorRGBA32(0, 0, 0, 0));
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_AlphaTimes[2], 0);

    // Read with one colour key and no alpha keys.
    g.m_NumColorKeys = 1;
    g.m_NumAlphaKeys = 0;
    g.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
    g.m_Keys[1] = ColorRGBA32(1, 2, 3, 4);
    // The repair spreads the single key over the whole range: key 0 is copied to key 1, alpha byte
    // included, and the times become 0 and 65535, so this 500 is overwritten.
    g.m_ColorTimes[0] = 500;
    g.EnsureTwoColorKeys();
    g.EnsureTwoAlphaKeys();
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_Keys[1], ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);

    // Counts beyond the eight slots are cut back.
    g.m_NumColorKeys = 200;
    g.m_NumAlphaKeys = 9;
    g.EnsureTwoColorKeys();
    g.EnsureTwoAlphaKeys();
    EXPECT_EQ(g.m_NumColorKeys, 8);
    EXPECT_EQ(g.m_NumAlphaKeys, 8);
}

TEST(Gradient, BuildLookupMergesTimesAndBlends)
{
    Gradient g;
    // Colour and alpha keys share one array but have separate times and counts. Slot 2 lies beyond
    // the two colour keys, so only its alpha of 128 counts; the alpha 0 of slot 1 belongs to time
    // 32768, not to the end.
    g.m_Keys[0] = ColorRGBA32(0, 100, 255, 255);
    g.m_Keys[1] = ColorRGBA32(255, 200, 0, 0);
    g.m_Keys[2] = ColorRGBA32(0, 0, 0, 128);
    g.m_NumAlphaKeys = 3;
    g.m_AlphaTimes[0] = 0;
    g.m_AlphaTimes[1] = 32768;
    g.m_AlphaTimes[2] = 65535;

    GradientLookup lookup;
    g.BuildLookup(lookup);
    // Colour times 0 and 65535 merge with alpha times 0, 32768 and 65535 into three distinct
    // entries.
    ASSERT_EQ(lookup.keyCount, 3u);
    EXPECT_EQ(lookup.times[0], 0u);
    EXPECT_EQ(lookup.times[1], 32768u);
    EXPECT_EQ(lookup.times[2], 65535u);
    // Entry i holds the fixed-point reciprocal of the gap that ends at time i. Integer division
    // gives 512 for both gaps, 32768 and 32767, so both entries are 513.
    EXPECT_EQ(lookup.reciprocals[1], (1u << 24) / 32768u + 1u);
    EXPECT_EQ(lookup.reciprocals[2], (1u << 24) / 32767u + 1u);

    EXPECT_EQ(lookup.colors[0], ColorRGBA32(0, 100, 255, 255));
    EXPECT_EQ(lookup.colors[2], ColorRGBA32(255, 200, 0, 128));
    // At 32768 the colour factor is (32768 * 65536 / 65535) / 256 = 128; 255 * 128 / 256 rounds
    // down to 127, and falling channels wrap modulo 2^32: 255 + (0 - 255) * 128 / 256 gives 127.
    EXPECT_EQ(lookup.colors[1].r, 127);
    // A rising channel with the same factor: 100 + (200 - 100) * 128 / 256 = 150.
    EXPECT_EQ(lookup.colors[1].g, 150);
    EXPECT_EQ(lookup.colors[1].b, 127);
    EXPECT_EQ(lookup.colors[1].a, 0);  // the middle alpha key

    // Fewer than two alpha keys: alpha follows the colour keys' alpha bytes.
    Gradient h;
    h.m_Keys[0].a = 0;
    h.m_Keys[1].a = 200;
    h.m_NumAlphaKeys = 1;
    h.m_NumColorKeys = 2;
    h.m_ColorTimes[1] = 1000;
    h.m_AlphaTimes[0] = 500;
    h.BuildLookup(lookup);
    // The lone alpha key still adds its time, 500, between colour times 0 and 1000. Halfway from
    // alpha 0 to alpha 200 gives the 100 expected below.
    ASSERT_EQ(lookup.keyCount, 3u);
    EXPECT_EQ(lookup.times[1], 500u);
    EXPECT_EQ(lookup.colors[1].a, 100);

    // Duplicate times collapse; a zero distance never divides by zero.
    Gradient same;
    same.m_AlphaTimes[1] = 0;
    same.m_ColorTimes[1] = 0;
    same.BuildLookup(lookup);
    EXPECT_EQ(lookup.keyCount, 1u);
}

namespace
{
int32_t g_ProvidedSpace = kLinearColorSpace;
bool g_HasSettings = false;
// Stands in for the project settings. With the flag off it returns false and leaves out untouched;
// the globals let a test change the answer between calls.
bool TestProvider(int32_t& out)
{
    if (!g_HasSettings)
        return false;
    out = g_ProvidedSpace;
    return true;
}
}

TEST(ColorSpace, ReadsProviderAndCachesOnlyWithSettings)
{
    SetDesiredColorSpaceProvider(nullptr);
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);

    SetDesiredColorSpaceProvider(TestProvider);
    g_HasSettings = false;
    // The cache may already hold a value from earlier code in the same process, so the test
    // compares with what was there instead of a fixed value.
    const int32_t cachedBefore = GetCachedColorSpace();
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);
    EXPECT_EQ(GetCachedColorSpace(), cachedBefore);

    g_HasSettings = true;
    g_ProvidedSpace = kLinearColorSpace;
    EXPECT_EQ(GetActiveColorSpace(), kLinearColorSpace);
    EXPECT_EQ(GetCachedColorSpace(), kLinearColorSpace);

    g_HasSettings = false;
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);
    // Losing the settings changes the active value but not the cached one, which keeps the last
    // space that was really read.
    EXPECT_EQ(GetCachedColorSpace(), kLinearColorSpace);
    SetDesiredColorSpaceProvider(nullptr);
}

// The conversion against the transfer curve computed in double, at both sides of each
// breakpoint, inside the curve and above 1.
TEST(SRGBConversion, MatchesTheCurveAtItsBreakpoints)
{
    // The reference has a linear piece near zero, the offset 2.4 power up to 1, and a plain 2.2
    // power above 1.
    auto toLinear = [](double s) { return s <= 0.04045 ? s / 12.92 : s <= 1.0 ? std::pow((s + 0.055) / 1.055, 2.4) : std::pow(s, 2.2); };
    auto toSRGB = [](double l) {
        return l <= 0.0 ? 0.0 : l <= 0.0031308 ? 12.92 * l : l <= 1.0 ? 1.055 * std::pow(l, 1.0 / 2.4) - 0.055 : std::pow(l, 1.0 / 2.2);
    };
    // std::nextafter gives the first float above the breakpoint, so both pieces are tested one
    // step apart.
    const float encoded[] = {0.0f, 0.01f, 0.04045f, std::nextafter(0.04045f, 1.0f), 0.2f, 0.5f, 0.9f, 1.0f, 2.0f, 8.0f};
    // The tolerance grows with the expected value above 1, since float spacing grows too: 8 maps
    // to about 97, where an absolute 2e-7 could not be met.
    for (float s : encoded)
        EXPECT_NEAR(SRGBToLinear(s), toLinear(s), 2e-7 * std::max(1.0, toLinear(s))) << "sRGB " << s;
    const float linear[] = {-0.5f, 0.0f, 0.001f, 0.0031308f, std::nextafter(0.0031308f, 1.0f), 0.2f, 0.5f, 1.0f, 2.0f, 8.0f};
    for (float l : linear)
        EXPECT_NEAR(LinearToSRGB(l), toSRGB(l), 2e-7 * std::max(1.0, toSRGB(l))) << "linear " << l;
    EXPECT_EQ(SRGBToLinear(1.0f), 1.0f);
    EXPECT_EQ(LinearToSRGB(1.0f), 1.0f);
    // NaN gives 0, as the negative input in the table does, instead of passing through.
    EXPECT_EQ(LinearToSRGB(std::nanf("")), 0.0f);
    // Both pieces meet at the breakpoints (no step), and every byte value comes back.
    EXPECT_NEAR(std::pow((0.04045f + 0.055f) / 1.055f, 2.4f), SRGBToLinear(0.04045f), 1e-7);
    EXPECT_NEAR(1.055f * std::pow(0.0031308f, 1.0f / 2.4f) - 0.055f, LinearToSRGB(0.0031308f), 1e-6);
    for (int b = 0; b <= 255; ++b)
        EXPECT_EQ(int(std::lround(LinearToSRGB(SRGBToLinear(b / 255.0f)) * 255.0f)), b);
}
