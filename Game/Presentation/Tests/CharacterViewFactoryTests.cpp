// The character view factory: one prefab lookup per model key until its resources go, a
// character model gathered and named under Characters/, a plain prefab or an empty view
// otherwise, and a recycled view unbound,
// inactive and back under the factory's parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Hud/CharacterViews/CharacterModel.h"
#include "Game/Presentation/SceneViews/CharacterViewFactory.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;

// Runs the character view factory against a small resource file built in code, which holds one
// prefab under a character path and one under a plain path. SetUp opens the file and makes the
// parent object; each test then builds its own factory on that parent's transform and gets its
// views through Make, which records them so that TearDown can destroy them. The tests read the
// factory's lookup and made counters, the model component found on a view, and a view's parent and
// active state after a recycle.
struct ViewFactoryWorld : GameWorld
{
    OrvanEngine::scripttest::TestResourceFile file{"view-factory.assets"};
    Ref<GameObject> parent;
    std::vector<Ref<CharacterView>> made;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        // The resource table keeps its keys in lower case.
        file.AddPrefab(1, "rat");
        // The tests ask for Characters/rat and Props/Stone, so finding these entries depends on
        // the lookup folding the case of the key.
        file.AddPath("characters/rat", 1);
        file.AddPrefab(3, "Stone");
        file.AddPath("props/stone", 3);
        ASSERT_TRUE(file.Open("ViewFactoryWorld"));
        parent = OrvanEngine::New<GameObject>("SceneViews");
    }
    void TearDown() override
    {
        // Make records a view even when its check fails, so the list can hold an empty reference,
        // which is skipped here. The views go before the parent they hang under.
        for (const Ref<CharacterView>& view : made)
            if (view)
                OrvanEngine::Object::DestroyImmediate(view->get_gameObject());
        made.clear();
        OrvanEngine::Object::DestroyImmediate(parent);
        file.Close();
        GameWorld::TearDown();
    }
    // The check in here does not end the test, so a caller that goes on to use the view needs an
    // ASSERT of its own.
    Ref<CharacterView> Make(CharacterViewFactory& factory, const std::string& key)
    {
        const Ref<CharacterView> view = factory.Create(key);
        EXPECT_TRUE(view) << key;
        made.push_back(view);
        return view;
    }
};

TEST_F(ViewFactoryWorld, AKeysPrefabIsLookedUpOnceUntilItsResourcesGo)
{
    OrvanEngine::scripttest::ScriptLogCapture quiet;
    CharacterViewFactory factory(-1, parent->get_transform());
    const Ref<CharacterView> first = Make(factory, "Characters/rat"), second = Make(factory, "Characters/rat");
    EXPECT_NE(first, second);
    EXPECT_EQ(factory.get_Loads("Characters/rat"), 1) << "two views of one key, one lookup";
    // The release drops the remembered prefab but not the counters: the lookups go on from 1 to 2,
    // and the made count reaches 3 over both halves of the test.
    factory.ReleaseResources();
    Make(factory, "Characters/rat");
    EXPECT_EQ(factory.get_Loads("Characters/rat"), 2) << "after the release the next view looks it up again";
    EXPECT_EQ(factory.get_Made(), 3);
}

TEST_F(ViewFactoryWorld, AModelKeyGivesAGatheredNamedModelAPlainKeyItsPrefabAndNoKeyAnEmptyView)
{
    CharacterViewFactory factory(-1, parent->get_transform());
    struct Case
    {
        const char* key;
        bool model;
        const char* warning; // empty: none
    };
    for (const Case& c : std::vector<Case>{{"Characters/rat", true, "Character models: Characters/rat has no CharacterModel at its root; one is added"},
                                           {"Props/Stone", false, ""},
                                           {"", false, ""},
                                           // A key without a prefab: an empty view, looked up once.
                                           {"Characters/ghost", false, ""}})
    {
        // A fresh capture for each case, so the warning of the first key cannot be counted against
        // the keys after it.
        OrvanEngine::scripttest::ScriptLogCapture log;
        const Ref<CharacterView> view = Make(factory, c.key);
        ASSERT_TRUE(view) << c.key;
        EXPECT_EQ(view->get_ModelKey(), c.key);
        EXPECT_EQ(view->get_transform()->get_parent(), parent->get_transform()) << c.key;
        const Ref<Hud::CharacterModel> model = view->GetComponent<Hud::CharacterModel>();
        EXPECT_EQ(static_cast<bool>(model), c.model) << c.key;
        if (model)
        {
            // The model's name is without the Characters/ part of the key.
            EXPECT_EQ(model->get_ModelName(), "rat");
        }
        EXPECT_EQ(MessagesWith(log, "Character models:"), *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{}) << c.key;
    }
    EXPECT_EQ(factory.get_Loads(""), 0) << "no key, nothing to look up";
    EXPECT_EQ(factory.get_Loads("Characters/ghost"), 1);
}

TEST_F(ViewFactoryWorld, ARecycledViewIsUnboundInactiveAndBackUnderTheParent)
{
    OrvanEngine::scripttest::ScriptLogCapture quiet;
    CharacterViewFactory factory(-1, parent->get_transform());
    const Ref<CharacterView> view = Make(factory, "Props/Stone");
    const Ref<GameObject> elsewhere = OrvanEngine::New<GameObject>("Elsewhere");
    // Moved away first, since a view still under the parent would pass the check below without
    // Recycle having done anything.
    view->get_transform()->SetParent(elsewhere->get_transform(), false);
    factory.Recycle(view);
    EXPECT_FALSE(view->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(view->get_IsBound());
    EXPECT_EQ(view->get_transform()->get_parent(), parent->get_transform());
    OrvanEngine::Object::DestroyImmediate(elsewhere);
}
} // namespace
} // namespace Game::test
