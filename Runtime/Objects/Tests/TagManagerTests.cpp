#include <gtest/gtest.h>

#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
struct StoredLayout
{
    std::vector<core::string> tags, layers;
    std::vector<TagManager::SortingLayerEntry> sorting;
    static const char* GetTypeString() { return "TagManager"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(tags, "tags");
        t.Transfer(layers, "layers");
        t.Transfer(sorting, "m_SortingLayers");
    }
};

// The older form: one string field per layer.
struct Version1
{
    std::vector<core::string> tags;
    core::string layer8 = "Old user layer";
    core::string layer2 = "ignored";
    static const char* GetTypeString() { return "TagManager"; }
    template <class T>
    void Transfer(T& t)
    {
        t.Transfer(tags, "tags");
        t.Transfer(layer2, "Builtin Layer 2");
        t.Transfer(layer8, "User Layer 8");
    }
};

class TagManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectsTestClasses();
        tags = static_cast<TagManager*>(CreateObjectFromCode(ClassID(TagManager)));
        ASSERT_NE(tags, nullptr);
    }
    void TearDown() override { DestroyObject(tags); }

    // Stored data: tags, layers and sorting layers as the given lists.
    dynamic_array<uint8_t> Stored(const std::vector<core::string>& tagList, const std::vector<core::string>& layerList,
                                  const std::vector<TagManager::SortingLayerEntry>& sorting)
    {
        StoredLayout layout{tagList, layerList, sorting};
        dynamic_array<uint8_t> data(kMemTempAlloc);
        MemoryCacheWriter sink(data);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(sink);
        layout.Transfer(transfer);
        transfer.GetCachedWriter().CompleteWriting();
        return data;
    }

    static TagManager::SortingLayerEntry Entry(const char* name, uint32_t id)
    {
        TagManager::SortingLayerEntry e;
        e.name = name;
        e.uniqueID = id;
        return e;
    }

    TagManager* tags = nullptr;
};
} // namespace

TEST_F(TagManagerTest, ResetGivesTheBuiltInTagsLayersAndSortingLayer)
{
    EXPECT_EQ(tags->TagNameToNumber("Untagged"), 0);
    EXPECT_EQ(tags->TagNameToNumber("Player"), 6);
    EXPECT_EQ(tags->TagNameToNumber("GameController"), 7);
    EXPECT_EQ(tags->TagNumberToName(4), "");
    EXPECT_EQ(tags->TagNameToNumber("Nope"), -1);
    EXPECT_EQ(tags->LayerIndexToName(2), "Ignore Raycast");
    EXPECT_EQ(tags->LayerNameToIndex("UI"), 5);
    for (int empty : {3, 6, 7, 8, 31})
        EXPECT_EQ(tags->LayerIndexToName(empty), "") << empty;
    EXPECT_EQ(tags->SortingLayerNameFromUniqueID(0), "Default");
    EXPECT_EQ(tags->SortingLayerNameFromUniqueID(5), "<unknown layer>");
    EXPECT_TRUE(tags->SkipDependencyScan());
    EXPECT_STREQ(tags->GetName(), "TagManager");

    LogCapture log;
    EXPECT_EQ(tags->LayerIndexToName(32), "");
    EXPECT_EQ(tags->LayerIndexToName(-1), "");
    EXPECT_TRUE(log.ExpectMessages({"Layer index out of bounds", "Layer index out of bounds"}));
}

TEST_F(TagManagerTest, StoredTagsAndLayersAreRegisteredAfterTheBuiltIns)
{
    std::vector<core::string> layers(32);
    layers[3] = "Ignored";
    layers[8] = "Enemies";
    layers[9] = "Default";   // already the name of layer 0
    LogCapture log;
    EXPECT_TRUE(ReadObjectFromVector(*tags, Stored({"A", "", "B", "A"}, layers, {})));
    EXPECT_EQ(tags->TagNameToNumber("A"), 20000);
    EXPECT_EQ(tags->TagNameToNumber("B"), 20001);
    EXPECT_EQ(tags->TagNumberToName(20002), "A");
    EXPECT_EQ(tags->LayerIndexToName(3), "");
    EXPECT_EQ(tags->LayerNameToIndex("Ignored"), -1);
    EXPECT_EQ(tags->LayerNameToIndex("Enemies"), 8);
    EXPECT_EQ(tags->LayerNameToIndex("Default"), 0);
    EXPECT_EQ(tags->LayerIndexToName(9), "Default");
    EXPECT_TRUE(log.ExpectMessages({"Default GameObject Tag: A already registered", "Default GameObject BitMask: Default already registered"}));
    EXPECT_EQ(log.Records()[0].mode, static_cast<uint32_t>(kLogModeLog));
    EXPECT_EQ(log.Records()[0].instanceID, tags->GetInstanceID());
}

TEST_F(TagManagerTest, SortingLayersAreValuedAroundDefault)
{
    EXPECT_TRUE(ReadObjectFromVector(*tags, Stored({}, {}, {Entry("B", 11), Entry("Default", 0), Entry("F", 12)})));
    EXPECT_EQ(tags->GetDefaultSortingLayerIndex(), 1);
    EXPECT_EQ(tags->SortingLayerValue(11), -1);
    EXPECT_EQ(tags->SortingLayerValue(0), 0);
    EXPECT_EQ(tags->SortingLayerValue(12), 1);
    EXPECT_EQ(tags->SortingLayerValue(99), 0);
    EXPECT_EQ(tags->SortingLayerUniqueIDFromName("F"), 12u);
    EXPECT_EQ(tags->SortingLayerUniqueIDFromName(""), 0u);
    EXPECT_TRUE(tags->IsValidSortingLayerUniqueID(11));
    EXPECT_FALSE(tags->IsValidSortingLayerUniqueID(13));

    EXPECT_TRUE(ReadObjectFromVector(*tags, Stored({}, {}, {Entry("F", 12)})));
    ASSERT_EQ(tags->GetSortingLayers().size(), 2u);
    EXPECT_EQ(tags->GetSortingLayers()[0].name, "Default");
    EXPECT_EQ(tags->SortingLayerValue(12), 1);
}

TEST_F(TagManagerTest, WritesOnlyProjectTagsAndReadsItsOwnDataBack)
{
    tags->RegisterTag(20000, "Enemy");
    tags->RegisterLayer(10, "Water2");
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(*tags, data);
    TagManager* other = static_cast<TagManager*>(CreateObjectFromCode(ClassID(TagManager)));
    EXPECT_TRUE(ReadObjectFromVector(*other, data));
    EXPECT_EQ(other->TagNameToNumber("Enemy"), 20000);
    EXPECT_EQ(other->LayerNameToIndex("Water2"), 10);
    EXPECT_EQ(other->TagNameToNumber("Player"), 6);

    // Through the stored tree as well, including the older per-layer form.
    TypeTree tree;
    GenerateTypeTree(*tags, tree);
    EXPECT_EQ(tree.GetNode(0).version, 2);
    TagManager* third = static_cast<TagManager*>(CreateObjectFromCode(ClassID(TagManager)));
    EXPECT_TRUE(ReadObjectFromVectorByTypeTree(*third, data, tree));
    EXPECT_EQ(third->TagNameToNumber("Enemy"), 20000);

    Version1 v1;
    TypeTree oldTree;
    TypeTreeBuildTransfer builder(oldTree, 0);
    builder.TransferRoot(v1, "TagManager");
    dynamic_array<uint8_t> oldData(kMemTempAlloc);
    {
        MemoryCacheWriter sink(oldData);
        BinaryWriteTransfer w;
        w.GetCachedWriter().InitWrite(sink);
        v1.Transfer(w);
        w.GetCachedWriter().CompleteWriting();
    }
    EXPECT_TRUE(ReadObjectFromVectorByTypeTree(*third, oldData, oldTree));
    EXPECT_EQ(third->LayerNameToIndex("Old user layer"), 8);
    EXPECT_EQ(third->LayerIndexToName(2), "ignored");   // read over the name, not registered
    EXPECT_EQ(third->LayerNameToIndex("ignored"), -1);
    DestroyObject(other);
    DestroyObject(third);
}

TEST_F(TagManagerTest, DestroyingAManagerClearsExactlyTheSlotsThatHoldIt)
{
    TagManager* second = static_cast<TagManager*>(CreateObjectFromCode(ClassID(TagManager)));
    SetManager(kTagManager, tags);
    SetManager(kAudioManager, tags);
    SetManager(kTimeManager, second);
    EXPECT_EQ(GetTagManager(), tags);
    DestroyObject(tags);
    tags = nullptr;
    EXPECT_FALSE(ManagerExists(kTagManager));
    EXPECT_FALSE(ManagerExists(kAudioManager));
    EXPECT_EQ(GetManager(kTimeManager), second);
    DestroyObject(second);
    EXPECT_FALSE(ManagerExists(kTimeManager));
}
