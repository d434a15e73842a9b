// The flat shadow under a character model: which device tiers show it, its colour and
// the height it holds, and how a character view shows it and keeps it out of a hit flash.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Config/AppSettings.h"
#include "Game/Gameplay/Floors/FloorDefinition.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterMover.h"
#include "Game/Presentation/SceneViews/BlobShadow.h"
#include "Game/Presentation/SceneViews/CharacterView.h"
#include "Game/Presentation/SceneViews/SceneLighting.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace Game::test
{
namespace
{
using OrvanEngine::GameObject;
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

// The fixture of every test here: a game world with the rendering bindings, and a builder for
// shadows. The tests set the tier override freely, because TearDown puts it back.
struct SceneViewShadowWorld : GameWorld
{
    void SetUp() override
    {
        GameWorld::SetUp();
        // Done before the test body runs, so the renderers and materials made there find the
        // bindings in place.
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
    }
    void TearDown() override
    {
        // The override is static and outlives the test. Left at 1 or 3, it would decide whether
        // shadows show in whichever test runs next.
        AppSettings::TierOverride = 0;
        GameWorld::TearDown();
    }
    // A shadow the way the prefab makes it: a renderer with its own material and the component.
    static Ref<BlobShadow> MakeShadow(const Ref<OrvanEngine::Transform>& parent)
    {
        const Ref<GameObject> go = OrvanEngine::New<GameObject>(BlobShadow::kChildName);
        // With false the child keeps its local pose, not its world one, so under a model at (2,
        // 1.5, 3) a new shadow lands on that very point. Without a parent it stays a root object.
        if (parent)
            go->get_transform()->SetParent(parent, false);
        const Ref<OrvanEngine::MeshRenderer> renderer = go->AddComponent<OrvanEngine::MeshRenderer>();
        // A new material for each shadow, so colouring one can't change another. It is on the
        // renderer before the component is added, as the component takes hold of the renderer when
        // it wakes.
        renderer->set_sharedMaterial(OrvanEngine::New<OrvanEngine::Material>());
        const Ref<BlobShadow> shadow = go->AddComponent<BlobShadow>();
        // Adding the component may or may not have woken it already. A missing renderer tells that
        // it has not, and the check keeps Awake from running twice.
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
    // The rows work out as asked && (tier is 3 || alwaysShown). So {2, true, true} shows, while
    // {3, true, false} stays hidden: the flag lifts the tier limit but does not stand in for the
    // asking.
    for (const Case& c : std::vector<Case>{{1, false, true, false},
                                           {2, false, true, false},
                                           {3, false, true, true},
                                           {1, true, true, true},
                                           {2, true, true, true},
                                           {3, false, false, false},
                                           {3, true, false, false}})
    {
        // Set before the shadow is made, so the shadow lives under this tier from its first
        // moment.
        AppSettings::TierOverride = c.tier;
        const Ref<BlobShadow> shadow = MakeShadow(nullptr);
        EXPECT_FALSE(shadow->get_IsShown()) << "hidden until asked";
        shadow->AlwaysShown = c.alwaysShown;
        shadow->SetShown(c.asked);
        EXPECT_EQ(shadow->get_IsShown(), c.shown) << "tier " << c.tier << (c.alwaysShown ? ", always shown" : "") << (c.asked ? ", asked" : ", not asked");
    }
}

// A floor's light on the scene's shadows, all at once: tint and intensity unless kept; no
// intensity hides a shadow and keeps it hidden when its view shows it again; a preset
// without a light puts back each shadow's own values.
TEST_F(SceneViewShadowWorld, AFloorsLightTintsEveryShadowUnlessKeptAndNoIntensityHidesIt)
{
    // On tier 3 the tier hides nothing, so a shadow found hidden below is hidden by its light.
    AppSettings::TierOverride = 3;
    // The two colours differ in red, green and blue, so a kept tint can't pass for a replaced one.
    const OrvanEngine::Color own{0.25f, 0.2f, 0.16f, 1}, tint{0.5f, 0.45f, 0.8f, 1};
    struct Case
    {
        bool keepTint, keepIntensity;
        float intensity;
        OrvanEngine::Color tintAfter;
        float intensityAfter;
        bool shown;
    };
    // Hiding goes by the intensity the shadow ends up with, not by the light's. At a light of 0
    // the fourth row drops to 0 and hides; the fifth keeps its own 0.8 and still shows.
    const Case cases[] = {{false, false, 0.25f, tint, 0.25f, true}, {true, false, 0.25f, own, 0.25f, true}, {false, true, 0.25f, tint, 0.8f, true},
                          {false, false, 0, tint, 0, false},        {false, true, 0, tint, 0.8f, true}};
    const Ref<GameObject> scene = OrvanEngine::New<GameObject>("Scene");
    const Ref<SceneLightingController> lighting = scene->AddComponent<SceneLightingController>();
    std::vector<Ref<BlobShadow>> shadows;
    for (const Case& c : cases)
    {
        const Ref<BlobShadow> shadow = MakeShadow(nullptr);
        // The shadow's own values go in before it joins the set, since these are what the
        // controller has to put back at the end.
        shadow->Tint = own;
        shadow->Intensity = 0.8f;
        shadow->KeepTint = c.keepTint;
        shadow->KeepIntensity = c.keepIntensity;
        shadow->SetShown(true);
        lighting->Add(shadow);
        lighting->Add(shadow);
        shadows.push_back(shadow);
    }
    EXPECT_EQ(lighting->get_ShadowCount(), 5) << "a shadow added twice is in the set once";
    for (size_t i = 0; i < shadows.size(); ++i)
    {
        const Case& c = cases[i];
        SceneLight light;
        light.ShadowTint = tint;
        light.ShadowIntensity = c.intensity;
        // Each light reaches all five shadows, though only the round's own is checked. By its turn
        // the last shadow has been through four other lights, so a result must come from the
        // latest light and not build up over them.
        lighting->Apply(light);
        const std::string what = std::string(c.keepTint ? "tint kept, " : "") + (c.keepIntensity ? "intensity kept, " : "") + std::to_string(c.intensity);
        EXPECT_EQ(shadows[i]->Tint, c.tintAfter) << what;
        EXPECT_FLOAT_EQ(shadows[i]->Intensity, c.intensityAfter) << what;
        EXPECT_EQ(shadows[i]->get_IsShown(), c.shown) << what;
        // A view may ask again at any time. The fourth shadow must stay hidden then, so the
        // light's hold on it has to outlast a new SetShown(true).
        shadows[i]->SetShown(true);
        EXPECT_EQ(shadows[i]->get_IsShown(), c.shown) << what << ", shown again by its view";
        // A shadow joining the lit scene takes the light at once.
        const Ref<BlobShadow> late = MakeShadow(nullptr);
        late->SetShown(true);
        lighting->Add(late);
        EXPECT_EQ(late->Tint, tint) << what;
        EXPECT_FLOAT_EQ(late->Intensity, c.intensity) << what;
        // Destroyed at once, so that the count after the loop can show that the five late shadows
        // have left the set.
        OrvanEngine::Object::DestroyImmediate(late->get_gameObject());
    }
    // The own values must survive a run of lights. The first shadow's intensity went from 0.8 to
    // 0.25 and then to 0, and 0.8 has to return, not the value held before the latest light.
    // Hidden shadows show again too.
    lighting->Apply(std::nullopt);
    for (const Ref<BlobShadow>& shadow : shadows)
    {
        EXPECT_EQ(shadow->Tint, own);
        EXPECT_FLOAT_EQ(shadow->Intensity, 0.8f);
        EXPECT_TRUE(shadow->get_IsShown());
    }
    EXPECT_EQ(lighting->get_ShadowCount(), 5) << "a destroyed shadow leaves the set";
    for (const Ref<BlobShadow>& shadow : shadows)
        OrvanEngine::Object::DestroyImmediate(shadow->get_gameObject());
    OrvanEngine::Object::DestroyImmediate(scene);
}

// A preset's light reads from its own members; none, a negative intensity or text that does
// not read lights nothing.
TEST_F(SceneViewShadowWorld, APresetGivesTheShadowsALightOnlyWithAnIntensityOfZeroOrMore)
{
    struct Case
    {
        const char* text;
        bool lit;
        float intensity, green;
    };
    // An intensity of 0 is still a light, one that hides shadows, and differs from no light at
    // all. That row names no tint, so its green is the default tint's. The last text breaks off
    // midway and must give an empty result.
    const Case cases[] = {{R"({"LightIntensity": 1})", false, 0, 0},
                          {R"({"ShadowTint": {"r": 0.5, "g": 0.45, "b": 0.8, "a": 1}, "ShadowIntensity": 0.25})", true, 0.25f, 0.45f},
                          {R"({"ShadowIntensity": 0})", true, 0, 0.5647059f},
                          {R"({"ShadowIntensity": -1})", false, 0, 0},
                          {R"({"ShadowIntensity": )", false, 0, 0}};
    for (const Case& c : cases)
    {
        const std::optional<SceneLight> light = SceneLight::FromText(c.text);
        ASSERT_EQ(light.has_value(), c.lit) << c.text;
        // The numbers in the unlit rows are fillers and are never compared.
        if (!light)
            continue;
        EXPECT_FLOAT_EQ(light->ShadowIntensity, c.intensity) << c.text;
        EXPECT_FLOAT_EQ(light->ShadowTint.g, c.green) << c.text;
    }
}

// Every floor prepared asks for its preset's light: a preset is read once and kept, so a floor
// whose preset is no longer loadable still gets the light it had; a floor without one gets none.
TEST_F(SceneViewShadowWorld, AFloorsPresetIsReadOnceAndItsLightKept)
{
    OrvanEngine::scripttest::TestResourceFile file{"scenelighting.assets"};
    file.AddText(1, "Dusk", R"({"ShadowTint": {"r": 0.5, "g": 0.45, "b": 0.8, "a": 1}, "ShadowIntensity": 0.25})");
    file.AddPath("environments/dusk", 1);   // the resource table keeps its keys in lower case
    ASSERT_TRUE(file.Open("scenelighting"));
    const Ref<GameObject> scene = OrvanEngine::New<GameObject>("Scene");
    const Ref<SceneLightingController> lighting = scene->AddComponent<SceneLightingController>();
    FloorState floor;
    floor.environment = std::make_shared<EnvironmentSettings>();
    floor.environment->name = "Dusk";
    const std::optional<SceneLight> first = lighting->LightOfFloor(&floor);
    ASSERT_TRUE(first.has_value());
    EXPECT_FLOAT_EQ(first->ShadowIntensity, 0.25f);
    // With the file closed the preset can't be loaded a second time, so the next answer can only
    // come from what the controller kept.
    file.Close();
    const std::optional<SceneLight> again = lighting->LightOfFloor(&floor);
    ASSERT_TRUE(again.has_value()) << "the preset was read again instead of kept";
    EXPECT_FLOAT_EQ(again->ShadowTint.g, 0.45f);
    // The same floor object under another name: what is kept belongs to the preset's name, so
    // Dusk's light must not be handed out for Dawn.
    floor.environment->name = "Dawn";
    EXPECT_FALSE(lighting->LightOfFloor(&floor)) << "a preset not there lights nothing";
    floor.environment.reset();
    EXPECT_FALSE(lighting->LightOfFloor(&floor));
    EXPECT_FALSE(lighting->LightOfFloor(nullptr));
    OrvanEngine::Object::DestroyImmediate(scene);
}

TEST_F(SceneViewShadowWorld, AShadowLiesFlatTakesTintTimesIntensityAndHoldsOnlyAGivenHeight)
{
    AppSettings::TierOverride = 3;
    const Ref<GameObject> model = OrvanEngine::New<GameObject>("Model");
    model->get_transform()->set_position(Vector3(2, 1.5f, 3));
    const Ref<BlobShadow> shadow = MakeShadow(model->get_transform());
    // The disc's face is taken to look along its local -z. Turned to the sky this gives y = 1,
    // while a disc lying face down would give -1.
    const Vector3 up = shadow->get_transform()->get_rotation() * Vector3(0, 0, -1);
    EXPECT_NEAR(up.y, 1.0f, 1e-5f) << "the disc's face turned to the sky";

    // Alpha is scaled along with the colour: at 0.5 the red goes from 0.5 to 0.25 and the alpha
    // from 1 to 0.5. The material has the result once LateUpdate has run.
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

    // A given height replaces the world y alone. The model stays at 1.5, the shadow goes down to
    // 0.02, and x and z still come from the model.
    shadow->FixedHeight = 0.02f;
    shadow->LateUpdate();
    const Vector3 p = shadow->get_transform()->get_position();
    EXPECT_NEAR(p.y, 0.02f, 1e-5f) << "a hopping model's shadow stays on the ground";
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    // Hidden, it is left alone.
    shadow->SetShown(false);
    // Were the hidden shadow still updated, its red would now be 0.5 × 1 = 0.5. The 0.25 from
    // before shows that LateUpdate passed it by.
    shadow->Intensity = 1.0f;
    shadow->LateUpdate();
    EXPECT_FLOAT_EQ(shadow->get_Renderer()->get_material()->get_color().r, 0.25f);
}

TEST_F(SceneViewShadowWorld, AViewShowsItsShadowInTheFightNotInAMenuAndItsFlashLeavesTheShadowAlone)
{
    // On the tier that shows shadows, a hidden one in the menu is the menu's doing.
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
    // The model has its box and its shadow before the view is added, so the view finds both,
    // however early it looks for them.
    const Ref<BlobShadow> shadow = MakeShadow(model->get_transform());
    const Ref<OrvanEngine::Material> shadowMaterial = shadow->get_Renderer()->get_sharedMaterial();
    const Ref<CharacterView> view = model->AddComponent<CharacterView>();

    view->Setup(&character, true);
    EXPECT_FALSE(shadow->get_IsShown()) << "no shadow under a model in a menu";
    // The same view set up a second time, now for the fight: the shadow must come on without a new
    // view or a new shadow.
    view->Setup(&character, false);
    ASSERT_EQ(view->get_BlobShadow(), shadow);
    EXPECT_TRUE(shadow->get_IsShown());

    view->OnHit(5);
    // The hit starts the flash and this step puts it on the materials. 0.01 s is well inside the
    // flash's 0.15 s, at a strength of about 0.6 × 0.01 / 0.075 = 0.08.
    view->Follow(0.01f);
    // Without a flash in place the shadow's check below would pass for nothing, so the test ends
    // here if there is none.
    ASSERT_TRUE(view->get_FlashApplied());
    EXPECT_NE(boxRenderer->get_sharedMaterial().Get(), boxMaterial.Get()) << "the model's renderer takes its flash set";
    EXPECT_EQ(shadow->get_Renderer()->get_sharedMaterial().Get(), shadowMaterial.Get()) << "its shadow does not";
}
} // namespace
} // namespace Game::test
