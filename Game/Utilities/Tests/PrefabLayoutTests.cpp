// The prefab layout loader over a resource file holding a layout text and one
// prefab: placement under the loader only while playing, a missing layout, a
// missing prefab skipped, a copy without its layout item.
#include <gtest/gtest.h>

#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestTypes.h"
#include "Game/Utilities/PrefabLayoutLoader.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

// The first entry's prefab path is not registered in the resource file, so nothing may appear at
// (9, 9, 9). The second entry resolves, and its position and scale differ from the defaults so
// that copying them is visible.
constexpr const char* kGridLayout = R"({"entries":[
  {"prefab":"prefabs/none","position":{"x":9,"y":9,"z":9},"rotation":{"x":0,"y":0,"z":0,"w":1},"scale":{"x":1,"y":1,"z":1},"value":1},
  {"prefab":"prefabs/cell","position":{"x":1,"y":2,"z":3},"rotation":{"x":0,"y":0,"z":0,"w":1},"scale":{"x":2,"y":2,"z":2},"value":5}]})";

struct PrefabLayoutWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        m_File.AddText(1, "grid", kGridLayout);
        m_File.AddPrefab(2, "Cell");
        // The numbers tie a path to the object added under the same number above: 1 is the text, 2
        // the prefab.
        m_File.AddPath("layouts/grid", 1);
        m_File.AddPath("prefabs/cell", 2);
        ASSERT_TRUE(m_File.Open("prefablayouts"));
        m_Holder = OrvanEngine::New<OrvanEngine::GameObject>("Holder");
        loader = m_Holder->AddComponent<PrefabLayoutLoader>();
        loader->folder = OrvanEngine::String::New("layouts");
    }
    void TearDown() override
    {
        // A failed assertion can leave a test while the flag is still off, so it is put back here
        // for the tests that follow.
        TestDevice::Playing() = true;
        OrvanEngine::Object::DestroyImmediate(Ref<OrvanEngine::Object>(m_Holder.Get()));
        GameWorld::TearDown();
        m_File.Close();
    }
    int32_t Children() const { return m_Holder->get_transform()->get_childCount(); }
    Ref<OrvanEngine::GameObject> m_Holder;
    Ref<PrefabLayoutLoader> loader;
    OrvanEngine::scripttest::TestResourceFile m_File{"prefablayouts.assets"};
};

TEST_F(PrefabLayoutWorld, ALayoutIsPlacedUnderTheLoaderOnlyWhilePlaying)
{
    loader->layoutName = OrvanEngine::String::New("grid");
    TestDevice::Playing() = false;
    loader->Rebuild();
    EXPECT_EQ(Children(), 0);
    ASSERT_TRUE(loader->layout.has_value()) << "the layout is read, only nothing is placed";
    EXPECT_EQ(loader->layout->entries.size(), 2u);

    TestDevice::Playing() = true;
    // The copy has no layout item: the first placed entry ends the build with the null-reference error.
    EXPECT_THROW(loader->Rebuild(), OrvanEngine::NullReferenceException);
    // The copy is already a child when the build throws, so the count is 1 and not 0.
    ASSERT_EQ(Children(), 1) << "the missing prefab is skipped";
    Ref<OrvanEngine::Transform> cell = m_Holder->get_transform()->GetChild(0);
    EXPECT_EQ(cell->get_localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(cell->get_localScale(), Vector3(2, 2, 2));
}

TEST_F(PrefabLayoutWorld, ARebuildReplacesTheChildrenAndHandsEachCopyItsValue)
{
    Ref<OrvanEngine::GameObject> prefab = OrvanEngine::Resources::Load<OrvanEngine::GameObject>("prefabs/cell");
    ASSERT_TRUE(prefab);
    // The item goes onto the loaded prefab itself, so the copies made from it carry one. Without
    // it the build would throw as in the placement test.
    Ref<PrefabLayoutItem> item = prefab->AddComponent<PrefabLayoutItem>();
    PrefabLayout given;
    given.entries.push_back({"prefabs/cell", Vector3(0, 1, 0), OrvanEngine::Quaternion::get_identity(), Vector3(1, 1, 1), 7});
    given.entries.push_back({"prefabs/cell", Vector3(0, 2, 0), OrvanEngine::Quaternion::get_identity(), Vector3(1, 1, 1), 8});
    loader->Rebuild(given);
    // Building twice shows the replacement: if the first copies stayed, there would be four
    // children.
    loader->Rebuild(given);
    ASSERT_EQ(Children(), 2) << "the first build's copies are gone";
    // Children keep the order of the entries: child 0 has value 7 at height 1, child 1 has value 8
    // at height 2.
    for (int32_t i = 0; i < 2; ++i)
    {
        Ref<OrvanEngine::GameObject> copy = m_Holder->get_transform()->GetChild(i)->get_gameObject();
        EXPECT_EQ(copy->GetComponent<PrefabLayoutItem>()->value, 7 + i);
        EXPECT_EQ(copy->get_transform()->get_localPosition(), Vector3(0, 1.0f + i, 0));
    }
    EXPECT_EQ(item->value, 0) << "the prefab itself is untouched";
    // Takes the item off the prefab again, because the placement test counts on a prefab without
    // one.
    OrvanEngine::Object::DestroyImmediate(Ref<OrvanEngine::Object>(item.Get()), true);

    loader->Clear();
    EXPECT_EQ(Children(), 0);
    EXPECT_FALSE(loader->layout.has_value());
}

TEST_F(PrefabLayoutWorld, AMissingLayoutLogsOneErrorAndLeavesNothing)
{
    // A build from a given, empty layout comes first, so the checks below describe a failed load
    // after an earlier build and not a fresh loader.
    loader->Rebuild(PrefabLayout{});
    loader->layoutName = OrvanEngine::String::New("none");
    ScriptLogCapture log;
    loader->Rebuild();
    // The path in the message is the folder set in SetUp, a slash and the layout name.
    EXPECT_TRUE(log.ExpectRecords({{"No prefab layout at layouts/none", OrvanEngine::LogType::Error}}));
    EXPECT_EQ(Children(), 0);
    EXPECT_FALSE(loader->layout.has_value());
}
} // namespace
} // namespace Game::test
