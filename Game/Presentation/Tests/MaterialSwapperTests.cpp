// Derived material copies: made once, found again, told apart by their names.
#include <gtest/gtest.h>

#include "Game/Presentation/Effects/MaterialSwapper.h"
#include "Game/Tests/GameTestWorld.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Renderer.h"
#include "ScriptApi/System.h"
#include "ScriptApi/Tests/RenderingFacingBindings.h"
#include "ScriptApi/Texture.h"
#include "UILibrary/Graphics/Graphic.h"

namespace Game::test
{
namespace
{
// Checks the material copies that MaterialSwapper derives from a shared material. The first test
// asks for tintable, shader-swapped and preview copies of one material, and tells a cached copy
// from a fresh one by comparing references and names. The second gives the swapper a template,
// builds a model with two renderers on one material and lets UsePreviewVariants replace what they
// show. Both depend on the order of their calls, since an earlier request leaves the copy that a
// later one has to find.
TEST_F(GameWorld, TintableCopiesAreCachedReleasedAndRecognisedByName)
{
    MaterialSwapper swapper;
    MaterialSwapper::MaterialRef shared = OrvanEngine::New<OrvanEngine::Material>(OrvanEngine::UI::Graphic::defaultGraphicMaterial());
    // The name is set before any copy is made, since the later checks expect every copy's name to
    // begin with it.
    shared->set_name("Stone");
    EXPECT_EQ(swapper.GetTintable(nullptr), nullptr);
    const MaterialSwapper::MaterialRef tint = swapper.GetTintable(shared);
    ASSERT_NE(tint, nullptr);
    EXPECT_NE(tint, shared);
    EXPECT_EQ(swapper.GetTintable(shared), tint) << "the second request finds the same copy";
    // Asking with a copy gives the copy back, so a caller that reads its material from an already
    // tinted renderer does not stack copy upon copy.
    EXPECT_EQ(swapper.GetTintable(tint), tint) << "a copy is its own tintable";
    EXPECT_TRUE(MaterialSwapper::IsVariant(tint));
    EXPECT_FALSE(MaterialSwapper::IsVariant(shared));
    // The result tells whether there was a copy to let go: true the first time, false once the
    // entry is gone.
    EXPECT_TRUE(swapper.ReleaseTintable(shared));
    EXPECT_FALSE(swapper.ReleaseTintable(shared));
    const MaterialSwapper::MaterialRef again = swapper.GetTintable(shared);
    EXPECT_NE(again, tint) << "after a release a new copy is made";
    EXPECT_NE(tint, nullptr) << "the released copy itself lives on";

    // Shader-swapped copies: the swap's suffix, then the cache's.
    const MaterialSwapper::MaterialRef swapped = swapper.GetShaderSwapped(shared);
    EXPECT_EQ(swapped->get_name()->ToUTF8(), std::string("Stone") + MaterialSwapper::kSwappedSuffix + MaterialSwapper::kCachedSuffix);
    EXPECT_EQ(swapper.GetShaderSwapped(shared), swapped);
    // The static maker works without the cache, so its copy carries only the swap's suffix and
    // lacks the cached one checked above.
    EXPECT_EQ(MaterialSwapper::CreateShaderSwapped(shared)->get_name()->ToUTF8(), std::string("Stone") + MaterialSwapper::kSwappedSuffix);
    const MaterialSwapper::MaterialRef preview = swapper.GetPreviewVariant(shared);
    EXPECT_TRUE(MaterialSwapper::IsVariant(preview));
    EXPECT_EQ(swapper.GetPreviewVariant(shared), preview);
    // This swapper was given no closed-eyes materials, and the lookup then answers null.
    EXPECT_EQ(swapper.GetClosedEyesMaterial(3, true), nullptr);
}
// A character shown in a menu: each material once copied with the template's properties, its own
// colour and texture kept; the shadow's renderer left alone; a second pass swaps nothing.
TEST_F(GameWorld, PreviewVariantsTakeTheTemplatesPropertiesKeepTheModelsColourAndTextureAndAreMadeOnce)
{
    OrvanEngine::scripttest::EnsureRenderingFacingBindings();
    MaterialSwapper swapper;
    const OrvanEngine::Ref<OrvanEngine::Shader> shader = OrvanEngine::scripttest::MakeTestShader("Test/Model", 1);
    swapper.previewTemplate = OrvanEngine::New<OrvanEngine::Material>(shader);
    // The body never sets this property, so finding 0.6 on the shown copy proves that it came from
    // the template.
    swapper.previewTemplate->SetColor("_PreviewLight", OrvanEngine::Color(0.6f, 0.6f, 0.6f, 0.6f));
    // White here against the body's blue lets the later check tell whose colour the copy kept.
    swapper.previewTemplate->set_color(OrvanEngine::Color(1, 1, 1, 1));
    const OrvanEngine::Ref<OrvanEngine::Texture2D> texture = OrvanEngine::New<OrvanEngine::Texture2D>(2, 2);
    MaterialSwapper::MaterialRef body = OrvanEngine::New<OrvanEngine::Material>(shader);
    body->set_name("Knight");
    body->set_color(OrvanEngine::Color(0.25f, 0.45f, 0.9f, 1));
    body->set_mainTexture(texture);
    const OrvanEngine::Ref<OrvanEngine::GameObject> model = OrvanEngine::New<OrvanEngine::GameObject>("Model");
    const OrvanEngine::Ref<OrvanEngine::GameObject> shadow = OrvanEngine::New<OrvanEngine::GameObject>("Shadow");
    shadow->get_transform()->SetParent(model->get_transform(), false);
    const OrvanEngine::Ref<OrvanEngine::MeshRenderer> bodyRenderer = model->AddComponent<OrvanEngine::MeshRenderer>();
    bodyRenderer->set_sharedMaterial(body);
    const OrvanEngine::Ref<OrvanEngine::MeshRenderer> shadowRenderer = shadow->AddComponent<OrvanEngine::MeshRenderer>();
    // Both renderers share one material, so the shadow can be spared only by its renderer, not by
    // what it shows.
    shadowRenderer->set_sharedMaterial(body);

    // The result counts the swapped materials: two renderers, one of them excluded, gives 1.
    EXPECT_EQ(swapper.UsePreviewVariants(model, shadowRenderer), 1);
    const MaterialSwapper::MaterialRef shown = bodyRenderer->get_sharedMaterial();
    ASSERT_NE(shown.Get(), body.Get());
    EXPECT_EQ(shown->get_name()->ToUTF8(), std::string("Knight") + MaterialSwapper::kVariantSuffix);
    EXPECT_EQ(shown->GetColor("_PreviewLight"), OrvanEngine::Color(0.6f, 0.6f, 0.6f, 0.6f));
    EXPECT_EQ(shown->get_color(), OrvanEngine::Color(0.25f, 0.45f, 0.9f, 1));
    EXPECT_EQ(shown->get_mainTexture().Get(), texture.Get());
    EXPECT_EQ(body->get_color(), OrvanEngine::Color(0.25f, 0.45f, 0.9f, 1)) << "the shared material is untouched";
    EXPECT_EQ(shadowRenderer->get_sharedMaterial().Get(), body.Get());
    EXPECT_EQ(swapper.UsePreviewVariants(model, shadowRenderer), 0);
    EXPECT_EQ(bodyRenderer->get_sharedMaterial().Get(), shown.Get());
    EXPECT_EQ(swapper.UsePreviewVariants(nullptr, nullptr), 0);
    // The shadow is a child and goes with the model. The materials are destroyed by hand
    // afterwards, then the texture and shader they use.
    OrvanEngine::Object::DestroyImmediate(model);
    for (const MaterialSwapper::MaterialRef& m : {shown, body, swapper.previewTemplate})
        OrvanEngine::Object::DestroyImmediate(m);
    OrvanEngine::Object::DestroyImmediate(texture);
    OrvanEngine::Object::DestroyImmediate(shader);
}
} // namespace
} // namespace Game::test
