// The named definition registry over a resource folder: text assets become
// records named after their assets; duplicates and unreadable texts are refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Game/Events/NamedDefinitionRegistry.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
// Loads a NamedDefinitionRegistry from a small resource file that holds good, duplicate, broken
// and non-text assets. SetUp adds the assets and opens the file, but ties no paths to them; each
// test uses Add to choose what the definitions folder contains and then constructs a registry,
// which does its loading in the constructor. A path must therefore be added before the registry is
// made.
struct Definitions : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        m_File.AddText(1, "knight", R"({"Name": "not this", "Label": "Knight", "Entries": ["sword", "shield"]})");
        m_File.AddPrefab(2, "knight-figure");
        // Has the same asset name as id 1, so the two clash once both have a path in the folder.
        m_File.AddText(4, "knight", R"({"Label": "Second knight"})");
        m_File.AddText(5, "broken", R"({"Label": )");
        ASSERT_TRUE(m_File.Open("definitions"));
    }
    void TearDown() override
    {
        GameWorld::TearDown();
        m_File.Close();
    }
    void Add(const char* path, int64_t local) { m_File.AddPath(path, local); }

    OrvanEngine::scripttest::TestResourceFile m_File{"definitions.assets"};
};
} // namespace

TEST_F(Definitions, TextAssetsBecomeRecordsNamedAfterTheirAssets)
{
    {
        // Constructed before any path exists, which must give an empty registry and not an error.
        NamedDefinitionRegistry none;
        EXPECT_EQ(none.Definitions.Count(), 0) << "no folder: empty";
    }
    Add("definitions/knight", 1);
    Add("definitions/figure", 2);   // not a text asset: skipped
    Add("elsewhere/broken", 5);     // outside the folder
    NamedDefinitionRegistry registry;
    ASSERT_EQ(registry.Definitions.Count(), 1);
    std::shared_ptr<NamedDefinition> knight = registry.TryGet(std::string("knight"));
    ASSERT_TRUE(knight);
    EXPECT_EQ(knight->Name, "knight") << "the asset's name, not the JSON's";
    EXPECT_EQ(knight->Label, "Knight");
    EXPECT_EQ(knight->Entries, (std::vector<std::string>{"sword", "shield"}));
    EXPECT_EQ(registry.TryGet(std::string("knight-figure")), nullptr);
    EXPECT_THROW(registry.TryGet(std::nullopt), OrvanEngine::ArgumentNullException);
}

TEST_F(Definitions, DuplicateNamesAndUnreadableTextsAreRefused)
{
    Add("definitions/knight", 1);
    // The subfolder is searched as well, and it is not part of the name: both assets are "knight",
    // so the constructor throws.
    Add("definitions/second/knight", 4);
    EXPECT_THROW(NamedDefinitionRegistry(), OrvanEngine::ArgumentException);
}

TEST_F(Definitions, AnUnreadableTextEndsTheLoad)
{
    Add("definitions/broken", 5);
    EXPECT_THROW(NamedDefinitionRegistry(), OrvanEngine::FormatException);
}
} // namespace Game::test
