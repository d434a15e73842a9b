// The named definition registry over a resource folder: text assets become
// records named after their assets; duplicates and unreadable texts are refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "Game/Events/NamedDefinitionRegistry.h"
#include "Game/Tests/GameTestWorld.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/Resources/ResourceManager.h"
#include "Runtime/Loading/Resources/UnloadUnusedAssets.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/ResourceBindings.h"
#include "Runtime/Scripting/Bindings/SceneBindings.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"

namespace Game::test
{
namespace
{
const char* const kDefinitionFile = "definitions.assets";

struct Definitions : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        if (!GetPersistentManagerPtr())
            CreatePersistentManager();
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            RegisterSceneBindings();
            InstallSceneScriptingHooks();
            RegisterResourceBindings();
            InstallResourceScriptingHooks();
        }
        m_Previous = getcwd(nullptr, 0);
        m_Folder = ::testing::TempDir() + "/definitions" + std::to_string(getpid());
        mkdir(m_Folder.c_str(), 0755);
        ASSERT_EQ(chdir(m_Folder.c_str()), 0);

        SerializedFileBuilder b(kDefinitionFile);
        auto text = [&](int64_t local, const char* name, const char* json) {
            auto* t = static_cast<::TextAsset*>(b.Produce(ClassID(TextAsset), local));
            t->SetName(name);
            t->SetScript(core::string(json));
        };
        text(1, "knight", R"({"Name": "not this", "Label": "Knight", "Entries": ["sword", "shield"]})");
        auto* hero = static_cast<::GameObject*>(b.Produce(ClassID(GameObject), 2));
        auto* heroTransform = static_cast<::Transform*>(b.Produce(ClassID(Transform), 3));
        hero->SetName("knight-figure");
        hero->AppendComponentNoAwake(heroTransform);
        text(4, "knight", R"({"Label": "Second knight"})");
        text(5, "broken", R"({"Label": )");
        ASSERT_TRUE(b.WriteToFile(kDefinitionFile, true));
        b.DestroyObjects();
        m_Manager = CreateObjectFromCode<ResourceManager>();
        SetManager(kResourceManager, m_Manager);
        CreateBatchDeleteThread();
    }
    void TearDown() override
    {
        DestroyPreloadManager();
        ShutdownBatchDeleteThread();
        GameWorld::TearDown();
        for (int64_t local = 1; local <= 5; ++local)
            if (::Object* o = FindObjectByInstanceID(SerializedFileBuilder::ReferenceTo(kDefinitionFile, local)))
                ::DestroyObject(o);
        SetManager(kResourceManager, nullptr);
        ::DestroyObject(m_Manager);
        GetPersistentManager().UnloadStream(kDefinitionFile, true);
        ASSERT_EQ(chdir(m_Previous), 0);
        free(m_Previous);
    }
    void Add(const char* path, int64_t local) { m_Manager->AddResource(path, SerializedFileBuilder::ReferenceTo(kDefinitionFile, local)); }

    ResourceManager* m_Manager = nullptr;
    char* m_Previous = nullptr;
    std::string m_Folder;
};
} // namespace

TEST_F(Definitions, TextAssetsBecomeRecordsNamedAfterTheirAssets)
{
    {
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
    Add("definitions/second/knight", 4);
    EXPECT_THROW(NamedDefinitionRegistry(), OrvanEngine::ArgumentException);
}

TEST_F(Definitions, AnUnreadableTextEndsTheLoad)
{
    Add("definitions/broken", 5);
    EXPECT_THROW(NamedDefinitionRegistry(), OrvanEngine::FormatException);
}
} // namespace Game::test
