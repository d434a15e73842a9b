/*
 * Checks reading by a stored type tree: bytes written with one structure's layout are read into
 * another, and fields are found by the names and types the tree holds instead of by the order they
 * are asked in. The common path builds a tree and bytes from one value and gives both to
 * ReadByTree. Some tests drive BeginField and EndField directly to see answer codes and positions,
 * and others patch the tree or the bytes first to reach renamed roots, damaged counts and old
 * versions. The conversion registry outlives a single read, so the test that fills it also clears
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferRegistries.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Two 4-byte fields, a at position 0 and b at 4.
struct AB
{
    int32_t a = 0;
    float b = 0;
    static const char* GetTypeString() { return "AB"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(a, "a");
        t.Transfer(b, "b");
    }
};

// Asks b first, then a, then a field the data never had.
struct BAC
{
    // The starting values differ from the stored ones, so a field that was never read shows up. 42
    // has to survive, because the data holds no such field.
    float b = -1;
    int32_t a = -1;
    int32_t added = 42;
    static const char* GetTypeString() { return "AB"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(b, "b");
        t.Transfer(a, "a");
        t.Transfer(added, "added");
    }
};

// The same names with other types.
struct Retyped
{
    int32_t a = -1;   // stored int: same
    int32_t b = -1;   // stored float: no conversion
    static const char* GetTypeString() { return "AB"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(a, "a");
        t.Transfer(b, "b");
    }
};

// One byte, three bytes of padding, then b at 4. It goes by the name AB like Retyped, where both
// fields are int, so each field needs a conversion there.
struct Bytes8
{
    uint8_t a = 0;
    uint32_t b = 0;
    static const char* GetTypeString() { return "AB"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(a, "a");
        t.Align();
        t.Transfer(b, "b");
    }
};

// A conversion gets the target field's address untyped and pulls the stored value out of the
// transfer itself. The cast is right only while the function is registered with int as the wanted
// type.
bool UInt8ToInt(void* data, TypeTreeReadTransfer& t)
{
    *static_cast<int32_t*>(data) = t.ReadStoredValue<uint8_t>();
    return true;
}

// Keeps the bits and not the value: 0x80000001 becomes -2147483647.
bool UIntToInt(void* data, TypeTreeReadTransfer& t)
{
    *static_cast<int32_t*>(data) = static_cast<int32_t>(t.ReadStoredValue<uint32_t>());
    return true;
}

// Elements of varying size. The tail lies behind them, so it comes out right only if the reader
// works out correctly where the list ends.
struct Strings3
{
    std::vector<core::string> list;
    int32_t tail = 0;
    static const char* GetTypeString() { return "Strings"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(list, "list");
        t.Transfer(tail, "tail");
    }
};

// The counterpart with fixed elements: a Vec3 takes 12 bytes, so an element's position follows
// from its index.
struct Points
{
    std::vector<Vec3> points;
    int32_t tail = 0;
    static const char* GetTypeString() { return "Points"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(points, "points");
        t.Transfer(tail, "tail");
    }
};

// The lone byte is followed by Align, so m_Name begins at 4 and not at 1.
struct EnabledThenName
{
    uint8_t m_Enabled = 1;
    core::string m_Name;
    static const char* GetTypeString() { return "EN"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(m_Enabled, "m_Enabled");
        t.Align();
        t.Transfer(m_Name, "m_Name");
    }
};

// Differs from NewPhysics in one letter of the field name; the type name is the same for both.
struct OldPhysics
{
    float m_BounceTreshold = 0;
    static const char* GetTypeString() { return "PhysicsManager"; }
    template <class T>
    void Transfer(T& t) { t.Transfer(m_BounceTreshold, "m_BounceTreshold"); }
};

struct NewPhysics
{
    float m_BounceThreshold = 0;
    static const char* GetTypeString() { return "PhysicsManager"; }
    template <class T>
    void Transfer(T& t) { t.Transfer(m_BounceThreshold, "m_BounceThreshold"); }
};

// The tree and the bytes both come from stored, while read brings its own field names and types.
// One root name serves for building and for reading, so the roots agree. True means that the
// reader met no error, not that each field was found: a missing or unconvertible field still gives
// true.
template <class Stored, class Read>
bool WriteThenReadByTree(Stored& stored, Read& read, const char* root = "AB")
{
    TypeTree tree;
    BuildTree(stored, root, tree);
    dynamic_array<uint8_t> data = WriteBytes(stored);
    return ReadByTree(read, root, data, tree);
}
} // namespace

// With b asked first, the reader goes ahead to position 4 and then back to 0 for a.
TEST(TypeTreeReadTransfer, FindsReorderedFieldsAndKeepsAddedOnes)
{
    AB stored;
    stored.a = 17;
    stored.b = 2.5f;
    BAC read;
    EXPECT_TRUE(WriteThenReadByTree(stored, read));
    EXPECT_EQ(read.b, 2.5f);
    EXPECT_EQ(read.a, 17);
    EXPECT_EQ(read.added, 42);
}

TEST(TypeTreeReadTransfer, ConvertsChangedTypesOnlyThroughRegisteredConversions)
{
    AB stored;
    stored.a = 3;
    stored.b = 7.75f;
    Retyped read;
    EXPECT_TRUE(WriteThenReadByTree(stored, read));
    EXPECT_EQ(read.a, 3);
    EXPECT_EQ(read.b, -1);   // float to int: none registered, the value stays

    // The stored type comes first, the wanted type second.
    RegisterTypeTreeConversion("UInt8", "int", &UInt8ToInt);
    RegisterTypeTreeConversion("unsigned int", "int", &UIntToInt);
    Bytes8 bytes;
    // 200 needs the top bit of the byte, so reading it as signed would give -56.
    bytes.a = 200;
    bytes.b = 0x80000001u;
    Retyped converted;
    EXPECT_TRUE(WriteThenReadByTree(bytes, converted));
    EXPECT_EQ(converted.a, 200);
    EXPECT_EQ(converted.b, static_cast<int32_t>(0x80000001u));

    // The answer code and the conversion handed back.
    TypeTree tree;
    BuildTree(bytes, "AB", tree);
    dynamic_array<uint8_t> data = WriteBytes(bytes);
    MemoryCacheReader source(data);
    TypeTreeReadTransfer transfer;
    transfer.SetupReadTypeTree(tree.Root(), 0, static_cast<uint32_t>(data.size()), 0, kMemTempAlloc).InitRead(source, 0, static_cast<int64_t>(data.size()));
    ConversionFunction conversion = nullptr;
    // The answers seen here: a positive number when the stored type matches, -1 when a registered
    // conversion is needed, 0 when the data has no such field.
    EXPECT_EQ(transfer.BeginField("Base", "AB", &conversion, true), 1);
    EXPECT_EQ(transfer.BeginField("a", "int", &conversion, false), -1);
    EXPECT_EQ(conversion, &UInt8ToInt);
    transfer.EndField();
    EXPECT_EQ(transfer.BeginField("b", "unsigned int", &conversion, false), 2);
    // A match leaves null here, so the conversion found for a isn't carried over to b.
    EXPECT_EQ(conversion, nullptr);
    transfer.EndField();
    EXPECT_EQ(transfer.BeginField("missing", "int", &conversion, false), 0);
    transfer.EndField();
    // Left registered, the two conversions could change what later reads make of these type pairs.
    // The checks above are all EXPECT, so a failed one still reaches this line.
    ClearTypeTreeConversions();
}

TEST(TypeTreeReadTransfer, StepsOverAlignedAndVariableFields)
{
    EnabledThenName stored;
    stored.m_Enabled = 0;
    stored.m_Name = "hello";
    TypeTree tree;
    BuildTree(stored, "EN", tree);
    dynamic_array<uint8_t> data = WriteBytes(stored);
    MemoryCacheReader source(data);
    TypeTreeReadTransfer transfer;
    transfer.SetupReadTypeTree(tree.Root(), 0, static_cast<uint32_t>(data.size()), 0, kMemTempAlloc).InitRead(source, 0, static_cast<int64_t>(data.size()));
    transfer.BeginField("Base", "EN", nullptr, true);
    // Asked for out of order: the enabled byte is stepped over with its alignment.
    EXPECT_EQ(transfer.BeginField("m_Name", "string", nullptr, true), 1);
    EXPECT_EQ(transfer.GetActivePosition(), 4u);
    transfer.EndField();
    // An earlier field can be asked for after a later one: the position goes back from 4 to 0.
    EXPECT_EQ(transfer.BeginField("m_Enabled", "UInt8", nullptr, false), 1);
    EXPECT_EQ(transfer.GetActivePosition(), 0u);
    transfer.EndField();
    transfer.EndField();

    // The same bytes read in the declared order. The stored 0 differs from the starting value 1,
    // so an unread byte would show.
    EnabledThenName read;
    EXPECT_TRUE(ReadByTree(read, "EN", data, tree));
    EXPECT_EQ(read.m_Enabled, 0);
    EXPECT_EQ(read.m_Name, "hello");
}

TEST(TypeTreeReadTransfer, ReadsArraysOfVariableAndFixedElements)
{
    Strings3 strings;
    // Lengths 3, 5 and 15 pad to 4, 8 and 16. With their length fields the elements take 8, 12 and
    // 20 bytes, so after the 4-byte count the tail lies at 44.
    strings.list = {"one", "three", "fifteen chars!!"};
    strings.tail = 99;
    Strings3 readStrings;
    EXPECT_TRUE(WriteThenReadByTree(strings, readStrings, "Strings"));
    EXPECT_EQ(readStrings.list, strings.list);
    EXPECT_EQ(readStrings.tail, 99);

    Points points;
    for (int i = 0; i < 100; ++i)
        points.points.push_back({float(i), float(i * 2), float(i * 3)});
    points.tail = -3;
    TypeTree tree;
    BuildTree(points, "Points", tree);
    dynamic_array<uint8_t> data = WriteBytes(points);
    // Element 57 lies at element 0's position + 57 * 12.
    MemoryCacheReader source(data);
    TypeTreeReadTransfer transfer;
    transfer.SetupReadTypeTree(tree.Root(), 0, static_cast<uint32_t>(data.size()), 0, kMemTempAlloc).InitRead(source, 0, static_cast<int64_t>(data.size()));
    transfer.BeginField("Base", "Points", nullptr, true);
    transfer.BeginField("points", "vector", nullptr, true);
    int32_t count = 0;
    ASSERT_TRUE(transfer.BeginArrayField("Array", "Array", count));
    EXPECT_EQ(count, 100);
    // Opening and closing an element without reading it is enough to move on to the next, so after
    // 57 rounds the next one opened is element 57.
    for (int i = 0; i < 57; ++i)
    {
        ASSERT_EQ(transfer.BeginField("data", "Vector3f", nullptr, true), 2);
        transfer.EndField();
    }
    ASSERT_EQ(transfer.BeginField("data", "Vector3f", nullptr, true), 2);
    // The 4 is the array's count in front of element 0, which gives 4 + 684 = 688.
    EXPECT_EQ(transfer.GetActivePosition(), 4u + 57 * 12);
    transfer.EndField();
    transfer.EndArrayField();
    transfer.EndField();
    transfer.EndField();

    Points read;
    EXPECT_TRUE(ReadByTree(read, "Points", data, tree));
    ASSERT_EQ(read.points.size(), 100u);
    // Point i holds i, 2i and 3i, and 3 * 57 is 171.
    EXPECT_EQ(read.points[57].z, 171.0f);
    EXPECT_EQ(read.tail, -3);
}

TEST(TypeTreeReadTransfer, ReadsOtherByteOrderDataWhenFlagged)
{
    // Supplies the tree and the expected list. Its own bytes are never written, as the data below
    // is spelled out by hand.
    Strings3 stored;
    stored.list = {"ab", "c", "def"};
    TypeTree tree;
    BuildTree(stored, "Strings", tree);
    // list: count 3, "ab", "c", "def" (each padded), tail 0x01020304 — all big-endian.
    dynamic_array<uint8_t> be = Bytes({0, 0, 0, 3, 0, 0, 0, 2, 'a', 'b', 0, 0, 0, 0, 0, 1, 'c', 0, 0, 0, 0, 0, 0, 3, 'd', 'e', 'f', 0, 1, 2, 3, 4});
    Strings3 read;
    // The flag asks for swapping, which turns big-endian data into the right values on a
    // little-endian machine.
    EXPECT_TRUE(ReadByTree(read, "Strings", be, tree, kSwapEndianess));
    EXPECT_EQ(read.list, stored.list);
    EXPECT_EQ(read.tail, 0x01020304);
}

TEST(TypeTreeReadTransfer, RegisteredRenamesFindOldFieldNames)
{
    // No rename is registered in this test, so the value arrives only through one already in the
    // registry. Without it the field would count as missing and stay 0.
    OldPhysics old;
    old.m_BounceTreshold = 0.25f;
    NewPhysics current;
    EXPECT_TRUE(WriteThenReadByTree(old, current, "PhysicsManager"));
    EXPECT_EQ(current.m_BounceThreshold, 0.25f);
}

TEST(TypeTreeReadTransfer, AnotherRootNameIsLoggedAndReadAnyway)
{
    AB stored;
    stored.a = 4;
    TypeTree tree;
    BuildTree(stored, "AB", tree);
    // BuildTree names the root Base. Changing that name alone leaves the types and the layout as
    // they were, so a can still be read.
    tree.SetFieldName(0, "Other");
    dynamic_array<uint8_t> data = WriteBytes(stored);
    AB read;
    // The capture has to exist before the read, or the message would be logged without being
    // caught.
    LogCapture log;
    ReadByTree(read, "AB", data, tree);
    EXPECT_TRUE(log.ExpectMessages({"name != m_OldBaseType.Name ()"}));
    EXPECT_EQ(read.a, 4);
}

TEST(TypeTreeReadTransfer, DamagedStoredCountsFailWithoutSizingAnything)
{
    Strings3 stored;
    stored.list = {"a", "b"};
    TypeTree tree;
    BuildTree(stored, "Strings", tree);
    // A huge count, a negative one, and one that looks plausible but can't fit: 1000 strings need
    // at least 4000 bytes for their lengths, and the data has 24.
    const int32_t counts[] = {0x7fffffff, -2, 1000};
    for (int32_t bad : counts)
    {
        // Written anew in each round, because the next line overwrites the list's count in its
        // first four bytes.
        dynamic_array<uint8_t> data = WriteBytes(stored);
        std::memcpy(data.data(), &bad, 4);
        Strings3 read;
        LogCapture log;
        EXPECT_FALSE(ReadByTree(read, "Strings", data, tree)) << bad;
        EXPECT_TRUE(read.list.empty()) << bad;
        EXPECT_GE(log.Count(), 1u);
        // A string length inside an element, damaged.
        dynamic_array<uint8_t> inner = WriteBytes(stored);
        // Position 4, just behind the count, holds the length of the first string.
        std::memcpy(inner.data() + 4, &bad, 4);
        Strings3 readInner;
        EXPECT_FALSE(ReadByTree(readInner, "Strings", inner, tree)) << bad;
        // The count itself is intact here, so the list may already have been sized to its two
        // elements when the read fails.
        EXPECT_LE(readInner.list.size(), 2u);
    }
}

TEST(TypeTreeReadTransfer, AStoredElementSizeThatWouldWrapFailsTheRead)
{
    Points stored;
    stored.points.push_back({1, 1, 1});
    stored.points.push_back({2, 2, 2});
    TypeTree tree;
    BuildTree(stored, "Points", tree);
    // 0 is the root's index and can't be the element's, so it stands for not found.
    size_t element = 0;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        if (std::strcmp(tree.GetTypeName(i), "Vector3f") == 0)
            element = i;
    ASSERT_NE(element, 0u);
    dynamic_array<uint8_t> data = WriteBytes(stored);
    // Element 1 at 4 + 0xfffffffe wraps to 2 in 32 bits: the count's bytes read as a point.
    tree.GetNode(element).byteSize = -2;
    Points read;
    LogCapture log;
    EXPECT_FALSE(ReadByTree(read, "Points", data, tree));
    EXPECT_GE(log.Count(), 1u);
}

// Takes a whole object through its own tree: the tree and the bytes come from source, and target
// starts out with its default fields. Both objects are created by hand and have to be destroyed at
// the end.
TEST(TypeTreeReadTransfer, ObjectsReadByTheirStoredTreeThroughTheVirtualEntry)
{
    TestRecord* source = TestRecord::Create();
    source->m_Count = 11;
    source->m_Label = "label";
    source->m_Names = {"p", "q"};
    source->m_Table = {{"k", 3}};
    source->m_Points = {{1, 2, 3}};
    // The reference has to come back with the same instance ID, negative as it is.
    source->m_Strong.SetInstanceID(-200);
    TypeTree tree;
    GenerateTypeTree(*source, tree);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(*source, data);
    TestRecord* target = TestRecord::Create();
    EXPECT_TRUE(ReadObjectFromVectorByTypeTree(*target, data, tree));
    EXPECT_EQ(target->m_Count, 11);
    EXPECT_EQ(target->m_Label, "label");
    EXPECT_EQ(target->m_Names, source->m_Names);
    EXPECT_EQ(target->m_Table, source->m_Table);
    EXPECT_EQ(target->m_Points[0].y, 2.0f);
    EXPECT_EQ(target->m_Strong.GetInstanceID(), -200);
    DestroyObject(source);
    DestroyObject(target);
}

namespace
{
// Records what the reader says about the stored version while it is being read. The flags are not
// transferred, so they describe the last read and take no room in the data.
struct Versioned
{
    int32_t version = 0;
    bool current = false, is1 = false, atMost2 = false;
    int32_t value = 0;
    static const char* GetTypeString() { return "Versioned"; }
    template <class T>
    void Transfer(T& t)
    {
        // Declares the current version before the queries below, which compare the stored version
        // with it or with a given number.
        t.SetVersion(3);
        // Has to be decided at compile time: the other transfers run this same code and need not
        // offer the version queries.
        if constexpr (T::kIsReadingByTypeTree)
        {
            current = t.IsCurrentVersion();
            is1 = t.StoredVersionIs(1);
            atMost2 = t.StoredVersionAtMost(2);
        }
        t.Transfer(value, "value");
    }
};

struct OneString
{
    // A starting text that isn't empty, so a string that was cleared can be told from one left
    // alone.
    core::string text = "unchanged";
    static const char* GetTypeString() { return "OneString"; }
    template <class T>
    void Transfer(T& t) { t.Transfer(text, "text"); }
};
} // namespace

TEST(TypeTreeReadTransfer, VersionQueriesDescribeTheStoredLayout)
{
    Versioned stored;
    stored.value = 5;
    TypeTree tree;
    BuildTree(stored, "Versioned", tree);
    EXPECT_EQ(tree.GetNode(0).version, 3);
    dynamic_array<uint8_t> data = WriteBytes(stored);
    Versioned read;
    EXPECT_TRUE(ReadByTree(read, "Versioned", data, tree));
    EXPECT_TRUE(read.current);
    EXPECT_FALSE(read.is1);
    EXPECT_FALSE(read.atMost2);

    // Only the tree changes and the bytes stay the same, so the new answers must come from the
    // version in the tree.
    tree.GetNode(0).version = 1;
    Versioned old;
    EXPECT_TRUE(ReadByTree(old, "Versioned", data, tree));
    EXPECT_FALSE(old.current);
    EXPECT_TRUE(old.is1);
    EXPECT_TRUE(old.atMost2);
    EXPECT_EQ(old.value, 5);
}

TEST(TypeTreeReadTransfer, AStringStoredWithoutItsArrayStaysAsItWas)
{
    // A stored "string" node with no children.
    TypeTree tree;
    tree.SetFieldName(0, "Base");
    tree.SetTypeName(0, "OneString");
    // A new tree already has its root at index 0, so the string becomes the root's first child. It
    // gets no Array below it, which is where the length and characters would be described.
    const size_t text = tree.AddChild(0);
    tree.SetFieldName(text, "text");
    tree.SetTypeName(text, "string");
    tree.GetNode(text).byteSize = 0;
    tree.GetNode(0).byteSize = 0;
    dynamic_array<uint8_t> data(kMemTempAlloc);
    OneString read;
    EXPECT_TRUE(ReadByTree(read, "OneString", data, tree));
    EXPECT_EQ(read.text, "unchanged");
}
