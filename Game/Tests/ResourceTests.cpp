// Resources through the game's helpers: checked and typed loads with their
// messages in and out of play mode, the refused class, named copies and folders.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "Game/Generic/ResourceUtil.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/TestTypes.h"
#include "Platform/ScriptRuntime/InternalCall.h"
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
#include "ScriptApi/Resources.h"

namespace Game::test
{
namespace
{
const char* const kResourceFile = "gameresources.assets";
bool g_Playing = true;
bool IsPlaying() { return g_Playing; }

struct GameResources : GameWorld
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
            // The player is always playing; tests also need the other side.
            OrvanEngine::RegisterInternalCall("OrvanEngine.Application::get_isPlaying", &IsPlaying);
        }
        g_Playing = true;
        m_Previous = getcwd(nullptr, 0);
        m_Folder = ::testing::TempDir() + "/gameresources" + std::to_string(getpid());
        mkdir(m_Folder.c_str(), 0755);
        ASSERT_EQ(chdir(m_Folder.c_str()), 0);

        SerializedFileBuilder b(kResourceFile);
        auto* t = static_cast<::TextAsset*>(b.Produce(ClassID(TextAsset), 1));
        t->SetName("balance");
        t->SetScript(core::string("{}"));
        auto* hero = static_cast<::GameObject*>(b.Produce(ClassID(GameObject), 2));
        auto* heroTransform = static_cast<::Transform*>(b.Produce(ClassID(Transform), 3));
        hero->SetName("Hero");
        hero->AppendComponentNoAwake(heroTransform);
        ASSERT_TRUE(b.WriteToFile(kResourceFile, true));
        b.DestroyObjects();
        m_Manager = CreateObjectFromCode<ResourceManager>();
        m_Manager->AddResource("config/balance", SerializedFileBuilder::ReferenceTo(kResourceFile, 1));
        m_Manager->AddResource("prefabs/hero", SerializedFileBuilder::ReferenceTo(kResourceFile, 2));
        SetManager(kResourceManager, m_Manager);
        CreateBatchDeleteThread();
    }
    void TearDown() override
    {
        DestroyPreloadManager();
        ShutdownBatchDeleteThread();
        GameWorld::TearDown();
        for (int64_t local = 1; local <= 3; ++local)
            if (::Object* o = FindObjectByInstanceID(SerializedFileBuilder::ReferenceTo(kResourceFile, local)))
                ::DestroyObject(o);
        SetManager(kResourceManager, nullptr);
        ::DestroyObject(m_Manager);
        GetPersistentManager().UnloadStream(kResourceFile, true);
        ASSERT_EQ(chdir(m_Previous), 0);
        free(m_Previous);
    }
    ResourceManager* m_Manager = nullptr;
    char* m_Previous = nullptr;
    std::string m_Folder;
};

TEST_F(GameResources, CheckedLoadsReportMissingAssetsOnlyWhilePlaying)
{
    EXPECT_TRUE(ResourceUtil::Load<OrvanEngine::TextAsset>("config/balance", false));
    {
        LogCapture log;
        EXPECT_FALSE(ResourceUtil::Load<OrvanEngine::TextAsset>("config/missing", true));
        EXPECT_FALSE(ResourceUtil::LoadChecked("config/missing", false));
        EXPECT_TRUE(log.ExpectRecords({{"The resource 'config/missing' is not in the resources.", kLogTypeWarning},
                                       {"The resource 'config/missing' is not in the resources.", kLogTypeError}}));
    }
    {
        g_Playing = false;
        LogCapture log;
        EXPECT_FALSE(ResourceUtil::LoadChecked("config/missing", false));
        EXPECT_TRUE(log.ExpectNothing()) << "outside play mode, silently";
        g_Playing = true;
    }
    {
        LogCapture log;
        EXPECT_FALSE(ResourceUtil::LoadRaw<OrvanEngine::TextAsset>("config/missing"));
        EXPECT_TRUE(log.ExpectNothing());
    }
    const OrvanEngine::ScriptClass* before = ResourceUtil::RefusedClass();
    ResourceUtil::RefusedClass() = OrvanEngine::ScriptClassOf<OrvanEngine::TextAsset>();
    {
        LogCapture log;
        EXPECT_FALSE(ResourceUtil::Load<OrvanEngine::TextAsset>("config/balance", false));
        EXPECT_EQ(log.Count(), 1u);
        g_Playing = false;
        EXPECT_TRUE(ResourceUtil::Load<OrvanEngine::TextAsset>("config/balance", false)) << "refused only while playing";
        g_Playing = true;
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
    EXPECT_THROW(ResourceUtil::LoadInstanceAt("config/balance", OrvanEngine::Vector3(), OrvanEngine::Quaternion::get_identity()), OrvanEngine::InvalidCastException);
    EXPECT_THROW(ResourceUtil::LoadCopy<OrvanEngine::GameObject>("config/balance"), OrvanEngine::InvalidCastException);
    {
        LogCapture log;
        EXPECT_FALSE(ResourceUtil::LoadInstance("prefabs/none"));
        EXPECT_EQ(log.Count(), 1u);
    }
    EXPECT_EQ(ResourceUtil::LoadAll<OrvanEngine::TextAsset>("config").size(), 1u);
    EXPECT_TRUE(ResourceUtil::LoadAll<OrvanEngine::TextAsset>("nothing").empty());

    OrvanEngine::Ref<OrvanEngine::GameObject> source = OrvanEngine::New<OrvanEngine::GameObject>("Source");
    OrvanEngine::Ref<Listener> part = source->AddComponent<Listener>();
    EXPECT_EQ(OrvanEngine::ToUTF8(ResourceUtil::InstantiateKeepName(source)->get_name()), "Source");
    EXPECT_EQ(OrvanEngine::ToUTF8(ResourceUtil::InstantiateKeepName(part)->get_gameObject()->get_name()), "Source");
    EXPECT_THROW(ResourceUtil::InstantiateKeepNameAs<Listener>(OrvanEngine::Ref<OrvanEngine::Object>(source.Get())), OrvanEngine::InvalidCastException);
    EXPECT_THROW(ResourceUtil::InstantiateKeepName(OrvanEngine::Ref<OrvanEngine::GameObject>()), OrvanEngine::ArgumentException);
}
} // namespace
} // namespace Game::test
