#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Serialize/CommonTypeTreeStrings.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
TestMaterial* MakeNamed(MemoryLabel label = kMemBaseObject)
{
    EnsureObjectsTestClasses();
    return static_cast<TestMaterial*>(ProduceObject(ClassID(Material), 0, label, kCreateObjectDefault));
}
} // namespace

TEST(ConstantString, CommonNamesCostNothingAndHeapNamesAreShared)
{
    ConstantString empty;
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_FALSE(empty.owns_heap_block());

    ConstantString base("Base", kMemString);
    EXPECT_FALSE(base.owns_heap_block());
    EXPECT_EQ(base.c_str(), kCommonTypeTreeStrings + 55);

    ConstantString* first = new ConstantString("a heap name", kMemFont);
    ASSERT_TRUE(first->owns_heap_block());
    ConstantString copy(*first);
    EXPECT_EQ(copy.c_str(), first->c_str());
    EXPECT_EQ(copy.heap_reference_count(), 2);
    delete first;
    EXPECT_STREQ(copy.c_str(), "a heap name");
    EXPECT_EQ(copy.heap_reference_count(), 1);
    EXPECT_EQ(copy.heap_label(), kMemFont);
    copy.release();
    EXPECT_STREQ(copy.c_str(), "");
}

TEST(ConstantString, AssigningItsOwnTextOrATailOfItKeepsTheText)
{
    struct Case
    {
        const char* text;
        size_t offset;   // the assigned text starts this far into the string's own
        const char* expected;
    };
    const Case cases[] = {
        {"a name of its own", 0, "a name of its own"},
        {"a name of its own", 2, "name of its own"},
        {"Base", 0, "Base"},   // a common name
    };
    for (const Case& c : cases)
    {
        ConstantString s(c.text, kMemString);
        s.assign(s.c_str() + c.offset, kMemString);
        EXPECT_STREQ(s.c_str(), c.expected);
        EXPECT_EQ(s.heap_reference_count(), s.owns_heap_block() ? 1 : 0);
    }
    // Renaming an object to a part of its own name goes through the same path.
    TestMaterial* named = MakeNamed();
    named->SetName("renamed to a tail");
    named->SetName(named->GetName() + 8);
    EXPECT_STREQ(named->GetName(), "to a tail");
    DestroyObject(named);
}

TEST(ConstantString, CopiesReleasedOnManyThreadsFreeTheBlockOnce)
{
    ConstantString original("shared between threads", kMemString);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&original] {
            for (int i = 0; i < 2000; ++i)
            {
                ConstantString copy(original);
                ConstantString other;
                other = copy;
            }
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(original.heap_reference_count(), 1);
}

TEST(NamedObject, NamesAreEmptyAtFirstAndKeptUnderTheObjectsLabel)
{
    TestMaterial* named = MakeNamed(kMemFont);
    EXPECT_STREQ(named->GetName(), "");
    EXPECT_FALSE(named->GetNameString().owns_heap_block());

    named->SetName("Base");
    EXPECT_FALSE(named->GetNameString().owns_heap_block());
    named->SetName("Brick wall");
    const char* first = named->GetName();
    named->SetName("Brick wall");
    EXPECT_EQ(named->GetName(), first);   // an equal text allocates nothing more
    EXPECT_EQ(named->GetNameString().heap_label(), kMemFont);

    // A name read from data is kept under "String".
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(*named, data);
    ASSERT_EQ(data.size(), 4u + 10 + 2);
    TestMaterial* read = MakeNamed(kMemFont);
    EXPECT_TRUE(ReadObjectFromVector(*read, data));
    EXPECT_STREQ(read->GetName(), "Brick wall");
    EXPECT_EQ(read->GetNameString().heap_label(), kMemString);
    DestroyObject(named);
    DestroyObject(read);
}

TEST(NamedObject, TypeTreeIsBaseOfNamedObjectWithAnAlignedName)
{
    TestMaterial* named = MakeNamed();
    TypeTree tree;
    GenerateTypeTree(*named, tree);
    ASSERT_EQ(tree.GetNodeCount(), 5u);
    EXPECT_STREQ(tree.GetFieldName(0), "Base");
    EXPECT_STREQ(tree.GetTypeName(0), "NamedObject");
    EXPECT_STREQ(tree.GetFieldName(1), "m_Name");
    EXPECT_STREQ(tree.GetTypeName(1), "string");
    EXPECT_EQ(tree.GetNode(1).metaFlags, 0x8001u);
    EXPECT_EQ(tree.GetNode(2).metaFlags, 0x4001u);

    // Read by a stored tree that lacks the name: the name stays.
    named->SetName("kept");
    TypeTree empty;
    empty.SetFieldName(0, "Base");
    empty.SetTypeName(0, "NamedObject");
    dynamic_array<uint8_t> none(kMemTempAlloc);
    EXPECT_TRUE(ReadObjectFromVectorByTypeTree(*named, none, empty));
    EXPECT_STREQ(named->GetName(), "kept");

    TestMaterial* source = MakeNamed();
    source->SetName("from the tree");
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(*source, data);
    EXPECT_TRUE(ReadObjectFromVectorByTypeTree(*named, data, tree));
    EXPECT_STREQ(named->GetName(), "from the tree");
    DestroyObject(named);
    DestroyObject(source);
}
