// The scene's dressing: at its start a decoration switches off those of its renderers that
// touch a collider of another object (its own pieces never count), then breathes its size on
// the noise while it is on and seen; without a wobble it switches itself off and never sizes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Game/Presentation/SceneViews/GlowSprite.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Tests/PhysicsFacingWorld.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Time.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

struct DecorationWorld : GameWorld
{
    std::optional<OrvanEngine::scripttest::PhysicsFacingScene> physics;
    std::vector<Ref<GameObject>> made;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        physics.emplace();
    }
    void TearDown() override
    {
        for (const Ref<GameObject>& go : made)
            if (go)
                OrvanEngine::Object::DestroyImmediate(go);
        made.clear();
        GameWorld::TearDown();
        physics.reset();
    }
    Ref<GameObject> Make(const char* name, Vector3 at, const Ref<GameObject>& parent = nullptr)
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>(name);
        if (parent)
            go->get_transform()->SetParent(parent->get_transform(), false);
        go->get_transform()->set_position(at);
        if (!parent)
            made.push_back(go);
        return go;
    }
    static Ref<OrvanEngine::MeshRenderer> Draw(const Ref<GameObject>& go)
    {
        const Ref<OrvanEngine::MeshRenderer> r = go->AddComponent<OrvanEngine::MeshRenderer>();
        r->set_sharedMaterial(OrvanEngine::New<OrvanEngine::Material>());
        return r;
    }
    // A decoration of three pieces under a root at (0, 1, 0): one sunk in a wall at x = 3, one
    // against a collider of the decoration's own, one in the open.
    struct Dressing
    {
        Ref<SceneDecoration> decoration;
        Ref<OrvanEngine::MeshRenderer> root, sunk, ownTouch, open;
    };
    Dressing MakeDressing(bool wobble)
    {
        const Ref<GameObject> wall = Make("Wall", Vector3(3.5f, 1, 0));
        wall->AddComponent<OrvanEngine::BoxCollider>();
        Dressing d;
        const Ref<GameObject> rootGo = Make("Crystal", Vector3(0, 1, 0));
        rootGo->SetActive(false);
        d.root = Draw(rootGo);
        d.sunk = Draw(Make("Shard", Vector3(3.05f, 1, 0), rootGo));
        const Ref<GameObject> collar = Make("Collar", Vector3(0, 1.3f, 0), rootGo);
        collar->AddComponent<OrvanEngine::BoxCollider>();
        d.ownTouch = Draw(collar);
        d.open = Draw(Make("Spark", Vector3(-2, 1, 0), rootGo));
        d.decoration = rootGo->AddComponent<SceneDecoration>();
        d.decoration->wobbleEnabled = wobble;
        d.decoration->wobbleSettings = OrvanEngine::New<NoiseWobbleSettings>();
        d.decoration->wobbleSettings->base = 0.5f;
        d.decoration->wobbleSettings->speed = 0.8f;
        d.decoration->wobbleSettings->amplitude = 0.1f;
        rootGo->SetActive(true);
        return d;
    }
};

TEST_F(DecorationWorld, ItsStartSwitchesOffOnlyThePiecesTouchingAnotherObjectsCollider)
{
    for (bool wobble : {true, false})
    {
        OrvanEngine::scripttest::ScriptLogCapture log;
        const Dressing d = MakeDressing(wobble);
        OrvanEngine::scripttest::RunTestFrame();
        EXPECT_FALSE(d.sunk->get_enabled()) << "wobble " << wobble;
        // The root lies inside its own collar's box: its own pieces never hide one another.
        EXPECT_TRUE(d.root->get_enabled()) << "wobble " << wobble;
        EXPECT_TRUE(d.ownTouch->get_enabled()) << "wobble " << wobble;
        EXPECT_TRUE(d.open->get_enabled()) << "wobble " << wobble;
        EXPECT_EQ(d.decoration->get_Hidden(), std::vector<std::string>{"Shard"}) << "wobble " << wobble;
        EXPECT_EQ(d.decoration->get_RendererCount(), 4) << "wobble " << wobble;
        EXPECT_EQ(MessagesWith(log, "Scene decoration: Crystal hides Shard, which touches Wall").size(), 1u) << "wobble " << wobble;
        // Without a wobble it is off once started, so nothing sizes it.
        EXPECT_EQ(d.decoration->get_enabled(), wobble);
        for (const Ref<GameObject>& go : made)
            OrvanEngine::Object::DestroyImmediate(go);
        made.clear();
    }
}

TEST_F(DecorationWorld, WhileOnAndSeenItsSizeBreathesOnTheNoiseAndOutOfSightItRests)
{
    const Dressing d = MakeDressing(true);
    OrvanEngine::scripttest::RunTestFrame();
    const Ref<OrvanEngine::Transform> t = d.decoration->get_transform();
    for (int i = 0; i < 3; ++i)
    {
        d.decoration->Update();
        const float want = d.decoration->get_Wobble().At(OrvanEngine::Time::get_time());
        EXPECT_NEAR(t->get_localScale().x, want, 1e-6f);
        EXPECT_NEAR(t->get_localScale().z, want, 1e-6f);
        EXPECT_GE(want, 0.45f);
        EXPECT_LE(want, 0.55f);
        OrvanEngine::scripttest::RunTestFrame();
    }
    d.decoration->OnBecameInvisible();
    EXPECT_FALSE(d.decoration->get_enabled());
    d.decoration->OnBecameVisible();
    EXPECT_TRUE(d.decoration->get_enabled());

    // Without a wobble, being seen does not switch it on, and its size stays as authored.
    const Dressing still = MakeDressing(false);
    OrvanEngine::scripttest::RunTestFrame();
    still.decoration->OnBecameVisible();
    OrvanEngine::scripttest::RunTestFrame();
    EXPECT_FALSE(still.decoration->get_enabled());
    EXPECT_EQ(still.decoration->get_transform()->get_localScale(), Vector3(1, 1, 1));
}
} // namespace
} // namespace Game::test
