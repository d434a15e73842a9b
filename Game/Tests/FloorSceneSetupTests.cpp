// A floor scene's set-up: the layout file of its scene key read through the
// resources, its flags taken over, what the layout placed before cleared.
#include <gtest/gtest.h>

#include <string>

#include "Game/Gameplay/Floors/FloorSceneSetup.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Tests/TestResourceFile.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
// Each case gets a resource file with a single layout text and a fresh root object. The text is
// registered under the lower-case path layouts/floornine while the case asks for the key
// FloorNine, so the lookup has to bridge the letter case.
struct FloorSceneSetupWorld : GameWorld
{
    OrvanEngine::scripttest::TestResourceFile resources{"floor-scene-setup.assets"};
    OrvanEngine::Ref<OrvanEngine::GameObject> root;

    void SetUp() override
    {
        GameWorld::SetUp();
        resources.AddText(1, "FloorNine", R"({"layout":{"entries":[]},"flagA":true,"flagB":false})");
        resources.AddPath("layouts/floornine", 1);
        ASSERT_TRUE(resources.Open("floor-scene-setup"));
        root = OrvanEngine::New<OrvanEngine::GameObject>("floor scene root");
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp returns before root is made, and TearDown still runs after it,
        // so the reference is checked first.
        if (root)
            OrvanEngine::Object::DestroyImmediate(root);
        resources.Close();
        GameWorld::TearDown();
    }
};
using FloorSceneSetupTest = FloorSceneSetupWorld;
} // namespace

TEST_F(FloorSceneSetupTest, TheSetUpKeepsOrAddsItsLayoutAndLoadsTheScenesFileClearingWhatWasPlaced)
{
    OrvanEngine::Ref<PrefabLayoutLoader> existing = root->AddComponent<PrefabLayoutLoader>();
    OrvanEngine::Ref<FloorSceneSetup> setup = root->AddComponent<FloorSceneSetup>();
    setup->Awake();
    EXPECT_EQ(setup->get_LayoutComponent().Get(), existing.Get()) << "the object's own layout is kept";

    // A child put under root by hand stands for an earlier placement. The file's entries list is
    // empty, so the count can only reach 0 if the load clears the child.
    OrvanEngine::Ref<OrvanEngine::GameObject> placedBefore = OrvanEngine::New<OrvanEngine::GameObject>("placed before");
    placedBefore->get_transform()->SetParent(root->get_transform(), false);
    ASSERT_EQ(root->get_transform()->get_childCount(), 1);
    setup->sceneKey = "FloorNine";
    setup->Load();
    EXPECT_TRUE(setup->flagA);
    EXPECT_FALSE(setup->flagB);
    EXPECT_EQ(OrvanEngine::ToUTF8(existing->layoutName), "FloorNine");
    EXPECT_EQ(root->get_transform()->get_childCount(), 0) << "the layout clears what it placed before";

    // Only FloorNine has a path in the resources, so this key must end in an exception and not in
    // an empty floor.
    setup->sceneKey = "FloorTen";
    EXPECT_ANY_THROW(setup->Load()) << "a scene key without a layout file";

    // This object starts without a loader, so Awake has to add one. TearDown knows only root,
    // hence the destruction at the end.
    OrvanEngine::Ref<OrvanEngine::GameObject> other = OrvanEngine::New<OrvanEngine::GameObject>("bare scene root");
    OrvanEngine::Ref<FloorSceneSetup> bare = other->AddComponent<FloorSceneSetup>();
    bare->Awake();
    EXPECT_TRUE(bare->get_LayoutComponent()) << "a layout is added where there is none";
    EXPECT_EQ(other->GetComponent<PrefabLayoutLoader>().Get(), bare->get_LayoutComponent().Get());
    OrvanEngine::Object::DestroyImmediate(other);
}
} // namespace Game::test
