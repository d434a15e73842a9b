// The floor's backdrop: layers drift by their factors of the camera's movement (turned back by
// the mount's yaw when asked), a still camera reports nothing, a backdrop bound inactive holds
// no layer, tints brighten by sibling place on one shared copy per material, and a destroyed
// backdrop is no longer called by the camera that outlives it.
#include <gtest/gtest.h>

#include <string>

#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Hud/CharacterViews/ParallaxBackground.h"
#include "Game/Hud/CharacterViews/SharedMaterialTint.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Tests/ScriptLogCapture.h"
#include "ScriptApi/Tests/TestInternalCalls.h"
#include "ScriptApi/Transform.h"

namespace Game::test
{
namespace
{
using OrvanEngine::Ref;
using OrvanEngine::Vector3;

struct BackdropWorld : GameWorld
{
    Ref<OrvanEngine::Shader> shader;
    Ref<OrvanEngine::Material> rock;
    Ref<OrvanEngine::GameObject> camera, backdrop;
    Ref<Hud::CameraMoveNotifier> notifier;
    Ref<Hud::ParallaxBackground> background;

    void SetUp() override
    {
        GameWorld::SetUp();
        OrvanEngine::scripttest::EnsureRenderingFacingBindings();
        shader = OrvanEngine::scripttest::MakeTestShader("Test/Backdrop", 1);
        rock = OrvanEngine::New<OrvanEngine::Material>(shader);
        rock->set_name("Rock");
        rock->set_color(OrvanEngine::Color(0.3f, 0.3f, 0.3f, 1));
        camera = OrvanEngine::New<OrvanEngine::GameObject>("Camera");
        notifier = camera->AddComponent<Hud::CameraMoveNotifier>();
        backdrop = OrvanEngine::New<OrvanEngine::GameObject>("Backdrop");
        background = backdrop->AddComponent<Hud::ParallaxBackground>();
    }
    void TearDown() override
    {
        OrvanEngine::Object::DestroyImmediate(backdrop);
        OrvanEngine::Object::DestroyImmediate(camera);
        OrvanEngine::Object::DestroyImmediate(shader);
        Ui::ServiceRegistry::SetShared(Ui::UiService::MaterialCopies, nullptr);
        GameWorld::TearDown();
    }
    // A child of the parent, a layer when asked, placed at `at`, with a renderer below it.
    Ref<OrvanEngine::GameObject> Child(const Ref<OrvanEngine::Transform>& parent, const char* name, bool layer, float fx, float fy, Vector3 at)
    {
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->get_transform()->SetParent(parent, false);
        go->get_transform()->set_localPosition(at);
        if (layer)
        {
            const Ref<Hud::ParallaxLayer> l = go->AddComponent<Hud::ParallaxLayer>();
            l->factorX = fx;
            l->factorY = fy;
        }
        const Ref<OrvanEngine::GameObject> face = OrvanEngine::New<OrvanEngine::GameObject>("Face");
        face->get_transform()->SetParent(go->get_transform(), false);
        face->AddComponent<OrvanEngine::MeshRenderer>()->set_sharedMaterial(rock);
        return go;
    }
    static Ref<OrvanEngine::Renderer> RendererOf(const Ref<OrvanEngine::GameObject>& go) { return go->GetComponentInChildren<OrvanEngine::Renderer>(true); }
    void MoveCamera(Vector3 to)
    {
        camera->get_transform()->set_position(to);
        notifier->Report();
    }
};

TEST_F(BackdropWorld, LayersDriftByTheirFactorsOfTheCamerasMovementAndAStillCameraMovesNothing)
{
    const Ref<OrvanEngine::Transform> root = backdrop->get_transform();
    const Ref<OrvanEngine::GameObject> far = Child(root, "Far", true, 0.5f, 0, Vector3(9, 9, 30));
    const Ref<OrvanEngine::GameObject> plain = Child(root, "Plain", false, 0, 0, Vector3(1, 2, 3));
    const Ref<OrvanEngine::GameObject> near = Child(root, "Near", true, 1, 0.25f, Vector3(3, 4, 7));
    background->Bind(notifier, true);
    ASSERT_EQ(background->get_Layers().size(), 2u);
    // Collected layers start at (0, 0, z); a child without a layer is left where it was.
    EXPECT_EQ(far->get_transform()->get_localPosition(), Vector3(0, 0, 30));
    EXPECT_EQ(near->get_transform()->get_localPosition(), Vector3(0, 0, 7));
    EXPECT_EQ(plain->get_transform()->get_localPosition(), Vector3(1, 2, 3));

    struct Step
    {
        Vector3 cameraAt, far, near;
    };
    // Each row's camera place and where the layers are after its report; the second row does
    // not move, the last moves back past the start (sums, not the last step, count).
    const Step steps[] = {{{2, 4, 9}, {1, 0, 30}, {2, 1, 7}},
                          {{2, 4, 9}, {1, 0, 30}, {2, 1, 7}},
                          {{-2, 0, 0}, {-1, 0, 30}, {-2, 0, 7}}};
    for (const Step& s : steps)
    {
        MoveCamera(s.cameraAt);
        EXPECT_EQ(far->get_transform()->get_localPosition(), s.far) << s.cameraAt.x;
        EXPECT_EQ(near->get_transform()->get_localPosition(), s.near) << s.cameraAt.x;
    }
    EXPECT_EQ(plain->get_transform()->get_localPosition(), Vector3(1, 2, 3));
}

// A backdrop mounted two levels under a rig turned 90 degrees: a step along world z is a step
// along the layer's own -x once turned back.
TEST_F(BackdropWorld, YawCompensationTurnsTheMovementBackByTheGrandparentsYaw)
{
    const Ref<OrvanEngine::GameObject> rig = OrvanEngine::New<OrvanEngine::GameObject>("Rig");
    rig->get_transform()->set_localEulerAngles(Vector3(0, 90, 0));
    backdrop->get_transform()->SetParent(rig->get_transform(), false);
    const Ref<OrvanEngine::GameObject> turned = Child(backdrop->get_transform(), "Turned", true, 1, 1, Vector3());
    const Ref<OrvanEngine::GameObject> straight = Child(backdrop->get_transform(), "Straight", true, 1, 1, Vector3());
    turned->GetComponent<Hud::ParallaxLayer>()->yawCompensation = true;
    background->Bind(notifier, true);
    MoveCamera(Vector3(0, 1, 2));
    const Vector3 t = turned->get_transform()->get_localPosition();
    EXPECT_NEAR(t.x, -2.0f, 1e-5f);
    EXPECT_NEAR(t.y, 1.0f, 1e-5f);
    EXPECT_EQ(straight->get_transform()->get_localPosition(), Vector3(0, 1, 0));
    backdrop->get_transform()->SetParent(nullptr, false);
    OrvanEngine::Object::DestroyImmediate(rig);
}

TEST_F(BackdropWorld, BoundInactiveItHoldsNoLayerAndIgnoresMovesAndTints)
{
    const Ref<OrvanEngine::GameObject> layer = Child(backdrop->get_transform(), "Layer", true, 1, 1, Vector3(0, 0, 5));
    const Ref<OrvanEngine::GameObject> plain = Child(backdrop->get_transform(), "Plain", false, 0, 0, Vector3());
    background->Bind(notifier, true);
    background->Bind(notifier, false);
    EXPECT_TRUE(background->get_Layers().empty());
    EXPECT_FALSE(layer->get_activeSelf());
    EXPECT_TRUE(plain->get_activeSelf());
    MoveCamera(Vector3(5, 5, 5));
    background->SetTint(OrvanEngine::Color(1, 0, 0, 1));
    EXPECT_EQ(layer->get_transform()->get_localPosition(), Vector3(0, 0, 5));
    EXPECT_EQ(RendererOf(layer)->get_sharedMaterial(), rock);
}

TEST_F(BackdropWorld, TintsBrightenBySiblingPlaceOnOneSharedCopyPerMaterial)
{
    struct Case
    {
        int32_t index;
        float k;
    };
    // k = (index + 1) / 2 + 1: the first layer 1.5, the third 2.5.
    for (const Case& c : {Case{0, 1.5f}, Case{1, 2.0f}, Case{2, 2.5f}})
    {
        const OrvanEngine::Color got = Hud::ParallaxLayer::TintFor(OrvanEngine::Color(0.1f, 0.2f, 0.4f, 1), c.index);
        EXPECT_NEAR(got.r, 0.2f + 0.8f * 0.1f * c.k, 1e-6f) << c.index;
        EXPECT_NEAR(got.g, 0.2f + 0.8f * 0.2f * c.k, 1e-6f) << c.index;
        EXPECT_NEAR(got.b, 0.2f + 0.8f * 0.4f * c.k, 1e-6f) << c.index;
    }
    const Ref<OrvanEngine::GameObject> first = Child(backdrop->get_transform(), "First", true, 0, 0, Vector3());
    Child(backdrop->get_transform(), "Second", true, 0, 0, Vector3());
    const Ref<OrvanEngine::GameObject> third = Child(backdrop->get_transform(), "Third", true, 0, 0, Vector3());
    background->Bind(notifier, true);
    const OrvanEngine::Color sky(0.1f, 0.2f, 0.4f, 1);
    background->SetTint(sky);
    const Ref<OrvanEngine::Material> copy = RendererOf(first)->get_sharedMaterial();
    ASSERT_NE(copy, rock);
    EXPECT_EQ(copy->get_name()->ToUTF8(), std::string("Rock") + Hud::MaterialCopyCache::kSuffix);
    // All three layers share the one copy, so it carries the last layer's tint; the source
    // material is never written.
    EXPECT_EQ(RendererOf(third)->get_sharedMaterial(), copy);
    EXPECT_NEAR(copy->get_color().b, Hud::ParallaxLayer::TintFor(sky, 2).b, 1e-6f);
    EXPECT_NEAR(rock->get_color().r, 0.3f, 1e-6f);
    // Tinting again reuses it: a copy handed back in is used as it is.
    background->SetTint(sky);
    EXPECT_EQ(RendererOf(first)->get_sharedMaterial(), copy);
    EXPECT_EQ(Hud::MaterialCopyCache::Shared().get_Count(), 1u);
}

// The camera lives for the run, the backdrop only for its floor.
TEST_F(BackdropWorld, ADestroyedBackdropIsNoLongerCalled)
{
    Child(backdrop->get_transform(), "Layer", true, 1, 0, Vector3());
    background->Bind(notifier, true);
    ASSERT_TRUE(static_cast<bool>(notifier->moved));
    OrvanEngine::Object::DestroyImmediate(backdrop);
    EXPECT_FALSE(static_cast<bool>(notifier->moved));
    OrvanEngine::scripttest::ScriptLogCapture log;
    MoveCamera(Vector3(3, 0, 0));
    EXPECT_TRUE(log.ExpectNothing());
}
} // namespace
} // namespace Game::test

namespace Game::test
{
namespace
{
// A shared tint: two renderers of one source material move onto one copy and both take its
// colour; the end of the tint puts the starting colour on the renderer's own material; an end
// without a tint touches no material; releasing with the copy in place forgets nothing.
TEST_F(BackdropWorld, ASharedTintMovesRenderersOntoOneCopyAndItsEndRestoresTheStartingColour)
{
    const auto tinted = [this](const char* name) {
        const Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>(name);
        go->get_transform()->SetParent(backdrop->get_transform(), false);
        go->AddComponent<OrvanEngine::MeshRenderer>()->set_sharedMaterial(rock);
        return go->AddComponent<Hud::SharedMaterialTint>();
    };
    const Ref<Hud::SharedMaterialTint> a = tinted("A"), b = tinted("B");
    const Ref<OrvanEngine::Material> copy = a->targetRenderer->get_sharedMaterial();
    ASSERT_NE(copy, rock);
    EXPECT_EQ(b->targetRenderer->get_sharedMaterial(), copy);
    EXPECT_EQ(Hud::MaterialCopyCache::Shared().get_Count(), 1u);
    EXPECT_NEAR(a->savedColor.r, 0.3f, 1e-6f);

    b->RestoreColor();
    EXPECT_EQ(b->targetRenderer->get_sharedMaterial(), copy) << "no tint, no material of its own";

    a->SetColor(OrvanEngine::Color(1, 0, 0, 1));
    EXPECT_TRUE(a->isTinted);
    EXPECT_NEAR(b->targetRenderer->get_sharedMaterial()->get_color().g, 0.0f, 1e-6f) << "the copy is shared";
    EXPECT_NEAR(rock->get_color().g, 0.3f, 1e-6f) << "the source is never written";
    a->RestoreColor();
    EXPECT_FALSE(a->isTinted);
    const Ref<OrvanEngine::Material> own = a->targetRenderer->get_sharedMaterial();
    EXPECT_NE(own, copy);
    EXPECT_NEAR(own->get_color().g, 0.3f, 1e-6f);

    // The cache is keyed by the source: the copy b stands on is no key.
    b->ReleaseSharedCopy();
    EXPECT_EQ(Hud::MaterialCopyCache::Shared().get_Count(), 1u);
    Hud::MaterialCopyCache::Shared().Release(rock);
    EXPECT_EQ(Hud::MaterialCopyCache::Shared().get_Count(), 0u);
}
} // namespace
} // namespace Game::test
