// Property names, keywords and property sheets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
    // Sets the desired colour space for one block of a test. The provider is one process-wide
    // callback and the destructor sets it to null instead of restoring an earlier one, so two
    // scopes must not be alive together: the first to end would leave the other without a
    // provider.
    struct ColorSpaceScope
    {
        explicit ColorSpaceScope(int space)
        {
            // The lambda below captures nothing, so the value reaches it through this static
            // member and must be set before the provider can be called.
            s_Space = space;
            SetDesiredColorSpaceProvider([](int32_t& out) {
                out = s_Space;
                return true;
            });
        }
        ~ColorSpaceScope() { SetDesiredColorSpaceProvider(nullptr); }
        static inline int s_Space = 0;
    };
    int32_t SheetName(const char* name) { return FastPropertyName::GetOrCreate(name); }
}

TEST(FastPropertyName, BuiltinsAreTaggedAndPlainNamesAreDenseAndCaseSensitive)
{
    // The two top bits mark a built-in: 01, 10 and 11 appear here, and the rest is a number within
    // that group. The casts keep values with the sign bit set comparable with unsigned literals.
    EXPECT_EQ(static_cast<uint32_t>(SheetName("_Time")), 0x40000046u);
    EXPECT_EQ(static_cast<uint32_t>(SheetName("orvan_MatrixV")), 0x80000001u);
    EXPECT_EQ(static_cast<uint32_t>(SheetName("white")), 0xC0000000u);
    const int32_t mvp = SheetName("glstate_matrix_mvp");
    // The name looks like a built-in but carries no tag, so it is numbered like any user name.
    EXPECT_TRUE(FastPropertyName::IsPlain(mvp));
    const int32_t a = SheetName("_PropertyTestA");
    SheetName("_LightColor0");   // built-ins take no plain number
    const int32_t b = SheetName("_PropertyTestB");
    // Holds only while no other code registers these two names. Repeating the test in one process
    // still passes, because known names return their old numbers.
    EXPECT_EQ(b, a + 1);
    EXPECT_NE(SheetName("_Color"), SheetName("_color"));
    EXPECT_EQ(SheetName("_Color"), SheetName("_Color"));
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
    // This value has no tag bits, so it counts as plain, but it lies far beyond the names
    // registered so far. It gets the same placeholder as -1.
    EXPECT_STREQ(FastPropertyName::GetName(0x3FFFFFF0), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(0x40000046), "_Time");
    EXPECT_STREQ(FastPropertyName::GetName(a), "_PropertyTestA");

    EXPECT_EQ(FastPropertyName::FindByNameHash(FastPropertyName::NameHash("_Color")), SheetName("_Color"));
    // Hashes fit in the low 28 bits, so masking changes nothing.
    EXPECT_EQ(FastPropertyName::NameHash("_Color"), FastPropertyName::NameHash("_Color") & 0x0FFFFFFFu);
    // Hashing a name does not register it. Keep this string out of every GetOrCreate call or the
    // lookup will find it.
    EXPECT_EQ(FastPropertyName::FindByNameHash(FastPropertyName::NameHash("_NeverRegisteredName")), -1);
}

// The registry is the process's: each case starts from the built-in names.
TEST(ShaderKeywordRegistry, BuiltinsComeFirstAndTextRoundTripsSorted)
{
    ShaderKeywords::Cleanup();
    EXPECT_EQ(ShaderKeywords::GetOrCreate("SPOT"), 0);
    EXPECT_EQ(ShaderKeywords::GetOrCreate("ETC1_EXTERNAL_ALPHA"), 28);
    ShaderKeywordSet a, b;
    // Leading, trailing and doubled spaces add no empty keyword to the set.
    KeywordSetFromString(" DIRECTIONAL  SPOT ", a);
    KeywordSetFromString("DIRECTIONAL SPOT", b);
    EXPECT_TRUE(a == b);
    std::string text;
    KeywordSetToString(a, text);
    // SPOT owns bit 0, so output in bit order would start with it. The text is ordered by name
    // instead.
    EXPECT_EQ(text, "DIRECTIONAL SPOT");
    ShaderKeywordSet tab;
    KeywordSetFromString("A\tB", tab);
    // Only a space separates keywords; a tab becomes part of the name.
    EXPECT_EQ(tab.Count(), 1);
    EXPECT_EQ(ShaderKeywords::GetName(127), "");
}

TEST(ShaderKeywordRegistry, TheHundredTwentyNinthNameLogsOnceAndSharesBit127)
{
    ShaderKeywords::Cleanup();
    // The overflow message is logged once per process, so the once filter is cleared in case an
    // earlier test has already triggered it.
    ClearLogMessageOnce();
    int last = 0;
    // Fills slots until the last one has a name, so the test does not depend on how many built-ins
    // there are.
    for (int i = 0; ShaderKeywords::GetName(127).empty(); ++i)
        last = ShaderKeywords::GetOrCreate(("KW_FILL_" + std::to_string(i)).c_str());
    EXPECT_EQ(last, 127);
    // Capture starts after the filling, leaving only the overflow message to count.
    LogCapture log;
    EXPECT_EQ(ShaderKeywords::GetOrCreate("ONE_TOO_MANY"), 127);
    EXPECT_EQ(ShaderKeywords::GetOrCreate("ONE_TOO_MANY"), 127);
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(messages[0].rfind("Maximum number (128) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.\\nYou will have to delete "
                                "some shaders or make them use less keywords.\\nKeywords used in project now: ",
                                0),
              0u);
    EXPECT_NE(messages[0].find(" DIRECTIONAL "), std::string::npos);
    // The prefix itself names the keyword at characters 58 to 69, so the search starts at 80 to
    // look only at the list of registered names.
    EXPECT_EQ(messages[0].find("ONE_TOO_MANY", 80), std::string::npos);   // not registered
    // Leaves no full registry behind for later tests in the process.
    ShaderKeywords::Cleanup();
}

TEST(ShaderPropertySheet, ColourFlaggedValuesConvertOnlyInLinearSpace)
{
    const int32_t c = SheetName("_SheetColor"), f = SheetName("_SheetFloat");
    {
        ColorSpaceScope linear(kLinearColorSpace);
        ShaderPropertySheet sheet;
        sheet.SetVector(c, Vector4f(0.5f, 1.0f, 2.0f, 0.5f), ShaderPropertySheet::kColor);
        const float* v = sheet.FloatPtrAt(sheet.FindPropertyIndex(c, ShaderPropertySheet::kVector));
        // 0.5 takes the sRGB curve and is stored as about 0.214.
        EXPECT_FLOAT_EQ(v[0], std::pow((0.5f + 0.055f) / 1.055f, 2.4f));
        EXPECT_EQ(v[1], 1.0f);
        // Above 1 a plain 2.2 power applies: 2 becomes about 4.59.
        EXPECT_FLOAT_EQ(v[2], std::pow(2.0f, 2.2f));
        EXPECT_EQ(v[3], 0.5f);   // alpha is never converted by whole-vector writes
        // The getter converts back to gamma, while FloatPtrAt shows the stored linear value. The
        // round trip needs a tolerance.
        const Vector4f back = sheet.GetVectorAt(sheet.FindPropertyIndex(c, ShaderPropertySheet::kVector));
        EXPECT_NEAR(back.x, 0.5f, 1e-5f);
        // A float turned colour once stays colour; a later plain write still converts.
        sheet.SetFloat(f, 0, 0.04045f);
        sheet.SetFloat(f, ShaderPropertySheet::kColor, 0.04045f);
        sheet.SetFloat(f, 0, 0.04045f);
        // 0.04045 is the top of the straight part of the curve, so it is divided by 12.92, giving
        // about 0.00313.
        EXPECT_FLOAT_EQ(*sheet.FloatPtrAt(sheet.FindPropertyIndex(f, ShaderPropertySheet::kFloat)), 0.04045f / 12.92f);
        // A single component write converts whichever component it is.
        sheet.SetVectorComponent(c, 3, Vector4f(), 0, 0.5f);
        EXPECT_FLOAT_EQ(sheet.FloatPtrAt(sheet.FindPropertyIndex(c, ShaderPropertySheet::kVector))[3], std::pow((0.5f + 0.055f) / 1.055f, 2.4f));
        EXPECT_FLOAT_EQ(ShaderPropertySheet::LinearToGamma(0.5f), 1.055f * std::pow(0.5f, 0.41666666f) - 0.055f);
    }
    // The linear scope had to end first, since its destructor would clear this provider.
    ColorSpaceScope gamma(kGammaColorSpace);
    ShaderPropertySheet sheet;
    sheet.SetVector(c, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), ShaderPropertySheet::kColor);
    EXPECT_EQ(sheet.FloatPtrAt(0)[0], 0.5f);
}

TEST(ShaderPropertySheet, KindRangesShiftAndTextureCompanionsStillResolve)
{
    const int32_t tex = SheetName("_SheetTex"), vec = SheetName("_SheetVec"), f = SheetName("_SheetF");
    ShaderPropertySheet sheet;
    sheet.SetVector(vec, Vector4f(1, 2, 3, 4), 0);
    sheet.AddTexture(tex, "white", kTexDim2D);
    // An index is only a position and goes stale when a property of an earlier kind is inserted,
    // so it is looked up again after SetFloat.
    const int texIndex = sheet.FindPropertyIndex(tex, ShaderPropertySheet::kTexture);
    EXPECT_EQ(sheet.RangeEnd(ShaderPropertySheet::kVector) - sheet.RangeStart(ShaderPropertySheet::kVector), 4);   // _SheetVec + 3 companions
    sheet.SetFloat(f, 0, 7);   // floats come first: every later range moves
    EXPECT_EQ(sheet.RangeStart(ShaderPropertySheet::kVector), 1);
    sheet.SetTextureScaleOffset(tex, Vector2f(1.0000005f, 1), Vector2f(0, 0.5f));
    const int newTexIndex = sheet.FindPropertyIndex(tex, ShaderPropertySheet::kTexture);
    EXPECT_EQ(newTexIndex, texIndex + 1);
    const Vector4f st = sheet.GetTextureScaleOffset(newTexIndex);
    // The same x is snapped to exactly 1 beside a y of 1, yet kept as given beside a y of 2 below,
    // so the snap does not look at x alone.
    EXPECT_EQ(st.x, 1.0f);
    EXPECT_EQ(st.y, 1.0f);
    EXPECT_EQ(st.w, 0.5f);
    sheet.SetTextureScaleOffset(tex, Vector2f(1.0000005f, 2), Vector2f(0, 0));
    EXPECT_EQ(sheet.GetTextureScaleOffset(newTexIndex).x, 1.0000005f);
    const int32_t st_name = SheetName("_SheetTex_ST");
    const int stIndex = sheet.FindPropertyIndex(st_name, ShaderPropertySheet::kVector);
    ASSERT_GE(stIndex, 0);
    EXPECT_TRUE(sheet.DescriptorAt(stIndex) & ShaderPropertySheet::kCompanionFlag);
    EXPECT_EQ(sheet.TextureAt(newTexIndex)->binding.expectedDimension, kTexDim2D);
    // The default texture is kept as a property name, here the tagged built-in number of "white".
    EXPECT_EQ(static_cast<uint32_t>(sheet.TextureAt(newTexIndex)->binding.defaultName), 0xC0000000u);

    // SetTextureID on a new name creates no companions; a scale write makes "_ST" on demand.
    const int32_t bare = SheetName("_SheetBare");
    const int vectorsBefore = sheet.RangeEnd(ShaderPropertySheet::kVector) - sheet.RangeStart(ShaderPropertySheet::kVector);
    sheet.SetTextureID(bare, 5, kTexDim2D);
    EXPECT_EQ(sheet.RangeEnd(ShaderPropertySheet::kVector) - sheet.RangeStart(ShaderPropertySheet::kVector), vectorsBefore);
    // Component 2 is the x offset: scale sits in x and y, offset in z and w.
    sheet.SetTextureScaleOffsetComponent(bare, 2, 0.25f);
    EXPECT_EQ(sheet.RangeEnd(ShaderPropertySheet::kVector) - sheet.RangeStart(ShaderPropertySheet::kVector), vectorsBefore + 1);
    EXPECT_EQ(sheet.GetTextureScaleOffset(sheet.FindPropertyIndex(bare, ShaderPropertySheet::kTexture)).z, 0.25f);
}

TEST(ShaderPropertySheet, ArraysAreCappedAndNeverGrow)
{
    const int32_t arr = SheetName("_SheetArray"), single = SheetName("_SheetSingle");
    ShaderPropertySheet sheet;
    LogCapture log;
    // Null data is refused with -1 and adds no property.
    EXPECT_EQ(sheet.SetArray(arr, ShaderPropertySheet::kFloat, nullptr, 4, 0), -1);
    std::vector<float> big(2000, 1.0f);
    const int i = sheet.SetArray(arr, ShaderPropertySheet::kFloat, big.data(), 4, 2000);
    EXPECT_EQ(ShaderPropertySheet::ArraySizeOf(sheet.DescriptorAt(i)), 1023);
    EXPECT_EQ(sheet.ValueSize(), 1023u * 4);
    // An existing array keeps its first size, so 1500 is reported against the stored 1023, not
    // against the maximum.
    sheet.SetArray(arr, ShaderPropertySheet::kFloat, big.data(), 4, 1500);
    sheet.SetFloat(single, 0, 3);
    // A single float has array size 0, so no element is written and the 3 survives.
    sheet.SetArray(single, ShaderPropertySheet::kFloat, big.data(), 4, 2);
    EXPECT_EQ(*sheet.FloatPtrAt(sheet.FindPropertyIndex(single, ShaderPropertySheet::kFloat)), 3.0f);
    EXPECT_TRUE(log.ExpectMessages({"Property (_SheetArray) exceeds maximum allowed array size (2000). Cap to (1023).",
                                    "Property (_SheetArray) exceeds previous array size (1500 vs 1023). Cap to previous size.",
                                    "Property (_SheetSingle) exceeds previous array size (2 vs 0). Cap to previous size."}));
}

TEST(ShaderPropertySheet, FlatFormReadsBackInPlaceWithItsHashes)
{
    ShaderPropertySheet empty;
    empty.UpdateHash();
    EXPECT_EQ(empty.GetFullHash(), 0u);
    // Even a sheet without properties takes 32 bytes in flat form.
    EXPECT_EQ(empty.GetFlatSize(), 32u);

    ShaderPropertySheet sheet;
    sheet.SetFloat(SheetName("_FlatF"), 0, 2.5f);
    sheet.AddTexture(SheetName("_FlatTex"), nullptr, kTexDimAny);
    sheet.SetMatrix(SheetName("_FlatM"), Matrix4x4f::identity, 0);
    // WriteFlat stores the hashes as they stand, so they are refreshed first.
    sheet.UpdateHash();
    std::vector<uint8_t> block(sheet.GetFlatSize());
    sheet.WriteFlat(block.data());
    ShaderPropertySheet read;
    // The sheet points into the block instead of copying it, so the block must outlive every use
    // of it.
    ASSERT_TRUE(read.ReadFlatInPlace(block.data(), block.size()));
    EXPECT_EQ(read.Count(), sheet.Count());
    EXPECT_EQ(read.GetFullHash(), sheet.GetFullHash());
    EXPECT_EQ(read.GetLayoutHash(), sheet.GetLayoutHash());
    EXPECT_EQ(*read.FloatPtrAt(read.FindPropertyIndex(SheetName("_FlatF"), ShaderPropertySheet::kFloat)), 2.5f);
    // Recomputing from the block's contents must give the hash that was stored with them.
    read.UpdateHash();
    EXPECT_EQ(read.GetFullHash(), sheet.GetFullHash());
    // A value change moves the full hash only.
    sheet.SetFloat(SheetName("_FlatF"), 0, 3.5f);
    // SetFloat leaves the hashes stale until UpdateHash, so the old values can still be read here.
    const uint32_t layout = sheet.GetLayoutHash(), full = sheet.GetFullHash();
    sheet.UpdateHash();
    EXPECT_EQ(sheet.GetLayoutHash(), layout);
    EXPECT_NE(sheet.GetFullHash(), full);
    // A damaged block is refused, never pointed into.
    block[20] = 0xFF;
    block[21] = 0xFF;
    EXPECT_FALSE(read.ReadFlatInPlace(block.data(), block.size()));
}
