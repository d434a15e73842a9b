// Resources through the game's helpers: checked and typed loads with their
// messages in and out of play mode, the refused class, named copies and folders.
#include <gtest/gtest.h>

#include "Game/Generic/ResourceUtil.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestTypes.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
// Runs the game's resource helpers against a small resource file that holds a text asset and a
// prefab, each reachable through a folder path. The fixture opens the file before the test body
// and closes it afterwards. Tests judge a load by the reference it returns and by the records a
// ScriptLogCapture gathers while in scope. The play flag and the refused class are shared state
// that changes the outcome, so the test that alters them puts them back itself.
struct GameResources : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        m_File.AddText(1, "balance", "{}");
        m_File.AddPrefab(2, "Hero");
        // The number ties a path to the asset added under the same id, so "config/balance" leads
        // to the text "balance".
        m_File.AddPath("config/balance", 1);
        m_File.AddPath("prefabs/hero", 2);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a file
        // that did not open.
        ASSERT_TRUE(m_File.Open("gameresources"));
    }
    void TearDown() override
    {
        // The base goes first here as in SetUp, so the file stays open until the world is torn
        // down.
        GameWorld::TearDown();
        m_File.Close();
    }
    OrvanEngine::scripttest::TestResourceFile m_File{"gameresources.assets"};
};

TEST_F(GameResources, CheckedLoadsReportMissingAssetsOnlyWhilePlaying)
{
    EXPECT_TRUE(ResourceUtil::Load<OrvanEngine::TextAsset>("config/balance", false));
    {
        ScriptLogCapture log;
        // The last argument sets the severity, not the result: true logs a Warning, false an
        // Error, and both loads come back empty.
        EXPECT_FALSE(ResourceUtil::Load<OrvanEngine::TextAsset>("config/missing", true));
        EXPECT_FALSE(ResourceUtil::LoadChecked("config/missing", false));
        EXPECT_TRUE(log.ExpectRecords({{"The resource 'config/missing' is not in the resources.", OrvanEngine::LogType::Warning},
                                       {"The resource 'config/missing' is not in the resources.", OrvanEngine::LogType::Error}}));
    }
    {
        // EXPECT failures carry on to the line that restores the flag; a failing ASSERT in this
        // block would return before it.
        TestDevice::Playing() = false;
        ScriptLogCapture log;
        EXPECT_FALSE(ResourceUtil::LoadChecked("config/missing", false));
        EXPECT_TRUE(log.ExpectNothing()) << "outside play mode, silently";
        TestDevice::Playing() = true;
    }
    {
        ScriptLogCapture log;
        // Play mode is on again here, so the silence comes from LoadRaw itself.
        EXPECT_FALSE(ResourceUtil::LoadRaw<OrvanEngine::TextAsset>("config/missing"));
        EXPECT_TRUE(log.ExpectNothing());
    }
    const OrvanEngine::ScriptClass* before = ResourceUtil::RefusedClass();
    // The same asset loaded at the top of the test, so the empty result below can only come from
    // this refusal.
    ResourceUtil::RefusedClass() = OrvanEngine::ScriptClassOf<OrvanEngine::TextAsset>();
    {
        ScriptLogCapture log;
        EXPECT_FALSE(ResourceUtil::Load<OrvanEngine::TextAsset>("config/balance", false));
        // Counted before the next load, so the one message belongs to the refused load.
        EXPECT_EQ(log.Count(), 1u);
        TestDevice::Playing() = false;
        EXPECT_TRUE(ResourceUtil::Load<OrvanEngine::TextAsset>("config/balance", false)) << "refused only while playing";
        TestDevice::Playing() = true;
    }
    ResourceUtil::RefusedClass() = before;
}

TEST_F(GameResources, CopiesAndFolders)
{
    OrvanEngine::Ref<OrvanEngine::GameObject> copy = ResourceUtil::LoadCopy<OrvanEngine::GameObject>("prefabs/hero");
    ASSERT_TRUE(copy);
    EXPECT_EQ(OrvanEngine::ToUTF8(copy->get_name()), "Hero") << "no clone suffix";
    OrvanEngine::Ref<OrvanEngine::GameObject> placed = ResourceUtil::LoadInstanceAt("prefabs/hero", OrvanEngine::Vector3(1, 2, 3), OrvanEngine::Quaternion::get_identity());
    EXPECT_EQ(placed->get_transform()->get_position(), OrvanEngine::Vector3(1, 2, 3));
    // The path exists but holds a text asset, so the wrong type throws; a path with no asset, as
    // further down, returns empty and logs one message.
    EXPECT_THROW(ResourceUtil::LoadInstanceAt("config/balance", OrvanEngine::Vector3(), OrvanEngine::Quaternion::get_identity()), OrvanEngine::InvalidCastException);
    EXPECT_THROW(ResourceUtil::LoadCopy<OrvanEngine::GameObject>("config/balance"), OrvanEngine::InvalidCastException);
    {
        ScriptLogCapture log;
        EXPECT_FALSE(ResourceUtil::LoadInstance("prefabs/none"));
        EXPECT_EQ(log.Count(), 1u);
    }
    // Only "config/balance" lies under this folder; an unknown folder gives an empty list, not an
    // exception.
    EXPECT_EQ(ResourceUtil::LoadAll<OrvanEngine::TextAsset>("config").size(), 1u);
    EXPECT_TRUE(ResourceUtil::LoadAll<OrvanEngine::TextAsset>("nothing").empty());

    OrvanEngine::Ref<OrvanEngine::GameObject> source = OrvanEngine::New<OrvanEngine::GameObject>("Source");
    OrvanEngine::Ref<Listener> part = source->AddComponent<Listener>();
    EXPECT_EQ(OrvanEngine::ToUTF8(ResourceUtil::InstantiateKeepName(source)->get_name()), "Source");
    // Copying a component copies its game object too, which is why the name is read through the
    // copy's owner.
    EXPECT_EQ(OrvanEngine::ToUTF8(ResourceUtil::InstantiateKeepName(part)->get_gameObject()->get_name()), "Source");
    // Passing the source as a plain Object lets the call compile, leaving the mismatch with
    // Listener to be found at run time.
    EXPECT_THROW(ResourceUtil::InstantiateKeepNameAs<Listener>(OrvanEngine::Ref<OrvanEngine::Object>(source.Get())), OrvanEngine::InvalidCastException);
    EXPECT_THROW(ResourceUtil::InstantiateKeepName(OrvanEngine::Ref<OrvanEngine::GameObject>()), OrvanEngine::ArgumentException);
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
TEST_F(GameResources, ExistenceTestsTakeTheExactClass)
{
    EXPECT_TRUE(ResourceUtil::Exists("config/balance"));
    EXPECT_FALSE(ResourceUtil::Exists("config/missing"));
    EXPECT_TRUE(ResourceUtil::ExistsOfType("config/balance", OrvanEngine::ScriptClassOf<OrvanEngine::TextAsset>()));
    EXPECT_FALSE(ResourceUtil::ExistsOfType("config/balance", OrvanEngine::ScriptClassOf<OrvanEngine::Object>())) << "a base class does not count";
    EXPECT_FALSE(ResourceUtil::ExistsOfType("config/missing", OrvanEngine::ScriptClassOf<OrvanEngine::TextAsset>()));
    // Opened after the existence tests, so it covers just the two LoadAny calls.
    ScriptLogCapture log;
    EXPECT_TRUE(ResourceUtil::LoadAny("config/balance"));
    EXPECT_FALSE(ResourceUtil::LoadAny("config/missing"));
    EXPECT_TRUE(log.ExpectNothing()) << "unchecked: no messages";
}
} // namespace
} // namespace Game::test
