/*
 * Builds serialized files in memory, parses them and checks the contents, the return code and
 * often the logged message. Files in the current format come from a SerializedFileWriter, mostly
 * the one SampleWriter fills; older layouts are put together field by field with
 * LegacyFileBuilder. Many refusal tests start from a file that parses, damage one value and parse
 * again, so that a failure points at a single rule. The parsed type table is keyed by position in
 * the current format, but by class ID in the older layouts, which is why some tests look up
 * types[0] and others types[1] or -3.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "Runtime/Serialize/SerializedFile/SerializedFileFormat.h"
#include "Runtime/Serialize/SerializedFile/Tests/SerializedFileTestUtil.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Returns 0 for success; the tests below expect -1 for a refused file and 1 for format version 18.
// UINT64_MAX sets no limit of its own, so the file may reach to the end of the vector. The path is
// not opened here: it is the name that the error messages quote.
int32_t Parse(const std::vector<uint8_t>& bytes, SerializedFileContents& out, uint32_t options = 0, const char* path = "test.file")
{
    MemorySerializedFileSource source(bytes.data(), bytes.size());
    return ParseSerializedFile(source, 0, UINT64_MAX, path, options, out);
}

// The string offsets in the nodes belong to this tree's own strings or to the common block, so a
// node cannot move to another tree without interning its names again. Braced initialisers are
// evaluated left to right, which keeps the offsets the same on every call.
SerializedTypeTree SmallTree()
{
    SerializedTypeTree tree;
    SerializedTypeTreeNode root{1, 0, 0, tree.Intern("TestClass"), tree.Intern("Base"), -1, 0, 0x8000};
    SerializedTypeTreeNode value{1, 1, 0, tree.Intern("int"), tree.Intern("m_Value"), 4, 1, 0};
    SerializedTypeTreeNode name{1, 1, 0, tree.Intern("string"), tree.Intern("m_Name"), -1, 2, 0x4000};
    tree.nodes = {root, value, name};
    return tree;
}

// t0 and t1 are positions 0 and 1 in the type table, so object 7 has class 5 and the other two
// have class 129. The identifiers go in unsorted, and the last one needs more than 32 bits and has
// no data. Several tests rely on these exact values, among them the entry offsets patched in
// ObjectsMustLieInsideTheFile.
SerializedFileWriter SampleWriter(bool bigEndian, bool trees)
{
    SerializedFileWriter w;
    w.bigEndian = bigEndian;
    w.typeTrees = trees;
    const int32_t t0 = w.AddType(129, SmallTree());
    const int32_t t1 = w.AddType(5, SmallTree());
    w.objects.push_back({7, t1, {1, 2, 3, 4, 5}});
    w.objects.push_back({1, t0, {9, 9, 9}});
    w.objects.push_back({0x100000000ll, t0, {}});
    w.scriptTypes.push_back({1, 11});
    w.externals.push_back({"sharedassets0.assets", 0, {1, 2, 3, 4}});
    return w;
}
} // namespace

// A class has one type, its first tree; script behaviours (114) get one each, so none is found for them.
TEST(SerializedFileFormat, AClassKeepsItsFirstTypeAndScriptBehavioursEachGetTheirOwn)
{
    SerializedFileWriter w;
    EXPECT_EQ(w.FindType(129), -1);
    EXPECT_EQ(w.FindType(114), -1);
    SerializedTypeTree other;
    other.nodes = {SerializedTypeTreeNode{1, 0, 0, other.Intern("Other"), other.Intern("Base"), -1, 0, 0}};
    EXPECT_EQ(w.AddType(129, SmallTree()), 0);
    EXPECT_EQ(w.FindType(129), 0);
    EXPECT_EQ(w.FindType(5), -1);
    // The second tree is dropped without an error: the call returns the existing position 0, and
    // the three nodes of SmallTree stay.
    EXPECT_EQ(w.AddType(129, other), 0);
    ASSERT_EQ(w.types.size(), 1u);
    EXPECT_EQ(w.types[0].tree.nodes.size(), 3u);
    EXPECT_EQ(w.AddType(114, other), 1);
    EXPECT_EQ(w.AddType(114, SmallTree()), 2);
    // Positions 1 and 2 both hold class 114 by now and the lookup still answers -1, so a caller
    // has to keep the position that AddType returned.
    EXPECT_EQ(w.FindType(114), -1);
    EXPECT_EQ(w.AddType(5, other), 3);
    EXPECT_EQ(w.FindType(5), 3);
    EXPECT_EQ(w.FindType(129), 0);
}

TEST(SerializedFileFormat, WrittenFileReadsBackInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(SampleWriter(bigEndian, true).Write(bytes));
        SerializedFileContents c;
        LogCapture log;
        ASSERT_EQ(Parse(bytes, c), kSerializedFileLoadSuccess);
        EXPECT_TRUE(log.ExpectNothing());
        EXPECT_EQ(c.formatVersion, 17u);
        EXPECT_EQ(c.byteOrder, bigEndian ? 1 : 0);
        EXPECT_EQ(c.fileSize, bytes.size());
        EXPECT_EQ(c.engineVersion, "5.4.2f2");
        EXPECT_EQ(c.targetPlatform, 9);
        EXPECT_TRUE(c.hasTypeTrees);
        ASSERT_EQ(c.types.size(), 2u);
        EXPECT_EQ(c.types[0].classID, 129);
        EXPECT_EQ(c.types[1].classID, 5);
        ASSERT_EQ(c.types[0].tree.nodes.size(), 3u);
        EXPECT_STREQ(c.types[0].tree.GetTypeName(0), "TestClass");
        EXPECT_STREQ(c.types[0].tree.GetFieldName(1), "m_Value");
        EXPECT_EQ(c.types[0].tree.nodes[2].metaFlags, 0x4000u);
        EXPECT_EQ(c.types[0].tree.nodes[1].byteSize, 4);

        // The writer was given 7, 1, 0x100000000. The table comes back in ascending order, so
        // object 7 is now at index 1.
        ASSERT_EQ(c.objects.size(), 3u);
        EXPECT_EQ(c.objects[0].localIdentifier, 1);
        EXPECT_EQ(c.objects[0].classID, 129);
        EXPECT_EQ(c.objects[1].localIdentifier, 7);
        EXPECT_EQ(c.objects[1].classID, 5);
        EXPECT_EQ(c.objects[1].byteSize, 5u);
        EXPECT_EQ(c.objects[2].localIdentifier, 0x100000000ll);
        // byteStart counts from the start of the file, not from the data offset, so it can index
        // bytes directly. Object data is stored as it was given: the five bytes keep their order
        // in the big-endian file too.
        EXPECT_EQ(c.objects[1].byteStart % 8, 0u);
        EXPECT_EQ(std::memcmp(bytes.data() + c.objects[1].byteStart, "\1\2\3\4\5", 5), 0);
        ASSERT_EQ(c.scriptTypes.size(), 1u);
        EXPECT_EQ(c.scriptTypes[0].fileIndex, 1);
        EXPECT_EQ(c.scriptTypes[0].localIdentifier, 11);
        ASSERT_EQ(c.externals.size(), 1u);
        EXPECT_EQ(c.externals[0].path, "sharedassets0.assets");
        EXPECT_EQ(c.externals[0].guid[2], 3u);
    }
}

TEST(SerializedFileFormat, CommonNamesAreReferencedByTheirBlockOffset)
{
    SerializedTypeTree tree;
    // The top bit marks an offset into the common block and the other bits are the offset itself,
    // here 0x37 = 55. Files store these numbers, so moving a name within the block would change
    // the meaning of existing trees.
    EXPECT_EQ(tree.Intern("Base"), 0x80000037u);
    EXPECT_EQ(tree.Intern("m_GameObject"), 0x80000176u);
    // This name ends the block: offset 0x3F7 is 1015, and 26 letters with their terminator make
    // 27, which gives the 1042 checked below.
    EXPECT_EQ(tree.Intern("m_ScriptingClassIdentifier"), 0x800003F7u);
    // Names outside the block go into the tree's own buffer with a terminator. "Behaviour" takes
    // bytes 0 to 9, "m_FileID" starts at 10 and takes 9, and the repeated name returns 0 again
    // without growing the buffer, which stays at 19.
    EXPECT_EQ(tree.Intern("Behaviour"), 0u);
    EXPECT_EQ(tree.Intern("m_FileID"), 10u);
    EXPECT_EQ(tree.Intern("Behaviour"), 0u);
    EXPECT_EQ(tree.strings.size(), 19u);
    EXPECT_EQ(SerializedCommonStringsSize(), 1042u);
}

// The header is 20 bytes and its numbers are big-endian even when the rest is little-endian:
// metadata size at 0, file size at 4, format version at 8, data offset at 12, then the byte-order
// byte at 16. Each case changes a fresh copy of the good file.
TEST(SerializedFileFormat, HeaderChecksRefuseDamagedFiles)
{
    std::vector<uint8_t> good;
    ASSERT_TRUE(SampleWriter(false, true).Write(good));
    struct Case
    {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
        int32_t expected;
    };
    // Version 18 is told apart from damage by its own code, 1. In the case with metadata size 40,
    // the metadata runs from byte 20 to byte 60 and stops right where the first type's tree would
    // begin. In the last case the header is intact, but the file size it states is one byte more
    // than there is.
    const Case cases[] = {
        {"shorter than a header", [](std::vector<uint8_t>& b) { b.resize(19); }, -1},
        {"metadata size all ones", [](std::vector<uint8_t>& b) { PutBE32(b, 0, 0xFFFFFFFFu); }, -1},
        {"format version 1", [](std::vector<uint8_t>& b) { PutBE32(b, 8, 1); }, -1},
        {"format version 18", [](std::vector<uint8_t>& b) { PutBE32(b, 8, 18); }, 1},
        {"byte order 2", [](std::vector<uint8_t>& b) { b[16] = 2; }, -1},
        {"file size beyond the file", [](std::vector<uint8_t>& b) { PutBE32(b, 4, uint32_t(b.size() + 1)); }, -1},
        {"file size below the data offset", [](std::vector<uint8_t>& b) { PutBE32(b, 4, GetBE32(b, 12) - 1); }, -1},
        {"file size zero", [](std::vector<uint8_t>& b) { PutBE32(b, 4, 0); }, -1},
        {"metadata beyond the file", [](std::vector<uint8_t>& b) { PutBE32(b, 0, uint32_t(b.size())); }, -1},
        {"metadata cut short", [](std::vector<uint8_t>& b) { PutBE32(b, 0, 40); }, -1},
        {"truncated file", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        SerializedFileContents out;
        LogCapture log;
        EXPECT_EQ(Parse(bytes, out), c.expected);
    }
}

TEST(SerializedFileFormat, ObjectsMustLieInsideTheFile)
{
    SerializedFileWriter w = SampleWriter(false, false);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Write(bytes));
        SerializedFileContents c;
    ASSERT_EQ(Parse(bytes, c), 0);
    // An entry holds the 64-bit identifier at 0, the byte size at 12 and the type key at 16. The
    // file is little-endian, hence PutLE32 here, unlike the header fields. The entry is that of
    // object 7, with 5 bytes of data and type key 1.
    const size_t entry = FindObjectEntry(bytes, c.objects[1].localIdentifier);
    // With any start of 16 or more, a 32-bit sum would wrap round to a small number and seem to
    // end inside the file.
    PutLE32(bytes, entry + 12, 0xFFFFFFF0u);   // byte size: start + size overflows 32 bits
    LogCapture log;
    EXPECT_EQ(Parse(bytes, c), -1);
    // No overflow this time: the size equals the whole file, but the object starts after the
    // header, so its end lies beyond the last byte.
    PutLE32(bytes, entry + 12, uint32_t(bytes.size()));
    EXPECT_EQ(Parse(bytes, c), -1);
    // The true size goes back first, so that the next refusal can come from the type key alone.
    PutLE32(bytes, entry + 12, 5);
    PutLE32(bytes, entry + 16, 9);   // type key past the type table
    EXPECT_EQ(Parse(bytes, c), -1);
    // Both fields are now restored, and the parse proves it before the identifier is changed.
    PutLE32(bytes, entry + 16, 1);
    ASSERT_EQ(Parse(bytes, c), 0);
    // The table is searched by halves: identifiers out of order refuse the file.
    PutLE32(bytes, entry, 0);
    // The low half of identifier 7 is now zero and its high half was zero already, so the table
    // reads 1, 0, 0x100000000.
    EXPECT_EQ(Parse(bytes, c), -1);
}

// The version must match to the last character, so a trailing space is refused. Type trees lift
// the check, and so does the built-in resources option. A line break in the text also matters:
// what follows the first one must be exactly "2". "anything\n2" passes whatever stands before the
// break, "5.4.2f2\n2x" fails in spite of its matching start, and "a\nb\n2" fails because "b\n2"
// follows its first break.
TEST(SerializedFileFormat, EngineVersionIsCheckedOnlyWithoutTypeTrees)
{
    struct Case
    {
        const char* version;
        bool trees;
        uint32_t options;
        bool accepted;
    };
    const Case cases[] = {
        {"5.4.2f2", false, 0, true},
        {"5.4.2g2", false, 0, false},
        {"5.4.2f2 ", false, 0, false},
        {"5.4.2g2", true, 0, true},
        {"5.4.2g2", false, kSerializedFileOptionBuiltinResources, true},
        {"anything\n2", false, 0, true},
        {"5.4.2f2\n2x", false, 0, false},
        {"a\nb\n2", false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SerializedFileWriter w = SampleWriter(false, c.trees);
        w.engineVersion = c.version;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(w.Write(bytes));
        SerializedFileContents out;
        LogCapture log;
        // The path is passed explicitly because the expected message below quotes "level0".
        EXPECT_EQ(Parse(bytes, out, c.options, "level0") == 0, c.accepted);
        if (c.accepted)
            EXPECT_TRUE(log.ExpectNothing());
        else
        {
            // The file's own text: its line breaks are shown escaped, so the message stays one line.
            std::string shown;
            for (const char* v = c.version; *v; ++v)
                shown += *v == '\n' ? std::string("\\n") : std::string(1, *v);
            EXPECT_TRUE(log.ExpectMessages({"Invalid serialized file version. File: \"level0\". Expected version: 5.4.2f2. Actual version: " + shown + "."}));
        }
    }
}

// The same settings with SampleWriter's content are refused for a wrong version. Here the writer
// has no types, objects, script types or externals, and "1.0" is let through.
TEST(SerializedFileFormat, AnEmptyFileNeedsNoMatchingVersion)
{
    SerializedFileWriter w;
    w.typeTrees = false;
    w.engineVersion = "1.0";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Write(bytes));
    SerializedFileContents out;
    EXPECT_EQ(Parse(bytes, out), 0);
}

TEST(SerializedFileFormat, RefusesOtherTargetPlatformsAndLargeClassIDs)
{
    {
        SerializedFileWriter w = SampleWriter(true, true);
        // The sample has type trees here, so the platform check holds for files whose engine
        // version would not be compared.
        w.targetPlatform = 13;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(w.Write(bytes));
        SerializedFileContents out;
        LogCapture log;
        EXPECT_EQ(Parse(bytes, out), -1);
        EXPECT_TRUE(log.ExpectMessages({"The file can not be loaded because it was created for another build target that is not compatible with this platform.\\n"
                                        "Please make sure to build AssetBundles using the build target platform that it is used by.\\n"
                                        "File's Build target is: 13\\n"}));
    }
    {
        SerializedFileWriter w = SampleWriter(false, false);
        // 65536 is the first class ID that does not fit in 16 bits, and 65535, tried below, is the
        // last one that loads. The class is changed directly in the type table; object 7 refers to
        // the type by position and needs no change.
        w.types[1].classID = 65536;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(w.Write(bytes));
        SerializedFileContents out;
        LogCapture log;
        EXPECT_EQ(Parse(bytes, out, 0, "globalgamemanagers"), -1);
        EXPECT_TRUE(log.ExpectMessages({"Invalid serialized file version. File: \"globalgamemanagers\" uses new 32-bit ClassIDs and cannot be loaded with this version anymore."}));
        w.types[1].classID = 65535;
        ASSERT_TRUE(w.Write(bytes));
        EXPECT_EQ(Parse(bytes, out), 0);
    }
}

// Write succeeds on all of these trees, so it is the parser that refuses them. The sample's own
// names fill far fewer than 500 bytes, and the common block is 1042 bytes long, so offset 2000
// lies past it.
TEST(SerializedFileFormat, RefusesBlobTreesOutsideTheMetadataOrMisshapen)
{
    SerializedFileWriter w = SampleWriter(false, true);
    struct Case
    {
        const char* what;
        void (*damage)(SerializedTypeTree&);
    };
    const Case cases[] = {
        {"root deeper than 0", [](SerializedTypeTree& t) { t.nodes[0].depth = 1; }},
        {"child skips a level", [](SerializedTypeTree& t) { t.nodes[1].depth = 2; }},
        {"name past the string buffer", [](SerializedTypeTree& t) { t.nodes[1].nameStrOffset = 500; }},
        {"common name past the block", [](SerializedTypeTree& t) { t.nodes[1].typeStrOffset = 0x80000000u | 2000; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The copy keeps w whole, both for the next case and for the node count test at the end.
        SerializedFileWriter damaged = w;
        c.damage(damaged.types[0].tree);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(damaged.Write(bytes));
        SerializedFileContents out;
        LogCapture log;
        EXPECT_EQ(Parse(bytes, out), -1);
        EXPECT_TRUE(log.ExpectMessages({"Fatal error while reading file. Header is invalid!"}));
    }
    // A tree of no nodes (and no names) is no tree.
    {
        SerializedFileWriter empty;
        empty.objects.push_back({1, empty.AddType(49, {}), {0, 0, 0, 0}});
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(empty.Write(bytes));
        SerializedFileContents out;
        ASSERT_EQ(Parse(bytes, out), 0);
        // The file as a whole is still marked as having type trees; it is the single type that
        // reports having none.
        EXPECT_TRUE(out.hasTypeTrees);
        EXPECT_FALSE(out.types[0].hasTree);
    }
    // A node count whose nodes would run past the metadata.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Write(bytes));
    // The terms are the header (20), the version text with its terminator (8), the target platform
    // (4), the type tree flag (1), the type count (4) and the first type's own fields (7 + 16), so
    // the tree starts at byte 60. The length of the version text is part of this sum. The next
    // line checks the result by finding the 3 nodes of SmallTree there.
    const size_t firstTree = 20 + 8 + 4 + 1 + 4 + 7 + 16;
    ASSERT_EQ(GetLE32(bytes, firstTree), 3u);
    PutLE32(bytes, firstTree, 0x10000000u);
    SerializedFileContents out;
    EXPECT_EQ(Parse(bytes, out), -1);
}

// The base offset is where the inner header begins, and the surrounding bytes are filled with 0xAB
// so that a read from the wrong place does not find a header. A limit one byte below the inner
// size refuses the file although the source holds all its bytes, and so does a base offset past
// the end of the source.
TEST(SerializedFileFormat, BaseOffsetPlacesTheFileInsideALargerOne)
{
    std::vector<uint8_t> inner;
    ASSERT_TRUE(SampleWriter(false, true).Write(inner));
    std::vector<uint8_t> outer(100 + inner.size(), 0xAB);
    std::copy(inner.begin(), inner.end(), outer.begin() + 100);
    MemorySerializedFileSource source(outer.data(), outer.size());
    SerializedFileContents c;
    ASSERT_EQ(ParseSerializedFile(source, 100, UINT64_MAX, "x", 0, c), 0);
    EXPECT_EQ(c.objects.size(), 3u);
    EXPECT_EQ(ParseSerializedFile(source, 100, inner.size() - 1, "x", 0, c), -1);
    EXPECT_EQ(ParseSerializedFile(source, outer.size() + 5, UINT64_MAX, "x", 0, c), -1);
}

TEST(SerializedFileFormat, ReadsOlderLayouts)
{
    // Version 14: int64 identifiers aligned to 4 from the metadata start, not to 8.
    {
        // The fields before the object entry take 8 + 4 + 1 + 4 + 4 + 16 + 4 = 41 bytes, so Align4
        // moves the identifier to 44. That is not a multiple of 8: a parser aligning to 8 would
        // look at 48 and misread the entry.
        LegacyFileBuilder b(14);
        b.Text("5.4.2f2").I32(9).U8(0).I32(1).I32(4).Hash();
        b.I32(1);   // no skipped word from version 14 on
        b.Align4().I64(5).U32(0).U32(4).I32(4).I16(4).I16(-1);
        // These are zero script types, zero externals and the closing text that the layouts from
        // version 8 on end with here.
        b.I32(0).I32(0).Text("");
        b.data = {1, 2, 3, 4};
        SerializedFileContents c;
        ASSERT_EQ(Parse(b.Build(), c), 0);
        ASSERT_EQ(c.objects.size(), 1u);
        EXPECT_EQ(c.objects[0].localIdentifier, 5);
        EXPECT_EQ(c.objects[0].classID, 4);
        EXPECT_EQ(c.objects[0].byteSize, 4u);
    }
    // Version 13 without trees: per type only the class ID and hash, plus the script ID for negative IDs.
    {
        LegacyFileBuilder b(13);
        b.Text("5.4.2f2").I32(9).U8(0).I32(3);
        // The three types are 1, -3 and 4. The negative one has two hashes, the script ID and then
        // the type's own hash. Reading just one would shift everything after it.
        b.I32(1).Hash().I32(-3).Hash().Hash().I32(4).Hash();
        // The word that version 14 no longer has: it is skipped, but leaving it out would shift
        // the object table by four bytes.
        b.U32(0);
        // Identifiers take 32 bits here and need no alignment. The entry names its type by the key
        // -3 and carries class 114 beside it; the final 16-bit value is the script type index,
        // which is 0 here.
        b.I32(1).I32(2).U32(0).U32(2).I32(-3).I16(114).I16(0);
        // One script type, with file index 0 and identifier 77, also stored in 32 bits.
        b.I32(1).I32(0).I32(77);
        b.I32(0).Text("");
        b.data = {0, 0};
        SerializedFileContents c;
        ASSERT_EQ(Parse(b.Build(), c), 0);
        EXPECT_EQ(c.types.size(), 3u);
        EXPECT_EQ(c.types.count(-3), 1u);
        EXPECT_FALSE(c.hasTypeTrees);
        ASSERT_EQ(c.scriptTypes.size(), 1u);
        EXPECT_EQ(c.scriptTypes[0].localIdentifier, 77);
        EXPECT_EQ(c.objects[0].scriptTypeIndex, 0);
    }
    // Version 8: the byte-order byte before the metadata at the end; positions ignore the data offset.
    {
        LegacyFileBuilder b(8);
        b.Text("anything").I32(9).I32(0);
        b.U32(0);
        b.I32(1).I32(3).U32(20).U32(4).I32(49).I16(49).I16(0);
        b.I32(0).Text("");
        b.data = {'t', 'e', 'x', 't'};
        // If the header's data offset were added, the object would start at 0x1234 + 20. The
        // checks below expect byteStart 20 and a reported data offset of 0.
        b.dataOffsetField = 0x1234;
        SerializedFileContents c;
        LogCapture log;
        std::vector<uint8_t> bytes = b.Build();
        ASSERT_EQ(Parse(bytes, c), -1);   // no type trees and another engine version
        // The metadata is rebuilt with a matching version; the object data and the data offset
        // field keep their values from the first round.
        b.md.clear();
        b.Text("5.4.2f2").I32(9).I32(0).U32(0);
        b.I32(1).I32(3).U32(20).U32(4).I32(49).I16(49).I16(0);
        b.I32(0).Text("");
        bytes = b.Build();
        ASSERT_EQ(Parse(bytes, c), 0);
        EXPECT_EQ(c.dataOffset, 0u);
        EXPECT_EQ(c.objects[0].byteStart, 20u);
        // The entry's last 16-bit value is 0, as in the version 13 file above, but in this layout
        // it is not taken as a script type index.
        EXPECT_EQ(c.objects[0].scriptTypeIndex, -1);
        EXPECT_EQ(std::memcmp(bytes.data() + 20, "text", 4), 0);
    }
}

TEST(SerializedFileFormat, TextsAlsoEndAtTheEndOfTheMetadata)
{
    // Version 9, no objects, one external; the metadata stops somewhere in its last texts.
    auto build = [](bool pathTerminated, bool finalText) {
        LegacyFileBuilder b(9);
        b.Text("5.4.2f2").I32(9).I32(0).U32(0).I32(0);
        b.I32(1).Text("").Hash().I32(0);
        if (pathTerminated)
            b.Text("sharedassets0.assets");
        else
            for (char ch : std::string("sharedassets0.assets"))
                b.U8(uint8_t(ch));
        if (finalText)
            b.Text("");
        return b.Build();
    };
    const struct
    {
        const char* what;
        bool pathTerminated, finalText;
    } cases[] = {{"whole", true, true}, {"last text missing", true, false}, {"path cut off", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SerializedFileContents contents;
        ASSERT_EQ(Parse(build(c.pathTerminated, c.finalText), contents), 0);
        ASSERT_EQ(contents.externals.size(), 1u);
        EXPECT_EQ(contents.externals[0].path, "sharedassets0.assets");
    }
    // A number cut off is still refused, and so is a count of texts the metadata
    // cannot hold (version 4: an external is its path alone).
    LegacyFileBuilder b(9);
    // The external breaks off 4 bytes into its 16-byte GUID.
    b.Text("5.4.2f2").I32(9).I32(0).U32(0).I32(0).I32(1).Text("").U32(0);
    SerializedFileContents contents;
    EXPECT_EQ(Parse(b.Build(), contents), -1);
    LegacyFileBuilder many(4);
    // The metadata claims 2147483647 externals with two bytes left. As a text may also end where
    // the metadata ends, reaching the end does not refuse the file by itself, so the count has to
    // be held against the bytes that remain.
    many.I32(0).I32(0).I32(0x7fffffff).Text("a");
    EXPECT_EQ(Parse(many.Build(), contents), -1);
}

TEST(SerializedFileFormat, NestedTreesAreInternedAndLimited)
{
    // Version 9 with one nested tree: "SInt32" becomes "int", versions keep 16 bits.
    auto build = [](int extraDepth, uint32_t childCount, int32_t typeVersion) {
        LegacyFileBuilder b(9);
        b.Text("5.4.2f2").I32(9).I32(1).I32(1);
        b.NestedNode("Thing", "Base", -1, typeVersion, extraDepth > 0 || childCount ? 1 : 0);
        std::function<void(int)> nest = [&](int depth) {
            if (depth == 0)
                return;
            b.NestedNode("SInt32", "m_Value", 4, 1, depth > 1 ? 1 : 0);
            nest(depth - 1);
        };
        if (childCount > 1)
        {
            // A node ends with its 32-bit child count, so cutting four bytes off and writing
            // childCount replaces the 1 that NestedNode wrote.
            b.md.resize(b.md.size() - 4);
            b.U32(childCount);
            for (uint32_t i = 0; i < std::min<uint32_t>(childCount, 2); ++i)
                b.NestedNode("SInt32", "m_Value", 4, 1, 0);
        }
        else
            nest(extraDepth);
        b.U32(0);
        b.I32(0).I32(0).Text("");
        return b.Build();
    };
    SerializedFileContents c;
    ASSERT_EQ(Parse(build(2, 0, 0x18001), c), 0);
    // The index is the class ID 1, not a position. The reference points into c, so it must not be
    // used after the next parse into c.
    const SerializedTypeTree& tree = c.types[1].tree;
    ASSERT_EQ(tree.nodes.size(), 3u);
    EXPECT_STREQ(tree.GetTypeName(0), "Thing");
    EXPECT_STREQ(tree.GetTypeName(1), "int");
    EXPECT_EQ(tree.nodes[1].typeStrOffset, 0x800000DEu);
    EXPECT_EQ(tree.nodes[2].depth, 2);
    // 0x18001 keeps its low 16 bits, 0x8001, which reads as -32767 in a signed field.
    EXPECT_EQ(tree.nodes[0].version, int16_t(0x8001));

    // The deepest node here is at depth 49, which is the last depth accepted; the loop below adds
    // one more level and is refused.
    ASSERT_EQ(Parse(build(49, 0, 1), c), 0);
    for (auto [depth, children] : {std::pair<int, uint32_t>{50, 0}, {0, 5001}})
    {
        LogCapture log;
        EXPECT_EQ(Parse(build(depth, children, 1), c), -1);
        EXPECT_TRUE(log.ExpectMessages({"Fatal error while reading file. Header is invalid!"}));
    }
}

TEST(SerializedFileFormat, OldScriptReferencesAreTakenFromTheObjectData)
{
    // Version 10 (blob trees): a behaviour whose m_Script follows a 12-byte reference and an aligned byte.
    SerializedTypeTree tree;
    // The parser has to add up the sizes in front of m_Script: m_GameObject covers bytes 0 to 11
    // and m_Enabled is byte 12. Its flag 0x4000 aligns what follows to 16, so the reference takes
    // bytes 16 to 23 and an object needs 24 bytes.
    tree.nodes.push_back({1, 0, 0, tree.Intern("MonoBehaviour"), tree.Intern("Base"), -1, 0, 0});
    tree.nodes.push_back({1, 1, 0, tree.Intern("PPtr<GameObject>"), tree.Intern("m_GameObject"), 12, 1, 0});
    tree.nodes.push_back({1, 2, 0, tree.Intern("int"), tree.Intern("m_FileID"), 4, 2, 0});
    tree.nodes.push_back({1, 2, 0, tree.Intern("int"), tree.Intern("m_PathID"), 8, 3, 0});
    tree.nodes.push_back({1, 1, 0, tree.Intern("UInt8"), tree.Intern("m_Enabled"), 1, 4, 0x4000});
    tree.nodes.push_back({1, 1, 0, tree.Intern("PPtr<MonoScript>"), tree.Intern("m_Script"), 8, 5, 0});
    auto build = [&](const SerializedTypeTree& t, uint32_t objectSize) {
        LegacyFileBuilder b(10);
        b.Text("5.4.2f2").I32(9).I32(1).I32(114).BlobTree(t);
        b.U32(0);
        b.I32(2);
        b.I32(1).U32(0).U32(objectSize).I32(114).I16(114).I16(0);
        b.I32(2).U32(24).U32(objectSize).I32(114).I16(114).I16(0);
        b.I32(1).Text("").Hash().I32(0).Text("library/orvan default resources");
        b.Text("");
        b.data.assign(48, 0);
        // Both objects hold the same reference, at bytes 0 and 24 of the data. It yields a single
        // script type, so equal references are stored once.
        for (size_t base : {size_t(0), size_t(24)})
        {
            b.data[base + 16] = 1;           // m_FileID 1
            b.data[base + 20] = 0xE0;        // m_PathID 12000 (0x2EE0)
            b.data[base + 21] = 0x2E;
        }
        return b.Build();
    };
    SerializedFileContents c;
    ASSERT_EQ(Parse(build(tree, 24), c), 0);
    ASSERT_EQ(c.scriptTypes.size(), 1u);
    // File index 1 means the first external, whose path names the built-in resources.
    EXPECT_EQ(c.scriptTypes[0].fileIndex, 1);
    EXPECT_EQ(c.scriptTypes[0].localIdentifier, 12000);
    // The reference names the built-in resources' script 12000: both objects become terrains.
    EXPECT_EQ(c.objects[0].classID, 218);
    EXPECT_EQ(c.objects[1].classID, 218);
    // Once an object has become class 218 it is no longer a script behaviour and keeps no script
    // type, though the entry for script 12000 stays in scriptTypes.
    EXPECT_EQ(c.objects[1].scriptTypeIndex, -1);

    LogCapture log;
    EXPECT_EQ(Parse(build(tree, 20), c), -1);   // the reference would lie past the object
    SerializedTypeTree variable = tree;
    // With a size of -1 for m_Enabled, the position of m_Script cannot be worked out from the
    // tree, so the file is refused rather than read at a guessed offset. One capture covers both
    // failed parses, hence the two messages.
    variable.nodes[4].byteSize = -1;
    EXPECT_EQ(Parse(build(variable, 24), c), -1);
    EXPECT_TRUE(log.ExpectMessages({"Script extraction failure", "Script extraction failure"}));
}

TEST(SerializedFileFormat, ReplacedClassIDsAreCorrected)
{
    SerializedFileWriter w;
    w.typeTrees = false;
    for (int32_t id : {241, 243, 245, 1012, 28})
        w.objects.push_back({int64_t(w.objects.size() + 1), w.AddType(id, {}), {}});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Write(bytes));
    SerializedFileContents c;
    ASSERT_EQ(Parse(bytes, c), 0);
    // The first four IDs are replaced, for example 243 by 273, while 28 passes through unchanged.
    const int32_t expected[] = {240, 273, 272, 1011, 28};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(c.objects[i].classID, expected[i]);
}

TEST(SerializedFileFormat, WriterRefusesDuplicateIdentifiersAndUnknownTypes)
{
    SerializedFileWriter w = SampleWriter(false, true);
    // Object 7 is already in the sample, with another type and other data; the identifier alone
    // makes the clash.
    w.objects.push_back({7, 0, {}});
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(w.Write(bytes, &error));
    EXPECT_EQ(error, "two objects share the local identifier 7");
    // The 5 is a position in the type table, which has just 0 and 1. The sample does have a class
    // 5, but at position 1, so a class ID given by mistake is refused here.
    w.objects.back() = {8, 5, {}};
    EXPECT_FALSE(w.Write(bytes, &error));
    EXPECT_EQ(error, "object 8 names no type");
}

// Writer and parser could share the same misunderstanding and still agree in the round trip above.
// Here a separate Python reader summarises the file, and its text must equal the summary of what
// the parser found.
TEST(SerializedFileFormat, IndependentReaderAgreesOnWrittenFiles)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(SampleWriter(bigEndian, true).Write(bytes));
        const std::string path = ::testing::TempDir() + "/independent.serialized";
        // Binary mode keeps the bytes as they are on platforms that translate line ends. The file
        // must be closed before Python reads it, as part of it may still be in the stream's
        // buffer. The second byte order overwrites the same file.
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        std::string python;
        // The skip leaves the whole test, so without Python neither byte order is compared.
        if (!RunPythonSerializedFileSummary(path, python))
            GTEST_SKIP() << "python3 is not available";
        SerializedFileContents c;
        ASSERT_EQ(Parse(bytes, c), 0);
        EXPECT_EQ(python, SummarizeSerializedFile(c));
    }
}
