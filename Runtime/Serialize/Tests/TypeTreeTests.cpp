/*
 * Checks the type trees themselves: the nodes the builder makes for objects, strings, vectors and
 * raw blocks, and the tree's iterators, name storage and byte offsets. A builder transfer walks a
 * value's fields and adds a node for each, and closing a field passes its size on to its father.
 * Names found in the common block are stored as references into it, others go once into the tree's
 * own buffer. ExpectNodes compares a whole tree with a table of rows, while smaller tests look at
 * single nodes or call the tree directly.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
// One expected node, given in the tree's depth-first order. The two references are the raw string
// offsets, and 0xffffffff in either leaves that check out.
struct NodeRow
{
    int depth;
    const char* type;
    const char* name;
    int size;
    int index;
    uint32_t flags;
    uint32_t typeRef;
    uint32_t nameRef;
};

void ExpectNodes(const TypeTree& tree, std::initializer_list<NodeRow> rows)
{
    // Stops here on a different count, so the loop never asks for a node the tree doesn't have.
    // This ends only the helper; the calling test goes on.
    ASSERT_EQ(tree.GetNodeCount(), rows.size());
    size_t i = 0;
    for (const NodeRow& r : rows)
    {
        const TypeTreeNode& n = tree.GetNode(i);
        EXPECT_EQ(n.depth, r.depth) << i;
        EXPECT_STREQ(tree.GetTypeName(i), r.type) << i;
        EXPECT_STREQ(tree.GetFieldName(i), r.name) << i;
        EXPECT_EQ(n.byteSize, r.size) << r.name;
        EXPECT_EQ(n.index, r.index) << r.name;
        EXPECT_EQ(n.metaFlags, r.flags) << r.name;
        if (r.typeRef != 0xffffffffu)
        {
            EXPECT_EQ(n.typeStrOffset, r.typeRef) << r.name;
        }
        if (r.nameRef != 0xffffffffu)
        {
            EXPECT_EQ(n.nameStrOffset, r.nameRef) << r.name;
        }
        // The version is fixed at 1 and not part of the row, so the helper suits only trees whose
        // types set no version of their own.
        EXPECT_EQ(n.version, 1) << r.name;
        ++i;
    }
}

// Marks a string reference that a row doesn't check; the text itself is still compared.
constexpr uint32_t kAny = 0xffffffffu;

struct StringHolder
{
    core::string m_Text;
    core::string m_CurrentChannels;
    core::string m_Other;
    static const char* GetTypeString() { return "Holder"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(m_Text, "m_Text");
        t.Transfer(m_CurrentChannels, "m_CurrentChannels");
        // Goes under the second field's name on purpose: two nodes then share one name, which must
        // be stored once.
        t.Transfer(m_Other, "m_CurrentChannels");
    }
};

struct IndexedFields
{
    int32_t a = 0, b = 0, c = 0;
    std::vector<int32_t> list;
    static const char* GetTypeString() { return "Indexed"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(a, "a");
        // The flag has an effect only when the tree is also built with kSkipFlaggedFieldIndices;
        // otherwise b is numbered like its neighbours.
        t.Transfer(b, "b", kNoTypeTreeIndexFlag);
        t.Transfer(c, "c");
        t.Transfer(list, "list");
    }
};
struct TreeBlob
{
    int32_t count = 0;
    static const char* GetTypeString() { return "Blob"; }
    template <class T>
    void Transfer(T& t)
    {
        t.TransferTypelessDataHeader(count, "m_Data");
        // The count is 0 and there is no data behind the null pointer; the test looks at the nodes
        // alone.
        t.TransferTypelessData(count, nullptr);
    }
};

} // namespace

TEST(CommonTypeTreeStrings, HoldsNinetyNineNamesAtTheirStoredOffsets)
{
    EXPECT_STREQ(kCommonTypeTreeStrings, "AABB");
    EXPECT_STREQ(kCommonTypeTreeStrings + 55, "Base");
    EXPECT_STREQ(kCommonTypeTreeStrings + 222, "int");
    EXPECT_STREQ(kCommonTypeTreeStrings + 564, "PPtr<GameObject>");
    EXPECT_STREQ(kCommonTypeTreeStrings + 934, "unsigned int");
    EXPECT_STREQ(kCommonTypeTreeStrings + 1015, "m_ScriptingClassIdentifier");
    // The last name starts at 1015 and has 26 characters, so its terminator is at 1041.
    EXPECT_EQ(kCommonTypeTreeStrings[1041], 0);
    int count = 0;
    // Steps from name to name by length and terminator, so a name that is too long or too short
    // shifts those behind it and upsets the offsets or the count.
    for (const char* p = kCommonTypeTreeStrings; p < kCommonTypeTreeStrings + kCommonTypeTreeStringsSize; p += std::strlen(p) + 1)
    {
        EXPECT_EQ(FindCommonTypeTreeString(p), p);
        // A copy lies at another address, so finding it proves that the text is compared and not
        // the pointer. The answer must still point into the common block.
        const std::string copy(p);
        EXPECT_EQ(FindCommonTypeTreeString(copy.c_str()), p) << copy;
        EXPECT_EQ(FindCommonTypeTreeString(copy.c_str(), copy.size()), p) << copy;
        ++count;
    }
    EXPECT_EQ(count, 99);
    EXPECT_EQ(FindCommonTypeTreeString("m_FileID"), nullptr);
    // The lookup minds upper and lower case: Base is in the block, base is not.
    EXPECT_EQ(FindCommonTypeTreeString("base"), nullptr);
    EXPECT_EQ(FindCommonTypeTreeString(""), nullptr);
}

TEST(TypeTreeBuilder, BehaviourTreeMatchesTheStoredLayoutByteForByte)
{
    TestBehaviour* behaviour = TestBehaviour::Create();
    TypeTree tree;
    // Offsets are measured from the Object pointer, so the same cast is used here and in the
    // offset checks below.
    TypeTreeBuildTransfer builder(tree, 0, static_cast<Object*>(behaviour), sizeof(TestBehaviour));
    behaviour->TransferTypeTree(builder);
    // Sizes add up from the leaves: 4 + 8 = 12 for the reference, and 12 + 1 = 13 for the root.
    // References with the top bit set point into the common block, such as 0x80000037 for Base at
    // 55. The others point into the tree's own buffer: Behaviour takes 10 bytes, so m_FileID is at
    // 0x0A and m_PathID 9 bytes on, at 0x13.
    ExpectNodes(tree, {
        {0, "Behaviour", "Base", 13, 0, 0x8000, 0x00000000, 0x80000037},
        {1, "PPtr<GameObject>", "m_GameObject", 12, 1, 0x10041, 0x80000234, 0x80000176},
        {2, "int", "m_FileID", 4, 2, 0x10041, 0x800000DE, 0x0000000A},
        {2, "SInt64", "m_PathID", 8, 3, 0x10041, 0x8000032E, 0x00000013},
        {1, "UInt8", "m_Enabled", 1, 4, 0x4101, 0x800003A0, 0x8000015D},
    });
    const dynamic_array<char>& strings = tree.GetStringBuffer();
    ASSERT_EQ(strings.size(), 28u);
    EXPECT_EQ(std::memcmp(strings.data(), "Behaviour\0m_FileID\0m_PathID\0", 28), 0);

    // Fields inside the object know their offsets.
    EXPECT_EQ(tree.GetByteOffset(1), static_cast<uint32_t>(reinterpret_cast<char*>(&behaviour->m_GameObject) - reinterpret_cast<char*>(static_cast<Object*>(behaviour))));
    EXPECT_EQ(tree.GetByteOffset(4), static_cast<uint32_t>(reinterpret_cast<char*>(&behaviour->m_Enabled) - reinterpret_cast<char*>(static_cast<Object*>(behaviour))));
    EXPECT_EQ(tree.GetByteOffset(3), 0xFFFFFFFFu);   // a local

    // Copies leave the owner out.
    GenerateTypeTree(*behaviour, tree, kIgnoreOwnerReference);
    // The reference and its two children are gone: the size falls from 13 to 1, and m_Enabled
    // moves up from index 4 to 1. The tree variable is used again, and the old nodes must not
    // remain.
    ExpectNodes(tree, {
        {0, "Behaviour", "Base", 1, 0, 0x8000, kAny, kAny},
        {1, "UInt8", "m_Enabled", 1, 1, 0x4101, kAny, kAny},
    });
    DestroyObject(behaviour);
}

TEST(TypeTreeBuilder, StringsAreAlignedArraysOfCharAndNamesAreInternedOnce)
{
    StringHolder holder;
    TypeTree tree;
    BuildTree(holder, "Holder", tree);
    // Each string makes four nodes: itself, its Array, and below that the size and the character.
    // Three strings and the root give 13. The open length shows as -1 and spreads from the Array
    // up to the root.
    ExpectNodes(tree, {
        {0, "Holder", "Base", -1, 0, 0x8000, kAny, kAny},
        {1, "string", "m_Text", -1, 1, 0x8000, kAny, kAny},
        {2, "Array", "Array", -1, 2, 0x4001, kAny, kAny},
        {3, "int", "size", 4, 3, 0x1, kAny, kAny},
        {3, "char", "data", 1, 4, 0x1, kAny, kAny},
        {1, "string", "m_CurrentChannels", -1, 5, 0x8000, kAny, kAny},
        {2, "Array", "Array", -1, 6, 0x4001, kAny, kAny},
        {3, "int", "size", 4, 7, 0x1, kAny, kAny},
        {3, "char", "data", 1, 8, 0x1, kAny, kAny},
        {1, "string", "m_CurrentChannels", -1, 9, 0x8000, kAny, kAny},
        {2, "Array", "Array", -1, 10, 0x4001, kAny, kAny},
        {3, "int", "size", 4, 11, 0x1, kAny, kAny},
        {3, "char", "data", 1, 12, 0x1, kAny, kAny},
    });
    // Only the two names outside the common block are stored, each once.
    const dynamic_array<char>& strings = tree.GetStringBuffer();
    // 7 + 7 + 18 = 32 bytes, terminators included.
    ASSERT_EQ(strings.size(), std::strlen("Holder") + 1 + std::strlen("m_Text") + 1 + std::strlen("m_CurrentChannels") + 1);
    // Nodes 5 and 9 are the two fields of the same name, so they must share one offset.
    EXPECT_EQ(tree.GetNode(5).nameStrOffset, tree.GetNode(9).nameStrOffset);
    EXPECT_NE(tree.GetNode(1).typeStrOffset & kCommonStringReferenceBit, 0u);
}

TEST(TypeTreeBuilder, FlaggedFieldsTakeNoIndexWhenAsked)
{
    IndexedFields fields;
    TypeTree tree;
    BuildTree(fields, "Indexed", tree, kSkipFlaggedFieldIndices);
    // The indices run 1, -1, 2: a field that is left out uses up no number, so c directly follows
    // a. Built without the tree flag, they run 1, 2, 3.
    EXPECT_EQ(tree.GetNode(1).index, 1);
    EXPECT_EQ(tree.GetNode(2).index, -1);
    EXPECT_EQ(tree.GetNode(3).index, 2);
    BuildTree(fields, "Indexed", tree);
    EXPECT_EQ(tree.GetNode(2).index, 2);
    EXPECT_EQ(tree.GetNode(3).index, 3);
    // The vector: "vector" > "Array" (array) > "size", "data".
    EXPECT_STREQ(tree.GetTypeName(4), "vector");
    EXPECT_EQ(tree.GetNode(5).isArray, 1);
    EXPECT_STREQ(tree.GetFieldName(6), "size");
    EXPECT_STREQ(tree.GetFieldName(7), "data");
    EXPECT_EQ(tree.GetNode(4).byteSize, -1);
    EXPECT_EQ(tree.GetNode(0).byteSize, -1);
}

TEST(TypeTreeBuilder, RawBlocksAreArraysOfBytesAlignedAfter)
{
    TreeBlob blob;
    TypeTree tree;
    BuildTree(blob, "Blob", tree);
    // The block node is itself the array, so there is no separate Array node as below a vector:
    // root, block and the block's two children.
    ASSERT_EQ(tree.GetNodeCount(), 4u);
    EXPECT_STREQ(tree.GetTypeName(1), "TypelessData");
    EXPECT_EQ(tree.GetNode(1).isArray, 1);
    EXPECT_EQ(tree.GetNode(1).byteSize, -1);
    EXPECT_EQ(tree.GetNode(1).metaFlags, 0x4000u);
    EXPECT_STREQ(tree.GetTypeName(3), "UInt8");
    EXPECT_EQ(tree.GetNode(0).metaFlags, 0x8000u);
}

TEST(TypeTreeBuilder, FieldsInTheSecondRangeGetOffsetsWithTheTopBit)
{
    struct Instance
    {
        int32_t a = 0, b = 0;
    } script;
    IndexedFields fields;
    TypeTree tree;
    TypeTreeBuildTransfer transfer(tree, 0, &fields, sizeof(fields));
    // Set before any field is transferred, because each field's address is matched against the
    // ranges as its node is made.
    transfer.SetSecondRange(&script, sizeof(script));
    transfer.BeginField("Base", "Mixed", &fields, 0);
    transfer.Transfer(fields.c, "c");
    transfer.Transfer(script.b, "b");
    transfer.EndField();
    EXPECT_EQ(tree.GetByteOffset(1), static_cast<uint32_t>(offsetof(IndexedFields, c)));
    // script.b is 4 bytes into the second range, which gives 0x80000004. The top bit tells it from
    // offset 4 in the first range.
    EXPECT_EQ(tree.GetByteOffset(2), 4u | 0x80000000u);
    EXPECT_FALSE(transfer.HasOpenField());
}

// Closing a field adds its size to its father's, found among the open fields: behind an elder
// sibling at every level, and deeper than the open fields kept, where the father is walked back to.
TEST(TypeTreeBuilder, ClosingAFieldReachesItsFatherAtEveryDepth)
{
    // With 1 level the nodes are root, a, nest and leaf, and the sizes are 8 for the root and 4
    // for the nest. With 3 levels the root has 16 and the nests 12, 8 and 4.
    for (int levels : {1, 3, 63, 64, 65, 100})
    {
        TypeTree tree;
        TypeTreeBuildTransfer t(tree, 0);
        t.BeginField("Base", "Root", nullptr, 0);
        for (int d = 0; d < levels; ++d)
        {
            t.BeginField("a", "int", nullptr, 0);
            // No value is transferred, so the size is given by hand, and before EndField, which
            // adds it to the father.
            t.SetByteSize(4);
            t.EndField();
            t.BeginField("nest", "Nest", nullptr, 0);
        }
        t.BeginField("leaf", "int", nullptr, 0);
        t.SetByteSize(4);
        t.EndField();
        for (int d = 0; d < levels; ++d)
            t.EndField();
        // The nests are closed but the root is not. One EndField too many or too few would show
        // here or after the next one.
        ASSERT_TRUE(t.HasOpenField()) << levels;
        t.EndField();
        EXPECT_FALSE(t.HasOpenField());
        ASSERT_EQ(tree.GetNodeCount(), size_t(2 * levels + 2));
        EXPECT_EQ(tree.GetNode(0).byteSize, 4 * (levels + 1)) << levels << " levels";
        // Nest k (from 1) is node 2k, at depth k, holding 4 bytes a level below it and the leaf.
        for (int k = 1; k <= levels; ++k)
        {
            EXPECT_EQ(tree.GetNode(size_t(2 * k)).depth, k);
            EXPECT_EQ(tree.GetNode(size_t(2 * k)).byteSize, 4 * (levels - k + 1)) << levels << " levels, nest " << k;
        }
        EXPECT_EQ(TypeTreeIterator(&tree, size_t(2 * levels + 1)).Father().GetIndex(), size_t(2 * levels));
    }
}

TEST(TypeTree, IteratorWalksChildrenSiblingsAndFathers)
{
    IndexedFields fields;
    TypeTree tree;
    BuildTree(fields, "Indexed", tree);
    TypeTreeIterator root = tree.Root();
    TypeTreeIterator a = root.FirstChild();
    EXPECT_STREQ(a.Name(), "a");
    EXPECT_STREQ(a.Next().Name(), "b");
    EXPECT_STREQ(root.LastChild().Name(), "list");
    EXPECT_TRUE(root.LastChild().Next().IsNull());
    // Down from list to its Array and on to size, then two steps back up: the iterator must equal
    // the one it started from.
    EXPECT_EQ(root.LastChild().FirstChild().FirstChild().Father().Father(), root.LastChild());
    EXPECT_TRUE(root.Father().IsNull());
    EXPECT_TRUE(a.FirstChild().IsNull());

    // Built separately from the same type, so equality has to come from the contents and not from
    // shared storage.
    TypeTree same;
    BuildTree(fields, "Indexed", same);
    EXPECT_TRUE(TypeTreeEquals(tree, same));
    TestBehaviour* behaviour = TestBehaviour::Create();
    GenerateTypeTree(*behaviour, same);
    EXPECT_FALSE(TypeTreeEquals(tree, same));
    DestroyObject(behaviour);
}

namespace
{
// The offset a scan of the buffer from its start finds for `s` (its first whole name), or the end.
uint32_t ScannedOffset(const TypeTree& tree, const char* s)
{
    const dynamic_array<char>& b = tree.GetStringBuffer();
    for (size_t pos = 0; pos < b.size();)
    {
        // The search for the terminator is bounded by what is left of the buffer, so a last name
        // without one doesn't lead past the end.
        const size_t len = strnlen(b.data() + pos, b.size() - pos);
        // The lengths are compared first, so field_1 isn't found at the start of field_10.
        if (len == std::strlen(s) && std::memcmp(b.data() + pos, s, len) == 0)
            return static_cast<uint32_t>(pos);
        pos += len + 1;
    }
    // The end is also where a new name gets appended, so this is the right answer for a name not
    // yet stored.
    return static_cast<uint32_t>(b.size());
}
} // namespace

// Interning goes through a hash index: it must answer what the scan of the buffer answers, for
// hundreds of names (past the index's growth), repeats, an empty name and bytes set from outside.
// Offsets are set node by node, out of order or again, past the room reserved; a node never given
// one, and one past the last set, reads as none, and a cleared tree has none.
TEST(TypeTree, ByteOffsetsSetInAnyOrderReadBackAndNoneElsewhere)
{
    TypeTree tree;
    // Reserving makes room but adds no nodes: the count stays at the root alone.
    tree.Reserve(4, 8);
    EXPECT_EQ(tree.GetNodeCount(), 1u);
    EXPECT_EQ(tree.GetByteOffset(0), 0xFFFFFFFFu);
    // Even indices only, which leaves holes such as 9 for the checks below. The tree still has one
    // node, so offsets may be set for indices that have no node yet.
    for (size_t i = 0; i < 200; i += 2)
        tree.SetByteOffset(i, static_cast<uint32_t>(i * 4));
    tree.SetByteOffset(7, 70);
    // The second value for the same index replaces the first.
    tree.SetByteOffset(7, 71);
    // Jumps far ahead: the indices skipped on the way, such as 201 and 999, must read as none and
    // not as leftover memory.
    tree.SetByteOffset(1000, 5);
    for (size_t i = 0; i < 200; i += 2)
        EXPECT_EQ(tree.GetByteOffset(i), i * 4);
    EXPECT_EQ(tree.GetByteOffset(7), 71u);
    EXPECT_EQ(tree.GetByteOffset(9), 0xFFFFFFFFu);
    EXPECT_EQ(tree.GetByteOffset(201), 0xFFFFFFFFu);
    EXPECT_EQ(tree.GetByteOffset(999), 0xFFFFFFFFu);
    EXPECT_EQ(tree.GetByteOffset(1000), 5u);
    EXPECT_EQ(tree.GetByteOffset(1001), 0xFFFFFFFFu);
    tree.Clear();
    EXPECT_EQ(tree.GetByteOffset(0), 0xFFFFFFFFu);
    EXPECT_EQ(tree.GetByteOffset(1000), 0xFFFFFFFFu);
}

TEST(TypeTree, InternsEachOwnNameOnceAtItsFirstOffset)
{
    TypeTree tree;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 300; ++i)
        {
            // 7 and 300 share no factor, so i * 7 % 300 reaches each number from 0 to 299 once, in
            // scattered order. The second round asks for the same names again.
            const std::string name = "field_" + std::to_string(i * 7 % 300);
            // Scanned before interning, as the call may append the name. For a new name this is
            // the old end of the buffer, for a known one its first offset.
            const uint32_t expected = ScannedOffset(tree, name.c_str());
            EXPECT_EQ(tree.InternString(name.c_str()), expected) << name << " round " << round;
        }
    // "field_" and 1 to 3 digits and the terminator, each name once.
    EXPECT_EQ(tree.GetStringBuffer().size(), 10u * 8 + 90u * 9 + 200u * 10);
    const uint32_t empty = tree.InternString("");
    EXPECT_EQ(tree.InternString(""), empty);

    // A stored tree's strings set through StringBuffer(): later interns see them, first occurrence first.
    TypeTree stored;
    const char bytes[] = "alpha\0beta\0alpha\0";
    // Leaves out the terminator the compiler adds to the literal, so the buffer holds 6 + 5 + 6 =
    // 17 bytes and the next new name, gamma, lands at 17.
    stored.StringBuffer().assign(bytes, bytes + sizeof(bytes) - 1);
    EXPECT_EQ(stored.InternString("alpha"), 0u);
    EXPECT_EQ(stored.InternString("beta"), 6u);
    EXPECT_EQ(stored.InternString("gamma"), 17u);
    // Cuts the buffer back to the first alpha and its terminator. beta is no longer in it and is
    // appended again, at 6, while alpha is still found at 0.
    stored.StringBuffer().resize(6);
    EXPECT_EQ(stored.InternString("beta"), 6u);
    EXPECT_EQ(stored.InternString("alpha"), 0u);
    stored.Clear();
    // After Clear the buffer is empty, so beta becomes the first name, and its earlier offset 6
    // must be forgotten.
    EXPECT_EQ(stored.InternString("beta"), 0u);
}
