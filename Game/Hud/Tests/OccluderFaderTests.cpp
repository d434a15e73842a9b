// A prop's fader: switched off below tier 3, its cast box around its renderers (not reaching
// back to the origin), fades that wait their turn, a fade of no length that ends at once, and
// the scene camera fading a prop its cast hits once and back in when the cast is clear.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "Game/Config/AppSettings.h"
#include "Game/CoreServices/Layers.h"
#include "Game/Hud/CharacterViews/OccluderFader.h"
#include "Game/Presentation/SceneViews/SceneCamera.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/LayerMask.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Tests/PhysicsFacingWorld.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestFrameDriver.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

// The fader's layer, whatever an earlier case of the process left the lookup bound to (the core
// services' device answers from a table of its own).
int32_t OccluderLayerOnly(const OrvanEngine::String* name)
{
    // Gives 12 for the fader's layer and -1, the engine's answer for an unknown layer, for another
    // name or a null one. The 12 must match the number named in SetUp.
    return name && name->ToUTF8() == Hud::OccluderFader::kOccluderLayer ? 12 : -1;
}

// Sets up what a fader needs before it is added to a prop: tag, layer, tier, fade shader, physics
// and a fixed frame step. Tests build props with MakeProp, add the fader themselves and move time
// on with Frames.
struct OccluderWorld : GameWorld
{
    std::optional<OrvanEngine::scripttest::ScopedStandIn> layerLookup;
    std::unique_ptr<OrvanEngine::scripttest::ScopedTestTimeManager> time;
    std::unique_ptr<OrvanEngine::scripttest::PhysicsFacingScene> physics;
    Ref<OrvanEngine::Shader> fadeShader, ownShader;
    Ref<OrvanEngine::Material> stone;
    // Static settings of the process, kept here so that TearDown can put them back for later
    // tests.
    int32_t savedLayer08 = 0, savedLayer12 = 0;
    float savedDelta = 0;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        physics = std::make_unique<OrvanEngine::scripttest::PhysicsFacingScene>();
        OrvanEngine::scripttest::DefineTag(20100, Hud::OccluderFader::kOccluderTag);
        OrvanEngine::scripttest::NameEngineLayer(12, Hud::OccluderFader::kOccluderLayer);
        layerLookup.emplace("OrvanEngine.LayerMask::NameToLayer", &OccluderLayerOnly);
        savedLayer08 = Core::Layers::Layer08;
        savedLayer12 = Core::Layers::Layer12;
        Core::Layers::Layer08 = OrvanEngine::LayerMask::NameToLayer(Hud::OccluderFader::kOccluderLayer);
        // 3 is the lowest tier at which the fader stays on. It has to be set before a fader is
        // added, because the choice is made at that moment.
        AppSettings::TierOverride = 3;
        savedDelta = TestDevice::UnscaledDeltaTime();
        // The frame counts in the tests rest on this step: a fade of 0.25 s takes 0.25 / 0.02 =
        // 12.5, so 13 frames, and Frames(20) covers 0.4 s.
        TestDevice::UnscaledDeltaTime() = 0.02f;
        time = std::make_unique<OrvanEngine::scripttest::ScopedTestTimeManager>(true);
        // Made before a prop exists, because the fader's faded material is expected to use this
        // very shader object.
        fadeShader = OrvanEngine::scripttest::MakeTestShader(Hud::OccluderFader::kFadeShader, 1);
        ownShader = OrvanEngine::scripttest::MakeTestShader("Test/Stone", 1);
        stone = OrvanEngine::New<OrvanEngine::Material>(ownShader);
    }
    void TearDown() override
    {
        time.reset();
        physics.reset();
        OrvanEngine::Object::DestroyImmediate(fadeShader);
        OrvanEngine::Object::DestroyImmediate(ownShader);
        layerLookup.reset();
        Core::Layers::Layer08 = savedLayer08;
        Core::Layers::Layer12 = savedLayer12;
        // Goes back to 0 and not to a saved value, unlike the layers and the frame step.
        AppSettings::TierOverride = 0;
        TestDevice::UnscaledDeltaTime() = savedDelta;
        GameWorld::TearDown();
    }
    // A prop at the place, with one child cube of unit size scaled to the size, its centre at
    // the prop's place plus lift.
    Ref<OrvanEngine::GameObject> MakeProp(Vector3 at, Vector3 size, Vector3 lift)
    {
        const Ref<OrvanEngine::GameObject> prop = OrvanEngine::New<OrvanEngine::GameObject>("Pillar");
        prop->get_transform()->set_position(at);
        const Ref<OrvanEngine::GameObject> shaft = OrvanEngine::New<OrvanEngine::GameObject>("Shaft");
        shaft->get_transform()->SetParent(prop->get_transform(), false);
        shaft->get_transform()->set_localPosition(lift);
        shaft->get_transform()->set_localScale(size);
        auto v = OrvanEngine::New<OrvanEngine::Array<Vector3>>(8);
        // The three low bits of i pick the sign on x, y and z, which gives the eight corners of a
        // unit cube: i = 5 is binary 101, so (0.5, -0.5, 0.5).
        for (int32_t i = 0; i < 8; ++i)
            (*v)[i] = Vector3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        const Ref<OrvanEngine::Mesh> mesh = OrvanEngine::New<OrvanEngine::Mesh>();
        mesh->set_vertices(v);
        // One triangle is enough, since nothing is drawn; the size of the mesh comes from its
        // eight vertices.
        auto t = OrvanEngine::New<OrvanEngine::Array<int32_t>>(3);
        (*t)[0] = 0, (*t)[1] = 1, (*t)[2] = 2;
        mesh->set_triangles(t);
        shaft->AddComponent<OrvanEngine::MeshFilter>()->set_sharedMesh(mesh);
        // Props share the one stone object, so a test can tell by identity whether a renderer is
        // back on its own material.
        shaft->AddComponent<OrvanEngine::MeshRenderer>()->set_sharedMaterial(stone);
        return prop;
    }
    // Fades with a length move on only while frames run, so a test decides exactly how far one
    // gets between two checks.
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            OrvanEngine::scripttest::RunTestFrame();
    }
    // Needs a fader with at least one renderer; a prop from MakeProp has exactly one, the shaft's.
    static Ref<OrvanEngine::Renderer> RendererOf(const Ref<Hud::OccluderFader>& fader) { return fader->get_Renderers()[0]; }
};

TEST_F(OccluderWorld, BelowTierThreeTheFaderSwitchesOffAndMakesNoBox)
{
    for (int32_t tier : {1, 2, 3})
    {
        AppSettings::TierOverride = tier;
        const Ref<OrvanEngine::GameObject> prop = MakeProp(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0, 0.5f, 0));
        const Ref<Hud::OccluderFader> fader = prop->AddComponent<Hud::OccluderFader>();
        // No frame has run yet, so this also shows that the fader decides and makes its box while
        // it is being added.
        EXPECT_EQ(fader->get_enabled(), tier == 3) << tier;
        EXPECT_EQ(fader->get_Proxy() != nullptr, tier == 3) << tier;
        EXPECT_EQ(prop->GetComponentInChildren<OrvanEngine::BoxCollider>() != nullptr, tier == 3) << tier;
        // Destroyed inside the loop, so that the next tier starts without this prop's box in the
        // scene.
        OrvanEngine::Object::DestroyImmediate(prop);
    }
}

// A prop far from the origin: its box is the shaft's, 1.2 times over, in the proxy's units.
TEST_F(OccluderWorld, TheCastBoxWrapsTheRenderersAndNotTheOrigin)
{
    const Ref<OrvanEngine::GameObject> prop = MakeProp(Vector3(20, 0, 30), Vector3(2, 4, 1), Vector3(0, 2, 0));
    // The uneven scale makes world units and proxy units differ on x, so a box stored in world
    // units would be caught. It is set before the fader is added, which is when the box is
    // measured.
    prop->get_transform()->set_localScale(Vector3(2, 1, 1));
    const Ref<Hud::OccluderFader> fader = prop->AddComponent<Hud::OccluderFader>();
    const Ref<OrvanEngine::GameObject> proxy = fader->get_Proxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->get_name()->ToUTF8(), std::string("Pillar") + Hud::OccluderFader::kProxySuffix);
    EXPECT_TRUE(proxy->CompareTag(Hud::OccluderFader::kOccluderTag));
    EXPECT_EQ(proxy->get_layer(), 12);
    EXPECT_EQ(proxy->get_transform()->get_parent(), prop->get_transform());
    const Ref<OrvanEngine::BoxCollider> box = proxy->GetComponent<OrvanEngine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // World box: centre (20, 2, 30), size (4, 4, 1); the proxy is scaled (2, 1, 1).
    const Vector3 c = box->get_center(), s = box->get_size();
    // The proxy stands at the prop, so the centre is only the lift. Had the origin been taken in,
    // x would run from 0 to 22 instead of 18 to 22, and the centre would be (11 - 20) / 2 = -4.5.
    EXPECT_NEAR(c.x, 0, 1e-4f);
    EXPECT_NEAR(c.y, 2, 1e-4f);
    EXPECT_NEAR(c.z, 0, 1e-4f);
    // World size times 1.2, divided by the proxy's scale: 4 * 1.2 / 2 = 2.4 on x, 4 * 1.2 / 1 =
    // 4.8 on y and 1 * 1.2 / 1 = 1.2 on z.
    EXPECT_NEAR(s.x, 2.4f, 1e-4f);
    EXPECT_NEAR(s.y, 4.8f, 1e-4f);
    EXPECT_NEAR(s.z, 1.2f, 1e-4f);
    EXPECT_FLOAT_EQ(fader->get_Value(), 1.0f);
    OrvanEngine::Object::DestroyImmediate(prop);
}

TEST_F(OccluderWorld, FadesRunOneAtATimeTheLatestWaitingRequestWinsAndOpaqueGivesTheMaterialBack)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    const Ref<OrvanEngine::GameObject> prop = MakeProp(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0, 0.5f, 0));
    const Ref<Hud::OccluderFader> fader = prop->AddComponent<Hud::OccluderFader>();
    // The fading tests run one frame after adding the fader and before the first request.
    Frames(1);
    ASSERT_TRUE(fader->get_CanFade());
    const Ref<OrvanEngine::Renderer> renderer = RendererOf(fader);
    const Ref<OrvanEngine::Material> faded = fader->FadedMaterialOf(renderer);
    ASSERT_NE(faded, nullptr);
    EXPECT_EQ(faded->get_shader(), fadeShader);
    EXPECT_EQ(renderer->get_sharedMaterial(), stone) << "its own material until a fade";

    // The second argument is the length in seconds. The fade takes hold inside the call: the
    // routine is marked as running and the material is swapped before a frame passes.
    fader->FadeOut(1, 0.25f, 0);
    EXPECT_TRUE(fader->get_IsFading());
    EXPECT_EQ(renderer->get_sharedMaterial(), faded);
    // Both requests arrive during the running fade, and there is room for one to wait. The fade-in
    // is overwritten by the fade-out of no length, so the prop never turns back.
    fader->FadeIn(1, 0.25f, 0);
    fader->FadeOut(1, 0, 0);
    EXPECT_TRUE(fader->get_HasQueued());
    EXPECT_FLOAT_EQ(fader->get_QueuedTarget(), Hud::OccluderFader::kSeeThrough) << "the second request replaced the first";
    // 6 frames are 0.12 s of 0.25 s, so the value is still on its way from 1 to 0.3. The 10 frames
    // after that bring it to 0.32 s, past the end.
    Frames(6);
    EXPECT_GT(fader->get_Value(), 0.3f);
    EXPECT_LT(fader->get_Value(), 1.0f);
    Frames(10);
    EXPECT_FLOAT_EQ(fader->get_Value(), 0.3f);
    // The waiting fade of no length ran once the first had ended, and ended at once.
    EXPECT_FALSE(fader->get_HasQueued());
    EXPECT_FALSE(fader->get_IsFading());

    // Back to exactly 1: the renderer's own material again.
    fader->FadeIn(1, 0, 0);
    EXPECT_FALSE(fader->get_IsFading()) << "a fade of no length keeps no routine";
    EXPECT_FLOAT_EQ(fader->get_Value(), 1.0f);
    EXPECT_EQ(renderer->get_sharedMaterial(), stone);

    // A value of 0 hides the renderer; switching the prop off puts everything back.
    fader->SetFaded(true);
    EXPECT_EQ(renderer->get_sharedMaterial(), faded);
    fader->SetValue(0);
    EXPECT_FALSE(renderer->get_enabled());
    // The worst state to leave from: hidden, on the faded material and with a fade just started.
    // Switching the fader off has to undo all of it without a frame being run.
    fader->FadeOut(1, 0.25f, 0);
    fader->set_enabled(false);
    EXPECT_FLOAT_EQ(fader->get_Value(), 1.0f);
    EXPECT_TRUE(renderer->get_enabled());
    EXPECT_EQ(renderer->get_sharedMaterial(), stone);
    EXPECT_FALSE(fader->get_IsFading());
    EXPECT_TRUE(log.ExpectNothing());
    OrvanEngine::Object::DestroyImmediate(prop);
}

// Switching the prop's object off ends its routine from outside; the fader must not think
// the fade still runs, or every later request would wait behind it for ever.
TEST_F(OccluderWorld, APropSwitchedOffMidFadeIsOpaqueOnItsOwnMaterialAndFadesAgainWhenBackOn)
{
    const Ref<OrvanEngine::GameObject> prop = MakeProp(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(0, 0.5f, 0));
    const Ref<Hud::OccluderFader> fader = prop->AddComponent<Hud::OccluderFader>();
    Frames(1);
    const Ref<OrvanEngine::Renderer> renderer = RendererOf(fader);
    fader->FadeOut(1, 0.25f, 0);
    fader->FadeIn(1, 0.25f, 0);
    // 4 frames are 0.08 s, so the fade-out is still running and the fade-in still waits behind it
    // when the prop goes off.
    Frames(4);
    ASSERT_TRUE(fader->get_IsFading());
    ASSERT_TRUE(fader->get_HasQueued());

    prop->SetActive(false);
    EXPECT_FALSE(fader->get_IsFading());
    EXPECT_FALSE(fader->get_HasQueued()) << "the waiting fade-in went with it";
    EXPECT_FLOAT_EQ(fader->get_Value(), 1.0f);
    EXPECT_EQ(renderer->get_sharedMaterial(), stone);
    // The request is dropped, not kept for later, which is why both flags are checked: one left
    // waiting would start unasked once the prop is back.
    fader->FadeOut(1, 0.25f, 0);
    EXPECT_FALSE(fader->get_IsFading()) << "an inactive prop takes no request";
    EXPECT_FALSE(fader->get_HasQueued());

    prop->SetActive(true);
    fader->FadeOut(1, 0.25f, 0);
    EXPECT_TRUE(fader->get_IsFading()) << "it starts at once, not behind the lost fade";
    Frames(20);
    EXPECT_FALSE(fader->get_IsFading());
    EXPECT_FLOAT_EQ(fader->get_Value(), 0.3f);
    // The faded material stays on after a finished fade-out, because the prop is still see-through
    // at 0.3; only a value of 1 brings the stone back.
    EXPECT_EQ(renderer->get_sharedMaterial(), fader->FadedMaterialOf(renderer));
    OrvanEngine::Object::DestroyImmediate(prop);
}

// The camera at (0, 10, -10) casting to the origin; a pillar on the line at (0, 5, -5).
TEST_F(OccluderWorld, TheCameraFadesAPropItsCastHitsOnceAndBackInWhenTheCastIsClear)
{
    OrvanEngine::scripttest::ScriptLogCapture log;
    const Ref<OrvanEngine::GameObject> eye = OrvanEngine::New<OrvanEngine::GameObject>("SceneCamera");
    eye->get_transform()->set_position(Vector3(0, 10, -10));
    // The background camera and the Camera are in place before SceneCamera is added, so it finds
    // both from its first moment.
    OrvanEngine::New<OrvanEngine::GameObject>("BackgroundCamera")->AddComponent<BackgroundCamera>()->get_transform()->SetParent(eye->get_transform(), false);
    eye->AddComponent<OrvanEngine::Camera>();
    const Ref<SceneCamera> camera = eye->AddComponent<SceneCamera>();
    // The place plus the lift of 1 puts the cube's centre at (0, 5, -5), the middle of the line
    // from the camera to the origin.
    const Ref<OrvanEngine::GameObject> prop = MakeProp(Vector3(0, 4, -5), Vector3(2, 2, 2), Vector3(0, 1, 0));
    const Ref<Hud::OccluderFader> fader = prop->AddComponent<Hud::OccluderFader>();
    Frames(1);
    // Drops what the setup logged, so that the count further down covers the occlusion lines
    // alone.
    log.Clear();

    camera->UpdateOcclusion(Vector3(0, 0, 0));
    // The same cast again must neither list the prop a second time nor start or log another fade;
    // the total of two log lines below depends on it.
    camera->UpdateOcclusion(Vector3(0, 0, 0));
    ASSERT_EQ(camera->get_HiddenOccluders().size(), 1u);
    EXPECT_EQ(camera->get_HiddenOccluders()[0].fader, fader);
    EXPECT_TRUE(fader->get_IsFading());
    Frames(20);
    EXPECT_FLOAT_EQ(fader->get_Value(), 0.3f);
    // Off the line: back in over 0.25 s.
    camera->UpdateOcclusion(Vector3(10, 0, 0));
    EXPECT_TRUE(camera->get_HiddenOccluders().empty());
    Frames(20);
    EXPECT_FLOAT_EQ(fader->get_Value(), 1.0f);
    const std::vector<std::string> lines = log.Messages();
    ASSERT_EQ(lines.size(), 2u);
    // A result of 0 from rfind with position 0 means that the line starts with this text, which
    // leaves the frame number after it open. The name is the prop's own, without the proxy's
    // suffix.
    EXPECT_EQ(lines[0].rfind("Scene camera: Pillar hides the hero; it fades out at frame ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Scene camera: Pillar no longer hides the hero; it fades back in at frame ", 0), 0u) << lines[1];

    // A prop whose box is gone is dropped without a fade.
    camera->UpdateOcclusion(Vector3(0, 0, 0));
    ASSERT_EQ(camera->get_HiddenOccluders().size(), 1u);
    log.Clear();
    // Only the proxy goes; the prop and its fader live on and are still in the camera's list. The
    // next cast has nothing to hit, and the entry must leave without the line about fading back
    // in.
    OrvanEngine::Object::DestroyImmediate(fader->get_Proxy());
    camera->UpdateOcclusion(Vector3(0, 0, 0));
    EXPECT_TRUE(camera->get_HiddenOccluders().empty());
    EXPECT_TRUE(log.ExpectNothing());
    OrvanEngine::Object::DestroyImmediate(prop);
    OrvanEngine::Object::DestroyImmediate(eye);
}
} // namespace
} // namespace Game::test
