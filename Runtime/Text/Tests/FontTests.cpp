/*
 * Checks how a Font is written, read back and looked up, and how data of earlier layouts is
 * converted on reading. Current data goes through WriteObjectToVector and ReadObjectFromVector.
 * Old data starts as an OldFont, which ReadOld turns into a type tree and matching bytes for the
 * reader. Several tests patch bytes at computed offsets, so they depend on the field order and
 * sizes that the type tree test at the end spells out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Text/Tests/TextTestSupport.h"

using TextRendering::CharacterInfo;
using TextRendering::TextRect;
using TextRenderingPrivate::Font;

namespace
{
// The fields of an older font layout, for stored type trees of versions 1, 3 and 4.
struct OldFont
{
    // SetVersion puts this into the type tree, where it picks the conversions the reader applies.
    // The grid tests rely on the default of 3.
    int version = 3;
    core::string name = core::string("old");
    int32_t asciiStart = 32;
    float lineSpacing = 10.0f;
    int32_t convertCase = 0;
    std::vector<CharacterInfo> rects;
    float pixelScale = 0.1f;
    bool gridFont = false;
    int32_t countX = 0, countY = 0;
    std::vector<std::pair<int32_t, float>> perCharacterKerning;
    float fontSize = 16.0f;
    float ascent = 12.0f;
    // With ascent 12 and spacing 10 or 11 a computed descent is 2 or 1, so finding -99 after a
    // read proves the stored field was used.
    float descent = -99.0f;

    // Serves both the tree builder and the binary writer in ReadOld, so a field added or moved
    // here changes the tree and the bytes together.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(asciiStart, "m_AsciiStartOffset");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(convertCase, "m_ConvertCase");
        transfer.Transfer(rects, "m_CharacterRects");
        transfer.Transfer(pixelScale, "m_PixelScale");
        transfer.Transfer(gridFont, "m_GridFont");
        // The bool takes one byte; the padding puts m_FontCountX back on a four-byte boundary.
        transfer.Align();
        transfer.Transfer(countX, "m_FontCountX");
        transfer.Transfer(countY, "m_FontCountY");
        transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(ascent, "m_Ascent");
        transfer.Transfer(descent, "m_Descent");
    }
};

// Has the reader match the tree and bytes made from old against font, which is filled in place.
// Returns what the reader reports, so a caller that needs the data checks it before looking at
// font.
bool ReadOld(Font& font, OldFont& old)
{
    TypeTree tree;
    {
        TypeTreeBuildTransfer build(tree, 0, &old, sizeof(old));
        build.TransferRoot(old, "Font");
    }
    dynamic_array<uint8_t> data(kMemTempAlloc);
    {
        MemoryCacheWriter sink(data);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(sink);
        old.Transfer(write);
        // The writer is cached, so data is complete only after this call, and the read below has
        // to follow it.
        write.GetCachedWriter().CompleteWriting();
    }
    return ReadObjectFromVectorByTypeTree(font, data, tree);
}

// The eight rectangle values all differ, so a swapped or shifted field shows after a round trip.
// Fields not set here keep their defaults.
CharacterInfo Record(uint32_t index, float advance)
{
    CharacterInfo info;
    info.index = index;
    info.advance = advance;
    info.uv = TextRect{0.25f, 0.5f, 0.125f, -0.25f};
    info.vert = TextRect{1, 2, 3, -4};
    return info;
}

class FontTest : public TextTest
{
};
} // namespace

// A record has 41 bytes of fields (index 4, uv 16, vert 16, advance 4, flipped 1) padded to 44.
// Taking the difference of two writes of one font cancels out its other fields.
TEST_F(FontTest, CharacterTableWritesFortyFourBytesPerRecord)
{
    Font& font = NewFont();
    font.m_CharacterRects.clear();
    dynamic_array<uint8_t> empty(kMemTempAlloc), ten(kMemTempAlloc);
    WriteObjectToVector(font, empty);
    for (uint32_t i = 0; i < 10; ++i)
        font.m_CharacterRects.push_back(Record(i, 5.0f));
    WriteObjectToVector(font, ten);
    // The count is there either way; ten records add 440 bytes to make the field 444.
    EXPECT_EQ(ten.size() - empty.size(), 440u);

    Font& copy = NewFont();
    ASSERT_TRUE(ReadObjectFromVector(copy, ten));
    ASSERT_EQ(copy.m_CharacterRects.size(), 10u);
    EXPECT_EQ(copy.m_CharacterRects[7].index, 7u);
    EXPECT_EQ(copy.m_CharacterRects[7].uv.height, -0.25f);
    EXPECT_EQ(copy.m_CharacterRects[7].vert.width, 3.0f);
}

// A font marked kDynamicFont writes a count of zero in place of its records, and when read keeps
// the records it already has. Two records of 44 bytes make the difference of 88.
TEST_F(FontTest, DynamicFontWritesAnEmptyTableAndKeepsItsOwnOnRead)
{
    Font& font = NewFont();
    font.m_CharacterRects = {Record(1, 1.0f), Record(2, 2.0f)};
    dynamic_array<uint8_t> asStatic(kMemTempAlloc), asDynamic(kMemTempAlloc);
    WriteObjectToVector(font, asStatic);
    font.m_ConvertCase = Font::kDynamicFont;
    WriteObjectToVector(font, asDynamic);
    EXPECT_EQ(asStatic.size() - asDynamic.size(), 88u) << "only the zero count remains";

    // Data of a dynamic font that does store records: m_ConvertCase patched to -2.
    const size_t convertCaseOffset = 8 + 5 * 4;   // the name "font", then five scalars
    // The name is a 4-byte length and 4 characters, so the offset is 8 + 20 = 28. Expecting the 0
    // of a static font there first helps to catch a moved layout before the patch.
    int32_t stored = 0;
    std::memcpy(&stored, &asStatic[convertCaseOffset], 4);
    ASSERT_EQ(stored, 0);
    const int32_t dynamicMark = Font::kDynamicFont;
    std::memcpy(&asStatic[convertCaseOffset], &dynamicMark, 4);
    Font& reader = NewFont();
    // The data holds records 1 and 2 behind the dynamic mark, so a lone 9 after the read shows
    // that they were not taken.
    reader.m_CharacterRects = {Record(9, 9.0f)};
    ASSERT_TRUE(ReadObjectFromVector(reader, asStatic));
    EXPECT_TRUE(reader.IsDynamic());
    ASSERT_EQ(reader.m_CharacterRects.size(), 1u);
    EXPECT_EQ(reader.m_CharacterRects[0].index, 9u);
}

// 15.99 has to come back as 15, where rounding would give 16.
TEST_F(FontTest, FontSizeIsStoredAsAFloatAndReadTruncated)
{
    Font& font = NewFont();
    font.m_FontSize = 16;
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(font, data);
    Font& copy = NewFont();
    ASSERT_TRUE(ReadObjectFromVector(copy, data));
    EXPECT_EQ(copy.m_FontSize, 16);

    OldFont old;
    old.version = 5;
    old.fontSize = 15.99f;
    Font& read = NewFont();
    ASSERT_TRUE(ReadOld(read, old));
    EXPECT_EQ(read.m_FontSize, 15);
}

// Version 1 raises the spacing from 10 to 11 first and then derives descent from the new value, 12
// - 11 = 1; the old spacing would give 2. Version 4 keeps 10, so its descent is 12 - 10 = 2.
TEST_F(FontTest, OlderVersionsConvertLineSpacingAndDescent)
{
    struct Case
    {
        int version;
        float lineSpacing, descent;
        const char* why;
    };
    const Case kCases[] = {
        {1, 11.0f, 12.0f - 11.0f, "version 1 spacing grows by one; its descent comes from ascent and spacing"},
        {4, 10.0f, 12.0f - 10.0f, "version 4 ignores a stored descent"},
        {5, 10.0f, -99.0f, "version 5 reads the descent"},
    };
    for (const Case& c : kCases)
    {
        OldFont old;
        old.version = c.version;
        Font& font = NewFont();
        ASSERT_TRUE(ReadOld(font, old)) << c.why;
        EXPECT_FLOAT_EQ(font.m_LineSpacing, c.lineSpacing) << c.why;
        EXPECT_FLOAT_EQ(font.m_Descent, c.descent) << c.why;
    }
}

// The read expands the grid into one record per cell, 16 * 16 = 256, numbered along the rows from
// the top. Cell 17 is column 1 of row 1, so its x is 1/16 and its y is 1 - 2/16 = 0.875.
TEST_F(FontTest, VersionThreeGridFontBecomesCharacterRecords)
{
    OldFont old;
    old.gridFont = true;
    old.countX = 16;
    old.countY = 16;
    // The key is a character code, and the record number is that code less m_AsciiStartOffset: 65
    // - 32 = 33. Record 34 has no entry and gets an advance of 1.
    old.perCharacterKerning = {{65, 0.5f}};
    Font& font = NewFont();
    ASSERT_TRUE(ReadOld(font, old));
    ASSERT_EQ(font.m_CharacterRects.size(), 256u);
    // The pixel size of a cell needs the texture, so until the font is awakened m_PixelScale holds
    // the negated grid size instead of the stored 0.1.
    EXPECT_EQ(font.m_PixelScale, -16.0f);
    EXPECT_EQ(font.m_CharacterRects[33].advance, 0.5f);
    EXPECT_EQ(font.m_CharacterRects[34].advance, 1.0f);
    EXPECT_FLOAT_EQ(font.m_CharacterRects[17].uv.x, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(font.m_CharacterRects[17].uv.y, 1.0f - 1.0f / 16.0f - 1.0f / 16.0f);

    // Awakened on a 256-pixel texture, a 16-column grid is 16 pixels a cell.
    Font& sized = NewFont();
    ASSERT_TRUE(ReadOld(sized, old));
    Texture2D& texture = NewAlphaTexture(256, 256);
    // Set before the awake call, which takes the cell size from it: 256 / 16 = 16 pixels, and a
    // scale of 1/16.
    sized.m_Texture = &texture;
    sized.AwakeAfterLoad(3);
    EXPECT_FLOAT_EQ(sized.m_PixelScale, 0.0625f);
    EXPECT_FLOAT_EQ(sized.m_CharacterRects[0].vert.width, 16.0f);
    EXPECT_FLOAT_EQ(sized.m_CharacterRects[0].vert.height, -16.0f);
}

TEST_F(FontTest, HostileGridHeadersAddNoRecords)
{
    // Each row would otherwise ask for a table of the product's size (or overflow it).
    struct Case
    {
        int32_t x, y;
        const char* why;
    };
    // 65536 * 65536 is 2^32, whose low 32 bits are 0. 0x10001 squared is 2^32 + 131073 and wraps
    // to 131073, and -4 * -4 is 16, so testing the wrapped product for a positive value would let
    // both of these through.
    const Case kCases[] = {
        {0, 16, "no columns"},
        {16, 0, "no rows"},
        {-4, -4, "negative factors with a positive product"},
        {65536, 65536, "the 32-bit product wraps to 0"},
        {0x10001, 0x10001, "the 32-bit product wraps to a small positive number"},
        {300, 300, "90,000 cells: more than any 16-bit character set"},
    };
    for (const Case& c : kCases)
    {
        OldFont old;
        old.gridFont = true;
        old.countX = c.x;
        old.countY = c.y;
        Font& font = NewFont();
        ReadOld(font, old);
        EXPECT_TRUE(font.m_CharacterRects.empty()) << c.why;
    }
}

// Damages one good stream of ten records in three ways. Each read has to fail and leave the table
// empty, without the records that came before the damage.
TEST_F(FontTest, DamagedStreamSetsTheErrorAndAddsNoRecords)
{
    Font& font = NewFont();
    for (uint32_t i = 0; i < 10; ++i)
        font.m_CharacterRects.push_back(Record(i, 1.0f));
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(font, data);
    // The name "font" takes 8 bytes, then six scalars and the material reference: the count follows.
    size_t countOffset = 8 + 6 * 4 + 12;
    // The offset is 8 + 24 + 12 = 44, the reference being a 4-byte file ID and an 8-byte path ID.
    int32_t stored = 0;
    std::memcpy(&stored, &data[countOffset], 4);
    ASSERT_EQ(stored, 10);
    struct Case
    {
        int32_t count;
        size_t keep;
        const char* why;
    };
    // The last case keeps 44 + 4 + 220 = 268 bytes: the count still says 10, but only five records
    // follow it.
    const Case kCases[] = {
        {-1, data.size(), "a negative count"},
        {0x7FFFFFFF, data.size(), "a count far beyond the bytes left"},
        {10, countOffset + 4 + 44 * 5, "the stream ends inside the table"},
    };
    for (const Case& c : kCases)
    {
        dynamic_array<uint8_t> damaged(kMemTempAlloc);
        damaged.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.keep));
        std::memcpy(&damaged[countOffset], &c.count, 4);
        Font& read = NewFont();
        LogCapture log;
        EXPECT_FALSE(ReadObjectFromVector(read, damaged)) << c.why;
        EXPECT_TRUE(read.m_CharacterRects.empty()) << c.why;
    }
}

// For a static font, size 0 and its own size of 16 mean the same and find the record quietly.
// Another size or style gives a warning and zero results.
TEST_F(FontTest, LookupsNormaliseSizeAndWarnForStaticOverrides)
{
    Font& font = NewFont();
    font.m_FontSize = 16;
    font.m_CharacterRects = {Record(uint32_t('a'), 7.0f)};
    font.AwakeAfterLoad(3);
    TextRect quad, uv;
    bool flipped = false;
    {
        LogCapture log;
        EXPECT_TRUE(font.GetCharacterInfo('a', 16, 0, 1.0f, quad, uv, flipped));
        EXPECT_EQ(font.GetCharacterAdvance('a', 0, 0, 1.0f), 7.0f);
        EXPECT_TRUE(log.ExpectNothing());
    }
    {
        // A new capture holds just the two warnings from this block: size 20 causes one and style
        // 1 the other.
        LogCapture log;
        EXPECT_FALSE(font.GetCharacterInfo('a', 20, 0, 1.0f, quad, uv, flipped));
        EXPECT_EQ(quad.width, 0.0f);
        EXPECT_EQ(font.GetCharacterAdvance('a', 16, 1, 1.0f), 0.0f);
        EXPECT_TRUE(log.ExpectRecords({{"Font size and style overrides are only supported for dynamic fonts.", kLogTypeWarning},
                                       {"Font size and style overrides are only supported for dynamic fonts.", kLogTypeWarning}}));
    }
    // A dynamic font looks a size of 600 up as 500.
    Font& dynamic = NewFont();
    dynamic.m_ConvertCase = Font::kDynamicFont;
    dynamic.m_FontSize = 16;
    // The entry is stored at the cap of 500. A request for 600 is cut to 500 and finds it, while
    // 499 is below the cap, stays as it is and finds nothing.
    dynamic.AddCharacterInfoEntry('x', TextRect{}, TextRect{0, 0, 1, -1}, false, 500, 0, 9.0f, 1.0f);
    EXPECT_EQ(dynamic.GetCharacterAdvance('x', 600, 0, 1.0f), 9.0f);
    EXPECT_EQ(dynamic.GetCharacterAdvance('x', 499, 0, 1.0f), 0.0f);
    EXPECT_TRUE(dynamic.HasCharacter(32));
    EXPECT_FALSE(dynamic.HasCharacter(31));
}

// Case conversion comes before the offset: mode 1 turns 'a' (97) into 'A' (65), and 65 - 32 = 33.
// Mode 2 turns 'A' into 'a', and 97 - 32 = 65. The low byte of 0x0161 is 0x61, again 'a'.
TEST_F(FontTest, CaseConversionAndOffsetGiveTheIndex)
{
    Font& font = NewFont();
    font.m_ConvertCase = 1;
    font.m_AsciiStartOffset = 32;
    EXPECT_EQ(font.GetCharacterIndex('a'), 33u);
    EXPECT_EQ(font.GetCharacterIndex(0x0161), 33u) << "the low byte decides";
    font.m_ConvertCase = 2;
    EXPECT_EQ(font.GetCharacterIndex('A'), 65u);
    // Records stored with index -1 take their place; size 0 takes the font's size.
    font.m_FontSize = 12;
    font.m_CharacterRects = {CharacterInfo(), CharacterInfo()};
    font.RebuildCharacterIndex();
    EXPECT_EQ(font.m_CharacterRects[1].index, 1u);
    EXPECT_EQ(font.m_CharacterRects[1].size, 12);
}

// Awakening reports the empty name list first and then fills it, with Arial at the end.
TEST_F(FontTest, DynamicFontWithoutNamesIsRepairedWithArial)
{
    Font& font = NewFont();
    font.m_ConvertCase = Font::kDynamicFont;
    font.m_FontSize = 16;
    LogCapture log;
    font.AwakeAfterLoad(3);
    ASSERT_FALSE(log.Messages().empty());
    EXPECT_EQ(log.Messages()[0], "Font does not contain font names!");
    ASSERT_FALSE(font.m_FontNames.empty());
    EXPECT_EQ(font.m_FontNames.back(), "Arial");
}

// Compares the generated tree node by node with a fixed table, so a changed name, type, size, flag
// or version shows up as a change of the stored format.
TEST_F(FontTest, TypeTreeMatchesTheStoredLayout)
{
    struct Row
    {
        int depth;
        const char* name;
        const char* type;
        // -1 stands on nodes whose size varies, such as strings and vectors. Fixed sizes leave out
        // padding: CharacterInfo is 41 here, though each record takes 44 bytes in the data.
        int size;
        uint32_t flags;
        int version;
    };
    // Depth first, as files of this version store it.
    const Row kRows[] = {
        {0, "Base", "Font", -1, 0x8000, 5},
        {1, "m_Name", "string", -1, 0x8001, 1},
        {2, "Array", "Array", -1, 0x4001, 1},
        {3, "size", "int", 4, 0x1, 1},
        {3, "data", "char", 1, 0x1, 1},
        {1, "m_AsciiStartOffset", "int", 4, 0, 1},
        {1, "m_Tracking", "float", 4, 0, 1},
        {1, "m_LineSpacing", "float", 4, 0, 1},
        {1, "m_CharacterSpacing", "int", 4, 0, 1},
        {1, "m_CharacterPadding", "int", 4, 0, 1},
        {1, "m_ConvertCase", "int", 4, 0, 1},
        {1, "m_DefaultMaterial", "PPtr<Material>", 12, 0, 1},
        {2, "m_FileID", "int", 4, 0x1, 1},
        {2, "m_PathID", "SInt64", 8, 0x1, 1},
        {1, "m_CharacterRects", "vector", -1, 0x8000, 1},
        {2, "Array", "Array", -1, 0x8000, 1},
        {3, "size", "int", 4, 0, 1},
        {3, "data", "CharacterInfo", 41, 0x8000, 2},
        {4, "index", "unsigned int", 4, 0, 1},
        {4, "uv", "Rectf", 16, 0, 2},
        {5, "x", "float", 4, 0, 1},
        {5, "y", "float", 4, 0, 1},
        {5, "width", "float", 4, 0, 1},
        {5, "height", "float", 4, 0, 1},
        {4, "vert", "Rectf", 16, 0, 2},
        {5, "x", "float", 4, 0, 1},
        {5, "y", "float", 4, 0, 1},
        {5, "width", "float", 4, 0, 1},
        {5, "height", "float", 4, 0, 1},
        {4, "advance", "float", 4, 0, 1},
        {4, "flipped", "bool", 1, 0x4000, 1},
        {1, "m_Texture", "PPtr<Texture>", 12, 0x1, 1},
        {2, "m_FileID", "int", 4, 0x1, 1},
        {2, "m_PathID", "SInt64", 8, 0x1, 1},
        {1, "m_KerningValues", "map", -1, 0x1, 1},
        {2, "Array", "Array", -1, 0x1, 1},
        {3, "size", "int", 4, 0x1, 1},
        {3, "data", "pair", 8, 0x1, 1},
        {4, "first", "pair", 4, 0x1, 1},
        {5, "first", "UInt16", 2, 0x1, 1},
        {5, "second", "UInt16", 2, 0x1, 1},
        {4, "second", "float", 4, 0x1, 1},
        {1, "m_PixelScale", "float", 4, 0x4001, 1},
        {1, "m_FontData", "vector", -1, 0x4001, 1},
        {2, "Array", "Array", -1, 0x1, 1},
        {3, "size", "int", 4, 0x1, 1},
        {3, "data", "char", 1, 0x1, 1},
        {1, "m_FontSize", "float", 4, 0x1, 1},
        {1, "m_Ascent", "float", 4, 0x1, 1},
        {1, "m_Descent", "float", 4, 0x1, 1},
        {1, "m_DefaultStyle", "unsigned int", 4, 0x1, 1},
        {1, "m_FontNames", "vector", -1, 0x8001, 1},
        {2, "Array", "Array", -1, 0x8001, 1},
        {3, "size", "int", 4, 0x1, 1},
        {3, "data", "string", -1, 0x8001, 1},
        {4, "Array", "Array", -1, 0x4001, 1},
        {5, "size", "int", 4, 0x1, 1},
        {5, "data", "char", 1, 0x1, 1},
        {1, "m_FallbackFonts", "vector", -1, 0x4001, 1},
        {2, "Array", "Array", -1, 0x1, 1},
        {3, "size", "int", 4, 0x1, 1},
        {3, "data", "PPtr<Font>", 12, 0x1, 1},
        {4, "m_FileID", "int", 4, 0x1, 1},
        {4, "m_PathID", "SInt64", 8, 0x1, 1},
        {1, "m_FontRenderingMode", "int", 4, 0, 1},
    };
    Font& font = NewFont();
    TypeTree tree;
    GenerateTypeTree(font, tree);
    // Has to stop the test on a mismatch: the loop uses the tree's index for kRows and would run
    // past the table if the tree had more nodes.
    ASSERT_EQ(tree.GetNodeCount(), sizeof(kRows) / sizeof(kRows[0]));
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const Row& row = kRows[i];
        const TypeTreeNode& node = tree.GetNode(i);
        EXPECT_EQ(node.depth, row.depth) << "row " << i << " " << row.name;
        EXPECT_STREQ(tree.GetFieldName(i), row.name) << "row " << i;
        EXPECT_STREQ(tree.GetTypeName(i), row.type) << "row " << i << " " << row.name;
        EXPECT_EQ(node.byteSize, row.size) << "row " << i << " " << row.name;
        EXPECT_EQ(node.metaFlags, row.flags) << "row " << i << " " << row.name;
        EXPECT_EQ(node.version, row.version) << "row " << i << " " << row.name;
    }
}
