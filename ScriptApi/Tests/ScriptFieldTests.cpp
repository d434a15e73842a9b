// Script fields through the binary, swapped, type-tree and stored-tree back ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Bindings/ScriptFields/ScriptFieldTransfer.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SerializedFile/ReadConversions.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Serialize/TypeTreeReadTransfer.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Tests/ScriptFieldTestClasses.h"
#include "ScriptApi/Tests/ScriptWorld.h"

using namespace fieldtest;

namespace
{
// A script instance as a walkable value for the back ends.
struct Walk
{
    // Borrowed, not owned: the callers hold the object in a Ref for as long as the walk lasts.
    ScriptObject* object;
    template <class T>
    void Transfer(T& t)
    {
        // The class comes from the object itself, so the same Walk serves each test class and the
        // field list follows the object's actual class rather than a C++ template argument.
        TransferScriptFields(t, object, object->GetScriptClass());
    }
};

// Serializes o in native byte order into a fresh buffer. The call can change o: a null class-typed
// field or null array element gets a new default object on the way, which later tests rely on when
// they look at the source after writing.
dynamic_array<uint8_t> Write(ScriptObject* o, uint32_t flags = 0)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    MemoryCacheWriter sink(data);
    BinaryWriteTransfer transfer(flags);
    transfer.GetCachedWriter().InitWrite(sink);
    Walk{o}.Transfer(transfer);
    // The cached writer has to be completed before the buffer is handed out, since bytes may still
    // sit in its cache until then.
    transfer.GetCachedWriter().CompleteWriting();
    return data;
}

// Reads into o; answers whether the reader stayed healthy.
template <class Reader>
bool Read(ScriptObject* o, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    // The reader type picks the back end: BinaryReadTransfer for native order,
    // SwappedBinaryReadTransfer for the other one. Both run the same walk over the same fields.
    Reader transfer;
    CachedReader& reader = transfer.GetCachedReader();
    reader.InitRead(source, 0, static_cast<int64_t>(data.size()));
    Walk{o}.Transfer(transfer);
    // The error state is taken while the reader is still open, before End finishes with it. A
    // false result says that the stream was refused somewhere; fields read before that point may
    // already have changed in o.
    const bool ok = !reader.HasError();
    reader.End();
    return ok;
}

// Describes the layout of o's class as nodes. The root node is named "Base" and has typeName as
// its type, so two different classes can be given one name and be matched against each other
// later.
void BuildTree(ScriptObject* o, const char* typeName, TypeTree& tree)
{
    tree.Clear();
    // The build transfer is told where the object starts and how large an instance is, so it has
    // the bounds of the memory that the walked fields lie in.
    TypeTreeBuildTransfer transfer(tree, 0, o, o->GetScriptClass()->instanceSize);
    Walk walk{o};
    transfer.TransferRoot(walk, typeName);
}

// Reads data as laid out by the stored tree, not by o's present class: fields are matched by name,
// so the two layouts may differ. typeName should be the name the tree was built with, as in the
// tests below.
bool ReadByTree(ScriptObject* o, const char* typeName, const dynamic_array<uint8_t>& data, const TypeTree& stored, uint32_t flags = 0)
{
    MemoryCacheReader source(data);
    TypeTreeReadTransfer transfer;
    // The tree has to be set up before the walk starts, and this call also hands back the reader
    // that InitRead then points at the bytes.
    CachedReader& reader = transfer.SetupReadTypeTree(stored.Root(), 0, static_cast<uint32_t>(data.size()), flags, kMemTempAlloc);
    reader.InitRead(source, 0, static_cast<int64_t>(data.size()));
    Walk walk{o};
    transfer.TransferRoot(walk, typeName);
    const bool ok = !reader.HasError();
    reader.End();
    return ok;
}

// One line per node: depth, name, type, size, meta flags (hex), version, alignment mark.
std::string Dump(const TypeTree& tree)
{
    std::string text;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeNode& n = tree.GetNode(i);
        char line[256];
        // The alignment bit 0x4000 is masked out of the hex flags and shown as a word instead, so
        // a node with flags 0x4900 prints as "900" followed by "aligned". Expected texts must
        // therefore leave that bit out of the number.
        std::snprintf(line, sizeof(line), "%d %s %s %d %x v%d\n", n.depth, tree.GetFieldName(i), tree.GetTypeName(i), n.byteSize, n.metaFlags & ~0x4000u, n.version);
        text += line;
        // Inserting at size() - 1 puts the word in front of the newline that ends the line just
        // added.
        if (n.metaFlags & 0x4000)
            text.insert(text.size() - 1, " aligned");
    }
    return text;
}

::Gradient& NativeGradient(const Ref<OrvanEngine::Gradient>& g) { return *static_cast<::Gradient*>(g->m_Ptr); }
::AnimationCurve& NativeCurve(const Ref<OrvanEngine::AnimationCurve>& c) { return *static_cast<::AnimationCurve*>(c->m_Ptr); }

// Gives each test a script world with the field test classes registered. The callback log is
// shared between tests, so it is emptied here; otherwise the exact comparisons of callback order
// would see entries of an earlier test.
struct ScriptFields : OrvanEngine::scripttest::ScriptWorld
{
    void SetUp() override
    {
        // The world comes up first, because the classes are registered into it.
        ScriptWorld::SetUp();
        RegisterFieldTestClasses();
        CallbackLog().clear();
    }
};
} // namespace

TEST_F(ScriptFields, BoolIntByteAndTwoCharacterStringWriteTwentyBytesAndReadBack)
{
    Ref<Basic> basic = New<Basic>();
    basic->flag = true;
    // Four different bytes make the byte order visible: native order stores them as 4, 3, 2, 1.
    basic->number = 0x01020304;
    basic->byte = 0xAB;
    basic->text = String::New("ab");
    const dynamic_array<uint8_t> data = Write(basic.Get());
    // Read in groups of four: the bool and three bytes of padding, the int, the byte and three of
    // padding, the string length 2, then 'a', 'b' and two of padding. That makes 5 * 4 = 20 bytes;
    // without the alignment after the bool, the byte and the characters it would be 1 + 4 + 1 + 4
    // + 2 = 12.
    const uint8_t expected[20] = {1, 0, 0, 0, 4, 3, 2, 1, 0xAB, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0};
    ASSERT_EQ(data.size(), 20u);
    EXPECT_EQ(std::memcmp(data.data(), expected, 20), 0);

    Ref<Basic> back = New<Basic>();
    ASSERT_TRUE(Read<BinaryReadTransfer>(back.Get(), data));
    EXPECT_TRUE(back->flag);
    EXPECT_EQ(back->number, 0x01020304);
    EXPECT_EQ(back->byte, 0xAB);
    EXPECT_EQ(ToUTF8(back->text), "ab");
}

TEST_F(ScriptFields, TypeTreeNodesOfBasicFields)
{
    Ref<Basic> basic = New<Basic>();
    TypeTree tree;
    BuildTree(basic.Get(), "Basic", tree);
    // The nodes marked aligned are the places where the 20-byte stream has its padding: after
    // flag, after byte and after the string's characters. A size of -1 stands on nodes whose
    // length depends on the data, here the string, its Array and so the root too.
    EXPECT_EQ(Dump(tree),
              "0 Base Basic -1 8000 v1\n"
              "1 flag UInt8 1 900 v1 aligned\n"
              "1 number int 4 800 v1\n"
              "1 byte UInt8 1 800 v1 aligned\n"
              "1 text string -1 8800 v1\n"
              "2 Array Array -1 801 v1 aligned\n"
              "3 size int 4 801 v1\n"
              "3 data char 1 801 v1\n");
}

TEST_F(ScriptFields, MatrixKeepsRowByRowOrderAndGradientTakesSixtyEightBytes)
{
    Ref<Everything> e = New<Everything>();
    // Treats the matrix as 16 floats in memory order and gives each its own index as value, so the
    // position of a value in the stream tells which memory slot it came from.
    float* m = &e->m.e00;
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i);
    e->gradient = New<OrvanEngine::Gradient>();
    NativeGradient(e->gradient).m_NumColorKeys = 1;  // repaired on reading
    const dynamic_array<uint8_t> data = Write(e.Get());
    // The matrix sits after everything before it in the walk: find it by its pattern.
    const float rowByRow[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    bool found = false;
    // Steps of four are enough because the matrix starts on a 4-byte boundary, and the bound at +
    // 64 keeps memcmp inside the buffer.
    for (size_t at = 0; at + 64 <= data.size(); at += 4)
        if (std::memcmp(data.data() + at, rowByRow, 64) == 0)
            found = true;
    EXPECT_TRUE(found);

    // A class with only a gradient: 68 bytes, whatever its key counts.
    Ref<GradientHolder> holder = New<GradientHolder>();
    // The tree gives the gradient 66 bytes; two bytes of padding bring the stream to 68.
    EXPECT_EQ(Write(holder.Get()).size(), 68u);
    EXPECT_TRUE(holder->gradient);   // a null field is written as a new default object
    // With 8 keys in use the size stays the same, so the key slots are written whether used or not
    // and the count is just one more stored value.
    NativeGradient(holder->gradient).m_NumColorKeys = 8;
    EXPECT_EQ(Write(holder.Get()).size(), 68u);
    TypeTree tree;
    BuildTree(e.Get(), "Everything", tree);
    const std::string dump = Dump(tree);
    // The three lines are searched as one text, so this also checks that key0 follows the gradient
    // node directly and that its own child comes next.
    EXPECT_NE(dump.find("1 gradient GradientNEW 66 8800 v1\n2 key0 ColorRGBA 4 801 v2\n3 rgba unsigned int 4 801 v1\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("1 m Matrix4x4f 64 800 v1\n2 e00 float 4 800 v1\n2 e01 float"), std::string::npos) << dump;

    Ref<Everything> back = New<Everything>();
    ASSERT_TRUE(Read<BinaryReadTransfer>(back.Get(), data));
    // Reading has to undo the row order: a byte comparison of the whole matrix fails if a single
    // element lands in the transposed slot.
    EXPECT_EQ(std::memcmp(&back->m, &e->m, sizeof(Matrix4x4)), 0);
    ASSERT_TRUE(back->gradient);
    // The count 1 was written as it stood and raised to 2 by the read. The second key then gets
    // time 65535, the largest 16-bit value.
    EXPECT_EQ(NativeGradient(back->gradient).m_NumColorKeys, 2);
    EXPECT_EQ(NativeGradient(back->gradient).m_ColorTimes[1], 65535);
}

TEST_F(ScriptFields, TypeTreeNodesOfCollectionsReferencesAndNestedClasses)
{
    Ref<Everything> e = New<Everything>();
    TypeTree tree;
    // The collections of e are null here, yet the fragments below contain their element nodes: the
    // tree follows from the declared types, not from the contents.
    BuildTree(e.Get(), "Everything", tree);
    const std::string dump = Dump(tree);
    // Each fragment starts at a depth 1 field and runs through its children, so it pins the order
    // and depth of the nodes as well as their text. Nested-class elements show the type "Generic
    // Mono", while the field itself keeps the class name Item.
    const char* const expected[] = {
        "1 ints vector -1 800 v1\n2 Array Array -1 800 v1\n3 size int 4 800 v1\n3 data int 4 800 v1\n",
        // Byte elements: "Array" and the field both aligned; the bool's flag on the field.
        "1 flags vector -1 8900 v1 aligned\n2 Array Array -1 900 v1 aligned\n3 size int 4 900 v1\n3 data UInt8 1 900 v1\n",
        ("1 names vector -1 8800 v1\n2 Array Array -1 8800 v1\n3 size int 4 800 v1\n3 data string -1 8800 v1\n"
         "4 Array Array -1 801 v1 aligned\n5 size int 4 801 v1\n5 data char 1 801 v1\n"),
        "1 points vector -1 800 v1\n2 Array Array -1 800 v1\n3 size int 4 800 v1\n3 data Vector3f 12 200800 v1\n4 x float 4 200800 v1\n",
        "1 colors vector -1 800 v1\n2 Array Array -1 800 v1\n3 size int 4 800 v1\n3 data ColorRGBA 4 800 v2\n4 rgba unsigned int 4 801 v1\n",
        "1 items Item -1 8800 v1\n2 Array Array -1 8800 v1\n3 size int 4 800 v1\n3 data Generic Mono -1 8800 v1\n4 id int 4 800 v1\n",
        "1 target PPtr<$GameObject> 12 800 v1\n2 m_FileID int 4 801 v1\n2 m_PathID SInt64 8 801 v1\n",
        "1 pair Pair 8 800 v1\n2 a int 4 800 v1\n2 b float 4 800 v1\n",
        "1 item Item -1 8800 v1\n2 id int 4 800 v1\n",
    };
    for (const char* part : expected)
        EXPECT_NE(dump.find(part), std::string::npos) << part << "\n in " << dump;
    // The stream aligns where the tree says: the bool array is followed by padding.
    Ref<Everything> back = New<Everything>();
    // The tree was built before this array existed and still fits, since lengths are in the data.
    // Three bools take a 4-byte count, 3 bytes and 1 byte of padding.
    e->flags = Array<bool>::From({true, false, true});
    // kept is the last field in the stream, so a wrong alignment or size in any field before it
    // would show up as a value other than 77.
    e->kept = 77;
    ASSERT_TRUE(ReadByTree(back.Get(), "Everything", Write(e.Get()), tree));
    EXPECT_EQ(back->flags->Length(), 3);
    EXPECT_EQ(back->kept, 77);
}

TEST_F(ScriptFields, FilterAndOrderOfEveryKind)
{
    LogCapture log;
    const std::string commands = DescribeScriptFieldCommands(ScriptClassOf<Everything>(), false);
    // The base class field comes first, then the class's own fields in declared order, with the
    // callbacks around the whole. Enums appear as their underlying type: mood as SInt32, small as
    // UInt8. hidden, notSerialized, wide, jagged and self get no command; of these, the log names
    // wide alone.
    EXPECT_EQ(commands,
              "OnBeforeSerialize OnBeforeSerialize\n"
              "SInt32 baseValue\nBool b\nChar c\nSInt8 i8\nUInt8 u8\nSInt16 i16\nUInt16 u16\nSInt32 i32\nUInt32 u32\n"
              "SInt64 i64\nUInt64 u64\nFloat f\nDouble d\nString s\nVector2 v2\nVector3 v3\nVector4 v4\nRect rect\n"
              "Quaternion q\nMatrix4x4 m\nBounds bounds\nColor color\nColor32 color32\nLayerMask mask\nSInt32 mood\n"
              "UInt8 small\nAnimationCurve curve\nGradient gradient\nRectOffset offset\nObjectReference target\n"
              "NestedClass pair\n  SInt32 a\n  Float b\n"
              "NestedClass item\n  OnBeforeSerialize OnBeforeSerialize\n  SInt32 id\n  String label\n  OnAfterDeserialize OnAfterDeserialize\n"
              "Collection<SInt32> ints\nCollection<Bool> flags\nCollection<String> names\nCollection<Vector3> points\n"
              "NestedCollection items\n  OnBeforeSerialize OnBeforeSerialize\n  SInt32 id\n  String label\n  OnAfterDeserialize OnAfterDeserialize\n"
              "Collection<Color32> colors\nSInt32 kept\n"
              "OnAfterDeserialize OnAfterDeserialize\n");
    EXPECT_TRUE(log.ExpectMessages({"Unsupported enum type 'FieldTest.Wide' used for field 'wide' in class 'Everything'"})) << log.ConsoleText();
    // The remapper's queue holds only what may reference engine objects.
    EXPECT_EQ(DescribeScriptFieldCommands(ScriptClassOf<Everything>(), true),
              "OnBeforeSerialize OnBeforeSerialize\nObjectReference target\n"
              "NestedClass item\n  OnBeforeSerialize OnBeforeSerialize\n  OnAfterDeserialize OnAfterDeserialize\n"
              "NestedCollection items\n  OnBeforeSerialize OnBeforeSerialize\n  OnAfterDeserialize OnAfterDeserialize\n"
              "OnAfterDeserialize OnAfterDeserialize\n");
}

TEST_F(ScriptFields, DepthLimitLeavesOutDeepClassFieldsWithOneWarning)
{
    LogCapture log;
    const std::string commands = DescribeScriptFieldCommands(ScriptClassOf<Loop>(), false);
    // Loop.link (0) > LoopLink.loop (1) > ... the eighth level is left out.
    EXPECT_EQ(commands,
              "NestedClass link\n  NestedClass loop\n    NestedClass link\n      NestedClass loop\n        NestedClass link\n"
              "          NestedClass loop\n            NestedClass link\n              NestedClass loop\n");
    // The doubled backslashes put a backslash and an n into the expected text, not line breaks.
    // The hierarchy runs from the refused field at level 8 back to the root field at 0.
    EXPECT_TRUE(log.ExpectMessages({"Serialization depth limit 7 exceeded at 'FieldTest::Loop.link'. There may be an object composition cycle in one or "
                                    "more of your serialized classes.\\n\\nSerialization hierarchy:\\n"
                                    "8: FieldTest::Loop.link\\n7: FieldTest::LoopLink.loop\\n6: FieldTest::Loop.link\\n5: FieldTest::LoopLink.loop\\n"
                                    "4: FieldTest::Loop.link\\n3: FieldTest::LoopLink.loop\\n2: FieldTest::Loop.link\\n1: FieldTest::LoopLink.loop\\n"
                                    "0: FieldTest::Loop.link\\n"}))
        << log.ConsoleText();
}

// Fills fields of many kinds with values that a wrong width, sign or order would change, then
// writes, reads into a fresh object and compares. Both callback logs are checked as well.
TEST_F(ScriptFields, EveryKindRoundTripsPlainAndSwappedWithCallbacksInOrder)
{
    Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>(String::New("Target"));
    Ref<Everything> e = New<Everything>();
    e->b = true;
    e->c = u'A';
    e->i8 = -5;
    e->i16 = -300;
    e->u16 = 60000;
    // Needs more than 32 bits and is negative, so losing the upper half or the sign would show.
    e->i64 = -(int64_t(1) << 40);
    e->u64 = ~uint64_t(0);
    e->d = 0.1;
    // The accented letter takes two bytes in UTF-8, so the text has five characters but six bytes.
    e->s = String::New("h\xC3\xA9llo");
    e->v3 = Vector3(1, 2, 3);
    e->rect = Rect(1, 2, 3, 4);
    e->color32 = Color32(0x10, 0x20, 0x30, 0x40);
    e->mask = LayerMask(0x55);
    e->mood = Mood::Angry;
    e->curve = New<OrvanEngine::AnimationCurve>();
    ::Keyframe k;
    k.time = 1;
    k.value = 2;
    k.inSlope = 3;
    k.outSlope = 4;
    NativeCurve(e->curve).m_Curve.push_back(k);
    e->offset = New<RectOffset>(1, 2, 3, 4);
    e->target = go;
    e->pair = {7, 0.5f};
    e->item = New<Item>();
    e->item->id = 11;
    e->ints = Array<int32_t>::From({1, 2, 3});
    e->flags = Array<bool>::From({true, false, true});
    e->names = New<List<Ref<String>>>();
    e->names->Add(String::New("x"));
    // A string has no null form in the stream: this entry is written with length 0 and comes back
    // as "".
    e->names->Add(nullptr);
    e->items = New<Array<Ref<Item>>>(2);   // null elements get new instances
    e->kept = 66;
    // hidden is outside the stream. The source holds 55 and the target is set to 1 before reading,
    // so finding 1 afterwards shows that the read left the field alone.
    e->hidden = 55;

    const dynamic_array<uint8_t> data = Write(e.Get());
    // Writing calls just the "before" callbacks, the owner's ahead of those of its nested objects.
    // The two entries with id 0 come from the instances made for the null elements of items.
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"before", "item before 11", "item before 0", "item before 0"}));
    ASSERT_TRUE((*e->items)[0]);

    CallbackLog().clear();
    Ref<Everything> back = New<Everything>();
    back->hidden = 1;
    ASSERT_TRUE(Read<BinaryReadTransfer>(back.Get(), data));
    // Reading calls just the "after" callbacks, and in the opposite nesting: each item is finished
    // before its owner, so the owner's callback can already use its items.
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"item after 11", "item after 0", "item after 0", "after"}));
    EXPECT_TRUE(back->b);
    EXPECT_EQ(back->c, u'A');
    EXPECT_EQ(back->i8, -5);
    EXPECT_EQ(back->i16, -300);
    EXPECT_EQ(back->u16, 60000);
    EXPECT_EQ(back->i64, -(int64_t(1) << 40));
    EXPECT_EQ(back->u64, ~uint64_t(0));
    EXPECT_EQ(back->d, 0.1);
    EXPECT_EQ(ToUTF8(back->s), "h\xC3\xA9llo");
    EXPECT_EQ(back->v3.y, 2);
    EXPECT_EQ(back->rect.height, 4);
    EXPECT_EQ(back->color32.r, 0x10);
    EXPECT_EQ(back->color32.a, 0x40);
    EXPECT_EQ(back->mask.m_Mask, 0x55);
    EXPECT_EQ(back->mood, Mood::Angry);
    ASSERT_TRUE(back->curve);
    ASSERT_EQ(NativeCurve(back->curve).m_Curve.size(), 1u);
    EXPECT_EQ(NativeCurve(back->curve).m_Curve[0].outSlope, 4);
    EXPECT_EQ(back->offset->get_bottom(), 4);
    // The stream carries a reference to the game object, not a copy of it, so go must still exist
    // during the read and is destroyed at the end of the test.
    EXPECT_TRUE(back->target == go);
    EXPECT_EQ(back->pair.a, 7);
    EXPECT_EQ(back->item->id, 11);
    ASSERT_EQ(back->ints->Length(), 3);
    EXPECT_EQ((*back->ints)[2], 3);
    EXPECT_TRUE((*back->flags)[0]);
    EXPECT_FALSE((*back->flags)[1]);
    ASSERT_EQ(back->names->Count(), 2);
    EXPECT_EQ(ToUTF8((*back->names)[0]), "x");
    EXPECT_EQ(ToUTF8((*back->names)[1]), "");
    ASSERT_EQ(back->items->Length(), 2);
    EXPECT_TRUE((*back->items)[1]);
    EXPECT_EQ(back->kept, 66);
    EXPECT_EQ(back->hidden, 1);
    // A null array is written as an empty one and read back empty, not null.
    ASSERT_TRUE(back->colors);
    EXPECT_EQ(back->colors->Length(), 0);
    OrvanEngine::Object::DestroyImmediate(go);
}

TEST_F(ScriptFields, SwappedReadReversesMultiByteValuesAndKeepsColor32Bytes)
{
    // bool, int 0x01020304, byte, "ab" in the other byte order.
    const dynamic_array<uint8_t> big = []{
        dynamic_array<uint8_t> d(kMemTempAlloc);
        // Only the int and the string length differ from the native form: 1, 2, 3, 4 and 0, 0, 0,
        // 2. The bool, the byte and the characters are single bytes and have nothing to reverse.
        const uint8_t bytes[20] = {1, 0, 0, 0, 1, 2, 3, 4, 0xAB, 0, 0, 0, 0, 0, 0, 2, 'a', 'b', 0, 0};
        d.assign(bytes, bytes + 20);
        return d;
    }();
    for (int pass = 0; pass < 2; ++pass)   // the swapped queue is built anew each time
    {
        Ref<Basic> back = New<Basic>();
        ASSERT_TRUE(Read<SwappedBinaryReadTransfer>(back.Get(), big));
        EXPECT_TRUE(back->flag);
        EXPECT_EQ(back->number, 0x01020304);
        EXPECT_EQ(back->byte, 0xAB);
        EXPECT_EQ(ToUTF8(back->text), "ab");
    }
    // A Color32 keeps its stored bytes; a double reads as a whole reversed.
    Ref<Everything> e = New<Everything>();
    e->color32 = Color32(0x10, 0x20, 0x30, 0x40);
    e->d = 1.0;
    const dynamic_array<uint8_t> plain = Write(e.Get());
    // The rest of the copy stays in native order. The checks still hold because the fields ahead
    // of d have fixed sizes, and the string between d and color32 is empty: its length 0 is the
    // same in both orders, so color32 is met at the right place.
    dynamic_array<uint8_t> swapped(plain);
    // d is the 8-byte value right after f: locate by pattern and reverse it.
    const uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    for (size_t at = 0; at + 8 <= swapped.size(); at += 4)
        if (std::memcmp(swapped.data() + at, one, 8) == 0)
        {
            std::reverse(swapped.data() + at, swapped.data() + at + 8);
            break;
        }
    Ref<Everything> back = New<Everything>();
    // Only the two values checked are known to be swapped; the rest may read as anything.
    LogCapture quiet;
    // The result is ignored on purpose: later counts in native order can look huge to the swapping
    // reader and make it report an error.
    Read<SwappedBinaryReadTransfer>(back.Get(), swapped);
    EXPECT_EQ(back->d, 1.0);
    EXPECT_EQ(back->color32.r, 0x10);
    EXPECT_EQ(back->color32.a, 0x40);
}

TEST_F(ScriptFields, ChangedClassReadsOldDataByStoredTree)
{
    // The int to float change of count depends on these conversions, so they have to be registered
    // before the read by tree. They are taken out again at the end of the test.
    RegisterReadConversions();
    Ref<ShapeOld> old = New<ShapeOld>();
    old->count = 5;
    old->ratio = 2.5f;
    old->label = 3;
    // Stored between label and position with no field in the new class to receive it. position
    // must still read as 1, 2, 3, so the reader has to step over these four bytes.
    old->removed = 9;
    old->position = Vector3(1, 2, 3);
    old->flag = true;
    TypeTree tree;
    // Both classes are presented under the root name "Shape", which makes the old tree count as an
    // earlier layout of the new class.
    BuildTree(old.Get(), "Shape", tree);
    const dynamic_array<uint8_t> data = Write(old.Get());

    Ref<ShapeNew> now = New<ShapeNew>();
    // A value other than "" beforehand, so the empty string checked below is known to come from
    // the read.
    now->label = String::New("before");
    ASSERT_TRUE(ReadByTree(now.Get(), "Shape", data, tree));
    EXPECT_EQ(now->added, 42);             // not in the data
    EXPECT_EQ(now->position.z, 3);         // found by name after a new field
    EXPECT_EQ(now->count, 5.0f);           // int to float converted
    EXPECT_EQ(now->ratio, 9);              // float to int: no conversion, kept
    EXPECT_EQ(ToUTF8(now->label), "");     // int to string: empty
    EXPECT_TRUE(now->flag);
    UnregisterReadConversions();
}

TEST_F(ScriptFields, StoredTreeReadKeepsOrReplacesArrays)
{
    Ref<Everything> e = New<Everything>();
    e->ints = Array<int32_t>::From({1, 2, 3});
    e->items = New<Array<Ref<Item>>>(0);
    TypeTree tree;
    BuildTree(e.Get(), "Everything", tree);
    const dynamic_array<uint8_t> data = Write(e.Get());

    Ref<Everything> same = New<Everything>();
    // A second reference to the array, kept so that its identity can be compared after the read;
    // equal contents alone would not tell reuse from replacement.
    Ref<Array<int32_t>> three = Array<int32_t>::From({0, 0, 0});
    same->ints = three;
    // Four elements against none stored: the old array must not survive with its former length.
    same->items = New<Array<Ref<Item>>>(4);
    ASSERT_TRUE(ReadByTree(same.Get(), "Everything", data, tree));
    EXPECT_EQ(same->ints.Get(), three.Get());    // same length: the array is kept
    EXPECT_EQ((*same->ints)[1], 2);
    EXPECT_EQ(same->items->Length(), 0);          // 0 stored elements: a new empty array

    Ref<Everything> longer = New<Everything>();
    // Longer than the stored array, so keeping it would leave two stale elements at the end. The
    // read has to end with exactly 3.
    longer->ints = Array<int32_t>::From({0, 0, 0, 0, 0});
    ASSERT_TRUE(ReadByTree(longer.Get(), "Everything", data, tree));
    EXPECT_EQ(longer->ints->Length(), 3);
}

TEST_F(ScriptFields, DamagedCountsAreRefusedBeforeAnyAllocation)
{
    // A nested-class array of 0x7FFFFFFF elements in a few bytes, and a string of 2 GB.
    Ref<Everything> e = New<Everything>();
    dynamic_array<uint8_t> data = Write(e.Get());
    // Overwrite every 4-byte slot in turn with a huge count: no read may allocate or crash.
    for (size_t at = 0; at + 4 <= data.size(); at += 4)
    {
        // A fresh copy for each position, so that exactly one slot is damaged per pass.
        dynamic_array<uint8_t> damaged(data);
        // The largest positive int32. It passes a check for negative counts, and multiplied by an
        // element size of 4 it no longer fits in 32 bits.
        const int32_t huge = 0x7FFFFFFF;
        std::memcpy(damaged.data() + at, &huge, 4);
        Ref<Everything> back = New<Everything>();
        LogCapture quiet;
        // No result is expected here, because the outcome depends on the slot: in a plain int the
        // value is valid data, in a count it must be refused.
        Read<BinaryReadTransfer>(back.Get(), damaged);
        // A read that stops early may leave the field null, so the length is looked at only if
        // there is an array. The limit of 1000 is far above the real lengths and far below the
        // damaged count.
        if (back->items)
        {
            EXPECT_LT(back->items->Length(), 1000);
        }
        if (back->ints)
        {
            EXPECT_LT(back->ints->Length(), 1000);
        }
    }
}

TEST_F(ScriptFields, ReferencesResolveOnlyToObjectsOfTheFieldsClass)
{
    Ref<OrvanEngine::GameObject> go = New<OrvanEngine::GameObject>(String::New("Target"));
    Ref<Everything> e = New<Everything>();
    e->target = go;
    dynamic_array<uint8_t> data = Write(e.Get());
    Ref<Everything> back = New<Everything>();
    ASSERT_TRUE(Read<BinaryReadTransfer>(back.Get(), data));
    EXPECT_TRUE(back->target == go);

    // The same bytes naming an object of another class (the game object's transform).
    const int32_t goID = go->GetInstanceID();
    const int32_t transformID = go->get_transform()->GetInstanceID();
    // Swaps the stored ID in place. The reference stays well formed and names a living object;
    // just the class behind it no longer fits the field.
    for (size_t at = 0; at + 4 <= data.size(); at += 4)
        if (std::memcmp(data.data() + at, &goID, 4) == 0)
            std::memcpy(data.data() + at, &transformID, 4);
    Ref<Everything> wrong = New<Everything>();
    // The read itself succeeds: an object of the wrong class gives a null field, not a stream
    // error.
    ASSERT_TRUE(Read<BinaryReadTransfer>(wrong.Get(), data));
    EXPECT_TRUE(ReferenceEquals(wrong->target, nullptr));

    // The remapper visits the reference and writes the new one back.
    struct Functor : GenerateIDFunctor
    {
        InstanceID from, to;
        int visits = 0;
        // Counts the references the remapper hands over and exchanges a single ID; any other comes
        // back unchanged.
        InstanceID GenerateInstanceID(InstanceID id, uint32_t) override
        {
            ++visits;
            return id == from ? to : id;
        }
    } functor;
    Ref<OrvanEngine::GameObject> other = New<OrvanEngine::GameObject>(String::New("Other"));
    functor.from = goID;
    functor.to = other->GetInstanceID();
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    CallbackLog().clear();
    Walk{e.Get()}.Transfer(remap);
    // Everything has one reference field in the remapper's queue, target, so one visit is
    // expected.
    EXPECT_EQ(functor.visits, 1);
    EXPECT_TRUE(e->target == other);
    // Remapping both looks at the object and changes it, so "before" and "after" both run, unlike
    // in a plain write or read. The item has id 0 because it is a default object, and items is
    // without elements and adds no entries.
    EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"before", "item before 0", "item after 0", "after"}));
    OrvanEngine::Object::DestroyImmediate(go);
    OrvanEngine::Object::DestroyImmediate(other);
}

TEST_F(ScriptFields, ElementsWithoutSerializedFieldsReadBackByEveryReader)
{
    // Such elements take no bytes: their count alone stands in the stream.
    Ref<EmptyHolder> holder = New<EmptyHolder>();
    holder->before = 11;
    holder->empties = New<Array<Ref<Empty>>>(3);
    holder->emptyList = New<List<Ref<Empty>>>();
    for (int i = 0; i < 5; ++i)
        holder->emptyList->Add(New<Empty>());
    // After this count just the four bytes of after are left. A reader that compared counts with
    // the remaining bytes would refuse 1000, although such elements need no bytes at all.
    holder->emptyValues = New<Array<EmptyValue>>(1000);   // far more than the bytes left
    holder->after = 22;
    const dynamic_array<uint8_t> data = Write(holder.Get());
    // Five words of four bytes: 11, the counts 3, 5 and 1000, and 22.
    ASSERT_EQ(data.size(), 20u);
    TypeTree tree;
    BuildTree(holder.Get(), "EmptyHolder", tree);
    // The element node has size 0, which is how the stored tree shows that the elements occupy
    // nothing in the stream.
    EXPECT_NE(Dump(tree).find("3 data Generic Mono 0 "), std::string::npos) << Dump(tree);

    // Shared by both readers, with the name added to the failure text. A failed ASSERT inside
    // leaves just this lambda, so the caller goes on to its log check.
    const auto check = [](const Ref<EmptyHolder>& back, const char* reader) {
        EXPECT_EQ(back->before, 11) << reader;
        ASSERT_TRUE(back->empties) << reader;
        ASSERT_EQ(back->empties->Length(), 3) << reader;
        EXPECT_TRUE((*back->empties)[2]) << reader;
        ASSERT_TRUE(back->emptyList) << reader;
        EXPECT_EQ(back->emptyList->Count(), 5) << reader;
        ASSERT_TRUE(back->emptyValues) << reader;
        EXPECT_EQ(back->emptyValues->Length(), 1000) << reader;
        EXPECT_EQ(back->after, 22) << reader;
    };
    {
        LogCapture log;
        Ref<EmptyHolder> back = New<EmptyHolder>();
        EXPECT_TRUE(Read<BinaryReadTransfer>(back.Get(), data));
        check(back, "binary");
        EXPECT_TRUE(log.ExpectNothing());
    }
    {
        LogCapture log;
        Ref<EmptyHolder> back = New<EmptyHolder>();
        EXPECT_TRUE(ReadByTree(back.Get(), "EmptyHolder", data, tree));
        check(back, "stored tree");
        EXPECT_TRUE(log.ExpectNothing());
    }
}

TEST_F(ScriptFields, CountsOfElementsWithoutBytesAreCapped)
{
    // A count beyond the cap is damage, whatever reader meets it; one at the cap reads.
    struct Case
    {
        int32_t count;
        bool healthy;
    };
    // The two values around the cap, 65536 and 65537, fix it exactly. The other two cover a huge
    // count and a negative one.
    const Case cases[] = {{65536, true}, {65537, false}, {0x7FFFFFFF, false}, {-1, false}};
    Ref<EmptyHolder> holder = New<EmptyHolder>();
    holder->emptyValues = New<Array<EmptyValue>>(1);
    TypeTree tree;
    BuildTree(holder.Get(), "EmptyHolder", tree);
    for (const Case& c : cases)
    {
        // Set anew for each case, although its one element leaves no trace but the count, which is
        // overwritten next.
        holder->empties = New<Array<Ref<Empty>>>(1);
        dynamic_array<uint8_t> data = Write(holder.Get());
        // before, then the three counts: empties is the second word.
        std::memcpy(data.data() + 4, &c.count, 4);
        Ref<EmptyHolder> back = New<EmptyHolder>();
        LogCapture quiet;
        EXPECT_EQ(Read<BinaryReadTransfer>(back.Get(), data), c.healthy) << c.count;
        ASSERT_TRUE(back->empties) << c.count;
        // After a refused count the plain reader leaves an empty array, not a null field, which is
        // why the line above can insist on one.
        EXPECT_EQ(back->empties->Length(), c.healthy ? c.count : 0) << c.count;
        Ref<EmptyHolder> byTree = New<EmptyHolder>();
        EXPECT_EQ(ReadByTree(byTree.Get(), "EmptyHolder", data, tree), c.healthy) << c.count;
        // For the stored-tree reader a null field and an empty array are both accepted after a
        // refusal, so null counts as length 0.
        EXPECT_EQ(byTree->empties ? byTree->empties->Length() : 0, c.healthy ? c.count : 0) << c.count;
    }
}

TEST_F(ScriptFields, DepthLimitComesBeforeTheAccessRulesAndNamesTheScriptAsset)
{
    // At the limit the private link comes first: it is the field the warning names.
    std::string hierarchy = "8: FieldTest::Knot.hidden\\n";
    // Adds levels 7 to 0 below the refused field: odd levels are KnotLink.knot and even ones
    // Knot.link. Level 8 is even and so falls in Knot, whose first declared field is hidden.
    for (int level = 7; level >= 0; --level)
        hierarchy += std::to_string(level) + (level % 2 ? ": FieldTest::KnotLink.knot\\n" : ": FieldTest::Knot.link\\n");
    {
        LogCapture log;
        DescribeScriptFieldCommands(ScriptClassOf<Knot>(), false);
        EXPECT_TRUE(log.ExpectMessages({"Serialization depth limit 7 exceeded at 'FieldTest::Knot.hidden'. There may be an object composition cycle in "
                                        "one or more of your serialized classes.\\n\\nSerialization hierarchy:\\n" + hierarchy}))
            << log.ConsoleText();
        // Knot has two fields at the limit, hidden and link, yet one warning is logged for the
        // whole queue.
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].instanceID, 0);   // no script asset for this class
    }
    // A script component's queue: the warning carries the component's script asset,
    // which the scripting manager maps to its class.
    auto* manager = static_cast<MonoManager*>(CreateObjectFromCode(ClassID(MonoManager)));
    // The assembly list has to be in place before AwakeAfterLoad, which runs below with its log
    // output captured.
    manager->m_AssemblyNames = {"OrvanEngine.dll", "FieldTest.dll"};
    SetManager(kMonoManager, manager);
    {
        LogCapture quiet;   // this world has not every class the manager looks for
        manager->AwakeAfterLoad(0);
    }
    // The script asset ties KnotBehaviour to an instance ID; the warning below is expected to
    // carry that ID instead of the 0 seen for a plain class.
    MonoScript* script = MonoScript::CreateForClass(ScriptClassOf<KnotBehaviour>());
    ASSERT_NE(script, nullptr);
    {
        LogCapture log;
        DescribeScriptFieldCommands(ScriptClassOf<KnotBehaviour>(), false);
        const std::vector<CapturedLogRecord> records = log.Records();
        ASSERT_EQ(records.size(), 1u);
        // The component adds one level on top: its knot is level 0, Knot.link level 1, and
        // KnotLink.knot falls on the even levels, so it is the field at level 8. rfind with
        // position 0 tests for a prefix, leaving the hierarchy text unchecked.
        EXPECT_EQ(records[0].message.rfind("Serialization depth limit 7 exceeded at 'FieldTest::KnotLink.knot'.", 0), 0u) << records[0].message;
        EXPECT_EQ(records[0].instanceID, script->GetInstanceID());
    }
    ::DestroyObject(script);
    // The slot is emptied before the manager is destroyed, so that it does not go on pointing to a
    // dead object.
    SetManager(kMonoManager, nullptr);
    ::DestroyObject(manager);
}

// The object of a class-typed field: the one held, or a default one made (and kept in the
// field only when asked), always reported with the field's declared class.
TEST_F(ScriptFields, AFieldsObjectIsTheOneItHoldsOrANewDefaultKeptOnlyWhenAsked)
{
    Ref<CountedHolder> holder = New<CountedHolder>();
    // Looked up in the holder's own image, because class names can repeat between images and the
    // comparisons below are by pointer.
    const ScriptClass* declared = ScriptingClassFromImage(holder->GetScriptClass()->image, "FieldTest", "Counted");
    const ScriptField* field = ScriptingClassGetField(holder->GetScriptClass(), "held");
    ASSERT_NE(declared, nullptr);
    ASSERT_NE(field, nullptr);
    ScriptDataRef owner;
    owner.data = holder.Get();

    // No owner data: nothing is made.
    Counted::Constructions() = 0;
    const ScriptDataRef none = GetOrCreateFieldObject(*field, ScriptDataRef{}, true);
    EXPECT_TRUE(none.isObject);
    EXPECT_EQ(none.data, nullptr);
    EXPECT_EQ(none.scriptClass, nullptr);
    EXPECT_EQ(Counted::Constructions(), 0);

    // Not kept: a fresh instance each call, the field stays empty.
    const ScriptDataRef first = GetOrCreateFieldObject(*field, owner, false);
    const ScriptDataRef second = GetOrCreateFieldObject(*field, owner, false);
    ASSERT_NE(first.data, nullptr);
    EXPECT_NE(first.data, second.data);
    EXPECT_EQ(first.scriptClass, declared);
    EXPECT_TRUE(holder->held.IsNullReference());
    // One construction for each of the two calls, and no more.
    EXPECT_EQ(Counted::Constructions(), 2);

    // Kept: made once, stored, and the same object after.
    const ScriptDataRef made = GetOrCreateFieldObject(*field, owner, true);
    EXPECT_EQ(made.data, holder->held.Get());
    EXPECT_EQ(GetOrCreateFieldObject(*field, owner, true).data, made.data);
    EXPECT_EQ(Counted::Constructions(), 3);

    // An object of a derived class is given as it is, with the declared class and no construction.
    holder->held = New<CountedDerived>();
    // Making a CountedDerived runs Counted's constructor as well, so the reset has to come after
    // the assignment above.
    Counted::Constructions() = 0;
    const ScriptDataRef derived = GetOrCreateFieldObject(*field, owner, true);
    EXPECT_EQ(derived.data, holder->held.Get());
    // The declared class is reported although the object is of a derived one: a walk driven by
    // this result covers the fields of the declared type.
    EXPECT_EQ(derived.scriptClass, declared);
    EXPECT_EQ(Counted::Constructions(), 0);
    // This runtime lays bare value data out as objects: the same field at the same place.
    owner.isObject = false;
    EXPECT_EQ(GetOrCreateFieldObject(*field, owner, true).data, holder->held.Get());
}

// Reading into a holder whose field is empty makes one object and keeps it in the field.
TEST_F(ScriptFields, AReadIntoAnEmptyClassFieldMakesOneObjectAndKeepsIt)
{
    Ref<CountedHolder> source = New<CountedHolder>();
    source->before = 3;
    source->held = New<Counted>();
    source->held->value = 41;
    const dynamic_array<uint8_t> data = Write(source.Get());
    Ref<CountedHolder> back = New<CountedHolder>();
    // Reset after the source's object was made, so that just the constructions during the read are
    // counted.
    Counted::Constructions() = 0;
    ASSERT_TRUE(Read<BinaryReadTransfer>(back.Get(), data));
    ASSERT_FALSE(back->held.IsNullReference());
    EXPECT_EQ(back->held->value, 41);
    EXPECT_EQ(back->before, 3);
    // Exactly one: a temporary object made and thrown away on the way would raise the count to 2,
    // even with the right value in the field.
    EXPECT_EQ(Counted::Constructions(), 1);
}
