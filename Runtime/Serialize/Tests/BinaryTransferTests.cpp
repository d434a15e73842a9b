/*
 * Tests binary transfer by writing objects and small structs to bytes, reading them back and
 * checking the result against hand-computed bytes, sizes and offsets. Each local struct exercises
 * a layout or flag rule through one templated Transfer, which serves writing, reading and
 * remapping alike. Further tests damage valid bytes, remap or collect references, copy between
 * objects and load objects through PPtr. Tests that need a persistent manager register a local
 * provider, run their conversions and then unregister it, in that order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The text holds a backslash followed by an n, not a line break, and is compared exactly with the
// captured log message.
const char* const kCorrupted = "The file 'MemoryStream' is corrupted! Remove it and launch orvan again!\\n[Position out of bounds!]";
const char* const kReadError = "Error while reading serialized data.";

// The values reach several edge cases at once: 41 label characters and 5 raw bytes that do not end
// on a multiple of four, an empty string between two others, negative numbers, and reference IDs
// of both signs.
void Fill(TestRecord& r)
{
    r.m_Count = -77;
    r.m_Weight = 2.5f;
    r.m_Flag = 9;
    r.m_Label = "a label longer than twenty-two characters";
    r.m_Values = {1, -2, 3};
    {
        const uint8_t b[] = {5, 6, 7, 8, 9};
        r.m_Bytes.assign(b, b + 5);
    }
    r.m_Names = {"x", "", "yz"};
    r.m_Table = {{"one", 1}, {"two", 2}};
    r.m_Points = {{1, 2, 3}, {4, 5, 6}};
    r.m_Strong.SetInstanceID(1234);
    r.m_Weak.SetInstanceID(-56);
}

void ExpectSame(const TestRecord& a, const TestRecord& b)
{
    EXPECT_EQ(a.m_Count, b.m_Count);
    EXPECT_EQ(a.m_Weight, b.m_Weight);
    EXPECT_EQ(a.m_Flag, b.m_Flag);
    EXPECT_EQ(a.m_Label, b.m_Label);
    EXPECT_EQ(a.m_Values, b.m_Values);
    // The size check has to stop the comparison, because memcmp with a.m_Bytes.size() would read
    // past a shorter b. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.m_Bytes.size(), b.m_Bytes.size());
    EXPECT_EQ(std::memcmp(a.m_Bytes.data(), b.m_Bytes.data(), a.m_Bytes.size()), 0);
    EXPECT_EQ(a.m_Names, b.m_Names);
    EXPECT_EQ(a.m_Table, b.m_Table);
    ASSERT_EQ(a.m_Points.size(), b.m_Points.size());
    for (size_t i = 0; i < a.m_Points.size(); ++i)
        EXPECT_EQ(a.m_Points[i].z, b.m_Points[i].z);
    EXPECT_EQ(a.m_Strong.GetInstanceID(), b.m_Strong.GetInstanceID());
    EXPECT_EQ(a.m_Weak.GetInstanceID(), b.m_Weak.GetInstanceID());
}

// Swaps every value of a known layout, to make the other machine's bytes.
struct SmallLayout
{
    int32_t a = 0;
    int16_t b = 0;
    float c = 0;
    core::string s;
    std::vector<uint32_t> list;
    static const char* GetTypeString() { return "Small"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(a, "a");
        t.Transfer(b, "b");
        // a and b take 4 + 2 = 6 bytes, so two padding bytes follow and c starts at offset 8.
        t.Align();
        t.Transfer(c, "c");
        // The string pads itself to a multiple of four, so no Align is needed before the list.
        t.Transfer(s, "s");
        t.Transfer(list, "list");
    }
};

// A persistent manager that maps instance ID n to (file 3, local n * 10).
struct FakeProvider : PersistentObjectProvider
{
    Object* LoadObject(InstanceID) override { return nullptr; }
    Object* GetObjectOnLoadingThread(InstanceID) override { return nullptr; }
    Object* FindCompletedInActivationQueue(InstanceID) override { return nullptr; }
    bool IsObjectProducible(InstanceID) override { return false; }
    void MakeObjectUnpersistent(InstanceID, bool) override {}
    // Undoes InstanceIDToLocal: (3, 120) gives 120 / 10 = 12. Any other file index gives 0, the
    // null reference.
    InstanceID LocalToInstanceID(const LocalSerializedObjectIdentifier& l) override
    {
        return l.localSerializedFileIndex == 3 ? static_cast<InstanceID>(l.localIdentifierInFile / 10) : 0;
    }
    LocalSerializedObjectIdentifier InstanceIDToLocal(InstanceID id) override
    {
        LocalSerializedObjectIdentifier l;
        l.localSerializedFileIndex = 3;
        l.localIdentifierInFile = static_cast<int64_t>(id) * 10;
        return l;
    }
};
struct S
{
    core::string text;
    static const char* GetTypeString() { return "S"; }
    template <class T>
    void Transfer(T& t) { t.Transfer(text, "text"); }
};

struct V
{
    std::vector<int32_t> v;
    static const char* GetTypeString() { return "V"; }
    template <class T>
    void Transfer(T& t) { t.Transfer(v, "v"); }
};

struct Blob
{
    uint8_t bytes[5] = {1, 2, 3, 4, 5};
    int32_t count = 5;
    int32_t after = 77;
    // Makes Transfer pass a null destination together with the real count, so that a reader steps
    // over the block instead of storing it.
    bool skip = false;
    static const char* GetTypeString() { return "Blob"; }
    template <class T>
    void Transfer(T& t)
    {
        t.TransferTypelessDataHeader(count, "m_Data");
        // On a read, the header call above has just set count from the stream, so the order of the
        // two calls matters. bytes has room for 5.
        t.TransferTypelessData(count, skip ? nullptr : bytes);
        t.Transfer(after, "after");
    }
};

struct Nested
{
    PPtr<Object> inner;
    static const char* GetTypeString() { return "Nested"; }
    template <class T>
    void Transfer(T& t) { t.Transfer(inner, "inner"); }
};

struct Outer
{
    Nested strong;
    std::vector<PPtr<Object>> list;
    int32_t plain = 0;
    static const char* GetTypeString() { return "Outer"; }
    template <class T>
    void Transfer(T& t)
    {
        // The flag is given to the struct member, while Nested passes none for its reference. The
        // flag seen at inner therefore has to be inherited from this call.
        t.Transfer(strong, "strong", kStrongReferenceFlag);
        t.Transfer(list, "list", 0x100);
        t.Transfer(plain, "plain");
    }
};

} // namespace

TEST(BinaryTransfer, BehaviourIsSixteenBytesOrFourWithoutItsOwner)
{
    TestBehaviour* behaviour = TestBehaviour::Create();
    behaviour->m_GameObject.SetInstanceID(7);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(*behaviour, data);
    // A reference of 12 bytes comes first, ID 7 in 4 bytes and zero in 8, then the enabled byte 1
    // with three zero bytes behind it.
    const uint8_t expected[16] = {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(data.size(), 16u);
    EXPECT_EQ(std::memcmp(data.data(), expected, 16), 0);

    // Leaving out the owner drops the 12-byte reference, so the enabled byte moves from offset 12
    // to 0. The array is reused, and its size of 4 shows that the earlier 16 bytes are gone.
    WriteObjectToVector(*behaviour, data, kIgnoreOwnerReference);
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(data[0], 1);

    // A copy keeps its own owner.
    TestBehaviour* other = TestBehaviour::Create();
    // 99 differs from the source's 7, so a copy that carried the owner along would show.
    other->m_GameObject.SetInstanceID(99);
    behaviour->m_Enabled = 0;
    CopySerialized(*behaviour, *other);
    EXPECT_EQ(other->m_Enabled, 0);
    EXPECT_EQ(other->m_GameObject.GetInstanceID(), 99);
    DestroyObject(behaviour);
    DestroyObject(other);
}

TEST(BinaryTransfer, WriteThenReadReturnsTheSameObjectPlainAndSwapped)
{
    TestRecord* source = TestRecord::Create();
    Fill(*source);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data = Bytes({1, 2, 3});
    WriteObjectToVector(*source, data);   // replaces what the array held
    TestRecord* copy = TestRecord::Create();
    EXPECT_TRUE(ReadObjectFromVector(*copy, data));
    ExpectSame(*source, *copy);
    // A dynamic array without storage takes the transfer's label (the object's);
    // one with storage keeps its own.
    EXPECT_EQ(copy->m_Bytes.get_memory_label(), kMemBaseObject);
    TestRecord* withStorage = TestRecord::Create();
    withStorage->m_Bytes.reserve(1);
    EXPECT_TRUE(ReadObjectFromVector(*withStorage, data));
    // Nothing in this test names kMemFont before this check: it is the label m_Bytes already had,
    // and the reserve above is what makes the array keep it.
    EXPECT_EQ(withStorage->m_Bytes.get_memory_label(), kMemFont);
    DestroyObject(withStorage);

    SmallLayout small;
    small.a = 0x01020304;
    small.b = 0x0506;
    small.c = 1.0f;
    small.s = "abcde";
    small.list = {1, 0x0a0b0c0d};
    dynamic_array<uint8_t> le = WriteBytes(small);
    // The same values as the other byte order writes them.
    dynamic_array<uint8_t> be = Bytes({1, 2, 3, 4, 5, 6, 0, 0, 0x3f, 0x80, 0, 0, 0, 0, 0, 5, 'a', 'b', 'c', 'd', 'e', 0, 0, 0,
                                       0, 0, 0, 2, 0, 0, 0, 1, 0x0a, 0x0b, 0x0c, 0x0d});
    // Both come to 36 bytes: 4 + 2 + 2 padding + 4 for the numbers, 4 + 5 + 3 padding for the
    // string, 4 + 8 for the list.
    ASSERT_EQ(le.size(), be.size());
    SmallLayout back;
    MemoryCacheReader beSource(be);
    SwappedBinaryReadTransfer swapped;
    swapped.GetCachedReader().InitRead(beSource, 0, static_cast<int64_t>(be.size()));
    back.Transfer(swapped);
    // End gives the position reached, so this fails if the read stopped short of the last list
    // element.
    EXPECT_EQ(swapped.GetCachedReader().End(), static_cast<int64_t>(be.size()));
    EXPECT_EQ(back.a, small.a);
    EXPECT_EQ(back.b, small.b);
    EXPECT_EQ(back.c, small.c);
    EXPECT_EQ(back.s, small.s);
    EXPECT_EQ(back.list, small.list);
    DestroyObject(source);
    DestroyObject(copy);
}

TEST(BinaryTransfer, StringsAndArraysHaveTheirByteForms)
{
    S s;
    // An empty string is its 4-byte length and nothing else.
    EXPECT_EQ(WriteBytes(s).size(), 4u);
    s.text = "abcde";
    dynamic_array<uint8_t> five = WriteBytes(s);
    // 4 bytes of length, 5 characters and 3 of padding. Index 9 below is the first padding byte.
    ASSERT_EQ(five.size(), 12u);
    EXPECT_EQ(five[0], 5);
    EXPECT_EQ(five[9], 0);

    // A vector read to the stored count gets exactly that capacity.
    V stored, target;
    for (size_t count : {5u, 2u})
    {
        stored.v.assign(count, 4);
        dynamic_array<uint8_t> bytes = WriteBytes(stored);
        // Before each read the target holds three elements and has room for at least ten. A count
        // of 5 then makes it grow and 2 makes it shrink, and both times the spare capacity has to
        // go.
        target.v.clear();
        target.v.reserve(10);
        target.v.assign({1, 2, 3});
        MemoryCacheReader src(bytes);
        BinaryReadTransfer read;
        read.GetCachedReader().InitRead(src, 0, static_cast<int64_t>(bytes.size()));
        target.Transfer(read);
        EXPECT_EQ(target.v.size(), count);
        EXPECT_EQ(target.v.capacity(), count);
        EXPECT_EQ(target.v.back(), 4);
    }
}

TEST(BinaryTransfer, StoredBoolBytesOtherThanZeroOrOneReadAsTrue)
{
    // Bytes from a damaged file: a bool, then a count of two and two bools.
    dynamic_array<uint8_t> bytes;
    for (uint8_t b : {0x43, 0, 0, 0, 2, 0, 0, 0, 0x43, 0})
        bytes.push_back(b);
    // Captures bytes by reference, so the edits made between the two calls reach the second
    // reader. The generic parameter lets one body check both reader types.
    auto readAll = [&](auto& read) {
        MemoryCacheReader src(bytes);
        read.GetCachedReader().InitRead(src, 0, static_cast<int64_t>(bytes.size()));
        bool single = false;
        read.Transfer(single, "b");
        // The bool fills one byte and the count begins at offset 4; without this step the count
        // would be read from offset 1.
        read.Align();
        dynamic_array<bool> many;
        read.Transfer(many, "a");
        EXPECT_TRUE(single);
        ASSERT_EQ(many.size(), 2u);
        // Looks at the stored byte itself, because a test for true would not tell 1 from the 0x43
        // in the stream. A bool object has to hold a proper 0 or 1 in memory.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(many.data())[0], 1);
        EXPECT_FALSE(many[1]);
    };
    BinaryReadTransfer plain;
    readAll(plain);
    // Moves the 2 from the count's first byte to its last, giving 0, 0, 0, 2, which the swapped
    // reader takes as two elements again.
    bytes[4] = 0;
    bytes[7] = 2;
    SwappedBinaryReadTransfer swapped;
    readAll(swapped);
}

TEST(BinaryTransfer, RawBlocksPadToFourAndANullDestinationSkips)
{
    Blob blob;
    dynamic_array<uint8_t> data = WriteBytes(blob);
    ASSERT_EQ(data.size(), 4u + 5 + 3 + 4);
    Blob back;
    back.skip = true;
    // Cleared so that the 77 below must come from the stream. It only arrives if the reader
    // stepped over the 5 skipped bytes and their 3 padding bytes, which puts after at offset 12.
    back.after = 0;
    MemoryCacheReader src(data);
    BinaryReadTransfer read;
    read.GetCachedReader().InitRead(src, 0, static_cast<int64_t>(data.size()));
    back.Transfer(read);
    EXPECT_EQ(back.count, 5);
    EXPECT_EQ(back.after, 77);
}

TEST(BinaryTransfer, ReferencesTravelAsInstanceIDsOrFileLocalPairs)
{
    TestBehaviour* behaviour = TestBehaviour::Create();
    behaviour->m_GameObject.SetInstanceID(-40);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(*behaviour, data);
    int32_t fileID;
    int64_t pathID;
    // A stored reference is a 4-byte value followed by an 8-byte one. Without the serialized-file
    // flag the first holds the instance ID with its sign and the second is 0.
    std::memcpy(&fileID, data.data(), 4);
    std::memcpy(&pathID, data.data() + 4, 8);
    EXPECT_EQ(fileID, -40);
    EXPECT_EQ(pathID, 0);

    FakeProvider provider;
    SetPersistentObjectProvider(&provider);
    behaviour->m_GameObject.SetInstanceID(12);
    // With the flag the provider translates the reference: 12 becomes file 3 and 12 * 10 = 120.
    // The read below needs the same flag and provider to turn 120 back into 12.
    WriteObjectToVector(*behaviour, data, kReadWriteFromSerializedFile);
    std::memcpy(&fileID, data.data(), 4);
    std::memcpy(&pathID, data.data() + 4, 8);
    EXPECT_EQ(fileID, 3);
    EXPECT_EQ(pathID, 120);
    // Cleared so that the 12 checked after the read cannot be the old value.
    behaviour->m_GameObject.SetInstanceID(0);
    EXPECT_TRUE(ReadObjectFromVector(*behaviour, data, kReadWriteFromSerializedFile));
    EXPECT_EQ(behaviour->m_GameObject.GetInstanceID(), 12);
    // The provider is a local variable, so its registration has to end before the test returns.
    SetPersistentObjectProvider(nullptr);
    DestroyObject(behaviour);
}

TEST(BinaryTransfer, DamagedCountsFailTheReadBeforeAnythingIsSized)
{
    TestRecord* good = TestRecord::Create();
    Fill(*good);
    dynamic_array<uint8_t> valid(kMemTempAlloc);
    WriteObjectToVector(*good, valid);
    // Offset of m_Label's length: count, weight, flag + padding.
    const size_t labelAt = 12;
    // The length sits at 12 and the text at 16 to 56; 3 padding bytes follow, so the count of
    // m_Values is at 12 + 4 + 41 + 3 = 60.
    const size_t valuesAt = labelAt + 4 + good->m_Label.size() + 3;   // 41 characters pad to 44
    struct Case
    {
        const char* what;
        size_t offset;
        int32_t value;
    };
    const Case cases[] = {
        {"huge string length", labelAt, 0x7fffffff},
        {"negative string length", labelAt, -5},
        {"string longer than the data", labelAt, 1000},
        {"huge array count", valuesAt, 0x40000000},
        {"negative array count", valuesAt, -1},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so damage from one does not reach the next.
        dynamic_array<uint8_t> damaged(valid, kMemTempAlloc);
        std::memcpy(damaged.data() + c.offset, &c.value, 4);
        TestRecord* target = TestRecord::Create();
        LogCapture log;
        EXPECT_FALSE(ReadObjectFromVector(*target, damaged)) << c.what;
        const auto messages = log.Messages();
        // At least two messages are needed for the first and last to be separate. The stream's
        // position error comes first and the failure of the whole read last; what lies between
        // them is left open.
        ASSERT_GE(messages.size(), 2u) << c.what;
        EXPECT_EQ(messages.front(), kCorrupted) << c.what;
        EXPECT_EQ(messages.back(), kReadError) << c.what;
        // No more than the input's size may be taken up, whatever the stored count claims. A
        // target sized from 0x40000000 before the check against the remaining data would break
        // these two limits.
        EXPECT_LE(target->m_Label.size(), damaged.size()) << c.what;
        EXPECT_LE(target->m_Values.capacity(), damaged.size()) << c.what;
        DestroyObject(target);
    }
    // A stream cut short fails the same way.
    dynamic_array<uint8_t> cut(valid, kMemTempAlloc);
    cut.resize_uninitialized(valid.size() - 6);
    TestRecord* target = TestRecord::Create();
    LogCapture log;
    EXPECT_FALSE(ReadObjectFromVector(*target, cut));
    EXPECT_EQ(log.Messages().back(), kReadError);
    DestroyObject(target);
    DestroyObject(good);
}

TEST(PPtrRemapTransfer, VisitsReferencesWithInheritedFlagsAndWritesBackOnlyWhenAsked)
{
    struct Recorder : GenerateIDFunctor
    {
        std::vector<std::pair<InstanceID, uint32_t>> seen;
        InstanceID GenerateInstanceID(InstanceID id, uint32_t flags) override
        {
            // Records the call and returns a different ID, so a write-back can be told from a
            // plain visit: 5 would become 1005.
            seen.push_back({id, flags});
            return id + 1000;
        }
    } recorder;
    Outer outer;
    outer.strong.inner.SetInstanceID(5);
    outer.list = {PPtr<Object>::FromInstanceID(6), PPtr<Object>::FromInstanceID(7)};

    // The second argument decides whether the functor's results are stored. With false the walk
    // only reports the references, and 5 stays 5 below.
    PPtrRemapTransfer collect(0, false);
    collect.SetGenerateIDFunctor(&recorder);
    outer.Transfer(collect);
    ASSERT_EQ(recorder.seen.size(), 3u);
    // The flags come from Outer's Transfer: the one on strong reaches the reference inside Nested,
    // and the 0x100 on list reaches its elements.
    EXPECT_EQ(recorder.seen[0], std::make_pair(5, 0x40u));
    EXPECT_EQ(recorder.seen[1], std::make_pair(6, 0x100u));
    EXPECT_EQ(outer.strong.inner.GetInstanceID(), 5);   // no write-back

    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&recorder);
    outer.Transfer(remap);
    EXPECT_EQ(outer.strong.inner.GetInstanceID(), 1005);
    EXPECT_EQ(outer.list[1].GetInstanceID(), 1007);
    // Flags taken on inside a member must be dropped again on leaving it, so none remain after the
    // walk.
    EXPECT_EQ(remap.GetMetaFlags(), 0u);
}

TEST(CollectStronglyReferencedObjects, FollowsStrongReferencesOnceAndEndsOnCycles)
{
    TestRecord* a = TestRecord::Create();
    TestRecord* b = TestRecord::Create();
    TestRecord* c = TestRecord::Create();
    TestRecord* weakOnly = TestRecord::Create();
    a->m_Strong = b;
    b->m_Strong = a;           // a cycle
    b->m_Weak = weakOnly;      // not followed
    c->m_Strong = c;           // itself
    std::set<InstanceID> found;
    CollectStronglyReferencedObjects(*a, found);
    // The starting object belongs to the result. The set holds a and b once each although b leads
    // back to a, and weakOnly is absent.
    EXPECT_EQ(found, (std::set<InstanceID>{a->GetInstanceID(), b->GetInstanceID()}));
    found.clear();
    CollectStronglyReferencedObjects(*c, found);
    EXPECT_EQ(found, std::set<InstanceID>{c->GetInstanceID()});
    // A strong reference to nothing adds nothing.
    c->m_Strong.SetInstanceID(-999998);
    found.clear();
    CollectStronglyReferencedObjects(*c, found);
    // The one entry is c itself.
    EXPECT_EQ(found.size(), 1u);

    // Long chains do not exhaust the stack.
    std::vector<TestRecord*> chain;
    for (int i = 0; i < 20000; ++i)
    {
        chain.push_back(TestRecord::Create());
        // Each object is held only by the one before it, so the collector has to follow 19999
        // links in a row from the front to find all 20000.
        if (i > 0)
            chain[i - 1]->m_Strong = chain[i];
    }
    found.clear();
    CollectStronglyReferencedObjects(*chain.front(), found);
    EXPECT_EQ(found.size(), chain.size());
    for (TestRecord* r : chain)
        DestroyObject(r);
    for (TestRecord* r : {a, b, c, weakOnly})
        DestroyObject(r);
}

TEST(CopySerialized, RefusesObjectsOfDifferentClasses)
{
    TestRecord* record = TestRecord::Create();
    record->m_Count = 5;
    TestNamed* named = TestNamed::Create();
    named->SetName("keep");
    LogCapture log;
    CopySerialized(*record, *named);
    EXPECT_TRUE(log.ExpectMessages({"Source and Destination Types do not match"}));
    EXPECT_STREQ(named->GetName(), "keep");

    // The same source now goes to an object of its own class and is copied, which shows that the
    // class mismatch caused the refusal.
    TestRecord* other = TestRecord::Create();
    CopySerialized(*record, *other);
    EXPECT_EQ(other->m_Count, 5);
    DestroyObject(record);
    DestroyObject(named);
    DestroyObject(other);
}

TEST(PPtr, LoadsAnObjectThatIsNotInMemory)
{
    // Counts the requests that reach the provider and answers only ID 500, so the test can tell a
    // failed load from one that was never tried.
    struct Loader : FakeProvider
    {
        Object* loaded = nullptr;
        int loads = 0;
        Object* LoadObject(InstanceID id) override
        {
            ++loads;
            return id == 500 ? loaded : nullptr;
        }
    } loader;
    TestRecord* record = TestRecord::Create();
    loader.loaded = record;
    SetPersistentObjectProvider(&loader);
    // The conversion to Object* does the lookup and, if needed, the load. The IDs 500 and 502 must
    // not belong to live objects, or the provider would not be asked.
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>::FromInstanceID(500)), record);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>::FromInstanceID(502)), nullptr);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>::FromInstanceID(0)), nullptr);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>::FromInstanceID(-30)), nullptr);   // run-time IDs never load
    // Only 500 and 502 count, including the load that found nothing; 0 and -30 are turned away
    // before the provider.
    EXPECT_EQ(loader.loads, 2);
    SetPersistentObjectProvider(nullptr);
    DestroyObject(record);
}

TEST(PPtr, DereferencesLiveObjectsOfTheRightClassOnly)
{
    TestRecord* record = TestRecord::Create();
    PPtr<Object> any(record);
    EXPECT_EQ(static_cast<Object*>(any), record);
    // FromInstanceID accepts the ID of an object of another class. The mismatch shows on
    // conversion, which gives null instead of a wrongly typed pointer.
    PPtr<TestNamed> wrongClass = PPtr<TestNamed>::FromInstanceID(record->GetInstanceID());
    EXPECT_EQ(static_cast<TestNamed*>(wrongClass), nullptr);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>()), nullptr);
    // The type string need not match the C++ class name: TestNamed appears under the name
    // Material.
    EXPECT_STREQ(PPtr<TestNamed>::GetTypeString(), "PPtr<Material>");
    // Saved before the object is destroyed, since record cannot be used afterwards. The bare ID
    // then resolves to null, not to a dangling pointer.
    const InstanceID id = record->GetInstanceID();
    DestroyObject(record);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>::FromInstanceID(id)), nullptr);
}
