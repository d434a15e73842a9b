// The flat shadow under a character model: which device tiers show it, its colour and
// the height it holds, and how a character view shows it and keeps it out of a hit flash.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Presentation/SceneViews/BlobShadow.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

struct SceneViewShadowWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
    }
    void TearDown() override
    {
        AppSettings::TierOverride = 0;
        GameWorld::TearDown();
    }
    // A shadow the way the prefab makes it: a renderer with its own material and the component.
    static Ref<BlobShadow> MakeShadow(const Ref<OrvanEngine::Transform>& parent)
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>(BlobShadow::kChildName);
        if (parent)
            go->get_transform()->SetParent(parent, false);
        const Ref<OrvanEngine::MeshRenderer> renderer = go->AddComponent<OrvanEngine::MeshRenderer>();
        renderer->set_sharedMaterial(OrvanEngine::New<OrvanEngine::Material>());
        const Ref<BlobShadow> shadow = go->AddComponent<BlobShadow>();
        if (!shadow->get_Renderer())
            shadow->Awake();
        return shadow;
    }
};

TEST_F(SceneViewShadowWorld, OnlyTheStrongestTierShowsAShadowUnlessItIsAlwaysShown)
{
    struct Case
    {
        int32_t tier;
        bool alwaysShown, asked, shown;
    };
    for (const Case& c : std::vector<Case>{{1, false, true, false},
                                           {2, false, true, false},
                                           {3, false, true, true},
                                           {1, true, true, true},
                                           {2, true, true, true},
                                           {3, false, false, false},
                                           {3, true, false, false}})
    {
        AppSettings::TierOverride = c.tier;
        const Ref<BlobShadow> shadow = MakeShadow(nullptr);
        EXPECT_FALSE(shadow->get_IsShown()) << "hidden until asked";
        shadow->AlwaysShown = c.alwaysShown;
        shadow->SetShown(c.asked);
        EXPECT_EQ(shadow->get_IsShown(), c.shown) << "tier " << c.tier << (c.alwaysShown ? ", always shown" : "") << (c.asked ? ", asked" : ", not asked");
    }
}

TEST_F(SceneViewShadowWorld, AShadowLiesFlatTakesTintTimesIntensityAndHoldsOnlyAGivenHeight)
{
    AppSettings::TierOverride = 3;
    const Ref<GameObject> model = OrvanEngine::New<GameObject>("Model");
    model->get_transform()->set_position(Vector3(2, 1.5f, 3));
    const Ref<BlobShadow> shadow = MakeShadow(model->get_transform());
    const Vector3 up = shadow->get_transform()->get_rotation() * Vector3(0, 0, -1);
    EXPECT_NEAR(up.y, 1.0f, 1e-5f) << "the disc's face turned to the sky";

    shadow->Tint = OrvanEngine::Color(0.5f, 0.4f, 0.2f, 1.0f);
    shadow->Intensity = 0.5f;
    shadow->SetShown(true);
    shadow->LateUpdate();
    const OrvanEngine::Color c = shadow->get_Renderer()->get_material()->get_color();
    EXPECT_FLOAT_EQ(c.r, 0.25f);
    EXPECT_FLOAT_EQ(c.g, 0.2f);
    EXPECT_FLOAT_EQ(c.b, 0.1f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    EXPECT_FLOAT_EQ(shadow->get_transform()->get_position().y, 1.5f) << "no height given: it stays with the model";

    shadow->FixedHeight = 0.02f;
    shadow->LateUpdate();
    const Vector3 p = shadow->get_transform()->get_position();
    EXPECT_NEAR(p.y, 0.02f, 1e-5f) << "a hopping model's shadow stays on the ground";
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    // Hidden, it is left alone.
    shadow->SetShown(false);
    shadow->Intensity = 1.0f;
    shadow->LateUpdate();
    EXPECT_FLOAT_EQ(shadow->get_Renderer()->get_material()->get_color().r, 0.25f);
}

TEST_F(SceneViewShadowWorld, AViewShowsItsShadowInTheFightNotInAMenuAndItsFlashLeavesTheShadowAlone)
{
    AppSettings::TierOverride = 3;
    Character character;
    character.Name = "Unit 1";
    const Ref<GameObject> body = OrvanEngine::New<GameObject>("Unit 1");
    character.Mover = body->AddComponent<CharacterMover>();
    character.Mover->set_Character(&character);

    const Ref<GameObject> model = OrvanEngine::New<GameObject>("Model");
    const Ref<GameObject> box = OrvanEngine::New<GameObject>("Box");
    box->get_transform()->SetParent(model->get_transform(), false);
    const Ref<OrvanEngine::MeshRenderer> boxRenderer = box->AddComponent<OrvanEngine::MeshRenderer>();
    const Ref<OrvanEngine::Material> boxMaterial = OrvanEngine::New<OrvanEngine::Material>();
    boxRenderer->set_sharedMaterial(boxMaterial);
    const Ref<BlobShadow> shadow = MakeShadow(model->get_transform());
    const Ref<OrvanEngine::Material> shadowMaterial = shadow->get_Renderer()->get_sharedMaterial();
    const Ref<CharacterView> view = model->AddComponent<CharacterView>();

    view->Setup(&character, true);
    EXPECT_FALSE(shadow->get_IsShown()) << "no shadow under a model in a menu";
    view->Setup(&character, false);
    ASSERT_EQ(view->get_BlobShadow(), shadow);
    EXPECT_TRUE(shadow->get_IsShown());

    view->OnHit(5);
    view->Follow(0.01f);
    ASSERT_TRUE(view->get_FlashApplied());
    EXPECT_NE(boxRenderer->get_sharedMaterial().Get(), boxMaterial.Get()) << "the model's renderer takes its flash set";
    EXPECT_EQ(shadow->get_Renderer()->get_sharedMaterial().Get(), shadowMaterial.Get()) << "its shadow does not";
}
} // namespace
} // namespace Game::test
