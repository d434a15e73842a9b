// Start-up and shutdown over the object model's real game objects.
#include <gtest/gtest.h>

#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Testing/LogCapture.h"


namespace
{
    const char* const kSceneTransformOnly[] = {"Transform", nullptr};

    struct SceneServices : ::testing::Test
    {
        void SetUp() override
        {
            InitializeObjectsModuleClasses();
            GetPlayerEngineServices() = PlayerEngineServices();
            InstallSceneEngineServices();
            SetPlayerGlobalManagersLoaded(true);
        }
        void TearDown() override
        {
            SetPlayerGlobalManagersLoaded(false);
            GetPlayerEngineServices() = PlayerEngineServices();
        }
    };
}

TEST_F(SceneServices, CleanupDestroysHierarchiesAndEveryOtherObject)
{
    GameObject* root = CreateGameObjectWithComponents("root", kSceneTransformOnly);
    GameObject* child = CreateGameObjectWithComponents("child", kSceneTransformOnly);
    ASSERT_TRUE(child->GetTransform()->SetParent(root->GetTransform()));
    GameObject* loose = CreateGameObjectWithHideFlags("loose", false, 0, nullptr);   // no transform
    const InstanceID ids[] = {root->GetInstanceID(), child->GetInstanceID(), loose->GetInstanceID(),
                              root->GetTransform()->GetInstanceID(), child->GetTransform()->GetInstanceID()};
    CleanupAllObjects();
    for (InstanceID id : ids)
        EXPECT_EQ(FindObjectByInstanceID(id), nullptr) << id;
}

// A loaded game object outlives the scene passes, and one with a hide flag its transform does not
// carry also the next: its transform used to be destroyed alone there, an error at every shutdown
// of the player (the loaded prefabs).
TEST_F(SceneServices, CleanupLeavesAKeptGameObjectsTransformToItsGameObject)
{
    GameObject* kept = CreateGameObjectWithComponents("kept", kSceneTransformOnly);
    Transform* t = kept->GetTransform();
    kept->SetPersistent(true);
    t->SetPersistent(true);
    kept->Object::SetHideFlags(4);
    ASSERT_EQ(t->GetHideFlags(), 0u);
    const InstanceID ids[] = {kept->GetInstanceID(), t->GetInstanceID()};
    LogCapture log;
    CleanupAllObjects();
    EXPECT_TRUE(log.ExpectNothing());
    for (InstanceID id : ids)
        EXPECT_EQ(FindObjectByInstanceID(id), nullptr) << id;
}
